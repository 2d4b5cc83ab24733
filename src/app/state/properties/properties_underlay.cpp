/*
 * Describes the underlay and applique cards as plain data and pure functions. One constant table
 * holds what a new layer of a kind contains and which rows it shows; new layers, row defaults and
 * summary labels are read from it through underlay_kind. The row builders share length_row and
 * then override what differs, while layer edits work on the caller's vector and report whether it
 * changed. Nothing here keeps state between calls.
 */
#include "app/state/properties/properties_underlay.hpp"

#include <algorithm>
#include <cctype>
#include <utility>

namespace tavelo::app {
namespace properties {

namespace underlay_detail {

// The three closing flags are inset, spacing and direction, in the struct's order. The entry order
// is the order callers see, and the first entry doubles as the fallback in underlay_kind, so
// moving entries changes both.
constexpr std::array<UnderlayKindInfo, 4> kinds{{
    {UnderlayKind::Center, "Centre run", "underlay_center", {UnderlayKind::Center, 0.0, 2.0, 0.0, 2.0}, false, false, false},
    {UnderlayKind::Edge, "Edge run", "underlay_edge", {UnderlayKind::Edge, 0.4, 2.0, 0.0, 2.5}, true, false, false},
    {UnderlayKind::Zigzag, "Zigzag", "underlay_zigzag", {UnderlayKind::Zigzag, 0.5, 2.0, 0.0, 2.5}, true, true, false},
    {UnderlayKind::Fill, "Fill", "underlay_fill", {UnderlayKind::Fill, 0.5, 2.0, 90.0, 3.0}, true, true, true},
}};

constexpr std::array<std::pair<Tack, std::string_view>, 3> tacks{{
    {Tack::Run, "Run"},
    {Tack::Double, "Double run"},
    {Tack::Zigzag, "Zigzag"},
}};

// Leaves unit at Length and ends empty, so a caller needing something else sets it afterwards. The
// slider range lies inside the wider allowed range in the rows below. Label and tooltip are views,
// so the text passed in must outlive the row, as string literals do.
NumberRow length_row(std::string_view label, std::string_view tooltip, std::optional<double> default_value,
                     std::pair<double, double> slider, std::pair<double, double> allowed, double step) {
  NumberRow row;
  row.label = label;
  row.tooltip = tooltip;
  row.default_value = default_value;
  row.slider = slider;
  row.allowed = allowed;
  row.step = step;
  return row;
}

std::string lower(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char is required because std::tolower is undefined for negative values
  // other than EOF, which a plain char can hold for non-ASCII bytes.
  std::ranges::transform(out, out.begin(),
                         [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
  return out;
}

}  // namespace underlay_detail

std::span<const UnderlayKindInfo> underlay_kinds() { return underlay_detail::kinds; }

// Returns a reference into the constant table, so it stays valid for the whole run.
const UnderlayKindInfo& underlay_kind(UnderlayKind kind) {
  for (const UnderlayKindInfo& k : underlay_detail::kinds) {
    if (k.kind == kind) return k;
  }
  // A kind read from a damaged file is shown as the first.
  return underlay_detail::kinds[0];
}

UnderlayLayer new_layer(UnderlayKind kind) { return underlay_kind(kind).fresh; }

NumberRow inset_row(UnderlayKind kind) {
  return underlay_detail::length_row("Inset", "How far inside the edge this layer sews.", new_layer(kind).inset,
                                     {0.0, 1.5}, {0.0, 5.0}, 0.02);
}

NumberRow spacing_row() {
  NumberRow row = underlay_detail::length_row("Spacing", "Distance between its rows.", 2.0, {0.5, 4.0}, {0.3, 10.0},
                                              0.05);
  row.ends = std::pair<std::string_view, std::string_view>{"Denser", "Lighter"};
  return row;
}

NumberRow direction_row() {
  NumberRow row = underlay_detail::length_row("Direction", "Relative to the top stitching: 90° crosses it.", 90.0,
                                              {-180.0, 180.0}, {-180.0, 180.0}, 1.0);
  // length_row leaves the unit as Length, so without this line the angle would be described as a
  // length.
  row.unit = NumberRow::Unit::Degrees;
  return row;
}

NumberRow stitch_len_row(UnderlayKind kind) {
  return underlay_detail::length_row("Stitch length", "", new_layer(kind).stitch_len, {1.0, 5.0}, {0.5, 12.0}, 0.05);
}

bool can_sew_earlier(std::size_t index) { return index > 0; }
// Written as index + 1 < count because count - 1 would wrap to a huge number for an empty list.
// With three layers, indexes 0 and 1 can move later and 2 can't.
bool can_sew_later(std::size_t index, std::size_t count) { return index + 1 < count; }

bool apply_layer_edit(std::vector<UnderlayLayer>& layers, const std::optional<LayerEdit>& edit) {
  if (!edit || edit->index >= layers.size()) return false;
  const std::size_t i = edit->index;
  const auto at = [&](std::size_t k) { return layers.begin() + static_cast<std::ptrdiff_t>(k); };
  switch (edit->kind) {
    case LayerEdit::Kind::Remove: layers.erase(at(i)); return true;
    case LayerEdit::Kind::SewLater:
      if (!can_sew_later(i, layers.size())) return false;
      std::iter_swap(at(i), at(i + 1));
      return true;
    case LayerEdit::Kind::SewEarlier:
      // This check must come before the swap: at index 0, i - 1 would wrap around and point far
      // outside the list.
      if (!can_sew_earlier(i)) return false;
      std::iter_swap(at(i), at(i - 1));
      return true;
  }
  // Reached only when the edit's kind holds a value outside its three enumerators.
  return false;
}

// A real change drops whatever the user had set on the old layer, since the whole layer is
// overwritten. The early return is what keeps those settings when the same kind is picked again.
bool change_kind(UnderlayLayer& layer, UnderlayKind kind) {
  if (layer.kind == kind) return false;
  layer = new_layer(kind);
  return true;
}

std::string underlay_summary(const std::vector<UnderlayLayer>& layers, bool inches) {
  if (layers.empty()) return "None";
  std::string out;
  for (const UnderlayLayer& layer : layers) {
    if (!out.empty()) out += ", then ";
    // A centre run shows no inset row, so its phrase is the label alone; the other kinds add their
    // inset.
    if (layer.kind == UnderlayKind::Center) {
      out += underlay_kind(UnderlayKind::Center).label;
    } else {
      out += underlay_detail::lower(underlay_kind(layer.kind).label);
      out += ' ';
      out += length_text(layer.inset, inches);
      out += " in";
    }
  }
  return out;
}

std::span<const std::pair<Tack, std::string_view>> tack_options() { return underlay_detail::tacks; }

NumberRow tack_inset_row() {
  // No default is given here, unlike the underlay rows, so default_value stays empty.
  return underlay_detail::length_row("Tack inside edge", "", std::nullopt, {0.0, 2.0}, {0.0, 5.0}, 0.05);
}
NumberRow tack_width_row() {
  return underlay_detail::length_row("Zigzag width", "", std::nullopt, {0.5, 4.0}, {0.3, 6.0}, 0.05);
}
NumberRow cover_width_row() {
  return underlay_detail::length_row("Cover width", "", std::nullopt, {1.5, 8.0}, {0.5, 12.0}, 0.05);
}

NumberRow cut_offset_row() {
  NumberRow row = underlay_detail::length_row("Cut line offset",
                                              "Positive cuts the fabric larger than the stitched shape.", 0.0,
                                              {-3.0, 3.0}, {-10.0, 10.0}, 0.05);
  row.ends = std::pair<std::string_view, std::string_view>{"Smaller", "Larger"};
  return row;
}

NumberRow frame_move_row() {
  return underlay_detail::length_row("Move forward", "", std::nullopt, {0.0, 150.0}, {0.0, 300.0}, 1.0);
}

}  // namespace properties
}  // namespace tavelo::app
