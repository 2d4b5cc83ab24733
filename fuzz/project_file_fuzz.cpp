// Fuzz target of the design files on disk: the input is written to a file, opened with
// `tavelo::project::load`, saved with `tavelo::project::save` to another file and opened again. What
// loads must save; the saved file must load to the same design, hold exactly the text
// `to_json` gives, and the input file must be left as it was. A crash, hang, sanitizer
// report, unbounded allocation or a broken round trip is a finding.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>

#include "design_fuzz.hpp"

namespace {

namespace fs = std::filesystem;
namespace project = tavelo::project;

// One scratch folder per fuzzing process, under TMPDIR (run.sh points it at a memory
// file system, where the atomic write's fsync costs nothing).
struct Scratch {
  fs::path dir;
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "tavelo-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) __builtin_trap();
    dir = pattern;
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

const Scratch& scratch() {
  static const Scratch s;
  return s;
}

std::string read_back(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const fs::path in = scratch().dir / "in.tavel";
  const fs::path out = scratch().dir / "out.tavel";
  {
    std::ofstream file(in, std::ios::binary | std::ios::trunc);
    file.write(input.data(), static_cast<std::streamsize>(input.size()));
    check(file.good());
  }

  const auto loaded = tavelo::project::load(in);
  check(read_back(in) == input);  // a load never changes the file
  if (!loaded) {
    check(!loaded.error().message.empty());
    return 0;
  }
  const auto saved = tavelo::project::save(loaded->design, out, tavelo::fuzz::app_version);
  check(saved.has_value());
  const std::string written = read_back(out);
  const auto text = tavelo::project::to_json(loaded->design, tavelo::fuzz::app_version);
  check(text.has_value() && *text == written);

  const auto again = tavelo::project::load(out);
  check(again.has_value());
  check(!again->upgraded && again->format == tavelo::project::version_for(again->design));
  check(!again->source);
  check(again->design == loaded->design);
  return 0;
}
