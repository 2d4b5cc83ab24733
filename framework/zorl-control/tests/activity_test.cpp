/*
 * Drives the activity log with injected clocks and checks what recent() hands back: newest first,
 * at most the capped number of entries, each stamped with the time the clock gave. Outcomes are
 * turned into words separately, and a last test writes from several threads at once.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "zorl/control/activity.hpp"

namespace activity = zorl::control::activity;

namespace {

TEST(Activity, KeepsTheNewest100NewestFirst) {
  std::uint64_t now = 1000;
  // The clock steps on every call, so note 150 gets 1000 + 149 = 1149 only if each note reads it
  // once and recent() on the empty log does not.
  activity::Activity log([&] { return now++; });
  EXPECT_TRUE(log.recent(5).empty());
  for (int i = 1; i <= 150; ++i) log.note(static_cast<std::uint64_t>(i), "note " + std::to_string(i), {activity::Done{}});
  const auto ten = log.recent(10);
  ASSERT_EQ(ten.size(), 10u);
  EXPECT_EQ(ten.front().text, "note 150");
  EXPECT_EQ(ten.back().text, "note 141");
  EXPECT_EQ(ten.front().time, 1149u);
  const auto all = log.recent(1000);
  // Asking for more than is held returns what is left: 150 - 100 = 50 notes dropped, so the oldest
  // is note 51.
  ASSERT_EQ(all.size(), 100u);
  EXPECT_EQ(all.back().text, "note 51");
  EXPECT_EQ(all.back().conn, 51u);
}

TEST(Activity, NotesInOneSecondShareTheTimeAndKeepTheirOrder) {
  activity::Activity log([] { return std::uint64_t{7}; });
  log.note(1, "first", {activity::Refused{"wrong or missing token"}});
  log.note(0, "second", {activity::Waiting{}});
  const auto r = log.recent(2);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].text, "second");
  EXPECT_EQ(r[1].text, "first");
  EXPECT_EQ(r[0].time, r[1].time);
}

TEST(Activity, WordsOfEachOutcome) {
  struct Case {
    activity::Outcome outcome;
    std::string words;
  };
  const Case cases[] = {
      {{activity::Done{}}, "done"},
      {{activity::Waiting{}}, "waiting for you"},
      {{activity::Declined{"you said no"}}, "you said no"},
      {{activity::Refused{"wrong or missing token"}}, "wrong or missing token"},
      {{activity::Failed{"nothing to undo"}}, "nothing to undo"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.outcome.words(), c.words);
}

TEST(Activity, ManyWritersNeverExceedTheCap) {
  activity::Activity log([] { return std::uint64_t{0}; });
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t)
    writers.emplace_back([&, t] {
      for (int i = 0; i < 500; ++i) log.note(static_cast<std::uint64_t>(t), "x", {activity::Done{}});
    });
  for (auto& w : writers) w.join();
  // The 4 x 500 = 2000 notes far exceed the cap; the count is read after every join, when no
  // writer is running.
  EXPECT_EQ(log.recent(1000).size(), activity::capacity);
}

}  // namespace
