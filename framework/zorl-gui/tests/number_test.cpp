// Number widgets on the headless host: the drag value's calling contract frame by frame
// (formatter, parser, clamping, the text mode and how it ends, arrow steps), the slider's
// mapping, smart aim, steps and clamping, and the standard number text.
#include "zorl/gui/number.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "zorl/gui/frame_driver.hpp"

namespace zorl::gui {
namespace {

const WidgetId drag_id = WidgetId::named("drag");
const WidgetId other_id = WidgetId::named("other");
const Rect other_rect{{10, 300}, {100, 320}};

// A drag value whose formatter and parser record every call.
struct Field {
  double value = 10.5;
  DragValue drag;
  std::vector<double> formatted;
  std::vector<std::string> parsed;
  std::optional<double> answer_override;  // what the parser answers instead of reading
  Response response;
  std::vector<InputEvent> left_over;  // what later code in the frame still sees

  Field() {
    drag.id = drag_id;
    drag.speed = 0.5;
    drag.min = 0;
    drag.max = 50;
    drag.max_decimals = 2;
    drag.formatter = [this](double v, std::size_t, std::size_t) {
      formatted.push_back(v);
      return number_text(v, 0, 2);
    };
    drag.parser = [this](std::string_view t) -> std::optional<double> {
      parsed.emplace_back(t);
      return read_plain_number(t);
    };
  }
  void operator()(Region& root) {
    formatted.clear();
    parsed.clear();
    response = drag_value(root, value, drag);
    root.interact(other_id, other_rect, Sense::clicks());
    left_over = root.ctx().events();
  }
};

// Runs a frame and answers whether the parser was called in it: the text mode.
bool editing(FrameDriver& d, Field& f) {
  d.frame(std::ref(f));
  return !f.parsed.empty();
}

TEST(DragValue, FormatterEveryFrameParserOnlyWhileEditing) {
  FrameDriver d;
  Field f;
  d.frame(std::ref(f));
  EXPECT_EQ(f.formatted, std::vector<double>{10.5});
  EXPECT_TRUE(f.parsed.empty());
  EXPECT_FALSE(f.response.changed);
  const AccessNode* node = d.ctx().last_access_tree().find(drag_id);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->role, Role::SpinButton);
  EXPECT_EQ(node->value, "10.5");

  // A click without a drag enters text mode with the formatter's text, all selected.
  d.click(centre_of(f.response.rect), std::ref(f));
  ASSERT_TRUE(editing(d, f));
  EXPECT_EQ(f.formatted.size(), 1u);
  EXPECT_EQ(f.parsed, std::vector<std::string>{"10.5"});
  EXPECT_FALSE(f.response.changed);

  // Typing replaces the selection; the parser reads it that frame and the value moves.
  d.text("7");
  d.frame(std::ref(f));
  EXPECT_EQ(f.parsed, std::vector<std::string>{"7"});
  EXPECT_EQ(f.value, 7);
  EXPECT_TRUE(f.response.changed);
  EXPECT_TRUE(d.ctx().last_response(drag_id)->changed);

  // The parser runs again in a frame without input; the same number is no change.
  d.frame(std::ref(f));
  EXPECT_EQ(f.parsed, std::vector<std::string>{"7"});
  EXPECT_EQ(f.formatted.size(), 1u);
  EXPECT_FALSE(f.response.changed);

  // A number beyond the range is held to it; a text that does not read changes nothing.
  d.text("9");
  d.frame(std::ref(f));
  EXPECT_EQ(f.value, 50);
  EXPECT_TRUE(f.response.changed);
  d.text("x");
  d.frame(std::ref(f));
  EXPECT_EQ(f.parsed.back(), "79x");
  EXPECT_EQ(f.value, 50);
  EXPECT_FALSE(f.response.changed);

  // Enter ends the edit and the focus; afterwards the parser is not called.
  d.tap(Key::Enter, std::ref(f));
  EXPECT_NE(d.ctx().focused_id(), drag_id);
  EXPECT_FALSE(editing(d, f));
  EXPECT_EQ(f.formatted, std::vector<double>{50});
}

// Every click into the field selects its whole text, not only the first: a person types
// a new number over the old one, and a cursor kept from the last edit would put the
// digits into the old number instead (7 then 3 read 73, held to the range).
TEST(DragValue, EveryClickSelectsTheWholeText) {
  FrameDriver d;
  Field f;
  d.frame(std::ref(f));
  for (const char* typed : {"7", "3", "12"}) {
    d.click(centre_of(f.response.rect), std::ref(f));
    ASSERT_TRUE(editing(d, f)) << typed;
    d.text(typed);
    d.frame(std::ref(f));
    EXPECT_EQ(f.parsed.back(), typed);
    EXPECT_EQ(f.value, std::stod(typed));
    d.tap(Key::Enter, std::ref(f));
    EXPECT_FALSE(editing(d, f)) << typed;
  }
}

TEST(DragValue, KeyboardFocusEntersTextModeAndFocusLossEndsIt) {
  struct Case {
    const char* name;
    Key leave;
  };
  const Case cases[] = {{"Tab", Key::Tab}, {"Escape", Key::Escape}};
  for (const Case& c : cases) {
    FrameDriver d;
    Field f;
    d.frame(std::ref(f));
    d.tap(Key::Tab, std::ref(f));
    EXPECT_EQ(d.ctx().focused_id(), drag_id) << c.name;
    EXPECT_TRUE(editing(d, f)) << c.name;
    d.text("3");
    d.frame(std::ref(f));
    EXPECT_EQ(f.value, 3) << c.name;
    d.tap(c.leave, std::ref(f));
    EXPECT_FALSE(editing(d, f)) << c.name;
    EXPECT_EQ(f.value, 3) << c.name;
  }
}

// Up and Down without modifiers step by the speed, in both states, and are taken from
// the frame; other arrows and modified ones are left to later code.
TEST(DragValue, PlainArrowsStepAndAreTaken) {
  FrameDriver d;
  Field f;
  d.frame(std::ref(f));
  d.tap(Key::Tab, std::ref(f));
  ASSERT_TRUE(editing(d, f));
  d.key(Key::Up, true);
  d.frame(std::ref(f));
  EXPECT_EQ(f.value, 11);
  EXPECT_TRUE(f.response.changed);
  EXPECT_TRUE(f.left_over.empty());
  d.key(Key::Up, false);
  d.frame(std::ref(f));
  // The text follows the stepped number: typing now appends to it.
  d.key(Key::Down, true);
  d.frame(std::ref(f));
  d.key(Key::Down, false);
  d.frame(std::ref(f));
  EXPECT_EQ(f.value, 10.5);
  EXPECT_EQ(f.parsed.back(), "10.5");

  d.key(Key::Up, true, Modifiers{.shift = true});
  d.frame(std::ref(f));
  EXPECT_EQ(f.value, 10.5);
  ASSERT_EQ(f.left_over.size(), 1u);
  d.key(Key::Up, false);
  d.frame(std::ref(f));

  // At the range's end a step is held to it.
  f.value = 49.8;
  d.frame(std::ref(f));
  d.tap(Key::Up, std::ref(f));
  EXPECT_EQ(f.value, 50);
}

// While the person types, a caller that puts the number back changed leaves the typed
// text alone, whether it differs below the decimals shown (a length stored through
// inches, a size measured again from the resized shapes) or visibly (the caller's own
// correction). Rewriting it restarts the edit, which then loses the frame's keys: the
// Enter typed straight after the number did not end the edit.
TEST(DragValue, TheCallersCopyOfTheTypedNumber) {
  struct Case {
    const char* name;
    double (*store)(double);  // what the caller keeps of a number the field changed
    const char* text;         // the text the field then holds
    double value;             // and the number after the edit
  };
  const Case cases[] = {
      {"kept as given", [](double v) { return v; }, "2.1", 2.1},
      {"a rounding error above", [](double v) { return std::nextafter(v, 100.0); }, "2.1", std::nextafter(2.1, 100.0)},
      {"a rounding error below", [](double v) { return v * (1 - 1e-15); }, "2.1", 2.1 * (1 - 1e-15)},
      {"below the decimals shown", [](double v) { return v + 0.001; }, "2.1", 2.101},
      {"visibly changed", [](double v) { return v + 1; }, "2.1", 3.1},
  };
  for (const Case& c : cases) {
    FrameDriver d;
    Field f;
    // Fixed decimals, as a length shows: the text typed differs from the one written.
    f.drag.formatter = [](double v, std::size_t, std::size_t) { return number_text(v, 2, 2); };
    d.frame(std::ref(f));
    d.click(centre_of(f.response.rect), std::ref(f));
    ASSERT_TRUE(editing(d, f)) << c.name;
    const auto frame = [&](Region& root) {
      f(root);
      if (f.response.changed) f.value = c.store(f.value);
    };
    d.text("2.1");
    d.frame(frame);
    EXPECT_TRUE(f.response.changed) << c.name;
    // Frames go by: the text settles and nothing is reported changed again.
    std::size_t changes = 0;
    for (int i = 0; i < 4; ++i) {
      d.frame(frame);
      changes += f.response.changed ? 1 : 0;
    }
    EXPECT_EQ(f.parsed.back(), c.text) << c.name;
    EXPECT_EQ(f.value, c.value) << c.name;
    EXPECT_EQ(changes, 0u) << c.name;
    // Enter straight after typing ends the edit and keeps the caller's number.
    d.text("2");
    d.frame(frame);
    d.tap(Key::Enter, frame);
    EXPECT_NE(d.ctx().focused_id(), drag_id) << c.name;
    EXPECT_FALSE(editing(d, f)) << c.name;
    EXPECT_EQ(f.value, c.store(2.12)) << c.name;
  }
}

// A length field as the application has them: millimetres stored, shown and typed in a
// unit with fixed decimals.
struct LengthField : Field {
  explicit LengthField(double mm_per_unit, std::size_t decimals) {
    drag.min = -2000;
    drag.max = 2000;
    drag.formatter = [=](double mm, std::size_t, std::size_t) { return number_text(mm / mm_per_unit, decimals, decimals); };
    drag.parser = [this, mm_per_unit](std::string_view t) -> std::optional<double> {
      parsed.emplace_back(t);
      const auto n = read_plain_number(t);
      return n ? std::optional<double>(*n * mm_per_unit) : std::nullopt;
    };
  }
};

constexpr double inch = 25.4;

// A person types a number key by key into a field whose caller corrects some of the
// numbers it is given. The caller's answer to the number just typed leaves the text as
// typed, the next keys go on from it and are applied, and the text shows the number
// that stands once the edit ends. Before, the answer to the leading 0 was written over
// the text (a size of 0 taken as 1 % of the old one read 0.005 in) and the following
// ".6" went into that text.
TEST(DragValue, TheCallersAnswerToATypedNumberLeavesTheTextAsTyped) {
  using Store = double (*)(double given, double before);
  const Store share = [](double v, double before) { return v == 0 ? before * 0.01 : v; };
  const Store at_least_1mm = [](double v, double) { return std::max(v, 1.0); };
  const Store through_inches = [](double v, double) { return v / inch * (1 + 1e-15) * inch; };
  struct Case {
    const char* name;
    double unit;  // millimetres per unit
    std::size_t decimals;
    double start;  // millimetres
    Store store;
    std::vector<std::string> keys;
    Key end;
    double want;        // millimetres
    const char* shown;  // the text once the edit ends
  };
  const Case cases[] = {
      {"inches, a 0 taken as a share", inch, 3, 12.7, share, {"0", ".", "6"}, Key::Enter, 0.6 * inch, "0.600"},
      {"inches, ended by Escape", inch, 3, 12.7, share, {"0", ".", "6"}, Key::Escape, 0.6 * inch, "0.600"},
      {"inches, ended by Tab", inch, 3, 12.7, share, {"0", ".", "6"}, Key::Tab, 0.6 * inch, "0.600"},
      {"inches, 0 then Return", inch, 3, 12.7, share, {"0"}, Key::Enter, 0.127, "0.005"},
      {"millimetres, a 0 taken as a share", 1, 2, 20, share, {"0", "8"}, Key::Enter, 8, "8.00"},
      {"millimetres, a lower limit", 1, 2, 20, at_least_1mm, {"0", ".", "5"}, Key::Enter, 1, "1.00"},
      {"inches, a lower limit then more", inch, 3, 20, at_least_1mm, {"0", "2"}, Key::Enter, 2 * inch, "2.000"},
      {"inches, stored through a rounding", inch, 3, 20, through_inches, {"0", ".", "6"}, Key::Enter,
       through_inches(0.6 * inch, 0), "0.600"},
  };
  for (const Case& c : cases) {
    LengthField f(c.unit, c.decimals);
    f.value = c.start;
    FrameDriver d;
    std::size_t changes = 0;
    const auto frame = [&](Region& root) {
      const double before = f.value;
      f(root);
      if (f.response.changed) {
        ++changes;
        f.value = c.store(f.value, before);
      }
    };
    d.frame(frame);
    d.click(centre_of(f.response.rect), frame);
    ASSERT_TRUE(editing(d, f)) << c.name;
    std::string typed;
    for (const std::string& key : c.keys) {
      typed += key;
      d.text(key);
      changes = 0;
      // Idle frames between the keys: the caller's answer is taken once, not fought.
      for (int i = 0; i < 4; ++i) d.frame(frame);
      EXPECT_EQ(f.parsed.back(), typed) << c.name;
      EXPECT_LE(changes, 1u) << c.name << " after " << typed;
    }
    d.tap(c.end, frame);
    EXPECT_FALSE(editing(d, f)) << c.name;
    EXPECT_DOUBLE_EQ(f.value, c.want) << c.name;
    d.frame(frame);
    const AccessNode* node = d.ctx().last_access_tree().find(drag_id);
    ASSERT_NE(node, nullptr) << c.name;
    EXPECT_EQ(node->value, c.shown) << c.name;
  }
}

// A number changed elsewhere while the person types (an agent, an undo) is no answer to
// what they typed: it shows in the text at once, whether the typed number was taken as
// given or answered with another, and an edit ended straight after keeps it.
TEST(DragValue, AChangeFromElsewhereWhileTypingShowsInTheText) {
  struct Case {
    const char* name;
    const char* typed;
    Key end;
  };
  const Case cases[] = {
      {"after a number taken as given", "5", Key::Enter},
      {"while the caller's answer stands", "0", Key::Enter},
      {"then Escape", "0", Key::Escape},
  };
  for (const Case& c : cases) {
    LengthField f(inch, 3);
    f.value = 12.7;
    FrameDriver d;
    const auto frame = [&](Region& root) {
      f(root);
      if (f.response.changed && f.value == 0) f.value = 0.127;  // a size of 0: 1 % of the old one
    };
    d.frame(frame);
    d.click(centre_of(f.response.rect), frame);
    ASSERT_TRUE(editing(d, f)) << c.name;
    d.text(c.typed);
    for (int i = 0; i < 3; ++i) d.frame(frame);
    EXPECT_EQ(f.parsed.back(), c.typed) << c.name;
    f.value = 2 * inch;
    for (int i = 0; i < 2; ++i) d.frame(frame);
    EXPECT_EQ(f.parsed.back(), "2.000") << c.name;
    EXPECT_EQ(f.value, 2 * inch) << c.name;
    EXPECT_FALSE(f.response.changed) << c.name;
    d.tap(c.end, frame);
    EXPECT_FALSE(editing(d, f)) << c.name;
    EXPECT_EQ(f.value, 2 * inch) << c.name;
  }
}

TEST(DragValue, DragChangesByTheSpeedAndDoesNotEnterTextMode) {
  FrameDriver d;
  Field f;
  d.frame(std::ref(f));
  const Vec2 at = centre_of(f.response.rect);
  d.move_to(at).frame(std::ref(f));
  d.press().frame(std::ref(f));
  d.move_to(at + Vec2{8, 0}).frame(std::ref(f));
  EXPECT_EQ(f.value, 14.5);
  EXPECT_TRUE(f.response.changed);
  d.move_to(at + Vec2{12, 0}).frame(std::ref(f));
  EXPECT_EQ(f.value, 16.5);
  d.move_to(at + Vec2{12, -100}).frame(std::ref(f));
  EXPECT_EQ(f.value, 50);  // upwards counts as more, held to the range
  d.release().frame(std::ref(f));
  EXPECT_FALSE(editing(d, f));
}

TEST(DragValue, ExistingValueOutsideTheRange) {
  for (const bool clamp : {true, false}) {
    FrameDriver d;
    Field f;
    f.value = 80;
    f.drag.clamp_existing = clamp;
    d.frame(std::ref(f));
    EXPECT_EQ(f.value, clamp ? 50 : 80);
    EXPECT_EQ(f.response.changed, clamp);
  }
}

// Prefix and suffix surround the shown number; the text mode holds the formatter's text
// alone, so the parser never sees them.
TEST(DragValue, PrefixAndSuffixAreShownButNotEdited) {
  FrameDriver d;
  Field f;
  f.drag.prefix = "x ";
  f.drag.suffix = " mm";
  d.frame(std::ref(f));
  EXPECT_EQ(d.ctx().last_access_tree().find(drag_id)->value, "x 10.5 mm");
  d.click(centre_of(f.response.rect), std::ref(f));
  ASSERT_TRUE(editing(d, f));
  EXPECT_EQ(f.parsed, std::vector<std::string>{"10.5"});
}

TEST(NumberText, FewestDecimalsThatGiveTheValueBack) {
  struct Case {
    double value;
    std::size_t min, max;
    const char* want;
  };
  const Case cases[] = {
      {10.5, 0, 3, "10.5"}, {10, 0, 3, "10"},     {10, 2, 3, "10.00"},  {1.23456, 0, 2, "1.23"},
      {0.1, 0, 6, "0.1"},   {-2.5, 0, 0, "-2"},   {1.0 / 3, 1, 4, "0.3333"}, {7, 3, 1, "7.000"},
  };
  for (const Case& c : cases) EXPECT_EQ(number_text(c.value, c.min, c.max), c.want) << c.value;
  EXPECT_EQ(read_plain_number(" +2.5 "), 2.5);
  EXPECT_EQ(read_plain_number("1e3"), 1000);
  for (const char* bad : {"", "abc", "1,5", "inf", "nan", "2 3", "1e400"}) EXPECT_FALSE(read_plain_number(bad)) << bad;
}

// Without a maximum of its own the drag value works in the decimals one step of its
// speed reaches, and hands exactly that range to its formatter; without an id it takes
// the region's next automatic one, which reading beforehand does not use up.
TEST(DragValue, DecimalsFromTheSpeedAndTheNextAutomaticId) {
  struct Case {
    double speed;
    std::size_t want;
  };
  const Case cases[] = {{1, 0},   {0.5, 1},  {0.1, 1}, {0.05, 2}, {0.01, 2}, {0.001, 3}, {25, 0},
                        {-0.01, 2}, {0, 0}, {std::nan(""), 0}, {INFINITY, 0}, {1e-30, 15}};
  for (const Case& c : cases) {
    EXPECT_EQ(speed_decimals(c.speed), c.want) << c.speed;
    FrameDriver d;
    std::size_t max_seen = 99;
    WidgetId expected;
    Response r;
    d.frame([&](Region& root) {
      expected = root.next_auto_id();
      EXPECT_EQ(root.next_auto_id(), expected);
      double v = 1;
      DragValue drag;
      drag.speed = c.speed;
      drag.formatter = [&](double x, std::size_t lo, std::size_t hi) {
        max_seen = hi;
        return number_text(x, lo, hi);
      };
      r = drag_value(root, v, drag);
    });
    EXPECT_EQ(max_seen, c.want) << c.speed;
    EXPECT_EQ(r.id, expected);
  }
}

// Without a formatter of its own the drag value writes its number as the style says.
TEST(DragValue, WithoutAFormatterTheStylesNumberText) {
  FrameDriver d;
  Response r;
  const auto ui = [&](Region& root) {
    root.style_mut().number_formatter = std::make_shared<const NumberFormatter>(
        [](double v, std::size_t, std::size_t hi) { return number_text(v, hi, hi) + " pt"; });
    double v = 2;
    DragValue drag;
    drag.max_decimals = 1;
    r = drag_value(root, v, drag);
  };
  d.frame(ui);
  const AccessNode* node = d.ctx().last_access_tree().find(r.id);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->value, "2.0 pt");
}

TEST(SliderMapping, LinearAndLogarithmicPositions) {
  struct Case {
    const char* name;
    double start, end;
    bool log;
    double value;
    double position;
  };
  const Case cases[] = {
      {"linear middle", 0, 10, false, 5, 0.5},
      {"linear below", 0, 10, false, -3, 0},
      {"linear above", 0, 10, false, 30, 1},
      {"reversed", 10, 0, false, 2.5, 0.75},
      {"empty range", 4, 4, false, 4, 0.5},
      {"log decade", 1, 100, true, 10, 0.5},
      {"log from 0 uses 1e-6", 0, 1, true, 1e-3, 0.5},
      {"log negative", -100, -1, true, -10, 0.5},
      {"log across 0: zero", -100, 100, true, 0, 0.5},
      {"log across 0: uneven", -10, 1000, true, 0, 0.25},
      {"log across 0: positive side", -10, 1000, true, 1e-3, 0.5},
      {"log across 0: top", -10, 1000, true, 1000, 1},
      {"log to infinity", 1, INFINITY, true, 1e5, 0.5},
  };
  for (const Case& c : cases) {
    Slider s;
    s.start = c.start;
    s.end = c.end;
    s.logarithmic = c.log;
    EXPECT_NEAR(slider_position(c.value, s), c.position, 1e-9) << c.name;
    if (c.position > 0 && c.position < 1 && c.start != c.end && c.value != 0) {
      EXPECT_NEAR(slider_value(c.position, s), c.value, std::fabs(c.value) * 1e-9) << c.name;
    }
  }
  Slider nan_end;
  nan_end.end = NAN;
  EXPECT_TRUE(std::isnan(slider_position(0.5, nan_end)));
}

TEST(SliderMapping, SmartAimPicksTheSimplestNumber) {
  struct Case {
    double a, b, want;
  };
  const Case cases[] = {
      {0.31, 0.39, 0.35}, {0.31, 0.34, 0.32}, {-1, 2, 0},     {12.3, 19.9, 15},  {12.3, 12.9, 12.5},
      {97, 103, 100},     {-0.39, -0.31, -0.35}, {3, 3, 3},   {1.01, 1.09, 1.05}, {0.1234, 0.1236, 0.1235},
  };
  for (const Case& c : cases) EXPECT_EQ(smart_aim(c.a, c.b), c.want) << c.a << " " << c.b;
}

// A press on the track sets the value at the pointer: smart aim, steps, whole numbers
// and the three ways of clamping.
TEST(Slider, PointerSetsValueWithStepsAndClamping) {
  struct Case {
    const char* name;
    double start_value;
    double at;  // the pointer's place along the knob's travel (may lie outside)
    bool integer;
    std::optional<double> step;
    SliderClamping clamping;
    double want_first_frame;  // before any press: what the stored value becomes
    double want;
  };
  const Case cases[] = {
      {"middle, smart aim", 0, 0.5, false, std::nullopt, SliderClamping::Always, 0, 5},
      {"step from the start", 0, 0.34, false, 2.5, SliderClamping::Always, 0, 2.5},
      {"integer", 0, 0.26, true, std::nullopt, SliderClamping::Always, 0, 3},
      {"always clamps the stored value", 14, 0.5, false, std::nullopt, SliderClamping::Always, 10, 5},
      {"edits keeps the stored value", 14, 0.5, false, std::nullopt, SliderClamping::Edits, 14, 5},
      {"edits clamps the edit", 0, 1.5, false, std::nullopt, SliderClamping::Edits, 0, 10},
      {"never keeps the stored value", 14, 0.5, false, std::nullopt, SliderClamping::Never, 14, 5},
  };
  for (const Case& c : cases) {
    FrameDriver d;
    double value = c.start_value;
    Slider s;
    s.id = WidgetId::named("slider");
    s.start = 0;
    s.end = 10;
    s.length = 200;
    s.integer = c.integer;
    s.step = c.step;
    s.clamping = c.clamping;
    SliderOutput out;
    const auto ui = [&](Region& root) { out = slider(root, value, s); };
    d.frame(ui);
    EXPECT_EQ(value, c.want_first_frame) << c.name;
    const Rect r = out.response.rect;
    const float radius = r.height() / 2.5f;
    const float x = r.min.x + radius + static_cast<float>(c.at) * (r.width() - 2 * radius);
    const Vec2 p{std::min(x, r.max.x - 0.5f), centre_of(r).y};
    d.move_to(p).frame(ui);
    d.press().frame(ui);
    if (c.at > 1) d.move_to({x, p.y}).frame(ui);
    EXPECT_EQ(value, c.want) << c.name;
    d.release().frame(ui);
  }
}

TEST(Slider, PaintsNothingAndReportsTheKnob) {
  FrameDriver d;
  double value = 2.5;
  Slider s;
  s.length = 120;
  SliderOutput out;
  s.end = 10;
  const FrameResult f = d.frame([&](Region& root) { out = slider(root, value, s); });
  EXPECT_TRUE(f.shapes.empty());
  EXPECT_DOUBLE_EQ(out.position, 0.25);
  const float radius = out.response.rect.height() / 2.5f;
  EXPECT_FLOAT_EQ(out.knob_x, out.response.rect.min.x + radius + 0.25f * (120 - 2 * radius));
  EXPECT_EQ(d.ctx().last_access_tree().find(out.response.id)->role, Role::Slider);
}

// With its value shown, the slider has a drag value beside the track that reads typed
// text through the caller's parser, held to the range.
TEST(Slider, ShownValueReadsTypedTextWithinTheRange) {
  FrameDriver d;
  double value = 2;
  Slider s;
  s.end = 10;
  s.show_value = true;
  s.formatter = [](double v, std::size_t, std::size_t) { return number_text(v, 0, 1) + " mm"; };
  s.parser = [](std::string_view t) { return read_plain_number(t.substr(0, t.find(" mm"))); };
  SliderOutput out;
  const auto ui = [&](Region& root) { out = slider(root, value, s); };
  d.frame(ui);
  ASSERT_TRUE(out.value_response);
  EXPECT_GE(out.value_response->rect.min.x, out.response.rect.max.x);
  EXPECT_EQ(d.ctx().last_access_tree().find(out.value_response->id)->value, "2 mm");
  d.click(centre_of(out.value_response->rect), ui);
  d.frame(ui);
  d.text("70");
  d.frame(ui);
  EXPECT_EQ(value, 10);
  EXPECT_DOUBLE_EQ(out.position, 1);
}

}  // namespace
}  // namespace zorl::gui
