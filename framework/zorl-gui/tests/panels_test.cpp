// Edge and central panels on the headless host: strips taken in the order shown, the
// rest for the central panel, the grip that resizes a side panel down to its least
// width, the width kept in persisted memory, and top panels as tall as their contents.
#include "zorl/gui/panels.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "zorl/gui/frame_driver.hpp"

namespace zorl::gui {
namespace {

struct Layout5 {
  std::vector<Rect> strips;
  Rect central;
  Response grip;
  float top_content = 30;

  void operator()(Region& root) {
    strips.clear();
    const auto add = [&](PanelSide side, const char* name, const std::function<void(Region&)>& body = {}) {
      const PanelShown s = show_edge_panel(root, EdgePanel::on(side, WidgetId::named(name)), {}, {}, body);
      strips.push_back(s.rect);
      if (side == PanelSide::Left && std::string_view(name) == "order") grip = s.grip;
    };
    add(PanelSide::Top, "title", [&](Region& ui) { ui.allocate({100, top_content}, Sense::hover()); });
    add(PanelSide::Bottom, "timeline");
    add(PanelSide::Left, "rail");
    add(PanelSide::Left, "order");
    add(PanelSide::Right, "props");
    central = show_central_panel(root, WidgetId::named("canvas"), {}, {}, {});
  }
};

TEST(EdgePanels, TakeStripsInTheOrderShownAndLeaveTheRestToTheCentre) {
  FrameDriver driver;
  Layout5 l;
  driver.frame(std::ref(l));
  ASSERT_EQ(l.strips.size(), 5u);
  // The screen is 1440 × 920: the top panel as tall as its contents, the bottom one
  // its least height, the side panels 200 wide each from what the others left.
  const Rect want[] = {
      {{0, 0}, {1440, 30}},        // title
      {{0, 900}, {1440, 920}},     // timeline
      {{0, 30}, {200, 900}},       // rail
      {{200, 30}, {400, 900}},     // order
      {{1240, 30}, {1440, 900}},   // props
  };
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(l.strips[i], want[i]) << i;
  EXPECT_EQ(l.central, (Rect{{400, 30}, {1240, 900}}));

  // A fixed size is kept even below the least one.
  driver.frame([&](Region& root) {
    EdgePanel p = EdgePanel::on(PanelSide::Left, WidgetId::named("narrow"));
    p.exact_size = 44;
    EXPECT_FLOAT_EQ(show_edge_panel(root, p, {}, {}, {}).rect.width(), 44);
  });

  // A panel whose contents are lower than the least height keeps the least.
  l.top_content = 5;
  driver.frame(std::ref(l));
  EXPECT_FLOAT_EQ(l.strips[0].height(), panel_min_height);
}

TEST(EdgePanels, AFrameReachingInwardsKeepsItsBorderFromTheCentre) {
  // A right and a bottom panel whose frames share the border with what lies inside: the
  // centre ends where their borders begin, or it would paint over them.
  FrameDriver driver;
  Rect central;
  driver.frame([&](Region& root) {
    for (const PanelSide side : {PanelSide::Right, PanelSide::Bottom, PanelSide::Left}) {
      EdgePanel p = EdgePanel::on(side, WidgetId::named(side == PanelSide::Right ? "props" : side == PanelSide::Left ? "order" : "timeline"));
      p.inner_reach = side == PanelSide::Left ? 0.0f : 1.0f;
      show_edge_panel(root, p, {}, {}, {});
    }
    central = show_central_panel(root, WidgetId::named("canvas"), {}, {}, {});
  });
  EXPECT_EQ(central, (Rect{{200, 0}, {1239, 899}}));
}

TEST(EdgePanels, TheGripResizesDownToTheLeastWidthAndTheWidthIsKept) {
  FrameDriver driver;
  Layout5 l;
  driver.frame(std::ref(l));
  const WidgetId order = WidgetId::named("order");
  EXPECT_EQ(kept_panel_width(driver.ctx(), order), 200.0f);
  const Vec2 edge{400, 400};
  EXPECT_EQ(l.grip.rect, (Rect{{400 - panel_grip_radius, 30}, {400 + panel_grip_radius, 900}}));

  struct Step {
    float to_x;
    float want_width;
  };
  // Dragged right by 60, then far left: never below 96.
  const Step steps[] = {{460, 260}, {100, panel_min_width}};
  driver.move_to(edge);
  driver.frame(std::ref(l));
  driver.press();
  driver.frame(std::ref(l));
  for (const Step& s : steps) {
    driver.move_to({s.to_x, 400});
    driver.frame(std::ref(l));
    EXPECT_FLOAT_EQ(l.strips[3].width(), s.want_width) << s.to_x;
    EXPECT_EQ(kept_panel_width(driver.ctx(), order), s.want_width);
  }
  driver.release();
  driver.frame(std::ref(l));
  EXPECT_FLOAT_EQ(l.strips[3].width(), panel_min_width);
  EXPECT_FLOAT_EQ(l.central.min.x, 200 + panel_min_width);

  // A later frame (and a panel built afresh) starts from the kept width.
  Layout5 again;
  driver.frame(std::ref(again));
  EXPECT_FLOAT_EQ(again.strips[3].width(), panel_min_width);
}

TEST(EdgePanels, SeparatorsFollowTheFlagAndBackgroundsLieBehindContents) {
  FrameDriver driver;
  const Color fill{10, 20, 30, 255};
  for (const bool separator : {true, false}) {
    const FrameResult r = driver.frame([&](Region& root) {
      EdgePanel p = EdgePanel::on(PanelSide::Left, WidgetId::named("side"));
      p.show_separator = separator;
      show_edge_panel(
          root, p, {5, 5, 5, 5}, [&](const Painter& painter, const Rect& rect) { painter.rect_filled(rect, {}, fill); },
          [&](Region& ui) { ui.painter().circle_filled(ui.max_rect().min, 2, Color{1, 2, 3, 255}); });
    });
    std::ptrdiff_t background = -1, content = -1, line = -1;
    for (std::size_t i = 0; i < r.shapes.size(); ++i) {
      const Shape& s = r.shapes[i].shape;
      if (const auto* rect = std::get_if<shape::Rect>(&s); rect != nullptr && rect->fill == fill) {
        background = static_cast<std::ptrdiff_t>(i);
        EXPECT_EQ(rect->rect, (Rect{{0, 0}, {200, 920}}));
      }
      if (const auto* c = std::get_if<shape::Circle>(&s); c != nullptr) {
        content = static_cast<std::ptrdiff_t>(i);
        EXPECT_EQ(c->centre, (Vec2{5, 5})) << "the contents start inside the insets";
      }
      if (const auto* path = std::get_if<shape::Path>(&s);
          path != nullptr && path->points.size() == 2 && path->points[0].x == 200) {
        line = static_cast<std::ptrdiff_t>(i);
      }
    }
    ASSERT_GE(background, 0);
    ASSERT_GE(content, 0);
    EXPECT_LT(background, content);
    EXPECT_EQ(line >= 0, separator);
  }
}

}  // namespace
}  // namespace zorl::gui
