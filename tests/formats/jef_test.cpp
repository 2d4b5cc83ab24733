#include "formats/jef.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "formats/charts.hpp"
#include "support.hpp"

namespace tavelo::formats {
namespace jef_test {
namespace {

using namespace testing;

TEST(JefWrite, EndOnlyFileFieldByField) {
  const Bytes f = jef::write(pattern({{0, 0, E}}), fixed_time());
  ASSERT_EQ(f.size(), 126u);
  EXPECT_EQ(u32(f, 0), 124u);
  EXPECT_EQ(u32(f, 4), 20u);
  EXPECT_EQ(text(f, 8, 14), "20260304050607");
  EXPECT_EQ(u16(f, 22), 0u);
  EXPECT_EQ(u32(f, 24), 1u);   // n
  EXPECT_EQ(u32(f, 28), 1u);   // stitch count: the end mark
  EXPECT_EQ(u32(f, 32), 1u);   // hoop code
  const std::int32_t fields[] = {0,   0,   0,   0,   550, 550, 550,  550, 250, 250,
                                 250, 250, 700, 1000, 700, 1000, 700, 1000, 700, 1000};
  for (std::size_t k = 0; k < 20; ++k) EXPECT_EQ(i32(f, 36 + 4 * k), fields[k]) << k;
  EXPECT_EQ(u32(f, 116), 0u);  // no colours: the placeholder thread, position 0
  EXPECT_EQ(u32(f, 120), 13u);
  EXPECT_EQ(slice(f, 124, 2), (Bytes{0x80, 0x10}));
  const auto back = read_from(Format::Jef, f, 0);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->pattern.colours, (std::vector<Colour>{{{0, 0, 0}, "Placeholder"}}));
  EXPECT_EQ(back->added, 0u);
}

TEST(JefWrite, ClockIsReadFromTheFrontDoorOptions) {
  WriteOptions options;
  options.clock = [] {
    using namespace std::chrono;
    return sys_days{year{1999} / 12 / 31} + hours{23} + minutes{59} + seconds{58} + milliseconds{999};
  };
  const Bytes f = unwrap(write(Format::Jef, pattern({{0, 0, E}}), "", options));
  EXPECT_EQ(text(f, 8, 14), "19991231235958");
}

TEST(JefWrite, HoopCodesAndBlocks) {
  struct Case {
    std::int32_t w, h;
    std::uint32_t code;
  };
  const Case cases[] = {{499, 499, 1}, {500, 100, 3}, {1200, 800, 3}, {1259, 1099, 3}, {1300, 500, 2},
                        {1399, 1999, 2}, {1500, 1500, 4}, {1999, 10, 4}, {2000, 10, 0}, {10, 2000, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(jef::hoop_code(c.w, c.h), c.code) << c.w << "x" << c.h;
    const Bytes f = jef::write(pattern({{0, 0, S}, {c.w, c.h, J}, {c.w, c.h, E}}), fixed_time());
    EXPECT_EQ(u32(f, 32), c.code);
  }
}

TEST(JefWrite, ExtentsReachFromTheStartPointToEachSide) {
  // Bytes 36 to 51: left = -min x, top = -min y, right = max x, bottom = max y. Each hoop
  // block is the hoop's half size minus those sides, all -1 when any side does not fit.
  struct Case {
    const char* what;
    std::vector<Stitch> stitches;
    std::array<std::int32_t, 20> fields;  // extents, then the 110, 50, 140 x 200 and again blocks
  };
  const Case cases[] = {
      {"centred, 120 x 80 mm", {{-600, -400, S}, {600, 400, S}, {600, 400, E}},
       {600, 400, 600, 400, -1, -1, -1, -1, -1, -1, -1, -1, 100, 600, 100, 600, 100, 600, 100, 600}},
      {"right of and below the start", {{100, 50, J}, {300, 250, S}, {300, 250, E}},
       {-100, -50, 300, 250, 650, 600, 250, 300, -1, -1, -1, -1, 800, 1050, 400, 750, 800, 1050, 400, 750}},
      {"left of and above the start", {{-100, -120, J}, {-100, -120, S}, {-20, -40, S}, {-20, -40, E}},
       {100, 120, -20, -40, 450, 430, 570, 590, 150, 130, 270, 290, 600, 880, 720, 1040, 600, 880, 720, 1040}},
      // A side exactly at the hoop's edge still fits; one unit more does not.
      {"at the 50 mm hoop's edge", {{-250, 0, S}, {0, 250, S}, {0, 250, E}},
       {250, 0, 0, 250, 300, 550, 550, 300, 0, 250, 250, 0, 450, 1000, 700, 750, 450, 1000, 700, 750}},
      {"one past it", {{-251, 0, S}, {0, 250, S}, {0, 250, E}},
       {251, 0, 0, 250, 299, 550, 550, 300, -1, -1, -1, -1, 449, 1000, 700, 750, 449, 1000, 700, 750}},
      // Odd sizes: the sides are whole distances, nothing is halved.
      {"odd size from the start", {{0, 0, S}, {3, 5, S}, {3, 5, E}},
       {0, 0, 3, 5, 550, 550, 547, 545, 250, 250, 247, 245, 700, 1000, 697, 995, 700, 1000, 697, 995}},
  };
  for (const Case& c : cases) {
    const Bytes f = jef::write(pattern(c.stitches), fixed_time());
    for (std::size_t k = 0; k < c.fields.size(); ++k) EXPECT_EQ(i32(f, 36 + 4 * k), c.fields[k]) << c.what << " " << k;
  }
}

TEST(JefWrite, RecordsAndCount) {
  const Pattern p = pattern({{3, -2, S}, {-2, 2, J}, {-2, 2, T}, {-2, 2, C}, {-2, 2, P}, {-2, 2, S}, {-2, 2, E}},
                            {{{255, 0, 0}, "a"}, {{0, 0, 255}, "b"}, {{0, 255, 0}, "c"}});
  const Bytes f = jef::write(p, fixed_time());
  ASSERT_EQ(u32(f, 24), 3u);
  EXPECT_EQ(u32(f, 0), 116u + 24u);
  EXPECT_EQ(u32(f, 28), 1u + 2u + 2u + 2u + 2u);
  EXPECT_EQ(slice(f, 140, f.size() - 140),
            (Bytes{0x03, 0x02, 0x80, 0x02, 0xFB, 0xFC, 0x80, 0x01, 0, 0, 0x80, 0x01, 0, 0, 0, 0, 0x80, 0x10}));
  // No End: the data still closes.
  const Bytes open = jef::write(pattern({{1, 1, S}}), fixed_time());
  EXPECT_EQ(slice(open, open.size() - 4, 4), (Bytes{0x01, 0xFF, 0x80, 0x10}));
}

TEST(JefWrite, NeighboursShareACodeOnlyForTheSameColour) {
  const Colour red{{255, 0, 0}, "Red"};
  const Colour near_red{{254, 0, 0}, "Near red"};
  const Colour blue{charts::JANOME[12].rgb, "Blue"};
  const Colour violet_blue{charts::JANOME[59].rgb, "Violet Blue"};
  const auto second_red = static_cast<std::uint32_t>(
      *nearest_chart_where(charts::JANOME, near_red.rgb, [](std::size_t k) { return k != 10; }));
  const Colour black{{0, 0, 0}, "Black"};
  const Colour fallback{{20, 20, 20}, "Color 1"};
  struct Case {
    const char* what;
    std::vector<Colour> colours;
    std::vector<std::uint32_t> codes;
  };
  const Case cases[] = {
      // A pause, or a file that repeats a thread, keeps the thread.
      {"one colour twice", {red, red}, {10, 10}},
      {"a repeated chart thread", {violet_blue, violet_blue, violet_blue}, {59, 59, 59}},
      // Two colours meeting one thread: the later takes the nearest other, so the
      // machine shows the change; a run of it keeps that second choice.
      {"two colours, one thread", {red, near_red, near_red}, {10, second_red, second_red}},
      {"red, blue, red", {red, blue, red}, {10, 12, 10}},
      // Black is the chart's Black, and its neighbour's second choice is never the placeholder.
      {"black and the fallback", {black, fallback, black}, {1, 58, 1}},
      {"nothing", {}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(jef::thread_codes(c.colours), c.codes) << c.what;
}

TEST(JefWrite, StoresTheChartPositionItself) {
  // Ocean Blue, Violet Blue and Floral Pink are positions 76, 59 and 64 of the Janome chart.
  const std::vector<Colour> colours{{charts::JANOME[76].rgb, "a"}, {charts::JANOME[59].rgb, "b"},
                                    {charts::JANOME[64].rgb, "c"}};
  const Bytes f = jef::write(pattern({{0, 0, S}, {0, 0, C}, {0, 0, C}, {0, 0, E}}, colours), fixed_time());
  EXPECT_EQ(u32(f, 116), 76u);
  EXPECT_EQ(u32(f, 120), 59u);
  EXPECT_EQ(u32(f, 124), 64u);
  const auto back = jef::read(f);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->colours.size(), 3u);
  EXPECT_EQ(back->colours[0], (Colour{{0x38, 0x6C, 0xAE}, "Ocean Blue"}));
  EXPECT_EQ(back->colours[1], (Colour{{0x52, 0x3A, 0x97}, "Violet Blue"}));
  EXPECT_EQ(back->colours[2], (Colour{{0xDE, 0x64, 0x9E}, "Floral Pink"}));
}

TEST(JefWrite, ThreadCodesAreThoseOfMatchingEachBlockAnew) {
  // The matching rule block by block: the code of the block before for the same colour,
  // else the nearest thread, or the nearest other one when the block before took it.
  auto anew = [](const std::vector<Colour>& colours) {
    std::vector<std::uint32_t> out;
    for (std::size_t k = 0; k < colours.size(); ++k) {
      const Colour& c = colours[k];
      if (k > 0 && c.rgb == colours[k - 1].rgb) {
        out.push_back(out.back());
        continue;
      }
      auto code = static_cast<std::uint32_t>(nearest_chart(charts::JANOME, c.rgb));
      if (!out.empty() && code == out.back()) {
        const std::uint32_t taken = code;
        code = static_cast<std::uint32_t>(
            nearest_chart_where(charts::JANOME, c.rgb, [&](std::size_t i) { return i != taken; }).value_or(taken));
      }
      out.push_back(code);
    }
    return out;
  };
  // Runs of one colour, chart colours, black and its neighbours,
  // colours one step apart and random ones, repeated in varying orders.
  std::mt19937 rng(29);
  std::vector<Colour> pool;
  for (const auto& t : charts::JANOME) pool.push_back({t.rgb, std::string(t.name)});
  for (const Rgb rgb : {Rgb{0, 0, 0}, Rgb{1, 1, 1}, Rgb{20, 20, 20}, Rgb{255, 0, 0}, Rgb{254, 0, 0}, Rgb{255, 1, 0}}) {
    pool.push_back({rgb, "near"});
  }
  for (int i = 0; i < 40; ++i) {
    pool.push_back({{static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng())},
                    "random"});
  }
  std::vector<Colour> colours;
  while (colours.size() < 3000) {
    const Colour& c = pool[rng() % pool.size()];
    const std::size_t run = rng() % 4 == 0 ? 1 + rng() % 5 : 1;
    colours.insert(colours.end(), run, c);
  }
  const auto codes = jef::thread_codes(colours);
  EXPECT_EQ(codes, anew(colours));
  for (std::size_t i = 1; i < codes.size(); ++i) {
    ASSERT_EQ(codes[i] == codes[i - 1], colours[i].rgb == colours[i - 1].rgb) << i;
  }
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 0u), 0);
}

Bytes jef_with_codes(std::int32_t count, std::vector<std::int32_t> codes, std::size_t size) {
  Bytes f(size, 0);
  auto put = [&](std::size_t at, std::int32_t v) {
    for (std::size_t k = 0; k < 4; ++k) f[at + k] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * k));
  };
  put(0, static_cast<std::int32_t>(size));
  put(24, count);
  for (std::size_t i = 0; i < codes.size(); ++i) put(116 + 4 * i, codes[i]);
  return f;
}

TEST(JefRead, HeaderAndCodes) {
  EXPECT_EQ(jef::read(jef_with_codes(2, {}, 118)).error().message, "truncated JEF header");
  EXPECT_EQ(jef::read(Bytes(27, 0)).error().message, "truncated JEF header");
  const auto none = jef::read(jef_with_codes(-3, {}, 116));
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->colours.empty());
  struct Case {
    std::int32_t code;
    std::string_view name;
  };
  const Case cases[] = {{-5, "Olive Green"}, {5, "Olive Green"}, {4, "Orange"}, {0, "Placeholder"}, {79, "Placeholder"},
                        {80, "Black"},  {std::numeric_limits<std::int32_t>::min(), charts::JANOME[2147483648u % 79].name}};
  for (const Case& c : cases) {
    const auto p = jef::read(jef_with_codes(1, {c.code}, 120));
    ASSERT_TRUE(p);
    ASSERT_EQ(p->colours.size(), 1u);
    EXPECT_EQ(p->colours[0].name, c.name) << c.code;
  }
}

TEST(JefRead, StitchData) {
  auto file = [](Bytes data) {
    Bytes f = jef_with_codes(0, {}, 116);
    f.insert(f.end(), data.begin(), data.end());
    return f;
  };
  struct Case {
    Bytes data;
    std::vector<Stitch> expect;
  };
  const Case cases[] = {
      {{0x03, 0x02, 0x80, 0x02, 0xFB, 0xFC, 0x80, 0x10, 0x01, 0x01}, {{3, -2, S}, {-2, 2, J}, {-2, 2, E}}},
      {{0x80, 0x01, 0x05, 0x05, 0x01, 0x01}, {{5, -5, C}, {6, -6, S}, {6, -6, E}}},
      {{0x80, 0x03, 0x05, 0x05, 0x01, 0x01}, {{0, 0, E}}},
      {{0x01, 0x01, 0x80, 0x02, 0x05}, {{1, -1, S}, {1, -1, E}}},
      {{0x01}, {{0, 0, E}}},
  };
  for (const Case& c : cases) {
    const auto p = jef::read(file(c.data));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->stitches, c.expect);
  }
}

}  // namespace
}  // namespace jef_test
}  // namespace tavelo::formats
