// The "mcp" word's options and usage, and the hold on standard output while serving.
#include "zorl/control/entry.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/scratch.hpp"

namespace entry_test {

using namespace zorl::control::mcp;

// The slug appears in the usage line and in messages on standard error, the name in the sentence
// that describes the server.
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
  // An empty want means refused. Leading zeros are allowed, so 0027920 is 27920, but +0 and 00000
  // are still zero and out of range. The full-width four is a digit to a reader but not an ASCII
  // one, and the last long number must be refused instead of wrapping round.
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

// The Options are turned into the Choice that read_options returns, so a case can be compared with
// ==, whether it expects options or an exit.
Choice options(bool window, bool headless, std::optional<std::uint16_t> port) {
  Options o;
  o.window = window;
  o.headless = headless;
  o.port = port;
  return o;
}

TEST(Entry, OptionsAreReadLeftToRightWithTheirRefusals) {
  // usage() has no final line feed, while the messages for the terminal end with one, so it is
  // added here once.
  const std::string help = usage_text + "\n";
  const std::string port_line = "--port needs a port number\n" + usage_text + "\n";
  const std::string conflict = "--headless can't go with --window or --port\n" + usage_text + "\n";
  const std::string long_arg(100, 'x');
  // An Exit holds the text and the status: 0 for help that was asked for, 2 for a refusal. The
  // conflict is judged after the last argument, so help or an unknown argument that comes later is
  // answered in its place. The word after --port is always taken as its value, which is why
  // "--port --window" is a bad port.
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
    // Brackets round each argument make an empty one visible as [] in a failure message.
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
  // 64 characters of two bytes each are 128 bytes. A cut at 64 bytes would keep just 32 letters,
  // and with an odd number of bytes before the cut it could split one.
  EXPECT_EQ(exit->message, "unknown argument " + letters.substr(0, 128) + "\n" + usage_text + "\n");
}

// ---- standard output while serving, in a child process ----

std::string drain(int fd) {
  std::string out;
  char buffer[256];
  // Reads until every write end of the pipe is closed. The caller must therefore have closed its
  // own copy, or this would wait forever.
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
  // The child gets a copy of whatever is still buffered here; unflushed, it could be written a
  // second time, into the pipe the test reads.
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    ::close(err[0]);
    ::close(err[1]);
    // Ends the child without returning into the test program, running exit handlers or flushing
    // stdio. What a body prints through stdio has to be flushed before it returns, or it is lost.
    std::_Exit(body());
  }
  ::close(out[1]);
  ::close(err[1]);
  Child child;
  // Output is read to its end before errors are looked at, so a body must keep its error text
  // within what a pipe holds; beyond that it would block while the parent waits for output. Both
  // pipes are drained before the wait, which collects the exit status.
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
    // From here the returned descriptor leads to the real output, and descriptor 1 leads to
    // standard error. Text buffered earlier has to be flushed before the switch, or "before" would
    // end up among the errors.
    const auto replies = keep_stdout_for_replies();
    // Each check has its own exit code, so a failed status tells which step went wrong.
    if (!replies) return 10;
    std::fputs("stray print\n", stdout);
    std::fflush(stdout);
    (void)::write(STDOUT_FILENO, "raw stray\n", 10);
    // A direct write with no stdio buffer, 18 bytes including the line feed.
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
    // Called for its effect on SIGPIPE; the descriptor it returns isn't used further.
    const auto replies = keep_stdout_for_replies();
    if (!replies) return 10;
    int gone[2];
    if (::pipe(gone) != 0) return 11;
    ::close(gone[0]);
    // The read end is closed, so this write would by default end the process with SIGPIPE. With
    // the signal ignored it returns -1 and sets errno to EPIPE.
    const ssize_t n = ::write(gone[1], "x", 1);
    return n < 0 && errno == EPIPE ? 0 : 12;
  });
  ASSERT_TRUE(WIFEXITED(child.status)) << "ended by signal " << WTERMSIG(child.status);
  EXPECT_EQ(WEXITSTATUS(child.status), 0);
}

// ---- serving, in child processes with their own standard streams ----

namespace reg = zorl::commands::registry;
using zorl::control::protocol::Json;
using zorl::control::protocol::Value;

// The least application the windowless backend serves: no views, no jobs, one command.
struct Tiny {
  int caught_up = 0;
  std::vector<zorl::control::protocol::View> views() const { return {}; }
  zorl::control::protocol::Answer view(std::string_view, const Value&) { return Json(); }
  std::vector<zorl::control::protocol::Job> jobs() const { return {}; }
  std::uint64_t revision() const { return 1; }
  void catch_up() { ++caught_up; }
};

// Built on first use and kept for the whole run, since callers get a reference to it. Its one
// command, help.echo, answers with an empty object.
const reg::Registry<Tiny>& tiny_table() {
  static const reg::Registry<Tiny> table([] {
    std::vector<reg::CommandSpec<Tiny>> specs;
    specs.push_back(reg::CommandSpec<Tiny>{.id = "help.echo", .label = "Echo", .group = "Help", .headless = true}.run(
        [](Tiny&, const reg::Call&) -> reg::Reply { return Json(Value::object()); }));
    return specs;
  }());
  return table;
}

// A product whose data folder is whatever QUILLTEST_DATA_DIR names.
zorl::product::Product product_with_data() {
  // Starts from the plain product and changes just how the data folder is found. The variable is
  // set inside the child, so the test program's own environment stays as it was.
  zorl::product::Product p = product();
  p.env_prefix = "QUILLTEST_";
  p.data.override_var = "QUILLTEST_DATA_DIR";
  p.data.fall_back = false;
  return p;
}

// Runs `answer_main` in a child with `input` on its standard input.
template <class Factory>
Child answer_in_child(std::vector<std::string> args, std::string input, const std::filesystem::path& data,
                      Factory make_app) {
  // Capturing by reference works because in_child waits for the child before it returns.
  return in_child([&] {
    int in[2];
    if (::pipe(in) != 0) return 90;
    // Nothing reads the pipe yet, so the input has to fit into its buffer. The write end is closed
    // next, which lets serving reach the end of its input and stop by itself.
    if (::write(in[1], input.data(), input.size()) != static_cast<ssize_t>(input.size())) return 91;
    ::close(in[1]);
    ::dup2(in[0], STDIN_FILENO);
    ::close(in[0]);
    ::setenv("QUILLTEST_DATA_DIR", data.c_str(), 1);
    const zorl::product::Product p = product_with_data();
    const std::optional<int> code = answer_main<Tiny>(args, p, tiny_table(), make_app);
    // 99 says answer_main left the arguments unanswered; 90 and 91 say the input could not be set
    // up.
    return code ? *code : 99;
  });
}

std::expected<Tiny, std::string> tiny_app() {
  // What the application prints while it starts must not reach the replies.
  std::fputs("starting up\n", stdout);
  // Standard output is a pipe here and so fully buffered, and the child leaves without flushing.
  // Without this line the text would be lost and the test would prove nothing about where it goes.
  std::fflush(stdout);
  return Tiny{};
}

// The ids of the reply lines, each of them a JSON-RPC reply; -1 for a line that is not.
std::vector<int> reply_ids(const std::string& out) {
  std::vector<int> ids;
  std::size_t start = 0;
  for (std::size_t lf; (lf = out.find('\n', start)) != std::string::npos; start = lf + 1) {
    // With exceptions turned off, text that isn't JSON gives a discarded value, which is no object
    // and so counts as -1.
    const Value reply = Value::parse(out.substr(start, lf - start), nullptr, false);
    ids.push_back(reply.is_object() && reply.value("jsonrpc", "") == "2.0" && reply["id"].is_number_integer()
                      ? reply["id"].get<int>()
                      : -1);
  }
  if (start != out.size()) ids.push_back(-1);  // a last line without its line feed
  return ids;
}

// Two lines with ids 1 and 2, the second calling the one command in the table, so a full run gives
// exactly two replies.
const std::string two_requests =
    "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"initialize\",\"params\":{\"protocolVersion\":\"2025-06-18\"}}\n"
    "{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"tools/call\",\"params\":{\"name\":\"call_command\","
    "\"arguments\":{\"id\":\"help.echo\"}}}\n";

TEST(Entry, OnlyTheExactWordIsAnswered) {
  // The word has to be the first argument and in lower case. No value comes back for other
  // arguments, which leaves them to the caller, and since nothing is served the calls can run in
  // the test program itself.
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"MCP"}, {"Mcp", "-h"}, {"mcp2"}, {"x", "mcp"}}) {
    EXPECT_EQ(answer_main<Tiny>(args, product(), tiny_table(), tiny_app), std::nullopt) << args.size();
  }
}

TEST(Entry, ServesHeadlessAndKeepsStrayPrintsOffTheReplies) {
  test_support::Scratch scratch;
  // Nothing has been put in this folder, so the search for a window fails at the missing
  // current.json, whose path the message is expected to contain.
  const std::filesystem::path data = scratch / "data";
  const std::string discovery = (data / "control" / "current.json").string();
  const struct {
    std::vector<std::string> args;
    std::string said;  // standard error before the factory's own line
  } cases[] = {
      {{"mcp", "--headless"}, ""},
      // No window answers, so the plain word falls back after one line.
      {{"mcp"}, "quill mcp: "},
  };
  for (const auto& c : cases) {
    const Child child = answer_in_child(c.args, two_requests, data, tiny_app);
    ASSERT_TRUE(WIFEXITED(child.status)) << c.args.size();
    EXPECT_EQ(WEXITSTATUS(child.status), 0) << child.err;
    EXPECT_EQ(reply_ids(child.out), (std::vector<int>{1, 2})) << child.out;
    if (c.said.empty()) {
      EXPECT_EQ(child.err, "starting up\n");
    } else {
      // The first line is the notice about falling back. What follows it must be the factory's own
      // print, which shows that the application is built after the search has failed.
      const std::size_t first = child.err.find('\n');
      ASSERT_NE(first, std::string::npos) << child.err;
      const std::string line = child.err.substr(0, first);
      EXPECT_TRUE(line.starts_with(c.said) && line.ends_with("; serving headless")) << line;
      EXPECT_NE(line.find(discovery), std::string::npos) << line;
      EXPECT_EQ(child.err.substr(first + 1), "starting up\n");
    }
  }
}

TEST(Entry, RefusesWhenTheWindowIsRequiredOrTheAppWontStart) {
  test_support::Scratch scratch;
  const std::filesystem::path data = scratch / "data";
  // A factory that fails gives its reason as text, which ends up after "couldn't start: " on
  // standard error.
  const auto failing = []() -> std::expected<Tiny, std::string> { return std::unexpected(std::string("no fonts")); };
  {
    const Child child = answer_in_child({"mcp", "--headless"}, two_requests, data, failing);
    ASSERT_TRUE(WIFEXITED(child.status));
    EXPECT_EQ(WEXITSTATUS(child.status), 1);
    EXPECT_EQ(child.out, "");
    EXPECT_EQ(child.err, "quill mcp: couldn't start: no fonts\n");
  }
  // Repeating --window changes nothing: both lists have to give the same refusal.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"mcp", "--window"}, {"mcp", "--window", "--window"}}) {
    const Child child = answer_in_child(args, two_requests, data, tiny_app);
    ASSERT_TRUE(WIFEXITED(child.status));
    EXPECT_EQ(WEXITSTATUS(child.status), 1);
    EXPECT_EQ(child.out, "");  // nothing served, and the application never built
    // The first line feed is also the last character, so there is exactly one line. tiny_app would
    // have printed "starting up" as well, so this also shows that it wasn't called.
    EXPECT_TRUE(child.err.starts_with("quill mcp: ") && child.err.ends_with("\n") &&
                child.err.find('\n') == child.err.size() - 1 && child.err.find("serving headless") == std::string::npos)
        << child.err;
  }
  {
    // Bad options end with status 2 and the usage text, while a failure to start or to find the
    // window gives status 1.
    const Child child = answer_in_child({"mcp", "--bogus"}, two_requests, data, tiny_app);
    ASSERT_TRUE(WIFEXITED(child.status));
    EXPECT_EQ(WEXITSTATUS(child.status), 2);
    EXPECT_EQ(child.out, "");
    EXPECT_EQ(child.err, "unknown argument --bogus\n" + usage_text + "\n");
  }
}

TEST(Entry, AClosedReplyStreamEndsServingWithOneLineAndStatusOne) {
  const Child child = in_child([] {
    const auto replies = keep_stdout_for_replies();  // also ignores SIGPIPE
    if (!replies) return 10;
    int in[2];
    int out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) return 11;
    // One request is enough: its reply is the write that fails.
    const std::string line = "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\"}\n";
    if (::write(in[1], line.data(), line.size()) != static_cast<ssize_t>(line.size())) return 12;
    ::close(in[1]);
    ::close(out[0]);  // the client is gone before the reply
    auto backend = std::make_unique<zorl::control::headless::Headless<Tiny>>(Tiny{}, product(), tiny_table());
    Agent agent = Agent::make(product(), std::move(backend));
    // Uses the two pipes instead of the standard streams. The value serve() returns becomes the
    // child's exit code, so status 1 comes from serving and not from the checks above, which use
    // 10 to 12.
    return serve(agent, product(), in[0], out[1], stderr);
  });
  ASSERT_TRUE(WIFEXITED(child.status)) << "ended by signal " << WTERMSIG(child.status);
  EXPECT_EQ(WEXITSTATUS(child.status), 1);
  EXPECT_TRUE(child.err.starts_with("mcp: ") && child.err.ends_with("\n") && child.err.find('\n') == child.err.size() - 1)
      << child.err;
}

}  // namespace entry_test
