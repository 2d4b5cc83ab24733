/*
 * Runs the update check and the download on worker threads and turns their results into one state
 * that the window can show. A check or a download starts as a job, with at most one at a time, and
 * its worker answers through a future. The per-frame poll takes an arrived result and moves the
 * state on, so the worker itself does not touch the state. Once a release is staged, its path goes
 * through the replace checks, and a helper process is started to swap the program. A running
 * download shares just the progress counter and the cancel flag with this side.
 */
#include "zorl/update/updater.hpp"

#include <unistd.h>

#include <chrono>
#include <exception>
#include <iostream>
#include <system_error>
#include <thread>
#include <utility>

#include <fmt/format.h>

#include "zorl/product/crash.hpp"
#include "zorl/update/helper.hpp"

namespace zorl::update::updater {

namespace fs = std::filesystem;

namespace {

// The data folder: the parent of the updates folder, or the folder itself without one.
fs::path data_of(const fs::path& dir) {
  // A path without a parent part, such as "updates", gives an empty parent, and joining names to
  // that would lead into the working directory.
  fs::path parent = dir.parent_path();
  return parent.empty() ? dir : parent;
}

// Runs `work` on a detached thread that sends its one result through a promise and then
// wakes the window. The thread holds only what it was given: copies and shared owners.
// An exception ends the work without a result: the promise is dropped unset, so the
// receiver sees a broken promise, and nothing escapes the thread.
template <class T, class Work>
std::future<T> spawn(Work work, Wake wake) {
  std::promise<T> promise;
  // The future has to be taken before the promise moves into the thread, since the local promise
  // is empty after that.
  std::future<T> future = promise.get_future();
  try {
    std::thread([promise = std::move(promise), work = std::move(work), wake = std::move(wake)]() mutable {
      {
        // The promise lives in this inner block so that it is gone before the wake call. The woken
        // window then finds the future ready, with a value or broken; if the promise lasted until
        // the end of the thread, a window could wake, find nothing and not be woken again.
        std::promise<T> sending = std::move(promise);
        try {
          sending.set_value(work());
        } catch (...) {
          // Dropping the unset promise below tells the receiver the job ended.
        }
      }
      if (wake) {
        try {
          wake();
        } catch (...) {
        }
      }
    }).detach();
  } catch (const std::system_error& e) {
    product::fail(fmt::format("zorl-update: couldn't start a worker thread: {}", e.what()));
  }
  return future;
}

// A zero wait asks without blocking a frame. A broken promise also counts as ready. The valid()
// test comes first because waiting on a future that has been moved from is undefined.
template <class T>
bool arrived(const std::future<T>& future) {
  return future.valid() && future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// The result, or none when the worker ended without sending one.
template <class T>
std::optional<T> take(std::future<T>& future) {
  // get() empties the future, so this works once per job. The worker swallows its own exceptions,
  // which leaves the broken promise as the error to catch here.
  try {
    return future.get();
  } catch (const std::future_error&) {
    return std::nullopt;
  }
}

// A version text that names one folder inside the updates folder and nothing else.
bool plain_folder_name(std::string_view text) {
  // "1.3.0" passes and "a/b" fails on the slash. ".." holds no slash, so it needs its own test. A
  // zero byte would cut the path short at the system call and so name a different folder.
  return !text.empty() && text != "." && text != ".." && text.find('/') == std::string_view::npos &&
         text.find('\0') == std::string_view::npos;
}

// The states a check must not overwrite: doing so would lose sight of a running download or of a
// staged release.
bool busy(const State& state) {
  return std::holds_alternative<Downloading>(state) || std::holds_alternative<Ready>(state);
}

// Follows the Linux link to the running program's file. `why` is written on failure and left as it
// was on success.
std::optional<fs::path> running_executable(std::string& why) {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) {
    why = ec.message();
    return std::nullopt;
  }
  return exe;
}

}  // namespace

// with() fills in the record; an updater built without it falls back to the configuration
// installed in the process.
const Config& Updater::config() const { return record != nullptr ? *record : cfg(); }

// The shared way to build an updater. It keeps a pointer to the installed configuration, not a
// copy, and starts from the configured default settings.
Updater Updater::with(std::shared_ptr<const fetch::Source> source, std::vector<Key> keys, std::string channel,
                      std::string platform, fs::path dir, std::optional<fs::path> bundle_dir) {
  const Config& installed = cfg();
  Updater u;
  u.source = std::move(source);
  u.keys = std::move(keys);
  u.channel = std::move(channel);
  u.platform = std::move(platform);
  u.dir = std::move(dir);
  u.bundle_dir = std::move(bundle_dir);
  u.record = &installed;
  u.settings = installed.defaults;
  return u;
}

Updater Updater::create() {
  const Config& installed = cfg();
  Updater u = with(std::make_shared<fetch::Https>(fetch::Https::with_bases(fetch::server_bases())), update::keys(),
                   update::channel(), std::string(platform_word), updates_dir(), helper::running_bundle());
  // with() has put in the defaults; the saved settings replace them here. The offline updater
  // skips this step and keeps the defaults.
  u.settings = Settings::load(installed.product.data_dir_or_temp());
  return u;
}

// The source refuses to go online, and with no bundle folder ready_to_replace ends in Failed. For
// a slug "alpha" and the temporary folder /tmp the updates folder is /tmp/alpha-updates-offline.
Updater Updater::offline() {
  const Config& installed = cfg();
  std::error_code ec;
  fs::path temp = fs::temp_directory_path(ec);
  // The lookup fails, for example, when the environment names a temporary folder that does not
  // exist.
  if (ec) temp = "/tmp";
  return with(std::make_shared<fetch::Nowhere>(), update::keys(), update::channel(), std::string(platform_word),
              temp / fmt::format("{}-updates-offline", installed.product.slug), std::nullopt);
}

// ---- checks ----

bool Updater::check_wanted(std::int64_t now) const {
  // No automatic check starts beside another job or over a download or a staged release.
  if (job || !settings.auto_check || busy(state)) return false;
  // Zero stands for no check so far, so the first one is due at once.
  if (last_check == 0) return true;
  std::int64_t since = 0;
  // A clock far from the last check cannot overflow into a "not yet".
  if (__builtin_sub_overflow(now, last_check, &since)) return now > last_check;
  // A clock set back gives a negative span: now 100 and last check 500 give -400, which is below
  // any positive interval, so no check is due yet.
  return since >= config().check_every;
}

// A check asked for by hand forgets the skipped version, so a release that failed to install
// earlier can be offered again. That happens even when a running job keeps the new check from
// starting.
void Updater::check_now(std::int64_t now) {
  skip.reset();
  check_with(now, true);
}

void Updater::check_with(std::int64_t now, bool manual) {
  if (job) return;
  // Noted at the start and not at the end, so a check that fails also waits the full interval
  // before the next automatic one.
  last_check = now;
  const Config& rec = config();
  std::shared_ptr<const fetch::Source> from = source;
  // The configuration is captured by reference and must outlive the detached thread. The rest are
  // copies or a shared owner, so this object may go away while the work runs.
  auto work = [&rec, from, keys = keys, channel = channel, platform = platform, data = data_of(dir), manual]() {
    if (!from) return CheckResult(std::unexpected(std::string("no update source is set")));
    return look(rec, *from, keys, channel, platform, data, manual);
  };
  job = CheckJob{spawn<CheckResult>(std::move(work), wake)};
  // A staged release stays in view while the check runs; poll then renews the lists without
  // changing the state.
  if (!busy(state)) state = Checking{};
}

// Runs on the worker thread and uses its parameters, no member of the updater. It gathers releases
// from the feed, the legacy feed or both. An error comes back only when nothing was found: if the
// feed fails but the legacy feed brings one release, the result is that release and the error is
// dropped.
CheckResult Updater::look(const Config& rec, const fetch::Source& source, std::span<const Key> keys,
                          std::string_view channel, std::string_view platform, const fs::path& data, bool manual) {
  Checked found;
  std::optional<std::string> first_error;
  // The feed is left out just for a configuration with a legacy record and no keys.
  if (!rec.keys.empty() || !rec.legacy) {
    auto feed = source.feed(channel, platform);
    if (!feed) {
      first_error = feed.error().message;
    } else {
      found.releases = manifest::read_feed(*feed, keys, channel, platform);
      found.packs = manifest::read_packs(*feed, keys);
    }
  }
  if (rec.legacy) {
    const legacy::FeedUrl where = legacy::feed_url_for(*rec.legacy);
    const std::vector<Key> legacy_keys = owned(rec.legacy->legacy_keys);
    const legacy::Get get = [&source](std::string_view address) { return source.legacy(address); };
    if (auto feed = legacy::check_with(data, where.url, legacy_keys, manual || where.from_env, get)) {
      found.releases.push_back(legacy::as_manifest(feed->app, channel, platform));
      found.legacy_feed = std::move(*feed);
    } else if (rec.keys.empty() && !first_error) {
      // Reported when the legacy feed is the one source asked. With keys configured its failure
      // passes silently, and the feed's own outcome decides.
      first_error = fmt::format("couldn't reach {}", site(rec));
    }
  }
  // The legacy release was appended at the end, so the order has to be made again.
  manifest::sort_newest_first(found.releases);
  if (first_error && found.releases.empty()) return std::unexpected(std::move(*first_error));
  return found;
}

// ---- every frame ----

bool Updater::poll(std::string_view skipped) {
  // The result tells whether a job ended in this call, whatever the outcome.
  if (!job) return false;
  if (auto* check = std::get_if<CheckJob>(&*job)) {
    if (!arrived(check->result)) return false;
    // The future moves out first because the reset destroys the job that `check` points into;
    // `check` must not be used after it.
    std::future<CheckResult> result = std::move(check->result);
    job.reset();
    std::optional<CheckResult> got = take(result);
    if (!got) {
      if (!busy(state)) state = Failed{"The update check stopped. Try again."};
      return true;
    }
    // Two layers: the outer optional is empty when the worker died, the inner result holds what
    // the check found or its error text.
    if (!*got) {
      if (!busy(state)) {
        state = Failed{
            fmt::format("Couldn't check for updates ({}). Check the internet connection and try again.", got->error())};
      }
      return true;
    }
    Checked& checked = **got;
    releases = std::move(checked.releases);
    packs = std::move(checked.packs);
    // A check that brought no legacy feed leaves the one from an earlier check in place.
    if (checked.legacy_feed) legacy_feed = std::move(checked.legacy_feed);
    if (busy(state)) return true;
    const manifest::Manifest* best = manifest::newest(releases, config().product.version, skipped);
    // With a skipped "1.3.0", a newest release 1.3.0 is not offered and the remembered problem is
    // shown again, not "up to date". A newer 1.4.0 differs from the skipped version and is offered
    // as usual.
    if (best != nullptr && (!skip || *skip != best->version)) {
      state = Available{*best};
    } else if (skip && problem) {
      state = Failed{*problem};
    } else {
      state = UpToDate{};
    }
    return true;
  }
  auto& load = std::get<DownloadJob>(*job);
  if (!arrived(load.result)) return false;
  std::future<DownloadResult> result = std::move(load.result);
  job.reset();
  std::optional<DownloadResult> got = take(result);
  if (!got) {
    state = Failed{"The download stopped. Try again."};
    return true;
  }
  const auto* downloading = std::get_if<Downloading>(&state);
  // The state can change while the worker runs, for example through didnt_take; the result is then
  // dropped.
  if (downloading == nullptr) return true;
  if (*got) {
    // The cancel came too late to stop the worker, but it still wins over the finished file.
    if (cancel_flag->load()) {
      state = offer(skipped);
    } else {
      // The manifest is copied into the new value before the assignment destroys the Downloading
      // state it is read from.
      state = Ready{downloading->manifest, std::move(**got)};
    }
  } else if (got->error() == "cancelled") {
    // The text compared above is the wording of a cancelled download and must match it exactly, or
    // a cancel would be shown as a failure.
    state = offer(skipped);
  } else {
    state = Failed{fmt::format("The update couldn't be installed: {}. Try again, or download it from {}.", got->error(),
                               site(config()))};
  }
  return true;
}

// Picks from the lists of the last check without going online. Unlike poll it does not bring back
// the remembered problem.
State Updater::offer(std::string_view skipped) const {
  const manifest::Manifest* best = manifest::newest(releases, config().product.version, skipped);
  if (best == nullptr || (skip && *skip == best->version)) return UpToDate{};
  return Available{*best};
}

// Applies a changed skipped version at once. The other states are left alone, so a failure text, a
// running job or a staged release survives.
void Updater::refresh(std::string_view skipped) {
  if (std::holds_alternative<UpToDate>(state) || std::holds_alternative<Available>(state)) state = offer(skipped);
}

std::optional<std::string> Updater::notice(std::string_view product_name) const {
  if (const auto* s = std::get_if<Available>(&state))
    return fmt::format("{} {} is available", product_name, s->manifest.version);
  if (std::holds_alternative<Downloading>(state)) return std::string("Downloading the update");
  if (std::holds_alternative<Ready>(state)) return std::string("Update ready to install");
  return std::nullopt;
}

// ---- downloads and installing ----

void Updater::download(manifest::Manifest release) {
  if (job) return;
  // The version names the staging folder, so a text that would lead elsewhere is not
  // downloaded at all.
  if (!plain_folder_name(release.version)) return;
  // Both values are shared with the worker and have to be reset before it starts: a cancel flag
  // left over from the last download would stop this one.
  progress->store(0);
  cancel_flag->store(false);
  const Config& rec = config();
  fs::path target = dir / release.version;
  auto work = [&rec, from = source, progress = progress, cancel = cancel_flag, release, target]() {
    if (!from) return DownloadResult(std::unexpected(std::string("no update source is set")));
    auto staged = fetch::fetch_and_stage(rec, *from, release, target, *progress, *cancel);
    if (!staged) return DownloadResult(std::unexpected(std::move(staged.error().message)));
    return DownloadResult(std::move(*staged));
  };
  job = DownloadJob{spawn<DownloadResult>(std::move(work), wake)};
  // The worker has its own copy of the release, so the original can move into the state.
  state = Downloading{std::move(release)};
}

// Just raises the flag; the worker ends by itself and poll then changes the state. Clearing the
// wish to install keeps a download that finishes anyway from being installed unasked.
void Updater::cancel() {
  cancel_flag->store(true);
  install_when_ready = false;
}

std::optional<fs::path> Updater::install() {
  if (const auto* ready = std::get_if<Ready>(&state)) return ready->path;
  if (const auto* offered = std::get_if<Available>(&state)) {
    // The manifest is passed by value, which matters because download replaces the state that
    // `offered` points into.
    download(offered->manifest);
    install_when_ready = true;
  }
  return std::nullopt;
}

// Hands out the path once for each wish to install. While installing is not allowed the wish is
// kept, so a later call can still succeed.
std::optional<fs::path> Updater::ready_to_install(bool allowed) {
  const auto* ready = std::get_if<Ready>(&state);
  if (ready == nullptr || !allowed || !install_when_ready) return std::nullopt;
  install_when_ready = false;
  return ready->path;
}

std::optional<fs::path> Updater::ready_to_replace(const fs::path& staged, std::string_view product_name,
                                                  std::string_view web_host) {
  if (!bundle_dir) {
    state = Failed{fmt::format("This copy of {} can't install the new version itself. Download it from {}.",
                               product_name, web_host)};
    return std::nullopt;
  }
  const core::Status replaceable = helper::can_replace(config(), *bundle_dir);
  if (replaceable) return staged;
  state = Failed{fmt::format(
      "{}, so the new version can't take this one's place by itself. Click Show in Finder, then drag the new {} "
      "into Applications, replacing this one.",
      replaceable.error().message, product_name)};
  reveal = staged;
  return std::nullopt;
}

// A refusal also clears a path kept by an earlier call, so quitting then starts no helper.
bool Updater::quit_to_install(const fs::path& staged, std::string_view product_name, std::string_view web_host) {
  replace_on_quit = ready_to_replace(staged, product_name, web_host);
  return replace_on_quit.has_value();
}

core::Status Updater::start_helper(std::uint32_t pid, bool relaunch) {
  const auto* ready = std::get_if<Ready>(&state);
  if (ready == nullptr) return core::fail_with("No update is ready to install.");
  const Config& rec = config();
  const fs::path data = data_of(dir);
  const manifest::Manifest& release = ready->manifest;
  // Two ways to install: with a configured helper the running executable is launched with the
  // details of the swap; without one a command replaces the bundle folder.
  if (rec.helper) {
    std::string why;
    const std::optional<fs::path> exe = running_executable(why);
    if (!exe) return core::fail_with(why);
    helper::Apply apply{
        ready->path, release.sha256, release.version, std::string(rec.product.version), release.notes, *exe, data,
        pid,         relaunch};
    return helper::launch_helper(rec, apply, *exe);
  }
  if (!bundle_dir) return core::fail_with(words(rec, "This copy of {name} can't install the new version itself."));
  // Written before the command starts, so a failed write ends here with nothing replaced.
  if (rec.record_pending) {
    const helper::Pending pending{release.version, std::string(rec.product.version), std::nullopt, release.notes};
    if (auto written = helper::write_pending(data, pending); !written) return written;
  }
  const fs::path log = rec.started_wait ? helper::install_log(dir, release.version)
                                        : helper::install_log_in_folder(dir, release.version);
  std::optional<helper::StartedWait> wait;
  if (rec.started_wait) wait = helper::StartedWait{helper::started_marker(dir, release.version), *rec.started_wait};
  const std::vector<helper::EnvPair> pairs = helper::relaunch_env(rec);
  const helper::Command command = helper::swap_command(rec, pid, *bundle_dir, ready->path, helper::trash_dir(), log, wait,
                                                       pairs);
  if (auto started = command.start(); !started) {
    return core::fail_with(fmt::format("Couldn't start the update's helper: {}", started.error().message));
  }
  return {};
}

void Updater::start_helper_on_quit() {
  // Emptied before the tests below, so a second call on the way out does nothing.
  const std::optional<fs::path> kept = std::exchange(replace_on_quit, std::nullopt);
  // The release may have stopped being Ready between the wish to quit and the quit itself.
  if (!kept || !bundle_dir || !std::holds_alternative<Ready>(state)) return;
  if (auto started = start_helper(static_cast<std::uint32_t>(::getpid()), true); !started) {
    std::cerr << started.error().message << '\n';
  }
}

void Updater::didnt_take(std::string version, std::string message) {
  // Copied before the text moves into the state: poll needs it to show the failure again when a
  // check finds nothing but the skipped version.
  problem = message;
  state = Failed{std::move(message)};
  show_sheet = true;
  if (config().skip_failed) skip = std::move(version);
}

}  // namespace zorl::update::updater
