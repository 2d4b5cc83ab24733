// The left panel beside the canvas: the sewing sequence of the front design, colour block
// by colour block, and the stitch-out checks of its plan. The rows only note what the
// person did; the list applies it after its last row, through the state's apply step.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "app/state/core/app.hpp"
#include "base/rgb.hpp"
#include "zorl/gui/painter.hpp"
#include "zorl/gui/region.hpp"
#include "zorl/ui/tree.hpp"

namespace tavelo::design {
struct EmbObject;
}

namespace tavelo::app::sequence {

// The panel "order": the Sequence and Checks switch with the issue pill, then the page.
void left_panel(zorl::gui::Region& ui, App& app);
// The Sequence page: summary, filter, the colour blocks and their rows, the unsewn section.
void sequence_panel(zorl::gui::Region& ui, App& app);
// The Checks page: the plan's figures, the density and worksheet row, the warnings.
void checks_panel(zorl::gui::Region& ui, App& app);

// One object's row: its picture, name, place, stitch count, badge and toggles. `number` is
// the object's index in the design for sewn objects; none for cut lines and references.
zorl::ui::tree::TreeResponse object_row(zorl::gui::Region& ui, const design::EmbObject& object,
                                        std::optional<std::size_t> number, Rgb colour, bool selected, bool hot,
                                        std::string_view tip);
// The small picture of the object's outline in its thread colour, into `box`.
void paint_thumb(zorl::gui::Region& ui, const zorl::gui::Painter& painter, const zorl::gui::Rect& box,
                 const design::EmbObject& object, Rgb colour, zorl::gui::Color kind_colour);

}  // namespace tavelo::app::sequence
