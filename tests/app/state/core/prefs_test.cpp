/*
 * Checks how preferences travel between a stored Library, the schema's values, and a Look, and
 * then how the app runs the preferences window. The first tests call the conversion functions
 * directly on libraries built in place. The later ones drive the app frame by frame with a
 * scripted window: opening takes a snapshot, a frame runs the next queued step, the ids it reports
 * are written to the library and made live, and the footer's outcome decides whether the snapshot
 * is dropped, renewed or put back. Steps must be queued before the frame that runs them. Both
 * fixtures register the test themes first, because a look finds its themes by id.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "app/state/core/app.hpp"
#include "app/state/core/fake_host.hpp"
#include "app/state/core/prefs.hpp"
#include "app/state/state_support.hpp"
#include "production/library.hpp"
#include "zorl/update/updater.hpp"

namespace {

using namespace state_test;
namespace prefs = tavelo::app::prefs;
namespace zp = zorl::product::prefs;
namespace fs = std::filesystem;
using tavelo::production::Appearance;
using tavelo::production::Library;
using tavelo::production::Units;

// Registers the themes before each test, since reading a look back checks the stored theme id
// against the registered ones and falls back to a default when it is not there.
class PrefsTables : public ::testing::Test {
 protected:
  PrefsTables() { register_test_themes(); }
};

std::vector<std::string> ids_of(const std::vector<zp::Field>& fields) {
  std::vector<std::string> out;
  for (const auto& f : fields) out.push_back(f.id);
  return out;
}

TEST_F(PrefsTables, SchemaIsBuiltOnceWithTavelosPagesAndFields) {
  const auto schema = prefs::schema();
  // Two calls hand out the same object, not equal copies. The window is lent this very pointer
  // too, as a later test checks.
  EXPECT_EQ(schema.get(), prefs::schema().get());

  // field() answers null for an id the schema does not hold, so these two lines say that neither
  // setting is offered.
  EXPECT_EQ(schema->field("updates.auto_download"), nullptr);
  EXPECT_EQ(schema->field("updates.install_on_quit"), nullptr);
  ASSERT_NE(schema->field("navigation.wheel"), nullptr);
  EXPECT_EQ(schema->field("navigation.wheel")->help,
            "What turning the mouse wheel does on the canvas. The wheel with \u2318 (Ctrl), or a pinch, always zooms.");
  EXPECT_EQ(schema->field("appearance.follow_system")->default_value, zp::Def::boolean(true));
  EXPECT_EQ(schema->field("layout.system_title_bar")->default_value, zp::Def::boolean(false));
  EXPECT_EQ(schema->field("agents.enabled")->help,
            "Agents on this computer (an AI assistant, a script) may list and run Tavelo's commands, read the design, "
            "its objects and the hoop, and take screenshots, over a local channel only you can open.");

  // The scale is re-made in place: its label, page and section stay, its kind and help change.
  const zp::Field* scale = schema->field("appearance.ui_scale");
  ASSERT_NE(scale, nullptr);
  EXPECT_EQ(scale->label, "Interface scale");
  EXPECT_EQ(scale->page, "appearance");
  EXPECT_EQ(scale->default_value, zp::Def::number(100.0));
  const auto* number = std::get_if<zp::kind::Number>(&scale->kind);
  ASSERT_NE(number, nullptr);
  EXPECT_EQ(number->min, 80.0);
  EXPECT_EQ(number->max, 160.0);
  EXPECT_EQ(number->step, 10.0);
  EXPECT_EQ(number->unit, " %");
  EXPECT_EQ(scale->help,
            "Everything bigger or smaller, as View \u25b8 Interface size makes it (\u2318= and \u2318\u2212). It "
            "changes when you let go.");
  const auto standard = ids_of(schema->fields);
  // The ids keep the schema's order, so comparing iterators compares places. Were the scale
  // removed and added again at the end, it would land behind the title bar field and this would
  // fail.
  EXPECT_LT(std::find(standard.begin(), standard.end(), "appearance.ui_scale"),
            std::find(standard.begin(), standard.end(), "layout.system_title_bar"));

  const zp::Page* designs = schema->page("designs");
  const zp::Page* canvas = schema->page("canvas");
  ASSERT_NE(designs, nullptr);
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(designs->title, "Designs");
  EXPECT_EQ(designs->icon, "prefs_general");
  EXPECT_EQ(designs->group, 2);
  EXPECT_EQ(designs->summary,
            "The units lengths are in, the thread chart new threads come from, and where X and Y place.");
  EXPECT_EQ(designs->keywords.size(), 13u);
  EXPECT_EQ(canvas->icon, "grid");
  EXPECT_EQ(canvas->group, 2);
  EXPECT_EQ(canvas->summary, "What moving and drawing snap to, and what shows while you move things.");
  ASSERT_NE(schema->page("agents"), nullptr);

  // Tavelo's fields come last, in the table's order, with their display numbers.
  struct Row {
    std::string id, page, section, label;
    int display;
  };
  const std::vector<Row> rows = {
      {"designs.units", "designs", "Lengths", "Units", 2},
      {"designs.chart", "designs", "Threads", "Thread chart", 6},
      {"designs.xy_reference", "designs", "Position", "X and Y place", 3},
      {"canvas.snap_grid", "canvas", "Snap to", "Grid", 0},
      {"canvas.snap_points", "canvas", "Snap to", "Points", 0},
      {"canvas.snap_objects", "canvas", "Snap to", "Objects", 0},
      {"canvas.snap_hoop", "canvas", "Snap to", "Hoop", 0},
      {"canvas.snap_guides", "canvas", "Snap to", "Guides", 0},
      {"canvas.snap_art", "canvas", "Snap to", "Artwork edges", 0},
      {"canvas.distances", "canvas", "While moving", "Distances while moving", 0},
      {"canvas.show_guides", "canvas", "Guides", "Show guides", 0},
  };
  // Guards the subtraction below: the sizes are unsigned, and a schema with fewer fields than rows
  // would wrap round to a huge index.
  ASSERT_GE(schema->fields.size(), rows.size());
  // Counts back from the end, so the number of standard fields in front may change without
  // touching this test. With 30 fields and these 11 rows, the comparison would start at index 19.
  const std::size_t first = schema->fields.size() - rows.size();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const zp::Field& f = schema->fields[first + i];
    SCOPED_TRACE(rows[i].id);
    EXPECT_EQ(f.id, rows[i].id);
    EXPECT_EQ(f.page, rows[i].page);
    EXPECT_EQ(f.section, rows[i].section);
    EXPECT_EQ(f.label, rows[i].label);
    // The table keeps the control as the enum's number, so reordering that enum shows up here as a
    // mismatch.
    EXPECT_EQ(static_cast<int>(f.control), rows[i].display);
    EXPECT_EQ(f.shown_when, zp::Shown::Always);
    if (rows[i].page == "canvas") {
      EXPECT_EQ(f.default_value, zp::Def::boolean(true));
    }
  }
  EXPECT_EQ(schema->field("designs.units")->default_value, zp::Def::choice("mm"));
  // The choice is the index, as text, into the nine labels below, which run row by row from the
  // top left: 0 is Top left, 4 is Centre and 8 is Bottom right.
  EXPECT_EQ(schema->field("designs.xy_reference")->default_value, zp::Def::choice("4"));
  EXPECT_EQ(schema->field("designs.xy_reference")->choice_labels(),
            (std::vector<std::string>{"Top left", "Top", "Top right", "Left", "Centre", "Right", "Bottom left",
                                      "Bottom", "Bottom right"}));
  // The same 200 characters at which values_of cuts a longer chart name.
  EXPECT_EQ(std::get<zp::kind::Text>(schema->field("designs.chart")->kind).max_chars, 200u);
  EXPECT_EQ(schema->field("canvas.snap_grid")->help,
            "Corners snap to a grid that gets finer as you zoom in, down to 0.1 mm (View \u25b8 Snap to).");
  EXPECT_EQ(schema->field("designs.chart")->help,
            "The chart new threads take their numbers and names from (setup's choice). Design \u25b8 Library adds "
            "charts of your own.");
}

TEST_F(PrefsTables, ScaleComesFromTheZoomInTensWithinItsRange) {
  struct Case {
    float zoom;
    double scale;
  };
  // The zoom is taken as a percentage, rounded to the nearest ten and held within 80 to 160. So
  // 1.234 gives 123.4 and then 120, 1.25 sits halfway and goes up to 130, 0.5 is raised to 80, and
  // NaN ends at the lower limit instead of reaching the field.
  const Case cases[] = {{1.234f, 120.0},
                        {0.5f, 80.0},
                        {2.0f, 160.0},
                        {1.0f, 100.0},
                        {1.25f, 130.0},
                        {0.86f, 90.0},
                        {std::numeric_limits<float>::quiet_NaN(), 80.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zoom);
    EXPECT_EQ(prefs::values_of(Library{}, c.zoom).number("appearance.ui_scale"), c.scale);
  }
}

TEST_F(PrefsTables, ValuesOfALibrary) {
  // A library with nothing set shows the defaults: optional settings that were never stored read
  // as the schema's values, such as a zoom speed of 1.0.
  const zp::Values fresh = prefs::values_of(Library{}, 1.0f);
  EXPECT_EQ(fresh.text("navigation.wheel"), "zoom");
  EXPECT_EQ(fresh.text("navigation.zoom_direction"), "up_in");
  EXPECT_EQ(fresh.number("navigation.zoom_speed"), 1.0);
  EXPECT_FALSE(fresh.boolean("layout.system_title_bar"));
  EXPECT_FALSE(fresh.boolean("agents.enabled"));
  EXPECT_TRUE(fresh.boolean("updates.auto_check"));
  EXPECT_EQ(fresh.text("designs.units"), "mm");
  EXPECT_EQ(fresh.text("designs.xy_reference"), "4");
  EXPECT_TRUE(fresh.boolean("appearance.follow_system"));
  // Even while the look follows the system a single theme is named, and with nothing stored that
  // is the dark default.
  EXPECT_EQ(fresh.text("appearance.theme"), "tavelo-denim");

  Library l{};
  l.layout_system_title_bar = true;
  l.navigation_wheel = "pan";
  l.navigation_zoom_direction = "up_out";
  l.navigation_zoom_speed = 2.5;
  l.check_updates = false;
  l.shortcuts_keys = R"({"file.open":["Ctrl+K"]})";
  l.agents_enabled = true;
  l.units = Units::Inches;
  l.chart = "Madeira Polyneon";
  // Outside the nine places 0 to 8 on purpose; it has to come out as the nearest one, 8, because
  // the value must name a choice that exists.
  l.xy_reference.value = 12;
  l.snap_hoop = false;
  l.show_guides = false;
  l.appearance = Appearance::Light;
  l.appearance_accent = 3;
  const zp::Values v = prefs::values_of(l, 1.0f);
  EXPECT_TRUE(v.boolean("layout.system_title_bar"));
  EXPECT_EQ(v.text("navigation.wheel"), "pan");
  EXPECT_EQ(v.text("navigation.zoom_direction"), "up_out");
  EXPECT_EQ(v.number("navigation.zoom_speed"), 2.5);
  EXPECT_FALSE(v.boolean("updates.auto_check"));
  EXPECT_EQ(v.text("shortcuts.keys"), l.shortcuts_keys);
  EXPECT_TRUE(v.boolean("agents.enabled"));
  EXPECT_EQ(v.text("designs.units"), "inches");
  EXPECT_EQ(v.text("designs.chart"), "Madeira Polyneon");
  EXPECT_EQ(v.text("designs.xy_reference"), "8");
  EXPECT_TRUE(v.boolean("canvas.snap_grid"));
  EXPECT_FALSE(v.boolean("canvas.snap_hoop"));
  EXPECT_FALSE(v.boolean("canvas.show_guides"));
  EXPECT_FALSE(v.boolean("appearance.follow_system"));
  // No theme was stored, so the Light appearance alone picks the light default.
  EXPECT_EQ(v.text("appearance.theme"), "tavelo-chambray");
  EXPECT_EQ(v.whole("appearance.accent"), 3);

  // A chart name longer than the field takes is cut to 200 characters.
  l.chart = std::string(300, 'x');
  EXPECT_EQ(prefs::values_of(l, 1.0f).text("designs.chart"), std::string(200, 'x'));
}

TEST_F(PrefsTables, ApplyWritesOnlyTheChangedPreferences) {
  const auto& schema = *prefs::schema();
  struct Case {
    std::string id;
    std::optional<zp::Value> value;  // none: the values hold nothing for it
    std::function<void(const Library&)> check;
  };
  // The place is parsed leniently. 12 and a number too large for any integer both end at 8, +2
  // reads as 2, and text that is no number, or no value at all, gives the centre, 4. Units match
  // by exact case, so Inches with a capital falls back to millimetres.
  const std::vector<Case> cases = {
      {"designs.xy_reference", std::string("7"), [](const Library& l) { EXPECT_EQ(l.xy_reference.value, 7); }},
      {"designs.xy_reference", std::string("12"), [](const Library& l) { EXPECT_EQ(l.xy_reference.value, 8); }},
      {"designs.xy_reference", std::string("x"), [](const Library& l) { EXPECT_EQ(l.xy_reference.value, 4); }},
      {"designs.xy_reference", std::string("+2"), [](const Library& l) { EXPECT_EQ(l.xy_reference.value, 2); }},
      {"designs.xy_reference", std::string("99999999999999999999"),
       [](const Library& l) { EXPECT_EQ(l.xy_reference.value, 8); }},
      {"designs.xy_reference", std::string(""), [](const Library& l) { EXPECT_EQ(l.xy_reference.value, 4); }},
      {"designs.xy_reference", std::nullopt, [](const Library& l) { EXPECT_EQ(l.xy_reference.value, 4); }},
      {"designs.units", std::string("inches"), [](const Library& l) { EXPECT_EQ(l.units, Units::Inches); }},
      {"designs.units", std::string("Inches"), [](const Library& l) { EXPECT_EQ(l.units, Units::Millimetres); }},
      {"designs.units", std::string("mm"), [](const Library& l) { EXPECT_EQ(l.units, Units::Millimetres); }},
      {"designs.chart", std::string("Brother"), [](const Library& l) { EXPECT_EQ(l.chart, "Brother"); }},
      {"layout.system_title_bar", true, [](const Library& l) { EXPECT_EQ(l.layout_system_title_bar, true); }},
      {"layout.system_title_bar", std::nullopt,
       [](const Library& l) { EXPECT_EQ(l.layout_system_title_bar, std::nullopt); }},
      {"agents.enabled", std::nullopt, [](const Library& l) { EXPECT_EQ(l.agents_enabled, std::nullopt); }},
      {"agents.enabled", true, [](const Library& l) { EXPECT_EQ(l.agents_enabled, true); }},
      {"navigation.zoom_speed", 1.5, [](const Library& l) { EXPECT_EQ(l.navigation_zoom_speed, 1.5); }},
      {"navigation.zoom_speed", std::nullopt, [](const Library& l) { EXPECT_EQ(l.navigation_zoom_speed, std::nullopt); }},
      {"navigation.wheel", std::string("pan"), [](const Library& l) { EXPECT_EQ(l.navigation_wheel, "pan"); }},
      {"updates.auto_check", false, [](const Library& l) { EXPECT_FALSE(l.check_updates); }},
      {"shortcuts.keys", std::string("{}"), [](const Library& l) { EXPECT_EQ(l.shortcuts_keys, "{}"); }},
      {"canvas.snap_art", false, [](const Library& l) { EXPECT_FALSE(l.snap_art); }},
      {"canvas.distances", false, [](const Library& l) { EXPECT_FALSE(l.distances); }},
      // The scale belongs to the window, not the library.
      {"appearance.ui_scale", 150.0, [](const Library& l) { EXPECT_EQ(l, Library{}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Library library;
    // Set beforehand so that the rows without a value have something to clear: they expect nullopt
    // afterwards, not the false or 3.0 put here.
    library.layout_system_title_bar = false;
    library.agents_enabled = false;
    library.navigation_zoom_speed = 3.0;
    zp::Values values = prefs::values_of(library, 1.0f);
    if (c.value) {
      // Straight into the map, so that values the schema would refuse reach the table too.
      values.values.insert_or_assign(c.id, *c.value);
    } else {
      values.values.erase(c.id);
    }
    // This row compares the whole library with a new one, so the three settings made above have to
    // go first. The values were already taken and are not affected.
    if (c.id == "appearance.ui_scale") library = Library{};
    prefs::apply(library, values, std::vector<std::string>{c.id});
    c.check(library);
  }

  // Ids not named are left alone, even when their values differ.
  Library library{};
  zp::Values values = prefs::values_of(library, 1.0f);
  ASSERT_TRUE(values.set(schema, "designs.units", std::string("inches")));
  ASSERT_TRUE(values.set(schema, "canvas.snap_grid", false));
  // Both values differ from the library's, but only the grid is named, so the units must stay in
  // millimetres.
  prefs::apply(library, values, std::vector<std::string>{"canvas.snap_grid"});
  EXPECT_EQ(library.units, Units::Millimetres);
  EXPECT_FALSE(library.snap_grid);
}

TEST_F(PrefsTables, LookOutOfAndIntoTheLibrary) {
  struct Case {
    std::string name;
    prefs::Look look;
    Appearance appearance;
    std::optional<std::string> stored_theme;
  };
  // Look::one takes the theme, then the day and night themes. A theme equal to its appearance's
  // default is stored as nothing, any other by its id. The unregistered id is kept in the library
  // as it is, although reading it back shows the dark default.
  const Case cases[] = {
      {"a light theme, one theme", prefs::Look::one("tavelo-chambray", "tavelo-chambray", "tavelo-denim"),
       Appearance::Light, std::nullopt},
      {"a dark theme, one theme", prefs::Look::one("slate", "tavelo-chambray", "tavelo-denim"), Appearance::Dark,
       "slate"},
      {"the dark default", prefs::Look::one("tavelo-denim", "tavelo-chambray", "tavelo-denim"), Appearance::Dark,
       std::nullopt},
      {"another light theme", prefs::Look::one("paper", "tavelo-chambray", "tavelo-denim"), Appearance::Light, "paper"},
      {"an unknown theme counts as dark", prefs::Look::one("gone", "tavelo-chambray", "tavelo-denim"), Appearance::Dark,
       "gone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Library library;
    library.appearance_theme = "slate";  // a default look clears what was there
    prefs::store_look(library, c.look);
    EXPECT_EQ(library.appearance, c.appearance);
    EXPECT_EQ(library.appearance_theme, c.stored_theme);
    // The day and night themes in these cases are the defaults themselves, so they leave nothing
    // in the library either.
    EXPECT_EQ(library.appearance_theme_day, std::nullopt);
    EXPECT_EQ(library.appearance_theme_night, std::nullopt);
    const prefs::Look back = prefs::look_of(library);
    // An unregistered theme falls back to the appearance's default.
    EXPECT_EQ(back.theme, c.name == "an unknown theme counts as dark" ? "tavelo-denim" : c.look.theme);
    EXPECT_FALSE(back.follow_system);
  }

  // Following the system keeps the day and night themes that differ from the defaults.
  Library library{};
  // Here the single theme is the default and is not written, while paper for the day and slate for
  // the night are not defaults and are.
  prefs::Look follow = prefs::Look::one("tavelo-denim", "paper", "slate");
  follow.follow_system = true;
  follow.accent = 5;
  follow.color_vision = prefs::ColorVision::Deutan;
  prefs::store_look(library, follow);
  EXPECT_EQ(library.appearance, Appearance::System);
  EXPECT_EQ(library.appearance_theme, std::nullopt);
  EXPECT_EQ(library.appearance_theme_day, "paper");
  EXPECT_EQ(library.appearance_theme_night, "slate");
  EXPECT_EQ(library.appearance_accent, 5);
  EXPECT_EQ(library.appearance_color_vision, "deutan");
  // Nothing is lost on the way through the library: the themes left out because they are defaults
  // are filled in again on reading.
  EXPECT_EQ(prefs::look_of(library), follow);

  // Accent 0 and colour vision Off are stored as nothing, so saving them must clear the 5 and
  // deutan written just before.
  follow.accent = 0;
  follow.color_vision = prefs::ColorVision::Off;
  prefs::store_look(library, follow);
  EXPECT_EQ(library.appearance_accent, std::nullopt);
  EXPECT_EQ(library.appearance_color_vision, std::nullopt);
}

TEST_F(PrefsTables, LookOfReadsOnlyWhatFits) {
  Library l{};
  l.appearance = Appearance::Light;
  l.appearance_theme = "slate";  // dark, under a Light appearance
  l.appearance_theme_day = "nowhere";
  l.appearance_accent = -3;
  l.appearance_color_vision = "off";
  prefs::Look look = prefs::look_of(l);
  // Everything stored that does not fit is passed over: the dark theme under Light, the unknown
  // day theme and the negative accent all give way to the defaults.
  EXPECT_EQ(look, prefs::Look::one("tavelo-chambray", "tavelo-chambray", "tavelo-denim"));

  // The same stored theme is accepted now, because following the system does not tie the theme to
  // light or dark.
  l.appearance = Appearance::System;
  // Above the range, so it is held at 7. The colour vision name below is matched by exact case:
  // Protan with a capital reads as Off, while tritan in lower case is recognised.
  l.appearance_accent = 12;
  l.appearance_color_vision = "Protan";
  look = prefs::look_of(l);
  EXPECT_EQ(look.theme, "slate");
  EXPECT_TRUE(look.follow_system);
  EXPECT_EQ(look.accent, 7u);
  EXPECT_EQ(look.color_vision, prefs::ColorVision::Off);

  l.appearance_color_vision = "tritan";
  EXPECT_EQ(prefs::look_of(l).color_vision, prefs::ColorVision::Tritan);
}

TEST_F(PrefsTables, LookThroughValuesAndBack) {
  Library l{};
  l.appearance = Appearance::Dark;
  l.appearance_theme = "slate";
  l.appearance_accent = 2;
  const zp::Values values = prefs::values_of(l, 1.0f);
  EXPECT_EQ(prefs::look_in(values), prefs::look_of(l));

  Library back{};
  // The look is written as a whole. Naming the theme alone also brings over the Dark appearance
  // and the accent of 2, whose own id is not in the list.
  prefs::apply(back, values, std::vector<std::string>{"appearance.theme"});
  EXPECT_EQ(back.appearance, Appearance::Dark);
  EXPECT_EQ(back.appearance_theme, "slate");
  EXPECT_EQ(back.appearance_accent, 2);
}

TEST_F(PrefsTables, NavigationAndCopyingPreferences) {
  Library l{};
  l.navigation_wheel = "pan";
  // Held at 4.0 when read, while the library keeps the 9.0. The zoom direction is not set and
  // comes out as its default, up zooms in.
  l.navigation_zoom_speed = 9.0;
  const auto nav = prefs::navigation(l);
  EXPECT_TRUE(nav.wheel_pans);
  EXPECT_TRUE(nav.zoom_up_in);
  EXPECT_EQ(nav.zoom_speed, 4.0);

  Library from{};
  from.units = Units::Inches;
  from.snap_grid = false;
  from.chart = "Janome";
  from.shortcuts_keys = "{}";
  Library to{};
  to.recent = {"/a.tavel"};
  to.setup_done = true;
  to.palettes.emplace_back();
  // Copies the settings a person chooses and leaves the rest of the target alone, so its recent
  // files, finished setup and added palette survive although the source does not have them.
  prefs::copy_prefs(from, to);
  EXPECT_EQ(to.units, Units::Inches);
  EXPECT_FALSE(to.snap_grid);
  EXPECT_EQ(to.chart, "Janome");
  EXPECT_EQ(to.shortcuts_keys, "{}");
  EXPECT_EQ(to.recent, std::vector<std::string>{"/a.tavel"});
  EXPECT_TRUE(to.setup_done);
  EXPECT_EQ(to.palettes.size(), 1u);

  // A new library follows the system, which is 0 here; the Dark appearance is 2.
  EXPECT_EQ(prefs::native_appearance(Library{}), 0);
  l.appearance = Appearance::Dark;
  EXPECT_EQ(prefs::native_appearance(l), 2);
}

// ---- the window's machine ----

// A window that runs one scripted step per frame: the step edits the values as the
// person would and answers what the footer said.
class FakeWindow final : public prefs::Window {
 public:
  using Step = std::function<prefs::Frame(prefs::WindowState&, zp::Values&)>;
  // Used up from the front, one for each frame. Once the queue is empty a frame still counts as
  // shown but reports no change and no button.
  std::deque<Step> steps;
  int shown = 0;
  std::vector<prefs::Lend> lent;
  bool saw_opening = false;

  prefs::Frame show(prefs::WindowState& state, zp::Values& values, const prefs::Lend& lend) override {
    ++shown;
    lent.push_back(lend);
    // Remembered before the flag is cleared on the next line, so a test can still ask after the
    // frame. Clearing it is the window's part: a later move to another page then does not look
    // like a fresh opening.
    saw_opening = saw_opening || state.opening;
    state.opening = false;
    if (steps.empty()) return {};
    // Moved out before the pop, since pop_front destroys the element and the step still has to
    // run.
    Step step = std::move(steps.front());
    steps.pop_front();
    return step(state, values);
  }

  // The person changes these values; the window reports their ids.
  static Step change(std::vector<std::pair<std::string, zp::Value>> edits) {
    // The edits are copied into the step, because it runs in a later frame, when the argument is
    // gone.
    return [edits](prefs::WindowState&, zp::Values& values) {
      prefs::Frame frame;
      for (const auto& [id, value] : edits) {
        // A refused edit carries no result and counts as unchanged, so its id is not reported and
        // the app does not act on it.
        if (values.set(*prefs::schema(), id, value).value_or(false)) frame.changed.push_back(id);
      }
      return frame;
    };
  }
  // A footer button; OK and Cancel close the window, Cancel putting back its own snapshot.
  static Step press(prefs::Outcome outcome, std::optional<zp::Values> snapshot = std::nullopt) {
    return [outcome, snapshot](prefs::WindowState& state, zp::Values& values) {
      prefs::Frame frame;
      frame.outcome = outcome;
      if (outcome == prefs::Outcome::Cancelled && snapshot) {
        // The difference has to be taken before the values are overwritten; afterwards there would
        // be none, and the app would not hear which ids went back.
        frame.changed = values.changed_from(*snapshot);
        values = *snapshot;
      }
      // Applied leaves the window open. The app sees a closing through this flag.
      if (outcome == prefs::Outcome::Ok || outcome == prefs::Outcome::Cancelled) state.open = false;
      return frame;
    };
  }
};

class PrefsMachine : public ::testing::Test, public StateTest {
 protected:
  PrefsMachine() {
    register_test_themes();
    // Stands in for drawing the look and records each call, so tests can check both which look was
    // shown and how many times.
    app.show_look = [this](const prefs::Look& look) { looks.push_back(look); };
  }

  void frame() { app.preferences(host, window); }

  // Reads the file again on each call, so it tells what was saved rather than what the app holds
  // in memory.
  Library stored() const { return Library::load_from(scratch / "data" / "library.json").library; }

  // The error toasts in the order they were told. They stay across frames, so a second failure is
  // found at index 1.
  std::vector<std::string> errors() const {
    std::vector<std::string> out;
    for (const auto& t : app.toasts) {
      if (t.error) out.push_back(t.text);
    }
    return out;
  }

  FakeWindow window;
  std::vector<prefs::Look> looks;
};

TEST_F(PrefsMachine, OpeningTakesTheSnapshotAndMarksTheWindowBusy) {
  host.zoom_factor = 1.234f;
  app.open_preferences(host, "designs");
  EXPECT_TRUE(app.prefs.open);
  EXPECT_EQ(app.prefs.page, "designs");
  EXPECT_EQ(app.sheet, SheetKind::Preferences);
  ASSERT_TRUE(app.prefs_before.has_value());
  EXPECT_EQ(*app.prefs_before, app.library);
  // The exact zoom is kept beside the rounded value: the window shows 120, but Cancel must return
  // to 1.234 and not to 1.2.
  EXPECT_EQ(app.prefs_zoom, 1.234f);
  EXPECT_EQ(app.prefs_values.number("appearance.ui_scale"), 120.0);

  frame();
  EXPECT_TRUE(window.saw_opening);
  ASSERT_EQ(window.lent.size(), 1u);
  EXPECT_EQ(window.lent[0].schema.get(), prefs::schema().get());
  EXPECT_EQ(window.lent[0].name, "Tavelo");
  EXPECT_EQ(window.lent[0].files, "designs");
  EXPECT_FALSE(prefs::charts().empty());  // the built-in charts
  EXPECT_EQ(prefs::charts().front(), app.library.all_palettes().front().name);
  // A chart made while the window is open is offered from the next frame; one taken
  // away goes.
  const auto names_of_all = [&] {
    std::vector<std::string> names;
    for (const auto& palette : app.library.all_palettes()) names.push_back(palette.name);
    return names;
  };
  // Added straight to the library, past the preferences, so the list of charts can only pick it up
  // by being read afresh in the next frame.
  app.library.palettes.push_back(tavelo::production::Palette{"Club colours", "Own", {}, {}, 0});
  frame();
  EXPECT_EQ(prefs::charts(), names_of_all());
  EXPECT_EQ(prefs::charts().back(), "Club colours");
  app.library.palettes.pop_back();
  frame();
  EXPECT_EQ(prefs::charts(), names_of_all());

  // Opening again while open keeps the snapshot and moves to the page asked for.
  app.library.units = Units::Inches;
  app.open_preferences(host, std::nullopt);
  EXPECT_EQ(app.prefs.page, "designs");
  // The library already says inches. A second snapshot would have taken that in, and Cancel could
  // no longer undo it.
  EXPECT_EQ(app.prefs_before->units, Units::Millimetres);
  app.open_preferences(host, "canvas");
  EXPECT_EQ(app.prefs.page, "canvas");
  EXPECT_FALSE(app.prefs.opening);  // a move to another page, not a fresh opening
  EXPECT_EQ(app.prefs_before->units, Units::Millimetres);
}

TEST_F(PrefsMachine, ChangesTakeEffectAtOnceAndOkSaves) {
  app.open_preferences(host, std::nullopt);
  window.steps.push_back(FakeWindow::change({{"designs.units", std::string("inches")},
                                             {"layout.system_title_bar", true},
                                             {"appearance.ui_scale", 130.0},
                                             {"navigation.wheel", std::string("pan")},
                                             {"appearance.theme", std::string("slate")},
                                             {"appearance.follow_system", false}}));
  frame();
  EXPECT_EQ(app.library.units, Units::Inches);
  EXPECT_EQ(app.window_frame, 2);
  EXPECT_EQ(host.decorations, true);
  // The scale is a percentage and the host's zoom a factor, so 130 becomes 1.3.
  EXPECT_FLOAT_EQ(host.zoom_factor, 1.3f);
  EXPECT_TRUE(app.navigation.wheel_pans);
  // Both the theme and follow_system changed in that frame, yet the look is shown once and not
  // once for each id.
  ASSERT_EQ(looks.size(), 1u);
  EXPECT_EQ(looks[0].theme, "slate");
  // Follows from the theme: slate is dark and the look no longer follows the system.
  EXPECT_EQ(app.library.appearance, Appearance::Dark);
  EXPECT_FALSE(fs::exists(scratch / "data" / "library.json"));  // nothing saved before a button

  window.steps.push_back(FakeWindow::press(prefs::Outcome::Ok));
  frame();
  EXPECT_FALSE(app.prefs.open);
  EXPECT_EQ(app.sheet, SheetKind::None);
  EXPECT_FALSE(app.prefs_before.has_value());
  EXPECT_EQ(stored().units, Units::Inches);
  EXPECT_EQ(stored().appearance_theme, "slate");
  EXPECT_TRUE(errors().empty());

  // Closed: the frame does not show the window and lets the sheet go.
  app.sheet = SheetKind::Preferences;
  frame();
  // The change and the OK were the two frames that showed it; the third found the window closed
  // and did not call show().
  EXPECT_EQ(window.shown, 2);
  EXPECT_EQ(app.sheet, SheetKind::None);
}

TEST_F(PrefsMachine, CancelPutsEverythingBackAndSaves) {
  host.zoom_factor = 1.1f;
  app.open_preferences(host, std::nullopt);
  // The window keeps its own copy of the values as they were on opening. The scripted Cancel needs
  // it to put the values back, separately from the app's snapshot of the library.
  const zp::Values opened = app.prefs_values;
  window.steps.push_back(FakeWindow::change(
      {{"designs.units", std::string("inches")}, {"canvas.snap_grid", false}, {"appearance.ui_scale", 150.0}}));
  frame();
  EXPECT_EQ(app.library.units, Units::Inches);
  EXPECT_FALSE(app.library.snap_grid);
  EXPECT_FLOAT_EQ(host.zoom_factor, 1.5f);

  window.steps.push_back(FakeWindow::press(prefs::Outcome::Cancelled, opened));
  frame();
  EXPECT_EQ(app.library.units, Units::Millimetres);
  EXPECT_TRUE(app.library.snap_grid);
  EXPECT_FLOAT_EQ(host.zoom_factor, 1.1f);  // the zoom of the snapshot, not the values' 110
  EXPECT_FALSE(app.prefs_before.has_value());
  EXPECT_EQ(app.sheet, SheetKind::None);
  // Cancel writes the file as well, so what is stored agrees with the library that was put back.
  EXPECT_EQ(stored().units, Units::Millimetres);
  EXPECT_TRUE(stored().snap_grid);
  EXPECT_FALSE(looks.empty());  // every id is made live again, the look among them
}

TEST_F(PrefsMachine, CancelAfterApplyReturnsToTheApply) {
  host.zoom_factor = 1.0f;
  app.open_preferences(host, std::nullopt);
  window.steps.push_back(FakeWindow::change({{"designs.units", std::string("inches")}}));
  frame();
  // Changed on the host directly, without the window. Apply has to take the zoom as it is now, so
  // a later Cancel returns to 1.2 and not to the 1.0 of the opening.
  host.zoom_factor = 1.2f;
  window.steps.push_back(FakeWindow::press(prefs::Outcome::Applied));
  frame();
  EXPECT_TRUE(app.prefs.open);
  EXPECT_EQ(app.sheet, SheetKind::Preferences);
  ASSERT_TRUE(app.prefs_before.has_value());
  EXPECT_EQ(app.prefs_before->units, Units::Inches);
  EXPECT_EQ(app.prefs_zoom, 1.2f);
  EXPECT_EQ(stored().units, Units::Inches);
  // The values after Apply become what the next Cancel puts back, as the app's own snapshot does.
  const zp::Values applied = app.prefs_values;

  window.steps.push_back(FakeWindow::change({{"canvas.snap_points", false}, {"appearance.ui_scale", 90.0}}));
  frame();
  window.steps.push_back(FakeWindow::press(prefs::Outcome::Cancelled, applied));
  frame();
  // The units were applied and stay, while the points and the scale changed after the Apply go
  // back.
  EXPECT_EQ(app.library.units, Units::Inches);
  EXPECT_TRUE(app.library.snap_points);
  EXPECT_FLOAT_EQ(host.zoom_factor, 1.2f);
  EXPECT_EQ(stored().units, Units::Inches);
  EXPECT_TRUE(stored().snap_points);
}

TEST_F(PrefsMachine, ASaveThatFailsIsToldOnceTheWindowHasClosed) {
  app.open_preferences(host, std::nullopt);
  // The data folder is a plain file, so nothing can be written into it.
  { std::ofstream(scratch / "data") << "not a folder"; }
  window.steps.push_back(FakeWindow::change({{"canvas.snap_hoop", false}}));
  window.steps.push_back(FakeWindow::press(prefs::Outcome::Ok));
  // The first frame makes the change and the second presses OK, one step each.
  frame();
  frame();
  EXPECT_FALSE(app.prefs.open);
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_TRUE(errors()[0].starts_with("Couldn't save the preferences: ")) << errors()[0];
  EXPECT_FALSE(app.library.snap_hoop);  // kept in memory for the rest of the run

  // The appearance switch says so in its own words.
  app.set_appearance(host, Appearance::Light);
  ASSERT_EQ(errors().size(), 2u);
  EXPECT_TRUE(errors()[1].starts_with("Couldn't save the appearance: ")) << errors()[1];
}

TEST_F(PrefsMachine, CheckForUpdatesLeavesForTheUpdatesSheet) {
  app.open_preferences(host, "updates");
  // No footer button is pressed here, only an action on the page. That alone must close the
  // window, save the library and open the other sheet.
  window.steps.push_back([](prefs::WindowState&, zp::Values&) {
    prefs::Frame f;
    f.action = prefs::PageAction::CheckForUpdates;
    return f;
  });
  app.updater().skip = "1.0.0";
  frame();
  EXPECT_FALSE(app.prefs.open);
  EXPECT_FALSE(app.prefs_before.has_value());
  EXPECT_EQ(app.sheet, SheetKind::Updates);
  EXPECT_GT(app.updater().last_check, 0);
  // A check the person asks for forgets a version that did not take.
  EXPECT_EQ(app.updater().skip, std::nullopt);
  EXPECT_TRUE(fs::exists(scratch / "data" / "library.json"));

  // A download in progress is not interrupted by a second check.
  app.updater().state = zorl::update::updater::Downloading{};
  // A marker that a new check would overwrite with the time of that check. Finding 5 again shows
  // that none was started, although the sheet still opens.
  app.updater().last_check = 5;
  app.open_preferences(host, "updates");
  window.steps.push_back([](prefs::WindowState&, zp::Values&) {
    prefs::Frame f;
    f.action = prefs::PageAction::CheckForUpdates;
    return f;
  });
  frame();
  EXPECT_EQ(app.sheet, SheetKind::Updates);
  EXPECT_EQ(app.updater().last_check, 5);
}

TEST_F(PrefsMachine, NewShortcutsRebuildTheKeyMap) {
  app.library.shortcuts_keys = R"({"old.command":["Ctrl+J"]})";
  // Setting the library's text does not touch the key map, so it is loaded by hand. The assertion
  // after it makes sure the old command is there, or its absence later would prove nothing.
  app.keymap = {};
  (void)app.keymap.load(app.library.shortcuts_keys);
  ASSERT_NE(app.keymap.saved().find("old.command"), std::string::npos);
  app.open_preferences(host, std::nullopt);
  window.steps.push_back(FakeWindow::change({{"shortcuts.keys", std::string(R"({"new.command":["Ctrl+K"]})")}}));
  frame();
  // The map is built anew from the new text and not merged into the old one, so a command no
  // longer listed loses its keys.
  EXPECT_EQ(app.keymap.saved().find("old.command"), std::string::npos);
  EXPECT_NE(app.keymap.saved().find("new.command"), std::string::npos);
}

TEST_F(PrefsMachine, OpenedSomeOtherWayTakesItsSnapshotOnTheFirstFrame) {
  // Sets the flag directly instead of calling open_preferences, so no snapshot exists when the
  // first frame begins.
  app.prefs.open = true;
  app.open_sheet(SheetKind::Preferences);
  // Changed before the first frame, so it belongs to the snapshot and would survive a Cancel.
  app.library.chart = "Janome";
  frame();
  ASSERT_TRUE(app.prefs_before.has_value());
  EXPECT_EQ(app.prefs_before->chart, "Janome");
  EXPECT_EQ(app.prefs_values.text("designs.chart"), "Janome");
}

TEST_F(PrefsMachine, TheAppearanceSwitch) {
  app.set_appearance(host, Appearance::Light);
  EXPECT_EQ(app.library.appearance, Appearance::Light);
  EXPECT_EQ(app.library.appearance_theme, std::nullopt);  // the light default is not written
  // The switch shows the look and saves at once; there is no window and no button to wait for.
  ASSERT_EQ(looks.size(), 1u);
  EXPECT_EQ(looks[0].theme, "tavelo-chambray");
  EXPECT_EQ(stored().appearance, Appearance::Light);

  // A stored night theme is used when switching to Dark, in place of the dark default. As slate is
  // not that default, it is also written as the theme.
  app.library.appearance_theme_night = "slate";
  app.set_appearance(host, Appearance::Dark);
  EXPECT_EQ(app.library.appearance, Appearance::Dark);
  EXPECT_EQ(app.library.appearance_theme, "slate");
  EXPECT_EQ(looks.back().theme, "slate");

  app.set_appearance(host, Appearance::System);
  EXPECT_EQ(app.library.appearance, Appearance::System);
  EXPECT_TRUE(looks.back().follow_system);
  EXPECT_TRUE(errors().empty());
}

}  // namespace
