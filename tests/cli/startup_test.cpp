/*
 * Checks the choices made at startup: which arguments count, whether they lead to a window or to
 * the command line, and how the window is sized, described and given a path for its stored state.
 * decide_mode is tried on real files in a Scratch folder. The other functions get their settings
 * as plain values, so no test has to change the environment.
 */
#include "cli/startup.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/scratch.hpp"

namespace tavelo {
namespace {

TEST(ArgumentList, DropsTheProgramAndSessionTagsKeepingOrder) {
  // The program name goes, and so does an argument that begins with -psn_, even with nothing after
  // it. In x-psn_1 the tag is not at the start, so it stays.
  const char* argv[] = {"tavelo", "-psn_0_123", "b.tavel", "-psn_", "a", "x-psn_1"};
  EXPECT_EQ(argument_list(6, argv), (std::vector<std::string>{"b.tavel", "a", "x-psn_1"}));
  const char* alone[] = {"tavelo", "-psn_123"};
  EXPECT_TRUE(argument_list(2, alone).empty());
}

TEST(DecideMode, WindowOnlyWhenEveryArgumentIsAnExistingDesign) {
  test_support::Scratch dir;
  // The files all get the same content, so the outcomes below differ by name and kind of file
  // alone.
  const auto touch = [&](const std::string& name) { std::ofstream(dir / name) << "{}"; };
  for (const char* name : {"Logo.TAVEL", "a.tavel", "b.qdx", "A.QDX", ".tavel", "pic.png", "atavel"}) touch(name);
  std::filesystem::create_directory(dir / "d.tavel");
  std::filesystem::create_symlink(dir / "a.tavel", dir / "link.tavel");
  // Links are followed: link.tavel reaches a file and counts as a design, while this one leads
  // nowhere and does not.
  std::filesystem::create_symlink(dir / "missing.tavel", dir / "dangling.tavel");
  const auto p = [&](const std::string& name) { return (dir / name).string(); };

  const struct {
    std::vector<std::string> args;
    // One argument that is not an existing design sends the whole list to the command line,
    // wherever it stands. Extensions match in either case, but .tavel alone is a name without an
    // extension to std::filesystem, and a folder called d.tavel is not a file.
    Mode want;
  } cases[] = {
      {{}, Mode::Window},
      {{p("Logo.TAVEL")}, Mode::Window},
      {{p("a.tavel"), p("b.qdx"), p("A.QDX")}, Mode::Window},
      {{p("link.tavel")}, Mode::Window},
      {{p("missing.tavel")}, Mode::CommandLine},
      {{p("dangling.tavel")}, Mode::CommandLine},
      {{p("d.tavel")}, Mode::CommandLine},
      {{p("pic.png")}, Mode::CommandLine},
      {{p(".tavel")}, Mode::CommandLine},
      {{p("atavel")}, Mode::CommandLine},
      {{p("a.tavel"), "convert"}, Mode::CommandLine},
      {{"convert", p("a.tavel")}, Mode::CommandLine},
      {{p("a.tavel") + "/.."}, Mode::CommandLine},
      {{"/"}, Mode::CommandLine},
      {{"mcp"}, Mode::CommandLine},
      {{std::string("\xff\xfe.tavel")}, Mode::CommandLine},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    EXPECT_EQ(decide_mode(c.args), c.want) << shown;
  }
}

TEST(WindowSize, ReadsWidthByHeightOrFallsBackSilently) {
  const WindowSize fallback{1440.0f, 920.0f};
  const struct {
    std::optional<std::string> value;
    // Both halves must be complete finite numbers around a lower-case x, or the whole value is
    // dropped. The range is not checked, so -5x0 passes. 1e39 fits a double but exceeds the
    // largest float, about 3.4e38, and falls back.
    WindowSize want;
  } cases[] = {
      {"1280x800", {1280.0f, 800.0f}},
      {" 1280 x 800 ", {1280.0f, 800.0f}},
      {"\t1e3x7.5e2\n", {1000.0f, 750.0f}},
      {"-5x0", {-5.0f, 0.0f}},
      {"1280x800x600", fallback},
      {"1280X800", fallback},
      {"1280", fallback},
      {"x800", fallback},
      {"1280x", fallback},
      {"wide x 800", fallback},
      {"1280 x tall", fallback},
      {"infx800", fallback},
      {"1e39x800", fallback},
      {"0x10x20", fallback},
      {std::string("12\xff" "0x800"), fallback},
      {std::nullopt, fallback},
      {"", fallback},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_window_size(c.value), c.want) << c.value.value_or("<absent>");
}

TEST(WindowDescription, FollowsThePreferenceAndTheEnvironment) {
  const WindowSize size{1280.0f, 800.0f};
  const struct {
    // An absent preference acts like false and gives no decorations. background affects only
    // whether the window starts active.
    std::optional<bool> title_bar;
    bool background, decorations, active;
  } cases[] = {
      {true, false, true, true},
      {false, false, false, true},
      {std::nullopt, false, false, true},
      {std::nullopt, true, false, false},
  };
  for (const auto& c : cases) {
    const WindowDescription d = window_description(size, c.title_bar, c.background);
    EXPECT_EQ(d.title, "Tavelo");
    EXPECT_EQ(d.inner, size);
    EXPECT_EQ(d.min_inner, (WindowSize{980.0f, 640.0f}));
    EXPECT_EQ(d.decorations, c.decorations);
    EXPECT_EQ(d.active, c.active);
  }
  // Empty and absent folders differ: the first gives the bare file name, the second no path at
  // all.
  EXPECT_EQ(persistence_path("/data/tavelo", "app.ron"), "/data/tavelo/app.ron");
  EXPECT_EQ(persistence_path("", "app.ron"), "app.ron");  // the working folder
  EXPECT_EQ(persistence_path(std::nullopt, "app.ron"), std::nullopt);
}

}  // namespace
}  // namespace tavelo
