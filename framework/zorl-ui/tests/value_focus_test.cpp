// The numeric edit on the headless host: a number committed unchanged stays exact, the
// shown record's lifetime over passes, the wheel turned into arrow presses by a language,
// the value-focus note, and the partly typed unit note as a sequence over its rules.
#include "zorl/ui/value_focus.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "zorl/gui/frame_driver.hpp"
#include "zorl/ui/expr.hpp"

namespace zorl::ui::value_focus {
namespace {

using gui::FrameDriver;
using gui::Key;

// One number field at the top left with another below it to take the focus away.
struct Form {
  double value = 10.123456;
  double other = 0;
  gui::DragValue drag;
  Response response;
  WidgetId expected_id;  // the region's next automatic id before the field was drawn
  std::function<void(Region&)> before;  // runs first in each frame

  Form() {
    drag.speed = 0.01;
    drag.max_decimals = 2;
  }
  void operator()(Region& root) {
    if (before) before(root);
    auto column = root.child_at({{0, 0}, {300, 400}}, gui::Layout::down());
    expected_id = column->next_auto_id();
    response = add_plain_number(*column, value, drag, fields::parse_number);
    gui::DragValue plain;
    (void)add_plain_number(*column, other, plain, fields::parse_number);
  }
  const Shown* shown(FrameDriver& d) const { return d.ctx().memory().find_temp<Shown>(shown_id(response.id)); }
};

// Tab from nothing focused reaches the field, which turns into its text edit.
void focus_by_tab(FrameDriver& d, Form& f) {
  d.frame(std::ref(f));
  d.tap(Key::Tab, std::ref(f));
  d.frame(std::ref(f));
  ASSERT_TRUE(d.ctx().has_focus(f.response.id));
}

TEST(AddNumber, TheFieldTakesTheRegionsNextAutomaticId) {
  FrameDriver d;
  Form f;
  d.frame(std::ref(f));
  EXPECT_EQ(f.response.id, f.expected_id);
  focus_by_tab(d, f);
  EXPECT_EQ(f.response.id, f.expected_id);
  ASSERT_NE(f.shown(d), nullptr);  // the record is found under the drag value's own id
  EXPECT_EQ(f.shown(d)->text, "10.12");
  ASSERT_NE(d.ctx().memory().find_temp<WidgetId>(value_focus_id()), nullptr);
  EXPECT_EQ(*d.ctx().memory().find_temp<WidgetId>(value_focus_id()), f.response.id);
}

// The plain number field formats with its region's style, and the shown record holds
// that text, so committing it keeps the exact value.
TEST(AddNumber, PlainNumbersTakeTheStylesNumberText) {
  FrameDriver d;
  Form f;
  f.before = [](Region& root) {
    root.style_mut().number_formatter = std::make_shared<const gui::NumberFormatter>(
        [](double v, std::size_t lo, std::size_t hi) { return "~" + gui::number_text(v, lo, hi); });
  };
  focus_by_tab(d, f);
  ASSERT_NE(f.shown(d), nullptr);
  EXPECT_EQ(f.shown(d)->text, "~10.12");
  d.tap(Key::Enter, std::ref(f));
  d.frame(std::ref(f));
  const gui::AccessNode* node = d.ctx().last_access_tree().find(f.response.id);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->value, "~10.12");
  EXPECT_EQ(f.value, 10.123456);
}

// Committing what the field showed keeps the number behind it, whatever else was typed
// in between, as long as the text typed last is the text first shown.
TEST(AddNumber, CommittingTheShownTextKeepsTheExactValue) {
  struct Case {
    const char* name;
    std::function<void(FrameDriver&, Form&)> type;
    double want;
  };
  const Case cases[] = {
      {"nothing typed", [](FrameDriver&, Form&) {}, 10.123456},
      {"blanks around it",
       [](FrameDriver& d, Form& f) {
         d.tap(Key::Home, std::ref(f));
         d.text("  ").frame(std::ref(f));
         d.tap(Key::End, std::ref(f));
         d.text(" ").frame(std::ref(f));
       },
       10.123456},
      {"12, then the first text back",
       [](FrameDriver& d, Form& f) {
         d.text("12").frame(std::ref(f));
         EXPECT_EQ(f.value, 12);
         d.tap(Key::Backspace, std::ref(f));
         d.text("0.12").frame(std::ref(f));
       },
       10.123456},
      {"another text is read as typed", [](FrameDriver& d, Form& f) { d.text("10.1").frame(std::ref(f)); }, 10.1},
  };
  for (const Case& c : cases) {
    FrameDriver d;
    Form f;
    focus_by_tab(d, f);
    c.type(d, f);
    d.tap(Key::Enter, std::ref(f));
    d.frame(std::ref(f));
    EXPECT_FALSE(d.ctx().has_focus(f.response.id)) << c.name;
    EXPECT_EQ(f.value, c.want) << c.name;
  }
}

// A value changed from outside while the field has the focus becomes the shown record,
// so committing its text keeps that value.
TEST(AddNumber, AValueSetFromOutsideWhileFocusedIsRecorded) {
  FrameDriver d;
  Form f;
  focus_by_tab(d, f);
  f.value = 7;
  d.frame(std::ref(f));
  ASSERT_NE(f.shown(d), nullptr);
  EXPECT_EQ(f.shown(d)->text, "7");
  EXPECT_EQ(f.shown(d)->value, 7);
  EXPECT_EQ(f.shown(d)->typed, std::nullopt);
  d.tap(Key::Enter, std::ref(f));
  EXPECT_EQ(f.value, 7);
}

// After the focus leaves, the record lives 2 more passes after its last refresh and the
// first call 3 passes after it removes it.
TEST(AddNumber, TheShownRecordOutlivesTheFocusByTwoPasses) {
  FrameDriver d;
  Form f;
  focus_by_tab(d, f);
  d.frame(std::ref(f));
  std::uint64_t refreshed = f.shown(d)->pass;
  EXPECT_EQ(refreshed, d.ctx().pass());
  d.tap(Key::Tab, std::ref(f));  // to the other field
  struct Seen {
    std::uint64_t pass;
    bool focused;
    bool present;
  };
  std::vector<Seen> seen;
  for (int i = 0; i < 6; ++i) {
    d.frame(std::ref(f));
    seen.push_back({d.ctx().pass(), d.ctx().has_focus(f.response.id), f.shown(d) != nullptr});
    if (seen.back().focused && f.shown(d) != nullptr) refreshed = f.shown(d)->pass;
  }
  bool gone = false;
  for (const Seen& s : seen) {
    ASSERT_FALSE(s.focused);
    EXPECT_EQ(s.present, s.pass <= refreshed + 2) << s.pass << " after " << refreshed;
    gone = gone || !s.present;
  }
  EXPECT_TRUE(gone);
}

// The pure rules: a stale record does not stand for its value, and the reader uses any
// record, however old.
TEST(ShownRules, FreshnessForTheFormatterAnyRecordForTheReader) {
  gui::Memory records;
  const WidgetId field = WidgetId::named("f");
  EXPECT_EQ(after_format({records, field, 5, false}, "1.00", 1), "1.00");
  EXPECT_EQ(records.find_temp<Shown>(shown_id(field)), nullptr);  // unfocused: nothing written
  EXPECT_EQ(after_format({records, field, 5, true}, "1.00", 1.004), "1.00");
  EXPECT_EQ(*records.find_temp<Shown>(shown_id(field)), (Shown{std::nullopt, "1.00", 1.004, 5}));
  // The next pass still stands for the value; two passes on it is written afresh.
  (void)after_format({records, field, 6, true}, "1.00", 1.004);
  EXPECT_EQ(records.find_temp<Shown>(shown_id(field))->pass, 5u);
  (void)after_format({records, field, 7, true}, "1.00", 1.004);
  EXPECT_EQ(records.find_temp<Shown>(shown_id(field))->pass, 7u);

  int read = 0;
  const Reader reader = [&](std::string_view t) {
    ++read;
    return fields::parse_number(t);
  };
  EXPECT_EQ(read_through(records, field, " 1.00\t", reader), 1.004);
  EXPECT_EQ(read, 0);
  EXPECT_EQ(read_through(records, field, "2", reader), 2);
  EXPECT_EQ(records.find_temp<Shown>(shown_id(field))->typed, 2);
  EXPECT_EQ(read_through(records, field, "x", reader), std::nullopt);
  EXPECT_EQ(records.find_temp<Shown>(shown_id(field))->typed, std::nullopt);
  EXPECT_EQ(read_through(records, WidgetId::named("g"), "1.00", reader), 1);
  // A typed value equal to the formatted one is fresh as well.
  (void)read_through(records, field, "3", reader);
  (void)after_format({records, field, 8, true}, "3.00", 3);
  EXPECT_EQ(records.find_temp<Shown>(shown_id(field))->text, "1.00");
}

TEST(ShownRules, HoveredIncludesTheEdges) {
  const Rect r{{10, 10}, {50, 30}};
  struct Case {
    std::optional<Rect> rect;
    std::optional<Vec2> pointer;
    bool want;
  };
  const Case cases[] = {{r, Vec2{50, 20}, true},  {r, Vec2{10, 10}, true}, {r, Vec2{50.01f, 20}, false},
                        {r, Vec2{30, 30}, true},  {r, Vec2{30, 9}, false}, {std::nullopt, Vec2{30, 20}, false},
                        {r, std::nullopt, false}};
  for (const Case& c : cases) EXPECT_EQ(hovered(c.rect, c.pointer), c.want);
}

// A language of fixed wheel steps over a hovered field that records what the field told
// it; the rest is the built-in language's.
struct Wheel final : fields::Expressions {
  expr::Language base;
  std::int64_t steps = 0;
  mutable std::vector<bool> hovered;
  std::int64_t wheel_steps(Region&, const WidgetId&, bool over) const override {
    hovered.push_back(over);
    return over ? steps : 0;
  }
  bool is_literal(std::string_view t) const override { return base.is_literal(t); }
  bool is_unit(std::string_view t) const override { return base.is_unit(t); }
  bool unit_is_prefix(std::string_view t) const override { return base.unit_is_prefix(t); }
  bool complete(Region& r, const Response& p, std::string& t) const override { return base.complete(r, p, t); }
  fields::UnitScale unit_scale(std::string_view u) const override { return base.unit_scale(u); }
  std::string length_number(double mm, std::string_view u, std::uint8_t d) const override {
    return base.length_number(mm, u, d);
  }
  std::optional<double> parse_length_mm(std::string_view t, double f) const override {
    return base.parse_length_mm(t, f);
  }
  double scrub_step(Region& r, const WidgetId& id, double v) const override { return base.scrub_step(r, id, v); }
};

int arrow_presses(const std::vector<gui::InputEvent>& events, Key key) {
  int n = 0;
  for (const gui::InputEvent& e : events) {
    const auto* k = std::get_if<gui::event::Key>(&e);
    if (k != nullptr && k->key == key && k->physical_key == key && k->pressed && !k->repeat && !k->modifiers.any()) ++n;
  }
  return n;
}

TEST(AddNumber, WheelStepsBecomeArrowPressesBeforeTheDragValue) {
  struct Case {
    std::int64_t steps;
    int up, down;
  };
  const Case cases[] = {{250, 100, 0}, {-3, 0, 3}, {0, 0, 0}, {-1000, 0, 100}};
  for (const Case& c : cases) {
    FrameDriver d;
    auto wheel = std::make_shared<Wheel>();
    wheel->steps = c.steps;
    fields::install_expressions(d.ctx(), wheel);
    std::vector<gui::InputEvent> left;
    Form f;
    const auto ui = [&](Region& root) {
      f(root);
      left = root.ctx().events();
    };
    // The pointer already lies over it, but a field drawn the first time is never hovered.
    d.move_to({20, 10}).frame(ui);
    EXPECT_EQ(wheel->hovered, (std::vector<bool>{false, false}));
    // On the right edge of last pass's rectangle: over the field. Unfocused, the presses
    // stay in the frame's events.
    d.move_to({f.response.rect.max.x, gui::centre_of(f.response.rect).y}).frame(ui);
    EXPECT_EQ(wheel->hovered, (std::vector<bool>{false, false, true, false}));
    EXPECT_EQ(arrow_presses(left, Key::Up), c.up) << c.steps;
    EXPECT_EQ(arrow_presses(left, Key::Down), c.down) << c.steps;
    EXPECT_EQ(f.value, 10.123456);
  }
  // Focused, the drag value takes them as its steps.
  FrameDriver d;
  auto wheel = std::make_shared<Wheel>();
  wheel->steps = 250;
  fields::install_expressions(d.ctx(), wheel);
  Form f;
  f.value = 0;
  f.drag.speed = 1;
  focus_by_tab(d, f);
  d.move_to(gui::centre_of(f.response.rect)).frame(std::ref(f));
  EXPECT_EQ(f.value, 100);
}

TEST(AddNumber, TheBuiltInLanguageInjectsNothing) {
  FrameDriver d;
  fields::install_expressions(d.ctx(), std::make_shared<const expr::Language>());
  Form f;
  std::vector<gui::InputEvent> left;
  const auto ui = [&](Region& root) {
    f(root);
    left = root.ctx().events();
  };
  d.frame(ui);
  d.move_to(gui::centre_of(f.response.rect)).scroll({0, 3}).frame(ui);
  EXPECT_EQ(arrow_presses(left, Key::Up) + arrow_presses(left, Key::Down), 0);
}

// ---- the partly typed unit ----

TEST(NumericEdit, PartialUnitsWithTheBuiltInLanguage) {
  const expr::Language language;
  struct Case {
    const char* text;
    bool want;
  };
  const Case cases[] = {
      {"12 m", true},    {"12m", true},     {"2.5m", true},    {"(1+2) c", true}, {"3 i", true},
      {"12 mm", false},  {"m", false},      {"x m", false},    {"12", false},     {"12 in", false},
      {"12\u2033", false}, {"12 q", false}, {"", false},       {"1_m", false},    {"\u0661\u0662m", false},
  };
  for (const Case& c : cases) EXPECT_EQ(ends_in_partial_unit(c.text, language), c.want) << c.text;
}

// The note over a sequence of frames, each one call of the rules.
TEST(NumericEdit, NoteOverASequenceOfFrames) {
  const expr::Language language;
  const WidgetId a = WidgetId::named("a");
  const WidgetId b = WidgetId::named("b");
  struct Step {
    const char* name;
    WidgetId field;
    bool typing;
    bool with_language;
    std::optional<std::string> text;
    bool changed;
    std::optional<NumericEdit> want;
  };
  const Step steps[] = {
      {"12 m typed", a, true, true, "12 m", true, NumericEdit{"12 m", a, 1, 1}},
      {"the same text keeps its time", a, true, true, "12 m", false, NumericEdit{"12 m", a, 1, 2}},
      {"no text stands for the note's", a, true, true, std::nullopt, false, NumericEdit{"12 m", a, 1, 3}},
      {"12 mm is a whole unit", a, true, true, "12 mm", true, std::nullopt},
      {"2.5m", a, true, true, "2.5m", true, NumericEdit{"2.5m", a, 5, 5}},
      {"(1+2) c", a, true, true, "(1+2) c", true, NumericEdit{"(1+2) c", a, 6, 6}},
      {"B drawn unfocused leaves A's note", b, false, true, "12", false, NumericEdit{"(1+2) c", a, 6, 6}},
      {"B typed into without a unit removes it", b, true, true, "12", true, std::nullopt},
      {"B's 4 c", b, true, true, "4 c", true, NumericEdit{"4 c", b, 9, 9}},
      {"a different text unchanged removes it", b, true, true, "4 i", false, std::nullopt},
      {"no text and no note: nothing", b, true, true, std::nullopt, false, std::nullopt},
      {"m alone", a, true, true, "m", true, std::nullopt},
      {"8 c again", a, true, true, "8 c", true, NumericEdit{"8 c", a, 13, 13}},
      {"x m", a, true, true, "x m", true, std::nullopt},
      {"8 c once more", a, true, true, "8 c", true, NumericEdit{"8 c", a, 15, 15}},
      {"Enter, or the focus lost", a, false, true, "8 c", false, std::nullopt},
      {"8 c after Enter", a, true, true, "8 c", true, NumericEdit{"8 c", a, 17, 17}},
      {"no language", a, true, false, "8 c", true, std::nullopt},
  };
  gui::Memory records;
  std::uint64_t pass = 0;
  for (const Step& s : steps) {
    ++pass;
    EditState state;
    state.typing = s.typing;
    state.language = s.with_language ? &language : nullptr;
    state.time = static_cast<double>(pass);
    state.pass = pass;
    note_numeric_edit(records, s.field, state, s.text ? std::optional<std::string_view>(*s.text) : std::nullopt,
                      s.changed);
    const NumericEdit* got = records.find_temp<NumericEdit>(numeric_edit_id());
    EXPECT_EQ(got != nullptr ? std::optional<NumericEdit>(*got) : std::nullopt, s.want) << s.name;
  }
}

}  // namespace
}  // namespace zorl::ui::value_focus
