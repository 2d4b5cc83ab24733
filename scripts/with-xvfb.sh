#!/usr/bin/env bash
# Runs a command on a private X server: Xvfb picks a free display and tells it on a
# pipe (-displayfd), Mesa draws in software (llvmpipe), and the server goes when the
# command ends.
#   scripts/with-xvfb.sh COMMAND [ARGS...]
set -euo pipefail
command -v Xvfb >/dev/null || { echo "with-xvfb.sh: Xvfb is not installed (scripts/install-deps.sh installs it)" >&2; exit 1; }

fifo="$(mktemp -u)"
mkfifo "$fifo"
exec 3<>"$fifo"
rm -f "$fifo"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null || true' EXIT
display=""
if ! read -r -t 20 display <&3 || [ -z "$display" ]; then
  echo "with-xvfb.sh: Xvfb did not start" >&2
  exit 1
fi
exec 3>&-
export DISPLAY=":$display"
unset WAYLAND_DISPLAY
export LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe
# Mesa's driver, loaded and unloaded by libGL, leaves a few allocations the leak checker of
# a sanitizer build reports without a frame of ours; the headless tests check our leaks.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}detect_leaks=0"
"$@"
