// The questions every pointer tool of the canvas asks: which object is under a point,
// where a point lands once snapping has had its say, which marker of the selected object
// is under the pointer, and how fine the grid is at a zoom. Distances the person feels
// are fixed in screen points and turned into millimetres with the zoom, so picking and
// snapping feel the same at every zoom. Pure functions over the design and the settings.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <span>
#include <utility>

#include "app/state/core/canvas_view.hpp"
#include "base/ids.hpp"
#include "design/design.hpp"
#include "design/object.hpp"
#include "geom/geom.hpp"

namespace tavelo::production {
struct Library;
}

namespace tavelo::app {
namespace canvas {

// Screen distances, in points.
inline constexpr double pick_points = 6.0;        // objects under the pointer
inline constexpr double snap_points = 7.0;        // points, guides and measure lines
inline constexpr double marker_points = 10.0;     // around a marker's pin head
inline constexpr double pin_head_points = 14.0;   // the pin head above its point

// Takes part in picking and point snapping: visible without a role, or a cut line or
// reference that is not hidden.
bool shown(const design::EmbObject& object);

// Objects' boxes kept with their stitch caches: a box taken from an object's generated
// stitches stays right for as long as that list does (a filled list never changes, and
// every edit drops it), so a pointer move need not walk every stitch of every object.
class BoxCache {
 public:
  // `design::object_bbox` of the object, remembered while its stitch list is the same.
  geom::BBox box(const design::EmbObject& object);
  // Forgets everything once it holds far more boxes than a design of `objects` needs,
  // so deleted objects' boxes do not pile up.
  void trim(std::size_t objects);

 private:
  struct Entry {
    std::weak_ptr<const std::vector<Block>> blocks;
    geom::BBox box;
  };
  std::unordered_map<ObjectId, Entry> entries_;
};

// The topmost shown object of the list under `p`, as its index; `tolerance` in mm.
// `boxes`, when given, keeps the objects' boxes between calls.
std::optional<std::size_t> hit_test(std::span<const design::EmbObject> objects, geom::Pt p, double tolerance,
                                    BoxCache* boxes = nullptr);

// The grid step in mm: the first of 0.1, 0.2, 0.5, 1, 2 and 5 that is at least 10 points
// wide at `zoom` (points per mm, compared in 32-bit floats as the screen has them); 10 mm
// when none is.
double snap_step(float zoom);

// The snap choices of the View menu, with the master switch and whether guides show.
struct SnapSwitches {
  bool on = true;
  bool grid = true;
  bool points = true;
  bool objects = true;
  bool hoop = true;
  bool guides = true;
  bool art = true;
  bool guides_shown = true;
  static SnapSwitches of(const production::Library& library, bool master);
  friend bool operator==(const SnapSwitches&, const SnapSwitches&) = default;
};

// The nearest point on an edge between artwork regions within a distance (mm).
using ArtEdges = std::function<std::optional<geom::Pt>(geom::Pt, double)>;

// What a point may snap to this frame.
struct SnapScene {
  const design::Design* design = nullptr;
  SnapSwitches switches;
  bool suspended = false;             // the command modifier is held
  bool art_tool = false;              // the tool draws over artwork (Run, Satin, Fill)
  std::span<const geom::Pt> draft;    // the line being drawn
  ArtEdges art;                       // empty without artwork
};

struct Snap {
  geom::Pt p;
  bool snapped = false;  // landed on a point or an artwork edge
  friend bool operator==(const Snap&, const Snap&) = default;
};

// A node that must not attract: (object id, index among the shape's nodes).
using ExcludedNode = std::optional<std::pair<ObjectId, std::size_t>>;

// `p` after snapping at `zoom` points per mm; `axes` lets guides and the grid apply.
Snap snap_to(const SnapScene& scene, geom::Pt p, float zoom, ExcludedNode excluded, bool axes);

// The Measure tool's point: a point snap as it is, else each axis to the nearest
// arrangement line within reach (the units not in `selection`, the hoop and the guides as
// chosen), else to the grid when grid snapping is on.
geom::Pt measure_snap(const SnapScene& scene, geom::Pt p, float zoom, std::span<const ObjectId> selection);

enum class Marker : std::uint8_t { None, Entry, Exit };
struct MarkerHit {
  std::optional<ObjectId> object;
  Marker which = Marker::None;
  friend bool operator==(const MarkerHit&, const MarkerHit&) = default;
};
// Which of the one selected object's entry and exit pins is under the screen point; the
// entry wins when both are in reach. None unless exactly one object is selected.
MarkerHit marker_at(const design::Design& design, std::span<const ObjectId> selection, ScreenPt at,
                    const View& view);

}  // namespace canvas
class App;

// The objects' boxes the hit test keeps with their stitch caches.
canvas::BoxCache& canvas_boxes(App& app);
const canvas::BoxCache& canvas_boxes(const App& app);

}  // namespace tavelo::app
