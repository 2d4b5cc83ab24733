// The portal's file panels against a fake FileChooser on the private session bus that
// dbus-run-session gives this test.
#include "zorl/gui/file_panel.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <systemd/sd-bus.h>

namespace zorl::gui::file_panel {
namespace file_panel_portal_test {
namespace {

using std::filesystem::path;

// What the fake was asked, as it read it off the bus.
struct Seen {
  std::string method, parent, title, token;
  // An option the client did not send stays empty, so a test can tell "not sent" from "sent as
  // false"; the Save case expects both of these to be empty.
  std::optional<bool> multiple, directory;
  std::optional<std::string> current_name;
  std::vector<PortalFilter> filters;
  std::string handle;  // the request object it answered with
};

// A stand-in for the portal: answers OpenFile and SaveFile with a Request object and,
// unless told to hold, at once sends that object's Response with the given answer.
// A held request waits for the client's Close.
class FakeChooser {
 public:
  // The worker starts last, once the object and the name are in place. From then on it is the
  // thread that uses the bus connection, until the destructor joins it.
  FakeChooser(std::uint32_t response, std::vector<std::string> uris, bool hold = false)
      : response_(response), uris_(std::move(uris)), hold_(hold) {
    EXPECT_GE(sd_bus_open_user(&bus_), 0);
    // The object is registered before the name is requested, so a call sent to the name finds the
    // chooser already there.
    EXPECT_GE(sd_bus_add_object_vtable(bus_, &slot_, "/org/freedesktop/portal/desktop",
                                       "org.freedesktop.portal.FileChooser", chooser_vtable, this),
              0);
    EXPECT_GE(sd_bus_request_name(bus_, "org.freedesktop.portal.Desktop", 0), 0);
    worker_ = std::thread([this] {
      while (!stop_) {
        // A positive result means something was handled and more may be queued, so the loop drains
        // the queue before it sleeps.
        if (sd_bus_process(bus_, nullptr) > 0) continue;
        // The wait is in microseconds: after at most 20 ms the loop looks at stop_ again, which
        // bounds how long the destructor waits on a quiet bus.
        sd_bus_wait(bus_, 20'000);
      }
    });
  }
  // The join comes first because the worker must be off the connection before its slots and the
  // bus are released. Closing the connection also gives up the portal's name, so the next test can
  // claim it. request_slot_ is still null if no request was held, and unref accepts null.
  ~FakeChooser() {
    stop_ = true;
    worker_.join();
    sd_bus_slot_unref(request_slot_);
    sd_bus_slot_unref(slot_);
    sd_bus_flush_close_unref(bus_);
  }

  // Returns a copy made under the lock, because the worker may append while the test reads.
  std::vector<Seen> seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  int closes() const { return closes_.load(); }

 private:
  // Unpacks a variant holding an array of (label, array of (kind, glob)). Entering or reading
  // returns 0 at the end of an array, which ends each loop. The exits mirror the enters: inner
  // array, then struct, and after the loop the outer array, then the variant.
  static void read_filters(sd_bus_message* m, std::vector<PortalFilter>& out) {
    sd_bus_message_enter_container(m, 'v', "a(sa(us))");
    sd_bus_message_enter_container(m, 'a', "(sa(us))");
    while (sd_bus_message_enter_container(m, 'r', "sa(us)") > 0) {
      const char* label = nullptr;
      sd_bus_message_read(m, "s", &label);
      PortalFilter f{label, {}};
      sd_bus_message_enter_container(m, 'a', "(us)");
      std::uint32_t kind = 0;
      const char* glob = nullptr;
      while (sd_bus_message_read(m, "(us)", &kind, &glob) > 0) {
        // Kind 0 marks a glob in the portal's filter format; the client is expected to send no
        // other kind.
        EXPECT_EQ(kind, 0u);
        f.globs.emplace_back(glob);
      }
      sd_bus_message_exit_container(m);
      sd_bus_message_exit_container(m);
      out.push_back(std::move(f));
    }
    sd_bus_message_exit_container(m);
    sd_bus_message_exit_container(m);
  }

  // Runs on the worker thread, from sd_bus_process, for OpenFile and SaveFile alike. It records
  // the call, replies with the request's path, then either leaves that request open or sends its
  // Response.
  static int chooser(sd_bus_message* m, void* user, sd_bus_error*) {
    auto* self = static_cast<FakeChooser*>(user);
    Seen s;
    s.method = sd_bus_message_get_member(m);
    const char* parent = nullptr;
    const char* title = nullptr;
    sd_bus_message_read(m, "ss", &parent, &title);
    s.parent = parent;
    s.title = title;
    sd_bus_message_enter_container(m, 'a', "{sv}");
    while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
      const char* key = nullptr;
      sd_bus_message_read(m, "s", &key);
      const std::string k(key);
      // Only the chosen side of the conditional runs, so emplace() creates current_name just when
      // that key arrives, and a handle_token leaves it empty.
      if (k == "handle_token" || k == "current_name") {
        const char* v = nullptr;
        sd_bus_message_read(m, "v", "s", &v);
        (k == "handle_token" ? s.token : s.current_name.emplace()) = v;
      } else if (k == "multiple" || k == "directory") {
        // sd-bus stores a D-Bus boolean as an int, so reading straight into a bool would write
        // past it.
        int b = 0;
        sd_bus_message_read(m, "v", "b", &b);
        (k == "multiple" ? s.multiple : s.directory) = b != 0;
      } else if (k == "filters") {
        read_filters(m, s.filters);
      } else {
        // The value has to be consumed even when unknown, since a container that is not read to
        // its end cannot be exited.
        sd_bus_message_skip(m, "v");
      }
      sd_bus_message_exit_container(m);
    }
    sd_bus_message_exit_container(m);

    // The portal's path rule: the sender's unique name without ':' and with '_' for '.'.
    std::string sender = sd_bus_message_get_sender(m);
    // For example, ":1.42" becomes "1_42", and with token "t" the path ends in "/request/1_42/t".
    sender.erase(0, 1);
    for (char& c : sender) {
      if (c == '.') c = '_';
    }
    s.handle = "/org/freedesktop/portal/desktop/request/" + sender + "/" + s.token;
    {
      // Recorded before the reply goes out, so a client that has its answer is sure to be in
      // seen() already.
      std::lock_guard lock(self->mutex_);
      self->seen_.push_back(s);
    }
    // The reply is queued ahead of the signal on the same connection, so the client learns the
    // path before the Response arrives.
    const int r = sd_bus_reply_method_return(m, "o", s.handle.c_str());
    if (self->hold_) {
      // There is one slot, so a second held request would take the first one's object off the bus.
      // A Close cannot slip in before the new object exists, because this same thread dispatches
      // it later.
      sd_bus_slot_unref(self->request_slot_);
      sd_bus_add_object_vtable(self->bus_, &self->request_slot_, s.handle.c_str(), "org.freedesktop.portal.Request",
                               request_vtable, self);
      return r;
    }
    sd_bus_message* signal = nullptr;
    // The body is the response code and a dictionary whose "uris" entry holds a variant with an
    // array of strings. The three closes after the loop end the array, the variant and the entry;
    // the dictionary stays open for one more entry.
    sd_bus_message_new_signal(self->bus_, &signal, s.handle.c_str(), "org.freedesktop.portal.Request", "Response");
    sd_bus_message_append(signal, "u", self->response_);
    sd_bus_message_open_container(signal, 'a', "{sv}");
    sd_bus_message_open_container(signal, 'e', "sv");
    sd_bus_message_append(signal, "s", "uris");
    sd_bus_message_open_container(signal, 'v', "as");
    sd_bus_message_open_container(signal, 'a', "s");
    for (const std::string& u : self->uris_) sd_bus_message_append(signal, "s", u.c_str());
    sd_bus_message_close_container(signal);
    sd_bus_message_close_container(signal);
    sd_bus_message_close_container(signal);
    // Something else the real portal sends along, to be skipped.
    sd_bus_message_append(signal, "{sv}", "writable", "b", 1);
    sd_bus_message_close_container(signal);
    sd_bus_send(self->bus_, signal, nullptr);
    sd_bus_message_unref(signal);
    return r;
  }

  // Reached only for held requests, as the Request object is registered for those alone.
  static int close(sd_bus_message* m, void* user, sd_bus_error*) {
    ++static_cast<FakeChooser*>(user)->closes_;
    return sd_bus_reply_method_return(m, "");
  }

  static inline const sd_bus_vtable chooser_vtable[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_METHOD("OpenFile", "ssa{sv}", "o", chooser, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD("SaveFile", "ssa{sv}", "o", chooser, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_VTABLE_END};
  static inline const sd_bus_vtable request_vtable[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_METHOD("Close", "", "", close, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_SIGNAL("Response", "ua{sv}", 0),
      SD_BUS_VTABLE_END};

  std::uint32_t response_;
  std::vector<std::string> uris_;
  bool hold_;
  std::mutex mutex_;
  std::vector<Seen> seen_;
  // Counted on the worker and read by the test thread, hence atomic.
  std::atomic<int> closes_{0};
  sd_bus* bus_ = nullptr;
  sd_bus_slot* slot_ = nullptr;
  sd_bus_slot* request_slot_ = nullptr;
  std::atomic<bool> stop_{false};
  std::thread worker_;
};

// Polls a condition that other threads bring about, up to 500 times with 10 ms between, so it
// gives up after about five seconds.
template <class F>
bool eventually(F f) {
  for (int i = 0; i < 500; ++i) {
    if (f()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// With ask_portal as the only backend, its answer is what comes back, with no other panel to hide
// an Unavailable. On a timeout the expectation fails and the result is still Waiting.
Answer answered(const Request& request) {
  Pending p = open(request, {.preempt = {}, .wake = {}, .backends = {ask_portal}});
  EXPECT_TRUE(eventually([&] { return p.poll().status != Status::Waiting; }));
  return p.poll();
}

TEST(FilePanelPortalBus, TheChooserIsAskedWhatTheRequestSays) {
  // Stops the test before a fake claims the portal's name on some other bus.
  ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr) << "run under dbus-run-session";
  struct Case {
    Request request;
    std::string method;
    std::optional<bool> multiple, directory;
    std::optional<std::string> current_name;
    std::vector<PortalFilter> filters;
  };
  const std::vector<Case> cases{
      {{Kind::OpenOne, {{"Tavelo design", {"tavel", "qdx", "json"}}}, "", "x11:3a0000f"},
       "OpenFile", false, false, std::nullopt, {{"Tavelo design", {"*.tavel", "*.qdx", "*.json"}}}},
      {{Kind::OpenMany, {{"Embroidery", {"dst", "pes"}}}, "", ""}, "OpenFile", true, false, std::nullopt,
       {{"Embroidery", {"*.dst", "*.pes"}}}},
      {{Kind::Save, {{"PNG image", {"png"}}}, "rose.png", "x11:1"}, "SaveFile", std::nullopt, std::nullopt,
       "rose.png", {{"PNG image", {"*.png"}}}},
      {{Kind::Folder, {}, "", ""}, "OpenFile", false, true, std::nullopt, {}},
  };
  for (const Case& c : cases) {
    // Each case gets a new fake, so seen() holds that case's call alone. The %20 in the URI must
    // come back as a space in the path.
    FakeChooser chooser(0, {"file:///home/ann/picked%20one"});
    EXPECT_EQ(answered(c.request), (Answer{Status::Chosen, {path("/home/ann/picked one")}})) << c.method;
    const std::vector<Seen> seen = chooser.seen();
    ASSERT_EQ(seen.size(), 1u);
    const Seen& s = seen.front();
    EXPECT_EQ(s.method, c.method);
    EXPECT_EQ(s.parent, c.request.parent);
    EXPECT_EQ(s.title, "");
    EXPECT_FALSE(s.token.empty());
    EXPECT_EQ(s.multiple, c.multiple) << c.method;
    EXPECT_EQ(s.directory, c.directory) << c.method;
    EXPECT_EQ(s.current_name, c.current_name);
    EXPECT_EQ(s.filters, c.filters);
  }
}

TEST(FilePanelPortalBus, ResponsesAreAnsweredAsThePortalMeantThem) {
  struct Case {
    std::uint32_t response;
    std::vector<std::string> uris;
    Kind kind;
    Answer want;
  };
  const std::vector<Case> cases{
      {0, {"file:///a/x.dst", "file:///a/y%C3%A9.pes"}, Kind::OpenMany,
       {Status::Chosen, {path("/a/x.dst"), path("/a/y\xc3\xa9.pes")}}},
      {1, {}, Kind::OpenOne, {Status::Cancelled, {}}},
      // A place that is not a local file is not taken; the rest is.
      {0, {"smb://nas/x.dst"}, Kind::OpenOne, {Status::Cancelled, {}}},
      {0, {"smb://nas/x.dst", "file:///b/y.dst"}, Kind::OpenMany, {Status::Chosen, {path("/b/y.dst")}}},
      {0, {"file:///a%00.dst"}, Kind::Save, {Status::Cancelled, {}}},
      // The portal failed: the next way gets its turn.
      {2, {}, Kind::OpenOne, {Status::Unavailable, {}}},
  };
  for (const Case& c : cases) {
    FakeChooser chooser(c.response, c.uris);
    EXPECT_EQ(answered({c.kind, {}, "", ""}), c.want) << c.response;
  }
}

TEST(FilePanelPortalBus, TwoRequestsInFlightGetTheirOwnAnswers) {
  FakeChooser chooser(0, {"file:///one"});
  Pending a = open({Kind::OpenOne, {}, "", ""}, {.preempt = {}, .wake = {}, .backends = {ask_portal}});
  Pending b = open({Kind::Save, {}, "n", ""}, {.preempt = {}, .wake = {}, .backends = {ask_portal}});
  ASSERT_TRUE(eventually([&] { return a.poll().status != Status::Waiting && b.poll().status != Status::Waiting; }));
  EXPECT_EQ(a.poll().status, Status::Chosen);
  EXPECT_EQ(b.poll().status, Status::Chosen);
  const std::vector<Seen> seen = chooser.seen();
  ASSERT_EQ(seen.size(), 2u);
  // The token is the last part of the request's path, so equal tokens from one sender would make
  // both requests share a path and its Response.
  EXPECT_NE(seen[0].token, seen[1].token);
}

TEST(FilePanelPortalBus, ADroppedRequestClosesThePortalsPanel) {
  FakeChooser chooser(0, {}, /*hold=*/true);
  std::atomic<int> wakes{0};
  {
    Pending p = open({Kind::OpenOne, {}, "", ""}, {.preempt = {}, .wake = [&] { ++wakes; }, .backends = {ask_portal}});
    ASSERT_TRUE(eventually([&] { return chooser.seen().size() == 1; }));
    // seen() fills before the reply is sent, so the pause gives the client time to get the path
    // and settle into waiting for a Response that never comes.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(p.poll().status, Status::Waiting);
  }
  // Leaving the scope destroyed the Pending, and that alone must lead to one Close on the bus.
  EXPECT_TRUE(eventually([&] { return chooser.closes() == 1; }));
  EXPECT_EQ(wakes.load(), 0);
}

TEST(FilePanelPortalBus, APortalThatLeavesTheBusUnansweredLetsTheNextWayTry) {
  // Optional, so that the test can destroy the fake while the request is still open; it is built
  // in place because its mutex cannot be moved.
  std::optional<FakeChooser> chooser;
  chooser.emplace(0, std::vector<std::string>{}, /*hold=*/true);
  Pending p = open({Kind::OpenOne, {}, "", ""}, {.preempt = {}, .wake = {}, .backends = {ask_portal}});
  ASSERT_TRUE(eventually([&] { return chooser->seen().size() == 1; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(p.poll().status, Status::Waiting);
  // Drops the connection and with it the name, with no Response sent. The client has to notice the
  // loss itself or it would wait on.
  chooser.reset();
  EXPECT_TRUE(eventually([&] { return p.poll().status != Status::Waiting; }));
  EXPECT_EQ(p.poll(), (Answer{Status::Unavailable, {}}));
}

TEST(FilePanelPortalBus, WithoutAPortalThereIsNoPanel) {
  // Called directly on the test's thread with an empty stop token; no fake is alive here to own
  // the portal's name.
  EXPECT_EQ(ask_portal({Kind::OpenOne, {}, "", ""}, {}), (Answer{Status::Unavailable, {}}));
}

}  // namespace
}  // namespace file_panel_portal_test
}  // namespace zorl::gui::file_panel
