// Design files (.tavel): the versioned JSON envelope around a design, saving and
// loading with every check and repair, and the recovery copies of unsaved work.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "design/design.hpp"
#include "base/result.hpp"

namespace tavelo::project {

// A design file holds the design's records.
using design::Design;
using design::EmbObject;

// The envelope's "format" word; any other string is not a Tavelo project.
inline constexpr std::string_view format_word = "tessivane";
// Envelopes read from version 0 up to this one; below `written_from` they count as upgraded.
inline constexpr std::uint32_t newest_version = 9;
inline constexpr std::uint32_t written_from = 3;
// A file larger than this is refused before it is read into memory.
inline constexpr std::uintmax_t max_file_bytes = std::uintmax_t{256} << 20;

// What the design files need to know of the running application. It is handed in, so
// that this module reads no product record and tests can fix every value.
struct AppInfo {
  std::string version;                        // written as "app" in every file
  std::filesystem::path data_dir;             // holds the "Recovery" folder; "." when there is none
  std::function<void(std::string_view)> log;  // told of recovery copies not offered; may be empty
};

// A design read from a file.
struct Loaded {
  Design design;                                // migrated and repaired
  std::optional<std::filesystem::path> source;  // the "source" text of a recovery copy
  bool upgraded = false;                        // an envelope below version 3, or a version-1 file
  std::uint32_t format = 0;                     // the version found: 0 when unusable, 1 for version-1 files
};

// Writes the design file: the pretty envelope with `app_version` as "app", through the
// atomic write. Non-finite numbers are stored as 0 and text that is not UTF-8 with
// U+FFFD, so that what reports success always loads again; a design that still would
// not read back is refused.
Status save(const Design& design, const std::filesystem::path& path, std::string_view app_version);

// Reads, checks, migrates and repairs a design file. Never changes the file. A path that
// cannot be opened or is a folder answers "could not open <path>: <system words>".
Result<Loaded> load(const std::filesystem::path& path);

// `load` on text already in memory. A leading UTF-8 byte-order mark is skipped.
Result<Loaded> from_json(std::string_view text);

// The exact text `save` writes for the design.
Result<std::string> to_json(const Design& design, std::string_view app_version);

// The repairs after reading, in place: default threads for an empty list, `next_id`
// above every id, thread indexes, blend, parameters, styles the shape allows, roles
// invisible, then the records that refer to objects.
void sanitize(Design& design);

// The lowest envelope version (3 to 9) that holds everything the design uses.
std::uint32_t version_for(const Design& design);

// ---- recovery copies ----

// One recovery copy found on disk.
struct Recovered {
  std::filesystem::path path;
  Loaded loaded;
  std::chrono::system_clock::time_point modified;  // the file's last write
};

// data_dir / "Recovery". Creates nothing.
std::filesystem::path recovery_dir(const std::filesystem::path& data_dir);

// True for a tag that names a file inside the recovery folder and nothing else:
// 1 to 200 ASCII letters, digits, '.', '-' and '_', not starting with a dot.
bool valid_recovery_tag(std::string_view tag);

// recovery_dir(data_dir) / (tag + ".tavel"). Creates nothing; meaningful for valid tags only.
std::filesystem::path recovery_file(const std::filesystem::path& data_dir, std::string_view tag);

// Creates the recovery folder when it is missing and makes it private to the user (0700);
// refuses a folder of another user's, or a link or file in its place.
Status make_recovery_dir(const std::filesystem::path& data_dir);

// Writes the compact envelope with "source" (when given) under the tag in the
// application's recovery folder, replacing an older copy, readable by the user alone
// (0600 in a 0700 folder). A tag that
// `valid_recovery_tag` refuses is not written.
Status write_recovery(const AppInfo& app, std::string_view tag, const Design& design,
                      const std::optional<std::filesystem::path>& source);

// Deletes the tag's copy; every failure (a missing file, an invalid tag) is silent.
void clear_recovery(const std::filesystem::path& data_dir, std::string_view tag);

// The copies in the application's recovery folder that load, sorted by path. Copies
// that do not load are left out and left on disk untouched (the log is told which and
// why), the paths of the damaged ones (not those a newer version wrote) added to
// `unreadable` when it is given; an unreadable folder gives an empty list.
std::vector<Recovered> read_recoveries(const AppInfo& app, std::vector<std::filesystem::path>* unreadable = nullptr);

}  // namespace tavelo::project
