// One card of the properties panel drawn alone through the frame driver, in the panel's
// column and with the product's look, for cards whose host view draws them among others.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "panel_support.hpp"

namespace props_panel_test {

class OneCard : public Panel {
 public:
  // What is drawn in the column every frame.
  std::function<void(gui::Region&, App&)> card;

  void draw_card(gui::Region& root) {
    const gui::Rect all = root.available();
    const gui::Rect column{all.min, {all.min.x + width, all.max.y}};
    auto inner = root.child_at(column, gui::Layout::down(), "props");
    if (card) card(*inner, app());
  }
  gui::FrameResult frame() {
    return driver.frame([&](gui::Region& root) { draw_card(root); });
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // Every node with this label that has a place on the screen, in drawing order.
  std::vector<const gui::AccessNode*> all(std::string_view label) {
    std::vector<const gui::AccessNode*> out;
    for (const gui::AccessNode& n : driver.ctx().last_access_tree().nodes) {
      if (n.label == label && n.bounds) out.push_back(&n);
    }
    return out;
  }
  void click_at(gui::Vec2 at) {
    (void)driver.click(at, [&](gui::Region& root) { draw_card(root); });
    for (int i = 0; i < 3; ++i) {
      driver.wait(0.1);
      frame();
    }
  }
  void click(std::string_view label, std::size_t nth = 0) {
    const auto found = all(label);
    ASSERT_GT(found.size(), nth) << label;
    click_at(gui::centre_of(*found[nth]->bounds));
  }
};

}  // namespace props_panel_test
