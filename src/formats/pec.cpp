#include "formats/pec.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "formats/charts.hpp"

namespace tavelo::formats::pec {

namespace {

using pattern::Colour;
using pattern::Stitch;

constexpr std::size_t colour_table_end = 512;
constexpr std::size_t stitch_start = 528;
constexpr std::uint32_t max_length = 0xFFFFFF;  // the 24-bit length field
// A PES segment whose block has no colour names "Unknown", chart position 0: segments
// store the position itself like the PEC colour list.
constexpr std::uint16_t no_colour_index = 0;

void put_text(Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }
void put_f32(Bytes& out, double v) { put32(out, std::bit_cast<std::uint32_t>(static_cast<float>(v))); }

bool is_change(Cmd c) { return c == Cmd::ColorChange || c == Cmd::Stop; }

std::int64_t width_of(const pattern::Bounds& b) { return std::int64_t{b.max_x} - b.min_x; }
std::int64_t height_of(const pattern::Bounds& b) { return std::int64_t{b.max_y} - b.min_y; }

// Counts the bytes an encoder would write, so the buffer is reserved once at its size.
struct ByteCount {
  std::size_t n = 0;
  void put(std::uint8_t) { n += 1; }
  void put(std::uint8_t, std::uint8_t) { n += 2; }
  void put(std::uint8_t, std::uint8_t, std::uint8_t) { n += 3; }
};

template <class Sink>
void put_short_or_long(Sink& out, std::int32_t v) {
  if (v >= -63 && v <= 62) {
    out.put(static_cast<std::uint8_t>(v & 0x7F));
  } else {
    out.put(static_cast<std::uint8_t>(0x80 | (v >> 8 & 0x0F)), static_cast<std::uint8_t>(v & 0xFF));
  }
}

template <class Sink>
void put_long(Sink& out, std::int32_t v, std::uint8_t flags) {
  out.put(static_cast<std::uint8_t>(0x80 | flags | (v >> 8 & 0x0F)), static_cast<std::uint8_t>(v & 0xFF));
}

// The stitch bytes of the records `walk` gives (each with its move), up to and with the
// FF that ends them.
template <class Walk, class Sink>
void encode_stitches(Walk&& walk, Sink& out) {
  enum class Last { Nothing, Jump, Other };
  Last last = Last::Nothing;
  bool trimmed = false;  // a Trim since the last stitch that no jump has carried yet
  bool ended = false;
  std::size_t changes = 0;
  walk([&](const Stitch&, const Delta& d) {
    if (ended) return;
    const bool after_jump = last != Last::Other;
    switch (d.cmd) {
      case Cmd::Stitch:
        // A zero stitch first anchors a diagonal stitch that follows a jump.
        if (after_jump && d.dx != 0 && d.dy != 0) out.put(0x00, 0x00);
        put_short_or_long(out, d.dx);
        put_short_or_long(out, d.dy);
        last = Last::Other;
        trimmed = false;
        break;
      case Cmd::Jump: {
        // The machine cuts the thread at a jump flagged as a trim: only the first jump
        // after a Trim carries it, every other one is a plain jump.
        const std::uint8_t flags = trimmed ? 0x20 : 0x10;
        put_long(out, d.dx, flags);
        put_long(out, d.dy, flags);
        last = Last::Jump;
        trimmed = false;
        break;
      }
      case Cmd::Trim: trimmed = true; break;
      case Cmd::Stop:
      case Cmd::ColorChange:
        if (after_jump) out.put(0x00, 0x00);
        out.put(0xFE, 0xB0, static_cast<std::uint8_t>(changes % 2 == 0 ? 2 : 1));
        ++changes;
        last = Last::Other;
        break;
      case Cmd::End: ended = true; break;
    }
  });
  out.put(0xFF);
}

void set_pixel(Icon& icon, std::size_t x, std::size_t y) {
  icon[y * 6 + x / 8] |= static_cast<std::uint8_t>(1u << (x % 8));
}

// Draws the Stitch positions of every colour block (all blocks on the overview) into
// the icons, centred on the design's bounds, and appends them.
void put_icons(Bytes& out, const Encoding& e, const pattern::Bounds& b, std::size_t blocks) {
  const double w = static_cast<double>(std::max<std::int64_t>(width_of(b), 1));
  const double h = static_cast<double>(std::max<std::int64_t>(height_of(b), 1));
  const double cx = (double{1.0} * b.min_x + b.max_x) / 2.0;
  const double cy = (double{1.0} * b.min_y + b.max_y) / 2.0;
  const double overview_scale = std::min(44.0 / w, 34.0 / h);
  const double block_scale = std::min(43.0 / w, 33.0 / h);
  std::vector<Icon> icons(blocks + 1, blank_icon());
  auto plot = [&](Icon& icon, const Stitch& s, double scale) {
    const double px = std::floor((s.x - cx) * scale + 24.0);
    const double py = std::floor((s.y - cy) * scale + 19.0);
    if (px >= 0 && px < static_cast<double>(icon_width) && py >= 0 && py < static_cast<double>(icon_height)) {
      set_pixel(icon, static_cast<std::size_t>(px), static_cast<std::size_t>(py));
    }
  };
  std::size_t block = 0;
  each_record(e, pec_limit, [&](const Stitch& s, const Delta&) {
    if (is_change(s.cmd)) {
      ++block;
    } else if (s.cmd == Cmd::Stitch) {
      plot(icons[0], s, overview_scale);
      plot(icons[1 + block], s, block_scale);
    }
  });
  for (const Icon& icon : icons) out.insert(out.end(), icon.begin(), icon.end());
}

// The records fit to the block's limit, for encode_stitches.
auto fitted(const Encoding& e) {
  return [&e](auto&& f) { each_record(e, pec_limit, f); };
}

// What a block of the pattern holds, known before any of it is written.
struct BlockPlan {
  Summary summary;  // of the records fit to the block's limit
  std::size_t blocks = 0;
  std::size_t stitch_bytes = 0;

  std::size_t size() const { return stitch_start + stitch_bytes + icon_size * (blocks + 1); }
};

// Fails only for a design the block cannot describe.
Result<BlockPlan> plan_block(const Encoding& e, std::string_view format_name) {
  BlockPlan plan;
  plan.summary = e.fitted;
  plan.blocks = plan.summary.count(Cmd::ColorChange) + plan.summary.count(Cmd::Stop) + 1;
  const std::size_t colours = std::max(plan.blocks, e.colours.size());
  if (colours > max_colours) {
    return fail_with("this design has " + std::to_string(colours) + " colour blocks, but a " +
                     std::string(format_name) + " file holds at most " + std::to_string(max_colours));
  }
  ByteCount count;
  encode_stitches(fitted(e), count);
  plan.stitch_bytes = count.n;
  if (plan.stitch_bytes + (stitch_start - colour_table_end) > max_length) {
    return fail_with("this design has too many stitches for a " + std::string(format_name) + " file");
  }
  return plan;
}

// Appends the block: the long moves are split on the way, without a copy of the pattern.
void put_block(Bytes& out, const Encoding& e, const BlockPlan& plan, std::string_view label) {
  const std::size_t at = out.size();
  std::string la = filter_label(label).substr(0, 8);
  la.resize(16, ' ');
  put_text(out, "LA:" + la + "\r");
  out.resize(at + 32, ' ');
  out.insert(out.end(), {0xFF, 0x00, 0x06, 0x26});
  const std::vector<std::size_t> palette = unique_palette(e.colours);
  if (palette.empty()) {
    out.insert(out.end(), {0x20, 0x20, 0x20, 0x20, 0x64, 0x20, 0x00, 0x20, 0x00, 0x20, 0x20, 0x20});
  } else {
    out.resize(at + 48, ' ');
  }
  out.push_back(static_cast<std::uint8_t>((palette.size() + 255) & 0xFF));  // count - 1; none gives FF
  for (const std::size_t position : palette) out.push_back(static_cast<std::uint8_t>(position));
  out.resize(at + colour_table_end, ' ');
  out.insert(out.end(), {0x00, 0x00});
  const auto length = static_cast<std::uint32_t>(plan.stitch_bytes + (stitch_start - colour_table_end));
  out.insert(out.end(), {static_cast<std::uint8_t>(length & 0xFF), static_cast<std::uint8_t>(length >> 8 & 0xFF),
                         static_cast<std::uint8_t>(length >> 16 & 0xFF)});
  out.insert(out.end(), {0x31, 0xFF, 0xF0});
  const auto& b = plan.summary.bounds;
  put16(out, static_cast<std::uint32_t>(width_of(b) & 0xFFFF));
  put16(out, static_cast<std::uint32_t>(height_of(b) & 0xFFFF));
  put16(out, 0x01E0);
  put16(out, 0x01B0);
  Cursor c = extend(out, plan.stitch_bytes);
  encode_stitches(fitted(e), c);
  put_icons(out, e, b, plan.blocks);
}

std::uint16_t chart_index(std::span<const Colour> colours, std::size_t block) {
  if (block >= colours.size()) return no_colour_index;
  return static_cast<std::uint16_t>(nearest_chart(charts::BROTHER, colours[block].rgb));
}

struct Segment {
  std::uint16_t type = 0;  // 0 stitches, 1 jump
  std::uint16_t colour = 0;
  std::size_t from = 0, to = 0;  // stitch records [from, to) of a stitch segment
  Stitch jump_from, jump_to;     // the two points of a jump segment

  std::size_t points() const { return type == 0 ? to - from : 2; }
};

// The stitch runs of the PES description. A 16-bit field holds a segment's point count, so a
// longer run is cut into segments that share their joining point.
std::vector<Segment> segments_of(std::span<const Stitch> s, std::span<const Colour> colours) {
  constexpr std::size_t max_points = 0xFFFF;
  std::vector<Segment> out;
  std::uint16_t colour = chart_index(colours, 0);
  std::size_t changes = 0;
  Stitch stitch_end{};
  for (std::size_t i = 0; i < s.size();) {
    std::size_t j = i;
    while (j < s.size() && s[j].cmd == s[i].cmd) ++j;
    const Cmd cmd = s[i].cmd;
    if (is_change(cmd)) {
      changes += j - i;
      colour = chart_index(colours, changes);
    } else if (cmd == Cmd::Stitch) {
      std::size_t from = i;
      while (true) {
        const std::size_t to = std::min(j, from + max_points);
        out.push_back({0, colour, from, to, {}, {}});
        if (to == j) break;
        from = to - 1;
      }
      stitch_end = s[j - 1];
    } else if (cmd == Cmd::Jump) {
      out.push_back({1, colour, 0, 0, stitch_end, s[j - 1]});
    }
    i = j;
  }
  return out;
}

}  // namespace

Icon blank_icon() {
  Icon icon{};
  for (std::size_t x = 4; x <= 43; ++x) {
    set_pixel(icon, x, 1);
    set_pixel(icon, x, 36);
  }
  for (std::size_t y = 4; y <= 33; ++y) {
    set_pixel(icon, 1, y);
    set_pixel(icon, 46, y);
  }
  constexpr std::size_t corners[][2] = {{3, 2}, {2, 3}, {44, 2}, {45, 3}, {3, 35}, {2, 34}, {44, 35}, {45, 34}};
  for (const auto& c : corners) set_pixel(icon, c[0], c[1]);
  return icon;
}

std::vector<std::size_t> unique_palette(std::span<const Colour> colours) {
  std::vector<std::pair<Rgb, std::size_t>> assigned;
  std::vector<bool> used(charts::BROTHER.size(), false);
  std::vector<std::size_t> out;
  out.reserve(colours.size());
  for (const Colour& c : colours) {
    const auto same = std::find_if(assigned.begin(), assigned.end(), [&](const auto& a) { return a.first == c.rgb; });
    if (same != assigned.end()) {
      out.push_back(same->second);
      continue;
    }
    std::size_t position =
        nearest_chart_where(charts::BROTHER, c.rgb, [&](std::size_t i) { return !used[i]; })
            .value_or(nearest_chart(charts::BROTHER, c.rgb));  // every thread taken: the nearest of all
    used[position] = true;
    assigned.emplace_back(c.rgb, position);
    out.push_back(position);
  }
  return out;
}

Bytes stitch_bytes(const Pattern& p) {
  // The moves as they are, to the full 12 bits.
  auto as_they_are = [&](auto&& f) { each_delta(p.stitches, [&](const Delta& d) { f(Stitch{}, d); }); };
  ByteCount count;
  encode_stitches(as_they_are, count);
  Bytes out;
  Cursor c = extend(out, count.n);
  encode_stitches(as_they_are, c);
  return out;
}

Result<Bytes> pec_block(const Pattern& pattern, std::string_view label) {
  const Encoding e = encoding_of(pattern, pec_limit);
  const auto plan = plan_block(e, "PEC");
  if (!plan) return std::unexpected(plan.error());
  Bytes out;
  out.reserve(plan->size());
  put_block(out, e, *plan, label);
  return out;
}

Result<Bytes> write_pec_file(const Pattern& pattern, std::string_view label) {
  return write_pec_file(encoding_of(pattern, pec_limit), label);
}

Result<Bytes> write_pec_file(const Encoding& e, std::string_view label) {
  const auto plan = plan_block(e, "PEC");
  if (!plan) return std::unexpected(plan.error());
  Bytes out;
  out.reserve(8 + plan->size());
  put_text(out, "#PEC0001");
  put_block(out, e, *plan, label);
  return out;
}

Result<Bytes> write_pes(const Pattern& pattern, std::string_view label) {
  return write_pes(encoding_of(pattern, pec_limit), label);
}

Result<Bytes> write_pes(const Encoding& encoding, std::string_view label) {
  const auto plan = plan_block(encoding, "PES");
  if (!plan) return std::unexpected(plan.error());
  // The object section addresses the fitted records by index, so they are built once
  // here when a move needs splitting (fitting again changes nothing, nor the summary).
  std::vector<Stitch> storage;
  Encoding e = encoding;
  if (!encoding.fitted.as_they_are()) {
    storage.reserve(encoding.fitted.records);
    each_record(encoding, pec_limit, [&](const Stitch& s, const Delta&) { storage.push_back(s); });
    e.stitches = storage;
    e.fitted.fit_at.clear();
    e.fitted.fit_listed = true;
  }

  const bool sews = plan->summary.count(Cmd::Stitch) > 0;
  std::vector<Segment> segments;
  // The segments where the colour differs from the entry before (the first always).
  std::vector<std::pair<std::size_t, std::uint16_t>> colour_entries;
  std::size_t section = 22;  // the short header of a design without stitches
  std::size_t runs = 0;      // the bytes from the first segment to the end of the section
  if (sews) {
    segments = segments_of(e.stitches, e.colours);
    if (segments.size() > 0xFFFF) return fail_with("this design has too many stitch runs for a PES file");
    for (std::size_t k = 0; k < segments.size(); ++k) {
      runs += (k > 0 ? 2 : 0) + 6 + 4 * segments[k].points();
      if (colour_entries.empty() || colour_entries.back().second != segments[k].colour) {
        colour_entries.emplace_back(k, segments[k].colour);
      }
    }
    runs += 2 + 4 * colour_entries.size() + 4;
    section = 104 + runs;
  }
  Bytes out;
  out.reserve(section + plan->size());
  put_text(out, "#PES0001");
  put32(out, 0);  // the block's offset, set below
  if (!sews) {
    for (const std::uint32_t v : {1u, 1u, 0u, 0u, 0u}) put16(out, v);
  } else {
    const auto& b = plan->summary.bounds;
    const std::int64_t w = width_of(b);
    const std::int64_t h = height_of(b);
    for (const std::uint32_t v : {1u, 1u, 1u, 0xFFFFu, 0u}) put16(out, v);
    put16(out, 7);
    put_text(out, "CEmbOne");
    out.resize(out.size() + 16, 0);
    for (const double v : {1.0, 0.0, 0.0, 1.0, 1000.0 - static_cast<double>(w) / 2.0,
                           1000.0 + static_cast<double>(h) / 2.0}) {
      put_f32(out, v);
    }
    for (const std::uint32_t v : {1u, 0u, 0u}) put16(out, v);
    put16(out, static_cast<std::uint32_t>(std::clamp<std::int64_t>(w, 0, 0xFFFF)));
    put16(out, static_cast<std::uint32_t>(std::clamp<std::int64_t>(h, 0, 0xFFFF)));
    out.resize(out.size() + 8, 0);
    put16(out, static_cast<std::uint32_t>(segments.size()));
    put16(out, 0xFFFF);
    put16(out, 0);
    put16(out, 7);
    put_text(out, "CSewSeg");
    Cursor c = extend(out, runs);
    for (std::size_t k = 0; k < segments.size(); ++k) {
      const Segment& seg = segments[k];
      if (k > 0) c.put16(0x8003);
      c.put16(seg.type);
      c.put16(seg.colour);
      c.put16(static_cast<std::uint32_t>(seg.points()));
      // Object coordinates run from 0 to W across and from -H to 0 down, so the affine's
      // translation (1000 - W / 2, 1000 + H / 2) centres the design on the PES canvas.
      auto point = [&](const Stitch& s) {
        c.put16(static_cast<std::uint32_t>((std::int64_t{s.x} - b.min_x) & 0xFFFF));
        c.put16(static_cast<std::uint32_t>((std::int64_t{s.y} - b.max_y) & 0xFFFF));
      };
      if (seg.type == 0) {
        for (std::size_t i = seg.from; i < seg.to; ++i) point(e.stitches[i]);
      } else {
        point(seg.jump_from);
        point(seg.jump_to);
      }
    }
    c.put16(static_cast<std::uint32_t>(colour_entries.size()));
    for (const auto& [segment, colour] : colour_entries) {
      c.put16(static_cast<std::uint32_t>(segment));
      c.put16(colour);
    }
    c.put16(0);
    c.put16(0);
  }
  const auto offset = static_cast<std::uint32_t>(out.size());
  set16(out, 8, offset & 0xFFFF);
  set16(out, 10, offset >> 16);
  put_block(out, e, *plan, label);
  return out;
}

namespace {

// Walks the stitch bytes from `i`, calling `emit(dx, dy, cmd)` for every record they
// make, up to FF, the first damaged record or the end of the bytes.
template <class Emit>
void walk_stitches(std::span<const std::uint8_t> bytes, std::size_t i, Emit&& emit) {
  // One coordinate; false when its bytes run past the end.
  auto coordinate = [&](std::int32_t& v, bool& trim, bool& jump) {
    if (i >= bytes.size()) return false;
    const std::uint8_t b = bytes[i];
    if ((b & 0x80) == 0) {
      v = b >= 0x40 ? std::int32_t{b} - 0x80 : std::int32_t{b};
      i += 1;
      return true;
    }
    if (i + 2 > bytes.size()) return false;
    v = (std::int32_t{b} & 0x0F) << 8 | bytes[i + 1];
    if (v >= 0x800) v -= 0x1000;
    trim = trim || (b & 0x20) != 0;
    jump = jump || (b & 0x10) != 0;
    i += 2;
    return true;
  };
  while (i + 2 <= bytes.size()) {
    if (bytes[i] == 0xFF) break;
    if (bytes[i] == 0xFE && bytes[i + 1] == 0xB0) {
      emit(0, 0, Cmd::ColorChange);
      i += 3;
      continue;
    }
    std::int32_t dx = 0, dy = 0;
    bool trim = false, jump = false;
    if (!coordinate(dx, trim, jump) || !coordinate(dy, trim, jump)) break;
    if (trim) emit(0, 0, Cmd::Trim);
    emit(dx, dy, trim || jump ? Cmd::Jump : Cmd::Stitch);
  }
}

}  // namespace

Result<Pattern> read_pec_at(std::span<const std::uint8_t> bytes, std::uint64_t offset) {
  return pattern_of(decode_pec_at(bytes, offset));
}

Result<Decoded> decode_pec_at(std::span<const std::uint8_t> bytes, std::uint64_t offset) {
  const std::uint64_t size = bytes.size();
  // 64-bit sums: the offset a PES file gives is an untrusted 32-bit number.
  if (offset + 48 >= size) return fail_with("truncated PEC block");
  const std::size_t p = static_cast<std::size_t>(offset);
  const std::size_t count = std::size_t{bytes[p + 48]} + 1;
  if (p + 49 + count > size) return fail_with("truncated PEC block");
  Reader r;
  r.pattern.colours.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    // Files store the chart position itself; out-of-chart values wrap.
    const auto& thread = charts::BROTHER[bytes[p + 49 + i] % charts::BROTHER.size()];
    r.pattern.colours.push_back({thread.rgb, std::string(thread.name)});
  }
  // The records are counted first, so the list is reserved once at its final size, and
  // so are the moves: when they add up to less than the 32-bit range on each axis, the
  // position cannot leave it and needs no saturating sums.
  const std::size_t start = p + stitch_start;
  std::size_t records = 0, changes = 0;
  std::uint64_t reach_x = 0, reach_y = 0;
  walk_stitches(bytes, start, [&](std::int32_t dx, std::int32_t dy, Cmd cmd) {
    ++records;
    changes += cmd == Cmd::ColorChange;
    reach_x += static_cast<std::uint64_t>(dx < 0 ? -dx : dx);
    reach_y += static_cast<std::uint64_t>(dy < 0 ? -dy : dy);
  });
  if (changes > max_colour_changes) return fail_with(too_many_colour_changes());
  r.pattern.stitches.reserve(records + 1);  // and the End that finishing adds
  // The position lives in registers, as in the DST decoder.
  std::int32_t x = 0, y = 0;
  constexpr auto range = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
  append_records(r.pattern.stitches, [&](auto& put) {
    if (reach_x <= range && reach_y <= range) {
      walk_stitches(bytes, start, [&](std::int32_t dx, std::int32_t dy, Cmd cmd) {
        x += dx;
        y += dy;
        put(x, y, cmd);
      });
    } else {
      walk_stitches(bytes, start, [&](std::int32_t dx, std::int32_t dy, Cmd cmd) {
        x = saturate32(std::int64_t{x} + dx);
        y = saturate32(std::int64_t{y} + dy);
        put(x, y, cmd);
      });
    }
  });
  r.x = x;
  r.y = y;
  r.changes = changes;
  return std::move(r).decoded();
}

Result<Pattern> read_pec_file(std::span<const std::uint8_t> bytes) { return pattern_of(decode_pec_file(bytes)); }

Result<Pattern> read_pes(std::span<const std::uint8_t> bytes) { return pattern_of(decode_pes(bytes)); }

Result<Decoded> decode_pec_file(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 4 || !std::equal(bytes.begin(), bytes.begin() + 4, "#PEC")) return fail_with("not a PEC file");
  return decode_pec_at(bytes, 8);
}

Result<Decoded> decode_pes(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 12 || !std::equal(bytes.begin(), bytes.begin() + 4, "#PES")) return fail_with("not a PES file");
  return decode_pec_at(bytes, get_u32(bytes, 8));
}

}  // namespace tavelo::formats::pec
