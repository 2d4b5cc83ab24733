// The Stitch direction section's values: its hint without targets, which objects it
// turns, when their angles count as mixed, its texts, and the angle every target stores.
#include "app/state/properties/direction_section.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/state/documents/edit_ops.hpp"
#include "design/design.hpp"
#include "app/state/state_support.hpp"

namespace {

using namespace tavelo::app;
using tavelo::ObjectId;
using tavelo::design::Node;
namespace design = tavelo::design;
using Style = design::params::Style;
using state_test::square;

struct DirectionSectionTest : ::testing::Test, state_test::StateTest {
  // Writes the angle straight into the object, so it is stored as given and not normalised. Each
  // call also adds its fill to the selection, which the tests on mixed angles rely on.
  ObjectId fill_at(double angle, Style style = Style::Tatami) {
    const ObjectId id = select_new(square(0, 0, 10), style);
    app.front.design.get(id)->params.angle = angle;
    return id;
  }
};

// The two hints answer different states: one for an empty selection, the other for a selection in
// which nothing can be turned.
TEST_F(DirectionSectionTest, WithoutTargetsTheSectionIsOneHint) {
  EXPECT_EQ(direction_section(app).hint, direction_hint_empty);
  EXPECT_EQ(direction_hint_empty, "Drag a line across a fill, or select fills first.");

  // A satin line follows its column; a hand-edited fill sews its own stitches.
  select_new(design::Path{{Node::corner({0, 0}), Node::corner({10, 0})}, false}, Style::Satin);
  // By its style this fill would be a target. Only the manual stitches given to it next rule it
  // out.
  const ObjectId edited = fill_at(30);
  app.front.design.get(edited)->manual = std::vector<design::ManualStitch>{{{0, 0}}};
  const DirectionSection none = direction_section(app);
  EXPECT_EQ(none.hint, direction_hint_none);
  EXPECT_EQ(direction_hint_none,
            "The selection has no stitch direction: satins follow their column, contours their outline.");
  EXPECT_TRUE(none.targets.empty());

  // An id the design no longer has is no target either.
  app.front.selection = {ObjectId{999}};
  EXPECT_EQ(direction_section(app).hint, direction_hint_none);
}

TEST_F(DirectionSectionTest, TheTargetsAreTheSelectedFillsInDesignOrder) {
  const ObjectId a = fill_at(10);
  const ObjectId b = fill_at(10, Style::SatinFill);
  select_new(design::Path{{Node::corner({0, 0}), Node::corner({10, 0})}, false}, Style::Run);
  // The selection is reversed and starts with the run line. The result must drop the line and come
  // out as a, b, so it follows the design and not the selection. The list is built before the
  // assignment, so reading the old selection inside it works.
  app.front.selection = {app.front.selection[2], b, a};
  const DirectionSection s = direction_section(app);
  EXPECT_FALSE(s.hint);
  EXPECT_EQ(s.targets, (std::vector<ObjectId>{a, b}));
  EXPECT_EQ(direction_count_text(s.targets.size()), "2 objects with a direction");
  EXPECT_EQ(direction_count_text(1), "1 object with a direction");
}

TEST_F(DirectionSectionTest, AnglesAreMixedOnlyBeyondAMillionthOfADegree) {
  struct Case {
    std::vector<double> angles;
    bool mixed;
  };
  // The two tiny offsets sit just either side of the limit. The last row shows that the plain
  // numbers are compared: -45 and 135 lie along the same line but still count as mixed.
  const std::vector<Case> cases = {
      {{45.0}, false},
      {{45.0, 45.0}, false},
      {{45.0, 45.0 + 0.9e-6}, false},
      {{45.0, 45.0 + 1.1e-6}, true},
      {{45.0, 50.0}, true},
      {{-45.0, -45.0, 135.0}, true},
  };
  for (const Case& c : cases) {
    app.front.design.objects.clear();
    app.front.selection.clear();
    for (const double a : c.angles) fill_at(a);
    const DirectionSection s = direction_section(app);
    EXPECT_EQ(s.mixed, c.mixed) << c.angles.back();
    // The first target gives the angle even when the angles are mixed.
    EXPECT_EQ(s.angle, c.angles.front());
  }
}

TEST_F(DirectionSectionTest, TheValueTextIsMixedOrTheShortestDegrees) {
  struct Case {
    double angle;
    bool mixed;
    std::string text;
  };
  const std::vector<Case> cases = {
      {45.0, false, "45\u00b0"},       {-45.0, false, "-45\u00b0"}, {0.0, false, "0\u00b0"},
      {12.5, false, "12.5\u00b0"},     {0.1, false, "0.1\u00b0"},   {180.0, false, "180\u00b0"},
      {45.0, true, "Mixed"},
  };
  for (const Case& c : cases) EXPECT_EQ(direction_value_text(c.angle, c.mixed), c.text) << c.angle;
}

// Every target stores the angle normalised into (−180, 180]: a half turn either way is
// 180, never −180.
TEST_F(DirectionSectionTest, EveryTargetStoresTheNormalisedAngle) {
  const ObjectId a = fill_at(0);
  const ObjectId b = fill_at(0);
  struct Case {
    double given;
    double stored;
  };
  // Whole turns are added or taken away until the angle fits: 540 - 360 = 180, 181 - 360 = -179
  // and 725.5 - 720 = 5.5. These values are exact in binary, so plain equality works.
  for (const Case c : {Case{540, 180}, Case{-180, 180}, Case{-540, 180}, Case{181, -179}, Case{-181, 179},
                       Case{360, 0}, Case{-45, -45}, Case{725.5, 5.5}}) {
    clear_marks();
    set_direction(app, direction_section(app).targets, c.given);
    EXPECT_EQ(app.front.design.get(a)->params.angle, c.stored) << c.given;
    EXPECT_EQ(app.front.design.get(b)->params.angle, c.stored) << c.given;
    // The first three rows all store 180, so the second and third change nothing, yet marks are
    // expected each time. Setting a direction marks the design even if the angle was already
    // there.
    EXPECT_EQ(marks(), true);
  }
}

}  // namespace
