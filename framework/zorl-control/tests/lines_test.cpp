/*
 * Checks how the control server cuts its input into lines, writes a reply as one line and picks
 * the token out of a request. Input comes in pieces that need not match line ends, and output goes
 * to a Script that accepts, interrupts or refuses writes as told. The tests share no state; each
 * case builds its own source or sink.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "zorl/control/lines.hpp"
#include "pieces.hpp"

namespace lines_test {

namespace server = zorl::control::server;
using zorl::control::Kind;

namespace {

using zorl::control::testing::Pieces;

// Reads until the end or the first error and returns the lines read before it. Only an error
// writes to failure, so the caller passes in an empty string and finds it still empty after a
// clean end.
std::vector<std::string> all_lines(server::LineReader& r, std::size_t limit, std::string* failure) {
  std::vector<std::string> out;
  // The bound makes a reader that never reports its end fail the test instead of hanging it.
  for (int guard = 0; guard < 100; ++guard) {
    auto line = server::read_line(r, limit);
    if (!line) {
      *failure = line.error().message;
      return out;
    }
    // Tests the optional, not the text: an empty line is still a line and only a missing one means
    // the end.
    if (!*line) return out;
    out.push_back(**line);
  }
  ADD_FAILURE() << "no end";
  return out;
}

TEST(Lines, ReadLineFramesTheInput) {
  struct Case {
    std::vector<std::string> pieces;
    std::size_t limit;
    std::vector<std::string> lines;
    std::string failure;
  };
  // Lines may span pieces: "ab", "c" and "d\ne" give "abcd" and "e". The EINTR piece leaves no
  // trace, so the line feed after it ends an empty line, whereas EIO ends the reading but keeps
  // the "ok" before it.
  const Case cases[] = {
      {{"a\nb\n"}, 10, {"a", "b"}, ""},
      {{"a\nb"}, 10, {"a", "b"}, ""},  // end of input ends a line
      {{"a\n", "\x01EINTR", "\n", "tail"}, 10, {"a", "", "tail"}, ""},
      {{"ab", "c", "d\ne"}, 10, {"abcd", "e"}, ""},
      {{}, 10, {}, ""},
      {{"abc\n"}, 3, {"abc"}, ""},                     // exactly the limit
      {{"abcd\n"}, 3, {}, "request too large"},        // one more
      {{"ab", "cd"}, 3, {}, "request too large"},      // no line feed at all
      {{"ok\n", "\x01EIO"}, 10, {"ok"}, "Input/output error"},
  };
  for (const auto& c : cases) {
    Pieces src(c.pieces);
    server::LineReader r(src);
    std::string failure;
    EXPECT_EQ(all_lines(r, c.limit, &failure), c.lines) << testing::PrintToString(c.pieces);
    EXPECT_EQ(failure, c.failure) << testing::PrintToString(c.pieces);
  }
}

TEST(Lines, TheServersLimitIsOnTheContentBeforeTheLineFeed) {
  for (std::size_t extra : {0u, 1u}) {
    std::string big(server::line_limit + extra, 'x');
    Pieces src({big + "\n"});
    server::LineReader r(src);
    auto line = server::read_line(r, server::line_limit);
    if (extra == 0) {
      // Checks both layers, no error and not the end, before the double dereference below.
      ASSERT_TRUE(line && *line);
      EXPECT_EQ((*line)->size(), server::line_limit);
    } else {
      ASSERT_FALSE(line);
      EXPECT_EQ(line.error().kind, Kind::InvalidData);
      EXPECT_EQ(line.error().message, "request too large");
    }
  }
}

// A sink that plays back a fixed list of write results and gathers the accepted bytes in out.
class Script : public server::Sink {
 public:
  // Each step: >0 accept at most that many bytes, 0 accept none, -1 EINTR, -2 EPIPE.
  explicit Script(std::vector<int> steps) : steps_(std::move(steps)) {}
  ssize_t write_some(const char* data, std::size_t size) override {
    // Once the steps run out, a write takes up to 1048576 bytes, so the rest of a short line goes
    // through in one call.
    const int step = next_ < steps_.size() ? steps_[next_++] : 1 << 20;
    if (step == -1) {
      errno = EINTR;
      return -1;
    }
    if (step == -2) {
      errno = EPIPE;
      return -1;
    }
    // A step larger than what is left takes only what is left, and a step of 0 returns 0 without
    // touching errno.
    const std::size_t n = std::min<std::size_t>(size, static_cast<std::size_t>(step));
    out.append(data, n);
    return static_cast<ssize_t>(n);
  }
  std::string out;

 private:
  std::vector<int> steps_;
  std::size_t next_ = 0;
};

TEST(Lines, SendWritesOneWholeLine) {
  const auto value = nlohmann::ordered_json::parse(R"({"ok":true,"id":7})");
  // The keys are swapped against the input, whose ordered_json keeps "ok" first, so this also pins
  // the key order that send writes.
  const std::string line = "{\"id\":7,\"ok\":true}\n";
  struct Case {
    std::vector<int> steps;
    bool ok;
    std::string written;
  };
  // The line is 19 bytes long. With steps 3, -1, 2 it goes out as 3 bytes, an interruption, 2
  // bytes and the last 14. After {3, 0} a further try would succeed, so finding just 3 bytes
  // proves that send gave up.
  const Case cases[] = {
      {{}, true, line},
      {std::vector<int>(line.size(), 1), true, line},  // 1-byte writes
      {{3, -1, 2}, true, line},                        // one EINTR between partial writes
      {{3, 0}, false, line.substr(0, 3)},              // a write that takes nothing
      {{4, -2}, false, line.substr(0, 4)},
  };
  for (const auto& c : cases) {
    Script sink(c.steps);
    auto r = server::send(sink, value);
    EXPECT_EQ(r.has_value(), c.ok) << testing::PrintToString(c.steps);
    EXPECT_EQ(sink.out, c.written) << testing::PrintToString(c.steps);
  }
}

TEST(Lines, TokenOfReadsOnlyTheTokenOfOneObject) {
  struct Case {
    std::string line;
    std::optional<std::string> token;
  };
  // Of two token keys the last one wins, and a token inside a nested object is ignored. A value
  // that isn't a string, or anything but whitespace after the object, gives no token at all.
  const Case cases[] = {
      {R"({"token":"abc","method":"x"})", "abc"},
      {R"(  {"token":"abc"}  )", "abc"},
      {R"({"token":"a","token":"b"})", "b"},
      {R"({"token":null})", std::nullopt},
      {R"({"token":5})", std::nullopt},
      {R"({"method":"x"})", std::nullopt},
      {R"({"token":"abc"} trailing)", std::nullopt},
      {R"({"token":"abc"}{"token":"abc"})", std::nullopt},
      {R"(["token","abc"])", std::nullopt},
      {"not json", std::nullopt},
      {R"({"deep":[[[[]]]],"token":"t","other":{"token":"inner"}})", "t"},
  };
  for (const auto& c : cases) EXPECT_EQ(server::token_of(c.line), c.token) << c.line;
}

}  // namespace

}  // namespace lines_test
