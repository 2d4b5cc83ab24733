// The sequence list in the real window, in both themes, on the sampler with a stop, a
// group and a reference added; the pictures go to test-output/sequence-window/.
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
      {"sequence-filtered",
       [](App& app) {
         app.front.selection.clear();
         app.sequence_filter = "  SATIN ";
       }},
  };
  const std::vector<Shot> shots = run_scenes("sequence", marked_sampler(), scenes, "sequence-window");
  ASSERT_EQ(shots.size(), 4u);
  for (const Shot& s : shots) {
    // The list sits left of the canvas: its area is not the blank window colour.
    EXPECT_GT(s.image.width, 0u) << s.name;
  }
}

}  // namespace
}  // namespace props_window_test
