/*
 * Turns laid-out text into one box per visible glyph and works out from the first line's boxes
 * where the canvas handles go. `App::refresh_glyph_boxes` fills `glyph_boxes` through
 * `glyph_cache`, and `App::baseline_handles` only reads that list, so the refresh has to run first
 * and again after the text or the selection changes. `first_line_length` lays out a straightened
 * copy through its own `line_cache`, so measuring does not push the on-canvas layout out of
 * `glyph_cache`.
 */
#include "app/state/glyph_boxes.hpp"

#include <cmath>
#include <variant>

#include "app/state/app.hpp"
#include "lettering/layout.hpp"
#include "lettering/lettering.hpp"

namespace tavelo::app {
namespace canvas {

// A newline counts as the last character of the line it ends: "a\nb" gives 0, 0, 1.
std::vector<std::size_t> character_lines(std::string_view text) {
  std::vector<std::size_t> out;
  std::size_t line = 0;
  // The layout's own walk over the text, so both count the same characters.
  for (const auto& [index, ch] : lettering::text_chars(text)) {
    out.push_back(line);
    if (ch == U'\n') ++line;
  }
  return out;
}

std::vector<GlyphBox> glyph_boxes_of(std::string_view text, std::span<const lettering::Glyph> glyphs) {
  const std::vector<std::size_t> lines = character_lines(text);
  std::vector<GlyphBox> out;
  out.reserve(glyphs.size());
  for (const lettering::Glyph& g : glyphs) {
    geom::BBox box;
    for (const geom::Ring& ring : g.outline) {
      for (const geom::Pt& p : ring) {
        // One NaN or infinite point would spoil the whole box, so such points are left out.
        if (std::isfinite(p.x) && std::isfinite(p.y)) box.include(p);
      }
    }
    // Written as a negation so that a NaN bound is rejected too. Skipped glyphs make the result
    // shorter than `glyphs`, so a box is tied to its character by `index`, not by its position
    // here.
    if (!(box.min.x <= box.max.x)) continue;
    const std::size_t index = static_cast<std::size_t>(g.index);
    out.push_back(GlyphBox{box, g.dir, g.at, index, index < lines.size() ? lines[index] : 0});
  }
  return out;
}

// The reference points at the cache's own vector, which the next call with another key overwrites;
// a caller that keeps the boxes must copy them.
const std::vector<GlyphBox>& GlyphBoxCache::boxes(const design::Lettering& lettering, lettering::FontCache& fonts) {
  // The font table sizes are part of the key: once another font is loaded, the same lettering may
  // lay out differently.
  const bool same = key_ && fonts_ == &fonts && outline_fonts_ == fonts.font_bytes().size() &&
                    stitch_fonts_ == fonts.stitch_font_table().size() && *key_ == lettering;
  if (same) return boxes_;
  const std::vector<lettering::Glyph> glyphs = fonts.layout_text(lettering);
  ++layouts_;
  boxes_ = glyph_boxes_of(lettering.text, glyphs);
  key_ = lettering;
  fonts_ = &fonts;
  // Read after the layout: the fonts it loaded (or failed to) are part of what it saw.
  outline_fonts_ = fonts.font_bytes().size();
  stitch_fonts_ = fonts.stitch_font_table().size();
  return boxes_;
}

std::optional<BaselineHandles> baseline_handles(std::span<const GlyphBox> boxes, const design::Lettering& lettering) {
  const GlyphBox* first = nullptr;
  const GlyphBox* last = nullptr;
  for (const GlyphBox& b : boxes) {
    if (b.line != 0) continue;
    if (first == nullptr) first = &b;
    last = &b;
  }
  // No visible glyph on the first line, as with empty text, means no handles.
  if (first == nullptr) return std::nullopt;
  const double h = lettering.height;
  BaselineHandles out;
  out.tilt = last->baseline + last->direction * (tilt_reach * h);
  out.middle = (first->baseline + last->baseline) * 0.5;
  const geom::Pt chord = (last->baseline - first->baseline).norm();
  // A single letter has no chord, since first and last are the same box, so its own direction
  // stands in.
  const geom::Pt along = chord == geom::Pt{} ? first->direction : chord;
  // Up from the letters' feet: y grows downwards.
  out.normal = geom::Pt{along.y, -along.x};
  // The sign is kept while magnitudes are compared: offsets 2, -5, 3 give -5, so the handle
  // follows an arc that bends to either side.
  double off = 0.0;
  if (std::holds_alternative<design::ArcBaseline>(lettering.baseline)) {
    for (const GlyphBox& b : boxes) {
      if (b.line != 0) continue;
      const double o = geom::dot(out.normal, b.baseline - out.middle);
      if (std::fabs(o) > std::fabs(off)) off = o;
    }
  }
  out.curve = out.middle + out.normal * (off + curve_rest * h);
  return out;
}

// Lettering that differs only in place, rotation or bend gives equal copies, so dragging those
// does not cause a new layout in `line_cache`.
design::Lettering straightened(const design::Lettering& lettering) {
  design::Lettering out = lettering;
  out.origin = {0.0, 0.0};
  out.rotation = 0.0;
  out.baseline = design::StraightBaseline{};
  return out;
}

// Measured between baseline points, not outline edges, so a single letter gives 0.
double line_length(std::span<const GlyphBox> boxes) {
  const GlyphBox* first = nullptr;
  const GlyphBox* last = nullptr;
  for (const GlyphBox& b : boxes) {
    if (b.line != 0) continue;
    if (first == nullptr) first = &b;
    last = &b;
  }
  if (first == nullptr) return 0.0;
  return geom::Pt::dist(first->baseline, last->baseline);
}

}  // namespace canvas

void App::refresh_glyph_boxes() {
  // Cleared before the checks, so each early return leaves an empty list, which `baseline_handles`
  // takes as nothing to show.
  glyph_boxes.clear();
  if (tool != Tool::Points || front.selection.empty() || !fonts) return;
  const design::EmbObject* o = front.design.get(front.selection.front());
  const auto* text = o != nullptr ? std::get_if<design::Text>(&o->shape) : nullptr;
  if (text == nullptr) return;
  glyph_boxes = glyph_cache.boxes(text->lettering(), *fonts);
}

std::optional<canvas::BaselineHandles> App::baseline_handles() const {
  if (glyph_boxes.empty() || front.selection.empty()) return std::nullopt;
  const design::EmbObject* o = front.design.get(front.selection.front());
  const auto* text = o != nullptr ? std::get_if<design::Text>(&o->shape) : nullptr;
  if (text == nullptr) return std::nullopt;
  return canvas::baseline_handles(glyph_boxes, text->lettering());
}

double App::first_line_length(const design::Lettering& lettering) {
  if (!fonts) return 0.0;
  return canvas::line_length(line_cache.boxes(canvas::straightened(lettering), *fonts));
}

}  // namespace tavelo::app
