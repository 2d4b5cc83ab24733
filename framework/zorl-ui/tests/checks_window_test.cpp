// Check rows, switches and disclosure buttons in the real window, on the X server that
// scripts/with-xvfb.sh starts for this test, in the product's two Classic themes and the
// bevelled Classic 95: check boxes off, on, mixed, focused, with an icon and disabled;
// switches off, on and focused; disclosure buttons closed, open, hovered and with the
// tab accent.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <stb_image_write.h>

#include "window_support.hpp"
#include "zorl/gui/bevels.hpp"
#include "zorl/gui_window/window.hpp"
#include "zorl/look/themes.hpp"
#include "zorl/theme/documents.hpp"
#include "zorl/ui/checks.hpp"
#include "zorl/ui/disclosure.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/look.hpp"
#include "zorl/ui/registry.hpp"

namespace zorl::ui {
namespace {

using theme::Tokens;

Tokens checks_tokens_of(const std::string& id) {
  if (id != "classic-95") return forms_test::classic_theme(id);
  auto files = theme::files::read_builtin(zorl::look::themes::shared());
  EXPECT_TRUE(files);
  for (const auto& f : *files) {
    if (f.id == id) return theme::files::resolve(f);
  }
  ADD_FAILURE() << "no theme " << id;
  return Tokens::light();
}

struct Values {
  bool off = false;
  bool on = true;
  bool mixed = false;
  bool focused = true;
  bool icon = true;
  bool disabled = true;
  bool switch_off = false;
  bool switch_on = true;
  bool switch_focused = false;
};

constexpr gui::Rect closed_at{{360, 40}, {382, 62}};
constexpr gui::Rect open_at{{400, 40}, {422, 62}};
constexpr gui::Rect hovered_at{{440, 40}, {462, 62}};
constexpr gui::Rect accent_at{{480, 40}, {502, 62}};

struct Ids {
  WidgetId focused_check;
  WidgetId focused_switch;
};

void checks_screen(Region& root, Values& v, Ids& ids) {
  const Tokens t = Tokens::get();
  root.painter().rect_filled(root.max_rect(), {}, t.panel);
  auto left = root.child_at({{16, 16}, {316, 400}}, gui::Layout::down());
  layout::form_look(*left, t);
  left->style_mut().spacing.item_spacing = {6, 4};
  const auto named = [&](std::string_view name, auto&& draw) { layout::named_control(*left, name, draw); };
  named("check off", [&](Region& in) { checks::checkbox(in, "Trim jumps", v.off); });
  named("check on", [&](Region& in) { checks::checkbox(in, "Tie in and off", v.on); });
  named("check mixed", [&](Region& in) { checks::check_row(in, "Underlay", "", v.mixed, true); });
  named("check focused", [&](Region& in) { ids.focused_check = checks::checkbox(in, "Show grid", v.focused).id; });
  named("check icon", [&](Region& in) { checks::check_row(in, "Search results", "search", v.icon, false); });
  named("check disabled", [&](Region& in) {
    in.disable();
    checks::checkbox(in, "Locked setting", v.disabled);
  });
  named("switch off", [&](Region& in) { checks::switch_row(in, "Snap to grid", v.switch_off); });
  named("switch on", [&](Region& in) { checks::switch_row(in, "Show rulers", v.switch_on); });
  named("switch focused",
        [&](Region& in) { ids.focused_switch = checks::switch_row(in, "Dark canvas", v.switch_focused).id; });
  left.reset();
  auto right = root.child_at({{340, 16}, {640, 400}}, gui::Layout::down());
  disclosure::disclosure_button_at(*right, closed_at, false, "Closed");
  disclosure::disclosure_button_at(*right, open_at, true, "Open");
  disclosure::disclosure_button_at(*right, hovered_at, false, "Hovered");
  disclosure::disclosure_button_with_hover(*right, accent_at, true, "Accent", true);
  // The bare chevrons, at the theme's size and twice it.
  disclosure::disclosure(right->painter(), {371, 90}, false, t.form_ink);
  disclosure::disclosure(right->painter(), {411, 90}, true, t.form_ink);
  disclosure::paint_chevron(right->painter(), {451, 90}, 22, false, t.form_ink);
  disclosure::paint_chevron(right->painter(), {491, 90}, 22, true, t.form_ink);
}

class ChecksWindow : public ::testing::TestWithParam<const char*> {};

TEST_P(ChecksWindow, ChecksSwitchesAndDisclosureButtons) {
  const std::string id = GetParam();
  const Tokens tokens = checks_tokens_of(id);
  theme::set_panel_tokens(tokens);
  struct Seen {
    std::optional<gui::ColorImage> shot;
    std::optional<gui::ColorImage> switch_shot;
    std::map<std::string, gui::Rect> rects;
  } seen;
  struct App final : gui::FrameApp {
    Values values;
    Ids ids;
    Seen* seen = nullptr;
    int frame = 0;
    void raw_input_hook(gui::Context&, gui::RawInput& raw) override {
      if (frame == 1) raw.events.emplace_back(gui::event::WindowFocus{true});
      if (frame == 3) raw.events.emplace_back(gui::event::PointerMoved{gui::centre_of(hovered_at)});
    }
    int second_at = -1;
    void ui(Region& root) override {
      registry::clear_handles();
      gui::Context& ctx = root.ctx();
      if (frame == 2) ctx.request_focus(ids.focused_check);
      checks_screen(root, values, ids);
      ++frame;
      if (frame == 12) {
        ctx.request_screenshot();
        registry::visit_rects([&](std::string_view n, const gui::Rect& r) { seen->rects[std::string(n)] = r; });
      }
      // The second picture has the switch focused instead of the check.
      if (ctx.screenshot() && !seen->shot) {
        seen->shot = ctx.screenshot();
        ctx.request_focus(ids.focused_switch);
        second_at = frame + 6;
      } else if (ctx.screenshot()) {
        seen->switch_shot = ctx.screenshot();
      }
      if (frame == second_at) ctx.request_screenshot();
      if (seen->switch_shot || frame > 120) {
        static const gui::ViewportCommand close = gui::viewport::Close{};
        ctx.send_viewport(close);
      } else {
        ctx.request_repaint();
      }
    }
    gui::ClearColor clear_color(const gui::Visuals&) const override { return {0, 0, 0, 1}; }
    bool persist_memory() const override { return false; }
  };
  gui::WindowOptions options;
  options.title = "checks";
  options.inner_size = {540, 320};
  options.min_inner_size = {100, 100};
  auto status = gui::WindowHost(options).run([&](gui::Context& ctx) {
    EXPECT_TRUE(ctx.fonts().set_definitions(look::fonts()));
    gui::apply_pair(ctx, tokens, tokens);
    auto app = std::make_unique<App>();
    app->seen = &seen;
    return app;
  });
  theme::set_panel_tokens(std::nullopt);
  ASSERT_TRUE(status) << status.error().message;
  ASSERT_TRUE(seen.shot);
  ASSERT_TRUE(seen.switch_shot);
  const auto write = [](const gui::ColorImage& image, const std::string& name) {
    const auto png = forms_test::output(name);
    EXPECT_NE(stbi_write_png(png.c_str(), static_cast<int>(image.width), static_cast<int>(image.height), 4,
                             image.rgba.data(), static_cast<int>(image.width) * 4),
              0);
  };
  write(*seen.shot, "checks-" + id + ".png");
  write(*seen.switch_shot, "checks-" + id + "-switch-focused.png");
  const gui::ColorImage& shot = *seen.shot;
  const auto near = [](const std::uint8_t* px, theme::Color c, int tol = 6) {
    return std::abs(px[0] - c.r) <= tol && std::abs(px[1] - c.g) <= tol && std::abs(px[2] - c.b) <= tol;
  };
  const auto at = [&](float x, float y) { return shot.pixel(static_cast<std::size_t>(x), static_cast<std::size_t>(y)); };
  for (const char* name :
       {"dialog:widget:check off", "dialog:widget:check on", "dialog:widget:check mixed", "dialog:widget:check focused",
        "dialog:widget:switch off", "dialog:widget:switch on", "dialog:widget:switch focused", "disclosure:Hovered"}) {
    ASSERT_TRUE(seen.rects.contains(name)) << name;
  }
  const bool bevel = tokens.borders.bevel.has_value();
  // A point of the box's ground clear of the border, the bevel and the mark.
  const auto box_ground = [&](const char* name) {
    const gui::Rect row = seen.rects[name];
    const float top = std::round((row.min.y + row.max.y) / 2 - 7);
    return at(row.min.x + 5, top + 4.5f);
  };
  EXPECT_TRUE(near(box_ground("dialog:widget:check on"), bevel ? tokens.field : tokens.form_primary_fill)) << id;
  EXPECT_TRUE(near(box_ground("dialog:widget:check mixed"), bevel ? tokens.field : tokens.form_primary_fill)) << id;
  EXPECT_TRUE(near(box_ground("dialog:widget:check off"), bevel ? tokens.field : tokens.control_fill)) << id;
  // Switch tracks: the filled part clear of the knob.
  const auto track_point = [&](const char* name, bool left_end) {
    const gui::Rect row = seen.rects[name];
    return at(left_end ? row.min.x + 4 : row.min.x + 28, (row.min.y + row.max.y) / 2);
  };
  EXPECT_TRUE(near(track_point("dialog:widget:switch on", true), tokens.form_primary_fill)) << id;
  EXPECT_TRUE(near(track_point("dialog:widget:switch off", false), tokens.control_border)) << id;
  // Focus rings: 1 point round the check box in the first picture, 2 round the switch's
  // track in the second.
  const gui::Rect check = seen.rects["dialog:widget:check focused"];
  const float check_top = std::round((check.min.y + check.max.y) / 2 - 7);
  EXPECT_TRUE(near(at(check.min.x + 7, check_top - 2.5f), tokens.form_primary, 24)) << id;
  EXPECT_FALSE(near(at(check.min.x + 7, check_top - 2.5f), tokens.panel, 24)) << id;
  const gui::Rect focused_switch = seen.rects["dialog:widget:switch focused"];
  const float track_top = (focused_switch.min.y + focused_switch.max.y) / 2 - 9;
  const std::uint8_t* ring = seen.switch_shot->pixel(static_cast<std::size_t>(focused_switch.min.x + 16),
                                                     static_cast<std::size_t>(track_top - 3));
  EXPECT_TRUE(near(ring, tokens.form_primary, 24)) << id;
  EXPECT_TRUE(near(at(focused_switch.min.x + 16, track_top - 3), tokens.panel)) << id;  // not focused before
  // The hovered disclosure button shows its ground; the one at rest shows the panel.
  const gui::Rect hovered = seen.rects["disclosure:Hovered"];
  EXPECT_TRUE(near(at(hovered.min.x + 3, hovered.min.y + 11), tokens.hover)) << id;
  EXPECT_TRUE(near(at(closed_at.min.x + 3, closed_at.min.y + 11), tokens.panel)) << id;
}

INSTANTIATE_TEST_SUITE_P(Themes, ChecksWindow, ::testing::Values("tavelo-denim", "tavelo-chambray", "classic-95"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                           const std::string s = p.param;
                           return s == "tavelo-denim"      ? std::string("Denim")
                                  : s == "tavelo-chambray" ? std::string("Chambray")
                                                           : std::string("Classic95");
                         });

}  // namespace
}  // namespace zorl::ui
