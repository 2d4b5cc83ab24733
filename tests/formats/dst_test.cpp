#include "formats/dst.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "support.hpp"

namespace tavelo::formats {
namespace {

using namespace testing;

// The header text lines in order, as the machine reads them.
std::vector<std::string> header_lines(const Bytes& file) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < 512 && file[i] != 0x1A; ++i) {
    if (file[i] == '\r') {
      lines.push_back(line);
      line.clear();
    } else {
      line.push_back(static_cast<char>(file[i]));
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

TEST(DstHeader, EndOnlyFileFieldByField) {
  const Bytes f = dst::write(pattern({{0, 0, E}}), "", false);
  ASSERT_EQ(f.size(), 516u);
  const std::vector<std::string> expect{"LA:                ", "ST:      1", "CO:  0", "+X:    0", "-X:    0",
                                        "+Y:    0",            "-Y:    0",   "AX:+    0", "AY:+    0", "MX:+    0",
                                        "MY:+    0",           "PD:******"};
  EXPECT_EQ(header_lines(f), expect);
  EXPECT_EQ(f[124], 0x1A);
  for (std::size_t i = 125; i < 512; ++i) ASSERT_EQ(f[i], ' ') << i;
  EXPECT_EQ(slice(f, 512, 4), (Bytes{0x00, 0x00, 0xF3, 0x1A}));
}

TEST(DstHeader, ExtentsEndPositionAndWideNumbers) {
  const Pattern p = pattern({{30, -20, S}, {-50, 70, J}, {-50, 70, T}, {10, 5, S}, {10, 5, C}, {10, 5, E}});
  const auto lines = header_lines(dst::write(p, "x", false));
  EXPECT_EQ(lines[1], "ST:      8");
  EXPECT_EQ(lines[2], "CO:  1");
  EXPECT_EQ(lines[3], "+X:   30");
  EXPECT_EQ(lines[4], "-X:   52");  // the trim's jumps reach 2 units past it
  EXPECT_EQ(lines[5], "+Y:   20");  // the top: smallest y
  EXPECT_EQ(lines[6], "-Y:   72");
  EXPECT_EQ(lines[7], "AX:+   10");
  EXPECT_EQ(lines[8], "AY:-    5");  // DST counts y upwards
  const Pattern wide = pattern({{123456, -7, S}, {123456, -7, E}});
  const auto wl = header_lines(dst::write(wide, "", false));
  EXPECT_EQ(wl[3], "+X:123456");
  EXPECT_EQ(wl[4], "-X:    0");
  EXPECT_EQ(wl[7], "AX:+123456");
  EXPECT_EQ(wl[8], "AY:+    7");
}

TEST(DstHeader, ExtentsReachFromTheStartPointAndAreNeverNegative) {
  // +X right, -X left, +Y up (the smallest y, since the stitch list's y points down) and
  // -Y down; a design wholly on one side of the start point reaches 0 the other way.
  // The jumps a DST trim is written as count too; a DSB trim is one record in place.
  struct Case {
    const char* what;
    std::vector<Stitch> stitches;
    std::array<const char*, 4> lines;  // +X, -X, +Y, -Y
    std::optional<std::array<const char*, 4>> dst_lines = std::nullopt;  // when DST's differ
  };
  const Case cases[] = {
      {"right of and below the start", {{100, 50, J}, {300, 250, S}, {300, 250, E}},
       {"+X:  300", "-X:    0", "+Y:    0", "-Y:  250"}},
      {"left of and above the start", {{-500, -900, J}, {-100, -100, S}, {-100, -100, E}},
       {"+X:    0", "-X:  500", "+Y:  900", "-Y:    0"}},
      {"across the start", {{-40, 60, S}, {130, -50, S}, {130, -50, E}},
       {"+X:  130", "-X:   40", "+Y:   50", "-Y:   60"}},
      {"on the start point's axes", {{0, 0, S}, {0, 70, S}, {0, 70, E}},
       {"+X:    0", "-X:    0", "+Y:    0", "-Y:   70"}},
      {"nothing sewn", {{0, 0, T}, {0, 0, C}, {0, 0, E}}, {"+X:    0", "-X:    0", "+Y:    0", "-Y:    0"},
       std::array{"+X:    2", "-X:    2", "+Y:    2", "-Y:    2"}},
      {"a trim at the right edge", {{0, 0, S}, {100, -30, S}, {100, -30, T}, {100, -30, E}},
       {"+X:  100", "-X:    0", "+Y:   30", "-Y:    0"}, std::array{"+X:  102", "-X:    0", "+Y:   32", "-Y:    0"}},
      {"a trim inside the design", {{-40, 60, S}, {130, -50, S}, {50, 0, J}, {50, 0, T}, {50, 0, E}},
       {"+X:  130", "-X:   40", "+Y:   50", "-Y:   60"}},
  };
  for (const Case& c : cases) {
    // DSB carries the same header.
    const Bytes dst_file = dst::write(pattern(c.stitches), "", false);
    const auto dst_lines = header_lines(dst_file);
    const auto dsb_lines = header_lines(dsb::write(pattern(c.stitches), "", {}));
    for (std::size_t k = 0; k < 4; ++k) {
      EXPECT_EQ(dst_lines[3 + k], c.dst_lines.value_or(c.lines)[k]) << c.what;
      EXPECT_EQ(dsb_lines[3 + k], c.lines[k]) << c.what;
    }
    // The file read and written again keeps its header.
    const auto back = dst::read(dst_file);
    ASSERT_TRUE(back) << c.what;
    EXPECT_EQ(dst::write(*back, "", false), dst_file) << c.what;
  }
}

TEST(DstHeader, LabelIsFilteredAndCut) {
  struct Case {
    const char* label;
    const char* line;
  };
  const Case cases[] = {
      // Two letters outside printable ASCII are dropped; the next 16 stay, commas and spaces too.
      {"\xC3\xA9\xC3\xBC" "abc, def ghij klmnop", "LA:abc, def ghij kl"},
      {"\t\xC3\xA9" "abc, def ghij klmnop", "LA:abc, def ghij kl"},
      {"A twenty char label!", "LA:A twenty char la"},
      {"Rose", "LA:Rose            "},
      {"", "LA:                "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(header_lines(dst::write(pattern({{0, 0, E}}), c.label, false))[0], c.line) << c.label;
  }
}

TEST(DstHeader, ThreadColourLinesAfterPd) {
  const Pattern p = pattern({{0, 0, S}, {0, 0, C}, {0, 0, E}},
                            {{{255, 0, 0}, "Red, bright"}, {{0x0a, 0xbc, 0x01}, "Gr\xC3\xBCn\x01"}});
  const Bytes f = dst::write(p, "", true);
  const auto lines = header_lines(f);
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[11], "PD:******");
  EXPECT_EQ(lines[12], "TC:#ff0000,Red bright,");
  EXPECT_EQ(lines[13], "TC:#0abc01,Grn,");
  EXPECT_EQ(header_lines(dst::write(p, "", false)).size(), 12u);
}

TEST(DstHeader, LongTextIsCutAt511) {
  Pattern p = pattern({{0, 0, E}});
  for (int i = 0; i < 40; ++i) p.colours.push_back({{1, 2, 3}, "Thread " + std::to_string(i)});
  const Bytes f = dst::write(p, "", true);
  ASSERT_EQ(f.size(), 516u);
  EXPECT_EQ(f[511], 0x1A);
  EXPECT_NE(f[510], ' ');
  Bytes h;
  dst::header(h, p, "", true, 1);
  EXPECT_EQ(h, slice(f, 0, 512));
}

TEST(DstRecords, DigitBits) {
  struct Case {
    std::int32_t dx, dy;
    bool jump;
    std::array<std::uint8_t, 3> bytes;
  };
  const Case cases[] = {
      {121, -121, false, {0xA5, 0xA5, 0x27}},
      {121, -121, true, {0xA5, 0xA5, 0xA7}},
      {3, -2, false, {0x40, 0x81, 0x03}},
      {0, 0, false, {0x00, 0x00, 0x03}},
      {-121, 121, false, {0x5A, 0x5A, 0x1B}},
      {2, 2, true, {0x82, 0x41, 0x83}},  // the first jump of a trim
  };
  for (const Case& c : cases) EXPECT_EQ(dst::record(c.dx, c.dy, c.jump), c.bytes) << c.dx << "," << c.dy;
}

TEST(DstRecords, EveryDeltaDecodesToItself) {
  Bytes f(512, ' ');
  for (std::int32_t dx = -121; dx <= 121; ++dx) {
    for (std::int32_t dy = -121; dy <= 121; ++dy) {
      const auto r = dst::record(dx, dy, false);
      f.insert(f.end(), r.begin(), r.end());
    }
  }
  const auto p = dst::read(f);
  ASSERT_TRUE(p);
  ASSERT_EQ(p->stitches.size(), 243u * 243u + 1);
  const auto d = deltas(p->stitches);
  std::size_t i = 0;
  for (std::int32_t dx = -121; dx <= 121; ++dx) {
    for (std::int32_t dy = -121; dy <= 121; ++dy, ++i) ASSERT_EQ(d[i], (Delta{dx, dy, S})) << dx << "," << dy;
  }
}

TEST(DstWrite, TrimIsThreeJumpRecords) {
  const Bytes f = dst::write(pattern({{0, 0, T}, {0, 0, E}}), "", false);
  ASSERT_EQ(f.size(), 512u + 12u + 1u);
  EXPECT_EQ(header_lines(f)[1], "ST:      4");
  EXPECT_EQ(slice(f, 512, 12), (Bytes{0x82, 0x41, 0x83, 0x82, 0x82, 0x83, 0x82, 0x41, 0x83, 0x00, 0x00, 0xF3}));
  const Bytes c = dst::write(pattern({{0, 0, C}, {0, 0, P}, {0, 0, E}}), "", false);
  EXPECT_EQ(slice(c, 512, 9), (Bytes{0x00, 0x00, 0xC3, 0x00, 0x00, 0xC3, 0x00, 0x00, 0xF3}));
}

TEST(DstWrite, ATrimTheJumpsAlreadySignalTakesNoRecords) {
  // The machine cuts at the third jump record in a row: a trim meeting a run of two that
  // the next record continues, or a run that has cut already, writes no jumps of its own.
  const Bytes t3{0x82, 0x41, 0x83, 0x82, 0x82, 0x83, 0x82, 0x41, 0x83};  // a trim's three jumps
  const auto j = dst::record(10, 0, true), s = dst::record(1, 1, false);
  auto bytes = [](std::initializer_list<std::array<std::uint8_t, 3>> records) {
    Bytes out;
    for (const auto& r : records) out.insert(out.end(), r.begin(), r.end());
    return out;
  };
  auto join = [](std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  const Bytes end{0x00, 0x00, 0xF3, 0x1A};
  struct Case {
    const char* what;
    std::vector<Stitch> stitches;
    Bytes records;  // after the header
    const char* count;
  };
  const Case cases[] = {
      {"after a stitch", {{1, 1, S}, {1, 1, T}, {11, 1, J}, {11, 1, E}}, join({bytes({s}), t3, bytes({j}), end}),
       "ST:      6"},
      {"two jumps, then the third", {{10, 0, J}, {20, 0, J}, {20, 0, T}, {30, 0, J}, {30, 0, E}},
       join({bytes({j, j, j}), end}), "ST:      4"},
      {"a run that has cut", {{10, 0, J}, {20, 0, J}, {30, 0, J}, {30, 0, T}, {31, 1, S}, {31, 1, E}},
       join({bytes({j, j, j, s}), end}), "ST:      5"},
      {"two jumps, then a stitch", {{10, 0, J}, {20, 0, J}, {20, 0, T}, {21, 1, S}, {21, 1, E}},
       join({bytes({j, j}), t3, bytes({s}), end}), "ST:      7"},
      {"one jump, then more", {{10, 0, J}, {10, 0, T}, {20, 0, J}, {20, 0, E}}, join({bytes({j}), t3, bytes({j}), end}),
       "ST:      6"},
      {"two trims in a row", {{1, 1, S}, {1, 1, T}, {1, 1, T}, {1, 1, E}}, join({bytes({s}), t3, end}), "ST:      5"},
      {"two jumps, then the end", {{10, 0, J}, {20, 0, J}, {20, 0, T}, {20, 0, E}}, join({bytes({j, j}), t3, end}),
       "ST:      6"},
      {"the last record", {{10, 0, J}, {20, 0, J}, {20, 0, T}}, join({bytes({j, j}), t3}), "ST:      5"},
  };
  for (const Case& c : cases) {
    const Bytes f = dst::write(pattern(c.stitches), "", false);
    EXPECT_EQ(slice(f, 512, f.size() - 512), c.records) << c.what;
    EXPECT_EQ(header_lines(f)[1], c.count) << c.what;
    // Read back, the trim is where the machine cuts, and it writes the same records
    // again (the header's extents now count the trim's jumps).
    const Pattern back = unwrap(dst::read(f));
    EXPECT_EQ(back.count(T), 1u) << c.what;
    if (c.stitches.back().cmd != E) continue;  // reading adds the End
    const Bytes again = dst::write(back, "", false);
    EXPECT_EQ(slice(again, 512, again.size() - 512), c.records) << c.what;
    EXPECT_EQ(header_lines(again)[1], c.count) << c.what;
  }
}

TEST(DstWrite, EndRecordIsFollowedByOneEndOfFileByte) {
  struct Case {
    std::vector<Stitch> stitches;
    Bytes records;  // everything after the header
    const char* count;
  };
  const Case cases[] = {
      {{{0, 0, E}}, {0x00, 0x00, 0xF3, 0x1A}, "ST:      1"},
      {{{3, -2, S}, {3, -2, E}}, {0x40, 0x81, 0x03, 0x00, 0x00, 0xF3, 0x1A}, "ST:      2"},
      {{{0, 0, C}, {0, 0, E}}, {0x00, 0x00, 0xC3, 0x00, 0x00, 0xF3, 0x1A}, "ST:      2"},
      // Without an end record there is nothing for the byte to follow.
      {{{3, -2, S}}, {0x40, 0x81, 0x03}, "ST:      1"},
  };
  for (const Case& c : cases) {
    const Bytes f = dst::write(pattern(c.stitches), "", false);
    EXPECT_EQ(slice(f, 512, f.size() - 512), c.records);
    EXPECT_EQ(header_lines(f)[1], c.count);  // the byte is no record
  }
  // Readers take the file with or without it.
  const Bytes with = dst::write(pattern({{3, -2, S}, {3, -2, E}}), "", false);
  const Bytes without = slice(with, 0, with.size() - 1);
  EXPECT_EQ(unwrap(dst::read(with)), unwrap(dst::read(without)));
  EXPECT_EQ(unwrap(dst::read(with)).stitches, (std::vector<Stitch>{{3, -2, S}, {3, -2, E}}));
}

// A header of spaces followed by the records; DSB files are built the same way.
Bytes dst_file(std::initializer_list<std::array<std::uint8_t, 3>> records, std::size_t trailing = 0) {
  Bytes f(512, ' ');
  for (const auto& r : records) f.insert(f.end(), r.begin(), r.end());
  f.resize(f.size() + trailing, 0x1A);
  return f;
}

TEST(DstRead, TrimsJumpRunsAndTheEnd) {
  const auto jump = dst::record(10, 0, true);
  const auto stitch = dst::record(1, 1, false);
  struct Case {
    Bytes file;
    std::vector<Stitch> stitches;
  };
  const Case cases[] = {
      // A written trim: the third jump gets the trim, two units left and up.
      {dst_file({stitch, {0x82, 0x41, 0x83}, {0x82, 0x82, 0x83}, {0x82, 0x41, 0x83}}),
       {{1, 1, S}, {3, 3, J}, {-1, -1, J}, {-1, -1, T}, {1, 1, J}, {1, 1, E}}},
      // Four jumps: one trim only.
      {dst_file({jump, jump, jump, jump}), {{10, 0, J}, {20, 0, J}, {20, 0, T}, {30, 0, J}, {40, 0, J}, {40, 0, E}}},
      // A stitch between jumps restarts the run; a colour change too.
      {dst_file({jump, jump, stitch, jump, jump, {0, 0, 0xC3}, jump}),
       {{10, 0, J}, {20, 0, J}, {21, 1, S}, {31, 1, J}, {41, 1, J}, {41, 1, C}, {51, 1, J}, {51, 1, E}}},
      // F3 ends the data; one or two trailing bytes are ignored.
      {dst_file({stitch, {0, 0, 0xF3}, stitch, stitch}), {{1, 1, S}, {1, 1, E}}},
      {dst_file({stitch}, 1), {{1, 1, S}, {1, 1, E}}},
      {dst_file({stitch}, 2), {{1, 1, S}, {1, 1, E}}},
  };
  for (const Case& c : cases) {
    const auto p = dst::read(c.file);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->stitches, c.stitches);
  }
}

Bytes dsb_file(std::initializer_list<std::array<std::uint8_t, 3>> records) { return dst_file(records); }

TEST(Dsb, EndOnlyFile) {
  const Bytes f = dsb::write(pattern({{0, 0, E}}), "", {});
  ASSERT_EQ(f.size(), 518u);
  EXPECT_EQ(header_lines(f)[1], "ST:      2");
  EXPECT_EQ(slice(f, 512, 6), (Bytes{0xE9, 0x00, 0x00, 0xF8, 0x00, 0x00}));
}

TEST(Dsb, RecordsAndFlags) {
  const Pattern p = pattern({{-5, 4, S}, {295, -296, J}, {295, -296, T}, {295, -296, E}});
  const Bytes f = dsb::write(p, "", {});
  // The jump of (300, -300) is beyond 255 and split in two.
  EXPECT_EQ(slice(f, 515, 15), (Bytes{0xE0, 4, 5, 0x81, 150, 150, 0x81, 150, 150, 0xE7, 0, 0, 0xF8, 0, 0}));
}

TEST(Dsb, NeedleCodes) {
  struct Case {
    unsigned needle;
    std::uint8_t code;
  };
  const Case cases[] = {{0, 0xE9}, {1, 0xE9}, {2, 0xEA}, {15, 0xF7}, {16, 0xF7}, {20, 0xF7}, {255, 0xF7}};
  for (const Case& c : cases) EXPECT_EQ(dsb::needle_code(c.needle), c.code) << c.needle;
}

std::vector<std::uint8_t> needle_records(const Bytes& f) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 512; i + 3 <= f.size(); i += 3) {
    if (f[i] >= 0xE8 && f[i] <= 0xF7) out.push_back(f[i]);
  }
  return out;
}

TEST(Dsb, NeedlesCycleWithoutAPlan) {
  std::vector<Stitch> s;
  for (int i = 0; i < 16; ++i) s.push_back({0, 0, C});
  s.push_back({0, 0, E});
  const auto codes = needle_records(dsb::write(pattern(s), "", {}));
  std::vector<std::uint8_t> expect{0xE9};
  for (unsigned j = 1; j <= 16; ++j) expect.push_back(dsb::needle_code(j % 15 + 1));
  EXPECT_EQ(codes, expect);
  EXPECT_EQ(codes[15], 0xE9);  // the 15th change is needle 1 again
  const std::uint8_t plan[] = {20, 0};
  const auto planned = needle_records(dsb::write(pattern({{0, 0, C}, {0, 0, P}, {0, 0, E}}), "", plan));
  EXPECT_EQ(planned, (std::vector<std::uint8_t>{0xF7, 0xE9, 0xEB}));
}

TEST(Dsb, ReadNeedlesTrimsAndFlags) {
  const auto p = dsb::read(dsb_file({{0xEA, 0, 0}, {0x80, 3, 4}, {0xEB, 0, 0}, {0xE1, 2, 1}, {0xE7, 0, 0},
                                     {0xF7, 0, 0}, {0xC0, 1, 0}, {0xF8, 0, 0}, {0x80, 1, 1}}));
  ASSERT_TRUE(p);
  const std::vector<Stitch> expect{{4, -3, S}, {4, -3, C}, {3, -1, J}, {3, -1, T},
                                   {3, -1, C}, {3, 0, S},  {3, 0, E}};
  EXPECT_EQ(p->stitches, expect);
  const auto r = read_from(Format::Dsb, dsb_file({{0xE9, 0, 0}, {0xEA, 0, 0}, {0xEB, 0, 0}, {0xF8, 0, 0}, {0x80, 5, 5}}), 0);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->pattern.count(C), 2u);
  EXPECT_EQ(r->pattern.colours.size(), 3u);
  EXPECT_EQ(r->added, 3u);
}

TEST(Dsb, BlocksOnANeedleUsedBeforeShareItsThread) {
  // Needles 1, 1, 1, 2, 1 as an export writes them; then one that starts sewing without
  // an opening needle record, which sews on needle 1 as a file without a plan does.
  struct Case {
    const char* what;
    Bytes file;
    std::vector<std::size_t> threads;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"needles 1 1 1 2 1",
       dsb_file({{0xE9, 0, 0}, {0x80, 0, 5}, {0xE9, 0, 0}, {0x80, 0, 5}, {0xE9, 0, 0}, {0x80, 0, 5},
                 {0xEA, 0, 0}, {0x80, 0, 5}, {0xE9, 0, 0}, {0x80, 0, 5}, {0xF8, 0, 0}}),
       {0, 0, 0, 1, 0},
       {"Color 4", "Color 4", "Color 4", "Color 5", "Color 4"}},
      {"needles 7 15 7",
       dsb_file({{0xEF, 0, 0}, {0x80, 0, 5}, {0xF7, 0, 0}, {0x80, 0, 5}, {0xEF, 0, 0}, {0xF8, 0, 0}}),
       {6, 14, 6},
       {"Color 4", "Color 5", "Color 4"}},
      {"no opening needle", dsb_file({{0x80, 0, 5}, {0xEA, 0, 0}, {0x80, 0, 5}, {0xE9, 0, 0}, {0xF8, 0, 0}}),
       {0, 1, 0},
       {"Color 4", "Color 5", "Color 4"}},
  };
  for (const Case& c : cases) {
    const auto r = read_from(Format::Dsb, c.file, 3);
    ASSERT_TRUE(r) << c.what;
    EXPECT_EQ(r->pattern.threads, c.threads) << c.what;
    std::vector<std::string> names;
    for (const auto& colour : r->pattern.colours) names.push_back(colour.name);
    EXPECT_EQ(names, c.names) << c.what;
    EXPECT_EQ(r->added, 2u) << c.what;  // the next file goes on with Color 6
    // Written again without a plan, the file selects the same needles.
    const Bytes again = dsb::write(r->pattern, "", {});
    const auto read_again = read_from(Format::Dsb, again, 3);
    ASSERT_TRUE(read_again) << c.what;
    EXPECT_EQ(read_again->pattern, r->pattern) << c.what;
  }
  // A plan given to the writer still decides.
  const auto r = read_from(Format::Dsb, cases[0].file, 0);
  ASSERT_TRUE(r);
  const std::uint8_t plan[] = {4, 4, 5, 5, 6};
  EXPECT_EQ(needle_records(dsb::write(r->pattern, "", plan)), (std::vector<std::uint8_t>{0xEC, 0xEC, 0xED, 0xED, 0xEE}));
  EXPECT_EQ(needle_records(dsb::write(r->pattern, "", {})), (std::vector<std::uint8_t>{0xE9, 0xE9, 0xE9, 0xEA, 0xE9}));
}

TEST(Dsb, RecordsOfAnUnknownKindRefuseTheFile) {
  // A dialect with C2 control bytes among its stitches: reading up to the first of them
  // would keep a few records and lose the rest unseen.
  struct Case {
    Bytes file;
    const char* message;
  };
  const Case cases[] = {
      {dsb_file({{0xE9, 0, 0}, {0x80, 3, 4}, {0xC2, 10, 0}, {0x80, 3, 4}, {0xF8, 0, 0}}),
       "this DSB file uses records this reader does not know (C2 at byte 518)"},
      {dsb_file({{0x83, 9, 9}}), "this DSB file uses records this reader does not know (83 at byte 512)"},
      {dsb_file({{0x80, 1, 1}, {0xF9, 0, 0}}), "this DSB file uses records this reader does not know (F9 at byte 515)"},
  };
  for (const Case& c : cases) {
    const auto r = read(Format::Dsb, c.file);
    ASSERT_FALSE(r) << c.message;
    EXPECT_EQ(r.error().message, c.message);
  }
  // After the end record nothing is read.
  EXPECT_TRUE(read(Format::Dsb, dsb_file({{0x80, 1, 1}, {0xF8, 0, 0}, {0xC2, 1, 1}})));
}

TEST(Dsb, NeedleCodeAfterStitchingChangesColour) {
  // Only a needle code before any stitch or jump selects the starting needle.
  struct Case {
    const char* what;
    Bytes file;
    std::vector<Stitch> stitches;
  };
  const Case cases[] = {
      {"no opening needle record", dsb_file({{0x80, 0, 5}, {0xEA, 0, 0}, {0x80, 0, 5}}),
       {{5, 0, S}, {5, 0, C}, {10, 0, S}, {10, 0, E}}},
      {"opening needle record", dsb_file({{0xE9, 0, 0}, {0x80, 0, 5}, {0xEA, 0, 0}, {0x80, 0, 5}}),
       {{5, 0, S}, {5, 0, C}, {10, 0, S}, {10, 0, E}}},
      {"a jump first", dsb_file({{0x81, 0, 5}, {0xE9, 0, 0}, {0x80, 0, 5}}),
       {{5, 0, J}, {5, 0, C}, {10, 0, S}, {10, 0, E}}},
      {"a trim before the opening needle", dsb_file({{0xE7, 0, 0}, {0xE9, 0, 0}, {0x80, 0, 5}}),
       {{0, 0, T}, {5, 0, S}, {5, 0, E}}},
      {"two needle codes before sewing", dsb_file({{0xE9, 0, 0}, {0xEA, 0, 0}, {0x80, 0, 5}}),
       {{0, 0, C}, {5, 0, S}, {5, 0, E}}},
  };
  for (const Case& c : cases) {
    const auto r = read_from(Format::Dsb, c.file, 0);
    ASSERT_TRUE(r) << c.what;
    EXPECT_EQ(r->pattern.stitches, c.stitches) << c.what;
    EXPECT_EQ(r->pattern.colours.size(), r->pattern.count(C) + 1) << c.what;
  }
}

}  // namespace
}  // namespace tavelo::formats
