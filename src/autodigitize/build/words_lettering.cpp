/*
 * Rebuilds a lifted word as a lettering object that fits its box. The corners give the height,
 * rotation and baseline; the text is then laid out once, unrotated, to find the letter spacing
 * that fills the box's width. The style is picked by letter height, and the object goes through
 * the design to get its id.
 */
#include "autodigitize/build/words_lettering.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <utility>

#include "lettering/lettering.hpp"
#include "production/presets.hpp"
#include "zorl/product/crash.hpp"
#include "zorl/core/utf8.hpp"

namespace tavelo::autodigitize {

namespace {

using geom::Pt;

double length(Pt v) { return std::hypot(v.x, v.y); }

// Every character of text from outside, ill-formed bytes as U+FFFD.
template <class F>
void for_each_char(std::string_view text, F&& f) {
  const std::string clean = zorl::core::utf8::lossy(text);
  // `next` moves `pos` forward itself, so the loop has no step of its own.
  for (std::size_t pos = 0; pos < clean.size();) f(zorl::core::utf8::next(clean, pos));
}

constexpr double measure_spacing = 0.6;  // mm, the letter spacing the width is measured at

}  // namespace

bool has_lowercase(std::string_view text) {
  bool lower = false;
  for_each_char(text, [&](char32_t c) { lower = lower || u_isULowercase(static_cast<UChar32>(c)) != 0; });
  return lower;
}

std::size_t letter_gaps(std::string_view text) {
  std::size_t letters = 0;
  for_each_char(text, [&](char32_t c) { letters += u_isUWhiteSpace(static_cast<UChar32>(c)) != 0 ? 0U : 1U; });
  // lettering_for divides by this, so it must never be 0. "AB CD" has four letters and gives 3.
  return letters >= 2 ? letters - 1 : 1;
}

design::EmbObject lettering_for(design::Design& design, const Rebuild& word, ThreadIndex thread) {
  const auto& [c0, c1, c2, c3] = word.corners;
  // Corners run round the box, with c0 to c1 the top edge and c3 to c2 the bottom. Opposite sides
  // are averaged because a skewed box may have unequal ones.
  const double hl = length(c0 - c3), hr = length(c1 - c2);
  const double wt = length(c0 - c1), wb = length(c3 - c2);
  const double box_h = (hl + hr) / 2.0;
  const double rotation = std::atan2(c2.y - c3.y, c2.x - c3.x) * 180.0 / std::numbers::pi;

  const bool lower = has_lowercase(word.text);
  const bool descender = word.text.find_first_of("gjpqy") != std::string::npos;
  // In a box 10 mm high, "Apple" gets letters of 6.8 mm and a baseline 2.2 mm above the bottom
  // edge, while "APPLE" gets 9.2 and 0.4.
  const double h = (lower ? 0.68 : 0.92) * box_h;
  const double drop = (descender ? 0.22 : 0.04) * box_h;

  // The baseline sits above the bottom edge by the descender share, against the box's
  // downward direction.
  const Pt down = c2 - c1;
  const double down_len = length(down);
  // A box with no height has no downward direction; the zero vector avoids a division by zero and
  // leaves the baseline on the bottom edge.
  const Pt u = down_len < 1e-12 ? Pt{0.0, 0.0} : Pt{down.x / down_len, down.y / down_len};
  const Pt bottom_mid{(c3.x + c2.x) / 2.0, (c3.y + c2.y) / 2.0};
  const Pt origin{bottom_mid.x - drop * u.x, bottom_mid.y - drop * u.y};

  design::Lettering lettering;
  lettering.text = word.text;
  lettering.origin = origin;
  lettering.height = std::fmax(h, 2.0);
  lettering.letter_spacing = measure_spacing;
  lettering.line_spacing = 1.5;
  lettering.rotation = 0.0;
  lettering.font = std::nullopt;
  lettering.align = design::Align::Center;
  lettering.baseline = design::StraightBaseline{};
  lettering.kerning = true;

  // The width is measured unrotated, at the spacing the fit starts from.
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  {
    lettering::FontCache fonts;
    for (const auto& glyph : fonts.layout_text(lettering)) {
      for (const auto& ring : glyph.outline) {
        for (const auto& p : ring) {
          if (std::isnan(p.x)) continue;
          lo = std::fmin(lo, p.x);
          hi = std::fmax(hi, p.x);
        }
      }
    }
  }
  // Without a usable outline point, lo and hi keep their infinities, the width becomes 0 and the
  // starting spacing stays.
  const double width = hi - lo > 0.0 ? hi - lo : 0.0;
  if (width > 0.0) {
    // Shares the missing width among the gaps: a 30 mm box, 24 mm of text and 4 gaps give 6 / 4 +
    // 0.6 = 2.1 mm. The limits below stop extreme boxes from piling letters up or scattering them.
    const double fit = ((wt + wb) / 2.0 - width) / static_cast<double>(letter_gaps(word.text)) + measure_spacing;
    lettering.letter_spacing = std::fmin(std::fmax(fit, -h / 2.0), 2.0 * h);
  }
  lettering.rotation = rotation;

  const std::string_view prefix = h < 8.0 ? "Small text" : "Lettering satin";
  auto params = design::params::Params::for_style(design::params::Style::SatinFill);
  for (const auto& saved : production::builtin_styles()) {
    if (saved.name.starts_with(prefix)) {
      params = saved.params;
      break;
    }
  }
  // Set after the search, because a matching saved style replaces all of `params`.
  params.small_text = design::params::SmallText::Auto;

  const ObjectId id = design.add_with(design::Text(std::move(lettering)), design::params::Style::SatinFill,
                                      std::move(params), thread);
  const auto at = design.index_of(id);
  if (!at) zorl::product::fail("lettering object missing after adding it");
  design::EmbObject object = std::move(design.objects[*at]);
  design.objects.erase(design.objects.begin() + static_cast<std::ptrdiff_t>(*at));
  object.name = "Lettering: " + word.text;
  return object;
}

}  // namespace tavelo::autodigitize
