#include "formats/formats.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <utility>

#include "formats/jef.hpp"
#include "formats/pec.hpp"
#include "support.hpp"

namespace tavelo::formats {
namespace {

using namespace testing;

TEST(FormatTable, ExtensionsAndLabelsInOrder) {
  struct Row {
    Format format;
    const char* ext;
    const char* label;
  };
  const Row rows[] = {
      {Format::Dst, "dst", "Tajima DST (Poolin EOX/EOC, most commercial machines)"},
      {Format::Dsb, "dsb", "Barudan DSB (Poolin EOX; untested on hardware)"},
      {Format::Pes, "pes", "Brother / Babylock / Deco PES"},
      {Format::Pec, "pec", "Brother PEC"},
      {Format::Exp, "exp", "Melco / Bernina EXP"},
      {Format::Jef, "jef", "Janome / Elna JEF"},
      {Format::Svg, "svg", "SVG preview image"},
  };
  ASSERT_EQ(std::size(all_formats), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(all_formats[i], rows[i].format);
    EXPECT_EQ(static_cast<int>(rows[i].format), static_cast<int>(i));
    EXPECT_EQ(ext(rows[i].format), rows[i].ext);
    EXPECT_EQ(label(rows[i].format), rows[i].label);
    EXPECT_EQ(from_ext(rows[i].ext), rows[i].format);
  }
}

TEST(FormatTable, FromExtFoldsOnlyAsciiLetters) {
  struct Case {
    std::string_view ext;
    std::optional<Format> format;
  };
  const Case cases[] = {
      {"DsT", Format::Dst}, {"PES", Format::Pes}, {"jEf", Format::Jef}, {"ds", std::nullopt},
      {"dstx", std::nullopt}, {"", std::nullopt}, {"abc", std::nullopt}, {".ds", std::nullopt},
      {std::string_view("ds\0", 3), std::nullopt}, {"\xC4st", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(from_ext(c.ext), c.format) << c.ext;
}

TEST(Write, GoldenFilesOfTheSmallDesign) {
  const Pattern p = small_design();
  WriteOptions options;
  options.tc = true;
  options.needles = {3, 20};
  options.clock = fixed_time;
  expect_golden(unwrap(write(Format::Dst, p, small_label, options)), "small.dst");
  expect_golden(unwrap(write(Format::Dsb, p, small_label, options)), "small.dsb");
  expect_golden(unwrap(write(Format::Exp, p, small_label, options)), "small.exp");
  expect_golden(unwrap(write(Format::Pes, p, small_label, options)), "small.pes");
  expect_golden(unwrap(write(Format::Pec, p, small_label, options)), "small.pec");
  expect_golden(unwrap(write(Format::Jef, p, small_label, options)), "small.jef");
}

TEST(Write, StopsBecomeColourChangesBeforeEncoding) {
  const Pattern p = pattern({{10, 0, S}, {10, 0, T}, {10, 0, P}, {20, 0, S}, {20, 0, E}}, {{{255, 0, 0}, "Red"}});
  const Bytes exp = unwrap(write(Format::Exp, p, ""));
  EXPECT_EQ(exp, (Bytes{10, 0, 0x80, 0x80, 0x07, 0x00, 0x80, 0x01, 0x00, 0x00, 10, 0}));
  const Bytes dst = unwrap(write(Format::Dst, p, ""));
  EXPECT_EQ(text(dst, 31, 7), "CO:  1\r");
}

TEST(Write, SvgIsTheStitchDrawingOfTheWorkingCopy) {
  // The stop opens a third block sewn in the second block's colour, as the machine
  // files have it; the label and the options change nothing.
  WriteOptions options;
  options.tc = true;
  options.needles = {3, 20};
  const Bytes svg = unwrap(write(Format::Svg, small_design(), small_label, options));
  expect_golden(svg, "small.svg");
  EXPECT_EQ(svg, unwrap(write(Format::Svg, small_design(), "")));
}

TEST(Write, NoMoveIsEverWrittenWrong) {
  // A PES-sized move (the reader allows 2047 per record) converted to every format.
  const Pattern p = pattern({{2000, -1500, J}, {2000, -1500, S}, {-47, 300, S}, {-47, 300, C}, {-47, 300, E}},
                            {{{255, 0, 0}, "Red"}, {{0, 0, 255}, "Blue"}});
  for (const Format f : {Format::Dst, Format::Dsb, Format::Exp, Format::Jef, Format::Pec, Format::Pes}) {
    const Bytes bytes = unwrap(write(f, p, "long"));
    const auto back = read(f, bytes);
    ASSERT_TRUE(back) << ext(f);
    // The needle reaches every original point, and stitches stay stitches.
    std::size_t at = 0;
    for (const Stitch& s : back->stitches) {
      if (at < p.stitches.size() && s.x == p.stitches[at].x && s.y == p.stitches[at].y &&
          (s.cmd == p.stitches[at].cmd || p.stitches[at].cmd == J))
        ++at;
    }
    EXPECT_EQ(at, p.stitches.size()) << ext(f);
    EXPECT_EQ(back->stitches.back(), (Stitch{-47, 300, E})) << ext(f);
  }
}

TEST(Write, PesWithLongMovesConvertsToCorrectDstAndExp) {
  // A PES as another program writes it: long stitches and jumps in one record each.
  const Pattern source = pattern({{1500, 0, J}, {1500, 0, S}, {1500, 900, S}, {-600, -900, S}, {-600, -900, E}},
                                 {{{0xED, 0x17, 0x1F}, "Red"}});
  const auto pes = read(Format::Pes, unwrap(write(Format::Pes, source, "")));
  ASSERT_TRUE(pes);
  for (const Format f : {Format::Dst, Format::Exp}) {
    const auto back = read(f, unwrap(write(f, *pes, "")));
    ASSERT_TRUE(back) << ext(f);
    // The stitch points of the PES, in order, with only in-between stitches added.
    std::vector<Stitch> sewn;
    for (const Stitch& s : back->stitches)
      if (s.cmd == S) sewn.push_back(s);
    std::size_t at = 0;
    for (const Stitch& s : sewn) {
      if (s == (Stitch{1500, 0, S}) && at == 0) at = 1;
      else if (s == (Stitch{1500, 900, S}) && at == 1) at = 2;
      else if (s == (Stitch{-600, -900, S}) && at == 2) at = 3;
    }
    EXPECT_EQ(at, 3u) << ext(f);
    EXPECT_EQ(back->stitches.back(), (Stitch{-600, -900, E})) << ext(f);
  }
}

TEST(Write, SurplusColoursFollowTheBlocks) {
  const Pattern p = pattern({{1, 0, S}, {1, 0, E}}, {{{255, 0, 0}, "Red"}, {{0, 0, 255}, "Blue"}});
  const Bytes dst = unwrap(write(Format::Dst, p, "", WriteOptions{{}, true, {}}));
  EXPECT_EQ(text(dst, 124, 18), "TC:#ff0000,Red,\r\x1A ");
}

TEST(Write, BlackIsTheChartsBlack) {
  // Black, near-black and the fallback colour store Brother Black (20) in PEC and PES and
  // Janome Black (1) in JEF, and read back as "Black"; so does a design with no colour,
  // whose table is completed with the fallback colour first.
  const std::vector<std::vector<Colour>> cases{
      {{{0, 0, 0}, "Black"}}, {{{5, 5, 5}, "Near black"}}, {{{20, 20, 20}, "Color 1"}}, {}};
  for (const auto& colours : cases) {
    const Pattern p = pattern({{0, 0, S}, {10, 0, S}, {10, 0, E}}, colours);
    const std::string what = colours.empty() ? "no colour" : colours[0].name;
    const Bytes pec = unwrap(write(Format::Pec, p, ""));
    EXPECT_EQ(pec[8 + 48], 0) << what;   // one colour
    EXPECT_EQ(pec[8 + 49], 20) << what;  // Brother Black
    const Bytes pes = unwrap(write(Format::Pes, p, ""));
    EXPECT_EQ(u16(pes, 106), 20u) << what;  // the stitch segment's colour
    EXPECT_EQ(pes[u32(pes, 8) + 49], 20) << what;
    const Bytes jef = unwrap(write(Format::Jef, p, "", WriteOptions{{}, false, fixed_time}));
    EXPECT_EQ(u32(jef, 116), 1u) << what;  // Janome Black
    for (const auto& [format, bytes] : {std::pair{Format::Pec, pec}, {Format::Pes, pes}, {Format::Jef, jef}}) {
      const auto back = read(format, bytes);
      ASSERT_TRUE(back) << what;
      EXPECT_EQ(back->colours, (std::vector<Colour>{{{0, 0, 0}, "Black"}})) << what << " " << ext(format);
    }
  }
}

TEST(Write, ColourTableIsCompletedBeforeEncoding) {
  // Fewer colours than colour blocks: every format gets one entry per block, the missing
  // ones in the fallback colours that reading gives unnamed blocks.
  const Colour red{{255, 0, 0}, "Red"};
  struct Case {
    const char* what;
    Pattern pattern;
    std::vector<Colour> table;
  };
  const Case cases[] = {
      {"no colour", pattern({{0, 0, S}, {5, 0, S}, {5, 0, E}}), {{{20, 20, 20}, "Color 1"}}},
      {"one colour, three blocks",
       pattern({{0, 0, S}, {0, 0, T}, {0, 0, C}, {5, 0, S}, {5, 0, T}, {5, 0, C}, {9, 0, S}, {9, 0, E}}, {red}),
       {red, {{200, 30, 40}, "Color 2"}, {{30, 90, 200}, "Color 3"}}},
      // The stop repeats its block's colour before the table is completed.
      {"one colour, a stop and a change",
       pattern({{0, 0, S}, {0, 0, T}, {0, 0, P}, {5, 0, S}, {5, 0, T}, {5, 0, C}, {9, 0, S}, {9, 0, E}}, {red}),
       {red, red, {{30, 90, 200}, "Color 3"}}},
  };
  for (const Case& c : cases) {
    const std::size_t blocks = c.table.size();
    const Bytes pec = unwrap(write(Format::Pec, c.pattern, ""));
    ASSERT_EQ(pec[8 + 48], blocks - 1) << c.what;
    const auto palette = pec::unique_palette(c.table);
    for (std::size_t k = 0; k < blocks; ++k) EXPECT_EQ(pec[8 + 49 + k], palette[k]) << c.what << " " << k;
    // The preview icons: the overview and one per block, after the stitch bytes.
    Pattern working = c.pattern.stops_as_color_changes();
    working.colours = c.table;
    EXPECT_EQ(pec.size(), 8 + 528 + pec::stitch_bytes(working).size() + 228 * (blocks + 1)) << c.what;
    const Bytes jef = unwrap(write(Format::Jef, c.pattern, "", WriteOptions{{}, false, fixed_time}));
    ASSERT_EQ(u32(jef, 24), blocks) << c.what;
    const auto codes = jef::thread_codes(c.table);
    for (std::size_t k = 0; k < blocks; ++k) EXPECT_EQ(u32(jef, 116 + 4 * k), codes[k]) << c.what << " " << k;
    const Bytes dst = unwrap(write(Format::Dst, c.pattern, "", WriteOptions{{}, true, {}}));
    std::string lines;
    for (const Colour& t : c.table) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "%02x%02x%02x", t.rgb.r, t.rgb.g, t.rgb.b);
      lines += "TC:#" + std::string(hex) + "," + t.name + ",\r";
    }
    EXPECT_EQ(text(dst, 124, lines.size() + 1), lines + "\x1A") << c.what;
    for (const Format f : {Format::Pec, Format::Pes, Format::Jef}) {
      const auto back = read_from(f, unwrap(write(f, c.pattern, "", WriteOptions{{}, false, fixed_time})), 0);
      ASSERT_TRUE(back) << c.what;
      EXPECT_EQ(back->pattern.colours.size(), blocks) << c.what << " " << ext(f);
      EXPECT_EQ(back->added, 0u) << c.what << " " << ext(f);
    }
  }
}

TEST(Write, NeverWritesMinus128InExpOrJef) {
  const Pattern p = pattern({{-128, 128, S}, {-256, 0, J}, {-384, 128, S}, {-384, 128, E}});
  for (const Format f : {Format::Exp, Format::Jef}) {
    const Bytes bytes = unwrap(write(f, p, "", WriteOptions{{}, false, fixed_time}));
    const std::size_t start = f == Format::Jef ? u32(bytes, 0) : 0;
    // Walk the records: a move byte of 0x80 would be read as an escape.
    for (std::size_t i = start; i + 1 < bytes.size();) {
      if (bytes[i] == 0x80) {
        if (bytes[i + 1] == 0x10) break;
        ASSERT_NE(bytes[i + 2], 0x80) << ext(f);
        ASSERT_NE(bytes[i + 3], 0x80) << ext(f);
        i += 4;
      } else {
        ASSERT_NE(bytes[i + 1], 0x80) << ext(f);
        i += 2;
      }
    }
    const auto back = read(f, bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->stitches.back(), (Stitch{-384, 128, E}));
  }
}

TEST(Read, DispatchMessages) {
  const Bytes few(5, 0);
  struct Case {
    Format format;
    Bytes bytes;
    const char* message;
  };
  const Case cases[] = {
      {Format::Dst, Bytes(511, ' '), "file too short for a DST header"},
      {Format::Dsb, Bytes(100, ' '), "file too short for a DSB header"},
      {Format::Pes, {'#', 'P', 'E', 'S', '0', '0', '0', '1', 0, 0, 0}, "not a PES file"},
      {Format::Pes, Bytes(40, 'x'), "not a PES file"},
      {Format::Pec, {'#', 'P', 'E'}, "not a PEC file"},
      {Format::Pec, Bytes(600, 'y'), "not a PEC file"},
      {Format::Jef, Bytes(27, 0), "truncated JEF header"},
      {Format::Svg, Bytes{'<', 's', 'v', 'g', '>'}, "SVG import is not supported"},
  };
  for (const Case& c : cases) {
    const auto r = read_from(c.format, c.bytes, 0);
    ASSERT_FALSE(r) << ext(c.format);
    EXPECT_EQ(r.error().message, c.message);
  }
}

TEST(Read, HeaderOnlyDstGetsOneFallbackColour) {
  struct Case {
    std::size_t first;
    Colour colour;
  };
  const Case cases[] = {{0, {{20, 20, 20}, "Color 1"}}, {4, {{40, 150, 60}, "Color 5"}}, {7, {{200, 30, 40}, "Color 8"}}};
  for (const Case& c : cases) {
    const auto r = read_from(Format::Dst, Bytes(512, ' '), c.first);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->pattern.stitches, (std::vector<Stitch>{{0, 0, E}}));
    EXPECT_EQ(r->pattern.colours, (std::vector<Colour>{c.colour}));
    EXPECT_EQ(r->added, 1u);
    EXPECT_TRUE(r->pattern.metas.empty());
  }
  // The same 511 bytes that fail as DST are a valid (odd) EXP.
  EXPECT_TRUE(read(Format::Exp, Bytes(511, ' ')));
}

TEST(Read, CompleteColoursCountsFromFirstColour) {
  Pattern p = pattern({{0, 0, C}, {0, 0, C}, {0, 0, E}}, {{{1, 1, 1}, "Mine"}});
  EXPECT_EQ(complete_colours(p, 10), 2u);
  ASSERT_EQ(p.colours.size(), 3u);
  EXPECT_EQ(p.colours[1], (Colour{{140, 60, 160}, "Color 12"}));
  EXPECT_EQ(p.colours[2], (Colour{{20, 20, 20}, "Color 13"}));
  // More colours than blocks: nothing added, never a negative count.
  Pattern q = pattern({{0, 0, E}}, {{{1, 1, 1}, "a"}, {{2, 2, 2}, "b"}});
  EXPECT_EQ(complete_colours(q, 0), 0u);
  EXPECT_EQ(q.colours.size(), 2u);
}

// What each reader gives back for a written pattern (moves already within limits).
std::vector<Stitch> expected_back(Format f, const Pattern& written) {
  std::vector<Stitch> out;
  Stitch prev{};
  int run = 0;
  enum class Last { Nothing, Jump, Other } last = Last::Nothing;
  bool trimmed = false;
  for (std::size_t i = 0; i < written.stitches.size(); ++i) {
    Stitch s = written.stitches[i];
    if (s.cmd == P) s.cmd = C;
    switch (f) {
      case Format::Dst: {
        auto jump = [&](std::int32_t x, std::int32_t y) {
          if (++run == 3) out.push_back({prev.x, prev.y, T});
          out.push_back({x, y, J});
          prev = {x, y, J};
        };
        if (s.cmd == T) {
          // No jumps of its own where the run has cut already, or where it is two jumps
          // long and the next record is the third: the reader puts the trim before that.
          const bool third_follows = run == 2 && i + 1 < written.stitches.size() && written.stitches[i + 1].cmd == J;
          if (run < 3 && !third_follows) {
            jump(s.x + 2, s.y + 2);
            jump(s.x - 2, s.y - 2);
            jump(s.x, s.y);
          }
        } else if (s.cmd == J) {
          jump(s.x, s.y);
        } else {
          run = 0;
          out.push_back(s);
        }
        break;
      }
      case Format::Pec:
      case Format::Pes:
        // A trim travels on the next jump; a stitch before that jump loses it.
        if (s.cmd == S) {
          if (last != Last::Other && s.x != prev.x && s.y != prev.y) out.push_back({prev.x, prev.y, S});
          out.push_back(s);
          last = Last::Other;
          trimmed = false;
        } else if (s.cmd == T) {
          trimmed = true;
        } else if (s.cmd == J) {
          if (trimmed) out.push_back({prev.x, prev.y, T});
          out.push_back(s);
          last = Last::Jump;
          trimmed = false;
        } else if (s.cmd == C) {
          if (last != Last::Other) out.push_back({prev.x, prev.y, S});
          out.push_back(s);
          last = Last::Other;
        } else if (s.cmd == E) {
          out.push_back(s);
        }
        break;
      case Format::Jef:
        if (s.cmd != T) out.push_back(s);
        break;
      default: out.push_back(s); break;
    }
    prev = s;
    if (s.cmd == E) break;
  }
  return out;
}

Pattern random_planned(std::mt19937& rng, std::size_t n) {
  Pattern p;
  std::int32_t x = 0, y = 0;
  const std::vector<Colour> palette{{{255, 0, 0}, "Red"}, {{0, 0, 255}, "Blue"}, {{250, 250, 250}, "White"}};
  p.colours.push_back(palette[0]);
  for (std::size_t i = 0; i < n; ++i) {
    const auto r = static_cast<unsigned>(rng() % 20);
    if (r < 14) {
      x += static_cast<std::int32_t>(rng() % 243) - 121;
      y += static_cast<std::int32_t>(rng() % 243) - 121;
      p.stitches.push_back({x, y, S});
    } else if (r < 17) {
      x += static_cast<std::int32_t>(rng() % 243) - 121;
      y += static_cast<std::int32_t>(rng() % 243) - 121;
      p.stitches.push_back({x, y, J});
    } else if (r < 18) {
      p.stitches.push_back({x, y, T});
    } else {
      p.stitches.push_back({x, y, T});
      p.stitches.push_back({x, y, r == 18 ? C : P});
      p.colours.push_back(palette[rng() % palette.size()]);
    }
  }
  p.stitches.push_back({x, y, E});
  return p;
}

TEST(RoundTrip, EveryWriterReadsBackWhatItWrote) {
  std::mt19937 rng(11);
  for (int round = 0; round < 40; ++round) {
    const Pattern p = random_planned(rng, 1 + rng() % 300);
    for (const Format f : {Format::Dst, Format::Dsb, Format::Exp, Format::Jef, Format::Pec, Format::Pes}) {
      const Bytes bytes = unwrap(write(f, p, "round trip", WriteOptions{{}, false, fixed_time}));
      const auto back = read_from(f, bytes, 0);
      ASSERT_TRUE(back) << ext(f);
      ASSERT_EQ(back->pattern.stitches, expected_back(f, p)) << ext(f) << " round " << round;
      EXPECT_EQ(back->pattern.colours.size(), p.stops_as_color_changes().colours.size()) << ext(f);
      EXPECT_EQ(back->pattern.count(P), 0u);
    }
  }
}

TEST(RoundTrip, SmallDesignColoursComeBackFromTheCharts) {
  const Pattern p = small_design();
  const auto pes = read(Format::Pes, unwrap(write(Format::Pes, p, "")));
  ASSERT_TRUE(pes);
  ASSERT_EQ(pes->colours.size(), 3u);
  EXPECT_EQ(pes->colours[0], (Colour{{0xED, 0x17, 0x1F}, "Red"}));
  EXPECT_EQ(pes->colours[1], (Colour{{0x0A, 0x55, 0xA3}, "Blue"}));
  EXPECT_EQ(pes->colours[2], pes->colours[1]);
  const auto jef = read(Format::Jef, unwrap(write(Format::Jef, p, "", WriteOptions{{}, false, fixed_time})));
  ASSERT_TRUE(jef);
  ASSERT_EQ(jef->colours.size(), 3u);
  // The stop's block sews the thread before it, and keeps its code.
  EXPECT_EQ(jef->colours[1], jef->colours[2]);
  EXPECT_NE(jef->colours[0], jef->colours[1]);
}

// The machine files kept as test data: every sample's DST and DSB, the small design in
// every format, the badge sample, and a JEF as Janome's own software writes a repeated
// thread (two blocks of Violet Blue).
std::vector<std::pair<std::string, Bytes>> machine_files() {
  std::vector<std::pair<std::string, Bytes>> out;
  const std::filesystem::path data = TAVELO_TEST_DATA_DIR;
  std::vector<std::filesystem::path> paths;
  for (const auto& dir : {data / "cli" / "fixtures", data / "formats"}) {
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      const std::string ext = entry.path().extension().string();
      if (ext.size() == 4 && from_ext(ext.substr(1)) && ext != ".svg") paths.push_back(entry.path());
    }
  }
  paths.push_back(std::filesystem::path(TAVELO_SOURCE_DIR) / "samples" / "badge.dst");
  std::ranges::sort(paths);
  for (const auto& path : paths) {
    const std::string text = test_support::read_file(path);
    out.emplace_back(path.filename().string(), Bytes(text.begin(), text.end()));
  }
  Bytes jef(116 + 8 * 2, 0);
  auto put = [&](std::size_t at, std::uint32_t v) {
    for (std::size_t k = 0; k < 4; ++k) jef[at + k] = static_cast<std::uint8_t>(v >> (8 * k));
  };
  put(0, 116 + 8 * 2);
  put(24, 2);
  put(116, 59);
  put(120, 59);
  jef.insert(jef.end(), {10, 0, 0, 10, 0x80, 0x01, 0, 0, 0xF6, 0, 0x80, 0x10});
  out.emplace_back("violet-blue-twice.jef", jef);
  return out;
}

// A DST or DSB file without its label: the header's other lines up to PD, and the records.
std::pair<std::string, Bytes> header_lines_and_body(const Bytes& file) {
  const std::string head(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(file.size(), 512)));
  const std::size_t from = head.find("\rST:"), to = head.find("\rPD:");
  const std::string lines = from == std::string::npos || to == std::string::npos ? head : head.substr(from, to - from);
  return {lines, file.size() > 512 ? Bytes(file.begin() + 512, file.end()) : Bytes{}};
}

// The needle records of a DSB file, in order, up to its end record.
std::vector<std::uint8_t> needle_codes(const Bytes& dsb) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 512; i + 3 <= dsb.size() && dsb[i] != 0xF8; i += 3)
    if (dsb[i] >= 0xE8 && dsb[i] <= 0xF7) out.push_back(dsb[i]);
  return out;
}

TEST(RoundTrip, FilesReadAndWrittenAgainKeepTheirRecords) {
  const auto files = machine_files();
  ASSERT_GE(files.size(), 9u * 2 + 6 + 2);
  const WriteOptions options{{}, false, fixed_time};
  for (const auto& [name, bytes] : files) {
    const Format format = *from_ext(name.substr(name.size() - 3));
    const auto read = read_from(format, bytes, 0);
    ASSERT_TRUE(read) << name << ": " << read.error().message;
    for (const Format f : {Format::Dst, Format::Dsb, Format::Exp, Format::Jef, Format::Pec, Format::Pes}) {
      // Read, write, read, write: the second time round the records and the bytes stay.
      // (Into another format the first write may still settle: a PES gains the zero
      // stitch its block anchors a jump with, a DST the jumps of its trims.)
      const Bytes first = unwrap(write(f, read->pattern, "round trip", options));
      const Pattern once = unwrap(formats::read(f, first));
      const Bytes second = unwrap(write(f, once, "round trip", options));
      const Pattern twice = unwrap(formats::read(f, second));
      const Bytes third = unwrap(write(f, twice, "round trip", options));
      EXPECT_EQ(twice, once) << name << " as " << ext(f);
      EXPECT_EQ(third, second) << name << " as " << ext(f);
      // A file written again in its own format reads as it did, at once.
      if (f == format) {
        EXPECT_EQ(once, read->pattern) << name;
        EXPECT_EQ(second, first) << name;
      }
      // A file this program wrote comes back with the same records and the same header
      // (but for the label it is given here): its counts and extents already were those
      // of every record it holds, the jumps its trims take included.
      if (f == format && (format == Format::Dst || format == Format::Dsb) && name != "small.dst" &&
          name != "small.dsb") {
        EXPECT_EQ(header_lines_and_body(first), header_lines_and_body(bytes)) << name;
      }
      // A DSB written again selects the needles the file selected, block by block.
      if (f == Format::Dsb && format == Format::Dsb) {
        EXPECT_EQ(needle_codes(first), needle_codes(bytes)) << name;
      }
    }
  }
}

// Truncated, damaged and hostile input: a sentence or a pattern, never a crash or a hang.
TEST(Damage, TruncationAtEveryLengthNeverCrashes) {
  const Pattern p = small_design();
  for (const Format f : {Format::Dst, Format::Dsb, Format::Exp, Format::Jef, Format::Pec, Format::Pes}) {
    const Bytes full = unwrap(write(f, p, small_label, WriteOptions{{}, true, fixed_time}));
    for (std::size_t n = 0; n <= full.size(); ++n) {
      const auto r = read_from(f, std::span(full.data(), n), 0);
      if (!r) {
        EXPECT_FALSE(r.error().message.empty());
        continue;
      }
      ASSERT_FALSE(r->pattern.stitches.empty());
      EXPECT_EQ(r->pattern.stitches.back().cmd, E);
      EXPECT_EQ(r->pattern.count(E), 1u);
      EXPECT_EQ(r->pattern.colours.size(), std::max(r->pattern.count(C) + 1, r->pattern.colours.size()));
    }
  }
}

TEST(Damage, SectionBoundariesGiveTheirSentences) {
  const Pattern p = small_design();
  const Bytes pec = unwrap(write(Format::Pec, p, ""));
  const Bytes pes = unwrap(write(Format::Pes, p, ""));
  const Bytes jef = unwrap(write(Format::Jef, p, "", WriteOptions{{}, false, fixed_time}));
  const std::size_t pes_block = u32(pes, 8);
  struct Case {
    Format format;
    Bytes bytes;
    const char* message;  // nullptr: reads, ending early
  };
  const Case cases[] = {
      {Format::Pec, slice(pec, 0, 4), "truncated PEC block"},
      {Format::Pec, slice(pec, 0, 56), "truncated PEC block"},
      {Format::Pec, slice(pec, 0, 57), "truncated PEC block"},   // count byte, no colours
      {Format::Pec, slice(pec, 0, 59), "truncated PEC block"},   // two of three colours
      {Format::Pec, slice(pec, 0, 60), nullptr},                 // colours, no stitches
      {Format::Pec, slice(pec, 0, 8 + 529), nullptr},
      {Format::Pes, slice(pes, 0, 12), "truncated PEC block"},
      {Format::Pes, slice(pes, 0, pes_block + 48), "truncated PEC block"},
      {Format::Pes, slice(pes, 0, pes_block + 52), nullptr},
      {Format::Jef, slice(jef, 0, 28), "truncated JEF header"},   // three codes announced
      {Format::Jef, slice(jef, 0, 127), "truncated JEF header"},
      {Format::Jef, slice(jef, 0, 128), "not a JEF file"},    // codes, stitch data cut off
      {Format::Jef, slice(jef, 0, 140), nullptr},
      {Format::Dst, slice(unwrap(write(Format::Dst, p, "")), 0, 512), nullptr},
      {Format::Dsb, slice(unwrap(write(Format::Dsb, p, "")), 0, 514), nullptr},
  };
  for (const Case& c : cases) {
    const auto r = read(c.format, c.bytes);
    if (c.message) {
      ASSERT_FALSE(r) << ext(c.format) << " " << c.bytes.size();
      EXPECT_EQ(r.error().message, c.message);
    } else {
      ASSERT_TRUE(r) << ext(c.format) << " " << c.bytes.size() << ": " << r.error().message;
    }
  }
}

TEST(Damage, HostileNumbersAreRefusedBeforeUse) {
  // A PES whose block offset points far outside the file.
  Bytes pes{'#', 'P', 'E', 'S', '0', '0', '0', '1', 0xFF, 0xFF, 0xFF, 0xFF};
  pes.resize(600, 0);
  EXPECT_EQ(read(Format::Pes, pes).error().message, "truncated PEC block");
  pes[8] = 0xD8;  // 0xFFFFFFD8 + 48 wraps in 32 bits
  EXPECT_EQ(read(Format::Pes, pes).error().message, "truncated PEC block");

  Bytes jef = unwrap(write(Format::Jef, small_design(), "", WriteOptions{{}, false, fixed_time}));
  struct Case {
    std::size_t at;
    std::uint32_t value;
    const char* message;
  };
  const Case cases[] = {
      {24, 0x7FFFFFFF, "truncated JEF header"},  // colour count
      {24, 0x40000000, "truncated JEF header"},  // 4 x count wraps in 32 bits
      {0, 0xFFFFFFF0, "not a JEF file"},         // negative stitch offset
      {0, 0x7FFFFFFF, "not a JEF file"},         // past the end
  };
  for (const Case& c : cases) {
    Bytes b = jef;
    for (std::size_t k = 0; k < 4; ++k) b[c.at + k] = static_cast<std::uint8_t>(c.value >> (8 * k));
    const auto r = read(Format::Jef, b);
    ASSERT_FALSE(r) << c.at << " " << c.value;
    EXPECT_EQ(r.error().message, c.message);
  }
}

TEST(Damage, MoreColourChangesThanAnyDesignAreRefused) {
  // Every block gets a named colour of its own, some 40 bytes from 3 or 4 bytes of file:
  // a file of nothing but colour changes is refused before those are made.
  auto file = [](Format f, std::size_t changes) {
    const std::size_t n = changes;
    Bytes b;
    auto repeat = [&](std::initializer_list<std::uint8_t> record, std::size_t times) {
      for (std::size_t i = 0; i < times; ++i) b.insert(b.end(), record);
    };
    auto pec_block = [&] {
      const std::size_t at = b.size();
      b.resize(at + 528, ' ');
      b[at + 48] = 0;  // one colour
      b[at + 49] = 6;  // Red
      repeat({0xFE, 0xB0, 0x01}, n);
      b.push_back(0xFF);
    };
    switch (f) {
      case Format::Dst: b.assign(512, ' '); repeat({0, 0, 0xC3}, n); repeat({0, 0, 0xF3}, 1); break;
      case Format::Dsb: b.assign(512, ' '); repeat({0xE9, 0, 0}, n + 1); repeat({0xF8, 0, 0}, 1); break;
      case Format::Exp: repeat({0x80, 0x01, 0, 0}, n); break;
      case Format::Jef:
        b.assign(116, 0);
        b[0] = 124;
        b[24] = 1;
        b.insert(b.end(), {10, 0, 0, 0, 13, 0, 0, 0});
        repeat({0x80, 0x01, 0, 0}, n);
        repeat({0x80, 0x10}, 1);
        break;
      case Format::Pec: b = {'#', 'P', 'E', 'C', '0', '0', '0', '1'}; pec_block(); break;
      case Format::Pes: b = {'#', 'P', 'E', 'S', '0', '0', '0', '1', 12, 0, 0, 0}; pec_block(); break;
      case Format::Svg: break;
    }
    return b;
  };
  for (const Format f : {Format::Dst, Format::Dsb, Format::Exp, Format::Jef, Format::Pec, Format::Pes}) {
    const auto most = read_from(f, file(f, max_colour_changes), 0);
    ASSERT_TRUE(most) << ext(f) << ": " << most.error().message;
    EXPECT_EQ(most->pattern.colours.size(), max_colour_changes + 1) << ext(f);
    const auto more = read_from(f, file(f, max_colour_changes + 1), 0);
    ASSERT_FALSE(more) << ext(f);
    EXPECT_EQ(more.error().message, "this file has more than 65535 colour changes, more than any design sews") << ext(f);
  }
  // A JEF's thread table is per block too.
  Bytes jef(116 + 4 * (max_colour_changes + 2) + 2, 0);
  jef[0] = 0x10;
  jef[24] = static_cast<std::uint8_t>((max_colour_changes + 2) & 0xFF);
  jef[25] = static_cast<std::uint8_t>((max_colour_changes + 2) >> 8);
  jef[26] = static_cast<std::uint8_t>((max_colour_changes + 2) >> 16);
  EXPECT_EQ(read(Format::Jef, jef).error().message, "this file has more than 65535 colour changes, more than any design sews");
}

TEST(Damage, RandomGarbageEndsCleanly) {
  std::mt19937 rng(5);
  for (int round = 0; round < 300; ++round) {
    Bytes b(rng() % 2000);
    for (auto& v : b) v = static_cast<std::uint8_t>(rng());
    const Format f = all_formats[rng() % 6];
    if (f == Format::Pes && b.size() >= 12) {
      std::copy_n("#PES", 4, b.begin());
      const auto off = static_cast<std::uint32_t>(rng() % (b.size() + 10));
      for (std::size_t k = 0; k < 4; ++k) b[8 + k] = static_cast<std::uint8_t>(off >> (8 * k));
    }
    if (f == Format::Pec && b.size() >= 4) std::copy_n("#PEC", 4, b.begin());
    if (f == Format::Jef && b.size() >= 28) {
      const auto off = static_cast<std::uint32_t>(rng() % (b.size() + 1));
      const auto count = static_cast<std::uint32_t>(rng() % 8);
      for (std::size_t k = 0; k < 4; ++k) b[k] = static_cast<std::uint8_t>(off >> (8 * k));
      for (std::size_t k = 0; k < 4; ++k) b[24 + k] = static_cast<std::uint8_t>(count >> (8 * k));
    }
    const auto r = read_from(f, b, 0);
    if (r) {
      EXPECT_EQ(r->pattern.stitches.back().cmd, E);
      EXPECT_LE(r->pattern.stitches.size(), b.size() + 1);
    }
  }
}

}  // namespace
}  // namespace tavelo::formats
