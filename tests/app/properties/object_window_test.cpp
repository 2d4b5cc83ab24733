// The one-object view in the real window: a satin border, a tatami with holes and a cut
// line, in both themes; each picture's panel column holds more than one colour.
#include <set>

#include "window_scenes.hpp"

namespace props_window_test {
namespace object_window_test {
namespace {

design::Design objects() {
  design::Design d = design::Design::make_default();
  d.objects.clear();
  const auto ring = [](double x, double y, double side) {
    return std::vector<design::Node>{design::Node::corner({x, y}), design::Node::corner({x + side, y}),
                                     design::Node::corner({x + side, y + side}), design::Node::corner({x, y + side})};
  };
  d.add(design::Path{ring(-40, -10, 20), true}, design::params::Style::Satin, ThreadIndex{0});
  design::Area holed;
  holed.rings = {ring(-10, -15, 30), ring(-2, -7, 8), ring(8, 3, 6)};
  d.add(std::move(holed), design::params::Style::Tatami, ThreadIndex{0});
  const ObjectId cut = d.add(design::Path{ring(30, -10, 20), true}, design::params::Style::Run, ThreadIndex{0});
  d.get(cut)->set_role(design::RoleKind::CutLine);
  return d;
}

// The distinct colours in the panel's column of the picture.
std::size_t colours_in_panel(const Shot& s) {
  std::set<std::uint32_t> seen;
  const auto w = static_cast<std::size_t>(s.image.width);
  const auto h = static_cast<std::size_t>(s.image.height);
  const auto x0 = static_cast<std::size_t>(std::max(0.0f, s.panel.min_x));
  const auto x1 = std::min(w, static_cast<std::size_t>(std::max(0.0f, s.panel.max_x)));
  for (std::size_t y = 0; y < h; y += 3) {
    for (std::size_t x = x0; x < x1; x += 3) {
      const std::size_t at = (y * w + x) * 4;
      seen.insert(static_cast<std::uint32_t>(s.image.rgba[at]) << 16 | static_cast<std::uint32_t>(s.image.rgba[at + 1]) << 8 |
                  s.image.rgba[at + 2]);
    }
  }
  return seen.size();
}

TEST(ObjectWindow, OneObjectShowsItsCards) {
  const auto pick = [](std::size_t i) {
    return [i](App& app) { app.front.selection = {app.front.design.objects[i].id}; };
  };
  const std::vector<Scene> scenes{{"object-satin", pick(0)}, {"object-holes", pick(1)}, {"object-cut-line", pick(2)}};
  const std::vector<Shot> shots = run_scenes("object", objects(), scenes);
  ASSERT_EQ(shots.size(), 6u);
  for (const Shot& s : shots) EXPECT_GT(colours_in_panel(s), 4u) << s.name;
}

}  // namespace
}  // namespace object_window_test
}  // namespace props_window_test
