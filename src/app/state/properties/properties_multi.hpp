// The multi-selection cards' pure pieces: what the heading, the group members card, the
// stitch type card and the stitch settings card show for several selected objects, and
// how a pick, a chosen style, a settings action and the shared settings' working copy
// reach the objects. Worked out afresh every frame from the design and the selection.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/properties/properties.hpp"
#include "app/state/properties/properties_object.hpp"
#include "base/ids.hpp"
#include "design/design.hpp"

namespace tavelo::app {

class App;

namespace properties {

// One member of the group members card: its id and its button's label and tooltip.
struct Member {
  ObjectId id;
  std::string label;    // "{name} · {style}"
  std::string tooltip;  // "Select {name} alone"
  friend bool operator==(const Member&, const Member&) = default;
};

// What the multi-selection column shows this frame.
struct MultiView {
  std::string title;     // "{n} objects" with ", grouped" for one group
  std::string stitches;  // "{n} stitches together"
  bool one_group = false;
  std::vector<Member> members;  // the group card's buttons, in design order; empty without it

  std::vector<ObjectId> selected;       // in design order
  std::vector<ObjectId> with_settings;  // not hand-edited and not hand-placed stitches
  std::optional<Style> common_style;    // none when the selected objects differ
  std::vector<Style> allowed;           // every selected shape allows them; the first's order
  std::string style_summary;            // the common style's name or "Mixed"

  Mixed mixed;
  Params reference;  // the first object with settings' params (the base record without one)
  bool all_paths = false;
  DirectionMode direction = DirectionMode::Angle;
  bool any_guide = false;
  std::size_t direction_count = 0;

  // The settings card: shown with one shared style and any object with settings, or
  // with mixed styles and a direction fill among them.
  bool settings_card = false;
  bool shared_style = false;     // the full rows; otherwise the one direction row
  std::string settings_summary;  // empty for the direction form
  std::string direction_note;    // the direction form's faint line
};

// Tatami, SatinFill, Guided and Motif: the styles whose rows run at an angle.
bool angled_style(Style style);
// An object whose angle sets its direction: an angled style, but no guided fill that
// follows a guide curve.
bool direction_fill(const design::EmbObject& object);

MultiView multi_view(const design::Design& design, std::span<const ObjectId> selection, bool inches);

// The direction form's angle row: the stitch settings' direction row (−180° to 180°,
// step 1) at Tatami's default angle.
struct AngleRow {
  std::string_view label;
  std::string_view tooltip;
  double default_value = 45.0;
  double low = -180.0;
  double high = 180.0;
  double step = 1.0;
};
AngleRow direction_angle_row();

// ---- apply steps, each on the front document of the state ----

// A member picked in the group card: the selection becomes it alone and it is the key
// object.
void pick_member(App& app, ObjectId id);
// The style chosen in the stitch type card, given to every selected object whose style
// differs, in selection order; the document is marked changed either way. Answers how
// many objects were asked to take it.
std::size_t apply_style(App& app, Style style);
// The one settings action a multi-selection acts on, removing the guides of every
// object with settings in one step; every other action is left alone. True when acted on.
bool apply_action(App& app, const MultiView& view, const SettingsAction& action);
// The working copy written back to every object with settings: only the fields edited
// (touched, or differing from the reference), the angle only to angled styles, the
// blend with the gradient and the spacing table with the spacing. Nothing
// happens when nothing was edited; otherwise every object with settings is regenerated
// and the document marked changed. True when written.
bool write_back(App& app, const MultiView& view, Params working, const Mixed& touched);

}  // namespace properties
}  // namespace tavelo::app
