// Forms in the real window, on the X server that scripts/with-xvfb.sh starts for this
// test: a settings form and a dense form with long labels in the product's two Classic
// themes, painted by Mesa's software renderer and saved as screenshots.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "window_support.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/registry.hpp"

namespace zorl::ui::layout {
namespace {

using theme::Tokens;

using forms_test::classic_theme;
using forms_test::near;
using forms_test::save_png;

struct FormState {
  std::string name = "Tote bag, front";
  std::string empty;
  std::size_t machine = 1;
  std::size_t style = 0;
};

const std::vector<std::string> machines{"Brother PE-800", "Janome MB-7", "Tajima SAI"};
const std::vector<std::string> styles{"Satin column", "Tatami fill", "Running stitch"};

// The two forms side by side on the panel colour.
void forms(Region& root, FormState& s) {
  const Tokens t = Tokens::get();
  root.painter().rect_filled(root.max_rect(), {}, t.panel);
  auto left = root.child_at({{24, 24}, {404, 560}}, gui::Layout::down());
  settings_form(*left, 150, [&](Region& form) {
    form.style_mut().spacing.item_spacing = {4, 5};
    text_row(form, "Design name", s.name, "Untitled");
    text_row(form, "Customer", s.empty, "Who it is for");
    choice_row(form, "Machine", "machine", s.machine, machines);
    value_row(form, "Hoop", "130 × 180 mm");
    caption(form, "hoop-note", "The largest hoop the chosen machine takes.");
    value_row(form, "Threads", "Madeira Polyneon 40: 1800 white, 1967 navy, 1921 red, 1624 gold and 1640 green");
    row(form, "  Indented label", [&](Region& c) {
      const gui::Response r = c.allocate({96, 28}, gui::Sense::clicks());
      c.painter().rect_filled(r.rect, gui::CornerRadii::same(t.control_radius), t.control_fill);
      c.painter().rect_stroke(r.rect, gui::CornerRadii::same(t.control_radius), {1, t.control_border},
                              gui::StrokeKind::Inside);
      publish(c, r, gui::Role::Button);
    });
  });
  auto right = root.child_at({{436, 24}, {776, 560}}, gui::Layout::down());
  scope_inner(*right, [&](Region& form) {
    choice_row(form, "Stitch style of the selected objects", "style", s.style, styles);
    text_row(form, "Pull compensation", s.empty, "0.2 mm");
    value_row(form, "A very long label that the column has to cut short", "3 objects, 2 colours");
    value_row(form, "Notes", "Stitch the underlay first; the fabric is a stretchy knit, so keep the density low.");
    caption_in(form, "density", "Density in lines per millimetre, measured across the column.", t.warning);
  });
}

class FormsWindow : public ::testing::TestWithParam<const char*> {};

TEST_P(FormsWindow, SettingsAndDenseFormsReachTheScreen) {
  const std::string id = GetParam();
  const Tokens tokens = classic_theme(id);
  FormState state;
  forms_test::WindowRun run{.title = "forms",
                            .size = {800, 420},
                            .tokens = tokens,
                            .test_font = true,
                            .focus_window = false,
                            .frame_limit = 40};
  run.frame = [&](Region& root, int frame) {
    forms(root, state);
    return frame == 3;
  };
  const auto caught = forms_test::run_window(run);
  ASSERT_TRUE(caught) << caught.error();
  const gui::ColorImage& shot = caught->images.front();
  ASSERT_TRUE(save_png(shot, "forms-" + id + ".png"));

  // The panel shows between the forms; the field of the first row is filled in "field".
  EXPECT_TRUE(near(shot.pixel(420, 200), tokens.panel, 3));
  EXPECT_TRUE(near(shot.pixel(24 + 150 + 14 + 200, 24 + 3), tokens.field, 3));
  // Some ink in the label column of the first row: the label was painted.
  bool ink = false;
  for (std::size_t x = 24; x < 24 + 150 && !ink; ++x) {
    for (std::size_t y = 24 + 6; y < 24 + 22 && !ink; ++y) ink = !near(shot.pixel(x, y), tokens.panel, 3);
  }
  EXPECT_TRUE(ink);
  // The dense form's label column is 166.4 points, so its controls start between pixels;
  // the outline at their right end still shows.
  const std::uint8_t* edge = shot.pixel(775, 24 + 28 + 5 + 14);
  EXPECT_FALSE(near(edge, tokens.panel, 3));
  EXPECT_FALSE(near(edge, tokens.field, 3));
}

INSTANTIATE_TEST_SUITE_P(Classic, FormsWindow, ::testing::Values("tavelo-denim", "tavelo-chambray"),
                         forms_test::theme_name);

}  // namespace
}  // namespace zorl::ui::layout
