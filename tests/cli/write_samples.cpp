// Writes the sample design file the command-line checks export (and the repository's
// samples/ folder ships) into the given path.
#include <cstdio>

#include "cli/sample_design.hpp"
#include "project/project.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: cli_sample <out.tavel>\n");
    return 2;
  }
  const auto saved = tavelo::project::save(tavelo::cli_sample::badge(), argv[1], "0.1.0");
  if (!saved) {
    std::fprintf(stderr, "%s\n", saved.error().message.c_str());
    return 1;
  }
  return 0;
}
