// Readouts and floating areas: the empty state, the layout readout or the tool help line
// at the top, the sew-out readout near the bottom, the view and zoom pills, the bar of
// actions beside the selection and the drop hint.
#include <string>

#include "app/canvas/layers.hpp"
#include "app/canvas/paint.hpp"
#include "app/state/canvas/area_rules.hpp"
#include "app/state/canvas/bar_place.hpp"
#include "app/state/canvas/canvas_state.hpp"
#include "app/state/canvas/help_line.hpp"
#include "app/state/canvas/readout_rules.hpp"
#include "zorl/gui/painter.hpp"
#include "zorl/gui/text.hpp"
#include "ops/snapping.hpp"

namespace tavelo::app::canvas {

namespace {
namespace readouts_detail {

// The glyph of the drop icon in the look's icon font.
constexpr std::string_view drop_glyph = "\xee\x8b\x8a";  // U+E2CA
constexpr std::string_view icon_family = "zorl-icons";

// A canvas pill around `text`: its top at `top`, or its centre at `centre_y` when given.
Rect paint_pill(const LayerFrame& f, const std::string& text, float top, std::optional<float> centre_y = {}) {
  const Rect c = f.app.canvas_rect;
  gui::TextFormat format{gui::FontId{12.5f, ""}};
  format.wrap_width = pill_wrap(c.width());
  const auto galley = gui::layout(f.surface.context(), text, format);
  const Vec2 size = galley->size();
  const float cx = (c.min_x + c.max_x) * 0.5f;
  if (centre_y) top = *centre_y - (size.y + 14.0f) * 0.5f;
  const Rect pill = pill_rect(cx, top, size.x, size.y);
  const gui::Rect r{{pill.min_x, pill.min_y}, {pill.max_x, pill.max_y}};
  f.painter.rect_filled(r, gui::CornerRadii::same(13), faded(f.tokens.panel, 0.95));
  f.painter.rect_stroke(r, gui::CornerRadii::same(13), {1.0f, f.tokens.border}, gui::StrokeKind::Middle);
  f.painter.text({pill.min_x + 14.0f, pill.min_y + 7.0f}, galley, f.tokens.text);
  return pill;
}

void paint_drop_hint(const LayerFrame& f) {
  const Rect c = f.app.canvas_rect;
  const gui::Rect inset{{c.min_x + 10.0f, c.min_y + 10.0f}, {c.max_x - 10.0f, c.max_y - 10.0f}};
  f.painter.rect_filled(inset, gui::CornerRadii::same(16), faded(f.tokens.field, 0.8));
  f.painter.rect_stroke(inset, gui::CornerRadii::same(16), {2.0f, f.tokens.accent}, gui::StrokeKind::Middle);
  const float cx = (c.min_x + c.max_x) * 0.5f;
  const float cy = (c.min_y + c.max_y) * 0.5f;
  const auto icon = gui::layout(f.surface.context(), drop_glyph, gui::TextFormat{gui::FontId{34.0f, std::string(icon_family)}});
  f.painter.text({cx - icon->size().x * 0.5f, cy - 14.0f - icon->size().y * 0.5f}, icon, f.tokens.accent);
  const auto text = gui::layout(f.surface.context(),
                                "Drop artwork (PNG, JPG, SVG), a .tavel design, or a DST/PES/JEF file to edit",
                                gui::TextFormat{gui::FontId{12.5f, "ui-semibold"}});
  f.painter.text({cx - text->size().x * 0.5f, cy + 20.0f - text->size().y * 0.5f}, text, f.tokens.text);
}

}  // namespace readouts_detail
}  // namespace

void readouts_and_areas(const LayerFrame& f) {
  using namespace readouts_detail;
  App& app = f.app;
  const Doc& d = app.front;
  const Rect c = app.canvas_rect;
  const double now = f.input.time;

  if (empty_state_shown(app)) {
    const auto last = f.surface.area_last_rect(FloatArea::EmptyState);
    const std::optional<ScreenPt> size =
        last && !last->is_empty() ? std::optional<ScreenPt>(ScreenPt{last->width(), last->height()}) : std::nullopt;
    (void)f.surface.floating_area(FloatArea::EmptyState, card_centre(f.view.s({0.0, 0.0}), size, c), {0.5f, 0.5f},
                                  false);
  }

  const float top = pill_top(c, app.show_rulers);
  if (app.tool == Tool::Select && !d.selection.empty()) {
    if (const auto text = layout_readout(app, canvas_state(app).hover_gaps, now)) {
      const Rect pill = paint_pill(f, *text, top);
      KnobRequest node;
      node.id = "layout readout";
      node.area = pill;
      node.name = *text;
      node.sense = KnobSense::Label;
      (void)f.surface.knob(node);
      f.surface.request_repaint_after(readout_repaint);
    }
  } else if (const auto help = help_text(help_facts(app))) {
    (void)paint_pill(f, *help, top);
  }

  if (d.sewout.held) {
    (void)paint_pill(f, sewout_readout(d.plan, d.design, d.sewout.position), 0.0f, c.max_y - 72.0f);
  }

  const auto zoom_pill = f.surface.area_last_rect(FloatArea::ZoomPill);
  const std::optional<float> zoom_width = zoom_pill ? std::optional<float>{zoom_pill->width()} : std::nullopt;
  (void)f.surface.floating_area(FloatArea::ViewPill, {c.min_x + 14.0f, c.max_y - 14.0f}, {0.0f, 1.0f},
                                view_pill_compact(c.width(), zoom_width));
  (void)f.surface.floating_area(FloatArea::ZoomPill, {c.max_x - 14.0f, c.max_y - 14.0f}, {1.0f, 1.0f}, false);

  BarFacts facts = bar_facts(app, f.view);
  if (const auto last = f.surface.area_last_rect(FloatArea::SelectionBar)) facts.width = last->width();
  if (const BarPlace bar = selection_bar_place(facts); bar.shown) {
    (void)f.surface.floating_area(FloatArea::SelectionBar, bar.at, bar.pivot, false);
  }

  // GLFW 3.3 on Linux reports files only once they are dropped, so this shows only where
  // the window learns of files while they are dragged over it.
  if (f.surface.files_hovering()) paint_drop_hint(f);
}

}  // namespace tavelo::app::canvas
