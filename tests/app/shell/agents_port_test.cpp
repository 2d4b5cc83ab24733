// The agent bridge's port over the headless host: pictures handed only to requests of an
// earlier frame, the controls of the last frame once the capture is in, the permission
// prompt drawn for the frame, and the facts in the Agents page's form.
#include "app/shell/agents_port.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "zorl/gui/headless.hpp"
#include "zorl/gui/region.hpp"
#include "zorl/ui/widgets.hpp"

namespace tavelo::app::shell {
namespace {

namespace gui = zorl::gui;

// One frame that runs `draw`, with the port's step first, as the window's loop has it.
struct Window final : gui::FrameApp {
  std::function<void(gui::Region&)> draw;
  void ui(gui::Region& root) override {
    if (draw) draw(root);
  }
};

struct PortTest : testing::Test {
  gui::HeadlessHost host;
  ToolkitPort port{host.ctx()};
  Window window;
  gui::FrameOutput frame(std::function<void(gui::Region&)> draw, std::optional<gui::ColorImage> shot = {}) {
    window.draw = std::move(draw);
    gui::RawInput raw;
    raw.screenshot = std::move(shot);
    return host.run_frame(window, std::move(raw));
  }
};

gui::ColorImage picture(std::size_t w, std::size_t h, std::uint8_t alpha) {
  gui::ColorImage img;
  img.width = w;
  img.height = h;
  for (std::size_t i = 0; i < w * h; ++i) img.rgba.insert(img.rgba.end(), {std::uint8_t(10 * i), 20, 30, alpha});
  return img;
}

TEST_F(PortTest, PicturesGoToRequestsOfAnEarlierFrame) {
  std::vector<bridge_api::Image> got;
  const auto keep = [&](bridge_api::Image img) { got.push_back(std::move(img)); };

  const gui::FrameOutput asked = frame([&](gui::Region&) {
    port.deliver_screenshots();
    port.request_screenshot(keep);
  });
  EXPECT_TRUE(asked.screenshot_requested);
  EXPECT_EQ(asked.repaint_after, 0);
  // Even a minimised window goes on to the frame that hands the picture over.
  EXPECT_TRUE(std::any_of(asked.viewport_commands.begin(), asked.viewport_commands.end(), [](const auto& c) {
    return std::holds_alternative<gui::viewport::PaintWhileHidden>(c);
  }));
  EXPECT_TRUE(got.empty());

  // A frame without a picture hands nothing over.
  frame([&](gui::Region&) { port.deliver_screenshots(); });
  EXPECT_TRUE(got.empty());
  EXPECT_EQ(port.screenshots_waiting(), 1u);

  // The picture arrives; a request made in this very frame, after the step, waits for
  // the next one.
  frame(
      [&](gui::Region&) {
        port.deliver_screenshots();
        port.request_screenshot(keep);
      },
      picture(3, 2, 0));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].width, 3u);
  EXPECT_EQ(got[0].height, 2u);
  ASSERT_EQ(got[0].rgba.size(), 3u * 2u * 4u);
  EXPECT_EQ(got[0].rgba[4], 10);  // the second pixel's red: rows as given, top first
  for (std::size_t i = 3; i < got[0].rgba.size(); i += 4) EXPECT_EQ(got[0].rgba[i], 255) << i;
  EXPECT_EQ(port.screenshots_waiting(), 1u);

  frame([&](gui::Region&) { port.deliver_screenshots(); }, picture(1, 1, 255));
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].width, 1u);
  EXPECT_EQ(port.screenshots_waiting(), 0u);
}

TEST_F(PortTest, ControlsOnceTheCaptureHasSeenAFrame) {
  const auto buttons = [](gui::Region& root) {
    auto column = root.child_at({{0, 0}, {300, 200}}, gui::Layout::down());
    zorl::ui::widgets::secondary_button(*column, "Save as");
  };
  frame(buttons);
  EXPECT_EQ(port.controls(), std::nullopt);  // not installed
  port.install_capture();
  port.install_capture();  // again: the same capture
  EXPECT_EQ(port.controls(), std::nullopt);  // no frame since
  frame(buttons);
  const auto controls = port.controls();
  ASSERT_TRUE(controls.has_value());
  EXPECT_EQ(controls, port.controls());  // read again: the same tree
  bool found = false;
  for (const bridge_api::Json& c : *controls) {
    if (c.get()["name"] == "Save as") {
      found = true;
      EXPECT_EQ(c.get()["role"], "Button");
      EXPECT_EQ(c.get()["layer"], 0);
      EXPECT_TRUE(c.get()["bounds"].is_array());
    }
  }
  EXPECT_TRUE(found);
}

TEST_F(PortTest, ACaptureMadeDuringAFrameWaitsForAWholeOne) {
  // As the bridge does it: the capture comes in the middle of a frame, before the
  // buttons are drawn but after the "Open" button.
  const auto drawing = [&](bool install) {
    return [&, install](gui::Region& root) {
      auto column = root.child_at({{0, 0}, {300, 200}}, gui::Layout::down());
      zorl::ui::widgets::secondary_button(*column, "Open");
      if (install) port.install_capture();
      zorl::ui::widgets::secondary_button(*column, "Save as");
    };
  };
  const auto names = [&] {
    std::vector<std::string> out;
    if (auto controls = port.controls()) {
      for (const bridge_api::Json& c : *controls) out.push_back(c.get()["name"].get<std::string>());
    }
    return out;
  };
  frame(drawing(true));
  EXPECT_TRUE(names().empty());  // that frame's tree lacks "Open"
  frame(drawing(false));
  const std::vector<std::string> whole = names();
  EXPECT_NE(std::find(whole.begin(), whole.end(), "Open"), whole.end());
  EXPECT_NE(std::find(whole.begin(), whole.end(), "Save as"), whole.end());
}

TEST_F(PortTest, ThePromptIsDrawnForTheFrameAndStaysOpenUnanswered) {
  const zorl::core::json::Value params = {{"path", "/tmp/out.dst"}};
  const bridge_api::Prompt prompt{"machine.send", "Send to machine", "Sends the design to the machine.",
                                  "An agent (connection 1)", "Tavelo", params, 7, 0.0};
  port.install_capture();
  int unanswered = 0;
  for (int i = 0; i < 2; ++i) frame([&](gui::Region&) { unanswered += !port.confirm(prompt).has_value(); });
  EXPECT_EQ(unanswered, 2);
  const auto controls = port.controls();
  ASSERT_TRUE(controls.has_value());
  std::vector<std::string> names;
  for (const bridge_api::Json& c : *controls) {
    if (c.get()["layer"] == 1) names.push_back(c.get()["name"].get<std::string>());
  }
  EXPECT_NE(std::find(names.begin(), names.end(), "Allow once"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "Don't allow"), names.end());
}

TEST(AgentsFacts, EveryFactLandsInItsPlace) {
  bridge_api::Facts f;
  f.activity = {{"now", "screenshot (connection 3)", "done", 0}, {"2 h ago", "ran file.save", "failed", 2}};
  f.listening = "127.0.0.1:27920";
  f.error = "address in use";
  f.token_file = "/data/control/27920.token";
  f.mcp_server = "/usr/bin/tavelo mcp";
  f.waiting = "a sheet is open in Tavelo's window";
  f.connections = 2;
  const zorl::ui::agents::AgentsFacts got = agents_facts(f);
  EXPECT_EQ(got.activity, (std::vector<zorl::ui::agents::AgentActivity>{
                              {"now", "screenshot (connection 3)", "done", 0}, {"2 h ago", "ran file.save", "failed", 2}}));
  EXPECT_EQ(got.listening, f.listening);
  EXPECT_EQ(got.error, f.error);
  EXPECT_EQ(got.token_file, f.token_file);
  EXPECT_EQ(got.mcp_server, f.mcp_server);
  EXPECT_EQ(got.waiting, f.waiting);
  EXPECT_EQ(got.note, std::nullopt);
  EXPECT_EQ(got.connections, 2u);
}

}  // namespace
}  // namespace tavelo::app::shell
