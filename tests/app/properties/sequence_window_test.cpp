// The sequence and thread cards in the real window: a running line with fixed points and
// a stop, the same in inches, the first of four objects, and two objects on different
// threads, in both themes.
#include "window_scenes.hpp"

namespace props_window_test {
namespace {

design::Design three_on_two_threads() {
  design::Design d = design::Design::make_default();
  d.objects.clear();
  d.threads = {design::Thread::make("Poppy", {214, 40, 40}), design::Thread::make("Navy", {20, 40, 110})};
  d.threads[1].code = "1043";
  d.threads[1].brand = "Madeira";
  for (int i = 0; i < 3; ++i) {
    const double x = -45.0 + 30.0 * i;
    design::Area a;
    a.rings.push_back({design::Node::corner({x, -10}), design::Node::corner({x + 20, -10}),
                       design::Node::corner({x + 20, 10}), design::Node::corner({x, 10})});
    d.add(std::move(a), design::params::Style::Tatami, ThreadIndex{i == 1 ? 1u : 0u});
  }
  // A running line below them: its few cards leave the sequence card in view.
  d.add(design::Path{{design::Node::corner({-30, 30}), design::Node::corner({30, 30})}, false},
        design::params::Style::Run, ThreadIndex{1});
  return d;
}

TEST(PropertiesWindow, TheSequenceAndThreadCards) {
  const auto fixed_points = [](App& app) {
    design::EmbObject& o = app.front.design.objects[3];
    o.seq.entry = geom::Pt{-30.0, 30.0};
    o.seq.exit = geom::Pt{30.0, 30.25};
    o.seq.stop_after = true;
    o.stop_note = "Change to the cap frame";
    app.library.units = production::Units::Millimetres;
    app.front.selection = {o.id};
  };
  const std::vector<Scene> scenes{
      {"sequence-points", fixed_points},
      {"sequence-inches",
       [&](App& app) {
         fixed_points(app);
         app.library.units = production::Units::Inches;
       }},
      {"sequence-first",
       [](App& app) {
         app.library.units = production::Units::Millimetres;
         app.front.selection = {app.front.design.objects[0].id};
       }},
      {"thread-mixed",
       [](App& app) { app.front.selection = {app.front.design.objects[0].id, app.front.design.objects[1].id}; }},
  };
  const std::vector<Shot> shots = run_scenes("sequence", three_on_two_threads(), scenes);
  ASSERT_EQ(shots.size(), 2 * scenes.size());
  for (const Shot& s : shots) EXPECT_GT(s.panel.max_x - s.panel.min_x, 100.0f) << s.name;
}

}  // namespace
}  // namespace props_window_test
