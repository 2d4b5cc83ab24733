/*
 * Lays out and runs a strip of document tabs and reports what the user asked for as one optional
 * action, leaving the caller to change its documents. For each frame the titles are measured, the
 * layout picks widths and the window of tabs to show, the tabs are drawn, and then the drag, the
 * overflow menu and the New button are handled in that order, a later action replacing an earlier
 * one. A drag lives between frames as an index in the context's memory, written by the tab being
 * dragged. Sizing, eliding, drop positions and menu ids are computed by free functions that need
 * no region.
 */
#include "zorl/ui/tabs.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <string_view>

#include "zorl/gui/feedback.hpp"
#include "zorl/gui/style.hpp"
#include "zorl/look/fonts.hpp"
#include "zorl/look/glyphs.hpp"
#include "zorl/look/icons/icons.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/menu.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/text.hpp"
#include "zorl/ui/ui_text.hpp"

namespace zorl::ui::tabs {

namespace {
namespace tabs_detail {

using gui::Color;
using gui::FontId;
using theme::Tokens;

// tab_strip and layout both count with this gap, and the room constants below have it built in, so
// they have to change together.
constexpr float tab_gap = 2;
constexpr float button_side = 26;
// The 30 points are the 26 of the button, the gap that follows the last tab and one more gap
// before the button.
constexpr float new_button_room = 30;   // the New button and its gap
// One gap is already part of overflow_slot, so this is the 26-point button and one further gap of
// 2.
constexpr float more_button_room = 28;  // the more button and its gap, less a tab's gap
// layout divides by this to count the tabs that fit, so it must stay equal to min_tab_width plus
// tab_gap.
constexpr float overflow_slot = 92;     // a minimum tab and its gap
constexpr std::string_view drop_name = "tab:drop";

// Byte offsets at which the text's Unicode scalar values start (continuation bytes are
// skipped, so malformed text still splits somewhere sane).
std::vector<std::size_t> scalar_starts(std::string_view s) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Continuation bytes have the form 10xxxxxx, which the mask singles out. The bytes 61 C3 A9
    // ("aé") give the starts 0 and 1.
    if ((static_cast<unsigned char>(s[i]) & 0xC0u) != 0x80u) starts.push_back(i);
  }
  return starts;
}

// Matches ASCII blanks only, so trimming cannot cut into a multi-byte character.
bool is_blank_byte(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trim_end(std::string_view s) {
  while (!s.empty() && is_blank_byte(s.back())) s.remove_suffix(1);
  return s;
}
std::string_view trim_start(std::string_view s) {
  while (!s.empty() && is_blank_byte(s.front())) s.remove_prefix(1);
  return s;
}

float line_width(gui::Context& ctx, std::string_view text, const FontId& font) {
  gui::TextFormat format;
  format.font = font;
  return gui::layout(ctx, text, format)->rect.width();
}

// The front tab uses the heavier face, which is why tab_strip measures titles as if each were in
// front.
FontId title_font(bool front, const Tokens& t) {
  return FontId{theme::measure::control_text_size(t),
                std::string(front ? look::fonts::semibold_key : look::fonts::proportional_family)};
}

// Hover fades over at most 0.12 s; with motion off it switches at once.
float hover_value(gui::Context& ctx, WidgetId id, bool on) {
  const float duration = std::min(gui::panel_motion_duration(ctx, false), 0.12f);
  // Written as a negated comparison so that a NaN duration takes this branch too.
  if (!(duration > 0)) return on ? 1.0f : 0.0f;
  return gui::animate_value(ctx, id, on ? 1.0f : 0.0f, duration);
}

// The same text names a tab in the registry and identifies its entry in the overflow menu, where
// more_pick parses the number back. A change of format has to be made in both.
std::string index_name(std::size_t index) { return "tab:" + std::to_string(index); }

// A primary click, or the keyboard activation the toolkit reports as one.
bool middle_clicked(gui::Context& ctx, const Response& r) {
  // Acts on the release, and that release must fall inside the rect, so a button let go outside
  // the tab does nothing.
  if (!r.hovered) return false;
  for (const gui::InputEvent& e : ctx.events()) {
    const auto* b = std::get_if<gui::event::PointerButton>(&e);
    if (b != nullptr && b->button == gui::PointerButton::Middle && !b->pressed && gui::contains(r.rect, b->pos)) {
      return true;
    }
  }
  return false;
}

// A word that is set wins even if it is empty; the lookup by id is used only when it is absent.
std::string words_or(const std::optional<std::string>& word, std::string_view id) {
  return word ? *word : std::string(ui_text::tr_by_id(id));
}

// The ring of a strip control reached by Tab: drawn inside its own rect, since the tabs
// sit two points apart and the strip is no taller than the bar.
void strip_focus_ring(const gui::Painter& painter, const Rect& rect, float radius, const Tokens& t) {
  painter.rect_stroke(rect, gui::CornerRadii::same(radius), {2.0f, t.accent}, gui::StrokeKind::Inside);
}

// Works on a rect the caller has already placed and allocates nothing. The id is built from
// `name`, so the buttons within one region need different names. `tip` doubles as the accessible
// label, since the button shows only an icon.
Response small_button(Region& ui, const Rect& rect, std::string_view name, std::string_view icon,
                      std::string_view tip) {
  gui::Context& ctx = ui.ctx();
  const Tokens t = Tokens::get();
  const WidgetId id = ui.id().with_all(std::string_view("zorl_tab_button"), name);
  const Response r = ui.interact(id, rect, gui::Sense::clicks());
  const float h = hover_value(ctx, id.with("hover"), r.hovered);
  if (h > 0) ui.painter().rect_filled(rect, gui::CornerRadii::same(5), theme::scale_channels(t.app_bar_hover_button, h));
  const gui::Vec2 c = gui::centre_of(rect);
  look::icons::paint_ink(ui, Rect{{c.x - 7, c.y - 7}, {c.x + 7, c.y + 7}}, icon, t.app_bar_text);
  if (r.has_focus) strip_focus_ring(ui.painter(), rect, 5, t);
  gui::AccessNode& node = ctx.publish_node(id, gui::Role::Button);
  node.label = std::string(tip);
  node.focusable = true;
  node.clickable = true;
  node.bounds = rect;
  if (r.hovered) ctx.set_cursor(gui::CursorIcon::PointingHand);
  container::backing_on_hover_text(ui, r, tip);
  return r;
}

// The track is a full circle and the arc is drawn over it; at zero progress ring_points is empty
// and the track remains alone.
void progress_ring_paint(const gui::Painter& painter, gui::Vec2 centre, float radius, float fraction, Color track,
                         Color arc) {
  painter.circle_stroke(centre, radius, {1.6f, track});
  std::vector<gui::Vec2> points = ring_points(centre, radius, fraction);
  if (!points.empty()) painter.line(std::move(points), {1.8f, arc});
}

// What draw_tab needs for one tab. `doc` is borrowed from the strip and must outlive the call, and
// `index` counts in the whole document list, not among the tabs shown.
struct TabIn {
  const DocTab* doc = nullptr;
  std::size_t index = 0;
  bool front = false;
  Rect rect;
};

// Draws one tab and returns at most one action for it. It first registers the tab and its close
// button, since their hover and focus state decides the colours, then paints, publishes nodes and
// names, and finally attaches the menu and hover texts. The start of a drag is not returned but
// stored under `drag_id` for drag_step.
std::optional<TabAction> draw_tab(Region& ui, const TabIn& in, const TabStrip& strip, const TabWords& words,
                                  WidgetId drag_id) {
  gui::Context& ctx = ui.ctx();
  const Tokens t = Tokens::get();
  const DocTab& doc = *in.doc;
  const Rect& R = in.rect;
  const float cy = (R.min.y + R.max.y) / 2;

  // Index and title are both part of the id, so tabs with equal titles stay distinct. A tab that
  // moves or is renamed becomes a new widget, and its hover fade starts afresh.
  const WidgetId id = ui.id().with_all(std::string_view("zorl_doc_tab"), in.index, std::string_view(doc.title));
  const Response r = ui.interact(id, R, gui::Sense{true, true, true});
  const gui::Vec2 c{R.max.x - 18 + theme::measure::space_4(t), cy};
  const Rect close_rect{{c.x - 8, c.y - 8}, {c.x + 8, c.y + 8}};
  const WidgetId close_id = id.with("close");
  // The button lies within the tab's rect, so its hover is combined with the tab's below;
  // otherwise the tab could lose its highlight while the pointer is on the ×.
  const Response close = ui.interact(close_id, close_rect, gui::Sense::clicks());

  const bool hovered = r.hovered || close.hovered;
  const float h = hover_value(ctx, id.with("hover"), hovered);
  gui::Painter painter = ui.painter().narrowed(R);

  if (in.front) {
    painter.rect_filled(R, gui::CornerRadii::same(t.radius_md), t.app_bar_tab_active);
  } else if (h > 0) {
    painter.rect_filled(R, gui::CornerRadii::same(t.radius_md), theme::scale_channels(t.app_bar_hover, h));
  }
  const Color ink = in.front || hovered ? t.app_bar_text : theme::scale_channels(t.app_bar_text, 0.7);

  float x = R.min.x + 10;
  // The ring takes 16 points, the same amount natural_width adds for a tab with progress.
  if (doc.progress) {
    progress_ring_paint(painter, {x + 6, cy}, 6, *doc.progress, theme::scale_channels(t.app_bar_text, 0.35), t.accent);
    x += 16;
  }
  const FontId font = title_font(in.front, t);
  // The title may run to 4 points before the close button. A tab too narrow for that gives 0, not
  // a negative width, and elide_middle then returns just the ellipsis.
  const float room = std::clamp(close_rect.min.x - 4 - x, 0.0f, title_cap);
  const std::string title = elide_middle(ctx, doc.title, font, room);
  text::paint_anchored(ctx, painter, {x, cy}, {text::Align::Start, text::Align::Centre}, title, font, ink);

  // The front tab shows its × at rest, so focus on the tab or its close button needs a
  // ring of its own to be seen.
  if (r.has_focus) strip_focus_ring(painter, R, static_cast<float>(t.radius_md), t);
  if (close.hovered) painter.circle_filled(c, 8, t.app_bar_hover_button);
  if (close.has_focus) painter.circle_stroke(c, 7.0f, {1.5f, t.accent});
  // The × and the edited dot share one place. An edited tab shows the dot, even in front, until it
  // is hovered or its close button has focus; an unedited tab in the background shows neither.
  if (hovered || (in.front && !doc.edited) || close.has_focus) {
    look::glyphs::paint_glyph_scaled(painter, 2, false, c, {1.2f, ink}, 0.7f);
  } else if (doc.edited) {
    painter.circle_filled(c, 3.5f, theme::scale_channels(t.app_bar_text, 0.7));
  }

  const std::string close_text =
      ui_text::interpolate(ui_text::tr_by_id("ui.close_named"), {{"name", std::string_view(doc.title)}});
  gui::AccessNode& node = ctx.publish_node(id, gui::Role::Tab);
  node.label = tab_label(doc, words);
  node.selected = in.front;
  node.focusable = true;
  node.clickable = true;
  node.bounds = R;
  gui::AccessNode& close_node = ctx.publish_node(close_id, gui::Role::Button);
  close_node.label = close_text;
  close_node.focusable = true;
  close_node.clickable = true;
  close_node.bounds = close_rect;

  const std::string name = index_name(in.index);
  registry::publish_target(name, R);
  registry::publish_target(name + ":close", close_rect);

  // Every tab is given the same `drag_id`, so there is one drag for the strip, and the stored
  // value is an index into the whole list.
  if (r.drag_started) ctx.memory().temp<std::size_t>(drag_id) = in.index;

  std::optional<std::string> picked;
  if (strip.menu) {
    const menu::MenuOutput out = menu::Menu::context_items_output(ctx, r, *strip.menu);
    if (out.chosen) picked = out.chosen->id;
  }

  // The key is mentioned on the front tab only: a key of "Ctrl+W" adds "  (Ctrl+W)" to its hover
  // text.
  const std::string key = in.front ? tab_close_key(ctx) : std::string();
  const std::string close_tip = key.empty() ? close_text : close_text + "  (" + key + ")";
  container::backing_on_hover_text(ui, close, close_tip);
  container::backing_on_hover_text(ui, r, doc.tooltip ? std::string_view(*doc.tooltip) : std::string_view(doc.title));

  // Close is tested before select, so a click reported by both responses closes the tab rather
  // than bringing it to the front.
  if (close.clicked) return TabAction{TabAction::Close{in.index}};
  if (middle_clicked(ctx, r)) return TabAction{TabAction::Close{in.index}};
  if (r.clicked) return TabAction{TabAction::Select{in.index}};
  if (picked) return TabAction{TabAction::Picked{*picked, in.index}};
  return std::nullopt;
}

// Carries a drag from frame to frame. While the button is down it draws the drop marker and
// returns nothing; on the release it clears the stored index and returns a move if the place has
// changed. Without a stored index there is no drag and it does nothing.
std::optional<TabAction> drag_step(Region& ui, std::span<const Rect> rects, std::size_t first, WidgetId drag_id) {
  gui::Context& ctx = ui.ctx();
  const std::size_t* stored = ctx.memory().find_temp<std::size_t>(drag_id);
  if (stored == nullptr) return std::nullopt;
  const std::size_t d = *stored;
  const std::optional<gui::Vec2> pointer = ctx.pointer_pos();
  const bool down = ctx.pointer_down(gui::PointerButton::Primary);
  // With no tabs to drop between, or no pointer position, the drag is abandoned and nothing moves.
  if (rects.empty() || !pointer) {
    ctx.memory().remove_temp(drag_id);
    return std::nullopt;
  }
  const std::size_t s = drag_slot(rects, pointer->x);
  const std::size_t target = drag_target(first, s, d);
  if (down) {
    const Tokens t = Tokens::get();
    // The marker stands in the middle of the 2-point gap: 1 point left of the tab the drop would
    // precede, or 1 point right of the last one.
    const float x = s < rects.size() ? rects[s].min.x - 1 : rects.back().max.x + 1;
    ui.painter().line_segment({x, rects.front().min.y - 2}, {x, rects.front().max.y + 2}, 2, t.accent);
    // The window system offers no grabbing hand on every desktop; the pointing hand stands in.
    ctx.set_cursor(gui::CursorIcon::PointingHand);
    registry::publish_count(drop_name, static_cast<double>(target));
    return std::nullopt;
  }
  ctx.memory().remove_temp(drag_id);
  // Dropping a tab on either side of itself gives its own index back, so no move is reported.
  if (target != d) return TabAction{TabAction::Move{d, target}};
  return std::nullopt;
}

// Draws the button that opens a menu of all the tabs, not just the hidden ones, with the front tab
// marked. `hidden` is used for the hover text alone.
std::optional<TabAction> more_step(Region& ui, const Rect& rect, const TabStrip& strip, std::size_t front,
                                   std::size_t hidden, const TabWords& words) {
  // The view refers to a temporary string, which lives until the end of this full expression and
  // so lasts through the interpolate call.
  const std::string tip = ui_text::interpolate(words_or(words.more_tabs_named, "ui.more_tabs_named"),
                                               {{"count", std::string_view(std::to_string(hidden))}});
  const Response r = small_button(ui, rect, "tab_more", "chevron_right", tip);
  registry::publish_target("tab:more", rect);
  std::vector<menu::Item> items;
  items.reserve(strip.tabs.size() + 2);
  for (std::size_t i = 0; i < strip.tabs.size(); ++i) {
    const DocTab& doc = strip.tabs[i];
    menu::Item item = menu::Item::action(index_name(i), doc.edited ? doc.title + "  \u2022" : doc.title, "");
    item.radio = true;
    item.checked = i == front;
    items.push_back(std::move(item));
  }
  // The New entry repeats the strip's own button, under the id that more_pick tests first.
  if (strip.new_button) {
    items.push_back(menu::Item::sep());
    items.push_back(menu::Item::action("tab:new", words_or(words.new_tab, "ui.new_tab"), "plus"));
  }
  const menu::MenuOutput out = menu::Menu::button_items_output(ui.ctx(), r, items);
  if (!out.chosen) return std::nullopt;
  return more_pick(out.chosen->id);
}

}  // namespace tabs_detail
}  // namespace

// The 40 points cover the margins and the close button, and the progress ring needs 16 more: a
// 60-point title under the cap asks for 100, or 116 with a ring.
float natural_width(float title_width, bool has_progress) {
  const float w = std::min(std::max(title_width, 0.0f), title_cap) + (has_progress ? 56.0f : 40.0f);
  return std::max(w, min_tab_width);
}

// Tries three plans in turn: natural widths, equal widths, then a window of minimum tabs with
// overflow. Take five tabs of 120 and a New button. At width 700 the 608 points needed fit in 670.
// At 560 each tab gets (530 - 8) / 5 = 104.4. At 400 the share of 72.4 is below the minimum, so
// floor((370 - 28) / 92) = 3 tabs are shown; with tab 4 in front they are 2, 3 and 4.
StripLayout layout(float width, std::span<const float> naturals, std::size_t front, bool new_button) {
  using namespace tabs_detail;
  StripLayout out;
  const std::size_t n = naturals.size();
  // A front index past the end is pulled back to the last tab, so the window computed below stays
  // inside the list.
  out.front = n == 0 ? 0 : std::min(front, n - 1);
  const float available = std::max(0.0f, width - (new_button ? new_button_room : 0.0f));
  const float gaps = n > 1 ? tab_gap * static_cast<float>(n - 1) : 0.0f;
  float sum = 0;
  for (const float w : naturals) sum += w;
  // An empty list ends here too, as 0 always fits; it yields no widths and no overflow.
  if (available >= sum + gaps) {
    out.widths.assign(naturals.begin(), naturals.end());
    return out;
  }
  const float even = (available - gaps) / static_cast<float>(std::max<std::size_t>(n, 1));
  if (even >= min_tab_width) {
    out.widths.assign(n, even);
    return out;
  }
  out.overflow = true;
  // Held at 0 or above before the cast, because converting a negative float to an unsigned type is
  // undefined.
  const float fit = std::floor(std::max(0.0f, (available - more_button_room) / overflow_slot));
  const std::size_t v = std::min(n, static_cast<std::size_t>(fit));
  // With no tab shown there is no window to place: 0, not an index past the front.
  out.first = v == 0 || out.front < v ? 0 : out.front - v + 1;
  out.widths.assign(v, min_tab_width);
  return out;
}

// Finds by binary search the largest number of characters that fits, which relies on the width
// growing with the count. Text that fits comes back unchanged. The lone ellipsis is the last
// resort and is returned even if it is wider than `max`.
std::string elide_middle(std::string_view text, const std::function<float(std::string_view)>& measure, float max) {
  using namespace tabs_detail;
  if (measure(text) <= max) return std::string(text);
  const std::vector<std::size_t> starts = scalar_starts(text);
  const std::size_t m = starts.size();
  // Keeps `k` characters, the odd one going to the head: "abcdefg" with k = 5 becomes "abc…fg".
  // Blanks next to the ellipsis are trimmed.
  const auto candidate = [&](std::size_t k) {
    const std::size_t tail = k / 2;
    const std::size_t head = k - tail;
    const std::size_t head_end = head < m ? starts[head] : text.size();
    const std::size_t tail_start = tail == 0 ? text.size() : starts[m - tail];
    std::string out(trim_end(text.substr(0, head_end)));
    out += text::ellipsis;
    out += trim_start(text.substr(tail_start));
    return out;
  };
  // Must come before the search, whose upper bound m - 1 would wrap around at zero.
  if (m == 0) return std::string(text::ellipsis);
  std::size_t lo = 0;
  // The whole text is known not to fit, so at least one character is dropped.
  std::size_t hi = m - 1;
  while (lo < hi) {
    // Rounded up, so that `lo = mid` always makes progress; rounding down would loop forever once
    // hi is lo + 1.
    const std::size_t mid = lo + (hi - lo + 1) / 2;
    if (measure(candidate(mid)) <= max) lo = mid;
    else hi = mid - 1;
  }
  return lo > 0 ? candidate(lo) : std::string(text::ellipsis);
}

std::string elide_middle(gui::Context& ctx, std::string_view text, const gui::FontId& font, float max) {
  return elide_middle(text, [&](std::string_view s) { return tabs_detail::line_width(ctx, s, font); }, max);
}

// Gives 33 points along an arc that starts at the top and runs clockwise, since y grows downwards.
// A fraction of 0.25 ends directly to the right of the centre. NaN counts as 0, and 0 gives an
// empty list rather than 33 equal points.
std::vector<Vec2> ring_points(Vec2 centre, float radius, float fraction) {
  const float f = std::isnan(fraction) ? 0.0f : std::clamp(fraction, 0.0f, 1.0f);
  const float sweep = f * 2.0f * std::numbers::pi_v<float>;
  std::vector<Vec2> points;
  if (!(sweep > 0)) return points;
  points.reserve(33);
  for (int k = 0; k <= 32; ++k) {
    const float theta = -std::numbers::pi_v<float> / 2 + static_cast<float>(k) * sweep / 32;
    points.push_back({centre.x + radius * std::cos(theta), centre.y + radius * std::sin(theta)});
  }
  return points;
}

// Counts the tabs whose middle is at or left of x, giving 0 up to the number of rects, which must
// run from left to right. For tabs at 0–90 and 92–182 the middles are 45 and 137, so x = 100 gives
// slot 1 and x = 200 gives slot 2.
std::size_t drag_slot(std::span<const Rect> rects, float x) {
  std::size_t s = 0;
  for (const Rect& r : rects) {
    if ((r.min.x + r.max.x) / 2 > x) break;
    ++s;
  }
  return s;
}

// Turns a slot among the shown tabs into the index the tab has after the move. Taking it out
// shifts later tabs down by one: with first = 0 and slot = 3, a tab from 1 lands at 2, while one
// from 4 lands at 3.
std::size_t drag_target(std::size_t first, std::size_t slot, std::size_t from) {
  const std::size_t at = first + slot;
  return from < at ? at - 1 : at;
}

// Reads back the ids made by index_name: "tab:12" selects 12, while "tab:3x" and "tab:" are
// refused. The number of tabs is not known here, so the index is not checked against it.
std::optional<TabAction> more_pick(std::string_view id) {
  if (id == "tab:new") return TabAction{TabAction::New{}};
  constexpr std::string_view prefix = "tab:";
  if (!id.starts_with(prefix)) return std::nullopt;
  const std::string_view digits = id.substr(prefix.size());
  if (digits.empty()) return std::nullopt;
  std::size_t index = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
  // A number too large for an index, a sign or trailing text is no pick.
  if (ec != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return TabAction{TabAction::Select{index}};
}

// The progress wording wraps the edited wording, so a tab that is both carries both. NaN counts as
// 0, and the percentage is rounded down.
std::string tab_label(const DocTab& tab, const TabWords& words) {
  std::string label = tab.title;
  if (tab.edited) label = ui_text::interpolate(ui_text::tr_by_id("ui.edited"), {{"name", std::string_view(tab.title)}});
  if (tab.progress) {
    const float p = std::isnan(*tab.progress) ? 0.0f : std::clamp(*tab.progress, 0.0f, 1.0f);
    // The fraction is a float: 0.29f is just under 0.29, so it reads as 28 percent.
    const double percent = std::floor(static_cast<double>(p) * 100.0);
    const std::string number = std::to_string(static_cast<int>(percent));
    label = ui_text::interpolate(tabs_detail::words_or(words.working, "ui.working"),
                                 {{"name", std::string_view(label)}, {"percent", std::string_view(number)}});
  }
  return label;
}

// The id does not depend on a region, so all strips of one context share the words, and likewise
// the close key.
WidgetId words_key() { return WidgetId::named("zorl_tab_words"); }
WidgetId close_key_id() { return WidgetId::named("zorl_tab_close_key"); }

void set_tab_words(gui::Context& ctx, TabWords words) { ctx.memory().lasting<TabWords>(words_key()) = std::move(words); }

// Returns a copy, or a default TabWords when none is found, in which case words_or falls back to
// the ui_text entries.
TabWords tab_words(gui::Context& ctx) {
  const TabWords* w = ctx.memory().find_temp<TabWords>(words_key());
  return w != nullptr ? *w : TabWords{};
}

void set_tab_close_key(gui::Context& ctx, std::string key) {
  ctx.memory().lasting<std::string>(close_key_id()) = std::move(key);
}

// An empty string means that there is no key to mention, and draw_tab then leaves the hint out.
std::string tab_close_key(gui::Context& ctx) {
  const std::string* k = ctx.memory().find_temp<std::string>(close_key_id());
  return k != nullptr ? *k : std::string();
}

// Draws the whole strip inside `rect` and returns the frame's action, if there is one. Nothing in
// `strip` is changed: the caller applies the action and passes the new state next time.
std::optional<TabAction> tab_strip(Region& ui, const Rect& rect, const TabStrip& strip) {
  using namespace tabs_detail;
  gui::Context& ctx = ui.ctx();
  const Tokens t = Tokens::get();
  const TabWords words = tab_words(ctx);
  const std::string label = words_or(words.open_documents, "ui.open_documents");
  const WidgetId drag_id = ui.id().with("zorl_tab_drag");

  // The front tab's font is used for all of them, so the natural widths do not change when another
  // tab comes to the front.
  const FontId measure_font = title_font(true, t);
  std::vector<float> naturals;
  naturals.reserve(strip.tabs.size());
  for (const DocTab& doc : strip.tabs) {
    naturals.push_back(natural_width(line_width(ctx, doc.title, measure_font), doc.progress.has_value()));
  }
  const StripLayout plan = layout(rect.width(), naturals, strip.front, strip.new_button);
  const float top = (rect.min.y + rect.max.y) / 2 - tab_height / 2;

  std::unique_ptr<Region> scope = ui.child_at(rect, gui::Layout{}, "zorl_tab_strip");
  Region& inner = *scope;
  inner.publish(gui::Role::TabList, label);

  std::optional<TabAction> action;
  std::vector<Rect> rects;
  rects.reserve(plan.shown());
  float cursor = rect.min.x;
  for (std::size_t i = 0; i < plan.shown(); ++i) {
    const Rect r{{cursor, top}, {cursor + plan.widths[i], top + tab_height}};
    rects.push_back(r);
    // The position on screen is turned into an index in the document list here; actions, ids and
    // published names all use the latter.
    const std::size_t index = plan.first + i;
    if (auto a = draw_tab(inner, {&strip.tabs[index], index, index == plan.front, r}, strip, words, drag_id)) {
      action = std::move(a);
    }
    cursor += plan.widths[i] + tab_gap;
  }
  // Runs after the tabs, so a drag begun in this frame is already stored and all the rects are
  // known. Its move replaces an action reported by a tab.
  if (auto a = drag_step(inner, rects, plan.first, drag_id)) action = std::move(a);
  // The button also appears when no tab is shown without overflow, as with an empty document list.
  if (plan.shown() == 0 || plan.overflow) {
    const float left = cursor + tab_gap;
    const Rect more{{left, top}, {left + button_side, top + tab_height}};
    if (auto a = more_step(inner, more, strip, plan.front, strip.tabs.size() - plan.shown(), words)) {
      action = std::move(a);
    }
    cursor = left + new_button_room;
  }
  if (strip.new_button) {
    const float left = cursor + tab_gap;
    const Rect add{{left, top}, {left + button_side, top + tab_height}};
    const std::string tip = words_or(words.new_tab, "ui.new_tab");
    const Response r = small_button(inner, add, "tab_new", "plus", tip);
    registry::publish_target("tab:new", add);
    if (r.clicked) action = TabAction{TabAction::New{}};
  }
  return action;
}

}  // namespace zorl::ui::tabs
