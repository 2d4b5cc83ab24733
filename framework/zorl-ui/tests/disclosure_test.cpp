/*
 * Checks the chevron painter, the dropdown indicator and the disclosure button built on the
 * chevron. Painter tests record shapes directly, while button tests run whole frames through
 * in_frame, which gives the button the same parent region each time and so a steady id. Tests that
 * need focus draw one frame first to learn that id, then send input and draw again. Expected
 * colours and radii come from the theme tokens put in force at the start of a test.
 */
#include "zorl/ui/disclosure.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "ui_test_support.hpp"
#include "zorl/gui/bevels.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/ui/look.hpp"
#include "zorl/ui/registry.hpp"

namespace zorl::ui::disclosure {
namespace disclosure_test {
namespace {

using theme::Tokens;

using test_support::TokensInForce;

// The pointers refer into the caller's shapes, so the vector must outlive the result. That is why
// tests keep a frame's result in a variable before filtering it.
std::vector<const gui::shape::Path*> paths(const std::vector<gui::ClippedShape>& shapes) {
  std::vector<const gui::shape::Path*> out;
  for (const auto& s : shapes) {
    if (const auto* p = std::get_if<gui::shape::Path>(&s.shape)) out.push_back(p);
  }
  return out;
}

// Used to find the button's background, the one rectangle it paints; the pointers refer into the
// caller's shapes here too.
std::vector<const gui::shape::Rect*> rects(const std::vector<gui::ClippedShape>& shapes) {
  std::vector<const gui::shape::Rect*> out;
  for (const auto& s : shapes) {
    if (const auto* r = std::get_if<gui::shape::Rect>(&s.shape)) out.push_back(r);
  }
  return out;
}

// The size check comes first because the loop indexes both lists. A failed ASSERT leaves only this
// helper, not the test that called it.
void expect_points(const std::vector<Vec2>& got, const std::vector<Vec2>& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-4) << what << " point " << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-4) << what << " point " << i;
  }
}

// The chevron reaches 0.3 of its size to each side along its long axis and 0.15 along the short
// one. At size 11 that is 3.3 and 1.65, so the closed one around (100, 50) runs from (98.35, 46.7)
// through (101.65, 50) to (98.35, 53.3).
TEST(Chevron, PointsOfBothDirectionsAtTheThemeSize) {
  // The themed call below takes no size, so it can share the expected points with the direct one
  // only while both themes give 11.
  for (const Tokens& t : {Tokens::light(), Tokens::dark()}) EXPECT_EQ(theme::measure::chevron_size(t), 11.0f);
  struct Case {
    bool open;
    std::vector<Vec2> points;
  };
  const std::vector<Case> cases{
      {false, {{98.35f, 46.7f}, {101.65f, 50.0f}, {98.35f, 53.3f}}},  // points right
      {true, {{96.7f, 48.35f}, {100.0f, 51.65f}, {103.3f, 48.35f}}},  // points down
  };
  const Color ink = theme::from_rgb(0x336699);
  for (const Case& c : cases) {
    const std::string what = c.open ? "open" : "closed";
    gui::RecordingPainter direct;
    paint_chevron(direct, {100, 50}, 11, c.open, ink);
    gui::RecordingPainter themed;
    disclosure(themed, {100, 50}, c.open, ink);
    for (const gui::RecordingPainter* p : {&direct, &themed}) {
      const auto drawn = paths(p->shapes());
      ASSERT_EQ(p->shapes().size(), 1u) << what;
      ASSERT_EQ(drawn.size(), 1u) << what;
      expect_points(drawn[0]->points, c.points, what);
      // The chevron is a stroked line of three points: the path is left open and has no fill.
      EXPECT_FALSE(drawn[0]->closed) << what;
      EXPECT_EQ(drawn[0]->fill.a, 0) << what;
      EXPECT_EQ(drawn[0]->stroke, (gui::Stroke{1.5f, ink})) << what;
    }
  }
}

// Nothing may reach the painter for these inputs. Alpha alone decides transparency, so a colour
// with alpha 0 counts as transparent whatever its other channels hold.
TEST(Chevron, PaintsNothingTransparentOrWithoutASize) {
  struct Case {
    float size;
    Color colour;
    const char* what;
  };
  const Color ink = theme::from_rgb(0x336699);
  const std::vector<Case> cases{
      {11, Color{}, "transparent"},
      {11, Color{10, 20, 30, 0}, "zero alpha with channels"},
      {0, ink, "size 0"},
      {-11, ink, "negative size"},
      {NAN, ink, "size not a number"},
      {INFINITY, ink, "infinite size"},
  };
  for (const Case& c : cases) {
    for (const bool open : {false, true}) {
      gui::RecordingPainter p;
      paint_chevron(p, {100, 50}, c.size, open, c.colour);
      EXPECT_TRUE(p.shapes().empty()) << c.what;
    }
  }
}

TEST(DropdownIndicator, DrawsTheChevronIconInTheInk) {
  gui::FrameDriver driver;
  // The indicator is a glyph and not a path, so the font definitions have to be in place before
  // the frame that bakes them.
  ASSERT_TRUE(driver.ctx().fonts().set_definitions(look::fonts()));
  driver.frame([](Region&) {});  // bakes the icon font
  const Color ink = theme::from_rgb(0x445566);
  const Rect at{{10, 10}, {26, 26}};
  gui::RecordingPainter p;
  dropdown_indicator(driver.ctx(), p, at, ink);
  ASSERT_EQ(p.shapes().size(), 1u);
  const auto* glyph = std::get_if<gui::shape::Text>(&p.shapes()[0].shape);
  ASSERT_NE(glyph, nullptr);
  EXPECT_EQ(glyph->galley->text, "\uE136");  // the base set's chevron
  EXPECT_EQ(glyph->color, ink);
  // Checks the centre of the glyph's box with a point of slack on each side, which leaves room for
  // font metrics without letting the icon leave its rectangle.
  EXPECT_TRUE(
      gui::contains(gui::expanded(at, 1), gui::centre_of(gui::rect_from_size(glyph->pos, glyph->galley->size()))));
}

// ---- the button ----

constexpr Rect button_rect{{40, 40}, {62, 62}};

// Clears the published handles, then draws inside a region named "area". Widget ids depend on the
// region, so the fixed name lets an id from one frame be used in the next. Tests that call
// driver.click repeat this wrapping for the same reason.
template <class F>
gui::FrameResult in_frame(gui::FrameDriver& driver, F f) {
  return driver.frame([&](Region& root) {
    registry::clear_handles();
    auto area = root.child_at({{0, 0}, {400, 300}}, gui::Layout::down(), std::string_view("area"));
    f(*area);
  });
}

enum class Pointer { Away, OnButton };

// One state of the button and the look it should have. The last two flags choose between two
// colours each: the accent's soft colour or the hover colour for the background, and the form ink
// or the dim ink for the chevron.
struct StateCase {
  const char* what;
  Pointer pointer;
  bool focused;
  bool accent;
  std::optional<float> background_radius;  // none: no background
  bool accent_background;
  bool ink_is_form_ink;
};

// The background and the pointing-hand cursor follow the pointer alone, while the ink also changes
// with focus. The accent changes the background's colour and radius but does not bring one up
// without hover.
TEST(DisclosureButton, BackgroundAndInkFollowHoverFocusAndAccent) {
  TokensInForce force(Tokens::light());
  const Tokens t = Tokens::get();
  const std::vector<StateCase> cases{
      {"at rest", Pointer::Away, false, false, std::nullopt, false, false},
      {"hovered", Pointer::OnButton, false, false, 6.0f, false, true},
      {"focused, pointer away", Pointer::Away, true, false, std::nullopt, false, true},
      {"hovered with the accent", Pointer::OnButton, false, true, 4.0f, true, true},
      {"focused with the accent, pointer away", Pointer::Away, true, true, std::nullopt, false, true},
  };
  for (const StateCase& c : cases) {
    gui::FrameDriver driver;
    Response r;
    const auto draw = [&](Region& ui) { r = disclosure_button_with_hover(ui, button_rect, false, "Details", c.accent); };
    // Draws once so that r.id is known for the focus request below.
    in_frame(driver, draw);
    if (c.focused) driver.ctx().request_focus(r.id);
    // The away position is inside the area but well clear of the button.
    driver.move_to(c.pointer == Pointer::OnButton ? gui::centre_of(button_rect) : gui::Vec2{300, 250});
    in_frame(driver, draw);
    // The frame before this one takes in the move and the focus request; only this one is
    // examined.
    const gui::FrameResult f = in_frame(driver, draw);
    const auto backgrounds = rects(f.shapes);
    if (c.background_radius) {
      ASSERT_EQ(backgrounds.size(), 1u) << c.what;
      EXPECT_EQ(backgrounds[0]->rect, button_rect) << c.what;
      EXPECT_EQ(backgrounds[0]->radius, gui::CornerRadii::same(*c.background_radius)) << c.what;
      const Color want = c.accent_background ? gui::tab_accent_current(driver.ctx()).soft : t.hover;
      EXPECT_EQ(backgrounds[0]->fill, want) << c.what;
      EXPECT_EQ(f.output.cursor, gui::CursorIcon::PointingHand) << c.what;
    } else {
      EXPECT_TRUE(backgrounds.empty()) << c.what;
      EXPECT_EQ(f.output.cursor, gui::CursorIcon::Default) << c.what;
    }
    const auto chevrons = paths(f.shapes);
    ASSERT_EQ(chevrons.size(), 1u) << c.what;
    EXPECT_EQ(chevrons[0]->stroke.color, c.ink_is_form_ink ? t.form_ink : t.form_dim) << c.what;
    // The chevron sits at the button's centre, (51, 51), and is in its closed form in all of these
    // states.
    expect_points(chevrons[0]->points, {{49.35f, 47.7f}, {52.65f, 51}, {49.35f, 54.3f}}, c.what);
  }
}

// The radius is radius_lg less the spacing token, with the fraction cut off and a floor of zero: 9
// - 3.5 = 5.5 gives 5, and 3 - 4 = -1 gives 0.
TEST(DisclosureButton, AccentRadiusIsTheLargeRadiusLessFourCutAndNeverBelowZero) {
  struct Case {
    std::uint8_t radius_lg;
    float space_4;
    float want;
  };
  for (const Case& c : std::vector<Case>{{8, 4, 4}, {9, 3.5f, 5}, {3, 4, 0}, {0, 4, 0}}) {
    Tokens t = Tokens::light();
    t.radius_lg = c.radius_lg;
    // The case's space_4 is stored in the token space_03, the one that the radius is worked out
    // from.
    t.space_03 = c.space_4;
    TokensInForce force(t);
    gui::FrameDriver driver;
    const auto draw = [&](Region& ui) { disclosure_button_with_hover(ui, button_rect, true, "More", true); };
    in_frame(driver, draw);
    driver.move_to(gui::centre_of(button_rect));
    in_frame(driver, draw);
    const gui::FrameResult frame = in_frame(driver, draw);
    const auto backgrounds = rects(frame.shapes);
    ASSERT_EQ(backgrounds.size(), 1u) << int(c.radius_lg);
    EXPECT_EQ(backgrounds[0]->radius, gui::CornerRadii::same(c.want)) << int(c.radius_lg) << " " << c.space_4;
  }
}

TEST(DisclosureButton, PointerCountsOnlyInTheVisiblePartButAllIsPaintedAndPublished) {
  TokensInForce force(Tokens::light());
  gui::FrameDriver driver;
  Response r;
  bool clicked = false;
  std::vector<gui::ClippedShape> shapes;
  const auto draw = [&](Region& ui) {
    // Narrowed before the button is drawn, because the clip in force at that moment decides which
    // part takes the pointer.
    ui.narrow_clip({{0, 0}, {50, 300}});  // the button's right part, x 50 to 62, is hidden
    r = disclosure_button_at(ui, button_rect, false, "Layers");
    // Collected over the frames, since r holds only the latest frame's answer.
    clicked |= r.clicked;
  };
  in_frame(driver, draw);
  // A click on the hidden part does nothing and does not even hover.
  driver.move_to({56, 50});
  in_frame(driver, draw);
  EXPECT_FALSE(r.hovered);
  driver.press();
  in_frame(driver, draw);
  driver.release();
  shapes = in_frame(driver, draw).shapes;
  EXPECT_FALSE(clicked);
  EXPECT_FALSE(driver.ctx().has_focus(r.id));
  // The whole chevron and rect are still drawn and published.
  const auto chevrons = paths(shapes);
  ASSERT_EQ(chevrons.size(), 1u);
  expect_points(chevrons[0]->points, {{49.35f, 47.7f}, {52.65f, 51}, {49.35f, 54.3f}}, "clipped");
  // The response reports the full rectangle, not the part left by the clip.
  EXPECT_EQ(r.rect, button_rect);
  std::optional<Rect> published;
  registry::visit_rects([&](std::string_view n, const Rect& rect) {
    if (n == "disclosure:Layers") published = rect;
  });
  EXPECT_EQ(published, std::optional<Rect>(button_rect));
  // The handle is the centre of the whole button, (51, 51), which here lies one point beyond the
  // clip edge at x = 50.
  EXPECT_EQ(registry::handle_at("disclosure:Layers"), std::optional<Vec2>(gui::centre_of(button_rect)));

  // A click on the visible part clicks and takes the focus.
  driver.move_to({45, 50});
  in_frame(driver, draw);
  EXPECT_TRUE(r.hovered);
  driver.press();
  in_frame(driver, draw);
  driver.release();
  in_frame(driver, draw);
  EXPECT_TRUE(clicked);
  EXPECT_TRUE(driver.ctx().has_focus(r.id));
}

TEST(DisclosureButton, KeyboardActivationClicksTheFocusedButton) {
  TokensInForce force(Tokens::light());
  gui::FrameDriver driver;
  Response r;
  int clicks = 0;
  const auto draw = [&](Region& ui) {
    r = disclosure_button_at(ui, button_rect, false, "Layers");
    // Counting instead of using a flag shows that each key gives exactly one click over its down
    // and up frames.
    clicks += r.clicked ? 1 : 0;
  };
  in_frame(driver, draw);
  // The keys go to the focused widget, so focus is requested before the first one is sent.
  driver.ctx().request_focus(r.id);
  for (const gui::Key k : {gui::Key::Space, gui::Key::Enter}) {
    driver.key(k, true);
    in_frame(driver, draw);
    driver.key(k, false);
    in_frame(driver, draw);
  }
  EXPECT_EQ(clicks, 2);
  EXPECT_TRUE(driver.ctx().has_focus(r.id));
}

TEST(DisclosureButton, TheLabelIsTheIdentitySoANewLabelIsANewButton) {
  TokensInForce force(Tokens::light());
  gui::FrameDriver driver;
  bool open = false;
  Response r;
  const auto band = [&](Region& ui) {
    // A header band whose button says what a click will do.
    r = disclosure_button_at(ui, button_rect, open, open ? "Collapse" : "Expand");
    // The label was chosen before this toggle, so the frame that takes the click still shows
    // "Expand" and the new label first appears on the next frame.
    if (r.clicked) open = !open;
  };
  in_frame(driver, band);
  const WidgetId expand = r.id;
  in_frame(driver, band);
  EXPECT_EQ(r.id, expand);  // steady while the label stays
  // driver.click runs its own frames, so in_frame cannot wrap them. The region is rebuilt by hand
  // under the same name, otherwise the button would get another id and r.id could not be compared
  // with expand.
  driver.click(gui::centre_of(button_rect), [&](Region& root) {
    registry::clear_handles();
    auto area = root.child_at({{0, 0}, {400, 300}}, gui::Layout::down(), std::string_view("area"));
    band(*area);
  });
  ASSERT_TRUE(open);
  in_frame(driver, band);
  EXPECT_NE(r.id, expand);
  EXPECT_FALSE(driver.ctx().has_focus(r.id));  // the focus stayed with the old identity
  // Two buttons of one region differ by their labels and are found by them.
  in_frame(driver, [&](Region& ui) {
    const Response a = disclosure_button_at(ui, {{0, 0}, {20, 20}}, false, "Expand");
    const Response b = disclosure_button_at(ui, {{30, 0}, {50, 20}}, false, "Collapse");
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(a.id, button_id(ui, "Expand"));
    // This button is at another place than the first one and still has its id, so the rectangle is
    // not part of the identity.
    EXPECT_EQ(a.id, expand);
    EXPECT_EQ(b.id, button_id(ui, "Collapse"));
  });
}

// Covers open and closed, both enabled and disabled. One frame is enough, as the access tree is
// read from the last frame drawn.
TEST(DisclosureButton, AnnouncesADisclosureTriangleExpandedWhenOpen) {
  TokensInForce force(Tokens::light());
  for (const bool open : {false, true}) {
    for (const bool enabled : {true, false}) {
      gui::FrameDriver driver;
      Response r;
      in_frame(driver, [&](Region& ui) {
        if (!enabled) ui.disable();
        r = disclosure_button_at(ui, button_rect, open, "Stitch settings");
      });
      const gui::AccessNode* node = driver.ctx().last_access_tree().find(r.id);
      ASSERT_NE(node, nullptr);
      EXPECT_EQ(node->role, gui::Role::DisclosureTriangle);
      EXPECT_EQ(node->label, "Stitch settings");
      EXPECT_EQ(node->expanded, std::optional<bool>(open));
      // The open state is announced twice, as expanded and as selected, and the two must agree.
      EXPECT_EQ(node->selected, std::optional<bool>(open));
      EXPECT_EQ(node->disabled, !enabled);
      EXPECT_EQ(node->bounds, std::optional<Rect>(button_rect));
    }
  }
}

TEST(DisclosureButton, ADisabledButtonTakesNoClickAndShowsNoHover) {
  TokensInForce force(Tokens::light());
  gui::FrameDriver driver;
  bool clicked = false;
  Response r;
  const auto draw = [&](Region& ui) {
    ui.disable();
    r = disclosure_button_at(ui, button_rect, false, "Layers");
    clicked |= r.clicked;
  };
  // The click leaves the pointer over the button, so the last frame returned would show a hover
  // background and the hand cursor if the button were enabled.
  const auto frames = driver.click(gui::centre_of(button_rect), [&](Region& root) {
    registry::clear_handles();
    auto area = root.child_at({{0, 0}, {400, 300}}, gui::Layout::down(), std::string_view("area"));
    draw(*area);
  });
  EXPECT_FALSE(clicked);
  EXPECT_FALSE(r.enabled);
  EXPECT_TRUE(rects(frames.back().shapes).empty());
  EXPECT_EQ(frames.back().output.cursor, gui::CursorIcon::Default);
}

}  // namespace
}  // namespace disclosure_test
}  // namespace zorl::ui::disclosure
