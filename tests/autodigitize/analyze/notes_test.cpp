/*
 * Checks the sentences that tell the user what the analysis changed or left out. Regions are
 * reduced to a kind and a width, and whole strings are compared, so singular and plural forms,
 * rounding and the order of the notes all count. Nothing to report means an empty list, or an
 * empty optional for the inner paper note.
 */
#include "autodigitize/analyze/notes.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace tavelo::autodigitize;

namespace {

// Both kind fields get the same value, so the expected notes don't depend on which of them is
// read.
Region part(RegionKind kind, double width) {
  Region r;
  r.kind = kind;
  r.auto_kind = kind;
  r.width = width;
  return r;
}

TEST(AnalysisNotes, CountsAndWordings) {
  struct Case {
    std::string name;
    std::uint64_t specks;
    double speck_area;
    std::vector<Region> regions;
    std::vector<std::string> want;
  };
  // Limits are exclusive. Under 0.5 mm a region is a detail unless it is skipped; a run from 0.5
  // up to but not including 1 mm is a line, so no region counts twice. An area of 0.25 is an exact
  // tie in binary and prints as 0.2, the even digit.
  const std::vector<Case> cases = {
      {"nothing to say", 0, 1.0, {part(RegionKind::Fill, 3.0), part(RegionKind::Run, 1.0)}, {}},
      {"one speck", 1, 1.0, {}, {"1 speck under 1.0 mm\u00b2 took the colour around it."}},
      {"four specks", 4, 0.5, {}, {"4 specks under 0.5 mm\u00b2 took the colour around them."}},
      {"rounded speck area", 2, 0.25, {}, {"2 specks under 0.2 mm\u00b2 took the colour around them."}},
      {"two details, a skipped part not counted",
       0,
       1.0,
       {part(RegionKind::Run, 0.3), part(RegionKind::Fill, 0.3), part(RegionKind::Skip, 0.3)},
       {"2 details under 0.5 mm wide are too small to sew cleanly; they're sewn as a single run."}},
      {"one detail",
       0,
       1.0,
       {part(RegionKind::Satin, 0.49)},
       {"1 detail under 0.5 mm wide is too small to sew cleanly; it's sewn as a single run."}},
      {"a run exactly 0.5 wide is a line",
       0,
       1.0,
       {part(RegionKind::Run, 0.5)},
       {"1 line under 1 mm wide is too narrow for satin, so it's sewn as runs along the middle."}},
      {"two lines; a fill that narrow is no line",
       0,
       1.0,
       {part(RegionKind::Run, 0.6), part(RegionKind::Run, 0.99), part(RegionKind::Fill, 0.7)},
       {"2 lines under 1 mm wide are too narrow for satin, so they're sewn as runs along the middle."}},
      {"all three in order",
       3,
       1.0,
       {part(RegionKind::Run, 0.7), part(RegionKind::Run, 0.2)},
       {"3 specks under 1.0 mm\u00b2 took the colour around them.",
        "1 detail under 0.5 mm wide is too small to sew cleanly; it's sewn as a single run.",
        "1 line under 1 mm wide is too narrow for satin, so it's sewn as runs along the middle."}},
  };
  // Comparing whole lists also fixes the order: specks, then details, then lines.
  for (const Case& c : cases) EXPECT_EQ(tavelo::autodigitize::analysis_notes(c.specks, c.speck_area, c.regions), c.want) << c.name;
}

TEST(DroppedNotes, NameEveryUnsewnColourOnce) {
  const std::vector<tavelo::design::Thread> threads = {tavelo::design::Thread::make("White", {255, 255, 255}),
                                               tavelo::design::Thread::make("Red", {200, 0, 0}),
                                               tavelo::design::Thread::make("Navy", {0, 0, 90})};
  using V = std::vector<std::string>;
  EXPECT_EQ(dropped_notes(std::nullopt, {}, threads), V{});
  // Index 0 is both the backdrop and in the unsewn list, yet White gets just the backdrop's
  // sentence. Navy, listed twice, is named once, and Red, in neither, is not named.
  EXPECT_EQ(dropped_notes(ColourIndex{0}, std::vector<ColourIndex>{2, 0, 2}, threads),
            (V{"The White round the artwork is taken as the fabric, so it isn't sewn.", "The Navy isn't sewn, as asked."}));
}

TEST(InnerPaperNote, OneNoteForThePaperInsideTheArt) {
  struct Case {
    std::size_t open, sewn;
    const char* want;
  };
  // A count of zero drops its half of the sentence, and with both at zero there is no note. One
  // place takes the singular, independently for each half.
  const Case cases[] = {
      {4, 1, "The White inside the artwork is left open where it is a hole through it (4 places) and sewn where it "
             "is part of the subject (1 place)."},
      {1, 0, "The White inside the artwork is left open where it is a hole through it (1 place)."},
      {0, 2, "The White inside the artwork is sewn where it is part of the subject (2 places)."},
  };
  for (const Case& c : cases) EXPECT_EQ(inner_paper_note(c.open, c.sewn, "White"), c.want);
  EXPECT_FALSE(inner_paper_note(0, 0, "White"));
}

}  // namespace
