// Arrays of copies as the window edits them: the measure of the objects an array
// repeats, the array sheet's choices kept for the run, what each sewing order costs, and
// the operations that make, detach and skip copies.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "base/ids.hpp"
#include "design/records.hpp"
#include "geom/geom.hpp"

namespace tavelo::design {
struct EmbObject;
}

namespace tavelo::app {

class App;

// The objects an array copies, measured: the box of the sewn ones (empty when none is
// sewn) and the convex hull of their stitch points, or of their box corners while they
// have no stitches yet.
struct ArraySource {
  geom::BBox bounds;
  std::vector<geom::Pt> hull;
};

// What one sewing order costs the person at the machine.
struct OrderCounts {
  std::uint32_t steps = 0;   // colour changes plus stops plus one
  std::uint32_t pauses = 0;  // the stitch list's pauses
  friend bool operator==(const OrderCounts&, const OrderCounts&) = default;
};

// Both orders' counts and the layout they were counted for.
struct ArrayCounts {
  design::ArrayLayout layout;
  OrderCounts stages;
  OrderCounts copies;
  friend bool operator==(const ArrayCounts&, const ArrayCounts&) = default;
};

// The array sheet's choices, kept for the whole run so a new array starts from the last
// layout used.
struct ArrayChoices {
  std::optional<ObjectId> edit;  // the array being changed; none: a new one
  design::ArrayLayout layout = start_layout();
  design::ArrayOrder order = design::ArrayOrder::Copies;
  std::optional<ArrayCounts> counts;

  // A centred 3 × 2 grid, 6 mm of fabric between copies; a circle of 60 mm radius.
  static design::ArrayLayout start_layout() {
    design::ArrayLayout l;
    l.circle = false;
    l.columns = 3;
    l.rows = 2;
    l.count = 0;
    l.spacing = {design::Spacing::Gap, design::Spacing::Gap};
    l.across = 6.0;
    l.down = 6.0;
    l.radius = 60.0;
    l.angle = 0.0;
    l.centred = true;
    return l;
  }
};

// The sewing-order counts being made off the window's thread; defined where it runs.
struct ArrayCountsRun;

// The array sheet's choices, kept in the window's slots for the run.
ArrayChoices& array_choices(App& app);
const ArrayChoices& array_choices(const App& app);
// The counts job of the sheet's current layout: started when the layout changes, its
// result taken into `array_choices(app).counts` when it lands; an older layout's is dropped.
std::shared_ptr<ArrayCountsRun>& array_counts_run(App& app);

// What an array operation works on: the selected array's members, else the selected
// objects in the order the design sews them.
std::vector<ObjectId> array_operands(const App& app);
// The selected objects that still exist, in design order.
std::vector<ObjectId> array_members(const App& app);
// The objects among `ids` that have no role, measured (stitches or box corners).
ArraySource array_source(std::span<const design::EmbObject> objects, std::span<const ObjectId> ids);
// Makes an array of the operands from the sheet's choices, or changes the edited one:
// one undo step.
void apply_array(App& app);
// Turns the selected array's sewn copies into objects of their own.
void detach_array(App& app);
// Leaves the picked copy unsewn, or sews it again.
void toggle_skip(App& app);

}  // namespace tavelo::app
