// Fuzz target of the legacy update feed and its cache. The input is read as the cache
// file "updates.json", as a feed payload, and as a payload the target signs itself with a
// key made at start-up, so the checks behind the signature are reached too. What comes
// out must keep the promises the updater relies on: a cache reads back as written, a
// platform's file lies in its version's folder under the downloads address with a size
// and a lowercase digest, and only a feed of the first format with kind "feed" verifies.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>
#include <sodium.h>

#include "check.hpp"
#include "signing.hpp"
#include "zorl/core/json.hpp"
#include "zorl/product/product.hpp"
#include "zorl/update/legacy.hpp"
#include "zorl/update/update.hpp"

namespace legacy = zorl::update::legacy;

namespace {

constexpr std::string_view downloads = "https://dl.example.org/";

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

const zorl::update::Config fuzz_config{.product = fuzz_product,
                                       .helper = std::nullopt,
                                       .installer = std::nullopt,
                                       .defaults = {},
                                       .keys = {},
                                       .downloads = downloads};

constexpr std::string_view platforms[] = {"linux-x64",     "windows-x64",     "macos-x86_64",
                                          "macos-aarch64", "macos-universal", "other"};

// A key made for this process only; the payloads name it with the kid "fz".
struct Signing {
  zorl::update::test_signing::Signer signer;
  std::vector<zorl::update::Key> keys{signer.key("fz")};
};

bool lower_hex_digest(std::string_view text) {
  if (text.size() != 64) return false;
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

void check_release(const legacy::AppRelease& release) {
  if (const auto at = release.released_at(); at && !release.released) check(*at % 86400 == 0);
  for (const std::string_view platform : platforms) {
    const legacy::UpdateFile* file = release.file_for(platform);
    const auto m = legacy::as_manifest(release, "stable", platform);
    check(m.version == release.version && m.platform == platform && m.notes == release.notes);
    if (file == nullptr) {
      check(m.url == release.url && m.size == 0 && m.sha256.empty());
      continue;
    }
    const std::string prefix = std::string(downloads) + release.version + "/";
    check(file->url.starts_with(prefix) && file->url.size() > prefix.size());
    check(file->url.substr(8).find("..") == std::string::npos);
    check(file->size != 0 && lower_hex_digest(file->sha256));
    check(m.url == file->url && m.size == file->size && m.sha256 == file->sha256);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Signing signing;
  zorl::update::install(fuzz_config);
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  // The input as the cache file: what it gives is written back the same.
  const legacy::Cache cache = legacy::Cache::parse(text);
  check(legacy::Cache::parse(cache.text()) == cache);
  if (cache.token) check(legacy::Cache::parse(cache.text()).token == cache.token);

  // The input as a payload, unsigned: it never verifies as a feed text.
  check(!legacy::verify_feed(text, signing.keys));
  const auto parsed = legacy::parse_feed(text);
  if (parsed) check_release(parsed->app);

  // The input as a payload signed with the process's key.
  const std::string feed_text = signing.signer.entry(text);
  const auto verified = legacy::verify_feed(feed_text, signing.keys);
  if (verified) {
    check(verified->v == 1 && verified->kind == "feed");
    check(parsed && *parsed == *verified);
    check_release(verified->app);
  } else if (parsed && parsed->v == 1 && parsed->kind == "feed") {
    // A feed of the first format is refused only when it names another key.
    const auto object = zorl::core::json::parse(text);
    check(object && object->is_object());
    const auto kid = object->find("kid");
    check(kid == object->end() || !kid->is_string() || kid->get<std::string>() != "fz");
  }
  return 0;
}
