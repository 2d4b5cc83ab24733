/*
 * Checks the files written for a design: the figures of the expect JSON, the summary line, what
 * happens when a write fails, and the full output of all samples against stored copies. The small
 * tests build stitch lists by hand, with coordinates in tenths of a millimetre. The corpus test
 * writes every bundle into a scratch folder, brings each file into a comparable form with
 * golden_form and compares it with its golden copy, or rewrites the copies when updating. The last
 * tests check two formats more deeply: needle selection in the stored DSB files and thread choice
 * in JEF.
 */
#include "cli/bundle.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include <fmt/format.h>
#include <stb_image.h>

#include "samples/fixtures.hpp"
#include "design/design.hpp"
#include "formats/charts.hpp"
#include "formats/formats.hpp"
#include "lettering/lettering.hpp"
#include "stitch/plan/plan.hpp"
#include "stitch/stitch.hpp"
#include "support/golden.hpp"
#include "support/scratch.hpp"

namespace tavelo {
namespace {

using pattern::Cmd;
using pattern::Pattern;
using pattern::Stitch;

Pattern pattern_of(std::initializer_list<Stitch> records) {
  Pattern p;
  p.stitches = records;
  return p;
}

// These limits describe an empty box: with the minimum at the top of the range and the maximum at
// the bottom, the first stitch replaces both.
constexpr std::int32_t int_max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t int_min = std::numeric_limits<std::int32_t>::min();

TEST(ExpectedFigures, CountsBoundsAndStepsOfTheConvertedList) {
  const design::Design d = design::Design::make_default();
  struct Case {
    const char* what;
    Pattern list;
    std::array<std::int32_t, 4> bounds, stitch_bounds;
    std::array<std::int32_t, 2> end;
    // The largest step along one axis, not the straight distance. It is 64 bits wide because a
    // step between the int32 limits is 4294967295.
    std::int64_t max_move;
    std::uint64_t records, stitches, jumps, trims, color_changes;
  };
  // The first step is measured from the origin, so a lone End at (5, 6) gives a move of 6 while
  // end and bounds stay at zero. In the jump case the steps are 20 and then 25. The trim case
  // lists 6 commands but counts 8 records, since the trim takes three, and its largest step is
  // from 1 to -40, that is 41.
  const Case cases[] = {
      {"empty", {}, {0, 0, 0, 0}, {int_max, int_max, int_min, int_min}, {0, 0}, 0, 0, 0, 0, 0, 0},
      {"only the end", pattern_of({{5, 6, Cmd::End}}), {0, 0, 0, 0}, {int_max, int_max, int_min, int_min}, {0, 0}, 6,
       1, 0, 0, 0, 0},
      {"only jumps", pattern_of({{10, -20, Cmd::Jump}, {30, 5, Cmd::Jump}, {30, 5, Cmd::End}}), {10, -20, 30, 5},
       {int_max, int_max, int_min, int_min}, {30, 5}, 25, 3, 0, 2, 0, 0},
      {"a trim counts three",
       pattern_of({{1, 1, Cmd::Stitch}, {1, 1, Cmd::Trim}, {-40, 3, Cmd::Jump}, {-40, 3, Cmd::Stitch},
                   {-40, 3, Cmd::ColorChange}, {-40, 3, Cmd::End}}),
       {-40, 1, 1, 3}, {-40, 1, 1, 3}, {-40, 3}, 41, 8, 2, 1, 1, 1},
      {"steps across the int32 range",
       pattern_of({{int_min, 0, Cmd::Jump}, {int_max, 0, Cmd::Stitch}}), {int_min, 0, int_max, 0}, {int_max, 0, int_max, 0},
       {int_max, 0}, std::int64_t{int_max} - int_min, 2, 1, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Figures f = expected_figures(d, c.list, c.list, {});
    EXPECT_EQ(f.bounds, c.bounds);
    EXPECT_EQ(f.stitch_bounds, c.stitch_bounds);
    EXPECT_EQ(f.end, c.end);
    EXPECT_EQ(f.max_move, c.max_move);
    EXPECT_EQ(f.records, c.records);
    // One more than the list, with no widening for trims: the trim case gives 7 here against 8
    // records.
    EXPECT_EQ(f.dsb_records, c.list.stitches.size() + 1);
    EXPECT_EQ(f.stitches, c.stitches);
    EXPECT_EQ(f.jumps, c.jumps);
    EXPECT_EQ(f.trims, c.trims);
    EXPECT_EQ(f.color_changes, c.color_changes);
  }
}

TEST(ExpectedFigures, PausesComeFromTheAssembledPlanAndColourChangesFromTheConvertedList) {
  const design::Design d = design::Design::make_default();
  Pattern plan = pattern_of({{0, 0, Cmd::Stitch}, {0, 0, Cmd::Stop}, {2, 0, Cmd::Stitch}, {2, 0, Cmd::ColorChange},
                             {4, 0, Cmd::Stitch}, {4, 0, Cmd::End}});
  // The note is attached to record 3, the colour change, and makes it a pause as well. Together
  // with the Stop that gives two pauses.
  plan.pause_notes.push_back({3, "add the felt"});
  // After the conversion a stop looks like any colour change, so the pauses have to be counted on
  // the plan before it.
  const Pattern converted = plan.stops_as_color_changes();
  const Figures f = expected_figures(d, plan, converted, {});
  EXPECT_EQ(f.pauses, plan.pauses().size());
  // The fixed number keeps the comparison above from passing when both sides are wrong in the same
  // way.
  EXPECT_EQ(f.pauses, 2u);
  EXPECT_EQ(f.color_changes, 2u);
}

TEST(ExpectJson, SortedKeysFractionsAndNoFinalLineBreak) {
  design::Design d = design::Design::make_default();
  d.name = "Tiny";
  d.hoop.width = 100.0;
  // JSON has no infinity, so the height must come out as null, while 100.0 keeps its fraction.
  d.hoop.height = std::numeric_limits<double>::infinity();
  // The trim at x = 7 moves the end point and gives the largest step, 12, but does not widen the
  // bounds, which hold the stitch alone. The End at y = 9 changes neither the end point nor the
  // bounds.
  const Pattern list = pattern_of({{-5, 2, Cmd::Stitch}, {7, 2, Cmd::Trim}, {7, 9, Cmd::End}});
  // The needles are 8-bit values and must be written as numbers, not as characters.
  const std::uint8_t needles[] = {1, 2};
  const std::string text = expect_json(expected_figures(d, list, list, needles), "tiny");
  const std::string want = R"({
  "bounds_01mm": [
    -5,
    2,
    -5,
    2
  ],
  "color_changes": 0,
  "dsb": {
    "file": "tiny.dsb",
    "records": 4
  },
  "end_01mm": [
    7,
    2
  ],
  "file": "tiny.dst",
  "hoop_mm": [
    100.0,
    null
  ],
  "jumps": 0,
  "max_move_01mm": 12,
  "name": "Tiny",
  "needles": [
    1,
    2
  ],
  "pauses": 0,
  "records": 5,
  "stitch_bounds_01mm": [
    -5,
    2,
    -5,
    2
  ],
  "stitches": 1,
  "trims": 1
})";
  EXPECT_EQ(text, want);
}

TEST(SummaryLine, SingularOnlyForExactlyOne) {
  EXPECT_EQ(count_phrase(0, "pause", "pauses"), "0 pauses");
  EXPECT_EQ(count_phrase(1, "stitch", "stitches"), "1 stitch");
  EXPECT_EQ(count_phrase(2, "trim", "trims"), "2 trims");
  EXPECT_EQ(count_phrase(1, "colour block", "colour blocks"), "1 colour block");
  Figures f;
  f.stitches = 1;
  f.trims = 2;
  // Width is 200 - (-105) = 305 tenths, printed as 30.5 mm; height is 251 tenths, 25.1 mm.
  f.bounds = {-105, 0, 200, 251};
  EXPECT_EQ(summary_line("x", f, 1), "x: 1 stitch, 1 colour block, 2 trims, 0 pauses, 30.5 × 25.1 mm");
  EXPECT_EQ(bundle_path("out", "routed-logo", "worksheet.html"), std::filesystem::path("out/routed-logo.worksheet.html"));
}

TEST(ExportBundle, AFailingWriteEndsTheBundleWithItsMessage) {
  test_support::Scratch scratch;
  lettering::FontCache fonts;
  const auto design = samples::build("fills-with-holes", fonts);
  ASSERT_TRUE(design);
  // A folder where the DST goes: the design file is written, then the first machine file fails.
  std::filesystem::create_directories(scratch / "fills-with-holes.dst");
  const auto result = export_bundle(*design, "fills-with-holes", scratch.path(), {"test", {}});
  ASSERT_FALSE(result);
  EXPECT_NE(result.error().message.find("fills-with-holes.dst"), std::string::npos) << result.error().message;
  // Files written before the failure stay where they are; nothing is rolled back. The picture and
  // the JSON, which come after the machine files, are not started.
  EXPECT_TRUE(std::filesystem::exists(scratch / "fills-with-holes.tavel"));
  EXPECT_FALSE(std::filesystem::exists(scratch / "fills-with-holes.png"));
  EXPECT_FALSE(std::filesystem::exists(scratch / "fills-with-holes.expect.json"));
}

// ---- the regression corpus: every sample's files against the copies kept in tests/data ----

const std::filesystem::path golden_dir = std::filesystem::path(TAVELO_TEST_DATA_DIR) / "cli" / "fixtures";

// A fixed day for the worksheet and the one version the design files name.
BundleOptions golden_options() {
  using namespace std::chrono;
  const sys_days day = year{2026} / January / 15;
  // Noon UTC keeps the worksheet's date on the same day in time zones less than twelve hours away.
  // The lambda copies the day because it is called after this function has returned.
  return {"golden", [day] { return system_clock::time_point(day) + hours{12}; }};
}

// The decoded image as its size and a 64-bit FNV-1a hash of its RGBA pixels: images
// are compared by what they show, and the corpus stays small.
std::string pixel_summary(const std::string& png) {
  int width = 0, height = 0, channels = 0;
  // The final 4 asks for RGBA whatever the file holds, so the byte count below is correct for
  // every picture; channels receives the file's own number and is not used.
  unsigned char* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png.data()), static_cast<int>(png.size()),
                                              &width, &height, &channels, 4);
  // The text matches no stored summary of a real picture, so a broken PNG shows up as a difference
  // and not as a crash.
  if (data == nullptr) return "not a PNG\n";
  std::uint64_t hash = 0xcbf29ce484222325u;
  const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  // The byte is mixed in before the multiplication, as FNV-1a requires, and the unsigned product
  // wraps at 64 bits.
  for (std::size_t i = 0; i < n; ++i) hash = (hash ^ data[i]) * 0x100000001b3u;
  stbi_image_free(data);
  return fmt::format("{} x {} pixels, RGBA FNV-1a {:016x}\n", width, height, hash);
}

// The worksheet without its embedded preview, which the PNG's own comparison covers.
std::string without_embedded_image(std::string html) {
  constexpr std::string_view marker = "data:image/png;base64,";
  const std::size_t at = html.find(marker);
  if (at == std::string::npos) return html;
  const std::size_t from = at + marker.size();
  std::size_t to = from;
  // The scan runs over the base64 alphabet and stops at the first other character, such as the
  // closing quote. The cast is needed because isalnum is undefined for negative char values.
  while (to < html.size() && (std::isalnum(static_cast<unsigned char>(html[to])) != 0 || html[to] == '+' ||
                              html[to] == '/' || html[to] == '='))
    ++to;
  html.replace(from, to - from, "(the preview)");
  return html;
}

// The name and the content a written file is kept as in the corpus.
std::pair<std::string, std::string> golden_form(const std::filesystem::path& file) {
  const std::string name = file.filename().string();
  const std::string bytes = test_support::read_file(file);
  // Only the pixels count for a picture, so a different compression of the same image still
  // matches. The name becomes, for example, x.png.pixels.
  if (file.extension() == ".png") return {name + ".pixels", pixel_summary(bytes)};
  if (name.ends_with(".worksheet.html")) return {name, without_embedded_image(bytes)};
  return {name, bytes};
}

// With TAVELO_UPDATE_GOLDEN set, the goldens are rewritten from this run instead; a
// deliberate change to stitch generation, planning or the formats is committed that way.
bool updating() { return std::getenv("TAVELO_UPDATE_GOLDEN") != nullptr; }

TEST(FixturesCorpus, EveryBundleMatchesItsGoldenCopies) {
  test_support::Scratch scratch;
  std::string summaries;
  {
    std::string path = (scratch / "summary.txt").string();
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    // The status is kept and checked only after fclose, so the file is closed on failure too, and
    // the buffered text is on disk before it is read back.
    const Status done = write_fixtures((scratch / "out").string(), out, golden_options());
    std::fclose(out);
    ASSERT_TRUE(done) << done.error().message;
    summaries = test_support::read_file(path);
  }
  std::vector<std::filesystem::path> written;
  for (const auto& entry : std::filesystem::directory_iterator(scratch / "out")) written.push_back(entry.path());
  // A directory iterator gives no particular order; sorting makes the list of names comparable.
  std::ranges::sort(written);
  if (updating()) {
    // The whole folder goes first, so copies of files that are no longer written do not stay
    // behind.
    std::filesystem::remove_all(golden_dir);
    test_support::write_file(golden_dir / "summary.txt", summaries);
    for (const auto& file : written) {
      const auto [name, content] = golden_form(file);
      test_support::write_file(golden_dir / name, content);
    }
    // Ends the test here and marks it as skipped, so an updating run is not mistaken for a passed
    // comparison.
    GTEST_SKIP() << "golden copies rewritten in " << golden_dir;
  }

  test_support::expect_golden(summaries, golden_dir / "summary.txt");
  std::vector<std::string> kept, names;
  // The .actual files are by-products of earlier failures, and the summary is compared on its own;
  // neither belongs to a bundle.
  for (const auto& entry : std::filesystem::directory_iterator(golden_dir))
    if (entry.path().extension() != ".actual" && entry.path().filename() != "summary.txt")
      kept.push_back(entry.path().filename().string());
  std::ranges::sort(kept);
  for (const auto& file : written) {
    const auto [name, content] = golden_form(file);
    names.push_back(name);
    const std::filesystem::path golden = golden_dir / name;
    test_support::expect_golden(content, golden);
    // A changed picture is kept beside its summary so that it can be looked at.
    if (file.extension() == ".png" && content != test_support::read_file(golden))
      test_support::write_file(golden.string() + ".png.actual", test_support::read_file(file));
  }
  // This works in both directions: a new file without a copy and a copy whose file is no longer
  // written both make the lists differ.
  EXPECT_EQ(names, kept) << "the bundles hold other files than the golden copies";
}

// The needle of every sequence row of a worksheet, in order: each row's first number cell.
std::vector<int> sheet_needles(const std::string& html) {
  std::vector<int> out;
  // If the heading is missing, every later search gives npos, the loop does not start and the
  // result is empty, which the caller rejects.
  const std::size_t from = html.find("<h2>Sewing sequence and needles</h2>");
  const std::size_t to = html.find("</table>", from);
  for (std::size_t row = html.find("\n<tr", from); row < to; row = html.find("\n<tr", row + 1)) {
    const std::size_t cell = html.find("<td class=n>", row);
    // The 12 is the length of the cell's opening tag, and atoi stops at the first character after
    // the digits.
    if (cell < to) out.push_back(std::atoi(html.c_str() + cell + 12));
  }
  return out;
}

TEST(FixturesCorpus, EveryDsbSelectsTheNeedlesItsWorksheetLists) {
  for (const std::string_view id : {"stitch-sampler", "curved-satin-text", "fills-with-holes", "compensated-overlaps",
                                    "bordered-patch", "precut-applique", "routed-logo", "personalized-grid",
                                    "faux-merrow-patch"}) {
    // Both files are the stored copies, so this checks the corpus itself and not a fresh export.
    const std::string dsb = test_support::read_file(golden_dir / fmt::format("{}.dsb", id));
    std::vector<int> needles;
    // The stitch data starts after 512 bytes in records of three, and the first byte of each is
    // the control. Values 0xE8 to 0xF7 select needles 0 to 15, so 0xEA is needle 2.
    for (std::size_t i = 512; i + 3 <= dsb.size(); i += 3) {
      // char may be signed, and without the cast a byte such as 0xE8 would be negative and match
      // nothing.
      const auto control = static_cast<std::uint8_t>(dsb[i]);
      if (control >= 0xE8 && control <= 0xF7) needles.push_back(control - 0xE8);
    }
    const std::vector<int> listed = sheet_needles(test_support::read_file(golden_dir / fmt::format("{}.worksheet.html", id)));
    // Two empty lists would compare as equal, so the worksheet must list at least one needle.
    ASSERT_FALSE(listed.empty()) << id;
    EXPECT_EQ(needles, listed) << id;
  }
}

TEST(FixturesCorpus, JefThreadsChangeExactlyWhereTheColourChanges) {
  // A pause (a block of the same thread) keeps its Janome code; a block of another
  // colour never shares its neighbour's, even where both are nearest to one thread.
  lettering::FontCache fonts;
  // Counts the blocks that repeat a thread. Without the check at the end, the branch for them
  // might never run and the test would still pass.
  std::size_t repeats = 0;
  for (const std::string_view id : {"stitch-sampler", "curved-satin-text", "fills-with-holes", "compensated-overlaps",
                                    "bordered-patch", "precut-applique", "routed-logo", "personalized-grid",
                                    "faux-merrow-patch"}) {
    std::optional<design::Design> design = samples::build(id, fonts);
    ASSERT_TRUE(design) << id;
    stitch::ensure_cache(*design, fonts);
    Pattern plan;
    stitch::plan::assemble(plan, *design, design->sewing);
    const auto jef = formats::write(formats::Format::Jef, plan, "", {});
    ASSERT_TRUE(jef) << id;
    const auto read = formats::read(formats::Format::Jef, *jef);
    ASSERT_TRUE(read) << id;
    // With stops turned into colour changes there is one colour per block, pauses included, which
    // is also how the file that was read back lists them.
    const std::vector<pattern::Colour> blocks = plan.stops_as_color_changes().colours;
    ASSERT_EQ(read->colours.size(), blocks.size()) << id;
    for (std::size_t k = 0; k < blocks.size(); ++k) {
      const Rgb nearest = formats::charts::JANOME[formats::nearest_chart(formats::charts::JANOME, blocks[k].rgb)].rgb;
      if (k > 0 && blocks[k].rgb == blocks[k - 1].rgb) {
        ++repeats;
        EXPECT_EQ(read->colours[k], read->colours[k - 1]) << id << " block " << k;
        continue;
      }
      if (k > 0) {
        EXPECT_NE(read->colours[k], read->colours[k - 1]) << id << " block " << k;
      }
      // The nearest thread, unless the block before has it.
      if (k == 0 || read->colours[k - 1].rgb != nearest) {
        EXPECT_EQ(read->colours[k].rgb, nearest) << id << " block " << k;
      }
    }
  }
  EXPECT_GT(repeats, 0u);  // the samples' pauses
}

}  // namespace
}  // namespace tavelo
