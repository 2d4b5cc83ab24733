/*
 * Checks how the stitch angle of a fill is chosen: candidate angles around a base are scored on
 * worker threads and the lowest score wins. The pure steps come first, namely the candidate order,
 * the choice of the winner and the one-fill trial design. The threaded tests then pass a scripted
 * scorer and a spawner to sews_best_with or TrialRun::start, so that scores, delays and failed
 * starts are under their control. A progress callback that returns false cancels the choice and
 * leaves no angle. Workers have to be joined before a call returns or a run is destroyed, because
 * the scorers refer to locals of the test. The closing tests score real fills.
 */
#include "autodigitize/build/angle_trials.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#include "design/params/params.hpp"
#include "support/shapes.hpp"

namespace tavelo::autodigitize {
namespace {

using test_support::nodes::rect;
using design::Node;
using design::params::Style;
using namespace std::chrono_literals;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The angle stored in the fill is separate from the base angle passed to the search. Several tests
// leave it at 45 and pass another base, so their results show that the answer follows the
// argument.
design::EmbObject fill_of(std::vector<std::vector<Node>> rings, double angle = 45.0) {
  design::EmbObject fill;
  fill.id = ObjectId{7};
  fill.shape = design::Area{std::move(rings)};
  fill.style = Style::Tatami;
  fill.params = design::params::Params::for_style(Style::Tatami);
  fill.params.angle = angle;
  fill.color = ThreadIndex{0};
  return fill;
}

// A comb: a spine along the bottom and tall teeth standing up from it, with gaps.
std::vector<Node> comb(int teeth, double tooth, double gap, double height, double spine) {
  std::vector<Node> ring;
  // Five teeth of 4 with gaps of 3 give 5 * 4 + 4 * 3 = 32, since there is one gap fewer than
  // teeth.
  const double width = teeth * tooth + (teeth - 1) * gap;
  ring.push_back(Node::corner({0, height + spine}));
  ring.push_back(Node::corner({width, height + spine}));
  // Teeth are walked from right to left so the ring continues from the spine's right end. The
  // first point added, (width, 0), closes the right side of the last tooth.
  for (int t = teeth - 1; t >= 0; --t) {
    const double x0 = t * (tooth + gap);
    ring.push_back(Node::corner({x0 + tooth, 0}));
    ring.push_back(Node::corner({x0, 0}));
    // The notch to the left of a tooth is added only when another tooth follows. After tooth 0 the
    // ring ends at (0, 0), and its closing edge runs down the left side to the first point.
    if (t > 0) {
      ring.push_back(Node::corner({x0, height}));
      ring.push_back(Node::corner({x0 - gap, height}));
    }
  }
  return ring;
}

TEST(AngleTrials, CandidatesTurnOutwardsNegativeFirstWithoutWrapping) {
  // Odd indices turn down and even ones up by the same amount, in steps of 3.75 degrees: index 5
  // is 45 - 3 * 3.75 = 33.75 and index 6 is 56.25. These values are exact in binary, so the arrays
  // can be compared with plain equality.
  const std::array<double, trial_count> from45{45,    41.25, 48.75, 37.5,  52.5, 33.75, 56.25, 30, 60,
                                               26.25, 63.75, 22.5,  67.5, 18.75, 71.25, 15,    75};
  EXPECT_EQ(candidate_angles(45.0), from45);
  // The widest turn is 8 * 3.75 = 30 degrees. Base 10 therefore reaches -20 and base 170 reaches
  // 200, and neither is folded back into 0 to 180.
  const auto from10 = candidate_angles(10.0);
  EXPECT_DOUBLE_EQ(*std::min_element(from10.begin(), from10.end()), -20.0);
  EXPECT_DOUBLE_EQ(from10[15], -20.0);
  EXPECT_DOUBLE_EQ(from10[16], 40.0);
  const auto from170 = candidate_angles(170.0);
  EXPECT_DOUBLE_EQ(from170[16], 200.0);
}

TEST(AngleTrials, WinnerKeepsTheLowerIndexOnNearTiesAndIgnoresNaN) {
  struct Case {
    const char* what;
    std::vector<double> scores;
    std::size_t winner;
  };
  // Each row holds one score per candidate. The two near-tie rows bracket the tolerance: a lead of
  // 5e-10 is too small to displace an earlier index, while 2e-9 is enough. A NaN base needs its
  // own row because every ordered comparison with NaN is false, so a bare less-than test would
  // never let a later score replace it.
  const std::vector<Case> cases{
      {"all infinite: the base", std::vector<double>(trial_count, inf), 0},
      {"lowest wins", {5, 4, 3, 9, 2, 8, inf, inf, inf, inf, inf, inf, inf, inf, inf, inf, inf}, 4},
      {"near tie keeps the earlier", {5, 3, 3 - 5e-10, inf, inf, inf, inf, inf, inf, inf, inf, inf, inf, inf, inf, inf, inf}, 1},
      {"a clear step wins", {5, 3, 3 - 2e-9, inf, inf, inf, inf, inf, inf, inf, inf, inf, inf, inf, inf, inf, inf}, 2},
      {"equal to the base keeps the base", std::vector<double>(trial_count, 1.0), 0},
      {"NaN never wins", {5, nan, nan, 6, inf, inf, inf, inf, inf, inf, inf, inf, inf, inf, inf, inf, inf}, 0},
      {"a NaN base loses to any score", {nan, inf, 7, inf, inf, inf, inf, inf, inf, inf, inf, inf, inf, inf, inf, inf, inf}, 2},
      {"all NaN: the base", std::vector<double>(trial_count, nan), 0},
      {"negative scores", {0, -1, -1, inf, inf, inf, inf, inf, inf, inf, inf, inf, inf, inf, inf, inf, inf}, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(pick_winner(c.scores), c.winner) << c.what;
}

TEST(AngleTrials, TrialDesignHoldsOnlyACopyOfTheFillWithTheDesignsThreadsAndSewing) {
  auto real = design::Design::make_default();
  // The extra thread and the changed trim length make the design differ from a default one, so the
  // equalities below can't pass by default values alone.
  real.threads.push_back(design::Thread{"Extra", Rgb{1, 2, 3}, "X1", "Brand", 3});
  real.sewing.trim_len = 3.5;
  // A second object in the design, which the trial has to leave out for its object count to be 1.
  real.add(design::Path{rect(0, 0, 1, 1), true}, Style::Run, ThreadIndex{0});
  auto fill = fill_of({rect(0, 0, 10, 10)});
  // A non-null cache, even an empty one, is needed here: without it the check that the trial
  // carries no cached blocks would pass on a plain copy.
  fill.cached_blocks = std::make_shared<const std::vector<Block>>();
  const auto trial = trial_design(real, fill);
  ASSERT_EQ(trial.objects.size(), 1U);
  EXPECT_EQ(trial.objects[0].shape, fill.shape);
  EXPECT_EQ(trial.objects[0].params, fill.params);
  EXPECT_FALSE(trial.objects[0].cached_blocks) << "the trial must generate the fill itself";
  EXPECT_EQ(trial.threads, real.threads);
  EXPECT_EQ(trial.sewing, real.sewing);
}

// A scripted worker: records which candidates ran and answers from a table.
struct Script {
  // With 1.0 everywhere all candidates tie and the base wins, so a test only has to lower one
  // entry to name the winner. An empty optional stands for a worker that gives no result.
  std::vector<std::optional<double>> answers = std::vector<std::optional<double>>(trial_count, 1.0);
  std::chrono::milliseconds delay{0};
  // Workers raise these counters from their own threads, hence the atomics. Equal counts after a
  // call show that no scorer is still inside its wait.
  std::atomic<int> started{0};
  std::atomic<int> finished{0};
  TrialScorer scorer() {
    // The scorer holds a pointer to this Script, so the Script must outlive every worker that uses
    // it.
    return [this](const design::Design& trial, std::size_t k, double, const std::atomic<bool>& stop) {
      EXPECT_EQ(trial.objects.size(), 1U);
      ++started;
      // The wait polls the stop flag about every millisecond, so a long delay ends early on a
      // cancel but runs in full if nobody raises the flag.
      const auto until = std::chrono::steady_clock::now() + delay;
      while (std::chrono::steady_clock::now() < until && !stop.load()) std::this_thread::sleep_for(1ms);
      ++finished;
      return answers[k];
    };
  }
};

const TrialSpawner plain_spawn = [](std::function<void()> work) { return std::thread(std::move(work)); };

TEST(AngleTrials, ProgressIsAskedBeforeAndAfterWithTheCallersValue) {
  const auto real = design::Design::make_default();
  const auto fill = fill_of({rect(0, 0, 10, 10)});
  Script script;
  // Candidate 5 is the third turn downwards: 45 - 3 * 3.75 = 33.75.
  script.answers[5] = 0.5;
  std::vector<float> seen;
  Progress progress = [&](float v) {
    seen.push_back(v);
    return true;
  };
  const auto angle = sews_best_with(real, fill, 45.0, 0.625f, progress, script.scorer(), plain_spawn);
  ASSERT_TRUE(angle);
  EXPECT_DOUBLE_EQ(*angle, 33.75);
  EXPECT_EQ(script.started.load(), 17);
  ASSERT_GE(seen.size(), 2U);
  EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](float v) { return v == 0.625f; }));
}

TEST(AngleTrials, CancelAtTheFirstAskStartsNoWorker) {
  const auto real = design::Design::make_default();
  const auto fill = fill_of({rect(0, 0, 10, 10)});
  Script script;
  int spawned = 0;
  const TrialSpawner spy = [&](std::function<void()> work) {
    ++spawned;
    return std::thread(std::move(work));
  };
  int asked = 0;
  Progress progress = [&](float) {
    ++asked;
    return false;
  };
  EXPECT_FALSE(sews_best_with(real, fill, 45.0, 0.5f, progress, script.scorer(), spy));
  EXPECT_EQ(spawned, 0);
  EXPECT_EQ(asked, 1);
}

TEST(AngleTrials, CancelAfterEveryResultStillCancels) {
  const auto real = design::Design::make_default();
  const auto fill = fill_of({rect(0, 0, 10, 10)});
  Script script;
  int asked = 0;
  // Only the first ask and the last one: results come in before any time-out.
  Progress progress = [&](float) { return ++asked == 1; };
  EXPECT_FALSE(sews_best_with(real, fill, 45.0, 0.5f, progress, script.scorer(), plain_spawn));
  // All 17 results were in, yet the refusal at the last ask still discards the answer.
  EXPECT_EQ(script.finished.load(), 17);
}

TEST(AngleTrials, CancelWhileWorkersRunStopsAndJoinsThemPromptly) {
  const auto real = design::Design::make_default();
  const auto fill = fill_of({rect(0, 0, 10, 10)});
  Script script;
  script.delay = 10s;  // far longer than the test may take
  int asked = 0;
  // The first two asks pass, the one before the start and one during the wait, and the third
  // refuses. The count of 3 checked at the end shows that nothing is asked after a refusal.
  Progress progress = [&](float) { return ++asked < 3; };
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(sews_best_with(real, fill, 45.0, 0.5f, progress, script.scorer(), plain_spawn));
  const auto took = std::chrono::steady_clock::now() - start;
  // The bound lies well under the 10 s delay, so joining the workers without raising the stop flag
  // would fail here.
  EXPECT_LT(took, 3s);
  // Joined: every started worker has ended before the call returned.
  EXPECT_EQ(script.finished.load(), script.started.load());
  EXPECT_EQ(asked, 3);
}

TEST(AngleTrials, WorkersThatNeverReportOrNeverStartLeaveTheirCandidatesOut) {
  const auto real = design::Design::make_default();
  const auto fill = fill_of({rect(0, 0, 10, 10)});
  Progress yes = [](float) { return true; };
  {
    Script silent;
    silent.answers.assign(trial_count, std::nullopt);
    // The fill itself carries 45, so 12.5 can only come from the base argument.
    EXPECT_EQ(sews_best_with(real, fill, 12.5, 0.5f, yes, silent.scorer(), plain_spawn), 12.5) << "no result: the base";
  }
  {
    // Odd candidates cannot start; of the rest, candidate 4 scores best, candidate 3 (not
    // started) would have beaten it.
    Script script;
    script.answers[3] = 0.1;
    script.answers[4] = 0.2;
    int tries = 0;
    const TrialSpawner flaky = [&](std::function<void()> work) -> std::thread {
      // The counter starts at 0, so attempts 1, 3, 5 and so on throw. Of 17 attempts 9 succeed,
      // and candidate 4 gives 45 + 2 * 3.75 = 52.5.
      if (tries++ % 2 == 1) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      return std::thread(std::move(work));
    };
    EXPECT_EQ(sews_best_with(real, fill, 45.0, 0.5f, yes, script.scorer(), flaky), 52.5);
    EXPECT_EQ(script.started.load(), 9);
  }
  {
    Script script;
    const TrialSpawner none = [](std::function<void()>) -> std::thread {
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    };
    // With no worker at all there are no scores, and the choice falls back to the base instead of
    // failing.
    EXPECT_EQ(sews_best_with(real, fill, 45.0, 0.5f, yes, script.scorer(), none), 45.0);
  }
}

// A worker that runs out of memory must not end the process: the choice fails on the
// caller's thread, after every worker is joined.
TEST(AngleTrials, AWorkerOutOfMemoryFailsTheChoiceOnTheCallersThread) {
  const auto real = design::Design::make_default();
  const auto fill = fill_of({rect(0, 0, 10, 10)});
  Progress yes = [](float) { return true; };
  std::atomic<int> finished{0};
  const TrialScorer score = [&](const design::Design&, std::size_t k, double, const std::atomic<bool>&) {
    // The throw comes before the counter, so 16 finished workers means that all the others ran to
    // their end.
    if (k == 5) throw std::bad_alloc();
    ++finished;
    return std::optional<double>(1.0);
  };
  EXPECT_THROW(sews_best_with(real, fill, 45.0, 0.5f, yes, score, plain_spawn), std::bad_alloc);
  EXPECT_EQ(finished.load(), static_cast<int>(trial_count) - 1);
}

TEST(AngleTrials, TheWinnerDoesNotDependOnWhichWorkerFinishesFirst) {
  const auto real = design::Design::make_default();
  const auto fill = fill_of({rect(0, 0, 10, 10)});
  Progress yes = [](float) { return true; };
  // A set keeps distinct angles only, so a single element at the end means that every round
  // agreed.
  std::set<double> winners;
  for (int round = 0; round < 6; ++round) {
    // Equal best scores at candidates 6 and 9, reported in changing orders.
    const TrialScorer score = [round](const design::Design&, std::size_t k, double, const std::atomic<bool>&) {
      // The delays change which of the tied candidates reports first. In round 0 candidate 6
      // sleeps 42 % 13 = 3 ms and candidate 9 sleeps 63 % 13 = 11 ms; in round 1 they sleep 8 and
      // 3 ms. The lower index must win both times.
      std::this_thread::sleep_for(std::chrono::milliseconds((k * 7 + static_cast<std::size_t>(round) * 5) % 13));
      return std::optional<double>(k == 6 || k == 9 ? 1.0 : 2.0);
    };
    winners.insert(*sews_best_with(real, fill, 45.0, 0.5f, yes, score, plain_spawn));
  }
  EXPECT_EQ(winners, std::set<double>{56.25});
}

TEST(AngleTrials, RunsLeftRunningTogetherChooseAsSingleCallsDo) {
  // Three fills' trials run at once, with winners at different candidates and different
  // speeds, and are waited for in another order than they started: each gives the angle
  // its own call would have given, with the progress value its waiter passes.
  const auto real = design::Design::make_default();
  const auto fill = fill_of({rect(0, 0, 10, 10)});
  // These picks give 45 + 7.5 = 52.5, the base 10 itself, and -30 - 6 * 3.75 = -52.5.
  const std::array<std::size_t, 3> best{4, 0, 11};
  const std::array<double, 3> base{45.0, 10.0, -30.0};
  std::array<Script, 3> scripts;
  std::vector<std::unique_ptr<TrialRun>> runs;
  std::vector<float> seen;
  std::mutex seen_lock;
  Progress progress = [&](float v) {
    const std::lock_guard lock(seen_lock);
    seen.push_back(v);
    return true;
  };
  for (std::size_t f = 0; f < 3; ++f) {
    scripts[f].answers[best[f]] = 0.25;
    // Delays of 60, 40 and 20 ms make the run started first the slowest.
    scripts[f].delay = std::chrono::milliseconds(20 * (3 - f));
    runs.push_back(TrialRun::start(real, fill, base[f], 0.5f, progress, scripts[f].scorer(), plain_spawn));
    ASSERT_TRUE(runs.back());
  }
  EXPECT_EQ(seen, std::vector<float>(3, 0.5f)) << "one ask before each run's workers start";
  // Cleared so that only asks made by wait remain, which must carry 0.75 and not the 0.5 given at
  // the start.
  seen.clear();
  for (const std::size_t f : {2u, 0u, 1u}) {
    const auto angle = runs[f]->wait(0.75f, progress);
    ASSERT_TRUE(angle) << f;
    EXPECT_DOUBLE_EQ(*angle, candidate_angles(base[f])[best[f]]) << f;
    EXPECT_EQ(scripts[f].finished.load(), static_cast<int>(trial_count)) << f;
  }
  EXPECT_FALSE(seen.empty());
  EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](float v) { return v == 0.75f; }));
}

TEST(AngleTrials, ARunDroppedUnwaitedStopsAndJoinsItsWorkers) {
  const auto real = design::Design::make_default();
  const auto fill = fill_of({rect(0, 0, 10, 10)});
  // Declared outside the inner block so that it is still alive while the run's destructor joins
  // the workers.
  Script script;
  script.delay = 10s;
  Progress yes = [](float) { return true; };
  const auto began = std::chrono::steady_clock::now();
  {
    // The loop below holds the run until all 17 workers have started, so the drop happens while
    // they are waiting and the finished count can be compared with the full number.
    auto run = TrialRun::start(real, fill, 45.0, 0.5f, yes, script.scorer(), plain_spawn);
    ASSERT_TRUE(run);
    while (script.started.load() < static_cast<int>(trial_count)) std::this_thread::sleep_for(1ms);
  }
  // Every worker saw the stop flag and was joined before the run was gone.
  EXPECT_EQ(script.finished.load(), static_cast<int>(trial_count));
  EXPECT_LT(std::chrono::steady_clock::now() - began, 5s);
  Progress no = [](float) { return false; };
  Script untouched;
  EXPECT_FALSE(TrialRun::start(real, fill, 45.0, 0.5f, no, untouched.scorer(), plain_spawn));
  EXPECT_EQ(untouched.started.load(), 0) << "a cancel before the start starts no worker";
}

TEST(AngleTrials, ScoreCountsVisibleTravelAndFourMillimetresPerTrim) {
  const auto real = design::Design::make_default();
  // This is the stop flag held at false, which lets the scoring run through.
  std::atomic<bool> go{false};
  // One plain square sews in one piece: no trims, no travel that shows.
  const auto square = trial_design(real, fill_of({rect(0, 0, 20, 20)}));
  const auto plain = trial_score(square, 45.0, go);
  ASSERT_TRUE(plain);
  EXPECT_GE(*plain, 0.0);
  // Two squares far apart need a trim (or show their travel).
  const auto apart = trial_design(real, fill_of({rect(0, 0, 10, 10), rect(40, 0, 50, 10)}));
  const auto two = trial_score(apart, 45.0, go);
  ASSERT_TRUE(two);
  // The gap between the squares is 30 wide, so either one trim at 4 or the travel shown across it
  // reaches this bound.
  EXPECT_GE(*two, 4.0);
  std::atomic<bool> stop{true};
  EXPECT_FALSE(trial_score(square, 45.0, stop)) << "a raised stop flag skips the plan";
}

TEST(AngleTrials, AShapeSplitAcrossItsTeethFillsAlongThem) {
  // A comb whose teeth stand up along y: rows along the teeth sew every tooth into the
  // spine; rows across them jump from tooth to tooth.
  auto real = design::Design::make_default();
  const auto fill = fill_of({comb(5, 4.0, 3.0, 30.0, 4.0)}, 75.0);
  Progress yes = [](float) { return true; };
  std::vector<double> scores;
  std::atomic<bool> go{false};
  const auto trial = trial_design(real, fill);
  // Scores the candidates one after another on this thread as a reference for the threaded search.
  // The flag is never raised, so each call is expected to hold a value.
  for (double a : candidate_angles(75.0)) scores.push_back(*trial_score(trial, a, go));
  const auto angle = sews_best(real, fill, 75.0, 0.5f, yes);
  ASSERT_TRUE(angle);
  EXPECT_DOUBLE_EQ(*angle, candidate_angles(75.0)[pick_winner(scores)]);
  // Guards against a trivial pass in which the base wins and no turn is tested.
  EXPECT_LT(scores[pick_winner(scores)], scores[0]);
  // Index 8 is the fourth turn upwards: 75 + 4 * 3.75 = 90.
  EXPECT_DOUBLE_EQ(*angle, 90.0);
}

TEST(AngleTrials, RealTrialsAreDeterministic) {
  auto real = design::Design::make_default();
  // The comb is 4 * 5 + 3 * 2 = 26 wide and the rectangle starts at 40, so the fill has two
  // separate pieces.
  const auto fill = fill_of({comb(4, 5.0, 2.0, 20.0, 5.0), rect(40, 0, 60, 12)}, 20.0);
  Progress yes = [](float) { return true; };
  const auto first = sews_best(real, fill, 20.0, 0.5f, yes);
  const auto second = sews_best(real, fill, 20.0, 0.5f, yes);
  ASSERT_TRUE(first);
  EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace tavelo::autodigitize
