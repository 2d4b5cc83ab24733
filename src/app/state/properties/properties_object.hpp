// The one-object view's pure pieces: the names it shows for styles and kinds, the styles a
// shape offers, how the stitch direction is set and the facts about a closed satin border,
// the header and shape texts, the cards it stacks for an object (ids, titles, summaries,
// open at first), and the apply steps that carry out what its rows and cards report on
// the front document in the same frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/core/app.hpp"
#include "app/state/properties/properties.hpp"
#include "design/design.hpp"
#include "design/object.hpp"
#include "production/units.hpp"
#include "zorl/commands/menu.hpp"

namespace tavelo::app {
namespace properties {

// ---- names and offered styles ----

// "Running stitch" … "Applique", by `Style`; the same labels the tiles and the worksheet use.
std::string_view style_name(Style style);
// The style's name, or "Plain stitches" for hand-placed stitches.
std::string_view kind_name(const design::EmbObject& object);
// The styles the object's shape can take, in tile order: an offset-linked area takes all
// eleven, hand-placed stitches none.
std::span<const Style> offered_styles(const design::EmbObject& object);

// ---- direction and border ----

// Hand-edited stitches win; otherwise the style decides (a curved fill needs its guide).
DirectionMode direction_mode(const design::EmbObject& object);
// Only a closed centre-line satin has a border: its tightest bend, whether it stands
// alone (no applique of its group that is not precut shares it) and the units.
std::optional<BorderBend> border_bend(const design::Design& design, const design::EmbObject& object,
                                      production::Units units);

// ---- the header ----

// The needle points of the object's cached stitch blocks; 0 before they are generated.
std::uint64_t stitch_count(const design::EmbObject& object);
struct HeaderText {
  std::string stats;  // "{} stitches, {} of {}"
  std::string hover;  // "{}, {} in the sewing order"
  friend bool operator==(const HeaderText&, const HeaderText&) = default;
};
// The texts of the object at `index`; the count counts every object, role objects too.
HeaderText header_text(const design::Design& design, std::size_t index);
// The name field's width: the laid-out name plus 12, held to 60 … max(60, available − 90).
float name_field_width(float name_width, float available);

// ---- the role section ----

struct RoleText {
  std::string_view title;  // "Cut line" or "Reference"
  std::string_view help;
  bool held_row = false;   // "Held in place" is offered (a reference)
  friend bool operator==(const RoleText&, const RoleText&) = default;
};
RoleText role_text(design::RoleKind kind);

// ---- the shape cards ----

// The shape card of a path, an area, a column or hand-placed stitches; none for text.
std::optional<Card> shape_card(const design::EmbObject& object, production::Units units);
// The column card's text with the node counts of its two edges.
std::string column_text(const design::Column& column);
// The path can become a column: a satin that is an open path.
bool offers_column(const design::EmbObject& object);

// ---- the card plan ----

enum class CardKind : std::uint8_t {
  Lettering = 0,
  Thread = 1,
  PlainStitches = 2,
  Style = 3,
  Settings = 4,
  Applique = 5,
  Merrow = 6,    // "card_underlay" showing the faux-merrow note
  Underlay = 7,  // "card_underlay" showing the underlay rows
  SatinLook = 8,
  Sequence = 9,
  Shape = 10,
  Saved = 11,
};
// One card of the stack; the thread and sequence cards draw their own heading, so their
// record is empty.
struct PlannedCard {
  CardKind kind = CardKind::Thread;
  Card card;
  friend bool operator==(const PlannedCard&, const PlannedCard&) = default;
};
// The cards of an object without a role, top to bottom, from its state now; none for an
// object with a role (the role section stands in their place).
std::vector<PlannedCard> card_plan(const design::Design& design, const design::EmbObject& object,
                                   production::Units units);
// The card of that kind in the plan, when the plan has it.
std::optional<Card> planned(std::span<const PlannedCard> plan, CardKind kind);

// The underlay card is given to the seven styles from Satin to Stipple.
bool has_underlay_card(Style style);
inline constexpr std::string_view merrow_note =
    "A faux-merrow border sews its own edge run and padding in place of underlay. Turn the merrow off to use "
    "these layers again.";

// ---- "How it sews" memory ----

// The last change of a satin's stitch count, kept per object for the feedback body.
struct SatinDelta {
  std::uint64_t count = 0;
  std::uint64_t before = 0;
  double at = 0.0;
  friend bool operator==(const SatinDelta&, const SatinDelta&) = default;
};
// A change worth recording: a count remembered before, a current count above 0 and a
// difference. The first showing, and a count that drops to 0 while stitches regenerate,
// record nothing.
std::optional<SatinDelta> satin_change(std::optional<std::uint64_t> previous, std::uint64_t current, double now);

// ---- the commands its buttons run ----

inline constexpr std::string_view stitch_tool_command = "tool.stitches";   // "Edit stitches"
inline constexpr std::string_view direction_tool_command = "tool.angle";   // the direction row's tool
inline constexpr std::string_view width_tool_command = "tool.width";       // the width row's tool

// ---- apply steps on the front document ----
// Each looks the object up by id, so a step that replaced or removed it leaves the
// rest of the frame nothing stale to hold; false when the object is gone.

// The name was edited in place: marks the document changed (the stitches stay).
void name_changed(App& app);
// Takes every member of the object's group out of it.
void ungroup(App& app, ObjectId id);
// The role's kind chosen anew: keeps `hidden` and `unlocked`, never sewn, stitches dropped.
void set_role_kind(App& app, ObjectId id, design::RoleKind kind);
// "Held in place" ticked or not: the reference is locked while held.
void set_held(App& app, ObjectId id, bool held);
// "Sew it instead": an ordinary object again, in its place in the order.
void sew_instead(App& app, ObjectId id);
// A style picked in the tiles; the current one, or one the shape does not take, changes
// nothing. True when the style changed.
bool choose_style(App& app, ObjectId id, Style style);
// A conversion picked in the stitch type card, run as the person's own action; its
// fixed parameters, when it has any, go to the command table with it.
void run_conversion(App& app, const zorl::commands::menu::Pick& pick);
// The working copy after the cards: validated and written back when it differs from
// the reference. True when it was written.
bool write_back(App& app, ObjectId id, Params working, const Params& reference);
// What a settings button asked for.
void settings_action(App& app, ObjectId id, const SettingsAction& action);
// The "Closed loop" tick changed the path's flag.
void closed_changed(App& app, ObjectId id);
// The open satin path becomes a column between two edges.
void make_column(App& app, ObjectId id);

}  // namespace properties
}  // namespace tavelo::app
