/*
 * Draws widgets on a headless frame driver and checks what a frame leaves behind: painted shapes,
 * access tree nodes, published rectangles, responses and the edited values. A local TokensInForce
 * sets the theme before a frame is drawn, and most tests draw through in_column, which starts each
 * frame with an empty registry and a column in the form look. Tests of focus, hover or typing need
 * several frames from one driver, because the first gives the widget the id and rectangle that the
 * later ones act on. Path shortening and the parameter texts are tested as plain functions,
 * without a frame.
 */
#include "zorl/ui/widgets.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui_test_support.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/gui/number.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/expr.hpp"
#include "zorl/ui/fields.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/surface.hpp"

namespace zorl::ui::widgets {
namespace widgets_test {
namespace {

using theme::Tokens;
namespace m = theme::measure;

using test_support::TokensInForce;
using test_support::all_of;
using test_support::published_rect;

// Compares the whole laid-out string, so asking for "1" does not find "10 px". The first match
// wins, which is why a test that looks up two fields gives them different texts. Nullopt means
// that nothing with this text was painted.
std::optional<gui::shape::Text> text_shape(const gui::FrameResult& f, std::string_view text) {
  for (const auto& t : all_of<gui::shape::Text>(f)) {
    if (t.galley->text == text) return t;
  }
  return std::nullopt;
}

// Runs exactly one frame and returns its result. Calling it again with the same driver and the
// same draw function gives the widgets the same automatic ids, which the focus and hover tests
// depend on.
template <class F>
gui::FrameResult in_column(gui::FrameDriver& driver, float width, F&& draw) {
  return driver.frame([&](Region& root) {
    // Without this a handle published by an earlier frame, or by an earlier test, could be found
    // and taken for one of this frame.
    registry::clear_handles();
    auto column = root.child_at({{0, 0}, {width, 600}}, gui::Layout::down());
    layout::form_look(*column, Tokens::get());
    draw(*column);
  });
}

// The node belongs to the tree of the latest frame, so use it before drawing another. It is null
// when the response's widget announced nothing, hence the ASSERT_NE before the fields are read.
const gui::AccessNode* node_of(gui::FrameDriver& driver, const Response& r) {
  return driver.ctx().last_access_tree().find(r.id);
}

// ---- options ----

TEST(Options, AbsentReadsAllFalseAndSetOptionsReplaces) {
  gui::FrameDriver driver;
  gui::Context& ctx = driver.ctx();
  // Pins the exact name behind the id. Changing the name changes the id, and options set under the
  // old one would no longer be found.
  EXPECT_EQ(options_id(), WidgetId::named("zorl_ui::widgets::Options"));
  EXPECT_EQ(options(ctx), Options{});
  set_options(ctx, {true, false, true});
  EXPECT_EQ(options(ctx), (Options{true, false, true}));
  // Every flag is the opposite of the one set before, so a set_options that merged the two records
  // instead of replacing the first would fail.
  set_options(ctx, {false, true, false});
  EXPECT_EQ(options(ctx), (Options{false, true, false}));
  // Temporary data: never written to the window's memory file.
  EXPECT_EQ(ctx.memory().to_text().find(options_id().hex()), std::string::npos);
}

// ---- painting ----

TEST(FocusRing, RadiusIsRoundedAndHeldToAByte) {
  const Tokens t = Tokens::light();
  TokensInForce force(t);
  struct Case {
    float radius;
    float want;
  };
  // The expected radius is the given one plus 2, rounded and held to 0 to 255: 254 gives 256 and
  // is held at 255, 0.4 gives 2.4 and becomes 2, and -5 gives -3 and becomes 0.
  for (const Case& c : {Case{254, 255}, Case{-5, 0}, Case{4, 6}, Case{0.4f, 2}, Case{-2.6f, 0}}) {
    gui::FrameDriver driver;
    Response r;
    const auto draw = [&](Region& ui) {
      r = ui.allocate({40, 20}, gui::Sense::clicks());
      focus_ring(ui, r.rect, r, c.radius);
    };
    // An unfocused widget paints no ring at all, not even a transparent one. This frame also gives
    // r its id, without which the focus could not be requested below.
    const auto unfocused = in_column(driver, 200, draw);
    EXPECT_TRUE(all_of<gui::shape::Rect>(unfocused).empty());
    driver.ctx().request_focus(r.id);
    const auto focused = in_column(driver, 200, draw);
    const auto rings = all_of<gui::shape::Rect>(focused);
    ASSERT_EQ(rings.size(), 1u) << c.radius;
    // The rectangle is 2 points larger than the widget on each side and the stroke lies outside
    // it, so a gap of 2 points stays free between the widget and its ring. The radius grows by the
    // same 2 points to keep the corners parallel.
    EXPECT_EQ(rings[0].rect, gui::expanded(r.rect, 2));
    EXPECT_EQ(rings[0].radius, gui::CornerRadii::same(c.want)) << c.radius;
    EXPECT_EQ(rings[0].stroke, (gui::Stroke{2, t.accent}));
    EXPECT_EQ(rings[0].stroke_kind, gui::StrokeKind::Outside);
    EXPECT_EQ(rings[0].fill.a, 0);
  }
}

TEST(ButtonBackground, SelectedBeatsHoverAndDisabledShowsNothing) {
  Tokens t = Tokens::light();
  const gui::Color chosen = theme::from_rgb(0x336699);
  struct Case {
    const char* what;
    bool selected, hovered, enabled, held, override_fill;
    std::optional<gui::Color> fill;  // none: no background
  };
  // The choice of the ground in order: a disabled button that is not selected shows none, a
  // selected one takes the theme's chosen fill if there is one and selected_bg otherwise, and only
  // then does hover count. Being held is not enough by itself, as the last case shows.
  const std::vector<Case> cases{
      {"idle", false, false, true, false, false, std::nullopt},
      {"hovered", false, true, true, false, false, t.hover},
      {"selected and hovered", true, true, true, false, false, t.selected_bg},
      {"selected, theme fill", true, false, true, false, true, chosen},
      {"disabled and hovered", false, true, false, false, false, std::nullopt},
      {"pressed off the button", false, false, true, true, false, std::nullopt},
  };
  for (const Case& c : cases) {
    Tokens in = t;
    // Set on a copy made for this case, so the fill does not carry over into the next one.
    if (c.override_fill) in.chosen.fill = chosen;
    TokensInForce force(in);
    gui::FrameDriver driver;
    Response r;
    // The response is filled in by hand instead of coming from allocate, so that each flag can be
    // set alone. Held without hovered is a press whose pointer has moved off the button.
    r.rect = {{10, 10}, {50, 30}};
    r.hovered = c.hovered;
    r.enabled = c.enabled;
    r.held = c.held;
    const auto f = in_column(driver, 200, [&](Region& ui) { paint_button_bg(ui, r.rect, r, c.selected); });
    const auto grounds = all_of<gui::shape::Rect>(f);
    if (!c.fill) {
      EXPECT_TRUE(grounds.empty()) << c.what;
      continue;
    }
    ASSERT_EQ(grounds.size(), 1u) << c.what;
    EXPECT_EQ(grounds[0].fill, *c.fill) << c.what;
    EXPECT_EQ(grounds[0].rect, r.rect);
    EXPECT_EQ(grounds[0].radius, gui::CornerRadii::same(in.control_radius));
    EXPECT_EQ(grounds[0].stroke.width, 0) << c.what;
  }
}

TEST(ButtonBackground, FocusAddsTheRing) {
  const Tokens t = Tokens::light();
  TokensInForce force(t);
  gui::FrameDriver driver;
  Response r;
  const auto draw = [&](Region& ui) {
    // Unlike the test above, this one needs a real allocation: focus is asked for by id, and a
    // response made by hand has none that the context knows.
    r = ui.allocate({40, 20}, gui::Sense::clicks());
    paint_button_bg(ui, r.rect, r, true);
  };
  in_column(driver, 200, draw);
  driver.ctx().request_focus(r.id);
  const auto grounds = all_of<gui::shape::Rect>(in_column(driver, 200, draw));
  // Shapes are listed in the order they were painted, so the ground has to come first and the ring
  // after it. Without the focus only the ground would be there.
  ASSERT_EQ(grounds.size(), 2u);
  EXPECT_EQ(grounds[0].fill, t.selected_bg);
  EXPECT_EQ(grounds[1].stroke, (gui::Stroke{2, t.accent}));
  EXPECT_EQ(grounds[1].radius, gui::CornerRadii::same(std::round(t.control_radius + 2.0f)));
}

// ---- buttons and fields ----

TEST(Buttons, DrawInTheFormStyleAndLeaveTheRegionsStyle) {
  TokensInForce force(Tokens::light());
  gui::FrameDriver driver;
  std::vector<Response> drawn;
  bool style_kept = true;
  driver.frame([&](Region& root) {
    registry::clear_handles();
    // The column is made here and not by in_column, which would put the form look on it
    // beforehand. Then neither the heights nor the style comparison could show that the buttons
    // bring that look themselves and take it away again.
    auto column = root.child_at({{0, 0}, {400, 600}}, gui::Layout::down());
    const auto before = column->shared_style();
    drawn.push_back(small_button(*column, "Small"));
    drawn.push_back(ghost_button(*column, "Ghost"));
    drawn.push_back(secondary_button(*column, "More"));
    drawn.push_back(primary_button(*column, "Save"));
    style_kept = column->shared_style() == before;
  });
  EXPECT_TRUE(style_kept);
  for (const Response& r : drawn) EXPECT_TRUE(gui::is_positive(r.rect));
  // The form look makes the framed buttons one control high; the small one is lower.
  for (std::size_t i = 1; i < drawn.size(); ++i) EXPECT_GE(drawn[i].rect.height(), m::control_height(Tokens::get()));
  EXPECT_LT(drawn[0].rect.height(), m::control_height(Tokens::get()));
  // A primary button publishes its rectangle under its caption, so two with the same caption in
  // one frame would share a name.
  EXPECT_EQ(published_rect("dialog:button:Save"), drawn[3].rect);
}

TEST(Buttons, ToggleButtonAnnouncesItsSelectedState) {
  TokensInForce force(Tokens::light());
  for (const bool on : {true, false}) {
    gui::FrameDriver driver;
    Response r;
    in_column(driver, 300, [&](Region& ui) {
      // The button stands in a control named "Options", yet its node must be called "Bold": the
      // button's own caption goes before the name of the control around it.
      layout::named_control(ui, "Options", [&](Region& in) { r = toggle_button(in, "Bold", on); });
    });
    const gui::AccessNode* node = node_of(driver, r);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->role, gui::Role::Button);
    EXPECT_EQ(node->label, "Bold");
    EXPECT_EQ(node->selected, on);
    EXPECT_FALSE(node->disabled);
  }
}

TEST(Fields, LengthShowsInchesOrMillimetres) {
  TokensInForce force(Tokens::light());
  struct Case {
    bool inches;
    const char* shown;
  };
  // The same 25.4 mm is shown as one inch with three decimals or as millimetres with two.
  for (const Case& c : {Case{true, "1.000 in"}, Case{false, "25.40 mm"}}) {
    gui::FrameDriver driver;
    fields::install_expressions(driver.ctx(), std::make_shared<const expr::Language>());
    double mm = 25.4;
    Response r;
    in_column(driver, 300, [&](Region& ui) {
      layout::named_control(ui, "Width", [&](Region& in) { r = length(in, mm, 0.1, {0, 100}, c.inches); });
    });
    const gui::AccessNode* node = node_of(driver, r);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->value, c.shown);
    // Only the shown text follows the unit. The number in the tree stays in millimetres, and
    // drawing must not write a converted or rounded number back into mm.
    EXPECT_EQ(node->numeric_value, 25.4);
    EXPECT_EQ(mm, 25.4);
  }
}

TEST(Fields, ValueClampsShowsItsSuffixInTheMonospaceFace) {
  TokensInForce force(Tokens::light());
  gui::FrameDriver driver;
  double v = 50;
  Response r;
  gui::TextStyle kept = gui::TextStyle::Heading;
  const auto f = in_column(driver, 300, [&](Region& ui) {
    r = value(ui, v, 0.5, {0, 10}, " px");
    kept = ui.style().drag_value_text_style;
  });
  // 50 lies outside 0 to 10, so drawing the field is enough to write 10 back and report a change,
  // although there was no input. A caller that acts on changed must expect this on the first
  // frame.
  EXPECT_EQ(v, 10);
  EXPECT_TRUE(r.changed);
  const gui::AccessNode* node = node_of(driver, r);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->value, "10 px");
  const auto shown = text_shape(f, "10 px");
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->galley->font.family, "monospace");
  EXPECT_EQ(kept, gui::TextStyle::Body);  // the caller's region keeps its own face
}

TEST(Fields, NumbersFaceReachesRegionsMadeInside) {
  TokensInForce force(Tokens::light());
  gui::FrameDriver driver;
  double inner = 1, outer = 2;
  const auto f = in_column(driver, 300, [&](Region& ui) {
    // This child is made before numbers_face and the other one after it. A region takes over its
    // parent's style when it is made, so only the later field gets the monospace face. The values
    // 2 and 1 differ so that text_shape can tell the two apart.
    auto plain = ui.child(gui::Layout::down());
    gui::drag_value(*plain, outer, {});
    plain.reset();
    numbers_face(ui);
    auto later = ui.child(gui::Layout::down());
    gui::drag_value(*later, inner, {});
  });
  ASSERT_TRUE(text_shape(f, "1") && text_shape(f, "2"));
  EXPECT_EQ(text_shape(f, "1")->galley->font.family, "monospace");
  EXPECT_EQ(text_shape(f, "2")->galley->font.family, "");
}

TEST(Fields, TextBoxKeepsANamedFontAndGivesTheControlTextSizeOtherwise) {
  TokensInForce force(Tokens::light());
  const float size = m::control_text_size(Tokens::get());
  gui::FrameDriver driver;
  std::string text = "First\nSecond";
  Response plain, named;
  in_column(driver, 300, [&](Region& ui) {
    // No font is named here, so the box falls back to the control text size of the theme, which
    // the height comparison below relies on.
    plain = text_box(ui, text, {.rows = 3});
    named = text_box(ui, text, {.font = gui::FontId{20, "monospace"}, .rows = 3});
  });
  // A multi-line box is its rows of the font's size high, plus the same margins.
  EXPECT_FLOAT_EQ(named.rect.height() - plain.rect.height(), 3 * (20 - size));
  EXPECT_GT(plain.rect.height(), 3 * size);
}

// ---- labels and small widgets ----

TEST(SmallWidgets, PillIsTextPlusPaddingWithRoundEnds) {
  TokensInForce force(Tokens::light());
  const gui::Color ink = theme::from_rgb(0x101010), fill = theme::from_rgb(0xe0f0e0);
  // With no text the pill is still painted as a ground of the usual padding and line height, but
  // no text shape is added to the frame.
  for (const char* text : {"Done", ""}) {
    gui::FrameDriver driver;
    Response r;
    const auto f = in_column(driver, 300, [&](Region& ui) { r = pill(ui, text, ink, fill); });
    gui::TextFormat format;
    format.font = {11, ""};
    // The expected size is measured with the same 11-point font the pill uses. The pill adds 12
    // points across and 5 down, and the text must sit in the middle, which leaves 6 points at
    // either side.
    const gui::Vec2 size = gui::layout(driver.ctx(), text, format)->size();
    EXPECT_FLOAT_EQ(r.rect.width(), size.x + 12) << text;
    EXPECT_FLOAT_EQ(r.rect.height(), size.y + 5) << text;
    EXPECT_FALSE(r.sense.interactive());
    const auto grounds = all_of<gui::shape::Rect>(f);
    ASSERT_EQ(grounds.size(), 1u);
    EXPECT_EQ(grounds[0].fill, fill);
    // Half the height makes the ends round. The radius is rounded to a whole number, so for an odd
    // height the ends are only nearly half circles.
    EXPECT_EQ(grounds[0].radius, gui::CornerRadii::same(std::round(r.rect.height() / 2)));
    const auto shown = text_shape(f, text);
    EXPECT_EQ(shown.has_value(), *text != '\0');
    if (shown) {
      EXPECT_EQ(shown->color, ink);
      EXPECT_FLOAT_EQ(shown->pos.x + size.x / 2, gui::centre_of(r.rect).x);
    }
  }
}

TEST(SmallWidgets, FaintWrapsAsLabelsDoInTheDimInk) {
  const Tokens t = Tokens::light();
  TokensInForce force(t);
  gui::FrameDriver driver;
  const std::string text = "A long note that needs more than one line in a narrow column";
  Response r;
  const auto f = in_column(driver, 90, [&](Region& ui) { r = faint(ui, text); });
  // The galley keeps the unbroken string as its text even when it is laid out in several rows, so
  // the search for the whole note still finds it.
  const auto shown = text_shape(f, text);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->color, t.text_dim);
  EXPECT_EQ(shown->galley->font, (gui::FontId{11, ""}));
  EXPECT_GT(shown->galley->rows.size(), 1u);
  EXPECT_LE(r.rect.width(), 90);
  const gui::AccessNode* node = node_of(driver, r);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->role, gui::Role::Label);
  EXPECT_EQ(node->label, text);
}

TEST(SmallWidgets, HairlineIsTheDividerNamedHairline) {
  TokensInForce force(Tokens::light());
  gui::FrameDriver driver;
  in_column(driver, 250, [&](Region& ui) { hairline(ui); });
  const auto rect = published_rect("dialog:divider:hairline");
  ASSERT_TRUE(rect);
  // The line takes the whole width of its column, however wide that is, and is one point high.
  EXPECT_FLOAT_EQ(rect->width(), 250);
  EXPECT_FLOAT_EQ(rect->height(), 1);
}

TEST(SmallWidgets, SwatchCellAndProgressAreTheSwatchModules) {
  TokensInForce force(Tokens::light());
  gui::FrameDriver driver;
  Response cell, bar;
  in_column(driver, 300, [&](Region& ui) {
    cell = swatch(ui, {10, 20, 30}, 30, true, "Thread 1");
    bar = progress(ui, 0.5f, "Stitching");
  });
  EXPECT_FLOAT_EQ(cell.rect.width(), 30);
  EXPECT_TRUE(published_rect("swatch:Thread 1"));
  EXPECT_EQ(published_rect("progress:Stitching"), bar.rect);
  const gui::AccessNode* node = node_of(driver, bar);
  ASSERT_NE(node, nullptr);
  // The tree carries progress as a percentage, while the caller passes a fraction: 0.5 is
  // announced as 50.
  EXPECT_EQ(node->numeric_value, 50);
}

// ---- utilities ----

TEST(ShortPath, KeepsTheLastPartAndCountsCharacters) {
  struct Case {
    std::string path;
    std::size_t max;
    std::string want;
  };
  // A path of at most max characters comes back unchanged. Otherwise the tail, from the last slash
  // on, is kept whole if its length plus 4 is below max, and the start fills what the tail and the
  // ellipsis leave: 20 - 9 - 1 = 10. If the tail is too long, the result is the ellipsis and the
  // last max - 1 characters, so 16 gives the last 15.
  const std::vector<Case> cases{
      // 26 characters, a 9-character tail: the first 10, "…", the tail.
      {"/home/person/arts/badg.svg", 20, "/home/pers\u2026/badg.svg"},
      {"/home/person/art/badge.svg", 26, "/home/person/art/badge.svg"},
      {"/home/person/art/badge.svg", 100, "/home/person/art/badge.svg"},
      // No forward slash: the whole path is the tail.
      {"C:\\Users\\person\\badge.svg", 12, "\u2026n\\badge.svg"},
      // A tail too long for the room: the end of the path.
      {"/a/averyveryverylongname.svg", 20, "\u2026eryverylongname.svg"},
      // tail + 4 == max is too long as well.
      {"/abcdefghij/klmnopq.svg", 16, "\u2026hij/klmnopq.svg"},
      // Multi-byte characters count once each.
      {"/Bilder/Stickmuster/Blümchen-größer.svg", 25, "/Bil\u2026/Blümchen-größer.svg"},
      {"/ä/ö/ü/ß", 8, "/ä/ö/ü/ß"},
      {"/ä/ö/ü/ßß", 8, "/ä/ö\u2026/ßß"},
      {"日本語/刺繍/ファイル名.svg", 12, "\u2026繍/ファイル名.svg"},
      // The smallest room: "…" alone, and "…" for no room at all.
      {"/a/b", 1, "\u2026"},
      {"/a/b", 0, "\u2026"},
      {"", 0, ""},
  };
  for (const Case& c : cases) {
    const std::string got = short_path(c.path, c.max);
    EXPECT_EQ(got, c.want) << c.path << " " << c.max;
    // With no room at all a path that is not empty still becomes the ellipsis, which is one
    // character more than max, so 0 is left out. The count is of characters, not bytes; the
    // ellipsis alone takes three bytes in UTF-8.
    if (c.max > 0) {
      EXPECT_LE(fields::scalar_count(got), c.max) << c.path << " " << c.max;
    }
  }
}

// ---- labelled rows ----

TEST(Rows, LabelColumnIsAFractionUpToItsLimit) {
  // The label takes 42 percent of the row up to 112 points: 200 gives 84, while 400 would give 168
  // and is held at 112.
  EXPECT_FLOAT_EQ(row_label_width(200), 84);
  EXPECT_FLOAT_EQ(row_label_width(400), 112);
  EXPECT_FLOAT_EQ(row_label_width(0), 0);
  TokensInForce force(Tokens::light());
  for (const float width : {200.0f, 400.0f}) {
    gui::FrameDriver driver;
    Response label;
    in_column(driver, width, [&](Region& ui) {
      row(ui, "Name", [&](Region& in) {
        // row places its label before it calls the contents, so on entry the newest response in
        // the context is the label's. Allocating anything in here first would make this read the
        // wrong one.
        label = driver.ctx().responses().back();
        return in.allocate({10, 10}, gui::Sense::hover());
      });
    });
    EXPECT_FLOAT_EQ(label.rect.width(), row_label_width(width)) << width;
    EXPECT_FLOAT_EQ(label.rect.height(), 22);
    const gui::AccessNode* node = node_of(driver, label);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->role, gui::Role::Label);
    EXPECT_EQ(node->label, "Name");
  }
}

TEST(Rows, ACutLabelShowsItsWholeTextOnHover) {
  TokensInForce force(Tokens::light());
  struct Case {
    const char* label;
    bool cut;
  };
  for (const Case& c : {Case{"Underlay stitch length", true}, Case{"Width", false}}) {
    gui::FrameDriver driver;
    Response cell;
    // At most 60 points wide: the longer text has to be cut to one row with an ellipsis, while
    // "Width" fits.
    const auto draw = [&](Region& ui) { cell = row_label(ui, c.label, 60); };
    const auto f = in_column(driver, 300, draw);
    const auto shown = all_of<gui::shape::Text>(f);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].galley->elided, c.cut) << c.label;
    EXPECT_EQ(shown[0].galley->rows.size(), 1u);
    EXPECT_LE(shown[0].galley->size().x, 60);
    // The full text goes into the description only when the label is cut. Otherwise a screen
    // reader would get the same words twice.
    EXPECT_EQ(node_of(driver, cell)->description, c.cut ? c.label : "") << c.label;
    // Resting on the cell past the tooltip delay shows the tooltip only for the cut one.
    driver.move_to(gui::centre_of(cell.rect));
    in_column(driver, 300, draw);
    // The pointer has to be over the cell in one frame before the delay can run out, and the
    // tooltip is part of the frame drawn after the wait. One frame alone would show no tooltip in
    // either case.
    driver.wait(1);
    in_column(driver, 300, draw);
    bool tooltip = false;
    for (const auto& n : driver.ctx().last_access_tree().nodes) tooltip |= n.role == gui::Role::Tooltip;
    EXPECT_EQ(tooltip, c.cut) << c.label;
  }
}

TEST(Rows, RowAnswersTheContentsResultNamedByTheLabel) {
  TokensInForce force(Tokens::light());
  gui::FrameDriver driver;
  std::string seen;
  // in_column returns the frame's result and not that of the draw function, so the number is
  // carried out through a captured variable.
  const int got = [&] {
    int out = 0;
    in_column(driver, 300, [&](Region& ui) {
      out = row(ui, "Colour", [&](Region& in) {
        // Copied into a string because it is compared after the frame, when the region that
        // carries the label is gone.
        seen = std::string(layout::label(in));
        return 7;
      });
    });
    return out;
  }();
  EXPECT_EQ(got, 7);
  EXPECT_EQ(seen, "Colour");
}

// ---- parameters ----

Param length_param() {
  Param p;
  p.default_value = 1;
  p.slider_range = {-10, 10};
  p.value_range = {-50, 50};
  p.label = "Offset";
  p.help = "How far the outline moves.";
  p.step = 0.05;
  p.unit = ParamUnit::Length;
  return p;
}

TEST(Params, DecimalsFromTheStep) {
  struct Case {
    double step;
    std::uint16_t want;
  };
  // Steps from 1 up need no decimals, steps from 0.1 up need one and everything else gets two.
  // Zero, negative steps and NaN reach neither bound and so end at two, while infinity counts as a
  // large step.
  for (const Case& c :
       {Case{1, 0}, Case{5, 0}, Case{0.5, 1}, Case{0.1, 1}, Case{0.09, 2}, Case{0.05, 2}, Case{0, 2}, Case{-1, 2},
        Case{std::numeric_limits<double>::quiet_NaN(), 2}, Case{std::numeric_limits<double>::infinity(), 0}}) {
    EXPECT_EQ(step_decimals(c.step), c.want) << c.step;
  }
}

TEST(Params, FormatByUnit) {
  struct Case {
    ParamUnit unit;
    double step;
    double x;
    bool inches;
    const char* want;
  };
  using U = ParamUnit;
  // Millimetres take their decimals from the step, but inches have three whatever the step is.
  // Counts are written out in full without an exponent and are not cut to the step, so 0.1 stays
  // 0.1 with a step of 1. Speeds convert as lengths do, 600 / 25.4 = 23.6, and angles,
  // percentages, factors, areas and counts ignore the inches flag. Rounding is a tie to even where
  // the binary value is exact: 12.25 becomes 12.2.
  const std::vector<Case> cases{
      {U::Length, 1, 12, false, "12 mm"},
      {U::Length, 0.5, 12, false, "12.0 mm"},
      {U::Length, 0.05, 12, false, "12.00 mm"},
      {U::Length, 1, 25.4, true, "1.000 in"},
      {U::Length, 0.05, 25.4, true, "1.000 in"},
      {U::Length, 0.05, 0.4, false, "0.40 mm"},
      // The exact binary value is rounded: 2.675 is a little below, 0.125 a tie to even.
      {U::Length, 0.05, 2.675, false, "2.67 mm"},
      {U::Length, 0.05, 0.125, false, "0.12 mm"},
      {U::Length, 0.05, 0.375, false, "0.38 mm"},
      {U::Angle, 1, 45, false, "45\u00b0"},
      {U::Angle, 0.5, 12.25, true, "12.2\u00b0"},
      {U::Percent, 1, 80, true, "80%"},
      {U::Factor, 0.05, 1.5, false, "1.50\u00d7"},
      {U::Area, 0.1, 2, false, "2.0 mm\u00b2"},
      {U::Count, 1, 3, false, "3"},
      {U::Count, 0.5, 2.5, true, "2.5"},
      {U::Count, 1, 0.1, false, "0.1"},
      {U::Count, 1, 1e21, false, "1000000000000000000000"},
      {U::Count, 1, 1.5e-7, false, "0.00000015"},
      {U::Speed, 1, 600, false, "600 mm/min"},
      {U::Speed, 1, 600, true, "23.6 in/min"},
      {U::Speed, 1, 0.3, false, "0.3 mm/min"},
  };
  for (const Case& c : cases) {
    // Only unit and step are set, so the text must not depend on the ranges, the label or the
    // default.
    Param p;
    p.unit = c.unit;
    p.step = c.step;
    EXPECT_EQ(Param::format(p, c.x, c.inches), c.want) << c.x;
  }
}

TEST(Params, TooltipSentence) {
  Param p = length_param();
  EXPECT_EQ(Param::tooltip(p, false), "How far the outline moves.\n\n-50.00 mm to 50.00 mm, 1.00 mm by default.");
  // The range and the default are converted one by one: -50 / 25.4 gives -1.969 and 1 / 25.4 gives
  // 0.039.
  EXPECT_EQ(Param::tooltip(p, true), "How far the outline moves.\n\n-1.969 in to 1.969 in, 0.039 in by default.");
  // Without a default its clause is left out, and without a help text the blank line goes too, so
  // the sentence starts the tooltip.
  p.default_value.reset();
  p.help.clear();
  EXPECT_EQ(Param::tooltip(p, false), "-50.00 mm to 50.00 mm.");
  p.unit = ParamUnit::Count;
  p.value_range = {1, 12};
  EXPECT_EQ(Param::tooltip(p, false), "1 to 12.");
}

TEST(Params, SliderRowRecordByUnit) {
  struct Case {
    ParamUnit unit;
    bool inches;
    const char* suffix;
    std::uint16_t decimals;
    double scale;
    bool length_unit;  // else a suffix unit
    std::vector<std::string> extras;
  };
  using U = ParamUnit;
  const double per_inch = 1 / 25.4;
  // The scale turns the stored number into the shown one, so it differs from 1 only for lengths
  // and speeds in inches. A speed is read as a length and so lists "/min" and "/m" as endings of
  // its own. The step is 0.05 in every case, yet counts and speeds in millimetres show no
  // decimals: their number does not come from the step.
  const std::vector<Case> cases{
      {U::Length, false, " mm", 2, 1, true, {}},
      {U::Length, true, " in", 3, per_inch, true, {}},
      {U::Angle, true, "\u00b0", 2, 1, false, {}},
      {U::Percent, false, "%", 2, 1, false, {}},
      {U::Factor, false, "\u00d7", 2, 1, false, {}},
      {U::Count, false, "", 0, 1, false, {}},
      {U::Area, true, " mm\u00b2", 2, 1, false, {}},
      {U::Speed, false, " mm/min", 0, 1, true, {"/min", "/m"}},
      {U::Speed, true, " in/min", 1, per_inch, true, {"/min", "/m"}},
  };
  for (const Case& c : cases) {
    Param p = length_param();
    p.unit = c.unit;
    p.ends = {{"Shrink", "Grow"}};
    const slider_row::SliderRow row = Param::slider_row(p, "Tip", c.inches, true);
    SCOPED_TRACE(c.suffix);
    EXPECT_EQ(row.label, "Offset");
    EXPECT_EQ(row.tooltip, "Tip");
    EXPECT_TRUE(row.mixed);
    EXPECT_EQ(row.default_value, 1);
    EXPECT_EQ(row.slider_range.start, -10);
    EXPECT_EQ(row.value_range.end, 50);
    EXPECT_EQ(row.step, 0.05);
    EXPECT_EQ(row.ends, p.ends);
    EXPECT_EQ(row.suffix, c.suffix);
    EXPECT_EQ(row.decimals, c.decimals);
    EXPECT_EQ(row.display_scale, c.scale);
    EXPECT_EQ(row.extra_suffixes, c.extras);
    if (c.length_unit) {
      ASSERT_TRUE(std::holds_alternative<expr::Length>(row.unit));
      EXPECT_EQ(std::get<expr::Length>(row.unit).inches, c.inches);
    } else {
      ASSERT_TRUE(std::holds_alternative<expr::Suffix>(row.unit));
      // An area is shown with a blank before its unit, but the unit the reader knows has none. The
      // other suffixes are the same in both places.
      const std::string want = c.unit == U::Area ? "mm\u00b2" : c.suffix;
      EXPECT_EQ(std::get<expr::Suffix>(row.unit).text, want);
    }
  }
  Param count = length_param();
  count.unit = ParamUnit::Count;
  count.step = 1;
  // With the same step of 1 and the same ranges, a count moves by 0.05 per unit of drag and an
  // angle by its whole step.
  EXPECT_EQ(Param::slider_row(count, "", false, false).drag_step, 0.05);
  count.unit = ParamUnit::Angle;
  EXPECT_EQ(Param::slider_row(count, "", false, false).drag_step, 1);
  EXPECT_FALSE(Param::slider_row(count, "", false, false).mixed);
}

// Gathers the descriptions of all nodes in the latest tree, so that a test can look for a tooltip
// text without knowing which part of the row carries it.
std::vector<std::string> descriptions(gui::FrameDriver& driver) {
  std::vector<std::string> out;
  for (const auto& n : driver.ctx().last_access_tree().nodes) {
    if (!n.description.empty()) out.push_back(n.description);
  }
  return out;
}

TEST(ParamRows, TooltipNamesTheSliderEndsInLowerCase) {
  TokensInForce force(Tokens::light());
  struct Case {
    std::pair<std::string, std::string> ends;
    const char* line;
  };
  for (const Case& c : {Case{{"Shrink", "Grow"}, "The slider runs from shrink to grow."},
                        Case{{"\u00c9PAIS", "\u0130NCE"}, "The slider runs from \u00e9pais to i\u0307nce."}}) {
    gui::FrameDriver driver;
    Param p = length_param();
    p.ends = c.ends;
    double v = 1;
    in_column(driver, 420, [&](Region& ui) { param(ui, v, p, false, false); });
    const std::string want = "How far the outline moves.\n\n-50.00 mm to 50.00 mm, 1.00 mm by default.\n" +
                             std::string(c.line);
    const auto seen = descriptions(driver);
    EXPECT_NE(std::find(seen.begin(), seen.end(), want), seen.end()) << c.line;
  }
}

TEST(ParamRows, TheTreeCarriesTheStoredNumber) {
  TokensInForce force(Tokens::light());
  gui::FrameDriver driver;
  Param p = length_param();
  double v = 1.23456;
  Response r;
  in_column(driver, 420, [&](Region& ui) { r = param(ui, v, p, false, false); });
  const gui::AccessNode* node = node_of(driver, r);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->role, gui::Role::SpinButton);
  EXPECT_EQ(node->value, "1.23 mm");
  // The shown text is rounded to two decimals, but the tree keeps every digit of the stored
  // number.
  EXPECT_EQ(node->numeric_value, 1.23456);
}

TEST(ParamRows, TypedInchesAreStoredAsMillimetres) {
  TokensInForce force(Tokens::light());
  gui::FrameDriver driver;
  Param p = length_param();
  double v = 0;
  // The driver's click, text and tap each need a function that draws the whole root, so in_column,
  // which runs a frame of its own, cannot be used here.
  const auto draw = [&](Region& root) {
    registry::clear_handles();
    auto column = root.child_at({{0, 0}, {420, 600}}, gui::Layout::down());
    layout::form_look(*column, Tokens::get());
    param(*column, v, p, true, false);
  };
  driver.frame(draw);
  // The field's place is known only after a frame has drawn it, so this lookup must follow the
  // first one.
  const auto field = registry::handle_at("dialog:Offset");
  ASSERT_TRUE(field);
  driver.click(*field, draw);
  driver.frame(draw);
  // The frame before this one lets the clicked field turn into its text edit. The 1 must then
  // replace the shown number, not join it; read as one inch, it is stored as 25.4.
  driver.text("1").frame(draw);
  driver.tap(gui::Key::Enter, draw);
  EXPECT_DOUBLE_EQ(v, 25.4);
}

TEST(ParamRows, TightParamsTakeTheVerticalSpacingAway) {
  TokensInForce force(Tokens::light());
  const float space_5 = m::space_5(Tokens::get());
  float loose = 0, tight = 0;
  for (const bool set : {false, true}) {
    gui::FrameDriver driver;
    if (set) set_options(driver.ctx(), {false, false, true});
    Param a = length_param(), b = length_param();
    // Rows publish their rectangle under their label, so the second needs another one or the two
    // could not be told apart.
    b.label = "Inset";
    double va = 1, vb = 2;
    in_column(driver, 420, [&](Region& ui) {
      // Sets the column's own spacing to zero, so the measured gap holds nothing but what param
      // and the slider row add.
      ui.style_mut().spacing.item_spacing.y = 0;
      param(ui, va, a, false, false);
      param(ui, vb, b, false, false);
    });
    const auto first = published_rect("dialog:row:Offset");
    const auto second = published_rect("dialog:row:Inset");
    ASSERT_TRUE(first && second);
    (set ? tight : loose) = second->min.y - first->max.y;
  }
  // The rows keep the slider row's own 2-point gap; the scope's spacing adds 5 more.
  EXPECT_FLOAT_EQ(tight, 2);
  EXPECT_FLOAT_EQ(loose, 2 + space_5);
}

}  // namespace
}  // namespace widgets_test
}  // namespace zorl::ui::widgets
