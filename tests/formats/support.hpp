// Helpers shared by the format tests: hand-built patterns, byte readers and the golden
// file comparison.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formats/formats.hpp"
#include "support/golden.hpp"

namespace tavelo::formats::testing {

using stitch::plan::Colour;
using stitch::plan::Stitch;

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
inline constexpr const char* small_label = "Tavelo test \xC3\xBC design!";

inline std::uint32_t u16(const Bytes& b, std::size_t at) { return b[at] | b[at + 1] << 8; }
inline std::uint32_t u32(const Bytes& b, std::size_t at) { return u16(b, at) | u16(b, at + 2) << 16; }
inline std::int32_t i32(const Bytes& b, std::size_t at) { return static_cast<std::int32_t>(u32(b, at)); }
inline std::string text(const Bytes& b, std::size_t at, std::size_t n) {
  return std::string(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + n));
}
inline Bytes slice(const Bytes& b, std::size_t at, std::size_t n) {
  return Bytes(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + n));
}

inline Bytes unwrap(Result<Bytes> r) {
  EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().message);
  return r ? std::move(*r) : Bytes{};
}

// Compares with tests/data/formats/<name>.
inline void expect_golden(const Bytes& actual, const std::string& name) {
  test_support::expect_golden(actual, std::filesystem::path(TAVELO_TEST_DATA_DIR) / "formats" / name);
}

// 2026-03-04 05:06:07 UTC, the stamp of the golden JEF.
inline std::chrono::system_clock::time_point fixed_time() {
  using namespace std::chrono;
  return sys_days{year{2026} / 3 / 4} + hours{5} + minutes{6} + seconds{7};
}

}  // namespace tavelo::formats::testing
