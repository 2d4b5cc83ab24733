// The application as the toolkit's hosts run it: the frame's hooks in their slots and the
// frame loop, its steps in a fixed order, with the sheet host and the toasts.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "app/dialogs/sheet.hpp"
#include "app/panels/panels.hpp"
#include "app/shell/agents_port.hpp"
#include "app/shell/gui_host.hpp"
#include "app/state/core/app.hpp"
#include "zorl/commands/menu.hpp"
#include "zorl/gui/app.hpp"
#include "zorl/ui/command_palette.hpp"
#include "zorl/ui/panel.hpp"

namespace tavelo::app::shell {

// Factor of the card width a sheet window takes: 3.25, 2.75, 2.25 or 1.75 by kind; the
// auto-digitize sheet is wider once the front document has artwork.
float sheet_width_factor(SheetKind kind, bool artwork);

using dialogs::SheetBody;
using SheetBodies = std::map<SheetKind, SheetBody>;

// The frame's steps by name, in the order one frame ran them; tests give a list to fill.
using FrameLog = std::vector<std::string_view>;

class WindowApp final : public zorl::gui::FrameApp {
 public:
  using Make = std::function<App(Host&)>;
  // Builds the state on the window's port to `ctx`; `make` is the state's creation.
  WindowApp(zorl::gui::Context& ctx, const Make& make);

  App& app() { return app_; }
  GuiHost& host() { return host_; }
  ToolkitPort& agents_port() { return agents_port_; }
  SheetBodies& sheets() { return sheets_; }
  void set_log(FrameLog* log) { log_ = log; }

  void logic(zorl::gui::Context& ctx) override;
  void ui(zorl::gui::Region& root) override;
  void save(zorl::gui::Memory& /*memory*/) override {}
  void on_exit() override;
  double auto_save_interval() const override { return 30.0; }
  // (8, 8, 8, 180) of 255, whatever the visuals.
  zorl::gui::ClearColor clear_color(const zorl::gui::Visuals& visuals) const override;
  bool persist_memory() const override { return true; }
  bool errands(zorl::gui::Context& ctx) override;
  void memory_set_aside(const std::filesystem::path& file, const std::optional<std::filesystem::path>& kept,
                        const std::string& why) override;
  void raw_input_hook(zorl::gui::Context& ctx, zorl::gui::RawInput& raw) override;

  // One frame of the loop on the window's root region.
  void frame_ui(zorl::gui::Region& root);

 private:
  void step(std::string_view name);
  void dialogs(zorl::gui::Region& root);
  void confirm_discard(zorl::gui::Region& root, std::optional<float> top);
  void paint_toasts(zorl::gui::Region& root);
  void command_palette(zorl::gui::Context& ctx);
  void end_of_frame();

  GuiHost host_;
  ToolkitPort agents_port_;
  App app_;
  SheetBodies sheets_;
  FrameLog* log_ = nullptr;
  panels::AppBarMemory bar_;  // the app bar's menus as last shown and the rows picked there
  zorl::ui::command_palette::CommandSearch search_;     // the command palette
  std::vector<std::uint64_t> docs_;  // the documents open at the end of the last frame
};

}  // namespace tavelo::app::shell
