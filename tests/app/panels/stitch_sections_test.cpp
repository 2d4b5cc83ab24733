// The Edit stitches and Satin width sections on the headless host through the frame
// driver, drawn in a wrapping row as the options bar draws them: what they publish, and
// what a click or a typed value does to the object.
#include <memory>
#include <string>
#include <vector>

#include "../properties/panel_support.hpp"
#include "app/panels/panels.hpp"
#include "app/state/canvas/canvas_state.hpp"
#include "app/state/properties/stitch_sections.hpp"
#include "ops/width_stops.hpp"

namespace props_panel_test {
namespace {

using design::ManualCmd;
using design::ManualStitch;
using design::Node;
using design::params::Style;
namespace so = tavelo::ops::satin_ops;

// Fixture that draws one of the two sections per frame. A test writes straight into the app's
// state, runs frames so the section picks it up, then checks the access tree for what is shown and
// the design for what changed.
class Sections : public Panel, public ::testing::Test {
 public:
  Sections() {
    column_width = 1400.0f;
    // The lambda reads width_tool each time it draws, so a test can swap sections midway by
    // setting the flag and running frames.
    drawer = [this](gui::Region& ui, App& app) {
      ui.scope(gui::Layout::wrapping().centred(), [&](gui::Region& row) {
        if (width_tool) {
          app::panels::width_section(row, app, false);
        } else {
          app::panels::stitches_section(row, app, false);
        }
      });
    };
  }
  design::Design& d() { return app().front.design; }
  // The id must belong to an object still in the design, since the looked-up pointer is
  // dereferenced without a check.
  design::EmbObject& object(ObjectId id) { return *d().get(id); }
  // A satin line with `points` generated needle points in one block, selected.
  ObjectId generated_satin(std::size_t points) {
    const ObjectId id = d().add(design::Path{{Node::corner({0, 0}), Node::corner({50, 0})}, false}, Style::Satin,
                                ThreadIndex{0});
    std::vector<Block> blocks(1);
    // A zigzag with known coordinates: x grows by 0.4 and y is -1.5 at even indices, 1.5 at odd
    // ones. Point 5 is therefore (2.0, 1.5), and 120 points end at x = 47.6, still on the 50 mm
    // line.
    for (std::size_t i = 0; i < points; ++i) {
      blocks[0].points.push_back({0.4 * static_cast<double>(i), i % 2 == 0 ? -1.5 : 1.5});
    }
    object(id).cached_blocks = std::make_shared<const std::vector<Block>>(blocks);
    app().front.selection = {id};
    return id;
  }
  // Matches the role as well as the label, so that other widgets or text with the same words are
  // not taken for the field. The pointer belongs to the last drawn tree, so look it up again after
  // running frames.
  const gui::AccessNode* with_role(std::string_view label, gui::Role role) {
    for (const gui::AccessNode& n : driver.ctx().last_access_tree().nodes) {
      if (n.bounds && n.label == label && n.role == role) return &n;
    }
    return nullptr;
  }
  std::string shown(std::string_view label) {
    const gui::AccessNode* field = with_role(label, gui::Role::SpinButton);
    // A missing field yields "(none)", so a comparison fails with a readable message instead of
    // dereferencing null.
    return field != nullptr ? field->value : std::string("(none)");
  }
  // Replaces the text of the number field named `label` and commits it with Return.
  void enter_number(std::string_view label, std::string text) {
    const gui::AccessNode* field = with_role(label, gui::Role::SpinButton);
    // A failed ASSERT leaves only this helper; the calling test carries on with its next line.
    ASSERT_NE(field, nullptr) << label;
    driver.ctx().request_focus(field->id);
    // The focus request needs frames to take effect before the text is sent, otherwise the typing
    // would not reach this field.
    frames(2);
    driver.text(std::move(text));
    frame();
    driver.tap(gui::Key::Enter, [&](gui::Region& root) { draw(root); });
    frames(2);
  }
  bool width_tool = false;
};

TEST_F(Sections, NothingSelectedShowsTheHintAlone) {
  frames(2);
  EXPECT_NE(node("Click an object to edit its stitches."), nullptr);
  EXPECT_EQ(node("Split over 7.0 mm"), nullptr);
  width_tool = true;
  frames(2);
  EXPECT_NE(node("Click a satin to shape its width along it."), nullptr);
}

TEST_F(Sections, AGeneratedObjectCountsItsPointsAndShowsThePickedOne) {
  const ObjectId id = generated_satin(120);
  object(id).params.max_len = 7.0;
  frames(2);
  EXPECT_NE(node("120 needle points"), nullptr);
  EXPECT_EQ(with_role("X", gui::Role::SpinButton), nullptr);
  EXPECT_NE(node("Split over 7.0 mm"), nullptr);
  EXPECT_NE(node("Remove under 0.3 mm"), nullptr);
  EXPECT_EQ(node("Discard hand edits"), nullptr);
  EXPECT_EQ(node("Stitch"), nullptr);

  // Picks are zero-based indices while the label counts from one, so index 5 reads "Point 6".
  app().front.picked_stitches = {5};
  frames(2);
  EXPECT_NE(node("Point 6 of 120"), nullptr);
  EXPECT_EQ(shown("X"), "2.00 mm");
  EXPECT_EQ(shown("Y"), "1.50 mm");
  // From (1.6, -1.5) to (2.0, 1.5): 3.03 mm.
  EXPECT_NE(node("3.0 mm from the last"), nullptr);
  EXPECT_NE(node("Add trim after"), nullptr);
  // The delete button is named by its words; its hover text adds the key.
  EXPECT_NE(node("Delete stitches"), nullptr);
  // Showing changes nothing.
  EXPECT_FALSE(object(id).manual);
  EXPECT_FALSE(marked());

  app().front.picked_stitches = {5, 9};
  frames(2);
  EXPECT_NE(node("2 of 120 points"), nullptr);
  // Two points have no single position, so the coordinate fields go away again.
  EXPECT_EQ(with_role("X", gui::Role::SpinButton), nullptr);
}

TEST_F(Sections, TypingXFreezesAGeneratedSatinOnce) {
  const ObjectId id = generated_satin(120);
  // Taken before the edit, while the list still comes from the generated points. Changing one x in
  // this copy gives the whole expected result, which shows that freezing keeps the other 119
  // points as they were.
  const std::vector<ManualStitch> before = app::stitch_sections::stitch_view(app()).list;
  app().front.picked_stitches = {5};
  frames(2);
  enter_number("X", "12.5");
  // Stops the test here if nothing was frozen, because the next check dereferences manual.
  ASSERT_TRUE(object(id).manual);
  std::vector<ManualStitch> expected = before;
  expected[5].p.x = 12.5;
  EXPECT_EQ(*object(id).manual, expected);
  EXPECT_TRUE(marked());
  EXPECT_NE(node("Discard hand edits"), nullptr);
  // The value typed once edits once: idle frames leave the document alone.
  clear_marks();
  frames(10);
  EXPECT_FALSE(marked());
  EXPECT_EQ(shown("X"), "12.50 mm");

  click("Discard hand edits");
  EXPECT_FALSE(object(id).manual);
  EXPECT_EQ(node("Discard hand edits"), nullptr);
}

TEST_F(Sections, PickingStopSetsEveryPickedPoint) {
  std::vector<ManualStitch> pts;
  for (int i = 0; i < 10; ++i) pts.push_back({{static_cast<double>(i), 0.0}, ManualCmd::Stitch});
  const ObjectId id = d().add(design::Stitches{pts}, Style::Run, ThreadIndex{0});
  app().front.selection = {id};
  app().front.picked_stitches = {1, 4, 6};
  frames(2);
  const gui::AccessNode* stitch = node("Stitch");
  ASSERT_NE(stitch, nullptr);
  click("Stop");
  // A reference into the object's own shape, not a copy, so the checks after "Add trim after" see
  // the inserted point through it.
  const auto& now = std::get<design::Stitches>(object(id).shape).pts;
  for (std::size_t i = 0; i < now.size(); ++i) {
    EXPECT_EQ(now[i].cmd, i == 1 || i == 4 || i == 6 ? ManualCmd::Stop : ManualCmd::Stitch) << i;
  }
  EXPECT_TRUE(marked());

  click("Add trim after");
  // The trim goes in after the last picked point, 6: ten points become eleven, with the Trim at
  // index 7 and a Jump at 8. The picks 1, 4 and 6 all lie before it, so their indices still hold.
  ASSERT_EQ(now.size(), 11u);
  EXPECT_EQ(now[7].cmd, ManualCmd::Trim);
  EXPECT_EQ(now[8].cmd, ManualCmd::Jump);
  EXPECT_EQ(app().front.picked_stitches, (std::vector<std::size_t>{1, 4, 6}));
}

TEST_F(Sections, SplitTellsHowManyStitchesItSplit) {
  // The gaps are 7.0 and 7.5 mm. With the limit at 7.0 only the second is over it, and splitting
  // it once turns three points into four.
  const ObjectId id = d().add(design::Stitches{{{{0, 0}}, {{7, 0}}, {{14.5, 0}}}}, Style::Run, ThreadIndex{0});
  object(id).params.max_len = 7.0;
  app().front.selection = {id};
  frames(2);
  click("Split over 7.0 mm");
  ASSERT_FALSE(app().toasts.empty());
  EXPECT_EQ(app().toasts.back().text, "Split 1 long stitch");
  EXPECT_EQ(std::get<design::Stitches>(object(id).shape).pts.size(), 4u);
  EXPECT_NE(node("4 needle points"), nullptr);
}

TEST_F(Sections, TheStopEditorShowsTheStopAlongTheLineAndClampsIt) {
  width_tool = true;
  const ObjectId id = d().add(design::Path{{Node::corner({0, 0}), Node::corner({100, 0})}, false}, Style::Satin,
                              ThreadIndex{0});
  so::set_stops(object(id), {{0.0, 3.0}, {0.25, 4.0}, {1.0, 3.0}});
  app().front.selection = {id};
  frames(2);
  EXPECT_NE(node("3 stops, 3.0 mm to 4.0 mm wide. Tab picks one."), nullptr);
  EXPECT_EQ(with_role("At", gui::Role::SpinButton), nullptr);

  app().front.picked_stop = 1;
  // Return asked for the stop's fields: "At" takes the keyboard, a frame late.
  app().type_values = true;
  frames(3);
  EXPECT_NE(node("Width stop 2 of 3"), nullptr);
  EXPECT_EQ(shown("At"), "25.00 mm");
  EXPECT_EQ(shown("Width"), "4.00 mm");
  EXPECT_TRUE(app().stop_focused);
  // The request is used up once the field has the keyboard, so later frames don't take the focus
  // again.
  EXPECT_FALSE(app().type_values);
  const gui::AccessNode* at = with_role("At", gui::Role::SpinButton);
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(driver.ctx().last_access_tree().focus, at->id);

  clear_marks();
  enter_number("Width", "5");
  EXPECT_NEAR(so::stops_of(object(id))[1].width, 5.0, 1e-9);
  EXPECT_TRUE(marked());
  enter_number("At", "60");
  // 60 mm of 100 mm is stored as 0.6. That still lies between the neighbours at 0 and 1, so the
  // stop keeps index 1.
  EXPECT_NEAR(so::stops_of(object(id))[1].at, 0.6, 1e-9);

  // "At" ends at the line's end: 150 mm on a 100 mm line is its end.
  so::set_stops(object(id), {{0.0, 3.0}, {0.25, 4.0}});
  // The picked stop is still index 1, now the last of two, so back() below is the stop being
  // edited.
  frames(2);
  enter_number("At", "150");
  EXPECT_NEAR(so::stops_of(object(id)).back().at, 1.0, 1e-9);

  click("Straight");
  EXPECT_TRUE(object(id).params.width_straight);
}

TEST_F(Sections, TheBrushShowsItsSizeAndAColumnOffersTheConversion) {
  width_tool = true;
  // Two parallel edges 4 mm apart, which is why the converted centre line reports two stops of 4.0
  // mm each.
  const ObjectId column = d().add(
      design::Column{{Node::corner({0, 0}), Node::corner({0, 30})}, {Node::corner({4, 0}), Node::corner({4, 30})}, {}},
      Style::Satin, ThreadIndex{0});
  app().front.selection = {column};
  frames(2);
  EXPECT_NE(node("A satin between two edges is shaped by its edges."), nullptr);
  click("Convert to centre line");
  EXPECT_TRUE(std::holds_alternative<design::Path>(object(column).shape));
  EXPECT_NE(node("2 stops, 4.0 mm to 4.0 mm wide. Tab picks one."), nullptr);

  click("Brush");
  EXPECT_TRUE(canvas_state(app()).width_brush);
  EXPECT_EQ(shown("Brush size"), "3.00 mm");
  EXPECT_NE(node("Drag along a satin to widen it"), nullptr);
  enter_number("Brush size", "50");
  // The typed 50 is held to the brush's upper limit of 30.
  EXPECT_EQ(canvas_state(app()).brush_size, 30.0);
}

}  // namespace
}  // namespace props_panel_test
