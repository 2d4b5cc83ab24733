// The panel's plain text: a label in a font and colour, wrapped at the width left or kept
// to one line, allocated, painted and announced as a label; and an icon's font glyph.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "zorl/gui/region.hpp"
#include "zorl/gui/text.hpp"

namespace tavelo::app::properties {

// How a label takes the width: wrapped at it, one line as long as it is, or one line
// cut with "…".
enum class Lines : std::uint8_t { Wrapped, One, Cut };

// The label at the cursor; in a box `box` points high, when that is taller, it stands
// centred down the box (a row in a scroll area has no height to centre its items in).
zorl::gui::Response text_label(zorl::gui::Region& ui, std::string_view text, const zorl::gui::FontId& font,
                               zorl::gui::Color colour, Lines lines = Lines::Wrapped, float box = 0.0f);

// The region's body font at another size: the look installs its fonts under its own names.
zorl::gui::FontId body_at(const zorl::gui::Region& ui, float size);

// The icon font's character of the named icon in the set in use, or nothing when the set
// has no glyph for it.
std::string icon_glyph(const zorl::gui::Context& ctx, std::string_view name);

}  // namespace tavelo::app::properties
