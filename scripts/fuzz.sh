#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs one of them.
# usage: scripts/fuzz.sh [TARGET] [SECONDS]   (default fuzz_frontend, 60)
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:-fuzz_frontend}
seconds=${2:-60}
cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZB_BUILD_FUZZERS=ON -DZB_BUILD_TESTS=OFF -DZB_BUILD_BENCHMARKS=OFF \
  -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link,address" -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address" >/dev/null
ninja -C build-fuzz "$target"
corpus=fuzz/corpus/${target#fuzz_}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
./build-fuzz/fuzz/"$target" -max_total_time="$seconds" -max_len=4096 -timeout=10 "$work" "$corpus"
