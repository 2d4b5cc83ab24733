// The frame's key presses as the key pass reads them: collected from the window's plain
// input records, and looked up in the key map's scopes.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/host.hpp"
#include "zorl/commands/keymap.hpp"
#include "zorl/commands/keys.hpp"

namespace tavelo::app::shell::commands {

// One key press of the frame: the chords it may match (a key that the layout and the
// keyboard's place name differently has both), the pasted text of a paste, and its flags.
struct Press {
  std::vector<zorl::commands::keys::Chord> chords;
  std::optional<std::string> text;
  bool command = false;    // the command modifier is held; clipboard presses always have it
  bool escape = false;
  bool tab = false;
  bool clipboard = false;  // a copy, cut or paste of the system clipboard
};

// The chord of a key name with the modifier bits of the input records; none for a key the
// key table does not have.
std::optional<zorl::commands::keys::Chord> chord_of(std::string_view key, std::uint8_t modifiers);

// The presses of the frame, in order: every key pressed (repeats too), then copy, cut and
// paste as the command-modified C, X and V.
std::vector<Press> collect_presses(std::span<const input::Event> events);

// The command a press runs in `scope` ("" is the global scope): its chords in order, the
// first that the key map binds there.
std::optional<std::string> press_command(const zorl::commands::keymap::Keymap& keymap, const Press& press,
                                         std::string_view scope);

}  // namespace tavelo::app::shell::commands
