// A product's look, installed once at start-up: the theme sources with its Classic pair,
// the interface fonts and the product's accent colours.
#pragma once

#include <optional>
#include <vector>

#include "zorl/gui/context.hpp"
#include "zorl/product/product.hpp"
#include "zorl/theme/accent_option.hpp"
#include "zorl/theme/documents.hpp"

namespace zorl::look {

// The product record's accent made opaque, as the thread's product accent takes it.
std::optional<theme::accent_option::ProductAccent> product_accent_of(const product::Product& product);

// Installs the shared theme sources with the product's Classic pair (`classic`, which the
// product embeds; the first installation in the process wins), the interface fonts, and
// the calling thread's product accent (cleared for a product without one).
void install_product(gui::Context& ctx, const product::Product& product, const std::vector<theme::files::Source>& classic);

}  // namespace zorl::look
