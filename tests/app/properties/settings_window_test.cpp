// The stitch settings rows in the real window, in both themes: a tatami fill with a
// spacing gradient blending into a second thread, a motif fill and a curved fill
// without its guide. Once through the
// panel's own one-object view, and once drawn straight into the panel's column over a
// working copy, so the rows can be looked at whatever else the panel shows.
#include <stb_image_write.h>

#include <algorithm>
#include <set>

#include "app/properties/cards.hpp"
#include "app/state/properties/properties_settings.hpp"
#include "ui/widgets.hpp"
#include "window_scenes.hpp"

namespace props_window_test {
namespace settings_window_test {
namespace {

using design::params::MotifKind;
using design::params::Params;
using design::params::Style;

// Builds the design both tests use: two 20×20 squares side by side, spanning x from -30 to -10 and
// from 10 to 30. The order is fixed, since callers index it: objects[0] is the tatami fill,
// objects[1] the motif fill. There is no guided fill here, so the test that needs one makes its
// own params.
design::Design fills() {
  design::Design d = design::Design::make_default();
  d.objects.clear();
  d.threads = {design::Thread::make("Navy", {20, 40, 110}), design::Thread::make("Gold", {230, 180, 40}),
               design::Thread::make("Rose", {210, 90, 120})};
  for (int i = 0; i < 2; ++i) {
    const double x = -30.0 + 40.0 * i;
    design::Area a;
    a.rings.push_back({design::Node::corner({x, -10}), design::Node::corner({x + 20, -10}),
                       design::Node::corner({x + 20, 10}), design::Node::corner({x, 10})});
    d.add(std::move(a), i == 0 ? Style::Tatami : Style::Motif, ThreadIndex{0});
  }
  // Taken once both objects are in, so no later add can move what the reference points to.
  Params& tatami = d.objects[0].params;
  properties::set_gradient(tatami, true);
  properties::set_blend(tatami, true, d.threads.size());
  d.objects[1].params.motif = MotifKind::Diamond;
  return d;
}

// How many different colours the picture has inside the rectangle (in pixels).
std::size_t colours_in(const gui::ColorImage& image, const Rect& r) {
  // Each colour is packed into 24 bits with alpha left out, so (20, 40, 110) becomes 0x14286E and
  // the set counts it once.
  std::set<std::uint32_t> seen;
  // Negative edges are raised to zero before the cast, because converting a negative float to an
  // unsigned type is undefined. The far edges are also cut to the image, which keeps the index
  // below within the pixels; an empty rectangle runs no loop and gives 0.
  const auto x0 = static_cast<std::size_t>(std::max(r.min_x, 0.0f));
  const auto y0 = static_cast<std::size_t>(std::max(r.min_y, 0.0f));
  const std::size_t width = static_cast<std::size_t>(image.width);
  const auto x1 = std::min(static_cast<std::size_t>(std::max(r.max_x, 0.0f)), width);
  const auto y1 = std::min(static_cast<std::size_t>(std::max(r.max_y, 0.0f)), static_cast<std::size_t>(image.height));
  // Every second pixel in both directions is enough for a rough count and reads a quarter of them.
  for (std::size_t y = y0; y < y1; y += 2) {
    for (std::size_t x = x0; x < x1; x += 2) {
      const std::size_t at = (y * width + x) * 4;
      seen.insert(static_cast<std::uint32_t>(image.rgba[at]) << 16 | static_cast<std::uint32_t>(image.rgba[at + 1]) << 8 |
                  image.rgba[at + 2]);
    }
  }
  return seen.size();
}

TEST(SettingsWindow, FillCardsInTheOneObjectView) {
  const std::vector<Scene> scenes{
      {"settings-tatami-gradient", [](App& app) { app.front.selection = {app.front.design.objects[0].id}; }},
      {"settings-motif", [](App& app) { app.front.selection = {app.front.design.objects[1].id}; }},
  };
  const std::vector<Shot> shots = run_scenes("settings", fills(), scenes);
  // Two scenes, each in two themes.
  ASSERT_EQ(shots.size(), 4u);
  for (const Shot& s : shots) EXPECT_GT(s.panel.max_x - s.panel.min_x, 100.0f) << s.name;
}

// The real window with the settings card of one working copy drawn over the panel's
// column after the window's own frame; a screenshot once it has settled.
class RowsOver final : public gui::FrameApp {
 public:
  // The style and params are copied in, but shot and panel stay the caller's: they are written
  // while the window runs and read after the app is gone, so they must outlive it.
  RowsOver(gui::Context& ctx, Style style, Params params, bool dark, std::optional<gui::ColorImage>& shot,
           Rect& panel)
      : inner_(shell::create_window_app(ctx)), style_(style), params_(std::move(params)), dark_(dark), shot_(shot),
        panel_(panel) {}
  void logic(gui::Context& ctx) override { inner_->logic(ctx); }
  void raw_input_hook(gui::Context& ctx, gui::RawInput& raw) override { inner_->raw_input_hook(ctx, raw); }
  bool persist_memory() const override { return false; }
  gui::ClearColor clear_color(const gui::Visuals& v) const override { return inner_->clear_color(v); }
  void ui(gui::Region& root) override {
    gui::Context& ctx = root.ctx();
    // The cast is unchecked and relies on create_window_app handing back a WindowApp.
    auto& window = static_cast<shell::WindowApp&>(*inner_);
    App& app = window.app();
    ++frame_;
    // The theme and document are set before the window's first own frame, so everything drawn
    // later already uses them.
    if (frame_ == 1) {
      zui::look::app::set_appearance(ctx, dark_ ? zui::look::Appearance::Dark : zui::look::Appearance::Light);
      app.show_in_tab(fills(), std::nullopt, window.host());
    }
    window.ui(root);
    // Drawn after window.ui, so the card lands on top of the panel and canvas_rect is read after
    // the window's pass. By the screenshot request in frame 20 it has been drawn 18 times.
    if (frame_ >= 3) draw_card(root, app);
    if (frame_ == 20) ctx.request_screenshot();
    // The picture arrives in some frame after the request; only the first is kept, and it ends the
    // run.
    if (ctx.screenshot() && !shot_) {
      shot_ = *ctx.screenshot();
      ctx.send_viewport(close_);
    }
    // Gives up from frame 81 if no picture came, so the run ends with shot empty and the test
    // fails instead of hanging.
    if (frame_ > 80) ctx.send_viewport(close_);
    // An idle window draws no frames, and without them the count above would stall before the
    // screenshot.
    ctx.request_repaint();
  }

 private:
  void draw_card(gui::Region& root, App& app) {
    // The column starts at the canvas's right edge: with max_x 900 and props_width 300 it spans
    // 900 to 1200. Stored every frame, so the test measures the latest layout.
    panel_ = Rect{app.canvas_rect.max_x, app.canvas_rect.min_y, app.canvas_rect.max_x + app.props_width,
                  app.canvas_rect.max_y};
    const gui::Rect column{{panel_.min_x, panel_.min_y}, {panel_.max_x, panel_.max_y}};
    // Covers what the panel itself drew there, so the colours counted later come from the card.
    root.painter().rect_filled(column, {}, root.style().visuals.panel_fill);
    const gui::Rect inset{{column.min.x + 10.0f, column.min.y + 10.0f}, {column.max.x - 10.0f, column.max.y}};
    auto inner = root.child_at(inset, gui::Layout::down(), "settings_rows_over");
    const bool inches = false;
    const std::string summary = properties::settings_summary(style_, params_, inches);
    (void)tavelo::ui::widgets::card_showing(*inner, "card_stitch", "Stitch settings", summary, true,
                                            [&](gui::Region& body) {
                                              properties::Mixed touched;
                                              // The rows work on params_, not on the document's
                                              // object, but take their threads from the open
                                              // document, which is why frame 1 loads fills().
                                              return properties::settings_rows(
                                                  body, style_, false, properties::DirectionMode::Angle, params_,
                                                  app.front.design.threads, inches, {}, touched, std::nullopt,
                                                  std::nullopt);
                                            });
  }

  std::unique_ptr<gui::FrameApp> inner_;
  Style style_;
  Params params_;
  bool dark_;
  std::optional<gui::ColorImage>& shot_;
  Rect& panel_;
  int frame_ = 0;
  const gui::ViewportCommand close_ = gui::viewport::Close{};
};

TEST(SettingsWindow, RowsDrawnInThePanelColumn) {
  const design::Design d = fills();
  struct Case {
    std::string name;
    Style style;
    Params params;
  };
  // Three cases in two themes make six window runs.
  const Case cases[] = {
      {"settings-rows-tatami-gradient", Style::Tatami, d.objects[0].params},
      {"settings-rows-motif", Style::Motif, d.objects[1].params},
      {"settings-rows-guided", Style::Guided, Params::for_style(Style::Guided)},
  };
  for (const Case& c : cases) {
    for (const bool dark : {false, true}) {
      const std::string name = c.name + (dark ? "-dark" : "-light");
      const auto data = shell::window_support::data_dir(name, true);
      // Must start empty for each run, since RowsOver stores a picture only while it holds none.
      std::optional<gui::ColorImage> shot;
      Rect panel{};
      const auto status = shell::window_support::run([&](gui::Context& ctx) {
        return std::make_unique<RowsOver>(ctx, c.style, c.params, dark, shot, panel);
      });
      EXPECT_TRUE(status) << status.error().message;
      // Stops the test here, because the lines below dereference shot.
      ASSERT_TRUE(shot) << name;
      const auto dir = std::filesystem::path(TAVELO_TEST_OUTPUT) / "properties-window";
      // stbi_write_png does not create missing directories.
      std::filesystem::create_directories(dir);
      const auto out = dir / (name + ".png");
      // Returns 0 on failure. Pixels are four bytes each with no padding, so a row's stride is
      // width * 4.
      EXPECT_NE(stbi_write_png(out.c_str(), static_cast<int>(shot->width), static_cast<int>(shot->height), 4,
                               shot->rgba.data(), static_cast<int>(shot->width) * 4),
                0);
      // Labels, fields, sliders and swatches: far more than a flat column's few colours.
      EXPECT_GT(colours_in(*shot, panel), 20u) << name;
      std::filesystem::remove_all(data);
    }
  }
}

}  // namespace
}  // namespace settings_window_test
}  // namespace props_window_test
