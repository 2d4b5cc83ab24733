// Keyboard focus: one focused widget, moved by clicks, Tab and Shift+Tab through the last
// frame's focusable widgets, cleared by Escape, and Space or Enter as the focused
// widget's click.
#include <algorithm>
#include <unordered_map>

#include "toolkit.hpp"

namespace zorl::gui {

void Context::request_focus(WidgetId id) { focus_ = id; }

// Does nothing unless this widget holds the focus, so a late call cannot take it from a widget
// that gained it since.
void Context::surrender_focus(WidgetId id) {
  if (focus_ == id) focus_.reset();
}

void Context::clear_focus() { focus_.reset(); }

// There is one slot for all widgets: a later call replaces the earlier owner and filter, and
// move_focus_by_keys resets the filter once its owner is not the focused widget.
void Context::set_focus_lock_filter(WidgetId id, FocusLockFilter filter) {
  lock_owner_ = id;
  lock_filter_ = filter;
}

std::vector<WidgetRecord> Context::widget_records(const LayerId& layer, bool last_frame) const {
  std::vector<WidgetRecord> out;
  for (const WidgetRecord& r : last_frame ? last_records_ : records_) {
    if (r.layer == layer) out.push_back(r);
  }
  return out;
}

// The record count marks the place in the frame: keep_tab_order puts the id just before the record
// with that index.
void Context::announce_focus(WidgetId id, const LayerId& layer) {
  if (!layer_live(layer)) return;
  announced_.emplace_back(id, records_.size());
}

void Context::keep_tab_order() {
  // Each id stands at its last entry: a widget's place, or a later announcement.
  std::vector<std::pair<WidgetId, LayerId>> entries;
  // Announced ids not found here, being disabled, not focusable or never recorded, get no tab
  // stop.
  std::unordered_map<WidgetId, LayerId> stops;
  for (const WidgetRecord& r : records_) {
    if (r.sense.focusable && r.enabled) stops.emplace(r.id, r.layer);
  }
  std::size_t next = 0;
  // `next` carries over between calls, so each announcement is used at most once. With records A,
  // B, C and A announced at count 2, the entries are A, B, A, C and the order becomes B, A, C.
  const auto announce_up_to = [&](std::size_t placed) {
    for (; next < announced_.size() && announced_[next].second <= placed; ++next) {
      const auto stop = stops.find(announced_[next].first);
      if (stop != stops.end()) entries.emplace_back(stop->first, stop->second);
    }
  };
  for (std::size_t i = 0; i < records_.size(); ++i) {
    announce_up_to(i);
    const WidgetRecord& r = records_[i];
    if (r.sense.focusable && r.enabled) entries.emplace_back(r.id, r.layer);
  }
  // Announcements made after the last record carry the full count, which the loop's indices never
  // reach.
  announce_up_to(records_.size());
  announced_.clear();
  std::unordered_map<WidgetId, std::size_t> last_at;
  for (std::size_t i = 0; i < entries.size(); ++i) last_at[entries[i].first] = i;
  last_tab_order_.clear();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (last_at[entries[i].first] == i) last_tab_order_.push_back(entries[i]);
  }
}

std::optional<WidgetId> Context::tab_target(std::optional<WidgetId> from, bool backward) const {
  std::vector<WidgetId> order;
  for (const auto& [id, layer] : last_tab_order_) {
    if (layer_live(layer)) order.push_back(id);
  }
  if (order.empty()) return std::nullopt;
  const auto at = std::find(order.begin(), order.end(), from);
  const std::ptrdiff_t n = std::ssize(order);
  std::ptrdiff_t next = 0;
  if (!from || at == order.end()) {
    next = backward ? n - 1 : 0;
  } else {
    // Going back adds n - 1 rather than subtracting 1, so the remainder is never negative: with n
    // = 3, back from 0 gives 2, and forward from 2 gives 0.
    next = ((at - order.begin()) + (backward ? n - 1 : 1)) % n;
  }
  return order[static_cast<std::size_t>(next)];
}

void Context::move_focus_by_keys() {
  tab_presses_.clear();
  tab_moved_ = false;
  // A filter holds only while its widget keeps the focus.
  if (!focus_ || *focus_ != lock_owner_) lock_filter_ = {};
  const FocusLockFilter filter = lock_filter_;
  // Escape is handled before Tab, so with both in one frame Tab starts again from an end of the
  // order.
  if (focus_ && !filter.escape) {
    for (const InputEvent& e : events_) {
      if (detail::is_press(e, Key::Escape)) {
        focus_.reset();
        break;
      }
    }
  }
  if (filter.tab) return;
  // Ctrl+Tab is the application's (its tabs), not a focus key.
  const auto taken = take([](const InputEvent& e) {
    if (!detail::is_press(e, Key::Tab)) return false;
    const Modifiers m = std::get<event::Key>(e).modifiers;
    return !m.ctrl && !m.command && !m.mac_cmd;
  });
  for (const InputEvent& e : taken) {
    const event::Key& key = std::get<event::Key>(e);
    tab_presses_.push_back(key);
    const std::optional<WidgetId> to = tab_target(focus_, key.modifiers.shift);
    if (!to) continue;
    // Only the first move of the frame saves the old focus: two Tabs from A to C still leave A
    // here.
    if (!tab_moved_) focus_before_tab_ = focus_;
    tab_moved_ = true;
    focus_ = to;
  }
}

void paint_focus_ring(Region& region, const Response& response) {
  if (!response.has_focus) return;
  const Visuals& v = region.style().visuals;
  region.painter().rect_stroke(response.rect, v.widgets.hovered.corner_radius, v.selection.stroke, StrokeKind::Outside);
}

}  // namespace zorl::gui
