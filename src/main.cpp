// Program entry: the crash log first, then the choice between the design window and the
// command-line tool. The window is not built yet; a start that would open it says so.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli.hpp"
#include "cli/startup.hpp"
#include "product/tavelo.hpp"
#include "zorl/mac/hooks.hpp"

namespace {

int fail(const std::string& message) {
  std::fputs(message.c_str(), stderr);
  std::fputc('\n', stderr);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const auto& product = tavelo::product();
  product.install_crash_log("app");
  zorl::mac::install(product);

  const std::vector<std::string> args = tavelo::argument_list(argc, argv);
  if (tavelo::decide_mode(args) == tavelo::Mode::Window) return fail("the design window is not available yet");

  if (auto done = tavelo::cli(args); !done) return fail(done.error().message);
  // What was printed must have reached its destination (a full disk or a closed pipe).
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) return fail("could not write to standard output");
  return 0;
}
