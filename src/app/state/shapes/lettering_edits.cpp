// A lettering object's letters one by one: kerning the picked letter and stepping the
// pick through the letters.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "app/state/core/app.hpp"
#include "app/state/canvas/lettering_drag.hpp"
#include "app/state/canvas/glyph_boxes.hpp"
#include "app/state/shapes/shape_edits.hpp"
#include "lettering/lettering.hpp"
#include "production/units.hpp"
#include "app/state/canvas/arrange.hpp"

namespace tavelo::app {

namespace {
namespace lettering_edits_detail {

constexpr double untouched = 1e-9;

// "Kern +0.1 mm": the plus only for 0 and above, a negative kern brings its own minus
// (even one that rounds to "-0.0": the letter does sit closer).
std::string kern_text(production::Units units, double kern) {
  const std::string sign = kern >= 0.0 ? "+" : "";
  if (units == production::Units::Inches) return fmt::format("Kern {}{:.2f} in", sign, kern / 25.4);
  return fmt::format("Kern {}{:.1f} mm", sign, kern);
}

}  // namespace lettering_edits_detail
}  // namespace
namespace le = lettering_edits_detail;

bool kern_picked(App& app, double step) {
  if (!app.can_kern()) return false;
  design::EmbObject* object = app.front.design.get(app.front.selection.front());
  design::Lettering& lettering = std::get<design::Text>(object->shape).lettering();
  const std::uint64_t index = *app.front.picked_letter;
  design::GlyphAdjust& entry = canvas::glyph_adjust(lettering, index);
  entry.kern += step;
  // A kern within a billionth of 0 is untouched, as the removal below counts it: kerned
  // back from 0.3 mm by 0.1 and 0.2 it reads "+0.0", not a rounding crumb's "-0.0".
  const double kern = std::fabs(entry.kern) < le::untouched ? 0.0 : entry.kern;
  // Kerned back to where it was, with nothing else adjusted: no entry, as if never touched.
  if (canvas::neutral(entry)) lettering.glyphs.erase(lettering.glyphs.begin() + (&entry - lettering.glyphs.data()));
  object->invalidate();
  app.mark_changed();
  say(app, le::kern_text(app.library.units, kern));
  return true;
}

bool step_letters(App& app, int step) {
  if (app.front.selection.empty()) return false;
  const design::EmbObject* object = app.front.design.get(app.front.selection.front());
  const auto* text = object != nullptr ? std::get_if<design::Text>(&object->shape) : nullptr;
  if (text == nullptr) return false;
  // The boxes the canvas laid out for this very record when it has them; otherwise the
  // same cache lays it out once (it is only filled in the Points tool).
  if (!app.fonts) app.fonts = std::make_unique<lettering::FontCache>();
  const std::vector<canvas::GlyphBox>& boxes = glyph_cache(app).boxes(text->lettering(), *app.fonts);
  std::vector<std::size_t> letters;
  letters.reserve(boxes.size());
  for (const canvas::GlyphBox& b : boxes) letters.push_back(b.index);
  std::ranges::sort(letters);
  letters.erase(std::unique(letters.begin(), letters.end()), letters.end());
  if (letters.empty()) return false;

  std::size_t next = step >= 1 ? 0 : letters.size() - 1;
  const auto found = app.front.picked_letter ? std::ranges::find(letters, *app.front.picked_letter) : letters.end();
  if (found != letters.end()) {
    const auto at = static_cast<std::ptrdiff_t>(found - letters.begin()) + step;
    if (at < 0 || at >= static_cast<std::ptrdiff_t>(letters.size())) return false;  // no wrap: the pick stays
    next = static_cast<std::size_t>(at);
  }
  app.front.picked_letter = letters[next];
  return true;
}

}  // namespace tavelo::app
