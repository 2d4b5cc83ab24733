// Array layouts: how many copies a layout makes, their offsets in 0.1 mm, whether every
// copy stays in the hoop, and the largest layout of the same kind that does.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "design/records.hpp"
#include "geom/geom.hpp"

namespace tavelo::ops::arrange {

struct Offsets {
  std::vector<design::CopyOffset> offsets;  // 0.1 mm; copy 0 first, at (0, 0)
  geom::Pt shift;                           // mm, rounded to 0.1 mm; (0, 0) unless centred
  friend bool operator==(const Offsets&, const Offsets&) = default;
};

// A circle's `count` (at least 1); a grid's cells, limited by `count` when it is not 0.
std::uint32_t count(const design::ArrayLayout& layout);
// At most the first million copies are listed.
Offsets layout_offsets(const design::ArrayLayout& layout, const geom::BBox& box);
// Whether every point lies inside the hoop in every copy.
bool fits(const design::ArrayLayout& layout, const geom::BBox& box, std::span<const geom::Pt> points,
          const design::Hoop& hoop);
// The largest centred layout of the same kind that fits: at most 360 copies round a
// circle, 200 columns and rows on a grid.
std::optional<design::ArrayLayout> fit(const design::ArrayLayout& layout, const geom::BBox& box,
                                       std::span<const geom::Pt> points, const design::Hoop& hoop);

}  // namespace tavelo::ops::arrange
