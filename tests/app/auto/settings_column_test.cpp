// The settings column drawn alone on the headless host: the kind of artwork resetting
// the options only for a new kind, the finished width written to the backdrop as an edit
// of the document, the colour count, the patch block, the words, the stitch rows that
// Photo hides, and what is worth knowing about the preview shown.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "column_support.hpp"
#include "app/state/auto/auto_state.hpp"

namespace auto_column_test {
namespace {

using autodigitize::ColourEdit;
using autodigitize::PatchMode;
using autodigitize::Preset;

// Most tests follow one pattern: set the options or state directly, run a few frames so the column
// is drawn from them, then look rows up by label or use them and read back what they wrote. The
// options are on app() and the width is in the front document, so marked() is checked where that
// difference matters.
class Settings : public ::testing::Test, public Column {
 public:
  // Every test starts from the Logo options with the column already drawn. The marks are cleared
  // last, so that nothing the first frames did counts as an edit made by the test.
  Settings() {
    app().auto_settings = autodigitize::AutoOpts::for_preset(Preset::Logo);
    frames(3);
    clear_marks();
  }
};

TEST_F(Settings, AKindOfArtworkResetsTheOptionsOnlyWhenItIsANewOne) {
  const Rgb red{200, 20, 20};
  // A colour edit has to outlive the change of kind, while the speck area and the colour count
  // below are given values that Photo replaces.
  app().auto_settings.colour_edits = {ColourEdit{ColourEdit::Drop{red}}};
  app().auto_settings.speck_area = 3.0;
  app().auto_settings.colours = 9;
  state().picked = geom::Pt{4, 5};
  frames(2);
  EXPECT_NE(node("Flat colours: fills, satin columns for narrow bands, runs for hairlines, and gradients as blended "
                 "fills."),
            nullptr)
      << labels();

  // Logo is already in force, so the click must keep the 3.0, the 9 and the picked part.
  click("Logo");
  EXPECT_EQ(app().auto_settings.speck_area, 3.0) << "the kind in force changes nothing";
  EXPECT_EQ(app().auto_settings.colours, 9u);
  EXPECT_TRUE(state().picked.has_value());

  click("Photo");
  EXPECT_EQ(app().auto_settings.preset, Preset::Photo);
  // Photo brings its own values: 3.0 becomes 1.0, the spacing becomes 0.42, and the count of 9
  // goes back to none, which means counting automatically.
  EXPECT_EQ(app().auto_settings.speck_area, 1.0);
  EXPECT_EQ(app().auto_settings.spacing_mm, 0.42);
  EXPECT_FALSE(app().auto_settings.colours.has_value());
  EXPECT_EQ(app().auto_settings.colour_edits, (std::vector<ColourEdit>{ColourEdit{ColourEdit::Drop{red}}}));
  // The pick is dropped only when the kind really changes.
  EXPECT_FALSE(state().picked.has_value());
  EXPECT_NE(node("Photo stitch: a few threads, with the tones sewn as density. Best seen from a little way off."),
            nullptr);
  EXPECT_FALSE(marked()) << "the options are the application's, not the document's";
}

TEST_F(Settings, TheFinishedWidthIsTheBackdropsAndAnEditOfTheDocument) {
  EXPECT_EQ(node("Finished width"), nullptr) << "no backdrop, no row";
  design::Backdrop art;
  art.path = "logo.png";
  art.width_mm = 90.0;
  app().front.design.backdrop = art;
  frames(3);
  // The frames before this let the new row settle. The three after it must leave the document
  // unmarked, or merely drawing the sheet would count as an edit.
  clear_marks();
  frames(3);
  EXPECT_FALSE(marked()) << "a row left alone writes nothing";

  // No sewn share has been set here, so the width typed goes to the backdrop as it is.
  enter_number("Finished width", "120");
  EXPECT_EQ(app().front.design.backdrop->width_mm, 120.0);
  EXPECT_TRUE(marked());

  clear_marks();
  // A width over the limit is held to 600 rather than refused, and it still counts as an edit.
  enter_number("Finished width", "900");
  EXPECT_EQ(app().front.design.backdrop->width_mm, 600.0) << "held to what the row accepts";
  EXPECT_TRUE(marked());
}

// Once a digitize has measured the share of the image it sews, the row shows that width,
// and a new one lays the image wider or narrower round it; the share holds.
TEST_F(Settings, TheFinishedWidthIsTheSewnShareOfTheImagesWidth) {
  design::Backdrop art;
  art.path = "logo.png";
  art.width_mm = 240.0;
  // The row shows the image's width times this share: 240 x 0.375 = 90 mm.
  art.sewn_share = 0.375;
  app().front.design.backdrop = art;
  frames(3);
  clear_marks();
  frames(3);
  EXPECT_EQ(shown("Finished width"), "90.0 mm");
  EXPECT_FALSE(marked()) << "a row left alone writes nothing";
  EXPECT_EQ(app().front.design.backdrop->width_mm, 240.0);

  enter_number("Finished width", "120");
  // The typed width is divided by the share, 120 / 0.375 = 320, so the sewn part comes out 120 mm
  // wide.
  EXPECT_EQ(app().front.design.backdrop->width_mm, 320.0);
  EXPECT_EQ(app().front.design.backdrop->sewn_share, 0.375);
  EXPECT_TRUE(marked());
}

TEST_F(Settings, TheFinishedWidthIsShownAndTypedInInches) {
  design::Backdrop art;
  art.width_mm = 90.0;
  app().front.design.backdrop = art;
  app().library.units = production::Units::Inches;
  frames(3);
  clear_marks();
  // 90 / 25.4 = 3.5433, shown to three places. The backdrop stays in millimetres, so typing 2
  // stores 2 x 25.4 = 50.8.
  EXPECT_EQ(shown("Finished width"), "3.543 in");
  enter_number("Finished width", "2");
  EXPECT_DOUBLE_EQ(app().front.design.backdrop->width_mm, 50.8);
  EXPECT_TRUE(marked());
}

TEST_F(Settings, StitchRowsShowInchesWhereTheyAreLengthsAndNameTheChart) {
  EXPECT_EQ(shown("Fill spacing"), "0.40 mm");
  EXPECT_EQ(shown("Merge specks smaller than"), "1.0 mm\u00b2");
  app().library.units = production::Units::Inches;
  frames(2);
  // 0.40 / 25.4 = 0.01575, which is shown as 0.016.
  EXPECT_EQ(shown("Fill spacing"), "0.016 in");
  EXPECT_EQ(shown("Merge specks smaller than"), "1.0 mm\u00b2") << "an area is never in inches";
  // Changing the units must not write the rounded figure back: 0.016 in would be 0.4064 mm.
  EXPECT_EQ(app().auto_settings.spacing_mm, 0.4);
  enter_number("Fill spacing", "0.02");
  EXPECT_NEAR(app().auto_settings.spacing_mm, 0.508, 1e-9);

  const std::optional<production::Palette> chart = app().library.preferred_chart();
  ASSERT_TRUE(chart.has_value());
  // The expected text comes from stitches_note, so this checks that the preferred chart's name
  // reaches the row without repeating the wording.
  EXPECT_NE(node(auto_::stitches_note(chart->name)), nullptr) << labels();
}

TEST_F(Settings, UntickingTheColourCountStartsFromThePreview) {
  // An empty image will do: the column only has to see that there is artwork and no preview yet.
  app().front.artwork = image::RgbaImage{};
  frames(2);
  EXPECT_NE(node("Finding the colours\u2026"), nullptr) << labels();
  EXPECT_EQ(node("Thread colours"), nullptr);
  // Unticking needs a number to start from, and with no preview that is 6. Ticking again removes
  // the number instead of keeping it out of sight.
  click("Count the colours for me");
  EXPECT_EQ(app().auto_settings.colours, 6u) << "no preview yet";
  EXPECT_NE(node("Thread colours"), nullptr);
  click("Count the colours for me");
  EXPECT_FALSE(app().auto_settings.colours.has_value());

  autodigitize::Analysis a = analysis_of({{200, 20, 20}, {20, 20, 200}});
  // The starting count comes from this figure, not from the two colours listed, and it is capped:
  // 23 found gives 15.
  a.colours_found = 23;
  show(a);
  frames(2);
  EXPECT_EQ(node("Finding the colours\u2026"), nullptr);
  click("Count the colours for me");
  EXPECT_EQ(app().auto_settings.colours, 15u);
  // A fraction goes to the nearest whole count, so 7.6 gives 8 where cutting it off would give 7.
  enter_number("Thread colours", "7.6");
  EXPECT_EQ(app().auto_settings.colours, 8u);
}

TEST_F(Settings, ThePatchBlockAndItsFinishedSize) {
  autodigitize::Analysis a = analysis_of({{20, 20, 120}, {230, 220, 200}});
  show(a);
  frames(2);
  EXPECT_EQ(node("Make it a twill patch"), nullptr) << "not patch-like, not on";

  app().auto_settings.patch_mode = PatchMode::On;
  frames(2);
  ASSERT_NE(node("Make it a twill patch"), nullptr) << "on shows it without the verdict";
  EXPECT_NE(node("Faux merrow"), nullptr);
  EXPECT_EQ(node("Finished size 0.0 \u00d7 0.0 mm, border included."), nullptr) << "no patch found";

  // From here the analysis itself calls for the block, so it must show under Auto as well as under
  // On.
  a.looks_like_patch = true;
  a.patch.emplace();
  a.patch->border = 0;
  a.patch->fill = 1;
  show(a);
  (void)state().preview->design.add(square(0, 0, 40), design::params::Style::Tatami, ThreadIndex{0});
  app().auto_settings.patch_mode = PatchMode::Auto;
  // Copied after patch_mode is set, so the options recorded for the last run are the ones in
  // force.
  state().last = std::pair{app().auto_settings, false};
  frames(2);
  // The size is that of the 40 mm square added to the preview's design.
  EXPECT_NE(node("Finished size 40.0 \u00d7 40.0 mm, border included."), nullptr) << labels();
  EXPECT_NE(node("Satin"), nullptr);

  // The border: satin is no merrow look.
  app().auto_settings.border_kind.reset();
  // An empty border_kind stands for satin. Starting from it makes the click on the merrow a real
  // change, and the click on Satin has to empty it again.
  frames(1);
  click("Faux merrow");
  EXPECT_EQ(app().auto_settings.border_kind, design::params::MerrowLook::Rope);
  click("Satin");
  EXPECT_FALSE(app().auto_settings.border_kind.has_value());

  // Options changed since the run: the size goes, the block stays.
  state().generation += 1;
  frames(2);
  EXPECT_EQ(node("Finished size 40.0 \u00d7 40.0 mm, border included."), nullptr);
  // The block depends on the analysis, which is still there. Only the size needs a current
  // preview.
  ASSERT_NE(node("Make it a twill patch"), nullptr);

  click("Make it a twill patch");
  EXPECT_EQ(app().auto_settings.patch_mode, PatchMode::Off);
  EXPECT_NE(node("Off, every colour is sewn, the one filling it too."), nullptr);
  EXPECT_EQ(node("Faux merrow"), nullptr);
  // Ticking the box again gives Auto, not the On this test began with.
  click("Make it a twill patch");
  EXPECT_EQ(app().auto_settings.patch_mode, PatchMode::Auto);
}

TEST_F(Settings, PhotoHidesTheSatinAndGradientSwitches) {
  const char* const both[] = {"Turn the stitch direction per colour", "Outline in the darkest colour", "Smooth joins"};
  const char* const not_photo[] = {"Satin for narrow bands", "Sew gradients as blended fills"};
  for (const char* label : both) EXPECT_NE(node(label), nullptr) << label;
  for (const char* label : not_photo) EXPECT_NE(node(label), nullptr) << label;
  click("Outline in the darkest colour");
  EXPECT_TRUE(app().auto_settings.outline_darkest);
  // The preset is set directly, not clicked, so no other option is reset and only what is shown
  // can differ.
  app().auto_settings.preset = Preset::Photo;
  frames(2);
  for (const char* label : both) EXPECT_NE(node(label), nullptr) << label;
  for (const char* label : not_photo) EXPECT_EQ(node(label), nullptr) << label;
  // A row that stays under Photo must still work. The option starts out on, so one click turns it
  // off.
  click("Leave the background colour unsewn");
  EXPECT_FALSE(app().auto_settings.leave_background);
}

TEST_F(Settings, WorthKnowingListsTheCurrentPreviewsNotes) {
  show(analysis_of({{200, 20, 20}}));
  state().preview->result.notes = {"One part is too small to sew."};
  state().preview->dense_cells = 1;
  frames(2);
  EXPECT_NE(node("Worth knowing"), nullptr);
  EXPECT_NE(node("One part is too small to sew."), nullptr);
  // dense_note gives an optional. One dense cell is already enough for a note, so it can be read
  // here without a check.
  EXPECT_NE(node(*auto_::dense_note(1)), nullptr);

  // The notes are still stored in the preview, but a newer generation makes it outdated, and the
  // heading goes with them.
  state().generation += 1;
  frames(2);
  EXPECT_EQ(node("Worth knowing"), nullptr);
  EXPECT_EQ(node("One part is too small to sew."), nullptr);
}

TEST_F(Settings, FoundWordsAreOfferedAsLettering) {
  EXPECT_EQ(node("Words"), nullptr);
  std::vector<vision::FoundText> found(2);
  found[0].text = "ACME";
  found[1].text = "1987";
  state().words_job.state = auto_::Pending<std::vector<vision::FoundText>>::Done{found};
  // Two words are found but there is only one entry, to see what the second row does without one.
  state().chosen_words = {false};
  frames(2);
  EXPECT_NE(node("Words"), nullptr) << labels();
  click("Sew \u201cACME\u201d as lettering");
  EXPECT_EQ(state().chosen_words, (std::vector<bool>{true}));
  // The list must neither grow nor change: a click on a word past its end is ignored.
  click("Sew \u201c1987\u201d as lettering");
  EXPECT_EQ(state().chosen_words, (std::vector<bool>{true})) << "no entry to write to";
}

}  // namespace
}  // namespace auto_column_test
