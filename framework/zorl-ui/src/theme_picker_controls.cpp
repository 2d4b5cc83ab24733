#include "zorl/ui/theme_picker.hpp"

namespace zorl::ui::theme_picker {

SegmentClick theme_segments(Region&, std::string_view, std::span<const ThemeSegment>, bool, std::size_t, bool) {
  return {};
}
float card_height(float width) { return width; }
Response theme_card(Region& area, const ThemeCardView&, float width) {
  return area.allocate({width, card_height(width)}, gui::Sense::clicks());
}
Response theme_slot(Region& area, const ThemeSlotView& view) {
  return area.allocate({view.width, 64}, gui::Sense::clicks());
}
Response theme_import_button(Region& area, std::string_view) { return area.allocate({100, 28}, gui::Sense::clicks()); }

}  // namespace zorl::ui::theme_picker
