// The file panels' parts that need no desktop: URI decoding, what the portal and zenity
// are asked, what their answers mean, and the request the frame polls, over fakes.
#include "zorl/gui/file_panel.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zorl::gui::file_panel {
namespace {

using std::filesystem::path;

TEST(FilePanelUri, OnlyLocalFileUrisBecomePaths) {
  struct Case {
    std::string uri;
    std::optional<std::string> want;
  };
  const std::vector<Case> cases{
      {"file:///home/ann/rose.tavel", "/home/ann/rose.tavel"},
      {"file:///home/ann/My%20Designs/r%C3%B6se.dst", "/home/ann/My Designs/r\xc3\xb6se.dst"},
      {"FILE:///a", "/a"},                       // the scheme in any case
      {"file://localhost/srv/x.pes", "/srv/x.pes"},
      {"file://LocalHost/srv/x.pes", "/srv/x.pes"},
      {"file:///a%2fb", "/a/b"},                 // escapes in either case
      {"file:///a%2Fb", "/a/b"},
      {"file:///%ff", "/\xff"},                  // a name that is not UTF-8 stays as its bytes
      {"file:///", "/"},
      {"file://host/share/x.dst", std::nullopt},  // another machine's file
      {"smb://host/share/x.dst", std::nullopt},
      {"https://example.com/x.dst", std::nullopt},
      {"/home/ann/x.dst", std::nullopt},
      {"file:/home/ann/x.dst", std::nullopt},
      {"file://", std::nullopt},
      {"file://localhost", std::nullopt},
      {"file:", std::nullopt},
      {"", std::nullopt},
      {"file:///a%", std::nullopt},              // escapes cut short or not hexadecimal
      {"file:///a%4", std::nullopt},
      {"file:///a%zz", std::nullopt},
      {"file:///a%4g", std::nullopt},
      {"file:///a%00b", std::nullopt},           // a NUL would cut the path short
      {std::string("file:///a\0b", 11), std::nullopt},
      {"file:///a?x=1", std::nullopt},
      {"file:///a#frag", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto got = path_of_uri(c.uri);
    if (c.want) {
      ASSERT_TRUE(got) << c.uri;
      EXPECT_EQ(got->native(), *c.want) << c.uri;
    } else {
      EXPECT_EQ(got, std::nullopt) << c.uri;
    }
  }
}

TEST(FilePanelUri, X11ParentIsLowerHex) {
  EXPECT_EQ(x11_parent(0x3a0000f), "x11:3a0000f");
  EXPECT_EQ(x11_parent(0), "x11:0");
  EXPECT_EQ(x11_parent(0xABCDEF), "x11:abcdef");
}

Request design_open() { return {Kind::OpenOne, {{"Tavelo design", {"tavel", "qdx", "json"}}}, "", "x11:2a"}; }
Request stitch_import() {
  return {Kind::OpenMany, {{"Embroidery", {"dst", "dsb", "pes", "pec", "exp", "jef"}}}, "", ""};
}
Request save_png() { return {Kind::Save, {{"PNG image", {"png"}}}, "rose.png", ""}; }
Request folder() { return {Kind::Folder, {{"Tavelo design", {"tavel"}}}, "", ""}; }

TEST(FilePanelPortal, OptionsFollowTheKind) {
  struct Case {
    Request request;
    PortalCall want;
  };
  const std::vector<Case> cases{
      {design_open(), {"OpenFile", false, false, {{"Tavelo design", {"*.tavel", "*.qdx", "*.json"}}}, std::nullopt}},
      {stitch_import(),
       {"OpenFile", true, false, {{"Embroidery", {"*.dst", "*.dsb", "*.pes", "*.pec", "*.exp", "*.jef"}}}, std::nullopt}},
      {save_png(), {"SaveFile", false, false, {{"PNG image", {"*.png"}}}, "rose.png"}},
      // Folders: no file filters.
      {folder(), {"OpenFile", false, true, {}, std::nullopt}},
      // A filter without extensions shows every file; an extension that would break a
      // glob apart is left out.
      {{Kind::OpenOne, {{"All", {}}, {"Odd", {"a b", "ok"}}}, "", ""},
       {"OpenFile", false, false, {{"All", {"*"}}, {"Odd", {"*.ok"}}}, std::nullopt}},
  };
  for (const Case& c : cases) EXPECT_EQ(portal_call(c.request), c.want) << c.want.method;
}

TEST(FilePanelPortal, ResponsesBecomeAnswers) {
  const std::vector<std::string> two{"file:///a/one.dst", "file:///a/two%20b.pes"};
  EXPECT_EQ(portal_answer(0, two, Kind::OpenMany), (Answer{Status::Chosen, {path("/a/one.dst"), path("/a/two b.pes")}}));
  // A panel for one file keeps one, whatever the portal sends.
  EXPECT_EQ(portal_answer(0, two, Kind::OpenOne), (Answer{Status::Chosen, {path("/a/one.dst")}}));
  // Only local files count; nothing usable is nothing chosen.
  EXPECT_EQ(portal_answer(0, {"sftp://h/x.dst", "file:///b/x.dst"}, Kind::OpenMany),
            (Answer{Status::Chosen, {path("/b/x.dst")}}));
  EXPECT_EQ(portal_answer(0, {"sftp://h/x.dst"}, Kind::Save), (Answer{Status::Cancelled, {}}));
  EXPECT_EQ(portal_answer(0, {}, Kind::Save), (Answer{Status::Cancelled, {}}));
  EXPECT_EQ(portal_answer(1, two, Kind::OpenMany), (Answer{Status::Cancelled, {}}));
  // Any other failure lets the next way try.
  EXPECT_EQ(portal_answer(2, two, Kind::OpenMany), (Answer{Status::Unavailable, {}}));
  EXPECT_EQ(portal_answer(7, {}, Kind::OpenOne), (Answer{Status::Unavailable, {}}));
}

TEST(FilePanelZenity, ArgumentsAreOneVectorWithNoShellInBetween) {
  using V = std::vector<std::string>;
  // Without a title of the caller's, each panel is named for what it does, never "zenity".
  EXPECT_EQ(zenity_arguments(design_open()), (V{"zenity", "--file-selection", "--title=Open a file",
                                                "--file-filter=Tavelo design | *.tavel *.qdx *.json"}));
  EXPECT_EQ(zenity_arguments(stitch_import()),
            (V{"zenity", "--file-selection", "--multiple", "--separator=\n", "--title=Open files",
               "--file-filter=Embroidery | *.dst *.dsb *.pes *.pec *.exp *.jef"}));
  EXPECT_EQ(zenity_arguments(save_png()),
            (V{"zenity", "--file-selection", "--save", "--confirm-overwrite", "--filename=rose.png", "--title=Save as",
               "--file-filter=PNG image | *.png"}));
  EXPECT_EQ(zenity_arguments(folder()), (V{"zenity", "--file-selection", "--directory", "--title=Choose a folder"}));
  // A title says what to pick, as one argument whatever it holds.
  Request titled = folder();
  titled.title = "Folder with letter files named U+0041.dst; and a font.json";
  EXPECT_EQ(zenity_arguments(titled), (V{"zenity", "--file-selection", "--directory",
                                         "--title=Folder with letter files named U+0041.dst; and a font.json"}));
  // Shell characters stay inside their argument; a '|' in a label would end zenity's
  // name early, so it is replaced.
  const Request odd{Kind::Save, {{"A|B; rm -rf ~", {"x"}}, {"All", {}}}, "$(touch pwned) 'q'.x", ""};
  EXPECT_EQ(zenity_arguments(odd), (V{"zenity", "--file-selection", "--save", "--confirm-overwrite",
                                      "--filename=$(touch pwned) 'q'.x", "--title=Save as",
                                      "--file-filter=A/B; rm -rf ~ | *.x",
                                      "--file-filter=All | *"}));
}

TEST(FilePanelZenity, ExitAndOutputBecomeAnswers) {
  struct Case {
    int status;
    std::string output;
    Kind kind;
    Answer want;
  };
  const std::vector<Case> cases{
      {0, "/home/a/rose.tavel\n", Kind::OpenOne, {Status::Chosen, {path("/home/a/rose.tavel")}}},
      {0, "/a/x.dst\n/a/y z.pes\n", Kind::OpenMany, {Status::Chosen, {path("/a/x.dst"), path("/a/y z.pes")}}},
      {0, "/a/x.dst\n/a/y.pes\n", Kind::OpenOne, {Status::Chosen, {path("/a/x.dst")}}},
      {0, "/a/x|y.dst\n", Kind::OpenOne, {Status::Chosen, {path("/a/x|y.dst")}}},
      {0, "/a/no-line-break", Kind::Save, {Status::Chosen, {path("/a/no-line-break")}}},
      {0, "relative\n/a/x.dst\n\n", Kind::OpenMany, {Status::Chosen, {path("/a/x.dst")}}},
      {0, "", Kind::OpenOne, {Status::Cancelled, {}}},
      {0, "relative\n", Kind::OpenOne, {Status::Cancelled, {}}},
      {1, "/a/x.dst\n", Kind::OpenOne, {Status::Cancelled, {}}},
      {127, "", Kind::OpenOne, {Status::Unavailable, {}}},
      {255, "", Kind::Folder, {Status::Unavailable, {}}},
      {-1, "/a/x.dst\n", Kind::OpenOne, {Status::Unavailable, {}}},
  };
  for (const Case& c : cases) EXPECT_EQ(zenity_answer(c.status, c.output, c.kind), c.want) << c.status << c.output;
}

// ---- the request the frame polls ----

// A backend that blocks until the test lets it answer, and counts its calls. Shared
// with the worker, which may still hold it for a moment after the test is done.
struct Gate {
  std::mutex mutex;
  std::condition_variable cv;
  bool open = false;
  std::atomic<int> calls{0};
  std::atomic<bool> saw_stop{false};
  Answer answer;

  void release(Answer a) {
    std::lock_guard lock(mutex);
    answer = std::move(a);
    open = true;
    cv.notify_all();
  }
};

Backend gated(std::shared_ptr<Gate> gate) {
  return [gate](const Request&, std::stop_token stop) {
    ++gate->calls;
    std::unique_lock lock(gate->mutex);
    while (!gate->open) {
      if (stop.stop_requested()) {
        gate->saw_stop = true;
        return Answer{Status::Cancelled, {}};
      }
      gate->cv.wait_for(lock, std::chrono::milliseconds(5));
    }
    return gate->answer;
  };
}

Backend fixed(Answer a, std::atomic<int>* calls = nullptr) {
  return [a, calls](const Request&, std::stop_token) {
    if (calls) ++*calls;
    return a;
  };
}

template <class F>
bool eventually(F f) {
  for (int i = 0; i < 500; ++i) {
    if (f()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

TEST(FilePanelPending, WaitsWithoutBlockingThenAnswersAndWakesOnce) {
  auto gate = std::make_shared<Gate>();
  std::atomic<int> wakes{0};
  Pending p = open(stitch_import(), {.preempt = {}, .wake = [&] { ++wakes; }, .backends = {gated(gate)}});
  ASSERT_TRUE(p.valid());
  // The frame polls while the panel is open: nothing yet, and no wake.
  ASSERT_TRUE(eventually([&] { return gate->calls == 1; }));
  EXPECT_EQ(p.poll().status, Status::Waiting);
  EXPECT_EQ(p.poll().status, Status::Waiting);
  EXPECT_EQ(wakes.load(), 0);

  gate->release({Status::Chosen, {path("/a/x.dst"), path("/a/y.dst")}});
  ASSERT_TRUE(eventually([&] { return p.poll().status != Status::Waiting; }));
  EXPECT_EQ(p.poll(), (Answer{Status::Chosen, {path("/a/x.dst"), path("/a/y.dst")}}));
  // The answer stays for later polls.
  EXPECT_EQ(p.poll().paths.size(), 2u);
  EXPECT_TRUE(eventually([&] { return wakes == 1; }));
}

TEST(FilePanelPending, BackendsRunInOrderUntilOneIsThere) {
  struct Case {
    std::vector<Answer> answers;  // one per backend, in order
    Kind kind;
    Answer want;
    std::vector<int> calls;
  };
  const Answer none{Status::Unavailable, {}};
  const Answer cancel{Status::Cancelled, {}};
  const Answer two{Status::Chosen, {path("/a"), path("/b")}};
  const std::vector<Case> cases{
      {{none, two}, Kind::OpenMany, two, {1, 1}},
      {{two, none}, Kind::OpenMany, two, {1, 0}},
      // A cancel is an answer: the next panel does not open.
      {{cancel, two}, Kind::OpenOne, cancel, {1, 0}},
      {{none, none}, Kind::Save, none, {1, 1}},
      {{}, Kind::Save, none, {}},
      // A panel for one file answers one; a choice of nothing is a cancel.
      {{none, two}, Kind::OpenOne, {Status::Chosen, {path("/a")}}, {1, 1}},
      {{{Status::Chosen, {}}}, Kind::OpenOne, cancel, {1}},
      // A backend that claims to be still waiting is taken as absent.
      {{{Status::Waiting, {}}, cancel}, Kind::OpenOne, cancel, {1, 1}},
  };
  for (const Case& c : cases) {
    std::vector<std::atomic<int>> calls(c.answers.size());
    std::vector<Backend> backends;
    for (std::size_t i = 0; i < c.answers.size(); ++i) backends.push_back(fixed(c.answers[i], &calls[i]));
    Pending p = open({c.kind, {}, "", ""}, {.preempt = {}, .wake = {}, .backends = backends});
    ASSERT_TRUE(eventually([&] { return p.poll().status != Status::Waiting; }));
    EXPECT_EQ(p.poll(), c.want);
    for (std::size_t i = 0; i < c.calls.size(); ++i) EXPECT_EQ(calls[i].load(), c.calls[i]) << i;
  }
}

TEST(FilePanelPending, TheWorkflowAnswersBeforeAnyPanel) {
  std::atomic<int> panel_calls{0};
  const Answer panel{Status::Chosen, {path("/from/panel")}};
  std::vector<Request> asked;
  struct Case {
    std::optional<Answer> given;
    Answer want;
  };
  const std::vector<Case> cases{
      {Answer{Status::Chosen, {path("/script/x.tavel")}}, {Status::Chosen, {path("/script/x.tavel")}}},
      {Answer{Status::Cancelled, {path("/ignored")}}, {Status::Cancelled, {}}},
      // A script with nothing queued counts as a cancel: no panel opens during a run.
      {Answer{Status::Unavailable, {}}, {Status::Cancelled, {}}},
      {Answer{Status::Waiting, {}}, {Status::Cancelled, {}}},
  };
  for (const Case& c : cases) {
    std::atomic<int> wakes{0};
    Pending p = open(design_open(), {.preempt = [&](const Request& r) {
                                       asked.push_back(r);
                                       return c.given;
                                     },
                                     .wake = [&] { ++wakes; },
                                     .backends = {fixed(panel, &panel_calls)}});
    // Answered at once, on this thread.
    EXPECT_EQ(p.poll(), c.want);
  }
  EXPECT_EQ(panel_calls.load(), 0);
  ASSERT_EQ(asked.size(), cases.size());
  EXPECT_EQ(asked.front(), design_open());

  // No answer from it: the panels open.
  Pending p = open(design_open(), {.preempt = [](const Request&) { return std::optional<Answer>(); },
                                   .wake = {},
                                   .backends = {fixed(panel, &panel_calls)}});
  ASSERT_TRUE(eventually([&] { return p.poll().status != Status::Waiting; }));
  EXPECT_EQ(p.poll(), panel);
  EXPECT_EQ(panel_calls.load(), 1);
}

TEST(FilePanelPending, DroppingARequestStopsItsPanelAndNeverWakes) {
  auto gate = std::make_shared<Gate>();
  std::atomic<int> wakes{0};
  {
    Pending p = open(save_png(), {.preempt = {}, .wake = [&] { ++wakes; }, .backends = {gated(gate)}});
    ASSERT_TRUE(eventually([&] { return gate->calls == 1; }));
  }
  EXPECT_TRUE(eventually([&] { return gate->saw_stop.load(); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(wakes.load(), 0);

  // Moving over a live request drops the old one too.
  auto second = std::make_shared<Gate>();
  Pending p = open(save_png(), {.preempt = {}, .wake = {}, .backends = {gated(second)}});
  ASSERT_TRUE(eventually([&] { return second->calls == 1; }));
  p = Pending();
  EXPECT_TRUE(eventually([&] { return second->saw_stop.load(); }));
  EXPECT_FALSE(p.valid());
  EXPECT_EQ(p.poll().status, Status::Unavailable);
}

}  // namespace
}  // namespace zorl::gui::file_panel
