// Satin conversions: filled shapes made into two-edge columns through their skeleton,
// centre-line satins and two-edge columns turned into each other, open satin lines made
// into columns, and direction lines that steer a fill or give it a curved guide.
#pragma once

#include <cstddef>
#include <span>

#include "base/ids.hpp"
#include "base/result.hpp"
#include "design/design.hpp"
#include "design/object.hpp"
#include "design/params/params.hpp"

namespace tavelo::ops {

// An open path of any style becomes a two-edge satin column with a rung about every
// width (2 to 6 mm) along it.
Result<ObjectId> to_column(design::Design& design, ObjectId id);

}  // namespace tavelo::ops

namespace tavelo::ops::satin_ops {

// A satin sewn along one centre line (an open or closed path), not a two-edge column or
// a merrow border.
bool is_centre_line_satin(const design::EmbObject& object);

struct CentreLines {
  std::size_t count = 0;
  bool turns_lost = false;  // some column's rungs stood too slanted to keep
  friend bool operator==(const CentreLines&, const CentreLines&) = default;
};

// Filled shapes and closed outlines become two-edge satin columns along their middle.
// Shapes that cannot be one column are left alone; the last reason is reported when
// none converts.
Result<std::size_t> shape_to_satin(design::Design& design, std::span<const ObjectId> ids);
// Centre-line satins become two-edge columns with the same width.
Result<std::size_t> to_two_edges(design::Design& design, std::span<const ObjectId> ids);
// Two-edge satin columns become centre lines with a width profile.
Result<CentreLines> to_centre_line(design::Design& design, std::span<const ObjectId> ids);
// Whether converting these columns to centre lines would lose slanted rungs. Read only.
bool centre_line_loses_turns(const design::Design& design, std::span<const ObjectId> ids);
// Direction lines over a fill: from two lines up a curved guide through the fill's
// middle and the Guided style (true); one line sets the fill angle, none clears them.
bool set_angle_lines(design::EmbObject& object, std::span<const design::params::AngleLine> lines);

}  // namespace tavelo::ops::satin_ops
