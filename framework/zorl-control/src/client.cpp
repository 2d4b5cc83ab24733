#include "zorl/control/client.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <deque>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "zorl/control/auth.hpp"
#include "zorl/control/lines.hpp"

namespace zorl::control::client {

// Named, not file-local: the connection record holds them.
namespace wire {

class FdSource final : public server::Source {
 public:
  explicit FdSource(int fd) : fd_(fd) {}
  ssize_t read_some(char* buf, std::size_t size) override { return ::recv(fd_, buf, size, 0); }

 private:
  int fd_;
};

// MSG_NOSIGNAL: a window that went away is an error to report, not a signal that ends the
// process.
class FdSink final : public server::Sink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}
  ssize_t write_some(const char* data, std::size_t size) override { return ::send(fd_, data, size, MSG_NOSIGNAL); }

 private:
  int fd_;
};

}  // namespace wire

namespace {
namespace client_detail {

std::string errno_text() { return system_error(errno).message; }

// Non-blocking connect bounded by `limit_ms`, then back to blocking for the requests.
std::expected<Fd, std::string> dial(std::uint16_t port, int limit_ms) {
  Fd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd) return std::unexpected(errno_text());
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    if (errno != EINPROGRESS && errno != EINTR) return std::unexpected(errno_text());
    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + std::chrono::milliseconds(limit_ms);
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
      if (left <= 0) return std::unexpected(system_error(ETIMEDOUT).message);
      pollfd p{fd.get(), POLLOUT, 0};
      const int n = ::poll(&p, 1, static_cast<int>(left));
      if (n < 0) {
        if (errno == EINTR) continue;
        return std::unexpected(errno_text());
      }
      if (n > 0) break;
    }
    int err = 0;
    socklen_t len = sizeof err;
    if (::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &err, &len) != 0) return std::unexpected(errno_text());
    if (err != 0) return std::unexpected(system_error(err).message);
  }
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return std::unexpected(errno_text());
  // Each small request line leaves at once; a failure here only costs latency.
  const int one = 1;
  ::setsockopt(fd.get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

bool null_or_absent(const Value& object, const char* key) {
  auto it = object.find(key);
  return it == object.end() || it->is_null();
}

bool id_is(const Value& id, std::uint64_t expected) {
  if (id.is_number_unsigned()) return id.get<std::uint64_t>() == expected;
  if (id.is_number_integer()) {
    const auto n = id.get<std::int64_t>();
    return n >= 0 && static_cast<std::uint64_t>(n) == expected;
  }
  return false;
}

}  // namespace client_detail
}  // namespace

std::expected<Line, std::string> classify(std::string_view text, std::uint64_t id) {
  auto parsed = core::json::parse(text, core::json::Duplicates::KeepLast);
  if (!parsed) return std::unexpected(parsed.error().message);
  Value& v = *parsed;
  LineKind kind = LineKind::Reply;
  if (v.is_object() && !v.empty()) {
    if (v.contains("event") && !v.contains("id")) {
      kind = LineKind::Event;
    } else if (!client_detail::null_or_absent(v, "id") && !client_detail::id_is(v["id"], id)) {
      kind = LineKind::Dropped;
    }
  }
  return Line{kind, Json(std::move(v))};
}

struct Client::Conn {
  Fd reading;
  Fd writing;
  wire::FdSource source{-1};
  wire::FdSink sink{-1};
  server::LineReader reader{source};
  std::uint64_t last_id = 0;
  std::optional<std::string> token;
  std::deque<Json> events;
  std::uint16_t port = 0;

  Conn(Fd r, Fd w, std::optional<std::string> t, std::uint16_t p)
      : reading(std::move(r)),
        writing(std::move(w)),
        source(reading.get()),
        sink(writing.get()),
        token(std::move(t)),
        port(p) {}
};

Client::Client(std::unique_ptr<Conn> conn) : conn_(std::move(conn)) {}
Client::Client(Client&&) noexcept = default;
Client& Client::operator=(Client&&) noexcept = default;
Client::~Client() = default;

std::expected<Client, std::string> Client::connect(std::uint16_t port, std::optional<std::string> token) {
  auto fd = client_detail::dial(port, connect_limit_ms);
  if (!fd) return std::unexpected(std::move(fd.error()));
  Fd writing(::fcntl(fd->get(), F_DUPFD_CLOEXEC, 0));
  if (!writing) return std::unexpected(client_detail::errno_text());
  return Client(std::make_unique<Conn>(std::move(*fd), std::move(writing), std::move(token), port));
}

std::uint16_t Client::port() const { return conn_->port; }

std::vector<Json> Client::events() const { return {conn_->events.begin(), conn_->events.end()}; }

std::expected<Json, std::string> Client::request(std::string_view method, const Value& params) {
  Conn& c = *conn_;
  const std::uint64_t id = ++c.last_id;
  Value line = Value::object();
  line["id"] = id;
  line["method"] = std::string(method);
  line["params"] = params;
  if (c.token) {
    line["token"] = std::move(*c.token);
    c.token.reset();
  }
  if (auto sent = server::send(c.sink, line); !sent) return std::unexpected(std::move(sent.error().message));
  for (;;) {
    auto read = server::read_line(c.reader, reply_limit);
    if (!read) {
      // The shared reader names the limit as the server meets it; here it is the reply.
      if (read.error().kind == Kind::InvalidData) return std::unexpected(std::string("reply too large"));
      return std::unexpected(std::move(read.error().message));
    }
    if (!*read) return std::unexpected(std::string("unexpected end of file"));
    auto got = classify(**read, id);
    if (!got) return std::unexpected(std::move(got.error()));
    switch (got->kind) {
      case LineKind::Reply: return std::move(got->value);
      case LineKind::Event:
        c.events.push_back(std::move(got->value));
        if (c.events.size() > event_limit) c.events.pop_front();
        break;
      case LineKind::Dropped: break;
    }
  }
}

std::expected<Json, std::string> Client::call(std::string_view method, const Value& params) {
  auto reply = request(method, params);
  if (!reply) return std::unexpected("lost the window: " + reply.error());
  const Value& v = reply->get();
  if (!v.is_object()) return std::unexpected(std::string("refused"));
  auto ok = v.find("ok");
  if (ok == v.end() || !ok->is_boolean() || !ok->get<bool>()) {
    auto error = v.find("error");
    if (error != v.end() && error->is_string()) return std::unexpected(error->get<std::string>());
    return std::unexpected(std::string("refused"));
  }
  auto result = v.find("result");
  if (result == v.end()) return Json();
  return Json(*result);
}

std::expected<Client, std::string> Client::at(const std::filesystem::path& folder, std::uint16_t port,
                                              std::string_view app) {
  const auth::Files files{folder};
  auto token = auth::read_token(files.token(port));
  if (!token) return std::unexpected(fmt::format("no token file for port {} in {}", port, folder.string()));
  auto client = connect(port, std::move(token));
  if (!client) {
    return std::unexpected(
        fmt::format("nothing answers on 127.0.0.1:{} ({}); the window may have closed", port, client.error()));
  }
  auto hello = client->call("control.hello", Value::object());
  if (!hello) return std::unexpected(std::move(hello.error()));
  const Value& h = hello->get();
  Value named = nullptr;
  if (h.is_object()) {
    if (auto it = h.find("app"); it != h.end()) named = *it;
  }
  if (!named.is_string() || named.get_ref<const std::string&>() != app) {
    return std::unexpected(fmt::format("127.0.0.1:{} is {}, not {}", port, protocol::write(named), app));
  }
  return client;
}

std::expected<Client, std::string> Client::find_in(const std::filesystem::path& folder, std::string_view app) {
  const auth::Files files{folder};
  auto found = auth::read_discovery(files);
  if (!found) return std::unexpected("no window is listening: there's no " + files.discovery().string());
  if (found->app != app) {
    return std::unexpected(fmt::format("{} belongs to {}, not {}", files.discovery().string(), found->app, app));
  }
  return at(folder, found->port, app);
}

}  // namespace zorl::control::client
