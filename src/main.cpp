// Program entry. The command-line tool and the window come in later; for now the
// executable installs the crash report hook and reports its version.
#include <cstdio>
#include <string_view>

#include "zorl/mac/hooks.hpp"
#include "product/tavelo.hpp"

int main(int argc, char** argv) {
  const auto& product = tavelo::product();
  product.install_crash_log("app");
  zorl::mac::install(product);

  if (argc > 1 && std::string_view(argv[1]) == "--version") {
    std::printf("%.*s %.*s\n", static_cast<int>(product.name.size()), product.name.data(),
                static_cast<int>(product.version.size()), product.version.data());
    return 0;
  }
  std::fprintf(stderr, "%.*s %.*s: the command-line tool and the window are not built yet.\n",
               static_cast<int>(product.name.size()), product.name.data(), static_cast<int>(product.version.size()),
               product.version.data());
  return argc > 1 ? 1 : 0;
}
