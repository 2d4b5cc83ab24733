// The app bar in the real window, in both themes: three documents (one with unsaved
// changes and a path, one being digitized), an update notice, the application's own title
// bar and then the system's, and the bar without a notice and with another export
// format. The whole window and the bar's strip go to test-output/panels-window/.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../properties/window_scenes.hpp"
#include "samples/fixtures.hpp"
#include "formats/formats.hpp"
#include "zorl/update/updater.hpp"

namespace props_window_test {
namespace {

namespace u = zorl::update::updater;

// The top rows of a shot, as tall as the bar, written beside the whole window.
void write_strip(const Shot& shot, std::size_t rows) {
  const std::size_t h = std::min(rows, shot.image.height);
  const auto out = std::filesystem::path(TAVELO_TEST_OUTPUT) / "panels-window" / (shot.name + "-strip.png");
  EXPECT_NE(stbi_write_png(out.c_str(), static_cast<int>(shot.image.width), static_cast<int>(h), 4,
                           shot.image.rgba.data(), static_cast<int>(shot.image.width) * 4),
            0);
}

// The pixel at (x, y) of a shot as 0xRRGGBB.
std::uint32_t pixel(const Shot& shot, std::size_t x, std::size_t y) {
  const std::size_t at = (y * shot.image.width + x) * 4;
  return (std::uint32_t{shot.image.rgba[at]} << 16) | (std::uint32_t{shot.image.rgba[at + 1]} << 8) |
         std::uint32_t{shot.image.rgba[at + 2]};
}

// The largest difference of the three channels.
int distance(std::uint32_t a, std::uint32_t b) {
  int most = 0;
  for (const int shift : {0, 8, 16}) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    most = std::max(most, d < 0 ? -d : d);
  }
  return most;
}

TEST(AppBarWindow, TheBarWithTabsANoticeAndBothTitleBars) {
  const std::vector<Scene> scenes{
      {"bar-own-title-bar",
       [](App& app) {
         app.front.selection.clear();
         app.window_frame = 1;
         zorl::update::manifest::Manifest release;
         release.version = "0.12.0";
         app.updater().state = u::Available{release};
         Doc edited = app.blank_doc(samples::sampler());
         edited.path = std::filesystem::path("/home/person/designs/Autumn wreath.tavel");
         edited.edited = true;
         app.others.push_back(std::move(edited));
         Doc working = app.blank_doc(samples::sampler());
         working.job.emplace();
         working.job->progress->store(420);
         app.others.push_back(std::move(working));
       }},
      {"bar-system-title-bar", [](App& app) { app.window_frame = 2; }},
      {"bar-no-notice-pes",
       [](App& app) {
         app.window_frame = 1;
         app.updater().state = u::Idle{};
         app.export_format() = tavelo::formats::Format::Pes;
       }},
  };
  const std::vector<Shot> shots = run_scenes("app-bar", samples::sampler(), scenes, "panels-window");
  ASSERT_EQ(shots.size(), 6u);
  for (const Shot& s : shots) write_strip(s, 48);
  // With the system's title bar the Export button takes the place of the window buttons:
  // 50 points in from the right edge it is the bar's own fill, or the button's.
  for (const std::size_t theme : {std::size_t{0}, std::size_t{3}}) {
    const Shot& own = shots[theme];
    const Shot& system = shots[theme + 1];
    const std::size_t x = own.image.width - 50;
    const std::uint32_t bar = pixel(own, own.image.width / 2 + 40, 3);
    EXPECT_LT(distance(pixel(own, x, 17), bar), 24) << own.name;
    EXPECT_GT(distance(pixel(system, x, 17), bar), 60) << system.name;
    EXPECT_LT(distance(pixel(system, system.image.width / 2 + 40, 3), bar), 24) << system.name;
  }
}

}  // namespace
}  // namespace props_window_test
