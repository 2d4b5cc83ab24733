/*
 * Compares the whole text that write_svg produces with expected documents put together from head
 * and poly. The table covers how a pattern is split into polylines, how they are coloured and how
 * the view is sized. The last test checks just the opening tag, for coordinates at both ends of
 * the 32-bit range.
 */
#include "formats/svg_drawing.hpp"

#include <gtest/gtest.h>

#include <string>

#include "formats/formats.hpp"
#include "support.hpp"

namespace tavelo::formats {
namespace svg_drawing_test {
namespace {

using namespace testing;

// Ends in a space so that the viewBox attribute can follow directly.
const std::string head = "<svg xmlns=\"http://www.w3.org/2000/svg\" ";

// The comparison is on exact text, so attribute order, spacing and the closing newline here are
// part of what the writer must produce.
std::string poly(const std::string& stroke, const std::string& points) {
  return "<polyline fill=\"none\" stroke=\"#" + stroke +
         "\" stroke-width=\"3.5\" stroke-linecap=\"round\" stroke-linejoin=\"round\" points=\"" + points + "\"/>\n";
}

TEST(StitchDrawing, Documents) {
  const Colour red{{255, 0, 0}, "Red"};
  // Two components start with a zero digit or equal zero, so the expected 008777 shows that the
  // hex digits are padded.
  const Colour teal{{0x00, 0x87, 0x77}, "Teal"};
  struct Case {
    const char* name;
    Pattern pattern;
    std::string svg;
  };
  // The view adds 20 units on every side and ten units make a millimetre. The red run spans 0 to
  // 10 both ways, so its view starts at -20 and measures 10 + 40 = 50 units, or 5 mm.
  const Case cases[] = {
      {"only the end: a 4 mm view round the origin, nothing drawn", pattern({{0, 0, E}}),
       head + "viewBox=\"-20 -20 40 40\" width=\"4mm\" height=\"4mm\">\n</svg>\n"},
      {"a red run", pattern({{0, 0, S}, {10, 0, S}, {10, 10, S}, {10, 10, E}}, {red}),
       head + "viewBox=\"-20 -20 50 50\" width=\"5mm\" height=\"5mm\">\n" + poly("ff0000", "0,0 10,0 10,10") +
           "</svg>\n"},
      {"a jump's point starts the run; the move to it is not drawn",
       pattern({{0, 0, S}, {5, 0, S}, {50, 50, J}, {60, 50, S}, {70, 50, S}, {70, 50, E}}, {teal}),
       head + "viewBox=\"-20 -20 110 90\" width=\"11mm\" height=\"9mm\">\n" + poly("008777", "0,0 5,0") +
           poly("008777", "50,50 60,50 70,50") + "</svg>\n"},
      {"a block without a colour entry is black",
       pattern({{0, 0, S}, {3, 0, S}, {3, 0, C}, {3, 3, S}, {3, 7, S}, {3, 7, E}}, {red}),
       head + "viewBox=\"-20 -20 43 47\" width=\"4.3mm\" height=\"4.7mm\">\n" + poly("ff0000", "0,0 3,0") +
           poly("000000", "3,3 3,7") + "</svg>\n"},
      {"a trim ends the run, and a lone stitch after it leaves no mark",
       pattern({{0, 0, S}, {4, 0, S}, {4, 0, T}, {6, 0, S}, {9, 9, J}, {12, 9, S}, {12, 9, T}, {15, 9, S},
                {20, 9, S}, {20, 9, E}},
               {red}),
       head + "viewBox=\"-20 -20 60 49\" width=\"6mm\" height=\"4.9mm\">\n" + poly("ff0000", "0,0 4,0") +
           poly("ff0000", "9,9 12,9") + poly("ff0000", "15,9 20,9") + "</svg>\n"},
      {"stitches after the end are not drawn but widen the view",
       pattern({{-5, -5, S}, {5, 5, S}, {5, 5, E}, {200, 5, S}}, {red}),
       head + "viewBox=\"-25 -25 245 50\" width=\"24.5mm\" height=\"5mm\">\n" + poly("ff0000", "-5,-5 5,5") +
           "</svg>\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(write_svg(c.pattern), c.svg) << c.name;
}

TEST(StitchDrawing, CoordinatesAtTheEdgesOfTheRangeDoNotWrap) {
  const std::int32_t lo = std::numeric_limits<std::int32_t>::min();
  const std::int32_t hi = std::numeric_limits<std::int32_t>::max();
  // The span is 4,294,967,295 units, and the margins bring it to 4,294,967,335, which no longer
  // fits in 32 bits; the subtraction and the margins therefore need a wider type.
  const std::string svg = write_svg(pattern({{lo, 0, S}, {hi, 0, S}, {hi, 0, E}}));
  EXPECT_EQ(svg.substr(0, svg.find('\n')),
            head + "viewBox=\"-2147483668 -20 4294967335 40\" width=\"429496733.5mm\" height=\"4mm\">");
}

}  // namespace
}  // namespace svg_drawing_test
}  // namespace tavelo::formats
