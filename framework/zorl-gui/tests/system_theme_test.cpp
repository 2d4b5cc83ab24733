// The portal reader against a fake desktop portal on the private session bus that
// dbus-run-session gives this test.
#include "zorl/gui/system_theme.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <systemd/sd-bus.h>

namespace zorl::gui {
namespace {

// A stand-in for the portal: answers Read (old portals: a variant in a variant) and,
// unless told not to, ReadOne (a variant), and announces changes.
class FakePortal {
 public:
  // The object is registered before the name is requested, so whoever sees the name appear finds
  // the settings there. The worker starts last; from then until the destructor joins it, only the
  // worker touches the bus. The checks are EXPECT because gtest's ASSERT macros return, which a
  // constructor does not allow.
  FakePortal(std::uint32_t scheme, bool read_one) : scheme_(scheme) {
    EXPECT_GE(sd_bus_open_user(&bus_), 0);
    EXPECT_GE(sd_bus_add_object_vtable(bus_, &slot_, "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings",
                                       read_one ? with_read_one : read_only, this),
              0);
    EXPECT_GE(sd_bus_request_name(bus_, "org.freedesktop.portal.Desktop", 0), 0);
    worker_ = std::thread([this] {
      while (!stop_) {
        send_queued();
        // A positive result means something was handled and more may be waiting, so the loop goes
        // round again without sleeping.
        if (sd_bus_process(bus_, nullptr) > 0) continue;
        // The timeout is in microseconds: at most 20 ms pass before the loop looks again for
        // queued changes or the stop flag.
        sd_bus_wait(bus_, 20'000);
      }
    });
  }
  // The join comes before the bus is released because the worker uses it until then. Closing the
  // connection also gives up the portal's name, which the next FakePortal requests again.
  ~FakePortal() {
    stop_ = true;
    worker_.join();
    sd_bus_slot_unref(slot_);
    sd_bus_flush_close_unref(bus_);
  }

  // Sent from the portal's own connection (the reader listens to the portal's name), by
  // its worker, since a bus connection belongs to one thread.
  void change(std::string ns, std::string key, std::uint32_t scheme) {
    std::lock_guard lock(mutex_);
    queued_.push_back({std::move(ns), std::move(key), scheme});
  }

 private:
  struct Change {
    std::string ns, key;
    std::uint32_t scheme;
  };
  void send_queued() {
    std::vector<Change> now;
    {
      // The queue is swapped out under the lock and sent after it is released, so change() never
      // waits for the bus.
      std::lock_guard lock(mutex_);
      now.swap(queued_);
    }
    for (const Change& c : now) {
      sd_bus_emit_signal(bus_, "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings", "SettingChanged",
                         "ssv", c.ns.c_str(), c.key.c_str(), "u", c.scheme);
    }
    if (!now.empty()) sd_bus_flush(bus_);
  }

  // Builds the reply by hand to get the double wrapping: the opened container is the outer variant
  // and the appended "v" holding a "u" is the inner one. Any other namespace or key is answered
  // with an error.
  static int read(sd_bus_message* m, void* user, sd_bus_error* error) {
    auto* self = static_cast<FakePortal*>(user);
    const char* ns = nullptr;
    const char* key = nullptr;
    sd_bus_message_read(m, "ss", &ns, &key);
    if (std::string_view(ns) != "org.freedesktop.appearance" || std::string_view(key) != "color-scheme") {
      return sd_bus_error_set(error, "org.freedesktop.portal.Error.NotFound", "no such setting");
    }
    sd_bus_message* reply = nullptr;
    sd_bus_message_new_method_return(m, &reply);
    sd_bus_message_open_container(reply, 'v', "v");
    sd_bus_message_append(reply, "v", "u", self->scheme_);
    sd_bus_message_close_container(reply);
    const int r = sd_bus_send(nullptr, reply, nullptr);
    sd_bus_message_unref(reply);
    return r;
  }
  static int read_one(sd_bus_message* m, void* user, sd_bus_error*) {
    const char* ns = nullptr;
    const char* key = nullptr;
    sd_bus_message_read(m, "ss", &ns, &key);
    return sd_bus_reply_method_return(m, "v", "u", static_cast<FakePortal*>(user)->scheme_);
  }

  static inline const sd_bus_vtable with_read_one[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_METHOD("Read", "ss", "v", read, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD("ReadOne", "ss", "v", read_one, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_SIGNAL("SettingChanged", "ssv", 0),
      SD_BUS_VTABLE_END};
  // Without ReadOne in the table a call to it fails as an unknown method, so the reader has to get
  // its answer from Read.
  static inline const sd_bus_vtable read_only[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_METHOD("Read", "ss", "v", read, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_SIGNAL("SettingChanged", "ssv", 0),
      SD_BUS_VTABLE_END};

  // Set before the worker starts and not written again, so it needs no lock. change() leaves it
  // alone: Read and ReadOne go on giving the starting scheme.
  std::uint32_t scheme_;
  std::mutex mutex_;
  std::vector<Change> queued_;
  sd_bus* bus_ = nullptr;
  sd_bus_slot* slot_ = nullptr;
  std::atomic<bool> stop_{false};
  std::thread worker_;
};

// Polls up to 300 times, 10 ms apart, so a condition that never holds fails after about three
// seconds. The condition is tried before the first sleep.
template <class F>
bool eventually(F f) {
  for (int i = 0; i < 300; ++i) {
    if (f()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Only 1 and 2 name a theme; 0 and the out-of-range 3 both give no answer.
TEST(SystemTheme, ColorSchemeValues) {
  EXPECT_EQ(theme_from_color_scheme(0), std::nullopt);
  EXPECT_EQ(theme_from_color_scheme(1), Theme::Dark);
  EXPECT_EQ(theme_from_color_scheme(2), Theme::Light);
  EXPECT_EQ(theme_from_color_scheme(3), std::nullopt);
}

TEST(SystemTheme, ReadsThePortalAtStartAndOnEveryChange) {
  ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr) << "run under dbus-run-session";
  struct Case {
    std::uint32_t scheme;
    bool read_one;
    std::optional<Theme> want;
  };
  for (const Case c : {Case{1, true, Theme::Dark}, Case{2, true, Theme::Light}, Case{0, true, std::nullopt},
                       Case{2, false, Theme::Light}}) {
    FakePortal portal(c.scheme, c.read_one);
    // Declared before the reader, so it is still alive whenever the reader's callback counts.
    std::atomic<int> changes{0};
    SystemTheme system([&] { ++changes; });
    ASSERT_TRUE(eventually([&] { return system.settled(); }));
    EXPECT_EQ(system.current(), c.want) << c.scheme;
    // Taken once the reader has settled, so that announcements of the starting value stay out of
    // the count.
    const int before = changes.load();

    portal.change("org.freedesktop.appearance", "color-scheme", 1);
    EXPECT_TRUE(eventually([&] { return system.current() == Theme::Dark; })) << c.scheme;
    portal.change("org.freedesktop.appearance", "accent-color", 2);  // not ours
    portal.change("org.freedesktop.appearance", "color-scheme", 2);
    EXPECT_TRUE(eventually([&] { return system.current() == Theme::Light; })) << c.scheme;
    // Every new answer is announced, a repeated one is not.
    EXPECT_EQ(changes.load(), before + (c.want == Theme::Dark ? 1 : 2)) << c.scheme;
  }
}

// The reader must still settle when nobody owns the portal's name, and then report no theme
// instead of guessing one.
TEST(SystemTheme, WithoutAPortalTheSystemSaysNothing) {
  SystemTheme system;
  ASSERT_TRUE(eventually([&] { return system.settled(); }));
  EXPECT_EQ(system.current(), std::nullopt);
}

}  // namespace
}  // namespace zorl::gui
