/*
 * Draws form rows, scopes and named controls in frames without a window, then checks the rects,
 * click points, styles, accessibility nodes and shapes that come out. A control publishes its
 * geometry under a name starting with "dialog:" into one registry that all the tests share, and a
 * test reads it back once the frame is over. A region's label gives that name, so a row or a named
 * control has to enclose the control it names. The tables last until the next clear, which comes
 * at the start of a frame in the tests that need empty ones. Tests that click or type keep their
 * state outside the drawing function and run it again for each step.
 */
#include "zorl/ui/layout.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "ui_test_support.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/gui/scroll.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/theme/readability.hpp"
#include "zorl/ui/metrics.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/settings_search.hpp"

namespace zorl::ui::layout {
namespace layout_test {
namespace {

using gui::Vec2;
using theme::Tokens;

// Stand for edges and widths that are not usable numbers; the row helpers have to turn such widths
// into 0 and must not let such an edge bound a cell.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

using test_support::TokensInForce;

// The light theme with the bevel switched on, for the branches that depend on it: the ground the
// hint ink is judged against, and the bevel that publish paints.
Tokens bevelled() { return test_support::with_bevel(Tokens::light()); }

// One frame with a 400-point column at the top left; the tables start empty as after
// the look's per-frame step.
template <class F>
gui::FrameResult in_frame(gui::FrameDriver& driver, F f, float width = 400) {
  // What f draws is still in the registry when this returns, since the clear stands at the start
  // of the frame and not at its end. A second call wipes it, so a test has to copy what it wants
  // to keep before drawing again.
  return driver.frame([&](Region& root) {
    registry::clear_handles();
    auto column = root.child_at({{0, 0}, {width, 800}}, gui::Layout::down());
    f(*column);
  });
}

// A copy of both tables in the order they were filled. It owns its strings, so it stays valid
// after the registry is cleared or the next frame is drawn.
struct Published {
  std::vector<std::pair<std::string, Rect>> rects;
  std::vector<std::pair<std::string, Vec2>> handles;
  // With a name published more than once the last rect wins; a name that was not published gives
  // nullopt, which the tests use to prove that something is absent.
  std::optional<Rect> rect(std::string_view name) const {
    std::optional<Rect> out;
    for (const auto& [n, r] : rects) {
      if (n == name) out = r;
    }
    return out;
  }
  // Keeps duplicates and the order of publishing, so comparing the whole list also catches a part
  // that is published twice or too early.
  std::vector<std::string> rect_names() const {
    std::vector<std::string> out;
    for (const auto& [n, r] : rects) out.push_back(n);
    return out;
  }
};

// Has to run after the drawing whose geometry is wanted. It may also run in the middle of a frame,
// as the value row test does after each row.
Published published() {
  Published p;
  registry::visit_rects([&](std::string_view n, const Rect& r) { p.rects.emplace_back(std::string(n), r); });
  registry::visit_handles([&](const auto& n, Vec2 v) { p.handles.emplace_back(*n, v); });
  return p;
}

// ---- the form look ----

TEST(FormLook, WritesTheFormFieldsAndKeepsTheRest) {
  gui::FrameDriver driver;
  in_frame(driver, [](Region& ui) {
    // Values unlike those the form look writes, so that a kept field can be told from an
    // overwritten one: the heading font and the item spacing must survive, the stroke width 3
    // stays while its colour changes, and the expansion of 2 must become 0.
    ui.style_mut().text_styles[gui::TextStyle::Heading] = {21, ""};
    ui.style_mut().spacing.item_spacing = {9, 7};
    ui.style_mut().visuals.widgets.hovered.fg_stroke.width = 3;
    ui.style_mut().visuals.widgets.hovered.expansion = 2;
    const gui::Style before = ui.style();
    struct Case {
      const char* name;
      Tokens tokens;
    };
    // Both border roles are set here, with widths other than 1, so the look has to take width and
    // colour from the role and not from its fallback of one point in the plain border colour.
    Tokens thick = Tokens::dark();
    thick.borders.control = theme::BorderLine{2, theme::from_rgb(0x123456)};
    thick.borders.tertiary = theme::BorderLine{3, theme::from_rgb(0x654321)};
    Tokens close = Tokens::dark();
    // Equal colours have a contrast ratio of 1, below the limit of 1.5, so this case takes the
    // branch where the selection stroke uses selected_ink in place of form_primary.
    close.form_primary = close.selected_bg;
    const Case cases[] = {{"dark", Tokens::dark()}, {"bevelled", bevelled()}, {"border roles", thick}, {"close", close}};
    for (const Case& c : cases) {
      // Each case starts from the same saved style. Without this a field that the look forgot to
      // write could pass on the value left by the case before.
      ui.set_style(std::make_shared<const gui::Style>(before));
      const Tokens& t = c.tokens;
      form_look(ui, t);
      const gui::Style& s = ui.style();
      EXPECT_EQ(s.spacing.interact_size, (Vec2{before.spacing.interact_size.x, 28})) << c.name;
      EXPECT_EQ(s.spacing.button_padding, (Vec2{8, 4})) << c.name;
      EXPECT_EQ(s.spacing.item_spacing, before.spacing.item_spacing) << c.name;
      EXPECT_EQ(s.font(gui::TextStyle::Body), (gui::FontId{12.5f, ""})) << c.name;
      EXPECT_EQ(s.font(gui::TextStyle::Button), (gui::FontId{12.5f, ""})) << c.name;
      EXPECT_EQ(s.font(gui::TextStyle::Monospace), (gui::FontId{12, "monospace"})) << c.name;
      EXPECT_EQ(s.font(gui::TextStyle::Heading), (gui::FontId{21, ""})) << c.name;
      EXPECT_EQ(s.font(gui::TextStyle::Small), before.font(gui::TextStyle::Small)) << c.name;
      // The hint ink depends on what it is read against: the field colour under a bevel, the
      // control fill otherwise. The typed ink is worked out for the same ground first, then handed
      // on to the hint.
      const gui::Color ground = t.borders.bevel ? t.field : t.control_fill;
      EXPECT_EQ(s.visuals.weak_text_color,
                theme::readability::hint_ink(t, ground, theme::readability::typed_ink(ground, t.text)))
          << c.name;
      const bool apart = theme::contrast_ratio(t.form_primary, t.selected_bg) >= 1.5;
      EXPECT_EQ(s.visuals.selection.stroke, (gui::Stroke{1, apart ? t.form_primary : t.selected_ink})) << c.name;
      EXPECT_EQ(s.visuals.selection.bg_fill, t.selected_bg) << c.name;
      const gui::Stroke tertiary = t.borders.tertiary ? gui::Stroke{t.borders.tertiary->width, t.borders.tertiary->color}
                                                      : gui::Stroke{1, t.dialog_rule};
      const gui::Stroke control = t.borders.control ? gui::Stroke{t.borders.control->width, t.borders.control->color}
                                                    : gui::Stroke{1, t.control_border};
      EXPECT_EQ(s.visuals.widgets.noninteractive.bg_stroke, tertiary) << c.name;
      EXPECT_EQ(s.visuals.widgets.noninteractive.bg_fill, before.visuals.widgets.noninteractive.bg_fill) << c.name;
      const auto& w = s.visuals.widgets;
      const auto& b = before.visuals.widgets;
      // Pairs each state after the look with the same state before it, because the expected
      // foreground stroke mixes the two: the old width with the new ink. For hovered that is width
      // 3 in form_ink.
      const std::array<std::pair<const gui::WidgetVisuals*, const gui::WidgetVisuals*>, 4> states{
          {{&w.inactive, &b.inactive}, {&w.hovered, &b.hovered}, {&w.active, &b.active}, {&w.open, &b.open}}};
      for (const auto& [state, was] : states) {
        EXPECT_EQ(state->bg_stroke, control) << c.name;
        EXPECT_EQ(state->fg_stroke, (gui::Stroke{was->fg_stroke.width, t.form_ink})) << c.name;
        EXPECT_EQ(state->bg_fill, t.control_fill) << c.name;
        EXPECT_EQ(state->weak_bg_fill, t.control_fill) << c.name;
        EXPECT_EQ(state->corner_radius, gui::CornerRadii::same(t.control_radius)) << c.name;
        EXPECT_EQ(state->expansion, 0.0f) << c.name;
      }
      const gui::Style once = ui.style();
      form_look(ui, t);
      EXPECT_EQ(ui.style(), once) << c.name << ": applying it twice changes nothing more";
    }
    EXPECT_EQ(cases[3].tokens.form_primary, cases[3].tokens.selected_bg);
  });
}

TEST(FormStyled, NestedCallsPutTheStyleBackExactly) {
  gui::FrameDriver driver;
  in_frame(driver, [](Region& ui) {
    ui.style_mut().text_styles[gui::TextStyle::Body] = {17, ""};
    ASSERT_FALSE(ui.style().visuals.weak_text_color);
    const gui::Style before = ui.style();
    // The handle is kept besides the value, since comparing handles at the end tells putting the
    // old style object back from building an equal one.
    const auto kept = ui.shared_style();
    gui::Style outer_look;
    const int got = form_styled(ui, [&](Region& r) {
      outer_look = r.style();
      EXPECT_EQ(r.style().font(gui::TextStyle::Body).size, 12.5f);
      // The inner call starts from the form look again, changes the wrap mode and the height, and
      // hands out the 16 it read. Both changes must be gone when it returns, while the outer look
      // stays in force.
      const float inner = form_styled(r, [&](Region& in) {
        in.style_mut().wrap_mode = gui::WrapMode::Wrap;
        in.style_mut().spacing.interact_size.y = 16;
        return in.style().spacing.interact_size.y;
      });
      EXPECT_EQ(inner, 16.0f);
      EXPECT_EQ(r.style(), outer_look);  // the inner call ends with the outer look in force
      return 7;
    });
    EXPECT_EQ(got, 7);
    EXPECT_EQ(ui.style(), before);
    EXPECT_FALSE(ui.style().visuals.weak_text_color);
    EXPECT_EQ(ui.shared_style(), kept);  // the very handle, nothing copied back
  });
}

TEST(FormStyled, AnEarlyReturnStillRestores) {
  gui::FrameDriver driver;
  in_frame(driver, [](Region& ui) {
    const gui::Style before = ui.style();
    // Leaves the body either between the two style changes or after both. The style has to come
    // back on both ways out, and the body's optional has to pass through unchanged, empty or not.
    const auto draw = [&](bool stop) -> std::optional<int> {
      return form_styled(ui, [&](Region& r) -> std::optional<int> {
        r.style_mut().spacing.item_spacing = {1, 1};
        if (stop) return std::nullopt;
        r.style_mut().wrap_mode = gui::WrapMode::Wrap;
        return 1;
      });
    };
    EXPECT_EQ(draw(true), std::nullopt);
    EXPECT_EQ(ui.style(), before);
    EXPECT_EQ(draw(false), 1);
    EXPECT_EQ(ui.style(), before);
  });
}

TEST(FormScope, ADenseChildWithItsOwnStyleUntilItEnds) {
  gui::FrameDriver driver;
  in_frame(driver, [](Region& ui) {
    // Set on the parent so that the scope can be checked for both halves of the rule: its own tag
    // list holds just the dense form mark, while a lookup by name still finds what an outer region
    // set.
    ui.set_tag("outer", std::string("x"));
    const gui::Style before = ui.style();
    const Vec2 start = ui.cursor();
    gui::WidgetId first;
    const Rect used = scope_inner(ui, [&](Region& form) {
      first = form.id();
      EXPECT_EQ(form.tags().size(), 1u);
      EXPECT_EQ(form.tags()[0].first, "zorl_dense_form");
      EXPECT_TRUE(std::holds_alternative<std::monostate>(form.tags()[0].second));
      EXPECT_NE(form.text_tag("outer"), nullptr);
      EXPECT_EQ(form.style().spacing.item_spacing, (Vec2{4, 5}));
      EXPECT_EQ(form.style().wrap_mode, gui::WrapMode::Truncate);
      EXPECT_EQ(form.style().spacing.interact_size.y, 28.0f);
      // A change in the body lasts to the scope's end, also past a form_styled.
      form.style_mut().spacing.interact_size.y = 16;
      // The nested call puts back the style it found, which includes the height of 16 set just
      // before. Going back to the dense default of 28 would lose the body's own change.
      form_styled(form, [](Region& r) { r.style_mut().wrap_mode = gui::WrapMode::Wrap; });
      EXPECT_EQ(form.style().spacing.interact_size.y, 16.0f);
      EXPECT_EQ(form.style().wrap_mode, gui::WrapMode::Truncate);
      const Rect a = form.allocate({50, 10}, gui::Sense::hover()).rect;
      const Rect b = form.allocate({50, 10}, gui::Sense::hover()).rect;
      EXPECT_EQ(b.min.y - a.max.y, 5.0f);
      // The hull of the two pieces, 10 + 5 + 10 = 25 points high; the scope returns it, and the
      // checks below compare it with the parent's cursor.
      return Rect{a.min, b.max};
    });
    EXPECT_EQ(ui.style(), before);
    EXPECT_EQ(used.min, start);
    // The parent moves on by its own item spacing after the scope. The 5 points between rows
    // belong to the style inside and end with it.
    EXPECT_EQ(ui.cursor().y, used.max.y + before.spacing.item_spacing.y);
    // Unsalted: the second scope takes the next child index.
    scope_inner(ui, [&](Region& form) { EXPECT_NE(form.id(), first); });
  });
}

// ---- named controls ----

TEST(NamedControl, TheInnermostNameWinsAndEndsWithItsRegion) {
  gui::FrameDriver driver;
  in_frame(driver, [](Region& ui) {
    EXPECT_EQ(label(ui), "");
    gui::WidgetId a, a_again, empty;
    named_control(ui, "Outer", [&](Region& outer) {
      // The name salts the region's id. That keeps the id steady from frame to frame, but it also
      // means that renaming a control gives it a new id.
      EXPECT_EQ(outer.id(), ui.id().with("Outer"));
      EXPECT_EQ(label(outer), "Outer");
      named_control(outer, "", [&](Region& inner) {
        EXPECT_EQ(label(inner), "");  // an empty name still hides the outer one
        empty = inner.id();
      });
      named_control(outer, "Inner", [&](Region& inner) { EXPECT_EQ(label(inner), "Inner"); });
      EXPECT_EQ(label(outer), "Outer");
    });
    EXPECT_EQ(label(ui), "");
    EXPECT_NE(empty, ui.id().with("Outer"));
    // The same name under the same parent gives the same id, even for two regions in one frame;
    // under another parent it differs. Two controls of one name in one region therefore share the
    // id of their enclosing region.
    a = named_control(ui, "Same", [](Region& r) { return r.id(); });
    a_again = named_control(ui, "Same", [](Region& r) { return r.id(); });
    EXPECT_EQ(a, a_again);
    auto other_parent = ui.child(gui::Layout::down(), "elsewhere");
    EXPECT_NE(named_control(*other_parent, "Same", [](Region& r) { return r.id(); }), a);
  });
}

TEST(NamedControl, ResultPassesThroughAndTheParentFlowsOn) {
  gui::FrameDriver driver;
  in_frame(driver, [](Region& ui) {
    // An empty optional is a result like any other: it must reach the caller as it is and not be
    // taken for a missing one.
    const std::optional<std::size_t> none = named_control(ui, "Pick",
                                                          [](Region&) { return std::optional<std::size_t>(); });
    EXPECT_EQ(none, std::nullopt);
    gui::Response inner;
    const gui::Response got = named_control(ui, "Button", [&](Region& r) {
      inner = r.allocate({60, 20}, gui::Sense::clicks());
      return inner;
    });
    EXPECT_EQ(got, inner);
    // Shows that the named region took just the height of its contents: the next widget starts at
    // the button's bottom plus the parent's spacing.
    const Rect next = ui.allocate({10, 10}, gui::Sense::hover()).rect;
    EXPECT_EQ(next.min.y, inner.rect.max.y + ui.style().spacing.item_spacing.y);
  });
}

// ---- rows ----

TEST(Rows, CellsOfARow) {
  struct Case {
    const char* name;
    float column, gap;
    RowCells want;
  };
  const Rect row{{10, 0}, {410, 28}};
  // In the wide case the label runs from 10 to 10 + 104 = 114 and the control starts a gap later,
  // at 124. A zero column drops the gap too, so the control gets the whole row. With a column of
  // 500 the control's start is held at the row's end, 410, which leaves it no width, while the
  // label cell keeps its full 500.
  const Case cases[] = {
      {"wide", 104, 10, {row, {{10, 0}, {114, 28}}, {{124, 0}, {410, 28}}}},
      {"narrow", 70, 8, {row, {{10, 0}, {80, 28}}, {{88, 0}, {410, 28}}}},
      {"no column: no gap", 0, 14, {row, {{10, 0}, {10, 28}}, row}},
      {"column past the end", 500, 10, {row, {{10, 0}, {510, 28}}, {{410, 0}, {410, 28}}}},
  };
  for (const Case& c : cases) EXPECT_EQ(row_cells(row, c.column, c.gap), c.want) << c.name;
  // The start is still 10 + 70 + 8 = 88. Holding it to the right edge must not let the NaN
  // through, or the whole cell would be lost.
  const RowCells open = row_cells({{10, 0}, {nan, 28}}, 70, 8);
  EXPECT_EQ(open.control.min.x, 88.0f);  // an edge that is not a number does not bound it
  EXPECT_EQ(caption_cell({{10, 0}, {410, 19}}, 0, 14), (Rect{{24, 0}, {410, 19}}));
  // Negative, infinite and NaN widths all become 0, so the cell arithmetic after them works with
  // finite numbers that are not below zero.
  for (const auto& [in, out] : std::vector<std::pair<float, float>>{{300, 300}, {-1, 0}, {nan, 0}, {inf, 0}, {-inf, 0}}) {
    EXPECT_EQ(row_width(in), out) << in;
    EXPECT_EQ(fixed_label_width(in), out) << in;
  }
}

TEST(Rows, PublishTheirPartsInOrderAfterTheControls) {
  gui::FrameDriver driver;
  std::string name = "Ann";
  const std::vector<std::string> options{"One", "Two"};
  std::size_t chosen = 1;
  float column = 0;
  float gap = 0;
  Rect row_rect;
  in_frame(driver, [&](Region& ui) {
    scope_inner(ui, [&](Region& form) {
      text_row(form, "  Name", name, "Who");
      // Measured inside the scope, because the expected cells below must come from the same style
      // and the same row width of 400 that the row itself used.
      column = metrics::label_column(form, "  Name", 400);
      gap = metrics::label_gap(form, 400);
      choice_row(form, "Size", "size", chosen, options);
      // The row hands back whatever its body returns, here the rect of the control cell, which is
      // compared with the published one further down.
      row_rect = row(form, "Plain", [](Region& c) {
        const gui::Response r = c.allocate({40, 20}, gui::Sense::clicks());
        publish_geometry(c, r);
        return c.max_rect();
      });
    });
  });
  const Published p = published();
  // The widget comes first in each group because the body draws and publishes its control before
  // the row publishes its own three rects. The leading blanks of the label stay in the names, so a
  // lookup has to include them.
  EXPECT_EQ(p.rect_names(),
            (std::vector<std::string>{"dialog:widget:  Name", "dialog:row:  Name", "dialog:label:  Name",
                                      "dialog:control:  Name", "dialog:widget:Size", "dialog:row:Size",
                                      "dialog:label:Size", "dialog:control:Size", "dialog:widget:Plain",
                                      "dialog:row:Plain", "dialog:label:Plain", "dialog:control:Plain"}));
  std::vector<std::string> handles;
  for (const auto& [n, v] : p.handles) handles.push_back(n);
  EXPECT_EQ(handles, (std::vector<std::string>{"dialog:  Name", "dialog:row:  Name", "dialog:Size", "dialog:row:Size",
                                               "dialog:Plain", "dialog:row:Plain"}));
  const Rect r = *p.rect("dialog:row:  Name");
  EXPECT_EQ(r, (Rect{{0, 0}, {400, 28}}));
  EXPECT_EQ(*p.rect("dialog:label:  Name"), (Rect{{0, 0}, {column, 28}}));
  EXPECT_EQ(*p.rect("dialog:control:  Name"), (Rect{{column + gap, 0}, {400, 28}}));
  EXPECT_EQ(*p.rect("dialog:widget:  Name"), *p.rect("dialog:control:  Name"));  // the field fills its cell
  EXPECT_EQ(p.rect("dialog:row:Size")->min.y, 33.0f);                            // a row, then the scope's 5 points
  EXPECT_EQ(row_rect, *p.rect("dialog:control:Plain"));
  // A row's handle is its centre: half of 400 and half of 28.
  EXPECT_EQ(registry::handle_at("dialog:row:  Name"), (Vec2{200, 14}));
}

TEST(Rows, ANamedControlInsideARowWins) {
  gui::FrameDriver driver;
  in_frame(driver, [&](Region& ui) {
    // The row names its control cell after its label, and the named control inside hides that name
    // for what it encloses. The widget is thus published as "Colour" alone, while the row's own
    // parts still go by "Thread".
    row(ui, "Thread", [](Region& c) {
      EXPECT_EQ(label(c), "Thread");
      named_control(c, "Colour", [](Region& n) {
        EXPECT_EQ(label(n), "Colour");
        publish_geometry(n, n.allocate({20, 20}, gui::Sense::clicks()));
      });
    });
  });
  const Published p = published();
  EXPECT_TRUE(p.rect("dialog:widget:Colour"));
  EXPECT_FALSE(p.rect("dialog:widget:Thread"));
  EXPECT_TRUE(registry::handle_at("dialog:Colour"));
}

TEST(Rows, AZeroColumnInASettingsFormPaintsNoLabel) {
  gui::FrameDriver driver;
  const gui::FrameResult f = in_frame(driver, [&](Region& ui) {
    settings_form(ui, 0, [](Region& s) {
      row(s, "Hidden label", [](Region& c) { return c.allocate({10, 10}, gui::Sense::hover()); });
      caption(s, "Note", "A note under the row");
    });
  });
  const Published p = published();
  EXPECT_EQ(*p.rect("dialog:control:Hidden label"), *p.rect("dialog:row:Hidden label"));
  EXPECT_EQ(p.rect("dialog:label:Hidden label")->width(), 0.0f);
  EXPECT_EQ(p.rect("dialog:caption:Note")->min.x, 14.0f);  // a caption keeps the fixed gap
  EXPECT_EQ(p.rect("dialog:caption:Note")->height(), 19.0f);
  // The label's rect is published even at zero width, so the rects can't show whether its text was
  // painted; the shapes of the frame can.
  for (const gui::ClippedShape& s : f.shapes) {
    if (const auto* t = std::get_if<gui::shape::Text>(&s.shape)) {
      EXPECT_NE(t->galley->text, "Hidden label");
    }
  }
}

TEST(Rows, ValueRowsGrowWithTheirWrappedValue) {
  gui::FrameDriver driver;
  std::string long_value;
  float three_lines = 0;
  std::size_t rows_laid = 0;
  std::vector<float> heights;
  std::vector<float> tops;
  // Runs once per frame and empties the lists first, so the checks see the last frame only. The
  // long value lives outside and is built up just once.
  const auto ui = [&](Region& form) {
    heights.clear();
    tops.clear();
    // A column as wide as three lines of the value need.
    const float column = metrics::label_column(form, "Facts", 300);
    const float gap = metrics::label_gap(form, 300);
    gui::TextFormat format{{12.5f, ""}};
    // The same width that the row leaves its value: the row's 300 less the label column and the
    // gap. With another width the text would break into a different number of lines than in the
    // row.
    format.wrap_width = 300 - column - gap;
    // Words until the value takes three lines.
    auto g = gui::layout(form.ctx(), long_value, format);
    // The limit of 2000 characters ends the loop even if the text does not wrap; the assertion on
    // rows_laid then stops the test with a clear message.
    while (g->rows.size() < 3 && long_value.size() < 2000) {
      long_value += long_value.empty() ? "word" : " word";
      g = gui::layout(form.ctx(), long_value, format);
    }
    rows_laid = g->rows.size();
    three_lines = g->size().y;
    for (const std::string_view v : {std::string_view("short"), std::string_view(long_value)}) {
      const gui::Response r = value_row(form, "Facts", v);
      (void)r;
      const Published p = published();
      heights.push_back(p.rect("dialog:row:Facts")->height());
      tops.push_back(p.rect("dialog:row:Facts")->min.y);
      // Both rows are called "Facts", so the first one's geometry is removed before the second is
      // drawn.
      registry::clear_handles();
    }
    tops.push_back(form.cursor().y);
  };
  in_frame(driver, ui, 300);
  in_frame(driver, ui, 300);
  ASSERT_EQ(rows_laid, 3u) << "the fixture wants a value of three lines";
  // One line of text keeps the usual height of 28. Three lines need their own height plus 8
  // points, and the next row has to start below that and not at the usual step.
  EXPECT_EQ(heights, (std::vector<float>{28, three_lines + 8}));
  const float spacing = gui::Style::dark().spacing.item_spacing.y;
  EXPECT_EQ(tops, (std::vector<float>{0, 28 + spacing, 28 + spacing + three_lines + 8 + spacing}));
}

TEST(Rows, TheControlIsClippedToItsCell) {
  gui::FrameDriver driver;
  const gui::FrameResult f = in_frame(driver, [&](Region& ui) {
    row(ui, "Wide", [](Region& c) {
      const auto g = gui::layout(c.ctx(), std::string(200, 'W'), {{12.5f, ""}});
      c.painter().text(c.cursor(), g, theme::white);
    });
  });
  const Rect control = *published().rect("dialog:control:Wide");
  bool seen = false;
  for (const gui::ClippedShape& s : f.shapes) {
    const auto* t = std::get_if<gui::shape::Text>(&s.shape);
    // The row's label is text as well; the length of 200 picks out the overlong control text. Its
    // clip must be the control cell exactly, or it would run on past the row.
    if (t == nullptr || t->galley->text.size() != 200) continue;
    seen = true;
    EXPECT_EQ(s.clip, control);
  }
  EXPECT_TRUE(seen);
}

TEST(Rows, ControlsAreNamedAndDescribedByTheRow) {
  gui::FrameDriver driver;
  std::string text;
  std::size_t chosen = 5;  // out of range: an empty face
  const std::vector<std::string> options{"Satin", "Fill"};
  gui::Response choice;
  in_frame(driver, [&](Region& ui) {
    scope_inner(ui, [&](Region& form) {
      text_row(form, "Title", text, "");
      choice = choice_row(form, "Style", "style", chosen, options);
    });
  });
  const gui::AccessTree& tree = driver.ctx().last_access_tree();
  std::vector<std::pair<gui::Role, std::string>> nodes;
  // Only fields and combo boxes are collected, in tree order, so the list also proves that each
  // control appears once and bears its row's label.
  for (const gui::AccessNode& n : tree.nodes) {
    if (n.role == gui::Role::TextInput || n.role == gui::Role::ComboBox) nodes.emplace_back(n.role, n.label);
    if (n.role == gui::Role::ComboBox) {
      EXPECT_EQ(n.value, "");
    }
    if (n.role == gui::Role::Label && n.label == "Title") {
      EXPECT_EQ(n.description, "Title");
    }
  }
  EXPECT_EQ(nodes, (std::vector<std::pair<gui::Role, std::string>>{{gui::Role::TextInput, "Title"},
                                                                   {gui::Role::ComboBox, "Style"}}));
  EXPECT_EQ(choice.rect, *published().rect("dialog:control:Style"));
}

TEST(Rows, TextRowsEditAndCommitOnEnterOnly) {
  gui::FrameDriver driver;
  std::string text;
  std::vector<fields::Edited> got;
  const auto ui = [&](Region& root) {
    auto column = root.child_at({{0, 0}, {400, 800}}, gui::Layout::down());
    got.push_back(text_row(*column, "Name", text, ""));
  };
  // Draws one frame before looking the handle up, since there is no click point until the row has
  // been drawn.
  const Vec2 field = *[&] {
    driver.frame(ui);
    return registry::handle_at("dialog:Name");
  }();
  driver.click(field, ui);
  driver.text("Ab").frame(ui);
  // The field notes the number of the current pass under this id while it takes the keys. An older
  // number means that no field took them in this pass, so the note needs no clearing when the
  // focus goes.
  EXPECT_EQ(*driver.ctx().memory().find_temp<std::uint64_t>(settings_search::key_sink_id()), driver.ctx().pass());
  // The toolkit's edit keeps a cursor: what is typed and erased goes where it stands.
  driver.key(gui::Key::Left, true).frame(ui);
  driver.key(gui::Key::Left, false).text("c").frame(ui);
  // The text goes from "Ab" to "Acb", with the c before the b, and back to "Ab". Both steps count
  // as changes although the text ends as it began.
  driver.key(gui::Key::Backspace, true).frame(ui);
  driver.key(gui::Key::Backspace, false).key(gui::Key::Enter, true).frame(ui);
  driver.key(gui::Key::Enter, false).frame(ui);
  // Enter has ended the editing, so these letters must reach neither the text nor the last result.
  driver.text("ignored").frame(ui);
  EXPECT_EQ(text, "Ab");
  // The settings search left the keys to the field while it had the focus, and no longer.
  EXPECT_FALSE(settings_search::keys_taken_by_field(driver.ctx()));
  ASSERT_EQ(got.size(), 11u);
  // The first frame and the click account for the first 4 of the 11 results. The last 7 belong to
  // one step each: typing, Left, the c, Backspace, Enter, its release and the ignored text. Enter
  // alone sets the first flag.
  const std::vector<fields::Edited> tail(got.end() - 7, got.end());
  EXPECT_EQ(tail, (std::vector<fields::Edited>{{false, true},
                                               {false, false},
                                               {false, true},
                                               {false, true},
                                               {true, false},
                                               {false, false},
                                               {false, false}}));
}

TEST(Rows, ChoiceRowsPickFromTheirDropDown) {
  gui::FrameDriver driver;
  std::size_t chosen = 0;
  const std::vector<std::string> options{"Satin", "Fill", "Run"};
  std::vector<bool> changed;
  const auto ui = [&](Region& root) {
    registry::clear_handles();
    auto column = root.child_at({{0, 0}, {400, 800}}, gui::Layout::down());
    // Recorded in every frame, so that the count below shows the change reported in a single frame
    // and not for as long as the new option stays chosen.
    changed.push_back(choice_row(*column, "Style", "style", chosen, options).changed);
  };
  driver.frame(ui);
  const Vec2 face = *registry::handle_at("dialog:Style");
  driver.click(face, ui);
  driver.frames(3, ui);  // the list settles its size
  // The list opened below the face, an option per text; the third is picked where the
  // tree says it is.
  std::vector<Rect> listed;
  for (const gui::AccessNode& n : driver.ctx().last_access_tree().nodes) {
    if (n.role == gui::Role::ListBoxOption && n.bounds) listed.push_back(*n.bounds);
  }
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_GE(listed[0].min.y, face.y);
  driver.click(gui::centre_of(listed[2]), ui);
  driver.frame(ui);
  EXPECT_EQ(chosen, 2u);
  EXPECT_EQ(std::count(changed.begin(), changed.end(), true), 1);
  // Picking the chosen option again changes nothing.
  driver.click(face, ui);
  driver.frames(3, ui);
  // The rects from the first opening still serve, because the row has not moved and its list opens
  // in the same place.
  driver.click(gui::centre_of(listed[2]), ui);
  EXPECT_EQ(chosen, 2u);
  EXPECT_EQ(std::count(changed.begin(), changed.end(), true), 1);
}

TEST(Rows, LabelsShowTheirTooltipAfterTheDelay) {
  struct Case {
    const char* name;
    std::optional<std::string> outer, inner;
    std::string want;
  };
  const Case cases[] = {
      {"the label itself", std::nullopt, std::nullopt, "A label much too long for its column of labels"},
      {"the region's tooltip", "Outer help", std::nullopt, "Outer help"},
      {"a nearer one", "Outer help", "Inner help", "Inner help"},
  };
  for (const Case& c : cases) {
    gui::FrameDriver driver;
    const auto ui = [&](Region& root) {
      auto column = root.child_at({{0, 0}, {400, 800}}, gui::Layout::down());
      const auto rows = [&](Region& r) {
        const auto inner = [&](Region& in) {
          row(in, "A label much too long for its column of labels", [](Region&) {});
        };
        // The tooltip is set for a region and reaches the rows inside it, however deep; the
        // innermost setting wins, and with none the label's own full text is shown.
        if (c.inner) {
          with_row_label_tooltip(r, *c.inner, inner);
        } else {
          inner(r);
        }
      };
      if (c.outer) {
        with_row_label_tooltip(*column, *c.outer, rows);
      } else {
        rows(*column);
      }
    };
    const auto shown = [&](const gui::FrameResult& f) {
      for (const gui::ClippedShape& s : f.shapes) {
        const auto* t = std::get_if<gui::shape::Text>(&s.shape);
        // In the first case the tooltip has the same text as the label, which is painted all along
        // but cut short. Asking for an uncut text tells the two apart.
        if (t != nullptr && t->galley->text == c.want && !t->galley->elided) return true;
      }
      return false;
    };
    driver.frame(ui);
    EXPECT_FALSE(shown(driver.move_to({10, 14}).frame(ui))) << c.name;
    // The pointer has rested for 0.2 seconds here and for 0.7 at the next check, so the delay has
    // to end between the two.
    EXPECT_FALSE(shown(driver.wait(0.2).frame(ui))) << c.name;
    EXPECT_TRUE(shown(driver.wait(0.5).frame(ui))) << c.name;
    // The label itself is cut, ending in the ellipsis.
    bool cut = false;
    for (const gui::ClippedShape& s : driver.frame(ui).shapes) {
      const auto* t = std::get_if<gui::shape::Text>(&s.shape);
      if (t != nullptr && t->galley->text == "A label much too long for its column of labels" && t->galley->elided) {
        // The galley keeps the full text even when it is cut, so the cut shows only in the last
        // glyph laid out.
        cut = t->galley->rows.back().glyphs.back().ch == U'\u2026';
      }
    }
    EXPECT_TRUE(cut) << c.name;
  }
}

// ---- published geometry ----

TEST(PublishGeometry, AControlScrolledPartlyAwayIsClickedAtItsVisibleCentre) {
  gui::FrameDriver driver;
  const auto ui = [&](Region& root) {
    registry::clear_handles();
    auto column = root.child_at({{0, 0}, {400, 800}}, gui::Layout::down());
    column->style_mut().spacing.item_spacing = {0, 0};
    gui::ScrollArea area;
    area.max_height = 60;
    area.offset = Vec2{0, 40};
    gui::scroll_area(*column, area, [](Region& inside) {
      inside.style_mut().spacing.item_spacing = {0, 0};
      for (const char* name : {"First", "Second", "Third"}) {
        named_control(inside, name, [](Region& n) {
          n.style_mut().spacing.item_spacing = {0, 0};
          publish_geometry(n, n.allocate({100, 40}, gui::Sense::clicks()));
        });
      }
      inside.allocate({100, 400}, gui::Sense::hover());  // room to scroll
    });
    // Clipped to a sliver of no width.
    auto sliver = column->child_at({{0, 600}, {100, 640}}, gui::Layout::down());
    // The clip lies inside the control but has no width, so nothing of it can be seen. It has to
    // count as hidden although the two rects touch.
    sliver->narrow_clip({{50, 600}, {50, 640}});
    named_control(*sliver, "Sliver", [](Region& n) {
      publish_geometry(n, n.allocate({100, 40}, gui::Sense::clicks()));
    });
  };
  driver.frames(3, ui);  // the scroll area learns its contents
  const Published p = published();
  // Scrolled by 40: "First" is gone above, "Second" shows whole, "Third" half.
  EXPECT_EQ(registry::handle_at("dialog:First"), std::nullopt);
  EXPECT_EQ(registry::handle_at("dialog:Second"), (Vec2{50, 20}));
  ASSERT_TRUE(p.rect("dialog:widget:Third"));
  EXPECT_EQ(p.rect("dialog:widget:Third")->min.y, 40.0f);
  EXPECT_EQ(registry::handle_at("dialog:Third"), (Vec2{50, 50}));  // 40 to 80, seen to 60
  // A hidden control still publishes its full rect; only the click point is left out, so that
  // nothing clicks where the control can't be seen.
  EXPECT_TRUE(p.rect("dialog:widget:First"));
  EXPECT_TRUE(p.rect("dialog:widget:Sliver"));
  EXPECT_EQ(registry::handle_at("dialog:Sliver"), std::nullopt);
}

TEST(PublishGeometry, OutsideAnyFormTheNameIsEmpty) {
  gui::FrameDriver driver;
  // With no name around it the control still publishes, under the bare prefixes. Several such
  // controls in one frame would share these names.
  in_frame(driver, [&](Region& ui) { publish_geometry(ui, ui.allocate({10, 10}, gui::Sense::clicks())); });
  const Published p = published();
  EXPECT_EQ(p.rect_names(), (std::vector<std::string>{"dialog:widget:"}));
  EXPECT_EQ(registry::handle_at("dialog:"), (Vec2{5, 5}));
}

TEST(Publish, BevelsButtonsComboBoxesAndTextInputsOnlyAndReportsEveryRole) {
  struct Case {
    const char* name;
    gui::Role role;
    bool bevel_tokens;
    bool painted;
  };
  const Case cases[] = {
      {"slider", gui::Role::Slider, true, false},
      {"button", gui::Role::Button, true, true},
      {"combo box", gui::Role::ComboBox, true, true},
      {"combo box, no bevel", gui::Role::ComboBox, false, false},
      {"text input", gui::Role::TextInput, true, true},
      {"text input, no bevel", gui::Role::TextInput, false, false},
  };
  for (const Case& c : cases) {
    // Has to come before the frame is drawn, since publish looks at the tokens in force to decide
    // about the bevel.
    TokensInForce tokens(c.bevel_tokens ? bevelled() : Tokens::light());
    gui::FrameDriver driver;
    gui::WidgetId id;
    const gui::FrameResult f = in_frame(driver, [&](Region& ui) {
      named_control(ui, "Density", [&](Region& n) {
        // Disabled to show that the state reaches the accessibility node, and that a disabled
        // control still gets its bevel, its rect and its handle.
        n.disable();
        const gui::Response r = n.allocate({80, 28}, gui::Sense::clicks());
        id = r.id;
        publish(n, r, c.role);
      });
    });
    // The body paints nothing itself, so any shape in the frame comes from the bevel. The slider
    // stays bare even with bevel tokens.
    EXPECT_EQ(!f.shapes.empty(), c.painted) << c.name;
    const gui::AccessNode* node = driver.ctx().last_access_tree().find(id);
    ASSERT_NE(node, nullptr) << c.name;
    EXPECT_EQ(node->role, c.role) << c.name;
    EXPECT_EQ(node->label, "Density") << c.name;
    EXPECT_TRUE(node->disabled) << c.name;
    EXPECT_TRUE(published().rect("dialog:widget:Density")) << c.name;
    EXPECT_TRUE(registry::handle_at("dialog:Density")) << c.name;
  }
}

TEST(PublishGeometry, TheNextFramesRawInputHookSeesTheLastFramesHandles) {
  struct App final : gui::FrameApp {
    int frame = 0;
    std::vector<std::optional<Vec2>> seen;
    // Runs before ui in each frame, so it sees what the frame before published. This is what lets
    // an input hook aim a click at a control by its name.
    void raw_input_hook(gui::Context&, gui::RawInput&) override { seen.push_back(registry::handle_at("dialog:Once")); }
    void ui(Region& root) override {
      registry::clear_handles();  // the look's per-frame step, before anything is drawn
      if (++frame == 1) {
        named_control(root, "Once", [](Region& n) { publish_geometry(n, n.allocate({10, 10}, gui::Sense::clicks())); });
      }
    }
  } app;
  gui::HeadlessHost host;
  for (int i = 0; i < 3; ++i) host.run_frame(app);
  // Frame 1 looks before anything is drawn. Frame 2 finds the centre of the 10 by 10 control, then
  // clears the table and draws nothing, so frame 3 finds no handle: one that is not published
  // again lasts a single frame.
  EXPECT_EQ(app.seen, (std::vector<std::optional<Vec2>>{std::nullopt, Vec2{5, 5}, std::nullopt}));
}

}  // namespace
}  // namespace layout_test
}  // namespace zorl::ui::layout
