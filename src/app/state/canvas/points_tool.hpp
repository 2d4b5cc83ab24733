// The Points tool's rules over records: which handles a picked node shows, how big the
// node dots are, what lies under the pointer (nodes, handles, rung ends, the curve, rung
// bodies, in that order and with those ties), and one frame of the tool's pointer input
// on the front document. The canvas layer only asks for the cursor it answers.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "app/state/canvas/canvas_input.hpp"
#include "app/state/core/canvas_view.hpp"
#include "app/state/canvas/points_rules.hpp"
#include "base/ids.hpp"
#include "design/object.hpp"
#include "geom/geom.hpp"

namespace tavelo::app {
class App;

namespace canvas {

// The handles a picked node shows, and so the only ones the tool picks: the node's in-
// then out-handle, then (when its list holds more than 2 nodes) the previous node's out-
// handle and the next node's in-handle, wrapping in a closed list. Handles lying within
// 1e-6 mm of their node count as absent. Empty without a pick or past the nodes.
std::vector<HandleAt> shown_handles(std::optional<std::size_t> picked, const design::EmbObject& object);

// The node dots' radius in points: 4 for at most 120 nodes with one node or a zoom of at
// least 4 points a mm (and with no node at all), else 2.5.
float dot_radius(std::size_t nodes, double zoom);

// Reaches of the curve and the double click's insertion, as multiples of the tolerance.
inline constexpr double curve_reach = 1.5;
inline constexpr double insert_reach = 3.0;
// A bend holds the curve by its inner part; nearer the ends a press starts a rubber band.
inline constexpr double bend_lo = 0.05;
inline constexpr double bend_hi = 0.95;

// What a pick at a screen point found.
struct PointHit {
  struct Node {
    std::size_t index = 0;  // flat over the edit lists
    friend bool operator==(const Node&, const Node&) = default;
  };
  struct Handle {
    std::size_t node = 0;
    bool out = false;
    friend bool operator==(const Handle&, const Handle&) = default;
  };
  struct RungEnd {
    std::size_t rung = 0;
    bool second = false;  // the end on the second rail
    friend bool operator==(const RungEnd&, const RungEnd&) = default;
  };
  struct Rung {
    std::size_t rung = 0;
    friend bool operator==(const Rung&, const Rung&) = default;
  };
  struct Segment {
    std::size_t list = 0;
    std::size_t segment = 0;
    double t = 0.0;
    geom::Pt at;  // the curve's point at t, mm
    friend bool operator==(const Segment&, const Segment&) = default;
  };
  struct Nothing {
    friend bool operator==(const Nothing&, const Nothing&) = default;
  };
  std::variant<Nothing, Node, Handle, RungEnd, Rung, Segment> what;
  friend bool operator==(const PointHit&, const PointHit&) = default;
};

using NodeLists = std::vector<std::pair<std::vector<design::Node>, bool>>;

// The cubic of every segment of some node lists with the box of its control points,
// kept while the lists stay the same: a segment's automatic handles cost a little each,
// which adds up over a long path on every pointer move.
class CurveCache {
 public:
  struct Segment {
    design::paths::Cubic cubic;
    geom::BBox hull;  // of the four control points, which the curve never leaves
  };
  const std::vector<std::vector<Segment>>& segments(const NodeLists& lists);
  std::size_t builds() const { return builds_; }

 private:
  std::optional<NodeLists> lists_;
  std::vector<std::vector<Segment>> segments_;
  std::size_t builds_ = 0;
};

// The edited object as the frame found it before any input: its node positions in flat
// order, the picked node's shown handles, its edit lists with their closed flags (the
// guide last, open), its rungs when a column, and the dot radius. `curves` keeps the
// lists' segments between frames; without one they are made when a pick needs them.
struct PointsScene {
  std::vector<geom::Pt> nodes;
  std::vector<HandleAt> handles;
  NodeLists lists;
  std::vector<design::Rung> rungs;
  float dot = 4.0f;
  CurveCache* curves = nullptr;
};
PointsScene points_scene(const design::EmbObject& object, std::optional<std::size_t> picked, double zoom);

// The nearest curve point over the lists with at least 2 nodes, when nearer than `reach`
// mm: a later segment wins only when strictly nearer.
std::optional<PointHit::Segment> curve_under(const NodeLists& lists, geom::Pt p, double reach,
                                             CurveCache* curves = nullptr);

// What lies under the screen point `at`; `tolerance` in mm.
PointHit pick_point(const PointsScene& scene, ScreenPt at, const View& view, double tolerance);

// The nearest point of a rail to `p`: segment index and t; a later segment wins only
// when strictly nearer. None for fewer than 2 nodes.
std::optional<std::pair<std::size_t, double>> nearest_on_rail(std::span<const design::Node> rail, geom::Pt p);

// One frame of the Points tool (and of the letter input on a lettering) on the front
// document; answers the cursor to show.
Cursor points_tool_input(App& app, const CanvasInput& input, const View& view, double tolerance);

// The error toast of a reshape asked of a linked offset.
inline constexpr std::string_view follower_refusal =
    "This offset follows its source: Detach it (in the bar above) to reshape it";

}  // namespace canvas
// The edited object's curve segments, kept while its node lists stay the same.
canvas::CurveCache& curve_cache(App& app);
const canvas::CurveCache& curve_cache(const App& app);
// A node's handle moved to (x, y) mm: its automatic handles frozen first, the opposite
// turned to match unless `corner` makes it a corner.
void move_handle(App& app, ObjectId id, std::size_t node, bool out, double x, double y, bool corner);
// A rung's end on the first (or `second`) rail slid to the rail's point nearest (x, y).
void slide_rung(App& app, ObjectId id, std::size_t rung, bool second, double x, double y);
// A rung of the column through (x, y) mm; false when none could be placed.
bool add_rung(App& app, ObjectId id, double x, double y);

}  // namespace tavelo::app
