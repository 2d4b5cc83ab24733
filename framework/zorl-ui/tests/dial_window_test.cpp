// Angle dials and the reference point picker in the real window, on the X server that
// scripts/with-xvfb.sh starts for this test, in the product's two Classic themes: a
// plain, a Mixed and a focused dial at the application's 30 points, the plain and Mixed
// ones again at 60, and the picker with its grid open.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <stb_image_write.h>

#include "window_support.hpp"
#include "zorl/gui_window/window.hpp"
#include "zorl/theme/documents.hpp"
#include "zorl/ui/anchor_picker.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/dial.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/look.hpp"
#include "zorl/ui/registry.hpp"

namespace zorl::ui {
namespace {

using theme::Tokens;

constexpr std::array<std::string_view, 9> dial_window_points{
    "top left", "top", "top right", "left", "centre", "right", "bottom left", "bottom", "bottom right"};

struct DialValues {
  double plain = 45;
  double mixed = 0;
  double focused = -120;
  double big = 45;
  double big_mixed = 0;
  std::uint8_t anchor = 4;
};

struct Drawn {
  Response focused;
  Response picker;
};

Drawn dial_screen(Region& root, DialValues& v) {
  const Tokens t = Tokens::get();
  root.painter().rect_filled(root.max_rect(), {}, t.panel);
  Drawn out;
  auto small = root.child_at({{20, 20}, {400, 60}}, gui::Layout::across());
  layout::form_look(*small, t);
  small->style_mut().spacing.item_spacing = {20, 0};
  dial::dial(*small, v.plain, 30, "Plain", false);
  dial::dial(*small, v.mixed, 30, "Mixed", true);
  out.focused = dial::dial(*small, v.focused, 30, "Focused", false);
  small.reset();
  auto large = root.child_at({{20, 80}, {400, 160}}, gui::Layout::across());
  layout::form_look(*large, t);
  large->style_mut().spacing.item_spacing = {20, 0};
  dial::dial(*large, v.big, 60, "Large", false);
  dial::dial(*large, v.big_mixed, 60, "Large mixed", true);
  large.reset();
  auto picker = root.child_at({{20, 170}, {400, 220}}, gui::Layout::down());
  layout::form_look(*picker, t);
  out.picker = widgets::anchor_picker(*picker, v.anchor, dial_window_points, 26);
  return out;
}

class DialWindow : public ::testing::TestWithParam<const char*> {};

TEST_P(DialWindow, DialsAndTheOpenReferencePointPicker) {
  const std::string id = GetParam();
  const Tokens tokens = forms_test::classic_theme(id);
  theme::set_panel_tokens(tokens);
  struct Seen {
    std::optional<gui::ColorImage> shot;
    std::map<std::string, gui::Rect> rects;
    bool popup_open = false;
  } seen;
  struct App final : gui::FrameApp {
    DialValues values;
    Seen* seen = nullptr;
    int frame = 0;
    Drawn drawn;
    void raw_input_hook(gui::Context&, gui::RawInput& raw) override {
      if (frame == 1) raw.events.emplace_back(gui::event::WindowFocus{true});
      const gui::Vec2 at = gui::centre_of(drawn.picker.rect);
      if (frame == 3) {
        raw.events.emplace_back(gui::event::PointerMoved{at});
        raw.events.emplace_back(gui::event::PointerButton{at, gui::PointerButton::Primary, true, {}});
      }
      if (frame == 4) raw.events.emplace_back(gui::event::PointerButton{at, gui::PointerButton::Primary, false, {}});
      // Away from every control, so no tooltip and no hover colours the picture.
      if (frame == 6) raw.events.emplace_back(gui::event::PointerMoved{{380, 30}});
    }
    void ui(Region& root) override {
      registry::clear_handles();
      gui::Context& ctx = root.ctx();
      if (frame >= 2 && drawn.focused.id != WidgetId{}) ctx.request_focus(drawn.focused.id);
      drawn = dial_screen(root, values);
      ++frame;
      if (frame == 16) {
        ctx.request_screenshot();
        registry::visit_rects([&](std::string_view n, const gui::Rect& r) { seen->rects[std::string(n)] = r; });
        seen->popup_open = container::is_open(ctx, widgets::anchor_popup_id());
      }
      if (frame < 16) ctx.request_repaint();
      if (ctx.screenshot() || frame > 80) {
        seen->shot = ctx.screenshot();
        static const gui::ViewportCommand close = gui::viewport::Close{};
        ctx.send_viewport(close);
      }
    }
    gui::ClearColor clear_color(const gui::Visuals&) const override { return {0, 0, 0, 1}; }
    bool persist_memory() const override { return false; }
  };
  gui::WindowOptions options;
  options.title = "dials";
  options.inner_size = {420, 360};
  options.min_inner_size = {100, 100};
  auto status = gui::WindowHost(options).run([&](gui::Context& ctx) {
    EXPECT_TRUE(ctx.fonts().set_definitions(look::fonts()));
    gui::apply_pair(ctx, tokens, tokens);
    auto app = std::make_unique<App>();
    app->seen = &seen;
    return app;
  });
  theme::set_panel_tokens(std::nullopt);
  ASSERT_TRUE(status) << status.error().message;
  ASSERT_TRUE(seen.shot);
  const gui::ColorImage& shot = *seen.shot;
  const auto png = forms_test::output("dials-" + id + ".png");
  ASSERT_NE(stbi_write_png(png.c_str(), static_cast<int>(shot.width), static_cast<int>(shot.height), 4,
                           shot.rgba.data(), static_cast<int>(shot.width) * 4),
            0);
  const auto near = [](const std::uint8_t* px, theme::Color c, int tol = 8) {
    return std::abs(px[0] - c.r) <= tol && std::abs(px[1] - c.g) <= tol && std::abs(px[2] - c.b) <= tol;
  };
  const auto at = [&](float x, float y) { return shot.pixel(static_cast<std::size_t>(x), static_cast<std::size_t>(y)); };
  const auto hex = [](const std::uint8_t* px) {
    char s[16];
    std::snprintf(s, sizeof s, "%02x%02x%02x", px[0], px[1], px[2]);
    return std::string(s);
  };

  for (const char* name : {"dial:Plain", "dial:Mixed", "dial:Focused", "dial:Large", "dial:Large mixed", "kit:popup"}) {
    ASSERT_TRUE(seen.rects.contains(name)) << name;
  }
  EXPECT_TRUE(seen.popup_open);

  // The large plain dial at 45 degrees: the face away from the lines, and the tip marker
  // at c + 27 × (cos 45°, sin 45°).
  const gui::Vec2 big = gui::centre_of(seen.rects["dial:Large"]);
  EXPECT_TRUE(near(at(big.x - 14, big.y + 14), tokens.control_fill)) << id << " " << hex(at(big.x - 14, big.y + 14));
  EXPECT_TRUE(near(at(big.x + 19.09f, big.y + 19.09f), tokens.form_ink, 24)) << id << " " << hex(at(big.x + 19.09f, big.y + 19.09f));
  // The large Mixed dial has no pointer where its angle of 0 would put the tip.
  const gui::Vec2 mixed = gui::centre_of(seen.rects["dial:Large mixed"]);
  EXPECT_TRUE(near(at(mixed.x + 22, mixed.y + 0.5f), tokens.control_fill)) << id << " " << hex(at(mixed.x + 22, mixed.y + 0.5f));
  // The focused dial's ring, 16 points out.
  const gui::Vec2 focused = gui::centre_of(seen.rects["dial:Focused"]);
  EXPECT_TRUE(near(at(focused.x + 15.5f, focused.y), tokens.form_primary, 24)) << id << " " << hex(at(focused.x + 15.5f, focused.y));
  // The popover: its ground inside the frame's margin, the centre cell's accent dot.
  const gui::Rect popup = seen.rects["kit:popup"];
  EXPECT_TRUE(near(at(popup.min.x - 6, gui::centre_of(popup).y), tokens.control_fill)) << id;
  EXPECT_GT(popup.width(), 3 * 24);
  // The grid is the popover's last content: its centre cell's dot, drawn over the frame.
  const gui::Vec2 dot{popup.min.x + 24 + 2 + 12, popup.max.y - 24 - 2 - 12};
  EXPECT_TRUE(near(at(dot.x, dot.y), tokens.accent, 24)) << id << " " << hex(at(dot.x, dot.y));
}

INSTANTIATE_TEST_SUITE_P(Themes, DialWindow, ::testing::Values("tavelo-chambray", "tavelo-denim"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                           return std::string(p.param) == "tavelo-denim" ? std::string("Denim") : std::string("Chambray");
                         });

}  // namespace
}  // namespace zorl::ui
