// The Stitch direction section in the real window, in both themes: two fills at 45° and
// 50° (the angle shows Mixed, no preset lit), one at −45° (its preset lit) and nothing
// selected (the hint alone). Each picture and the band of the bar where the section
// stands go to test-output/direction-fields-window/.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "../properties/window_scenes.hpp"

namespace props_window_test {
namespace {

bool differs(const gui::ColorImage& a, const gui::ColorImage& b, std::size_t i) {
  int d = 0;
  for (std::size_t k = 0; k < 3; ++k) d += std::abs(int(a.rgba[i + k]) - int(b.rgba[i + k]));
  return d > 30;
}

std::size_t differing_pixels(const gui::ColorImage& a, const gui::ColorImage& b) {
  std::size_t n = 0;
  for (std::size_t i = 0; i + 3 < a.rgba.size() && i + 3 < b.rgba.size(); i += 4) if (differs(a, b, i)) ++n;
  return n;
}

// The band of rows, 24 more above and below, in which the two pictures differ: where the
// section stands, wherever the bar around it puts it.
gui::ColorImage band_of(const gui::ColorImage& image, const gui::ColorImage& other) {
  std::size_t first = image.height;
  std::size_t last = 0;
  for (std::size_t y = 0; y < image.height && y < other.height; ++y) {
    for (std::size_t x = 0; x < image.width; ++x) {
      if (differs(image, other, (y * image.width + x) * 4)) {
        first = std::min(first, y);
        last = std::max(last, y);
        break;
      }
    }
  }
  if (first > last) return image;
  first = first > 24 ? first - 24 : 0;
  last = std::min(last + 24, image.height - 1);
  gui::ColorImage out;
  out.width = image.width;
  out.height = last - first + 1;
  const auto row = [&](std::size_t y) { return static_cast<std::ptrdiff_t>(y * image.width * 4); };
  out.rgba.assign(image.rgba.begin() + row(first), image.rgba.begin() + row(last + 1));
  return out;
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
  // In each theme the three states look different from one another, and the band where
  // they differ is written beside each picture.
  for (std::size_t theme = 0; theme < 2; ++theme) {
    const std::size_t at = theme * 3;
    EXPECT_GT(differing_pixels(shots[at].image, shots[at + 1].image), 50u) << "mixed against one";
    EXPECT_GT(differing_pixels(shots[at].image, shots[at + 2].image), 200u) << "mixed against none";
    for (std::size_t k = 0; k < 3; ++k) {
      const Shot& s = shots[at + k];
      const gui::ColorImage band = band_of(s.image, shots[at + (k == 2 ? 0 : 2)].image);
      const auto out = dir / (s.name + "-bar.png");
      EXPECT_NE(stbi_write_png(out.c_str(), static_cast<int>(band.width), static_cast<int>(band.height), 4,
                               band.rgba.data(), static_cast<int>(band.width) * 4),
                0);
    }
  }
}

}  // namespace
}  // namespace props_window_test
