/*
 * Checks kerning lookups in the two font tables that can hold it, GPOS and kern, and the class
 * that combines them. Helpers build the tables byte by byte, big-endian, with offsets worked out
 * by hand, so a change to one part's size has to be carried into the offsets around it. Lookup
 * tests compare exact values, and damage tests cut or overwrite the same tables to see that a
 * lookup still returns. The two tables treat an entry of 0 differently: GPOS passes over it, while
 * kern takes it as the answer.
 */
#include "lettering/kerning.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lettering/lettering.hpp"

namespace {

namespace lettering = tavelo::lettering;
using lettering::KernBudget;
using Bytes = std::vector<std::uint8_t>;

// Appends the high byte first. Negative values wrap to two's complement, so -40 is stored as FF
// D8.
void put16(Bytes& b, int v) {
  const auto u = static_cast<std::uint16_t>(v);
  b.push_back(static_cast<std::uint8_t>(u >> 8));
  b.push_back(static_cast<std::uint8_t>(u & 0xFF));
}
void put32(Bytes& b, std::uint32_t v) {
  put16(b, static_cast<int>(v >> 16));
  put16(b, static_cast<int>(v & 0xFFFF));
}
void append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

// A pair-set subtable for one left glyph. With `placement` each value record also holds
// an X placement of 99 before the X advance, which must be stepped over.
Bytes pair_sets(int left, const std::vector<std::pair<int, int>>& pairs, bool placement = false) {
  const int format = placement ? 0x0005 : 0x0004;
  Bytes b;
  put16(b, 1);
  // The fixed part is six 16-bit fields, 12 bytes, so the coverage follows at 12. That takes 6
  // bytes, which puts the pair set at 18. Both offsets count from the start of the subtable.
  put16(b, 12);  // coverage
  put16(b, format);
  // The second value format is 0, so a record holds nothing for the right glyph.
  put16(b, 0);
  put16(b, 1);
  put16(b, 18);  // the pair set
  put16(b, 1);
  put16(b, 1);
  put16(b, left);
  put16(b, static_cast<int>(pairs.size()));
  // The format orders pairs by right glyph, and the callers pass them that way.
  for (const auto& [right, value] : pairs) {
    put16(b, right);
    if (placement) put16(b, 99);
    put16(b, value);
  }
  return b;
}

// A class-pair subtable: left glyphs 10..12 (class 1 for 11 and 12), right glyphs
// 20..29 in class 1 and 30..39 in class 2; values[c1][c2].
Bytes class_pairs(const int (&values)[2][3]) {
  Bytes b;
  put16(b, 2);
  // Eight 16-bit fields make 16 bytes, and 2 rows of 3 values add 12, so the coverage starts at
  // 28. It is 10 bytes long and the first class definition 12, which gives offsets 38 and 50.
  const int records = 16 + 2 * 2 * 3;
  put16(b, records);       // coverage
  put16(b, 0x0004);
  put16(b, 0);
  put16(b, records + 10);  // class definition 1
  put16(b, records + 22);  // class definition 2
  put16(b, 2);
  put16(b, 3);
  // Row by row: the left class picks the row and the right class the column.
  for (const auto& row : values) {
    for (const int v : row) put16(b, v);
  }
  // Coverage, format 2: one range 10..12.
  put16(b, 2);
  put16(b, 1);
  put16(b, 10);
  put16(b, 12);
  put16(b, 0);
  // Class definition 1, format 1: glyphs 10..12 -> 0, 1, 1.
  put16(b, 1);
  put16(b, 10);
  put16(b, 3);
  put16(b, 0);
  put16(b, 1);
  put16(b, 1);
  // Class definition 2, format 2: 20..29 -> 1, 30..39 -> 2.
  put16(b, 2);
  put16(b, 2);
  for (const int r : {20, 29, 1, 30, 39, 2}) put16(b, r);
  return b;
}

Bytes extension(const Bytes& inner, int type = 2) {
  Bytes b;
  put16(b, 1);
  put16(b, type);
  // The 32-bit offset to the wrapped subtable equals the size of this 8-byte header. The type
  // names what is wrapped, so a test can claim another type for the same bytes.
  put32(b, 8);
  append(b, inner);
  return b;
}

struct Lookup {
  int type;
  std::vector<Bytes> subtables;
};

Bytes gpos(const std::vector<Lookup>& lookups) {
  Bytes b;
  put16(b, 1);
  // The script and feature offsets stay 0. Kerning is still expected to be found, so a lookup goes
  // straight to the lookup list at offset 10.
  put16(b, 0);
  put16(b, 0);
  put16(b, 0);
  put16(b, 10);
  Bytes list;
  put16(list, static_cast<int>(lookups.size()));
  // Lookup offsets count from the start of the list: 2 bytes for the count and 2 per lookup come
  // before the first body.
  std::size_t at = 2 + 2 * lookups.size();
  Bytes bodies;
  for (const Lookup& l : lookups) {
    put16(list, static_cast<int>(at));
    Bytes lookup;
    put16(lookup, l.type);
    put16(lookup, 0x0008);  // a lookup flag, which kerning does not heed
    put16(lookup, static_cast<int>(l.subtables.size()));
    // Subtable offsets count from their own lookup, after its 6-byte header and the offset array.
    // They are written in a first pass and the bodies in a second, in the same order.
    std::size_t sub = 6 + 2 * l.subtables.size();
    for (const Bytes& s : l.subtables) {
      put16(lookup, static_cast<int>(sub));
      sub += s.size();
    }
    for (const Bytes& s : l.subtables) append(lookup, s);
    at += lookup.size();
    append(bodies, lookup);
  }
  append(b, list);
  append(b, bodies);
  return b;
}

std::optional<std::int32_t> gpos_kern(const Bytes& table, int l, int r) {
  // A fresh budget for each call, so one lookup cannot use up the steps of the next.
  KernBudget budget;
  return lettering::gpos_pair_kerning(table, static_cast<std::uint32_t>(l), static_cast<std::uint32_t>(r), budget);
}

// A table, a glyph pair, and the kerning the table gives it (nothing for no entry).
struct PairCase {
  const char* what;
  Bytes table;
  int left, right;
  std::optional<std::int32_t> kern;
};

TEST(GposKerning, PairSetsClassPairsAndExtensions) {
  const Bytes single = pair_sets(5, {{3, -10}, {7, -40}, {9, 25}});
  const int values[2][3] = {{0, 0, 0}, {0, -33, 12}};
  // In the class table, glyph 11 is in left class 1 and glyph 25 in right class 1, so the pair
  // gives values[1][1] = -33. Glyph 45 is in no range, falls into class 0 and finds a 0, which
  // GPOS kerning reports as no entry. The same happens to glyph 10, whose whole row is 0.
  const std::vector<PairCase> cases{
      {"pair set", gpos({{2, {single}}}), 5, 7, -40},
      {"pair set, last", gpos({{2, {single}}}), 5, 9, 25},
      {"pair set, absent right", gpos({{2, {single}}}), 5, 8, std::nullopt},
      {"pair set, uncovered left", gpos({{2, {single}}}), 6, 7, std::nullopt},
      {"value after a placement", gpos({{2, {pair_sets(5, {{7, -40}}, true)}}}), 5, 7, -40},
      {"class pair", gpos({{2, {class_pairs(values)}}}), 11, 25, -33},
      {"class pair, second class", gpos({{2, {class_pairs(values)}}}), 12, 35, 12},
      {"class pair, class 0 gives 0", gpos({{2, {class_pairs(values)}}}), 10, 25, std::nullopt},
      {"class pair, right outside", gpos({{2, {class_pairs(values)}}}), 11, 45, std::nullopt},
      {"inside an extension", gpos({{9, {extension(single)}}}), 5, 7, -40},
      {"an extension of another type", gpos({{9, {extension(single, 1)}}}), 5, 7, std::nullopt},
      {"other lookup types are passed", gpos({{1, {single}}, {4, {single}}}), 5, 7, std::nullopt},
      // The first value that is not 0 wins, across subtables and lookups.
      {"a zero is passed over", gpos({{2, {pair_sets(5, {{7, 0}}), pair_sets(5, {{7, -5}})}}, {2, {single}}}), 5, 7, -5},
      {"lookup order", gpos({{2, {pair_sets(5, {{7, 0}})}}, {9, {extension(single)}}}), 5, 7, -40},
  };
  for (const PairCase& c : cases) EXPECT_EQ(gpos_kern(c.table, c.left, c.right), c.kern) << c.what;
}

TEST(GposKerning, EveryCutAndBadOffsetOnlyMisses) {
  const int values[2][3] = {{0, 0, 0}, {0, -33, 12}};
  const Bytes full = gpos({{2, {pair_sets(5, {{7, -40}})}}, {9, {extension(class_pairs(values))}}});
  for (std::size_t n = 0; n < full.size(); ++n) {
    const Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
    const auto v = gpos_kern(cut, 11, 25);
    // The pair is in the second lookup, inside the extension. A cut table may lose it, but it must
    // not give another number.
    EXPECT_TRUE(!v || *v == -33) << n;
  }
  // Every 16-bit field set to 0xFFFF in turn: offsets and counts that point far past the end.
  for (std::size_t at = 0; at + 1 < full.size(); at += 2) {
    // Starts from the whole table again, so one field is damaged at a time. The steps of 2 match
    // the 16-bit fields, and the calls that follow just have to return.
    Bytes bad = full;
    bad[at] = bad[at + 1] = 0xFF;
    (void)gpos_kern(bad, 5, 7);
    (void)gpos_kern(bad, 11, 25);
  }
}

TEST(GposKerning, TheBudgetEndsAHostileTable) {
  // 30000 subtables of one lookup, all the same subtable that covers nothing.
  Bytes b;
  // The first five numbers are the table header, then come one lookup at offset 4, type 2, flag 0
  // and 30000 subtables.
  for (int v : {1, 0, 0, 0, 10, 1, 4, 2, 0, 30000}) put16(b, v);
  // The shared offset is 60006, just past the offset array and still within 16 bits. The zero
  // bytes added below are what it points at.
  for (int i = 0; i < 30000; ++i) put16(b, 6 + 2 * 30000);
  b.resize(b.size() + 64, 0);
  KernBudget budget{1000};
  EXPECT_FALSE(lettering::gpos_pair_kerning(b, 5, 7, budget));
  EXPECT_EQ(budget.left, 0u);
  // A spent budget stays spent: a second lookup with it finds nothing either.
  EXPECT_FALSE(lettering::gpos_pair_kerning(b, 5, 7, budget));
}

// A Microsoft kern subtable; `coverage` holds the format in its high byte.
Bytes ms_subtable(int coverage, const std::vector<std::pair<std::pair<int, int>, int>>& pairs) {
  Bytes b;
  put16(b, 0);
  // The length covers the 14-byte header and 6 bytes for each pair.
  put16(b, 14 + 6 * static_cast<int>(pairs.size()));
  put16(b, coverage);
  put16(b, static_cast<int>(pairs.size()));
  // The three search fields stay 0, and the tests still expect pairs to be found, so a lookup
  // cannot depend on them.
  put16(b, 0);
  put16(b, 0);
  put16(b, 0);
  for (const auto& [pair, v] : pairs) {
    put16(b, pair.first);
    put16(b, pair.second);
    put16(b, v);
  }
  return b;
}

Bytes ms_kern(const std::vector<Bytes>& subtables) {
  Bytes b;
  put16(b, 0);
  put16(b, static_cast<int>(subtables.size()));
  for (const Bytes& s : subtables) append(b, s);
  return b;
}

// Apple subtables: `coverage` holds the flags in its high byte and the format in its low one.
Bytes apple_subtable(int coverage, const Bytes& body) {
  Bytes b;
  // The length includes this 8-byte header, and so do the offsets inside a class table.
  put32(b, static_cast<std::uint32_t>(8 + body.size()));
  put16(b, coverage);
  put16(b, 0);
  append(b, body);
  return b;
}

Bytes apple_kern(const std::vector<Bytes>& subtables) {
  Bytes b;
  // The version takes 32 bits here and 16 in the Microsoft layout, where it is 0, so the first two
  // bytes tell the layouts apart.
  put32(b, 0x00010000);
  put32(b, static_cast<std::uint32_t>(subtables.size()));
  for (const Bytes& s : subtables) append(b, s);
  return b;
}

// An index subtable over glyphs 0..3: left classes 0,0,1,1, right classes 0,1,0,1;
// kernIndex picks values {0, -15, 30}.
Bytes index_body() {
  Bytes b;
  put16(b, 4);
  // Three values, two left classes, two right classes and a flags byte. Four left classes, four
  // right classes and four indexes follow the values. Glyphs 2 and 1 are both in class 1, so their
  // index is at 1 * 2 + 1 = 3, which holds 2 and picks 30.
  for (int v : {3, 2, 2, 0}) b.push_back(static_cast<std::uint8_t>(v));
  put16(b, 0);
  put16(b, -15);
  put16(b, 30);
  for (int v : {0, 0, 1, 1, 0, 1, 0, 1, 0, 1, 0, 2}) b.push_back(static_cast<std::uint8_t>(v));
  return b;
}

// A class subtable: left glyphs 5..6 in rows 0 and 1 (offsets from the subtable start),
// right glyphs 7..8 in columns 0 and 1.
Bytes class_body() {
  Bytes b;
  // The subtable header of 8 bytes is counted as well, since offsets start there. That puts the
  // left table at 16, the right one at 24 and the values at 32.
  const int header = 8 + 8;
  const int left_table = header;
  const int right_table = left_table + 8;
  const int array = right_table + 8;
  put16(b, 4);  // row width
  put16(b, left_table);
  put16(b, right_table);
  put16(b, array);
  // Each glyph table holds a first glyph, a count and one offset per glyph. Left offsets already
  // include the start of the array and right ones are added to them: glyphs 6 and 8 give 36 + 2 =
  // 38, the fourth value, -4.
  for (int v : {5, 2, array, array + 4}) put16(b, v);
  for (int v : {7, 2, 0, 2}) put16(b, v);
  for (int v : {-1, -2, -3, -4}) put16(b, v);
  return b;
}

std::optional<std::int32_t> kern_kern(const Bytes& table, int l, int r) {
  KernBudget budget;
  return lettering::kern_pair_kerning(table, static_cast<std::uint32_t>(l), static_cast<std::uint32_t>(r), budget);
}

TEST(KernTable, TheFirstHorizontalSubtableWithAnEntryWins) {
  // Bit 0 of a Microsoft coverage marks horizontal kerning, so 0x0001 is read and 0x0000 is
  // skipped. In the Apple layout 0x0000 is horizontal and 0x8000 vertical.
  const Bytes zero = ms_subtable(0x0001, {{{1, 2}, 0}, {{5, 7}, 0}});
  const Bytes real = ms_subtable(0x0001, {{{5, 7}, -20}, {{5, 9}, 11}});
  const Bytes vertical = ms_subtable(0x0000, {{{5, 7}, -99}});
  // The Apple pair lists reuse the bytes of `real` from offset 6 on: that drops the Microsoft
  // version, length and coverage and leaves the pair count and pairs, which both layouts share.
  const std::vector<PairCase> cases{
      {"pair list", ms_kern({real}), 5, 7, -20},
      {"pair list, absent pair", ms_kern({real}), 5, 8, std::nullopt},
      {"an entry of 0 still answers", ms_kern({zero, real}), 5, 7, 0},
      {"the next subtable answers a pair the first lacks", ms_kern({zero, real}), 5, 9, 11},
      {"a vertical subtable is skipped", ms_kern({vertical, real}), 5, 7, -20},
      {"apple pair list", apple_kern({apple_subtable(0x0000, Bytes(real.begin() + 6, real.end()))}), 5, 9, 11},
      {"apple vertical and variation skipped",
       apple_kern({apple_subtable(0x8000, Bytes(real.begin() + 6, real.end())),
                   apple_subtable(0x2000, Bytes(real.begin() + 6, real.end())),
                   apple_subtable(0x0003, index_body())}),
       2, 1, 30},
      {"apple state table skipped", apple_kern({apple_subtable(0x0001, Bytes(40, 0)), apple_subtable(0x0003, index_body())}),
       0, 1, -15},
      {"index table, value 0", apple_kern({apple_subtable(0x0003, index_body())}), 0, 0, 0},
      {"index table, glyph outside", apple_kern({apple_subtable(0x0003, index_body())}), 4, 0, std::nullopt},
      {"class table", apple_kern({apple_subtable(0x0002, class_body())}), 6, 8, -4},
      {"class table, first cell", apple_kern({apple_subtable(0x0002, class_body())}), 5, 7, -1},
      {"class table, left outside", apple_kern({apple_subtable(0x0002, class_body())}), 9, 7, std::nullopt},
      {"unknown version", Bytes{0, 2, 0, 0}, 5, 7, std::nullopt},
  };
  for (const PairCase& c : cases) EXPECT_EQ(kern_kern(c.table, c.left, c.right), c.kern) << c.what;
}

TEST(KernTable, EveryCutAndBadFieldOnlyMisses) {
  const Bytes ms = ms_kern({ms_subtable(0x0001, {{{1, 2}, 0}}), ms_subtable(0x0001, {{{5, 7}, -20}})});
  const Bytes apple = apple_kern({apple_subtable(0x0002, class_body()), apple_subtable(0x0003, index_body())});
  for (const Bytes* full : {&ms, &apple}) {
    for (std::size_t n = 0; n < full->size(); ++n) {
      const Bytes cut(full->begin(), full->begin() + static_cast<std::ptrdiff_t>(n));
      (void)kern_kern(cut, 5, 7);
      (void)kern_kern(cut, 2, 1);
    }
    // Moves one byte at a time, because the index table has single-byte fields that steps of 2
    // would hit just in pairs.
    for (std::size_t at = 0; at + 1 < full->size(); ++at) {
      Bytes bad = *full;
      bad[at] = bad[at + 1] = 0xFF;
      (void)kern_kern(bad, 5, 7);
      (void)kern_kern(bad, 6, 8);
    }
  }
}

TEST(PairKerning, PositioningFirstThenTheKernTable) {
  const Bytes positioning = gpos({{2, {pair_sets(5, {{7, -40}, {8, 0}})}}});
  const Bytes kern = ms_kern({ms_subtable(0x0001, {{{5, 7}, -20}, {{5, 8}, -7}, {{6, 7}, 3}})});
  lettering::PairKerning both(positioning, kern);
  EXPECT_EQ(both.pair(5, 7), -40);
  EXPECT_EQ(both.pair(5, 8), -7);  // 0 in the positioning table falls through
  EXPECT_EQ(both.pair(6, 7), 3);
  // Where neither table has an entry the answer is 0, not an empty optional.
  EXPECT_EQ(both.pair(6, 6), 0);
  // The same pair is asked again after others, to show that earlier questions do not change the
  // answer.
  EXPECT_EQ(both.pair(5, 7), -40);
  // Two empty tables are valid input and stand for a font without kerning.
  lettering::PairKerning none({}, {});
  EXPECT_EQ(none.pair(5, 7), 0);
}

}  // namespace
