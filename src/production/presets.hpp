// Presets: saved stitch styles, fabrics, stabilisers and thread weights, the built-in
// tables of each, and applying a style to an object or a fabric or thread weight to a
// whole design. Styles and fabrics the person saves are stored in the library file in
// the JSON forms declared below; stabilisers and thread weights are built in only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "design/design.hpp"
#include "design/params/params.hpp"
#include "zorl/core/json.hpp"

namespace tavelo::production {

using design::params::MerrowLook;
using design::params::Params;
using design::params::Style;

// A named style with a complete set of parameters.
struct SavedStyle {
  std::string name;
  Style style = Style::Run;
  Params params;

  friend bool operator==(const SavedStyle&, const SavedStyle&) = default;
};

// How a fabric changes pull compensation, density and underlay, and its backing.
struct FabricPreset {
  std::string name;
  double pull_comp = 0.0;       // mm, replaces every fill's and satin's own
  double density = 1.0;         // factor on spacing: above 1 sews lighter
  bool extra_underlay = false;  // a Fill underlay layer for Tatami, Contour and Guided
  bool topping = false;         // wants a water-soluble topping (for the operator)
  std::string stabilizer;
  std::string notes;

  friend bool operator==(const FabricPreset&, const FabricPreset&) = default;
};

struct StabilizerPreset {
  std::string name;
  std::string notes;

  friend bool operator==(const StabilizerPreset&, const StabilizerPreset&) = default;
};

struct ThreadPreset {
  std::string name;
  double factor = 1.0;  // spacing factor against 40-weight thread
  std::uint16_t weight = 40;

  friend bool operator==(const ThreadPreset&, const ThreadPreset&) = default;
};

// The built-in tables, a fresh list on every call, always in the same order.
std::vector<SavedStyle> builtin_styles();
std::vector<FabricPreset> builtin_fabrics();
std::vector<StabilizerPreset> builtin_stabilizers();
std::vector<ThreadPreset> builtin_thread_weights();

// Spacing never leaves this range through a fabric or a thread weight.
inline constexpr double min_preset_spacing = 0.15;
inline constexpr double max_preset_spacing = 20.0;

// Gives the object the saved style and a copy of its parameters and drops its caches;
// false, and nothing changed, when the object's shape does not allow the style.
bool apply_style(design::EmbObject& object, const SavedStyle& saved);

// Applies a fabric to every object but hand-placed stitches (as a shape or carried):
// fills and satins take its pull compensation and scale their spacing by its density, and
// Tatami, Contour and Guided fills gain one Fill underlay layer when it asks for extra
// underlay. Records the fabric, and its stabiliser when the design names none yet.
void apply_fabric(design::Design& design, const FabricPreset& fabric);

// Rescales the spacing of fills and satins from the design's thread weight (none is 40)
// to the preset's and records the preset's weight.
void apply_thread_weight(design::Design& design, const ThreadPreset& preset);

// Turns satin parameters into a faux merrow border: width kept within 3 to 6 mm (else 4),
// no taper, spacing 0.35, no foam, the look with lean 30, padding 2 and an overhang of
// 0.3 mm on a precut blank (none otherwise).
void make_merrow(Params& params, MerrowLook look, bool precut);

}  // namespace tavelo::production

ZORL_JSON_DECLARE_ROOT(tavelo::production::SavedStyle);
ZORL_JSON_DECLARE_ROOT(tavelo::production::FabricPreset);
ZORL_JSON_DECLARE_ROOT(std::vector<tavelo::production::SavedStyle>);
ZORL_JSON_DECLARE_ROOT(std::vector<tavelo::production::FabricPreset>);
