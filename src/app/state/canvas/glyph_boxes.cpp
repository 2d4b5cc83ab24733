#include "app/state/canvas/glyph_boxes.hpp"

#include <cmath>
#include <numbers>
#include <variant>

#include "app/state/core/app.hpp"
#include "lettering/layout.hpp"
#include "lettering/lettering.hpp"

namespace tavelo::app {
namespace canvas {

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
        if (std::isfinite(p.x) && std::isfinite(p.y)) box.include(p);
      }
    }
    if (!(box.min.x <= box.max.x)) continue;
    const std::size_t index = static_cast<std::size_t>(g.index);
    out.push_back(GlyphBox{box, g.dir, g.at, index, index < lines.size() ? lines[index] : 0});
  }
  return out;
}

void GlyphBoxCache::refresh(const design::Lettering& lettering, lettering::FontCache& fonts) {
  const bool same = key_ && fonts_ == &fonts && outline_fonts_ == fonts.font_bytes().size() &&
                    stitch_fonts_ == fonts.stitch_font_table().size() && *key_ == lettering;
  if (same) return;
  const std::vector<lettering::Glyph> glyphs = fonts.layout_text(lettering);
  ++layouts_;
  boxes_ = glyph_boxes_of(lettering.text, glyphs);
  anchors_.clear();
  anchors_.reserve(glyphs.size());
  for (const lettering::Glyph& g : glyphs) anchors_.push_back(GlyphAnchor{static_cast<std::size_t>(g.index), g.at});
  key_ = lettering;
  fonts_ = &fonts;
  // Read after the layout: the fonts it loaded (or failed to) are part of what it saw.
  outline_fonts_ = fonts.font_bytes().size();
  stitch_fonts_ = fonts.stitch_font_table().size();
}

const std::vector<GlyphBox>& GlyphBoxCache::boxes(const design::Lettering& lettering, lettering::FontCache& fonts) {
  refresh(lettering, fonts);
  return boxes_;
}

const std::vector<GlyphAnchor>& GlyphBoxCache::anchors(const design::Lettering& lettering,
                                                       lettering::FontCache& fonts) {
  refresh(lettering, fonts);
  return anchors_;
}

std::optional<BaselineHandles> baseline_handles(std::span<const GlyphBox> boxes, const design::Lettering& lettering) {
  const GlyphBox* first = nullptr;
  const GlyphBox* last = nullptr;
  for (const GlyphBox& b : boxes) {
    if (b.line != 0) continue;
    if (first == nullptr) first = &b;
    last = &b;
  }
  if (first == nullptr) return std::nullopt;
  const double h = lettering.height;
  const double theta = lettering.rotation * std::numbers::pi / 180.0;
  BaselineHandles out;
  // The text's own up, turned with it (y grows downwards): steady however the letters
  // sit, so the curve drag keeps one axis from press to release.
  out.normal = geom::Pt{std::sin(theta), -std::cos(theta)};
  out.middle = (first->baseline + last->baseline) * 0.5;
  out.tilt = last->baseline + last->direction * (tilt_reach * h);
  double bulge = 0.0;
  if (const auto* arc = std::get_if<design::ArcBaseline>(&lettering.baseline)) {
    bool any = false;
    for (const GlyphBox& b : boxes) {
      if (b.line != 0) continue;
      const double o = geom::dot(b.baseline - out.middle, out.normal);
      if (!any || (arc->inside ? o < bulge : o > bulge)) bulge = o;
      any = true;
    }
  }
  out.curve = out.middle + out.normal * (std::fmax(bulge, 0.0) + curve_rest * h);
  return out;
}

design::Lettering straightened(const design::Lettering& lettering) {
  design::Lettering out = lettering;
  out.origin = {0.0, 0.0};
  out.rotation = 0.0;
  out.baseline = design::StraightBaseline{};
  return out;
}

std::size_t first_line_characters(std::string_view text) {
  std::size_t count = 0;
  // The layout's own walk over the text, so both count the same characters.
  for (const auto& [index, ch] : lettering::text_chars(text)) {
    if (ch == U'\n') break;
    ++count;
  }
  return count;
}

double line_length(std::span<const GlyphAnchor> anchors, std::size_t count) {
  const GlyphAnchor* first = nullptr;
  const GlyphAnchor* last = nullptr;
  for (const GlyphAnchor& a : anchors) {
    if (a.index >= count) continue;
    if (first == nullptr) first = &a;
    last = &a;
  }
  if (first == nullptr) return 0.0;
  return geom::Pt::dist(first->at, last->at);
}

}  // namespace canvas

void refresh_glyph_boxes(App& app) {
  glyph_boxes(app).clear();
  if (app.tool != Tool::Points || app.front.selection.empty() || !app.fonts) return;
  const design::EmbObject* o = app.front.design.get(app.front.selection.front());
  const auto* text = o != nullptr ? std::get_if<design::Text>(&o->shape) : nullptr;
  if (text == nullptr) return;
  glyph_boxes(app) = glyph_cache(app).boxes(text->lettering(), *app.fonts);
}

std::optional<canvas::BaselineHandles> baseline_handles(const App& app) {
  if (glyph_boxes(app).empty() || app.front.selection.empty()) return std::nullopt;
  const design::EmbObject* o = app.front.design.get(app.front.selection.front());
  const auto* text = o != nullptr ? std::get_if<design::Text>(&o->shape) : nullptr;
  if (text == nullptr) return std::nullopt;
  return canvas::baseline_handles(glyph_boxes(app), text->lettering());
}

double first_line_length(App& app, const design::Lettering& lettering) {
  if (!app.fonts) return 0.0;
  // Kept apart from the boxes' cache: the curve drag asks every frame while the record it
  // bends is the one the canvas lays out, and straightening it gives the same record each time.
  return canvas::line_length(line_cache(app).anchors(canvas::straightened(lettering), *app.fonts),
                             canvas::first_line_characters(lettering.text));
}

}  // namespace tavelo::app

namespace tavelo::app {

namespace {
// Tells the second kept canvas::GlyphBoxCache from the first.
struct LineLayouts {};
}  // namespace

// The Points tool's letters, kept in the window's slots.
std::vector<canvas::GlyphBox>& glyph_boxes(App& app) { return app.slots.get<std::vector<canvas::GlyphBox>>(); }
const std::vector<canvas::GlyphBox>& glyph_boxes(const App& app) { return app.slots.get<std::vector<canvas::GlyphBox>>(); }

// The letters' layouts, kept in the window's slots.
canvas::GlyphBoxCache& glyph_cache(App& app) { return app.slots.get<canvas::GlyphBoxCache>(); }
const canvas::GlyphBoxCache& glyph_cache(const App& app) { return app.slots.get<canvas::GlyphBoxCache>(); }

// The straight first lines' layouts, kept in the window's slots.
canvas::GlyphBoxCache& line_cache(App& app) { return app.slots.get<canvas::GlyphBoxCache, LineLayouts>(); }
const canvas::GlyphBoxCache& line_cache(const App& app) { return app.slots.get<canvas::GlyphBoxCache, LineLayouts>(); }

}  // namespace tavelo::app
