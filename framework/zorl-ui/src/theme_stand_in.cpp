/*
 * Supplies colour tokens from per-thread state: a panel's own set if there is one, otherwise the
 * built-in dark or light set chosen by a flag. A change on one thread doesn't reach the others.
 */
#include "zorl/ui/theme_stand_in.hpp"

namespace zorl::ui::stand_in {
namespace {

constexpr Color rgb(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v), 255};
}

thread_local bool dark_flag = true;
thread_local std::optional<Tokens> panel_tokens;

}  // namespace

// The built-in colours of these keys.
Tokens Tokens::light() {
  // Values are matched to fields by position, so both built-in sets must keep the same order.
  return {rgb(0xffffff), rgb(0xfafbfc), rgb(0xeceef2), rgb(0xf0f3f7), rgb(0xc3cbd6), rgb(0xd0d4dc),
          rgb(0x262a32), rgb(0x4a5868), rgb(0x6e7480), rgb(0x2678da), rgb(0xe8f1fa), rgb(0xffffff),
          rgb(0xe2eaf6), rgb(0x1e6f96), rgb(0xde961e), rgb(0xd63636)};
}

Tokens Tokens::dark() {
  return {rgb(0x1e2229), rgb(0x272b34), rgb(0x2f343e), rgb(0x2e3440), rgb(0x4a5262), rgb(0x3f4552),
          rgb(0xdee2e8), rgb(0xb4bbc8), rgb(0x949ba8), rgb(0x3a88ee), rgb(0x2a466e), rgb(0xffffff),
          rgb(0x363d4a), rgb(0x4fb3d9), rgb(0xecaa46), rgb(0xf06460)};
}

Tokens Tokens::get() {
  // While panel tokens are set, changing the dark flag has no effect here; passing an empty
  // optional brings the flag back into use.
  if (panel_tokens) return *panel_tokens;
  return dark_flag ? dark() : light();
}

bool is_dark() { return dark_flag; }
void set_dark(bool dark) { dark_flag = dark; }
void set_panel_tokens(std::optional<Tokens> tokens) { panel_tokens = tokens; }

}  // namespace zorl::ui::stand_in
