// A source for the line readers' tests that hands out its input in the given pieces, one
// per read: "\x01EINTR" is one read interrupted by a signal, "\x01EIO" a read that fails
// for good.
#pragma once

#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "zorl/control/lines.hpp"

namespace zorl::control::testing {

class Pieces : public server::Source {
 public:
  explicit Pieces(std::vector<std::string> pieces) : pieces_(std::move(pieces)) {}
  ssize_t read_some(char* buf, std::size_t size) override {
    if (next_ == pieces_.size()) return 0;
    std::string& p = pieces_[next_];
    if (p == "\x01EINTR") {
      ++next_;
      errno = EINTR;
      return -1;
    }
    if (p == "\x01EIO") {
      errno = EIO;
      return -1;
    }
    const std::size_t n = std::min(size, p.size());
    std::memcpy(buf, p.data(), n);
    p.erase(0, n);
    if (p.empty()) ++next_;
    return static_cast<ssize_t>(n);
  }

 private:
  std::vector<std::string> pieces_;
  std::size_t next_ = 0;
};

}  // namespace zorl::control::testing
