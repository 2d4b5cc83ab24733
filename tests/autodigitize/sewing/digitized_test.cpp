// The digitizer end to end, through the ordering and finishing: what the finished designs
// of three kinds of artwork hold, that two runs agree, and that the design sews out to a
// machine file that reads back to the same needle points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "autodigitize/digitize/digitize.hpp"
#include "autodigitize/sewing/finishing.hpp"
#include "diagnostics/diagnostics.hpp"
#include "support/canvas.hpp"
#include "formats/formats.hpp"
#include "production/library.hpp"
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

std::pair<design::Design, AutoResult> run(const image::RgbaImage& art, const production::Palette* chart = nullptr) {
  design::Design start = design::Design::make_default();
  start.objects.clear();
  Progress go = [](float) { return true; };
  auto r = digitize(art, AutoOpts{}, chart, start, go);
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
      // framed by the navy within the gold ring, part of the badge, so it is sewn and a
      // note says so.
      {"logo", logo(), 5, {{"3", 1}, {"4", 4}}, 2, 2, 1},
      {"badge", badge(), 4, {{"3", 1}, {"4", 3}}, 3, 3, 3},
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

// The threads in the order the design sews them, one entry per colour block: a blended
// fill sews its thread, then its second.
std::vector<ThreadIndex> sewn_blocks(const design::Design& d) {
  std::vector<ThreadIndex> out;
  auto add = [&](ThreadIndex t) {
    if (out.empty() || out.back() != t) out.push_back(t);
  };
  for (const auto& o : d.objects) {
    add(o.color);
    if (o.params.blend && o.params.gradient) add(*o.params.blend);
  }
  return out;
}

TEST(Digitized, BlendsOfTwoGreysSewInTheFewestBlocksTheyAllow) {
  // Bars side by side, each fading between the same two greys: blended fills of the same
  // two threads, and the parts of the bars sewn plain. Bars whose fades span the same rows
  // are one blended fill, so every thread is one block. Bars of different heights fade
  // over different rows and stay blends of their own; a blend sews both its threads, so
  // the fewest blocks are then one, plus one for each blend, plus one for each plain
  // thread that is neither of the blends'; sewn each the same way round, two blends took
  // two blocks more.
  struct Case {
    std::size_t bars;
    bool staggered;  // each bar 30 pixels shorter than the one before
    bool outlined;   // drawn as the benchmark's grey bars: 75 pixels wide in a black outline 5 pixels wide
  };
  for (const Case& k : {Case{2, false, false}, Case{3, false, false}, Case{2, true, false}, Case{3, true, false},
                        Case{4, false, true}}) {
    SCOPED_TRACE(testing::Message() << k.bars << " bars" << (k.staggered ? ", staggered" : "")
                                    << (k.outlined ? ", outlined" : ""));
    Canvas c(k.outlined ? 380 : 400, 300);
    if (k.outlined) c.paint([](double, double) { return true; }, Rgb{250, 250, 248});
    for (std::size_t b = 0; b < k.bars; ++b) {
      const double x0 = 20 + 90.0 * static_cast<double>(b);
      const double y1 = k.staggered ? 260 - 30.0 * static_cast<double>(b) : 260;
      const auto grey = [=](double, double y) {
        const auto v = static_cast<std::uint8_t>(std::lround(95 + 90 * (y - 40) / (y1 - 40)));
        return Rgb{v, v, v};
      };
      if (k.outlined) {
        c.paint([=](double x, double y) { return x > x0 && x < x0 + 75 && y > 40 && y < 260; }, Rgb{20, 20, 20});
        c.paint([=](double x, double y) { return x > x0 + 5 && x < x0 + 70 && y > 45 && y < 255; }, [](double, double y) {
          const auto v = static_cast<std::uint8_t>(std::floor(95 + 90 * (std::floor(y) - 45) / 209 + 0.5));
          return Rgb{v, v, v};
        });
      } else {
        c.paint([=](double x, double y) { return x > x0 && x < x0 + 70 && y > 40 && y < y1; }, grey);
      }
    }
    // The benchmark's grey bars are matched to the thread chart, as the benchmark does.
    const auto chart = k.outlined ? production::Library{}.preferred_chart() : std::nullopt;
    auto [d, r] = run(c.img, chart ? &*chart : nullptr);
    std::size_t blends = 0;
    std::vector<ThreadIndex> blended, plain, all;
    for (const auto& o : d.objects) {
      all.push_back(o.color);
      if (o.params.blend && o.params.gradient) {
        ++blends;
        blended.push_back(o.color);
        blended.push_back(*o.params.blend);
        all.push_back(*o.params.blend);
      } else {
        plain.push_back(o.color);
      }
    }
    EXPECT_EQ(blends, k.staggered ? k.bars : 1u);
    std::sort(blended.begin(), blended.end());
    blended.erase(std::unique(blended.begin(), blended.end()), blended.end());
    EXPECT_EQ(blended.size(), 2u) << "one pair of greys";
    std::sort(plain.begin(), plain.end());
    plain.erase(std::unique(plain.begin(), plain.end()), plain.end());
    std::erase_if(plain, [&](ThreadIndex t) { return std::find(blended.begin(), blended.end(), t) != blended.end(); });
    EXPECT_EQ(sewn_blocks(d).size(), 1 + blends + plain.size());
    if (!k.staggered) {
      std::sort(all.begin(), all.end());
      EXPECT_EQ(sewn_blocks(d).size(), static_cast<std::size_t>(std::unique(all.begin(), all.end()) - all.begin()))
          << "one block per thread";
    }
  }
}

TEST(Digitized, TurnedBlendsJoinTheBlockBeforeThem) {
  // A, B and C are threads 0, 1 and 2; a blend is written first thread / second thread.
  const auto blend = [](ThreadIndex first, ThreadIndex second, double to) {
    design::EmbObject o;
    o.color = first;
    o.params.blend = second;
    o.params.gradient = design::params::Gradient{0.3, to};
    return o;
  };
  const ThreadIndex a{0}, b{1}, c{2};
  std::vector<design::EmbObject> list;
  list.push_back(blend(a, b, 1.2));   // kept: nothing before it
  list.push_back(blend(a, b, 1.2));   // turned to B / A after the first's B
  list.push_back(blend(a, b, 1.2));   // kept: A came last
  list.push_back(blend(c, a, 1.2));   // kept: its second thread is not the B before it
  list.push_back(blend(c, a, NAN));   // an even spacing has no ends to swap: kept
  design::EmbObject plain;
  plain.color = b;
  list.push_back(std::move(plain));
  list.push_back(blend(a, b, 1.2));   // turned after the plain B
  std::size_t restitched = 0;
  EXPECT_EQ(sewing::turn_blends(list, [&](design::EmbObject&) { ++restitched; }), 2u);
  EXPECT_EQ(restitched, 2u);
  const std::vector<std::pair<std::size_t, std::size_t>> want = {{0, 1}, {1, 0}, {0, 1}, {2, 0}, {2, 0}, {1, 1}, {1, 0}};
  for (std::size_t i = 0; i < list.size(); ++i) {
    const auto& o = list[i];
    EXPECT_EQ(o.color.value, want[i].first) << i;
    if (o.params.blend) {
      EXPECT_EQ(o.params.blend->value, want[i].second) << i;
    }
  }
  EXPECT_DOUBLE_EQ(list[1].params.gradient->from, 1.2);  // the same blend, from its other end
  EXPECT_DOUBLE_EQ(list[1].params.gradient->to, 0.3);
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
