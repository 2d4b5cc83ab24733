/*
 * Collects the start files that could not be read in one list for the process and words them for
 * the person. Both ways of reporting a file end in `note_set_aside`, which drops repeats, and
 * `take_set_aside` empties the list under the same lock. The notice is built purely from the files
 * passed in and never touches the list.
 */
#include "app/state/documents/start_files.hpp"

#include <algorithm>
#include <mutex>
#include <utility>

#include <fmt/format.h>

#include "production/library.hpp"
#include "zorl/core/utf8.hpp"
#include "zorl/product/set_aside.hpp"

namespace tavelo::app {

namespace {

// `files` is read and changed only while `lock` is held.
struct Noted {
  std::mutex lock;
  std::vector<SetAsideFile> files;
};

// Built at the first call, which the language makes thread-safe, so a note can be made at any
// point of start-up.
Noted& noted() {
  static Noted n;
  return n;
}

std::string shown(const std::filesystem::path& p) { return zorl::core::utf8::lossy(p.native()); }

// What a clause says of one file: its subject ("the library (library.json)") and the rest
// ("was kept as …, so …").
struct Clause {
  // Kept in two parts because a notice for one file puts ": it" between them, while a list of
  // several joins them with a space.
  std::string subject, rest;
};

Clause clause(const SetAsideFile& f) {
  std::string noun, meaning;
  switch (f.what) {
    case StartFile::Library:
      noun = "the library";
      // Only the library's meaning depends on whether the file was moved.
      meaning = f.kept ? "the library and every preference are back to their defaults"
                       : "the library starts from its defaults and nothing of it is saved this run";
      break;
    case StartFile::Session:
      noun = "the list of open designs";
      meaning = "the designs open last time were not reopened";
      break;
    case StartFile::Recovery:
      noun = "a recovery copy of unsaved work";
      meaning = "that work is not offered to recover";
      break;
    case StartFile::Window:
      noun = "the window's layout";
      meaning = "the window and its panels start at their default places";
      break;
  }
  // A moved file is named by its file name, then by where it is now; one left in place is named by
  // its full path.
  if (f.kept) return {fmt::format("{} ({})", noun, shown(f.file.filename())), fmt::format("was kept as {}, so {}", shown(*f.kept), meaning)};
  return {fmt::format("{} ({})", noun, shown(f.file)),
          fmt::format("could not be moved aside and was left as it is, so {}", meaning)};
}

}  // namespace

std::string set_aside_notice(std::span<const SetAsideFile> files) {
  if (files.empty()) return {};
  if (files.size() == 1) {
    const Clause c = clause(files.front());
    return "Couldn't read " + c.subject + ": it " + c.rest + ".";
  }
  std::string out = "Couldn't read some files at start: ";
  for (std::size_t i = 0; i < files.size(); ++i) {
    // Three files read "a; b; and c.": the last one, at index 2, gets the "and".
    if (i > 0) out += i + 1 == files.size() ? "; and " : "; ";
    const Clause c = clause(files[i]);
    out += c.subject + " " + c.rest;
  }
  out += ".";
  return out;
}

SetAsideFile set_aside_start_file(StartFile what, const std::filesystem::path& file) {
  SetAsideFile out{what, file, std::nullopt};
  // When the move fails, `kept` stays empty and the file is still noted.
  if (auto kept = zorl::product::set_aside(file)) out.kept = std::move(*kept);
  note_set_aside(out);
  return out;
}

void note_library_set_aside(const production::SetAside& aside) {
  note_set_aside(SetAsideFile{StartFile::Library, aside.file, aside.moved_to});
}

void note_set_aside(SetAsideFile file) {
  auto& n = noted();
  std::lock_guard guard(n.lock);
  // Files are equal only when kind, path and kept place all match, so the same file kept under
  // another name is noted again.
  if (std::ranges::find(n.files, file) == n.files.end()) n.files.push_back(std::move(file));
}

std::vector<SetAsideFile> take_set_aside() {
  auto& n = noted();
  std::lock_guard guard(n.lock);
  // Leaves the list empty, so each note is handed out once.
  return std::exchange(n.files, {});
}

}  // namespace tavelo::app
