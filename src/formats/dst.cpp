#include "formats/dst.hpp"

#include <algorithm>
#include <string>

namespace tavelo::formats {

namespace {

using stitch::plan::Stitch;

constexpr std::size_t header_size = 512;
constexpr std::uint8_t end_of_file = 0x1A;

// One balanced-ternary digit of `v` for `unit`, taken greedily largest first.
int digit(std::int32_t& v, std::int32_t unit, std::int32_t threshold) {
  if (v > threshold) {
    v -= unit;
    return 1;
  }
  if (v < -threshold) {
    v += unit;
    return -1;
  }
  return 0;
}

// Bit masks of one axis's digits: {plus bit, minus bit} in b0 (units 1 and 9),
// b1 (3 and 27) and b2 (81).
struct AxisBits {
  std::uint8_t plus1, minus1, plus9, minus9, plus3, minus3, plus27, minus27, plus81, minus81;
};
constexpr AxisBits x_bits{0x01, 0x02, 0x04, 0x08, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08};
constexpr AxisBits y_bits{0x80, 0x40, 0x20, 0x10, 0x80, 0x40, 0x20, 0x10, 0x20, 0x10};

void put_axis(std::int32_t v, const AxisBits& m, std::uint8_t& b0, std::uint8_t& b1, std::uint8_t& b2) {
  auto set = [](std::uint8_t& b, int d, std::uint8_t plus, std::uint8_t minus) {
    if (d > 0) b |= plus;
    if (d < 0) b |= minus;
  };
  set(b2, digit(v, 81, 40), m.plus81, m.minus81);
  set(b1, digit(v, 27, 13), m.plus27, m.minus27);
  set(b0, digit(v, 9, 4), m.plus9, m.minus9);
  set(b1, digit(v, 3, 1), m.plus3, m.minus3);
  set(b0, digit(v, 1, 0), m.plus1, m.minus1);
}

std::int32_t get_axis(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, const AxisBits& m) {
  std::int32_t v = 0;
  auto add = [&](std::uint8_t b, std::uint8_t plus, std::uint8_t minus, std::int32_t unit) {
    if (b & plus) v += unit;
    if (b & minus) v -= unit;
  };
  add(b0, m.plus1, m.minus1, 1);
  add(b0, m.plus9, m.minus9, 9);
  add(b1, m.plus3, m.minus3, 3);
  add(b1, m.plus27, m.minus27, 27);
  add(b2, m.plus81, m.minus81, 81);
  return v;
}

std::string right(std::int64_t value, std::size_t width) {
  std::string s = std::to_string(value);
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  return s;
}

std::int64_t magnitude(std::int64_t v) { return v < 0 ? -v : v; }

const Pattern& fitted(const Pattern& pattern, std::optional<Pattern>& storage, std::int32_t limit) {
  storage = fit_moves(pattern, limit);
  return storage ? *storage : pattern;
}

void put3(Bytes& out, std::uint8_t a, std::uint8_t b, std::uint8_t c) {
  out.push_back(a);
  out.push_back(b);
  out.push_back(c);
}

}  // namespace

namespace dst {

std::array<std::uint8_t, 3> record(std::int32_t dx, std::int32_t dy, bool jump) {
  std::uint8_t b0 = 0, b1 = 0, b2 = 0x03;
  put_axis(dx, x_bits, b0, b1, b2);
  put_axis(-dy, y_bits, b0, b1, b2);  // DST counts y upwards
  if (jump) b2 |= 0x80;
  return {b0, b1, b2};
}

void header(Bytes& out, const Pattern& pattern, std::string_view label, bool tc, std::size_t records) {
  std::string text;
  std::string la = filter_label(label).substr(0, 16);
  la.resize(16, ' ');
  text += "LA:" + la + "\r";
  text += "ST:" + right(static_cast<std::int64_t>(records), 7) + "\r";
  const std::size_t changes = pattern.count(Cmd::ColorChange) + pattern.count(Cmd::Stop);
  text += "CO:" + right(static_cast<std::int64_t>(changes), 3) + "\r";
  // How far the design reaches from the start point in each direction (DST's y counts
  // upwards, so +Y is the top); a design that lies wholly to one side reaches 0 the other way.
  const auto b = pattern.bounds();
  text += "+X:" + right(std::max<std::int64_t>(0, b.max_x), 5) + "\r";
  text += "-X:" + right(std::max<std::int64_t>(0, -std::int64_t{b.min_x}), 5) + "\r";
  text += "+Y:" + right(std::max<std::int64_t>(0, -std::int64_t{b.min_y}), 5) + "\r";
  text += "-Y:" + right(std::max<std::int64_t>(0, b.max_y), 5) + "\r";
  std::int64_t ax = 0, ay = 0;
  for (auto it = pattern.stitches.rbegin(); it != pattern.stitches.rend(); ++it) {
    if (it->cmd == Cmd::End) continue;
    ax = it->x;
    ay = -std::int64_t{it->y};
    break;
  }
  text += std::string("AX:") + (ax < 0 ? "-" : "+") + right(magnitude(ax), 5) + "\r";
  text += std::string("AY:") + (ay < 0 ? "-" : "+") + right(magnitude(ay), 5) + "\r";
  text += "MX:+    0\rMY:+    0\rPD:******\r";
  if (tc) {
    static constexpr char hex[] = "0123456789abcdef";
    for (const auto& c : pattern.colours) {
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

Bytes write(const Pattern& pattern, std::string_view label, bool tc) {
  std::optional<Pattern> storage;
  const Pattern& p = fitted(pattern, storage, dst_limit);
  const std::size_t records = p.stitches.size() + 2 * p.count(Cmd::Trim);
  Bytes out;
  out.reserve(header_size + 3 * records + 1);
  header(out, p, label, tc, records);
  each_delta(p.stitches, [&](const Delta& d) {
    switch (d.cmd) {
      case Cmd::Stitch:
      case Cmd::Jump: {
        const auto r = record(d.dx, d.dy, d.cmd == Cmd::Jump);
        put3(out, r[0], r[1], r[2]);
        break;
      }
      case Cmd::Trim:
        // Three jumps that cancel: the machine's trim signal.
        put3(out, 0x82, 0x41, 0x83);
        put3(out, 0x82, 0x82, 0x83);
        put3(out, 0x82, 0x41, 0x83);
        break;
      case Cmd::Stop:
      case Cmd::ColorChange: put3(out, 0x00, 0x00, 0xC3); break;
      case Cmd::End:
        // Some machines want the end-of-file byte after the end record; it is no record,
        // so the record count leaves it out and readers skip it as a trailing byte.
        put3(out, 0x00, 0x00, 0xF3);
        out.push_back(end_of_file);
        break;
    }
  });
  return out;
}

Result<Pattern> read(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < header_size) return fail_with("file too short for a DST header");
  Reader r;
  r.pattern.stitches.reserve((bytes.size() - header_size) / 3 + 1);  // bounded by the file
  int jump_run = 0;
  for (std::size_t i = header_size; i + 3 <= bytes.size(); i += 3) {
    const std::uint8_t b0 = bytes[i], b1 = bytes[i + 1], b2 = bytes[i + 2];
    const std::int32_t dx = get_axis(b0, b1, b2, x_bits);
    const std::int32_t dy = -get_axis(b0, b1, b2, y_bits);
    if ((b2 & 0xF3) == 0xF3) break;
    if ((b2 & 0xC3) == 0xC3) {
      r.push(dx, dy, Cmd::ColorChange);
      jump_run = 0;
    } else if ((b2 & 0x83) == 0x83) {
      // The third jump of a run is the machine's trim signal; the count stops there so a
      // file of endless jumps cannot overflow it.
      if (jump_run < 3 && ++jump_run == 3) r.push(0, 0, Cmd::Trim);
      r.push(dx, dy, Cmd::Jump);
    } else {
      r.push(dx, dy, Cmd::Stitch);
      jump_run = 0;
    }
  }
  return std::move(r).finish();
}

}  // namespace dst

namespace dsb {

std::uint8_t needle_code(unsigned needle) {
  if (needle == 0) return 0xE9;
  if (needle > 15) return 0xF7;
  return static_cast<std::uint8_t>(0xE8 + needle);
}

Bytes write(const Pattern& pattern, std::string_view label, std::span<const std::uint8_t> needles) {
  std::optional<Pattern> storage;
  const Pattern& p = fitted(pattern, storage, dsb_limit);
  const std::size_t records = p.stitches.size() + 1;
  Bytes out;
  out.reserve(header_size + 3 * records);
  dst::header(out, p, label, false, records);
  put3(out, needles.empty() ? std::uint8_t{0xE9} : needle_code(needles[0]), 0, 0);
  std::size_t change = 0;
  each_delta(p.stitches, [&](const Delta& d) {
    switch (d.cmd) {
      case Cmd::Stitch:
      case Cmd::Jump: {
        std::uint8_t control = d.cmd == Cmd::Jump ? 0x81 : 0x80;
        if (d.dy > 0) control |= 0x40;
        if (d.dx < 0) control |= 0x20;
        const auto mag = [](std::int32_t v) {
          return static_cast<std::uint8_t>(std::min<std::int64_t>(magnitude(v), 255));
        };
        put3(out, control, mag(d.dy), mag(d.dx));
        break;
      }
      case Cmd::Trim: put3(out, 0xE7, 0, 0); break;
      case Cmd::Stop:
      case Cmd::ColorChange: {
        ++change;
        // Without a needle plan the blocks cycle through needles 1 to 15.
        const unsigned needle = change < needles.size() ? needles[change] : static_cast<unsigned>(change % 15 + 1);
        put3(out, needle_code(needle), 0, 0);
        break;
      }
      case Cmd::End: put3(out, 0xF8, 0, 0); break;
    }
  });
  return out;
}

Result<Pattern> read(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < header_size) return fail_with("file too short for a DSB header");
  Reader r;
  r.pattern.stitches.reserve((bytes.size() - header_size) / 3 + 1);
  bool needle_seen = false;
  bool moved = false;  // a stitch or a jump has been read
  for (std::size_t i = header_size; i + 3 <= bytes.size(); i += 3) {
    const std::uint8_t control = bytes[i], b1 = bytes[i + 1], b2 = bytes[i + 2];
    const std::int32_t dy = (control & 0x40) ? b1 : -std::int32_t{b1};
    const std::int32_t dx = (control & 0x20) ? -std::int32_t{b2} : b2;
    if (control == 0xE7) {
      r.push(0, 0, Cmd::Trim);
    } else if (control == 0xF8) {
      break;
    } else if (control >= 0xE8 && control <= 0xF7) {
      // A first needle code before anything is sewn or moved selects the starting
      // needle; every other one changes colour, so a file that starts sewing without
      // a needle record keeps its colour changes.
      if (needle_seen || moved) r.push(0, 0, Cmd::ColorChange);
      needle_seen = true;
    } else if ((control & 0x1F) == 0) {
      r.push(dx, dy, Cmd::Stitch);
      moved = true;
    } else if ((control & 0x1F) == 1) {
      r.push(dx, dy, Cmd::Jump);
      moved = true;
    } else {
      break;
    }
  }
  return std::move(r).finish();
}

}  // namespace dsb

}  // namespace tavelo::formats
