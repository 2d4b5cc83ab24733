// Fuzz target of the person's update switches file, "update-settings.json": arbitrary
// bytes as the file in a folder of the target's own. Whatever the bytes, loading gives
// settings, and each switch is either the file's or the configuration's default: reading
// the same bytes with other defaults changes only the switches the file did not give.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include "check.hpp"
#include "zorl/core/utf8.hpp"
#include "zorl/product/product.hpp"
#include "zorl/update/update.hpp"

namespace {

using zorl::update::Settings;

constexpr zorl::product::Product fuzz_product{
    .support = "help@example.org",
    .name = "Fuzz",
    .slug = "fuzz",
    .app_id = "org.example.fuzz",
    .env_prefix = "FUZZ_",
    .extensions = {},
    .version = "1.0.0",
    .maker = "Example",
    .data = {},
    .accent = std::nullopt,
};

constexpr Settings usual{true, false, false};
constexpr Settings opposite{false, true, true};

const zorl::update::Config fuzz_config{
    .product = fuzz_product, .helper = std::nullopt, .installer = std::nullopt, .defaults = usual};

// The target's own folder, removed when the run ends.
struct Folder {
  std::filesystem::path path = std::filesystem::temp_directory_path() /
                               ("update-settings-fuzz-" + std::to_string(::getpid()));
  Folder() { std::filesystem::create_directories(path); }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

const std::filesystem::path& folder() {
  static const Folder made;
  return made.path;
}

bool same_or_defaults(bool a, bool b, bool default_a, bool default_b) {
  return a == b || (a == default_a && b == default_b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zorl::update::install(fuzz_config);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out(folder() / "update-settings.json", std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  const Settings loaded = Settings::load(folder());
  const Settings parsed = Settings::parse(bytes, usual);
  check(loaded == (zorl::core::utf8::valid(bytes) ? parsed : usual));

  const Settings other = Settings::parse(bytes, opposite);
  check(same_or_defaults(parsed.auto_check, other.auto_check, usual.auto_check, opposite.auto_check));
  check(same_or_defaults(parsed.auto_download, other.auto_download, usual.auto_download, opposite.auto_download));
  check(same_or_defaults(parsed.install_on_quit, other.install_on_quit, usual.install_on_quit, opposite.install_on_quit));
  return 0;
}
