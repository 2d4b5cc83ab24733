// The window's own file dialog, for desktops that offer no file panel: a Location field
// that takes a typed folder or whole path, a few places at the side, a folder's folders
// and files (folders first, ".." to go up, only the filter's extensions, or every file),
// the filter, a name to save as, and OK and Cancel. Double-click and Enter open,
// Backspace goes up and letters typed over the list pick by name. It answers like the native panels do,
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
using gui::file_panel::Filter;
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

// A folder offered at the dialog's side ("Home", the design's folder, the samples).
struct Place {
  std::string label;
  std::filesystem::path folder;
  friend bool operator==(const Place&, const Place&) = default;
};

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
  std::string error;                 // why the folder could not be read, or a typed path used
  std::string location;              // the Location field: a folder, or a whole path
  std::vector<Place> places;         // shown at the side, in order
  std::optional<std::size_t> current;  // the row in `entries` clicked last, that Enter opens
  bool to_top = true;                // the list shows from its top in the next frame
  bool reveal = false;               // the list scrolls to `current` in the next frame
  // The row double-clicked, opened when the button is let go over it, so what comes
  // under the pointer then is never clicked by the same press.
  std::optional<Entry> open_on_release;
  std::string typed;                 // typed over the list, to select by name
  double typed_at = -1.0;            // when the last letter of it came, on the frame clock
};

// Goes into `folder`: listed afresh from its top, nothing picked, the Location field
// showing it.
void go(State& state, std::filesystem::path folder);
// Backspace over the list: the folder above (the root stays).
void up(State& state);
// Enter in the Location field. A folder (absolute, "~/..." or relative to the folder
// shown) is gone into; an existing file answers an open; a name whose folder exists
// answers a save. None while the dialog stays open, with `error` saying why when the
// text named nothing usable.
std::optional<Answer> enter_location(State& state);
// A double-click or Enter on a row: a folder (or "..") is gone into; a file answers an
// open or a save of that name. None when the dialog stays open.
std::optional<Answer> activate(State& state, const Entry& entry);
// Letters typed over the list at `now` (seconds): what was typed within the last second
// together selects the first row whose name starts with it, case folded.
void type_select(State& state, std::string_view text, double now);


// A dialog for `request` that starts in `folder` (empty: the working folder) with the
// request's save name typed in. Its filters end with "All files" unless one shows every
// file already.
State start(Request request, std::filesystem::path folder);

// Draws the dialog's body in `ui` and answers Waiting while it stays open, else the
// choice (Chosen with the paths) or Cancelled.
Answer show(Region& ui, State& state);

// The body on a dialog card in a modal layer over the window; Escape cancels.
Answer show_modal(gui::Context& ctx, State& state);

}  // namespace zorl::ui::file_dialog
