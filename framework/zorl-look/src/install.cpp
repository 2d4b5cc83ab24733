/*
 * Sets up a product's look in a context: built-in themes, then fonts, then the accent.
 */
#include "zorl/look/install.hpp"

#include "zorl/look/fonts.hpp"
#include "zorl/look/themes.hpp"

namespace zorl::look {

std::optional<theme::accent_option::ProductAccent> product_accent_of(const product::Product& product) {
  if (!product.accent) return std::nullopt;
  // The product's colours carry no alpha, so they are made fully opaque.
  const auto opaque = [](product::Rgb c) { return theme::Color{c.r, c.g, c.b, 255}; };
  return theme::accent_option::ProductAccent{opaque(product.accent->on_dark), opaque(product.accent->on_light)};
}

void install_product(gui::Context& ctx, const product::Product& product, const std::vector<theme::files::Source>& classic) {
  (void)themes::install_with_classic(classic);
  fonts::install(ctx);
  // Called for a product without an accent too, with an empty value.
  theme::accent_option::set_product_accent(product_accent_of(product));
}

}  // namespace zorl::look
