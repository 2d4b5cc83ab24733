// The whole Preferences window in the real window, on the X server that
// scripts/with-xvfb.sh starts for this test, in the product's two Classic themes: over a
// small schema of its own with a fact block and a strip, and over the framework's
// standard pages with a search typed into it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "window_support.hpp"
#include "zorl/look/themes.hpp"
#include "zorl/product/prefs_pages.hpp"
#include "zorl/theme/documents.hpp"
#include "zorl/ui/prefs.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/theme_picker.hpp"

namespace zorl::ui::prefs {
namespace {

namespace pp = product::prefs;
using theme::Tokens;

// Fills a field by assignment, with one help text shared by all the fields built here. Nothing in
// it compares kind with def, so each caller has to pair them: Bool with Def::boolean, Whole with
// Def::whole, and Choice with Def::choice naming one of its own options.
pp::Field field_of(std::string id, std::string page, std::string section, std::string label, pp::FieldKind kind,
                   pp::Def def) {
  pp::Field f;
  f.id = std::move(id);
  f.label = std::move(label);
  f.help = "What this setting changes.";
  f.page = std::move(page);
  f.section = std::move(section);
  f.kind = std::move(kind);
  f.default_value = std::move(def);
  return f;
}

// Four pages and five fields. The about page gets no field, so a test that wants content on it has
// to supply a PageFacts block. The page ids and section names are repeated as plain strings in the
// test below and must be changed together with it.
pp::Schema small_schema() {
  pp::Schema s;
  s.add_page({"general", "General", "prefs_general", "How the app starts and saves.", {}, 0});
  s.add_page({"canvas", "Canvas", "prefs_layout", "The grid, the rulers and the zoom of the canvas.", {}, 1});
  s.add_page({"input", "Pointer", "prefs_navigation", "What the wheel and the buttons do.", {}, 3});
  s.add_page({"about", "About", "prefs_updates", "The facts of this copy.", {}, 4});
  s.add_fields({
      field_of("general.autosave", "general", "Saving", "Save on its own", pp::kind::Bool{}, pp::Def::boolean(true)),
      field_of("canvas.grid", "canvas", "Grid", "Show the grid", pp::kind::Bool{}, pp::Def::boolean(true)),
      field_of("canvas.spacing", "canvas", "Grid", "Grid spacing", pp::kind::Whole{1, 100, 1, std::string("mm")},
               pp::Def::whole(10)),
      field_of("canvas.units", "canvas", "Rulers", "Units",
               pp::kind::Choice{{{"mm", "Millimetres"}, {"in", "Inches"}}}, pp::Def::choice("mm")),
      field_of("input.wheel", "input", "Wheel", "The wheel zooms", pp::kind::Bool{}, pp::Def::boolean(false)),
  });
  return s;
}

// The themes of the catalogue, with the accents of the theme in force.
void add_catalogue(PrefsEnv& env, std::string_view in_force) {
  // Reads both built-in sources in turn. One that cannot be read records a test failure and is
  // skipped, so the themes of the other still reach the list.
  for (const auto* sources : {&forms_test::classic(), &zorl::look::themes::shared()}) {
    auto files = theme::files::read_builtin(*sources);
    EXPECT_TRUE(files) << (files ? "" : files.error().message);
    if (!files) continue;
    for (const auto& f : *files) {
      env.themes.push_back(theme_picker::ThemeChoice::from_file(f, false));
      // Accents are taken from the file whose id equals in_force. If no file matches, env.accents
      // keeps what it held before the call.
      if (f.id == in_force) env.accents = theme_picker::AccentChoice::for_theme(f);
    }
  }
}

class PrefsWindowShots : public ::testing::TestWithParam<const char*> {};

// Opens the window on the canvas page, clicks OK while the save path cannot be written, and takes
// one picture at frame 16. The checks then cover three things: the state left by the failed save,
// the rectangles published under their names, and a few pixels of the picture.
TEST_P(PrefsWindowShots, ASmallSchemaWithFactsAndAStrip) {
  const std::string id = GetParam();
  const Tokens tokens = forms_test::classic_theme(id);
  PrefsEnv env;
  env.schema = small_schema();
  PageFacts facts;
  facts.page = "canvas";
  // The same page id and section name as the canvas.units field in small_schema, so the block is
  // aimed at a section that also holds a setting.
  facts.section = "Rulers";
  facts.rows = {{"Origin", "Top left of the hoop"}};
  facts.note = "The rulers follow the hoop you pick for the design.";
  facts.buttons = {{"reset_origin", "Reset origin", "Puts the origin back at the hoop's corner.", true, 0}};
  facts.status = "Rulers are on";
  facts.tone = 3;
  env.facts.push_back(facts);
  PageFacts about;
  about.page = "about";
  about.section = "This copy";
  about.rows = {{"Version", "1.4.0"}};
  about.tone = 255;
  env.facts.push_back(about);
  env.strip = Strip{"Signed in as ada@example.com", {{"account", "Account", "", true, 0}, {"sign_out", "Sign out", "", true, 1}}};
  // The parent of prefs.json is a name that the next statement creates as a plain file. No folder
  // can stand there, so the save fails on any machine without touching permissions.
  env.save_path = (std::filesystem::path(::testing::TempDir()) / "prefs_window_blocker" / "prefs.json").string();
  { std::ofstream(std::filesystem::path(::testing::TempDir()) / "prefs_window_blocker") << "not a folder"; }
  Values values = env.schema.defaults();
  PrefsState state;
  state.open_at("canvas");

  // Shared by the two callbacks: run.frame stores the button's rectangle after drawing, and
  // run.input aims at it. It is empty until the button has been published, which is why both click
  // steps test it first.
  std::optional<gui::Rect> ok;
  forms_test::WindowRun run{.title = "prefs-small", .size = {1000, 760}, .tokens = tokens};
  run.input = [&](int frame, gui::RawInput& raw) {
    // OK with a save path that cannot be written: the error shows in the footer.
    if (frame == 6 && ok) forms_test::press_at(raw, gui::centre_of(*ok));
    if (frame == 7 && ok) forms_test::release_at(raw, gui::centre_of(*ok));
  };
  run.frame = [&](Region& root, int frame) {
    root.painter().rect_filled(root.max_rect(), {}, tokens.panel);
    (void)preferences(root.ctx(), state, values, env);
    ok = test_support::published_rect("dialog:ok");
    // Nine frames after the release at frame 7, which gives the failed save time to show in the
    // footer before the picture is taken.
    return frame == 16;
  };
  const auto caught = forms_test::run_window(run);
  ASSERT_TRUE(caught) << caught.error();
  const gui::ColorImage& shot = caught->images.front();
  ASSERT_TRUE(forms_test::save_png(shot, "prefs-window-small-" + id + ".png"));
  // A copy that is not const, because operator[] on a map, used below, cannot be called on a const
  // one.
  std::map<std::string, gui::Rect> rects = caught->rects;

  // A failed save must leave the window open with the error set. Only the fixed start of the
  // message is compared, so the reason after it may vary.
  EXPECT_TRUE(state.open);
  ASSERT_TRUE(state.error);
  EXPECT_TRUE(state.error->starts_with("Couldn't save your preferences: "));
  for (const char* name : {"prefs:window", "prefs:close", "prefs:strip", "prefs:strip:account", "prefs:strip:sign_out",
                           "prefs:pages", "prefs:page_body", "prefs:page:general", "prefs:page:canvas",
                           "prefs:page:about", "prefs:defaults", "prefs:button:reset_origin",
                           "prefs:field:canvas.grid", "prefs:field:canvas.units"}) {
    EXPECT_TRUE(rects.contains(name)) << name;
  }
  using forms_test::near;
  const forms_test::Pixels at{shot};
  // operator[] would insert an empty rectangle for a missing name, and the pixel would then be
  // read near the corner of the picture. The names are therefore looked up first.
  if (rects.contains("prefs:pages") && rects.contains("prefs:page:canvas")) {
    const gui::Rect list = rects["prefs:pages"];
    // Below the last row the list shows its own ground.
    EXPECT_TRUE(near(at(list.min.x + 4, list.max.y - 6), tokens.dialog_footer, 3)) << id;
    const gui::Rect row = rects["prefs:page:canvas"];
    // Canvas is the open page, so its row carries the selection colour. The sample lies 6 points
    // in from the right end at half height, away from the start of the row.
    EXPECT_TRUE(near(at(row.max.x - 6, (row.min.y + row.max.y) / 2), tokens.selected_bg, 3)) << id;
  }
  if (rects.contains("prefs:strip:account") && rects.contains("prefs:strip:sign_out")) {
    EXPECT_LT(rects["prefs:strip:account"].max.x, rects["prefs:strip:sign_out"].min.x);
  }
}

// Three pictures in one run: the navigation page at frame 10, the appearance page at frame 22
// after a click at 12 and 13, and the search at frame 36 after text sent at 26.
TEST_P(PrefsWindowShots, TheStandardPagesAndASearch) {
  const std::string id = GetParam();
  const Tokens tokens = forms_test::classic_theme(id);
  PrefsEnv env;
  env.schema = pp::shared({id, "tavelo-chambray", "tavelo-denim"});
  // Has to come before defaults() is taken from the schema below, or the values would lack
  // whatever this adds.
  pp::add_agents(env.schema);
  add_catalogue(env, id);
  env.words = {"Tavelo", "tavelo.example", "designs"};
  Values values = env.schema.defaults();
  PrefsState state;
  state.open_at("navigation");

  std::optional<gui::Rect> appearance;
  // The number of shots must equal the number of frames for which run.frame returns true: 10, 22
  // and 36.
  forms_test::WindowRun run{.title = "prefs-standard", .size = {1000, 820}, .tokens = tokens, .shots = 3};
  run.input = [&](int frame, gui::RawInput& raw) {
    // A click on the appearance page in the list, then typing anywhere in the window searches.
    if (frame == 12 && appearance) forms_test::press_at(raw, gui::centre_of(*appearance));
    if (frame == 13 && appearance) forms_test::release_at(raw, gui::centre_of(*appearance));
    if (frame == 26) raw.events.emplace_back(gui::event::Text{"scale"});
  };
  run.frame = [&](Region& root, int frame) {
    root.painter().rect_filled(root.max_rect(), {}, tokens.panel);
    (void)preferences(root.ctx(), state, values, env);
    // Read once, a frame before the press. If the row was not published, both click steps do
    // nothing and the check on before_search tells of it.
    if (frame == 11) appearance = test_support::published_rect("prefs:page:appearance");
    return frame == 10 || frame == 22 || frame == 36;
  };
  const auto caught = forms_test::run_window(run);
  ASSERT_TRUE(caught) << caught.error();
  ASSERT_EQ(caught->images.size(), 3u);
  ASSERT_TRUE(forms_test::save_png(caught->images[0], "prefs-window-page-" + id + ".png"));
  ASSERT_TRUE(forms_test::save_png(caught->images[1], "prefs-window-appearance-" + id + ".png"));
  ASSERT_TRUE(forms_test::save_png(caught->images[2], "prefs-window-search-" + id + ".png"));
  EXPECT_EQ(state.query, "scale");
  EXPECT_EQ(state.before_search, "appearance") << "the search began on the page clicked";
  for (const char* page : {"appearance", "navigation", "shortcuts", "updates", "privacy", "agents"}) {
    EXPECT_TRUE(caught->rects.contains("prefs:page:" + std::string(page))) << page;
  }
}

// Each test runs once per theme. The name function is needed because the ids contain a hyphen,
// which GoogleTest does not accept in a test name.
INSTANTIATE_TEST_SUITE_P(Themes, PrefsWindowShots, ::testing::Values("tavelo-chambray", "tavelo-denim"),
                         forms_test::theme_name);

}  // namespace
}  // namespace zorl::ui::prefs
