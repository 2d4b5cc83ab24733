/*
 * Passes a widget's state to the theme's bevel painters and outlines a focused widget in the
 * current number accent. That accent is looked up in the context's temporary memory: a stored
 * focus ramp comes first, then a stored tab accent, then the theme's Accent ramp.
 */
#include "zorl/gui/bevels.hpp"

#include "toolkit.hpp"

namespace zorl::gui {

theme::WidgetState widget_state(const Context& ctx, const Response& response) {
  const ImGuiIO& io = ctx.impl().imgui->IO;
  // Reads whether the key is down whatever has the focus, so the focus is passed on beside it.
  const auto down = [&](Key k) { return io.KeysDown[static_cast<int>(k)]; };
  return {response.rect, response.enabled, response.held, ctx.has_focus(response.id),
          down(Key::Space) || down(Key::Enter) || down(Key::KeypadEnter)};
}

void button_bevel(Region& region, const theme::Tokens& tokens, const Response& response, bool pressed) {
  tokens.button_bevel(region.painter(), widget_state(region.ctx(), response), pressed);
}

void input_bevel(Region& region, const theme::Tokens& tokens, const Response& response) {
  tokens.input_bevel(region.painter(), widget_state(region.ctx(), response));
}

}  // namespace zorl::gui

namespace zorl::gui {

theme::TabAccent tab_accent_current(const Context& ctx) {
  if (const auto* stored = ctx.memory().find_temp<theme::TabAccent>(WidgetId::named("zorl_tab_accent"))) return *stored;
  // Computed from the thread's tokens on each call and not stored, so it follows a change of
  // theme.
  return theme::TabAccent::for_ramp(theme::Tokens::get(), theme::AccentRamp::Accent);
}

theme::Color number_accent_color(const Context& ctx) {
  if (const auto* ramp = ctx.memory().find_temp<theme::AccentRamp>(WidgetId::named("zorl_focus_ramp"))) {
    return theme::TabAccent::for_ramp(theme::Tokens::get(), *ramp).accent;
  }
  return tab_accent_current(ctx).accent;
}

void number_focus(Region& region, const Response& response) {
  const Context& ctx = region.ctx();
  const bool* tool = ctx.memory().find_temp<bool>(WidgetId::named("zorl_tool_accent"));
  // A missing flag counts as off.
  if (tool == nullptr || !*tool || !ctx.has_focus(response.id)) return;
  const theme::Tokens tokens = theme::Tokens::get();
  const theme::Color colour = number_accent_color(ctx);
  // Only an accent that differs from the theme's own gets the extra outline.
  if (colour == tokens.accent) return;
  region.painter().rect_stroke(response.rect, CornerRadii::same(tokens.radius_sm), {1.0f, colour}, StrokeKind::Middle);
}

}  // namespace zorl::gui
