// Small strong types for numbers that mean different things: a design object's id and
// the index of a design thread. Files store them as plain numbers.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace tavelo {

// An object's id within its design. Ids come from the design's one counter, which arrays
// and stage groups draw their ids from too, and are never reused.
struct ObjectId {
  std::uint64_t value = 0;

  constexpr ObjectId() = default;
  constexpr explicit ObjectId(std::uint64_t v) noexcept : value(v) {}
  friend constexpr auto operator<=>(ObjectId, ObjectId) = default;
};

// A position in the design's thread list.
struct ThreadIndex {
  std::size_t value = 0;

  constexpr ThreadIndex() = default;
  constexpr explicit ThreadIndex(std::size_t v) noexcept : value(v) {}
  friend constexpr auto operator<=>(ThreadIndex, ThreadIndex) = default;
};

}  // namespace tavelo

template <>
struct std::hash<tavelo::ObjectId> {
  std::size_t operator()(tavelo::ObjectId id) const noexcept { return std::hash<std::uint64_t>{}(id.value); }
};

template <>
struct std::hash<tavelo::ThreadIndex> {
  std::size_t operator()(tavelo::ThreadIndex t) const noexcept { return std::hash<std::size_t>{}(t.value); }
};
