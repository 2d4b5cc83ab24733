/*
 * Works out a simplified copy of the selection for preview, applies the same simplification to the
 * design, and upgrades objects that still have classic curves. The preview is cached under a hash
 * of its inputs, so asking for it again costs one hash until an input changes. The upgrade takes
 * two steps that share pending_upgrade: open_upgrade stores the ids and their largest movement,
 * then apply_upgrade takes them or cancel_upgrade drops them. The inner namespace turns this state
 * into text for the sheets and closes a sheet once its action has run.
 */
#include "app/state/shapes/simplify_upgrade.hpp"

#include <algorithm>
#include <bit>
#include <utility>

#include <fmt/format.h>

#include "app/state/core/app.hpp"
#include "app/state/properties/properties.hpp"
#include "ops/curves.hpp"
#include "zorl/core/siphash.hpp"
#include "app/state/shapes/shape_forms.hpp"

namespace tavelo::app {

namespace {

bool in_selection(const std::vector<ObjectId>& selection, ObjectId id) {
  return std::find(selection.begin(), selection.end(), id) != selection.end();
}

void hash_point(zorl::core::SipHash13& h, geom::Pt p) {
  h.word(std::bit_cast<std::uint64_t>(p.x));
  h.word(std::bit_cast<std::uint64_t>(p.y));
}

// Everything the preview depends on: the document, the tolerance, the selection and the
// node lists of the selected objects (a linked offset is left alone, so whether each is
// one counts too). Hashing the nodes costs far less than simplifying them.
std::uint64_t preview_key(const App& app) {
  const Doc& d = app.front;
  zorl::core::SipHash13 h;
  h.word(d.id);
  h.word(std::bit_cast<std::uint64_t>(shape_forms(app).simplify.tolerance));
  // Each list's length goes in ahead of its items, so the end of one list can't be read as the
  // start of the next.
  h.word(d.selection.size());
  for (const ObjectId id : d.selection) h.word(id.value);
  for (const design::EmbObject& object : d.design.objects) {
    if (!in_selection(d.selection, object.id)) continue;
    h.word(object.id.value);
    h.word(object.link ? 1 : 0);
    const auto lists = object.edit_lists();
    h.word(lists.size());
    for (const design::NodeListView& list : lists) {
      h.word(list.closed ? 1 : 0);
      h.word(list.nodes.size());
      for (const design::Node& n : list.nodes) {
        hash_point(h, n.p);
        // Bits 8 and 9 record which handles exist: a lone incoming handle adds 0x100 and a lone
        // outgoing one 0x200, so the two hash differently even with equal coordinates.
        h.word(static_cast<std::uint64_t>(n.kind) | (n.h_in ? 0x100u : 0u) | (n.h_out ? 0x200u : 0u));
        if (n.h_in) hash_point(h, *n.h_in);
        if (n.h_out) hash_point(h, *n.h_out);
      }
    }
  }
  return h.finish();
}

}  // namespace

// ---- Simplify curves ----

SimplifyCache& simplify_cache(const App& app) { return app.slots.get<SimplifyCache>(); }
std::optional<UpgradeTargets>& pending_upgrade(App& app) { return app.slots.get<std::optional<UpgradeTargets>>(); }
const std::optional<UpgradeTargets>& pending_upgrade(const App& app) {
  return app.slots.get<std::optional<UpgradeTargets>>();
}

// The reference points into the cache, and a later call replaces what it refers to once the key
// has changed, so don't hold it across an edit.
const SimplifyPreview& simplify_preview(const App& app) {
  const std::uint64_t key = preview_key(app);
  SimplifyCache& cache = simplify_cache(app);
  if (cache.preview && cache.key == key) return *cache.preview;
  SimplifyPreview out;
  // The simplification runs on clones in a scratch design, which leaves the front design untouched
  // while the sheet is open.
  design::Design copies;
  for (const design::EmbObject& object : app.front.design.objects) {
    if (in_selection(app.front.selection, object.id)) copies.objects.push_back(object.clone());
  }
  // Without counts, before and after stay 0, and that result is cached too, so it isn't tried
  // again until the key changes.
  if (auto counts = ops::simplify_curves(copies, app.front.selection, shape_forms(app).simplify.tolerance)) {
    out.before = counts->before;
    out.after = counts->after;
  }
  out.copies = std::move(copies.objects);
  cache.key = key;
  cache.preview = std::move(out);
  ++cache.computed;
  return *cache.preview;
}

void apply_simplify(App& app) {
  const double tolerance = shape_forms(app).simplify.tolerance;
  const auto counts = app.op(
      "", [&](Design& d, const std::vector<ObjectId>& ids) { return ops::simplify_curves(d, ids, tolerance); });
  if (!counts) return;
  // The picks are indices into the node lists as they were; with fewer nodes they could name
  // another point or lie past the end.
  app.front.primary_point.reset();
  app.front.picked_points.clear();
  app.front.picked_segment.reset();
  app.front.picked_rung.reset();
  app.toast(fmt::format("{} points became {}", counts->before, counts->after));
}

// ---- the curve-rule upgrade ----

std::vector<ObjectId> upgrade_targets(const App& app) {
  const Doc& d = app.front;
  std::vector<ObjectId> out;
  for (const design::EmbObject& object : d.design.objects) {
    // An empty selection lets every object through to the curve test; otherwise only selected ones
    // reach it.
    if (!d.selection.empty() && !in_selection(d.selection, object.id)) continue;
    const ObjectId id[] = {object.id};
    if (ops::has_classic_curves(d.design, id)) out.push_back(object.id);
  }
  return out;
}

void open_upgrade(App& app) {
  std::vector<ObjectId> ids = upgrade_targets(app);
  if (ids.empty()) {
    app.toast("These curves already follow 0.3.0's rule");
    return;
  }
  // Keeps the largest single movement, not a sum: objects moving 0.3 and 1.2 give 1.2. The
  // upgraded result is read just for this number, and the design stays as it is.
  double moved = 0.0;
  for (const ObjectId id : ids) {
    if (const design::EmbObject* object = app.front.design.get(id))
      moved = std::max(moved, ops::upgraded(*object).moved);
  }
  // Stored before the sheet opens, so upgrade_view has something to describe; opening again
  // replaces earlier targets.
  pending_upgrade(app) = UpgradeTargets{std::move(ids), moved};
  app.open_sheet(SheetKind::UpgradeCurves);
}

void apply_upgrade(App& app) {
  // Taking the targets out empties the slot first, so a second call finds none and returns without
  // touching the design.
  std::optional<UpgradeTargets> targets = std::exchange(pending_upgrade(app), std::nullopt);
  if (!targets) return;
  // Objects deleted while the sheet was open are skipped by the engine.
  const double moved = ops::upgrade_curves(app.front.design, targets->ids);
  app.mark_changed();
  app.toast(fmt::format("Curves upgraded: the outline moved up to {}",
                        properties::length_text(moved, app.library.units == production::Units::Inches)));
}

namespace simplify_upgrade {

SimplifyView simplify_view(const App& app) {
  const SimplifyPreview& p = simplify_preview(app);
  SimplifyView v;
  v.before = p.before;
  v.after = p.after;
  // Strictly fewer: 40 points to 12 can be simplified, 12 to 12 can't, nor can the 0 and 0 of a
  // preview without counts.
  v.can_simplify = p.after < p.before;
  v.counts = fmt::format("{} points now, {} after", p.before, p.after);
  return v;
}

void simplify(App& app) {
  apply_simplify(app);
  app.close_sheet();
}

std::string upgrade_sentence(std::size_t count, double moved, bool inches) {
  const bool one = count == 1;
  const std::string subject = one ? std::string("Its outline") : fmt::format("The {} objects' outlines", count);
  const std::string_view moves = one ? "moves" : "move";
  const std::string_view its = one ? "its" : "their";
  const std::string_view follows = one ? "it follows" : "they follow";
  const std::string_view it = one ? "it" : "them";
  if (moved < 0.05) {
    return fmt::format(
        "{} {} less than 0.05 mm: {} points are evenly spaced. From now on {} the new rule as you "
        "reshape {}.",
        subject, moves, its, follows, it);
  }
  return fmt::format("{} {} up to {} (dashed), and {} stitches with {}.", subject, moves,
                     properties::length_text(moved, inches), its, it);
}

// Uses the movement stored when the sheet was opened, so drawing the sheet doesn't upgrade the
// curves again to measure them.
std::optional<std::string> upgrade_view(const App& app) {
  const std::optional<UpgradeTargets>& targets = pending_upgrade(app);
  if (!targets) return std::nullopt;
  return upgrade_sentence(targets->ids.size(), targets->moved, app.library.units == production::Units::Inches);
}

// The sheet closes even when no targets were left to apply.
void upgrade(App& app) {
  apply_upgrade(app);
  app.close_sheet();
}

void cancel_upgrade(App& app) {
  pending_upgrade(app).reset();
  app.close_sheet();
}

}  // namespace simplify_upgrade
}  // namespace tavelo::app
