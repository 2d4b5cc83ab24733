// The app bar's menus in a real window on the X server scripts/with-xvfb.sh starts: the
// main menu opened with a click and walked into File, Object ▸ Convert and View ▸
// Interface size, in Tavelo Denim and Tavelo Chambray, with a screenshot of each.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "app/shell/frame.hpp"
#include "app/shell/window.hpp"
#include "window_support.hpp"
#include "app/state/commands/bodies.hpp"
#include "app/state/commands/menu_layout.hpp"
#include "ui/ui.hpp"
#include "app/state/commands/command_table.hpp"
#include "zorl/commands/registry.hpp"
#include "zorl/ui/look.hpp"
#include "zorl/ui/registry.hpp"

namespace tavelo::app::shell {
namespace {

namespace gui = zorl::gui;
namespace zui = zorl::ui;
namespace menu = zorl::commands::menu;
using Registry = zorl::commands::registry::Registry<App>;

void ids_in(const std::vector<menu::Def>& rows, std::vector<std::string_view>& out) {
  for (const auto& def : rows) {
    if (const auto* c = std::get_if<menu::Cmd>(&def.row)) out.push_back(c->id);
    if (const auto* s = std::get_if<menu::Sub>(&def.row)) ids_in(s->rows, out);
  }
}


// One row of the test table. The strings are matched whole against names the window publishes, so
// a changed title leaves the walk without a target.
struct Walk {
  const char* name;
  // Joined on as "menu:menu:" + top, while sub and shown get a single "menu:" in front.
  std::string top;                 // the menu's title
  std::optional<std::string> sub;  // the submenu's published name under it
  std::string shown;               // a row that must be on screen when the shot is taken
};

// What one run leaves for the test to read. It belongs to the test body and Scripted writes
// through a reference, so the results are still there when the run is over.
struct Seen {
  std::optional<gui::ColorImage> shot;
  // Stays empty when the row had no published place on the frame the shot arrived.
  std::optional<gui::Vec2> shown_at;
};

// Wraps the real window app and plays a fixed script by frame number: click at 6, hover the menu
// at 9 to 12, hover the submenu at 15 to 18, ask for the shot at 24. The gaps give each menu
// frames to be laid out and published before the next step looks it up.
class Scripted final : public gui::FrameApp {
 public:
  Scripted(gui::Context& ctx, zui::look::Appearance appearance, Walk walk, Seen& seen)
      : inner_(create_window_app(ctx)), appearance_(appearance), walk_(std::move(walk)), seen_(seen) {}
  void logic(gui::Context& ctx) override { inner_->logic(ctx); }
  // The script's events go after the inner hook's own. frame_ is advanced in ui(), so here it is
  // the number of the last frame drawn, and the places looked up are the ones published by then.
  void raw_input_hook(gui::Context& ctx, gui::RawInput& raw) override {
    inner_->raw_input_hook(ctx, raw);
    // A name that is not published sends nothing. The nudge shifts the pointer one point to the
    // right per frame, so each of the four frames brings a real movement and not a repeat of the
    // same position.
    const auto hover = [&](std::string_view name, float nudge) {
      if (const auto at = zui::registry::handle_at(name)) raw.events.emplace_back(gui::event::PointerMoved{{at->x + nudge, at->y}});
    };
    if (frame_ == 6) {
      if (const auto at = zui::registry::handle_at("app_bar:menu")) {
        // The move comes first so that the pointer is already on the button for the press and
        // release, which both go into this one frame.
        raw.events.emplace_back(gui::event::PointerMoved{*at});
        raw.events.emplace_back(gui::event::PointerButton{*at, gui::PointerButton::Primary, true, {}});
        raw.events.emplace_back(gui::event::PointerButton{*at, gui::PointerButton::Primary, false, {}});
      }
    } else if (frame_ >= 9 && frame_ <= 12) {
      // For the Convert walk this is "menu:menu:Object", with nudges 0, 1, 2 and 3 on frames 9 to
      // 12.
      hover("menu:menu:" + walk_.top, static_cast<float>(frame_ - 9));
    } else if (walk_.sub && frame_ >= 15 && frame_ <= 18) {
      // "sub:Object/Convert" becomes "menu:sub:Object/Convert". The File walk has no sub, so its
      // pointer stays where frame 12 left it.
      hover("menu:" + *walk_.sub, static_cast<float>(frame_ - 15));
    }
  }
  bool persist_memory() const override { return false; }
  gui::ClearColor clear_color(const gui::Visuals& v) const override { return inner_->clear_color(v); }
  void ui(gui::Region& root) override {
    gui::Context& ctx = root.ctx();
    // An unchecked cast: it holds only as long as create_window_app makes a WindowApp.
    auto& window = static_cast<WindowApp&>(*inner_);
    App& app = window.app();
    // Counts the frame before anything else, so the first ui() call is frame 1 and the setup runs
    // once, ahead of the window's first drawing.
    if (++frame_ == 1) {
      zui::look::app::set_appearance(ctx, appearance_);
      app.close_sheet();  // the first-run greeting
      // One filled square selected, so that a satin row can convert it.
      using design::Node;
      const ObjectId id = app.front.design.add(
          design::Path{{Node::corner({-20.0, -20.0}), Node::corner({20.0, -20.0}), Node::corner({20.0, 20.0}),
                        Node::corner({-20.0, 20.0})},
                       true},
          design::Style::Tatami, ThreadIndex{0});
      app.front.selection = {id};
      // Compares addresses, so even an equal copy of the table would fail here.
      ASSERT_EQ(app.key_rows, &commands::registry()) << "the window runs on the command table";
    }
    window.ui(root);
    // Six frames after the last hover. The picture comes back through ctx.screenshot(), which is
    // therefore asked on every frame.
    if (frame_ == 24) ctx.request_screenshot();
    // Only the first picture is kept. The row's place is read on the same frame, after window.ui()
    // has drawn, and then the window is told to close.
    if (ctx.screenshot() && !seen_.shot) {
      seen_.shot = ctx.screenshot();
      seen_.shown_at = zui::registry::handle_at("menu:" + walk_.shown);
      ctx.send_viewport(close_);
    }
    // A way out when no picture comes: the run still ends, and the test then fails on the empty
    // shot.
    if (frame_ > 80) ctx.send_viewport(close_);
    // The script counts frames, so it has to keep asking for the next one even when no input
    // arrives.
    ctx.request_repaint();
  }

 private:
  std::unique_ptr<gui::FrameApp> inner_;
  zui::look::Appearance appearance_;
  Walk walk_;
  Seen& seen_;
  int frame_ = 0;
  const gui::ViewportCommand close_ = gui::viewport::Close{};
};

using Param = std::tuple<zui::look::Appearance, int>;
// Param's int is an index into this list, so a new walk also needs its index among the Values of
// the suite below.
const std::vector<Walk>& walks() {
  static const std::vector<Walk> all{
      {"File", "File", std::nullopt, "app.quit"},
      {"Convert", "Object", "sub:Object/Convert", "satin.centre_line"},
      {"InterfaceSize", "View", "sub:View/Interface size (100%)", "view.actual_size"},
  };
  return all;
}

class MenuWindow : public ::testing::TestWithParam<Param> {};

TEST_P(MenuWindow, OpensAndShowsItsRows) {
  const auto [appearance, which] = GetParam();
  const Walk& walk = walks()[static_cast<std::size_t>(which)];
  const auto data = window_support::data_dir("menu-window");
  Seen seen;
  const auto status = window_support::run(
      [&](gui::Context& ctx) { return std::make_unique<Scripted>(ctx, appearance, walk, seen); });
  ASSERT_TRUE(status) << status.error().message;
  ASSERT_TRUE(seen.shot);
  const gui::ColorImage& shot = *seen.shot;
  const bool dark = appearance == zui::look::Appearance::Dark;
  // For example "menu-Convert-denim.png", so the six runs do not overwrite each other's pictures.
  const auto out = std::filesystem::path(TAVELO_TEST_OUTPUT) /
                   (std::string("menu-") + walk.name + (dark ? "-denim.png" : "-chambray.png"));
  std::filesystem::create_directories(out.parent_path());
  // Four bytes a pixel with no padding, hence a stride of width * 4; stbi_write_png returns 0 on
  // failure. The picture is written before the row is checked, so a walk that missed its row still
  // leaves one to look at.
  ASSERT_NE(stbi_write_png(out.c_str(), static_cast<int>(shot.width), static_cast<int>(shot.height), 4,
                           shot.rgba.data(), static_cast<int>(shot.width) * 4),
            0);
  // The walked-to row was laid out inside the window when the shot was taken.
  ASSERT_TRUE(seen.shown_at) << walk.shown << " was not on screen";
  EXPECT_GT(seen.shown_at->x, 0.0f);
  EXPECT_LT(seen.shown_at->x, static_cast<float>(shot.width));
  EXPECT_GT(seen.shown_at->y, 0.0f);
  EXPECT_LT(seen.shown_at->y, static_cast<float>(shot.height));
  // Reached only if no ASSERT stopped the test; after such a failure the data directory stays on
  // disk.
  std::filesystem::remove_all(data);
}

// Two appearances by three walks make six tests.
INSTANTIATE_TEST_SUITE_P(Classic, MenuWindow,
                         ::testing::Combine(::testing::Values(zui::look::Appearance::Dark, zui::look::Appearance::Light),
                                            ::testing::Values(0, 1, 2)),
                         [](const ::testing::TestParamInfo<Param>& p) {
                           // Gives names such as "DenimFile" and "ChambrayInterfaceSize".
                           // GoogleTest wants them unique and without spaces or punctuation, which
                           // is why a Walk's name is a single word.
                           return std::string(std::get<0>(p.param) == zui::look::Appearance::Dark ? "Denim"
                                                                                                  : "Chambray") +
                                  walks()[static_cast<std::size_t>(std::get<1>(p.param))].name;
                         });

}  // namespace
}  // namespace tavelo::app::shell
