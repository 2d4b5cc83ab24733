/*
 * Checks how theme files, stored preferences and frame calls turn into the tokens and style in
 * force. The tests build catalogues from an embedded theme pair, compare their tokens with
 * directly resolved files, and pass Look values to and from preference values. The later tests
 * drive headless frames, where a look is applied and then synced before the tokens are read. Hook
 * registration is shared by the whole process and the first one wins, so the tests that need hooks
 * register the same catalogue function and style function. Cases that expect no hooks sit in
 * suites ending in DeathTest, which GoogleTest runs ahead of the others.
 */
#include "zorl/ui/look.hpp"

#include <gtest/gtest.h>

#include "zorl/gui/frame_driver.hpp"
#include "zorl/gui/headless.hpp"
#include "zorl/look/icons/base.hpp"
#include "zorl/product/prefs_pages.hpp"
#include "zorl/theme/accent_option.hpp"
#include "zorl/theme/documents.hpp"
#include "zorl/ui/expr.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/registry.hpp"

// Another product's Classic pair, embedded for the tests as an application embeds its own
// ("vellumor-cool-white", "vellumor-graphite").
namespace zorl::ui::look::test_pair {
const std::vector<theme::files::Source>& sources();
}  // namespace zorl::ui::look::test_pair

namespace zorl::ui::look {
namespace look_test {
namespace {

namespace files = theme::files;

// Leaves the tokens unchanged, so a catalogue built with it can be compared directly with what
// files::resolve returns. Its address also serves to check which tune function a catalogue holds.
theme::Tokens same(const theme::Tokens& t) { return t; }
int tuned = 0;
// Counts its calls in a global and marks the result with a radius of 31, so a test can see both
// how often tuning ran and that the tuned copy was the one kept.
theme::Tokens counting(const theme::Tokens& t) {
  ++tuned;
  theme::Tokens out = t;
  out.radius_sm = 31;
  return out;
}

// The dark id comes before the light id, and that order decides the slots: pair[0] is the dark
// one, pair[1] the light one.
Themes vellumor(std::string_view dark_id, std::string_view light_id, Tune tune) {
  return Themes::create("vellumor", test_pair::sources(), dark_id, light_id, tune);
}

TEST(Themes, CatalogueOfTheProductsPair) {
  const Themes t = vellumor("vellumor-graphite", "vellumor-cool-white", same);
  std::vector<std::string> ids;
  for (const auto& f : t.files) ids.push_back(f.id);
  // The product's own two themes lead and the built-in ones follow. The list is exact, so adding,
  // removing or moving a theme means changing it here too.
  EXPECT_EQ(ids, (std::vector<std::string>{"vellumor-graphite", "vellumor-cool-white", "light", "dark", "gruvbox-dark",
                                           "gruvbox-light", "classic-95", "1-bit", "1-bit-dark", "platinum-9",
                                           "cupertino", "green-phosphor", "amber-phosphor", "blueprint", "one-dark",
                                           "tokyo-night", "solarized-light", "solarized-dark", "nord", "high-contrast",
                                           "graphite", "nosferatu", "catppuccin-mocha", "clay", "clay-dark", "cga",
                                           "onyx"}));
  ASSERT_EQ(t.choices.size(), t.files.size());
  // Choices run parallel to files, so an index into one is valid for the other.
  for (std::size_t i = 0; i < t.files.size(); ++i) EXPECT_EQ(t.choices[i].id, t.files[i].id);
  // Slot and file index agree here because the dark id passed in is also the first file; the next
  // test swaps the ids and they no longer match.
  EXPECT_EQ(t.pair[0], files::resolve(t.files[0]));
  EXPECT_EQ(t.pair[1], files::resolve(t.files[1]));
  EXPECT_EQ(t.pair[0].panel, theme::from_rgb(0x23272e));
  EXPECT_EQ(t.dark_id, "vellumor-graphite");
  EXPECT_EQ(t.tune, &same);
}

TEST(Themes, SwappedIdsAndTuning) {
  tuned = 0;
  const Themes t = vellumor("vellumor-cool-white", "vellumor-graphite", counting);
  // One call for each half of the pair, although the catalogue lists 27 themes: building it does
  // not tune the rest.
  EXPECT_EQ(tuned, 2);
  EXPECT_EQ(t.pair[0].panel, theme::from_rgb(0xf7f9fb));  // the light theme's tokens come first now
  EXPECT_EQ(t.pair[0].radius_sm, 31);
  EXPECT_EQ(t.files[0].id, "vellumor-graphite");  // display order is still by "order"
}

// Both mistakes end the process instead of returning an error: an empty source list, and an id
// that no source defines. The message starts with the product name exactly as it was passed.
TEST(ThemesDeathTest, ProgrammingErrors) {
  EXPECT_DEATH(Themes::create("Vellumor", {}, "vellumor-graphite", "vellumor-cool-white", same),
               "Vellumor's Classic themes read: no built-in themes");
  EXPECT_DEATH(vellumor("vellumor-graphite", "tavelo-chambray", same), "vellumor has no Classic theme tavelo-chambray");
}

// Built once and kept for the whole run, so its address and serial stay the same. Tests that
// compare addresses or cached results depend on that.
const Themes& catalogue() {
  static const Themes t = vellumor("vellumor-graphite", "vellumor-cool-white", same);
  return t;
}
// Returns the same catalogue through a different function, so comparing function addresses tells
// which registration was kept.
const Themes& other() { return catalogue(); }
// Each hook leaves its own mark on the style.
void style_a(Style& s, const theme::Tokens&) { s.animation_time = 1; }
void style_b(Style& s, const theme::Tokens&) { s.animation_time = 100; }

// Needs a process in which nothing has registered yet. A suite name without the DeathTest ending
// could run after a test that registers hooks, and the expected abort would not happen.
TEST(AppHooksDeathTest, NothingRegistered) {
  EXPECT_DEATH(app::hooks(), "no app's themes registered");
}

// The second registration is ignored without an error. Running the stored style function gives 1,
// the mark of style_a, where style_b would have left 100.
TEST(AppHooks, FirstRegistrationWins) {
  app::register_hooks(catalogue, style_a);
  app::register_hooks(other, style_b);
  EXPECT_EQ(app::hooks().themes, &catalogue);
  Style s;
  app::hooks().style(s, theme::Tokens::dark());
  EXPECT_EQ(s.animation_time, 1.0f);
}

}  // namespace
}  // namespace look_test
}  // namespace zorl::ui::look

namespace zorl::ui::look {
namespace look_test {
namespace {

namespace prefs = product::prefs;

TEST(Appearance, TheThreeNames) {
  // The library file stores these texts, and the engine's copy of the enumeration uses
  // the same order; the application converts between the two by them.
  EXPECT_EQ(appearance_name(Appearance::System), "System");
  EXPECT_EQ(appearance_name(Appearance::Light), "Light");
  EXPECT_EQ(appearance_name(Appearance::Dark), "Dark");
  EXPECT_EQ(static_cast<int>(Appearance::Dark), 2);
  for (const auto a : {Appearance::System, Appearance::Light, Appearance::Dark}) EXPECT_EQ(appearance_named(appearance_name(a)), a);
  // Matching is case-sensitive, and an unknown text gives no value rather than a default.
  EXPECT_EQ(appearance_named("dark"), std::nullopt);
}

// Reading never fails: a missing key or a value of the wrong type leaves that field at its
// default, and the other fields are still read.
TEST(LookOf, StoredValuesAndTheirFallbacks) {
  EXPECT_EQ(Look::of({}), Look{});
  struct Case {
    const char* name;
    prefs::Value value;
    std::uint32_t accent;
  };
  // Numbers lose their fraction and are held to 0 through 7: 2.9 gives 2, 9 and 1e300 give 7, -3
  // gives 0. Text, a flag and a NaN count as unset and give 0, even the text "2".
  for (const Case& c : {Case{"nine", std::int64_t{9}, 7}, Case{"negative", std::int64_t{-3}, 0}, Case{"fraction", 2.9, 2},
                        Case{"text", std::string("2"), 0}, Case{"not a number", NAN, 0}, Case{"huge", 1e300, 7},
                        Case{"flag", true, 0}}) {
    prefs::Values v;
    v.values["appearance.accent"] = c.value;
    EXPECT_EQ(Look::of(v).accent, c.accent) << c.name;
  }
  prefs::Values v;
  // Three of these five values are unusable: the flag is stored as text, the day theme as a
  // number, and the colour vision name has a capital. Just the theme and the night theme come
  // through, hence the empty day id in the expected look.
  v.values = {{"appearance.follow_system", std::string("true")},
              {"appearance.theme", std::string("nord")},
              {"appearance.theme_day", std::int64_t{3}},
              {"appearance.theme_night", std::string("onyx")},
              {"appearance.color_vision", std::string("Protan")}};
  Look want = Look::one("nord", "", "onyx");
  EXPECT_EQ(Look::of(v), want);
  // With the lower-case name and a real boolean, the same two keys now take effect.
  v.values["appearance.color_vision"] = std::string("deutan");
  v.values["appearance.follow_system"] = true;
  want.color_vision = theme::ColorVision::Deutan;
  want.follow_system = true;
  EXPECT_EQ(Look::of(v), want);
}

// What put writes, of must read back as an equal look, so a new field in Look has to be handled by
// both.
TEST(LookPut, RoundTripsThroughTheSchema) {
  const prefs::Schema schema = prefs::shared({});
  Look look = Look::one("nord", "clay", "onyx");
  look.accent = 5;
  look.follow_system = true;
  look.color_vision = theme::ColorVision::Tritan;
  prefs::Values values;
  look.put(schema, values);
  EXPECT_EQ(Look::of(values), look);
  EXPECT_EQ(values.text("appearance.color_vision"), "tritan");
  // A schema without a key keeps that key as it was and still writes the others.
  prefs::Schema partial = schema;
  partial.remove_field("appearance.theme");
  prefs::Values kept;
  kept.values["appearance.theme"] = std::string("old");
  look.put(partial, kept);
  EXPECT_EQ(kept.text("appearance.theme"), "old");
  EXPECT_EQ(kept.text("appearance.theme_night"), "onyx");
}

int tunes = 0;
// Unlike counting, this returns the tokens unchanged, so results stay comparable with directly
// resolved files while the calls are still counted.
theme::Tokens counted(const theme::Tokens& t) {
  ++tunes;
  return t;
}

TEST(ThemesQueries, TokensAndPairs) {
  const Themes t = vellumor("vellumor-graphite", "vellumor-cool-white", counted);
  // Building the catalogue has already tuned the pair, so the counter restarts here to cover the
  // queries alone.
  tunes = 0;
  EXPECT_EQ(t.tokens("vellumor-cool-white", 0), t.pair[1]);
  EXPECT_EQ(t.tokens("vellumor-graphite", 0), t.pair[0]);
  // An unknown id falls back to the dark half of the pair.
  EXPECT_EQ(t.tokens("no-such-theme", 0), t.pair[0]);
  EXPECT_EQ(tunes, 0);  // the Classic pair at accent 0 and unknown ids resolve nothing
  // A non-zero accent cannot use the stored pair: the file is resolved again with accent 3 and
  // tuned once.
  const theme::Tokens third = t.tokens("vellumor-cool-white", 3);
  EXPECT_EQ(tunes, 1);
  EXPECT_EQ(third, files::resolve_for_tab(*t.file("vellumor-cool-white"), {{"accent", 3.0f}}, std::nullopt));
  EXPECT_NE(third, t.pair[1]);

  // An empty look has no theme id, so both halves fall back to pair[0], and the preference is Dark
  // because that theme is dark.
  const auto unset = t.pair_for(Look{});
  EXPECT_EQ(unset.dark, t.pair[0]);
  EXPECT_EQ(unset.light, t.pair[0]);
  EXPECT_EQ(unset.preference, gui::ThemePreference::Dark);
  // When the look follows the system, the day theme fills the light half and the night theme the
  // dark half, and the empty main theme plays no part.
  Look follow = Look::one("", "clay", "onyx");
  follow.follow_system = true;
  const auto both = t.pair_for(follow);
  EXPECT_EQ(both.light, files::resolve(*t.file("clay")));
  EXPECT_EQ(both.dark, files::resolve(*t.file("onyx")));
  EXPECT_EQ(both.preference, gui::ThemePreference::System);
  // Without following the system, the preference comes from whether the chosen theme itself is
  // light or dark.
  EXPECT_EQ(t.pair_for(Look::one("gruvbox-light", "", "")).preference, gui::ThemePreference::Light);
  EXPECT_EQ(t.pair_for(Look::one("gruvbox-dark", "", "")).preference, gui::ThemePreference::Dark);
}

TEST(ThemesQueries, AccentChoicesAreCachedPerCatalogue) {
  const Themes a = vellumor("vellumor-graphite", "vellumor-cool-white", same);
  const Themes b = vellumor("vellumor-graphite", "vellumor-cool-white", same);
  EXPECT_NE(a.serial, b.serial);
  // The build counter is shared by all catalogues and keeps growing, so the test works with
  // differences from this starting value.
  const auto start = Themes::accent_choice_builds();
  const auto first = a.accent_choices("nord");
  EXPECT_EQ(a.accent_choices("nord"), first);
  EXPECT_EQ(first, theme_picker::AccentChoice::for_theme(*a.file("nord")));
  EXPECT_EQ(Themes::accent_choice_builds() - start, 1u);
  (void)a.accent_choices("onyx");
  (void)a.accent_choices("nord");
  // Going to onyx and back to nord costs two more builds, 1 + 2 = 3: the list for nord was not
  // kept once onyx had been asked for.
  EXPECT_EQ(Themes::accent_choice_builds() - start, 3u);
  (void)b.accent_choices("nord");  // another catalogue, even of the same content
  // Catalogues are told apart by serial, not by content, so a list built for one is not reused for
  // the other.
  EXPECT_EQ(Themes::accent_choice_builds() - start, 4u);
  EXPECT_TRUE(a.accent_choices("no-such-theme").empty());
}

TEST(LookStyle, FromTheTokens) {
  Style s;
  s.animation_time = 0.5f;
  style(s, theme::Tokens::light());
  const std::map<gui::TextStyle, gui::FontId> text{{gui::TextStyle::Small, {11, ""}},
                                                   {gui::TextStyle::Body, {12.5f, ""}},
                                                   {gui::TextStyle::Button, {12.5f, ""}},
                                                   {gui::TextStyle::Heading, {15, "ui-semibold"}},
                                                   {gui::TextStyle::Monospace, {12, "monospace"}}};
  EXPECT_EQ(s.text_styles, text);
  EXPECT_EQ(s.spacing.item_spacing, (gui::Vec2{8, 6}));
  EXPECT_EQ(s.spacing.button_padding, (gui::Vec2{10, 4}));
  EXPECT_EQ(s.spacing.interact_size, (gui::Vec2{36, 28}));
  EXPECT_EQ(s.spacing.window_margin, (gui::Vec2{12, 12}));
  EXPECT_EQ(s.spacing.menu_margin, (gui::Vec2{6, 6}));
  EXPECT_EQ(s.spacing.slider_width, 150.0f);
  EXPECT_FALSE(s.visuals.striped);
  EXPECT_EQ(s.animation_time, 0.5f);  // not the style function's
  struct Case {
    float space_07;
    float margin;
  };
  // Margins are whole numbers from -128 to 127. The token is cut toward zero and held to that
  // range, so 12.9 gives 12, -3.7 gives -3 and 300.7 gives 127, while a NaN gives 0.
  for (const Case& c : {Case{300.7f, 127}, Case{-200, -128}, Case{12.9f, 12}, Case{-3.7f, -3}, Case{NAN, 0}}) {
    theme::Tokens t = theme::Tokens::dark();
    t.space_07 = c.space_07;
    style(s, t);
    EXPECT_EQ(s.spacing.window_margin, (gui::Vec2{c.margin, c.margin})) << c.space_07;
  }
}

TEST(LookFonts, KeysFollowTheMonospaceList) {
  const auto d = fonts();
  EXPECT_EQ(d.families.at("keys"), d.families.at("monospace"));
  EXPECT_EQ(d.families.at("keys").front(), "plex-mono");
}

TEST(LookFacade, ClassicLooksAndAppearances) {
  app::register_hooks(catalogue, style_a);
  const Look system = app::classic_look(Appearance::System);
  // The dark id appears twice: as the night theme, and as the main theme that would apply if
  // following the system were switched off.
  Look want = Look::one("vellumor-graphite", "vellumor-cool-white", "vellumor-graphite");
  want.follow_system = true;
  EXPECT_EQ(system, want);
  // The day and night ids stay filled in for a fixed appearance too; the main theme and the follow
  // flag are what change.
  EXPECT_EQ(app::classic_look(Appearance::Light), Look::one("vellumor-cool-white", "vellumor-cool-white", "vellumor-graphite"));
  EXPECT_EQ(app::classic_look(Appearance::Dark).theme, "vellumor-graphite");
  EXPECT_EQ(app::appearance_of(system), Appearance::System);
  EXPECT_EQ(app::appearance_of(Look::one("gruvbox-light", "", "")), Appearance::Light);
  EXPECT_EQ(app::appearance_of(Look::one("nord", "", "")), Appearance::Dark);
  // An id the catalogue does not know counts as Dark, in line with the fallback to the dark half
  // of the pair.
  EXPECT_EQ(app::appearance_of(Look::one("no-such-theme", "", "")), Appearance::Dark);
  EXPECT_EQ(app::theme_file("clay")->id, "clay");
  EXPECT_EQ(app::theme_file("no-such-theme"), nullptr);
  // Compares addresses: the facade hands out the catalogue's own list, not a copy.
  EXPECT_EQ(&app::theme_choices(), &catalogue().choices);
  EXPECT_EQ(app::accent_choices("nord"), catalogue().accent_choices("nord"));
}

TEST(LookFacadeDeathTest, AbortsWithoutHooks) {
  gui::HeadlessHost host;
  // The expected text is a regular expression, so the parentheses of the message are escaped.
  EXPECT_DEATH(app::sync(host.ctx()), "zorl_ui::look::app: no app's themes registered \\(zorl_ui::look::app::register\\)");
  EXPECT_DEATH(app::classic_look(Appearance::Dark), "no app's themes registered");
}

// Copies the current tokens into one static object and returns a reference to it. The next call
// overwrites that object, so two results cannot be held and compared with each other.
const theme::Tokens& in_force() {
  static theme::Tokens t;
  t = theme::Tokens::get();
  return t;
}

// Start-up as the application does it, then a sync at the start of every frame.
TEST(LookFrames, StartUpThenSyncEveryFrame) {
  app::register_hooks(catalogue, style_a);
  product::Product vellumor_product;
  vellumor_product.name = "Vellumor";
  vellumor_product.accent = product::AccentPair{{1, 2, 3}, {4, 5, 6}};
  gui::FrameDriver driver;
  gui::Context& ctx = driver.ctx();
  ctx.set_theme_preference(gui::ThemePreference::Light);
  theme::set_vision(theme::ColorVision::Protan);
  driver.frame([&](Region&) {
    install_product(ctx, vellumor_product, test_pair::sources(), zorl::look::icons::base::SET);
    install_classic(ctx, catalogue(), style_a);
  });
  EXPECT_EQ(zorl::look::icons::installed(ctx), &zorl::look::icons::base::SET);
  // The framework's own language, so length fields read units from the first frame on.
  const auto language = fields::expressions(ctx);
  ASSERT_NE(language, nullptr);
  EXPECT_NE(dynamic_cast<const expr::Language*>(language.get()), nullptr);
  EXPECT_TRUE(ctx.fonts().has_family("keys"));
  EXPECT_TRUE(ctx.fonts().has_family("zorl-icons"));
  EXPECT_EQ(theme::accent_option::product_accent()->on_light, (theme::Color{4, 5, 6, 255}));
  EXPECT_EQ(ctx.theme_preference(), gui::ThemePreference::Light);  // install_classic leaves both
  EXPECT_EQ(theme::vision(), theme::ColorVision::Protan);
  EXPECT_EQ(ctx.style_of(gui::Theme::Dark)->animation_time, 1.0f);  // the style function ran
  // The installed pair is ordered dark first, then light, like Themes::pair.
  EXPECT_EQ(installed_pair(), (std::array<theme::Tokens, 2>{catalogue().pair[0], catalogue().pair[1]}));

  Look look = Look::one("nord", "", "");
  look.color_vision = theme::ColorVision::Deutan;
  driver.frame([&](Region&) { app::apply_look(ctx, look); });
  EXPECT_EQ(ctx.theme_preference(), gui::ThemePreference::Dark);
  EXPECT_EQ(theme::vision(), theme::ColorVision::Deutan);
  const theme::Tokens nord = files::resolve(*catalogue().file("nord"));
  // With a fixed theme both halves hold the same tokens. They are stored without the colour vision
  // change, though Deutan is already set.
  EXPECT_EQ(installed_pair(), (std::array<theme::Tokens, 2>{nord, nord}));
  // The style function comes after the pair, so its spacing is what stays.
  EXPECT_EQ(ctx.style_of(gui::Theme::Dark)->spacing.item_spacing, (gui::Vec2{nord.space_04, nord.space_03}));
  // The expected value repeats by hand what a frame should see: the plain nord tokens with the
  // Deutan change applied for a dark theme.
  theme::Tokens seen = nord;
  theme::apply_vision(seen, true, theme::ColorVision::Deutan);
  // Clears the custom tokens before the loop, so its first check cannot pass on something left
  // from the frame that applied the look.
  theme::set_custom(std::nullopt);
  // Repeated frames must give identical tokens. A sync that adjusted already adjusted tokens could
  // drift away from the expected value.
  for (int i = 0; i < 3; ++i) {
    driver.frame([&](Region&) {
      app::sync(ctx);
      EXPECT_TRUE(theme::is_dark());
      EXPECT_EQ(in_force(), seen);
    });
  }
  // Setting an appearance replaces the whole look, which is why the Deutan choice made earlier
  // goes back to Off.
  driver.frame([&](Region&) { app::set_appearance(ctx, Appearance::Light); });
  EXPECT_EQ(theme::vision(), theme::ColorVision::Off);
  EXPECT_EQ(ctx.theme_preference(), gui::ThemePreference::Light);
  // The light tokens are checked after the sync of the following frame, inside that frame.
  driver.frame([&](Region&) {
    app::sync(ctx);
    EXPECT_FALSE(theme::is_dark());
    EXPECT_EQ(in_force().panel, catalogue().pair[1].panel);
  });
}

// The sync at the top of a frame empties the three tables, after the raw-input hook of
// that frame has read what the frame before published; install_classic ends with it too.
TEST(LookFrames, SyncEmptiesThePublishedTablesAfterTheRawInputHook) {
  // Records two moments of each frame: what the raw-input hook finds before ui runs, and the table
  // sizes right after the sync, before this frame publishes anything.
  struct App final : gui::FrameApp {
    int frame = 0;
    std::vector<std::optional<gui::Vec2>> seen;
    std::vector<registry::TableSizes> after_sync;
    void raw_input_hook(gui::Context&, gui::RawInput&) override { seen.push_back(registry::handle_at("dialog:Once")); }
    void ui(Region& root) override {
      if (++frame == 1) {
        // The style function may be null here. Passing the catalogue directly also keeps this test
        // independent of the registered hooks.
        install_classic(root.ctx(), catalogue(), nullptr);
      } else {
        sync(root.ctx(), catalogue());
      }
      after_sync.push_back(registry::sizes());
      // Publishing stops after the second frame, so the later frames can show that old entries
      // disappear.
      if (frame <= 2) {
        // A control named Once placed at the root is looked up by the hook as "dialog:Once".
        layout::named_control(root, "Once", [](Region& n) {
          layout::publish_geometry(n, n.allocate({10, 10}, gui::Sense::clicks()));
        });
        registry::publish_count("shown", 1);
      }
    }
  } app;
  // Entries published before any frame has run must be gone after install_classic in the first
  // frame.
  registry::publish_target("left over", {{0, 0}, {4, 4}});
  registry::publish_count("left over", 2);
  gui::HeadlessHost host;
  for (int i = 0; i < 4; ++i) host.run_frame(app);
  // Frame 1 finds no handle. Frames 2 and 3 find the one from the frame before, at 5,5, the middle
  // of a 10 by 10 area at the origin. Frame 3 empties the tables and publishes nothing, so frame 4
  // finds none.
  EXPECT_EQ(app.seen, (std::vector<std::optional<gui::Vec2>>{std::nullopt, gui::Vec2{5, 5}, gui::Vec2{5, 5}, std::nullopt}));
  for (const registry::TableSizes& s : app.after_sync) {
    EXPECT_EQ(s.rects + s.counts + s.handles, 0u);
  }
}

}  // namespace
}  // namespace look_test
}  // namespace zorl::ui::look
