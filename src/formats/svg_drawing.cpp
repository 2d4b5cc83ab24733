/*
 * Writes a stitch list as SVG text: a header sized from the pattern's bounds, then polylines. The
 * loop gathers points in `run`, and `draw` writes them out and empties the run whenever the thread
 * breaks or the colour changes.
 */
#include "formats/svg_drawing.hpp"

#include <array>
#include <cstdint>
#include <vector>

#include "formats/decimal.hpp"

namespace tavelo::formats {

namespace {

// High digit first and zero-padded, so 10 gives "0a" and a colour always has six digits.
void hex2(std::string& out, std::uint8_t v) {
  constexpr char digits[] = "0123456789abcdef";
  out += digits[v >> 4];
  out += digits[v & 15];
}

struct Point {
  std::int32_t x;
  std::int32_t y;
};

}  // namespace

std::string write_svg(const Pattern& working) {
  const pattern::Bounds b = working.bounds();
  // 64-bit: a box spanning the whole 32-bit range must not wrap.
  const std::int64_t w = std::int64_t{b.max_x} - b.min_x;
  const std::int64_t h = std::int64_t{b.max_y} - b.min_y;
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"";
  // A margin of 20 units per side adds 40 to each size: a box 960 wide gives a view 1000 wide,
  // shown at 100 mm.
  out += std::to_string(std::int64_t{b.min_x} - 20) + " " + std::to_string(std::int64_t{b.min_y} - 20) + " " +
         std::to_string(w + 40) + " " + std::to_string(h + 40) + "\" width=\"" +
         decimal::shortest(static_cast<double>(w + 40) / 10.0) + "mm\" height=\"" +
         decimal::shortest(static_cast<double>(h + 40) / 10.0) + "mm\">\n";

  std::vector<Point> run;
  std::size_t block = 0;
  auto draw = [&] {
    if (run.size() >= 2) {
      const Rgb c = block < working.colours.size() ? working.colours[block].rgb : Rgb{};
      out += "<polyline fill=\"none\" stroke=\"#";
      hex2(out, c.r);
      hex2(out, c.g);
      hex2(out, c.b);
      out += "\" stroke-width=\"3.5\" stroke-linecap=\"round\" stroke-linejoin=\"round\" points=\"";
      for (std::size_t i = 0; i < run.size(); ++i) {
        if (i > 0) out += ' ';
        out += std::to_string(run[i].x) + ',' + std::to_string(run[i].y);
      }
      out += "\"/>\n";
    }
    run.clear();
  };
  for (const pattern::Stitch& s : working.stitches) {
    if (s.cmd == Cmd::End) break;
    switch (s.cmd) {
      case Cmd::Stitch: run.push_back({s.x, s.y}); break;
      case Cmd::Jump:
        draw();
        // The landing point starts the new run. A further jump discards it as a single point, so a
        // chain of jumps draws nothing.
        run.push_back({s.x, s.y});
        break;
      case Cmd::Trim: draw(); break;
      case Cmd::Stop:  // not met through formats::write; drawn as what it becomes there
      case Cmd::ColorChange:
        // Draws before the block advances, or the finished run would take the next block's colour.
        draw();
        ++block;
        break;
      case Cmd::End: break;
    }
  }
  // The last run may have no command after it to flush it.
  draw();
  out += "</svg>\n";
  return out;
}

}  // namespace tavelo::formats
