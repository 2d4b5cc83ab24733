// Short spellings of the strong id types for test tables, and how a failed check prints
// them and colours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <vector>

#include "base/ids.hpp"
#include "base/rgb.hpp"

namespace tavelo {

// Found by the test framework's printer through the argument's namespace.
inline void PrintTo(ObjectId id, std::ostream* os) { *os << "ObjectId " << id.value; }
inline void PrintTo(ThreadIndex t, std::ostream* os) { *os << "ThreadIndex " << t.value; }
inline void PrintTo(const Rgb& c, std::ostream* os) {
  *os << "Rgb(" << int{c.r} << ", " << int{c.g} << ", " << int{c.b} << ")";
}

}  // namespace tavelo

namespace test_support {

inline tavelo::ObjectId oid(std::uint64_t v) { return tavelo::ObjectId{v}; }
inline tavelo::ThreadIndex tid(std::size_t v) { return tavelo::ThreadIndex{v}; }

inline std::vector<tavelo::ObjectId> oids(std::initializer_list<std::uint64_t> values) {
  std::vector<tavelo::ObjectId> out;
  out.reserve(values.size());
  for (const std::uint64_t v : values) out.push_back(tavelo::ObjectId{v});
  return out;
}

}  // namespace test_support
