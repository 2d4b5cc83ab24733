/*
 * Tests how shapes are painted at two levels. Pure helpers that cut dashes, place dots, offset
 * outlines, split meshes, convert colours and turn strokes into quads are checked on literal
 * tables, and the painter is checked by what it records or emits. A RecordingPainter keeps shapes
 * as data, while in_draw_list runs a real headless ImGui frame and inspects the vertices, indices
 * and commands a Painter added to the window's draw list. Marks and reserved slots tie calls
 * together by position: a mark is taken before the shapes that a later reflection or rotation acts
 * on, and a slot is reserved before the contents it must lie beneath. With a mesh backend set on
 * the context, shared meshes and strokes travel through draw list callbacks, which the tests run
 * by hand inside the frame.
 */
#include "zorl/gui/painter.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <imgui.h>

#include "zorl/gui/frame_driver.hpp"

namespace zorl::gui {
namespace {

using Line = std::vector<Vec2>;

// The sizes are asserted before anything is indexed, so a missing piece cannot lead to a read past
// the end. A failed ASSERT leaves this helper only, and the calling test goes on with its next
// case; `name` tells which one failed.
void expect_lines(const std::vector<Line>& got, const std::vector<Line>& want, const char* name) {
  ASSERT_EQ(got.size(), want.size()) << name;
  for (std::size_t i = 0; i < want.size(); ++i) {
    ASSERT_EQ(got[i].size(), want[i].size()) << name << " piece " << i;
    for (std::size_t k = 0; k < want[i].size(); ++k) {
      EXPECT_NEAR(got[i][k].x, want[i][k].x, 1e-4) << name << " piece " << i << " point " << k;
      EXPECT_NEAR(got[i][k].y, want[i][k].y, 1e-4) << name << " piece " << i << " point " << k;
    }
  }
}

TEST(Painter, DashesRunOnAcrossVertices) {
  struct Case {
    const char* name;
    Line points;
    float dash, gap, offset;
    std::vector<Line> want;
  };
  // The pattern is measured along the path, not restarted at a corner. In "gap across a vertex"
  // the first dash covers lengths 0 to 4 and the gap 4 to 6; the corner is at 5, so the next dash
  // starts 1 below it at (5, 1). An offset says how far into the pattern the path begins: 5 of a
  // period of 6 leaves 1 of gap, so the first dash starts at x = 1, and -1 wraps round to the same
  // place. The last dash is cut off at the path's end.
  const Case cases[] = {
      {"straight", {{0, 0}, {20, 0}}, 4, 2, 0, {{{0, 0}, {4, 0}}, {{6, 0}, {10, 0}}, {{12, 0}, {16, 0}}, {{18, 0}, {20, 0}}}},
      {"bends inside a dash", {{0, 0}, {3, 0}, {3, 5}}, 4, 2, 0, {{{0, 0}, {3, 0}, {3, 1}}, {{3, 3}, {3, 5}}}},
      {"gap across a vertex", {{0, 0}, {5, 0}, {5, 10}}, 4, 2, 0, {{{0, 0}, {4, 0}}, {{5, 1}, {5, 5}}, {{5, 7}, {5, 10}}}},
      {"offset into the gap", {{0, 0}, {10, 0}}, 4, 2, 5, {{{1, 0}, {5, 0}}, {{7, 0}, {10, 0}}}},
      {"negative offset", {{0, 0}, {6, 0}}, 4, 2, -1, {{{1, 0}, {5, 0}}}},
      {"no gap draws whole", {{0, 0}, {6, 0}, {6, 6}}, 4, 0, 0, {{{0, 0}, {6, 0}, {6, 6}}}},
      {"one point", {{1, 1}}, 4, 2, 0, {}},
  };
  for (const Case& c : cases) expect_lines(dash_pieces(c.points, c.dash, c.gap, c.offset), c.want, c.name);
}

TEST(Painter, DotsKeepTheirSpacingAcrossVertices) {
  // Dots fall at lengths 0, 3, 6 and 9 of a path 10 long. The one at 6 is 1 past the corner at 5,
  // hence (5, 1), and the one at 9 is (5, 4).
  expect_lines({dot_centres({{0, 0}, {5, 0}, {5, 5}}, 3)}, {{{0, 0}, {3, 0}, {5, 1}, {5, 4}}}, "bend");
  expect_lines({dot_centres({{0, 0}, {6, 0}}, 3)}, {{{0, 0}, {3, 0}, {6, 0}}}, "ends on a dot");
  // A spacing of 0 cannot advance along the path, so the result is the first point alone.
  expect_lines({dot_centres({{0, 0}, {6, 0}}, 0)}, {{{0, 0}}}, "no spacing");
}

TEST(Painter, RectStrokesLieOnInsideOrOutsideTheOutline) {
  struct Case {
    StrokeKind kind;
    Rect rect;
    CornerRadii radius;
  };
  // The stroke is 2 wide, so an inside or outside stroke moves the outline by half of that, 1 on
  // every side. The radii follow: inside turns 4, 1, 2 into 3, 0, 1, and a corner of radius 0
  // stays square even when the outline grows.
  const shape::Rect base{{{10, 10}, {30, 20}}, {0, 4, 1, 2}, {}, {2, {}}, StrokeKind::Middle};
  const Case cases[] = {
      {StrokeKind::Middle, {{10, 10}, {30, 20}}, {0, 4, 1, 2}},
      {StrokeKind::Inside, {{11, 11}, {29, 19}}, {0, 3, 0, 1}},
      {StrokeKind::Outside, {{9, 9}, {31, 21}}, {0, 5, 2, 3}},
  };
  for (const Case& c : cases) {
    shape::Rect r = base;
    r.stroke_kind = c.kind;
    const shape::Rect o = stroke_outline(r);
    EXPECT_EQ(o.rect, c.rect) << int(c.kind);
    EXPECT_EQ(o.radius, c.radius) << int(c.kind);
  }
}

TEST(Painter, MeshesSplitIntoIndexableBatches) {
  shape::Mesh big;
  const std::uint32_t quads = 20'000;  // 80,000 vertices
  for (std::uint32_t q = 0; q < quads; ++q) {
    const auto x = static_cast<float>(q);
    const std::uint32_t b = q * 4;
    for (const Vec2 p : {Vec2{x, 0}, Vec2{x + 1, 0}, Vec2{x + 1, 1}, Vec2{x, 1}}) {
      // The colour is taken from the quad's number, so a vertex that ends up in the wrong quad
      // after the split shows as a mismatch even where positions agree.
      big.vertices.push_back({p, {}, theme::from_rgb(q)});
    }
    for (const std::uint32_t i : {b, b + 1, b + 2, b, b + 2, b + 3}) big.indices.push_back(i);
  }
  big.indices.push_back(1'000'000);  // a broken triangle is dropped, not read past the end
  big.indices.push_back(0);
  big.indices.push_back(1);
  const auto batches = mesh_batches(big);
  ASSERT_GE(batches.size(), 2u);
  std::size_t triangles = 0;
  // Runs on over all batches, so triangle t of the batches taken in order must be triangle t of
  // the source. The split may renumber vertices but may not reorder triangles. The broken triangle
  // is the last one in the source, so dropping it shifts no other.
  std::size_t t = 0;
  for (const shape::Mesh& m : batches) {
    // Indices in a batch must fit 16 bits, which is why the 80,000 vertices need at least two
    // batches.
    EXPECT_LT(m.vertices.size(), 65536u);
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3, ++t) {
      for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(m.vertices[m.indices[i + k]], big.vertices[big.indices[t * 3 + k]]);
      }
      ++triangles;
    }
  }
  EXPECT_EQ(triangles, quads * 2);
}

TEST(Painter, SmallMeshesWithBrokenIndicesDropTheBrokenTriangles) {
  shape::Mesh m;
  m.vertices = {{{0, 0}, {}, theme::white}, {{1, 0}, {}, theme::white}, {{0, 1}, {}, theme::white}};
  // With three vertices, index 3 is the first invalid one. The second triangle goes as a whole
  // although its other two corners are valid, and the seventh index never completes a triangle.
  // The vertices are left as they were.
  m.indices = {0, 1, 2, 2, 1, 3, 0};  // a triangle past the vertices and a stray index
  const auto batches = mesh_batches(m);
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_EQ(batches[0].indices, (std::vector<std::uint32_t>{0, 1, 2}));
  EXPECT_EQ(batches[0].vertices, m.vertices);
}

TEST(Painter, ColoursTurnStraightAtTheDrawList) {
  struct Case {
    Color premultiplied;
    std::uint32_t straight;
  };
  // Straight means the colour channels are divided by alpha again: 128 at alpha 128 becomes 128 *
  // 255 / 128 = 255. Alpha 0 leaves nothing to divide by and must give 0. Alpha 51 is a fifth of
  // 255, so 200, 100, 50 are stored as 40, 20, 10 and come back without a rounding loss.
  const Case cases[] = {
      {{128, 0, 0, 128}, IM_COL32(255, 0, 0, 128)},
      {theme::from_rgb(0x336699), IM_COL32(0x33, 0x66, 0x99, 255)},
      {{0, 0, 0, 0}, IM_COL32(0, 0, 0, 0)},
      {theme::premultiplied(200, 100, 50, 51), IM_COL32(200, 100, 50, 51)},
  };
  for (const Case& c : cases) EXPECT_EQ(straight_color(c.premultiplied), c.straight);
}

TEST(Painter, RecordingKeepsShapesSlotsAndReflections) {
  RecordingPainter p;
  // The slot takes its place in the order now and gets its shape later, which is how a background
  // can be sized after its contents are known.
  const ShapeSlot slot = p.reserve();
  p.rect_filled({{0, 0}, {10, 10}}, CornerRadii::same(2), theme::white);
  const PaintMark mark = p.mark();
  p.line_segment({0, 0}, {1, 1}, 1, theme::black);  // zorl-theme's own calls
  p.reflect_since(mark, 5);
  p.fill(slot, shape::Rect{{{-1, -1}, {11, 11}}, {}, theme::black, {}, StrokeKind::Middle});
  Painter narrow = p.narrowed({{2, 2}, {4, 4}});
  narrow.circle_filled({3, 3}, 1, theme::white);
  // The order is slot, rectangle, segment, reflection, circle. The mark was taken after two
  // entries, so the reflection reads {2, 5}: it starts at entry 2, the segment. The circle drawn
  // through the narrowed painter lands in this same list, carrying the narrower clip.
  ASSERT_EQ(p.shapes().size(), 5u);
  EXPECT_EQ(std::get<shape::Rect>(p.shapes()[0].shape).fill, theme::black);  // the slot, first in order
  EXPECT_EQ(std::get<shape::Rect>(p.shapes()[1].shape).radius, CornerRadii::same(2));
  EXPECT_EQ(std::get<shape::Segment>(p.shapes()[2].shape).stroke, (Stroke{1, theme::black}));
  EXPECT_EQ(std::get<shape::Reflection>(p.shapes()[3].shape), (shape::Reflection{2, 5}));
  EXPECT_EQ(p.shapes()[4].clip, (Rect{{2, 2}, {4, 4}}));

  // A bevel of the theme draws through the same painter.
  RecordingPainter bevel;
  theme::Tokens t = theme::Tokens::light();
  // The bevel is set here so that the check does not depend on whether the light tokens bring one.
  t.borders.bevel = theme::Bevel{1, theme::white, theme::from_rgb(0xdddddd), theme::from_rgb(0x808080), theme::black};
  t.button_bevel(bevel, {{{0, 0}, {40, 20}}, true, false, false, false}, false);
  EXPECT_FALSE(bevel.shapes().empty());
}

// Draws in a headless frame and hands the root window's draw list to `check`.
template <class Draw, class Check>
void in_draw_list(Draw draw, Check check) {
  FrameDriver driver;
  driver.frame([&](Region& root) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // Anti-aliasing adds fringe vertices around lines and fills. Without it a plain filled
    // rectangle is exactly 4 vertices and 6 indices, and the tests rely on that when they skip a
    // shape with v + 4 or first_index + 6.
    dl->Flags &= ~(ImDrawListFlags_AntiAliasedLines | ImDrawListFlags_AntiAliasedLinesUseTex |
                   ImDrawListFlags_AntiAliasedFill);
    // The buffers' sizes before drawing are kept, so that `check` can leave out whatever the frame
    // had already put into the list.
    const int first_vertex = dl->VtxBuffer.Size;
    const int first_index = dl->IdxBuffer.Size;
    draw(root.painter());
    // The check runs inside the frame, while the draw list still holds this frame's geometry.
    check(*dl, first_vertex, first_index);
  });
}

// Bounds of the vertices from `from` to the end of the list. Each vertex joins as a rectangle of
// no size, and the union starts from the empty rectangle so that the origin is not drawn in by
// accident.
Rect vertex_bounds(const ImDrawList& dl, int from) {
  Rect r = nothing_rect();
  for (int i = from; i < dl.VtxBuffer.Size; ++i) {
    const ImVec2 p = dl.VtxBuffer[i].pos;
    r = union_of(r, {{p.x, p.y}, {p.x, p.y}});
  }
  return r;
}

TEST(DrawList, RectStrokesAreNotInsetByHalfAPixel) {
  struct Case {
    StrokeKind kind;
    Rect bounds;
  };
  // A stroke 2 wide reaches 1 to each side of its centre line: on the outline 10 gives 9, inside
  // it stays at 10, outside it gives 8. ImGui's own AddRect pulls the path in by half a pixel,
  // which would show here as 9.5 for the middle case.
  const Case cases[] = {{StrokeKind::Middle, {{9, 9}, {31, 31}}},
                        {StrokeKind::Inside, {{10, 10}, {30, 30}}},
                        {StrokeKind::Outside, {{8, 8}, {32, 32}}}};
  for (const Case& c : cases) {
    in_draw_list([&](const Painter& p) { p.rect_stroke({{10, 10}, {30, 30}}, {}, {2, theme::white}, c.kind); },
                 [&](const ImDrawList& dl, int v, int) {
                   const Rect b = vertex_bounds(dl, v);
                   EXPECT_NEAR(b.min.x, c.bounds.min.x, 1e-3) << int(c.kind);
                   EXPECT_NEAR(b.max.y, c.bounds.max.y, 1e-3) << int(c.kind);
                 });
  }
}

TEST(DrawList, FillsAreStraightAndSlotsComeBeforeTheirContents) {
  in_draw_list(
      [](const Painter& p) {
        const ShapeSlot slot = p.reserve();
        p.rect_filled({{0, 0}, {10, 10}}, {}, {128, 0, 0, 128});
        p.fill(slot, shape::Rect{{{-2, -2}, {12, 12}}, {}, theme::from_rgb(0x00ff00), {}, StrokeKind::Middle});
      },
      [](const ImDrawList& dl, int, int first_index) {
        // The background's triangles are drawn first though it was given last.
        const ImDrawVert& first = dl.VtxBuffer[dl.IdxBuffer[first_index] + static_cast<int>(dl.CmdBuffer.back().VtxOffset)];
        EXPECT_EQ(first.col, IM_COL32(0, 255, 0, 255));
        // The background's two triangles use the first six indices, so the seventh belongs to the
        // contents. Indices count from the command's VtxOffset, which has to be added before
        // looking into the shared vertex buffer.
        const ImDrawVert& later = dl.VtxBuffer[dl.IdxBuffer[first_index + 6] + static_cast<int>(dl.CmdBuffer.back().VtxOffset)];
        EXPECT_EQ(later.col, IM_COL32(255, 0, 0, 128));
      });
}

TEST(DrawList, ReflectionMirrorsWhatWasDrawnSinceTheMark) {
  in_draw_list(
      [](const Painter& p) {
        p.rect_filled({{0, 0}, {4, 4}}, {}, theme::white);
        const PaintMark m = p.mark();
        p.rect_filled({{10, 0}, {20, 5}}, {}, theme::white);
        // Mirrors about the line x = 30, so x becomes 60 - x and 10 to 20 turns into 40 to 50. The
        // vertices are moved, not copied: nothing is left at 10 to 20. The first rectangle lies
        // before the mark; mirrored as well, it would reach x = 60 and break the overall bounds.
        p.reflect_since(m, 30);
      },
      [](const ImDrawList& dl, int v, int) {
        EXPECT_EQ(vertex_bounds(dl, v), (Rect{{0, 0}, {50, 5}}));
        EXPECT_EQ(vertex_bounds(dl, v + 4), (Rect{{40, 0}, {50, 5}}));
      });
}

TEST(DrawList, RotationTurnsOnlyWhatWasDrawnSinceTheMark) {
  in_draw_list(
      [](const Painter& p) {
        p.rect_filled({{0, 0}, {4, 4}}, {}, theme::white);
        const PaintMark m = p.mark();
        // 20 wide, 5 high; a quarter turn back about its top-left corner stands it up,
        // reading from the bottom to the top.
        p.rect_filled({{10, 10}, {30, 15}}, {}, theme::white);
        // Relative to the pivot, a point (dx, dy) goes to (dy, -dx). The rectangle spans dx 0 to
        // 20 and dy 0 to 5, so it ends at x 10 to 15 and y -10 to 10.
        p.rotate_since(m, {10, 10}, -90);
      },
      [](const ImDrawList& dl, int v, int) {
        EXPECT_EQ(vertex_bounds(dl, v), (Rect{{0, -10}, {15, 10}}));
        EXPECT_EQ(vertex_bounds(dl, v + 4), (Rect{{10, -10}, {15, 10}}));
      });
}

TEST(Painter, RotatedPointsTurnClockwiseOnScreenForPositiveAngles) {
  struct Case {
    Vec2 p;
    float degrees;
    Vec2 want;
  };
  // The pivot is (1, 0) and y grows downwards, so a positive angle takes the point 10 to the right
  // of it to 10 below. At 45 degrees a distance of 2 splits into 1.414 along each axis.
  const Case cases[] = {
      {{11, 0}, 90, {1, 10}},    // right of the pivot goes below it
      {{11, 0}, -90, {1, -10}},  // and above it the other way
      {{11, 0}, 180, {-9, 0}},
      {{11, 0}, 0, {11, 0}},
      {{1 + 2, 0}, 45, {1 + 1.41421356f, 1.41421356f}},
  };
  for (const Case& c : cases) {
    const Vec2 got = rotated(c.p, {1, 0}, c.degrees);
    EXPECT_NEAR(got.x, c.want.x, 1e-5f) << c.degrees;
    EXPECT_NEAR(got.y, c.want.y, 1e-5f) << c.degrees;
  }
  RecordingPainter rec;
  const PaintMark m = rec.mark();
  rec.circle_filled({3, 3}, 1, theme::white);
  rec.rotate_since(m, {3, 3}, -90);
  ASSERT_EQ(rec.shapes().size(), 2u);
  // A recording does not turn the circle's coordinates. It appends the rotation as an entry of its
  // own, with the mark (0, as nothing was recorded before), the pivot and the angle.
  EXPECT_EQ(std::get<shape::Rotation>(rec.shapes()[1].shape), (shape::Rotation{0, {3, 3}, -90}));
}

TEST(DrawList, LargeMeshesKeepEveryTriangleAndNarrowedClipsReachTheCommands) {
  shape::Mesh big;
  const std::uint32_t quads = 20'000;
  for (std::uint32_t q = 0; q < quads; ++q) {
    const auto x = static_cast<float>(q % 100);
    for (const Vec2 p : {Vec2{x, 0}, Vec2{x + 1, 0}, Vec2{x + 1, 1}, Vec2{x, 1}}) big.vertices.push_back({p, {}, theme::white});
    for (const std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) big.indices.push_back(q * 4 + i);
  }
  in_draw_list([&](const Painter& p) { p.narrowed({{5, 5}, {50, 60}}).add(big); },
               [&](const ImDrawList& dl, int v, int first_index) {
                 EXPECT_EQ(dl.IdxBuffer.Size - first_index, static_cast<int>(big.indices.size()));
                 // Equal counts mean that no vertex is duplicated where the mesh is split; a
                 // quad's four vertices are used by that quad alone.
                 EXPECT_EQ(dl.VtxBuffer.Size - v, static_cast<int>(big.vertices.size()));
                 std::size_t offsets = 0;
                 for (const ImDrawCmd& cmd : dl.CmdBuffer) {
                   // ImGui can leave a command without elements in the list, and its clip and
                   // offset say nothing about the mesh.
                   if (cmd.ElemCount == 0) continue;
                   if (cmd.VtxOffset > 0) ++offsets;
                   EXPECT_EQ(cmd.ClipRect.x, 5.0f);
                   // ClipRect holds two corners, not a size: x is the left edge and w the bottom
                   // edge.
                   EXPECT_EQ(cmd.ClipRect.w, 60.0f);
                 }
                 EXPECT_GE(offsets, 1u);
               });
}

// Meshes handed over by reference: batches below the 16-bit range go in as they are
// (each straight colour worked out once per run), a batch past it or with a stray index
// is split as a plain mesh would be, and a recording keeps the very same batches.
TEST(DrawList, SharedMeshesDrawEveryBatchAndAreRecordedByReference) {
  const auto quads = [](std::uint32_t n, Color colour) {
    shape::Mesh m;
    for (std::uint32_t q = 0; q < n; ++q) {
      const auto x = static_cast<float>(q % 100);
      for (const Vec2 p : {Vec2{x, 0}, Vec2{x + 1, 0}, Vec2{x + 1, 1}, Vec2{x, 1}}) m.vertices.push_back({p, {}, colour});
      for (const std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(q * 4 + i);
    }
    return m;
  };
  const Color half{8, 9, 12, 34};  // premultiplied, so its straight form differs
  auto batches = std::make_shared<std::vector<shape::Mesh>>();
  // 64,000 vertices are just under the 65,536 that 16-bit indices reach, so this batch and the
  // next can go in unsplit. The next one's vertices therefore begin at v + 64,000, where its own
  // colour is looked up below.
  batches->push_back(quads(16'000, theme::white));
  batches->push_back(quads(16'000, half));
  batches->push_back(quads(20'000, theme::white));  // 80,000 vertices: split on the way in
  shape::Mesh stray = quads(2, theme::white);
  stray.indices.push_back(99);  // a triangle past the vertices draws nothing
  stray.indices.push_back(0);
  stray.indices.push_back(1);
  batches->push_back(stray);
  const shape::SharedMeshes shared{batches, {}};
  in_draw_list([&](const Painter& p) { p.add(shared); },
               [&](const ImDrawList& dl, int v, int first_index) {
                 EXPECT_EQ(dl.IdxBuffer.Size - first_index, (16'000 + 16'000 + 20'000 + 2) * 6);
                 EXPECT_EQ(dl.VtxBuffer.Size - v, (16'000 + 16'000 + 20'000 + 2) * 4);
                 EXPECT_EQ(dl.VtxBuffer[v + 64'000].col, straight_color(half));
                 EXPECT_EQ(dl.VtxBuffer[v].col, straight_color(theme::white));
                 for (const ImDrawCmd& cmd : dl.CmdBuffer) {
                   EXPECT_LT(cmd.ElemCount == 0 ? 0u : cmd.VtxOffset, static_cast<unsigned>(dl.VtxBuffer.Size));
                 }
               });
  RecordingPainter rec;
  rec.add(shared);
  ASSERT_EQ(rec.shapes().size(), 1u);
  EXPECT_EQ(std::get<shape::SharedMeshes>(rec.shapes()[0].shape).batches.get(), batches.get());
  // A default-made SharedMeshes is accepted and adds no vertices.
  in_draw_list([&](const Painter& p) { p.add(shape::SharedMeshes{}); },
               [&](const ImDrawList& dl, int v, int) { EXPECT_EQ(dl.VtxBuffer.Size, v); });
}

// Shared meshes go into the draw list moved by their offset when the context has no
// mesh backend; with one, they go to it whole (the same batches, the offset and the clip)
// through the draw list's callbacks, and the draw list holds none of their vertices.
// Textured batches the backend cannot draw still go into the draw list.
TEST(DrawList, SharedMeshesAreMovedByTheirOffsetOrHandedToTheBackend) {
  shape::Mesh quad;
  for (const Vec2 p : {Vec2{0, 0}, Vec2{4, 0}, Vec2{4, 2}, Vec2{0, 2}}) quad.vertices.push_back({p, {}, theme::white});
  quad.indices = {0, 1, 2, 0, 2, 3};
  auto batches = std::make_shared<std::vector<shape::Mesh>>(std::vector<shape::Mesh>{quad, quad});
  const shape::SharedMeshes shared{batches, {10, -3}};
  in_draw_list([&](const Painter& p) { p.add(shared); },
               [&](const ImDrawList& dl, int v, int) {
                 ASSERT_EQ(dl.VtxBuffer.Size - v, 8);
                 EXPECT_EQ(vertex_bounds(dl, v), (Rect{{10, -3}, {14, -1}}));
               });

  // Stands in for a renderer and keeps what it is handed. Copies of the shared shapes still point
  // at the same batches, so the test can compare pointers to show that no mesh was duplicated.
  struct Kept final : MeshBackend {
    std::vector<std::pair<shape::SharedMeshes, Rect>> drawn;
    std::vector<shape::SharedStrokes> strokes;
    void draw(const shape::SharedMeshes& meshes, const Rect& clip) override { drawn.emplace_back(meshes, clip); }
    void draw(const shape::SharedStrokes& s, const Rect&) override { strokes.push_back(s); }
  };
  const auto backend = std::make_shared<Kept>();
  FrameDriver driver;
  driver.ctx().set_mesh_backend(backend);
  auto textured = std::make_shared<std::vector<shape::Mesh>>(std::vector<shape::Mesh>{quad});
  textured->front().texture = TextureHandle{7};
  driver.frame([&](Region& root) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const int first = dl->VtxBuffer.Size;
    root.painter().narrowed({{5, 5}, {50, 60}}).add(shared);
    EXPECT_EQ(dl->VtxBuffer.Size, first);
    root.painter().add(shape::SharedMeshes{textured, {1, 1}});
    EXPECT_EQ(dl->VtxBuffer.Size - first, 4);
    // Callbacks normally run when a renderer walks the commands. The headless frame has none, so
    // the test walks them itself. ImDrawCallback_ResetRenderState is a marker value rather than a
    // real function and must not be called.
    for (const ImDrawCmd& cmd : dl->CmdBuffer) {
      if (cmd.UserCallback != nullptr && cmd.UserCallback != ImDrawCallback_ResetRenderState) cmd.UserCallback(dl, &cmd);
    }
  });
  // One call carries both quads, since the set is handed over whole. The textured set is absent
  // here because its four vertices went into the draw list.
  ASSERT_EQ(backend->drawn.size(), 1u);
  EXPECT_TRUE(backend->strokes.empty());
  EXPECT_EQ(backend->drawn[0].first.batches.get(), batches.get());
  EXPECT_EQ(backend->drawn[0].first.offset, (Vec2{10, -3}));
  EXPECT_EQ(backend->drawn[0].second, (Rect{{5, 5}, {50, 60}}));
}

// Strokes kept in a drawing's units: where each quad lands through the view, how wide
// its style makes it, which colour the width picks, and what draws nothing.
TEST(DrawList, StrokesTakeTheirPlaceWidthAndColourFromTheView) {
  const Color red{200, 0, 0, 255}, dark{100, 0, 0, 255}, none{0, 0, 0, 0};
  const auto set = std::make_shared<shape::StrokeSet>();
  // A style gives the width per unit, its lower and upper limit on screen, and a shift per unit.
  // At a width scale of 2 the second style is 0.5 * 2 = 1 wide and moves by 0.25 * 2 = 0.5 towards
  // smaller x and y, so y runs from 49 to 50. The third is held to 3 at scale 8, and the fourth
  // stays 1 wide at any scale.
  set->styles = {{1, 0, 1e30f, 0}, {0.5f, 0, 1e30f, 0.25f}, {1, 0, 3, 0}, {0, 1, 1e30f, 0}};
  // Compared with the view's width scale, not with a stroke's own width: at scale 8 even the
  // stroke that is 1 wide takes its second colour. A scale equal to the split still picks the
  // first.
  set->split = 2;
  // One stroke a style along x from 0 to 10 units, and one of no length.
  set->batches.emplace_back();
  for (std::uint8_t k = 0; k < 4; ++k) set->batches.back().add({{0, 0}, {10, 0}, red, dark, k});
  set->batches.back().add({{5, 5}, {5, 5}, red, red, 0});
  // Below the split its colour is fully transparent and no quad is made, so the narrow cases
  // expect four quads and the wide one five. The stroke of no length gives none in either.
  set->batches.back().add({{0, 0}, {10, 0}, none, red, 0});  // shows only when wide
  struct Case {
    const char* why;
    shape::StrokeView view;
    Vec2 offset;
    std::vector<Rect> want;  // each quad's bounds
    std::vector<Color> colours;
  };
  const std::vector<Case> cases = {
      {"narrow: below the split", {{2, 2}, {100, 50}, 2}, {},
       {{{100, 49}, {120, 51}}, {{99.5f, 49}, {119.5f, 50}}, {{100, 49}, {120, 51}}, {{100, 49.5f}, {120, 50.5f}}},
       {red, red, red, red}},
      {"wide: above the split, capped and fixed styles keep their own width",
       {{2, 2}, {100, 50}, 8}, {3, -1},
       {{{103, 45}, {123, 53}}, {{101, 45}, {121, 49}}, {{103, 47.5f}, {123, 50.5f}}, {{103, 48.5f}, {123, 49.5f}},
        {{103, 45}, {123, 53}}},
       {dark, dark, dark, dark, red}},
      {"a flipped axis", {{1, -1}, {0, 20}, 2}, {},
       {{{0, 19}, {10, 21}}, {{-0.5f, 19}, {9.5f, 20}}, {{0, 19}, {10, 21}}, {{0, 19.5f}, {10, 20.5f}}},
       {red, red, red, red}},
  };
  for (const Case& c : cases) {
    const std::vector<shape::Mesh> meshes = shape::stroke_meshes({set, c.view, c.offset});
    ASSERT_EQ(meshes.size(), 1u) << c.why;
    const shape::Mesh& m = meshes[0];
    ASSERT_EQ(m.vertices.size(), 4 * c.want.size()) << c.why;
    for (std::size_t q = 0; q < c.want.size(); ++q) {
      // Starts inside out, so the first vertex sets all four sides.
      Rect r{{1e9f, 1e9f}, {-1e9f, -1e9f}};
      for (std::size_t k = 4 * q; k < 4 * q + 4; ++k) {
        const Vec2 p = m.vertices[k].pos;
        r = {{std::min(r.min.x, p.x), std::min(r.min.y, p.y)}, {std::max(r.max.x, p.x), std::max(r.max.y, p.y)}};
        EXPECT_EQ(m.vertices[k].color, c.colours[q]) << c.why << " " << q;
      }
      EXPECT_NEAR(r.min.x, c.want[q].min.x, 1e-4) << c.why << " " << q;
      EXPECT_NEAR(r.min.y, c.want[q].min.y, 1e-4) << c.why << " " << q;
      EXPECT_NEAR(r.max.x, c.want[q].max.x, 1e-4) << c.why << " " << q;
      EXPECT_NEAR(r.max.y, c.want[q].max.y, 1e-4) << c.why << " " << q;
    }
    EXPECT_EQ(m.indices.size(), 6 * c.want.size()) << c.why;
  }
  // A run wholly outside the cull is left out; one touching it is drawn whole.
  const Rect away{{500, 500}, {600, 600}}, near{{121, 40}, {130, 60}};
  EXPECT_TRUE(shape::stroke_meshes({set, {{2, 2}, {100, 50}, 2}, {}}, &away).empty());
  // The lines end at x = 120 and this cull begins at 121, yet the run is drawn. Its extent is thus
  // taken with room around the end points, at least 1 here, and a cull does not cut exactly at the
  // quads' edges. The 16 vertices are the four visible strokes.
  EXPECT_EQ(shape::stroke_meshes({set, {{2, 2}, {100, 50}, 2}, {}}, &near).at(0).vertices.size(), 16u);
}

// A stroke set goes to the backend by reference with its view; without one the draw
// list takes its quads, and a set of more than 16,383 quads goes in batches it can index.
TEST(DrawList, StrokesGoToTheBackendOrIntoTheDrawListInBatches) {
  const auto set = std::make_shared<shape::StrokeSet>();
  set->styles = {{1, 0, 1e30f, 0}};
  for (int k = 0; k < 20'000; ++k) {
    // Starts a new batch at strokes 0, 7000 and 14,000, so the set itself comes in runs of 7000,
    // 7000 and 6000 quads, each small enough to index with 16 bits, though all 80,000 vertices
    // together are not.
    if (k % 7000 == 0) set->batches.emplace_back();
    set->batches.back().add({{0, static_cast<float>(k % 50)}, {10, static_cast<float>(k % 50)}, theme::white, theme::white, 0});
  }
  const shape::SharedStrokes shared{set, {{1, 1}, {0, 0}, 1}, {2, 2}};
  const std::vector<shape::Mesh> meshes = shape::stroke_meshes(shared);
  std::size_t vertices = 0;
  for (const shape::Mesh& m : meshes) {
    EXPECT_LT(m.vertices.size(), 65'536u);
    vertices += m.vertices.size();
  }
  EXPECT_EQ(vertices, 80'000u);
  EXPECT_GE(meshes.size(), 2u);
  in_draw_list([&](const Painter& p) { p.add(shared); },
               [&](const ImDrawList& dl, int v, int) {
                 EXPECT_EQ(dl.VtxBuffer.Size - v, 80'000);
                 // The lines lie at y = 0 to 49. The offset moves them to 2 to 51, and half the
                 // width of 1 widens that to 1.5 to 51.5. Along x only the offset counts, because
                 // the ends are not lengthened by the width.
                 EXPECT_EQ(vertex_bounds(dl, v), (Rect{{2, 1.5f}, {12, 51.5f}}));
               });

  struct Kept final : MeshBackend {
    std::vector<shape::SharedStrokes> strokes;
    void draw(const shape::SharedMeshes&, const Rect&) override {}
    void draw(const shape::SharedStrokes& s, const Rect&) override { strokes.push_back(s); }
  };
  const auto backend = std::make_shared<Kept>();
  FrameDriver driver;
  driver.ctx().set_mesh_backend(backend);
  driver.frame([&](Region& root) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const int first = dl->VtxBuffer.Size;
    root.painter().add(shared);
    EXPECT_EQ(dl->VtxBuffer.Size, first);
    for (const ImDrawCmd& cmd : dl->CmdBuffer) {
      if (cmd.UserCallback != nullptr && cmd.UserCallback != ImDrawCallback_ResetRenderState) cmd.UserCallback(dl, &cmd);
    }
  });
  ASSERT_EQ(backend->strokes.size(), 1u);
  EXPECT_EQ(backend->strokes[0], shared);
}

TEST(DrawList, TheContextDrawsLargeMeshesInPieces) {
  FrameDriver driver;
  // Asked before a frame has run, so the answer must already hold once the driver is constructed.
  EXPECT_TRUE(driver.ctx().large_meshes());
}

}  // namespace
}  // namespace zorl::gui
