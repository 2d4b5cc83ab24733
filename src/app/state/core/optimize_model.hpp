// The optimise sheet's pure pieces: the sewing order the optimiser proposed for the front
// design, kept with the objects it was worked out for, the figures the sheet compares,
// and the step that puts the order into the design.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/ids.hpp"
#include "base/result.hpp"
#include "production/units.hpp"

namespace tavelo::design {
struct Design;
}

namespace tavelo::app {

// The figures of one plan of the design, as the optimiser measured them.
struct OrderFigures {
  std::uint64_t stitches = 0;
  std::uint64_t colour_changes = 0;
  std::uint64_t stops = 0;
  std::uint64_t trims = 0;
  double jump_mm = 0.0;
  friend bool operator==(const OrderFigures&, const OrderFigures&) = default;
};

struct OrderProposal {
  // The design's objects, in their order when the proposal was made: the order below
  // counts positions in this list, so it means nothing for any other list of objects.
  std::vector<ObjectId> made_for;
  // Position p holds the index (into `made_for`) of the object to sew p-th.
  std::vector<std::size_t> order;
  OrderFigures before;  // the plan of the order as it was
  OrderFigures after;   // the plan of `order`

  // Some position holds another object than it does now.
  bool changed() const;
  friend bool operator==(const OrderProposal&, const OrderProposal&) = default;
};

// Asks the engine's optimiser for a better order under the design's sewing settings.
// Every object must have its stitches made first; the design is not changed.
OrderProposal propose_order(const design::Design& design);

// One line of the sheet's comparison: the caption, the figure now and with the new order.
struct OptimizeRow {
  std::string_view caption;
  std::string now;
  std::string optimized;
  friend bool operator==(const OptimizeRow&, const OptimizeRow&) = default;
};
// "Colour changes", "Trims", "Jumps" (lengths in the display units) and "Stitches"
// (with thousands separators); colour changes and trims are plain numbers.
std::array<OptimizeRow, 4> optimize_rows(const OrderProposal& proposal, production::Units units);

inline constexpr std::string_view stale_order_message =
    "The design changed since this order was worked out. Optimize again.";

// "Sequence optimised: 3 → 1 colour changes, 4 → 2 trims", from the proposal's figures.
std::string optimised_message(const OrderProposal& proposal);

// Reorders the design by the proposal and answers the sentence to tell. A design whose
// objects are no longer those the proposal was made for (added, removed or moved since),
// or an order that is not a rearrangement of them, is refused with `stale_order_message`
// and left as it was.
Result<std::string> apply_order(design::Design& design, const OrderProposal& proposal);

}  // namespace tavelo::app
