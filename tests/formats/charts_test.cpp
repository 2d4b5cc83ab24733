#include "formats/charts.hpp"

#include <gtest/gtest.h>

namespace tavelo::formats {
namespace {

using charts::BROTHER;
using charts::JANOME;

TEST(Charts, SizesCodesAndSpotEntries) {
  static_assert(BROTHER.size() == 65);
  static_assert(JANOME.size() == 79);
  for (std::size_t i = 0; i < BROTHER.size(); ++i) EXPECT_EQ(BROTHER[i].code, std::to_string(i));
  struct Spot {
    const charts::ChartThread& thread;
    std::string_view name, code;
    Rgb rgb;
  };
  const Spot spots[] = {
      {BROTHER[0], "Unknown", "0", {0, 0, 0}},          {BROTHER[1], "Prussian Blue", "1", {0x0E, 0x1F, 0x7C}},
      {BROTHER[12], "Orange", "12", {0xFE, 0xBA, 0x35}}, {BROTHER[62], "Orange", "62", {0xFF, 0x99, 0x00}},
      {BROTHER[20], "Black", "20", {0, 0, 0}},           {BROTHER[59], "Electric Blue", "59", {0x09, 0x5B, 0xA6}},
      {BROTHER[64], "Applique", "64", {0xFF, 0xC8, 0xC8}}, {JANOME[0], "Placeholder", "000", {0, 0, 0}},
      {JANOME[1], "Black", "002", {0, 0, 0}},           {JANOME[10], "Red", "225", {0xFF, 0, 0}},
      {JANOME[76], "Ocean Blue", "222", {0x38, 0x6C, 0xAE}}, {JANOME[78], "Bamboo", "224", {0xE3, 0xAC, 0x81}},
  };
  for (const Spot& s : spots) {
    EXPECT_EQ(s.thread.name, s.name);
    EXPECT_EQ(s.thread.code, s.code);
    EXPECT_EQ(s.thread.rgb, s.rgb) << s.name;
  }
}

TEST(Charts, NearestName) {
  struct Case {
    Rgb rgb;
    std::string_view name;
    std::string label;
  };
  const Case cases[] = {
      // Position 0 of a chart is no thread: black and the colours near it find Black.
      {{0, 0, 0}, "Black", "Brother 20"},
      {{6, 6, 6}, "Black", "Brother 20"},
      {{20, 20, 20}, "Black", "Brother 20"},
      {{255, 255, 0}, "Yellow", "Brother 13"},
      {{255, 0, 0}, "Red", "Janome 225"},
      {{0xFF, 0xFF, 0xFF}, "White", "Janome 001"},
      {{0x09, 0x5B, 0xA6}, "Electric Blue", "Brother 59"},
  };
  for (const Case& c : cases) {
    const auto n = charts::nearest_name(c.rgb);
    EXPECT_EQ(n.name, c.name);
    EXPECT_EQ(n.label, c.label);
  }
}

TEST(Charts, NearestChartGivesThePosition) {
  EXPECT_EQ(nearest_chart(JANOME, {255, 255, 255}), 2u);  // White
  EXPECT_EQ(nearest_chart(BROTHER, {0x4E, 0x29, 0x90}), 55u);
  EXPECT_EQ(nearest_chart({}, {1, 2, 3}), 0u);
  EXPECT_EQ(nearest_chart(std::span(BROTHER).first(1), {1, 2, 3}), 0u);  // only the no-thread entry
  // Every chart thread finds itself, or an earlier thread of the same colour.
  for (std::size_t i = 1; i < BROTHER.size(); ++i) {
    const std::size_t k = nearest_chart(BROTHER, BROTHER[i].rgb);
    EXPECT_LE(k, i);
    EXPECT_GE(k, 1u);
    EXPECT_EQ(BROTHER[k].rgb, BROTHER[i].rgb);
  }
  const auto none = nearest_chart_where(JANOME, {1, 2, 3}, [](std::size_t) { return false; });
  EXPECT_EQ(none, std::nullopt);
  EXPECT_EQ(nearest_chart_where(JANOME, {0, 0, 0}, [](std::size_t i) { return i != 1; }), 58u);  // Dark Sepia
  EXPECT_EQ(nearest_chart_where(BROTHER, {0, 0, 0}, [](std::size_t i) { return i == 0; }), std::nullopt);
}

TEST(Charts, PositionZeroIsNeverMatched) {
  // Black, near-black and the fallback colour of unnamed blocks all shared "Unknown" and
  // "Placeholder" with black before; the charts' real Black is the match.
  struct Case {
    Rgb rgb;
    std::size_t brother, janome;
  };
  const Case cases[] = {
      {{0, 0, 0}, 20, 1}, {{1, 1, 1}, 20, 1}, {{8, 8, 8}, 20, 1}, {{20, 20, 20}, 20, 1}, {{0, 0, 12}, 20, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nearest_chart(BROTHER, c.rgb), c.brother);
    EXPECT_EQ(nearest_chart(JANOME, c.rgb), c.janome);
  }
  // The charts still list the entry, so files that name it read back.
  EXPECT_EQ(BROTHER[0].name, "Unknown");
  EXPECT_EQ(JANOME[0].name, "Placeholder");
}

}  // namespace
}  // namespace tavelo::formats
