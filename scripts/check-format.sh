#!/usr/bin/env bash
# Fails when a tracked C++ file differs from the repository's clang-format layout, and names
# the files (clang-format-14 -i FILE mends one). The runtime's folder keeps its own layout.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files -- '*.cpp' '*.h' ':!:ZavikBasicRuntime/**')
unformatted=()
for f in "${files[@]}"; do
  clang-format-14 --dry-run --Werror "$f" >/dev/null 2>&1 || unformatted+=("$f")
done
if [ ${#unformatted[@]} -gt 0 ]; then
  echo "check-format: these files differ from the clang-format layout (clang-format-14 -i FILE):"
  printf '  %s\n' "${unformatted[@]}"
  exit 1
fi
echo "check-format: ${#files[@]} files follow the layout"
