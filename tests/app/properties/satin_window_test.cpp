// The satin card in the real window: a centre-line satin whose spacing follows a width
// table, and a closed satin with a faux merrow border, in both themes.
#include "window_scenes.hpp"

namespace props_window_test {
namespace {

design::Design satins() {
  design::Design d = design::Design::make_default();
  d.objects.clear();
  design::Path line{{design::Node::corner({-40, -20}), design::Node::corner({0, -25}), design::Node::corner({30, 0})},
                    false};
  const ObjectId by_width = d.add(std::move(line), design::params::Style::Satin, ThreadIndex{0});
  design::Path ring{{design::Node::corner({-30, 10}), design::Node::corner({10, 10}), design::Node::corner({10, 40}),
                     design::Node::corner({-30, 40})},
                    true};
  const ObjectId border = d.add(std::move(ring), design::params::Style::Satin, ThreadIndex{0});
  for (design::EmbObject& o : d.objects) {
    if (o.id == by_width) o.params.auto_spacing = design::params::AutoSpacing{};
    if (o.id == border) {
      o.params.width = 4.0;
      o.params.spacing = 0.35;
      o.params.merrow = design::params::Merrow{};
    }
  }
  return d;
}

TEST(SatinWindow, TheSatinCardWithAWidthTableAndWithABorder) {
  const std::vector<Scene> scenes{
      {"satin-by-width", [](App& app) { app.front.selection = {app.front.design.objects[0].id}; }},
      {"satin-merrow", [](App& app) { app.front.selection = {app.front.design.objects[1].id}; }},
  };
  const std::vector<Shot> shots = run_scenes("satin", satins(), scenes);
  ASSERT_EQ(shots.size(), 4u);
  for (const Shot& s : shots) EXPECT_GT(s.panel.max_x - s.panel.min_x, 100.0f) << s.name;
}

}  // namespace
}  // namespace props_window_test
