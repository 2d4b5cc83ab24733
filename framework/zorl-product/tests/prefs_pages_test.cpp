/*
 * Checks the preference pages that shared() builds from a SharedDefaults, and the agents page that
 * add_agents() puts into an existing Schema. Tables of expected rows are compared with the
 * schema's pages and fields by position, so order counts as much as wording. Other tests turn the
 * schema into Values with defaults(), change those through set(), or query it with search(). Every
 * test builds its own Schema, and the only thing they share is the constant tavelo_defaults.
 * Texts, ids and ranges are compared exactly, so a deliberate change to a page has to be made here
 * too.
 */
#include "zorl/product/prefs_pages.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zorl::product::prefs {
namespace prefs_pages_test {
namespace {

using Strings = std::vector<std::string>;

// What this application passes.
const SharedDefaults tavelo_defaults{
    .theme = "tavelo-denim",
    .day_theme = "tavelo-chambray",
    .night_theme = "tavelo-denim",
    .wheel_pans = false,
    .auto_check = true,
    .auto_download = false,
    .install_on_quit = false,
};

// Reduces pages to their ids, so that one comparison covers order, count and duplicates, and a
// failure prints readable names.
Strings page_ids(const std::vector<Page>& pages) {
  Strings out;
  for (const auto& p : pages) out.push_back(p.id);
  return out;
}

TEST(SharedPages, PagesInOrderWithTheirTexts) {
  struct Row {
    const char* id;
    const char* title;
    const char* summary;
    Strings keywords;
    Group group;
  };
  // The rows stand in the order the pages must have. Group numbers never fall from one row to the
  // next, but they need not be consecutive: here they run 1, 1, 3, 3, 4, 4.
  const Row rows[] = {
      {"appearance", "Appearance", "Theme, accent colour, size and colour vision.",
       {"look", "colours", "colors", "dark mode", "light mode"}, 1},
      {"layout", "Layout", "The window and its frame.", {"window"}, 1},
      {"navigation", "Navigation", "How the mouse wheel and the trackpad move the canvas.",
       {"mouse", "trackpad", "canvas"}, 3},
      {"shortcuts", "Shortcuts", "Every command's keys.", {"keys", "keyboard", "hotkeys", "bindings"}, 3},
      {"updates", "Updates", "New versions: when to look for them and when to install them.",
       {"version", "upgrade", "download"}, 4},
      {"privacy", "Privacy", "What goes over the network, and when.",
       {"network", "internet", "online", "data", "tracking", "telemetry"}, 4},
  };
  const Schema s = shared(tavelo_defaults);
  // An ASSERT, because the loop below uses one index for both lists: with a page missing, going on
  // would read past the end of page_list.
  ASSERT_EQ(s.page_list.size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const Row& r = rows[i];
    const Page& p = s.page_list[i];
    EXPECT_EQ(p.id, r.id);
    EXPECT_EQ(p.title, r.title) << r.id;
    // The icon has no column in the table because it follows from the id: "layout" must have the
    // icon "prefs_layout".
    EXPECT_EQ(p.icon, "prefs_" + std::string(r.id)) << r.id;
    EXPECT_EQ(p.summary, r.summary) << r.id;
    EXPECT_EQ(p.keywords, r.keywords) << r.id;
    EXPECT_EQ(p.group, r.group) << r.id;
  }
  // A page may exist without any fields. Looking up the fields of this one gives an empty result,
  // although its row above is complete.
  EXPECT_TRUE(s.fields_on("privacy").empty());
}

TEST(SharedPages, FieldTexts) {
  struct Row {
    const char* id;
    const char* label;
    const char* section;
    Control control;
    Shown shown;
    Strings words;
    const char* help;  // nullptr: the sentence is this program's own
  };
  // Fields have an order of their own, which is not the page order: shortcuts.keys comes before
  // the navigation fields here, while the navigation page comes before the shortcuts page. Only
  // two rows are not Shown::Always, the system title bar and the update channel.
  const Row rows[] = {
      {"appearance.follow_system", "Follow the system", "Theme", Control::Custom, Shown::Always, {"one theme", "day", "night", "automatic", "dark mode"},
       "One theme, or a day theme and a night theme that follow the system's light and dark mode."},
      {"appearance.theme", "Theme", "Theme", Control::Custom, Shown::Always, {"high contrast", "light", "dark", "import"},
       "The colours of every panel, control and window."},
      {"appearance.theme_day", "Day theme", "Theme", Control::Custom, Shown::Always, {},
       "The theme while the system is in light mode."},
      {"appearance.theme_night", "Night theme", "Theme", Control::Custom, Shown::Always, {},
       "The theme while the system is in dark mode."},
      {"appearance.accent", "Accent colour", "Accent", Control::Custom, Shown::Always, {"accent color", "highlight", "swatch"},
       "The colour of selections, focus and the main button. The first is the app's own."},
      {"appearance.ui_scale", "Interface scale", "Scale", Control::Slider, Shown::Always, {"size", "zoom", "bigger", "smaller", "text size"},
       "Everything bigger or smaller, as a percentage. It changes when you let go."},
      {"appearance.color_vision", "Colour vision", "Colour vision", Control::Segmented, Shown::Always, {"color vision", "colour blind", "color blind", "deuteranopia", "protanopia", "tritanopia"},
       "Status colours that stay apart for protanopia (red), deuteranopia (green) or tritanopia (blue)."},
      {"layout.system_title_bar", "Use the system title bar", "Window", Control::Auto, Shown::UnlessFlagB, {"frame", "decorations", "caption", "titlebar", "window buttons"},
       "The system's own window frame and title bar instead of the app's. It changes at once."},
      {"shortcuts.keys", "Keyboard shortcuts", "Shortcuts", Control::Custom, Shown::Always, {"keys", "hotkeys", "bindings", "rebind", "key equivalents"},
       "Every command's keys: change one, give one a second key, or take one away. Restore page defaults puts them all back."},
      {"navigation.wheel", "The wheel", "Mouse wheel", Control::Segmented, Shown::Always, {"scroll", "pan", "zoom", "pinch"},
       "What turning the mouse wheel does on the canvas. The other is the wheel with ⌘ (Ctrl), or a pinch."},
      {"navigation.zoom_direction", "Zoom direction", "Mouse wheel", Control::Segmented, Shown::Always, {"reverse", "invert", "natural"},
       "Which way of turning the wheel zooms in."},
      {"navigation.zoom_speed", "Zoom speed", "Mouse wheel", Control::Slider, Shown::Always, {"sensitivity", "faster", "slower"},
       "How far one notch of the wheel zooms."},
      {"updates.auto_check", "Check for updates automatically", "Updates", Control::Auto, Shown::Always, {"automatic", "new version"},
       "When the app opens and once a day. Nothing is installed until you say so."},
      {"updates.auto_download", "Download updates in the background", "Updates", Control::Auto, Shown::Always, {"automatic"},
       nullptr},
      {"updates.install_on_quit", "Install a downloaded update on quit", "Updates", Control::Auto, Shown::Always, {"automatic", "restart"},
       "When you quit, a downloaded update is put in place without asking."},
      {"updates.channel", "Channel", "Channel", Control::Segmented, Shown::IfFlagA, {"beta", "internal", "stable"},
       "Internal builds can follow the internal channel, for releases before they're public."},
  };
  const Schema s = shared(tavelo_defaults);
  ASSERT_EQ(s.fields.size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const Row& r = rows[i];
    const Field& f = s.fields[i];
    EXPECT_EQ(f.id, r.id);
    // The page is worked out from the id, as the part before the first dot: "appearance.ui_scale"
    // must belong to "appearance". An id with a different prefix would put its field on another
    // page.
    EXPECT_EQ(f.page, std::string(r.id).substr(0, std::string(r.id).find('.'))) << r.id;
    EXPECT_EQ(f.label, r.label) << r.id;
    EXPECT_EQ(f.section, r.section) << r.id;
    EXPECT_EQ(f.control, r.control) << r.id;
    EXPECT_EQ(f.shown_when, r.shown) << r.id;
    EXPECT_EQ(f.words, r.words) << r.id;
    // True for the interface scale alone and false for the other 15 fields, the zoom speed slider
    // included. Its help text tells the user the same: the change comes when you let go.
    EXPECT_EQ(f.on_release, f.id == "appearance.ui_scale") << r.id;
    if (r.help != nullptr) {
      EXPECT_EQ(f.help, r.help) << r.id;
    } else {
      // Reached by the one row whose help is nullptr, updates.auto_download. A further row with
      // nullptr would be compared with this same sentence, so it would need a branch of its own.
      EXPECT_EQ(f.help, "Once a new version is found, it downloads by itself.") << r.id;
    }
  }
}

TEST(SharedPages, KindsAndDefaults) {
  const Schema s = shared(tavelo_defaults);
  // The single theme, the day theme and the night theme must all have this one kind, so a change
  // to it has to reach the three fields together.
  const kind::Text theme{120};
  EXPECT_EQ(s.field("appearance.follow_system")->kind, FieldKind(kind::Bool{}));
  EXPECT_EQ(s.field("appearance.theme")->kind, FieldKind(theme));
  EXPECT_EQ(s.field("appearance.theme_day")->kind, FieldKind(theme));
  EXPECT_EQ(s.field("appearance.theme_night")->kind, FieldKind(theme));
  // Both ends count, so the accent is one of eight whole numbers, 0 to 7. Its default, checked
  // further down, is 0.
  EXPECT_EQ(s.field("appearance.accent")->kind, FieldKind(kind::Whole{.min = 0, .max = 7, .step = 1, .unit = {}}));
  EXPECT_EQ(s.field("appearance.ui_scale")->kind,
            FieldKind(kind::Number{.decimals = 0, .min = 50, .max = 250, .step = 5, .unit = " %"}));
  // Each choice pairs the value that is stored with the label that is shown. The default below is
  // "off", the stored value, and not the label "Off".
  EXPECT_EQ(s.field("appearance.color_vision")->kind,
            FieldKind(kind::Choice{{{"off", "Off"}, {"protan", "Protan"}, {"deutan", "Deutan"}, {"tritan", "Tritan"}}}));
  EXPECT_EQ(s.field("layout.system_title_bar")->kind, FieldKind(kind::Bool{}));
  EXPECT_EQ(s.field("shortcuts.keys")->kind, FieldKind(kind::Text{200'000}));
  EXPECT_EQ(s.field("navigation.wheel")->kind, FieldKind(kind::Choice{{{"zoom", "Zooms"}, {"pan", "Pans"}}}));
  EXPECT_EQ(s.field("navigation.zoom_direction")->kind,
            FieldKind(kind::Choice{{{"up_in", "Up zooms in"}, {"up_out", "Up zooms out"}}}));
  EXPECT_EQ(s.field("navigation.zoom_speed")->kind,
            FieldKind(kind::Number{.decimals = 2, .min = 0.25, .max = 4, .step = 0.05, .unit = "×"}));
  for (const char* id : {"updates.auto_check", "updates.auto_download", "updates.install_on_quit"}) {
    EXPECT_EQ(s.field(id)->kind, FieldKind(kind::Bool{})) << id;
  }
  EXPECT_EQ(s.field("updates.channel")->kind, FieldKind(kind::Choice{{{"stable", "Stable"}, {"internal", "Internal"}}}));

  // Stored as the Def alternative of their kind.
  EXPECT_EQ(s.field("appearance.accent")->default_value, Def::whole(0));
  // A Number field takes a number default even when it shows no decimals, whereas the accent, a
  // Whole field, takes a whole one.
  EXPECT_EQ(s.field("appearance.ui_scale")->default_value, Def::number(100.0));
  EXPECT_EQ(s.field("appearance.color_vision")->default_value, Def::choice("off"));
  EXPECT_EQ(s.field("appearance.theme")->default_value, Def::text("tavelo-denim"));

  const Values d = s.defaults();
  // One value for each of the 16 fields. As the list below also has 16 different ids, the two
  // checks together leave no room for an extra or a forgotten default.
  EXPECT_EQ(d.values.size(), 16u);
  // The value types are written out on purpose: the accent is a std::int64_t, the scale and the
  // zoom speed are doubles, and texts and choices are both std::string.
  const std::vector<std::pair<const char*, Value>> expected{
      {"appearance.follow_system", false},
      {"appearance.theme", std::string("tavelo-denim")},
      {"appearance.theme_day", std::string("tavelo-chambray")},
      {"appearance.theme_night", std::string("tavelo-denim")},
      {"appearance.accent", std::int64_t{0}},
      {"appearance.ui_scale", 100.0},
      {"appearance.color_vision", std::string("off")},
      {"layout.system_title_bar", false},
      {"shortcuts.keys", std::string("")},
      {"navigation.wheel", std::string("zoom")},
      {"navigation.zoom_direction", std::string("up_in")},
      {"navigation.zoom_speed", 1.0},
      {"updates.auto_check", true},
      {"updates.auto_download", false},
      {"updates.install_on_quit", false},
      {"updates.channel", std::string("stable")},
  };
  for (const auto& [id, value] : expected) EXPECT_EQ(d.get(id), value) << id;
}

TEST(SharedPages, ArgumentsBecomeDefaults) {
  // All four flags are set to the opposite of tavelo_defaults, so a default fixed inside shared()
  // instead of taken from its argument would fail here.
  SharedDefaults other = tavelo_defaults;
  other.wheel_pans = true;
  other.auto_check = false;
  other.auto_download = true;
  other.install_on_quit = true;
  other.theme = "a";
  // The schema is a temporary that is gone after this statement, so the Values read below must not
  // depend on it still being there.
  const Values d = shared(other).defaults();
  // The flag turns into a choice value: wheel_pans true gives "pan", and false gives "zoom", as
  // the defaults test above expects.
  EXPECT_EQ(d.text("navigation.wheel"), "pan");
  EXPECT_FALSE(d.boolean("updates.auto_check"));
  EXPECT_TRUE(d.boolean("updates.auto_download"));
  EXPECT_TRUE(d.boolean("updates.install_on_quit"));
  EXPECT_EQ(d.text("appearance.theme"), "a");
}

TEST(SharedPages, SettingThroughTheSchema) {
  const Schema s = shared(tavelo_defaults);
  Values v = s.defaults();
  // A whole number is accepted for a Number field and brought into its range: 10 is above the
  // maximum of 4, so 4.0 is stored. The result is true because the value changed from its default
  // of 1.0.
  EXPECT_EQ(v.set(s, "navigation.zoom_speed", std::int64_t{10}), true);
  EXPECT_EQ(v.get("navigation.zoom_speed"), Value(4.0));
  // A value that does not fit is refused with a sentence that starts with the field's id. A choice
  // must be one of the listed values, and text is not turned into a whole number; neither is
  // replaced by a nearby value as an out-of-range number is.
  EXPECT_EQ(v.set(s, "appearance.color_vision", std::string("red")),
            std::unexpected(std::string("appearance.color_vision: \"red\" isn't one of its choices")));
  EXPECT_EQ(v.set(s, "appearance.accent", std::string("blue")),
            std::unexpected(std::string("appearance.accent: \"blue\" isn't a whole number")));
  EXPECT_EQ(v.set(s, "appearance.ui_scale", std::int64_t{300}), true);
  EXPECT_EQ(v.get("appearance.ui_scale"), Value(250.0));
  // The 300 above was cut to 250, so setting 250 again changes nothing. That is a success with the
  // value false, not an error.
  EXPECT_EQ(v.set(s, "appearance.ui_scale", 250.0), false);
}

TEST(SharedPages, SearchDarkModeFindsTheWholeAppearancePage) {
  Schema s = shared(tavelo_defaults);
  add_agents(s);
  // Letter case is ignored: the query matches the page keyword "dark mode".
  const auto hits = s.search("Dark MODE");
  ASSERT_FALSE(hits.empty());
  EXPECT_EQ(hits[0].page, "appearance");
  EXPECT_TRUE(hits[0].page_matched);
  // Once the page itself matches, all seven of its fields are listed in schema order, even the
  // accent and the scale, whose own texts do not mention dark mode.
  EXPECT_EQ(hits[0].fields, (Strings{"appearance.follow_system", "appearance.theme", "appearance.theme_day",
                                     "appearance.theme_night", "appearance.accent", "appearance.ui_scale",
                                     "appearance.color_vision"}));
  // Other pages may turn up through their fields, but none may claim a match of the page itself.
  // The loop also passes when there is only one hit.
  for (std::size_t i = 1; i < hits.size(); ++i) EXPECT_FALSE(hits[i].page_matched) << hits[i].page;
  // A query of nothing but spaces finds nothing, rather than everything.
  EXPECT_TRUE(s.search("   ").empty());

  // This word is a keyword of the agents page and appears in none of its field's texts, so the
  // field is listed only because its page matched.
  const auto claude = s.search("claude");
  ASSERT_EQ(claude.size(), 1u);
  EXPECT_EQ(claude[0], (PageHits{.fields = {"agents.enabled"}, .page = "agents", .page_matched = true}));
}

TEST(AgentsPage, InsertedBeforeTheFirstLaterGroupOnce) {
  Schema s = shared(tavelo_defaults);
  add_agents(s);
  // The new page has group 4, the same as updates and privacy, and goes in front of them: its
  // place is before the first page whose group is not lower than its own, not after its equals.
  EXPECT_EQ(page_ids(s.pages()),
            (Strings{"appearance", "layout", "navigation", "shortcuts", "agents", "updates", "privacy"}));
  // A second call must leave one page and one field, not add them again: 16 shared fields and this
  // one make 17.
  add_agents(s);
  EXPECT_EQ(page_ids(s.page_list),
            (Strings{"appearance", "layout", "navigation", "shortcuts", "agents", "updates", "privacy"}));
  EXPECT_EQ(s.fields.size(), 17u);
  // The page goes into the middle of its list, but the field goes to the end of the field list,
  // after the updates fields.
  EXPECT_EQ(s.fields.back().id, "agents.enabled");

  const Page& agents = *s.page("agents");
  EXPECT_EQ(agents.title, "Agents");
  EXPECT_EQ(agents.icon, "prefs_agents");
  EXPECT_EQ(agents.summary, "Let AI agents and scripts on this computer use the app.");
  EXPECT_EQ(agents.keywords, (Strings{"ai", "mcp", "automation", "assistant", "scripts", "control", "claude"}));
  EXPECT_EQ(agents.group, 4);

  const Field& enabled = *s.field("agents.enabled");
  EXPECT_EQ(enabled.label, "Allow agents");
  EXPECT_EQ(enabled.section, "Access");
  EXPECT_EQ(enabled.page, "agents");
  EXPECT_EQ(enabled.kind, FieldKind(kind::Bool{}));
  // Agents have no access until the user turns this on.
  EXPECT_EQ(enabled.default_value, Def::boolean(false));
  EXPECT_EQ(enabled.control, Control::Auto);
  EXPECT_EQ(enabled.shown_when, Shown::Always);
  EXPECT_EQ(enabled.words, (Strings{"mcp", "ai", "automation", "control channel", "local"}));
  EXPECT_EQ(enabled.help,
            "Agents on this computer (an AI assistant, a script) may list and run the app's commands, read what it "
            "shows and take screenshots, over a local channel only you can open. Anything that works a machine or "
            "sends work out asks you first.");
}

TEST(AgentsPage, AppendedOrOverwrittenInPlace) {
  // With only a group 1 page there is nothing for the agents page to go in front of, so it is
  // added at the end.
  Schema early;
  early.add_page({.id = "a", .title = "A", .icon = "prefs_a", .summary = "", .keywords = {}, .group = 1});
  add_agents(early);
  EXPECT_EQ(page_ids(early.page_list), (Strings{"a", "agents"}));

  Schema changed = shared(tavelo_defaults);
  // An agents page that is already there, deliberately in the wrong place and with the wrong
  // group, shows that its content is replaced but its position kept.
  changed.page_list.insert(changed.page_list.begin(),
                           {.id = "agents", .title = "Old", .icon = "x", .summary = "", .keywords = {}, .group = 9});
  // Any field would do as the stale entry, as long as its label differs from the new one. It is
  // copied out before the temporary schema goes away, then given the agents id.
  Field old = *shared(tavelo_defaults).field("layout.system_title_bar");
  old.id = "agents.enabled";
  changed.fields.insert(changed.fields.begin(), old);
  add_agents(changed);
  EXPECT_EQ(changed.page_list[0].id, "agents");
  EXPECT_EQ(changed.page_list[0].title, "Agents");
  // Six shared pages and the planted one make 7, and 16 fields and the planted one make 17: both
  // entries were overwritten, and no second copy was added.
  EXPECT_EQ(changed.page_list.size(), 7u);
  EXPECT_EQ(changed.fields[0].label, "Allow agents");
  EXPECT_EQ(changed.fields.size(), 17u);
}

}  // namespace
}  // namespace prefs_pages_test
}  // namespace zorl::product::prefs
