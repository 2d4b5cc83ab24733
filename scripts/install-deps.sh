#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. A stamp of the package list
# in .cache/ says this list was found installed before, so a machine that is set up runs
# no package query at all; without it one query looks at every package at once.
#   scripts/install-deps.sh [--fuzz]   --fuzz adds clang 16 with libFuzzer and its symbolizer (fuzz/run.sh)
set -euo pipefail

packages=(
  g++ cmake ninja-build ccache pkg-config
  # the faster linker the build takes when present (it falls back to the default one)
  lld
  libgtest-dev libgmock-dev libbenchmark-dev libsimdjson-dev
  nlohmann-json3-dev libfmt-dev
  libpolyclipping-dev libgeos-dev
  libzip-dev libsodium-dev zlib1g-dev unzip python3 python3-scipy
  # the updater's HTTPS client; its tests make their certificates with openssl and
  # compare ranges with curl
  libcurl4-openssl-dev openssl curl
  libpugixml-dev
  libicu-dev libstb-dev librsvg2-bin
  libfreetype-dev libwebp-dev libjpeg62-turbo-dev python3-fonttools
  # outside checks of what the program writes: XML and HTML pages, JSON schemas
  libxml2-utils python3-jsonschema
  # screenshots of agent control: the PNG encoder, and PIL to read its files back in tests
  libpng-dev python3-pil
  # the window: Dear ImGui 1.86 (libimgui.a with its GLFW and OpenGL 3 backends), GLFW,
  # OpenGL with Mesa's software renderer, the X server its tests start, the desktop
  # portal's colour scheme over sd-bus and the session bus its test starts; X11's
  # headers for the window test's own events; the window manager the title bar's window
  # test starts and the pointer it drives there
  libimgui-dev libglfw3-dev libgl-dev libgl1-mesa-dri xvfb x11-utils libsystemd-dev dbus
  libx11-dev libxrandr-dev openbox xdotool xclip
  # the desktop's own file dialog where no desktop portal offers one (the window's own
  # panel remains for machines with neither)
  zenity
  # the updater's bundle swap scripts: checked by shellcheck and run by dash in tests
  shellcheck dash
)
# clang 14 cannot compile std::expected with libstdc++ 12; llvm-16 gives reports file and line.
[ "${1:-}" = --fuzz ] && packages+=(clang-16 libclang-rt-16-dev llvm-16)
# npm fetches the fonts below; any npm on the PATH will do (Node.js's own
# packages conflict with Debian's).
command -v npm >/dev/null || packages+=(npm)

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cache="$root/.cache"
# Fonts from npm, which the build embeds in the program; they live in the gitignored
# .cache folder of the source tree, where the build looks:
#   the built-in outline font of lettering (Ubuntu Light 0.83);
#   the interface fonts: IBM Plex Sans (static Regular, Medium, SemiBold and Bold files
#   stand in for the weights 400 to 700), IBM Plex Mono Regular, the Phosphor icon font,
#   and DejaVu Sans for the symbols Plex lacks (the build subsets it).
fonts="$cache/fonts"
npm_fonts=(ubuntu-fontface@0.1.13 @ibm/plex-sans@1.1.0 @ibm/plex-mono@2.5.0 @phosphor-icons/web@2.1.2
  dejavu-fonts-ttf@2.37.3)
font_files=(
  ubuntu-fontface/fonts/original-pack/Ubuntu-L.ttf
  @ibm/plex-sans/fonts/complete/woff/IBMPlexSans-Regular.woff
  @ibm/plex-sans/fonts/complete/woff/IBMPlexSans-Medium.woff
  @ibm/plex-sans/fonts/complete/woff/IBMPlexSans-SemiBold.woff
  @ibm/plex-sans/fonts/complete/woff/IBMPlexSans-Bold.woff
  @ibm/plex-mono/fonts/complete/woff/IBMPlexMono-Regular.woff
  @phosphor-icons/web/src/regular/Phosphor.ttf
  dejavu-fonts-ttf/ttf/DejaVuSans.ttf
)
# The MCP clients the tests drive the program's MCP server with, exactly as the lock file
# of tests/mcp pins them, in its gitignored node_modules.
mcp_clients="$root/tests/mcp"
mcp_stamp="$mcp_clients/node_modules/.lock.stamp"
wanted_mcp="$(sha256sum "$mcp_clients/package-lock.json" | cut -d ' ' -f 1)"
stamp="$cache/packages.stamp"
font_stamp="$fonts/fonts.stamp"
wanted="$(printf '%s\n' "${packages[@]}" "${npm_fonts[@]}" | sha256sum | cut -d ' ' -f 1)"
wanted_fonts="$(printf '%s\n' "${npm_fonts[@]}" | sha256sum | cut -d ' ' -f 1)"

fonts_present() {
  [ -f "$font_stamp" ] && [ "$(cat "$font_stamp")" = "$wanted_fonts" ] || return 1
  for f in "${font_files[@]}"; do [ -f "$fonts/node_modules/$f" ] || return 1; done
}

mcp_clients_present() {
  [ -f "$mcp_stamp" ] && [ "$(cat "$mcp_stamp")" = "$wanted_mcp" ]
}

if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$wanted" ] && fonts_present && mcp_clients_present; then
  exit 0
fi

# One query for the whole list; a package dpkg has never heard of is simply not listed.
installed="$(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null | awk '$4 == "installed" { print $1 }' || true)"
missing=()
for p in "${packages[@]}"; do
  grep -qxF "$p" <<<"$installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}" >&2
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

if ! fonts_present; then
  echo "Installing: ${npm_fonts[*]} (npm)" >&2
  mkdir -p "$fonts"
  # No package scripts: one of them would report the install to its maker.
  npm install --prefix "$fonts" --no-audit --no-fund --ignore-scripts --loglevel=error "${npm_fonts[@]}" >/dev/null
  for f in "${font_files[@]}"; do
    [ -f "$fonts/node_modules/$f" ] || { echo "npm installed no $f" >&2; exit 1; }
  done
  printf '%s\n' "$wanted_fonts" >"$font_stamp"
fi

if ! mcp_clients_present; then
  echo "Installing: the MCP clients of tests/mcp (npm ci)" >&2
  # As for the fonts, no package scripts run.
  npm ci --prefix "$mcp_clients" --no-audit --no-fund --ignore-scripts --loglevel=error >/dev/null
  printf '%s\n' "$wanted_mcp" >"$mcp_stamp"
fi

mkdir -p "$cache"
printf '%s\n' "$wanted" >"$stamp"
