/*
 * Turns the values in `shape_forms(app)` into edits of the front design, and into the words and
 * switches the sheets show. The view functions only read the app; the button handlers apply the
 * form and then close the sheet, whether or not there was anything to apply. The exception is a
 * guide place that isn't a number, which leaves the sheet open.
 */
#include "app/state/shapes/move_space_guide.hpp"

#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "app/state/core/app.hpp"
#include "app/state/canvas/arrange.hpp"
#include "app/state/documents/edit_ops.hpp"
#include "app/state/properties/geometry_model.hpp"
#include "ops/units.hpp"
#include "ops/align.hpp"
#include "app/state/shapes/shape_forms.hpp"

namespace tavelo::app {
namespace move_space_guide {

// ---- Move by ----

MoveByView move_by_view(const App& app) {
  MoveByView v;
  v.can_move = !app.front.selection.empty();
  v.held = selection_pinned(app);
  const std::string key = geometry::chord_text(app, "edit.duplicate");
  v.copy_tip = key.empty()
                   ? "Leave the selection where it is and move a copy; Duplicate then repeats it"
                   : fmt::format("Leave the selection where it is and move a copy; Duplicate ({}) then repeats it", key);
  return v;
}

void move(App& app) {
  const auto& f = shape_forms(app).move_by;
  if (!app.front.selection.empty() && !selection_pinned(app)) translate_selected(app, f.dx, f.dy);
  app.close_sheet();
}

void copy(App& app) {
  const auto& f = shape_forms(app).move_by;
  if (!app.front.selection.empty()) {
    // The copies and their step are stored together, and only when copies were made; otherwise the
    // earlier pair stays for Duplicate.
    if (auto copies = duplicate_by(app, f.dx, f.dy)) {
      app.front.last_duplicate = std::pair{std::move(*copies), geom::Pt{f.dx, f.dy}};
    }
  }
  app.close_sheet();
}

// ---- Space by a gap ----

SpacingView spacing_view(const App& app) {
  SpacingView v;
  v.units = ops::units(app.front.design, app.front.selection).size();
  v.can_space = v.units >= 2;
  return v;
}

void space(App& app, bool across) {
  distribute_selected(app, across, ops::Spacing::ByGap, shape_forms(app).spacing.gap);
  app.close_sheet();
}

// ---- guides ----

std::optional<std::size_t> edited_guide(const App& app) {
  const auto& edit = shape_forms(app).guide.edit;
  // The stored index can outlive its guide. With two guides left, index 2 fails this test and the
  // sheet acts as for a new guide.
  if (edit && *edit < app.front.design.guides.size()) return edit;
  return std::nullopt;
}

GuideView guide_view(const App& app) {
  GuideView v;
  v.editing = edited_guide(app).has_value();
  // An existing guide keeps the direction it has.
  const bool down = v.editing ? app.front.design.guides[*shape_forms(app).guide.edit].down : shape_forms(app).guide.down;
  v.title = v.editing ? "Guide" : "Add a guide";
  v.place_label = down ? "Right of centre" : "Below the centre";
  v.place_tip = down ? "Negative is left of the centre" : "Negative is above the centre";
  v.primary = v.editing ? "Move" : "Add";
  return v;
}

void open_new_guide(App& app) {
  // Were the old index kept, the primary button would move that guide instead of adding one.
  shape_forms(app).guide.edit.reset();
  shape_forms(app).guide.at = 0.0;
  app.open_sheet(SheetKind::Guide);
}

void take_guide_request(App& app) {
  if (!app.guide_sheet) return;
  // Taking the request also empties it, so one request opens the sheet once.
  const App::GuideSheetRequest r = *std::exchange(app.guide_sheet, std::nullopt);
  shape_forms(app).guide = {r.index, r.at, r.vertical};
  app.open_sheet(SheetKind::Guide);
}

void guide_primary(App& app) {
  auto& f = shape_forms(app).guide;
  // A typed place that is not a number would make a guide the design file can't keep.
  if (!std::isfinite(f.at)) {
    app.toast_err("Couldn't place the guide: the place isn't a number");
    return;
  }
  // A typed 12.34 is placed at 12.3.
  const double at = arranging::to_tenth(f.at);
  if (const auto index = edited_guide(app)) {
    // Only the place changes here; the form's direction counts for new guides alone.
    app.front.design.guides[*index].at = at;
  } else {
    // A new guide would be invisible with guides switched off; moving one leaves the switch alone.
    if (!app.library.show_guides.value) {
      app.library.show_guides.value = true;
      // The switch stays on in memory when the library cannot be written.
      (void)app.store_library();
    }
    app.front.design.guides.push_back(design::Guide{f.down, at});
  }
  app.mark_changed();
  app.close_sheet();
}

void remove_guide(App& app) {
  // This is the overload that takes an index, not a call to itself.
  if (const auto index = edited_guide(app)) remove_guide(app, *index);
  app.close_sheet();
}

}  // namespace move_space_guide
}  // namespace tavelo::app
