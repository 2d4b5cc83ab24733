/*
 * Runs an application's frame and derives its clear colour from the panel fill, a channel of 51
 * becoming 0.2.
 */
#include "zorl/gui/app.hpp"

#include "zorl/theme/color.hpp"

namespace zorl::gui {

ClearColor FrameApp::clear_color(const Visuals& visuals) const {
  const Color c = theme::unmultiplied(visuals.panel_fill);
  const auto f = [](std::uint8_t v) { return static_cast<float>(v) / 255.0f; };
  return {f(c.r), f(c.g), f(c.b), f(c.a)};
}

FrameOutput run_app_frame(Context& ctx, FrameApp& app, RawInput raw) {
  app.logic(ctx);
  // Must precede begin_frame, which takes raw by move.
  app.raw_input_hook(ctx, raw);
  ctx.begin_frame(std::move(raw));
  app.ui(ctx.root());
  return ctx.end_frame();
}

}  // namespace zorl::gui
