// The updater's one configuration: the record an application hands over once at the start
// of the program, and what is read straight from it. Everything that differs between
// applications lives in that record; the library keeps only a reference to it.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zorl/product/product.hpp"

namespace zorl::update {

// The person's update switches; only `auto_check` changes what the updater does.
struct Settings {
  bool auto_check = true;  // the updater may start checks by itself
  bool auto_download = false;
  bool install_on_quit = false;
  friend bool operator==(const Settings&, const Settings&) = default;

  // The switches stored in "update-settings.json" in `folder`: each key the file lacks
  // takes its value from the installed configuration's defaults, and a file that cannot
  // be read or used gives those defaults whole. The file is never written.
  static Settings load(const std::filesystem::path& folder);
  // The installed configuration's defaults.
  static Settings defaults();
  // The same reading on the file's bytes, with the defaults given: for callers that
  // hold the text already.
  static Settings parse(std::string_view bytes, Settings fallback);
};

// One key that verifies the signed update feed: the publisher's key id and its Ed25519
// public key in compressed Edwards form.
struct Key {
  std::string id;
  std::array<std::uint8_t, 32> public_key{};
  friend bool operator==(const Key&, const Key&) = default;
};

// Which environment variable may choose the update channel.
struct ChannelVar {
  enum class Kind : std::uint8_t {
    ProductDefault,  // the product's prefix followed by "UPDATE_CHANNEL"
    Named,           // `name`
    None,            // no variable: the channel is always "stable"
  };
  Kind kind = Kind::ProductDefault;
  std::string_view name = {};

  static constexpr ChannelVar product_default() { return {}; }
  static constexpr ChannelVar named(std::string_view variable) { return {Kind::Named, variable}; }
  static constexpr ChannelVar none() { return {Kind::None, {}}; }
};

// Which environment variables a copy relaunched after an update keeps.
struct RelaunchVars {
  enum class Kind : std::uint8_t {
    Defaults,  // the data-folder override, the service-address override, the channel variable
    Listed,    // `names`
    Prefixed,  // every variable whose name starts with the product's prefix
  };
  Kind kind = Kind::Defaults;
  std::span<const std::string_view> names = {};

  static constexpr RelaunchVars defaults() { return {}; }
  static constexpr RelaunchVars listed(std::span<const std::string_view> list) { return {Kind::Listed, list}; }
  static constexpr RelaunchVars prefixed() { return {Kind::Prefixed, {}}; }
};

// The older feed that describes one newest release per platform.
struct LegacyConfig {
  std::string_view url;      // the feed's address
  std::string_view env_var;  // the environment variable that replaces the address when set
  std::span<const Key> legacy_keys = {};
};

// The product variable, without the prefix, that replaces the service's base addresses
// with one address of its own (`TAVELO_UPDATE_SERVER` for a product prefixed "TAVELO_").
inline constexpr std::string_view server_override_var = "UPDATE_SERVER";

// The application's static update configuration. It lives for the whole process and is
// read from every thread, so it never changes once installed.
struct Config {
  // Name and running version of the application being updated.
  const product::Product& product;
  // File stem of a separate program that puts a downloaded release in place.
  std::optional<std::string_view> helper;
  // A second helper setting; only its presence counts.
  std::optional<std::string_view> installer;
  // The switches when the person's settings lack one.
  Settings defaults;
  // Keys that verify the feed's entries, in the order they are tried; none by default,
  // so no entry verifies.
  std::span<const Key> keys = {};
  // Address prefix that every release and pack download address must start with.
  std::string_view downloads = {};
  // The product's download page (HTTPS): its host is "{site}" in messages and the
  // address without its scheme is "{page}".
  std::string_view site_address = {};
  // Name of the updates folder inside the data folder.
  std::string_view folder = "Updates";
  // Least time between two automatic checks, in seconds.
  std::int64_t check_every = 86400;
  ChannelVar channel_var = {};
  RelaunchVars relaunch_vars = {};
  // Folder name of the application bundle; "<product name>.app" when absent.
  std::optional<std::string_view> bundle = std::nullopt;
  // What the swap puts into the names of replaced bundles; the product name when absent.
  std::optional<std::string_view> trash_name = std::nullopt;
  // Seconds the bundle swap waits for the new version's started marker; its presence
  // also puts the install log directly in the updates folder.
  std::optional<std::uint32_t> started_wait = std::nullopt;
  // The swap script clears the environment it starts the new copy in.
  bool clean_env = false;
  // Downloads carry on across attempts.
  bool resume = false;
  // The bundle swap records "pending.json" before it starts.
  bool record_pending = false;
  // A version whose install failed or was rolled back is not offered again by itself.
  bool skip_failed = false;
  // The older feed, for products that still publish one.
  std::optional<LegacyConfig> legacy = std::nullopt;

  // Whether a release can replace the running application without the person: it takes
  // both helper settings.
  bool installs_itself() const { return helper.has_value() && installer.has_value(); }

  // `bundle`, or "<product name>.app".
  std::string app_bundle() const;
  // The variables a relaunched copy keeps, by `relaunch_vars`; empty for the prefixed
  // choice, which keeps every variable with the product's prefix instead.
  std::vector<std::string> relaunch_names() const;
};

// Process-wide settings of the services the program talks to, installed once by the
// program entry before any window or updater exists.
struct ServiceSettings {
  const product::Product& product;
  // Seconds allowed for opening a connection.
  std::uint32_t connect_limit = 8;
  // The service's base addresses, the primary first, then the fallback.
  std::array<std::string_view, 2> bases = {};
};

// A release version: three unsigned 32-bit numbers, compared major first.
struct Version {
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  std::uint32_t patch = 0;
  friend auto operator<=>(const Version&, const Version&) = default;
};

// Reads "major.minor.patch" with white space around it: exactly three parts, each an
// optional "+" and one or more ASCII digits, at most 4294967295. Anything else is none.
std::optional<Version> version(std::string_view text);

// Whether both texts are versions and `a`'s is greater.
bool newer(std::string_view a, std::string_view b);

// The looser order of pack versions: the texts split at ".", "-" and "+", each piece
// read as a number (0 when it is not all digits or does not fit), missing pieces 0;
// true when `a` is greater at the first piece that differs.
bool newer_loose(std::string_view a, std::string_view b);

// Makes `record` the process's configuration. Installing the same record again does
// nothing; installing another once one is installed is a programming error and stops
// the program. Safe from any thread.
void install(const Config& record);

// The installed configuration. Using the updater before `install` is a programming
// error: the program stops saying that no update config is installed.
const Config& cfg();

// Whether the installed configuration can install a release itself (the same stop as
// `cfg` without one).
bool can_install_itself();

// Makes `settings` the process's service settings; the same rules as `install`.
void install_services(const ServiceSettings& settings);

// The installed service settings; reading them before they are installed stops the
// program.
const ServiceSettings& services();

// "internal" when the configuration's channel variable is set to exactly "internal",
// else "stable". Reads the environment on every call.
std::string channel();

// The data folder (or the temporary fallback) joined with the configuration's folder.
std::filesystem::path updates_dir();

// Owned copies of the configuration's keys, in order.
std::vector<Key> keys();
// Owned copies of any key list, in order.
std::vector<Key> owned(std::span<const Key> list);

// The host of the record's download page.
std::string site(const Config& record);

// `message` with "{name}" as the product name, then "{site}" as `site(record)`, then
// "{page}" as the download page without its scheme.
std::string words(const Config& record, std::string_view message);

}  // namespace zorl::update
