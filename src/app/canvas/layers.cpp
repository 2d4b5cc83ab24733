// The front document's stitch, role and ghost layers, read from the application state.
#include <memory>

#include "app/canvas/roles.hpp"
#include "app/canvas/stitch_mesh.hpp"
#include "app/state/core/app.hpp"
#include "app/state/shapes/offset_form.hpp"
#include "app/state/shapes/simplify_upgrade.hpp"
#include "lettering/lettering.hpp"
#include "zorl/gui/painter.hpp"
#include "zorl/theme/tokens.hpp"
#include "app/state/shapes/shape_forms.hpp"

namespace tavelo::app::canvas {

// Gathers what the stitch display reads. The plan and density are pointers into the front
// document, so the result must be used at once and not kept across a change of document or plan.
StitchSource stitch_source(const App& app) {
  const Doc& d = app.front;
  StitchSource s;
  s.plan = &d.plan;
  s.document = d.id;
  s.generation = d.plan_generation;
  s.density = d.density ? &*d.density : nullptr;
  // Set only while a sew-out is held; otherwise the field keeps its default.
  if (d.sewout.held) s.sewn = d.sewout.position;
  // The switches are matched by position, so their order must follow the members of `show`. A
  // swapped pair could still compile and would toggle the wrong layer.
  s.show = {app.show_stitches, app.show_thread_shading, app.show_stages, app.show_penetrations,
            app.show_jumps,    app.show_density,        app.show_commands};
  return s;
}

void paint_stitch_layer(App& app, gui::Context& ctx, const gui::Painter& painter, const View& view,
                        const zorl::theme::Tokens& in_force, const zorl::theme::Tokens& denim) {
  // Made on the first paint and kept in the application state, so the display lasts from frame to
  // frame.
  if (!app.stitch_display) app.stitch_display = std::make_shared<StitchDisplay>();
  app.stitch_display->paint(ctx, painter, view, stitch_source(app), stitch_ink(in_force, denim));
}

void paint_role_layer(const App& app, const gui::Painter& painter, const View& view,
                      const zorl::theme::Tokens& in_force) {
  paint_roles(painter, view, app.front.design, in_force.error);
}

void paint_ghost_layer(App& app, const gui::Painter& painter, const View& view, const zorl::theme::Tokens& in_force) {
  if (!app.ghost_cache) app.ghost_cache = std::make_shared<GhostCache>();
  const Doc& d = app.front;
  GhostInputs in;
  in.sheet = static_cast<std::uint8_t>(app.sheet);
  in.selection = d.selection;
  in.design = &d.design;
  // The preview draws what the Offset button would add, from the same template.
  const OffsetTemplate settings = offset_settings(app);
  // The offset fields are filled whichever sheet is open; `in.sheet` carries which one that is.
  // The upgrade and simplify fields below are filled only for their own sheets.
  in.offset.remove_overlaps = shape_forms(app).offset.mode == ShapeForms::Offset::Mode::RemoveOverlaps;
  in.offset.replace = shape_forms(app).offset.replace;
  in.offset.distance = settings.link.distance;
  in.offset.rows = static_cast<std::uint32_t>(settings.rows);
  in.offset.spacing = settings.spacing;
  in.offset.mitre_limit = settings.link.mitre_limit;
  in.offset.corners = settings.link.corners;
  in.offset.holes = settings.link.holes;
  in.offset.sides = settings.link.sides;
  in.offset.ends = settings.link.ends;
  if (app.sheet == SheetKind::UpgradeCurves && pending_upgrade(app)) in.upgrade = pending_upgrade(app)->ids;
  if (app.sheet == SheetKind::Simplify) {
    in.simplified = simplify_preview(app).copies;
    in.tolerance = shape_forms(app).simplify.tolerance;
  }
  // The kinds are given in the same 8-bit form as `in.sheet`, so the two can be compared directly.
  const GhostSheets sheets{static_cast<std::uint8_t>(SheetKind::Offset), static_cast<std::uint8_t>(SheetKind::Simplify),
                           static_cast<std::uint8_t>(SheetKind::UpgradeCurves)};
  // The fonts are dereferenced on the next line, so until they are present no ghosts are drawn.
  if (!app.fonts) return;
  const auto& lines = ghost_lines(*app.ghost_cache, in, sheets, *app.fonts);
  paint_ghosts(painter, view, lines, in_force.accent);
}

}  // namespace tavelo::app::canvas
