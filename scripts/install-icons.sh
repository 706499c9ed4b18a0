#!/usr/bin/env bash
# Installs the Material Design Icons set (npm @mdi/svg, pinned with its checksum in
# ide/resources/package-lock.json) into ide/resources/node_modules. The build embeds only
# the icons the IDE uses. Idempotent.
set -euo pipefail
cd "$(dirname "$0")/../ide/resources"
[ -f node_modules/@mdi/svg/svg/check.svg ] && exit 0
npm ci --no-audit --no-fund --ignore-scripts --loglevel=error
