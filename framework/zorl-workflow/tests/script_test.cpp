// Workflow scripts: reading lines and words, expansion, points, modifiers and keys, every
// step and check form, the application's own checks, and every parse error's text.
#include "zorl/workflow/script.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "zorl/core/text.hpp"
#include "zorl/workflow/text.hpp"

namespace zorl::workflow::script {
namespace {

// An application with two checks of its own, read the way a real one reads them.
struct FakeApp {
  struct Angle {
    double degrees = 0.0;
    friend bool operator==(const Angle&, const Angle&) = default;
  };
  struct Stitches {
    std::uint64_t over = 0;
    friend bool operator==(const Stitches&, const Stitches&) = default;
  };
  using Check = std::variant<Angle, Stitches>;
  struct Step {
    friend bool operator==(const Step&, const Step&) = default;
  };

  // Shared by every parse in the process, including those of other tests, so a test that reads it
  // has to clear it first.
  static inline std::vector<std::vector<std::string>> offered;

  // Three outcomes steer the parser: a check means the words were taken, an error becomes the
  // line's error, and no value hands the words on to the built-in checks. words[0] needs at least
  // one word; a bare `expect` is refused for its missing argument before it gets here.
  static CheckParse<Check> parse_check(std::span<const std::string> words) {
    offered.emplace_back(words.begin(), words.end());
    if (words[0] == "angle") {
      // A missing word and an unreadable one end in the same message. Words after the number are
      // ignored, so `angle -30 extra` is an angle of -30.
      const auto degrees = words.size() > 1 ? text::read_float(words[1]) : std::nullopt;
      if (!degrees) return std::unexpected(std::string("expect angle wants degrees"));
      return Check{Angle{*degrees}};
    }
    // The ">" is part of recognising the check: `stitches 5` falls through to no value and ends as
    // "unknown check stitches", while `stitches >` is taken and then fails for its missing number.
    if (words[0] == "stitches" && words.size() >= 2 && words[1] == ">") {
      if (words.size() < 3) return std::unexpected(std::string("expect stitches > wants a number"));
      const auto n = text::read_unsigned(words[2]);
      // Names the offending word in the same form as the built-in counts do, as in "many: expected
      // a number".
      if (!n) return std::unexpected(words[2] + ": expected a number");
      return Check{Stitches{*n}};
    }
    return std::nullopt;
  }
  // From here on the members are there to meet workflow::App. The tests parse scripts and don't
  // run them, so fixed answers are enough.
  std::expected<core::json::Value, std::string> run_command(std::string_view, const core::json::Value&, std::uint8_t) {
    return core::json::Value();
  }
  std::optional<std::string> font() const { return {}; }
  std::optional<std::string> tool() const { return {}; }
  std::expected<std::string, std::string> check(const Check&) const { return std::string(); }
  std::optional<std::string> front() const { return {}; }
  std::vector<std::string> toasts() const { return {}; }
  std::optional<ScreenPos> screen_at(Point) const { return {}; }
  std::size_t object_count() const { return 0; }
  std::size_t selected_count() const { return 0; }
  bool unsaved() const { return false; }
  std::size_t open_documents() const { return 1; }
  // Declared without a body: the signature is enough for the concept, and a call from a test would
  // fail to link.
  static std::optional<Workflow<FakeApp>>& WORKFLOW(FakeApp&);
};
// Checked up front so that a member that no longer fits is reported here and not from deep inside
// the parser's templates.
static_assert(workflow::App<FakeApp>);

using S = StepOf<FakeApp>;
using C = CheckOf<FakeApp>;

// The environment the cases expand; every name is the tests' own.
class ScriptTest : public ::testing::Test {
 protected:
  // Runs before each test and overwrites what the process already has, so the results don't depend
  // on the outer environment. ZW_SELF holds a dollar name to show that a value isn't expanded
  // again, ZW_BAD holds a byte that isn't valid UTF-8, and ZW_UNSET is removed in case it was set
  // outside.
  void SetUp() override {
    ::setenv("ZW_HOME", "/home/zw", 1);
    ::setenv("ZW_OUT", "/tmp/out", 1);
    ::setenv("ZW_KEY", "frob", 1);
    ::setenv("ZW_RUN", "run", 1);
    ::setenv("ZW_SELF", "$ZW_HOME", 1);
    ::setenv("ZW_SPACED", "Save as", 1);
    ::setenv("ZW_DEG", "45", 1);
    ::setenv("ZW_BAD", "a\xff", 1);
    ::unsetenv("ZW_UNSET");
  }
};

// The one step of a one-step script, or the whole error text.
std::expected<S, std::string> one(std::string_view text) {
  auto lines = parse<FakeApp>(text);
  if (!lines) return std::unexpected(lines.error().message);
  // A script of comments or blank lines parses to an empty list, on which front() must not be
  // called; the count in the message tells that case from one of several steps.
  if (lines->size() != 1) return std::unexpected("not one line: " + std::to_string(lines->size()));
  return lines->front().step;
}

// Each letter stands for a flag: a for alt, c for ctrl, s for shift, and m for mac_cmd and command
// together, as a parsed `cmd` sets both. So "cs" is ctrl with shift, in either order, and ctrl by
// itself leaves command clear.
Modifiers mods(std::string_view names) {
  Modifiers m;
  m.alt = names.find('a') != std::string_view::npos;
  m.ctrl = names.find('c') != std::string_view::npos;
  m.shift = names.find('s') != std::string_view::npos;
  m.mac_cmd = m.command = names.find('m') != std::string_view::npos;
  return m;
}

// Wraps a check in the step that carries it, so that the rows below can name the check alone.
S expect(C check) { return step::Expect<FakeApp::Check>{std::move(check)}; }

// Each row is a script of one line, compared with the whole record, so a field that a row leaves
// out is expected to have its default. An occurrence number that is 0, unreadable or too large
// counts as 1, while +3 is read as 3.
TEST_F(ScriptTest, EveryFormParsesToItsRecord) {
  struct Case {
    // Expansion comes after splitting, so `$ZW_SPACED` stays one word, "Save as", in spite of its
    // space. `run` is read differently: the rest of its line is taken raw, so two spaces inside a
    // JSON string survive and the params may follow the closing quote with no space between.
    std::string line;
    // `hold` on a drag counts when it is the last word, even after surplus ones, as in `alt x y
    // hold`; on drag-control it must come straight after the value, so `to-angle 45 x hold`
    // doesn't hold. The word `cancel` dismisses a panel in lower case alone: `Cancel` is read as a
    // path.
    S want;
  };
  // A duration is whole seconds and nanoseconds: 2.7 gives 2 and 700,000,000, and 0.9999999999
  // rounds up to a full second. 1.8e19 still fits the unsigned 64-bit seconds and 1e20 doesn't;
  // `wait` then goes without a limit, where `hold` gives an error. A `by` shift is kept as float,
  // so 1e300 becomes infinity.
  const Case cases[] = {
      // Names, occurrence numbers and quoting.
      {"click \"Save as\"  2", step::Click{"Save as", 2, false}},
      {"click Save 0", step::Click{"Save", 1, false}},
      {"click Save x", step::Click{"Save", 1, false}},
      {"click Save +3", step::Click{"Save", 3, false}},
      {"click Save 99999999999999999999", step::Click{"Save", 1, false}},
      {"double-click Layer 2 extra", step::Click{"Layer", 2, true}},
      {"tap Open", step::Tap{"Open", 1, false}},
      {"quick-tap Open 3", step::Tap{"Open", 3, true}},
      {"press OK", step::Press{"OK"}},
      {"type \"\"", step::Type{""}},
      {"type a\"b c\"d", step::Type{"ab c"}},
      {"type \"two words\" ignored", step::Type{"two words"}},
      {"set Width 12.5", step::Set{"Width", "12.5"}},
      {"click Open #2", step::Click{"Open", 1, false}},
      {"click Open#2", step::Click{"Open#2", 1, false}},
      {"click \"a #b\"", step::Click{"a", 1, false}},  // " #" starts a comment even in quotes
      {"click\u00a0Open\u3000", step::Click{"Open", 1, false}},
      {"click \\n", step::Click{"\\n", 1, false}},  // no escapes
      // Expansion, word by word after splitting.
      {"drop $ZW_HOME/a.svg", step::Drop{{"/home/zw/a.svg"}}},
      {"drop ${ZW_HOME}/a.svg", step::Drop{{"/home/zw/a.svg"}}},
      {"drop $5/a.svg", step::Drop{{"$5/a.svg"}}},
      {"drop $ZW_UNSET/a.svg b c", step::Drop{{"/a.svg", "b", "c"}}},
      {"click $ZW_SPACED", step::Click{"Save as", 1, false}},
      {"click $ZW_SELF", step::Click{"$ZW_HOME", 1, false}},
      // Keys.
      {"key ctrl+shift+s", step::Key{mods("cs"), Key::S}},
      {"key CMD+z", step::Key{mods("m"), Key::Z}},
      {"key ArrowDown", step::Key{{}, Key::ArrowDown}},
      {"key down", step::Key{{}, Key::ArrowDown}},
      {"key control+OPT+Plus", step::Key{mods("ca"), Key::Plus}},
      {"key 5", step::Key{{}, Key::Num5}},
      {"key num5", step::Key{{}, Key::Num5}},
      {"key f35", step::Key{{}, Key::F35}},
      // Points and modifiers.
      {"click-at 10,20 shift", step::ClickAt{{10, 20}, 1, false, mods("s")}},
      {"click-at \"10 , 20\" shift", step::ClickAt{{10, 20}, 1, false, mods("s")}},
      {"click-at -1.5e1,+.5", step::ClickAt{{-15, 0.5}, 1, false, {}}},
      {"double-click-at 1,2 alt+option", step::ClickAt{{1, 2}, 2, false, mods("a")}},
      {"right-click-at 1,2", step::ClickAt{{1, 2}, 1, true, {}}},
      {"hover-at 3,4 cmd", step::HoverAt{{3, 4}, mods("m")}},
      {"drag 0,0 10,10", step::Drag{{0, 0}, {10, 10}, {}, false}},
      {"drag 0,0 10,10 hold", step::Drag{{0, 0}, {10, 10}, {}, true}},
      {"drag 0,0 10,10 alt hold", step::Drag{{0, 0}, {10, 10}, mods("a"), true}},
      {"drag 0,0 10,10 alt", step::Drag{{0, 0}, {10, 10}, mods("a"), false}},
      {"drag 0,0 10,10 alt x y hold", step::Drag{{0, 0}, {10, 10}, mods("a"), true}},
      {"drag-control Handle to 5,6", step::DragControl{"Handle", step::To{{5, 6}}, false}},
      {"drag-control Handle by -2,3.5 hold", step::DragControl{"Handle", step::By{-2.0f, 3.5f}, true}},
      {"drag-control Handle by 1e300,0", step::DragControl{"Handle", step::By{std::numeric_limits<float>::infinity(), 0.0f}, false}},
      {"drag-control Handle to-angle 45 hold", step::DragControl{"Handle", step::ToAngle{45}, true}},
      {"drag-control Handle to-angle 45 x hold", step::DragControl{"Handle", step::ToAngle{45}, false}},
      // Steps without arguments ignore extra words.
      {"release now", step::Release{}},
      {"close-window", step::CloseWindow{}},
      {"terminate 1", step::Terminate{}},
      {"expect-exit please", step::ExpectExit{}},
      {"focus Name", step::Focus{"Name"}},
      {"open-in-finder", step::OpenInFinder{}},
      {"open-in-finder a b", step::OpenInFinder{{"a", "b"}}},
      {"answer cancel", step::Answer{std::nullopt}},
      {"answer own-panel", step::Answer{std::nullopt, true}},
      {"answer Cancel", step::Answer{std::filesystem::path("Cancel")}},
      {"answer $ZW_OUT/a.tavel", step::Answer{std::filesystem::path("/tmp/out/a.tavel")}},
      {"menu File", step::Menu{"File"}},
      {"screenshot shot.png", step::Screenshot{"shot.png"}},
      {"wait-gone Saving", step::WaitGone{"Saving"}},
      // Seconds: "wait" keeps no limit for what has no duration.
      {"wait Done", step::Wait{"Done", std::nullopt}},
      {"wait Done 15", step::Wait{"Done", Duration{15, 0}}},
      {"wait Done 2.7", step::Wait{"Done", Duration{2, 700'000'000}}},
      {"wait Done soon", step::Wait{"Done", std::nullopt}},
      {"wait Done -1", step::Wait{"Done", std::nullopt}},
      {"wait Done inf", step::Wait{"Done", std::nullopt}},
      {"wait Done nan", step::Wait{"Done", std::nullopt}},
      {"wait Done 1e20", step::Wait{"Done", std::nullopt}},
      {"hold 0.25", step::Hold{Duration{0, 250'000'000}}},
      {"hold 0.9999999999", step::Hold{Duration{1, 0}}},
      {"hold +30", step::Hold{Duration{30, 0}}},
      {"hold -0", step::Hold{Duration{0, 0}}},
      {"hold 1.8e19", step::Hold{Duration{18'000'000'000'000'000'000u, 0}}},
      // Checks.
      {"expect focused Name", expect(check::Focused{"Name"})},
      {"expect objects 3", expect(check::Objects{3})},
      {"expect objects > 3", expect(check::ObjectsOver{3})},
      {"expect objects +0", expect(check::Objects{0})},
      {"expect selected 1", expect(check::Selected{1})},
      {"expect shown OK", expect(check::Shown{"OK"})},
      {"expect hidden OK", expect(check::Hidden{"OK"})},
      {"expect contains \"12 mm\"", expect(check::Contains{"12 mm"})},
      {"expect lacks Error", expect(check::Lacks{"Error"})},
      {"expect disabled Save", expect(check::Disabled{"Save"})},
      {"expect value Width 12.5", expect(check::Value{"Width", "12.5", std::nullopt})},
      {"expect value Width 12.5 within 0.1", expect(check::Value{"Width", "12.5", 0.1})},
      {"expect saved", expect(check::Saved{true})},
      {"expect unsaved", expect(check::Saved{false})},
      {"expect file $ZW_OUT/a.tavel", expect(check::File{"/tmp/out/a.tavel"})},
      {"expect tool Satin", expect(check::Tool{"Satin"})},
      {"expect toast Saved", expect(check::Toast{"Saved"})},
      {"expect font \"Built-in Sans\"", expect(check::Font{"Built-in Sans"})},
      {"expect tabs 2", expect(check::Tabs{2})},
      {"expect front Untitled", expect(check::Front{"Untitled"})},
      {"expect menu File", expect(check::Menu{"File"})},
      {"expect checked Grid", expect(check::Checked{"Grid", true})},
      {"expect unchecked Grid", expect(check::Checked{"Grid", false})},
      {"expect greyed Undo", expect(check::Greyed{"Undo"})},
      // The application's checks come first and take expanded words.
      {"expect angle $ZW_DEG", expect(check::App<FakeApp::Check>{FakeApp::Angle{45}})},
      {"expect angle -30 extra", expect(check::App<FakeApp::Check>{FakeApp::Angle{-30}})},
      {"expect stitches > +100", expect(check::App<FakeApp::Check>{FakeApp::Stitches{100}})},
      // The command step reads its line raw.
      {"run file.save", step::Run{"file.save", Params{}}},
      {"run   file.save   ", step::Run{"file.save", Params{}}},
      {"run \"file.save\" {\"path\": \"$ZW_OUT/a.tavel\"}",
       step::Run{"file.save", Params{core::json::Value::parse(R"({"path":"/tmp/out/a.tavel"})")}}},
      {"run \"view zoom\"[1, 2]", step::Run{"view zoom", Params{core::json::Value::parse("[1,2]")}}},
      {"run $ZW_KEY.x 7", step::Run{"frob.x", Params{core::json::Value(7)}}},
      {"run a {\"k\": \"two  spaces\"}", step::Run{"a", Params{core::json::Value::parse(R"({"k":"two  spaces"})")}}},
  };
  for (const Case& c : cases) {
    const auto got = one(c.line);
    // Stops the test at the first line that doesn't parse, because the record can't be read from
    // an error.
    ASSERT_TRUE(got) << c.line << ": " << got.error();
    // The index printed on failure is the kind of step that was parsed; if it is the expected
    // kind, one of the fields differs.
    EXPECT_TRUE(*got == c.want) << c.line << " gave variant " << got->index();
  }
}

TEST_F(ScriptTest, EveryErrorNamesItsLineAndSaysWhatIsWrong) {
  // Taken from the JSON reader itself, so the test demands that its message is passed on without
  // fixing the wording.
  const std::string json_error = core::json::parse("{", core::json::Duplicates::KeepLast).error().message;
  struct Case {
    // A missing argument is reported with the line as it was written, so `set  $ZW_HOME` keeps
    // both its spaces and its dollar. An unknown step is named after expansion: `$ZW_KEY now` is
    // reported as frob.
    std::string line;
    // Unknown modifiers are quoted in lower case, so Hyper gives hyper, but unknown keys as typed.
    // A plus with nothing after it leaves an empty piece: in `ctrl+` that is the key, while
    // `ctrl++` also has an empty modifier, which is found first.
    std::string error;
  };
  // The usage text for `run` covers an id that is missing, quoted but empty, or expanded from an
  // unset name. A step word that turns into `run` through expansion gets it as well, even with an
  // id after it.
  const Case cases[] = {
      {"frobnicate", "line 1: unknown step frobnicate"},
      {"$ZW_KEY now", "line 1: unknown step frob"},
      {"Click Save", "line 1: unknown step Click"},
      {"click\u200bOpen", "line 1: unknown step click\u200bOpen"},
      {"click", "line 1: click: missing argument"},
      {"set  $ZW_HOME", "line 1: set  $ZW_HOME: missing argument"},  // the line before expansion
      {"drag 0,0", "line 1: drag 0,0: missing argument"},
      {"drag-control Handle to", "line 1: drag-control Handle to: missing argument"},
      {"drop", "line 1: drop: missing argument"},
      {"answer", "line 1: answer: missing argument"},
      {"hold", "line 1: hold: missing argument"},
      {"wait", "line 1: wait: missing argument"},
      {"expect", "line 1: expect: missing argument"},
      {"expect objects >", "line 1: expect objects >: missing argument"},
      {"expect value Width", "line 1: expect value Width: missing argument"},
      {"expect value Width 1 within", "line 1: expect value Width 1 within: missing argument"},
      {"expect bogus", "line 1: unknown check bogus"},
      {"expect stitches 5", "line 1: unknown check stitches"},
      {"click-at 10 , 20", "line 1: 10: expected x,y in mm"},
      {"click-at 10;20", "line 1: 10;20: expected x,y in mm"},
      {"click-at a,1", "line 1: a,1: bad x"},
      {"click-at 1,", "line 1: 1,: bad y"},
      {"click-at 1,2,3", "line 1: 1,2,3: bad y"},
      {"click-at 1,1 Hyper", "line 1: unknown modifier hyper"},
      {"click-at x 1,1 Hyper", "line 1: x: expected x,y in mm"},  // the point first
      {"drag x y SUPER", "line 1: unknown modifier super"},         // the modifiers first
      {"drag 0,0 x", "line 1: x: expected x,y in mm"},
      {"key ctrl+", "line 1: unknown key "},
      {"key ctrl++", "line 1: unknown modifier "},
      {"key Ctrl+Foo", "line 1: unknown key Foo"},
      {"key F36", "line 1: unknown key F36"},
      {"key hyper+F36", "line 1: unknown modifier hyper"},
      {"expect objects x", "line 1: x: expected a number"},
      {"expect objects > -1", "line 1: -1: expected a number"},
      {"expect selected +", "line 1: +: expected a number"},
      {"expect tabs 99999999999999999999", "line 1: 99999999999999999999: expected a number"},
      {"expect tabs \"\"", "line 1: : expected a number"},
      {"hold x", "line 1: hold wants seconds"},
      {"hold -1", "line 1: hold wants seconds"},
      {"hold inf", "line 1: hold wants seconds"},
      {"hold NaN", "line 1: hold wants seconds"},
      {"hold 1e20", "line 1: hold wants seconds"},
      {"drag-control Handle to-angle east", "line 1: to-angle wants degrees"},
      {"drag-control Handle to 1", "line 1: 1: expected x,y in mm"},
      {"drag-control Handle sideways 1",
       "line 1: drag-control wants \"to X,Y\", \"by DX,DY\" or \"to-angle DEG\", not \"sideways\""},
      {"expect value Width 12.5 within about", "line 1: within wants a number"},
      {"expect value Width 12.5 about 0.1", "line 1: expect value: \"about\" isn't \"within\""},
      {"run \"file.save {}", "line 1: run: the command's id has no closing quote"},
      {"run", "line 1: run wants a command's id: run \"file.save\" {\"path\": \"$OUT/a.tavel\"}"},
      {"run \"\" {}", "line 1: run wants a command's id: run \"file.save\" {\"path\": \"$OUT/a.tavel\"}"},
      {"run $ZW_UNSET {}", "line 1: run wants a command's id: run \"file.save\" {\"path\": \"$OUT/a.tavel\"}"},
      {"$ZW_RUN file.save", "line 1: run wants a command's id: run \"file.save\" {\"path\": \"$OUT/a.tavel\"}"},
      {"run file.save {", "line 1: run file.save: the params aren't JSON: " + json_error},
      {"expect angle", "line 1: expect angle wants degrees"},
      {"expect angle east", "line 1: expect angle wants degrees"},
      {"expect stitches >", "line 1: expect stitches > wants a number"},
      {"expect stitches > many", "line 1: many: expected a number"},
  };
  for (const Case& c : cases) {
    const auto got = parse<FakeApp>(c.line);
    ASSERT_FALSE(got) << c.line;
    EXPECT_EQ(got.error().message, c.error) << c.line;
  }
}

// Skipped lines still take a number, so the numbers in steps and errors are those an editor shows.
TEST_F(ScriptTest, LinesCountEveryLineAndKeepTheirTextBeforeExpansion) {
  // Only blank, comment and emptied lines: nothing to do.
  for (const char* empty : {"", "\n\n", "# a\n   # b\n\t#c\n #d\n\r\n", "\"\n \" \n", "\u3000\u00a0\n"}) {
    // A line with a lone quote has no words, and the ideographic and no-break spaces count as
    // blank, so those rows give an empty list too, which is a success and not an error.
    const auto lines = parse<FakeApp>(empty);
    ASSERT_TRUE(lines) << empty;
    EXPECT_TRUE(lines->empty()) << empty;
  }

  const auto late = parse<FakeApp>("# one\n# two\n\n   # four\nfrobnicate\n");
  ASSERT_FALSE(late);
  EXPECT_EQ(late.error().message, "line 5: unknown step frobnicate");

  // The first bad line stops the parse.
  const auto first = parse<FakeApp>("press OK\nhold x\nfrob\n");
  ASSERT_FALSE(first);
  EXPECT_EQ(first.error().message, "line 2: hold wants seconds");

  const auto lines = parse<FakeApp>("# start\r\n  click $ZW_SPACED 2 # the second\r\n\"\r\n\tpress OK\r\nrun file.save");
  ASSERT_TRUE(lines) << lines.error().message;
  ASSERT_EQ(lines->size(), 3u);
  // The kept text is trimmed and cut before the comment but still has its dollar name, while the
  // step parsed from it holds "Save as".
  EXPECT_EQ((*lines)[0].text, "click $ZW_SPACED 2");
  EXPECT_EQ((*lines)[0].number, 2u);
  EXPECT_TRUE((*lines)[0].step == S(step::Click{"Save as", 2, false}));
  EXPECT_EQ((*lines)[1].text, "press OK");
  EXPECT_EQ((*lines)[1].number, 4u);
  EXPECT_EQ((*lines)[2].text, "run file.save");
  EXPECT_EQ((*lines)[2].number, 5u);
}

// Editors that save UTF-8 with a byte order mark (Windows Notepad among them) put one
// before the first line: it is no part of the first step, and only there is it skipped.
TEST_F(ScriptTest, AByteOrderMarkBeforeTheFirstLineIsSkipped) {
  const std::string bom = "\xEF\xBB\xBF";
  const auto lines = parse<FakeApp>(bom + "press OK\r\npress Cancel\r\n");
  ASSERT_TRUE(lines) << lines.error().message;
  ASSERT_EQ(lines->size(), 2u);
  EXPECT_EQ((*lines)[0].text, "press OK");
  EXPECT_EQ((*lines)[0].number, 1u);
  EXPECT_TRUE((*lines)[0].step == S(step::Press{"OK"}));

  // The mark has to go before comments are recognised; otherwise the # would not start its line
  // and the comment would be read as a step.
  const auto commented = parse<FakeApp>(bom + "# a comment\nfrob\n");
  ASSERT_FALSE(commented);
  EXPECT_EQ(commented.error().message, "line 2: unknown step frob");

  // Anywhere else it is text like any other.
  const auto later = parse<FakeApp>("press OK\n" + bom + "press OK\n");
  ASSERT_FALSE(later);
  // Here the mark stays joined to the word after it, so the step is unknown and the message
  // repeats the mark.
  EXPECT_EQ(later.error().message, "line 2: unknown step " + bom + "press");
}

TEST_F(ScriptTest, ApplicationChecksKeepTheirOwnLinesAndSeeTheWordsAfterExpect) {
  // Other tests parse `expect` lines too, and their words would otherwise be in front of this
  // test's.
  FakeApp::offered.clear();
  const auto lines = parse<FakeApp>("expect angle 10\nexpect objects 2\nexpect stitches > 7\nexpect angle ${ZW_DEG}\n");
  ASSERT_TRUE(lines) << lines.error().message;
  ASSERT_EQ(lines->size(), 4u);
  EXPECT_TRUE((*lines)[0].step == expect(check::App<FakeApp::Check>{FakeApp::Angle{10}}));
  EXPECT_TRUE((*lines)[1].step == expect(check::Objects{2}));
  EXPECT_TRUE((*lines)[2].step == expect(check::App<FakeApp::Check>{FakeApp::Stitches{7}}));
  EXPECT_TRUE((*lines)[3].step == expect(check::App<FakeApp::Check>{FakeApp::Angle{45}}));
  // Each expect line is offered once, in script order, without the word `expect` and with
  // ${ZW_DEG} already turned into 45. That `objects 2` is in the list shows that the application
  // is asked before the built-in checks are tried.
  const std::vector<std::vector<std::string>> want = {
      {"angle", "10"}, {"objects", "2"}, {"stitches", ">", "7"}, {"angle", "45"}};
  EXPECT_EQ(FakeApp::offered, want);
}

// An opening quote carries on the word it stands in, but a closing one ends it: a"b c"d gives "ab
// c" and then "d", and four quotes in a row give two empty words. Without a closing quote the word
// runs to the end of the line, spaces included. Unicode white space separates words as well, while
// backslashes and bytes that aren't UTF-8 are kept as they are.
TEST_F(ScriptTest, WordsEndAtWhiteSpaceOutsideQuotesAndAtEveryClosingQuote) {
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"a\"b c\"d", {"ab c", "d"}},
      {"\"\"\"\"", {"", ""}},
      {"x \"\" y", {"x", "", "y"}},
      {"\"unterminated  run", {"unterminated  run"}},
      {"a\t\v\f b\u2029c\u0085d", {"a", "b", "c", "d"}},
      {"\"a\u3000b\"", {"a\u3000b"}},
      {"back\\slash", {"back\\slash"}},
      {"\xff\xfe x", {"\xff\xfe", "x"}},
      {"   ", {}},
  };
  for (const auto& [line, want] : cases) EXPECT_EQ(words(line), want) << line;
}

// A bare name runs as far as it can, so `$ZW_HOMEx` looks up ZW_HOMEx, which isn't set, and gives
// nothing. In braces the name goes up to the closing brace and may hold a space, as in `${_ZW
// unset}`, but it can't start with a digit. A dollar without a valid name stays: in `a$$ZW_OUT`
// the first is kept and the second expanded.
TEST_F(ScriptTest, ExpansionReplacesValidNamesOnceAndKeepsEveryOtherDollar) {
  const std::pair<std::string, std::string> cases[] = {
      {"$ZW_HOME/a", "/home/zw/a"},
      {"${ZW_HOME}x", "/home/zwx"},
      {"$ZW_HOMEx", ""},  // the longest name is taken
      {"$ZW_HOME.svg", "/home/zw.svg"},
      {"$ZW_SELF", "$ZW_HOME"},
      {"$ZW_UNSET|", "|"},
      {"$ZW_BAD", ""},  // a value that is not UTF-8
      {"$5", "$5"},
      {"${}", "${}"},
      {"${5x}", "${5x}"},
      {"${ZW_HOME", "${ZW_HOME"},
      {"$ x", "$ x"},
      {"$", "$"},
      {"a$$ZW_OUT", "a$/tmp/out"},
      {"${_ZW unset}", ""},
      {"$$", "$$"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(expand(in), want) << in;
}

// The anchors sit at the ends of the runs: digits from 36 to 45, letters from 46 to 71, F1 to F35
// from 72 to 106. A key inserted or moved shifts the entries behind it, and the anchors catch that
// even when the total has been brought up to date.
TEST_F(ScriptTest, KeyTableHoldsTheNamedKeysInTheirOrder) {
  ASSERT_EQ(key_count, 145u);
  const std::pair<std::size_t, std::string_view> anchors[] = {
      {0, "Down"}, {3, "Up"}, {4, "Escape"}, {14, "Copy"}, {17, "Space"}, {35, "Quote"}, {36, "0"},
      {45, "9"}, {46, "A"}, {71, "Z"}, {72, "F1"}, {106, "F35"}, {107, "BrowserBack"}, {114, "MediaPlayPause"},
      {118, "AudioVolumeMute"}, {121, "LaunchMail"}, {124, "ShiftLeft"}, {132, "IntlBackslash"}, {144, "Clear"},
  };
  for (const auto& [index, name] : anchors) EXPECT_EQ(key_name(static_cast<Key>(index)), name) << index;
  // A key has an id and a name, which can differ, as Num7 and 7 do; a script may use either.
  EXPECT_EQ(key_id(Key::ArrowLeft), "ArrowLeft");
  EXPECT_EQ(key_id(Key::Num7), "Num7");
  EXPECT_EQ(key_name(Key::Num7), "7");

  // Every spelling names its own key and no other, whatever its letter case.
  std::set<std::string> spellings;
  for (std::size_t k = 0; k < key_count; ++k) {
    const auto key = static_cast<Key>(k);
    for (const std::string_view spelling : {key_name(key), key_id(key)}) {
      // Read back in lower case, so the lookup can't depend on the capitals in the table. No
      // modifier may come out of it either, even for keys such as ShiftLeft.
      const auto lower = combo(core::ascii_lower(spelling));
      ASSERT_TRUE(lower) << spelling;
      EXPECT_EQ(lower->key, key) << spelling;
      EXPECT_TRUE((lower->modifiers == Modifiers{})) << spelling;
    }
    // Two keys that shared a spelling, letter case aside, would fall together in the set and leave
    // its size short of the total below.
    spellings.insert(core::ascii_lower(key_name(key)));
    if (key_id(key) != key_name(key)) spellings.insert(core::ascii_lower(key_id(key)));
  }
  // One name for each of the 145 keys, plus the ids of the 14 keys whose id and name differ.
  EXPECT_EQ(spellings.size(), 145u + 14u);
}

// The word is split at each plus and every piece sets its flag, so repeats and synonyms come to
// the same thing: `opt+alt+option` is just alt.
TEST_F(ScriptTest, ModifierPiecesSetTheirFlags) {
  const std::pair<std::string, Modifiers> cases[] = {
      {"ctrl", mods("c")},       {"Control+SHIFT", mods("cs")}, {"opt+alt+option", mods("a")},
      {"command", mods("m")},    {"shift+shift", mods("s")},
  };
  for (const auto& [word, want] : cases) {
    const auto got = modifiers(word);
    ASSERT_TRUE(got) << word;
    EXPECT_EQ(*got, want) << word;
  }
  // An empty piece is an error and isn't skipped, so the empty word and a trailing plus both give
  // a message with nothing after "modifier ". Meta shows that the piece is put in lower case
  // before it is reported.
  for (const auto& [word, error] : std::initializer_list<std::pair<std::string, std::string>>{
           {"", "unknown modifier "}, {"ctrl+", "unknown modifier "}, {"Meta", "unknown modifier meta"}}) {
    const auto got = modifiers(word);
    ASSERT_FALSE(got) << word;
    EXPECT_EQ(got.error().message, error) << word;
  }
}

}  // namespace
}  // namespace zorl::workflow::script
