// The "How it sews" card in the real window, in both themes: a satin line whose width
// profile runs from under a millimetre to 8 mm, so the card shows its narrowest and widest
// swatches and two notes. The pictures go to test-output/satin-card-window/.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "../properties/window_scenes.hpp"

namespace props_window_test {
namespace {

design::Design profiled_satin() {
  design::Design d = design::Design::make_default();
  d.objects.clear();
  design::Path line;
  line.nodes = {design::Node::corner({-30, 0}), design::Node::corner({30, 0})};
  // A coloured thread: the swatch draws in it, against either theme's backing.
  const ObjectId satin = d.add(std::move(line), Style::Satin, ThreadIndex{1});
  d.get(satin)->params.width_stops = {{0.0, 0.8}, {0.5, 8.0}, {1.0, 0.8}};
  d.get(satin)->params.width = 8.0;
  return d;
}

TEST(SatinCardWindow, SwatchesAndNotesInBothThemes) {
  const std::vector<Scene> scenes{
      {"how-it-sews",
       [](App& app) {
         app.tool = Tool::Select;
         app.front.selection = {app.front.design.objects[0].id};
       },
       // The wheel over the side panel brings the card, below the settings, into view.
       [](gui::RawInput& raw) {
         raw.events.emplace_back(gui::event::PointerMoved{{1300.0f, 500.0f}});
         raw.events.emplace_back(gui::event::Scroll{{0.0f, -120.0f}, {}});
       }},
  };
  const std::vector<Shot> shots = run_scenes("satin-card", profiled_satin(), scenes, "satin-card-window");
  ASSERT_EQ(shots.size(), 2 * scenes.size());
  // The swatch's top stitching in the thread's red, inside the side panel.
  for (const Shot& shot : shots) {
    std::size_t red = 0;
    const auto x0 = static_cast<std::size_t>(std::max(0.0f, shot.panel.min_x));
    for (std::size_t y = 0; y < shot.image.height; ++y) {
      for (std::size_t x = x0; x < shot.image.width; ++x) {
        const std::uint8_t* px = shot.image.pixel(x, y);
        red += std::abs(px[0] - 200) < 12 && std::abs(px[1] - 30) < 12 && std::abs(px[2] - 40) < 12 ? 1u : 0u;
      }
    }
    EXPECT_GT(red, 100u) << shot.name;
  }
}

}  // namespace
}  // namespace props_window_test
