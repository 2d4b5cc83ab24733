// Signed feed entries for the tests and fuzz targets, made with a key pair of the run's own:
// no private key lives in the repository. The base64url encoder is written from the
// alphabet table rather than shared with the decoder under test.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include <sodium.h>

#include "zorl/update/update.hpp"

namespace zorl::update::test_signing {

// Base64url without padding.
inline std::string encode_base64url(std::string_view bytes) {
  static constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  std::uint32_t bits = 0;
  int held = 0;
  for (const char c : bytes) {
    bits = (bits << 8) | static_cast<std::uint8_t>(c);
    held += 8;
    while (held >= 6) {
      held -= 6;
      out.push_back(alphabet[(bits >> held) & 63u]);
    }
  }
  if (held > 0) out.push_back(alphabet[(bits << (6 - held)) & 63u]);
  return out;
}

struct Signer {
  std::array<std::uint8_t, crypto_sign_PUBLICKEYBYTES> public_key{};
  std::array<std::uint8_t, crypto_sign_SECRETKEYBYTES> secret_key{};

  Signer() {
    if (sodium_init() < 0) std::abort();
    crypto_sign_keypair(public_key.data(), secret_key.data());
  }
  // The raw 64-byte signature over `text`.
  std::string sign(std::string_view text) const {
    std::array<std::uint8_t, crypto_sign_BYTES> sig{};
    crypto_sign_detached(sig.data(), nullptr, reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                         secret_key.data());
    return {sig.begin(), sig.end()};
  }
  // A feed entry: the payload's base64url, ".", the signature over that text.
  std::string entry(std::string_view payload_json) const {
    const std::string payload = encode_base64url(payload_json);
    return payload + "." + encode_base64url(sign(payload));
  }
  Key key(std::string id) const { return Key{std::move(id), public_key}; }
};

}  // namespace zorl::update::test_signing
