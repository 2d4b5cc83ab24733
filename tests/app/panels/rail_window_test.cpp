// The tool rail in the real window, roomy in a tall window and compact in a short one, in
// both themes: the buttons' sizes and the panel's room for them, the lit tool, and a
// picture of each (test-output/rail-window/, the rail cut out beside the whole window).
// The short window leaves the compact rail its largest buttons under a one-line options bar.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../shell/window_support.hpp"
#include "app/shell/frame.hpp"
#include "app/state/panels/rail_model.hpp"
#include "samples/fixtures.hpp"
#include "zorl/ui/look.hpp"

namespace rail_window_test {
namespace {

namespace gui = zorl::gui;
namespace zui = zorl::ui;
using namespace tavelo;
using namespace tavelo::app;

// What one run saw: the picture and the rail buttons' rectangles, in rail order.
struct Seen {
  gui::ColorImage image;
  std::vector<gui::Rect> buttons;
};

// The window with a sample in a tab and the Fill tool in use; after the layout settles, a
// screenshot and the rail buttons' places as agents read them.
class RailShot final : public gui::FrameApp {
 public:
  RailShot(gui::Context& ctx, bool dark, std::optional<Seen>& seen)
      : inner_(shell::create_window_app(ctx)), dark_(dark), seen_(seen) {}
  void logic(gui::Context& ctx) override { inner_->logic(ctx); }
  void raw_input_hook(gui::Context& ctx, gui::RawInput& raw) override { inner_->raw_input_hook(ctx, raw); }
  bool persist_memory() const override { return false; }
  gui::ClearColor clear_color(const gui::Visuals& v) const override { return inner_->clear_color(v); }
  void ui(gui::Region& root) override {
    gui::Context& ctx = root.ctx();
    auto& window = static_cast<shell::WindowApp&>(*inner_);
    App& app = window.app();
    ++frame_;
    if (frame_ == 1) {
      ctx.set_accessibility(true);
      zui::look::app::set_appearance(ctx, dark_ ? zui::look::Appearance::Dark : zui::look::Appearance::Light);
      app.show_in_tab(samples::sampler(), std::nullopt, window.host());
    }
    if (frame_ == 6) app.tool = Tool::Fill;
    window.ui(root);
    if (frame_ == 20) ctx.request_screenshot();
    if (ctx.screenshot() && !seen_) {
      Seen s{*ctx.screenshot(), {}};
      for (const rail::Row& row : rail::rows()) {
        for (const gui::AccessNode& n : ctx.last_access_tree().nodes) {
          if (n.label == rail::name(row) && n.clickable && n.bounds) {
            s.buttons.push_back(*n.bounds);
            break;
          }
        }
      }
      seen_ = std::move(s);
      ctx.send_viewport(close_);
    }
    if (frame_ > 80) ctx.send_viewport(close_);
    ctx.request_repaint();
  }

 private:
  std::unique_ptr<gui::FrameApp> inner_;
  bool dark_;
  std::optional<Seen>& seen_;
  int frame_ = 0;
  const gui::ViewportCommand close_ = gui::viewport::Close{};
};

// One run of the window at `size` ("WIDTHxHEIGHT"); the picture goes to `name`.png and the
// rail's strip to `name`-rail.png.
std::optional<Seen> run_at(const std::string& size, bool dark, const std::string& name) {
  const auto data = shell::window_support::data_dir("rail-" + name, true);
  std::optional<Seen> seen;
  shell::Launch launch;
  launch.window_size = size;
  gui::WindowOptions options = shell::window_options(launch, std::nullopt);
  options.persistence_file.reset();
  const auto status = gui::WindowHost(options).run(
      [&](gui::Context& ctx) { return std::make_unique<RailShot>(ctx, dark, seen); });
  EXPECT_TRUE(status) << status.error().message;
  std::filesystem::remove_all(data);
  if (!seen) return seen;
  const auto dir = std::filesystem::path(TAVELO_TEST_OUTPUT) / "rail-window";
  std::filesystem::create_directories(dir);
  const gui::ColorImage& img = seen->image;
  EXPECT_NE(stbi_write_png((dir / (name + ".png")).c_str(), static_cast<int>(img.width), static_cast<int>(img.height),
                           4, img.rgba.data(), static_cast<int>(img.width) * 4),
            0);
  // The rail's strip, 100 points from the left edge, at the picture's scale.
  const std::size_t strip = std::min<std::size_t>(img.width, 100 * img.width / 1440);
  EXPECT_NE(stbi_write_png((dir / (name + "-rail.png")).c_str(), static_cast<int>(strip),
                           static_cast<int>(img.height), 4, img.rgba.data(), static_cast<int>(img.width) * 4),
            0);
  return seen;
}

TEST(RailWindow, RoomyInATallWindowCompactInAShortOne) {
  struct Case {
    const char* size;
    const char* name;
    float button;
  };
  for (const bool dark : {false, true}) {
    for (const Case c : {Case{"1440x980", "roomy", 46.0f}, Case{"1440x720", "compact", 34.0f}}) {
      const std::string name = std::string(c.name) + (dark ? "-dark" : "-light");
      const std::optional<Seen> seen = run_at(c.size, dark, name);
      ASSERT_TRUE(seen.has_value()) << name;
      ASSERT_EQ(seen->buttons.size(), rail::row_count) << name;
      for (const gui::Rect& b : seen->buttons) {
        EXPECT_NEAR(b.height(), c.button, 0.01) << name;
        // The panel leaves every button the width of a roomy one.
        EXPECT_GE(b.width(), 46.0f) << name;
      }
      // The rows stand one under another in rail order, the group gaps included.
      for (std::size_t i = 1; i < seen->buttons.size(); ++i) {
        EXPECT_GT(seen->buttons[i].min.y, seen->buttons[i - 1].min.y) << name << " row " << i;
      }
    }
  }
}

}  // namespace
}  // namespace rail_window_test
