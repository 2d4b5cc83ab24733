/*
 * Tests how preference fields are read, written and drawn. The FieldValues tests call the pure
 * conversion functions directly: a write returns the value to store, or nothing when no store is
 * needed. The later tests draw generated pages from one sample schema, mostly through `PageRun`,
 * which keeps state and values between frames and builds a new `Cx` for each. They then look at
 * published rects, painted outlines, the stored values and the list of changed keys.
 */
#include "zorl/ui/prefs_pages.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "ui_test_support.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/ui/prefs.hpp"
#include "zorl/ui/registry.hpp"

namespace zorl::ui::prefs {
namespace {

using gui::Vec2;
using product::prefs::Choice;
using product::prefs::Control;
using product::prefs::Def;
using product::prefs::Shown;
using theme::Tokens;
using test_support::TokensInForce;
using test_support::in_frame;
using test_support::published_rect;
namespace kind = product::prefs::kind;
namespace fv = field_values;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
// The two ends at which a number too large for a whole must stop.
constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t least = std::numeric_limits<std::int64_t>::min();

// Page and label are cut from the id at its first dot: "look.grid" gives page "look" and label
// "grid". Both are taken before `id` is moved from; moving it first would leave them to be cut
// from a moved-from string.
Field make(std::string id, std::string section, product::prefs::FieldKind k, Def def,
           Control control = Control::Auto) {
  Field f;
  f.page = id.substr(0, id.find('.'));
  f.label = id.substr(id.find('.') + 1);
  f.id = std::move(id);
  f.section = std::move(section);
  f.kind = std::move(k);
  f.default_value = std::move(def);
  f.control = control;
  return f;
}

// Each choice has the stored text first and the label second. The tests depend on the order: "s"
// is index 0 and the fallback, "l" is index 2.
kind::Choice sizes() { return kind::Choice{{Choice{"s", "Small"}, Choice{"m", "Medium"}, Choice{"l", "Large"}}}; }

// A page "look" with two sections, a hidden internal field and one of each kind.
PrefsEnv sample_env() {
  PrefsEnv env;
  env.schema.add_page({"look", "Look", "prefs_look", "How it looks", {"colour"}, 1});
  env.schema.add_page({"work", "Work", "prefs_work", "", {}, 2});
  // Appears only while `env.internal` is set. Tests use it to tell a field that exists but is
  // hidden from one that is unknown.
  Field internal = make("look.debug", "General", kind::Bool{}, Def::boolean(false));
  internal.shown_when = Shown::IfFlagA;
  // "look.scale" belongs to General but is added after the fields of Names, so a page that merely
  // started a section at each change would draw General twice.
  env.schema.add_fields({
      make("look.grid", "General", kind::Bool{}, Def::boolean(false)),
      make("look.size", "General", sizes(), Def::choice("m")),
      internal,
      make("look.name", "Names", kind::Text{3}, Def::text("")),
      make("look.count", "Names", kind::Whole{0, 10, 1, std::nullopt}, Def::whole(2)),
      make("look.scale", "General", kind::Number{1, 0.5, 4, 0.5, std::string(" %")}, Def::number(1)),
      make("work.speed", "Speed", kind::Number{0, 0, 100, 1, std::nullopt}, Def::number(50), Control::Slider),
  });
  return env;
}

TEST(FieldValues, EachKindReadsTheStoredValueAndWritesOnlyADifference) {
  using Stored = fv::Stored;
  // Booleans: absent reads false and stays absent until turned on.
  EXPECT_FALSE(fv::read_bool(std::nullopt));
  // A stored value of the wrong type reads like an absent one.
  EXPECT_FALSE(fv::read_bool(Stored(Value(std::string("yes")))));
  EXPECT_TRUE(fv::read_bool(Stored(Value(true))));
  EXPECT_EQ(fv::write_bool(std::nullopt, false), std::nullopt);
  EXPECT_EQ(fv::write_bool(std::nullopt, true), Value(true));
  // Turning a stored true off writes an explicit false; it does not go back to absent.
  EXPECT_EQ(fv::write_bool(Stored(Value(true)), false), Value(false));

  // Wholes: a number is truncated toward zero and saturates; NaN reads 0.
  struct WholeCase {
    Stored stored;
    std::int64_t read;
  };
  // 2.9 reads 2 and -2.9 reads -2, so the cut is toward zero and not downward. 1e30 is beyond the
  // 64-bit range (about 9.2e18) and stops at its end. A boolean is no number and reads 0.
  for (const WholeCase& c : {WholeCase{Value(std::int64_t{7}), 7}, WholeCase{Value(2.9), 2}, WholeCase{Value(-2.9), -2},
                             WholeCase{Value(1e30), most}, WholeCase{Value(-1e30), least}, WholeCase{Value(nan), 0},
                             WholeCase{std::nullopt, 0}, WholeCase{Value(true), 0}}) {
    EXPECT_EQ(fv::read_whole(c.stored), c.read);
    // Writing back what was read is no change, so a stored 2.9 shown as 2 stays 2.9 until someone
    // picks another whole.
    EXPECT_EQ(fv::write_whole(c.stored, c.read), std::nullopt);
  }
  // The stored 2.9 reads 2, so 3 differs and is stored as a whole.
  EXPECT_EQ(fv::write_whole(Stored(Value(2.9)), 3), Value(std::int64_t{3}));
  EXPECT_EQ(fv::write_whole(std::nullopt, 1), Value(std::int64_t{1}));

  // Numbers: a whole reads as a float; a NaN on either side is a difference.
  EXPECT_EQ(fv::read_number(Stored(Value(std::int64_t{4}))), 4.0);
  EXPECT_EQ(fv::read_number(std::nullopt), 0.0);
  EXPECT_EQ(fv::write_number(Stored(Value(1.5)), 1.5), std::nullopt);
  // A whole 2 equals 2.0, so its stored type is not converted by merely showing it.
  EXPECT_EQ(fv::write_number(Stored(Value(std::int64_t{2})), 2.0), std::nullopt);
  // Checked with has_value because NaN never equals itself, so comparing with an expected NaN
  // would fail even when one was written.
  EXPECT_TRUE(fv::write_number(Stored(Value(nan)), nan).has_value());
  EXPECT_EQ(fv::write_number(Stored(Value(nan)), 1.0), Value(1.0));
  EXPECT_TRUE(fv::write_number(Stored(Value(1.0)), nan).has_value());

  // Choices: an unknown or absent text is the first choice, and gets written as it.
  const kind::Choice k = sizes();
  EXPECT_EQ(fv::choice_index(k, Stored(Value(std::string("l")))), 2u);
  EXPECT_EQ(fv::choice_index(k, Stored(Value(std::string("xl")))), 0u);
  EXPECT_EQ(fv::choice_index(k, std::nullopt), 0u);
  // Choices compare the stored text, not the index: "xl" already reads as index 0, yet writing
  // index 0 replaces it with "s". The other kinds leave an equal reading alone.
  EXPECT_EQ(fv::write_choice(k, Stored(Value(std::string("xl"))), 0), Value(std::string("s")));
  EXPECT_EQ(fv::write_choice(k, Stored(Value(std::string("l"))), 2), std::nullopt);
  // An index past the end writes nothing, and neither does a kind without choices.
  EXPECT_EQ(fv::write_choice(k, Stored(Value(std::string("l"))), 9), std::nullopt);
  EXPECT_EQ(fv::write_choice(kind::Choice{}, std::nullopt, 0), std::nullopt);

  // Texts are cut by characters, not bytes.
  const kind::Text three{3};
  EXPECT_EQ(fv::read_text(std::nullopt), "");
  EXPECT_EQ(fv::write_text(three, std::nullopt, ""), std::nullopt);
  // Each of these characters takes two bytes in UTF-8. Four of them, eight bytes, are cut to three
  // characters, six bytes; a cut at three bytes would split the second one.
  EXPECT_EQ(fv::write_text(three, std::nullopt, "\u00e9\u00e9\u00e9\u00e9"), Value(std::string("\u00e9\u00e9\u00e9")));
  EXPECT_EQ(fv::write_text(three, Stored(Value(std::string("ab"))), "abcd"), Value(std::string("abc")));
  EXPECT_EQ(fv::write_text(three, Stored(Value(std::string("ab"))), "ab"), std::nullopt);
}

TEST(FieldValues, AnOnReleaseSliderHoldsWhileAButtonIsDownAndWritesOnceOnRelease) {
  Field held = make("look.zoom", "General", kind::Number{0, 0, 100, 1, std::nullopt}, Def::number(0), Control::Slider);
  held.on_release = true;
  Field live = held;
  live.on_release = false;
  // Frames of a drag: (value the slider returns, button down).
  struct Step {
    double returned;
    bool pressed;
  };
  // The live slider writes 10 and 20 at the first two steps, and the repeated 20 is no difference.
  // The held one writes nothing while the button is down, then 20 at the fourth step, the first
  // with the button up. The fifth step must not write again.
  const std::vector<Step> drag{{10, true}, {20, true}, {20, true}, {20, false}, {20, false}};
  for (const Field* f : {&held, &live}) {
    fv::Stored stored = Value(0.0);
    fv::SliderHold hold;
    std::vector<double> writes;
    std::vector<double> shown_values;
    for (const Step& s : drag) {
      // Showing comes before settling in each frame: `slider_shown` takes the held value if there
      // is one, and `slider_settle` updates the hold for the next frame. That is why the held
      // slider shows 0, 10, 20 while 0 is still stored.
      const fv::SliderShown shown = fv::slider_shown(*f, stored, hold);
      shown_values.push_back(shown.value);
      // The row returns what the frame's drag gives; with nothing new it hands back what it showed.
      const double returned = s.returned;
      if (auto w = fv::slider_settle(*f, shown, returned, s.pressed, hold)) {
        writes.push_back(std::get<double>(*w));
        // Fed back as a real page would do it, so the next frame compares with the value just
        // written.
        stored = *w;
      }
    }
    if (f->on_release) {
      EXPECT_EQ(writes, (std::vector<double>{20}));
      EXPECT_EQ(shown_values, (std::vector<double>{0, 10, 20, 20, 20}));
    } else {
      EXPECT_EQ(writes, (std::vector<double>{10, 20}));
    }
    // No hold may survive the drag, or the slider would go on showing it instead of the stored
    // value.
    EXPECT_FALSE(hold.field);
  }
  // A whole slider rounds half away from zero and saturates.
  const Field whole = make("look.n", "General", kind::Whole{0, 10, 1, std::nullopt}, Def::whole(0), Control::Slider);
  // Rounding 2.5 to the nearest even number would give 2, and flooring -2.5 plus a half would give
  // -2; both are excluded here.
  EXPECT_EQ(fv::slider_value(whole, 2.5), Value(std::int64_t{3}));
  EXPECT_EQ(fv::slider_value(whole, -2.5), Value(std::int64_t{-3}));
  EXPECT_EQ(fv::slider_value(whole, nan), Value(std::int64_t{0}));
  EXPECT_EQ(fv::slider_value(whole, 1e300), Value(most));
  EXPECT_EQ(fv::slider_value(held, 2.5), Value(2.5));
}

// What has to last from one frame to the next. Tests change the fields between draws, and `draw`
// copies them into that frame's context.
struct PageRun {
  PrefsEnv env = sample_env();
  PrefsState state;
  Values values;
  std::optional<std::vector<std::string>> hits;
  bool show_all = false;
  std::optional<std::string> highlight;
  double now = 0;
  std::vector<std::string> changed;

  gui::FrameResult draw(gui::FrameDriver& driver, std::string_view page = "look", float width = 520) {
    return in_frame(
        driver,
        [&](Region& ui) {
          Cx cx(state, values, env, now);
          cx.page = std::string(page);
          cx.hits = hits;
          cx.show_all = show_all;
          cx.highlight = highlight;
          generated(ui, cx, page);
          // Copied out because the context ends with the callback. It holds the keys written in
          // this frame alone, not those of earlier ones.
          changed = cx.changed;
        },
        width);
  }
};

// Meaningful right after a draw: the tests rely on names published by an earlier frame being gone.
bool published(std::string_view name) { return published_rect(name).has_value(); }

TEST(Generated, SectionsFieldsAndFactsFollowTheSchemaTheConditionAndTheFilter) {
  TokensInForce force(Tokens::light());
  gui::FrameDriver driver;
  PageRun p;
  // "Names" is also a section of the schema, while "About" exists only through its facts, in two
  // blocks that share the name.
  p.env.facts.push_back({"look", "Names", {{"Stored", "here"}}, "", {}, "", 255});
  p.env.facts.push_back({"look", "About", {{"Version", "1"}}, "", {}, "", 255});
  p.env.facts.push_back({"look", "About", {{"Build", "2"}}, "", {}, "", 255});
  p.draw(driver);
  for (const char* id : {"look.grid", "look.size", "look.name", "look.count", "look.scale"}) {
    EXPECT_TRUE(published(std::string("prefs:field:") + id)) << id;
  }
  EXPECT_FALSE(published("prefs:field:look.debug"));
  const auto general = published_rect("dialog:section:General");
  const auto names = published_rect("dialog:section:Names");
  const auto about = published_rect("dialog:section:About");
  ASSERT_TRUE(general && names && about);
  EXPECT_LT(general->min.y, names->min.y);
  EXPECT_LT(names->min.y, about->min.y);
  // Rows in schema order within their section: the number comes after the choice.
  EXPECT_LT(published_rect("prefs:field:look.size")->min.y, published_rect("prefs:field:look.scale")->min.y);
  // The scale field was added after the fields of Names, yet it must stand above that heading,
  // with the rest of General.
  EXPECT_LT(published_rect("prefs:field:look.scale")->max.y, names->min.y);

  // The internal build shows the hidden field.
  p.env.internal = true;
  p.draw(driver);
  EXPECT_TRUE(published("prefs:field:look.debug"));

  // A search keeps only its fields, hides the facts and skips sections left empty.
  p.hits = std::vector<std::string>{"look.count"};
  p.draw(driver);
  EXPECT_TRUE(published("prefs:field:look.count"));
  EXPECT_FALSE(published("prefs:field:look.grid"));
  EXPECT_FALSE(published("dialog:section:General"));
  EXPECT_FALSE(published("dialog:section:About"));
  // A matching page shows everything again.
  p.show_all = true;
  p.draw(driver);
  EXPECT_TRUE(published("prefs:field:look.grid"));
  EXPECT_TRUE(published("dialog:section:About"));

  // A page with nothing to show draws nothing.
  p.hits = std::vector<std::string>{};
  p.show_all = false;
  const gui::FrameResult empty = p.draw(driver);
  EXPECT_FALSE(published("dialog:section:General"));
  EXPECT_FALSE(published("dialog:section:Names"));
}

TEST(Generated, TheFirstSectionHasNoGapAndEveryLaterOne26Points) {
  TokensInForce force(Tokens::light());
  // The same one-section page drawn as the first section and as a later one.
  std::vector<float> heading_y;
  // Everything but the flag is equal in the two runs, so the difference between the heading
  // positions is the section gap alone.
  for (const bool first : {true, false}) {
    gui::FrameDriver driver;
    PageRun p;
    in_frame(driver, [&](Region& ui) {
      Cx cx(p.state, p.values, p.env, 0);
      cx.page = "work";
      cx.first_section = first;
      generated(ui, cx, "work");
    });
    const auto heading = published_rect("dialog:section:Speed");
    ASSERT_TRUE(heading);
    heading_y.push_back(heading->min.y);
  }
  EXPECT_FLOAT_EQ(heading_y[1] - heading_y[0], 26.0f);
  // On a page of two sections the second stands 26 points (and the item gap) below the first's body.
  gui::FrameDriver driver;
  PageRun p;
  p.draw(driver);
  const auto names = published_rect("dialog:section:Names");
  // The last row of General, so its bottom edge is where that section's body ends.
  const auto scale = published_rect("prefs:field:look.scale");
  ASSERT_TRUE(names && scale);
  // A lower bound, because the item gap comes on top of the 26 points.
  EXPECT_GE(names->min.y - scale->max.y, 26.0f);
}

TEST(Control, DrawingWritesOnlyWhatTheRulesSay) {
  TokensInForce force(Tokens::light());
  gui::FrameDriver driver;
  PageRun p;
  // Absent booleans, wholes and numbers stay absent; a choice text no choice has becomes
  // the first choice; a text longer than allowed is kept until edited.
  p.values.values["look.size"] = std::string("huge");
  p.values.values["look.name"] = std::string("abcdef");
  p.draw(driver);
  // The name is over its limit of 3 as well but must not be listed: drawing alone does not shorten
  // a text.
  EXPECT_EQ(p.changed, (std::vector<std::string>{"look.size"}));
  EXPECT_EQ(p.values.get("look.size"), Value(std::string("s")));
  EXPECT_FALSE(p.values.get("look.grid"));
  EXPECT_FALSE(p.values.get("look.count"));
  EXPECT_FALSE(p.values.get("look.scale"));
  // The repaired choice now matches, so a second frame finds nothing to write. Without this the
  // page would report a change in each frame.
  p.draw(driver);
  EXPECT_TRUE(p.changed.empty());
}

TEST(Control, ATextFieldIsATextInputNodeAndStoresTypedTextCutToItsLength) {
  TokensInForce force(Tokens::light());
  gui::FrameDriver driver;
  PageRun p;
  p.draw(driver);
  const auto rect = published_rect("prefs:field:look.name");
  ASSERT_TRUE(rect);
  // `input` points into the tree of the frame just drawn, so it is checked before further frames
  // are drawn.
  const gui::AccessTree& tree = driver.ctx().last_access_tree();
  const gui::AccessNode* input = nullptr;
  for (const gui::AccessNode& n : tree.nodes) {
    if (n.role == gui::Role::TextInput && n.label == "name") input = &n;
  }
  ASSERT_NE(input, nullptr);
  // Click into the field's control column and type past the limit of 3.
  const Vec2 at{rect->max.x - 20, (rect->min.y + rect->max.y) / 2};
  // The click has to complete over several frames to give the input the focus; text typed without
  // it would go nowhere.
  driver.move_to(at);
  p.draw(driver);
  driver.press();
  p.draw(driver);
  driver.release();
  p.draw(driver);
  driver.text("abcdef");
  p.draw(driver);
  p.draw(driver);
  EXPECT_EQ(p.values.get("look.name"), Value(std::string("abc")));
}

TEST(FieldRow, AFlashOutlinesTwoPointsAndScrollsOnceAHighlightOnePoint) {
  TokensInForce force(Tokens::light());
  gui::FrameDriver driver;
  PageRun p;
  // Collects the widths of outlines that look like a field's flash or highlight: primary colour,
  // no fill, stroke outside the rect. The other conditions keep controls that use the primary
  // colour in another way out of the count.
  const auto outlines = [](const gui::FrameResult& f) {
    std::vector<float> widths;
    for (const gui::shape::Rect& r : test_support::all_of<gui::shape::Rect>(f)) {
      if (r.stroke.width > 0 && r.stroke.color == Tokens::light().form_primary && r.fill.a == 0 &&
          r.stroke_kind == gui::StrokeKind::Outside) {
        widths.push_back(r.stroke.width);
      }
    }
    return widths;
  };
  EXPECT_TRUE(outlines(p.draw(driver)).empty());

  // The flash starts at time 0. The frames at 0.5 and 0.8 fall within it and the one at 1.3 comes
  // after its end.
  open_result(p.state, 0, "look", "look.count");
  p.now = 0.5;
  gui::FrameResult f = p.draw(driver);
  EXPECT_EQ(outlines(f), (std::vector<float>{2}));
  EXPECT_TRUE(p.state.flash_scrolled);
  // A delay of 0 asks for another frame at once, so the flash can run out without any input.
  EXPECT_EQ(f.output.repaint_after, 0);
  const auto row = published_rect("prefs:field:look.count");
  ASSERT_TRUE(row);
  bool around_row = false;
  for (const gui::shape::Rect& r : test_support::all_of<gui::shape::Rect>(f)) {
    // The outline goes around the row's published rect grown by 3 points, not around the rect
    // itself.
    around_row = around_row || (r.stroke.width == 2 && r.rect == gui::expanded(*row, 3));
  }
  EXPECT_TRUE(around_row);
  // The next frame still outlines but asks no scroll again.
  p.now = 0.8;
  EXPECT_EQ(outlines(p.draw(driver)), (std::vector<float>{2}));
  EXPECT_TRUE(p.state.flash_scrolled);
  p.now = 1.3;
  f = p.draw(driver);
  EXPECT_TRUE(outlines(f).empty());

  // Set once the flash is over, so the single outline of width 1 can only come from the highlight.
  p.highlight = "look.grid";
  f = p.draw(driver);
  EXPECT_EQ(outlines(f), (std::vector<float>{1}));
}

TEST(Slider, DraggingAnOnReleaseSliderStoresOnceWhenThePointerIsReleased) {
  TokensInForce force(Tokens::light());
  for (const bool on_release : {true, false}) {
    gui::FrameDriver driver;
    PageRun p;
    for (Field& f : p.env.schema.fields) {
      // Changes this run's own copy of the schema; the next round starts from a new `PageRun`.
      if (f.id == "work.speed") f.on_release = on_release;
    }
    // Stored explicitly, so the value can be read during the drag and compared with 50 in both
    // rounds.
    p.values.values["work.speed"] = 50.0;
    p.draw(driver, "work");
    const auto track = published_rect("dialog:slider_track:speed");
    ASSERT_TRUE(track);
    const float y = (track->min.y + track->max.y) / 2;
    const float mid = (track->min.x + track->max.x) / 2;
    // One entry for each frame from the press on: the press, three moves, the release and one
    // frame after it, six in all.
    std::vector<std::vector<std::string>> changes;
    driver.move_to({mid, y});
    p.draw(driver, "work");
    driver.press();
    p.draw(driver, "work");
    changes.push_back(p.changed);
    for (const float dx : {20.0f, 40.0f, 60.0f}) {
      driver.move_to({mid + dx, y});
      p.draw(driver, "work");
      changes.push_back(p.changed);
    }
    EXPECT_EQ(p.values.get("work.speed").has_value(), true);
    const double while_dragging = p.values.number("work.speed");
    driver.release();
    p.draw(driver, "work");
    changes.push_back(p.changed);
    p.draw(driver, "work");
    changes.push_back(p.changed);
    const double after = p.values.number("work.speed");
    EXPECT_GT(after, 50.0);
    std::size_t writes = 0;
    for (const auto& c : changes) writes += c.size();
    if (on_release) {
      EXPECT_EQ(while_dragging, 50.0);
      EXPECT_EQ(writes, 1u);
      // With six entries this is index 4, the frame of the release. The frame after it must not
      // store again, which the count of one proves.
      EXPECT_EQ(changes[changes.size() - 2], (std::vector<std::string>{"work.speed"}));
      EXPECT_FALSE(p.state.pending_slider);
    } else {
      EXPECT_GT(while_dragging, 50.0);
      // Each of the three moves changes the value and writes. The bound is open above because the
      // press itself may also write.
      EXPECT_GE(writes, 3u);
    }
  }
}

TEST(Paragraphs, PublishFieldsNamesOnlyTheShownKeys) {
  TokensInForce force(Tokens::light());
  gui::FrameDriver driver;
  PrefsEnv env = sample_env();
  PrefsState state;
  Values values;
  in_frame(driver, [&](Region& ui) {
    Cx cx(state, values, env, 0);
    prefs_pages::item(ui, "Title", "Some words that explain.");
    // Three keys for three outcomes: a shown field, one hidden because `internal` is off, and one
    // the schema does not have. The same rect is offered for all of them, so only the key decides
    // what gets published.
    prefs_pages::publish_fields(cx, {"look.grid", "look.debug", "look.nothing"}, {{0, 0}, {10, 10}});
  });
  EXPECT_TRUE(published("prefs:field:look.grid"));
  EXPECT_FALSE(published("prefs:field:look.debug"));
  EXPECT_FALSE(published("prefs:field:look.nothing"));
}

}  // namespace
}  // namespace zorl::ui::prefs
