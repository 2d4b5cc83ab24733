#include "zorl/ui/theme_picker.hpp"

namespace zorl::ui::theme_picker {

void paint_theme_sample(const gui::Painter&, const Rect&, const SampleColours&, float) {}
void glyph(const gui::Painter&, const Rect&, Glyph, Color) {}
void text_at(Region&, const Rect&, std::string_view, const gui::FontId&, Color, std::uint8_t) {}

}  // namespace zorl::ui::theme_picker
