#include "zorl/product/files.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "zorl/core/utf8.hpp"

namespace zorl::product {
namespace fs = std::filesystem;

namespace {

// One lock per temporary file name, alive while some writer holds or waits for it.
// Without it two threads writing one target share the temporary name, and one thread's
// rename could put the other's half-written bytes in place.
class TempLock {
 public:
  explicit TempLock(std::string key) {
    {
      std::lock_guard<std::mutex> guard(registry_mutex());
      entry_ = registry().try_emplace(std::move(key)).first;
      ++entry_->second.users;  // keeps the entry alive while this thread waits
    }
    // Waiting with the registry held would deadlock against the holder's release.
    entry_->second.mutex.lock();
  }
  TempLock(const TempLock&) = delete;
  TempLock& operator=(const TempLock&) = delete;
  ~TempLock() {
    entry_->second.mutex.unlock();
    std::lock_guard<std::mutex> guard(registry_mutex());
    if (--entry_->second.users == 0) registry().erase(entry_);
  }

 private:
  struct Entry {
    std::mutex mutex;
    int users = 0;
  };
  using Registry = std::map<std::string, Entry>;

  static std::mutex& registry_mutex() {
    static std::mutex m;
    return m;
  }
  static Registry& registry() {
    static Registry r;
    return r;
  }

  Registry::iterator entry_;
};

std::string os_words(int err) { return std::system_category().message(err); }

// Closes the descriptor on every way out.
struct Descriptor {
  int fd = -1;
  explicit Descriptor(int opened) : fd(opened) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

std::string lock_key(const fs::path& path) {
  std::error_code ec;
  fs::path abs = fs::absolute(path, ec);
  if (ec) abs = path;
  return abs.lexically_normal().native();
}

// Linux gives up after 40 links as well (ELOOP).
constexpr int max_link_hops = 40;

// The file a save of `path` must replace: `path` itself, or the end of its chain of
// symbolic links, so that the link stays a link and its target gets the new bytes. A
// dangling link gives the missing file it names, which the save then creates.
core::Result<fs::path> final_target(const fs::path& path) {
  fs::path at = path;
  for (int hops = 0;; ++hops) {
    std::error_code ec;
    // An error here (no access to the folder, say) is left to the write, which reports it.
    if (fs::symlink_status(at, ec).type() != fs::file_type::symlink) return at;
    if (hops == max_link_hops) {
      return core::fail_with(fmt::format("couldn't replace {}: {}", path.string(), os_words(ELOOP)));
    }
    fs::path next = fs::read_symlink(at, ec);
    if (ec) return core::fail_with(fmt::format("couldn't replace {}: {}", path.string(), ec.message()));
    at = next.is_absolute() ? next : at.parent_path() / next;
  }
}

// The temporary names of `target`: "." + file name + ".tmp-", then a process id.
std::string temp_prefix(const fs::path& target) {
  std::string name = target.filename().native();
  if (name.empty() || !core::utf8::valid(name)) name = "file";
  return "." + name + ".tmp-";
}

// Digits as getpid() or a counter writes them: no leading zero, at most ten.
bool plain_number(std::string_view digits) {
  if (digits.empty() || digits.front() == '0' || digits.size() > 10) return false;
  return std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; });
}

// The process id a temporary name ends in, when the rest is `prefix` and the id is
// written as getpid() would be (digits, no leading zero, within pid_t). A batch's names
// carry the batch file's number after the id and a dash.
std::optional<pid_t> temp_owner(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix)) return std::nullopt;
  std::string_view digits = name.substr(prefix.size());
  if (const auto dash = digits.find('-'); dash != std::string_view::npos) {
    if (!plain_number(digits.substr(dash + 1))) return std::nullopt;
    digits = digits.substr(0, dash);
  }
  if (!plain_number(digits)) return std::nullopt;
  long long pid = 0;
  for (const char c : digits) pid = pid * 10 + (c - '0');
  if (pid > std::numeric_limits<pid_t>::max()) return std::nullopt;
  return static_cast<pid_t>(pid);
}

#if defined(__linux__)
// The process's program name as the kernel keeps it (at most 15 bytes), or nothing
// when it cannot be read.
std::optional<std::string> program_name(const std::string& pid) {
  Descriptor file(::open(("/proc/" + pid + "/comm").c_str(), O_RDONLY | O_CLOEXEC));
  if (file.fd < 0) return std::nullopt;
  char buf[64];
  const ssize_t n = ::read(file.fd, buf, sizeof buf);
  if (n <= 0) return std::nullopt;
  std::string name(buf, static_cast<std::size_t>(n));
  if (name.ends_with('\n')) name.pop_back();
  return name;
}

// Whether the running process `owner` may be one of this product's: the same program as
// this process (the window, its command line and its tests are one program each, and fork
// and run themselves). A name that cannot be read counts as one, so its file stays.
bool ours(pid_t owner) {
  static const std::optional<std::string> self = program_name("self");
  const std::optional<std::string> name = program_name(std::to_string(owner));
  return !name || (self && *name == *self);
}
#else
bool ours(pid_t) { return true; }
#endif

// Whether a temporary file left by the process `owner` may go: when that process no
// longer exists (ESRCH), or runs but is another program, which took the id over after
// the writer ended. A process of this product's that runs, or one this process may not
// signal (EPERM) and whose name cannot be read, is still writing or might be.
bool ended(pid_t owner) {
  if (owner == ::getpid()) return false;
  if (::kill(owner, 0) != 0) return errno == ESRCH || (errno == EPERM && !ours(owner));
  return !ours(owner);
}

// Removes the temporary files of this product's atomic writes that writers killed
// before their rename left in `folder`, whatever target they were for, in one look at
// the folder: only names of exactly that form ("." + a file name + ".tmp-" + a process
// id, and for a batch "-" + a number) and only regular files, so that no other
// program's file goes. A process of another machine or container sharing the folder is
// not seen; its rename then fails and its save reports it, with the target untouched.
void remove_stale_temps(const fs::path& folder) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return;
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) return;
    const fs::path& entry = it->path();
    const std::string name = entry.filename().native();
    if (!name.starts_with('.')) continue;
    // The owner's part never holds ".tmp-", so the last one ends the prefix; the
    // target's name between the dot and it is never empty.
    const auto mark = name.rfind(".tmp-");
    if (mark == std::string::npos || mark < 2) continue;
    const auto owner = temp_owner(name, std::string_view(name).substr(0, mark + 5));
    if (!owner || !ended(*owner)) continue;
    std::error_code kind_ec;
    if (it->symlink_status(kind_ec).type() != fs::file_type::regular || kind_ec) continue;
    ::unlink(entry.c_str());
  }
}

enum class Flush : std::uint8_t { Now, Later };

// Writes the temporary file with the permission bits `mode` (the target's), or with the
// default ones when there is no target yet; with Flush::Now its bytes are on the disk
// when this returns. A failure names `asked`, the file the caller asked for: the
// temporary name is this writer's own affair, and a person told that
// ".badge.dst.tmp-4242" could not be written would not know it for badge.dst.
core::Status write_temp(const fs::path& temp, const fs::path& asked, std::string_view bytes,
                        std::optional<mode_t> mode, Flush flush) {
  const auto failed = [&](int err) {
    return core::fail_with(fmt::format("couldn't write {}: {}", asked.string(), os_words(err)));
  };
  // A file of this name left by this process is replaced, so that the new one starts
  // with exactly the mode asked for; a folder of that name makes the write fail.
  ::unlink(temp.c_str());
  // Created owner-only when the target has its own mode, so that the bytes of a private
  // file are never readable by others, not even before the mode is set.
  Descriptor file(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode ? 0600 : 0666));
  if (file.fd < 0) return failed(errno);
  const auto give_up = [&](int err) {
    ::unlink(temp.c_str());
    return failed(err);
  };
  if (mode && ::fchmod(file.fd, *mode) != 0) return give_up(errno);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(file.fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return give_up(errno);
    }
    done += static_cast<std::size_t>(n);
  }
  // The bytes reach the disk before the rename makes them the target, so a power cut
  // leaves the old file or the whole new one, never an empty or partial one.
  if (flush == Flush::Now && ::fsync(file.fd) != 0) return give_up(errno);
  const int fd = std::exchange(file.fd, -1);
  if (::close(fd) != 0) return give_up(errno);
  return {};
}

// Makes the rename itself durable. The new file is already in place, so a failure
// here is not reported: the caller could do nothing better with it.
void sync_folder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

fs::path folder_of(const fs::path& target) {
  fs::path folder = target.parent_path();
  return folder.empty() ? fs::path(".") : folder;
}

core::Status make_folder(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return core::fail_with(fmt::format("couldn't create the folder {}: {}", folder.string(), ec.message()));
  return {};
}

// The permission bits an existing regular target keeps.
std::optional<mode_t> mode_of(const fs::path& target) {
  struct stat st{};
  if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
  return std::nullopt;
}

std::string shown(const fs::path& path) { return core::utf8::lossy(path.native()); }

ReadError read_error(ReadFault fault, std::string message) { return ReadError{fault, core::Error(std::move(message))}; }


}  // namespace

std::expected<std::string, ReadError> read_whole_file(const fs::path& path, std::uintmax_t max_bytes) {
  const auto cannot_open = [&](ReadFault fault, std::string_view why) {
    return std::unexpected(read_error(fault, fmt::format("could not open {}: {}", shown(path), why)));
  };
  // Without O_NONBLOCK, opening a pipe would wait for a writer that may never come.
  Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  while (file.fd < 0 && errno == EINTR) file.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (file.fd < 0) return cannot_open(ReadFault::Open, os_words(errno));

  struct stat st{};
  if (::fstat(file.fd, &st) != 0) return cannot_open(ReadFault::Open, os_words(errno));
  if (S_ISDIR(st.st_mode)) return cannot_open(ReadFault::Open, os_words(EISDIR));
  if (!S_ISREG(st.st_mode)) return cannot_open(ReadFault::NotRegular, "it is not a regular file");
  const auto too_large = [&] {
    return cannot_open(ReadFault::TooLarge, fmt::format("it is larger than {} bytes", max_bytes));
  };
  if (static_cast<std::uintmax_t>(st.st_size) > max_bytes) return too_large();

  std::string out;
  out.reserve(static_cast<std::size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(file.fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(read_error(ReadFault::Read, fmt::format("could not read {}: {}", shown(path), os_words(errno))));
    }
    if (n == 0) break;
    // The size from fstat is only a hint: the file may grow while it is read, and some
    // files (those under /proc) report 0, so the limit holds for what is taken in.
    if (out.size() + static_cast<std::size_t>(n) > max_bytes) return too_large();
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

fs::path atomic_temp_path(const fs::path& path) {
  return folder_of(path) / (temp_prefix(path) + std::to_string(::getpid()));
}

namespace {

// `write_atomic`, the new file given `forced` permission bits when there are any.
core::Status write_atomic_as(const fs::path& path, std::string_view bytes, std::optional<mode_t> forced) {
  auto target = final_target(path);
  if (!target) return std::unexpected(target.error());
  struct stat st{};
  // A rename over a device, a pipe or a folder would put a file in its place (a device
  // node in /dev too, for a process allowed to write there): only files are replaced.
  if (::stat(target->c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    return core::fail_with(fmt::format("couldn't replace {}: it is not a regular file", path.string()));
  const fs::path folder = folder_of(*target);

  if (auto made = make_folder(folder); !made) return made;

  const fs::path temp = atomic_temp_path(*target);
  // Locked by the temporary name rather than the target: targets whose names are not
  // UTF-8 share one temporary name per folder, so their writers must take turns too.
  const TempLock lock(lock_key(temp));
  remove_stale_temps(folder);

  if (auto written = write_temp(temp, path, bytes, forced ? forced : mode_of(*target), Flush::Now); !written)
    return written;

  if (::rename(temp.c_str(), target->c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    return core::fail_with(fmt::format("couldn't replace {}: {}", path.string(), os_words(err)));
  }
  sync_folder(folder);
  return {};
}

}  // namespace

core::Status write_atomic(const fs::path& path, std::string_view bytes) { return write_atomic_as(path, bytes, std::nullopt); }

core::Status write_atomic_private(const fs::path& path, std::string_view bytes) {
  return write_atomic_as(path, bytes, mode_t{0600});
}

namespace {

// Numbers the temporary files of all batches of this process, so that no two share a
// name, nor one of write_atomic's.
std::atomic<std::uint64_t> batch_files{0};

}  // namespace

AtomicBatch::~AtomicBatch() {
  for (const Entry& e : entries_) ::unlink(e.temp.c_str());
}

core::Status AtomicBatch::write(const fs::path& path, std::string_view bytes) {
  auto target = final_target(path);
  if (!target) return std::unexpected(target.error());
  const fs::path folder = folder_of(*target);
  if (auto made = make_folder(folder); !made) return made;

  // The first write into a folder clears what killed writers left there.
  if (std::ranges::none_of(entries_, [&](const Entry& e) { return folder_of(e.target) == folder; }))
    remove_stale_temps(folder);
  auto same = std::ranges::find(entries_, *target, &Entry::target);
  const fs::path temp = same != entries_.end()
                            ? same->temp
                            : folder / (temp_prefix(*target) + std::to_string(::getpid()) + "-" +
                                        std::to_string(batch_files.fetch_add(1) + 1));
  if (auto written = write_temp(temp, path, bytes, mode_of(*target), Flush::Later); !written) {
    if (same != entries_.end()) entries_.erase(same);  // write_temp removed the file
    return written;
  }
  if (same == entries_.end()) entries_.push_back({*std::move(target), temp});
  return {};
}

core::Status AtomicBatch::commit() {
  std::vector<Entry> entries = std::exchange(entries_, {});
  std::vector<fs::path> folders;
  for (const Entry& e : entries) {
    fs::path folder = folder_of(e.target);
    if (std::ranges::find(folders, folder) == folders.end()) folders.push_back(std::move(folder));
  }
  const auto give_up = [&](core::Status failed) {
    for (const Entry& e : entries) ::unlink(e.temp.c_str());
    return failed;
  };

  // Every byte reaches the disk before any rename makes it a target.
#if defined(__linux__)
  for (const fs::path& folder : folders) {
    Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd < 0 || ::syncfs(dir.fd) != 0)
      return give_up(core::fail_with(fmt::format("couldn't write to {}: {}", folder.string(), os_words(errno))));
  }
#else
  for (const Entry& e : entries) {
    Descriptor file(::open(e.temp.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.fd < 0 || ::fsync(file.fd) != 0)
      return give_up(core::fail_with(fmt::format("couldn't write {}: {}", e.target.string(), os_words(errno))));
  }
#endif

  core::Status answer;
  for (const Entry& e : entries) {
    if (!answer) {
      ::unlink(e.temp.c_str());
    } else if (::rename(e.temp.c_str(), e.target.c_str()) != 0) {
      const int err = errno;
      ::unlink(e.temp.c_str());
      answer = core::fail_with(fmt::format("couldn't replace {}: {}", e.target.string(), os_words(err)));
    }
  }
  for (const fs::path& folder : folders) sync_folder(folder);
  return answer;
}

}  // namespace zorl::product
