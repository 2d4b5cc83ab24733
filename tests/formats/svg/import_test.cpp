#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "design/paths/node_path.hpp"
#include "formats/svg/import.hpp"
#include "polyops/polyops.hpp"
#include "support/ids.hpp"

using namespace tavelo;
using namespace tavelo::formats::svg;
using design::Design;
using design::NodeKind;
using design::Style;

namespace {

std::vector<std::uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

std::vector<std::uint8_t> fixture(const std::string& name) {
  std::ifstream in(std::filesystem::path(TAVELO_TEST_DATA_DIR) / "formats" / "svg" / name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string svg(const std::string& body, const std::string& attrs = "") {
  return "<svg xmlns='http://www.w3.org/2000/svg' " + attrs + ">" + body + "</svg>";
}

struct Outcome {
  Design design = Design::make_default();
  Result<Imported> result;
  std::size_t before = 0;  // objects before the import
};

Outcome run(const std::vector<std::uint8_t>& data, bool fit = false, double width = 0.0) {
  Outcome r;
  r.before = r.design.objects.size();
  r.result = import(data, r.design, fit, width);
  return r;
}
Outcome run(const std::string& text, bool fit = false, double width = 0.0) { return run(bytes(text), fit, width); }

const design::EmbObject& added(const Outcome& r, std::size_t i) { return r.design.objects.at(r.before + i); }

geom::BBox box_of(const design::EmbObject& o) { return geom::BBox::of(o.shape.points()); }

double width_of(const geom::BBox& b) { return b.max.x - b.min.x; }
double height_of(const geom::BBox& b) { return b.max.y - b.min.y; }

const design::Area& area_of(const design::EmbObject& o) { return std::get<design::Area>(o.shape); }
const design::Path& path_of(const design::EmbObject& o) { return std::get<design::Path>(o.shape); }

double flat_area(const design::EmbObject& o) {
  geom::Rings rings;
  for (const auto& ring : area_of(o).rings) rings.push_back(tavelo::design::paths::flatten(ring, true));
  return polyops::area(rings);
}

}  // namespace

// ---- sizes, places and threads ----

TEST(SvgImport, ARedRectangleBecomesACentredTatamiInARedThread) {
  Outcome r = run(svg("<rect x='10' y='20' width='100' height='50' fill='#ff0000'/>"));
  ASSERT_TRUE(r.result) << r.result.error().message;
  EXPECT_NEAR(r.result->width, 26.458333, 1e-5);
  EXPECT_NEAR(r.result->height, 13.229167, 1e-5);
  EXPECT_EQ(r.result->added, 1u);
  EXPECT_EQ(r.result->skipped, 0u);
  ASSERT_EQ(r.design.objects.size(), r.before + 1);
  const auto& o = added(r, 0);
  EXPECT_EQ(o.style, Style::Tatami);
  EXPECT_EQ(o.params, design::params::Params::for_style(Style::Tatami));
  ASSERT_EQ(area_of(o).rings.size(), 1u);
  EXPECT_EQ(area_of(o).rings[0].size(), 4u);
  const geom::BBox b = box_of(o);
  EXPECT_NEAR(b.min.x, -26.458333 / 2, 1e-5);
  EXPECT_NEAR(b.max.y, 13.229167 / 2, 1e-5);
  // The default threads have no red close enough, so "#FF0000" is added once.
  ASSERT_EQ(r.design.threads.size(), 6u);
  EXPECT_EQ(r.design.threads.back().name, "#FF0000");
  EXPECT_EQ(r.design.threads.back().rgb, (Rgb{255, 0, 0}));
  EXPECT_EQ(o.color, test_support::tid(5));

  // A thread within the colour distance is taken as it is.
  Outcome again = run(svg("<rect width='100' height='50' fill='#C81E28'/>"));
  ASSERT_TRUE(again.result);
  EXPECT_EQ(again.design.threads.size(), 5u);
  EXPECT_EQ(added(again, 0).color, test_support::tid(1));

  Outcome fitted = run(svg("<rect width='100' height='50' fill='#ff0000'/>"), true, 100.0);
  ASSERT_TRUE(fitted.result);
  EXPECT_NEAR(fitted.result->width, 100.0, 1e-9);
  EXPECT_NEAR(fitted.result->height, 50.0, 1e-9);
  EXPECT_NEAR(width_of(box_of(added(fitted, 0))), 100.0, 1e-9);
  // Without the flag, or with no width, the size stays.
  for (auto [fit, w] : {std::pair{false, 100.0}, std::pair{true, 0.0}, std::pair{true, -5.0}}) {
    Outcome kept = run(svg("<rect width='100' height='50' fill='#ff0000'/>"), fit, w);
    ASSERT_TRUE(kept.result);
    EXPECT_NEAR(kept.result->width, 26.458333, 1e-5);
  }
}

TEST(SvgImport, CurvesAreSizedAndCentredByTheLinesTheyDraw) {
  // Curves whose lines bulge past their nodes: the reported size, the fitted width and
  // the centring on the hoop follow the lines, not the nodes.
  struct Case {
    const char* body;
    bool fit;
    double fit_width;
    double width, height;
  };
  const std::vector<Case> cases = {
      // An arch: its nodes lie on one line, its top is 37.5 above them.
      {"<path d='M0 50 C0 0 100 0 100 50 L50 50 Z' fill='red'/>", false, 0.0, 100.0, 37.5},
      // A bulge to the left of two nodes straight above each other, fitted to 60 mm.
      {"<path d='M0 0 C-40 0 -40 100 0 100 L0 50 Z' fill='red'/>", true, 60.0, 60.0, 200.0},
      // A stroked wave between two nodes level with each other.
      {"<path d='M0 0 C0 40 100 40 100 0' fill='none' stroke='black' stroke-width='0.5'/>", false, 0.0, 100.0, 30.0},
      // A straight up-and-down curve far out: its width is only the rounding of its
      // flattened points, which fitting to 60 mm must not blow up into a drawing.
      {"<path d='M5e9 0 C5e9 30 5e9 60 5e9 100' fill='none' stroke='black' stroke-width='0.5'/>", true, 60.0, 0.0,
       100.0},
  };
  // Lines are flattened within 0.01 mm, so their extremes are found within that, scaled.
  constexpr double tol = 0.02;
  for (const Case& c : cases) {
    Outcome r = run(svg(c.body, "width='100mm' height='100mm' viewBox='0 0 100 100'"), c.fit, c.fit_width);
    ASSERT_TRUE(r.result) << c.body << ": " << r.result.error().message;
    EXPECT_NEAR(r.result->width, c.width, tol) << c.body;
    EXPECT_NEAR(r.result->height, c.height, tol) << c.body;
    geom::BBox drawn;
    for (const design::NodeListView& list : added(r, 0).shape.node_lists())
      for (const geom::Pt p : design::paths::flatten(list.nodes, list.closed)) drawn.include(p);
    EXPECT_NEAR(width_of(drawn), c.width, tol) << c.body;
    EXPECT_NEAR(height_of(drawn), c.height, tol) << c.body;
    EXPECT_NEAR(drawn.min.x + drawn.max.x, 0.0, tol) << c.body;
    EXPECT_NEAR(drawn.min.y + drawn.max.y, 0.0, tol) << c.body;
  }
}

TEST(SvgImport, StrokesBecomeRunsOrSatinsByWidth) {
  struct Case {
    const char* width;
    bool fit;
    double fit_width;
    Style style;
    double satin_width;  // 0 for runs
  };
  const std::vector<Case> cases = {
      {"3", false, 0, Style::Run, 0},
      {"4", false, 0, Style::Satin, 4 * 25.4 / 96},
      {"60", false, 0, Style::Satin, 12.0},
      // Scaled by the fit: 1.058 mm × 0.1 is below the narrowest satin.
      {"4", true, 2.6458333, Style::Satin, 0.5},
      {"4", true, 52.916667, Style::Satin, 4 * 25.4 / 96 * 2},
      // The transform's scale widens the stroke as well.
      {"2", false, 0, Style::Satin, 2 * 2 * 25.4 / 96},
  };
  for (const Case& c : cases) {
    const std::string transform = std::string(c.width) == "2" ? " transform='scale(2)'" : "";
    Outcome r = run(svg(std::string("<line x1='0' y1='0' x2='100' y2='0' stroke='black' stroke-width='") + c.width +
                    "'" + transform + "/>"),
                c.fit, c.fit_width);
    ASSERT_TRUE(r.result) << c.width;
    ASSERT_EQ(r.result->added, 1u);
    const auto& o = added(r, 0);
    EXPECT_EQ(o.style, c.style) << c.width;
    EXPECT_FALSE(path_of(o).closed);
    if (c.style == Style::Satin) {
      EXPECT_NEAR(o.params.width, c.satin_width, 1e-6) << c.width;
      // The satin defaults follow the width: a narrow column gets the centre walk alone.
      design::params::Params expected = design::params::Params::for_style(Style::Satin);
      expected.width = o.params.width;
      expected.apply_style_defaults(Style::Satin);
      EXPECT_EQ(o.params, expected) << c.width;
    } else {
      EXPECT_EQ(o.params, design::params::Params::for_style(Style::Run));
    }
  }
}

TEST(SvgImport, FillComesBeforeStrokeAndEveryObjectJoinsOneNewGroup) {
  Outcome r = run(svg("<circle cx='50' cy='50' r='40' fill='#00ff00' stroke='#0000ff' stroke-width='8'/>"
                  "<path d='M0 0 L10 0 L10 10' fill='none' stroke='#0000ff'/>"));
  ASSERT_TRUE(r.result);
  const std::uint64_t next = Design::make_default().next_id.value;
  ASSERT_EQ(r.result->added, 3u);
  EXPECT_EQ(added(r, 0).style, Style::Tatami);
  EXPECT_EQ(added(r, 1).style, Style::Satin);
  EXPECT_TRUE(path_of(added(r, 1)).closed);
  EXPECT_EQ(added(r, 2).style, Style::Run);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(added(r, i).group, next);
    EXPECT_EQ(added(r, i).id, ObjectId{next + 1 + i});
  }
  EXPECT_EQ(r.design.next_id, ObjectId{next + 4});
  // The two blues share one new thread.
  EXPECT_EQ(added(r, 1).color, added(r, 2).color);
  EXPECT_EQ(r.design.threads.size(), 7u);
  EXPECT_EQ(r.design.threads[r.design.threads.size() - 1].name, "#0000FF");
  EXPECT_EQ(r.design.threads[r.design.threads.size() - 2].name, "#00FF00");
}

// ---- what is skipped ----

TEST(SvgImport, GradientsPatternsImagesAndTextsAreCountedAsSkipped) {
  const std::string defs = "<defs><linearGradient id='g'/><pattern id='p'/></defs>";
  struct Case {
    std::string body;
    std::size_t added;
    std::size_t skipped;
  };
  const std::vector<Case> cases = {
      {defs + "<rect width='10' height='10' fill='url(#g)' stroke='red'/>", 1, 1},
      {defs + "<rect width='10' height='10' fill='red' stroke='url(#p)'/>", 1, 1},
      {defs + "<rect width='10' height='10' fill='url(#g)' stroke='url(#p)'/><rect width='1' height='1'/>", 1, 2},
      {"<rect width='10' height='10'/><image href='x.png'/><text>hi</text>", 1, 2},
      // Invisible and undisplayed shapes count for nothing.
      {"<rect width='10' height='10'/><rect width='5' height='5' visibility='hidden' fill='url(#g)'/>"
       "<g display='none'><image href='x.png'/></g>",
       1, 0},
      // Neither fill nor stroke: nothing.
      {"<rect width='10' height='10'/><rect width='5' height='5' fill='none'/>", 1, 0},
  };
  for (const Case& c : cases) {
    Outcome r = run(svg(c.body));
    ASSERT_TRUE(r.result) << c.body;
    EXPECT_EQ(r.result->added, c.added) << c.body;
    EXPECT_EQ(r.result->skipped, c.skipped) << c.body;
  }
}

TEST(SvgImport, CollectWalksDepthFirstAndCountsImagesAndTexts) {
  auto tree = read_svg(svg("<g><rect id='a' width='1' height='1'/><g><text>x</text><rect id='b' width='1' height='1'/>"
                           "</g></g><image href='y.png'/><rect id='c' width='1' height='1'/>"));
  ASSERT_TRUE(tree);
  std::vector<const PathNode*> paths;
  std::size_t skipped = 0;
  collect(tree->root, paths, skipped);
  ASSERT_EQ(paths.size(), 3u);
  std::string ids;
  for (const PathNode* p : paths) ids += *tree->xml.elements[p->element].attribute("id");
  EXPECT_EQ(ids, "abc");
  EXPECT_EQ(skipped, 2u);
}

// ---- geometry ----

TEST(SvgImport, SubpathsFollowTheNodeRules) {
  // Every drawing is 96 px wide, so one document pixel is 25.4 / 96 mm.
  const double px = 25.4 / 96;
  Outcome dup = run(svg("<path d='M0 0 L96 0 L96 96 L0 0 Z'/>"));
  ASSERT_TRUE(dup.result);
  ASSERT_EQ(area_of(added(dup, 0)).rings.size(), 1u);
  EXPECT_EQ(area_of(added(dup, 0)).rings[0].size(), 3u);

  // A circle closes on its first node, which takes the last one's handle; every node
  // is smooth, its handles opposite.
  Outcome circle = run(svg("<circle cx='48' cy='48' r='48'/>"));
  ASSERT_TRUE(circle.result);
  const auto& ring = area_of(added(circle, 0)).rings.at(0);
  ASSERT_EQ(ring.size(), 4u);
  for (const auto& n : ring) {
    EXPECT_EQ(n.kind, NodeKind::Smooth);
    ASSERT_TRUE(n.h_in && n.h_out);
    EXPECT_NEAR(std::hypot(n.h_in->x, n.h_in->y), 48 * px * 0.5522847, 1e-3);
  }

  // A quadratic's handles are two thirds of the way to its control point.
  Outcome quad = run(svg("<path d='M0 0 Q48 96 96 0' fill='none' stroke='black'/>"));
  ASSERT_TRUE(quad.result);
  const auto& qn = path_of(added(quad, 0)).nodes;
  ASSERT_EQ(qn.size(), 2u);
  ASSERT_TRUE(qn[0].h_out && qn[1].h_in);
  EXPECT_NEAR(qn[0].h_out->x, 32 * px, 1e-6);
  EXPECT_NEAR(qn[0].h_out->y, 64 * px, 1e-6);
  EXPECT_NEAR(qn[1].h_in->x, -32 * px, 1e-6);
  EXPECT_EQ(qn[0].kind, NodeKind::Corner);

  // A corner between two curves stays a corner.
  Outcome corner = run(svg("<path d='M0 0 C10 10 20 10 30 0 C40 10 50 10 60 0' fill='none' stroke='black'/>"));
  ASSERT_TRUE(corner.result);
  EXPECT_EQ(path_of(added(corner, 0)).nodes[1].kind, NodeKind::Corner);

  // A move and a line: a stroke but no fill ring; a move and a close: nothing.
  Outcome two = run(svg("<path d='M0 0 L96 0' stroke='black'/>"));
  ASSERT_TRUE(two.result);
  ASSERT_EQ(two.result->added, 1u);
  EXPECT_EQ(added(two, 0).style, Style::Run);
  Outcome nothing = run(svg("<path d='M10 10 Z' stroke='black'/>"));
  ASSERT_FALSE(nothing.result);
  EXPECT_EQ(nothing.result.error().message, "the SVG has no filled or stroked shapes Tavelo can stitch");

  // Two nodes joined by curves enclose area: a leaf and a half-moon fill, as a ring of
  // three nodes drawing the same outline; two nodes joined by straight lines do not.
  struct Pair {
    const char* d;
    double area;  // px², of the outline as drawn
  };
  const std::vector<Pair> pairs = {
      {"M0 48 C24 0 72 0 96 48 C72 96 24 96 0 48 Z", 4838.4},
      {"M0 48 C0 -16 96 -16 96 48 Z", 3686.4},
      {"M0 48 C0 -16 96 -16 96 48", 3686.4},
      {"M0 48 L96 48 Z", 0.0},
  };
  for (const Pair& c : pairs) {
    Outcome r = run(svg(std::string("<path d='") + c.d + "' fill='red' stroke='none'/>"));
    if (c.area == 0.0) {
      EXPECT_FALSE(r.result) << c.d;
      continue;
    }
    ASSERT_TRUE(r.result) << c.d << ": " << r.result.error().message;
    ASSERT_EQ(r.result->added, 1u) << c.d;
    const auto& rings = area_of(added(r, 0)).rings;
    ASSERT_EQ(rings.size(), 1u) << c.d;
    EXPECT_EQ(rings[0].size(), 3u) << c.d;
    EXPECT_NEAR(flat_area(added(r, 0)), c.area * px * px, c.area * px * px * 2e-3) << c.d;
  }

  // An open subpath of three nodes still fills, read as closed.
  Outcome open = run(svg("<path d='M0 0 L96 0 L96 96'/>"));
  ASSERT_TRUE(open.result);
  EXPECT_EQ(area_of(added(open, 0)).rings.at(0).size(), 3u);
}

TEST(SvgImport, NonZeroFillsAreResolvedOnlyWhereTheyDiffer) {
  struct Case {
    const char* path;
    std::size_t rings;
    bool resolved;    // rings replaced by corner rings of the resolved region
    double area_px2;  // the filled area in square document pixels
  };
  const std::vector<Case> cases = {
      // Two overlapping squares drawn the same way: under non-zero the overlap is filled.
      {"<path d='M0 0 h60 v60 h-60 z M30 30 h60 v60 h-60 z'/>", 1, true, 60 * 60 * 2 - 30 * 30},
      // A hole drawn the other way is the same region either way: the rings stay.
      {"<path d='M0 0 h90 v90 h-90 z M30 30 v30 h30 v-30 z'/>", 2, false, 90 * 90 - 30 * 30},
      // Under even-odd nothing is resolved, even where non-zero would differ.
      {"<path d='M0 0 h90 v90 h-90 z M30 30 h30 v30 h-30 z' fill-rule='evenodd'/>", 2, false, 90 * 90 - 30 * 30},
      // One ring keeps its curves.
      {"<circle cx='45' cy='45' r='45'/>", 1, false, 3.14159265 * 45 * 45},
  };
  const double px2 = (25.4 / 96) * (25.4 / 96);
  for (const Case& c : cases) {
    Outcome r = run(svg(c.path));
    ASSERT_TRUE(r.result) << c.path;
    const auto& o = added(r, 0);
    EXPECT_EQ(area_of(o).rings.size(), c.rings) << c.path;
    EXPECT_NEAR(flat_area(o), c.area_px2 * px2, c.area_px2 * px2 * 1e-3) << c.path;
    bool any_handle = false;
    for (const auto& ring : area_of(o).rings) {
      for (const auto& n : ring) any_handle = any_handle || n.h_in || n.h_out;
    }
    if (c.resolved) { EXPECT_FALSE(any_handle) << c.path; }
    if (std::string(c.path).starts_with("<circle")) { EXPECT_TRUE(any_handle); }
  }
}

// ---- failures ----

TEST(SvgImport, FailuresLeaveTheDesignAsItWas) {
  struct Case {
    std::vector<std::uint8_t> data;
    std::string message;
  };
  std::vector<std::uint8_t> gz = {0x1F, 0x8B, 0x08, 0x00};
  const std::vector<Case> cases = {
      {gz, "couldn't read the SVG (compressed SVG is not supported)"},
      {fixture("compressed.svgz"), "couldn't read the SVG (compressed SVG is not supported)"},
      {fixture("latin1.svg"), "couldn't read the SVG (provided data has not an UTF-8 encoding)"},
      {bytes(svg("<rect")), "couldn't read the SVG (error parsing start element tag at byte 47)"},
      {bytes("<html/>"), "couldn't read the SVG (the document's root element is not an SVG element)"},
      {bytes(svg("<defs><linearGradient id='g'/></defs><rect width='9' height='9' fill='url(#g)'/>")),
       "the SVG has no filled or stroked shapes Tavelo can stitch"},
      {fixture("skipped.svg"), "the SVG has no filled or stroked shapes Tavelo can stitch"},
      {bytes(svg("")), "the SVG has no filled or stroked shapes Tavelo can stitch"},
      {bytes(svg("<path d='M1e30 0 L1e39 0' stroke='black'/>")),
       "the SVG has no filled or stroked shapes Tavelo can stitch"},
  };
  for (const Case& c : cases) {
    Design d = Design::make_default();
    d.add(design::Path{{design::Node::corner({0, 0}), design::Node::corner({1, 1})}, false}, Style::Run, ThreadIndex{0});
    const Design before = d;
    auto r = import(c.data, d, false, 0);
    ASSERT_FALSE(r) << c.message;
    EXPECT_EQ(r.error().message, c.message);
    EXPECT_EQ(d, before) << c.message;
  }
}

// A one-byte file is not taken for a compressed one.
TEST(SvgImport, ASingleGzipByteIsReadAsText) {
  auto r = run(std::vector<std::uint8_t>{0x1F});
  ASSERT_FALSE(r.result);
  EXPECT_EQ(r.result.error().message, "couldn't read the SVG (no document element found)");
}

TEST(SvgImport, HostileFilesAreRefusedWithinTheCaps) {
  std::string deep;
  for (int i = 0; i < 100'000; ++i) deep += "<g>";
  for (int i = 0; i < 100'000; ++i) deep += "</g>";
  // Ten thousand and one rings in one non-zero fill: more than its resolution may take on.
  std::string rings = "<path d='";
  for (int i = 0; i < 10'001; ++i) rings += "M" + std::to_string(i % 100 * 3) + " " + std::to_string(i / 100 * 3) + "h4v4h-4z";
  rings += "'/>";
  // Two combs whose 101 teeth each cross: 10,201 crossings from a 6 kB file.
  std::string a = "M0 0", b = "M0 0";
  for (int i = 0; i < 101; ++i) {
    const std::string x = std::to_string(i * 4), x2 = std::to_string(i * 4 + 2), y = std::to_string(i * 4 + 1),
                      y2 = std::to_string(i * 4 + 3);
    a += " L" + x + " 0 L" + x + " 404 L" + x2 + " 404 L" + x2 + " 0";
    b += " L0 " + y + " L404 " + y + " L404 " + y2 + " L0 " + y2;
  }
  const std::string combs = "<path d='" + a + " Z " + b + " Z'/>";
  // One stroke of 20,001 subpaths would make as many objects.
  std::string strokes = "<path fill='none' stroke='black' d='";
  for (int i = 0; i < 20'001; ++i) strokes += "M0 0L1 1";
  strokes += "'/>";
  std::string huge = "<path d='M0 0";
  while (huge.size() < 2'000'000) huge += " L1 1";
  huge += "'/>";
  struct Case {
    std::string name;
    std::vector<std::uint8_t> data;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"bomb", fixture("billion-laughs.svg"), "the SVG has no filled or stroked shapes Tavelo can stitch"},
      {"deep", bytes(svg(deep)), "couldn't read the SVG (the document nests elements more than 1,000 deep)"},
      {"huge", bytes(svg(huge)), "couldn't read the SVG (a path's data is longer than 1,000,000 characters)"},
      {"combs", bytes(svg(combs)), "the SVG's filled shapes have too many outlines and crossings to import"},
      {"strokes", bytes(svg(strokes)), "the SVG has more than 20,000 shapes to stitch"},
      {"rings", bytes(svg(rings)), "the SVG's filled shapes have too many outlines and crossings to import"},
  };
  for (const Case& c : cases) {
    Outcome r = run(c.data);
    ASSERT_FALSE(r.result) << c.name;
    EXPECT_EQ(r.result.error().message, c.message) << c.name;
    EXPECT_EQ(r.design, Design::make_default()) << c.name;
  }
}

TEST(SvgImport, AStandardDoctypeImports) {
  Outcome r = run(fixture("doctype.svg"));
  ASSERT_TRUE(r.result) << r.result.error().message;
  EXPECT_EQ(r.result->added, 1u);
}

// ---- drawings saved by Inkscape ----

TEST(SvgImport, InkscapeShapesAndTheirPathForms) {
  // One user unit is one millimetre on these pages.
  for (const char* name : {"shapes.svg", "shapes-as-paths.svg"}) {
    Outcome r = run(fixture(name));
    ASSERT_TRUE(r.result) << name << ": " << r.result.error().message;
    ASSERT_EQ(r.result->added, 6u) << name;
    EXPECT_NEAR(r.result->width, 75.0, 1e-3) << name;   // 5 .. 80
    EXPECT_NEAR(r.result->height, 40.0, 1e-3) << name;  // 5 .. 45
    const std::vector<Style> styles = {Style::Tatami, Style::Tatami, Style::Tatami, Style::Run, Style::Run, Style::Tatami};
    const std::vector<std::string> threads = {"#FF0000", "#00FF00", "#0000FF", "#FF00FF", "#00FFFF", "#FFFF00"};
    const std::vector<double> areas = {20 * 10 - (4 - 3.14159265) * 4, 3.14159265 * 25, 3.14159265 * 32, 0, 0, 150};
    for (std::size_t i = 0; i < 6; ++i) {
      const auto& o = added(r, i);
      EXPECT_EQ(o.style, styles[i]) << name << " " << i;
      EXPECT_EQ(r.design.thread(o.color).name, threads[i]) << name << " " << i;
      if (areas[i] > 0) { EXPECT_NEAR(flat_area(o), areas[i], areas[i] * 2e-3) << name << " " << i; }
    }
  }
}

TEST(SvgImport, InkscapeTransformsArcsAndStyles) {
  Outcome t = run(fixture("transforms.svg"));
  ASSERT_TRUE(t.result) << t.result.error().message;
  ASSERT_EQ(t.result->added, 2u);
  // The square runs from (40, 50) to (50, 70) after scale, turn and move; the skewed one
  // from (15, 10) to (30, 20).
  const geom::BBox square = box_of(added(t, 0)), skewed = box_of(added(t, 1));
  EXPECT_NEAR(width_of(square), 10, 1e-4);
  EXPECT_NEAR(height_of(square), 20, 1e-4);
  EXPECT_NEAR(width_of(skewed), 15, 1e-4);
  EXPECT_NEAR(height_of(skewed), 10, 1e-4);
  EXPECT_NEAR(square.min.x - skewed.min.x, 25, 1e-4);
  EXPECT_NEAR(square.min.y - skewed.min.y, 40, 1e-4);

  Outcome a = run(fixture("arcs.svg"));
  ASSERT_TRUE(a.result) << a.result.error().message;
  ASSERT_EQ(a.result->added, 2u);
  EXPECT_NEAR(flat_area(added(a, 0)), 3.14159265 * 400 / 2, 0.5);
  const auto& quarter = path_of(added(a, 1)).nodes;
  ASSERT_EQ(quarter.size(), 2u);
  EXPECT_NEAR(quarter[1].p.x - quarter[0].p.x, 30, 1e-4);
  EXPECT_NEAR(quarter[1].p.y - quarter[0].p.y, -30, 1e-4);
  EXPECT_NEAR(a.result->height, 30, 1e-3);  // from the quarter's end at 20 to the base line at 50

  Outcome s = run(fixture("styles.svg"));
  ASSERT_TRUE(s.result) << s.result.error().message;
  struct Want {
    Style style;
    std::string thread;
    std::size_t rings;
  };
  const std::vector<Want> want = {
      {Style::Tatami, "#FF0000", 1}, {Style::Tatami, "#FF0000", 1}, {Style::Satin, "#0000FF", 0},
      {Style::Tatami, "#00FF00", 1}, {Style::Satin, "#0000FF", 0},  {Style::Tatami, "#FF0000", 2},
  };
  ASSERT_EQ(s.result->added, want.size());
  EXPECT_EQ(s.result->skipped, 0u);
  for (std::size_t i = 0; i < want.size(); ++i) {
    const auto& o = added(s, i);
    EXPECT_EQ(o.style, want[i].style) << i;
    EXPECT_EQ(s.design.thread(o.color).name, want[i].thread) << i;
    if (want[i].rings) { EXPECT_EQ(area_of(o).rings.size(), want[i].rings) << i; }
    if (o.style == Style::Satin) { EXPECT_NEAR(o.params.width, 2.0, 1e-6) << i; }
  }

  // Gradient, text and image: three skipped, nothing to stitch.
  const std::vector<std::uint8_t> skipped = fixture("skipped.svg");
  auto parsed = read_svg(std::string_view(reinterpret_cast<const char*>(skipped.data()), skipped.size()));
  ASSERT_TRUE(parsed);
  std::vector<const PathNode*> paths;
  std::size_t count = 0;
  collect(parsed->root, paths, count);
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(paths[0]->fill->paint.kind, PaintKind::Server);
  EXPECT_EQ(count, 2u);
}
