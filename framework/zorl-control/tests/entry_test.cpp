// The "mcp" word's options and usage, and the hold on standard output while serving.
#include "zorl/control/entry.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

namespace entry_test {

using namespace zorl::control::mcp;

zorl::product::Product product() {
  zorl::product::Product p{};
  p.name = "Quill";
  p.slug = "quill";
  p.version = "2.1.0";
  return p;
}

const std::string usage_text =
    "usage: quill mcp [--window | --headless | --port N]\n"
    "  An MCP server on stdin and stdout: the running Quill window, or headless.";

TEST(Entry, UsageIsTwoLinesWithoutAFinalLineFeed) { EXPECT_EQ(usage(product()), usage_text); }

TEST(Entry, PortsAreDecimalFromOneTo65535AfterAtMostOnePlus) {
  const struct {
    std::string_view text;
    std::optional<std::uint16_t> want;
  } cases[] = {
      {"27920", 27920},  {"+27920", 27920}, {"1", 1},           {"65535", 65535},   {"0027920", 27920},
      {"0", {}},         {"65536", {}},     {"-1", {}},         {"27920x", {}},     {"", {}},
      {"+", {}},         {"-", {}},         {"++1", {}},        {" 1", {}},         {"1 ", {}},
      {"0x50", {}},      {"1e3", {}},       {"４", {}},         {"99999999999999999999999", {}},
      {"+0", {}},        {"00000", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(port_number(c.text), c.want) << c.text;
}

Choice options(bool window, bool headless, std::optional<std::uint16_t> port) {
  Options o;
  o.window = window;
  o.headless = headless;
  o.port = port;
  return o;
}

TEST(Entry, OptionsAreReadLeftToRightWithTheirRefusals) {
  const std::string help = usage_text + "\n";
  const std::string port_line = "--port needs a port number\n" + usage_text + "\n";
  const std::string conflict = "--headless can't go with --window or --port\n" + usage_text + "\n";
  const std::string long_arg(100, 'x');
  const struct {
    std::vector<std::string> args;
    Choice want;
  } cases[] = {
      {{}, options(false, false, {})},
      {{"--window"}, options(true, false, {})},
      {{"--window", "--window"}, options(true, false, {})},
      {{"--headless"}, options(false, true, {})},
      {{"--port", "27921"}, options(false, false, 27921)},
      {{"--port", "+27920"}, options(false, false, 27920)},
      {{"--port", "1", "--port", "2"}, options(false, false, 2)},  // the later one wins
      {{"--window", "--port", "27921"}, options(true, false, 27921)},
      {{"-h"}, Exit{help, 0}},
      {{"--help"}, Exit{help, 0}},
      {{"-h", "--bogus"}, Exit{help, 0}},  // nothing after help is read
      {{"--window", "--headless", "--help"}, Exit{help, 0}},
      {{"--port", "0"}, Exit{port_line, 2}},
      {{"--port", "65536"}, Exit{port_line, 2}},
      {{"--port", "-1"}, Exit{port_line, 2}},
      {{"--port", "27920x"}, Exit{port_line, 2}},
      {{"--port"}, Exit{port_line, 2}},
      {{"--port", "--window"}, Exit{port_line, 2}},
      {{"--bogus", "-h"}, Exit{"unknown argument --bogus\n" + help, 2}},
      {{"--Window"}, Exit{"unknown argument --Window\n" + help, 2}},
      {{"--port=27920"}, Exit{"unknown argument --port=27920\n" + help, 2}},
      {{"-H"}, Exit{"unknown argument -H\n" + help, 2}},
      {{""}, Exit{"unknown argument \n" + help, 2}},
      {{long_arg}, Exit{"unknown argument " + std::string(64, 'x') + "\n" + help, 2}},
      {{"--headless", "--port", "27920"}, Exit{conflict, 2}},
      {{"--window", "--headless"}, Exit{conflict, 2}},
      {{"--port", "27920", "--headless"}, Exit{conflict, 2}},
      // An argument refused before the conflict is seen is the one reported.
      {{"--headless", "--window", "--bogus"}, Exit{"unknown argument --bogus\n" + help, 2}},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += "[" + a + "]";
    EXPECT_EQ(read_options(c.args, product()), c.want) << shown;
  }
}

TEST(Entry, LongArgumentsAreCutByCharactersNotBytes) {
  std::string letters;
  for (int i = 0; i < 100; ++i) letters += "é";  // two bytes each
  const Choice got = read_options(std::vector<std::string>{letters}, product());
  const Exit* exit = std::get_if<Exit>(&got);
  ASSERT_NE(exit, nullptr);
  EXPECT_EQ(exit->message, "unknown argument " + letters.substr(0, 128) + "\n" + usage_text + "\n");
}

// ---- standard output while serving, in a child process ----

std::string drain(int fd) {
  std::string out;
  char buffer[256];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

struct Child {
  std::string out;
  std::string err;
  int status = 0;
};

// Runs `body` in a child whose standard output and error are pipes; its return value is
// the child's exit code.
template <class Body>
Child in_child(Body body) {
  int out[2];
  int err[2];
  if (::pipe(out) != 0 || ::pipe(err) != 0) throw std::runtime_error("pipe failed");
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    ::close(err[0]);
    ::close(err[1]);
    std::_Exit(body());
  }
  ::close(out[1]);
  ::close(err[1]);
  Child child;
  child.out = drain(out[0]);
  child.err = drain(err[0]);
  ::close(out[0]);
  ::close(err[0]);
  ::waitpid(pid, &child.status, 0);
  return child;
}

TEST(Entry, StrayPrintsGoToStandardErrorAndRepliesToTheKeptDescriptor) {
  const Child child = in_child([] {
    std::fputs("before\n", stdout);  // still buffered: it reaches the real output first
    const auto replies = keep_stdout_for_replies();
    if (!replies) return 10;
    std::fputs("stray print\n", stdout);
    std::fflush(stdout);
    (void)::write(STDOUT_FILENO, "raw stray\n", 10);
    if (::write(*replies, "{\"jsonrpc\":\"2.0\"}\n", 18) != 18) return 11;
    // The kept descriptor does not leak into programs the process starts.
    if ((::fcntl(*replies, F_GETFD) & FD_CLOEXEC) == 0) return 12;
    return 0;
  });
  ASSERT_TRUE(WIFEXITED(child.status));
  EXPECT_EQ(WEXITSTATUS(child.status), 0);
  EXPECT_EQ(child.out, "before\n{\"jsonrpc\":\"2.0\"}\n");
  EXPECT_EQ(child.err, "stray print\nraw stray\n");
}

TEST(Entry, AClientThatGoesAwayIsAWriteFailureNotASignal) {
  const Child child = in_child([] {
    const auto replies = keep_stdout_for_replies();
    if (!replies) return 10;
    int gone[2];
    if (::pipe(gone) != 0) return 11;
    ::close(gone[0]);
    const ssize_t n = ::write(gone[1], "x", 1);
    return n < 0 && errno == EPIPE ? 0 : 12;
  });
  ASSERT_TRUE(WIFEXITED(child.status)) << "ended by signal " << WTERMSIG(child.status);
  EXPECT_EQ(WEXITSTATUS(child.status), 0);
}

}  // namespace entry_test
