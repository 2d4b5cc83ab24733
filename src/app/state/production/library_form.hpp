// The library sheet as the state decides it: which section shows, the rows of each list
// (titles, notes, which buttons), the thread charts' import (the target of the typed name,
// whether its button works), and what every button does: apply a fabric, stabiliser or
// thread weight to the front design; remove, add, correct, drop and save entries of the
// library, which is written once in the frame that changed it. The drawing
// (app/shell/library_sheet) lays these out.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "design/design.hpp"
#include "design/records.hpp"
#include "production/library.hpp"
#include "production/palettes.hpp"
#include "production/patches.hpp"
#include "production/presets.hpp"
#include "production/units.hpp"

namespace tavelo::app {

class App;

// What was typed into the library sheet, kept in the window's slots while it is closed so
// it reopens as it was left.
struct LibrarySheet {
  std::uint8_t section = 0;  // 0 fabrics, 1 thread charts, 2 styles, 3 patches, anything above hoops
  std::string chart_name = "My threads";
  std::string chart_csv;                   // the palette CSV text waiting to be added
  std::optional<std::string> chart_error;  // why the last add or correct failed
};
LibrarySheet& library_sheet(App& app);
const LibrarySheet& library_sheet(const App& app);

namespace library_form {

inline constexpr std::array<std::string_view, 5> section_labels = {"Fabrics", "Thread charts", "Styles", "Patches",
                                                                   "Hoops"};
enum class Section : std::uint8_t { Fabrics, Charts, Styles, Patches, Hoops };
// The section a stored index shows: every index above 3 shows the hoops.
Section section_of(std::uint8_t index);

// Thread chart files, dropped or chosen, are read only up to this size.
inline constexpr std::uintmax_t max_chart_bytes = std::uintmax_t{1} << 20;

// One row of a list: its title and note and which buttons it has.
struct Row {
  std::string title;
  std::string note;
  bool removable = false;  // the person's own entry: a remove button
  bool in_use = false;     // stabilisers and thread weights: "In use", disabled, instead of "Use"
  bool droppable = false;  // a built-in chart with corrections: "Drop my corrections"
  friend bool operator==(const Row&, const Row&) = default;
};

// ---- the rows, over plain inputs ----

// "Pull compensation {:.2} mm, spacing ×{:.2}, {stabiliser in lower case}. {notes}".
std::string fabric_note(const production::FabricPreset& fabric);
// "{style label}, spacing {:.2} mm, {n} underlay layer{s}".
std::string style_note(const production::SavedStyle& style);
// "{shape}, {width} × {height}, {border} border" with "faux-merrow border" for a merrow
// look, then ", corners rounded {radius}" and ", precut" where they apply; lengths in
// the units.
std::string patch_note(const production::PatchTemplate& patch, production::Units units);
// "{shape}, {width} × {height}", lengths in the units.
std::string hoop_note(const design::Hoop& hoop, production::Units units);
// "{name}  ({n} threads)".
std::string chart_title(const production::Palette& chart);

// The built-in fabrics, then the library's; none removable here.
std::vector<Row> fabric_rows(const production::Library& library);
// The built-in stabilisers, the design's own one in use.
std::vector<Row> stabilizer_rows(const design::Design& design);
// The built-in thread weights; a design with no weight chosen sews 40 wt.
std::vector<Row> weight_rows(const design::Design& design);
// The built-in styles, then the library's, which are removable.
std::vector<Row> style_rows(const production::Library& library);
// The built-in templates, then the library's, which are removable.
std::vector<Row> patch_rows(const production::Library& library);
// The library's hoops, every one removable.
std::vector<Row> hoop_rows(const production::Library& library);
// One row per chart of `charts` (the library's `all_palettes`): the person's own, those
// past the built-in ones, removable; built-in ones with stored corrections droppable.
std::vector<Row> chart_rows(const production::Library& library, const std::vector<production::Palette>& charts);

// Whether the library holds a hoop of the same name, width, height and shape.
bool hoop_saved(const production::Library& library, const design::Hoop& hoop);
// "The current hoop is saved" or "Save the current hoop to the library".
std::string_view hoop_button(bool saved);

// Whether the text holds anything but ASCII blanks.
bool has_text(std::string_view text);
// The first of `builtin` whose name equals the typed name without its surrounding
// blanks, A to Z compared without case; none when no chart is named so.
std::optional<std::size_t> correction_target(const std::vector<production::Palette>& builtin,
                                             std::string_view typed_name);

// The import's button: "Correct {chart's own name}" or "Add chart", usable only when
// the CSV box holds something.
struct ImportButton {
  std::string label;
  bool enabled = false;
  friend bool operator==(const ImportButton&, const ImportButton&) = default;
};
ImportButton import_button(std::string_view chart_name, std::string_view chart_csv);

// ---- what the buttons do ----

// Fabrics are applied to the front design: its change marks and the toast "Set up for
// {name}"; the library is left alone. `index` counts over `fabric_rows`.
void apply_fabric(App& app, std::size_t index);
// The design's stabiliser becomes the built-in one's name; no toast.
void use_stabilizer(App& app, std::size_t index);
// The spacing rescaled to the built-in weight, with the toast "Spacing adjusted for {name}".
void use_thread_weight(App& app, std::size_t index);

// The buttons of one list in one frame, kept while the list is drawn and acted on after
// it, so a list never changes under its own drawing and one removal per list counts.
struct Slots {
  std::optional<std::size_t> remove = {};            // an index of the library's own list
  std::optional<std::string> drop = {};              // charts: the chart whose corrections go
  std::optional<production::Palette> save_csv = {};  // charts: a copy as shown, to write as CSV
};
enum class List : std::uint8_t { Styles, Patches, Hoops, Charts };
// Acts on a list's slots; answers whether the library changed. A removal whose index
// names no entry of the library's list is ignored.
bool take(App& app, List list, Slots slots);

// Adds the front design's hoop to the library's; answers true.
bool save_current_hoop(App& app);

// "Correct …" or "Add chart" as `import_button` offers it; answers whether the library
// changed. A reader's error goes to `chart_error`.
bool add_or_correct(App& app);

// Asks for a CSV file (a script's answer first, else the open panel); its text goes to
// the import, and the file's stem to a name still empty or "My threads".
void choose_csv(App& app);
// A dropped CSV file: its text, its stem as the name, the charts section, the sheet.
void open_dropped_csv(App& app, const std::filesystem::path& path);
// A chart file's text. None, after an error toast naming the file, for a file larger
// than `max_chart_bytes`, which is never read; empty text for one that can't be read.
std::optional<std::string> read_chart_file(App& app, const std::filesystem::path& path);

// The frame's one write of the library, when anything changed it (a failure is toasted).
void save_if_changed(App& app, bool changed);

}  // namespace library_form
}  // namespace tavelo::app
