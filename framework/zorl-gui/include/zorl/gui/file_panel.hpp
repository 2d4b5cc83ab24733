// The desktop's file panels (open one file, open several, save under a name, pick a
// folder) as requests the frame polls: the window keeps drawing while a panel is open.
// A caller-given answer comes first (a script driving the run); else the desktop portal's
// FileChooser, else zenity; when neither is there the caller shows its own dialog. The
// blocking waits run on a worker thread that hands the answer over under a mutex.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace zorl::gui::file_panel {

enum class Kind : std::uint8_t { OpenOne, OpenMany, Save, Folder };

// One line of a panel's filter list: its label and the extensions it shows, each
// without its dot ("png"). No extensions: every file.
struct Filter {
  std::string label;
  std::vector<std::string> extensions;
  friend bool operator==(const Filter&, const Filter&) = default;
};

struct Request {
  Kind kind = Kind::OpenOne;
  std::vector<Filter> filters;
  std::string save_name;  // the name a save panel starts with
  std::string parent;     // the window the panel belongs to, "x11:<hex id>"; empty: none
  // The panel's title, saying what to pick; empty: the system's own.
  std::string title = {};
  friend bool operator==(const Request&, const Request&) = default;
};

// The parent handle of an X11 window: "x11:" and the id in lower-case hexadecimal.
std::string x11_parent(std::uint64_t window);

enum class Status : std::uint8_t {
  Waiting,      // the panel is still open
  Chosen,       // `paths` holds the choice (one path unless several were asked for)
  Cancelled,    // the person closed the panel
  Unavailable,  // no native panel could be shown: the caller shows its own dialog
};

struct Answer {
  Status status = Status::Waiting;
  std::vector<std::filesystem::path> paths;
  friend bool operator==(const Answer&, const Answer&) = default;
};

// A way to show a panel that blocks until the person answers; it runs on the worker
// and should give up (answering Cancelled) soon after `stop` is asked, which happens
// when the caller drops its request. Unavailable passes the request on to the next one.
using Backend = std::function<Answer(const Request&, std::stop_token stop)>;

// An answer that takes the place of every panel, asked on the caller's thread before
// any panel opens; none lets the panels open.
using Preempt = std::function<std::optional<Answer>(const Request&)>;

struct Options {
  Preempt preempt;
  // Runs on the worker once the answer is there, to wake the window for a frame. It
  // never runs after the request has been dropped.
  std::function<void()> wake;
  // Tried in order; none given: the portal, then zenity.
  std::vector<Backend> backends = {};
};

// A panel in flight. Dropping it abandons the panel: the worker is told to stop and its
// answer, if one still comes, goes nowhere.
class Pending {
 public:
  Pending() = default;
  ~Pending();
  Pending(Pending&&) noexcept = default;
  Pending& operator=(Pending&&) noexcept;
  Pending(const Pending&) = delete;
  Pending& operator=(const Pending&) = delete;

  // The state now, without waiting: Waiting until the answer is there, then the answer
  // on every later call. A handle that holds no request answers Unavailable.
  Answer poll() const;
  bool valid() const { return shared_ != nullptr; }

  struct Shared;

 private:
  friend Pending open(const Request& request, Options options);
  explicit Pending(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
  void abandon();
  std::shared_ptr<Shared> shared_;
};

// Starts the request: the preempting answer if it gives one (the handle is answered at
// once), else the backends in order on a worker thread.
Pending open(const Request& request, Options options);

// Runs the backends in order on this thread: the first answer that is not Unavailable,
// else Unavailable.
Answer ask_in_order(const Request& request, const std::vector<Backend>& backends, std::stop_token stop);

// ---- the desktop portal ----

// The local path a "file://" URI names: an empty or "localhost" host, the path
// percent-decoded. None for another scheme or host, a bad escape, a NUL byte, a query
// or fragment, or a path that is not absolute.
std::optional<std::filesystem::path> path_of_uri(std::string_view uri);

// One portal option, as the FileChooser gets it.
struct PortalFilter {
  std::string label;
  std::vector<std::string> globs;  // "*.ext"
  friend bool operator==(const PortalFilter&, const PortalFilter&) = default;
};
struct PortalCall {
  std::string method;  // "OpenFile" or "SaveFile"
  bool multiple = false;
  bool directory = false;
  std::vector<PortalFilter> filters;
  std::optional<std::string> current_name;  // save panels only
  friend bool operator==(const PortalCall&, const PortalCall&) = default;
};
PortalCall portal_call(const Request& request);

// The answer of a portal Request's Response signal: 0 with its URIs (only local files
// count; none usable is a cancel), 1 cancelled, anything else Unavailable so the next
// way gets its turn.
Answer portal_answer(std::uint32_t response, const std::vector<std::string>& uris, Kind kind);

// org.freedesktop.portal.FileChooser on the session bus; Unavailable without a bus,
// without the portal or when it fails.
Answer ask_portal(const Request& request, std::stop_token stop);

// ---- zenity ----

// The argument vector zenity is started with, the program name first.
std::vector<std::string> zenity_arguments(const Request& request);
// The paths zenity printed: split at the separator, the final line break dropped,
// only absolute paths kept, at most one unless several were asked for.
std::vector<std::filesystem::path> zenity_paths(std::string_view output, Kind kind);
// What zenity's exit means: 0 the printed paths (none is a cancel), 1 cancelled,
// anything else (127: not installed) Unavailable.
Answer zenity_answer(int exit_status, std::string_view output, Kind kind);

// `zenity --file-selection` found on PATH and started without a shell; Unavailable when
// it cannot be started or fails.
Answer ask_zenity(const Request& request, std::stop_token stop);

}  // namespace zorl::gui::file_panel
