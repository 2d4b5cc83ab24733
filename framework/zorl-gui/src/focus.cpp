// Keyboard focus: one focused widget, moved by clicks, Tab and Shift+Tab through the last
// frame's focusable widgets, cleared by Escape, and Space or Enter as the focused
// widget's click.
#include <algorithm>

#include "toolkit.hpp"

namespace zorl::gui {

void Context::request_focus(WidgetId id) { focus_ = id; }

void Context::surrender_focus(WidgetId id) {
  if (focus_ == id) focus_.reset();
}

void Context::clear_focus() { focus_.reset(); }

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

void Context::move_focus_by_keys() {
  // A filter holds only while its widget keeps the focus.
  if (!focus_ || *focus_ != lock_owner_) lock_filter_ = {};
  const FocusLockFilter filter = lock_filter_;
  if (focus_ && !filter.escape) {
    for (const InputEvent& e : events_) {
      if (detail::is_press(e, Key::Escape)) {
        focus_.reset();
        break;
      }
    }
  }
  if (filter.tab) return;
  const auto taken = take([](const InputEvent& e) { return detail::is_press(e, Key::Tab); });
  for (const InputEvent& e : taken) {
    const bool backward = std::get<event::Key>(e).modifiers.shift;
    std::vector<const WidgetRecord*> order;
    for (const WidgetRecord& r : last_records_) {
      if (r.sense.focusable && r.enabled && layer_live(r.layer)) order.push_back(&r);
    }
    if (order.empty()) continue;
    const auto at = std::find_if(order.begin(), order.end(), [&](const WidgetRecord* r) { return r->id == focus_; });
    const std::ptrdiff_t n = std::ssize(order);
    std::ptrdiff_t next = 0;
    if (at == order.end()) {
      next = backward ? n - 1 : 0;
    } else {
      next = ((at - order.begin()) + (backward ? n - 1 : 1)) % n;
    }
    focus_ = order[static_cast<std::size_t>(next)]->id;
  }
}

void paint_focus_ring(Region& region, const Response& response) {
  if (!response.has_focus) return;
  const Visuals& v = region.style().visuals;
  region.painter().rect_stroke(response.rect, v.widgets.hovered.corner_radius, v.selection.stroke, StrokeKind::Outside);
}

}  // namespace zorl::gui
