#include "zorl/control/server.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "zorl/control/lines.hpp"
#include "zorl/product/product.hpp"

namespace zorl::control::server {

using Clock = std::chrono::steady_clock;

std::optional<std::uint16_t> parse_port(std::string_view text) {
  text = protocol::trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.size() > 5) return std::nullopt;
  unsigned v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<unsigned>(c - '0');
  }
  if (v > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(v);
}

Config Config::with_env(Config config, const zorl::product::Product& product) {
  if (auto text = product.env("CONTROL_PORT")) {
    if (auto port = parse_port(*text)) {
      config.port = *port;
      config.port_from_env = true;
    }
  }
  return config;
}

Request::Request(std::string method, Value params, channel::Sender<Value> reply, std::shared_ptr<std::atomic<bool>> gone,
                 std::uint64_t conn)
    : method_(std::move(method)), params_(std::move(params)), reply_(std::move(reply)), gone_(std::move(gone)), conn_(conn) {}
Request::Request(Request&&) noexcept = default;
Request& Request::operator=(Request&&) noexcept = default;
Request::~Request() = default;

const Value& Request::params() const { return params_.get(); }

void Request::reply(Value value) {
  if (gone_->load()) return;
  reply_.try_send(std::move(value));
}

void Request::answer(protocol::Outcome result) { reply(protocol::reply(std::move(result))); }
void Request::give(protocol::Answer result) { reply(protocol::reply_of(std::move(result))); }

namespace {

// Linux keeps 15 bytes of a thread's name.
void name_thread(const std::string& name) { ::pthread_setname_np(::pthread_self(), name.substr(0, 15).c_str()); }

bool set_timeout(int fd, Millis ms) {
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(ms.count() / 1000);
  tv.tv_usec = static_cast<suseconds_t>((ms.count() % 1000) * 1000);
  return ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) == 0;
}

// The writing end of a connection, shared with its events thread.
struct Writer : Sink {
  std::mutex lock;
  Fd fd;
  explicit Writer(Fd f) : fd(std::move(f)) {}
  ssize_t write_some(const char* data, std::size_t size) override { return ::send(fd.get(), data, size, MSG_NOSIGNAL); }
  IoResult<void> line(const Value& v) {
    std::lock_guard g(lock);
    return send(*this, v);
  }
};

// The reading side: a receive timeout of the time left before the deadline, rounded up to
// whole milliseconds (a zero timeval would mean no timeout at all).
struct ClientInput : Source {
  int fd;
  std::optional<Clock::time_point> deadline;
  explicit ClientInput(int f) : fd(f) {}
  ssize_t read_some(char* buf, std::size_t size) override {
    if (deadline) {
      const auto left = *deadline - Clock::now();
      if (left <= Clock::duration::zero()) {
        errno = EAGAIN;
        return -1;
      }
      auto ms = std::chrono::ceil<Millis>(left);
      if (ms.count() < 1) ms = Millis(1);
      if (!set_timeout(fd, ms)) return -1;
    }
    const ssize_t n = ::recv(fd, buf, size, 0);
    if (n < 0 && (errno == ENOTCONN || errno == ESHUTDOWN)) return 0;
    return n;
  }
};

void refuse(int fd, const Value& reply) {
  struct Raw : Sink {
    int fd;
    ssize_t write_some(const char* d, std::size_t n) override { return ::send(fd, d, n, MSG_NOSIGNAL); }
  } raw;
  raw.fd = fd;
  (void)send(raw, reply);
  ::shutdown(fd, SHUT_WR);
  set_timeout(fd, Millis(500));
  const auto until = Clock::now() + Millis(500);
  std::vector<char> buf(8192);
  std::size_t thrown = 0;
  while (Clock::now() < until && thrown < line_limit + 1) {
    const ssize_t n = ::recv(fd, buf.data(), buf.size(), 0);
    if (n <= 0) break;
    thrown += static_cast<std::size_t>(n);
  }
}

}  // namespace

struct Shared {
  std::mutex subscribers_lock;
  std::vector<Subscriber> subscribers;
  std::mutex open_lock;
  std::vector<std::pair<std::uint64_t, Fd>> open;
  Value hello;
  // Connection threads are detached and may still be finishing when the listener stops;
  // the waker belongs to the window, which may be gone by then, so it is called only
  // under this lock and dropped under it when the listener stops.
  std::mutex wake_lock;
  Listener::Wake wake;
  std::atomic<std::size_t> count{0};
  std::atomic<std::uint64_t> serial{0};
  std::shared_ptr<activity::Activity> activity;
  Config config;
  std::atomic<bool> stop{false};

  void remove_open(std::uint64_t conn) {
    std::vector<Fd> gone;  // closed outside the lock
    {
      std::lock_guard g(open_lock);
      for (auto it = open.begin(); it != open.end();) {
        if (it->first == conn) {
          gone.push_back(std::move(it->second));
          it = open.erase(it);
        } else {
          ++it;
        }
      }
    }
  }
  void remove_subscribers(std::uint64_t conn) {
    std::vector<Subscriber> gone;
    {
      std::lock_guard g(subscribers_lock);
      for (auto it = subscribers.begin(); it != subscribers.end();) {
        if (it->conn == conn) {
          gone.push_back(std::move(*it));
          it = subscribers.erase(it);
        } else {
          ++it;
        }
      }
    }
  }
};

namespace {

constexpr std::size_t max_connections = 8;
constexpr int max_unreadable = 8;

void note(Shared& s, std::uint64_t conn, std::string text, activity::Outcome outcome) {
  if (s.activity) s.activity->note(conn, std::move(text), std::move(outcome));
}

void call_wake(Shared& s) {
  std::lock_guard g(s.wake_lock);
  if (s.wake) s.wake();
}

// Whether the client is still connected, looking at one byte without taking it.
bool present(int fd) {
  if (!set_timeout(fd, Millis(1))) return false;
  char c;
  const ssize_t n = ::recv(fd, &c, 1, MSG_PEEK);
  const int err = errno;
  if (!set_timeout(fd, Millis(0))) return false;
  if (n > 0) return true;
  if (n == 0) return false;
  return err == EAGAIN || err == EWOULDBLOCK || err == EINTR;
}

// Starts a thread, turning a failure to start into its system text.
template <class F>
IoResult<void> spawn(F&& body) {
  try {
    std::thread(std::forward<F>(body)).detach();
    return {};
  } catch (const std::system_error& e) {
    return std::unexpected(IoError{Kind::Other, e.code().message()});
  }
}

Value wait_for_window(const std::shared_ptr<Shared>& s, int read_fd, std::uint64_t serial, std::string method, Value params,
                      channel::Sender<Request>& queue, bool& end) {
  auto [tx, rx] = channel::make<Value>(1);
  auto gone = std::make_shared<std::atomic<bool>>(false);
  const bool run = method == "command.run";
  const Millis wait = run ? s->config.run_wait : s->config.reply_wait;
  std::string name = method;
  if (queue.try_send(Request(std::move(method), std::move(params), std::move(tx), gone, serial)) != channel::Sent::Sent) {
    end = true;
    return {};
  }
  call_wake(*s);
  const auto until = Clock::now() + wait;
  for (;;) {
    const auto left = until - Clock::now();
    if (left <= Clock::duration::zero()) {
      gone->store(true);
      call_wake(*s);
      return protocol::error(protocol::timeout_sentence(name, std::chrono::duration_cast<std::chrono::seconds>(wait).count()));
    }
    std::optional<Value> v;
    switch (rx.recv_for(std::min<Clock::duration>(Millis(100), left), v)) {
      case channel::Wait::Value: return std::move(*v);
      case channel::Wait::Closed: return protocol::error(std::string(protocol::sentence::ended));
      case channel::Wait::Timeout:
        if (!present(read_fd)) {
          // A reply that came while looking still goes out: the window may have answered
          // just before it stopped, which ends the reading side of every connection.
          if (auto late = rx.try_recv()) return std::move(*late);
          gone->store(true);
          call_wake(*s);
          end = true;
          return {};
        }
        break;
    }
  }
}

void events_thread(channel::Receiver<Value> rx, std::shared_ptr<Writer> writer) {
  while (auto ev = rx.recv()) {
    if (!writer->line(*ev)) return;
  }
}

void serve(Fd socket, std::uint64_t serial, std::shared_ptr<Shared> s, std::string token, channel::Sender<Request> queue) {
  const int one = 1;
  ::setsockopt(socket.get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  Fd reading(::dup(socket.get()));
  if (!reading) return;
  auto writer = std::make_shared<Writer>(std::move(socket));
  ClientInput input(reading.get());
  input.deadline = Clock::now() + s->config.token_wait;
  LineReader reader(input);
  bool authorised = false;
  bool subscribed = false;
  int unreadable = 0;
  for (;;) {
    auto got = read_line(reader, line_limit);
    if (!got) {
      if (!authorised && got.error().kind == Kind::TimedOut) {
        note(*s, serial, "connect", {activity::Refused{"no token in time"}});
        break;
      }
      if (!authorised) note(*s, serial, "connect", {activity::Refused{got.error().message}});
      (void)writer->line(protocol::error(got.error().message));
      break;
    }
    if (!*got) break;
    const std::string line = protocol::repair_line(**got);
    if (line.empty()) continue;
    if (!authorised) {
      auto t = token_of(line);
      if (!t || !auth::tokens_match(*t, token)) {
        note(*s, serial, "connect", {activity::Refused{"wrong or missing token"}});
        std::lock_guard g(writer->lock);
        refuse(writer->fd.get(), protocol::error(std::string(protocol::sentence::unauthorized)));
        break;
      }
      input.deadline.reset();
      if (!set_timeout(reading.get(), Millis(0))) break;
      authorised = true;
      note(*s, serial, "connected", {activity::Done{}});
    }
    auto parsed = protocol::parse_request(line);
    if (auto* bad = std::get_if<protocol::Unreadable>(&parsed)) {
      if (!writer->line(protocol::error(bad->message))) break;
      if (++unreadable >= max_unreadable) break;
      continue;
    }
    auto& req = std::get<protocol::RequestLine>(parsed);
    Value reply;
    bool end = false;
    if (req.method.empty()) {
      reply = protocol::error(std::string(protocol::sentence::no_method));
    } else if (req.method == "events.subscribe") {
      if (!subscribed) {
        auto [tx, rx] = channel::make<Value>(s->config.event_capacity);
        const std::string name = fmt::format("zc-{}-ev", serial);
        auto started = spawn([rx = std::move(rx), writer, name]() mutable {
          name_thread(name);
          events_thread(std::move(rx), std::move(writer));
        });
        if (started) {
          std::lock_guard g(s->subscribers_lock);
          s->subscribers.push_back(Subscriber{std::move(tx), serial, false});
          subscribed = true;
        } else {
          reply = protocol::error(std::string(protocol::sentence::not_subscribed) + started.error().message);
        }
      }
      if (reply.is_null()) reply = protocol::ok(Value::object());
    } else if (req.method == "control.hello") {
      Value hello = s->hello;
      hello["connection"] = serial;
      reply = protocol::ok(std::move(hello));
    } else {
      reply = wait_for_window(s, reading.get(), serial, std::move(req.method), std::move(req.params.get()), queue, end);
      if (end) break;
    }
    protocol::set_id(reply, req.id.get());
    if (!writer->line(reply)) break;
  }
  {
    std::lock_guard g(writer->lock);
    ::shutdown(writer->fd.get(), SHUT_WR);
  }
  if (authorised) call_wake(*s);
}

void accept_loop(Fd listening, std::shared_ptr<Shared> s, std::string token, channel::Sender<Request> queue,
                 channel::Sender<channel::EndSignal> end) {
  name_thread("zc-accept");
  for (;;) {
    sockaddr_storage peer{};
    socklen_t len = sizeof peer;
    Fd conn(::accept4(listening.get(), reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC));
    if (s->stop.load()) break;
    if (!conn) {
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
        std::this_thread::sleep_for(Millis(10));  // don't spin while out of descriptors
      continue;
    }
    if (!auth::require_loopback(peer)) continue;
    if (s->count.fetch_add(1) >= max_connections) {
      s->count.fetch_sub(1);
      note(*s, 0, "connect", {activity::Refused{"too many connections"}});
      refuse(conn.get(), protocol::error(std::string(protocol::sentence::too_many)));
      continue;
    }
    const std::uint64_t serial = s->serial.fetch_add(1) + 1;
    if (Fd second(::dup(conn.get())); second) {
      std::lock_guard g(s->open_lock);
      s->open.emplace_back(serial, std::move(second));
    }
    auto started = spawn([fd = std::move(conn), serial, s, token, queue]() mutable {
      name_thread(fmt::format("zc-{}", serial));
      serve(std::move(fd), serial, s, std::move(token), std::move(queue));
      s->count.fetch_sub(1);
      s->remove_open(serial);
      s->remove_subscribers(serial);
    });
    if (!started) {
      s->count.fetch_sub(1);
      std::optional<Fd> handle;
      {
        std::lock_guard g(s->open_lock);
        for (auto it = s->open.begin(); it != s->open.end(); ++it) {
          if (it->first == serial) {
            handle = std::move(it->second);
            s->open.erase(it);
            break;
          }
        }
      }
      if (handle) refuse(handle->get(), protocol::error(std::string(protocol::sentence::no_thread)));
    }
  }
  (void)end;  // dropped here: the end signal
}

std::uint64_t now_seconds() { return activity::system_seconds(); }

}  // namespace

IoResult<std::unique_ptr<Listener>> Listener::start_with(const zorl::product::Product& product, const auth::Files& files,
                                                         const Config& config, std::shared_ptr<activity::Activity> activity,
                                                         Wake wake) {
  auto bound = auth::bind_loopback(config.port, config.port_from_env ? 1 : 16);
  if (!bound) return std::unexpected(bound.error());
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  if (::getsockname(bound->get(), reinterpret_cast<sockaddr*>(&addr), &len) != 0) return std::unexpected(system_error(errno));
  if (auto ok = auth::require_loopback(addr); !ok) return std::unexpected(ok.error());
  auto port = auth::local_port(bound->get());
  if (!port) return std::unexpected(port.error());
  auto token = auth::new_token();
  if (!token) return std::unexpected(token.error());
  const auto token_path = files.token(*port);
  if (auto ok = auth::write_private(token_path, *token); !ok) return std::unexpected(ok.error());
  const auth::Discovery d{static_cast<std::uint32_t>(::getpid()), std::string(product.slug), std::string(product.version),
                          now_seconds(), *port};
  if (auto ok = auth::write_private(files.discovery(), protocol::write(d.to_json())); !ok) {
    auth::remove_token_file(token_path, *token);
    return std::unexpected(ok.error());
  }
  auto shared = std::make_shared<Shared>();
  shared->hello = Value::object();
  shared->hello["app"] = std::string(product.slug);
  shared->hello["name"] = std::string(product.name);
  shared->hello["protocol"] = 1;
  shared->hello["version"] = std::string(product.version);
  shared->wake = std::move(wake);
  shared->activity = std::move(activity);
  shared->config = config;

  auto [qtx, qrx] = channel::make<Request>();
  auto [etx, erx] = channel::make<channel::EndSignal>(1);
  std::unique_ptr<Listener> l(new Listener());
  l->queue_ = std::move(qrx);
  l->ended_ = std::move(erx);
  l->token_ = *token;
  l->files_ = files;
  l->port_ = *port;
  l->shared_ = shared;
  auto started = spawn([fd = std::move(*bound), shared, t = *token, q = std::move(qtx), e = std::move(etx)]() mutable {
    accept_loop(std::move(fd), std::move(shared), std::move(t), std::move(q), std::move(e));
  });
  if (!started) {
    l->stopped_ = true;
    auth::remove_token_file(token_path, *token);
    auth::remove_discovery(files, *port, *token);
    return std::unexpected(started.error());
  }
  return l;
}

Listener::~Listener() { stop(); }

std::optional<Request> Listener::next() { return queue_.try_recv(); }

void spread(std::vector<Subscriber>& subs, const Value& ev, std::vector<Subscriber>& gone) {
  for (auto it = subs.begin(); it != subs.end();) {
    bool closed = false, skip = false;
    if (it->dropped) {
      Value notice = Value::object();
      notice["event"] = "events.dropped";
      notice["params"] = Value::object();
      switch (it->queue.try_send(std::move(notice))) {
        case channel::Sent::Sent: it->dropped = false; break;
        case channel::Sent::Full: skip = true; break;
        case channel::Sent::Closed: closed = true; break;
      }
    }
    if (!closed && !skip) {
      switch (it->queue.try_send(ev)) {
        case channel::Sent::Sent: break;
        case channel::Sent::Full: it->dropped = true; break;
        case channel::Sent::Closed: closed = true; break;
      }
    }
    if (closed) {
      gone.push_back(std::move(*it));
      it = subs.erase(it);
    } else {
      ++it;
    }
  }
}

void Listener::post(std::string_view event, const Value& params) {
  Value ev = Value::object();
  ev["event"] = std::string(event);
  ev["params"] = params;
  std::vector<Subscriber> gone;  // dropped outside the lock
  {
    std::lock_guard g(shared_->subscribers_lock);
    spread(shared_->subscribers, ev, gone);
  }
}

std::size_t Listener::connections() const { return shared_ ? shared_->count.load() : 0; }

std::filesystem::path Listener::token_file() const { return files_.token(port_); }

void Listener::stop() {
  if (stopped_) return;
  stopped_ = true;
  shared_->stop.store(true);
  {
    // Once this returns no connection thread is inside the waker or will call it again.
    std::lock_guard g(shared_->wake_lock);
    shared_->wake = nullptr;
  }
  // Wake the accept loop with a connection of our own: non-blocking, at most 1 s.
  if (Fd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)); fd) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port_);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 && errno == EINPROGRESS) {
      pollfd p{fd.get(), POLLOUT, 0};
      ::poll(&p, 1, 1000);
    }
  }
  channel::wait_end(ended_, Millis(2000));
  std::vector<std::pair<std::uint64_t, Fd>> open;
  {
    std::lock_guard g(shared_->open_lock);
    open.swap(shared_->open);
  }
  // Reading ends first, so that the replies the window gave just before stopping (its
  // not-run answers to waiting requests) are still written; connections that haven't
  // ended by themselves soon after are cut.
  for (auto& [serial, fd] : open) ::shutdown(fd.get(), SHUT_RD);
  const auto until = Clock::now() + Millis(300);
  while (shared_->count.load() > 0 && Clock::now() < until) std::this_thread::sleep_for(Millis(5));
  for (auto& [serial, fd] : open) ::shutdown(fd.get(), SHUT_RDWR);
  open.clear();
  std::vector<Subscriber> subs;
  {
    std::lock_guard g(shared_->subscribers_lock);
    subs.swap(shared_->subscribers);
  }
  subs.clear();
  queue_.close();
  auth::remove_token_file(token_file(), token_);
  auth::remove_discovery(files_, port_, token_);
}

}  // namespace zorl::control::server
