// The Edit stitches and Satin width sections in the real window, in both themes: a
// generated satin with one needle point picked, a width stop being edited and the width
// brush. Pictures in test-output/stitch-sections-window/: the whole window, and its top
// band with the options bar as "<scene>-bar-<theme>.png".
#include <algorithm>
#include <set>

#include "../properties/window_scenes.hpp"
#include "app/state/canvas/canvas_state.hpp"
#include "app/state/documents/edit_ops.hpp"
#include "ops/width_stops.hpp"

namespace props_window_test {
namespace {

using design::Node;
using design::params::Style;

design::Design sample() {
  design::Design d = design::Design::make_default();
  d.objects.clear();
  (void)d.add(design::Path{{Node::corner({-40, -20}), Node::corner({20, -20})}, false}, Style::Satin, ThreadIndex{0});
  const ObjectId line =
      d.add(design::Path{{Node::corner({-40, 10}), Node::corner({0, 25}), Node::corner({40, 10})}, false},
            Style::Satin, ThreadIndex{1});
  tavelo::ops::satin_ops::set_stops(*d.get(line), {{0.0, 2.0}, {0.4, 6.0}, {1.0, 3.0}});
  return d;
}

// The window's top band, down past the options bar: 84 points at the picture's scale.
gui::ColorImage top_band(const gui::ColorImage& image) {
  gui::ColorImage band = image;
  band.height = std::clamp<std::size_t>(84 * image.width / 1440, 1, image.height);
  band.rgba.resize(band.width * band.height * 4);
  return band;
}

std::size_t colours_in(const gui::ColorImage& image) {
  std::set<std::uint32_t> seen;
  for (std::size_t at = 0; at + 3 < image.rgba.size(); at += 4 * 3) {
    seen.insert(static_cast<std::uint32_t>(image.rgba[at]) << 16 | static_cast<std::uint32_t>(image.rgba[at + 1]) << 8 |
                image.rgba[at + 2]);
  }
  return seen.size();
}

TEST(StitchSectionsWindow, APickedPointAStopAndTheBrush) {
  const std::vector<Scene> scenes{
      {"stitches-point",
       [](App& app) {
         set_tool(app, Tool::Stitches);
         app.front.selection = {app.front.design.objects[0].id};
         app.front.picked_stitches = {5};
       }},
      {"stitches-three-picked",
       [](App& app) {
         set_tool(app, Tool::Stitches);
         app.front.selection = {app.front.design.objects[0].id};
         app.front.picked_stitches = {2, 5, 9};
       }},
      {"width-stop",
       [](App& app) {
         set_tool(app, Tool::Width);
         app.front.selection = {app.front.design.objects[1].id};
         app.front.picked_stop = 1;
       }},
      {"width-profile",
       [](App& app) {
         set_tool(app, Tool::Width);
         app.front.selection = {app.front.design.objects[1].id};
         app.front.picked_stop.reset();
       }},
      {"width-brush",
       [](App& app) {
         set_tool(app, Tool::Width);
         canvas_state(app).width_brush = true;
       }},
  };
  const std::vector<Shot> shots = run_scenes("stitch-sections", sample(), scenes, "stitch-sections-window");
  ASSERT_EQ(shots.size(), 2 * scenes.size());
  const auto dir = std::filesystem::path(TAVELO_TEST_OUTPUT) / "stitch-sections-window";
  for (const Shot& s : shots) {
    const gui::ColorImage band = top_band(s.image);
    // The bar holds text and fields, not one flat colour.
    EXPECT_GT(colours_in(band), 8u) << s.name;
    std::string name = s.name;
    name.insert(name.rfind('-'), "-bar");
    EXPECT_NE(stbi_write_png((dir / (name + ".png")).c_str(), static_cast<int>(band.width),
                             static_cast<int>(band.height), 4, band.rgba.data(), static_cast<int>(band.width) * 4),
              0);
  }
}

}  // namespace
}  // namespace props_window_test
