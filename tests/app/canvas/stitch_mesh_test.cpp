#include "app/canvas/stitch_mesh.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "zorl/gui/frame_driver.hpp"
#include "zorl/gui/painter.hpp"
#include "zorl/gui/region.hpp"

namespace tavelo::app::canvas {
namespace stitch_mesh_test {
namespace {

namespace shape = gui::shape;
using gui::Vec2;
using pattern::Cmd;

// A view of an 800 x 600 canvas at the origin: design (x, y) mm lands on
// (400 + zoom x, 300 + zoom y).
View view_at(double zoom, double pan_x = 0) {
  View v;
  v.screen = {{0, 0}, {800, 600}};
  v.zoom = zoom;
  v.zoom_f32 = static_cast<float>(zoom);
  v.pan = {pan_x, 0};
  return v;
}

struct Rec {
  Cmd cmd;
  std::int32_t x = 0, y = 0;  // 0.1 mm
  std::uint8_t kind = 1;
};

pattern::Pattern plan_of(const std::vector<Rec>& recs, std::size_t blocks = 2, std::size_t metas = 999) {
  pattern::Pattern p;
  for (const Rec& r : recs) {
    p.stitches.push_back({r.x, r.y, r.cmd});
    if (p.metas.size() < metas) p.metas.push_back({0, static_cast<StitchKind>(r.kind)});
  }
  const Rgb colours[] = {{200, 10, 10}, {10, 200, 10}, {10, 10, 200}};
  for (std::size_t b = 0; b < blocks; ++b) p.colours.push_back({colours[b % 3], "t"});
  return p;
}

// One visible quad of a mesh: where its spine starts and ends and its colour and width.
struct Quad {
  Vec2 a, b;
  Color colour;
  float width;
};
std::vector<Quad> quads_of(const std::vector<shape::Mesh>& batches, Vec2 offset = {}) {
  std::vector<Quad> out;
  for (const shape::Mesh& m : batches) {
    for (std::size_t v = 0; v + 3 < m.vertices.size(); v += 4) {
      const auto& q = m.vertices;
      if (q[v].color.a == 0) continue;
      const Vec2 a{(q[v].pos.x + q[v + 3].pos.x) / 2 + offset.x, (q[v].pos.y + q[v + 3].pos.y) / 2 + offset.y};
      const Vec2 b{(q[v + 1].pos.x + q[v + 2].pos.x) / 2 + offset.x, (q[v + 1].pos.y + q[v + 2].pos.y) / 2 + offset.y};
      out.push_back({a, b, q[v].color, std::hypot(q[v].pos.x - q[v + 3].pos.x, q[v].pos.y - q[v + 3].pos.y)});
    }
  }
  return out;
}

const StitchInk ink{{200, 120, 30, 255}, {255, 255, 255, 255}, {230, 235, 240, 255}};

struct Painted {
  std::vector<gui::ClippedShape> shapes;
  std::vector<Quad> stitches;
  std::vector<Quad> marks;
};

Painted paint_once(StitchDisplay& display, const View& view, const StitchSource& source) {
  gui::FrameDriver driver;
  Painted out;
  gui::RecordingPainter rec;
  display.paint(driver.ctx(), rec, view, source, ink);
  out.shapes = rec.shapes();
  out.stitches = quads_of(shape::stroke_meshes(display.stitch_strokes()));
  out.marks = quads_of(*display.penetration_batches(), display.offset());
  return out;
}

Painted paint_once(const pattern::Pattern& plan, StitchShow show, double zoom = 4,
                   std::optional<std::size_t> sewn = std::nullopt) {
  StitchDisplay display;
  return paint_once(display, view_at(zoom), {&plan, 1, 1, nullptr, sewn, show});
}

bool near(Vec2 p, Vec2 q) { return std::abs(p.x - q.x) < 1e-3f && std::abs(p.y - q.y) < 1e-3f; }

constexpr Color red{200, 10, 10, 255}, green{10, 200, 10, 255}, grey{160, 160, 160, 255};

// The record walk, one case per rule: where each drawn quad runs and in what colour.
TEST(StitchLayer, TheRecordWalkDrawsWhatEachRecordAsks) {
  StitchShow plain;
  plain.shading = false;
  StitchShow jumps = plain;
  jumps.jumps = true;
  StitchShow stages = plain;
  stages.stages = true;
  struct Case {
    const char* why;
    std::vector<Rec> recs;
    StitchShow show;
    std::size_t blocks, metas;
    std::optional<std::size_t> sewn;
    std::vector<Quad> want;  // width 0: not checked
  };
  const float w = 4 * 0.38f;
  const std::vector<Case> cases = {
      {"the first stitch has nothing to start from", {{Cmd::Stitch, 0, 0}}, plain, 2, 999, {}, {}},
      {"a stitch after a trim starts at the trim",
       {{Cmd::Stitch, 0, 0}, {Cmd::Trim, 50, 0}, {Cmd::Stitch, 100, 0}}, plain, 2, 999, {},
       {{{420, 300}, {440, 300}, red, w}}},
      {"a colour change keeps the previous point and takes the next block",
       {{Cmd::Stitch, 0, 0}, {Cmd::Stitch, 10, 0}, {Cmd::ColorChange, 500, 500}, {Cmd::Stitch, 100, 0}}, plain, 2, 999,
       {}, {{{400, 300}, {404, 300}, red, w}, {{404, 300}, {440, 300}, green, w}}},
      {"records after the end are not drawn",
       {{Cmd::Stitch, 0, 0}, {Cmd::Stitch, 10, 0}, {Cmd::End, 10, 0}, {Cmd::Stitch, 100, 0}}, plain, 2, 999, {},
       {{{400, 300}, {404, 300}, red, w}}},
      {"colour changes past the blocks sew grey",
       {{Cmd::Stitch, 0, 0}, {Cmd::ColorChange}, {Cmd::ColorChange}, {Cmd::Stitch, 10, 0}}, plain, 2, 999, {},
       {{{400, 300}, {404, 300}, grey, w}}},
      {"jumps hidden", {{Cmd::Stitch, 0, 0}, {Cmd::Jump, 100, 0}}, plain, 2, 999, {}, {}},
      {"jumps shown are thin", {{Cmd::Stitch, 0, 0}, {Cmd::Jump, 100, 0}}, jumps, 2, 999, {},
       {{{400, 300}, {440, 300}, {135, 35, 71, 150}, 1.0f}}},
      {"stage colours; hand-edited and short metas take the thread",
       {{Cmd::Stitch, 0, 0, 0}, {Cmd::Stitch, 10, 0, 0}, {Cmd::Stitch, 20, 0, 2}, {Cmd::Stitch, 30, 0, 8},
        {Cmd::Stitch, 40, 0, 7}, {Cmd::Stitch, 50, 0, 3}},
       stages, 2, 5, {},
       {{{400, 300}, {404, 300}, {86, 170, 230, 255}, w},
        {{404, 300}, {408, 300}, {214, 80, 170, 255}, w},
        {{408, 300}, {412, 300}, red, w},
        {{412, 300}, {416, 300}, {160, 120, 220, 255}, w},
        {{416, 300}, {420, 300}, red, w}}},
      {"nothing sewn yet: every stitch faint, no jump",
       {{Cmd::Stitch, 0, 0}, {Cmd::Stitch, 10, 0}, {Cmd::Jump, 20, 0}, {Cmd::Stitch, 30, 0}}, jumps, 2, 999, 0,
       {{{400, 300}, {404, 300}, {8, 9, 12, 34}, w}, {{408, 300}, {412, 300}, {8, 9, 12, 34}, w}}},
      {"half sewn", {{Cmd::Stitch, 0, 0}, {Cmd::Stitch, 10, 0}, {Cmd::Stitch, 20, 0}}, plain, 2, 999, 2,
       {{{400, 300}, {404, 300}, red, w}, {{404, 300}, {408, 300}, {8, 9, 12, 34}, w}}},
      {"stitches hidden", {{Cmd::Stitch, 0, 0}, {Cmd::Stitch, 10, 0}}, StitchShow{false}, 2, 999, {}, {}},
  };
  for (const Case& c : cases) {
    const pattern::Pattern plan = plan_of(c.recs, c.blocks, c.metas);
    const Painted got = paint_once(plan, c.show, 4, c.sewn);
    ASSERT_EQ(got.stitches.size(), c.want.size()) << c.why;
    for (std::size_t i = 0; i < c.want.size(); ++i) {
      EXPECT_TRUE(near(got.stitches[i].a, c.want[i].a) && near(got.stitches[i].b, c.want[i].b)) << c.why << " " << i;
      EXPECT_EQ(got.stitches[i].colour, c.want[i].colour) << c.why << " " << i;
      EXPECT_NEAR(got.stitches[i].width, c.want[i].width, 1e-3) << c.why << " " << i;
    }
    // The mesh is handed over even when it is empty.
    ASSERT_FALSE(got.shapes.empty()) << c.why;
    EXPECT_TRUE(std::holds_alternative<shape::SharedStrokes>(got.shapes.front().shape)) << c.why;
  }
}

TEST(StitchLayer, ShadingDrawsADarkQuadAndAHighlightOnlyWhenTheThreadIsWide) {
  const pattern::Pattern plan = plan_of({{Cmd::Stitch, 0, 0}, {Cmd::Stitch, 100, 0}});
  const StitchShow show;  // shading on by default
  // 5.26 px/mm gives a thread 2 points wide: no shading yet.
  const Painted narrow = paint_once(plan, show, 5.26);
  ASSERT_EQ(narrow.stitches.size(), 1u);
  EXPECT_EQ(narrow.stitches[0].colour, red);
  const Painted wide = paint_once(plan, show, 10);
  ASSERT_EQ(wide.stitches.size(), 2u);
  const float w = 3.8f;
  EXPECT_EQ(wide.stitches[0].colour, (Color{124, 6, 6, 255}));
  EXPECT_NEAR(wide.stitches[0].width, w, 1e-3);
  EXPECT_EQ(wide.stitches[1].colour, (Color{219, 95, 95, 255}));
  EXPECT_NEAR(wide.stitches[1].width, 0.45f * w, 1e-3);
  EXPECT_TRUE(near(wide.stitches[1].a, {400 - 0.12f * w, 300 - 0.12f * w}));
}

TEST(StitchLayer, SegmentsMissingTheCanvasOrTooShortAreLeftOut) {
  shape::Mesh m;
  const gui::Rect cull{{0, 0}, {100, 100}};
  add_segment(cull, m, {-50, 10}, {-1, 10}, 2, red);      // wholly left
  add_segment(cull, m, {10, 101}, {20, 150}, 2, red);     // wholly below
  add_segment(cull, m, {10, 10}, {10.005f, 10}, 2, red);  // shorter than 0.01
  EXPECT_TRUE(m.vertices.empty());
  add_segment(cull, m, {-50, 10}, {0, 10}, 2, red);  // touches the edge
  ASSERT_EQ(m.vertices.size(), 4u);
  EXPECT_EQ(m.indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));
  EXPECT_TRUE(near(m.vertices[0].pos, {-50, 11}));
  EXPECT_TRUE(near(m.vertices[2].pos, {0, 9}));
}

TEST(StitchLayer, PenetrationsStartJustBelowTwoAndAHalf) {
  const pattern::Pattern plan = plan_of({{Cmd::Stitch, 0, 0}, {Cmd::Jump, 10, 0}, {Cmd::Stitch, 20, 0}});
  StitchShow show;
  show.penetrations = true;
  EXPECT_EQ(paint_once(plan, show, penetration_zoom).marks.size(), 2u);  // jumps make no mark
  EXPECT_TRUE(paint_once(plan, show, std::nextafter(penetration_zoom, 0.f)).marks.empty());
  EXPECT_TRUE(paint_once(plan, show, 4, 0).marks.empty());  // nothing sewn yet
  const Painted one = paint_once(plan, show, 4, 1);
  ASSERT_EQ(one.marks.size(), 1u);
  EXPECT_EQ(one.marks[0].colour, (Color{17, 21, 29, 220}));
}

// Pins: the heads' colours per command, the colour number and the extra stop of a
// noted colour change; and the needle of the sew-out.
TEST(StitchLayer, PinsAndTheSewOutNeedle) {
  pattern::Pattern plan = plan_of({{Cmd::Stitch, 0, 0}, {Cmd::Trim, 0, 0}, {Cmd::Stop, 10, 0},
                                   {Cmd::ColorChange, 20, 0}, {Cmd::Stitch, 30, 0}, {Cmd::End, 30, 0}});
  plan.pause_notes.push_back({3, "change the hoop"});
  StitchShow show;
  show.commands = true;
  const auto heads = [](const Painted& p) {
    std::vector<shape::Circle> out;
    for (const auto& s : p.shapes) {
      if (const auto* c = std::get_if<shape::Circle>(&s.shape)) out.push_back(*c);
    }
    return out;
  };
  const std::vector<shape::Circle> all = heads(paint_once(plan, show));
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0].fill, (Color{52, 62, 82, 255}));
  EXPECT_TRUE(near(all[0].centre, {400, 286}));
  EXPECT_EQ(all[1].fill, ink.accent);
  EXPECT_EQ(all[2].fill, ink.denim_text);
  EXPECT_EQ(all[3].fill, ink.accent);
  EXPECT_TRUE(near(all[3].centre, {408 + 19, 286}));
  // Sew-out at 2: the trim pin only, then the needle on record 1.
  const std::vector<shape::Circle> part = heads(paint_once(plan, show, 4, 2));
  ASSERT_EQ(part.size(), 3u);
  EXPECT_EQ(part[1].fill, (Color{50, 30, 8, 64}));
  EXPECT_EQ(part[1].stroke, (gui::Stroke{1.5f, ink.accent}));
  EXPECT_EQ(part[2].radius, 2.5f);
  // Nothing sewn: no pin, and the needle marks record 0.
  const std::vector<shape::Circle> none = heads(paint_once(plan, show, 4, 0));
  ASSERT_EQ(none.size(), 2u);
  EXPECT_TRUE(near(none[0].centre, {400, 300}));
}

// What the layer rebuilds: nothing on an unchanged frame, nothing but the view for a pan
// or a zoom (the marks' screen mesh alone when the view leaves their reach), the walk and
// the strokes for a new plan, and only the records in between for a new sew-out
// position, which then looks exactly as a fresh build at that position.
TEST(StitchLayer, RebuildsOnlyWhatWentStale) {
  std::vector<Rec> recs;
  for (int i = 0; i < 200; ++i) recs.push_back({Cmd::Stitch, (i % 20) * 10, (i / 20) * 10});
  const pattern::Pattern plan = plan_of(recs);
  StitchShow show;
  show.penetrations = true;
  StitchDisplay display;
  StitchSource source{&plan, 1, 7, nullptr, std::nullopt, show};
  const View view = view_at(10);
  // {walks, stroke sets, recoloured, pans, new views, marks}
  paint_once(display, view, source);
  EXPECT_EQ(display.builds(), (StitchBuilds{1, 1, 0, 0, 0, 1}));
  const auto set = display.stitch_strokes().set;
  paint_once(display, view, source);
  EXPECT_EQ(display.builds(), (StitchBuilds{1, 1, 0, 0, 0, 1}));
  EXPECT_EQ(display.stitch_strokes().set, set);
  paint_once(display, view_at(10, 25), source);  // a pan moves the strokes and the marks
  EXPECT_EQ(display.builds(), (StitchBuilds{1, 1, 0, 1, 0, 1}));
  paint_once(display, view_at(10, 5000), source);  // beyond the marks' reach
  EXPECT_EQ(display.builds(), (StitchBuilds{1, 1, 0, 1, 1, 2}));
  paint_once(display, view_at(30, 25), source);  // a zoom
  EXPECT_EQ(display.builds(), (StitchBuilds{1, 1, 0, 1, 2, 3}));
  paint_once(display, view_at(10, 25), source);
  EXPECT_EQ(display.builds(), (StitchBuilds{1, 1, 0, 1, 3, 4}));
  EXPECT_EQ(display.stitch_strokes().set, set);
  source.generation = 8;
  paint_once(display, view_at(10, 25), source);
  EXPECT_EQ(display.builds(), (StitchBuilds{2, 2, 0, 1, 3, 5}));
  source.show.jumps = true;
  paint_once(display, view_at(10, 25), source);
  EXPECT_EQ(display.builds(), (StitchBuilds{3, 3, 0, 1, 3, 6}));

  // A theme change walks again (the pins take its colours).
  gui::FrameDriver driver;
  gui::RecordingPainter themed;
  StitchInk light = ink;
  light.accent = {10, 90, 200, 255};
  display.paint(driver.ctx(), themed, view_at(10, 25), source, light);
  EXPECT_EQ(display.builds(), (StitchBuilds{4, 4, 0, 1, 3, 7}));

  source.sewn = 150;
  paint_once(display, view_at(10, 25), source);  // back in the first theme: every record from 150 on
  const std::uint64_t first = display.builds().recoloured;
  EXPECT_EQ(display.builds().meshes, 5u);
  source.sewn = 140;
  const Painted moved = paint_once(display, view_at(10, 25), source);
  EXPECT_EQ(display.builds().meshes, 5u);
  EXPECT_EQ(display.builds().recoloured - first, 20u);  // ten segments and ten marks
  StitchDisplay fresh;
  const Painted want = paint_once(fresh, view_at(10, 25), source);
  ASSERT_EQ(moved.stitches.size(), want.stitches.size());
  for (std::size_t i = 0; i < want.stitches.size(); ++i) {
    EXPECT_EQ(moved.stitches[i].colour, want.stitches[i].colour) << i;
    EXPECT_NEAR(moved.stitches[i].width, want.stitches[i].width, 1e-4) << i;
  }
  EXPECT_EQ(moved.marks.size(), want.marks.size());
}

// Pans and zooms draw the strokes kept, the very set handed over before (so a renderer
// keeping it has nothing to send again), through the new view; what they show then is
// what a layer built afresh for that view shows, the marks that came into the canvas
// included, and the thread's width and shading follow the zoom.
TEST(StitchLayer, APannedMeshMatchesAFreshBuild) {
  std::vector<Rec> recs;
  for (int i = 0; i < 400; ++i) recs.push_back({Cmd::Stitch, (i % 40) * 25, (i / 40) * 25});
  const pattern::Pattern plan = plan_of(recs);
  StitchShow show;
  show.penetrations = true;
  const StitchSource source{&plan, 1, 1, nullptr, 300, show};
  StitchDisplay kept;
  paint_once(kept, view_at(10, 0), source);
  const auto built = kept.stitch_strokes().set;
  Painted panned;
  for (const double pan : {-150.0, -420.0, -700.0}) panned = paint_once(kept, view_at(10, pan), source);
  EXPECT_EQ(kept.builds().shifted, 3u);
  ASSERT_FALSE(panned.shapes.empty());
  const auto& handed = std::get<shape::SharedStrokes>(panned.shapes[0].shape);
  EXPECT_EQ(handed.set, built);
  EXPECT_EQ(handed.offset, (Vec2{-700, 0}));
  const auto on_canvas = [](const std::vector<Quad>& quads) {
    std::vector<Quad> out;
    for (const Quad& q : quads) {
      if (std::max(q.a.x, q.b.x) >= 0 && std::min(q.a.x, q.b.x) <= 800) out.push_back(q);
    }
    return out;
  };
  const auto same = [&](const Painted& got, const Painted& want, const char* why) {
    const auto got_s = on_canvas(got.stitches), want_s = on_canvas(want.stitches);
    ASSERT_EQ(got_s.size(), want_s.size()) << why;
    ASSERT_FALSE(want_s.empty()) << why;
    for (std::size_t i = 0; i < want_s.size(); ++i) {
      EXPECT_TRUE(near(got_s[i].a, want_s[i].a) && near(got_s[i].b, want_s[i].b)) << why << " " << i;
      EXPECT_EQ(got_s[i].colour, want_s[i].colour) << why << " " << i;
      EXPECT_NEAR(got_s[i].width, want_s[i].width, 1e-3) << why << " " << i;
    }
    EXPECT_EQ(on_canvas(got.marks).size(), on_canvas(want.marks).size()) << why;
  };
  {
    StitchDisplay fresh;
    same(panned, paint_once(fresh, view_at(10, -700), source), "panned");
  }
  // Zooms through the shading's threshold and back, and out below the thinnest thread.
  for (const double zoom : {4.0, 30.0, 1.0, 10.0}) {
    const Painted zoomed = paint_once(kept, view_at(zoom, -40), source);
    StitchDisplay fresh;
    same(zoomed, paint_once(fresh, view_at(zoom, -40), source), "zoomed");
  }
  EXPECT_EQ(kept.stitch_strokes().set, built);
  EXPECT_EQ(kept.builds().meshes, 1u);
}

// A design of 20,000 stitches draws in a headless frame in batches below the 16-bit
// range; the recording of an earlier frame keeps its strokes when the sew-out moves on.
TEST(StitchLayer, LargeMeshesStayInBatchesAHeadlessFrameCanIndex) {
  std::vector<Rec> recs;
  for (int i = 0; i <= 20'000; ++i) recs.push_back({Cmd::Stitch, (i % 200) * 5, (i / 200) * 5});
  const pattern::Pattern plan = plan_of(recs);
  StitchShow show;
  show.shading = false;
  StitchDisplay display;
  gui::FrameDriver driver;
  ASSERT_TRUE(driver.ctx().large_meshes());
  driver.frame([&](gui::Region& root) {
    display.paint(driver.ctx(), root.painter(), view_at(0.5), {&plan, 1, 1, nullptr, std::nullopt, show}, ink);
  });
  std::size_t vertices = 0;
  const std::vector<shape::Mesh> meshes = shape::stroke_meshes(display.stitch_strokes());
  for (const shape::Mesh& m : meshes) {
    EXPECT_LT(m.vertices.size(), 65'536u);
    vertices += m.vertices.size();
  }
  EXPECT_EQ(vertices, 80'000u);
  EXPECT_GE(meshes.size(), 2u);

  gui::RecordingPainter earlier;
  display.paint(driver.ctx(), earlier, view_at(0.5), {&plan, 1, 1, nullptr, std::nullopt, show}, ink);
  const auto kept = std::get<shape::SharedStrokes>(earlier.shapes().front().shape);
  const std::vector<Quad> before = quads_of(shape::stroke_meshes(kept));
  gui::RecordingPainter later;
  display.paint(driver.ctx(), later, view_at(0.5), {&plan, 1, 1, nullptr, 10, show}, ink);
  EXPECT_EQ(quads_of(shape::stroke_meshes(kept)).size(), before.size());
  EXPECT_EQ(quads_of(shape::stroke_meshes(kept)).front().colour, before.front().colour);
  EXPECT_EQ(quads_of(shape::stroke_meshes(display.stitch_strokes())).back().colour, (Color{8, 9, 12, 34}));
}

// A plan large enough that its strokes are filled in parts: every move with a length is
// one pair of strokes in sewing order, each batch's bounds hold its strokes, and a new
// sew-out position rewrites the same strokes a fresh build at that position makes.
TEST(StitchLayer, ALargePlanFilledInPartsKeepsTheSewingOrder) {
  std::vector<Rec> recs;
  for (int i = 0; i < 150'000; ++i) {
    const Cmd cmd = i % 1000 == 999 ? Cmd::Jump : Cmd::Stitch;
    const int at = i % 777 == 5 ? i - 1 : i;  // now and then a stitch of no length
    recs.push_back({cmd, (at % 400) * 3, (at / 400) * 3});
  }
  const pattern::Pattern plan = plan_of(recs);
  StitchShow show;
  show.jumps = true;
  StitchDisplay display;
  gui::FrameDriver driver;
  gui::RecordingPainter rec;
  display.paint(driver.ctx(), rec, view_at(4), {&plan, 1, 1, nullptr, std::nullopt, show}, ink);
  const shape::StrokeSet& set = *display.stitch_strokes().set;
  ASSERT_TRUE(set.paired);
  ASSERT_GE(set.batches.size(), 16u);
  std::vector<shape::Stroke> strokes;
  for (const shape::StrokeBatch& batch : set.batches) {
    ASSERT_FALSE(batch.strokes.empty());
    for (const shape::Stroke& st : batch.strokes) {
      EXPECT_TRUE(st.a.x >= batch.bounds.min.x && st.b.x <= batch.bounds.max.x && st.a.y >= batch.bounds.min.y &&
                  st.b.y <= batch.bounds.max.y);
      strokes.push_back(st);
    }
  }
  std::size_t pair = 0;
  for (std::size_t r = 1; r < recs.size(); ++r) {
    const Vec2 a{static_cast<float>(recs[r - 1].x), static_cast<float>(recs[r - 1].y)};
    const Vec2 b{static_cast<float>(recs[r].x), static_cast<float>(recs[r].y)};
    if (a == b) continue;
    ASSERT_LT(2 * pair + 1, strokes.size());
    ASSERT_TRUE(strokes[2 * pair].a == a && strokes[2 * pair].b == b) << "record " << r;
    ++pair;
  }
  EXPECT_EQ(2 * pair, strokes.size());

  for (const std::size_t sewn : {std::size_t{70'001}, std::size_t{3}, std::size_t{149'990}}) {
    display.paint(driver.ctx(), rec, view_at(4), {&plan, 1, 1, nullptr, sewn, show}, ink);
    StitchDisplay fresh;
    fresh.paint(driver.ctx(), rec, view_at(4), {&plan, 1, 1, nullptr, sewn, show}, ink);
    EXPECT_TRUE(*display.stitch_strokes().set == *fresh.stitch_strokes().set) << "sewn " << sewn;
  }
}

// The runs of a plan's strokes are cut by the stitches themselves: a plan with stitches
// added, taken or moved in one place has the runs of the plan before everywhere else,
// whatever the count before the change, so a renderer keeping the runs it has seen
// draws only the few new ones. No run is longer than a renderer's run may be.
TEST(StitchLayer, AChangeInOnePlaceLeavesTheOtherRunsAsTheyWere) {
  const auto recs_of = [](int added, int moved) {
    std::vector<Rec> recs;
    for (int i = 0; i < 120'000; ++i) {
      recs.push_back({Cmd::Stitch, (i % 400) * 3, (i / 400) * 3});
      if (i == 60'000) {
        for (int k = 0; k < added; ++k) recs.push_back({Cmd::Stitch, 5 + k, 7});
      }
      if (i >= 30'000 && i < 30'000 + moved) recs.back().x += 1;
    }
    return recs;
  };
  const auto runs_of = [](const std::vector<Rec>& recs) {
    const pattern::Pattern plan = plan_of(recs);
    StitchDisplay display;
    gui::FrameDriver driver;
    gui::RecordingPainter rec;
    display.paint(driver.ctx(), rec, view_at(4), {&plan, 1, 1, nullptr, std::nullopt, {}}, ink);
    return display.stitch_strokes().set->batches;
  };
  const std::vector<shape::StrokeBatch> was = runs_of(recs_of(0, 0));
  for (const shape::StrokeBatch& run : was) EXPECT_LE(run.strokes.size(), shape::max_stroke_run);
  ASSERT_GE(was.size(), 20u);
  struct Case {
    const char* why;
    int added, moved;
  };
  for (const Case& c : {Case{"stitches added", 37, 0}, Case{"stitches added and others moved", 3, 50},
                        Case{"stitches moved", 0, 200}}) {
    const std::vector<shape::StrokeBatch> now = runs_of(recs_of(c.added, c.moved));
    std::size_t same = 0;
    for (const shape::StrokeBatch& run : now) {
      if (std::find(was.begin(), was.end(), run) != was.end()) ++same;
    }
    EXPECT_GE(same + 6, now.size()) << c.why << ": " << same << " of " << now.size() << " runs as before";
  }
}

TEST(StitchLayer, DensityCellsByStitchesPerSquareMillimetre) {
  stitch::plan::DensityMap map;
  map.origin = {0, 0};
  map.cell = 1.0;
  map.cols = 4;
  map.rows = 1;
  map.counts = {0, 6, 7, 11};  // t = 0.55, 0.64, 1.0
  const pattern::Pattern plan;
  StitchShow show;
  show.density = true;
  StitchDisplay display;
  gui::FrameDriver driver;
  gui::RecordingPainter rec;
  display.paint(driver.ctx(), rec, view_at(4), {&plan, 1, 1, &map, std::nullopt, show}, ink);
  ASSERT_EQ(rec.shapes().size(), 2u);
  const auto cells = quads_of(*std::get<shape::SharedMeshes>(rec.shapes()[1].shape).batches);
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_EQ(cells[0].colour, (Color{19, 53, 35, 80}));
  EXPECT_EQ(cells[1].colour, (Color{109, 87, 28, 120}));
  EXPECT_EQ(cells[2].colour, (Color{149, 48, 40, 170}));
}

}  // namespace
}  // namespace stitch_mesh_test
}  // namespace tavelo::app::canvas
