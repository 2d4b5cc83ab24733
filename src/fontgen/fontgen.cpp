/*
 * Turns the letters of an outline font into a stitch-font folder. Each character is laid out
 * alone, described as a satin-fill vector letter and test-stitched; if stitches result, its JSON
 * and DST files join one atomic batch. The loop also gathers stroke widths and the lowest stitch
 * of each letter, which become the height range and baselines of font.json, written last. The font
 * is checked before the folder is made, and MadeFolder takes the new folders away again if they
 * end up empty.
 */
#include "fontgen/fontgen.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <system_error>

#include <fmt/format.h>
#include <unicode/uchar.h>

#include "design/design.hpp"
#include "fontgen/round.hpp"
#include "formats/formats.hpp"
#include "lettering/font.hpp"
#include "lettering/lettering.hpp"
#include "lettering/outline.hpp"
#include "polyops/polyops.hpp"
#include "production/presets.hpp"
#include "stitch/plan/plan.hpp"
#include "zorl/core/numeric.hpp"
#include "zorl/core/utf8.hpp"
#include "zorl/product/files.hpp"
#include "stitch/stitch.hpp"

namespace tavelo::fontgen {

namespace fs = std::filesystem;
using design::params::Style;
using geom::Pt;
using pattern::Cmd;
using pattern::Pattern;

namespace {

bool white_space(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE) != 0; }

// The numeric type also takes in characters such as fractions and superscript digits. Only
// characters accepted here count towards the height range, so thin punctuation cannot skew it.
bool letter_or_digit(char32_t c) {
  const auto cp = static_cast<UChar32>(c);
  return u_hasBinaryProperty(cp, UCHAR_ALPHABETIC) != 0 ||
         u_getIntPropertyValue(cp, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

// Twice the area over the perimeter: the stroke width of a long even stroke.
double width_sample(const geom::Rings& rings) {
  // Every ring adds its closed outline, the last point joining the first. A 10 by 1 mm bar has
  // area 10 and perimeter 22, giving 20 / 22 = 0.91, a little under its true width.
  double perimeter = 0;
  for (const auto& ring : rings) {
    if (ring.size() < 2) continue;
    for (std::size_t i = 0; i < ring.size(); ++i) perimeter += Pt::dist(ring[i], ring[(i + 1) % ring.size()]);
  }
  return perimeter > 0 ? 2 * polyops::area(rings) / perimeter : 0.0;
}

// Kerning is off so that a glyph's position depends on advances and `spacing` alone, not on the
// pair it stands in.
design::Lettering letter_layout(const StitchFontRequest& request, std::string text, double spacing) {
  design::Lettering l = design::Lettering::make(std::move(text), {0, 0}, request.height);
  l.letter_spacing = spacing;
  l.font = request.font;
  l.kerning = false;
  return l;
}

// The word space at the requested height: how much further the second H of "H H"
// stands than that of "HH".
std::optional<double> space_width(lettering::FontCache& fonts, const StitchFontRequest& request) {
  const auto measure = [&](std::string text) -> std::optional<double> {
    const auto glyphs = fonts.layout_text(letter_layout(request, std::move(text), 0.0));
    if (glyphs.size() < 2) return std::nullopt;
    return glyphs[1].at.x;
  };
  const auto spaced = measure("H H");
  const auto tight = measure("HH");
  if (!spaced || !tight) return std::nullopt;
  // Letter spacing is 0 in both measurements, so the difference is the space alone: 9.5 - 7.0
  // gives 2.5 mm. The negated test below also refuses NaN.
  const double s = *spaced - *tight;
  if (!(s > 0)) return std::nullopt;
  return round_to(s, 100);
}

// The height at which the chosen stroke would be `target` mm wide, since widths scale with height:
// a 1.6 mm stroke at height 10 reaches 0.8 mm at height 5. `index` must lie inside a non-empty
// list, and an empty one gives none.
std::optional<double> height_at(const std::vector<double>& sorted, std::size_t index, double target, double height) {
  if (sorted.empty()) return std::nullopt;
  const double w = sorted[index];
  if (!(w > 0)) return std::nullopt;
  return round_to(target * height / w, 10);
}

}  // namespace

std::string vector_letter(std::span<const lettering::GlyphPiece> pieces) {
  lettering::VectorGlyph glyph;
  glyph.pieces.reserve(pieces.size());
  for (const auto& piece : pieces)
    glyph.pieces.push_back(piece.map([](Pt p) { return Pt{round_to(p.x, 1000), round_to(p.y, 1000)}; }));
  return lettering::write_vector_glyph(glyph);
}

// Replaces the file by itself, outside the batch that make_stitch_font collects.
Status write_vector(const fs::path& folder, std::string_view stem, std::span<const lettering::GlyphPiece> pieces) {
  return zorl::product::write_atomic(folder / fmt::format("{}.json", stem), vector_letter(pieces));
}

// Must run before create(), as it records what does not exist yet: for a/b/c with only a present,
// it keeps a/b/c and then a/b. Links are not followed, so a dangling link counts as present.
MadeFolder::MadeFolder(fs::path folder) : folder_(std::move(folder)) {
  std::error_code ec;
  for (fs::path at = folder_; !at.empty() && !fs::exists(fs::symlink_status(at, ec)); at = at.parent_path()) {
    missing_.push_back(at);
    // A root is its own parent, so without this a missing root would loop forever.
    if (at.parent_path() == at) break;
  }
}

MadeFolder::~MadeFolder() {
  for (const fs::path& made : missing_) {
    std::error_code ec;
    // Removing the deepest folder may empty its parent, hence the order. The first one that is in
    // use, replaced by something else or unreadable ends the clean-up, because its parents cannot
    // be empty either.
    if (!fs::is_directory(fs::symlink_status(made, ec)) || !fs::is_empty(made, ec) || ec) return;
    if (!fs::remove(made, ec)) return;
  }
}

Status MadeFolder::create() {
  std::error_code ec;
  fs::create_directories(folder_, ec);
  // A folder that already exists leaves `ec` clear and counts as success.
  if (ec) return fail_with(fmt::format("{}: {}", folder_.string(), ec.message()));
  return {};
}

Result<std::size_t> make_stitch_font(const StitchFontRequest& request, const fs::path& out) {
  lettering::FontCache fonts;
  // The built-in font stands in for a missing one in a design's lettering; here it would
  // make a font of other letters than the ones asked for, so the font must read.
  const auto font = fonts.bytes(request.font);
  if (!font) {
    // Read again only to learn the reason: a file that reads but is no usable font gets the
    // general sentence, otherwise the reader's own error is passed on.
    auto read = zorl::product::read_whole_file(fs::path(request.font), lettering::max_font_file_bytes);
    return fail_with(read ? fmt::format("could not read {}", request.font) : read.error().error.message);
  }
  if (!lettering::place_outline(*font, letter_layout(request, {}, 0.6)))
    return fail_with(fmt::format("\"{}\" has none of the requested letters", request.font));

  MadeFolder folder(out);
  if (auto made = folder.create(); !made) return std::unexpected(made.error());
  const auto styles = production::builtin_styles();
  // Found by style and name prefix, so renaming that preset makes the run fail here.
  const auto style = std::ranges::find_if(styles, [](const production::SavedStyle& s) {
    return s.style == Style::SatinFill && s.name.starts_with("Lettering");
  });
  if (style == styles.end()) return fail_with("lettering style missing");

  std::size_t count = 0;
  std::vector<double> samples;
  std::map<std::string, double> baselines;
  // One flush to disk for the whole folder; the letters finished so far go in place
  // however the run ends.
  zorl::product::AtomicBatch batch;
  const auto stop = [&batch](Error e) -> Result<std::size_t> {
    (void)batch.commit();
    // The caller gets the error that stopped the run; a failure of the commit itself is dropped.
    return std::unexpected(std::move(e));
  };
  const std::string_view text = request.letters;
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t ch = zorl::core::utf8::next(text, pos);
    if (white_space(ch)) continue;
    std::string one;
    zorl::core::utf8::append(one, ch);
    const auto glyphs = fonts.layout_text(letter_layout(request, one, 0.6));
    // A character without an outline is skipped silently and shows only in the returned count.
    if (glyphs.empty() || glyphs.front().outline.empty()) continue;
    const geom::Rings& rings = glyphs.front().outline;
    // Taken before the test stitching, so a letter dropped there still shapes the range.
    if (letter_or_digit(ch)) samples.push_back(width_sample(rings));

    const std::string stem = lettering::letter_stem(ch);
    const lettering::GlyphPiece piece{lettering::PieceShape{lettering::PieceShape::Fill{rings}}, Style::SatinFill,
                                      style->params};

    // Without ties and the return to start, the saved DST holds just the letter's own sewing.
    design::Design test = design::Design::make_default();
    test.sewing.ties = false;
    test.sewing.return_to_start = false;
    design::Area area;
    for (const auto& ring : rings) {
      auto& nodes = area.rings.emplace_back();
      for (const Pt p : ring) nodes.push_back(design::Node::corner(p));
    }
    // Same rings, style and parameters as `piece`, so the test speaks for the vector letter.
    test.add_with(design::Shape{std::move(area)}, Style::SatinFill, style->params, ThreadIndex{0});
    const Pattern pattern = stitch::plan_design(test, fonts);
    // A letter cut short at the point cap is no letter either: a text would sew it broken.
    const bool sews = !test.objects.front().cached_too_large &&
                      std::ranges::any_of(pattern.stitches, [](const auto& s) { return s.cmd == Cmd::Stitch; });
    if (!sews) {
      // A vector letter left by an earlier run would still be taken for this one.
      std::error_code ignored;
      fs::remove(out / fmt::format("{}.json", stem), ignored);
      continue;
    }
    if (auto written = batch.write(out / fmt::format("{}.json", stem), vector_letter(std::span(&piece, 1))); !written)
      return stop(written.error());
    auto bytes = formats::write(formats::Format::Dst, pattern, stem, formats::WriteOptions{});
    if (!bytes) return stop(bytes.error());
    // Only a view into `bytes`, which must outlive the write.
    const std::string_view data(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    if (auto written = batch.write(out / fmt::format("{}.dst", stem), data); !written) return stop(written.error());

    // y grows downwards in tenths of a millimetre, so the largest is the lowest point: 23 gives a
    // baseline of 2.3. Starting empty rather than at 0 lets a quote mark that ends at -60 give
    // -6.0.
    std::optional<std::int32_t> lowest;
    for (const auto& s : pattern.stitches)
      if (s.cmd == Cmd::Stitch || s.cmd == Cmd::Jump) lowest = std::max(lowest.value_or(s.y), s.y);
    const double b = lowest.value_or(0) / 10.0;
    if (std::abs(b) > 0.05) baselines[stem] = round_to(b, 100);
    // A repeated letter counts again, though it writes the same files.
    ++count;
  }
  if (count == 0) return fail_with(fmt::format("\"{}\" has none of the requested letters", request.font));

  // A NaN width would break plain < as a sort order.
  std::ranges::sort(samples, zorl::core::TotalLess{});
  const std::size_t n = samples.size();
  lettering::FontMeta meta;
  meta.name = request.name;
  meta.cap_height_mm = request.height;
  meta.letter_spacing_mm = round_to(0.12 * request.height, 100);
  meta.space_mm = space_width(fonts, request);
  // The lower quartile stroke must reach 0.8 mm and the upper quartile stroke may reach 8 mm; with
  // 8 samples these are indices 2 and 6. Without samples both limits stay unset.
  meta.min_height_mm = height_at(samples, n / 4, 0.8, request.height);
  meta.max_height_mm = height_at(samples, 3 * n / 4, 8.0, request.height);
  meta.license = request.license;
  meta.generated_by = fmt::format("Tavelo make-font from {}",
                                  zorl::core::utf8::lossy(fs::path(request.font).filename().string()));
  meta.baselines = std::move(baselines);
  if (auto written = batch.write(out / "font.json", lettering::write_font_meta(meta)); !written)
    return stop(written.error());
  // Returned directly rather than through `stop`, which would commit the batch a second time.
  if (auto committed = batch.commit(); !committed) return std::unexpected(committed.error());
  return count;
}

}  // namespace tavelo::fontgen
