// The dialog answers a script queues, taken in order by the dialogs that open; the marks a
// run leaves; and the file a script drops.
#include "zorl/workflow/flags.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace zorl::workflow {
namespace {

using Kind = DialogAnswer::Kind;

// The per-thread values start fresh on each new thread, as the window's thread does.
void on_fresh_thread(const std::function<void()>& body) { std::thread(body).join(); }

DialogAnswer path(std::string p) { return {Kind::Path, std::move(p)}; }
const DialogAnswer cancel{Kind::Cancel, {}};
const DialogAnswer no_script{Kind::NoScript, {}};

TEST(DialogAnswer, TheScriptsAnswersInTheirOrderThenACancelThatIsMarked) {
  on_fresh_thread([] {
    start_running();
    queue_answer("a.tavel");
    queue_answer(std::nullopt);
    EXPECT_EQ(dialog_answer(), path("a.tavel"));
    EXPECT_FALSE(take_unanswered());
    EXPECT_EQ(dialog_answer(), cancel);
    EXPECT_FALSE(take_unanswered());  // a queued cancel is an answer
    EXPECT_EQ(dialog_answer(), cancel);
    EXPECT_TRUE(take_unanswered());
    EXPECT_FALSE(take_unanswered());  // taking the mark clears it
    EXPECT_TRUE(ANSWERS.empty());
  });
}

TEST(DialogAnswer, AnswersWaitForTheirDialogsAndEachDialogTakesOne) {
  on_fresh_thread([] {
    start_running();
    queue_answer("first.tavel");
    queue_answer("second/");
    queue_answer("third.csv");
    // Frames go by with no dialog: nothing is taken or marked.
    for (int frame = 0; frame < 50; ++frame) EXPECT_FALSE(take_unanswered());
    // Two dialogs in one frame take two answers in order, whatever kind they are.
    EXPECT_EQ(dialog_answer(), path("first.tavel"));
    EXPECT_EQ(dialog_answer(), path("second/"));
    EXPECT_FALSE(take_unanswered());
    // What no dialog took stays queued.
    ASSERT_EQ(ANSWERS.size(), 1u);
    EXPECT_EQ(ANSWERS.front(), path("third.csv"));
  });
}

TEST(DialogAnswer, WithoutAScriptEveryDialogOpensAndNothingIsTouched) {
  on_fresh_thread([] {
    EXPECT_FALSE(RUNNING);
    EXPECT_EQ(dialog_answer(), no_script);
    EXPECT_EQ(dialog_answer(), no_script);
    EXPECT_FALSE(UNANSWERED);
    // Even an answer queued before the script loads waits for it.
    queue_answer("early.tavel");
    EXPECT_EQ(dialog_answer(), no_script);
    EXPECT_EQ(ANSWERS.size(), 1u);
    start_running();
    EXPECT_EQ(dialog_answer(), path("early.tavel"));
  });
}

TEST(DialogAnswer, EachThreadKeepsItsOwn) {
  on_fresh_thread([] {
    start_running();
    queue_answer("mine.tavel");
    on_fresh_thread([] {
      EXPECT_FALSE(RUNNING);
      EXPECT_TRUE(ANSWERS.empty());
      EXPECT_EQ(dialog_answer(), no_script);
    });
    EXPECT_EQ(dialog_answer(), path("mine.tavel"));
  });
}

TEST(DialogAnswer, EndingTheRunLeavesTheThreadAsNoScriptHadRun) {
  on_fresh_thread([] {
    start_running();
    queue_answer("left.tavel");
    queue_answer("over.tavel");
    EXPECT_EQ(dialog_answer(), path("left.tavel"));
    end_running();
    EXPECT_EQ(dialog_answer(), no_script);
    EXPECT_FALSE(take_unanswered());
    // A run started afterwards does not find the old run's answers.
    start_running();
    EXPECT_EQ(dialog_answer(), cancel);
    EXPECT_TRUE(take_unanswered());
  });
}

// The mark is the process's: once set, every thread sees it, and it changes nothing about
// the dialogs of a run no script loads (a screenshot staging run).
TEST(ScriptDrivesThisRun, SetOnceForTheProcessAndNoAnswerWithoutAScript) {
  EXPECT_FALSE(a_script_drives());
  a_script_drives_this_run();
  EXPECT_TRUE(a_script_drives());
  on_fresh_thread([] {
    EXPECT_TRUE(a_script_drives());
    EXPECT_EQ(dialog_answer(), no_script);
  });
  a_script_drives_this_run();
  EXPECT_TRUE(a_script_drives());
}

class DroppedFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("zorl_dropped_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(DroppedFile, ReadsTheWholeFileOrTellsWhyNot) {
  // Bytes of every value, a NUL among them, over more than one read's worth.
  std::vector<std::uint8_t> bytes(200'000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
  const std::filesystem::path file = dir_ / "design.pes";
  {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  const Dropped dropped(file);
  EXPECT_EQ(dropped.path(), file);
  EXPECT_EQ(dropped.contents(), bytes);

  const std::filesystem::path empty = dir_ / "empty.dst";
  std::ofstream(empty).close();
  EXPECT_EQ(Dropped(empty).contents(), std::vector<std::uint8_t>{});

  // Removed after the drop and before the read: the system's message, no bytes.
  std::filesystem::remove(file);
  EXPECT_EQ(dropped.contents(), std::unexpected(std::generic_category().message(ENOENT)));
  EXPECT_EQ(dropped.contents().error(), "No such file or directory");
  EXPECT_EQ(Dropped(dir_).contents(), std::unexpected(std::generic_category().message(EISDIR)));
}

TEST(Dropped, DebugFormQuotesThePath) {
  struct Case {
    std::string path;
    std::string want;
  };
  const Case cases[] = {
      {"/tmp/a.pes", R"(Dropped("/tmp/a.pes"))"},
      {R"(my "best" \ design.pes)", R"(Dropped("my \"best\" \\ design.pes"))"},
      {"line\nbreak", R"(Dropped("line\nbreak"))"},
      {"", R"(Dropped(""))"},
  };
  for (const Case& c : cases) EXPECT_EQ(Dropped(c.path).debug(), c.want) << c.path;
}

}  // namespace
}  // namespace zorl::workflow
