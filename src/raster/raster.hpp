// The pixel kernels of the digitizer: dense grids, cropping, 4-connected components, the
// exact Euclidean distance transform and opening, thinning with its skeleton graph and
// pruning, the distance field of one region, and the boundary tracer of bit images.
// Pixels: x to the right, y downwards, cell (x, y) at index y * width + x; cells outside a
// grid read as false. All functions are pure and may run on any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "geom/geom.hpp"

namespace tavelo::raster {

using geom::Pt;

// bool masks store one byte per cell: std::vector<bool> has no data() and is slow per bit.
template <class T>
struct CellOf {
  using type = T;
};
template <>
struct CellOf<bool> {
  using type = std::uint8_t;
};

template <class T>
struct Grid {
  using Cell = typename CellOf<T>::type;

  std::vector<Cell> data;  // row after row; always width * height cells
  std::size_t width = 0;
  std::size_t height = 0;

  Grid() = default;
  Grid(std::size_t w, std::size_t h, T fill = T{}) : data(w * h, static_cast<Cell>(fill)), width(w), height(h) {}

  std::size_t size() const { return data.size(); }
  T operator[](std::size_t i) const { return static_cast<T>(data[i]); }
  T at(std::size_t x, std::size_t y) const { return static_cast<T>(data[y * width + x]); }
  void set(std::size_t x, std::size_t y, T v) { data[y * width + x] = static_cast<Cell>(v); }
  void set(std::size_t i, T v) { data[i] = static_cast<Cell>(v); }
  // False (the cell type's zero) outside the grid.
  T get(std::int64_t x, std::int64_t y) const {
    if (x < 0 || y < 0 || static_cast<std::size_t>(x) >= width || static_cast<std::size_t>(y) >= height) return T{};
    return at(static_cast<std::size_t>(x), static_cast<std::size_t>(y));
  }
  friend bool operator==(const Grid&, const Grid&) = default;
};

using Mask = Grid<bool>;
using LabelGrid = Grid<std::uint16_t>;
using IdGrid = Grid<std::uint32_t>;
using DistGrid = Grid<float>;

inline constexpr std::uint16_t kNoLabel = 65535;
inline constexpr std::uint32_t kNoId = 4294967295u;

// A box of cells with exclusive upper ends.
struct CellBox {
  std::size_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  friend bool operator==(const CellBox&, const CellBox&) = default;
};

std::size_t count(const Mask& m);
std::optional<CellBox> bounds(const Mask& m);

template <class T, class F>
auto map(const Grid<T>& g, F&& f) {
  using R = std::decay_t<decltype(f(std::declval<T>()))>;
  Grid<R> out(g.width, g.height);
  for (std::size_t i = 0; i < g.data.size(); ++i) out.data[i] = static_cast<typename Grid<R>::Cell>(f(g[i]));
  return out;
}

// Cell-wise a or b, and a and not b, on a's size ("or" itself is a C++ keyword). A b of
// another size reads as false where it has no cell.
Mask or_(const Mask& a, const Mask& b);
Mask and_not(const Mask& a, const Mask& b);

struct Crop {
  Mask mask;
  std::size_t x0 = 0;
  std::size_t y0 = 0;
};
// The region's pixels (indices into `labels`) in a mask of their box grown by `margin` and
// clipped to the label grid. An empty list gives an empty mask at (0, 0); an index beyond the
// grid is ignored.
Crop crop(const LabelGrid& labels, const std::vector<std::uint32_t>& pixels, std::size_t margin);

struct Components {
  IdGrid ids;                                      // kNoId outside every component
  std::vector<std::vector<std::uint32_t>> regions;  // ascending pixel indices per component
};
// 4-connected regions of equal labels, numbered in scan order of their first pixel. Cells
// labelled kNoLabel join none unless include_unlabelled.
Components components(const LabelGrid& labels, bool include_unlabelled);

// ---- distance transform ----

// Lower envelope of parabolas over one line of squared distances (Felzenszwalb and
// Huttenlocher) into out. v needs n entries and z n + 1.
void edt_1d(const double* f, std::size_t n, std::size_t* v, double* z, double* out);
// Exact Euclidean distance from each cell centre to the nearest false cell (and, when
// edge_is_background, the ring just beyond the grid); 1e6 when there is no target.
DistGrid edt(const Mask& mask, bool edge_is_background);
DistGrid distance(const Mask& mask);     // edt(mask, true)
DistGrid distance_to(const Mask& mask);  // edt(!mask, false): distance to the nearest true cell
// Erosion by r, then dilation by r + 0.5 clipped to the mask.
Mask opening(const Mask& m, float r);
// The same opening from `depth`, which must be distance(m): callers that measured the mask
// already save one of its two transforms.
Mask opening(const Mask& m, const DistGrid& depth, float r);

// ---- thinning and skeleton graph ----

struct Px {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  friend bool operator==(const Px&, const Px&) = default;
};

struct SkelEdge {
  std::vector<Px> pixels;  // from node a to node b, 8-neighbours in a row, at least 2
  std::uint32_t a = 0;
  std::uint32_t b = 0;  // a == b for a closed loop
  friend bool operator==(const SkelEdge&, const SkelEdge&) = default;
};

struct Skeleton {
  std::vector<Px> nodes;
  std::vector<SkelEdge> edges;
};

// Zhang-Suen thinning: sub-passes remove all their pixels at once.
Mask thin(const Mask& mask);
// Removes staircase pixels at once, row by row, until a pass removes nothing.
void tidy_skeleton(Mask& mask);
Skeleton skeleton_graph(const Mask& thinned);
// Edge ends at a node; a loop counts twice.
std::size_t degree(const Skeleton& s, std::uint32_t node);
// The spur length below which an edge at a junction goes, per junction node.
using SpurRule = std::function<double(const Skeleton&, std::uint32_t junction)>;
Skeleton prune(Skeleton s, const SpurRule& rule, bool all_spurs);

// ---- distance field ----

// Pixel coordinates to design millimetres: origin + scale * p.
struct PixelFrame {
  Pt origin;
  double scale = 1.0;
  Pt to_mm(Pt p) const { return origin + p * scale; }
};

struct Field {
  DistGrid inside;   // distance of the mask
  DistGrid signed_;  // inside - 0.5 inside the shape, 0.5 - distance_to outside ("signed" is a keyword)

  explicit Field(const Mask& mask);
  // Bilinear around pixel centres; taps beyond the grid read `outside`.
  static double sample(const DistGrid& grid, double x, double y, float outside);
  double half_width(double x, double y) const { return sample(inside, x, y, 0.0f); }
  double signed_at(double x, double y) const { return sample(signed_, x, y, -1.0f); }
};

// ---- boundary tracing ----

struct CornerPt {
  std::int64_t x = 0;
  std::int64_t y = 0;
  friend bool operator==(const CornerPt&, const CornerPt&) = default;
};

// Every boundary between set and clear pixels (cells beyond the image are clear) as a closed
// list of the pixel corners where it turns, the first point not repeated. Set pixels are
// 4-connected: where two set pixels touch only at a corner the boundary turns to keep them
// apart, so each component has its own outer boundary. The set pixels lie on the right of
// the walking direction (y downwards): outer boundaries have positive shoelace area, holes
// negative. Boundaries come in the scan order of their first top edge (a set pixel's upper
// side on clear), each starting at that edge's left corner heading in +x; so a component's
// outer boundary comes before its holes (an island in a hole may come before the hole).
std::vector<std::vector<CornerPt>> trace_boundaries(const Mask& image);

}  // namespace tavelo::raster
