// The Select tool's geometry fields in the real window, in both themes: a plain selection,
// a whole array and a linked offset, each with the fields agents read and a picture of the
// window and of its options bar (test-output/geometry-window/).
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../shell/window_support.hpp"
#include "app/shell/frame.hpp"
#include "samples/fixtures.hpp"
#include "zorl/ui/look.hpp"

namespace geometry_window_test {
namespace geometry_fields_window_test {
namespace {

namespace gui = zorl::gui;
namespace zui = zorl::ui;
using namespace tavelo;
using namespace tavelo::app;

// Picks what stage() selects. Plain has no branch of its own there: it keeps the first object
// selected and adds nothing.
enum class Scene : std::uint8_t { Plain, Array, Offset };

struct Seen {
  gui::ColorImage image;
  std::vector<std::string> labels;  // of the nodes with a place on the screen
  // Stays empty when no spin button labelled X has bounds, which is what the offset scene expects.
  std::optional<gui::Rect> x_field;
  std::optional<gui::Rect> bar;  // the row's place: the summary's or the offset distance's
};

// Puts the scene's selection into the front design.
void stage(App& app, Scene scene) {
  app.tool = Tool::Select;
  design::Design& d = app.front.design;
  // Copied by value, since the push_back in the offset branch may move the objects. The design
  // must hold at least one object here.
  const ObjectId first = d.objects.front().id;
  app.front.selection = {first};
  if (scene == Scene::Array) {
    design::ArrayRec a;
    a.id = ObjectId{d.next_id.value++};
    a.members = {first};
    // Gives the offsets (0, 0), (0, 150), (0, 300) and (0, 450). With copy 1 skipped, three
    // remain, hence the "Array of 3" the test looks for.
    for (int k = 0; k < 4; ++k) a.offsets.emplace_back(0, 150 * k);
    a.skipped = {1};
    d.arrays.push_back(a);
    // Index 2 counts the skipped copy too, so this picks the copy at (0, 300), one that is still
    // shown.
    app.front.picked_copy = std::pair{a.id, std::size_t{2}};
  }
  if (scene == Scene::Offset) {
    // A linked offset of the first object, made like the Offset sheet makes one.
    design::EmbObject copy = d.objects.front().clone();
    copy.id = ObjectId{d.next_id.value++};
    copy.name = "Outline offset";
    design::OffsetLink link;
    link.source = first;
    link.distance = 1.5;
    copy.link = link;
    copy.invalidate();
    d.objects.push_back(copy);
    // Selects the new copy instead of its source, because the link and its distance belong to the
    // copy.
    app.front.selection = {copy.id};
    app.mark_changed();
  }
}

// Wraps the real window app and drives it by frame number: set up on frame 1, stage on 6, ask for
// the picture on 24, then record what is on the screen and close. The other calls go straight
// through to the wrapped app.
class GeometryShot final : public gui::FrameApp {
 public:
  GeometryShot(gui::Context& ctx, bool dark, Scene scene, std::optional<Seen>& seen)
      : inner_(shell::create_window_app(ctx)), dark_(dark), scene_(scene), seen_(seen) {}
  void logic(gui::Context& ctx) override { inner_->logic(ctx); }
  void raw_input_hook(gui::Context& ctx, gui::RawInput& raw) override { inner_->raw_input_hook(ctx, raw); }
  bool persist_memory() const override { return false; }
  gui::ClearColor clear_color(const gui::Visuals& v) const override { return inner_->clear_color(v); }
  void ui(gui::Region& root) override {
    gui::Context& ctx = root.ctx();
    // An unchecked cast: it holds only as long as create_window_app makes a shell::WindowApp.
    auto& window = static_cast<shell::WindowApp&>(*inner_);
    App& app = window.app();
    ++frame_;
    if (frame_ == 1) {
      ctx.set_accessibility(true);
      zui::look::app::set_appearance(ctx, dark_ ? zui::look::Appearance::Dark : zui::look::Appearance::Light);
      app.show_in_tab(samples::sampler(), std::nullopt, window.host());
    }
    // Staged before window.ui, so this same frame already draws the new selection. The five frames
    // before it show the sample design alone.
    if (frame_ == 6) stage(app, scene_);
    window.ui(root);
    if (frame_ == 24) ctx.request_screenshot();
    // The check on seen_ keeps the first picture, so frames drawn while the window closes can't
    // replace it.
    if (ctx.screenshot() && !seen_) {
      Seen s{*ctx.screenshot(), {}, std::nullopt, std::nullopt};
      for (const gui::AccessNode& n : ctx.last_access_tree().nodes) {
        if (!n.bounds) continue;
        s.labels.push_back(n.label);
        if (n.label == "X" && n.role == gui::Role::SpinButton) s.x_field = n.bounds;
        // The offset scene is found by its distance field, the other two by their "Align to"
        // label. If several nodes match, the last one wins.
        if ((n.label == "Offset distance" && n.role == gui::Role::SpinButton) || n.label == "Align to") {
          s.bar = n.bounds;
        }
      }
      seen_ = std::move(s);
      ctx.send_viewport(close_);
    }
    // Ends the run when no picture ever comes. seen_ is then still empty, and the test fails at
    // its ASSERT instead of hanging.
    if (frame_ > 90) ctx.send_viewport(close_);
    // The steps above count frames and nothing feeds input, so each frame has to ask for the next.
    ctx.request_repaint();
  }

 private:
  std::unique_ptr<gui::FrameApp> inner_;
  bool dark_;
  Scene scene_;
  std::optional<Seen>& seen_;
  int frame_ = 0;
  const gui::ViewportCommand close_ = gui::viewport::Close{};
};

// Runs one window to its close and returns what it saw, or nothing if no picture came. `name`
// keeps the data folder and the pictures of each run apart.
std::optional<Seen> run(bool dark, Scene scene, const std::string& name) {
  const auto data = shell::window_support::data_dir("geometry-" + name, true);
  std::optional<Seen> seen;
  shell::Launch launch;
  // The scale below divides by this same width of 1600; change both together.
  launch.window_size = "1600x900";
  gui::WindowOptions options = shell::window_options(launch, std::nullopt);
  options.persistence_file.reset();
  const auto status = gui::WindowHost(options).run(
      [&](gui::Context& ctx) { return std::make_unique<GeometryShot>(ctx, dark, scene, seen); });
  EXPECT_TRUE(status) << status.error().message;
  std::filesystem::remove_all(data);
  if (!seen) return seen;
  const auto dir = std::filesystem::path(TAVELO_TEST_OUTPUT) / "geometry-window";
  std::filesystem::create_directories(dir);
  const gui::ColorImage& img = seen->image;
  EXPECT_NE(stbi_write_png((dir / (name + ".png")).c_str(), static_cast<int>(img.width), static_cast<int>(img.height),
                           4, img.rgba.data(), static_cast<int>(img.width) * 4),
            0);
  // A band of the picture round the row, at the picture's scale.
  EXPECT_TRUE(seen->bar) << name;
  // The EXPECT above doesn't stop the function, so the missing row has to be caught again before
  // it is read.
  if (seen->bar) {
    const float scale = static_cast<float>(img.width) / 1600.0f;
    // For a picture 3200 wide the scale is 2: a row from y 100 to 124 has its middle at 224, half
    // is 80, and the band starts at 144 and is 160 rows high.
    const auto mid = static_cast<std::size_t>(std::max(0.0f, (seen->bar->min.y + seen->bar->max.y) * 0.5f * scale));
    const std::size_t half = static_cast<std::size_t>(40.0f * scale);
    // The values are unsigned, so a row near the top edge must not subtract below zero.
    const std::size_t top = mid > half ? mid - half : 0;
    // Cuts the band at the picture's last row, as the write below reads rows * width * 4 bytes
    // from `top` on.
    const std::size_t rows = std::min<std::size_t>(2 * half, img.height - std::min(top, img.height));
    EXPECT_NE(stbi_write_png((dir / (name + "-bar.png")).c_str(), static_cast<int>(img.width),
                             static_cast<int>(rows), 4, img.rgba.data() + top * img.width * 4,
                             static_cast<int>(img.width) * 4),
              0);
  }
  return seen;
}

bool has(const Seen& s, std::string_view label) { return std::ranges::find(s.labels, label) != s.labels.end(); }

TEST(GeometryWindow, ThreeSelectionsInBothThemes) {
  for (const bool dark : {false, true}) {
    const std::string theme = dark ? "-dark" : "-light";
    {
      const std::optional<Seen> s = run(dark, Scene::Plain, "plain" + theme);
      ASSERT_TRUE(s) << theme;
      ASSERT_TRUE(s->x_field) << theme;
      EXPECT_GT(s->x_field->width(), 20.0f);
      for (const char* label : {"Y", "W", "H", "Keep proportions", "Rotate by", "Align to", "1 object"}) {
        EXPECT_TRUE(has(*s, label)) << label << theme;
      }
    }
    {
      const std::optional<Seen> s = run(dark, Scene::Array, "array" + theme);
      ASSERT_TRUE(s) << theme;
      EXPECT_TRUE(has(*s, "\uE296 Array of 3")) << theme;
      EXPECT_TRUE(has(*s, "Skip this copy")) << theme;
      EXPECT_TRUE(has(*s, "Picked copy")) << theme;
      EXPECT_FALSE(has(*s, "W")) << theme;
    }
    {
      const std::optional<Seen> s = run(dark, Scene::Offset, "offset" + theme);
      ASSERT_TRUE(s) << theme;
      EXPECT_TRUE(has(*s, "Offset distance")) << theme;
      EXPECT_TRUE(has(*s, "Detach")) << theme;
      EXPECT_FALSE(s->x_field) << theme;
    }
  }
}

}  // namespace
}  // namespace geometry_fields_window_test
}  // namespace geometry_window_test
