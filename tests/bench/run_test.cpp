/*
 * Runs the whole bench on small folders made in the temporary directory and checks the report, the
 * files written and the errors. Most tests pass a Recorder in place of the real pipelines, so they
 * can check which runs were asked for, in what order and with or without a truth, without
 * digitizing anything. rows_of then reduces the report to the pipeline names per case. One test
 * gives no bench function and lets the real pipelines work on a drawn logo, and another checks how
 * assign_truth_colours recolours the blocks of a pattern.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include <stb_image_write.h>

#include "bench/bench.hpp"
#include "project/project.hpp"
#include "formats/formats.hpp"
#include "helpers.hpp"

namespace tavelo::bench {
namespace run_test {
namespace {

namespace fs = std::filesystem;
using namespace testing;

fs::path fresh_dir(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("tavelo-bench-run-" + name);
  // Files left by an earlier run would otherwise satisfy the checks for existing files or add
  // cases. Every test needs its own name, or tests running side by side would delete each other's
  // folder.
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// The temporary stream is destroyed at the end of the statement, so the file is complete on disk
// when the function returns.
void write_text(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

void write_art(const fs::path& path) {
  std::vector<std::uint8_t> px(16 * 16 * 4, 255);
  // Columns 5 to 10 lose their green and turn magenta; the rest stays opaque white.
  for (std::size_t i = 0; i < 16 * 16; ++i)
    if (i % 16 > 4 && i % 16 < 11) px[i * 4 + 1] = 0;
  // A failed ASSERT leaves just this helper, not the test that called it, and requires the
  // function to return void.
  ASSERT_NE(stbi_write_png(path.string().c_str(), 16, 16, 4, px.data(), 64), 0);
}

// Records every call and answers with a one-stitch result; the patch run finds a patch
// for cases whose name starts with "patch".
struct Recorder {
  std::vector<std::string> calls;
  // The returned function holds a pointer to this Recorder, so the Recorder must outlive every run
  // that uses it.
  BenchFn fn() {
    return [this](Pipeline p, const Case& c, const RgbaImage&, const Truth* truth, PatchMode mode) -> std::optional<Benched> {
      // The classic pipeline is logged as old whatever the mode; the mode only tells the two newer
      // runs apart.
      calls.push_back(c.name + (p == Pipeline::Classic ? " old" : mode == PatchMode::Auto ? " patch" : " new") +
                      (truth ? " truth" : ""));
      // Stands for a pipeline that fails. Only the classic run of this one case does, so its other
      // runs show that the bench carries on.
      if (c.name == "broken" && p == Pipeline::Classic) return std::nullopt;
      Benched b{Metrics{}, pattern_of({{Cmd::Stitch, {0, 0}}, {Cmd::Stitch, {2, 0}}, {Cmd::End, {2, 0}}}),
                design::Design::make_default()};
      b.metrics.time_s = 1.0;
      // Outside Auto mode is_patch stays empty. In Auto mode a false value makes the bench drop
      // the row although the run took place.
      if (mode == PatchMode::Auto) b.metrics.patch.is_patch = c.name.starts_with("patch");
      return b;
    };
  }
};

std::map<std::string, std::vector<std::string>> rows_of(const std::string& report) {
  std::map<std::string, std::vector<std::string>> out;
  std::size_t at = 0;
  int table = 0;
  while (at < report.size()) {
    const std::size_t end = report.find('\n', at);
    const std::string line = report.substr(at, end - at);
    at = end + 1;
    // Each separator line marks the start of a table's body, so rows are taken only while the
    // count is 1, in the general table.
    if (line.starts_with("|---")) ++table;
    // The patch table's header comes before its separator, while the count is still 1, and has to
    // be skipped by its text.
    if (table != 1 || !line.starts_with("| ") || line.starts_with("| Case")) continue;
    // For "| logo | old |", a is 6 and b is 12: the name is the 4 characters from 2, the pipeline
    // the 3 characters from 9. The comma in "new, patch" does no harm, as only " | " separates.
    const std::size_t a = line.find(" | ");
    const std::size_t b = line.find(" | ", a + 3);
    out[line.substr(2, a - 2)].push_back(line.substr(a + 3, b - a - 3));
  }
  return out;
}

TEST(Run, AnEmptyFolderGivesBothHeadersAndNoRows) {
  const fs::path dir = fresh_dir("empty");
  fs::create_directories(dir / "cases");
  Recorder rec;
  const auto text = run({dir / "cases", dir / "out" / "deeper", {}, std::nullopt, "1.0", rec.fn()});
  ASSERT_TRUE(text) << text.error().message;
  // No cases is not an error: the result is the same text as a report on an empty list.
  EXPECT_EQ(*text, report({}));
  EXPECT_TRUE(fs::is_directory(dir / "out" / "deeper"));
  EXPECT_TRUE(rec.calls.empty());
}

TEST(Run, RowsPerCaseInPathOrderWithFiles) {
  const fs::path dir = fresh_dir("rows");
  const fs::path cases = dir / "cases";
  fs::create_directories(cases);
  write_art(cases / "art.png");
  // The cases are written out of order on purpose; the expected calls below are sorted by path.
  // The picture in the same folder is not taken for a case.
  write_text(cases / "patch-b.json", R"({"artwork": "art.png", "width_mm": 16})");
  write_text(cases / "a-photo.json", R"({"artwork": "art.png", "width_mm": 16, "kind": "photo"})");
  write_text(cases / "broken.json", R"({"artwork": "art.png", "width_mm": 16})");
  const fs::path base = dir / "baseline";
  fs::create_directories(base);
  // A baseline design belongs to the case with the same file stem. It adds a fourth row to patch-b
  // without a call to the bench function.
  ASSERT_TRUE(project::save(design::Design::make_default(), base / "patch-b.tavel", "1.0"));
  Recorder rec;
  const fs::path out = dir / "out";
  const auto text = run({cases, out, {}, base, "1.0", rec.fn()});
  ASSERT_TRUE(text) << text.error().message;
  // The photo case gets no truth and no patch run. The patch run of broken is made, but it finds
  // no patch and so leaves neither a row nor a picture.
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"a-photo old", "a-photo new", "broken old truth", "broken new truth",
                                                 "broken patch truth", "patch-b old truth", "patch-b new truth",
                                                 "patch-b patch truth"}));
  const auto rows = rows_of(*text);
  EXPECT_EQ(rows.at("a-photo"), (std::vector<std::string>{"old", "new"}));
  // The failed classic run keeps its row, filled with dashes, so a failure stays visible in the
  // report.
  EXPECT_EQ(rows.at("broken"), (std::vector<std::string>{"old", "new"}));
  EXPECT_EQ(rows.at("patch-b"), (std::vector<std::string>{"old", "new", "new, patch", "baseline"}));
  EXPECT_TRUE(fs::exists(out / "a-photo.old.png"));
  EXPECT_TRUE(fs::exists(out / "a-photo.new.png"));
  EXPECT_FALSE(fs::exists(out / "broken.old.png"));  // the failed run writes no picture
  EXPECT_FALSE(fs::exists(out / "broken.patch.png"));
  EXPECT_TRUE(fs::exists(out / "patch-b.patch.png"));
  EXPECT_TRUE(project::load(out / "patch-b.patch.tavel"));
  EXPECT_NE(text->find("| broken | old | \u2013 / \u2013 |"), std::string::npos);
}

TEST(Run, FailuresStopTheRun) {
  const fs::path dir = fresh_dir("fail");
  const fs::path cases = dir / "cases";
  fs::create_directories(cases);
  write_art(cases / "art.png");
  write_text(cases / "one.json", R"({"artwork": "art.png", "width_mm": 16})");
  Recorder rec;

  // A baseline design that does not load.
  const fs::path base = dir / "baseline";
  fs::create_directories(base);
  write_text(base / "one.tavel", "not a design");
  EXPECT_FALSE(run({cases, dir / "out", {}, base, "1.0", rec.fn()}));

  // Artwork that cannot be decoded names the artwork as written.
  write_text(cases / "two.json", R"({"artwork": "missing.png", "width_mm": 16})");
  const auto art = run({cases, dir / "out", {}, std::nullopt, "1.0", rec.fn()});
  ASSERT_FALSE(art);
  // rfind with position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(art.error().message.rfind("missing.png: ", 0), 0u) << art.error().message;
  // Left in place, this case would make the later runs fail too, and they would no longer test
  // their own errors.
  fs::remove(cases / "two.json");

  // An incomplete reference package, and an output folder that cannot be made.
  const auto ref = run({cases, dir / "out", {dir / "no-package"}, std::nullopt, "1.0", rec.fn()});
  ASSERT_FALSE(ref);
  EXPECT_NE(ref.error().message.find("no-package"), std::string::npos);
  // A regular file cannot have a folder below it, so creating the output folder has to fail.
  write_text(dir / "file", "x");
  EXPECT_FALSE(run({cases, dir / "file" / "out", {}, std::nullopt, "1.0", rec.fn()}));
}

TEST(Run, TheCommercialRowReadsTheReferenceMachineFile) {
  const fs::path dir = fresh_dir("commercial");
  fs::create_directories(dir / "cases");
  const fs::path pkg = dir / "pkg";
  fs::create_directories(pkg);
  // The cases folder stays empty: name, artwork and machine file of this case all come from the
  // first reference edition and its package.
  write_art(pkg / std::string(reference_editions[0].artwork));
  // A DST of a few stitches, written by the program's own writer.
  const Pattern p = pattern_of({{Cmd::Stitch, {0, 0}}, {Cmd::Stitch, {5, 0}}, {Cmd::Stitch, {5, 5}}, {Cmd::End, {5, 5}}});
  const auto bytes = formats::write(formats::Format::Dst, p, "ref");
  ASSERT_TRUE(bytes);
  // Binary mode keeps line-break bytes in the machine file from being translated on Windows.
  std::ofstream(pkg / std::string(reference_editions[0].machine_file), std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
  Recorder rec;
  const auto text = run({dir / "cases", dir / "out", {pkg}, std::nullopt, "1.0", rec.fn()});
  ASSERT_TRUE(text) << text.error().message;
  const auto rows = rows_of(*text);
  EXPECT_EQ(rows.at(std::string(reference_editions[0].case_name)),
            (std::vector<std::string>{"old", "new", "commercial"}));
  EXPECT_TRUE(fs::exists(dir / "out" / (std::string(reference_editions[0].case_name) + ".commercial.png")));
}

TEST(AssignTruthColours, TheMostCommonLabelPerBlockAndTheLargerOnTies) {
  Truth t = flat_truth(20, 10, 1.0, 0, {{10, 10, 10}, {200, 0, 0}, {0, 0, 200}});
  // The origin is the middle of the image, so x in mm plus 10 is the column. The stitches at -8
  // and -7 fall on label 0, and the one at 2 falls on column 12, label 1.
  paint_columns(t, 10, 20, 1);
  // Block 0: two points on label 0, one on label 1. Block 1: one on 1, one on 2 (a tie).
  t.labels[4 * 20 + 15] = 2;  // stitch (5.5, 0) lands on pixel (15, 4)
  Pattern p = pattern_of({{Cmd::Stitch, {-8, 0}}, {Cmd::Stitch, {-7, 0}}, {Cmd::Stitch, {2, 0}},
                          {Cmd::ColorChange, {2, 0}}, {Cmd::Stitch, {2, 0}}, {Cmd::Stitch, {5.5, 0}},
                          {Cmd::ColorChange, {5, 0}}, {Cmd::Jump, {50, 50}}},
                         {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}});
  assign_truth_colours(p, t, {});
  EXPECT_EQ(p.colours[0].rgb, (Rgb{10, 10, 10}));
  // Labels 1 and 2 have one point each, and the larger label number wins.
  EXPECT_EQ(p.colours[1].rgb, (Rgb{0, 0, 200}));
  EXPECT_EQ(p.colours[2].rgb, (Rgb{3, 3, 3}));  // no counts: kept
}

}  // namespace
}  // namespace run_test
}  // namespace tavelo::bench

namespace tavelo::bench {
namespace run_test {
namespace {

// Artwork drawn here: a navy disc on a white field with a red bar, 96 x 64 pixels.
void write_logo(const fs::path& path) {
  std::vector<std::uint8_t> px(96 * 64 * 4, 255);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 96; ++x) {
      std::uint8_t* p = &px[static_cast<std::size_t>(y * 96 + x) * 4];
      // The disc has its centre at (30, 32) and a radius just under 20 pixels, so it ends at
      // column 49 and leaves white up to the bar at column 58.
      if ((x - 30) * (x - 30) + (y - 32) * (y - 32) < 400) p[0] = 20, p[1] = 30, p[2] = 110;
      if (x >= 58 && x < 88 && y >= 24 && y < 40) p[0] = 210, p[1] = 30, p[2] = 40;
    }
  }
  ASSERT_NE(stbi_write_png(path.string().c_str(), 96, 64, 4, px.data(), 96 * 4), 0);
}

TEST(Run, TheRealPipelinesOnADrawnCase) {
  const fs::path dir = fresh_dir("real");
  const fs::path cases = dir / "cases";
  fs::create_directories(cases);
  write_logo(cases / "logo.png");
  // The tip at (88, 24) is the upper right corner of the red bar, in pixels of the artwork.
  write_text(cases / "logo.json", R"({"artwork": "logo.png", "width_mm": 48, "tips": [[88, 24]]})");
  // The empty last member selects the real pipelines instead of a Recorder.
  const auto text = run({cases, dir / "out", {}, std::nullopt, "1.0", {}});
  ASSERT_TRUE(text) << text.error().message;
  const auto rows = rows_of(*text);
  ASSERT_TRUE(rows.contains("logo"));
  // Only the first two rows are compared, so a further row from the patch run would not fail the
  // test.
  EXPECT_EQ(rows.at("logo").at(0), "old");
  EXPECT_EQ(rows.at("logo").at(1), "new");
  EXPECT_TRUE(fs::exists(dir / "out" / "logo.old.png"));
  EXPECT_TRUE(fs::exists(dir / "out" / "logo.new.png"));
  // The classic row is measured against the derived truth and spread over its 20 runs.
  const std::size_t at = text->find("| logo | old | ");
  ASSERT_NE(at, std::string::npos);
  const std::string line = text->substr(at, text->find('\n', at) - at);
  // A dash right after the pipeline name would mean that fidelity was not measured.
  EXPECT_EQ(line.find("| logo | old | \u2013"), std::string::npos) << line;
  EXPECT_NE(line.find("\u2013"), line.size() - 3) << line;
}

}  // namespace
}  // namespace run_test
}  // namespace tavelo::bench
