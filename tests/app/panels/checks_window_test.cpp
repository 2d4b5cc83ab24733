// The Checks page of the left panel and the optimise sewing order sheet in the real
// window, over the sampler, in both themes; the pictures go to test-output/checks-window/.
#include "../properties/window_scenes.hpp"
#include "app/state/documents/edit_ops.hpp"
#include "samples/fixtures.hpp"
#include "diagnostics/diagnostics.hpp"

namespace props_window_test {
namespace {

// One warning of each severity, the error with a place and a repair, beside the checks'
// own findings.
void every_severity(App& app) {
  using diagnostics::Severity;
  diagnostics::Warning note;
  note.message = "Thread 3 is used for one small object only.";
  note.category = diagnostics::Category::Threads;
  diagnostics::Warning warn;
  warn.message = "Two stitches are shorter than 0.3 mm; the machine may skip them.";
  warn.severity = Severity::Warn;
  warn.category = diagnostics::Category::StitchLength;
  warn.object = app.front.design.objects.front().id;
  diagnostics::Warning error;
  error.message = "Part of the design is outside the hoop.";
  error.severity = Severity::Error;
  error.category = diagnostics::Category::Hoop;
  error.at = geom::Pt{10.0, 5.0};
  error.fix = diagnostics::Fix{diagnostics::FixKind::Centre, ObjectId{}, 0.0};
  app.front.warnings.insert(app.front.warnings.begin(), {note, warn, error});
}

TEST(ChecksWindow, TheChecksPageAndTheOptimiseSheet) {
  const std::vector<Scene> scenes{
      {"checks-page",
       [](App& app) {
         app.front.selection.clear();
         app.left_tab = LeftTab::Checks;
       }},
      {"checks-warnings-density",
       [](App& app) {
         every_severity(app);
         app.show_density = true;
       }},
      {"optimize-sheet",
       [](App& app) {
         app.show_density = false;
         sort_by_color(app);
       }},
      // The new order taken, then asked for again: nothing left to gain.
      {"optimize-sheet-at-best",
       [](App& app) {
         apply_proposal(app);
         sort_by_color(app);
       }},
  };
  const std::vector<Shot> shots = run_scenes("checks", samples::sampler(), scenes, "checks-window");
  ASSERT_EQ(shots.size(), 8u);
  for (const Shot& s : shots) {
    if (!s.name.starts_with("optimize")) continue;
    // The sheet is drawn over the middle of the window: its figures are not one flat colour.
    const gui::ColorImage& image = s.image;
    ASSERT_GT(image.width, 400u) << s.name;
    ASSERT_GT(image.height, 240u) << s.name;
    std::uint8_t lo = 255, hi = 0;
    for (std::size_t y = 90; y < 200; ++y) {
      for (std::size_t x = image.width * 36 / 100; x < image.width * 62 / 100; ++x) {
        const std::uint8_t v = image.rgba[(y * image.width + x) * 4];
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
    }
    EXPECT_GT(hi - lo, 40) << s.name;
  }
}

}  // namespace
}  // namespace props_window_test
