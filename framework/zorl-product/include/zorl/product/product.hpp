// The running product described as one constant record: its names, its environment
// variables, and where it keeps its files (the data folder, the log, crash reports).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zorl::product {

namespace support {
struct SupportFile;
struct SupportOptions;
}  // namespace support

// The platform whose folder convention `DataDir::resolve` applies.
enum class HostOs : std::uint8_t { Mac, Windows, Linux };

// The operating system and processor of the build target, as reports and the about
// text name them.
#if defined(_WIN32)
inline constexpr HostOs build_host = HostOs::Windows;
inline constexpr std::string_view target_os = "windows";
#elif defined(__APPLE__)
inline constexpr HostOs build_host = HostOs::Mac;
inline constexpr std::string_view target_os = "macos";
#else
inline constexpr HostOs build_host = HostOs::Linux;
inline constexpr std::string_view target_os = "linux";
#endif

#if defined(__x86_64__) || defined(_M_X64)
inline constexpr std::string_view target_cpu = "x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
inline constexpr std::string_view target_cpu = "aarch64";
#elif defined(__i386__) || defined(_M_IX86)
inline constexpr std::string_view target_cpu = "x86";
#else
inline constexpr std::string_view target_cpu = "unknown";
#endif

// Reads one environment variable as a path; absent when unset. Injected into
// `DataDir::resolve` so the folder rules can be exercised without the real environment.
using EnvLookup = std::function<std::optional<std::filesystem::path>(std::string_view name)>;

// The names under which earlier versions kept their data folder.
struct LegacyNames {
  std::string_view display;  // "Tessivane": the name moved on Windows and macOS
  std::string_view lower;    // "tessivane": the name moved on XDG systems
};

// The data-folder rule.
struct DataDir {
  std::optional<LegacyNames> legacy;
  std::string_view override_var;  // when set and not empty, the data folder itself
  std::span<const std::string_view> home_vars;
  std::string_view mac_folder;
  std::string_view windows_folder;
  std::string_view xdg_folder;
  bool xdg_config = false;  // the XDG configuration home instead of the data home
  bool fall_back = true;    // use the home variables, then ".", when the platform variable is missing

  // The data folder under the convention of `os`; the override variable wins and is
  // used unchanged. An empty value from the lookup counts as unset.
  std::optional<std::filesystem::path> resolve(HostOs os, const EnvLookup& lookup) const;

  // The legacy folder's name that a build for `os` moves.
  std::optional<std::string_view> legacy_name(HostOs os) const;

  // Moves the legacy folder beside `folder` into its place, at most once per process
  // (every later call, for whatever folder, does nothing; a concurrent caller waits for
  // the first to finish). Every file-system error is swallowed.
  void move_legacy_once(const std::filesystem::path& folder) const;

  // The move itself, unguarded: skipped when anything exists at `folder`, or when the
  // legacy folder is missing, is not a directory, or is a symbolic link.
  void move_legacy(const std::filesystem::path& folder, HostOs os = build_host) const;
};

// An RGB colour of the product record.
struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend constexpr bool operator==(const Rgb&, const Rgb&) = default;
};

// The product's own accent colour: one for dark themes, one for light themes.
struct AccentPair {
  Rgb on_dark;
  Rgb on_light;
  friend constexpr bool operator==(const AccentPair&, const AccentPair&) = default;
};

// The product record. The application defines exactly one as a compile-time constant
// (the application keeps its own) and passes it by reference; nothing in it changes at run time.
struct Product {
  std::string_view support;
  std::string_view name;
  std::string_view slug;
  std::string_view app_id;
  std::string_view env_prefix;
  std::span<const std::string_view> extensions;  // without the dot
  std::string_view version;
  std::string_view maker;
  DataDir data;
  // The accent the look offers as the product's own; none for a product without one.
  std::optional<AccentPair> accent = std::nullopt;

  // `env_prefix` followed by `name`; no lookup is made.
  std::string env_name(std::string_view name) const;

  // The product's variable `name` as text; absent when unset, empty or not valid UTF-8.
  std::optional<std::string> env(std::string_view name) const;

  // The data folder for this build's platform (not created here). Runs the one-time
  // legacy move unless the override variable chose the folder.
  std::optional<std::filesystem::path> data_dir() const;
  // The data folder, or the temporary folder / `slug`.
  std::filesystem::path data_dir_or_temp() const;
  // The data folder, or ".".
  std::filesystem::path data_dir_or_current() const;

  // `data_dir_or_temp` / "logs"; not created here.
  std::filesystem::path log_dir() const;

  // Appends "<stamp> <message>" to logs/app.log, first moving a file larger than
  // 1 MiB to app.log.1. Never fails visibly.
  void log(std::string_view message) const;

  // Installs the process-wide crash hook: any thread's uncaught exception, `fail` or
  // fatal signal leaves a crash report in the log folder and a "crash: " log line,
  // then the previous hook runs. Installing again chains the new hook in front.
  void install_crash_log(std::string_view role) const;

  // The support archive: the log tail, recent crash reports and the about text.
  support::SupportFile support_file_with(support::SupportOptions options) const;
  // About, log and crashes on, home not hidden.
  support::SupportFile support_file() const;
  // "<slug>-support-<today>.zip".
  std::string support_file_name() const;
};

}  // namespace zorl::product
