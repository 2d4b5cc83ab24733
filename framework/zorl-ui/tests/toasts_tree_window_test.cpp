// Toasts and tree rows in the real window, on the X server that scripts/with-xvfb.sh
// starts, in the product's two Classic themes: two toasts lifted above a dialog's footer
// band, and a sequence list in the middle of dragging its second row down the list.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "window_support.hpp"
#include "zorl/gui/bevels.hpp"
#include "zorl/gui/layers.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/toasts.hpp"
#include "zorl/ui/tree.hpp"

// The cases name only the fields they change.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace zorl::ui {
namespace toasts_tree_window_test {
namespace {

using theme::Tokens;

constexpr float row_h = 26;
constexpr gui::Rect list_rect{{20, 20}, {300, 400}};
constexpr gui::Rect footer_rect{{340, 330}, {900, 380}};

struct Screen {
  theme::TabAccent accent;

  void draw(Region& root) {
    gui::Context& ctx = root.ctx();
    const Tokens t = Tokens::get();
    accent = gui::tab_accent_current(ctx);
    root.painter().rect_filled(root.max_rect(), {}, t.panel);
    // The dialog: a body and its footer band, which the toasts must keep clear of.
    root.painter().rect_filled({{340, 60}, {900, 380}}, {}, t.dialog_body);
    root.painter().rect_filled(footer_rect, {}, t.dialog_footer);
    toast::note_footer(ctx, footer_rect);
    registry::publish_rect("test:footer", footer_rect);

    auto list = root.child_at(list_rect, gui::Layout::down());
    list->style_mut().spacing.item_spacing = {0, 0};
    auto rows = tree::keep_clear_of_the_scroll_bar(*list);
    static const char* const names[] = {"Border satin", "Leaf fill", "Stem run", "Petal 1", "Petal 2",
                                        "Petal 3",      "Outline",   "Monogram", "Lettering", "Tie off"};
    for (std::size_t i = 0; i < std::size(names); ++i) {
      const std::string key = "object " + std::to_string(i + 1);
      const std::string number = std::to_string(i + 1);
      const tree::TreeRow row{.drag = i,
                              .dot = i % 3 == 0 ? std::optional<gui::Color>(t.accent) : std::nullopt,
                              .name = names[i],
                              .summary = i % 2 == 0 ? "1 204" : "",
                              .key = key,
                              .number = number,
                              .selected = i == 3,
                              .dimmed = i == 6,
                              .tools_on_hover = true,
                              .visible = i != 6,
                              .locked = i == 8,
                              .mark = static_cast<std::uint8_t>(i == 3 ? 1 : 0),
                              .badge = static_cast<std::uint8_t>(i == 5 ? 1 : i == 2 ? 3 : 255)};
      (void)tree::tree_row(*rows, row);
    }

    const std::vector<toast::Toast> toasts{
        {.left = 0.6f, .key = "message-0", .text = "Exported “Roses.dst” to the machine folder.", .closable = true},
        {.key = "message-1",
         .text = "Deleted three objects.",
         .buttons = {{"Undo", toast::ToastButton::Tertiary}, {"Show", toast::ToastButton::Primary}},
         .kind = toast::ToastKind::Info}};
    toast::show_toasts(ctx, {{340, 0}, {900, 420}}, true, toasts);
  }
};

class ToastsTreeWindow : public ::testing::TestWithParam<const char*> {};

TEST_P(ToastsTreeWindow, ToastsOverADialogFooterAndATreeListMidDrag) {
  const std::string id = GetParam();
  const Tokens tokens = forms_test::theme_tokens(id);
  Screen screen;
  const gui::Vec2 start{150, list_rect.min.y + row_h * 1 + 13};
  const gui::Vec2 over{150, list_rect.min.y + row_h * 5 + 20};  // lower half of row 5
  forms_test::WindowRun run{.title = "toasts and tree", .size = {920, 420}, .tokens = tokens, .shots = 1, .frame_limit = 200};
  run.input = [&](int frame, gui::RawInput& raw) {
    if (frame == 4) raw.events.emplace_back(gui::event::PointerMoved{start});
    if (frame == 6) forms_test::press_at(raw, start);
    if (frame >= 8 && frame <= 16) {
      const float f = static_cast<float>(frame - 8) / 8.0f;
      raw.events.emplace_back(gui::event::PointerMoved{{start.x + (over.x - start.x) * f, start.y + (over.y - start.y) * f}});
    }
  };
  run.frame = [&](Region& root, int frame) {
    screen.draw(root);
    return frame >= 24;
  };
  const auto caught = forms_test::run_window(run);
  ASSERT_TRUE(caught) << caught.error();
  const gui::ColorImage& shot = caught->images[0];
  std::map<std::string, gui::Rect> rects = caught->rects;
  EXPECT_TRUE(forms_test::save_png(shot, "toasts-tree-" + id + ".png"));
  for (const char* name : {"toast:message-0", "toast:message-1", "toast:message-1:Show", "toast:message-0:close",
                           "tree:object 4", "tree:object 6"}) {
    ASSERT_TRUE(rects.contains(name)) << name;
  }
  using forms_test::near;
  const forms_test::Pixels at{shot};
  // The lower toast sits 7 points above the footer band, the other above it.
  const gui::Rect low = rects["toast:message-1"];
  const gui::Rect high = rects["toast:message-0"];
  EXPECT_NEAR(low.max.y, footer_rect.min.y - 7, 0.5);
  EXPECT_NEAR(high.max.y, low.min.y - 7, 0.5);
  EXPECT_TRUE(near(at(low.min.x + 6, gui::centre_of(low).y), tokens.dialog_body, 6)) << id;
  EXPECT_TRUE(near(at(gui::centre_of(footer_rect).x, footer_rect.max.y - 4), tokens.dialog_footer, 6)) << id;
  // The selected row's soft fill, and the insertion mark under row 6 (index 5), left of
  // the ghost label that follows the pointer.
  const gui::Rect selected = rects["tree:object 4"];
  EXPECT_TRUE(near(at(selected.min.x + 30, selected.min.y + 3), screen.accent.soft, 6)) << id;
  const gui::Rect target = rects["tree:object 6"];
  EXPECT_TRUE(near(at(target.min.x + 60, target.max.y - 0.5f), screen.accent.accent, 40)) << id;
}

INSTANTIATE_TEST_SUITE_P(Themes, ToastsTreeWindow, ::testing::Values("tavelo-denim", "tavelo-chambray"),
                         forms_test::theme_name);

}  // namespace
}  // namespace toasts_tree_window_test
}  // namespace zorl::ui
