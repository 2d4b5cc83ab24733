// The failure of a control-channel operation: a sentence and the kind the callers branch on
// (a timed-out read before the token is silent, a busy port moves on to the next one).
#pragma once

#include <expected>
#include <string>

namespace zorl::control {

enum class Kind {
  InvalidInput,
  InvalidData,
  TimedOut,
  AddressInUse,
  PermissionDenied,
  Other,
};

struct IoError {
  Kind kind = Kind::Other;
  std::string message;
  friend bool operator==(const IoError&, const IoError&) = default;
};

template <class T>
using IoResult = std::expected<T, IoError>;

// The system's text for an errno value, with its kind.
IoError system_error(int err);

}  // namespace zorl::control

namespace zorl::control {

// An owned file descriptor, closed when dropped.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd(Fd&& o) noexcept : fd_(o.release()) {}
  Fd& operator=(Fd&& o) noexcept {
    if (this != &o) {
      reset();
      fd_ = o.release();
    }
    return *this;
  }
  ~Fd() { reset(); }
  int get() const { return fd_; }
  int release() {
    const int f = fd_;
    fd_ = -1;
    return f;
  }
  void reset();
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace zorl::control
