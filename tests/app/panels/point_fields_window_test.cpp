// The Points tool's fields in the real window, in both themes: a picked point with the
// curvature readout, a picked segment, a rung of a satin column and a letter with its own
// width. The pictures go to test-output/point-fields-window/.

#include "../properties/window_scenes.hpp"

namespace props_window_test {
namespace {

using design::Node;
using design::NodeKind;

design::Design scene_design() {
  design::Design d = design::Design::make_default();
  design::Path curve;
  curve.nodes = {Node::corner({-40, 0}), Node{{-25, -15}, NodeKind::Smooth, std::nullopt, std::nullopt},
                 Node{{-10, 0}, NodeKind::Symmetric, std::nullopt, std::nullopt}, Node{{0, 10}, NodeKind::Corner, geom::Pt{-4, -3}, std::nullopt}};
  const ObjectId line = d.add(std::move(curve), Style::Satin, ThreadIndex{0});
  d.get(line)->params.width = 6.0;  // wider than twice its tightest radius: the warning
  design::Column column;
  column.left = {Node::corner({10, -20}), Node::corner({40, -20})};
  column.right = {Node::corner({10, -12}), Node::corner({40, -12})};
  column.rungs = {{{25, -20}, {25, -12}}};
  d.add(std::move(column), Style::Satin, ThreadIndex{0});
  design::Lettering l = design::Lettering::make("Tavelo", {10, 20}, 12.0);
  design::GlyphAdjust wide;
  wide.index = 2;
  wide.width = 1.1;
  wide.kern = 0.3;
  l.glyphs.push_back(wide);
  d.add(design::Text(std::move(l)), Style::SatinFill, ThreadIndex{0});
  return d;
}

// Picks on the `n`-th object of the design with the Points tool, the other picks cleared.
void pick(App& app, std::size_t n, const std::function<void(Doc&)>& set) {
  app.tool = Tool::Points;
  Doc& d = app.front;
  d.selection = {d.design.objects[n].id};
  d.primary_point.reset();
  d.picked_points.clear();
  d.picked_segment.reset();
  d.picked_rung.reset();
  d.picked_letter.reset();
  set(d);
}

TEST(PointFieldsWindow, PointSegmentRungAndLetterInBothThemes) {
  const std::vector<Scene> scenes{
      {"point",
       [](App& app) {
         app.show_curvature = true;
         pick(app, 0, [](Doc& d) { d.primary_point = 1; });
       }},
      {"corner", [](App& app) { pick(app, 0, [](Doc& d) { d.primary_point = 3; }); }},
      {"segment", [](App& app) { pick(app, 0, [](Doc& d) { d.picked_segment = std::pair<std::size_t, std::size_t>{0, 1}; }); }},
      {"rung", [](App& app) { pick(app, 1, [](Doc& d) { d.picked_rung = 0; }); }},
      {"letter", [](App& app) { pick(app, 2, [](Doc& d) { d.picked_letter = 2; }); }},
  };
  const std::vector<Shot> shots = run_scenes("point-fields", scene_design(), scenes, "point-fields-window");
  ASSERT_EQ(shots.size(), 2 * scenes.size());
}

}  // namespace
}  // namespace props_window_test
