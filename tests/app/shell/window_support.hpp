// What the window tests share: a data folder of their own, so no run sees another's
// settings, and one run of the real window with a scripted app that leaves the saved
// window layout alone.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "app/shell/window.hpp"
#include "ui/ui.hpp"
#include "zorl/gui_window/window.hpp"

namespace tavelo::app::shell::window_support {

// <temp>/tavelo-<name>-<pid>, made and set as the data folder, with the look's hooks in
// place; `fresh` empties what an earlier run left there. Unless `first_start`, the folder
// holds a library whose setup is done, so the window greets with no sheet.
inline std::filesystem::path data_dir(std::string_view name, bool fresh = false, bool first_start = false) {
  const auto data =
      std::filesystem::temp_directory_path() / ("tavelo-" + std::string(name) + "-" + std::to_string(::getpid()));
  if (fresh) std::filesystem::remove_all(data);
  std::filesystem::create_directories(data);
  if (!first_start && !std::filesystem::exists(data / "library.json")) {
    std::ofstream(data / "library.json") << "{\"setup_done\": true}\n";
  }
  ::setenv("TAVELO_DATA_DIR", data.c_str(), 1);
  ui::kit::look::register_hooks();
  return data;
}

// Opens the window with the app `create` makes and runs it until it closes.
inline zorl::core::Status run(const zorl::gui::AppCreator& create) {
  Launch launch;
  zorl::gui::WindowOptions options = window_options(launch, std::nullopt);
  options.persistence_file.reset();
  return zorl::gui::WindowHost(options).run(create);
}

// The real window's app inside a scripted one: the frame's logic, raw input and clear
// colour pass through, the saved window layout is left alone, and a test writes its own
// `ui` around `inner_`'s (an app that should save on closing passes `on_exit` on itself).
class AroundWindow : public zorl::gui::FrameApp {
 public:
  explicit AroundWindow(zorl::gui::Context& ctx) : inner_(create_window_app(ctx)) {}
  void logic(zorl::gui::Context& ctx) override { inner_->logic(ctx); }
  bool persist_memory() const override { return false; }
  zorl::gui::ClearColor clear_color(const zorl::gui::Visuals& v) const override { return inner_->clear_color(v); }
  void raw_input_hook(zorl::gui::Context& ctx, zorl::gui::RawInput& raw) override {
    inner_->raw_input_hook(ctx, raw);
  }

 protected:
  std::unique_ptr<zorl::gui::FrameApp> inner_;
};

}  // namespace tavelo::app::shell::window_support
