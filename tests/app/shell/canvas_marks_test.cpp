// The canvas's guides, layout readout and toasts through the whole window frame on the
// headless host: a guide pulled out of the top ruler by the pointer, nudged with its knob
// focused and removed with Delete; the layout readout published with its text; and the
// toast that stitches an artwork region again with another tool, through to the object.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/canvas/frame.hpp"
#include "app/shell/frame.hpp"
#include "app/shell/window.hpp"
#include "app/state/art_support.hpp"
#include "app/state/auto/clickstitch.hpp"
#include "app/state/canvas/canvas_state.hpp"
#include "product/tavelo.hpp"
#include "themes/themes.hpp"
#include "ui/ui.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/look/icons/base.hpp"
#include "zorl/ui/look.hpp"
#include "app/state/canvas/arrange.hpp"

namespace tavelo::app::shell {
namespace canvas_marks_test {

// The state's canvas, not the shell's of the same name that another source of a batch may see.
namespace canvas = tavelo::app::canvas;
namespace {

namespace gui = zorl::gui;
namespace zui = zorl::ui;

struct Shell {
  gui::FrameDriver driver;
  std::unique_ptr<WindowApp> window;

  Shell() {
    ui::kit::look::register_hooks();
    zui::look::install_product(driver.ctx(), product(), classic_themes(), zorl::look::icons::base::SET);
    zui::look::install_classic(driver.ctx(), ui::kit::look::themes(), &ui::theme::style);
    window = std::make_unique<WindowApp>(driver.ctx(),
                                         [](Host& host) { return App::with_library(host, production::Library{}); });
    driver.ctx().set_accessibility(true);
    app().close_sheet();
    app().library.show_guides.value = true;
    app().front.design.guides.clear();
  }
  App& app() { return window->app(); }
  gui::FrameResult frame() {
    return driver.frame([&](gui::Region& root) { window->frame_ui(root); });
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  void tap(gui::Key key, gui::Modifiers modifiers = {}) {
    (void)driver.tap(key, [&](gui::Region& root) { window->frame_ui(root); }, modifiers);
  }
  const gui::AccessNode* node(std::string_view label) {
    for (const gui::AccessNode& n : driver.ctx().last_access_tree().nodes)
      if (n.label == label) return &n;
    return nullptr;
  }
};

gui::Vec2 centre(const gui::Rect& r) { return {(r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2}; }

TEST(CanvasGuides, PulledFromTheTopRulerNudgedWithItsKnobAndDeleted) {
  Shell s;
  s.frames(3);
  const Rect c = s.app().canvas_rect;
  ASSERT_FALSE(c.is_empty());
  const auto* ruler = s.node("Top ruler, drag a guide out of it");
  ASSERT_NE(ruler, nullptr);
  ASSERT_TRUE(ruler->bounds);
  EXPECT_FLOAT_EQ(ruler->bounds->height(), 18.0f);

  // Down on the ruler, out onto the canvas, released there; unsnapped, the guide stands
  // where the pointer let go, to 0.1 mm.
  s.app().snap = false;
  const float x = (c.min_x + c.max_x) / 2;
  s.driver.move_to({x, c.min_y + 9});
  s.frame();
  s.driver.press();
  s.frame();
  s.driver.move_to({x, c.min_y + 60});
  s.frame();
  s.driver.move_to({x, c.min_y + 150});
  s.frame();
  EXPECT_TRUE(s.app().front.drag);
  s.driver.release();
  s.frame();
  EXPECT_FALSE(s.app().front.drag);
  ASSERT_EQ(s.app().front.design.guides.size(), 1u);
  const design::Guide g = s.app().front.design.guides[0];
  EXPECT_FALSE(g.down);
  const canvas::View view = canvas::View::of(s.app().front.camera, c);
  EXPECT_NEAR(g.at, view.w({x, c.min_y + 150}).y, 0.051);
  s.frames(2);

  // The knob on the left ruler carries the guide's name and place; a click focuses it.
  const std::string name = guide_name(false, g.at, false);
  const auto* knob = s.node(name);
  ASSERT_NE(knob, nullptr) << name;
  ASSERT_TRUE(knob->bounds);
  EXPECT_EQ(knob->role, gui::Role::Slider);
  (void)s.driver.click(centre(*knob->bounds), [&](gui::Region& root) { s.window->frame_ui(root); });
  s.frame();
  s.tap(gui::Key::Down, gui::Modifiers{.shift = true});
  EXPECT_NEAR(s.app().front.design.guides[0].at, g.at + 1.0, 1e-9);
  s.tap(gui::Key::Up);
  EXPECT_NEAR(s.app().front.design.guides[0].at, g.at + 0.9, 1e-9);
  s.tap(gui::Key::Delete);
  EXPECT_TRUE(s.app().front.design.guides.empty());
  ASSERT_TRUE(canvas_state(s.app()).flash_note);
  EXPECT_EQ(canvas_state(s.app()).flash_note->first, guide_name(false, g.at + 0.9, false) + " removed");
}

TEST(CanvasReadout, ItsNodeCarriesItsText) {
  Shell s;
  design::Design& d = s.app().front.design;
  d.objects.clear();
  design::Area a;
  using design::Node;
  a.rings.push_back({Node::corner({-5, -5}), Node::corner({5, -5}), Node::corner({5, 5}), Node::corner({-5, 5})});
  s.app().front.selection = {d.add(std::move(a), design::params::Style::Tatami, ThreadIndex{0})};
  canvas_state(s.app()).flash_note = std::pair{std::string("Guide, 10.0 mm right of centre"), std::optional<double>{}};
  s.frames(3);
  const auto* readout = s.node("Guide, 10.0 mm right of centre");
  ASSERT_NE(readout, nullptr);
  EXPECT_EQ(readout->role, gui::Role::Status);
  // It goes 4 s after it first showed.
  s.driver.wait(4.1);
  s.frames(2);
  EXPECT_EQ(s.node("Guide, 10.0 mm right of centre"), nullptr);
}

TEST(CanvasToasts, StitchRegionChangesTheToolAndRemovesEqualOffers) {
  Shell s;
  s.app().front.point_pick = std::pair{ObjectId{1}, false};
  const ToastAction again{ToastAction::StitchRegion{Tool::Fill, {3.0, 4.0}}};
  for (const char* text : {"Made a satin", "Made a satin again"}) {
    Toast t;
    t.text = text;
    t.action = std::pair{std::string("Make it a fill"), again};
    s.app().toasts.push_back(t);
  }
  Toast other;
  other.text = "Another offer";
  other.action = std::pair{std::string("Make it a fill"), ToastAction{ToastAction::StitchRegion{Tool::Fill, {3.0, 4.5}}}};
  s.app().toasts.push_back(other);
  s.app().run_toast_action(again, s.window->host());
  EXPECT_EQ(s.app().tool, Tool::Fill);
  EXPECT_FALSE(s.app().front.point_pick);  // a tool change ends the entry/exit pick
  ASSERT_EQ(s.app().toasts.size(), 1u);
  EXPECT_EQ(s.app().toasts[0].text, "Another offer");
}

TEST(CanvasToasts, TheTooWideButtonMakesTheFillAtTheSamePoint) {
  Shell s;
  App& app = s.app();
  std::vector<std::string> rows(40, std::string(40, 'w'));
  for (std::size_t y = 4; y < 36; ++y) rows[y].replace(4, 32, 32, 'r');
  auto analysis = art_test::hand_analysis(rows, 0.25, {-5, -5}, 'w');
  analysis.regions[1].width = 8.0;
  art_test::give_map(app, std::move(analysis));
  app.click_stitch = true;
  app.tool = Tool::Satin;
  stitch_region_at(app, {0, 0}, Tool::Satin, false, false);
  ASSERT_EQ(app.toasts.size(), 1u);
  EXPECT_EQ(app.toasts[0].text, "Too wide for a satin (8.0 mm at its widest)");
  const ToastAction retry = app.toasts[0].action->second;
  app.run_toast_action(retry, s.window->host());
  EXPECT_EQ(app.tool, Tool::Fill);
  for (int i = 0; i < 4000 && app.front.art().making; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    s.frame();
  }
  ASSERT_EQ(app.front.design.objects.size(), 1u);
  EXPECT_TRUE(design::params::is_area(app.front.design.objects[0].style));
  EXPECT_EQ(app.front.design.threads[app.front.design.objects[0].color.value].name, "Red");
  EXPECT_EQ(app.toasts.back().text, "Made a fill from the artwork. Shift-click adds to it, Alt-click sews in the same thread");
}

TEST(CanvasToasts, FourInAFrameAndTheCountdownFromTheFirstPaint) {
  Shell s;
  for (const char* text : {"One", "Two", "Three", "Four"}) s.app().toast(text);
  s.driver.wait(100.0);  // no frame drawn all this while: none has started its countdown
  s.frame();
  ASSERT_EQ(s.app().toasts.size(), 4u);
  for (const Toast& t : s.app().toasts) EXPECT_GE(t.shown, 100.0);
  // Only the newest three show; the first, unseen, expires on its own time.
  s.driver.wait(3.7);
  s.frame();
  EXPECT_TRUE(s.app().toasts.empty());
}

}  // namespace
}  // namespace canvas_marks_test
}  // namespace tavelo::app::shell
