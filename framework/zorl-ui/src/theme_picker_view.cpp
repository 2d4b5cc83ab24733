#include "zorl/ui/theme_picker.hpp"

namespace zorl::ui::theme_picker {

void theme_browser(Region&, std::string_view, std::size_t, bool, bool, std::size_t, const BrowserWords&, const CardFn&) {}
void browser_frame(Region&, std::string_view, std::size_t, bool, bool, std::size_t, const BrowserWords&, const CardFn&) {}
GridSizes grid_sizes(float, float, float) { return {}; }
CarouselSizes carousel_sizes(float, std::size_t, float, float, float) { return {}; }
float keep_in_view(float offset, const CarouselSizes&, float, float, std::optional<std::size_t>) { return offset; }
float wheel_offset(float offset, float, float) { return offset; }
float page_offset(float offset, float, const CarouselSizes&, bool) { return offset; }
bool shows_previous(float) { return false; }
bool shows_next(float, float) { return false; }

}  // namespace zorl::ui::theme_picker

namespace zorl::ui::prefs_pages {

void theme_picker(Region&, prefs::Cx&) {}
std::uint8_t toggle_filter(std::uint8_t filter, std::size_t) { return filter; }
bool passes(const theme_picker::ThemeChoice&, std::uint8_t, std::uint8_t) { return true; }
std::vector<std::size_t> filtered(std::span<const theme_picker::ThemeChoice>, std::uint8_t, std::uint8_t) { return {}; }
CatalogueCounts catalogue_counts(std::span<const theme_picker::ThemeChoice>) { return {}; }
std::string_view target_key(bool, std::uint8_t) { return "appearance.theme"; }

}  // namespace zorl::ui::prefs_pages
