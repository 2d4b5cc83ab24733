// The signed update feed turned into trusted records: one release or add-on pack per
// entry whose Ed25519 signature and fields check out, the order releases are offered in,
// and the release to offer. Every function is pure apart from reading the installed
// update configuration; an entry that fails a check is dropped without a word.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zorl/core/json.hpp"
#include "zorl/update/update.hpp"

namespace zorl::update::manifest {

struct Manifest {
  std::string version;    // "major.minor.patch"
  std::int64_t date = 0;  // release time, seconds since 1970 (UTC)
  std::string channel;
  std::string platform;
  std::string url;
  std::uint64_t size = 0;  // bytes of the download
  std::string sha256;
  std::string min_os;
  std::string notes;  // release notes as shown to the person; may be empty
  std::optional<std::string> min_auto;
  friend bool operator==(const Manifest&, const Manifest&) = default;
};

// One add-on pack as the feed describes it, once its signature has been checked.
struct PackManifest {
  std::string id;
  std::string version;
  std::string url;
  std::string sha256;      // 64 lowercase hexadecimal digits
  std::uint64_t size = 0;  // bytes of the download, never 0
  friend bool operator==(const PackManifest&, const PackManifest&) = default;
};

// Strict base64url without padding: only the URL-safe alphabet, no length of 4k+1 and
// zero unused bits in the last character, so each byte string has one accepted text.
std::optional<std::string> decode_base64url(std::string_view text);

// Strict Ed25519: RFC 8032 verification that also refuses small-order public keys and
// small-order signature points, and public keys that are not valid points.
bool verify_signature(std::string_view message, std::span<const std::uint8_t, 64> signature,
                      const std::array<std::uint8_t, 32>& public_key);

// The decoded payload of a signed entry ("<payload>.<signature>", both base64url, white
// space around allowed) when the first key whose id is the payload's "kid" verifies the
// signature over the payload's base64url text as transmitted.
std::optional<std::string> signed_payload(std::string_view entry, std::span<const Key> keys);

// A release entry that verifies and whose fields check out; its download address must lie
// directly in its own version's folder under the configuration's downloads address.
std::optional<Manifest> verify(std::string_view entry, std::span<const Key> keys);

// A pack entry that verifies and whose fields check out; its address must be
// "<downloads>packs/<id>/<version>/<file>" with safe names throughout.
std::optional<PackManifest> verify_pack(std::string_view entry, std::span<const Key> keys);

// The verified releases of the feed's "releases" for exactly this channel and platform,
// newest first without repeated version texts.
std::vector<Manifest> read_feed(const core::json::Value& feed, std::span<const Key> keys, std::string_view channel,
                                std::string_view platform);

// The verified packs of the feed's "packs": one per id (the loosely newest version, the
// earliest on a tie), ordered by id.
std::vector<PackManifest> read_packs(const core::json::Value& feed, std::span<const Key> keys);

// Highest version first (stable; versions that do not parse last), then drops each
// release whose version text repeats the one just before it.
void sort_newest_first(std::vector<Manifest>& releases);

// The release to offer: the greatest version newer than `current` (the later one on a
// tie), or none when there is none or that release's version is `skip`.
const Manifest* newest(std::span<const Manifest> releases, std::string_view current, std::string_view skip);

}  // namespace zorl::update::manifest
