// Reading the signed update feed: every entry costs one strict Ed25519 verification and
// one payload parse, so a check of a feed of 1000 releases grows with the entry count.
#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <sodium.h>

#include "zorl/core/json.hpp"
#include "zorl/product/product.hpp"
#include "zorl/update/manifest.hpp"
#include "zorl/update/update.hpp"

namespace {

namespace manifest = zorl::update::manifest;

constexpr zorl::product::Product bench_product{
    .support = "help@example.org",
    .name = "Bench",
    .slug = "bench",
    .app_id = "org.example.bench",
    .env_prefix = "BENCH_",
    .extensions = {},
    .version = "1.0.0",
    .maker = "Example",
    .data = {},
    .accent = std::nullopt,
};

const zorl::update::Config bench_config{.product = bench_product,
                                        .helper = std::nullopt,
                                        .installer = std::nullopt,
                                        .defaults = {},
                                        .keys = {},
                                        .downloads = "https://dl.example.org/"};

// Gives the unpadded URL-safe form. The encoded length counts the terminating zero that libsodium
// writes, so returning the buffer as a C string drops exactly that byte: a 64-byte signature needs
// 87 bytes of buffer and comes back as 86 characters.
std::string base64url(const std::string& bytes) {
  std::vector<char> out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING));
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  return out.data();
}

// A feed of `count` releases of distinct versions, signed with a key made for the run.
struct SignedFeed {
  std::vector<zorl::update::Key> keys;
  zorl::core::json::Value document;
  explicit SignedFeed(int count) {
    // libsodium has to be initialised before the key pair is made; a result of 1 means it already
    // was, so only a negative one stops the run.
    if (sodium_init() < 0) std::abort();
    zorl::update::Key key{.id = "k1", .public_key = {}};
    unsigned char secret[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(key.public_key.data(), secret);
    keys.push_back(key);
    document = {{"releases", zorl::core::json::Value::array()}};
    for (int i = 0; i < count; ++i) {
      // The last part is the index itself, which keeps versions distinct although the middle part
      // wraps: 96 gives 1.96.96, 97 gives 1.0.97. The feed is therefore not in version order.
      const std::string version = "1." + std::to_string(i % 97) + "." + std::to_string(i);
      // The kid repeats the id of the key above, and channel and platform repeat what BM_ReadFeed
      // asks for, so that all the entries count towards its size check.
      const std::string payload = base64url(
          R"({"kid":"k1","v":1,"kind":"release","version":")" + version +
          R"(","date":1700000000,"channel":"stable","platform":"linux-x64","url":"https://dl.example.org/)" + version +
          R"(/tavelo.tar.gz","size":48000000,"sha256":")" + std::string(64, 'a') +
          R"(","min_os":"12","notes":"Faster fills and a new lettering sheet."})");
      unsigned char sig[crypto_sign_BYTES];
      // The signature covers the encoded text, not the JSON beneath it, so the payload must go
      // into the entry unchanged.
      crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(payload.data()), payload.size(), secret);
      document["releases"].push_back(payload + "." + base64url(std::string(reinterpret_cast<char*>(sig), sizeof sig)));
    }
  }
};

void BM_ReadFeed(benchmark::State& state) {
  zorl::update::install(bench_config);
  // Key making and signing happen here, outside the timed loop.
  const SignedFeed feed(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto releases = manifest::read_feed(feed.document, feed.keys, "stable", "linux-x64");
    // A dropped entry would leave less work to time, so a short result is reported as an error
    // instead of a figure.
    if (releases.size() != static_cast<std::size_t>(state.range(0))) state.SkipWithError("an entry did not verify");
    benchmark::DoNotOptimize(releases);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadFeed)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
