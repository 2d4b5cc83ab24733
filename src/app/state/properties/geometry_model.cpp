/*
 * Turns the selection's box, the arrays and the offset links into the numbers and texts a panel
 * shows, and what is typed there back into edits. Typed values take two steps: typed_move and
 * typed_size compare the fields with the record from shown_values and answer nothing when there is
 * no edit, then move_selection and size_selection apply the answer to the front document. The
 * functions before the apply steps leave the design as it is; offset_note alone among them writes
 * state, filling caches it reads again later.
 */
#include "app/state/properties/geometry_model.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <variant>

#include <fmt/format.h>

#include "app/state/documents/edit_ops.hpp"
#include "ops/offsets.hpp"
#include "zorl/product/product.hpp"
#include "lettering/lettering.hpp"
#include "ops/align.hpp"
#include "app/state/canvas/arrange.hpp"

namespace tavelo::app {
namespace geometry {

namespace {

// A side this narrow has no size to scale from, and no factor goes below this.
constexpr double least = 0.01;
// A typed size differs from the shown one by more than float noise.
constexpr double typed_tolerance = 1e-9;
// Nearer zero than this a linked offset has nothing to follow.
constexpr double least_distance = 0.05;

std::string with_chord(std::string text, std::string_view key) {
  if (!key.empty()) text += fmt::format("  ({})", key);
  return text;
}

}  // namespace

// ---- the reference point ----

std::uint8_t clamp_anchor(std::uint8_t anchor) { return std::min<std::uint8_t>(anchor, 8); }

std::string_view anchor_name(std::uint8_t anchor) { return anchor_names[clamp_anchor(anchor)]; }

geom::Pt anchor_point(const geom::BBox& box, std::uint8_t anchor) {
  // Anchors number a three by three grid row by row from the box's minimum corner: the remainder
  // picks the column and the quotient the row, each in half steps. Anchor 5 gives column 2 and row
  // 1, so the far edge in x and half way in y.
  const std::uint8_t a = clamp_anchor(anchor);
  const double fx = static_cast<double>(a % 3) * 0.5;
  const double fy = static_cast<double>(a / 3) * 0.5;
  // An empty box counts as having no size, so every anchor falls on its minimum corner.
  const double w = box.is_empty() ? 0.0 : box.width();
  const double h = box.is_empty() ? 0.0 : box.height();
  return {box.min.x + w * fx, box.min.y + h * fy};
}

// ---- position and size ----

double shown(double mm) {
  // Rounds to the two decimals the fields show: 12.346 becomes 12.35.
  const double r = std::round(mm * 100.0) / 100.0;
  // -0.004 rounds to -0, which a field would show as "-0.00".
  return r == 0.0 ? 0.0 : r;
}

Shown shown_values(const geom::BBox& box, std::uint8_t anchor) {
  const geom::Pt p = anchor_point(box, anchor);
  return {shown(p.x), shown(p.y), shown(box.width()), shown(box.height())};
}

std::string x_tip(std::uint8_t anchor) {
  return fmt::format("Where the selection's {} is across, from the hoop centre", anchor_name(anchor));
}

std::string y_tip(std::uint8_t anchor) {
  return fmt::format("Where the selection's {} is down, from the hoop centre (Y grows downwards)", anchor_name(anchor));
}

std::optional<geom::Pt> typed_move(const geom::BBox& box, std::uint8_t anchor, const Shown& before, double x, double y) {
  // The comparison is exact because an untouched field still holds the rounded value it was given.
  // Each axis is judged alone, so an infinite or NaN entry in one does not stop a move along the
  // other.
  const bool moved_x = x != before.x && std::isfinite(x);
  const bool moved_y = y != before.y && std::isfinite(y);
  if (!moved_x && !moved_y) return std::nullopt;
  const geom::Pt exact = anchor_point(box, anchor);
  // The shift is measured from the exact position, not the shown one: with x at 12.346 and shown
  // as 12.35, typing 12.4 moves by 0.054 and lands on 12.4. An axis left alone gets zero and keeps
  // its hidden fraction.
  const geom::Pt by{moved_x ? x - exact.x : 0.0, moved_y ? y - exact.y : 0.0};
  // A value typed finer than the fields show stays in the field while it is edited and
  // differs from the rounded one every frame: once the selection is there, it moves no more.
  if (std::fabs(by.x) < typed_tolerance && std::fabs(by.y) < typed_tolerance) return std::nullopt;
  return by;
}

std::optional<Sizing> typed_size(const geom::BBox& box, std::uint8_t anchor, const Shown& before, double w, double h,
                                 bool keep) {
  if (!std::isfinite(w) || !std::isfinite(h)) return std::nullopt;
  const double bw = box.is_empty() ? 0.0 : box.width();
  const double bh = box.is_empty() ? 0.0 : box.height();
  const bool w_changed = std::fabs(w - before.w) > typed_tolerance;
  const bool h_changed = std::fabs(h - before.h) > typed_tolerance;
  // A change counts only on a side wide enough to scale. A level line with no height ignores a
  // typed height but still takes a typed width.
  if (!((bw > least && w_changed) || (bh > least && h_changed))) return std::nullopt;
  double sx = w / std::max(bw, least);
  double sy = h / std::max(bh, least);
  // With proportions kept, the edited side's factor replaces the other, and the width wins if both
  // changed. Typing a width of 20 on a 10 by 5 box gives 2 for both factors, so it becomes 20 by
  // 10.
  if (keep) {
    if (w_changed) {
      sy = sx;
    } else {
      sx = sy;
    }
  }
  sx = std::max(sx, least);
  sy = std::max(sy, least);
  // The same for a size typed finer than shown: once it is that size, nothing changes.
  if (std::fabs(sx - 1.0) < typed_tolerance && std::fabs(sy - 1.0) < typed_tolerance) return std::nullopt;
  return Sizing{sx, sy, anchor_point(box, anchor)};
}

// ---- rotate and mirror ----

std::array<double, 4> turn_matrix(std::size_t i, double step_degrees) {
  // Indexes 0 and 1 turn by the same step in opposite directions, 2 negates x, and any other index
  // negates y. Read row by row with Y growing downwards, a positive angle turns clockwise.
  switch (i) {
    case 0:
    case 1: {
      const double t = (i == 0 ? -step_degrees : step_degrees) * std::numbers::pi / 180.0;
      return {std::cos(t), -std::sin(t), std::sin(t), std::cos(t)};
    }
    case 2: return {-1.0, 0.0, 0.0, 1.0};
    default: return {1.0, 0.0, 0.0, -1.0};
  }
}

// A command with no shortcut gives an empty text, which the tips take as the sign to leave the key
// out.
std::string chord_text(const App& app, std::string_view command) {
  if (const auto chord = app.keymap.shortcut(command)) return chord->display(true);
  return {};
}

// ---- the next copy ----

std::string next_across_tip(std::string_view key) {
  return key.empty() ? "How far right the next Duplicate puts its copy"
                     : fmt::format("How far right the next Duplicate ({}) puts its copy", key);
}

std::string next_down_tip(std::string_view key) {
  return key.empty() ? "How far down the next Duplicate puts its copy"
                     : fmt::format("How far down the next Duplicate ({}) puts its copy", key);
}

// The offsets belong to one duplicate, so they are shown only while the selection is still the one
// recorded with it.
bool next_copy_shown(const Doc& doc) { return doc.last_duplicate && doc.last_duplicate->first == doc.selection; }

// ---- the array ----

ArrayCounts array_counts(const design::ArrayRec& array) {
  ArrayCounts c;
  c.copies = array.offsets.size();
  for (std::size_t k = 0; k < c.copies; ++k) {
    // Copy 0 counts as sewn even when it is listed as skipped. Walking the copies rather than the
    // list also ignores repeated or out of range entries: 6 copies with 0, 2 and 9 listed give 5
    // sewn and 1 skipped.
    if (k == 0 || std::ranges::find(array.skipped, k) == array.skipped.end()) ++c.sewn;
  }
  c.skipped = c.copies - c.sewn;
  return c;
}

std::string array_chip(const ArrayCounts& counts) { return fmt::format("\uE296 Array of {}", counts.sewn); }

std::string array_tip(const ArrayCounts& counts) {
  if (counts.skipped == 0) return fmt::format("{} copies. Edit the original and every copy follows.", counts.sewn);
  return fmt::format("{} copies sewn, {} skipped. Edit the original and every copy follows.", counts.sewn,
                     counts.skipped);
}

std::size_t picked_index(const Doc& doc, const design::ArrayRec& array) {
  // A pick made in another array does not count here, and copy 0 stands in for it.
  if (doc.picked_copy && doc.picked_copy->first == array.id) return doc.picked_copy->second;
  return 0;
}

std::optional<std::string> picked_text(const Doc& doc) {
  if (!doc.picked_copy) return std::nullopt;
  const auto [id, index] = *doc.picked_copy;
  // The pick holds only an array id and an index, so each lookup may miss; a missing array, an
  // empty one or a missing first member gives no text.
  const auto array = std::ranges::find(doc.design.arrays, id, &design::ArrayRec::id);
  if (array == doc.design.arrays.end() || array->members.empty()) return std::nullopt;
  const design::EmbObject* first = doc.design.get(array->members.front());
  if (first == nullptr) return std::nullopt;
  const bool skipped = std::ranges::find(array->skipped, index) != array->skipped.end();
  return fmt::format("Copy {} of {} of {}{}", index + 1, array->offsets.size(), first->name, skipped ? ", skipped" : "");
}

std::string_view skip_words(const design::ArrayRec& array, std::size_t picked) {
  return std::ranges::find(array.skipped, picked) != array.skipped.end() ? "Sew this copy" : "Skip this copy";
}

std::string edit_array_tip(std::string_view key) { return with_chord("Columns, rows, spacing and where it sits", key); }

// ---- the linked offset ----

double off_zero(double distance) {
  // The negated test lets NaN through unchanged. Smaller distances keep their side: 0.02 becomes
  // 0.05, and -0.02 or negative zero becomes -0.05.
  if (!(std::fabs(distance) < least_distance)) return distance;
  return std::signbit(distance) ? -least_distance : least_distance;
}

namespace {

std::optional<std::string> work_out_note(App& app, const design::OffsetLink& link) {
  const design::EmbObject* source = app.front.design.get(link.source);
  if (source == nullptr) return std::nullopt;
  if (!app.fonts) app.fonts = std::make_unique<lettering::FontCache>();
  const design::EmbObject copy = source->clone();
  // A source that gives nothing to offset has no note; one that gives geometry but no
  // result lost all of it to the distance.
  if (!ops::source_of(copy, *app.fonts)) return std::nullopt;
  const std::optional<ops::LinkedShape> result = ops::linked_result(copy, link, *app.fonts);
  if (!result) return std::string(nothing_left_note);
  if (result->lost) return std::string(too_thin_note);
  return std::nullopt;
}

}  // namespace

const std::optional<std::string>& offset_note(App& app, const design::EmbObject& offset) {
  std::optional<Doc::OffsetNote>& cache = app.front.offset_note;
  // One answer is kept, for the offset asked about last, and having no note is kept as an answer
  // too. It stands until the id or link_key differs, and the returned reference is good only until
  // the answer is replaced.
  if (!cache || cache->id != offset.id || cache->key != offset.link_key) {
    std::optional<std::string> text = offset.link ? work_out_note(app, *offset.link) : std::nullopt;
    cache = Doc::OffsetNote{offset.id, offset.link_key, std::move(text)};
  }
  return cache->text;
}

// The first flag is set for areas, columns and lettering, the second for open paths; a closed path
// or no source gets neither.
SourceChoices source_choices(const design::EmbObject* source) {
  if (source == nullptr) return {};
  if (const auto* path = std::get_if<design::Path>(&source->shape)) return {false, !path->closed};
  const bool holes = std::holds_alternative<design::Area>(source->shape) ||
                     std::holds_alternative<design::Column>(source->shape) ||
                     std::holds_alternative<design::Text>(source->shape);
  return {holes, false};
}

// ---- aligning ----

std::string_view target_name(ops::AlignTarget target) {
  switch (target) {
    case ops::AlignTarget::Key: return "the key object";
    case ops::AlignTarget::Hoop: return "the hoop";
    default: return "each other";
  }
}

std::string align_tip(std::string_view label, ops::AlignTarget target, std::string_view key) {
  return with_chord(fmt::format("Align {} to {}", label, target_name(target)), key);
}

namespace {

struct AlignEntry {
  ops::AlignTarget target;
  std::string_view label;
  std::string_view hint;
  bool needs_two;
};
// An entry's position is the digit in its id: align_to_choice writes it and align_pick reads it
// back. A new entry also needs the array sizes and the digit range in align_pick to grow.
constexpr std::array<AlignEntry, 3> align_entries{{
    {ops::AlignTarget::Selection, "Each other", "Line the selected objects up with the box round them all", true},
    {ops::AlignTarget::Key, "The key object",
     "Line the others up with the key object, the one clicked last, which stays put", true},
    {ops::AlignTarget::Hoop, "The hoop", "Centres to the hoop's centre lines, edges to its sewing field's edges", false},
}};

}  // namespace

std::array<AlignChoice, 3> align_to_choice(ops::AlignTarget effective, std::size_t units) {
  std::array<AlignChoice, 3> out;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const AlignEntry& e = align_entries[i];
    out[i] = AlignChoice{fmt::format("align:{}", i), e.label, e.hint, e.target == effective, !e.needs_two || units > 1};
  }
  return out;
}

std::optional<ops::AlignTarget> align_pick(std::string_view id) {
  constexpr std::string_view prefix = "align:";
  // Exactly one character may follow the prefix, so "align:10" is refused rather than read as
  // entry 0.
  if (!id.starts_with(prefix) || id.size() != prefix.size() + 1) return std::nullopt;
  const char digit = id.back();
  if (digit < '0' || digit > '2') return std::nullopt;
  return align_entries[static_cast<std::size_t>(digit - '0')].target;
}

// ---- the summary ----

std::string summary(std::size_t count, bool one_group) {
  if (count == 1) return "1 object";
  return fmt::format("{} objects{}", count, one_group ? ", grouped" : "");
}

// ---- apply steps ----

void move_selection(App& app, geom::Pt by) {
  if (selection_pinned(app)) return;
  translate_selected(app, by.x, by.y);
}

void size_selection(App& app, const Sizing& sizing) {
  if (selection_pinned(app)) return;
  // The floor is applied again so that no Sizing, wherever it was built, can flatten or flip a
  // shape. All objects scale about the one pivot, so the gaps between them scale too and the
  // reference point stays put.
  const design::Matrix m{{{std::max(sizing.sx, least), 0.0}, {0.0, std::max(sizing.sy, least)}}};
  for (const ObjectId id : app.front.selection) {
    if (design::EmbObject* o = app.front.design.get(id)) o->transform(sizing.pivot.x, sizing.pivot.y, m);
  }
  app.mark_changed();
}

void turn_selection(App& app, const std::array<double, 4>& m) {
  if (selection_pinned(app)) return;
  transform_selected(app, m[0], m[1], m[2], m[3]);
}

void set_reference(App& app, std::uint8_t anchor) {
  // The value changes before the library is stored, so a failed save still leaves the new
  // reference in use and is at most logged.
  app.library.xy_reference.value = anchor;
  if (const Status saved = app.store_library(); !saved && app.product != nullptr) {
    app.product->log(fmt::format("Couldn't save the X and Y reference point: {}", saved.error().message));
  }
}

void store_link(App& app, ObjectId id, const design::OffsetLink& link) {
  design::EmbObject* o = app.front.design.get(id);
  // Only an object that already has a link takes one, and an equal link returns early so the
  // document is not marked changed for nothing.
  if (o == nullptr || !o->link || *o->link == link) return;
  o->link = link;
  app.mark_changed();
}

void set_array_order(App& app, ObjectId array, design::ArrayOrder order) {
  const auto it = std::ranges::find(app.front.design.arrays, array, &design::ArrayRec::id);
  if (it == app.front.design.arrays.end() || it->order == order) return;
  it->order = order;
  app.mark_changed();
}

void pick_copy(App& app, const design::ArrayRec& array, std::int64_t typed) {
  const auto copies = static_cast<std::int64_t>(array.offsets.size());
  // Leaving early also keeps the clamp valid, since its upper bound must not lie below 1.
  if (copies < 1) return;
  // Typed numbers count from one and the stored index from zero: with 6 copies, typing 9 picks
  // index 5 and typing 0 picks index 0.
  const std::int64_t n = std::clamp<std::int64_t>(typed, 1, copies);
  app.front.picked_copy = std::pair{array.id, static_cast<std::size_t>(n - 1)};
}

void select_source(App& app, ObjectId source) {
  app.front.selection = {source};
  app.front.reveal_selection = true;
}

}  // namespace geometry
}  // namespace tavelo::app
