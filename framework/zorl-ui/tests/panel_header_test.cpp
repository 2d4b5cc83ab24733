/*
 * Checks the header band, the scrolling body and the smaller pieces that sheets are built from.
 * Each test draws a band or body in a headless frame, then reads the result back in three ways:
 * from the rects published under "dialog:" names, from the shapes painted and from the
 * accessibility tree. Click tests aim at the centres of the squares whose positions the geometry
 * test pins down, so a change of layout has to be carried through to both.
 */
#include "zorl/ui/panel.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ui_test_support.hpp"
#include "zorl/gui/bevels.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/app_bar.hpp"
#include "zorl/ui/surface.hpp"

namespace zorl::ui::panel {
namespace panel_header_test {
namespace {

using gui::Rect;
using test_support::in_frame;
using test_support::published_rect;

// The text shapes of a frame that show `text`, with their clips.
std::vector<gui::ClippedShape> texts_of(const gui::FrameResult& f, std::string_view text) {
  // The shapes are copied, so the list does not depend on the frame result. A text shape without a
  // galley is passed over, since its text could not be read.
  std::vector<gui::ClippedShape> out;
  for (const gui::ClippedShape& c : f.shapes) {
    if (const auto* t = std::get_if<gui::shape::Text>(&c.shape); t != nullptr && t->galley && t->galley->text == text) {
      out.push_back(c);
    }
  }
  return out;
}

// All positions follow from the right edge. The close centre is at 300 - 21 = 279, so its square
// runs from 266 to 292, and 26 centred in a height of 40 gives 7 to 33. The collapse square sits
// 30 further left. The title's size depends on the icon alone: 14 with one, 12.5 without.
TEST(HeaderBand, Geometry) {
  struct Case {
    const char* name;
    std::string icon;
    bool closable;
    bool collapse;
    float title_right;
    float title_size;
  };
  // A column 300 wide: the close square is 26 wide, 21 from the right edge to its centre.
  const Case cases[] = {
      {"icon and close", "settings", true, false, 266, 14},
      {"no icon, not closable", "", false, false, 266, 12.5f},
      {"close and collapse", "settings", true, true, 236, 14},
      {"collapse alone", "", false, true, 236, 12.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gui::FrameDriver driver;
    // Only its address matters here: a null pointer instead of it means a band without a collapse
    // button.
    bool flag = false;
    const gui::FrameResult f = in_frame(driver, [&](Region& ui) {
      (void)header_band(ui, c.icon, "Title", c.collapse ? &flag : nullptr, c.closable);
    });
    EXPECT_EQ(published_rect("dialog:header"), (Rect{{0, 0}, {300, 40}}));
    // The second case expects no close square although the first published one, so a published
    // rect must not outlive its frame.
    EXPECT_EQ(published_rect("dialog:close"),
              c.closable ? std::optional<Rect>(Rect{{266, 7}, {292, 33}}) : std::nullopt);
    // The collapse square stays at 236 when there is no close button, so the close button's place
    // is kept free. In the same way the title ends at 266 in a band with no buttons.
    EXPECT_EQ(published_rect("dialog:collapse"),
              c.collapse ? std::optional<Rect>(Rect{{236, 7}, {262, 33}}) : std::nullopt);

    const auto titles = texts_of(f, "Title");
    ASSERT_EQ(titles.size(), 1u);
    const auto& title = std::get<gui::shape::Text>(titles[0].shape);
    EXPECT_FLOAT_EQ(title.pos.x, 12 + 19 + 8) << "8 right of the icon square";
    const gui::AccessNode* heading = nullptr;
    for (const gui::AccessNode& node : driver.ctx().last_access_tree().nodes) {
      if (node.role == gui::Role::Heading) heading = &node;
    }
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->label, "Title");
    EXPECT_EQ(heading->bounds, (Rect{{39, 0}, {c.title_right, 40}})) << "the title ends at the leftmost button square";
    EXPECT_FLOAT_EQ(title.galley->font.size, c.title_size);
    EXPECT_EQ(title.galley->font.family, "ui-semibold");
    EXPECT_EQ(title.color, theme::Tokens::get().form_ink);

    bool dot = false;
    for (const auto& circle : test_support::all_of<gui::shape::Circle>(f)) {
      // The dot takes the middle of the absent icon's square, 12 + 19 / 2 = 21.5 across and 40 / 2
      // = 20 down, so the title starts at 39 with or without an icon.
      if (circle.radius == 3 && circle.centre == gui::Vec2{21.5f, 20} &&
          circle.fill == gui::tab_accent_current(driver.ctx()).ink) {
        dot = true;
      }
    }
    EXPECT_EQ(dot, c.icon.empty()) << "a band without an icon shows the tab's accent dot";

    bool rule = false;
    for (const auto& seg : test_support::all_of<gui::shape::Segment>(f)) {
      if (seg.a == gui::Vec2{0, 40} && seg.b == gui::Vec2{300, 40}) rule = true;
    }
    EXPECT_TRUE(rule) << "the rule along the band's bottom";
  }
}

// In a band 50 wide the title would start at 39, beyond the close square's left edge at 16. Its
// room has to shrink to nothing and not turn negative or run under the button.
TEST(HeaderBand, ANarrowBandLeavesTheTitleNoRoom) {
  gui::FrameDriver driver;
  const gui::FrameResult f = in_frame(driver, [&](Region& ui) { (void)sheet_header(ui, "", "Title", true); }, 50);
  // The close square's centre stays on the band: max(50 - 21, 0).
  EXPECT_EQ(published_rect("dialog:close"), (Rect{{16, 7}, {42, 33}}));
  // Past the close square's left edge the title gets a rect of no width there (the
  // painter's clip keeps a point either side for antialiasing).
  for (const auto& c : texts_of(f, "Title")) {
    EXPECT_FLOAT_EQ(c.clip.min.x, 15);  // the rect is at x = 16
    EXPECT_FLOAT_EQ(c.clip.max.x, 17);
  }
}

TEST(HeaderBand, CloseAndCollapseClicks) {
  gui::FrameDriver driver;
  bool collapsed = false;
  bool closed = false;
  // The band is called before the old value is looked at. With the operands swapped, the short
  // circuit would stop drawing it once closed is true. Keeping the old value matters because a
  // click spans several frames and only one of them reports it.
  const auto band = [&](Region& ui) { closed = header_band(ui, "settings", "Title", &collapsed, true) || closed; };
  test_support::click_at(driver, {249, 20}, band);
  EXPECT_TRUE(collapsed);
  EXPECT_FALSE(closed);
  (void)in_frame(driver, band);
  EXPECT_TRUE(published_rect("dialog:collapse")) << "published in every frame";
  // The same spot toggles the flag back, so the button flips the caller's value and does not
  // merely set it.
  test_support::click_at(driver, {249, 20}, band);
  EXPECT_FALSE(collapsed);
  test_support::click_at(driver, {279, 20}, band);
  EXPECT_TRUE(closed);
  EXPECT_FALSE(collapsed);
}

// Ids follow from the title. Two bands called "Export" in one frame share one heading id and one
// close id, while "Export" and "Threads" get two of each. Sets of ids are compared because equal
// ids collapse into one entry.
TEST(HeaderBand, OneTitlesBandsShareIdsAndTheTitleIsAHeading) {
  struct Case {
    const char* name;
    const char* first;
    const char* second;
    std::size_t headings;
  };
  const Case cases[] = {
      {"the same title", "Export", "Export", 1},
      {"two titles", "Export", "Threads", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gui::FrameDriver driver;
    std::set<std::uint64_t> close_ids;
    (void)in_frame(driver, [&](Region& ui) {
      (void)sheet_header(ui, "", c.first, true);
      (void)sheet_header(ui, "", c.second, true);
    });
    std::set<std::uint64_t> heading_ids;
    for (const gui::AccessNode& node : driver.ctx().last_access_tree().nodes) {
      if (node.role == gui::Role::Heading) {
        heading_ids.insert(node.id.value());
        EXPECT_TRUE(node.label == c.first || node.label == c.second);
        EXPECT_FALSE(node.disabled);
      }
      if (node.role != gui::Role::Heading && node.label == "Close") close_ids.insert(node.id.value());
    }
    EXPECT_EQ(heading_ids.size(), c.headings);
    EXPECT_EQ(close_ids.size(), c.headings);
  }
}

// The body is as tall as its content up to a limit taken from the screen height, 416 for a screen
// of 600. The limit never drops below 28, which also covers a negative or NaN height.
TEST(SheetBody, HeightLimitAndScrolling) {
  EXPECT_FLOAT_EQ(sheet_detail::body_limit(600), 416);
  EXPECT_FLOAT_EQ(sheet_detail::body_limit(150), 28);
  EXPECT_FLOAT_EQ(sheet_detail::body_limit(-5), 28);
  EXPECT_FLOAT_EQ(sheet_detail::body_limit(std::numeric_limits<float>::quiet_NaN()), 28);

  struct Case {
    const char* name;
    float screen_height;
    float content;
    float want_view;
  };
  const Case cases[] = {
      {"short content", 600, 100, 100},
      {"content beyond the limit", 600, 1000, 416},
      {"a short screen", 150, 1000, 28},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gui::FrameDriver driver({.screen_size = {800, c.screen_height}});
    gui::ScrollOutput out;
    Rect taken;
    // Both captured values are overwritten in each frame, so the checks below see the third one,
    // after the layout has had time to settle.
    for (int i = 0; i < 3; ++i) {
      (void)in_frame(driver, [&](Region& ui) {
        out = sheet_body(ui, [&](Region& body) { (void)body.allocate({100, c.content}, gui::Sense::hover()); });
        taken = ui.used_rect();
      });
    }
    EXPECT_FLOAT_EQ(out.view.height(), c.want_view);
    EXPECT_FLOAT_EQ(out.view.min.x, 12) << "the body's inner margin";
    EXPECT_FLOAT_EQ(out.view.min.y, 12);
    // The space taken is the view plus the inner margin of 12 above and below.
    EXPECT_FLOAT_EQ(taken.height(), c.want_view + 24);
  }
}

// The scrolling body makes regions of its own. Widgets in them must still find the dialog as their
// surface, or a primary button there would be noted under the wrong one.
TEST(SheetBody, ContentsStayOnTheSurfaceAndInTheStyle) {
  gui::FrameDriver driver;
  const WidgetId dialog = WidgetId::named("dialog");
  std::optional<WidgetId> inside_surface;
  float inside_gap = 0;
  (void)in_frame(driver, [&](Region& ui) {
    surface::surface_scope(ui, dialog, [&](Region& on) {
      (void)sheet_body(on, [&](Region& body) {
        inside_surface = surface::of(body);
        inside_gap = body.style().spacing.item_spacing.y;
      });
    });
  });
  EXPECT_EQ(inside_surface, dialog);
  EXPECT_FLOAT_EQ(inside_gap, 5) << "rows of the body are spaced by the item gap";
}

TEST(SheetPieces, TopAndHeaderHover) {
  gui::FrameDriver driver;
  EXPECT_FLOAT_EQ(sheet_top(driver.ctx()), 24);
  // With a bar noted, the sheet starts 8 below its bottom edge, 52 + 8 = 60, and not at the
  // default 24.
  app_bar::note_bar_rect(driver.ctx(), {{0, 0}, {800, 52}});
  EXPECT_FLOAT_EQ(sheet_top(driver.ctx()), 60);

  gui::RecordingPainter painter;
  panel_header_hover(painter, {{0, 0}, {10, 10}});
  ASSERT_EQ(painter.shapes().size(), 1u);
  const auto& wash = std::get<gui::shape::Rect>(painter.shapes()[0].shape);
  // All four channels are 4, which is a very faint white if colours carry their alpha multiplied
  // in.
  EXPECT_EQ(wash.fill, (gui::Color{4, 4, 4, 4}));
  EXPECT_EQ(wash.radius, gui::CornerRadii{});
}

}  // namespace
}  // namespace panel_header_test
}  // namespace zorl::ui::panel
