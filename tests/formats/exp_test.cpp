/*
 * Pins the EXP byte encoding through tables of patterns and bytes, one set for writing and one for
 * reading. Stitches hold absolute positions, while records hold signed one-byte moves with y
 * negated, so a first stitch at (3, -2) is 03 02.
 */
#include "formats/exp.hpp"

#include <gtest/gtest.h>

#include "support.hpp"

namespace tavelo::formats {
namespace {

using namespace testing;

TEST(ExpWrite, Records) {
  struct Case {
    Pattern pattern;
    Bytes bytes;
  };
  // In the jump to (-5, 4), FB is -5 and FC is -4, the negated y. The end mark adds no bytes, so a
  // pattern holding nothing else gives an empty file.
  const Case cases[] = {
      {pattern({{3, -2, S}, {3, -2, E}}), {0x03, 0x02}},
      {pattern({{-5, 4, J}, {-5, 4, E}}), {0x80, 0x04, 0xFB, 0xFC}},
      {pattern({{0, 0, T}, {0, 0, E}}), {0x80, 0x80, 0x07, 0x00}},
      {pattern({{0, 0, C}, {0, 0, P}, {0, 0, E}}), {0x80, 0x01, 0x00, 0x00, 0x80, 0x01, 0x00, 0x00}},
      {pattern({{0, 0, E}}), {}},
      {pattern({{127, -127, S}}), {0x7F, 0x7F}},
      // -128 would be the escape byte: split into two records of -64.
      {pattern({{-128, 0, S}, {-128, 0, E}}), {0xC0, 0x00, 0xC0, 0x00}},
  };
  for (const Case& c : cases) EXPECT_EQ(exp::write(c.pattern), c.bytes);
}

TEST(ExpRead, Escapes) {
  struct Case {
    Bytes bytes;
    std::vector<Stitch> stitches;
  };
  // A colour change that carries a move yields C at the old position, then a jump. The 07 after a
  // trim escape is not a move: the needle stays at (3, -2).
  const Case cases[] = {
      {{0x80, 0x01, 0x05, 0xFB}, {{0, 0, C}, {5, 5, J}, {5, 5, E}}},
      {{0x80, 0x01, 0x00, 0x00}, {{0, 0, C}, {0, 0, E}}},
      {{0x80, 0x03, 0x00, 0x00, 0x01, 0x01}, {{0, 0, E}}},  // two bits set: stop
      {{0x80, 0x02, 0x02, 0x03}, {{2, -3, J}, {2, -3, E}}},
      {{0x80, 0x04, 0xFB, 0xFC}, {{-5, 4, J}, {-5, 4, E}}},
      {{0x03, 0x02, 0x80, 0x80, 0x07, 0x00}, {{3, -2, S}, {3, -2, T}, {3, -2, E}}},
      {{0x80, 0x08, 0x00, 0x00, 0x01, 0x01}, {{0, 0, E}}},
      {{0x01, 0x01, 0x80, 0x04, 0x01}, {{1, -1, S}, {1, -1, E}}},  // a cut escape
      {{0x01}, {{0, 0, E}}},
      {{}, {{0, 0, E}}},
  };
  for (const Case& c : cases) EXPECT_EQ(exp::read(c.bytes)->stitches, c.stitches);
}

TEST(ExpRead, OtherProgramsJumpsTravelUnsewn) {
  // Programs write a long travel as a run of 80 02 escapes; each is a jump, never a stitch.
  struct Case {
    Bytes bytes;
    std::vector<Stitch> stitches;
  };
  // Moves add up across escapes: 7F twice reaches x = 254. Unlike a colour change's zero move, a
  // zero 80 02 still yields a jump.
  const Case cases[] = {
      {{0x80, 0x02, 0x7F, 0x00, 0x80, 0x02, 0x7F, 0x00, 0x01, 0x00},
       {{127, 0, J}, {254, 0, J}, {255, 0, S}, {255, 0, E}}},
      {{0x80, 0x02, 0x81, 0x7F, 0x80, 0x04, 0x81, 0x7F}, {{-127, -127, J}, {-254, -254, J}, {-254, -254, E}}},
      {{0x80, 0x02, 0x00, 0x00}, {{0, 0, J}, {0, 0, E}}},
  };
  for (const Case& c : cases) EXPECT_EQ(exp::read(c.bytes)->stitches, c.stitches);
  // Our own jumps stay 80 04.
  EXPECT_EQ(exp::write(pattern({{127, 0, J}, {127, 0, E}})), (Bytes{0x80, 0x04, 0x7F, 0x00}));
}

}  // namespace
}  // namespace tavelo::formats
