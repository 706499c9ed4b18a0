#!/usr/bin/env bash
# The CPU suite: each program here as ZavikBasic built for Run and for Debug (no debugger
# attached) and as the same algorithm hand-written in C against the runtime library, plus
# hello-world start-and-exit. Prints the median wall time of RUNS runs of each and the ratios
# to the hand-written C.
#   bench/cpu/run.sh [BUILD_DIR] [RUNS]     (BUILD_DIR defaults to build, RUNS to 5)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
runs="${2:-5}"
zbfront="$build/tools/zbfront/zbfront"
out="$(mktemp -d "${TMPDIR:-/tmp}/zb-cpu-suite.XXXXXX")"
trap 'rm -rf "$out"' EXIT

# The builder runs from the workspace, so its runtime library is the workspace's.
cd "$root"
library="$root/Toolchain/linux-x64/lib/libZavikBasicRuntime.a"

median_ms() {
    local times=()
    for ((i = 0; i < runs; ++i)); do
        local start end
        start=$(date +%s%N)
        "$@" >/dev/null 2>&1
        end=$(date +%s%N)
        times+=($(((end - start) / 1000)))
    done
    printf '%s\n' "${times[@]}" | sort -n | awk -v n="${#times[@]}" '{a[NR]=$1} END {printf "%.1f", a[int((n + 1) / 2)] / 1000}'
}

printf '%-10s %10s %10s %10s %8s %8s\n' program "C ms" "Run ms" "Debug ms" "Run/C" "Debug/C"
for program in fib sieve matrix strings particles hello; do
    cp "$here/$program.zb" "$out/$program.zb"
    cp "$out/$program.zb" "$out/$program-run.zb"
    "$zbfront" build "$out/$program.zb" >"$out/$program.debug.log" 2>&1 || { cat "$out/$program.debug.log"; exit 1; }
    "$zbfront" build --run "$out/$program-run.zb" >"$out/$program.run.log" 2>&1 || { cat "$out/$program.run.log"; exit 1; }
    debug_ms=$(median_ms "$out/$program")
    run_ms=$(median_ms "$out/$program-run")
    if [[ -f "$here/$program.c" ]]; then
        clang -O3 -std=c17 -I "$root/ZavikBasicRuntime" "$here/$program.c" "$library" \
            $(grep -v '^#' "$root/ZavikBasicRuntime/link-libraries.txt") -o "$out/$program-c"
        c_ms=$(median_ms "$out/$program-c")
        awk -v p="$program" -v c="$c_ms" -v r="$run_ms" -v d="$debug_ms" \
            'BEGIN {printf "%-10s %10.1f %10.1f %10.1f %8.2f %8.2f\n", p, c, r, d, r / c, d / c}'
    else
        awk -v p="$program" -v r="$run_ms" -v d="$debug_ms" \
            'BEGIN {printf "%-10s %10s %10.1f %10.1f\n", p, "-", r, d}'
    fi
done
