// The preferences window's search in the real window, on the X server that
// scripts/with-xvfb.sh starts for this test, in the product's two Classic themes: typing
// "scale" anywhere shows the results in place of the page, the first one outlined; then
// a query nothing matches shows its line.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "window_support.hpp"
#include "zorl/product/prefs_pages.hpp"
#include "zorl/ui/prefs.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/settings_search.hpp"

namespace zorl::ui::prefs {
namespace {

using theme::Tokens;

PrefsEnv shared_env() {
  PrefsEnv env;
  product::prefs::SharedDefaults defaults;
  defaults.theme = "tavelo-chambray";
  defaults.day_theme = "tavelo-chambray";
  defaults.night_theme = "tavelo-denim";
  env.schema = product::prefs::shared(defaults);
  product::prefs::add_agents(env.schema);
  env.words = {"Tavelo", "tavelo.example", "designs"};
  return env;
}

struct Shot {
  std::string query;
  const char* file;
  int downs = 0;  // Down presses after the typing
};

class PrefsSearchWindow : public ::testing::TestWithParam<const char*> {};

TEST_P(PrefsSearchWindow, ResultsOfATypedQueryAndTheLineWhenNothingMatches) {
  const std::string id = GetParam();
  const Tokens tokens = forms_test::classic_theme(id);
  for (const Shot& shot : {Shot{"scale", "prefs-search-"}, Shot{"zoom", "prefs-search-zoom-", 1},
                          Shot{"zebra", "prefs-search-none-"}}) {
    const PrefsEnv env = shared_env();
    Values values = env.schema.defaults();
    PrefsState state;
    state.open_at("layout");
    std::string shown_query;
    std::size_t selected = 0;
    std::optional<std::string> flash_page;
    forms_test::WindowRun run{.title = "prefs search", .size = {1000, 760}, .tokens = tokens};
    run.input = [&](int frame, gui::RawInput& raw) {
      // Typed with nothing focused: the search takes the letters.
      if (frame == 3) raw.events.emplace_back(gui::event::Text{shot.query});
      for (int i = 0; i < shot.downs; ++i) {
        if (frame == 5 + 2 * i) raw.events.push_back(forms_test::key(gui::Key::Down, true));
        if (frame == 6 + 2 * i) raw.events.push_back(forms_test::key(gui::Key::Down, false));
      }
    };
    run.frame = [&](Region& root, int frame) {
      root.painter().rect_filled(root.max_rect(), {}, Tokens::get().panel);
      (void)preferences(root.ctx(), state, values, env);
      shown_query = state.query;
      selected = state.selected_hit;
      return frame == 12;
    };
    const auto caught = forms_test::run_window(run);
    ASSERT_TRUE(caught) << caught.error();
    ASSERT_TRUE(forms_test::save_png(caught->images.front(), shot.file + id + ".png"));
    EXPECT_EQ(shown_query, shot.query);
    const std::map<std::string, gui::Rect>& rects = caught->rects;
    ASSERT_TRUE(rects.contains("prefs:search")) << id;
    if (shot.query == "scale") {
      // "Interface scale" on the appearance page is the first result and is outlined.
      EXPECT_TRUE(rects.contains("prefs:result:appearance")) << id;
      EXPECT_TRUE(rects.contains("prefs:search:clear")) << id;
      EXPECT_FALSE(rects.contains("prefs:result:privacy")) << id;
    } else if (shot.query == "zoom") {
      // The appearance page's scale and the navigation page's zoom fields; the second is chosen.
      EXPECT_TRUE(rects.contains("prefs:result:appearance")) << id;
      EXPECT_TRUE(rects.contains("prefs:result:navigation")) << id;
      EXPECT_EQ(selected, 1u);
    } else {
      EXPECT_FALSE(rects.contains("prefs:result:appearance")) << id;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Themes, PrefsSearchWindow, ::testing::Values("tavelo-chambray", "tavelo-denim"),
                         forms_test::theme_name);

}  // namespace
}  // namespace zorl::ui::prefs
