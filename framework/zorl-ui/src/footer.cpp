#include "zorl/ui/footer.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "zorl/gui/region.hpp"

namespace zorl::ui::panel {

namespace {
namespace footer_tabs_detail {

// A float's bits as a signed integer ordered like IEEE 754's totalOrder.
std::int32_t total_order_key(float x) {
  const auto bits = std::bit_cast<std::int32_t>(x);
  return bits ^ ((bits >> 31) & 0x7fffffff);
}

bool qualifies(const gui::WidgetRecord& r) { return r.enabled && r.sense.focusable; }

bool holds(const std::vector<WidgetId>& ids, WidgetId id) { return std::ranges::find(ids, id) != ids.end(); }

// The toolkit's own next step from `from` that leaves the footer's controls behind.
std::optional<WidgetId> step_out(const gui::Context& ctx, WidgetId from, bool backward,
                                 const std::vector<WidgetId>& footer) {
  std::optional<WidgetId> at = from;
  for (std::size_t i = 0; i <= footer.size(); ++i) {
    at = ctx.tab_target(at, backward);
    if (!at || !holds(footer, *at)) return at;
  }
  return at;
}

}  // namespace footer_tabs_detail
}  // namespace

WidgetId footer_tabs_id(const Region& ui) { return ui.next_auto_id().with("zorl_footer_tabs"); }

std::vector<WidgetId> reading_order(std::span<const std::pair<WidgetId, Rect>> stops) {
  std::vector<std::pair<WidgetId, Rect>> sorted(stops.begin(), stops.end());
  std::ranges::stable_sort(sorted, [](const auto& a, const auto& b) {
    return footer_tabs_detail::total_order_key(a.second.min.x) < footer_tabs_detail::total_order_key(b.second.min.x);
  });
  std::vector<WidgetId> out;
  out.reserve(sorted.size());
  for (const auto& s : sorted) out.push_back(s.first);
  return out;
}

TabKeys tab_keys(std::span<const gui::event::Key> presses) {
  TabKeys keys;
  for (const gui::event::Key& k : presses) {
    if (k.key != gui::Key::Tab || !k.pressed) continue;
    if (!k.modifiers.any()) keys.forward = true;
    if (k.modifiers.shift && !k.modifiers.alt && !k.modifiers.command && !k.modifiers.ctrl) keys.backward = true;
  }
  return keys;
}

namespace footer_detail {

Pass before_contents(Region& ui) {
  using namespace footer_tabs_detail;
  gui::Context& ctx = ui.ctx();
  Pass pass;
  pass.key = footer_tabs_id(ui);
  pass.layer = ctx.current_layer();
  pass.active = ui.enabled() && ctx.layer_live(pass.layer);
  const FooterTabs* found = ctx.memory().find_temp<FooterTabs>(pass.key);
  const std::optional<FooterTabs> record = found ? std::optional<FooterTabs>(*found) : std::nullopt;
  const TabKeys keys = tab_keys(ctx.tab_presses());
  pass.before = ctx.widget_records(pass.layer, false).size();

  if (!(keys.forward || keys.backward) || !pass.active || !record || record->reading_order.empty()) return pass;
  const std::vector<WidgetId>& reading = record->reading_order;
  const std::vector<WidgetId>& drawn = record->drawn_order;
  const std::size_t n = reading.size();
  // The toolkit has moved the focus already, over its own order: `from` is where the
  // person pressed Tab, `landed` where the toolkit's move put the focus.
  const std::optional<WidgetId> from = ctx.focus_before_tab();
  const std::optional<WidgetId> landed = ctx.focused_id();
  const auto move_to = [&](WidgetId target, bool forward) {
    ctx.request_focus(target);  // in place of the toolkit's move
    pass.forward = forward;
  };
  const auto at = from ? std::ranges::find(reading, *from) : reading.end();
  if (at == reading.end()) {
    // Coming in from outside, the footer is entered at its reading end, not at the
    // control it happens to draw first.
    if (landed && holds(reading, *landed)) {
      if (keys.forward) {
        move_to(reading.front(), true);
        pass.candidates = reading;
      } else {
        move_to(reading.back(), false);
        pass.candidates = std::vector<WidgetId>(reading.rbegin(), reading.rend());
      }
    } else if (!from && keys.forward && !landed) {
      move_to(reading.front(), true);
      pass.candidates = reading;
    }
    return pass;
  }
  const auto i = static_cast<std::size_t>(at - reading.begin());
  if (keys.forward && i + 1 < n) {
    move_to(reading[i + 1], true);
    pass.candidates = std::vector<WidgetId>(reading.begin() + static_cast<std::ptrdiff_t>(i + 1), reading.end());
  } else if (keys.backward && i > 0) {
    move_to(reading[i - 1], false);
    std::vector<WidgetId> back;
    for (std::size_t j = i; j-- > 0;) back.push_back(reading[j]);
    pass.candidates = std::move(back);
  } else if (record->whole_layer) {
    move_to(keys.forward ? reading.front() : reading.back(), keys.forward);
  } else if (const auto out = step_out(ctx, keys.forward ? drawn.back() : drawn.front(), !keys.forward, reading)) {
    // Leaving the footer: the toolkit's order goes on from the footer's drawn end.
    ctx.request_focus(*out);
  }
  return pass;
}

void after_contents(Region& ui, const Pass& pass) {
  using namespace footer_tabs_detail;
  gui::Context& ctx = ui.ctx();
  const std::vector<gui::WidgetRecord> records = ctx.widget_records(pass.layer, false);
  std::vector<std::pair<WidgetId, Rect>> stops;
  for (std::size_t i = pass.before; i < records.size(); ++i) {
    if (qualifies(records[i])) stops.emplace_back(records[i].id, records[i].placed);
  }
  FooterTabs tabs;
  for (const auto& s : stops) tabs.drawn_order.push_back(s.first);
  tabs.whole_layer = static_cast<std::size_t>(std::ranges::count_if(records, qualifies)) == stops.size();
  tabs.reading_order = reading_order(stops);

  // A target that went away or became disabled while the frame was drawn passes the
  // focus on in the direction of travel.
  if (pass.candidates && !pass.candidates->empty() && !holds(tabs.reading_order, pass.candidates->front())) {
    const auto next = std::ranges::find_if(*pass.candidates, [&](WidgetId id) { return holds(tabs.reading_order, id); });
    if (next != pass.candidates->end()) {
      ctx.request_focus(*next);
    } else if (!tabs.reading_order.empty()) {
      ctx.request_focus(pass.forward ? tabs.reading_order.back() : tabs.reading_order.front());
    }
  }
  // The rightmost control is the last stop the footer announces, so the toolkit's
  // Shift+Tab from nothing, or from what follows the footer, reaches it.
  if (pass.active && !tabs.reading_order.empty()) ctx.announce_focus(tabs.reading_order.back(), pass.layer);
  ctx.memory().temp<FooterTabs>(pass.key) = std::move(tabs);
}

}  // namespace footer_detail

}  // namespace zorl::ui::panel
