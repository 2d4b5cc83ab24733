/*
 * Tests the SVG text that cut_lines makes from a design: which objects give an outline, how far it
 * is grown, where array copies land and how names and numbers are written. The helpers build small
 * designs in millimetres, then pieces and points read the outlines back out of the text with
 * regular expressions. Those expressions spell out the exact element and number format, so a
 * change to the written format makes them find nothing and must be made in both places.
 */
#include "formats/cut_lines.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "polyops/polyops.hpp"
#include "support.hpp"

namespace tavelo::formats {
namespace {

using design::Design;
using design::EmbObject;
using design::Node;
using design::Style;
using geom::Pt;

// The mark at the origin, which is the hoop centre because the viewBox starts at minus half the
// width and height. It has no id, so pieces passes over it.
const std::string cross = "<path d=\"M-3 0 L3 0 M0 -3 L0 3\" fill=\"none\" stroke=\"#d11\" stroke-width=\"0.1\"/>\n";

Design blank(double w = 100.0, double h = 100.0) {
  Design d = Design::make_default();
  d.name = "Patch";
  d.hoop.width = w;
  d.hoop.height = h;
  // A test that adds more than 16 objects has to raise this number, since growing the vector would
  // leave the earlier references dangling.
  d.objects.reserve(16);  // the tests hold references to objects while adding more
  return d;
}

std::vector<Node> corners(const std::vector<Pt>& pts) {
  std::vector<Node> out;
  for (const Pt& p : pts) out.push_back(Node::corner(p));
  return out;
}

// The ring starts at the corner with the smallest x and y and goes along x first. The path data
// expected below depends on this order.
std::vector<Pt> square(double cx, double cy, double side) {
  const double s = side / 2;
  return {{cx - s, cy - s}, {cx + s, cy - s}, {cx + s, cy + s}, {cx - s, cy + s}};
}

// Adds an object and returns it; the design keeps the object.
EmbObject& add(Design& d, design::Shape shape, Style style, const std::string& name) {
  const ObjectId id = d.add(std::move(shape), style, ThreadIndex{0});
  EmbObject& o = *d.get(id);
  o.name = name;
  return o;
}

EmbObject& applique(Design& d, const std::string& name, const std::vector<Pt>& ring, double cut_offset = 0.0) {
  EmbObject& o = add(d, design::Area{{corners(ring)}}, Style::Applique, name);
  o.params.applique.cut_offset = cut_offset;
  return o;
}

struct Piece {
  std::string id;
  std::string d;
};

// The piece elements in order, read back from the text.
std::vector<Piece> pieces(const std::string& svg) {
  // The id comes back as it stands in the file, still escaped. The expression can stop at the next
  // double quote because quotes inside a name are written as &quot;.
  std::vector<Piece> out;
  const std::regex element("<path id=\"([^\"]*)\" d=\"([^\"]*)\" fill=\"none\" fill-rule=\"evenodd\" stroke=\"#000\" "
                           "stroke-width=\"0.1\"/>\n");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), element); it != std::sregex_iterator(); ++it) {
    out.push_back({(*it)[1], (*it)[2]});
  }
  return out;
}

// Every point of the path data, rings run together.
std::vector<Pt> points(const std::string& d) {
  std::vector<Pt> out;
  // Matches numbers with exactly three decimals; the closing Z carries no point and is skipped.
  const std::regex point("[ML](-?[0-9]+\\.[0-9]{3}) (-?[0-9]+\\.[0-9]{3})");
  for (auto it = std::sregex_iterator(d.begin(), d.end(), point); it != std::sregex_iterator(); ++it) {
    out.push_back({std::stod((*it)[1]), std::stod((*it)[2])});
  }
  return out;
}

geom::BBox box(const std::vector<Pt>& pts) { return geom::BBox::of(pts); }

TEST(CutLines, NothingToCutGivesTheTitleAndTheCrossOnly) {
  // The odd height shows that halves are kept: 126.5 / 2 gives a viewBox that starts at -63.25.
  Design d = blank(100.0, 126.5);
  d.name = "Tote & <bag>";
  add(d, design::Area{{corners(square(0, 0, 20))}}, Style::Tatami, "Fill");
  EXPECT_EQ(cut_lines(d, std::nullopt),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"126.5mm\" "
            "viewBox=\"-50 -63.25 100 126.5\">\n"
            "<title>Tote &amp; &lt;bag&gt; cutting lines</title>\n" +
                cross + "</svg>\n");
}

TEST(CutLines, GoldenOfASmallDesign) {
  // A precut applique, a cut-line triangle in an array of three copies with copy 1
  // skipped, a hidden applique and a reference that is never cut.
  Design d = blank(130.0, 180.0);
  applique(d, "Heart patch", {{-12.5, 3}, {-2.5, 3}, {-2.5, 13}, {-12.5, 13}});
  EmbObject& tri = add(d, design::Path{corners({{0, 0}, {6, 0}, {3, 5.25}}), true}, Style::Run, "Tag");
  tri.set_role(design::RoleKind::CutLine);
  // Array offsets are in tenths of a millimetre, so the copies sit at (0, 0), (10, 0) and (0,
  // -12.5) mm. The skip list counts from 0, so {1} leaves out the one at (10, 0).
  d.arrays.push_back({ObjectId{900}, {tri.id}, {}, {{0, 0}, {100, 0}, {0, -125}}, {1}, design::ArrayOrder::Stages});
  applique(d, "Hidden", square(20, 20, 4)).visible = false;
  EmbObject& ref = add(d, design::Path{corners({{-40, -40}, {40, -40}, {0, 40}}), true}, Style::Run, "Artwork");
  ref.set_role(design::RoleKind::Reference);
  const std::string svg = cut_lines(d, std::nullopt);
  testing::expect_golden(Bytes(svg.begin(), svg.end()), "small_cut_lines.svg");
}

TEST(CutLines, WhichObjectsAreCut) {
  Design d = blank();
  applique(d, "Patch", square(0, 0, 10));
  add(d, design::Path{corners({{0, 0}, {10, 0}, {10, 10}}), false}, Style::Applique, "Open applique");
  applique(d, "Hidden patch", square(30, 0, 10)).visible = false;
  EmbObject& fill = add(d, design::Area{{corners(square(0, 30, 10))}}, Style::Tatami, "Fill");
  // The offset has no effect while objects are chosen by style and role, since a fill is not cut
  // then. Chosen by id below, its 10 mm square grows by 2 mm on each side, to x from -7 to 7 and y
  // from 23 to 37.
  fill.params.applique.cut_offset = 2.0;
  EmbObject& ref = add(d, design::Area{{corners(square(-30, 0, 10))}}, Style::Applique, "Reference");
  ref.set_role(design::RoleKind::Reference);
  EmbObject& cut = add(d, design::Path{corners(square(0, -30, 10)), true}, Style::Run, "Cut");
  cut.set_role(design::RoleKind::CutLine);
  cut.params.applique.cut_offset = 5.0;  // a marked shape is cut where it is drawn

  auto names = [](const std::string& svg) {
    std::vector<std::string> out;
    for (const Piece& p : pieces(svg)) out.push_back(p.id);
    return out;
  };
  // A Path-shaped applique gives no outline; visibility plays no part; references are
  // never chosen by role.
  EXPECT_EQ(names(cut_lines(d, std::nullopt)), (std::vector<std::string>{"Patch", "Hidden patch", "Cut"}));

  // An id that no object has gives no piece and no error, so three ids give two pieces.
  const std::vector<ObjectId> ids{fill.id, ref.id, ObjectId{9999}};
  const std::string chosen = cut_lines(d, ids);
  const std::vector<Piece> got = pieces(chosen);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].id, "Fill");
  const geom::BBox grown = box(points(got[0].d));
  EXPECT_NEAR(grown.min.x, -7.0, 0.01);
  EXPECT_NEAR(grown.max.x, 7.0, 0.01);
  EXPECT_NEAR(grown.min.y, 23.0, 0.01);
  EXPECT_NEAR(grown.max.y, 37.0, 0.01);
  // A reference chosen by id is cut along its own outline.
  EXPECT_EQ(got[1].id, "Reference");
  EXPECT_EQ(got[1].d, "M-35.000 -5.000 L-25.000 -5.000 L-25.000 5.000 L-35.000 5.000 Z");

  const std::vector<Piece> marked = pieces(cut_lines(d, std::vector<ObjectId>{cut.id}));
  ASSERT_EQ(marked.size(), 1u);
  EXPECT_EQ(marked[0].d, "M-5.000 -35.000 L5.000 -35.000 L5.000 -25.000 L-5.000 -25.000 Z");
  // An empty list chooses nothing, whereas nullopt leaves the choice to style and role.
  EXPECT_TRUE(pieces(cut_lines(d, std::vector<ObjectId>{})).empty());
}

TEST(CutLines, ASquareGrownByOneMillimetreHasRoundedCorners) {
  Design d = blank();
  applique(d, "Square", square(0, 0, 40), 1.0);
  const std::vector<Piece> got = pieces(cut_lines(d, std::nullopt));
  ASSERT_EQ(got.size(), 1u);
  const std::vector<Pt> pts = points(got[0].d);
  const geom::BBox b = box(pts);
  EXPECT_NEAR(b.max.x - b.min.x, 42.0, 0.01);
  EXPECT_NEAR(b.max.y - b.min.y, 42.0, 0.01);
  // Round corners: more than the four of a square, and every point 1 mm from the
  // square, the corners' included.
  EXPECT_GT(pts.size(), 8u);
  const geom::Ring sq = square(0, 0, 40);
  for (const Pt& p : pts) EXPECT_NEAR(geom::dist_to_polyline(p, sq, true), 1.0, 0.01) << p.x << " " << p.y;
}

TEST(CutLines, ArrayCopies) {
  Design d = blank(200.0, 200.0);
  EmbObject& x = applique(d, "X", square(0, 0, 2));
  EmbObject& lone = applique(d, "Lone", square(50, 50, 2));
  // The first copy keeps the plain name and the others add their position counted from 1. Skipping
  // index 2 therefore leaves out "X copy 3", and the numbers after it do not close up.
  d.arrays.push_back({ObjectId{800}, {x.id}, {}, {{0, 0}, {100, 0}, {200, 0}, {0, -305}}, {2}, design::ArrayOrder::Copies});
  // An array without any offsets has no copies, so Lone gives no piece at all, not even at its own
  // place.
  d.arrays.push_back({ObjectId{801}, {lone.id}, {}, {}, {}, design::ArrayOrder::Stages});
  // A later array holding the same object does not count.
  d.arrays.push_back({ObjectId{802}, {x.id}, {}, {{0, 0}, {500, 500}}, {}, design::ArrayOrder::Stages});
  const std::vector<Piece> got = pieces(cut_lines(d, std::nullopt));
  ASSERT_EQ(got.size(), 3u);
  const std::string names[] = {"X", "X copy 2", "X copy 4"};
  const Pt centres[] = {{0, 0}, {10, 0}, {0, -30.5}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(got[i].id, names[i]);
    const geom::BBox b = box(points(got[i].d));
    EXPECT_NEAR((b.min.x + b.max.x) / 2, centres[i].x, 1e-9) << names[i];
    EXPECT_NEAR((b.min.y + b.max.y) / 2, centres[i].y, 1e-9) << names[i];
  }
}

TEST(CutLines, TextsAreEscapedAndNumbersFixed) {
  Design d = blank();
  // The coordinates test rounding to three decimals: 0.0004 and 1e-9 become 0.000 with no
  // exponent, and -7.0006 becomes -7.001.
  EmbObject& a = add(d, design::Path{corners({{-12.5, 3}, {0.0004, -7.0006}, {1e-9, 2}}), true}, Style::Run,
                     "a<b \"c\" & 'd'");
  a.set_role(design::RoleKind::CutLine);
  EmbObject& b = add(d, design::Path{corners({{0, 0}, {1, 1}}), false}, Style::Run, "a<b \"c\" & 'd'");
  b.set_role(design::RoleKind::CutLine);
  const std::vector<Piece> got = pieces(cut_lines(d, std::nullopt));
  ASSERT_EQ(got.size(), 2u);
  // The same name twice gives the same id twice.
  EXPECT_EQ(got[0].id, "a&lt;b &quot;c&quot; &amp; 'd'");
  EXPECT_EQ(got[1].id, got[0].id);
  EXPECT_EQ(got[0].d, "M-12.500 3.000 L0.000 -7.001 L0.000 2.000 Z");
  // A ring too short to cut still leaves its element, with no path data.
  EXPECT_EQ(got[1].d, "");
}

TEST(CutLines, XmlEscaping) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Text that is already escaped is escaped again, so xml has to run exactly once on a name.
  // Apostrophes can stay because the attributes are in double quotes, and UTF-8 bytes pass through
  // unchanged.
  const Case cases[] = {
      {"", ""},
      {"plain 'quoted'", "plain 'quoted'"},
      {"&amp;", "&amp;amp;"},
      {"<a href=\"x\">&</a>", "&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt;"},
      {"\xC3\xA9\xE2\x80\x94", "\xC3\xA9\xE2\x80\x94"},
  };
  for (const Case& c : cases) EXPECT_EQ(xml(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace tavelo::formats
