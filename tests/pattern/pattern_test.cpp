/*
 * Checks the stitch pattern: a list of commands at integer positions in tenths of a millimetre,
 * with one meta per record, one colour and thread per block, and pause notes that refer to records
 * by index. make() builds such a pattern from literals, and the tests then turn stops into colour
 * changes, split the pattern at its pauses, box it, or ask planned_fault whether it is well
 * formed. Records, metas, notes and colour lists must stay in step through all of this. The last
 * test runs random patterns through the checker, the conversion and the splitter together.
 */
#include "pattern/pattern.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace tavelo::pattern {
namespace {

constexpr Cmd S = Cmd::Stitch, J = Cmd::Jump, T = Cmd::Trim, P = Cmd::Stop, C = Cmd::ColorChange, E = Cmd::End;

const Colour red{{255, 0, 0}, "Red"};
const Colour blue{{0, 0, 255}, "Blue"};
const Colour green{{0, 255, 0}, "Green"};

// A planned-looking pattern: one record per command, full metas.
Pattern make(std::vector<Stitch> stitches, std::vector<Colour> colours = {}, std::vector<std::size_t> threads = {},
             std::vector<PauseNote> notes = {}) {
  Pattern p;
  p.stitches = std::move(stitches);
  // Each meta carries its record's index as the object number, so a test can tell which source
  // record a meta in a split piece came from.
  for (std::size_t i = 0; i < p.stitches.size(); ++i) p.metas.push_back({static_cast<std::uint32_t>(i), tavelo::StitchKind::Top});
  p.colours = std::move(colours);
  p.threads = std::move(threads);
  p.pause_notes = std::move(notes);
  return p;
}

// Records lie 10 units apart along x. The End check comes last in the loop, so the final record is
// an End even when a replaceable index falls on it.
std::vector<Stitch> line(std::size_t n, Cmd at5 = S, Cmd at9 = S, Cmd at14 = S) {
  std::vector<Stitch> s;
  for (std::size_t i = 0; i < n; ++i) {
    Cmd c = S;
    if (i == 5) c = at5;
    if (i == 9) c = at9;
    if (i == 14) c = at14;
    if (i + 1 == n) c = E;
    s.push_back({static_cast<std::int32_t>(i * 10), 0, c});
  }
  return s;
}

TEST(Units, ConversionRoundsHalvesAwayAndSaturates) {
  struct Case {
    double mm;
    std::int32_t units;
  };
  // One millimetre is ten units, so -0.05 is -0.5 units and rounds away from zero to -1.
  // Converting 1e12 or NaN straight to a 32-bit integer would be undefined behaviour, hence the
  // limits and the zero.
  const Case cases[] = {
      {12.34, 123},
      {-0.05, -1},
      {0.05, 1},
      {-0.04, 0},
      {1e12, std::numeric_limits<std::int32_t>::max()},
      {-1e12, std::numeric_limits<std::int32_t>::min()},
      {std::numeric_limits<double>::quiet_NaN(), 0},
      {std::numeric_limits<double>::infinity(), std::numeric_limits<std::int32_t>::max()},
  };
  for (const Case& c : cases) EXPECT_EQ(to_units(c.mm), c.units) << c.mm;
  EXPECT_DOUBLE_EQ(to_mm(123), 12.3);
  EXPECT_DOUBLE_EQ(to_mm(-1), -0.1);
}

TEST(Pauses, StopsAndNotedColourChanges) {
  // Stop at 5, colour changes at 9 and 14; only 14 has a note.
  const Pattern p = make(line(20, P, C, C), {red, blue, green}, {0, 1, 2}, {{14, "swap"}});
  // A stop is a pause with or without a note, while a colour change needs one: 9 is left out and
  // 14 is in.
  EXPECT_EQ(p.pauses(), (std::vector<std::size_t>{5, 14}));
  EXPECT_EQ(p.count(C), 2u);
  EXPECT_EQ(p.count(P), 1u);
  EXPECT_EQ(p.count(E), 1u);
}

TEST(StopsAsColourChanges, StopRepeatsTheBlockThread) {
  // Blocks A and B, a stop inside A with a note, a second stop inside B without one.
  Pattern p = make({{0, 0, S}, {10, 0, T}, {10, 0, P}, {20, 0, S}, {20, 0, T}, {20, 0, C}, {30, 0, S}, {30, 0, T},
                    {30, 0, P}, {40, 0, S}, {40, 0, E}},
                   {red, blue}, {3, 7}, {{2, "applique"}});
  // Each stop opens a new block, so it needs an entry in both lists, repeated from the block it
  // interrupts: the stop at 2 repeats red and 3, the one at 8 repeats blue and 7.
  const Pattern q = p.stops_as_color_changes();
  EXPECT_EQ(q.count(P), 0u);
  EXPECT_EQ(q.count(C), 3u);
  EXPECT_EQ(q.stitches[2].cmd, C);
  EXPECT_EQ(q.colours, (std::vector<Colour>{red, red, blue, blue}));
  EXPECT_EQ(q.threads, (std::vector<std::size_t>{3, 3, 7, 7}));
  // Commands are replaced in place and no record is added, so metas and note indices carry over
  // unchanged.
  EXPECT_EQ(q.metas, p.metas);
  EXPECT_EQ(q.pause_notes, p.pause_notes);
  // The stop with a note stays a pause; the one without becomes a plain thread change.
  EXPECT_EQ(p.pauses(), (std::vector<std::size_t>{2, 8}));
  EXPECT_EQ(q.pauses(), (std::vector<std::size_t>{2}));
}

TEST(StopsAsColourChanges, StopInsideTheFirstBlock) {
  // Blocks A and B with a stop inside A: colours A, A, B and threads likewise.
  const Pattern p = make({{0, 0, S}, {0, 0, T}, {0, 0, P}, {5, 0, S}, {5, 0, T}, {5, 0, C}, {9, 0, S}, {9, 0, E}},
                         {red, blue}, {4, 8});
  // No colour change precedes the stop, so it lies in block 0. Red is repeated right after itself
  // and blue moves from position 1 to 2.
  const Pattern q = p.stops_as_color_changes();
  EXPECT_EQ(q.colours, (std::vector<Colour>{red, red, blue}));
  EXPECT_EQ(q.threads, (std::vector<std::size_t>{4, 4, 8}));
  EXPECT_EQ(q.stitches[2].cmd, C);
  EXPECT_EQ(q.count(P), 0u);
  EXPECT_EQ(q.count(C), 2u);
}

TEST(StopsAsColourChanges, ShortSourceListsAddOnlyWhatExists) {
  // The stop lies in block 1, after one colour change, but the only colour is for block 0. There
  // is nothing to repeat, so the lists keep their lengths.
  const Pattern p = make({{0, 0, S}, {0, 0, C}, {0, 0, P}, {0, 0, E}}, {red}, {});
  const Pattern q = p.stops_as_color_changes();
  EXPECT_EQ(q.colours, (std::vector<Colour>{red}));
  EXPECT_TRUE(q.threads.empty());
}

TEST(Split, NoPauseGivesOnePieceWithEndReappended) {
  const Pattern p = make({{10, 10, S}, {20, 10, S}, {20, 10, E}}, {red}, {0});
  const auto pieces = p.split_at_pauses(false);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].stitches, p.stitches);
  // The End is written anew, so its meta is a command entry without an object, not the source's.
  EXPECT_EQ(pieces[0].metas.back(), (Meta{no_object, kind_command}));
  EXPECT_EQ(pieces[0].colours, p.colours);
  EXPECT_EQ(pieces[0].threads, p.threads);
}

TEST(Split, LeadInSteps) {
  struct Case {
    Stitch first;
    std::vector<Stitch> jumps;
  };
  // A piece starts at (0, 0), and a first stitch too far away is approached in equal steps, as
  // many as its longer axis needs. 121 units fit in one step and 242 take two. For (-250, 40)
  // three steps put jumps at one and two thirds, rounded to (-83, 13) and (-167, 27); the stitch
  // itself is the third.
  const Case cases[] = {
      {{300, 0, S}, {{100, 0, J}, {200, 0, J}}},
      {{121, -50, S}, {}},
      {{-250, 40, S}, {{-83, 13, J}, {-167, 27, J}}},
      {{-242, 0, S}, {{-121, 0, J}}},
      {{0, 0, S}, {}},
  };
  for (const Case& c : cases) {
    const Pattern p = make({c.first, {c.first.x, c.first.y, E}});
    const auto pieces = p.split_at_pauses(false);
    ASSERT_EQ(pieces.size(), 1u);
    std::vector<Stitch> expect = c.jumps;
    expect.push_back(c.first);
    expect.push_back({c.first.x, c.first.y, E});
    EXPECT_EQ(pieces[0].stitches, expect);
    ASSERT_EQ(pieces[0].metas.size(), expect.size());
    // Lead-in jumps belong to no object, and the first stitch keeps its own meta behind them.
    for (std::size_t i = 0; i < c.jumps.size(); ++i) EXPECT_EQ(pieces[0].metas[i], (Meta{no_object, kind_travel}));
    EXPECT_EQ(pieces[0].metas[c.jumps.size()], p.metas[0]);
  }
}

TEST(Split, ReturnToStart) {
  const Pattern p = make({{250, -40, S}, {250, -40, E}});
  // Unlike the lead-in, the return ends in a jump of its own at (0, 0), and the End then sits
  // there too.
  const auto pieces = p.split_at_pauses(true);
  ASSERT_EQ(pieces.size(), 1u);
  // The lead-in takes (250, -40) in 3 steps; the return is (167, -27), (83, -13), (0, 0).
  const std::vector<Stitch> expect{{83, -13, J}, {167, -27, J}, {250, -40, S}, {167, -27, J},
                                   {83, -13, J}, {0, 0, J},     {0, 0, E}};
  EXPECT_EQ(pieces[0].stitches, expect);
  EXPECT_EQ(pieces[0].metas[3], (Meta{no_object, kind_travel}));
  EXPECT_EQ(pieces[0].metas.back(), (Meta{no_object, kind_command}));
}

TEST(Split, PauseRecordBelongsToNoPiece) {
  std::vector<Stitch> s;
  for (int i = 0; i < 30; ++i) s.push_back({i, 0, i == 10 ? P : (i == 29 ? E : S)});
  const Pattern p = make(s, {red}, {0});
  const auto pieces = p.split_at_pauses(false);
  ASSERT_EQ(pieces.size(), 2u);
  ASSERT_EQ(pieces[0].stitches.size(), 11u);  // records 0..9 and the End
  ASSERT_EQ(pieces[1].stitches.size(), 19u);  // records 11..28 and the End
  EXPECT_EQ(pieces[0].stitches[9], s[9]);
  EXPECT_EQ(pieces[1].stitches[0], s[11]);
  EXPECT_EQ(pieces[1].stitches[17], s[28]);
  // The source End was at x = 29. The piece's End takes the position of the last record kept, 28.
  EXPECT_EQ(pieces[1].stitches[18], (Stitch{28, 0, E}));
  EXPECT_EQ(pieces[1].metas[0], p.metas[11]);
  // A stop does not change thread, so both pieces begin with the same colour.
  EXPECT_EQ(pieces[0].colours, (std::vector<Colour>{red}));
  EXPECT_EQ(pieces[1].colours, (std::vector<Colour>{red}));
}

TEST(Split, AdjacentPausesGiveNoEmptyPiece) {
  const Pattern p = make({{1, 0, S}, {1, 0, T}, {1, 0, P}, {1, 0, P}, {2, 0, S}, {2, 0, E}});
  // Nothing lies between the pauses at 2 and 3, so that section gives no piece.
  EXPECT_EQ(p.split_at_pauses(false).size(), 2u);
  // A section of only jumps sews nothing and is dropped.
  const Pattern q = make({{1, 0, S}, {1, 0, P}, {5, 0, J}, {5, 0, P}, {2, 0, S}, {2, 0, E}});
  EXPECT_EQ(q.split_at_pauses(true).size(), 2u);
}

TEST(Split, ColourSlicesAndNotes) {
  // Blocks red | blue (noted pause at 4) | green; the plain colour change at 7 stays inside.
  const Pattern p = make({{1, 0, S}, {1, 0, T}, {1, 0, C}, {2, 0, S}, {2, 0, C}, {3, 0, S}, {3, 0, T}, {3, 0, C},
                          {4, 0, S}, {4, 0, E}},
                         {red, blue, green, red}, {0, 1, 2, 0}, {{4, "hoop"}});
  // The noted colour change at 4 is a pause, so it is cut out, but it still advances the colour:
  // the second piece starts at entry 2, green. The change at 7 then brings in entry 3.
  const auto pieces = p.split_at_pauses(false);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].colours, (std::vector<Colour>{red, blue}));
  EXPECT_EQ(pieces[0].threads, (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(pieces[1].colours, (std::vector<Colour>{green, red}));
  // The note sits on the pause record, which no piece contains, so it goes too.
  EXPECT_TRUE(pieces[0].pause_notes.empty());
  EXPECT_TRUE(pieces[1].pause_notes.empty());
}

TEST(Split, NotesInsideAPieceShiftByTheLeadIn) {
  // A note on a plain record (only a reader or a hand-made list has that) moves with it.
  Pattern p = make({{300, 0, S}, {310, 0, S}, {310, 0, E}}, {}, {}, {{1, "look"}});
  // A note on a stitch does not make it a pause, so the pattern stays in one piece.
  const auto pieces = p.split_at_pauses(false);
  ASSERT_EQ(pieces.size(), 1u);
  ASSERT_EQ(pieces[0].pause_notes.size(), 1u);
  EXPECT_EQ(pieces[0].pause_notes[0].index, 3u);  // 1 - 0 + two lead-in jumps
}

TEST(Split, MissingMetasGetCommandEntries) {
  Pattern p = make({{1, 0, S}, {2, 0, S}, {2, 0, E}});
  // Pieces must have one meta per record even when the source has none.
  p.metas.clear();
  const auto pieces = p.split_at_pauses(false);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].metas, (std::vector<Meta>(3, Meta{no_object, kind_command})));
}

TEST(Split, ExtremePositionsStayInRange) {
  // Far enough out that x * i overflows 32 bits in the step arithmetic.
  const std::int32_t big = 2'000'000;
  const std::int32_t small = -1'999'999;
  const Pattern p = make({{big, small, S}, {big, small, E}});
  const auto pieces = p.split_at_pauses(true);
  ASSERT_EQ(pieces.size(), 1u);
  const auto& s = pieces[0].stitches;
  std::int64_t px = 0, py = 0;
  // Walks every record from the origin, so lead-in, sewing and return are all held to the step
  // limit on each axis. The previous position is 64 bits wide, which keeps the subtraction from
  // overflowing.
  for (const Stitch& r : s) {
    EXPECT_LE(std::llabs(r.x - px), max_step);
    EXPECT_LE(std::llabs(r.y - py), max_step);
    px = r.x;
    py = r.y;
  }
  EXPECT_EQ(s.back(), (Stitch{0, 0, E}));
}

TEST(Bounds, CoverStitchesAndJumpsOnly) {
  EXPECT_EQ(make({{0, 0, E}}).bounds(), (Bounds{0, 0, 0, 0}));
  EXPECT_EQ(make({{50, 50, T}, {-9, 9, C}, {5, 5, E}}).bounds(), (Bounds{0, 0, 0, 0}));
  // The trim at 100 and the colour change at -500 do not count. The jump to -30 does, as it lies
  // between two stitches.
  const Pattern p = make({{10, -5, S}, {-30, 7, J}, {100, 100, T}, {-500, 0, C}, {3, 40, S}, {3, 40, E}});
  EXPECT_EQ(p.bounds(), (Bounds{-30, -5, 10, 40}));
}

TEST(Bounds, LeaveOutTheJumpsFromAndBackToTheHoopCentre) {
  // Lettering placed up and left of the centre, entered and left by jumps from (0, 0).
  const Pattern placed = make({{-200, -150, J}, {-431, -421, J}, {-431, -421, S}, {313, -302, S},
                               {313, -302, T}, {0, 0, J}, {0, 0, E}});
  // Counting the first jump would raise the top edge from -302 to -150, and the way back to the
  // centre would raise it to 0.
  EXPECT_EQ(placed.bounds(), (Bounds{-431, -421, 313, -302}));
  // The jump to where sewing starts counts: a drawing starts its thread there.
  EXPECT_EQ(make({{-100, 0, J}, {0, 0, T}, {0, 0, S}, {0, 0, E}}).bounds(), (Bounds{-100, 0, 0, 0}));
  // A jump between two stitches still counts, though nothing is sewn where it lands.
  EXPECT_EQ(make({{0, 0, S}, {90, 90, J}, {10, 0, S}, {10, 0, E}}).bounds(), (Bounds{0, 0, 90, 90}));
  // Nothing sewn: the jumps are all there is to box.
  EXPECT_EQ(make({{-20, 5, J}, {40, -5, J}, {40, -5, E}}).bounds(), (Bounds{-20, -5, 40, 5}));
}

TEST(Invariants, CheckerAcceptsPlannedShapesAndNamesFaults) {
  EXPECT_EQ(planned_fault(make({{0, 0, E}})), std::nullopt);
  Pattern good = make({{1, 0, S}, {1, 0, T}, {1, 0, C}, {2, 0, S}, {2, 0, E}}, {red, blue}, {0, 1});
  EXPECT_EQ(planned_fault(good), std::nullopt);
  // A colour change must come after a trim; here the trim is missing.
  Pattern no_trim = make({{1, 0, S}, {1, 0, C}, {2, 0, S}, {2, 0, E}}, {red, blue}, {0, 1});
  EXPECT_TRUE(planned_fault(no_trim).has_value());
  Pattern two_ends = make({{1, 0, E}, {1, 0, E}});
  EXPECT_TRUE(planned_fault(two_ends).has_value());
  // Two blocks need two colours, so dropping one is a fault.
  Pattern colours_off = good;
  colours_off.colours.pop_back();
  EXPECT_TRUE(planned_fault(colours_off).has_value());
  Pattern bad_note = good;
  // Record 3 is a stitch, and a planned pattern may carry notes on its pause commands but not
  // there.
  bad_note.pause_notes = {{3, "x"}};
  EXPECT_TRUE(planned_fault(bad_note).has_value());
}

TEST(Invariants, SplitPiecesOfRandomPlannedPatternsKeepThem) {
  // A fixed seed and plain remainders, not library distributions, whose results may differ between
  // implementations, give the same patterns everywhere.
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    Pattern p;
    std::vector<Colour> palette{red, blue, green};
    std::int32_t x = 0, y = 0;
    p.colours.push_back(palette[0]);
    p.threads.push_back(0);
    const int n = 1 + static_cast<int>(rng() % 60);
    for (int i = 0; i < n; ++i) {
      const auto r = static_cast<unsigned>(rng() % 10);
      if (r < 7) {
        // The remainder runs from 0 to 242, so each move is -121..121 per axis and fits in one
        // step.
        x += static_cast<std::int32_t>(rng() % 243) - 121;
        y += static_cast<std::int32_t>(rng() % 243) - 121;
        p.stitches.push_back({x, y, S});
      } else {
        // The trim comes first because the checker demands one before a colour change. Of the
        // three draws left, 7 gives a stop and 8 or 9 a colour change.
        p.stitches.push_back({x, y, T});
        const bool stop = r == 7;
        p.stitches.push_back({x, y, stop ? P : C});
        if (!stop) {
          p.colours.push_back(palette[p.colours.size() % 3]);
          p.threads.push_back(p.threads.size());
        }
        // The index is that of the stop or change just added. About half get a note, so the colour
        // changes include both pauses and plain ones.
        if (rng() % 2) p.pause_notes.push_back({p.stitches.size() - 1, "note"});
      }
    }
    p.stitches.push_back({x, y, E});
    p.metas.assign(p.stitches.size(), Meta{0, tavelo::StitchKind::Top});
    // The source is checked before use, so a failure further down points at the conversion or the
    // split and not at the generator.
    ASSERT_EQ(planned_fault(p), std::nullopt);
    const Pattern q = p.stops_as_color_changes();
    // Each colour change starts one more block, including those that were stops.
    ASSERT_EQ(q.colours.size(), q.count(C) + 1);
    for (const Pattern& piece : p.split_at_pauses(true)) {
      ASSERT_EQ(piece.stitches.back().cmd, E);
      ASSERT_EQ(piece.count(E), 1u);
      ASSERT_EQ(piece.metas.size(), piece.stitches.size());
      // With the return asked for, the record before the End must be at the origin. A piece holds
      // at least one stitch besides its End, so the index is in range.
      ASSERT_EQ(piece.stitches[piece.stitches.size() - 2].x, 0);
      ASSERT_EQ(piece.stitches[piece.stitches.size() - 2].y, 0);
      ASSERT_EQ(piece.count(P), 0u);
      ASSERT_GE(piece.count(S), 1u);
    }
  }
}

}  // namespace
}  // namespace tavelo::pattern
