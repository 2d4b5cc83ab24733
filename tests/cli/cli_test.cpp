#include "cli/cli.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <stb_image.h>

#include "cli/sample_design.hpp"
#include "design/project/project.hpp"
#include "formats/formats.hpp"
#include "support/scratch.hpp"

namespace tavelo {
namespace {

using Args = std::vector<std::string>;
using stitch::plan::Cmd;
using stitch::plan::Pattern;

std::string slurp(const std::filesystem::path& path) { return test_support::read_file(path); }

// Captures what a command prints.
struct Capture {
  std::FILE* file = std::tmpfile();
  ~Capture() { std::fclose(file); }
  std::string text() const {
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
  p.stitches = {{0, 0, Cmd::Jump},    {0, 0, Cmd::Stitch},    {100, 0, Cmd::Stitch}, {100, 100, Cmd::Stitch},
                {100, 100, Cmd::ColorChange}, {0, 100, Cmd::Stitch}, {0, 0, Cmd::Stitch}, {0, 0, Cmd::End}};
  p.colours = {{{200, 0, 0}, "Red"}, {{0, 0, 200}, "Blue"}};
  return p;
}

TEST(Usage, IsTheElevenAlternativesOnOneLine) {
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

TEST(Dispatch, MisuseAnswersTheUsageAndUnbuiltCommandsSaySo) {
  const std::string usage(usage_text);
  const struct {
    Args args;
    std::string want;
  } cases[] = {
      {{}, usage},
      {{"Digitize", "a", "b"}, usage},
      {{"digitize", "a.png"}, usage},
      {{"mcp"}, usage},
      {{"--help"}, usage},
      {{"-h"}, usage},
      {{"--version"}, usage},
      {{"convert", "a.dst"}, usage},
      {{"export"}, usage},
      {{"fixtures"}, usage},
      {{"bench-digitize", "cases"}, usage},
      {{"icon", "out.png", "extra"}, "the icon command is not available yet"},
      {{"digitize", "a.png", "b.dst", "--colors", "4"}, "the digitize command is not available yet"},
      {{"fixtures", "dir"}, "the fixtures command is not available yet"},
      {{"make-font", "a.ttf", "dir"}, "the make-font command is not available yet"},
      {{"import-inkstitch-font", "a", "b"}, "the import-inkstitch-font command is not available yet"},
      {{"preview-font", "a", "b.png"}, "the preview-font command is not available yet"},
      {{"convert", "a.txt", "b.dst"}, "unknown input format .txt"},
  };
  for (const auto& c : cases) {
    Capture out;
    const Status result = cli(c.args, out.file);
    ASSERT_FALSE(result) << c.want;
    EXPECT_EQ(result.error().message, c.want);
    EXPECT_EQ(out.text(), "");
  }
}

TEST(OptionReaders, FirstOccurrenceWinsAndTheWholeListIsRead) {
  const Args args{"digitize", "--colors", "in.png", "--colors", "6", "--drop", "--fabric", "--ref", "a",
                  "--ref",    "b",        "--width", "x",       "--angle", " 4", "--spacing", "-2.5e1", "--ref"};
  EXPECT_EQ(arg_value(args, "--colors"), "in.png");  // a positional in its place is read as the value
  EXPECT_EQ(arg_value(args, "--drop"), "--fabric");  // a value that begins with "--" is taken
  EXPECT_EQ(arg_value(args, "digitize"), "--colors");
  EXPECT_EQ(arg_value(args, "--missing"), std::nullopt);
  EXPECT_EQ(arg_value(Args{"a", "--colors"}, "--colors"), std::nullopt);
  // The first match is last: a later one is never consulted, and there is none anyway.
  EXPECT_EQ(arg_value(Args{"--x", "--size"}, "--size"), std::nullopt);
  EXPECT_EQ(arg_value(Args{"--size"}, "--size"), std::nullopt);

  EXPECT_EQ(arg_number(args, "--colors"), std::nullopt);  // "in.png"
  EXPECT_EQ(arg_number(args, "--width"), std::nullopt);
  EXPECT_EQ(arg_number(args, "--angle"), std::nullopt);  // blank before the number
  EXPECT_EQ(arg_number(args, "--spacing"), -25.0);
  EXPECT_EQ(arg_number(Args{"--colors", "4", "--colors", "6"}, "--colors"), 4.0);
  EXPECT_EQ(arg_number(Args{"--colors", "inf"}, "--colors"), std::nullopt);

  EXPECT_TRUE(has_arg(args, "--fabric"));
  EXPECT_TRUE(has_arg(args, "digitize"));
  EXPECT_FALSE(has_arg(args, "--colour"));

  EXPECT_EQ(arg_values(args, "--ref"), (Args{"a", "b"}));  // the trailing one gives nothing
  EXPECT_EQ(arg_values(args, "--none"), Args{});
}

TEST(FileExtension, IsTheTextAfterTheNamesLastDotAsWritten) {
  const struct {
    std::string path, want;
  } cases[] = {
      {"out.DST", "DST"}, {"archive.tar.dst", "dst"}, {"dir.d/out", ""}, {".dst", ""},  {"dir/.dst", ""},
      {"out", ""},        {"..", ""},                 {"a.", ""},        {"x/a.b/", ""}, {"bad\xff.dst", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(file_extension(c.path), c.want) << c.path;
}

TEST(WriteOutput, ChoosesTheKindByTheLastExtension) {
  test_support::Scratch dir;
  const Pattern pattern = square();
  const auto dst = formats::write(formats::Format::Dst, pattern, "Sq");
  const auto svg = formats::write(formats::Format::Svg, pattern, "Sq");
  ASSERT_TRUE(dst && svg);
  const std::string dst_bytes(dst->begin(), dst->end());
  const std::string svg_bytes(svg->begin(), svg->end());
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
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(written.data()),
                                            static_cast<int>(written.size()), &w, &h, &channels, 4);
    ASSERT_NE(pixels, nullptr);
    EXPECT_NEAR(w, 16 * 12, 2);
    EXPECT_NEAR(h, 16 * 12, 2);
    EXPECT_EQ((std::array<int, 4>{pixels[0], pixels[1], pixels[2], pixels[3]}), (std::array<int, 4>{236, 232, 224, 255}));
    stbi_image_free(pixels);
  }
}

TEST(WriteOutput, AFailedWriteIsAFailure) {
  test_support::Scratch dir;
  for (const std::string& path : std::vector<std::string>{(dir / "missing" / "out.dst").string(), (dir / "missing" / "out.png").string(),
                                 dir.path().string() + "/"}) {
    const Status result = write_output(square(), path, "Sq");
    ASSERT_FALSE(result) << path;
    EXPECT_TRUE(result.error().message.starts_with("could not write ") ||
                result.error().message.starts_with("unknown output format"))
        << result.error().message;
  }
  if (std::filesystem::exists("/dev/full")) {
    const Status full = write_file("/dev/full", std::string(100000, 'x'));
    ASSERT_FALSE(full);
    EXPECT_EQ(full.error().message, "could not write /dev/full: No space left on device");
  }
}

TEST(Convert, ReadsAnyCaseWritesTheOutputAndPrintsTheSummary) {
  test_support::Scratch dir;
  const auto dst = formats::write(formats::Format::Dst, square(), "Sq");
  ASSERT_TRUE(dst);
  test_support::write_file(dir / "a.DST", std::string(dst->begin(), dst->end()));
  for (const char* out_name : {"b.pes", "b.png", "b.svg", "b.exp"}) {
    Capture out;
    const std::string in = (dir / "a.DST").string(), target = (dir / out_name).string();
    const Status result = cli(Args{"convert", in, target, "ignored"}, out.file);
    ASSERT_TRUE(result) << result.error().message;
    EXPECT_EQ(out.text(), "5 stitches, 2 colours \u2192 " + target + "\n");
    EXPECT_FALSE(slurp(dir / out_name).empty());
  }
  // The PES read back keeps the stitches.
  const std::string pes = slurp(dir / "b.pes");
  const auto back = formats::read(formats::Format::Pes, {reinterpret_cast<const std::uint8_t*>(pes.data()), pes.size()});
  ASSERT_TRUE(back);
  EXPECT_EQ(back->colours.size(), 2u);
}

TEST(Convert, FailsWithTheReasonAndPrintsNothing) {
  test_support::Scratch dir;
  test_support::write_file(dir / "a.svg", "<svg/>");
  test_support::write_file(dir / "bad.dst", "not a DST");
  const std::string missing = (dir / "missing.dst").string();
  const struct {
    std::string in, out, want_prefix;
  } cases[] = {
      {"a.txt", "b.dst", "unknown input format .txt"},
      {"A.TXT", "b.dst", "unknown input format .TXT"},
      {"dir.d/noext", "b.dst", "unknown input format ."},
      {(dir / "a.svg").string(), "b.dst", "SVG import is not supported"},
      {missing, "b.dst", "could not open " + missing},
      {(dir / "bad.dst").string(), (dir / "b.pes").string(), ""},
  };
  for (const auto& c : cases) {
    Capture out;
    const Status result = convert(c.in, c.out, out.file);
    ASSERT_FALSE(result) << c.in;
    EXPECT_TRUE(result.error().message.starts_with(c.want_prefix)) << result.error().message;
    EXPECT_FALSE(result.error().message.empty());
    EXPECT_EQ(out.text(), "");
  }
}

TEST(Export, WritesCutLinesWorksheetOrMachineFile) {
  test_support::Scratch dir;
  const auto design_path = dir / "badge.tavel";
  ASSERT_TRUE(design::project::save(cli_sample::badge(), design_path, "0.1.0"));
  const std::string in = design_path.string();
  const auto run = [&](const std::string& name) {
    Capture out;
    const Status result = cli(Args{"export", in, (dir / name).string()}, out.file);
    EXPECT_EQ(out.text(), "");
    return result;
  };
  ASSERT_TRUE(run("out.SVG"));
  const std::string cuts = slurp(dir / "out.SVG");
  EXPECT_NE(cuts.find("<svg"), std::string::npos);
  ASSERT_TRUE(run("out.html"));
  const std::string page = slurp(dir / "out.html");
  EXPECT_NE(page.find("Poolin EOX (15 needles)"), std::string::npos);
  EXPECT_NE(page.find("out.html"), std::string::npos);
  ASSERT_TRUE(run("out.dst"));
  const std::string dst = slurp(dir / "out.dst");
  EXPECT_TRUE(dst.starts_with("LA:Badge")) << dst.substr(0, 20);
  EXPECT_GT(dst.size(), 512u);

  const struct {
    std::string name, want;
  } failures[] = {
      {"out", "unknown output format ."},
      {"out.htm", "unknown output format .htm"},
      {"missing/out.svg", "could not write "},
      {"missing/out.html", "could not write "},
  };
  for (const auto& f : failures) {
    const Status result = run(f.name);
    ASSERT_FALSE(result) << f.name;
    EXPECT_TRUE(result.error().message.starts_with(f.want)) << result.error().message;
  }
  const Status missing = cli(Args{"export", (dir / "none.tavel").string(), (dir / "x.dst").string()});
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().message.starts_with("could not open ")) << missing.error().message;
}

}  // namespace
}  // namespace tavelo
