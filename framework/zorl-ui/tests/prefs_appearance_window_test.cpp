// The appearance preference page in the real window, on the X server that
// scripts/with-xvfb.sh starts for this test, in the product's two Classic themes: the
// theme picker over the catalogue, the accent swatches with their caption, the scale
// row with its chips and the colour-vision samples; beside it the agents, privacy and
// updates pages with every fact they can show.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "window_support.hpp"
#include "zorl/look/themes.hpp"
#include "zorl/product/prefs_pages.hpp"
#include "zorl/theme/documents.hpp"
#include "zorl/ui/agents.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/prefs.hpp"
#include "zorl/ui/prefs_info_pages.hpp"
#include "zorl/ui/prefs_pages.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/sheets.hpp"
#include "zorl/ui/theme_picker.hpp"

namespace zorl::ui::prefs_pages {
namespace {

using theme::Tokens;

// The catalogue as the application builds it: the product's pair, then the shared themes.
struct Catalogue {
  std::vector<theme_picker::ThemeChoice> themes;
  std::vector<theme_picker::AccentChoice> accents;  // of the theme in force
};

// Reads both sets of built-in themes into one list, in the order of the loop. The accents are
// filled only by a file whose id equals `in_force`; an unknown id leaves them empty, which the
// caller asserts against.
Catalogue catalogue(std::string_view in_force) {
  Catalogue out;
  for (const auto* sources : {&forms_test::classic(), &zorl::look::themes::shared()}) {
    auto files = theme::files::read_builtin(*sources);
    // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value. The
    // `continue` below then keeps a failed result from being read and goes on with the other set.
    EXPECT_TRUE(files) << (files ? "" : files.error().message);
    if (!files) continue;
    for (const auto& f : *files) {
      out.themes.push_back(theme_picker::ThemeChoice::from_file(f, false));
      if (f.id == in_force) out.accents = theme_picker::AccentChoice::for_theme(f);
    }
  }
  return out;
}

// The parameter is a theme id. It picks the tokens and accents and also goes into the picture's
// file name, so the runs do not overwrite each other's pictures.
class AppearanceWindow : public ::testing::TestWithParam<const char*> {};

TEST_P(AppearanceWindow, ThemesAccentsScaleAndColourVision) {
  const std::string id = GetParam();
  const Tokens tokens = forms_test::classic_theme(id);
  const Catalogue list = catalogue(id);
  ASSERT_FALSE(list.accents.empty());

  prefs::PrefsEnv env;
  env.schema = product::prefs::shared({id, "tavelo-chambray", "tavelo-denim"});
  env.themes = list.themes;
  env.accents = list.accents;
  env.words = {"Tavelo", "tavelo.example", "designs"};
  product::prefs::Values values = env.schema.defaults();
  ASSERT_TRUE(values.set(env.schema, "appearance.accent", std::int64_t{1}).has_value());
  // Deutan is stored on purpose beside a record in force: the pixel check at the end still expects
  // the record's own error colour.
  ASSERT_TRUE(values.set(env.schema, "appearance.color_vision", std::string("deutan")).has_value());
  prefs::PrefsState state;
  state.open_at("appearance");

  // These carry rectangles from the drawing callback to the input callback of a later frame. While
  // a name is unpublished its optional is empty and the click is left out, so the check of the
  // stored scale would then fail.
  std::optional<gui::Rect> chip;
  std::optional<gui::Rect> grid;
  forms_test::WindowRun run{.title = "appearance", .size = {760, 940}, .tokens = tokens, .shots = 2};
  // Press and release fall in separate frames, 6 and 7 for the chip, 17 and 18 for the view
  // button, so the page sees a full click.
  run.input = [&](int frame, gui::RawInput& raw) {
    // A click on the 125 % chip: stored in its frame, selected from then on.
    if (frame == 6 && chip) forms_test::press_at(raw, gui::centre_of(*chip));
    if (frame == 7 && chip) forms_test::release_at(raw, gui::centre_of(*chip));
    // After the first picture the picker shows the whole catalogue as a grid.
    if (frame == 17 && grid) forms_test::press_at(raw, gui::centre_of(*grid));
    if (frame == 18 && grid) forms_test::release_at(raw, gui::centre_of(*grid));
  };
  // Runs for each frame with a new context, while state and values are captured by reference and
  // keep what a click changed.
  run.frame = [&](Region& root, int frame) {
    // Painted first, so that the page lies on top of it.
    root.painter().rect_filled(root.max_rect(), {}, tokens.dialog_body);
    auto page = root.child_at({{20, 16}, {740, 930}}, gui::Layout::down());
    layout::form_look(*page, tokens);
    prefs::Cx cx(state, values, env, 0);
    cx.page = "appearance";
    appearance(*page, cx);
    // Looked up after the page is drawn, because drawing is what publishes the names.
    chip = test_support::published_rect("dialog:list:scale_125");
    grid = test_support::published_rect("prefs:theme_view:1");
    // True asks for a picture, and the two frames match `shots`. Frame 14 comes after the chip's
    // click and before the grid's at 17; frame 26 comes after both.
    return frame == 14 || frame == 26;
  };
  const auto caught = forms_test::run_window(run);
  ASSERT_TRUE(caught) << caught.error();
  // The pixel checks below read this first picture, taken before the grid is opened.
  const gui::ColorImage& shot = caught->images.front();
  ASSERT_TRUE(forms_test::save_png(shot, "prefs-appearance-" + id + ".png"));
  ASSERT_TRUE(forms_test::save_png(caught->images.back(), "prefs-appearance-grid-" + id + ".png"));
  // A copy, because operator[] on a map needs a non-const object and `caught` is const.
  std::map<std::string, gui::Rect> rects = caught->rects;

  // Nothing else in this test sets the scale, so this value shows that the click reached the chip.
  EXPECT_EQ(values.get("appearance.ui_scale"), product::prefs::Value{125.0});
  for (const char* name : {"prefs:field:appearance.theme", "prefs:field:appearance.accent", "accent_swatch:0",
                           "prefs:field:appearance.ui_scale", "dialog:list:scale_75", "dialog:list:scale_200",
                           "prefs:field:appearance.color_vision", "vision_sample:0", "vision_sample:3"}) {
    EXPECT_TRUE(rects.contains(name)) << name;
  }
  using forms_test::near;
  const forms_test::Pixels at{shot};
  // The second swatch shows its accent at its centre.
  if (rects.contains("accent_swatch:1")) {
    // operator[] would insert a default rectangle for a missing name and send the check to the
    // wrong pixel, hence the test with contains first.
    const gui::Vec2 c = gui::centre_of(rects["accent_swatch:1"]);
    // A theme with a single accent has no entry 1, so the first is used; the list was asserted
    // non-empty above.
    const auto& rgb = list.accents.size() > 1 ? list.accents[1].rgb : list.accents[0].rgb;
    EXPECT_TRUE(near(at(c.x, c.y), rgb[0], rgb[1], rgb[2], 6)) << id;
  }
  // The panel's record is in force, so the samples show its own status colours.
  if (rects.contains("vision_sample:0")) {
    const gui::Vec2 c = gui::centre_of(rects["vision_sample:0"]);
    EXPECT_TRUE(near(at(c.x, c.y), tokens.error, 6)) << id;
  }
}

class InfoPagesWindow : public ::testing::TestWithParam<const char*> {};

TEST_P(InfoPagesWindow, AgentsPrivacyAndUpdates) {
  const std::string id = GetParam();
  const Tokens tokens = forms_test::classic_theme(id);
  prefs::PrefsEnv env;
  env.schema = product::prefs::shared({id, "tavelo-chambray", "tavelo-denim"});
  // Has to come before the defaults are taken below, so that they cover the agents' fields too.
  product::prefs::add_agents(env.schema);
  env.words = {"Tavelo", "tavelo.example", "designs"};
  agents::AgentsFacts facts;
  facts.listening = "127.0.0.1:47615";
  facts.waiting = "a sheet is open";
  facts.connections = 1;
  facts.token_file = "/home/ada/.config/tavelo/agents/token";
  facts.mcp_server = "tavelo --mcp-server";
  // The last number of each row is its tone; 0, 1 and 2 each appear once in the picture.
  facts.activity = {{"just now", "design.open (claude)", "done", 0},
                    {"1 min ago", "machine.send (claude)", "refused by you", 1},
                    {"3 min ago", "design.export (script)", "the file is locked", 2}};
  env.agents = facts;
  sheets::UpdateFacts updates;
  updates.version = "1.4.2";
  updates.problem = "The update to 1.5.0 did not start.";
  updates.busy = true;
  env.updates = updates;
  product::prefs::Values values = env.schema.defaults();
  prefs::PrefsState state;

  forms_test::WindowRun run{.title = "info pages", .size = {1200, 700}, .tokens = tokens};
  run.frame = [&](Region& root, int frame) {
    root.painter().rect_filled(root.max_rect(), {}, tokens.dialog_body);
    // Draws a page in its own region with its own context, over shared state and values. The
    // columns span 16 to 590 and 610 to 1184 of the 1200 points, so they do not overlap.
    const auto column = [&](float left, float right, std::string_view page, auto draw) {
      auto area = root.child_at({{left, 16}, {right, 690}}, gui::Layout::down(), page);
      layout::form_look(*area, tokens);
      prefs::Cx cx(state, values, env, 0);
      cx.page = std::string(page);
      draw(*area, cx);
    };
    column(16, 590, "agents", [](Region& area, prefs::Cx& cx) {
      prefs::generated(area, cx, "agents");
      agents_page(area, cx);
    });
    // The order differs from the left column: here the version section stands above the generated
    // options.
    column(610, 1184, "updates", [](Region& area, prefs::Cx& cx) {
      updates_page(area, cx);
      prefs::generated(area, cx, "updates");
      // One context serves two pages in this column, so the page name is switched before the
      // second is drawn.
      cx.page = "privacy";
      privacy_page(area, cx);
    });
    return frame == 8;
  };
  const auto caught = forms_test::run_window(run);
  ASSERT_TRUE(caught) << caught.error();
  ASSERT_TRUE(forms_test::save_png(caught->images.front(), "prefs-info-pages-" + id + ".png"));
  // A status line is published under its full text, so a change of wording or spacing breaks these
  // lookups.
  for (const char* name : {"prefs:field:agents.enabled", "prefs:check_updates", "prefs:field:updates.auto_check",
                           "dialog:status:Listening on 127.0.0.1:47615, for this computer only.",
                           "dialog:status:3 min ago  design.export (script): the file is locked"}) {
    EXPECT_TRUE(caught->rects.contains(name)) << name;
  }
}

// The last argument derives each test's name from its parameter; gtest does not accept the hyphen
// of these ids in a name.
INSTANTIATE_TEST_SUITE_P(Themes, InfoPagesWindow, ::testing::Values("tavelo-chambray", "tavelo-denim"),
                         forms_test::theme_name);

INSTANTIATE_TEST_SUITE_P(Themes, AppearanceWindow, ::testing::Values("tavelo-chambray", "tavelo-denim"),
                         forms_test::theme_name);

}  // namespace
}  // namespace zorl::ui::prefs_pages
