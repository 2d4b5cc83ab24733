// The Stitch direction section in the real window, in both themes: two fills at 45° and
// 50° (the angle shows Mixed, no preset lit), one at −45° (its preset lit) and nothing
// selected (the hint alone). Each picture and the bar's strip at the top go to
// test-output/direction-fields-window/.
#include <cstdint>
#include <cstdlib>

#include "../properties/window_scenes.hpp"

namespace props_window_test {
namespace {

// The top rows of the picture, where the app bar and the options bar lie.
gui::ColorImage top_of(const gui::ColorImage& image, std::size_t rows) {
  gui::ColorImage out;
  out.width = image.width;
  out.height = std::min(rows, image.height);
  out.rgba.assign(image.rgba.begin(), image.rgba.begin() + static_cast<std::ptrdiff_t>(out.height * image.width * 4));
  return out;
}

std::size_t differing_pixels(const gui::ColorImage& a, const gui::ColorImage& b) {
  std::size_t n = 0;
  for (std::size_t i = 0; i + 3 < a.rgba.size() && i + 3 < b.rgba.size(); i += 4) {
    int d = 0;
    for (std::size_t k = 0; k < 3; ++k) d += std::abs(int(a.rgba[i + k]) - int(b.rgba[i + k]));
    if (d > 30) ++n;
  }
  return n;
}

design::Design three_fills() {
  design::Design d = design::Design::make_default();
  d.name = "Directions";
  const double angles[] = {45.0, 50.0, -45.0};
  for (int i = 0; i < 3; ++i) {
    const double x = -45.0 + 32.0 * i;
    design::Area area;
    area.rings.push_back({design::Node::corner({x, -15}), design::Node::corner({x + 26, -15}),
                          design::Node::corner({x + 26, 15}), design::Node::corner({x, 15})});
    const ObjectId id = d.add(std::move(area), design::params::Style::Tatami, ThreadIndex{0});
    d.get(id)->params.angle = angles[i];
  }
  return d;
}

TEST(DirectionFieldsWindow, MixedOneAndNoneInBothThemes) {
  const auto select = [](std::vector<std::size_t> which) {
    return [which](App& app) {
      app.tool = Tool::Angle;
      app.front.selection.clear();
      for (const std::size_t i : which) app.front.selection.push_back(app.front.design.objects.at(i).id);
    };
  };
  const std::vector<Scene> scenes{
      {"direction-mixed", select({0, 1})},
      {"direction-minus45", select({2})},
      {"direction-none", select({})},
  };
  std::vector<Shot> shots = run_scenes("direction-fields", three_fills(), scenes, "direction-fields-window");
  ASSERT_EQ(shots.size(), 6u);
  const auto dir = std::filesystem::path(TAVELO_TEST_OUTPUT) / "direction-fields-window";
  std::vector<gui::ColorImage> strips;
  for (const Shot& s : shots) {
    // 130 points of a window at scale 1: the app bar and the options bar under it.
    const gui::ColorImage strip = top_of(s.image, 130 * s.image.width / 1440);
    const auto out = dir / (s.name + "-bar.png");
    EXPECT_NE(stbi_write_png(out.c_str(), static_cast<int>(strip.width), static_cast<int>(strip.height), 4,
                             strip.rgba.data(), static_cast<int>(strip.width) * 4),
              0);
    strips.push_back(strip);
  }
  // In each theme the bar's three states look different from one another.
  for (std::size_t theme = 0; theme < 2; ++theme) {
    const std::size_t at = theme * 3;
    EXPECT_GT(differing_pixels(strips[at], strips[at + 1]), 50u) << "mixed against one";
    EXPECT_GT(differing_pixels(strips[at], strips[at + 2]), 200u) << "mixed against none";
  }
}

}  // namespace
}  // namespace props_window_test
