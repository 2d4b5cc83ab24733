#include "formats/pec.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

#include "formats/charts.hpp"
#include "support.hpp"

namespace tavelo::formats {
namespace {

using namespace testing;

const Colour red{{255, 0, 0}, "Red"};
const Colour blue{{0, 0, 255}, "Blue"};

bool pixel(const pec::Icon& icon, std::size_t x, std::size_t y) { return icon[y * 6 + x / 8] >> (x % 8) & 1; }

pec::Icon icon_at(const Bytes& b, std::size_t at) {
  pec::Icon icon;
  std::copy_n(b.begin() + static_cast<std::ptrdiff_t>(at), icon.size(), icon.begin());
  return icon;
}

TEST(PecIcons, BlankIconFrame) {
  const pec::Icon icon = pec::blank_icon();
  std::size_t set = 0;
  for (std::size_t y = 0; y < 38; ++y)
    for (std::size_t x = 0; x < 48; ++x) set += pixel(icon, x, y);
  EXPECT_EQ(set, 40u * 2 + 30u * 2 + 8u);
  for (const auto& [x, y] : {std::pair<std::size_t, std::size_t>{4, 1}, {43, 1}, {4, 36}, {43, 36}, {1, 4}, {1, 33}, {46, 4}, {46, 33}, {3, 2},
                            {2, 3}, {44, 2}, {45, 3}, {3, 35}, {2, 34}, {44, 35}, {45, 34}}) {
    EXPECT_TRUE(pixel(icon, x, y)) << x << "," << y;
  }
  for (const auto& [x, y] : {std::pair<std::size_t, std::size_t>{3, 1}, {44, 1}, {1, 3}, {1, 34}, {0, 0}, {24, 19}}) {
    EXPECT_FALSE(pixel(icon, x, y)) << x << "," << y;
  }
  EXPECT_EQ(icon[1 * 6 + 0], 0xF0);  // row 1: pixels 4..7, leftmost in bit 0
}

TEST(PecPalette, EqualColoursShareOthersDiffer) {
  const auto palette = pec::unique_palette(std::vector<Colour>{red, blue, red});
  ASSERT_EQ(palette.size(), 3u);
  EXPECT_EQ(palette[0], palette[2]);
  EXPECT_NE(palette[0], palette[1]);
  const Bytes block = unwrap(pec::pec_block(pattern({{0, 0, S}, {0, 0, C}, {0, 0, C}, {0, 0, E}}, {red, blue, red}), ""));
  EXPECT_EQ(block[48], 2);
  EXPECT_EQ(slice(block, 49, 3), (Bytes{static_cast<std::uint8_t>(palette[0]), static_cast<std::uint8_t>(palette[1]),
                                        static_cast<std::uint8_t>(palette[0])}));
  // Two colours nearest to the same thread still get two threads; "Unknown" is never one.
  const auto near = pec::unique_palette(std::vector<Colour>{{{0, 0, 0}, "a"}, {{1, 1, 1}, "b"}});
  EXPECT_EQ(near[0], 20u);  // Black
  EXPECT_EQ(near[1], 23u);  // Dark Gray, the nearest thread left
  // With all 64 threads taken a new colour falls back to the nearest of all.
  std::vector<Colour> many;
  for (const auto& t : charts::BROTHER) many.push_back({t.rgb, ""});
  for (int i = 0; i < 10; ++i) many.push_back({{static_cast<std::uint8_t>(i), 0, 0}, ""});
  many.push_back({{0xFF, 0xFF, 0x01}, ""});
  EXPECT_EQ(pec::unique_palette(many).back(), 13u);  // Yellow
}

TEST(PecPalette, StoresTheChartPositionItself) {
  // Electric Blue, Purple and Deep Rose are positions 59, 55 and 25 of the Brother chart.
  const std::vector<Colour> colours{{charts::BROTHER[59].rgb, "a"}, {charts::BROTHER[55].rgb, "b"},
                                    {charts::BROTHER[25].rgb, "c"}};
  const Bytes file =
      unwrap(pec::write_pec_file(pattern({{0, 0, S}, {0, 0, C}, {0, 0, C}, {0, 0, E}}, colours), "threads"));
  EXPECT_EQ(slice(file, 8 + 48, 4), (Bytes{2, 59, 55, 25}));
  const auto back = pec::read_pec_file(file);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->colours.size(), 3u);
  EXPECT_EQ(back->colours[0], (Colour{{0x09, 0x5B, 0xA6}, "Electric Blue"}));
  EXPECT_EQ(back->colours[1], (Colour{{0x4E, 0x29, 0x90}, "Purple"}));
  EXPECT_EQ(back->colours[2], (Colour{{0xF6, 0x4A, 0x8A}, "Deep Rose"}));
  // Values beyond the chart wrap around it.
  Bytes odd = file;
  odd[8 + 49] = 65 + 59;
  odd[8 + 50] = 0;
  const auto wrapped = pec::read_pec_file(odd);
  ASSERT_TRUE(wrapped);
  EXPECT_EQ(wrapped->colours[0].name, "Electric Blue");
  EXPECT_EQ(wrapped->colours[1].name, "Unknown");
}

TEST(PecStitches, Encodings) {
  struct Case {
    std::vector<Stitch> stitches;
    Bytes bytes;
  };
  const Case cases[] = {
      {{{5, -3, J}}, {0x90, 0x05, 0x9F, 0xFD, 0xFF}},
      {{{1, 0, S}, {6, -3, J}}, {0x01, 0x00, 0x90, 0x05, 0x9F, 0xFD, 0xFF}},
      {{{63, 0, S}}, {0x80, 0x3F, 0x00, 0xFF}},
      {{{-63, 62, S}}, {0x00, 0x00, 0x41, 0x3E, 0xFF}},  // first record, both moves: zero stitch first
      {{{0, 0, S}, {-64, 63, S}}, {0x00, 0x00, 0x8F, 0xC0, 0x80, 0x3F, 0xFF}},
      {{{0, 0, S}, {2047, -2048, S}}, {0x00, 0x00, 0x87, 0xFF, 0x88, 0x00, 0xFF}},
      // The zero stitch goes before a diagonal stitch after a jump, not a straight one.
      {{{10, 0, J}, {13, 4, S}, {13, 4, E}}, {0x90, 0x0A, 0x90, 0x00, 0x00, 0x00, 0x03, 0x04, 0xFF}},
      {{{10, 0, J}, {13, 0, S}}, {0x90, 0x0A, 0x90, 0x00, 0x03, 0x00, 0xFF}},
      // A trim writes nothing and leaves the zero-stitch state as it was.
      {{{10, 0, J}, {10, 0, T}, {13, 4, S}}, {0x90, 0x0A, 0x90, 0x00, 0x00, 0x00, 0x03, 0x04, 0xFF}},
      // Colour changes alternate 2, 1, 2; a zero stitch first when nothing or a jump came before.
      {{{0, 0, C}, {1, 0, S}, {1, 0, C}, {1, 0, C}, {1, 0, E}, {9, 9, S}},
       {0x00, 0x00, 0xFE, 0xB0, 0x02, 0x01, 0x00, 0xFE, 0xB0, 0x01, 0xFE, 0xB0, 0x02, 0xFF}},
  };
  for (const Case& c : cases) EXPECT_EQ(pec::stitch_bytes(pattern(c.stitches)), c.bytes);
}

TEST(PecStitches, OnlyAJumpAfterATrimCarriesTheTrimFlag) {
  // The machine cuts the thread at a flagged jump; a jump the stitch list does not trim
  // before stays a plain one, and the reader gives back exactly the trims written.
  struct Case {
    const char* what;
    std::vector<Stitch> stitches;
    Bytes bytes;
    std::vector<Stitch> back;
  };
  const Case cases[] = {
      {"a jump without a trim", {{1, 0, S}, {6, -3, J}, {6, -3, E}}, {0x01, 0x00, 0x90, 0x05, 0x9F, 0xFD, 0xFF},
       {{1, 0, S}, {6, -3, J}, {6, -3, E}}},
      {"a trimmed jump", {{1, 0, S}, {1, 0, T}, {6, -3, J}, {6, -3, E}}, {0x01, 0x00, 0xA0, 0x05, 0xAF, 0xFD, 0xFF},
       {{1, 0, S}, {1, 0, T}, {6, -3, J}, {6, -3, E}}},
      {"a run of jumps after one trim", {{1, 0, S}, {1, 0, T}, {6, -3, J}, {11, -6, J}, {11, -6, E}},
       {0x01, 0x00, 0xA0, 0x05, 0xAF, 0xFD, 0x90, 0x05, 0x9F, 0xFD, 0xFF},
       {{1, 0, S}, {1, 0, T}, {6, -3, J}, {11, -6, J}, {11, -6, E}}},
      {"a trim and a colour change before the jump", {{1, 0, S}, {1, 0, T}, {1, 0, C}, {6, -3, J}, {6, -3, E}},
       {0x01, 0x00, 0xFE, 0xB0, 0x02, 0xA0, 0x05, 0xAF, 0xFD, 0xFF},
       {{1, 0, S}, {1, 0, C}, {1, 0, T}, {6, -3, J}, {6, -3, E}}},
      {"a stitch between the trim and the jump", {{1, 0, S}, {1, 0, T}, {2, 0, S}, {7, -3, J}, {7, -3, E}},
       {0x01, 0x00, 0x01, 0x00, 0x90, 0x05, 0x9F, 0xFD, 0xFF}, {{1, 0, S}, {2, 0, S}, {7, -3, J}, {7, -3, E}}},
      {"a trimmed first record", {{0, 0, T}, {5, -3, J}, {5, -3, E}}, {0xA0, 0x05, 0xAF, 0xFD, 0xFF},
       {{0, 0, T}, {5, -3, J}, {5, -3, E}}},
  };
  for (const Case& c : cases) {
    const Pattern p = pattern(c.stitches);
    EXPECT_EQ(pec::stitch_bytes(p), c.bytes) << c.what;
    const auto back = pec::read_pec_file(unwrap(pec::write_pec_file(p, "")));
    ASSERT_TRUE(back) << c.what;
    EXPECT_EQ(back->stitches, c.back) << c.what;
  }
}

TEST(PecFile, EndOnlyFileByteByByte) {
  const Bytes f = unwrap(pec::write_pec_file(pattern({{0, 0, E}}), "A twenty char label!"));
  ASSERT_EQ(f.size(), 993u);
  EXPECT_EQ(text(f, 0, 8), "#PEC0001");
  EXPECT_EQ(text(f, 8, 20), "LA:A twenty        \r");
  EXPECT_EQ(text(f, 28, 12), std::string(12, ' '));
  EXPECT_EQ(slice(f, 40, 4), (Bytes{0xFF, 0x00, 0x06, 0x26}));
  EXPECT_EQ(slice(f, 44, 13), (Bytes{0x20, 0x20, 0x20, 0x20, 0x64, 0x20, 0x00, 0x20, 0x00, 0x20, 0x20, 0x20, 0xFF}));
  EXPECT_EQ(text(f, 57, 463), std::string(463, ' '));
  EXPECT_EQ(slice(f, 520, 17),
            (Bytes{0x00, 0x00, 0x11, 0x00, 0x00, 0x31, 0xFF, 0xF0, 0, 0, 0, 0, 0xE0, 0x01, 0xB0, 0x01, 0xFF}));
  const pec::Icon blank = pec::blank_icon();
  EXPECT_EQ(icon_at(f, 537), blank);
  EXPECT_EQ(icon_at(f, 537 + 228), blank);

  const auto back = read_from(Format::Pec, f, 0);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->pattern.colours.size(), 256u);  // FF counts 256; every space names position 32
  EXPECT_EQ(back->pattern.colours[255].name, charts::BROTHER[32].name);
  EXPECT_EQ(back->added, 0u);
  EXPECT_EQ(back->pattern.stitches, (std::vector<Stitch>{{0, 0, E}}));

  const Bytes pes = unwrap(pec::write_pes(pattern({{0, 0, E}}), "A twenty char label!"));
  ASSERT_EQ(pes.size(), 22u + 985u);
  EXPECT_EQ(slice(pes, 0, 22),
            (Bytes{'#', 'P', 'E', 'S', '0', '0', '0', '1', 22, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(slice(pes, 22, 985), slice(f, 8, 985));
}

TEST(PecFile, IconsDrawStitchesPerBlock) {
  // Two blocks: a stitch at the left edge, then one at the right edge.
  const Pattern p = pattern({{-100, 0, S}, {-100, 0, T}, {-100, 0, C}, {100, 50, S}, {100, 50, E}}, {red, blue});
  const Bytes b = unwrap(pec::pec_block(p, ""));
  const std::size_t icons = 528 + pec::stitch_bytes(p).size();
  ASSERT_EQ(b.size(), icons + 3 * 228);
  const pec::Icon overview = icon_at(b, icons), first = icon_at(b, icons + 228), second = icon_at(b, icons + 456);
  // Overview scale min(44/200, 34/50) = 0.22: (-100, 0) -> (2, 13), (100, 50) -> (46, 24).
  EXPECT_TRUE(pixel(overview, 2, 13));
  EXPECT_TRUE(pixel(overview, 46, 24));
  // Block scale min(43/200, 33/50) = 0.215: (-100, 0) -> (2, 13); (100, 50) -> (45, 24).
  EXPECT_TRUE(pixel(first, 2, 13));
  EXPECT_FALSE(pixel(first, 45, 24));
  EXPECT_TRUE(pixel(second, 45, 24));
  EXPECT_FALSE(pixel(second, 2, 13));
}

TEST(PecFile, TooManyColourBlocksIsRefused) {
  std::vector<Stitch> s{{0, 0, S}};
  for (int i = 0; i < 255; ++i) s.push_back({0, 0, i % 2 ? C : P});
  s.push_back({0, 0, E});
  EXPECT_TRUE(pec::pec_block(pattern(s), ""));  // 256 blocks fit
  s.insert(s.end() - 1, {0, 0, C});
  for (const bool pes : {false, true}) {
    const auto r = pes ? pec::write_pes(pattern(s), "") : pec::write_pec_file(pattern(s), "");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, std::string("this design has 257 colour blocks, but a ") + (pes ? "PES" : "PEC") +
                                     " file holds at most 256");
  }
  // The same through the front door.
  const auto front = write(Format::Pes, pattern(s), "");
  ASSERT_FALSE(front);
  EXPECT_NE(front.error().message.find("at most 256"), std::string::npos);
  // More colour entries than the table holds, even without colour changes.
  Pattern many = pattern({{0, 0, S}, {0, 0, E}});
  many.colours.assign(300, red);
  EXPECT_FALSE(pec::pec_block(many, ""));
}

float f32(const Bytes& b, std::size_t at) { return std::bit_cast<float>(u32(b, at)); }

// A coordinate as the PES object section stores it: the low 16 bits.
constexpr std::uint32_t w16(std::int32_t v) { return static_cast<std::uint16_t>(v); }

TEST(PesFile, HeaderFieldByField) {
  const Pattern p = pattern({{10, 20, J}, {10, 20, S}, {50, 20, S}, {50, 20, T}, {50, 20, C}, {-30, -40, J},
                             {-30, -40, S}, {-30, -40, E}},
                            {{charts::BROTHER[5].rgb, "Red"}, {charts::BROTHER[2].rgb, "Blue"}});
  const Bytes f = unwrap(pec::write_pes(p, "pes"));
  EXPECT_EQ(text(f, 0, 8), "#PES0001");
  const std::uint32_t block = u32(f, 8);
  for (const auto& [at, value] : {std::pair<std::size_t, unsigned>{12, 1u}, {14, 1u}, {16, 1u}, {18, 0xFFFFu}, {20, 0u}, {22, 7u}}) {
    EXPECT_EQ(u16(f, at), value) << at;
  }
  EXPECT_EQ(text(f, 24, 7), "CEmbOne");
  EXPECT_EQ(slice(f, 31, 16), Bytes(16, 0));
  // W = 80, H = 60.
  const float affine[] = {1, 0, 0, 1, 1000 - 40, 1000 + 30};
  for (std::size_t k = 0; k < 6; ++k) EXPECT_EQ(f32(f, 47 + 4 * k), affine[k]);
  for (const auto& [at, value] : {std::pair<std::size_t, unsigned>{71, 1u}, {73, 0u}, {75, 0u}, {77, 80u}, {79, 60u}}) EXPECT_EQ(u16(f, at), value);
  EXPECT_EQ(slice(f, 81, 8), Bytes(8, 0));
  // Segments: jump, stitches (red), jump, stitch (blue).
  EXPECT_EQ(u16(f, 89), 4u);
  EXPECT_EQ(u16(f, 91), 0xFFFFu);
  EXPECT_EQ(u16(f, 93), 0u);
  EXPECT_EQ(u16(f, 95), 7u);
  EXPECT_EQ(text(f, 97, 7), "CSewSeg");
  std::vector<std::uint32_t> words;
  for (std::size_t at = 104; at < block; at += 2) words.push_back(u16(f, at));
  // x from the smallest x (-30), y from the largest y (20), so y runs from -60 to 0.
  const std::vector<std::uint32_t> expect{
      1, 5, 2, 30, w16(-20), 40, 0,              // jump from (0, 0) to (10, 20)
      0x8003, 0, 5, 2, 40, 0, 80, 0,             // stitches (10, 20), (50, 20)
      0x8003, 1, 2, 2, 80, 0, 0, w16(-60),       // jump from the last stitch to (-30, -40), now Blue
      0x8003, 0, 2, 1, 0, w16(-60),              // the stitch
      2, 0, 5, 2, 2,                             // colour entries: segment 0 Red, segment 2 Blue
      0, 0};
  EXPECT_EQ(words, expect);
  EXPECT_EQ(slice(f, block, 3), (Bytes{'L', 'A', ':'}));
  EXPECT_EQ(slice(f, block, f.size() - block), unwrap(pec::pec_block(p, "pes")));
}

TEST(PesFile, BlocksWithoutAColourNameUnknown) {
  // Segments store the chart position itself; a block the pattern names no colour for
  // gets position 0, "Unknown", exactly as the PEC colour list would.
  struct Case {
    Pattern pattern;
    std::vector<std::uint32_t> words;  // from the first segment to the end of the section
  };
  const Case cases[] = {
      {pattern({{0, 0, S}, {5, 5, S}, {5, 5, E}}), {0, 0, 2, 0, w16(-5), 5, 0, 1, 0, 0, 0, 0}},
      {pattern({{0, 0, S}, {10, 0, S}, {10, 0, T}, {10, 0, C}, {20, 0, S}, {20, 0, E}},
               {{charts::BROTHER[5].rgb, "Red"}}),
       {0, 5, 2, 0, 0, 10, 0, 0x8003, 0, 0, 1, 20, 0, 2, 0, 5, 1, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const Bytes f = unwrap(pec::write_pes(c.pattern, ""));
    std::vector<std::uint32_t> words;
    for (std::size_t at = 104; at < u32(f, 8); at += 2) words.push_back(u16(f, at));
    EXPECT_EQ(words, c.words);
  }
}

TEST(PesFile, ObjectYRunsFromMinusHeightToZero) {
  // The object section's points: x minus the smallest x, y minus the largest y, with the
  // affine's translation (1000 - W / 2, 1000 + H / 2) as before.
  struct Case {
    const char* what;
    std::vector<Stitch> stitches;
    std::vector<std::int32_t> points;  // x, y of the first segment's points
    float tx, ty;
  };
  const Case cases[] = {
      {"below the start", {{0, 10, S}, {5, 30, S}, {5, 30, E}}, {0, -20, 5, 0}, 997.5f, 1010.0f},
      {"above the start", {{-10, -40, S}, {10, -10, S}, {10, -10, E}}, {0, -30, 20, 0}, 990.0f, 1015.0f},
      {"across the start", {{-4, -6, S}, {4, 6, S}, {0, 0, S}, {0, 0, E}}, {0, -12, 8, 0, 4, -6}, 996.0f, 1006.0f},
      {"one point", {{7, 7, S}, {7, 7, E}}, {0, 0}, 1000.0f, 1000.0f},
  };
  for (const Case& c : cases) {
    const Bytes f = unwrap(pec::write_pes(pattern(c.stitches), ""));
    EXPECT_EQ(f32(f, 63), c.tx) << c.what;
    EXPECT_EQ(f32(f, 67), c.ty) << c.what;
    ASSERT_EQ(u16(f, 108), c.points.size() / 2) << c.what;
    for (std::size_t k = 0; k < c.points.size(); ++k) EXPECT_EQ(u16(f, 110 + 2 * k), w16(c.points[k])) << c.what << " " << k;
  }
}

TEST(PesFile, LongStitchRunsAreCutIntoSegments) {
  std::vector<Stitch> s;
  for (int i = 0; i < 70000; ++i) s.push_back({i % 50, i % 7, S});
  s.push_back({s.back().x, s.back().y, E});
  const Bytes f = unwrap(pec::write_pes(pattern(s), ""));
  EXPECT_EQ(u16(f, 89), 2u);
  EXPECT_EQ(u16(f, 108), 0xFFFFu);
  const std::size_t second = 104 + 6 + 4 * 0xFFFF;
  EXPECT_EQ(u16(f, second), 0x8003u);
  EXPECT_EQ(u16(f, second + 6), 70000u - 0xFFFF + 1);  // shares the joining point
}

TEST(PesFile, MoreStitchRunsThanTheCountHoldsIsRefused) {
  std::vector<Stitch> s;
  for (int i = 0; i < 32768; ++i) {
    s.push_back({i % 2, 0, J});
    s.push_back({i % 2, 1, S});
  }
  s.push_back({s.back().x, s.back().y, E});
  const auto r = pec::write_pes(pattern(s), "");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "this design has too many stitch runs for a PES file");
  s.erase(s.begin(), s.begin() + 2);  // 65534 runs fit
  EXPECT_TRUE(pec::write_pes(pattern(s), ""));
}

TEST(PecRead, StitchBytesAndDamage) {
  auto file = [](Bytes stitches) {
    Bytes f = unwrap(pec::write_pec_file(pattern({{0, 0, E}}, {red}), ""));
    f.resize(8 + 528);
    f.insert(f.end(), stitches.begin(), stitches.end());
    return f;
  };
  struct Case {
    Bytes stitches;
    std::vector<Stitch> expect;
  };
  const Case cases[] = {
      {{0x41, 0x3E, 0x80, 0x3F, 0x00}, {{-63, 62, S}, {0, 62, S}, {0, 62, E}}},
      {{0x40, 0x7F, 0xFF, 0x01, 0x01}, {{-64, -1, S}, {-64, -1, E}}},
      {{0xFE, 0xB0, 0x02, 0x01, 0x01}, {{0, 0, C}, {1, 1, S}, {1, 1, E}}},
      {{0xFE, 0x05, 0x01}, {{0, 0, T}, {-507, 1, J}, {-507, 1, E}}},  // FE without B0: a long value
      {{0xA0, 0x05, 0x0F}, {{0, 0, T}, {5, 15, J}, {5, 15, E}}},  // trim bit on one axis only
      {{0x01, 0x10, 0x9F}, {{1, 16, S}, {1, 16, E}}},           // a cut long value ends the data
      {{0x01}, {{0, 0, E}}},
  };
  for (const Case& c : cases) {
    const auto p = pec::read_pec_file(file(c.stitches));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->stitches, c.expect);
  }
  EXPECT_EQ(pec::read_pec_at(Bytes(100, 0), 1ull << 40).error().message, "truncated PEC block");
}

}  // namespace
}  // namespace tavelo::formats
