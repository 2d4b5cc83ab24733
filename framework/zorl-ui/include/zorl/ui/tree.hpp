// Tree rows: one row of a layered list (the sequence list of stitch objects draws one per
// object inside a scroll area). A row carries an indent, a disclosure chevron, a number,
// a thumbnail slot or colour dot or icon, the name, a tag icon, a summary, a status badge
// and lock and visibility toggles; it can be selected, clicked with modifiers, double-
// and right-clicked and dragged onto other rows to reorder them. It keeps no state:
// everything comes in a `TreeRow` each frame and goes back as events; only a drag's
// payload lives in the toolkit's drag store while the drag lasts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "zorl/gui/geometry.hpp"
#include "zorl/gui/input.hpp"
#include "zorl/gui/style.hpp"
#include "zorl/ui/toolkit.hpp"

namespace zorl::ui::tree {

using gui::Color;
using gui::Rect;
using gui::Vec2;

// One row as the caller describes it, borrowed for the call.
struct TreeRow {
  std::optional<std::size_t> drag;  // the row's position: it can be dragged and takes drops
  std::optional<Color> dot;         // a colour dot before the name
  std::optional<float> thumb;       // a square slot of this size the caller paints into
  std::string_view icon;            // an icon before the name; empty: none
  std::string_view name;
  std::string_view summary;         // right-aligned before the toggles; empty: none
  std::string_view tag_icon;        // a small icon right after the name; empty: none
  std::uint32_t depth = 0;
  std::optional<std::string_view> key;  // for ids and published names; none: `name`
  std::optional<std::string_view> tooltip;
  std::optional<std::string_view> number;
  bool selected = false;
  bool dimmed = false;
  bool tools_on_hover = false;  // ordinary-state toggles show only while hovered or selected
  std::optional<bool> expanded;
  std::optional<bool> visible;
  std::optional<bool> locked;
  std::uint8_t mark = 0;     // accent bar: 0 none, 1 strong, others faint
  std::uint8_t badge = 255;  // 0 error, 1 warning, 2 accent dot, 3 success dot, others accent dot, 255 none
};

struct Click {
  gui::Modifiers modifiers;
  friend bool operator==(const Click&, const Click&) = default;
};
struct Fold {
  friend bool operator==(const Fold&, const Fold&) = default;
};
struct Visible {
  bool visible = false;
  friend bool operator==(const Visible&, const Visible&) = default;
};
struct Locked {
  bool locked = false;
  friend bool operator==(const Locked&, const Locked&) = default;
};
struct DoubleClick {
  friend bool operator==(const DoubleClick&, const DoubleClick&) = default;
};
struct Context {
  Vec2 at;
  friend bool operator==(const Context&, const Context&) = default;
};
// `from` and `to` are the `drag` positions the rows had when the drop happened. The list
// can change while a drag is under way (an agent may delete an object in between), so
// the caller must check both against its current list before moving anything.
struct Moved {
  std::size_t from = 0;
  std::size_t to = 0;
  friend bool operator==(const Moved&, const Moved&) = default;
};
// The variant's index is the event's tag number.
using TreeEvent = std::variant<Click, Fold, Visible, Locked, DoubleClick, Context, Moved>;

struct TreeResponse {
  std::vector<TreeEvent> events;  // Locked, Visible, Fold, DoubleClick or Click, Context, Moved
  Response response;              // the row's main area
  std::optional<Rect> eye;        // the visibility toggle's slot when shown
  std::optional<Rect> thumb;      // the thumbnail slot when asked for
};

// The drag payload: the dragged row's `drag` position.
struct TreeDrag {
  std::size_t index = 0;
};

// ---- the pure parts ----

// Where the pieces of a row lie, for a row rectangle and whether its tools are revealed.
struct RowGeometry {
  Rect row;
  float indent = 0;                 // x0
  float content = 0;                // c, before the chevron's column
  std::optional<Rect> eye, lock;
  std::optional<Vec2> badge;        // the badge's centre
  float slots_left = 0;             // S
  std::optional<Rect> disclosure;
  Rect main;
  bool summary_shown = false;
};
RowGeometry row_geometry(const TreeRow& row, const Rect& rect, bool revealed);

// The move a drop over a row would make: `to` from the pointer's half, shifted down by
// one when moving forwards; none when the row would stay where it is.
std::optional<Moved> drop_target(std::size_t from, std::size_t row_index, bool lower_half);

// What the widgets reported this frame, in the order the events are listed.
struct RowInput {
  bool lock_clicked = false;
  bool eye_clicked = false;
  bool fold_clicked = false;
  bool clicked = false;
  bool double_clicked = false;
  bool secondary_clicked = false;
  gui::Modifiers modifiers;
  Vec2 context_at;
  std::optional<Moved> moved;
};
std::vector<TreeEvent> row_events(const TreeRow& row, const RowInput& input);

// The modifiers a row reports: on Linux and Windows the command key is Ctrl.
gui::Modifiers click_modifiers(gui::Modifiers held);

// ---- the widget ----

TreeResponse tree_row(Region& ui, const TreeRow& row);
// The drop step of a draggable row over `rect`; appends `Moved` on release.
void reorder(Region& ui, const TreeRow& row, const Rect& rect, std::vector<TreeEvent>& events);
// A child of `ui` whose width leaves room for the scroll bar (never below zero); the rows
// go in it.
std::unique_ptr<Region> keep_clear_of_the_scroll_bar(Region& ui);

}  // namespace zorl::ui::tree
