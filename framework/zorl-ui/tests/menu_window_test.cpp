// A button's menu in the real window, on the X server scripts/with-xvfb.sh starts, in
// the product's two Classic themes: the root level with icons, a checked row, a radio
// row, a heading, a danger row and a disabled one, with its submenu open beside it and
// the pointer on the submenu's first row.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "window_support.hpp"
#include "zorl/ui/menu.hpp"
#include "zorl/ui/registry.hpp"

namespace zorl::ui::menu {
namespace menu_window_test {
namespace {

using theme::Tokens;

const gui::Rect button_at{{24, 20}, {124, 46}};

std::vector<Item> window_items() {
  Item grid = Item::action("view.grid", "Show Grid", "").with_key("Ctrl+G");
  grid.checked = true;
  Item mm = Item::action("units.mm", "Millimetres", "");
  mm.checked = true;
  mm.radio = true;
  Item inches = Item::action("units.in", "Inches", "");
  inches.checked = false;
  inches.radio = true;
  Item remove = Item::action("edit.delete", "Delete Design", "delete").with_key("Del");
  remove.danger = true;
  return {Item::action("file.new", "New", "plus").with_key("Ctrl+N"),
          Item::submenu("file.recent", "Open Recent", "folder_open",
                        {Item::action("recent.0", "rose-badge.tvl", ""), Item::action("recent.1", "logo-cap.tvl", ""),
                         Item::sep(), Item::note("Older files are in the Open dialog")}),
          Item::sep(),
          grid,
          Item::heading("Units"),
          mm,
          inches,
          Item::sep(),
          Item::action("edit.paste", "Paste", "paste").with_key("Ctrl+V").with_off_because("Nothing to paste"),
          remove};
}

// The colour a premultiplied `c` shows over an opaque `ground`.
theme::Color over(theme::Color c, theme::Color ground) {
  const auto mix = [&](std::uint8_t top, std::uint8_t below) {
    return static_cast<std::uint8_t>(std::lround(top + below * (255.0 - c.a) / 255.0));
  };
  return {mix(c.r, ground.r), mix(c.g, ground.g), mix(c.b, ground.b), 255};
}

class MenuWindow : public ::testing::TestWithParam<const char*> {};

TEST_P(MenuWindow, SubmenuOpenWithACheckedRow) {
  const std::string id = GetParam();
  const Tokens tokens = forms_test::theme_tokens(id);
  const std::vector<Item> items = window_items();
  forms_test::WindowRun run{.title = "menu", .size = {620, 440}, .tokens = tokens, .shots = 2, .frame_limit = 400};
  // After the first picture the pointer rests on the disabled row until its reason shows.
  int rest_from = -1;
  std::optional<double> rest_since;
  bool second_taken = false;
  run.input = [&](int frame, gui::RawInput& raw) {
    if (frame == rest_from) {
      if (const auto p = registry::handle_at("menu:edit.paste")) raw.events.emplace_back(gui::event::PointerMoved{*p});
    }
    const gui::Vec2 button = gui::centre_of(button_at);
    if (frame == 2) forms_test::press_at(raw, button);
    if (frame == 3) forms_test::release_at(raw, button);
    // Onto the submenu row (it opens), then across into the submenu's first row.
    if (frame == 6) {
      if (const auto p = registry::handle_at("menu:file.recent")) raw.events.emplace_back(gui::event::PointerMoved{*p});
    }
    if (frame == 9) {
      if (const auto p = registry::handle_at("menu:recent.0")) raw.events.emplace_back(gui::event::PointerMoved{*p});
    }
  };
  run.frame = [&](Region& root, int frame) {
    const Tokens t = Tokens::get();
    root.painter().rect_filled(root.max_rect(), {}, t.panel);
    const Response button = root.interact(WidgetId::named("menu_button"), button_at, gui::Sense::clicks());
    root.painter().rect_filled(button_at, gui::CornerRadii::same(t.control_radius), t.control_fill);
    Menu::button_items_output(root.ctx(), button, items);
    gui::Context& ctx = root.ctx();
    if (ctx.screenshot() && rest_from < 0) rest_from = frame + 1;
    if (frame == rest_from) rest_since = ctx.time();
    // The tooltip waits 0.3 s of rest; a little more lets it settle.
    if (rest_since && !second_taken && ctx.time() - *rest_since > 0.7) {
      second_taken = true;
      return true;
    }
    return frame == 16;
  };
  const auto caught = forms_test::run_window(run);
  ASSERT_TRUE(caught) << caught.error();
  const gui::ColorImage& shot = caught->images[0];
  EXPECT_TRUE(forms_test::save_png(shot, "menu-" + id + ".png"));
  const gui::ColorImage& tip_shot = caught->images[1];
  EXPECT_TRUE(forms_test::save_png(tip_shot, "menu-" + id + "-disabled-tooltip.png"));
  std::map<std::string, gui::Rect> rects = caught->rects;
  for (const char* name : {"menu:level:0", "menu:level:1", "menu:file.recent", "menu:recent.0", "menu:view.grid",
                           "menu:file.new", "menu:edit.paste"}) {
    ASSERT_TRUE(rects.contains(name)) << name;
  }
  using forms_test::near;
  const forms_test::Pixels at{shot};
  const gui::Rect root_level = rects["menu:level:0"];
  const gui::Rect sub_level = rects["menu:level:1"];
  // Below the button, and the submenu to the right of it at the parent row's height.
  EXPECT_EQ(root_level.min, (gui::Vec2{24, 50}));
  EXPECT_GT(sub_level.min.x, root_level.max.x);
  EXPECT_NEAR(sub_level.min.y, rects["menu:file.recent"].min.y - 7, 0.5);
  // The frame's fill in the margin beside the rows.
  const float mid = (root_level.min.y + root_level.max.y) / 2;
  EXPECT_TRUE(near(at(root_level.min.x + 3, mid), tokens.dialog_body, 6)) << id;
  EXPECT_TRUE(near(at(sub_level.min.x + 3, (sub_level.min.y + sub_level.max.y) / 2), tokens.dialog_body, 6)) << id;
  const theme::Color hot = over(tokens.accent_soft, tokens.dialog_body);
  // The open submenu's parent row and the pointer's row in the submenu are highlighted;
  // a row at rest is not.
  const auto row_ground = [&](const char* name) {
    const gui::Rect r = rects[name];
    // Between the mark box and the label, clear of the next level's shadow.
    return at(r.min.x + 26, (r.min.y + r.max.y) / 2);
  };
  EXPECT_TRUE(near(row_ground("menu:file.recent"), hot, 8)) << id;
  EXPECT_TRUE(near(row_ground("menu:recent.0"), hot, 8)) << id;
  EXPECT_TRUE(near(row_ground("menu:file.new"), tokens.dialog_body, 6)) << id;
  // The checked row's tick is drawn in the primary ink somewhere in its mark box.
  const gui::Rect grid = rects["menu:view.grid"];
  const float cy = (grid.min.y + grid.max.y) / 2;
  int ticked = 0;
  for (float y = cy - 8; y <= cy + 8; y += 1) {
    for (float x = grid.min.x + 6; x <= grid.min.x + 22; x += 1) {
      if (near(at(x, y), tokens.form_primary, 40)) ++ticked;
    }
  }
  EXPECT_GT(ticked, 4) << id;
  // The unchecked radio row has its ring but no dot at its centre.
  const gui::Rect inches = rects["menu:units.in"];
  EXPECT_TRUE(near(at(inches.min.x + 14, (inches.min.y + inches.max.y) / 2), tokens.dialog_body, 10)) << id;
  const gui::Rect mm = rects["menu:units.mm"];
  EXPECT_TRUE(near(at(mm.min.x + 14, (mm.min.y + mm.max.y) / 2), tokens.form_primary, 40)) << id;

  // Resting on the disabled row: no highlight on it, the submenu closed after its
  // grace, and the reason's tooltip below the pointer on the dialog ground.
  const forms_test::Pixels tip_at{tip_shot};
  const gui::Rect paste = rects["menu:edit.paste"];
  EXPECT_TRUE(near(tip_at(paste.min.x + 26, (paste.min.y + paste.max.y) / 2), tokens.dialog_body, 6)) << id;
  EXPECT_TRUE(near(tip_at(sub_level.min.x + 40, sub_level.min.y + 3), tokens.panel, 6)) << id;
  // The tooltip's frame and text stand below and right of the pointer, where the first
  // picture showed only the rows.
  const gui::Vec2 pointer = gui::centre_of(paste);
  int changed = 0;
  for (float y = pointer.y + 8; y < pointer.y + 40; y += 1) {
    for (float x = pointer.x + 8; x < pointer.x + 100; x += 1) {
      if (!near(tip_at(x, y), at(x, y)[0], at(x, y)[1], at(x, y)[2], 24)) ++changed;
    }
  }
  EXPECT_GT(changed, 60) << id;
}

INSTANTIATE_TEST_SUITE_P(Themes, MenuWindow, ::testing::Values("tavelo-chambray", "tavelo-denim"),
                         forms_test::theme_name);

}  // namespace
}  // namespace menu_window_test
}  // namespace zorl::ui::menu
