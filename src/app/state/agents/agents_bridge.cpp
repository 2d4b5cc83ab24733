// The bridge the window's state owns and the agents' step of the frame: the preference
// and the wait reason handed over, the queued requests served, and the window's open
// sheet, Preferences and palette put back when an agent's command changed them, so a
// command an agent runs never leaves a window open in front of the person.
#include "app/state/agents/agents_bridge.hpp"

#include <fmt/format.h>

#include "app/state/agents/agents.hpp"
#include "app/state/commands/command_table.hpp"

namespace tavelo::app {

namespace {
namespace agents_bridge_detail {

class WindowBridge final : public AgentBridge {
 public:
  WindowBridge(const zorl::product::Product& product, const commands::Table& registry)
      : bridge_(product, agents::config()), registry_(registry) {}
  void set_enabled(bool on) override { bridge_.set_enabled(on); }
  void wait_because(std::optional<std::string_view> reason) override { bridge_.wait_because(reason); }
  void frame(bridge_api::Port& port, App& app) override { bridge_.frame(port, app, registry_); }
  bool errands(bridge_api::Port& port, App& app) override { return bridge_.errands(port, app, registry_); }
  void stop(std::string_view why) override { bridge_.stop(why); }
  bridge_api::Facts facts() const override { return bridge_.facts(); }

 private:
  bridge_api::Bridge<App> bridge_;
  const commands::Table& registry_;
};

}  // namespace agents_bridge_detail
}  // namespace

namespace agents {

zorl::control::server::Config config() {
  zorl::control::server::Config c;
  c.reply_wait = zorl::control::server::Millis{60'000};
  c.run_wait = zorl::control::server::Millis{600'000};
  c.token_wait = zorl::control::server::Millis{5'000};
  c.port = 27920;
  c.port_from_env = false;
  return c;
}

std::unique_ptr<AgentBridge> bridge(const zorl::product::Product& product) {
  return bridge(product, commands::registry());
}

std::unique_ptr<AgentBridge> bridge(const zorl::product::Product& product, const commands::Table& registry) {
  return std::make_unique<agents_bridge_detail::WindowBridge>(product, registry);
}

std::optional<std::string> wait_reason(const App& app, bool toolkit_dragging) {
  const std::string_view name = app.product != nullptr ? app.product->name : std::string_view("Tavelo");
  if (app.sheet == SheetKind::Preferences || app.prefs.open) return fmt::format("Preferences is open in {}'s window", name);
  if (app.sheet != SheetKind::None || app.command_search_open) return fmt::format("a sheet is open in {}'s window", name);
  if (toolkit_dragging || app.front.drag) return fmt::format("something is being dragged in {}'s window", name);
  for (std::size_t p = 0; p < app.tab_count(); ++p) {
    if (const Doc* doc = app.doc_at(p); doc != nullptr && doc->job) return std::string("artwork is being digitized");
  }
  // A large design opens on a worker into a tab that holds nothing yet: a command now
  // would act on that empty stand-in.
  for (std::size_t p = 0; p < app.tab_count(); ++p) {
    if (const Doc* doc = app.doc_at(p); doc != nullptr && doc->opening) {
      return fmt::format("{} is still being opened in {}'s window", doc->file_name(), name);
    }
  }
  return std::nullopt;
}

}  // namespace agents

bool agent_errands(App& app, bridge_api::Port& port) {
  if (!app.bridge) return false;
  return app.bridge->errands(port, app);
}

void serve_agents(App& app, bridge_api::Port& port, bool toolkit_dragging) {
  if (!app.bridge) return;
  app.bridge->set_enabled(app.library.agents_enabled.value_or(false));
  const std::optional<std::string> reason = agents::wait_reason(app, toolkit_dragging);
  app.bridge->wait_because(reason ? std::optional<std::string_view>(*reason) : std::nullopt);

  const SheetKind sheet_before = app.sheet;
  const SheetKind opened_before = app.sheet_opened_at;
  const prefs::WindowState prefs_before_frame = app.prefs;
  const bool palette_before = app.command_search_open;
  app.bridge->frame(port, app);
  if (app.sheet != sheet_before || app.prefs.open != prefs_before_frame.open || app.command_search_open != palette_before) {
    app.sheet = sheet_before;
    app.sheet_opened_at = opened_before;
    app.prefs = prefs_before_frame;
    app.command_search_open = palette_before;
  }
}

}  // namespace tavelo::app
