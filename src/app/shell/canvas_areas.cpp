#include "app/shell/canvas_areas.hpp"

namespace tavelo::app::shell {

void area_content(::tavelo::app::canvas::FloatArea /*area*/, zorl::gui::Region& /*ui*/, App& /*app*/, bool /*compact*/) {}

}  // namespace tavelo::app::shell
