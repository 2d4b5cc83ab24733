#include "autodigitize/mask/mask.hpp"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>

namespace tavelo::autodigitize::mask {

using raster::LabelGrid;

std::vector<Mask> pieces(const Mask& mask) {
  LabelGrid labels(mask.width, mask.height, raster::kNoLabel);
  for (std::size_t i = 0; i < mask.size(); ++i)
    if (mask[i]) labels.set(i, std::uint16_t{0});
  const raster::Components comps = raster::components(labels, false);
  std::vector<Mask> out;
  out.reserve(comps.regions.size());
  for (const auto& region : comps.regions) {
    Mask piece(mask.width, mask.height);
    for (std::uint32_t i : region) piece.set(i, true);
    out.push_back(std::move(piece));
  }
  return out;
}

Mask grow_into(const Mask& seed, const Mask& allowed, float radius) {
  const std::size_t w = seed.width, h = seed.height;
  Mask out = seed;
  std::vector<float> dist(seed.size(), std::numeric_limits<float>::infinity());
  std::deque<std::size_t> queue;
  for (std::size_t i = 0; i < seed.size(); ++i)
    if (seed[i]) {
      dist[i] = 0.0f;
      queue.push_back(i);
    }
  struct Step {
    int dx, dy;
    float cost;
  };
  static constexpr Step steps[8] = {{1, 0, 1.0f},    {-1, 0, 1.0f},    {0, 1, 1.0f},      {0, -1, 1.0f},
                                    {1, 1, 1.414f},  {1, -1, 1.414f},  {-1, 1, 1.414f},   {-1, -1, 1.414f}};
  const float limit = radius + 0.01f;
  const bool fits = allowed.width == w && allowed.height == h;
  while (!queue.empty()) {
    const std::size_t i = queue.front();
    queue.pop_front();
    const auto x = static_cast<std::int64_t>(i % w), y = static_cast<std::int64_t>(i / w);
    for (const Step& s : steps) {
      const std::int64_t nx = x + s.dx, ny = y + s.dy;
      if (nx < 0 || ny < 0 || nx >= static_cast<std::int64_t>(w) || ny >= static_cast<std::int64_t>(h)) continue;
      const std::size_t j = static_cast<std::size_t>(ny) * w + static_cast<std::size_t>(nx);
      const float t = dist[i] + s.cost;
      if (t <= limit && fits && allowed[j] && t < dist[j]) {
        dist[j] = t;
        out.set(j, true);
        queue.push_back(j);
      }
    }
  }
  return out;
}

namespace {

// Per arm pixel on the grid, in the arm's order: its distance to the nearest body cell and
// to the nearest cell outside the arm (cells beyond the grid are outside).
struct Reach {
  std::vector<float> dist;
  std::vector<float> thick;
};

// Both from transforms of the whole grid: the plain measure the windowed one falls back to.
Reach whole_grid_reach(std::span<const std::uint32_t> arm_pixels, std::size_t width, const Mask& body) {
  Mask own(width, body.height);
  for (std::uint32_t p : arm_pixels)
    if (p < own.size()) own.set(p, true);
  const raster::DistGrid dist = raster::distance_to(body);
  const raster::DistGrid thick = raster::edt(own, true);
  Reach out;
  for (std::uint32_t p : arm_pixels) {
    if (p >= dist.size()) continue;
    out.dist.push_back(dist[p]);
    out.thick.push_back(thick[p]);
  }
  return out;
}

Reach arm_reach(std::span<const std::uint32_t> arm_pixels, std::size_t width, const Mask& body) {
  const std::size_t height = body.height, cells = width * height;
  std::size_t x0 = width, y0 = height, x1 = 0, y1 = 0;
  for (std::uint32_t p : arm_pixels) {
    if (p >= cells) continue;
    const std::size_t x = p % width, y = p / width;
    x0 = std::min(x0, x);
    x1 = std::max(x1, x + 1);
    y0 = std::min(y0, y);
    y1 = std::max(y1, y + 1);
  }
  if (x0 >= x1) return {};
  // The arm touches the body, so its farthest pixel is about one box diagonal away from it.
  const auto margin = static_cast<std::size_t>(
      std::ceil(std::hypot(static_cast<double>(x1 - x0), static_cast<double>(y1 - y0)))) + 2;
  const std::size_t wx0 = x0 > margin ? x0 - margin : 0, wy0 = y0 > margin ? y0 - margin : 0;
  const std::size_t wx1 = std::min(width, x1 + margin), wy1 = std::min(height, y1 + margin);
  const std::size_t ww = wx1 - wx0, wh = wy1 - wy0;
  if (ww * wh * 2 > cells) return whole_grid_reach(arm_pixels, width, body);
  Mask near_body(ww, wh), own(ww, wh);
  for (std::size_t y = 0; y < wh; ++y)
    std::copy_n(body.data.begin() + static_cast<std::ptrdiff_t>((wy0 + y) * width + wx0), ww,
                near_body.data.begin() + static_cast<std::ptrdiff_t>(y * ww));
  const auto local = [&](std::uint32_t p) { return (p / width - wy0) * ww + (p % width - wx0); };
  for (std::uint32_t p : arm_pixels)
    if (p < cells) own.set(local(p), true);
  const raster::DistGrid dist = raster::distance_to(near_body);
  const raster::DistGrid thick = raster::edt(own, true);
  Reach out;
  for (std::uint32_t p : arm_pixels) {
    if (p >= cells) continue;
    const std::size_t x = p % width, y = p / width;
    const float d = dist[local(p)];
    // A cell outside the window is at least this far off; sides on the grid's edge have none.
    double gap = std::numeric_limits<double>::infinity();
    if (wx0 > 0) gap = std::min(gap, static_cast<double>(x - wx0 + 1));
    if (wy0 > 0) gap = std::min(gap, static_cast<double>(y - wy0 + 1));
    if (wx1 < width) gap = std::min(gap, static_cast<double>(wx1 - x));
    if (wy1 < height) gap = std::min(gap, static_cast<double>(wy1 - y));
    if (static_cast<double>(d) > gap) return whole_grid_reach(arm_pixels, width, body);
    out.dist.push_back(d);
    out.thick.push_back(thick[local(p)]);
  }
  return out;
}

}  // namespace

bool arm_is_real(std::span<const std::uint32_t> arm_pixels, std::size_t width, float radius, double px_per_mm,
                 const Mask& body) {
  const std::size_t n = arm_pixels.size();
  if (0.6f * radius * radius > static_cast<float>(n)) return false;
  if (n == 0 || width == 0 || body.width != width) return false;
  auto in_body = [&](std::int64_t x, std::int64_t y) { return body.get(x, y); };

  // Contact cells, then their 8-connected clusters: exactly one place of contact.
  std::vector<std::uint32_t> contacts;
  for (std::uint32_t p : arm_pixels) {
    const auto x = static_cast<std::int64_t>(p % width), y = static_cast<std::int64_t>(p / width);
    if (in_body(x - 1, y) || in_body(x + 1, y) || in_body(x, y - 1) || in_body(x, y + 1)) contacts.push_back(p);
  }
  if (contacts.empty()) return false;
  {
    std::sort(contacts.begin(), contacts.end());
    std::vector<std::uint8_t> seen(contacts.size(), 0);
    std::vector<std::size_t> stack{0};
    seen[0] = 1;
    std::size_t reached = 1;
    while (!stack.empty()) {
      const std::size_t k = stack.back();
      stack.pop_back();
      const auto kx = static_cast<std::int64_t>(contacts[k] % width), ky = static_cast<std::int64_t>(contacts[k] / width);
      for (std::int64_t dy = -1; dy <= 1; ++dy)
        for (std::int64_t dx = -1; dx <= 1; ++dx) {
          const std::int64_t nx = kx + dx, ny = ky + dy;
          if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= static_cast<std::int64_t>(width)) continue;
          const auto q = static_cast<std::uint32_t>(static_cast<std::size_t>(ny) * width + static_cast<std::size_t>(nx));
          const auto it = std::lower_bound(contacts.begin(), contacts.end(), q);
          if (it == contacts.end() || *it != q) continue;
          const auto j = static_cast<std::size_t>(it - contacts.begin());
          if (seen[j]) continue;
          seen[j] = 1;
          ++reached;
          stack.push_back(j);
        }
    }
    if (reached != contacts.size()) return false;
  }

  // Length: the diagonal of the inclusive pixel box.
  std::size_t x0 = width, y0 = std::numeric_limits<std::size_t>::max(), x1 = 0, y1 = 0;
  for (std::uint32_t p : arm_pixels) {
    const std::size_t x = p % width, y = p / width;
    x0 = std::min(x0, x);
    x1 = std::max(x1, x);
    y0 = std::min(y0, y);
    y1 = std::max(y1, y);
  }
  const double f = std::hypot(static_cast<double>(x1 - x0 + 1), static_cast<double>(y1 - y0 + 1));
  if (f / px_per_mm < 2.0) return false;
  if (3.0 * static_cast<double>(n) / std::max(f, 1.0) > f) return false;

  // Taper: the arm's own thickness near its root against three quarters of its reach.
  // Cells beyond the grid count as outside the arm, so an arm cut by the edge is thin there.
  // Both distances are measured in a window round the arm rather than over the whole grid,
  // which for the many small arms of a large part is most of the cost: the arm's thickness
  // only looks one cell past its box, and the reach is kept only where no cell outside the
  // window could be nearer; where one could, the whole grid is measured.
  const Reach reach = arm_reach(arm_pixels, width, body);
  float u = 0.0f;
  for (const float d : reach.dist) u = std::max(u, d);
  const float tol = 0.05f * u + 1.0f;
  float outer = 0.0f, inner = 0.0f;
  for (std::size_t k = 0; k < reach.dist.size(); ++k) {
    const float d = reach.dist[k], t = reach.thick[k];
    if (std::fabs(d - 0.75f * u) <= tol) outer = std::max(outer, t);
    if (std::fabs(d - 0.25f * u) <= tol) inner = std::max(inner, t);
  }
  return outer >= 0.6f * inner;
}

}  // namespace tavelo::autodigitize::mask
