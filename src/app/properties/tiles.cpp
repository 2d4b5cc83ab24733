#include "app/properties/cards.hpp"

namespace tavelo::app::properties {

std::optional<Style> style_tiles(Region&, std::span<const Style>, std::optional<Style>) { return std::nullopt; }

void kind_icon(const zorl::gui::Painter&, const zorl::gui::Rect&, const design::EmbObject&, zorl::gui::Color) {}

}  // namespace tavelo::app::properties
