/*
 * Turns a satin's geometry, settings and cached stitches into advice texts, small preview drawings
 * and a short line on the last stitch count change. The notes come from measured widths, the
 * tightest bend and the cached top stitching, and NotesMemo keeps the last result so that an
 * unchanged object isn't measured again. The previews instead sew a short straight line with the
 * object's own settings and scale the result into slots. The object passed in is never modified.
 */
#include "app/state/properties/satin_advice.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <variant>

#include "app/state/properties/properties.hpp"
#include "design/edit/edit.hpp"
#include "design/paths/node_path.hpp"
#include "ops/width_stops.hpp"
#include "stitch/limits/limits.hpp"
#include "stitch/profile/profile.hpp"
#include "stitch/satin/satin.hpp"
#include "stitch/stitch.hpp"

namespace tavelo::app {
namespace width {

namespace {

using design::params::Style;
using properties::length_text;

// The widths along a satin: across matched points of a column's rails, or its line's
// effective width stops; none for any other shape.
std::vector<double> advice_widths(const design::EmbObject& object) {
  std::vector<double> out;
  if (const auto* column = std::get_if<design::Column>(&object.shape)) {
    const std::vector<geom::Pt> left = design::paths::flatten(column->left, false);
    const std::vector<geom::Pt> right = design::paths::flatten(column->right, false);
    std::vector<SyncPair> pairs;
    // Without rungs the pairs stay empty and the rails are matched with no sync points.
    if (!column->rungs.empty()) pairs = stitch::satin::pair_sync(left, right, column->rungs);
    const Rails rails = stitch::satin::match_rails_synced(left, right, pairs, 0.5);
    // Widths are taken only where both rails have a matched point, so a longer rail's extra points
    // are ignored rather than read past the other's end.
    const std::size_t n = std::min(rails.left.size(), rails.right.size());
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) out.push_back(geom::Pt::dist(rails.left[i], rails.right[i]));
  } else if (std::holds_alternative<design::Path>(object.shape)) {
    for (const design::params::WidthStop& stop : ops::satin_ops::stops_of(object)) out.push_back(stop.width);
  }
  return out;
}

// Most needle points landing in one hole among the cached top stitching; none without a cache.
std::optional<std::uint32_t> advice_stacked_in_one_hole(const design::EmbObject& object) {
  if (!object.cached_blocks) return std::nullopt;
  std::vector<geom::Pt> top;
  for (const Block& block : *object.cached_blocks) {
    // Points of all top blocks go into one list, so needle points of different blocks are counted
    // together. Underlay is left out.
    if (block.kind == StitchKind::Top) top.insert(top.end(), block.points.begin(), block.points.end());
  }
  return stitch::limits::satin_shape(top);
}

SwatchColour swatch_darkened(Rgb rgb) {
  // A channel of 255 gives 102 and 200 gives 80. The result can't exceed 102, so it fits the byte.
  const auto dim = [](std::uint8_t c) { return static_cast<std::uint8_t>(std::lround(c * 0.4)); };
  return {dim(rgb.r), dim(rgb.g), dim(rgb.b), 0x66};
}

}  // namespace

std::vector<std::string> satin_notes(const design::EmbObject& object, bool inches) {
  std::vector<std::string> notes;
  const bool column = std::holds_alternative<design::Column>(object.shape);
  const auto* path = std::get_if<design::Path>(&object.shape);
  if (!column && path == nullptr) return notes;

  const std::vector<double> widths = advice_widths(object);
  // Infinity marks that no width was measured. With an empty list narrowest stays infinite and
  // widest stays 0, which silences the notes that depend on them.
  double narrowest = std::numeric_limits<double>::infinity();
  double widest = 0.0;
  for (const double w : widths) {
    narrowest = std::min(narrowest, w);
    widest = std::max(widest, w);
  }
  const design::params::Params& p = object.params;

  if (std::isfinite(narrowest)) {
    // Automatic spacing depends on the width, so it is worked out at the narrowest place, the one
    // being judged.
    const double spacing = p.auto_spacing ? stitch::profile::spacing_for(*p.auto_spacing, narrowest) : p.spacing;
    // With a spacing of 0.4 mm the limit is 1.0 mm: a satin 0.9 mm wide gets the note, one of
    // exactly 1.0 mm doesn't.
    if (narrowest < 2.5 * spacing) {
      notes.push_back(fmt::format(
          "Narrower than 2.5 stitch spacings at its narrowest ({} at {}): stitches pile up there. Open the spacing "
          "or widen it.",
          length_text(narrowest, inches), length_text(spacing, inches)));
    }
  }
  // At most one of the two width notes appears. A satin exactly 10 mm wide falls to the second,
  // and one of exactly 7 mm gets neither.
  if (widest > 10.0) {
    notes.push_back(fmt::format("{} wide at its widest: over 10 mm a fill holds better than a satin.",
                                length_text(widest, inches)));
  } else if (widest > 7.0) {
    notes.push_back(fmt::format("{} wide at its widest: its long stitches are split so they don't snag.",
                                length_text(widest, inches)));
  }
  if (path != nullptr) {
    // Only lines are checked for bends. At a widest width of 6 mm a radius of 2 mm is under the 3
    // mm half width and is reported; a radius of zero is skipped.
    if (const auto bend = design::edit::tightest_bend(path->nodes, path->closed);
        bend && bend->radius > 0.0 && bend->radius < widest * 0.5) {
      notes.push_back(
          fmt::format("Its tightest curve ({} radius) is under half its width: the inside edge folds there.",
                      length_text(bend->radius, inches)));
    }
  }
  // Needs cached stitches, so this note can be absent for an object that hasn't been stitched yet
  // and appear once it has.
  if (const auto stacked = advice_stacked_in_one_hole(object); stacked && *stacked >= 5) {
    notes.push_back(fmt::format(
        "Up to {} stitches land in one hole: shorten them on the inside of the turn, or open the spacing.", *stacked));
  }
  return notes;
}

// The result is never empty, which satin_swatch relies on when it divides by its size. Two widths
// come back narrowest first. Only the plain width is capped; the widths of a stored profile are
// returned as they are.
std::vector<double> swatch_widths(const design::EmbObject& object) {
  const auto* path = std::get_if<design::Path>(&object.shape);
  if (path != nullptr && !object.params.width_stops.empty()) {
    double narrowest = std::numeric_limits<double>::infinity();
    double widest = -std::numeric_limits<double>::infinity();
    for (const design::params::WidthStop& stop : object.params.width_stops) {
      narrowest = std::min(narrowest, stop.width);
      widest = std::max(widest, stop.width);
    }
    // Stored widths like 3.0 and 3.05 subtract to a hair under 0.05: they still count as apart.
    if (widest - narrowest >= swatch_two_widths_apart - 1e-9) return {narrowest, widest};
    return {widest};
  }
  return {std::min(object.params.width, swatch_capped_width)};
}

SwatchStrip satin_swatch(const design::EmbObject& object, Rgb thread, float available) {
  SwatchStrip strip;
  // The outer max keeps a negative available width from giving a negative strip.
  strip.width = std::max(0.0f, std::min(available, swatch_strip_width));
  const std::vector<double> widths = swatch_widths(object);
  const float slot_width = strip.width / static_cast<float>(widths.size());
  const float middle = strip.height * 0.5f;
  const SwatchColour top{thread.r, thread.g, thread.b, 255};
  const SwatchColour other = swatch_darkened(thread);
  const std::vector<geom::Pt> line{{0.0, 0.0}, {12.0, 0.0}};
  for (std::size_t i = 0; i < widths.size(); ++i) {
    Swatch swatch;
    swatch.width = widths[i];
    swatch.slot_x = slot_width * static_cast<float>(i);
    swatch.slot_width = slot_width;
    // The tighter of the two directions decides. For a 3 mm satin alone in a full strip, the slot
    // allows (260 - 16) / 12, about 20.3, and the height (56 - 8) / (3 + 1) = 12, so the scale is
    // 12. With two slots of 130 the first limit drops to 9.5 and wins. Slots under 16 points give
    // 0.
    swatch.scale = std::max(
        0.0f, std::min((slot_width - 16.0f) / 12.0f, (strip.height - 8.0f) / static_cast<float>(swatch.width + 1.0)));
    const float centre = swatch.slot_x + slot_width * 0.5f;
    // Works on a copy, so fixing the width and clearing the profile leaves the object's settings
    // alone.
    design::params::Params params = object.params;
    params.width = swatch.width;
    // The swatch shows one width: the profile or taper would draw the whole satin's range in each.
    params.width_stops.clear();
    params.width_end.reset();
    for (const Block& block : stitch::path_blocks(line, Style::Satin, params, false)) {
      SwatchLine drawn;
      drawn.top = block.kind == StitchKind::Top;
      drawn.stroke = drawn.top ? 1.0f : 0.6f;
      drawn.colour = drawn.top ? top : other;
      drawn.points.reserve(block.points.size());
      for (const geom::Pt& pt : block.points) {
        // Subtracting 6 puts the middle of the 12 mm line on the slot's centre; y is already
        // centred on 0.
        drawn.points.push_back({static_cast<double>(centre) + (pt.x - 6.0) * static_cast<double>(swatch.scale),
                                static_cast<double>(middle) + pt.y * static_cast<double>(swatch.scale)});
      }
      swatch.lines.push_back(std::move(drawn));
    }
    strip.swatches.push_back(std::move(swatch));
  }
  // Labels rely on swatch_widths returning the narrowest first.
  if (strip.swatches.size() == 2) {
    for (std::size_t i = 0; i < 2; ++i) {
      const Swatch& s = strip.swatches[i];
      strip.labels.push_back({i == 0 ? "narrowest" : "widest", s.slot_x + s.slot_width * 0.5f, strip.height - 2.0f});
    }
  }
  return strip;
}

std::optional<std::string> change_line(const std::optional<properties::SatinDelta>& change, double now) {
  // The negated comparison also hides the line when the age is not a number.
  if (!change || !(now - change->at < change_shown_for)) return std::nullopt;
  // Both counts are made signed before subtracting, so going from 100 to 90 gives -10 instead of
  // wrapping. The number brings its own minus sign; only the plus is added below.
  const std::int64_t d = static_cast<std::int64_t>(change->count) - static_cast<std::int64_t>(change->before);
  if (d == 0) return std::nullopt;
  return fmt::format("{}{} stitches with that change", d > 0 ? "+" : "", d);
}

// Recomputes when nothing is kept yet, the unit differs or the object differs. The returned
// reference points at the member, so its contents change with the next recomputation; copy them if
// they must last longer.
const std::vector<std::string>& NotesMemo::notes(const design::EmbObject& object, bool inches) {
  if (!kept_ || inches_ != inches || !(*kept_ == object)) {
    notes_ = satin_notes(object, inches);
    kept_ = object.clone();
    inches_ = inches;
    ++computed_;
  }
  return notes_;
}

}  // namespace width
}  // namespace tavelo::app
