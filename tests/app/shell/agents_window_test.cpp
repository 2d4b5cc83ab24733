// Agents drive the real window on the X server scripts/with-xvfb.sh starts: the control
// server the environment forces on, an agent that connects with the token and the
// discovery file of a fresh data folder, runs a command that changes the design, is told
// the app bar's controls, takes a screenshot of the window's size, and asks for a
// command that works a machine, whose prompt then stands on screen until the window
// closes and answers it as not run; and an MCP agent bridged to the window, whose
// machine's command is answered as not run when SIGTERM ends the window.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/shell/frame.hpp"
#include "app/shell/window.hpp"
#include "app/state/agents/agents_bridge.hpp"
#include "app/state/commands/command_table.hpp"
#include "image/image.hpp"
#include "product/tavelo.hpp"
#include "window_support.hpp"
#include "zorl/control/auth.hpp"
#include "zorl/control/bridged.hpp"
#include "zorl/control/mcp.hpp"
#include "loopback_client.hpp"

namespace tavelo::app::shell {
namespace {

namespace gui = zorl::gui;
using zorl::control::testing::LoopbackClient;
using Value = zorl::core::json::Value;
using namespace std::chrono_literals;

// How often the machine's row ran.
std::atomic<int> sends{0};

// The process's table with one more row that works a machine, as agents must ask for.
commands::Table table_with_a_machine_row() {
  std::vector<commands::Table::Spec> specs(commands::registry().specs().begin(), commands::registry().specs().end());
  commands::Table::Spec send;
  send.id = "machine.send_test";
  send.label = "Send to the test machine…";
  send.help = "Sends the design to the embroidery machine on the desk.";
  send.group = "File";
  send.effect = zorl::commands::registry::Effect::Device;
  send.run_fn = [](App&, const zorl::commands::registry::Call&) -> zorl::commands::registry::Reply {
    ++sends;
    return zorl::commands::registry::Json::object();
  };
  specs.push_back(std::move(send));
  return commands::Table(std::move(specs));
}

// What the window thread saw, for the agent's thread to wait on.
struct Seen {
  std::atomic<std::size_t> objects{0};
  std::atomic<bool> edited{false};
  std::atomic<bool> close{false};
  std::atomic<int> width{0}, height{0};  // the framebuffer's, in pixels
  std::mutex lock;
  std::optional<gui::Vec2> click;  // where the person clicks next, in points
  std::atomic<bool> open_prefs{false}, close_prefs{false};  // the person opens or closes Preferences
};

class Scripted final : public gui::FrameApp {
 public:
  Scripted(gui::Context& ctx, const commands::Table& table, Seen& seen)
      : inner_(create_window_app(ctx)), table_(table), seen_(seen) {}
  void logic(gui::Context& ctx) override { inner_->logic(ctx); }
  void raw_input_hook(gui::Context& ctx, gui::RawInput& raw) override {
    inner_->raw_input_hook(ctx, raw);
    const std::lock_guard guard(seen_.lock);
    if (const auto at = std::exchange(seen_.click, std::nullopt)) {
      raw.events.emplace_back(gui::event::PointerMoved{*at});
      raw.events.emplace_back(gui::event::PointerButton{*at, gui::PointerButton::Primary, true, {}});
      raw.events.emplace_back(gui::event::PointerButton{*at, gui::PointerButton::Primary, false, {}});
    }
  }
  bool persist_memory() const override { return false; }
  gui::ClearColor clear_color(const gui::Visuals& v) const override { return inner_->clear_color(v); }
  void on_exit() override { inner_->on_exit(); }
  void ui(gui::Region& root) override {
    gui::Context& ctx = root.ctx();
    auto& window = static_cast<WindowApp&>(*inner_);
    App& app = window.app();
    if (++frame_ == 1) {
      // A design of three lines, and the bridge over the table with the machine's row.
      design::Design d = design::Design::make_default();
      d.name = "Three lines";
      for (int i = 0; i < 3; ++i) {
        const double y = 3.0 * i;
        d.add(design::Path{{design::Node::corner({0.0, y}), design::Node::corner({10.0, y})}, false},
              design::params::Style::Run, ThreadIndex{0});
      }
      app.show_in_tab(std::move(d), std::nullopt, window.host());
      app.bridge = agents::bridge(tavelo::product(), table_);
      started_ = std::chrono::steady_clock::now();
    }
    if (seen_.open_prefs.exchange(false)) app.open_preferences(window.host(), "agents");
    if (seen_.close_prefs.exchange(false)) app.prefs.open = false;
    window.ui(root);
    seen_.objects = app.front.design.objects.size();
    seen_.edited = app.front.edited;
    const gui::Rect screen = ctx.screen_rect();
    seen_.width = static_cast<int>(screen.width() * ctx.pixels_per_point() + 0.5f);
    seen_.height = static_cast<int>(screen.height() * ctx.pixels_per_point() + 0.5f);
    if (seen_.close || std::chrono::steady_clock::now() - started_ > 90s) ctx.send_viewport(close_);
    // The agent's thread only wakes the window through the server; a slow tick keeps
    // the close flag seen.
    ctx.request_repaint_after(0.1);
  }

 private:
  std::unique_ptr<gui::FrameApp> inner_;
  const commands::Table& table_;
  Seen& seen_;
  int frame_ = 0;
  std::chrono::steady_clock::time_point started_;
  const gui::ViewportCommand close_ = gui::viewport::Close{};
};

std::vector<std::uint8_t> from_base64(std::string_view text) {
  const auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  std::vector<std::uint8_t> out;
  std::uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    const int v = value(c);
    if (v < 0) continue;
    bits = (bits << 6) | static_cast<std::uint32_t>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.push_back(static_cast<std::uint8_t>((bits >> count) & 0xff));
    }
  }
  return out;
}

// One agent's connection: the token goes with its first request.
class Agent {
 public:
  Agent(std::uint16_t port, std::string token) : client_(port), token_(std::move(token)) {}
  bool connected() const { return client_.connected(); }
  void send(std::string_view method, const Value& params) {
    Value request = {{"id", ++id_}, {"method", method}, {"params", params}};
    if (!token_.empty()) request["token"] = std::exchange(token_, {});
    client_.send(request.dump() + "\n");
  }
  Value reply(std::chrono::seconds limit = 30s) { return client_.json(limit); }
  Value ask(std::string_view method, const Value& params) {
    send(method, params);
    return reply();
  }

 private:
  LoopbackClient client_;
  std::string token_;
  int id_ = 0;
};

struct Found {
  std::optional<zorl::control::auth::Discovery> discovery;
  std::string token;
};

// Waits for the window's server to write its discovery and token files.
Found wait_for_server(const std::filesystem::path& data) {
  const zorl::control::auth::Files files{data / "control"};
  const auto until = std::chrono::steady_clock::now() + 30s;
  Found out;
  while (std::chrono::steady_clock::now() < until) {
    out.discovery = zorl::control::auth::read_discovery(files);
    if (out.discovery) {
      if (auto token = zorl::control::auth::read_token(files.token(out.discovery->port))) {
        out.token = *token;
        return out;
      }
    }
    std::this_thread::sleep_for(50ms);
  }
  out.discovery.reset();
  return out;
}

TEST(AgentsWindow, AnAgentRunsDescribesPhotographsAndAsksThePerson) {
  const auto data = window_support::data_dir("agents-window", true);
  ::setenv("TAVELO_CONTROL", "1", 1);
  ::setenv("TAVELO_CONTROL_PORT", "0", 1);  // the system picks: other runs may hold 27920
  const commands::Table table = table_with_a_machine_row();
  Seen seen;

  Value ran, selected, described, shot, asked_shot, device, prompt_controls, allowed, waited, page, page_shot,
      device_late;
  std::optional<std::uint16_t> port;
  std::thread agent_thread([&] {
    const Found found = wait_for_server(data);
    if (!found.discovery) {
      seen.close = true;
      return;
    }
    port = found.discovery->port;
    Agent agent(*port, found.token);
    if (!agent.connected()) {
      seen.close = true;
      return;
    }
    selected = agent.ask("command.run", {{"id", "edit.select_all"}, {"params", nullptr}});
    ran = agent.ask("command.run", {{"id", "edit.delete"}, {"params", nullptr}});
    described = agent.ask("ui.describe", Value::object());
    shot = agent.ask("screenshot", Value::object());

    // The machine's command waits for the person on a connection of its own; the
    // picture taken meanwhile shows the prompt.
    Agent asker(*port, found.token);
    asker.send("command.run", {{"id", "machine.send_test"}, {"params", nullptr}});
    device = asker.reply(2s);  // nothing yet: the person has not answered
    std::this_thread::sleep_for(1500ms);  // past the prompt's arming second
    asked_shot = agent.ask("screenshot", Value::object());
    // The person clicks "Allow once" where the prompt put it.
    prompt_controls = agent.ask("ui.describe", Value::object());
    if (prompt_controls["ok"] == true) {
      for (const Value& c : prompt_controls["result"]["controls"]) {
        if (c["name"] != "Allow once" || c["layer"] != 1 || !c["bounds"].is_array()) continue;
        const Value& b = c["bounds"];
        const std::lock_guard guard(seen.lock);
        seen.click = gui::Vec2{(b[0].get<float>() + b[2].get<float>()) / 2, (b[1].get<float>() + b[3].get<float>()) / 2};
      }
    }
    allowed = asker.reply(30s);
    // With Preferences open on the Agents page, commands wait and reading goes on.
    seen.open_prefs = true;
    std::this_thread::sleep_for(500ms);
    waited = asker.ask("command.run", {{"id", "machine.send_test"}, {"params", nullptr}});
    page = agent.ask("ui.describe", Value::object());
    page_shot = agent.ask("screenshot", Value::object());
    seen.close_prefs = true;
    std::this_thread::sleep_for(500ms);
    // Asked again, and the window closes before the person answers.
    asker.send("command.run", {{"id", "machine.send_test"}, {"params", nullptr}});
    std::this_thread::sleep_for(500ms);
    seen.close = true;
    device_late = asker.reply(30s);
  });
  const auto status = window_support::run(
      [&](gui::Context& ctx) { return std::make_unique<Scripted>(ctx, table, seen); });
  agent_thread.join();
  ::unsetenv("TAVELO_CONTROL");
  ::unsetenv("TAVELO_CONTROL_PORT");
  ASSERT_TRUE(status) << status.error().message;
  ASSERT_TRUE(port.has_value()) << "the window's server never wrote its files";

  // The command ran in the window: the design lost its three lines and is marked.
  EXPECT_EQ(selected["ok"], true) << selected.dump();
  EXPECT_EQ(ran["ok"], true) << ran.dump();
  EXPECT_EQ(seen.objects.load(), 0u);
  EXPECT_TRUE(seen.edited.load());

  // The app bar's controls by their names.
  ASSERT_EQ(described["ok"], true) << described.dump().substr(0, 400);
  std::vector<std::string> names;
  for (const Value& c : described["result"]["controls"]) names.push_back(c["name"].get<std::string>());
  const auto named = [&](std::string_view n) { return std::find(names.begin(), names.end(), n) != names.end(); };
  for (const std::string_view n : {"Tavelo", "Menu", "New design", "Three lines, edited", "Close Three lines"}) {
    EXPECT_TRUE(named(n)) << n;
  }

  // The picture is the window's, as a PNG.
  ASSERT_EQ(shot["ok"], true) << shot.dump().substr(0, 400);
  const std::vector<std::uint8_t> bytes = from_base64(shot["result"]["png"].get<std::string>());
  const auto decoded = image::decode(bytes);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(static_cast<int>(decoded->width), seen.width.load());
  EXPECT_EQ(static_cast<int>(decoded->height), seen.height.load());
  EXPECT_EQ(shot["result"]["width"], seen.width.load());
  EXPECT_EQ(shot["result"]["height"], seen.height.load());

  // The prompt stood on screen; the agent heard nothing until the window closed.
  EXPECT_EQ(device, Value("<none>")) << device.dump();
  ASSERT_EQ(asked_shot["ok"], true) << asked_shot.dump().substr(0, 400);
  const std::vector<std::uint8_t> prompt_png = from_base64(asked_shot["result"]["png"].get<std::string>());
  const auto out = std::filesystem::path(TAVELO_TEST_OUTPUT) / "agents-prompt.png";
  std::filesystem::create_directories(out.parent_path());
  std::ofstream(out, std::ios::binary).write(reinterpret_cast<const char*>(prompt_png.data()),
                                             static_cast<std::streamsize>(prompt_png.size()));
  const auto with_prompt = image::decode(prompt_png);
  ASSERT_TRUE(with_prompt.has_value());
  // The prompt's backdrop darkens the window: the picture differs from the first.
  std::size_t changed = 0;
  for (std::size_t i = 0; i + 3 < decoded->rgba.size() && i < with_prompt->rgba.size(); i += 4 * 97) {
    changed += decoded->rgba[i] != with_prompt->rgba[i] ? 1u : 0u;
  }
  EXPECT_GT(changed, 100u);
  // Allowed once, it ran once and the agent heard so.
  ASSERT_TRUE(allowed.is_object()) << allowed.dump();
  EXPECT_EQ(allowed["ok"], true) << allowed.dump();
  EXPECT_EQ(sends.load(), 1);
  // Preferences made the next command wait; the Agents page showed where the server listens.
  EXPECT_EQ(waited["ok"], false) << waited.dump();
  EXPECT_EQ(waited["error"],
            "Agents' commands wait: Preferences is open in Tavelo's window. Nothing ran; reading goes on")
      << waited.dump();
  EXPECT_EQ(sends.load(), 1);
  ASSERT_EQ(page["ok"], true) << page.dump().substr(0, 400);
  const std::string address = "127.0.0.1:" + std::to_string(*port);
  bool shows_address = false;
  for (const Value& c : page["result"]["controls"]) {
    for (const char* key : {"name", "value"}) {
      if (c[key].is_string() && c[key].get<std::string>().find(address) != std::string::npos) shows_address = true;
    }
  }
  EXPECT_TRUE(shows_address) << address;
  ASSERT_EQ(page_shot["ok"], true) << page_shot.dump().substr(0, 400);
  const std::vector<std::uint8_t> page_png = from_base64(page_shot["result"]["png"].get<std::string>());
  std::ofstream(std::filesystem::path(TAVELO_TEST_OUTPUT) / "agents-page.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(page_png.data()), static_cast<std::streamsize>(page_png.size()));
  // The second ask ended with the window.
  ASSERT_TRUE(device_late.is_object()) << device_late.dump();
  EXPECT_EQ(device_late["ok"], false) << device_late.dump();
  EXPECT_EQ(device_late["not_run"], true) << device_late.dump();
  EXPECT_EQ(device_late["error"], "the app is closing") << device_late.dump();
  std::filesystem::remove_all(data);
}


// The text of an MCP tool result's content items, joined.
std::string text_of(const Value& result) {
  std::string text;
  if (!result.contains("content")) return text;
  for (const Value& item : result["content"]) {
    if (item.value("type", "") == "text") text += item.value("text", "");
  }
  return text;
}

// The window as it runs for a person, its frames counted: it asks for none of its own, so
// it sleeps until something wakes it, and a request's wake-up goes to the window's errands.
class Counted final : public tavelo::app::shell::window_support::AroundWindow {
 public:
  Counted(gui::Context& ctx, std::atomic<int>& frames, std::atomic<bool>& close)
      : AroundWindow(ctx), frames_(frames), close_(close) {}
  bool errands(gui::Context& ctx) override { return inner_->errands(ctx); }
  void on_exit() override { inner_->on_exit(); }
  void ui(gui::Region& root) override {
    if (++frames_ == 1) started_ = std::chrono::steady_clock::now();
    inner_->ui(root);
    if (close_ || std::chrono::steady_clock::now() - started_ > 60s) root.ctx().send_viewport(close_command_);
    // A slow tick, so that the time limit is seen even if nothing wakes the window.
    root.ctx().request_repaint_after(5.0);
  }

 private:
  std::chrono::steady_clock::time_point started_;
  std::atomic<int>& frames_;
  std::atomic<bool>& close_;
  const gui::ViewportCommand close_command_ = gui::viewport::Close{};
};

// An agent that only reads costs the window no frame: every read is answered between
// frames, and a command still gets the frame it needs.
TEST(AgentsWindow, ReadsAreAnsweredWithoutDrawingAFrame) {
  const auto data = window_support::data_dir("agents-reads", true);
  ::setenv("TAVELO_CONTROL", "1", 1);
  ::setenv("TAVELO_CONTROL_PORT", "0", 1);
  std::atomic<int> frames{0};
  std::atomic<bool> close{false};
  std::vector<Value> replies;
  int frames_while_reading = -1, frames_for_a_command = -1;
  std::string reached;
  std::thread agent_thread([&] {
    const Found found = wait_for_server(data);
    if (!found.discovery) {
      reached = "no discovery file";
      close = true;
      return;
    }
    Agent agent(found.discovery->port, found.token);
    replies.push_back(agent.ask("control.capabilities", Value::object()));
    // The window settles: mapping and expose draw frames. Wait for 500 ms without one,
    // for 15 s at the most.
    int last = frames.load();
    for (int quiet = 0, i = 0; quiet < 10 && i < 300; ++i) {
      std::this_thread::sleep_for(50ms);
      const int now = frames.load();
      quiet = now == last ? quiet + 1 : 0;
      last = now;
    }
    const int before = frames.load();
    for (int i = 0; i < 10; ++i) {
      replies.push_back(agent.ask("state.design", Value::object()));
      replies.push_back(agent.ask("state.objects", Value::object()));
      replies.push_back(agent.ask("commands.list", {{"query", "undo"}, {"limit", 3}}));
    }
    std::this_thread::sleep_for(200ms);
    frames_while_reading = frames.load() - before;
    const int before_command = frames.load();
    replies.push_back(agent.ask("command.run", {{"id", "edit.select_all"}, {"params", nullptr}}));
    frames_for_a_command = frames.load() - before_command;
    close = true;
    // A frame, which closes the window; the agent waits, or its request would be dropped
    // as no longer wanted.
    agent.send("ui.describe", Value::object());
    (void)agent.reply(20s);
  });
  const auto status = window_support::run(
      [&](gui::Context& ctx) { return std::make_unique<Counted>(ctx, frames, close); });
  agent_thread.join();
  ::unsetenv("TAVELO_CONTROL");
  ::unsetenv("TAVELO_CONTROL_PORT");
  ASSERT_TRUE(status) << status.error().message;
  ASSERT_TRUE(reached.empty()) << reached;
  ASSERT_EQ(replies.size(), 32u);
  for (const Value& r : replies) EXPECT_EQ(r.value("ok", false), true) << r.dump().substr(0, 300);
  EXPECT_EQ(replies[1]["result"]["objects"], 0) << replies[1].dump().substr(0, 300);
  // Thirty reads; a frame each would be thirty.
  EXPECT_LE(frames_while_reading, 1);
  EXPECT_GE(frames_for_a_command, 1);
  std::filesystem::remove_all(data);
}

TEST(AgentsWindow, SigtermAnswersAnMcpAgentsMachineCommandAsNotRun) {
  const auto data = window_support::data_dir("agents-sigterm", true);
  ::setenv("TAVELO_CONTROL", "1", 1);
  ::setenv("TAVELO_CONTROL_PORT", "0", 1);
  const commands::Table table = table_with_a_machine_row();
  const int sends_before = sends.load();
  Seen seen;

  Value asked, shot, prompt_controls;
  std::string reached;
  std::thread agent_thread([&] {
    const Found found = wait_for_server(data);
    const zorl::control::auth::Files files{data / "control"};
    auto asker_backend = zorl::control::mcp::Bridged::connect_in(tavelo::product(), files, std::nullopt);
    auto looker_backend = zorl::control::mcp::Bridged::connect_in(tavelo::product(), files, std::nullopt);
    if (!found.discovery || !asker_backend || !looker_backend) {
      reached = !asker_backend ? asker_backend.error() : !looker_backend ? looker_backend.error() : "no discovery file";
      seen.close = true;
      return;
    }
    auto asker = zorl::control::mcp::Agent::make(tavelo::product(), std::move(*asker_backend));
    auto looker = zorl::control::mcp::Agent::make(tavelo::product(), std::move(*looker_backend));
    // The agent waits in its call while the prompt stands; the other one looks at it and
    // then the session ends the window.
    std::thread waiting([&] { asked = asker.call("call_command", {{"id", "machine.send_test"}}).get(); });
    std::this_thread::sleep_for(1500ms);
    shot = looker.call("screenshot", Value::object()).get();
    prompt_controls = looker.call("inspect", {{"what", "ui"}}).get();
    ::kill(::getpid(), SIGTERM);
    waiting.join();
  });
  const auto status = window_support::run(
      [&](gui::Context& ctx) { return std::make_unique<Scripted>(ctx, table, seen); });
  agent_thread.join();
  ::unsetenv("TAVELO_CONTROL");
  ::unsetenv("TAVELO_CONTROL_PORT");
  ASSERT_TRUE(status) << status.error().message;
  ASSERT_TRUE(reached.empty()) << reached;

  // The prompt was on screen with its answers while the agent waited.
  const std::string listed = text_of(prompt_controls);
  EXPECT_NE(listed.find("\"Allow once\""), std::string::npos) << listed.substr(0, 400);
  ASSERT_TRUE(shot.contains("content") && !shot["content"].empty()) << shot.dump().substr(0, 300);
  const Value& image = shot["content"][0];
  ASSERT_EQ(image.value("type", ""), "image") << shot.dump().substr(0, 300);
  const std::vector<std::uint8_t> png = from_base64(image["data"].get<std::string>());
  std::ofstream(std::filesystem::path(TAVELO_TEST_OUTPUT) / "agents-sigterm-prompt.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  const auto decoded = image::decode(png);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(static_cast<int>(decoded->width), seen.width.load());
  EXPECT_EQ(static_cast<int>(decoded->height), seen.height.load());

  // SIGTERM closed the window without running the command, and the agent was told so.
  EXPECT_EQ(asked.value("isError", false), true) << asked.dump();
  EXPECT_EQ(text_of(asked), "Not run: the app is closing") << asked.dump();
  EXPECT_EQ(sends.load(), sends_before);
  std::filesystem::remove_all(data);
}

}  // namespace
}  // namespace tavelo::app::shell
