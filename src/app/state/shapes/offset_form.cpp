#include "app/state/shapes/offset_form.hpp"

#include <algorithm>
#include <memory>
#include <tuple>
#include <variant>

#include <fmt/format.h>

#include "app/state/core/app.hpp"
#include "app/state/properties/properties.hpp"
#include "ops/duplicate.hpp"
#include "ops/offsets.hpp"
#include "ops/overlaps.hpp"
#include "lettering/lettering.hpp"
#include "app/state/shapes/shape_forms.hpp"

namespace tavelo::app {
namespace offset_form {

Kinds kinds(const design::Design& design, std::span<const ObjectId> ids) {
  Kinds k;
  for (const ObjectId id : ids) {
    const design::EmbObject* o = design.get(id);
    if (o == nullptr) continue;
    if (std::holds_alternative<design::Area>(o->shape) || std::holds_alternative<design::Column>(o->shape) ||
        std::holds_alternative<design::Text>(o->shape)) {
      k.filled = true;
    } else if (const auto* path = std::get_if<design::Path>(&o->shape); path != nullptr && !path->closed) {
      k.open_lines = true;
    }
  }
  return k;
}

View view(const App& app) {
  const ShapeForms::Offset& f = shape_forms(app).offset;
  View v;
  v.removing = f.mode == ShapeForms::Offset::Mode::RemoveOverlaps;
  v.nothing_selected = app.front.selection.empty();
  v.can_run = !v.nothing_selected;
  if (v.removing) {
    v.title = overlaps_title;
    v.note = overlaps_note;
    v.primary = overlaps_title;
    v.rows = {Row::Overlap};
    return v;
  }
  v.title = offset_title;
  v.note = offset_note;
  v.primary = offset_title;
  v.rows = {Row::Distance, Row::CornersAndRows};
  if (rows_used(f.rows) > 1) v.rows.push_back(Row::Spacing);
  const Kinds k = kinds(app.front.design, app.front.selection);
  if (k.open_lines) {
    v.rows.push_back(Row::Lines);
    if (f.sides == design::OffsetSides::Both) v.rows.push_back(Row::Ends);
  }
  if (k.filled) v.rows.push_back(Row::Holes);
  v.rows.push_back(Row::Replace);
  return v;
}

bool shows(const View& view, Row row) { return std::ranges::find(view.rows, row) != view.rows.end(); }

std::size_t rows_used(std::uint32_t rows) { return std::max<std::uint32_t>(rows, 1); }

std::string resized_text(double d, bool inches) {
  return fmt::format("{} by {}", d >= 0.0 ? "Grown" : "Shrunk", properties::length_text(std::abs(d), inches));
}

std::string trimmed_text(std::size_t n) { return fmt::format("Trimmed {} shape{}", n, n == 1 ? "" : "s"); }

namespace {

void remove_overlaps(App& app) {
  // Worked on a copy: when nothing was hidden the design stays as it was, with no edit to
  // undo.
  design::Design copy = app.front.design.clone();
  const std::size_t trimmed = ops::remove_overlaps(copy, app.front.selection, shape_forms(app).offset.overlap);
  if (trimmed == 0) {
    app.toast(std::string(nothing_hidden));
    return;
  }
  app.front.design = std::move(copy);
  app.mark_changed();
  app.toast(trimmed_text(trimmed));
}

void offset(App& app) {
  const ShapeForms::Offset& f = shape_forms(app).offset;
  if (f.replace) {
    const bool inches = app.library.units == production::Units::Inches;
    const double d = f.distance;
    if (auto made = app.op(resized_text(d, inches), [&](design::Design& design, const std::vector<ObjectId>& ids) {
          return ops::offset(design, ids, d, true);
        })) {
      app.front.selection = std::move(*made);
    }
    return;
  }
  if (!app.fonts) app.fonts = std::make_unique<lettering::FontCache>();
  const OffsetTemplate settings = offset_settings(app);
  lettering::FontCache& fonts = *app.fonts;
  if (auto made = app.op(linked_added, [&](design::Design& design, const std::vector<ObjectId>& ids) {
        return ops::linked_offsets(design, ids, settings.link, settings.rows, settings.spacing, fonts);
      })) {
    app.front.selection = std::move(*made);
  }
}

}  // namespace

void primary(App& app) {
  if (app.front.selection.empty()) return;
  if (shape_forms(app).offset.mode == ShapeForms::Offset::Mode::RemoveOverlaps) {
    remove_overlaps(app);
  } else {
    offset(app);
  }
  app.close_sheet();
}

void cancel(App& app) { app.close_sheet(); }

}  // namespace offset_form

LinksSeen& links_seen(App& app) { return app.slots.get<LinksSeen>(); }
const LinksSeen& links_seen(const App& app) { return app.slots.get<LinksSeen>(); }

OffsetTemplate offset_settings(const App& app) {
  const ShapeForms::Offset& f = shape_forms(app).offset;
  OffsetTemplate t;
  t.link.source = ObjectId{0};
  t.link.distance = f.distance;
  t.link.mitre_limit = ShapeForms::Offset::mitre_limit;
  t.link.corners = f.corners;
  t.link.holes = f.holes;
  t.link.sides = f.sides;
  t.link.ends = f.ends;
  t.rows = offset_form::rows_used(f.rows);
  t.spacing = f.spacing;
  return t;
}

void refresh_links(App& app) {
  // Every edit, undo and load leaves a replan due and a new plan generation behind it, and
  // a tab switch brings another document: while none of these moved there is nothing new
  // to see, so an idle window hashes nothing.
  const std::tuple<std::uint64_t, std::uint64_t, bool> key{app.front.id, app.front.plan_generation, app.front.replan};
  LinksSeen& seen = links_seen(app);
  if (seen.key == key) return;
  seen.key = key;
  const auto linked = [](const design::EmbObject& o) { return o.link.has_value(); };
  if (std::ranges::none_of(app.front.design.objects, linked)) return;
  ++seen.passes;
  if (!app.fonts) app.fonts = std::make_unique<lettering::FontCache>();
  const ops::LinkReport report = ops::refresh_links(app.front.design, *app.fonts);
  // The edit that changed a source already marked the document changed; following it is
  // part of that edit, so only the plan is due.
  if (!report.refreshed.empty() || !report.unlinked.empty()) app.front.replan = true;
  if (!report.unlinked.empty()) app.toast(std::string(offset_form::source_deleted));
  seen.key = std::tuple<std::uint64_t, std::uint64_t, bool>{app.front.id, app.front.plan_generation, app.front.replan};
}

void detach_offset(App& app) {
  std::vector<ObjectId> targets;
  for (const ObjectId id : app.front.selection) {
    const design::EmbObject* o = app.front.design.get(id);
    if (o != nullptr && o->link) targets.push_back(id);
  }
  // Each target is its own edit: one that fails is told and the others still go free.
  std::vector<ObjectId> gathered;
  for (const ObjectId id : targets) {
    if (auto made = app.op(
            "", [id](design::Design& design, const std::vector<ObjectId>&) { return ops::detach(design, id); })) {
      gathered.insert(gathered.end(), made->begin(), made->end());
    }
  }
  if (gathered.empty()) return;
  // A detached area sewn as an outline comes back as one path per ring: all of them are
  // selected, in place of the offsets.
  app.front.selection = std::move(gathered);
  app.front.offset_note.reset();
  app.toast(std::string(offset_form::detached));
}

ShapeForms& shape_forms(App& app) { return app.slots.get<ShapeForms>(); }
const ShapeForms& shape_forms(const App& app) { return app.slots.get<ShapeForms>(); }

}  // namespace tavelo::app
