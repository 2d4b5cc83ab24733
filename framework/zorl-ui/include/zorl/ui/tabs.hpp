// The document tab strip: one tab per open document inside the rectangle the app bar
// hands it. Tabs keep their natural widths, shrink evenly when room runs short, and below
// the minimum width only a window of tabs holding the front one shows, followed by a more
// button whose menu lists every document. The strip changes no document list itself: it
// returns at most one TabAction per frame and the caller applies it.
//
// The width rule, the visible window, the progress ring's points, the drag slot and
// target and the more menu's picks are pure functions below, so they can be checked
// without drawing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "zorl/gui/context.hpp"
#include "zorl/gui/geometry.hpp"
#include "zorl/ui/menu_items.hpp"
#include "zorl/ui/toolkit.hpp"

namespace zorl::ui::tabs {

using gui::Rect;
using gui::Vec2;

// The strip's read-only view of one document, built by the caller each frame.
struct DocTab {
  // Shown, measured, and part of the tab's identity.
  std::string title;
  // Unsaved changes: a dot instead of the close glyph, "edited" in the accessible label,
  // a bullet in the more menu.
  bool edited = false;
  // Fraction 0..1 of a running background job; clamped where used.
  std::optional<float> progress;
  // Hover text of the tab; the title when absent.
  std::optional<std::string> tooltip;
  friend bool operator==(const DocTab&, const DocTab&) = default;
};

// What the caller passes to `tab_strip`.
struct TabStrip {
  std::span<const DocTab> tabs;
  // The selected document; past the end means the last one (0 for an empty list).
  std::size_t front = 0;
  // When present, every tab offers these entries as its context menu.
  std::optional<std::vector<menu::Item>> menu;
  // A New button after the tabs and a New entry in the more menu.
  bool new_button = true;
};

// What the person did this frame; at most one per frame.
struct TabAction {
  struct Select {
    std::size_t index = 0;
    friend bool operator==(const Select&, const Select&) = default;
  };
  struct Close {
    std::size_t index = 0;
    friend bool operator==(const Close&, const Close&) = default;
  };
  struct New {
    friend bool operator==(const New&, const New&) = default;
  };
  // `to` is the index the document takes once taken out of the list: remove at `from`,
  // then insert at `to`.
  struct Move {
    std::size_t from = 0;
    std::size_t to = 0;
    friend bool operator==(const Move&, const Move&) = default;
  };
  // An entry of the tab context menu, by the picked item's id.
  struct Picked {
    std::string id;
    std::size_t tab = 0;
    friend bool operator==(const Picked&, const Picked&) = default;
  };
  using Variant = std::variant<Select, Close, New, Move, Picked>;
  Variant value;

  friend bool operator==(const TabAction&, const TabAction&) = default;
};

// Texts with which an application replaces the strip's default wording; an absent one
// falls back to the framework's text table.
struct TabWords {
  std::optional<std::string> open_documents;   // "ui.open_documents"
  std::optional<std::string> new_tab;          // "ui.new_tab"
  std::optional<std::string> more_tabs_named;  // "ui.more_tabs_named", {count}
  std::optional<std::string> working;          // "ui.working", {name} and {percent}
  friend bool operator==(const TabWords&, const TabWords&) = default;
};

// Draws the strip into the rectangle (tabs 26 points high, vertically centred) and
// returns the frame's outcome. The app bar calls it once per frame.
std::optional<TabAction> tab_strip(Region& ui, const Rect& rect, const TabStrip& strip);

// Stored in the context's temporary data under "zorl_tab_words"; the application sets
// them every frame before drawing its app bar.
void set_tab_words(gui::Context& ctx, TabWords words);
TabWords tab_words(gui::Context& ctx);
WidgetId words_key();

// The display form of the key that closes a document, shown in the front tab's close
// tooltip; empty shows none.
void set_tab_close_key(gui::Context& ctx, std::string key);
std::string tab_close_key(gui::Context& ctx);
WidgetId close_key_id();

// ---- The pure steps -------------------------------------------------------------------

inline constexpr float tab_height = 26;
inline constexpr float min_tab_width = 90;
inline constexpr float title_cap = 160;

// A tab's natural width from its title's one-line width in the front-tab title font:
// the width capped at 160, plus 56 with progress or 40 without, and at least 90.
float natural_width(float title_width, bool has_progress);

// Which tabs show and how wide each is.
struct StripLayout {
  std::size_t front = 0;          // clamped
  std::size_t first = 0;          // first shown document
  std::vector<float> widths;      // one per shown tab, left to right
  bool overflow = false;          // a window of tabs shows, with the more button
  std::size_t shown() const { return widths.size(); }
  friend bool operator==(const StripLayout&, const StripLayout&) = default;
};

// The width rule for `naturals` (one natural width per document) in a strip `width`
// wide: natural widths when they fit, else an even width when that is at least 90, else
// as many 90-point tabs as fit beside the more button, the window holding the front tab.
StripLayout layout(float width, std::span<const float> naturals, std::size_t front, bool new_button);

// The title shortened in the middle to at most `max` points as `measure` lays it out:
// the head keeps the odd character, blanks beside the cut go, and "…" alone when even one
// character on each side does not fit. Unlike text::ellipsize_middle it searches over
// whole characters with a binary search.
std::string elide_middle(std::string_view text, const std::function<float(std::string_view)>& measure,
                         float max);
// The same, measured in a font of the context.
std::string elide_middle(gui::Context& ctx, std::string_view text, const gui::FontId& font, float max);

// The 33 points of the progress arc from 12 o'clock clockwise (y grows downwards);
// empty when the clamped fraction sweeps nothing.
std::vector<Vec2> ring_points(Vec2 centre, float radius, float fraction);

// The drop slot: how many shown tabs, from the left, have their centre at or left of x.
std::size_t drag_slot(std::span<const Rect> rects, float x);
// The index the dragged document `from` takes when dropped into `slot`.
std::size_t drag_target(std::size_t first, std::size_t slot, std::size_t from);

// The action of a more-menu pick: "tab:new" gives New, "tab:" and a decimal number that
// fits an index gives Select; anything else nothing. The caller checks the index.
std::optional<TabAction> more_pick(std::string_view id);

// The accessible label of a tab: the title, the edited words, then the working words
// with the percent floored.
std::string tab_label(const DocTab& tab, const TabWords& words);

}  // namespace zorl::ui::tabs
