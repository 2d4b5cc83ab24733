// Containers in the real window, on the X server that scripts/with-xvfb.sh starts, in
// the product's two Classic themes: the window's panels as the application lays them
// out (title, options, rail, order, props, timeline and the canvas), floating in the
// regular layout and tiled in the compact one, with the tooltip of a disabled row.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "window_support.hpp"
#include "zorl/gui/layers.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/ui/checks.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/registry.hpp"

namespace zorl::ui {
namespace containers_window_test {
namespace {

using container::Container;
using container::ContainerKind;
using container::FrameLook;
using container::LayoutMode;
using theme::Tokens;

constexpr const char* disabled_reason = "Trimming needs a machine with a thread cutter";

// The frame of a kind, with the caller's own margins: floating cards keep a gap to
// their neighbours, tiled panels none.
FrameLook look_of(const gui::Context& ctx, const Container& c, gui::Color fill, std::int8_t inner) {
  FrameLook look = c.frame(ctx, fill);
  look.inner = {inner, inner, inner, inner};
  if (!c.compact && c.kind != ContainerKind::Chrome && c.kind != ContainerKind::Central) {
    look.outer = {4, 4, 4, 4};
  }
  return look;
}

struct Screen {
  bool trim = false;
  Response disabled_row;

  void draw(Region& root, LayoutMode mode) {
    gui::Context& ctx = root.ctx();
    mode.publish(ctx);
    const Tokens t = Tokens::get();
    root.painter().rect_filled(root.max_rect(), {}, t.app_bar);
    const auto edge = [&](const char* name, gui::PanelSide side, ContainerKind kind, gui::Color fill,
                          std::optional<float> size, const std::function<void(Region&)>& add) {
      const Container c = Container::make(ctx, kind);
      gui::EdgePanel p = c.edge(name, side);
      if (size) p.exact_size = size;
      const Response r = c.show_edge(root, WidgetId::named(name), p, look_of(ctx, c, fill, 6), add).response;
      registry::publish_rect(std::string("test:") + name, r.rect);
    };
    const auto caption = [&](const char* text, gui::Color ink) {
      return [text, ink](Region& ui) {
        auto g = gui::layout(ui.ctx(), text, {ui.style().font(gui::TextStyle::Body), 1000});
        const gui::Rect at = ui.place(g->size());
        ui.painter().text(at.min, g, ink);
      };
    };
    edge("title", gui::PanelSide::Top, ContainerKind::Chrome, t.app_bar, 32.0f, caption("Tavelo", t.app_bar_text));
    edge("options", gui::PanelSide::Top, ContainerKind::Toolbar, t.field, 40.0f, caption("Options", t.text));
    edge("timeline", gui::PanelSide::Bottom, ContainerKind::Chrome, t.panel, 36.0f, caption("Timeline", t.text));
    edge("rail", gui::PanelSide::Left, ContainerKind::Rail, t.panel, 56.0f, [](Region&) {});
    edge("order", gui::PanelSide::Left, ContainerKind::Panel, t.panel, std::nullopt, [&](Region& ui) {
      layout::form_look(ui, t);
      bool on = true;
      checks::checkbox(ui, "Tie in and off", on);
      layout::named_control(ui, "trim", [&](Region& in) {
        in.disable();
        disabled_row = checks::checkbox(in, "Trim jumps", trim);
        container::backing_on_disabled_hover_text(in, disabled_row, disabled_reason);
      });
    });
    edge("props", gui::PanelSide::Right, ContainerKind::Panel, t.panel, std::nullopt, caption("Properties", t.text));
    const Container canvas = Container::make(ctx, ContainerKind::Central);
    const Response c = canvas.show_central(root, WidgetId::named("canvas"), look_of(ctx, canvas, t.field, 0), [](Region&) {})
                           .response;
    registry::publish_rect("test:canvas", c.rect);
    registry::publish_rect("test:row", disabled_row.rect);
    if (const auto tip = gui::area_last_rect(ctx, disabled_row.id.with("zorl_tooltip"))) registry::publish_rect("test:tip", *tip);
  }
};

class ContainersWindow : public ::testing::TestWithParam<const char*> {};

TEST_P(ContainersWindow, PanelLayoutsAndADisabledRowsTooltip) {
  const std::string id = GetParam();
  const Tokens tokens = forms_test::theme_tokens(id);
  for (const LayoutMode mode : {LayoutMode::Regular, LayoutMode::Compact}) {
    const std::string mode_name = mode == LayoutMode::Compact ? "compact" : "regular";
    Screen screen;
    double hover_since = -1;
    forms_test::WindowRun run{.title = "containers", .size = {720, 420}, .tokens = tokens, .shots = 1, .frame_limit = 4000};
    run.input = [&](int frame, gui::RawInput& raw) {
      if (frame == 4) raw.events.emplace_back(gui::event::PointerMoved{gui::centre_of(screen.disabled_row.rect)});
    };
    run.frame = [&](Region& root, int frame) {
      screen.draw(root, mode);
      if (frame >= 5 && hover_since < 0) hover_since = root.ctx().time();
      // Well past the delay, with the tooltip drawn in the frames before.
      return hover_since >= 0 && root.ctx().time() - hover_since > 0.8 &&
             gui::area_last_rect(root.ctx(), screen.disabled_row.id.with("zorl_tooltip")).has_value();
    };
    const auto caught = forms_test::run_window(run);
    ASSERT_TRUE(caught) << caught.error();
    const gui::ColorImage& shot = caught->images[0];
    std::map<std::string, gui::Rect> rects = caught->rects;
    EXPECT_TRUE(forms_test::save_png(shot, "containers-" + id + "-" + mode_name + ".png"));
    for (const char* name : {"test:title", "test:rail", "test:order", "test:props", "test:canvas", "test:tip"}) {
      ASSERT_TRUE(rects.contains(name)) << name << " " << mode_name;
    }
    using forms_test::near;
    const forms_test::Pixels at{shot};
    const gui::Rect order = rects["test:order"];
    const gui::Rect rail = rects["test:rail"];
    const gui::Rect canvas = rects["test:canvas"];
    const gui::Vec2 mid = gui::centre_of(canvas);
    EXPECT_TRUE(near(at(mid.x, mid.y), tokens.field, 4)) << id << " " << mode_name;
    EXPECT_TRUE(near(at(order.min.x + 30, order.max.y - 30), tokens.panel, 4)) << id << " " << mode_name;
    if (mode == LayoutMode::Compact) {
      // The rail and the order panel share one line, the order panel's `border`.
      EXPECT_TRUE(near(at(rail.max.x - 0.5f, mid.y), tokens.border, 8)) << id;
      // The order panel's outline lies one point out on its left and top, over the
      // rail's and the options bar's edges; its corner is square.
      EXPECT_TRUE(near(at(order.min.x - 0.5f, order.min.y - 0.5f), tokens.border, 8)) << id << ": square corners";
      EXPECT_TRUE(near(at(order.min.x + 0.5f, order.min.y + 0.5f), tokens.panel, 4)) << id;
    } else {
      // Floating cards: the gap between them shows the ground, and rounded corners.
      EXPECT_TRUE(near(at(rail.max.x - 2.5f, mid.y), tokens.app_bar, 12)) << id;
      EXPECT_FALSE(near(at(order.min.x + 4.5f, order.min.y + 4.5f), tokens.border, 8)) << id << ": a rounded corner";
      EXPECT_FALSE(near(at(order.min.x + 4.5f, order.min.y + 4.5f), tokens.panel, 4)) << id << ": a rounded corner";
    }
    // The tooltip: dialog_body inside a dialog_border outline.
    const gui::Rect tip = rects["test:tip"];
    EXPECT_TRUE(near(at(tip.min.x + 3, tip.max.y - 3), tokens.dialog_body, 6)) << id << " " << mode_name;
    EXPECT_TRUE(near(at(gui::centre_of(tip).x, tip.min.y + 0.5f), tokens.dialog_border, 12)) << id << " " << mode_name;
  }
}

INSTANTIATE_TEST_SUITE_P(Themes, ContainersWindow, ::testing::Values("tavelo-denim", "tavelo-chambray"),
                         forms_test::theme_name);

}  // namespace
}  // namespace containers_window_test
}  // namespace zorl::ui
