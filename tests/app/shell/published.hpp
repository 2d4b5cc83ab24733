// The rectangle a control published under its name in the last frame, as the workflow
// driver and agents find controls.
#pragma once

#include <optional>
#include <string_view>

#include "zorl/gui/painter.hpp"
#include "zorl/ui/registry.hpp"

namespace tavelo::app::shell {

inline std::optional<zorl::gui::Rect> published(std::string_view name) {
  std::optional<zorl::gui::Rect> found;
  zorl::ui::registry::visit_rects([&](std::string_view n, const zorl::gui::Rect& r) {
    if (n == name) found = r;
  });
  return found;
}

}  // namespace tavelo::app::shell
