// Fuzz target of every machine-file reader and writer, for large files: the first byte
// picks the format read, the second the one written and read back, the rest is the
// file. One writer per input keeps a run affordable: a file of long moves grows up to
// seventeen times when written with DST's short ones. run.sh gives the target a large
// -max_len and seeds with long runs of the longest moves and with many colour blocks,
// so that needle positions reach the 32-bit limits and counts pass what the formats'
// tables hold.
#include <span>

#include "reader_fuzz.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Both bytes index this list in its order, as machine_seeds.py writes them.
  constexpr auto& formats = tavelo::fuzz::machine_formats;
  if (size < 2) return 0;
  const auto read = formats[data[0] % std::size(formats)];
  const std::span written(&formats[data[1] % std::size(formats)], 1);
  return tavelo::fuzz::read_and_rewrite(read, data + 2, size - 2, written);
}
