#include "zorl/ui/container.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <variant>
#include <string>
#include <vector>

#include "ui_test_support.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/gui/layers.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/metrics.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/surface.hpp"

namespace zorl::ui::container {
namespace {

using gui::Vec2;
using theme::Tokens;
using test_support::published_rect;

Vec2 centre(const Rect& r) { return gui::centre_of(r); }


// One opener button and the popover it owns, with one button inside the popover; what
// the last frame saw is kept for the checks.
struct Bench {
  gui::FrameDriver driver;
  std::optional<float> width;
  Response opener;
  std::optional<Response> shown;
  Response inside;
  WidgetId popup;
  bool scoped = false;
  bool on_surface = false;

  gui::FrameResult frame() {
    return driver.frame([&](Region& root) {
      registry::clear_handles();
      auto column = root.child_at({{20, 20}, {300, 400}}, gui::Layout::down());
      opener = column->allocate({40, 24}, gui::Sense::clicks());
      BackingPopup p = Container::make(driver.ctx(), ContainerKind::Popover).popover(opener);
      p.width = width;
      popup = p.id;
      shown = p.show(*column, [&](Region& ui) {
        scoped = ui.has_tag(metrics::dense_form_tag);
        on_surface = surface::of(ui) == popup;
        inside = ui.allocate({60, 30}, gui::Sense::clicks());
      });
    });
  }
  gui::FrameResult click(Vec2 at) { return test_support::click_over(driver, at, [&] { return frame(); }); }
  bool open() { return is_open(driver.ctx(), popup); }
};

TEST(Popover, OpensOnTheOpenerAndClosesOnASecondClickOrAPressOutside) {
  Bench b;
  b.frame();
  EXPECT_FALSE(b.shown.has_value());
  EXPECT_FALSE(published_rect("kit:popup"));
  EXPECT_EQ(b.popup, b.opener.id.with("zorl_popover"));

  const gui::FrameResult opened = b.click(centre(b.opener.rect));
  ASSERT_TRUE(b.open());
  ASSERT_TRUE(b.shown.has_value());
  EXPECT_TRUE(b.scoped) << "the content runs in a form scope";
  EXPECT_TRUE(b.on_surface) << "the content lies on the popover's own surface";
  const auto popup_rect = published_rect("kit:popup");
  ASSERT_TRUE(popup_rect);
  EXPECT_EQ(*popup_rect, b.shown->rect);
  // Below the opener by the gap, inside the frame's margin.
  const float margin = theme::measure::space_12(Tokens::get());
  const float gap = theme::measure::space_4(Tokens::get());
  EXPECT_FLOAT_EQ(popup_rect->min.y, b.opener.rect.max.y + gap + 1 + margin);
  EXPECT_FLOAT_EQ(popup_rect->min.x, b.opener.rect.min.x + 1 + margin);
  EXPECT_FLOAT_EQ(popup_rect->height(), 30);
  // The frame: the content's rect grown by the margin, filled and outlined.
  const Tokens t = Tokens::get();
  bool framed = false;
  for (const gui::ClippedShape& c : opened.shapes) {
    const auto* r = std::get_if<gui::shape::Rect>(&c.shape);
    if (r == nullptr || r->rect != gui::expanded(*popup_rect, margin)) continue;
    framed = r->fill == t.control_fill && r->stroke == gui::Stroke{1, t.border} && r->stroke_kind == gui::StrokeKind::Outside &&
             r->radius == gui::CornerRadii::same(static_cast<float>(t.radius_xl));
  }
  EXPECT_TRUE(framed);

  // Clicks on its own content leave it open, and the content hears them.
  const Rect inner = b.inside.rect;
  b.driver.move_to(centre(inner));
  b.frame();
  b.driver.press();
  b.frame();
  b.driver.release();
  const gui::FrameResult released = b.frame();
  EXPECT_TRUE(released.at(b.inside.id).clicked);
  EXPECT_TRUE(b.open());

  // The opener again closes it (its press is not a press outside).
  b.click(centre(b.opener.rect));
  EXPECT_FALSE(b.open());
  EXPECT_FALSE(b.shown.has_value());
  EXPECT_FALSE(published_rect("kit:popup"));

  // Open once more, then press on empty ground.
  b.click(centre(b.opener.rect));
  ASSERT_TRUE(b.open());
  b.driver.move_to({500, 500});
  b.frame();
  b.driver.press();
  b.frame();
  EXPECT_FALSE(b.open());
  b.driver.release();
  b.frame();
  EXPECT_FALSE(b.shown.has_value());
}

TEST(Popover, KeyboardAndAssistiveClicksToggleItAndEscapeClosesIt) {
  Bench b;
  b.frame();
  b.driver.ctx().request_focus(b.opener.id);
  b.frame();
  b.driver.key(gui::Key::Space, true);
  b.frame();
  EXPECT_TRUE(b.open()) << "Space on the focused opener is its click";
  EXPECT_TRUE(b.shown.has_value()) << "shown in the frame of the click";
  b.driver.key(gui::Key::Space, false);
  b.frame();
  b.driver.key(gui::Key::Escape, true);
  b.frame();
  EXPECT_FALSE(b.open());
  b.driver.key(gui::Key::Escape, false);
  b.frame();

  // A click that assistive technology asks for opens it and the next one closes it.
  for (const bool want : {true, false}) {
    b.driver.event(gui::event::AccessRequest{gui::AccessAction::Click, b.opener.id});
    b.frame();
    EXPECT_EQ(b.open(), want);
  }
}

TEST(Popover, AGivenWidthSizesTheContentAndTheCallerMayRenameIt) {
  Bench b;
  b.width = 240;
  b.frame();
  b.click(centre(b.opener.rect));
  ASSERT_TRUE(b.shown);
  EXPECT_FLOAT_EQ(b.shown->rect.width(), 240);

  // An id of the caller's choosing: opening a popup by that id shows it without a click.
  gui::FrameDriver driver;
  const WidgetId mine = WidgetId::named("my popover");
  gui::open_popup(driver.ctx(), mine);
  bool ran = false;
  driver.frame([&](Region& root) {
    Response opener = root.allocate({30, 20}, gui::Sense::clicks());
    BackingPopup p = Container{}.popover(opener);
    p.id = mine;
    ran = p.show(root, [](Region& ui) { ui.allocate({10, 10}, gui::Sense::hover()); }).has_value();
  });
  EXPECT_TRUE(ran);
  close(driver.ctx(), mine);
  EXPECT_FALSE(is_open(driver.ctx(), mine));
}

TEST(Popover, PlacementKeepsItOnScreen) {
  const Rect screen{{0, 0}, {800, 600}};
  struct Case {
    Rect anchor;
    Vec2 size;
    Vec2 want;
  };
  const Case cases[] = {
      {{{100, 100}, {140, 124}}, {200, 150}, {100, 128}},  // below, left edges aligned
      {{{100, 500}, {140, 524}}, {200, 150}, {100, 346}},  // no room below: above
      {{{100, 80}, {140, 104}}, {200, 550}, {100, 108}},   // room on neither side: below
      {{{700, 100}, {740, 124}}, {200, 150}, {600, 128}},  // moved in from the right
      {{{700, 100}, {740, 124}}, {900, 150}, {0, 128}},    // wider than the screen: from its left
  };
  for (const Case& c : cases) {
    const Vec2 got = popover_position(c.anchor, c.size, screen, 4);
    EXPECT_FLOAT_EQ(got.x, c.want.x) << c.anchor.min.x << "," << c.anchor.min.y;
    EXPECT_FLOAT_EQ(got.y, c.want.y) << c.anchor.min.x << "," << c.anchor.min.y;
  }
}

TEST(LayoutMode, ReadsAbsentUntilPublishedAndContainersCopyIt) {
  gui::FrameDriver driver;
  EXPECT_FALSE(LayoutMode::current(driver.ctx()).has_value());
  EXPECT_FALSE(Container::make(driver.ctx(), ContainerKind::Panel).compact);
  LayoutMode::Compact.publish(driver.ctx());
  EXPECT_EQ(LayoutMode::current(driver.ctx()), LayoutMode::Compact);
  const Container before = Container::make(driver.ctx(), ContainerKind::Rail);
  EXPECT_TRUE(before.compact);
  EXPECT_EQ(before.kind, ContainerKind::Rail);
  LayoutMode::Regular.publish(driver.ctx());
  EXPECT_EQ(LayoutMode::current(driver.ctx()), LayoutMode::Regular);
  EXPECT_TRUE(before.compact) << "a container keeps the mode it was built in";
  EXPECT_FALSE(Container::make(driver.ctx(), ContainerKind::Rail).compact);
}

}  // namespace
}  // namespace zorl::ui::container
