#!/usr/bin/env bash
# Compares the C that two zbfront builds emit for every .zb program of the repository
# (checked-in files only). Usage: scripts/compare-emit.sh OLD_ZBFRONT NEW_ZBFRONT
# Prints each program whose C text, messages or exit code differ; exits 1 when any does.
set -euo pipefail
old=$1
new=$2
cd "$(git rev-parse --show-toplevel)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
differ=0
while IFS= read -r program; do
    for side in old new; do
        zbfront=${!side}
        set +e
        "$zbfront" emit "$program" >"$work/$side.c" 2>"$work/$side.err"
        echo $? >"$work/$side.rc"
        set -e
    done
    for part in c err rc; do
        if ! cmp -s "$work/old.$part" "$work/new.$part"; then
            echo "differs ($part): $program"
            differ=1
        fi
    done
done < <(git ls-files '*.zb')
exit $differ
