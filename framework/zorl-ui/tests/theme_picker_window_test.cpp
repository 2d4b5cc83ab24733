// The theme picker in the real window, on the X server that scripts/with-xvfb.sh starts
// for this test, over the whole built-in catalogue (the product's pair and the shared
// themes) in the product's two Classic themes: first as a carousel following the
// system with a night theme picked, then switched to the grid by its view segment.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "window_support.hpp"
#include "zorl/look/themes.hpp"
#include "zorl/product/prefs_pages.hpp"
#include "zorl/theme/documents.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/prefs.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/theme_picker.hpp"

namespace zorl::ui::prefs_pages {
namespace {

using theme::Tokens;

std::vector<theme_picker::ThemeChoice> built_in_catalogue() {
  std::vector<theme_picker::ThemeChoice> out;
  for (const auto* sources : {&forms_test::classic(), &zorl::look::themes::shared()}) {
    auto files = theme::files::read_builtin(*sources);
    EXPECT_TRUE(files) << (files ? "" : files.error().message);
    if (!files) continue;
    for (const auto& f : *files) out.push_back(theme_picker::ThemeChoice::from_file(f, false));
  }
  return out;
}

class ThemePickerWindow : public ::testing::TestWithParam<const char*> {};

TEST_P(ThemePickerWindow, CarouselThenGridOverTheCatalogue) {
  const std::string id = GetParam();
  const Tokens tokens = forms_test::classic_theme(id);
  prefs::PrefsEnv env;
  env.schema = product::prefs::shared({id, "tavelo-chambray", "tavelo-denim"});
  env.themes = built_in_catalogue();
  env.can_import = true;
  ASSERT_GE(env.themes.size(), 6u);
  product::prefs::Values values = env.schema.defaults();
  ASSERT_TRUE(values.set(env.schema, "appearance.follow_system", true).has_value());
  ASSERT_TRUE(values.set(env.schema, "appearance.theme_day", std::string("tavelo-chambray")).has_value());
  ASSERT_TRUE(values.set(env.schema, "appearance.theme_night", std::string("tavelo-denim")).has_value());
  prefs::PrefsState state;

  std::optional<gui::Rect> grid_button;
  std::map<std::string, gui::Rect> carousel_rects;
  forms_test::WindowRun run{.title = "theme picker", .size = {780, 720}, .tokens = tokens};
  run.shots = 2;
  run.input = [&](int frame, gui::RawInput& raw) {
    if (frame == 14 && grid_button) forms_test::press_at(raw, gui::centre_of(*grid_button));
    if (frame == 15 && grid_button) forms_test::release_at(raw, gui::centre_of(*grid_button));
  };
  run.frame = [&](Region& root, int frame) {
    root.painter().rect_filled(root.max_rect(), {}, tokens.dialog_body);
    auto page = root.child_at({{20, 16}, {760, 710}}, gui::Layout::down());
    layout::form_look(*page, tokens);
    prefs::Cx cx(state, values, env, 0);
    theme_picker(*page, cx);
    grid_button = test_support::published_rect("prefs:theme_view:1");
    if (frame == 10) {
      registry::visit_rects([&](std::string_view n, const gui::Rect& r) { carousel_rects[std::string(n)] = r; });
    }
    return frame == 10 || frame == 30;
  };
  const auto caught = forms_test::run_window(run);
  ASSERT_TRUE(caught) << caught.error();
  ASSERT_EQ(caught->images.size(), 2u);
  const gui::ColorImage& carousel = caught->images[0];
  const gui::ColorImage& grid = caught->images[1];
  ASSERT_TRUE(forms_test::save_png(carousel, "theme-picker-carousel-" + id + ".png"));
  ASSERT_TRUE(forms_test::save_png(grid, "theme-picker-grid-" + id + ".png"));

  for (const char* name : {"prefs:theme_slot:day", "prefs:theme_slot:night", "prefs:theme_viewport",
                           "prefs:theme:tavelo-chambray", "prefs:theme_next", "prefs:theme_import",
                           "prefs:theme_mode:1", "prefs:theme_tone:0", "prefs:theme_view:1"}) {
    EXPECT_TRUE(carousel_rects.contains(name)) << name;
  }
  using forms_test::near;
  // The night slot's miniature shows Denim's own panel colour, whatever theme is in force.
  const Tokens denim = forms_test::classic_theme("tavelo-denim");
  if (carousel_rects.contains("prefs:theme_slot:night")) {
    const gui::Rect slot = carousel_rects["prefs:theme_slot:night"];
    const forms_test::Pixels at{carousel};
    // Side panel ground, below the selected row: 0.15 of the 64-point miniature across.
    EXPECT_TRUE(near(at(slot.min.x + 10 + 10, slot.min.y + 10 + 30), denim.panel.r, denim.panel.g, denim.panel.b, 8))
        << id;
  }
}

INSTANTIATE_TEST_SUITE_P(Themes, ThemePickerWindow, ::testing::Values("tavelo-chambray", "tavelo-denim"),
                         forms_test::theme_name);

}  // namespace
}  // namespace zorl::ui::prefs_pages
