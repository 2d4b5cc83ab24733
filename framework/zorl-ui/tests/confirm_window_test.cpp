// Confirmation questions in the real window, on the X server that scripts/with-xvfb.sh
// starts for this test, in the product's two Classic themes: the unsaved-changes question
// and the agent permission prompt over the window's panels, the backdrop dimming what
// lies behind them and the warning disc composited over the panel's fill.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "window_support.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/ui/agents.hpp"
#include "zorl/ui/app_bar.hpp"
#include "zorl/ui/confirm.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/registry.hpp"

namespace zorl::ui {
namespace confirm_window_test {
namespace {

using gui::Rect;
using theme::Tokens;

// Where the white of the canvas shows beside the question.
const Rect white_patch{{20, 380}, {120, 440}};

// A title bar, a side panel of rows and a canvas with a white patch on it.
void panels(Region& root) {
  gui::Context& ctx = root.ctx();
  const Tokens t = Tokens::get();
  const Rect screen = root.max_rect();
  root.painter().rect_filled(screen, {}, t.viewport_top);
  const Rect bar{screen.min, {screen.max.x, screen.min.y + 36}};
  root.painter().rect_filled(bar, {}, t.app_bar);
  app_bar::note_bar_rect(ctx, bar);
  const Rect side{{8, 44}, {210, 300}};
  const auto look = container::Container::make(ctx, container::ContainerKind::Panel).frame(ctx, t.panel);
  (void)container::paint_frame(root.painter(), side, look);
  auto rows = root.child_at(gui::expanded(side, -8), gui::Layout::down());
  layout::form_look(*rows, t);
  layout::value_row(*rows, "Stitches", "12,480");
  layout::value_row(*rows, "Colours", "6");
  layout::value_row(*rows, "Size", "96 × 80 mm");
  rows.reset();
  root.painter().rect_filled(white_patch, {}, theme::white);
}

// A wrapping line of body text, as the application writes its explanations.
void explanation(Region& ui, std::string_view text) {
  const Tokens t = Tokens::get();
  gui::TextFormat format{{theme::measure::body_size(t), ""}};
  format.wrap_width = ui.available().width();
  const auto galley = gui::layout(ui.ctx(), text, format);
  const Rect at = ui.place(galley->size());
  ui.painter().text(at.min, galley, t.form_ink);
}

void unsaved_question(Region& root) {
  confirm::Confirm q;
  q.id = WidgetId::named("dialog").with("unsaved");
  q.icon = "save";
  q.title = "Save changes to \u201cRose garland.tvl\u201d?";
  q.ok = "Save";
  q.cancel = "Cancel";
  q.third = "Don't save";
  q.tone = confirm::ConfirmTone::Warning;
  q.top = 36.0f + 6.0f;
  (void)q.show(root.ctx(), true, [](Region& ui) { explanation(ui, "Your changes will be lost if you don't save them."); });
}

void agent_prompt(Region& root, double shown_at) {
  static const core::json::Value params = core::json::Value::parse(
      R"({"design":"Rose garland","hoop":"130x180","note":"line one\nline two \u202Etxt.exe"})");
  const agents::AgentAsk ask{.command = "machine.send",
                             .label = "Send to machine",
                             .help = "Sends the design to the embroidery machine.",
                             .agent = "Agent 1",
                             .app = "Tavelo",
                             .params = params,
                             .ask = 12,
                             .shown_at = shown_at};
  (void)agents::agent_confirm(root.ctx(), ask);
}

struct Shot {
  gui::ColorImage image;
  std::map<std::string, Rect> rects;
};

Shot take(const Tokens& tokens, const std::function<void(Region&)>& question) {
  forms_test::WindowRun run{.title = "confirm", .size = {720, 460}, .tokens = tokens};
  run.frame = [&](Region& root, int frame) {
    panels(root);
    question(root);
    return frame == 8;
  };
  const auto caught = forms_test::run_window(run);
  EXPECT_TRUE(caught) << (caught ? "" : caught.error());
  if (!caught) return {};
  return {caught->images.front(), caught->rects};
}

// What the shot shows at the disc: the 15 % warning fill over the panel's own fill
// (premultiplied: the fill plus the panel times what the fill leaves).
gui::Color over(gui::Color top, gui::Color under) {
  const auto mix = [&](std::uint8_t t, std::uint8_t u) {
    return static_cast<std::uint8_t>(t + (u * (255 - top.a) + 127) / 255);
  };
  return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), 255};
}

void check_common(const std::string& id, const Tokens& tokens, const Shot& shot) {
  for (const char* name : {"dialog:window", "dialog:header", "dialog:close", "confirm:disc", "dialog:footer"}) {
    ASSERT_TRUE(shot.rects.contains(name)) << name;
  }
  using forms_test::near;
  const forms_test::Pixels at{shot.image};
  const Rect window = shot.rects.at("dialog:window");
  EXPECT_FLOAT_EQ(window.width(), 462);
  EXPECT_FALSE(gui::contains(window, gui::centre_of(white_patch)));
  // The backdrop over white: the dark ink at 35 %, (166, 166, 166) for black.
  const gui::Color dim = over(confirm::faded(tokens.tab_on_fill_dark, 0.35f), theme::white);
  EXPECT_TRUE(near(at(gui::centre_of(white_patch).x, gui::centre_of(white_patch).y), dim, 3)) << id;
  // The disc below its icon: 15 % of the warning colour over the dialog's fill.
  const Rect disc = shot.rects.at("confirm:disc");
  const gui::Vec2 c = gui::centre_of(disc);
  const gui::Color ring = over(confirm::faded(tokens.warning, 0.15f), tokens.dialog_body);
  EXPECT_TRUE(near(at(c.x, c.y + 13.5f), ring, 4)) << id;
  EXPECT_TRUE(near(at(c.x - 13.5f, c.y), ring, 4)) << id;
  // Outside the disc, the panel's fill undimmed.
  EXPECT_TRUE(near(at(disc.min.x + 1, disc.min.y + 1), tokens.dialog_body, 4)) << id;
}

class ConfirmWindow : public ::testing::TestWithParam<const char*> {};

TEST_P(ConfirmWindow, TheUnsavedChangesQuestionOverPanels) {
  const std::string id = GetParam();
  const Tokens tokens = forms_test::classic_theme(id);
  const Shot shot = take(tokens, unsaved_question);
  ASSERT_GT(shot.image.width, 0u);
  ASSERT_TRUE(forms_test::save_png(shot.image, "confirm-unsaved-" + id + ".png"));
  check_common(id, tokens, shot);
  for (const char* name : {"dialog:ok", "dialog:cancel", "dialog:apply"}) ASSERT_TRUE(shot.rects.contains(name)) << name;
  EXPECT_FLOAT_EQ(shot.rects.at("dialog:window").min.y, 42);
  // "Don't save" stands alone at the footer's left, Cancel and Save at its right.
  EXPECT_LT(shot.rects.at("dialog:apply").max.x, shot.rects.at("dialog:cancel").min.x - 40);
  EXPECT_LT(shot.rects.at("dialog:cancel").max.x, shot.rects.at("dialog:ok").min.x);
}

TEST_P(ConfirmWindow, TheAgentPromptOnceArmed) {
  const std::string id = GetParam();
  const Tokens tokens = forms_test::classic_theme(id);
  std::optional<double> first;
  const Shot shot = take(tokens, [&](Region& root) {
    // Asked two seconds ago: "Allow once" is enabled.
    if (!first) first = root.ctx().time() - 2.0;
    agent_prompt(root, *first);
  });
  ASSERT_GT(shot.image.width, 0u);
  ASSERT_TRUE(forms_test::save_png(shot.image, "confirm-agent-" + id + ".png"));
  check_common(id, tokens, shot);
  EXPECT_FLOAT_EQ(shot.rects.at("dialog:window").min.y, 44) << "8 under the bar";
  EXPECT_FALSE(shot.rects.contains("dialog:apply"));
}

INSTANTIATE_TEST_SUITE_P(Themes, ConfirmWindow, ::testing::Values("tavelo-chambray", "tavelo-denim"),
                         forms_test::theme_name);

}  // namespace
}  // namespace confirm_window_test
}  // namespace zorl::ui
