// The app bar worked out from the state alone: what it shows this frame (the file and
// history buttons, the end items, the document tabs) and what each action it reports
// runs, so that both can be checked without drawing. The panel converts the description
// into the framework's bar and its actions back into `Event`s.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "zorl/update/updater.hpp"

namespace zorl::product {
struct Product;
}

namespace tavelo::app {

class App;
class Host;

namespace app_bar {

// ---- what the bar shows ----

enum class ItemKind : std::uint8_t { Icon = 0, Notice = 1, Separator = 2, Text = 3, Action = 4 };

// One item of the bar. `first` is the enabled flag of an icon button and the emphasis of a
// notice or an action button; `second` is an action button's enabled flag.
struct Item {
  ItemKind kind = ItemKind::Icon;
  bool first = false;
  bool second = false;
  std::string id;
  std::string icon;
  std::string label;    // the label, or the text of a notice or a text item
  std::string tooltip;  // empty where the kind has none
  std::string key;      // the chord's display text; empty when the command has none
  friend bool operator==(const Item&, const Item&) = default;
};

// One document tab.
struct Tab {
  std::string name;
  bool unsaved = false;
  std::optional<float> progress;     // 0..1 while a digitizing job runs for the document
  std::optional<std::string> hover;  // the full path of a saved document
  friend bool operator==(const Tab&, const Tab&) = default;
};

// The display texts of the seven chords the bar shows, computed once per frame.
struct KeyTexts {
  std::string open, save, undo, redo, preferences, export_file, search;
  friend bool operator==(const KeyTexts&, const KeyTexts&) = default;
};

// What the frame asks of the interface and the look for the bar: two UI texts and the icon
// set's names of the two built-in glyphs.
struct Looks {
  std::string settings = "Settings";  // "ui.settings"
  std::string help = "Help";          // "ui.help"
  std::string auto_icon;              // the icon set's name for U+E6B6
  std::string export_icon;            // the icon set's name for U+EAF0
};

inline constexpr std::string_view auto_glyph = "\uE6B6";
inline constexpr std::string_view export_glyph = "\uEAF0";

struct Bar {
  std::string title;      // the product's display name
  std::string brand_key;  // its lower-case name
  std::vector<Item> start;
  std::vector<Item> end;
  std::vector<Tab> tabs;
  std::size_t active = 0;             // the front document's tab position
  std::uint8_t title_bar_mode = 1;    // 1 the application's own title bar, 2 the system's
  friend bool operator==(const Bar&, const Bar&) = default;
};

// The tab strip's four words; the strip fills the placeholders.
inline constexpr std::string_view open_designs = "Open designs";
inline constexpr std::string_view new_design = "New design";
inline constexpr std::string_view more_designs = "{count} more designs";
inline constexpr std::string_view digitizing = "{name}, digitizing {percent}%";

// The chord of a command as shown beside it ("Ctrl+S"); empty when it has none.
std::string key_text(const App& app, std::string_view command);
KeyTexts key_texts(const App& app);
// The close-tab hint: the chord of "file.close", or empty.
std::string close_key(const App& app);

// One tab per open document, in tab order.
std::vector<Tab> tabs_of(const App& app);

// The whole bar for this frame; the version and the names come from `product`.
Bar describe(const App& app, const zorl::product::Product& product, const KeyTexts& keys, const Looks& looks);

// ---- what its actions run ----

// What the bar reported, in the application's words.
struct Event {
  struct SwitchTab {
    std::size_t position = 0;
    friend bool operator==(const SwitchTab&, const SwitchTab&) = default;
  };
  struct CloseTab {
    std::size_t position = 0;
    friend bool operator==(const CloseTab&, const CloseTab&) = default;
  };
  struct NewTab {
    friend bool operator==(const NewTab&, const NewTab&) = default;
  };
  struct MoveTab {
    std::size_t from = 0;
    std::size_t to = 0;
    friend bool operator==(const MoveTab&, const MoveTab&) = default;
  };
  // An item by id, with the command the framework's bar gives for a standard id.
  struct Clicked {
    std::string id;
    std::optional<std::string> command;
    friend bool operator==(const Clicked&, const Clicked&) = default;
  };
  struct MenuPicked {
    std::string path;
    friend bool operator==(const MenuPicked&, const MenuPicked&) = default;
  };
  // Window, overflow and hide events: the bar handles them itself.
  struct Other {
    friend bool operator==(const Other&, const Other&) = default;
  };
  using Variant = std::variant<SwitchTab, CloseTab, NewTab, MoveTab, Clicked, MenuPicked, Other>;
  Variant value;
  friend bool operator==(const Event&, const Event&) = default;
};

// What runs for an event.
struct Effect {
  struct SwitchTab {
    std::size_t position = 0;
    friend bool operator==(const SwitchTab&, const SwitchTab&) = default;
  };
  struct CloseTab {
    std::size_t position = 0;
    friend bool operator==(const CloseTab&, const CloseTab&) = default;
  };
  struct MoveTab {
    std::size_t from = 0;
    std::size_t to = 0;
    friend bool operator==(const MoveTab&, const MoveTab&) = default;
  };
  // A command of the table by id, with empty parameters.
  struct Run {
    std::string command;
    friend bool operator==(const Run&, const Run&) = default;
  };
  struct OpenUpdates {
    friend bool operator==(const OpenUpdates&, const OpenUpdates&) = default;
  };
  // A menu row, looked up in the menus the person saw.
  struct Pick {
    std::string path;
    friend bool operator==(const Pick&, const Pick&) = default;
  };
  struct Nothing {
    friend bool operator==(const Nothing&, const Nothing&) = default;
  };
  using Variant = std::variant<SwitchTab, CloseTab, MoveTab, Run, OpenUpdates, Pick, Nothing>;
  Variant value;
  friend bool operator==(const Effect&, const Effect&) = default;
};

Effect dispatch(const Event& event);

// Carries out an effect other than a menu pick (which needs the menus the person saw):
// tab changes at once; commands are queued with the menus' picks, so they run at the next
// frame's menu step, before anything draws the state they change.
void apply(App& app, Host& host, const Effect& effect);

}  // namespace app_bar
}  // namespace tavelo::app
