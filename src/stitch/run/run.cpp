#include "stitch/run/run.hpp"

namespace tavelo::stitch::run {

std::vector<Pt> run_stitch(std::span<const Pt> points, double len) {
  (void)len;
  return {points.begin(), points.end()};
}

std::vector<Pt> bean_stitches(std::vector<Pt> points, std::uint8_t count) {
  (void)count;
  return points;
}

std::vector<Pt> repeat_stitches(std::vector<Pt> points, std::uint8_t count) {
  (void)count;
  return points;
}

std::vector<Pt> repeat_run(std::span<const Pt> points, double len, std::uint8_t count) {
  return repeat_stitches(run_stitch(points, len), count);
}

std::vector<Pt> limit(std::vector<Pt> points, double min, double max) {
  (void)min;
  (void)max;
  return points;
}

std::vector<Pt> zigzag(std::span<const Pt> points, double width, double pitch) {
  (void)points;
  (void)width;
  (void)pitch;
  return {};
}

}  // namespace tavelo::stitch::run
