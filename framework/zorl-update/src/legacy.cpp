/*
 * Answers which release is current from a signed feed, asking for a new one when a day has passed
 * or the caller forces it. check_with supplies the clock to check_at, which reads the Cache, calls
 * the given getter if a check is due and keeps a new text only when verify_feed accepts it.
 * verify_feed hands the signed payload to parse_feed, where a Reader gathers type errors in one
 * flag. as_manifest then turns a release into a manifest, with the file that AppRelease::file_for
 * picks for the platform. A feed that fails a check gives an empty result with no reason attached.
 */
#include "zorl/update/legacy.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include "read.hpp"
#include "zorl/core/json.hpp"
#include "zorl/core/utf8.hpp"

namespace zorl::update::legacy {

namespace {

using core::json::Value;

constexpr std::int64_t day_seconds = 86400;

// Typed fields: a key that is present with the wrong type is an error, not a default.
// `std::nullopt` for "wrong", an empty inner value for "absent" where absence is allowed.
struct Reader {
  // Held by reference, so the JSON value must outlive the Reader.
  const Value& object;
  // Goes from true to false and never back. Callers read a group of fields first and test this
  // afterwards, so until then a value may be a mere filler.
  bool ok = true;

  const Value* at(const char* key) const {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
  }

  std::string text(const char* key, bool required) {
    const Value* v = at(key);
    if (v == nullptr) {
      // The && keeps an earlier error; !required alone would set ok back to true at the next
      // absent optional key.
      ok = ok && !required;
      return {};
    }
    if (!v->is_string()) {
      ok = false;
      return {};
    }
    return v->get<std::string>();
  }

  // Null and absent both give an empty value without an error, whereas text refuses null even for
  // an optional key.
  std::optional<std::string> text_or_null(const char* key) {
    const Value* v = at(key);
    if (v == nullptr || v->is_null()) return std::nullopt;
    if (!v->is_string()) {
      ok = false;
      return std::nullopt;
    }
    return v->get<std::string>();
  }

  // A JSON integer within the signed 64-bit range; floats such as 1.0 are refused.
  std::optional<std::int64_t> signed_value(const Value* v) {
    // The parser holds non-negative integers as unsigned, and is_number_integer is true for those
    // too, so they are tested first. 9223372036854775808 is one too large and falls through to the
    // error.
    if (v != nullptr && v->is_number_unsigned()) {
      const auto value = v->get<std::uint64_t>();
      if (value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return static_cast<std::int64_t>(value);
      }
    } else if (v != nullptr && v->is_number_integer()) {
      return v->get<std::int64_t>();
    }
    ok = false;
    return std::nullopt;
  }

  std::optional<std::uint64_t> unsigned_value(const Value* v) {
    if (v != nullptr && v->is_number_unsigned()) return v->get<std::uint64_t>();
    // A negative number is an error here; the cast alone would wrap it to a huge one.
    if (v != nullptr && v->is_number_integer() && v->get<std::int64_t>() >= 0) {
      return static_cast<std::uint64_t>(v->get<std::int64_t>());
    }
    ok = false;
    return std::nullopt;
  }

  // The 0 only fills the return value: ok is already false by then, so it must be tested before
  // the number is used.
  std::int64_t signed_required(const char* key) { return signed_value(at(key)).value_or(0); }
  std::uint64_t unsigned_required(const char* key) { return unsigned_value(at(key)).value_or(0); }

  std::optional<std::int64_t> signed_or_null(const char* key) {
    const Value* v = at(key);
    if (v == nullptr || v->is_null()) return std::nullopt;
    return signed_value(v);
  }

  // An object value; `required` false lets it be absent (but never null).
  const Value* object_value(const char* key, bool required) {
    const Value* v = at(key);
    if (v == nullptr) {
      ok = ok && !required;
      return nullptr;
    }
    if (!v->is_object()) {
      ok = false;
      return nullptr;
    }
    return v;
  }
};

// Judges presence and type only. The address, the size and the digest's form are checked in
// AppRelease::file_for.
std::optional<UpdateFile> read_file(const Value& value) {
  if (!value.is_object()) return std::nullopt;
  Reader r{value};
  UpdateFile file;
  file.url = r.text("url", true);
  file.sha256 = r.text("sha256", true);
  file.size = r.unsigned_required("size");
  if (!r.ok) return std::nullopt;
  return file;
}

std::optional<AppRelease> read_release(const Value& value) {
  Reader r{value};
  AppRelease release;
  release.version = r.text("version", true);
  release.url = r.text("url", true);
  release.notes = r.text("notes", false);
  release.date = r.text("date", false);
  release.released = r.signed_or_null("released");
  release.min_auto = r.text_or_null("min_auto");
  if (const Value* files = r.object_value("files", false)) {
    for (const auto& [platform, entry] : files->items()) {
      auto file = read_file(entry);
      // One malformed entry refuses the whole release, even if it belongs to another platform.
      if (!file) return std::nullopt;
      release.files.emplace(platform, std::move(*file));
    }
  }
  if (!r.ok) return std::nullopt;
  return release;
}

// A whole decimal number with an optional "+", as the release day's parts are written.
std::optional<std::int64_t> date_part(std::string_view part) {
  if (part.starts_with('+')) part.remove_prefix(1);
  // Digits are tested first because from_chars would accept a minus sign. +7 gives 7, while an
  // empty part, a lone + and ++7 give nothing; from_chars then catches numbers too large for 64
  // bits.
  if (part.empty() || !std::ranges::all_of(part, [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
  if (ec != std::errc{} || end != part.data() + part.size()) return std::nullopt;
  return value;
}

// Years past this lie beyond the seconds a signed 64-bit number holds.
constexpr std::int64_t max_year = 300'000'000'000;

// Days from 1970-01-01 to the given day of the proleptic Gregorian calendar; the day may
// run past its month's end, which carries into the next month. `year` is at most
// `max_year`, so nothing here overflows.
std::int64_t days_from_civil(std::int64_t year, unsigned month, unsigned day) {
  // Years are counted from March, which puts the leap day last, so January and February belong to
  // the year before. For 1970-01-01 the year becomes 1969, era 4, year_of_era 369, day_of_year 306
  // and day_of_era 135080; 4 * 146097 + 135080 - 719468 is 0.
  year -= month <= 2 ? 1 : 0;
  // Division truncates towards zero, so a negative year is lowered by 399 to round down: -1 gives
  // era -1 and year_of_era 399.
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const auto year_of_era = static_cast<unsigned>(year - era * 400);
  const unsigned day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + static_cast<std::int64_t>(day_of_era) - 719468;
}

bool is_lower_hex_digest(std::string_view text) {
  return text.size() == 64 &&
         std::ranges::all_of(text, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Bytes of a local file, refused when longer than a feed may be, like a body from the
// network.
std::optional<std::string> read_local(const std::filesystem::path& path) {
  return detail::read_at_most(path, max_feed_bytes);
}

std::optional<std::string> acceptable_text(std::optional<std::string> text) {
  if (!text || text->size() > max_feed_bytes || !core::utf8::valid(*text)) return std::nullopt;
  return text;
}

}  // namespace

// Tries the platform's own entry, then macos-universal for a macos- platform, also when the own
// entry exists but isn't acceptable. The pointer leads into files, so it holds only as long as
// that entry does.
const UpdateFile* AppRelease::file_for(std::string_view platform) const {
  const auto acceptable = [&](std::string_view word) -> const UpdateFile* {
    const auto it = files.find(std::string(word));
    if (it == files.end()) return nullptr;
    const UpdateFile& file = it->second;
    if (!allowed_url(file.url, version) || file.size == 0 || !is_lower_hex_digest(file.sha256)) return nullptr;
    return &file;
  };
  if (const UpdateFile* file = acceptable(platform)) return file;
  if (platform.starts_with("macos-")) return acceptable("macos-universal");
  return nullptr;
}

// A released value wins as it stands; otherwise the date is turned into seconds since 1970, so
// 1970-01-02 gives 86400. The day is tested against 31 only: 2024-02-31 counts as 2 March.
std::optional<std::int64_t> AppRelease::released_at() const {
  if (released) return released;
  const std::string_view text = date;
  const std::size_t first = text.find('-');
  if (first == std::string_view::npos) return std::nullopt;
  const std::size_t second = text.find('-', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const auto year = date_part(text.substr(0, first));
  const auto month = date_part(text.substr(first + 1, second - first - 1));
  const auto day = date_part(text.substr(second + 1));
  if (!year || !month || !day || *month < 1 || *month > 12 || *day < 1 || *day > 31) return std::nullopt;
  if (*year > max_year) return std::nullopt;
  const std::int64_t days = days_from_civil(*year, static_cast<unsigned>(*month), static_cast<unsigned>(*day));
  std::int64_t seconds = 0;
  // max_year keeps the count of days in range, but close to it the seconds can still be too many
  // for 64 bits.
  if (__builtin_mul_overflow(days, day_seconds, &seconds)) return std::nullopt;
  return seconds;
}

// Damage gives a default Cache, not a half-filled one, so check_at treats it like a cache that
// doesn't exist.
Cache Cache::parse(std::string_view bytes) {
  auto parsed = core::json::parse(bytes, core::json::Duplicates::Reject);
  if (!parsed || !parsed->is_object()) return {};
  Reader r{*parsed};
  Cache cache;
  cache.checked = r.signed_required("checked");
  cache.token = r.text_or_null("token");
  if (!r.ok) return {};
  return cache;
}

Cache Cache::read(const std::filesystem::path& folder) {
  // The cache holds one feed text of at most 64 KiB, escaped; a file far larger is damaged.
  const auto bytes = detail::read_at_most(folder / cache_file, 1 << 20);
  if (!bytes) return {};
  return parse(*bytes);
}

std::string Cache::text() const {
  Value value = Value::object();
  value["checked"] = checked;
  value["token"] = token ? Value(*token) : Value(nullptr);
  return core::json::write(value, core::json::Layout::Compact);
}

// A failed write isn't reported; check_at still answers from the cache it holds in memory.
void Cache::write(const std::filesystem::path& folder) const {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  std::ofstream out(folder / cache_file, std::ios::binary | std::ios::trunc);
  if (!out) return;
  out << text();
}

// A variable that is set and valid UTF-8 replaces the configured address, and the flag tells the
// caller which of the two it got.
FeedUrl feed_url_for(const LegacyConfig& config) {
  const char* value = std::getenv(std::string(config.env_var).c_str());
  if (value != nullptr && core::utf8::valid(value)) return {value, true};
  return {std::string(config.url), false};
}

std::optional<std::string> fetch(std::string_view address, const Get& http) {
  if (address.starts_with("file://")) return acceptable_text(read_local(std::string(address.substr(7))));
  if (address.find("://") == std::string_view::npos) return acceptable_text(read_local(std::string(address)));
  if (!http) return std::nullopt;
  return acceptable_text(http(address));
}

std::optional<Feed> parse_feed(std::string_view payload) {
  auto parsed = core::json::parse(payload, core::json::Duplicates::Reject);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  Reader r{*parsed};
  Feed feed;
  const std::uint64_t v = r.unsigned_required("v");
  // Tested before the cast, which would turn 4294967297 into 1, the value verify_feed accepts.
  if (v > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  feed.v = static_cast<std::uint32_t>(v);
  feed.kind = r.text("kind", true);
  feed.iat = r.signed_required("iat");
  const Value* app = r.object_value("app", true);
  if (const Value* packs = r.object_value("packs", false)) {
    for (const auto& [id, version] : packs->items()) {
      if (!version.is_string()) return std::nullopt;
      feed.packs.emplace(id, version.get<std::string>());
    }
  }
  // app must be tested before read_release dereferences it; it is null when the key is absent or
  // not an object.
  if (!r.ok || app == nullptr) return std::nullopt;
  auto release = read_release(*app);
  if (!release) return std::nullopt;
  feed.app = std::move(*release);
  return feed;
}

// Parses only what signed_payload returned for these keys. The test of kind keeps another sort of
// signed document from passing as a feed.
std::optional<Feed> verify_feed(std::string_view text, std::span<const Key> keys) {
  const auto payload = manifest::signed_payload(text, keys);
  if (!payload) return std::nullopt;
  auto feed = parse_feed(*payload);
  if (!feed || feed->v != 1 || feed->kind != "feed") return std::nullopt;
  return feed;
}

std::optional<Feed> check_at(const std::filesystem::path& folder, std::string_view address, std::span<const Key> keys,
                             bool force, const Get& get, std::int64_t now) {
  Cache cache = Cache::read(folder);
  // A damaged "checked" far in the past must not wrap around: a difference too large to
  // hold is more than a day.
  std::int64_t since = 0;
  // A check 86399 seconds old still counts; at 86400 it is stale.
  const bool stale = __builtin_sub_overflow(now, cache.checked, &since) || since > day_seconds - 1;
  // A check time in the future, as after the clock was set back, is also due; otherwise nothing
  // would be asked until that time came.
  if (force || now < cache.checked || stale) {
    std::optional<std::string> text = get ? get(address) : std::nullopt;
    // A failed request or a text that doesn't verify leaves the last accepted one in place.
    if (text && verify_feed(*text, keys)) cache.token = std::move(*text);
    // A failed attempt waits a day too, unless the person asks again.
    cache.checked = now;
    cache.write(folder);
  }
  if (!cache.token) return std::nullopt;
  // Checked again each time, so a change of keys counts at once.
  return verify_feed(*cache.token, keys);
}

std::optional<Feed> check_with(const std::filesystem::path& folder, std::string_view address, std::span<const Key> keys,
                               bool force, const Get& get) {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  // A clock set before 1970 counts as 0.
  const std::int64_t now = std::max<std::int64_t>(
      0, std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count());
  return check_at(folder, address, keys, force, get, now);
}

// The address must go on past the downloads prefix, the version and a slash, so the bare folder
// and another version's files are refused. Two dots in a row are refused after the scheme, which
// rules out plain .. segments but also a name such as a..b.
bool allowed_url(std::string_view address, std::string_view version) {
  const std::string prefix = std::string(cfg().downloads) + std::string(version) + "/";
  if (!address.starts_with(prefix) || address.size() <= prefix.size()) return false;
  const std::size_t scheme = address.find("://");
  const std::string_view rest = scheme == std::string_view::npos ? address : address.substr(scheme + 3);
  return rest.find("..") == std::string_view::npos;
}

manifest::Manifest as_manifest(const AppRelease& release, std::string_view channel, std::string_view platform) {
  manifest::Manifest m;
  m.version = release.version;
  // An unknown release date becomes the largest 64-bit value, which sorts after all known dates.
  m.date = release.released_at().value_or(std::numeric_limits<std::int64_t>::max());
  m.channel = std::string(channel);
  m.platform = std::string(platform);
  // Without an acceptable file the manifest carries the release's own url and leaves size and
  // sha256 as Manifest starts them.
  if (const UpdateFile* file = release.file_for(platform)) {
    m.url = file->url;
    m.size = file->size;
    m.sha256 = file->sha256;
  } else {
    m.url = release.url;
  }
  m.notes = release.notes;
  m.min_auto = release.min_auto;
  return m;
}

}  // namespace zorl::update::legacy
