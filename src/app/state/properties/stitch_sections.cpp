/*
 * Supplies what the Edit stitches and Satin width sections show, and carries out what they ask
 * for. Each section works in two steps: a view is read from the app without changing it, then a
 * request structure is applied to the selected object. The editing functions report whether they
 * did anything, and the apply functions use that to mark the document changed. Picked stitches and
 * stops are plain indexes into lists that may have changed since, so they are checked against the
 * current list before use.
 */
#include "app/state/properties/selection_edits.hpp"
#include "app/state/canvas/canvas_state.hpp"
#include "app/state/properties/stitch_sections.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <variant>

#include <fmt/format.h>

#include "app/state/core/app.hpp"
#include "app/state/documents/drawing.hpp"
#include "app/state/canvas/stitches_tool.hpp"
#include "app/state/canvas/width_tool.hpp"
#include "ops/width_stops.hpp"
#include "stitch/stitch.hpp"

namespace tavelo::app {
namespace stitch_sections {

namespace {
namespace stitch_sections_detail {

// Gives null both for an empty selection and when the design returns no object for the first id,
// so callers need a single check.
const design::EmbObject* first_selected(const App& app) {
  if (app.front.selection.empty()) return nullptr;
  return app.front.design.get(app.front.selection.front());
}

design::EmbObject* first_selected(App& app) {
  if (app.front.selection.empty()) return nullptr;
  return app.front.design.get(app.front.selection.front());
}

// The list as it stands, without freezing anything: the edit checks what it would change
// before it gives a generated object its hand edits.
std::vector<design::ManualStitch> current(const design::EmbObject& object) { return canvas::frame_stitches(object); }

bool inside(std::span<const design::ManualStitch> list, std::size_t i) { return i < list.size(); }

std::string plural(std::size_t count, std::string_view one, std::string_view many) {
  return count == 1 ? std::string(one) : std::string(many);
}

}  // namespace stitch_sections_detail
}  // namespace

using namespace stitch_sections_detail;

// ---- the Edit stitches section ----

StitchView stitch_view(const App& app) {
  StitchView view;
  // Taken from the selection itself, so it can be true while the rest of the view stays at its
  // defaults because no object was found.
  view.selected = !app.front.selection.empty();
  const design::EmbObject* o = first_selected(app);
  if (o == nullptr) return view;
  view.object = o->id;
  view.list = current(*o);
  view.hand_edited = o->manual.has_value();
  view.max_len = o->params.max_len;
  // The 0.3 mm floor has to match the one in apply_stitch_requests, or the button would name a
  // different limit from the one it uses.
  view.remove_under = std::max(o->params.min_len, 0.3);
  return view;
}

std::string count_text(std::size_t n, std::span<const std::size_t> picks) {
  if (picks.empty()) return fmt::format("{} needle points", n);
  // Picks count from 0 and the text from 1: pick 4 in a list of 120 reads "Point 5 of 120".
  if (picks.size() == 1) return fmt::format("Point {} of {}", picks.front() + 1, n);
  return fmt::format("{} of {} points", picks.size(), n);
}

std::optional<double> from_last(std::span<const design::ManualStitch> list, std::size_t i) {
  // The first point has no predecessor, and an index past the end may come from an outdated pick.
  if (i == 0 || !inside(list, i)) return std::nullopt;
  return geom::Pt::dist(list[i - 1].p, list[i].p);
}

std::string from_last_text(production::Units units, double mm) {
  return fmt::format("{} from the last", production::fmt(units, mm));
}

// Shows the command of the first pick only, even when the others differ. The enum's value serves
// directly as the segment's index, so the segments must follow the order of ManualCmd.
std::optional<std::size_t> command_segment(std::span<const design::ManualStitch> list,
                                           std::span<const std::size_t> picks) {
  if (picks.empty() || !inside(list, picks.front())) return std::nullopt;
  return static_cast<std::size_t>(list[picks.front()].cmd);
}

std::string split_label(double max_len) { return fmt::format("Split over {:.1f} mm", max_len); }
std::string remove_label(double min_len) { return fmt::format("Remove under {:.1f} mm", min_len); }
std::string split_toast(std::size_t count) {
  // Only a count of 1 takes the singular, so zero reads "Split 0 long stitches".
  return fmt::format("Split {} long stitch{}", count, plural(count, "", "es"));
}
std::string remove_toast(std::size_t count) {
  return fmt::format("Removed {} tiny stitch{}", count, plural(count, "", "es"));
}

bool set_point(design::EmbObject& object, std::size_t index, geom::Pt at) {
  if (!std::isfinite(at.x) || !std::isfinite(at.y)) return false;
  // A bad index is refused here, before stitch_list can turn a generated object into a hand-edited
  // one. The index is checked again below because that call returns a list of its own.
  if (!inside(current(object), index)) return false;
  std::vector<design::ManualStitch>* list = drawing::stitch_list(object);
  if (list == nullptr || !inside(*list, index)) return false;
  (*list)[index].p = at;
  object.invalidate();
  return true;
}

bool set_command(design::EmbObject& object, std::span<const std::size_t> picks, design::ManualCmd cmd) {
  const std::vector<design::ManualStitch> before = current(object);
  // Picking the command every picked point already has changes nothing.
  if (std::ranges::none_of(picks, [&](std::size_t i) { return inside(before, i) && before[i].cmd != cmd; })) {
    return false;
  }
  std::vector<design::ManualStitch>* list = drawing::stitch_list(object);
  if (list == nullptr) return false;
  for (const std::size_t i : picks) {
    // Picks past the end are skipped, and a pick listed twice just gets the same command again.
    if (inside(*list, i)) (*list)[i].cmd = cmd;
  }
  object.invalidate();
  return true;
}

// Adds one trim however many points are picked, after the highest valid pick. With five points and
// picks 1 and 3, the trim goes in at index 4, and the old point 4 moves to index 5 and becomes a
// jump if it was a stitch.
bool add_trim_after(design::EmbObject& object, std::span<const std::size_t> picks) {
  const std::size_t n = current(object).size();
  std::optional<std::size_t> m;
  for (const std::size_t i : picks) {
    if (i < n && (!m || i > *m)) m = i;
  }
  if (!m) return false;
  std::vector<design::ManualStitch>* list = drawing::stitch_list(object);
  if (list == nullptr || *m >= list->size()) return false;
  // The trim sits at the same position as the picked point, so it adds no movement. It is copied
  // out before the insert, which may reallocate the list.
  const design::ManualStitch trim{(*list)[*m].p, design::ManualCmd::Trim};
  list->insert(list->begin() + static_cast<std::ptrdiff_t>(*m + 1), trim);
  // After the insert, m + 1 is the trim and m + 2 is the point that used to follow the pick. Only
  // a stitch is turned into a jump; other commands stay as they are.
  if (*m + 2 < list->size() && (*list)[*m + 2].cmd == design::ManualCmd::Stitch) {
    (*list)[*m + 2].cmd = design::ManualCmd::Jump;
  }
  object.invalidate();
  return true;
}

// Unlike the point edits, this asks for the hand-edit list at once, so a generated object may
// become hand-edited even when nothing is split. An empty result means there was no list, while 0
// means no stitch was split.
std::optional<std::size_t> split_long(design::EmbObject& object, double max_len) {
  std::vector<design::ManualStitch>* list = drawing::stitch_list(object);
  if (list == nullptr) return std::nullopt;
  const std::size_t count = stitch::split_long_stitches(*list, max_len);
  object.invalidate();
  return count;
}

std::optional<std::size_t> remove_short(design::EmbObject& object, double min_len) {
  std::vector<design::ManualStitch>* list = drawing::stitch_list(object);
  if (list == nullptr) return std::nullopt;
  const std::size_t count = stitch::remove_short_stitches(*list, min_len);
  object.invalidate();
  return count;
}

// The order matters. The point and command edits use the picks before anything shifts the indexes,
// and discarding comes last so that it also drops what the earlier requests did.
void apply_stitch_requests(App& app, const StitchRequests& requests) {
  if (!requests.any()) return;
  design::EmbObject* o = first_selected(app);
  const auto changed = [&](bool done) {
    if (done) app.mark_changed();
  };
  if (o != nullptr) {
    if (requests.point) changed(set_point(*o, requests.point->first, requests.point->second));
    if (requests.command) changed(set_command(*o, app.front.picked_stitches, *requests.command));
    // The picks stay valid afterwards, since the trim goes in behind the highest of them.
    if (requests.add_trim) changed(add_trim_after(*o, app.front.picked_stitches));
  }
  // Deleting takes the picks itself and says how many went, also when nothing could.
  if (requests.delete_picked) delete_stitches(app);
  // Looked up again because the deletion works on the app itself, and the earlier pointer may no
  // longer match the selection.
  o = first_selected(app);
  if (requests.split) {
    const std::optional<std::size_t> count = o != nullptr ? split_long(*o, o->params.max_len) : std::nullopt;
    // Marks the document changed even for a count of 0, as the object may have just received its
    // hand edits. The picks are cleared only when stitches were added, because their indexes then
    // no longer name the same points.
    if (count) {
      app.mark_changed();
      if (*count > 0) app.front.picked_stitches.clear();
    }
    app.toast(split_toast(count.value_or(0)));
  }
  if (requests.remove) {
    const std::optional<std::size_t> count = o != nullptr ? remove_short(*o, std::max(o->params.min_len, 0.3))
                                                          : std::nullopt;
    if (count) {
      app.mark_changed();
      if (*count > 0) app.front.picked_stitches.clear();
    }
    app.toast(remove_toast(count.value_or(0)));
  }
  if (requests.discard && o != nullptr) discard_hand_edits(app, o->id);
}

// ---- the Satin width section ----

WidthView width_view(const App& app) {
  WidthView view;
  // The brush is checked before the selection, so its mode shows with nothing or several objects
  // selected.
  if (canvas_state(app).width_brush) {
    view.mode = WidthMode::Brush;
    return view;
  }
  if (app.front.selection.size() != 1) return view;
  const design::EmbObject* o = first_selected(app);
  if (o == nullptr) return view;
  if (canvas::stops_target(*o)) {
    view.mode = WidthMode::Stops;
    view.object = o->id;
    view.stops = ops::satin_ops::stops_of(*o);
    view.length = ops::satin_ops::centre_length(*o);
    view.straight = o->params.width_straight;
    // A picked stop can outlast the profile it was picked in, so an index past the current stops
    // is left out of the view.
    if (app.front.picked_stop && *app.front.picked_stop < view.stops.size()) view.stop = *app.front.picked_stop;
    return view;
  }
  // A column has no stops to show; the object's id is set so that apply_width_requests accepts a
  // convert request.
  if (o->style == design::params::Style::Satin && std::holds_alternative<design::Column>(o->shape)) {
    view.mode = WidthMode::Column;
    view.object = o->id;
  }
  return view;
}

std::string stop_title(std::size_t index, std::size_t count) {
  return fmt::format("Width stop {} of {}", index + 1, count);
}

std::string stops_summary(std::span<const design::params::WidthStop> stops, production::Units units) {
  double lo = 0.0;
  double hi = 0.0;
  // minmax_element needs at least one element, so an empty list keeps both ends at 0.
  if (!stops.empty()) {
    const auto [a, b] = std::ranges::minmax_element(stops, {}, &design::params::WidthStop::width);
    lo = a->width;
    hi = b->width;
  }
  return fmt::format("{} stops, {} to {} wide. Tab picks one.", stops.size(), production::fmt(units, lo),
                     production::fmt(units, hi));
}

// Keeps the upper limit above zero for a line with almost no length.
double at_limit(double length) { return std::max(length, 0.1); }

bool write_stop(design::EmbObject& object, std::size_t index, double at_mm, double width, double length) {
  // Checked first because clamping would let a not-a-number position through into the profile.
  if (!std::isfinite(at_mm) || !std::isfinite(width)) return false;
  std::vector<design::params::WidthStop> stops = ops::satin_ops::stops_of(object);
  if (index >= stops.size()) return false;
  // A field may hold more than the line is long; the stop goes no further than its end.
  stops[index] = {std::clamp(at_mm / std::max(length, 0.000001), 0.0, 1.0), width};
  ops::satin_ops::set_stops(object, std::move(stops));
  return true;
}

// The view's length and stop index must describe the object as it is now, since they are used to
// write the stop.
void apply_width_requests(App& app, const WidthView& view, const WidthRequests& requests) {
  if (!requests.any() || !view.object) return;
  // Conversion takes the whole selection, not just the viewed object, and drops the other
  // requests, which were meant for the profile as it was before.
  if (requests.convert) {
    convert_to_centre_line(app, app.front.selection);
    return;
  }
  design::EmbObject* o = app.front.design.get(*view.object);
  if (o == nullptr) return;
  if (requests.stop && view.stop &&
      write_stop(*o, *view.stop, requests.stop->first, requests.stop->second, view.length)) {
    app.mark_changed();
  }
  // Choosing the value already set neither invalidates the stitches nor marks the document
  // changed.
  if (requests.straight && *requests.straight != o->params.width_straight) {
    o->params.width_straight = *requests.straight;
    o->invalidate();
    app.mark_changed();
  }
  if (requests.even_out) {
    ops::satin_ops::even_out(*o);
    app.mark_changed();
  }
  if (requests.reverse) {
    ops::satin_ops::reverse_profile(*o);
    app.mark_changed();
  }
}

}  // namespace stitch_sections
}  // namespace tavelo::app
