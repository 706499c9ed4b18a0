#!/usr/bin/env bash
# Sets up the machine and builds everything. The IDE does not exist yet; this builds the
# toolchain and the development driver build/tools/zbfront/zbfront.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
echo "Built. Try: build/tools/zbfront/zbfront tokens <file.zb>"
