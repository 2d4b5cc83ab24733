// The panel draws for every length of selection on the headless host.
#include <gtest/gtest.h>

#include <limits>

#include "design/design.hpp"
#include "app/state/properties/properties_state.hpp"
#include "panel_support.hpp"
#include "app/state/properties/properties.hpp"

namespace props_panel_test {
namespace {

TEST(PropertiesPanel, DrawsForEverySelectionLength) {
  Panel panel;
  design::Area square;
  square.rings.push_back({design::Node::corner({0, 0}), design::Node::corner({10, 0}), design::Node::corner({10, 10}),
                          design::Node::corner({0, 10})});
  const ObjectId a = panel.app().front.design.add(square, design::params::Style::Tatami, ThreadIndex{0});
  const ObjectId b = panel.app().front.design.add(square, design::params::Style::Tatami, ThreadIndex{0});
  for (const std::vector<ObjectId>& selection : {std::vector<ObjectId>{}, {a}, {a, b}}) {
    panel.app().front.selection = selection;
    panel.frames(3);
  }
  properties_state(panel.app()).panel_tab = properties::PanelTab::Production;
  panel.app().front.selection.clear();
  panel.frames(2);
}

// A panel left alone asks for no more frames: an idle window draws none.
TEST(PropertiesPanel, AnIdlePanelAsksForNoFrames) {
  Panel panel;
  panel.frames(6);
  EXPECT_EQ(panel.frame().output.repaint_after, std::numeric_limits<double>::infinity());
}

// The same inside the window's whole frame, the panel in its side panel.
TEST(PropertiesPanel, TheIdleWindowWithThePanelAsksForNoFrames) {
  Panel panel;
  const auto whole = [&](gui::Region& root) { panel.window->ui(root); };
  for (int i = 0; i < 30; ++i) {
    panel.driver.wait(0.1);
    (void)panel.driver.frame(whole);
  }
  EXPECT_EQ(panel.driver.frame(whole).output.repaint_after, std::numeric_limits<double>::infinity());
}

}  // namespace
}  // namespace props_panel_test
