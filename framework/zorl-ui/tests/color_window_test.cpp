// The colour well with its picker open in the real window, on the X server that
// scripts/with-xvfb.sh starts for this test, in the product's two Classic themes: the
// swatch and its hex field, the popover with the saturation and value square, the hue
// strip, the channel fields and the picker's hex field.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "window_support.hpp"
#include "zorl/ui/color.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/look.hpp"
#include "zorl/ui/registry.hpp"

namespace zorl::ui {
namespace {

using theme::Tokens;

class ColourWindow : public ::testing::TestWithParam<const char*> {};

TEST_P(ColourWindow, WellWithItsPickerOpen) {
  const std::string id = GetParam();
  const Tokens tokens = forms_test::classic_theme(id);
  Rgb colour{180, 40, 120};  // its hue marker sits far from the pixels checked
  Rgb colour_seen;
  std::optional<gui::Vec2> swatch_at;
  forms_test::WindowRun run{.title = "colour", .size = {420, 420}, .tokens = tokens};
  run.input = [&](int frame, gui::RawInput& raw) {
    if (frame == 3 && swatch_at) forms_test::press_at(raw, *swatch_at);
    if (frame == 4 && swatch_at) forms_test::release_at(raw, *swatch_at);
    // The pointer leaves the swatch, so no tooltip covers the picker.
    if (frame == 6) raw.events.emplace_back(gui::event::PointerMoved{{620, 380}});
  };
  run.frame = [&](Region& root, int frame) {
    const Tokens t = Tokens::get();
    root.painter().rect_filled(root.max_rect(), {}, t.panel);
    auto column = root.child_at({{16, 16}, {400, 400}}, gui::Layout::down());
    layout::form_look(*column, t);
    color::well(*column, colour, "Thread", true);
    swatch_at = registry::handle_at("colour:Thread");
    if (frame != 15) return false;
    colour_seen = colour;
    return true;
  };
  const auto caught = forms_test::run_window(run);
  ASSERT_TRUE(caught) << caught.error();
  const gui::ColorImage& shot = caught->images.front();
  std::map<std::string, gui::Rect> rects = caught->rects;
  ASSERT_TRUE(forms_test::save_png(shot, "colour-" + id + ".png"));
  for (const char* name : {"colour:Thread", "colour:Thread:hex", "kit:popup", "colour:square", "colour:hue",
                           "colour:picker:hex", "dialog:widget:Red", "dialog:widget:Blue"}) {
    ASSERT_TRUE(rects.contains(name)) << name;
  }
  EXPECT_EQ(colour_seen, (Rgb{180, 40, 120}));  // looking changes nothing
  using forms_test::near;
  const forms_test::Pixels at{shot};
  // The swatch shows the colour inside its outline.
  const gui::Rect swatch = rects["colour:Thread"];
  EXPECT_TRUE(near(at(swatch.min.x + 17, swatch.min.y + 14), 180, 40, 120, 4)) << id;
  // The hue strip: red just inside its left edge (the hue turns fast there in linear
  // light, so only red's dominance is checked), green a third along, blue two thirds.
  const gui::Rect hue = rects["colour:hue"];
  const float y = (hue.min.y + hue.max.y) / 2;
  const std::uint8_t* red = at(hue.min.x + 1.5f, y);
  EXPECT_TRUE(red[0] >= 230 && red[1] <= 80 && red[2] <= 20) << id << " " << int(red[0]) << " " << int(red[1]);
  EXPECT_TRUE(near(at(hue.min.x + hue.width() / 3, y), 0, 255, 0, 16)) << id;
  EXPECT_TRUE(near(at(hue.min.x + 2 * hue.width() / 3, y), 0, 0, 255, 16)) << id;
  // The square: white at its top-left, black along its bottom.
  const gui::Rect square = rects["colour:square"];
  EXPECT_TRUE(near(at(square.min.x + 3, square.min.y + 3), 255, 255, 255, 24)) << id;
  EXPECT_TRUE(near(at(square.max.x - 40, square.max.y - 2), 0, 0, 0, 16)) << id;
}

INSTANTIATE_TEST_SUITE_P(Themes, ColourWindow, ::testing::Values("tavelo-chambray", "tavelo-denim"),
                         forms_test::theme_name);

}  // namespace
}  // namespace zorl::ui
