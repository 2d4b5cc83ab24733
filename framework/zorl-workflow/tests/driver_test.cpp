/*
 * Runs workflow scripts against a fake application and window, and checks the frames they shape,
 * the report they write and the status they end with. A Rig holds the fake world, the script and
 * the started workflow. Tests step it with frame(), giving the seconds that pass on the fake
 * clock, while exits() and run() also tell whether the process would have ended, because the fakes
 * throw Exited instead of ending it. The statuses seen here are 0 for a pass, 1 for a failed
 * script and 2 for a script that can't be loaded. Real time matters only to the tests that watch
 * the hold thread.
 */
#include "zorl/workflow/driver.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "workflow_fakes.hpp"
#include "zorl/workflow/flags.hpp"

namespace zorl::workflow {
namespace {

using fakes::Exited;
using fakes::FakeApp;
using fakes::FakeFrame;
using fakes::Rig;
using tree::Role;

// Builds the top of a report: the script's path, then the verdict and the run's length, then a
// blank line. The seconds come in as text so that a test pins the rounding as well as the value.
std::string header(const Rig& rig, std::string_view verdict, std::string_view seconds) {
  return "Tavelo workflow " + rig.script_path.string() + "\n" + std::string(verdict) + " after " +
         std::string(seconds) + " s\n\n";
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Whether a thread of this process carries the name.
bool thread_named(const std::string& name) {
  // Linux lists each thread of the process as a folder here, and its comm file holds the thread's
  // name and a newline, which getline strips. The kernel keeps at most 15 characters of a name, so
  // a longer one would never match.
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string line;
    std::getline(comm, line);
    if (line == name) return true;
  }
  return false;
}

// Polls for about two seconds at most (200 tries, 10 ms apart), since a thread takes its name, and
// leaves the list, some time after the call that starts or stops it. Pass false to wait for the
// thread to be gone.
bool thread_named_within(const std::string& name, bool wanted) {
  for (int i = 0; i < 200; ++i) {
    if (thread_named(name) == wanted) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(Driver, AnEmptyScriptPassesOnTheFirstFrame) {
  Rig rig("");
  EXPECT_EQ(rig.world->installs, 1);
  EXPECT_EQ(rig.world->click_time, 10.0);
  EXPECT_EQ(rig.exits(0.0), 0);
  // With no steps there are no entries, so only one more newline follows the header.
  EXPECT_EQ(rig.report(), header(rig, "PASSED", "0.0") + "\n");
}

TEST(Driver, AScriptThatCannotBeReadEndsWithStatusTwoBeforeAnyFrame) {
  const auto dir = fakes::temp_dir("zorl_workflow_bad_scripts");
  struct Case {
    const char* what;
    std::optional<std::string> content;  // none: no file at all
    std::string message_part;
  };
  const Case cases[] = {
      {"an unknown first word", std::string("fly to the moon\nclick Save\n"), ": line 1: unknown step"},
      {"a bad line further on", std::string("click Save\n\nhold\n"), ": line 3: "},
      {"no such file", std::nullopt, ": "},
      {"not UTF-8", std::string("type \xff\n"), ": "},
      {"a folder", std::nullopt, ": "},  // opens, but reads as no script
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto path = dir / "bad.workflow";
    // Clears what the previous case left, be it a file or a folder, so that the cases with no
    // content really start with nothing at the path.
    std::filesystem::remove_all(path);
    if (c.content) std::ofstream(path, std::ios::binary) << *c.content;
    if (std::string_view(c.what) == "a folder") std::filesystem::create_directory(path);
    auto world = std::make_shared<fakes::World>();
    std::optional<int> status;
    try {
      start<FakeApp>(path, std::nullopt, "Tavelo", std::make_unique<fakes::FakePort>(world));
    } catch (const Exited& e) {
      status = e.status;
    }
    EXPECT_EQ(status, 2);
    // rfind with position 0 matches only at the start, so the message must begin with the script's
    // path.
    EXPECT_EQ(world->errors.rfind(path.string() + c.message_part, 0), 0u) << world->errors;
    EXPECT_EQ(std::count(world->errors.begin(), world->errors.end(), '\n'), 1);  // one line
    EXPECT_EQ(world->errors.back(), '\n');
    // The message must hold more than the path, the expected part and the newline, so a case that
    // expects only ": " still requires a reason after it.
    EXPECT_GT(world->errors.size(), path.string().size() + c.message_part.size() + 1);
    EXPECT_EQ(world->installs, 0);  // nothing touched the window
  }
  std::filesystem::remove_all(dir);
}

TEST(Driver, TheEnvironmentNamesTheScriptAndTheReport) {
  product::Product product{};
  product.name = "Tavelo";
  product.env_prefix = "ZWDRIVERTEST_";
  ::unsetenv("ZWDRIVERTEST_WORKFLOW");
  ::unsetenv("ZWDRIVERTEST_WORKFLOW_LOG");
  auto world = std::make_shared<fakes::World>();
  // Without the script variable there is no workflow at all, and the window is left alone.
  EXPECT_FALSE(from_env<FakeApp>(product, std::make_unique<fakes::FakePort>(world)));
  EXPECT_EQ(world->installs, 0);

  const auto script = fakes::temp_dir("zorl_workflow_env") / "env.workflow";
  std::ofstream(script) << "type a\n";
  ::setenv("ZWDRIVERTEST_WORKFLOW", script.c_str(), 1);
  auto plain = from_env<FakeApp>(product, std::make_unique<fakes::FakePort>(world));
  ASSERT_TRUE(plain);
  // The extension is added to the whole name, not put in place of the script's own.
  EXPECT_EQ(plain->state().log_path, std::filesystem::path(script.string() + ".log"));
  EXPECT_EQ(plain->state().app_name, "Tavelo");
  // One script line was written and one is loaded: the trailing newline doesn't add an empty step.
  EXPECT_EQ(plain->lines().size(), 1u);

  ::setenv("ZWDRIVERTEST_WORKFLOW_LOG", "/somewhere/report.txt", 1);
  auto logged = from_env<FakeApp>(product, std::make_unique<fakes::FakePort>(world));
  ASSERT_TRUE(logged);
  EXPECT_EQ(logged->state().log_path, std::filesystem::path("/somewhere/report.txt"));
  ::unsetenv("ZWDRIVERTEST_WORKFLOW");
  ::unsetenv("ZWDRIVERTEST_WORKFLOW_LOG");
  std::filesystem::remove_all(script.parent_path());
}

TEST(Driver, TheFirstFrameOfAStepMeetsItsTimeLimit) {
  struct Case {
    const char* script;
    double after;         // seconds from the step's start to its first frame
    const char* outcome;  // "" still going, "ok" passed, else the failure
  };
  // These rows fit a limit of 20 s or the step's own time plus 10 s, whichever is longer: `hold
  // 30` gets 40, `wait Ghost 15` gets 25, and `wait Ghost 5` gets 20 rather than 15. The limit
  // itself is still in time (20.0 passes, 20.4 fails). Past it the "still going" message wins over
  // the step's own failure, as 24.9 and 25.5 show for the same wait. A wait without a number gives
  // up after 10 s.
  const Case cases[] = {
      {"type hi", 20.0, "ok"},
      {"type hi", 20.4, "the step was still going after 20 s"},
      {"hold 30", 29.9, ""},
      {"hold 30", 30.0, "ok"},
      {"hold 30", 40.0, "ok"},
      {"hold 30", 40.5, "the step was still going after 40 s"},
      {"wait Ghost 15", 15.0, ""},
      {"wait Ghost 15", 15.5, "\"Ghost\" never appeared"},
      {"wait Ghost 15", 24.9, "\"Ghost\" never appeared"},
      {"wait Ghost 15", 25.5, "the step was still going after 25 s"},
      {"wait Ghost 5", 5.0, ""},
      {"wait Ghost 5", 5.5, "\"Ghost\" never appeared"},
      {"wait Ghost 5", 20.5, "the step was still going after 20 s"},
      {"wait Ghost", 10.0, ""},
      {"wait Ghost", 10.5, "\"Ghost\" never appeared"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.script) + " after " + std::to_string(c.after));
    Rig rig(c.script);
    rig.frame(c.after);
    const auto& s = rig.state();
    const std::string outcome = c.outcome;
    // Still going means that the step is neither passed nor failed, so the driver stays on index
    // 0.
    if (outcome.empty()) {
      EXPECT_FALSE(s.done);
      EXPECT_EQ(s.current, 0u);
    } else if (outcome == "ok") {
      // The only step has passed, yet the run isn't done: the idle frames after it come before the
      // verdict.
      EXPECT_FALSE(s.done);
      EXPECT_EQ(s.current, 1u);
      ASSERT_EQ(s.report.size(), 1u);
      // The entry is compared only up to the bracket, because the time that follows differs from
      // case to case.
      EXPECT_EQ(s.report[0].rfind("ok      1  " + std::string(c.script) + "  [", 0), 0u) << s.report[0];
    } else {
      EXPECT_TRUE(s.done);
      EXPECT_EQ(s.outcome, false);
      ASSERT_FALSE(s.report.empty());
      EXPECT_EQ(s.report[0], "FAIL    1  " + std::string(c.script) + "\n      " + outcome);
    }
  }
}

TEST(Driver, AFailureWritesTheReportThenWaitsForItsPicture) {
  struct Case {
    const char* what;
    bool picture_comes;
  };
  for (const Case c : {Case{"the picture comes", true}, Case{"no picture ever comes", false}}) {
    SCOPED_TRACE(c.what);
    Rig rig("type a\nwait Ghost # never there\n");
    tree::Control save = fakes::control(1, "Save", Role::Button, std::array<float, 4>{0, 0, 10, 10});
    save.toggled = true;
    tree::Control snap = fakes::control(2, "Snap", Role::CheckBox, std::array<float, 4>{0, 20, 10, 30});
    snap.toggled = false;
    // The pane has no name and must be missing from the list below. The toggled values are set on
    // two controls only, so the label shows neither (on) nor (off).
    rig.world->controls = {fakes::control(3, "", Role::Pane, std::nullopt), save, snap,
                           fakes::control(4, "Width", Role::Label, std::nullopt)};
    rig.frame(0.25);  // type a
    rig.frame(0.25);
    rig.frame(0.25);
    // The wait's clock has run since `type a` passed, so it stands at 0.25 + 0.25 + 10.5 = 11 s:
    // past the wait's 10 s but within the 20 s limit, which would give another message.
    auto& failing = rig.frame(10.5);
    EXPECT_EQ(failing.screenshot_requests, 1);
    // The frames add up to 11.25 s, a tie that prints as 11.2. The script's trailing comment is
    // not part of the entry. The report is complete here, before any picture has arrived.
    EXPECT_EQ(rig.report(), header(rig, "FAILED at line 2", "11.2") +
                                "ok      1  type a  [0.25 s]\n"
                                "FAIL    2  wait Ghost\n"
                                "      \"Ghost\" never appeared\n"
                                "\n"
                                "Controls on screen:\n"
                                "  Button \"Save\" (on)\n"
                                "  CheckBox \"Snap\" (off)\n"
                                "  Label \"Width\"\n");
    const auto picture = std::filesystem::path(rig.log_path.string() + ".fail.png");
    if (c.picture_comes) {
      const auto status = rig.exits(0.05, [](FakeFrame& f) {
        // Two pixels of four bytes each, enough for a picture that can be written.
        f.screenshot = port::Image{2, 1, {255, 0, 0, 255, 0, 0, 255, 255}};
      });
      EXPECT_EQ(status, 1);
      const auto bytes = fakes::read_file(picture);
      // The eight bytes that open any PNG file.
      EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    } else {
      // 4.9 s, then 0.1 s, then 0.05 s: the wait for the picture ends only once more than 5 s have
      // passed, and the status is still that of the failure.
      auto& waiting = rig.frame(4.9);
      EXPECT_TRUE(waiting.person_dropped);
      EXPECT_EQ(waiting.repaints, 1);  // frames keep coming so the wait can end
      EXPECT_EQ(rig.exits(0.1), std::nullopt);  // exactly 5 s goes on
      EXPECT_EQ(rig.exits(0.05), 1);
      EXPECT_FALSE(std::filesystem::exists(picture));
    }
  }
}

TEST(Driver, AFailureListsAtMost160NamedControls) {
  Rig rig("wait Ghost 1");
  for (std::uint64_t i = 0; i < 200; ++i) {
    rig.world->controls.push_back(fakes::control(i + 1, "c" + std::to_string(i), Role::Button, std::nullopt));
  }
  rig.frame(1.5);
  const auto report = rig.report();
  const auto listed = report.substr(report.find("Controls on screen:\n"));
  // One newline for the heading and one for each of the 160 controls. Counting from c0, the last
  // one listed is c159.
  EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 161);
  EXPECT_TRUE(has(listed, "  Button \"c159\"\n"));
  EXPECT_FALSE(has(listed, "\"c160\""));
}

TEST(Driver, StepsFollowEachOtherAfterIdleFrames) {
  Rig rig("");
  const auto shot = rig.dir() / "shot.png";
  // The script names a file in the rig's own folder, which exists only once the rig does. So the
  // rig starts with an empty script, which is overwritten here and started again in the same slot.
  std::ofstream(rig.script_path, std::ios::binary)
      << "type a\ntype b\nscreenshot \"" << shot.string() << "\"\ntype c\n";
  rig.app.slot.emplace(start<FakeApp>(rig.script_path, rig.log_path, "Tavelo",
                                      std::make_unique<fakes::FakePort>(rig.world)));
  std::vector<std::size_t> texts;
  std::vector<std::size_t> shots;
  for (std::size_t i = 1; i <= 12; ++i) {
    auto& f = rig.frame();
    if (!f.added.empty() && std::holds_alternative<port::event::Text>(f.added[0])) texts.push_back(i);
    if (f.screenshot_requests > 0) shots.push_back(i);
    EXPECT_EQ(f.repaints, 1);
    EXPECT_TRUE(f.person_dropped);
  }
  // A step that passes is followed by two idle frames, so steps start at frames 1, 4 and 7. A
  // screenshot is followed by four (8 to 11), which puts `type c` at frame 12.
  EXPECT_EQ(texts, (std::vector<std::size_t>{1, 4, 12}));
  EXPECT_EQ(shots, (std::vector<std::size_t>{7}));  // then four idle frames
  // Every step passed, but the picture is still on its way: no ending yet.
  EXPECT_EQ(rig.run(0.05, 5), -1);
  EXPECT_TRUE(has(rig.report(), "PASSED"));
  EXPECT_FALSE(std::filesystem::exists(shot));
  const auto status = rig.exits(0.05, [](FakeFrame& f) { f.screenshot = port::Image{1, 1, {1, 2, 3, 255}}; });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(std::filesystem::exists(shot));
}

TEST(Driver, APassWaitsForItsPictureNoMoreThanFiveSeconds) {
  Rig rig("screenshot never.png");
  rig.frame();
  // These are the four idle frames that follow a screenshot. The next frame is the one that finds
  // no steps left.
  for (int i = 0; i < 4; ++i) rig.frame();
  EXPECT_EQ(rig.exits(), std::nullopt);  // past the last line: PASSED, the picture pending
  EXPECT_EQ(rig.exits(5.0), std::nullopt);
  // A picture that never comes delays the ending but doesn't turn the pass into a failure.
  EXPECT_EQ(rig.exits(0.05), 0);
}

TEST(Driver, QuittingTheWindow) {
  struct Case {
    const char* script;
    int frames;                 // before the window closes
    std::optional<int> status;  // none: the application ends the process itself
    const char* verdict;
    const char* entry;
  };
  const Case cases[] = {
      {"expect-exit\nhold 60", 3, std::nullopt, "PASSED", "ok         the app quit, as expected"},
      {"hold 60", 1, 1, "FAILED at line 1", "FAIL    1  hold 60\n      the app quit before the script expected it to"},
      {"type a\n\nhold 60 # long", 3, 1, "FAILED at line 3",
       "FAIL    3  hold 60\n      the app quit before the script expected it to"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    Rig rig(c.script);
    for (int i = 0; i < c.frames; ++i) rig.frame(0.25);
    std::optional<int> status;
    try {
      // The fakes throw only when the driver itself ends the process. After an expected quit it
      // writes the report and returns, which leaves status empty.
      on_exit(rig.app);
    } catch (const Exited& e) {
      status = e.status;
    }
    EXPECT_EQ(status, c.status);
    const auto report = rig.report();
    EXPECT_EQ(report.rfind("Tavelo workflow " + rig.script_path.string() + "\n" + c.verdict + " after ", 0), 0u)
        << report;
    EXPECT_TRUE(has(report, std::string(c.entry) + "\n")) << report;
    EXPECT_EQ(rig.state().outcome, !c.status.has_value());
    EXPECT_TRUE(rig.state().done);
  }
}

TEST(Driver, QuittingWithoutAWorkflowDoesNothing) {
  FakeApp app;
  on_exit(app);
  FakeFrame frame;
  frame.person = {port::event::Text{"x"}};
  // With an empty slot the frame must come through untouched: the person's input stays and no
  // repaint is asked for.
  drive_in(app, frame);
  EXPECT_FALSE(app.slot);
  EXPECT_FALSE(frame.person_dropped);
  EXPECT_EQ(frame.repaints, 0);
}

TEST(Driver, QuittingAfterAFailureEndsWithStatusOneAtOnce) {
  Rig rig("wait Ghost 1");
  rig.frame(1.5);
  const auto report = rig.report();
  std::optional<int> status;
  try {
    // The picture for the failure is still pending here, but a closing window gives no more frames
    // to wait for. The verdict was already written, so the report must not change or gain a second
    // failure.
    rig.app.slot->on_exit();
  } catch (const Exited& e) {
    status = e.status;
  }
  EXPECT_EQ(status, 1);
  EXPECT_EQ(rig.report(), report);
}

TEST(Driver, ThePersonsInputReachesTheWindowOnlyDuringHold) {
  Rig rig("type a\nhold 1\ntype b\nwait Ghost 1");
  auto person = [](FakeFrame& f) { f.person = {port::event::Text{"x"}}; };
  // A leftover thread of the same name would make the checks for this test's own thread
  // meaningless.
  EXPECT_TRUE(thread_named_within("zw-hold", false));  // earlier tests' threads have ended
  EXPECT_TRUE(rig.frame(0.25, person).person_dropped);  // type a
  // The idle frames after a pass already belong to the hold: the person may act.
  auto& idle = rig.frame(0.25, person);
  EXPECT_FALSE(idle.person_dropped);
  EXPECT_EQ(idle.person.size(), 1u);
  // During a hold the driver asks for a frame in a quarter of a second instead of at once, so the
  // window isn't redrawn without pause while the person works.
  EXPECT_EQ(idle.repaint_delay, 0.25);
  EXPECT_EQ(idle.repaints, 0);
  EXPECT_TRUE(thread_named_within("zw-hold", true));
  rig.frame(0.25, person);
  EXPECT_FALSE(rig.frame(0.25, person).person_dropped);  // the hold, 0.75 s in
  EXPECT_EQ(rig.state().current, 1u);
  // The hold thread wakes the window while no frames come.
  const int wakes = rig.world->wakes->load();
  // Real time passes here, not the fake clock: the hold thread must wake the window at least once
  // within 600 ms although no frame is run.
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  EXPECT_GT(rig.world->wakes->load(), wakes);
  // The hold's clock started when `type a` passed: 0.75 s so far and 0.5 s now make 1.25 s.
  // Passing it stops the thread and brings back immediate repaints.
  auto& passed = rig.frame(0.5, person);  // past one second: the hold passes
  EXPECT_EQ(rig.state().current, 2u);
  EXPECT_TRUE(thread_named_within("zw-hold", false));
  EXPECT_EQ(passed.repaints, 1);
  // Two idle frames belong to the next step, `type b`, which is no hold, so the person's input is
  // dropped again from there on.
  rig.frame(0.25, person);
  rig.frame(0.25, person);
  EXPECT_TRUE(rig.frame(0.25, person).person_dropped);  // type b
  rig.frame(0.25);
  rig.frame(0.25);
  rig.frame(1.5);  // the wait fails: the verdict is known
  auto& after = rig.frame(0.25, person);
  EXPECT_TRUE(after.person_dropped);
  EXPECT_TRUE(after.person.empty());
}

TEST(Driver, DroppingTheWorkflowStopsTheHoldThread) {
  {
    // The script is still in the middle of its hold when the rig goes out of scope, so the thread
    // has to be stopped by the workflow's destruction and not by the step passing.
    Rig rig("hold 60");
    rig.frame();
    EXPECT_TRUE(thread_named_within("zw-hold", true));
  }
  EXPECT_TRUE(thread_named_within("zw-hold", false));
}

// The steps that put no pointer or keys into the frame: what each adds and its report line.
TEST(Driver, StepsThatInjectNothing) {
  const auto dir = fakes::temp_dir("zorl_workflow_steps");
  const auto file = dir / "there.txt";
  std::ofstream(file) << "x";
  const auto missing = dir / "missing.txt";
  const auto save = fakes::control(5, "Save", Role::Button, std::array<float, 4>{0, 0, 20, 10});

  // One script and what it must lead to. A status of -1 means that the run must still be going
  // after the first frame, and an empty entry skips the look at the report. set_up runs after the
  // script is loaded but before any frame, and verify runs last.
  struct Case {
    std::string script;
    double first;  // seconds to the first frame
    int status;
    std::string entry;
    std::function<void(Rig&)> set_up = {};
    std::function<void(Rig&)> verify = {};
  };
  // The lambdas hold references to save and file, which outlive the loop. Steps that look for a
  // control are given 10.5 s when they must fail, since they keep trying first; `expect` is still
  // trying at 2.9 s and has given up at 3.5 s. The Finder, menu and close button rows expect the
  // refusals given off a Mac.
  const std::vector<Case> cases = {
      {"press Save", 0.05, 0, "ok      1  press Save  [",
       [&](Rig& r) { r.world->controls = {save}; },
       [](Rig& r) {
         EXPECT_EQ(r.frames[0].added, (std::vector<port::Event>{port::event::Access{port::Action::Click, 5}}));
       }},
      {"focus Save", 0.05, 0, "ok      1  focus Save  [",
       [&](Rig& r) { r.world->controls = {save}; },
       [](Rig& r) {
         EXPECT_EQ(r.frames[0].added, (std::vector<port::Event>{port::event::Access{port::Action::Focus, 5}}));
       }},
      {"press Ghost", 10.5, 1, "FAIL    1  press Ghost\n      no control named \"Ghost\" to press"},
      {"focus Ghost", 10.5, 1, "FAIL    1  focus Ghost\n      no control named \"Ghost\" to focus"},
      {"release", 0.05, 1, "FAIL    1  release\n      nothing is held down to release"},
      {"drop " + file.string() + " " + missing.string(), 0.05, 1, missing.string() + " doesn't exist"},
      {"drop " + file.string(), 0.05, 0, "ok      1  drop", {},
       [&](Rig& r) { EXPECT_EQ(r.frames[0].dropped_files, (std::vector<std::filesystem::path>{file})); }},
      {"open-in-finder", 0.05, 1, "      open-in-finder needs files that exist: []"},
      {"open-in-finder " + file.string(), 0.05, 1,
       "      the Apple Event wasn't sent: opening files as Finder does works only on a Mac"},
      {"menu File", 3.5, 1, "FAIL    1  menu File\n      the menu bar (File) is scripted only on a Mac"},
      {"close-window", 0.05, 1, "FAIL    1  close-window\n      the close button is scripted only on a Mac"},
      {"run \"doc.new\" {\"size\": 2}", 0.05, 0, "ok      1  run \"doc.new\" {\"size\": 2}  [", {},
       [](Rig& r) {
         // ASSERT leaves only this lambda, not the whole test, which is enough to keep the lines
         // below from indexing an empty list. The parameters arrive in compact form, while the
         // report keeps them as the script wrote them.
         ASSERT_EQ(r.app.commands.size(), 1u);
         EXPECT_EQ(r.app.commands[0].id, "doc.new");
         EXPECT_EQ(r.app.commands[0].params, "{\"size\":2}");
         EXPECT_EQ(r.app.commands[0].kind, 2);
       }},
      {"run \"doc.new\" {}", 0.05, 0, "ok      1  run \"doc.new\" {}  ({\"tabs\":2})  [",
       [](Rig& r) { r.app.command_reply = core::json::Value{{"tabs", 2}}; }},
      {"run \"doc.gone\"", 0.05, 1, "FAIL    1  run \"doc.gone\"\n      doc.gone: no such command",
       [](Rig& r) { r.app.command_reply = std::unexpected(std::string("no such command")); }},
      {"wait Save", 0.05, 0, "ok      1  wait Save  [", [&](Rig& r) { r.world->controls = {save}; }},
      {"wait-gone Ghost", 0.05, 0, "ok      1  wait-gone Ghost  ["},
      {"wait-gone Save", 10.5, 1, "      \"Save\" was still there after 10 s",
       [&](Rig& r) { r.world->controls = {save}; }},
      {"expect fake yes", 0.05, 0, "ok      1  expect fake yes  (fine)  ["},
      {"expect fake no", 2.9, -1, "", {}, [](Rig& r) { EXPECT_FALSE(r.state().done); }},
      {"expect fake no", 3.5, 1, "FAIL    1  expect fake no\n      not fine"},
      {"expect-exit", 0.05, 0, "ok      1  expect-exit  [", {},
       [](Rig& r) { EXPECT_TRUE(r.state().expect_exit); }},
      {"answer cancel", 0.05, 0, "ok      1  answer cancel  ["},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    Rig rig(c.script);
    if (c.set_up) c.set_up(rig);
    std::optional<int> status = rig.exits(c.first);
    // Up to 100 frames of 0.25 s make 25 s, which covers the idle frames after a pass and the 5 s
    // that a failure waits for its picture.
    if (!status && c.status >= 0) status = rig.run(0.25, 100);
    EXPECT_EQ(status.value_or(-1), c.status);
    if (!c.entry.empty()) {
      EXPECT_TRUE(has(rig.report(), c.entry)) << rig.report();
    }
    if (c.verify) c.verify(rig);
  }
  std::filesystem::remove_all(dir);
}

TEST(Driver, FileDialogsTakeTheScriptsAnswers) {
  // The queue and the mark belong to the thread, which earlier tests may have shared, so both are
  // emptied before the script starts.
  ANSWERS.clear();
  take_unanswered();
  Rig rig("answer /tmp/a.tavel\nanswer cancel\nwait Ghost 30");
  // Each answer step passes as soon as it is queued, with no dialog needed: frames 1 and 4 queue
  // the two answers, and frame 7 is the wait's first.
  for (int i = 0; i < 7; ++i) rig.frame();
  ASSERT_EQ(rig.state().current, 2u);
  EXPECT_EQ(dialog_answer(), (DialogAnswer{DialogAnswer::Kind::Path, "/tmp/a.tavel"}));
  EXPECT_EQ(dialog_answer(), (DialogAnswer{DialogAnswer::Kind::Cancel, {}}));
  rig.frame();
  EXPECT_FALSE(rig.state().done);
  // A third dialog finds no answer: the run fails on the next frame.
  EXPECT_EQ(dialog_answer().kind, DialogAnswer::Kind::Cancel);
  rig.frame();
  EXPECT_TRUE(rig.state().done);
  EXPECT_TRUE(has(rig.report(), "FAIL    3  wait Ghost 30\n      a file dialog opened with no `answer` queued for it\n"))
      << rig.report();
  EXPECT_FALSE(take_unanswered());  // the driver took the mark
}

TEST(Driver, ADialogWithoutAnAnswerAfterTheLastStepStillFails) {
  ANSWERS.clear();
  take_unanswered();
  Rig rig("type a");
  rig.frame();
  EXPECT_EQ(dialog_answer().kind, DialogAnswer::Kind::Cancel);  // in the idle frames
  rig.frame();
  EXPECT_TRUE(rig.state().done);
  EXPECT_EQ(rig.state().outcome, false);
  EXPECT_TRUE(has(rig.report(), "FAILED at line 0"));
  EXPECT_TRUE(has(rig.report(), "FAIL    0  end\n      a file dialog opened with no `answer` queued for it\n"));
}

TEST(Driver, TerminateEndsAtOnceWithoutAReport) {
  Rig rig("type a\nterminate\ntype b");
  EXPECT_EQ(rig.run(), 0);
  EXPECT_FALSE(std::filesystem::exists(rig.log_path));
  // `type a` takes frame 1 and its idle frames 2 and 3, and terminate ends the run in frame 4, so
  // `type b` is never reached.
  EXPECT_EQ(rig.frames.size(), 4u);
}

TEST(Driver, TheReportSitsBesideTheScriptWithoutALogVariable) {
  // With false the rig gives no report path, so the driver makes one by adding .log to the
  // script's name. The picture's name is then built on that one.
  Rig rig("wait Ghost 1", false);
  rig.frame(1.5);
  EXPECT_TRUE(has(fakes::read_file(rig.script_path.string() + ".log"), "FAILED at line 1"));
  EXPECT_EQ(rig.exits(0.05, [](FakeFrame& f) { f.screenshot = port::Image{1, 1, {0, 0, 0, 255}}; }), 1);
  EXPECT_TRUE(std::filesystem::exists(rig.script_path.string() + ".log.fail.png"));
}

TEST(Driver, APictureWithTooFewPixelsIsNotWritten) {
  const auto dir = fakes::temp_dir("zorl_workflow_png");
  struct Case {
    port::Image image;
    bool written;
  };
  // A picture needs width times height times four bytes: 16 for two by two, so 15 are too few. In
  // the last row the width times the height is 2 to the power 65, which wraps to 0 in 64 bits, so
  // a plain product would take the 16 bytes for enough.
  const Case cases[] = {
      {{2, 2, std::vector<std::uint8_t>(16, 7)}, true},
      {{2, 2, std::vector<std::uint8_t>(15, 7)}, false},
      {{0, 0, {}}, false},
      {{std::size_t(1) << 62, 8, std::vector<std::uint8_t>(16, 7)}, false},
  };
  int i = 0;
  for (const auto& c : cases) {
    const auto path = dir / ("p" + std::to_string(i++) + ".png");
    driver::save_png(c.image, path);
    EXPECT_EQ(std::filesystem::exists(path), c.written) << path;
  }
  std::filesystem::remove_all(dir);
}

// The real ending: what was written to standard error is out, and the status is the one given.
TEST(Driver, EndingTheProcessFlushesAndLeavesWithTheStatus) {
  // In this style the child process runs the test program afresh instead of going on from a fork,
  // which would carry over locks held by threads that don't exist in the child.
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // earlier hold threads may still be ending
  // The statement runs in a child process, so the real ending doesn't take the other tests with
  // it. Both the exit status and the text on standard error are checked.
  EXPECT_EXIT(
      {
        std::fputs("the last words", stderr);
        port::end_process(3);
      },
      testing::ExitedWithCode(3), "the last words");
}

}  // namespace
}  // namespace zorl::workflow
