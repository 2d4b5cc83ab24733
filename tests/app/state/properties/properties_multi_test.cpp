// The multi-selection cards' model and apply steps over the fixture design: the heading,
// the allowed styles, the mixed flags, the settings card's two forms, and how a style,
// the guide removal and the shared working copy reach the selected objects.
#include "app/state/properties/properties_multi.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "app/state/core/app.hpp"
#include "app/state/props_fixture.hpp"

namespace tavelo::app {
namespace properties {
namespace {

using props_test::PropsTest;

// Tests that change an object or the selection call this again instead of reusing an earlier
// result.
MultiView view_of(PropsTest& t) { return multi_view(t.app.front.design, t.app.front.selection, false); }

// Cached blocks holding `points` needle points in all.
design::BlockCache blocks_of(std::size_t points) {
  // The points are split over two blocks, so a count that read just one of them would come out
  // wrong. Integer division gives an odd point to the second block: 5 becomes 2 and 3.
  std::vector<Block> list(2);
  list[0].points.assign(points / 2, geom::Pt{0, 0});
  list[1].points.assign(points - points / 2, geom::Pt{1, 1});
  // A null pointer stands for no cached stitches, so the tests below read this pointer as a yes or
  // no: still set means the stitches were kept, null means they must be regenerated.
  return std::make_shared<const std::vector<Block>>(std::move(list));
}

// A short two-point guide. The tests only ask whether an object has a guide, so the coordinates
// carry no meaning.
std::vector<design::Node> curve() { return {design::Node::corner({0, 30}), design::Node::corner({30, 60})}; }

TEST(PropertiesMulti, TheHeadingCountsIdsAndStitchesAndNamesOneGroup) {
  PropsTest t;
  // The counts add up to the totals in the table: 1000 + 234 is shown as 1,234, and the 5 from the
  // holed area brings it to 1,239.
  t.object(t.ids.grouped_a).cached_blocks = blocks_of(1000);
  t.object(t.ids.grouped_b).cached_blocks = blocks_of(234);
  t.object(t.ids.holed).cached_blocks = blocks_of(5);
  struct Case {
    std::vector<ObjectId> selection;
    std::string title;
    std::string stitches;
    // Zero when the selection is not exactly one group, since member rows are listed for a single
    // group alone.
    std::size_t members;
  };
  const Case cases[] = {
      {{t.ids.grouped_b, t.ids.grouped_a}, "2 objects, grouped", "1,234 stitches together", 2},
      // Two of the three are grouped: not one group.
      {{t.ids.grouped_a, t.ids.grouped_b, t.ids.holed}, "3 objects", "1,239 stitches together", 0},
      // An id naming no object is counted in the title and skipped everywhere else.
      {{ObjectId{9999}, t.ids.satin_open}, "2 objects", "0 stitches together", 0},
  };
  for (const Case& c : cases) {
    t.select_only(c.selection);
    const MultiView v = view_of(t);
    EXPECT_EQ(v.title, c.title);
    EXPECT_EQ(v.stitches, c.stitches) << c.title;
    EXPECT_EQ(v.members.size(), c.members) << c.title;
  }
  // The name leads the label, followed by the stitch type, and it also goes into the tooltip.
  t.object(t.ids.grouped_a).name = "Stem";
  t.select_only({t.ids.grouped_b, t.ids.grouped_a});
  const MultiView v = view_of(t);
  // Asserted, not expected, because the lines below index into the list.
  ASSERT_EQ(v.members.size(), 2u);
  // Design order, not selection order.
  EXPECT_EQ(v.members[0].id, t.ids.grouped_a);
  EXPECT_EQ(v.members[0].label, "Stem · Running stitch");
  EXPECT_EQ(v.members[0].tooltip, "Select Stem alone");
}

// The result is the intersection of what each object offers, in the order of the object that comes
// first in the design. An open line offers Run, Bean, Zigzag, Satin and a column offers Satin,
// Zigzag; with the line first the answer is Zigzag, Satin. One object that offers nothing, such as
// hand-placed stitches, empties the list.
TEST(PropertiesMulti, AllowedStylesKeepTheFirstObjectsOrder) {
  PropsTest t;
  using S = Style;
  struct Case {
    const char* name;
    // Given in selecting order, which differs from design order in some cases on purpose.
    std::vector<ObjectId> selection;
    std::vector<Style> allowed;
  };
  const Case cases[] = {
      {"line then column", {t.ids.satin_open, t.ids.column}, {S::Zigzag, S::Satin}},
      // The first in design order leads, whatever the order of selecting.
      {"column selected before the line", {t.ids.column, t.ids.satin_open}, {S::Zigzag, S::Satin}},
      {"lettering then area", {t.ids.grouped_b, t.ids.text}, {S::SatinFill, S::Tatami, S::Contour}},
      {"area then lettering", {t.ids.text, t.ids.holed}, {S::Tatami, S::SatinFill, S::Contour}},
      {"offset then area",
       {t.ids.offset, t.ids.holed},
       {S::Tatami, S::SatinFill, S::Contour, S::Guided, S::Motif, S::Stipple, S::Applique}},
      {"offset then line", {t.ids.offset, t.ids.satin_open}, {S::Run, S::Bean, S::Zigzag, S::Satin}},
      {"hand-placed stitches and a fill", {t.ids.stitches, t.ids.holed}, {}},
  };
  for (const Case& c : cases) {
    t.select_only(c.selection);
    EXPECT_EQ(view_of(t).allowed, c.allowed) << c.name;
  }
}

TEST(PropertiesMulti, TheCommonStyleAndTheSettingsCardsForm) {
  PropsTest t;
  struct Case {
    const char* name;
    std::vector<ObjectId> selection;
    // Empty when the styles differ, and the summary then reads "Mixed".
    std::optional<Style> common;
    std::string style_summary;
    // The two flags are independent. Satin with tatami has a card without a shared style, because
    // one of them still has a direction to set; the hand-placed stitches share a style and have no
    // card.
    bool card, shared;
    // Counts the objects whose direction an angle can set: 0 for two satins, 2 for two tatamis, 1
    // for a satin with a tatami.
    std::size_t direction_count;
    // For satin with tatami this is Column, the mode of the satin that comes first, even though
    // the one counted direction belongs to the tatami.
    DirectionMode direction;
  };
  const Case cases[] = {
      {"two satins", {t.ids.satin_open, t.ids.satin_closed}, Style::Satin, "Satin", true, true, 0, DirectionMode::Column},
      {"two tatamis", {t.ids.holed, t.ids.grouped_b}, Style::Tatami, "Tatami fill", true, true, 2, DirectionMode::Angle},
      {"satin and tatami", {t.ids.satin_open, t.ids.holed}, std::nullopt, "Mixed", true, false, 1, DirectionMode::Column},
      {"satin and run: no direction fill",
       {t.ids.satin_open, t.ids.grouped_a},
       std::nullopt,
       "Mixed",
       false,
       false,
       0,
       DirectionMode::Column},
      {"hand-placed stitches only",
       {t.ids.stitches, t.ids.stitches},
       Style::Run,
       "Running stitch",
       false,
       true,
       0,
       DirectionMode::Angle},
  };
  for (const Case& c : cases) {
    t.select_only(c.selection);
    const MultiView v = view_of(t);
    EXPECT_EQ(v.common_style, c.common) << c.name;
    EXPECT_EQ(v.style_summary, c.style_summary) << c.name;
    EXPECT_EQ(v.settings_card, c.card) << c.name;
    EXPECT_EQ(v.shared_style, c.shared) << c.name;
    EXPECT_EQ(v.direction_count, c.direction_count) << c.name;
    EXPECT_EQ(v.direction, c.direction) << c.name;
  }
  // One of these two has a direction, so the note uses the singular "object that has one".
  t.select_only({t.ids.satin_open, t.ids.holed});
  EXPECT_EQ(view_of(t).direction_note,
            "Sets the direction of the 1 selected object that has one. Select objects of one stitch type to edit the "
            "rest of their settings.");
  // A second tatami raises the count to 2 and must switch both noun and verb to the plural. Only
  // that part of the sentence is searched for, as the rest is pinned above.
  t.select_only({t.ids.satin_open, t.ids.holed, t.ids.grouped_b});
  EXPECT_NE(view_of(t).direction_note.find("the 2 selected objects that have one."), std::string::npos);
}

TEST(PropertiesMulti, MixedFlagsComeFromTheObjectsWithSettings) {
  PropsTest t;
  // Spacing is the one value made to differ, so its flag alone should rise and the stitch length
  // flag should stay down.
  t.object(t.ids.satin_open).params.spacing = 0.4;
  t.object(t.ids.satin_closed).params.spacing = 0.5;
  t.select_only({t.ids.satin_open, t.ids.satin_closed});
  MultiView v = view_of(t);
  EXPECT_TRUE(v.mixed.spacing);
  EXPECT_FALSE(v.mixed.stitch_len);
  EXPECT_EQ(v.settings_summary, "Mixed");
  // The reference holds the first object's value, not an average or a default; edits are later
  // compared against it.
  EXPECT_EQ(v.reference.spacing, 0.4);
  EXPECT_TRUE(v.all_paths);
  // A hand-edited object's own values do not make the others mixed.
  t.object(t.ids.satin_closed).params.spacing = 0.4;
  // This 0.9 would raise the spacing flag if the column were counted.
  t.object(t.ids.column).params.spacing = 0.9;
  // An empty list still marks the object as hand-edited: what counts is that the optional is set,
  // not what it holds.
  t.object(t.ids.column).manual = std::vector<design::ManualStitch>{};
  t.select_only({t.ids.satin_open, t.ids.satin_closed, t.ids.column});
  v = view_of(t);
  EXPECT_FALSE(v.mixed.spacing);
  // The hand-edited column is left out of this list, which is also why its values take no part in
  // the flags.
  EXPECT_EQ(v.with_settings, (std::vector<ObjectId>{t.ids.satin_open, t.ids.satin_closed}));
}

// Only fields that differ from the reference, or are flagged as touched, are copied to the
// objects. Copying the whole working record would flatten the second object's 0.5 spacing to the
// first one's 0.4.
TEST(PropertiesMulti, AStitchLengthEditKeepsEachObjectsSpacing) {
  PropsTest t;
  t.object(t.ids.satin_open).params.spacing = 0.4;
  t.object(t.ids.satin_closed).params.spacing = 0.5;
  // A second difference that no one edits, so the test also catches a width copied by accident.
  t.object(t.ids.satin_closed).params.width = 5.0;
  t.select_only({t.ids.satin_open, t.ids.satin_closed});
  const MultiView v = view_of(t);
  // Edits are made on a copy of the reference, because write_back finds what changed by comparing
  // the two.
  Params working = v.reference;
  Mixed touched;
  working.stitch_len = 3.2;
  touched.stitch_len = true;
  ASSERT_TRUE(write_back(t.app, v, working, touched));
  EXPECT_EQ(t.object(t.ids.satin_open).params.stitch_len, 3.2);
  EXPECT_EQ(t.object(t.ids.satin_closed).params.stitch_len, 3.2);
  EXPECT_EQ(t.object(t.ids.satin_open).params.spacing, 0.4);
  EXPECT_EQ(t.object(t.ids.satin_closed).params.spacing, 0.5);
  EXPECT_EQ(t.object(t.ids.satin_closed).params.width, 5.0);
  EXPECT_TRUE(t.marked());
}

TEST(PropertiesMulti, WhatIsCopiedFromTheWorkingCopy) {
  struct Case {
    const char* name;
    // Plain function pointers are enough here because the lambdas in the table capture nothing.
    // They also keep each case from depending on state outside its arguments.
    void (*edit)(Params&, Mixed&);
    void (*check)(const Params& first, const Params& second);
  };
  const Case cases[] = {
      {"a touched row copies the value shown even when unchanged", [](Params&, Mixed& m) { m.spacing = true; },
       [](const Params&, const Params& b) { EXPECT_EQ(b.spacing, 0.4); }},
      {"an exact float difference counts", [](Params& p, Mixed&) { p.width = 3.5 + 1e-12; },
       [](const Params&, const Params& b) {
         // The nearest doubles around 3.5 are far closer together than 1e-12, so this is a
         // distinct value and a comparison with a tolerance would lose the edit.
         EXPECT_EQ(b.width, 3.5 + 1e-12);
         // Still its own 0.6: the width edit must not bring the first object's 0.4 along.
         EXPECT_EQ(b.spacing, 0.6);
       }},
      {"typed 4 strands become 5 everywhere", [](Params& p, Mixed&) { p.bean = 4; },
       [](const Params& a, const Params& b) {
         // The first object is corrected as well, so the cleaned value is what gets stored
         // everywhere, not the typed 4.
         EXPECT_EQ(a.bean, 5);
         EXPECT_EQ(b.bean, 5);
       }},
      {"an optional is copied whole",
       [](Params& p, Mixed&) {
         p.follow = design::params::FollowCurves{0.3, 0.8};
       },
       [](const Params&, const Params& b) {
         // The optional must be known to be set before the next line reads through it.
         ASSERT_TRUE(b.follow);
         EXPECT_EQ(b.follow->shortest, 0.8);
         // Another optional that the edit left alone stays empty.
         EXPECT_FALSE(b.width_end);
       }},
      {"a NaN typed is different and comes out valid",
       [](Params& p, Mixed&) { p.pull_comp = std::numeric_limits<double>::quiet_NaN(); },
       [](const Params& a, const Params& b) {
         // NaN compares unequal to everything, itself included, so it always registers as an edit.
         // It then has to be cleaned on the way in, or it would register again on the next frame.
         EXPECT_TRUE(std::isfinite(a.pull_comp));
         // This would also fail if both still held NaN, since NaN never equals NaN.
         EXPECT_EQ(a.pull_comp, b.pull_comp);
       }},
  };
  for (const Case& c : cases) {
    // A fresh fixture for each case, so that no edit leaks into the next one.
    PropsTest t;
    auto& first = t.object(t.ids.satin_open);
    auto& second = t.object(t.ids.satin_closed);
    // The styles come first, so that nothing set_style does to the settings can overwrite the
    // values given below.
    first.set_style(Style::Bean);
    second.set_style(Style::Bean);
    first.params.spacing = 0.4;
    second.params.spacing = 0.6;
    first.params.width = 3.5;
    second.params.width = 3.5;
    t.select_only({first.id, second.id});
    const MultiView v = view_of(t);
    Params working = v.reference;
    Mixed touched;
    c.edit(working, touched);
    EXPECT_TRUE(write_back(t.app, v, working, touched)) << c.name;
    // The check functions do not know the case name, so the trace adds it to their failure
    // messages.
    SCOPED_TRACE(c.name);
    c.check(t.object(t.ids.satin_open).params, t.object(t.ids.satin_closed).params);
  }
}

// Some fields travel together. Editing the gradient also copies the blend, present or absent, and
// editing the spacing also copies the table, present or absent; otherwise the second object could
// end up with a mix that neither the card nor either object showed.
TEST(PropertiesMulti, TheBlendGoesWithTheGradientAndTheTableWithTheSpacing) {
  using design::params::AutoSpacing;
  using design::params::Gradient;
  struct Case {
    const char* name;
    void (*setup)(Params& first, Params& second);
    void (*edit)(Params&, Mixed&);
    void (*check)(const Params& first, const Params& second);
  };
  const Case cases[] = {
      {"a gradient edited takes the first object's lack of a blend",
       [](Params& a, Params& b) {
         a.gradient = Gradient{0.4, 2.0};
         b.gradient = Gradient{0.4, 2.0};
         // The gradients match, so this blend is the only difference between the two objects
         // before the edit. It has to go once the gradient is edited.
         b.blend = ThreadIndex{1};
       },
       [](Params& p, Mixed&) { p.gradient->from = 0.6; },
       [](const Params&, const Params& b) {
         ASSERT_TRUE(b.gradient);
         EXPECT_EQ(b.gradient->from, 0.6);
         EXPECT_FALSE(b.blend);
       }},
      {"a gradient switched on takes its blend along",
       [](Params& a, Params&) { a.blend = ThreadIndex{1}; },
       [](Params& p, Mixed&) { p.gradient = Gradient{0.4, 2.0}; },
       [](const Params&, const Params& b) {
         EXPECT_TRUE(b.gradient);
         EXPECT_EQ(b.blend, std::optional<ThreadIndex>(ThreadIndex{1}));
       }},
      {"a blend left alone with the gradient left alone",
       [](Params& a, Params& b) {
         a.gradient = Gradient{0.4, 2.0};
         // Different gradients and blends on purpose: an edit to the stitch length must leave both
         // of them as they were.
         b.gradient = Gradient{0.5, 2.0};
         b.blend = ThreadIndex{1};
       },
       [](Params& p, Mixed& m) {
         p.stitch_len = 2.0;
         m.stitch_len = true;
       },
       [](const Params&, const Params& b) {
         EXPECT_EQ(b.gradient->from, 0.5);
         EXPECT_EQ(b.blend, std::optional<ThreadIndex>(ThreadIndex{1}));
       }},
      {"an edited spacing table reaches a fixed spacing",
       [](Params& a, Params& b) {
         a.auto_spacing = AutoSpacing{{{1.0, 0.3}, {4.0, 0.45}}, 0.0};
         // A plain number on this side and a table on the other: the edit has to turn the fixed
         // spacing into a table.
         b.spacing = 0.5;
       },
       [](Params& p, Mixed& m) {
         p.auto_spacing->table[0].spacing = 0.35;
         m.spacing = true;
       },
       [](const Params& a, const Params& b) {
         ASSERT_TRUE(b.auto_spacing);
         // The whole table is copied, including the 4.0 entry nobody edited, and not just the one
         // changed number.
         EXPECT_EQ(b.auto_spacing, a.auto_spacing);
         EXPECT_EQ(b.auto_spacing->table[0].spacing, 0.35);
       }},
      {"a fixed spacing typed replaces a table",
       [](Params&, Params& b) { b.auto_spacing = AutoSpacing{{{1.0, 0.3}, {4.0, 0.45}}, 0.0}; },
       [](Params& p, Mixed& m) {
         p.spacing = 0.55;
         m.spacing = true;
       },
       [](const Params&, const Params& b) {
         // The first object has no table, and that absence is copied with the 0.55. A table left
         // behind would stand beside a typed fixed spacing.
         EXPECT_FALSE(b.auto_spacing);
         EXPECT_EQ(b.spacing, 0.55);
       }},
      {"a table kept when the spacing is not edited",
       [](Params&, Params& b) { b.auto_spacing = AutoSpacing{{{1.0, 0.3}, {4.0, 0.45}}, 0.0}; },
       [](Params& p, Mixed& m) {
         p.width = 4.0;
         m.width = true;
       },
       [](const Params&, const Params& b) {
         ASSERT_TRUE(b.auto_spacing);
         EXPECT_EQ(b.auto_spacing->table.size(), 2u);
         EXPECT_EQ(b.width, 4.0);
       }},
  };
  for (const Case& c : cases) {
    PropsTest t;
    auto& first = t.object(t.ids.satin_open);
    auto& second = t.object(t.ids.satin_closed);
    first.set_style(Style::Satin);
    second.set_style(Style::Satin);
    c.setup(first.params, second.params);
    t.select_only({first.id, second.id});
    const MultiView v = view_of(t);
    // Only objects of one style take these fields; with mixed styles write_back passes on the
    // angle alone and the checks below would prove nothing.
    ASSERT_TRUE(v.shared_style) << c.name;
    Params working = v.reference;
    Mixed touched;
    c.edit(working, touched);
    EXPECT_TRUE(write_back(t.app, v, working, touched)) << c.name;
    SCOPED_TRACE(c.name);
    c.check(t.object(t.ids.satin_open).params, t.object(t.ids.satin_closed).params);
  }
}

TEST(PropertiesMulti, NothingEditedWritesNothing) {
  struct Case {
    const char* name;
    void (*first)(Params&);
  };
  const Case cases[] = {
      {"plain copies", [](Params&) {}},
      // A value the card never carries cannot keep the document changed frame after frame,
      // not even one that never equals itself.
      {"a NaN where the card does not write", [](Params& p) { p.row_shift = std::numeric_limits<double>::quiet_NaN(); }},
      {"an underlay of its own", [](Params& p) { p.underlay.push_back({}); }},
  };
  for (const Case& c : cases) {
    PropsTest t;
    c.first(t.object(t.ids.holed).params);
    // Cached stitches are put in place so the test can see that an idle frame does not throw them
    // away.
    t.object(t.ids.holed).cached_blocks = blocks_of(10);
    t.select_only({t.ids.holed, t.ids.grouped_b});
    const MultiView v = view_of(t);
    // The unedited reference is handed back as the working copy, as happens on a frame where
    // nobody types. In the NaN case a plain comparison of the whole records would report a change
    // here every time.
    EXPECT_FALSE(write_back(t.app, v, v.reference, Mixed{})) << c.name;
    EXPECT_FALSE(t.marked()) << c.name;
    EXPECT_TRUE(t.object(t.ids.holed).cached_blocks) << c.name;
  }
}

TEST(PropertiesMulti, MixedStylesTakeOnlyTheAngleAndOnlyWhereItApplies) {
  PropsTest t;
  t.object(t.ids.holed).cached_blocks = blocks_of(10);
  t.object(t.ids.satin_open).cached_blocks = blocks_of(10);
  t.select_only({t.ids.satin_open, t.ids.holed});
  const MultiView v = view_of(t);
  ASSERT_FALSE(v.shared_style);
  // A full copy taken before the edit, so the later comparison covers every setting of the satin
  // and not just the angle.
  const Params satin = t.object(t.ids.satin_open).params;
  Params working = v.reference;
  Mixed touched;
  working.angle = 30.0;
  touched.angle = true;
  working.spacing = 1.5;  // not the direction form's to give
  ASSERT_TRUE(write_back(t.app, v, working, touched));
  EXPECT_EQ(t.object(t.ids.holed).params.angle, 30.0);
  EXPECT_NE(t.object(t.ids.holed).params.spacing, 1.5);
  EXPECT_EQ(t.object(t.ids.satin_open).params, satin);
  // Both are regenerated whether or not a value changed for them.
  EXPECT_FALSE(t.object(t.ids.holed).cached_blocks);
  EXPECT_FALSE(t.object(t.ids.satin_open).cached_blocks);
  EXPECT_TRUE(t.marked());
}

// In a guided fill the guide decides the direction, so the object is not counted as having one to
// set. The angle is still copied to it, as the styles match and the angle is an ordinary shared
// setting.
TEST(PropertiesMulti, AGuidedFillWithAGuideTakesTheAngleButSetsNoDirection) {
  PropsTest t;
  t.object(t.ids.holed).set_style(Style::Guided);
  t.object(t.ids.holed).guide = curve();
  t.object(t.ids.grouped_b).set_style(Style::Guided);
  t.select_only({t.ids.holed, t.ids.grouped_b});
  MultiView v = view_of(t);
  // Only the fill without a guide is counted.
  EXPECT_EQ(v.direction_count, 1u);
  EXPECT_TRUE(v.any_guide);
  EXPECT_EQ(v.direction, DirectionMode::Guide);
  Params working = v.reference;
  working.angle = 10.0;
  // No touched flag is raised: differing from the reference is enough for the angle to be copied.
  ASSERT_TRUE(write_back(t.app, v, working, Mixed{}));
  EXPECT_EQ(t.object(t.ids.holed).params.angle, 10.0);
  EXPECT_EQ(t.object(t.ids.grouped_b).params.angle, 10.0);
}

TEST(PropertiesMulti, RemoveTheirGuidesActsOnEveryObjectInOneStep) {
  PropsTest t;
  for (const ObjectId id : {t.ids.holed, t.ids.grouped_b}) {
    t.object(id).set_style(Style::Guided);
    t.object(id).guide = curve();
    t.object(id).cached_blocks = blocks_of(4);
  }
  t.select_only({t.ids.holed, t.ids.grouped_b});
  const MultiView v = view_of(t);
  // Actions that do nothing for several objects at once. Each must return false and leave the
  // guides, the command list and the document mark as they were.
  const SettingsAction others[] = {{SettingsAction::Kind::None, 0},
                                   {SettingsAction::Kind::DrawGuide, 0},
                                   {SettingsAction::Kind::RoundCorners, 1.5},
                                   {SettingsAction::Kind::DirectionTool, 0}};
  for (const SettingsAction& a : others) {
    EXPECT_FALSE(apply_action(t.app, v, a));
    EXPECT_TRUE(t.object(t.ids.holed).guide);
    EXPECT_TRUE(t.commands.empty());
  }
  EXPECT_FALSE(t.marked());
  EXPECT_TRUE(apply_action(t.app, v, {SettingsAction::Kind::ClearGuide, 0}));
  EXPECT_FALSE(t.object(t.ids.holed).guide);
  EXPECT_FALSE(t.object(t.ids.grouped_b).guide);
  // The guide shapes the rows, so the stitches made with it have to go too.
  EXPECT_FALSE(t.object(t.ids.grouped_b).cached_blocks);
  EXPECT_TRUE(t.marked());
  // One step: the next frame shows no guide and the direction row as an angle again.
  const MultiView after = view_of(t);
  EXPECT_FALSE(after.any_guide);
  EXPECT_EQ(after.direction, DirectionMode::Angle);
}

TEST(PropertiesMulti, APickedStyleGoesOnlyWhereItDiffers) {
  PropsTest t;
  t.object(t.ids.holed).set_style(Style::SatinFill);
  // A marker value. Applying the style again would risk replacing it with a default.
  t.object(t.ids.holed).params.spacing = 0.33;
  t.select_only({t.ids.text, t.ids.holed, t.ids.grouped_b});
  // The return value counts the objects that changed. The text and the holed area are satin fills
  // already, so only the grouped area counts.
  EXPECT_EQ(apply_style(t.app, Style::SatinFill), 1u);
  EXPECT_EQ(t.object(t.ids.grouped_b).style, Style::SatinFill);
  // The ones already in the style keep their own settings.
  EXPECT_EQ(t.object(t.ids.holed).params.spacing, 0.33);
  EXPECT_TRUE(t.marked());
  t.clear_marks();
  EXPECT_EQ(apply_style(t.app, Style::SatinFill), 0u);
  // The mark is set even when the count is 0, so neither result can be read from the other.
  EXPECT_TRUE(t.marked());
}

TEST(PropertiesMulti, AHandEditedObjectTakesTheStyleButNotTheSettings) {
  PropsTest t;
  auto& hand = t.object(t.ids.holed);
  hand.manual = std::vector<design::ManualStitch>{};
  hand.params.spacing = 0.9;
  t.object(t.ids.grouped_b).params.spacing = 0.45;
  t.select_only({t.ids.holed, t.ids.grouped_b, t.ids.offset});
  const MultiView v = view_of(t);
  // The list follows design order, with the offset area ahead of the grouped one, and leaves out
  // the hand-edited area.
  EXPECT_EQ(v.with_settings, (std::vector<ObjectId>{t.ids.offset, t.ids.grouped_b}));
  Params working = v.reference;
  Mixed touched;
  working.spacing = 0.7;
  touched.spacing = true;
  ASSERT_TRUE(write_back(t.app, v, working, touched));
  EXPECT_EQ(t.object(t.ids.holed).params.spacing, 0.9);
  EXPECT_EQ(t.object(t.ids.grouped_b).params.spacing, 0.7);
  // All three are counted, the hand-edited one included: picking a style reaches it although the
  // settings do not.
  EXPECT_EQ(apply_style(t.app, Style::Contour), 3u);
  EXPECT_EQ(t.object(t.ids.holed).style, Style::Contour);
}

TEST(PropertiesMulti, PickingAMemberSelectsItAloneAsTheKeyObject) {
  PropsTest t;
  t.select_only({t.ids.grouped_a, t.ids.grouped_b});
  // The object belongs to a group, yet picking it must not pull the other member into the
  // selection.
  pick_member(t.app, t.ids.grouped_b);
  EXPECT_EQ(t.app.front.selection, (std::vector<ObjectId>{t.ids.grouped_b}));
  EXPECT_EQ(t.app.front.key_object, t.ids.grouped_b);
  // Selecting is not an edit, so the document must not become changed by it.
  EXPECT_FALSE(t.marked());
}

TEST(PropertiesMulti, TheDirectionRowDefaultsToTatamisAngle) {
  const AngleRow row = direction_angle_row();
  // Resetting the row gives 45 degrees, within a range that allows half a turn either way.
  EXPECT_EQ(row.default_value, 45.0);
  EXPECT_EQ(row.low, -180.0);
  EXPECT_EQ(row.high, 180.0);
  EXPECT_EQ(row.label, "Stitch direction");
}

}  // namespace
}  // namespace properties
}  // namespace tavelo::app
