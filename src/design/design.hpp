// The embroidery document: its objects in sewing order, threads, hoop, artwork,
// fabric colour, worksheet notes, sewing settings, id counter, guides, arrays and
// stage groups. This header gives the whole design model to its users.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "design/lettering.hpp"
#include "design/object.hpp"
#include "design/params.hpp"
#include "design/records.hpp"
#include "design/shape.hpp"

namespace tavelo::design {

// The fabric colour a design starts with and a file without "fabric" reads as.
inline constexpr Rgb default_fabric{233, 230, 223};

struct Design {
  std::string name;
  std::vector<EmbObject> objects;  // sewing order; ids unique
  std::vector<Thread> threads;     // an object's `color` indexes this list
  Hoop hoop;                       // design coordinates are mm from its centre
  std::optional<Backdrop> backdrop;
  Rgb fabric = default_fabric;
  Production info;
  Sewing sewing;
  // The id the next object, array or stage group takes; they share this one counter,
  // which only grows (removing records leaves it).
  std::uint64_t next_id = 1;
  std::vector<Guide> guides;
  bool guides_locked = false;  // guides cannot be dragged or removed with the pointer
  std::vector<ArrayRec> arrays;
  std::vector<StageGroup> stage_groups;

  // The new design: "Untitled", the five standard threads, the 5×7 in hoop (preset
  // 1), fabric (233, 230, 223), default sewing settings and `next_id` 1. (`default`
  // itself is a C++ keyword.)
  static Design make_default();

  // A copy of every field; the objects' caches are shared, not regenerated.
  Design clone() const { return *this; }

  friend bool operator==(const Design&, const Design&) = default;
};

// The threads of a new design: Black, Red, Royal Blue, Gold, White.
std::vector<Thread> default_threads();

}  // namespace tavelo::design
