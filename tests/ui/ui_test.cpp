// Tavelo's catalogue and style function as the framework's look reads them once registered.
#include "ui/ui.hpp"

#include <gtest/gtest.h>

#include "themes/themes.hpp"
#include "zorl/theme/documents.hpp"

namespace tavelo::ui::kit::look {
namespace {

TEST(KitLook, CatalogueStartsWithTheClassicPairAndIsRegistered) {
  const zorl::ui::look::Themes& t = themes();
  EXPECT_EQ(&t, &themes());  // made once
  EXPECT_EQ(t.dark_id, classic_dark_theme);
  EXPECT_EQ(t.light_id, classic_light_theme);
  ASSERT_GE(t.files.size(), 2u);
  const auto* denim = t.file("tavelo-denim");
  const auto* chambray = t.file("tavelo-chambray");
  ASSERT_NE(denim, nullptr);
  ASSERT_NE(chambray, nullptr);
  EXPECT_EQ(t.pair[0], zorl::theme::files::resolve_for_tab(*denim, {}, std::nullopt));
  EXPECT_EQ(t.pair[1], zorl::theme::files::resolve_for_tab(*chambray, {}, std::nullopt));
  EXPECT_NE(t.pair[0].panel, t.pair[1].panel);

  register_hooks();
  register_hooks();  // a second registration changes nothing
  const auto& hooks = zorl::ui::look::app::hooks();
  EXPECT_EQ(hooks.themes, &themes);
  EXPECT_EQ(hooks.style, &ui::theme::style);
  EXPECT_NE(zorl::ui::look::app::theme_file("tavelo-denim"), nullptr);
}

}  // namespace
}  // namespace tavelo::ui::kit::look
