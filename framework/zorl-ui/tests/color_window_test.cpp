// The colour well with its picker open in the real window, on the X server that
// scripts/with-xvfb.sh starts for this test, in the product's two Classic themes: the
// swatch and its hex field, the popover with the saturation and value square, the hue
// strip, the channel fields and the picker's hex field.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <stb_image_write.h>

#include "window_support.hpp"
#include "zorl/gui_window/window.hpp"
#include "zorl/look/themes.hpp"
#include "zorl/ui/color.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/look.hpp"
#include "zorl/ui/registry.hpp"

namespace zorl::ui {
namespace {

using theme::Tokens;

class ColourWindow : public ::testing::TestWithParam<const char*> {};

TEST_P(ColourWindow, WellWithItsPickerOpen) {
  const std::string id = GetParam();
  const Tokens tokens = forms_test::classic_theme(id);
  theme::set_panel_tokens(tokens);
  struct Seen {
    std::optional<gui::ColorImage> shot;
    std::map<std::string, gui::Rect> rects;
    Rgb colour;
  } seen;
  struct App final : gui::FrameApp {
    Rgb colour{180, 40, 120};  // its hue marker sits far from the pixels checked
    Seen* seen = nullptr;
    int frame = 0;
    std::optional<gui::Vec2> swatch_at;
    void raw_input_hook(gui::Context&, gui::RawInput& raw) override {
      if (frame == 1) raw.events.emplace_back(gui::event::WindowFocus{true});
      if (frame == 3 && swatch_at) {
        raw.events.emplace_back(gui::event::PointerMoved{*swatch_at});
        raw.events.emplace_back(gui::event::PointerButton{*swatch_at, gui::PointerButton::Primary, true, {}});
      }
      if (frame == 4 && swatch_at) {
        raw.events.emplace_back(gui::event::PointerButton{*swatch_at, gui::PointerButton::Primary, false, {}});
      }
      // The pointer leaves the swatch, so no tooltip covers the picker.
      if (frame == 6) raw.events.emplace_back(gui::event::PointerMoved{{620, 380}});
    }
    void ui(Region& root) override {
      registry::clear_handles();
      const Tokens t = Tokens::get();
      root.painter().rect_filled(root.max_rect(), {}, t.panel);
      auto column = root.child_at({{16, 16}, {400, 400}}, gui::Layout::down());
      layout::form_look(*column, t);
      color::well(*column, colour, "Thread", true);
      gui::Context& ctx = root.ctx();
      ++frame;
      swatch_at = registry::handle_at("colour:Thread");
      if (frame == 16) {
        ctx.request_screenshot();
        registry::visit_rects([&](std::string_view n, const gui::Rect& r) { seen->rects[std::string(n)] = r; });
        seen->colour = colour;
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
  options.title = "colour";
  options.inner_size = {420, 420};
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
  const auto png = forms_test::output("colour-" + id + ".png");
  ASSERT_NE(stbi_write_png(png.c_str(), static_cast<int>(shot.width), static_cast<int>(shot.height), 4,
                           shot.rgba.data(), static_cast<int>(shot.width) * 4),
            0);
  for (const char* name : {"colour:Thread", "colour:Thread:hex", "kit:popup", "colour:square", "colour:hue",
                           "colour:picker:hex", "dialog:widget:Red", "dialog:widget:Blue"}) {
    ASSERT_TRUE(seen.rects.contains(name)) << name;
  }
  EXPECT_EQ(seen.colour, (Rgb{180, 40, 120}));  // looking changes nothing
  const auto at = [&](float x, float y) { return shot.pixel(static_cast<std::size_t>(x), static_cast<std::size_t>(y)); };
  const auto near = [](const std::uint8_t* px, int r, int g, int b, int tol) -> ::testing::AssertionResult {
    if (std::abs(px[0] - r) <= tol && std::abs(px[1] - g) <= tol && std::abs(px[2] - b) <= tol) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "pixel " << int(px[0]) << " " << int(px[1]) << " " << int(px[2]);
  };
  // The swatch shows the colour inside its outline.
  const gui::Rect swatch = seen.rects["colour:Thread"];
  EXPECT_TRUE(near(at(swatch.min.x + 17, swatch.min.y + 14), 180, 40, 120, 4)) << id;
  // The hue strip: red just inside its left edge (the hue turns fast there in linear
  // light, so only red's dominance is checked), green a third along, blue two thirds.
  const gui::Rect hue = seen.rects["colour:hue"];
  const float y = (hue.min.y + hue.max.y) / 2;
  const std::uint8_t* red = at(hue.min.x + 1.5f, y);
  EXPECT_TRUE(red[0] >= 230 && red[1] <= 80 && red[2] <= 20) << id << " " << int(red[0]) << " " << int(red[1]);
  EXPECT_TRUE(near(at(hue.min.x + hue.width() / 3, y), 0, 255, 0, 16)) << id;
  EXPECT_TRUE(near(at(hue.min.x + 2 * hue.width() / 3, y), 0, 0, 255, 16)) << id;
  // The square: white at its top-left, black along its bottom.
  const gui::Rect square = seen.rects["colour:square"];
  EXPECT_TRUE(near(at(square.min.x + 3, square.min.y + 3), 255, 255, 255, 24)) << id;
  EXPECT_TRUE(near(at(square.max.x - 40, square.max.y - 2), 0, 0, 0, 16)) << id;
}

INSTANTIATE_TEST_SUITE_P(Themes, ColourWindow, ::testing::Values("tavelo-chambray", "tavelo-denim"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                           return std::string(p.param) == "tavelo-denim" ? std::string("Denim")
                                                                         : std::string("Chambray");
                         });

}  // namespace
}  // namespace zorl::ui
