/*
 * Turns the current design into the labels, choices and summaries of the design-wide cards, and
 * writes the picks made there back. The builders read the design and library through const
 * references and return fresh values, so they can be called again after an edit. Functions that
 * take the App act on its front document; those that take a bare hoop, design or number report the
 * outcome through their return value. Sizes and lengths are compared by their bits, and input that
 * isn't finite falls back to the stored value, so redrawing an untouched field isn't an edit.
 */
#include "app/state/properties/properties_design.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <utility>

#include <fmt/format.h>

#include "app/state/core/app.hpp"
#include "zorl/core/utf8.hpp"

namespace tavelo::app {
namespace properties {

namespace {
namespace design_detail {

std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Only A to Z are shifted. The bytes of multi-byte UTF-8 characters never fall in that range,
    // so they pass through unchanged.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

constexpr std::string_view choose = "Choose\u2026";

// Values follow the member order of SewingLength: field, label, default, slider range, accepted
// range, step, tooltip. The trim row thus defaults to 3 mm, slides from 1 to 12 and accepts 0.5 to
// 30 in steps of 0.1. The sew-gap row has no default, which readers of default_value must allow
// for.
constexpr std::array<SewingLength, 3> lengths{{
    {SewingLength::Field::TrimLen, "Trim moves over", 3.0, 1.0, 12.0, 0.5, 30.0, 0.1,
     "Longer moves tie off, trim and tie back in. The EOX also trims after 3 jumps in a row."},
    {SewingLength::Field::SewGap, "Sew moves under", std::nullopt, 0.0, 2.0, 0.0, 5.0, 0.05,
     "Shorter gaps are sewn over instead of jumped."},
    // The slider ends at 12.1, not 12: the longest move a DST record can hold.
    {SewingLength::Field::MaxMove, "Longest stitch", 12.1, 4.0, 12.1, 2.0, 12.1, 0.1,
     "Moves longer than this are split; DST can't store more than 12.1 mm."},
}};

}  // namespace design_detail
}  // namespace

// ---- the cards ----

std::string_view hoop_shape_label(design::HoopShape shape) {
  switch (shape) {
    case design::HoopShape::Rect: return "Rectangle";
    case design::HoopShape::Round: return "Round or oval";
    case design::HoopShape::Cap: return "Cap frame";
  }
  // Reached only by a value that matches no enumerator; the switch has no default.
  return "Rectangle";
}

std::string hoop_summary(const design::Hoop& hoop) {
  // A hoop named "Large" with a round shape gives "Large, round or oval".
  return fmt::format("{}, {}", hoop.name, design_detail::lower_ascii(hoop_shape_label(hoop.shape)));
}

std::string artwork_file_name(const design::Backdrop& backdrop) {
  // A path that ends in a separator has no filename component, which is when the result is empty.
  return zorl::core::utf8::lossy(std::filesystem::path(backdrop.path).filename().string());
}

std::string artwork_summary(const design::Design& design) {
  if (!design.backdrop) return "None";
  return artwork_file_name(*design.backdrop);
}

std::vector<Card> design_cards(const design::Design& design) {
  // An unset fabric is stored as an empty string and gets words of its own here, while the last
  // two cards carry no summary.
  return {
      {"card_design", "Hoop", true, hoop_summary(design.hoop)},
      {"card_art", "Artwork", true, artwork_summary(design)},
      {"card_fabric", "Fabric and thread", true, design.info.fabric.empty() ? "Not set" : design.info.fabric},
      {"card_sewing", "Joining objects", false, {}},
      {"card_shortcuts", "Keyboard shortcuts", false, {}},
  };
}

// ---- the hoop card ----

HoopChoices hoop_choices(const design::Design& design, const production::Library& library) {
  HoopChoices out;
  out.hoops = design::hoop_presets();
  // Library hoops follow the presets in one list, so `marked` indexes the merged list: with five
  // presets, the first library hoop is row 5.
  out.hoops.insert(out.hoops.end(), library.hoops.begin(), library.hoops.end());
  for (std::size_t i = 0; i < out.hoops.size(); ++i) {
    // The whole hoop is compared, and stopping at the first match lets a preset win over an equal
    // library hoop. A hoop resized by hand usually equals no row, and `marked` then stays empty.
    if (out.hoops[i] == design.hoop) {
      out.marked = i;
      break;
    }
  }
  return out;
}

std::string custom_hoop_name(double width, double height) {
  // fmt's "{}" is the shortest form that reads back: 130 shows as 130, 126.5 as 126.5.
  return fmt::format("Custom {}\u00D7{} mm", width, height);
}

// Unlike ==, this also tells 0.0 from -0.0.
bool same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

void pick_hoop(App& app, const design::Hoop& hoop) {
  app.front.design.hoop = hoop;
  app.front.fit_view = true;
}

bool set_hoop_size(design::Hoop& hoop, double width, double height) {
  // Each size falls back on its own. With a 130 by 180 hoop, a width of 126.5 and a height of NaN
  // give 126.5 by 180 and the name "Custom 126.5×180 mm".
  const double w = std::isfinite(width) ? width : hoop.width;
  const double h = std::isfinite(height) ? height : hoop.height;
  // Returning before the rename lets a preset keep its name while its sizes are merely shown.
  if (same_bits(w, hoop.width) && same_bits(h, hoop.height)) return false;
  hoop.width = w;
  hoop.height = h;
  hoop.name = custom_hoop_name(w, h);
  return true;
}

// ---- the artwork card ----

double opacity_shown(float opacity) { return static_cast<double>(opacity) * 100.0; }

float opacity_from_shown(double shown, float old) {
  // This test has to come before the clamp, because std::clamp hands a NaN straight through.
  if (!std::isfinite(shown)) return old;
  // A shown 35 becomes 0.35, 150 becomes 1 and -5 becomes 0.
  return static_cast<float>(std::clamp(shown / 100.0, 0.0, 1.0));
}

void remove_artwork(App& app) {
  Doc& doc = app.front;
  doc.design.backdrop.reset();
  if (doc.artwork_texture) {
    // The texture is released before its handle is dropped, since the host needs the handle to
    // free it. Without a host only the handle goes.
    if (app.host != nullptr) app.host->free_texture(*doc.artwork_texture);
    doc.artwork_texture.reset();
  }
  doc.artwork.reset();
  app.mark_changed();
}

// ---- the fabric and thread card ----

std::uint16_t current_weight(const design::Production& info) {
  return info.thread_weight == 0 ? std::uint16_t{40} : info.thread_weight;
}

std::vector<production::FabricPreset> fabric_presets(const production::Library& library) {
  return library.all_fabrics();
}

namespace {

// The names and notes of presets, the current one shown (or the prompt while none is set)
// and the first of that name marked.
template <class Preset>
PresetChoices preset_choices(const std::string& now, std::span<const Preset> presets) {
  PresetChoices out;
  out.current = now.empty() ? std::string(design_detail::choose) : now;
  for (std::size_t i = 0; i < presets.size(); ++i) {
    out.labels.push_back(presets[i].name);
    out.notes.push_back(presets[i].notes);
    // The first match is kept when several presets share a name. A stored name that no preset
    // carries is still shown as the current text, with no row marked.
    if (!out.marked && presets[i].name == now) out.marked = i;
  }
  return out;
}

}  // namespace

PresetChoices fabric_choices(const design::Design& design, std::span<const production::FabricPreset> presets) {
  return preset_choices(design.info.fabric, presets);
}

PresetChoices stabilizer_choices(const design::Design& design,
                                 std::span<const production::StabilizerPreset> presets) {
  return preset_choices(design.info.stabilizer, presets);
}

PresetChoices weight_choices(const design::Design& design, std::span<const production::ThreadPreset> presets) {
  PresetChoices out;
  const std::uint16_t weight = current_weight(design.info);
  for (std::size_t i = 0; i < presets.size(); ++i) {
    out.labels.push_back(presets[i].name);
    // Rows are matched by the weight number, not by name, and `notes` is left empty for this
    // dropdown.
    if (!out.marked && presets[i].weight == weight) out.marked = i;
  }
  // With a weight of 35 and no preset for it, the closed dropdown reads "35 wt".
  out.current = out.marked ? presets[*out.marked].name : fmt::format("{} wt", weight);
  return out;
}

std::string fabric_toast(const production::FabricPreset& preset) {
  // A preset named "Knit" with pull compensation 0.3, density 1.1 and a topping reads "Set up for
  // Knit: pull compensation 0.30 mm, spacing ×1.10, use a topping".
  return fmt::format("Set up for {}: pull compensation {:.2f} mm, spacing \u00D7{:.2f}{}", preset.name, preset.pull_comp,
                     preset.density, preset.topping ? ", use a topping" : "");
}

void pick_fabric(App& app, const production::FabricPreset& preset) {
  // Applied on every pick, the current fabric too: the person may want the spacing
  // scaled again, and the library says it multiplies.
  production::apply_fabric(app.front.design, preset);
  app.mark_changed();
  app.toast(fabric_toast(preset));
}

bool pick_stabilizer(design::Design& design, const production::StabilizerPreset& preset) {
  if (preset.name == design.info.stabilizer) return false;
  // Only the name goes into the design; nothing else of the preset is applied.
  design.info.stabilizer = preset.name;
  return true;
}

bool pick_weight(App& app, const production::ThreadPreset& preset) {
  // An unset weight counts as 40 here, so picking a 40 preset on a fresh design changes nothing
  // and returns false.
  if (preset.weight == current_weight(app.front.design.info)) return false;
  // The first preset of that weight, as the dropdown lists them.
  production::ThreadPreset chosen = preset;
  // The match is copied into `chosen`, so it stays usable after the loop's range is gone. When no
  // built-in preset has the weight, the preset passed in is applied as it is.
  for (const production::ThreadPreset& p : production::builtin_thread_weights()) {
    if (p.weight == preset.weight) {
      chosen = p;
      break;
    }
  }
  production::apply_thread_weight(app.front.design, chosen);
  app.mark_changed();
  app.toast(fmt::format("Spacing set for {}", chosen.name));
  return true;
}

// ---- the joining objects card ----

std::span<const SewingLength> sewing_lengths() { return design_detail::lengths; }

// The reference points into the caller's own Sewing, so writing through it edits that object.
// Together with the `field` of each table row, one loop can edit all the lengths.
double& sewing_field(design::params::Sewing& sewing, SewingLength::Field field) {
  switch (field) {
    case SewingLength::Field::TrimLen: return sewing.trim_len;
    case SewingLength::Field::SewGap: return sewing.sew_gap;
    case SewingLength::Field::MaxMove: return sewing.max_move;
  }
  return sewing.trim_len;
}

// Infinity is refused as well as NaN. The accepted range isn't applied here; it is held in the
// row's min and max.
double held_length(double typed, double stored) { return std::isfinite(typed) ? typed : stored; }

bool sewing_differs(const design::params::Sewing& a, const design::params::Sewing& b) {
  // A field added to Sewing must be added here too, or an edit to it alone will go unnoticed.
  return !same_bits(a.trim_len, b.trim_len) || !same_bits(a.sew_gap, b.sew_gap) ||
         !same_bits(a.max_move, b.max_move) || a.ties != b.ties || a.hidden_travel != b.hidden_travel ||
         a.return_to_start != b.return_to_start;
}

// ---- the keyboard shortcuts card ----

std::vector<Shortcut> shortcut_rows() {
  // The window runs on Linux, where the command modifier is Ctrl.
  constexpr std::string_view m = "Ctrl";
  // Keys are owned strings because some are formatted here. Descriptions are views, so they must
  // stay string literals or the returned rows would dangle.
  return {
      {"V  A  E", "Select, edit points, edit stitches"},
      {"R  S  F  U  T", "Run, satin, fill, shapes, lettering"},
      {"D  M  H", "Stitch direction, measure, hand"},
      {"[  ]", "Turn the stitch direction 1\u00B0 (Shift: 15\u00B0)"},
      {"Space + drag", "Pan"},
      {"Scroll", "Zoom at pointer"},
      {"Shift+1  Shift+2", "Fit the design, fit the selection"},
      {fmt::format("{}+0", m), "Fit the hoop"},
      {fmt::format("{}+[  ", m), "Previous view"},
      {fmt::format("{0}+=  {0}+\u2212", m), "Interface larger, smaller"},
      {"Shift", "Lock angles, proportions or an axis"},
      {"Alt", "Curve point; shape from its centre; sharp handle"},
      {"Ctrl", "Place freely, without snapping"},
      {"Enter", "Finish shape / edit points"},
      {"Arrows", "Nudge 0.1 mm (Shift: 1 mm)"},
      {"Delete", "Delete objects, points or stitches"},
      {fmt::format("{}+G", m), "Group (Shift ungroups)"},
      {fmt::format("{}+D", m), "Duplicate"},
      {fmt::format("{}+P", m), "Print the worksheet"},
  };
}

}  // namespace properties
}  // namespace tavelo::app
