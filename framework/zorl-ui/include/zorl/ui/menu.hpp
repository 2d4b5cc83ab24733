// Popup and context menus over lists of Items: a button toggles its menu, a secondary
// click or Shift+F10 opens a context menu, and submenus open level by level beside their
// parent row, each level a framed column of rows in a foreground area. What must outlive
// a frame (the open submenus, each level's highlighted row, the anchor) is kept in the
// toolkit's temporary memory under the menu's state id; nothing is persisted. One frame
// of a menu is `step`, a function of the state, the frame's input and what each level
// reported when drawn, so its rules are tested without a window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "zorl/gui/context.hpp"
#include "zorl/gui/geometry.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/menu_items.hpp"
#include "zorl/ui/toolkit.hpp"

namespace zorl::ui::menu {

using gui::Rect;
using gui::Vec2;

// Submenu levels deeper than this many path entries are never opened.
inline constexpr std::size_t max_path = 16;
// How long the pointer may rest on a sibling of an open submenu's parent before the
// submenu closes: room to cross other rows on the way into it.
inline constexpr double submenu_grace = 0.3;
// The widest a level grows, in points; longer labels are elided.
inline constexpr float max_level_width = 375;
// The least content width of a level, in points.
inline constexpr float min_content_width = 190;

// Where the root level goes: at a point (context menus) or below a button's rect.
struct At {
  Vec2 point;
  friend bool operator==(const At&, const At&) = default;
};
struct Below {
  Rect rect;
  friend bool operator==(const Below&, const Below&) = default;
};
using MenuAnchor = std::variant<At, Below>;

struct MenuState {
  // The first frame of the current spell in which the pointer rests on a row of a
  // shallower level other than the open submenu's parent (input-clock seconds).
  std::optional<double> leave_since{};
  // The open chain: entry i is the row of level i whose children are level i + 1.
  std::vector<std::size_t> path{};
  // Each level's highlighted row.
  std::vector<std::optional<std::size_t>> current{};
  // The viewport's frame count at opening, refreshed every frame the menu is shown.
  std::uint64_t shown_frame = 0;
  MenuAnchor anchor = At{};
  // Highlights follow `current` rather than the pointer.
  bool keyboard = false;
  friend bool operator==(const MenuState&, const MenuState&) = default;
};

// What drawing one level reports.
struct Seen {
  // A submenu row asked to open its submenu: its index and rect.
  std::optional<std::pair<std::size_t, Rect>> open;
  // The enabled row under the pointer.
  std::optional<std::size_t> hovered_row;
  // One rect per Item; separators, notes and headings get the empty rect.
  std::vector<Rect> rows;
  std::optional<Item> chosen;
  // The row under the pointer, enabled or not.
  std::optional<Item> hovered;
  // This level has an open submenu and the pointer rests on another of its rows.
  bool left_parent = false;
  friend bool operator==(const Seen&, const Seen&) = default;
};

struct MenuOutput {
  std::optional<Item> chosen;
  // From the deepest level that has one.
  std::optional<Item> hovered;
  // The root level's rect this frame.
  std::optional<Rect> rect;
  bool open = false;
  bool closed = false;
  friend bool operator==(const MenuOutput&, const MenuOutput&) = default;
};

// ---- the pure rules ----

// The Item lists of the open levels, root first: each path entry (at most `max_path`) is
// followed while it names an enabled Item with children.
std::vector<std::span<const Item>> levels(std::span<const Item> items, std::span<const std::size_t> path);

// The keys of one frame the menu reads: presses without modifiers.
struct Keys {
  bool up = false, down = false, home = false, end = false, enter = false, space = false;
  bool escape = false, left = false, right = false;
  friend bool operator==(const Keys&, const Keys&) = default;
};
// Up, Down, Home and End over the choosable rows (wrapping; Home wins over End, both over
// Up and Down, Down over Up); answers whether Enter activates the highlighted row.
bool navigate_rows(std::span<const bool> choosable, std::optional<std::size_t>& current, const Keys& keys);

// The frame of a level: the stroke (the primary border's width, else 1) and the margin
// (`space_6` truncated to a whole point in -128..127).
struct LevelMetrics {
  float stroke = 1;
  float margin = 6;
  static LevelMetrics of(const theme::Tokens& tokens);
};
// A level's outer size from its content width and rows (rows: the Items of the level).
Vec2 level_size(float content_width, std::span<const Item> items, const theme::Tokens& tokens, const Rect& screen);
// A row's height: separators `space_10` + 1, headings `space_24`, the rest `text_28` + `space_2`.
float row_height(const Item& item, const theme::Tokens& tokens);
// The content width from measured texts: `label(item)` in its font, `key(item)` in the
// monospace font after the key-glyph conversion. A width that is not a number is ignored.
float content_width(std::span<const Item> items, const theme::Tokens& tokens,
                    const std::function<float(const Item&)>& label, const std::function<float(const Item&)>& key);

// The root level's top-left corner.
Vec2 place_root(const MenuAnchor& anchor, Vec2 size, const Rect& screen, const theme::Tokens& tokens);
struct Placed {
  Vec2 position;
  bool leftward = false;
  friend bool operator==(const Placed&, const Placed&) = default;
};
// A deeper level beside its parent row (none: the screen's centre stands in for it);
// `parent_leftward` tells whether the parent level opened to the left.
Placed place_deeper(std::optional<Rect> parent_row, Vec2 size, const Rect& screen, bool parent_leftward,
                    const LevelMetrics& metrics);

// Whether row `index` is drawn highlighted.
struct HotInput {
  std::optional<std::size_t> highlighted{};
  std::optional<std::size_t> open_row{};
  bool keyboard = false;
  bool deepest = false;
  bool ui_enabled = true;
};
bool row_hot(std::size_t index, bool enabled, bool under_pointer, const HotInput& in);

// One level as the frame hands it to be drawn.
struct LevelCall {
  std::size_t index = 0;
  std::span<const Item> items;
  Vec2 position;
  Vec2 size;
  std::optional<std::size_t> highlighted;
  std::optional<std::size_t> open_row;
  bool keyboard = false;
  bool deepest = false;
};
struct DrawnLevel {
  Seen seen;
  Rect rect;  // the area's rect as placed
};

// What `step` needs from the window: the level sizes, the drawing, and the taking of
// the keys it uses (before any level is drawn, so a row never sees them).
class LevelHost {
 public:
  virtual ~LevelHost() = default;
  virtual void take_keys(const Keys& keys) = 0;
  virtual Vec2 level_size(std::size_t index, std::span<const Item> items) = 0;
  virtual DrawnLevel draw(const LevelCall& call) = 0;
};

// The frame's input.
struct FrameInput {
  Keys keys;  // pressed this frame, not taken by anyone before the menu
  bool just_opened = false;
  bool pointer_moved = false;
  // A pointer press this frame and where.
  std::optional<Vec2> press;
  double now = 0;
  std::uint64_t frame = 0;
  std::optional<Rect> button;
  Rect screen;
  theme::Tokens tokens = theme::Tokens::light();
};

struct StepResult {
  std::optional<MenuState> state;  // none: the menu closed
  MenuOutput output;
  // Seconds until a repaint is wanted (0 at once).
  std::optional<double> repaint_after;
  std::vector<Rect> level_rects;
};

// One frame of an open menu, in order: keys, the levels drawn root first, the open
// requests and the grace, the pointer press outside, the choice.
StepResult step(MenuState state, std::span<const Item> items, const FrameInput& input, LevelHost& host);

// ---- drawing one level ----

// Draws the level's Items in `ui` (the level's content region) and reports what the
// pointer did.
Seen draw_level(Region& ui, std::span<const Item> items, std::optional<std::size_t> highlighted,
                std::optional<std::size_t> open_row, bool keyboard, bool deepest);
// The level's content width, measured in the context's fonts.
float level_width(gui::Context& ctx, std::span<const Item> items, const theme::Tokens& tokens);

// ---- the menus ----

struct Menu {
  // A button's menu: a click toggles it; shown while open.
  static MenuOutput button_items_output(gui::Context& ctx, const Response& button, std::span<const Item> items);
  static std::optional<Item> button_items(gui::Context& ctx, const Response& button, std::span<const Item> items);
  // A widget's context menu: a secondary click, or Shift+F10 while it has the focus.
  static MenuOutput context_items_output(gui::Context& ctx, const Response& widget, std::span<const Item> items);
  static std::optional<Item> context_items(gui::Context& ctx, const Response& widget, std::span<const Item> items);
  // Draws an open menu for one frame; the empty output when none is stored.
  static MenuOutput show(gui::Context& ctx, WidgetId menu, std::span<const Item> items, bool just_opened,
                         std::optional<Rect> button);
  // Stored and shown in this frame or the last.
  static bool is_open(const gui::Context& ctx, WidgetId menu);
  static void dismiss(gui::Context& ctx, WidgetId menu);
  // The trigger's id with "zorl_menu".
  static WidgetId id_for(const Response& trigger);
  // Up, Down, Home, End and Enter taken from the frame's input and applied.
  static bool navigate(gui::Context& ctx, std::span<const bool> choosable, std::optional<std::size_t>& current);
  // The same frame as the container's menu frame.
  static container::FrameLook frame();
  static void heading(Region& ui, std::string_view text);
  static void separator(Region& ui);
};

// The key text as shown (unchanged).
std::string chord_label(std::string_view text);
WidgetId state_id(WidgetId menu);
WidgetId level_area_id(WidgetId menu, std::size_t level);
std::optional<MenuState> load(const gui::Context& ctx, WidgetId menu);
void store(gui::Context& ctx, WidgetId menu, MenuState state);

}  // namespace zorl::ui::menu
