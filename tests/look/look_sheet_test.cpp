// Tavelo's look in a real window on the X server scripts/with-xvfb.sh starts: the base
// icons and the four sans weights on the Classic pair (Tavelo Denim and Chambray), with
// the program's icon given to the window at 256 pixels.
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include "cli/icon.hpp"
#include "product/tavelo.hpp"
#include "themes/themes.hpp"
#include "zorl/gui_window/window.hpp"
#include "zorl/look/fonts.hpp"
#include "zorl/look/icons/base.hpp"
#include "zorl/look/install.hpp"
#include "zorl/theme/documents.hpp"

namespace tavelo {
namespace {

namespace gui = zorl::gui;
namespace look = zorl::look;

// What the window leaves for the test; the application itself goes with the window.
struct Seen {
  std::optional<gui::ColorImage> shot;
  std::string icon_property;
};

class Sheet final : public gui::FrameApp {
 public:
  Sheet(std::array<zorl::theme::Tokens, 2> themes, Seen& seen) : themes_(themes), seen_(seen) {}
  void ui(gui::Region& root) override {
    gui::Context& ctx = root.ctx();
    if (++frame_ == 1) look::install_product(ctx, product(), classic_themes());
    for (std::size_t half = 0; half < 2; ++half) draw_half(root, themes_[half], 500.0f * static_cast<float>(half));
    if (frame_ == 4) ctx.request_screenshot();
    if (frame_ == 2) seen_.icon_property = window_icon_property();
    if (ctx.screenshot()) {
      seen_.shot = ctx.screenshot();
      ctx.send_viewport(close_);
    }
    if (frame_ > 40) ctx.send_viewport(close_);
    ctx.request_repaint();
  }
  bool persist_memory() const override { return false; }

 private:
  static std::string window_icon_property() {
    // The window is the only one on this private server; xprop finds it by its name.
    FILE* p = ::popen("xprop -len 8 -name 'Tavelo look sheet' _NET_WM_ICON 2>&1", "r");
    if (p == nullptr) return {};
    std::string out(200, '\0');
    out.resize(std::fread(out.data(), 1, out.size(), p));
    ::pclose(p);
    return out;
  }

  static void draw_half(gui::Region& root, const zorl::theme::Tokens& t, float x0) {
    gui::Context& ctx = root.ctx();
    gui::Painter& p = root.painter();
    p.rect_filled({{x0, 0}, {x0 + 500, 640}}, {}, t.panel);
    const auto entries = look::icons::base::entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const float x = x0 + 14 + 30.0f * static_cast<float>(i % 16);
      const float y = 14 + 30.0f * static_cast<float>(i / 16);
      look::icons::draw(ctx, p, {{x, y}, {x + 22, y + 22}}, entries[i].icon, t.icon);
    }
    const std::array<std::pair<std::string_view, const char*>, 5> lines{{
        {look::fonts::proportional_family, "Plex Sans 400: Hoop 4 × 4 in, ⌘K ‰ −2 mm…"},
        {look::fonts::medium_key, "Plex Sans 500: Satin column, 0.40 mm spacing"},
        {look::fonts::semibold_key, "Plex Sans 600: Export the machine file"},
        {look::fonts::bold_key, "Plex Sans 700: Stitches 12,480 · Colours 6"},
        {look::fonts::monospace_family, "Plex Mono: DST PES JEF \uE1C4S \uE52E\u2190"},
    }};
    for (std::size_t i = 0; i < lines.size(); ++i) {
      gui::TextFormat f;
      f.font = {15, std::string(lines[i].first)};
      p.text({x0 + 14, 340 + 34.0f * static_cast<float>(i)}, gui::layout(ctx, lines[i].second, f), t.text);
    }
    gui::TextFormat icons_line;
    icons_line.font = {15, ""};
    p.text({x0 + 14, 520}, gui::layout(ctx, "\uE256  Open   \uE248  Save   \uE30C  Search", icons_line), t.text);
  }

  std::array<zorl::theme::Tokens, 2> themes_;
  Seen& seen_;
  int frame_ = 0;
  // Made once: GCC 12 warns about a variant made in the call.
  const gui::ViewportCommand close_ = gui::viewport::Close{};
};

// Tavelo's own accent pair, made opaque for the thread's product accent.
TEST(TaveloLook, ProductAccent) {
  EXPECT_EQ(product().accent, (zorl::product::AccentPair{{0xd9, 0xa4, 0x41}, {0x8a, 0x5a, 0x0a}}));
  EXPECT_EQ(look::product_accent_of(product()),
            (zorl::theme::accent_option::ProductAccent{{0xd9, 0xa4, 0x41, 255}, {0x8a, 0x5a, 0x0a, 255}}));
}

TEST(LookSheet, IconsAndWeightsOnTheClassicPair) {
  const auto files = zorl::theme::files::read_builtin(classic_themes());
  ASSERT_TRUE(files);
  const std::array<zorl::theme::Tokens, 2> themes{zorl::theme::files::resolve((*files)[0]),
                                                  zorl::theme::files::resolve((*files)[1])};
  gui::WindowOptions options;
  options.title = "Tavelo look sheet";
  options.inner_size = {1000, 640};
  options.min_inner_size = {100, 100};
  const IconData icon = app_icon(builtin_icon(), 256);
  options.icon = gui::ColorImage{icon.width, icon.height, icon.rgba};
  Seen seen;
  const auto status = gui::WindowHost(options).run([&](gui::Context&) { return std::make_unique<Sheet>(themes, seen); });
  ASSERT_TRUE(status) << status.error().message;
  // xprop names the icon's size (with -len 8 it reads only the width and height).
  EXPECT_NE(seen.icon_property.find("_NET_WM_ICON(CARDINAL)"), std::string::npos) << seen.icon_property;
  EXPECT_NE(seen.icon_property.find("Icon (256 x 256)"), std::string::npos) << seen.icon_property;
  ASSERT_TRUE(seen.shot);
  const gui::ColorImage& shot = *seen.shot;
  ASSERT_EQ(shot.width, 1000u);
  const auto out = std::filesystem::path(TAVELO_TEST_OUTPUT) / "look-sheet.png";
  std::filesystem::create_directories(out.parent_path());
  ASSERT_NE(stbi_write_png(out.c_str(), 1000, 640, 4, shot.rgba.data(), 1000 * 4), 0);

  // Each half shows its theme's panel, and ink where the icons and the text are.
  for (std::size_t half = 0; half < 2; ++half) {
    const zorl::theme::Color panel = themes[half].panel;
    const std::size_t x0 = 500 * half;
    const std::uint8_t* ground = shot.pixel(x0 + 490, 630);
    EXPECT_NEAR(ground[0], panel.r, 3);
    EXPECT_NEAR(ground[1], panel.g, 3);
    EXPECT_NEAR(ground[2], panel.b, 3);
    std::size_t inked_icons = 0, inked_text = 0;
    for (std::size_t y = 10; y < 640; ++y) {
      for (std::size_t x = x0; x < x0 + 500; ++x) {
        const std::uint8_t* px = shot.pixel(x, y);
        const int d = std::abs(px[0] - panel.r) + std::abs(px[1] - panel.g) + std::abs(px[2] - panel.b);
        if (d > 60) ++(y < 330 ? inked_icons : inked_text);
      }
    }
    EXPECT_GT(inked_icons, 155u * 20u) << half;  // every icon leaves some ink
    EXPECT_GT(inked_text, 5000u) << half;
  }
}

}  // namespace
}  // namespace tavelo
