/*
 * Checks the reader and the migration for version-1 designs at three depths: JSON text read into a
 * V1Design, V1 records turned into today's EmbObject and Design, and whole files loaded, repaired
 * and compared with golden bytes. The text builders nest, params_text inside object_text inside
 * design_text, so a case can swap one fragment and leave the rest valid. The migration tests skip
 * JSON and start from v1_object, whose fixed values their expectations rely on. The whole-file
 * tests go through the loader, so their results also hold repairs that migrate_object alone does
 * not make.
 */
#include "project/legacy.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "project/project.hpp"
#include "support/golden.hpp"
#include "support/ids.hpp"
#include "zorl/core/json_form.hpp"

namespace legacy_test {

namespace fs = std::filesystem;
namespace json = zorl::core::json;
namespace project = tavelo::project;
using namespace tavelo::design;
using tavelo::project::V1Design;
using tavelo::project::V1Object;
using tavelo::geom::Pt;
using tavelo::Rgb;
using test_support::oid;
using test_support::tid;

namespace {

// The build has to define the macro. The folder holds both the version-1 `.json` inputs and the
// `.tavel` files they are expected to become.
const fs::path data_dir = fs::path(TAVELO_TEST_DATA_DIR) / "design-files";
// The application version the golden files hold as "app".
constexpr std::string_view app_version = "0.11.0";

using test_support::read_file;

// Gives the bare reader without the loader around it, so messages come back unwrapped and values
// unrepaired. KeepLast matters to the cases below: a text that repeats a key is judged by the
// later value, which lets a case override a key by appending it.
tavelo::Result<V1Design> read(const std::string& text) {
  auto v = json::parse(text, json::Duplicates::KeepLast);
  if (!v) return std::unexpected(v.error());
  return tavelo::project::read(*v);
}

// Folds both outcomes into one string, so a table row can state success and refusal in the same
// column.
std::string error_of(const std::string& text) {
  auto r = read(text);
  return r ? std::string("(read)") : r.error().message;
}

const std::string underlay_off =
    R"({"edge_run":false,"center_walk":false,"zigzag":false,"tatami":false,"inset":0.4,"spacing":2.0})";
const std::string underlay_on =
    R"({"edge_run":true,"center_walk":true,"zigzag":true,"tatami":true,"inset":0.4,"spacing":2.0})";

// `passes` is an int although the field holds a byte, so that a case can write 256 and see it
// refused. `pattern` is pasted between quotes as it stands, which allows misspelled variants such
// as `tatami`.
std::string params_text(int passes = 1, const std::string& pattern = "Tatami", const std::string& underlay = underlay_off) {
  return R"({"stitch_len":2.5,"spacing":0.4,"angle":45,"pull_comp":0.2,"passes":)" + std::to_string(passes) +
         R"(,"fill_pattern":")" + pattern + R"(","max_satin":7.0,"underlay":)" + underlay + "}";
}

const std::string run_shape = R"({"Run":{"pts":[{"x":0,"y":0},{"x":1,"y":0}],"closed":false}})";

// `extra` lands behind the last key, so it must begin with a comma. Because the last occurrence of
// a key wins, it can also override one: with `,"color":1.0` the object holds color 0 and then 1.0,
// and the reader complains about 1.0.
std::string object_text(const std::string& extra = "", const std::string& shape = run_shape,
                        const std::string& params = params_text()) {
  return R"({"id":1,"name":"O","shape":)" + shape + R"(,"params":)" + params + R"(,"color":0)" + extra + "}";
}

// Has no "shape" key on purpose of the defaults test, which expects HoopShape::Rect for it.
const std::string hoop = R"({"name":"H","width":100,"height":100})";

// Consistent as it stands: the object has id 1, next_id is 2, and the object's color 0 points at
// the single thread. Optional keys such as "fabric" and "backdrop" are left out, so a case can add
// them through `extra`, again with a leading comma.
std::string design_text(const std::string& extra = "", const std::string& objects = "[" + object_text() + "]") {
  return R"({"name":"D","objects":)" + objects + R"(,"threads":[{"name":"Black","rgb":[1,2,3]}],"hoop":)" + hoop +
         R"(,"next_id":2)" + extra + "}";
}

// The common input of the migration tests. Its numbers reappear in their expectations, so changing
// one here means changing them there. `passes` is cast to a byte and must stay within 0 to 255.
V1Object v1_object(tavelo::project::V1Shape shape, int passes = 1, tavelo::project::V1FillPattern pattern = tavelo::project::V1FillPattern::Tatami) {
  V1Object o;
  o.id = oid(7);
  o.name = "Old";
  o.shape = std::move(shape);
  // The order is stitch length 2.5, spacing 0.4, angle 30, pull compensation 0.2, passes, pattern
  // and longest satin 7.0, then the underlay. All four underlay flags are on, so an empty or
  // shorter layer list after migration shows that the style left layers out, not that none were
  // asked for.
  o.params = {2.5, 0.4, 30.0, 0.2, static_cast<std::uint8_t>(passes), pattern, 7.0, {true, true, true, true, 0.4, 2.0}};
  o.color = tid(2);
  return o;
}

// Point i is (i, i * i), so pts(3) is (0,0), (1,1), (2,4). No two points are equal, and a dropped
// or swapped point therefore shows in a comparison.
std::vector<Pt> pts(std::size_t n) {
  std::vector<Pt> out;
  for (std::size_t i = 0; i < n; ++i) out.push_back({static_cast<double>(i), static_cast<double>(i * i)});
  return out;
}

// Reduces nodes to their kinds, so that tests of the curve flags need not repeat coordinates.
std::vector<NodeKind> kinds(const std::vector<Node>& nodes) {
  std::vector<NodeKind> out;
  for (const auto& n : nodes) out.push_back(n.kind);
  return out;
}

// Keeps the order of the layers, since the tests compare the order as well as the set.
std::vector<params::UnderlayKind> layer_kinds(const Params& p) {
  std::vector<params::UnderlayKind> out;
  for (const auto& l : p.underlay) out.push_back(l.kind);
  return out;
}

}  // namespace

// ---- reading ----

TEST(LegacyRead, MissingOptionalKeysTakeTheirDefaults) {
  // The default text leaves out the fabric, the backdrop, the hoop's shape, the thread's code and
  // needle, and the object's `visible`, `curves` and `spec`. Each must get its default instead of
  // a refusal.
  const auto d = read(design_text());
  ASSERT_TRUE(d) << d.error().message;
  EXPECT_EQ(d->fabric, (Rgb{233, 230, 223}));
  EXPECT_FALSE(d->backdrop);
  ASSERT_EQ(d->objects.size(), 1u);
  EXPECT_TRUE(d->objects[0].visible);
  EXPECT_TRUE(d->objects[0].curves.empty());
  EXPECT_FALSE(d->objects[0].spec);
  EXPECT_EQ(d->threads[0].code, "");
  EXPECT_EQ(d->threads[0].needle, 0u);
  EXPECT_EQ(d->hoop.shape, HoopShape::Rect);

  // An explicit null has to mean the same as an absent key for these optional records.
  const auto nulls = read(design_text(R"(,"backdrop":null)", "[" + object_text(R"(,"spec":null)") + "]"));
  ASSERT_TRUE(nulls) << nulls.error().message;
  EXPECT_FALSE(nulls->backdrop);
  EXPECT_FALSE(nulls->objects[0].spec);

  const std::string text_without_font =
      R"({"Text":{"text":"A","origin":{"x":0,"y":0},"height":5,"letter_spacing":0,"rotation":0,"style":"Fill"}})";
  const std::string text_null_font =
      R"({"Text":{"text":"A","origin":{"x":0,"y":0},"height":5,"letter_spacing":0,"rotation":0,"font":null,"style":"Fill"}})";
  // The font follows the same rule: left out or null, it reads as no font.
  for (const auto& shape : {text_without_font, text_null_font}) {
    const auto t = read(design_text("", "[" + object_text("", shape) + "]"));
    ASSERT_TRUE(t) << t.error().message;
    EXPECT_FALSE(std::get<tavelo::project::V1Text>(t->objects[0].shape).font);
  }
}

TEST(LegacyRead, EveryFieldIsRead) {
  // Goes through the bare reader, so these are the stored values before any repair. The same file
  // gives next_id 3 here and 6 in LoaderRepairsTheMigratedDesign.
  const auto d = read(read_file(data_dir / "v1-fill-text.json"));
  ASSERT_TRUE(d) << d.error().message;
  EXPECT_EQ(d->name, "Version 1 fill and text");
  EXPECT_EQ(d->fabric, (Rgb{10, 20, 30}));
  ASSERT_TRUE(d->backdrop);
  EXPECT_EQ(*d->backdrop, (Backdrop{"art/logo.png", {1.5, -2.0}, 80.0, 0.5f, true}));
  EXPECT_EQ(d->next_id, oid(3));
  ASSERT_EQ(d->objects.size(), 3u);
  const V1Object& fill = d->objects[0];
  // One flat list of flags serves both rings; the reader keeps it as it is, and only the migration
  // shares it out among the rings.
  EXPECT_EQ(fill.curves, (std::vector<bool>{false, false, false, false, true, false, true}));
  EXPECT_EQ(std::get<tavelo::project::V1Fill>(fill.shape).rings.size(), 2u);
  EXPECT_EQ(fill.params.underlay, (tavelo::project::V1Underlay{true, true, true, true, 0.5, 3.0}));
  const auto& outline = std::get<tavelo::project::V1Text>(d->objects[1].shape);
  // The values are text, origin, height, letter spacing, rotation, font and style, in that order.
  EXPECT_EQ(outline, (tavelo::project::V1Text{"Hi", {-20, 50}, 12.0, 0.5, 10.0, std::nullopt, tavelo::project::V1TextStyle::Outline}));
  EXPECT_EQ(d->objects[2].spec, (ShapeSpec{tavelo::design::paths::ShapeKind::Star, 6, 5, 0.5, true}));
}

TEST(LegacyRead, RefusalsNameTheProblem) {
  struct Case {
    std::string text;
    std::string error;
  };
  // An empty point list is accepted: the reader checks keys and types, not whether a shape has
  // enough points.
  const std::string satin_shape = R"({"Satin":{"pts":[],"width":3}})";
  // Messages are compared whole, so their wording is fixed by this table. The limits are tested
  // from just outside: 256 for a byte, 2 and 4 elements for a colour of three, -1 for an id. In
  // the array form a thread may stop after two of its four elements, because the others have
  // defaults, while a design that ends before its seventh, next_id, is refused.
  const Case cases[] = {
      {design_text("", std::string("[") + R"({"id":1,"name":"O","shape":)" + run_shape + R"(,"color":0})" + "]"),
       "missing field `params`"},
      {design_text("", "[" + object_text("", run_shape,
                                         R"({"stitch_len":2.5,"spacing":0.4,"angle":45,"pull_comp":0.2,"passes":1,)"
                                         R"("fill_pattern":"Tatami","max_satin":7.0})") +
                           "]"),
       "missing field `underlay`"},
      // Wrong values fail while the keys are visited, before missing keys are looked for.
      {R"({"next_id":"x","objects":[],"threads":[],"hoop":)" + hoop + "}",
       R"(invalid type: string "x", expected a whole number)"},
      {R"({"objects":[],"hoop":)" + hoop + R"(,"next_id":1})", "missing field `name`"},
      {R"({"name":"D","objects":[],"hoop":)" + hoop + R"(,"next_id":1})", "missing field `threads`"},
      {design_text("", "[" + object_text("", run_shape, params_text(1, "tatami")) + "]"),
       "unknown variant `tatami`, expected one of `Tatami`, `Satin`"},
      {design_text("", "[" + object_text("", R"({"Run":{"pts":[],"closed":false},"Fill":{"rings":[]}})") + "]"),
       "invalid type: an object, expected a variant name or an object with one key"},
      {design_text("", "[" + object_text("", R"({"run":{"pts":[],"closed":false}})") + "]"),
       "unknown variant `run`, expected one of `Run`, `Satin`, `Fill`, `Text`, `Stitches`"},
      {design_text("", "[" + object_text("", R"({})") + "]"),
       "invalid type: an object, expected a variant name or an object with one key"},
      {design_text("", "[" + object_text("", satin_shape) + "]"), ""},
      {design_text("", "[" + object_text("", R"({"Satin":{"pts":[]}})") + "]"), "missing field `width`"},
      {design_text("", "[" + object_text("", R"({"Text":{"text":"A","origin":{"x":0,"y":0},"height":5,)"
                                             R"("letter_spacing":0,"rotation":0,"style":"Bold"}})") +
                           "]"),
       "unknown variant `Bold`, expected one of `Fill`, `Outline`"},
      {R"({"name":"D","objects":[],"threads":[{"name":"T","rgb":[1,2,3,4]}],"hoop":)" + hoop + R"(,"next_id":1})",
       "invalid length 4, expected 3 elements"},
      {design_text(R"(,"fabric":[1,2])"), "invalid length 2, expected 3 elements"},
      {design_text(R"(,"fabric":[1,2,256])"), "invalid value: number 256, expected a whole number from 0 to 255"},
      {design_text("", "[" + object_text("", run_shape, params_text(256)) + "]"),
       "invalid value: number 256, expected a whole number from 0 to 255"},
      {design_text("", "[" + object_text(R"(,"visible":1)") + "]"), "invalid type: number 1, expected a boolean"},
      {design_text("", "[" + object_text(R"(,"curves":[true,1])") + "]"), "invalid type: number 1, expected a boolean"},
      {design_text("", "[" + object_text(R"(,"color":1.0)") + "]"), "invalid type: number 1.0, expected a whole number"},
      {R"({"name":"D","objects":[],"threads":[],"hoop":)" + hoop + R"(,"next_id":-1})",
       "invalid value: number -1, expected a whole number from 0 to 18446744073709551615"},
      // The array form of a record, and one longer than the record.
      {R"({"name":"D","objects":[],"threads":[["T",[1,2,3]]],"hoop":)" + hoop + R"(,"next_id":1})", ""},
      {R"({"name":"D","objects":[],"threads":[["T",[1,2,3],"c",0,"extra"]],"hoop":)" + hoop + R"(,"next_id":1})",
       "invalid length 5, expected struct V1Thread with 4 elements"},
      {R"(["D",[],[],)" + hoop + R"(,null,[1,2,3],1])", ""},
      {R"(["D",[],[],)" + hoop + R"(,null,[1,2,3]])", "invalid length 6, expected struct V1Design with 7 elements"},
      // Keys it does not know, a non-string "format" and a "source" among them, are skipped.
      {design_text(R"(,"format":3,"source":"x.tavel","guides":[1])"), ""},
      {design_text("", "[" + object_text("", R"({"Text":{"text":"A","origin":{"x":0,"y":0},"height":5,)"
                                             R"("letter_spacing":0,"rotation":0,"font":"a\u0001b","style":"Fill"}})") +
                           "]"),
       "the lettering's `font` holds a control character"},
  };
  // EXPECT lets the remaining rows run after a mismatch, and the text is printed to tell which row
  // it was.
  for (const auto& c : cases) {
    EXPECT_EQ(error_of(c.text), c.error.empty() ? "(read)" : c.error) << c.text;
  }
}

TEST(LegacyRead, LoaderWrapsTheReadersDescription) {
  // The text has no "format" string, so the loader takes it for version 1 and puts the reader's
  // message in parentheses behind its own sentence.
  const auto r = tavelo::project::from_json(design_text("", "[" + object_text("", run_shape, params_text(1, "tatami")) + "]"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "not a Tavelo project (unknown variant `tatami`, expected one of `Tatami`, `Satin`)");
}

// ---- migration ----

TEST(Migrate, NodesTakeTheirFlagsFromTheOffset) {
  // The flag for point i is curves[offset + i], where true gives Smooth and false gives Corner.
  // The offset lets several rings share one list.
  const std::vector<bool> curves{true, false, true, true};
  // One flag for three points: the points without a flag become corners.
  EXPECT_EQ(kinds(tavelo::project::nodes(pts(3), {true}, 0)), (std::vector{NodeKind::Smooth, NodeKind::Corner, NodeKind::Corner}));
  EXPECT_EQ(kinds(tavelo::project::nodes(pts(2), curves, 2)), (std::vector{NodeKind::Smooth, NodeKind::Smooth}));
  // Starting at 3, the first point takes the last flag, true, and the second runs past the end:
  // Smooth, then Corner.
  EXPECT_EQ(kinds(tavelo::project::nodes(pts(2), curves, 3)), (std::vector{NodeKind::Smooth, NodeKind::Corner}));
  // An offset far past the list must give corners and must not read outside the vector.
  EXPECT_EQ(kinds(tavelo::project::nodes(pts(2), curves, 99)), (std::vector{NodeKind::Corner, NodeKind::Corner}));
  const auto n = tavelo::project::nodes(pts(3), {}, 0);
  ASSERT_EQ(n.size(), 3u);
  EXPECT_EQ(n[2], Node::corner({2, 4}));
  EXPECT_TRUE(tavelo::project::nodes({}, curves, 0).empty());
}

TEST(Migrate, PassesChooseStyleRepeatsAndBean) {
  struct Case {
    int passes;
    Style style;
    std::uint8_t repeats, bean;
  };
  // Zero counts as one pass. Two passes stay a run sewn twice, and from three on the number
  // becomes the bean count with a single repeat: 5 passes give Bean with repeats 1 and bean 5.
  // Runs keep bean at 3, although their style does not call for it.
  const Case cases[] = {
      {0, Style::Run, 1, 3}, {1, Style::Run, 1, 3}, {2, Style::Run, 2, 3},
      {3, Style::Bean, 1, 3}, {5, Style::Bean, 1, 5}, {9, Style::Bean, 1, 9},
  };
  for (const auto& c : cases) {
    const EmbObject o = tavelo::project::migrate_object(v1_object(tavelo::project::V1Run{pts(3), true}, c.passes));
    EXPECT_EQ(o.style, c.style) << c.passes;
    EXPECT_EQ(o.params.repeats, c.repeats) << c.passes;
    EXPECT_EQ(o.params.bean, c.bean) << c.passes;
    // The input has every underlay flag on, so this shows that neither Run nor Bean takes layers.
    EXPECT_TRUE(o.params.underlay.empty()) << c.passes;
    EXPECT_TRUE(std::get<Path>(o.shape).closed);
  }
}

TEST(Migrate, ShapesAndStylesByKind) {
  {
    // In version 1 the width belongs to the satin shape. It moves into the params, and the shape
    // becomes an ordinary open path.
    const EmbObject o = tavelo::project::migrate_object(v1_object(tavelo::project::V1Satin{pts(2), 4.2}));
    const auto& p = std::get<Path>(o.shape);
    EXPECT_FALSE(p.closed);
    EXPECT_EQ(p.nodes, tavelo::project::nodes(pts(2), {}, 0));
    EXPECT_EQ(o.style, Style::Satin);
    EXPECT_EQ(o.params.width, 4.2);
  }
  {
    V1Object v = v1_object(tavelo::project::V1Fill{{pts(4), pts(3)}}, 1, tavelo::project::V1FillPattern::Satin);
    // The first ring has 4 points and takes flags 0 to 3; the second starts at flag 4 and takes
    // false, true, true. Starting again from 0 for the second ring would give Smooth, Corner,
    // Corner instead.
    v.curves = {true, false, false, false, false, true, true};
    const EmbObject o = tavelo::project::migrate_object(std::move(v));
    const auto& a = std::get<Area>(o.shape);
    ASSERT_EQ(a.rings.size(), 2u);
    EXPECT_EQ(kinds(a.rings[0]), (std::vector{NodeKind::Smooth, NodeKind::Corner, NodeKind::Corner, NodeKind::Corner}));
    EXPECT_EQ(kinds(a.rings[1]), (std::vector{NodeKind::Corner, NodeKind::Smooth, NodeKind::Smooth}));
    EXPECT_EQ(o.style, Style::SatinFill);
    // The old fill was given no width; 3.5 is what the migrated params hold in that case.
    EXPECT_EQ(o.params.width, 3.5);
  }
  {
    // The point lists are joined into one. Each list starts with a jump, so the needle does not
    // sew from the end of one to the start of the next: 3 and 2 points give Jump, Stitch, Stitch,
    // Jump, Stitch.
    const EmbObject o = tavelo::project::migrate_object(v1_object(tavelo::project::V1Stitches{{pts(3), pts(2)}}));
    const auto& s = std::get<Stitches>(o.shape);
    std::vector<ManualCmd> cmds;
    for (const auto& m : s.pts) cmds.push_back(m.cmd);
    EXPECT_EQ(cmds, (std::vector{ManualCmd::Jump, ManualCmd::Stitch, ManualCmd::Stitch, ManualCmd::Jump, ManualCmd::Stitch}));
    // Index 4 is the second point of the second list, which shows that the points are joined in
    // order.
    EXPECT_EQ(s.pts[4].p, (Pt{1, 1}));
    EXPECT_EQ(o.style, Style::Run);
    EXPECT_FALSE(o.manual);
  }
  struct TextCase {
    tavelo::project::V1TextStyle style;
    tavelo::project::V1FillPattern pattern;
    Style expected;
  };
  // Outline decides alone and gives Run for both patterns. Only filled lettering looks at the
  // pattern, which then picks Tatami or SatinFill.
  const TextCase text_cases[] = {
      {tavelo::project::V1TextStyle::Outline, tavelo::project::V1FillPattern::Tatami, Style::Run},
      {tavelo::project::V1TextStyle::Outline, tavelo::project::V1FillPattern::Satin, Style::Run},
      {tavelo::project::V1TextStyle::Fill, tavelo::project::V1FillPattern::Tatami, Style::Tatami},
      {tavelo::project::V1TextStyle::Fill, tavelo::project::V1FillPattern::Satin, Style::SatinFill},
  };
  for (const auto& c : text_cases) {
    tavelo::project::V1Text t{"Hi\nyou", {1, 2}, 9.0, 0.25, 15.0, "stitched:Script", c.style};
    const EmbObject o = tavelo::project::migrate_object(v1_object(t, 1, c.pattern));
    EXPECT_EQ(o.style, c.expected);
    // The whole Lettering is compared, so members not set here must keep their defaults. The old
    // text is given no line spacing; 1.5 is what a migrated lettering gets.
    Lettering expected;
    expected.text = "Hi\nyou";
    expected.origin = {1, 2};
    expected.height = 9.0;
    expected.letter_spacing = 0.25;
    expected.line_spacing = 1.5;
    expected.rotation = 15.0;
    expected.font = "stitched:Script";
    EXPECT_EQ(std::get<Text>(o.shape).lettering(), expected);
    if (c.expected == Style::Run) {
      EXPECT_TRUE(o.params.underlay.empty());
    }
  }
}

TEST(Migrate, UnderlayLayersFollowTheStyle) {
  using K = params::UnderlayKind;
  // The order is fixed as Center, Edge, Zigzag. The tatami flag is on as well but adds nothing to
  // a satin column.
  const EmbObject satin = tavelo::project::migrate_object(v1_object(tavelo::project::V1Satin{pts(2), 3.0}));
  ASSERT_EQ(layer_kinds(satin.params), (std::vector{K::Center, K::Edge, K::Zigzag}));
  EXPECT_EQ(satin.params.underlay[0], (params::UnderlayLayer{K::Center, 0.0, 2.0, 0.0, 2.0}));
  EXPECT_EQ(satin.params.underlay[1], (params::UnderlayLayer{K::Edge, 0.4, 2.0, 0.0, 2.5}));
  EXPECT_EQ(satin.params.underlay[2], (params::UnderlayLayer{K::Zigzag, 0.4, 2.0, 0.0, 2.5}));

  // A fill turns the same four flags into two layers only, the edge and then the fill; the center
  // and zigzag flags have no effect.
  const EmbObject fill = tavelo::project::migrate_object(v1_object(tavelo::project::V1Fill{{pts(4)}}));
  ASSERT_EQ(layer_kinds(fill.params), (std::vector{K::Edge, K::Fill}));
  EXPECT_EQ(fill.params.underlay[1], (params::UnderlayLayer{K::Fill, 0.4, 2.0, 90.0, 3.0}));

  // Passes 1 and 4 give Run and Bean, so both line styles are covered; stitches placed by hand
  // take no underlay either.
  EXPECT_TRUE(tavelo::project::migrate_object(v1_object(tavelo::project::V1Run{pts(2), false}, 1)).params.underlay.empty());
  EXPECT_TRUE(tavelo::project::migrate_object(v1_object(tavelo::project::V1Run{pts(2), false}, 4)).params.underlay.empty());
  EXPECT_TRUE(tavelo::project::migrate_object(v1_object(tavelo::project::V1Stitches{{pts(2)}})).params.underlay.empty());

  V1Object some = v1_object(tavelo::project::V1Satin{pts(2), 3.0});
  // Only the zigzag and tatami flags are on. The satin style ignores tatami, so one layer remains.
  some.params.underlay = {false, false, true, true, 0.2, 1.0};
  EXPECT_EQ(layer_kinds(tavelo::project::migrate_object(std::move(some)).params), (std::vector{K::Zigzag}));
}

TEST(Migrate, ParamsTakeTheFixedValuesAndAreValidated) {
  const EmbObject o = tavelo::project::migrate_object(v1_object(tavelo::project::V1Run{pts(2), false}));
  // Five values are carried over, with the old longest satin as max_len. Because the whole record
  // is compared, the remaining params must equal a default Params.
  Params expected;
  expected.stitch_len = 2.5;
  expected.spacing = 0.4;
  expected.pull_comp = 0.2;
  expected.max_len = 7.0;
  expected.angle = 30.0;
  EXPECT_EQ(o.params, expected);
  // The comparison above would follow a changed default without failing. These lines hold the
  // numbers themselves, so that old designs cannot change unnoticed.
  EXPECT_EQ(o.params.min_len, 0.3);
  EXPECT_EQ(o.params.motif_scale, 4.0);
  EXPECT_EQ(o.params.seed, 1u);
  EXPECT_EQ(o.params.applique, params::Applique{});

  V1Object wild = v1_object(tavelo::project::V1Run{pts(2), false});
  // Migration brings params into range by itself, before any loader repair: 50 comes down to 12,
  // and a longest satin of 0.5 goes up to 2.
  wild.params.stitch_len = 50.0;
  wild.params.max_satin = 0.5;
  const EmbObject fixed = tavelo::project::migrate_object(std::move(wild));
  EXPECT_EQ(fixed.params.stitch_len, 12.0);
  EXPECT_EQ(fixed.params.max_len, 2.0);
}

TEST(Migrate, ObjectFieldsAreCarriedOver) {
  V1Object v = v1_object(tavelo::project::V1Run{pts(2), false});
  v.visible = false;
  v.color = tid(9);
  v.spec = ShapeSpec{tavelo::design::paths::ShapeKind::Polygon, 8, 5, 0.5, false};
  // Passed as a copy, not moved, because v.spec is compared further down.
  const EmbObject o = tavelo::project::migrate_object(v);
  EXPECT_EQ(o.id, oid(7));
  EXPECT_EQ(o.name, "Old");
  EXPECT_FALSE(o.visible);
  EXPECT_EQ(o.color, tid(9));  // out of range: the loader's repairs clamp it
  EXPECT_EQ(o.spec, v.spec);
  // Version 1 has no counterpart for the fields from here on, so they must come out unset.
  EXPECT_EQ(o.seq, params::Seq{});
  EXPECT_FALSE(o.group || o.guide || o.manual || o.link || o.role || o.stop_note);
  EXPECT_FALSE(o.cached_blocks || o.cached_outlines);
}

TEST(Migrate, DesignLevelValues) {
  V1Design old;
  old.name = "Old design";
  old.objects.push_back(v1_object(tavelo::project::V1Run{pts(2), false}));
  old.threads = {{"Navy", {0, 0, 128}, "N1", 3}};
  old.hoop = {"Cap", 140.0, 60.0, HoopShape::Cap};
  old.backdrop = Backdrop{"a.png", {1, 2}, 50.0, 0.25f, false};
  old.fabric = {1, 2, 3};
  old.next_id = oid(8);
  // `old` is kept whole, since the expectations below compare with it.
  const Design d = tavelo::project::migrate(old);
  EXPECT_EQ(d.name, "Old design");
  ASSERT_EQ(d.objects.size(), 1u);
  // The design-level migration must treat an object just as migrate_object does, so the object
  // tests above hold for whole designs too.
  EXPECT_EQ(d.objects[0], tavelo::project::migrate_object(old.objects[0]));
  // The empty string fills a place that a version-1 thread does not have.
  EXPECT_EQ(d.threads, (std::vector<Thread>{{"Navy", {0, 0, 128}, "N1", "", 3}}));
  EXPECT_EQ(d.hoop, old.hoop);
  EXPECT_EQ(d.backdrop, old.backdrop);
  EXPECT_EQ(d.fabric, (Rgb{1, 2, 3}));
  EXPECT_EQ(d.info, Production{});
  // Sewing settings are not in the old design, so they are those of a new one.
  EXPECT_EQ(d.sewing, Design::make_default().sewing);
  // Copied as it stands; raising it above the ids in use is left to the loader's repairs.
  EXPECT_EQ(d.next_id, oid(8));
  EXPECT_TRUE(d.guides.empty() && d.arrays.empty() && d.stage_groups.empty());
  EXPECT_FALSE(d.guides_locked);
}

// ---- whole files: load, migrate, repair, and save again ----

TEST(LegacyFiles, MigrateAndSaveToTheGoldenBytes) {
  // Each name stands for a pair, the `.json` input and the `.tavel` bytes it must turn into.
  for (const char* name : {"v1-paths", "v1-fill-text", "v1-stitches"}) {
    SCOPED_TRACE(name);
    const auto loaded = tavelo::project::load(data_dir / (std::string(name) + ".json"));
    ASSERT_TRUE(loaded) << loaded.error().message;
    EXPECT_TRUE(loaded->upgraded);
    EXPECT_EQ(loaded->format, 1u);
    // The loader keeps a string "source" whatever the kind of file.
    if (std::string(name) == "v1-stitches") {
      EXPECT_EQ(loaded->source, fs::path("ignored.tavel"));
    } else {
      EXPECT_FALSE(loaded->source);
    }
    // The fixed version string keeps the golden bytes independent of the version being built.
    const auto text = tavelo::project::to_json(loaded->design, app_version);
    ASSERT_TRUE(text) << text.error().message;
    test_support::expect_golden(*text, data_dir / (std::string(name) + ".tavel"));
  }
}

TEST(LegacyFiles, LoaderRepairsTheMigratedDesign) {
  const auto loaded = tavelo::project::load(data_dir / "v1-fill-text.json");
  ASSERT_TRUE(loaded) << loaded.error().message;
  const Design& d = loaded->design;
  EXPECT_EQ(d.next_id, oid(6));              // raised above the object id 5
  EXPECT_EQ(d.objects[2].color, tid(0));     // clamped to the only thread
  EXPECT_EQ(d.threads[0].brand, "");
  EXPECT_EQ(d.objects[1].style, Style::Run);
  EXPECT_EQ(d.objects[2].style, Style::SatinFill);
  EXPECT_EQ(d.objects[2].params.underlay.size(), 1u);
  // The file's flags 4 to 6 are true, false, true. The first ring uses up four, so the second
  // comes out Smooth, Corner, Smooth, even after the repairs.
  const auto& ring = std::get<Area>(d.objects[0].shape).rings[1];
  EXPECT_EQ(kinds(ring), (std::vector{NodeKind::Smooth, NodeKind::Corner, NodeKind::Smooth}));
}

}  // namespace legacy_test
