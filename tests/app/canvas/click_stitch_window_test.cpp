// Click-to-stitch in the real window on the X server scripts/with-xvfb.sh starts: the
// shipped logo behind the design with the Fill tool, the pointer on the star and its
// outline drawn in the accent; then the star and the disc in its middle made into fills,
// with the pointer back on the star. In Tavelo Denim and Tavelo Chambray, a screenshot of each, a few pixels
// checked.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../shell/window_scenes.hpp"
#include "../shell/window_support.hpp"
#include "app/shell/frame.hpp"
#include "app/state/documents/edit_ops.hpp"
#include "ui/look.hpp"
#include "zorl/ui/look.hpp"
#include "app/state/auto/clickstitch.hpp"
#include "app/state/documents/artwork.hpp"

namespace tavelo::app::shell {
namespace {

namespace gui = zorl::gui;
namespace zui = zorl::ui;

using window_scenes::Scene;
using window_scenes::Scenes;
using window_scenes::Shot;

// On the logo as it is placed (98 mm wide about the hoop's centre): the star's top arm and
// the disc in its middle. (Its ring is the border the digitizer takes it for a patch by,
// not a part.)
constexpr geom::Pt star{0.0, -24.0};
constexpr geom::Pt disc{0.0, 2.0};

std::vector<Scene> scenes(const std::filesystem::path& logo) {
  return {
      {"fill-hover",
       [logo](App& app, Host& host) {
         open_artwork(app, logo, host);
         app.close_sheet();
         set_tool(app, Tool::Fill);
         app.click_stitch = true;
         app.front.camera.zoom = 5.0;
         app.front.camera.pan = {0, 0};
       },
       [](const App& app) { return app.front.hovered().has_value(); }, star},
      {"fills-made",
       [](App& app, Host&) {
         stitch_region_at(app, star, Tool::Fill, false, false);
         stitch_region_at(app, disc, Tool::Fill, false, false);
       },
       [](const App& app) {
         return app.front.design.objects.size() == 2 && !app.front.art().making && !app.front.replan &&
                app.front.hovered().has_value();
       },
       star},
  };
}

int distance(const std::uint8_t* px, zorl::theme::Color c) {
  return std::abs(px[0] - c.r) + std::abs(px[1] - c.g) + std::abs(px[2] - c.b);
}

class ClickStitchWindow : public ::testing::TestWithParam<zui::look::Appearance> {};

TEST_P(ClickStitchWindow, TheHoverOutlineThenTheFillsMade) {
  const std::filesystem::path logo = std::filesystem::path(TAVELO_SOURCE_DIR) / "samples" / "logo.png";
  const auto data = window_support::data_dir("click-stitch-window");
  const bool dark = GetParam() == zui::look::Appearance::Dark;
  const zorl::theme::Tokens t = ui::kit::look::themes().pair[dark ? 0 : 1];
  std::vector<Shot> shots;
  const auto status = window_support::run(
      [&](gui::Context& ctx) { return std::make_unique<Scenes>(ctx, GetParam(), scenes(logo), shots); });
  ASSERT_TRUE(status) << status.error().message;
  ASSERT_EQ(shots.size(), 2u);
  const auto dir = std::filesystem::path(TAVELO_TEST_OUTPUT) / "click-stitch-window";
  std::filesystem::create_directories(dir);
  for (const Shot& s : shots) {
    EXPECT_TRUE(s.settled) << s.name << " was not ready within " << Scenes::wait.count() << " s";
    const auto out = dir / (s.name + (dark ? "-denim.png" : "-chambray.png"));
    ASSERT_NE(stbi_write_png(out.c_str(), static_cast<int>(s.image.width), static_cast<int>(s.image.height), 4,
                             s.image.rgba.data(), static_cast<int>(s.image.width) * 4),
              0);
  }
  // The star's outline in the accent: somewhere on the line up its top arm's left edge.
  const Shot& hover = shots[0];
  int best = 1000;
  for (double y = -33.0; y <= -22.0; y += 0.25) {
    for (double x = -6.0; x <= 0.0; x += 0.1) {
      const canvas::ScreenPt q = hover.view.s({x, y});
      best = std::min(best, distance(hover.image.pixel(static_cast<std::size_t>(std::lround(q.x)),
                                                       static_cast<std::size_t>(std::lround(q.y))),
                                     t.accent));
    }
  }
  EXPECT_LE(best, 60) << "no accent outline on the star";
  std::filesystem::remove_all(data);
}

INSTANTIATE_TEST_SUITE_P(Classic, ClickStitchWindow,
                         ::testing::Values(zui::look::Appearance::Dark, zui::look::Appearance::Light),
                         [](const ::testing::TestParamInfo<zui::look::Appearance>& p) {
                           return p.param == zui::look::Appearance::Dark ? "Denim" : "Chambray";
                         });

}  // namespace
}  // namespace tavelo::app::shell
