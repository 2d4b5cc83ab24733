#include "zorl/gui/file_panel.hpp"

#include <cstddef>
#include <mutex>
#include <thread>
#include <utility>

#include <fmt/format.h>

namespace zorl::gui::file_panel {

struct Pending::Shared {
  std::mutex mutex;  // guards `answer`
  std::optional<Answer> answer;
  // Held while the wake callback runs and while the request is dropped, so the callback
  // never runs once the caller is gone; kept apart from `mutex` so a wake may poll.
  std::mutex wake_mutex;
  bool abandoned = false;
  std::function<void()> wake;
  std::stop_source stop;
};

namespace {
namespace panel_detail {

char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower_ascii(a[i]) != lower_ascii(b[i])) return false;
  }
  return true;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// zenity takes a filter's name up to its first '|' and its patterns split at spaces.
std::string zenity_filter_label(std::string_view label) {
  std::string out(label);
  for (char& c : out) {
    if (c == '|') c = '/';
  }
  return out;
}

bool plain_extension(std::string_view ext) {
  if (ext.empty()) return false;
  for (const char c : ext) {
    if (c == ' ' || c == '|' || c == '\t' || c == '\n' || c == '/') return false;
  }
  return true;
}

// What a panel for one file keeps of several paths: the first.
void keep_what_was_asked(std::vector<std::filesystem::path>& paths, Kind kind) {
  if (kind != Kind::OpenMany && paths.size() > 1) paths.resize(1);
}

constexpr char zenity_separator = '\n';

}  // namespace panel_detail
}  // namespace

using namespace panel_detail;

std::string x11_parent(std::uint64_t window) { return fmt::format("x11:{:x}", window); }

// ---- the request in flight ----

Pending::~Pending() { abandon(); }

Pending& Pending::operator=(Pending&& other) noexcept {
  if (this != &other) {
    abandon();
    shared_ = std::move(other.shared_);
  }
  return *this;
}

void Pending::abandon() {
  if (!shared_) return;
  {
    std::lock_guard lock(shared_->wake_mutex);
    shared_->abandoned = true;
  }
  shared_->stop.request_stop();
  shared_.reset();
}

Answer Pending::poll() const {
  if (!shared_) return {Status::Unavailable, {}};
  std::lock_guard lock(shared_->mutex);
  if (shared_->answer) return *shared_->answer;
  return {};
}

Answer ask_in_order(const Request& request, const std::vector<Backend>& backends, std::stop_token stop) {
  for (const Backend& backend : backends) {
    if (stop.stop_requested()) return {Status::Cancelled, {}};
    if (!backend) continue;
    Answer a = backend(request, stop);
    // A backend that answers "still waiting" has broken its promise; treat it as absent.
    if (a.status == Status::Unavailable || a.status == Status::Waiting) continue;
    keep_what_was_asked(a.paths, request.kind);
    if (a.status == Status::Chosen && a.paths.empty()) a.status = Status::Cancelled;
    return a;
  }
  return {Status::Unavailable, {}};
}

Pending open(const Request& request, Options options) {
  auto shared = std::make_shared<Pending::Shared>();
  shared->wake = std::move(options.wake);
  if (options.preempt) {
    if (std::optional<Answer> given = options.preempt(request)) {
      // A preempting answer never lets a panel open, whatever it says.
      if (given->status == Status::Waiting || given->status == Status::Unavailable) given->status = Status::Cancelled;
      if (given->status == Status::Cancelled) given->paths.clear();
      shared->answer = std::move(*given);
      return Pending(std::move(shared));
    }
  }
  std::vector<Backend> backends = std::move(options.backends);
  if (backends.empty()) backends = {ask_portal, ask_zenity};
  // Detached: a panel the person leaves open must not hold up the window's closing. The
  // worker owns its copy of the request and shares only the answer slot.
  std::thread([shared, request, backends = std::move(backends)] {
    Answer a = ask_in_order(request, backends, shared->stop.get_token());
    {
      std::lock_guard lock(shared->mutex);
      shared->answer = std::move(a);
    }
    std::lock_guard lock(shared->wake_mutex);
    if (!shared->abandoned && shared->wake) shared->wake();
  }).detach();
  return Pending(std::move(shared));
}

// ---- the portal's parts that need no bus ----

std::optional<std::filesystem::path> path_of_uri(std::string_view uri) {
  constexpr std::string_view scheme = "file://";
  if (uri.size() < scheme.size() || !iequals(uri.substr(0, scheme.size()), scheme)) return std::nullopt;
  const std::string_view rest = uri.substr(scheme.size());
  const std::size_t slash = rest.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::string_view host = rest.substr(0, slash);
  // Another host's file is not a local path, whatever its path says.
  if (!host.empty() && !iequals(host, "localhost")) return std::nullopt;
  const std::string_view encoded = rest.substr(slash);
  std::string out;
  out.reserve(encoded.size());
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    const char c = encoded[i];
    if (c == '\0' || c == '?' || c == '#') return std::nullopt;
    if (c != '%') {
      out.push_back(c);
      continue;
    }
    if (i + 2 >= encoded.size()) return std::nullopt;
    const int hi = hex_digit(encoded[i + 1]);
    const int lo = hex_digit(encoded[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    const int value = hi * 16 + lo;
    // A NUL would cut the path short at every system call that takes it.
    if (value == 0) return std::nullopt;
    out.push_back(static_cast<char>(static_cast<unsigned char>(value)));
    i += 2;
  }
  if (out.empty() || out.front() != '/') return std::nullopt;
  return std::filesystem::path(std::move(out));
}

PortalCall portal_call(const Request& request) {
  PortalCall call;
  call.method = request.kind == Kind::Save ? "SaveFile" : "OpenFile";
  call.multiple = request.kind == Kind::OpenMany;
  call.directory = request.kind == Kind::Folder;
  if (request.kind == Kind::Save) call.current_name = request.save_name;
  // A folder panel shows folders only: file filters would hide nothing useful.
  if (request.kind != Kind::Folder) {
    for (const Filter& f : request.filters) {
      PortalFilter pf{f.label, {}};
      for (const std::string& ext : f.extensions) {
        if (plain_extension(ext)) pf.globs.push_back("*." + ext);
      }
      if (pf.globs.empty()) pf.globs.emplace_back("*");
      call.filters.push_back(std::move(pf));
    }
  }
  return call;
}

Answer portal_answer(std::uint32_t response, const std::vector<std::string>& uris, Kind kind) {
  if (response == 1) return {Status::Cancelled, {}};
  if (response != 0) return {Status::Unavailable, {}};
  Answer a{Status::Chosen, {}};
  for (const std::string& uri : uris) {
    if (auto p = path_of_uri(uri)) a.paths.push_back(std::move(*p));
  }
  keep_what_was_asked(a.paths, kind);
  // Something the window cannot open (a remote location) was picked: nothing to take.
  if (a.paths.empty()) a.status = Status::Cancelled;
  return a;
}

// ---- zenity's parts that start nothing ----

namespace {

std::string_view zenity_title(Kind kind) {
  switch (kind) {
    case Kind::OpenOne: return "Open a file";
    case Kind::OpenMany: return "Open files";
    case Kind::Save: return "Save as";
    case Kind::Folder: return "Choose a folder";
  }
  return "Open a file";
}

}  // namespace

std::vector<std::string> zenity_arguments(const Request& request) {
  std::vector<std::string> args{"zenity", "--file-selection"};
  switch (request.kind) {
    case Kind::OpenOne: break;
    case Kind::OpenMany:
      args.emplace_back("--multiple");
      args.push_back(std::string("--separator=") + zenity_separator);
      break;
    case Kind::Save:
      args.emplace_back("--save");
      args.emplace_back("--confirm-overwrite");
      if (!request.save_name.empty()) args.push_back("--filename=" + request.save_name);
      break;
    case Kind::Folder: args.emplace_back("--directory"); break;
  }
  // Without a title of its own zenity names its window "zenity", which a window manager
  // shows in the title bar: the panel is named for what it does, as the system's own are.
  args.push_back("--title=" + (request.title.empty() ? std::string(zenity_title(request.kind)) : request.title));
  if (request.kind != Kind::Folder) {
    for (const Filter& f : request.filters) {
      std::string patterns;
      for (const std::string& ext : f.extensions) {
        if (!plain_extension(ext)) continue;
        if (!patterns.empty()) patterns += ' ';
        patterns += "*." + ext;
      }
      if (patterns.empty()) patterns = "*";
      args.push_back("--file-filter=" + zenity_filter_label(f.label) + " | " + patterns);
    }
  }
  return args;
}

std::vector<std::filesystem::path> zenity_paths(std::string_view output, Kind kind) {
  if (!output.empty() && output.back() == '\n') output.remove_suffix(1);
  std::vector<std::filesystem::path> out;
  while (!output.empty()) {
    const std::size_t end = output.find(zenity_separator);
    const std::string_view one = output.substr(0, end);
    if (!one.empty() && one.front() == '/' && one.find('\0') == std::string_view::npos) out.emplace_back(one);
    if (end == std::string_view::npos) break;
    output.remove_prefix(end + 1);
  }
  keep_what_was_asked(out, kind);
  return out;
}

Answer zenity_answer(int exit_status, std::string_view output, Kind kind) {
  if (exit_status == 1) return {Status::Cancelled, {}};
  if (exit_status != 0) return {Status::Unavailable, {}};
  Answer a{Status::Chosen, zenity_paths(output, kind)};
  if (a.paths.empty()) a.status = Status::Cancelled;
  return a;
}

}  // namespace zorl::gui::file_panel
