// Bringing machine files and SVG drawings into a design: reading and placing the files,
// grouping, pauses, centring and references, and the texts that tell the person what
// came in. The application's import commands and file panels stand on these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/core/app.hpp"
#include "base/ids.hpp"
#include "base/result.hpp"
#include "design/design.hpp"
#include "geom/geom.hpp"

namespace tavelo::app {

// The operator's note at the pause between two files sewn as one piece.
inline constexpr std::string_view piece_pause_note = "Place the fabric, then continue";
// No machine file or drawing comes near this; a larger one is refused unread rather
// than held in memory whole.
inline constexpr std::uintmax_t max_import_bytes = std::uintmax_t{128} << 20;

// One file that was read, in import order: the objects it added are
// `design.objects[first, end)`.
struct Piece {
  std::size_t first = 0;
  std::size_t end = 0;
  std::string name;  // the file name, invalid UTF-8 replaced

  friend bool operator==(const Piece&, const Piece&) = default;
};

// The path's file name as text, invalid UTF-8 replaced; empty when it has none.
std::string file_name_text(const std::filesystem::path& path);
// The text after the file name's last "." that is not its first character; none when
// there is no such dot or the name is not valid UTF-8.
std::optional<std::string> extension_of(const std::filesystem::path& path);
// Stable: by the lower-cased file name (empty for a path without one).
void sort_by_file_name(std::vector<std::filesystem::path>& paths);
// The extensions of the machine formats the import reads, in format order, without
// their dots: every format but SVG.
std::vector<std::string> machine_extensions();

// The move that brings the centre of `box` onto the hoop centre to the nearest 0.1 mm:
// -round(10 c) / 10 on each axis, halves away from zero. None for an empty box.
std::optional<geom::Pt> centring_move(const geom::BBox& box);

// The summary toast of a machine import that added objects. `stitches` counts the
// Stitch records of every file read.
std::string machine_import_summary(std::span<const Piece> pieces, std::size_t objects, std::size_t stitches,
                                   bool centre, bool one_piece, bool reference);
// "Imported 2 shapes, 40.0 × 30.0 mm" (the drawing's size), with "; skipped 1 (images,
// text or gradients)" when something was left out.
std::string svg_import_summary(std::size_t shapes, std::size_t skipped, double width, double height);

// What placing machine files did. `errors` are the error toasts in the order met; `ids`
// is empty when no object came in, and then the design is as it was.
struct MachineImport {
  std::vector<std::string> errors;
  std::vector<Piece> pieces;
  std::vector<ObjectId> ids;  // design order
  std::string summary;        // empty when nothing came in
};

// Reads and places the files in order: one hand-placed-stitch object per colour block,
// a group per file (one for all with `one_piece`), a pause after every file but the last
// when they sew as one piece, centred on the hoop with `centre`, references (not sewn)
// with `reference`. A file that cannot be read or decoded is reported and skipped.
MachineImport place_machine_files(design::Design& design, std::span<const std::filesystem::path> paths,
                                  bool centre, bool one_piece, bool reference);

// An SVG drawing placed: the objects it appended and the summary toast.
struct SvgImport {
  std::vector<ObjectId> ids;
  std::string summary;
};

// Reads the drawing and appends its shapes, scaled to `width` mm unless `own_size`. The
// error is the whole toast text ("Couldn't import the SVG: ..."); the design is then
// unchanged.
Result<SvgImport> place_svg(design::Design& design, const std::filesystem::path& path, bool own_size, double width);

// ---- file panels ----

// Asks for files: a script's answer first, else the host's panel; `then` runs on the
// window's thread once answered.
void ask_panel(App& app, panel::Request request,
               std::function<void(App&, Host&, std::optional<std::vector<std::filesystem::path>>)> then);

// Runs the continuations of the answered panels.
void poll_panels(App& app, Host& host);

// The design open panel: "Tavelo design" over tavel, qdx and json, one file.
void pick_file(App& app, std::function<void(App&, Host&, std::optional<std::filesystem::path>)> then);

// The save panel with one filter and a preset name.
void save_file(App& app, std::string label, std::string extension, std::string default_name,
               std::function<void(App&, Host&, std::optional<std::filesystem::path>)> then);

// ---- imports ----

// The Import embroidery panel, then `import_embroidery_files` with its answer.
void pick_embroidery(App& app);

// One machine file goes into the front design at once, with the offer to centre it;
// several open the import sheet that asks how they come in.
void import_embroidery_files(App& app, std::vector<std::filesystem::path> paths);

// Places the machine files in the front design and selects what came in; none when
// nothing did, each failure told in its own error toast.
std::optional<std::vector<ObjectId>> import_machine_files(App& app, std::span<const std::filesystem::path> paths,
                                                          bool centre, bool one_piece, bool reference);

// The Import SVG sheet's file placed in the front design as its choices say.
void import_svg(App& app);

// The kind of file a panel asks for, under which the window's own panel keeps its last
// folder: "designs" (design files, opened or saved), "machine files" (imported or
// exported), "artwork", else the first filter's label ("files" without one).
std::string panel_place(const panel::Request& request);

// What runs when a panel is answered: the chosen paths, or none for a cancel.
using PanelThen = std::function<void(App&, Host&, std::optional<std::vector<std::filesystem::path>>)>;

// `ask_panel` with the workflow's answer given: a path or a cancel runs `then` at
// once and opens no panel; no script opens the host's panel, and `then` runs when
// `poll_panels` finds it answered.
void ask_panel_given(App& app, const DialogAnswer& answer, panel::Request request, PanelThen then);

}  // namespace tavelo::app
