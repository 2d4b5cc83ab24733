/*
 * Installs a product's look into a headless GUI context and reads back what is in force: the theme
 * sources, two font families and the accent. Both installations use one context, and the second
 * only proves something because the first has set an accent.
 */
#include "zorl/look/install.hpp"

#include <gtest/gtest.h>

#include "test_pairs.hpp"
#include "zorl/gui/headless.hpp"
#include "zorl/look/themes.hpp"

namespace zorl::look {
namespace {

namespace accent_option = theme::accent_option;

TEST(InstallProduct, ThemesFontsAndAccent) {
  product::Product with_accent;
  with_accent.name = "Vellumor";
  with_accent.accent = product::AccentPair{{0xd9, 0xa4, 0x41}, {0x8a, 0x5a, 0x0a}};
  gui::HeadlessHost host;
  install_product(host.ctx(), with_accent, test_pairs::vellumor());
  // Rebuilds the list the product installed, shared sources first and then its pair, since a list
  // equal to the one in force is accepted.
  std::vector<theme::files::Source> in_force = themes::shared();
  in_force.insert(in_force.end(), test_pairs::vellumor().begin(), test_pairs::vellumor().end());
  EXPECT_TRUE(theme::files::install_builtin(in_force));
  EXPECT_TRUE(host.ctx().fonts().has_family("zorl-icons"));
  EXPECT_TRUE(host.ctx().fonts().has_family("ui-semibold"));
  EXPECT_EQ(accent_option::product_accent(),
            (accent_option::ProductAccent{{0xd9, 0xa4, 0x41, 255}, {0x8a, 0x5a, 0x0a, 255}}));

  // A product without an accent clears the one set before on this thread.
  product::Product plain;
  plain.name = "Vellumor";
  install_product(host.ctx(), plain, test_pairs::vellumor());
  EXPECT_EQ(accent_option::product_accent(), std::nullopt);
}

}  // namespace
}  // namespace zorl::look
