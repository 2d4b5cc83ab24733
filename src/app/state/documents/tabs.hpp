// The index arithmetic of the tab strip, apart from the documents it moves. The strip
// shows `others` with the front document inserted at `front_index`; every rule here is a
// function of the length of `others` and `front_index`, so one table of cases covers
// them, and an off-by-one cannot slip in unseen, where it would edit the wrong design.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace tavelo::design {
struct Design;
}

namespace tavelo::app {

class App;
class Host;

// ---- the documents' steps on the tab strip ----

// The front document has no path, no edits, no objects and backdrop, nothing pending,
// no undo step and no job.
bool front_untouched(const App& app);
// The name of the next new design: the first of "Untitled", "Untitled 2", "Untitled 3" ...
// that no open document's file has.
std::string untitled_name(const App& app);
// A new empty design in a tab of its own.
void new_design(App& app, Host& host);
// Brings the document at a tab position to the front.
void switch_tab(App& app, std::size_t position, Host& host);
// The front document's design replaced by `design`, with a history of its own.
void set_design(App& app, design::Design design, Host& host);
// Closes a tab; one whose design has changes and objects comes to the front with the
// unsaved-changes question instead.
void close_tab(App& app, std::size_t position, Host& host);
// Whether a plan of a closed document, still on its worker when the tab closed, has ended
// since the last call: the design, plan and caches it held have gone to the allocator,
// which the window then hands back to the system as after a close.
bool closed_work_ended(App& app);
// Moves a tab along the strip; the front document stays in front.
void move_tab(App& app, std::size_t from, std::size_t to);
// The tab position of the open document with this file.
std::optional<std::size_t> tab_with_file(const App& app, const std::filesystem::path& path);
// Ends whatever is in progress on the front document before it leaves the front.
void leave_front(App& app, Host& host);
// What every change of front document does afterwards.
void after_front_change(App& app);

namespace tabs {

// Where a tab position's document lives: the front one, or `others[index]`.
struct Slot {
  bool front = false;
  std::size_t index = 0;  // into `others` when not the front
  friend bool operator==(const Slot&, const Slot&) = default;
};
// None for a position past the last tab.
std::optional<Slot> slot_of(std::size_t position, std::size_t others, std::size_t front_index);

// Bringing a tab to the front: the document taken out of `others`, where the old front
// one goes back in, and the new `front_index`. None when nothing changes.
struct Switch {
  std::size_t take = 0;
  std::size_t insert = 0;
  std::size_t front_index = 0;
  friend bool operator==(const Switch&, const Switch&) = default;
};
std::optional<Switch> switch_plan(std::size_t position, std::size_t others, std::size_t front_index);

// Removing a tab. For the front one, the next front document is `others[take]` (none:
// the removed one was the only document, a blank one takes its place); otherwise the
// removed document is `others[take]`. `front_index` is the index afterwards.
struct Remove {
  bool front = false;
  std::optional<std::size_t> take;
  std::size_t front_index = 0;
  friend bool operator==(const Remove&, const Remove&) = default;
};
// None for a position past the last tab.
std::optional<Remove> remove_plan(std::size_t position, std::size_t others, std::size_t front_index);

// Moving the tab at `from` to `to`: only the front index changes when the front tab
// moves; otherwise the document taken out of `others`, where it goes back in, and the
// front index that keeps the same document in front. None when nothing changes.
struct Move {
  bool front = false;
  std::size_t take = 0;
  std::size_t insert = 0;
  std::size_t front_index = 0;
  friend bool operator==(const Move&, const Move&) = default;
};
std::optional<Move> move_plan(std::size_t from, std::size_t to, std::size_t others, std::size_t front_index);

}  // namespace tabs
}  // namespace tavelo::app
