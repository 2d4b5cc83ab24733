// Number and length fields in the real window, on the X server that scripts/with-xvfb.sh
// starts for this test: a settings form of number fields (a float with a suffix, a byte,
// a 64-bit integer) and length fields in millimetres and inches, the first field focused
// from the keyboard and mid-edit, in the product's two Classic themes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <stb_image_write.h>

#include "window_support.hpp"
#include "zorl/gui_window/window.hpp"
#include "zorl/theme/documents.hpp"
#include "zorl/ui/expr.hpp"
#include "zorl/ui/fields.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/registry.hpp"

namespace zorl::ui::fields {
namespace {

using theme::Tokens;

using forms_test::add_font;
using forms_test::key;
using forms_test::classic_theme;
using forms_test::output;

struct Values {
  double stitch = 3.5;
  std::uint8_t passes = 2;
  std::int64_t count = 12345;
  double width = 25;
  double height = 50.8;
};

void form(Region& root, Values& v) {
  const Tokens t = Tokens::get();
  root.painter().rect_filled(root.max_rect(), {}, t.panel);
  auto left = root.child_at({{24, 24}, {424, 400}}, gui::Layout::down());
  layout::settings_form(*left, 150, [&](Region& f) {
    f.style_mut().spacing.item_spacing = {4, 5};
    NumberFormat mm;
    mm.suffix = " mm";
    mm.max_decimals = 2;
    mm.speed = 0.05;
    layout::row(f, "Stitch length", [&](Region& c) { return bounded_number_field<double>(c, v.stitch, {0.5, 12}, mm, true); });
    layout::row(f, "Underlay passes", [&](Region& c) { return bounded_number_field<std::uint8_t>(c, v.passes, {0, 9}, {}, true); });
    layout::row(f, "Stitch count", [&](Region& c) {
      return bounded_number_field<std::int64_t>(c, v.count, {0, 1'000'000}, {}, true);
    });
    layout::row(f, "Width", [&](Region& c) { return bounded_length_field(c, v.width, "mm", 2, {1, 400}, 0.1); });
    layout::row(f, "Height", [&](Region& c) { return bounded_length_field(c, v.height, "in", 3, {1, 400}, 0.1); });
  });
}

class FieldsWindow : public ::testing::TestWithParam<const char*> {};

TEST_P(FieldsWindow, NumberAndLengthFieldsWithOneMidEdit) {
  const std::string id = GetParam();
  const Tokens tokens = classic_theme(id);
  theme::set_panel_tokens(tokens);
  struct Seen {
    std::optional<gui::ColorImage> shot;
    std::map<std::string, gui::Rect> rects;
    bool focused = false;
    double stitch = 0;
    gui::Color fill;  // the ground of a field at rest
  } seen;
  struct App final : gui::FrameApp {
    Values values;
    Seen* seen = nullptr;
    int frame = 0;
    // Tab to the first field, then a number typed over its selected text.
    void raw_input_hook(gui::Context&, gui::RawInput& raw) override {
      if (frame == 1) raw.events.emplace_back(gui::event::WindowFocus{true});
      if (frame == 2) raw.events.push_back(key(gui::Key::Tab, true));
      if (frame == 3) raw.events.push_back(key(gui::Key::Tab, false));
      if (frame == 6) raw.events.emplace_back(gui::event::Text{"4.25"});
    }
    void ui(Region& root) override {
      registry::clear_handles();
      form(root, values);
      gui::Context& ctx = root.ctx();
      ++frame;
      if (frame == 10) {
        ctx.request_screenshot();
        registry::visit_rects([&](std::string_view n, const gui::Rect& r) { seen->rects[std::string(n)] = r; });
        seen->focused = ctx.focused_id().has_value();
        seen->stitch = values.stitch;
        seen->fill = root.style().visuals.widgets.inactive.bg_fill;
      }
      if (frame < 10) ctx.request_repaint();
      if (ctx.screenshot() || frame > 60) {
        seen->shot = ctx.screenshot();
        static const gui::ViewportCommand close = gui::viewport::Close{};
        ctx.send_viewport(close);
      }
    }
    gui::ClearColor clear_color(const gui::Visuals&) const override { return {0, 0, 0, 1}; }
    bool persist_memory() const override { return false; }
  };
  gui::WindowOptions options;
  options.title = "fields";
  options.inner_size = {460, 240};
  options.min_inner_size = {100, 100};
  auto status = gui::WindowHost(options).run([&](gui::Context& ctx) {
    add_font(ctx);
    gui::apply_pair(ctx, tokens, tokens);
    install_expressions(ctx, std::make_shared<const expr::Language>());
    auto app = std::make_unique<App>();
    app->seen = &seen;
    return app;
  });
  theme::set_panel_tokens(std::nullopt);
  ASSERT_TRUE(status) << status.error().message;
  ASSERT_TRUE(seen.shot);
  const gui::ColorImage& shot = *seen.shot;
  const auto png = output("fields-" + id + ".png");
  ASSERT_NE(stbi_write_png(png.c_str(), static_cast<int>(shot.width), static_cast<int>(shot.height), 4,
                           shot.rgba.data(), static_cast<int>(shot.width) * 4),
            0);
  EXPECT_TRUE(seen.focused);
  EXPECT_EQ(seen.stitch, 4.25);  // typed, read while the edit goes on

  const auto near = [](const std::uint8_t* px, theme::Color c) {
    return std::abs(px[0] - c.r) <= 3 && std::abs(px[1] - c.g) <= 3 && std::abs(px[2] - c.b) <= 3;
  };
  const auto at = [&](float x, float y) {
    return shot.pixel(static_cast<std::size_t>(x), static_cast<std::size_t>(y));
  };
  for (const char* name : {"dialog:widget:Stitch length", "dialog:widget:Underlay passes", "dialog:widget:Stitch count",
                           "dialog:length:Width", "dialog:length:Height"}) {
    ASSERT_TRUE(seen.rects.contains(name)) << name;
  }
  // The panel shows right of the fields.
  EXPECT_TRUE(near(at(440, 120), tokens.panel));
  // An unfocused field's ground is the style's, just inside its left end, and differs
  // from the panel's so the field reads as one.
  const gui::Rect passes = seen.rects["dialog:widget:Underlay passes"];
  EXPECT_TRUE(near(at(passes.min.x + 5, passes.min.y + passes.height() / 2), seen.fill));
  EXPECT_FALSE(near(at(passes.min.x + 5, passes.min.y + passes.height() / 2), tokens.panel));
  // Each field drew text: pixels of another colour than the ground along its middle.
  for (const auto& [name, r] : seen.rects) {
    if (!name.starts_with("dialog:widget:") && !name.starts_with("dialog:length:")) continue;
    int ink = 0;
    for (float x = r.min.x + 3; x < r.max.x - 3; x += 1) {
      const std::uint8_t* px = at(x, r.min.y + r.height() / 2);
      if (!near(px, seen.fill) && !near(px, tokens.field) && !near(px, tokens.panel)) ++ink;
    }
    EXPECT_GT(ink, 2) << name;
  }
  // The focused field is framed otherwise than the field below it.
  const gui::Rect stitch = seen.rects["dialog:widget:Stitch length"];
  const std::uint8_t* focused_edge = at(stitch.min.x + stitch.width() / 2, stitch.min.y);
  const std::uint8_t* plain_edge = at(passes.min.x + passes.width() / 2, passes.min.y);
  EXPECT_FALSE(near(focused_edge, theme::Color{plain_edge[0], plain_edge[1], plain_edge[2], 255}));
}

INSTANTIATE_TEST_SUITE_P(Classic, FieldsWindow, ::testing::Values("tavelo-denim", "tavelo-chambray"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                           return std::string(p.param) == "tavelo-denim" ? "Denim" : "Chambray";
                         });

}  // namespace
}  // namespace zorl::ui::fields
