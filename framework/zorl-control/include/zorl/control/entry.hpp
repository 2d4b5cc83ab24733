// The word "mcp" at the start of the command line: the process becomes an MCP server on
// its standard input and output and exits with the server's code; the window never opens.
// Reading the options is a pure step, so every refusal is tested without a process;
// choosing the backend and serving run once, on the main thread.
#pragma once

#include <cstdint>
#include <cstdio>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "zorl/commands/registry.hpp"
#include "zorl/control/auth.hpp"
#include "zorl/control/bridged.hpp"
#include "zorl/control/headless.hpp"
#include "zorl/control/mcp.hpp"
#include "zorl/control/rpc.hpp"
#include "zorl/product/product.hpp"

namespace zorl::control::mcp {

// ---- the options of the word ----

// What the options ask for: insist on the window ("--window", or a port), serve headless
// at once, or reach the control server on a given port.
struct Options {
  bool window = false;
  bool headless = false;
  std::optional<std::uint16_t> port;
  friend bool operator==(const Options&, const Options&) = default;
};

// The process ends at once: what goes to standard error (line feeds included) and the
// exit code.
struct Exit {
  std::string message;
  int code = 0;
  friend bool operator==(const Exit&, const Exit&) = default;
};

using Choice = std::variant<Options, Exit>;

// The two lines of usage, without a line feed at the end.
std::string usage(const zorl::product::Product& product);

// A port from 1 to 65535 written in decimal digits, after at most one "+".
std::optional<std::uint16_t> port_number(std::string_view text);

// Reads the arguments after "mcp" from left to right: help ends the reading with 0, a
// refused argument with 2 and the usage, and "--headless" may not go with "--window" or
// "--port".
Choice read_options(std::span<const std::string> args, const zorl::product::Product& product);

// ---- standard output kept for the replies ----

// From here on a client that goes away is a write failure, not a signal that ends the
// process, and standard output is the replies' alone: their writer gets a private copy
// of it, and descriptor 1 becomes standard error, so a stray print anywhere in the
// process cannot break the stream. Answers the private descriptor, or why there is none.
std::expected<int, std::string> keep_stdout_for_replies();

// Runs the JSON-RPC server over the descriptors with the agent; "mcp: <failure>" to
// `errors`, 1 on failure, 0 at end of input.
int serve(Agent& agent, const zorl::product::Product& product, int input_fd, int output_fd, std::FILE* errors);

namespace entry_detail {
// Writes the text and a line feed to standard error.
void say(std::string_view text);
// Closes the replies' descriptor when serving ends, so the client sees the end at once.
struct Closing {
  int fd = -1;
  ~Closing();
};
}  // namespace entry_detail

// `args` are the process arguments after the program path; nothing unless the first is
// exactly "mcp". `make_app` builds the windowless application: () -> expected<App, sentence>.
template <class App, class Factory>
std::optional<int> answer_main(std::span<const std::string> args, const zorl::product::Product& product,
                               const commands::registry::Registry<App>& registry, Factory make_app) {
  if (args.empty() || args.front() != "mcp") return std::nullopt;
  const Choice choice = read_options(args.subspan(1), product);
  if (const Exit* exit = std::get_if<Exit>(&choice)) {
    std::fputs(exit->message.c_str(), stderr);
    std::fflush(stderr);
    return exit->code;
  }
  const Options& options = std::get<Options>(choice);
  const std::string prefix = std::string(product.slug) + " mcp: ";

  const std::expected<int, std::string> replies = keep_stdout_for_replies();
  if (!replies) {
    entry_detail::say("mcp: " + replies.error());
    return 1;
  }
  const entry_detail::Closing closing{*replies};

  if (!options.headless) {
    auto bridged = Bridged::connect_in(product, auth::Files::of(product), options.port);
    if (bridged) {
      entry_detail::say(prefix + "bridged to the window on 127.0.0.1:" + std::to_string((*bridged)->port()));
      Agent agent = Agent::make(product, std::move(*bridged));
      return serve(agent, product, 0, *replies, stderr);
    }
    if (options.window || options.port) {
      entry_detail::say(prefix + bridged.error());
      return 1;
    }
    entry_detail::say(prefix + bridged.error() + "; serving headless");
  }

  std::expected<App, std::string> app = make_app();
  if (!app) {
    entry_detail::say(prefix + "couldn't start: " + app.error());
    return 1;
  }
  auto backend = std::make_unique<headless::Headless<App>>(std::move(*app), product, registry);
  Agent agent = Agent::make(product, std::move(backend));
  return serve(agent, product, 0, *replies, stderr);
}

}  // namespace zorl::control::mcp
