#!/usr/bin/env bash
# Build time of a large program, as a user waits for it: a program of LINES lines from the
# benchmark program generator, built whole by zbfront for Debug (`build`) and for Run
# (`build --run`). Each build starts without a reusable executable. Prints the median wall
# time of RUNS builds of each.
#   bench/build-time.sh [BUILD_DIR] [LINES] [RUNS]   (defaults: build, 20000, 3)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
lines="${2:-20000}"
runs="${3:-3}"
out="$(mktemp -d "${TMPDIR:-/tmp}/zb-build-time.XXXXXX")"
trap 'rm -rf "$out"' EXIT

# The builder runs from the workspace, so its runtime library is the workspace's.
cd "$root"
"$build/bench/write_bench_program" "$lines" "$out/main.zb"

median_s() {
    local times=()
    for ((i = 0; i < runs; ++i)); do
        rm -f "$out/main" "$out/main.inputs.sha256"
        local start end
        start=$(date +%s%N)
        "$@" >"$out/build.log" 2>&1 || { cat "$out/build.log"; exit 1; }
        end=$(date +%s%N)
        times+=($(((end - start) / 1000000)))
    done
    printf '%s\n' "${times[@]}" | sort -n | awk -v n="${#times[@]}" '{a[NR]=$1} END {printf "%.2f", a[int((n + 1) / 2)] / 1000}'
}

echo "Debug build of $lines lines: $(median_s "$build/tools/zbfront/zbfront" build "$out/main.zb") s"
echo "Run build of $lines lines:   $(median_s "$build/tools/zbfront/zbfront" build --run "$out/main.zb") s"
