/*
 * Checks the digitizing options from preset to use: the defaults each preset gives, the words and
 * labels shown for them, how subject masks compare and are shared, which settings are refused, and
 * how artwork pixels map to design millimetres. Most cases build an AutoOpts, change a few fields
 * and compare the result exactly, messages included, so rewording an error breaks a test here.
 */
#include "autodigitize/options/options.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace tavelo::autodigitize {
namespace {

TEST(AutoOpts, PresetDefaults) {
  const AutoOpts logo = AutoOpts::for_preset(Preset::Logo);
  // Default-constructed options are the logo preset, so changing a field's default changes that
  // preset too.
  EXPECT_EQ(logo, AutoOpts{});
  EXPECT_FALSE(logo.colours);
  EXPECT_EQ(logo.width_mm, 90.0);
  EXPECT_EQ(logo.max_px_per_mm, 12.0);
  EXPECT_EQ(logo.speck_area, 1.0);
  EXPECT_EQ(logo.angle_deg, 45.0);
  EXPECT_EQ(logo.spacing_mm, 0.4);
  EXPECT_TRUE(logo.leave_background && logo.turn_per_colour && logo.satin_narrow_bands && logo.blended_gradients);
  EXPECT_FALSE(logo.outline_darkest || logo.smooth_joins || logo.border_kind);
  EXPECT_EQ(logo.patch_mode, PatchMode::Auto);

  AutoOpts line = AutoOpts::for_preset(Preset::LineArt);
  EXPECT_FALSE(line.blended_gradients);
  line.blended_gradients = true;
  line.preset = Preset::Logo;
  // Whole-object equality after undoing the two known differences also catches a field that line
  // art changes by accident.
  EXPECT_EQ(line, logo);  // line art differs from the logo only in blended gradients

  const AutoOpts photo = AutoOpts::for_preset(Preset::Photo);
  EXPECT_TRUE(photo.leave_background);  // the paper round a photo's subject stays unsewn
  EXPECT_FALSE(photo.satin_narrow_bands);
  EXPECT_FALSE(photo.blended_gradients);
  EXPECT_TRUE(photo.turn_per_colour);
  EXPECT_EQ(photo.patch_mode, PatchMode::Off);
  EXPECT_EQ(photo.spacing_mm, 0.42);
  EXPECT_EQ(photo.preset, Preset::Photo);
}

TEST(AutoOpts, NamesAndWords) {
  EXPECT_EQ(label(Preset::LineArt), "Line art");
  EXPECT_EQ(word(Preset::LineArt), "line-art");
  // Words must survive the round trip through preset_from_word; labels needn't, as the capitalised
  // "Logo" below is refused.
  for (Preset p : {Preset::Logo, Preset::LineArt, Preset::Photo}) EXPECT_EQ(preset_from_word(word(p)), p);
  EXPECT_FALSE(preset_from_word("Logo"));
  EXPECT_EQ(label(RegionKind::Satin), "Satin");
  EXPECT_EQ(label(RegionKind::Satin, true), "Fill with satin arms");
  EXPECT_EQ(label(RegionKind::Skip), "Don't sew");
  // Pins the numeric value, so inserting or reordering kinds before Skip fails here.
  EXPECT_EQ(static_cast<int>(RegionKind::Skip), 3);
  // The reason goes in without a full stop; the note adds the prefix and the stop.
  EXPECT_EQ(not_patch_note("there's no artwork"), "Not sewn as a patch: there's no artwork.");
}

TEST(Subject, EqualityBySharingOrBytes) {
  const Subject a = Subject::make({3, 2, {0, 255, 0, 255, 0, 255}});
  const Subject same = a;
  const Subject copy = Subject::make({3, 2, {0, 255, 0, 255, 0, 255}});
  const Subject byte = Subject::make({3, 2, {0, 255, 0, 255, 0, 254}});
  // Same six bytes as a but 2 x 3 instead of 3 x 2, so comparing bytes alone would wrongly call
  // them equal.
  const Subject shape = Subject::make({2, 3, {0, 255, 0, 255, 0, 255}});
  EXPECT_EQ(a, same);
  EXPECT_EQ(a, copy);
  EXPECT_NE(a, byte);
  EXPECT_NE(a, shape);
  // Cloning options shares the mask instead of copying it.
  AutoOpts o;
  o.subject_mask = a;
  const AutoOpts clone = o;
  // Compares addresses, since equal contents would also pass for a deep copy.
  EXPECT_EQ(clone.subject_mask->mask.get(), a.mask.get());
}

TEST(AutoOpts, OutsideLimits) {
  struct Case {
    std::optional<std::uint32_t> colours;
    double width_mm;
    double max_px_per_mm;
    std::uint32_t w, h;
    std::string message;  // empty: accepted
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {256, 90.0, 12.0, 1000, 1000, ""},
      {257, 90.0, 12.0, 1000, 1000, "At most 256 thread colours can be kept, not 257."},
      {100000, 90.0, 12.0, 1000, 1000, "At most 256 thread colours can be kept, not 100000."},
      {{}, nan, 12.0, 1000, 1000, "The width must be a positive number of millimetres."},
      {{}, -1.0, 12.0, 1000, 1000, "The width must be a positive number of millimetres."},
      {{}, 90.0, std::numeric_limits<double>::infinity(), 1000, 1000,
       "The working resolution must be a positive number of pixels per millimetre."},
      // --width 1e9 on a small image: 6 px/mm across a billion millimetres.
      {{}, 1e9, 12.0, 100, 100,
       "The artwork would be analysed at 6000000000 x 6000000000 pixels, more than the limit of 64 million; "
       "choose a smaller width or resolution."},
      // A huge resolution cap on a big image: the image's own 1000 px/mm.
      {{}, 10.0, 1e6, 10000, 10000,
       "The artwork would be analysed at 10000 x 10000 pixels, more than the limit of 64 million; "
       "choose a smaller width or resolution."},
      // 8000 x 8000 at 12 px/mm is exactly 64 million pixels.
      {{}, 8000.0 / 12.0, 12.0, 8000, 8000, ""},
  };
  // The grid size follows from width times resolution. A 10000-pixel image over 10 mm has 1000
  // px/mm, under its cap of 1e6, giving 10000 cells a side. The 1e9 mm case is counted at 6 px/mm
  // although its image has far fewer, giving 6e9 a side, a product that needs more than 64 bits.
  // The last case lands exactly on the limit and is accepted.
  for (const Case& c : cases) {
    AutoOpts o;
    o.colours = c.colours;
    o.width_mm = c.width_mm;
    o.max_px_per_mm = c.max_px_per_mm;
    const Status s = check_outside(o, c.w, c.h);
    if (c.message.empty()) {
      // The streamed message is evaluated only if the expectation fails, so error() isn't called
      // on a success.
      EXPECT_TRUE(s) << s.error().message;
    } else {
      // ASSERT rather than EXPECT: it leaves the test before error() is read from a status that
      // holds none.
      ASSERT_FALSE(s);
      EXPECT_EQ(s.error().message, c.message);
    }
  }
}

// The scale comes from the width alone and serves both axes; the artwork's middle lands on the
// centre. For x = 0 that is 5 + (0 - 100) * 0.5 = -45. In the 0 x 0 case the width becomes 1, so a
// pixel is 100 mm and x = 1 gives 5 + (1 - 0.5) * 100 = 55, while y stays at -3.
TEST(AutoOpts, ArtworkToDesign) {
  AutoOpts o;
  o.width_mm = 100.0;
  o.centre = {5.0, -3.0};
  // 200 x 100 pixels at 0.5 mm a pixel, centred on (5, -3).
  EXPECT_EQ(artwork_to_design({0, 0}, 200, 100, o), (Pt{-45.0, -28.0}));
  // The opposite corner: together the two span 100 x 50 mm, keeping the aspect ratio, with y
  // growing in the same direction as pixel rows.
  EXPECT_EQ(artwork_to_design({200, 100}, 200, 100, o), (Pt{55.0, 22.0}));
  // A width of 0 pixels counts as 1.
  EXPECT_EQ(artwork_to_design({1, 0}, 0, 0, o), (Pt{5.0 + 50.0, -3.0}));
}

}  // namespace
}  // namespace tavelo::autodigitize
