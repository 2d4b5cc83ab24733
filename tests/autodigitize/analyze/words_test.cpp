#include "autodigitize/analyze/words.hpp"

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/label_grid.hpp"

using namespace tavelo::autodigitize;
using tavelo::geom::Pt;
using tavelo::raster::kNoLabel;
using tavelo::raster::LabelGrid;
using test_support::fill;
using test_support::count_of;

namespace {

constexpr std::uint16_t kWhite = 0, kBlack = 1, kRed = 2, kBlue = 3, kGreen = 4;

// Pixels are half a millimetre, and pixel (0, 0) starts at (-10, -20) mm.
const tavelo::autodigitize::Placement kPlace{{-10.0, -20.0}, 0.5};

std::array<Pt, 4> box_px(double x0, double y0, double x1, double y1) {
  auto mm = [](double x, double y) { return Pt{-10.0 + x * 0.5, -20.0 + y * 0.5}; };
  return {mm(x0, y0), mm(x1, y0), mm(x1, y1), mm(x0, y1)};
}

// A red sheet with a white label (20..80 x 10..50) and black strokes inside the word box
// (30..70 x 20..40, so the margin is 20 * 0.08 + 2 = 3.6 pixels).
LabelGrid label_art() {
  LabelGrid g(100, 60, kRed);
  fill(g, 20, 10, 80, 50, kWhite);
  for (std::size_t x = 32; x < 68; x += 6) fill(g, x, 22, x + 3, 38, kBlack);
  return g;
}

TEST(LiftText, BlackLettersOnAWhiteLabelBecomeWhite) {
  LabelGrid g = label_art();
  const LabelGrid before = g;
  EXPECT_EQ(tavelo::autodigitize::lift_text(g, kPlace, box_px(30, 20, 70, 40)), kBlack);
  EXPECT_EQ(count_of(g, kBlack), 0u);
  EXPECT_EQ(count_of(g, kRed), count_of(before, kRed));
  for (std::size_t i = 0; i < g.size(); ++i) {
    if (before[i] != kBlack) {
      ASSERT_EQ(g[i], before[i]) << i;
    }
  }
}

TEST(LiftText, OnlyTheGrownBoxIsRepainted) {
  // Black also outside the grown box (x 26.4 .. 73.6): the column at 24 stays black, the
  // one at 27 is inside the margin and goes.
  LabelGrid g = label_art();
  fill(g, 24, 25, 25, 35, kBlack);
  fill(g, 27, 25, 28, 35, kBlack);
  EXPECT_EQ(tavelo::autodigitize::lift_text(g, kPlace, box_px(30, 20, 70, 40)), kBlack);
  EXPECT_EQ(g.at(24, 30), kBlack);
  EXPECT_EQ(g.at(27, 30), kWhite);
}

TEST(LiftText, LettersInTransparencyLoseTheirLabel) {
  LabelGrid g(100, 60, kNoLabel);
  fill(g, 32, 22, 68, 38, kBlack);
  EXPECT_EQ(tavelo::autodigitize::lift_text(g, kPlace, box_px(30, 20, 70, 40)), kBlack);
  EXPECT_EQ(count_of(g, kBlack), 0u);
}

TEST(LiftText, ColoursWithASeventhOfTheTextKeepTheirPixels) {
  struct Case {
    std::size_t blue_rows;  // one column of blue pixels, this many rows, inside the word box
    bool blue_kept;
  };
  for (const Case& c : std::vector<Case>{{20, true}, {19, false}}) {
    LabelGrid g(100, 60, kWhite);
    fill(g, 40, 20, 47, 40, kBlack);             // 140 pixels of text
    fill(g, 60, 20, 61, 20 + c.blue_rows, kBlue);  // 7 x 20 is not below 140
    fill(g, 64, 21, 65, 40, kGreen);             // 19: painted over
    EXPECT_EQ(tavelo::autodigitize::lift_text(g, kPlace, box_px(30, 20, 70, 40)), kBlack);
    EXPECT_EQ(count_of(g, kBlack), 0u);
    EXPECT_EQ(count_of(g, kGreen), 0u);
    EXPECT_EQ(count_of(g, kBlue), c.blue_kept ? c.blue_rows : 0u) << c.blue_rows;
  }
}

TEST(LiftText, TiesGoToTheHigherLabel) {
  for (const auto& [a, b] : std::vector<std::pair<std::uint16_t, std::uint16_t>>{{kBlack, kBlue}, {kBlue, kBlack}}) {
    LabelGrid g(100, 60, kWhite);
    fill(g, 35, 25, 45, 32, a);  // 70 pixels each
    fill(g, 50, 25, 60, 32, b);
    EXPECT_EQ(tavelo::autodigitize::lift_text(g, kPlace, box_px(30, 20, 70, 40)), kBlue);
    EXPECT_EQ(count_of(g, kBlack), 70u);  // 7 x 70 is not below 70
  }
  // The colour around: equal counts of white and red, red (the higher label) wins, and a
  // colour beats no colour on equal counts.
  LabelGrid g(40, 40, kWhite);
  fill(g, 0, 0, 20, 40, kRed);
  fill(g, 19, 18, 21, 22, kBlack);
  EXPECT_EQ(tavelo::autodigitize::lift_text(g, {{0.0, 0.0}, 1.0}, {Pt{18, 17}, Pt{22, 17}, Pt{22, 23}, Pt{18, 23}}), kBlack);
  EXPECT_EQ(g.at(19, 20), kRed);
  EXPECT_EQ(g.at(20, 20), kRed);
}

TEST(LiftText, WordsThatCannotBeLiftedLeaveTheGridAlone) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double huge = 1e300;
  struct Case {
    std::string name;
    std::array<Pt, 4> corners;
  };
  const std::vector<Case> cases = {
      {"far left of the grid", box_px(-30, 20, -10, 40)},  // window ends at ceil(-10 + 5.6) < 0
      {"far below the grid", box_px(30, 80, 70, 100)},
      {"only the colour around", box_px(2, 52, 12, 58)},  // all red
      {"not a number", {Pt{nan, 0.0}, Pt{0.0, 0.0}, Pt{1.0, 1.0}, Pt{0.0, 1.0}}},
      {"huge", {Pt{-huge, -huge}, Pt{huge, -huge}, Pt{huge, huge}, Pt{-huge, huge}}},
      {"a point", box_px(40, 30, 40, 30)},
  };
  for (const Case& c : cases) {
    LabelGrid g = label_art();
    const LabelGrid before = g;
    EXPECT_FALSE(tavelo::autodigitize::lift_text(g, kPlace, c.corners)) << c.name;
    EXPECT_EQ(g, before) << c.name;
  }
}

TEST(LiftText, ASecondWordSeesTheFirstOneRemoved) {
  LabelGrid g = label_art();
  EXPECT_EQ(tavelo::autodigitize::lift_text(g, kPlace, box_px(30, 20, 70, 40)), kBlack);
  EXPECT_FALSE(tavelo::autodigitize::lift_text(g, kPlace, box_px(35, 22, 60, 38)));
}

TEST(LiftText, TurnedBoxes) {
  // A box turned 45 degrees around a black diamond: the letters' pixels inside the turned
  // box go, black beyond its margin stays.
  LabelGrid g(80, 80, kWhite);
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 80; ++x)
      if (std::abs(x - 40) + std::abs(y - 40) <= 10) g.set(static_cast<std::size_t>(x), static_cast<std::size_t>(y), kBlack);
  g.set(5, 5, kBlack);
  const std::array<Pt, 4> diamond{Pt{40.5, 25.5}, Pt{55.5, 40.5}, Pt{40.5, 55.5}, Pt{25.5, 40.5}};
  EXPECT_EQ(tavelo::autodigitize::lift_text(g, {{0.0, 0.0}, 1.0}, diamond), kBlack);
  EXPECT_EQ(count_of(g, kBlack), 1u);
  EXPECT_EQ(g.at(5, 5), kBlack);
}

}  // namespace
