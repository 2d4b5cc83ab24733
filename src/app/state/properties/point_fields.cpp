/*
 * Turns the document's picks and the first selected object into what the point and letter fields
 * show, and carries their edits back. A letter edit starts from the record letter_record reads;
 * apply_letter compares the edited record with it, and write_back stores a real change before the
 * document is marked changed. Handles go through polar to be shown and through handle_at to be
 * placed. The result of tightest feeds both the readout label and its warning.
 */
#include "app/state/properties/point_fields.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <variant>
#include <vector>

#include "app/state/core/app.hpp"
#include "design/design.hpp"
#include "design/edit/edit.hpp"
#include "ops/path_edit.hpp"
#include "zorl/core/utf8.hpp"

namespace tavelo::app {
namespace point_fields {

namespace {
namespace point_fields_detail {

// Unlike ==, this takes a NaN as equal to itself, so a stored NaN doesn't look like an edit every
// frame; 0.0 and -0.0 count as different.
bool same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

constexpr double degrees = 57.29577951308232;
constexpr double radians = 0.017453292519943295;

}  // namespace point_fields_detail
}  // namespace

namespace pfd = point_fields_detail;

// The shape kind is tested before the link, so lettering and hand-placed stitches keep their own
// states even when linked.
State choose(const Doc& doc) {
  if (doc.selection.empty()) return State::NoSelection;
  const design::EmbObject* object = doc.design.get(doc.selection.front());
  if (object == nullptr) return State::Missing;
  if (std::holds_alternative<design::Text>(object->shape)) {
    return doc.picked_letter ? State::Letter : State::LetterHint;
  }
  if (std::holds_alternative<design::Stitches>(object->shape)) return State::Stitches;
  if (object->link) return State::Follows;
  // With a point picked as well, the segment is passed over, but a picked rung still comes before
  // the point.
  if (doc.picked_segment && !doc.primary_point) return State::Segment;
  if (doc.picked_rung) return State::Rung;
  // A pick can outlast its node: index 5 in a list of 5 nodes falls through to Nothing.
  if (doc.primary_point && *doc.primary_point < object->edit_nodes().size()) return State::Point;
  return State::Nothing;
}

// ---- letters ----

std::string nth_character(std::string_view text, std::size_t n) {
  // Ill-formed bytes read as replacement characters, one each, so the count stays a
  // count of characters whatever the text holds.
  const std::string clean = zorl::core::utf8::lossy(text);
  std::size_t pos = 0;
  for (std::size_t i = 0; pos < clean.size(); ++i) {
    const std::size_t start = pos;
    (void)zorl::core::utf8::next(clean, pos);
    // Without progress the loop would never end, so a position that stands still counts as the end
    // of the text.
    if (pos <= start) break;
    if (i == n) return clean.substr(start, pos - start);
  }
  return " ";
}

design::GlyphAdjust letter_record(const design::Lettering& lettering, std::uint64_t index) {
  if (const design::GlyphAdjust* own = design::adjust_for(lettering.glyphs, index)) return *own;
  design::GlyphAdjust out;
  out.index = index;
  return out;
}

bool same_record(const design::GlyphAdjust& a, const design::GlyphAdjust& b) {
  using pfd::same_bits;
  // Once presence is known to match, testing a.pull alone is enough to read both pulls below.
  if (a.index != b.index || a.pull.has_value() != b.pull.has_value()) return false;
  if (a.pull && !same_bits(*a.pull, *b.pull)) return false;
  return same_bits(a.dx, b.dx) && same_bits(a.dy, b.dy) && same_bits(a.scale, b.scale) &&
         same_bits(a.rotate, b.rotate) && same_bits(a.width, b.width) && same_bits(a.kern, b.kern);
}

bool is_default(const design::GlyphAdjust& a) {
  // Scale and width rest at 1, the others at 0. A NaN fails its comparison, so a record holding
  // one isn't a default and is kept.
  constexpr double eps = 1e-9;
  return std::fabs(a.dx) < eps && std::fabs(a.dy) < eps && std::fabs(a.scale - 1.0) < eps &&
         std::fabs(a.rotate) < eps && std::fabs(a.width - 1.0) < eps && std::fabs(a.kern) < eps && !a.pull;
}

double percent_edit(double factor, double shown_before, double shown_after) {
  // Typing 150 where 100 was shown gives 1.5; a NaN or an infinity keeps the factor.
  if (pfd::same_bits(shown_before, shown_after) || !std::isfinite(shown_after)) return factor;
  return shown_after / 100.0;
}

double finite_or(double edited, double old) { return std::isfinite(edited) ? edited : old; }

bool write_back(design::Design& design, ObjectId id, const design::GlyphAdjust& edited) {
  design::EmbObject* object = design.get(id);
  if (object == nullptr) return false;
  auto* text = std::get_if<design::Text>(&object->shape);
  if (text == nullptr) return false;
  std::vector<design::GlyphAdjust>& glyphs = text->lettering().glyphs;
  auto entry = std::ranges::find(glyphs, edited.index, &design::GlyphAdjust::index);
  if (entry == glyphs.end()) {
    design::GlyphAdjust fresh;
    fresh.index = edited.index;
    glyphs.push_back(fresh);
    // push_back may move the vector's storage, so the iterator has to be taken again.
    entry = glyphs.end() - 1;
  }
  *entry = edited;
  // Tested after the assignment, so a default record for a letter without an entry is added and
  // removed again, leaving the list as it was.
  if (is_default(*entry)) glyphs.erase(entry);
  object->invalidate();
  return true;
}

bool apply_letter(App& app, ObjectId id, const design::GlyphAdjust& read, const design::GlyphAdjust& edited) {
  // An unchanged record stops here, before write_back can invalidate the object.
  if (same_record(read, edited)) return false;
  if (!write_back(app.front.design, id, edited)) return false;
  app.mark_changed();
  return true;
}

std::string length_text(double mm, bool inches) {
  return inches ? fmt::format("{:.2f} in", mm / 25.4) : fmt::format("{:.1f} mm", mm);
}

// These tests are exact, without is_default's tolerance: a width of 1.004 is listed, as "width
// 100%".
std::string summary(const design::GlyphAdjust& a, bool inches) {
  std::vector<std::string> parts;
  if (a.kern != 0.0) parts.push_back(fmt::format("kern {}{}", a.kern > 0.0 ? "+" : "", length_text(a.kern, inches)));
  if (a.width != 1.0) parts.push_back(fmt::format("width {:.0f}%", a.width * 100.0));
  if (a.pull) parts.push_back(fmt::format("pull {}", length_text(*a.pull, inches)));
  if (a.dx != 0.0 || a.dy != 0.0) parts.emplace_back("moved");
  if (a.scale != 1.0) parts.push_back(fmt::format("size {:.0f}%", a.scale * 100.0));
  if (a.rotate != 0.0) parts.push_back(fmt::format("turned {:.0f}\u00b0", a.rotate));
  std::string out;
  for (const std::string& part : parts) {
    if (!out.empty()) out += ", ";
    out += part;
  }
  return out;
}

// ---- points, segments and rungs ----

std::size_t segment_count(std::size_t nodes, bool closed) {
  // An open list of 0 nodes would otherwise wrap round to the largest size_t.
  if (nodes == 0) return 0;
  return closed ? nodes : nodes - 1;
}

Segment segment_of(const design::EmbObject& object, std::size_t list, std::size_t segment) {
  const std::vector<design::NodeListView> lists = object.edit_lists();
  Segment out;
  if (list >= lists.size()) return out;
  const design::NodeListView& l = lists[list];
  out.count = segment_count(l.nodes.size(), l.closed);
  // The guide, when there is one, is taken to be the last of the edit lists.
  out.on_guide = object.guide.has_value() && list + 1 == lists.size();
  // A segment past the end leaves the bulge empty but still reports the count.
  if (segment < out.count) out.bulge = design::edit::bulge(l.nodes, segment, l.closed);
  return out;
}

std::uint8_t kind_choice(design::paths::NodeKind kind) {
  using design::paths::NodeKind;
  switch (kind) {
    case NodeKind::Corner: return 0;
    case NodeKind::Smooth:
    case NodeKind::Curve: return 1;
    case NodeKind::Symmetric: return 2;
    case NodeKind::Tangent: return 3;
  }
  return 0;
}

std::string point_count_label(std::size_t index, std::size_t nodes, bool on_guide, std::size_t picked) {
  if (picked >= 2) return fmt::format("{} points", picked);
  return fmt::format("Point {} of {}{}", index + 1, nodes, on_guide ? " of the guide" : "");
}

bool take_keyboard(App& app) {
  if (!app.type_values) return false;
  // Cleared as it is read, so a second field asking gets false.
  app.type_values = false;
  return true;
}

void split_here(App& app, ObjectId id, std::size_t index) {
  auto pieces = app.op("Split",
                       [&](design::Design& d, const std::vector<ObjectId>&) { return ops::split_path(d, id, index); });
  // When the split gives nothing, the selection and picks stay as they were.
  if (!pieces) return;
  Doc& doc = app.front;
  doc.selection = std::move(*pieces);
  // The picks were made on the path before the split, so they are dropped with it.
  doc.primary_point.reset();
  doc.picked_points.clear();
  doc.picked_segment.reset();
  doc.picked_rung.reset();
}

Polar polar(geom::Pt point, geom::Pt handle) {
  const double dx = handle.x - point.x;
  // Y grows downwards, hence the minus: a handle 3 mm straight above its point reads 90 degrees.
  // One lying on its point has length 0, and its direction is lost.
  const double dy = handle.y - point.y;
  return {std::atan2(-dy, dx) * pfd::degrees, std::hypot(dx, dy)};
}

geom::Pt handle_at(geom::Pt point, double angle, double length) {
  const double a = angle * pfd::radians;
  // fmax also turns a NaN length into 0. From (10, 10), 90 degrees and length 2 give (10, 8).
  const double l = std::fmax(length, 0.0);
  return {point.x + std::cos(a) * l, point.y - std::sin(a) * l};
}

// ---- the curvature readout ----

std::optional<Tightest> tightest(const design::Design& design, std::span<const ObjectId> selection) {
  std::optional<Tightest> best;
  for (const ObjectId id : selection) {
    const design::EmbObject* object = design.get(id);
    if (object == nullptr) continue;
    const bool satin = object->style == design::params::Style::Satin &&
                       std::holds_alternative<design::Path>(object->shape);
    double width = object->params.width;
    // The wider end counts for the warning; an infinite end width would win the fmax, so it is
    // left out.
    if (object->params.width_end && std::isfinite(*object->params.width_end)) {
      width = std::fmax(width, *object->params.width_end);
    }
    std::vector<design::NodeListView> lists = object->shape.node_lists();
    if (object->guide) lists.push_back({*object->guide, false});
    for (const design::NodeListView& list : lists) {
      if (list.nodes.size() < 2) continue;
      const design::edit::CurvatureReport report = design::edit::curvature_report(list.nodes, list.closed, 16);
      if (!report.tightest) continue;
      const double radius = report.tightest->radius;
      // Satin and width travel with the winning radius, so a tighter bend on another kind of
      // object replaces a satin's and no warning follows.
      if (!best || radius < best->radius) best = Tightest{radius, satin, width};
    }
  }
  return best;
}

std::string readout_label(const Tightest& t, bool inches) {
  return fmt::format("Tightest curve {} radius", length_text(t.radius, inches));
}

std::optional<std::string> readout_warning(const Tightest& t, bool inches) {
  // At a width of 4.0 a radius of 1.9 warns and 2.0 doesn't; written as a negation, a NaN gives no
  // warning either.
  if (!t.satin || !(t.radius < 0.5 * t.width)) return std::nullopt;
  return fmt::format("Too tight for this {} satin", length_text(t.width, inches));
}

}  // namespace point_fields
}  // namespace tavelo::app
