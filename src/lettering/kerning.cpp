#include "lettering/kerning.hpp"

#include <bit>
#include <cstddef>

namespace tavelo::lettering {

namespace {

// Big-endian reads that answer nothing past the end of the table, so a bad offset or
// count can only make a lookup miss.
class Table {
 public:
  explicit Table(std::span<const std::uint8_t> bytes) : b_(bytes) {}

  std::size_t size() const { return b_.size(); }
  bool fits(std::size_t at, std::size_t n) const { return at <= b_.size() && b_.size() - at >= n; }

  std::optional<std::uint8_t> u8(std::size_t at) const {
    if (!fits(at, 1)) return std::nullopt;
    return b_[at];
  }
  std::optional<std::uint16_t> u16(std::size_t at) const {
    if (!fits(at, 2)) return std::nullopt;
    return static_cast<std::uint16_t>(b_[at] << 8 | b_[at + 1]);
  }
  std::optional<std::int16_t> s16(std::size_t at) const {
    const auto v = u16(at);
    if (!v) return std::nullopt;
    return static_cast<std::int16_t>(*v);
  }
  std::optional<std::uint32_t> u32(std::size_t at) const {
    const auto hi = u16(at);
    const auto lo = u16(at + 2);
    if (!hi || !lo) return std::nullopt;
    return static_cast<std::uint32_t>(*hi) << 16 | *lo;
  }
  // A view of `n` bytes from `at`, cut at the end of the table.
  Table part(std::size_t at, std::size_t n) const {
    if (at > b_.size()) return Table({});
    return Table(b_.subspan(at, std::min(n, b_.size() - at)));
  }

 private:
  std::span<const std::uint8_t> b_;
};

// The first index in [0, n) whose key is not below `want`, keys read by `key`
// (nothing when a key cannot be read): sorted arrays are searched in log time, so a
// large table costs little per pair. An unsorted array only makes pairs miss.
template <class Key>
std::optional<std::size_t> lower_bound(std::size_t n, std::uint32_t want, Key key) {
  std::size_t lo = 0;
  std::size_t hi = n;
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    const auto k = key(mid);
    if (!k) return std::nullopt;
    if (*k < want) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

// The coverage index of a glyph: formats 1 (glyph list) and 2 (ranges).
std::optional<std::size_t> coverage_index(const Table& t, std::size_t at, std::uint32_t glyph) {
  const auto format = t.u16(at);
  const auto count = t.u16(at + 2);
  if (!format || !count) return std::nullopt;
  if (*format == 1) {
    const auto key = [&](std::size_t i) -> std::optional<std::uint32_t> { return t.u16(at + 4 + 2 * i); };
    const auto i = lower_bound(*count, glyph, key);
    if (!i || *i >= *count || key(*i) != glyph) return std::nullopt;
    return *i;
  }
  if (*format == 2) {
    // The first range whose end is not below the glyph.
    const auto end = [&](std::size_t i) -> std::optional<std::uint32_t> { return t.u16(at + 4 + 6 * i + 2); };
    const auto i = lower_bound(*count, glyph, end);
    if (!i || *i >= *count) return std::nullopt;
    const std::size_t rec = at + 4 + 6 * *i;
    const auto first = t.u16(rec);
    const auto start_index = t.u16(rec + 4);
    if (!first || !start_index || glyph < *first) return std::nullopt;
    return std::size_t{*start_index} + (glyph - *first);
  }
  return std::nullopt;
}

// The class of a glyph: formats 1 (a run of glyphs) and 2 (ranges); 0 for every glyph
// the definition does not name, as the format says.
std::uint32_t glyph_class(const Table& t, std::size_t at, std::uint32_t glyph) {
  const auto format = t.u16(at);
  if (format == 1) {
    const auto first = t.u16(at + 2);
    const auto count = t.u16(at + 4);
    if (!first || !count || glyph < *first || glyph - *first >= *count) return 0;
    return t.u16(at + 6 + 2 * std::size_t{glyph - *first}).value_or(0);
  }
  if (format == 2) {
    const auto count = t.u16(at + 2);
    if (!count) return 0;
    const auto end = [&](std::size_t i) -> std::optional<std::uint32_t> { return t.u16(at + 4 + 6 * i + 2); };
    const auto i = lower_bound(*count, glyph, end);
    if (!i || *i >= *count) return 0;
    const std::size_t rec = at + 4 + 6 * *i;
    const auto first = t.u16(rec);
    if (!first || glyph < *first) return 0;
    return t.u16(rec + 4).value_or(0);
  }
  return 0;
}

// Bytes of a value record of this format: two per field present.
std::size_t value_size(std::uint16_t format) { return 2 * static_cast<std::size_t>(std::popcount(format)); }

// The X advance of the value record at `at`, 0 when the format leaves it out.
std::optional<std::int32_t> x_advance(const Table& t, std::size_t at, std::uint16_t format) {
  if ((format & 0x0004) == 0) return 0;
  const auto v = t.s16(at + value_size(static_cast<std::uint16_t>(format & 0x0003)));
  if (!v) return std::nullopt;
  return *v;
}

// A pair-adjustment subtable's value for the pair; nothing when it has none.
std::optional<std::int32_t> pair_pos(const Table& t, std::size_t sub, std::uint32_t left, std::uint32_t right) {
  const auto format = t.u16(sub);
  const auto coverage = t.u16(sub + 2);
  const auto vf1 = t.u16(sub + 4);
  const auto vf2 = t.u16(sub + 6);
  if (!format || !coverage || !vf1 || !vf2) return std::nullopt;
  const auto covered = coverage_index(t, sub + *coverage, left);
  if (!covered) return std::nullopt;
  const std::size_t size1 = value_size(*vf1);
  const std::size_t size2 = value_size(*vf2);
  if (*format == 1) {
    const auto set_count = t.u16(sub + 8);
    if (!set_count || *covered >= *set_count) return std::nullopt;
    const auto set_offset = t.u16(sub + 10 + 2 * *covered);
    if (!set_offset) return std::nullopt;
    const std::size_t set = sub + *set_offset;
    const auto pairs = t.u16(set);
    if (!pairs) return std::nullopt;
    const std::size_t rec = 2 + size1 + size2;
    const auto second = [&](std::size_t i) -> std::optional<std::uint32_t> { return t.u16(set + 2 + i * rec); };
    const auto i = lower_bound(*pairs, right, second);
    if (!i || *i >= *pairs || second(*i) != right) return std::nullopt;
    return x_advance(t, set + 2 + *i * rec + 2, *vf1);
  }
  if (*format == 2) {
    const auto def1 = t.u16(sub + 8);
    const auto def2 = t.u16(sub + 10);
    const auto count1 = t.u16(sub + 12);
    const auto count2 = t.u16(sub + 14);
    if (!def1 || !def2 || !count1 || !count2) return std::nullopt;
    const std::size_t c1 = glyph_class(t, sub + *def1, left);
    const std::size_t c2 = glyph_class(t, sub + *def2, right);
    if (c1 >= *count1 || c2 >= *count2) return std::nullopt;
    return x_advance(t, sub + 16 + (c1 * *count2 + c2) * (size1 + size2), *vf1);
  }
  return std::nullopt;
}

// A pair-list subtable (format 0) of `kern`, its pairs after the header at `body`.
std::optional<std::int32_t> kern_pairs(const Table& t, std::size_t body, std::uint32_t left, std::uint32_t right) {
  const auto n = t.u16(body);
  if (!n) return std::nullopt;
  const std::uint32_t want = left << 16 | right;
  const auto key = [&](std::size_t i) { return t.u32(body + 8 + 6 * i); };
  const auto i = lower_bound(*n, want, key);
  if (!i || *i >= *n || key(*i) != want) return std::nullopt;
  const auto v = t.s16(body + 8 + 6 * *i + 4);
  if (!v) return std::nullopt;
  return *v;
}

// A class subtable (format 2): the class values are byte offsets from the subtable's
// start, the left one already multiplied by the row width, so their sum finds the value.
std::optional<std::int32_t> kern_classes(const Table& sub, std::size_t body, std::uint32_t left, std::uint32_t right) {
  const auto left_table = sub.u16(body + 2);
  const auto right_table = sub.u16(body + 4);
  const auto array = sub.u16(body + 6);
  if (!left_table || !right_table || !array) return std::nullopt;
  const auto cls = [&](std::size_t at, std::uint32_t glyph) -> std::size_t {
    const auto first = sub.u16(at);
    const auto count = sub.u16(at + 2);
    if (!first || !count || glyph < *first || glyph - *first >= *count) return 0;
    return sub.u16(at + 4 + 2 * std::size_t{glyph - *first}).value_or(0);
  };
  const std::size_t at = cls(*left_table, left) + cls(*right_table, right);
  // Below the array the sum points into the header: a glyph outside the classes.
  if (at < *array) return std::nullopt;
  const auto v = sub.s16(at);
  if (!v) return std::nullopt;
  return *v;
}

// An index subtable (format 3): byte classes per glyph and a table of value indices.
std::optional<std::int32_t> kern_index(const Table& t, std::size_t body, std::uint32_t left, std::uint32_t right) {
  const auto glyphs = t.u16(body);
  const auto values = t.u8(body + 2);
  const auto left_classes = t.u8(body + 3);
  const auto right_classes = t.u8(body + 4);
  if (!glyphs || !values || !left_classes || !right_classes) return std::nullopt;
  if (left >= *glyphs || right >= *glyphs) return std::nullopt;
  const std::size_t value_at = body + 6;
  const std::size_t left_at = value_at + 2 * std::size_t{*values};
  const std::size_t right_at = left_at + *glyphs;
  const std::size_t index_at = right_at + *glyphs;
  const auto lc = t.u8(left_at + left);
  const auto rc = t.u8(right_at + right);
  if (!lc || !rc || *lc >= *left_classes || *rc >= *right_classes) return std::nullopt;
  const auto index = t.u8(index_at + std::size_t{*lc} * *right_classes + *rc);
  if (!index || *index >= *values) return std::nullopt;
  const auto v = t.s16(value_at + 2 * std::size_t{*index});
  if (!v) return std::nullopt;
  return *v;
}

std::optional<std::int32_t> kern_subtable(const Table& sub, std::size_t body, unsigned format, std::uint32_t left,
                                          std::uint32_t right) {
  switch (format) {
    case 0: return kern_pairs(sub, body, left, right);
    case 2: return kern_classes(sub, body, left, right);
    case 3: return kern_index(sub, body, left, right);
    default: return std::nullopt;  // 1 is a state table, others are unknown
  }
}

}  // namespace

std::optional<std::int32_t> gpos_pair_kerning(std::span<const std::uint8_t> gpos, std::uint32_t left,
                                              std::uint32_t right, KernBudget& budget) {
  if (left > 0xFFFF || right > 0xFFFF) return std::nullopt;
  const Table t(gpos);
  const auto major = t.u16(0);
  const auto list_offset = t.u16(8);
  if (major != 1 || !list_offset || *list_offset == 0) return std::nullopt;
  const std::size_t list = *list_offset;
  const auto lookups = t.u16(list);
  if (!lookups) return std::nullopt;
  for (std::size_t i = 0; i < *lookups; ++i) {
    const auto lookup_offset = t.u16(list + 2 + 2 * i);
    if (!lookup_offset) return std::nullopt;
    const std::size_t lookup = list + *lookup_offset;
    const auto type = t.u16(lookup);
    const auto subtables = t.u16(lookup + 4);
    if (!type || !subtables) continue;
    if (*type != 2 && *type != 9) continue;
    for (std::size_t j = 0; j < *subtables; ++j) {
      if (budget.left == 0) return std::nullopt;
      --budget.left;
      const auto sub_offset = t.u16(lookup + 6 + 2 * j);
      if (!sub_offset) break;
      std::size_t sub = lookup + *sub_offset;
      if (*type == 9) {
        // An Extension subtable only moves its subtable beyond 16-bit offsets; a pair
        // adjustment wrapped in one kerns like any other.
        const auto format = t.u16(sub);
        const auto inner = t.u16(sub + 2);
        const auto offset = t.u32(sub + 4);
        if (format != 1 || inner != 2 || !offset || sub > t.size() || *offset >= t.size() - sub) continue;
        sub += *offset;
      }
      const auto v = pair_pos(t, sub, left, right);
      if (v && *v != 0) return v;
    }
  }
  return std::nullopt;
}

std::optional<std::int32_t> kern_pair_kerning(std::span<const std::uint8_t> kern, std::uint32_t left,
                                              std::uint32_t right, KernBudget& budget) {
  if (left > 0xFFFF || right > 0xFFFF) return std::nullopt;
  const Table t(kern);
  const auto version = t.u16(0);
  if (!version) return std::nullopt;
  if (*version == 0) {
    // Microsoft form: 16-bit counts and lengths, coverage format in the high byte.
    const auto n = t.u16(2);
    if (!n) return std::nullopt;
    std::size_t at = 4;
    for (std::size_t i = 0; i < *n; ++i) {
      if (budget.left == 0) return std::nullopt;
      --budget.left;
      const auto length = t.u16(at + 2);
      const auto coverage = t.u16(at + 4);
      if (!length || !coverage) return std::nullopt;
      const unsigned format = *coverage >> 8;
      std::size_t size = *length;
      if (format == 0) {
        // Large pair lists overflow the 16-bit length, so their size comes from the count.
        const auto pairs = t.u16(at + 6);
        if (!pairs) return std::nullopt;
        size = 14 + 6 * std::size_t{*pairs};
      }
      if (size < 6) return std::nullopt;
      if ((*coverage & 0x0001) != 0) {
        const Table sub = t.part(at, size);
        if (const auto v = kern_subtable(sub, 6, format, left, right)) return v;
      }
      if (!t.fits(at, size)) return std::nullopt;
      at += size;
    }
    return std::nullopt;
  }
  if (t.u32(0) == 0x00010000u) {
    // Apple form: 32-bit counts and lengths, direction and variation flags in the high byte.
    const auto n = t.u32(4);
    if (!n) return std::nullopt;
    std::size_t at = 8;
    for (std::uint32_t i = 0; i < *n; ++i) {
      if (budget.left == 0) return std::nullopt;
      --budget.left;
      const auto length = t.u32(at);
      const auto coverage = t.u16(at + 4);
      if (!length || !coverage || *length < 8) return std::nullopt;
      const bool vertical = (*coverage & 0x8000) != 0;
      const bool variation = (*coverage & 0x2000) != 0;
      if (!vertical && !variation) {
        const Table sub = t.part(at, *length);
        if (const auto v = kern_subtable(sub, 8, *coverage & 0xFFu, left, right)) return v;
      }
      if (!t.fits(at, *length)) return std::nullopt;
      at += *length;
    }
  }
  return std::nullopt;
}

std::int32_t PairKerning::pair(std::uint32_t left, std::uint32_t right) {
  const auto key = std::pair{left, right};
  if (const auto it = known_.find(key); it != known_.end()) return it->second;
  std::int32_t v = 0;
  if (const auto g = gpos_pair_kerning(gpos_, left, right, budget_)) {
    v = *g;
  } else if (const auto k = kern_pair_kerning(kern_, left, right, budget_)) {
    v = *k;
  }
  known_.emplace(key, v);
  return v;
}

}  // namespace tavelo::lettering
