// The font tools: stitch-font folders made from an outline font's letters, and Ink/Stitch
// font folders converted into stitch-font folders. Both stitch every letter once as a
// test and put the letter files in place together at the end of the run (also when it
// stops part-way: the letters finished by then stay, without font.json).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "formats/svg/tree/xml.hpp"
#include "geom/geom.hpp"
#include "lettering/glyph/glyph.hpp"

namespace tavelo::fontgen {

// The namespace Ink/Stitch writes its stitch attributes in.
inline constexpr std::string_view inkstitch_ns = "http://inkstitch.org/namespace";

// What to build a stitch font from.
struct StitchFontRequest {
  std::string font;     // the outline font file, as given
  std::string letters;  // white space is skipped; a repeated letter is made again
  std::string name;
  std::string license;
  double height = 10.0;  // cap height, mm
};

// Lays every requested letter out at the cap height, writes it as a satin-fill vector
// letter, stitches it once and keeps it (with a DST letter) when that gives stitches;
// then writes font.json. The number of letters kept, or why the run stopped. The font
// must be a font file that reads (or the built-in font by its name): no other font
// stands in for the one asked for, and a refused font leaves no folder.
Result<std::size_t> make_stitch_font(const StitchFontRequest& request, const std::filesystem::path& out);

// Writes "<stem>.json" in `folder`: vector_letter(pieces). Replaces a file there.
Status write_vector(const std::filesystem::path& folder, std::string_view stem,
                    std::span<const lettering::GlyphPiece> pieces);
// The text of a vector letter file: the pieces as compact JSON, every point rounded to
// 0.001 mm.
std::string vector_letter(std::span<const lettering::GlyphPiece> pieces);

// Where an import took its cap height from: the drawing's caps guide, or the capitals
// as drawn, when the guide is missing or disagrees with them by more than a tenth.
enum class CapHeightFrom : std::uint8_t { CapsGuide, Capitals };

struct ImportSummary {
  std::string name;
  std::size_t letters = 0;   // letters written, each character once however many layers draw it
  std::size_t left_out = 0;  // paths that are neither satin columns nor stroked
  // Glyph layers of alternates and ligatures (a label naming more than one character):
  // no key types them.
  std::size_t layers_left_out = 0;
  double cap_height_mm = 0;  // as written to font.json
  CapHeightFrom cap_height_from = CapHeightFrom::CapsGuide;
  // Glyph layers left out whole because their stitches would pass the point cap of one
  // object (a broken or hostile drawing); not among `letters` or `left_out`.
  std::size_t too_large = 0;
};

// Converts the Ink/Stitch font folder `in` into the stitch-font folder `out`.
Result<ImportSummary> import_inkstitch(const std::filesystem::path& in, const std::filesystem::path& out);

// The output folder of a run: made with its missing parents when the run starts, and
// those of them that are still empty when the run ends removed again, so that a run that
// stops before writing a file leaves no folder behind. A folder that was there stays.
class MadeFolder {
 public:
  explicit MadeFolder(std::filesystem::path folder);
  MadeFolder(const MadeFolder&) = delete;
  MadeFolder& operator=(const MadeFolder&) = delete;
  ~MadeFolder();
  // Creates the folder; "<folder>: <system words>" when it cannot be made.
  Status create();

 private:
  std::filesystem::path folder_;
  std::vector<std::filesystem::path> missing_;  // deepest first
};

// ---- pieces of the import, open to tests ----

// The mean of the numbers of the Ink/Stitch attribute `attr` (split at white space);
// none when it is missing or holds no number.
std::optional<double> param(const formats::svg::XmlElement& element, std::string_view attr);

// The indices of a satin column's two rails, ascending; the other subpaths are rungs.
std::pair<std::size_t, std::size_t> rails_and_rungs(std::span<const std::vector<geom::Pt>> subpaths);

// Path data as point lists in its own user space: curves flattened into 2..64 steps by
// their control-polygon length, subpaths of fewer than two points dropped.
std::vector<std::vector<geom::Pt>> flatten_path(std::string_view d);

// Millimetres per user unit of a drawing, from its root's "width" and "viewBox";
// 25.4/96 when they say nothing usable.
double drawing_scale(const formats::svg::XmlElement& root);

}  // namespace tavelo::fontgen
