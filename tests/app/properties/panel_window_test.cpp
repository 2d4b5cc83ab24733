// The panel beside the canvas in the real window: nothing selected, one object and two,
// in both themes; each picture's panel column is not one flat colour.
#include "window_scenes.hpp"

namespace props_window_test {
namespace {

design::Design squares() {
  design::Design d = design::Design::make_default();
  d.objects.clear();
  for (int i = 0; i < 2; ++i) {
    const double x = -30.0 + 40.0 * i;
    design::Area a;
    a.rings.push_back({design::Node::corner({x, -10}), design::Node::corner({x + 20, -10}),
                       design::Node::corner({x + 20, 10}), design::Node::corner({x, 10})});
    d.add(std::move(a), design::params::Style::Tatami, ThreadIndex{0});
  }
  return d;
}

TEST(PropertiesWindow, ThePanelShowsBesideTheCanvas) {
  const std::vector<Scene> scenes{
      {"panel-nothing", [](App& app) { app.front.selection.clear(); }},
      {"panel-one", [](App& app) { app.front.selection = {app.front.design.objects[0].id}; }},
      {"panel-two",
       [](App& app) { app.front.selection = {app.front.design.objects[0].id, app.front.design.objects[1].id}; }},
  };
  const std::vector<Shot> shots = run_scenes("panel", squares(), scenes);
  ASSERT_EQ(shots.size(), 6u);
  for (const Shot& s : shots) EXPECT_GT(s.panel.max_x - s.panel.min_x, 100.0f) << s.name;
}

}  // namespace
}  // namespace props_window_test
