/*
 * Turns a design's ordered objects into the blocks, flags, texts, colours and small pictures of a
 * list, and carries the list's recorded actions back into the design. Everything down to
 * thumb_plan reads its arguments and returns new values; the functions after it are the writers.
 * apply_pending drives them from one Pending, looking ids up again in the front document. Blocks
 * are not stored: move_block works them out from the present order, so a block index has meaning
 * only against the list as it stands.
 */
#include "app/state/panels/sequence_model.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <fmt/format.h>

#include "app/state/canvas/canvas_state.hpp"
#include "app/state/documents/edit_ops.hpp"
#include "zorl/core/text.hpp"
#include "diagnostics/diagnostics.hpp"
#include "production/production.hpp"

namespace tavelo::app {
namespace sequence {

namespace {
namespace sequence_model_detail {

// Zero takes the plural as well: "0 objects".
std::string_view plural(std::size_t n) { return n == 1 ? "" : "s"; }

// The clamp comes before the cast because converting an out-of-range float to an 8-bit integer is
// undefined. The cast cuts the fraction off, so 114.75 becomes 114.
std::uint8_t channel(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f)); }

}  // namespace sequence_model_detail
}  // namespace

// Only neighbours are joined: threads 3, 3, 5, 3 give {0,2}, {2,3}, {3,4}, so a thread that
// returns later opens a new block.
std::vector<ColourBlock> colour_blocks(std::span<const design::EmbObject> objects) {
  std::vector<ColourBlock> out;
  std::size_t start = 0;
  // Runs one step past the last index so that the final run is closed too. The size test must stay
  // first in the condition, since objects[i] does not exist on that step. An empty list never
  // enters the loop.
  for (std::size_t i = 1; i <= objects.size(); ++i) {
    if (i == objects.size() || objects[i].color != objects[start].color) {
      out.push_back({start, i});
      start = i;
    }
  }
  return out;
}

// ---- one row ----

RowFlags row_flags(const design::EmbObject& object) {
  if (!object.role) return {object.visible, object.seq.locked};
  const bool reference = object.role->kind == design::RoleKind::Reference;
  // For a role these flags alone decide; the object's own visible and seq.locked are not
  // consulted.
  return {!object.role->hidden, reference && !object.role->unlocked};
}

// The order of the tests is the priority: a grouped object that also stops the machine shows the
// palm, not the link.
std::string_view badge_icon(const design::EmbObject& object) {
  if (object.seq.stop_after) return "hand_palm";
  if (object.manual) return "needle";
  if (object.group) return "link";
  if (object.seq.branch) return "branch";
  return {};
}

std::string row_tip(const design::EmbObject& object) {
  if (object.role) {
    std::string_view what = "a cut line: never sewn, written into the cutting SVG";
    if (object.role->kind == design::RoleKind::Reference) {
      what = object.role->unlocked ? "a reference: never sewn, free to move" : "a reference: never sewn, held in place";
    }
    return fmt::format("{}: {}", object.name, what);
  }
  // The object's name keeps its case; only the two labels are lowered.
  std::string out = fmt::format("{}: {}, {}", object.name, zorl::core::ascii_lower(design::style_label(object.style)),
                                zorl::core::ascii_lower(design::shape_label(object.shape)));
  // Each clause brings its own separator in front, so any subset of them joins up without a stray
  // one at the end.
  const auto clause = [&](bool applies, std::string_view text) {
    if (!applies) return;
    out += "; ";
    out += text;
  };
  clause(object.seq.locked, "kept in place when optimizing");
  clause(object.seq.stop_after, "machine stops after it");
  clause(object.manual.has_value(), "stitches edited by hand");
  clause(object.group.has_value(), "in a group");
  clause(object.seq.branch, "branches into the next object without a trim");
  return out;
}

std::string array_clause(const design::Design& design, ObjectId id) {
  // Array membership is tested first, so an object that is also in a stage group gets only the
  // array text. Both texts open with "; " so they can follow a finished tip.
  if (const design::ArrayRec* array = design.array_of(id)) {
    return fmt::format("; in an array of {}, sewn {}", array->sewn().size(),
                       array->order == design::ArrayOrder::Stages ? "stage by stage" : "copy by copy");
  }
  if (design.stage_group_of(id) != nullptr) return "; its stages sew together with the others'";
  return {};
}

std::uint64_t stitch_count(const design::EmbObject& object) {
  // A result of 0 can mean no cache or a cache without points; the caller cannot tell which.
  if (!object.cached_blocks) return 0;
  std::uint64_t n = 0;
  for (const auto& block : *object.cached_blocks) n += block.points.size();
  return n;
}

// ---- the filter ----

std::string filter_key(std::string_view text) { return zorl::core::ascii_lower(zorl::core::ascii_trim(text)); }

// Only the object's side is lowered here, so the key must already be lower case and trimmed, as
// filter_key returns it. A key of "Satin" would match nothing.
bool matches(const design::EmbObject& object, std::string_view key) {
  if (key.empty()) return true;
  return zorl::core::ascii_lower(object.name).find(key) != std::string::npos ||
         zorl::core::ascii_lower(design::style_label(object.style)).find(key) != std::string::npos;
}

// ---- texts above the list ----

std::string summary_text(std::size_t objects, std::size_t blocks, std::size_t pauses) {
  namespace d = sequence_model_detail;
  // The stops part carries its own leading comma: 3, 2, 1 gives "3 objects, 2 colour blocks, 1
  // stop", and 1, 1, 0 gives "1 object, 1 colour block".
  const std::string stops = pauses == 0 ? std::string() : fmt::format(", {} stop{}", pauses, d::plural(pauses));
  return fmt::format("{} object{}, {} colour block{}{}", objects, d::plural(objects), blocks, d::plural(blocks), stops);
}

std::optional<IssuePill> issue_pill(std::span<const diagnostics::Warning> warnings) {
  const auto count = [&](diagnostics::Severity s) {
    return static_cast<std::size_t>(
        std::count_if(warnings.begin(), warnings.end(), [s](const diagnostics::Warning& w) { return w.severity == s; }));
  };
  const std::size_t errors = count(diagnostics::Severity::Error);
  const std::size_t warns = count(diagnostics::Severity::Warn);
  if (errors == 0 && warns == 0) return std::nullopt;
  // Errors displace warnings and the two are not added up: 2 errors and 5 warnings give a count of
  // 2.
  const bool error = errors > 0;
  const std::size_t n = error ? errors : warns;
  const std::string_view word = error ? (n == 1 ? "error" : "errors") : (n == 1 ? "warning" : "warnings");
  return IssuePill{n, error, std::to_string(n), fmt::format("{} {} in Checks", n, word)};
}

NeedleMap needle_map(std::span<const production::NeedleStop> stops, std::uint8_t needle_count) {
  NeedleMap out;
  if (needle_count < 2) return out;
  for (const production::NeedleStop& stop : stops) {
    // A stop without a thread has no key and is skipped. Plain assignment, unlike insert, lets a
    // later stop replace an earlier needle.
    if (stop.thread) out[*stop.thread] = stop.needle;
  }
  return out;
}

// ---- the row's picture and the block's colour bar ----

float brightness(Rgb c) {
  // The weights add up to 1, so the result stays within 0..255: full green alone gives about 182,
  // full blue about 18.
  return 0.2126f * static_cast<float>(c.r) + 0.7152f * static_cast<float>(c.g) + 0.0722f * static_cast<float>(c.b);
}

ThumbInk thumb_ink(Rgb thread, bool dark) {
  namespace d = sequence_model_detail;
  const float light = brightness(thread);
  if (dark) {
    if (light >= 70.0f) return {thread, false};
    const auto lift = [](std::uint8_t c) {
      const float v = static_cast<float>(c);
      // Covers 45 % of the distance to 255 in each channel: black becomes 114 in all three, and a
      // channel at 200 becomes 224.
      return d::channel(v + (255.0f - v) * 0.45f);
    };
    return {Rgb{lift(thread.r), lift(thread.g), lift(thread.b)}, false};
  }
  return {thread, light > 200.0f};
}

// The dark limit is lower than the one in thumb_ink: a thread of brightness 60 is lightened in the
// picture, yet its bar gets no outline.
bool bar_outline(Rgb thread, bool dark) {
  const float light = brightness(thread);
  return dark ? light < 50.0f : light > 200.0f;
}

// Must never return 0, or the thinning loop in thumb_plan would not advance. Whole division keeps
// the step at 1 up to 127 points; 200 points give 3, which keeps 67.
std::size_t thin_step(std::size_t points) { return points < 64 ? 1 : points / 64; }

std::optional<ThumbPlan> thumb_plan(std::span<const design::Polyline> paths, ThumbPoint box_min, ThumbPoint box_max,
                                    float pixel) {
  // The box starts inside out, so paths without points leave the extent at minus infinity and fail
  // the size test below.
  double min_x = INFINITY, min_y = INFINITY, max_x = -INFINITY, max_y = -INFINITY;
  for (const auto& [points, closed] : paths) {
    for (const geom::Pt& p : points) {
      min_x = std::fmin(min_x, p.x);
      min_y = std::fmin(min_y, p.y);
      max_x = std::fmax(max_x, p.x);
      max_y = std::fmax(max_y, p.y);
    }
  }
  const double extent = std::fmax(max_x - min_x, max_y - min_y);
  if (!(extent >= 0.01)) return std::nullopt;
  // Leaves 2 points free on each side: a box 26 points wide has 22 to fill, so an extent of 44 mm
  // gets a scale of 0.5. One scale serves both axes and comes from the width alone, so the box
  // must be at least as high as it is wide.
  const float scale = static_cast<float>(static_cast<double>(box_max.x - box_min.x - 4.0f) / extent);
  const float cx = (box_min.x + box_max.x) / 2.0f;
  const float cy = (box_min.y + box_max.y) / 2.0f;
  const double sx = (min_x + max_x) / 2.0;
  const double sy = (min_y + max_y) / 2.0;
  // Puts the middle of the paths on the middle of the box. The subtraction is done in double
  // before narrowing, so paths far from the origin keep their detail.
  const auto map = [&](const geom::Pt& p) {
    return ThumbPoint{cx + static_cast<float>(p.x - sx) * scale, cy + static_cast<float>(p.y - sy) * scale};
  };

  ThumbPlan plan;
  for (const auto& [points, closed] : paths) {
    const std::size_t k = thin_step(points.size());
    ThumbPlan::Line line;
    for (std::size_t i = 0; i < points.size(); i += k) line.points.push_back(map(points[i]));
    if (line.points.size() < 2) continue;
    // Two points enclose nothing, so such a path is kept as an open line and stays out of the
    // fill.
    line.closed = closed && line.points.size() > 2;
    plan.lines.push_back(std::move(line));
  }

  // The fill: one scan line per physical pixel through the closed paths, even-odd.
  float top = INFINITY, bottom = -INFINITY;
  for (const ThumbPlan::Line& line : plan.lines) {
    if (!line.closed) continue;
    for (const ThumbPoint& p : line.points) {
      top = std::fmin(top, p.y);
      bottom = std::fmax(bottom, p.y);
    }
  }
  // Without a closed path top and bottom are still infinite, and there is nothing to fill.
  if (pixel > 0.0f && std::isfinite(top) && std::isfinite(bottom)) {
    std::vector<float> crossings;
    // Counted in whole steps from the top, so rounding never drifts; a 26-point box has
    // far fewer than 4096 pixel rows at any screen scale.
    for (std::size_t row = 0; row < 4096; ++row) {
      // Samples the middle of each pixel row: from top 10 with pixel 0.5 the rows lie at 10.25,
      // 10.75 and so on.
      const float y = top + pixel / 2.0f + static_cast<float>(row) * pixel;
      if (!(y < bottom)) break;
      crossings.clear();
      for (const ThumbPlan::Line& line : plan.lines) {
        if (!line.closed) continue;
        const std::vector<ThumbPoint>& pts = line.points;
        for (std::size_t i = 0; i < pts.size(); ++i) {
          const ThumbPoint a = pts[i];
          const ThumbPoint b = pts[(i + 1) % pts.size()];
          // Counting "at or past" on one side only means a corner lying exactly on the row counts
          // once where the path passes through it, and twice or not at all at a tip, so crossings
          // stay paired. Level edges fail the test, which also keeps the divisor from being 0.
          if ((y >= a.y) != (y >= b.y)) crossings.push_back(a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y));
        }
      }
      std::sort(crossings.begin(), crossings.end());
      // Crossings of all closed paths are sorted together, so an inner path cuts a hole in an
      // outer one: 2, 5, 9, 12 fill 2 to 5 and 9 to 12.
      for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) plan.spans.push_back({y, crossings[i], crossings[i + 1]});
    }
  }
  for (ThumbPlan::Line& line : plan.lines) {
    // The scan closes a path by wrapping its index; the outline needs the first point repeated
    // instead.
    if (line.closed) line.points.push_back(line.points.front());
  }
  return plan;
}

// ---- what the person did, applied after the list ----

bool move_object(design::Design& design, std::size_t from, std::size_t to) {
  std::vector<design::EmbObject>& objects = design.objects;
  if (from >= objects.size() || from == to || objects[from].role) return false;
  design::EmbObject moved = std::move(objects[from]);
  objects.erase(objects.begin() + static_cast<std::ptrdiff_t>(from));
  // `to` is a position in the list after the removal: moving A of A B C D from 0 to 2 gives B C A
  // D. The limit is therefore taken after the erase.
  const std::size_t at = std::min(to, objects.size());
  objects.insert(objects.begin() + static_cast<std::ptrdiff_t>(at), std::move(moved));
  return true;
}

bool move_block(design::Design& design, std::size_t block, bool later) {
  const std::vector<ColourBlock> blocks = colour_blocks(design.objects);
  if (block >= blocks.size()) return false;
  if (later ? block + 1 >= blocks.size() : block == 0) return false;
  // Both directions come down to swapping two adjoining runs, named here in list order.
  const ColourBlock first = later ? blocks[block] : blocks[block - 1];
  const ColourBlock second = later ? blocks[block + 1] : blocks[block];
  auto at = [&](std::size_t i) { return design.objects.begin() + static_cast<std::ptrdiff_t>(i); };
  // Runs {0,2} and {2,5} turn A B C D E into C D E A B, each keeping its inner order. Equal
  // threads may now meet and merge, so earlier block indices no longer hold.
  std::rotate(at(first.start), at(second.start), at(second.end));
  return true;
}

void apply_pending(App& app, const Pending& pending) {
  Doc& d = app.front;
  // Assigned even when empty, which clears the last hover.
  canvas_state(app).list_hover = pending.hover;
  if (pending.click && d.design.get(pending.click->id) != nullptr) {
    select(app, pending.click->id, pending.click->additive);
    d.selection_from_list = true;
  }
  if (pending.double_click && d.design.get(*pending.double_click) != nullptr) {
    // Replaces the whole selection, even one just extended by an additive click in the same
    // Pending.
    d.selection = {*pending.double_click};
    d.key_object = *pending.double_click;
    d.selection_from_list = true;
    app.rename_request = true;
  }
  if (pending.eye) {
    if (design::EmbObject* o = d.design.get(*pending.eye)) {
      // Flips the same field that row_flags reads for the eye, so a role's `visible` stays as it
      // was.
      if (o->role) {
        o->role->hidden = !o->role->hidden;
      } else {
        o->visible = !o->visible;
      }
    }
    app.mark_changed();
  }
  if (pending.lock) {
    if (design::EmbObject* o = d.design.get(*pending.lock)) {
      if (o->role) {
        o->role->unlocked = !o->role->unlocked;
      } else {
        o->seq.locked = !o->seq.locked;
      }
    }
    app.mark_changed();
  }
  if (pending.drop && move_object(d.design, pending.drop->from, pending.drop->to)) app.mark_changed();
  // Runs after the drop, so the block index is counted in the order the drop has left.
  if (pending.block_move && move_block(d.design, pending.block_move->block, pending.block_move->later)) {
    app.mark_changed();
  }
}

}  // namespace sequence
}  // namespace tavelo::app
