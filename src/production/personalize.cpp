/*
 * Fills a lettering placeholder with a list of names and returns one design per name or a single
 * grid. Both ways clone the source for each name and run fill_object on the clone, so the source
 * stays unchanged. per_value stops there; grid also generates stitches to measure the copies,
 * sizes all cells by the largest extents, and moves the objects into one design under new ids.
 */
#include "production/personalize.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "lettering/discovery.hpp"
#include "lettering/lettering.hpp"
#include "stitch/stitch.hpp"

namespace tavelo::production {

namespace {

constexpr std::string_view en_dash_joint = " \u2013 ";

// One filled copy waiting to be placed: the cell size is not known until all copies have been
// measured.
struct Measured {
  std::vector<design::EmbObject> objects;
  geom::BBox box;
};

// An inverted range counts as 0, so a copy with an empty box adds nothing to the cell size.
double extent(double lo, double hi) { return hi < lo ? 0.0 : hi - lo; }

}  // namespace

void fill_object(design::EmbObject& object, std::string_view field, std::string_view value) {
  auto* text = std::get_if<design::Text>(&object.shape);
  if (text == nullptr) return;
  {
    design::Lettering& l = text->lettering();
    const std::pair<std::string, std::string> pair{std::string(field), std::string(value)};
    std::string filled = lettering::fill_fields(l.text, std::span(&pair, 1));
    if (filled != l.text) {
      // Letter adjustments count characters: those after the placeholder move with it.
      l.glyphs = design::remap_glyphs(l.glyphs, l.text, filled);
      // Comes last, because remap_glyphs needs both the old text and the filled one.
      l.text = std::move(filled);
    }
  }
  object.invalidate();
}

std::vector<std::pair<std::string, design::Design>> per_value(const design::Design& design, const Personalize& request) {
  std::vector<std::pair<std::string, design::Design>> out;
  out.reserve(request.names.size());
  for (const std::string& value : request.names) {
    design::Design copy = design.clone();
    for (auto& o : copy.objects) fill_object(o, request.field, value);
    copy.name = design.name + std::string(en_dash_joint) + value;
    out.emplace_back(value, std::move(copy));
  }
  return out;
}

design::Design grid(const design::Design& design, const Personalize& request, lettering::FontCache& fonts) {
  design::Design out = design.clone();
  out.objects.clear();

  std::vector<Measured> copies;
  copies.reserve(request.names.size());
  double cell_w = 0.0;
  double cell_h = 0.0;
  for (const std::string& value : request.names) {
    design::Design copy = design.clone();
    for (auto& o : copy.objects) fill_object(o, request.field, value);
    // fill_object has dropped the lettering's caches, so stitches must be made again before bbox
    // can measure them. The box in turn is taken before the objects are moved out of the copy.
    stitch::ensure_cache(copy, fonts);
    const geom::BBox box = copy.bbox();
    Measured m{std::move(copy.objects), box};
    cell_w = std::fmax(cell_w, extent(m.box.min.x, m.box.max.x));
    cell_h = std::fmax(cell_h, extent(m.box.min.y, m.box.max.y));
    copies.push_back(std::move(m));
  }

  const std::size_t n = copies.size();
  const std::size_t columns = std::max<std::size_t>(request.columns, 1);
  // Rounds up: 7 names in 3 columns give (7 + 2) / 3 = 3 rows, the last with one copy. The minimum
  // of one column also keeps this division from dividing by zero.
  const std::size_t rows = (n + columns - 1) / columns;
  const double pitch_x = cell_w + request.gap;
  const double pitch_y = cell_h + request.gap;
  // Centre of the first column. Three columns of 40 mm cells with a 10 mm gap have centres at -50,
  // 0 and 50. The requested columns count even when names are too few to fill them, so a single
  // name then sits in the left cell.
  const double first_x = -static_cast<double>(columns - 1) * pitch_x / 2;
  // rows is unsigned, so without the test rows - 1 would wrap to a huge number when there are no
  // names.
  const double first_y = rows == 0 ? 0.0 : -static_cast<double>(rows - 1) * pitch_y / 2;

  for (std::size_t k = 0; k < n; ++k) {
    Measured& m = copies[k];
    double dx = 0.0;
    double dy = 0.0;
    // A copy with nothing to box (only references, or lettering without letters) has
    // no centre: it stays where it is rather than moving to infinity.
    if (!m.box.is_empty()) {
      const geom::Pt centre = m.box.center();
      dx = first_x + static_cast<double>(k % columns) * pitch_x - centre.x;
      dy = first_y + static_cast<double>(k / columns) * pitch_y - centre.y;
    }
    // Taken from the id counter, so it differs from the object ids and group numbers handed out in
    // this loop.
    const std::uint64_t group = out.next_id.value;
    ++out.next_id.value;
    // Offset links follow their source within the copy, as they do in a duplicate.
    std::unordered_map<std::uint64_t, ObjectId> renamed;
    const std::size_t first = out.objects.size();
    for (auto& o : m.objects) {
      renamed.emplace(o.id.value, out.next_id);
      o.id = out.next_id;
      ++out.next_id.value;
      o.translate(dx, dy);
      o.group = group;
      o.invalidate();
      out.objects.push_back(std::move(o));
    }
    // A second pass, because a link may name an object later in the copy whose new id was not yet
    // known. A link to a source outside the copy is left as it is.
    for (std::size_t i = first; i < out.objects.size(); ++i) {
      auto& link = out.objects[i].link;
      if (!link) continue;
      if (const auto it = renamed.find(link->source.value); it != renamed.end()) link->source = it->second;
    }
  }
  // The source's arrays and stage groups name its own objects, none of which is here.
  out.tidy_records();
  out.name = design.name + " \u2013 grid of " + std::to_string(n);
  return out;
}

}  // namespace tavelo::production
