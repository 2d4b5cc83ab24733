/*
 * Turns a design's objects into one SVG string of closed outlines. Each object passes a selection
 * test, has its rings computed once, and yields one named piece, or a shifted piece per sewn copy
 * if it belongs to an array. Pieces are collected in object order before any of them is written as
 * a path. Names are escaped as they enter the markup.
 */
#include "formats/cut_lines.hpp"

#include <algorithm>
#include <unordered_set>
#include <variant>
#include <vector>

#include "formats/decimal.hpp"
#include "polyops/polyops.hpp"

namespace tavelo::formats {

namespace {

struct Piece {
  std::string name;
  geom::Rings rings;
};

using IdSet = std::unordered_set<ObjectId>;

// An id list overrides role and style entirely, and an empty list selects nothing. Without one, a
// role decides alone, so an applique object with a role other than CutLine is left out.
bool chosen(const design::EmbObject& o, const std::optional<IdSet>& ids) {
  if (ids) return ids->contains(o.id);
  if (o.role) return o.role->kind == design::RoleKind::CutLine;
  return o.style == design::Style::Applique;
}

geom::Rings rings_of(const design::EmbObject& o) {
  geom::Rings rings;
  const bool outline_shape = std::holds_alternative<design::Area>(o.shape) ||
                             std::holds_alternative<design::Column>(o.shape) ||
                             std::holds_alternative<design::Text>(o.shape);
  // A marked shape is cut exactly where it is drawn; the fabric of any other object is
  // cut larger (or smaller) than the stitched shape by its cut offset.
  if (!o.role && !outline_shape) return rings;
  // The closed flag is dropped here because path_data closes each ring it writes.
  for (auto& [points, closed] : o.paths()) rings.push_back(std::move(points));
  if (o.role) return rings;
  return polyops::offset_joined(rings, o.params.applique.cut_offset, polyops::Join::round());
}

// Offsets count tenths of a millimetre while rings are in millimetres, so an offset of 25 shifts
// by 2.5.
geom::Rings moved(const geom::Rings& rings, design::CopyOffset offset) {
  const double dx = offset.first / 10.0;
  const double dy = offset.second / 10.0;
  geom::Rings out = rings;
  for (geom::Ring& r : out) {
    for (geom::Pt& p : r) p = geom::Pt{p.x + dx, p.y + dy};
  }
  return out;
}

std::string path_data(const geom::Rings& rings) {
  std::string d;
  auto point = [&](const geom::Pt& p) {
    d += decimal::fixed(p.x, 3);
    d += ' ';
    d += decimal::fixed(p.y, 3);
    d += ' ';
  };
  for (const geom::Ring& r : rings) {
    // Fewer than three points enclose no area, so there is nothing to cut.
    if (r.size() < 3) continue;
    d += 'M';
    point(r[0]);
    for (std::size_t i = 1; i < r.size(); ++i) {
      d += 'L';
      point(r[i]);
    }
    d += "Z ";
  }
  while (!d.empty() && d.back() == ' ') d.pop_back();
  return d;
}

}  // namespace

std::string xml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string cut_lines(const design::Design& design, std::optional<std::span<const ObjectId>> ids) {
  // A set, so that cutting a large selection stays linear in the objects.
  std::optional<IdSet> wanted;
  if (ids) wanted.emplace(ids->begin(), ids->end());
  std::vector<Piece> pieces;
  for (const design::EmbObject& o : design.objects) {
    if (!chosen(o, wanted)) continue;
    const geom::Rings rings = rings_of(o);
    if (const design::ArrayRec* array = design.array_of(o.id)) {
      for (const std::size_t k : array->sewn()) {
        // Index 0 keeps the plain name; index 2 becomes "copy 3".
        pieces.push_back({k == 0 ? o.name : o.name + " copy " + std::to_string(k + 1), moved(rings, array->offsets[k])});
      }
    } else {
      pieces.push_back({o.name, rings});
    }
  }

  // The view box starts at minus half the hoop, putting the origin at its centre with one unit per
  // millimetre: a 100 by 80 hoop gives "-50 -40 100 80".
  const double w = design.hoop.width;
  const double h = design.hoop.height;
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + decimal::shortest(w) + "mm\" height=\"" +
         decimal::shortest(h) + "mm\" viewBox=\"" + decimal::shortest(-w / 2) + " " + decimal::shortest(-h / 2) + " " +
         decimal::shortest(w) + " " + decimal::shortest(h) + "\">\n";
  out += "<title>" + xml(design.name) + " cutting lines</title>\n";
  out += "<path d=\"M-3 0 L3 0 M0 -3 L0 3\" fill=\"none\" stroke=\"#d11\" stroke-width=\"0.1\"/>\n";
  for (const Piece& p : pieces) {
    // An object picked by id may have a shape without an outline, which leaves its rings empty.
    if (p.rings.empty()) continue;
    // With evenodd, a ring inside another reads as a hole whichever way either one runs.
    out += "<path id=\"" + xml(p.name) + "\" d=\"" + path_data(p.rings) +
           "\" fill=\"none\" fill-rule=\"evenodd\" stroke=\"#000\" stroke-width=\"0.1\"/>\n";
  }
  out += "</svg>\n";
  return out;
}

}  // namespace tavelo::formats
