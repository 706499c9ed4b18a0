#!/usr/bin/env bash
# Sets up the machine, builds everything and starts the IDE (build/ide/zavikbasic-ide),
# passing this script's arguments on (source files to open).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
exec build/ide/zavikbasic-ide "$@"
