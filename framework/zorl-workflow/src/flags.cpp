/*
 * Holds, for each thread, a queue of answers that stand in for dialogs while a run is on, and one
 * process-wide flag that says a script drives the run. Between start_running and end_running,
 * dialog_answer hands out the queued answers first in, first out, and notes for take_unanswered
 * when it found none. Dropped opens and reads its file anew at each call of contents and returns
 * errors as the system's message text.
 */
#include "zorl/workflow/flags.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <system_error>
#include <utility>

#include "zorl/workflow/text.hpp"

namespace zorl::workflow {

thread_local bool RUNNING = false;
thread_local std::deque<DialogAnswer> ANSWERS;
thread_local bool UNANSWERED = false;

namespace {
namespace flags_detail {

// Written once before the window exists and read by its thread afterwards.
std::atomic<bool> script_drives{false};

std::string system_message(int error) { return std::generic_category().message(error); }

}  // namespace flags_detail
}  // namespace

DialogAnswer dialog_answer() {
  if (!RUNNING) return {};
  if (ANSWERS.empty()) {
    // An empty queue during a run answers Cancel; the flag stays set until take_unanswered or
    // end_running clears it.
    UNANSWERED = true;
    return {DialogAnswer::Kind::Cancel, {}};
  }
  DialogAnswer answer = std::move(ANSWERS.front());
  ANSWERS.pop_front();
  return answer;
}

void start_running() { RUNNING = true; }

void end_running() {
  RUNNING = false;
  // Leftover answers are dropped so the next run on this thread doesn't get them.
  ANSWERS.clear();
  UNANSWERED = false;
}

void queue_answer(std::optional<std::filesystem::path> answer) {
  if (!answer) {
    ANSWERS.push_back({DialogAnswer::Kind::Cancel, {}});
    return;
  }
  ANSWERS.push_back({DialogAnswer::Kind::Path, std::move(*answer)});
}

void queue_own_panel() { ANSWERS.push_back({DialogAnswer::Kind::OwnPanel, {}}); }

bool take_unanswered() { return std::exchange(UNANSWERED, false); }

void a_script_drives_this_run() { flags_detail::script_drives.store(true, std::memory_order_relaxed); }

bool a_script_drives() { return flags_detail::script_drives.load(std::memory_order_relaxed); }

std::expected<std::vector<std::uint8_t>, std::string> Dropped::contents() const {
  const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(flags_detail::system_message(errno));
  std::vector<std::uint8_t> out;
  std::array<std::uint8_t, 1 << 16> chunk{};
  while (true) {
    const ssize_t got = ::read(fd, chunk.data(), chunk.size());
    if (got < 0) {
      // A signal cut the read short before any byte came, so the same read is tried again.
      if (errno == EINTR) continue;
      // close may overwrite errno, so the read's error is kept first.
      const int error = errno;
      ::close(fd);
      return std::unexpected(flags_detail::system_message(error));
    }
    if (got == 0) break;
    out.insert(out.end(), chunk.begin(), chunk.begin() + got);
  }
  ::close(fd);
  return out;
}

std::string Dropped::debug() const { return "Dropped(" + text::quoted(path_.string()) + ")"; }

}  // namespace zorl::workflow
