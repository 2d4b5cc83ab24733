// Small pieces the zorl-ui tests share: the tokens in force for one test, a bevelled
// variant of a token set, the rects a frame published, and one frame (or a click over
// three) of a column at the screen's top left.
#pragma once

#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "zorl/gui/frame_driver.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/registry.hpp"

namespace zorl::ui::test_support {

// The tokens in force for one test; the defaults come back when it ends.
class TokensInForce {
 public:
  explicit TokensInForce(const theme::Tokens& t) { theme::set_panel_tokens(t); }
  ~TokensInForce() { theme::set_panel_tokens(std::nullopt); }
  TokensInForce(const TokensInForce&) = delete;
  TokensInForce& operator=(const TokensInForce&) = delete;
};

// `t` with the grey two-tone bevel of a classic desktop.
inline theme::Tokens with_bevel(theme::Tokens t) {
  t.borders.bevel = theme::Bevel{1, theme::white, theme::from_rgb(0xdfdfdf), theme::from_rgb(0x808080), theme::black};
  return t;
}

// The last rect published under `name`: a later one stands over an earlier one.
inline std::optional<gui::Rect> published_rect(std::string_view name) {
  std::optional<gui::Rect> out;
  registry::visit_rects([&](std::string_view n, const gui::Rect& r) {
    if (n == name) out = r;
  });
  return out;
}

// The first rect published under `name`.
inline std::optional<gui::Rect> first_published_rect(std::string_view name) {
  std::optional<gui::Rect> out;
  registry::visit_rects([&](std::string_view n, const gui::Rect& r) {
    if (n == name && !out) out = r;
  });
  return out;
}

// The shapes of kind S a frame drew, in drawing order.
template <class S>
std::vector<S> all_of(const gui::FrameResult& f) {
  std::vector<S> out;
  for (const gui::ClippedShape& c : f.shapes) {
    if (const S* s = std::get_if<S>(&c.shape)) out.push_back(*s);
  }
  return out;
}

// One frame with a column `width` wide and 600 high at the origin; the registry shows
// this frame's names.
template <class F>
gui::FrameResult in_frame(gui::FrameDriver& driver, F&& f, float width = 300) {
  return driver.frame([&](gui::Region& root) {
    registry::clear_handles();
    auto column = root.child_at({{0, 0}, {width, 600}}, gui::Layout::down());
    f(*column);
  });
}

// A click at `at` over three frames that `frame` runs: onto it, press, release; the
// last frame's result.
template <class Frame>
gui::FrameResult click_over(gui::FrameDriver& driver, gui::Vec2 at, Frame&& frame) {
  driver.move_to(at);
  frame();
  driver.press();
  frame();
  driver.release();
  return frame();
}

// A click at `at` over three frames of the same drawing in the column of in_frame.
template <class F>
void click_at(gui::FrameDriver& driver, gui::Vec2 at, F&& f, float width = 300) {
  click_over(driver, at, [&] { return in_frame(driver, f, width); });
}

}  // namespace zorl::ui::test_support
