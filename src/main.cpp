// Program entry. The command-line tool and the window come in later; for now the
// executable reports its version and what it cannot do yet.
#include <cstdio>
#include <string_view>

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "--version") {
    std::puts("Tavelo 0.11.0");
    return 0;
  }
  std::fputs("Tavelo 0.11.0: the command-line tool and the window are not built yet.\n", stderr);
  return argc > 1 ? 1 : 0;
}
