// What was typed into the setup, threads and personalise sheets, the tutorial shown, and
// the recovery copies the recover sheet offers, kept in the window's slots while the
// sheets are closed so they reopen as they were left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/ids.hpp"
#include "design/design.hpp"

namespace tavelo::app {

class App;

// One recovery copy found at start.
struct RecoveredWork {
  std::filesystem::path copy;  // the recovery file
  design::Design design;
  std::optional<std::filesystem::path> source;  // where the work came from
  std::int64_t modified = 0;                    // the copy's last write, seconds since 1970
  std::string age;                              // how old the copy was at start, for the sheet
};

struct SheetForms {
  struct Setup {
    std::size_t step = 0;     // the page, so the sheet reopens there
    std::size_t palette = 0;  // index into `Library::all_palettes`
  } setup;
  std::size_t tutorial = 0;  // the tutorial the tutorials sheet shows; kept for the session
  struct Threads {
    std::optional<ThreadIndex> highlighted;  // the thread a chart colour replaces
    // A removal waiting for the person to say where its objects go: (thread, target).
    std::optional<std::pair<ThreadIndex, ThreadIndex>> pending_removal;
    std::optional<std::size_t> chart;  // none until first shown: then the library's "chart"
    std::string search;
    bool library_unsaved = false;  // an edit of the loaded needles not yet written
  } threads;
  struct Personalize {
    std::string field = "name";
    std::string names;  // one name per line
    std::uint32_t columns = 2;
    double gap = 8.0;  // mm
  } personalize;
  std::vector<RecoveredWork> recovered;
};

SheetForms& sheet_forms(App& app);
const SheetForms& sheet_forms(const App& app);

}  // namespace tavelo::app
