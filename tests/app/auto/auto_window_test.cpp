// The auto-digitize sheet in the real window on the X server scripts/with-xvfb.sh starts,
// in the light theme (Tavelo Chambray) and the dark one (Tavelo Denim): the first screen,
// then the shipped logo with its preview in the three views with a part picked, and the
// thread picker open. The pictures go to test-output/auto-window/<scene>-<light|dark>.png.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../shell/window_scenes.hpp"
#include "../shell/window_support.hpp"
#include "app/shell/frame.hpp"
#include "zorl/ui/look.hpp"
#include "app/state/auto/auto_state.hpp"
#include "app/state/documents/artwork.hpp"

namespace auto_window_test {
namespace {

namespace gui = zorl::gui;
namespace zui = zorl::ui;
using namespace tavelo;
using namespace tavelo::app;

using tavelo::app::shell::window_scenes::Scene;
using tavelo::app::shell::window_scenes::Scenes;
using tavelo::app::shell::window_scenes::Shot;

// The sheet's preview is current and its staged step has been taken: a part is picked.
bool preview_shown(const App& app) {
  const auto_::AutoState& st = app.front.auto_state();
  return app.sheet == SheetKind::AutoDigitize && st.current() && st.stage.empty() && st.picked.has_value();
}
// The same with the thread picker open.
bool picker_shown(const App& app) { return preview_shown(app) && app.front.auto_state().picker_colour.has_value(); }

std::vector<Shot> run_scenes(const std::vector<Scene>& scenes) {
  std::vector<Shot> all;
  for (const bool dark : {false, true}) {
    const auto data = shell::window_support::data_dir(std::string("auto-window") + (dark ? "-dark" : "-light"), true);
    std::vector<Shot> shots;
    const auto status = shell::window_support::run(
        [&](gui::Context& ctx) { return std::make_unique<Scenes>(ctx, dark ? zui::look::Appearance::Dark : zui::look::Appearance::Light, scenes, shots); });
    EXPECT_TRUE(status) << status.error().message;
    EXPECT_EQ(shots.size(), scenes.size());
    const auto dir = std::filesystem::path(TAVELO_TEST_OUTPUT) / "auto-window";
    std::filesystem::create_directories(dir);
    for (Shot& s : shots) {
      s.name += dark ? "-dark" : "-light";
      const auto out = dir / (s.name + ".png");
      EXPECT_NE(stbi_write_png(out.c_str(), static_cast<int>(s.image.width), static_cast<int>(s.image.height), 4,
                               s.image.rgba.data(), static_cast<int>(s.image.width) * 4),
                0);
      all.push_back(std::move(s));
    }
    std::filesystem::remove_all(data);
  }
  return all;
}

void view(App& app, auto_::View v) { app.front.auto_state().view = v; }

TEST(AutoWindow, TheFirstScreenThenTheLogoInEveryViewAndThePicker) {
  const std::filesystem::path logo = std::filesystem::path(TAVELO_SOURCE_DIR) / "samples" / "logo.png";
  ASSERT_TRUE(std::filesystem::exists(logo)) << logo;
  const std::vector<Scene> scenes{
      {"first-screen", [](App& app, Host&) { app.open_sheet(SheetKind::AutoDigitize); },
       [](const App& app) { return app.sheet == SheetKind::AutoDigitize; }},
      // Opening the file opens the sheet; once the preview is current the largest part is picked.
      {"logo-stitches",
       [logo](App& app, Host& host) {
         open_artwork(app, logo, host);
         app.front.auto_state().stage = "pick";
         view(app, auto_::View::Stitches);
       },
       preview_shown},
      {"logo-parts", [](App& app, Host&) { view(app, auto_::View::Parts); }, preview_shown},
      {"logo-artwork", [](App& app, Host&) { view(app, auto_::View::Artwork); }, preview_shown},
      {"thread-picker",
       [](App& app, Host&) {
         view(app, auto_::View::Stitches);
         app.front.auto_state().stage = "thread";
       },
       picker_shown},
  };
  const std::vector<Shot> shots = run_scenes(scenes);
  ASSERT_EQ(shots.size(), 2 * scenes.size());
  for (const Shot& s : shots) {
    EXPECT_GT(s.image.width, 400u) << s.name;
    // The sheet is drawn over the middle of the window: it is not one flat colour.
    const gui::ColorImage& image = s.image;
    std::uint8_t lo = 255, hi = 0;
    for (std::size_t y = image.height / 4; y < image.height * 3 / 4; ++y) {
      for (std::size_t x = image.width * 3 / 10; x < image.width * 7 / 10; ++x) {
        const std::uint8_t v = image.rgba[(y * image.width + x) * 4];
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
    }
    EXPECT_GT(hi - lo, 40) << s.name;
    if (!s.settled) ADD_FAILURE() << s.name << ": the preview was not shown within " << Scenes::wait.count() << " s";
  }
}

}  // namespace
}  // namespace auto_window_test
