// The letters of a lettering as the Points tool picks and drags them: one box per laid-
// out letter with its baseline direction and point, its character and its text line,
// and the two baseline handles (tilt and curve) that stand off the first line. Laying a
// text out runs the font engine, so the boxes are kept with the record and the font
// cache's state they came from and made again only when either changed: a frame that
// changes nothing does no layout.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "design/lettering.hpp"
#include "geom/geom.hpp"
#include "lettering/glyph/glyph.hpp"

namespace tavelo::lettering {
class FontCache;
}

namespace tavelo::app {
namespace canvas {

// One laid-out letter, in layout order.
struct GlyphBox {
  geom::BBox bbox;      // round every point of the letter's outline rings, mm
  geom::Pt direction;   // unit vector along the letter's baseline
  geom::Pt baseline;    // the letter's point on its baseline, mm
  std::size_t index = 0;  // the character in the text, in Unicode scalars
  std::size_t line = 0;   // the text line the character stands on, from 0
  friend bool operator==(const GlyphBox&, const GlyphBox&) = default;
};

// The text line of every character (Unicode scalars, as the layout counts them); a line
// feed belongs to the line it ends.
std::vector<std::size_t> character_lines(std::string_view text);

// The boxes of laid-out letters of `text`: a letter without any finite outline point
// gets none; a character index past the text stands on line 0.
std::vector<GlyphBox> glyph_boxes_of(std::string_view text, std::span<const lettering::Glyph> glyphs);

// Where a laid-out letter stands: its character and its point on the baseline, mm.
// Every letter the layout placed has one, with or without outline points.
struct GlyphAnchor {
  std::size_t index = 0;
  geom::Pt at;
  friend bool operator==(const GlyphAnchor&, const GlyphAnchor&) = default;
};

// The boxes and anchors of one lettering record, kept until the record or the font
// cache's state (which fonts it has tried to load) changes.
class GlyphBoxCache {
 public:
  const std::vector<GlyphBox>& boxes(const design::Lettering& lettering, lettering::FontCache& fonts);
  const std::vector<GlyphAnchor>& anchors(const design::Lettering& lettering, lettering::FontCache& fonts);
  // How many layouts this cache has run.
  std::size_t layouts() const { return layouts_; }
  void clear() { key_.reset(); }

 private:
  void refresh(const design::Lettering& lettering, lettering::FontCache& fonts);

  std::optional<design::Lettering> key_;
  const lettering::FontCache* fonts_ = nullptr;
  std::size_t outline_fonts_ = 0;
  std::size_t stitch_fonts_ = 0;
  std::vector<GlyphBox> boxes_;
  std::vector<GlyphAnchor> anchors_;
  std::size_t layouts_ = 0;
};

// The baseline handles of a lettering's first line, mm.
struct BaselineHandles {
  geom::Pt tilt;    // 0.8 × height beyond the line's last letter, along its direction
  geom::Pt curve;   // on the normal through the middle, 1.3 × height beyond the line
  geom::Pt middle;  // halfway between the line's first and last letters' baseline points
  geom::Pt normal;  // (sin θ, −cos θ) for the lettering's rotation θ: "up", y growing downwards
  friend bool operator==(const BaselineHandles&, const BaselineHandles&) = default;
};
inline constexpr double tilt_reach = 0.8;   // × height
inline constexpr double curve_rest = 1.3;   // × height

// The handles from the boxes of `lettering` (line 0); none when that line has no box.
// On an arc drawn outside the curve handle stands 1.3 × height beyond the letter farthest
// up the normal; on one drawn inside, whose letters sag below the chord, and on a
// straight line, 1.3 × height above the middle.
std::optional<BaselineHandles> baseline_handles(std::span<const GlyphBox> boxes, const design::Lettering& lettering);

// The record laid out at the origin, unturned, on a straight baseline: what the first
// line's length is measured on.
design::Lettering straightened(const design::Lettering& lettering);
// How many characters (Unicode scalars) stand before the text's first line break; all of
// them when it has none.
std::size_t first_line_characters(std::string_view text);
// The distance between the first and the last anchors of characters below `count`, in
// layout order; 0 when there are none.
double line_length(std::span<const GlyphAnchor> anchors, std::size_t count);

}  // namespace canvas
class App;

// The letters of the lettering the Points tool edits, rebuilt at the start of every
// canvas frame (empty otherwise) from layouts kept while nothing changes; the straight
// layouts the first line's length is measured on are kept apart.
std::vector<canvas::GlyphBox>& glyph_boxes(App& app);
const std::vector<canvas::GlyphBox>& glyph_boxes(const App& app);
canvas::GlyphBoxCache& glyph_cache(App& app);
const canvas::GlyphBoxCache& glyph_cache(const App& app);
canvas::GlyphBoxCache& line_cache(App& app);
const canvas::GlyphBoxCache& line_cache(const App& app);
void refresh_glyph_boxes(App& app);
// The tilt and curve handles of the edited lettering's first line, from `glyph_boxes`.
std::optional<canvas::BaselineHandles> baseline_handles(const App& app);
// The first line's length, laid out at the origin, unturned and straight (mm).
double first_line_length(App& app, const design::Lettering& lettering);

}  // namespace tavelo::app
