/*
 * Checks how the auto-digitize sheet turns a document's artwork, placement, fabric and vision
 * results into the options of a run, and what its step does on each frame. The fixture puts a 200
 * x 100 artwork with a backdrop in the front document and moves a test host's clock by hand, so
 * pauses pass without waiting. Tests about staged steps first make a preview current by storing
 * the artwork's key and the options, because a tick that saw either as new would count a change.
 * The host records textures and repaint requests, which shows that handles are freed and that the
 * sheet rests when nothing is pending. The tests of the kinds of artwork compare whole option
 * sets, so a field left out of a reset shows up.
 */
#include "app/state/auto/auto_state.hpp"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/state/core/app.hpp"
#include "color/color.hpp"
#include "app/state/documents/tabs.hpp"
#include "app/state/state_support.hpp"

namespace auto_state_test {

using namespace state_test;
using namespace std::chrono_literals;
using tavelo::Rgb;
using tavelo::autodigitize::AutoOpts;
using tavelo::autodigitize::PatchMode;
using tavelo::autodigitize::Preset;
using tavelo::autodigitize::Region;
using tavelo::autodigitize::Subject;
using tavelo::geom::Pt;
using tavelo::image::RgbaImage;
using tavelo::vision::FoundText;
namespace au = tavelo::app::auto_;

using Words = au::Pending<std::vector<FoundText>>;
using Subjects = au::Pending<Subject>;

// Every byte gets the same value, alpha included. Two pictures of one size with different greys
// therefore differ only in their pixels.
RgbaImage art(std::uint32_t w, std::uint32_t h, std::uint8_t grey = 128) {
  return RgbaImage{w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4, grey)};
}

// The corners are in artwork pixels and go round the box, starting from the one with the least x
// and y. The mapping to the design must keep that order.
FoundText box(std::string text, Pt a, Pt b, Pt c, Pt d) { return FoundText{std::move(text), {a, b, c, d}, 0.9f}; }

// Sets only the area and the centre, which is what picking a part needs; the pixel list stays
// empty.
Region part(double area, Pt centre) {
  Region r;
  r.area = area;
  r.centre = centre;
  return r;
}

class AutoSheetState : public StateTest, public ::testing::Test {
 public:
  // Gives the front document what auto_opts needs: an artwork, and a backdrop 50 mm wide about
  // (10, -5). Over 200 pixels that makes 0.25 mm a pixel.
  AutoSheetState() {
    app.front.artwork = art(200, 100);
    app.front.design.backdrop = tavelo::design::Backdrop{"art.png", {10.0, -5.0}, 50.0, 0.55f, true};
  }
  // Some ticks start real work on other threads. It has to end while the app's state still exists,
  // and the base class's members go only after this body.
  ~AutoSheetState() override { app.stop_jobs(); }

  // Looked up at each call and not kept, because switching tabs puts another document in front.
  au::AutoState& st() { return app.front.auto_state(); }

  // A preview shown as current for what the sheet sees now: the artwork's key stored,
  // the options counted, the preview of the generation in force.
  void show_current(au::Preview preview = {}) {
    // Without the key, the next tick would take the artwork for a new one and clear whatever the
    // test has set up.
    st().art_key = au::art_key(*app.front.artwork);
    // The same pair the scheduler compares, the options and the subject flag. A test that changes
    // either one afterwards makes the preview stale at its next tick. The dereference needs the
    // artwork and the backdrop to be in place.
    st().last = std::pair{*auto_opts(app), st().subject_on};
    preview.generation = st().generation;
    st().preview = std::move(preview);
    // A failure here leaves only this helper and not the test that called it.
    ASSERT_TRUE(st().current());
  }
  void tick(double at) {
    // The clock moves first, since the step measures its pause by the host's time.
    host.next_frame(at);
    auto_tick(app);
  }
};

// ---- the options of a run ----

TEST_F(AutoSheetState, OptionsFollowThePlacementTheFabricAndTheStoredSettings) {
  app.auto_settings.spacing_mm = 0.55;
  // Unlike the backdrop's 50 mm on purpose: the placement decides the width of the run, and the
  // stored width is passed over without being overwritten.
  app.auto_settings.width_mm = 123.0;
  app.front.design.info.fabric = "Denim";
  const auto opts = auto_opts(app);
  ASSERT_TRUE(opts);
  EXPECT_EQ(opts->width_mm, 50.0);
  EXPECT_EQ(opts->centre, (Pt{10.0, -5.0}));
  EXPECT_EQ(opts->fabric, "Denim");
  EXPECT_EQ(opts->spacing_mm, 0.55);
  EXPECT_FALSE(opts->subject_mask);
  EXPECT_TRUE(opts->words.empty());
  // The stored settings are not touched.
  EXPECT_EQ(app.auto_settings.width_mm, 123.0);
}

TEST_F(AutoSheetState, TheSubjectMaskIsUsedOnlyWhenFoundAndSwitchedOn) {
  const Subject found = Subject::make(tavelo::image::GreyImage{2, 1, {255, 0}});
  const struct {
    const char* name;
    bool done;
    bool on;
    bool mask;
  } cases[] = {
      {"found and on", true, true, true}, {"found, off", true, false, false}, {"not found, on", false, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A failed job stands for a subject that was not found. Switching the flag on then has to
    // leave the options without a mask.
    st().subject_job = c.done ? Subjects{Subjects::Done{found}} : Subjects{Subjects::Failed{"no"}};
    st().subject_on = c.on;
    const auto opts = auto_opts(app);
    ASSERT_TRUE(opts);
    EXPECT_EQ(opts->subject_mask.has_value(), c.mask);
    if (c.mask) {
      EXPECT_EQ(opts->subject_mask->mask, found.mask);  // shared, not copied
    }
  }
}

TEST_F(AutoSheetState, ChosenWordsMapFromArtworkPixelsToDesignMillimetres) {
  // 200 x 100 pixels placed 50 mm wide round (10, -5): a pixel is 0.25 mm and the
  // artwork's middle (100, 50) lands on the centre.
  const std::vector<FoundText> found = {
      box("ACME", {0, 0}, {200, 0}, {200, 100}, {0, 100}),
      box("EST", {100, 50}, {140, 50}, {140, 70}, {100, 70}),
      box("1921", {20, 80}, {60, 80}, {60, 90}, {20, 90}),
  };
  const struct {
    const char* name;
    // Matched to the found boxes by position. The two lists may differ in length, and the extra
    // entries of either one are ignored.
    std::vector<bool> chosen;
    std::vector<std::string> words;
  } cases[] = {
      {"none chosen", {false, false, false}, {}},
      {"all chosen", {true, true, true}, {"ACME", "EST", "1921"}},
      {"every other", {false, true, false}, {"EST"}},
      // Fewer choices than boxes: the boxes past them cannot be chosen.
      {"shorter choices", {true, false}, {"ACME"}},
      {"more choices than boxes", {false, false, true, true}, {"1921"}},
      {"no choices", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    st().words_job = Words{Words::Done{found}};
    st().chosen_words = c.chosen;
    const auto opts = auto_opts(app);
    ASSERT_TRUE(opts);
    std::vector<std::string> texts;
    for (const auto& w : opts->words) texts.push_back(w.text);
    EXPECT_EQ(texts, c.words);
  }

  st().chosen_words = {true, true, false};
  const auto opts = auto_opts(app);
  ASSERT_EQ(opts->words.size(), 2u);
  // Corner (0, 0) is 100 pixels left of the artwork's middle and 50 above it: 10 - 100 x 0.25 =
  // -15 and -5 - 50 x 0.25 = -17.5.
  EXPECT_EQ(opts->words[0].corners,
            (std::array<Pt, 4>{Pt{-15.0, -17.5}, Pt{35.0, -17.5}, Pt{35.0, 7.5}, Pt{-15.0, 7.5}}));
  // The box starts at the middle of the artwork, so its first corner is the centre itself. Pixel
  // (140, 70) becomes 10 + 40 x 0.25 = 20 and -5 + 20 x 0.25 = 0.
  EXPECT_EQ(opts->words[1].corners, (std::array<Pt, 4>{Pt{10.0, -5.0}, Pt{20.0, -5.0}, Pt{20.0, 0.0}, Pt{10.0, 0.0}}));

  // Without a finished text job the choices count for nothing.
  st().words_job = Words{Words::Failed{"no text finder here"}};
  EXPECT_TRUE(auto_opts(app)->words.empty());
}

// The backdrop lays the whole image; what is sewn of it is its share of that width. The
// run is asked for the finished width, and chosen words are placed as its first pass lays
// the artwork, at that width about the centre, since a second pass moves them out with it.
TEST_F(AutoSheetState, TheRunIsAskedForTheFinishedWidthAndWordsArePlacedAtIt) {
  const struct {
    const char* name;
    // The part of the backdrop's width that is sewn. Zero and negative values count as 1, because
    // a run cannot be asked for a width of nothing.
    double share;
    double width;
    std::array<Pt, 4> corners;
  } cases[] = {
      {"never digitized", 1.0, 50.0, {Pt{-15.0, -17.5}, Pt{35.0, -17.5}, Pt{35.0, 7.5}, Pt{-15.0, 7.5}}},
      {"half of it sewn", 0.5, 25.0, {Pt{-2.5, -11.25}, Pt{22.5, -11.25}, Pt{22.5, 1.25}, Pt{-2.5, 1.25}}},
      {"a share of nothing", 0.0, 50.0, {Pt{-15.0, -17.5}, Pt{35.0, -17.5}, Pt{35.0, 7.5}, Pt{-15.0, 7.5}}},
      {"a share below nothing", -1.0, 50.0, {Pt{-15.0, -17.5}, Pt{35.0, -17.5}, Pt{35.0, 7.5}, Pt{-15.0, 7.5}}},
  };
  st().words_job = Words{Words::Done{{box("ACME", {0, 0}, {200, 0}, {200, 100}, {0, 100})}}};
  st().chosen_words = {true};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    app.front.design.backdrop->sewn_share = c.share;
    const auto opts = auto_opts(app);
    ASSERT_TRUE(opts);
    // With half of it sewn the run gets 50 x 0.5 = 25 mm, so a pixel is 0.125 mm. The first corner
    // lands at 10 - 12.5 = -2.5 and -5 - 6.25 = -11.25, still about the same centre.
    EXPECT_EQ(opts->width_mm, c.width);
    EXPECT_EQ(opts->centre, (Pt{10.0, -5.0}));
    ASSERT_EQ(opts->words.size(), 1u);
    EXPECT_EQ(opts->words[0].corners, c.corners);
  }
}

TEST_F(AutoSheetState, AnArtworkWithoutWidthCountsAsOnePixelWide) {
  // Reading the scale as 50 mm over a width of 0 would be a division by zero.
  app.front.artwork = art(0, 0);
  st().words_job = Words{Words::Done{{box("A", {2, 4}, {3, 4}, {3, 6}, {2, 6})}}};
  st().chosen_words = {true};
  const auto opts = auto_opts(app);
  ASSERT_TRUE(opts);
  ASSERT_EQ(opts->words.size(), 1u);
  // s = 50 mm a pixel, about the centre (10, -5).
  EXPECT_EQ(opts->words[0].corners[0], (Pt{110.0, 195.0}));
  // Only the scale treats the width as 1; the middle comes from the real size and is (0, 0). So x
  // = 10 + 3 x 50 = 160 and y = -5 + 6 x 50 = 295.
  EXPECT_EQ(opts->words[0].corners[2], (Pt{160.0, 295.0}));
}

// ---- the kind of artwork ----

// The column of the table for each kind, with the four kept fields taken from `kept`.
AutoOpts column(Preset preset, const AutoOpts& kept) {
  // Starts from the defaults. Whatever is not set below, such as the fabric, the words, the
  // centre, the mask or the part kinds, is expected to fall back to its default in a reset.
  AutoOpts o;
  o.preset = preset;
  o.width_mm = 90.0;
  o.speck_area = 1.0;
  // Photo differs from the other two in spacing, narrow bands and patches; Logo alone blends
  // gradients.
  o.spacing_mm = preset == Preset::Photo ? 0.42 : 0.4;
  o.angle_deg = 45.0;
  o.leave_background = true;
  o.turn_per_colour = true;
  o.satin_narrow_bands = preset != Preset::Photo;
  o.blended_gradients = preset == Preset::Logo;
  o.outline_darkest = false;
  o.smooth_joins = false;
  o.patch_mode = preset == Preset::Photo ? PatchMode::Off : PatchMode::Auto;
  o.border_kind.reset();
  // These four are carried over from the old options whatever the new kind is.
  o.drop_colours = kept.drop_colours;
  o.colour_edits = kept.colour_edits;
  o.fixed_threads = kept.fixed_threads;
  o.max_px_per_mm = kept.max_px_per_mm;
  return o;
}

// Stored options with every field away from any kind's default.
AutoOpts worked_on() {
  // Odd values throughout, so that a reset which forgets a field leaves a visible trace in the
  // comparison. The preset stays at its default here, and a test that needs another one sets it.
  AutoOpts o;
  o.colours = 7;
  o.underlap = 0.3;
  o.drop_colours = {Rgb{1, 2, 3}};
  o.colour_edits = {tavelo::autodigitize::ColourEdit{tavelo::autodigitize::ColourEdit::Drop{Rgb{9, 9, 9}}}};
  o.fixed_threads = {tavelo::design::Thread::make("Kept", Rgb{4, 5, 6})};
  o.part_kinds = {{Pt{1.0, 2.0}, tavelo::autodigitize::RegionKind::Satin}};
  o.fabric = "Twill";
  o.words = {tavelo::autodigitize::Rebuild{"HI", {}}};
  o.width_mm = 33.0;
  o.centre = {4.0, 4.0};
  o.speck_area = 3.0;
  o.spacing_mm = 0.6;
  o.angle_deg = 10.0;
  o.max_px_per_mm = 20.0;
  o.subject_mask = Subject::make(tavelo::image::GreyImage{1, 1, {255}});
  o.leave_background = false;
  o.turn_per_colour = false;
  o.satin_narrow_bands = false;
  o.blended_gradients = false;
  o.outline_darkest = true;
  o.smooth_joins = true;
  o.patch_mode = PatchMode::On;
  o.border_kind = tavelo::design::params::MerrowLook::Rope;
  return o;
}

TEST(AutoPresets, AResetTakesTheKindsColumnAndKeepsTheFourCorrections) {
  const AutoOpts old = worked_on();
  for (const Preset preset : {Preset::Logo, Preset::LineArt, Preset::Photo}) {
    SCOPED_TRACE(static_cast<int>(preset));
    // Logo is tried on options whose kind is already Logo, and they are reset all the same.
    // Leaving the settings alone when the kind does not change is the work of reset_auto_preset,
    // not of this function.
    EXPECT_EQ(au::preset_reset(old, preset), column(preset, old));
  }
  // From scratch, the Logo column is what the sheet starts with.
  EXPECT_EQ(au::preset_reset(AutoOpts{}, Preset::Logo), AutoOpts{});
  // Every kind means in the sheet what it means on the command line.
  for (const Preset preset : {Preset::Logo, Preset::LineArt, Preset::Photo}) {
    EXPECT_EQ(au::preset_reset(AutoOpts{}, preset), AutoOpts::for_preset(preset)) << static_cast<int>(preset);
  }
}

TEST(AutoPresets, EachKindHasItsDescription) {
  EXPECT_EQ(au::preset_description(Preset::Logo),
            "Flat colours: fills, satin columns for narrow bands, runs for hairlines, and gradients as blended fills.");
  EXPECT_EQ(au::preset_description(Preset::LineArt),
            "Drawings in lines: runs and satins along them, and outlines where a shape is too wide for a line.");
  EXPECT_EQ(au::preset_description(Preset::Photo),
            "Photo stitch: a few threads, with the tones sewn as density. Best seen from a little way off.");
}

TEST_F(AutoSheetState, TheSheetStartsWithTheLogoKindAndReplacing) {
  EXPECT_EQ(app.auto_settings, au::preset_reset(AutoOpts{}, Preset::Logo));
  EXPECT_TRUE(app.replace_design);
}

TEST_F(AutoSheetState, ChoosingAnotherKindResetsAndForgetsThePickedPart) {
  app.auto_settings = worked_on();
  app.auto_settings.preset = Preset::Logo;
  st().picked = Pt{3.0, 4.0};
  // Copied before the reset, which overwrites the settings in place; the expected column needs the
  // four kept fields from the old ones.
  const AutoOpts old = app.auto_settings;
  reset_auto_preset(app, Preset::Photo);
  EXPECT_EQ(app.auto_settings, column(Preset::Photo, old));
  EXPECT_FALSE(st().picked);
}

TEST_F(AutoSheetState, ChoosingTheKindInForceChangesNothing) {
  app.auto_settings = worked_on();
  // The settings are far from the LineArt column, so a reset carried out here would show. Choosing
  // the kind in force must not cost the person their changes.
  app.auto_settings.preset = Preset::LineArt;
  st().picked = Pt{3.0, 4.0};
  const AutoOpts old = app.auto_settings;
  reset_auto_preset(app, Preset::LineArt);
  EXPECT_EQ(app.auto_settings, old);
  EXPECT_EQ(st().picked, (Pt{3.0, 4.0}));
}

// ---- the sheet's step ----

TEST_F(AutoSheetState, ANewArtworkStartsTheSheetOver) {
  show_current();
  const std::uint64_t generation = st().generation;
  st().picked = Pt{1.0, 1.0};
  st().chosen_words = {true, false};
  st().subject_on = true;
  st().subject_job = Subjects{Subjects::Done{Subject::make(tavelo::image::GreyImage{1, 1, {255}})}};
  st().words_job = Words{Words::Done{{}}};
  // A real handle from the host, so that the freed list can show it being given back exactly once.
  const TextureId veil = host.load_texture("auto-subject", TextureImage{1, 1, {0, 0, 0, 0}});
  st().subject_texture = au::SubjectTexture{veil, generation};

  // Same size, so the same placement and options: only the pixels differ.
  app.front.artwork = art(200, 100, 40);
  // The flag falls back from true to false, the value stored by show_current, and the options come
  // out the same as well. Comparing them would find no change, so the new artwork key itself has
  // to count as one.
  tick(10.0);
  EXPECT_EQ(st().art_key, au::art_key(*app.front.artwork));
  EXPECT_FALSE(st().picked);
  EXPECT_TRUE(st().chosen_words.empty());
  EXPECT_FALSE(st().subject_on);
  EXPECT_TRUE(st().subject_job.idle());
  EXPECT_TRUE(st().words_job.idle());
  EXPECT_FALSE(st().subject_texture);
  EXPECT_EQ(host.freed, std::vector<TextureId>{veil});
  // The options count as changed: the old preview is stale and a run follows the pause.
  EXPECT_EQ(st().generation, generation + 1);
  // The old preview is stale but not thrown away: it stays until a new run replaces it.
  EXPECT_FALSE(st().current());
  EXPECT_TRUE(st().preview);
  EXPECT_FALSE(st().job);
  EXPECT_FALSE(host.repaints_after.empty());
  // The pause began with the tick at 10.0, when the change was noticed, so 0.3 s later a run
  // starts.
  tick(10.3);
  EXPECT_TRUE(st().job);
}

TEST_F(AutoSheetState, TheSameArtworkKeepsWhatWasChosen) {
  // Stores the key of this artwork, so the tick finds the same picture and has no reason to clear
  // anything.
  show_current();
  st().picked = Pt{1.0, 1.0};
  st().chosen_words = {true};
  tick(1.0);
  EXPECT_EQ(st().picked, (Pt{1.0, 1.0}));
  EXPECT_EQ(st().chosen_words, std::vector<bool>{true});
  EXPECT_TRUE(st().current());
  // Nothing pending: no repaint asked for.
  EXPECT_TRUE(host.repaints_after.empty());
}

TEST_F(AutoSheetState, StagedStepsActOnTheCurrentPreview) {
  au::Preview preview;
  // Two parts share the largest area, 9. The pick takes the later one, whose centre is (3, 3).
  preview.analysis.regions = {part(5.0, {1, 1}), part(9.0, {2, 2}), part(9.0, {3, 3}), part(2.0, {4, 4})};
  const tavelo::color::Oklab lab{0.6f, 0.1f, -0.05f};
  preview.analysis.swatches = {tavelo::color::Swatch{10, lab},
                               tavelo::color::Swatch{4, tavelo::color::Oklab{0.2f, 0, 0}}};
  show_current(std::move(preview));
  const TextureId shown = host.load_texture("auto-preview", TextureImage{1, 1, {0, 0, 0, 0}});
  st().preview_texture = au::PreviewTexture{shown, st().generation, au::View::Stitches, std::nullopt};

  // The largest part, the later one of two equal.
  st().stage = "pick";
  tick(1.0);
  EXPECT_EQ(st().picked, (Pt{3.0, 3.0}));
  EXPECT_TRUE(st().stage.empty());
  // A new pick drops the picture made before it, and its handle must go back to the host or it
  // would stay allocated.
  EXPECT_FALSE(st().preview_texture);
  EXPECT_EQ(host.freed, std::vector<TextureId>{shown});

  st().stage = "thread";
  tick(1.1);
  // The colour comes from the first swatch, converted from Oklab; the second swatch must not win.
  EXPECT_EQ(st().picker_colour, tavelo::color::oklab_to_rgb(lab));
  EXPECT_TRUE(st().stage.empty());

  // A step the sheet does not know is cleared without any effect. Left standing, it would be
  // looked at again on every frame.
  st().stage = "sparkle";
  st().picked.reset();
  tick(1.2);
  EXPECT_TRUE(st().stage.empty());
  EXPECT_FALSE(st().picked);
  EXPECT_TRUE(st().current());
}

TEST_F(AutoSheetState, StagedStepsOnAPreviewWithoutPartsOrColours) {
  show_current();
  // Values are set beforehand, so the test can tell a step that clears them from one that leaves
  // them alone.
  st().picked = Pt{1.0, 1.0};
  st().picker_colour = Rgb{1, 2, 3};
  st().stage = "pick";
  tick(1.0);
  EXPECT_FALSE(st().picked);
  st().stage = "thread";
  tick(1.1);
  EXPECT_FALSE(st().picker_colour);
}

TEST_F(AutoSheetState, AStagedStepWaitsForACurrentPreview) {
  au::Preview preview;
  preview.analysis.regions = {part(5.0, {1, 1})};
  show_current(std::move(preview));
  const struct {
    const char* name;
    // Lambdas without a capture convert to a plain function pointer, so each case gets the fixture
    // as its argument.
    void (*make_waiting)(AutoSheetState&);
  } cases[] = {
      {"the preview is behind", [](AutoSheetState& t) { t.st().preview->generation = t.st().generation + 7; }},
      {"no preview", [](AutoSheetState& t) { t.st().preview.reset(); }},
      {"no artwork", [](AutoSheetState& t) { t.app.front.artwork.reset(); }},
      {"the text job runs", [](AutoSheetState& t) { t.st().words_job = Words{Words::Running{}}; }},
  };
  // A run for the generation in force is under way and never answers, so none starts.
  au::PreviewJob never;
  // Must match the generation in force. A job for another generation would count as stale, and a
  // real run could be started in its place.
  never.generation = st().generation;
  st().job = never;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AutoSheetState& self = *this;
    // The pixels are copied out because one case drops the artwork. Put back, they give the same
    // key, so the next case does not begin with the sheet starting over.
    const RgbaImage artwork = app.front.artwork->pixels();
    const auto before = st().preview;
    c.make_waiting(self);
    st().stage = "pick";
    tick(1.0);
    // The step is kept for a later frame, neither carried out nor thrown away.
    EXPECT_EQ(st().stage, "pick");
    EXPECT_FALSE(st().picked);
    // Put back as it was.
    app.front.artwork = artwork;
    st().preview = before;
    st().words_job.reset();
    st().stage.clear();
    st().picked.reset();
  }
}

TEST_F(AutoSheetState, TheSubjectStepFailsHereAndTheWaitEnds) {
  show_current();
  const std::uint64_t generation = st().generation;
  st().stage = "subject";
  tick(1.0);
  // The first tick starts the job and changes the step to its waiting form, so the next frame does
  // not start a second one.
  EXPECT_EQ(st().stage, "subject-wait");
  EXPECT_FALSE(st().subject_job.idle());
  // The wait goes on until the failure is taken up, then ends at once.
  double at = 1.0;
  // The job runs on another thread, so real time has to pass as well; each turn sleeps a
  // millisecond and moves the host's clock by as much. At 5000 turns the loop gives up, and the
  // check after it reports the step still waiting.
  for (int i = 0; i < 5000 && !st().stage.empty(); ++i) {
    std::this_thread::sleep_for(1ms);
    at += 0.001;
    tick(at);
    if (!st().stage.empty()) {
      EXPECT_EQ(st().stage, "subject-wait");
    }
  }
  EXPECT_TRUE(st().stage.empty());
  ASSERT_NE(st().subject_job.failed(), nullptr);
  EXPECT_EQ(*st().subject_job.failed(), "background removal uses Apple's Vision, on a Mac");
  // A failure must not leave the flag on, or it would change the stored pair and cause a run for
  // nothing.
  EXPECT_FALSE(st().subject_on);
  // No mask, so the options did not change and the preview stays current.
  EXPECT_EQ(st().generation, generation);
  EXPECT_TRUE(st().current());
}

TEST_F(AutoSheetState, TheSubjectStepNeedsArtwork) {
  show_current();
  st().stage = "subject-parts";
  // The preview was current a moment ago; what holds the step back is the artwork alone, and no
  // job is started for it.
  app.front.artwork.reset();
  tick(1.0);
  EXPECT_EQ(st().stage, "subject-parts");
  EXPECT_TRUE(st().subject_job.idle());
}

TEST_F(AutoSheetState, WithoutAPlacementNothingIsScheduled) {
  app.front.design.backdrop.reset();
  // Four seconds of ticks, far more than the pause, so a run that was only delayed would show up.
  for (int i = 0; i < 5; ++i) tick(1.0 * i);
  EXPECT_FALSE(st().job);
  EXPECT_EQ(st().generation, 0u);
  EXPECT_TRUE(host.repaints_after.empty());
}

TEST_F(AutoSheetState, ARunStartsAfterTheOptionsRestAndRepaintsKeepItGoing) {
  // The options seen for the first time count as a change, so the pause begins at 2.0. At 2.2 it
  // is still on, and at 2.31 it is over.
  tick(2.0);
  EXPECT_FALSE(st().job);
  EXPECT_EQ(host.repaints_after, std::vector<double>{au::repaint_seconds});
  tick(2.2);
  EXPECT_FALSE(st().job);
  tick(2.31);
  ASSERT_TRUE(st().job);
  EXPECT_EQ(st().job->generation, st().generation);
}

// ---- the sheet's pictures across tabs ----

// Every document's sheet uploads its pictures under the same names: a document that keeps
// its handles while another is in front would free that one's pictures, or draw a handle
// that names another picture.
TEST_F(AutoSheetState, ADocumentLeavingTheFrontOrClosedFreesItsSheetPictures) {
  const auto upload = [&](std::string_view name) { return host.load_texture(name, {1, 1, {0, 0, 0, 0}}); };
  // The step that draws the pictures does not run here, so the handles are put in place by hand.
  st().preview_texture = au::PreviewTexture{upload("auto-preview"), 1, au::View::Stitches, std::nullopt};
  st().subject_texture = au::SubjectTexture{upload("auto-subject"), 1};
  // Puts a new document in front and moves the old one to others[0]. Its two handles must be freed
  // in the same move, while the document still knows them.
  app.show_in_tab(tavelo::design::Design::make_default(), std::nullopt, host);
  EXPECT_TRUE(host.textures.empty()) << "the document that left the front keeps no picture";
  EXPECT_FALSE(app.others[0].auto_state().preview_texture);
  EXPECT_FALSE(app.others[0].auto_state().subject_texture);

  // st() now means the new document, which uploads under the same name as the old one did.
  st().preview_texture = au::PreviewTexture{upload("auto-preview"), 1, au::View::Parts, std::nullopt};
  // Brings the first document back, so the new one goes to others[0] and its picture is freed on
  // the way.
  switch_tab(app, 0, host);
  ASSERT_EQ(app.others.size(), 1u);
  // A document behind normally has no handle, as the switch has just shown. One is given to it
  // here to test closing on its own.
  app.others[0].auto_state().preview_texture = au::PreviewTexture{upload("auto-preview"), 2, au::View::Parts,
                                                                std::nullopt};
  // Tab 1 is the document behind. The empty texture list that follows covers both its picture and
  // the one the switch had to free.
  app.remove_tab(1, host);
  EXPECT_TRUE(host.textures.empty()) << "a closed tab's picture goes with it";
}

}  // namespace auto_state_test
