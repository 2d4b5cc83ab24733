/*
 * Lays panels along the edges of a region, each cutting its strip from the space that earlier ones
 * left, with a central panel taking the remainder. That space lives in the context's memory under
 * the region's id, so the order of calls decides the layout and the central panel belongs last. An
 * edge panel settles its size, reserves places for its background, runs its contents, fills those
 * places and then stores the reduced space. Widths are persisted, while measured heights are kept
 * as temporary values for the next frame.
 */
#include "zorl/gui/panels.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "zorl/gui/memory_form.hpp"

namespace zorl::gui {

namespace {
namespace panel_detail {

// What a region's panels have left, for the pass it belongs to.
struct Rest {
  // Tells panel_rest whether the stored space is from the current pass. A stale one is ignored, so
  // nothing has to be cleared between passes.
  std::uint64_t pass = 0;
  Rect rest;
};

WidgetId rest_key(const Region& ui) { return ui.id().with("zorl_panel_rest"); }
// Keyed by the panel alone, so a panel needs the same id from frame to frame, and two panels
// sharing an id would share a width.
WidgetId width_key(WidgetId panel) { return panel.with("zorl_panel_width"); }
WidgetId height_key(WidgetId panel) { return panel.with("zorl_panel_height"); }

// Insets larger than the rect collapse it to zero size rather than turning it inside out: a width
// of 0..10 with 8 on the left and 6 on the right gives 8..8.
Rect inset(const Rect& r, const Insets& in) {
  Rect out{{r.min.x + in.left, r.min.y + in.top}, {r.max.x - in.right, r.max.y - in.bottom}};
  out.max.x = std::max(out.max.x, out.min.x);
  out.max.y = std::max(out.max.y, out.min.y);
  return out;
}

// Each panel's contents get ids of their own, whatever panels share the region.
std::string salt(WidgetId panel) { return "zorl_panel:" + panel.hex(); }

float finite_or(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// Reserves places for the background before the contents and fills them after, so a
// background sized by its contents still lies behind them.
struct Slots {
  std::vector<ShapeSlot> slots;
  Slots(const Painter& painter, std::size_t count) {
    slots.reserve(count);
    for (std::size_t i = 0; i < count; ++i) slots.push_back(painter.reserve());
  }
  // Runs the background against a separate recording and copies its shapes into the reserved
  // places in order. Shapes beyond the reserved count are dropped, so the count must cover all
  // that the background draws; places left over get a default shape. The clip a shape was recorded
  // with is not carried over.
  void fill(const Painter& painter, const Rect& panel, const PanelBackground& background) const {
    std::vector<Shape> shapes(slots.size());
    if (background) {
      RecordingPainter recording(painter.clip_rect());
      background(recording, panel);
      for (std::size_t i = 0; i < shapes.size() && i < recording.shapes().size(); ++i) shapes[i] = recording.shapes()[i].shape;
    }
    // The last place reserved is filled first: filling an earlier one may not move it.
    for (std::size_t i = slots.size(); i-- > 0;) painter.fill(slots[i], shapes[i]);
  }
};

void set_rest(Region& ui, const Rect& rest) {
  ui.ctx().memory().temp<Rest>(rest_key(ui)) = Rest{ui.ctx().pass(), rest};
}

}  // namespace panel_detail
}  // namespace

// Side panels start out resizable with a default width. Top and bottom panels are measured from
// their contents in show_edge_panel unless an exact size is set.
EdgePanel EdgePanel::on(PanelSide side, WidgetId id) {
  EdgePanel p;
  p.id = id;
  p.side = side;
  if (p.horizontal()) {
    p.resizable = true;
    p.default_size = panel_default_width;
    p.min_size = panel_min_width;
  } else {
    p.min_size = panel_min_height;
  }
  return p;
}

// The first panel of a pass finds no entry for that pass and so starts from the region's full
// rect.
Rect panel_rest(const Region& ui) {
  const auto* kept = ui.ctx().memory().find_temp<panel_detail::Rest>(panel_detail::rest_key(ui));
  if (kept != nullptr && kept->pass == ui.ctx().pass()) return kept->rest;
  return ui.max_rect();
}

// Empty until show_edge_panel has stored a width, which it does for resizable side panels without
// an exact size.
std::optional<float> kept_panel_width(const Context& ctx, WidgetId panel) {
  return persisted<float>(ctx.memory(), panel_detail::width_key(panel));
}

PanelShown show_edge_panel(Region& ui, const EdgePanel& panel, const Insets& insets, const PanelBackground& background,
                           const std::function<void(Region&)>& contents, std::size_t background_shapes) {
  Context& ctx = ui.ctx();
  const Rect rest = panel_rest(ui);
  const float least = std::max(panel_detail::finite_or(panel.min_size, 0.0f), 0.0f);
  PanelShown shown;

  // The size across the panel: fixed, kept, the default or the contents'.
  float size = 0;
  bool measured = false;
  if (panel.exact_size) {
    size = panel_detail::finite_or(*panel.exact_size, least);
  } else if (panel.resizable && panel.horizontal()) {
    size = kept_panel_width(ctx, panel.id).value_or(panel.default_size.value_or(least));
  } else if (panel.default_size && panel.horizontal()) {
    size = *panel.default_size;
  } else {
    measured = true;
  }
  // A fixed size is the caller's; anything else keeps the least size.
  size = panel.exact_size ? std::max(panel_detail::finite_or(size, 0.0f), 0.0f)
                          : std::max(panel_detail::finite_or(size, least), least);

  const float room = panel.horizontal() ? rest.width() : rest.height();
  const auto strip_of = [&](float s) {
    // A panel that wants 300 where 200 is left gets 200. The inner max keeps the upper bound from
    // falling below the lower one, which std::clamp requires.
    s = std::clamp(s, 0.0f, std::max(room, 0.0f));
    switch (panel.side) {
      case PanelSide::Left: return Rect{rest.min, {rest.min.x + s, rest.max.y}};
      case PanelSide::Right: return Rect{{rest.max.x - s, rest.min.y}, rest.max};
      case PanelSide::Top: return Rect{rest.min, {rest.max.x, rest.min.y + s}};
      case PanelSide::Bottom: return Rect{{rest.min.x, rest.max.y - s}, rest.max};
    }
    return rest;
  };

  // A grip dragged this frame moves the inner edge before anything is laid out.
  if (panel.resizable && panel.horizontal() && !panel.exact_size) {
    const Rect before = strip_of(size);
    const float edge = panel.side == PanelSide::Left ? before.max.x : before.min.x;
    // The grip straddles the inner edge, reaching the same distance into the panel and out of it.
    const Rect grip{{edge - panel_grip_radius, before.min.y}, {edge + panel_grip_radius, before.max.y}};
    shown.grip = ui.interact(panel.id.with("zorl_panel_grip"), grip, Sense::drags());
    if (shown.grip.dragged && shown.grip.drag_delta.x != 0) {
      // A right panel grows as its inner edge moves left, so a drag of -5 adds 5 to its width.
      const float moved = panel.side == PanelSide::Left ? shown.grip.drag_delta.x : -shown.grip.drag_delta.x;
      size = std::max(size + moved, least);
    }
    if (shown.grip.hovered || shown.grip.dragged) ctx.set_cursor(CursorIcon::ResizeHorizontal);
    // Writes only on a change, and an empty kept value counts as different, so the first frame
    // stores the starting width.
    if (kept_panel_width(ctx, panel.id) != size) persist(ctx.memory(), panel_detail::width_key(panel.id), size);
  }

  // Has to come before the contents run, since the position of the reserved places is what puts
  // the background behind them.
  const panel_detail::Slots slots(ui.painter(), background_shapes);
  Rect strip;
  if (measured) {
    // As tall as the contents, laid out from the panel's outer edge.
    const float fallback = ctx.memory().temp<float>(panel_detail::height_key(panel.id), least);
    const Rect room_rect = panel_detail::inset(strip_of(room), insets);
    Rect content_room = room_rect;
    if (panel.side == PanelSide::Bottom) {
      // With the bottom edge at 600, insets of 10 and a last height of 60, room_rect ends at 590
      // and the contents start at 550. When the height changes, their starting point follows on
      // the next frame.
      content_room.min.y = std::max(room_rect.max.y - std::max(fallback - insets.top - insets.bottom, 0.0f), room_rect.min.y);
    }
    float used_h = 0;
    {
      auto inner = ui.child_at(content_room, Layout::down(), panel_detail::salt(panel.id));
      // A child region does not clip to its own rect, so without this the contents could draw over
      // neighbouring panels.
      inner->narrow_clip(content_room);
      if (contents) contents(*inner);
      const Rect used = inner->used_rect();
      used_h = is_positive(used) || used.height() > 0 ? used.max.y - content_room.min.y : 0.0f;
    }
    // Contents 30 tall with insets of 5 above and below make a panel of 40, unless the least size
    // is larger.
    size = std::max(std::max(used_h, 0.0f) + insets.top + insets.bottom, least);
    ctx.memory().temp<float>(panel_detail::height_key(panel.id)) = size;
    strip = strip_of(size);
  } else {
    strip = strip_of(size);
    const Rect content = panel_detail::inset(strip, insets);
    auto inner = ui.child_at(content, Layout::down(), panel_detail::salt(panel.id));
    inner->narrow_clip(content);
    if (contents) contents(*inner);
  }
  slots.fill(ui.painter(), strip, background);
  shown.rect = strip;

  if (panel.show_separator) {
    const Stroke line = shown.grip.dragged ? ui.style().visuals.widgets.active.fg_stroke
                        : shown.grip.hovered ? ui.style().visuals.widgets.hovered.fg_stroke
                                             : ui.style().visuals.widgets.noninteractive.bg_stroke;
    switch (panel.side) {
      case PanelSide::Left: ui.painter().line({{strip.max.x, strip.min.y}, strip.max}, line); break;
      case PanelSide::Right: ui.painter().line({strip.min, {strip.min.x, strip.max.y}}, line); break;
      case PanelSide::Top: ui.painter().line({{strip.min.x, strip.max.y}, strip.max}, line); break;
      case PanelSide::Bottom: ui.painter().line({strip.min, {strip.max.x, strip.min.y}}, line); break;
    }
  }

  Rect left = rest;
  // Extra space kept free beyond the inner edge. A left panel ending at 200 with a reach of 8 lets
  // the next one start at 208, but no further than the far edge of the remaining space, so that
  // space is not inverted.
  const float reach = std::max(panel_detail::finite_or(panel.inner_reach, 0.0f), 0.0f);
  switch (panel.side) {
    case PanelSide::Left: left.min.x = std::min(strip.max.x + reach, rest.max.x); break;
    case PanelSide::Right: left.max.x = std::max(strip.min.x - reach, rest.min.x); break;
    case PanelSide::Top: left.min.y = std::min(strip.max.y + reach, rest.max.y); break;
    case PanelSide::Bottom: left.max.y = std::max(strip.min.y - reach, rest.min.y); break;
  }
  panel_detail::set_rest(ui, left);
  return shown;
}

// Fills all the remaining space whatever its contents need, so no size is measured or kept.
Rect show_central_panel(Region& ui, WidgetId id, const Insets& insets, const PanelBackground& background,
                        const std::function<void(Region&)>& contents, std::size_t background_shapes) {
  const Rect rest = panel_rest(ui);
  const panel_detail::Slots slots(ui.painter(), background_shapes);
  {
    const Rect content = panel_detail::inset(rest, insets);
    auto inner = ui.child_at(content, Layout::down(), panel_detail::salt(id));
    inner->narrow_clip(content);
    if (contents) contents(*inner);
  }
  slots.fill(ui.painter(), rest, background);
  // Leaves an empty rect at the far corner, so an edge panel shown later in the same pass has no
  // room.
  panel_detail::set_rest(ui, Rect{rest.max, rest.max});
  return rest;
}

}  // namespace zorl::gui
