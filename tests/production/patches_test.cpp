/*
 * Checks the ready-made patch templates and what make_patch builds from them: an applique base and
 * a satin border on the same outline, joined by a group. The tests follow a template's numbers
 * into the objects: the size into the outline's box, the border into the tack inset and column
 * width, the corner radius into smooth corners. border_on_precut goes the other way, from an
 * object through its group to the base. The last test covers the JSON form, in which unset extras
 * are left out.
 */
#include "production/patches.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "design/paths/node_path.hpp"
#include "zorl/core/json.hpp"

namespace tavelo::production {
namespace patches_test {
namespace {

namespace json = zorl::core::json;
using design::params::Style;
using design::paths::ShapeKind;

const PatchTemplate& named(const std::vector<PatchTemplate>& all, const std::string& name) {
  const auto it = std::ranges::find(all, name, &PatchTemplate::name);
  if (it == all.end()) ADD_FAILURE() << name;
  return *it;
}

TEST(BuiltinPatches, SevenTemplatesInTheirOrder) {
  struct Row {
    const char* name;
    ShapeKind kind;
    double w, h, radius;
    bool merrow;
  };
  // Sizes are whole millimetres: 3 in is 76.2 and becomes 76, 2.5 in is 63.5 and becomes 64. The
  // hexagon's 66 is the height of a regular hexagon 76 wide across its corners, as 76 x 0.866 is
  // about 65.8.
  const Row rows[] = {
      {"Round 3 in (76 mm)", ShapeKind::Ellipse, 76, 76, 0, false},
      {"Oval 4 \u00D7 2.5 in", ShapeKind::Ellipse, 102, 64, 0, false},
      {"Rectangle 3.5 \u00D7 2 in", ShapeKind::Rect, 89, 51, 0, false},
      {"Hexagon 3 in", ShapeKind::Polygon, 76, 66, 0, false},
      {"Rounded rectangle 3.5 \u00D7 2 in", ShapeKind::Rect, 89, 51, 6, false},
      {"Rounded hexagon 3 in", ShapeKind::Polygon, 76, 66, 6, false},
      {"Round 3 in, faux merrow", ShapeKind::Ellipse, 76, 76, 0, true},
  };
  const auto all = builtin_patches();
  ASSERT_EQ(all.size(), std::size(rows));
  for (std::size_t i = 0; i < all.size(); ++i) {
    SCOPED_TRACE(rows[i].name);
    const PatchTemplate& t = all[i];
    EXPECT_EQ(t.name, rows[i].name);
    EXPECT_EQ(t.spec, (design::paths::ShapeSpec{rows[i].kind, 6, 5, 0.4, false}));
    EXPECT_EQ(t.width, rows[i].w);
    EXPECT_EQ(t.height, rows[i].h);
    EXPECT_EQ(t.corner_radius, rows[i].radius);
    EXPECT_EQ(t.border, 4);
    EXPECT_TRUE(t.precut);
    EXPECT_EQ(t.merrow.has_value(), rows[i].merrow);
  }
  EXPECT_EQ(all[1].name, "Oval 4 \xC3\x97 2.5 in");
  EXPECT_EQ(all[6].merrow, MerrowLook::Rope);
}

TEST(MakePatch, TwoLockedObjectsAndAGroupFromConsecutiveIds) {
  design::Design d = design::Design::make_default();
  // A chosen start makes the ids predictable: 10 for the base, 11 for the border and 12 for the
  // group they share, which leaves 13 as the next.
  d.next_id = ObjectId{10};
  const auto all = builtin_patches();
  const auto [base, border] = make_patch(d, all[0], 5, -3, ThreadIndex{2});
  EXPECT_EQ(base, ObjectId{10});
  EXPECT_EQ(border, ObjectId{11});
  EXPECT_EQ(d.next_id, ObjectId{13});
  ASSERT_EQ(d.objects.size(), 2u);
  EXPECT_EQ(d.objects[0].id, base);  // the base sews first

  const design::EmbObject& b = *d.get(base);
  const design::EmbObject& r = *d.get(border);
  EXPECT_EQ(b.name, "Patch base");
  EXPECT_EQ(r.name, "Patch border");
  for (const design::EmbObject* o : {&b, &r}) {
    EXPECT_EQ(o->group, 12u);
    EXPECT_TRUE(o->seq.locked);
    EXPECT_EQ(o->color, ThreadIndex{2});
    EXPECT_EQ(o->spec, all[0].spec);
    EXPECT_EQ(o->params.rev, 0);
  }

  EXPECT_EQ(b.style, Style::Applique);
  ASSERT_TRUE(std::holds_alternative<design::Area>(b.shape));
  EXPECT_EQ(std::get<design::Area>(b.shape).rings.size(), 1u);
  const auto& a = b.params.applique;
  EXPECT_EQ(a.tack, design::params::Tack::Zigzag);
  EXPECT_DOUBLE_EQ(a.tack_inset, 1.8);
  EXPECT_EQ(a.tack_width, 1.2);
  EXPECT_EQ(a.cut_offset, 0);
  EXPECT_EQ(a.cover_width, 3);
  EXPECT_EQ(a.frame_out_mm, 60);
  EXPECT_TRUE(a.placement);
  // The base has no cover stitching of its own; the satin border is a separate object on the same
  // outline.
  EXPECT_FALSE(a.cover);
  EXPECT_FALSE(a.frame_out);
  EXPECT_TRUE(a.precut);

  EXPECT_EQ(r.style, Style::Satin);
  ASSERT_TRUE(std::holds_alternative<design::Path>(r.shape));
  const auto& path = std::get<design::Path>(r.shape);
  EXPECT_TRUE(path.closed);
  EXPECT_EQ(path.nodes, std::get<design::Area>(b.shape).rings[0]);
  // Width first, then the satin defaults: a 4 mm column gets the two-layer underlay.
  design::params::Params want = design::params::Params::for_style(Style::Satin);
  want.width = 4;
  want.apply_style_defaults(Style::Satin);
  EXPECT_EQ(r.params, want);
  EXPECT_EQ(r.params.underlay.size(), 2u);
  EXPECT_FALSE(r.params.merrow);

  // The outline is fitted to the box round the centre.
  const geom::BBox box = design::object_bbox(b);
  EXPECT_NEAR(box.min.x, 5 - 38, 1e-6);
  EXPECT_NEAR(box.max.x, 5 + 38, 1e-6);
  EXPECT_NEAR(box.min.y, -3 - 38, 1e-6);
  EXPECT_NEAR(box.max.y, -3 + 38, 1e-6);
}

std::size_t sharp_corners(const std::vector<design::Node>& nodes) {
  // A node whose two sides leave it in clearly different directions.
  const std::vector<geom::Pt> pts = design::paths::flatten(nodes, true);
  std::size_t sharp = 0;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    // Adding the size before taking 1 away keeps the unsigned index from wrapping below zero: for
    // i = 0 it gives the last point, which closes the ring.
    const geom::Pt a = pts[(i + pts.size() - 1) % pts.size()], p = pts[i], c = pts[(i + 1) % pts.size()];
    const double ux = p.x - a.x, uy = p.y - a.y, vx = c.x - p.x, vy = c.y - p.y;
    // The cosine of the turn from the incoming side to the outgoing one. Below 0.9 means a turn of
    // more than about 26 degrees: a rectangle's corner turns 90 (cosine 0), a regular hexagon's 60
    // (cosine 0.5), while a flattened curve spreads its turn over many points. Two equal points in
    // a row give 0/0, which compares false and is not counted.
    const double cos = (ux * vx + uy * vy) / (std::hypot(ux, uy) * std::hypot(vx, vy));
    if (cos < 0.9) ++sharp;
  }
  return sharp;
}

TEST(MakePatch, RoundedTemplatesRoundTheirCorners) {
  const auto all = builtin_patches();
  for (const char* name : {"Hexagon 3 in", "Rounded hexagon 3 in", "Rectangle 3.5 \u00D7 2 in",
                           "Rounded rectangle 3.5 \u00D7 2 in"}) {
    SCOPED_TRACE(name);
    const PatchTemplate& t = named(all, name);
    design::Design d = design::Design::make_default();
    const auto [base, border] = make_patch(d, t, 0, 0, ThreadIndex{0});
    const auto& ring = std::get<design::Area>(d.get(base)->shape).rings[0];
    const geom::BBox box = design::object_bbox(*d.get(base));
    // Rounding may pull the outline in but must not push it out, so these are limits and not exact
    // sizes.
    EXPECT_GE(box.min.x, -t.width / 2 - 1e-6);
    EXPECT_LE(box.max.x, t.width / 2 + 1e-6);
    EXPECT_GE(box.min.y, -t.height / 2 - 1e-6);
    EXPECT_LE(box.max.y, t.height / 2 + 1e-6);
    const std::size_t corners = t.spec.kind == ShapeKind::Polygon ? 6 : 4;
    // A rounded ring must have no sharp point left; a plain one has exactly its 6 or 4.
    EXPECT_EQ(sharp_corners(ring), t.corner_radius > 0 ? 0u : corners);
    EXPECT_EQ(std::get<design::Path>(d.get(border)->shape).nodes, ring);
  }
  // The classic outline is never rounded.
  design::Design d = design::Design::make_default();
  const auto [base, border] = make_patch_classic(d, named(all, "Rounded hexagon 3 in"), 0, 0, ThreadIndex{0});
  EXPECT_EQ(sharp_corners(std::get<design::Area>(d.get(base)->shape).rings[0]), 6u);
}

TEST(MakePatch, MerrowBorders) {
  const auto all = builtin_patches();
  design::Design d = design::Design::make_default();
  const auto [b0, r0] = make_patch(d, all[6], 0, 0, ThreadIndex{0});
  const auto& p = d.get(r0)->params;
  EXPECT_EQ(p.width, 4);
  EXPECT_EQ(p.spacing, 0.35);
  ASSERT_TRUE(p.merrow);
  EXPECT_EQ(p.merrow->look, MerrowLook::Rope);
  EXPECT_EQ(p.merrow->overhang, 0.3);

  struct Case {
    double border;
    bool precut;
    double width;
    double overhang;
  };
  // A border of 8 comes out as a column of 4, while 5 stays 5. The overhang is 0.3 on a precut
  // base and 0 on one that is not.
  for (const Case c : {Case{8, true, 4, 0.3}, Case{5, true, 5, 0.3}, Case{5, false, 5, 0}}) {
    SCOPED_TRACE(c.border);
    PatchTemplate t = all[6];
    t.border = c.border;
    t.precut = c.precut;
    t.merrow = MerrowLook::Wrap;
    const auto [base, border] = make_patch(d, t, 0, 0, ThreadIndex{0});
    const auto& q = d.get(border)->params;
    EXPECT_EQ(q.width, c.width);
    EXPECT_EQ(q.merrow->look, MerrowLook::Wrap);
    EXPECT_EQ(q.merrow->overhang, c.overhang);
    // The inset follows the template's border and not the column: for a border of 8 it is 3.6,
    // though the column is just 4 wide.
    EXPECT_DOUBLE_EQ(d.get(base)->params.applique.tack_inset, 0.45 * c.border);
    EXPECT_EQ(border_on_precut(d, border), c.precut);
  }
}

TEST(MakePatch, EveryTemplateMakesAPatch) {
  for (const PatchTemplate& t : builtin_patches()) {
    SCOPED_TRACE(t.name);
    design::Design d = design::Design::make_default();
    const auto [base, border] = make_patch(d, t, 10, 20, ThreadIndex{1});
    ASSERT_NE(d.get(base), nullptr);
    ASSERT_NE(d.get(border), nullptr);
    const geom::BBox box = design::object_bbox(*d.get(base));
    // The outline fills its box; rounding may pull pointed corners in a little.
    const double slack = t.corner_radius > 0 ? 2.0 : 1e-6;
    // Outlines without a corner radius must fill the box almost exactly; rounded ones may fall
    // short by up to 2 mm. The next two checks allow neither kind to be larger than the box.
    EXPECT_NEAR(box.max.x - box.min.x, t.width, slack);
    EXPECT_NEAR(box.max.y - box.min.y, t.height, slack);
    EXPECT_LE(box.max.x - box.min.x, t.width + 1e-6);
    EXPECT_LE(box.max.y - box.min.y, t.height + 1e-6);
    EXPECT_NEAR((box.min.x + box.max.x) / 2, 10, 1e-6);
    EXPECT_NEAR((box.min.y + box.max.y) / 2, 20, 1e-6);
    EXPECT_TRUE(border_on_precut(d, border));
  }
}

TEST(MakePatchParts, KeepsTheGivenRevAndThreads) {
  design::Design d = design::Design::make_default();
  const std::vector<design::Node> square{design::Node::corner({0, 0}), design::Node::corner({20, 0}),
                                         design::Node::corner({20, 20}), design::Node::corner({0, 20})};
  // Unlike make_patch, which takes one thread for both objects, the parts name one thread for the
  // base and one for the border. The tack inset is given outright as 1.0, false says that the base
  // is not precut, and the final 2 is the rev that both objects receive.
  const PatchParts parts{square, square, 3.0, 1.0, ThreadIndex{1}, ThreadIndex{3}, false, std::nullopt, 2};
  const auto [base, border] = make_patch_parts(d, parts);
  EXPECT_EQ(d.get(base)->color, ThreadIndex{1});
  EXPECT_EQ(d.get(border)->color, ThreadIndex{3});
  EXPECT_EQ(d.get(base)->params.rev, 2);
  EXPECT_EQ(d.get(border)->params.rev, 2);
  EXPECT_EQ(d.get(base)->params.applique.tack_inset, 1.0);
  EXPECT_FALSE(d.get(base)->spec);
  EXPECT_FALSE(border_on_precut(d, border));
  EXPECT_FALSE(border_on_precut(d, base));
}

// The answer is false just when a base that is not precut is found. An object without a group, an
// id that does not exist and a group with no applique therefore all give true.
TEST(BorderOnPrecut, OutsideAGroupOrUnknownIsTrue) {
  design::Design d = design::Design::make_default();
  const ObjectId lone = d.add(design::Path{{design::Node::corner({0, 0}), design::Node::corner({9, 0})}, false},
                              Style::Satin, ThreadIndex{0});
  EXPECT_TRUE(border_on_precut(d, lone));
  EXPECT_TRUE(border_on_precut(d, ObjectId{999}));
  // A group without an Applique is on nothing that is not precut.
  d.get(lone)->group = 77;
  EXPECT_TRUE(border_on_precut(d, lone));
}

TEST(PatchTemplateJson, OmitsWhatIsUnsetAndReadsBack) {
  const PatchTemplate plain = builtin_patches()[0];
  const std::string text = json::to_text(plain, json::Layout::Compact);
  // The j in the raw string's delimiter is needed: the name ends in a bracket followed by a quote,
  // which would close a plain raw string early. A corner radius of 0 and an unset merrow get no
  // key.
  EXPECT_EQ(text, R"j({"name":"Round 3 in (76 mm)","spec":{"kind":"Ellipse","sides":6,"points":5,"inner":0.4,)j"
                  R"j("curved":false},"width":76.0,"height":76.0,"border":4.0,"precut":true})j");
  const auto back = json::from_text<PatchTemplate>(text);
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(*back, plain);
  EXPECT_EQ(back->corner_radius, 0);
  EXPECT_FALSE(back->merrow);

  // This template has a corner radius of 6; with a merrow look added, both optional keys appear,
  // after precut.
  PatchTemplate full = builtin_patches()[5];
  full.merrow = MerrowLook::Wrap;
  const std::string full_text = json::to_text(full, json::Layout::Compact);
  EXPECT_TRUE(full_text.ends_with(R"("precut":true,"corner_radius":6.0,"merrow":"Wrap"})")) << full_text;
  for (const PatchTemplate& t : builtin_patches()) EXPECT_EQ(json::from_text<PatchTemplate>(json::to_text(t)), t);

  // precut is missing here and spec in the next text; neither has a default to fall back on.
  EXPECT_FALSE(json::from_text<PatchTemplate>(R"({"name":"N","spec":{"kind":"Rect","sides":6,"points":5,)"
                                              R"("inner":0.4,"curved":false},"width":1,"height":1,"border":4})"));
  EXPECT_FALSE(json::from_text<PatchTemplate>(R"({"name":"N","width":1,"height":1,"border":4,"precut":true})"));
  // An array is read by position, in the same order as the keys are written. This one stops after
  // precut, so the corner radius takes its default.
  const auto array = json::from_text<PatchTemplate>(
      R"(["N", {"kind":"Star","sides":6,"points":5,"inner":0.4,"curved":true}, 1, 2, 3, false])");
  ASSERT_TRUE(array) << array.error().message;
  EXPECT_EQ(array->spec.kind, ShapeKind::Star);
  EXPECT_FALSE(array->precut);
  EXPECT_EQ(array->corner_radius, 0);
}

}  // namespace
}  // namespace patches_test
}  // namespace tavelo::production
