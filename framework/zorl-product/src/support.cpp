/*
 * Gathers what a person sends along with a problem, and writes it as a ZIP archive.
 * Product::support_file_with() fills a SupportFile with the about text, the end of the log and the
 * newest crash reports; callers can add entries of their own through the chained methods.
 * Everything is held in memory until SupportFile::write() hands it to libzip. On request,
 * as_tilde() replaces the home folder in the collected text.
 */
#include "zorl/product/support.hpp"

#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <system_error>

#include <fmt/format.h>

#include "zorl/product/files.hpp"
#include "zorl/product/time.hpp"
#include "zorl/core/text.hpp"
#include "zorl/core/utf8.hpp"

namespace zorl::product {
namespace fs = std::filesystem;

namespace {

constexpr std::size_t log_tail_lines = 200;
constexpr std::size_t crash_steps = 5;

// The archive is built in memory, so no one file may take more than this of it; the log
// rotates at 1 MiB and crash reports are a few KiB.
constexpr std::uintmax_t max_entry_bytes = std::uintmax_t{64} << 20;

// The whole file, or nothing when it cannot be read whole (a folder, a pipe, a file over
// the limit, a read that fails part way).
std::optional<std::string> read_whole(const fs::path& path) {
  auto content = read_whole_file(path, max_entry_bytes);
  if (!content) return std::nullopt;
  return std::move(*content);
}

// zip_open() reports failure as a bare code, with no archive to ask for words. The text belongs to
// the error object, so it is copied before zip_error_fini() releases it.
std::string zip_words(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string words = zip_error_strerror(&error);
  zip_error_fini(&error);
  return words;
}

}  // namespace

namespace support {

// A file that can't be read whole adds no entry and reports nothing, so the chain goes on.
SupportFile& SupportFile::file(std::string entry, const fs::path& path) {
  if (auto content = read_whole(path)) entries.push_back({std::move(entry), std::move(*content)});
  return *this;
}

SupportFile& SupportFile::bytes(std::string entry, std::string content) {
  entries.push_back({std::move(entry), std::move(content)});
  return *this;
}

SupportFile& SupportFile::text(std::string entry, std::string_view content) {
  entries.push_back({std::move(entry), std::string(content)});
  return *this;
}

// Without an about text the line is dropped, not used to start one.
SupportFile& SupportFile::about_line(std::string_view line) {
  if (!about) return *this;
  *about += line;
  if (!line.ends_with('\n')) *about += '\n';
  return *this;
}

// Returns the entry names in the order written: the caller's entries, about.txt, then the
// collected ones. The names come without the folder that holds them in the archive. An archive
// already at the path is replaced.
core::Result<std::vector<std::string>> SupportFile::write(const fs::path& path) const {
  const fs::path parent = path.parent_path();
  if (!parent.empty()) {
    std::error_code ec;
    fs::create_directories(parent, ec);
    if (ec) return core::fail_with(fmt::format("couldn't create the folder {}: {}", parent.string(), ec.message()));
  }

  int code = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (archive == nullptr) return core::fail_with(fmt::format("couldn't create {}: {}", path.string(), zip_words(code)));
  // The words are taken first, because zip_discard() frees the archive they are read from.
  const auto give_up = [&](std::string_view what) {
    std::string words = fmt::format("{}: {}", what, zip_strerror(archive));
    zip_discard(archive);
    return core::fail_with(std::move(words));
  };

  std::vector<std::string> written;
  // The buffers stay owned by this record until zip_close, which reads them.
  const auto add = [&](const std::string& entry, std::string_view content) -> bool {
    // The final 0 tells libzip not to free the buffer, which it doesn't own.
    zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
    if (source == nullptr) return false;
    const std::string stored = core::utf8::lossy(name + "/" + entry);
    const zip_int64_t index = zip_file_add(archive, stored.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      // zip_file_add() takes over the source only when it succeeds; after a failure it must be
      // freed here.
      zip_source_free(source);
      return false;
    }
    const auto at = static_cast<zip_uint64_t>(index);
    // 0 asks for the default level. The date is the ZIP epoch, 1980-01-01 00:00:00,
    // in DOS form (time 0; date: day 1, month 1, year 0), so the archive does not
    // depend on when or in which time zone it was written.
    if (zip_set_file_compression(archive, at, ZIP_CM_DEFLATE, 0) != 0) return false;
    if (zip_file_set_dostime(archive, at, 0x0000, 0x0021, 0) != 0) return false;
    written.push_back(entry);
    return true;
  };

  for (const auto& e : entries) {
    if (!add(e.name, e.bytes)) return give_up(fmt::format("couldn't add {}", e.name));
  }
  if (about && !add("about.txt", *about)) return give_up("couldn't add about.txt");
  for (const auto& e : collected) {
    if (!add(e.name, e.bytes)) return give_up(fmt::format("couldn't add {}", e.name));
  }
  // The compressing and writing happen here, so a full disk shows up only now. A failed
  // zip_close() leaves the archive open, which lets give_up() still read its error and discard it.
  if (zip_close(archive) != 0) return give_up(fmt::format("couldn't write {}", path.string()));
  return written;
}

std::string saved_words(const fs::path& path) {
  return "Saved the support file, " + file_name(path) + ". Send it along with what happened.";
}

std::string failed_words(const core::Error& error) { return "Couldn't save the support file: " + error.message; }

// HOME is tried before USERPROFILE. A value of one character, such as "/", is passed over, as is
// one that isn't UTF-8.
std::optional<std::string> home_folder(const TextLookup& lookup) {
  for (const std::string_view var : {"HOME", "USERPROFILE"}) {
    auto value = lookup(var);
    if (value && value->size() > 1 && core::utf8::valid(*value)) return value;
  }
  return std::nullopt;
}

std::optional<std::string> home_folder() {
  return home_folder([](std::string_view var) -> std::optional<std::string> {
    const std::string key(var);
    const char* value = std::getenv(key.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  });
}

std::string as_tilde(std::string_view text, std::string_view home) {
  while (!home.empty() && (home.back() == '/' || home.back() == '\\')) home.remove_suffix(1);
  // Too short to stand for a home folder. An empty one must not reach the loop below: find() would
  // match it at the same place again and again, and the loop would never end.
  if (home.size() < 2) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0;
  // With the home /home/u, "in /home/u/a" becomes "in ~/a". The search goes on after each match,
  // so all of them are replaced.
  for (std::size_t at; (at = text.find(home, from)) != std::string_view::npos; from = at + home.size()) {
    out.append(text.substr(from, at - from));
    out += '~';
  }
  out.append(text.substr(from));
  return out;
}

// The last part of the path, with trailing slashes ignored: "a/b/" gives "b", where
// path::filename() would give nothing. "/", "." and ".." give an empty string.
std::string file_name(const fs::path& path) {
  std::string_view native = path.native();
  while (native.size() > 1 && native.back() == '/') native.remove_suffix(1);
  const auto slash = native.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? native : native.substr(slash + 1);
  if (last.empty() || last == "." || last == "..") return {};
  return core::utf8::lossy(last);
}

// Keeps the last 200 lines: of 250, first is 50 and the lines from there on remain. The views
// point into log, so only the kept part is copied. A newline at the end of the log starts no
// further line, and the result ends without one.
std::string log_tail(std::string_view log) {
  std::vector<std::string_view> lines;
  for (std::size_t start = 0; start < log.size();) {
    const std::size_t end = std::min(log.find('\n', start), log.size());
    std::string_view line = log.substr(start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  const std::size_t first = lines.size() > log_tail_lines ? lines.size() - log_tail_lines : 0;
  std::string out;
  for (std::size_t i = first; i < lines.size(); ++i) {
    if (i > first) out += '\n';
    out += lines[i];
  }
  return out;
}

}  // namespace support

// Parts that can't be found or read are left out without an error.
support::SupportFile Product::support_file_with(support::SupportOptions options) const {
  using support::as_tilde;
  const std::optional<std::string> home = options.hide_home ? support::home_folder() : std::nullopt;
  const auto hidden = [&](std::string text) { return home ? as_tilde(text, *home) : text; };

  support::SupportFile out;
  if (options.about) {
    const auto folder = data_dir();
    out.about = hidden(fmt::format("{} {}\n{} {}\nWritten {}\nUser folder: {}\n", name, version, target_os,
                                   target_cpu, time::now_utc(), folder ? core::utf8::lossy(folder->native()) : ""));
  }

  // log_dir() falls back to a temporary folder, so logs may be found even when the about text
  // shows no user folder.
  const fs::path folder = log_dir();
  if (options.log) {
    // A log that isn't valid UTF-8 is left out altogether.
    if (auto log = read_whole(folder / "app.log"); log && core::utf8::valid(*log)) {
      out.collected.push_back({"logs/app.log", hidden(support::log_tail(*log))});
    }
  }

  if (options.crashes) {
    std::error_code ec;
    std::vector<fs::path> reports;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
      const std::string entry = it->path().filename().native();
      if (core::utf8::valid(entry) && entry.starts_with("crash-")) reports.push_back(it->path());
    }
    // Directory order is unspecified. The names hold a stamp of fixed width, as in
    // crash-2026-03-05T01-02-03Z.txt, so sorting by name also sorts by time, oldest first.
    std::sort(reports.begin(), reports.end(),
              [](const fs::path& a, const fs::path& b) { return a.native() < b.native(); });
    // An unreadable entry still uses up one of the steps.
    for (std::size_t step = 0; step < crash_steps && step < reports.size(); ++step) {
      // Counts back from the newest: of 8 reports, indexes 7 down to 3 are tried.
      const fs::path& report = reports[reports.size() - 1 - step];
      auto content = read_whole(report);
      if (!content) continue;
      if (home && core::utf8::valid(*content)) *content = as_tilde(*content, *home);
      out.collected.push_back({"logs/" + support::file_name(report), std::move(*content)});
    }
  }

  out.name = core::ascii_lower(name) + "-support";
  return out;
}

support::SupportFile Product::support_file() const {
  return support_file_with({.about = true, .log = true, .crashes = true, .hide_home = false});
}

// The date is the UTC day, so two files made on the same day get the same name.
std::string Product::support_file_name() const {
  return std::string(slug) + "-support-" + time::today_utc() + ".zip";
}

}  // namespace zorl::product
