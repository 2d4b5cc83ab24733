/*
 * Tests the shared steps between a stitch list and a file: turning positions into moves, splitting
 * moves beyond a format's limit, counting records and building a pattern from relative moves.
 * Hand-written cases first pin down what fit_moves returns. The Fitting test then uses it as the
 * reference for the functions that do the same without a copy. Random patterns come from fixed
 * seeds, so a failure repeats with the same data.
 */
#include "formats/codec/codec.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <random>

#include "formats/codec/support.hpp"

namespace tavelo::formats {
namespace {

using namespace testing;
using pattern::Meta;
using pattern::PauseNote;

// Positions are absolute and the first move counts from (0, 0), so {5, -3} stays as it is, while
// {8, 1} after {5, -3} becomes {3, 4}.
TEST(Deltas, FromTheOriginAndBetweenNeighbours) {
  const Pattern p = pattern({{5, -3, J}, {5, -3, S}, {8, 1, S}, {8, 1, T}, {8, 1, E}});
  const std::vector<Delta> expect{{5, -3, J}, {0, 0, S}, {3, 4, S}, {0, 0, T}, {0, 0, E}};
  EXPECT_EQ(deltas(p.stitches), expect);
  EXPECT_TRUE(deltas({}).empty());
}

TEST(Labels, KeepPrintableAsciiOnly) {
  // The literal is split after \x7F because a and b are hex digits and would be read as part of
  // the escape. The accented letter is two bytes in UTF-8, and both are dropped.
  EXPECT_EQ(filter_label("\x01\x7F" "ab, c~\xC3\xA9!"), "ab, c~!");
  EXPECT_EQ(filter_label(""), "");
}

// Every move of a pattern within `limit`, and no command record that moves.
void expect_fits(const Pattern& p, std::int32_t limit) {
  // 64 bits, since two 32-bit positions can lie further apart than 32 bits hold.
  std::int64_t px = 0, py = 0;
  for (const Stitch& s : p.stitches) {
    const std::int64_t dx = s.x - px, dy = s.y - py;
    if (s.cmd == S || s.cmd == J) {
      EXPECT_LE(std::max(std::llabs(dx), std::llabs(dy)), limit);
    } else {
      EXPECT_EQ(dx, 0);
      EXPECT_EQ(dy, 0);
    }
    px = s.x;
    py = s.y;
  }
}

TEST(FitMoves, PlannedPatternsAreLeftAlone) {
  EXPECT_EQ(fit_moves(small_design(), dst_limit), std::nullopt);
  // A move of exactly the limit on both axes still fits: each axis is measured by itself, not the
  // diagonal.
  EXPECT_EQ(fit_moves(pattern({{121, -121, S}, {121, -121, E}}), dst_limit), std::nullopt);
  EXPECT_EQ(fit_moves(pattern({}), dst_limit), std::nullopt);
}

TEST(FitMoves, SplitsIntoEqualStepsOfTheSameKind) {
  // The stitch of 243 is one unit more than two steps of 121 cover, so it becomes three of 81; the
  // jump of 300 becomes three of 100.
  Pattern p = pattern({{300, 0, J}, {300, 0, S}, {300, -243, S}, {300, -243, E}});
  using K = tavelo::StitchKind;
  // Metas run parallel to the records. Each step of a split record repeats its meta, or the later
  // metas would describe the wrong stitches.
  p.metas = {{1, K::Travel}, {1, K::Tie}, {2, K::FoamCap}, {3, K::Tie}};
  const auto fitted = fit_moves(p, dst_limit);
  ASSERT_TRUE(fitted);
  const std::vector<Stitch> expect{{100, 0, J}, {200, 0, J}, {300, 0, J}, {300, 0, S},
                                   {300, -81, S}, {300, -162, S}, {300, -243, S}, {300, -243, E}};
  EXPECT_EQ(fitted->stitches, expect);
  const std::vector<Meta> metas{{1, K::Travel}, {1, K::Travel}, {1, K::Travel}, {1, K::Tie},
                                {2, K::FoamCap}, {2, K::FoamCap}, {2, K::FoamCap}, {3, K::Tie}};
  EXPECT_EQ(fitted->metas, metas);
  expect_fits(*fitted, dst_limit);
}

TEST(FitMoves, MovingCommandsAreReachedByJumps) {
  // A JEF colour change with its own move, an EXP-style trim away from the needle.
  Pattern p = pattern({{10, 0, S}, {20, 5, C}, {20, 5, S}, {400, 5, T}, {400, 5, E}}, {{{1, 2, 3}, "a"}});
  // A note names its record by index, so added jumps shift it: the colour change goes from 1 to 2
  // behind one jump, the trim from 3 to 7 behind four.
  p.pause_notes = {{1, "note"}, {3, "odd"}};
  const auto fitted = fit_moves(p, exp_limit);
  ASSERT_TRUE(fitted);
  const std::vector<Stitch> expect{{10, 0, S},  {20, 5, J},  {20, 5, C},  {20, 5, S}, {147, 5, J},
                                   {273, 5, J}, {400, 5, J}, {400, 5, T}, {400, 5, E}};
  EXPECT_EQ(fitted->stitches, expect);
  EXPECT_EQ(fitted->pause_notes, (std::vector<PauseNote>{{2, "note"}, {7, "odd"}}));
  EXPECT_EQ(fitted->colours, p.colours);
  EXPECT_TRUE(fitted->metas.empty());
  expect_fits(*fitted, exp_limit);
}

TEST(FitMoves, ExtremeMovesStayExactAndInRange) {
  // From this y to 7 is 2147483655 units, more than a signed 32-bit difference can hold.
  const std::int32_t lo = std::numeric_limits<std::int32_t>::min();
  const Pattern p = pattern({{2'000'000, lo, J}, {-2'000'000, 7, S}, {-2'000'000, 7, E}});
  const auto fitted = fit_moves(p, pec_limit);
  ASSERT_TRUE(fitted);
  expect_fits(*fitted, pec_limit);
  EXPECT_EQ(fitted->stitches.back(), p.stitches.back());
}

TEST(FitMoves, RandomLongMovesAlwaysFit) {
  std::mt19937 rng(3);
  for (const std::int32_t limit : {dst_limit, exp_limit, pec_limit, dsb_limit}) {
    for (int round = 0; round < 50; ++round) {
      Pattern p;
      for (int i = 0; i < 40; ++i) {
        const Cmd cmd = static_cast<Cmd>(rng() % 5);
        p.stitches.push_back(
            {static_cast<std::int32_t>(rng() % 20001) - 10000, static_cast<std::int32_t>(rng() % 20001) - 10000, cmd});
      }
      p.stitches.push_back({0, 0, E});
      const auto fitted = fit_moves(p, limit);
      ASSERT_TRUE(fitted);
      expect_fits(*fitted, limit);
      // Every original record survives, in order, at its own position.
      std::size_t at = 0;
      for (const Stitch& s : fitted->stitches) {
        // Added steps are passed over; at moves on when the next original record turns up, so it
        // reaches the end if the originals are a subsequence of the fitted list.
        if (at < p.stitches.size() && s == p.stitches[at]) ++at;
      }
      EXPECT_EQ(at, p.stitches.size());
    }
  }
}

// Patterns as readers and the plan make them, and as they should not: long moves,
// commands that move, several Ends, records after the End, far travels.
std::vector<Pattern> awkward_patterns() {
  std::vector<Pattern> out{
      pattern({}),
      pattern({{0, 0, E}}),
      pattern({{5, 5, E}}),                                  // an End that moves from the origin
      pattern({{10, 0, S}, {400, 0, E}}),                    // one that moves far
      pattern({{10, 0, S}, {10, 0, E}, {10, 0, E}}),         // two Ends
      pattern({{10, 0, S}, {10, 0, E}, {300, 9, E}}),        // the second one moves
      pattern({{10, 0, S}, {10, 0, E}, {40, 40, S}, {40, 40, J}}),  // records after the End
      pattern({{0, 0, T}, {0, 0, C}, {0, 0, P}}),            // nothing sewn
      pattern({{90000, -90000, J}, {-90000, 90000, S}, {-90000, 90000, E}}),  // far across
      small_design(),
  };
  std::mt19937 rng(17);
  for (int round = 0; round < 60; ++round) {
    Pattern p;
    std::int32_t x = 0, y = 0;
    // Every third round has moves of up to 3000 units per axis, which take many steps. The others
    // stay within 130, just above DST's 121, so short and slightly too long moves mix.
    const int reach = round % 3 == 0 ? 3000 : 130;
    for (int i = 0; i < 200; ++i) {
      x += static_cast<std::int32_t>(rng() % static_cast<std::uint32_t>(2 * reach + 1)) - reach;
      y += static_cast<std::int32_t>(rng() % static_cast<std::uint32_t>(2 * reach + 1)) - reach;
      p.stitches.push_back({x, y, static_cast<Cmd>(rng() % 6)});
    }
    out.push_back(p);
  }
  return out;
}

// The box a file header gives: every move of the frame, the jumps from and back to the
// hoop centre among them, where the pattern's own box leaves those out.
pattern::Bounds every_move(const Pattern& p) {
  // The box starts inside out, so the first stitch or jump sets all four sides. With neither,
  // min_x stays above max_x and the default box is returned.
  pattern::Bounds b{std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max(),
                    std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::min()};
  for (const pattern::Stitch& s : p.stitches) {
    if (s.cmd != Cmd::Stitch && s.cmd != Cmd::Jump) continue;
    b = {std::min(b.min_x, s.x), std::min(b.min_y, s.y), std::max(b.max_x, s.x), std::max(b.max_y, s.y)};
  }
  return b.min_x > b.max_x ? pattern::Bounds{} : b;
}

TEST(Fitting, StreamSummaryAndRecordsAgreeWithTheFittedCopy) {
  // each_fitted, summarize_fitted and each_record are fit_moves without the copy: the
  // records, the moves, the counts, the extents and the last record must be the copy's.
  for (const std::int32_t limit : {dst_limit, exp_limit, dsb_limit, pec_limit}) {
    for (const Pattern& p : awkward_patterns()) {
      const auto copy = fit_moves(p, limit);
      const Pattern& fitted = copy ? *copy : p;
      std::vector<Stitch> streamed;
      std::vector<Delta> moves;
      std::size_t fitted_records = 0;
      // The first callback receives each resulting record with its move, the second is called for
      // records that had to be fitted. No such call must mean the same as nullopt from fit_moves.
      each_fitted(
          p.stitches, limit,
          [&](const Stitch& s, const Delta& d) {
            streamed.push_back(s);
            moves.push_back(d);
          },
          [&](std::size_t) { ++fitted_records; });
      EXPECT_EQ(fitted_records > 0, copy.has_value());
      EXPECT_EQ(streamed, fitted.stitches);
      EXPECT_EQ(moves, deltas(fitted.stitches));

      const Summary s = summarize_fitted(p.stitches, limit);
      const Summary plain = summarize(fitted.stitches);
      EXPECT_EQ(s.as_they_are(), !copy.has_value());
      // The list of fitted records is limited to fit_list_size entries; for a pattern with more,
      // fit_at is not compared.
      EXPECT_EQ(s.fit_listed, fitted_records <= Summary::fit_list_size);
      if (s.fit_listed) {
        EXPECT_EQ(s.fit_at.size(), fitted_records);
      }
      EXPECT_EQ(s.records, fitted.stitches.size());
      EXPECT_EQ(s.bounds, every_move(fitted));
      EXPECT_EQ(s.last_not_end, plain.last_not_end);
      for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(s.count(static_cast<Cmd>(c)), fitted.count(static_cast<Cmd>(c))) << c;
        EXPECT_EQ(s.count_before_end(static_cast<Cmd>(c)), plain.count_before_end(static_cast<Cmd>(c))) << c;
      }
      // The last record that is not End, found by walking the copy.
      std::optional<Stitch> last;
      for (const Stitch& r : fitted.stitches) {
        if (r.cmd != E) last = r;
      }
      EXPECT_EQ(s.last_not_end, last);

      std::vector<Stitch> recorded;
      std::vector<Delta> recorded_moves;
      each_record(encoding_of(p, limit), limit, [&](const Stitch& r, const Delta& d) {
        recorded.push_back(r);
        recorded_moves.push_back(d);
      });
      EXPECT_EQ(recorded, streamed);
      EXPECT_EQ(recorded_moves, moves);
    }
  }
}

TEST(Fitting, CountsBeforeTheFirstEnd) {
  // The whole list has two stitches, but before_end stops at index 3 and so misses the second
  // stitch and the trim.
  const Summary s = summarize(pattern({{0, 0, S}, {0, 0, J}, {0, 0, C}, {0, 0, E}, {0, 0, S}, {0, 0, T}, {0, 0, E}}).stitches);
  EXPECT_EQ(s.records, 7u);
  EXPECT_EQ(s.count(S), 2u);
  EXPECT_EQ(s.count(E), 2u);
  // Slots follow the numeric value of Cmd: stitch and jump fill slots 0 and 1, the colour change
  // slot 4.
  const std::array<std::size_t, 6> before{1, 1, 0, 0, 1, 0};
  EXPECT_EQ(s.before_end, before);
  // Without an End every record counts.
  EXPECT_EQ(summarize(pattern({{0, 0, S}, {0, 0, T}}).stitches).count_before_end(T), 1u);
}

TEST(Reader, PushSaturatesAndFinishAppendsOneEnd) {
  Reader r;
  // push takes relative moves. Two of 2000000000 add up to 4000000000, above the 32-bit maximum of
  // 2147483647, so the position stops at the edge instead of wrapping.
  r.push(2'000'000'000, -2'000'000'000, S);
  r.push(2'000'000'000, -2'000'000'000, J);
  EXPECT_EQ(r.x, std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(r.y, std::numeric_limits<std::int32_t>::min());
  r.push(0, 0, E);
  // finish adds an End when there is none, as the empty Reader shows, and leaves the one pushed
  // here alone.
  const Pattern p = std::move(r).finish();
  EXPECT_EQ(p.count(E), 1u);
  EXPECT_EQ(Reader{}.finish().stitches, (std::vector<Stitch>{{0, 0, E}}));
}

}  // namespace
}  // namespace tavelo::formats
