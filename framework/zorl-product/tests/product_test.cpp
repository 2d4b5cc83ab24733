/*
 * Checks where a product keeps its data and how a folder left under a former name is taken over.
 * Folder rules run against a made-up environment and an explicit HostOs, so the rules of all three
 * platforms are tested on one machine. Moves work on real files in scratch folders, while the
 * Product tests set real environment variables for the probe product. Only move_legacy_once() is
 * tied to process-wide state, which is why its test runs in a child process.
 */
#include "zorl/product/product.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "support/scratch.hpp"
#include "support/sample_product.hpp"

namespace zorl::product {
namespace {

namespace fs = std::filesystem;
using test_support::Scratch;
using test_support::ScopedEnv;

constexpr std::string_view home_only[] = {"HOME"};
// Order matters: the first variable with a non-empty value supplies the home folder.
constexpr std::string_view two_homes[] = {"HOME", "USERPROFILE"};
// Names a variable made up for the tests, so the real home folder of whoever runs them cannot
// influence the probe product.
constexpr std::string_view no_home[] = {"ZORLTEST_NO_HOME"};

// Takes the rule by value and returns the altered copy, so the shared constants stay as they are.
DataDir with(DataDir d, auto change) {
  change(d);
  return d;
}

// The three variants below copy this rule while they are initialized, so it must stay defined
// above them.
const DataDir tavelo_rule = test_support::sample_product().data;
const DataDir no_fall_back = with(tavelo_rule, [](DataDir& d) { d.fall_back = false; });
const DataDir config_home = with(tavelo_rule, [](DataDir& d) { d.xdg_config = true; });
const DataDir both_homes = with(tavelo_rule, [](DataDir& d) { d.home_vars = two_homes; });

// Builds a lookup that owns its map and can therefore outlive the argument. An absent name gives
// nullopt, but an empty value is passed on as an empty path, so it is left to resolve() to treat
// the two alike.
EnvLookup fake(std::map<std::string, std::string> vars) {
  return [vars = std::move(vars)](std::string_view name) -> std::optional<fs::path> {
    // The map compares std::string keys, so the string_view has to be converted for the search.
    auto it = vars.find(std::string(name));
    if (it == vars.end()) return std::nullopt;
    return fs::path(it->second);
  };
}

// The override comes first and is used unchanged; after it come the platform's own variable, the
// home variables and finally the working folder. Without fall_back the working folder is dropped.
// On Windows the home variables are dropped as well: with only HOME set, Linux still resolves but
// Windows gives nothing.
TEST(DataDirResolve, EveryPlatformRule) {
  struct Case {
    const char* what;
    const DataDir* rule;
    HostOs os;
    std::map<std::string, std::string> env;
    // Empty means that resolve() must find no folder.
    std::optional<std::string> folder;
  };
  const Case cases[] = {
      {"linux: nothing set", &tavelo_rule, HostOs::Linux, {}, "./.local/share/tavelo"},
      {"linux: home", &tavelo_rule, HostOs::Linux, {{"HOME", "/home/a"}}, "/home/a/.local/share/tavelo"},
      {"linux: XDG data home wins over home", &tavelo_rule, HostOs::Linux,
       {{"XDG_DATA_HOME", "/x"}, {"HOME", "/home/a"}}, "/x/tavelo"},
      {"linux: empty XDG data home is unset", &tavelo_rule, HostOs::Linux,
       {{"XDG_DATA_HOME", ""}, {"HOME", "/home/a"}}, "/home/a/.local/share/tavelo"},
      {"linux: config home is not read", &tavelo_rule, HostOs::Linux,
       {{"XDG_CONFIG_HOME", "/c"}, {"HOME", "/h"}}, "/h/.local/share/tavelo"},
      {"linux: APPDATA is not read", &tavelo_rule, HostOs::Linux, {{"APPDATA", "/w"}}, "./.local/share/tavelo"},
      {"linux: override used unchanged", &tavelo_rule, HostOs::Linux,
       {{"TAVELO_DATA_DIR", "/data/here"}, {"XDG_DATA_HOME", "/x"}}, "/data/here"},
      {"linux: empty override ignored", &tavelo_rule, HostOs::Linux,
       {{"TAVELO_DATA_DIR", ""}, {"HOME", "/h"}}, "/h/.local/share/tavelo"},
      {"linux: non-UTF-8 value kept", &tavelo_rule, HostOs::Linux, {{"HOME", "/h\xff"}},
       "/h\xff/.local/share/tavelo"},
      {"linux: no fall-back, nothing set", &no_fall_back, HostOs::Linux, {}, std::nullopt},
      {"linux: no fall-back still uses home", &no_fall_back, HostOs::Linux, {{"HOME", "/h"}},
       "/h/.local/share/tavelo"},
      {"linux: config home", &config_home, HostOs::Linux, {{"XDG_CONFIG_HOME", "/c"}, {"XDG_DATA_HOME", "/x"}},
       "/c/tavelo"},
      {"linux: config under home", &config_home, HostOs::Linux, {{"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}},
       "/h/.config/tavelo"},
      {"linux: config under the working folder", &config_home, HostOs::Linux, {}, "./.config/tavelo"},

      {"windows: APPDATA", &tavelo_rule, HostOs::Windows, {{"APPDATA", "C:/Users/a/AppData/Roaming"}, {"HOME", "/h"}},
       "C:/Users/a/AppData/Roaming/Tavelo"},
      {"windows: APPDATA unset, HOME set", &tavelo_rule, HostOs::Windows, {{"HOME", "/h"}}, "/h/Tavelo"},
      {"windows: empty APPDATA", &tavelo_rule, HostOs::Windows, {{"APPDATA", ""}, {"HOME", "/h"}}, "/h/Tavelo"},
      {"windows: neither", &tavelo_rule, HostOs::Windows, {}, "./Tavelo"},
      {"windows: override", &tavelo_rule, HostOs::Windows, {{"TAVELO_DATA_DIR", "D:/mine"}, {"APPDATA", "/w"}},
       "D:/mine"},
      {"windows: empty override", &tavelo_rule, HostOs::Windows, {{"TAVELO_DATA_DIR", ""}, {"APPDATA", "/w"}},
       "/w/Tavelo"},
      {"windows: no fall-back without APPDATA", &no_fall_back, HostOs::Windows, {{"HOME", "/h"}}, std::nullopt},
      {"windows: second home variable", &both_homes, HostOs::Windows, {{"HOME", ""}, {"USERPROFILE", "/u"}},
       "/u/Tavelo"},
      {"windows: first home variable first", &both_homes, HostOs::Windows, {{"HOME", "/h"}, {"USERPROFILE", "/u"}},
       "/h/Tavelo"},

      {"mac: home", &tavelo_rule, HostOs::Mac, {{"HOME", "/Users/a"}, {"XDG_DATA_HOME", "/x"}},
       "/Users/a/Library/Application Support/Tavelo"},
      {"mac: nothing set", &tavelo_rule, HostOs::Mac, {}, "./Library/Application Support/Tavelo"},
      {"mac: override", &tavelo_rule, HostOs::Mac, {{"TAVELO_DATA_DIR", "/d"}, {"HOME", "/Users/a"}}, "/d"},
      {"mac: no fall-back", &no_fall_back, HostOs::Mac, {}, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto folder = c.rule->resolve(c.os, fake(c.env));
    // Stops the test on a mismatch, so the next block may dereference both sides once one of them
    // has a value.
    ASSERT_EQ(folder.has_value(), c.folder.has_value()) << c.what;
    if (folder) {
      // Compares the raw string, since path equality works by element and would let a doubled
      // separator pass. It also keeps the non-UTF-8 byte in "/h\xff" significant.
      EXPECT_EQ(folder->native(), *c.folder) << c.what;
    }
  }
}

// Linux uses the lower-case form of the former name, Windows and macOS the display form. Without
// legacy names there is nothing to look for.
TEST(DataDirLegacy, NameFormPerPlatform) {
  EXPECT_EQ(tavelo_rule.legacy_name(HostOs::Linux), "tessivane");
  EXPECT_EQ(tavelo_rule.legacy_name(HostOs::Windows), "Tessivane");
  EXPECT_EQ(tavelo_rule.legacy_name(HostOs::Mac), "Tessivane");
  EXPECT_EQ(with(tavelo_rule, [](DataDir& d) { d.legacy.reset(); }).legacy_name(HostOs::Linux), std::nullopt);
}

// The caller passes the new folder only; the old one is looked up beside it, under the name that
// legacy_name() gives for that system.
TEST(DataDirLegacy, MovesTheOldFolderIntoPlace) {
  Scratch s;
  test_support::write_file(s / "tessivane" / "library.json", "{}");
  tavelo_rule.move_legacy(s / "tavelo", HostOs::Linux);
  EXPECT_EQ(test_support::read_file(s / "tavelo" / "library.json"), "{}");
  EXPECT_FALSE(fs::exists(s / "tessivane"));

  // Windows and macOS move the display form.
  test_support::write_file(s / "Tessivane" / "a.txt", "a");
  tavelo_rule.move_legacy(s / "Tavelo", HostOs::Windows);
  EXPECT_EQ(test_support::read_file(s / "Tavelo" / "a.txt"), "a");
}

// A move needs a real old folder and a completely free new path. In all other situations the tree
// has to stay exactly as it was, so that no existing data is overwritten or mixed.
TEST(DataDirLegacy, NothingMovesWhenAnyCheckFails) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing.
    void (*arrange)(const fs::path& root);
  };
  const Case cases[] = {
      {"both exist",
       [](const fs::path& r) {
         test_support::write_file(r / "tessivane" / "old.txt", "old");
         test_support::write_file(r / "tavelo" / "new.txt", "new");
       }},
      {"the new path is a file",
       [](const fs::path& r) {
         test_support::write_file(r / "tessivane" / "old.txt", "old");
         test_support::write_file(r / "tavelo", "x");
       }},
      {"the new path is a dangling link",
       [](const fs::path& r) {
         test_support::write_file(r / "tessivane" / "old.txt", "old");
         // exists() follows links and reports false for this one, so a check based on it alone
         // would take the path for free.
         fs::create_symlink(r / "missing", r / "tavelo");
       }},
      {"the old folder is a link",
       [](const fs::path& r) {
         test_support::write_file(r / "elsewhere" / "old.txt", "old");
         // The old name leads to a folder, but it is itself a link, and a link is not moved.
         fs::create_directory_symlink(r / "elsewhere", r / "tessivane");
       }},
      {"the old path is a file", [](const fs::path& r) { test_support::write_file(r / "tessivane", "old"); }},
      {"there is no old folder", [](const fs::path&) {}},
  };
  for (const auto& c : cases) {
    // A new root for each case keeps one arrangement from leaking into the next.
    Scratch s;
    c.arrange(s.path());
    std::map<std::string, fs::file_type> before;
    // symlink_status() records a link as a link instead of the type of its target, so the snapshot
    // notices if a link is replaced by a folder or file. Paths and types are compared, not
    // contents.
    for (const auto& e : fs::recursive_directory_iterator(s.path())) before[e.path().string()] = e.symlink_status().type();
    tavelo_rule.move_legacy(s / "tavelo", HostOs::Linux);
    std::map<std::string, fs::file_type> after;
    for (const auto& e : fs::recursive_directory_iterator(s.path())) after[e.path().string()] = e.symlink_status().type();
    EXPECT_EQ(before, after) << c.what;
  }
}

// The old folder is present and the new path is free, so the missing names are the only thing that
// prevents a move.
TEST(DataDirLegacy, NoLegacyNamesNoMove) {
  Scratch s;
  test_support::write_file(s / "tessivane" / "old.txt", "old");
  with(tavelo_rule, [](DataDir& d) { d.legacy.reset(); }).move_legacy(s / "tavelo", HostOs::Linux);
  EXPECT_TRUE(fs::exists(s / "tessivane" / "old.txt"));
  EXPECT_FALSE(fs::exists(s / "tavelo"));
}

// The guard is process-wide, so this runs in a fresh child process.
TEST(DataDirLegacyDeathTest, MovesOnlyOncePerProcess) {
  // This style starts the test binary again for the child. The default style may merely fork, and
  // the child would then inherit a guard that an earlier test had already set.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child reports through its exit code: 0 only if the first folder was moved, and the second
  // call left its old folder in place and created no new one.
  EXPECT_EXIT(
      {
        bool passed = false;
        {  // the folders go before the exit, which runs no destructor
          Scratch first;
          Scratch second;
          test_support::write_file(first / "tessivane" / "a.txt", "a");
          test_support::write_file(second / "tessivane" / "b.txt", "b");
          tavelo_rule.move_legacy_once(first / "tavelo");
          const bool moved = fs::exists(first / "tavelo" / "a.txt");
          tavelo_rule.move_legacy_once(second / "tavelo");  // another folder: still never retried
          passed = moved && fs::exists(second / "tessivane" / "b.txt") && !fs::exists(second / "tavelo");
        }
        std::_Exit(passed ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// With fall_back off and a home variable that is normally unset, this product can end up with no
// data folder at all, a state the tests below need. The override variable is given in full and is
// not put together from env_prefix.
constexpr Product probe{
    .support = "help@example.org",
    .name = "Probe",
    .slug = "probe",
    .app_id = "org.example.probe",
    .env_prefix = "ZORLTEST_",
    .extensions = {},
    .version = "1.2.3",
    .maker = "Example",
    .data = {.legacy = LegacyNames{"Old", "old"},
             .override_var = "ZORLTEST_DATA_DIR",
             .home_vars = no_home,
             .mac_folder = "Probe",
             .windows_folder = "Probe",
             .xdg_folder = "probe",
             .xdg_config = false,
             .fall_back = false},
};

// env_name() simply joins prefix and name, so an empty name gives the bare prefix. env() treats
// unset, empty and non-UTF-8 values alike and returns nothing for them, so a caller gets either
// usable text or none.
TEST(ProductEnv, NamesAndValues) {
  EXPECT_EQ(test_support::sample_product().env_name("CONTROL"), "TAVELO_CONTROL");
  EXPECT_EQ(probe.env_name(""), "ZORLTEST_");
  struct Case {
    // Empty means that the variable is unset during the case, as opposed to set to an empty
    // string.
    std::optional<std::string> value;
    std::optional<std::string> read;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt},
      {"", std::nullopt},
      {"\xff\xfe", std::nullopt},  // not UTF-8
      {"on", "on"},
      {"x y ü", "x y ü"},
  };
  for (const auto& c : cases) {
    const ScopedEnv env("ZORLTEST_CONTROL", c.value);
    EXPECT_EQ(probe.env("CONTROL"), c.read) << c.value.value_or("(unset)");
  }
}

TEST(ProductDataDir, OverrideIsTheFolderAndMovesNothing) {
  Scratch s;
  // "old" is the probe's lower-case legacy name and lies right beside the chosen folder, where a
  // legacy move would look for it.
  test_support::write_file(s / "old" / "keep.txt", "k");
  const ScopedEnv env("ZORLTEST_DATA_DIR", (s / "chosen").string());
  const auto folder = probe.data_dir();
  ASSERT_TRUE(folder);
  EXPECT_EQ(*folder, s / "chosen");
  EXPECT_TRUE(fs::exists(s / "old" / "keep.txt"));
  EXPECT_FALSE(fs::exists(s / "chosen"));  // not created here
  // With a folder available, neither fallback comes into play and both variants return the same
  // path as data_dir().
  EXPECT_EQ(probe.data_dir_or_temp(), s / "chosen");
  EXPECT_EQ(probe.data_dir_or_current(), s / "chosen");
  EXPECT_EQ(probe.log_dir(), s / "chosen" / "logs");
}

// The environment is read on each call, so the folder chosen in the test above must not linger
// here.
TEST(ProductDataDir, FallBacksWhenNoRuleYieldsAFolder) {
  const ScopedEnv no_override("ZORLTEST_DATA_DIR", std::nullopt);
  // Linux would otherwise take this variable from the machine running the test and find a folder.
  const ScopedEnv no_xdg("XDG_DATA_HOME", std::nullopt);
  const ScopedEnv home("ZORLTEST_NO_HOME", std::nullopt);
  EXPECT_EQ(probe.data_dir(), std::nullopt);
  EXPECT_EQ(probe.data_dir_or_temp(), fs::temp_directory_path() / "probe");
  // The two fallbacks differ in form: the temporary folder gets the slug appended, while the
  // working folder is returned bare. log_dir() builds on the temporary one.
  EXPECT_EQ(probe.data_dir_or_current(), fs::path("."));
  EXPECT_EQ(probe.log_dir(), fs::temp_directory_path() / "probe" / "logs");
}

}  // namespace
}  // namespace zorl::product
