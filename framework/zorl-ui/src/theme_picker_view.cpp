/*
 * Lays out the settings page for themes and the browser of theme cards on it, as a grid or a
 * carousel. `theme_picker` takes its state out of temporary memory, draws the mode switch, the
 * slots and the filters, and hands the filtered themes to `theme_browser` through a callback that
 * draws one card. Both browser bodies use measurements from the last frame to bring the current
 * card into view, while the arithmetic sits in small functions without state. A clicked card is
 * noted during drawing and written to the settings afterwards. The state goes back to memory at
 * the very end, so changes made on the way must reach that point.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <variant>

#include <fmt/format.h>

#include "zorl/gui/context.hpp"
#include "zorl/gui/scroll.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/actions.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/prefs.hpp"
#include "zorl/ui/prefs_pages.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/theme_picker.hpp"

namespace zorl::ui::theme_picker {

using theme::Tokens;
namespace m = theme::measure;

namespace {
namespace browser_detail {

// Infinite and undefined widths become 0, since card sizes are computed from the result.
float finite_width(float w) { return std::isfinite(w) ? std::max(w, 0.0f) : 0.0f; }

// Advances come in whole 1/32 points, so rows land on the same fractions every frame.
float in_32nds(float v) { return std::round(v * 32.0f) / 32.0f; }

gui::Stroke frame_stroke(const Tokens& t) {
  if (t.borders.container) return {t.borders.container->width, t.borders.container->color};
  return {1.0f, t.border};
}

// A piece without width moves the layout down by exactly this much, provided the region's item
// spacing is zero, as `grid_body` sets it.
void advance_down(Region& r, float by) { r.place({0.0f, in_32nds(by)}); }

// Paints a strip whose colour runs out from the view's edge towards its middle, by giving the four
// corners different colours. The two triangles share the diagonal from corner 0 to corner 2.
// Painting is narrowed to the view, so nothing lands outside it.
void fade(const gui::Painter& painter, const Rect& view, bool left, float length, Color colour) {
  const float edge = left ? view.min.x : view.max.x;
  const float inner = left ? view.min.x + length : view.max.x - length;
  gui::shape::Mesh mesh;
  mesh.vertices = {{{edge, view.min.y}, {}, colour},
                   {{inner, view.min.y}, {}, Color{}},
                   {{inner, view.max.y}, {}, Color{}},
                   {{edge, view.max.y}, {}, colour}};
  mesh.indices = {0, 1, 2, 0, 2, 3};
  painter.narrowed(view).add(std::move(mesh));
}

// One round paging button; answers whether it was clicked.
bool paging_button(Region& area, WidgetId id, Vec2 centre, float radius, bool previous, std::string_view word,
                   const std::string& published, const Tokens& t) {
  const Rect rect{{centre.x - radius, centre.y - radius}, {centre.x + radius, centre.y + radius}};
  const Response r = area.interact(id, rect, gui::Sense::clicks());
  area.painter().add(gui::shape::Circle{centre, radius, r.hovered ? t.hover : t.control_fill, {1.0f, t.dialog_border}});
  const float side = m::space_14(t);
  glyph(area.painter(), {{centre.x - side / 2.0f, centre.y - side / 2.0f}, {centre.x + side / 2.0f, centre.y + side / 2.0f}},
        previous ? Glyph::Previous : Glyph::Next, t.form_ink);
  if (area.ctx().has_focus(r.id)) {
    // The ring lies outside the button's own outline, and its fill is an empty colour, so the
    // glyph painted before it still shows.
    area.painter().add(gui::shape::Circle{centre, radius + m::space_2(t), Color{}, {m::space_2(t), t.form_primary}});
  }
  if (area.ctx().accessibility()) {
    gui::AccessNode& node = area.ctx().publish_node(r.id, gui::Role::Button);
    node.label = std::string(word);
    node.disabled = !area.enabled();
    node.bounds = rect;
  }
  registry::publish_target(published, rect);
  if (r.hovered) area.ctx().set_cursor(gui::CursorIcon::PointingHand);
  container::backing_on_hover_text(area, r, word);
  return r.clicked;
}

// Measurements of one frame for use in the next. A `view` of 0 means that nothing has been
// measured yet, and no scrolling is worked out from it.
struct GridMemo {
  float offset = 0;
  float view = 0;
  float card = 0;
};

void grid_body(Region& inner, std::string_view name, std::size_t count, bool has_current, std::size_t current,
               const CardFn& card, const Tokens& t) {
  const float g = m::space_8(t);
  const float p = m::space_10(t);
  // These sizes come from the width outside the scroll area. They give its greatest height and a
  // first card height; the cards themselves are sized again inside, where a scroll bar may have
  // taken some width.
  const GridSizes sizes = grid_sizes(finite_width(inner.available().width()), g, p);
  const std::string salt = fmt::format("{}/grid", name);
  const WidgetId memo = inner.id().with_all(name, "grid_view");
  gui::Context& ctx = inner.ctx();
  // Last frame's view, offset and card height: the current cell is brought into view from them.
  GridMemo& last = ctx.memory().temp<GridMemo>(memo, GridMemo{});
  gui::ScrollArea area;
  area.vertical = true;
  area.id_salt = salt;
  area.max_height = sizes.max_height;
  if (has_current && current < count && last.view > 0) {
    // With five columns, index 7 lies in row 1, whose top is the margin plus one card and one gap.
    // The rounding matches that of `advance_down`, or the error would grow with the row number.
    const std::size_t row = current / grid_columns;
    const float top = in_32nds(p) + static_cast<float>(row) * (last.card + in_32nds(g));
    float wanted = least_scroll(last.offset, last.view, top, top + last.card);
    // The toolkit keeps scroll offsets in whole points, rounding down: a card brought in
    // from below is scrolled to the next whole point so that none of it is cut.
    if (wanted > last.offset) wanted = std::ceil(wanted);
    // An offset is imposed just when the card needs one; otherwise the scroll area goes on with
    // its own.
    if (wanted != last.offset) area.offset = Vec2{0.0f, wanted};
  }
  float cell_height = sizes.card_height;
  const gui::ScrollOutput out = gui::scroll_area(inner, area, [&](Region& content) {
    content.style_mut().spacing.item_spacing = {0.0f, 0.0f};
    advance_down(content, p);
    // Division rounded up: with five columns, 11 cards need 3 rows and 0 cards need none.
    const std::size_t rows = (count + grid_columns - 1) / grid_columns;
    // The cards share the width the contents have, inside any scroll bar.
    const GridSizes cells = grid_sizes(finite_width(content.available().width()), g, p);
    cell_height = cells.card_height;
    for (std::size_t r = 0; r < rows; ++r) {
      auto row = content.child(gui::Layout::across());
      row->style_mut().spacing.item_spacing = {g, g};
      // The row adds its own spacing `g` after this piece, so a margin of 10 with a gap of 8 is
      // made of 2 + 8. A margin smaller than the gap comes out as the gap.
      row->place({in_32nds(std::max(p - g, 0.0f)), 0.0f});
      // The bound by `count` ends a last row that is not full.
      for (std::size_t i = r * grid_columns; i < std::min(r * grid_columns + grid_columns, count); ++i) {
        const Rect cell_rect = row->place({cells.card_width, cells.card_height});
        auto cell = row->child_at(cell_rect, gui::Layout::down(), fmt::format("{}:{}", name, i));
        card(*cell, i);
      }
      // The row is closed before the gap is placed, so that the gap follows the finished row.
      row.reset();
      advance_down(content, g);
    }
  });
  // The card height saved is the one used inside the scroll area, so next frame's row positions
  // match what was drawn.
  last = {out.offset.y, out.view.height(), cell_height};
}

void carousel_body(Region& inner, std::string_view name, std::size_t count, bool has_current, std::size_t current,
                   const BrowserWords& words, const CardFn& card, const Tokens& t) {
  gui::Context& ctx = inner.ctx();
  const float g = m::space_8(t);
  const float p = m::space_10(t);
  const float a = finite_width(inner.available().width());
  // Cards have a fixed width here, 118 at nominal sizes; the width available affects just how far
  // the row can scroll.
  const CarouselSizes sizes = carousel_sizes(a, count, 5.0f * m::space_24(t) - m::space_2(t), g, p);
  const WidgetId offset_id = inner.id().with_all(name, "offset");
  // The carousel keeps its offset itself and imposes it on the scroll area in each frame, unlike
  // the grid. The value is read at the start and written back at the end.
  float& stored = ctx.memory().temp<float>(offset_id, 0.0f);
  std::optional<std::size_t> cur = has_current && current < count ? std::optional(current) : std::nullopt;
  const float view_left = inner.cursor().x;
  const float view_top = inner.cursor().y;
  // A card holding the keyboard focus is kept in view in place of the current one, or
  // Tab would walk through the cards past the view's edge unseen. Which card it is comes
  // from where last frame drew the focused widget, with last frame's offset; a widget
  // over the cards (the paging buttons) fills no card's cell and counts as none.
  if (const std::optional<WidgetId> focused = ctx.focused_id()) {
    if (const Response* r = ctx.last_response(*focused)) {
      // Recovers the index from the position. With a stride of 126, a margin of 10, a stored
      // offset of 100 and the view at 0, a widget at x = 162 gives (162 + 90) / 126 = 2.
      const float k = std::round((r->rect.min.x - (view_left - stored + p)) / sizes.stride);
      const float cell_left = view_left - stored + p + k * sizes.stride;
      const bool fills_cell = std::fabs(r->rect.min.x - cell_left) < 1.0f &&
                              std::fabs(r->rect.width() - sizes.card_width) < 1.0f &&
                              std::fabs(r->rect.min.y - (view_top + p)) < 1.0f;
      // The range is checked before the conversion, because turning a negative or too large float
      // into an unsigned integer is undefined.
      if (fills_cell && k >= 0.0f && k < static_cast<float>(count)) cur = static_cast<std::size_t>(k);
    }
  }
  // May lie outside the scrollable range, as `keep_in_view` does not know its end; the clamp below
  // deals with that.
  const float o = keep_in_view(stored, sizes, a, p, cur);
  const std::string salt = fmt::format("{}/carousel", name);
  gui::ScrollArea area;
  area.vertical = false;
  area.horizontal = true;
  area.id_salt = salt;
  area.max_height = sizes.card_height + 2.0f * p;
  area.offset = Vec2{std::clamp(o, 0.0f, sizes.max_offset), 0.0f};
  // The working offset of this frame: it starts with the imposed value, is read again from where
  // the contents really lie, and is then moved by wheel and buttons.
  float d = area.offset->x;
  Rect view;
  gui::scroll_area(inner, area, [&](Region& content) {
    content.style_mut().spacing.item_spacing = {0.0f, 0.0f};
    // A point taller than the view, so the toolkit sends the vertical wheel over the cards
    // to this view rather than to the page around it; the cards hang from the view's top,
    // so that point of vertical scrolling never shows.
    const Rect all = content.place({sizes.content_width, sizes.card_height + 2.0f * p + 1.0f});
    for (std::size_t i = 0; i < count; ++i) {
      // Positions are computed from the index instead of being left to the layout, so that the
      // focus test above can turn one back into an index.
      const float x = all.min.x + p + sizes.stride * static_cast<float>(i);
      const Rect cell_rect{{x, view_top + p}, {x + sizes.card_width, view_top + p + sizes.card_height}};
      auto cell = content.child_at(cell_rect, gui::Layout::down(), fmt::format("{}:{}", name, i));
      card(*cell, i);
    }
    // The view as the person sees it: the region's reported offset is how far the
    // contents' left edge lies before the view's.
    const Rect& box = content.max_rect();
    view = {{view_left, view_top}, {view_left + a, box.max.y}};
    // If the contents begin 40 to the left of the view, the offset is 40.
    d = std::clamp(view_left - box.min.x, 0.0f, sizes.max_offset);
    const std::optional<Vec2> pointer = ctx.pointer_pos();
    // The wheel is taken over while the pointer is inside the view; elsewhere the events are left
    // for others.
    if (pointer && gui::contains(view, *pointer)) {
      float dy = 0;
      for (const gui::InputEvent& e : ctx.events()) {
        // One frame can bring several scroll events, so their movements are added up first.
        if (const auto* s = std::get_if<gui::event::Scroll>(&e)) dy += s->delta.y;
      }
      if (dy != 0) {
        // Taken, so no page around the carousel scrolls with it.
        ctx.take([](const gui::InputEvent& e) {
          const auto* s = std::get_if<gui::event::Scroll>(&e);
          return s != nullptr && s->delta.y != 0;
        });
        d = wheel_offset(d, dy, sizes.max_offset);
      }
    }
    // The buttons over the cards are drawn in the view's own layer, above them.
    const float before = d;
    // Limited to half the view, so that the fades from the two sides do not overlap in a narrow
    // one.
    const float length = std::min(view.width() / 2.0f, m::space_12(t) + 3.0f * m::space_24(t));
    const float radius = (m::space_4(t) + m::space_24(t)) / 2.0f;
    const float cy = gui::centre_of(view).y;
    // Both answers are fixed before either button acts, so a click on one does not make the other
    // appear or vanish halfway through the frame.
    const bool show_previous = shows_previous(d);
    const bool show_next = shows_next(d, sizes.max_offset);
    if (show_previous) {
      fade(content.painter(), view, true, length, t.dialog_footer);
      if (paging_button(content, offset_id.with("previous"), {view.min.x + g + radius, cy}, radius, true,
                        words.previous, "prefs:theme_previous", t)) {
        d = page_offset(d, view.width(), sizes, false);
      }
    }
    if (show_next) {
      fade(content.painter(), view, false, length, t.dialog_footer);
      if (paging_button(content, offset_id.with("next"), {view.max.x - g - radius, cy}, radius, false, words.next,
                        "prefs:theme_next", t)) {
        d = page_offset(d, view.width(), sizes, true);
      }
    }
    // The cards were placed before a button could change the offset, so a page turn shows in the
    // next frame, which is requested here. The small tolerance ignores a click that had no
    // distance left to go.
    if (std::fabs(d - before) > 0.1f) ctx.request_repaint();
  });
  stored = d;
  registry::publish_rect("prefs:theme_viewport", view);
}

}  // namespace browser_detail
}  // namespace

// Draws the browser inside a frame whose height is known only after the contents have been laid
// out.
void theme_browser(Region& area, std::string_view name, std::size_t count, bool grid, bool has_current,
                   std::size_t current, const BrowserWords& words, const CardFn& card) {
  const Tokens t = Tokens::get();
  const float available = browser_detail::finite_width(area.available().width());
  // Holds a place in the paint order beneath the contents; the frame is filled into it at the end.
  // Painted at the end without it, the frame would cover the cards.
  const gui::ShapeSlot background = area.painter().reserve();
  const Vec2 top = area.cursor();
  // The contents are inset by 1 at each side, which is why the frame below is 2 higher than what
  // they used.
  const Rect content_rect{{top.x + 1.0f, top.y + 1.0f},
                          {top.x + 1.0f + std::max(available - 2.0f, 0.0f), area.max_rect().max.y}};
  float used_height = 0;
  {
    auto inner = area.child_at(content_rect, gui::Layout::down(), name);
    browser_frame(*inner, name, count, grid, has_current, current, words, card);
    const Rect used = inner->used_rect();
    // Contents that took no room give height 0, and the frame is then 2 high.
    used_height = gui::is_positive(used) ? std::max(used.max.y - content_rect.min.y, 0.0f) : 0.0f;
  }
  const Rect frame = area.place({available, used_height + 2.0f});
  area.painter().fill(background, gui::shape::Rect{frame, gui::CornerRadii::same(static_cast<float>(t.control_radius)),
                                                   t.dialog_footer, browser_detail::frame_stroke(t),
                                                   gui::StrokeKind::Inside});
}

// Draws the chosen view without the frame around it; `theme_browser` calls it with a region
// already inset.
void browser_frame(Region& inner, std::string_view name, std::size_t count, bool grid, bool has_current,
                   std::size_t current, const BrowserWords& words, const CardFn& card) {
  const Tokens t = Tokens::get();
  if (grid) {
    browser_detail::grid_body(inner, name, count, has_current, current, card, t);
  } else {
    browser_detail::carousel_body(inner, name, count, has_current, current, words, card, t);
  }
}

// Five cards share the width left by four gaps and two margins. At 712 wide with gap 8 and margin
// 10 a card is (712 - 32 - 20) / 5 = 132 wide and, at nominal sizes, 120 high; two and a half rows
// and one margin then give a greatest height of 330. A card is at least 1 wide, even when there is
// no room.
GridSizes grid_sizes(float available, float gap, float margin) {
  const float w = std::max((available - 4.0f * gap - 2.0f * margin) / 5.0f, 1.0f);
  const float h = card_height(w);
  return {w, h, (h + gap) * 2.5f + margin};
}

// The last card has no gap after it, hence the one subtracted. Three cards of 118 with gap 8 and
// margin 10 take 126 * 3 - 8 + 20 = 390, and a view of 300 can scroll by 90. No cards are a case
// apart, as the formula would take off a gap that was not there.
CarouselSizes carousel_sizes(float available, std::size_t count, float card_width, float gap, float margin) {
  const float h = card_height(card_width);
  const float s = card_width + gap;
  const float c = count == 0 ? 2.0f * margin : s * static_cast<float>(count) - gap + 2.0f * margin;
  return {card_width, h, s, c, std::max(c - available, 0.0f)};
}

// Moves the offset as little as needed to show the card with a margin beside it. Card 2 at stride
// 126 and margin 10 begins at 262: in a view of 300, an offset of 0 becomes 262 + 118 + 10 - 300 =
// 90, and one of 300 becomes 252. The result is not clamped.
float keep_in_view(float offset, const CarouselSizes& sizes, float available, float margin,
                   std::optional<std::size_t> current) {
  if (!current) return offset;
  const float left = static_cast<float>(*current) * sizes.stride + margin;
  if (offset + margin > left) return left - margin;
  if (available + offset < left + sizes.card_width + margin) return left + sizes.card_width + margin - available;
  return offset;
}

// An item below the view is brought up until its end shows, but not beyond its own start: with a
// view of 100 at offset 0, an item from 90 to 150 gives 50, and one from 90 to 250 gives 90.
float least_scroll(float offset, float view_extent, float item_min, float item_max) {
  if (item_min < offset) return item_min;
  if (item_max > offset + view_extent) return std::min(item_max - view_extent, item_min);
  return offset;
}

// A positive wheel movement goes back towards the start: 30 with a movement of 50 stops at 0.
float wheel_offset(float offset, float wheel_dy, float max_offset) {
  return std::min(max_offset, std::max(offset - wheel_dy, 0.0f));
}

// Turns by the number of whole cards that fit, but by at least one. A view of 400 at stride 126
// holds three, so the step is 378. The test of the stride avoids dividing by zero.
float page_offset(float offset, float viewport_width, const CarouselSizes& sizes, bool forward) {
  const float cards = sizes.stride > 0 ? std::max(std::floor(viewport_width / sizes.stride), 1.0f) : 1.0f;
  const float step = cards * sizes.stride;
  return std::clamp(forward ? offset + step : offset - step, 0.0f, sizes.max_offset);
}

// Half a point of slack keeps a button from showing when rounding alone separates the offset from
// the end.
bool shows_previous(float offset) { return offset > 0.5f; }
bool shows_next(float offset, float max_offset) { return offset < max_offset - 0.5f; }

}  // namespace zorl::ui::theme_picker

namespace zorl::ui::prefs_pages {

namespace tp = theme_picker;
using gui::Rect;
using theme::Tokens;
namespace m = theme::measure;

namespace {
namespace picker_view_detail {

constexpr std::string_view follow_key = "appearance.follow_system";
constexpr std::string_view theme_key = "appearance.theme";
constexpr std::string_view day_key = "appearance.theme_day";
constexpr std::string_view night_key = "appearance.theme_night";

// A missing value, or one of another type, reads as false.
bool read_bool(const prefs::Cx& cx, std::string_view key) {
  const auto v = cx.values.get(key);
  const bool* b = v ? std::get_if<bool>(&*v) : nullptr;
  return b != nullptr && *b;
}

// A missing value and one that is not text give the same nullopt.
std::optional<std::string> read_text(const prefs::Cx& cx, std::string_view key) {
  auto v = cx.values.get(key);
  if (!v) return std::nullopt;
  if (auto* s = std::get_if<std::string>(&*v)) return std::move(*s);
  return std::nullopt;
}

// Same order as in `ThemeChoice::from_file`, since both fill the sample by position.
tp::SampleColours tokens_colours(const Tokens& t) {
  return {t.app_bar,      t.panel,        t.viewport_top, t.viewport_bottom, t.control_fill, t.control_border,
          t.form_primary, t.on_accent,    t.form_ink,     t.form_dim,        t.selected_bg,  t.dialog_border};
}

// Lays `draw` out centred across `width` from the left `x`, using the width it took
// last frame (so it settles after one frame).
float centred_piece(Region& area, WidgetId memo, float x, float y, float width, const std::function<void(Region&)>& draw) {
  float& last = area.ctx().memory().temp<float>(memo, 0.0f);
  // On the first frame nothing is known and the full width is used. With 100 taken last time and
  // 300 available, the piece starts 100 in.
  const float w = std::min(last > 0 ? last : width, width);
  // The great height leaves the piece free to grow downwards; what it used is measured afterwards
  // and returned.
  const Rect rect{{x + (width - w) / 2.0f, y}, {x + (width + w) / 2.0f, y + 1e6f}};
  auto child = area.child_at(rect, gui::Layout::down());
  draw(*child);
  const Rect used = child->used_rect();
  const float taken = gui::is_positive(used) ? used.width() : 0.0f;
  const float height = gui::is_positive(used) ? used.max.y - y : 0.0f;
  // A new frame is asked for just when the width has changed noticeably, so the repainting stops
  // once the piece has settled.
  if (std::fabs(taken - last) > 0.01f) {
    last = taken;
    area.ctx().request_repaint();
  }
  return height;
}

void slot_row(Region& area, prefs::Cx& cx, PickerState& state, const Tokens& t) {
  auto row = area.child(gui::Layout::across());
  row->style_mut().spacing.item_spacing.x = m::space_10(t);
  const float width = (std::max(row->available().width(), 0.0f) - m::space_10(t)) / 2.0f;
  // The loop index is also the value kept in `state.slot`: 0 for day, 1 for night.
  for (std::uint8_t s = 0; s < 2; ++s) {
    const bool night = s == 1;
    const auto stored = read_text(cx, night ? night_key : day_key);
    const std::string id = stored.value_or(std::string{});
    const auto& themes = cx.env.themes;
    const auto match = std::find_if(themes.begin(), themes.end(), [&](const tp::ThemeChoice& c) { return c.id == id; });
    tp::ThemeSlotView view;
    // A stored id that matches no theme in the catalogue is shown as it stands, with the colours
    // of the theme now in use. With nothing stored the name is empty.
    view.colours = match != themes.end() ? match->colours : tokens_colours(t);
    view.name = match != themes.end() ? match->name : id;
    view.label = night ? "Night" : "Day";
    view.action = state.slot == s ? "Pick" : "Change";
    view.width = width;
    view.chosen = state.slot == s;
    view.night = night;
    const Response r = tp::theme_slot(*row, view);
    registry::publish_target(night ? "prefs:theme_slot:night" : "prefs:theme_slot:day", r.rect);
    // Chooses where the next picked theme goes; the themes stored for the slots stay as they are.
    if (r.clicked) state.slot = s;
  }
}

void empty_state(Region& area, PickerState& state, const Tokens& t) {
  const float width = std::max(area.available().width(), 0.0f);
  const Response r = area.allocate({std::isfinite(width) ? width : 0.0f, tp::card_height(5.0f * m::space_24(t))},
                                   gui::Sense::hover());
  const gui::Stroke stroke = t.borders.container ? gui::Stroke{t.borders.container->width, t.borders.container->color}
                                                 : gui::Stroke{1.0f, t.border};
  area.painter().add(gui::shape::Rect{r.rect, gui::CornerRadii::same(static_cast<float>(t.control_radius)),
                                      t.dialog_footer, stroke, gui::StrokeKind::Inside});
  float y = r.rect.min.y + std::round(m::space_24(t) * 32.0f) / 32.0f;
  const WidgetId memo = area.id().with("zorl_theme_picker_empty");
  y += centred_piece(area, memo.with(0), r.rect.min.x, y, r.rect.width(),
                     [](Region& c) { dim(c, "No theme matches these filters."); });
  centred_piece(area, memo.with(1), r.rect.min.x, y, r.rect.width(), [&](Region& c) {
    // The value 2 means no filter. The list for this frame was already worked out, so the themes
    // come back in the next one.
    if (actions::text_button(c, "Show every theme", true).clicked) {
      state.tone = 2;
      state.contrast = 2;
    }
  });
}

}  // namespace picker_view_detail
}  // namespace

// Clicking the active side switches the filter off: 1 clicked at index 1 gives 2, while 2 clicked
// at index 0 gives 0. An index above 1 counts as 1, which keeps the result between 0 and 2.
std::uint8_t toggle_filter(std::uint8_t filter, std::size_t index) {
  const auto i = static_cast<std::uint8_t>(index > 1 ? 1 : index);
  return filter == i ? std::uint8_t{2} : i;
}

// For both filters 2 lets everything through. Otherwise 0 and 1 stand for light and dark, and for
// standard and high contrast, in the order of the segments on the page.
bool passes(const tp::ThemeChoice& choice, std::uint8_t tone, std::uint8_t contrast) {
  return (tone == 2 || tone == (choice.dark ? 1 : 0)) && (contrast == 2 || contrast == (choice.high_contrast ? 1 : 0));
}

// Returns positions in `themes`, in catalogue order, so a card's index must go through this list
// to reach its theme.
std::vector<std::size_t> filtered(std::span<const tp::ThemeChoice> themes, std::uint8_t tone, std::uint8_t contrast) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < themes.size(); ++i) {
    if (passes(themes[i], tone, contrast)) out.push_back(i);
  }
  return out;
}

// A theme is counted once in each pair, so light plus dark and standard plus high contrast both
// equal the number of themes.
CatalogueCounts catalogue_counts(std::span<const tp::ThemeChoice> themes) {
  CatalogueCounts c;
  for (const tp::ThemeChoice& choice : themes) {
    ++(choice.dark ? c.dark : c.light);
    ++(choice.high_contrast ? c.high_contrast : c.standard);
  }
  return c;
}

// The slot matters only while the system is followed; a slot other than 1 counts as day.
std::string_view target_key(bool follow_system, std::uint8_t slot) {
  if (!follow_system) return picker_view_detail::theme_key;
  return slot == 1 ? picker_view_detail::night_key : picker_view_detail::day_key;
}

void theme_picker(Region& area, prefs::Cx& cx) {
  namespace d = picker_view_detail;
  const Tokens t = Tokens::get();
  gui::Context& ctx = area.ctx();
  const WidgetId state_id = area.id().with("zorl_theme_picker");
  // A working copy, changed by the controls below and stored in the last line; returning earlier
  // would lose the changes.
  PickerState state = ctx.memory().temp<PickerState>(state_id, PickerState{});
  const auto& themes = cx.env.themes;

  // The mode row, with the import button at its right-hand end.
  {
    const bool follow = d::read_bool(cx, d::follow_key);
    auto row = area.child(gui::Layout::across());
    const std::array<tp::ThemeSegment, 2> modes{{{std::nullopt, "One theme", tp::Glyph::Display},
                                                 {std::nullopt, "Follow system", tp::Glyph::Contrast}}};
    const tp::SegmentClick mode = tp::theme_segments(*row, "mode", modes, true, follow ? 1 : 0, false);
    if (mode.clicked) cx.set(d::follow_key, prefs::Value(mode.index == 1));
    if (cx.env.can_import) {
      auto end = row->child(gui::Layout::right_to_left());
      const Response r = tp::theme_import_button(*end, "Import theme file\u2026");
      container::backing_on_hover_text(*end, r, "Add a zorl-theme/1 file of your own.");
      if (r.clicked) cx.action = prefs::PageAction::ImportTheme;
    }
  }

  // Read anew because the mode switch above may just have set it; the row itself was drawn from
  // the earlier reading.
  const bool follow = d::read_bool(cx, d::follow_key);
  if (follow) {
    dim(area, "A day theme and a night theme, following the system's light and dark mode. Pick a slot, then a theme.");
    d::slot_row(area, cx, state, t);
  }

  // The filters, counted over the whole catalogue, and the view switch at the far end.
  {
    const CatalogueCounts counts = catalogue_counts(themes);
    auto row = area.child(gui::Layout::across());
    row->style_mut().spacing.item_spacing.x = m::space_8(t);
    const std::array<tp::ThemeSegment, 2> tones{{{counts.light, "Light", tp::Glyph::Sun},
                                                 {counts.dark, "Dark", tp::Glyph::Moon}}};
    // With the filter at 2 no segment is marked; the first argument after the segments says so, as
    // 2 is not an index into them.
    const tp::SegmentClick tone = tp::theme_segments(*row, "tone", tones, state.tone < 2, state.tone, false);
    if (tone.clicked) state.tone = toggle_filter(state.tone, tone.index);
    const std::array<tp::ThemeSegment, 2> contrasts{{{counts.standard, "Standard", tp::Glyph::None},
                                                     {counts.high_contrast, "High contrast", tp::Glyph::Contrast}}};
    const tp::SegmentClick contrast =
        tp::theme_segments(*row, "contrast", contrasts, state.contrast < 2, state.contrast, false);
    if (contrast.clicked) state.contrast = toggle_filter(state.contrast, contrast.index);
    auto end = row->child(gui::Layout::right_to_left());
    const std::array<tp::ThemeSegment, 2> views{{{std::nullopt, "Carousel", tp::Glyph::Carousel},
                                                 {std::nullopt, "Grid", tp::Glyph::Grid}}};
    const tp::SegmentClick view = tp::theme_segments(*end, "view", views, true, state.grid == 1 ? 1 : 0, true);
    if (view.clicked) state.grid = view.index == 1 ? 1 : 0;
  }

  // Worked out after the filter clicks, so a changed filter already applies to the cards of this
  // frame.
  const std::vector<std::size_t> shown = filtered(themes, state.tone, state.contrast);
  const std::string_view key = target_key(follow, state.slot);
  const std::string current_id = d::read_text(cx, key).value_or(std::string{});
  const std::string day = d::read_text(cx, d::day_key).value_or(std::string{});
  const std::string night = d::read_text(cx, d::night_key).value_or(std::string{});
  const std::string single = d::read_text(cx, d::theme_key).value_or(std::string{});
  if (shown.empty()) {
    d::empty_state(area, state, t);
  } else {
    // A position among the shown cards, not in the catalogue. If the filters hide the current
    // theme it stays empty, and the browser has no current card to bring into view.
    std::optional<std::size_t> current;
    for (std::size_t i = 0; i < shown.size() && !current; ++i) {
      if (themes[shown[i]].id == current_id) current = i;
    }
    // Noted while the cards are drawn and written after the browser is done, so the settings do
    // not change between one card and the next.
    std::optional<std::string> picked;
    const tp::CardFn card = [&](Region& cell, std::size_t i) {
      const tp::ThemeChoice& choice = themes[shown[i]];
      std::string caption = choice.imported ? "Imported file" : "Built in";
      if (choice.high_contrast) caption = fmt::format("{} \u00b7 High contrast", caption);
      tp::ThemeCardView view;
      view.colours = choice.colours;
      view.name = choice.name;
      view.caption = std::move(caption);
      view.dark = choice.dark;
      view.high_contrast = choice.high_contrast;
      // When the system is followed, the themes of both slots are marked, whichever slot is being
      // filled; the browser brings just the chosen slot's theme into view.
      if (follow) {
        view.is_day = choice.id == day;
        view.is_night = choice.id == night;
        view.current = view.is_day || view.is_night;
      } else {
        view.current = choice.id == single;
      }
      const Response r = tp::theme_card(cell, view, cell.max_rect().width());
      // A card scrolled partly out is published with its visible part, and the handle is the
      // centre of that part. One wholly out of view is not published.
      const Rect overlap = gui::intersect(r.rect, cell.clip_rect());
      if (gui::is_positive(overlap)) {
        const std::string published = fmt::format("prefs:theme:{}", choice.id);
        registry::publish_handle(published, gui::centre_of(overlap));
        registry::publish_rect(published, overlap);
      }
      if (r.clicked) picked = choice.id;
    };
    tp::theme_browser(area, "zorl_prefs_themes", shown.size(), state.grid == 1, current.has_value(),
                      current.value_or(0), tp::BrowserWords{}, card);
    // The key was chosen after the slots were drawn, so the pick goes to the slot selected in this
    // frame, or to the single theme when the system is not followed.
    if (picked) cx.set(key, prefs::Value(*picked));
  }
  ctx.memory().temp<PickerState>(state_id, PickerState{}) = state;
}

}  // namespace zorl::ui::prefs_pages
