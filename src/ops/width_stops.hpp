// Width profiles of satins: the effective stops of an object, storing a profile under
// its rules, adding, removing, mirroring and smoothing stops, width nudges and the width
// brushes, and where the width tool draws along the centre line.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "base/ids.hpp"
#include "base/result.hpp"
#include "design/design.hpp"
#include "design/object.hpp"
#include "geom/geom.hpp"

namespace tavelo::ops::satin_ops {

using design::params::WidthStop;

// Where the centre line passes nearest to a point: the fraction along it and the distance.
struct Share {
  double at = 0.0;
  double distance = 0.0;
  friend bool operator==(const Share&, const Share&) = default;
};

// A stop's handle: the point on the centre line and the two width ends across it.
struct StopHandle {
  geom::Pt centre;
  geom::Pt one;
  geom::Pt two;
  friend bool operator==(const StopHandle&, const StopHandle&) = default;
};

// The stored stops, else (0, width) and (1, width_end or width).
std::vector<WidthStop> stops_of(const design::EmbObject& object);
// Stores a profile: positions in [0, 1], widths in [0.3, 15] mm, sorted, stops under
// 0.2 mm apart dropped, `width` the widest stop and no `width_end`. Drops the caches.
void set_stops(design::EmbObject& object, std::vector<WidthStop> stops);
double width_there(const design::EmbObject& object, double at);
// The flattened path's length; a closed path comes back to its first point. 0 for other shapes.
double centre_length(const design::EmbObject& object);
std::optional<Share> nearest_share(const design::EmbObject& object, geom::Pt point);
std::optional<StopHandle> stop_at(const design::EmbObject& object, const WidthStop& stop);
// Adds a stop at the current width there; the index of that stop, or of the nearest
// stored one when the profile's spacing rule dropped it.
std::size_t add_stop(design::EmbObject& object, double at);
// False, changing nothing, for an index out of range or a profile of two stops.
bool remove_stop(design::EmbObject& object, std::size_t index);
void reverse_profile(design::EmbObject& object);
void even_out(design::EmbObject& object);
// Gives plain centre-line satins an explicit two-stop profile.
Result<std::size_t> shape_width(design::Design& design, std::span<const ObjectId> ids);
// Adds `delta` mm to one effective stop (`one_stop`, by index) or to every stop of a
// profiled satin, or to the plain width of a satin or zigzag line.
Result<std::size_t> nudge_width(design::Design& design, std::span<const ObjectId> ids, bool one_stop,
                                std::size_t index, double delta);
// The width brush on a centre-line satin: `radius` mm along the line about `at`.
void brush_profile(design::EmbObject& object, double at, double radius, double delta);
// The width brush on a two-edge column: rail nodes and rung ends move apart or together
// near `centre`, never narrowing the column below 0.3 mm.
void brush_rails(design::EmbObject& object, geom::Pt centre, double radius, double delta);

}  // namespace tavelo::ops::satin_ops
