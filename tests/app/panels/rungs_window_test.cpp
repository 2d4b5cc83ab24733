// A two-edged satin column with three rungs in the Points tool, in both themes: first with
// nothing picked, then with its middle rung picked, whose "Left end" and "Right end" fields
// and delete button show in the options bar. The pictures go to test-output/rungs-window/.
#include <variant>

#include "../properties/window_scenes.hpp"
#include "app/state/canvas/points_tool.hpp"
#include "app/state/canvas/rung_edits.hpp"

namespace props_window_test {
namespace {

// A column bending gently, wide enough in the hoop to show its rungs; they are added in
// the first scene, where the stitches are to turn.
design::Design bent_column() {
  design::Design d = design::Design::make_default();
  d.objects.clear();
  const auto smooth = [](geom::Pt p) { return design::Node{p, design::NodeKind::Smooth, std::nullopt, std::nullopt}; };
  design::Column c;
  c.left = {design::Node::corner({-55, -10}), smooth({0, -22}), design::Node::corner({55, -6})};
  c.right = {design::Node::corner({-55, 8}), smooth({0, 0}), design::Node::corner({55, 12})};
  d.add(std::move(c), Style::Satin, ThreadIndex{2});
  return d;
}

void add_rungs(App& app) {
  const design::EmbObject& o = app.front.design.objects[0];
  if (!std::get<design::Column>(o.shape).rungs.empty()) return;
  // Leaning the outer two against the bend turns the stitches visibly along the column.
  for (const geom::Pt at : {geom::Pt{-32, -2}, geom::Pt{0, -11}, geom::Pt{30, -3}})
    (void)add_rung(app, o.id, at.x, at.y);
  set_rung_end_along(app, o.id, 0, 1, 14.0);
  set_rung_end_along(app, o.id, 2, 1, 92.0);
}

std::size_t changed_pixels(const gui::ColorImage& a, const gui::ColorImage& b) {
  if (a.width != b.width || a.height != b.height) return a.width * a.height;
  std::size_t n = 0;
  for (std::size_t y = 0; y < a.height; ++y) {
    for (std::size_t x = 0; x < a.width; ++x) {
      const std::uint8_t* p = a.pixel(x, y);
      const std::uint8_t* q = b.pixel(x, y);
      n += p[0] != q[0] || p[1] != q[1] || p[2] != q[2] ? 1u : 0u;
    }
  }
  return n;
}

TEST(RungsWindow, AColumnWithRungsAndOnePickedInBothThemes) {
  const std::vector<Scene> scenes{
      {"rungs",
       [](App& app) {
         add_rungs(app);
         app.front.picked_rung.reset();
         app.tool = Tool::Points;
         app.front.selection = {app.front.design.objects[0].id};
         app.front.fit_view = true;
       }},
      {"rung-picked",
       [](App& app) {
         app.tool = Tool::Points;
         app.front.selection = {app.front.design.objects[0].id};
         app.front.picked_rung = 1;
       }},
  };
  const std::vector<Shot> shots = run_scenes("rungs", bent_column(), scenes, "rungs-window");
  ASSERT_EQ(shots.size(), 2 * scenes.size());
  // The pick brings the rung's fields into the bar and marks the rung on the canvas.
  for (const std::size_t theme : {0u, 1u}) {
    const Shot& plain = shots[theme * scenes.size()];
    const Shot& picked = shots[theme * scenes.size() + 1];
    EXPECT_GT(changed_pixels(plain.image, picked.image), 500u) << picked.name;
  }
}

}  // namespace
}  // namespace props_window_test
