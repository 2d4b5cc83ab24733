// The Design and Production tabs' pure pieces: card summaries, hoop choices and custom
// names, the artwork's opacity and removal, the fabric, stabiliser and thread-weight
// picks, the joining fields compared bit for bit, the shortcut rows, the machine pick and
// the Output card's lines.
#include "app/state/properties/properties_design.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/state/properties/properties_production.hpp"
#include "app/state/props_fixture.hpp"
#include "diagnostics/diagnostics.hpp"
#include "production/production.hpp"

namespace props_test {
namespace {

namespace design = tavelo::design;
namespace production = tavelo::production;
namespace formats = tavelo::formats;
namespace diagnostics = tavelo::diagnostics;
using namespace tavelo::app::properties;

// A NaN never equals itself under ==, so the tests below that expect one compare with same_bits or
// look at a flag. Writing EXPECT_EQ on a NaN result would fail even when the code is right.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Googletest builds a new fixture object for each TEST_F, so a test may edit the app, its library
// and its toasts freely without undoing anything. Rows inside one test do share that app, which is
// why the loops reset the fields they depend on.
class DesignTabModel : public ::testing::Test, public PropsTest {
 protected:
  // Returns the live design by reference: an edit made through d() is what the next call taking
  // app sees, with nothing to write back.
  design::Design& d() { return app.front.design; }
  // Looks a built-in up by its exact name. The list is a function-local static, built on the first
  // call and kept until the program ends, so the returned reference stays valid after the call. A
  // misspelt name throws, which fails the test instead of running it with the wrong preset.
  const production::FabricPreset& fabric(std::string_view name) {
    static const std::vector<production::FabricPreset> all = production::builtin_fabrics();
    for (const auto& f : all) {
      if (f.name == name) return f;
    }
    throw std::logic_error("no such fabric");
  }
  // Works as fabric() does, but keyed by the weight number. Only weights that have a preset can be
  // asked for, so 50, which the tests below use as a stored value, would throw here.
  const production::ThreadPreset& weight(std::uint16_t w) {
    static const std::vector<production::ThreadPreset> all = production::builtin_thread_weights();
    for (const auto& t : all) {
      if (t.weight == w) return t;
    }
    throw std::logic_error("no such weight");
  }
};

// ---- summaries ----

TEST_F(DesignTabModel, TheDesignCardsReadTheirSummariesFromTheDesign) {
  struct Case {
    design::HoopShape shape;
    // No backdrop and a backdrop with an empty path are separate cases: the first reads "None",
    // the second gives an empty summary.
    std::optional<std::string> backdrop;  // the path, or no backdrop
    std::string fabric;
    std::string hoop;
    std::string art;
    std::string fabric_summary;
  };
  // The artwork summary is whatever follows the last slash: "/home/me/art/logo.png" gives
  // "logo.png", and "/home/me/art/" gives nothing. All the rows use one preset size, so only the
  // words for the shape change in the hoop summary.
  const Case cases[] = {
      {design::HoopShape::Rect, std::nullopt, "", "5×7 in (130×180), rectangle", "None", "Not set"},
      {design::HoopShape::Round, "/home/me/art/logo.png", "Knit polo", "5×7 in (130×180), round or oval", "logo.png",
       "Knit polo"},
      {design::HoopShape::Cap, "", "", "5×7 in (130×180), cap frame", "", "Not set"},
      {design::HoopShape::Rect, "/home/me/art/", "Denim / canvas", "5×7 in (130×180), rectangle", "",
       "Denim / canvas"},
  };
  for (const Case& c : cases) {
    // The hoop is copied afresh and the backdrop cleared for each row, so a row without artwork
    // can't inherit the one before it.
    d().hoop = design::hoop_presets()[1];
    d().hoop.shape = c.shape;
    d().backdrop.reset();
    if (c.backdrop) d().backdrop = design::Backdrop{*c.backdrop, {0, 0}, 80.0, 0.55f, true};
    d().info.fabric = c.fabric;
    // The vector is compared whole, so the order of the cards, their ids and their flags are fixed
    // along with the summaries. The last two cards differ from the others in having a false flag
    // and no summary.
    const std::vector<Card> want{
        {"card_design", "Hoop", true, c.hoop},
        {"card_art", "Artwork", true, c.art},
        {"card_fabric", "Fabric and thread", true, c.fabric_summary},
        {"card_sewing", "Joining objects", false, ""},
        {"card_shortcuts", "Keyboard shortcuts", false, ""},
    };
    EXPECT_EQ(design_cards(d()), want) << c.hoop;
  }
}

TEST_F(DesignTabModel, TheProductionCardsShowTheCustomerOrTheRevisionAndTheMachine) {
  struct Case {
    std::string customer;
    std::uint32_t revision;
    std::string job;
  };
  // The revision is shown only when the customer is the empty string. The name isn't trimmed, so a
  // single space counts as a customer and hides "Revision 3".
  const Case cases[] = {{"", 0, "Revision 0"}, {"", 12, "Revision 12"}, {"Acme Bowls Club", 12, "Acme Bowls Club"},
                        {" ", 3, " "}};
  // The machine is handed to production_cards as an argument of its own, while the customer and
  // revision come from the design.
  const production::Machine janome = production::machines()[3];
  for (const Case& c : cases) {
    d().info.customer = c.customer;
    d().info.revision = c.revision;
    const std::vector<Card> want{
        {"card_production", "Job", true, c.job},
        {"card_machine", "Machine", true, "Janome / Elna"},
        {"card_output", "Output", true, ""},
    };
    EXPECT_EQ(production_cards(d(), janome), want) << c.job;
  }
  EXPECT_EQ(revision_text(7), "7 (goes up on every save)");
}

// ---- the hoop ----

TEST_F(DesignTabModel, CustomHoopNamesUseTheShortestMillimetres) {
  struct Case {
    double width, height;
    std::string name;
  };
  // Trailing zeros and a bare decimal point are dropped, so 130.0 reads "130", while 100.25 keeps
  // both decimals. The arguments are always millimetres: one inch must arrive as 25.4.
  const Case cases[] = {
      {130, 180, "Custom 130×180 mm"},
      {126.5, 180, "Custom 126.5×180 mm"},
      {100.25, 0.1, "Custom 100.25×0.1 mm"},
      // One inch typed in inches is still named in millimetres.
      {25.4, 50.8, "Custom 25.4×50.8 mm"},
  };
  for (const Case& c : cases) EXPECT_EQ(custom_hoop_name(c.width, c.height), c.name);
}

TEST_F(DesignTabModel, TheFirstEqualHoopIsMarkedPresetsFirst) {
  const std::vector<design::Hoop> presets = design::hoop_presets();
  // Library hoops follow the presets in the list, so the first of them has index 21. The expected
  // indices below depend on this count, hence the ASSERT that ends the test if it changes.
  ASSERT_EQ(presets.size(), 21u);
  const design::Hoop own{"My frame", 111, 222, design::HoopShape::Round};
  struct Case {
    std::string what;
    design::Hoop hoop;
    std::vector<design::Hoop> library;
    std::optional<std::size_t> marked;
  };
  // The whole hoop is compared, not its name alone, so an edited size or another shape under a
  // preset's name marks nothing. In the third row the library holds a preset copy at 21 and the
  // same frame at 22 and 23, and the first match, 22, wins. A NaN width equals no entry, so
  // nothing is marked there either.
  const Case cases[] = {
      {"a preset", presets[3], {}, 3},
      {"a library copy of a preset", presets[1], {presets[1]}, 1},
      {"the same hoop twice in the library", own, {presets[0], own, own}, 22},
      {"a size edited after the pick", {presets[1].name, 126.5, 180, presets[1].shape}, {}, std::nullopt},
      {"another shape", {presets[1].name, 130, 180, design::HoopShape::Cap}, {}, std::nullopt},
      {"a NaN width", {presets[1].name, nan, 180, presets[1].shape}, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    d().hoop = c.hoop;
    app.library.hoops = c.library;
    const HoopChoices choices = hoop_choices(d(), app.library);
    EXPECT_EQ(choices.hoops.size(), 21u + c.library.size()) << c.what;
    EXPECT_EQ(choices.hoops[0], presets[0]) << c.what;
    EXPECT_EQ(choices.marked, c.marked) << c.what;
  }
}

TEST_F(DesignTabModel, APickedHoopIsCopiedAndAsksTheCanvasToFit) {
  // Cleared first, so that the true found afterwards can only come from the pick.
  app.front.fit_view = false;
  const design::Hoop cap = design::hoop_presets()[8];
  pick_hoop(app, cap);
  EXPECT_EQ(d().hoop, cap);
  EXPECT_TRUE(app.front.fit_view);
}

// set_hoop_size takes both sizes at once and reports whether it changed the hoop. One non-finite
// new value turns the whole edit down: with 130 and -inf typed, both the stored width and the
// height stay. The name is replaced only when a size really changes.
TEST_F(DesignTabModel, EditedSizesRenameTheHoopAndNonFiniteOnesAreKeptOut) {
  const design::Hoop preset = design::hoop_presets()[1];  // 130 by 180
  struct Case {
    std::string what;
    design::Hoop stored;
    double width, height;
    bool changed;
    double want_width, want_height;
    std::string name;
  };
  // The sixth row is a stored NaN passed back untouched. Its bits equal the stored ones, so it
  // isn't an edit; a plain != would see a change each time, since NaN differs from itself. The
  // last row shows the way out: a finite 150 replaces the NaN and renames the hoop.
  const Case cases[] = {
      {"unchanged", preset, 130, 180, false, 130, 180, preset.name},
      {"a new width", preset, 126.5, 180, true, 126.5, 180, "Custom 126.5×180 mm"},
      {"a new height", preset, 130, 200, true, 130, 200, "Custom 130×200 mm"},
      {"a NaN typed", preset, nan, 180, false, 130, 180, preset.name},
      {"an infinity typed", preset, 130, -inf, false, 130, 180, preset.name},
      {"a NaN stored and shown again", {"Odd", nan, 180, design::HoopShape::Rect}, nan, 180, false, nan, 180, "Odd"},
      {"a NaN stored, a number typed", {"Odd", nan, 180, design::HoopShape::Rect}, 150, 180, true, 150, 180,
       "Custom 150×180 mm"},
  };
  for (const Case& c : cases) {
    design::Hoop hoop = c.stored;
    EXPECT_EQ(set_hoop_size(hoop, c.width, c.height), c.changed) << c.what;
    // Compared by bits because one row expects a NaN to survive, which EXPECT_EQ could never
    // confirm.
    EXPECT_TRUE(same_bits(hoop.width, c.want_width)) << c.what << ": " << hoop.width;
    EXPECT_TRUE(same_bits(hoop.height, c.want_height)) << c.what << ": " << hoop.height;
    EXPECT_EQ(hoop.name, c.name) << c.what;
    EXPECT_EQ(hoop.shape, c.stored.shape) << c.what;
  }
}

TEST_F(DesignTabModel, BitsDecideSameness) {
  struct Case {
    double a, b;
    bool same;
  };
  // Two rows go against ==: a NaN is the same as itself, and 0.0 is not the same as -0.0. The last
  // pair are neighbouring doubles, so there is no tolerance at all.
  const Case cases[] = {{1.5, 1.5, true}, {nan, nan, true}, {nan, 1.0, false}, {1.0, nan, false},
                        {0.0, -0.0, false}, {inf, inf, true}, {3.0, 3.0000000000000004, false}};
  for (const Case& c : cases) EXPECT_EQ(same_bits(c.a, c.b), c.same) << c.a << " " << c.b;
}

// ---- the artwork ----

TEST_F(DesignTabModel, OpacityIsShownTimesAHundredAndStoredClamped) {
  // The tolerance is needed because 0.55f is not exactly 0.55: widened to double and multiplied by
  // 100 it comes to about 55.0000012.
  EXPECT_NEAR(opacity_shown(0.55f), 55.0, 1e-4);
  struct Case {
    double shown;
    float want;
  };
  // Finite values are divided by 100 and clamped to 0 to 1, so 150 becomes 1.5 and then 1.
  // Infinity is not clamped to full opacity: like NaN, it returns the second argument, here 0.3,
  // which is the opacity to keep.
  const Case cases[] = {{150, 1.0f}, {100, 1.0f}, {42, 0.42f}, {0, 0.0f}, {-5, 0.0f}, {nan, 0.3f}, {inf, 0.3f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(opacity_from_shown(c.shown, 0.3f), c.want) << c.shown;
}

TEST_F(DesignTabModel, RemovingTheArtworkFreesItsTextureAndMarks) {
  // The backdrop, its texture and its decoded image are three separate fields, so all three are
  // filled to show that one call clears each of them.
  d().backdrop = design::Backdrop{"/art/logo.png", {0, 0}, 80.0, 0.55f, true};
  app.front.artwork_texture = 41;
  app.front.artwork = tavelo::image::RgbaImage{};
  remove_artwork(app);
  EXPECT_FALSE(d().backdrop);
  EXPECT_FALSE(app.front.artwork_texture);
  EXPECT_FALSE(app.front.artwork);
  // The texture's id has to reach the host before the field is cleared, as nothing else here
  // remembers it. The exact list also shows that it was released once.
  EXPECT_EQ(host.freed, std::vector<TextureId>{41});
  EXPECT_TRUE(marked());
  EXPECT_EQ(artwork_summary(d()), "None");

  // Without a texture nothing is freed, and the removal still marks.
  clear_marks();
  d().backdrop = design::Backdrop{"/art/logo.png", {0, 0}, 80.0, 0.55f, true};
  remove_artwork(app);
  // The list still holds the 41 from the first removal. A second entry would mean that a texture
  // was released when none was held.
  EXPECT_EQ(host.freed.size(), 1u);
  EXPECT_TRUE(marked());
}

// ---- fabric, stabiliser and thread weight ----

TEST_F(DesignTabModel, AFabricPickAppliesEveryTimeAndFillsAnEmptyStabiliser) {
  // Taken before the first pick, because each pick multiplies whatever spacing the object has at
  // that moment and the starting value can't be read back later.
  const double spacing = object(ids.holed).params.spacing;
  const production::FabricPreset& polo = fabric("Knit polo");
  pick_fabric(app, polo);
  EXPECT_EQ(d().info.fabric, "Knit polo");
  EXPECT_EQ(d().info.stabilizer, "No-show mesh cutaway");
  EXPECT_TRUE(marked());
  // An ASSERT, since the next line indexes the list and must not run on an empty one.
  ASSERT_EQ(toasts().size(), 1u);
  EXPECT_FALSE(toasts()[0].second);
  EXPECT_NEAR(object(ids.holed).params.spacing, spacing * polo.density, 1e-12);

  // The same fabric again scales the spacing again; a stabiliser chosen stays.
  d().info.stabilizer = "Tearaway (medium)";
  clear_marks();
  pick_fabric(app, polo);
  // Picks compound instead of starting again from a base value. With a density of 0.95, for
  // example, a spacing of 0.4 would go to 0.38 and then to 0.361.
  EXPECT_NEAR(object(ids.holed).params.spacing, spacing * polo.density * polo.density, 1e-12);
  EXPECT_EQ(d().info.stabilizer, "Tearaway (medium)");
  EXPECT_TRUE(marked());
  // Only the marks were cleared between the picks, so the count covers both: repeating a fabric
  // gives its message again.
  EXPECT_EQ(toasts().size(), 2u);
}

TEST_F(DesignTabModel, FabricToastsUseTwoDecimals) {
  struct Case {
    production::FabricPreset preset;
    std::string text;
  };
  production::FabricPreset plain{"Plain", 0.2, 1.0, false, false, "", ""};
  // The value 1.005 has no exact double and is stored slightly below itself, so two decimals give
  // 1.00 and not 1.01, while 0.126 rounds up to 0.13. The fifth field is what adds the words about
  // the topping.
  production::FabricPreset odd{"Odd", 0.126, 1.005, false, true, "", ""};
  const Case cases[] = {
      {fabric("Fleece / towel"),
       "Set up for Fleece / towel: pull compensation 0.25 mm, spacing ×0.95, use a topping"},
      {plain, "Set up for Plain: pull compensation 0.20 mm, spacing ×1.00"},
      {odd, "Set up for Odd: pull compensation 0.13 mm, spacing ×1.00, use a topping"},
  };
  for (const Case& c : cases) EXPECT_EQ(fabric_toast(c.preset), c.text);
}

TEST_F(DesignTabModel, FabricChoicesMarkTheFirstOfTheNameBuiltInsFirst) {
  const production::FabricPreset own_polo{"Knit polo", 0.4, 0.8, true, false, "Cutaway (2.5 oz)", "mine"};
  const production::FabricPreset nameless{"", 0.1, 1.0, false, false, "", ""};
  struct Case {
    std::string what;
    std::string fabric;
    std::vector<production::FabricPreset> library;
    std::string current;
    std::optional<std::size_t> marked;
  };
  // Seven built-ins come first, so library entries start at index 7. A library "Knit polo" at 7
  // loses to the built-in at 2. In the last row the nameless fabric sits at 8 and matches the
  // empty stored name, so it is marked although the button still reads "Choose…". An unknown name
  // such as "Silk" is shown as stored, with no mark.
  const Case cases[] = {
      {"none set", "", {}, "Choose…", std::nullopt},
      {"a built-in", "Knit polo", {}, "Knit polo", 2},
      {"a library copy of a built-in name", "Knit polo", {own_polo}, "Knit polo", 2},
      {"a name no preset has", "Silk", {}, "Silk", std::nullopt},
      {"a nameless library fabric while none is set", "", {own_polo, nameless}, "Choose…", 8},
  };
  for (const Case& c : cases) {
    d().info.fabric = c.fabric;
    app.library.fabrics = c.library;
    const std::vector<production::FabricPreset> presets = fabric_presets(app.library);
    EXPECT_EQ(presets.size(), 7u + c.library.size()) << c.what;
    // The marked index refers to the list passed in here, so the caller must look it up in that
    // same list and not in one built from a changed library.
    const PresetChoices choices = fabric_choices(d(), presets);
    EXPECT_EQ(choices.current, c.current) << c.what;
    EXPECT_EQ(choices.marked, c.marked) << c.what;
    EXPECT_EQ(choices.labels.size(), presets.size()) << c.what;
    // The notes run parallel to the labels, entry for entry with the presets. Thread weights,
    // tested further down, return no notes at all.
    EXPECT_EQ(choices.notes[0], presets[0].notes) << c.what;
  }
}

TEST_F(DesignTabModel, AStabiliserPickRecordsANewNameOnly) {
  const std::vector<production::StabilizerPreset> all = production::builtin_stabilizers();
  // A copy by value, taken before the pick, so that the comparison at the end isn't the list
  // compared with itself.
  const std::vector<design::EmbObject> objects = d().objects;
  PresetChoices choices = stabilizer_choices(d(), all);
  EXPECT_EQ(choices.current, "Choose…");
  EXPECT_FALSE(choices.marked);

  // True means that the stored name changed. Picking the same stabiliser again returns false,
  // unlike a fabric, which applies each time.
  EXPECT_TRUE(pick_stabilizer(d(), all[1]));
  EXPECT_EQ(d().info.stabilizer, "Cutaway (2.5 oz)");
  EXPECT_FALSE(pick_stabilizer(d(), all[1]));
  choices = stabilizer_choices(d(), all);
  EXPECT_EQ(choices.current, "Cutaway (2.5 oz)");
  EXPECT_EQ(choices.marked, 1u);
  // No stitch setting moves, nothing is said and the caller's flag does the marking.
  EXPECT_EQ(d().objects, objects);
  EXPECT_TRUE(app.toasts.empty());
  EXPECT_FALSE(marked());
}

TEST_F(DesignTabModel, ThreadWeightsShowTheirPresetOrTheirNumber) {
  const std::vector<production::ThreadPreset> all = production::builtin_thread_weights();
  struct Case {
    std::uint16_t stored;
    std::string current;
    std::optional<std::size_t> marked;
  };
  // A stored 0 means that no weight was chosen and reads as 40, so both mark the first preset. A
  // weight without a preset, such as 50, is named from its number and marks nothing.
  const Case cases[] = {
      {0, "40 wt polyester (Richword Selected)", 0},
      {40, "40 wt polyester (Richword Selected)", 0},
      {50, "50 wt", std::nullopt},
      {60, "60 wt (fine lettering)", 1},
      {30, "30 wt (bold)", 2},
  };
  for (const Case& c : cases) {
    d().info.thread_weight = c.stored;
    const PresetChoices choices = weight_choices(d(), all);
    EXPECT_EQ(choices.current, c.current) << c.stored;
    EXPECT_EQ(choices.marked, c.marked) << c.stored;
    EXPECT_TRUE(choices.notes.empty());
  }
}

// A weight pick undoes the old weight's factor before applying the new one, by multiplying the
// spacing by new over old. That keeps repeated changes of weight from piling up: going from 60 to
// 30 turns 0.4 into 0.4 × 1.2 / 0.8 = 0.6.
TEST_F(DesignTabModel, AWeightPickRespacesFromTheOldFactor) {
  struct Case {
    std::uint16_t stored;
    std::uint16_t picked;
    bool applies;
    double factor;  // on the spacing of a fill
  };
  const Case cases[] = {
      {0, 60, true, 0.8},    // 40 by default
      {0, 40, false, 1.0},   // the current weight
      {60, 60, false, 1.0},  // picked again
      {60, 30, true, 1.5},   // 1.2 over 0.8
      {50, 30, true, 1.2},   // no preset of 50: the old factor is 1.0
  };
  for (const Case& c : cases) {
    d().info.thread_weight = c.stored;
    // Both spacings go back to 0.4 for each row; otherwise the factors of earlier rows would
    // multiply into later ones.
    object(ids.holed).params.spacing = 0.4;
    object(ids.stitches).params.spacing = 0.4;
    clear_marks();
    app.toasts.clear();
    EXPECT_EQ(pick_weight(app, weight(c.picked)), c.applies) << c.stored << " " << c.picked;
    EXPECT_NEAR(object(ids.holed).params.spacing, 0.4 * c.factor, 1e-12) << c.stored << " " << c.picked;
    // This object must be left out of the respacing entirely, so the comparison is exact and not
    // within a tolerance.
    EXPECT_EQ(object(ids.stitches).params.spacing, 0.4);
    EXPECT_EQ(marked(), c.applies);
    if (c.applies) {
      EXPECT_EQ(d().info.thread_weight, c.picked);
      ASSERT_EQ(toasts().size(), 1u);
      EXPECT_EQ(toasts()[0].first, "Spacing set for " + weight(c.picked).name);
    } else {
      // A refused pick leaves the stored number alone. In the row with 0 stored and 40 picked it
      // stays 0 and is not rewritten as 40, even though both mean the same weight.
      EXPECT_EQ(d().info.thread_weight, c.stored);
      EXPECT_TRUE(app.toasts.empty());
    }
  }
}

TEST_F(DesignTabModel, SpacingStaysInItsRangeThroughFabricAndWeight) {
  object(ids.holed).params.spacing = 19.0;
  // Starting from 60 makes the factor 1.5, so 19.0 would become 28.5 and is held at the upper
  // limit.
  d().info.thread_weight = 60;
  (void)pick_weight(app, weight(30));
  EXPECT_EQ(object(ids.holed).params.spacing, production::max_preset_spacing);
  object(ids.holed).params.spacing = 0.16;
  // Half of 0.16 is 0.08, which is raised to the lower limit. Both checks are exact because the
  // clamp returns the limit itself.
  pick_fabric(app, production::FabricPreset{"Thin", 0.1, 0.5, false, false, "", ""});
  EXPECT_EQ(object(ids.holed).params.spacing, production::min_preset_spacing);
}

// ---- joining objects ----

TEST_F(DesignTabModel, SewingFieldsDifferBitForBit) {
  const design::params::Sewing base;
  struct Case {
    std::string what;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*edit)(design::params::Sewing&);
    bool differs;
  };
  // There is one row for each field compared, so a field left out of sewing_differs fails under
  // its own name. The flags are flipped, not set, which keeps their rows valid whatever the
  // defaults are. A new field in Sewing needs a row here.
  const Case cases[] = {
      {"nothing", [](design::params::Sewing&) {}, false},
      {"trim length", [](design::params::Sewing& s) { s.trim_len = 3.1; }, true},
      {"sew gap", [](design::params::Sewing& s) { s.sew_gap = 0.5; }, true},
      {"longest stitch", [](design::params::Sewing& s) { s.max_move = 12.1; }, true},
      {"ties", [](design::params::Sewing& s) { s.ties = !s.ties; }, true},
      {"travel", [](design::params::Sewing& s) { s.hidden_travel = !s.hidden_travel; }, true},
      {"return", [](design::params::Sewing& s) { s.return_to_start = !s.return_to_start; }, true},
  };
  for (const Case& c : cases) {
    design::params::Sewing s = base;
    c.edit(s);
    EXPECT_EQ(sewing_differs(base, s), c.differs) << c.what;
  }
  // A NaN stored is the same NaN the next frame.
  design::params::Sewing a;
  a.trim_len = nan;
  // The copy carries the very same NaN bits, so nothing differs until a number replaces it.
  design::params::Sewing b = a;
  EXPECT_FALSE(sewing_differs(a, b));
  b.trim_len = 3.0;
  EXPECT_TRUE(sewing_differs(a, b));
}

TEST_F(DesignTabModel, JoiningRowsEditTheirOwnFieldAndKeepNonFiniteOut) {
  const auto rows = sewing_lengths();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].label, "Trim moves over");
  EXPECT_EQ(rows[1].label, "Sew moves under");
  EXPECT_EQ(rows[2].label, "Longest stitch");
  EXPECT_EQ(rows[2].slider_max, 12.1);
  // The slider's end and the typed maximum are the same for this row, so dragging reaches as far
  // as typing does.
  EXPECT_EQ(rows[2].max, 12.1);
  EXPECT_EQ(rows[0].default_value, 3.0);
  EXPECT_FALSE(rows[1].default_value);
  design::params::Sewing s;
  // Each row carries a field key that sewing_field turns into a reference into s. The three values
  // are all different, so two rows wired to each other's field would be caught.
  sewing_field(s, rows[0].field) = 4.0;
  sewing_field(s, rows[1].field) = 1.0;
  sewing_field(s, rows[2].field) = 10.0;
  EXPECT_EQ(s.trim_len, 4.0);
  EXPECT_EQ(s.sew_gap, 1.0);
  EXPECT_EQ(s.max_move, 10.0);
  EXPECT_EQ(held_length(2.5, 3.0), 2.5);
  // The second argument is the length already held. A non-finite entry returns it unchanged, so
  // even -inf is not turned into a lower limit.
  EXPECT_EQ(held_length(nan, 3.0), 3.0);
  EXPECT_EQ(held_length(-inf, 3.0), 3.0);
}

// ---- keyboard shortcuts ----

TEST_F(DesignTabModel, TheShortcutRowsAreFixedWithCtrl) {
  const std::vector<Shortcut> rows = shortcut_rows();
  ASSERT_EQ(rows.size(), 19u);
  struct Case {
    std::size_t index;
    std::string keys;
    std::string description;
  };
  // The texts are matched to the character: the two spaces after "Ctrl+[" belong to the row, and
  // the key for smaller is written with the U+2212 minus sign, not a hyphen.
  const Case cases[] = {
      {0, "V  A  E", "Select, edit points, edit stitches"},
      {3, "[  ]", "Turn the stitch direction 1° (Shift: 15°)"},
      {7, "Ctrl+0", "Fit the hoop"},
      {8, "Ctrl+[  ", "Previous view"},
      {9, "Ctrl+=  Ctrl+\u2212", "Interface larger, smaller"},
      {12, "Ctrl", "Place freely, without snapping"},
      {16, "Ctrl+G", "Group (Shift ungroups)"},
      {17, "Ctrl+D", "Duplicate"},
      {18, "Ctrl+P", "Print the worksheet"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rows[c.index].keys, c.keys) << c.index;
    EXPECT_EQ(rows[c.index].description, c.description) << c.index;
  }
  // Rebinding a command changes nothing here.
  app.keymap = {};
  // The whole list is compared after the keymap is emptied, which shows that the rows are fixed
  // text and not built from the bindings.
  EXPECT_EQ(shortcut_rows(), rows);
}

// ---- the Production tab ----

TEST_F(DesignTabModel, AMachinePickSetsTheMachineAndItsFormatWithoutMarking) {
  const std::vector<production::Machine> families = production::machines();
  struct Case {
    std::size_t family;
    formats::Format format;
    std::string button;
    bool threads;
  };
  // Family 4 has to stay last: the check after the loop picks it again and relies on it being the
  // machine in use.
  const Case cases[] = {
      {2, formats::Format::Pes, "Export PES…", false}, {3, formats::Format::Jef, "Export JEF…", false},
      {5, formats::Format::Exp, "Export EXP…", false}, {4, formats::Format::Dst, "Export DST…", true},
  };
  for (const Case& c : cases) {
    // Each row starts from family 0 and SVG, neither of which is expected by a row, so the pick
    // must really happen and must really set the format.
    app.machine() = families[0];
    app.export_format() = formats::Format::Svg;
    EXPECT_TRUE(pick_machine(app, families[c.family])) << c.family;
    EXPECT_EQ(app.machine(), families[c.family]);
    EXPECT_EQ(app.export_format(), c.format);
    EXPECT_EQ(export_label(app.export_format()), c.button);
    EXPECT_EQ(shows_needle_threads(app.machine()), c.threads);
    EXPECT_EQ(machine_choices(app.machine()).marked, c.family);
    EXPECT_EQ(marks(), false);
  }
  // The family already in use changes nothing, the export format included.
  app.export_format() = formats::Format::Svg;
  // The loop left families[4] in place, so this pick is turned down. The return comes before the
  // format is touched, which is why an SVG chosen by hand survives.
  EXPECT_FALSE(pick_machine(app, families[4]));
  EXPECT_EQ(app.export_format(), formats::Format::Svg);
}

TEST_F(DesignTabModel, AnEditedMachineMatchesNoFamily) {
  app.machine() = production::machines()[3];
  EXPECT_EQ(machine_choices(app.machine()).marked, 3u);
  // One changed field is enough to stop the match, because the machine is compared whole. The name
  // is untouched, so the card still reads "Janome / Elna". With 2 needles instead of 1 the needle
  // threads appear as well.
  app.machine().needles = 2;
  const MachineChoices choices = machine_choices(app.machine());
  EXPECT_FALSE(choices.marked);
  EXPECT_EQ(choices.labels.size(), 6u);
  EXPECT_EQ(choices.labels[0], "Poolin EOX (15 needles)");
  EXPECT_TRUE(shows_needle_threads(app.machine()));
  EXPECT_EQ(production_cards(d(), app.machine())[1].summary, "Janome / Elna");
  // Picking the family back makes it the machine again.
  EXPECT_TRUE(pick_machine(app, production::machines()[3]));
  EXPECT_EQ(app.machine().needles, 1);
}

TEST_F(DesignTabModel, ExportLabelsNameTheExtensionInCapitals) {
  // The label ends in the single ellipsis character, not three full stops, so a comparison with
  // "..." would fail.
  const std::pair<formats::Format, std::string> cases[] = {
      {formats::Format::Dst, "Export DST…"}, {formats::Format::Dsb, "Export DSB…"},
      {formats::Format::Pes, "Export PES…"}, {formats::Format::Pec, "Export PEC…"},
      {formats::Format::Exp, "Export EXP…"}, {formats::Format::Jef, "Export JEF…"},
      {formats::Format::Svg, "Export SVG…"},
  };
  for (const auto& [format, label] : cases) EXPECT_EQ(export_label(format), label);
}

TEST_F(DesignTabModel, TheCheckLineCountsErrorsOnly) {
  // Builds one warning for each severity, in the order given. They all share one message, because
  // check_line is meant to depend on the severity alone.
  const auto of = [](std::vector<diagnostics::Severity> severities) {
    std::vector<diagnostics::Warning> out;
    for (const auto s : severities) {
      diagnostics::Warning w;
      w.message = "x";
      w.severity = s;
      out.push_back(w);
    }
    return out;
  };
  using S = diagnostics::Severity;
  struct Case {
    std::vector<diagnostics::Warning> warnings;
    CheckLine line;
  };
  // Warnings and notes give the same line as an empty list. In the last row three of the five
  // entries are errors, so it reads "3 checks", while a single error takes the singular.
  const Case cases[] = {
      {{}, {false, "No failing checks."}},
      {of({S::Info, S::Warn, S::Warn}), {false, "No failing checks."}},
      {of({S::Error}), {true, "1 check failing. See the Checks tab before exporting."}},
      {of({S::Error, S::Warn, S::Error, S::Info, S::Error}),
       {true, "3 checks failing. See the Checks tab before exporting."}},
  };
  for (const Case& c : cases) EXPECT_EQ(check_line(c.warnings), c.line) << c.line.text;
}

}  // namespace
}  // namespace props_test
