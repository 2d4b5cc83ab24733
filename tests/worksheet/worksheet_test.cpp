/*
 * Pins the worksheet page by searching its HTML for literal text, so a change of markup, wording
 * or rounding shows up here. Pages come from the full sample job or from a small Sheet on which a
 * case sets just the fields it is about, and both go through html(). make_sheet() is then held to
 * the same output as html(), and preview_png() is checked by decoding its bytes. Each page gets an
 * explicit clock, which keeps the printed date steady.
 */
#include "worksheet/worksheet.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "worksheet/sample.hpp"
#include "preview/preview.hpp"

#include <stb_image.h>

namespace tavelo::worksheet {
namespace {

using design::Design;
using production::NeedleStop;
using pattern::Cmd;
using pattern::Pattern;

// Short names let a case read as a row of commands: {S, T, P, S, E} sews, trims, pauses, sews
// again and ends.
constexpr Cmd S = Cmd::Stitch, J = Cmd::Jump, T = Cmd::Trim, P = Cmd::Stop, C = Cmd::ColorChange, E = Cmd::End;

bool has(const std::string& page, const std::string& text) { return page.find(text) != std::string::npos; }

// The page of a design with a plan and options the case sets; the date is fixed.
struct Sheet {
  Design design = Design::make_default();
  Pattern pattern;
  std::vector<NeedleStop> plan;
  std::vector<std::string> loaded;
  std::vector<std::uint8_t> png;
  std::uint32_t spm = 1000;
  std::uint8_t needles = 15;
  Units units = Units::Millimetres;
  std::optional<std::string_view> files;
  formats::Clock clock = sample::fixed_clock;

  // The input is put together anew on each call, in the field order of WorksheetInput, so a case
  // can set fields up to the moment it asks for the page.
  std::string page() const {
    return html({design, pattern, plan, "Poolin EOX", "tote.dst", png, loaded, spm, needles, units, files, clock});
  }
};

// All stitches sit at the origin and there are no metas or colours, so the page must cope with a
// pattern that has neither. The commands' counts and order are what these cases vary.
Pattern stitches(std::vector<Cmd> cmds) {
  Pattern p;
  for (const Cmd c : cmds) p.stitches.push_back({0, 0, c});
  return p;
}

TEST(Worksheet, TheSampleDesignsFigures) {
  const sample::Job job = sample::job();
  const std::string page = html(job.input());
  // The step rows hold 5 + 2 + 3 + 2 = 12 stitches. The pause splits Poppy into two steps that
  // stay on needle 1, so three threads make four blocks. In Gold's needle row the two spaces
  // before the small tag surround an empty thread code.
  const char* const lines[] = {
      "<title>Sunrise &lt;Tote&gt; worksheet</title>",
      "<h1>Sunrise &lt;Tote&gt;</h1>",
      "<div class=\"sub\">Revision 3, 2026-03-04, for Ann &amp; &quot;Co&quot;</div>",
      "    <tr><td>Machine file</td><td>sunrise.dst</td></tr>",
      "    <tr><td>Machine</td><td>Poolin EOX (15 needles)</td></tr>",
      "    <tr><td>Hoop</td><td>Test hoop 100 × 100</td></tr>",
      "    <tr><td>Design size</td><td>30.0 mm × 20.5 mm</td></tr>",
      "    <tr><td>Stitches</td><td>12</td></tr>",
      "    <tr><td>Colour blocks</td><td>4 (2 thread changes, 1 pause)</td></tr>",
      "    <tr><td>Trims</td><td>3</td></tr>",
      // 12/1000 + 3·4/60 + 2·0.3 + 1·1.5 = 2.312 minutes
      "    <tr><td>Estimated time</td><td>about 2 min at 1000 spm</td></tr>",
      "    <tr><td>Fabric</td><td>Canvas, 10 oz</td></tr>",
      "    <tr><td>Stabilizer</td><td>—</td></tr>",
      "<tr><td>1</td><td class=n>1</td><td><span class=\"sw\" style=\"background:#ed171f\"></span> Poppy</td>"
      "<td>Madeira 1747</td><td class=n>5</td><td></td></tr>",
      "<tr class=pause><td>2</td><td class=n>1</td><td><span class=\"sw\" style=\"background:#ed171f\"></span> "
      "Poppy</td><td>Madeira 1747</td><td class=n>2</td><td><b>PAUSE</b> Place the felt &lt;2 mm&gt;. Set the "
      "Appliqué flag on this step.</td></tr>",
      "<tr><td>3</td><td class=n>2</td><td><span class=\"sw\" style=\"background:#0a55a3\"></span> Sky</td>"
      "<td>1801</td><td class=n>3</td><td></td></tr>",
      "<tr><td>4</td><td class=n>3</td><td><span class=\"sw\" style=\"background:#f0c020\"></span> Gold</td>"
      "<td>Isacord</td><td class=n>2</td><td></td></tr>",
      "<div><h2>Needle setup (15 needles)</h2><table><tr><td class=n>1</td><td><span class=\"sw\" "
      "style=\"background:#ed171f\"></span> Poppy 1747 <small>loaded</small></td></tr>",
      "<tr><td class=n>2</td><td><span class=\"sw\" style=\"background:#0a55a3\"></span> Sky 1801 "
      "<small>loaded</small></td></tr>",
      "<tr><td class=n>3</td><td><span class=\"sw\" style=\"background:#f0c020\"></span> Gold  <small "
      "class=warn>change from 2250</small></td></tr>",
      "<tr><td class=n>4</td><td><small>1000 (not used)</small></td></tr>",
      "<tr><td class=n>15</td><td><small>—</small></td></tr>",
      "<div><h2>Pauses</h2><ul><li>Pause 1: Place the felt &lt;2 mm&gt;</li></ul>",
      "<h2>Notes</h2><p>Use a 75/11 needle &lt;sharp&gt;<br>Press after<br>Ship on Monday's van</p>",
      "<tr><td class=n>1</td><td>Sun &quot;rays&quot;</td><td>Satin</td><td><span class=\"sw\" "
      "style=\"background:#ed171f\"></span> Poppy</td><td class=n>6</td><td>order locked, stop after, faux merrow, "
      "rope 30°, padding ×3, overhang 0.25 mm</td></tr>",
      "<tr><td class=n>3</td><td>Sea</td><td>Tatami fill</td><td><span class=\"sw\" "
      "style=\"background:#0a55a3\"></span> Sky</td><td class=n>3</td><td>3D foam</td></tr>",
      "<tr><td class=n>4</td><td>Stars</td><td>Running stitch</td><td><span class=\"sw\" "
      "style=\"background:#f0c020\"></span> Gold</td><td class=n>2</td><td>stitches edited by hand</td></tr>",
      "<tr><td class=n>5</td><td>Felt patch</td><td>Applique</td><td><span class=\"sw\" "
      "style=\"background:#ed171f\"></span> Poppy</td><td class=n>0</td><td></td></tr>",
  };
  // The added newline makes each text reach the end of its line, so anything extra after it fails
  // the test.
  for (const char* l : lines) EXPECT_TRUE(has(page, std::string(l) + "\n")) << l;
  // The hidden object and the cut line keep their numbers but have no row; travel and
  // ties count only in the total (6 + 3 + 2 of 12).
  EXPECT_FALSE(has(page, "Hidden"));
  EXPECT_FALSE(has(page, "Cut edge"));
  // The sample passes no files note, and then the heading is left out as well.
  EXPECT_FALSE(has(page, "<h2>Files</h2>"));
}

TEST(Worksheet, APageOfNothing) {
  Sheet s;
  s.design.name = "Empty";
  // A speed of zero is printed as given and must not break the estimate's division.
  s.spm = 0;
  s.pattern = stitches({E});
  const std::string page = s.page();
  EXPECT_TRUE(has(page, "<td>Design size</td><td>0.0 mm × 0.0 mm</td>"));
  EXPECT_TRUE(has(page, "<td>Stitches</td><td>0</td>"));
  EXPECT_TRUE(has(page, "<td>Colour blocks</td><td>0 (0 thread changes, 0 pauses)</td>"));
  EXPECT_TRUE(has(page, "<td>Estimated time</td><td>about 0 min at 0 spm</td>"));
  EXPECT_TRUE(has(page, "<ul><li>None</li></ul>"));
  EXPECT_TRUE(has(page, "<h2>Notes</h2><p>—</p>"));
  // Without a customer the line ends after the date, with no "for" part.
  EXPECT_TRUE(has(page, "<div class=\"sub\">Revision 0, 2026-03-04</div>\n"));
  // An empty picture still leaves the image tag in place, with nothing after the comma.
  EXPECT_TRUE(has(page, "src=\"data:image/png;base64,\""));
  EXPECT_TRUE(page.starts_with("<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"));
  EXPECT_TRUE(page.ends_with("</ul>\n</body></html>\n"));
}

TEST(Worksheet, CountsEstimatesAndPlurals) {
  struct Case {
    const char* name;
    std::vector<Cmd> cmds;
    std::size_t notes;
    std::uint32_t spm;
    const char* blocks;
    const char* estimate;
  };
  // The estimate adds stitches / speed, 4 seconds a trim, 0.3 minutes a thread change and 1.5 a
  // pause. The pause count is the larger of the stops and the notes. Three stops with two notes
  // give 4/800 + 3·4/60 + 3·1.5 = 4.705, shown as 5. No stops with two notes give 3/800 + 2·4/60 +
  // 2·0.3 + 2·1.5 = 3.737, shown as 4.
  const Case cases[] = {
      {"one change, no pause", {S, T, C, S, E}, 0, 800, "(1 thread change, 0 pauses)", "about 0 min at 800 spm"},
      {"three stops and two notes", {S, T, P, S, T, P, S, T, P, S, E}, 2, 800, "(0 thread changes, 3 pauses)",
       "about 5 min at 800 spm"},
      {"more notes than stops", {S, T, C, S, T, C, S, E}, 2, 800, "(2 thread changes, 2 pauses)",
       "about 4 min at 800 spm"},
      {"no speed divides by one", {S, S, S, E}, 0, 0, "(0 thread changes, 0 pauses)", "about 3 min at 0 spm"},
  };
  for (const Case& c : cases) {
    Sheet s;
    s.pattern = stitches(c.cmds);
    // The notes sit at positions 0, 1 and so on, which need not be stops; they count towards the
    // pauses all the same.
    for (std::size_t i = 0; i < c.notes; ++i) s.pattern.pause_notes.push_back({i, "note " + std::to_string(i + 1)});
    s.spm = c.spm;
    const std::string page = s.page();
    // The block count is 0 because these sheets have no needle plan, while changes and pauses are
    // counted from the pattern itself.
    EXPECT_TRUE(has(page, std::string("<td>Colour blocks</td><td>0 ") + c.blocks + "</td>")) << c.name;
    EXPECT_TRUE(has(page, std::string("<td>Estimated time</td><td>") + c.estimate + "</td>")) << c.name;
  }
  // One pause alone is 1.5 minutes: halves round up.
  Sheet half;
  half.pattern = stitches({P, E});
  EXPECT_TRUE(has(half.page(), "about 2 min at 1000 spm"));
  Sheet listed;
  listed.pattern = stitches({S, T, P, S, T, P, S, E});
  // Positions 2 and 5 are the two P commands. The page numbers the pauses 1 and 2 in order and
  // does not print the positions.
  listed.pattern.pause_notes = {{2, "Trim the felt"}, {5, "Add the foam"}};
  EXPECT_TRUE(has(listed.page(), "<ul><li>Pause 1: Trim the felt</li><li>Pause 2: Add the foam</li></ul>"));
}

TEST(Worksheet, Escaping) {
  Sheet s;
  s.design.name = "Bob's \"best\" <cap> & co";
  // The three kinds of line ending each become one break; the \r\n pair must not give two.
  s.design.info.notes = "a < b\nline two\r\nthree\rfour";
  s.design.info.customer = "";
  s.design.info.fabric = "\"Denim\"";
  s.files = "tote-1.dst, tote-2.dst <split at the pause>";
  const std::string page = s.page();
  // Quotes, angle brackets and ampersands are escaped, while the apostrophe stays as it is.
  EXPECT_TRUE(has(page, "<h1>Bob's &quot;best&quot; &lt;cap&gt; &amp; co</h1>\n"));
  EXPECT_TRUE(has(page, "<h2>Notes</h2><p>a &lt; b<br>line two<br>three<br>four</p>\n"));
  EXPECT_TRUE(has(page, "<td>Fabric</td><td>&quot;Denim&quot;</td>"));
  // The text runs on into the Notes heading, which pins the Files section directly before it.
  EXPECT_TRUE(has(page, "<h2>Files</h2><p><b>tote-1.dst, tote-2.dst &lt;split at the pause&gt;</b></p>\n<h2>Notes"));
  EXPECT_TRUE(has(page, "<div class=\"sub\">Revision 0, 2026-03-04</div>\n"));
}

TEST(Worksheet, NeedleRows) {
  Design d = Design::make_default();
  d.threads = {design::Thread::make("Red", {255, 0, 0}), design::Thread::make("Blue", {0, 0, 255})};
  d.threads[0].code = "Ab12";
  struct Case {
    const char* name;
    std::vector<std::pair<int, std::uint8_t>> plan;  // thread (-1: none) and needle of each step
    std::vector<std::string> loaded;
    std::uint8_t needles;
    const char* heading;
    std::vector<std::string> rows;
  };
  const std::string red = "<span class=\"sw\" style=\"background:#ff0000\"></span> Red Ab12";
  // Blue has no code, so its trailing space is the gap before the missing code.
  const std::string blue = "<span class=\"sw\" style=\"background:#0000ff\"></span> Blue ";
  // Entry i of the loaded list belongs to needle i + 1. A planned needle says "loaded" when the
  // codes match without regard to case, "change from" when another code is there, and nothing when
  // the entry is empty or missing. An unplanned needle shows its loaded code as not used, or a
  // dash. With {1, 1} before {0, 1}, needle 1 goes to Blue and Red is passed over.
  const Case cases[] = {
      {"a loaded code differing only in case", {{0, 1}}, {"aB12"}, 1, "(1 needles)",
       {red + " <small>loaded</small>"}},
      {"an empty planned code against a loaded one", {{1, 1}}, {"x9"}, 1, "(1 needles)",
       {blue + " <small class=warn>change from x9</small>"}},
      {"nothing loaded", {{1, 1}}, {""}, 1, "(1 needles)", {blue}},
      {"no needles gives one row", {}, {}, 0, "(0 needles)", {"<small>—</small>"}},
      {"extra loaded entries are not shown", {{0, 2}}, {"q <1>", "Ab12", "zz"}, 2, "(2 needles)",
       {"<small>q &lt;1&gt; (not used)</small>", red + " <small>loaded</small>"}},
      {"the first entry on a needle decides", {{1, 1}, {0, 1}}, {}, 1, "(1 needles)", {blue}},
      {"a first entry without a thread leaves the needle unplanned", {{-1, 1}, {0, 1}}, {}, 1,
       "(1 needles)", {"<small>—</small>"}},
  };
  for (const Case& c : cases) {
    std::string rows;
    for (std::size_t k = 0; k < c.rows.size(); ++k) {
      // Rows are numbered from 1 without gaps, so needles with no plan need an expected row too.
      rows += "<tr><td class=n>" + std::to_string(k + 1) + "</td><td>" + c.rows[k] + "</td></tr>\n";
    }
    std::vector<NeedleStop> plan;
    for (const auto& [thread, needle] : c.plan) {
      // A thread of -1 becomes an empty optional, a step with no thread of its own.
      plan.push_back({thread < 0 ? std::nullopt : std::optional(ThreadIndex{static_cast<std::size_t>(thread)}),
                      std::nullopt, 5, needle});
    }
    const Pattern p = stitches({E});
    const std::string page = html({d, p, plan, "", "", {}, c.loaded, 800, c.needles, Units::Millimetres,
                                   std::nullopt, sample::fixed_clock});
    // Heading, rows and closing tag are matched as one piece, so a missing, extra or reordered row
    // fails.
    EXPECT_TRUE(has(page, "<div><h2>Needle setup " + std::string(c.heading) + "</h2><table>" + rows +
                              "</table></div>\n"))
        << c.name;
  }
}

TEST(Worksheet, SizesInInchesAndTheDateBefore1970) {
  Sheet s;
  s.units = Units::Inches;
  s.pattern = stitches({E});
  // 254 tenths of a millimetre are 25.4 mm, exactly 1.00 in, and 127 are 0.50 in.
  s.pattern.stitches = {{0, 0, S}, {254, 127, S}, {254, 127, E}};
  // The clock stands 400 days before the epoch, and the page is expected to show the epoch's own
  // date instead of an earlier one.
  s.clock = [] { return std::chrono::system_clock::time_point{} - std::chrono::hours(24 * 400); };
  const std::string page = s.page();
  EXPECT_TRUE(has(page, "<td>Design size</td><td>1.00 in × 0.50 in</td>"));
  EXPECT_TRUE(has(page, "Revision 0, 1970-01-01</div>"));
}

TEST(Worksheet, TheMerrowNotes) {
  Sheet s;
  s.design.objects.clear();
  auto satin = [&](design::params::MerrowLook look, double lean, std::uint8_t padding, double overhang) {
    const ObjectId id = s.design.add(design::Path{{}, true}, design::Style::Satin, ThreadIndex{0});
    s.design.get(id)->params.merrow = design::params::Merrow{look, lean, padding, overhang};
  };
  // The wrap look has no angle in its note, so the 30.0 set here must not appear.
  satin(design::params::MerrowLook::Wrap, 30.0, 2, 0.3);
  // A lean of 29.5 rounds to 30, but 1.005 prints as 1.00 because the nearest double lies just
  // below it.
  satin(design::params::MerrowLook::Rope, 29.5, 1, 1.005);
  satin(design::params::MerrowLook::Rope, -12.4, 0, 0.0);
  const std::string page = s.page();
  EXPECT_TRUE(has(page, "<td>faux merrow, wrap, padding ×2, overhang 0.30 mm</td>"));
  EXPECT_TRUE(has(page, "<td>faux merrow, rope 30°, padding ×1, overhang 1.00 mm</td>"));
  EXPECT_TRUE(has(page, "<td>faux merrow, rope -12°, padding ×0, overhang 0.00 mm</td>"));
}

TEST(Worksheet, TheStitchLabels) {
  Sheet s;
  // Starting from an empty list makes the object numbers begin at 1.
  s.design.objects.clear();
  const char* labels[] = {"Running stitch", "Bean stitch", "Zigzag",       "Satin",      "Tatami fill", "Satin fill",
                          "Contour fill",   "Curved fill", "Motif fill",   "Stipple",    "Applique"};
  // The labels above must keep the order of all_styles: style i becomes object i, and its row is
  // looked up by the number i + 1, the name add() gave it and labels[i]. The path has no points,
  // yet each object still gets a row.
  for (const design::Style style : design::params::all_styles) s.design.add(design::Path{}, style, ThreadIndex{0});
  const std::string page = s.page();
  for (std::size_t i = 0; i < std::size(labels); ++i) {
    EXPECT_TRUE(has(page, "<tr><td class=n>" + std::to_string(i + 1) + "</td><td>" + s.design.objects[i].name +
                              "</td><td>" + labels[i] + "</td>"))
        << labels[i];
  }
}

TEST(Worksheet, ThePictureIsBase64) {
  struct Case {
    std::string bytes;
    const char* text;
  };
  // Lengths 0 to 6 cover each remainder of three bytes: one left over ends in two equals signs,
  // two left over in one. The last two cases yield the slash and plus of the standard alphabet,
  // which the plain words never reach.
  const Case cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
                        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
                        {"\xFF\xFE\xFD", "//79"}, {"\xFB\xEF", "++8="}};
  for (const Case& c : cases) {
    Sheet s;
    s.png.assign(c.bytes.begin(), c.bytes.end());
    EXPECT_TRUE(has(s.page(), std::string("src=\"data:image/png;base64,") + c.text + "\" alt=\"Stitch preview\">"))
        << c.text;
  }
}

// The one maker of worksheets: the job's machine, loaded threads, units and note reach
// the page, and the needles it hands back are the ones the page lists.
TEST(MakeSheet, TheJobReachesThePageAndTheNeedlesAgree) {
  const sample::Job job = sample::job();
  // Units, file name and note differ from what job.input() would pass, so the page can show them
  // only if make_sheet() hands them on.
  const auto made = make_sheet(job.design, job.pattern,
                               {.machine = job.machine,
                                .loaded = job.loaded,
                                .units = Units::Inches,
                                .machine_file = "sunrise-1.dsb",
                                .note = "Sew file 1 of 2 <first>",
                                .clock = sample::fixed_clock});
  EXPECT_TRUE(has(made.html, "<tr><td>Machine file</td><td>sunrise-1.dsb</td></tr>"));
  EXPECT_TRUE(has(made.html, "<h2>Files</h2><p><b>Sew file 1 of 2 &lt;first&gt;</b></p>"));
  EXPECT_TRUE(has(made.html, " in \u00d7 ")) << "sizes in inches";
  EXPECT_EQ(made.png, preview_png(job.pattern, job.design.fabric));
  const std::vector<NeedleStop> plan =
      production::needle_plan(job.design, job.pattern, job.machine.needles, job.loaded);
  std::vector<std::uint8_t> listed;
  for (const NeedleStop& stop : plan) listed.push_back(stop.needle);
  // The needles are listed per plan step, not per distinct needle, so the pause in the first
  // thread gives needle 1 twice: 1, 1, 2, 3.
  EXPECT_EQ(made.needles, listed);
  // Blocks are one more than the changes between them, with the stops turned into changes before
  // counting.
  EXPECT_EQ(made.block_needles.size(), job.pattern.stops_as_color_changes().count(Cmd::ColorChange) + 1);
  // Comparing whole pages means make_sheet() can add or drop nothing compared with a direct call
  // of html().
  EXPECT_EQ(made.html, html({job.design, job.pattern, plan, job.machine.label, "sunrise-1.dsb", made.png, job.loaded,
                             job.machine.spm, job.machine.needles, Units::Inches, "Sew file 1 of 2 <first>",
                             sample::fixed_clock}))
      << "no second way of making the page";
}

TEST(PreviewPng, DecodesToThePicture) {
  Pattern p = stitches({});
  p.stitches = {{0, 0, S}, {100, 40, S}, {100, 40, E}};
  p.colours = {{{10, 200, 30}, "Green"}};
  const Rgb fabric{233, 230, 223};
  const std::vector<std::uint8_t> png = preview_png(p, fabric);
  // A PNG opens with an 8-byte signature, so a real picture must be longer than that.
  ASSERT_GT(png.size(), 8u);
  int w = 0, h = 0, n = 0;
  // The last argument asks for four channels whatever the data holds; n reports the channels
  // stored in the PNG, so the check on it shows that alpha was written.
  unsigned char* pixels = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &n, 4);
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(n, 4);
  const preview::Image image = preview::render(p, 6.0f, fabric);
  // At 6 pixels per millimetre, 10 mm by 4 mm is 60 by 24, and 36 pixels of margin across each
  // direction make 96 by 60. The size is asserted first because the comparison below reads the
  // decoded buffer for as long as the rendered one.
  ASSERT_EQ(w, 96);
  ASSERT_EQ(h, 60);
  EXPECT_TRUE(std::equal(image.rgba.begin(), image.rgba.end(), pixels));
  // The decoder allocates the buffer, and the caller must give it back through this call before
  // the pointer is used again.
  stbi_image_free(pixels);

  const std::vector<std::uint8_t> empty = preview_png(stitches({E}), fabric);
  pixels = stbi_load_from_memory(empty.data(), static_cast<int>(empty.size()), &w, &h, &n, 4);
  ASSERT_NE(pixels, nullptr);
  // With no stitches the margin alone remains, 36 by 36, and its first byte is the fabric's red
  // value.
  EXPECT_EQ(w, 36);
  EXPECT_EQ(h, 36);
  EXPECT_EQ(pixels[0], 233);
  stbi_image_free(pixels);
}

}  // namespace
}  // namespace tavelo::worksheet
