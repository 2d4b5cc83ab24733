// What the export flows share and what their tests reach: the names of the personalised
// files, the toasts that sum an export up, and the desktop's way to open a written file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "formats/formats.hpp"

namespace tavelo::pattern {
struct Pattern;
}

namespace tavelo::design {
struct EmbObject;
}

namespace tavelo::production {
struct NeedleStop;
}

namespace tavelo::app {

class App;
struct Doc;

// The Export action: the plan brought up to date, the save panel, then `export_to`.
void export_design(App& app);

// Writes the machine file with its worksheet and cut lines beside it, or the parts of a
// split at pauses; every path written, in the order written. Empty when the machine
// file cannot be written or the split cannot start.
std::vector<std::filesystem::path> export_to(App& app, const std::filesystem::path& path, formats::Format format);

// The Personalize sheet's actions: one machine file per name into a chosen folder, and
// the design replaced by a grid of copies, one per name.
void export_per_name(App& app);
void make_name_grid(App& app);

// The front document's needle plan on the export machine with the library's needles.
std::vector<production::NeedleStop> needle_plan(const App& app);

// The worksheet of the whole front document; a failure is the system's sentence.
Status write_worksheet(App& app, const std::filesystem::path& path, std::string_view machine_file);

// The file type's extension in capitals, as the screens name it: "DST".
std::string upper_ext(formats::Format format);

// The checks of the document's stitch plan that fail (severity error).
std::size_t failing_checks(const Doc& doc);

// The worksheet of the front design for one stitch list (the whole design, or one part
// of a split) with an optional note for the operator, written to `path`.
Status write_sheet_for(const App& app, const std::filesystem::path& path, std::string_view machine_file,
                       const pattern::Pattern& pattern, std::optional<std::string_view> note);

// Role CutLine, or no role and the Applique style; a Reference never.
bool needs_cut_lines(const design::EmbObject& object);

// The names of the personalise form: every line of every entry, trimmed of white space
// at both ends, empty lines dropped.
std::vector<std::string> export_names_of(std::span<const std::string> entries);

// A name as a file stem: every character that is neither a letter nor a digit (in the
// Unicode sense), a hyphen or a space becomes "_", so no name reaches outside the folder.
std::string export_file_stem(std::string_view name);

// The stems made distinct: a stem already taken, compared without case as a USB stick's
// file system compares names, gets " 2", " 3" and so on, so no file overwrites another.
std::vector<std::string> export_distinct_stems(std::vector<std::string> stems);

// "Exported {}{}{}": the machine file's name, " with " and the extras joined by " and ",
// then ". {} check{} still failing" when checks fail.
std::string export_toast_text(std::string_view file, std::span<const std::string> extras, std::size_t failing);

// `path` with its last extension replaced by `extension` (given without its dot).
std::filesystem::path export_beside(const std::filesystem::path& path, std::string_view extension);

// Starts the desktop's opener (xdg-open) with `argument` as its one argument, no shell,
// its input from /dev/null, and does not wait for it; false when it could not start. The
// caller makes sure the argument cannot be read as an option.
bool start_opener(std::string argument);

// Starts the desktop's default program for the file (the opener with the absolute path)
// and does not wait for it; a failure to start is ignored.
void open_with_default_program(const std::filesystem::path& path);

// The image bytes of an RGBA picture in the format the extension names (png, bmp, tga,
// jpg or jpeg, in any case); a failure is one sentence.
Result<std::vector<std::uint8_t>> encode_preview_image(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                                       std::uint32_t height, std::string_view extension);

}  // namespace tavelo::app
