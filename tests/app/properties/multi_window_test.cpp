// The multi-selection cards, the underlay boxes and the applique stages in the real
// window, in both themes. The several-object scenes go through the whole panel; the
// rows of one object are also drawn alone in a column of the panel's width, so their
// boxes can be seen whatever card holds them. Each picture's column is not one flat
// colour.
#include <algorithm>
#include <set>

#include "app/state/properties/properties_underlay.hpp"
#include "window_scenes.hpp"
#include "app/properties/cards.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/sections.hpp"

namespace props_window_test {
namespace multi_window_test {
namespace {

using design::params::Style;
using design::params::UnderlayKind;

// The scenes pick objects by index, so the order of the `add` calls matters: two satin lines at 0
// and 1, a fill with three underlay layers at 2, an applique patch at 3 and a second fill at 4.
// The default design's own objects are cleared first so that counting starts at 0.
design::Design sample() {
  design::Design d = design::Design::make_default();
  d.objects.clear();
  const auto square = [](double x, double y) {
    design::Area a;
    a.rings.push_back({design::Node::corner({x, y}), design::Node::corner({x + 20, y}),
                       design::Node::corner({x + 20, y + 20}), design::Node::corner({x, y + 20})});
    return a;
  };
  const ObjectId s1 = d.add(design::Path{{design::Node::corner({-40, -30}), design::Node::corner({0, -30})}, false},
                            Style::Satin, ThreadIndex{0});
  const ObjectId s2 = d.add(design::Path{{design::Node::corner({-40, -20}), design::Node::corner({0, -20})}, false},
                            Style::Satin, ThreadIndex{1});
  d.get(s1)->params.spacing = 0.4;
  // Unlike the first line's 0.4, so the two satins selected together have a mixed spacing.
  d.get(s2)->params.spacing = 0.5;
  const ObjectId fill = d.add(square(10, -30), Style::Tatami, ThreadIndex{2});
  d.get(fill)->params.underlay = {properties::new_layer(UnderlayKind::Center),
                                  properties::new_layer(UnderlayKind::Zigzag),
                                  properties::new_layer(UnderlayKind::Fill)};
  const ObjectId patch = d.add(square(-40, 10), Style::Applique, ThreadIndex{3});
  const ObjectId leaf = d.add(square(10, 10), Style::Tatami, ThreadIndex{1});
  // Objects 3 and 4 share a group number, which makes the "multi-group" scene a selection of one
  // whole group.
  d.get(patch)->group = 5;
  d.get(leaf)->group = 5;
  d.get(patch)->name = "Patch";
  d.get(leaf)->name = "Leaf";
  return d;
}

// How many colours the panel column holds, roughly: one flat colour is an empty panel.
std::size_t colours_in(const Shot& s) {
  std::set<std::uint32_t> seen;
  const auto w = static_cast<float>(s.image.width);
  const auto h = static_cast<float>(s.image.height);
  // Clamped to the image before the cast, because a negative float has no valid unsigned value and
  // a panel reaching past the edge would index beyond its row of pixels. A rectangle with no width
  // gives 0 colours.
  const std::size_t x0 = static_cast<std::size_t>(std::clamp(s.panel.min_x, 0.0f, w));
  const std::size_t x1 = static_cast<std::size_t>(std::clamp(s.panel.max_x, 0.0f, w));
  const std::size_t y1 = static_cast<std::size_t>(std::clamp(s.panel.max_y, 0.0f, h));
  for (std::size_t y = 0; y < y1; y += 3) {
    for (std::size_t x = x0; x < x1; x += 3) {
      const std::size_t at = (y * s.image.width + x) * 4;
      // Red, green and blue are packed into one number, so 255, 128, 0 becomes 0xFF8000; alpha,
      // the fourth byte, is left out.
      seen.insert(static_cast<std::uint32_t>(s.image.rgba[at]) << 16 |
                  static_cast<std::uint32_t>(s.image.rgba[at + 1]) << 8 | s.image.rgba[at + 2]);
    }
  }
  return seen.size();
}

TEST(PropertiesMultiWindow, SeveralObjectsShowTheSharedCards) {
  const std::vector<Scene> scenes{
      {"multi-satins",
       [](App& app) {
         app.front.selection = {app.front.design.objects[0].id, app.front.design.objects[1].id};
       }},
      {"multi-mixed",
       [](App& app) {
         app.front.selection = {app.front.design.objects[0].id, app.front.design.objects[2].id};
       }},
      {"multi-group",
       [](App& app) {
         app.front.selection = {app.front.design.objects[3].id, app.front.design.objects[4].id};
       }},
      // One object's underlay and applique cards, as the one-object view holds them.
      {"one-underlay", [](App& app) { app.front.selection = {app.front.design.objects[2].id}; }},
      {"one-applique", [](App& app) { app.front.selection = {app.front.design.objects[3].id}; }},
  };
  const std::vector<Shot> shots = run_scenes("multi", sample(), scenes);
  // Each scene is taken once in each theme, so these five give ten shots.
  ASSERT_EQ(shots.size(), 2 * scenes.size());
  for (const Shot& s : shots) {
    if (s.name.starts_with("multi")) {
      EXPECT_GT(colours_in(s), 4u) << s.name;
    }
  }
}

// The rows alone: three underlay boxes, then the applique stages with every dependent
// row showing, in a column as wide as the panel.
class RowsAlone final : public gui::FrameApp {
 public:
  // The inner window app provides the logic and the clear colour, but its `ui` is never called, so
  // nothing but the backing and the rows is drawn. `shot` is the caller's and must outlive the
  // window.
  RowsAlone(gui::Context& ctx, bool dark, std::optional<Shot>& shot)
      : inner_(shell::create_window_app(ctx)), dark_(dark), shot_(shot) {
    // Kept as members, so every frame hands the rows the same layers and stages instead of fresh
    // ones.
    layers_ = {properties::new_layer(UnderlayKind::Center), properties::new_layer(UnderlayKind::Zigzag),
               properties::new_layer(UnderlayKind::Fill)};
    // Turned on so the rows that depend on it are drawn as well.
    applique_.frame_out = true;
  }
  void logic(gui::Context& ctx) override { inner_->logic(ctx); }
  bool persist_memory() const override { return false; }
  gui::ClearColor clear_color(const gui::Visuals& v) const override { return inner_->clear_color(v); }
  void ui(gui::Region& root) override {
    gui::Context& ctx = root.ctx();
    ++frame_;
    if (frame_ == 1)
      zui::look::app::set_appearance(ctx, dark_ ? zui::look::Appearance::Dark : zui::look::Appearance::Light);
    zui::look::app::sync(ctx);
    const gui::Rect all = root.available();
    // The column is 320 wide, from 12 to 332, with a margin of 12 at the left and top. The backing
    // below runs 12 past its right edge, to 344 when the area starts at 0, so the side margins
    // match.
    const gui::Rect column{{all.min.x + 12, all.min.y + 12}, {all.min.x + 332, all.max.y}};
    {
      // The side panel's own colour behind the column, as the window paints it.
      gui::shape::Rect back;
      back.rect = {all.min, {column.max.x + 12, all.max.y}};
      back.fill = zorl::theme::Tokens::get().panel;
      // Painted before the rows are added, since later shapes cover earlier ones.
      root.painter().add(back);
      auto col = root.child_at(column, gui::Layout::down(), "rows");
      (void)properties::underlay_rows(*col, layers_, false, true);
      zui::sections::add_space(*col, 12.0f);
      (void)properties::applique_rows(*col, applique_, false);
    }
    if (frame_ == 12) ctx.request_screenshot();
    if (ctx.screenshot() && !shot_) {
      // The column's rectangle goes into the shot as its panel, so `colours_in` samples the rows
      // and not the empty window beside them.
      shot_ = Shot{"rows-alone", *ctx.screenshot(), {column.min.x, column.min.y, column.max.x, column.max.y}};
      ctx.send_viewport(close_);
    }
    // Gives up after 60 frames, so a missing picture leaves `shot` empty and fails the test
    // instead of hanging it.
    if (frame_ > 60) ctx.send_viewport(close_);
    ctx.request_repaint();
  }

 private:
  std::unique_ptr<gui::FrameApp> inner_;
  bool dark_;
  std::optional<Shot>& shot_;
  std::vector<design::params::UnderlayLayer> layers_;
  design::params::Applique applique_;
  int frame_ = 0;
  const gui::ViewportCommand close_ = gui::viewport::Close{};
};

TEST(PropertiesMultiWindow, TheUnderlayBoxesAndAppliqueStagesAlone) {
  for (const bool dark : {false, true}) {
    const auto data = shell::window_support::data_dir(std::string("rows-alone") + (dark ? "-dark" : "-light"), true);
    std::optional<Shot> shot;
    const auto status = shell::window_support::run(
        [&](gui::Context& ctx) { return std::make_unique<RowsAlone>(ctx, dark, shot); });
    EXPECT_TRUE(status) << status.error().message;
    // Stops the test when there is no picture, because `shot` is dereferenced from here on.
    ASSERT_TRUE(shot);
    const auto dir = std::filesystem::path(TAVELO_TEST_OUTPUT) / "properties-window";
    std::filesystem::create_directories(dir);
    const auto out = dir / (std::string("rows-alone-") + (dark ? "dark" : "light") + ".png");
    // The last argument is the length of a row in bytes, four for each pixel; stb returns 0 when
    // writing fails.
    EXPECT_NE(stbi_write_png(out.c_str(), static_cast<int>(shot->image.width), static_cast<int>(shot->image.height), 4,
                             shot->image.rgba.data(), static_cast<int>(shot->image.width) * 4),
              0);
    EXPECT_GT(colours_in(*shot), 4u);
    std::filesystem::remove_all(data);
  }
}

}  // namespace
}  // namespace multi_window_test
}  // namespace props_window_test
