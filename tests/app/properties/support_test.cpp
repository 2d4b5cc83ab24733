// The panel draws for every length of selection on the headless host.
#include <gtest/gtest.h>

#include "design/design.hpp"
#include "panel_support.hpp"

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
  panel.app().panel_tab = properties::PanelTab::Production;
  panel.app().front.selection.clear();
  panel.frames(2);
}

}  // namespace
}  // namespace props_panel_test
