/*
 * Draws two sets of lines over the canvas: the paths of objects with a role, and the dashed
 * preview of an open sheet. Both start as millimetre polylines and are mapped through the view on
 * each paint. The preview takes two steps: ghost_lines hashes its inputs with ghost_key and
 * rebuilds the polylines when the hash differs from the cached one, then paint_ghosts maps them to
 * the screen. The view is not part of the key, so the cached lines must stay in millimetres. The
 * caller owns the cache, and the returned reference points into it until the next rebuild.
 */
#include "app/canvas/roles.hpp"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <string>

#include "app/state/core/app.hpp"
#include "design/design_json.hpp"
#include "ops/curves.hpp"
#include "ops/offsets.hpp"
#include "zorl/core/siphash.hpp"
#include "zorl/gui/painter.hpp"

namespace tavelo::app::canvas {

namespace gui = zorl::gui;
using gui::Vec2;

namespace {

Vec2 on_screen(const View& view, geom::Pt p) {
  const ScreenPt s = view.s(p);
  return {s.x, s.y};
}

// These names go into the text that ghost_key hashes, so two values sharing a name would also
// share a key and keep the old preview.
const char* name_of(design::OffsetCorners c) {
  switch (c) {
    case design::OffsetCorners::Round: return "Round";
    case design::OffsetCorners::Mitre: return "Mitre";
    case design::OffsetCorners::Bevel: return "Bevel";
  }
  return "Round";
}
const char* name_of(design::OffsetSides s) { return s == design::OffsetSides::One ? "One" : "Both"; }
const char* name_of(design::OffsetEnds e) { return e == design::OffsetEnds::Flat ? "Flat" : "Round"; }

bool selected(std::span<const ObjectId> selection, ObjectId id) {
  return std::find(selection.begin(), selection.end(), id) != selection.end();
}

}  // namespace

void paint_roles(const gui::Painter& painter, const View& view, const design::Design& design, Color error) {
  for (const design::EmbObject& object : design.objects) {
    if (!object.role || object.role->hidden) continue;
    std::vector<geom::Pt> offsets;
    const auto array = std::find_if(design.arrays.begin(), design.arrays.end(), [&](const design::ArrayRec& a) {
      return std::find(a.members.begin(), a.members.end(), object.id) != a.members.end();
    });
    // An object in no array still needs one zero offset, since the drawing loop below runs once
    // per offset.
    if (array == design.arrays.end()) {
      offsets.push_back({0, 0});
    } else {
      for (const std::size_t copy : array->sewn()) {
        if (copy < array->offsets.size()) {
          // Offsets are stored in tenths of a millimetre while paths are in millimetres: a stored
          // (250, -40) moves the copy by 25 mm and -4 mm.
          offsets.push_back({array->offsets[copy].first / 10.0, array->offsets[copy].second / 10.0});
        } else {
          // A copy number past the end of the offsets is drawn at the object's own place.
          offsets.push_back({0, 0});
        }
      }
    }
    const design::Thread thread = design.thread(object.color);
    // Scales each channel by the same 110/255 as the alpha, the form of a premultiplied colour:
    // 255 becomes 110 and 128 becomes 55.
    const auto share = [](std::uint8_t v) { return static_cast<std::uint8_t>(std::lround(v * 110.0 / 255.0)); };
    const Color colour{share(thread.rgb.r), share(thread.rgb.g), share(thread.rgb.b), 110};
    const bool reference = object.role->kind == design::RoleKind::Reference;
    const bool placed = std::holds_alternative<design::Stitches>(object.shape.as_variant());
    const std::vector<design::Polyline> paths = object.paths();
    for (const geom::Pt offset : offsets) {
      for (const auto& [line, closed] : paths) {
        std::vector<Vec2> screen;
        screen.reserve(line.size() + 1);
        for (const geom::Pt p : line) screen.push_back(on_screen(view, {p.x + offset.x, p.y + offset.y}));
        // Repeating the first point draws the closing edge; with two points it would only retrace
        // the same line.
        if (closed && screen.size() >= 3) screen.push_back(screen.front());
        if (screen.size() < 2) continue;
        if (reference) {
          painter.line(std::move(screen), {placed ? 1.0f : 1.4f, colour});
        } else {
          // The underlay takes a copy and must come first, because the dashed call moves the
          // points away.
          painter.line(screen, {3.0f, {0, 0, 0, 70}});
          painter.dashed(std::move(screen), {1.4f, error}, 6, 4);
        }
      }
    }
  }
}

std::uint64_t ghost_key(const GhostInputs& in) {
  zorl::core::SipHash13 h;
  h.bytes(std::string_view(reinterpret_cast<const char*>(&in.sheet), 1));
  // The count goes in before the ids, so the hash fixes where the list ends.
  h.word(in.selection.size());
  for (const ObjectId id : in.selection) h.word(id.value);
  if (in.design != nullptr) {
    for (const design::EmbObject& object : in.design->objects) {
      if (!selected(in.selection, object.id)) continue;
      try {
        h.bytes(zorl::core::json::to_text(object.shape, zorl::core::json::Layout::Compact));
      } catch (...) {
        // a shape that cannot be written still marks its place
      }
      // This byte cannot occur in UTF-8 text, so it marks the end of one shape.
      h.bytes("\xff");
    }
  }
  // Each setting is closed by its own separator: without them distance 1 with 12 rows
  // and distance 11 with 2 rows would write the same text and share a stale preview.
  const GhostOffset& o = in.offset;
  const std::string settings =
      fmt::format("{}\x1f{}\x1f{}\x1f{}\x1f{}\x1f{}\x1f{}\x1f{}\x1f{}\x1f{}\x1f", name_of(o.corners), name_of(o.sides),
                  name_of(o.ends), o.holes, o.replace, o.distance, o.rows, o.spacing, o.mitre_limit, o.remove_overlaps);
  h.bytes(settings);
  h.bytes("\xff");
  h.bytes(fmt::format("{}\x1f", in.tolerance));
  // An absent list adds nothing while an empty one adds a zero count, so the two hash differently.
  if (in.upgrade) {
    h.word(in.upgrade->size());
    for (const ObjectId id : *in.upgrade) h.word(id.value);
  }
  return h.finish();
}

const std::vector<design::Polyline>& ghost_lines(GhostCache& cache, const GhostInputs& in, const GhostSheets& sheets,
                                                 lettering::FontCache& fonts) {
  const std::uint64_t key = ghost_key(in);
  // The optional tells a cache that was never filled from one holding an empty result, whatever
  // the key's starting value.
  if (cache.lines && cache.key == key) return *cache.lines;
  std::vector<design::Polyline> lines;
  if (in.design != nullptr && in.sheet != 0) {
    const design::Design& design = *in.design;
    const auto find = [&](ObjectId id) -> const design::EmbObject* {
      const auto it = std::find_if(design.objects.begin(), design.objects.end(),
                                   [&](const design::EmbObject& o) { return o.id == id; });
      return it == design.objects.end() ? nullptr : &*it;
    };
    if (in.sheet == sheets.offset && !in.offset.remove_overlaps) {
      const GhostOffset& o = in.offset;
      // Replacing makes a single row, and zero rows count as one.
      const std::uint32_t n = o.replace ? 1 : std::max<std::uint32_t>(o.rows, 1);
      // Further rows step away on the side the distance points to: distance -1 with spacing 1.5
      // gives -1, -2.5 and -4.
      const double sign = std::signbit(o.distance) ? -1.0 : 1.0;
      for (const design::EmbObject& object : design.objects) {
        if (!selected(in.selection, object.id)) continue;
        const design::EmbObject* source = &object;
        double base = 0;
        // An object that is itself a linked offset is measured from its source: a link of 2 mm
        // plus a sheet distance of 1 mm gives 3 mm. If the source is not found, the object's own
        // shape is used with no base.
        if (object.link) {
          if (const design::EmbObject* followed = find(object.link->source)) {
            source = followed;
            base = object.link->distance;
          }
        }
        for (std::uint32_t i = 0; i < n; ++i) {
          design::OffsetLink link;
          link.source = source->id;
          link.distance = base + o.distance + i * o.spacing * sign;
          link.corners = o.corners;
          link.mitre_limit = 4.0;
          link.holes = o.holes;
          link.sides = o.sides;
          link.ends = o.ends;
          auto made = ops::linked_preview(*source, link, fonts);
          lines.insert(lines.end(), std::make_move_iterator(made.begin()), std::make_move_iterator(made.end()));
        }
      }
    } else if (in.sheet == sheets.simplify) {
      for (const design::EmbObject& copy : in.simplified) {
        auto paths = copy.paths();
        lines.insert(lines.end(), std::make_move_iterator(paths.begin()), std::make_move_iterator(paths.end()));
      }
    } else if (in.sheet == sheets.upgrade && in.upgrade) {
      for (const ObjectId id : *in.upgrade) {
        // Ids that the design does not hold are skipped.
        if (const design::EmbObject* object = find(id)) {
          auto paths = ops::upgraded(*object).object.paths();
          lines.insert(lines.end(), std::make_move_iterator(paths.begin()), std::make_move_iterator(paths.end()));
        }
      }
    }
  }
  // Stored only once the work is done, so an exception above leaves the earlier key and lines
  // paired. An empty result is kept too.
  cache.key = key;
  cache.lines = std::move(lines);
  ++cache.computed;
  return *cache.lines;
}

void paint_ghosts(const gui::Painter& painter, const View& view, std::span<const design::Polyline> lines, Color accent) {
  for (const auto& [line, closed] : lines) {
    std::vector<Vec2> screen;
    screen.reserve(line.size() + 1);
    for (const geom::Pt p : line) screen.push_back(on_screen(view, p));
    if (closed && !screen.empty()) screen.push_back(screen.front());
    // Both passes use the same dash pattern, so the wider dark dashes lie under the accent ones
    // and show as a rim of about 0.8 on each side.
    painter.dashed(screen, {3.0f, {0, 0, 0, 110}}, 5, 3);
    painter.dashed(std::move(screen), {1.4f, accent}, 5, 3);
  }
}

}  // namespace tavelo::app::canvas
