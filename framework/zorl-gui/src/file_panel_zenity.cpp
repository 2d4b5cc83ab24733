// zenity's file selection, started from PATH with an argument vector (never through a
// shell, so a label or name is never read as a command) and read through a pipe.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "zorl/gui/file_panel.hpp"

extern char** environ;

namespace zorl::gui::file_panel {

namespace {
namespace zenity_detail {

// More than any list of picked paths; the rest is read and dropped so zenity never
// blocks on a full pipe.
constexpr std::size_t most_output = 1 << 20;
constexpr int poll_ms = 100;

struct Fd {
  int fd = -1;
  ~Fd() { reset(); }
  void reset() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

struct FileActions {
  posix_spawn_file_actions_t actions{};
  bool ready = false;
  FileActions() { ready = posix_spawn_file_actions_init(&actions) == 0; }
  ~FileActions() {
    if (ready) posix_spawn_file_actions_destroy(&actions);
  }
};

// The exit status of the child, -1 when it did not exit by itself.
int wait_for(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool has_display() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

}  // namespace zenity_detail
}  // namespace

Answer ask_zenity(const Request& request, std::stop_token stop) {
  using namespace zenity_detail;
  const Answer unavailable{Status::Unavailable, {}};
  // Without a display zenity shows nothing and exits as if cancelled: the window's own
  // dialog must ask instead.
  if (!has_display()) return unavailable;
  std::vector<std::string> args = zenity_arguments(request);
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int ends[2] = {-1, -1};
  // Close-on-exec, so no other child the window starts keeps the pipe open.
  if (::pipe2(ends, O_CLOEXEC) != 0) return unavailable;
  Fd read_end{ends[0]};
  Fd write_end{ends[1]};
  FileActions fa;
  if (!fa.ready || posix_spawn_file_actions_adddup2(&fa.actions, write_end.fd, STDOUT_FILENO) != 0 ||
      posix_spawn_file_actions_addopen(&fa.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) != 0) {
    return unavailable;
  }
  pid_t pid = -1;
  if (posix_spawnp(&pid, "zenity", &fa.actions, nullptr, argv.data(), environ) != 0) return unavailable;
  write_end.reset();

  std::string output;
  bool stopped = false;
  char buffer[4096];
  for (;;) {
    if (!stopped && stop.stop_requested()) {
      // The caller dropped the request: close the panel and finish reading.
      ::kill(pid, SIGTERM);
      stopped = true;
    }
    pollfd p{read_end.fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, poll_ms);
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (ready == 0) continue;
    const ssize_t n = ::read(read_end.fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      break;
    }
    if (n == 0) break;
    const std::size_t got = static_cast<std::size_t>(n);
    if (output.size() < most_output) output.append(buffer, std::min(got, most_output - output.size()));
  }
  const int status = wait_for(pid);
  if (stopped) return {Status::Cancelled, {}};
  // Cut short: the last path may be a part of one, so it is not taken.
  if (output.size() >= most_output) output.erase(std::min(output.size(), output.rfind('\n') + 1));
  return zenity_answer(status, output, request.kind);
}

}  // namespace zorl::gui::file_panel
