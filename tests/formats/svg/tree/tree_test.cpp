/*
 * Reads small SVG documents with read_svg and checks the resulting tree: which elements become
 * nodes, where their transforms put them, which paints and strokes they end up with, and which
 * limits make reading fail. Most tests wrap a fragment with doc, read it through read_walk, and
 * then compare a compact text of the tree's shape or look at the collected path nodes. Those are
 * pointers into the tree held by the same Walked record, so they are used only while that record
 * stays in place. The last test resolves styles straight from the XML, without building a tree.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "formats/svg/tree/tree.hpp"
#include "support/ids.hpp"

namespace tree_test {

using namespace tavelo::formats::svg;
using tavelo::Rgb;

namespace {

// Uses EXPECT because gtest's fatal assertions need a void function. On failure the caller gets an
// empty tree, and the test is already marked as failed.
SvgTree must_read(const std::string& text, const SvgLimits& limits = {}) {
  auto tree = read_svg(text, limits);
  EXPECT_TRUE(tree) << (tree ? "" : tree.error().message);
  return tree ? std::move(*tree) : SvgTree{};
}

// The SVG namespace is the default one, so plain element names in the body are SVG elements. The
// xlink prefix is bound for bodies that use xlink:href, and root_attrs lands inside the root's
// start tag.
std::string doc(const std::string& body, const std::string& root_attrs = "") {
  return "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' " + root_attrs + ">" +
         body + "</svg>";
}

// Every node of the tree, depth first: the kind's letter (G, P, I, T) and the element's id.
void walk(const SvgTree& tree, const Group& g, std::string& out, std::vector<const PathNode*>& paths) {
  for (const SvgNode& n : g.children) {
    // Every kind of node records the index of its source element in the tree's XML, so one generic
    // visitor serves them all.
    const std::size_t element = std::visit([](const auto& x) { return x.element; }, n.as_variant());
    const std::string* id = tree.xml.elements[element].attribute("id");
    // An element without an id shows as a question mark, as in "G?(".
    const std::string name = id ? *id : "?";
    if (const auto* sub = std::get_if<Group>(&n)) {
      // Groups bracket their children and leaves end in a space, so nesting and order can both be
      // read from one string.
      out += "G" + name + "(";
      walk(tree, *sub, out, paths);
      out += ")";
    } else if (const auto* p = std::get_if<PathNode>(&n)) {
      out += "P" + name + " ";
      // Points into the vector of children, so the tree must not be copied over or changed while
      // the list is in use.
      paths.push_back(p);
    } else if (std::holds_alternative<ImageNode>(n)) {
      out += "I" + name + " ";
    } else {
      out += "T" + name + " ";
    }
  }
}

// Owns the tree together with the pointers into it. A copy of this record would still point into
// the original's tree.
struct Walked {
  SvgTree tree;
  std::string shape;
  std::vector<const PathNode*> paths;
};

// The tree must outlive the path pointers, so it is read into the returned record.
void read_walk(const std::string& text, Walked& w) {
  w.tree = must_read(text);
  // The walk starts at the root's children, so the root itself does not appear in the shape. It
  // appends to shape and paths, so each call needs a fresh record.
  walk(w.tree, w.tree.root, w.shape, w.paths);
}

}  // namespace

// ---- the tree's shape ----

TEST(SvgTree, KeepsGroupsPathsImagesAndTextsInDocumentOrder) {
  Walked w;
  read_walk(doc("<title>t</title><g id='a'><rect id='r' width='1' height='1'/><text id='t'>hi</text></g>"
                "<defs><rect id='unused' width='1' height='1'/></defs>"
                "<image id='i' width='1' height='1' href='x.png'/>"
                "<switch id='s'><foo/><circle id='first' r='1'/><circle id='second' r='1'/></switch>"
                "<a id='link'><ellipse id='e' rx='1' ry='2'/></a>"
                "<svg id='nested'><line id='l' x2='5'/></svg>"
                "<metadata><rect id='meta' width='1' height='1'/></metadata>"
                "<sodipodi:namedview xmlns:sodipodi='http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd'/>"),
            w);
  // Title, defs, metadata and the element from another namespace leave no node. The switch skips
  // the unknown foo and keeps just the first child it can draw, while the link and the nested svg
  // become groups like any g.
  EXPECT_EQ(w.shape, "Ga(Pr Tt )Ii Gs(Pfirst )Glink(Pe )Gnested(Pl )");
}

TEST(SvgTree, ElementsWithoutANamespaceAreSvgOnlyInADocumentWithoutOne) {
  Walked w;
  read_walk("<svg><rect id='r' width='1' height='1'/></svg>", w);
  EXPECT_EQ(w.shape, "Pr ");
  Walked mixed;
  // The empty xmlns takes the rect out of the SVG namespace its root declares, so it is dropped,
  // though the same rect counted above, where the root had no namespace either.
  read_walk(doc("<rect xmlns='' id='r' width='1' height='1'/>"), mixed);
  EXPECT_EQ(mixed.shape, "");
  auto not_svg = read_svg("<html xmlns='http://www.w3.org/1999/xhtml'/>");
  ASSERT_FALSE(not_svg);
  EXPECT_EQ(not_svg.error().message, "the document's root element is not an SVG element");
}

// ---- sizes and transforms ----

TEST(SvgTree, RootSizeAndViewBoxGiveDocumentPixels) {
  // Each row gives the root's attributes, the expected document size, and one point before and
  // after the mapping from user space to pixels.
  struct Case {
    const char* attrs;
    double width, height;
    Point user;   // a point in the root's user space
    Point pixel;  // where it lands in document pixels
  };
  // CSS pixels per millimetre, at 96 to the inch.
  const double mm = 96.0 / 25.4;
  // For a 10 by 10 view box in 200 by 100, meet scales by 10, so the drawing is 100 wide and
  // centring moves it right by 50. Slice scales by 20, so it is 200 high and moves up by 50.
  // Without a usable width and height the view box gives the size, and without either it is 100 by
  // 100. A view box of zero width is ignored.
  const std::vector<Case> cases = {
      {"width='100mm' height='50mm' viewBox='0 0 100 50'", 100 * mm, 50 * mm, {100, 50}, {100 * mm, 50 * mm}},
      {"width='200' height='100'", 200, 100, {3, 4}, {3, 4}},
      {"viewBox='10 20 30 40'", 30, 40, {10, 20}, {0, 0}},
      {"width='100%' viewBox='0 0 30 40'", 30, 40, {30, 40}, {30, 40}},
      {"width='1in' height='1in'", 96, 96, {1, 1}, {1, 1}},
      // meet: the smaller scale, centred on the free axis; slice: the larger; none: both.
      {"width='200' height='100' viewBox='0 0 10 10'", 200, 100, {0, 0}, {50, 0}},
      {"width='200' height='100' viewBox='0 0 10 10' preserveAspectRatio='xMinYMin meet'", 200, 100, {10, 10}, {100, 100}},
      {"width='200' height='100' viewBox='0 0 10 10' preserveAspectRatio='xMidYMid slice'", 200, 100, {0, 0}, {0, -50}},
      {"width='200' height='100' viewBox='0 0 10 10' preserveAspectRatio='none'", 200, 100, {10, 10}, {200, 100}},
      {"width='100' height='100' viewBox='0 0 0 10'", 100, 100, {5, 5}, {5, 5}},
      {"", 100, 100, {5, 5}, {5, 5}},
  };
  for (const Case& c : cases) {
    // The rect is only a probe: having no transform of its own, its path carries the root's
    // mapping alone.
    const SvgTree t = must_read(doc("<rect width='1' height='1'/>", c.attrs));
    EXPECT_NEAR(t.width, c.width, 1e-9) << c.attrs;
    EXPECT_NEAR(t.height, c.height, 1e-9) << c.attrs;
    ASSERT_EQ(t.root.children.size(), 1u) << c.attrs;
    const Point p = std::get<PathNode>(t.root.children[0]).transform.apply(c.user);
    EXPECT_NEAR(p.x, c.pixel.x, 1e-9) << c.attrs;
    EXPECT_NEAR(p.y, c.pixel.y, 1e-9) << c.attrs;
  }
}

// The root has neither size nor view box, so its user units are document pixels and the numbers
// below come from the inner transforms alone.
TEST(SvgTree, TransformsComposeThroughGroupsUseAndNestedSvg) {
  Walked w;
  read_walk(doc("<g transform='translate(50 50)'><g transform='rotate(90)'>"
                "<rect id='r' width='10' height='5' transform='scale(2)'/></g></g>"
                "<defs><path id='d' d='M0 0 L1 0'/></defs>"
                "<use id='u' href='#d' x='5' y='6' transform='scale(10)'/>"
                "<svg x='100' y='0' width='20' height='20' viewBox='0 0 10 10'><path id='n' d='M1 1 L2 2'/></svg>"
                "<rect id='flat' width='1' height='1' transform='scale(0 1)'/>"
                "<rect id='bad' width='1' height='1' transform='rotate(oops)'/>"),
            w);
  // The four are r, the copy of d, n and bad, in document order; the rect scaled to zero width is
  // absent.
  ASSERT_EQ(w.paths.size(), 4u) << w.shape;
  struct Case {
    std::size_t path;
    Point user, pixel;
  };
  // Transforms apply from the innermost out. The corner (10, 5) is scaled to (20, 10), rotated to
  // (-10, 20) and moved to (40, 70). A use's x and y act inside its own transform: (1, 0) moves to
  // (6, 6), then scales to (60, 60). The nested svg doubles (1, 1) and adds 100 to x.
  const std::vector<Case> cases = {
      {0, {10, 5}, {40, 70}},
      {1, {1, 0}, {60, 60}},
      {2, {1, 1}, {102, 2}},
      // A transform that does not parse is left out.
      {3, {1, 1}, {1, 1}},
  };
  for (const Case& c : cases) {
    const Point p = w.paths[c.path]->transform.apply(c.user);
    EXPECT_NEAR(p.x, c.pixel.x, 1e-9) << c.path;
    EXPECT_NEAR(p.y, c.pixel.y, 1e-9) << c.path;
  }
  // A transform without an inverse draws nothing.
  EXPECT_EQ(w.shape.find("Pflat"), std::string::npos);
}

// ---- styles ----

TEST(SvgTree, PaintsColoursAndServers) {
  struct Case {
    const char* fill;
    std::optional<Paint> want;
  };
  const Paint red{PaintKind::Color, {255, 0, 0}};
  // A paint server is recorded by kind with an empty colour.
  const Paint server{PaintKind::Server, {}};
  // The colour after a url is a fallback, taken when the id is missing or names something other
  // than a gradient or pattern. Channels out of range are clamped, so rgb(300,-5,0) is plain red,
  // and the alpha in #ff0000ff or rgba leaves the paint unchanged. currentColor takes the group's
  // blue.
  const std::vector<Case> cases = {
      {"red", red},
      {"RED", red},
      {"#f00", red},
      {"#FF0000", red},
      {"#ff0000ff", red},
      {"rgb(255, 0, 0)", red},
      {"rgb(100%,0%,0%)", red},
      {"rgba(255,0,0,0.5)", red},
      {"rgb(300,-5,0)", red},
      {"cornflowerblue", Paint{PaintKind::Color, {100, 149, 237}}},
      {"#123456 icc-color(x, 0.1)", Paint{PaintKind::Color, {0x12, 0x34, 0x56}}},
      {"currentColor", Paint{PaintKind::Color, {0, 0, 255}}},
      {"none", std::nullopt},
      {"transparent", std::nullopt},
      {"url(#grad)", server},
      {"url('#radial')", server},
      {"url(#pat) red", server},
      {"url(#missing) red", red},
      {"url(#missing)", std::nullopt},
      {"url(#notpaint) red", red},
      // A value that does not parse is ignored: the inherited green stays.
      {"bogus", Paint{PaintKind::Color, {0, 128, 0}}},
      {"#12", Paint{PaintKind::Color, {0, 128, 0}}},
      {"inherit", Paint{PaintKind::Color, {0, 128, 0}}},
  };
  for (const Case& c : cases) {
    // The fill attribute is in double quotes because one of the values contains single quotes. The
    // group's green shows when a value was ignored, and its blue when currentColor was resolved.
    const std::string body = std::string("<defs><linearGradient id='grad'/><radialGradient id='radial'/>"
                                         "<pattern id='pat'/><rect id='notpaint'/></defs>"
                                         "<g fill='green' color='blue'><rect width='1' height='1' fill=\"") +
                             c.fill + "\"/></g>";
    Walked w;
    read_walk(doc(body), w);
    ASSERT_EQ(w.paths.size(), 1u) << c.fill;
    const auto& fill = w.paths[0]->fill;
    // Has to be fatal: the next line dereferences the fill whenever a paint is expected.
    ASSERT_EQ(fill.has_value(), c.want.has_value()) << c.fill;
    if (c.want) { EXPECT_EQ(fill->paint, *c.want) << c.fill; }
  }
}

TEST(SvgTree, StylesInheritAndTheStyleAttributeWins) {
  Walked w;
  // The child selector and the @media block must have no effect. If either applied, the rect with
  // id attr would lose its own #111111, since a matching sheet rule beats a presentation
  // attribute.
  read_walk(doc("<style>.blue { fill: #0000ff } #special { fill: #00ff00 } rect.thin, circle { stroke-width: 3 }"
                " g > rect { fill: #ff0000 } @media print { rect { fill: #ffffff } }</style>"
                "<g style='fill:#ff0000; stroke:#000000' stroke-width='4' fill-rule='evenodd'>"
                "  <rect id='inherits' width='1' height='1'/>"
                "  <rect id='attr' width='1' height='1' fill='#111111'/>"
                "  <rect id='style' width='1' height='1' fill='#111111' style='fill:#222222 !important'/>"
                "  <rect id='class' class='big blue' width='1' height='1' fill='#111111'/>"
                "  <rect id='special' class='blue' width='1' height='1'/>"
                "  <rect id='sheet-loses' class='blue' width='1' height='1' style='fill: #333333'/>"
                "  <rect id='thin' class='thin' width='1' height='1' fill-rule='nonzero'/>"
                "  <g style='stroke:none'><rect id='unstroked' width='1' height='1'/></g>"
                "  <rect id='comment' width='1' height='1' style='/* fill:#444444; */ stroke: #555555'/>"
                "</g>"),
            w);
  struct Case {
    // The expected style of one rect. A row without a stroke leaves its width unchecked, so the 0
    // there is only a filler.
    Rgb fill;
    std::optional<Rgb> stroke;
    double width;
    FillRule rule;
  };
  // Rows follow the rects in document order. From weakest to strongest, the sources are
  // inheritance, the element's own attribute, a class rule, an id rule and the style attribute. So
  // #special is green despite its blue class, and sheet-loses keeps #333333. The commented-out
  // fill in the last rect counts for nothing, which leaves the group's red.
  const std::vector<Case> cases = {
      {{255, 0, 0}, Rgb{0, 0, 0}, 4, FillRule::EvenOdd},
      {{0x11, 0x11, 0x11}, Rgb{0, 0, 0}, 4, FillRule::EvenOdd},
      {{0x22, 0x22, 0x22}, Rgb{0, 0, 0}, 4, FillRule::EvenOdd},
      {{0, 0, 255}, Rgb{0, 0, 0}, 4, FillRule::EvenOdd},
      {{0, 255, 0}, Rgb{0, 0, 0}, 4, FillRule::EvenOdd},
      {{0x33, 0x33, 0x33}, Rgb{0, 0, 0}, 4, FillRule::EvenOdd},
      {{255, 0, 0}, Rgb{0, 0, 0}, 3, FillRule::NonZero},
      {{255, 0, 0}, std::nullopt, 0, FillRule::EvenOdd},
      {{255, 0, 0}, Rgb{0x55, 0x55, 0x55}, 4, FillRule::EvenOdd},
  };
  ASSERT_EQ(w.paths.size(), cases.size()) << w.shape;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const PathNode& p = *w.paths[i];
    // Each rect in this document has an id, so the pointer can be dereferenced; the name tells
    // failing rows apart.
    const std::string id = *w.tree.xml.elements[p.element].attribute("id");
    ASSERT_TRUE(p.fill) << id;
    EXPECT_EQ(p.fill->paint.rgb, cases[i].fill) << id;
    EXPECT_EQ(p.fill->rule, cases[i].rule) << id;
    ASSERT_EQ(p.stroke.has_value(), cases[i].stroke.has_value()) << id;
    if (p.stroke) {
      EXPECT_EQ(p.stroke->paint.rgb, *cases[i].stroke) << id;
      EXPECT_EQ(p.stroke->width, cases[i].width) << id;
    }
  }
}

TEST(SvgTree, StrokeWidthsInUnitsAndTheDefaultPaints) {
  struct Case {
    const char* width;
    std::optional<double> user_units;
  };
  // A percentage refers to the viewport's diagonal divided by the square root of two: for 200 by
  // 100 that is about 158.1, so 10% is about 15.8.
  const double diagonal = std::sqrt((200.0 * 200.0 + 100.0 * 100.0) / 2.0);
  // A point is 96/72 pixels, so 3pt is 4, and 2em is twice the group's font size of 10. Zero and
  // negative widths remove the stroke altogether, while an unreadable one is ignored and the
  // default of 1 stays.
  const std::vector<Case> cases = {
      {"2", 2.0},           {"2px", 2.0},           {"1mm", 96 / 25.4}, {"1in", 96.0},
      {"3pt", 4.0},         {"1pc", 16.0},          {"1cm", 96 / 2.54}, {"2em", 20.0},
      {"10%", diagonal / 10}, {"0", std::nullopt},  {"-1", std::nullopt}, {"wide", 1.0},
  };
  for (const Case& c : cases) {
    Walked w;
    read_walk(doc(std::string("<g font-size='10'><rect width='1' height='1' stroke='black' stroke-width='") + c.width +
                      "'/></g>",
                  "width='200' height='100'"),
              w);
    ASSERT_EQ(w.paths.size(), 1u);
    ASSERT_EQ(w.paths[0]->stroke.has_value(), c.user_units.has_value()) << c.width;
    if (c.user_units) { EXPECT_NEAR(w.paths[0]->stroke->width, *c.user_units, 1e-9) << c.width; }
  }
  // Fill is black and stroke none unless said otherwise.
  Walked plain;
  read_walk(doc("<rect width='1' height='1'/>"), plain);
  ASSERT_TRUE(plain.paths[0]->fill);
  EXPECT_EQ(plain.paths[0]->fill->paint, (Paint{PaintKind::Color, {0, 0, 0}}));
  EXPECT_EQ(plain.paths[0]->fill->rule, FillRule::NonZero);
  EXPECT_FALSE(plain.paths[0]->stroke);
}

TEST(SvgTree, DisplayRemovesAndVisibilityHides) {
  Walked w;
  read_walk(doc("<g id='gone' style='display:none'><rect id='a' width='1' height='1'/></g>"
                "<rect id='b' width='1' height='1' display='none'/>"
                "<g visibility='hidden'><rect id='c' width='1' height='1'/>"
                "<rect id='d' width='1' height='1' style='visibility:visible'/>"
                "<image id='i' href='x.png'/></g>"
                "<rect id='e' width='1' height='1' visibility='collapse'/>"),
            w);
  // Elements under display none leave no node at all. Hidden and collapsed ones stay in the tree
  // with visible turned off, and d shows that a child can turn it on again inside a hidden group.
  EXPECT_EQ(w.shape, "G?(Pc Pd Ii )Pe ");
  ASSERT_EQ(w.paths.size(), 3u);
  EXPECT_FALSE(w.paths[0]->visible);
  EXPECT_TRUE(w.paths[1]->visible);
  EXPECT_FALSE(w.paths[2]->visible);
}

// ---- shapes ----

TEST(SvgTree, BasicShapesBecomePaths) {
  using K = SegmentKind;
  struct Case {
    const char* element;
    // Empty when the element must leave no path node, in which case the first point is unused.
    std::vector<K> kinds;
    Point first;
  };
  // A rounded rect starts after its top left corner, at (x + rx, y). A radius of 20 on a side of
  // 10 is cut to 5, hence the start at (5, 0). Circles and ellipses start at their rightmost
  // point. An odd last coordinate in points is dropped, and a polyline of a single point draws
  // nothing.
  const std::vector<Case> cases = {
      {"<rect x='1' y='2' width='10' height='5'/>", {K::Move, K::Line, K::Line, K::Line, K::Close}, {1, 2}},
      {"<rect x='0' y='0' width='10' height='6' rx='2'/>",
       {K::Move, K::Line, K::Cubic, K::Line, K::Cubic, K::Line, K::Cubic, K::Line, K::Cubic, K::Close}, {2, 0}},
      // A radius of half the side leaves no straight part; a missing ry takes rx.
      {"<rect x='0' y='0' width='10' height='10' rx='20'/>",
       {K::Move, K::Cubic, K::Cubic, K::Cubic, K::Cubic, K::Close}, {5, 0}},
      {"<circle cx='5' cy='5' r='2'/>", {K::Move, K::Cubic, K::Cubic, K::Cubic, K::Cubic, K::Close}, {7, 5}},
      {"<ellipse cx='5' cy='5' rx='3' ry='1'/>", {K::Move, K::Cubic, K::Cubic, K::Cubic, K::Cubic, K::Close}, {8, 5}},
      {"<ellipse cx='5' cy='5' rx='3'/>", {K::Move, K::Cubic, K::Cubic, K::Cubic, K::Cubic, K::Close}, {8, 5}},
      {"<line x1='1' y1='2' x2='3' y2='4'/>", {K::Move, K::Line}, {1, 2}},
      {"<polyline points='0,0 10,0 10,10 5'/>", {K::Move, K::Line, K::Line}, {0, 0}},
      {"<polygon points='0 0 10 0 10 10'/>", {K::Move, K::Line, K::Line, K::Close}, {0, 0}},
      {"<path d='M3 3 L4 4 Z'/>", {K::Move, K::Line, K::Close}, {3, 3}},
      // Nothing to draw.
      {"<rect width='0' height='5'/>", {}, {}},
      {"<rect width='10'/>", {}, {}},
      {"<circle r='0'/>", {}, {}},
      {"<circle r='-1'/>", {}, {}},
      {"<polyline points='1 1'/>", {}, {}},
      {"<path/>", {}, {}},
      {"<path d='L 1 1'/>", {}, {}},
  };
  for (const Case& c : cases) {
    Walked w;
    read_walk(doc(c.element), w);
    if (c.kinds.empty()) {
      EXPECT_TRUE(w.paths.empty()) << c.element;
      continue;
    }
    ASSERT_EQ(w.paths.size(), 1u) << c.element;
    std::vector<K> kinds;
    for (const Segment& s : w.paths[0]->segments) kinds.push_back(s.kind);
    EXPECT_EQ(kinds, c.kinds) << c.element;
    EXPECT_EQ(w.paths[0]->segments[0].p, c.first) << c.element;
  }
  // The circle's curves stay on it.
  Walked circle;
  read_walk(doc("<circle cx='5' cy='5' r='2'/>"), circle);
  const auto& s = circle.paths[0]->segments;
  // The first quarter ends at the largest y, a clockwise turn on a y-down page, and the fourth
  // comes back to the starting point.
  EXPECT_NEAR(s[1].p.x, 5, 1e-12);
  EXPECT_NEAR(s[1].p.y, 7, 1e-12);
  EXPECT_NEAR(s[4].p.x, 7, 1e-12);
  EXPECT_NEAR(s[4].p.y, 5, 1e-12);
}

TEST(SvgTree, UseCopiesAndSkipsCopiesOfItself) {
  Walked w;
  // Covers both spellings of the reference, a symbol as target, a missing target, a group that
  // uses itself and two groups that use each other.
  read_walk(doc("<defs><g id='pair'><rect id='one' width='1' height='1'/><rect id='two' width='1' height='1'/></g>"
                "<symbol id='sym'><circle id='c' r='1'/></symbol></defs>"
                "<use id='u1' xlink:href='#pair'/><use id='u2' href='#pair' x='10'/><use id='u3' href='#sym'/>"
                "<use id='missing' href='#nothing'/>"
                "<g id='loop'><use id='self' href='#loop'/><rect id='kept' width='1' height='1'/></g>"
                "<g id='ping'><use id='to-pong' href='#pong'/></g><g id='pong'><use id='to-ping' href='#ping'/></g>"
                "<symbol id='alone'><rect id='never' width='1' height='1'/></symbol>"),
            w);
  // A use becomes a group holding a copy of its target. A use whose target is already being copied
  // or drawn around it stays as an empty group, which ends both cycles: ping holds pong, whose use
  // of ping is empty. A symbol not reached through a use draws nothing.
  EXPECT_EQ(w.shape,
            "Gu1(Gpair(Pone Ptwo ))Gu2(Gpair(Pone Ptwo ))Gu3(Gsym(Pc ))Gmissing()Gloop(Gself()Pkept )"
            "Gping(Gto-pong(Gpong(Gto-ping())))Gpong(Gto-ping(Gping(Gto-pong())))");
  // The first two paths belong to u1, so the third is u2's copy of the first rect, moved by
  // x='10'.
  EXPECT_NEAR(w.paths[2]->transform.e, 10, 1e-12);
}

// ---- caps ----

TEST(SvgTree, CapsPathDataSegmentsAndCopies) {
  // Limits small enough for short documents to pass them one at a time.
  SvgLimits small;
  small.max_path_data = 100;
  small.max_segments = 10;
  small.xml.max_elements = 50;
  std::string long_d = "M0 0";
  while (long_d.size() <= 100) long_d += " L1 1";
  // Three levels of ten copies each: a thousand groups from a handful of elements.
  std::string bomb = "<defs><g id='r0'/>";
  // Each level refers ten times to the one below, so r3 unfolds to 10*10*10 copies of r0. The
  // whole document has just 37 elements as written, under the cap of 50, so only counting the
  // copies can make it fail.
  for (int level = 1; level <= 3; ++level) {
    bomb += "<g id='r" + std::to_string(level) + "'>";
    for (int k = 0; k < 10; ++k) bomb += "<use href='#r" + std::to_string(level - 1) + "'/>";
    bomb += "</g>";
  }
  bomb += "</defs><use href='#r3'/>";
  struct Case {
    std::string body;
    std::string message;
  };
  // The length cap covers points as well as d. The segment cap is for the whole drawing: paths of
  // 5 and 6 segments pass alone but make 11 together.
  const std::vector<Case> cases = {
      {"<path d='" + long_d + "'/>", "a path's data is longer than 100 characters"},
      {"<polyline points='" + std::string(101, '1') + "'/>", "a path's data is longer than 100 characters"},
      {"<path d='M0 0 1 1 2 2 3 3 4 4'/><path d='M0 0 1 1 2 2 3 3 4 4 5 5'/>",
       "the drawing has more than 10 path segments"},
      {"<polyline points='0 0 1 1 2 2 3 3 4 4 5 5 6 6 7 7 8 8 9 9 10 10'/>", "the drawing has more than 10 path segments"},
      {bomb, "the document has more than 50 elements, counting the copies of its use elements"},
  };
  for (const Case& c : cases) {
    auto tree = read_svg(doc(c.body), small);
    ASSERT_FALSE(tree) << c.body;
    EXPECT_EQ(tree.error().message, c.message);
  }
  // Five segments and four make nine, within the cap. The stray last coordinate ends the second
  // path early without failing the document.
  EXPECT_TRUE(read_svg(doc("<path d='M0 0 1 1 2 2 3 3 4 4'/><path d='M0 0 1 1 2 2 3 3 4'/>"), small));
}

TEST(SvgTree, StyleSheetsHaveAWorkBudget) {
  std::string many_rules = "<style>";
  // The inclusive bound writes 100,001 rules, one too many. They are empty and match no element,
  // so the count alone must stop them.
  for (int i = 0; i <= 100'000; ++i) many_rules += ".a{}";
  many_rules += "</style>";
  auto rules = read_svg(doc(many_rules));
  ASSERT_FALSE(rules);
  EXPECT_EQ(rules.error().message, "the document's style sheets hold more than 100,000 rules");

  // Every rule matches every element: ten thousand rules times two thousand elements.
  std::string heavy = "<style>";
  // A tenth of the rule cap, so this document can fail only through the product of rules and
  // elements, some twenty million matches.
  for (int i = 0; i < 10'000; ++i) heavy += ".a{fill:red}";
  heavy += "</style>";
  for (int i = 0; i < 2'000; ++i) heavy += "<g class='a'/>";
  auto work = read_svg(doc(heavy));
  ASSERT_FALSE(work);
  EXPECT_EQ(work.error().message, "the document's style sheets take too much work to apply");
}

namespace {

// The style in force at every element, hidden ones included, as the tree resolves it for
// the paths it draws: an inherited stroke, one turned off, one from a class, one that a
// hidden group passes on, and the defaults of an element with no style at all.
TEST(ElementStyles, InheritedThroughGroupsWhetherShownOrNot) {
  // The layer is not displayed, so a tree would have no nodes for the paths inside it;
  // element_styles must still resolve them.
  const std::string text = doc(
      "<style>.thread { stroke: #102030 }</style>"
      "<g id='layer' style='display:none;stroke:red;stroke-width:2'>"
      "<path id='inherits' d='M0 0 L1 1'/><path id='off' style='stroke: none' d='M0 0 L1 1'/>"
      "<g><path id='deep' fill='none' d='M0 0 L1 1'/></g></g>"
      "<path id='classed' class='thread' d='M0 0 L1 1'/><path id='plain' d='M0 0 L1 1'/>"
      "<path id='hidden' visibility='hidden' stroke='blue' d='M0 0 L1 1'/>");
  auto xml = read_xml(text);
  ASSERT_TRUE(xml);
  const auto styles = element_styles(*xml);
  ASSERT_TRUE(styles) << styles.error().message;
  // Styles run parallel to the XML elements, one for each at the same index, and the lookup below
  // depends on that.
  ASSERT_EQ(styles->size(), xml->elements.size());
  // Finds a style by element id and returns a reference into styles. An unknown id records a
  // failure and yields the root's style, since some reference has to be returned.
  const auto of = [&](std::string_view id) -> const ElementStyle& {
    for (std::size_t i = 0; i < xml->elements.size(); ++i)
      if (const std::string* own = xml->elements[i].attribute("id"); own && *own == id) return (*styles)[i];
    ADD_FAILURE() << id;
    return styles->front();
  };
  // Both stroke and width come from the layer; deep receives them through a further group that
  // sets nothing.
  const Stroke red{{PaintKind::Color, {255, 0, 0}}, 2.0};
  EXPECT_EQ(of("inherits").stroke, red);
  EXPECT_EQ(of("deep").stroke, red);
  EXPECT_EQ(of("deep").fill, std::nullopt);
  EXPECT_EQ(of("off").stroke, std::nullopt);
  // The class sets only a colour, so the width is the default of 1.
  EXPECT_EQ(of("classed").stroke, (Stroke{{PaintKind::Color, {0x10, 0x20, 0x30}}, 1.0}));
  EXPECT_EQ(of("plain").stroke, std::nullopt);
  EXPECT_EQ(of("plain").fill, (Fill{{PaintKind::Color, {0, 0, 0}}, FillRule::NonZero}));
  // Being hidden clears the visible flag but leaves the stroke resolved as usual.
  EXPECT_FALSE(of("hidden").visible);
  EXPECT_EQ(of("hidden").stroke, (Stroke{{PaintKind::Color, {0, 0, 255}}, 1.0}));
}

}  // namespace

}  // namespace tree_test
