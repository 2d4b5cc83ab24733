// Offsets of fill geometry, once or linked: a linked offset remembers its source and
// settings and is recomputed when the key over its source, link and own shape changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/ids.hpp"
#include "base/result.hpp"
#include "design/design.hpp"
#include "geom/geom.hpp"
#include "lettering/lettering.hpp"

namespace tavelo::ops {

// The most rows one linked offset call makes.
inline constexpr std::size_t max_offset_rows = 1000;

// Grows (d > 0) or shrinks the fill rings of the selected objects with round corners,
// walking from the last selected to the first. With `replace` each object takes the
// refitted result (keeping its link); otherwise a copy named "<name> grown|shrunk
// <|d|> mm" follows each object. The ids come in the order of the walk.
Result<std::vector<ObjectId>> offset(design::Design& design, std::span<const ObjectId> ids, double d, bool replace);

// For each selected object, last first, `rows` derived objects linked to its source (its
// own source when it is derived itself), at link.distance and then `step` further out
// (or in) per row, named "<source> offset", "<source> offset 2" and so on, inserted
// after it. link.source is ignored.
Result<std::vector<ObjectId>> linked_offsets(design::Design& design, std::span<const ObjectId> ids,
                                             const design::OffsetLink& link, std::size_t rows, double step,
                                             lettering::FontCache& fonts);

// What a derived object is made from: an open line, one closed ring, or fill rings.
struct SourceGeometry {
  enum class Kind : std::uint8_t { Line, Ring, Rings };
  Kind kind = Kind::Rings;
  geom::Rings parts;  // Line and Ring: exactly one polyline

  friend bool operator==(const SourceGeometry&, const SourceGeometry&) = default;
};
std::optional<SourceGeometry> source_of(const design::EmbObject& object, lettering::FontCache& fonts);

// The geometry a derived object should have; `lost` when rings were dropped (a line's
// or ring's outline fell apart, or shrinking made rings vanish).
struct LinkedShape {
  design::Shape shape;
  bool lost = false;
};
std::optional<LinkedShape> linked_result(const design::EmbObject& source, const design::OffsetLink& link,
                                         lettering::FontCache& fonts);
// The same geometry before fitting, for drawing: every resulting polyline.
std::vector<design::Polyline> linked_preview(const design::EmbObject& source, const design::OffsetLink& link,
                                             lettering::FontCache& fonts);

// SipHash-1-3 (zero key) of the compact JSON of the source's shape, the link and the
// shape, each followed by one 0xFF byte. Deterministic; never stored.
std::uint64_t link_key(const design::EmbObject& source, const design::OffsetLink& link, const design::Shape& shape);

// What refresh_links did, each list in design order.
struct LinkReport {
  std::vector<ObjectId> refreshed;  // recomputed
  // Link removed: the source is gone or is the object itself, or the link closed a
  // cycle of links (which would otherwise grow or shrink on every refresh).
  std::vector<ObjectId> unlinked;
  std::vector<ObjectId> failed;  // gave nothing (kept as it was) or lost rings shrinking

  friend bool operator==(const LinkReport&, const LinkReport&) = default;
};
// Recomputes every derived object whose key no longer matches; an object without a
// key (just loaded) only stores it. A hand edit to a derived object is replaced too.
LinkReport refresh_links(design::Design& design, lettering::FontCache& fonts);

// The rings whose first point lies inside an even number of the others (even-odd).
geom::Rings outsides(const geom::Rings& rings);
// The ring of largest absolute shoelace area; the later ring wins a tie. The caller
// guarantees at least one ring.
geom::Ring largest(const geom::Rings& rings);

}  // namespace tavelo::ops
