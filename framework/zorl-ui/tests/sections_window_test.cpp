// Sections and cards in the real window, on the X server that scripts/with-xvfb.sh starts
// for this test, in the product's two Classic themes: a settings page of open and closed
// sections (with count chips, a dense one, a plain heading and a divider), a column of
// property cards (closed with a summary, open, closed with a summary cut short and one
// without), an empty state with two buttons and status lines in all four tones.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "window_support.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/sections.hpp"
#include "zorl/ui/widgets.hpp"

namespace zorl::ui::sections {
namespace {

using theme::Tokens;

void panel(Region& root, const gui::Rect& rect) {
  const Tokens t = Tokens::get();
  root.painter().add(gui::shape::Rect{rect, gui::CornerRadii::same(t.radius_lg), t.dialog_body, {1, t.dialog_rule},
                                      gui::StrokeKind::Inside});
}

void page(Region& root) {
  const Tokens t = Tokens::get();
  root.painter().rect_filled(root.max_rect(), {}, t.panel);

  panel(root, {{12, 12}, {392, 388}});
  auto settings = root.child_at({{24, 20}, {380, 380}}, gui::Layout::down());
  layout::form_look(*settings, t);
  const WidgetId page_id = settings->id().with("zorl_prefs_section");
  section_with(*settings, page_id.with("Stitch defaults"), "Stitch defaults", true, "3", SectionDensity::Spacious,
               [](Region& body) {
                 layout::value_row(body, "Fill spacing", "0.40 mm");
                 layout::value_row(body, "Satin spacing", "0.36 mm");
                 layout::value_row(body, "Running length", "2.5 mm");
               });
  section_with(*settings, page_id.with("Underlay"), "Underlay", false, "2", SectionDensity::Spacious,
               [](Region& body) { layout::value_row(body, "Kind", "Edge run"); });
  section_with(*settings, page_id.with("Hoop"), "Hoop and machine", true, std::nullopt, SectionDensity::Dense,
               [](Region& body) {
                 layout::value_row(body, "Hoop", "130 × 180 mm");
                 layout::value_row(body, "Machine", "Brother PE800");
               });
  divider(*settings, "hairline");
  section_heading(*settings, "Keyboard shortcuts");
  section_with(*settings, page_id.with("Großformat"), "Großformat und Straße", false, std::nullopt,
               SectionDensity::Spacious, [](Region&) {});

  panel(root, {{404, 12}, {748, 388}});
  auto cards = root.child_at({{416, 20}, {736, 380}}, gui::Layout::down());
  layout::form_look(*cards, t);
  widgets::card_with(*cards, "card_thread", "Thread", "Madeira 1147 · Rayon 40", false, [](Region&) {});
  widgets::card_with(*cards, "card_design", "Hoop", "130 × 180 mm", true, [](Region& body) {
    layout::value_row(body, "Size", "130 × 180 mm");
    layout::value_row(body, "Stitches", "12,480");
  });
  widgets::card_with(*cards, "card_fabric", "Fabric and thread",
                     "Cotton twill, medium weight, with a tear-away stabiliser under it", false, [](Region&) {});
  widgets::card_with(*cards, "card_sewing", "Joining objects", "", false, [](Region&) {});
  widgets::card_with(*cards, "card_saved", "Saved styles", "4 styles", false, [](Region&) {});

  panel(root, {{12, 400}, {748, 628}});
  auto lower = root.child_at({{24, 412}, {384, 620}}, gui::Layout::down());
  layout::form_look(*lower, t);
  const std::array<std::string_view, 2> actions{"Import shortcuts", "Restore defaults"};
  empty_state(*lower, "prefs_shortcuts", "Keyboard shortcuts",
              "The application has registered no commands yet, so there are no keys to show or change.", actions,
              true);
  auto lines = root.child_at({{404, 420}, {736, 620}}, gui::Layout::down());
  layout::form_look(*lines, t);
  lines->style_mut().spacing.item_spacing.y = 8;
  status_line(*lines, "Listening on 127.0.0.1:7311", StatusTone::Neutral);
  status_line(*lines, "Agents' commands wait while a sheet is open.", StatusTone::Warning);
  status_line(*lines, "Ctrl+K is taken by two commands: Knot and Kerning.", StatusTone::Error);
  status_line(*lines, "Tavelo is up to date.", StatusTone::Success);
}

class SectionsWindow : public ::testing::TestWithParam<const char*> {};

TEST_P(SectionsWindow, SettingsPageCardsEmptyStateAndStatusLines) {
  const std::string id = GetParam();
  const Tokens tokens = forms_test::classic_theme(id);
  std::optional<gui::Rect> underlay;
  forms_test::WindowRun run{.title = "sections", .size = {760, 640}, .tokens = tokens};
  run.input = [&](int frame, gui::RawInput& raw) {
    // Resting on the closed section shows its hover look.
    if (frame == 4 && underlay) raw.events.emplace_back(gui::event::PointerMoved{gui::centre_of(*underlay)});
  };
  run.frame = [&](Region& root, int frame) {
    page(root);
    underlay = test_support::published_rect("dialog:section:Underlay");
    return frame == 11;
  };
  const auto caught = forms_test::run_window(run);
  ASSERT_TRUE(caught) << caught.error();
  const gui::ColorImage& shot = caught->images.front();
  std::map<std::string, gui::Rect> rects = caught->rects;
  ASSERT_TRUE(forms_test::save_png(shot, "sections-" + id + ".png"));
  for (const char* name :
       {"dialog:section:Stitch defaults", "dialog:section:Stitch defaults:count", "dialog:section:Underlay",
        "dialog:section:Hoop and machine", "dialog:heading:Keyboard shortcuts", "dialog:divider:hairline",
        "dialog:section:Thread", "dialog:section:Thread:summary", "dialog:section:Fabric and thread:summary",
        "dialog:section:Joining objects", "empty:Keyboard shortcuts", "dialog:button:Import shortcuts",
        "dialog:status:Tavelo is up to date."}) {
    ASSERT_TRUE(rects.contains(name)) << name;
  }
  EXPECT_FALSE(rects.contains("dialog:section:Hoop:summary")) << "an open card shows no summary";
  EXPECT_FALSE(rects.contains("dialog:section:Joining objects:summary"));
  using forms_test::near;
  const forms_test::Pixels at{shot};
  // The count chip's pill in the footer colour beside its number.
  const gui::Rect chip = rects["dialog:section:Stitch defaults:count"];
  EXPECT_EQ(chip.height(), 20);
  EXPECT_TRUE(near(at(chip.min.x + 4, chip.min.y + 10), tokens.dialog_footer, 8)) << id;
  // The hovered closed section is filled in `hover` out to its right edge, one point in
  // from its top and bottom.
  const gui::Rect hovered = rects["dialog:section:Underlay"];
  EXPECT_TRUE(near(at(hovered.max.x - 3, hovered.min.y + 3), tokens.hover, 10)) << id;
  EXPECT_TRUE(near(at(hovered.max.x - 3, hovered.min.y + 0.5f), tokens.dialog_body, 10)) << id;
  // The rule of a closed card runs at the header's middle out to the right edge.
  const gui::Rect joining = rects["dialog:section:Joining objects"];
  const float cy = (joining.min.y + joining.max.y) * 0.5f;
  bool rule = false;
  for (const float dy : {-1.0f, 0.0f, 1.0f}) rule |= !near(at(joining.max.x - 4, cy + dy), tokens.dialog_body, 2);
  EXPECT_TRUE(rule) << id << ": the rule";
  EXPECT_TRUE(near(at(joining.max.x - 4, cy - 4), tokens.dialog_body, 4)) << id;
  EXPECT_TRUE(near(at(joining.max.x - 4, cy + 4), tokens.dialog_body, 4)) << id;
}

INSTANTIATE_TEST_SUITE_P(Themes, SectionsWindow, ::testing::Values("tavelo-chambray", "tavelo-denim"),
                         forms_test::theme_name);

}  // namespace
}  // namespace zorl::ui::sections
