// The timeline in the real window, wide and folded, in both themes: the whole window and
// the bar's strip at the bottom go to test-output/timeline-window/.
#include <cmath>
#include <cstdlib>

#include "../properties/window_scenes.hpp"
#include "samples/fixtures.hpp"

namespace props_window_test {
namespace timeline_window_test {
namespace {

// The bottom rows of the picture, where the timeline lies.
gui::ColorImage strip_of(const gui::ColorImage& image, std::size_t rows) {
  gui::ColorImage out;
  out.width = image.width;
  out.height = std::min(rows, image.height);
  const std::size_t first = image.height - out.height;
  out.rgba.assign(image.rgba.begin() + static_cast<std::ptrdiff_t>(first * image.width * 4), image.rgba.end());
  return out;
}

// Warm pixels (red well above blue) in the right two fifths of the picture, where the chips
// stand: the warning colour's text in both themes, where the rest of the chips are neutral
// or blue-grey. The player's track on the left shows the threads' own colours.
std::size_t warm_pixels(const gui::ColorImage& image) {
  std::size_t n = 0;
  const std::size_t from = image.width * 3 / 5;
  for (std::size_t y = 0; y < image.height; ++y) {
    for (std::size_t x = from; x < image.width; ++x) {
      const std::size_t i = (y * image.width + x) * 4;
      if (image.rgba[i] > image.rgba[i + 2] + 60) ++n;
    }
  }
  return n;
}

// The scenes in a window of the given size, both themes, light first; each picture and its
// strip are written.
std::vector<Shot> run_sized(std::string_view name, const std::vector<Scene>& scenes, gui::Vec2 size) {
  std::vector<Shot> all;
  for (const bool dark : {false, true}) {
    const auto data = shell::window_support::data_dir(std::string(name) + (dark ? "-dark" : "-light"), true);
    std::vector<Shot> shots;
    shell::Launch launch;
    gui::WindowOptions options = shell::window_options(launch, std::nullopt);
    options.persistence_file.reset();
    options.inner_size = size;
    options.min_inner_size = {std::min(size.x, options.min_inner_size.x), std::min(size.y, options.min_inner_size.y)};
    const auto status = gui::WindowHost(options).run([&](gui::Context& ctx) {
      return std::make_unique<Scenes>(ctx, samples::sampler(), scenes, dark, shots);
    });
    EXPECT_TRUE(status) << status.error().message;
    EXPECT_EQ(shots.size(), scenes.size());
    const auto dir = std::filesystem::path(TAVELO_TEST_OUTPUT) / "timeline-window";
    std::filesystem::create_directories(dir);
    for (Shot& s : shots) {
      s.name += dark ? "-dark" : "-light";
      const gui::ColorImage strip = strip_of(s.image, 72);
      for (const auto& [suffix, image] : {std::pair<const char*, const gui::ColorImage*>{"", &s.image}, std::pair<const char*, const gui::ColorImage*>{"-strip", &strip}}) {
        const auto out = dir / (s.name + suffix + ".png");
        EXPECT_NE(stbi_write_png(out.c_str(), static_cast<int>(image->width), static_cast<int>(image->height), 4,
                                 image->rgba.data(), static_cast<int>(image->width) * 4),
                  0);
      }
      all.push_back(std::move(s));
    }
    std::filesystem::remove_all(data);
  }
  return all;
}

TEST(TimelineWindow, WideAndFoldedInBothThemes) {
  const std::vector<Scene> wide{
      {"timeline-wide", [](App& app) { app.front.selection.clear(); }},
      // A hoop far too small for the sampler: the warning chip in the warning colour.
      {"timeline-larger", [](App& app) { app.front.design.hoop = {"Tiny", 20.0, 20.0, design::HoopShape::Round}; }},
  };
  const std::vector<Shot> wide_shots = run_sized("timeline-wide", wide, {1440, 920});
  ASSERT_EQ(wide_shots.size(), 4u);
  // The narrowest window the application opens: the sew-out view's wider player and the
  // longer warning leave the chips short of room, so the sew time folds away.
  const std::vector<Scene> narrow{
      {"timeline-narrow", [](App& app) { app.front.selection.clear(); }},
      {"timeline-narrow-folded",
       [](App& app) {
         app.front.sewout.held = true;
         app.front.design.hoop = {"Tiny", 20.0, 20.0, design::HoopShape::Round};
       }},
  };
  const std::vector<Shot> narrow_shots = run_sized("timeline-narrow", narrow, {980, 640});
  ASSERT_EQ(narrow_shots.size(), 4u);
  // Narrower still: only the stitches and the hoop warning are left.
  const std::vector<Scene> narrower{
      {"timeline-narrower", [](App& app) { app.front.design.hoop = {"Tiny", 20.0, 20.0, design::HoopShape::Round}; }},
  };
  ASSERT_EQ(run_sized("timeline-narrower", narrower, {720, 640}).size(), 2u);

  // The warning colour shows in the bar only while the design is too large for its hoop.
  for (const bool dark : {false, true}) {
    const gui::ColorImage plain = strip_of(wide_shots[dark ? 2 : 0].image, 48);
    const gui::ColorImage larger = strip_of(wide_shots[dark ? 3 : 1].image, 48);
    EXPECT_LT(warm_pixels(plain), 10u) << (dark ? "dark" : "light");
    EXPECT_GT(warm_pixels(larger), 100u) << (dark ? "dark" : "light");
  }
}

}  // namespace
}  // namespace timeline_window_test
}  // namespace props_window_test
