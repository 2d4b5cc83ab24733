#include "zorl/update/manifest.hpp"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <map>
#include <utility>

#include <nlohmann/json.hpp>
#include <sodium.h>

#include "space.hpp"

namespace zorl::update::manifest {

namespace {

using core::json::Value;

// -1 for a character outside the URL-safe alphabet.
int sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '-') return 62;
  if (c == '_') return 63;
  return -1;
}

bool sodium_ready() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// Payload fields, read with the types the feed promises; a wrong type is no value.
std::optional<std::string> text_field(const Value& payload, const char* key) {
  const auto at = payload.find(key);
  if (at == payload.end() || !at->is_string()) return std::nullopt;
  return at->get<std::string>();
}

std::optional<std::uint64_t> unsigned_field(const Value& payload, const char* key) {
  const auto at = payload.find(key);
  if (at == payload.end()) return std::nullopt;
  if (at->is_number_unsigned()) return at->get<std::uint64_t>();
  // A negative integer, or -0, arrives as a signed one.
  if (at->is_number_integer() && at->get<std::int64_t>() >= 0)
    return static_cast<std::uint64_t>(at->get<std::int64_t>());
  return std::nullopt;
}

std::optional<std::int64_t> signed_field(const Value& payload, const char* key) {
  const auto at = payload.find(key);
  if (at == payload.end()) return std::nullopt;
  if (at->is_number_unsigned()) {
    const auto value = at->get<std::uint64_t>();
    if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(value);
  }
  if (at->is_number_integer()) return at->get<std::int64_t>();
  return std::nullopt;
}

// The payload object, with no key given twice and nothing but white space after it.
std::optional<Value> payload_object(std::string_view bytes) {
  auto parsed = core::json::parse(bytes, core::json::Duplicates::Reject);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  return std::move(*parsed);
}

// The envelope's "v" and "kind": v an unsigned 32-bit integer equal to 1.
bool envelope_is(const Value& payload, std::string_view kind) {
  const auto v = unsigned_field(payload, "v");
  const auto k = text_field(payload, "kind");
  return v && *v <= std::numeric_limits<std::uint32_t>::max() && *v == 1 && k && *k == kind;
}

bool is_safe_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
}

// A pack id, version or file name: non-empty, safe characters only, no "..", no leading ".".
bool is_safe_name(std::string_view name) {
  return !name.empty() && !name.starts_with('.') && name.find("..") == std::string_view::npos &&
         std::ranges::all_of(name, is_safe_char);
}

bool is_lower_hex(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// What follows `prefix` in `text`, when `text` starts with it.
std::optional<std::string_view> after(std::string_view text, std::string_view prefix) {
  if (!text.starts_with(prefix)) return std::nullopt;
  return text.substr(prefix.size());
}

template <class Record>
std::vector<Record> entries(const Value& feed, const char* key, auto&& read) {
  std::vector<Record> out;
  if (!feed.is_object()) return out;
  const auto at = feed.find(key);
  if (at == feed.end() || !at->is_array()) return out;
  for (const Value& element : *at) {
    if (!element.is_string()) continue;
    if (auto record = read(element.get_ref<const std::string&>())) out.push_back(std::move(*record));
  }
  return out;
}

}  // namespace

std::optional<std::string> decode_base64url(std::string_view text) {
  if (text.size() % 4 == 1) return std::nullopt;
  std::string out;
  out.reserve(text.size() * 3 / 4);
  std::uint32_t bits = 0;
  int held = 0;
  for (const char c : text) {
    const int value = sextet(c);
    if (value < 0) return std::nullopt;
    bits = (bits << 6) | static_cast<std::uint32_t>(value);
    held += 6;
    if (held >= 8) {
      held -= 8;
      out.push_back(static_cast<char>((bits >> held) & 0xffu));
    }
  }
  // The bits left over after the last whole byte must be zero, else two texts would
  // decode to the same bytes.
  if ((bits & ((1u << held) - 1u)) != 0) return std::nullopt;
  return out;
}

bool verify_signature(std::string_view message, std::span<const std::uint8_t, 64> signature,
                      const std::array<std::uint8_t, 32>& public_key) {
  if (!sodium_ready()) return false;
  // libsodium's verification refuses non-canonical S, small-order R and small-order or
  // non-canonical keys; the point check also refuses keys off the curve.
  if (crypto_core_ed25519_is_valid_point(public_key.data()) != 1) return false;
  return crypto_sign_verify_detached(signature.data(), reinterpret_cast<const unsigned char*>(message.data()),
                                     message.size(), public_key.data()) == 0;
}

namespace {

// A checked entry: its payload's bytes and the object they hold, read once for the key id
// and for the fields.
struct Checked {
  std::string payload;
  Value object;
};

std::optional<Checked> checked(std::string_view entry, std::span<const Key> keys) {
  entry = detail::trim_space(entry);
  const std::size_t dot = entry.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  const std::string_view payload_text = entry.substr(0, dot);
  auto payload = decode_base64url(payload_text);
  if (!payload) return std::nullopt;
  auto object = payload_object(*payload);
  if (!object) return std::nullopt;
  const auto kid = text_field(*object, "kid");
  if (!kid) return std::nullopt;
  // Only the first key with the id is tried, so a second key under the same id can
  // never widen what verifies.
  const auto key = std::ranges::find_if(keys, [&](const Key& k) { return k.id == *kid; });
  if (key == keys.end()) return std::nullopt;
  const auto signature = decode_base64url(entry.substr(dot + 1));
  if (!signature || signature->size() != 64) return std::nullopt;
  std::array<std::uint8_t, 64> sig{};
  std::ranges::copy(*signature, reinterpret_cast<char*>(sig.data()));
  // The signature covers the characters as transmitted, not the decoded JSON.
  if (!verify_signature(payload_text, sig, key->public_key)) return std::nullopt;
  return Checked{std::move(*payload), std::move(*object)};
}

}  // namespace

std::optional<std::string> signed_payload(std::string_view entry, std::span<const Key> keys) {
  auto c = checked(entry, keys);
  if (!c) return std::nullopt;
  return std::move(c->payload);
}

std::optional<Manifest> verify(std::string_view entry, std::span<const Key> keys) {
  // Read first, so that a call before the configuration is installed always stops.
  const std::string_view downloads = cfg().downloads;
  const auto c = checked(entry, keys);
  if (!c) return std::nullopt;
  const Value& p = c->object;
  Manifest m;
  const auto version_text = text_field(p, "version");
  const auto date = signed_field(p, "date");
  const auto channel = text_field(p, "channel");
  const auto platform = text_field(p, "platform");
  const auto url = text_field(p, "url");
  const auto size = unsigned_field(p, "size");
  const auto sha256 = text_field(p, "sha256");
  const auto min_os = text_field(p, "min_os");
  if (!version_text || !date || !channel || !platform || !url || !size || !sha256 || !min_os) return std::nullopt;
  if (p.contains("notes")) {
    auto notes = text_field(p, "notes");
    if (!notes) return std::nullopt;
    m.notes = std::move(*notes);
  }
  if (const auto at = p.find("min_auto"); at != p.end() && !at->is_null()) {
    if (!at->is_string()) return std::nullopt;
    m.min_auto = at->get<std::string>();
  }
  const auto in_folder = after(*url, downloads).and_then([&](std::string_view rest) {
    return after(rest, *version_text).and_then([](std::string_view r) { return after(r, "/"); });
  });
  if (!in_folder || in_folder->empty() || in_folder->find('/') != std::string_view::npos ||
      in_folder->find("..") != std::string_view::npos) {
    return std::nullopt;
  }
  if (!envelope_is(p, "release") || !version(*version_text) || sha256->size() != 64) return std::nullopt;
  m.version = *version_text;
  m.date = *date;
  m.channel = *channel;
  m.platform = *platform;
  m.url = *url;
  m.size = *size;
  m.sha256 = *sha256;
  m.min_os = *min_os;
  return m;
}

std::optional<PackManifest> verify_pack(std::string_view entry, std::span<const Key> keys) {
  const std::string_view downloads = cfg().downloads;
  const auto c = checked(entry, keys);
  if (!c) return std::nullopt;
  const Value& p = c->object;
  auto id = text_field(p, "id");
  auto version_text = text_field(p, "version");
  auto url = text_field(p, "url");
  auto sha256 = text_field(p, "sha256");
  const auto size = unsigned_field(p, "size");
  if (!id || !version_text || !url || !sha256 || !size) return std::nullopt;
  const std::string folder = std::string(downloads) + "packs/" + *id + "/" + *version_text + "/";
  const auto file = after(*url, folder);
  if (!file || !is_safe_name(*file)) return std::nullopt;
  if (sha256->size() != 64 || !is_lower_hex(*sha256)) return std::nullopt;
  if (!envelope_is(p, "pack")) return std::nullopt;
  if (!is_safe_name(*id) || !is_safe_name(*version_text) || *size == 0) return std::nullopt;
  return PackManifest{std::move(*id), std::move(*version_text), std::move(*url), std::move(*sha256), *size};
}

std::vector<Manifest> read_feed(const Value& feed, std::span<const Key> keys, std::string_view channel,
                                std::string_view platform) {
  auto releases = entries<Manifest>(feed, "releases", [&](std::string_view entry) {
    auto m = verify(entry, keys);
    return m && m->channel == channel && m->platform == platform ? m : std::nullopt;
  });
  sort_newest_first(releases);
  return releases;
}

std::vector<PackManifest> read_packs(const Value& feed, std::span<const Key> keys) {
  std::map<std::string, PackManifest, std::less<>> kept;
  for (PackManifest& pack :
       entries<PackManifest>(feed, "packs", [&](std::string_view entry) { return verify_pack(entry, keys); })) {
    const auto at = kept.find(pack.id);
    if (at == kept.end()) {
      std::string id = pack.id;
      kept.emplace(std::move(id), std::move(pack));
    } else if (newer_loose(pack.version, at->second.version)) {
      at->second = std::move(pack);
    }
  }
  std::vector<PackManifest> out;
  out.reserve(kept.size());
  for (auto& [id, pack] : kept) out.push_back(std::move(pack));
  return out;
}

void sort_newest_first(std::vector<Manifest>& releases) {
  std::vector<std::pair<std::optional<Version>, Manifest>> keyed;
  keyed.reserve(releases.size());
  for (Manifest& m : releases) {
    auto key = version(m.version);
    keyed.emplace_back(key, std::move(m));
  }
  // An absent key compares below every version, so those releases end up last.
  std::ranges::stable_sort(keyed, [](const auto& a, const auto& b) { return a.first > b.first; });
  releases.clear();
  for (auto& [key, m] : keyed) {
    if (!releases.empty() && releases.back().version == m.version) continue;
    releases.push_back(std::move(m));
  }
}

const Manifest* newest(std::span<const Manifest> releases, std::string_view current, std::string_view skip) {
  const auto now = version(current);
  if (!now) return nullptr;
  const Manifest* best = nullptr;
  std::optional<Version> best_version;
  for (const Manifest& m : releases) {
    const auto v = version(m.version);
    if (!v || *v <= *now) continue;
    // ">=" so that on equal versions the later release wins.
    if (!best || *v >= *best_version) {
      best = &m;
      best_version = v;
    }
  }
  if (best == nullptr || best->version == skip) return nullptr;
  return best;
}

}  // namespace zorl::update::manifest
