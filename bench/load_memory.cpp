// Peak resident memory of loading a large design file, in a process of its own so that
// nothing else the process did enters the high-water mark. bench/load_memory.sh makes the
// files and runs each case; run by hand:
//
//   build/bench/load_memory make-design 23000 big.tavel    a design of 23,000 paths (about 250 MB)
//   build/bench/load_memory make-unread big-unread.tavel   a small design and a 250 MB array under a key nobody reads
//   build/bench/load_memory load big.tavel                 load it
//   build/bench/load_memory resave big.tavel copy.tavel    load it and save it again
//
// The load and resave cases print the file's size, the resident peak before the load (the
// program and its libraries) and after, and the growth over the file's size.
#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "design/design.hpp"
#include "sample_designs.hpp"
#include "project/project.hpp"

namespace {

using namespace tavelo;
using design::Design;
using design::Node;
using design::Style;
using geom::Pt;

constexpr std::string_view app_version = "0.0.0";

Design sample(int objects, int nodes) { return bench_designs::closed_paths(objects, nodes); }

long peak_kib() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

int put(const std::string& text, const char* path) {
  std::ofstream out(path, std::ios::binary);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  return out ? 0 : 1;
}

int usage() {
  std::fputs("usage: load_memory make-design OBJECTS OUT | make-unread OUT | load FILE | resave FILE OUT\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::string_view what = argv[1];
  if (what == "make-design" && argc == 4) {
    return put(tavelo::project::to_json(sample(std::atoi(argv[2]), 50), app_version).value(), argv[3]);
  }
  if (what == "make-unread") {
    // Nested arrays, numbers, objects and strings, so that skipping meets every kind of value.
    std::string text = tavelo::project::to_json(sample(2, 50), app_version).value();
    std::string junk = "\n    \"unread\": [";
    junk.reserve(250u << 20);
    while (junk.size() < (250u << 20)) junk += "[1.25,-3e7,{\"k\":\"v\"}],";
    junk += "0],";
    const std::string body = "\"design\": {";
    text.insert(text.find(body) + body.size(), junk);
    return put(text, argv[2]);
  }
  if ((what == "load" && argc == 3) || (what == "resave" && argc == 4)) {
    const std::filesystem::path file = argv[2];
    const double bytes = static_cast<double>(std::filesystem::file_size(file));
    const long before = peak_kib();
    auto loaded = tavelo::project::load(file);
    if (!loaded) {
      std::fprintf(stderr, "load failed: %s\n", loaded.error().message.c_str());
      return 1;
    }
    if (what == "resave") {
      if (auto saved = tavelo::project::save(loaded->design, argv[3], app_version); !saved) {
        std::fprintf(stderr, "save failed: %s\n", saved.error().message.c_str());
        return 1;
      }
    }
    const long after = peak_kib();
    std::printf("%s %s: file %.1f MB, objects %zu, resident peak %.1f MB before, %.1f MB after, growth %.2f x the file\n",
                argv[1], file.filename().c_str(), bytes / 1e6, loaded->design.objects.size(),
                static_cast<double>(before) * 1024 / 1e6, static_cast<double>(after) * 1024 / 1e6,
                static_cast<double>(after - before) * 1024 / bytes);
    return 0;
  }
  return usage();
}
