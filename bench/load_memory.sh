#!/usr/bin/env bash
# Peak memory of loading large design files against their size: a design of about 250 MB,
# the same loaded and saved again, and a small design whose 250 MB lie in an array under a
# key nobody reads. Then decoding a 10,000 x 10,000 px PNG, whole and reduced to 4 million
# pixels while it is decoded, opening it as the window's artwork (headless), digitizing it
# with the command line at the usual width (and with an earlier build's program too, when
# one is given); the same decodes and open of a 10,000 x 10,000 px JPEG; and exporting a small design
# of 64 huge, very dense fills to DST with the command line (its peak and the file's
# size). Each case runs in a fresh process, pinned to one core.
#   bench/load_memory.sh [build folder, default build] [core, default 2] [tavelo to compare]
# The files go to /dev/shm when there is one (some 750 MB while it runs), and are removed.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${1:-$here/../build}"
core="${2:-2}"
earlier="${3:-}"
tool="$build/bench/load_memory"
dir="$(mktemp -d "$([ -w /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")/tavelo-load-memory.XXXXXX")"
trap 'rm -rf "$dir"' EXIT
"$tool" make-design 23000 "$dir/design.tavel"
"$tool" make-unread "$dir/unread.tavel"
run() {
  # The kernel's own count of the process's resident peak, beside the program's report.
  /usr/bin/time -f "  (time -v: max resident %M KiB, %e s)" taskset -c "$core" "$tool" "$@"
}
run load "$dir/design.tavel"
run resave "$dir/design.tavel" "$dir/copy.tavel"
run load "$dir/unread.tavel"

# An RGBA PNG of 10,000 x 10,000 pixels in soft bands, written by Python's zlib.
python3 - "$dir/art.png" <<'PY'
import struct, sys, zlib
w = h = 10_000
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
z = zlib.compressobj(1)
body = bytearray()
for y in range(h):
    shade = (y * 255) // h
    row = bytes([0]) + bytes([shade, 255 - shade, (y // 100) % 256, 255]) * w
    body += z.compress(row)
body += z.flush()
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
png += chunk(b"IDAT", bytes(body)) + chunk(b"IEND", b"")
open(sys.argv[1], "wb").write(png)
PY
run decode "$dir/art.png"
# The same reduced to the digitizer's working size while it is decoded.
run decode-within "$dir/art.png" 4000000
# Opened in the window, which holds it within image::window_artwork_pixels.
run open-artwork "$dir/art.png"
# Digitizing it at 90 mm works at 1,080 x 1,080 pixels; the first pass gets the PNG reduced
# to that while it is decoded.
for program in "$build/src/tavelo" ${earlier:+"$earlier"}; do
  echo "digitize of art.png with $program:"
  /usr/bin/time -f "  (time -v: max resident %M KiB, %e s)" taskset -c "$core" "$program" digitize \
    "$dir/art.png" "$dir/art.dst" > /dev/null || true
  rm -f "$dir/art.dst"
done
rm -f "$dir/art.png"

# A JPEG of photo-like content at quality 90 (about 20 MB): whole through stb, reduced
# while libjpeg decodes it, and opened in the window.
"$tool" make-photo 10000 10000 "$dir/art.jpg"
run decode "$dir/art.jpg"
run decode-within "$dir/art.jpg" 4000000
run open-artwork "$dir/art.jpg"
rm -f "$dir/art.jpg"

"$tool" make-dense 64 "$dir/dense.tavel"
echo "export of dense.tavel ($(stat -c %s "$dir/dense.tavel") B):"
/usr/bin/time -f "  (time -v: max resident %M KiB, %e s)" taskset -c "$core" "$build/src/tavelo" export \
  "$dir/dense.tavel" "$dir/dense.dst" || true
[ -f "$dir/dense.dst" ] && echo "  DST $(stat -c %s "$dir/dense.dst") B"
