// Rulers and guides: the rulers' drag-out widgets, each guide's knob and line with their
// hints, keys and drags, the guide lines, the toolkit's ruler bands and the knobs on them.
#include <string>
#include <vector>

#include "app/canvas/layers.hpp"
#include "app/canvas/paint.hpp"
#include "app/state/canvas/canvas_state.hpp"
#include "app/state/canvas/guide_rules.hpp"
#include "app/state/documents/edit_ops.hpp"
#include "zorl/gui/painter.hpp"
#include "app/state/canvas/arrange.hpp"

namespace tavelo::app::canvas {

namespace {
namespace guides_detail {

constexpr std::string_view top_label = "Top ruler, drag a guide out of it";
constexpr std::string_view left_label = "Left ruler, drag a guide out of it";
constexpr Color shadow{0, 0, 0, 60};
constexpr Color knob_edge{21, 26, 36, 255};

// A guide's knob set aside during the loop, to be painted once the ruler bands are down.
struct Knob {
  Rect rect;
  bool vertical = false;
  bool hot = false;
  bool focused = false;
};

// Joins two sources for `guide_drag`: the widget's own drag and pointer, and the canvas's mouse
// buttons and command key.
GuidePointer pointer_of(const KnobInput& in, const CanvasInput& frame) {
  GuidePointer p;
  p.dragged = in.dragged;
  p.drag_stopped = in.drag_stopped;
  p.pointer = in.pointer;
  // A widget that still reports its drag or its press has its button down.
  p.button_down = in.dragged || in.pressed || frame.primary().down || frame.secondary().down || frame.middle().down;
  p.command = frame.command();
  return p;
}

// Matches by position in the list, so it holds only as long as the dragged guide keeps its index.
bool dragging(const App& app, std::size_t index) {
  if (!app.front.drag) return false;
  const auto* g = std::get_if<Drag::MoveGuide>(&app.front.drag->what);
  return g != nullptr && g->index == index;
}

Vec2 v(ScreenPt p) { return {p.x, p.y}; }

// Draws a triangle pointing from the ruler into the canvas: down for a vertical guide, right for a
// horizontal one. A vertical guide's knob centred at (100, 10) has its base at y = 6 from x = 95
// to 105 and its tip at (100, 16).
void paint_knob(const gui::Painter& painter, const Knob& k, const zorl::theme::Tokens& tokens) {
  const float cx = (k.rect.min_x + k.rect.max_x) * 0.5f;
  const float cy = (k.rect.min_y + k.rect.max_y) * 0.5f;
  std::vector<Vec2> tri;
  if (k.vertical) {
    tri = {{cx - 5, cy - 4}, {cx + 5, cy - 4}, {cx, cy + 6}};
  } else {
    tri = {{cx - 4, cy - 5}, {cx - 4, cy + 5}, {cx + 6, cy}};
  }
  gui::shape::Path path;
  path.points = std::move(tri);
  path.closed = true;
  path.fill = k.hot ? tokens.sheet_ink : faded(tokens.sheet_ink, 0.75);
  path.stroke = {1.0f, knob_edge};
  painter.add(gui::Shape{std::move(path)});
  if (k.focused) painter.circle_stroke({cx, cy}, 9.0f, {2.0f, tokens.accent});
}

}  // namespace guides_detail
}  // namespace

void rulers_and_guides(const LayerFrame& f) {
  using namespace guides_detail;
  App& app = f.app;
  Doc& d = app.front;
  const Rect canvas = app.canvas_rect;
  const bool rulers = app.show_rulers;
  const bool locked = d.design.guides_locked;
  const production::Units units = app.library.units;
  const bool inches = units == production::Units::Inches;
  const Rect top = top_band(canvas);
  const Rect left = left_band(canvas);
  const std::optional<ScreenPt> latest = f.input.pointer;
  std::vector<Knob> knobs;

  // With guides hidden there are no widgets, lines or knobs, but the ruler bands at the end are
  // still painted.
  if (app.library.show_guides.value) {
    // Pulling a new guide out of a ruler.
    if (rulers && !locked && !d.sewout.held) {
      for (const bool from_top : {true, false}) {
        KnobRequest wanted;
        wanted.id = "guides from";
        wanted.index = from_top ? 0 : 1;
        wanted.area = from_top ? top : left;
        wanted.name = from_top ? top_label : left_label;
        wanted.sense = KnobSense::Band;
        const KnobInput in = f.surface.knob(wanted);
        if (in.hovered && !d.drag) app.canvas_hint = ruler_hint(from_top);
        if (in.drag_started && in.pointer) (void)pull_guide(app, from_top, *in.pointer, f.view);
        guide_drag(app, pointer_of(in, f.input), f.view, top, left, latest);
      }
    }

    // Deleting and opening the sheet are only noted in the loop and done after it, as erasing a
    // guide midway would shift the indices that the later widgets use. If several guides ask, the
    // last one wins.
    std::optional<std::size_t> remove;
    std::optional<std::size_t> sheet;
    // Counted after the ruler drags, so a guide they added or removed is already accounted for.
    const std::size_t count = d.design.guides.size();
    for (std::size_t i = 0; i < count; ++i) {
      // A copy, not a reference: the drags below may move or erase the entry, and this value is
      // needed afterwards as the state before the input.
      const design::Guide g = d.design.guides[i];
      const GuidePlace place = guide_place(g, f.view, canvas, rulers);
      if (off_canvas(place, canvas)) continue;
      const std::string name = guide_name(inches, g.at, g.down);

      KnobRequest wanted;
      wanted.id = "guide knob";
      wanted.index = static_cast<std::int64_t>(i);
      wanted.centre = {(place.knob.min_x + place.knob.max_x) * 0.5f, (place.knob.min_y + place.knob.max_y) * 0.5f};
      wanted.size = ruler_band;
      wanted.area = place.knob;
      wanted.name = name;
      wanted.value = place_text(units, g.at);
      const KnobInput knob = f.surface.knob(wanted);

      KnobInput line;
      // The line can be grabbed only with the Select tool, so it takes no clicks from the others;
      // the knob is offered with every tool. Otherwise `line` stays default-constructed and still
      // passes through the loop below.
      if (app.tool == Tool::Select && !locked) {
        KnobRequest band;
        band.id = "guide line";
        band.index = static_cast<std::int64_t>(i);
        band.area = place.band;
        band.sense = KnobSense::Line;
        line = f.surface.knob(band);
      }

      const KnobInput* const both[] = {&knob, &line};
      for (const KnobInput* in : both) {
        if (in->hovered && !d.drag) {
          f.surface.set_cursor(g.down ? Cursor::ResizeLeftRight : Cursor::ResizeUpDown);
          app.canvas_hint = guide_hint(name, locked);
        }
        // The drag records the guide as it stood before moving. Locking stops only this step: the
        // hint and the double-click still work.
        if (in->drag_started && !locked) d.drag = Drag{Drag::MoveGuide{i, g}};
        if (in->double_clicked) sheet = i;
        guide_drag(app, pointer_of(*in, f.input), f.view, top, left, latest);
      }

      // A drop on its ruler removed this guide: the later ones moved up and have had
      // their widgets' ids this frame, so they wait for the next frame.
      if (d.design.guides.size() != count) break;

      if (knob.focused) {
        if (!locked) {
          const ArrowKeys keys{knob.left, knob.right, knob.up, knob.down, knob.shift()};
          // Starts from the stored guide, which a drag may have moved this frame, not from the
          // copy. An unchanged position is skipped, so the document is not marked changed for
          // nothing.
          if (const auto to = nudged(d.design.guides[i], keys); to && *to != d.design.guides[i].at) {
            d.design.guides[i].at = *to;
            app.mark_changed();
            canvas_state(app).flash_note = std::pair{guide_name(inches, *to, g.down), std::optional<double>{}};
          }
          if (knob.delete_key) remove = i;
        }
        // Outside the lock test, so Enter opens the sheet for a locked guide too.
        if (knob.enter) sheet = i;
      }

      const design::Guide now = d.design.guides[i];
      // The place is worked out again only if the guide moved this frame, so its line follows the
      // pointer or the keys without a frame's delay.
      const GuidePlace drawn = now == g ? place : guide_place(now, f.view, canvas, rulers);
      const bool dragged = dragging(app, i);
      const bool hot = dragged || knob.hovered || knob.focused || line.hovered;
      // The shadow goes first and is 1.5 points wider than the line, 2.5 under 1 or 3.5 under 2,
      // which leaves 0.75 points showing on each side.
      f.painter.add(gui::Shape{gui::shape::Segment{v(drawn.from), v(drawn.to), {hot ? 3.5f : 2.5f, shadow}}});
      f.painter.add(gui::Shape{gui::shape::Segment{v(drawn.from), v(drawn.to), {hot ? 2.0f : 1.0f, f.tokens.sheet_ink}}});
      if (dragged) {
        widget_label(f.surface.context(), f.painter, drawn.from.x + 8.0f, drawn.from.y + 8.0f, place_text(units, now.at),
                     f.tokens);
      }
      if (rulers) knobs.push_back({drawn.knob, now.down, hot, knob.focused});
    }

    if (remove) remove_guide(app, *remove);
    // The index is tested again because the removal may have shortened the list: with three
    // guides, one removed and index 2 noted, 2 < 2 fails and no sheet opens.
    if (sheet && *sheet < d.design.guides.size()) {
      const design::Guide& g = d.design.guides[*sheet];
      app.guide_sheet = App::GuideSheetRequest{*sheet, g.down, g.at};
    }
  }

  // The bands come after the guide lines and cover their ends, and the knobs come last so that
  // they stay visible on the bands. An empty selection is passed as none, so nothing is marked on
  // the rulers.
  if (rulers) {
    const geom::BBox box = selection_bbox(app);
    f.surface.rulers(d.camera, inches ? zorl::canvas::rulers::RulerUnit::inches()
                                      : zorl::canvas::rulers::RulerUnit::millimetres(),
                     box.is_empty() ? std::nullopt : std::optional<geom::BBox>{box});
    for (const Knob& k : knobs) paint_knob(f.painter, k, f.tokens);
  }
}

}  // namespace tavelo::app::canvas
