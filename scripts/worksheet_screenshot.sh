#!/usr/bin/env bash
# Shows the known job's production worksheet in headless Chromium and saves a screenshot,
# to look at by eye: the page must read like a printed job sheet (picture beside the
# facts, tables with their rules, the pause row shaded, swatches round).
#   scripts/worksheet_screenshot.sh [build folder] [output PNG]
# Needs a build with tests (the worksheet_sample tool) and Debian's chromium package;
# not part of the CTest run.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
out="${2:-$build/test-output/worksheet-screenshot.png}"

browser="$(command -v chromium || command -v chromium-browser || true)"
if [ -z "$browser" ]; then
  echo "chromium is not installed (Debian: apt-get install chromium)" >&2
  exit 77
fi
tool="$build/src/worksheet_sample"
if [ ! -x "$tool" ]; then
  echo "no $tool: build with tests first" >&2
  exit 1
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$tool" "$work/files"
mkdir -p "$(dirname "$out")"
# A fresh profile and no network traffic of the browser's own.
"$browser" --headless --no-sandbox --disable-gpu --disable-background-networking \
  --disable-component-update --disable-sync --no-first-run --user-data-dir="$work/profile" \
  --window-size=1000,1500 --screenshot="$out" "file://$work/files/sunrise.html" >"$work/browser.log" 2>&1 || {
  cat "$work/browser.log" >&2
  exit 1
}
[ -s "$out" ] || { echo "the browser wrote no screenshot" >&2; cat "$work/browser.log" >&2; exit 1; }
echo "$out"
