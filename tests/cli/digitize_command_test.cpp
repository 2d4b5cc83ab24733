/*
 * Follows the digitize command through its text stages: option values are parsed into sizes and
 * colours, a whole argument list becomes a DigitizeRequest, and a result with its pattern becomes
 * the printed report. The parsers and the request builder return either a value or an error with a
 * message, and the refusals are compared word for word. One message helper serves both the direct
 * size test and the request test, which holds the two routes to the same sentence. The reports run
 * on a small hand-made pattern, not on digitized artwork.
 */
#include "cli/digitize_command.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tavelo {
namespace digitize_command_test {
namespace {

using Args = std::vector<std::string>;

// Puts the refused text in unchanged, so a parser that trimmed or lowercased the value before
// quoting it would fail the comparison.
std::string size_message(std::string_view text) {
  return "--size takes a width, or width x height, in mm or inches (\"101.6\", \"4x2.5in\"), not \"" +
         std::string(text) + "\"";
}

TEST(ParseSize, ReadsWidthsHeightsAndUnits) {
  struct Case {
    std::string text;
    double width;
    // Absent when the text gives a width alone; it is not zero and not a copy of the width.
    std::optional<double> height;
  };
  // A unit at the end applies to both numbers: 4x2.5in is 4 * 25.4 = 101.6 by 2.5 * 25.4 = 63.5.
  // Without a unit the numbers are millimetres. The separator may be x, X or the multiplication
  // sign, and blanks around the numbers and the unit are accepted.
  const Case cases[] = {
      {"4x2.5in", 101.6, 63.5}, {"100", 100.0, std::nullopt}, {" 80 mm ", 80.0, std::nullopt},
      {"4X3", 4.0, 3.0},        {"4\u00d73", 4.0, 3.0},       {"4 x 3 mm", 4.0, 3.0},
      {"2in", 50.8, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto size = parse_size(c.text);
    ASSERT_TRUE(size) << c.text << ": " << size.error().message;
    EXPECT_NEAR(size->width, c.width, 1e-9) << c.text;
    // Stops on a mismatch, so the dereference of size->height below is reached only when both
    // heights are present.
    ASSERT_EQ(size->height.has_value(), c.height.has_value()) << c.text;
    if (c.height) {
      EXPECT_NEAR(*size->height, *c.height, 1e-9) << c.text;
    }
  }
}

TEST(ParseSize, RefusesQuotingTheValueAsWritten) {
  // Zero, negative and non-finite sizes are refused like malformed text, and one bad half spoils
  // the whole value: 4x and 4x0 do not fall back to a width of 4. The unit is case-sensitive
  // although the separator is not, so 4IN fails while 4X3 reads. The entries with outer blanks
  // check that the message keeps them.
  for (const std::string text : {"4x3x2", "0", "-5", "4IN", "4x", "", "inf", " nan ", "4x0", "x3", " 4 x y "}) {
    const auto size = parse_size(text);
    ASSERT_FALSE(size) << text;
    EXPECT_EQ(size.error().message, size_message(text));
  }
}

TEST(ParseDropColours, ReadsHexPiecesInOrder) {
  struct Case {
    std::string text;
    std::vector<Rgb> colours;
  };
  // A piece is read as one hexadecimal number whose low 24 bits are the colour, so its length is
  // not fixed: fff is 0x000fff, which gives 0, 15, 255 and not the shorthand for white, and
  // 1ff0000 loses its leading 1. One or two # signs in front are dropped, and a single + is
  // accepted.
  const Case cases[] = {
      {"#ffffff,000000", {{255, 255, 255}, {0, 0, 0}}},
      {"1ff0000", {{255, 0, 0}}},
      {"##00ff00", {{0, 255, 0}}},
      {"+ff", {{0, 0, 255}}},
      {"fff", {{0, 15, 255}}},
      {"ffffffff", {{255, 255, 255}}},
  };
  for (const Case& c : cases) {
    const auto colours = parse_drop_colours(c.text);
    ASSERT_TRUE(colours) << c.text << ": " << colours.error().message;
    EXPECT_EQ(*colours, c.colours) << c.text;
  }
}

TEST(ParseDropColours, RefusesAPieceQuotingItAsWritten) {
  struct Case {
    std::string text;
    // The part between commas that the message must quote, not the whole option text.
    std::string piece;
  };
  // An empty piece is an error, so a trailing comma is refused. 100000000 needs 33 bits, while
  // ffffffff in the test above still fits in 32. Blanks are not trimmed as they are for sizes, and
  // the quoted piece keeps its # sign.
  const Case cases[] = {
      {"ffffff,", ""},   {" ffffff", " ffffff"}, {"+", "+"},       {"zz", "zz"},         {"-1", "-1"},
      {"100000000", "100000000"}, {"ff,#zz", "#zz"}, {"++ff", "++ff"}, {"0xff", "0xff"},
  };
  for (const Case& c : cases) {
    const auto colours = parse_drop_colours(c.text);
    ASSERT_FALSE(colours) << c.text;
    EXPECT_EQ(colours.error().message, "--drop takes colours like ffffff, not \"" + c.piece + "\"");
  }
}

TEST(DigitizeRequest, StartsFromThePresetAndAppliesEachOption) {
  using autodigitize::AutoOpts;
  using autodigitize::PatchMode;
  using autodigitize::Preset;
  // Puts the command word and both paths in front, so a check names only the options it is about.
  // A refusal is recorded with EXPECT_TRUE, since ASSERT_TRUE cannot be used in a lambda that
  // returns a value, and a default request is returned so that the empty result is never
  // dereferenced.
  const auto request = [](Args args) {
    args.insert(args.begin(), {"digitize", "in.png", "out.dst"});
    auto made = digitize_request(args);
    EXPECT_TRUE(made) << made.error().message;
    return made ? *made : DigitizeRequest{};
  };

  // With no options the request equals the logo preset, which makes that the default.
  const AutoOpts logo = request({}).opts;
  EXPECT_EQ(logo, AutoOpts::for_preset(Preset::Logo));
  EXPECT_EQ(logo.width_mm, 90.0);
  EXPECT_TRUE(logo.leave_background);
  EXPECT_EQ(logo.patch_mode, PatchMode::Auto);
  // Two spellings of one preset, compared as whole option sets.
  EXPECT_EQ(request({"--preset", "lineart"}).opts, request({"--preset", "line-art"}).opts);
  EXPECT_FALSE(request({"--preset", "line-art"}).opts.blended_gradients);
  const AutoOpts photo = request({"--preset", "photo"}).opts;
  EXPECT_EQ(photo.spacing_mm, 0.42);
  EXPECT_TRUE(photo.leave_background);
  EXPECT_EQ(photo.patch_mode, PatchMode::Auto);  // the command's --patch default holds

  // The count is truncated and stops at zero: 2.9 gives 2 and -3 gives 0. Text that is not a
  // number leaves the count unset instead of refusing the command, unlike a bad --size.
  EXPECT_EQ(request({"--colors", "2.9"}).opts.colours, 2u);
  EXPECT_EQ(request({"--colors", "-3"}).opts.colours, 0u);
  EXPECT_EQ(request({"--colors", "x"}).opts.colours, std::nullopt);
  // --size wins over --width even when --width comes later in the list.
  EXPECT_EQ(request({"--size", "80", "--width", "60"}).opts.width_mm, 80.0);
  EXPECT_EQ(request({"--width", "60"}).opts.width_mm, 60.0);

  // Many options at once, to show that they do not disturb one another. The width of 4x2in goes
  // into opts, while the height stays beside opts in the request.
  const DigitizeRequest all = request({"--spacing", "0.5", "--angle", "30", "--underlap", "0.2", "--fabric",
                                       "Denim / canvas", "--keep-background", "--smooth-joins", "--patch", "on", "--border",
                                       "merrow", "--size", "4x2in", "--drop", "ffffff,#000000"});
  EXPECT_EQ(all.opts.spacing_mm, 0.5);
  EXPECT_EQ(all.opts.angle_deg, 30.0);
  EXPECT_EQ(all.opts.underlap, 0.2);
  EXPECT_EQ(all.opts.fabric, "Denim / canvas");
  // The option has the opposite sense to the field: --keep-background clears leave_background,
  // which the presets checked above set.
  EXPECT_FALSE(all.opts.leave_background);
  EXPECT_TRUE(all.opts.smooth_joins);
  EXPECT_EQ(all.opts.patch_mode, PatchMode::On);
  EXPECT_EQ(all.opts.border_kind, design::params::MerrowLook::Rope);
  EXPECT_NEAR(all.opts.width_mm, 101.6, 1e-9);
  ASSERT_TRUE(all.height);
  EXPECT_NEAR(*all.height, 50.8, 1e-9);
  EXPECT_EQ(all.opts.drop_colours, (std::vector<Rgb>{{255, 255, 255}, {0, 0, 0}}));
  // Satin is stored as an absent border_kind, whereas merrow above stores MerrowLook::Rope.
  EXPECT_EQ(request({"--border", "satin"}).opts.border_kind, std::nullopt);
  EXPECT_EQ(request({"--patch", "off"}).opts.patch_mode, PatchMode::Off);
}

TEST(DigitizeRequest, RefusesUnknownWordsWithOneSentence) {
  struct Case {
    Args args;
    std::string message;
  };
  // Preset and fabric words are matched with their case, so Logo and denim are refused. Errors
  // from the size and colour parsers come through unchanged, here for the empty piece after the
  // comma in "fff,".
  const Case cases[] = {
      {{"--preset", "Logo"}, "unknown preset \"Logo\" (logo, line-art or photo)"},
      {{"--patch", "maybe"}, "--patch takes auto, on or off, not \"maybe\""},
      {{"--border", "rope"}, "--border takes satin or merrow, not \"rope\""},
      {{"--size", "4IN"}, size_message("4IN")},
      {{"--drop", "fff,"}, "--drop takes colours like ffffff, not \"\""},
      // The digitizer knows the built-in fabric presets by their exact names.
      {{"--fabric", "denim"},
       "--fabric takes \"Woven cotton\", \"Twill / cap front\", \"Knit polo\", \"Fleece / towel\", \"Denim / canvas\", "
       "\"Patch twill\" or \"Performance stretch\", not \"denim\""},
  };
  for (const Case& c : cases) {
    Args args{"digitize", "in.png", "out.dst"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto made = digitize_request(args);
    ASSERT_FALSE(made) << c.message;
    EXPECT_EQ(made.error().message, c.message);
  }
}

// Makes a pattern with known totals: three stitches, one trim and two colour blocks. Coordinates
// are tenths of a millimetre, so x from -100 to 200 is 30.0 mm wide and a height of 509 reads as
// 50.9 mm. Pass at least 10, or the last stitch at y = 10 sets the height instead.
pattern::Pattern small_pattern(std::int32_t height_01mm) {
  using pattern::Cmd;
  pattern::Pattern pattern;
  pattern.stitches = {{0, 0, Cmd::Jump},     {-100, 0, Cmd::Stitch}, {200, height_01mm, Cmd::Stitch},
                      {200, height_01mm, Cmd::Trim}, {900, 900, Cmd::ColorChange}, {50, 10, Cmd::Stitch},
                      {50, 10, Cmd::End}};
  pattern.colours = {{Rgb{200, 30, 40}, "Red"}, {Rgb{20, 60, 160}, "Blue"}};
  // One thread index for each colour block; equal indices count as one colour in the report.
  pattern.threads = {0, 1};
  return pattern;
}

TEST(DigitizeReport, PrintsNotesTheHeightNoteAndTheSummary) {
  autodigitize::AutoResult result;
  result.objects = 3;
  result.notes = {"Two colours were merged."};
  // Only stitches and jumps count for the extents: the colour change at (900, 900) does not.
  EXPECT_EQ(digitize_report(result, small_pattern(509), "out.dst", std::nullopt),
            "note: Two colours were merged.\n"
            "3 objects, 2 colours, 3 stitches, 1 trim, 30.0\u00d750.9 mm \u2192 out.dst\n");
  // 50.9 mm is 0.9 mm off the 50.0 asked for and adds no note, while 51.1 mm below is 1.1 mm off
  // and does.
  EXPECT_EQ(digitize_report(result, small_pattern(509), "out.dst", 50.0),
            digitize_report(result, small_pattern(509), "out.dst", std::nullopt));
  EXPECT_EQ(digitize_report({}, small_pattern(511), "a/b.png", 50.0),
            "note: the height follows the artwork: 51.1 mm, not the 50.0 mm asked for.\n"
            "0 objects, 2 colours, 3 stitches, 1 trim, 30.0\u00d751.1 mm \u2192 a/b.png\n");
  // With no stitches there is nothing to measure, and the extents must still read 0.0.
  EXPECT_EQ(digitize_report({}, pattern::Pattern{}, "e.dst", std::nullopt),
            "0 objects, 0 colours, 0 stitches, 0 trims, 0.0\u00d70.0 mm \u2192 e.dst\n");
  // Each count is singular for exactly one: a one-thread line drawing read "1 colours".
  pattern::Pattern one;
  one.stitches = {{0, 0, pattern::Cmd::Stitch}, {0, 0, pattern::Cmd::End}};
  one.colours = {{Rgb{0, 0, 0}, "Black"}};
  one.threads = {0};
  autodigitize::AutoResult single;
  single.objects = 1;
  EXPECT_EQ(digitize_report(single, one, "one.dst", std::nullopt),
            "1 object, 1 colour, 1 stitch, 0 trims, 0.0\u00d70.0 mm \u2192 one.dst\n");
  // Colours count threads, not colour blocks: one thread sewn in two blocks is one colour,
  // also for a pattern that names its blocks' colours only.
  pattern::Pattern again = small_pattern(509);
  // Colours are counted by distinct index, so two blocks on thread 4 read as one colour, and the
  // block count is added because it differs.
  again.threads = {4, 4};
  EXPECT_EQ(digitize_report(result, again, "out.dst", std::nullopt),
            "note: Two colours were merged.\n"
            "3 objects, 1 colour in 2 blocks, 3 stitches, 1 trim, 30.0\u00d750.9 mm \u2192 out.dst\n");
  // Without indices the blocks' own colours are compared. Both blocks now hold the same entry, so
  // the report must equal the one for a shared index.
  again.threads.clear();
  again.colours[1] = again.colours[0];
  EXPECT_EQ(digitize_report(result, again, "out.dst", std::nullopt),
            digitize_report(result, [&] {
              pattern::Pattern p = small_pattern(509);
              p.threads = {4, 4};
              return p;
            }(), "out.dst", std::nullopt));
}

}  // namespace
}  // namespace digitize_command_test
}  // namespace tavelo
