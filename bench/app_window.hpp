// What the window-state benchmarks share: the product's look in a toolkit context, and the
// window's state on an empty library with set-up done, no sheet open and commands dropped,
// so that a frame draws only what the benchmark puts in front of it.
#pragma once

#include <memory>
#include <string_view>

#include "app/shell/frame.hpp"
#include "image/image.hpp"
#include "product/tavelo.hpp"
#include "themes/themes.hpp"
#include "ui/look.hpp"
#include "ui/theme.hpp"
#include "ui/ui.hpp"
#include "zorl/gui/context.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/look/icons/base.hpp"
#include "zorl/ui/look.hpp"

namespace bench_app {

inline void install_look(zorl::gui::Context& ctx) {
  tavelo::ui::kit::look::register_hooks();
  zorl::ui::look::install_product(ctx, tavelo::product(), tavelo::classic_themes(), zorl::look::icons::base::SET);
  zorl::ui::look::install_classic(ctx, tavelo::ui::kit::look::themes(), &tavelo::ui::theme::style);
}

inline std::unique_ptr<tavelo::app::shell::WindowApp> quiet_window(zorl::gui::Context& ctx) {
  using namespace tavelo::app;
  auto window = std::make_unique<shell::WindowApp>(
      ctx, [](Host& host) { return App::with_library(host, tavelo::production::Library{}); });
  App& app = window->app();
  app.library.setup_done = true;
  app.sheet = SheetKind::None;
  app.run_command = [](App&, std::string_view) {};
  return window;
}

// The picture at `path` resampled to 1000 x 1000 (empty when it cannot be read), decoded
// once for the whole run: the benchmarks' large artwork.
inline const tavelo::image::RgbaImage& artwork_1000(const char* path) {
  static const tavelo::image::RgbaImage art = [path] {
    auto read = tavelo::image::read_file(path);
    if (!read) return tavelo::image::RgbaImage{};
    return tavelo::image::resize(*read, 1000, 1000, tavelo::image::Filter::CatmullRom);
  }();
  return art;
}

// The quiet window in a headless toolkit context, one frame at a time.
struct Window {
  zorl::gui::FrameDriver driver;
  std::unique_ptr<tavelo::app::shell::WindowApp> window;
  Window() {
    install_look(driver.ctx());
    window = quiet_window(driver.ctx());
  }
  void frame() {
    driver.frame([&](zorl::gui::Region& root) { window->frame_ui(root); });
  }
};

}  // namespace bench_app
