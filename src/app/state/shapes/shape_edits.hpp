// The shape tools' edits of the front design that the point fields, the command rows and
// the keys call: bending segments and point kinds, whole-curve edits, kerning and
// stepping through letters, and stage groups of appliques.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/ids.hpp"

namespace tavelo::design {
struct EmbObject;
}
namespace tavelo::design::paths {
struct Node;
}

namespace tavelo::app {

class App;

// ---- the point fields (shape_edits.cpp) ----
// The point edits the point fields call, each on the object `id` of the front design;
// each drops the object's stitches and marks the document edited when it changed.
void set_bulge(App& app, ObjectId id, std::size_t list, std::size_t segment, double bulge);
void set_point_kind(App& app, ObjectId id, std::span<const std::size_t> points, std::uint8_t choice);
void set_own_handles(App& app, ObjectId id, std::span<const std::size_t> points, bool on);
// A spoken description of the pick of the Points tool, or none.
std::optional<std::string> stop_description(const App& app);

// ---- whole curves (curve_edits.cpp) ----
void close_path(App& app);
void harmonize(App& app);
void continue_drawing(App& app);
// The object's first node list open to change: its shape's lists, then its guide line.
std::vector<design::paths::Node>* snapshot_curves(design::EmbObject& object);

// ---- letters of a lettering object (lettering_edits.cpp) ----
// Moves the picked letter `step` mm from the one before it; false when nothing applies.
bool kern_picked(App& app, double step);
// Picks the next (+1) or previous (-1) letter of the selected lettering; false past
// either end, the pick unchanged.
bool step_letters(App& app, int step);

// ---- stage groups (stage_groups.cpp) ----
void stage_selection_together(App& app);
void unstage_selection(App& app);

}  // namespace tavelo::app
