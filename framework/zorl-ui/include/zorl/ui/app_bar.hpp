// The strip across the top of the application window: the brand, the main menu button,
// the start items, the document tab strip, the end items and, when the bar is the
// window's title bar, the caption buttons. The caller describes it as plain data every
// frame; the bar never acts by itself but hands every click back as a BarAction. Window
// actions (drag, caption buttons, resize) are carried out at once and reported as well.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "zorl/gui/context.hpp"
#include "zorl/gui/painter.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/menu_items.hpp"
#include "zorl/ui/tabs.hpp"
#include "zorl/ui/toolkit.hpp"
#include "zorl/ui/window_chrome.hpp"

namespace zorl::ui::app_bar {

using gui::Rect;
using window_chrome::TitleBar;
using window_chrome::WindowAction;


// The tone of a pill's fill.
enum class PillTone : std::uint8_t { Neutral = 0, Accent = 1, Warning = 2, Error = 3, Success = 4 };

// One entry of the bar, as plain data. Texts are borrowed for the frame; `id` is the
// item's stable name (published as "app_bar:" followed by it), `icon` an icon name of
// the installed set.
struct BarItem {
  struct Icon {
    std::string_view id, icon, label, key;
    bool enabled = true;
    bool badge = false;
    friend bool operator==(const Icon&, const Icon&) = default;
  };
  struct Pill {
    std::string_view id, icon, text, help;
    PillTone tone = PillTone::Neutral;
    bool closable = false;
    friend bool operator==(const Pill&, const Pill&) = default;
  };
  struct Separator {
    friend bool operator==(const Separator&, const Separator&) = default;
  };
  struct Text {
    std::string_view id, text, tooltip;
    bool enabled = true;
    friend bool operator==(const Text&, const Text&) = default;
  };
  struct Action {
    std::string_view id, icon, label, help, key;
    bool primary = false;
    bool enabled = true;
    friend bool operator==(const Action&, const Action&) = default;
  };
  // `label` is the placeholder.
  struct Search {
    std::string_view id, label, key;
    friend bool operator==(const Search&, const Search&) = default;
  };
  // The kinds in this order: Icon, Pill, Separator, Text, Action, Search.
  using Kind = std::variant<Icon, Pill, Separator, Text, Action, Search>;
  Kind kind;

  // The width the item takes in the bar, its texts measured in the context's fonts; a
  // search field's full width, never the collapsed one.
  float width(gui::Context& ctx) const;

  static BarItem help();
  static BarItem settings();
  friend bool operator==(const BarItem&, const BarItem&) = default;
};

// What the caller hands the bar each frame.
struct BarSpec {
  std::string_view brand_name;  // may be empty
  std::span<const BarItem> start;
  std::span<const BarItem> end;
  std::string_view brand_icon;  // may be empty
  // The main menu's rows; empty: no menu button.
  std::span<const menu::Item> menu;
  std::optional<tabs::TabStrip> tabs;
  TitleBar title_bar = TitleBar::System;
};

// What happened in the bar this frame.
struct BarAction {
  // An Icon, Pill, Text or Action item, or an overflow row, by id.
  struct Clicked {
    std::string id;
    friend bool operator==(const Clicked&, const Clicked&) = default;
  };
  // A closable pill's hide button, by the pill's id.
  struct Hide {
    std::string id;
    friend bool operator==(const Hide&, const Hide&) = default;
  };
  // A search field, collapsed or not, or its overflow row.
  struct Search {
    std::string id;
    friend bool operator==(const Search&, const Search&) = default;
  };
  // A row picked in the main menu, by the row's id (the command id).
  struct Menu {
    std::string id;
    friend bool operator==(const Menu&, const Menu&) = default;
  };
  // The tab strip's outcome, unchanged.
  struct Tab {
    tabs::TabAction action;
    friend bool operator==(const Tab&, const Tab&) = default;
  };
  // A window action, already carried out.
  struct Window {
    WindowAction action;
    friend bool operator==(const Window&, const Window&) = default;
  };
  using Variant = std::variant<Clicked, Hide, Search, Menu, Tab, Window>;
  Variant value;
  friend bool operator==(const BarAction&, const BarAction&) = default;
};

struct BarResponse {
  std::vector<BarAction> actions;  // in the order they arose
  Rect rect;
  // The tab strip's rectangle; the empty rectangle (min at +inf, max at -inf) when none
  // was drawn.
  Rect tabs_rect;
};

// How the end items fit the room they have.
struct EndFit {
  std::vector<float> widths;        // per item, the collapsed width for a collapsed search
  std::vector<std::size_t> hidden;  // after the cut but not drawn: a separator right after it
  std::size_t first = 0;            // the first item drawn; 0..first go to the more menu
  bool collapsed = false;           // the first search field shrank to an icon
  float total = 0;                  // the width the end group takes, more button included
  friend bool operator==(const EndFit&, const EndFit&) = default;
};

// Left under brand_key() each frame a brand is drawn, so that later code in the frame can
// put a shape behind the brand: the bar reserves the slot before painting anything else.
struct BrandSlot {
  Rect rect;
  std::uint64_t pass = 0;
  gui::LayerId layer;
  gui::ShapeSlot slot;
};

// Draws the whole bar into `rect`.
BarResponse show_in(Region& ui, const Rect& rect, const BarSpec& spec);

// The command an item id stands for ("open" gives "file.open"); none for other ids.
std::optional<std::string_view> bar_command(std::string_view id);
// A tooltip text: "label  (key)", the label alone without a key, "(key)" without a label.
std::string with_key(std::string_view label, std::string_view key);
// The brand mark's ink: the accent where it stands out on the bar (3:1), else the bar's text.
gui::Color mark_ink(const theme::Tokens& tokens);

gui::WidgetId brand_key();

// Fits the end items into `available` points: the first search field collapses, then
// items move into the more menu, leftmost first.
EndFit fit_end(gui::Context& ctx, std::span<const BarItem> end, float available);
// The same over given widths (the items give the kinds).
EndFit fit_end(std::span<const BarItem> end, std::span<const float> widths, float available);
// The more menu's rows for the overflowed items.
std::vector<menu::Item> more_items(std::span<const BarItem> overflowed);
// A picked more-menu row: Search when a search item among `end` has the id, else Clicked.
BarAction more_action(std::span<const BarItem> end, std::string_view picked);

// One 26-by-26 icon control; the caller turns a click into its action.
Response icon_item(Region& ui, const Rect& rect, std::string_view id, std::string_view icon, std::string_view label,
                   bool enabled, bool badge, std::string_view key);
// Draws one item into its slot (the item's width by the bar's height).
std::optional<BarAction> show_item(Region& ui, const BarItem& item, const Rect& slot);

// Where the last bar drawn in this context lay. Written by every show_in; the command
// palette and the dialogs read it to place themselves under the bar.
gui::WidgetId bar_key();
void note_bar_rect(gui::Context& ctx, const Rect& rect);
// None until a bar was drawn.
std::optional<Rect> last_bar_rect(const gui::Context& ctx);

}  // namespace zorl::ui::app_bar
