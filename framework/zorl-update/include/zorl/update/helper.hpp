// The updater's dealings with the installation on disk: whether the running copy sits in
// an application bundle that can be replaced, the two ways of handing a staged release to
// a process that outlives this one (a helper program or a bundle swap script), and the
// files in the updates folder through which the old and the new copy learn what happened.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zorl/core/error.hpp"
#include "zorl/update/update.hpp"

namespace zorl::update::helper {

// The hand-over to a helper program, which gets everything but `data` on its command line.
struct Apply {
  std::filesystem::path staged = {};  // the staged release
  std::string sha256 = {};            // the release's checksum, 64 hexadecimal digits
  std::string version = {};           // the release's version
  std::string from = {};              // the running version
  std::string notes = {};             // the release notes, line breaks kept
  std::filesystem::path target = {};  // the running executable
  std::filesystem::path data = {};    // the data folder; the helper's copy goes under it
  std::optional<std::uint32_t> pid = {};
  bool relaunch = false;

  // The helper's arguments, one item each, never split or escaped here.
  std::vector<std::string> args() const;
};

// The content of "pending.json": the install that was handed over.
struct Pending {
  std::string version = {};
  std::string from = {};
  std::optional<std::string> failed = std::nullopt;  // always written as null; read but not used
  std::string notes = {};
  friend bool operator==(const Pending&, const Pending&) = default;
};

// A (name, value) pair of the environment handed to the relaunched copy.
using EnvPair = std::pair<std::string, std::string>;

// The started marker and how long the swap waits for it.
struct StartedWait {
  std::filesystem::path marker = {};
  std::uint32_t seconds = 0;
};

// A prepared, not yet started process: the program, its arguments (without the program
// itself) and the variables removed from the environment the child inherits.
struct Command {
  std::string program = {};
  std::vector<std::string> args = {};
  std::vector<std::string> unset_env = {};

  // Starts the command with this process's standard streams and does not wait for it;
  // the error is the operating system's message.
  core::Status start() const;
};

// The application bundle that holds the running executable, or none.
std::optional<std::filesystem::path> running_bundle();
// The same test for a given executable path: ".../<name>.app/Contents/MacOS/<exe>".
std::optional<std::filesystem::path> bundle_of(const std::filesystem::path& executable);

// Whether the folder holding `bundle` can be changed, tried with a probe file.
core::Status can_replace(const std::filesystem::path& bundle);

// Copies the configured helper program into the updates folder's "helper" folder and
// starts that copy detached with `apply.args()`; succeeds once it has started.
core::Status launch_helper(const Apply& apply);

// The "/bin/sh" command of the bundle swap: the waiting script when `wait` is given,
// else the plain one. Nothing is run here.
Command swap_command(std::uint32_t pid, const std::filesystem::path& bundle, const std::filesystem::path& staged,
                     const std::filesystem::path& trash, const std::filesystem::path& log,
                     const std::optional<StartedWait>& wait, std::span<const EnvPair> pairs);

// The variables a relaunched copy keeps, read from this process's environment.
std::vector<EnvPair> relaunch_env();

// Keeps ASCII letters, digits, blank, ".", "_" and "-"; drops everything else.
std::string script_safe(std::string_view text);

// $HOME/.Trash (".Trash" when HOME is unset): where replaced bundles go.
std::filesystem::path trash_dir();

// data folder / updates folder name / "pending.json".
std::filesystem::path pending_path(const std::filesystem::path& data);
// Writes the record as compact JSON, in place, creating the updates folder.
core::Status write_pending(const std::filesystem::path& data, const Pending& record);
// The record, or none for a missing, unreadable or damaged file.
std::optional<Pending> read_pending(const std::filesystem::path& data);
// Deletes "pending.json" when its version is exactly `version`.
void forget_pending(const std::filesystem::path& data, std::string_view version);

// folder / "{version}.install.log"
std::filesystem::path install_log(const std::filesystem::path& folder, std::string_view version);
// folder / version / "install.log"
std::filesystem::path install_log_in_folder(const std::filesystem::path& folder, std::string_view version);
// folder / "{version}.started"
std::filesystem::path started_marker(const std::filesystem::path& folder, std::string_view version);

// Marks this version's start when a swap script waits for it; the outcome is ignored.
void note_started();
// Creates the empty started marker of `version` when its install log is a regular file.
core::Status note_started_in(const std::filesystem::path& folder, std::string_view version);

// The operations above that read the configuration, with the record given instead of
// the installed one (and, for the helper, the running executable's path): a library
// serves other configurations than the process's own.
core::Status can_replace(const Config& config, const std::filesystem::path& bundle);
core::Status launch_helper(const Config& config, const Apply& apply, const std::filesystem::path& executable);
Command swap_command(const Config& config, std::uint32_t pid, const std::filesystem::path& bundle,
                     const std::filesystem::path& staged, const std::filesystem::path& trash,
                     const std::filesystem::path& log, const std::optional<StartedWait>& wait,
                     std::span<const EnvPair> pairs);
std::vector<EnvPair> relaunch_env(const Config& config);

}  // namespace zorl::update::helper
