// The application's command table: every row a person, a key chord, a menu, the palette,
// a workflow script or an agent can run, built once per process from literal rows and the
// closures of the bodies, and the checks and the Convert menu rows that the rows share.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/state/commands/menus.hpp"

namespace tavelo::app {

class App;

namespace commands {

// The whole table, in the order the registry lists its rows.
Table build();
// The table of the process, built by its first caller (the program entry forces it before
// the window opens) and never changed afterwards.
const Table& registry();

// The enabled checks many rows share: "Select something first" with nothing selected,
// "Select one object" unless exactly one object is, "Select two or more objects" with
// fewer than two.
std::optional<std::string> any(const App& app);
std::optional<std::string> one(const App& app);
std::optional<std::string> two(const App& app);

// The upper block of the Convert menu for the one selected object: the conversions its
// shape allows and "object.convert.stitches", or a note.
std::vector<menu::Def> convert_defs(const App& app);

// Joins the App to the process's table: keys are checked against its rows, its default
// chords lie under the saved ones, and `App::command` runs its rows as the person's.
void attach(App& app);

}  // namespace commands
}  // namespace tavelo::app
