// The selection's edits the command rows, keys and options bar run on the front
// document: set operations, conversions and branching, the copied settings, and the
// satin's width and centre line.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/ids.hpp"

namespace tavelo::ops::satin_ops {
struct Settings;
}

namespace tavelo::app {

class App;

// The set operations: 0 union, 1 subtract, 2 intersect, 3 exclude.
void boolean(App& app, std::uint8_t op);
// The one selected object converted, as `ConvertKind`.
void convert(App& app, std::uint8_t kind);
void branch_selection(App& app);

// What "Copy settings" took (style and sewing order too), kept in the window's slots;
// `copied_params` holds its params.
std::optional<ops::satin_ops::Settings>& copied_settings(App& app);
const std::optional<ops::satin_ops::Settings>& copied_settings(const App& app);
void copy_settings(App& app);
void paste_settings(App& app);

void convert_to_centre_line(App& app, std::vector<ObjectId> ids);
void nudge_width(App& app, double delta);
// The Width tool's picked stop taken out of the selected satin's width profile.
void remove_picked_stop(App& app);

}  // namespace tavelo::app
