// The older release feed: one signed text naming the newest release for every platform,
// fetched at most once a day and kept in "updates.json" between fetches. A release found
// there becomes a `Manifest` the updater offers beside those of the current feed. Nothing
// here reports a message: every failure ends in no feed or in the copy kept before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "zorl/update/manifest.hpp"
#include "zorl/update/update.hpp"

namespace zorl::update::legacy {

// One platform's download.
struct UpdateFile {
  std::string url;
  std::string sha256;  // 64 lowercase hexadecimal digits when acceptable
  std::uint64_t size = 0;
  friend bool operator==(const UpdateFile&, const UpdateFile&) = default;
};

// The newest release of the application as the feed describes it.
struct AppRelease {
  std::string version;
  std::string url;  // used when no acceptable file is listed for the platform
  std::string notes;
  std::string date;                         // "year-month-day"
  std::optional<std::int64_t> released;     // seconds since 1970 (UTC); wins over `date`
  std::map<std::string, UpdateFile> files;  // by platform word
  std::optional<std::string> min_auto;
  friend bool operator==(const AppRelease&, const AppRelease&) = default;

  // The acceptable file for `platform`; a Mac platform falls back to "macos-universal".
  const UpdateFile* file_for(std::string_view platform) const;
  // `released`, else midnight UTC at the start of `date`'s day; none when neither works.
  std::optional<std::int64_t> released_at() const;
};

// The signed feed's payload.
struct Feed {
  std::uint32_t v = 0;
  std::string kind;
  std::int64_t iat = 0;
  AppRelease app;
  std::map<std::string, std::string> packs;
  friend bool operator==(const Feed&, const Feed&) = default;
};

// "updates.json" in the data folder: when the feed was last asked for, and the last
// fetched text that verified, exactly as it came.
struct Cache {
  std::int64_t checked = 0;
  std::optional<std::string> token;
  friend bool operator==(const Cache&, const Cache&) = default;

  // The cache in `folder`; a missing, unreadable or damaged file is checked 0, no token.
  static Cache read(const std::filesystem::path& folder);
  // The same reading on the file's bytes.
  static Cache parse(std::string_view bytes);
  // The compact JSON text stored: {"checked":…,"token":…}.
  std::string text() const;
  // Creates `folder` with its parents and writes the file in place; failures are ignored.
  void write(const std::filesystem::path& folder) const;
};

// The cache file's name.
inline constexpr std::string_view cache_file = "updates.json";

// The longest feed text read, from the network or from a local file.
inline constexpr std::size_t max_feed_bytes = 65536;

// Where the feed is: the override variable's value when it is set (even empty), else the
// configured address.
struct FeedUrl {
  std::string url;
  bool from_env = false;
  friend bool operator==(const FeedUrl&, const FeedUrl&) = default;
};
FeedUrl feed_url_for(const LegacyConfig& config);

// Asks for the text at an address over the network; none on any failure. The update
// source supplies it with its own client and time limit.
using Get = std::function<std::optional<std::string>(std::string_view address)>;

// The text at `address`: "file://" addresses and addresses without "://" are read as
// local files, every other one through `http`. The text must be UTF-8 and at most
// `max_feed_bytes` long, whichever way it came.
std::optional<std::string> fetch(std::string_view address, const Get& http);

// The feed a signed text carries, when the first key with its key id verifies it, its
// payload is a feed object with no key given twice, "v" is 1 and "kind" is "feed".
std::optional<Feed> verify_feed(std::string_view text, std::span<const Key> keys);

// The feed object of a payload, before its "v" and "kind" are looked at.
std::optional<Feed> parse_feed(std::string_view payload);

// The feed, fetching through `get` when forced, when the clock went back behind the
// cache's time, or when a day has passed since the last attempt; otherwise the cached
// text. Every fetch attempt moves the cache's time; only a text that verifies replaces
// its token. The kept text is verified again on every call.
std::optional<Feed> check_with(const std::filesystem::path& folder, std::string_view address, std::span<const Key> keys,
                               bool force, const Get& get);
// The same at a given Unix time in seconds.
std::optional<Feed> check_at(const std::filesystem::path& folder, std::string_view address, std::span<const Key> keys,
                             bool force, const Get& get, std::int64_t now);

// Whether `address` lies under the configuration's downloads address followed by
// `version` and "/", names something there, and holds no "..".
bool allowed_url(std::string_view address, std::string_view version);

// The release as a manifest for `channel` and `platform`: the file for the platform when
// there is one, else the release's own address with size 0 and no checksum.
manifest::Manifest as_manifest(const AppRelease& release, std::string_view channel, std::string_view platform);

}  // namespace zorl::update::legacy
