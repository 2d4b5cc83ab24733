/*
 * Turns the patch sheet's stored state (chosen row, optional edits, name box) into what a frame
 * shows, and carries out its buttons. A frame works on one template: the edits if there are any,
 * else the chosen row of the list. Controls change a copy of it, and `keep_edits` stores that copy
 * only when it differs, so later frames continue from it until `choose` drops it. The actions take
 * the template as an argument and change either the library or the front design.
 */
#include "app/state/production/patch_form.hpp"

#include <algorithm>
#include <variant>

#include "app/state/core/app.hpp"
#include "zorl/core/text.hpp"

namespace tavelo::app {

PatchSheet& patch_sheet(App& app) { return app.slots.get<PatchSheet>(); }
const PatchSheet& patch_sheet(const App& app) { return app.slots.get<PatchSheet>(); }
namespace patch_form {

using production::PatchTemplate;

std::vector<PatchTemplate> templates(const App& app) { return app.library.all_patches(); }

// The zero check comes first because `rows - 1` would wrap round for an empty list. With 5 rows, a
// choice of 7 gives 4.
std::size_t clamped_choice(std::size_t choice, std::size_t rows) { return rows == 0 ? 0 : std::min(choice, rows - 1); }

PatchTemplate working(const App& app) {
  if (patch_sheet(app).edits) return *patch_sheet(app).edits;
  std::vector<PatchTemplate> list = templates(app);
  if (list.empty()) return {};
  // `list` is this call's own copy, so the row can be moved out of it.
  return std::move(list[clamped_choice(patch_sheet(app).choice, list.size())]);
}

View view(const App& app) {
  const std::vector<PatchTemplate> list = templates(app);
  const std::size_t chosen = clamped_choice(patch_sheet(app).choice, list.size());
  View v;
  v.rows.reserve(list.size());
  // While edits exist no row is marked as selected, since the shown template may match none of
  // them.
  for (std::size_t i = 0; i < list.size(); ++i)
    v.rows.push_back({list[i].name, i == chosen && !patch_sheet(app).edits});
  v.shown = working(app);
  v.corners = v.shown.spec.kind != design::paths::ShapeKind::Ellipse;
  v.warning = merrow_warning(v.shown, app.library.units);
  v.can_save = !template_name(patch_sheet(app).name).empty();
  v.can_make_applique = can_make_applique(app);
  return v;
}

void clamp_choice(App& app) {
  patch_sheet(app).choice = clamped_choice(patch_sheet(app).choice, templates(app).size());
}

void choose(App& app, std::size_t row) {
  patch_sheet(app).choice = clamped_choice(row, templates(app).size());
  patch_sheet(app).edits.reset();
}

void set_merrow(PatchTemplate& tpl, bool merrow) {
  if (!merrow) {
    tpl.merrow.reset();
    return;
  }
  if (!tpl.merrow) tpl.merrow = production::MerrowLook::Rope;
  // Both bounds are kept as they are: 3.0 stays 3.0, while 2.5 becomes 4.0.
  if (!(tpl.border >= merrow_min && tpl.border <= merrow_max)) tpl.border = merrow_width;
}

std::optional<std::string> merrow_warning(const PatchTemplate& tpl, production::Units units) {
  // A border equal to the radius passes: 4.0 on a 4.0 radius gives no warning, on a 3.0 radius it
  // does.
  if (!tpl.merrow || !(tpl.border > tpl.corner_radius) || tpl.spec.kind == design::paths::ShapeKind::Ellipse) {
    return std::nullopt;
  }
  return "A faux merrow bunches at sharp corners: round them to at least " + production::fmt(units, tpl.border) + ".";
}

void keep_edits(App& app, const PatchTemplate& before, const PatchTemplate& after) {
  // Storing an unchanged template would turn the chosen row into edits and unmark it in the list.
  if (!(after == before)) patch_sheet(app).edits = after;
}

std::string template_name(std::string_view typed) { return std::string(zorl::core::ascii_trim(typed)); }

void save_template(App& app, const PatchTemplate& tpl) {
  PatchTemplate saved = tpl;
  saved.name = template_name(patch_sheet(app).name);
  if (saved.name.empty()) return;
  // Only the library's own patches are searched, and the match is exact, including case.
  std::erase_if(app.library.patches, [&](const PatchTemplate& p) { return p.name == saved.name; });
  app.library.patches.push_back(std::move(saved));
  // A failed write has told the person already; the name stays so nothing typed is lost.
  if (!app.save_library_edit()) return;
  patch_sheet(app).name.clear();
  app.toast("Template saved");
}

void add_patch(App& app, const PatchTemplate& tpl) {
  const production::PatchIds ids = production::make_patch(app.front.design, tpl, 0.0, 0.0, app.front.new_color);
  app.front.selection = {ids.first, ids.second};
  app.mark_changed();
  app.front.fit_view = true;
  app.close_sheet();
  app.toast(std::string(added));
}

bool can_make_applique(const App& app) {
  if (app.front.selection.size() != 1) return false;
  const design::EmbObject* object = app.front.design.get(app.front.selection.front());
  return object != nullptr && std::holds_alternative<design::Area>(object->shape.as_variant());
}

void make_applique(App& app, const PatchTemplate& tpl) {
  // This check is what makes `front()` and the dereference below valid.
  if (!can_make_applique(app)) return;
  design::EmbObject& object = *app.front.design.get(app.front.selection.front());
  object.set_style(design::params::Style::Applique);
  // Only the precut flag is taken from the template; its border, size and merrow look play no part
  // here.
  object.params.applique.precut = tpl.precut;
  object.invalidate();
  app.mark_changed();
  app.close_sheet();
}

}  // namespace patch_form
}  // namespace tavelo::app
