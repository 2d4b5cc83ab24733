// Program entry: the crash log and the look's hooks first, then the update configuration
// and the service settings, then the choice between the design window and the
// command-line tool.
#include <cstdio>
#include <cstdlib>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/window.hpp"
#include "app/state/core/app.hpp"
#include "app/state/commands/command_table.hpp"
#include "app/state/commands/support.hpp"
#include "cli/cli.hpp"
#include "cli/startup.hpp"
#include "product/tavelo.hpp"
#include "ui/ui.hpp"
#include "zorl/control/entry.hpp"
#include "zorl/mac/hooks.hpp"

namespace {

int fail(const std::string& message) {
  std::fputs(message.c_str(), stderr);
  std::fputc('\n', stderr);
  return 1;
}

std::optional<std::string_view> env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string_view(value);
}

}  // namespace

int main(int argc, char** argv) {
  const auto& product = tavelo::product();
  product.install_crash_log("app");
  zorl::mac::install(product);
  tavelo::ui::theme::register_hooks();

  // The update configuration and the service settings are installed before anything can
  // read them, then the command table is made whole before the key map, the menus or the
  // agent channel reads it: the window and `mcp` both start from here.
  const auto& registry = tavelo::app::support::start();

  const std::vector<std::string> args = tavelo::argument_list(argc, argv);
  // `mcp` first: the process serves agents on its standard streams and ends with the
  // server's code; nothing else of the command line is looked at.
  const auto make_app = [] { return std::expected<tavelo::app::App, std::string>(tavelo::app::App::make_headless()); };
  if (const std::optional<int> served = zorl::control::mcp::answer_main(args, product, registry, make_app)) {
    return *served;
  }
  if (tavelo::decide_mode(args) == tavelo::Mode::Window) {
    tavelo::app::shell::Launch launch;
    launch.files.assign(args.begin(), args.end());
    launch.background = env("TAVELO_BACKGROUND").has_value();
    launch.window_size = env("TAVELO_WINDOW");
    launch.data_dir = env("TAVELO_DATA_DIR");
    if (auto done = tavelo::app::shell::run_window(launch); !done) return fail(done.error().message);
    return 0;
  }

  if (auto done = tavelo::cli(args); !done) return fail(done.error().message);
  // What was printed must have reached its destination (a full disk or a closed pipe).
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) return fail("could not write to standard output");
  return 0;
}
