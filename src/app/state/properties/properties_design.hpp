// The Design tab's pure pieces: its five cards with their summaries, the hoop choices and
// the custom hoop name, the artwork, fabric, stabiliser and thread-weight picks, the
// joining rows and the fixed shortcut rows, and the apply steps that carry a card's
// requests into the front document in the frame they were made.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/properties/properties.hpp"
#include "design/design.hpp"
#include "design/params/params.hpp"
#include "design/records.hpp"
#include "production/library.hpp"
#include "production/presets.hpp"

namespace tavelo::app {

class App;

namespace properties {

// ---- the cards ----

// "Rectangle", "Round or oval", "Cap frame".
std::string_view hoop_shape_label(design::HoopShape shape);
// "{name}, {shape label in lower case}".
std::string hoop_summary(const design::Hoop& hoop);
// "None" without a backdrop, else the last component of its path (lossy text).
std::string artwork_summary(const design::Design& design);
// The last component of the backdrop's path as lossy text; empty when it has none.
std::string artwork_file_name(const design::Backdrop& backdrop);

// The tab's five cards in their order, summaries read from the design as it is now.
std::vector<Card> design_cards(const design::Design& design);

// ---- the hoop card ----

// Every hoop the design may take, presets first, and the first equal to the design's.
struct HoopChoices {
  std::vector<design::Hoop> hoops;
  std::optional<std::size_t> marked;
};
HoopChoices hoop_choices(const design::Design& design, const production::Library& library);

// "Custom {}×{} mm" with each size in the shortest decimal form of its millimetres.
std::string custom_hoop_name(double width, double height);

// Two numbers the same bit for bit: a NaN equals a NaN of the same bits and never
// differs from itself, so a stored NaN is not an edit every frame.
bool same_bits(double a, double b);

// A picked hoop becomes the design's and the canvas is asked to fit its view to it.
void pick_hoop(App& app, const design::Hoop& hoop);
// The size rows' copies written back: when either differs from the hoop (bit for bit),
// both are written and the hoop takes the custom name; true when it changed. A size that
// is not a finite number keeps the hoop's own.
bool set_hoop_size(design::Hoop& hoop, double width, double height);

// ---- the artwork card ----

// The opacity shown in the card, × 100.
double opacity_shown(float opacity);
// The shown value ÷ 100 held to 0 .. 1; a value that is not finite keeps `old`.
float opacity_from_shown(double shown, float old);
// The artwork taken off the design: the backdrop, its canvas texture (freed through the
// window's host) and the picture kept with the document; the document is marked.
void remove_artwork(App& app);

// ---- the fabric and thread card ----

// A dropdown's rows: labels, notes, the text shown closed and the marked row.
struct PresetChoices {
  std::vector<std::string> labels;
  std::vector<std::string> notes;
  std::string current;
  std::optional<std::size_t> marked;
};

// The design's thread weight, 40 when none is set.
std::uint16_t current_weight(const design::Production& info);

// Built-in fabrics, then the library's own.
std::vector<production::FabricPreset> fabric_presets(const production::Library& library);
PresetChoices fabric_choices(const design::Design& design, std::span<const production::FabricPreset> presets);
PresetChoices stabilizer_choices(const design::Design& design,
                                 std::span<const production::StabilizerPreset> presets);
PresetChoices weight_choices(const design::Design& design, std::span<const production::ThreadPreset> presets);

// "Set up for {}: pull compensation {:.2} mm, spacing ×{:.2}{}" with ", use a topping".
std::string fabric_toast(const production::FabricPreset& preset);
// Applies the fabric every time it is picked, marks the document and posts the toast.
void pick_fabric(App& app, const production::FabricPreset& preset);
// A stabiliser other than the one set is recorded; true when it was (the tab marks).
bool pick_stabilizer(design::Design& design, const production::StabilizerPreset& preset);
// A weight other than the current one re-spaces the design for it, marks the document
// and posts "Spacing set for {}"; true when it did.
bool pick_weight(App& app, const production::ThreadPreset& preset);

// ---- the joining objects card ----

// A length row of the joining card; the field it edits is named by `field`.
struct SewingLength {
  enum class Field : std::uint8_t { TrimLen, SewGap, MaxMove };
  Field field = Field::TrimLen;
  std::string_view label;
  std::optional<double> default_value;
  double slider_min = 0.0;
  double slider_max = 0.0;
  double min = 0.0;
  double max = 0.0;
  double step = 0.1;
  std::string_view tooltip;
};
std::span<const SewingLength> sewing_lengths();
double& sewing_field(design::params::Sewing& sewing, SewingLength::Field field);
// A typed length that is not a finite number keeps the stored one.
double held_length(double typed, double stored);
// Any of the six fields differs, lengths bit for bit.
bool sewing_differs(const design::params::Sewing& a, const design::params::Sewing& b);

// ---- the keyboard shortcuts card ----

struct Shortcut {
  std::string keys;
  std::string_view description;
  friend bool operator==(const Shortcut&, const Shortcut&) = default;
};
// The 19 fixed rows, the modifier word filled in; never read from the key map.
std::vector<Shortcut> shortcut_rows();

}  // namespace properties
}  // namespace tavelo::app
