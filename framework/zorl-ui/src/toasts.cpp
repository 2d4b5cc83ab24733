/*
 * Lays out toasts as a stack of cards growing upwards from the bottom of an area and reports what
 * was clicked on each. Footers register their rectangles for the current pass, and the stack is
 * lifted clear of those and of the ones from the pass before. Each card is then built from a
 * status mark, a message, an optional close button with a countdown ring, and a row of buttons.
 * Closing is only reported in the result; the list of toasts is left as it was.
 */
#include "zorl/ui/toasts.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "zorl/gui/layers.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/look/fonts.hpp"
#include "zorl/look/glyphs.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/actions.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/ui_text.hpp"

namespace zorl::ui::toast {

namespace {
namespace toast_detail {

namespace m = theme::measure;

// The gap between toasts and from the area's edges, and the clearance above a footer.
constexpr float gap = 7;

float text_28(const theme::Tokens& t) { return t.size_16; }

// The clamp comes before the cast because converting an out-of-range float to an integer is
// undefined: 200 becomes 127. NaN and infinity give 0.
std::int8_t whole_margin(float v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<std::int8_t>(std::clamp(std::round(v), -128.0f, 127.0f));
}

std::string name_of(std::string_view key) { return "toast:" + std::string(key); }

void status_mark(Region& ui, const theme::Tokens& t, ToastKind kind) {
  const Response slot = ui.allocate({text_28(t) - m::space_6(t), m::space_16(t)}, gui::Sense::hover());
  const Vec2 c = gui::centre_of(slot.rect);
  if (kind == ToastKind::Busy) {
    const double time = ui.ctx().time();
    std::vector<Vec2> points;
    points.reserve(25);
    const float r = m::space_6(t);
    for (int i = 0; i <= 24; ++i) {
      // The 25 points span three quarters of a circle. The start angle advances 4 radians a
      // second, about one turn every 1.6 seconds.
      const double a = 4.0 * time + static_cast<double>(i) * (1.5 * std::numbers::pi) / 24.0;
      points.push_back({c.x + r * static_cast<float>(std::cos(a)), c.y + r * static_cast<float>(std::sin(a))});
    }
    ui.painter().line(std::move(points), gui::Stroke{1.5f, t.form_primary});
    // The spinner only turns while frames keep coming.
    ui.ctx().request_repaint();
  } else {
    ui.painter().circle_filled(c, m::space_4(t), kind == ToastKind::Error ? t.error : t.accent);
  }
}

void message(Region& row, const theme::Tokens& t, const Toast& toast, float width) {
  gui::TextFormat format;
  format.font = gui::FontId{t.size_07, std::string(look::fonts::medium_key)};
  format.wrap_width = width;
  const auto galley = gui::layout(row.ctx(), toast.text, format);
  // Takes the full width even for short text, while the height follows the wrapped lines.
  const Response r = row.allocate({width, galley->size().y}, gui::Sense::hover());
  row.painter().text(r.rect.min, galley, t.form_ink);
  gui::AccessNode& node = row.ctx().publish_node(r.id, gui::Role::Label);
  node.label = std::string(toast.text);
  node.live = gui::Live::Polite;
}

}  // namespace toast_detail
}  // namespace

WidgetId Footers::key() { return WidgetId::named("zorl_toast_footers"); }

void Footers::roll(std::uint64_t to) {
  if (to == frame) return;
  // Only the directly preceding frame is kept: going from 7 to 8 moves the rectangles of 7 into
  // `before`, going from 7 to 9 drops them. The test for the maximum stops max + 1 from wrapping
  // to 0 and passing as the next frame.
  if (frame != std::numeric_limits<std::uint64_t>::max() && to == frame + 1) {
    before = std::move(now);
  } else {
    before.clear();
  }
  now.clear();
  frame = to;
}

// Gives the share of time left: 2 seconds into a 5-second toast it is 0.6. A zero duration makes
// the division non-finite and yields 1, a full ring, and a `now` before `shown_at` is clamped to 1
// as well.
float countdown_left(double shown_at, double now, double duration) {
  const double x = 1.0 - (now - shown_at) / duration;
  if (!std::isfinite(x)) return 1.0f;
  return static_cast<float>(std::clamp(x, 0.0, 1.0));
}

std::vector<Vec2> countdown_arc(Vec2 centre, float radius, std::optional<float> left) {
  if (!left || !std::isfinite(*left)) return {};
  const float l = std::clamp(*left, 0.0f, 1.0f);
  if (l == 0.0f || !std::isfinite(radius) || radius <= 0) return {};
  // Up to 48 segments make a full ring, fewer a shorter one: 0.5 gives 24 segments and 25 points.
  // A result that isn't empty therefore has at least two points. The arc starts at the top and
  // runs clockwise.
  const auto n = std::max(1, static_cast<int>(std::ceil(l * 48.0f)));
  std::vector<Vec2> points;
  points.reserve(static_cast<std::size_t>(n) + 1);
  for (int i = 0; i <= n; ++i) {
    const double b = static_cast<double>(l) * 2.0 * std::numbers::pi * i / n - std::numbers::pi / 2.0;
    points.push_back({centre.x + radius * static_cast<float>(std::cos(b)),
                      centre.y + radius * static_cast<float>(std::sin(b))});
  }
  return points;
}

void note_footer(gui::Context& ctx, const Rect& rect) {
  Footers& f = ctx.memory().temp<Footers>(Footers::key());
  // Must come before the push, or the rectangle would join an older frame's list.
  f.roll(ctx.pass());
  f.now.push_back(rect);
}

// Includes the previous frame's rectangles so that a footer noted later in this frame than the
// toasts is still avoided. One that has gone keeps its place for one more frame, and a footer
// noted in both appears twice, which does no harm to the search for the highest top.
std::vector<Rect> footers(gui::Context& ctx, std::uint64_t frame) {
  Footers& f = ctx.memory().temp<Footers>(Footers::key());
  f.roll(frame);
  std::vector<Rect> out = f.now;
  out.insert(out.end(), f.before.begin(), f.before.end());
  return out;
}

// Returns the highest top edge among the footers that `rect` touches once they are grown by
// `margin` on each side, or nothing. The comparisons are inclusive, so a gap of exactly `margin`
// still counts as touching.
std::optional<float> off_footers(const Rect& rect, std::span<const Rect> footers, float margin) {
  std::optional<float> top;
  for (const Rect& f : footers) {
    if (std::isnan(f.min.y)) continue;
    const bool touches = rect.max.y >= f.min.y - margin && rect.max.x >= f.min.x - margin &&
                         rect.min.x <= f.max.x + margin && rect.min.y <= f.max.y + margin;
    if (touches && (!top || f.min.y < *top)) top = f.min.y;
  }
  return top;
}

bool close_button(Region& ui, const Rect& rect, const Toast& toast) {
  namespace m = theme::measure;
  const theme::Tokens t = theme::Tokens::get();
  gui::Context& ctx = ui.ctx();
  // The id comes from the toast's key, so keys must differ between toasts for their buttons to be
  // told apart.
  const WidgetId id = ui.id().with("zorl_toast_close").with(toast.key);
  const Response r = ui.interact(id, gui::intersect(rect, ui.clip_rect()), gui::Sense::clicks());
  const Vec2 c = gui::centre_of(rect);
  const float radius = std::min(rect.width(), rect.height()) / 2;
  gui::Painter p = ui.painter();
  if (r.hovered || r.has_focus) p.circle_filled(c, radius, t.hover);
  if (r.has_focus) p.circle_stroke(c, radius + m::space_2(t), gui::Stroke{1, t.form_primary});
  // Pulled in by half the 1.5 stroke so that the ring's outer edge meets the edge of the circle.
  auto arc = countdown_arc(c, radius - 0.75f, toast.left);
  if (arc.size() >= 2) p.line(std::move(arc), gui::Stroke{1.5f, t.form_dim});
  gui::Painter glyph = p;
  look::glyphs::paint_glyph_scaled(glyph, 2, false, c, gui::Stroke{1.2f, r.hovered ? t.form_ink : t.form_dim}, 1);
  const std::string_view close = ui_text::tr_by_id("ui.close");
  ctx.publish_node(r.id, gui::Role::Button).label = std::string(close);
  registry::publish_target(toast_detail::name_of(toast.key) + ":close", rect);
  if (r.hovered) ctx.set_cursor(gui::CursorIcon::PointingHand);
  container::backing_on_hover_text(ui, r, close);
  return r.clicked;
}

ToastShown body(Region& ui, const Toast& toast) {
  namespace m = theme::measure;
  const theme::Tokens t = theme::Tokens::get();
  ui.style_mut().spacing.item_spacing = {m::space_6(t), m::space_8(t)};
  ToastShown shown;
  {
    auto row = ui.child(gui::Layout::across(), "zorl_toast_row");
    // Read before the mark is allocated, as the close button is later aligned to the top of the
    // row.
    const float status_top = row->cursor().y;
    toast_detail::status_mark(*row, t, toast.kind);
    // Keeps room for the close button, which is placed by its own rectangle at the right edge: its
    // side of 2 * space_10 plus a gap of space_4.
    const float reserve = toast.closable ? 2 * m::space_10(t) + m::space_4(t) : 0;
    const float width = std::max(row->available().width() - reserve, 0.0f);
    toast_detail::message(*row, t, toast, width);
    if (toast.closable) {
      const float side = 2 * m::space_10(t);
      const float right = row->max_rect().max.x;
      const float top = status_top - m::space_2(t);
      shown.closed = close_button(*row, Rect{{right - side, top}, {right, top + side}}, toast);
    }
  }
  if (!toast.buttons.empty()) {
    auto row = ui.child(gui::Layout::right_to_left(), "zorl_toast_buttons");
    std::vector<std::size_t> order(toast.buttons.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // The row fills from the right, so the lowest enum value lands rightmost. The stable sort
    // keeps the given order within a kind, and sorting indices lets `clicked` refer to the
    // caller's list, not to the place on screen.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return toast.buttons[a].second < toast.buttons[b].second;
    });
    for (const std::size_t i : order) {
      const auto& [label, look] = toast.buttons[i];
      Response r;
      switch (look) {
        case ToastButton::Primary: r = actions::primary_button(*row, label); break;
        case ToastButton::Secondary: r = actions::button(*row, label, actions::ButtonKind::Secondary); break;
        case ToastButton::Tertiary: r = actions::button(*row, label, actions::ButtonKind::Ghost); break;
      }
      registry::publish_target(toast_detail::name_of(toast.key) + ":" + std::string(label), r.rect);
      if (r.clicked) shown.clicked = i;
    }
  }
  return shown;
}

std::vector<ToastShown> show_toasts(gui::Context& ctx, const Rect& area, bool centred, std::span<const Toast> toasts) {
  namespace m = theme::measure;
  using toast_detail::gap;
  std::vector<ToastShown> out(toasts.size());
  const std::vector<Rect> feet = footers(ctx, ctx.pass());
  const theme::Tokens t = theme::Tokens::get();
  const float avail = area.max.x - area.min.x - 2 * gap;
  // An area 1000 wide gives cards of 360, or 440 when centred; one 320 wide gives 306 after both
  // gaps. The minimum below can make a card wider than the space available.
  const float w = std::min(avail, centred ? 440.0f : 360.0f);
  const float anchor_x = centred ? (area.min.x + area.max.x) / 2 : area.max.x - gap;
  const float least = 4 * toast_detail::text_28(t);
  const float width = std::isnan(least) ? w : std::max(w, least);
  float bottom = area.max.y;
  // Goes from the last toast to the first, so the last one sits lowest. Results are stored at the
  // toast's own index.
  for (std::size_t k = toasts.size(); k-- > 0;) {
    const Toast& toast = toasts[k];
    bottom -= gap;
    const WidgetId id = WidgetId::named("zorl_toast").with(toast.key);
    if (!feet.empty()) {
      const std::optional<Rect> last = gui::area_last_rect(ctx, id);
      // The size isn't known until the card has been laid out, so last frame's is used, or an
      // estimate for a new card.
      const Vec2 size = last ? gui::size_of(*last) : Vec2{width, 2 * toast_detail::text_28(t)};
      const float left = centred ? anchor_x - size.x / 2 : anchor_x - size.x;
      // Lifting over one footer can bring the card against another, so the test repeats. With a
      // footer top at 500, bottom becomes 493, which still counts as touching and gives 493 again;
      // the limit on passes is what ends the loop then.
      for (std::size_t pass = 0; pass <= feet.size(); ++pass) {
        const Rect r{{left, bottom - size.y}, {left + size.x, bottom}};
        const std::optional<float> top = off_footers(r, feet, gap);
        if (!top) break;
        bottom = *top - gap;
      }
    }
    container::FrameLook look = container::Container::make(ctx, container::ContainerKind::Tooltip).frame(ctx, t.dialog_body);
    const std::int8_t inner = toast_detail::whole_margin(m::space_10(t));
    look.inner = {inner, inner, inner, inner};
    // Margins and both borders are taken off so that the finished card, frame included, comes out
    // at `width`.
    const float cw = width - (static_cast<float>(look.inner.left + look.inner.right + look.outer.left + look.outer.right) +
                              2 * look.stroke_width);
    gui::Area a;
    a.id = id;
    a.position = {anchor_x, bottom};
    a.pivot = centred ? Vec2{0.5f, 1} : Vec2{1, 1};
    a.order = gui::Order::Foreground;
    // A card shown for the first time is placed by its corner until the toolkit knows
    // its size: ask for the frame that puts it where it belongs.
    if (!gui::area_last_rect(ctx, id)) ctx.request_repaint();
    ToastShown shown;
    const Rect rect = gui::show_area(
        ctx, a,
        [&](Region& ui) {
          container::show_frame_with(ui, id, look, [&](Region& framed) {
            layout::scope_inner(framed, [&](Region& form) {
              const Vec2 at = form.cursor();
              // The child gets a practically unlimited height so the content can grow; the height
              // really used is read before the child is destroyed and then claimed in the parent.
              auto inner_ui = form.child_at(Rect{at, {at.x + std::max(cw, 0.0f), at.y + 1e6f}}, gui::Layout::down());
              shown = body(*inner_ui, toast);
              const Rect used = inner_ui->used_rect();
              inner_ui.reset();
              form.place({std::max(cw, 0.0f), std::max(used.height(), 0.0f)});
            });
          });
        },
        gui::Role::Alert);
    shown.rect = rect;
    out[k] = shown;
    registry::publish_rect(toast_detail::name_of(toast.key), rect);
    // The next card stacks on the real top edge: with the area ending at 600 and a card 50 tall,
    // the first spans 543 to 593 and the next ends at 536.
    bottom = rect.min.y;
  }
  return out;
}

}  // namespace zorl::ui::toast
