// The bars and panels round the canvas in the real window, in both themes; the pictures go
// to test-output/panels-window/.
#include "../properties/window_scenes.hpp"
#include "samples/fixtures.hpp"

namespace props_window_test {
namespace {

TEST(PanelsWindow, TheWindowAroundTheCanvas) {
  const std::vector<Scene> scenes{
      {"window-around-canvas", [](App& app) { app.front.selection.clear(); }},
  };
  const std::vector<Shot> shots = run_scenes("around", samples::sampler(), scenes, "panels-window");
  EXPECT_EQ(shots.size(), 2u);
}

}  // namespace
}  // namespace props_window_test
