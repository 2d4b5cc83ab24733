#include "formats/dst.hpp"

#include <algorithm>
#include <iterator>
#include <limits>
#include <string>
#include <type_traits>

namespace tavelo::formats {

namespace {

using pattern::Colour;
using pattern::Stitch;

constexpr std::size_t header_size = 512;
constexpr std::uint8_t end_of_file = 0x1A;

// Bit masks of one axis's digits: {plus bit, minus bit} in b0 (units 1 and 9),
// b1 (3 and 27) and b2 (81).
struct AxisBits {
  std::uint8_t plus1, minus1, plus9, minus9, plus3, minus3, plus27, minus27, plus81, minus81;
};
constexpr AxisBits x_bits{0x01, 0x02, 0x04, 0x08, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08};
constexpr AxisBits y_bits{0x80, 0x40, 0x20, 0x10, 0x80, 0x40, 0x20, 0x10, 0x20, 0x10};

// The record bits (b0 | b1 << 8 | b2 << 16) that carry `v` on one axis: its
// balanced-ternary digits, found greedily, largest first.
constexpr std::uint32_t axis_code(std::int32_t v, const AxisBits& m) {
  std::uint32_t b[3] = {0, 0, 0};
  auto digit = [&](int byte, std::int32_t unit, std::int32_t threshold, std::uint8_t plus, std::uint8_t minus) {
    if (v > threshold) {
      v -= unit;
      b[byte] |= plus;
    } else if (v < -threshold) {
      v += unit;
      b[byte] |= minus;
    }
  };
  digit(2, 81, 40, m.plus81, m.minus81);
  digit(1, 27, 13, m.plus27, m.minus27);
  digit(0, 9, 4, m.plus9, m.minus9);
  digit(1, 3, 1, m.plus3, m.minus3);
  digit(0, 1, 0, m.plus1, m.minus1);
  return b[0] | b[1] << 8 | b[2] << 16;
}

// Writing looks every value of -121..121 up instead of finding its digits.
constexpr std::array<std::uint32_t, 2 * dst_limit + 1> axis_table(const AxisBits& m) {
  std::array<std::uint32_t, 2 * dst_limit + 1> t{};
  for (std::int32_t v = -dst_limit; v <= dst_limit; ++v) t[static_cast<std::size_t>(v + dst_limit)] = axis_code(v, m);
  return t;
}
constexpr auto x_codes = axis_table(x_bits);
constexpr auto y_codes = axis_table(y_bits);  // indexed by the DST y, the negated dy

constexpr std::uint32_t stitch_bits = 0x03u << 16;
constexpr std::uint32_t jump_bits = 0x83u << 16;

// The record of a move within -121..121 on both axes.
std::uint32_t record_bits(std::int32_t dx, std::int32_t dy, bool jump) {
  return x_codes[static_cast<std::size_t>(dx + dst_limit)] | y_codes[static_cast<std::size_t>(dst_limit - dy)] |
         (jump ? jump_bits : stitch_bits);
}

// Reading: what one byte adds to each axis at its place in the record, y already in the
// stitch list's direction (down).
struct ByteMove {
  std::int8_t dx = 0;
  std::int8_t dy = 0;
};
constexpr std::array<ByteMove, 256> byte_moves(int place) {
  struct Digit {
    std::uint8_t plus, minus;
    int unit;
  };
  auto digits = [&](const AxisBits& m) -> std::array<Digit, 2> {
    if (place == 0) return {{{m.plus1, m.minus1, 1}, {m.plus9, m.minus9, 9}}};
    if (place == 1) return {{{m.plus3, m.minus3, 3}, {m.plus27, m.minus27, 27}}};
    return {{{m.plus81, m.minus81, 81}, {0, 0, 0}}};
  };
  auto sum = [](std::uint8_t b, const std::array<Digit, 2>& ds) {
    int v = 0;
    for (const Digit& d : ds) {
      if (b & d.plus) v += d.unit;
      if (b & d.minus) v -= d.unit;
    }
    return v;
  };
  std::array<ByteMove, 256> t{};
  for (int b = 0; b < 256; ++b) {
    const auto u = static_cast<std::uint8_t>(b);
    t[static_cast<std::size_t>(b)] = {static_cast<std::int8_t>(sum(u, digits(x_bits))),
                                      static_cast<std::int8_t>(-sum(u, digits(y_bits)))};
  }
  return t;
}
constexpr auto b0_moves = byte_moves(0);
constexpr auto b1_moves = byte_moves(1);
constexpr auto b2_moves = byte_moves(2);

// What a record is, from its third byte, tested in the order the format gives.
constexpr std::array<Cmd, 256> kinds = [] {
  std::array<Cmd, 256> t{};
  for (int b = 0; b < 256; ++b) {
    t[static_cast<std::size_t>(b)] = (b & 0xF3) == 0xF3   ? Cmd::End
                                     : (b & 0xC3) == 0xC3 ? Cmd::ColorChange
                                     : (b & 0x83) == 0x83 ? Cmd::Jump
                                                          : Cmd::Stitch;
  }
  return t;
}();

// Machines cut the thread at the third jump record in a row, so a Trim is three jumps
// that cancel, unless the jumps around it give the signal already: a run that has cut
// once, or a run two jumps long that the next record continues. Those trims take no
// record; the reader, which puts a trim before the third jump of a run, gives them back
// where they were, so a file read and written again keeps its records.
//
// The run is read back from the records already written (from `first` to `at`), so a
// record that is no trim costs the writer one test more than its stores. `waiting` is
// a trim after two jumps that the record `cmd` decides; the step answers where writing
// goes on and whether `cmd`, a trim, waits in turn. Out of line, with the cursor passed
// by value, so that the loop every record runs through keeps its cursor in a register.
struct TrimStep {
  std::uint8_t* at;
  bool waiting;
};
[[gnu::noinline]] TrimStep trim_step(std::uint8_t* at, const std::uint8_t* first, bool waiting, Cmd cmd) {
  const auto three_jumps = [&] {
    constexpr std::uint8_t jumps[] = {0x82, 0x41, 0x83, 0x82, 0x82, 0x83, 0x82, 0x41, 0x83};
    at = std::copy(std::begin(jumps), std::end(jumps), at);
  };
  if (waiting && cmd != Cmd::Jump) three_jumps();
  if (cmd != Cmd::Trim) return {at, false};
  int run = 0;
  for (const std::uint8_t* p = at; run < 3 && p - first >= 3 && kinds[p[-1]] == Cmd::Jump; p -= 3) ++run;
  if (run < 2) three_jumps();
  return {at, run == 2};
}

// DSB records are a control byte, then |dy| and |dx|. The control byte of a move is 0x80
// with a flag for each sign and its command in the five low bits; the control bytes
// from 0xE7 up, both flags set, are commands without a move.
constexpr std::uint8_t dsb_move = 0x80;
constexpr std::uint8_t dsb_down = 0x40;     // the move goes down: dy > 0
constexpr std::uint8_t dsb_left = 0x20;     // the move goes left: dx < 0
constexpr std::uint8_t dsb_command = 0x1F;  // the command bits of a move
constexpr std::uint8_t dsb_stitch = 0x00;
constexpr std::uint8_t dsb_jump = 0x01;
constexpr std::uint8_t dsb_trim = 0xE7;
constexpr std::uint8_t dsb_needle_base = 0xE8;  // needle n is 0xE8 + n, n from 1 to 15
constexpr std::uint8_t dsb_last_needle = 0xF7;
constexpr std::uint8_t dsb_end = 0xF8;

enum class DsbKind : std::uint8_t { Stitch, Jump, Trim, Needle, End, Unknown };

// What a record is, from its control byte, tested in the order the format gives. The
// command bits alone make a stitch or a jump, whatever the flags and the top bit.
constexpr std::array<DsbKind, 256> dsb_kinds = [] {
  std::array<DsbKind, 256> t{};
  for (int b = 0; b < 256; ++b) {
    const auto c = static_cast<std::uint8_t>(b);
    t[static_cast<std::size_t>(b)] = c == dsb_trim                                   ? DsbKind::Trim
                                     : c == dsb_end                                  ? DsbKind::End
                                     : c >= dsb_needle_base && c <= dsb_last_needle  ? DsbKind::Needle
                                     : (c & dsb_command) == dsb_stitch               ? DsbKind::Stitch
                                     : (c & dsb_command) == dsb_jump                 ? DsbKind::Jump
                                                                                     : DsbKind::Unknown;
  }
  return t;
}();

std::string hex_byte(std::uint8_t b) {
  static constexpr char digits[] = "0123456789ABCDEF";
  return {digits[b >> 4], digits[b & 0xF]};
}

std::string right(std::int64_t value, std::size_t width) {
  std::string s = std::to_string(value);
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  return s;
}

std::int64_t magnitude(std::int64_t v) { return v < 0 ? -v : v; }

void header_of(Bytes& out, const Summary& s, const pattern::Bounds& b, std::span<const Colour> colours,
               std::string_view label, bool tc, std::size_t records) {
  std::string text;
  std::string la = filter_label(label).substr(0, 16);
  la.resize(16, ' ');
  text += "LA:" + la + "\r";
  text += "ST:" + right(static_cast<std::int64_t>(records), 7) + "\r";
  const std::size_t changes = s.count(Cmd::ColorChange) + s.count(Cmd::Stop);
  text += "CO:" + right(static_cast<std::int64_t>(changes), 3) + "\r";
  // How far the design reaches from the start point in each direction (DST's y counts
  // upwards, so +Y is the top); a design that lies wholly to one side reaches 0 the other way.
  text += "+X:" + right(std::max<std::int64_t>(0, b.max_x), 5) + "\r";
  text += "-X:" + right(std::max<std::int64_t>(0, -std::int64_t{b.min_x}), 5) + "\r";
  text += "+Y:" + right(std::max<std::int64_t>(0, -std::int64_t{b.min_y}), 5) + "\r";
  text += "-Y:" + right(std::max<std::int64_t>(0, b.max_y), 5) + "\r";
  const std::int64_t ax = s.last_not_end ? s.last_not_end->x : 0;
  const std::int64_t ay = s.last_not_end ? -std::int64_t{s.last_not_end->y} : 0;
  text += std::string("AX:") + (ax < 0 ? "-" : "+") + right(magnitude(ax), 5) + "\r";
  text += std::string("AY:") + (ay < 0 ? "-" : "+") + right(magnitude(ay), 5) + "\r";
  text += "MX:+    0\rMY:+    0\rPD:******\r";
  if (tc) {
    static constexpr char hex[] = "0123456789abcdef";
    // Lines past the header's end are cut anyway: a design of many colour blocks stops early.
    for (std::size_t i = 0; i < colours.size() && text.size() < header_size; ++i) {
      const Colour& c = colours[i];
      text += "TC:#";
      for (const std::uint8_t v : {c.rgb.r, c.rgb.g, c.rgb.b}) {
        text.push_back(hex[v >> 4]);
        text.push_back(hex[v & 0xF]);
      }
      text.push_back(',');
      for (const char ch : filter_label(c.name)) {
        if (ch != ',') text.push_back(ch);
      }
      text += ",\r";
    }
  }
  if (text.size() > header_size - 1) text.resize(header_size - 1);
  text.push_back(static_cast<char>(end_of_file));
  text.resize(header_size, ' ');
  out.insert(out.end(), text.begin(), text.end());
}

}  // namespace

namespace dst {

std::array<std::uint8_t, 3> record(std::int32_t dx, std::int32_t dy, bool jump) {
  const std::uint32_t r = axis_code(dx, x_bits) | axis_code(-dy, y_bits) | (jump ? jump_bits : stitch_bits);
  return {static_cast<std::uint8_t>(r & 0xFF), static_cast<std::uint8_t>(r >> 8 & 0xFF),
          static_cast<std::uint8_t>(r >> 16 & 0xFF)};
}

void header(Bytes& out, const Pattern& pattern, std::string_view label, bool tc, std::size_t records) {
  const Summary s = summarize(pattern.stitches);
  header_of(out, s, s.bounds, pattern.colours, label, tc, records);
}

Bytes write(const Pattern& pattern, std::string_view label, bool tc) {
  return write(encoding_of(pattern, dst_limit), label, tc);
}

Bytes write(const Encoding& e, std::string_view label, bool tc) {
  // The summary's pass gave the header's counts and extents; one more encodes, straight
  // into a buffer of the file's largest size, splitting long moves on the way without a
  // copy. A trim takes three records at most; when some take none, the header is made
  // again with the count written.
  const Summary& s = e.fitted;
  const std::size_t most = s.records + 2 * s.count(Cmd::Trim);
  const std::size_t body = 3 * most + s.count(Cmd::End);
  Bytes out;
  out.reserve(header_size + body);
  header_of(out, s, s.bounds, e.colours, label, tc, most);
  Cursor c = extend(out, body);
  const std::uint8_t* const first = c.at;
  bool waiting = false;  // a trim after two jumps, which the next record decides
  // The header's extents are those of every record, also of the jumps a trim takes,
  // which reach 2 units past the trim on both axes: else the file read and written
  // again would get another header.
  pattern::Bounds reach = s.bounds;
  std::int32_t trim_x = 0, trim_y = 0;  // where the last trim met sits
  const auto trim_step_at = [&](Cmd cmd) {
    const TrimStep t = trim_step(c.at, first, waiting, cmd);
    if (t.at != c.at) {
      reach.min_x = std::min(reach.min_x, saturate32(std::int64_t{trim_x} - 2));
      reach.max_x = std::max(reach.max_x, saturate32(std::int64_t{trim_x} + 2));
      reach.min_y = std::min(reach.min_y, saturate32(std::int64_t{trim_y} - 2));
      reach.max_y = std::max(reach.max_y, saturate32(std::int64_t{trim_y} + 2));
    }
    c.at = t.at;
    waiting = t.waiting;
  };
  each_record(e, dst_limit, [&] [[gnu::always_inline]] (const Stitch& at, const Delta& d) {
    if (d.cmd == Cmd::Trim) [[unlikely]] {
      trim_x = at.x;
      trim_y = at.y;
    }
    if (waiting) [[unlikely]] {
      trim_step_at(d.cmd);
      if (d.cmd == Cmd::Trim) return;  // decided with the one before
    }
    switch (d.cmd) {
      case Cmd::Stitch:
      case Cmd::Jump: {
        const std::uint32_t r = record_bits(d.dx, d.dy, d.cmd == Cmd::Jump);
        c.put(static_cast<std::uint8_t>(r & 0xFF), static_cast<std::uint8_t>(r >> 8 & 0xFF),
              static_cast<std::uint8_t>(r >> 16));
        break;
      }
      case Cmd::Trim: trim_step_at(d.cmd); break;
      case Cmd::Stop:
      case Cmd::ColorChange: c.put(0x00, 0x00, 0xC3); break;
      case Cmd::End:
        // Some machines want the end-of-file byte after the end record; it is no record,
        // so the record count leaves it out and readers skip it as a trailing byte.
        c.put(0x00, 0x00, 0xF3, end_of_file);
        break;
    }
  });
  if (waiting) trim_step_at(Cmd::End);
  // Three bytes a record, and the byte after every End.
  const std::size_t records = (static_cast<std::size_t>(c.at - first) - s.count(Cmd::End)) / 3;
  if (records != most || reach != s.bounds) {
    out.resize(static_cast<std::size_t>(c.at - out.data()));
    Bytes head;
    header_of(head, s, reach, e.colours, label, tc, records);
    std::copy(head.begin(), head.end(), out.begin());
  }
  return out;
}

Result<Pattern> read(std::span<const std::uint8_t> bytes) { return pattern_of(decode(bytes)); }

Result<Decoded> decode(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < header_size) return fail_with("file too short for a DST header");
  // The third jump of a run is the machine's trim signal, which the pattern gets as a
  // Trim record of its own: count the records to the end mark and those trims first, so
  // the list is reserved once at its final size.
  std::size_t records = 0, trims = 0, changes = 0;
  {
    int run = 0;
    for (std::size_t i = header_size + 2; i < bytes.size(); i += 3) {
      const Cmd kind = kinds[bytes[i]];
      if (kind == Cmd::End) break;
      ++records;
      changes += kind == Cmd::ColorChange;
      if (kind == Cmd::Jump) {
        // The count stops at 3 so a file of endless jumps cannot overflow it.
        if (run < 3 && ++run == 3) ++trims;
      } else {
        run = 0;
      }
    }
  }
  if (changes > max_colour_changes) return fail_with(too_many_colour_changes());
  Reader r;
  r.pattern.stitches.reserve(records + trims + 1);  // and the End that finishing adds
  // The position lives in registers; Reader::push would keep it in memory, a store and
  // a reload on every record.
  std::int32_t x = 0, y = 0;
  // A record moves at most 121 units an axis, so below 17.7 million records (a 53 MB
  // file) the position cannot leave the 32-bit range and needs no saturating sums.
  auto decode = [&](auto saturating, auto& put) {
    int run = 0;
    const std::uint8_t* b = bytes.data() + header_size;
    for (std::size_t k = 0; k < records; ++k, b += 3) {
      const ByteMove m0 = b0_moves[b[0]], m1 = b1_moves[b[1]], m2 = b2_moves[b[2]];
      const Cmd kind = kinds[b[2]];
      if (kind == Cmd::Jump) {
        if (run < 3 && ++run == 3) put(x, y, Cmd::Trim);
      } else {
        run = 0;
      }
      const int dx = m0.dx + m1.dx + m2.dx, dy = m0.dy + m1.dy + m2.dy;
      if constexpr (decltype(saturating)::value) {
        x = saturate32(std::int64_t{x} + dx);
        y = saturate32(std::int64_t{y} + dy);
      } else {
        x += dx;
        y += dy;
      }
      put(x, y, kind);
    }
  };
  append_records(r.pattern.stitches, [&](auto& put) {
    if (records > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() / dst_limit)) {
      decode(std::true_type{}, put);
    } else {
      decode(std::false_type{}, put);
    }
  });
  r.x = x;
  r.y = y;
  r.changes = changes;
  return std::move(r).decoded();
}

}  // namespace dst

namespace dsb {

std::uint8_t needle_code(unsigned needle) {
  if (needle == 0) needle = 1;
  if (needle > 15) return dsb_last_needle;
  return static_cast<std::uint8_t>(dsb_needle_base + needle);
}

Bytes write(const Pattern& pattern, std::string_view label, std::span<const std::uint8_t> needles) {
  return write(encoding_of(pattern, dsb_limit), label, needles);
}

Bytes write(const Encoding& e, std::string_view label, std::span<const std::uint8_t> needles) {
  const Summary& s = e.fitted;
  const std::size_t records = s.records + 1;  // and the needle record in front
  Bytes out;
  out.reserve(header_size + 3 * records);
  header_of(out, s, s.bounds, e.colours, label, false, records);
  Cursor c = extend(out, 3 * records);
  // The needle of the j-th block written (a stop opens one too): the plan's entry, else
  // the needle of the pattern's thread for it (thread t on needle t + 1, so a file read
  // keeps the needles it selected), else the blocks cycle through needles 1 to 15.
  std::size_t block = 0;  // the pattern's colour block, which a stop goes on with
  const auto needle_of = [&](std::size_t j) -> unsigned {
    if (j < needles.size()) return needles[j];
    if (block < e.threads.size()) return static_cast<unsigned>(e.threads[block] % 15 + 1);
    return static_cast<unsigned>(j % 15 + 1);
  };
  c.put(needle_code(needle_of(0)), 0, 0);
  std::size_t change = 0;
  each_record(e, dsb_limit, [&](const Stitch&, const Delta& d) {
    switch (d.cmd) {
      case Cmd::Stitch:
      case Cmd::Jump: {
        std::uint8_t control = dsb_move | (d.cmd == Cmd::Jump ? dsb_jump : dsb_stitch);
        if (d.dy > 0) control |= dsb_down;
        if (d.dx < 0) control |= dsb_left;
        const auto mag = [](std::int32_t v) {
          return static_cast<std::uint8_t>(std::min<std::int64_t>(magnitude(v), 255));
        };
        c.put(control, mag(d.dy), mag(d.dx));
        break;
      }
      case Cmd::Trim: c.put(dsb_trim, 0, 0); break;
      case Cmd::Stop:
      case Cmd::ColorChange: {
        ++change;
        block += d.cmd == Cmd::ColorChange;
        c.put(needle_code(needle_of(change)), 0, 0);
        break;
      }
      case Cmd::End: c.put(dsb_end, 0, 0); break;
    }
  });
  return out;
}

Result<Pattern> read(std::span<const std::uint8_t> bytes) { return pattern_of(decode(bytes)); }

Result<Decoded> decode(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < header_size) return fail_with("file too short for a DSB header");
  Reader r;
  r.pattern.stitches.reserve((bytes.size() - header_size) / 3 + 1);  // bounded by the file
  // Each block's thread is the one on its needle (thread n - 1 on needle n), so blocks
  // sewn on a needle used before share its thread, and writing the pattern again
  // selects the same needles. A file without an opening needle record starts on
  // needle 1, as one written without a needle plan does.
  std::vector<std::size_t>& threads = r.pattern.threads;
  threads.push_back(0);
  const auto thread_of = [](std::uint8_t code) -> std::size_t { return code > dsb_needle_base + 1 ? code - dsb_needle_base - 1 : 0; };
  bool needle_seen = false;
  bool moved = false;  // a stitch or a jump has been read
  for (std::size_t i = header_size; i + 3 <= bytes.size(); i += 3) {
    const std::uint8_t control = bytes[i], b1 = bytes[i + 1], b2 = bytes[i + 2];
    const std::int32_t dy = (control & dsb_down) ? b1 : -std::int32_t{b1};
    const std::int32_t dx = (control & dsb_left) ? -std::int32_t{b2} : b2;
    switch (dsb_kinds[control]) {
      case DsbKind::Trim: r.push(0, 0, Cmd::Trim); break;
      case DsbKind::End: return std::move(r).decoded();
      case DsbKind::Needle:
        // A first needle code before anything is sewn or moved selects the starting
        // needle; every other one changes colour, so a file that starts sewing without
        // a needle record keeps its colour changes.
        if (needle_seen || moved) {
          r.push(0, 0, Cmd::ColorChange);
          if (r.changes > max_colour_changes) return fail_with(too_many_colour_changes());
          threads.push_back(thread_of(control));
        } else {
          threads.front() = thread_of(control);
        }
        needle_seen = true;
        break;
      case DsbKind::Stitch:
      case DsbKind::Jump:
        r.push(dx, dy, dsb_kinds[control] == DsbKind::Jump ? Cmd::Jump : Cmd::Stitch);
        moved = true;
        break;
      case DsbKind::Unknown:
        // Stopping here would keep a part of the design and lose the rest unseen: other
        // programs write dialects whose records this reader cannot tell apart.
        return fail_with("this DSB file uses records this reader does not know (" + hex_byte(control) +
                         " at byte " + std::to_string(i) + ")");
    }
  }
  return std::move(r).decoded();
}

}  // namespace dsb

}  // namespace tavelo::formats
