// Tavelo's look as the framework reads it: the icon set with its painted icons and
// aliases, the names of glyph texts, the window icon, the tuned catalogue and its
// registration, the installation in a context, the colour functions and the palette.
#include "ui/ui.hpp"

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "app/state/commands/command_table.hpp"
#include "themes/themes.hpp"
#include "ui/painters.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/look/icons/base.hpp"
#include "zorl/theme/documents.hpp"
#include "zorl/ui/widgets.hpp"

namespace tavelo::ui {
namespace {

namespace gui = zorl::gui;
namespace zicons = zorl::look::icons;
namespace zlook = zorl::ui::look;
using zorl::theme::Color;
using zorl::theme::Tokens;

// The four channels differ from one another, so a drawing that swapped two of them could not match
// by chance.
constexpr Color ink{200, 120, 40, 255};

// Drops the clip each shape was recorded under, so a drawing made through a region compares equal
// to one made straight on a painter even where their clips differ.
std::vector<gui::Shape> shapes_of(const std::vector<gui::ClippedShape>& clipped) {
  std::vector<gui::Shape> out;
  for (const gui::ClippedShape& c : clipped) out.push_back(c.shape);
  return out;
}

// Calls the paint function directly, with no lookup by name and no context. The result is the
// reference that drawings made by name are held against.
std::vector<gui::Shape> recorded(zicons::PaintFn paint, const gui::Rect& r, Color tint) {
  gui::RecordingPainter p;
  paint(p, r, tint);
  return shapes_of(p.shapes());
}

// ---- the icon set ----

TEST(KitLookIcons, PaintedNamesAndAliasesResolveInTheSet) {
  struct Painted {
    std::string_view name;
    zicons::PaintFn paint;
  };
  // The order counts: entry i is compared with painted_icons()[i], so an icon added to the kit has
  // to be added here at the same position, together with the function that paints it.
  const std::vector<Painted> painted{
      {"tavelo", kit::look::mark},
      {"stitch_run", kit::look::stitch_run},
      {"stitch_satin", kit::look::stitch_satin},
      {"stitch_fill", kit::look::stitch_fill},
      {"style_bean", kit::look::style_bean},
      {"style_zigzag", kit::look::style_zigzag},
      {"style_satin_fill", kit::look::style_satin_fill},
      {"style_contour", kit::look::style_contour},
      {"style_guided", kit::look::style_guided},
      {"style_motif", kit::look::style_motif},
      {"style_stipple", kit::look::style_stipple},
      {"style_applique", kit::look::style_applique},
      {"underlay_center", kit::look::underlay_center},
      {"underlay_edge", kit::look::underlay_edge},
      {"underlay_zigzag", kit::look::underlay_zigzag},
      {"underlay_fill", kit::look::underlay_fill},
      {"tool_direction", kit::look::tool_direction},
      {"tool_width", kit::look::tool_width},
  };
  // Stops the test on a length mismatch, because the loop below indexes painted_icons() with the
  // positions of this table.
  ASSERT_EQ(kit::look::painted_icons().size(), painted.size());
  for (std::size_t i = 0; i < painted.size(); ++i) {
    EXPECT_EQ(kit::look::painted_icons()[i].id, painted[i].name);
    const zicons::Resolved r = kit::look::ICONS.resolve(painted[i].name);
    EXPECT_FALSE(r.fallback) << painted[i].name;
    EXPECT_EQ(r.master, painted[i].name);
    // Compares the paint function itself, so two names whose painters were swapped fail here even
    // though both resolve.
    EXPECT_EQ(r.icon, (zicons::Icon{zicons::Painted{painted[i].paint}})) << painted[i].name;
  }

  struct Alias {
    std::string_view alias, master;
  };
  for (const Alias& a : std::vector<Alias>{
           {"zoom", "search"}, {"menu", "list"}, {"open", "folder_open"}, {"restore", "reset"},
           {"update", "refresh"}, {"report", "bug_report"}, {"prefs_general", "sliders"},
           {"chevron_down", "chevron"}, {"file_plus", "new"}, {"trash", "delete"},
           {"frame_corners", "fit_content"}, {"magnifying_glass_plus", "zoom_in"},
           {"magnifying_glass_minus", "zoom_out"}, {"patch", "seal"}}) {
    // An alias has to report its master's name as well as its icon: "trash" gives the master
    // "delete" and the same icon as "delete". The fallback check is needed beside these, since two
    // names that both ended at the placeholder could share its icon.
    const zicons::Resolved r = kit::look::ICONS.resolve(a.alias);
    EXPECT_FALSE(r.fallback) << a.alias;
    EXPECT_EQ(r.master, a.master) << a.alias;
    EXPECT_EQ(r.icon, kit::look::ICONS.resolve(a.master).icon) << a.alias;
  }

  // The base set is all there, glyphs and the framework's painted icons alike.
  for (const zicons::Entry& e : zicons::base::entries()) {
    // A base entry resolves under its own id to its own icon. A painted icon or an alias of the
    // kit that took over a base id would change the icon or the master and fail here.
    EXPECT_EQ(kit::look::ICONS.resolve(e.id), (zicons::Resolved{e.icon, e.id, false})) << e.id;
  }
  // The trailing space is not trimmed, so even a near miss of a painted name ends at the
  // placeholder.
  EXPECT_TRUE(kit::look::ICONS.resolve("stitch_run ").fallback);
  EXPECT_TRUE(kit::look::ICONS.resolve("no_such_icon").fallback);
}

// Every icon the command table and the sheets' header bands name is in the set: none
// of them shows the placeholder.
TEST(KitLookIcons, CommandAndSheetIconsAllResolve) {
  std::size_t named = 0;
  for (const auto& row : app::commands::registry().specs()) {
    // A command may have no icon; its empty name is skipped rather than looked up.
    if (row.icon.empty()) continue;
    ++named;
    EXPECT_FALSE(kit::look::ICONS.resolve(row.icon).fallback) << row.id << " names " << row.icon;
  }
  // Without this floor an empty registry, or one whose rows had lost their icons, would pass the
  // loop above without a single check.
  EXPECT_GT(named, 10u);
  // The header icons of the sheet kinds.
  for (const std::string_view icon :
       {"magic_wand", "export", "needle", "stack", "users", "seal", "shapes", "branch", "warning", "tavelo", "flag",
        "image", "info", "prefs_updates", "nodes", "sparkle", "folder_open", "crosshair", "align_center_horizontal",
        "ruler", "grid", "settings"}) {
    EXPECT_FALSE(kit::look::ICONS.resolve(icon).fallback) << icon;
  }
}

// The same icon as its painter draws it, for the exact name only.
TEST(KitLookIcons, PaintOwnMatchesNamesExactly) {
  gui::FrameDriver driver;
  const gui::Rect r{{4, 4}, {28, 28}};
  struct Case {
    std::string_view name;
    zicons::PaintFn expected;  // none: nothing drawn
  };
  // A null function marks a name that must draw nothing. Case and surrounding spaces count, and a
  // name the full set does resolve, such as the alias "trash", still draws nothing because
  // paint_own answers to the kit's own painted icons alone.
  for (const Case& c : std::vector<Case>{{"stitch_run", kit::look::stitch_run},
                                         {"tavelo", kit::look::mark},
                                         {"tool_width", kit::look::tool_width},
                                         {"Stitch_run", nullptr},
                                         {"stitch_run ", nullptr},
                                         {" stitch_run", nullptr},
                                         {"", nullptr},
                                         {"folder_open", nullptr},  // the set's, but a glyph
                                         {"caption_close", nullptr},  // painted, but the framework's
                                         {"trash", nullptr}}) {
    // A fresh recorder for each case, so that shapes of an earlier name cannot hide an empty
    // drawing.
    gui::RecordingPainter p;
    kit::look::paint_own(driver.ctx(), p, r, c.name, ink);
    if (c.expected == nullptr) {
      EXPECT_TRUE(p.shapes().empty()) << c.name;
    } else {
      EXPECT_EQ(shapes_of(p.shapes()), recorded(c.expected, r, ink)) << c.name;
      // Rules out a match between two empty recordings.
      EXPECT_FALSE(p.shapes().empty()) << c.name;
    }
  }
  // The framework's drawing refuses a rectangle without area.
  gui::RecordingPainter p;
  // The name is one that draws, so the empty result can come only from the zero width and height.
  kit::look::paint_own(driver.ctx(), p, {{4, 4}, {4, 4}}, "stitch_run", ink);
  EXPECT_TRUE(p.shapes().empty());
}

// The first character decides. A known glyph there gives its icon's name, and the text after it is
// ignored. A letter, an empty string or bytes that are not valid UTF-8 give "placeholder". A glyph
// further on, as in the case that starts with "a", is not searched for.
TEST(KitLookIcons, IconNameOfAGlyphText) {
  struct Case {
    std::string text;
    std::string_view name;
  };
  for (const Case& c : std::vector<Case>{{"\uE256", "folder_open"},
                                         {"\uE256\u2026", "folder_open"},
                                         {"\uE236  New design", "new"},
                                         {"abc", "placeholder"},
                                         {"", "placeholder"},
                                         {"a\uE256", "placeholder"},
                                         {"\xff\xfe", "placeholder"}}) {
    EXPECT_EQ(kit::look::icon_name(c.text), c.name) << c.text;
  }
}

TEST(UiIcons, StylesAndUnderlaysByPosition) {
  // These names are paired with all_styles by index, so reordering the styles, or adding one
  // without a name at the same place here, fails the test.
  const std::vector<std::string_view> styles{"stitch_run",    "style_bean",     "style_zigzag", "stitch_satin",
                                             "stitch_fill",   "style_satin_fill", "style_contour", "style_guided",
                                             "style_motif",   "style_stipple",  "style_applique"};
  ASSERT_EQ(design::params::all_styles.size(), styles.size());
  gui::FrameDriver driver;
  const gui::Rect r{{0, 0}, {24, 24}};
  for (std::size_t i = 0; i < styles.size(); ++i) {
    const design::params::Style s = design::params::all_styles[i];
    EXPECT_EQ(icons::style_icon(s), styles[i]);
    // One recorder takes the drawing by name, the other the drawing by enum value. With the same
    // context, rectangle and tint the two must agree shape for shape, clips included.
    gui::RecordingPainter direct, by_style;
    kit::look::paint_own(driver.ctx(), direct, r, styles[i], ink);
    icons::paint_style(driver.ctx(), by_style, r, s, ink);
    EXPECT_EQ(by_style.shapes(), direct.shapes()) << styles[i];
    EXPECT_FALSE(by_style.shapes().empty()) << styles[i];
  }
  using design::params::UnderlayKind;
  // Each kind is written beside its name, so this half does not depend on the order of the
  // enumerators.
  const std::vector<std::pair<UnderlayKind, std::string_view>> underlays{{UnderlayKind::Center, "underlay_center"},
                                                                         {UnderlayKind::Edge, "underlay_edge"},
                                                                         {UnderlayKind::Zigzag, "underlay_zigzag"},
                                                                         {UnderlayKind::Fill, "underlay_fill"}};
  for (const auto& [kind, name] : underlays) {
    EXPECT_EQ(icons::underlay_icon(kind), name);
    gui::RecordingPainter direct, by_kind;
    kit::look::paint_own(driver.ctx(), direct, r, name, ink);
    icons::paint_underlay(driver.ctx(), by_kind, r, kind, ink);
    EXPECT_EQ(by_kind.shapes(), direct.shapes()) << name;
  }
  // A byte no style has draws nothing rather than reading past the table.
  gui::RecordingPainter none;
  icons::paint_style(driver.ctx(), none, r, static_cast<design::params::Style>(200), ink);
  EXPECT_TRUE(none.shapes().empty());
  // An unknown value has an empty name, and an empty name is one that paint_own draws nothing for.
  EXPECT_EQ(icons::style_icon(static_cast<design::params::Style>(200)), "");
}

TEST(KitLookIcons, WindowIconAtTheAskedSize) {
  for (const std::uint32_t size : {256u, 32u}) {
    // 256 goes through app_icon(), which takes no size, and 32 through app_icon_sized(), so both
    // entry points are covered.
    const gui::ColorImage icon = size == 256 ? kit::look::app_icon() : kit::look::app_icon_sized(size);
    // These checks stop the test because the pixel read below relies on them. At four bytes a
    // pixel the buffer holds 262,144 bytes for 256 and 4,096 for 32.
    ASSERT_EQ(icon.width, size);
    ASSERT_EQ(icon.height, size);
    ASSERT_EQ(icon.rgba.size(), std::size_t{size} * size * 4);
    // The picture fills its middle: an opaque pixel there.
    EXPECT_GT(icon.pixel(size / 2, size / 2)[3], 200) << size;
  }
}

// ---- the catalogue ----

TEST(KitLookThemes, CatalogueTunesTheClassicPairAndIsRegisteredOnce) {
  // Held by reference so that its address can be compared: repeated calls must hand out one shared
  // object, not equal copies.
  const zlook::Themes& t = kit::look::themes();
  EXPECT_EQ(&t, &kit::look::themes());  // built once
  EXPECT_EQ(&kit::look::classic(), &t.pair);
  EXPECT_EQ(t.dark_id, "tavelo-denim");
  EXPECT_EQ(t.light_id, "tavelo-chambray");
  // Dark first, then light, the order of t.pair, because the loop uses one index for both.
  const std::array<std::string_view, 2> ids{"tavelo-denim", "tavelo-chambray"};
  for (std::size_t i = 0; i < 2; ++i) {
    const auto* file = t.file(ids[i]);
    ASSERT_NE(file, nullptr) << ids[i];
    // The file's own tokens, before tuning. Rows measure 28 points here and 26 in the catalogue's
    // pair, which shows that the change comes from the tuning and not from the file.
    const Tokens resolved = zorl::theme::files::resolve_for_tab(*file, {}, std::nullopt);
    EXPECT_EQ(zorl::theme::measure::list_row_height(resolved), 28.0f) << ids[i];
    // Starts from the file's tokens, changes two fields and then compares the whole. If the tuning
    // touched a third field, the comparison would fail.
    Tokens expected = resolved;
    expected.chosen = zorl::theme::Chosen::neutral(resolved);
    expected.metric_12 = 26.0f;
    EXPECT_EQ(t.pair[i], expected) << ids[i];
    EXPECT_EQ(zorl::theme::measure::list_row_height(t.pair[i]), 26.0f);
    // The palette test further down dereferences this optional, so its presence is a precondition
    // there.
    ASSERT_TRUE(t.pair[i].chosen.fill.has_value());
  }
  EXPECT_NE(t.pair[0].panel, t.pair[1].panel);
  // A theme resolved later through the catalogue is tuned too.
  EXPECT_EQ(zorl::theme::measure::list_row_height(t.tokens("tavelo-denim", 3)), 26.0f);

  // `tune` copies everything else, whatever `out` held before.
  Tokens out = Tokens::light();
  // The target starts light and the source is dark, so a field that was not copied would keep its
  // light value and show up wherever the two themes differ.
  kit::look::tune(out, Tokens::dark());
  Tokens expected = Tokens::dark();
  expected.chosen = zorl::theme::Chosen::neutral(Tokens::dark());
  expected.metric_12 = 26.0f;
  EXPECT_EQ(out, expected);

  theme::register_hooks();
  theme::register_hooks();  // a second registration changes nothing
  // The kit's own registration follows the theme's, and the hooks read below must still be the
  // same functions.
  kit::look::register_hooks();
  const auto& hooks = zlook::app::hooks();
  EXPECT_EQ(hooks.themes, &kit::look::themes);
  EXPECT_EQ(hooks.style, &theme::style);
  EXPECT_NE(zlook::app::theme_file("tavelo-chambray"), nullptr);
}

// ---- installation and colours ----

struct Installed : ::testing::Test {
  gui::FrameDriver driver;
  void SetUp() override {
    // Installs the look during a frame of its own, so a test's first frame() already finds it in
    // the context.
    driver.frame([](gui::Region& root) { theme::install(root.ctx()); });
  }
  // One frame as the window's frame loop starts it: the look follows the stored pair.
  template <typename Fn>
  void frame(Fn fn) {
    driver.frame([&](gui::Region& root) {
      // Runs before the test's code, so an appearance set between two frames is in force by the
      // time fn is called.
      zlook::app::sync(root.ctx());
      fn(root);
    });
  }
};

TEST_F(Installed, ContextHoldsTheSetTheOptionsAndTheClassicPair) {
  gui::Context& ctx = driver.ctx();
  EXPECT_EQ(zicons::installed(ctx), &kit::look::ICONS);
  EXPECT_EQ(zorl::ui::widgets::options(ctx), (zorl::ui::widgets::Options{true, true, true}));
  // Stops the test when no pair is installed, since the next line dereferences the optional.
  ASSERT_TRUE(zlook::installed_pair().has_value());
  EXPECT_EQ(*zlook::installed_pair(), kit::look::classic());
  EXPECT_EQ(zlook::app::hooks().themes, &kit::look::themes);
  // The painted icons draw by name through the installed set.
  frame([](gui::Region& root) {
    gui::RecordingPainter p;
    // A region with its own recorder, so p holds this one drawing and nothing else from the frame
    // around it.
    gui::Region region(root.ctx(), root.id().with("icons"), root.max_rect(), gui::Layout::down(), p);
    zicons::paint_ink(region, {{0, 0}, {24, 24}}, "underlay_fill", ink);
    EXPECT_EQ(shapes_of(p.shapes()), recorded(kit::look::underlay_fill, {{0, 0}, {24, 24}}, ink));
  });
}

TEST_F(Installed, KnobFollowsTheThemeInForceFromTheNextFrame) {
  const auto& pair = kit::look::classic();
  zlook::app::set_appearance(driver.ctx(), zlook::Appearance::Dark);
  frame([&](gui::Region&) {
    EXPECT_TRUE(zorl::theme::is_dark());
    // The knob's source depends on the theme: the text colour in the dark one, control_fill in the
    // light one. The other colours checked here come from the same token in both.
    EXPECT_EQ(theme::knob(), pair[0].text);
    EXPECT_EQ(theme::brass(), pair[0].accent);
    EXPECT_EQ(theme::brass_deep(), pair[0].selected_bg);
    EXPECT_EQ(theme::raised(), pair[0].nav_field);
  });
  zlook::app::set_appearance(driver.ctx(), zlook::Appearance::Light);
  frame([&](gui::Region&) {
    EXPECT_FALSE(zorl::theme::is_dark());
    EXPECT_EQ(theme::knob(), pair[1].control_fill);
    // Catches a knob that used the dark theme's rule in both themes.
    EXPECT_NE(theme::knob(), pair[1].text);
    EXPECT_EQ(theme::brass(), pair[1].accent);
    EXPECT_EQ(theme::raised(), pair[1].nav_field);
  });
}

TEST_F(Installed, ClassicPaletteIgnoresTheThemeInForce) {
  const auto& pair = kit::look::classic();
  // Builds the palette by position, so the initialisers have to follow the order of
  // ClassicPalette's members. Two slots are more than plain copies: the optional chosen fill is
  // dereferenced, and the knob takes text for dark but control_fill for light.
  const auto palette_of = [](const Tokens& t, bool dark) {
    return theme::ClassicPalette{t.field,        t.viewport_top, t.panel,          t.nav_field, t.hover,
                                 t.border,       t.text,         t.form_dim,       t.text_dim,  t.control_border,
                                 t.accent,       t.selected_bg,  *t.chosen.fill,   t.on_accent,
                                 dark ? t.text : t.control_fill, t.error,          t.warning,   t.form_success,
                                 t.panel_header, t.sheet_ink};
  };
  for (const auto appearance : {zlook::Appearance::Dark, zlook::Appearance::Light}) {
    zlook::app::set_appearance(driver.ctx(), appearance);
    frame([&](gui::Region&) {
      // Both palettes are requested under each appearance: with the light theme in force,
      // classic(true) must still give the dark one.
      EXPECT_EQ(theme::classic(true), palette_of(pair[0], true));
      EXPECT_EQ(theme::classic(false), palette_of(pair[1], false));
    });
  }
  EXPECT_NE(theme::classic(true).knob, theme::classic(false).knob);
}

}  // namespace
}  // namespace tavelo::ui
