/*
 * Checks how font folders are listed, how the system and bundled fonts in them are found, and how
 * named fields are filled into a text. The folder tests build small trees in a scratch directory
 * and pass their paths in, so the results do not depend on the fonts of the machine. The rows from
 * font_folders feed system_fonts, and the roots from bundled_roots feed bundled_fonts. Order is
 * part of what is checked throughout, so most comparisons are against whole lists.
 */
#include "lettering/discovery.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "support/scratch.hpp"

namespace {

namespace fs = std::filesystem;
namespace lettering = tavelo::lettering;
using test_support::Scratch;
using test_support::ScopedEnv;
using test_support::write_file;

// Drops the directories but keeps the order, so a list can be compared without the scratch path in
// it.
std::vector<std::string> names(const std::vector<fs::path>& paths) {
  std::vector<std::string> out;
  for (const auto& p : paths) out.push_back(p.filename().string());
  return out;
}

TEST(FontFolders, HomeAddsFourRows) {
  const auto without = lettering::font_folders(std::nullopt);
  EXPECT_EQ(without, (std::vector<fs::path>{"/System/Library/Fonts", "/Library/Fonts", "/usr/share/fonts",
                                            "/usr/local/share/fonts", "C:\\Windows\\Fonts"}));
  // The home rows come after the five fixed ones, at indexes 5 to 8. The system font test relies
  // on this split when it skips the first five.
  const auto with = lettering::font_folders(fs::path("/home/x"));
  ASSERT_EQ(with.size(), 9u);
  EXPECT_EQ(with[5], fs::path("/home/x/Library/Fonts"));
  EXPECT_EQ(with[6], fs::path("/home/x/.fonts"));
  EXPECT_EQ(with[7], fs::path("/home/x/.local/share/fonts"));
  EXPECT_EQ(with[8], fs::path("/home/x/AppData/Local/Microsoft/Windows/Fonts"));
}

TEST(FontFolders, HomeComesFromTheEnvironment) {
  {
    ScopedEnv home("HOME", std::nullopt);
    ScopedEnv profile("USERPROFILE", std::nullopt);
    EXPECT_FALSE(lettering::home_folder());
    EXPECT_EQ(lettering::font_folders(lettering::home_folder()).size(), 5u);
  }
  {
    ScopedEnv home("HOME", std::nullopt);
    ScopedEnv profile("USERPROFILE", "/profile");
    EXPECT_EQ(lettering::home_folder(), fs::path("/profile"));
  }
  {
    ScopedEnv home("HOME", "/home/h");
    // With both variables set HOME wins; USERPROFILE is the fallback tested in the block above.
    ScopedEnv profile("USERPROFILE", "/profile");
    EXPECT_EQ(lettering::home_folder(), fs::path("/home/h"));
  }
}

TEST(SystemFonts, DepthExtensionsAndOrder) {
  Scratch home;
  const auto folders = lettering::font_folders(home.path());
  // The Windows row and the .fonts row of a fake home (the fixed Windows row does not
  // exist here, so the home rows stand in for two rows).
  write_file(home / "AppData/Local/Microsoft/Windows/Fonts/Arial.TTF", "");
  write_file(home / "AppData/Local/Microsoft/Windows/Fonts/b.otf", "");
  write_file(home / ".fonts/a.ttf", "");
  // A bare ".ttf" is a file name without an extension to std::filesystem, and it is missing from
  // the expected list.
  write_file(home / ".fonts/.ttf", "");
  write_file(home / ".fonts/font.TtF", "");
  write_file(home / ".fonts/readme.txt", "");
  // Four folders below the row is the deepest level that is read: deep4.ttf is found and
  // deep5.ttf, one level further down, is not.
  write_file(home / ".fonts/1/2/3/4/deep4.ttf", "");
  write_file(home / ".fonts/1/2/3/4/5/deep5.ttf", "");
  write_file(home / ".local/share/fonts/\xc3\x89" "cole.otf", "");  // É sorts as é, after every ASCII letter
  fs::create_directories(home / ".fonts/1/2/3/4/folder.ttf");  // too deep to enter: listed as a file
  // Skips the five fixed rows, so that fonts installed on the machine cannot enter the result.
  const auto found = lettering::system_fonts(std::span(folders).subspan(5));
  // Sorting ignores case: "a.ttf" precedes "Arial.TTF" because '.' sorts before 'r', and
  // "folder.ttf" precedes "font.TtF" because 'l' sorts before 'n'.
  EXPECT_EQ(names(found), (std::vector<std::string>{"a.ttf", "Arial.TTF", "b.otf", "deep4.ttf", "folder.ttf",
                                                     "font.TtF", "\xc3\x89" "cole.otf"}));
}

TEST(SystemFonts, SameNamesStayInFolderOrderAndRepeatsGo) {
  Scratch s;
  write_file(s / "one/x.ttf", "");
  write_file(s / "two/X.ttf", "");
  // Equal keys keep the order of the walk, and a folder walked twice gives adjacent
  // repeats, which go.
  const std::vector<fs::path> folders{s / "two", s / "two", s / "one", s / "missing"};
  // The walk gives two/X, two/X, one/x. Their keys are equal, so sorting leaves them in place, one
  // repeat goes, and the missing folder adds nothing.
  EXPECT_EQ(lettering::system_fonts(folders), (std::vector<fs::path>{s / "two/X.ttf", s / "one/x.ttf"}));
}

TEST(BundledFonts, FirstRootWithAFontFolderWins) {
  Scratch s;
  const fs::path exe = s / "bin/tavelo";
  write_file(exe, "");
  const auto roots = lettering::bundled_roots(exe);
  ASSERT_GE(roots.size(), 2u);
  // Paths compare element by element, so the ".." has to be present in the root as it stands.
  EXPECT_EQ(roots[0], s / "bin/../Resources/stitch_fonts");
  EXPECT_EQ(roots[1], s / "bin/stitch_fonts");
  // The list may hold further roots, so the test keeps to the two inside the scratch folder.
  const std::vector<fs::path> two(roots.begin(), roots.begin() + 2);

  EXPECT_TRUE(lettering::bundled_fonts(two).empty());
  // Beside the executable: only folders with a font.json count.
  write_file(s / "bin/stitch_fonts/Script/font.json", "{}");
  write_file(s / "bin/stitch_fonts/Block/font.json", "{}");
  write_file(s / "bin/stitch_fonts/Empty/readme", "");
  // A font.json lying directly in the root does not make the root itself a font.
  write_file(s / "bin/stitch_fonts/font.json", "{}");
  auto found = lettering::bundled_fonts(two);
  // Block comes first although it was written second: the result is sorted. The paths come back
  // resolved, hence canonical on the expected side.
  EXPECT_EQ(found, (std::vector<fs::path>{fs::canonical(s / "bin/stitch_fonts/Block"),
                                          fs::canonical(s / "bin/stitch_fonts/Script")}));
  // A Resources root without font folders is passed over.
  write_file(s / "Resources/stitch_fonts/Loose/readme", "");
  EXPECT_EQ(lettering::bundled_fonts(two).size(), 2u);
  // Once it holds one, it wins.
  write_file(s / "Resources/stitch_fonts/Mac/font.json", "{}");
  found = lettering::bundled_fonts(two);
  // Roots are not merged: Block and Script disappear as soon as the earlier root holds a font.
  EXPECT_EQ(found, (std::vector<fs::path>{fs::canonical(s / "Resources/stitch_fonts/Mac")}));
  EXPECT_TRUE(found[0].is_absolute());

  EXPECT_LE(lettering::bundled_roots(std::nullopt).size(), 1u);
}

TEST(FillFields, Examples) {
  using Fields = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    const char* text;
    Fields fields;
    const char* want;
  };
  // Fields are applied in list order, each to the text the earlier ones left. So {a} becomes {b}
  // and then 7, but with b listed first the {b} arrives too late and stays. Inserted text is not
  // searched again for the same field, which lets {n} stand for itself without looping. Names are
  // case-sensitive, and unknown fields stay as written.
  const Case cases[] = {
      {"Size {size}", {{"size", "XL"}}, "Size XL"},
      {"Size {size}", {{"Size", "XL"}}, "Size {size}"},
      {"{size}{size}", {{"size", "XL"}}, "XLXL"},
      {"{a}", {{"a", "{b}"}, {"b", "7"}}, "7"},
      {"{a}", {{"b", "7"}, {"a", "{b}"}}, "{b}"},
      {"{a}", {}, "{a}"},
      {"{aa}a}", {{"aa", "a"}}, "aa}"},
      {"{n}", {{"n", "{n}"}}, "{n}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(lettering::fill_fields(c.text, c.fields), c.want);
  }
}

}  // namespace
