// The framework's base icon set: the icon-font glyphs and painted icons every product
// repeats in its own set, with their aliases, and the painters of the painted icons.
#pragma once

#include <span>

#include "zorl/look/icons/icons.hpp"

namespace zorl::look::icons::base {

// 139 glyphs of Phosphor (regular), then the 16 painted icons.
std::span<const Entry> entries();
// The 8 aliases (`zoom` → `search`, …).
std::span<const Alias> aliases();
// Key symbols of shortcut texts and the icon-font characters that replace them.
struct KeySymbol {
  char32_t symbol;
  char32_t glyph;
};
std::span<const KeySymbol> key_symbols();

// The base set: no product entries, no product aliases.
extern const IconSet SET;

// The painted icons, each (painter, rect, ink), drawn on a 16 by 16 grid around the
// rectangle's centre with a unit of its shorter side / 16.
void caption_minimize(gui::Painter& p, const gui::Rect& r, Color ink);
void caption_maximize(gui::Painter& p, const gui::Rect& r, Color ink);
void caption_restore(gui::Painter& p, const gui::Rect& r, Color ink);
void caption_close(gui::Painter& p, const gui::Rect& r, Color ink);
void transport_first(gui::Painter& p, const gui::Rect& r, Color ink);
void transport_back(gui::Painter& p, const gui::Rect& r, Color ink);
void transport_play(gui::Painter& p, const gui::Rect& r, Color ink);
void transport_pause(gui::Painter& p, const gui::Rect& r, Color ink);
void transport_forward(gui::Painter& p, const gui::Rect& r, Color ink);
void transport_last(gui::Painter& p, const gui::Rect& r, Color ink);
void pin(gui::Painter& p, const gui::Rect& r, Color ink);
void unpin(gui::Painter& p, const gui::Rect& r, Color ink);
void badge_lock(gui::Painter& p, const gui::Rect& r, Color ink);
void badge_pin(gui::Painter& p, const gui::Rect& r, Color ink);
void cross(gui::Painter& p, const gui::Rect& r, Color ink);
void breadcrumb(gui::Painter& p, const gui::Rect& r, Color ink);

}  // namespace zorl::look::icons::base
