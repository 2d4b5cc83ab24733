// The digitizer end to end, through the ordering and finishing: what the finished designs
// of three kinds of artwork hold, that two runs agree, and that the design sews out to a
// machine file that reads back to the same needle points.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "autodigitize/digitize/digitize.hpp"
#include "diagnostics/diagnostics.hpp"
#include "support/canvas.hpp"
#include "formats/formats.hpp"
#include "stitch/plan/plan.hpp"

namespace tavelo::autodigitize {
namespace {

using test_support::Canvas;

// Two colours: a red square with a blue bar over it and a second red square beside.
image::RgbaImage logo() {
  Canvas c(600, 400);
  c.paint([](double x, double y) { return x > 50 && x < 250 && y > 50 && y < 250; }, Rgb{200, 30, 40});
  c.paint([](double x, double y) { return x > 350 && x < 550 && y > 50 && y < 250; }, Rgb{200, 30, 40});
  c.paint([](double x, double y) { return x > 30 && x < 570 && y > 130 && y < 170; }, Rgb{30, 60, 200});
  return c.img;
}

// A round badge: a navy disc with a gold ring inside it and a white star-like centre.
image::RgbaImage badge() {
  Canvas c(500, 500);
  c.paint([](double x, double y) { return std::hypot(x - 250, y - 250) < 230; }, Rgb{25, 40, 110});
  c.paint([](double x, double y) { const double r = std::hypot(x - 250, y - 250); return r > 150 && r < 180; },
          Rgb{230, 180, 30});
  c.paint([](double x, double y) { return std::abs(x - 250) + std::abs(y - 250) < 90; }, Rgb{250, 250, 250});
  return c.img;
}

// A photo-like gradient: a soft blue to cyan ramp over a wide band.
image::RgbaImage gradient() {
  Canvas c(600, 300);
  c.paint([](double x, double y) { return x > 20 && x < 580 && y > 20 && y < 280; },
          [](double x, double) {
            const double f = (x - 20) / 560.0;
            return Rgb{static_cast<std::uint8_t>(40 + 20 * f), static_cast<std::uint8_t>(90 + 130 * f),
                       static_cast<std::uint8_t>(200 + 30 * f)};
          });
  return c.img;
}

struct Summary {
  std::size_t objects = 0;
  std::map<std::string, std::size_t> kinds;
  std::size_t colour_blocks = 0;
  std::size_t threads = 0;
  std::size_t notes = 0;
};

Summary summarise(const design::Design& d, const AutoResult& r) {
  Summary s;
  s.objects = d.objects.size();
  for (std::size_t i = 0; i < d.objects.size(); ++i) {
    const auto& o = d.objects[i];
    ++s.kinds[o.name == "Dot" ? "dot" : std::to_string(static_cast<int>(o.style))];
    if (i == 0 || d.objects[i - 1].color != o.color) ++s.colour_blocks;
  }
  s.threads = r.threads;
  s.notes = r.notes.size();
  return s;
}

std::pair<design::Design, AutoResult> run(const image::RgbaImage& art) {
  design::Design start = design::Design::make_default();
  start.objects.clear();
  Progress go = [](float) { return true; };
  auto r = digitize(art, AutoOpts{}, nullptr, start, go);
  EXPECT_TRUE(r);
  if (!r) return {std::move(start), AutoResult{}};
  return {std::move(r->design), std::move(r->result)};
}

TEST(Digitized, FinishedDesignsOfThreeArtworks) {
  // Styles by their stored number: 3 Satin, 4 Tatami.
  struct Case {
    const char* name;
    image::RgbaImage art;
    std::size_t objects;
    std::map<std::string, std::size_t> kinds;
    std::size_t blocks;
    std::size_t threads;
    std::size_t notes;
  };
  const Case cases[] = {
      // Each names the white paper round it, left unsewn; the badge's white centre is
      // enclosed by the art and sewn.
      {"logo", logo(), 5, {{"3", 1}, {"4", 4}}, 2, 2, 1},
      {"badge", badge(), 4, {{"3", 1}, {"4", 3}}, 3, 3, 2},
      {"gradient", gradient(), 1, {{"4", 1}}, 1, 2, 1},  // one blended fill: its thread and its second
  };
  for (const Case& c : cases) {
    auto [d, r] = run(c.art);
    const Summary s = summarise(d, r);
    EXPECT_EQ(r.objects, s.objects) << c.name;
    EXPECT_EQ(s.objects, c.objects) << c.name;
    EXPECT_EQ(s.kinds, c.kinds) << c.name;
    EXPECT_EQ(s.colour_blocks, c.blocks) << c.name;  // every thread sews as one block
    EXPECT_EQ(s.threads, c.threads) << c.name;
    EXPECT_EQ(s.notes, c.notes) << c.name;
    for (const auto& note : r.notes) EXPECT_EQ(note.find(" is sewn in "), std::string::npos) << c.name << ": " << note;
    for (const auto& o : d.objects) {
      EXPECT_TRUE(o.cached_blocks) << c.name;
      EXPECT_EQ(o.params.rev, 1) << c.name;
    }
  }
}

TEST(Digitized, DesignsPassTheirOwnChecksWithoutAnError) {
  // Small round marks, specks and fine lines, digitized at widths where a mark is traced
  // as two arcs and at the smallest: every object the stitch-out checks read is sewable,
  // and none is left smaller than a speck.
  Canvas c(600, 400);
  for (int k = 0; k < 24; ++k) {
    const double cx = 30 + 23 * k, cy = 60 + 11 * (k % 5), r = 1.2 + 0.4 * (k % 6);
    c.paint([=](double x, double y) { return std::hypot(x - cx, y - cy) < r; }, Rgb{20, 20, 20});
  }
  c.paint([](double x, double y) { return std::hypot(x - 300, y - 250) < 110 && std::fmod(x + y, 9.0) < 2.0; },
          Rgb{20, 20, 20});
  c.paint([](double x, double y) { return std::hypot(x - 300, y - 250) < 40; }, Rgb{200, 30, 40});
  for (const double width : {300.0, 40.0}) {
    AutoOpts opts = AutoOpts::for_preset(Preset::Logo);
    opts.width_mm = width;
    design::Design start = design::Design::make_default();
    start.objects.clear();
    start.hoop = design::Hoop{"Large", 400.0, 400.0, design::HoopShape::Rect};  // the size is not in question
    Progress go = [](float) { return true; };
    auto r = digitize(c.img, opts, nullptr, start, go);
    ASSERT_TRUE(r) << width;
    pattern::Pattern p;
    stitch::plan::assemble(p, r->design, r->design.sewing);
    const auto none = [](std::string_view, double) { return std::optional<diagnostics::StitchFontFacts>{}; };
    // No error of any kind, and no shape the checks find too small or too thin to sew.
    for (const auto& w : diagnostics::check_with(r->design, p, none)) {
      EXPECT_NE(w.severity, diagnostics::Severity::Error) << width << " mm: " << w.message;
      EXPECT_NE(w.category, diagnostics::Category::Shape) << width << " mm: " << w.message;
    }
  }
}

TEST(Digitized, TwoRunsAgreeAndTheDstReadsBack) {
  auto [a, ra] = run(logo());
  auto [b, rb] = run(logo());
  EXPECT_EQ(ra, rb);
  ASSERT_EQ(a.objects.size(), b.objects.size());
  for (std::size_t i = 0; i < a.objects.size(); ++i) {
    EXPECT_EQ(a.objects[i].id, b.objects[i].id);
    EXPECT_EQ(a.objects[i].seq, b.objects[i].seq);
    EXPECT_EQ(a.objects[i].shape, b.objects[i].shape);
  }
  pattern::Pattern pa;
  pattern::Pattern pb;
  stitch::plan::assemble(pa, a, a.sewing);
  stitch::plan::assemble(pb, b, b.sewing);
  EXPECT_EQ(pa.stitches, pb.stitches);
  auto bytes = formats::write(formats::Format::Dst, pa, "logo");
  ASSERT_TRUE(bytes);
  auto back = formats::read(formats::Format::Dst, *bytes);
  ASSERT_TRUE(back);
  auto needles = [](const pattern::Pattern& p) {
    std::vector<std::pair<std::int32_t, std::int32_t>> out;
    for (const auto& st : p.stitches) {
      if (st.cmd == pattern::Cmd::Stitch) out.emplace_back(st.x, st.y);
    }
    return out;
  };
  EXPECT_EQ(needles(*back), needles(pa));
  EXPECT_FALSE(needles(pa).empty());
}

}  // namespace
}  // namespace tavelo::autodigitize
