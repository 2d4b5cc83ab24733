/*
 * Checks the update helper from its pure functions up to real child processes: the command line it
 * builds, the files it leaves in the updates folder, the environment kept for a relaunch, and the
 * shell scripts that swap one app bundle for another. Tests built on HelperTest begin by
 * installing the alpha record, while the death tests begin without one and expect a fixed message.
 * Tables of cases drive the pure functions; the launch and swap tests let stub programs write down
 * what they received, and read that back afterwards. Environment variables are process-wide, so
 * tests change them only through scoped EnvVar objects. The code needs a POSIX system, with /proc
 * for the launch test and dash and shellcheck for the script tests.
 */
#include "zorl/update/helper.hpp"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "records.hpp"

// POSIX leaves this declaration to the program. It has to stand outside the namespaces to name the
// C library's own array, which setenv and unsetenv keep up to date.
extern char** environ;

namespace zorl::update::helper {
namespace helper_test {
namespace {

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards.
class Folder {
 public:
  // The process id and a random number keep test processes that run side by side, and several
  // folders within one test, apart. create_directories accepts a folder that already exists, so a
  // fresh folder depends on the name alone.
  Folder() {
    std::random_device rd;
    path_ = fs::temp_directory_path() / ("zorl-helper-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    fs::create_directories(path_);
  }
  // The error_code form is used because an exception that leaves a destructor ends the program; a
  // folder that can't be removed is left behind.
  ~Folder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  // A copy would delete the same tree when it goes out of scope, while the first object is still
  // using it.
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// A file that can't be opened reads as an empty string, so asking calls() about a stub that never
// ran gives an empty list and no error.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Makes the parent folders first, so a case can name a deep path at once, and replaces a file that
// is already there.
void write_file(const fs::path& path, std::string_view text) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// The permissions are replaced, not added to: the owner gets everything, the group may read and
// execute, others get nothing.
void make_executable(const fs::path& path, std::string_view text) {
  write_file(path, text);
  fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

// Suits text where each item ends with the separator: "a\nb\n" gives "a" and "b" with no empty
// item after them. Empty items in between are kept, so "a\n\nb" gives three.
std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> out;
  std::size_t at = 0;
  for (std::size_t hit = text.find(separator); hit != std::string_view::npos; hit = text.find(separator, at)) {
    out.emplace_back(text.substr(at, hit - at));
    at = hit + 1;
  }
  if (at < text.size()) out.emplace_back(text.substr(at));
  return out;
}

// An empty or absent file gives no lines at all, so front() and back() may be called only on a log
// that has been written.
std::vector<std::string> lines_of(const fs::path& path) { return split(read_file(path), '\n'); }

// Sets an environment variable for one scope and puts the old value back.
class EnvVar {
 public:
  // The old value is copied into a string before the change, because the pointer from getenv may
  // stop being valid once setenv or unsetenv runs. A value of nullopt removes the variable for the
  // scope.
  EnvVar(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    if (value) {
      ::setenv(name_.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }
  // Locals are destroyed in reverse order, so nested objects for one name bring back the outermost
  // value in the end.
  ~EnvVar() {
    if (old_) {
      ::setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }
  EnvVar(const EnvVar&) = delete;
  EnvVar& operator=(const EnvVar&) = delete;

 private:
  std::string name_;
  // Empty when the variable wasn't set at all, which is kept apart from a variable set to an empty
  // text.
  std::optional<std::string> old_;
};

class HelperTest : public ::testing::Test {
 protected:
  // The overloads that take no Config work from this record, which is why their messages in the
  // tests below speak of "Alpha".
  void SetUp() override { install(test_records::alpha); }
};

// The installed record is process-wide, so each death test runs in a process of its own
// that starts with nothing installed.
class HelperDeathTest : public ::testing::Test {
 protected:
  // The threadsafe style runs the test program anew for each death test instead of only forking
  // it, so the child doesn't inherit a record installed by a test that ran before.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(HelperDeathTest, EveryReadOfTheConfigurationWithoutOneStopsTheProgram) {
  // EXPECT_DEATH takes this as a regular expression to be found somewhere in the child's error
  // output, so text around it does no harm.
  const char* message = "zorl-update: no update config is installed";
  EXPECT_DEATH(pending_path("/d"), message);
  EXPECT_DEATH((void)read_pending("/d"), message);
  // None of these folders has to exist: the missing configuration must be noticed before a file
  // error is returned, or the child would live on and the expectation fail.
  EXPECT_DEATH((void)write_pending("/nonexistent/d", {}), message);
  EXPECT_DEATH(forget_pending("/d", "1.0.0"), message);
  EXPECT_DEATH((void)can_replace("/nonexistent/A.app"), message);
  EXPECT_DEATH((void)launch_helper(Apply{}), message);
  EXPECT_DEATH((void)swap_command(1, "/a", "/b", "/c", "/d", std::nullopt, {}), message);
  EXPECT_DEATH((void)relaunch_env(), message);
  EXPECT_DEATH(note_started(), message);
}

// ---- the helper's command line ----

TEST_F(HelperTest, ApplyArgsListEveryValueAsOneArgument) {
  // The values hold spaces, quotes, a dollar sign and line breaks, and must come out unchanged,
  // since each becomes one element of an argument list that no shell takes apart. The data folder
  // is set too, but no argument carries it.
  Apply apply{.staged = "/data/Updates/2.0.0/Alpha 2.0.0.zip",
              .sha256 = std::string(64, 'a'),
              .version = "2.0.0",
              .from = "1.9.0",
              .notes = "Faster.\nFixes \"quotes\" and $HOME.\n",
              .target = "/opt/Alpha App/alpha",
              .data = "/data",
              .pid = std::nullopt,
              .relaunch = false};
  // The part that doesn't depend on the case. The comparison is by position, so the order of the
  // options is fixed here as well.
  const std::vector<std::string> base = {"self-update", "apply",
                                         "--staged",    "/data/Updates/2.0.0/Alpha 2.0.0.zip",
                                         "--sha256",    std::string(64, 'a'),
                                         "--version",   "2.0.0",
                                         "--from",      "1.9.0",
                                         "--notes",     "Faster.\nFixes \"quotes\" and $HOME.\n",
                                         "--target",    "/opt/Alpha App/alpha"};
  struct Case {
    std::optional<std::uint32_t> pid;
    bool relaunch;
    std::vector<std::string> tail;
  };
  // Whether pid is set decides about the option, not its value, so 0 still gives "--pid 0". The
  // largest 32-bit value must print as 4294967295 and not as a negative number. With both options
  // present, the pid comes before the relaunch flag.
  const Case cases[] = {
      {std::nullopt, false, {}},
      {4242, false, {"--pid", "4242"}},
      {std::nullopt, true, {"--relaunch"}},
      {4294967295u, true, {"--pid", "4294967295", "--relaunch"}},
      {0, false, {"--pid", "0"}},
  };
  for (const auto& c : cases) {
    apply.pid = c.pid;
    apply.relaunch = c.relaunch;
    std::vector<std::string> want = base;
    want.insert(want.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(apply.args(), want) << "pid " << c.pid.value_or(0) << " relaunch " << c.relaunch;
  }
}

// ---- the bundle ----

TEST_F(HelperTest, BundleOfAcceptsOnlyTheMacBundleLayout) {
  struct Case {
    const char* exe;
    std::optional<fs::path> bundle;
  };
  // The answer comes from the text of the path alone, as none of these files has to exist. The
  // last four parts must be a name ending in .app, Contents, MacOS and the executable, with upper
  // and lower case as written, so one more folder below MacOS is refused. A relative path gives a
  // relative bundle. On POSIX a backslash is an ordinary character, which makes the drive-letter
  // path a single name.
  const Case cases[] = {
      {"/X/Tavelo.app/Contents/MacOS/tavelo", fs::path("/X/Tavelo.app")},
      {"/Applications/My App.app/Contents/MacOS/My App", fs::path("/Applications/My App.app")},
      {"Tavelo.app/Contents/MacOS/tavelo", fs::path("Tavelo.app")},
      {"X/Tavelo.app/Contents/MacOS/tavelo", fs::path("X/Tavelo.app")},
      {"/X/Tavelo.APP/Contents/MacOS/tavelo", std::nullopt},
      {"/X/Tavelo.app/Contents/macos/tavelo", std::nullopt},
      {"/X/Tavelo.app/contents/MacOS/tavelo", std::nullopt},
      {"/X/Tavelo.app/Contents/MacOS/bin/tavelo", std::nullopt},
      {"/X/Tavelo.app.old/Contents/MacOS/tavelo", std::nullopt},
      {"/X/.app/Contents/MacOS/tavelo", std::nullopt},  // a leading dot starts no extension
      {"/X/Tavelo/Contents/MacOS/tavelo", std::nullopt},
      {"/Contents/MacOS/tavelo", std::nullopt},
      {"/MacOS/tavelo", std::nullopt},
      {"tavelo", std::nullopt},
      {"", std::nullopt},
      {"C:\\Program Files\\Tavelo\\tavelo.exe", std::nullopt},
      {"/opt/tavelo/bin/tavelo", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(bundle_of(c.exe), c.bundle) << c.exe;
}

// Looks at where the test program itself lies, so the expectation holds as long as the tests
// aren't built into a bundle.
TEST_F(HelperTest, RunningBundleIsNoneForAnExecutableOutsideABundle) { EXPECT_EQ(running_bundle(), std::nullopt); }

TEST_F(HelperTest, CanReplaceProbesTheBundlesFolderAndLeavesNothing) {
  // Replacing a bundle means renaming entries in the folder around it, so that folder is what gets
  // probed, not the bundle.
  Folder f;
  fs::create_directories(f.path() / "Alpha.app");
  // A probe left by an earlier run with the same id is emptied and removed too.
  const fs::path probe = f.path() / (".probe-update-" + std::to_string(::getpid()));
  write_file(probe, "left over");
  ASSERT_TRUE(can_replace(f.path() / "Alpha.app").has_value());
  // The whole listing is compared, which shows both that the probe is gone and that the bundle is
  // still there. With a single entry expected, the unspecified order of the iterator doesn't
  // matter.
  std::vector<fs::path> left;
  for (const auto& e : fs::directory_iterator(f.path())) left.push_back(e.path().filename());
  EXPECT_EQ(left, std::vector<fs::path>{"Alpha.app"});
}

TEST_F(HelperTest, CanReplaceNamesTheFolderItCannotChange) {
  Folder f;
  write_file(f.path() / "file", "");
  struct Case {
    fs::path bundle;
    std::string prefix;
  };
  // The first parent folder doesn't exist and the second is a plain file. The message has to name
  // that parent, not the bundle, and then give the system's reason in parentheses.
  const Case cases[] = {
      {f.path() / "missing" / "Alpha.app", "Alpha can't change " + (f.path() / "missing").string() + " ("},
      {f.path() / "file" / "Alpha.app", "Alpha can't change " + (f.path() / "file").string() + " ("},
  };
  for (const auto& c : cases) {
    auto r = can_replace(c.bundle);
    ASSERT_FALSE(r.has_value()) << c.bundle;
    const std::string& m = r.error().message;
    // The length test asks for at least one character between the parentheses, without tying the
    // test to the system's wording: the start, one character and the closing parenthesis make the
    // shortest message that passes.
    EXPECT_TRUE(m.starts_with(c.prefix) && m.ends_with(")") && m.size() > c.prefix.size() + 1) << m;
  }
  // Three paths without a usable parent: the parent of "/" is "/" itself, and the other two have
  // an empty one.
  for (const fs::path& bundle : {fs::path("/"), fs::path("Alpha.app"), fs::path()}) {
    auto r = can_replace(bundle);
    ASSERT_FALSE(r.has_value()) << bundle;
    EXPECT_EQ(r.error().message, "the app isn't in a folder") << bundle;
  }
}

// ---- the helper program ----

constexpr product::Product fixer_product = test_records::product_named("Fixer App", "1.0.0");
// Handed to launch_helper directly, so the installed alpha record plays no part in those tests.
// The helper's name has no suffix here, while the tests put the program on disk as fixer.exe next
// to the app's executable.
const Config with_helper{.product = fixer_product, .helper = "fixer", .installer = std::nullopt, .defaults = {}};
const Config without_helper{.product = fixer_product, .helper = std::nullopt, .installer = std::nullopt, .defaults = {}};

// The stand-in helper writes its arguments, where its standard streams lead and whether
// it leads a session of its own, then signals that it is done.
constexpr std::string_view stand_in_helper = R"sh(#!/bin/sh
out=$(dirname "$0")/../ran
for a in "$@"; do printf '%s\0' "$a"; done >"$out.args"
in=$(readlink /proc/$$/fd/0) stdout=$(readlink /proc/$$/fd/1) stderr=$(readlink /proc/$$/fd/2)
session=$(cut -d ' ' -f 6 /proc/$$/stat)
printf '%s\n' "$in" "$stdout" "$stderr" >"$out.facts"
[ "$session" = "$$" ] && echo leader >>"$out.facts"
touch "$out.done"
)sh";

// Looks every 20 ms, at most 500 times, so it gives up after about 10 seconds. It serves for
// detached programs, which the test can't wait on as its own children. When the contents of
// several files matter, name the one that is made last.
bool wait_for(const fs::path& path) {
  for (int i = 0; i < 500 && !fs::exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return fs::exists(path);
}

// Each text value with free wording holds characters that a shell would treat specially. The
// staged file is never created, so a launch that succeeds with these values has passed the path on
// without needing the file.
Apply sample_apply(const fs::path& data) {
  return {.staged = data / "Updates" / "2.0.0" / "it's \"new\".zip",
          .sha256 = std::string(64, 'f'),
          .version = "2.0.0",
          .from = "1.0.0",
          .notes = "line one\nline $two `three`",
          .target = "/opt/fixer/fixer app",
          .data = data,
          .pid = 77,
          .relaunch = true};
}

TEST_F(HelperTest, LaunchHelperStartsADetachedCopyWithTheCommandLine) {
  Folder f;
  const fs::path exe = f.path() / "app" / "fixer app";
  // The app's executable can be empty because it is never run; it only tells launch_helper in
  // which folder to look for the helper.
  make_executable(exe, "");
  make_executable(f.path() / "app" / "fixer.exe", stand_in_helper);
  const fs::path data = f.path() / "data";
  // A copy from an earlier update already sits at the destination and has to be replaced, not
  // kept.
  write_file(data / "Updates" / "helper" / "fixer.exe", "an older copy");
  const Apply apply = sample_apply(data);
  ASSERT_TRUE(launch_helper(with_helper, apply, exe).has_value());
  ASSERT_TRUE(wait_for(data / "Updates" / "ran.done"));
  EXPECT_EQ(read_file(data / "Updates" / "helper" / "fixer.exe"), stand_in_helper);
  // The arguments are separated by NUL because they contain line breaks, and NUL is the one byte
  // an argument can't hold.
  std::vector<std::string> got = split(read_file(data / "Updates" / "ran.args"), '\0');
  EXPECT_EQ(got, apply.args());
  // "leader" is added only if the session id, field 6 of the process's stat line, equals its own
  // process id. Cutting that line at spaces works because the program name in field 2, fixer.exe,
  // has no space.
  EXPECT_EQ(lines_of(data / "Updates" / "ran.facts"),
            (std::vector<std::string>{"/dev/null", "/dev/null", "/dev/null", "leader"}));
}

TEST_F(HelperTest, LaunchHelperRefusals) {
  Folder f;
  const fs::path app = f.path() / "app";
  const fs::path exe = app / "fixer app";
  make_executable(exe, "");
  // A helper that is absent, a folder or a symbolic link is refused with this same text.
  const std::string missing = "This copy of Fixer App is missing its fixer helper; use the download page.";
  struct Case {
    const char* what;
    const Config* config;
    std::function<void()> arrange;
    std::string message;  // exact, or the fixed start when `prefix_only`
    bool prefix_only = false;
  };
  // The cases go through the launch in order: no helper named, nothing usable beside the app, then
  // a copy that fails, then a start that fails. Each arrange step runs on a cleared app and data
  // folder.
  const Case cases[] = {
      {"no helper named", &without_helper, [] {}, "Fixer App has no command-line update helper."},
      {"helper missing", &with_helper, [] {}, missing},
      {"helper is a folder", &with_helper, [&] { fs::create_directories(app / "fixer.exe"); }, missing},
      {"helper is a link", &with_helper,
       [&] {
         make_executable(f.path() / "real", stand_in_helper);
         fs::create_symlink(f.path() / "real", app / "fixer.exe");
       },
       missing},
      {"copy blocked by a folder", &with_helper,
       [&] {
         make_executable(app / "fixer.exe", stand_in_helper);
         // The folder at the copy's destination isn't empty, so it can neither be overwritten by a
         // file nor removed as an empty folder.
         fs::create_directories(f.path() / "data" / "Updates" / "helper" / "fixer.exe" / "x");
       },
       "Couldn't prepare the update helper: ", true},
      {"helper not executable", &with_helper,
       [&] {
         write_file(app / "fixer.exe", stand_in_helper);
         // Without execute permission the helper can still be read and copied, which moves the
         // failure on to the start.
         fs::permissions(app / "fixer.exe", fs::perms::owner_read | fs::perms::owner_write);
       },
       "Couldn't start the update helper: ", true},
  };
  for (const auto& c : cases) {
    // What the case before left at the helper's path may be a file, a folder or a link; remove_all
    // handles all three and takes a link away without touching its target. The error code keeps an
    // absent path from mattering.
    std::error_code ec;
    fs::remove_all(app / "fixer.exe", ec);
    fs::remove_all(f.path() / "data", ec);
    c.arrange();
    auto r = launch_helper(*c.config, sample_apply(f.path() / "data"), exe);
    ASSERT_FALSE(r.has_value()) << c.what;
    // The rest of these messages is the system's reason, which varies, so the test only asks that
    // something follows the fixed start.
    if (c.prefix_only) {
      EXPECT_TRUE(r.error().message.starts_with(c.message) && r.error().message.size() > c.message.size())
          << c.what << ": " << r.error().message;
    } else {
      EXPECT_EQ(r.error().message, c.message) << c.what;
    }
  }
}

TEST_F(HelperTest, LaunchHelperReportsAnUpdatesFolderItCannotMake) {
  Folder f;
  const fs::path exe = f.path() / "app" / "fixer app";
  make_executable(exe, "");
  make_executable(f.path() / "app" / "fixer.exe", stand_in_helper);
  // A plain file can't have an Updates folder below it, so the launch fails before there is
  // anywhere to copy to.
  write_file(f.path() / "data", "a file where the data folder should be");
  auto r = launch_helper(with_helper, sample_apply(f.path() / "data"), exe);
  ASSERT_FALSE(r.has_value());
  EXPECT_FALSE(r.error().message.empty());
  // The texts for a failed copy and a failed start both begin with "Couldn't", so this tells the
  // folder's own error apart from them.
  EXPECT_FALSE(r.error().message.starts_with("Couldn't")) << r.error().message;
}

// Uses the overload without a Config, so the refusal shows that the installed record was read.
TEST_F(HelperTest, LaunchHelperWithTheInstalledConfigurationNamesNoHelper) {
  auto r = launch_helper(sample_apply("/nowhere"));
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message, "Alpha has no command-line update helper.");
}

// ---- texts for scripts ----

TEST_F(HelperTest, ScriptSafeKeepsOnlyPlainCharacters) {
  struct Case {
    std::string_view in;
    std::string_view out;
  };
  // Letters of the plain alphabet, digits, spaces, dots, underscores and hyphens stay; other
  // characters are dropped byte by byte and nothing takes their place. In the accented case both
  // bytes of each accented letter and all three of the dash vanish, and the spaces on either side
  // of the dash stay, which gives "Caf", two spaces and "nave". The NUL case states its length, 8,
  // because a plain literal would end at the NUL.
  const Case cases[] = {
      {"Tavelo 2.0.1", "Tavelo 2.0.1"},
      {"my_app-Beta.3", "my_app-Beta.3"},
      {"It's \"quoted\"", "Its quoted"},
      {"a/b\\c", "abc"},
      {"$(rm -rf ~) `id` ${HOME}", "rm -rf  id HOME"},
      {"line\nbreak\ttab\r", "linebreaktab"},
      {"Caf\xc3\xa9 \xe2\x80\x94 na\xc3\xafve", "Caf  nave"},
      {"\"'$`\\/!*?;&|<>(){}[]#~=%", ""},
      {std::string_view("nul\0byte", 8), "nulbyte"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(script_safe(c.in), c.out) << c.in;
}

// Each block has its own scope so that HOME is put back before the next one starts. The two
// results differ, so HOME is read at every call and not remembered.
TEST_F(HelperTest, TrashDirIsInTheHomeFolder) {
  {
    EnvVar home("HOME", "/home/someone");
    EXPECT_EQ(trash_dir(), fs::path("/home/someone/.Trash"));
  }
  {
    // Without HOME the result is a relative path, which depends on the current folder.
    EnvVar home("HOME", std::nullopt);
    EXPECT_EQ(trash_dir(), fs::path(".Trash"));
  }
}

// ---- the relaunch environment ----

constexpr std::string_view listed_names[] = {"ZORLTEST_OTHER", "ZORLTEST_BROKEN", "ZORLTEST_UNSET"};
// The lambda allows a constexpr product that differs from the shared test record in one field, the
// variable that overrides the data folder.
constexpr product::Product env_product = [] {
  product::Product p = test_records::product_named("Env", "1.0.0");
  p.data.override_var = "ZORLTEST_DATA_DIR";
  return p;
}();

TEST_F(HelperTest, RelaunchEnvKeepsTheRulesVariables) {
  EnvVar data("ZORLTEST_DATA_DIR", "/data dir");
  // Removed for the test, so that a value from the surrounding environment can't turn up in the
  // results.
  EnvVar server("ZORLTEST_UPDATE_SERVER", std::nullopt);
  EnvVar channel("ZORLTEST_UPDATE_CHANNEL", "internal");
  EnvVar other("ZORLTEST_OTHER", "x=y");
  // These bytes aren't valid UTF-8. The name is on the list used below, yet the variable must not
  // appear in the result.
  EnvVar broken("ZORLTEST_BROKEN", "\xff\xfe");
  EnvVar empty("ZORLTEST_EMPTY", "");
  // The name has an X where the others have the underscore, so it shares only the beginning of the
  // prefix.
  EnvVar unrelated("ZORLTESTX_OTHER", "no");
  const Config defaults{.product = env_product, .helper = {}, .installer = {}, .defaults = {}};
  const Config no_channel{
      .product = env_product, .helper = {}, .installer = {}, .defaults = {}, .channel_var = ChannelVar::none()};
  // A list replaces the default rule instead of adding to it: the data folder and channel
  // variables are set, but drop out of the result. Of the three listed names one isn't set and one
  // holds invalid UTF-8, which leaves ZORLTEST_OTHER.
  const Config listed{.product = env_product,
                      .helper = {},
                      .installer = {},
                      .defaults = {},
                      .relaunch_vars = RelaunchVars::listed(listed_names)};
  struct Case {
    const char* what;
    const Config* config;
    std::vector<EnvPair> want;
  };
  // The pairs are compared in order, the data folder before the channel. A value may itself
  // contain "=", as "x=y" shows.
  const Case cases[] = {
      {"defaults", &defaults, {{"ZORLTEST_DATA_DIR", "/data dir"}, {"ZORLTEST_UPDATE_CHANNEL", "internal"}}},
      {"no channel variable", &no_channel, {{"ZORLTEST_DATA_DIR", "/data dir"}}},
      {"listed", &listed, {{"ZORLTEST_OTHER", "x=y"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(relaunch_env(*c.config), c.want) << c.what;
}

TEST_F(HelperTest, RelaunchEnvWithThePrefixRuleKeepsEveryPrefixedVariableInOrder) {
  EnvVar a("ZORLTEST_A", "1");
  EnvVar b("ZORLTEST_B", "two words");
  EnvVar empty("ZORLTEST_EMPTY", "");
  EnvVar broken("ZORLTEST_BROKEN", "\xff");
  EnvVar unrelated("ZORLTESTX", "no");
  const Config prefixed{
      .product = env_product, .helper = {}, .installer = {}, .defaults = {}, .relaunch_vars = RelaunchVars::prefixed()};
  // The order the environment lists them in, whatever the test runner put there.
  std::vector<EnvPair> want;
  // This walk must come after the EnvVar objects above, since they change the array it reads.
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    // An entry is cut at its first "=", so the name ends there and later ones belong to the value.
    // Adding 1 to the length of the name skips the "=" itself.
    const std::string name = entry.substr(0, entry.find('='));
    if (name.starts_with("ZORLTEST_") && name != "ZORLTEST_BROKEN")
      want.emplace_back(name, entry.substr(name.size() + 1));
  }
  const auto got = relaunch_env(prefixed);
  EXPECT_EQ(got, want);
  // Checks three known variables by name, so the test can't pass just because both lists lack
  // them. A variable set to an empty text is kept.
  for (const EnvPair& p :
       {EnvPair{"ZORLTEST_A", "1"}, EnvPair{"ZORLTEST_B", "two words"}, EnvPair{"ZORLTEST_EMPTY", ""}}) {
    EXPECT_NE(std::find(got.begin(), got.end(), p), got.end()) << p.first;
  }
}

// ---- pending.json ----

TEST_F(HelperTest, PendingIsWrittenCompactInTheUpdatesFolder) {
  Folder f;
  const fs::path data = f.path() / "new" / "data";
  EXPECT_EQ(pending_path(data), data / "Updates" / "pending.json");
  // A longer file from before is replaced whole.
  write_file(pending_path(data), std::string(500, ' ') + "{}");
  ASSERT_TRUE(write_pending(data, {.version = "1.2.0", .from = "1.1.0", .failed = std::nullopt, .notes = "a\n\"b\""}));
  // Pins the exact text: the order of the keys, no spaces between them, null for a failure that
  // isn't there, and escapes for the line break and the quotes.
  EXPECT_EQ(read_file(pending_path(data)), R"({"version":"1.2.0","from":"1.1.0","failed":null,"notes":"a\n\"b\""})");
}

TEST_F(HelperTest, PendingReadsBackWhatWasWritten) {
  Folder f;
  // The values are given in the order version, from, failed, notes. The last record mixes
  // characters that JSON must escape with UTF-8 sequences of two and four bytes.
  const Pending cases[] = {
      {"1.2.0", "1.1.0", std::nullopt, "Faster stitching.\nFewer crashes."},
      {"", "", std::nullopt, ""},
      {"2.0.0-beta", "1.9.9", "it didn't start",
       "quotes \" backslash \\ tab \t control \x01 caf\xc3\xa9 \xf0\x9f\xa7\xb5"},
  };
  for (const auto& record : cases) {
    // The test folder starts out empty, so the first write also has to make the Updates folder.
    // The later ones replace the record before them.
    ASSERT_TRUE(write_pending(f.path(), record)) << record.version;
    EXPECT_EQ(read_pending(f.path()), record) << record.version;
  }
}

TEST_F(HelperTest, PendingWriteReportsAFolderItCannotMake) {
  Folder f;
  write_file(f.path() / "data", "");
  auto r = write_pending(f.path() / "data", {});
  ASSERT_FALSE(r.has_value());
  EXPECT_FALSE(r.error().message.empty());
}

TEST_F(HelperTest, PendingReadingIsStrict) {
  struct Case {
    std::string_view text;
    std::optional<Pending> want;
  };
  // Keys that are absent keep their defaults and unknown keys are skipped, so "{}" gives a default
  // record, which is not the same as none. A fault anywhere else gives none for the whole file,
  // never a half-filled record. Only failed accepts null; for the other keys null is a wrong type.
  // Repeated keys count even inside a value that would otherwise be skipped.
  const Case cases[] = {
      {"{}", Pending{}},
      {R"({"version":"1.2.0"})", Pending{.version = "1.2.0"}},
      {" {\"from\": \"1.0.0\", \"failed\": \"x\"}\n", Pending{.from = "1.0.0", .failed = "x"}},
      {R"({"version":"1","extra":[1,{"a":null}],"notes":"n","more":true})", Pending{.version = "1", .notes = "n"}},
      {R"({"failed":null})", Pending{}},
      // a repeated key anywhere spoils the file
      {R"({"version":"1.2.0","version":"1.3.0"})", std::nullopt},
      {R"({"version":"1.2.0","extra":{"a":1,"a":2}})", std::nullopt},
      // wrong types
      {R"({"version":120})", std::nullopt},
      {R"({"from":null})", std::nullopt},
      {R"({"notes":["a"]})", std::nullopt},
      {R"({"failed":false})", std::nullopt},
      {R"({"failed":0})", std::nullopt},
      // not one object
      {"", std::nullopt},
      {"[]", std::nullopt},
      {R"("version")", std::nullopt},
      {"null", std::nullopt},
      {R"({"version":"1.2.0"} {})", std::nullopt},
      {R"({"version":"1.2.0")", std::nullopt},
      {R"({"version":"1.2.0",})", std::nullopt},
      {"{\"version\":\"\xff\"}", std::nullopt},
      {std::string_view("{\"version\":\"1\"}\0", 16), std::nullopt},
  };
  Folder f;
  for (const auto& c : cases) {
    // The text is written with its full length, so the last case puts 16 bytes in the file: the 15
    // of a valid object and a NUL after it, which is enough to refuse it.
    write_file(pending_path(f.path()), c.text);
    EXPECT_EQ(read_pending(f.path()), c.want) << c.text;
  }
}

TEST_F(HelperTest, PendingIsNoneWithoutAReadableFile) {
  Folder f;
  EXPECT_EQ(read_pending(f.path()), std::nullopt);
  // Makes a folder where the file should be, which must read as none and not as an error.
  fs::create_directories(pending_path(f.path()));
  EXPECT_EQ(read_pending(f.path()), std::nullopt);
  // remove takes away an empty folder as well as a file, which clears the path for the next case.
  fs::remove(pending_path(f.path()));
  // The JSON is well formed and just over 5 MiB long, so its size is the only thing that can make
  // it unreadable. The test doesn't pin the exact limit.
  write_file(pending_path(f.path()), "{\"notes\":\"" + std::string(5u << 20, 'n') + "\"}");
  EXPECT_EQ(read_pending(f.path()), std::nullopt);
}

TEST_F(HelperTest, ForgetPendingDeletesOnlyTheSameVersion) {
  struct Case {
    std::string_view text;
    bool deleted;
  };
  // The version is compared as text, so "1.2", "v1.2.0" and a trailing space all keep the file. A
  // file that read_pending refuses is kept too, even when a repeated key gives the right version
  // twice.
  const Case cases[] = {
      {R"({"version":"1.2.0"})", true},
      {R"({"version":"1.2.0","from":"1.1.0","failed":null,"notes":""})", true},
      {R"({"version":"1.2"})", false},
      {R"({"version":"v1.2.0"})", false},
      {R"({"version":"1.2.0 "})", false},
      {R"({"version":"1.2.0","version":"1.2.0"})", false},
      {R"({"version":1.2})", false},
      {"{}", false},
      {"damaged", false},
  };
  Folder f;
  for (const auto& c : cases) {
    write_file(pending_path(f.path()), c.text);
    forget_pending(f.path(), "1.2.0");
    EXPECT_EQ(!fs::exists(pending_path(f.path())), c.deleted) << c.text;
  }
  // The last case leaves its damaged file in place, so it has to go before the call with nothing
  // to forget.
  fs::remove(pending_path(f.path()));
  forget_pending(f.path(), "1.2.0");  // nothing to forget is no error
  EXPECT_FALSE(fs::exists(pending_path(f.path())));
}

// ---- install log and started marker ----

TEST_F(HelperTest, LogAndMarkerNames) {
  // There are two places for an install log, beside the version's folder and inside it.
  // note_started_in goes by the first one alone, as the cases in the next test show.
  EXPECT_EQ(install_log("/u", "1.2.0"), fs::path("/u/1.2.0.install.log"));
  EXPECT_EQ(install_log_in_folder("/u", "1.2.0"), fs::path("/u/1.2.0/install.log"));
  EXPECT_EQ(started_marker("/u", "1.2.0-beta"), fs::path("/u/1.2.0-beta.started"));
}

TEST_F(HelperTest, NoteStartedMarksOnlyWhenItsOwnLogIsAFile) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> arrange;
    bool marked;
  };
  // The marker depends on a regular file with exactly this version's log name at the top of the
  // folder. A link, a folder, a log inside the version's folder or the log of 1.2.0-beta doesn't
  // count.
  const Case cases[] = {
      {"log present", [](const fs::path& u) { write_file(u / "1.2.0.install.log", "note\n"); }, true},
      {"marker emptied",
       [](const fs::path& u) {
         write_file(u / "1.2.0.install.log", "");
         write_file(u / "1.2.0.started", "old content");
       },
       true},
      {"no log", [](const fs::path&) {}, false},
      {"log is a folder", [](const fs::path& u) { fs::create_directories(u / "1.2.0.install.log"); }, false},
      {"log is a link",
       [](const fs::path& u) {
         // The link's target is a regular file, so the case fails only if links are followed.
         write_file(u / "elsewhere.log", "");
         fs::create_symlink(u / "elsewhere.log", u / "1.2.0.install.log");
       },
       false},
      {"log in the version's folder", [](const fs::path& u) { write_file(u / "1.2.0" / "install.log", ""); }, false},
      {"another version's log", [](const fs::path& u) { write_file(u / "1.2.0-beta.install.log", ""); }, false},
  };
  for (const auto& c : cases) {
    // A new folder for each case, since a marker left by one would decide the next.
    Folder f;
    c.arrange(f.path());
    // Having no log of its own is the normal state of an app that wasn't just updated, so it is
    // success and not an error.
    EXPECT_TRUE(note_started_in(f.path(), "1.2.0").has_value()) << c.what;
    const fs::path marker = f.path() / "1.2.0.started";
    EXPECT_EQ(fs::exists(marker), c.marked) << c.what;
    if (c.marked) {
      // An older marker is emptied, so a marker says what it says by being there and not by its
      // content.
      EXPECT_EQ(fs::file_size(marker), 0u) << c.what;
    }
  }
}

TEST_F(HelperTest, NoteStartedUsesTheRunningVersionInTheUpdatesFolder) {
  Folder f;
  // Moves the updates folder into the test folder, because updates_dir follows this variable.
  EnvVar data_home("XDG_DATA_HOME", f.path().string());
  const fs::path updates = updates_dir();
  // An ASSERT, so that the test stops here and doesn't go on to write into the user's real data
  // folder if the variable had no effect.
  ASSERT_TRUE(updates.string().starts_with(f.path().string())) << updates;
  note_started();  // no log of its own: nothing is written, nothing fails
  EXPECT_FALSE(fs::exists(updates / "2.4.1.started"));
  write_file(updates / "2.4.1.install.log", "waiting\n");
  // A log for a version that isn't the running one; it must not get a marker.
  write_file(updates / "2.4.2.install.log", "waiting\n");
  note_started();
  EXPECT_TRUE(fs::exists(updates / "2.4.1.started"));
  EXPECT_FALSE(fs::exists(updates / "2.4.2.started"));
}

TEST_F(HelperTest, NoteStartedReportsAMarkerItCannotWrite) {
  Folder f;
  write_file(f.path() / "1.2.0.install.log", "");
  // A folder already holds the marker's name, so the marker can't be opened for writing.
  fs::create_directories(f.path() / "1.2.0.started");
  auto r = note_started_in(f.path(), "1.2.0");
  ASSERT_FALSE(r.has_value());
  EXPECT_FALSE(r.error().message.empty());
}

// ---- the swap command ----

constexpr std::string_view nasty = "it's \"q\" $HOME `id` \\ ;&|\nline";

TEST_F(HelperTest, SwapCommandPassesEveryValueAsItsOwnArgument) {
  // Free values travel as arguments and not inside the script text, so the script needs no quoting
  // for the apostrophe, the dollar sign or the line break in them.
  const std::vector<EnvPair> pairs = {{"ZORLTEST_DATA_DIR", "/d/it's $x"}, {"ZORLTEST_UPDATE_CHANNEL", "internal"}};
  const fs::path bundle = fs::path("/Apps") / nasty / "Alpha.app";
  // With sh -c, the first argument after the script becomes $0 and the next ones count from $1:
  // here the process id, the bundle, the staged copy, the trash folder and the log.
  const std::vector<std::string> common = {"probe-update", "4242",      bundle.string(),
                                           "/s/Alpha.app", "/h/.Trash", "/u/2.0.0.install.log"};
  struct Case {
    std::optional<StartedWait> wait;
    std::vector<std::string> tail;
  };
  // With a wait, the marker and the seconds come in between as $6 and $7; without one, the --env
  // pairs begin at $6. The two scripts must agree with these positions.
  const Case cases[] = {
      {std::nullopt, {"--env", "ZORLTEST_DATA_DIR=/d/it's $x", "--env", "ZORLTEST_UPDATE_CHANNEL=internal"}},
      {StartedWait{.marker = "/u/2.0.0.started", .seconds = 90},
       {"/u/2.0.0.started", "90", "--env", "ZORLTEST_DATA_DIR=/d/it's $x", "--env", "ZORLTEST_UPDATE_CHANNEL=internal"}},
  };
  std::string scripts[2];
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // Both calls differ only in the wait, so a difference between the two scripts can come from
    // nothing else.
    const Command cmd = swap_command(4242, bundle, "/s/Alpha.app", "/h/.Trash", "/u/2.0.0.install.log", cases[i].wait,
                                     pairs);
    EXPECT_EQ(cmd.program, "/bin/sh");
    ASSERT_GE(cmd.args.size(), 2u);
    EXPECT_EQ(cmd.args[0], "-c");
    scripts[i] = cmd.args[1];
    std::vector<std::string> want = common;
    want.insert(want.end(), cases[i].tail.begin(), cases[i].tail.end());
    EXPECT_EQ(std::vector<std::string>(cmd.args.begin() + 2, cmd.args.end()), want);
    // The trash name is the one value put into the script text itself: the placeholder must be
    // gone and the name must stand before the date.
    EXPECT_EQ(scripts[i].find("{trash}"), std::string::npos);
    EXPECT_NE(scripts[i].find("\"$trash/Alpha $(date"), std::string::npos);
  }
  EXPECT_NE(scripts[0], scripts[1]);
  EXPECT_EQ(scripts[0].find("marker"), std::string::npos);
}

TEST_F(HelperTest, SwapCommandCleansThePrefixedVariablesWhenAsked) {
  EnvVar secret("ZORLTEST_SECRET", "s");
  // Begins like the prefix but goes on with a letter in place of the underscore, so it must stay
  // in the environment.
  EnvVar other("ZORLTESTER", "t");
  const Config clean{.product = test_records::alpha_product,
                     .helper = {},
                     .installer = {},
                     .defaults = {},
                     .trash_name = nasty,
                     .clean_env = true};
  // script_safe turns the awkward trash name into "its q HOME id", two spaces and "line": the
  // backslash between those spaces goes, and so do the signs and the line break after them.
  const Command cleaned = swap_command(clean, 1, "/a/B.app", "/s", "/t", "/l", std::nullopt, {});
  std::vector<std::string> want;
  // Collected from the live environment, because whoever runs the tests may have set further
  // variables with the prefix.
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    if (entry.starts_with("ZORLTEST_")) want.push_back(entry.substr(0, entry.find('=')));
  }
  EXPECT_EQ(cleaned.unset_env, want);
  EXPECT_NE(std::find(want.begin(), want.end(), "ZORLTEST_SECRET"), want.end());
  // The trash name reaches the script only through script_safe.
  EXPECT_NE(cleaned.args[1].find("\"$trash/its q HOME id  line $(date"), std::string::npos);
  // The installed record doesn't ask for cleaning, so the list is empty although ZORLTEST_SECRET
  // is still set.
  EXPECT_TRUE(swap_command(1, "/a/B.app", "/s", "/t", "/l", std::nullopt, {}).unset_env.empty());
}

// ---- the swap scripts, run ----

// Runs `program` with `args` and waits; `env` entries are added to (or replace) the
// test's own environment, names in `unset` are removed.
int run(const std::string& program, const std::vector<std::string>& args, const std::vector<std::string>& env,
        const std::vector<std::string>& unset = {}) {
  std::vector<std::string> all = {program};
  all.insert(all.end(), args.begin(), args.end());
  // argv and envp hold pointers into the strings of all and entries, so those two vectors must not
  // change once the pointers are taken. Both arrays end with a null pointer, as the call requires.
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> entries = env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool drop = std::find(unset.begin(), unset.end(), name) != unset.end();
    // Comparing with the "=" included keeps a name from matching a longer one: an entry for PATHS
    // doesn't replace PATH.
    for (const auto& mine : env) drop = drop || mine.starts_with(name + "=");
    if (!drop) entries.push_back(entry);
  }
  std::vector<char*> envp;
  for (auto& e : entries) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t child = 0;
  // The result -1 stands for a program that couldn't be started and, below, for one ended by a
  // signal. A test that asks for 0 or more therefore accepts any regular exit.
  if (posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The id of a process that has ended.
std::uint32_t gone_pid() {
  // Waiting for the child also removes its process entry, so a script that is given this id finds
  // nobody to wait for.
  pid_t child = 0;
  char prog[] = "true";
  char* argv[] = {prog, nullptr};
  posix_spawnp(&child, "true", nullptr, nullptr, argv, environ);
  int status = 0;
  ::waitpid(child, &status, 0);
  return static_cast<std::uint32_t>(child);
}

TEST_F(HelperTest, SwapScriptsPassShellChecks) {
  // The trash name is part of the script text, so it is what could break the syntax: a plain name,
  // one full of shell characters, and an empty one.
  for (const std::string_view trash : {std::string_view("Alpha"), nasty, std::string_view("")}) {
    const Config config{
        .product = test_records::alpha_product, .helper = {}, .installer = {}, .defaults = {}, .trash_name = trash};
    for (const auto& wait : {std::optional<StartedWait>{}, std::optional<StartedWait>{StartedWait{"/m", 9}}}) {
      const Command cmd = swap_command(config, 1, "/a/B.app", "/s", "/t", "/l", wait, {});
      Folder f;
      write_file(f.path() / "script.sh", cmd.args[1]);
      const std::string script = (f.path() / "script.sh").string();
      // With -n the shell only reads the script and runs nothing. shellcheck is set to its lowest
      // level, so even a remark on style fails the test, and so does a tool that isn't installed.
      EXPECT_EQ(run("sh", {"-n", script}, {}), 0) << cmd.args[1];
      EXPECT_EQ(run("dash", {"-n", script}, {}), 0) << cmd.args[1];
      EXPECT_EQ(run("shellcheck", {"--shell=sh", "--severity=style", script}, {}), 0) << cmd.args[1];
    }
  }
}

// A bundle swap in a temporary folder, with `open` and `pkill` replaced by stubs that
// write down their arguments.
class SwapRun : public HelperTest {
 protected:
  void SetUp() override {
    // The base class installs the record that the functions under test may read, so this call has
    // to stay.
    HelperTest::SetUp();
    // The bundle, trash, log and marker paths all lie below a folder named with quotes, a dollar
    // sign and a line break, so one unquoted variable in a script shows up in any of these tests.
    // The stubs are kept outside it.
    root_ = f_.path() / nasty;
    apps_ = root_ / "Applications";
    cur_ = apps_ / "Alpha.app";
    staged_ = root_ / "Updates" / "2.0.0" / "Alpha.app";
    trash_ = root_ / "home" / ".Trash";
    log_ = root_ / "Updates" / "2.0.0.install.log";
    marker_ = root_ / "Updates" / "2.0.0.started";
    stubs_ = f_.path() / "stubs";
    // The script doesn't make the trash folder itself; one test removes it again to see the swap
    // fail.
    fs::create_directories(trash_);
    make_bundle(cur_, "old");
    make_bundle(staged_, "new");
    // `open` stands for the new copy: with STUB_START set it marks its start.
    make_executable(stubs_ / "open", R"sh(#!/bin/sh
for a in "$@"; do printf '%s\0' "$a"; done >>"$STUB_DIR/open.calls"
printf '\001' >>"$STUB_DIR/open.calls"
env >"$STUB_DIR/open.env"
[ -e "$STUB_DIR/waited.done" ] && echo yes >"$STUB_DIR/waited"
if [ -n "$STUB_START" ]; then : >"$STUB_START"; fi
exit 0
)sh");
    // With STUB_LOSE set, `pkill` also makes the old copy vanish from the trash.
    make_executable(stubs_ / "pkill", R"sh(#!/bin/sh
for a in "$@"; do printf '%s\0' "$a"; done >>"$STUB_DIR/pkill.calls"
printf '\001' >>"$STUB_DIR/pkill.calls"
if [ -n "$STUB_LOSE" ]; then rm -rf "$STUB_LOSE"/*; fi
exit 1
)sh");
  }

  // Every file holds the same word, which tells later which copy lies where. The second executable
  // has a space and a dot in its name to try the patterns given to pkill.
  static void make_bundle(const fs::path& bundle, std::string_view which) {
    write_file(bundle / "Contents" / "MacOS" / "alpha", which);
    write_file(bundle / "Contents" / "MacOS" / "alpha helper.v2", which);
    write_file(bundle / "Contents" / "Info.plist", which);
  }

  // Reads the main executable only; "none" means there is no bundle at that path.
  static std::string which_bundle(const fs::path& bundle) {
    return fs::exists(bundle / "Contents" / "MacOS" / "alpha") ? read_file(bundle / "Contents" / "MacOS" / "alpha")
                                                               : "none";
  }

  // Without seconds this gives the plain script, with them the one that waits for the marker. The
  // default process id is worked out at each call, so every such command gets a process that has
  // just ended, and the script goes straight on.
  Command command(std::optional<std::uint32_t> wait, std::uint32_t pid = gone_pid()) {
    std::optional<StartedWait> started;
    if (wait) started = StartedWait{.marker = marker_, .seconds = *wait};
    return swap_command(config_, pid, cur_, staged_, trash_, log_, started, pairs_);
  }

  int run_script(const Command& cmd, std::vector<std::string> extra = {}) {
    // The stubs come first in PATH, so open and pkill lead to them while mv, date and the like are
    // still found further along.
    extra.push_back("PATH=" + stubs_.string() + ":" + std::getenv("PATH"));
    extra.push_back("STUB_DIR=" + stubs_.string());
    // Runs the script with dash instead of the command's own program. The names to unset are
    // dropped from the test's environment, but entries in extra are passed on regardless.
    return run("dash", cmd.args, extra, cmd.unset_env);
  }

  // Each call's arguments, the call separated by \001 and its arguments by NUL.
  std::vector<std::vector<std::string>> calls(std::string_view tool) const {
    // The stubs append to their files, so several calls follow one another in the order they were
    // made. NUL and \001 serve as marks because the arguments contain line breaks.
    std::vector<std::vector<std::string>> out;
    for (const auto& call : split(read_file(stubs_ / (std::string(tool) + ".calls")), '\001'))
      out.push_back(split(call, '\0'));
    return out;
  }

  std::vector<std::string> trash_names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(trash_)) out.push_back(e.path().filename().string());
    // The folder iterator promises no order.
    std::sort(out.begin(), out.end());
    return out;
  }

  // What open must receive: a request for a new instance, one --env for each pair in the order of
  // pairs_, and the bundle last.
  std::vector<std::string> open_args(const fs::path& bundle) const {
    return {
        "-n",           "--env", "ZORLTEST_DATA_DIR=" + std::string(nasty), "--env", "ZORLTEST_UPDATE_CHANNEL=internal",
        bundle.string()};
  }

  // Removes all the paths below when the test object goes, whatever the scripts have moved around
  // in it.
  Folder f_;
  const Config config_{
      .product = test_records::alpha_product, .helper = {}, .installer = {}, .defaults = {}, .clean_env = true};
  std::vector<EnvPair> pairs_ = {{"ZORLTEST_DATA_DIR", std::string(nasty)}, {"ZORLTEST_UPDATE_CHANNEL", "internal"}};
  fs::path root_, apps_, cur_, staged_, trash_, log_, marker_, stubs_;
};

const std::regex dated_old(R"(Alpha \d{4}-\d\d-\d\d \d\d\.\d\d\.\d\d\.app)");
// regex_match has to cover the whole name, so a name with the note in parentheses doesn't match
// the first pattern, nor a plain one this pattern.
const std::regex dated_bad(R"(Alpha \d{4}-\d\d-\d\d \d\d\.\d\d\.\d\d \(didn't start\)\.app)");

// `text` as a regular expression that matches only itself.
std::string escaped(std::string_view text) {
  // Puts a backslash before each character in the list, so "a.b" becomes "a\.b". Everything else,
  // line breaks included, already matches itself.
  std::string out;
  for (const char c : text) {
    if (std::string_view(R"(\^$.|?*+()[]{}/-)").find(c) != std::string_view::npos) out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

TEST_F(SwapRun, PlainScriptSwapsTheBundleAndOpensIt) {
  EnvVar secret("ZORLTEST_SECRET", "hidden");
  ASSERT_EQ(run_script(command(std::nullopt)), 0);
  EXPECT_EQ(which_bundle(cur_), "new");
  // The staged copy is moved and not duplicated, so nothing stays in the updates folder.
  EXPECT_FALSE(fs::exists(staged_));
  const auto names = trash_names();
  ASSERT_EQ(names.size(), 1u);
  EXPECT_TRUE(std::regex_match(names[0], dated_old)) << names[0];
  EXPECT_EQ(which_bundle(trash_ / names[0]), "old");
  // Without a wait the script writes no timed notes, only the outcome.
  EXPECT_EQ(lines_of(log_), std::vector<std::string>{"installed"});
  EXPECT_EQ(calls("open"), std::vector<std::vector<std::string>>{open_args(cur_)});
  // The cleaned environment holds no prefixed variable; the new copy gets them from open.
  EXPECT_EQ(read_file(stubs_ / "open.env").find("ZORLTEST_"), std::string::npos);
}

TEST_F(SwapRun, PlainScriptPutsTheOldCopyBackWhenTheNewOneCannotMove) {
  // The old copy can still go to the trash, but there is nothing to take its place, so the script
  // has to bring it back.
  fs::remove_all(staged_);
  ASSERT_GE(run_script(command(std::nullopt)), 0);  // the log, not the status, tells the outcome
  EXPECT_EQ(which_bundle(cur_), "old");
  EXPECT_TRUE(trash_names().empty());
  const auto log = lines_of(log_);
  ASSERT_GE(log.size(), 2u);  // the move's own complaint, then the outcome
  EXPECT_EQ(log.back(), "failed");
  // One call, for the usual path, where the old copy lies again: the user gets the app back after
  // a failed swap.
  EXPECT_EQ(calls("open"), std::vector<std::vector<std::string>>{open_args(cur_)});
}

TEST_F(SwapRun, PlainScriptFailsWithoutATrashFolder) {
  // Here the very first move fails, so neither bundle may have changed its place.
  fs::remove_all(trash_);
  ASSERT_GE(run_script(command(std::nullopt)), 0);  // the log, not the status, tells the outcome
  EXPECT_EQ(which_bundle(cur_), "old");
  EXPECT_EQ(which_bundle(staged_), "new");
  EXPECT_EQ(lines_of(log_).back(), "failed");
  EXPECT_EQ(calls("open"), std::vector<std::vector<std::string>>{open_args(cur_)});
}

TEST_F(SwapRun, ScriptWaitsForTheOldProcessToEnd) {
  // The old process ends by writing "waited.done"; open runs only after it.
  pid_t old = 0;
  // The pause gives a script that doesn't wait plenty of time to reach open before the file
  // exists, which would leave "waited" unwritten.
  const std::string line = "sleep 0.6; : >\"$STUB_DIR/waited.done\"";
  std::vector<std::string> args = {"sh", "-c", line};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The old process gets the test's own environment, so STUB_DIR must be set there; run_script
  // passes it to the swap script separately.
  EnvVar stub_dir("STUB_DIR", stubs_.string());
  ASSERT_EQ(posix_spawnp(&old, "sh", nullptr, nullptr, argv.data(), environ), 0);
  // Reap it as soon as it ends, or it would linger as a process the script still sees.
  std::thread reaper([old] {
    int status = 0;
    ::waitpid(old, &status, 0);
  });
  // The stub creates the marker as soon as it is called, so the 3 seconds for the new copy aren't
  // used up.
  const int rc = run_script(command(3, static_cast<std::uint32_t>(old)), {"STUB_START=" + marker_.string()});
  // Comes before the checks, and no ASSERT may stand between the thread's start and here: leaving
  // the test with a thread not yet joined ends the program.
  reaper.join();
  EXPECT_EQ(rc, 0);
  // The open stub writes this file only if waited.done is already there when it runs.
  EXPECT_EQ(read_file(stubs_ / "waited"), "yes\n");
  const std::regex first("\\d\\d:\\d\\d:\\d\\d helper \\d+ waiting for " + std::to_string(old) + " to quit");
  EXPECT_TRUE(std::regex_match(lines_of(log_).front(), first)) << lines_of(log_).front();
}

TEST_F(SwapRun, WaitingScriptKeepsANewCopyThatStarts) {
  write_file(marker_, "stale marker from an earlier try");
  // Kept in a variable because the first line of the log names it.
  const std::uint32_t pid = gone_pid();
  ASSERT_EQ(run_script(command(5, pid), {"STUB_START=" + marker_.string()}), 0);
  EXPECT_EQ(which_bundle(cur_), "new");
  const auto names = trash_names();
  ASSERT_EQ(names.size(), 1u);
  EXPECT_TRUE(std::regex_match(names[0], dated_old)) << names[0];
  // The notes carry the paths as they are, line breaks included.
  const std::string t = R"(\d\d:\d\d:\d\d )";
  // Matches the log as a whole: four notes that begin with the time, then the bare outcome. The
  // wait comes out as 0 s because the stub makes the marker before it returns.
  const std::regex whole(t + "helper \\d+ waiting for " + std::to_string(pid) + " to quit\n" + t +
                         "the previous version is " + escaped((trash_ / names[0]).string()) + "\n" + t +
                         "the new version is in place and opened; waiting up to 5 s for it to say it started\n" + t +
                         "it started after 0 s\ninstalled\n");
  EXPECT_TRUE(std::regex_match(read_file(log_), whole)) << read_file(log_);
  EXPECT_EQ(calls("open"), std::vector<std::vector<std::string>>{open_args(cur_)});
  // A copy that started must not be killed, so the stub has never been called.
  EXPECT_FALSE(fs::exists(stubs_ / "pkill.calls"));
}

TEST_F(SwapRun, WaitingScriptRollsBackACopyThatDoesNotStart) {
  // The marker from before must not pass for a sign of life. STUB_START isn't set, so nothing
  // makes a new one, and with a wait of 0 seconds the script gives up at once.
  write_file(marker_, "stale marker from an earlier try");
  ASSERT_EQ(run_script(command(0)), 0);
  EXPECT_EQ(which_bundle(cur_), "old");
  const auto names = trash_names();
  // The old copy has left the trash again, and the new one has gone in under a name that says it
  // didn't start.
  ASSERT_EQ(names.size(), 1u);
  EXPECT_TRUE(std::regex_match(names[0], dated_bad)) << names[0];
  EXPECT_EQ(which_bundle(trash_ / names[0]), "new");
  const auto log = lines_of(log_);
  ASSERT_GE(log.size(), 2u);
  // The first 9 characters are the time, 8 for hh:mm:ss and 1 for the space.
  EXPECT_EQ(log[log.size() - 2].substr(9), "it didn't start within 0 s");
  EXPECT_EQ(log.back(), "rolled back");
  // Both calls name the same path: first the new copy lies there, then the old one that was put
  // back.
  EXPECT_EQ(calls("open"), (std::vector<std::vector<std::string>>{open_args(cur_), open_args(cur_)}));
  // One pkill per executable of the new bundle, each a pattern for its exact path.
  const auto kills = calls("pkill");
  ASSERT_EQ(kills.size(), 2u);
  for (const auto& k : kills) {
    ASSERT_EQ(k.size(), 3u);
    EXPECT_EQ(k[0], "-f");
    EXPECT_EQ(k[1], "--");
  }
  const std::string exe = (cur_ / "Contents" / "MacOS" / "alpha helper.v2").string();
  // The test doesn't fix which executable comes first, so the pattern is picked by the name it
  // contains.
  const std::string pattern = kills[0][2].find("alpha helper") != std::string::npos ? kills[0][2] : kills[1][2];
  // The pattern, read as pkill reads it (POSIX extended), matches command lines that run
  // that very file and nothing that merely mentions a similar path.
  struct Line {
    std::string text;
    bool matches;
  };
  std::string dot_changed = exe;
  // Changes the dot before v2. If the pattern left that dot unescaped, it would match this name as
  // well.
  dot_changed[dot_changed.rfind('.')] = 'X';
  // The pattern must begin at the start of the command line, which rules out "vim" before the
  // path, and must end at the end of the name or at a space, which rules out the added 2. The
  // other executable of the bundle has a pattern of its own.
  const Line lines[] = {
      {exe, true},           {exe + " --flag value", true},
      {"vim " + exe, false}, {exe + "2", false},
      {dot_changed, false},  {(cur_ / "Contents" / "MacOS" / "alpha").string() + " --flag", false},
  };
  Folder g;
  write_file(g.path() / "pattern", pattern);
  for (const auto& l : lines) {
    write_file(g.path() / "line", l.text);
    // grep reads lines, so the test's command lines with line breaks are joined first.
    const int rc = run("sh",
                       {"-c", "tr '\\n' '\\001' <\"$1\" | grep -Eq -- \"$(tr '\\n' '\\001' <\"$2\")\"", "sh",
                        (g.path() / "line").string(), (g.path() / "pattern").string()},
                       {});
    EXPECT_EQ(rc == 0, l.matches) << l.text << "\npattern: " << pattern;
  }
}

TEST_F(SwapRun, WaitingScriptStopsWithoutOpeningWhenTheOldCopyIsLost) {
  // The pkill stub empties the trash folder, so the old copy disappears after the swap, just
  // before it is needed for going back.
  ASSERT_GE(run_script(command(0), {"STUB_LOSE=" + trash_.string()}), 0);
  EXPECT_EQ(which_bundle(cur_), "none");
  EXPECT_EQ(lines_of(log_).back(), "failed");
  EXPECT_EQ(calls("open"), std::vector<std::vector<std::string>>{open_args(cur_)});  // the new copy only
}

TEST_F(SwapRun, WaitingScriptPutsTheOldCopyBackWhenTheNewOneCannotMove) {
  // The same failure as in the plain script. The move fails before there is a new copy to wait
  // for, so the marker plays no part.
  fs::remove_all(staged_);
  ASSERT_GE(run_script(command(5)), 0);  // the log, not the status, tells the outcome
  EXPECT_EQ(which_bundle(cur_), "old");
  EXPECT_TRUE(trash_names().empty());
  const auto log = lines_of(log_);
  EXPECT_EQ(log.back(), "failed");
  EXPECT_EQ(calls("open"), std::vector<std::vector<std::string>>{open_args(cur_)});
}

TEST_F(SwapRun, CommandStartRunsTheScriptWithTheSystemShell) {
  // start() is given no environment, so the stubs are reached through the test's own PATH and
  // STUB_DIR. The argument is worked out first, so it still contains the old PATH.
  EnvVar path("PATH", stubs_.string() + ":" + std::getenv("PATH"));
  EnvVar stub_dir("STUB_DIR", stubs_.string());
  ASSERT_TRUE(command(std::nullopt).start().has_value());
  // start() returns while the script is still running, so the test waits for a file that the open
  // stub writes.
  ASSERT_TRUE(wait_for(stubs_ / "open.env"));
  EXPECT_EQ(lines_of(log_), std::vector<std::string>{"installed"});
  EXPECT_EQ(which_bundle(cur_), "new");
}

TEST_F(HelperTest, CommandStartReportsAProgramItCannotRun) {
  const Command missing{.program = "/nonexistent/sh", .args = {}, .unset_env = {}};
  // The failure has to come back from start() itself, because nobody would be looking at the exit
  // status of a child.
  auto r = missing.start();
  ASSERT_FALSE(r.has_value());
  EXPECT_FALSE(r.error().message.empty());
}

}  // namespace
}  // namespace helper_test
}  // namespace zorl::update::helper
