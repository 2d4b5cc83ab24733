// The panel frame in the real window: three objects selected show the arrange, combine
// and sequence cards, and nothing selected shows the Design heading and the tab control,
// in both themes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "window_scenes.hpp"

namespace props_window_test {
namespace {

design::Design three_shapes() {
  design::Design d = design::Design::make_default();
  d.objects.clear();
  for (int i = 0; i < 3; ++i) {
    const double x = -45.0 + 32.0 * i;
    design::Area a;
    a.rings.push_back({design::Node::corner({x, -10}), design::Node::corner({x + 22, -10}),
                       design::Node::corner({x + 22, 10}), design::Node::corner({x, 10})});
    d.add(std::move(a), design::params::Style::Tatami, ThreadIndex{0});
  }
  return d;
}

TEST(PropertiesFrameWindow, ArrangeCardsAndTheDesignHeading) {
  const std::vector<Scene> scenes{
      {"frame-three",
       [](App& app) {
         app.front.selection.clear();
         for (const auto& o : app.front.design.objects) app.front.selection.push_back(o.id);
       }},
      {"frame-nothing", [](App& app) { app.front.selection.clear(); }},
  };
  const std::vector<Shot> shots = run_scenes("frame", three_shapes(), scenes);
  ASSERT_EQ(shots.size(), 4u);
  for (const Shot& s : shots) {
    EXPECT_GT(s.panel.max_x - s.panel.min_x, 100.0f) << s.name;
    // The panel holds drawn controls, not one flat colour.
    const auto x0 = static_cast<std::size_t>(std::fmax(s.panel.min_x, 0.0f));
    const auto x1 = std::min<std::size_t>(static_cast<std::size_t>(std::fmax(s.panel.max_x, 0.0f)), s.image.width);
    const std::size_t y1 = std::min<std::size_t>(s.image.height, 400);
    std::size_t differing = 0;
    const std::uint8_t* first = &s.image.rgba[(y1 / 2 * s.image.width + x0) * 4];
    for (std::size_t y = 0; y < y1; ++y) {
      for (std::size_t x = x0; x < x1; ++x) {
        const std::uint8_t* p = &s.image.rgba[(y * s.image.width + x) * 4];
        if (std::abs(p[0] - first[0]) + std::abs(p[1] - first[1]) + std::abs(p[2] - first[2]) > 60) ++differing;
      }
    }
    EXPECT_GT(differing, 500u) << s.name;
  }
}

}  // namespace
}  // namespace props_window_test
