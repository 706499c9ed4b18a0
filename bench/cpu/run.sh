#!/usr/bin/env bash
# The CPU suite: each program here as ZavikBasic built for Run and for Debug (no debugger
# attached) and as the same algorithm hand-written in C against the runtime library, plus
# hello-world start-and-exit. Prints the median wall time and the median whole-process CPU time
# (user + system) of RUNS runs of each and the ratios to the hand-written C, which is linked
# the way the builder links programs (only the libraries its code calls are loaded).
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

# Prints "WALL_MS CPU_MS": the medians of RUNS runs of the command, each taken separately.
median_ms() {
    local walls=() cpus=()
    for ((i = 0; i < runs; ++i)); do
        local times
        times=$({ TIMEFORMAT='%R %U %S'; time "$@" >/dev/null 2>&1; } 2>&1)
        read -r real user system <<<"$times"
        walls+=("$real")
        cpus+=("$(awk -v u="$user" -v s="$system" 'BEGIN {print u + s}')")
    done
    local middle=$(((${#walls[@]} + 1) / 2))
    printf '%s %s\n' "$(printf '%s\n' "${walls[@]}" | sort -g | sed -n "${middle}p")" \
        "$(printf '%s\n' "${cpus[@]}" | sort -g | sed -n "${middle}p")" | awk '{printf "%.1f %.1f", $1 * 1000, $2 * 1000}'
}

printf '%-10s %8s %8s %8s %8s %8s %8s %7s %7s %7s\n' program "C ms" "Run ms" "Debug ms" "C cpu" "Run cpu" "Dbg cpu" \
    "Run/C" "Debug/C" "cpu R/C"
for program in fib sieve matrix strings particles hello; do
    cp "$here/$program.zb" "$out/$program.zb"
    cp "$out/$program.zb" "$out/$program-run.zb"
    "$zbfront" build "$out/$program.zb" >"$out/$program.debug.log" 2>&1 || { cat "$out/$program.debug.log"; exit 1; }
    "$zbfront" build --run "$out/$program-run.zb" >"$out/$program.run.log" 2>&1 || { cat "$out/$program.run.log"; exit 1; }
    read -r debug_ms debug_cpu <<<"$(median_ms "$out/$program")"
    read -r run_ms run_cpu <<<"$(median_ms "$out/$program-run")"
    if [[ -f "$here/$program.c" ]]; then
        clang -O3 -std=c17 -I "$root/ZavikBasicRuntime" "$here/$program.c" -fuse-ld=lld -Wl,--gc-sections \
            -Wl,--as-needed "$library" $(grep -v '^#' "$root/ZavikBasicRuntime/link-libraries.txt") -o "$out/$program-c"
        read -r c_ms c_cpu <<<"$(median_ms "$out/$program-c")"
        awk -v p="$program" -v c="$c_ms" -v r="$run_ms" -v d="$debug_ms" -v cc="$c_cpu" -v rc="$run_cpu" -v dc="$debug_cpu" \
            'BEGIN {printf "%-10s %8.1f %8.1f %8.1f %8.1f %8.1f %8.1f %7.2f %7.2f %7.2f\n", p, c, r, d, cc, rc, dc, r / c, d / c, rc / cc}'
    else
        awk -v p="$program" -v r="$run_ms" -v d="$debug_ms" -v rc="$run_cpu" -v dc="$debug_cpu" \
            'BEGIN {printf "%-10s %8s %8.1f %8.1f %8s %8.1f %8.1f\n", p, "-", r, d, "-", rc, dc}'
    fi
done
