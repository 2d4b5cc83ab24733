/*
 * Turns the engine optimiser's answer into a proposal that remembers which objects it was worked
 * out for, and puts it into a design later only if those objects are still there in the same
 * places. The order holds positions, not ids, so the copied list of ids is what ties it to one
 * state of the design. The sheet's rows and the closing sentence are built from the proposal's
 * stored figures alone, without asking the optimiser again.
 */
#include "app/state/core/optimize_model.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "app/state/core/format_thousands.hpp"
#include "design/design.hpp"
#include "stitch/optimize/optimize.hpp"
#include "stitch/plan/plan.hpp"

namespace tavelo::app {

namespace {
namespace optimize_detail {

OrderFigures figures(const stitch::plan::Stats& s) {
  return {s.stitches, s.colour_changes, s.stops, s.trims, s.jump_mm};
}

// The proposal still fits the design: the same objects in the same places, and an order
// that names each of them once.
bool fits(const design::Design& design, const OrderProposal& p) {
  const std::size_t n = design.objects.size();
  // Checked first, so the loop below can index `made_for` by the design's positions.
  if (p.made_for.size() != n || p.order.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    if (design.objects[i].id != p.made_for[i]) return false;
  }
  std::vector<bool> seen(n, false);
  for (const std::size_t at : p.order) {
    // There are n entries, so if each is below n and none repeats, all n objects are named. With n
    // = 3, {2, 0, 2} is refused at its last entry and {2, 0, 3} at the same place for its range.
    if (at >= n || seen[at]) return false;
    seen[at] = true;
  }
  return true;
}

}  // namespace optimize_detail
}  // namespace

bool OrderProposal::changed() const {
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (order[i] != i) return true;
  }
  return false;
}

OrderProposal propose_order(const design::Design& design) {
  const stitch::optimize::Proposal found = stitch::optimize::optimize(design, design.sewing);
  OrderProposal p;
  p.made_for.reserve(design.objects.size());
  for (const design::EmbObject& o : design.objects) p.made_for.push_back(o.id);
  p.order = found.order;
  p.before = optimize_detail::figures(found.before);
  p.after = optimize_detail::figures(found.after);
  return p;
}

std::array<OptimizeRow, 4> optimize_rows(const OrderProposal& p, production::Units units) {
  return {{
      {"Colour changes", std::to_string(p.before.colour_changes), std::to_string(p.after.colour_changes)},
      {"Trims", std::to_string(p.before.trims), std::to_string(p.after.trims)},
      {"Jumps", production::fmt(units, p.before.jump_mm), production::fmt(units, p.after.jump_mm)},
      {"Stitches", format_thousands(p.before.stitches), format_thousands(p.after.stitches)},
  }};
}

std::string optimised_message(const OrderProposal& p) {
  return fmt::format("Sequence optimised: {} → {} colour changes, {} → {} trims", p.before.colour_changes,
                     p.after.colour_changes, p.before.trims, p.after.trims);
}

Result<std::string> apply_order(design::Design& design, const OrderProposal& proposal) {
  if (!optimize_detail::fits(design, proposal)) return fail_with(std::string(stale_order_message));
  // The engine may refuse an order too; the message is then the same one.
  if (!stitch::optimize::apply(design, proposal.order)) return fail_with(std::string(stale_order_message));
  return optimised_message(proposal);
}

}  // namespace tavelo::app
