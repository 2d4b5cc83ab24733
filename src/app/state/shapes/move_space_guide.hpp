// The Move by, Space by a gap and guide sheets without their drawing: what each shows for
// the current selection and guides, and what its buttons do. The values live in
// `shape_forms(app)` (`move_by`, `spacing`, `guide`) for the whole run.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tavelo::app {

class App;

namespace move_space_guide {

// The length fields' bounds in mm and their drag step.
inline constexpr double move_limit = 2000.0;
inline constexpr double gap_limit = 500.0;
inline constexpr double guide_limit = 2000.0;
inline constexpr double drag_step = 0.1;

// ---- Move by ----
inline constexpr std::string_view move_title = "Move by";
inline constexpr std::string_view move_intro =
    "Moves the selection this far, or leaves it and moves a copy. Right and down are positive.";
inline constexpr std::string_view held_note =
    "A reference is held in place: Move leaves it where it is. Copy still works.";

struct MoveByView {
  bool can_move = false;  // something is selected
  bool held = false;      // a selected reference is held in place: Move leaves everything
  std::string copy_tip;   // names the chord Duplicate has, when it has one
};
MoveByView move_by_view(const App& app);
// Moves the selection by (dx, dy) unless a held reference is in it; closes the sheet.
void move(App& app);
// Moves a copy of the selection and remembers the copies and the step, so Duplicate
// repeats it; closes the sheet.
void copy(App& app);

// ---- Space by a gap ----
inline constexpr std::string_view spacing_title = "Space by a gap";
inline constexpr std::string_view spacing_intro =
    "Puts this much bare fabric between the selected objects and groups, from one sewn edge to the next. The key "
    "object stays put, or else the first.";
inline constexpr std::string_view two_units_note = "Select two or more objects or groups.";

struct SpacingView {
  std::size_t units = 0;
  bool can_space = false;  // two units or more
};
SpacingView spacing_view(const App& app);
// Spaces the units `gap` apart across or down and closes the sheet.
void space(App& app, bool across);

// ---- guides ----
inline constexpr std::string_view guide_intro = "Measured from the hoop's centre. Moves and corners snap to guides.";

struct GuideView {
  bool editing = false;  // the sheet is for an existing guide
  std::string_view title;
  std::string_view place_label;
  std::string_view place_tip;
  std::string_view primary;
};
GuideView guide_view(const App& app);
// The guide index the sheet edits, when it still exists.
std::optional<std::size_t> edited_guide(const App& app);
// Opens the sheet for a new guide at the centre, in the direction chosen last.
void open_new_guide(App& app);
// Takes the canvas's request for a guide's sheet, if any, and opens the sheet for it.
void take_guide_request(App& app);
// Moves the edited guide, or adds one and shows the guides, at `at` rounded to 0.1 mm;
// closes the sheet.
void guide_primary(App& app);
// Removes the edited guide and closes the sheet.
void remove_guide(App& app);

}  // namespace move_space_guide
}  // namespace tavelo::app
