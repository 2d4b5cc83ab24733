/*
 * Runs the command-line tool in-process: argument vectors go into cli(), or straight into a helper
 * behind it, and the returned Status, the printed text and the files written are compared with
 * expected values. Commands print to a stream handed to them, which Capture supplies, so a test
 * can check both the report of a success and the silence of a failure. Tests that produce files
 * work in a Scratch directory. Some tests are chains, where a font is made before it is previewed
 * or a PES is written before it is read back, so their steps can't be reordered. Many expected
 * messages are whole sentences, so rewording one in the tool means changing it here too.
 */
#include "cli/cli.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <stb_image.h>

#include "cli/sample_design.hpp"
#include "project/project.hpp"
#include "formats/formats.hpp"
#include "lettering/lettering.hpp"
#include "zorl/core/utf8.hpp"
#include "support/scratch.hpp"
#include "support/memory_cap.hpp"

namespace tavelo {
namespace cli_test {
namespace {

using Args = std::vector<std::string>;
using pattern::Cmd;
using pattern::Pattern;

std::string slurp(const std::filesystem::path& path) { return test_support::read_file(path); }

// Captures what a command prints.
struct Capture {
  // The Capture owns this stream and closes it when it goes out of scope, so the command under
  // test must be finished with it by then.
  std::FILE* file = std::tmpfile();
  ~Capture() { std::fclose(file); }
  std::string text() const {
    // C requires a flush or a reposition between writing and reading one stream. Reading runs to
    // the end of the file, so a command that prints after this call appends to the earlier text.
    std::fflush(file);
    std::rewind(file);
    std::string out;
    char buffer[256];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) out.append(buffer, n);
    return out;
  }
};

// A 10 mm square in two colours, in machine units of 0.1 mm.
Pattern square() {
  Pattern p;
  // Of the eight commands five are Stitch, and the single ColorChange divides them into two
  // colours. The Convert test relies on these counts for its "5 stitches, 2 colours", so a point
  // added here changes that line.
  p.stitches = {{0, 0, Cmd::Jump},    {0, 0, Cmd::Stitch},    {100, 0, Cmd::Stitch}, {100, 100, Cmd::Stitch},
                {100, 100, Cmd::ColorChange}, {0, 100, Cmd::Stitch}, {0, 0, Cmd::Stitch}, {0, 0, Cmd::End}};
  // One entry per colour block, in sewing order: one change in the stitches needs two colours.
  p.colours = {{{200, 0, 0}, "Red"}, {{0, 0, 200}, "Blue"}};
  return p;
}

TEST(Usage, IsTheElevenAlternativesOnOneLine) {
  // The whole text is compared, so a new command or option in the usage has to be added here as
  // well, and the count in the test's name kept in step.
  EXPECT_EQ(usage_text,
            "usage: tavelo [digitize <image> <out> [--preset logo|line-art|photo] [--colors N] [--width MM] "
            "[--spacing MM] [--angle DEG] [--underlap MM] [--fabric NAME] [--chart NAME] [--keep-background] "
            "[--smooth-joins] [--drop RRGGBB,...] [--vision-background] [--lettering] [--patch auto|on|off] "
            "[--size W[xH][in]] [--border satin|merrow] | convert <in> <out> | export <in.tavel> <out> | "
            "fixtures <dir> | make-font <font.ttf> <dir> [--height MM] [--name NAME] | "
            "import-inkstitch-font <folder> <dir> | preview-font <dir> <out.png> [--text T] [--height MM] | "
            "icon <out.png> [--size PX] | bench-digitize <cases-dir> <out-dir> [--reference PACKAGE ...] "
            "[--baseline DIR] | vision <image> [--mask out.png] | mcp [--window | --headless | --port N]]");
}

TEST(Dispatch, MisuseAnswersTheUsageAndOptionsAreCheckedFirst) {
  const std::string usage(usage_text);
  // Shared by the two digitize rows below, one with the unknown option after the file names and
  // one with it before them.
  const std::string digitize_options =
      "--preset, --colors, --width, --spacing, --angle, --underlap, --fabric, --chart, --keep-background, "
      "--smooth-joins, --drop, --vision-background, --lettering, --patch, --size or --border";
  const std::string height = "--height takes a letter height in mm above 0, not ";
  const struct {
    Args args;
    std::string want;
  } cases[] = {
      {{}, usage},
      {{"Digitize", "a", "b"}, usage},
      {{"digitize", "a.png"}, usage},
      // The process entry serves `mcp` before the tool; the tool itself does not know it.
      {{"mcp"}, usage},
      {{"mcp", "--headless", "--bogus"}, usage},
      // Options a command does not take, and numbers that do not read, before any work.
      {{"digitize", "a.png", "b.dst", "--colours", "1"}, "unknown option \"--colours\": digitize takes " + digitize_options},
      {{"digitize", "--bogus", "a.png", "b.dst"}, "unknown option \"--bogus\": digitize takes " + digitize_options},
      {{"convert", "a.dst", "b.pes", "--bogus", "3"}, "unknown option \"--bogus\": convert takes no options"},
      {{"make-font", "a.ttf", "d", "--size", "3"},
       "unknown option \"--size\": make-font takes --height, --name, --chars or --license"},
      {{"digitize", "a.png", "b.dst", "--colors", "abc"}, "--colors takes a number of thread colours, not \"abc\""},
      {{"digitize", "a.png", "b.dst", "--angle", "4 5"}, "--angle takes an angle in degrees, not \"4 5\""},
      {{"digitize", "a.png", "b.dst", "--width", "wide", "--width", "60"}, "--width takes a width in mm, not \"wide\""},
      {{"make-font", "a.ttf", "d", "--height", "abc"}, height + "\"abc\""},
      {{"make-font", "a.ttf", "d", "--height", "0"}, height + "\"0\""},
      {{"preview-font", "d", "o.png", "--height", "-3"}, height + "\"-3\""},
      {{"icon", "o.png", "--size", "big"}, "--size takes a size in pixels, not \"big\""},
      // A value option takes the next argument whatever it looks like; only the first
      // occurrence is read, so a later one is not checked.
      {{"convert", "a.txt", "b.dst"}, "unknown input format .txt"},
      {{"icon", "o.txt", "--size", "8", "--size", "big"}, "unknown image format .txt"},
      {{"--help"}, usage},
      {{"-h"}, usage},
      {{"--version"}, usage},
      {{"convert", "a.dst"}, usage},
      {{"export"}, usage},
      {{"fixtures"}, usage},
      {{"bench-digitize", "cases"}, usage},
      {{"make-font", "a.ttf"}, usage},
      {{"import-inkstitch-font", "a"}, usage},
      {{"preview-font", "a"}, usage},
      {{"convert", "a.txt", "b.dst"}, "unknown input format .txt"},
  };
  // The test creates none of the files the rows name. A row that gets an answer about an option
  // therefore shows that options are checked before the input is opened. The stream must stay
  // empty, because the message travels in the Status and is not printed by cli().
  for (const auto& c : cases) {
    Capture out;
    const Status result = cli(c.args, out.file);
    // ASSERT rather than EXPECT, since the next line reads error(), which has a meaning only for a
    // failed Status.
    ASSERT_FALSE(result) << c.want;
    EXPECT_EQ(result.error().message, c.want);
    EXPECT_EQ(out.text(), "");
  }
}

TEST(OptionReaders, FirstOccurrenceWinsAndTheWholeListIsRead) {
  // The list is deliberately awkward: --colors occurs twice, --drop is followed by another option,
  // --angle has a blank in its value, and the third --ref stands last with nothing after it.
  const Args args{"digitize", "--colors", "in.png", "--colors", "6", "--drop", "--fabric", "--ref", "a",
                  "--ref",    "b",        "--width", "x",       "--angle", " 4", "--spacing", "-2.5e1", "--ref"};
  EXPECT_EQ(arg_value(args, "--colors"), "in.png");  // a positional in its place is read as the value
  EXPECT_EQ(arg_value(args, "--drop"), "--fabric");  // a value that begins with "--" is taken
  // The name is matched against any argument, the command word included, not just those that begin
  // with dashes.
  EXPECT_EQ(arg_value(args, "digitize"), "--colors");
  EXPECT_EQ(arg_value(args, "--missing"), std::nullopt);
  // A name in the last place has no value, which reads the same as a name that is absent.
  EXPECT_EQ(arg_value(Args{"a", "--colors"}, "--colors"), std::nullopt);
  // The first match is last: a later one is never consulted, and there is none anyway.
  EXPECT_EQ(arg_value(Args{"--x", "--size"}, "--size"), std::nullopt);
  EXPECT_EQ(arg_value(Args{"--size"}, "--size"), std::nullopt);

  // The second --colors holds a good number, 6, but the reader does not go on to it when the first
  // value fails to read.
  EXPECT_EQ(arg_number(args, "--colors"), std::nullopt);  // "in.png"
  EXPECT_EQ(arg_number(args, "--width"), std::nullopt);
  EXPECT_EQ(arg_number(args, "--angle"), std::nullopt);  // blank before the number
  // Signs and exponents are accepted: -2.5e1 is -25. Range checks, such as a height above 0, are
  // therefore left to the command.
  EXPECT_EQ(arg_number(args, "--spacing"), -25.0);
  EXPECT_EQ(arg_number(Args{"--colors", "4", "--colors", "6"}, "--colors"), 4.0);
  // Infinity is refused although common number parsers accept the word, so a caller is not handed
  // a size of infinity from this spelling.
  EXPECT_EQ(arg_number(Args{"--colors", "inf"}, "--colors"), std::nullopt);

  // Here --fabric stands as the value of --drop and still counts as present, because has_arg looks
  // at whole arguments without regard to their role.
  EXPECT_TRUE(has_arg(args, "--fabric"));
  EXPECT_TRUE(has_arg(args, "digitize"));
  EXPECT_FALSE(has_arg(args, "--colour"));

  EXPECT_EQ(arg_values(args, "--ref"), (Args{"a", "b"}));  // the trailing one gives nothing
  EXPECT_EQ(arg_values(args, "--none"), Args{});
}

TEST(FileExtension, IsTheTextAfterTheNamesLastDotAsWritten) {
  // Letter case is kept, so callers must fold it themselves before comparing. Dots in a folder
  // name don't count, and a name whose one dot comes first, such as .dst, has no extension. Bytes
  // that are not valid UTF-8 pass through unchanged.
  const struct {
    std::string path, want;
  } cases[] = {
      {"out.DST", "DST"}, {"archive.tar.dst", "dst"}, {"dir.d/out", ""}, {".dst", ""},  {"dir/.dst", ""},
      {"out", ""},        {"..", ""},                 {"a.", ""},        {"x/a.b/", ""}, {"bad\xff.dst", "dst"},
      {"\xfe.d\xffs", "d\xffs"},
  };
  for (const auto& c : cases) EXPECT_EQ(file_extension(c.path), c.want) << c.path;
}

TEST(WriteOutput, ChoosesTheKindByTheLastExtension) {
  test_support::Scratch dir;
  const Pattern pattern = square();
  // The expected bytes come from the format writer itself, with the same pattern and label that
  // write_output gets below. The test thus checks the choice of format, not the encoding.
  const auto dst = formats::write(formats::Format::Dst, pattern, "Sq");
  const auto svg = formats::write(formats::Format::Svg, pattern, "Sq");
  ASSERT_TRUE(dst && svg);
  const std::string dst_bytes(dst->begin(), dst->end());
  const std::string svg_bytes(svg->begin(), svg->end());
  // A row takes one of three ways through the loop: an error text means refusal, bytes mean an
  // exact match, and neither means a PNG to decode. OUT.TXT is reported as .txt, in lower case,
  // whereas convert reports an unknown input extension as it was typed.
  const struct {
    std::string name;
    std::optional<std::string> bytes;  // none: a PNG is checked below
    std::string error;
  } cases[] = {
      {"out.DST", dst_bytes, ""},
      {"archive.tar.dst", dst_bytes, ""},
      {"out.svg", svg_bytes, ""},
      {"out.Png", std::nullopt, ""},
      {"out.txt", "", "unknown output format .txt"},
      {"OUT.TXT", "", "unknown output format .txt"},
      {"out", "", "unknown output format ."},
      {".dst", "", "unknown output format ."},
      {"out.jpeg", "", "unknown output format .jpeg"},
  };
  for (const auto& c : cases) {
    const auto path = dir / c.name;
    const Status result = write_output(pattern, path.string(), "Sq");
    if (!c.error.empty()) {
      ASSERT_FALSE(result) << c.name;
      EXPECT_EQ(result.error().message, c.error);
      // A refused extension must be noticed before the output is opened, or an empty file would be
      // left behind.
      EXPECT_FALSE(std::filesystem::exists(path)) << c.name;
      continue;
    }
    ASSERT_TRUE(result) << c.name << ": " << result.error().message;
    const std::string written = slurp(path);
    if (c.bytes) {
      EXPECT_EQ(written, *c.bytes) << c.name;
      continue;
    }
    // 10 mm and a 3 mm margin each side at 12 pixels per millimetre.
    int w = 0, h = 0, channels = 0;
    // The last argument asks for four channels whatever the file holds, which lets the pixel check
    // below read red, green, blue and alpha at offsets 0 to 3.
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(written.data()),
                                            static_cast<int>(written.size()), &w, &h, &channels, 4);
    ASSERT_NE(pixels, nullptr);
    // The side is 3 + 10 + 3 = 16 mm, and 16 × 12 = 192 pixels. The tolerance of 2 leaves room for
    // rounding at the edges.
    EXPECT_NEAR(w, 16 * 12, 2);
    EXPECT_NEAR(h, 16 * 12, 2);
    // The first pixel is the top left corner. It lies in the margin, clear of the stitches, so it
    // shows the background colour, fully opaque.
    EXPECT_EQ((std::array<int, 4>{pixels[0], pixels[1], pixels[2], pixels[3]}), (std::array<int, 4>{236, 232, 224, 255}));
    stbi_image_free(pixels);
  }
}

TEST(WriteOutput, AFailedWriteIsAFailure) {
  test_support::Scratch dir;
  // The first two fail because their folder does not exist, once for a machine file and once for
  // an image. The third ends in a slash, so it has no file name and no extension, which is why the
  // check below also accepts the format message.
  for (const std::string& path : std::vector<std::string>{(dir / "missing" / "out.dst").string(), (dir / "missing" / "out.png").string(),
                                 dir.path().string() + "/"}) {
    const Status result = write_output(square(), path, "Sq");
    ASSERT_FALSE(result) << path;
    EXPECT_TRUE(result.error().message.starts_with("could not write ") ||
                result.error().message.starts_with("unknown output format"))
        << result.error().message;
  }
  // A device is never replaced by a file.
  if (std::filesystem::exists("/dev/full")) {
    const Status full = write_file("/dev/full", std::string(100000, 'x'));
    ASSERT_FALSE(full);
    EXPECT_EQ(full.error().message, "could not write /dev/full: it is not a regular file");
    // The error alone would not show this: a writer that renames a finished temporary file over
    // its target could turn the device node into a plain file.
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
  }
}

TEST(Convert, ReadsAnyCaseWritesTheOutputAndPrintsTheSummary) {
  test_support::Scratch dir;
  const auto dst = formats::write(formats::Format::Dst, square(), "Sq");
  ASSERT_TRUE(dst);
  test_support::write_file(dir / "a.DST", std::string(dst->begin(), dst->end()));
  // b.pes has to be among these outputs, since the rest of the test reads it. The fourth argument,
  // "ignored", shows that a surplus positional is accepted and has no effect.
  for (const char* out_name : {"b.pes", "b.png", "b.svg", "b.exp"}) {
    Capture out;
    const std::string in = (dir / "a.DST").string(), target = (dir / out_name).string();
    const Status result = cli(Args{"convert", in, target, "ignored"}, out.file);
    ASSERT_TRUE(result) << result.error().message;
    // The jump, the colour change and the end are not counted as stitches. The target appears as
    // it was given on the command line.
    EXPECT_EQ(out.text(), "5 stitches, 2 colours \u2192 " + target + "\n");
    EXPECT_FALSE(slurp(dir / out_name).empty());
  }
  // The PES read back keeps the stitches.
  const std::string pes = slurp(dir / "b.pes");
  const auto back = formats::read(formats::Format::Pes, {reinterpret_cast<const std::uint8_t*>(pes.data()), pes.size()});
  ASSERT_TRUE(back);
  EXPECT_EQ(back->colours.size(), 2u);
  // The machine lists each converted file by its own name, not all alike.
  for (const char* name : {"Club shirt", "Cap"}) {
    Capture out;
    const std::string target = (dir / (std::string(name) + ".dst")).string();
    ASSERT_TRUE(cli(Args{"convert", (dir / "b.pes").string(), target}, out.file));
    // A DST header opens with "LA:" and the label. Both files come from the same b.pes, so the
    // differing labels can only follow the output name: "Cap.dst" must begin with the 3 + 3
    // characters "LA:Cap".
    EXPECT_EQ(slurp(target).substr(0, 3 + std::string_view(name).size()), std::string("LA:") + name);
  }
}

TEST(Convert, FailsWithTheReasonAndPrintsNothing) {
  test_support::Scratch dir;
  test_support::write_file(dir / "a.svg", "<svg/>");
  test_support::write_file(dir / "bad.dst", "not a DST");
  // A DSB dialect with C2 control bytes among its stitch records: no file is written
  // with the records after the first of them missing.
  std::string dialect(512, ' ');
  // Each control byte becomes a record of three bytes after the 512 of header. The first C2 is the
  // fourth record, so it sits at 512 + 3 × 3 = 521, the offset the expected message names.
  for (const char control : {'\xE9', '\x80', '\x80', '\xC2', '\x80', '\xC2', '\xF8'}) dialect += {control, 5, 5};
  test_support::write_file(dir / "dialect.dsb", dialect);
  const std::string missing = (dir / "missing.dst").string();
  // The prefix for bad.dst is empty, which matches any message, so that row asks for a failure
  // with some reason and leaves the wording open.
  const struct {
    std::string in, out, want_prefix;
  } cases[] = {
      {"a.txt", "b.dst", "unknown input format .txt"},
      {"A.TXT", "b.dst", "unknown input format .TXT"},
      {"dir.d/noext", "b.dst", "unknown input format ."},
      {(dir / "a.svg").string(), "b.dst",
       "convert reads machine files (DST, DSB, EXP, PES, PEC or JEF); an SVG drawing is imported in the design "
       "window (Import artwork)"},
      {missing, "b.dst", "could not open " + missing},
      {(dir / "bad.dst").string(), (dir / "b.pes").string(), ""},
      {(dir / "dialect.dsb").string(), (dir / "b.dst").string(),
       "this DSB file uses records this reader does not know (C2 at byte 521)"},
  };
  for (const auto& c : cases) {
    Capture out;
    // convert() is called directly here, without the argument checks that cli() makes first.
    const Status result = convert(c.in, c.out, out.file);
    ASSERT_FALSE(result) << c.in;
    EXPECT_TRUE(result.error().message.starts_with(c.want_prefix)) << result.error().message;
    // Gives the row with the empty prefix its meaning, since starts_with("") is true even for an
    // empty message.
    EXPECT_FALSE(result.error().message.empty());
    EXPECT_EQ(out.text(), "");
  }
  // The dialect row is the one that targets this path. Its first three records are readable, so
  // the check shows that a failure part-way through the input leaves no partial output.
  EXPECT_FALSE(std::filesystem::exists(dir / "b.dst"));
}

TEST(Export, WritesCutLinesWorksheetOrMachineFile) {
  test_support::Scratch dir;
  const auto design_path = dir / "badge.tavel";
  ASSERT_TRUE(project::save(cli_sample::badge(), design_path, "0.1.0"));
  const std::string in = design_path.string();
  // Expects silence whether the export succeeds or fails, and hands the Status back so that the
  // caller decides which of the two is right.
  const auto run = [&](const std::string& name) {
    Capture out;
    const Status result = cli(Args{"export", in, (dir / name).string()}, out.file);
    EXPECT_EQ(out.text(), "");
    return result;
  };
  // The extension is matched without regard to case, but the file keeps its name as typed, so it
  // is read back as out.SVG.
  ASSERT_TRUE(run("out.SVG"));
  const std::string cuts = slurp(dir / "out.SVG");
  EXPECT_NE(cuts.find("<svg"), std::string::npos);
  ASSERT_TRUE(run("out.html"));
  const std::string page = slurp(dir / "out.html");
  EXPECT_NE(page.find("Poolin EOX (15 needles)"), std::string::npos);
  // The sheet names the machine file it goes with, as the bundles' sheets do, not itself.
  EXPECT_NE(page.find("<tr><td>Machine file</td><td>out.dst</td></tr>"), std::string::npos);
  EXPECT_EQ(page.find("out.html"), std::string::npos);
  ASSERT_TRUE(run("badge.worksheet.html"));
  // The whole ending .worksheet.html is dropped before .dst is added. Dropping .html alone would
  // give badge.worksheet.dst.
  EXPECT_NE(slurp(dir / "badge.worksheet.html").find("<td>Machine file</td><td>badge.dst</td>"), std::string::npos);
  ASSERT_TRUE(run("out.dst"));
  const std::string dst = slurp(dir / "out.dst");
  // The file is out.dst and yet the label reads Badge, so export, unlike convert, does not label
  // the file by its output name.
  EXPECT_TRUE(dst.starts_with("LA:Badge")) << dst.substr(0, 20);
  // A DST header takes 512 bytes, so a larger file holds stitch records too.
  EXPECT_GT(dst.size(), 512u);
  // The DSB selects the needles of the plan the worksheet lists, not the next needle
  // at every change.
  ASSERT_TRUE(run("out.dsb"));
  const std::string dsb = slurp(dir / "out.dsb");
  std::vector<int> needles;
  // Records of three bytes follow the header of 512. The bound i + 3 <= size leaves out an
  // incomplete record at the end.
  for (std::size_t i = 512; i + 3 <= dsb.size(); i += 3) {
    // Without the cast a char may be signed, and then E9 would be negative and fall outside the
    // range tested below.
    const auto control = static_cast<std::uint8_t>(dsb[i]);
    // The sixteen codes E8 to F7 select needles, and the offset from E8 is the number collected:
    // E9 gives 1 and EA gives 2.
    if (control >= 0xE8 && control <= 0xF7) needles.push_back(control - 0xE8);
  }
  EXPECT_EQ(needles, (std::vector<int>{1, 1, 1, 2, 1}));

  const struct {
    std::string name, want;
  } failures[] = {
      {"out", "unknown output format ."},
      {"out.htm", "unknown output format .htm"},
      {"missing/out.svg", "could not write "},
      {"missing/out.html", "could not write "},
  };
  // The first two rows fail on the extension, the last two because the folder "missing" does not
  // exist. The latter are matched by prefix, as the rest of the message holds the scratch path.
  for (const auto& f : failures) {
    const Status result = run(f.name);
    ASSERT_FALSE(result) << f.name;
    EXPECT_TRUE(result.error().message.starts_with(f.want)) << result.error().message;
  }
  const Status missing = cli(Args{"export", (dir / "none.tavel").string(), (dir / "x.dst").string()});
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().message.starts_with("could not open ")) << missing.error().message;
}

// A command that runs out of memory part-way (here while stitching an object far larger
// than the memory left) answers with one sentence instead of ending the process. The
// child's address space is capped just above what it holds before the command.
TEST(ExportDeathTest, RunningOutOfMemoryIsOneSentence) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves address space that the cap would take away";
#else
  test_support::Scratch dir;
  design::Design d = design::Design::make_default();
  std::vector<design::Node> legs;
  // Eight corners make seven legs, swinging between -5000 and 5000, so a leg is about 10000 long.
  // At a stitch length of 0.3 that is some 33,000 stitches a leg and 233,000 for one pass, before
  // the repeats set below multiply it.
  for (int i = 0; i <= 7; ++i) legs.push_back(design::Node::corner({i % 2 == 0 ? -5000.0 : 5000.0, i * 1.0}));
  design::params::Params p = design::params::Params::for_style(design::params::Style::Run);
  p.stitch_len = 0.3;
  p.repeats = 9;
  p.min_len = 0.0;
  d.add_with(design::Path{std::move(legs), false}, design::params::Style::Run, p, ThreadIndex{0});
  const auto in = dir / "long.tavel";
  // Saving happens in the parent, without a cap, so that the memory runs out in the export and not
  // while the input is prepared.
  ASSERT_TRUE(project::save(d, in, "0.1.0"));
  const Args args{"export", in.string(), (dir / "long.dst").string()};
  const auto export_capped = [&args] {
    // Allows 24 × 2^20 bytes, or 24 MiB. It has to run inside the child: a cap set before the
    // death test would bind the whole test process.
    test_support::cap_address_space(std::size_t{24} << 20);
    const Status done = cli(args);
    // EXPECT_EXIT matches its pattern against the child's stderr, so the outcome must be written
    // there to be seen.
    std::fputs(done ? "exported" : done.error().message.c_str(), stderr);
    // The exit code is turned round: 0 stands for the expected failure and 1 for an export that
    // succeeded, which fails the test. _Exit ends the child without running exit handlers or
    // static destructors, which might need memory under the cap.
    std::_Exit(done ? 1 : 0);
  };
  // Anchored at both ends, the pattern requires this sentence to be all that the child writes to
  // stderr.
  EXPECT_EXIT(export_capped(), ::testing::ExitedWithCode(0), "^there was not enough memory to finish the export command$");
#endif
}

TEST(MakeFont, RequestFromTheArguments) {
  struct Case {
    Args args;
    std::string name;
    std::string letters;
    std::string license;
    double height;
  };
  const std::string all(default_font_letters);
  const std::string note = "See the source font's licence.";
  // A missing --name falls back to the font file's name without folder and extension. An option
  // given as an empty string counts as given and stays empty, while a trailing --name without a
  // value gets the default. A height that does not read becomes 10 here, though cli() refuses it
  // earlier. Invalid UTF-8 in a file name turns into U+FFFD in the font's name.
  const Case cases[] = {
      {{"make-font", "Serif.ttf", "out"}, "Serif", all, note, 10.0},
      {{"make-font", "fonts/Serif.Bold.otf", "out", "--height", "7.5", "--name", "Title"}, "Title", all, note, 7.5},
      {{"make-font", "Serif.ttf", "out", "--height", "x"}, "Serif", all, note, 10.0},
      {{"make-font", "Serif.ttf", "out", "--name", "", "--chars", "", "--license", ""}, "", "", "", 10.0},
      {{"make-font", "Serif.ttf", "out", "--chars", "AB", "--license", "OFL", "--name"}, "Serif", "AB", "OFL", 10.0},
      {{"make-font", "fonts/", "out"}, "", all, note, 10.0},
      {{"make-font", "Bad\xff.ttf", "out"}, "Bad\uFFFD", all, note, 10.0},
  };
  for (const Case& c : cases) {
    const auto request = make_font_request(c.args);
    // The path is kept exactly as typed, even where its invalid bytes were replaced for the name.
    EXPECT_EQ(request.font, c.args[1]);
    EXPECT_EQ(request.name, c.name) << c.args[1];
    EXPECT_EQ(request.letters, c.letters) << c.args[1];
    EXPECT_EQ(request.license, c.license) << c.args[1];
    // Exact comparison is fine, since 7.5 and 10 have exact binary representations.
    EXPECT_EQ(request.height, c.height) << c.args[1];
  }
  // Seventy-eight letters, a double quote among them.
  EXPECT_EQ(zorl::core::utf8::count(default_font_letters), 78u);
  EXPECT_NE(default_font_letters.find('"'), std::string_view::npos);
}

TEST(FontCommands, ReportLines) {
  struct Case {
    std::string got;
    std::string want;
  };
  // make_font_line prints a height with no more digits than it needs (10, 12.5, 7.25), while
  // import_font_line rounds to one decimal, so 12.34 becomes 12.3 and 9 becomes 9.0. The bracket
  // is absent when nothing was left out. Its verb follows the total: one element "was" left out,
  // but one element and one layer "were". Rows that don't set cap_height_from show that the caps
  // guide is its default.
  const Case cases[] = {
      {make_font_line(78, "Serif", 10.0, "out/serif"), "78 letters of Serif at 10 mm \u2192 out/serif"},
      {make_font_line(1, "Title", 12.5, "d"), "1 letter of Title at 12.5 mm \u2192 d"},
      {make_font_line(2, "T", 7.25, "d"), "2 letters of T at 7.25 mm \u2192 d"},
      {import_font_line({.name = "Hand", .letters = 40, .cap_height_mm = 12.34}, "fonts/hand"),
       "40 letters of Hand \u2192 fonts/hand, cap height 12.3 mm from the caps guide"},
      {import_font_line({.name = "Hand", .letters = 40, .left_out = 3, .cap_height_mm = 9,
                         .cap_height_from = fontgen::CapHeightFrom::Capitals},
                        "fonts/hand"),
       "40 letters of Hand \u2192 fonts/hand, cap height 9.0 mm from the capitals (3 elements Tavelo can't stitch "
       "were left out)"},
      {import_font_line({.name = "Hand", .letters = 147, .left_out = 3, .layers_left_out = 115, .cap_height_mm = 20},
                        "d"),
       "147 letters of Hand \u2192 d, cap height 20.0 mm from the caps guide (3 elements Tavelo can't stitch and 115 "
       "alternate or ligature layers were left out)"},
      {import_font_line({.name = "Hand", .letters = 2, .layers_left_out = 1, .cap_height_mm = 20}, "d"),
       "2 letters of Hand \u2192 d, cap height 20.0 mm from the caps guide (1 alternate or ligature layer was left "
       "out)"},
      {import_font_line({.name = "Hand", .letters = 2, .left_out = 1, .cap_height_mm = 20}, "d"),
       "2 letters of Hand \u2192 d, cap height 20.0 mm from the caps guide (1 element Tavelo can't stitch was left "
       "out)"},
      {import_font_line({.name = "Hand", .letters = 2, .left_out = 1, .layers_left_out = 1, .cap_height_mm = 20}, "d"),
       "2 letters of Hand \u2192 d, cap height 20.0 mm from the caps guide (1 element Tavelo can't stitch and 1 "
       "alternate or ligature layer were left out)"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(PreviewFont, TextDefaultsAndLineBreaks) {
  EXPECT_EQ(preview_font_text(Args{"preview-font", "d", "o.png"}),
            "ABCDEFGHIJKLM\nNOPQRSTUVWXYZ\nabcdefghijklm\nnopqrstuvwxyz\n0123456789 .,:;!?&-");
  // The argument holds a backslash and the letter n, as a shell passes them on, and this pair
  // becomes a real line break.
  EXPECT_EQ(preview_font_text(Args{"preview-font", "d", "o.png", "--text", "AB\\nCD"}), "AB\nCD");
  EXPECT_EQ(preview_font_text(Args{"preview-font", "d", "o.png", "--text", "a\\\\nb\\"}), "a\\\nb\\");
  // An empty text is a choice of its own and does not bring back the default.
  EXPECT_EQ(preview_font_text(Args{"preview-font", "d", "o.png", "--text", ""}), "");
}

// The default text keeps to the font's letters, so a font of capitals or of figures
// alone fills its preview instead of leaving gaps where the other letters would be.
TEST(PreviewFont, TheDefaultTextKeepsToTheFontsLetters) {
  // The view is captured by value and points into a string literal, so the returned predicate
  // stays valid after this helper returns.
  const auto in = [](std::u32string_view set) { return [set](char32_t c) { return set.find(c) != set.npos; }; };
  // Fourteen letters, one more than fits on a line of thirteen, so that the fallback has to wrap.
  const std::u32string ownletters = U"\u00c4\u00c5\u00c6\u00c7\u00c8\u00c9\u00ca\u00cb\u00cc\u00cd\u00ce\u00cf\u00d0\u00d1";
  struct Case {
    const char* what;
    std::function<bool(char32_t)> has;
    std::string want;
  };
  // Letters are filtered line by line and lines left empty disappear. The blank in the last line
  // is kept between remaining characters without asking the font, as in "59 !-", but dropped at
  // the edge, as in ".-". When nothing of the default remains, the font's own letters are shown
  // instead, thirteen to a line: U+00C4 to U+00D0, then U+00D1 alone.
  const Case cases[] = {
      {"every letter", [](char32_t) { return true; },
       "ABCDEFGHIJKLM\nNOPQRSTUVWXYZ\nabcdefghijklm\nnopqrstuvwxyz\n0123456789 .,:;!?&-"},
      {"capitals", [](char32_t c) { return c >= U'A' && c <= U'Z'; }, "ABCDEFGHIJKLM\nNOPQRSTUVWXYZ"},
      {"a few of each line", in(U"AMNcz59!-"), "AM\nN\nc\nz\n59 !-"},
      {"punctuation alone", in(U".-"), ".-"},
      {"none of them", in(U""), "\u00c4\u00c5\u00c6\u00c7\u00c8\u00c9\u00ca\u00cb\u00cc\u00cd\u00ce\u00cf\u00d0\n\u00d1"},
  };
  for (const Case& c : cases) EXPECT_EQ(preview_text_for(c.has, ownletters), c.want) << c.what;
}

TEST(PreviewFont, NamesEachMissingLetterOnceAndNoWhiteSpace) {
  // Stands for a font that has all of ASCII and nothing else.
  const auto ascii = [](char32_t c) { return c < 0x80; };
  // The letters are named in order of first appearance, so the second Ü adds nothing, and the
  // no-break and ideographic spaces are passed over. No note at all is returned when nothing is
  // missing. An invalid byte is named as U+FFFD, which keeps the sentence valid UTF-8.
  const struct {
    std::string text;
    std::optional<std::string> note;
  } cases[] = {
      {"Ab\ncd e", std::nullopt},
      {"\u00dcn\u00efc\u00f8d\u00e9 \u00df \u20ac\u00a0\u3000\u00dc",
       "the font has no letters for \"\u00dc\", \"\u00ef\", \"\u00f8\", \"\u00e9\", \"\u00df\" and \"\u20ac\", so the "
       "preview leaves them out"},
      {"A\u20ac", "the font has no letter for \"\u20ac\", so the preview leaves it out"},
      {"A\xff", "the font has no letter for \"\ufffd\", so the preview leaves it out"},
  };
  for (const auto& c : cases) EXPECT_EQ(missing_letters_note(c.text, ascii), c.note) << c.text;
}

// A tiny stitch font made from the built-in outline font, then laid out and previewed.
TEST(FontCommands, MakeThenPreviewAFont) {
  test_support::Scratch scratch;
  const auto bytes = lettering::builtin_font();
  const std::string ttf = (scratch / "Sans.ttf").string();
  test_support::write_file(ttf, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
  // The test creates neither fonts nor sans, so make-font has to make both levels.
  const std::string folder = (scratch / "fonts" / "sans").string();
  {
    Capture out;
    const Status made = cli(Args{"make-font", ttf, folder, "--chars", "ABCD", "--height", "12.5"}, out.file);
    ASSERT_TRUE(made) << made.error().message;
    // No --name was given, so "Sans" comes from the file name Sans.ttf.
    EXPECT_EQ(out.text(), "4 letters of Sans at 12.5 mm \u2192 " + folder + "\n");
  }
  const std::string png = (scratch / "preview.png").string();
  {
    Capture out;
    const Status shown = cli(Args{"preview-font", folder, png, "--text", "AB\\nCD"}, out.file);
    ASSERT_TRUE(shown) << shown.error().message;
    EXPECT_EQ(out.text(), "");
    const std::string image = slurp(png);
    int w = 0, h = 0, channels = 0;
    unsigned char* pixels = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(image.data()),
                                                  static_cast<int>(image.size()), &w, &h, &channels, 4);
    ASSERT_NE(pixels, nullptr);
    stbi_image_free(pixels);
    // Two centred lines of two letters: wider than one letter, taller than one line.
    EXPECT_GT(w, 12 * 15);
    EXPECT_GT(h, 12 * 25);
  }
  {
    // Without a text the font of four capitals shows them alone, on one line.
    const std::string own = (scratch / "own.png").string();
    Capture out;
    ASSERT_TRUE(cli(Args{"preview-font", folder, png}, out.file));
    ASSERT_TRUE(cli(Args{"preview-font", folder, own, "--text", "ABCD"}, out.file));
    // Equal bytes prove equal pictures without decoding them. The first of the two runs overwrites
    // the preview made above, so png must not be expected to hold the earlier text any more.
    EXPECT_EQ(slurp(png), slurp(own));
    EXPECT_EQ(out.text(), "");
  }
  struct Failure {
    Args args;
    std::string want;
  };
  // The message about missing letters names the resolved path, which may differ from folder where
  // the temporary directory lies behind a symbolic link. canonical() needs an existing path, so
  // this must follow make-font.
  const std::string absolute = std::filesystem::canonical(folder).string();
  const std::string missing = (scratch / "nowhere").string();
  // An Ink/Stitch font folder is named for what it is, not for its font.json's fields.
  const std::string inkstitch = (scratch / "chopin").string();
  test_support::write_file(scratch / "chopin" / "font.json", R"({"name": "Chopin"})");
  test_support::write_file(scratch / "chopin" / "ltr.svg", "<svg/>");
  // A wanted text that ends in ": " is a prefix, because a reason follows it; the others must
  // match in full. The junk.ttf row also passes no letters, and its message shows that the file
  // that can't be opened is reported first.
  const Failure failures[] = {
      {{"preview-font", inkstitch, png},
       inkstitch + " isn't a stitch font: it is an Ink/Stitch font, which `tavelo import-inkstitch-font` turns into one"},
      {{"preview-font", folder, png, "--text", "xyz"}, absolute + " has no letters for that text"},
      {{"preview-font", missing, png}, missing + ": "},
      {{"preview-font", folder, (scratch / "p.txt").string(), "--text", "AB"}, "unknown output format .txt"},
      {{"make-font", (scratch / "junk.ttf").string(), (scratch / "junk").string(), "--chars", ""},
       "could not open " + (scratch / "junk.ttf").string() + ": No such file or directory"},
      {{"import-inkstitch-font", missing, (scratch / "out").string()}, "font.json: "},
  };
  for (const Failure& f : failures) {
    Capture out;
    const Status result = cli(f.args, out.file);
    ASSERT_FALSE(result) << f.want;
    if (f.want.ends_with(": ")) {
      EXPECT_TRUE(result.error().message.starts_with(f.want)) << result.error().message;
    } else {
      EXPECT_EQ(result.error().message, f.want);
    }
    EXPECT_EQ(out.text(), "");
  }
}

TEST(FontCommands, ImportAnInkstitchFolder) {
  test_support::Scratch scratch;
  test_support::write_file(scratch / "in" / "font.json", R"({"name": "Hand"})");
  // The width of 100 mm spans 1000 units, so a unit is 0.1 mm. The guides at 200 and 900 are 700
  // units apart, which gives the cap height of 70.0 mm expected below. Of the three paths in the
  // layer the first has a stroke and is imported; the filled one and the one without a style are
  // the 2 elements left out.
  test_support::write_file(scratch / "in" / "ltr.svg", R"~(<svg xmlns="http://www.w3.org/2000/svg"
    xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape"
    xmlns:sodipodi="http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd" width="100mm" viewBox="0 0 1000 1000">
  <sodipodi:guide position="0,200" inkscape:label="baseline"/>
  <sodipodi:guide position="0,900" inkscape:label="caps"/>
  <g inkscape:groupmode="layer" inkscape:label="GlyphLayer-I">
    <path style="stroke:#000" d="M 100,800 L 100,100"/>
    <path style="fill:#000" d="M 0,0 L 1,0 L 1,1 Z"/>
    <path d="M 0,0 L 1,0 L 1,1 Z"/>
  </g>
</svg>)~");
  const std::string out_dir = (scratch / "out").string();
  Capture out;
  const Status imported = cli(Args{"import-inkstitch-font", (scratch / "in").string(), out_dir}, out.file);
  ASSERT_TRUE(imported) << imported.error().message;
  // "Hand" comes from font.json and not from the folder, which is called "in".
  EXPECT_EQ(out.text(), "1 letter of Hand \u2192 " + out_dir +
                            ", cap height 70.0 mm from the caps guide (2 elements Tavelo can't stitch were left out)\n");
}

}  // namespace
}  // namespace cli_test
}  // namespace tavelo
