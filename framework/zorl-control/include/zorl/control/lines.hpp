// The two line functions both ends of the control channel share: reading one line under a
// size limit and writing one value as a line, over byte sources and sinks that report
// failures the way the system does (-1 and errno).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "zorl/control/io.hpp"
#include "zorl/control/protocol.hpp"

namespace zorl::control::server {

inline constexpr std::size_t line_limit = 1'048'576;

// Bytes in: read_some returns the count read, 0 at the end of the input, -1 with errno set.
class Source {
 public:
  virtual ~Source() = default;
  virtual ssize_t read_some(char* buf, std::size_t size) = 0;
};

// Bytes out: write_some returns the count written or -1 with errno set.
class Sink {
 public:
  virtual ~Sink() = default;
  virtual ssize_t write_some(const char* data, std::size_t size) = 0;
};

// Reads through a buffer of 8,192 bytes.
class LineReader {
 public:
  explicit LineReader(Source& source) : source_(source) {}
  Source& source() { return source_; }

 private:
  friend IoResult<std::optional<std::string>> read_line(LineReader& reader, std::size_t limit);
  Source& source_;
  std::vector<char> buf_ = std::vector<char>(8192);
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

// The next line without its line feed, or nothing at the end of the input. A line whose
// content passes `limit` bytes fails with "request too large" (invalid data); what was read
// of it is dropped. Interrupted reads are retried.
IoResult<std::optional<std::string>> read_line(LineReader& reader, std::size_t limit);

// Writes the value compactly and one line feed: interrupted writes retried, partial writes
// continued; fails on an error or a write that takes no bytes.
IoResult<void> send(Sink& sink, const protocol::Value& value);
IoResult<void> send_bytes(Sink& sink, std::string_view bytes);

// The string value of the last "token" member of a line that is exactly one JSON object.
std::optional<std::string> token_of(std::string_view line);

}  // namespace zorl::control::server
