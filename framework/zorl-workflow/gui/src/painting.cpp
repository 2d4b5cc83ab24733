#include "zorl/workflow_gui/painting.hpp"

#include "zorl/workflow/flags.hpp"

namespace zorl::workflow {

void keep_painting(gui::Context& ctx) {
  if (!a_script_drives()) return;
  // Copied from a made value: g++ 12 misreads the variant built in place as half made.
  static const gui::ViewportCommand paint = gui::viewport::PaintWhileHidden{};
  ctx.send_viewport(paint);
}

}  // namespace zorl::workflow
