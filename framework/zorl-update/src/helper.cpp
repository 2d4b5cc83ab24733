/*
 * Replaces an installed app bundle with a staged release once the old process has quit, and passes
 * a pending.json record from the old copy to the new one. launch_helper copies a helper program
 * into the data folder and starts it with Apply's arguments, while swap_command builds a shell
 * command for Command::start to run. Both go through spawn_process, which doesn't wait for the
 * child. The shell script moves the bundles and logs the outcome; its waiting form also looks for
 * a marker, which note_started leaves when the running version has an install log. Overloads
 * without a Config use cfg().
 */
#include "zorl/update/helper.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "zorl/core/json.hpp"
#include "zorl/core/utf8.hpp"

extern char** environ;

namespace zorl::update::helper {

namespace fs = std::filesystem;

namespace {

// ---- what is read from the configuration ----

std::string_view trash_name_of(const Config& config) {
  // The product's name stands in when no trash name is configured. swap_command filters the result
  // before it reaches a script.
  return config.trash_name ? *config.trash_name : config.product.name;
}

// ---- processes ----

// The variables of this process's environment, as "NAME=value" entries.
std::vector<std::string_view> environment_entries() {
  std::vector<std::string_view> out;
  // environ itself can be null, so it is tested before the entry. The views point into the
  // environment block and hold only while nothing changes it.
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) out.emplace_back(*e);
  return out;
}

// Without an '=' find gives npos and the whole entry comes back as its name, which relaunch_env
// recognises by the equal sizes.
std::string_view entry_name(std::string_view entry) { return entry.substr(0, entry.find('=')); }

enum class Streams { Inherited, Null };

// Starts `program` with `args` and the environment minus `unset`, without waiting for it.
// With null streams the child also gets a session of its own, so it outlives this
// process's terminal and is not stopped by the signals sent to this process's group.
core::Status spawn_process(const std::string& program, const std::vector<std::string>& args,
                           const std::vector<std::string>& unset, Streams streams) {
  // The strings are copied because posix_spawn wants char* pointers. The vector is filled before
  // any pointer is taken, since a later push_back could move the strings and leave argv dangling.
  std::vector<std::string> owned_args;
  owned_args.reserve(args.size() + 1);
  owned_args.push_back(program);
  owned_args.insert(owned_args.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : owned_args) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<std::string> env;
  for (std::string_view entry : environment_entries()) {
    bool drop = false;
    // Whole names are compared, so unsetting FOO drops FOO=1 and keeps FOOBAR=1.
    for (const auto& name : unset) drop = drop || entry_name(entry) == name;
    if (!drop) env.emplace_back(entry);
  }
  // Built only once env is complete, for the same reason as argv; the closing null marks the end
  // of the list.
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  sigset_t none;
  sigemptyset(&none);
  // The mask of blocked signals survives exec, so without an empty one the child could start with
  // SIGTERM, say, blocked.
  posix_spawnattr_setsigmask(&attr, &none);
  // The window may ignore or catch signals such as SIGPIPE; the child starts with defaults.
  sigset_t all;
  sigfillset(&all);
  posix_spawnattr_setsigdefault(&attr, &all);
  if (streams == Streams::Null) {
    flags |= POSIX_SPAWN_SETSID;
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  // The mask, the default signals and the new session take effect only through these flags, so
  // they are set after the last one is added.
  posix_spawnattr_setflags(&attr, flags);
  pid_t child = 0;
  // posix_spawn takes the path as given, without a PATH search, and returns its error number,
  // hence strerror(rc). The child's pid isn't kept: success means that it was started and says
  // nothing of how it ended.
  const int rc = posix_spawn(&child, program.c_str(), &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return core::fail_with(std::strerror(rc));
  return {};
}

core::Result<fs::path> running_executable() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return core::fail_with(ec.message());
  return exe;
}

// ---- the swap scripts ----

// clang-format off
// Positional values: $1 the old process, $2 the bundle, $3 the staged release, $4 the
// trash folder, $5 the install log; what follows them are the "--env" pairs for open.
constexpr std::string_view plain_script = R"sh(pid=$1 cur=$2 new=$3 trash=$4 log=$5
shift 5
while kill -0 "$pid" 2>/dev/null; do sleep 0.2; done
old="$trash/{trash} $(date '+%Y-%m-%d %H.%M.%S').app"
if mv -- "$cur" "$old" 2>>"$log"; then
  if mv -- "$new" "$cur" 2>>"$log"; then
    echo installed >>"$log"
    open -n "$@" "$cur"
    exit 0
  fi
  mv -- "$old" "$cur" 2>>"$log"
fi
echo failed >>"$log"
open -n "$@" "$cur"
)sh";

// As the plain script, with $6 the started marker and $7 the seconds to wait for it.
// The copy that doesn't start is stopped by the exact path of each executable in its
// bundle, matched as a fixed text at the start of a command line: pkill takes a regular
// expression, so every special character of the path is escaped first.
constexpr std::string_view waiting_script = R"sh(pid=$1 cur=$2 new=$3 trash=$4 log=$5 marker=$6 wait=$7
shift 7
note() { printf '%s %s\n' "$(date '+%H:%M:%S')" "$1" >>"$log"; }
fixed() {
  q=$(printf '%s\n' "$1" | sed 's/[][\\.*^$+?(){}|]/\\&/g'; echo .)
  printf '%s' "${q%?.}"
}
note "helper $$ waiting for $pid to quit"
while kill -0 "$pid" 2>/dev/null; do sleep 0.2; done
old="$trash/{trash} $(date '+%Y-%m-%d %H.%M.%S').app"
if mv -- "$cur" "$old" 2>>"$log"; then
  note "the previous version is $old"
  if mv -- "$new" "$cur" 2>>"$log"; then
    rm -f -- "$marker"
    open -n "$@" "$cur"
    note "the new version is in place and opened; waiting up to $wait s for it to say it started"
    i=0
    while :; do
      if [ -e "$marker" ]; then
        note "it started after $i s"
        echo installed >>"$log"
        exit 0
      fi
      [ "$i" -ge "$wait" ] && break
      sleep 1
      i=$((i + 1))
    done
    note "it didn't start within $wait s"
    for exe in "$cur"/Contents/MacOS/*; do
      [ -f "$exe" ] || continue
      pkill -f -- "^$(fixed "$exe")( |\$)"
    done
    sleep 1
    bad="$trash/{trash} $(date '+%Y-%m-%d %H.%M.%S') (didn't start).app"
    if mv -- "$cur" "$bad" 2>>"$log" && mv -- "$old" "$cur" 2>>"$log"; then
      echo "rolled back" >>"$log"
      open -n "$@" "$cur"
      exit 0
    fi
    echo failed >>"$log"
    exit 1
  fi
  mv -- "$old" "$cur" 2>>"$log"
fi
echo failed >>"$log"
open -n "$@" "$cur"
)sh";
// clang-format on

std::string with_trash_name(std::string_view script, std::string_view name) {
  constexpr std::string_view placeholder = "{trash}";
  std::string out;
  std::size_t at = 0;
  // Copies the text before each hit, then the name, and goes on after the placeholder, so a name
  // that contains the placeholder isn't expanded again. For a{trash}b and X, hit is 1, at becomes
  // 8 and the result is aXb. The shell's own braces pass through untouched, which fmt::format
  // would not allow.
  for (std::size_t hit = script.find(placeholder); hit != std::string_view::npos; hit = script.find(placeholder, at)) {
    out.append(script.substr(at, hit - at));
    out.append(name);
    at = hit + placeholder.size();
  }
  out.append(script.substr(at));
  return out;
}

// ---- pending.json ----

// pending.json holds a few short texts; anything much larger is not ours.
constexpr std::uintmax_t pending_limit = 4u << 20;

// Gives nothing for malformed JSON, a value that isn't an object or a known key of the wrong type.
// Unknown keys are skipped, and absent ones leave their field as Pending starts it.
std::optional<Pending> parse_pending(std::string_view text) {
  // The JSON parser takes a NUL byte for the end of the text; JSON allows none anywhere.
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  auto parsed = core::json::parse(text, core::json::Duplicates::Reject);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  Pending out;
  for (const auto& [key, value] : parsed->items()) {
    if (key == "version" || key == "from" || key == "notes") {
      if (!value.is_string()) return std::nullopt;
      std::string& field = key == "version" ? out.version : key == "from" ? out.from : out.notes;
      field = value.get<std::string>();
    } else if (key == "failed") {
      if (value.is_null()) {
        // write_pending writes null when there is no failed version, so null and an absent key
        // mean the same.
        out.failed.reset();
      } else if (value.is_string()) {
        out.failed = value.get<std::string>();
      } else {
        return std::nullopt;
      }
    }
  }
  return out;
}

}  // namespace

// Each value is an argument of its own, so spaces and line breaks in the notes need no quoting.
// With pid 4321 and relaunch set, the list ends in --pid, 4321, --relaunch.
std::vector<std::string> Apply::args() const {
  std::vector<std::string> out = {"self-update", "apply",     "--staged", staged.string(), "--sha256",
                                  sha256,        "--version", version,    "--from",        from,
                                  "--notes",     notes,       "--target", target.string()};
  if (pid) {
    out.emplace_back("--pid");
    out.push_back(std::to_string(*pid));
  }
  if (relaunch) out.emplace_back("--relaunch");
  return out;
}

// Returns as soon as the program is started. A command from swap_command then polls until its pid
// no longer exists, so the swap goes on only after that process has quit.
core::Status Command::start() const { return spawn_process(program, args, unset_env, Streams::Inherited); }

// Works on the text of the path and touches no file: /Applications/Demo.app/Contents/MacOS/demo
// gives /Applications/Demo.app. Each parent is compared with its child because the parent of the
// root is the root again.
std::optional<fs::path> bundle_of(const fs::path& executable) {
  if (!executable.has_parent_path()) return std::nullopt;
  const fs::path macos = executable.parent_path();
  if (macos == executable || !macos.has_parent_path()) return std::nullopt;
  const fs::path contents = macos.parent_path();
  if (contents == macos || !contents.has_parent_path()) return std::nullopt;
  const fs::path bundle = contents.parent_path();
  if (bundle == contents || bundle.empty()) return std::nullopt;
  if (macos.filename() != "MacOS" || contents.filename() != "Contents") return std::nullopt;
  // The extension after the last dot; a name's leading dot does not start one.
  const std::string name = bundle.filename().string();
  const std::size_t dot = name.rfind('.');
  // The comparison is case-sensitive, so Demo.App is refused. So is a folder named just .app,
  // whose only dot is at 0.
  if (dot == std::string::npos || dot == 0 || name.substr(dot + 1) != "app") return std::nullopt;
  return bundle;
}

std::optional<fs::path> running_bundle() {
  auto exe = running_executable();
  if (!exe) return std::nullopt;
  return bundle_of(*exe);
}

// Moving a bundle changes the entries of its parent folder, so the test is to create a file there.
// The bundle itself isn't looked at.
core::Status can_replace(const Config& config, const fs::path& bundle) {
  const fs::path folder = bundle.parent_path();
  // A bare name such as Demo.app has an empty parent, and the root is its own parent; neither
  // leaves a folder to test.
  if (folder.empty() || folder == bundle) return core::fail_with("the app isn't in a folder");
  // The process id keeps two running copies from sharing one probe file.
  const fs::path probe = folder / fmt::format(".{}-update-{}", config.product.slug, ::getpid());
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    // errno is saved first because the formatting below may overwrite it.
    const int err = errno;
    return core::fail_with(
        fmt::format("{} can't change {} ({})", config.product.name, folder.string(), std::strerror(err)));
  }
  std::error_code ignored;
  // A failed removal doesn't change the answer: that the file could be created is what counts.
  fs::remove(probe, ignored);
  ::close(fd);
  return {};
}

core::Status can_replace(const fs::path& bundle) { return can_replace(cfg(), bundle); }

// Starts a copy of the helper from the data folder, so the helper doesn't run from the
// executable's own folder. Each step must succeed before the next one is tried. Success means that
// the helper was started, not that the update was applied.
core::Status launch_helper(const Config& config, const Apply& apply, const fs::path& executable) {
  if (!config.helper) return core::fail_with(words(config, "{name} has no command-line update helper."));
  const std::string file = fmt::format("{}.exe", *config.helper);
  const fs::path source = executable.parent_path() / file;
  std::error_code ec;
  // symlink_status doesn't follow links, so a link in the helper's place counts as missing, as
  // does a path that can't be examined.
  if (!fs::is_regular_file(fs::symlink_status(source, ec))) {
    return core::fail_with(fmt::format("This copy of {} is missing its {} helper; use the download page.",
                                       config.product.name, *config.helper));
  }
  const fs::path folder = apply.data / config.folder / "helper";
  fs::create_directories(folder, ec);
  if (ec) return core::fail_with(ec.message());
  const fs::path copy = folder / file;
  fs::copy_file(source, copy, fs::copy_options::overwrite_existing, ec);
  if (ec) return core::fail_with(fmt::format("Couldn't prepare the update helper: {}", ec.message()));
  auto started = spawn_process(copy.string(), apply.args(), {}, Streams::Null);
  if (!started) return core::fail_with(fmt::format("Couldn't start the update helper: {}", started.error().message));
  return {};
}

core::Status launch_helper(const Apply& apply) {
  const Config& config = cfg();
  // The three-argument form reports the missing setting before it uses the path, so an empty path
  // is enough and the executable isn't looked up.
  if (!config.helper) return launch_helper(config, apply, {});
  auto exe = running_executable();
  if (!exe) return std::unexpected(exe.error());
  return launch_helper(config, apply, *exe);
}

// Builds the command without running it. The paths and the pid travel as shell arguments, so
// quotes or spaces in them need no escaping; only the trash name is pasted into the script's text.
Command swap_command(const Config& config, std::uint32_t pid, const fs::path& bundle, const fs::path& staged,
                     const fs::path& trash, const fs::path& log, const std::optional<StartedWait>& wait,
                     std::span<const EnvPair> pairs) {
  Command command;
  command.program = "/bin/sh";
  if (config.clean_env) {
    // Variables with the product's prefix are kept from the shell and what it runs. Those meant
    // for the reopened app go through pairs instead, which become --env options of open.
    for (std::string_view entry : environment_entries()) {
      const std::string_view name = entry_name(entry);
      if (name.starts_with(config.product.env_prefix)) command.unset_env.emplace_back(name);
    }
  }
  // The plain script takes a finished move as success. The waiting one deletes an old marker,
  // opens the new copy and tests for the marker once a second: with 3 seconds it looks at i = 0,
  // 1, 2 and 3, then stops the new copy, moves it to the trash folder and puts the old one back. A
  // script that runs to its end closes the log with installed, rolled back or failed.
  const std::string_view script = wait ? waiting_script : plain_script;
  // The order is the scripts' numbering. The text after the script becomes $0, so the pid is $1
  // and the log $5; the marker and the seconds must follow as $6 and $7. The script shifts these 5
  // or 7 away and hands the remaining pairs to open.
  command.args = {"-c",
                  with_trash_name(script, script_safe(trash_name_of(config))),
                  fmt::format("{}-update", config.product.slug),
                  std::to_string(pid),
                  bundle.string(),
                  staged.string(),
                  trash.string(),
                  log.string()};
  if (wait) {
    command.args.push_back(wait->marker.string());
    command.args.push_back(std::to_string(wait->seconds));
  }
  for (const auto& [name, value] : pairs) {
    command.args.emplace_back("--env");
    command.args.push_back(fmt::format("{}={}", name, value));
  }
  return command;
}

Command swap_command(std::uint32_t pid, const fs::path& bundle, const fs::path& staged, const fs::path& trash,
                     const fs::path& log, const std::optional<StartedWait>& wait, std::span<const EnvPair> pairs) {
  return swap_command(cfg(), pid, bundle, staged, trash, log, wait, pairs);
}

std::vector<EnvPair> relaunch_env(const Config& config) {
  std::vector<EnvPair> out;
  if (config.relaunch_vars.kind == RelaunchVars::Kind::Prefixed) {
    // A name or value that is not UTF-8 could not be handed on as text; it is left out.
    for (std::string_view entry : environment_entries()) {
      const std::string_view name = entry_name(entry);
      // Equal sizes mean that the entry has no '=', and the substr below would then start past its
      // end and throw. Only the first '=' splits: A=1=2 gives the value 1=2.
      if (!name.starts_with(config.product.env_prefix) || name.size() == entry.size()) continue;
      const std::string_view value = entry.substr(name.size() + 1);
      if (core::utf8::valid(name) && core::utf8::valid(value)) out.emplace_back(name, value);
    }
    return out;
  }
  for (const auto& name : config.relaunch_names()) {
    const char* value = std::getenv(name.c_str());
    // A name that isn't set is skipped, not passed on with an empty value.
    if (value != nullptr && core::utf8::valid(value)) out.emplace_back(name, value);
  }
  return out;
}

std::vector<EnvPair> relaunch_env() { return relaunch_env(cfg()); }

// The result lands inside double quotes in the scripts, where $, a backquote or a quote would act
// and a slash would change the path. Bob's App (2) becomes Bobs App 2. Letters outside ASCII are
// dropped too, so the result can be empty.
std::string script_safe(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
                      c == '.' || c == '_' || c == '-';
    if (keep) out.push_back(c);
  }
  return out;
}

fs::path trash_dir() {
  const char* home = std::getenv("HOME");
  return fs::path(home != nullptr ? home : "") / ".Trash";
}

fs::path pending_path(const fs::path& data) { return data / cfg().folder / "pending.json"; }

core::Status write_pending(const fs::path& data, const Pending& record) {
  const fs::path path = pending_path(data);
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  if (ec) return core::fail_with(ec.message());
  std::string text;
  core::json::Writer w(text, core::json::Layout::Compact);
  w.begin_object();
  w.key("version");
  w.string(record.version);
  w.key("from");
  w.string(record.from);
  w.key("failed");
  if (record.failed) {
    w.string(*record.failed);
  } else {
    w.null();
  }
  w.key("notes");
  w.string(record.notes);
  w.end_object();
  // Written in place: the old copy writes it once at quit and the new copy only reads it.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return core::fail_with(std::error_code(errno, std::generic_category()).message());
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // Closing flushes the buffer, so a full disk may show only here; that is why the stream is
  // tested again afterwards.
  out.close();
  if (!out) return core::fail_with(std::error_code(errno, std::generic_category()).message());
  return {};
}

// A missing, oversized, unreadable or malformed file gives the same empty result.
std::optional<Pending> read_pending(const fs::path& data) {
  const fs::path path = pending_path(data);
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec || size > pending_limit) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The size is tested again because the file may have grown since file_size was called.
  if (in.bad() || text.size() > pending_limit) return std::nullopt;
  return parse_pending(text);
}

// A record that names another version stays in place.
void forget_pending(const fs::path& data, std::string_view version) {
  const auto record = read_pending(data);
  if (!record || record->version != version) return;
  std::error_code ignored;
  fs::remove(pending_path(data), ignored);
}

// Version 1.2.0 gives 1.2.0.install.log directly in the folder, where install_log_in_folder gives
// 1.2.0/install.log. note_started_in looks for the first form only.
fs::path install_log(const fs::path& folder, std::string_view version) {
  return folder / fmt::format("{}.install.log", version);
}

fs::path install_log_in_folder(const fs::path& folder, std::string_view version) {
  return folder / version / "install.log";
}

fs::path started_marker(const fs::path& folder, std::string_view version) {
  return folder / fmt::format("{}.started", version);
}

// An install log for this version is the sign that a swap took place; without one the call
// succeeds and writes nothing. The marker stays empty, since the script tests only that it exists.
// It must be the same path as the marker given to swap_command, or the script rolls back a copy
// that did start.
core::Status note_started_in(const fs::path& folder, std::string_view version) {
  std::error_code ec;
  if (!fs::is_regular_file(fs::symlink_status(install_log(folder, version), ec))) return {};
  const fs::path marker = started_marker(folder, version);
  std::ofstream out(marker, std::ios::binary | std::ios::trunc);
  if (!out) return core::fail_with(std::error_code(errno, std::generic_category()).message());
  out.close();
  if (!out) return core::fail_with(std::error_code(errno, std::generic_category()).message());
  return {};
}

// A failure isn't reported. A waiting script then finds no marker and rolls back when its time is
// up.
void note_started() {
  const Config& config = cfg();
  (void)note_started_in(updates_dir(), config.product.version);
}

}  // namespace zorl::update::helper
