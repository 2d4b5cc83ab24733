// Texture fills of shapes with holes: the rings and rows are sewn in an order where each
// next one lies next to the last, so a fill with holes jumps only where its shape
// branches, not once for every ring or row that a hole interrupts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "geom/geom.hpp"
#include "stitch/textures/support.hpp"
#include "stitch/textures/textures.hpp"

namespace tavelo::stitch::textures {
namespace {

using geom::Ring;
using test::disc;
using test::expect_runs_inside;
using test::rect;
using Runs = std::vector<textures::Run>;

// Holes placed at random on a 100 x 80 mm plate, 6 to 14 mm across, at least 3 mm apart
// and from the plate's edge: squares and discs. The generator is spelled out so that
// the layout is the same on every standard library.
Rings plate_with_holes(std::uint64_t seed, int holes) {
  std::uint64_t s = seed * 0x9E3779B97F4A7C15ULL + 1;
  const auto uniform = [&](double lo, double hi) {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    return lo + (hi - lo) * static_cast<double>(s >> 11) / 9007199254740992.0;
  };
  Rings out{rect(0, 0, 100, 80)};
  struct Hole {
    Pt c;
    double r;
  };
  std::vector<Hole> placed;
  for (int tries = 0; static_cast<int>(placed.size()) < holes && tries < 10000; ++tries) {
    const double r = uniform(3.0, 7.0);
    const Pt c{uniform(3.0 + r, 97.0 - r), uniform(3.0 + r, 77.0 - r)};
    bool clear = true;
    // Squares count by their circumscribed circle.
    for (const Hole& h : placed) clear = clear && Pt::dist(c, h.c) > (r + h.r) * std::sqrt(2.0) + 3.0;
    if (!clear) continue;
    placed.push_back({c, r});
    if (placed.size() % 2 == 0) {
      out.push_back(disc(c, r, 48));
    } else {
      out.push_back(rect(c.x - r, c.y - r, c.x + r, c.y + r));
    }
  }
  return out;
}

struct Gaps {
  std::size_t count = 0;  // gaps longer than the limit
  double length = 0.0;    // their lengths added up
};

Gaps gaps_over(const Runs& runs, double limit) {
  Gaps g;
  for (std::size_t i = 1; i < runs.size(); ++i) {
    const double d = Pt::dist(runs[i - 1].back(), runs[i].front());
    if (d > limit) {
      ++g.count;
      g.length += d;
    }
  }
  return g;
}

TEST(TextureHoles, Measure) {
  struct Shape {
    const char* name;
    Rings rings;
  };
  const std::vector<Shape> shapes{
      {"rectangle with 2 holes", {rect(-50, 50, 50, 80), rect(-40, 58, -20, 72), rect(20, 58, 40, 72)}},
      {"plate with 8 holes", plate_with_holes(7, 8)},
      {"ring", {disc({0, 0}, 20, 180), disc({0, 0}, 8, 90)}},
      {"disc", {disc({0, 0}, 20, 180)}},
      {"plate 1", plate_with_holes(1, 8)},
      {"plate 2", plate_with_holes(2, 8)},
      {"plate 3", plate_with_holes(3, 12)},
      {"plate 4", plate_with_holes(4, 12)},
      {"plate 5", plate_with_holes(5, 16)},
      {"plate 6", plate_with_holes(6, 16)},
  };
  struct Texture {
    const char* name;
    double spacing;
    double stitch_len;
    std::function<Runs(const Rings&, const Params&)> fill;
  };
  const std::vector<Texture> textures{
      {"contour", 0.6, 2.5, [](const Rings& r, const Params& p) { return contour(r, p); }},
      {"motif", 3.0, 2.0, [](const Rings& r, const Params& p) { return motif(r, p); }},
      {"guided", 0.45, 3.0, [](const Rings& r, const Params& p) { return guided(r, std::nullopt, p); }},
      {"stipple", 2.0, 2.0, [](const Rings& r, const Params& p) { return stipple(r, p); }},
  };
  for (const Shape& s : shapes) {
    for (const Texture& t : textures) {
      Params p;
      p.spacing = t.spacing;
      p.stitch_len = t.stitch_len;
      if (std::getenv("TV_ANGLE")) p.angle = std::atof(std::getenv("TV_ANGLE"));
      const auto runs = t.fill(s.rings, p);
      const Gaps g = gaps_over(runs, 2.5 * t.spacing);
      std::size_t pts = 0;
      for (const auto& r : runs) pts += r.size();
      if (std::getenv("DUMP")) {
        std::FILE* out = std::fopen((std::string("/tmp/contour/dump-") + s.name + "-" + t.name + ".txt").c_str(), "w");
        for (const auto& r : runs) {
          for (const Pt q : r) std::fprintf(out, "%g %g ", q.x, q.y);
          std::fprintf(out, "\n");
        }
        std::fclose(out);
      }
      std::printf("%-24s %-8s runs %5zu gaps %5zu length %9.1f points %zu\n", s.name, t.name, runs.size(), g.count,
                  g.length, pts);
    }
  }
}

}  // namespace
}  // namespace tavelo::stitch::textures
