// The zenity panel against a fake `zenity` script that the test writes into a temporary
// folder and puts first on PATH; the bus of this test has no portal, so the whole chain
// ends there.
#include "zorl/gui/file_panel.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace zorl::gui::file_panel {
namespace file_panel_zenity_test {
namespace {

namespace fs = std::filesystem;

// The fake writes its arguments (each ended by a NUL) and its pid beside itself, then
// does what FAKE_ZENITY says: print FAKE_ZENITY_OUT and succeed, cancel, fail, or hang.
constexpr const char* fake_script = R"(#!/bin/sh
here=$(CDPATH= cd -- "${0%/*}" && pwd)
for a in "$@"; do printf '%s\0' "$a"; done >"$here/args"
echo $$ >"$here/pid"
case "$FAKE_ZENITY" in
  answer) printf '%s' "$FAKE_ZENITY_OUT"; exit 0 ;;
  cancel) exit 1 ;;
  fail) echo "cannot open display" >&2; exit 255 ;;
  hang) exec /bin/sleep 30 ;;
esac
exit 5
)";

class ZenityOnPath : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/zorl-zenity-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    dir_ = name;
    empty_ = dir_ / "empty";
    fs::create_directory(empty_);
    bin_ = dir_ / "bin";
    fs::create_directory(bin_);
    {
      std::ofstream out(bin_ / "zenity");
      out << fake_script;
    }
    fs::permissions(bin_ / "zenity", fs::perms::owner_all);
    const char* old = std::getenv("PATH");
    old_path_ = old ? old : "";
    use_path(bin_.string() + ":" + old_path_);
    // The fake stands for zenity on a desktop, which has a display to show on.
    const char* display = std::getenv("DISPLAY");
    old_display_ = display ? std::optional<std::string>(display) : std::nullopt;
    ::setenv("DISPLAY", ":99", 1);
  }
  void TearDown() override {
    use_path(old_path_);
    if (old_display_) {
      ::setenv("DISPLAY", old_display_->c_str(), 1);
    } else {
      ::unsetenv("DISPLAY");
    }
    ::unsetenv("FAKE_ZENITY");
    ::unsetenv("FAKE_ZENITY_OUT");
    fs::remove_all(dir_);
  }

  std::optional<std::string> old_display_;
  static void use_path(const std::string& p) { ::setenv("PATH", p.c_str(), 1); }
  static void act(const char* mode, const std::string& out = "") {
    ::setenv("FAKE_ZENITY", mode, 1);
    ::setenv("FAKE_ZENITY_OUT", out.c_str(), 1);
  }
  std::vector<std::string> args_seen() const {
    std::ifstream in(bin_ / "args", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> out;
    std::string one;
    for (const char c : all) {
      if (c == '\0') {
        out.push_back(one);
        one.clear();
      } else {
        one.push_back(c);
      }
    }
    return out;
  }

  fs::path dir_, bin_, empty_;
  std::string old_path_;
};

template <class F>
bool eventually(F f) {
  for (int i = 0; i < 500; ++i) {
    if (f()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

Answer through_chain(const Request& request) {
  // The default chain: the bus has no portal, so zenity answers.
  Pending p = open(request, {});
  EXPECT_TRUE(eventually([&] { return p.poll().status != Status::Waiting; }));
  return p.poll();
}

TEST_F(ZenityOnPath, AnswersCancelsAndFailuresComeBack) {
  using std::filesystem::path;
  struct Case {
    const char* mode;
    std::string out;
    Kind kind;
    Answer want;
  };
  const std::vector<Case> cases{
      {"answer", "/home/ann/rose.tavel\n", Kind::OpenOne, {Status::Chosen, {path("/home/ann/rose.tavel")}}},
      {"answer", "/a/x.dst\n/a/y z.pes\n", Kind::OpenMany, {Status::Chosen, {path("/a/x.dst"), path("/a/y z.pes")}}},
      {"answer", "/home/ann/Designs\n", Kind::Folder, {Status::Chosen, {path("/home/ann/Designs")}}},
      {"cancel", "", Kind::Save, {Status::Cancelled, {}}},
      // zenity there but unable to show itself: the caller's own dialog comes next.
      {"fail", "", Kind::OpenOne, {Status::Unavailable, {}}},
  };
  for (const Case& c : cases) {
    act(c.mode, c.out);
    EXPECT_EQ(through_chain({c.kind, {{"Embroidery", {"dst", "pes"}}}, "rose.png", ""}), c.want) << c.mode << c.out;
  }
}

TEST_F(ZenityOnPath, TheArgumentsArriveAsGivenWithNoShellReadingThem) {
  act("answer", "/x\n");
  const Request odd{Kind::Save, {{"Odd \"label\" `id`; $HOME", {"x"}}}, "$(touch pwned) 'q' *.x", ""};
  EXPECT_EQ(through_chain(odd).status, Status::Chosen);
  std::vector<std::string> want = zenity_arguments(odd);
  want.erase(want.begin());  // the program's name is not among its arguments
  EXPECT_EQ(args_seen(), want);
  EXPECT_FALSE(fs::exists("pwned"));
  EXPECT_FALSE(fs::exists(bin_ / "pwned"));
}

TEST_F(ZenityOnPath, WithoutZenityThereIsNoNativePanel) {
  use_path(empty_.string());
  act("answer", "/x\n");
  EXPECT_EQ(ask_zenity({Kind::OpenOne, {}, "", ""}, {}), (Answer{Status::Unavailable, {}}));
  EXPECT_EQ(through_chain({Kind::OpenOne, {}, "", ""}), (Answer{Status::Unavailable, {}}));
  EXPECT_FALSE(fs::exists(bin_ / "args"));
}

TEST_F(ZenityOnPath, WithoutADisplayZenityIsNotStarted) {
  // zenity there would only say it cannot open the display and exit as if cancelled.
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const std::optional<std::string> kept = wayland ? std::optional<std::string>(wayland) : std::nullopt;
  ::unsetenv("WAYLAND_DISPLAY");
  act("answer", "/x\n");
  for (const char* display : {"", static_cast<const char*>(nullptr)}) {
    if (display != nullptr) {
      ::setenv("DISPLAY", display, 1);
    } else {
      ::unsetenv("DISPLAY");
    }
    EXPECT_EQ(ask_zenity({Kind::OpenOne, {}, "", ""}, {}), (Answer{Status::Unavailable, {}}));
  }
  EXPECT_FALSE(fs::exists(bin_ / "args"));
  if (kept) ::setenv("WAYLAND_DISPLAY", kept->c_str(), 1);
}

TEST_F(ZenityOnPath, ADroppedRequestEndsZenity) {
  act("hang");
  std::atomic<int> wakes{0};
  std::string pid;
  {
    Pending p = open({Kind::OpenOne, {}, "", ""}, {.preempt = {}, .wake = [&] { ++wakes; }, .backends = {ask_zenity}});
    ASSERT_TRUE(eventually([&] {
      std::ifstream in(bin_ / "pid");
      return static_cast<bool>(in >> pid);
    }));
    // The exec of sleep keeps the pid; give it the moment to happen.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(p.poll().status, Status::Waiting);
  }
  // Ended and waited for: no process, not even a zombie, under that pid.
  EXPECT_TRUE(eventually([&] { return !fs::exists("/proc/" + pid); })) << pid;
  EXPECT_EQ(wakes.load(), 0);
}

}  // namespace
}  // namespace file_panel_zenity_test
}  // namespace zorl::gui::file_panel
