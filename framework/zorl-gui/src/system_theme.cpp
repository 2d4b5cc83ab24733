#include "zorl/gui/system_theme.hpp"

#include <string_view>

#include <systemd/sd-bus.h>

namespace zorl::gui {

namespace {

constexpr const char* portal_service = "org.freedesktop.portal.Desktop";
constexpr const char* portal_path = "/org/freedesktop/portal/desktop";
constexpr const char* settings_interface = "org.freedesktop.portal.Settings";
constexpr const char* appearance = "org.freedesktop.appearance";
constexpr const char* color_scheme = "color-scheme";
// How long the worker waits on the bus before it looks at its stop flag.
constexpr std::uint64_t wait_usec = 100'000;
constexpr std::uint64_t call_timeout_usec = 2'000'000;

int encode(std::optional<Theme> t) { return !t ? 0 : *t == Theme::Dark ? 1 : 2; }

// Reads a "u" that may sit inside one or two variants (older portals answer Read with
// a variant in a variant; ReadOne and the change signal with one).
std::optional<std::uint32_t> read_scheme(sd_bus_message* m) {
  for (int depth = 0; depth < 3; ++depth) {
    char type = 0;
    const char* contents = nullptr;
    if (sd_bus_message_peek_type(m, &type, &contents) <= 0) return std::nullopt;
    if (type == SD_BUS_TYPE_UINT32) {
      std::uint32_t v = 0;
      if (sd_bus_message_read_basic(m, SD_BUS_TYPE_UINT32, &v) < 0) return std::nullopt;
      return v;
    }
    if (type != SD_BUS_TYPE_VARIANT || sd_bus_message_enter_container(m, SD_BUS_TYPE_VARIANT, contents) < 0) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

std::optional<std::uint32_t> ask(sd_bus* bus, const char* method) {
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  std::optional<std::uint32_t> out;
  if (sd_bus_call_method(bus, portal_service, portal_path, settings_interface, method, &error, &reply, "ss",
                         appearance, color_scheme) >= 0) {
    out = read_scheme(reply);
  }
  sd_bus_message_unref(reply);
  sd_bus_error_free(&error);
  return out;
}

struct Worker {
  std::atomic<int>* value;
  const std::function<void()>* changed;

  void store(std::optional<Theme> t) const {
    const int v = encode(t);
    if (value->exchange(v) != v && *changed) (*changed)();
  }
};

int on_setting_changed(sd_bus_message* m, void* user, sd_bus_error*) {
  const char* ns = nullptr;
  const char* key = nullptr;
  if (sd_bus_message_read(m, "ss", &ns, &key) < 0) return 0;
  if (std::string_view(ns) != appearance || std::string_view(key) != color_scheme) return 0;
  if (const auto v = read_scheme(m)) static_cast<Worker*>(user)->store(theme_from_color_scheme(*v));
  return 0;
}

}  // namespace

std::optional<Theme> theme_from_color_scheme(std::uint32_t value) {
  if (value == 1) return Theme::Dark;
  if (value == 2) return Theme::Light;
  return std::nullopt;
}

SystemTheme::SystemTheme(std::function<void()> changed) : changed_(std::move(changed)) {
  worker_ = std::thread([this] { run(); });
}

SystemTheme::~SystemTheme() {
  stop_ = true;
  if (worker_.joinable()) worker_.join();
}

std::optional<Theme> SystemTheme::current() const {
  switch (value_.load()) {
    case 1: return Theme::Dark;
    case 2: return Theme::Light;
    default: return std::nullopt;
  }
}

void SystemTheme::run() {
  sd_bus* bus = nullptr;
  if (sd_bus_open_user(&bus) < 0) {
    settled_ = true;
    return;
  }
  // The window waits for this thread when it closes, so no call may take long.
  sd_bus_set_method_call_timeout(bus, call_timeout_usec);
  Worker worker{&value_, &changed_};
  sd_bus_slot* slot = nullptr;
  // Listen before the first read, so a change between the two is not lost.
  sd_bus_match_signal(bus, &slot, portal_service, portal_path, settings_interface, "SettingChanged",
                      on_setting_changed, &worker);
  auto first = ask(bus, "ReadOne");
  if (!first) first = ask(bus, "Read");
  if (first) worker.store(theme_from_color_scheme(*first));
  settled_ = true;
  while (!stop_) {
    const int r = sd_bus_process(bus, nullptr);
    if (r < 0) break;
    if (r > 0) continue;
    if (sd_bus_wait(bus, wait_usec) < 0) break;
  }
  sd_bus_slot_unref(slot);
  sd_bus_flush_close_unref(bus);
}

}  // namespace zorl::gui
