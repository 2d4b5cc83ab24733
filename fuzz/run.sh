#!/usr/bin/env bash
# Builds the reader fuzz targets with clang and runs each for a while.
#   fuzz/run.sh [seconds per reader, default 120]; FUZZ_BUILD names the build folder
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${FUZZ_BUILD:-$here/../build-fuzz}"
seconds="${1:-120}"
# clang 16 with its fuzzer runtime: clang 14 cannot compile std::expected with libstdc++ 12.
for p in clang-16 libclang-rt-16-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' ||
    { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$p" >/dev/null; }
done
cxx="$(command -v clang++-16 || command -v clang++)"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$build"
for reader in dst dsb exp pes pec jef; do
  corpus="$build/corpus-$reader"
  mkdir -p "$corpus"
  # Seed with the golden file of the format so the fuzzer starts from a valid file.
  cp -n "$here/../tests/data/formats/small.$reader" "$corpus/" 2>/dev/null || true
  echo "== $reader"
  (cd "$build" && "./${reader}_fuzz" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 "$corpus")
done
