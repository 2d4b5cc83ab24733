/*
 * Looks for fonts on disk in two separate searches. For installed fonts, a list of candidate
 * folders is walked and the files found are sorted by a lower-cased name; for shipped stitch
 * fonts, the roots are tried in turn and the first with a usable folder ends the search. The
 * overloads without arguments feed the current home folder or executable path into those taking a
 * list. Nothing is cached, so a repeated call reads the disk again.
 */
#include "lettering/discovery.hpp"
#include "zorl/core/text.hpp"

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace tavelo::lettering {

namespace fs = std::filesystem;

std::optional<fs::path> home_folder() {
  if (const char* home = std::getenv("HOME")) return fs::path(home);
  if (const char* profile = std::getenv("USERPROFILE")) return fs::path(profile);
  return std::nullopt;
}

std::vector<fs::path> font_folders(const std::optional<fs::path>& home) {
  // Folders of several systems are listed together without checking which exist, since `walk`
  // returns at once from one it can't open.
  std::vector<fs::path> out{"/System/Library/Fonts", "/Library/Fonts", "/usr/share/fonts", "/usr/local/share/fonts",
                            "C:\\Windows\\Fonts"};
  if (home) {
    for (const char* rel : {"Library/Fonts", ".fonts", ".local/share/fonts", "AppData/Local/Microsoft/Windows/Fonts"}) {
      out.push_back(*home / rel);
    }
  }
  return out;
}

namespace {

bool is_font_file(const fs::path& path) {
  const std::string name = path.filename().string();
  const std::size_t dot = name.rfind('.');
  // A leading dot doesn't start an extension, so ".ttf" alone isn't a font file, while "Arial.TTF"
  // is.
  if (dot == std::string::npos || dot == 0) return false;
  const std::string ext = zorl::core::ascii_lower(std::string_view(name).substr(dot + 1));
  return ext == "ttf" || ext == "otf";
}

// The file name as text (invalid bytes replaced), lower-cased with full case mapping.
std::string sort_key(const fs::path& path) {
  const std::string name = path.filename().string();
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(name);
  // The root locale keeps the order independent of the user's language settings.
  text.toLower(icu::Locale::getRoot());
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace

void walk(const fs::path& folder, std::size_t depth, std::vector<fs::path>& found) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return;
    const fs::path path = it->path();
    std::error_code sec;
    const fs::file_status st = fs::status(path, sec);
    // `status` follows links, so a link back to a parent folder would recurse without end but for
    // the depth limit. Starting at 0, the walk reads up to four levels of subfolders.
    if (!sec && fs::is_directory(st) && depth <= 3) {
      walk(path, depth + 1, found);
      continue;
    }
    if (is_font_file(path)) found.push_back(path);
  }
}

std::vector<fs::path> system_fonts(std::span<const fs::path> folders) {
  std::vector<fs::path> found;
  for (const fs::path& folder : folders) walk(folder, 0, found);
  std::vector<std::pair<std::string, fs::path>> keyed;
  keyed.reserve(found.size());
  // `std::move` only casts here, so `sort_key` still sees the path whichever argument is evaluated
  // first; the path is emptied only when the pair is built.
  for (fs::path& p : found) keyed.emplace_back(sort_key(p), std::move(p));
  std::ranges::stable_sort(keyed, {}, &std::pair<std::string, fs::path>::first);
  std::vector<fs::path> out;
  out.reserve(keyed.size());
  for (auto& [key, path] : keyed) {
    // Paths are compared, not keys: files of the same name in two folders both stay.
    if (!out.empty() && out.back() == path) continue;
    out.push_back(std::move(path));
  }
  return out;
}

std::vector<fs::path> system_fonts() {
  const auto folders = font_folders(home_folder());
  return system_fonts(folders);
}

std::optional<fs::path> executable_path() {
  std::error_code ec;
  // This link exists on Linux; where it can't be read the result is empty, and `bundled_roots`
  // then offers no folder beside the program.
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return std::nullopt;
  return exe;
}

std::vector<fs::path> bundled_roots(const std::optional<fs::path>& exe) {
  std::vector<fs::path> out;
  if (exe && exe->has_parent_path()) {
    const fs::path dir = exe->parent_path();
    out.push_back(dir / "../Resources/stitch_fonts");
    out.push_back(dir / "stitch_fonts");
  }
#ifdef TAVELO_SOURCE_STITCH_FONTS
  // Running from the build folder finds the fonts of the source tree; a distribution
  // build leaves this out, since elsewhere anyone could create that path.
  out.emplace_back(TAVELO_SOURCE_STITCH_FONTS);
#endif
  return out;
}

std::vector<fs::path> bundled_fonts(std::span<const fs::path> roots) {
  for (const fs::path& root : roots) {
    std::error_code ec;
    fs::directory_iterator it(root, ec);
    if (ec) continue;
    std::vector<fs::path> kept;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
      if (ec) break;
      std::error_code sec;
      if (fs::exists(fs::status(it->path() / "font.json", sec))) kept.push_back(it->path());
    }
    if (kept.empty()) continue;
    // Sorting comes before links are resolved, so the order follows the names in the root, not
    // those of the targets.
    std::ranges::sort(kept);
    for (fs::path& p : kept) {
      std::error_code cec;
      fs::path canon = fs::canonical(p, cec);
      if (!cec) p = std::move(canon);
    }
    return kept;
  }
  return {};
}

std::vector<fs::path> bundled_fonts() {
  const auto roots = bundled_roots(executable_path());
  return bundled_fonts(roots);
}

std::string fill_fields(std::string_view text, std::span<const std::pair<std::string, std::string>> fields) {
  std::string out(text);
  for (const auto& [key, value] : fields) {
    const std::string placeholder = "{" + key + "}";
    std::string next;
    std::size_t from = 0;
    for (std::size_t at = out.find(placeholder); at != std::string::npos; at = out.find(placeholder, from)) {
      next.append(out, from, at - from);
      next += value;
      // The search resumes behind the placeholder in the old text, so a value holding its own
      // placeholder isn't expanded again and can't loop. With fields a = "{b}" then b = "x", "{a}"
      // becomes "x"; with b first it ends as "{b}".
      from = at + placeholder.size();
    }
    next.append(out, from);
    out = std::move(next);
  }
  return out;
}

}  // namespace tavelo::lettering
