/*
 * Measures how far the ink of a capital H sits from the middle of its row, and keeps the result in
 * the context's memory by font generation, font and scale. `fonts_changed` drops the stored values
 * and starts a new generation.
 */
#include "zorl/look/text.hpp"

#include <bit>
#include <cmath>

namespace zorl::look::text {

namespace {

// Sizes and scale enter by their bits, so values that differ at all get separate keys.
gui::WidgetId rise_key(std::uint64_t generation, const gui::FontId& font, float ppp) {
  return gui::WidgetId::named("zorl_cap_ink_rise")
      .with_all(generation, font.family, std::bit_cast<std::uint32_t>(font.size), std::bit_cast<std::uint32_t>(ppp));
}

float measure(gui::Context& ctx, const gui::FontId& font) {
  gui::TextFormat format;
  format.font = font;
  const auto galley = gui::layout(ctx, "H", format);
  if (galley->rows.empty()) return 0;
  const gui::GalleyRow& row = galley->rows.front();
  const gui::Rect& ink = row.ink;
  const bool finite = std::isfinite(ink.min.x) && std::isfinite(ink.min.y) && std::isfinite(ink.max.x) && std::isfinite(ink.max.y);
  if (!finite || !(ink.max.x > ink.min.x) || !(ink.max.y > ink.min.y)) return 0;
  // The ink is in the galley's coordinates; the row's own start at its top.
  return (ink.min.y + ink.max.y) / 2 - row.rect.min.y - row.rect.height() / 2;
}

}  // namespace

gui::WidgetId cache_id() { return gui::WidgetId::named("zorl_cap_ink_rise_cache"); }

float cap_ink_rise(gui::Context& ctx, const gui::FontId& font) {
  const Cache* cache = ctx.memory().find_temp<Cache>(cache_id());
  // During the pass of a font change values are neither read nor stored. With a change in pass 7,
  // pass 7 measures on each call and pass 8 is the first to store.
  const bool usable = cache == nullptr || !cache->font_change_pass || ctx.pass() > *cache->font_change_pass;
  const gui::WidgetId key = rise_key(cache != nullptr ? cache->generation : 0, font, ctx.pixels_per_point());
  if (usable) {
    if (const float* stored = ctx.memory().find_temp<float>(key)) return *stored;
  }
  const float rise = measure(ctx, font);
  if (usable) {
    ctx.memory().temp<float>(key) = rise;
    // `fonts_changed` removes only the keys listed here, so each stored rise must be added.
    ctx.memory().temp<Cache>(cache_id()).stored.push_back(key);
  }
  return rise;
}

float galley_cap_ink_rise(gui::Context& ctx, const gui::Galley& galley) {
  if (galley.rows.size() != 1) return 0;
  return cap_ink_rise(ctx, galley.font);
}

void fonts_changed(gui::Context& ctx, std::uint64_t pass) {
  Cache& cache = ctx.memory().temp<Cache>(cache_id());
  // The old generation's rises can no longer be reached; they go now rather than linger.
  for (const gui::WidgetId id : cache.stored) ctx.memory().remove_temp(id);
  cache.stored.clear();
  cache.generation += 1;
  cache.font_change_pass = pass;
}

}  // namespace zorl::look::text
