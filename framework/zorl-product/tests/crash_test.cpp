/*
 * Checks the log and the crash hook through the files they leave. LogTest freezes the clock and
 * points the data folder at a scratch folder, so stamps and paths are known in advance.
 * CrashDeathTest builds on it: a child process installs the hook and crashes, and the parent then
 * reads the report and the log line from that same folder.
 */
#include "zorl/product/crash.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/scratch.hpp"
#include "zorl/product/product.hpp"
#include "support/sample_product.hpp"
#include "zorl/product/time.hpp"

namespace zorl::product {
namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::Scratch;
using test_support::ScopedEnv;
using test_support::write_file;

constexpr std::uint64_t five_march = 1'772'672'523;  // 2026-03-05T01:02:03Z

// Reads nothing but a constant, so it gives the same answer on any thread and inside a crash
// handler.
std::uint64_t fixed_clock() noexcept { return five_march; }

// A newline at the end makes no empty last line, but text after the last newline counts: "a\n"
// gives one line and "a\nb" gives two.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) {
    out.push_back(text.substr(start, nl - start));
  }
  if (start < text.size()) out.push_back(text.substr(start));
  return out;
}

// The order of the members matters: env_ and both paths are built from scratch_, so it has to be
// declared before them.
class LogTest : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = time::set_clock(&fixed_clock); }
  void TearDown() override { time::set_clock(previous_); }

  Scratch scratch_;
  ScopedEnv env_{"TAVELO_DATA_DIR", scratch_.path().string()};
  fs::path log_ = scratch_ / "logs" / "app.log";
  fs::path old_ = scratch_ / "logs" / "app.log.1";

 private:
  time::Clock previous_ = nullptr;
};

// The stamp's colons become dashes in the file name.
TEST(CrashFileName, DashFormOfTheStamp) {
  EXPECT_EQ(crash_file_name(five_march), "crash-2026-03-05T01-02-03Z.txt");
  EXPECT_EQ(crash_file_name(0), "crash-1970-01-01T00-00-00Z.txt");
}

TEST(BuildTarget, NamesOfThisBuild) {
#if defined(__linux__) && defined(__x86_64__)
  EXPECT_EQ(std::string(target_os) + " " + std::string(target_cpu), "linux x86_64");
#endif
}

// A newline inside a message is written as it is, and the part after it gets no stamp of its own.
TEST_F(LogTest, AppendsStampedLinesCreatingTheFolder) {
  test_support::sample_product().log("started");
  test_support::sample_product().log("two\nlines");
  EXPECT_EQ(read_file(log_), "2026-03-05T01:02:03Z started\n2026-03-05T01:02:03Z two\nlines\n");
}

// The size is judged before the new line is written. A log of exactly log_rotate_bytes is still
// appended to, although that takes it over the limit, and the next call would rotate it.
TEST_F(LogTest, RotatesOnlyAboveOneMebibyte) {
  const std::string line = "2026-03-05T01:02:03Z next\n";
  struct Case {
    std::uintmax_t size;
    bool rotated;
  };
  for (const Case c : {Case{log_rotate_bytes - 1, false}, Case{log_rotate_bytes, false}, Case{log_rotate_bytes + 1, true}}) {
    fs::remove(old_);
    // Put back for each case, so that a rotation has something to replace and its absence can be
    // seen too.
    write_file(old_, "an older generation");
    const std::string before(c.size, 'x');
    write_file(log_, before);
    test_support::sample_product().log("next");
    if (c.rotated) {
      EXPECT_EQ(read_file(old_), before) << c.size;  // replaces the earlier generation
      EXPECT_EQ(read_file(log_), line) << c.size;
    } else {
      EXPECT_EQ(read_file(old_), "an older generation") << c.size;
      EXPECT_EQ(read_file(log_), before + line) << c.size;
    }
  }
}

// Concurrent loggers: every line stays whole, and the old generation is always a full
// log, never a fresh one that a second rotation moved over it.
TEST_F(LogTest, ConcurrentLinesStayWholeAcrossRotations) {
  // A line is 523 bytes with its newline, so 2,005 of them pass 1 MiB. The 5,600 lines written by
  // 8 threads therefore rotate the log twice, and the earliest generation is gone by the time the
  // files are read.
  const std::string body(500, 'y');
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 700; ++i) test_support::sample_product().log(std::to_string(t) + body);
    });
  }
  for (auto& t : threads) t.join();
  const std::string current = read_file(log_);
  const std::string previous = read_file(old_);
  EXPECT_GT(previous.size(), log_rotate_bytes);
  for (const std::string* text : {&current, &previous}) {
    for (const auto& line : lines_of(*text)) {
      // 21 is the stamp of 20 characters and a space, and 1 is the thread's digit.
      ASSERT_EQ(line.size(), 21 + 1 + body.size()) << line.substr(0, 40);
      ASSERT_TRUE(line.starts_with("2026-03-05T01:02:03Z ") && line.ends_with(body));
    }
  }
}

// The data folder is a plain file here, so no logs folder can be made inside it.
TEST_F(LogTest, AnUnwritableFolderIsIgnored) {
  write_file(scratch_ / "blocked", "a file");
  const ScopedEnv blocked("TAVELO_DATA_DIR", (scratch_ / "blocked").string());
  test_support::sample_product().log("lost");  // must neither throw nor crash
  EXPECT_EQ(read_file(scratch_ / "blocked"), "a file");
}

// Each crash runs in a forked child; the parent reads what it left behind.
class CrashDeathTest : public LogTest {
 protected:
  // The "fast" style forks without starting the test program again, so the child writes to the
  // very scratch folder that the parent reads.
  void SetUp() override {
    LogTest::SetUp();
    GTEST_FLAG_SET(death_test_style, "fast");
  }

  // The child's side: its clock and its hook.
  static void arm(std::string_view role = "app") {
    time::set_clock(&fixed_clock);
    test_support::sample_product().install_crash_log(role);
  }

  // The report is a heading, a blank line, the reason, a blank line and then the stack frames. The
  // log must hold exactly one line with the same reason, so nothing else may be logged in that
  // folder first.
  void expect_report(const fs::path& folder, std::string_view role, const ::testing::Matcher<std::string>& report) {
    const std::string text = read_file(folder / "crash-2026-03-05T01-02-03Z.txt");
    const auto lines = lines_of(text);
    // Ends this helper before lines[4] is read from a report that is too short.
    ASSERT_GE(lines.size(), 5u) << text;
    EXPECT_EQ(lines[0], "Tavelo 0.11.0 (" + std::string(role) + ") crashed at 2026-03-05T01-02-03Z on " +
                            std::string(target_os) + " " + std::string(target_cpu));
    EXPECT_EQ(lines[1], "");
    EXPECT_THAT(lines[2], report);
    EXPECT_EQ(lines[3], "");
    EXPECT_NE(lines[4].find("[0x"), std::string::npos) << "a stack frame: " << lines[4];
    EXPECT_TRUE(text.ends_with("\n"));
    EXPECT_EQ(read_file(folder / "app.log"), "2026-03-05T01:02:03Z crash: " + lines[2] + "\n");
  }
};

TEST_F(CrashDeathTest, FailWritesTheReportAndALogLine) {
  // Holds the number of the line directly below, where fail() is called, and the report is
  // expected to name it. Nothing may be put between the two, not even a comment.
  const int line = __LINE__ + 1;
  EXPECT_DEATH((arm(), fail("the stitch list lost its end")), "failed at .*crash_test.cpp:.*the stitch list lost its end");
  using ::testing::AllOf;
  using ::testing::EndsWith;
  using ::testing::StartsWith;
  expect_report(scratch_ / "logs", "app",
                AllOf(StartsWith(std::string("failed at ") + __FILE__ + ":" + std::to_string(line) + ":"),
                      EndsWith(": the stitch list lost its end")));
}

// The hook is installed on one thread and the exception leaves another, which shows that it covers
// the whole process. The join() never returns, as the process ends first.
TEST_F(CrashDeathTest, UncaughtExceptionOnAnotherThread) {
  EXPECT_DEATH(
      {
        arm();
        std::thread([] { throw std::runtime_error("the worker gave up"); }).join();
      },
      "the worker gave up");
  expect_report(scratch_ / "logs", "app", "uncaught exception of type std::runtime_error: the worker gave up");
}

// Address 16 is the 0x10 of the report. It is read from a volatile variable so that the compiler
// can't see a constant bad address and drop or change the write.
TEST_F(CrashDeathTest, SegmentationFault) {
  EXPECT_DEATH(
      {
        arm();
        static volatile std::uintptr_t address = 16;
        *reinterpret_cast<volatile int*>(address) = 1;
      },
      "fatal signal SIGSEGV");
  expect_report(scratch_ / "logs", "app", "fatal signal SIGSEGV (segmentation fault) at address 0x10");
}

// The signal is raised, not caused by a memory access, so the report names no address.
TEST_F(CrashDeathTest, AbortSignal) {
  EXPECT_DEATH((arm(), ::raise(SIGABRT)), "fatal signal SIGABRT");
  expect_report(scratch_ / "logs", "app", "fatal signal SIGABRT (abort)");
}

// The data folder is changed between the two installs. Each hook must write to the folder that was
// set when it was installed, under its own role, and the later one must not stop the earlier one
// from running. The environment changes stay in the child.
TEST_F(CrashDeathTest, InstallingTwiceChainsBothHooks) {
  const fs::path first = scratch_ / "first";
  const fs::path second = scratch_ / "second";
  EXPECT_DEATH(
      {
        ::setenv("TAVELO_DATA_DIR", first.c_str(), 1);
        arm("app");
        ::setenv("TAVELO_DATA_DIR", second.c_str(), 1);
        arm("worker");
        fail("twice");
      },
      "twice");
  const std::string report_prefix = "failed at ";
  for (const auto& [folder, role] : {std::pair{first, "app"}, std::pair{second, "worker"}}) {
    const auto lines = lines_of(read_file(folder / "logs" / "crash-2026-03-05T01-02-03Z.txt"));
    ASSERT_GE(lines.size(), 3u) << folder;
    EXPECT_EQ(lines[0], "Tavelo 0.11.0 (" + std::string(role) + ") crashed at 2026-03-05T01-02-03Z on " +
                            std::string(target_os) + " " + std::string(target_cpu));
    EXPECT_TRUE(lines[2].starts_with(report_prefix) && lines[2].ends_with(": twice")) << lines[2];
    const auto log = lines_of(read_file(folder / "logs" / "app.log"));
    // One line per folder shows that each hook logged the crash once, and only in its own place.
    ASSERT_EQ(log.size(), 1u) << folder;
    EXPECT_TRUE(log[0].starts_with("2026-03-05T01:02:03Z crash: failed at ")) << log[0];
  }
}

// There is no arm() here, so fail() prints its message and ends the process but leaves no files.
TEST_F(CrashDeathTest, FailWithoutAHookStillAborts) {
  EXPECT_DEATH(fail("no hook"), "failed at .*: no hook");
  EXPECT_FALSE(fs::exists(scratch_ / "logs"));
}

}  // namespace
}  // namespace zorl::product
