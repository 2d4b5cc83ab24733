// Program entry. The command-line tool and the window come in later; for now the
// executable installs the crash report hook and reports its version.
#include <cstdio>
#include <string_view>

#include "zorl/mac/hooks.hpp"
#include "zorl/product/tavelo.hpp"

int main(int argc, char** argv) {
  const auto& product = zorl::product::tavelo();
  product.install_crash_log("app");
  zorl::mac::install(product);

  if (argc > 1 && std::string_view(argv[1]) == "--version") {
    std::printf("%.*s %.*s\n", static_cast<int>(product.name.size()), product.name.data(),
                static_cast<int>(product.version.size()), product.version.data());
    return 0;
  }
  std::fputs("Tavelo 0.11.0: the command-line tool and the window are not built yet.\n", stderr);
  return argc > 1 ? 1 : 0;
}
