// The colour list and thread picker drawn in the settings column on the headless host:
// the rows and their menus, "Sew it" and "Undo", and the picker opened from a swatch,
// filtered by a typed query and closed by a pick or by "Close".
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "column_support.hpp"
#include "app/state/auto/auto_state.hpp"

namespace auto_column_test {
namespace {

using autodigitize::ColourEdit;
using autodigitize::ColourIndex;

class List : public ::testing::Test, public Column {
 public:
  List() {
    app().auto_settings = autodigitize::AutoOpts::for_preset(autodigitize::Preset::Logo);
    a = analysis_of({{250, 250, 250}, {200, 20, 20}, {20, 20, 200}, {20, 160, 40}});
    a.background = 0;
    a.dropped = {0, 3};
    show(a);
    frames(3);
  }
  Rgb found(ColourIndex i) const { return auto_::found_rgb(a, i); }
  autodigitize::Analysis a;
};

TEST_F(List, RowsShowTheThreadOrWhyAColourIsNotSewn) {
  for (const char* label : {"Background, not sewn", "C1 Thread 1", "C2 Thread 2", "Not sewn"}) {
    EXPECT_NE(node(label), nullptr) << label << ": " << labels();
  }
  EXPECT_NE(node("More for C1 Thread 1"), nullptr);
  EXPECT_EQ(node("More for Background, not sewn"), nullptr) << "an unsewn colour has no menu";
}

TEST_F(List, TheMenusDropAColourOrSewItAsPartOfAnother) {
  press("dialog:icon:More for C1 Thread 1");
  press("menu:drop");
  EXPECT_EQ(app().auto_settings.colour_edits, (std::vector<ColourEdit>{ColourEdit{ColourEdit::Drop{found(1)}}}));

  press("dialog:icon:More for C2 Thread 2");
  press("menu:merge");
  // Colour 2 is offered colour 1 only: not itself, not the unsewn 0 and 3.
  EXPECT_FALSE(zui::registry::handle_at("menu:merge:2").has_value());
  EXPECT_FALSE(zui::registry::handle_at("menu:merge:3").has_value());
  press("menu:merge:1");
  ASSERT_EQ(app().auto_settings.colour_edits.size(), 2u);
  EXPECT_EQ(app().auto_settings.colour_edits[1], (ColourEdit{ColourEdit::Merge{found(2), found(1)}}));

  // The merge row, and "Undo" sewing the colour again: its drops and merges go.
  app().auto_settings.colour_edits.push_back(ColourEdit{ColourEdit::Drop{found(2)}});
  frames(2);
  EXPECT_NE(node("sews as part of"), nullptr) << labels();
  click("Undo");
  EXPECT_EQ(app().auto_settings.colour_edits, (std::vector<ColourEdit>{ColourEdit{ColourEdit::Drop{found(1)}}}));
  EXPECT_EQ(node("sews as part of"), nullptr);
}

TEST_F(List, AColourWithNothingToJoinHasTheSubmenuDisabled) {
  a.dropped = {0, 2, 3};
  show(a);
  frames(2);
  press("dialog:icon:More for C1 Thread 1");
  const gui::AccessNode* merge = node("Sew it as part of");
  ASSERT_NE(merge, nullptr) << labels();
  EXPECT_TRUE(merge->disabled);
  const gui::AccessNode* drop = node("Don't sew this colour");
  ASSERT_NE(drop, nullptr);
  EXPECT_FALSE(drop->disabled);
}

TEST_F(List, SewItSewsAColourAgainOrTheBackground) {
  app().auto_settings.drop_colours = {found(3)};
  app().auto_settings.colour_edits = {ColourEdit{ColourEdit::Drop{found(3)}}};
  app().auto_settings.leave_background = true;
  frames(2);
  // The first "Sew it" is the background's row.
  click("Sew it");
  EXPECT_FALSE(app().auto_settings.leave_background);
  EXPECT_EQ(app().auto_settings.colour_edits.size(), 1u) << "the background adds and removes no edit";

  // The preview still shows the background unsewn: the second "Sew it" is colour 3's.
  const gui::AccessNode* second = nullptr;
  for (const gui::AccessNode& n : driver.ctx().last_access_tree().nodes) {
    if (n.bounds && n.label == "Sew it" && n.bounds->min.y > node("Sew it")->bounds->max.y) second = &n;
  }
  ASSERT_NE(second, nullptr);
  click_at(gui::centre_of(*second->bounds));
  EXPECT_TRUE(app().auto_settings.colour_edits.empty());
  EXPECT_TRUE(app().auto_settings.drop_colours.empty());
}

TEST_F(List, ThePickerOpensFromTheSwatchFiltersAndPicks) {
  const std::optional<production::Palette> chart = app().library.preferred_chart();
  ASSERT_TRUE(chart.has_value());
  state().picker_filter = "left over";
  press("swatch:C1 Thread 1");
  EXPECT_EQ(state().picker_colour, found(1));
  EXPECT_EQ(state().picker_filter, "");
  frames(2);
  EXPECT_NE(node("A thread from " + chart->name), nullptr) << labels();
  EXPECT_NE(node("Find a thread by name or number"), nullptr);

  // The nearest thread first, its difference shown.
  const std::vector<auto_::Candidate> nearest = auto_::picker_candidates(*chart, found(1), "");
  ASSERT_FALSE(nearest.empty());
  EXPECT_NE(zui::registry::handle_at("dialog:list:" + auto_::candidate_text(nearest[0])), std::nullopt);

  // Typed into the search, the list narrows to the matches.
  const production::PaletteThread& wanted = chart->threads[chart->threads.size() / 2];
  const gui::AccessNode* box = node("Find a thread by name or number");
  ASSERT_NE(box, nullptr);
  click_at(gui::centre_of(*box->bounds));
  driver.text(wanted.name);
  frames(3);
  EXPECT_EQ(state().picker_filter, wanted.name);
  const std::vector<auto_::Candidate> matches = auto_::picker_candidates(*chart, found(1), wanted.name);
  ASSERT_FALSE(matches.empty());
  const std::string text = "dialog:list:" + auto_::candidate_text(matches.back());
  if (nearest.size() > 1 && matches.size() == 1) {
    EXPECT_FALSE(zui::registry::handle_at("dialog:list:" + auto_::candidate_text(nearest.back())).has_value());
  }
  press(text);
  EXPECT_FALSE(state().picker_colour.has_value()) << "a pick closes the picker";
  ASSERT_EQ(app().auto_settings.colour_edits.size(), 1u);
  const auto* use = std::get_if<ColourEdit::UseThread>(&app().auto_settings.colour_edits[0].edit);
  ASSERT_NE(use, nullptr);
  EXPECT_EQ(use->colour, found(1));
  EXPECT_EQ(use->thread, chart->thread(*matches.back().entry));
  EXPECT_EQ(node("A thread from " + chart->name), nullptr);
}

TEST_F(List, CloseShutsThePickerAndAMenuOpensIt) {
  press("dialog:icon:More for C2 Thread 2");
  press("menu:pick");
  EXPECT_EQ(state().picker_colour, found(2));
  frames(2);
  click("Close");
  EXPECT_FALSE(state().picker_colour.has_value());
  EXPECT_TRUE(app().auto_settings.colour_edits.empty());
}

}  // namespace
}  // namespace auto_column_test
