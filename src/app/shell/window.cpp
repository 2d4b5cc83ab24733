#include "app/shell/window.hpp"

#include <filesystem>
#include <memory>

#include "app/shell/frame.hpp"
#include "app/state/core/app.hpp"
#include "cli/startup.hpp"
#include "product/tavelo.hpp"
#include "production/library.hpp"
#include "ui/ui.hpp"

namespace tavelo::app::shell {

namespace gui = zorl::gui;

zorl::gui::WindowOptions window_options(const Launch& launch, std::optional<bool> system_title_bar) {
  const WindowDescription d =
      window_description(parse_window_size(launch.window_size), system_title_bar, launch.background);
  gui::WindowOptions o;
  o.title = d.title;
  o.inner_size = {d.inner.width, d.inner.height};
  o.min_inner_size = {d.min_inner.width, d.min_inner.height};
  o.icon = ui::kit::look::app_icon();
  o.decorated = d.decorations;
  o.take_focus = d.active;
  if (const auto path = persistence_path(launch.data_dir, window_state_file)) o.persistence_file = *path;
  return o;
}

std::unique_ptr<gui::FrameApp> create_window_app(gui::Context& ctx) {
  ui::theme::install(ctx);
  return std::make_unique<WindowApp>(ctx, [](Host& host) { return App::create(host); });
}

zorl::core::Status run_window(const Launch& launch) {
  ui::theme::register_hooks();
  // Resolved once, so the folder exists before anything is written into it.
  (void)product().data_dir();
  std::vector<std::filesystem::path> files(launch.files.begin(), launch.files.end());
  before_launch(files);
  // Only this run of the window may check for updates; tests and headless runs never do.
  updates_go_online_this_run();
  // The library is read here only for the window's decorations; the state loads its own.
  const std::optional<bool> system_title_bar = load_library().layout_system_title_bar;
  return gui::WindowHost(window_options(launch, system_title_bar)).run(&create_window_app);
}

}  // namespace tavelo::app::shell
