// Start files found damaged: each one is set aside under a name no later one takes, and
// the window tells the person once, in one sentence, what was set aside and what that
// means for this run. Files read before the window's state exists (the library, read for
// the window's decorations) are noted here too, so the notes are kept for the process.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tavelo::production {
struct SetAside;
}

namespace tavelo::app {

enum class StartFile : std::uint8_t {
  Library,   // library.json: the library and every preference
  Session,   // session.json: the designs open last time
  Recovery,  // a recovery copy of unsaved work
  Window,    // window.json: the window's size, place and panels
};

struct SetAsideFile {
  StartFile what = StartFile::Library;
  std::filesystem::path file;                 // where it was read
  std::optional<std::filesystem::path> kept;  // where it is now; none when it couldn't be moved
  friend bool operator==(const SetAsideFile&, const SetAsideFile&) = default;
};

// One sentence for the person, naming each file, where it was kept and what that means.
std::string set_aside_notice(std::span<const SetAsideFile> files);

// Sets a damaged start file aside (`zorl::product::set_aside`) and notes it.
SetAsideFile set_aside_start_file(StartFile what, const std::filesystem::path& file);
// Notes a library file that `production::Library::load` found damaged.
void note_library_set_aside(const production::SetAside& aside);

// What was noted since the last call, in order, each file once.
void note_set_aside(SetAsideFile file);
std::vector<SetAsideFile> take_set_aside();

}  // namespace tavelo::app
