// Stand-ins for the window's methods that other parts of the application are still
// building, so that the actions and command bodies that call them can be wired now.
// Each action stand-in posts an error toast that the feature is not available yet (as
// the command line answers for its unbuilt commands), so a told run fails with it; the
// read-only ones answer from the state that exists.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/app.hpp"
#include "app/state/menu_action.hpp"

namespace tavelo::app {
namespace pending {

// "{what} is not available yet", as an error toast.
void not_available(App& app, std::string_view what);

// ---- actions ----
void insert_design(App& app, const std::filesystem::path& path);
void copy_selected(App& app, bool cut);
void paste(App& app);
void duplicate_selected(App& app);
void delete_key(App& app);
void select_all_key(App& app);
void group_key(App& app, bool ungroup);
void escape_key(App& app);
void return_key(App& app);
void nudge(App& app, double dx, double dy);
bool step_key(App& app, int direction);
void align_selected(App& app, ops::AlignTo to);
void distribute_selected(App& app, bool across, bool equal_gaps);
void clear_guides(App& app);
// The line-up jumps: -1 or +1 along x (`horizontal`) or y.
void jump_to_next_snap(App& app, bool horizontal, bool forward);
void pick_artwork(App& app);
void open_artwork(App& app, const std::filesystem::path& path);
void start_auto_digitize(App& app);
void export_worksheet(App& app);
void export_cut_lines(App& app);
void export_png(App& app);
void write_cut_lines(App& app, const std::filesystem::path& path, const std::vector<ObjectId>& shapes);
void write_preview(App& app, const std::filesystem::path& path);
void set_appearance(App& app, production::Appearance mode);
void open_preferences(App& app, std::optional<std::string> page);
void check_for_updates_now(App& app);
void save_support_file(App& app);
// The spoken-feedback line, shown until first painted.
void say(App& app, std::string text);

// ---- questions ----
// The selected object when exactly one is selected and it exists.
const design::EmbObject* sole_selected(const App& app);
std::size_t units_selected(const App& app);
bool one_open_line(const App& app);
bool can_kern(const App& app);
bool on_points(const App& app);
// What the align commands will line up with, resolved for the current selection.
ops::AlignTarget align_target(const App& app);
// The text the object clipboard put on the system clipboard; none without a clipboard.
std::optional<std::string> clip_text(const App& app);
bool has_clip(const App& app);
// The selected array and the index of its picked copy.
std::optional<std::pair<std::size_t, std::uint64_t>> picked_copy(const App& app);

}  // namespace pending
}  // namespace tavelo::app
