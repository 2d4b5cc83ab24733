#include "app/state/array_copies.hpp"

#include <algorithm>
#include <array>

#include "ops/arrange.hpp"

#include "app/state/app.hpp"
#include "app/state/hit_snap.hpp"

namespace tavelo::app {
namespace canvas {

namespace array_copies_detail {

geom::Pt offset_mm(const design::ArrayRec& array, std::size_t copy) {
  if (copy == 0 || copy >= array.offsets.size()) return {};
  const auto [x, y] = array.offsets[copy];
  return {static_cast<double>(x) / 10.0, static_cast<double>(y) / 10.0};
}

}  // namespace array_copies_detail

using array_copies_detail::offset_mm;

std::vector<std::pair<ObjectId, geom::Pt>> with_copies(std::span<const design::ArrayRec> arrays,
                                                       std::span<const ObjectId> ids) {
  std::vector<std::pair<ObjectId, geom::Pt>> out;
  out.reserve(ids.size());
  for (const ObjectId id : ids) {
    const auto array = std::find_if(arrays.begin(), arrays.end(), [&](const design::ArrayRec& a) {
      return std::find(a.members.begin(), a.members.end(), id) != a.members.end();
    });
    if (array == arrays.end()) {
      out.emplace_back(id, geom::Pt{});
      continue;
    }
    // An array whose offsets list is empty still has its copy 0: the objects themselves.
    const std::vector<std::size_t> sewn = array->sewn();
    if (sewn.empty()) out.emplace_back(id, geom::Pt{});
    for (const std::size_t i : sewn) out.emplace_back(id, offset_mm(*array, i));
  }
  return out;
}

std::optional<std::tuple<ObjectId, std::size_t, ObjectId>> copy_at(const design::Design& design, geom::Pt p,
                                                                   double tolerance) {
  for (const design::ArrayRec& array : design.arrays) {
    // Skipped copies answer too, so the person can pick one and sew it again; copy 0 is
    // the objects themselves, which the plain hit test finds.
    for (std::size_t i = 1; i < array.offsets.size(); ++i) {
      const std::optional<std::size_t> hit = hit_test(design.objects, p - offset_mm(array, i), tolerance);
      if (!hit) continue;
      const ObjectId id = design.objects[*hit].id;
      if (std::find(array.members.begin(), array.members.end(), id) != array.members.end()) {
        return std::tuple{array.id, i, id};
      }
    }
  }
  return std::nullopt;
}

ArrayPreview array_preview(const design::ArrayLayout& layout, const geom::BBox& box) {
  ArrayPreview out;
  if (box.is_empty()) return out;
  const ops::arrange::Offsets made = ops::arrange::layout_offsets(layout, box);
  out.offsets.reserve(made.offsets.size());
  for (const auto& [x, y] : made.offsets) out.offsets.push_back({x / 10.0, y / 10.0});
  out.base = made.shift;
  out.box = box;
  return out;
}

std::vector<std::size_t> array_outside(const ArrayPreview& preview, const design::Hoop& hoop) {
  std::vector<std::size_t> out;
  if (preview.box.is_empty()) return out;
  const auto inside = [&](geom::Pt p) { return hoop.fits_point(p, {}); };
  for (std::size_t k = 0; k < preview.offsets.size(); ++k) {
    const geom::Pt d = preview.base + preview.offsets[k];
    const geom::BBox& b = preview.box;
    const std::array<geom::Pt, 4> corners{b.min + d, geom::Pt{b.max.x, b.min.y} + d, b.max + d,
                                          geom::Pt{b.min.x, b.max.y} + d};
    if (!std::all_of(corners.begin(), corners.end(), inside)) out.push_back(k);
  }
  return out;
}

}  // namespace canvas

canvas::ArrayPreview App::array_preview() const {
  return canvas::array_preview(forms.array.layout, selection_bbox());
}

std::vector<std::size_t> App::array_outside() const {
  return canvas::array_outside(array_preview(), front.design.hoop);
}

std::vector<std::pair<ObjectId, geom::Pt>> App::with_copies(std::span<const design::ArrayRec> arrays,
                                                            std::span<const ObjectId> ids) {
  return canvas::with_copies(arrays, ids);
}

std::optional<std::tuple<ObjectId, std::size_t, ObjectId>> App::copy_at(geom::Pt p, double tolerance) const {
  return canvas::copy_at(front.design, p, tolerance);
}

}  // namespace tavelo::app
