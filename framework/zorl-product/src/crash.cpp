// The log and the crash hook. A crash may be reported from a signal handler, where
// only async-signal-safe calls are allowed, so every file operation of a report is a
// plain system call on buffers prepared at install time: no malloc, no stdio, no
// locks. Uncaught exceptions and `fail` reach the same writer from normal context.

#include <cxxabi.h>
#include <sched.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <string>
#include <system_error>
#include <typeinfo>

#include "zorl/product/crash.hpp"
#include "zorl/product/product.hpp"
#include "zorl/product/time.hpp"

namespace zorl::product {
namespace fs = std::filesystem;

namespace {

constexpr std::size_t path_cap = 4096;
constexpr std::size_t head_cap = 1024;
constexpr std::size_t line_cap = 16384;
constexpr std::size_t max_hooks = 8;
constexpr int max_frames = 128;

// Text in a fixed buffer: keeps what fits, never allocates, always NUL-terminated.
template <std::size_t N>
struct FixedText {
  char data[N]{};
  std::size_t size = 0;
  bool truncated = false;

  FixedText& add(std::string_view s) noexcept {
    std::size_t n = s.size();
    if (n > N - 1 - size) {
      n = N - 1 - size;
      truncated = true;
    }
    std::memcpy(data + size, s.data(), n);
    size += n;
    data[size] = '\0';
    return *this;
  }
  FixedText& add_hex(std::uintptr_t v) noexcept {
    char digits[2 + 2 * sizeof v];
    std::size_t n = 0;
    do {
      digits[n++] = "0123456789abcdef"[v & 0xF];
      v >>= 4;
    } while (v != 0);
    add("0x");
    while (n > 0) add(std::string_view(&digits[--n], 1));
    return *this;
  }
  // Ends the text with a line feed even when it was cut short.
  FixedText& end_line() noexcept {
    if (size < N - 1) return add("\n");
    data[size - 1] = '\n';
    return *this;
  }
  std::string_view view() const noexcept { return {data, size}; }
  const char* c_str() const noexcept { return data; }
};

void write_all(int fd, std::string_view bytes) noexcept {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

// mkdir -p, failures ignored.
void make_dirs(std::string_view path) noexcept {
  FixedText<path_cap> t;
  t.add(path);
  for (std::size_t i = 1; i < t.size; ++i) {
    if (t.data[i] != '/') continue;
    t.data[i] = '\0';
    ::mkdir(t.data, 0777);
    t.data[i] = '/';
  }
  ::mkdir(t.data, 0777);
}

// Held while one thread checks the size and rotates. Without it two threads could both
// see a full log, and the second rename would put the first one's fresh app.log over
// the generation just moved aside. Appending needs no lock.
std::atomic_flag rotating = ATOMIC_FLAG_INIT;

// Rotation and append of one whole line, in one write so that lines of concurrent
// writers do not interleave. A signal handler passes `may_wait` false: it must not
// wait for a thread it may have interrupted, so it skips rotating when that is busy.
void append_log_line(std::string_view dir, std::string_view line, bool may_wait) noexcept {
  FixedText<path_cap> log;
  FixedText<path_cap> old;
  log.add(dir).add("/app.log");
  old.add(dir).add("/app.log.1");
  if (log.truncated || old.truncated) return;
  bool held = !rotating.test_and_set(std::memory_order_acquire);
  while (!held && may_wait) {
    ::sched_yield();
    held = !rotating.test_and_set(std::memory_order_acquire);
  }
  if (held) {
    struct stat st {};
    if (::stat(log.c_str(), &st) == 0 && static_cast<std::uintmax_t>(st.st_size) > log_rotate_bytes) {
      ::rename(log.c_str(), old.c_str());
    }
    rotating.clear(std::memory_order_release);
  }
  const int fd = ::open(log.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return;
  write_all(fd, line);
  ::close(fd);
}

// One installed hook, prepared so that a report needs nothing but system calls.
struct Hook {
  FixedText<path_cap> log_dir;
  FixedText<head_cap> head;  // "<Name> <version> (<role>) crashed at "
  std::terminate_handler previous_terminate = nullptr;
};

Hook hooks[max_hooks];
std::atomic<std::size_t> hook_count{0};
std::mutex install_mutex;

constexpr int fatal_signals[] = {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS};
struct sigaction previous_actions[std::size(fatal_signals)];
bool signals_installed = false;
alignas(16) char alt_stack[256 * 1024];

// The thread that is writing the report, so that the abort that follows a report
// (or a fault inside it) hands on without a second one, and another thread that
// fails meanwhile waits for the first report to be complete.
std::atomic<pid_t> reporter{0};
std::atomic<bool> report_done{false};

enum class Claim { First, Again, Other };

Claim claim_report() noexcept {
  const pid_t me = ::gettid();
  pid_t expected = 0;
  if (reporter.compare_exchange_strong(expected, me)) return Claim::First;
  return expected == me ? Claim::Again : Claim::Other;
}

void wait_for_other_report() noexcept {
  const timespec pause{0, 10'000'000};
  for (int i = 0; i < 300 && !report_done.load(); ++i) ::nanosleep(&pause, nullptr);
}

void write_report(const Hook& hook, std::string_view report, void* const* frames, int frame_count,
                  bool in_signal) noexcept {
  make_dirs(hook.log_dir.view());

  char stamp[time::stamp_capacity];
  const std::size_t stamp_len = time::stamp_into(stamp, time::unix_now());
  for (std::size_t i = 0; i < stamp_len; ++i) {
    if (stamp[i] == ':') stamp[i] = '-';
  }
  const std::string_view dashed(stamp, stamp_len);

  FixedText<path_cap> file;
  file.add(hook.log_dir.view()).add("/crash-").add(dashed).add(".txt");
  if (!file.truncated) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd >= 0) {
      write_all(fd, hook.head.view());
      write_all(fd, dashed);
      write_all(fd, " on ");
      write_all(fd, target_os);
      write_all(fd, " ");
      write_all(fd, target_cpu);
      write_all(fd, "\n\n");
      write_all(fd, report);
      write_all(fd, "\n\n");
      backtrace_symbols_fd(frames, frame_count, fd);  // one frame per line, each ending in LF
      ::close(fd);
    }
  }

  // The log line takes its own clock reading, as every log line does.
  char line_stamp[time::stamp_capacity];
  const std::size_t line_stamp_len = time::stamp_into(line_stamp, time::unix_now());
  FixedText<line_cap> line;
  line.add({line_stamp, line_stamp_len}).add(" crash: ").add(report).end_line();
  append_log_line(hook.log_dir.view(), line.view(), !in_signal);
}

void report_to(std::size_t index, std::string_view report, void* const* frames, int frame_count,
               bool in_signal = false) noexcept {
  if (index < hook_count.load(std::memory_order_acquire)) {
    write_report(hooks[index], report, frames, frame_count, in_signal);
  }
}

void write_stderr(std::string_view report) noexcept {
  write_all(STDERR_FILENO, report);
  write_all(STDERR_FILENO, "\n");
}

std::string describe_current_exception() {
  const std::exception_ptr current = std::current_exception();
  if (!current) return "terminate called without an active exception";
  std::string type = "unknown";
  if (const std::type_info* info = abi::__cxa_current_exception_type()) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(info->name(), nullptr, nullptr, &status);
    type = status == 0 && demangled != nullptr ? demangled : info->name();
    std::free(demangled);
  }
  try {
    std::rethrow_exception(current);
  } catch (const std::exception& e) {
    return "uncaught exception of type " + type + ": " + e.what();
  } catch (...) {
    return "uncaught exception of type " + type;
  }
}

// Index of the hook an outside terminate handler hands back to, when one sits
// between two of ours in the chain.
std::atomic<int> terminate_resume{-1};

void on_terminate() noexcept {
  const Claim claim = claim_report();
  if (claim == Claim::Other) {
    wait_for_other_report();
    std::abort();
  }
  const std::string report = describe_current_exception();
  void* frames[max_frames];
  const int frame_count = backtrace(frames, max_frames);

  int index = terminate_resume.exchange(-1);
  if (index < 0) index = static_cast<int>(hook_count.load(std::memory_order_acquire)) - 1;
  for (; index >= 0; --index) {
    report_to(static_cast<std::size_t>(index), report, frames, frame_count);
    const std::terminate_handler previous = hooks[index].previous_terminate;
    if (previous != &on_terminate) {
      report_done.store(true);
      terminate_resume.store(index - 1);
      if (previous != nullptr) previous();  // the platform's report, then abort
      std::abort();
    }
  }
  report_done.store(true);
  std::abort();
}

const char* signal_words(int sig) noexcept {
  switch (sig) {
    case SIGSEGV:
      return "SIGSEGV (segmentation fault)";
    case SIGABRT:
      return "SIGABRT (abort)";
    case SIGFPE:
      return "SIGFPE (floating-point exception)";
    case SIGILL:
      return "SIGILL (illegal instruction)";
    case SIGBUS:
      return "SIGBUS (bus error)";
    default:
      return "unknown";
  }
}

// Puts the disposition from before the first install back and re-raises: the signal
// stays blocked until this handler returns, then the earlier handler (or the
// system's default) gets it.
void hand_on(int sig) noexcept {
  for (std::size_t i = 0; i < std::size(fatal_signals); ++i) {
    if (fatal_signals[i] == sig) ::sigaction(sig, &previous_actions[i], nullptr);
  }
  ::raise(sig);
}

void on_signal(int sig, siginfo_t* info, void*) {
  const int saved_errno = errno;
  const Claim claim = claim_report();
  if (claim != Claim::First) {
    if (claim == Claim::Other) wait_for_other_report();
    hand_on(sig);
    errno = saved_errno;
    return;
  }
  FixedText<256> report;
  report.add("fatal signal ").add(signal_words(sig));
  if (sig != SIGABRT && info != nullptr) {
    report.add(" at address ").add_hex(reinterpret_cast<std::uintptr_t>(info->si_addr));
  }
  void* frames[max_frames];
  const int frame_count = backtrace(frames, max_frames);
  for (std::size_t i = hook_count.load(std::memory_order_acquire); i-- > 0;) {
    report_to(i, report.view(), frames, frame_count, true);
  }
  write_stderr(report.view());
  report_done.store(true);
  hand_on(sig);
  errno = saved_errno;
}

void install_signal_handlers() {
  stack_t current{};
  if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) != 0) {
    // Lets the handler run after a stack overflow on the installing thread.
    stack_t alt{};
    alt.ss_sp = alt_stack;
    alt.ss_size = sizeof alt_stack;
    ::sigaltstack(&alt, nullptr);
  }
  struct sigaction action {};
  action.sa_sigaction = &on_signal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < std::size(fatal_signals); ++i) {
    ::sigaction(fatal_signals[i], &action, &previous_actions[i]);
  }
  signals_installed = true;
}

}  // namespace

std::string crash_file_name(std::uint64_t seconds) {
  std::string stamp = time::stamp_utc(seconds);
  for (char& c : stamp) {
    if (c == ':') c = '-';
  }
  return "crash-" + stamp + ".txt";
}

void Product::log(std::string_view message) const {
  const fs::path dir = log_dir();
  std::error_code ec;
  fs::create_directories(dir, ec);
  std::string line = time::now_utc();
  line += ' ';
  line += message;
  line += '\n';
  append_log_line(dir.native(), line, true);
}

void Product::install_crash_log(std::string_view role) const {
  const std::lock_guard<std::mutex> lock(install_mutex);
  const std::size_t index = hook_count.load();
  // Each hook writes the same kind of report; past this many, more would only repeat.
  if (index == max_hooks) return;
  const fs::path dir = log_dir();
  Hook& hook = hooks[index];
  hook.log_dir.add(dir.native());
  hook.head.add(name).add(" ").add(version).add(" (").add(role).add(") crashed at ");
  if (hook.log_dir.truncated) {
    hook = Hook{};
    return;
  }
  // The unwinder is loaded on first use, which allocates: do it now, not in a handler.
  void* probe[1];
  backtrace(probe, 1);

  hook.previous_terminate = std::set_terminate(&on_terminate);
  if (!signals_installed) install_signal_handlers();
  hook_count.store(index + 1, std::memory_order_release);
}

[[noreturn]] void fail(std::string_view message, std::source_location where) {
  if (claim_report() == Claim::Other) {
    wait_for_other_report();
    std::abort();
  }
  std::string report = "failed at ";
  report += where.file_name();
  report += ':';
  report += std::to_string(where.line());
  report += ':';
  report += std::to_string(where.column());
  report += ": ";
  report += message;

  void* frames[max_frames];
  const int frame_count = backtrace(frames, max_frames);
  for (std::size_t i = hook_count.load(std::memory_order_acquire); i-- > 0;) {
    report_to(i, report, frames, frame_count);
  }
  write_stderr(report);
  report_done.store(true);
  std::abort();
}

}  // namespace zorl::product
