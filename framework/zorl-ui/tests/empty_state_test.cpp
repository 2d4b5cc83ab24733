/*
 * Draws empty_state and status_line in a headless gui::FrameDriver and checks the result in three
 * places: the shapes painted in the frame, the nodes of the last access tree, and the rectangles
 * published by name. A test puts a token set in force, draws with in_frame, and only then reads
 * the tree or the published rectangles, since both describe the frame just drawn. Expected
 * positions follow from the width given to in_frame: the area starts at x 0, so a centred item has
 * a left and a right edge that add up to that width. Nodes are picked out by role, painted texts
 * by ink colour.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui_test_support.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/theme/readability.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/actions.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/metrics.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/sections.hpp"

namespace zorl::ui::sections {
namespace {

using theme::Tokens;
namespace m = theme::measure;

using test_support::TokensInForce;
using test_support::all_of;
using test_support::click_at;
using test_support::in_frame;
using test_support::published_rect;

// Long enough to wrap at 380 points, which the row counts and heights below depend on. It is also
// the key by which tests find the body's node, because the node's label holds the whole text
// however many rows are painted.
const std::string explanation =
    "Commands appear here once the application has registered them. Each one can take up to four keys, and "
    "a key that two commands share is shown as a conflict.";

// The pointers refer to nodes inside the driver's own tree, not to copies. Take what is needed
// from them, such as the bounds, before drawing another frame with the same driver.
std::vector<const gui::AccessNode*> nodes_with(gui::FrameDriver& driver, gui::Role role) {
  std::vector<const gui::AccessNode*> out;
  for (const gui::AccessNode& n : driver.ctx().last_access_tree().nodes) {
    if (n.role == role) out.push_back(&n);
  }
  return out;
}

// Colours are compared exactly, so a text in a slightly different ink is left out. The shapes are
// copied and stay usable after the frame result is gone.
std::vector<gui::shape::Text> texts_in(const gui::FrameResult& f, gui::Color colour) {
  std::vector<gui::shape::Text> out;
  for (const auto& t : all_of<gui::shape::Text>(f)) {
    if (t.color == colour) out.push_back(t);
  }
  return out;
}

// ---- empty states ----

TEST(EmptyState, WithoutActionsAColumnOfIconTitleAndExplanationCentred) {
  // The light set has to be in force before Tokens::get() is read, so that the colours and sizes
  // expected here are those the drawing uses.
  TokensInForce force(Tokens::light());
  const Tokens t = Tokens::get();
  gui::FrameDriver driver;
  // Starts at 9, an index no button can have here. Finding nullopt afterwards therefore shows that
  // empty_state returned it, and not that the variable was left as it began.
  std::optional<std::size_t> clicked{9};
  const auto f = in_frame(driver, [&](Region& ui) {
    clicked = empty_state(ui, "prefs_shortcuts", "Keyboard shortcuts", explanation, {}, true);
  }, 500);
  EXPECT_EQ(clicked, std::nullopt);
  EXPECT_TRUE(nodes_with(driver, gui::Role::Button).empty());

  const auto heading = nodes_with(driver, gui::Role::Heading);
  ASSERT_EQ(heading.size(), 1u);
  EXPECT_EQ(heading[0]->label, "Keyboard shortcuts");
  EXPECT_FALSE(heading[0]->disabled);
  const gui::Rect title = *heading[0]->bounds;
  const gui::AccessNode* body = nullptr;
  // The body is found by its full label. When no label matches, the pointer stays null and the
  // ASSERT_NE below ends the test before it is dereferenced.
  for (const auto* n : nodes_with(driver, gui::Role::Label)) {
    if (n->label == explanation) body = n;
  }
  ASSERT_NE(body, nullptr);
  const gui::Rect text = *body->bounds;

  // Icon, title and explanation one under the other, 6 apart, each centred in 500.
  const gui::Rect published = *published_rect("empty:Keyboard shortcuts");
  EXPECT_EQ(published.min.y, 0);
  EXPECT_FLOAT_EQ(published.max.y, text.max.y) << "no gap for a button row";
  // The icon's square is 32 high and starts at y 0, so with the gap of 6 the title begins at 38.
  EXPECT_FLOAT_EQ(title.min.y, 32 + 6);
  EXPECT_FLOAT_EQ(text.min.y, title.max.y + 6);
  // The published rectangle hugs the widest of the three items. 234 is the icon's left edge, (500
  // - 32) / 2, and it counts only if both texts are narrower than the icon.
  EXPECT_EQ(published.min.x, std::fmin(title.min.x, std::fmin(text.min.x, 234)));
  for (const gui::Rect& r : {title, text, gui::Rect{{234, 0}, {266, 32}}}) {
    // Left plus right equals the width for a centred rectangle: 234 + 266 = 500 for the icon. A
    // tolerance of 1/16 on the sum allows the centre itself to be off by 1/32.
    EXPECT_NEAR(r.min.x + r.max.x, 500, 1.0 / 16) << "centred";
  }
  EXPECT_LE(text.width(), 380);
  // Every row of the explanation is centred on its own, in the dim ink.
  const auto rows = texts_in(f, t.form_dim);
  // Each row is a text shape of its own, so at least two shapes are needed for the centring of
  // separate rows to be tested at all.
  ASSERT_GE(rows.size(), 2u);
  for (const auto& row : rows) {
    if (row.galley->font.size != m::body_size(t)) continue;  // the icon's glyph
    EXPECT_EQ(row.galley->rows.size(), 1u);
    // Twice the left edge plus the width is again left plus right, here for one row. A block
    // centred as a whole with left-aligned rows would fail on its shorter rows.
    EXPECT_NEAR(2 * row.pos.x + row.galley->size().x, 500, 1.0 / 16) << row.galley->text;
  }
  const auto titles = texts_in(f, t.form_ink);
  ASSERT_EQ(titles.size(), 1u);
  EXPECT_EQ(titles[0].galley->text, "Keyboard shortcuts");
  EXPECT_EQ(titles[0].galley->font.size, 15);
}

TEST(EmptyState, TheExplanationWrapsAtThreeHundredEightyOrTheNarrowerArea) {
  TokensInForce force(Tokens::light());
  struct Case {
    float width;
    float limit;
  };
  // The limit is the smaller of 380 and the area's width: 1000 and 400 both give 380, while 200
  // gives 200.
  for (const Case& c : {Case{1000, 380}, Case{400, 380}, Case{200, 200}}) {
    gui::FrameDriver driver;
    in_frame(driver, [&](Region& ui) { empty_state(ui, "search", "Nothing found", explanation, {}, false); },
             c.width);
    const gui::AccessNode* body = nullptr;
    for (const auto* n : nodes_with(driver, gui::Role::Label)) {
      if (n->label == explanation) body = n;
    }
    ASSERT_NE(body, nullptr);
    EXPECT_LE(body->bounds->width(), c.limit) << c.width;
    // The lower bound catches a wrap that comes too early. For the area of 200 the text has to be
    // wider than 140 and at most 200.
    EXPECT_GT(body->bounds->width(), c.limit - 60) << c.width << ": wrapped near the limit, not earlier";
    EXPECT_GT(body->bounds->height(), 2 * m::body_size(Tokens::get())) << c.width;
  }
}

TEST(EmptyState, TheTitleKeepsTheWrapOfItsArea) {
  TokensInForce force(Tokens::light());
  const std::string title = "No keyboard shortcuts have been registered by the application";
  // The row count is read in the truncated case alone; the wrapped case carries 0 because it
  // checks for more than one shape instead.
  struct Case {
    std::optional<gui::WrapMode> mode;
    std::size_t rows;
    bool cut;
  };
  for (const Case& c : {Case{std::nullopt, 0, false}, Case{gui::WrapMode::Truncate, 1, true}}) {
    gui::FrameDriver driver;
    const auto f = in_frame(driver, [&](Region& ui) {
      // The mode is set on the region before the call, since empty_state is expected to take it
      // over for the title. Without a mode the region keeps its own setting.
      if (c.mode) ui.style_mut().wrap_mode = c.mode;
      empty_state(ui, "search", title, "Nothing.", {}, false);
    }, 160);
    const auto shown = texts_in(f, Tokens::get().form_ink);
    ASSERT_FALSE(shown.empty());
    if (c.cut) {
      // One line, cut with "…" inside the area, as a dialog's content shows it.
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_TRUE(shown[0].galley->elided);
      EXPECT_EQ(shown[0].galley->rows.size(), c.rows);
      EXPECT_LE(shown[0].pos.x + shown[0].galley->size().x, 160);
    } else {
      // Wrapped, every row on its own and centred.
      EXPECT_GT(shown.size(), 1u);
      for (const auto& row : shown) EXPECT_NEAR(2 * row.pos.x + row.galley->size().x, 160, 1.0 / 16);
    }
    // The access node carries the full title even when the painted text is cut or split into rows,
    // so a reader of the tree loses nothing.
    EXPECT_EQ(nodes_with(driver, gui::Role::Heading).at(0)->label, title);
  }
}

TEST(EmptyState, ButtonsStandCentredTheFirstPrimaryAndTheLaterClickWins) {
  TokensInForce force(Tokens::light());
  const std::array<std::string_view, 2> actions{"Import", "Add command"};
  struct Case {
    bool first_primary;
    const char* click;
    std::optional<std::size_t> want;
  };
  for (const Case& c : {Case{true, "Add command", 1}, Case{true, "Import", 0}, Case{false, "Import", 0}}) {
    gui::FrameDriver driver;
    std::optional<std::size_t> clicked;
    const auto draw = [&](Region& ui) {
      // Part of draw, so the first frame, the click and the closing frame are laid out with the
      // same look and the rectangles measured in one hold in the next.
      layout::form_look(ui, Tokens::get());
      clicked = empty_state(ui, "plus", "No commands", "Add one to give it keys.", actions, c.first_primary);
    };
    in_frame(driver, draw, 400);
    // A primary first button publishes its rectangle under its label. Without first_primary there
    // is no such name, and the second button has none in either case.
    EXPECT_EQ(published_rect("dialog:button:Import").has_value(), c.first_primary);
    EXPECT_FALSE(published_rect("dialog:button:Add command"));
    const auto buttons = nodes_with(driver, gui::Role::Button);
    ASSERT_EQ(buttons.size(), 2u);
    const gui::Rect first = *buttons[0]->bounds;
    const gui::Rect second = *buttons[1]->bounds;
    EXPECT_EQ(buttons[0]->label, "Import");
    // The pair stands centred as drawn, in 1/32 points.
    EXPECT_NEAR(first.min.x + second.max.x, 400, 1.0 / 16);
    EXPECT_LT(first.max.x, second.min.x);
    // The row stands 6 below the explanation (after the column's own spacing).
    const gui::Rect whole = *published_rect("empty:No commands");
    // With buttons the published rectangle spans the whole area, 400 here, whereas without them it
    // is only as wide as the widest item.
    EXPECT_EQ(whole.width(), 400);
    EXPECT_FLOAT_EQ(whole.max.y, first.max.y);
    // The click is aimed with the rectangles of the earlier frame. Comparing through string_view
    // compares the characters, not the two pointers.
    click_at(driver, gui::centre_of(c.click == std::string_view("Import") ? first : second), draw, 400);
    EXPECT_EQ(clicked, c.want) << c.click;
    // A frame without new input has to clear the answer, otherwise a caller would run the action
    // again on every frame.
    in_frame(driver, draw, 400);
    EXPECT_EQ(clicked, std::nullopt) << "a click answers once";
  }
}

TEST(EmptyState, AButtonRowWiderThanTheAreaStartsAtItsLeftEdge) {
  TokensInForce force(Tokens::light());
  const std::array<std::string_view, 3> actions{"Import shortcuts", "Restore defaults", "Open the manual"};
  gui::FrameDriver driver;
  in_frame(driver, [&](Region& ui) { empty_state(ui, "settings", "No keys", "Nothing is bound.", actions, true); },
           160);
  const auto buttons = nodes_with(driver, gui::Role::Button);
  ASSERT_EQ(buttons.size(), 3u);
  // Centring a row wider than the area would give a negative start: a row of 300 in 160 would
  // begin at -70. The start is held at 0, so the first button stays reachable.
  EXPECT_EQ(buttons[0]->bounds->min.x, 0);
}

TEST(EmptyState, AnUnknownIconPaintsThePlaceholder) {
  TokensInForce force(Tokens::light());
  // Two names the set lacks draw the same glyph in the icon's square.
  std::vector<std::vector<gui::ClippedShape>> drawn;
  for (const char* icon : {"no_such_icon_anywhere", "also_missing"}) {
    gui::FrameDriver driver;
    const auto f = in_frame(driver, [&](Region& ui) { empty_state(ui, icon, "Empty", "Nothing.", {}, false); });
    std::vector<gui::ClippedShape> in_icon;
    for (const auto& s : f.shapes) {
      // Title and explanation are text shapes and are dropped; what remains is what the icon
      // painted.
      if (!std::holds_alternative<gui::shape::Text>(s.shape)) in_icon.push_back(s);
    }
    drawn.push_back(in_icon);
  }
  ASSERT_FALSE(drawn[0].empty()) << "the placeholder is painted";
  // The shapes are compared together with their clip rectangles, so the placeholder has to match
  // in place as well as in form.
  EXPECT_EQ(drawn[0], drawn[1]);
}

// ---- status lines ----

TEST(StatusLine, ToneColoursForEveryToneAndBothTokenSets) {
  for (const Tokens& base : {Tokens::light(), Tokens::dark()}) {
    TokensInForce force(base);
    struct Case {
      StatusTone tone;
      gui::Color want;
    };
    // Expected inks are built from the set of this round. Neutral takes text_dim as it is, while
    // the other three go through actions::tone_ink, which may replace a colour that is hard to
    // read.
    const std::vector<Case> cases{
        {StatusTone::Neutral, base.text_dim},
        {StatusTone::Warning, actions::tone_ink(base, base.warning)},
        {StatusTone::Error, actions::tone_ink(base, base.error)},
        {StatusTone::Success, actions::tone_ink(base, base.form_success)},
    };
    for (const Case& c : cases) {
      gui::FrameDriver driver;
      Response r;
      const auto f = in_frame(driver, [&](Region& ui) { r = status_line(ui, "Listening on 127.0.0.1:7311", c.tone); });
      const auto shown = all_of<gui::shape::Text>(f);
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].color, c.want) << static_cast<int>(c.tone);
      EXPECT_EQ(shown[0].galley->font.size, 12.5f);
      EXPECT_EQ(tone_colour(base, c.tone), c.want);
      // The name is a fixed prefix followed by the whole text. If nothing was published the
      // look-up is empty and cannot equal the response's rectangle.
      EXPECT_EQ(published_rect("dialog:status:Listening on 127.0.0.1:7311"), r.rect);
    }
  }
}

TEST(StatusLine, AnIllegibleToneGetsTheSubstituteInkNeutralNeverDoes) {
  Tokens t = Tokens::light();
  t.warning = theme::from_rgb(0xfff4c0);  // pale yellow on a light panel
  t.text_dim = theme::from_rgb(0xf0f0f0);
  TokensInForce force(t);
  EXPECT_NE(tone_colour(t, StatusTone::Warning), t.warning);
  EXPECT_EQ(tone_colour(t, StatusTone::Warning), actions::tone_ink(t, t.warning));
  // A contrast ratio of 4.5 to 1 is the usual minimum for body text. The pale yellow is replaced
  // to reach it, while the neutral ink, just as faint here, is passed through unchanged.
  EXPECT_GE(theme::contrast_ratio(tone_colour(t, StatusTone::Warning), t.panel), 4.5);
  EXPECT_EQ(tone_colour(t, StatusTone::Neutral), t.text_dim);
}

TEST(StatusLine, LongTextWrapsAndTwoLinesOfOneTextPublishOneNameTwice) {
  TokensInForce force(Tokens::light());
  gui::FrameDriver driver;
  Response first;
  Response second;
  const std::string problem = "The update could not be installed because the folder it lives in is read-only.";
  in_frame(driver, [&](Region& ui) {
    first = status_line(ui, problem, StatusTone::Error);
    second = status_line(ui, problem, StatusTone::Error);
  }, 150);
  EXPECT_LE(first.rect.width(), 150);
  // One row of this font could not be taller than 25 points, twice the font size, so the text must
  // have wrapped.
  EXPECT_GT(first.rect.height(), 2 * 12.5f);
  int count = 0;
  // Walks over all published entries, because a look-up by name gives back a single rectangle and
  // would hide the second line. Each match adds 1 to the count.
  registry::visit_rects([&](std::string_view name, const gui::Rect&) { count += name == "dialog:status:" + problem; });
  EXPECT_EQ(count, 2);
  EXPECT_GT(second.rect.min.y, first.rect.max.y);
}

}  // namespace
}  // namespace zorl::ui::sections
