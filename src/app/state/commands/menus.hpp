// The pieces of the menus built from data rather than written out: the fixed tables of
// align edges, snap targets, view items and tab rows, and the entries made from the
// recent designs, the open tabs and the selection's units. Every entry is a command
// entry naming a row of the command table; the registry resolves them.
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

#include "base/ids.hpp"
#include "zorl/commands/menu.hpp"
#include "app/state/core/command_registry.hpp"

namespace tavelo::app {

class App;

namespace commands {

namespace menu = zorl::commands::menu;
using Table = zorl::commands::registry::Registry<App>;

// One row of a family of commands: its id, label and default chord (empty: none).
struct ChordRow {
  std::string_view id;
  std::string_view label;
  std::string_view chord;
};
// In the order of `ops::AlignTo`.
inline constexpr std::array<ChordRow, 6> align_edges{{
    {"object.align.left", "Left edges", "Alt+A"},
    {"object.align.centres_across", "Centres across", "Alt+H"},
    {"object.align.right", "Right edges", "Alt+D"},
    {"object.align.top", "Top edges", "Alt+W"},
    {"object.align.centres_down", "Centres down", "Alt+V"},
    {"object.align.bottom", "Bottom edges", "Alt+S"},
}};

struct SnapTarget {
  std::string_view id;
  std::string_view label;
};
// In the order of the snap-to targets: grid, points, objects, hoop, guides, artwork.
inline constexpr std::array<SnapTarget, 6> snap_targets{{
    {"view.snap_to.grid", "Grid"},
    {"view.snap_to.points", "Points"},
    {"view.snap_to.objects", "Objects"},
    {"view.snap_to.hoop", "Hoop"},
    {"view.snap_to.guides", "Guides"},
    {"view.snap_to.art", "Artwork edges"},
}};

struct ViewItem {
  std::string_view id;
  std::string_view label;
  std::uint8_t item;       // the view flag the row flips
  std::string_view chord;  // empty: none
};
// In menu order, which is not the order of the items' numbers.
inline constexpr std::array<ViewItem, 17> view_items{{
    {"view.show.stitches", "Stitches", 0, ""},
    {"view.show.thread_shading", "Thread shading", 1, "L"},
    {"view.show.sewing_stages", "Colour by sewing stage", 2, ""},
    {"view.show.penetrations", "Needle penetrations", 3, ""},
    {"view.show.jumps", "Jumps between objects", 4, ""},
    {"view.show.commands", "Trims, stops and colour changes", 5, ""},
    {"view.show.density", "Density map", 6, ""},
    {"view.show.angles", "Stitch angles", 17, "Shift+D"},
    {"view.show.outlines", "Shape outlines", 7, ""},
    {"view.show.grid", "Grid and weave", 8, ""},
    {"view.show.rulers", "Rulers", 9, ""},
    {"view.show.distances", "Distances while moving", 16, ""},
    {"view.show.curvature", "Curvature", 11, "C"},
    {"view.show.artwork", "Artwork", 12, ""},
    {"view.show.wooden_hoop", "Wooden hoop", 13, ""},
    {"view.show.floating_bar", "Actions next to the selection", 14, ""},
    {"view.show.guides", "Show guides", 15, ""},
}};

// The first eight tab places, then the last tab.
inline constexpr std::array<ChordRow, 9> tab_rows{{
    {"window.design.1", "Design 1", "Cmd+1"},
    {"window.design.2", "Design 2", "Cmd+2"},
    {"window.design.3", "Design 3", "Cmd+3"},
    {"window.design.4", "Design 4", "Cmd+4"},
    {"window.design.5", "Design 5", "Cmd+5"},
    {"window.design.6", "Design 6", "Cmd+6"},
    {"window.design.7", "Design 7", "Cmd+7"},
    {"window.design.8", "Design 8", "Cmd+8"},
    {"window.design.last", "Last design", "Cmd+9"},
}};

// The note the key-object menu shows instead of entries for fewer than two units.
inline constexpr std::string_view key_object_note = "Select two or more objects or groups";

// A command entry for `id` with its own label and no data; `id` must outlive the menu
// (the table's ids are literals).
menu::Def named(std::string_view id, std::string label);

// One plain entry per row of the table, in its order.
std::vector<menu::Def> align_entries();
std::vector<menu::Def> snap_entries();
std::vector<menu::Def> view_entries();

// "file.open_recent" for each recent path, labelled by its last component, with
// {"index": i} its place in the list.
std::vector<menu::Def> recent_entries(std::span<const std::string> recent);

// "object.key_object" for each unit, given as (first member, name), labelled with the
// name and carrying {"id": first member}; the note alone for fewer than two units.
std::vector<menu::Def> key_object_entries(std::span<const std::pair<ObjectId, std::string>> units);

// The row a tab place's entry names among `count` open documents: its chorded row for
// the first eight, "window.design.last" for the last of more than eight, else
// "window.show_design" with the place as its "index".
struct TabEntry {
  std::string_view id;
  std::optional<std::size_t> index;
  friend bool operator==(const TabEntry&, const TabEntry&) = default;
};
TabEntry tab_entry(std::size_t place, std::size_t count);

// One entry per open tab, in tab order, labelled with the tab's name.
std::vector<menu::Def> tab_entries(const App& app);

// The "Convert" menu of the given rows, resolved against the table and the App's key
// map for its current state; blocked while a sheet or the palette is open.
menu::MenuBar convert_menu_of(const App& app, const Table& table, std::vector<menu::Def> rows);

}  // namespace commands

// The "Convert" menu for the current selection, resolved against the command table.
zorl::commands::menu::MenuBar convert_menu(const App& app);

}  // namespace tavelo::app
