// Hand-built stitch lists for the codec and format tests.
#pragma once

#include <vector>

#include "formats/codec/codec.hpp"

namespace tavelo::formats::testing {

using pattern::Colour;
using pattern::Stitch;

inline constexpr Cmd S = Cmd::Stitch, J = Cmd::Jump, T = Cmd::Trim, P = Cmd::Stop, C = Cmd::ColorChange,
                     E = Cmd::End;

inline Pattern pattern(std::vector<Stitch> stitches, std::vector<Colour> colours = {}) {
  Pattern p;
  p.stitches = std::move(stitches);
  p.colours = std::move(colours);
  return p;
}

// The design of the golden files (tests/data/formats/make_golden.py builds the same).
inline Pattern small_design() {
  return pattern({{100, -50, J}, {100, -50, S}, {130, -50, S}, {130, -20, S}, {100, -20, S}, {100, -50, S},
                  {100, -50, T}, {100, -50, C}, {0, 40, J}, {-40, 60, S}, {-40, 20, S}, {-40, 20, T},
                  {-40, 20, P}, {-20, 20, S}, {-20, 0, S}, {-20, 0, T}, {-20, 0, E}},
                 {{{0xED, 0x17, 0x1F}, "Red, bright"}, {{0x0A, 0x55, 0xA3}, "Blue"}});
}

}  // namespace tavelo::formats::testing
