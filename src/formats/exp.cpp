/*
 * Turns stitch lists into EXP bytes and back, with y negated both ways because the file's axis
 * runs opposite to the stitch list's. The writer sizes its output first and then fills it in one
 * pass; the reader walks the bytes and keeps what it decoded when a record stops it.
 */
#include "formats/exp.hpp"

#include <bit>

namespace tavelo::formats::exp {

Bytes write(const Pattern& pattern) { return write(encoding_of(pattern, exp_limit)); }

Bytes write(const Encoding& e) {
  const Summary& s = e.fitted;
  Bytes out;
  // These sizes must match the bytes each case below puts: three stitches and one trim need 3 * 2
  // + 4 = 10.
  Cursor c = extend(out, 2 * s.count(Cmd::Stitch) + 4 * (s.count(Cmd::Jump) + s.count(Cmd::Trim) +
                                                       s.count(Cmd::Stop) + s.count(Cmd::ColorChange)));
  each_record(e, exp_limit, [&](const pattern::Stitch&, const Delta& d) {
    switch (d.cmd) {
      case Cmd::Stitch: c.put(byte_of(d.dx), byte_of(-d.dy)); break;
      case Cmd::Jump: c.put(0x80, 0x04, byte_of(d.dx), byte_of(-d.dy)); break;
      case Cmd::Trim: c.put(0x80, 0x80, 0x07, 0x00); break;
      case Cmd::Stop:
      case Cmd::ColorChange: c.put(0x80, 0x01, 0x00, 0x00); break;
      case Cmd::End: break;
    }
  });
  return out;
}

Result<Pattern> read(std::span<const std::uint8_t> bytes) { return pattern_of(decode(bytes)); }

Result<Decoded> decode(std::span<const std::uint8_t> bytes) {
  Reader r;
  r.pattern.stitches.reserve(bytes.size() / 2 + 1);  // bounded by the file
  std::size_t i = 0;
  while (i + 2 <= bytes.size()) {
    // Only the first byte marks an escape; 0x80 in second place is an ordinary y move.
    if (bytes[i] != 0x80) {
      r.push(signed_of(bytes[i]), -signed_of(bytes[i + 1]), Cmd::Stitch);
      i += 2;
      continue;
    }
    if (i + 4 > bytes.size()) break;
    const std::uint8_t kind = bytes[i + 1];
    if (std::popcount(kind) != 1) break;
    const std::int32_t a = signed_of(bytes[i + 2]);
    const std::int32_t b = signed_of(bytes[i + 3]);
    i += 4;
    if (kind == 0x01) {
      r.push(0, 0, Cmd::ColorChange);
      if (r.changes > max_colour_changes) return fail_with(too_many_colour_changes());
      // A colour change can carry a move, so 80 01 05 03 gives a ColorChange, then a Jump of (5,
      // -3).
      if (a != 0 || b != 0) r.push(a, -b, Cmd::Jump);
    } else if (kind == 0x02 || kind == 0x04) {
      // Other programs write their jumps as 80 02; ours are 80 04. Both travel unsewn.
      r.push(a, -b, Cmd::Jump);
    } else if (kind == 0x80) {
      r.push(0, 0, Cmd::Trim);
    } else {
      break;
    }
  }
  return std::move(r).decoded();
}

}  // namespace tavelo::formats::exp
