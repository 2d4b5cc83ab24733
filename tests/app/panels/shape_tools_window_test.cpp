// The array sheet and the baseline handles in the real window, in both themes: a 3 × 2 grid
// of two shapes previewed in a round hoop too small for it (the corner copies drawn red),
// two copies that fit, a circle of copies, the Simplify and Upgrade curves sheets over a ring
// of older automatic points, and a lettering on an arc with its tilt and curve handles. The
// pictures go to test-output/shape-tools-window/.
#include <cmath>
#include <numbers>

#include "../properties/window_scenes.hpp"
#include "app/state/shapes/array_form.hpp"
#include "app/state/shapes/simplify_upgrade.hpp"
#include "app/state/shapes/shape_forms.hpp"

namespace props_window_test {
namespace {

design::Design shapes_in_a_round_hoop() {
  design::Design d = design::Design::make_default();
  d.objects.clear();
  d.hoop = design::Hoop{"Round 80 mm", 80.0, 80.0, design::HoopShape::Round};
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
  // A ring of automatic points on the older rule: more points than its curve needs.
  design::Path ring;
  ring.closed = true;
  for (int k = 0; k < 16; ++k) {
    const double a = 2.0 * std::numbers::pi * k / 16.0;
    ring.nodes.push_back(design::Node{{22.0 + 9.0 * std::cos(a), -18.0 + 6.0 * std::sin(a)}, design::NodeKind::Smooth,
                                      std::nullopt, std::nullopt});
  }
  d.add(std::move(ring), Style::Run, ThreadIndex{0});
  return d;
}

void select_shapes(App& app) {
  app.tool = Tool::Select;
  app.front.selection = {app.front.design.objects[0].id, app.front.design.objects[1].id};
}

// Strongly red pixels: the copies the preview draws in the theme's error colour, and
// whatever else on the screen is red (a palette swatch), which the scenes share.
std::size_t reddish(const gui::ColorImage& image) {
  std::size_t n = 0;
  for (std::size_t y = 0; y < image.height; ++y) {
    for (std::size_t x = 0; x < image.width; ++x) {
      const std::uint8_t* px = image.pixel(x, y);
      n += px[0] - px[1] > 50 && px[0] - px[2] > 50 ? 1u : 0u;
    }
  }
  return n;
}

TEST(ShapeToolsWindow, ArraySheetPreviewAndBaselineHandlesInBothThemes) {
  const std::vector<Scene> scenes{
      {"array-grid",
       [](App& app) {
         select_shapes(app);
         array_choices(app).layout = ArrayChoices::start_layout();
         open_array_sheet(app);
       }},
      {"array-fits",
       [](App& app) {
         select_shapes(app);
         array_choices(app).layout = ArrayChoices::start_layout();
         array_choices(app).layout.rows = 1;
         array_choices(app).layout.columns = 2;
         open_array_sheet(app);
       }},
      {"array-circle",
       [](App& app) {
         select_shapes(app);
         array_choices(app).layout = ArrayChoices::start_layout();
         array_choices(app).layout.circle = true;
         array_choices(app).layout.count = 8;
         array_choices(app).layout.radius = 30.0;
         open_array_sheet(app);
       }},
      {"simplify",
       [](App& app) {
         app.close_sheet();
         app.tool = Tool::Select;
         app.front.selection = {app.front.design.objects[3].id};
         shape_forms(app).simplify.tolerance = 0.3;
         app.open_sheet(SheetKind::Simplify);
       }},
      {"upgrade",
       [](App& app) {
         app.close_sheet();
         app.front.selection = {app.front.design.objects[3].id};
         open_upgrade(app);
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
  // Light shots first, each theme's scenes in order: the grid's red against that of two copies
  // that fit, over the same screen.
  for (const std::size_t theme : {0u, 1u}) {
    const Shot& grid = shots[theme * scenes.size()];
    const Shot& fits = shots[theme * scenes.size() + 1];
    EXPECT_GT(reddish(grid.image), reddish(fits.image) + 100) << grid.name << ": the corner copies leave the hoop";
  }
}

}  // namespace
}  // namespace props_window_test
