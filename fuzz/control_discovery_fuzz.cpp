// Fuzz target of the discovery file current.json as a client finds it: the bytes written
// to a file, read back under the small-file limit, parsed and turned into the record. A
// crash or sanitizer report is a finding, and so is a file past the limit or not UTF-8 that
// reads, a record whose port is 0, or one that does not come back from its own JSON.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "check.hpp"
#include "zorl/control/auth.hpp"
#include "zorl/core/json.hpp"
#include "zorl/core/utf8.hpp"

namespace auth = zorl::control::auth;
namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One folder per run, removed when the run ends.
  static const struct Folder {
    fs::path path = fs::temp_directory_path() / ("control-discovery-fuzz-" + std::to_string(::getpid()));
    Folder() { fs::create_directories(path); }
    ~Folder() {
      std::error_code ignored;
      fs::remove_all(path, ignored);
    }
  } run;
  const fs::path& folder = run.path;
  const auth::Files files{folder};
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out(files.discovery(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  const auto text = auth::read_small(files.discovery());
  if (size > auth::small_file_limit || !zorl::core::utf8::valid(bytes)) {
    check(!text);
  } else {
    check(text && *text == bytes);
  }
  const auto token = auth::read_token(files.discovery());
  if (token) check(!token->empty() && text);
  const auto found = auth::read_discovery(files);
  if (found) {
    check(text.has_value());
    check(found->port != 0);
    const auto back = auth::Discovery::from_json(found->to_json());
    check(back && *back == *found);
  }
  // The same bytes as a value parsed before, with any shape.
  if (auto v = zorl::core::json::parse(bytes, zorl::core::json::Duplicates::KeepLast)) {
    if (auto d = auth::Discovery::from_json(*v)) check(d->port != 0);
  }
  return 0;
}
