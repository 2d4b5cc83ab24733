// What the properties panel's cards share: the tab shown when nothing is selected, the
// mixed and touched flags of the stitch settings rows, what those rows ask their caller
// to do, how an object's stitch direction is set and the facts about a closed satin
// border, and the panel's record of one card (its id, title, first state and summary).
// Pure data; the cards' own models and apply steps sit beside it, one pair a card.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "design/params/params.hpp"
#include "production/units.hpp"

namespace tavelo::app {
namespace properties {

using design::params::Params;
using design::params::Style;

// The tab the panel shows while nothing is selected.
enum class PanelTab : std::uint8_t { Design = 0, Production = 1 };

// One flag per settings field a selection can disagree on. Given to the rows as
// `mixed` (show the row as mixed), and as `touched` (the rows set the flag of a field
// the person changed this frame).
struct Mixed {
  bool spacing = false;
  bool angle = false;
  bool stitch_len = false;
  bool width = false;
  bool pull_comp = false;
  bool pull_pct = false;
  bool overlap = false;
  bool max_len = false;
  bool min_len = false;
  bool motif_scale = false;
  bool corner = false;
  bool motif = false;

  // The flags of a selection's settings, neighbours compared in the order given: a
  // length or number differs beyond 1e-9 (a NaN never differs), `corner` and `motif`
  // at all. Fewer than two records set nothing.
  static Mixed of(std::span<const Params> params);
  bool any() const;
  friend bool operator==(const Mixed&, const Mixed&) = default;
};

// What a button of the settings rows asks the card's caller to do.
struct SettingsAction {
  enum class Kind : std::uint8_t {
    None = 0,
    DrawGuide = 1,
    ClearGuide = 2,
    RoundCorners = 3,  // `radius`: the border width
    ShapeWidth = 4,
    ToTwoEdges = 5,
    ToCentreLine = 6,
    DirectionTool = 7,
    WidthTool = 8,
  };
  Kind kind = Kind::None;
  double radius = 0.0;
  friend bool operator==(const SettingsAction&, const SettingsAction&) = default;
};

// How an object's stitch direction is set.
enum class DirectionMode : std::uint8_t { Angle = 0, Guide = 1, Column = 2, Outline = 3, Path = 4, HandEdited = 5 };

// Facts about a closed centre-line satin, for its border rows.
struct BorderBend {
  std::optional<double> radius;  // the tightest bend in mm, 0 at a sharp corner
  bool alone = true;             // no unprecut applique of its group shares the border
  production::Units units = production::Units::Millimetres;
  friend bool operator==(const BorderBend&, const BorderBend&) = default;
};

// One card as the panel plans it.
struct Card {
  std::string id;
  std::string title;
  bool open_at_first = true;
  std::string summary;
  friend bool operator==(const Card&, const Card&) = default;
};

// A length as the card summaries write it: "{:.1} mm", or "{:.2} in" of the inches,
// each correctly rounded from the stored value (0.45 mm reads "0.5 mm", 0.35 mm "0.3 mm").
std::string length_text(double mm, bool inches);

}  // namespace properties
}  // namespace tavelo::app
