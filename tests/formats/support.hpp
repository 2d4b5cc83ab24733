// Helpers shared by the format tests: the golden design's label, byte readers and the
// golden file comparison.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formats/codec/support.hpp"
#include "formats/formats.hpp"
#include "support/golden.hpp"

namespace tavelo::formats::testing {

// The two escapes are the UTF-8 bytes of ü, so the label is 21 characters but 22 bytes long.
inline constexpr const char* small_label = "Tavelo test \xC3\xBC design!";

// Low byte first: 34 12 reads as 0x1234. The caller must keep at + 1 inside the buffer. The result
// is 32 bits wide so that u32 can shift it by 16 without loss.
inline std::uint32_t u16(const Bytes& b, std::size_t at) { return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8; }
inline std::uint32_t u32(const Bytes& b, std::size_t at) { return u16(b, at) | u16(b, at + 2) << 16; }
// Reinterprets the bits as two's complement, so FF FF FF FF gives -1.
inline std::int32_t i32(const Bytes& b, std::size_t at) { return static_cast<std::int32_t>(u32(b, at)); }
// Takes exactly n bytes, zero bytes included, so padding shows up in comparisons.
inline std::string text(const Bytes& b, std::size_t at, std::size_t n) {
  return std::string(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + n));
}
inline Bytes slice(const Bytes& b, std::size_t at, std::size_t n) {
  return Bytes(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + n));
}

template <class T>
T unwrap(Result<T> r) {
  // A failed expectation doesn't stop the test; it goes on with a default-constructed T.
  EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().message);
  return r ? std::move(*r) : T{};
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
