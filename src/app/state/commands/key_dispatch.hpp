// The frame's key presses as the key pass reads them: collected from the window's input
// records in their order, with the chords each may match, and the small pieces of key
// arithmetic the handlers share (modifier bits, a segment's bulge).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/state/core/host.hpp"
#include "design/paths/node_path.hpp"
#include "zorl/commands/keys.hpp"

namespace tavelo::design {
struct EmbObject;
}

namespace tavelo::app {
namespace commands {

using zorl::commands::keys::Chord;

// One key press of the frame: the chords it may match (the layout's key first, then the
// key at that place when it differs), the pasted text of a paste, and its flags.
struct Press {
  std::vector<Chord> chords;
  std::optional<std::string> text;
  bool command = false;  // the command modifier is held; clipboard presses always have it
  bool escape = false;
  bool tab = false;
  bool clipboard = false;  // a copy, cut or paste of the system clipboard

  friend bool operator==(const Press&, const Press&) = default;
};

// The chord of a key name with the input records' modifier bits; none for a key the key
// table does not have.
std::optional<Chord> chord_of(std::string_view key, std::uint8_t modifiers);

// The presses of the frame, in the events' order: a copy, cut or paste gives one
// clipboard press (the command modifier with C, X or V); a key going down, repeats
// included, gives one press; releases and every other event give none.
// `held` is the modifier state now, which the clipboard presses take Alt and Shift from.
std::vector<Press> collect_presses(std::span<const input::Event> events, std::uint8_t held = 0);

// The input records' modifier bits of a chord's four flags (0 for no chord).
std::uint8_t modifier_bits(const Chord* chord);

// The signed distance of a cubic's midpoint from its chord (positive to the left of
// start → end); 0 for a chord shorter than 1e-9 mm.
double bulge_of(const design::paths::Cubic& cubic);

}  // namespace commands

class App;
using commands::Chord;

// A Tab press (Shift allowed, no Ctrl, Alt or command modifier) taken by the canvas: in
// the Points and Width tools, with one object selected, no sheet open and no widget but
// the canvas holding the keyboard, the press runs what the key map binds it to (the next
// or previous pick). True when a pick moved on, so the toolkit must not also move the
// focus; false leaves the press to the focus order.
bool tab_steps_pick(App& app, std::optional<WidgetId> focus, std::uint8_t modifiers);

// The key pass of a frame: the window's own chords first, then, unless a widget, a sheet
// or the palette has the keyboard, every press's command in the scopes that apply.
void keys(App& app, Host& host);
// The command a press's chords mean in `scope` ("" the global one): the first chord that
// is bound there to a row a key can run, else the first that matches a row loosely.
std::optional<std::string> press_command(const App& app, std::span<const Chord> chords, std::string_view scope);
void delete_key(App& app);
void escape_key(App& app);
void return_key(App& app);
void select_all_key(App& app);
void group_key(App& app, bool ungroup);
// Moves what the tool and the picks say by (dx, dy) mm.
void nudge(App& app, double dx, double dy);
// Steps the pick to the next (+1) or previous (-1) point, segment, rung, stop or
// letter; false, with the pick cleared, past either end.
bool step_key(App& app, int direction);
bool one_open_line(const App& app);
std::size_t units_selected(const App& app);
// The one selected object; none unless exactly one is selected.
const design::EmbObject* the_one(const App& app);
bool on_points(const App& app);

}  // namespace tavelo::app
