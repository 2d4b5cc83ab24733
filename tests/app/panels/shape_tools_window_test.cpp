// The array sheet and the baseline handles in the real window, in both themes: a 3 × 2 grid
// of two shapes previewed in a round hoop too small for it (the corner copies drawn red),
// a circle of copies, and a lettering on an arc with its tilt and curve handles. The
// pictures go to test-output/shape-tools-window/.
#include "../properties/window_scenes.hpp"
#include "ui/ui.hpp"

namespace props_window_test {
namespace {

design::Design shapes_in_a_round_hoop() {
  design::Design d = design::Design::make_default();
  d.objects.clear();
  d.hoop = design::Hoop{"Round 100 mm", 100.0, 100.0, design::HoopShape::Round};
  design::Area square;
  square.rings = {{design::Node::corner({-12, -10}), design::Node::corner({4, -10}), design::Node::corner({4, 6}),
                   design::Node::corner({-12, 6})}};
  d.add(std::move(square), Style::Tatami, ThreadIndex{0});
  design::Path line;
  line.nodes = {design::Node::corner({-12, 9}), design::Node::corner({10, 9})};
  const ObjectId satin = d.add(std::move(line), Style::Satin, ThreadIndex{0});
  d.get(satin)->params.width = 3.0;
  design::Lettering arc = design::Lettering::make("Tavelo", {-20, 28}, 9.0);
  arc.baseline = design::ArcBaseline{40.0, false};
  d.add(design::Text(std::move(arc)), Style::SatinFill, ThreadIndex{0});
  return d;
}

void select_shapes(App& app) {
  app.tool = Tool::Select;
  app.front.selection = {app.front.design.objects[0].id, app.front.design.objects[1].id};
}

// Pixels near the theme's error colour: the copies the preview draws red.
std::size_t reddish(const gui::ColorImage& image, zorl::theme::Color error) {
  std::size_t n = 0;
  for (std::size_t y = 0; y < image.height; ++y) {
    for (std::size_t x = 0; x < image.width; ++x) {
      const std::uint8_t* px = image.pixel(x, y);
      n += std::abs(px[0] - error.r) + std::abs(px[1] - error.g) + std::abs(px[2] - error.b) < 40 ? 1u : 0u;
    }
  }
  return n;
}

TEST(ShapeToolsWindow, ArraySheetPreviewAndBaselineHandlesInBothThemes) {
  const std::vector<Scene> scenes{
      {"array-grid",
       [](App& app) {
         select_shapes(app);
         app.forms.array.layout = ArrayChoices::start_layout();
         app.open_array_sheet();
       }},
      {"array-circle",
       [](App& app) {
         select_shapes(app);
         app.forms.array.layout = ArrayChoices::start_layout();
         app.forms.array.layout.circle = true;
         app.forms.array.layout.count = 8;
         app.forms.array.layout.radius = 38.0;
         app.open_array_sheet();
       }},
      {"baseline-handles",
       [](App& app) {
         app.close_sheet();
         app.tool = Tool::Points;
         app.front.selection = {app.front.design.objects[2].id};
         app.front.fit_view = true;
       }},
  };
  const std::vector<Shot> shots = run_scenes("shape-tools", shapes_in_a_round_hoop(), scenes, "shape-tools-window");
  ASSERT_EQ(shots.size(), 2 * scenes.size());
  for (const Shot& s : shots) {
    const bool dark = s.name.ends_with("-dark");
    const zorl::theme::Tokens t = ui::kit::look::themes().pair[dark ? 0 : 1];
    const std::size_t red = reddish(s.image, t.error);
    if (s.name.starts_with("array-grid")) {
      EXPECT_GT(red, 200u) << s.name << ": the corner copies leave the round hoop and are drawn red";
    }
  }
}

}  // namespace
}  // namespace props_window_test
