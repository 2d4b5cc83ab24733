// The floating controls' plain rules: the bar's buttons by selection and their hover
// texts, the thread it shows, the zoom percentage and its reset, the view toggles beside
// their "view.show" rows, the view pill's fold, and the empty-state card's conditions and
// the space before its buttons.
#include "app/state/canvas/area_rules.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/state/commands/bodies.hpp"
#include "app/state/state_support.hpp"

namespace tavelo::app {
namespace canvas {
namespace {

using state_test::StateTest;

TEST(SelectionBarRules, ButtonsFollowTheSelection) {
  using B = BarItem;
  struct Case {
    const char* what;
    std::size_t count;
    bool one_group;
    std::vector<B> want;
  };
  // A head and a tail joined. For one object the tail starts at EditPoints, so Thread, Separator
  // and Duplicate are the head. Group or Ungroup appears only from two objects up, and one_group
  // picks which of them.
  const std::vector<Case> cases{
      {"one object", 1, false,
       {B::Thread, B::Separator, B::Duplicate, B::EditPoints, B::EditStitches, B::Separator, B::Delete}},
      // A lone grouped object is still one object: no Ungroup for it.
      {"one object of a group", 1, true,
       {B::Thread, B::Separator, B::Duplicate, B::EditPoints, B::EditStitches, B::Separator, B::Delete}},
      {"two ungrouped", 2, false, {B::Thread, B::Separator, B::Duplicate, B::Group, B::Separator, B::Delete}},
      {"one whole group", 3, true, {B::Thread, B::Separator, B::Duplicate, B::Ungroup, B::Separator, B::Delete}},
  };
  for (const Case& c : cases) {
    std::vector<B> got = bar_head(c.count, c.one_group);
    // Takes only the count, not one_group, so it can be asked again after the head's buttons have
    // changed the selection.
    const std::vector<B> tail = bar_tail(c.count);
    got.insert(got.end(), tail.begin(), tail.end());
    EXPECT_EQ(got, c.want) << c.what;
  }
  // The tail is read with the count after Group or Ungroup ran: a group that became one
  // object shows the editing tools in the same frame.
  EXPECT_EQ(bar_tail(1).front(), B::EditPoints);
}

TEST(SelectionBarRules, RowsRunTheirCommandsAndShowTheirState) {
  struct Case {
    BarItem item;
    std::string_view icon, label, command;
    std::uint8_t state;
  };
  for (const Case& c : {Case{BarItem::Duplicate, "copy", "Duplicate", "edit.duplicate", 2},
                        Case{BarItem::Ungroup, "link_break", "Ungroup", "object.ungroup", 1},
                        Case{BarItem::Group, "link", "Group: select and move together", "object.group", 0},
                        Case{BarItem::EditPoints, "nodes", "Edit points", "tool.points", 2},
                        Case{BarItem::EditStitches, "needle", "Edit stitches one by one", "tool.stitches", 2},
                        Case{BarItem::Delete, "delete", "Delete", "edit.delete", 2}}) {
    // Asserted because the result is dereferenced below; items without a button give an empty
    // optional.
    const auto b = bar_button(c.item);
    ASSERT_TRUE(b) << c.label;
    EXPECT_EQ(b->icon, c.icon);
    EXPECT_EQ(b->label, c.label);
    EXPECT_EQ(b->command, c.command);
    EXPECT_EQ(b->state, c.state) << c.label;
  }
  // Two commands supply the chords for this one button's hint, in this order, which is how "P or
  // Enter" comes about in the hover text.
  EXPECT_EQ(bar_button(BarItem::EditPoints)->keys, (std::array<std::string_view, 2>{"tool.points", "edit.return"}));
  EXPECT_FALSE(bar_button(BarItem::Thread));
  EXPECT_FALSE(bar_button(BarItem::Separator));
}

TEST(SelectionBarRules, HoverTextsWithAndWithoutChords) {
  struct Case {
    std::vector<std::string> keys;
    std::string want;
  };
  // Unbound chords arrive as empty strings and are skipped, so " or " appears only between two
  // real ones. With none left the label stands alone, without brackets.
  for (const Case& c : {Case{{"P", "Enter"}, "Edit points  (P or Enter)"}, Case{{"P", ""}, "Edit points  (P)"},
                        Case{{"", "Enter"}, "Edit points  (Enter)"}, Case{{"", ""}, "Edit points"},
                        Case{{}, "Edit points"}}) {
    EXPECT_EQ(hover_text("Edit points", joined_hint(c.keys)), c.want);
  }
  // A bound and an unbound chord in one bar.
  EXPECT_EQ(hover_text("Group: select and move together", "Ctrl+G"), "Group: select and move together  (Ctrl+G)");
  EXPECT_EQ(hover_text("Ungroup", ""), "Ungroup");
}

TEST(SelectionBarRules, CurrentThreadIsTheFirstSelectedInDesignOrder) {
  StateTest t;
  auto& d = t.app.front.design;
  const ObjectId a = t.add(state_test::square(0, 0, 10));
  const ObjectId b = t.add(state_test::square(20, 0, 10));
  d.objects[0].color = ThreadIndex{3};
  d.objects[1].color = ThreadIndex{1};
  struct Case {
    std::vector<ObjectId> selection;
    std::size_t want;
  };
  // {b, a} gives 3, the colour of a, because a comes first in the design whatever the order of
  // selection. An empty selection or an unknown id falls back to thread 0.
  for (const Case& c : {Case{{b, a}, 3}, Case{{b}, 1}, Case{{}, 0}, Case{{ObjectId{999}}, 0}}) {
    EXPECT_EQ(current_thread(d, c.selection).value, c.want);
  }
}

TEST(ZoomPillRules, PercentageInSinglePrecisionRoundedHalfAway) {
  struct Case {
    double zoom;
    std::int64_t percent;
    const char* text;
  };
  // A zoom of 4 is 100%, so the percentage is the zoom times 25. 0.34 gives 8.5 and must show 9,
  // where rounding halves to even would give 8; 0.3 gives 7.5 and shows 8.
  for (const Case& c : {Case{4.0, 100, "100%"}, Case{0.3, 8, "8%"}, Case{120.0, 3000, "3000%"},
                        Case{0.34, 9, "9%"}, Case{1.0, 25, "25%"}}) {
    EXPECT_EQ(zoom_percent(c.zoom), c.percent) << c.zoom;
    EXPECT_EQ(zoom_text(c.zoom), c.text) << c.zoom;
  }
}

TEST(ZoomPillRules, ResetClampsFourIntoTheLimitsAndKeepsTheHistory) {
  struct Case {
    double min, max, want;
  };
  // The reset aims for 4, the 100% zoom, and takes the nearest limit when that is out of range: 5
  // for limits of 5 to 10, 2 for limits of 0.1 to 2.
  for (const Case& c : {Case{0.3, 120.0, 4.0}, Case{5.0, 10.0, 5.0}, Case{0.1, 2.0, 2.0}}) {
    auto cam = zorl::canvas::Camera2d::make(7.0, {3.0, 4.0}, c.min, c.max);
    cam.pan = {40.0, -12.0};
    // Stores one view, so the check at the end can show that the reset neither clears the history
    // nor adds to it.
    cam.push_view();
    reset_zoom(cam);
    EXPECT_EQ(cam.zoom, c.want);
    EXPECT_EQ(cam.pan.x, 0.0);
    EXPECT_EQ(cam.pan.y, 0.0);
    EXPECT_EQ(cam.history.size(), 1u);
  }
}

TEST(ViewPillRules, MenuLabelsAreCutAtTheKeyHintThenTheColon) {
  // "Needle penetrations (zoom in to see them)" keeps its bracket, since only one space stands
  // before it; a key hint is preceded by two. The list also fixes the order of the toggles.
  const std::vector<std::string_view> want{"Thread shading",
                                           "Stitches",
                                           "Colour by sewing stage",
                                           "Needle penetrations (zoom in to see them)",
                                           "Jumps between objects",
                                           "Trims, stops and colour changes",
                                           "Density map",
                                           "Shape outlines"};
  std::vector<std::string_view> got;
  for (const ViewToggle& t : view_toggles) got.push_back(menu_label(t.hover));
  EXPECT_EQ(got, want);
  // Both cuts on one text: dropping the hint leaves "a: b", and dropping everything from the colon
  // leaves "a".
  EXPECT_EQ(menu_label("a: b  (c)"), "a");
}

TEST(ViewPillRules, EachToggleIsTheFlagOfItsViewShowRow) {
  StateTest t;
  for (std::size_t i = 0; i < view_toggles.size(); ++i) {
    const ViewToggle& v = view_toggles[i];
    const auto checked = bodies::checked(v.command);
    ASSERT_TRUE(checked) << v.command;
    const bool before = checked(t.app, zorl::commands::registry::detail::empty_object());
    // A reference into the app, so the flip below changes the real setting, and the command's
    // checked state has to follow it.
    bool& flag = view_flag(t.app, v.flag);
    EXPECT_EQ(flag, before) << v.command;
    flag = !flag;
    EXPECT_EQ(checked(t.app, zorl::commands::registry::detail::empty_object()), !before) << v.command;
    // And no other toggle moved with it.
    for (std::size_t j = 0; j < view_toggles.size(); ++j) {
      if (j == i) continue;
      const auto other = bodies::checked(view_toggles[j].command);
      EXPECT_EQ(other(t.app, zorl::commands::registry::detail::empty_object()), view_flag(t.app, view_toggles[j].flag));
    }
    // Puts the flag back, so the next toggle is tested from the starting state.
    flag = !flag;
  }
}

TEST(ViewPillRules, FoldsWhenTheCanvasIsNarrowerThanNeeded) {
  struct Case {
    float width;
    std::optional<float> zoom_pill;
    bool compact;
  };
  // The pill folds only below the limit, not at it. Beside a zoom pill 300 wide the limit is 622;
  // with no width known for that pill it is 652, so 622 is enough in the first case but not in the
  // second.
  for (const Case& c : {Case{622.0f, 300.0f, false}, Case{621.0f, 300.0f, true}, Case{652.0f, std::nullopt, false},
                        Case{651.0f, std::nullopt, true}, Case{600.0f, std::nullopt, true},
                        Case{2000.0f, 300.0f, false}}) {
    EXPECT_EQ(view_pill_compact(c.width, c.zoom_pill), c.compact) << c.width;
  }
}

TEST(ViewPillRules, MenuItemIds) {
  // Every index from 0 to 7 must survive the trip to an id and back.
  for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(view_item_index(view_item_id(i)), i);
  // 8 is the first index past the end. "view:10" must be refused as a whole, not read as 1, and a
  // sign, a letter, a missing number or another prefix gives no index either.
  for (const char* bad : {"view:8", "view:", "view:10", "view:-1", "views:1", "", "view:a"}) {
    EXPECT_FALSE(view_item_index(bad)) << bad;
  }
}

TEST(EmptyStateRules, TheToolTable) {
  struct Case {
    Tool tool;
    bool shown;
  };
  // The card stays for tools that select, adjust, measure or pan, and goes for the five that make
  // something new. A new tool needs a row here.
  for (const Case& c : {Case{Tool::Select, true}, Case{Tool::Points, true}, Case{Tool::Stitches, true},
                        Case{Tool::Width, true}, Case{Tool::Angle, true}, Case{Tool::Measure, true},
                        Case{Tool::Pan, true}, Case{Tool::Run, false}, Case{Tool::Satin, false},
                        Case{Tool::Fill, false}, Case{Tool::Shape, false}, Case{Tool::Text, false}}) {
    StateTest t;
    // The card needs a design without objects, so any the fixture holds are removed, leaving the
    // tool to decide.
    t.app.front.design.objects.clear();
    t.app.tool = c.tool;
    EXPECT_EQ(empty_state_shown(t.app), c.shown) << tool_name(c.tool);
  }
}

TEST(EmptyStateRules, AnythingUnderWayHidesTheCard) {
  StateTest t;
  t.app.front.design.objects.clear();
  ASSERT_TRUE(empty_state_shown(t.app));
  {
    // Each condition gets an app of its own, so exactly one thing differs from the state just
    // shown to display the card.
    StateTest u;
    u.app.front.design.objects.clear();
    u.add(state_test::square(0, 0, 10));
    EXPECT_FALSE(empty_state_shown(u.app)) << "an object";
  }
  {
    StateTest u;
    u.app.front.design.objects.clear();
    // A default-made backdrop is enough: having artwork at all hides the card, with no pixels
    // needed.
    u.app.front.design.backdrop.emplace();
    EXPECT_FALSE(empty_state_shown(u.app)) << "artwork";
  }
  {
    StateTest u;
    u.app.front.design.objects.clear();
    u.app.front.draft.points.push_back({1.0, 2.0});
    EXPECT_FALSE(empty_state_shown(u.app)) << "a draft";
  }
}

TEST(EmptyStateRules, LeadingSpaceCentresTheButtons) {
  struct Case {
    float width, lead;
  };
  // The space is half of what the width has beyond 270, never negative, and rounded to 1/32: 300
  // gives 15 and 250 gives 0. For 270.05 the half is 0.025, nearest to 1/32 = 0.03125; for 270.03
  // it is 0.015, which rounds to 0.
  for (const Case& c : {Case{300.0f, 15.0f}, Case{250.0f, 0.0f}, Case{270.0f, 0.0f}, Case{320.0f, 25.0f},
                        Case{271.0f, 0.5f}, Case{270.03f, 0.0f}, Case{270.05f, 0.03125f}}) {
    // Exact comparison works because multiples of 1/32 of this size have exact float values.
    EXPECT_EQ(card_lead(c.width), c.lead) << c.width;
  }
}

// The card stands on the hoop's centre until a pan would carry it over the panels beside
// the canvas (400, 100)–(1000, 700); then it stays inside, 12 points off the edge.
TEST(EmptyCardRules, TheCardStaysInsideTheCanvas) {
  const Rect canvas{400, 100, 1000, 700};
  const ScreenPt size{364, 214};
  struct Case {
    const char* what;
    ScreenPt hoop;
    std::optional<ScreenPt> size;
    ScreenPt want;
  };
  // Half the card is 182 by 107, so with the 12-point margin its centre may lie from 400 + 12 +
  // 182 = 594 to 1000 - 12 - 182 = 806 across, and no higher than 100 + 12 + 107 = 219. A 700-wide
  // card cannot fit in 600, so it is centred across at 700. Without a known size nothing is
  // clamped and the hoop's centre is used as it is.
  const Case cases[] = {
      {"on the hoop's centre", {700, 400}, size, {700, 400}},
      {"panned left, over the left panel", {300, 400}, size, {594, 400}},
      {"panned right", {1200, 400}, size, {806, 400}},
      {"panned up and left", {100, -200}, size, {594, 219}},
      {"before its first showing", {300, 400}, std::nullopt, {300, 400}},
      {"a canvas narrower than the card", {300, 400}, ScreenPt{700, 214}, {700, 400}},
  };
  for (const Case& c : cases) {
    const ScreenPt got = card_centre(c.hoop, c.size, canvas);
    EXPECT_FLOAT_EQ(got.x, c.want.x) << c.what;
    EXPECT_FLOAT_EQ(got.y, c.want.y) << c.what;
  }
}

}  // namespace
}  // namespace canvas
}  // namespace tavelo::app
