#include "zorl/gui/bevels.hpp"

#include "toolkit.hpp"

namespace zorl::gui {

theme::WidgetState widget_state(const Context& ctx, const Response& response) {
  const ImGuiIO& io = ctx.impl().imgui->IO;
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
