#include "zorl/commands/search.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using namespace zorl::commands::search;

std::vector<char32_t> chars32(std::u32string_view s) { return {s.begin(), s.end()}; }

TEST(SearchScore, PrefixWordSubstringAndScatteredMatches) {
  struct Case {
    std::string_view query, text;
    std::uint32_t score;
  };
  const std::string long_text = "a" + std::string(600, 'b');
  const Case cases[] = {
      {"", "anything", 1},
      {"", "", 1},
      {"op", "Open design\u2026", 986},  // 1000 - 14: the ellipsis takes three bytes
      {"o", "Open design", 989},
      {"a", long_text, 500},
      {"des", "Open design\u2026", 800},
      {"sign", "Open design\u2026", 600},
      {"odn", "Open design", 260},
      {"z", "Open", 0},
      {"on", "", 0},
      {"pd", "Open design", 260},  // the first character counts a gap when the text does not begin with it
      {"oe", "Open", 280},
      // 14 gaps leave 20; from 15 gaps on the score stays at 10.
      {"aaaaaaaaaaaaaa", "xaxaxaxaxaxaxaxaxaxaxaxaxaxaxa", 20},
      {"aaaaaaaaaaaaaaa", "xaxaxaxaxaxaxaxaxaxaxaxaxaxaxa", 10},
      {"aaaaaaaaaaaaaaaa", "xaxaxaxaxaxaxaxaxaxaxaxaxaxaxaxa", 10},
      {"dn", "design", 280},
  };
  for (const Case& c : cases) EXPECT_EQ(score(c.query, c.text), c.score) << c.query << " / " << c.text;
}

// Lowercasing is the full Unicode mapping in the root locale, not case folding, and
// words do not split inside letters or numbers of other scripts.
TEST(SearchScore, UnicodeLowercaseAndWords) {
  struct Case {
    std::string_view query, text;
    std::uint32_t score;
  };
  const Case cases[] = {
      {"stra\u00DFe", "Stra\u00DFe", 993},   // ß takes two bytes
      {"stra\u00DFe", "STRASSE", 0},          // folding would match
      {"ss", "Stra\u00DFe", 0},               // folding would contain it
      {"i", "\u0130stanbul", 990},            // İ lowers to i and a combining dot: three bytes
      {"\u03BF\u03B4\u03BF\u03C2", "\u039F\u0394\u039F\u03A3", 992},  // a final capital sigma becomes ς
      {"\u00E9t\u00E9", "Caf\u00E9 \u00E9t\u00E9", 800},  // é is a letter, so "été" is a word
      {"x", "a\u0663x", 600},                  // ٣ (Nd) is part of the word
      {"x", "a\u2026x", 800},                  // … is not
      {"\u00E9", "\u00C9COLE", 994},           // É lowers to é, two bytes
  };
  for (const Case& c : cases) EXPECT_EQ(score(c.query, c.text), c.score) << c.query << " / " << c.text;
}

TEST(SearchCommandScore, OneEditTyposForLongerQueries) {
  struct Case {
    std::string query, text;
    std::uint32_t score;
  };
  const std::string w32 = "abcdefghijklmnopqrstuvwxyzabcdef";
  const std::string w33 = w32 + "g";
  const std::string w31 = w32.substr(0, 31);
  const Case cases[] = {
      {"op", "Open design\u2026", 986},
      {"des", "Open design\u2026", 800},
      {"sign", "Open design\u2026", 600},
      {"odn", "Open design", 260},
      {"desiqn", "Open design", 450},  // one substitution in "design"
      {"desgin", "Open design", 0},    // a swap is two edits
      {"opne", "Open design", 0},      // its scattered score is dropped for four characters
      {"desig", "Open design", 800},
      {"desigxn", "Open design", 450},  // one insertion
      {"dsign", "Open design", 450},    // one deletion
      {"dsgn", "Open design", 0},       // two edits
      {"qpen", "Open design", 450},     // the word is lowercased for the distance
      {"abcdefghijklmnopqrstuvwxyzabcdefg", "Open design", 0},
      {w31, w32, 1000 - 32},
      {"abcdefghijklmnopqrstuvwxyzabcdex", "x " + w32, 450},   // 32 characters: still a typo
      {"abcdefghijklmnopqrstuvwxyzabcdefx", "x " + w33, 0},    // 33: never
      {"open", "Opxn-Design", 450},
  };
  for (const Case& c : cases) EXPECT_EQ(command_score(c.query, c.text), c.score) << c.query << " / " << c.text;
}

TEST(SearchEditDistance, LevenshteinAgainstTheLowercasedText) {
  struct Case {
    std::u32string a;
    std::string b;
    std::size_t distance;
  };
  const Case cases[] = {
      {U"ab", "ba", 2},
      {U"", "abc", 3},
      {U"abc", "", 3},
      {U"", "", 0},
      {U"kitten", "sitting", 3},
      {U"abc", "ABC", 0},
      {U"stra\u00DFe", "STRASSE", 2},
      {U"\u00E9", "\u00C9", 0},
      {U"", std::string(200, 'a'), 128},  // only the first 128 characters count
      {std::u32string(130, U'a'), std::string(200, 'a'), 2},
  };
  for (const Case& c : cases) EXPECT_EQ(edit_distance(chars32(c.a), c.b), c.distance) << c.b;
}

TEST(SearchScoreCandidate, LabelIdKeywordsHelpAndGroup) {
  const std::array<std::string_view, 2> snap = {"snapping", "grid"};
  const std::array<std::string_view, 1> empty_keyword = {""};
  struct Case {
    std::string_view query;
    Candidate c;
    std::uint32_t score;
  };
  const Case cases[] = {
      {"", {.id = "x", .label = "X"}, 1},
      {"save as...", {.id = "file.save_as", .label = "Save as\u2026"}, 1000000},
      {"save as", {.id = "file.save_as", .label = "Save As..."}, 1000000},
      {"save as", {.id = "file.save_as", .label = " Save As...\u2026 "}, 1000000},
      // "…" goes first, then "...": an ellipsis before the dots stays, and only the prefix rule is left.
      {"save as", {.id = "file.save_as", .label = "Save As\u2026..."}, 1000 - 13},
      {"file.open", {.id = "file.open", .label = "Quit"}, 891},
      {"grid snap", {.id = "view.magnet", .label = "Magnet", .keywords = snap}, 700},
      {"gr sn", {.id = "view.magnet", .label = "Magnet", .keywords = snap}, 700},
      {"grid x", {.id = "view.magnet", .label = "Magnet", .keywords = snap}, 0},
      {"grid", {.id = "view.magnet", .label = "Magnet", .keywords = empty_keyword}, 0},
      {"cut ho", {.id = "object.punch", .label = "Punch", .help = "Cut a hole in the shape"}, 250},
      {"out", {.id = "object.punch", .label = "Punch", .help = "Make a cut-out"}, 250},
      {"a cut", {.id = "object.punch", .label = "Punch", .help = "Cut a hole in the shape"}, 0},
      {"edit", {.id = "x.y", .label = "Z", .group = "Edit"}, 332},  // a third of 996
      {"open", {.id = "file.open", .label = "Open design\u2026", .group = "File"}, 986},  // the label beats the id's 720
  };
  for (const Case& c : cases) EXPECT_EQ(score_candidate(c.query, c.c), c.score) << c.query << " / " << c.c.label;
}

struct Row {
  std::string_view id, label;
  bool enabled = true;
};

std::vector<std::string_view> ranked(std::string_view query, const std::vector<Row>& rows,
                                     std::vector<std::string_view> recent = {}) {
  std::vector<Candidate> cands;
  for (const Row& r : rows) cands.push_back({.id = r.id, .label = r.label, .enabled = r.enabled});
  std::vector<std::string_view> out;
  for (std::size_t i : rank(query, cands, recent)) out.push_back(rows[i].id);
  return out;
}

TEST(SearchRank, EmptyQueryPutsRecentFirstThenEnabledThenDisabled) {
  const std::vector<Row> rows = {
      {"c.three", "Charlie"}, {"a.one", "Alpha"},      {"d.four", "Delta", false},
      {"b.two", "Bravo"},     {"e.five", "Echo", false}, {"f.six", "alpha"},
  };
  const std::vector<std::string_view> recent = {"b.two", "a.one"};
  // 2151, 2150, then 151 by label (capitals first), then 1 by label.
  const std::vector<std::string_view> expected = {"b.two", "a.one", "c.three", "f.six", "d.four", "e.five"};
  EXPECT_EQ(ranked("", rows, recent), expected);
  EXPECT_EQ(ranked(" \t\u3000", rows, recent), expected);

  // A disabled recent command (2001) comes after an enabled one (2150), before the rest (151).
  std::vector<Row> disabled = rows;
  disabled[3].enabled = false;
  EXPECT_EQ(ranked("", disabled, recent),
            (std::vector<std::string_view>{"a.one", "b.two", "c.three", "f.six", "d.four", "e.five"}));
}

TEST(SearchRank, ScoresThenLabelsThenGivenOrder) {
  const std::vector<Row> rows = {
      {"edit.copy", "Copy"},                 // 600 + 150
      {"file.open", "Open design\u2026"},    // 986 + 150
      {"file.quit", "Quit"},                 // no match: dropped
      {"file.open_recent", "Open recent"},   // 989 + 150
      {"x.one", "Same op"},                  // 800 + 150
      {"x.two", "Same op"},                  // equal total and label: given order
      {"view.options", "Options", false},    // 993
  };
  EXPECT_EQ(ranked("  OP ", rows),
            (std::vector<std::string_view>{"file.open_recent", "file.open", "view.options", "x.one", "x.two",
                                           "edit.copy"}));
  // With a query a recent command gains at most 100: enough to pass the 3 points
  // between "Open recent" and "Open design…", not to make up for being disabled.
  EXPECT_EQ(ranked("op", rows, {"file.open", "view.options"}),
            (std::vector<std::string_view>{"file.open", "file.open_recent", "view.options", "x.one", "x.two",
                                           "edit.copy"}));
  // An exact label wins whatever else.
  EXPECT_EQ(ranked("copy", rows).front(), "edit.copy");
}

TEST(SearchRank, RecentBonusEndsAtTwoThousandEntries) {
  std::vector<std::string> ids(2001);
  for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = "r." + std::to_string(i);
  std::vector<std::string_view> recent(ids.begin(), ids.end());
  // r.2000 is past the bonus, r.1999 gets 1: Zed before Able despite the labels.
  const std::vector<Row> rows = {{"r.2000", "Able"}, {"r.1999", "Zed"}};
  EXPECT_EQ(ranked("", rows, recent), (std::vector<std::string_view>{"r.1999", "r.2000"}));
}

TEST(SearchClosest, NearestIdWithinTheLimit) {
  const std::vector<std::string> file = {"file.open", "file.close"};
  EXPECT_EQ(closest("fil.opn", file), "file.open");
  EXPECT_EQ(closest("  FIL.OPN ", file), "file.open");
  EXPECT_EQ(closest("xy", file), std::nullopt);
  const std::array<const char*, 2> abc = {"abcf", "abce"};
  EXPECT_EQ(closest("abcd", abc), "abce");
  // Six characters allow two edits, seven allow three.
  const std::array<std::string_view, 1> six = {"abcxyz"};
  EXPECT_EQ(closest("abcdef", six), std::nullopt);
  const std::array<std::string_view, 1> seven = {"abcdxyz"};
  EXPECT_EQ(closest("abcdefg", seven), "abcdxyz");
  // Ids are lowercased for the distance but answered as they are.
  const std::array<std::string_view, 2> upper = {"FILE.OPEN", "file.opex"};
  EXPECT_EQ(closest("file.open", upper), "FILE.OPEN");
  // Equal ids: the first one met.
  const std::array<std::string, 2> twins = {"abce", "abce"};
  const auto first = closest("abcd", twins);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->data(), twins[0].data());
  // Only the first 128 characters of the typed text count.
  const std::array<std::string, 1> long_id = {std::string(128, 'a')};
  EXPECT_EQ(closest(std::string(200, 'a'), long_id), long_id[0]);
  EXPECT_EQ(closest("abc", std::vector<std::string>{}), std::nullopt);
}

}  // namespace
