// Drawing on the canvas and editing points: how the placed draft points become nodes,
// how a two-edge satin's points split into its rails, the words of the edits, and the
// steps that make and change the front document's objects from them.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/ids.hpp"
#include "design/design.hpp"
#include "design/paths/parametric.hpp"
#include "geom/geom.hpp"

namespace tavelo::app {

class App;

// ---- drawing and point editing on the front document ----
// (A draft point is placed with `App::push_draft`, which click-to-stitch calls too.)
// Makes what the draft stands for (see the branches in drawing.cpp); the draft always
// ends empty.
void finish_draft_omitting(App& app, bool close, bool omit_last);
void add_text(App& app, double x, double y);
void add_shape(App& app, geom::Pt a, geom::Pt b);
// Gives a point handles so it can be bent: explicit ones, a third of the way to each
// neighbour where the node has none.
void add_handles(App& app, ObjectId id, std::size_t index);
// Deletes the picked points of the first selected object, keeping at least 2 nodes in
// an open list and 3 in a closed one.
void delete_node(App& app, bool refit);
void move_points(App& app, ObjectId id, double dx, double dy);
// The primary pick and the further picks, ascending, each once.
std::vector<std::size_t> picked_points(const App& app);
void move_stitches(App& app, double dx, double dy);
void delete_stitches(App& app);
void discard_hand_edits(App& app, ObjectId id);

namespace drawing {

// One node per draft point: a pulled handle h gives a Smooth node with out-handle h and
// in-handle -h; otherwise a curve point gives a Curve node and any other a Corner, both
// without handles. Flag and handle lists shorter than the points count as false / none.
std::vector<design::Node> draft_nodes(std::span<const geom::Pt> points, const std::vector<bool>& curves,
                                      std::span<const std::optional<geom::Pt>> handles);

// The draft that draws placed nodes on again, the way `draft_nodes` reads it: each node's
// point, whether it is a curve point (any kind but Corner) and its out handle.
struct DraftPoints {
  std::vector<geom::Pt> points;
  std::vector<bool> curves;
  std::vector<std::optional<geom::Pt>> handles;
};
DraftPoints draft_points(std::span<const design::Node> nodes);

// The two edges of a two-edge satin, placed alternately: the nodes at even positions
// (first, third, ...) and those at odd positions.
struct Rails {
  std::vector<design::Node> left;
  std::vector<design::Node> right;
};
Rails two_edges(std::span<const design::Node> nodes);

// The column of a two-edge satin: both rails cut to the shorter one's length k, with a
// rung across every inner pair (positions 1 to k - 2); none when k is below 2.
std::optional<design::Column> two_edge_column(std::span<const design::Node> nodes);

// "Rectangle", "Ellipse", "Polygon", "Star": the first word of a new shape's name.
std::string_view shape_name(design::paths::ShapeKind kind);

// "Deleted 1 stitch", else "Deleted {n} stitches".
std::string deleted_stitches_words(std::size_t count);

// The list a stitch edit works on: the shape's own for hand-placed stitches, else the
// object's hand edits, made from its generated stitches the first time. None when the
// object has no stitches of either kind.
std::vector<design::ManualStitch>* stitch_list(design::EmbObject& object);

}  // namespace drawing
}  // namespace tavelo::app
