// The card under the preview for one part of the artwork: which part of how many, stepping
// through them, what the part is and how it is sewn. It draws from what the preview column
// hands it and reports what the person did; the column applies that.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "app/state/auto/auto_parts.hpp"
#include "app/state/auto/auto_preview.hpp"
#include "zorl/gui/region.hpp"

namespace tavelo::app {
namespace auto_ {

// What the card reports this frame: at most one of the two.
struct CardReport {
  std::optional<std::size_t> stepped;  // the part a step button went to
  std::optional<KindChoice> choice;    // a kind chosen for the picked part
};

// The card for the preview's parts in `order`, with `picked` (a region index) shown.
CardReport part_card(zorl::gui::Region& ui, const Preview& preview, std::span<const std::size_t> order,
                     std::optional<std::size_t> picked);

}  // namespace auto_
}  // namespace tavelo::app
