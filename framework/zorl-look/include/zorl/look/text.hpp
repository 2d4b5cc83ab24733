// Cap-height alignment: how far the ink centre of capitals lies below the centre of a
// row box, measured on a laid-out "H" and cached per font, size and display density in
// the context's memory until the interface fonts change.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "zorl/gui/context.hpp"
#include "zorl/gui/text.hpp"

namespace zorl::look::text {

// The cache record ("zorl_cap_ink_rise_cache"): the pass of the last font change and the
// count of changes, which is part of every rise's key.
struct Cache {
  std::optional<std::uint64_t> font_change_pass;
  std::uint64_t generation = 0;
  std::vector<gui::WidgetId> stored;  // the rises of this generation, dropped at the next change
};

gui::WidgetId cache_id();

// The rise in points, positive when the capitals' ink centre lies below the row's centre;
// 0 for a font that draws nothing for "H". Measured afresh, and not stored, in the pass
// the fonts changed in.
float cap_ink_rise(gui::Context& ctx, const gui::FontId& font);
// The rise of a laid-out text's font; 0 unless it has exactly one row.
float galley_cap_ink_rise(gui::Context& ctx, const gui::Galley& galley);

// Records a font change in the pass given (the fonts' `apply` calls this).
void fonts_changed(gui::Context& ctx, std::uint64_t pass);

}  // namespace zorl::look::text
