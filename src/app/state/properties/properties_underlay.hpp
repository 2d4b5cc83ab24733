// The underlay and applique cards' pure pieces: the four underlay kinds with what a new
// layer of each holds and which rows it shows, the number rows' descriptions, the one
// layer edit the rows may ask for in a frame, a kind change, the card's summary, and the
// applique rows' descriptions and the order of their tack-down choice.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/state/properties/properties.hpp"

namespace tavelo::app {
namespace properties {

using design::params::Applique;
using design::params::Tack;
using design::params::UnderlayKind;
using design::params::UnderlayLayer;

// A number row as the cards describe it; the drawing turns it into the framework's
// parameter row. Lengths are in millimetres, angles in degrees.
struct NumberRow {
  enum class Unit : std::uint8_t { Length = 0, Degrees = 1 };
  std::string_view label;
  std::string_view tooltip;
  Unit unit = Unit::Length;
  std::optional<double> default_value;
  std::pair<double, double> slider;
  std::pair<double, double> allowed;
  double step = 0.05;
  std::optional<std::pair<std::string_view, std::string_view>> ends;
};

// ---- underlay ----

// One underlay kind: its label and icon, the layer a new one starts as, and the rows
// shown for it (the stitch length row is always shown).
struct UnderlayKindInfo {
  UnderlayKind kind;
  std::string_view label;
  std::string_view icon;
  UnderlayLayer fresh;
  bool inset = false;
  bool spacing = false;
  bool direction = false;
};

// The four kinds in their dropdown and add-button order.
std::span<const UnderlayKindInfo> underlay_kinds();
const UnderlayKindInfo& underlay_kind(UnderlayKind kind);
// A new layer of the kind, all five fields from the kind's own values.
UnderlayLayer new_layer(UnderlayKind kind);

// The number rows of a layer of this kind; each row's default is what a new layer of
// the kind holds.
NumberRow inset_row(UnderlayKind kind);
NumberRow spacing_row();
NumberRow direction_row();
NumberRow stitch_len_row(UnderlayKind kind);

// What a layer's buttons ask for; one per frame, the last click winning.
struct LayerEdit {
  enum class Kind : std::uint8_t { Remove = 0, SewLater = 1, SewEarlier = 2 };
  std::size_t index = 0;
  Kind kind = Kind::Remove;
  friend bool operator==(const LayerEdit&, const LayerEdit&) = default;
};

// Whether a layer's "Sew earlier" and "Sew later" buttons can act.
bool can_sew_earlier(std::size_t index);
bool can_sew_later(std::size_t index, std::size_t count);
// Removes the layer, or swaps it with its neighbour; an edit that points past the list
// or off its ends changes nothing. True when the list changed.
bool apply_layer_edit(std::vector<UnderlayLayer>& layers, const std::optional<LayerEdit>& edit);
// Replaces the layer with a new one of the kind; the kind it already has changes
// nothing. True when the layer changed.
bool change_kind(UnderlayLayer& layer, UnderlayKind kind);

// The card's summary: "None", or one phrase a layer joined with ", then ".
std::string underlay_summary(const std::vector<UnderlayLayer>& layers, bool inches);

// ---- applique ----

// The tack-down choice's options in the order the card offers them.
std::span<const std::pair<Tack, std::string_view>> tack_options();

NumberRow tack_inset_row();
NumberRow tack_width_row();
NumberRow cover_width_row();
NumberRow cut_offset_row();
NumberRow frame_move_row();

}  // namespace properties
}  // namespace tavelo::app
