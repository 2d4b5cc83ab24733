// The desktop portal's FileChooser: a method call that answers at once with a Request
// object, then that object's Response signal once the person has chosen.
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <unistd.h>

#include <systemd/sd-bus.h>

#include "zorl/gui/file_panel.hpp"

namespace zorl::gui::file_panel {

namespace {
namespace portal_detail {

constexpr const char* chooser_service = "org.freedesktop.portal.Desktop";
constexpr const char* chooser_path = "/org/freedesktop/portal/desktop";
constexpr const char* chooser_interface = "org.freedesktop.portal.FileChooser";
constexpr const char* request_interface = "org.freedesktop.portal.Request";
// How long the worker waits on the bus before it looks at its stop flag.
constexpr std::uint64_t poll_usec = 100'000;
// More URIs than any person picks; a portal that sends more is not believed further.
constexpr std::size_t most_uris = 100'000;

std::atomic<std::uint32_t> token_counter{0};

struct Wait {
  bool done = false;
  std::uint32_t response = 2;
  std::vector<std::string> uris;
};

// Reads "as" from inside the variant the message stands at.
void read_uris(sd_bus_message* m, std::vector<std::string>& out) {
  if (sd_bus_message_enter_container(m, SD_BUS_TYPE_VARIANT, "as") <= 0) {
    sd_bus_message_skip(m, "v");
    return;
  }
  if (sd_bus_message_enter_container(m, SD_BUS_TYPE_ARRAY, "s") > 0) {
    const char* s = nullptr;
    while (sd_bus_message_read_basic(m, SD_BUS_TYPE_STRING, &s) > 0) {
      if (out.size() < most_uris) out.emplace_back(s);
    }
    sd_bus_message_exit_container(m);
  }
  sd_bus_message_exit_container(m);
}

int on_response(sd_bus_message* m, void* user, sd_bus_error*) {
  auto* wait = static_cast<Wait*>(user);
  wait->done = true;
  if (sd_bus_message_read_basic(m, SD_BUS_TYPE_UINT32, &wait->response) <= 0) {
    wait->response = 2;
    return 0;
  }
  if (sd_bus_message_enter_container(m, SD_BUS_TYPE_ARRAY, "{sv}") <= 0) return 0;
  while (sd_bus_message_enter_container(m, SD_BUS_TYPE_DICT_ENTRY, "sv") > 0) {
    const char* key = nullptr;
    if (sd_bus_message_read_basic(m, SD_BUS_TYPE_STRING, &key) <= 0) break;
    if (std::string_view(key) == "uris") {
      read_uris(m, wait->uris);
    } else {
      sd_bus_message_skip(m, "v");
    }
    sd_bus_message_exit_container(m);
  }
  sd_bus_message_exit_container(m);
  return 0;
}

// The portal left the bus before it answered (it crashed or was stopped): its panel is
// gone, so the next way gets its turn instead of a wait that never ends.
int on_owner_changed(sd_bus_message* m, void* user, sd_bus_error*) {
  const char* name = nullptr;
  const char* old_owner = nullptr;
  const char* new_owner = nullptr;
  if (sd_bus_message_read(m, "sss", &name, &old_owner, &new_owner) < 0) return 0;
  if (std::string_view(name) != chooser_service || (new_owner != nullptr && *new_owner != '\0')) return 0;
  auto* wait = static_cast<Wait*>(user);
  if (!wait->done) {
    wait->done = true;
    wait->response = 2;
  }
  return 0;
}

// The object path the portal will give the request: its sender's unique name without
// the colon and with dots as underscores, then the token. Listening there before the
// call means an answer that comes quickly is not missed.
std::string request_path(sd_bus* bus, const std::string& token) {
  const char* unique = nullptr;
  if (sd_bus_get_unique_name(bus, &unique) < 0 || unique == nullptr) return {};
  std::string sender(unique);
  if (!sender.empty() && sender.front() == ':') sender.erase(0, 1);
  for (char& c : sender) {
    if (c == '.') c = '_';
  }
  std::string out(chooser_path);
  out.append("/request/").append(sender).append("/").append(token);
  return out;
}

bool append_bool(sd_bus_message* m, const char* key, bool value) {
  return sd_bus_message_append(m, "{sv}", key, "b", static_cast<int>(value)) >= 0;
}

bool append_options(sd_bus_message* m, const PortalCall& call, const std::string& token) {
  if (sd_bus_message_open_container(m, SD_BUS_TYPE_ARRAY, "{sv}") < 0) return false;
  if (sd_bus_message_append(m, "{sv}", "handle_token", "s", token.c_str()) < 0) return false;
  if (call.method == "OpenFile") {
    if (!append_bool(m, "multiple", call.multiple) || !append_bool(m, "directory", call.directory)) return false;
  }
  if (call.current_name && !call.current_name->empty()) {
    if (sd_bus_message_append(m, "{sv}", "current_name", "s", call.current_name->c_str()) < 0) return false;
  }
  if (!call.filters.empty()) {
    if (sd_bus_message_open_container(m, SD_BUS_TYPE_DICT_ENTRY, "sv") < 0 ||
        sd_bus_message_append_basic(m, SD_BUS_TYPE_STRING, "filters") < 0 ||
        sd_bus_message_open_container(m, SD_BUS_TYPE_VARIANT, "a(sa(us))") < 0 ||
        sd_bus_message_open_container(m, SD_BUS_TYPE_ARRAY, "(sa(us))") < 0) {
      return false;
    }
    for (const PortalFilter& f : call.filters) {
      if (sd_bus_message_open_container(m, SD_BUS_TYPE_STRUCT, "sa(us)") < 0 ||
          sd_bus_message_append_basic(m, SD_BUS_TYPE_STRING, f.label.c_str()) < 0 ||
          sd_bus_message_open_container(m, SD_BUS_TYPE_ARRAY, "(us)") < 0) {
        return false;
      }
      for (const std::string& glob : f.globs) {
        // 0: a glob pattern (1 would be a MIME type).
        if (sd_bus_message_append(m, "(us)", std::uint32_t{0}, glob.c_str()) < 0) return false;
      }
      if (sd_bus_message_close_container(m) < 0 || sd_bus_message_close_container(m) < 0) return false;
    }
    for (int i = 0; i < 3; ++i) {
      if (sd_bus_message_close_container(m) < 0) return false;
    }
  }
  return sd_bus_message_close_container(m) >= 0;
}

struct Bus {
  sd_bus* bus = nullptr;
  sd_bus_slot* expected = nullptr;
  sd_bus_slot* given = nullptr;
  sd_bus_slot* owner = nullptr;
  ~Bus() {
    sd_bus_slot_unref(owner);
    sd_bus_slot_unref(given);
    sd_bus_slot_unref(expected);
    sd_bus_flush_close_unref(bus);
  }
};

// Closes the portal's dialog of a request the caller dropped.
void close_request(sd_bus* bus, const std::string& handle) {
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_call_method(bus, chooser_service, handle.c_str(), request_interface, "Close", &error, nullptr, nullptr);
  sd_bus_error_free(&error);
}

}  // namespace portal_detail
}  // namespace

Answer ask_portal(const Request& request, std::stop_token stop) {
  using namespace portal_detail;
  const Answer unavailable{Status::Unavailable, {}};
  Bus b;
  if (sd_bus_open_user(&b.bus) < 0) return unavailable;

  std::string token("zorl");
  token.append(std::to_string(::getpid())).append("_").append(std::to_string(++token_counter));
  const std::string expected = request_path(b.bus, token);
  if (expected.empty()) return unavailable;
  Wait wait;
  if (sd_bus_match_signal(b.bus, &b.expected, chooser_service, expected.c_str(), request_interface, "Response",
                          on_response, &wait) < 0) {
    return unavailable;
  }

  if (sd_bus_match_signal(b.bus, &b.owner, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                          "NameOwnerChanged", on_owner_changed, &wait) < 0) {
    return unavailable;
  }

  const PortalCall call = portal_call(request);
  sd_bus_message* message = nullptr;
  if (sd_bus_message_new_method_call(b.bus, &message, chooser_service, chooser_path, chooser_interface,
                                     call.method.c_str()) < 0) {
    return unavailable;
  }
  // An empty title lets the portal name the panel itself.
  const bool built = sd_bus_message_append(message, "ss", request.parent.c_str(), request.title.c_str()) >= 0 &&
                     append_options(message, call, token);
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  const int called = built ? sd_bus_call(b.bus, message, 0, &error, &reply) : -1;
  sd_bus_message_unref(message);
  sd_bus_error_free(&error);
  // No portal, no FileChooser in it, or a refusal: the next way gets its turn.
  if (called < 0) {
    sd_bus_message_unref(reply);
    return unavailable;
  }
  const char* handle_text = nullptr;
  std::string handle;
  if (sd_bus_message_read_basic(reply, SD_BUS_TYPE_OBJECT_PATH, &handle_text) > 0 && handle_text) handle = handle_text;
  sd_bus_message_unref(reply);
  if (handle.empty()) return unavailable;
  // Older portals choose their own path; listen there as well.
  if (handle != expected && sd_bus_match_signal(b.bus, &b.given, chooser_service, handle.c_str(), request_interface,
                                                "Response", on_response, &wait) < 0) {
    return unavailable;
  }

  while (!wait.done) {
    if (stop.stop_requested()) {
      close_request(b.bus, handle);
      return {Status::Cancelled, {}};
    }
    const int r = sd_bus_process(b.bus, nullptr);
    if (r < 0) return unavailable;
    if (r > 0) continue;
    if (sd_bus_wait(b.bus, poll_usec) < 0) return unavailable;
  }
  return portal_answer(wait.response, wait.uris, request.kind);
}

}  // namespace zorl::gui::file_panel
