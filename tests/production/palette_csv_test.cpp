/*
 * Checks how thread palettes are read from and written to CSV text, and how corrections to a
 * built-in chart are read from the same form. A table pairs short texts with either the first
 * thread they give or the whole error message, so the wording of a fault is tested too. Written
 * text is then read back both by the module's own reader and by Python's csv module, and the two
 * must agree. The last tests hold CSV lines against a machine chart, where leading zeros in a code
 * do not count.
 */
#include "production/palette_csv.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/scratch.hpp"

namespace tavelo::production {
namespace {

// One row of the table below. When first is set, the text must be accepted and message is not
// looked at; when it is empty, the text must be refused with exactly this message.
struct Expect {
  const char* what;
  std::string text;
  std::optional<PaletteThread> first;  // the first thread read, or:
  std::string message;                 // the whole error message
};

// A thread as the CSV reader gives it: the text has no series or note column, so the series is
// empty and the note is a fixed text.
PaletteThread user(std::string code, std::string name, Rgb rgb) {
  return {std::move(code), std::move(name), rgb, "", "user supplied"};
}

TEST(PaletteCsv, ReadsThreadsOrGivesTheFirstFault) {
  const Rgb a01020{160, 16, 32};
  // The rows also pin the order of the checks. The colour is judged before the code, so a blank
  // code with #a0102 reports the digits. A hex field too large for 32 bits "isn't a colour", while
  // one that fits but has the wrong length needs "six hex digits"; hence eight and nine digits get
  // different messages. The plus sign counts towards the length: +a0102 has six characters and the
  // value 0a0102, so 10, 1, 2. Two literals are split after a \x escape because the next letter is
  // a hex digit and would join it.
  const Expect cases[] = {
      {"the empty text", "", std::nullopt, "no threads found in the CSV"},
      {"the header alone", "code,name,hex\n", std::nullopt, "no threads found in the CSV"},
      {"a header in any case, blank lines", "CoDe,x\n\n  \t\n", std::nullopt, "no threads found in the CSV"},
      {"a header that is not on line 1", "\ncode,name,hex\n", std::nullopt,
       "line 2: \"hex\" isn't a colour like #A01020"},
      {"a hash", "1,Red,#A01020", user("1", "Red", a01020), ""},
      {"no hash", "1,Red,a01020", user("1", "Red", a01020), ""},
      {"two hashes", "1,Red,##a01020", user("1", "Red", a01020), ""},
      {"decimal channels", "1,Red,160,16,32", user("1", "Red", a01020), ""},
      {"a plus sign counts among the six", "1,Red,+a0102", user("1", "Red", {10, 1, 2}), ""},
      {"signs and zeros on channels", "1,Red,+160,016,0000032", user("1", "Red", a01020), ""},
      {"a channel of 007", "1,Red,007,0,0", user("1", "Red", {7, 0, 0}), ""},
      {"white space and quotes around fields", "\u00a0\"1\" , \"\"Red\" dark\"\" ,\t\"#A01020\"\u3000",
       user("1", "Red\" dark", a01020), ""},
      {"an empty name", "1,,#A01020", user("1", "", a01020), ""},
      {"blanks inside quotes", "\" \"1B\" \", \" Red \" ,#A01020", user("1B", "Red", a01020), ""},
      {"CRLF and no final line break", "code,name,hex\r\n1,Red,#a01020\r\n2,Blue,#0000ff", user("1", "Red", a01020),
       ""},
      {"a byte-order mark before the header", "\xEF\xBB\xBF" "code,name,hex\n1,Red,#a01020\n",
       user("1", "Red", a01020), ""},
      {"three digits", "1,Red,#fff", std::nullopt, "line 1: colours need six hex digits"},
      {"seven digits", "1,Red,#1234567", std::nullopt, "line 1: colours need six hex digits"},
      {"zeros that fit 32 bits", "1,Red,000000ff", std::nullopt, "line 1: colours need six hex digits"},
      {"nine digits", "1,Red,#123456789", std::nullopt, "line 1: \"#123456789\" isn't a colour like #A01020"},
      {"not hex", "1,Red,#gg0000", std::nullopt, "line 1: \"#gg0000\" isn't a colour like #A01020"},
      {"a lone hash", "1,Red,#", std::nullopt, "line 1: \"#\" isn't a colour like #A01020"},
      {"a lone plus", "1,Red,#+", std::nullopt, "line 1: \"#+\" isn't a colour like #A01020"},
      {"a minus sign", "1,Red,-a01020", std::nullopt, "line 1: \"-a01020\" isn't a colour like #A01020"},
      {"a channel of 256", "1,Red,255,0,256", std::nullopt, "line 1: \"256\" isn't 0\u2013255"},
      {"a channel of -1", "1,Red,-1,0,0", std::nullopt, "line 1: \"-1\" isn't 0\u2013255"},
      {"an empty channel", "1,Red,1,,0", std::nullopt, "line 1: \"\" isn't 0\u2013255"},
      {"a huge channel", "1,Red,1,99999999999999999999999,0", std::nullopt,
       "line 1: \"99999999999999999999999\" isn't 0\u2013255"},
      {"a comma in a name", "1,Red, dark,#a01020", std::nullopt,
       "line 1: expected code,name,#rrggbb or code,name,r,g,b"},
      {"two fields", "1,Red", std::nullopt, "line 1: expected code,name,#rrggbb or code,name,r,g,b"},
      {"six fields", "1,Red,1,2,3,4", std::nullopt, "line 1: expected code,name,#rrggbb or code,name,r,g,b"},
      {"one field", "1", std::nullopt, "line 1: expected code,name,#rrggbb or code,name,r,g,b"},
      {"a blank code, valid colour", "code\n1,a,#000000\n  ,Red,#a01020", std::nullopt,
       "line 3: the thread code is empty"},
      {"a blank code, invalid colour", " ,Red,#a0102", std::nullopt, "line 1: colours need six hex digits"},
      {"quotes only for a code", "\"\",Red,1,2,3", std::nullopt, "line 1: the thread code is empty"},
      {"blanks in quotes for a code", "\" \u00a0 \",Red,1,2,3", std::nullopt, "line 1: the thread code is empty"},
      {"the line number counts blank lines", "1,a,#000000\r\n\r\n\r\n2,b,#00000", std::nullopt,
       "line 4: colours need six hex digits"},
      {"text that is not UTF-8", "1,R\xE9" "d,#a01020", std::nullopt, "the CSV is not UTF-8 text"},
  };
  for (const Expect& c : cases) {
    SCOPED_TRACE(c.what);
    auto p = palette_from_csv("Mine", "Brand", c.text);
    if (c.first) {
      // An ASSERT leaves the whole test, so rows after a failing one do not run. It has to,
      // because the lines below read through p.
      ASSERT_TRUE(p.has_value()) << p.error().message;
      EXPECT_EQ(p->name, "Mine");
      EXPECT_EQ(p->brand, "Brand");
      EXPECT_EQ(p->notes, "Imported from CSV.");
      ASSERT_FALSE(p->threads.empty());
      EXPECT_EQ(p->threads.front(), *c.first);
    } else {
      ASSERT_FALSE(p.has_value());
      EXPECT_EQ(p.error().message, c.message);
    }
  }
}

// The reader does not merge lines: code 7 stands twice in the text and twice in the palette. Hex
// colours and decimal channels may also be mixed in one text.
TEST(PaletteCsv, KeepsEveryLineInOrderRepeatsIncluded) {
  auto p = palette_from_csv("P", "B", "code,name,hex\n7,A,#010203\n7,A,#010203\n8,B,4,5,6\n");
  ASSERT_TRUE(p.has_value());
  ASSERT_EQ(p->threads.size(), 3u);
  EXPECT_EQ(p->threads[1], user("7", "A", {1, 2, 3}));
  EXPECT_EQ(p->threads[2], user("8", "B", {4, 5, 6}));
}

TEST(PaletteCsv, WritesTheHeaderAndLowerCaseHexAndReadsBack) {
  // A comma, a line feed and a carriage return each become a space, so "Red, dark" ends up with
  // two. Quotes at the start of a field go, but the one after Q stays because text follows it.
  // Channels are padded to two digits: 5, 10, 255 gives 050aff.
  Palette p{"P",
            "B",
            {{"0070", "Red, dark", {5, 10, 255}, "series", "note"},
             {"9", "Two\nlines", {0, 0, 0}, "", ""},
             {"\"\"12", "\"Q\" x\rsoft", {1, 2, 3}, "", ""}},
            "",
            0};
  const std::string text = palette_to_csv(p);
  EXPECT_EQ(text, "code,name,hex\n0070,Red  dark,#050aff\n9,Two lines,#000000\n12,Q\" x soft,#010203\n");
  auto back = palette_from_csv("P", "B", text);
  ASSERT_TRUE(back.has_value()) << back.error().message;
  ASSERT_EQ(back->threads.size(), 3u);
  // The series and note do not survive the round trip, and the name comes back in its cleaned
  // form.
  EXPECT_EQ(back->threads[0], user("0070", "Red  dark", {5, 10, 255}));
  EXPECT_EQ(back->threads[2], user("12", "Q\" x soft", {1, 2, 3}));
  // An empty palette still writes its header, though the reader refuses that same text for having
  // no threads.
  EXPECT_EQ(palette_to_csv(Palette{"E", "B", {}, "", 0}), "code,name,hex\n");
}

// Python's csv module is an independent reader: what it reads must be what was written,
// and what this module's own reader reads back.
TEST(PaletteCsv, PythonsCsvModuleReadsWhatIsWritten) {
  // The shell returns non-zero when python3 or one of the modules can't be loaded, and the test is
  // then skipped, not failed.
  if (std::system("python3 -c 'import csv, json' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
  Palette p = builtin_palettes()[0];
  std::vector<std::pair<std::string, std::string>> expected;  // code and name as read
  for (const PaletteThread& t : p.threads) {
    std::string name = t.name;
    std::ranges::replace(name, ',', ' ');
    expected.emplace_back(t.code, name);
  }
  // Names and codes that other readers take for quoting or line ends.
  const struct {
    PaletteThread thread;
    // The code and name expected after writing. Characters are replaced one by one, so a CR and LF
    // pair becomes two spaces, and a name of nothing but quotes ends up empty.
    std::string code, name;
  } tricky[] = {
      {{"X1", "Comma, name", {1, 2, 3}, "", ""}, "X1", "Comma  name"},
      {{"X2", "Caf\u00e9 \u2013 cr\u00e8me", {255, 254, 253}, "", ""}, "X2", "Caf\u00e9 \u2013 cr\u00e8me"},
      {{"X3", "\"Q\" x", {4, 5, 6}, "", ""}, "X3", "Q\" x"},
      {{"\"\"X4", "\"\"\"", {7, 8, 9}, "", ""}, "X4", ""},
      {{"X5", "carriage\rreturn", {10, 11, 12}, "", ""}, "X5", "carriage return"},
      {{"X\r6", "crlf\r\nin it", {13, 14, 15}, "", ""}, "X 6", "crlf  in it"},
      {{"X7", "inner \"quotes\" stay", {16, 17, 18}, "", ""}, "X7", "inner \"quotes\" stay"},
  };
  for (const auto& c : tricky) {
    p.threads.push_back(c.thread);
    expected.emplace_back(c.code, c.name);
  }
  const std::string text = palette_to_csv(p);
  test_support::Scratch dir;
  test_support::write_file(dir / "p.csv", text);
  // An empty newline argument stops Python from translating line ends, so the csv module sees them
  // as written. The rows come back as JSON, which keeps the fields apart without a second round of
  // CSV parsing.
  const std::string command = "python3 -c 'import csv, json, sys\n"
                              "rows = list(csv.reader(open(sys.argv[1], newline=\"\", encoding=\"utf-8\")))\n"
                              "json.dump(rows, open(sys.argv[2], \"w\", encoding=\"utf-8\"))' " +
                              (dir / "p.csv").string() + " " + (dir / "rows.json").string();
  ASSERT_EQ(std::system(command.c_str()), 0);
  const auto rows = nlohmann::json::parse(test_support::read_file(dir / "rows.json"));
  // One row more than there are threads, for the header; thread i is therefore row i + 1.
  ASSERT_EQ(rows.size(), p.threads.size() + 1);
  EXPECT_EQ(rows[0], nlohmann::json({"code", "name", "hex"}));
  auto back = palette_from_csv("P", "B", text);
  ASSERT_TRUE(back.has_value()) << back.error().message;
  ASSERT_EQ(back->threads.size(), p.threads.size());
  for (std::size_t i = 0; i < p.threads.size(); ++i) {
    const auto& t = p.threads[i];
    const auto& [code, name] = expected[i];
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02x%02x%02x", t.rgb.r, t.rgb.g, t.rgb.b);
    EXPECT_EQ(rows[i + 1], nlohmann::json({code, name, hex})) << i;
    EXPECT_EQ(back->threads[i], user(code, name, t.rgb)) << i;
  }
}

// ---- corrections of a built-in chart ----

TEST(PaletteFixesCsv, MatchesCodesWithoutTheirZerosAndCarriesTheChartsCode) {
  const Palette janome = builtin_palettes()[2];
  const PaletteThread& chart_002 = janome.threads[1];
  ASSERT_EQ(chart_002.code, "002");
  // A line that repeats the chart's own name and colour. It counts as matching and gives no fix,
  // even though an earlier line changes the same code: the line is compared with the chart, not
  // with that earlier line.
  const std::string same = "002," + chart_002.name + "," + std::to_string(chart_002.rgb.r) + "," +
                           std::to_string(chart_002.rgb.g) + "," + std::to_string(chart_002.rgb.b) + "\n";
  auto read = palette_fixes_from_csv(janome, "code,name,hex\n2,Better,#102030\n" + same + "0000,Zero,#000001\n");
  ASSERT_TRUE(read.has_value()) << read.error().message;
  EXPECT_EQ(read->matching, 1u);
  ASSERT_EQ(read->fixes.size(), 2u);
  // The CSV says 2, but the fix carries 002, the chart's spelling. Hex 102030 is 16, 32, 48.
  EXPECT_EQ(read->fixes[0], (PaletteFix{"Janome (JEF chart)", "002", "Better", {16, 32, 48}}));
  // "0000" matches the chart's "000".
  EXPECT_EQ(read->fixes[1], (PaletteFix{"Janome (JEF chart)", "000", "Zero", {0, 0, 1}}));
}

TEST(PaletteFixesCsv, CodesOffTheChartAreNamedInLineOrder) {
  const Palette janome = builtin_palettes()[2];
  auto one = palette_fixes_from_csv(janome, "999,X,#000000");
  ASSERT_FALSE(one.has_value());
  EXPECT_EQ(one.error().message, "this code isn't on the Janome (JEF chart) chart: 999");
  // Code 2 is on the chart and is left out of the message. The others are listed as typed, so 0999
  // keeps its zero and the repeated 999 appears twice.
  auto many = palette_fixes_from_csv(janome, "999,X,#000000\n2,Y,#000000\n0999,Z,#000000\n999,X,#000000");
  ASSERT_FALSE(many.has_value());
  EXPECT_EQ(many.error().message, "these codes isn't on the Janome (JEF chart) chart: 999, 0999, 999");
  // A fault of the text itself comes back unchanged.
  auto bad = palette_fixes_from_csv(janome, "2,X,#00");
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().message, "line 1: colours need six hex digits");
}

}  // namespace
}  // namespace tavelo::production
