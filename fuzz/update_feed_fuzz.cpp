// Fuzz target of the signed update feed. The input is read three ways: as a whole feed
// document, as one entry's text, and as a payload that the target signs itself with a key
// made at start-up, so the field checks behind the signature are reached too. Whatever
// passes must keep the promises the updater relies on: addresses under the downloads
// address, 64-character digests, parsable release versions, releases newest first with
// no repeated text, packs one per id in id order with a size.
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
#include "zorl/update/manifest.hpp"
#include "zorl/update/update.hpp"

namespace manifest = zorl::update::manifest;
namespace json = zorl::core::json;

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

// A key made for this process only; the payloads name it with the kid "fz".
struct Signing {
  zorl::update::test_signing::Signer signer;
  std::vector<zorl::update::Key> keys{signer.key("fz")};
};

void check_release(const manifest::Manifest& m) {
  check(m.url.starts_with(downloads));
  check(m.url.starts_with(std::string(downloads) + m.version + "/"));
  check(m.sha256.size() == 64);
  check(zorl::update::version(m.version).has_value());
}

void check_pack(const manifest::PackManifest& p) {
  check(p.url.starts_with(std::string(downloads) + "packs/" + p.id + "/" + p.version + "/"));
  check(p.sha256.size() == 64);
  check(p.size != 0);
}

void check_feed(const json::Value& feed, const Signing& signing) {
  const auto releases = manifest::read_feed(feed, signing.keys, "stable", "linux-x64");
  for (std::size_t i = 0; i < releases.size(); ++i) {
    check_release(releases[i]);
    check(releases[i].channel == "stable" && releases[i].platform == "linux-x64");
    if (i > 0) {
      check(releases[i - 1].version != releases[i].version);
      check(!zorl::update::newer(releases[i].version, releases[i - 1].version));
    }
  }
  if (const auto* offer = manifest::newest(releases, "0.0.1", "")) check_release(*offer);
  const auto packs = manifest::read_packs(feed, signing.keys);
  for (std::size_t i = 0; i < packs.size(); ++i) {
    check_pack(packs[i]);
    if (i > 0) check(packs[i - 1].id < packs[i].id);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Signing signing;
  zorl::update::install(fuzz_config);
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  // The input as the feed document the fetcher parsed.
  if (auto feed = json::parse(text, json::Duplicates::KeepLast)) check_feed(*feed, signing);

  // The input as one entry: it names no signature the key made, so nothing passes.
  check(!manifest::signed_payload(text, signing.keys));

  // The input as a payload signed with the process's key.
  const std::string entry = signing.signer.entry(text);
  if (const auto payload = manifest::signed_payload(entry, signing.keys)) check(*payload == text);
  if (const auto m = manifest::verify(entry, signing.keys)) check_release(*m);
  if (const auto p = manifest::verify_pack(entry, signing.keys)) check_pack(*p);
  const json::Value feed = {{"releases", {entry, entry}}, {"packs", {entry, entry}}};
  check_feed(feed, signing);
  return 0;
}
