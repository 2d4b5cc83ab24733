/*
 * Moves newline-ended text over a byte stream. read_line cuts one line at a time out of a buffered
 * source, and send puts a JSON value and its newline through send_bytes, which loops until the
 * sink has taken everything. Bytes after a newline stay in the LineReader, so successive reads of
 * one stream must share the same reader.
 */
#include "zorl/control/lines.hpp"

#include <cerrno>
#include <cstring>

#include <nlohmann/json.hpp>

namespace zorl::control::server {

// An empty optional means the input ended before any byte of a new line. Text cut off by the end
// of input is still returned as a line, and an empty line comes back as an empty string.
IoResult<std::optional<std::string>> read_line(LineReader& r, std::size_t limit) {
  std::string line;
  bool any = false;
  for (;;) {
    if (r.begin_ == r.end_) {
      ssize_t n = r.source_.read_some(r.buf_.data(), r.buf_.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        return std::unexpected(system_error(errno));
      }
      if (n == 0) {
        if (!any) return std::optional<std::string>();
        return std::optional<std::string>(std::move(line));
      }
      r.begin_ = 0;
      r.end_ = static_cast<std::size_t>(n);
    }
    any = true;
    const char* start = r.buf_.data() + r.begin_;
    const std::size_t avail = r.end_ - r.begin_;
    const void* lf = std::memchr(start, '\n', avail);
    const std::size_t take = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - start) : avail;
    // The newline doesn't count towards the limit: with a limit of 5, "hello\n" passes and
    // "hello!" fails.
    if (line.size() + take > limit) {
      // Drop the rest of this line as far as it is buffered; the caller closes the connection.
      r.begin_ = lf ? r.begin_ + take + 1 : r.end_;
      return std::unexpected(IoError{Kind::InvalidData, std::string(protocol::sentence::too_large)});
    }
    line.append(start, take);
    if (lf) {
      r.begin_ += take + 1;
      return std::optional<std::string>(std::move(line));
    }
    r.begin_ = r.end_;
  }
}

IoResult<void> send_bytes(Sink& sink, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = sink.write_some(bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(system_error(errno));
    }
    // Zero bytes taken is an error, since retrying could loop forever.
    if (n == 0) return std::unexpected(IoError{Kind::Other, "the connection took no bytes"});
    done += static_cast<std::size_t>(n);
  }
  return {};
}

IoResult<void> send(Sink& sink, const protocol::Value& value) {
  std::string text = protocol::write(value);
  text += '\n';
  return send_bytes(sink, text);
}

std::optional<std::string> token_of(std::string_view line) {
  auto parsed = core::json::parse(line, core::json::Duplicates::KeepLast);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  auto it = parsed->find("token");
  if (it == parsed->end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace zorl::control::server
