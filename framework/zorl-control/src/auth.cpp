#include "zorl/control/auth.hpp"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "zorl/control/protocol.hpp"
#include "zorl/core/utf8.hpp"
#include "zorl/product/product.hpp"

namespace zorl::control {

void Fd::reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace zorl::control

namespace zorl::control::auth {

namespace fs = std::filesystem;
using core::json::Value;

std::optional<Files> Files::of(const zorl::product::Product& product) {
  auto dir = product.data_dir();
  if (!dir) return std::nullopt;
  return Files{*dir / "control"};
}

fs::path Files::token(std::uint16_t port) const { return folder / fmt::format("{}.token", port); }

fs::path Files::discovery() const { return folder / "current.json"; }

Value Discovery::to_json() const {
  Value v = Value::object();
  v["app"] = app;
  v["pid"] = pid;
  v["port"] = port;
  v["started"] = started;
  v["version"] = version;
  return v;
}

namespace {

// A whole number of either JSON integer kind within [lo, hi]; floats don't count.
std::optional<std::uint64_t> whole(const Value& v, std::uint64_t lo, std::uint64_t hi) {
  if (v.is_number_unsigned()) {
    const auto n = v.get<std::uint64_t>();
    if (n >= lo && n <= hi) return n;
    return std::nullopt;
  }
  if (v.is_number_integer()) {
    const auto n = v.get<std::int64_t>();
    if (n >= 0 && static_cast<std::uint64_t>(n) >= lo && static_cast<std::uint64_t>(n) <= hi) return static_cast<std::uint64_t>(n);
  }
  return std::nullopt;
}

}  // namespace

std::optional<Discovery> Discovery::from_json(const Value& v) {
  if (!v.is_object()) return std::nullopt;
  auto port = v.find("port");
  auto pid = v.find("pid");
  auto app = v.find("app");
  if (port == v.end() || pid == v.end() || app == v.end() || !app->is_string()) return std::nullopt;
  auto p = whole(*port, 1, 65535);
  auto id = whole(*pid, 0, 4'294'967'295ull);
  if (!p || !id) return std::nullopt;
  Discovery d;
  d.port = static_cast<std::uint16_t>(*p);
  d.pid = static_cast<std::uint32_t>(*id);
  d.app = app->get<std::string>();
  if (auto it = v.find("version"); it != v.end() && it->is_string()) d.version = it->get<std::string>();
  if (auto it = v.find("started"); it != v.end()) d.started = whole(*it, 0, UINT64_MAX).value_or(0);
  return d;
}

IoResult<std::string> new_token() {
  std::array<unsigned char, 32> bytes{};
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::getrandom(bytes.data() + got, bytes.size() - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      IoError e = system_error(errno);
      return std::unexpected(IoError{Kind::Other, "no randomness: " + e.message});
    }
    got += static_cast<std::size_t>(n);
  }
  static constexpr char hex[] = "0123456789abcdef";
  std::string token;
  token.reserve(64);
  for (unsigned char b : bytes) {
    token += hex[b >> 4];
    token += hex[b & 15];
  }
  return token;
}

namespace {

std::unexpected<IoError> errno_failure() { return std::unexpected(system_error(errno)); }

// The control folder: created when missing, a real folder of ours, open to nobody else.
IoResult<void> private_folder(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return std::unexpected(system_error(ec.value()));
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) return errno_failure();
  if (S_ISLNK(st.st_mode)) return std::unexpected(IoError{Kind::Other, "the control folder is a link, not a folder"});
  if (!S_ISDIR(st.st_mode)) return std::unexpected(IoError{Kind::Other, "the control folder is not a folder"});
  if (st.st_uid != ::geteuid()) return std::unexpected(IoError{Kind::PermissionDenied, "the control folder belongs to another user"});
  if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) return errno_failure();
  return {};
}

}  // namespace

IoResult<void> write_private(const fs::path& path, std::string_view bytes) {
  const fs::path parent = path.parent_path();
  if (parent.empty()) return std::unexpected(IoError{Kind::InvalidInput, "no folder"});
  if (auto ok = private_folder(parent); !ok) return ok;
  // unlink removes a planted link itself, never what it points at.
  ::unlink(path.c_str());
  Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd) return errno_failure();
  // Restrict first, write afterwards: a failure here leaves an empty file, which goes.
  auto restrict = [&]() -> IoResult<void> {
    if (::fchmod(fd.get(), 0600) != 0) return errno_failure();
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return errno_failure();
    if (st.st_uid != ::geteuid() || !S_ISREG(st.st_mode))
      return std::unexpected(IoError{Kind::Other, "couldn't restrict " + path.string() + " to this user"});
    return {};
  }();
  if (!restrict) {
    fd.reset();
    ::unlink(path.c_str());
    return restrict;
  }
  std::string text(bytes);
  text += '\n';
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd.get(), text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno_failure();
    }
    if (n == 0) return std::unexpected(IoError{Kind::Other, "the disk took no bytes"});
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd.get()) != 0) return errno_failure();
  if (::close(fd.release()) != 0) return errno_failure();
  return {};
}

std::optional<std::string> read_small(const fs::path& path) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd) return std::nullopt;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  std::string text(small_file_limit + 1, '\0');
  std::size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = ::read(fd.get(), text.data() + got, text.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got > small_file_limit) return std::nullopt;
  text.resize(got);
  if (!core::utf8::valid(text)) return std::nullopt;
  return text;
}

using protocol::trim;

std::optional<std::string> read_token(const fs::path& path) {
  auto text = read_small(path);
  if (!text) return std::nullopt;
  std::string_view t = trim(*text);
  if (t.empty()) return std::nullopt;
  return std::string(t);
}

bool tokens_match(std::string_view a, std::string_view b) {
  const std::size_t n = std::max(a.size(), b.size());
  // volatile keeps the compiler from ending the walk at the first difference.
  volatile unsigned diff = a.size() == b.size() ? 0u : 1u;
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0u;
    const unsigned y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0u;
    diff = diff | (x ^ y);
  }
  return diff == 0;
}

std::optional<Discovery> read_discovery(const Files& files) {
  auto text = read_small(files.discovery());
  if (!text) return std::nullopt;
  auto v = core::json::parse(*text, core::json::Duplicates::KeepLast);
  if (!v) return std::nullopt;
  return Discovery::from_json(*v);
}

void remove_token_file(const fs::path& path, std::string_view token) {
  auto held = read_token(path);
  if (held && tokens_match(*held, trim(token))) ::unlink(path.c_str());
}

void remove_discovery(const Files& files, std::uint16_t port, std::string_view token) {
  auto d = read_discovery(files);
  if (!d || d->port != port || d->pid != static_cast<std::uint32_t>(::getpid())) return;
  auto held = read_token(files.token(port));
  if (held && !tokens_match(*held, trim(token))) return;
  ::unlink(files.discovery().c_str());
}

namespace {

IoResult<Fd> bind_once(std::uint16_t port) {
  Fd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd) return errno_failure();
  // A restarted window takes its port back while the old connections sit in TIME_WAIT; a
  // live listener on the port still refuses the bind.
  const int one = 1;
  ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) return errno_failure();
  if (::listen(fd.get(), SOMAXCONN) != 0) return errno_failure();
  return fd;
}

}  // namespace

IoResult<Fd> bind_loopback(std::uint16_t port, unsigned tries) {
  if (port == 0) return bind_once(0);
  IoError last{Kind::AddressInUse, "no port to try"};
  const unsigned count = std::max(tries, 1u);
  for (unsigned i = 0; i < count; ++i) {
    const unsigned p = port + i;
    if (p > 65535) break;
    auto fd = bind_once(static_cast<std::uint16_t>(p));
    if (fd) return fd;
    if (fd.error().kind != Kind::AddressInUse && fd.error().kind != Kind::PermissionDenied) return fd;
    last = fd.error();
  }
  return std::unexpected(last);
}

IoResult<void> require_loopback(const sockaddr_storage& address) {
  char text[INET6_ADDRSTRLEN] = "?";
  unsigned port = 0;
  if (address.ss_family == AF_INET) {
    const auto& a = reinterpret_cast<const sockaddr_in&>(address);
    if ((ntohl(a.sin_addr.s_addr) >> 24) == 127) return {};
    ::inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
    port = ntohs(a.sin_port);
    return std::unexpected(IoError{Kind::InvalidInput, fmt::format("the control channel listens on loopback only, not {}:{}", text, port)});
  }
  if (address.ss_family == AF_INET6) {
    const auto& a = reinterpret_cast<const sockaddr_in6&>(address);
    if (IN6_IS_ADDR_LOOPBACK(&a.sin6_addr)) return {};
    ::inet_ntop(AF_INET6, &a.sin6_addr, text, sizeof text);
    port = ntohs(a.sin6_port);
    return std::unexpected(IoError{Kind::InvalidInput, fmt::format("the control channel listens on loopback only, not [{}]:{}", text, port)});
  }
  return std::unexpected(IoError{Kind::InvalidInput, "the control channel listens on loopback only, not an address of another family"});
}

IoResult<std::uint16_t> local_port(int fd) {
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return errno_failure();
  if (addr.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(addr).sin_port);
  if (addr.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(addr).sin6_port);
  return std::unexpected(IoError{Kind::Other, "not an internet socket"});
}

}  // namespace zorl::control::auth
