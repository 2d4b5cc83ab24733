#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Checks first, so a
# machine that has everything runs no package manager at all.
#   scripts/install-deps.sh [--fuzz]   --fuzz adds clang 16 with libFuzzer and its symbolizer (fuzz/run.sh)
set -euo pipefail

packages=(
  g++ cmake ninja-build ccache pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev libsimdjson-dev
  nlohmann-json3-dev libfmt-dev
  libpolyclipping-dev libgeos-dev
  libzip-dev zlib1g-dev unzip python3 python3-scipy
  libpugixml-dev
  libicu-dev libstb-dev librsvg2-bin
  libfreetype-dev libwebp-dev python3-fonttools
  # the window: Dear ImGui 1.86 (libimgui.a with its GLFW and OpenGL 3 backends), GLFW,
  # OpenGL with Mesa's software renderer, the X server its tests start, the desktop
  # portal's colour scheme over sd-bus and the session bus its test starts; X11's
  # headers for the window test's own events
  libimgui-dev libglfw3-dev libgl-dev libgl1-mesa-dri xvfb x11-utils libsystemd-dev dbus
  libx11-dev libxrandr-dev
)
# clang 14 cannot compile std::expected with libstdc++ 12; llvm-16 gives reports file and line.
[ "${1:-}" = --fuzz ] && packages+=(clang-16 libclang-rt-16-dev llvm-16)
# npm fetches the built-in font below; any npm on the PATH will do (Node.js's own
# packages conflict with Debian's).
command -v npm >/dev/null || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The built-in outline font (Ubuntu Light 0.83), which the build embeds in the program.
# It lives in the gitignored .cache folder of the source tree, where the build looks.
fonts="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/.cache/fonts"
if [ ! -f "$fonts/node_modules/ubuntu-fontface/fonts/original-pack/Ubuntu-L.ttf" ]; then
  echo "Installing: ubuntu-fontface 0.1.13 (npm)"
  mkdir -p "$fonts"
  npm install --prefix "$fonts" --no-audit --no-fund --ignore-scripts --loglevel=error ubuntu-fontface@0.1.13 >/dev/null
fi
