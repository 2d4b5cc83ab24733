// Fuzz target of the hand-over record "pending.json": the input is the file's bytes. The
// reader must never crash or hang, and whatever it accepts must survive being written
// and read again unchanged (a record the new copy writes is one it can read back), and
// forgetting that record's version must delete the file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "check.hpp"
#include "zorl/product/product.hpp"
#include "zorl/update/helper.hpp"
#include "zorl/update/update.hpp"

namespace helper = zorl::update::helper;
namespace fs = std::filesystem;

namespace {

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

const zorl::update::Config fuzz_config{
    .product = fuzz_product, .helper = std::nullopt, .installer = std::nullopt, .defaults = {}};

// Two data folders of this process: one for the input, one for the record written back.
struct Folders {
  fs::path input;
  fs::path again;
  Folders() {
    zorl::update::install(fuzz_config);
    std::string pattern = (fs::temp_directory_path() / "update-pending-fuzz-XXXXXX").string();
    check(::mkdtemp(pattern.data()) != nullptr);
    input = fs::path(pattern) / "input";
    again = fs::path(pattern) / "again";
    fs::create_directories(input / "Updates");
    fs::create_directories(again / "Updates");
  }
  ~Folders() {
    std::error_code ec;
    fs::remove_all(input.parent_path(), ec);
  }
  static const Folders& folders();
};

const Folders& Folders::folders() {
  static const Folders f;
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Folders& f = Folders::folders();
  {
    std::ofstream out(helper::pending_path(f.input), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const std::optional<helper::Pending> record = helper::read_pending(f.input);
  if (!record) return 0;
  check(helper::write_pending(f.again, *record).has_value());
  check(helper::read_pending(f.again) == record);
  helper::forget_pending(f.again, record->version);
  check(!fs::exists(helper::pending_path(f.again)));
  return 0;
}
