#include "zorl/ui/menu.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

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

bool has_area(const Rect& r) { return r.min.x <= r.max.x && r.min.y <= r.max.y; }

}  // namespace menu_detail
}  // namespace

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
    if (!highlighted_ok) {
      current = keys.down ? rows.front() : rows.back();
    } else {
      const auto at = static_cast<std::size_t>(std::ranges::find(rows, *current) - rows.begin());
      const std::size_t n = rows.size();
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

float row_height(const Item& item, const theme::Tokens& t) {
  switch (item.kind()) {
    case ItemKind::Separator: return m::space_10(t) + 1;
    case ItemKind::Heading: return m::space_24(t);
    default: return t.size_16 + m::space_2(t);
  }
}

Vec2 level_size(float content_width, std::span<const Item> items, const theme::Tokens& tokens, const Rect& screen) {
  const LevelMetrics lm = LevelMetrics::of(tokens);
  const float frame = 2 * (lm.margin + lm.stroke);
  const float width = std::min(std::min(content_width + frame, max_level_width),
                               std::max(screen.max.x - screen.min.x - frame, 1.0f));
  float height = frame;
  for (const Item& item : items) height += row_height(item, tokens);
  return {width, height};
}

float content_width(std::span<const Item> items, const theme::Tokens& t, const std::function<float(const Item&)>& label,
                    const std::function<float(const Item&)>& key) {
  float widest = min_content_width;
  for (const Item& item : items) {
    if (item.is_separator()) continue;
    float need = key(item) + label(item) + m::space_2(t) + t.size_16 + m::space_24(t);
    if (item.has_children()) need += m::space_16(t);
    widest = std::fmax(widest, need);
  }
  return widest;
}

Vec2 place_root(const MenuAnchor& anchor, Vec2 size, const Rect& screen, const theme::Tokens& tokens) {
  const float w = size.x;
  const float h = size.y;
  if (const Below* below = std::get_if<Below>(&anchor)) {
    const float gap = m::space_4(tokens);
    float x = below->rect.min.x;
    float y = below->rect.max.y + gap;
    if (y + h > screen.max.y) {
      const float above = below->rect.min.y - gap - h;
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

Placed place_deeper(std::optional<Rect> parent_row, Vec2 size, const Rect& screen, bool parent_leftward,
                    const LevelMetrics& lm) {
  const Vec2 centre = gui::centre_of(screen);
  const float left = parent_row ? parent_row->min.x : centre.x;
  const float right = parent_row ? parent_row->max.x : centre.x;
  const float top = parent_row ? parent_row->min.y : centre.y;
  const float g = lm.stroke + lm.margin + 2;
  const float right_pos = right + g;
  const float left_pos = left - g - size.x;
  Placed out;
  out.leftward = right_pos + size.x > screen.max.x || (parent_leftward && left_pos >= screen.min.x);
  const float x = out.leftward ? std::max(left_pos, screen.min.x) : right_pos;
  float y = top - (lm.stroke + lm.margin);
  y = std::max(std::min(y, screen.max.y - size.y), screen.min.y);
  out.position = {x, y};
  return out;
}

bool row_hot(std::size_t index, bool enabled, bool under_pointer, const HotInput& in) {
  if (!enabled || !in.ui_enabled) return false;
  if (in.open_row == index) return true;
  if (in.keyboard) return in.deepest && in.highlighted == index;
  return under_pointer;
}

StepResult step(MenuState state, std::span<const Item> items, const FrameInput& input, LevelHost& host) {
  StepResult result;
  MenuOutput& out = result.output;
  out.open = true;
  state.shown_frame = input.frame;

  auto open_levels = levels(items, state.path);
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
    if (keys.right && !current) current = menu_detail::first_choosable(deepest);
    if (current && *current < deepest.size() && deepest[*current].choosable()) {
      const Item& row = deepest[*current];
      if (row.has_children()) {
        if ((keys.right || keys.enter) && state.path.size() < max_path) {
          state.path.push_back(*current);
          state.current.push_back(menu_detail::first_choosable(row.children));
        }
      } else if (activated) {
        chosen = row;
      }
    }
  }
  host.take_keys(taken);

  open_levels = levels(items, state.path);
  std::optional<std::pair<std::size_t, std::size_t>> open_request;
  std::optional<std::size_t> left_level;
  std::vector<Seen> seen_levels;
  bool leftward = false;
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
    if (seen.chosen) chosen = seen.chosen;
    if (seen.hovered) out.hovered = seen.hovered;
    if (seen.open) open_request = std::pair(i, seen.open->first);
    // A resting pointer must not pull the highlight away from the keyboard's row: the
    // pointer has to move (which leaves keyboard mode) to take it back.
    if (seen.hovered_row && !seen.open && !state.keyboard && i < state.current.size()) {
      state.current[i] = seen.hovered_row;
    }
    if (seen.left_parent && !call.deepest) left_level = i;
    seen_levels.push_back(std::move(seen));
  }

  if (open_request) {
    const auto [level, row] = *open_request;
    if (level < max_path) {
      state.path.resize(std::min(level, state.path.size()));
      state.path.push_back(row);
      state.current.resize(level + 1);
    }
    state.leave_since.reset();
    result.repaint_after = 0;
  } else if (left_level) {
    if (!state.leave_since) state.leave_since = input.now;
    const double until = *state.leave_since + submenu_grace;
    if (input.now < until) {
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

std::string chord_label(std::string_view text) { return std::string(text); }

WidgetId state_id(WidgetId menu) { return menu.with("zorl_menu_state"); }

WidgetId level_area_id(WidgetId menu, std::size_t level) { return menu.with_all("zorl_menu_level", level); }

std::optional<MenuState> load(const gui::Context& ctx, WidgetId menu) {
  if (const MenuState* s = ctx.memory().find_temp<MenuState>(state_id(menu))) return *s;
  return std::nullopt;
}

void store(gui::Context& ctx, WidgetId menu, MenuState state) {
  ctx.memory().temp<MenuState>(state_id(menu)) = std::move(state);
}

}  // namespace zorl::ui::menu
