// The two import sheets' content and effects: the SVG sheet's file rows, size choice
// and width, and the stitch-files sheet's sewing order, its swaps and its options.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavelo::app {

class App;

namespace import_forms {

// The last component of a path as text, unreadable bytes replaced; empty when the path
// has no last component.
std::string file_name(const std::filesystem::path& path);

// ---- import SVG ----

inline constexpr std::string_view svg_title = "Import SVG";
inline constexpr std::string_view svg_intro = "Vector artwork comes in as editable shapes, sized in millimetres.";
inline constexpr std::string_view drawn_size = "The size it was drawn at (from its width, height and viewBox)";
inline constexpr std::string_view scale_to_width = "Scale to a width";
inline constexpr std::string_view svg_faint = "Fills keep their holes; lines become runs or satins.";
inline constexpr std::string_view svg_info =
    "Filled shapes become fills with their holes; stroked lines become runs, or satins when thick. Text, images and "
    "gradients are skipped (convert text to outlines first).";
inline constexpr std::size_t path_chars = 70;
// The width row: the slider's span and the range a typed width is held to, in mm.
inline constexpr double slider_min = 20.0, slider_max = 250.0;
inline constexpr double width_min = 5.0, width_max = 600.0;
inline constexpr double width_step = 0.5;

// A width held to 5 … 600 mm; anything not a number keeps the last good width.
double held_width(double typed, double last);

// ---- import stitch files ----

inline constexpr std::string_view files_title = "Import stitch files";
inline constexpr std::string_view files_intro =
    "Each comes in where the machine sews it, its start on the hoop centre, so files made to overlap still do.";
inline constexpr std::string_view sewn_in_order = "Sewn in this order";
inline constexpr std::string_view place_them = "Place them";
inline constexpr std::string_view where_sewn = "Where the machine sews them";
inline constexpr std::string_view where_sewn_hint = "Each file's start point on the hoop centre: files made to overlap line up";
inline constexpr std::string_view centred = "Centred together";
inline constexpr std::string_view centred_hint = "The files' stitches, all together, in the middle of the hoop";
inline constexpr std::string_view one_piece = "Sew as one piece, with a pause after each file but the last";
inline constexpr std::string_view one_piece_tip =
    "One group, as a placement file and its sew file make one patch: the machine waits after each file for you to "
    "lay the fabric";
inline constexpr std::string_view as_references = "As references: shown to line work up against, never sewn";

// One waiting file's row.
struct FileRow {
  std::string number;  // "1."
  std::string name;
  std::string path;  // the whole path, shown on hover
  std::string later_tip;
  std::string earlier_tip;
  bool later = false;    // "later" enabled
  bool earlier = false;  // "earlier" enabled
  friend bool operator==(const FileRow&, const FileRow&) = default;
};
std::vector<FileRow> rows(std::span<const std::filesystem::path> files);

// The swap a row's button asks for: the pair starting at this index.
inline std::size_t later_swap(std::size_t row) { return row; }
inline std::size_t earlier_swap(std::size_t row) { return row - 1; }
// Exchanges the files at `swap` and the next one; nothing when that pair is not there.
void apply_swap(std::vector<std::filesystem::path>& files, std::optional<std::size_t> swap);

// "Import": the waiting list taken out, the sheet closed, the files imported with the
// options as they are.
void import_files(App& app);
// "Cancel": no waiting file left, the sheet closed.
void cancel_files(App& app);

}  // namespace import_forms
}  // namespace tavelo::app
