// A client of the control server over 127.0.0.1 for the tests and the benchmark. Every wait
// is bounded, so a server that stops answering fails a test instead of hanging it.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "zorl/control/protocol.hpp"

namespace zorl::control::testing {

class LoopbackClient {
 public:
  using Clock = std::chrono::steady_clock;

  explicit LoopbackClient(std::uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = fd_ >= 0 && ::connect(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
    // Requests are small and latency is measured: no waiting for a fuller segment.
    const int one = 1;
    if (fd_ >= 0) ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  }
  ~LoopbackClient() {
    if (fd_ >= 0) ::close(fd_);
  }
  LoopbackClient(const LoopbackClient&) = delete;
  LoopbackClient& operator=(const LoopbackClient&) = delete;

  bool connected() const { return connected_; }
  int fd() const { return fd_; }

  // Sends everything or gives up after `limit`; false when the peer went away.
  bool send(std::string_view text, Clock::duration limit = std::chrono::seconds(5)) {
    const auto until = Clock::now() + limit;
    while (!text.empty()) {
      const ssize_t n = ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        text.remove_prefix(static_cast<std::size_t>(n));
        continue;
      }
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
      if (Clock::now() >= until) return false;
      pollfd p{fd_, POLLOUT, 0};
      ::poll(&p, 1, 20);
    }
    return true;
  }

  // The next line; nothing at the end of input, on a failure or after `limit`.
  std::optional<std::string> line(Clock::duration limit = std::chrono::seconds(5)) {
    const auto until = Clock::now() + limit;
    for (;;) {
      if (auto lf = buf_.find('\n', scanned_); lf != std::string::npos) {
        std::string l = buf_.substr(0, lf);
        buf_.erase(0, lf + 1);
        scanned_ = 0;
        return l;
      }
      scanned_ = buf_.size();
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
      if (left <= 0) return std::nullopt;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
      char tmp[65536];
      const ssize_t n = ::recv(fd_, tmp, sizeof tmp, 0);
      if (n <= 0) return std::nullopt;
      buf_.append(tmp, static_cast<std::size_t>(n));
    }
  }

  // The next line parsed; "<none>" when no line came, a discarded value when it is no JSON.
  protocol::Value json(Clock::duration limit = std::chrono::seconds(5)) {
    auto l = line(limit);
    if (!l) return protocol::Value("<none>");
    return protocol::Value::parse(*l, nullptr, false);
  }

  // Whether the server ended the connection within `limit`; what still comes is thrown away.
  bool ends(Clock::duration limit = std::chrono::seconds(5)) {
    const auto until = Clock::now() + limit;
    while (Clock::now() < until) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      char tmp[65536];
      const ssize_t n = ::recv(fd_, tmp, sizeof tmp, 0);
      if (n <= 0) return true;
    }
    return false;
  }

  // An orderly end of both directions, the socket kept.
  void close() { ::shutdown(fd_, SHUT_RDWR); }

  // Ends with a reset instead of an orderly close.
  void reset() {
    linger l{1, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
  std::string buf_;
  std::size_t scanned_ = 0;
};

}  // namespace zorl::control::testing
