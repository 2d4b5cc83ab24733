// Tavelo's painted icons in a real window on the X server scripts/with-xvfb.sh starts: all
// eighteen at 16, 24 and 48 points on the panels of Tavelo Denim and Tavelo Chambray, in
// each theme's text colour, drawn by name through the installed look.
#include <array>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include "ui/ui.hpp"
#include "zorl/gui_window/window.hpp"

namespace tavelo::ui {
namespace {

namespace gui = zorl::gui;
using zorl::theme::Color;
using zorl::theme::Tokens;

constexpr std::size_t width = 1000;
constexpr std::size_t height = 280;
constexpr float half_width = 500;

// Where one icon of the sheet goes: its rectangle, its name and the half it is in.
struct Placed {
  gui::Rect rect;
  std::string_view name;
  std::size_t half;
};

// Three rows: 18 icons at 16 points, 18 at 24, then two rows of 9 at 48.
std::vector<Placed> layout() {
  std::vector<Placed> out;
  const auto icons = kit::look::painted_icons();
  for (std::size_t half = 0; half < 2; ++half) {
    const float x0 = half_width * static_cast<float>(half) + 10;
    for (std::size_t i = 0; i < icons.size(); ++i) {
      const float fi = static_cast<float>(i);
      out.push_back({{{x0 + 26 * fi, 14}, {x0 + 26 * fi + 16, 30}}, icons[i].id, half});
      out.push_back({{{x0 + 26 * fi, 44}, {x0 + 26 * fi + 24, 68}}, icons[i].id, half});
      const float x = x0 + 54 * static_cast<float>(i % 9);
      const float y = 84 + 60 * static_cast<float>(i / 9);
      out.push_back({{{x, y}, {x + 48, y + 48}}, icons[i].id, half});
    }
  }
  return out;
}

struct Seen {
  std::optional<gui::ColorImage> shot;
};

class Sheet final : public gui::FrameApp {
 public:
  explicit Sheet(Seen& seen) : seen_(seen) {}
  void ui(gui::Region& root) override {
    gui::Context& ctx = root.ctx();
    if (++frame_ == 1) theme::install(ctx);
    const auto& pair = kit::look::classic();
    gui::Painter& p = root.painter();
    for (std::size_t half = 0; half < 2; ++half) {
      const float x0 = half_width * static_cast<float>(half);
      p.rect_filled({{x0, 0}, {x0 + half_width, static_cast<float>(height)}}, {}, pair[half].panel);
    }
    for (const Placed& icon : layout()) {
      zorl::look::icons::paint_ink(root, icon.rect, icon.name, pair[icon.half].text);
    }
    if (frame_ == 4) ctx.request_screenshot();
    if (ctx.screenshot()) {
      seen_.shot = ctx.screenshot();
      ctx.send_viewport(close_);
    }
    if (frame_ > 40) ctx.send_viewport(close_);
    ctx.request_repaint();
  }
  bool persist_memory() const override { return false; }

 private:
  Seen& seen_;
  int frame_ = 0;
  const gui::ViewportCommand close_ = gui::viewport::Close{};
};

int distance(const std::uint8_t* px, Color c) {
  return std::abs(px[0] - c.r) + std::abs(px[1] - c.g) + std::abs(px[2] - c.b);
}

TEST(PaintedIconsWindow, EveryIconAtThreeSizesInBothClassicThemes) {
  gui::WindowOptions options;
  options.title = "Tavelo painted icons";
  options.inner_size = {static_cast<float>(width), static_cast<float>(height)};
  options.min_inner_size = {100, 100};
  Seen seen;
  const auto status = gui::WindowHost(options).run([&](gui::Context&) { return std::make_unique<Sheet>(seen); });
  ASSERT_TRUE(status) << status.error().message;
  ASSERT_TRUE(seen.shot);
  const gui::ColorImage& shot = *seen.shot;
  ASSERT_EQ(shot.width, width);
  ASSERT_EQ(shot.height, height);
  const auto out = std::filesystem::path(TAVELO_TEST_OUTPUT) / "painted-icons.png";
  std::filesystem::create_directories(out.parent_path());
  ASSERT_NE(stbi_write_png(out.c_str(), static_cast<int>(width), static_cast<int>(height), 4, shot.rgba.data(),
                           static_cast<int>(width * 4)),
            0);

  const auto& pair = kit::look::classic();
  for (const Placed& icon : layout()) {
    const Color panel = pair[icon.half].panel;
    const Color ink = pair[icon.half].text;
    // Every icon leaves ink inside its rectangle (a line 1 to 2.6 points wide, at least),
    // some of it nearer the text colour than the panel (a thin line between two pixel
    // columns reaches neither fully).
    const int contrast = std::abs(ink.r - panel.r) + std::abs(ink.g - panel.g) + std::abs(ink.b - panel.b);
    std::size_t inked = 0, full = 0;
    for (auto y = static_cast<std::size_t>(icon.rect.min.y); y < static_cast<std::size_t>(icon.rect.max.y); ++y) {
      for (auto x = static_cast<std::size_t>(icon.rect.min.x); x < static_cast<std::size_t>(icon.rect.max.x); ++x) {
        const std::uint8_t* px = shot.pixel(x, y);
        if (distance(px, panel) > 40) ++inked;
        if (2 * distance(px, ink) < contrast) ++full;
      }
    }
    const float side = icon.rect.width();
    EXPECT_GT(inked, static_cast<std::size_t>(side * 0.75f)) << icon.name << " at " << side << " in half " << icon.half;
    EXPECT_GT(full, 0u) << icon.name << " at " << side << " in half " << icon.half;
  }
  for (std::size_t half = 0; half < 2; ++half) {
    const Color panel = pair[half].panel;
    const Color ink = pair[half].text;
    const std::size_t x0 = 500 * half + 10;
    // The mark at 48 points (the first icon of the 48 rows, centre (x0 + 24, 108)): solid
    // ink in its left bar and its cross bar, the panel between the bars above the cross.
    EXPECT_LT(distance(shot.pixel(x0 + 24 - 10, 108), ink), 30) << half;
    EXPECT_LT(distance(shot.pixel(x0 + 24, 108), ink), 30) << half;
    EXPECT_LT(distance(shot.pixel(x0 + 24, 108 - 10), panel), 30) << half;
    // The panel between icons and below the last row stays bare.
    EXPECT_LT(distance(shot.pixel(x0 + 20, 38), panel), 6) << half;
    EXPECT_LT(distance(shot.pixel(x0 + 480, 270), panel), 6) << half;
  }
}

}  // namespace
}  // namespace tavelo::ui
