// The sequence list in the real window, in both themes, on the sampler with a stop, a
// group and a reference added: a selected row, the list scrolled down to the reference
// in "Not sewn", and the filter "  SATIN "; the pictures go to test-output/sequence-window/.
#include "../properties/window_scenes.hpp"
#include "samples/fixtures.hpp"

namespace props_window_test {
namespace {

design::Design marked_sampler() {
  design::Design d = samples::sampler();
  if (d.objects.size() >= 4) {
    d.objects[1].seq.stop_after = true;
    d.objects[2].group = 900;
    d.objects[3].group = 900;
    d.objects.back().set_role(design::RoleKind::Reference);
  }
  return d;
}

TEST(SequenceWindow, TheListOnASampleDesign) {
  const std::vector<Scene> scenes{
      {"sequence-list",
       [](App& app) {
         app.front.selection = {app.front.design.objects.at(2).id};
         app.front.reveal_selection = true;
       }},
      {"sequence-not-sewn",
       [](App& app) {
         app.front.selection = {app.front.design.objects.back().id};
         app.front.reveal_selection = true;
       }},
      {"sequence-filtered",
       [](App& app) {
         app.front.selection.clear();
         app.sequence_filter = "  SATIN ";
       }},
  };
  const design::Design d = marked_sampler();
  ASSERT_GE(d.objects.size(), 6u);
  const Rgb satin = d.thread(d.objects[4].color).rgb;  // the second block: "Satin 5"
  const std::vector<Shot> shots = run_scenes("sequence", d, scenes, "sequence-window");
  ASSERT_EQ(shots.size(), 6u);
  for (const Shot& s : shots) {
    // Left of the canvas the second block shows its thread: the swatch, the colour bar and
    // its rows' pictures (lightened a little in the dark theme, hence the tolerance).
    std::size_t inked = 0;
    for (std::size_t y = 0; y < s.image.height; ++y) {
      for (std::size_t x = 60; x < 340 && x < s.image.width; ++x) {
        const std::uint8_t* p = s.image.pixel(x, y);
        const auto near = [](std::uint8_t a, std::uint8_t b) { return (a > b ? a - b : b - a) <= 40; };
        if (near(p[0], satin.r) && near(p[1], satin.g) && near(p[2], satin.b)) ++inked;
      }
    }
    EXPECT_GT(inked, 60u) << s.name;
  }
}

}  // namespace
}  // namespace props_window_test
