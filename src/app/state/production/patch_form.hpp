// The patch and applique sheet as the state decides it: the template list, the template
// a frame works on, what the border choices do to it, the faux merrow's corner warning,
// saving the settings as a template of the person's own, adding the patch and turning the
// selected shape into an applique. The drawing (app/shell/patch_sheet) only lays these out.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "production/patches.hpp"
#include "production/units.hpp"

namespace tavelo::app {

class App;

// The patch sheet's chosen template row, the settings as changed (none: the row as
// stored) and its "Template name" box, kept in the window's slots.
struct PatchSheet {
  std::size_t choice = 0;
  std::optional<production::PatchTemplate> edits;
  std::string name;
};
PatchSheet& patch_sheet(App& app);
const PatchSheet& patch_sheet(const App& app);

namespace patch_form {

inline constexpr std::string_view title = "Patch or applique";
inline constexpr std::string_view intro =
    "A base and a satin or faux-merrow border that sews last, grouped and locked.";
inline constexpr std::string_view order_note =
    "Sewing order: placement line, stop to lay the blank or fabric, tack-down, a trimming stop unless precut, your "
    "decoration, then the border.";
inline constexpr std::string_view applique_label = "Make the selected shape an applique";
inline constexpr std::string_view added =
    "Patch added. Put decoration between the base and the border in the sequence.";

// A faux merrow lies well between these widths (mm, both included).
inline constexpr double merrow_min = 3.0;
inline constexpr double merrow_max = 6.0;
inline constexpr double merrow_width = 4.0;  // what a border outside them becomes

// The built-in templates, then the person's saved ones in their stored order.
std::vector<production::PatchTemplate> templates(const App& app);
// The chosen row held to the last row of the list (0 for an empty one).
std::size_t clamped_choice(std::size_t choice, std::size_t rows);
// The template a frame works on: the edits when there are any, else the chosen row.
production::PatchTemplate working(const App& app);

// One row of the template list.
struct Row {
  std::string name;
  bool selected = false;  // the chosen row while nothing was changed

  friend bool operator==(const Row&, const Row&) = default;
};

// What the sheet shows for one frame, read from the working template.
struct View {
  std::vector<Row> rows;
  production::PatchTemplate shown;
  bool corners = false;                // "Round corners" is offered (not for an ellipse)
  std::optional<std::string> warning;  // the faux merrow's corner warning
  bool can_save = false;               // the name box holds more than blanks
  bool can_make_applique = false;

  friend bool operator==(const View&, const View&) = default;
};
View view(const App& app);

// At the start of every frame: the chosen row held to the list, so a list that got
// shorter shows its last row.
void clamp_choice(App& app);

// Choosing a row: it becomes the chosen one and the edits are dropped.
void choose(App& app, std::size_t row);
// "Faux merrow" (true): Rope unless a look is set, and a width outside 3 to 6 mm becomes
// 4 mm. "Satin" (false): no merrow, the width kept.
void set_merrow(production::PatchTemplate& tpl, bool merrow);
// "A faux merrow bunches at sharp corners: round them to at least {width}." while a merrow
// is wider than the corner radius on a shape with corners; the width in the units given.
std::optional<std::string> merrow_warning(const production::PatchTemplate& tpl, production::Units units);
// After the controls ran: a template that differs from the one they started with is
// kept as the edits.
void keep_edits(App& app, const production::PatchTemplate& before, const production::PatchTemplate& after);

// The name box with blanks at both ends dropped.
std::string template_name(std::string_view typed);
// "Save as template": the working template under the trimmed name replaces every saved
// template of exactly that name, at the end of the list, and the library is written.
// "Template saved" and an empty name box only once it was; otherwise the save's own
// failure toast, and the name stays in the box.
void save_template(App& app, const production::PatchTemplate& tpl);

// "Add patch": the patch of the template at the hoop centre in the current thread, its
// base and border selected, the view fitted, the sheet closed.
void add_patch(App& app, const production::PatchTemplate& tpl);
// Whether exactly one object is selected and it is a filled area.
bool can_make_applique(const App& app);
// The selected area sews as an applique, precut as the template says; the sheet closes.
void make_applique(App& app, const production::PatchTemplate& tpl);

}  // namespace patch_form
}  // namespace tavelo::app
