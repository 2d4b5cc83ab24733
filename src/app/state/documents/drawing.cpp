/*
 * Turns drawn points into objects and edits the points and stitches of objects already there.
 * push_draft collects points in the front document's draft, and finish_draft_omitting makes them
 * into nodes and lets the tool and the pending targets decide what they become. The editing
 * functions take indices picked in the document, skip those that no longer fit, and change the
 * object in place. After a change they call invalidate on the object and then mark_changed on the
 * app; new objects are added with the current new_params and become the sole selection.
 */
#include "app/state/documents/drawing.hpp"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "app/state/core/app.hpp"
#include "app/state/documents/edit_ops.hpp"
#include "design/edit/edit.hpp"
#include "design/paths/node_path.hpp"
#include "ops/satins/satins.hpp"
#include "stitch/stitch.hpp"

namespace tavelo::app {

namespace {
namespace drawing_detail {

using design::Node;
using design::NodeKind;

void select_only(Doc& doc, ObjectId id) {
  doc.selection = {id};
  doc.key_object = id;
}

}  // namespace drawing_detail
}  // namespace

namespace drawing {

// Gives the list that stitch edits write to, owned by the object, or null when it has no stitches.
// An object without a list of its own gets one here, copied from its cached blocks, so asking for
// the list already makes it hand-edited; discard_hand_edits undoes that.
std::vector<design::ManualStitch>* stitch_list(design::EmbObject& o) {
  if (auto* s = std::get_if<design::Stitches>(&o.shape)) return &s->pts;
  if (!o.manual) {
    if (!o.cached_blocks || o.cached_blocks->empty()) return nullptr;
    std::vector<design::ManualStitch> made = stitch::blocks_to_manual(*o.cached_blocks);
    if (made.empty()) return nullptr;
    o.manual = std::move(made);
  }
  return &*o.manual;
}

// The point list sets the length; curves and handles may be shorter, and a point beyond their end
// counts as a corner without a handle.
std::vector<design::Node> draft_nodes(std::span<const geom::Pt> points, const std::vector<bool>& curves,
                                      std::span<const std::optional<geom::Pt>> handles) {
  std::vector<design::Node> out;
  out.reserve(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    const std::optional<geom::Pt> handle = i < handles.size() ? handles[i] : std::nullopt;
    if (handle) {
      // A dragged handle wins over the curve flag and is mirrored to the other side: (2, 1) gives
      // the pair (-2, -1) and (2, 1).
      out.push_back(design::Node{points[i], design::NodeKind::Smooth, -*handle, *handle});
    } else {
      const bool curve = i < curves.size() && curves[i];
      out.push_back(design::Node{points[i], curve ? design::NodeKind::Curve : design::NodeKind::Corner, std::nullopt,
                                 std::nullopt});
    }
  }
  return out;
}

// The way back from nodes to a draft, with the three lists equally long. Just h_out is carried
// over, so draft_nodes later rebuilds the opposite handle as its mirror image.
DraftPoints draft_points(std::span<const design::Node> nodes) {
  DraftPoints out;
  for (const design::Node& n : nodes) {
    out.points.push_back(n.p);
    out.curves.push_back(n.kind != design::NodeKind::Corner);
    out.handles.push_back(n.h_out);
  }
  return out;
}

// Even indices go left and odd ones right: points 0 to 4 give left 0, 2, 4 and right 1, 3.
Rails two_edges(std::span<const design::Node> nodes) {
  Rails rails;
  for (std::size_t i = 0; i < nodes.size(); ++i) (i % 2 == 0 ? rails.left : rails.right).push_back(nodes[i]);
  return rails;
}

std::optional<design::Column> two_edge_column(std::span<const design::Node> nodes) {
  Rails rails = two_edges(nodes);
  // Both edges are cut to the shorter one, so an unpaired last point is dropped. Seven points
  // split into 4 and 3, k is 3, and the single rung joins points 2 and 3; fewer than four points
  // make no column.
  const std::size_t k = std::min(rails.left.size(), rails.right.size());
  if (k < 2) return std::nullopt;
  rails.left.resize(k);
  rails.right.resize(k);
  design::Column column;
  // The first and last pairs are the column's ends, not rungs.
  for (std::size_t i = 1; i + 1 < k; ++i) column.rungs.emplace_back(rails.left[i].p, rails.right[i].p);
  // Moved out last, since the rungs above are read from these same lists.
  column.left = std::move(rails.left);
  column.right = std::move(rails.right);
  return column;
}

std::string_view shape_name(design::paths::ShapeKind kind) {
  switch (kind) {
    case design::paths::ShapeKind::Rect: return "Rectangle";
    case design::paths::ShapeKind::Ellipse: return "Ellipse";
    case design::paths::ShapeKind::Polygon: return "Polygon";
    case design::paths::ShapeKind::Star: return "Star";
  }
  // Reached just for a value outside the four kinds.
  return "Shape";
}

std::string deleted_stitches_words(std::size_t count) {
  return count == 1 ? std::string("Deleted 1 stitch") : fmt::format("Deleted {} stitches", count);
}

}  // namespace drawing

// The draft's three lists are matched by index. Shorter flag lists are padded first, so the new
// entries land beside the new point: with three points and no flags, the flag goes to index 3, not
// 0.
void App::push_draft(double x, double y, bool curve, std::optional<geom::Pt> handle) {
  Doc::Draft& d = front.draft;
  if (d.curves.size() < d.points.size()) d.curves.resize(d.points.size(), false);
  if (d.handles.size() < d.points.size()) d.handles.resize(d.points.size());
  d.points.push_back({x, y});
  d.curves.push_back(curve);
  d.handles.push_back(handle);
}

// Tries its numbered cases in order and the first that applies returns, so their order decides
// what a draft becomes. `omit_last` matters to the two-edge satin alone, and `close` to the Run
// tool's new line alone.
void finish_draft_omitting(App& app, bool close, bool omit_last) {
  Doc& doc = app.front;
  // Every finish empties the draft and takes the guide and continued-line targets,
  // whichever branch applies, so a stale target never captures a later draft.
  struct Taken {
    Doc& doc;
    App& app;
    // A destructor, so the early returns below need no cleanup of their own.
    ~Taken() {
      doc.draft.clear();
      doc.guide_for.reset();
      app.continuing.reset();
    }
  } taken{doc, app};

  // 1. The outline satin's second step: the outline and its cross lines make a column.
  if (app.tool == Tool::Satin && doc.satin_outline && doc.draft.empty()) {
    // Outline and lines leave the document before the column is tried, so a failed attempt keeps
    // neither and the next finish does not meet them again.
    const std::vector<design::Node> outline = std::move(*doc.satin_outline);
    doc.satin_outline.reset();
    const std::vector<std::pair<geom::Pt, geom::Pt>> lines = std::exchange(doc.outline_lines, {});
    // Gives nothing when the lines do not make a column, which is checked before the result is
    // read.
    const auto column = ops::satins::from_outline(outline, lines);
    if (!column) {
      app.toast_err("An outline satin needs two lines across it at least, each crossing the outline twice: its ends.");
      return;
    }
    app.sync_new_params();
    const ObjectId id = doc.design.add_with(design::Column{column->left, column->right, column->rungs}, Style::Satin,
                                            app.new_params, doc.new_color);
    drawing_detail::select_only(doc, id);
    app.mark_changed();
    return;
  }

  // 2. The draft's points as nodes.
  const std::vector<design::Node> nodes = drawing::draft_nodes(doc.draft.points, doc.draft.curves, doc.draft.handles);
  // The nodes are copies, so the draft can be emptied before the cases below change the document
  // or the tool.
  doc.draft.clear();

  // 3. A two-edge satin: points alternate between the column's edges.
  if (app.tool == Tool::Satin && app.satin_two_edges && !doc.guide_for) {
    if (auto column = drawing::two_edge_column(nodes)) {
      app.sync_new_params();
      // A copy, so that omit_last applies to this column and does not carry over to the next
      // object.
      Params params = app.new_params;
      params.omit_last = omit_last;
      const ObjectId id = doc.design.add_with(std::move(*column), Style::Satin, std::move(params), doc.new_color);
      drawing_detail::select_only(doc, id);
      app.mark_changed();
    }
    // Returns even without a column: with fewer than four points nothing is added, rather than
    // falling through to a plain satin.
    return;
  }

  // 4. The guide path of an object.
  if (const std::optional<ObjectId> target = std::exchange(doc.guide_for, std::nullopt)) {
    design::EmbObject* o = doc.design.get(*target);
    // The target may have been deleted since it was noted, and one point gives no direction;
    // either way the object keeps the guide it had.
    if (o == nullptr || nodes.size() < 2) return;
    o->guide = nodes;
    o->invalidate();
    drawing_detail::select_only(doc, *target);
    set_tool(app, Tool::Select);
    app.mark_changed();
    app.toast("Guide set: the fill rows now follow it");
    return;
  }

  // 5. The outline satin's first step: the outline waits for lines across it.
  if (app.tool == Tool::Satin && app.satin_outline && nodes.size() >= 3) {
    // Nothing is added to the design yet. The next finish with the Satin tool and an empty draft
    // reaches case 1 and uses this outline.
    doc.satin_outline = nodes;
    doc.outline_lines.clear();
    app.toast("Now drag lines across the outline where the stitches run: the first and last are its ends. Return makes the "
          "satin.");
    return;
  }

  // 6. A line drawn on from an existing open line replaces that line.
  if (const std::optional<ObjectId> target = std::exchange(app.continuing, std::nullopt)) {
    design::EmbObject* o = doc.design.get(*target);
    if (o == nullptr || nodes.size() < 2) return;
    // The whole shape is overwritten, so the nodes must hold the old line's points as well as
    // those drawn on.
    o->shape = design::Path{nodes, false};
    o->invalidate();
    drawing_detail::select_only(doc, *target);
    app.mark_changed();
    return;
  }

  // 7. A new object of the tool's kind; the tool stays, ready for the next one.
  app.sync_new_params();
  // Shared by the three tools below; each call adds one object, selects it and marks the change.
  const auto make = [&](design::Shape made, Style style) {
    const ObjectId id = doc.design.add_with(std::move(made), style, app.new_params, doc.new_color);
    drawing_detail::select_only(doc, id);
    app.mark_changed();
  };
  // Too few points for the tool add nothing, and the draft is gone all the same.
  if (app.tool == Tool::Fill && nodes.size() >= 3) {
    make(design::Area{{nodes}}, app.fill_style);
  } else if (app.tool == Tool::Satin && nodes.size() >= 2) {
    // Two points drawn as an outline satin also end here, since case 5 takes three or more.
    make(design::Path{nodes, false}, Style::Satin);
  } else if (app.tool == Tool::Run && nodes.size() >= 2) {
    // Closing needs three nodes: a line of two stays open even when `close` is set.
    make(design::Path{nodes, close && nodes.size() >= 3}, app.line_style);
  }
}

// Places sample lettering at the point, selects it and switches to the Select tool.
void add_text(App& app, double x, double y) {
  app.sync_new_params();
  Params params = app.new_params;
  // Untouched factory settings get the ones that suit small letters; settings the
  // person chose are kept.
  if (!app.params_by_style.contains(Style::SatinFill) && params == Params::for_style(Style::SatinFill)) {
    params.angle = 0.0;
    params.spacing = 0.38;
    params.pull_comp = 0.15;
  }
  // Set after the comparison above, so it cannot make factory settings look changed, and on the
  // copy, so new_params keeps its own value.
  params.small_text = design::params::SmallText::Auto;
  design::Text text{design::Lettering::make("Your text", {x, y}, 12.0)};
  const ObjectId id = app.front.design.add_with(std::move(text), Style::SatinFill, std::move(params), app.front.new_color);
  drawing_detail::select_only(app.front, id);
  set_tool(app, Tool::Select);
  app.mark_changed();
}

// Builds the shape from two opposite drag points, as a closed line in the line style or as an area
// in the fill style.
void add_shape(App& app, geom::Pt a, geom::Pt b) {
  std::vector<design::Node> nodes = design::paths::outline(app.new_spec, a.x, a.y, b.x, b.y);
  app.sync_new_params();
  const ObjectId id = app.shape_outline
                          ? app.front.design.add_with(design::Path{std::move(nodes), true}, app.line_style, app.new_params,
                                                  app.front.new_color)
                          : app.front.design.add_with(design::Area{{std::move(nodes)}}, app.fill_style, app.new_params,
                                                  app.front.new_color);
  // The name contains the id, which exists once the object is added, so name and spec are filled
  // in afterwards: a star with id 7 becomes "Star 7".
  if (design::EmbObject* o = app.front.design.get(id)) {
    o->name = fmt::format("{} {}", drawing::shape_name(app.new_spec.kind), id.value);
    o->spec = app.new_spec;
  }
  drawing_detail::select_only(app.front, id);
  app.mark_changed();
}

// Merges the primary point into the other picks, ascending and without repeats: picks 5 and 2 with
// primary 2 give 2, 5. delete_node relies on that order.
std::vector<std::size_t> picked_points(const App& app) {
  std::vector<std::size_t> out = app.front.picked_points;
  if (app.front.primary_point) out.push_back(*app.front.primary_point);
  std::ranges::sort(out);
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// Gives one point handles to drag. The index counts over the whole object, and locate turns it
// into a list and a place in that list.
void add_handles(App& app, ObjectId id, std::size_t index) {
  design::EmbObject* o = app.front.design.get(id);
  if (o == nullptr) return;
  const std::optional<design::EditLocation> at = o->locate(index);
  if (!at) return;
  std::vector<design::Node>& nodes = *o->edit_lists_mut()[at->list].nodes;
  const std::size_t n = nodes.size();
  const std::size_t i = at->index;
  // The node joins the automatic-handle rule its list already follows.
  if (nodes[i].kind == design::NodeKind::Corner) nodes[i].kind = design::paths::smooth_kind(nodes);
  // Comes before the two checks below, so handles it has set are kept and just the missing ones
  // are made.
  design::paths::freeze_handles(nodes, i, at->closed);
  design::Node& node = nodes[i];
  if (n >= 2) {
    // A handle is an offset from its node, a third of the way to the neighbour: from (0, 0)
    // towards (9, 3) it is (3, 1). A closed list wraps round; the last node of an open one has no
    // next neighbour and gets no handle there.
    if (!node.h_out && (i + 1 < n || at->closed)) node.h_out = (nodes[(i + 1) % n].p - node.p) / 3.0;
    // Adding n before subtracting keeps the unsigned index from wrapping below zero at the first
    // node.
    if (!node.h_in && (i > 0 || at->closed)) node.h_in = (nodes[(i + n - 1) % n].p - node.p) / 3.0;
  }
  o->invalidate();
  app.mark_changed();
}

// Deletes the picked points of the first selected object, as far as each list keeps its minimum.
void delete_node(App& app, bool refit) {
  if (app.front.selection.empty()) return;
  const std::vector<std::size_t> picks = picked_points(app);
  design::EmbObject* o = app.front.design.get(app.front.selection.front());
  if (o == nullptr) return;
  if (o->link) {
    app.toast_err("This offset follows its source: detach it to change its points");
    return;
  }
  if (picks.empty()) return;
  std::size_t deleted = 0;
  bool refused = false;
  // From the highest index down, so the indices still to come keep naming their nodes.
  for (auto pick = picks.rbegin(); pick != picks.rend(); ++pick) {
    // Located anew for each pick, because the deletion before it changed the lists.
    const std::optional<design::EditLocation> at = o->locate(*pick);
    if (!at) continue;
    std::vector<design::Node>& nodes = *o->edit_lists_mut()[at->list].nodes;
    // Checked before each deletion, so a request can succeed in part: with three picks on a closed
    // list of five, two go, the third is refused, and the message still appears.
    const std::size_t minimum = at->closed ? 3 : 2;
    if (nodes.size() <= minimum) {
      refused = true;
      continue;
    }
    design::edit::delete_point(nodes, at->index, at->closed, refit);
    ++deleted;
  }
  if (deleted > 0) {
    o->invalidate();
    // The old indices would now name other nodes, so the picks are dropped; when nothing was
    // deleted they stay.
    app.front.primary_point.reset();
    app.front.picked_points.clear();
    app.front.picked_segment.reset();
    app.front.picked_rung.reset();
    app.mark_changed();
  }
  if (refused) app.toast_err("A shape needs at least that many points");
}

// The picks are read as indices into object `id`, so they must have been made on it.
void move_points(App& app, ObjectId id, double dx, double dy) {
  const std::vector<std::size_t> picks = picked_points(app);
  design::EmbObject* o = app.front.design.get(id);
  if (o == nullptr) return;
  // Read before anything moves, so a pick is moved from where it was.
  const std::vector<geom::Pt> before = o->edit_points();
  for (const std::size_t pick : picks) {
    if (pick >= before.size()) continue;
    o->set_point(pick, before[pick].x + dx, before[pick].y + dy);
  }
  o->invalidate();
  app.mark_changed();
}

void move_stitches(App& app, double dx, double dy) {
  if (app.front.selection.empty()) return;
  design::EmbObject* o = app.front.design.get(app.front.selection.front());
  if (o == nullptr) return;
  std::vector<design::ManualStitch>* list = drawing::stitch_list(*o);
  if (list == nullptr) return;
  // Picks may outlast the list they were made on, so those past its end are skipped.
  for (const std::size_t pick : app.front.picked_stitches) {
    if (pick < list->size()) (*list)[pick].p += geom::Pt{dx, dy};
  }
  o->invalidate();
  app.mark_changed();
}

void delete_stitches(App& app) {
  if (app.front.selection.empty()) return;
  // Taken out of the document at once, since the indices mean nothing after the deletion.
  std::vector<std::size_t> picks = std::exchange(app.front.picked_stitches, {});
  std::ranges::sort(picks);
  // A repeat would erase a neighbour: for 4, 4 the second erase would take what had been stitch 5.
  picks.erase(std::unique(picks.begin(), picks.end()), picks.end());
  // The toast counts what went: picks past the end of the list delete nothing.
  std::size_t deleted = 0;
  design::EmbObject* o = app.front.design.get(app.front.selection.front());
  if (o != nullptr) {
    if (std::vector<design::ManualStitch>* list = drawing::stitch_list(*o)) {
      // Highest first, so an erase does not shift the stitches still to be deleted.
      for (auto pick = picks.rbegin(); pick != picks.rend(); ++pick) {
        if (*pick >= list->size()) continue;
        list->erase(list->begin() + static_cast<std::ptrdiff_t>(*pick));
        ++deleted;
      }
      o->invalidate();
      app.mark_changed();
    }
  }
  app.toast(drawing::deleted_stitches_words(deleted));
}

// Drops the object's own stitch list. An object whose shape is itself a stitch list, with no
// separate one, is left alone.
void discard_hand_edits(App& app, ObjectId id) {
  design::EmbObject* o = app.front.design.get(id);
  if (o == nullptr || !o->manual) return;
  o->manual.reset();
  o->invalidate();
  // These indices were picked in the list just dropped, and regenerated stitches need not match
  // it.
  app.front.picked_stitches.clear();
  app.mark_changed();
  app.toast("Hand edits discarded; the stitches follow the settings again");
}

}  // namespace tavelo::app
