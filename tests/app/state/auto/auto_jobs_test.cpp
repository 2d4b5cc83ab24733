// The job slot a worker hands its answer through, on real threads, and the artwork key
// the sheet compares every frame.
#include "app/state/auto/auto_jobs.hpp"
#include "app/state/auto/auto_state.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "autodigitize/options/options.hpp"
#include "zorl/core/siphash.hpp"
#include "vision/vision.hpp"

namespace tavelo::app {
namespace {

using IntJob = auto_::Pending<int>;

// Holds a job back until the test opens it, so "still running" is a fact, not a race.
struct Gate {
  std::mutex lock;
  std::condition_variable opened;
  bool open = false;
  void release() {
    {
      const std::lock_guard held(lock);
      open = true;
    }
    opened.notify_all();
  }
  void wait() {
    std::unique_lock held(lock);
    opened.wait(held, [&] { return open; });
  }
};

// Lines logged from any thread.
struct Log {
  std::mutex lock;
  std::vector<std::string> lines;
  auto_::LogLine line() {
    return [this](std::string_view text) {
      const std::lock_guard held(lock);
      lines.emplace_back(text);
    };
  }
  std::vector<std::string> taken() {
    const std::lock_guard held(lock);
    return lines;
  }
};

// Polls once a millisecond, as frames would, until the answer is taken up (at most 20 s).
template <class T>
bool poll_until_taken(auto_::Pending<T>& pending) {
  for (int i = 0; i < 20000; ++i) {
    if (pending.poll()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

std::function<auto_::Answer<int>()> gated(std::shared_ptr<Gate> gate, int value) {
  return [gate = std::move(gate), value]() -> auto_::Answer<int> {
    gate->wait();
    return value;
  };
}

TEST(JobSlot, PollOutsideRunningChangesNothing) {
  struct Case {
    const char* what;
    IntJob pending;
  };
  Case cases[] = {
      {"idle", IntJob{}},
      {"done", IntJob{IntJob::Done{7}}},
      {"failed", IntJob{IntJob::Failed{"no"}}},
  };
  for (auto& c : cases) {
    const auto before = c.pending.state.index();
    EXPECT_FALSE(c.pending.poll()) << c.what;
    EXPECT_EQ(c.pending.state.index(), before) << c.what;
  }
  IntJob done{IntJob::Done{7}};
  done.poll();
  ASSERT_NE(done.done(), nullptr);
  EXPECT_EQ(*done.done(), 7);
}

TEST(JobSlot, AnswerIsTakenOnceAndNotBeforeItExists) {
  JobWorkers workers;
  auto gate = std::make_shared<Gate>();
  IntJob pending = IntJob::start(workers, gated(gate, 42));
  ASSERT_TRUE(pending.running());
  EXPECT_FALSE(pending.poll()) << "the worker is held back: nothing to take";
  EXPECT_TRUE(pending.running());

  gate->release();
  ASSERT_TRUE(poll_until_taken(pending));
  ASSERT_NE(pending.done(), nullptr);
  EXPECT_EQ(*pending.done(), 42);
  EXPECT_FALSE(pending.poll()) << "the answer is seen exactly once";
  ASSERT_NE(pending.done(), nullptr);
  EXPECT_EQ(*pending.done(), 42);
}

TEST(JobSlot, SecondStartWinsAndTheFirstAnswerIsDroppedWithItsSlot) {
  JobWorkers workers;
  auto first_gate = std::make_shared<Gate>();
  auto second_gate = std::make_shared<Gate>();
  IntJob pending = IntJob::start(workers, gated(first_gate, 1));
  const std::weak_ptr<IntJob::Slot> first_slot = std::get<IntJob::Running>(pending.state).slot;

  pending = IntJob::start(workers, gated(second_gate, 2));
  second_gate->release();
  ASSERT_TRUE(poll_until_taken(pending));
  ASSERT_NE(pending.done(), nullptr);
  EXPECT_EQ(*pending.done(), 2);

  // The first worker ends later; its answer goes down with its slot, never to the owner.
  first_gate->release();
  workers.stop_all();
  EXPECT_TRUE(first_slot.expired());
  EXPECT_FALSE(pending.poll());
  EXPECT_EQ(*pending.done(), 2);
}

TEST(JobSlot, ResetWhileRunningNeverAnswersAndTheWorkerStillFrees) {
  JobWorkers workers;
  auto gate = std::make_shared<Gate>();
  IntJob pending = IntJob::start(workers, gated(gate, 5));
  const std::weak_ptr<IntJob::Slot> slot = std::get<IntJob::Running>(pending.state).slot;
  pending.reset();
  EXPECT_TRUE(pending.idle());
  EXPECT_FALSE(slot.expired()) << "the worker still holds its slot";

  gate->release();
  workers.stop_all();
  EXPECT_TRUE(slot.expired());
  EXPECT_FALSE(pending.poll());
  EXPECT_TRUE(pending.idle());
}

TEST(JobSlot, FailuresBecomeFailedWithTheirSentence) {
  struct Case {
    const char* what;
    std::function<auto_::Answer<int>()> job;
    std::string message;
    const char* logged;  // what the one log line names; null: nothing logged
  };
  const Case cases[] = {
      {"a job's own failure, unchanged", [] { return auto_::Answer<int>(std::unexpected("The file is gone.")); },
       "The file is gone.", nullptr},
      {"a standard exception", []() -> auto_::Answer<int> { throw std::runtime_error("broken table"); },
       std::string(auto_::job_stopped), "broken table"},
      {"anything else thrown", []() -> auto_::Answer<int> { throw 3; }, std::string(auto_::job_stopped), "unknown"},
  };
  for (const auto& c : cases) {
    JobWorkers workers;
    Log log;
    IntJob pending = IntJob::start(workers, c.job, nullptr, log.line());
    ASSERT_TRUE(poll_until_taken(pending)) << c.what;
    ASSERT_NE(pending.failed(), nullptr) << c.what;
    EXPECT_EQ(*pending.failed(), c.message) << c.what;
    workers.stop_all();
    const auto lines = log.taken();
    if (c.logged == nullptr) {
      EXPECT_TRUE(lines.empty()) << c.what;
    } else {
      ASSERT_EQ(lines.size(), 1u) << c.what;
      EXPECT_NE(lines[0].find(c.logged), std::string::npos) << c.what << ": " << lines[0];
    }
  }
}

TEST(JobSlot, SubjectJobFailsWithTheVisionSentence) {
  JobWorkers workers;
  image::RgbaImage art{2, 2, std::vector<std::uint8_t>(16, 200)};
  auto job = [art]() -> auto_::Answer<autodigitize::Subject> {
    auto mask = vision::foreground(art);
    if (!mask) return std::unexpected(mask.error().message);
    return autodigitize::Subject::make(*std::move(mask));
  };
  auto_::Pending<autodigitize::Subject> pending = auto_::Pending<autodigitize::Subject>::start(workers, job);
  ASSERT_TRUE(poll_until_taken(pending));
  ASSERT_NE(pending.failed(), nullptr);
  EXPECT_EQ(*pending.failed(), "background removal uses Apple's Vision, on a Mac");
}

TEST(JobSlot, WorkersAreCancelledAndJoinedAtExit) {
  auto cancel = std::make_shared<std::atomic<bool>>(false);
  auto saw_cancel = std::make_shared<std::atomic<bool>>(false);
  IntJob pending;
  {
    JobWorkers workers;
    // Works until told to stop, as the art map's analysis does when the window closes.
    pending = IntJob::start(
        workers,
        [cancel, saw_cancel]() -> auto_::Answer<int> {
          while (!cancel->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
          saw_cancel->store(true);
          return 0;
        },
        cancel);
    EXPECT_EQ(workers.count(), 1u);
  }
  // Leaving the scope waited for the worker, which had seen its flag.
  EXPECT_TRUE(cancel->load());
  EXPECT_TRUE(saw_cancel->load());
  EXPECT_TRUE(pending.poll());
  EXPECT_NE(pending.done(), nullptr);
}

image::RgbaImage plain(std::uint32_t w, std::uint32_t h, std::uint8_t value) {
  return image::RgbaImage{w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4, value)};
}

TEST(ArtKey, SeesEveryByteAndTheSize) {
  const auto base = plain(40, 30, 7);
  const auto key = auto_::art_key(Artwork(base));
  EXPECT_EQ(key.width, 40u);
  EXPECT_EQ(key.height, 30u);
  EXPECT_EQ(auto_::art_key(Artwork(base)), key) << "the key is a pure function of the pixels";
  // Pictures that differ in one byte anywhere, sampled or not, never share a key: an
  // edited picture opened again must not keep the old one's analysis.
  for (const std::size_t index : {std::size_t{0}, std::size_t{1}, std::size_t{96}, std::size_t{97}, std::size_t{4799}}) {
    auto changed = base;
    changed.rgba[index] = 200;
    EXPECT_NE(auto_::art_key(Artwork(changed)), key) << index;
  }
  // Same bytes, other shape: the size tells them apart.
  auto turned = base;
  std::swap(turned.width, turned.height);
  EXPECT_NE(auto_::art_key(Artwork(turned)), key);
  EXPECT_EQ(auto_::art_key(Artwork(turned)).hash, key.hash);
}

TEST(ArtKey, HashesEveryByteWithSipHashOneThreeUnderTheZeroKey) {
  // The reference vector: bytes 0, 1, ..., 14 under the zero key.
  image::RgbaImage art{15, 1, {}};
  for (std::uint8_t b = 0; b < 15; ++b) art.rgba.push_back(b);
  EXPECT_EQ(Artwork(art).hash(), 0xf30eb725bb91c9eaull);
  EXPECT_EQ(Artwork(image::RgbaImage{}).hash(), zorl::core::siphash13(""));
}

}  // namespace
}  // namespace tavelo::app
