// The Design and Production tabs in the real window with nothing selected, in both
// themes: the Design tab with its hoop and artwork-less cards, the artwork card over a
// backdrop, then the Production tab on a two-needle machine; each picture's panel
// column holds more than a few colours.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>

#include "window_scenes.hpp"
#include "app/state/properties/properties.hpp"
#include "app/state/properties/properties_state.hpp"
#include "production/production.hpp"

namespace props_window_test {
namespace tabs_window_test {
namespace {

design::Design one_square() {
  design::Design d = design::Design::make_default();
  d.objects.clear();
  design::Area a;
  a.rings.push_back({design::Node::corner({-20, -10}), design::Node::corner({20, -10}), design::Node::corner({20, 10}),
                     design::Node::corner({-20, 10})});
  d.add(std::move(a), design::params::Style::Tatami, ThreadIndex{0});
  return d;
}

// How many different colours the panel column holds, sampled every 4 pixels.
std::size_t colours_in_panel(const Shot& s) {
  std::set<std::uint32_t> seen;
  const auto w = static_cast<std::size_t>(s.image.width);
  const auto h = static_cast<std::size_t>(s.image.height);
  const float scale = static_cast<float>(w) / (s.panel.max_x > 0 ? s.panel.max_x : 1.0f);
  const auto x0 = static_cast<std::size_t>(std::fmax(s.panel.min_x * scale, 0.0f));
  const auto x1 = std::min(w, static_cast<std::size_t>(std::fmax(s.panel.max_x * scale, 0.0f)));
  for (std::size_t y = 0; y < h; y += 4) {
    for (std::size_t x = x0; x < x1; x += 4) {
      const std::size_t i = (y * w + x) * 4;
      seen.insert(static_cast<std::uint32_t>(s.image.rgba[i]) << 16 | static_cast<std::uint32_t>(s.image.rgba[i + 1]) << 8 |
                  static_cast<std::uint32_t>(s.image.rgba[i + 2]));
    }
  }
  return seen.size();
}

TEST(PropertiesWindow, TheDesignAndProductionTabs) {
  const std::vector<Scene> scenes{
      {"tabs-design",
       [](App& app) {
         app.front.selection.clear();
         properties_state(app).panel_tab = properties::PanelTab::Design;
         app.front.design.info.fabric = "Knit polo";
         app.front.design.info.stabilizer = "No-show mesh cutaway";
       }},
      {"tabs-artwork",
       [](App& app) {
         app.front.selection.clear();
         properties_state(app).panel_tab = properties::PanelTab::Design;
         app.front.design.backdrop = design::Backdrop{"/home/me/art/acme-bowls-club-logo-final-version-for-the-front-of-the-navy-cap-with-gold-thread.png", {0, 0}, 80.0, 0.55f, true};
       }},
      {"tabs-production",
       [](App& app) {
         app.front.selection.clear();
         properties_state(app).panel_tab = properties::PanelTab::Production;
         app.front.design.info.customer = "Acme Bowls Club";
         app.front.design.info.notes = "Cap front, navy";
         app.machine() = production::machines()[3];
         app.machine().needles = 2;
       }},
  };
  const std::vector<Shot> shots = run_scenes("tabs", one_square(), scenes);
  ASSERT_EQ(shots.size(), 6u);
  for (const Shot& s : shots) {
    EXPECT_GT(s.panel.max_x - s.panel.min_x, 100.0f) << s.name;
    EXPECT_GT(colours_in_panel(s), 4u) << s.name;
  }
}

}  // namespace
}  // namespace tabs_window_test
}  // namespace props_window_test
