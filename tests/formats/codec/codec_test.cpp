#include "formats/codec/codec.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <random>

#include "formats/codec/support.hpp"

namespace tavelo::formats {
namespace {

using namespace testing;
using stitch::plan::Meta;
using stitch::plan::PauseNote;

TEST(Deltas, FromTheOriginAndBetweenNeighbours) {
  const Pattern p = pattern({{5, -3, J}, {5, -3, S}, {8, 1, S}, {8, 1, T}, {8, 1, E}});
  const std::vector<Delta> expect{{5, -3, J}, {0, 0, S}, {3, 4, S}, {0, 0, T}, {0, 0, E}};
  EXPECT_EQ(deltas(p.stitches), expect);
  EXPECT_TRUE(deltas({}).empty());
}

TEST(Labels, KeepPrintableAsciiOnly) {
  EXPECT_EQ(filter_label("\x01\x7F" "ab, c~\xC3\xA9!"), "ab, c~!");
  EXPECT_EQ(filter_label(""), "");
}

// Every move of a pattern within `limit`, and no command record that moves.
void expect_fits(const Pattern& p, std::int32_t limit) {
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
  EXPECT_EQ(fit_moves(pattern({{121, -121, S}, {121, -121, E}}), dst_limit), std::nullopt);
  EXPECT_EQ(fit_moves(pattern({}), dst_limit), std::nullopt);
}

TEST(FitMoves, SplitsIntoEqualStepsOfTheSameKind) {
  Pattern p = pattern({{300, 0, J}, {300, 0, S}, {300, -243, S}, {300, -243, E}});
  using K = tavelo::stitch::StitchKind;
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
        if (at < p.stitches.size() && s == p.stitches[at]) ++at;
      }
      EXPECT_EQ(at, p.stitches.size());
    }
  }
}

TEST(Reader, PushSaturatesAndFinishAppendsOneEnd) {
  Reader r;
  r.push(2'000'000'000, -2'000'000'000, S);
  r.push(2'000'000'000, -2'000'000'000, J);
  EXPECT_EQ(r.x, std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(r.y, std::numeric_limits<std::int32_t>::min());
  r.push(0, 0, E);
  const Pattern p = std::move(r).finish();
  EXPECT_EQ(p.count(E), 1u);
  EXPECT_EQ(Reader{}.finish().stitches, (std::vector<Stitch>{{0, 0, E}}));
}

}  // namespace
}  // namespace tavelo::formats
