// JSON forms of the shared value types: an object id and a thread index are stored as
// the plain number, a colour as the list [red, green, blue], so files read exactly as
// they did when these were bare numbers and arrays. Include only from the .cpp files that
// compile forms and from other form headers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "base/ids.hpp"
#include "base/rgb.hpp"
#include "zorl/core/json_form.hpp"

template <>
struct zorl::core::json::Form<tavelo::ObjectId> : StoredAs<tavelo::ObjectId, std::uint64_t> {
  static std::uint64_t stored(tavelo::ObjectId id) { return id.value; }
  static tavelo::ObjectId restored(std::uint64_t v) { return tavelo::ObjectId{v}; }
};

template <>
struct zorl::core::json::Form<tavelo::ThreadIndex> : StoredAs<tavelo::ThreadIndex, std::uint64_t> {
  static std::uint64_t stored(tavelo::ThreadIndex t) { return t.value; }
  static tavelo::ThreadIndex restored(std::uint64_t v) { return tavelo::ThreadIndex{static_cast<std::size_t>(v)}; }
};

template <>
struct zorl::core::json::Form<tavelo::Rgb> : StoredAs<tavelo::Rgb, std::array<std::uint8_t, 3>> {
  static std::array<std::uint8_t, 3> stored(tavelo::Rgb c) { return {c.r, c.g, c.b}; }
  static tavelo::Rgb restored(std::array<std::uint8_t, 3> a) { return tavelo::Rgb{a[0], a[1], a[2]}; }
};
