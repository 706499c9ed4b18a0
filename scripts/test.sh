#!/usr/bin/env bash
# Sets up the machine, builds everything, checks the C++ layout and runs every test. Exits
# non-zero when any step or test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
scripts/check-format.sh
jobs=$(nproc 2>/dev/null || echo 2)
ctest --test-dir build --output-on-failure --timeout 300 -j "$jobs"
