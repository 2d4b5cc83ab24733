#include "autodigitize/analyze/choices.hpp"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/label_grid.hpp"

namespace choices_test {

using namespace tavelo;
using namespace tavelo::autodigitize;
using tavelo::raster::kNoLabel;
using tavelo::raster::LabelGrid;
using test_support::fill;
using test_support::count_of;

namespace {

TEST(NearestThread, FirstOfEquallyNearThreads) {
  using design::Thread;
  const std::vector<Thread> threads = {Thread::make("far", {0, 0, 255}), Thread::make("first", {200, 10, 10}),
                                       Thread::make("second", {200, 10, 10}), Thread::make("near", {190, 20, 20})};
  EXPECT_EQ(tavelo::autodigitize::nearest_thread({201, 10, 10}, threads)->name, "first");
  EXPECT_EQ(tavelo::autodigitize::nearest_thread({188, 20, 21}, threads)->name, "near");
  EXPECT_FALSE(tavelo::autodigitize::nearest_thread({1, 2, 3}, {}));
}

TEST(ChartNamed, NamesAfterTheMachineChartsAndKeepsTheColour) {
  // The machine charts' first rows ("Unknown", "Placeholder") are never a match.
  const design::Thread black = tavelo::autodigitize::chart_named({0, 0, 0});
  EXPECT_EQ(black, design::Thread::make("Black", {0, 0, 0}));
  const design::Thread red = tavelo::autodigitize::chart_named({250, 5, 5});
  EXPECT_EQ(red.name, "Red");
  EXPECT_EQ(red.rgb, (Rgb{250, 5, 5}));
  EXPECT_TRUE(red.code.empty() && red.brand.empty());
  EXPECT_EQ(red.needle, 0);
}

TEST(BackgroundColour, TakesTheColourThatCoversMostOfTheBorder) {
  // A 10 x 10 grid counts 40 border pixels (corners twice). White everywhere, with
  // transparency on the top row (12 counts) and on `bottom` pixels of the bottom row.
  struct Case {
    std::string name;
    std::size_t bottom;
    std::optional<ColourIndex> want;
  };
  const std::vector<Case> cases = {
      {"60 % white, 40 % transparent", 4, 1},
      {"half white, half transparent", 8, std::nullopt},
      {"70 % white", 0, 1},
  };
  for (const Case& c : cases) {
    LabelGrid g(10, 10, 1);
    fill(g, 0, 0, 10, 1, kNoLabel);
    fill(g, 1, 9, 1 + c.bottom, 10, kNoLabel);
    EXPECT_EQ(tavelo::autodigitize::background_colour(g, 3), c.want) << c.name;
  }
  EXPECT_FALSE(tavelo::autodigitize::background_colour(LabelGrid(10, 10, kNoLabel), 3));
  EXPECT_FALSE(tavelo::autodigitize::background_colour(LabelGrid(10, 10, 1), 0));  // no found colours
  // Two colours: the larger share wins only when it holds more than half.
  LabelGrid g(10, 10, 0);
  fill(g, 0, 0, 10, 3, 2);
  EXPECT_EQ(tavelo::autodigitize::background_colour(g, 3), 0);  // 24 of the 40 counts
  LabelGrid one(5, 1, 2);                             // one pixel high: every pixel counts twice
  EXPECT_EQ(tavelo::autodigitize::background_colour(one, 3), 2);
}

TEST(Paper, OnlyNearWhiteReachingTheEdgeIsPaper) {
  // Paper is light and nearly colourless; a flag's red or a lemon's yellow is not.
  const auto swatch = [](Rgb c) { return color::oklab(c); };
  EXPECT_TRUE(paper_like(swatch({255, 255, 255})));
  EXPECT_TRUE(paper_like(swatch({243, 240, 232})));  // cream paper
  EXPECT_FALSE(paper_like(swatch({218, 37, 29})));
  EXPECT_FALSE(paper_like(swatch({247, 215, 8})));
  EXPECT_FALSE(paper_like(swatch({128, 128, 128})));
  // White round a ring of label 1 and a white square inside it: the outer white goes, the
  // enclosed stays (to be judged) and is counted.
  const ColourIndex paper[] = {0};
  LabelGrid g(12, 12, 0);
  fill(g, 2, 2, 10, 10, 1);
  fill(g, 4, 4, 8, 8, 0);
  EXPECT_EQ(clear_paper(g, paper), 16u);
  EXPECT_EQ(count_of(g, 0), 16u);
  EXPECT_EQ(g.at(0, 0), kNoLabel);
  EXPECT_EQ(g.at(5, 5), 0);
  EXPECT_EQ(count_of(g, 1), 64u - 16u);
  // Line art's paper goes wherever it is, enclosed or not.
  LabelGrid lines(12, 12, 0);
  fill(lines, 2, 2, 10, 10, 1);
  fill(lines, 4, 4, 8, 8, 0);
  EXPECT_EQ(clear_paper(lines, paper, true), 0u);
  EXPECT_EQ(count_of(lines, 0), 0u);
  EXPECT_EQ(count_of(lines, 1), 64u - 16u);
  // Paper is judged by the border pixels' own colours: white paper merged with the art into
  // one grey colour is still paper at the edge; no border pixel of the label reads black.
  LabelGrid one(4, 3, 0);
  std::vector<color::Oklab> px(12, color::oklab({255, 255, 255}));
  px[5] = px[6] = color::oklab({20, 30, 120});  // the art, off the border
  EXPECT_TRUE(paper_like(border_colour(one, px, 0)));
  px[0] = px[1] = px[2] = px[3] = color::oklab({218, 37, 29});
  EXPECT_FALSE(paper_like(border_colour(one, px, 0)));
  EXPECT_FALSE(paper_like(border_colour(one, px, 1)));
}

TEST(Paper, EnclosedPaperIsSewnOnlyWhereItIsPartOfTheSubject) {
  // At 1 pixel a millimetre, speck area 4 mm²: paper (label 0) round a field of label 1 on
  // a 40 x 30 grid, and one enclosed paper place drawn into the field per case.
  struct Case {
    std::string name;
    std::function<void(LabelGrid&)> draw;
    bool sewn;     // the place keeps its paper label
    bool counted;  // the place is one of the places judged
  };
  const std::vector<Case> cases = {
      {"a round hole through the field", [](LabelGrid& g) { fill(g, 10, 10, 16, 16, 0); }, false, true},
      {"an eye: white holding a pupil",
       [](LabelGrid& g) {
         fill(g, 10, 10, 18, 18, 0);
         fill(g, 13, 13, 15, 15, 2);
       },
       true, true},
      {"a white letter with its shadow along two sides, inside the field",
       [](LabelGrid& g) {
         fill(g, 12, 12, 22, 22, 2);
         fill(g, 10, 10, 20, 20, 0);
       },
       true, true},
      {"a white shape in an outline of its own, on the field",
       [](LabelGrid& g) {
         fill(g, 9, 9, 19, 19, 2);
         fill(g, 10, 10, 18, 18, 0);
       },
       true, true},
      {"a paper line through the field, narrower than a run",
       [](LabelGrid& g) { fill(g, 6, 12, 34, 13, 0); }, false, true},
      {"a gap between two parts",
       [](LabelGrid& g) {
         fill(g, 10, 10, 30, 20, 2);
         fill(g, 19, 10, 23, 20, 0);
       },
       false, true},
      {"a place under the speck area", [](LabelGrid& g) { fill(g, 10, 10, 11, 13, 0); }, false, false},
  };
  const ColourIndex paper[] = {0};
  for (const Case& c : cases) {
    LabelGrid g(40, 30, 0);
    fill(g, 4, 4, 36, 26, 1);
    c.draw(g);
    const std::size_t place = count_of(g, 0) - (40 * 30 - 32 * 22);
    clear_paper(g, paper);
    const InnerPaper got = open_paper_holes(g, paper, 1.0, 4.0);
    EXPECT_EQ(got.left, c.sewn ? place : 0u) << c.name;
    EXPECT_EQ(count_of(g, 0), got.left) << c.name;
    EXPECT_EQ(got.sewn, c.sewn ? 1u : 0u) << c.name;
    EXPECT_EQ(got.open, !c.sewn && c.counted ? 1u : 0u) << c.name;
    EXPECT_EQ(g.at(0, 0), kNoLabel) << c.name;  // the paper round the art always goes
  }
  // The counter of a letter drawn on paper is paper: the letter's far side is paper too.
  LabelGrid letter(30, 30, 0);
  fill(letter, 8, 8, 22, 22, 1);
  fill(letter, 12, 12, 18, 18, 0);
  clear_paper(letter, paper);
  const InnerPaper counter = open_paper_holes(letter, paper, 1.0, 4.0);
  EXPECT_EQ(counter.open, 1u);
  EXPECT_EQ(count_of(letter, 0), 0u);
  // A fading backdrop's colours (0 and 3) are one paper: the piece of it enclosed by the
  // field is one place, whichever of the two it is drawn in.
  LabelGrid fade(40, 30, 3);
  fill(fade, 0, 0, 20, 30, 0);
  fill(fade, 4, 4, 36, 26, 1);
  fill(fade, 15, 10, 20, 16, 0);
  fill(fade, 20, 10, 25, 16, 3);
  const ColourIndex both[] = {0, 3};
  clear_paper(fade, both);
  const InnerPaper faded = open_paper_holes(fade, both, 1.0, 4.0);
  EXPECT_EQ(faded.open, 1u);
  EXPECT_EQ(count_of(fade, 0) + count_of(fade, 3), 0u);
}

TEST(Backdrop, BorderColoursThatFadeIntoOneAnotherAreOne) {
  // A 10 x 10 grid (40 border counts) in four vertical stripes of colours 0 to 3; 0, 1 and
  // 2 fade into one another, 3 is a drawn colour.
  LabelGrid g(10, 10, 0);
  fill(g, 3, 0, 5, 10, 1);
  fill(g, 5, 0, 7, 10, 2);
  fill(g, 7, 0, 10, 10, 3);
  using Steps = std::vector<std::pair<std::uint16_t, std::uint16_t>>;
  // Alone, no colour covers half the border (0 and 3 have 16 of 40 counts each).
  EXPECT_TRUE(backdrop_colours(g, 4, Steps{}).empty());
  EXPECT_EQ(backdrop_colours(g, 4, Steps{{0, 1}, {1, 2}}), (std::vector<ColourIndex>{0, 1, 2}));
  // The drawn colour joins only through a soft step of its own: then 2 and 3 are the
  // backdrop, led by 3.
  EXPECT_EQ(backdrop_colours(g, 4, Steps{{0, 1}, {2, 3}}), (std::vector<ColourIndex>{}));
  EXPECT_EQ(backdrop_colours(g, 4, Steps{{1, 2}, {2, 3}}), (std::vector<ColourIndex>{3, 1, 2}));
  // A colour off the border never joins the backdrop, however soft its edge.
  LabelGrid centre(10, 10, 0);
  fill(centre, 3, 3, 7, 7, 1);
  EXPECT_EQ(backdrop_colours(centre, 2, Steps{{0, 1}}), (std::vector<ColourIndex>{0}));
  EXPECT_EQ(on_border(centre, 2), (std::vector<std::uint8_t>{1, 0}));
}

TEST(Unlabel, EveryPixelOfADroppedColour) {
  LabelGrid g(4, 1, 0);
  g.set(1, 0, 1);
  g.set(2, 0, 2);
  tavelo::autodigitize::unlabel(g, std::vector<ColourIndex>{2, 0, 2});
  EXPECT_EQ(g.data, (std::vector<std::uint16_t>{kNoLabel, 1, kNoLabel, kNoLabel}));
}

// A badge: a band of label 1, four cells wide, round a fill of label 0 with a mark of
// label 2, on transparency; a speck of the fill colour sits outside the badge.
LabelGrid badge() {
  LabelGrid g(60, 60, kNoLabel);
  fill(g, 5, 5, 55, 55, 1);
  fill(g, 9, 9, 51, 51, 0);
  fill(g, 20, 20, 30, 30, 2);
  g.set(1, 1, 0);
  return g;
}

TEST(PatchVerdict, PhotosAreSewnWhole) {
  for (PatchMode mode : {PatchMode::Auto, PatchMode::On, PatchMode::Off}) {
    LabelGrid g = badge();
    std::vector<ColourIndex> dropped;
    const auto v = tavelo::autodigitize::patch_verdict(g, dropped, true, mode, 1.0);
    EXPECT_FALSE(v.patch);
    EXPECT_FALSE(v.looks_like_patch);
    if (mode == PatchMode::Off)
      EXPECT_FALSE(v.not_patch_reason);
    else
      EXPECT_EQ(v.not_patch_reason, "a photo is sewn whole");
    EXPECT_EQ(g, badge());
  }
}

TEST(PatchVerdict, AppliesAVerdictUnlessDetectionIsOff) {
  {
    LabelGrid g = badge();
    std::vector<ColourIndex> dropped;
    const auto v = tavelo::autodigitize::patch_verdict(g, dropped, false, PatchMode::Off, 1.0);
    EXPECT_TRUE(v.looks_like_patch);
    EXPECT_FALSE(v.patch);
    EXPECT_FALSE(v.not_patch_reason);
    EXPECT_EQ(g, badge());
    EXPECT_TRUE(dropped.empty());
  }
  for (PatchMode mode : {PatchMode::Auto, PatchMode::On}) {
    LabelGrid g = badge();
    std::vector<ColourIndex> dropped{0};  // already listed: not entered twice
    const auto v = tavelo::autodigitize::patch_verdict(g, dropped, false, mode, 1.0);
    ASSERT_TRUE(v.patch);
    EXPECT_TRUE(v.looks_like_patch);
    EXPECT_FALSE(v.not_patch_reason);
    EXPECT_EQ(v.patch->border, 1);
    EXPECT_EQ(v.patch->fill, 0);
    EXPECT_EQ(count_of(g, 0), 0u);  // the speck outside the badge too
    EXPECT_EQ(count_of(g, 1), 0u);  // the whole band
    EXPECT_EQ(count_of(g, 2), 100u);
    EXPECT_EQ(dropped, (std::vector<ColourIndex>{0}));
    for (std::uint32_t i : v.patch->band) EXPECT_EQ(g[i], kNoLabel);
  }
  {
    LabelGrid g = badge();
    std::vector<ColourIndex> dropped;
    tavelo::autodigitize::patch_verdict(g, dropped, false, PatchMode::Auto, 1.0);
    EXPECT_EQ(dropped, (std::vector<ColourIndex>{0}));
  }
  {
    LabelGrid g(60, 60, kNoLabel);  // a solid disc-like block is no patch
    fill(g, 10, 10, 50, 50, 3);
    std::vector<ColourIndex> dropped;
    const auto v = tavelo::autodigitize::patch_verdict(g, dropped, false, PatchMode::Auto, 1.0);
    EXPECT_FALSE(v.looks_like_patch);
    EXPECT_EQ(v.not_patch_reason, "its outer band doesn't close round the artwork");
    EXPECT_EQ(count_of(g, 3), 1600u);
  }
}

TEST(Threads, ListAndChoice) {
  using design::Thread;
  production::Palette chart{"Chart", "Acme", {}, "", 1};
  chart.threads = {{"0", "Nothing", {0, 0, 0}, {}, {}}, {"11", "Coal", {10, 10, 10}, {}, {}},
                   {"12", "Snow", {250, 250, 250}, {}, {}}};
  AutoOpts opts;
  // The chart's threads from its first matched row on, as the chart's own threads.
  const std::vector<Thread> list = tavelo::autodigitize::thread_list(opts, &chart);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], (Thread{"Coal", {10, 10, 10}, "11", "Acme", 0}));
  EXPECT_TRUE(tavelo::autodigitize::thread_list(opts, nullptr).empty());
  opts.fixed_threads = {Thread::make("Mine", {1, 2, 3})};
  EXPECT_EQ(tavelo::autodigitize::thread_list(opts, &chart), opts.fixed_threads);  // the chart is ignored

  // The person's choice applies within 10 units and keeps the thread's own colour.
  const Thread chosen{"Gold", {200, 160, 20}, "G1", "Brand", 3};
  const std::vector<ColourEdit> edits = {ColourEdit{ColourEdit::Drop{{0, 0, 0}}},
                                         ColourEdit{ColourEdit::UseThread{chosen, {250, 250, 250}}}};
  EXPECT_EQ(tavelo::autodigitize::thread_for({246, 246, 246}, edits, list), chosen);
  EXPECT_EQ(tavelo::autodigitize::thread_for({20, 20, 20}, edits, list).name, "Coal");
  EXPECT_EQ(tavelo::autodigitize::thread_for({20, 20, 20}, edits, {}), Thread::make("Black", {20, 20, 20}));
}

}  // namespace

}  // namespace choices_test
