/*
 * Exercises containers on a headless driver: the frame each kind gives, popovers, menus and combo
 * lists opened from a widget, panels laid edge to edge, and tooltips. The benches redraw one small
 * layout per frame and keep its responses, so a test sends input, runs a frame and then reads
 * them. Frame tests compare whole looks or the shapes that were painted. Two pieces of shared
 * state steer the results: the layout mode published to a context, which Container::make copies,
 * and the theme tokens, which TokensInForce replaces for a scope.
 */
#include "zorl/ui/container.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <variant>
#include <string>
#include <vector>

#include "ui_test_support.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/gui/layers.hpp"
#include "zorl/gui/style.hpp"
#include "zorl/gui/text.hpp"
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
  // Left empty, the popover gets no width from the test; a value is passed on to it as the width
  // of its content.
  std::optional<float> width;
  Response opener;
  // Empty in a frame that did not show the popover, so it tells what was drawn, while open() tells
  // the stored state.
  std::optional<Response> shown;
  Response inside;
  // Filled in by frame(), because the id derives from the opener. open() means nothing before the
  // first frame.
  WidgetId popup;
  // Written only while the popover's content runs, as is on_surface. Both keep their last value
  // once it closes, so check them only while it is open.
  bool scoped = false;
  bool on_surface = false;

  gui::FrameResult frame() {
    return driver.frame([&](Region& root) {
      registry::clear_handles();
      auto column = root.child_at({{20, 20}, {300, 400}}, gui::Layout::down());
      opener = column->allocate({40, 24}, gui::Sense::clicks());
      // Built anew in each frame from the opener's fresh response, which carries the click that
      // toggles it. Whether it is open is kept in the context under the id.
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
  // Gives the opener its id and rectangle; the clicks below aim at that rectangle.
  b.frame();
  EXPECT_FALSE(b.shown.has_value());
  EXPECT_FALSE(published_rect("kit:popup"));
  // The id is derived from the opener's, so two openers own two separate popovers.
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
  // From the opener's bottom edge come the gap, the 1 point stroke and the inner margin. With a
  // gap of 4 and a margin of 12 the content starts 4 + 1 + 12 = 17 lower. Across there is no gap,
  // so it starts 1 + 12 = 13 to the right.
  EXPECT_FLOAT_EQ(popup_rect->min.y, b.opener.rect.max.y + gap + 1 + margin);
  EXPECT_FLOAT_EQ(popup_rect->min.x, b.opener.rect.min.x + 1 + margin);
  EXPECT_FLOAT_EQ(popup_rect->height(), 30);
  // The frame: the content's rect grown by the margin, filled and outlined.
  const Tokens t = Tokens::get();
  bool framed = false;
  for (const gui::ClippedShape& c : opened.shapes) {
    const auto* r = std::get_if<gui::shape::Rect>(&c.shape);
    // The stroke is painted outside the body, so the shape's rectangle is the content grown by the
    // margin alone, without the stroke's 1 point.
    if (r == nullptr || r->rect != gui::expanded(*popup_rect, margin)) continue;
    framed = r->fill == t.control_fill && r->stroke == gui::Stroke{1, t.border} && r->stroke_kind == gui::StrokeKind::Outside &&
             r->radius == gui::CornerRadii::same(static_cast<float>(t.radius_xl));
  }
  EXPECT_TRUE(framed);

  // Clicks on its own content leave it open, and the content hears them.
  const Rect inner = b.inside.rect;
  // Clicked step by step, so that the release frame is at hand to show that the inner button heard
  // the click.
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
  // Already closed at the press. The release below only finishes the gesture and gives the next
  // frame a chance to show it again by mistake.
  EXPECT_FALSE(b.open());
  b.driver.release();
  b.frame();
  EXPECT_FALSE(b.shown.has_value());
}

TEST(Popover, KeyboardAndAssistiveClicksToggleItAndEscapeClosesIt) {
  Bench b;
  b.frame();
  // A focus request takes effect in a frame, so one runs before Space is sent.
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
    // The request names the opener by id and involves no pointer or focus. The loop sends the same
    // request twice, and the second one must close what the first one opened.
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
  // The width is that of the content; the frame's margins and stroke come on top of it.
  EXPECT_FLOAT_EQ(b.shown->rect.width(), 240);

  // An id of the caller's choosing: opening a popup by that id shows it without a click.
  gui::FrameDriver driver;
  const WidgetId mine = WidgetId::named("my popover");
  gui::open_popup(driver.ctx(), mine);
  bool ran = false;
  driver.frame([&](Region& root) {
    Response opener = root.allocate({30, 20}, gui::Sense::clicks());
    BackingPopup p = Container{}.popover(opener);
    // Renamed before show(), since the open state is looked up by id. The popup opened above under
    // the same id appears although this opener was never clicked.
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
    // With a gap of 4, row one starts at 124 + 4 = 128. In row two 528 + 150 = 678 passes the
    // bottom at 600, so it goes above, to 500 − 4 − 150 = 346. In row three neither side can hold
    // 550, and it stays below at 108. Row four moves left until it ends at the screen's edge: 800
    // − 200 = 600.
    const Vec2 got = popover_position(c.anchor, c.size, screen, 4);
    EXPECT_FLOAT_EQ(got.x, c.want.x) << c.anchor.min.x << "," << c.anchor.min.y;
    EXPECT_FLOAT_EQ(got.y, c.want.y) << c.anchor.min.x << "," << c.anchor.min.y;
  }
}

TEST(LayoutMode, ReadsAbsentUntilPublishedAndContainersCopyIt) {
  gui::FrameDriver driver;
  EXPECT_FALSE(LayoutMode::current(driver.ctx()).has_value());
  // With no mode published a container counts as not compact.
  EXPECT_FALSE(Container::make(driver.ctx(), ContainerKind::Panel).compact);
  LayoutMode::Compact.publish(driver.ctx());
  EXPECT_EQ(LayoutMode::current(driver.ctx()), LayoutMode::Compact);
  // make() copies the mode into the container. A later publish changes only containers made after
  // it, so one kept across a change of mode goes on using the old one.
  const Container before = Container::make(driver.ctx(), ContainerKind::Rail);
  EXPECT_TRUE(before.compact);
  EXPECT_EQ(before.kind, ContainerKind::Rail);
  LayoutMode::Regular.publish(driver.ctx());
  EXPECT_EQ(LayoutMode::current(driver.ctx()), LayoutMode::Regular);
  EXPECT_TRUE(before.compact) << "a container keeps the mode it was built in";
  EXPECT_FALSE(Container::make(driver.ctx(), ContainerKind::Rail).compact);
}

// ---- frames ----

using test_support::TokensInForce;

// Maps the test's border number to a token: negative means no primary border at all, whereas 0 is
// a border that exists with no width. The frames treat the two differently. The colour matches
// none of the colours named in the table, so a mix-up shows.
std::optional<theme::BorderLine> primary_of(int which) {
  if (which < 0) return std::nullopt;
  return theme::BorderLine{static_cast<float>(which), gui::Color{200, 10, 20, 255}};
}

TEST(Frames, EveryKindInBothModesWithAndWithoutAPrimaryBorder) {
  using K = ContainerKind;
  const gui::Color fill{9, 8, 7, 255};
  gui::FrameDriver driver;
  for (const int border : {-1, 0, 2}) {  // absent, 0 wide, 2 wide
    Tokens t = Tokens::get();
    t.borders.primary = primary_of(border);
    // Lives for one round of the loop, so the next round starts again from the tokens that were
    // there before. It has to come after the change to t, because that is the set it puts in
    // force.
    const TokensInForce in_force(t);
    // An absent primary border falls back to a stroke 1 wide. A border of width 0 is obeyed and
    // gives 0, not 1.
    const float w = border < 0 ? 1.0f : static_cast<float>(border);
    // A primary border also replaces the colour that the kind would use by itself, for every
    // stroked kind alike.
    const auto stroke_in = [&](gui::Color named) { return border < 0 ? named : t.borders.primary->color; };
    const Shadow small{0, 2, 8, 0, theme::scale_channels(t.app_bar, 0.18)};
    // Compact panels pull their left and top edges outwards by the stroke, so that neighbours
    // share one line instead of showing two. A 2 wide border gives −2 on those sides and 0 at the
    // right and bottom.
    const auto pull = static_cast<std::int8_t>(-w);
    struct Row {
      K kind;
      bool compact;
      bool stroked;
      gui::Color stroke;
      float radius;
      bool shadow;
      bool tiled;  // the compact edge frame
    };
    // In compact mode Panel, Toolbar and Rail lose their corners and shadow and take the tiled
    // margins; the other kinds keep their look. The rail also changes stroke colour between modes,
    // from border to dialog_border, unless a primary border overrides both.
    const Row rows[] = {
        {K::Panel, false, true, stroke_in(t.border), 8, true, false},
        {K::Panel, true, true, stroke_in(t.border), 0, false, true},
        {K::Toolbar, false, true, stroke_in(t.border), 8, true, false},
        {K::Toolbar, true, true, stroke_in(t.border), 0, false, true},
        {K::Rail, false, true, stroke_in(t.border), 10, true, false},
        {K::Rail, true, true, stroke_in(t.dialog_border), 0, false, true},
        {K::Dialog, false, true, stroke_in(t.dialog_border), 10, true, false},
        {K::Dialog, true, true, stroke_in(t.dialog_border), 10, true, false},
        {K::Tooltip, false, true, stroke_in(t.border), 6, true, false},
        {K::Tooltip, true, true, stroke_in(t.border), 6, true, false},
        {K::Pill, false, true, stroke_in(t.border), 6, false, false},
        {K::Pill, true, true, stroke_in(t.border), 6, false, false},
        {K::Chrome, false, false, {}, 0, false, false},
        {K::Chrome, true, false, {}, 0, false, false},
        {K::Central, false, false, {}, 0, false, false},
        {K::Central, true, false, {}, 0, false, false},
    };
    for (const Row& row : rows) {
      // Starts from a default look and sets only what the row names, so a field that a kind sets
      // without being listed here fails the comparison.
      FrameLook want;
      want.fill = fill;
      if (row.stroked) {
        want.stroke_width = w;
        want.stroke_color = row.stroke;
      }
      want.radius = gui::CornerRadii::same(row.radius);
      if (row.shadow) want.shadow = small;
      if (row.tiled) want.outer = Margins{pull, 0, pull, 0};
      (row.compact ? LayoutMode::Compact : LayoutMode::Regular).publish(driver.ctx());
      const Container c = Container::make(driver.ctx(), row.kind);
      EXPECT_EQ(c.frame(driver.ctx(), fill), want)
          << "kind " << static_cast<int>(row.kind) << (row.compact ? " compact" : " regular") << " border " << border;
    }
  }
}

TEST(Frames, TokensOutOfAFieldsRangeAreClampedAndNaNIsZero) {
  Tokens t = Tokens::get();
  t.borders.primary = theme::BorderLine{300.5f, gui::Color{1, 2, 3, 255}};
  t.space_01 = std::numeric_limits<float>::quiet_NaN();  // the shadow's offset
  t.space_05 = 999.0f;                                   // its blur
  t.space_04 = -200.0f;                                  // the menu's inner margin
  const TokensInForce in_force(t);
  gui::FrameDriver driver;
  LayoutMode::Compact.publish(driver.ctx());
  const FrameLook tiled = Container::make(driver.ctx(), ContainerKind::Panel).frame(driver.ctx(), {});
  // A border of 300.5 would pull by −300.5, which a signed byte can't hold; it stops at −128
  // instead of wrapping round to some other margin.
  EXPECT_EQ(tiled.outer, (Margins{-128, 0, -128, 0}));
  const FrameLook card = Container::make(driver.ctx(), ContainerKind::Dialog).frame(driver.ctx(), {});
  // The offset comes from a token that is not a number. It turns into 0, as converting such a
  // value to an integer directly would be undefined.
  EXPECT_EQ(card.shadow.offset_y, 0);
  // The blur ends at 255 rather than 999, the limit on the upper side.
  EXPECT_EQ(card.shadow.blur, 255);
  EXPECT_EQ(Container::menu_frame().inner, (Margins{-128, -128, -128, -128}));
}

TEST(Frames, MenuTooltipAndPopoverFrames) {
  gui::FrameDriver driver;
  const Tokens t = Tokens::get();
  const gui::Color shade = theme::scale_channels(t.app_bar, 0.18);

  // The expected look is written out in numbers here, so a change to a spacing or radius token in
  // the default theme shows up as a failure as well.
  FrameLook menu;
  menu.fill = t.dialog_body;
  menu.stroke_width = 1;
  menu.stroke_color = t.dialog_border;
  menu.radius = gui::CornerRadii::same(10);
  menu.inner = Margins{6, 6, 6, 6};
  menu.shadow = Shadow{0, 14, 36, 0, shade};
  EXPECT_EQ(Container::menu_frame(), menu);

  // The tooltip frame differs from a Tooltip container's (as toasts use it) in its
  // stroke and margins, in either mode.
  for (const LayoutMode mode : {LayoutMode::Regular, LayoutMode::Compact}) {
    mode.publish(driver.ctx());
    const FrameLook plain = Container::make(driver.ctx(), ContainerKind::Tooltip).frame(driver.ctx(), t.dialog_body);
    EXPECT_EQ(plain.stroke_color, t.border);
    EXPECT_EQ(plain.inner, Margins{});
    // Starts from the plain container's look, so the comparison also proves that fill, radius and
    // shadow are shared and that only the stroke colour and the margins differ. The margins are 8
    // at the left and right, 4 at the top and bottom.
    FrameLook tip = plain;
    tip.stroke_color = t.dialog_border;
    tip.inner = Margins{8, 8, 4, 4};
    EXPECT_EQ(Container::tooltip_frame(driver.ctx()), tip);
    EXPECT_EQ(tip.radius, gui::CornerRadii::same(6));
    EXPECT_EQ(tip.shadow, (Shadow{0, 2, 8, 0, shade}));
  }
  // A 2-point primary border draws tooltips with it.
  Tokens bordered = t;
  bordered.borders.primary = theme::BorderLine{2, gui::Color{5, 6, 7, 255}};
  {
    // Kept in a block of its own so that the default tokens are back in force for the popover
    // checks below, which expect a 1 point stroke.
    const TokensInForce in_force(bordered);
    const FrameLook tip = Container::tooltip_frame(driver.ctx());
    EXPECT_FLOAT_EQ(tip.stroke_width, 2);
    EXPECT_EQ(tip.stroke_color, (gui::Color{5, 6, 7, 255}));
  }

  // An empty response is enough here: the frame, gap and closing rule don't depend on where the
  // opener lies.
  const BackingPopup pop = Container::make(driver.ctx(), ContainerKind::Popover).popover(Response{});
  FrameLook popover;
  popover.fill = t.control_fill;
  popover.stroke_width = 1;
  popover.stroke_color = t.border;
  popover.radius = gui::CornerRadii::same(10);
  popover.inner = Margins{12, 12, 12, 12};
  popover.shadow = Shadow{0, 2, 8, 0, shade};
  EXPECT_EQ(pop.frame, popover);
  EXPECT_FLOAT_EQ(pop.gap, 4);
  EXPECT_EQ(pop.closing, BackingPopup::Closing::OnClickOutside);
  // A menu differs from a popover in more than its frame: it sits against its button with no gap,
  // and any click closes it, also one on its own entries.
  const BackingPopup m = Container::make(driver.ctx(), ContainerKind::Popover).menu(Response{});
  EXPECT_EQ(m.frame, menu);
  EXPECT_FLOAT_EQ(m.gap, 0);
  EXPECT_EQ(m.closing, BackingPopup::Closing::OnAnyClick);
}

TEST(Frames, PaintedFrameLiesAroundTheContentGrownByItsInnerMargin) {
  FrameLook look;
  look.fill = gui::Color{1, 1, 1, 255};
  look.stroke_width = 2;
  look.stroke_color = gui::Color{2, 2, 2, 255};
  look.radius = gui::CornerRadii::same(4);
  // The order is left, right, top, bottom, and the four values differ so that swapped sides are
  // noticed.
  look.inner = Margins{3, 5, 7, 9};
  look.shadow = Shadow{0, 2, 0, 1, gui::Color{0, 0, 0, 40}};
  gui::RecordingPainter painter;
  const Rect content{{10, 10}, {50, 30}};
  const Rect outer = paint_frame(painter, content, look);
  // The content grows by the inner margin on each side: 10 − 3 = 7, 10 − 7 = 3, 50 + 5 = 55 and 30
  // + 9 = 39. The stroke is not part of this rectangle.
  EXPECT_EQ(outer, (Rect{{7, 3}, {55, 39}}));
  const auto& shapes = painter.shapes();
  ASSERT_EQ(shapes.size(), 2u) << "an unblurred shadow, then the body";
  const auto& shadow = std::get<gui::shape::Rect>(shapes[0].shape);
  // The body with its 2 point stroke is (5, 1) to (57, 41). Moved down by 2 it is (5, 3) to (57,
  // 43), and a spread of 1 on each side gives (4, 2) to (58, 44).
  EXPECT_EQ(shadow.rect, (Rect{{4, 2}, {58, 44}})) << "the stroked rect, moved down 2 and spread by 1";
  EXPECT_EQ(shadow.fill, look.shadow.color);
  const auto& body = std::get<gui::shape::Rect>(shapes[1].shape);
  EXPECT_EQ(body.rect, outer);
  EXPECT_EQ(body.fill, look.fill);
  EXPECT_EQ(body.stroke, (gui::Stroke{2, look.stroke_color}));
  EXPECT_EQ(body.stroke_kind, gui::StrokeKind::Outside);
  // The insets add the stroke to the inner margin: 3 + 2, 5 + 2, 7 + 2 and 9 + 2.
  EXPECT_EQ(frame_insets(look), (gui::Insets{5, 7, 9, 11}));
}

// What a blurred shadow's mesh lays on one point: how many of its triangles cover it and
// the alpha they give there (0..255).
struct MeshSample {
  int covers = 0;
  double alpha = 0;
};
MeshSample sample(const gui::shape::Mesh& mesh, Vec2 p) {
  MeshSample out;
  for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    const gui::shape::Vertex& a = mesh.vertices[mesh.indices[i]];
    const gui::shape::Vertex& b = mesh.vertices[mesh.indices[i + 1]];
    const gui::shape::Vertex& c = mesh.vertices[mesh.indices[i + 2]];
    // Twice the signed area of the triangle o, u, v; the sign tells on which side of a line the
    // point lies.
    const auto cross = [](Vec2 o, Vec2 u, Vec2 v) { return (u.x - o.x) * (v.y - o.y) - (u.y - o.y) * (v.x - o.x); };
    const float area = cross(a.pos, b.pos, c.pos);
    // A triangle without area covers nothing, and dividing by it below would give useless weights.
    if (std::fabs(area) < 1e-6f) continue;
    // Weights of the three corners at p, which add up to 1. Dividing by the signed area makes them
    // positive inside the triangle whichever way its corners run.
    const float wa = cross(b.pos, c.pos, p) / area, wb = cross(c.pos, a.pos, p) / area, wc = cross(a.pos, b.pos, p) / area;
    // A weight of 0 still counts as inside, so a point exactly on an edge shared by two triangles
    // is counted twice. Callers should sample away from the edges.
    if (wa < 0 || wb < 0 || wc < 0) continue;
    ++out.covers;
    // Replaces the value instead of adding to it. With several covering triangles only the last
    // would remain, so alpha is meaningful only where covers is at most 1, which the shadow test
    // asserts.
    out.alpha = wa * a.color.a + wb * b.color.a + wc * c.color.a;
  }
  return out;
}

// The alpha the shadow's look is defined by at `p`: twelve rounded rects growing across
// the blur, each a twelfth of the colour, laid over each other.
double stacked_alpha(const Rect& base, float radius, float blur, std::uint8_t alpha, Vec2 p) {
  // Each layer's alpha is rounded to a whole step before use: 96 / 12 gives 8, so a layer covers
  // 8/255.
  const double part = std::round(alpha / 12.0) / 255.0;
  double covered = 0;
  for (int i = 0; i < 12; ++i) {
    // Runs from just under half the blur outside the base to just as far inside it. With a blur of
    // 16 the first rectangle is grown by 8 × 11/12 ≈ 7.33 and the last is shrunk by the same
    // amount.
    const float by = blur * 0.5f * (1.0f - 2.0f * (static_cast<float>(i) + 0.5f) / 12.0f);
    const Rect r = gui::expanded(base, by);
    // The corner radius follows the growth but can't go below 0: a radius of 6 shrunk by 7.33
    // gives square corners.
    const float rad = std::max(radius + by, 0.0f);
    // Distance from the point to the rectangle that the corner centres span, 0 within it.
    // Comparing the length of (dx, dy) with the radius then covers straight sides and round
    // corners with one test.
    const float dx = std::max({r.min.x + rad - p.x, p.x - (r.max.x - rad), 0.0f});
    const float dy = std::max({r.min.y + rad - p.y, p.y - (r.max.y - rad), 0.0f});
    // Each layer covers only what still shows through, so the sum stays below the full colour:
    // twelve layers of 8/255 give about 81 in the middle, not 96.
    if (std::hypot(dx, dy) <= rad) covered = covered + part * (1.0 - covered);
  }
  return covered * 255.0;
}

// A blurred shadow is one mesh that lays each point down once, fading as the stacked
// steps it stands for; under an opaque body its hidden inside is left out.
TEST(Frames, BlurredShadowIsOneMeshDrawingEachPointOnceAsTheStackedSteps) {
  // An opaque body hides the shadow beneath it, so the mesh may leave that part out. A translucent
  // body lets it through, so there the mesh must cover the inside too.
  for (const std::uint8_t body_alpha : {std::uint8_t{255}, std::uint8_t{200}}) {
    FrameLook look;
    look.fill = gui::Color{body_alpha, body_alpha, body_alpha, body_alpha};
    look.radius = gui::CornerRadii::same(6);
    look.shadow = Shadow{0, 4, 16, 0, gui::Color{0, 0, 0, 96}};
    gui::RecordingPainter painter;
    const Rect content{{40, 40}, {200, 120}};
    const Rect outer = paint_frame(painter, content, look);
    ASSERT_EQ(painter.shapes().size(), 2u) << "the shadow, then the body";
    const auto* mesh = std::get_if<gui::shape::Mesh>(&painter.shapes()[0].shape);
    ASSERT_NE(mesh, nullptr);
    // The body moved down by the shadow's offset of 4, which is what the shadow is built around.
    const Rect base{{outer.min.x, outer.min.y + 4}, {outer.max.x, outer.max.y + 4}};
    double worst = 0;
    // The odd fractions keep the samples off whole and half coordinates, where triangle edges are
    // likely to lie and a point would count as covered twice. The range goes past the shadow on
    // all sides.
    for (float y = 20.37f; y < 150.0f; y += 1.0f) {
      for (float x = 20.41f; x < 220.0f; x += 1.0f) {
        const MeshSample s = sample(*mesh, {x, y});
        ASSERT_LE(s.covers, 1) << "no point is drawn twice: " << x << "," << y;
        // Well inside the innermost step, which lies half the blur inside the moved body.
        const bool under_body = x > base.min.x + 9 && x < base.max.x - 9 && y > base.min.y + 9 && y < base.max.y - 9;
        if (under_body) {
          EXPECT_EQ(s.covers, body_alpha == 255 ? 0 : 1) << x << "," << y;
        }
        // What an opaque body hides is free to differ.
        if (body_alpha == 255 && gui::contains(outer, {x, y})) continue;
        worst = std::max(worst, std::fabs(s.alpha - stacked_alpha(base, 6, 16, 96, {x, y})));
      }
    }
    // The stack's steps are 1/12 of the blur wide; the mesh runs smoothly across them.
    EXPECT_LT(worst, 96.0 / 12.0 + 1.0);
    // The shadow ends 8 below the moved body, so a point 9 below it must be bare.
    EXPECT_EQ(sample(*mesh, {120, outer.max.y + 4 + 9}).covers, 0) << "nothing past the blur";
  }
}

TEST(SeparatorStroke, PicksTheFirstCandidateThatStandsOutFromTheBody) {
  const Tokens base = Tokens::light();
  const gui::Color white{255, 255, 255, 255};
  struct Case {
    const char* name;
    std::optional<theme::BorderLine> tertiary;
    gui::Color rule, border_dialog, border, dim;
    gui::Stroke want;
  };
  // Only 5 away from the white body, so it counts as not standing out, while grey at 150 does.
  const gui::Color faint{250, 250, 250, 255};
  const gui::Color grey{150, 150, 150, 255};
  // A replacement is sought only when the first choice has a width and a colour that shows but
  // blends into the body. A transparent rule and a border of no width mean that no line is wanted,
  // so they stay, although grey candidates are at hand.
  const Case cases[] = {
      {"a rule that stands out stays", std::nullopt, grey, faint, faint, faint, {1, grey}},
      {"transparent: unchanged", std::nullopt, gui::Color{}, grey, grey, grey, {1, gui::Color{}}},
      {"equal to the body: the next that stands out", std::nullopt, white, faint, grey, grey, {1, grey}},
      {"none stands out: the rule stays", std::nullopt, white, faint, faint, faint, {1, white}},
      {"the tertiary border first, its width kept", theme::BorderLine{3, grey}, white, faint, faint, faint, {3, grey}},
      {"a tertiary border of no width: unchanged", theme::BorderLine{0, white}, grey, grey, grey, grey, {0, white}},
      // Read as straight alpha, (40, 40, 40, 40) over white is 221 and stands out; read
      // as the premultiplied colour it is, it would be white and fail.
      {"straight-alpha blend", std::nullopt, gui::Color{40, 40, 40, 40}, grey, grey, grey, {1, gui::Color{40, 40, 40, 40}}},
  };
  for (const Case& c : cases) {
    Tokens t = base;
    // The candidates are judged against this fill, so it is pinned to white for the table's
    // numbers to hold.
    t.dialog_body = white;
    t.borders.tertiary = c.tertiary;
    t.dialog_rule = c.rule;
    t.dialog_border = c.border_dialog;
    t.border = c.border;
    t.form_dim = c.dim;
    EXPECT_EQ(separator_stroke(t), c.want) << c.name;
  }
}

TEST(Containers, AreasGoOnTheKindsLayerAndEdgesDropTheSeparatorWhenTiled) {
  using K = ContainerKind;
  gui::FrameDriver driver;
  struct Row {
    K kind;
    gui::Order order;
  };
  const Row rows[] = {{K::Panel, gui::Order::Background}, {K::Rail, gui::Order::Middle}, {K::Toolbar, gui::Order::Middle},
                      {K::Chrome, gui::Order::Middle},    {K::Dialog, gui::Order::Middle}, {K::Pill, gui::Order::Middle},
                      {K::Central, gui::Order::Middle},   {K::Popover, gui::Order::Foreground},
                      {K::Tooltip, gui::Order::Foreground}};
  for (const Row& row : rows) {
    const gui::Area a = Container{false, row.kind}.area(WidgetId::named("job"));
    // The order decides what covers what: a Panel goes to the background, Popover and Tooltip to
    // the foreground, the others in between.
    EXPECT_EQ(a.order, row.order) << static_cast<int>(row.kind);
    EXPECT_EQ(a.id, WidgetId::named("job"));
    for (const bool compact : {false, true}) {
      const gui::EdgePanel p = Container{compact, row.kind}.edge("order", gui::PanelSide::Left);
      const bool tiled = row.kind == K::Panel || row.kind == K::Rail || row.kind == K::Toolbar;
      // Tiled compact panels already share a stroke, and a separator beside it would draw the
      // border twice. Elsewhere the separator is the only line between panel and content.
      EXPECT_EQ(p.show_separator, !(compact && tiled)) << static_cast<int>(row.kind) << " " << compact;
      EXPECT_EQ(p.id, WidgetId::named("order"));
      EXPECT_TRUE(p.resizable);
      EXPECT_EQ(p.default_size, 200.0f);
      EXPECT_FLOAT_EQ(p.min_size, 96);
    }
  }
  // A panel at the top gets other defaults than one at the side: it can't be resized, names no
  // default size, and its least size is 20 instead of 96.
  const gui::EdgePanel top = Container{}.edge("title", gui::PanelSide::Top);
  EXPECT_FALSE(top.resizable);
  EXPECT_FALSE(top.default_size);
  EXPECT_FLOAT_EQ(top.min_size, 20);
}

// Two compact side panels and the canvas: the frames overlap by the stroke, the
// content of each lies on its own surface, and a panel's grip still resizes it.
TEST(Containers, CompactEdgesShareOneBorderAndRunOnTheirSurfaces) {
  gui::FrameDriver driver;
  LayoutMode::Compact.publish(driver.ctx());
  const Tokens t = Tokens::get();
  WidgetId rail_surface, canvas_surface;
  Response rail, order, canvas;
  int answered = 0;
  // The order of the calls sets the layout. Each edge panel takes its strip from what is left of
  // the root and the central one gets the rest, so the canvas has to come last: 0 to 200, 200 to
  // 400, then 400 to 1440.
  const auto ui = [&](Region& root) {
    const Container r = Container::make(driver.ctx(), ContainerKind::Rail);
    rail = r.show_edge(root, WidgetId::named("rail"), r.edge("rail", gui::PanelSide::Left), r.frame(driver.ctx(), t.panel),
                       [&](Region& inner) { rail_surface = surface::of(inner); })
               .response;
    const Container o = Container::make(driver.ctx(), ContainerKind::Panel);
    // The value returned by the content comes back in inner, beside the response; the 7 checks
    // that it is passed through.
    const auto shown = o.show_edge(root, WidgetId::named("order"), o.edge("order", gui::PanelSide::Left),
                                   o.frame(driver.ctx(), t.panel), [&](Region&) { return 7; });
    order = shown.response;
    answered = shown.inner;
    const Container c = Container::make(driver.ctx(), ContainerKind::Central);
    canvas = c.show_central(root, WidgetId::named("canvas"), c.frame(driver.ctx(), t.field),
                            [&](Region& inner) { canvas_surface = surface::of(inner); })
                 .response;
  };
  const gui::FrameResult f = driver.frame(ui);
  EXPECT_EQ(rail.rect, (Rect{{0, 0}, {200, 920}}));
  EXPECT_EQ(order.rect, (Rect{{200, 0}, {400, 920}}));
  EXPECT_EQ(canvas.rect, (Rect{{400, 0}, {1440, 920}}));
  EXPECT_EQ(answered, 7);
  EXPECT_EQ(rail_surface, WidgetId::named("rail"));
  EXPECT_EQ(canvas_surface, WidgetId::named("canvas"));
  // The order panel's stroke lies over the rail's right edge: x 199 to 200.
  bool shared = false;
  bool separator = false;
  for (const gui::ClippedShape& c : f.shapes) {
    if (const auto* r = std::get_if<gui::shape::Rect>(&c.shape); r != nullptr && r->fill == t.panel) {
      // The rail has the same fill, so the left edge at 200 singles out the second panel. Its 1
      // point stroke lies outside the body and is therefore painted over the rail's last point.
      if (r->rect.min.x == 200 && r->stroke.width == 1 && r->stroke_kind == gui::StrokeKind::Outside) shared = true;
    }
    // A path of just two points is taken to be a separator line, and none may be drawn here.
    if (const auto* p = std::get_if<gui::shape::Path>(&c.shape); p != nullptr && p->points.size() == 2) separator = true;
  }
  EXPECT_TRUE(shared);
  EXPECT_FALSE(separator) << "tiled panels draw no separator line of the layer";
}

TEST(Containers, ShowFrameDrawsAroundItsContentAtTheCursor) {
  gui::FrameDriver driver;
  FrameLook look;
  look.fill = gui::Color{3, 3, 3, 255};
  look.stroke_width = 1;
  look.inner = Margins{4, 4, 2, 2};
  look.outer = Margins{1, 1, 1, 1};
  Response r;
  WidgetId on;
  driver.frame([&](Region& root) {
    auto col = root.child_at({{10, 10}, {300, 300}}, gui::Layout::down());
    // The returned rectangle takes in the outer margin as well, so it is the whole space used up
    // at the cursor and not just the visible frame.
    r = Container{}.show_frame(*col, WidgetId::named("card"), look, [&](Region& inner) {
                     on = surface::of(inner);
                     inner.allocate({50, 20}, gui::Sense::hover());
                   }).response;
  });
  EXPECT_EQ(on, WidgetId::named("card"));
  // 1 outer + 1 stroke + 4 inner on each side across, 1 + 1 + 2 down.
  EXPECT_EQ(r.rect, (Rect{{10, 10}, {10 + 50 + 12, 10 + 20 + 8}}));
}

// ---- menus ----

struct MenuBench {
  gui::FrameDriver driver;
  Response button, entry;
  std::optional<Response> shown;
  WidgetId popup;
  bool on_surface = false;
  gui::FrameResult frame() {
    return driver.frame([&](Region& root) {
      registry::clear_handles();
      auto column = root.child_at({{20, 20}, {300, 400}}, gui::Layout::down());
      button = column->allocate({40, 24}, gui::Sense::clicks());
      // The same bench as for the popover but with menu(), which changes the frame, the gap and
      // the rule for closing.
      BackingPopup p = Container::make(driver.ctx(), ContainerKind::Popover).menu(button);
      popup = p.id;
      shown = p.show(*column, [&](Region& ui) {
        on_surface = surface::of(ui) == popup;
        entry = ui.allocate({80, 20}, gui::Sense::clicks());
      });
    });
  }
  gui::FrameResult click(Vec2 at) { return test_support::click_over(driver, at, [&] { return frame(); }); }
  bool open() { return is_open(driver.ctx(), popup); }
};

TEST(Menu, ToggledByItsButtonAndClosedByAnyClick) {
  struct Case {
    const char* name;
    bool on_entry;  // else on empty ground
  };
  for (const Case c : {Case{"an entry", true}, Case{"outside", false}}) {
    MenuBench b;
    b.frame();
    b.click(centre(b.button.rect));
    ASSERT_TRUE(b.open()) << c.name;
    EXPECT_TRUE(b.on_surface);
    EXPECT_EQ(b.entry.rect.min.y, b.button.rect.max.y + 1 + 6) << "no gap: the stroke and the menu margin";
    if (c.on_entry) {
      // The menu must not close so early that its entry misses the click: the release frame has to
      // report the entry as clicked and end with the menu closed.
      const gui::FrameResult released = b.click(centre(b.entry.rect));
      EXPECT_TRUE(released.at(b.entry.id).clicked) << "the entry hears the click that closes the menu";
    } else {
      b.click({600, 600});
    }
    EXPECT_FALSE(b.open()) << c.name;
    // The frame that closes the menu may still have drawn it, so shown is read only after one more
    // frame.
    b.frame();
    EXPECT_FALSE(b.shown) << c.name;
  }
  // The button toggles it shut as well.
  MenuBench b;
  b.frame();
  b.click(centre(b.button.rect));
  ASSERT_TRUE(b.open());
  // The rule that any click closes a menu and the button's own toggle both apply to this click.
  // Together they must leave it closed, not close it and open it again.
  b.click(centre(b.button.rect));
  EXPECT_FALSE(b.open());
}

TEST(Combo, TheOpenListDrawsSeparatorsInTheSeparatorStroke) {
  Tokens t = Tokens::get();
  t.dialog_rule = t.dialog_body;  // so the stroke is a replaced colour, not the style's own
  const TokensInForce in_force(t);
  gui::FrameDriver driver;
  gui::Combo combo;
  combo.id = WidgetId::named("combo");
  combo.shown = "One";
  combo.width = 120;
  std::optional<gui::Stroke> seen;
  ShownCombo out;
  const auto frame = [&] {
    return driver.frame([&](Region& root) {
      out = show_combo(combo, root, [&](gui::ComboList& list) {
        // Read inside the list, where the replaced stroke has to be in force. It stays empty as
        // long as the list is closed, because this callback does not run then.
        seen = list.region().style().visuals.widgets.noninteractive.bg_stroke;
        (void)list.option("One", true);
      });
    });
  };
  frame();
  EXPECT_FALSE(out.shown);
  EXPECT_FALSE(seen);
  test_support::click_over(driver, centre(out.response.rect), frame);
  ASSERT_TRUE(out.shown);
  ASSERT_TRUE(seen);
  EXPECT_EQ(*seen, separator_stroke(t));
  // Guards the check above: if the rule had stood out by itself, nothing would have been replaced
  // and the two would agree without proving anything.
  EXPECT_NE(seen->color, t.dialog_rule);
}

// ---- accessibility and tooltips ----

struct TipBench {
  gui::FrameDriver driver;
  bool enabled = true;
  bool hover_op = true;     // backing_on_hover_text
  bool disabled_op = false; // backing_on_disabled_hover_text
  bool ui_op = false;       // backing_on_hover_ui
  std::string kept_label;   // a label the node had before
  std::string text = "Stitch length";
  Response widget;
  TipBench() { gui::apply_pair(driver.ctx(), Tokens::dark(), Tokens::light()); }

  gui::FrameResult frame() {
    return driver.frame([&](Region& root) {
      auto row = root.child_at({{10, 10}, {400, 60}}, gui::Layout::down());
      // Has to come before the widget is made, because the response takes its enabled state from
      // the region.
      if (!enabled) row->disable();
      widget = row->interact(WidgetId::named("tipped"), {{10, 10}, {110, 40}}, gui::Sense::clicks());
      // Published before the tooltip calls, because the hover text is also written to this node as
      // a description, and without a node there is nothing to write to.
      gui::AccessNode& node = driver.ctx().publish_node(widget.id, gui::Role::Button);
      node.label = kept_label;
      if (hover_op) (void)backing_on_hover_text(*row, widget, text);
      if (disabled_op) (void)backing_on_disabled_hover_text(*row, widget, "Off: " + text);
      if (ui_op) {
        (void)backing_on_hover_ui(*row, widget, [](Region& ui) { ui.allocate({30, 12}, gui::Sense::hover()); });
      }
    });
  }
  // The frame after resting `rest` seconds on the widget.
  gui::FrameResult rest(double rest_for, bool moving = false) {
    // The first frame sees the pointer arrive and the second follows a sixtieth of a second later.
    driver.move_to({20, 20});
    frame();
    frame();
    // Still within the widget, so this tests that moving about on it doesn't start the delay
    // again.
    if (moving) driver.move_to({40, 22});
    // The second frame above and the last one below each add 1/60 s, so both are taken off. For
    // 0.30 s the wait is about 0.267 s, and the last frame falls on the wanted moment.
    driver.wait(rest_for - 2.0 / 60.0);
    return frame();
  }
  const gui::AccessNode* node() { return driver.ctx().last_access_tree().find(WidgetId::named("tipped")); }
};

// The text tooltips shown in a frame, by their texts, and the tooltip frames drawn.
std::vector<std::string> tip_texts(const gui::FrameResult& f) {
  std::vector<std::string> out;
  for (const gui::ClippedShape& c : f.shapes) {
    // The bench's widget draws no text of its own, so any text found in the frame comes from a
    // tooltip.
    if (const auto* t = std::get_if<gui::shape::Text>(&c.shape); t != nullptr) out.push_back(t->galley->text);
  }
  return out;
}
std::vector<gui::shape::Rect> tip_frames(const gui::FrameResult& f) {
  const Tokens t = Tokens::get();
  std::vector<gui::shape::Rect> out;
  for (const gui::ClippedShape& c : f.shapes) {
    // Tooltip frames are known by fill and stroke together. This holds for the default 1 point
    // border, not with a primary border in force.
    if (const auto* r = std::get_if<gui::shape::Rect>(&c.shape);
        r != nullptr && r->fill == t.dialog_body && r->stroke == gui::Stroke{1, t.dialog_border}) {
      out.push_back(*r);
    }
  }
  return out;
}

TEST(Tooltips, EnabledOrDisabledAcrossTheOperationsAndTheDelay) {
  struct Case {
    const char* name;
    bool enabled;
    bool hover_op, disabled_op, ui_op;
    double rest;
    bool moving;
    std::vector<std::string> want;
    int frames;  // tooltip frames drawn
  };
  // The delay lies between 0.29 s and 0.30 s for enabled and disabled widgets alike. Each
  // operation answers for only one state, so both can be attached to the same widget and just one
  // shows. The custom content draws a frame but no text, hence an empty list beside a count of 1.
  const Case cases[] = {
      {"enabled text at 0.29 s", true, true, false, false, 0.29, false, {}, 0},
      {"enabled text at 0.30 s", true, true, false, false, 0.30, false, {"Stitch length"}, 1},
      {"enabled text while moving", true, true, false, false, 0.30, true, {"Stitch length"}, 1},
      {"disabled with the hover text", false, true, false, false, 0.30, false, {}, 0},
      {"disabled text on an enabled widget", true, false, true, false, 0.30, false, {}, 0},
      {"disabled text at 0.29 s", false, false, true, false, 0.29, false, {}, 0},
      {"disabled text at 0.30 s", false, false, true, false, 0.30, false, {"Off: Stitch length"}, 1},
      {"both, enabled", true, true, true, false, 0.30, false, {"Stitch length"}, 1},
      {"both, disabled", false, true, true, false, 0.30, false, {"Off: Stitch length"}, 1},
      {"any content, enabled", true, false, false, true, 0.30, false, {}, 1},
      {"any content, disabled", false, false, false, true, 0.30, false, {}, 0},
  };
  for (const Case& c : cases) {
    // A new bench for each case, so hover time from the case before can't count towards the delay.
    TipBench b;
    b.enabled = c.enabled;
    b.hover_op = c.hover_op;
    b.disabled_op = c.disabled_op;
    b.ui_op = c.ui_op;
    const gui::FrameResult f = b.rest(c.rest, c.moving);
    EXPECT_EQ(tip_texts(f), c.want) << c.name;
    EXPECT_EQ(tip_frames(f).size(), static_cast<std::size_t>(c.frames)) << c.name;
  }
}

TEST(Tooltips, TheHoverTextDescribesTheWidgetInEveryFrameTheDisabledOneNever) {
  struct Case {
    const char* name;
    bool hover_op;
    std::string kept_label;
    std::string want_label, want_description;
  };
  // The hover text fills an empty label but never replaces one the widget already has; the
  // description is set in both cases. The text for a disabled widget writes neither.
  const Case cases[] = {
      {"no label yet: text is label and description", true, "", "Stitch length", "Stitch length"},
      {"a kept label", true, "Length", "Length", "Stitch length"},
      {"the disabled form", false, "", "", ""},
  };
  for (const Case& c : cases) {
    TipBench b;
    b.hover_op = c.hover_op;
    b.disabled_op = !c.hover_op;
    b.enabled = c.hover_op;
    b.kept_label = c.kept_label;
    b.driver.move_to({300, 300});  // not hovered: no tooltip in these frames
    b.frame();
    const gui::FrameResult f = b.frame();
    EXPECT_TRUE(tip_texts(f).empty()) << c.name;
    // Taken from the finished frame's tree. The pointer is elsewhere, so the description can't
    // depend on a tooltip being on screen.
    const gui::AccessNode* n = b.node();
    ASSERT_NE(n, nullptr) << c.name;
    EXPECT_EQ(n->label, c.want_label) << c.name;
    EXPECT_EQ(n->description, c.want_description) << c.name;
  }
  // Without a node nothing is written and nothing fails.
  gui::FrameDriver driver;
  driver.frame([&](Region&) {
    Response ghost;
    ghost.id = WidgetId::named("never drawn");
    describe_for_accessibility(driver.ctx(), ghost, "text");
    // Describing a widget without a node must not create one, or the tree would list something
    // that was never drawn.
    EXPECT_EQ(driver.ctx().access_node(ghost.id), nullptr);
  });
}

TEST(Tooltips, AShortTextFitsItsFrameAndALongOneWraps) {
  TipBench b;
  const gui::FrameResult f = b.rest(0.3);
  const auto frames = tip_frames(f);
  ASSERT_EQ(frames.size(), 1u);
  const gui::shape::Text* text = nullptr;
  for (const gui::ClippedShape& c : f.shapes) {
    if (const auto* t = std::get_if<gui::shape::Text>(&c.shape)) text = t;
  }
  ASSERT_NE(text, nullptr);
  // The frame hugs its text: 8 + 8 across and 4 + 4 down, as in the tooltip frame's margins. A
  // frame that took the full tooltip width for a short text would fail here.
  EXPECT_FLOAT_EQ(frames[0].rect.width(), text->galley->rect.width() + 16) << "8 points of margin each side";
  EXPECT_FLOAT_EQ(frames[0].rect.height(), text->galley->rect.height() + 8);
  EXPECT_FLOAT_EQ(text->pos.x, frames[0].rect.min.x + 8);
  EXPECT_EQ(frames[0].stroke_kind, gui::StrokeKind::Outside) << "the stroke adds to the size";

  TipBench wide;
  wide.text =
      "A stitch length longer than the fabric holds pulls the thread tight, and a shorter one than the needle "
      "allows piles the stitches up; either shows in the finished piece.";
  const gui::FrameResult g = wide.rest(0.3);
  const gui::shape::Text* long_text = nullptr;
  for (const gui::ClippedShape& c : g.shapes) {
    if (const auto* t = std::get_if<gui::shape::Text>(&c.shape)) long_text = t;
  }
  ASSERT_NE(long_text, nullptr);
  EXPECT_GT(long_text->galley->rows.size(), 1u);
  // The limit applies to the text alone; the margins and the stroke come on top of it.
  EXPECT_LE(long_text->galley->rect.width(), gui::Style::dark().spacing.tooltip_width);
}

}  // namespace
}  // namespace zorl::ui::container
