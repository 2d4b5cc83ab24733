#include "zorl/product/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <system_error>

#include <fmt/format.h>

#include "zorl/core/utf8.hpp"

namespace zorl::product {
namespace fs = std::filesystem;

namespace {

// One lock per target path, alive while some writer holds or waits for it. Without it
// two threads writing one target share the temporary name, and one thread's rename
// could put the other's half-written bytes in place.
class TargetLock {
 public:
  explicit TargetLock(std::string key) {
    {
      std::lock_guard<std::mutex> guard(registry_mutex());
      entry_ = registry().try_emplace(std::move(key)).first;
      ++entry_->second.users;  // keeps the entry alive while this thread waits
    }
    // Waiting with the registry held would deadlock against the holder's release.
    entry_->second.mutex.lock();
  }
  TargetLock(const TargetLock&) = delete;
  TargetLock& operator=(const TargetLock&) = delete;
  ~TargetLock() {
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

std::string lock_key(const fs::path& path) {
  std::error_code ec;
  fs::path abs = fs::absolute(path, ec);
  if (ec) abs = path;
  return abs.lexically_normal().native();
}

core::Status write_file_synced(const fs::path& temp, std::string_view bytes) {
  const auto failed = [&](int err) {
    return core::fail_with(fmt::format("couldn't write {}: {}", temp.string(), os_words(err)));
  };
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return failed(errno);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      return failed(err);
    }
    done += static_cast<std::size_t>(n);
  }
  // The bytes reach the disk before the rename makes them the target, so a power cut
  // leaves the old file or the whole new one, never an empty or partial one.
  if (::fsync(fd) != 0) {
    const int err = errno;
    ::close(fd);
    return failed(err);
  }
  if (::close(fd) != 0) return failed(errno);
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

std::string shown(const fs::path& path) { return core::utf8::lossy(path.native()); }

ReadError read_error(ReadFault fault, std::string message) { return ReadError{fault, core::Error(std::move(message))}; }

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
  fs::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  std::string name = path.filename().native();
  if (name.empty() || !core::utf8::valid(name)) name = "file";
  return folder / fmt::format(".{}.tmp-{}", name, static_cast<long>(::getpid()));
}

core::Status write_atomic(const fs::path& path, std::string_view bytes) {
  fs::path folder = path.parent_path();
  if (folder.empty()) folder = ".";

  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return core::fail_with(fmt::format("couldn't create the folder {}: {}", folder.string(), ec.message()));

  const TargetLock lock(lock_key(path));
  const fs::path temp = atomic_temp_path(path);
  if (auto written = write_file_synced(temp, bytes); !written) return written;

  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    return core::fail_with(fmt::format("couldn't replace {}: {}", path.string(), os_words(err)));
  }
  sync_folder(folder);
  return {};
}

}  // namespace zorl::product
