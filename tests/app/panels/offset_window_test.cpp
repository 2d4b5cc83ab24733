// The offset sheet in the real window, in both themes: open over a selected square and line
// with the dashed outlines of two rows of offsets on the canvas, with nothing selected, and
// in its Remove overlaps mode, which previews nothing. The pictures go to
// test-output/offset-window/.
#include "../properties/window_scenes.hpp"
#include "app/state/shapes/shape_forms.hpp"

namespace props_window_test {
namespace {

design::Design square_and_line() {
  design::Design d = design::Design::make_default();
  d.objects.clear();
  design::Area square;
  square.rings = {{design::Node::corner({-20, -14}), design::Node::corner({2, -14}), design::Node::corner({2, 8}),
                   design::Node::corner({-20, 8})}};
  d.add(std::move(square), Style::Tatami, ThreadIndex{0});
  design::Area over;
  over.rings = {{design::Node::corner({-6, -4}), design::Node::corner({14, -4}), design::Node::corner({14, 16}),
                 design::Node::corner({-6, 16})}};
  d.add(std::move(over), Style::Tatami, ThreadIndex{1});
  design::Path line;
  line.nodes = {design::Node::corner({-20, 26}),
                design::Node{{0, 20}, design::NodeKind::Smooth, std::nullopt, std::nullopt},
                design::Node::corner({20, 26})};
  d.add(std::move(line), Style::Run, ThreadIndex{0});
  return d;
}

TEST(OffsetWindow, TheSheetOverItsPreviewInBothThemes) {
  const auto offset_of = [](std::vector<std::size_t> picks, ShapeForms::Offset::Mode mode) {
    return [picks, mode](App& app) {
      app.close_sheet();
      app.tool = Tool::Select;
      app.front.selection.clear();
      for (const std::size_t i : picks) app.front.selection.push_back(app.front.design.objects[i].id);
      shape_forms(app).offset.mode = mode;
      shape_forms(app).offset.distance = 2.5;
      shape_forms(app).offset.rows = 2;
      app.open_sheet(SheetKind::Offset);
    };
  };
  const std::vector<Scene> scenes{
      {"offset", offset_of({0, 2}, ShapeForms::Offset::Mode::Offset)},
      {"offset-nothing-selected", offset_of({}, ShapeForms::Offset::Mode::Offset)},
      {"remove-overlaps", offset_of({0, 1}, ShapeForms::Offset::Mode::RemoveOverlaps)},
  };
  const std::vector<Shot> shots = run_scenes("offset", square_and_line(), scenes, "offset-window");
  ASSERT_EQ(shots.size(), 2 * scenes.size());
}

}  // namespace
}  // namespace props_window_test
