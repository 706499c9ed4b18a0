#!/usr/bin/env bash
# Installs everything the project needs from Debian's packages. Idempotent: when every
# package is already present it only checks and returns.
set -euo pipefail

PACKAGES=(
  # compilers, build and test tools
  build-essential cmake ninja-build pkg-config git
  clang-14 llvm-14 lld-14 libclang-rt-14-dev clang-format-14
  libgtest-dev libgmock-dev libbenchmark-dev
  # IDE
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6 qtkeychain-qt6-dev
  libgl-dev nlohmann-json3-dev
  # runtime library
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libstb-dev libchipmunk-dev libcjson-dev
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev libswresample-dev libgc-dev zlib1g-dev
  # assistant shell, desktop tests, fonts, icons
  zsh xvfb xauth imagemagick xdotool fonts-dejavu-core
)
# npm (for the icon set) comes with the machine's Node.js when there is one; Debian's
# npm conflicts with the nodesource build, so it is only added when nothing provides it.
command -v npm >/dev/null 2>&1 || PACKAGES+=(nodejs npm)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then SUDO=(); else SUDO=(sudo); fi
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${SUDO[@]}" apt-get update -qq
  "${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The toolchain folder that programs are built with: links to Debian's clang 14 tools, so a
# fresh clone builds programs at once. The runtime library is built into its lib folder on
# the first build. A file that is not a link (a tool of the user's own) is left alone.
toolchain_bin="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/Toolchain/linux-x64/bin"
mkdir -p "$toolchain_bin"
for tool in clang llvm-ar llvm-strip; do
  target="$(command -v "$tool-14" || true)"
  link="$toolchain_bin/$tool"
  if [ -n "$target" ] && { [ -L "$link" ] || [ ! -e "$link" ]; }; then
    [ "$(readlink "$link" 2>/dev/null)" = "$target" ] || ln -sfn "$target" "$link"
  fi
done

# The icon set the IDE embeds.
"$(dirname "${BASH_SOURCE[0]}")/install-icons.sh"
