/*
 * Runs popup menus with nested submenus in immediate mode: each frame the caller passes the items
 * again, and only a small MenuState survives in the context's temporary memory. The entry points
 * open, toggle or dismiss that state and then call show, which gathers the frame's input and hands
 * it to step. step applies keys, draws the levels from the root down through a LevelHost, and
 * turns what the rows report into the next state and an output. Row heights and widths are
 * computed before drawing, so the measuring functions and the row painters must agree on sizes.
 */
#include "zorl/ui/menu.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "zorl/gui/layers.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/look/fonts.hpp"
#include "zorl/look/icons/icons.hpp"
#include "zorl/ui/checks.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/row_controls.hpp"
#include "zorl/ui/surface.hpp"
#include "zorl/ui/text.hpp"

namespace zorl::ui::menu {

namespace m = theme::measure;

namespace {
namespace menu_detail {

std::optional<std::size_t> first_choosable(std::span<const Item> items) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].choosable()) return i;
  }
  return std::nullopt;
}

// Edges count as inside: a press on a level's border belongs to the level.
bool contains_closed(const Rect& r, Vec2 p) {
  return p.x >= r.min.x && p.y >= r.min.y && p.x <= r.max.x && p.y <= r.max.y;
}

// Only an inverted rectangle fails this test; one with zero width or height still passes. step
// uses it to tell a row that was painted from an entry in Seen::rows that still holds the filler
// rectangle.
bool has_area(const Rect& r) { return r.min.x <= r.max.x && r.min.y <= r.max.y; }

}  // namespace menu_detail
}  // namespace

// Follows the path of row indices down through the children and returns one span per level that
// can really be shown. The root is always there, so the result is never empty. The walk stops at
// the first index that is out of range, disabled or childless: with path {2, 0} and row 2 now
// disabled, only the root comes back. The spans point into the caller's items, which must outlive
// them.
std::vector<std::span<const Item>> levels(std::span<const Item> items, std::span<const std::size_t> path) {
  std::vector<std::span<const Item>> out{items};
  for (std::size_t i = 0; i < path.size() && i < max_path; ++i) {
    const std::span<const Item> level = out.back();
    const std::size_t row = path[i];
    if (row >= level.size() || !level[row].enabled || !level[row].has_children()) break;
    out.emplace_back(level[row].children);
  }
  return out;
}

// Moves the highlight among the choosable rows and tells whether Enter activates one. Home wins
// over End, and both win over Down and Up. Enter is tested after the move, so Down and Enter in
// one frame activate the new row. With no choosable row, Home and End clear the highlight while
// Down and Up leave it as it was.
bool navigate_rows(std::span<const bool> choosable, std::optional<std::size_t>& current, const Keys& keys) {
  std::vector<std::size_t> rows;
  for (std::size_t i = 0; i < choosable.size(); ++i) {
    if (choosable[i]) rows.push_back(i);
  }
  const bool highlighted_ok = current && *current < choosable.size() && choosable[*current];
  if (keys.home) {
    current = rows.empty() ? std::nullopt : std::optional(rows.front());
  } else if (keys.end) {
    current = rows.empty() ? std::nullopt : std::optional(rows.back());
  } else if ((keys.down || keys.up) && !rows.empty()) {
    // A missing highlight, or one on a row that can no longer be chosen, restarts from the end the
    // key comes from: Down takes the first row and Up the last.
    if (!highlighted_ok) {
      current = keys.down ? rows.front() : rows.back();
    } else {
      const auto at = static_cast<std::size_t>(std::ranges::find(rows, *current) - rows.begin());
      const std::size_t n = rows.size();
      // Wraps at both ends. With choosable rows {0, 2}, Down from row 2 gives (1 + 1) % 2 = 0, so
      // row 0; Up from row 0 gives (0 + 2 - 1) % 2 = 1, so row 2. Adding n first keeps the
      // unsigned index from going below zero.
      current = keys.down ? rows[(at + 1) % n] : rows[(at + n - 1) % n];
    }
  }
  return keys.enter && current && *current < choosable.size() && choosable[*current];
}

LevelMetrics LevelMetrics::of(const theme::Tokens& tokens) {
  LevelMetrics out;
  out.stroke = tokens.borders.primary ? tokens.borders.primary->width : 1.0f;
  const float s6 = m::space_6(tokens);
  // Truncated into a signed byte, as a frame's margin is stored; NaN counts as 0.
  out.margin = std::isnan(s6) ? 0.0f : std::trunc(std::clamp(s6, -128.0f, 127.0f));
  return out;
}

// These heights must equal what separator_row, heading_row, note_row and paint_row allocate,
// because level_size adds them up before anything is drawn. Notes share the default height with
// ordinary rows.
float row_height(const Item& item, const theme::Tokens& t) {
  switch (item.kind()) {
    case ItemKind::Separator: return m::space_10(t) + 1;
    case ItemKind::Heading: return m::space_24(t);
    default: return t.size_16 + m::space_2(t);
  }
}

// Outer size of a level, frame included on both sides. With margin 6 and stroke 1 the frame adds
// 14, so content 200 wide gives 214 unless a cap applies. The width is held to max_level_width and
// to the screen less one frame, but the screen's limit never drops below 1. The height is the
// plain sum of the rows.
Vec2 level_size(float content_width, std::span<const Item> items, const theme::Tokens& tokens, const Rect& screen) {
  const LevelMetrics lm = LevelMetrics::of(tokens);
  const float frame = 2 * (lm.margin + lm.stroke);
  const float width = std::min(std::min(content_width + frame, max_level_width),
                               std::max(screen.max.x - screen.min.x - frame, 1.0f));
  float height = frame;
  for (const Item& item : items) height += row_height(item, tokens);
  return {width, height};
}

// Width needed by the widest row. Text measuring comes in through two callbacks, so no context is
// needed here. size_16 plus space_2 is the column paint_row leaves before the label, space_24 is
// room around the label and key, and space_16 is what paint_row gives up for the submenu arrow.
float content_width(std::span<const Item> items, const theme::Tokens& t, const std::function<float(const Item&)>& label,
                    const std::function<float(const Item&)>& key) {
  float widest = min_content_width;
  for (const Item& item : items) {
    if (item.is_separator()) continue;
    float need = key(item) + label(item) + m::space_2(t) + t.size_16 + m::space_24(t);
    if (item.has_children()) need += m::space_16(t);
    // fmax returns the other operand when one is NaN, so a bad measurement can't spoil the running
    // maximum.
    widest = std::fmax(widest, need);
  }
  return widest;
}

// Picks the top left corner of the first level. Under a button it prefers the space below; at a
// point it opens right and down, and flips each axis by itself when that side is too small. The
// outer max against screen.min comes last, so a menu larger than the screen keeps its left and top
// edges visible.
Vec2 place_root(const MenuAnchor& anchor, Vec2 size, const Rect& screen, const theme::Tokens& tokens) {
  const float w = size.x;
  const float h = size.y;
  if (const Below* below = std::get_if<Below>(&anchor)) {
    const float gap = m::space_4(tokens);
    float x = below->rect.min.x;
    float y = below->rect.max.y + gap;
    if (y + h > screen.max.y) {
      const float above = below->rect.min.y - gap - h;
      // Flips above only if the whole menu fits there; otherwise y stays below and is pushed up by
      // the clamp. On a screen 600 high with a button at 560 to 580, gap 4 and height 200, below
      // would end at 784, so the menu goes to 560 - 4 - 200 = 356.
      if (above >= screen.min.y) y = above;
    }
    x = std::max(std::min(x, screen.max.x - w), screen.min.x);
    y = std::max(std::min(y, screen.max.y - h), screen.min.y);
    return {x, y};
  }
  const Vec2 p = std::get<At>(anchor).point;
  const float x = p.x + w <= screen.max.x   ? p.x
                  : p.x - w >= screen.min.x ? p.x - w
                                            : std::max(screen.max.x - w, screen.min.x);
  const float y = p.y + h <= screen.max.y   ? p.y
                  : p.y - h >= screen.min.y ? p.y - h
                                            : std::max(screen.max.y - h, screen.min.y);
  return {x, y};
}

// Places a submenu beside its parent row, to the right unless it would cross the screen's edge.
// Once one level has opened leftward, deeper ones keep going left while they fit, so a chain
// doesn't fold back over its ancestors. Without a painted parent row the screen's centre stands
// in.
Placed place_deeper(std::optional<Rect> parent_row, Vec2 size, const Rect& screen, bool parent_leftward,
                    const LevelMetrics& lm) {
  const Vec2 centre = gui::centre_of(screen);
  const float left = parent_row ? parent_row->min.x : centre.x;
  const float right = parent_row ? parent_row->max.x : centre.x;
  const float top = parent_row ? parent_row->min.y : centre.y;
  // Rows sit inside the parent's frame by stroke plus margin, so this gap puts the submenu 2
  // beyond the parent's outer edge. With stroke 1 and margin 6 it is 9: a row from 500 to 700 and
  // a submenu 200 wide give 709 on the right or 291 on the left.
  const float g = lm.stroke + lm.margin + 2;
  const float right_pos = right + g;
  const float left_pos = left - g - size.x;
  Placed out;
  out.leftward = right_pos + size.x > screen.max.x || (parent_leftward && left_pos >= screen.min.x);
  const float x = out.leftward ? std::max(left_pos, screen.min.x) : right_pos;
  // Raised by the submenu's own frame, so its first row lines up with the parent row.
  float y = top - (lm.stroke + lm.margin);
  y = std::max(std::min(y, screen.max.y - size.y), screen.min.y);
  out.position = {x, y};
  return out;
}

// Decides whether a row is lit. The row whose submenu is open stays lit in every mode, which shows
// the path to the deepest level. In keyboard mode only the deepest level shows its highlight and
// the pointer is ignored; otherwise the row under the pointer is lit.
bool row_hot(std::size_t index, bool enabled, bool under_pointer, const HotInput& in) {
  if (!enabled || !in.ui_enabled) return false;
  if (in.open_row == index) return true;
  if (in.keyboard) return in.deepest && in.highlighted == index;
  return under_pointer;
}

// Advances an open menu by one frame: repair the state, apply keys, draw, then apply what the
// pointer did. The state is taken by value and comes back in result.state only while the menu
// stays open; an empty result.state tells the caller to drop it.
StepResult step(MenuState state, std::span<const Item> items, const FrameInput& input, LevelHost& host) {
  StepResult result;
  MenuOutput& out = result.output;
  out.open = true;
  state.shown_frame = input.frame;

  auto open_levels = levels(items, state.path);
  // Items may have changed since the last frame, so the path is cut to the levels that still exist
  // and current gets exactly one entry per level. levels() returns at least the root, so size() -
  // 1 can't wrap and current.back() below is valid.
  state.path.resize(open_levels.size() - 1);
  state.current.resize(open_levels.size());

  const Keys& keys = input.keys;
  Keys taken;
  if (input.just_opened) {
    // The key that opened the menu must not also choose its first row.
    taken.enter = keys.enter;
    taken.space = keys.space;
  }
  if (input.pointer_moved) state.keyboard = false;
  // Escape, Left and Right are taken on every frame the menu is shown, even when they change
  // nothing. The up, down, home and end keys are taken only when they are handled further down.
  taken.escape = keys.escape;
  taken.left = keys.left;
  taken.right = keys.right;

  bool close = false;
  std::optional<Item> chosen;
  if (keys.escape || keys.left) {
    if (open_levels.size() == 1) {
      close = true;
    } else {
      const std::size_t removed = state.path.back();
      state.path.pop_back();
      state.current.resize(state.path.size() + 1);
      // Going back one level leaves the highlight on the row whose submenu was just closed, and
      // keyboard mode keeps a resting pointer from moving it.
      state.current.back() = removed;
      state.keyboard = true;
    }
  } else if (!input.just_opened) {
    const std::span<const Item> deepest = open_levels.back();
    // Not a vector<bool>: the flags are handed on as a contiguous span.
    const auto flag_store = std::make_unique<bool[]>(deepest.size());
    for (std::size_t i = 0; i < deepest.size(); ++i) flag_store[i] = deepest[i].choosable();
    const std::span<const bool> flags(flag_store.get(), deepest.size());
    const bool nav = keys.up || keys.down || keys.home || keys.end;
    taken.up = keys.up;
    taken.down = keys.down;
    taken.home = keys.home;
    taken.end = keys.end;
    taken.enter = taken.enter || keys.enter;
    std::optional<std::size_t>& current = state.current.back();
    const bool activated = navigate_rows(flags, current, keys);
    if (nav || activated || keys.right) state.keyboard = true;
    // Right with no highlight picks the first choosable row, and the code below then opens its
    // submenu at once if it has one.
    if (keys.right && !current) current = menu_detail::first_choosable(deepest);
    if (current && *current < deepest.size() && deepest[*current].choosable()) {
      const Item& row = deepest[*current];
      if (row.has_children()) {
        if ((keys.right || keys.enter) && state.path.size() < max_path) {
          state.path.push_back(*current);
          // current refers to an element of state.current, and this push_back may reallocate the
          // vector. The index is therefore read for the path first, and current must not be used
          // after this line.
          state.current.push_back(menu_detail::first_choosable(row.children));
        }
      } else if (activated) {
        chosen = row;
      }
    }
  }
  // Taken before any level is drawn, so the widgets drawn below don't find the same presses in the
  // queue.
  host.take_keys(taken);

  // The keys may have opened or closed a level, so the spans are built again and the change shows
  // in this same frame.
  open_levels = levels(items, state.path);
  std::optional<std::pair<std::size_t, std::size_t>> open_request;
  std::optional<std::size_t> left_level;
  std::vector<Seen> seen_levels;
  bool leftward = false;
  // Parents must be drawn before their children: a submenu is placed beside the rectangle its
  // parent row got in this very pass, read from the last entry of seen_levels.
  for (std::size_t i = 0; i < open_levels.size(); ++i) {
    LevelCall call;
    call.index = i;
    call.items = open_levels[i];
    call.size = host.level_size(i, call.items);
    if (i == 0) {
      call.position = place_root(state.anchor, call.size, input.screen, input.tokens);
    } else {
      const std::vector<Rect>& rows = seen_levels.back().rows;
      const std::size_t parent = state.path[i - 1];
      std::optional<Rect> parent_row;
      if (parent < rows.size() && menu_detail::has_area(rows[parent])) parent_row = rows[parent];
      const Placed placed =
          place_deeper(parent_row, call.size, input.screen, leftward, LevelMetrics::of(input.tokens));
      call.position = placed.position;
      leftward = placed.leftward;
    }
    call.highlighted = i < state.current.size() ? state.current[i] : std::nullopt;
    if (i + 1 < open_levels.size()) call.open_row = state.path[i];
    call.keyboard = state.keyboard;
    call.deepest = i + 1 == open_levels.size();
    DrawnLevel drawn = host.draw(call);
    result.level_rects.push_back(drawn.rect);
    Seen& seen = drawn.seen;
    // A click on a row replaces a choice made by Enter in the same frame.
    if (seen.chosen) chosen = seen.chosen;
    if (seen.hovered) out.hovered = seen.hovered;
    if (seen.open) open_request = std::pair(i, seen.open->first);
    // A resting pointer must not pull the highlight away from the keyboard's row: the
    // pointer has to move (which leaves keyboard mode) to take it back.
    if (seen.hovered_row && !seen.open && !state.keyboard && i < state.current.size()) {
      state.current[i] = seen.hovered_row;
    }
    // The deepest level has no open row to leave. Later levels overwrite earlier ones, so the
    // deepest level that reports it wins.
    if (seen.left_parent && !call.deepest) left_level = i;
    seen_levels.push_back(std::move(seen));
  }

  if (open_request) {
    const auto [level, row] = *open_request;
    if (level < max_path) {
      // Cuts the path back to the level that asked and then adds the row, which closes a sibling's
      // submenu and everything under it. From path {1, 3}, row 4 of level 0 gives {4}. The new
      // level gets an empty highlight when the next step resizes current.
      state.path.resize(std::min(level, state.path.size()));
      state.path.push_back(row);
      state.current.resize(level + 1);
    }
    state.leave_since.reset();
    result.repaint_after = 0;
  } else if (left_level) {
    // The timer starts on the first frame the pointer rests on another row and is kept in the
    // state, so later frames measure from the same moment. This lets the pointer cross other rows
    // on its way to the submenu. Any frame without such a report resets it.
    if (!state.leave_since) state.leave_since = input.now;
    const double until = *state.leave_since + submenu_grace;
    if (input.now < until) {
      // A resting pointer sends no events, so a repaint is requested for the moment the grace runs
      // out; without it the submenu could stay open until something else causes a frame.
      result.repaint_after = until - input.now;
    } else {
      state.path.resize(std::min(*left_level, state.path.size()));
      state.current.resize(*left_level + 1);
      state.leave_since.reset();
    }
  } else {
    state.leave_since.reset();
  }

  if (input.press && !input.just_opened) {
    const Vec2 p = *input.press;
    // A press on the button counts as inside. If it closed the menu, the click that follows would
    // find no open menu and button_items_output would open it again instead of closing it.
    const bool inside = std::ranges::any_of(result.level_rects, [&](const Rect& r) { return menu_detail::contains_closed(r, p); }) ||
                        (input.button && menu_detail::contains_closed(*input.button, p));
    if (!inside) close = true;
  }
  if (chosen && !chosen->keep_open) close = true;
  out.chosen = std::move(chosen);
  if (!result.level_rects.empty()) out.rect = result.level_rects.front();
  if (close) {
    out.open = false;
    out.closed = true;
    result.repaint_after = 0;
  } else {
    result.state = std::move(state);
  }
  return result;
}

// ---- drawing ----

namespace {
namespace menu_draw {

using gui::Color;
using gui::FontId;

FontId proportional(float size) { return FontId{size, std::string(look::fonts::proportional_family)}; }
FontId monospace(float size) { return FontId{size, std::string(look::fonts::monospace_family)}; }

// Uses the root locale, so the result doesn't depend on the user's language settings. Full case
// mapping can change the length, as when "ß" becomes "SS".
std::string upper(std::string_view text) {
  icu::UnicodeString wide = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
  wide.toUpper(icu::Locale::getRoot());
  std::string out;
  wide.toUTF8String(out);
  return out;
}

float text_width(gui::Context& ctx, std::string_view text, const FontId& font) {
  if (text.empty()) return 0;
  gui::TextFormat format;
  format.font = font;
  return gui::layout(ctx, text, format)->size().x;
}

// The pointer moved this frame: a row it moved onto opens its submenu at once.
bool pointer_moved(const gui::Context& ctx) {
  return std::ranges::any_of(ctx.events(), [](const gui::InputEvent& e) { return std::holds_alternative<gui::event::PointerMoved>(e); });
}

// A disabled row (or a row in a disabled level) is drawn at this share of its opacity.
constexpr double faded_opacity = 0.4;

// Lays text out in a single row. The width may arrive negative, when a long key leaves a narrow
// row no room for its label, and is raised to 0.
std::shared_ptr<const gui::Galley> one_line(gui::Context& ctx, std::string_view text, const FontId& font, float width,
                                            bool break_anywhere) {
  gui::TextFormat format;
  format.font = font;
  format.wrap_width = std::max(width, 0.0f);
  format.max_rows = 1;
  format.break_anywhere = break_anywhere;
  return gui::layout(ctx, text, format);
}

// Draws one ordinary row, records its rectangle in seen.rows and reports hovering, opening and
// choosing through seen. It changes no menu state itself; step does that once the level is drawn.
void paint_row(Region& ui, const Item& item, std::size_t index, const HotInput& hot_in, bool moved, Seen& seen) {
  gui::Context& ctx = ui.ctx();
  const theme::Tokens t = theme::Tokens::get();
  const float width = ui.available().max.x - ui.available().min.x;
  // The index is part of the id, so two items with the same id still get separate responses.
  // draw_level builds the same id to look the response up, so both must change together.
  const WidgetId id = ui.id().with_all("zorl_menu_row", item.id, index);
  // A disabled row still senses hovering, which its explanation text, seen.hovered and the submenu
  // timer rely on.
  const Response r = ui.allocate_with_id(id, {width, t.size_16 + m::space_2(t)}, item.enabled ? gui::Sense::clicks() : gui::Sense::hover());
  const Rect rect = r.rect;
  seen.rows[index] = rect;
  const bool interactive = item.enabled && ui.enabled();
  const bool hot = row_hot(index, item.enabled, r.hovered, hot_in);
  const auto fade = [&](Color c) { return interactive ? c : theme::scale_channels(c, faded_opacity); };
  const Color ink = fade(item.danger ? t.form_error : hot ? t.form_primary : t.form_ink);
  const Color dim = fade(item.danger ? t.form_error : hot ? t.form_primary : t.form_dim);
  const Color mark = fade(t.form_primary);
  gui::Painter& painter = ui.painter();
  const float cy = (rect.min.y + rect.max.y) * 0.5f;

  if (hot) painter.rect_filled(rect, gui::CornerRadii::same(t.control_radius), t.accent_soft);

  const float box = m::space_16(t);
  const Vec2 box_centre{rect.min.x + t.size_16 / 2, cy};
  const Rect box_rect{{box_centre.x - box / 2, box_centre.y - box / 2}, {box_centre.x + box / 2, box_centre.y + box / 2}};
  // An empty checked means the item has no on/off state, and only then is the icon drawn. A radio
  // item shows its ring even when off, while an unchecked check item leaves the column blank.
  if (!item.checked) {
    if (!item.icon.empty()) look::icons::paint_ink(ui, box_rect, item.icon, dim);
  } else if (item.radio) {
    painter.circle_stroke(box_centre, m::space_4(t), gui::Stroke{1, dim});
    if (*item.checked) painter.circle_filled(box_centre, m::space_2(t), mark);
  } else if (*item.checked) {
    checks::paint_check_glyph(painter, box_rect, false, mark);
  }

  float edge = rect.max.x - m::space_8(t);
  if (item.has_children()) {
    const float tip = rect.max.x - (m::space_8(t) + m::space_4(t) - m::space_2(t));
    painter.line({{tip - 4, cy - 4}, {tip, cy}, {tip - 4, cy + 4}}, gui::Stroke{1, dim});
    edge -= m::space_16(t);
  }
  float label_right = edge;
  if (!item.key.empty()) {
    // Declared outside the call because the returned view may point into it; it has to live until
    // the key is laid out.
    std::string storage;
    const std::string_view key = look::icons::key_glyphs(item.key, storage);
    // The key gets at most half the row's width. It is placed against the right edge, and the
    // label takes what is left before it.
    const auto galley = one_line(ctx, key, monospace(t.size_04), (rect.max.x - rect.min.x) / 2, true);
    const Vec2 at = text::centred_in(ctx, *galley, 0, cy);
    const float w = galley->size().x;
    painter.text({edge - w, at.y}, galley, dim);
    label_right = edge - w - m::space_8(t);
  }
  const float label_left = rect.min.x + t.size_16 + m::space_2(t);
  const auto label = one_line(ctx, item.label, proportional(t.size_07), label_right - label_left, false);
  painter.text({label_left, text::centred_in(ctx, *label, 0, cy).y}, label, ink);

  if (ctx.accessibility()) {
    const gui::Role role = !item.checked ? gui::Role::MenuItem : item.radio ? gui::Role::MenuItemRadio : gui::Role::MenuItemCheckBox;
    gui::AccessNode& node = ctx.publish_node(r.id, role);
    node.role = role;
    node.label = item.label;
    node.disabled = !interactive;
    node.focusable = interactive;
    node.clickable = interactive;
    node.bounds = rect;
    if (item.checked) node.toggled = *item.checked ? gui::Toggled::On : gui::Toggled::Off;
    if (item.has_children()) node.expanded = hot_in.open_row == index;
  }
  if (interactive && r.hovered) ctx.set_cursor(gui::CursorIcon::PointingHand);
  registry::publish_target("menu:" + item.id, rect);
  if (item.off_because) {
    if (interactive) {
      container::backing_on_hover_text(ui, r, *item.off_because);
    } else {
      container::backing_on_disabled_hover_text(ui, r, *item.off_because);
    }
  }

  if (r.hovered) {
    seen.hovered = item;
    // Disabled rows are reported as hovered but never as hovered_row, so the pointer can't move
    // the highlight onto a row that can't be chosen.
    if (interactive) seen.hovered_row = index;
  }
  // Hovering opens a submenu only in a frame where the pointer moved. Otherwise a resting pointer
  // would reopen at once a submenu just closed with Escape or Left.
  if (interactive && item.has_children() && (r.clicked || (r.hovered && moved))) seen.open = std::pair(index, rect);
  if (interactive && !item.has_children() && r.clicked) seen.chosen = item;
}

Response note_row(Region& ui, const Item& item) {
  const theme::Tokens t = theme::Tokens::get();
  const float width = ui.available().max.x - ui.available().min.x;
  const Response r = ui.allocate({width, t.size_16 + m::space_2(t)}, gui::Sense::hover());
  const Rect text_rect{{r.rect.min.x + t.size_16 + m::space_2(t), r.rect.min.y}, r.rect.max};
  text::paint_text_aligned_elided(ui, text_rect, item.label, proportional(t.size_04), t.form_dim, false, false);
  if (ui.ctx().accessibility()) {
    gui::AccessNode& node = ui.ctx().publish_node(r.id, gui::Role::Label);
    node.role = gui::Role::Label;
    node.label = item.label;
    node.bounds = r.rect;
  }
  return r;
}

Response heading_row(Region& ui, std::string_view text) {
  const theme::Tokens t = theme::Tokens::get();
  const float width = ui.available().max.x - ui.available().min.x;
  const Response r = ui.allocate({width, m::space_24(t)}, gui::Sense::hover());
  const Rect inset{{r.rect.min.x + m::space_8(t), r.rect.min.y}, {r.rect.max.x - m::space_8(t), r.rect.max.y}};
  text::paint_text_aligned_elided(ui, inset, upper(text), FontId{t.size_04, std::string(look::fonts::semibold_key)},
                                  t.form_dim, true, false);
  return r;
}

Response separator_row(Region& ui) {
  const theme::Tokens t = theme::Tokens::get();
  const float width = ui.available().max.x - ui.available().min.x;
  const Response r = ui.allocate({width, m::space_10(t) + 1}, gui::Sense::hover());
  const float y = (r.rect.min.y + r.rect.max.y) * 0.5f;
  ui.painter().line({{r.rect.min.x, y}, {r.rect.max.x, y}}, container::separator_stroke(t));
  return r;
}

// Collects the frame's presses as flags, so several presses of one key count as a single step.
// Presses with a modifier are skipped; take_pressed applies the same test, so what is removed
// matches what was read.
Keys pressed_keys(const gui::Context& ctx) {
  Keys keys;
  for (const gui::InputEvent& e : ctx.events()) {
    const auto* k = std::get_if<gui::event::Key>(&e);
    if (!k || !k->pressed || k->modifiers.any()) continue;
    switch (k->key) {
      case gui::Key::Up: keys.up = true; break;
      case gui::Key::Down: keys.down = true; break;
      case gui::Key::Home: keys.home = true; break;
      case gui::Key::End: keys.end = true; break;
      case gui::Key::Enter: keys.enter = true; break;
      case gui::Key::Space: keys.space = true; break;
      case gui::Key::Escape: keys.escape = true; break;
      case gui::Key::Left: keys.left = true; break;
      case gui::Key::Right: keys.right = true; break;
      default: break;
    }
  }
  return keys;
}

// Takes every press without modifiers of the keys set in `keys`.
void take_pressed(gui::Context& ctx, const Keys& keys) {
  const auto wanted = [keys](gui::Key key) {
    switch (key) {
      case gui::Key::Up: return keys.up;
      case gui::Key::Down: return keys.down;
      case gui::Key::Home: return keys.home;
      case gui::Key::End: return keys.end;
      case gui::Key::Enter: return keys.enter;
      case gui::Key::Space: return keys.space;
      case gui::Key::Escape: return keys.escape;
      case gui::Key::Left: return keys.left;
      case gui::Key::Right: return keys.right;
      default: return false;
    }
  };
  if (keys == Keys{}) return;
  ctx.take([&](const gui::InputEvent& e) {
    const auto* k = std::get_if<gui::event::Key>(&e);
    return k && k->pressed && !k->modifiers.any() && wanted(k->key);
  });
}

// Connects step to the real context: measures text, draws each level as a foreground area and
// removes handled keys. It holds the context by reference and lives only for one call of
// Menu::show.
class WindowLevels final : public LevelHost {
 public:
  WindowLevels(gui::Context& ctx, WidgetId menu) : ctx_(ctx), menu_(menu) {}
  void take_keys(const Keys& keys) override { take_pressed(ctx_, keys); }
  Vec2 level_size(std::size_t, std::span<const Item> items) override {
    const theme::Tokens t = theme::Tokens::get();
    // The menu:: prefix is needed because the member of the same name hides the free function.
    return menu::level_size(level_width(ctx_, items, t), items, t, ctx_.screen_rect());
  }
  DrawnLevel draw(const LevelCall& call) override {
    DrawnLevel out;
    const WidgetId area_id = level_area_id(menu_, call.index);
    const gui::Area area{area_id, call.position, {0, 0}, gui::Order::Foreground, true, call.size};
    out.rect = gui::show_area(ctx_, area, [&](Region& ui) {
      const container::FrameLook look = container::Container::menu_frame();
      const LevelMetrics lm = LevelMetrics::of(theme::Tokens::get());
      // position and size cover the whole level, so the rows' rectangle is that box shrunk by
      // stroke plus margin on each side, undoing what level_size added.
      const Rect content = gui::expanded(gui::rect_from_size(call.position, call.size), -(lm.stroke + lm.margin));
      // The shadow reaches past the area: paint the frame unclipped by it.
      container::paint_frame(gui::Painter(ui.painter().canvas(), ctx_.screen_rect()), content, look);
      auto inner = ui.child_at(content, gui::Layout::down(), "zorl_menu_content");
      // level_size adds no gaps between rows, so any spacing here would push the last rows past
      // the computed height.
      inner->style_mut().spacing.item_spacing.y = 0;
      out.seen = surface::surface_scope(*inner, area_id, [&](Region& s) {
        return draw_level(s, call.items, call.highlighted, call.open_row, call.keyboard, call.deepest);
      });
    }, gui::Role::Menu);
    registry::publish_rect("menu:level:" + std::to_string(call.index), out.rect);
    return out;
  }

 private:
  gui::Context& ctx_;
  WidgetId menu_;
};

}  // namespace menu_draw
}  // namespace

// Draws the rows of one level in order and gathers what happened in them. Everything it needs to
// know about the menu comes in as arguments, and the caller acts on the returned Seen.
Seen draw_level(Region& ui, std::span<const Item> items, std::optional<std::size_t> highlighted,
                std::optional<std::size_t> open_row, bool keyboard, bool deepest) {
  Seen seen;
  // One entry per item keeps row indices equal to item indices. Separators, headings and notes
  // keep the filler rectangle.
  seen.rows.assign(items.size(), gui::nothing_rect());
  const HotInput hot{highlighted, open_row, keyboard, deepest, ui.enabled()};
  const bool moved = menu_draw::pointer_moved(ui.ctx());
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Item& item = items[i];
    std::optional<Response> inert;
    switch (item.kind()) {
      case ItemKind::Separator: inert = menu_draw::separator_row(ui); break;
      case ItemKind::Heading: inert = menu_draw::heading_row(ui, item.label); break;
      case ItemKind::Note: inert = menu_draw::note_row(ui, item); break;
      case ItemKind::Row: menu_draw::paint_row(ui, item, i, hot, moved, seen); break;
    }
    const bool over = inert ? inert->hovered : seen.rows[i] != gui::nothing_rect() && ui.ctx().response(ui.id().with_all("zorl_menu_row", item.id, i)) &&
                                                   ui.ctx().response(ui.id().with_all("zorl_menu_row", item.id, i))->hovered;
    // Resting on any row but the open one counts as leaving it, whether that row is disabled, a
    // note, a heading or a separator.
    if (open_row && *open_row != i && over) seen.left_parent = true;
  }
  return seen;
}

// Supplies the real text measurements to content_width. Notes are measured in the smaller size
// that note_row draws them in.
float level_width(gui::Context& ctx, std::span<const Item> items, const theme::Tokens& t) {
  return content_width(
      items, t,
      [&](const Item& item) {
        return menu_draw::text_width(ctx, item.label, menu_draw::proportional(item.is_note() ? t.size_04 : t.size_07));
      },
      [&](const Item& item) {
        std::string storage;
        return menu_draw::text_width(ctx, look::icons::key_glyphs(item.key, storage), menu_draw::monospace(t.size_04));
      });
}

void Menu::heading(Region& ui, std::string_view text) { menu_draw::heading_row(ui, text); }

void Menu::separator(Region& ui) { menu_draw::separator_row(ui); }

container::FrameLook Menu::frame() { return container::Container::menu_frame(); }

WidgetId Menu::id_for(const Response& trigger) { return trigger.id.with("zorl_menu"); }

bool Menu::is_open(const gui::Context& ctx, WidgetId menu) {
  const MenuState* s = ctx.memory().find_temp<MenuState>(state_id(menu));
  // The state counts only if the menu was shown in this pass or the one before: stored at pass 41,
  // it is open at 42 but not at 43. A menu its owner stopped drawing thus closes by itself, though
  // the state stays in memory.
  return s && s->shown_frame + 1 >= ctx.pass();
}

void Menu::dismiss(gui::Context& ctx, WidgetId menu) { ctx.memory().remove_temp(state_id(menu)); }

// Offers the same highlight movement to lists that are not menus. Only the five keys navigate_rows
// knows are taken, whether or not they move anything; Escape, Left, Right and Space stay in the
// queue.
bool Menu::navigate(gui::Context& ctx, std::span<const bool> choosable, std::optional<std::size_t>& current) {
  const Keys all = menu_draw::pressed_keys(ctx);
  const Keys keys{.up = all.up, .down = all.down, .home = all.home, .end = all.end, .enter = all.enter};
  menu_draw::take_pressed(ctx, keys);
  return navigate_rows(choosable, current, keys);
}

// Runs one frame of a menu whose state is already stored, and returns an empty output if there is
// none. It doesn't check how old the state is, so callers test is_open first.
MenuOutput Menu::show(gui::Context& ctx, WidgetId menu, std::span<const Item> items, bool just_opened,
                      std::optional<Rect> button) {
  const std::optional<MenuState> state = load(ctx, menu);
  if (!state) return {};
  FrameInput in;
  in.keys = menu_draw::pressed_keys(ctx);
  in.just_opened = just_opened;
  in.pointer_moved = menu_draw::pointer_moved(ctx);
  for (const gui::InputEvent& e : ctx.events()) {
    const auto* b = std::get_if<gui::event::PointerButton>(&e);
    if (b && b->pressed) {
      in.press = b->pos;
      // Only the first press of the frame is tested for being outside the menu.
      break;
    }
  }
  in.now = ctx.time();
  in.frame = ctx.pass();
  in.button = button;
  in.screen = ctx.screen_rect();
  in.tokens = theme::Tokens::get();
  menu_draw::WindowLevels host(ctx, menu);
  StepResult result = step(*state, items, in, host);
  if (result.state) {
    store(ctx, menu, std::move(*result.state));
  } else {
    dismiss(ctx, menu);
  }
  if (result.repaint_after) ctx.request_repaint_after(*result.repaint_after);
  return result.output;
}

// Makes the button a toggle: a click while the menu is open dismisses it and reports closed
// without drawing, and any other click opens it below the button.
MenuOutput Menu::button_items_output(gui::Context& ctx, const Response& button, std::span<const Item> items) {
  const WidgetId menu = id_for(button);
  bool just_opened = false;
  if (button.enabled && button.clicked) {
    if (is_open(ctx, menu)) {
      dismiss(ctx, menu);
      ctx.request_repaint();
      MenuOutput out;
      out.closed = true;
      return out;
    }
    // The current pass is stored as shown_frame so that the is_open test below succeeds and the
    // menu appears in the same frame as the click.
    store(ctx, menu, MenuState{.shown_frame = ctx.pass(), .anchor = Below{button.rect}});
    ctx.request_repaint();
    just_opened = true;
  }
  if (!is_open(ctx, menu)) return {};
  return show(ctx, menu, items, just_opened, button.rect);
}

std::optional<Item> Menu::button_items(gui::Context& ctx, const Response& button, std::span<const Item> items) {
  return button_items_output(ctx, button, items).chosen;
}

// Opens at the pointer on a secondary click, or at the widget's lower left corner from the
// keyboard. Doing so while the menu is open replaces the state, which moves the menu and closes
// its submenus. An empty item list or a disabled widget dismisses an open menu.
MenuOutput Menu::context_items_output(gui::Context& ctx, const Response& widget, std::span<const Item> items) {
  const WidgetId menu = id_for(widget);
  if (items.empty() || !widget.enabled) {
    if (is_open(ctx, menu)) {
      dismiss(ctx, menu);
      ctx.request_repaint();
    }
    return {};
  }
  // Shift+F10 is the keyboard's way to a context menu (there is no long touch here).
  const auto shift_f10 = [](const gui::InputEvent& e) {
    const auto* k = std::get_if<gui::event::Key>(&e);
    return k && k->pressed && k->key == gui::Key::F10 && k->modifiers.shift;
  };
  // The shortcut works only for the focused widget, and the event is then taken so that nothing
  // handled later reacts to it too.
  const bool keyboard = ctx.has_focus(widget.id) && std::ranges::any_of(ctx.events(), shift_f10);
  if (keyboard) ctx.take(shift_f10);
  bool just_opened = false;
  if (widget.secondary_clicked || keyboard) {
    Vec2 point = gui::centre_of(widget.rect);
    if (keyboard) {
      point = {widget.rect.min.x, widget.rect.max.y};
    } else if (const auto p = ctx.pointer_pos()) {
      point = *p;
    }
    store(ctx, menu, MenuState{.shown_frame = ctx.pass(), .anchor = At{point}});
    ctx.request_repaint();
    just_opened = true;
  }
  if (!is_open(ctx, menu)) return {};
  // No button rectangle is passed, so a press on the widget itself closes the menu unless it falls
  // inside a level.
  return show(ctx, menu, items, just_opened, std::nullopt);
}

std::optional<Item> Menu::context_items(gui::Context& ctx, const Response& widget, std::span<const Item> items) {
  return context_items_output(ctx, widget, items).chosen;
}

std::string chord_label(std::string_view text) { return std::string(text); }

WidgetId state_id(WidgetId menu) { return menu.with("zorl_menu_state"); }

WidgetId level_area_id(WidgetId menu, std::size_t level) { return menu.with_all("zorl_menu_level", level); }

// Returns a copy, so step can work on it freely; nothing changes in memory until store or dismiss
// is called.
std::optional<MenuState> load(const gui::Context& ctx, WidgetId menu) {
  if (const MenuState* s = ctx.memory().find_temp<MenuState>(state_id(menu))) return *s;
  return std::nullopt;
}

void store(gui::Context& ctx, WidgetId menu, MenuState state) {
  ctx.memory().temp<MenuState>(state_id(menu)) = std::move(state);
}

}  // namespace zorl::ui::menu
