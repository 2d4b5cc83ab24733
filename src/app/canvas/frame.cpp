/*
 * Drives one canvas frame for the front document. The camera is settled first by the panel shift,
 * the fits and navigation, then frozen into one `View` that the layers from the hoop to the
 * readouts share. Layers are painted from the hoop upwards, and pointer tools run after the
 * previews but before the marks. What must last between frames sits in `canvas_state`: the
 * widget's id, the last canvas centre and window size, and a running fit request. The small
 * functions above `frame` hold the arithmetic and change no state, so they can be checked on plain
 * values.
 */
#include "app/canvas/frame.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/canvas/field.hpp"
#include "app/canvas/layers.hpp"
#include "app/canvas/stitch_mesh.hpp"
#include "app/state/canvas/canvas_state.hpp"
#include "app/state/shapes/shape_edits.hpp"
#include "ui/look.hpp"
#include "zorl/gui/geometry.hpp"
#include "zorl/theme/tokens.hpp"
#include "app/state/canvas/array_copies.hpp"

namespace tavelo::app::canvas {

namespace {
namespace frame_detail {

zorl::canvas::Box box_of(const Rect& r) { return {{r.min_x, r.min_y}, {r.max_x, r.max_y}}; }
zorl::canvas::Box box_of(const geom::BBox& b) { return {{b.min.x, b.min.y}, {b.max.x, b.max.y}}; }

// The tools whose clicks place points, over which the snap grid shows.
bool places_points(Tool tool) {
  return tool == Tool::Points || tool == Tool::Run || tool == Tool::Satin || tool == Tool::Fill || tool == Tool::Shape;
}

// The built-in dark theme's tokens: the tension block and the trim pins take its colours
// whatever theme is in force, as hardware reads the same on every canvas colour.
const zorl::theme::Tokens& denim() { return ui::kit::look::classic()[0]; }

}  // namespace frame_detail
}  // namespace

geom::BBox open_box(const geom::BBox& design_box, double hoop_width, double hoop_height) {
  double w = hoop_width;
  double h = hoop_height;
  // Only the width decides whether the design counts, so a tall column of stitches under 1 mm wide
  // opens on the hoop alone.
  if (!design_box.is_empty() && design_box.width() >= 1.0) {
    const double far_x = std::fmax(std::fabs(design_box.min.x), std::fabs(design_box.max.x));
    const double far_y = std::fmax(std::fabs(design_box.min.y), std::fabs(design_box.max.y));
    // The box is symmetric about the origin, so the farther side counts twice. A 100 mm hoop with
    // a design from x = -20 to 70 gives 2 × max(50, 70) = 140, that is -70 to 70.
    w = 2.0 * std::fmax(hoop_width / 2.0, far_x);
    h = 2.0 * std::fmax(hoop_height / 2.0, far_y);
  }
  geom::BBox out;
  out.include({-w / 2.0, -h / 2.0});
  out.include({w / 2.0, h / 2.0});
  return out;
}

Rect fit_target(const Rect& canvas, std::optional<Rect> array_sheet) {
  Rect target = canvas;
  if (array_sheet && !array_sheet->is_empty()) {
    const float top = array_sheet->max_y + 12.0f;
    // On a canvas from y = 0 to 800, a sheet ending at 600 puts the top at 612 and leaves 188
    // points, so the fit uses that strip. A sheet ending at 690 leaves 98, too few, and the whole
    // canvas is used.
    if (canvas.max_y - top >= 120.0f) target.min_y = top;
  }
  return target;
}

zorl::canvas::Point compensation(const std::optional<CanvasState::CanvasFrame>& before, ScreenPt content, ScreenPt centre) {
  // The sizes are compared exactly, so a frame in which the window is resized gets no shift even
  // if a panel moved as well.
  if (!before || before->width != content.x || before->height != content.y) return {0.0, 0.0};
  return {static_cast<double>(centre.x) - static_cast<double>(before->centre_x), static_cast<double>(centre.y) - static_cast<double>(before->centre_y)};
}

void frame(App& app, Surface& surface, std::vector<std::string_view>* log) {
  std::size_t next = 0;
  // Steps the index even without a log. The calls in `frame` must match `phase_names` in number
  // and order, or the log gives wrong names or reads past the array.
  const auto phase = [&] {
    if (log != nullptr) log->push_back(phase_names[next]);
    ++next;
  };
  Doc& d = app.front;

  phase();  // keys
  // The id is the previous frame's, since this frame's widget is not allocated yet. On the first
  // frame there is none and no keys are dropped.
  if (canvas_state(app).canvas_id) {
    const auto f = surface.focused();
    if (f && *f == *canvas_state(app).canvas_id) surface.drop_enter_and_space();
  }

  phase();  // allocate
  const Allocation a = surface.allocate();
  canvas_state(app).canvas_id = a.id;

  phase();  // focus
  // The request is cleared as it is read and set again only while another widget has the keyboard
  // and the Points tool is active. With any other tool it lapses.
  if (std::exchange(canvas_state(app).focus_canvas, false)) {
    const auto f = surface.focused();
    if (f && *f != a.id) {
      // Another widget keeps the keyboard; the request waits until it lets go.
      canvas_state(app).focus_canvas = app.tool == Tool::Points;
    } else if (!f && app.tool == Tool::Points) {
      surface.take_focus(a.id);
    }
  }

  phase();  // focus lock
  if (const auto f = surface.focused(); f && *f == a.id) surface.lock_arrows(a.id);

  phase();  // access
  surface.describe(a.id, "Design canvas", a.enabled,
                   app.tool == Tool::Points ? stop_description(app) : std::optional<std::string>{});

  phase();  // compensate
  const ScreenPt content = surface.content_size();
  const ScreenPt centre{(a.rect.min_x + a.rect.max_x) * 0.5f, (a.rect.min_y + a.rect.max_y) * 0.5f};
  const zorl::canvas::Point shift = compensation(canvas_state(app).canvas_frame, content, centre);
  // A canvas centre that moves from x = 500 to 600 gives a shift of 100, which is taken off the
  // pan to cancel the move.
  d.camera.pan.x -= shift.x;
  d.camera.pan.y -= shift.y;
  // Stored only after the shift is worked out, because `compensation` needs the previous frame's
  // values.
  canvas_state(app).canvas_frame = CanvasState::CanvasFrame{content.x, content.y, centre.x, centre.y};
  app.canvas_rect = a.rect;
  const zorl::canvas::Box screen = frame_detail::box_of(a.rect);

  phase();  // fit on open
  if (d.fit_view) {
    const geom::BBox box = open_box(d.design.bbox(), d.design.hoop.width, d.design.hoop.height);
    if (d.camera.fit_in(screen, screen, frame_detail::box_of(box), open_fit)) d.camera.pan.y += 8.0;
    // Cleared whether or not the fit succeeded, so the opening fit is tried once and later frames
    // leave the person's view alone.
    d.fit_view = false;
  }

  phase();  // fit
  if (canvas_state(app).fit_request) {
    CanvasState::FitRequest& r = *canvas_state(app).fit_request;
    std::optional<Rect> sheet;
    // `dialog_rect` carries the kind of sheet it belongs to. Checking it keeps the rect of another
    // sheet from shaping this fit.
    if (app.sheet == SheetKind::Array && app.dialog_rect.first == static_cast<std::uint8_t>(SheetKind::Array)) {
      sheet = app.dialog_rect.second;
    }
    const Rect target = fit_target(a.rect, sheet);
    if (r.min.x <= r.max.x) {
      (void)d.camera.fit_in(screen, frame_detail::box_of(target), {{r.min.x, r.min.y}, {r.max.x, r.max.y}},
                            request_fit);
    }
    // A request starting at 3 is applied on three frames, and 0 or 1 still gives one. Each pass
    // works out the target afresh, so a sheet rect that arrives late is still used.
    if (r.frames_left >= 2) {
      --r.frames_left;
    } else {
      canvas_state(app).fit_request.reset();
    }
  }

  phase();  // navigate
  canvas_state(app).nav_flags = surface.navigate(d.camera, NavRequest{app.navigation, app.tool == Tool::Pan, true, true});
  // A pan takes the document's single drag slot only when it is free, and its end clears the slot
  // only if a pan is in it, so a tool's drag is never overwritten or dropped here.
  const bool pan_in_slot = d.drag && std::holds_alternative<Drag::Pan>(d.drag->what);
  if (canvas_state(app).nav_flags.panning && !d.drag) {
    d.drag = Drag{Drag::Pan{}};
  } else if (!canvas_state(app).nav_flags.panning && pan_in_slot) {
    d.drag.reset();
  }

  phase();  // view
  // Must follow the fits and navigation, which change the camera; a view taken earlier would draw
  // the layers one step behind.
  const View view = View::of(d.camera, a.rect);

  phase();  // glyphs
  glyph_phase(app);

  phase();  // painter
  const gui::Rect canvas_rect{{a.rect.min_x, a.rect.min_y}, {a.rect.max_x, a.rect.max_y}};
  const gui::Painter painter = surface.painter().narrowed(canvas_rect);
  const zorl::theme::Tokens tokens = zorl::theme::Tokens::get();

  phase();  // hoop
  HoopScene scene;
  scene.hoop = d.design.hoop;
  scene.fabric = Color{d.design.fabric.r, d.design.fabric.g, d.design.fabric.b, 255};
  scene.wooden = !app.hide_hoop_wood;
  scene.grid.grid = app.show_grid;
  scene.grid.snap_grid = app.snap && (frame_detail::places_points(app.tool) || d.point_pick.has_value());
  scene.tension_block = frame_detail::denim().accent;
  paint_hoop(surface.context(), painter, view, scene, tokens);

  phase();  // artwork
  if (d.artwork_texture && d.design.backdrop) {
    Artwork art;
    art.texture = surface.texture(*d.artwork_texture);
    if (d.artwork) {
      art.width_px = static_cast<float>(d.artwork->width());
      art.height_px = static_cast<float>(d.artwork->height());
    }
    paint_backdrop(painter, view, *d.design.backdrop, art);
  }

  phase();  // stitches
  paint_stitch_layer(app, surface.context(), painter, view, tokens, frame_detail::denim());

  phase();  // roles
  paint_role_layer(app, painter, view, tokens);

  phase();  // overlay
  std::optional<ScreenPt> hover;
  if (a.input.hovered && a.input.pointer) hover = a.input.pointer;
  // `LayerFrame` refers to the locals above, so no layer may keep it beyond this call.
  const LayerFrame layer{app, surface, painter, view, tokens, a.input, hover};
  paint_objects_overlay(layer);

  phase();  // previews
  paint_combs(layer);
  paint_ghost_layer(app, painter, view, tokens);
  paint_array_preview(layer);
  paint_tool_previews(layer);

  phase();  // routing
  // Edits made here come after the overlay and previews are painted, so those show them on the
  // next frame, while the marks, guides and readouts below already read the new state.
  route_pointer(layer);
  direction_handle(layer);
  offset_knob(layer);

  phase();  // marks
  paint_marks(layer);
  rulers_and_guides(layer);
  readouts_and_areas(layer);
}

}  // namespace tavelo::app::canvas
