// The sweep of the updates folder at start. An update is handed over as this copy quits,
// so only the next start can learn from the install logs whether it took: it tells the
// person once when it did not, keeps that version from being offered by itself again, and
// clears out markers and downloads nobody needs any more. Every file problem is passed over.
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "zorl/core/utf8.hpp"
#include "zorl/update/helper.hpp"
#include "zorl/update/updater.hpp"

namespace zorl::update::updater {

namespace fs = std::filesystem;

namespace {
namespace tidy_detail {

constexpr std::string_view log_ending = ".install.log";
constexpr std::string_view told_ending = ".install.told";

constexpr std::string_view not_put_in_place =
    "{name} {} is downloaded, but macOS didn't let {name} put it in place of this version. Click Show in Finder, "
    "then drag the new {name} into your Applications folder, replacing this one.";
constexpr std::string_view put_back =
    "{name} {} was installed but didn't start, so this version was put back. Nothing was lost. Try again later, or "
    "download it from {site}.";

// The message with the version in its "{}" place, then the configuration's words.
std::string message(const Config& record, std::string_view pattern, std::string_view version) {
  std::string text;
  const std::size_t at = pattern.find("{}");
  text.append(pattern.substr(0, at));
  if (at != std::string_view::npos) {
    text.append(version);
    text.append(pattern.substr(at + 2));
  }
  return words(record, text);
}

// The last line of a text: lines end at "\n" (a "\r" before it is not part of the line),
// a final "\n" starts no further line, and an empty text has none.
std::optional<std::string> last_line(std::string_view text) {
  if (text.empty()) return std::nullopt;
  if (text.ends_with('\n')) {
    text.remove_suffix(1);
    if (text.ends_with('\r')) text.remove_suffix(1);
  }
  const std::size_t cut = text.rfind('\n');
  return std::string(cut == std::string_view::npos ? text : text.substr(cut + 1));
}

// The last line of a file; a file that cannot be read has none.
std::optional<std::string> last_line_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return last_line(text);
}

bool is_outcome_of_failure(const std::optional<std::string>& line) {
  return line && (*line == "failed" || *line == "rolled back");
}

}  // namespace tidy_detail
}  // namespace

void Updater::tidy() {
  using namespace tidy_detail;
  const Config& rec = config();
  const std::string_view running = rec.product.version;
  const fs::path data = dir.parent_path().empty() ? dir : dir.parent_path();
  const auto is_newer = [running](std::string_view version) { return newer(version, running); };

  // The whole listing is taken first: renaming and removing entries while the folder is
  // being read could show a renamed log again under its new name in the same sweep.
  std::vector<fs::path> entries;
  {
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) return;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
      if (ec) break;
      entries.push_back(it->path());
    }
  }

  // The unpacked bundle inside a version's folder, when it is a folder.
  const auto unpacked_in = [&](const fs::path& folder) -> std::optional<fs::path> {
    fs::path bundle = folder / "unpacked" / rec.app_bundle();
    std::error_code ec;
    if (fs::is_directory(bundle, ec)) return bundle;
    return std::nullopt;
  };

  for (const fs::path& path : entries) {
    const std::string name = core::utf8::lossy(path.filename().native());
    std::error_code ec;
    if (name.ends_with(log_ending)) {
      const std::string version = name.substr(0, name.size() - log_ending.size());
      const std::optional<std::string> line = last_line_of(path);
      if (line == "failed") {
        if (is_newer(version)) {
          didnt_take(version, message(rec, not_put_in_place, version));
          reveal = unpacked_in(dir / version);
          helper::forget_pending(data, version);
        }
      } else if (line == "rolled back") {
        if (is_newer(version)) {
          didnt_take(version, message(rec, put_back, version));
          helper::forget_pending(data, version);
        }
      } else if (line != "installed") {
        continue;  // no outcome yet: left for a later start
      }
      fs::rename(path, dir / (version + std::string(told_ending)), ec);
      fs::remove(helper::started_marker(dir, version), ec);
      continue;
    }
    if (name.ends_with(told_ending)) {
      const std::string version = name.substr(0, name.size() - told_ending.size());
      if (is_newer(version)) {
        // The update still has not taken; the person was told already.
        if (rec.skip_failed && is_outcome_of_failure(last_line_of(path))) skip = version;
      } else {
        fs::remove(path, ec);
      }
      continue;
    }
    // Links are followed here, so a link to a folder counts as one; removing it below
    // removes the link and leaves what it points to.
    if (!fs::is_directory(path, ec) || name == "packs") continue;
    const fs::path log = path / "install.log";
    if (last_line_of(log) == "failed" && is_newer(name)) {
      didnt_take(name, message(rec, not_put_in_place, name));
      reveal = unpacked_in(path);
      fs::remove(log, ec);
      helper::forget_pending(data, name);
    } else if (!is_newer(name)) {
      fs::remove_all(path, ec);
    }
  }
}

}  // namespace zorl::update::updater
