// The update service as the application holds it: the state it is in, the releases of the
// last check, what it remembers of installs that did not take, and the one background job
// it waits for. The application owns one and uses it on the window's thread only; a
// check or a download runs on a thread of its own and sends its one result back through
// a promise that `poll` takes without waiting.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "zorl/core/error.hpp"
#include "zorl/update/fetch.hpp"
#include "zorl/update/legacy.hpp"
#include "zorl/update/manifest.hpp"
#include "zorl/update/update.hpp"

namespace zorl::update::updater {

// No check has run yet.
struct Idle {
  friend bool operator==(const Idle&, const Idle&) = default;
};
// A check of the update feed runs.
struct Checking {
  friend bool operator==(const Checking&, const Checking&) = default;
};
// The running version is the newest.
struct UpToDate {
  friend bool operator==(const UpToDate&, const UpToDate&) = default;
};
// A newer release can be downloaded.
struct Available {
  manifest::Manifest manifest;
  friend bool operator==(const Available&, const Available&) = default;
};
// The release is being downloaded.
struct Downloading {
  manifest::Manifest manifest;
  friend bool operator==(const Downloading&, const Downloading&) = default;
};
// The release is downloaded, checked and staged at `path`.
struct Ready {
  manifest::Manifest manifest;
  std::filesystem::path path;
  friend bool operator==(const Ready&, const Ready&) = default;
};
// A check, download or install went wrong; the message says what.
struct Failed {
  std::string message;
  friend bool operator==(const Failed&, const Failed&) = default;
};

// One state at a time; the alternatives' order is their stored number (Idle 0 … Failed 6).
using State = std::variant<Idle, Checking, UpToDate, Available, Downloading, Ready, Failed>;

// What one successful check found.
struct Checked {
  std::optional<legacy::Feed> legacy_feed;   // the legacy feed read, when the check read one
  std::vector<manifest::Manifest> releases;  // newest first
  std::vector<manifest::PackManifest> packs;
};

// A check's one message: what it found, or why it found nothing.
using CheckResult = std::expected<Checked, std::string>;
// A download's one message: the staged file, or why there is none ("cancelled" when the
// cancel flag stopped it).
using DownloadResult = std::expected<std::filesystem::path, std::string>;

// The receiving ends of the two kinds of job. A worker that ends without sending breaks
// its promise, which `poll` takes as the job's end without a result.
struct CheckJob {
  std::future<CheckResult> result;
};
struct DownloadJob {
  std::future<DownloadResult> result;
};
using Job = std::variant<CheckJob, DownloadJob>;

// Called by a worker thread once it has sent its result, so the window comes to a frame.
using Wake = std::function<void()>;

// The platform word the feed is asked for.
inline constexpr std::string_view platform_word = "linux-x64";

class Updater {
 public:
  // The given parts, nothing checked, nothing staged, the configuration's default
  // switches. Reads the installed configuration.
  static Updater with(std::shared_ptr<const fetch::Source> source, std::vector<Key> keys, std::string channel,
                      std::string platform, std::filesystem::path dir, std::optional<std::filesystem::path> bundle_dir);
  // The online updater: the HTTPS source over the service's base addresses, the updates
  // folder, the running bundle, and the person's switches read from the data folder.
  static Updater create();
  // The updater of a copy that never goes online: no source, a temporary updates folder,
  // no bundle, the default switches. Reads no file.
  static Updater offline();

  Updater() = default;
  // One updater owns its job and shares its counter and flag with the download thread;
  // a copy would share them too.
  Updater(const Updater&) = delete;
  Updater& operator=(const Updater&) = delete;
  Updater(Updater&&) = default;
  Updater& operator=(Updater&&) = default;

  // ---- fields, all readable by the application ----
  std::optional<legacy::Feed> legacy_feed;
  std::optional<Job> job;
  std::vector<manifest::Manifest> releases;  // of the last successful check, newest first
  std::vector<manifest::PackManifest> packs;
  std::vector<Key> keys;
  std::string channel;
  std::string platform;
  std::filesystem::path dir;  // the updates folder
  std::optional<std::filesystem::path> bundle_dir;
  // A path the updates sheet can show the person (an unpacked or staged release).
  std::optional<std::filesystem::path> reveal;
  // The message of the last install that did not take.
  std::optional<std::string> problem;
  // A version automatic offers leave out (one whose install did not take).
  std::optional<std::string> skip;
  // The staged release to hand over when the application quits.
  std::optional<std::filesystem::path> replace_on_quit;
  State state = Idle{};
  // Bytes of the running download; the download thread writes, the window's thread reads.
  std::shared_ptr<std::atomic<std::uint64_t>> progress = std::make_shared<std::atomic<std::uint64_t>>(0);
  // Asks the download thread to stop before its next block.
  std::shared_ptr<std::atomic<bool>> cancel_flag = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<const fetch::Source> source;
  const Config* record = nullptr;  // the installed configuration
  std::int64_t last_check = 0;     // Unix seconds of the last check's start; 0: never
  Wake wake;
  // Asks the application to open the updates sheet at its next chance.
  bool show_sheet = false;
  Settings settings;
  // The person asked to install before the download had finished.
  bool install_when_ready = false;

  // ---- checks ----
  // Whether an automatic check is due at `now` (Unix seconds): no job, automatic checks
  // on, the last one long enough ago, and nothing downloading or ready.
  bool check_wanted(std::int64_t now) const;
  void check(std::int64_t now) { check_with(now, false); }
  // A check the person asked for: a version that did not take is offered again.
  void check_now(std::int64_t now);
  // Starts a check on its own thread unless a job runs.
  void check_with(std::int64_t now, bool manual);
  // One check's work, as the check thread runs it.
  static CheckResult look(const Config& record, const fetch::Source& source, std::span<const Key> keys,
                          std::string_view channel, std::string_view platform, const std::filesystem::path& data,
                          bool manual);

  // ---- every frame ----
  // Takes the job's result when it has arrived and moves the state; true when a result
  // or the end of a job was taken. Never waits.
  bool poll(std::string_view skipped);
  // What the current releases call for: the newest one to offer, or up to date.
  State offer(std::string_view skipped) const;
  // Re-derives an offer or an up-to-date state; other states stay.
  void refresh(std::string_view skipped);
  // The app bar's line for the state, given the product name; none when it has nothing.
  std::optional<std::string> notice(std::string_view product_name) const;
  // Bytes of the running download so far.
  std::uint64_t received() const { return progress ? progress->load(std::memory_order_relaxed) : 0; }

  // ---- downloads and installing ----
  // Starts downloading the release on its own thread unless a job runs.
  void download(manifest::Manifest release);
  // Asks the download to stop; its end moves the state.
  void cancel();
  // The staged file when ready; from an offer, starts the download and installs once it
  // is ready.
  std::optional<std::filesystem::path> install();
  // The staged file once, when it is ready, `allowed` and the person asked to install it.
  std::optional<std::filesystem::path> ready_to_install(bool allowed);
  // `staged` when the running copy can be replaced by it; otherwise the state says why.
  std::optional<std::filesystem::path> ready_to_replace(const std::filesystem::path& staged,
                                                        std::string_view product_name, std::string_view web_host);
  // Keeps what `ready_to_replace` gives for the quit; true when something is kept.
  bool quit_to_install(const std::filesystem::path& staged, std::string_view product_name, std::string_view web_host);
  // Hands the ready release to the helper program or the bundle swap.
  core::Status start_helper(std::uint32_t pid, bool relaunch);
  // At quit: hands over the release kept by `quit_to_install`, if any; a problem goes to
  // standard error, since the window is already closing.
  void start_helper_on_quit();
  // Records an install that did not take.
  void didnt_take(std::string version, std::string message);

  // ---- at start ----
  // Learns from the updates folder's install logs whether earlier updates took, tells
  // the person once when one did not, and clears out markers and old downloads.
  void tidy();

 private:
  const Config& config() const;
};

}  // namespace zorl::update::updater
