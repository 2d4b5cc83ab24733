#include "zorl/control/server.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>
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
                 std::uint64_t conn, std::shared_ptr<Peer> peer)
    : method_(std::move(method)),
      params_(std::move(params)),
      reply_(std::move(reply)),
      gone_(std::move(gone)),
      peer_(std::move(peer)),
      conn_(conn) {}
Request::Request(Request&&) noexcept = default;
Request& Request::operator=(Request&&) noexcept = default;
Request::~Request() = default;

const Value& Request::params() const { return params_.get(); }

bool Peer::present() {
  std::lock_guard g(lock);
  if (fd < 0) return false;
  char c;
  const ssize_t n = ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
  if (n > 0) return true;
  if (n == 0) return false;
  return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}

void Peer::ended() {
  std::lock_guard g(lock);
  fd = -1;
}

bool Request::is_gone() const {
  if (gone_->load()) return true;
  // The connection thread looks only every 100 ms; a client that left just now is seen here.
  if (peer_ && !peer_->present()) gone_->store(true);
  return gone_->load();
}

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
// The reading side: first the bytes the gate read past the first line, then the socket.
struct ClientInput : Source {
  int fd;
  std::string ahead;
  std::size_t taken = 0;
  explicit ClientInput(int f, std::string bytes) : fd(f), ahead(std::move(bytes)) {}
  ssize_t read_some(char* buf, std::size_t size) override {
    if (taken < ahead.size()) {
      const std::size_t n = std::min(size, ahead.size() - taken);
      std::memcpy(buf, ahead.data() + taken, n);
      taken += n;
      if (taken == ahead.size()) std::string().swap(ahead), taken = 0;
      return static_cast<ssize_t>(n);
    }
    const ssize_t n = ::recv(fd, buf, size, 0);
    if (n < 0 && (errno == ENOTCONN || errno == ESHUTDOWN)) return 0;
    return n;
  }
};

// One line written without waiting: a fresh connection's send buffer always takes it,
// and a client that doesn't read is not waited for.
void say(int fd, const Value& reply) {
  std::string text = protocol::write(reply);
  text += '\n';
  (void)::send(fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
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
  std::atomic<std::size_t> count{0};    // served connections, past their token
  std::atomic<std::size_t> waiting{0};  // connections the gate holds until their token comes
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

Value wait_for_window(const std::shared_ptr<Shared>& s, int read_fd, const std::shared_ptr<Peer>& peer, std::uint64_t serial,
                      std::string method, Value params, channel::Sender<Request>& queue, bool& end) {
  auto [tx, rx] = channel::make<Value>(1);
  auto gone = std::make_shared<std::atomic<bool>>(false);
  const bool run = method == "command.run";
  const Millis wait = run ? s->config.run_wait : s->config.reply_wait;
  std::string name = method;
  if (queue.try_send(Request(std::move(method), std::move(params), std::move(tx), gone, serial, peer)) != channel::Sent::Sent) {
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

// An accepted connection's first line is read by the gate; this thread serves the rest.
void serve(Fd socket, std::uint64_t serial, std::shared_ptr<Shared> s, std::string first, std::string ahead,
           channel::Sender<Request> queue) {
  const int one = 1;
  ::setsockopt(socket.get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  Fd reading(::dup(socket.get()));
  if (!reading) return;
  auto writer = std::make_shared<Writer>(std::move(socket));
  auto peer = std::make_shared<Peer>();
  peer->fd = reading.get();
  ClientInput input(reading.get(), std::move(ahead));
  LineReader reader(input);
  note(*s, serial, "connected", {activity::Done{}});
  bool subscribed = false;
  int unreadable = 0;
  std::optional<std::string> next = std::move(first);
  for (;;) {
    std::string line;
    if (next) {
      line = std::move(*next);
      next.reset();
    } else {
      auto got = read_line(reader, line_limit);
      if (!got) {
        (void)writer->line(protocol::error(got.error().message));
        break;
      }
      if (!*got) break;
      line = protocol::repair_line(**got);
      if (line.empty()) continue;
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
      reply = wait_for_window(s, reading.get(), peer, serial, std::move(req.method), std::move(req.params.get()), queue, end);
      if (end) break;
    }
    protocol::set_id(reply, req.id.get());
    if (!writer->line(reply)) break;
  }
  peer->ended();
  {
    std::lock_guard g(writer->lock);
    ::shutdown(writer->fd.get(), SHUT_WR);
  }
  call_wake(*s);
}

// The gate: the accept thread alone holds connections that haven't sent their token yet.
// They take no thread and none of the served slots, so any number of them can't keep an
// agent out: when `max_waiting` wait already, the one that has waited longest is closed at
// once. Nothing here blocks: sockets are read and written without waiting, and a refused
// client that keeps its side open is drained beside the others until its time is up.
constexpr std::size_t max_waiting = 64;
constexpr std::size_t max_closing = 64;
// What all waiting connections may hold of their first lines together.
constexpr std::size_t waiting_bytes = std::size_t{16} << 20;
constexpr Millis refusal_drain{500};

class Gate {
 public:
  Gate(Fd listening, std::shared_ptr<Shared> s, std::string token, channel::Sender<Request> queue)
      : listening_(std::move(listening)), s_(std::move(s)), token_(std::move(token)), queue_(std::move(queue)) {}

  void run() {
    const int flags = ::fcntl(listening_.get(), F_GETFL);
    if (flags >= 0) ::fcntl(listening_.get(), F_SETFL, flags | O_NONBLOCK);
    std::vector<pollfd> fds;
    while (!s_->stop.load()) {
      fds.clear();
      fds.push_back({listening_.get(), POLLIN, 0});
      for (const Waiting& w : waiting_) fds.push_back({w.fd.get(), POLLIN, 0});
      for (const Closing& c : closing_) fds.push_back({c.fd.get(), POLLIN, 0});
      const int n = ::poll(fds.data(), fds.size(), timeout());
      if (s_->stop.load()) break;
      if (n < 0 && errno != EINTR) std::this_thread::sleep_for(Millis(10));
      // Waiting connections first: a token that has arrived is let in before new
      // connections can push its connection out.
      const std::size_t w_count = waiting_.size(), c_count = closing_.size();
      std::vector<char> ready(w_count + c_count);
      for (std::size_t i = 0; i < ready.size(); ++i) ready[i] = n > 0 && fds[1 + i].revents != 0;
      std::vector<Waiting> still;
      for (std::size_t i = 0; i < w_count; ++i) {
        if (!ready[i] || read(waiting_[i])) still.push_back(std::move(waiting_[i]));
      }
      waiting_ = std::move(still);
      drain(std::span<const char>(ready).subspan(w_count, c_count));
      expire();
      if (n > 0 && fds[0].revents != 0) accept_some();
      s_->waiting.store(waiting_.size());
    }
    waiting_.clear();
    closing_.clear();
    s_->waiting.store(0);
  }

 private:
  struct Waiting {
    Fd fd;
    std::uint64_t serial = 0;
    Clock::time_point deadline;
    std::string bytes;
  };
  struct Closing {
    Fd fd;
    Clock::time_point until;
    std::size_t thrown = 0;
  };

  int timeout() const {
    // At most a quarter second, so that a stop is seen even when its wake-up connection fails.
    auto soonest = Clock::now() + Millis(250);
    for (const Waiting& w : waiting_) soonest = std::min(soonest, w.deadline);
    for (const Closing& c : closing_) soonest = std::min(soonest, c.until);
    const auto ms = std::chrono::ceil<Millis>(soonest - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(ms, 0, 250));
  }

  // Tells the client why, stops sending and keeps throwing away what it still sends for a
  // while, so that it reads the sentence instead of a reset.
  void refuse(Fd fd, const Value& reply) {
    say(fd.get(), reply);
    ::shutdown(fd.get(), SHUT_WR);
    if (closing_.size() >= max_closing) closing_.erase(closing_.begin());
    closing_.push_back({std::move(fd), Clock::now() + refusal_drain, 0});
  }

  void drain(std::span<const char> ready) {
    std::vector<Closing> still;
    std::vector<char> buf(8192);
    for (std::size_t i = 0; i < closing_.size(); ++i) {
      Closing& c = closing_[i];
      bool done = false;
      if (i < ready.size() && ready[i]) {
        for (int k = 0; k < 16 && !done; ++k) {
          const ssize_t n = ::recv(c.fd.get(), buf.data(), buf.size(), MSG_DONTWAIT);
          if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
          if (n <= 0) done = true;
          else c.thrown += static_cast<std::size_t>(n);
        }
      }
      if (done || c.thrown > line_limit || Clock::now() >= c.until) continue;
      still.push_back(std::move(c));
    }
    closing_ = std::move(still);
  }

  void expire() {
    const auto now = Clock::now();
    std::vector<Waiting> still;
    for (Waiting& w : waiting_) {
      if (now < w.deadline) {
        still.push_back(std::move(w));
        continue;
      }
      note(*s_, w.serial, "connect", {activity::Refused{"no token in time"}});
      refuse(std::move(w.fd), protocol::error(protocol::no_token_sentence(s_->config.token_wait.count())));
    }
    waiting_ = std::move(still);
  }

  std::size_t held() const {
    std::size_t n = 0;
    for (const Waiting& w : waiting_) n += w.bytes.size();
    return n;
  }

  // Reads what the connection sent; false once it has been let in or closed.
  bool read(Waiting& w) {
    char buf[8192];
    for (int k = 0; k < 64; ++k) {
      const ssize_t n = ::recv(w.fd.get(), buf, sizeof buf, MSG_DONTWAIT);
      if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return true;
        const std::string why = system_error(errno).message;
        note(*s_, w.serial, "connect", {activity::Refused{why}});
        refuse(std::move(w.fd), protocol::error(why));
        return false;
      }
      if (n == 0) {
        // The input ended: a last line without its line feed still counts, as it does later.
        if (protocol::repair_line(w.bytes).empty()) return false;
        return line(w, w.bytes.size(), w.bytes.size());
      }
      const std::size_t before = w.bytes.size();
      if (held() + static_cast<std::size_t>(n) > waiting_bytes) {
        note(*s_, 0, "connect", {activity::Refused{"too many connections"}});
        refuse(std::move(w.fd), protocol::error(std::string(protocol::sentence::too_many)));
        return false;
      }
      w.bytes.append(buf, static_cast<std::size_t>(n));
      for (std::size_t from = before;;) {
        const std::size_t lf = w.bytes.find('\n', from);
        if (lf == std::string::npos) break;
        if (protocol::repair_line(std::string_view(w.bytes).substr(0, lf)).empty()) {
          w.bytes.erase(0, lf + 1);  // a blank line before the first request is skipped
          from = 0;
          continue;
        }
        return line(w, lf, lf + 1);
      }
      if (w.bytes.size() > line_limit) {
        note(*s_, w.serial, "connect", {activity::Refused{std::string(protocol::sentence::too_large)}});
        refuse(std::move(w.fd), protocol::error(std::string(protocol::sentence::too_large)));
        return false;
      }
    }
    return true;
  }

  // The first line is `bytes[0, end)`; what follows from `next` on is the connection's.
  bool line(Waiting& w, std::size_t end, std::size_t next) {
    if (end > line_limit) {
      note(*s_, w.serial, "connect", {activity::Refused{std::string(protocol::sentence::too_large)}});
      refuse(std::move(w.fd), protocol::error(std::string(protocol::sentence::too_large)));
      return false;
    }
    std::string first = protocol::repair_line(std::string_view(w.bytes).substr(0, end));
    auto t = token_of(first);
    if (!t || !auth::tokens_match(*t, token_)) {
      note(*s_, w.serial, "connect", {activity::Refused{"wrong or missing token"}});
      refuse(std::move(w.fd), protocol::error(std::string(protocol::sentence::unauthorized)));
      return false;
    }
    if (s_->count.fetch_add(1) >= max_connections) {
      s_->count.fetch_sub(1);
      note(*s_, 0, "connect", {activity::Refused{"too many connections"}});
      refuse(std::move(w.fd), protocol::error(std::string(protocol::sentence::too_many)));
      return false;
    }
    std::string ahead = w.bytes.substr(std::min(next, w.bytes.size()));
    start(std::move(w.fd), w.serial, std::move(first), std::move(ahead));
    return false;
  }

  void start(Fd conn, std::uint64_t serial, std::string first, std::string ahead) {
    const int plain = ::fcntl(conn.get(), F_GETFL);
    if (plain >= 0 && (plain & O_NONBLOCK) != 0) ::fcntl(conn.get(), F_SETFL, plain & ~O_NONBLOCK);
    if (Fd second(::dup(conn.get())); second) {
      std::lock_guard g(s_->open_lock);
      s_->open.emplace_back(serial, std::move(second));
    }
    auto s = s_;
    auto started = spawn([fd = std::move(conn), serial, s, first = std::move(first), ahead = std::move(ahead),
                          queue = queue_]() mutable {
      name_thread(fmt::format("zc-{}", serial));
      serve(std::move(fd), serial, s, std::move(first), std::move(ahead), std::move(queue));
      s->count.fetch_sub(1);
      s->remove_open(serial);
      s->remove_subscribers(serial);
    });
    if (!started) {
      s_->count.fetch_sub(1);
      std::optional<Fd> handle;
      {
        std::lock_guard g(s_->open_lock);
        for (auto it = s_->open.begin(); it != s_->open.end(); ++it) {
          if (it->first == serial) {
            handle = std::move(it->second);
            s_->open.erase(it);
            break;
          }
        }
      }
      if (handle) refuse(std::move(*handle), protocol::error(std::string(protocol::sentence::no_thread)));
    }
  }

  void accept_some() {
    // A bounded batch, so that waiting connections are read again between batches.
    for (int k = 0; k < 64; ++k) {
      sockaddr_storage peer{};
      socklen_t len = sizeof peer;
      Fd conn(::accept4(listening_.get(), reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC));
      if (s_->stop.load()) return;
      if (!conn) {
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
          std::this_thread::sleep_for(Millis(10));  // don't spin while out of descriptors
        if (errno != EINTR && errno != ECONNABORTED) return;
        continue;
      }
      if (!auth::require_loopback(peer)) continue;
      if (s_->count.load() >= max_connections) {
        note(*s_, 0, "connect", {activity::Refused{"too many connections"}});
        refuse(std::move(conn), protocol::error(std::string(protocol::sentence::too_many)));
        continue;
      }
      if (waiting_.size() >= max_waiting) {
        // The one that has waited longest without a token makes room, told why, at once.
        Waiting oldest = std::move(waiting_.front());
        waiting_.erase(waiting_.begin());
        note(*s_, oldest.serial, "connect", {activity::Refused{"too many connections"}});
        say(oldest.fd.get(), protocol::error(std::string(protocol::sentence::too_many)));
      }
      const std::uint64_t serial = s_->serial.fetch_add(1) + 1;
      waiting_.push_back({std::move(conn), serial, Clock::now() + s_->config.token_wait, {}});
      // The token often came with the connection: look at once.
      if (!read(waiting_.back())) waiting_.pop_back();
    }
  }

  Fd listening_;
  std::shared_ptr<Shared> s_;
  std::string token_;
  channel::Sender<Request> queue_;
  std::vector<Waiting> waiting_;
  std::vector<Closing> closing_;
};

void accept_loop(Fd listening, std::shared_ptr<Shared> s, std::string token, channel::Sender<Request> queue,
                 channel::Sender<channel::EndSignal> end) {
  name_thread("zc-accept");
  Gate(std::move(listening), std::move(s), std::move(token), std::move(queue)).run();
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

std::size_t Listener::connections() const { return shared_ ? shared_->count.load() + shared_->waiting.load() : 0; }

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
