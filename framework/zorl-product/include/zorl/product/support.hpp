// The support archive: one ZIP file with the about text, the tail of the log, the
// newest crash reports and whatever the application adds, for a problem report.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zorl/core/error.hpp"
#include "zorl/product/product.hpp"

namespace zorl::product::support {

struct Entry {
  std::string name;   // path inside the archive, below the top folder
  std::string bytes;  // stored as they are
  friend bool operator==(const Entry&, const Entry&) = default;
};

struct SupportOptions {
  bool about = true;       // build the about text
  bool log = true;         // the last 200 lines of the log
  bool crashes = true;     // the five newest crash reports
  bool hide_home = false;  // the person's home folder becomes "~" in what is gathered
};

// The archive in memory. Written in this order: `entries`, "about.txt", `collected`.
struct SupportFile {
  std::string name;                  // the top folder of every entry
  std::vector<Entry> entries;        // the application's own, in the order added
  std::vector<Entry> collected;      // the log tail, then the crash reports
  std::optional<std::string> about;  // absent when not asked for

  // Adds the whole file; a file that cannot be read whole (a folder, a pipe, more than
  // 64 MiB) is skipped without a message.
  SupportFile& file(std::string entry, const std::filesystem::path& path);
  SupportFile& bytes(std::string entry, std::string content);
  SupportFile& text(std::string entry, std::string_view content);
  // Appends a line to the about text; nothing when there is no about text.
  SupportFile& about_line(std::string_view text);

  // Writes the archive (Deflate, every entry dated 1980-01-01 00:00) and returns the
  // entry names written, in order, without the top folder.
  core::Result<std::vector<std::string>> write(const std::filesystem::path& path) const;
};

// "Saved the support file, <file name>. Send it along with what happened."
std::string saved_words(const std::filesystem::path& path);
// "Couldn't save the support file: <error>"
std::string failed_words(const core::Error& error);

// Reads a variable as text; absent when unset. Lets the home rule run on a fake
// environment.
using TextLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The first of HOME and USERPROFILE that is set, valid UTF-8 and longer than one byte.
std::optional<std::string> home_folder();
std::optional<std::string> home_folder(const TextLookup& lookup);

// Every occurrence of `home` (trailing separators stripped) in `text` replaced by "~";
// the text unchanged when what remains of home is shorter than two bytes.
std::string as_tilde(std::string_view text, std::string_view home);

// The last component of the path, invalid UTF-8 replaced by U+FFFD; "" when none.
std::string file_name(const std::filesystem::path& path);

// The last 200 lines of a log, line ends made plain LF, joined with no final LF.
std::string log_tail(std::string_view log);

}  // namespace zorl::product::support
