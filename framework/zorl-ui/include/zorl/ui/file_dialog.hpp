// The window's own file dialog, for desktops that offer no file panel: a folder's
// folders and files (folders first, ".." to go up, only the filter's extensions), the
// filter, a name to save as, and OK and Cancel. It answers like the native panels do,
// so the caller handles both the same way.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zorl/core/error.hpp"
#include "zorl/gui/context.hpp"
#include "zorl/gui/file_panel.hpp"
#include "zorl/ui/toolkit.hpp"

namespace zorl::ui::file_dialog {

using gui::file_panel::Answer;
using gui::file_panel::Kind;
using gui::file_panel::Request;
using gui::file_panel::Status;

struct Entry {
  std::string name;
  bool folder = false;
  friend bool operator==(const Entry&, const Entry&) = default;
};

// At most this many entries of one folder are listed.
inline constexpr std::size_t most_entries = 10'000;

// What the dialog lists for `folder`: ".." unless it is the root, then its folders, then
// (unless `folders_only`) its files whose extension is one of `extensions` in any case
// (none: every file); each group in name order, case folded first. Names that start with
// a dot are hidden, as file panels do.
core::Result<std::vector<Entry>> list_entries(const std::filesystem::path& folder,
                                              std::span<const std::string> extensions, bool folders_only);

// Whether a typed name can be saved under in a folder: not empty, not "." or "..", and
// with no '/' or NUL in it.
bool valid_save_name(std::string_view name);

// The dialog's state, kept by the caller from the frame it opens until it answers.
struct State {
  Request request;
  std::filesystem::path folder;
  std::size_t filter = 0;            // the filter in `request.filters` in use
  std::string name;                  // the name to save as
  std::vector<std::string> picked;   // the files chosen in `folder`, in the list's order
  // The listing, read again only when the folder or the filter changes.
  std::vector<Entry> entries;
  std::optional<std::pair<std::filesystem::path, std::size_t>> listed;
  std::string error;                 // why the folder could not be read
};

// A dialog for `request` that starts in `folder` (empty: the working folder) with the
// request's save name typed in.
State start(Request request, std::filesystem::path folder);

// Draws the dialog's body in `ui` and answers Waiting while it stays open, else the
// choice (Chosen with the paths) or Cancelled.
Answer show(Region& ui, State& state);

// The body on a dialog card in a modal layer over the window; Escape cancels.
Answer show_modal(gui::Context& ctx, State& state);

}  // namespace zorl::ui::file_dialog
