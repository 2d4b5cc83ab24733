// Choice rows and a typed dropdown in the real window, on the X server that
// scripts/with-xvfb.sh starts for this test, in the product's two Classic themes: a
// choice row with its label beside the segments, one stacked under its label, one that
// gave way to a dropdown list, a row of chips and a list row, and a typed dropdown open
// with the tip of the option under the pointer showing.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "window_support.hpp"
#include "zorl/ui/choice.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/look.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/widgets.hpp"

namespace zorl::ui {
namespace choice_window_test {
namespace {

using theme::Tokens;

enum class Units : std::uint8_t { Millimetres, Inches };
enum class Cmd : std::uint8_t { Stitch, Jump, Trim, Stop };
enum class Corner : std::uint8_t { Mitre, Square, Round, Overlap };
enum class Style : std::uint8_t { Tatami, Satin, Contour, Radial };

struct Values {
  Units units = Units::Millimetres;
  Cmd cmd = Cmd::Jump;
  Corner corner = Corner::Round;
  Style style = Style::Satin;
  bool chip = true;
};

const std::vector<widgets::ChoicePair<Units>> units_options{{Units::Millimetres, "mm"}, {Units::Inches, "in"}};
const std::vector<widgets::ChoiceOption<Cmd>> command_options{{Cmd::Stitch, "Stitch", "Sew to this point"},
                                                              {Cmd::Jump, "Jump", "Move here without sewing"},
                                                              {Cmd::Trim, "Trim", "Cut the thread here"},
                                                              {Cmd::Stop, "Stop", "Pause the machine here (and trim)"}};
const std::vector<widgets::ChoicePair<Corner>> corner_options{{Corner::Mitre, "Mitred corner"},
                                                              {Corner::Square, "Squared-off corner"},
                                                              {Corner::Round, "Rounded corner"},
                                                              {Corner::Overlap, "Overlapping corner"}};
const std::vector<std::pair<Style, std::string_view>> style_options{
    {Style::Tatami, "Tatami fill"}, {Style::Satin, "Satin fill"}, {Style::Contour, "Contour fill"}, {Style::Radial, "Radial fill"}};
const std::vector<std::string> style_tips{"Rows of running stitches", "Long zigzag stitches across the shape"};

std::string_view style_name(Style s) {
  for (const auto& [v, label] : style_options) {
    if (v == s) return label;
  }
  return "";
}

void screen(Region& root, Values& v) {
  const Tokens t = Tokens::get();
  root.painter().rect_filled(root.max_rect(), {}, t.panel);
  auto left = root.child_at({{16, 16}, {336, 600}}, gui::Layout::down());
  layout::form_look(*left, t);
  left->style_mut().spacing.item_spacing = {6, 10};
  (void)widgets::choice(*left, "Units", v.units, units_options);

  // A column as wide as the commands need and 40 points more: too narrow beside the
  // label, so they stand under it.
  std::vector<std::string_view> labels;
  for (const auto& o : command_options) labels.push_back(o.label);
  const float s = widgets::segments_width(*left, labels);
  {
    const gui::Vec2 top = left->cursor();
    auto column = left->child_at(gui::rect_from_size(top, {s + 40, 80}), gui::Layout::down());
    if (const auto picked = widgets::choice_of<Cmd>(*column, "Command", v.cmd, command_options)) v.cmd = *picked;
    left->place({s + 40, column->used_rect().max.y - top.y});
  }
  // Four long corners do not fit beside their label in 320 points.
  (void)widgets::choice(*left, "Corner", v.corner, corner_options);

  auto chips = left->child(gui::Layout::across());
  chips->style_mut().spacing.item_spacing = {6, 6};
  if (choice::choice_chip(*chips, "Satin", "Satin", v.chip).clicked) v.chip = !v.chip;
  (void)choice::choice_chip(*chips, "Fill", "Fill", !v.chip);
  chips.reset();
  (void)choice::list_picker(*left, "Madeira", "Madeira Polyneon 40", true);
  (void)choice::list_picker(*left, "Isacord", "Isacord 40", false);

  auto right = root.child_at({{360, 16}, {620, 600}}, gui::Layout::down());
  layout::form_look(*right, t);
  (void)widgets::dropdown(*right, "area_style", "Fill style", style_name(v.style), 160, v.style, style_options, style_tips);
}

class ChoiceWindow : public ::testing::TestWithParam<const char*> {};

TEST_P(ChoiceWindow, RowsSideBySideStackedFallenBackAndAnOpenTypedDropdown) {
  const std::string id = GetParam();
  const Tokens tokens = forms_test::classic_theme(id);
  Values values;
  std::optional<gui::Vec2> style_at;
  std::optional<gui::Vec2> tatami_at;
  std::optional<double> hovered_since;
  bool asked = false;
  forms_test::WindowRun run{.title = "choices", .size = {640, 400}, .tokens = tokens, .frame_limit = 600};
  run.input = [&](int frame, gui::RawInput& raw) {
    if (frame == 4 && style_at) forms_test::press_at(raw, *style_at);
    if (frame == 5 && style_at) forms_test::release_at(raw, *style_at);
    // Rest on the first option so that its tip shows.
    if (frame == 8 && tatami_at) raw.events.emplace_back(gui::event::PointerMoved{*tatami_at});
  };
  run.frame = [&](Region& root, int frame) {
    gui::Context& ctx = root.ctx();
    if (frame == 0) widgets::set_options(ctx, {true, true, true});
    screen(root, values);
    style_at = registry::handle_at("dialog:Fill style");
    if (!tatami_at) tatami_at = registry::handle_at("dialog:Fill style:Tatami fill");
    if (frame == 8) hovered_since = ctx.time();
    const bool rested = hovered_since && ctx.time() - *hovered_since > 1.0;
    if (!rested || asked) return false;
    asked = true;
    return true;
  };
  const auto caught = forms_test::run_window(run);
  ASSERT_TRUE(caught) << caught.error();
  const gui::ColorImage& shot = caught->images.front();
  std::map<std::string, gui::Rect> rects = caught->rects;
  ASSERT_TRUE(forms_test::save_png(shot, "choices-" + id + ".png"));
  using forms_test::near;
  const forms_test::Pixels at{shot};
  for (const char* name : {"dialog:segments:Units", "dialog:Units:mm", "dialog:segments:Command", "dialog:Command:Jump",
                           "dialog:widget:Corner", "dialog:list:Satin", "dialog:list:Madeira", "dialog:widget:Fill style",
                           "dialog:Fill style:Tatami fill", "dialog:Fill style:Radial fill"}) {
    ASSERT_TRUE(rects.contains(name)) << name;
  }
  EXPECT_FALSE(rects.contains("dialog:segments:Corner")) << "the corners gave way to a dropdown";

  // Side by side: the segments start right of the label column, on its line.
  const gui::Rect units = rects["dialog:segments:Units"];
  EXPECT_GT(units.min.x, 16 + 100);
  // Stacked: the segments start at the column's left edge, under the label.
  const gui::Rect command = rects["dialog:segments:Command"];
  EXPECT_FLOAT_EQ(command.min.x, 16);
  EXPECT_GT(command.min.y, units.max.y + 22);

  // The current segment is filled with the chosen fill, the others show the track.
  const theme::Color chosen = tokens.chosen.fill.value_or(tokens.selected_bg);
  const gui::Rect mm = rects["dialog:Units:mm"];
  const gui::Rect inches = rects["dialog:Units:in"];
  EXPECT_TRUE(near(at(mm.min.x + 3, mm.min.y + mm.height() / 2), chosen, 6)) << id;
  EXPECT_TRUE(near(at(inches.max.x - 4, inches.min.y + inches.height() / 2), tokens.control_fill, 6)) << id;
  const gui::Rect jump = rects["dialog:Command:Jump"];
  EXPECT_TRUE(near(at(jump.min.x + 3, jump.min.y + 4), chosen, 6)) << id;
  // The selected chip's fill, inside its rounded corners.
  const gui::Rect chip = rects["dialog:list:Satin"];
  EXPECT_TRUE(near(at(chip.min.x + chip.width() / 2, chip.min.y + 3), chosen, 6)) << id;
}

INSTANTIATE_TEST_SUITE_P(Themes, ChoiceWindow, ::testing::Values("tavelo-denim", "tavelo-chambray"),
                         forms_test::theme_name);

}  // namespace
}  // namespace choice_window_test
}  // namespace zorl::ui
