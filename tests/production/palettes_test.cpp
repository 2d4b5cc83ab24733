/*
 * Checks the built-in palettes, the search for the nearest colour, and the JSON form of palettes
 * and their fixes. The order of the built-in list is tested first, and later tests take its
 * entries by index. Machine charts begin with a black row that stands for no thread, and several
 * tests turn on it: nearest must pass over it, and so must match_threads when it replaces threads
 * that have no code. Where matching starts is not kept in JSON, so a palette read back matches
 * from its first row.
 */
#include "production/palettes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "zorl/core/json.hpp"

namespace tavelo::production {
namespace {

namespace json = zorl::core::json;

TEST(BuiltinPalettes, ThreePalettesInTheirFixedOrder) {
  const std::vector<Palette> all = builtin_palettes();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].name, "Richword Selected 2024");
  EXPECT_EQ(all[0].brand, "Richword");

  struct Chart {
    const char* name;
    const char* brand;
    std::size_t threads;
    const char* code0;
    const char* name0;
  };
  const Chart charts[] = {
      {"Brother (PES/PEC chart)", "Brother", 65, "0", "Unknown"},
      {"Janome (JEF chart)", "Janome", 79, "000", "Placeholder"},
  };
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(charts[i].name);
    const Palette& p = all[i + 1];
    EXPECT_EQ(p.name, charts[i].name);
    EXPECT_EQ(p.brand, charts[i].brand);
    EXPECT_EQ(p.notes, "Machine palette used by the file format.");
    ASSERT_EQ(p.threads.size(), charts[i].threads);
    EXPECT_EQ(p.threads[0].code, charts[i].code0);
    EXPECT_EQ(p.threads[0].name, charts[i].name0);
    EXPECT_EQ(p.threads[0].rgb, (Rgb{0, 0, 0}));
    for (const PaletteThread& t : p.threads) {
      EXPECT_TRUE(t.series.empty());
      EXPECT_TRUE(t.note.empty());
    }
  }
  // Every row, in row order.
  EXPECT_EQ(all[1].threads[20].name, "Black");
  // The Brother codes checked here equal the row index; the Janome ones do not, as row 78 has code
  // 224. A lost or moved row would show in these lines.
  EXPECT_EQ(all[1].threads[20].code, "20");
  EXPECT_EQ(all[1].threads[64].code, "64");
  EXPECT_EQ(all[2].threads[78].code, "224");
  EXPECT_EQ(all[2].threads[1].code, "002");
}

TEST(Richword, TheBuiltInDocumentKeepsItsRules) {
  const Palette p = richword();
  ASSERT_EQ(p.threads.size(), 100u);
  EXPECT_EQ(p.notes.find("  "), std::string::npos);
  EXPECT_FALSE(p.notes.empty());

  // Sets drop repeats, so 100 distinct codes for 100 threads means that no code is used twice.
  std::set<std::string> codes;
  std::set<std::string> series;
  for (const PaletteThread& t : p.threads) {
    EXPECT_EQ(t.code.size(), 4u) << t.code;
    EXPECT_TRUE(std::ranges::all_of(t.code, [](char c) { return c >= '0' && c <= '9'; })) << t.code;
    EXPECT_TRUE(t.note.starts_with("Madeira ")) << t.note;
    EXPECT_TRUE(t.note.ends_with("; colour approximate")) << t.note;
    EXPECT_FALSE(t.series.empty());
    codes.insert(t.code);
    series.insert(t.series);
  }
  EXPECT_EQ(codes.size(), 100u);
  EXPECT_EQ(series.size(), 8u);

  // The threads the sample designs take by code.
  struct Known {
    const char* code;
    const char* name;
  };
  for (const Known k : {Known{"0402", "Black"}, Known{"0033", "Red"}, Known{"0634", "Royal Blue"},
                        Known{"0108", "Marigold Orange"}, Known{"0401", "White"}}) {
    auto it = std::ranges::find(p.threads, std::string(k.code), &PaletteThread::code);
    ASSERT_NE(it, p.threads.end()) << k.code;
    EXPECT_EQ(it->name, k.name);
  }
}

TEST(Richword, ExactlyOneUnpublishedNameIsNamedByItsCode) {
  // Counted in the document itself, then checked in the palette built from it.
  const auto doc = json::parse(richword_document());
  ASSERT_TRUE(doc);
  std::vector<std::string> unnamed;
  for (const auto& t : (*doc)["threads"])
    if (t["name_source"] == "none") unnamed.push_back(t["code"].get<std::string>());
  // Stops the test unless there is exactly one, because unnamed[0] is read below.
  ASSERT_EQ(unnamed.size(), 1u);

  const Palette p = richword();
  auto it = std::ranges::find(p.threads, unnamed[0], &PaletteThread::code);
  ASSERT_NE(it, p.threads.end());
  EXPECT_EQ(it->name, "Richword " + unnamed[0]);
}

TEST(Richword, BuildsFromADocumentOfItsForm) {
  // The second thread's name is replaced because its name_source is "none"; the third has "None"
  // and keeps its name, so case matters. The extra key "system" does no harm. An empty madeira is
  // accepted and simply leaves a gap in the note.
  const char* text = R"({"palette": "P", "brand": "B", "verified": "V.", "unverified": "U.", "weight": "40",
    "threads": [
      {"code": "0007", "series": "S", "madeira": "1147", "name": "Red", "name_source": "card",
       "rgb": [1, 2, 3], "system": "x"},
      {"code": "0070", "series": "S", "madeira": "", "name": "Ignored", "name_source": "none", "rgb": [4, 5, 6]},
      {"code": "0700", "series": "T", "madeira": "9", "name": "Kept", "name_source": "None", "rgb": [7, 8, 9]}]})";
  const auto p = read_richword(text);
  ASSERT_TRUE(p) << p.error().message;
  EXPECT_EQ(p->name, "P");
  EXPECT_EQ(p->brand, "B");
  EXPECT_EQ(p->notes, "V. U.");
  const std::vector<PaletteThread> expected{
      {"0007", "Red", {1, 2, 3}, "S", "Madeira 1147; colour approximate"},
      {"0070", "Richword 0070", {4, 5, 6}, "S", "Madeira ; colour approximate"},
      {"0700", "Kept", {7, 8, 9}, "T", "Madeira 9; colour approximate"},
  };
  EXPECT_EQ(p->threads, expected);

  // Every listed key is required.
  EXPECT_FALSE(read_richword(R"({"palette": "P", "brand": "B", "verified": "", "threads": []})"));
  EXPECT_FALSE(read_richword(R"({"palette": "P", "brand": "B", "verified": "", "unverified": "",
    "threads": [{"code": "1", "series": "", "name": "", "name_source": "", "rgb": [0, 0, 0]}]})"));
  EXPECT_FALSE(read_richword(R"({"palette": "P", "brand": "B", "verified": "", "unverified": "",
    "threads": [{"code": "1", "series": "", "madeira": "", "name": "", "name_source": "", "rgb": [0, 0, 256]}]})"));
}

// The first and last thread of each palette stand for the rest. The brand is taken from the
// palette, as a palette thread has none of its own.
TEST(Palette, ThreadTakesTheBrandAndNoNeedle) {
  for (const Palette& p : builtin_palettes()) {
    for (const PaletteThread& e : {p.threads.front(), p.threads.back()}) {
      const design::Thread t = p.thread(e);
      EXPECT_EQ(t.name, e.name);
      EXPECT_EQ(t.code, e.code);
      EXPECT_EQ(t.rgb, e.rgb);
      EXPECT_EQ(t.brand, p.brand);
      EXPECT_EQ(t.needle, 0);
    }
  }
}

// nearest returns a pointer into the palette's own threads, or null when there is nothing to
// match, so the palette must outlive the result. Comparing addresses is what tells Navy from Navy
// again, whose colours are equal.
TEST(Palette, NearestKeepsTheFirstOfEquals) {
  const Palette empty{"E", "B", {}, {}};
  EXPECT_EQ(empty.nearest({10, 20, 30}), nullptr);

  const Palette p{"P", "B",
                  {{"1", "Red", {255, 0, 0}, {}, {}},
                   {"2", "Navy", {0, 0, 128}, {}, {}},
                   {"3", "Navy again", {0, 0, 128}, {}, {}},
                   {"4", "White", {255, 255, 255}, {}, {}}},
                  {}};
  EXPECT_EQ(p.nearest({0, 0, 128}), &p.threads[1]);
  EXPECT_EQ(p.nearest({10, 10, 140}), &p.threads[1]);
  EXPECT_EQ(p.nearest({230, 20, 20}), &p.threads[0]);
  EXPECT_EQ(p.nearest({250, 250, 245}), &p.threads[3]);
}

TEST(Palette, AChartNeverMatchesItsFirstRow) {
  const std::vector<Palette> all = builtin_palettes();
  // Row 0 is exactly this black too and comes earlier, so a search over all rows would return
  // "Unknown". Getting code 20 shows that row 0 was passed over.
  const PaletteThread* brother = all[1].nearest({0, 0, 0});
  ASSERT_NE(brother, nullptr);
  EXPECT_EQ(brother->code, "20");
  EXPECT_EQ(brother->name, "Black");
  const PaletteThread* janome = all[2].nearest({5, 5, 5});
  ASSERT_NE(janome, nullptr);
  EXPECT_EQ(janome->code, "002");
  // A chart with nothing but its first row has nothing to match.
  const formats::charts::ChartThread only[] = {{"Unknown", "0", {0, 0, 0}}};
  // A chart row puts the name before the code, the other way round from a palette thread. With its
  // one row passed over, this chart gives null just as an empty palette does.
  EXPECT_EQ(chart("C", "B", only).nearest({0, 0, 0}), nullptr);
}

TEST(PaletteJson, ReadsInAnyOrderWithDefaultsAndWritesInKeyOrder) {
  // Notes, series and note are absent here and come back empty, and the keys "extra" and "unknown"
  // are ignored.
  const auto p = json::from_text<Palette>(
      R"({"threads": [{"rgb": [1, 2, 3], "name": "N", "code": "0070", "extra": 1}], "brand": "B", "name": "P",
          "unknown": [1]})");
  ASSERT_TRUE(p) << p.error().message;
  EXPECT_EQ(*p, (Palette{"P", "B", {{"0070", "N", {1, 2, 3}, {}, {}}}, {}}));

  const Palette full{"P", "B", {{"0070", "N", {1, 2, 3}, "S", "user supplied"}}, "notes"};
  EXPECT_EQ(json::to_text(full, json::Layout::Compact),
            R"({"name":"P","brand":"B","threads":[{"code":"0070","name":"N","rgb":[1,2,3],"series":"S",)"
            R"("note":"user supplied"}],"notes":"notes"})");
  EXPECT_EQ(json::from_text<Palette>(json::to_text(full)), full);
  // The chart's own matching start is not stored; a stored palette matches every row.
  const Palette brother = builtin_palettes()[1];
  const auto back = json::from_text<Palette>(json::to_text(brother));
  ASSERT_TRUE(back);
  // A chart starts matching past row 0, so this 0 differs from the value before writing. That is
  // why the threads are compared here and not the whole palettes.
  EXPECT_EQ(back->first_match, 0u);
  EXPECT_EQ(back->threads, brother.threads);

  const auto fix = json::from_text<PaletteFix>(R"({"rgb": [9, 8, 7], "code": "20", "palette": "X", "name": "Jet"})");
  ASSERT_TRUE(fix) << fix.error().message;
  EXPECT_EQ(*fix, (PaletteFix{"X", "20", "Jet", {9, 8, 7}}));
  EXPECT_EQ(json::to_text(*fix, json::Layout::Compact), R"({"palette":"X","code":"20","name":"Jet","rgb":[9,8,7]})");
}

TEST(PaletteJson, RefusesMissingKeysAndBadColours) {
  // Each text breaks one rule. The first five lack a key; then come a colour of two channels, a
  // negative channel, a fraction, a code given as a number and a key given twice. Codes have to be
  // text, since a number could not hold the zeros of 0070.
  const char* bad[] = {
      R"({"name": "P", "threads": []})",
      R"({"brand": "B", "threads": []})",
      R"({"name": "P", "brand": "B"})",
      R"({"name": "P", "brand": "B", "threads": [{"code": "1", "rgb": [0, 0, 0]}]})",
      R"({"name": "P", "brand": "B", "threads": [{"code": "1", "name": "N"}]})",
      R"({"name": "P", "brand": "B", "threads": [{"code": "1", "name": "N", "rgb": [0, 0]}]})",
      R"({"name": "P", "brand": "B", "threads": [{"code": "1", "name": "N", "rgb": [0, -1, 0]}]})",
      R"({"name": "P", "brand": "B", "threads": [{"code": "1", "name": "N", "rgb": [0, 0, 1.5]}]})",
      R"({"name": "P", "brand": "B", "threads": [{"code": 1, "name": "N", "rgb": [0, 0, 0]}]})",
      R"({"name": "P", "name": "Q", "brand": "B", "threads": []})",
  };
  for (const char* text : bad) EXPECT_FALSE(json::from_text<Palette>(text)) << text;
  EXPECT_FALSE(json::from_text<PaletteFix>(R"({"palette": "X", "code": "20", "name": "Jet"})"));
  EXPECT_FALSE(json::from_text<PaletteFix>(R"({"palette": "X", "name": "Jet", "rgb": [0, 0, 0]})"));
}

// The brand "Own" differs from the brands of the palettes used below, so a thread that was
// replaced can be told from one left alone.
design::Thread with_code(const char* name, Rgb rgb, const char* code, std::uint8_t needle = 0) {
  design::Thread t = design::Thread::make(name, rgb);
  t.code = code;
  t.brand = "Own";
  t.needle = needle;
  return t;
}

TEST(MatchThreads, Table) {
  const Palette p{"P", "Brand",
                  {{"1", "Red", {255, 0, 0}, "s", "n"},
                   {"2", "Blue", {0, 0, 255}, {}, {}},
                   {"3", "Blue twin", {0, 0, 255}, {}, {}}},
                  {}};
  // For a matched thread, expected gives the name, colour and needle; the loop below fills in the
  // code and brand from the palette.
  struct Case {
    const char* name;
    Palette palette;
    std::vector<design::Thread> threads;
    std::vector<design::Thread> expected;
  };
  // In the row with a code of spaces, Blue and Blue twin are equally near and the earlier one is
  // taken. In the needle row, 4 survives while the name, colour, code and brand are replaced.
  const Case cases[] = {
      {"a blank code is matched", p, {with_code("x", {240, 10, 10}, "")}, {with_code("Red", {255, 0, 0}, "")}},
      {"a code of spaces is no code", p, {with_code("x", {10, 10, 240}, " \t ")},
       {with_code("Blue", {0, 0, 255}, "")}},
      {"a real code stays, however far", p, {with_code("x", {0, 255, 0}, "77")}, {with_code("x", {0, 255, 0}, "77")}},
      {"a pinned needle stays", p, {with_code("x", {200, 0, 0}, "", 4)}, {with_code("Red", {255, 0, 0}, "", 4)}},
      {"an empty palette changes nothing", Palette{"E", "B", {}, {}}, {with_code("x", {1, 2, 3}, "")},
       {with_code("x", {1, 2, 3}, "")}},
      {"no threads", p, {}, {}},
      {"two threads may take one entry and stay two",
       p,
       {with_code("a", {250, 0, 0}, ""), with_code("keep", {9, 9, 9}, "K"), with_code("b", {255, 5, 5}, "")},
       {with_code("Red", {255, 0, 0}, ""), with_code("keep", {9, 9, 9}, "K"), with_code("Red", {255, 0, 0}, "")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    design::Design d = design::Design::make_default();
    d.threads = c.threads;
    // Copied after the threads are set, so that putting them back later must give a design equal
    // to this one.
    const design::Design before = d;
    match_threads(d, c.palette);
    ASSERT_EQ(d.threads.size(), c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      design::Thread want = c.expected[i];
      // A matched thread takes the palette's code and brand.
      const bool matched = c.threads[i].code.find_first_not_of(" \t") == std::string::npos && !c.palette.threads.empty();
      // A blank code is matched unless the palette is empty. The expected name leads to the
      // palette entry, whose code the thread must have taken.
      if (matched) {
        const auto it = std::ranges::find(c.palette.threads, want.name, &PaletteThread::name);
        want.code = it->code;
        want.brand = c.palette.brand;
      }
      EXPECT_EQ(d.threads[i], want) << i;
    }
    // Nothing but the threads changes.
    d.threads = before.threads;
    EXPECT_EQ(d, before);
  }
}

TEST(MatchThreads, ATieGoesToTheEarlierEntryAndExactColoursWin) {
  const Palette p{"P", "B",
                  {{"A", "Grey one", {128, 128, 128}, {}, {}},
                   {"B", "Grey two", {128, 128, 128}, {}, {}},
                   {"C", "Dark", {60, 60, 60}, {}, {}}},
                  {}};
  design::Design d = design::Design::make_default();
  // 128 equals both greys and takes A, the earlier one. 60 equals Dark. 120 is 8 away from the
  // greys and 60 away from Dark, so it takes A as well.
  d.threads = {with_code("g", {128, 128, 128}, ""), with_code("d", {60, 60, 60}, ""),
               with_code("near", {120, 120, 120}, "")};
  match_threads(d, p);
  EXPECT_EQ(d.threads[0].code, "A");
  EXPECT_EQ(d.threads[1].code, "C");
  EXPECT_EQ(d.threads[2].code, "A");
}

TEST(MatchThreads, BlackAgainstAChartFindsItsRealBlack) {
  // The first row of a machine chart is no thread, so black never becomes "Unknown".
  const std::vector<Palette> all = builtin_palettes();
  design::Design d = design::Design::make_default();
  d.threads = {with_code("k", {0, 0, 0}, ""), with_code("nk", {8, 6, 4}, "")};
  // Both threads must end up with code 20: pure black, which equals the chart's row 0, and 8, 6,
  // 4, which is merely near it.
  match_threads(d, all[1]);
  for (const design::Thread& t : d.threads) {
    EXPECT_EQ(t.code, "20");
    EXPECT_EQ(t.name, "Black");
    EXPECT_EQ(t.brand, "Brother");
  }
  // The first match gave the threads codes, and a thread with a code is left alone, so the second
  // chart needs a fresh one.
  d.threads = {with_code("k", {0, 0, 0}, "")};
  match_threads(d, all[2]);
  EXPECT_EQ(d.threads[0].code, "002");
  EXPECT_EQ(d.threads[0].name, "Black");
}

}  // namespace
}  // namespace tavelo::production
