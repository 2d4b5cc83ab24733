/*
 * Each menu has one builder, and layout runs all six and collects their results. A builder fills
 * local row vectors through cmd, cmds and append, then moves them into submenus or returns them.
 * The File, Object and View builders read the app, while the Edit, Design and Help rows are fixed.
 * Rows carry command ids and, where built from data, a label and a value; nothing here runs a
 * command or changes the app. The two id lookups at the end turn enum values into ids by their
 * position in a table.
 */
#include "app/state/commands/menu_layout.hpp"

#include "app/state/commands/command_table.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include <fmt/format.h>

#include "app/state/core/app.hpp"
#include "ops/snapping.hpp"
#include "app/state/canvas/arrange.hpp"

namespace tavelo::app {

namespace commands {

namespace {
namespace menu_layout_detail {

using Rows = std::vector<menu::Def>;

// Each id passed in this file is a string literal or comes from a constexpr table, so its text
// lasts as long as the program. Keep to that, since the id is handed on as a view.
menu::Def cmd(std::string_view id) { return menu::Cmd{id}; }

// Makes one plain row per id in the order given. Separators and submenus are not ids, so the
// builders break their lists there and push those rows by hand.
Rows cmds(std::initializer_list<std::string_view> ids) {
  Rows out;
  out.reserve(ids.size());
  for (const std::string_view id : ids) out.push_back(cmd(id));
  return out;
}

// Takes the second list by value so that its rows can be moved out; the rows already in the first
// list keep their places.
void append(Rows& to, Rows more) {
  for (auto& row : more) to.push_back(std::move(row));
}

// Without a host the factor is 1, so the size submenu is titled 100%.
float zoom_of(const App& app) { return app.host != nullptr ? app.host->zoom() : 1.0f; }

Rows file_menu(const App& app) {
  Rows recent = recent_entries(app.library.recent);
  // The note keeps an empty list from opening on a bare separator. It is tested before the
  // separator and the clear row are added, because after them the list would never be empty.
  if (recent.empty()) recent.push_back(menu::Note{"No recent designs"});
  recent.push_back(menu::Sep{});
  recent.push_back(cmd("file.clear_recent"));

  Rows rows = cmds({"file.new", "file.open"});
  rows.push_back(menu::sub("Open recent", std::move(recent)));
  append(rows, cmds({"file.open_sample", "file.close"}));
  rows.push_back(menu::sub("Tabs", {cmd("window.next_design"), cmd("window.previous_design"), menu::Sep{},
                                    cmd("window.move_tab_left"), cmd("window.move_tab_right")}));
  append(rows, cmds({"file.save", "file.save_as"}));
  rows.push_back(menu::Sep{});
  append(rows, cmds({"file.import_artwork", "file.import_stitches", "file.insert_design"}));
  rows.push_back(menu::Sep{});
  append(rows, cmds({"file.export", "file.print_worksheet", "file.export_cut_lines", "file.export_preview"}));
  rows.push_back(menu::Sep{});
  append(rows, cmds({"app.preferences", "app.quit"}));
  return rows;
}

Rows edit_menu() {
  Rows rows = cmds({"edit.undo", "edit.redo"});
  rows.push_back(menu::Sep{});
  append(rows, cmds({"edit.cut", "edit.copy", "edit.paste", "edit.copy_settings", "edit.paste_settings",
                     "edit.take_settings", "edit.duplicate", "edit.move_by", "edit.delete", "edit.select_all",
                     "edit.next_point", "edit.previous_point"}));
  rows.push_back(menu::Sep{});
  append(rows, cmds({"object.group", "object.ungroup"}));
  return rows;
}

// One (object, name) per unit of the selection that has a first member with a name.
std::vector<std::pair<ObjectId, std::string>> named_units(const App& app) {
  std::vector<std::pair<ObjectId, std::string>> units = selected_units(app);
  // Unnamed units must go before the key-object entries are built, as those count what they get:
  // two selected units of which one has no name leave one, and the submenu shows its note.
  std::erase_if(units, [](const auto& unit) { return unit.second.empty(); });
  return units;
}

// One selected object in any stage group is enough: with 4 and 9 selected and only 9 in a group,
// the result is true and the Object menu offers unstaging. An empty selection gives false.
bool selection_staged(const App& app) {
  const auto& groups = app.front.design.stage_groups;
  return std::ranges::any_of(app.front.selection, [&](ObjectId id) {
    return std::ranges::any_of(groups, [&](const auto& g) { return std::ranges::find(g.members, id) != g.members.end(); });
  });
}

Rows object_menu(const App& app) {
  Rows align = cmds({"object.align_to.selection", "object.align_to.key", "object.align_to.hoop"});
  const auto units = named_units(app);
  align.push_back(menu::sub("Key object", key_object_entries(units)));
  align.push_back(menu::Sep{});
  append(align, align_entries());
  align.push_back(menu::Sep{});
  append(align, cmds({"object.space.across", "object.space.down", "object.gaps.across", "object.gaps.down",
                      "object.space_by_gap"}));

  // These are the same rows that convert_menu resolves for the separate Convert menu; the satin
  // rows are added to this submenu only.
  Rows convert = commands::convert_defs(app);
  convert.push_back(menu::Sep{});
  append(convert, cmds({"satin.from_shape", "satin.two_edges", "satin.centre_line"}));

  Rows rows;
  rows.push_back(menu::sub("Align", std::move(align)));
  rows.push_back(menu::Sep{});
  append(rows, cmds({"object.array", "object.edit_original", "object.skip_copy", "object.detach_copies"}));
  rows.push_back(cmd(selection_staged(app) ? "object.unstage" : "object.stage_together"));
  rows.push_back(menu::Sep{});
  rows.push_back(menu::sub("Combine shapes", [] {
    Rows combine = cmds({"object.combine.union", "object.combine.subtract", "object.combine.intersect",
                         "object.combine.exclude"});
    combine.push_back(menu::Sep{});
    append(combine, cmds({"object.combine.with_holes", "object.break_apart", "object.remove_overlaps"}));
    return combine;
  }()));
  append(rows, cmds({"object.offset", "object.simplify", "object.upgrade_curves"}));
  rows.push_back(menu::Sep{});
  rows.push_back(
      menu::sub("Paths", cmds({"path.split", "path.join", "path.close", "path.harmonize", "path.reverse", "path.continue"})));
  rows.push_back(menu::sub("Convert", std::move(convert)));
  rows.push_back(menu::Sep{});
  append(rows, cmds({"object.branch", "object.stop_branching"}));
  rows.push_back(menu::Sep{});
  rows.push_back(menu::sub("Role", {cmd("object.role.sewn"), cmd("object.role.cut_line"), cmd("object.role.reference"),
                                    menu::Sep{}, cmd("object.hold_references")}));
  rows.push_back(menu::Sep{});
  rows.push_back(cmd("object.new_patch"));
  return rows;
}

Rows design_menu() {
  Rows rows = cmds({"design.centre", "design.optimize", "design.check"});
  rows.push_back(menu::Sep{});
  append(rows, cmds({"design.threads", "design.personalize", "design.library"}));
  rows.push_back(menu::Sep{});
  rows.push_back(cmd("design.regenerate"));
  return rows;
}

// The view table in menu order: the first eight rows are the stitches' and sewing's, the
// next eight the workspace's, the last the guides'.
constexpr std::size_t sewing_rows = 8;
// Both bounds are positions in view_items, not the items' own numbers: "view.show.angles" has
// number 17 but stands at position 7, so it falls in the first group. A row added to or moved
// within the table can shift items into another submenu unless these bounds change with it.
constexpr std::size_t workspace_end = 16;

Rows view_menu(const App& app) {
  const bool artwork = app.front.design.backdrop.has_value();
  Rows sewing;
  Rows workspace;
  // Position 16 matches neither branch, so the guides row is left out of both lists and is placed
  // by hand in the Guides submenu below.
  for (std::size_t i = 0; i < view_items.size(); ++i) {
    const ViewItem& item = view_items[i];
    if (i < sewing_rows) {
      sewing.push_back(cmd(item.id));
    } else if (i < workspace_end) {
      // The artwork row is dropped, not just disabled, while the design has no backdrop.
      if (item.id == "view.show.artwork" && !artwork) continue;
      workspace.push_back(cmd(item.id));
      // The master snapping switch has no flag of the table's; it stands after the rulers.
      if (item.id == "view.show.rulers") workspace.push_back(cmd("view.snap"));
    }
  }
  workspace.push_back(cmd("view.reset_panels"));

  Rows rows = cmds({"view.fit_hoop", "view.fit_design", "view.fit_selection", "view.previous"});
  rows.push_back(menu::Sep{});
  rows.push_back(menu::sub("Stitches and sewing", std::move(sewing)));
  rows.push_back(menu::sub("Workspace", std::move(workspace)));
  rows.push_back(menu::sub("Snap to", snap_entries()));
  // Indexing with workspace_end needs the table to hold at least 17 rows, with the guides row
  // first after the workspace ones.
  rows.push_back(
      menu::sub("Guides", cmds({"view.guides.add", view_items[workspace_end].id, "view.guides.lock", "view.guides.clear"})));
  rows.push_back(
      menu::sub(interface_size_title(zoom_of(app)), cmds({"view.larger", "view.smaller", "view.actual_size"})));
  rows.push_back(cmd("view.appearance"));
  return rows;
}

Rows help_menu() {
  Rows rows = cmds({"help.setup_guide", "help.tutorials", "help.limits"});
  rows.push_back(menu::Sep{});
  append(rows, cmds({"help.support_file", "app.check_updates"}));
  return rows;
}

}  // namespace menu_layout_detail
}  // namespace

// The value indexes tool_rows directly, so the table must keep the enum's order. Value 4 gives
// "tool.satin"; 11 and anything above take the last row, which keeps the index inside the table.
std::string_view tool_id(Tool tool) {
  const auto value = static_cast<std::size_t>(tool);
  return value < tool_rows.size() - 1 ? tool_rows[value].id : tool_rows.back().id;
}

// Works as tool_id does, over align_edges: 2 gives "object.align.right", and 5 or more gives
// "object.align.bottom".
std::string_view align_id(ops::AlignTo to) {
  const auto value = static_cast<std::size_t>(to);
  return value < align_edges.size() - 1 ? align_edges[value].id : align_edges.back().id;
}

std::string interface_size_title(float zoom) {
  // Rounding comes before formatting so that halves go away from zero: 1.125 gives 112.5 and shows
  // 113, where formatting alone may round to the even 112.
  return fmt::format("Interface size ({:.0f}%)", std::round(static_cast<double>(zoom) * 100.0));
}

// The order of the pushes is the order of the menus on the bar.
std::vector<menu::MenuDef> layout(const App& app) {
  namespace d = menu_layout_detail;
  std::vector<menu::MenuDef> out;
  out.reserve(6);
  out.push_back(menu::menu("File", d::file_menu(app)));
  out.push_back(menu::menu("Edit", d::edit_menu()));
  out.push_back(menu::menu("Object", d::object_menu(app)));
  out.push_back(menu::menu("Design", d::design_menu()));
  out.push_back(menu::menu("View", d::view_menu(app)));
  out.push_back(menu::menu("Help", d::help_menu()));
  return out;
}

}  // namespace commands
}  // namespace tavelo::app
