// The panel frame's pure pieces: the heading of the nothing-selected view, and the
// arrange, combine and sequence cards of several objects — what each shows (buttons,
// tooltips, enabled states, the alignment target) and the step that carries out what the
// person asked of it in the same frame.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/state/core/app.hpp"
#include "app/state/properties/properties.hpp"
#include "ops/units.hpp"

namespace tavelo::app {
namespace properties {

// ---- nothing selected ----

inline constexpr std::string_view design_heading = "Design";
inline constexpr std::string_view nothing_selected = "Nothing selected";
inline constexpr std::string_view nothing_selected_tip = "These settings are the whole design's.";
// The segmented control that chooses the tab, and its segments.
inline constexpr std::string_view tab_control = "Design settings";
inline constexpr std::array<std::pair<PanelTab, std::string_view>, 2> tab_segments{{
    {PanelTab::Design, "Design"},
    {PanelTab::Production, "Production"},
}};

// ---- the buttons of the cards ----

// A button that runs a row of the command table: its icon glyph (empty for a worded
// button), its words (empty for an icon button), its tooltip (empty: none) and the row.
struct CommandButton {
  std::string_view glyph;
  std::string_view words;
  std::string_view tip;
  std::string_view command;
};

// The arrange card's six alignment buttons, by index.
inline constexpr std::array<CommandButton, 6> align_buttons{{
    {"\uE50E", "", "Align left edges", "object.align.left"},
    {"\uE50A", "", "Align centres across", "object.align.centres_across"},
    {"\uE510", "", "Align right edges", "object.align.right"},
    {"\uE512", "", "Align top edges", "object.align.top"},
    {"\uE50C", "", "Align centres down", "object.align.centres_down"},
    {"\uE506", "", "Align bottom edges", "object.align.bottom"},
}};

// A choice of the "Align to" row: the stored value, its segment label and tooltip.
struct AlignOption {
  ops::AlignTarget target;
  std::string_view label;
  std::string_view tip;
};
inline constexpr std::string_view align_to_label = "Align to";
inline constexpr std::array<AlignOption, 3> align_options{{
    {ops::AlignTarget::Selection, "Each other", "Line the selected objects up with the box round them all"},
    {ops::AlignTarget::Key, "Key object", "Line the others up with the key object, the one clicked last, which stays put"},
    {ops::AlignTarget::Hoop, "Hoop", "Centres to the hoop's centre lines, edges to its sewing field's edges"},
}};

// What a spacing button of the arrange card asks for.
enum class SpacingAsk : std::uint8_t {
  None = 0,
  SpaceAcross = 1,  // centres evenly
  SpaceDown = 2,
  GapsAcross = 3,   // equal gaps
  GapsDown = 4,
  GapAcross = 5,    // the typed gap
  GapDown = 6,
};

// The four even-spacing buttons (3 units or more) and the two typed-gap buttons (2 or
// more). `command` is the row the button runs; the typed-gap buttons run none.
struct SpacingButton {
  std::string_view label;
  std::string_view tip;
  std::string_view command;
  SpacingAsk ask;
};
inline constexpr std::array<SpacingButton, 4> even_spacing_buttons{{
    {"Space across", "Centres evenly between the outermost two", "object.space.across", SpacingAsk::SpaceAcross},
    {"Space down", "Centres evenly between the outermost two", "object.space.down", SpacingAsk::SpaceDown},
    {"Equal gaps across", "The same bare fabric between each pair, the outermost two staying put",
     "object.gaps.across", SpacingAsk::GapsAcross},
    {"Equal gaps down", "The same bare fabric between each pair, the outermost two staying put", "object.gaps.down",
     SpacingAsk::GapsDown},
}};
inline constexpr std::array<SpacingButton, 2> gap_buttons{{
    {"Gap across", "Space them this far apart across, from the key object or the first", "", SpacingAsk::GapAcross},
    {"Gap down", "Space them this far apart down, from the key object or the first", "", SpacingAsk::GapDown},
}};
inline constexpr std::string_view gap_label = "Gap";
inline constexpr std::string_view gap_tip = "Bare fabric between one sewn edge and the next";
inline constexpr double gap_limit = 500.0;  // mm either way
inline constexpr double gap_step = 0.1;

// The combine card's four boolean icons and three worded buttons, and its note.
inline constexpr std::array<CommandButton, 4> combine_icons{{
    {"\uE87E", "", "Union", "object.combine.union"},
    {"\uEBD6", "", "Subtract the front shapes from the back one", "object.combine.subtract"},
    {"\uE2D2", "", "Keep only the overlap", "object.combine.intersect"},
    {"\uE882", "", "Remove the overlap", "object.combine.exclude"},
}};
inline constexpr std::array<CommandButton, 3> combine_buttons{{
    {"", "With holes", "Combine into one object; overlaps become holes", "object.combine.with_holes"},
    {"", "Remove overlaps\u2026", "Stop layers stacking up, keeping a small overlap", "object.remove_overlaps"},
    {"", "Offset\u2026", "", "object.offset"},
}};
inline constexpr std::string_view combine_note =
    "Back to front in sewing order. The result keeps the back shape's settings.";

// The sequence card's buttons for several objects.
inline constexpr CommandButton branch_button{"\uE278", "Branch: one thread, no trims",
                                             "Sew these one after another, travelling inside the shapes instead of "
                                             "trimming",
                                             "object.branch"};
// The arrange card's group buttons.
inline constexpr std::string_view group_command = "object.group";
inline constexpr std::string_view ungroup_command = "object.ungroup";
inline constexpr CommandButton lock_button{"\uE2FA", "Keep in place", "Optimization won't move these", ""};
inline constexpr CommandButton unlock_button{"\uE306", "Let optimize move them", "", ""};

// The three cards after the shared settings of several objects, in drawing order.
std::array<Card, 3> multi_tail_cards();

// ---- the arrange card ----

// What the arrange card shows for the current selection.
struct ArrangeModel {
  std::size_t units = 0;                          // selection units: arrays and groups count once
  ops::AlignTarget target = ops::AlignTarget::Hoop;  // what the alignment commands use now
  bool even_spacing = false;                      // the four even-spacing buttons: 3 units or more
  bool typed_gap = false;                         // the two typed-gap buttons: 2 units or more
  bool one_group = false;                         // the group button ungroups
  bool inches = false;                            // the "Gap" field's display units
  std::array<std::string, 4> even_tips;           // tooltips with the key hints of their rows
  std::string group_words;                        // "{glyph}  Ungroup" or "{glyph}  Group"
  friend bool operator==(const ArrangeModel&, const ArrangeModel&) = default;
};
ArrangeModel arrange_model(const App& app);

// What the person did in the arrange card this frame.
struct ArrangeAsks {
  std::optional<std::size_t> align = std::nullopt;               // an index of `align_buttons`
  std::optional<ops::AlignTarget> align_to = std::nullopt;       // the "Align to" pick
  SpacingAsk spacing = SpacingAsk::None;
  bool group = false;
  bool ungroup = false;
};
// Stores the "Align to" pick, then runs an alignment, a spacing and a (un)grouping, in
// this order. The typed-gap spacing places the units `typed_gap` apart.
void apply_arrange(App& app, const ArrangeAsks& asks);

// ---- the combine card ----

struct CombineAsks {
  std::optional<std::size_t> boolean = std::nullopt;  // an index of `combine_icons`
  std::optional<std::size_t> button = std::nullopt;   // an index of `combine_buttons`
};
// The boolean operation's row first, then the worded button's.
void apply_combine(App& app, const CombineAsks& asks);

// ---- the sequence card of several objects ----

struct SeqMultiAsks {
  bool branch = false;
  std::optional<bool> locked = std::nullopt;  // "Keep in place" (true) or "Let optimize move them" (false)
};
// Runs the branch row; sets the optimisation lock of every selected object (ids naming
// no object are skipped) and marks the document changed when any object was found. The
// lock does not change what is sewn, so the objects keep their cached stitches.
void apply_seq_multi(App& app, const SeqMultiAsks& asks);

}  // namespace properties
}  // namespace tavelo::app
