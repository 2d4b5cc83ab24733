// The "mcp" word's options, its usage text, the hold on standard output and the serving
// loop's exit code.
#include "zorl/control/entry.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "zorl/control/protocol.hpp"

namespace zorl::control::mcp {

namespace {
namespace entry_options {

constexpr int refused = 2;

std::string refusal(std::string_view line, const zorl::product::Product& product) {
  std::string text(line);
  text += '\n';
  text += usage(product);
  text += '\n';
  return text;
}

}  // namespace entry_options
}  // namespace

std::string usage(const zorl::product::Product& product) {
  std::string text = "usage: ";
  text += product.slug;
  text += " mcp [--window | --headless | --port N]\n  An MCP server on stdin and stdout: the running ";
  text += product.name;
  text += " window, or headless.";
  return text;
}

std::optional<std::uint16_t> port_number(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
    // Past the largest port nothing more can bring it back; stopping here keeps the
    // sum from running over however many digits follow.
    if (value > 65535) return std::nullopt;
  }
  if (value == 0) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

Choice read_options(std::span<const std::string> args, const zorl::product::Product& product) {
  using entry_options::refusal;
  Options options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "-h" || arg == "--help") return Exit{usage(product) + '\n', 0};
    if (arg == "--window") {
      options.window = true;
    } else if (arg == "--headless") {
      options.headless = true;
    } else if (arg == "--port") {
      const std::optional<std::uint16_t> port = i + 1 < args.size() ? port_number(args[i + 1]) : std::nullopt;
      if (!port) return Exit{refusal("--port needs a port number", product), entry_options::refused};
      options.port = port;
      ++i;
    } else {
      return Exit{refusal("unknown argument " + protocol::short_name(arg), product), entry_options::refused};
    }
  }
  if (options.headless && (options.window || options.port)) {
    return Exit{refusal("--headless can't go with --window or --port", product), entry_options::refused};
  }
  return options;
}

std::expected<int, std::string> keep_stdout_for_replies() {
  // A client that closes its end must not end the process with a signal: the write fails
  // instead, and the server says so and exits with 1.
  if (::signal(SIGPIPE, SIG_IGN) == SIG_ERR) return std::unexpected(std::string("couldn't ignore SIGPIPE"));
  std::fflush(stdout);
  const int replies = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  if (replies < 0) return std::unexpected("couldn't keep standard output: " + std::string(std::strerror(errno)));
  if (::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
    const int failure = errno;
    ::close(replies);
    return std::unexpected("couldn't keep standard output: " + std::string(std::strerror(failure)));
  }
  return replies;
}

int serve(Agent& agent, const zorl::product::Product& product, int input_fd, int output_fd, std::FILE* errors) {
  rpc::Server server(agent, rpc::ServerInfo{std::string(product.slug), std::string(product.name),
                                            std::string(product.version), 4'194'304});
  const std::expected<void, std::string> served = server.serve(input_fd, output_fd);
  if (served) return 0;
  std::fprintf(errors, "mcp: %s\n", served.error().c_str());
  std::fflush(errors);
  return 1;
}

namespace entry_detail {

void say(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

Closing::~Closing() {
  if (fd >= 0) ::close(fd);
}

}  // namespace entry_detail

}  // namespace zorl::control::mcp
