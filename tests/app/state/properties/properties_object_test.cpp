// The one-object view's pure pieces over the panel fixture: the cards each kind of
// object stacks, the direction mode and border bend handed to the settings rows, the
// header and shape texts, and the apply steps that carry out what the cards report.
#include "app/state/properties/properties_object.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/state/properties/properties_settings.hpp"
#include "app/state/properties/properties_tiles.hpp"
#include "app/state/properties/properties_underlay.hpp"
#include "app/state/props_fixture.hpp"
#include "app/state/commands/menus.hpp"

namespace props_test {
namespace {

using tavelo::app::properties::BorderBend;
using tavelo::app::properties::CardKind;
using tavelo::app::properties::DirectionMode;
using tavelo::app::properties::PlannedCard;
using tavelo::app::properties::SettingsAction;
using tavelo::production::Units;
namespace props = tavelo::app::properties;

// Inheriting from the panel fixture lets the test bodies use app, ids and object() directly.
// GoogleTest builds a new one for each test, so changes to the design never carry over.
struct ObjectTest : ::testing::Test, PropsTest {};

// Gives the object cached blocks holding these point counts.
void cache_points(tavelo::design::EmbObject& o, std::vector<std::size_t> counts) {
  // Makes one block per count, so {1000, 234} gives two blocks and a summary has to add them up.
  std::vector<tavelo::Block> blocks;
  for (const std::size_t n : counts) {
    tavelo::Block b;
    // Every point is the same because only the number of points matters to the texts under test.
    b.points.assign(n, tavelo::geom::Pt{1, 1});
    blocks.push_back(std::move(b));
  }
  // Replaces whatever cache the object had, so a second call does not add to the first.
  o.cached_blocks = std::make_shared<const std::vector<tavelo::Block>>(std::move(blocks));
}

// ---- the card plan ----

struct Expected {
  // The tables below fill this struct by position, so the fields cannot be reordered without
  // changing the rows as well.
  CardKind kind;
  std::string id;
  std::string title;
  bool open;
  std::optional<std::string> summary;  // none: another card's text, checked against its maker
};

// Builds the plan for one object of every kind and compares it card by card: kind, id, title, open
// state and summary. Objects with a role, the cut line and the reference, get no cards at all.
TEST_F(ObjectTest, EveryKindOfObjectStacksItsCardsInOrder) {
  // A stitch font's letters sew their own stitches whatever the object's stitch type.
  tavelo::design::Lettering script = tavelo::design::Lettering::make("Ab", {0, -80}, 10.0);
  // The "stitched:" prefix is what sets this text apart from the ordinary one. Its plan loses the
  // style, settings, underlay and saved cards.
  script.font = "stitched:/fonts/Script";
  // It is given a satin fill, the style under which the ordinary text does get those cards, so
  // their absence can only come from the font.
  const ObjectId stitched = app.front.design.add(tavelo::design::Text(std::move(script)), Style::SatinFill,
                                                 tavelo::ThreadIndex{0});
  // Settings and underlay summaries are taken from the functions that make them, so this test
  // checks that the plan uses those texts and does not repeat their wording.
  const auto settings = [&](ObjectId id) {
    return props::settings_summary(object(id).style, object(id).params, false);
  };
  const auto underlay = [&](ObjectId id) { return props::underlay_summary(object(id).params.underlay, false); };
  // The thread and sequence cards have an empty id and title, and the comparison insists on that.
  const Expected thread{CardKind::Thread, "", "", true, ""};
  const Expected sequence{CardKind::Sequence, "", "", true, ""};
  const Expected saved{CardKind::Saved, "card_saved", "Saved styles", false, ""};
  const auto style = [](std::string name) { return Expected{CardKind::Style, "card_style", "Stitch type", true, name}; };
  // No summary is given here; the loop below fills in the expected text for the object in hand.
  const Expected stitch{CardKind::Settings, "card_stitch", "Stitch settings", true, std::nullopt};
  const Expected under{CardKind::Underlay, "card_underlay", "Underlay", true, std::nullopt};
  const auto look = [](std::string s) { return Expected{CardKind::SatinLook, "card_satin_look", "How it sews", true, s}; };
  const auto shape = [](std::string title, std::string s) { return Expected{CardKind::Shape, "card_shape", title, false, s}; };
  struct Case {
    std::string name;
    ObjectId id;
    std::vector<Expected> cards;
  };
  const std::vector<Case> cases{
      {"open satin", ids.satin_open,
       {thread, style("Satin"), stitch, under, look("0 stitches"), sequence, shape("Path", "3 points, 50.0 mm long"),
        saved}},
      {"closed satin", ids.satin_closed,
       {thread, style("Satin"), stitch, under, look("0 stitches"), sequence, shape("Path", "4 points, 80.0 mm long"),
        saved}},
      {"holed area", ids.holed,
       {thread, style("Tatami fill"), stitch, under, sequence, shape("Shape", "8 points, 1 hole, 800 mm\u00b2"),
        saved}},
      {"offset area", ids.offset,
       {thread, style("Tatami fill"), stitch, under, sequence, shape("Shape", "4 points, 1156 mm\u00b2"), saved}},
      {"column", ids.column,
       {thread, style("Satin"), stitch, under, look("0 stitches"), sequence,
        shape("Satin column", "Edges of 2 and 2 points"), saved}},
      {"text",
       ids.text,
       {{CardKind::Lettering, "card_text", "Lettering", true, ""}, thread, style("Satin fill"), stitch, under, sequence,
        saved}},
      {"stitch-font text", stitched, {{CardKind::Lettering, "card_text", "Lettering", true, ""}, thread, sequence}},
      {"stitches", ids.stitches,
       {thread, {CardKind::PlainStitches, "card_shape", "Plain stitches", true, ""}, sequence}},
      {"cut line", ids.cut_line, {}},
      {"reference", ids.reference, {}},
      {"run line in a group", ids.grouped_a,
       {thread, style("Running stitch"), stitch, sequence, shape("Path", "2 points, 20.0 mm long"), saved}},
  };
  for (const Case& c : cases) {
    const auto plan = props::card_plan(app.front.design, object(c.id), Units::Millimetres);
    // Stops before the loop if the counts differ, since each planned card is matched with the
    // expected one at the same index.
    ASSERT_EQ(plan.size(), c.cards.size()) << c.name;
    for (std::size_t i = 0; i < plan.size(); ++i) {
      const Expected& e = c.cards[i];
      const PlannedCard& p = plan[i];
      EXPECT_EQ(p.kind, e.kind) << c.name << " card " << i;
      EXPECT_EQ(p.card.id, e.id) << c.name << " card " << i;
      EXPECT_EQ(p.card.title, e.title) << c.name << " card " << i;
      EXPECT_EQ(p.card.open_at_first, e.open) << c.name << " card " << i;
      // An expected text is used when there is one, even an empty one. Without it a settings card
      // is compared with the settings text, and any other card with the underlay text, so a new
      // kind left without a summary would need its own branch.
      const std::string summary = e.summary ? *e.summary
                                  : e.kind == CardKind::Settings ? settings(c.id)
                                                                 : underlay(c.id);
      EXPECT_EQ(p.card.summary, summary) << c.name << " card " << i;
    }
  }
}

// One object takes each style in turn, so the differences between plans come from the style and
// not from the shape. Plain line styles add nothing in the middle, fills add the underlay, satin
// adds the look card as well, and applique has its own card in place of the underlay.
TEST_F(ObjectTest, TheStyleDecidesTheAppliqueUnderlayAndSatinCards) {
  // Every style an offset-linked area can take, with the cards between settings and
  // sequence it gets.
  struct Case {
    Style style;
    std::vector<CardKind> middle;
  };
  const std::vector<Case> cases{
      {Style::Run, {}},
      {Style::Bean, {}},
      {Style::Zigzag, {}},
      {Style::Satin, {CardKind::Underlay, CardKind::SatinLook}},
      {Style::Tatami, {CardKind::Underlay}},
      {Style::SatinFill, {CardKind::Underlay}},
      {Style::Contour, {CardKind::Underlay}},
      {Style::Guided, {CardKind::Underlay}},
      {Style::Motif, {CardKind::Underlay}},
      {Style::Stipple, {CardKind::Underlay}},
      {Style::Applique, {CardKind::Applique}},
  };
  for (const Case& c : cases) {
    object(ids.offset).set_style(c.style);
    // Confirms that the style was really taken, so that a refused style is not mistaken for a
    // wrong plan.
    ASSERT_EQ(object(ids.offset).style, c.style);
    const auto plan = props::card_plan(app.front.design, object(ids.offset), Units::Millimetres);
    std::vector<CardKind> kinds;
    for (const PlannedCard& p : plan) kinds.push_back(p.kind);
    // These three cards and the closing three are the same for every style here; only the middle
    // part comes from the table.
    std::vector<CardKind> expected{CardKind::Thread, CardKind::Style, CardKind::Settings};
    expected.insert(expected.end(), c.middle.begin(), c.middle.end());
    expected.insert(expected.end(), {CardKind::Sequence, CardKind::Shape, CardKind::Saved});
    EXPECT_EQ(kinds, expected) << props::style_name(c.style);
    EXPECT_EQ(props::planned(plan, CardKind::Style)->summary, props::style_name(c.style));
  }
}

TEST_F(ObjectTest, OnlyAClosedSatinWithMerrowShowsTheMerrowNote) {
  for (const ObjectId id : {ids.satin_open, ids.satin_closed, ids.column}) {
    // All three satins get the setting, and just the closed path may react to it.
    object(id).params.merrow = tavelo::design::params::Merrow{};
    const auto plan = props::card_plan(app.front.design, object(id), Units::Millimetres);
    const bool merrow = props::planned(plan, CardKind::Merrow).has_value();
    EXPECT_EQ(merrow, id == ids.satin_closed) << index_of(id);
    // The note takes the place of the underlay card, so exactly one of the two is present in every
    // plan.
    EXPECT_NE(props::planned(plan, CardKind::Underlay).has_value(), merrow) << index_of(id);
    if (merrow) {
      const auto card = *props::planned(plan, CardKind::Merrow);
      // The note keeps the id and title of the card it stands in for; only the summary tells them
      // apart here.
      EXPECT_EQ(card.id, "card_underlay");
      EXPECT_EQ(card.title, "Underlay");
      EXPECT_EQ(card.summary, "Merrow padding");
    }
  }
}

TEST_F(ObjectTest, TheHowItSewsSummaryCountsTheCachedStitches) {
  cache_points(object(ids.satin_open), {1000, 234});
  const auto plan = props::card_plan(app.front.design, object(ids.satin_open), Units::Millimetres);
  // This summary adds up both blocks but has no thousands separator, unlike the header, which
  // writes 35,767.
  EXPECT_EQ(props::planned(plan, CardKind::SatinLook)->summary, "1234 stitches");
}

TEST_F(ObjectTest, ShapeSummariesFollowTheUnitsAndCountHoles) {
  using tavelo::design::Area;
  // A square ring of four corner points, starting at x on the horizontal axis, which keeps its
  // area easy to work out as side times side.
  const auto ring = [](double x, double side) {
    return std::vector<Node>{Node::corner({x, 0}), Node::corner({x + side, 0}), Node::corner({x + side, side}),
                             Node::corner({x, side})};
  };
  struct Case {
    std::vector<std::vector<Node>> rings;
    std::string summary;
  };
  // Holes are subtracted from the area while their points are added to the count: 40 x 40 gives
  // 1600, a 10 x 10 hole leaves 1500, and a second leaves 1400. The word "hole" also has to turn
  // plural at two.
  const std::vector<Case> cases{
      {{ring(0, 40)}, "4 points, 1600 mm²"},
      {{ring(0, 40), ring(5, 10)}, "8 points, 1 hole, 1500 mm²"},
      {{ring(0, 40), ring(5, 10), ring(20, 10)}, "12 points, 2 holes, 1400 mm²"},
  };
  for (const Case& c : cases) {
    Area a;
    a.rings = c.rings;
    object(ids.holed).shape = a;
    EXPECT_EQ(props::shape_card(object(ids.holed), Units::Millimetres)->summary, c.summary);
  }
  // The same path is 50.0 mm long in the plan test, and 50 / 25.4 gives 1.97 inches.
  EXPECT_EQ(props::shape_card(object(ids.satin_open), Units::Inches)->summary, "3 points, 1.97 in long");
  // Lettering has no shape card, which the caller sees as an empty optional and not as an empty
  // text.
  EXPECT_FALSE(props::shape_card(object(ids.text), Units::Millimetres).has_value());
  EXPECT_EQ(props::column_text(std::get<tavelo::design::Column>(object(ids.column).shape)),
            "Edges of 2 and 2 points. Drag them with the points tool (A) to vary the width; stitches run between "
            "the edges.");
}

TEST_F(ObjectTest, OnlyAnOpenSatinPathOffersTheColumn) {
  EXPECT_TRUE(props::offers_column(object(ids.satin_open)));
  EXPECT_FALSE(props::offers_column(object(ids.satin_closed)));
  EXPECT_FALSE(props::offers_column(object(ids.column)));
  EXPECT_FALSE(props::offers_column(object(ids.grouped_a)));  // an open run line
  // Opening the same path is all it takes to get the offer, so being closed was the one thing in
  // the way.
  std::get<tavelo::design::Path>(object(ids.satin_closed).shape).closed = false;
  EXPECT_TRUE(props::offers_column(object(ids.satin_closed)));
}

// ---- names, offered styles, direction and border ----

TEST_F(ObjectTest, EachShapeOffersItsStylesInTileOrder) {
  using V = std::vector<Style>;
  // Copied into a vector so that the result can be compared with a written list, order included.
  const auto offered = [&](ObjectId id) {
    const auto s = props::offered_styles(object(id));
    return V(s.begin(), s.end());
  };
  EXPECT_EQ(offered(ids.satin_open), (V{Style::Run, Style::Bean, Style::Zigzag, Style::Satin}));
  EXPECT_EQ(offered(ids.holed), (V{Style::Tatami, Style::SatinFill, Style::Contour, Style::Guided, Style::Motif,
                                   Style::Stipple, Style::Applique}));
  // An offset area may be a line or a fill, so it offers all eleven styles.
  EXPECT_EQ(offered(ids.offset).size(), 11u);
  EXPECT_EQ(offered(ids.offset).front(), Style::Run);
  EXPECT_EQ(offered(ids.offset).back(), Style::Applique);
  // The column lists satin before zigzag, the reverse of an open line; the order belongs to the
  // shape.
  EXPECT_EQ(offered(ids.column), (V{Style::Satin, Style::Zigzag}));
  EXPECT_EQ(offered(ids.text),
            (V{Style::SatinFill, Style::Tatami, Style::Contour, Style::Run, Style::Bean, Style::Satin}));
  // Hand-placed stitches cannot change style, so no tiles are offered and the name shown is "Plain
  // stitches" instead of a style name.
  EXPECT_TRUE(offered(ids.stitches).empty());
  EXPECT_EQ(props::kind_name(object(ids.stitches)), "Plain stitches");
  EXPECT_EQ(props::kind_name(object(ids.holed)), "Tatami fill");
}

// Each style has one direction mode, except the guided fill, which depends on whether a guide is
// set. Hand edits are checked on top of every style and override all of them.
TEST_F(ObjectTest, DirectionModeFollowsTheStyleAndHandEditsWin) {
  struct Case {
    Style style;
    bool guide;
    DirectionMode mode;
  };
  const std::vector<Case> cases{
      {Style::Run, false, DirectionMode::Path},         {Style::Bean, false, DirectionMode::Path},
      {Style::Zigzag, false, DirectionMode::Column},    {Style::Satin, false, DirectionMode::Column},
      {Style::Tatami, false, DirectionMode::Angle},     {Style::SatinFill, false, DirectionMode::Angle},
      {Style::Contour, false, DirectionMode::Outline},  {Style::Guided, false, DirectionMode::Angle},
      {Style::Guided, true, DirectionMode::Guide},      {Style::Motif, false, DirectionMode::Angle},
      {Style::Stipple, false, DirectionMode::Outline},  {Style::Applique, false, DirectionMode::Outline},
  };
  for (const Case& c : cases) {
    auto& o = object(ids.offset);
    o.set_style(c.style);
    // The same object serves every case, so the guide and the hand edits of the previous round
    // have to be cleared first. Hand edits left in place would give HandEdited for every later
    // style.
    o.guide.reset();
    if (c.guide) o.guide = std::vector<Node>{Node::corner({0, 0}), Node::corner({10, 5})};
    o.manual.reset();
    EXPECT_EQ(props::direction_mode(o), c.mode) << props::style_name(c.style) << c.guide;
    // An empty list is enough: the mode asks whether hand edits exist, not how many there are.
    o.manual = std::vector<tavelo::design::ManualStitch>{};
    EXPECT_EQ(props::direction_mode(o), DirectionMode::HandEdited) << props::style_name(c.style);
  }
}

TEST_F(ObjectTest, OnlyAClosedSatinPathHasABorderBend) {
  const auto bend = props::border_bend(app.front.design, object(ids.satin_closed), Units::Inches);
  ASSERT_TRUE(bend.has_value());
  // Zero is a real answer, a border with sharp corners, and differs from having no radius to
  // report.
  EXPECT_EQ(bend->radius, std::optional<double>(0.0));  // the square's corners are sharp
  EXPECT_TRUE(bend->alone);
  // The units are handed through as given, for the settings rows to use when they show the radius.
  EXPECT_EQ(bend->units, Units::Inches);
  // Each of these lacks something a border needs: the first is open, the column and the area are
  // not paths, and the last is never sewn.
  for (const ObjectId id : {ids.satin_open, ids.column, ids.holed, ids.cut_line}) {
    EXPECT_FALSE(props::border_bend(app.front.design, object(id), Units::Millimetres).has_value()) << index_of(id);
  }
  // Shape and closedness stay the same here, so the style alone takes the bend away.
  object(ids.satin_closed).set_style(Style::Run);
  EXPECT_FALSE(props::border_bend(app.front.design, object(ids.satin_closed), Units::Millimetres).has_value());
}

// The border counts as shared only if both conditions hold: the applique is in the same group and
// its fabric is not precut. The three cases start with both and then drop one at a time.
TEST_F(ObjectTest, ABorderSharedWithAnUnprecutAppliqueOfItsGroupIsNotAlone) {
  object(ids.satin_closed).group = 7;
  object(ids.grouped_b).set_style(Style::Applique);
  struct Case {
    bool precut;
    bool same_group;
    bool alone;
  };
  for (const Case c : {Case{false, true, false}, Case{true, true, true}, Case{false, false, true}}) {
    object(ids.grouped_b).params.applique.precut = c.precut;
    // Group 7 is the border's own group, and 8 is any other, so the applique stays grouped in both
    // situations.
    object(ids.grouped_b).group = c.same_group ? std::optional<std::uint64_t>(7) : std::optional<std::uint64_t>(8);
    const auto bend = props::border_bend(app.front.design, object(ids.satin_closed), Units::Millimetres);
    ASSERT_TRUE(bend.has_value());
    EXPECT_EQ(bend->alone, c.alone) << c.precut << c.same_group;
  }
}

TEST_F(ObjectTest, ARoundBorderReportsItsTightestRadius) {
  using tavelo::design::Path;
  // A circle of radius 10 from four smooth Bezier quarters.
  const double k = 10.0 * 0.5523;
  // The handles are offsets from the node and not positions: the node at (10, 0) has handles
  // straight down and straight up by k.
  auto node = [&](double x, double y, double ix, double iy, double ox, double oy) {
    Node n = Node::corner({x, y});
    n.kind = tavelo::design::NodeKind::Smooth;
    n.h_in = tavelo::geom::Pt{ix, iy};
    n.h_out = tavelo::geom::Pt{ox, oy};
    return n;
  };
  object(ids.satin_closed).shape = Path{{node(10, 0, 0, -k, 0, k), node(0, 10, k, 0, -k, 0),
                                         node(-10, 0, 0, k, 0, -k), node(0, -10, -k, 0, k, 0)},
                                        true};
  const auto bend = props::border_bend(app.front.design, object(ids.satin_closed), Units::Millimetres);
  // Both the bend and the radius inside it are optional, and the next line reads through the two
  // of them.
  ASSERT_TRUE(bend && bend->radius);
  // Four cubic curves only come close to a circle, and the radius is measured on them, so the
  // result is allowed to be off by half a millimetre.
  EXPECT_NEAR(*bend->radius, 10.0, 0.5);
}

// ---- the header ----

TEST_F(ObjectTest, TheHeaderCountsStitchesAndEveryObject) {
  // Positions are shown from 1 while the index starts at 0. The total of 11 includes the cut line
  // and the reference, though neither is sewn.
  EXPECT_EQ(props::header_text(app.front.design, 0),
            (props::HeaderText{"0 stitches, 1 of 11", "Satin, 0 stitches, 1 of 11 in the sewing order"}));
  // The two blocks add up to 35,767, a number large enough to need the separator.
  cache_points(object(ids.holed), {1200, 34567});
  EXPECT_EQ(props::header_text(app.front.design, index_of(ids.holed)).stats, "35,767 stitches, 3 of 11");
  EXPECT_EQ(props::header_text(app.front.design, index_of(ids.stitches)).hover,
            "Plain stitches, 0 stitches, 7 of 11 in the sewing order");
  // An index past the end gives empty texts and does not read outside the design.
  EXPECT_EQ(props::header_text(app.front.design, 99), props::HeaderText{});
}

// A name of 100 gets 112, a little more than its own width. A name of 250 in a row of 300 is held
// at 210 to leave space beside it. The minimum of 60 wins over both limits, so a long name in a
// row of 100 still gets 60.
TEST(ObjectHeader, TheNameFieldGrowsWithTheNameWithinTheRow) {
  struct Case {
    float name, available, width;
  };
  for (const Case c : {Case{10, 300, 60}, Case{100, 300, 112}, Case{250, 300, 210}, Case{250, 100, 60},
                       Case{0, 0, 60}}) {
    EXPECT_FLOAT_EQ(props::name_field_width(c.name, c.available), c.width) << c.name << " in " << c.available;
  }
}

// A change needs an earlier count, a different one, and a current count above zero. Zero means the
// stitches are still to be regenerated, so recording it would report a drop that never happened.
TEST(ObjectHeader, SatinChangesAreRecordedOnlyAgainstARememberedCount) {
  struct Case {
    // Empty means nothing has been remembered yet, which is not the same as a remembered 0: from 0
    // to 480 is recorded, from nothing to 500 is not.
    std::optional<std::uint64_t> previous;
    std::uint64_t current;
    bool recorded;
  };
  const std::vector<Case> cases{
      {std::nullopt, 500, false},  // the first showing
      {500, 500, false},           // unchanged
      {500, 0, false},             // stitches not regenerated yet
      {0, 480, true},              // back after regenerating
      {500, 480, true},
  };
  for (const Case& c : cases) {
    const auto change = props::satin_change(c.previous, c.current, 12.5);
    EXPECT_EQ(change.has_value(), c.recorded) << c.current;
    if (change) {
      // The record holds the new count first, then the old one, and passes the third argument
      // through as given.
      EXPECT_EQ(*change, (props::SatinDelta{c.current, *c.previous, 12.5}));
    }
  }
}

TEST(ObjectRole, EachRoleExplainsItselfAndOnlyAReferenceIsHeld) {
  const auto cut = props::role_text(tavelo::design::RoleKind::CutLine);
  const auto reference = props::role_text(tavelo::design::RoleKind::Reference);
  EXPECT_EQ(cut.title, "Cut line");
  EXPECT_FALSE(cut.held_row);
  // Only the opening is pinned for the cut line, so the rest of its help can be reworded without
  // touching this test.
  EXPECT_TRUE(cut.help.starts_with("A cut line: never sewn."));
  EXPECT_EQ(reference.title, "Reference");
  // Only a reference can be held in place, so only its role shows that row.
  EXPECT_TRUE(reference.held_row);
  EXPECT_EQ(reference.help,
            "A reference: never sewn, exported or counted. Line work up against it; moves and Measure snap to it.");
}

// ---- apply steps ----

TEST_F(ObjectTest, SwitchingTheRoleKeepsItsFlagsAndSewingItRestoresTheObject) {
  auto& o = object(ids.reference);
  // Both flags are switched on first, so a role change that built a new role from scratch would be
  // caught losing them.
  o.role->unlocked = true;
  o.role->hidden = true;
  props::set_role_kind(app, ids.reference, tavelo::design::RoleKind::CutLine);
  EXPECT_EQ(o.role->kind, tavelo::design::RoleKind::CutLine);
  EXPECT_TRUE(o.role->unlocked);
  EXPECT_TRUE(o.role->hidden);
  // The object's own visibility follows the role's hidden flag when the role is switched.
  EXPECT_FALSE(o.visible);
  EXPECT_TRUE(marked());

  clear_marks();
  props::set_role_kind(app, ids.reference, tavelo::design::RoleKind::CutLine);  // no change
  // Choosing the role an object already has must not make the document look changed.
  EXPECT_FALSE(marked());

  // Held is the opposite of the stored flag, so holding the object clears unlocked.
  props::set_held(app, ids.reference, true);
  EXPECT_FALSE(o.role->unlocked);
  EXPECT_TRUE(marked());

  clear_marks();
  // The place is noted beforehand, because sewing the object must not move it in the sewing order.
  const std::size_t place = index_of(ids.reference);
  props::sew_instead(app, ids.reference);
  // The object is looked up again by its id, so the checks do not depend on the earlier reference
  // to it.
  EXPECT_FALSE(object(ids.reference).role.has_value());
  EXPECT_TRUE(object(ids.reference).visible);
  EXPECT_EQ(index_of(ids.reference), place);
  EXPECT_TRUE(marked());
  // An object with a role has an empty plan, so any card at all shows that it is treated as sewn
  // again.
  EXPECT_FALSE(props::card_plan(app.front.design, object(ids.reference), Units::Millimetres).empty());
}

TEST_F(ObjectTest, UngroupFreesEveryMemberOfTheGroup) {
  // One member is named, and the whole group is dissolved.
  props::ungroup(app, ids.grouped_a);
  EXPECT_FALSE(object(ids.grouped_a).group.has_value());
  EXPECT_FALSE(object(ids.grouped_b).group.has_value());
  EXPECT_TRUE(marked());
  clear_marks();
  props::ungroup(app, ids.grouped_a);  // nothing left to ungroup
  EXPECT_FALSE(marked());
}

TEST_F(ObjectTest, AStyleChoiceChangesOnlyToAnotherAllowedStyle) {
  struct Case {
    ObjectId id;
    Style style;
    bool changed;
  };
  // The holed area keeps its state from row to row, so the row that turns it into a contour has to
  // stay after the two that expect it to be a tatami.
  const std::vector<Case> cases{
      {ids.holed, Style::Tatami, false},   // the current style
      {ids.holed, Style::Satin, false},    // not a fill
      {ids.holed, Style::Contour, true},
      {ids.offset, Style::Satin, true},    // an offset takes every style
      {ids.column, Style::Run, false},
      {ids.stitches, Style::Satin, false},
  };
  for (const Case& c : cases) {
    clear_marks();
    // A value used as a marker: it survives a refused choice and disappears when the new style
    // brings its own settings.
    object(c.id).params.spacing = 1.7;
    // Read before the call, because afterwards it is needed to show that a refused choice left the
    // style alone.
    const Style before = object(c.id).style;
    EXPECT_EQ(props::choose_style(app, c.id, c.style), c.changed) << props::style_name(c.style);
    EXPECT_EQ(marked(), c.changed);
    EXPECT_EQ(object(c.id).style, c.changed ? c.style : before);
    // The new style's defaults replace the old settings.
    EXPECT_EQ(object(c.id).params.spacing != 1.7, c.changed);
  }
}

TEST_F(ObjectTest, TheWorkingCopyIsValidatedBeforeItIsWrittenBack) {
  auto& o = object(ids.holed);
  cache_points(o, {10});
  // A copy of the settings, since the stored ones change below and the comparison needs the state
  // before the edit.
  const Params reference = o.params;
  EXPECT_FALSE(props::write_back(app, ids.holed, reference, reference));
  EXPECT_FALSE(marked());
  // With nothing changed the stitches must survive, or they would be generated again on every
  // frame.
  EXPECT_TRUE(o.cached_blocks != nullptr);

  Params working = reference;
  working.spacing = -4.0;  // beyond what any fill can sew
  working.angle = 30.0;
  EXPECT_TRUE(props::write_back(app, ids.holed, working, reference));
  // The impossible -4.0 is raised to the lowest spacing allowed, 0.1, and the edit is not refused
  // as a whole.
  EXPECT_DOUBLE_EQ(o.params.spacing, 0.1);
  // A good value typed together with a bad one is kept as it was typed.
  EXPECT_DOUBLE_EQ(o.params.angle, 30.0);
  // Stitches made with the old settings are dropped, so they cannot be shown or counted beside the
  // new ones.
  EXPECT_TRUE(o.cached_blocks == nullptr);
  EXPECT_TRUE(marked());

  // A NaN the person could never type is cleaned once; the stored record then equals
  // itself again, so the next frame writes nothing.
  clear_marks();
  Params bad = o.params;
  bad.stitch_len = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(props::write_back(app, ids.holed, bad, o.params));
  EXPECT_FALSE(std::isnan(o.params.stitch_len));
  clear_marks();
  // The stored record is compared with itself. Had the NaN been stored, this would report a
  // change, because a NaN differs from itself.
  EXPECT_FALSE(props::write_back(app, ids.holed, o.params, o.params));
  EXPECT_FALSE(marked());
}

TEST_F(ObjectTest, SettingsActionsReachTheirTools) {
  props::settings_action(app, ids.holed, {SettingsAction::Kind::DirectionTool, 0});
  props::settings_action(app, ids.holed, {SettingsAction::Kind::WidthTool, 0});
  props::settings_action(app, ids.holed, {SettingsAction::Kind::None, 0});
  // The two tools are started through the command list, in order, and None adds no entry.
  EXPECT_EQ(commands, (std::vector<std::string>{"tool.angle", "tool.width"}));
  EXPECT_FALSE(marked());

  object(ids.holed).set_style(Style::Guided);
  props::settings_action(app, ids.holed, {SettingsAction::Kind::DrawGuide, 0});
  // Drawing a guide borrows the run tool; guide_for records which object the finished line belongs
  // to, so it has to be set along with the tool.
  EXPECT_EQ(app.tool, Tool::Run);
  EXPECT_EQ(app.front.guide_for, std::optional<ObjectId>(ids.holed));

  // The guide is put in directly, in place of drawing it, to get to the state that clearing starts
  // from.
  object(ids.holed).guide = std::vector<Node>{Node::corner({0, 30}), Node::corner({30, 60})};
  EXPECT_EQ(props::direction_mode(object(ids.holed)), DirectionMode::Guide);
  props::settings_action(app, ids.holed, {SettingsAction::Kind::ClearGuide, 0});
  EXPECT_FALSE(object(ids.holed).guide.has_value());
  // Without a guide the guided fill goes back to an angle, so the direction row stays usable.
  EXPECT_EQ(props::direction_mode(object(ids.holed)), DirectionMode::Angle);
  EXPECT_TRUE(marked());
}

TEST_F(ObjectTest, RoundingCornersSaysTheRadiusOnlyWhenSomethingChanged) {
  // Fixes the units, as the message below gives the radius in millimetres.
  app.library.units = Units::Millimetres;
  props::settings_action(app, ids.satin_closed, {SettingsAction::Kind::RoundCorners, 2.0});
  EXPECT_TRUE(marked());
  ASSERT_FALSE(app.toasts.empty());
  EXPECT_EQ(app.toasts.back().text, "Corners rounded to 2.0 mm");
  EXPECT_FALSE(app.toasts.back().error);

  // Rounded already: the same radius changes nothing and says nothing.
  clear_marks();
  // Earlier messages stay in the list, so silence is checked by the count not growing.
  const std::size_t toasts = app.toasts.size();
  props::settings_action(app, ids.satin_closed, {SettingsAction::Kind::RoundCorners, 2.0});
  EXPECT_FALSE(marked());
  EXPECT_EQ(app.toasts.size(), toasts);
}

TEST_F(ObjectTest, ConversionsOfTheSatinReportThroughToasts) {
  select_only({ids.satin_open});
  props::settings_action(app, ids.satin_open, {SettingsAction::Kind::ToTwoEdges, 0});
  // Either outcome has to produce a message, and back() needs at least one.
  ASSERT_FALSE(app.toasts.empty());
  const auto& said = app.toasts.back();
  // Success and failure are both accepted for this shape; the wording and the mark are checked
  // only when the conversion went through.
  if (!said.error) {
    EXPECT_EQ(said.text, "Converted to a satin between two edges");
    EXPECT_TRUE(marked());
  }
  // The selection keeps only ids still present, whatever the operation replaced.
  for (const ObjectId id : app.front.selection) EXPECT_NE(app.front.design.get(id), nullptr);
}

TEST_F(ObjectTest, AnOpenSatinBecomesAColumnAndAClosedOneCannot) {
  select_only({ids.satin_open});
  props::make_column(app, ids.satin_open);
  ASSERT_FALSE(app.toasts.empty());
  EXPECT_EQ(app.toasts.back().text, "Now a column: drag either edge's points to shape its width");
  EXPECT_FALSE(app.toasts.back().error);
  EXPECT_TRUE(marked());
  // The conversion may replace the object, so an id left over in the selection would point at
  // nothing.
  for (const ObjectId id : app.front.selection) EXPECT_NE(app.front.design.get(id), nullptr);

  clear_marks();
  // The area cannot become a column. The person is told why through an error message, and the
  // document stays unmarked.
  props::make_column(app, ids.holed);
  EXPECT_TRUE(app.toasts.back().error);
  EXPECT_FALSE(app.toasts.back().text.empty());
  EXPECT_FALSE(marked());
}

TEST_F(ObjectTest, StepsOnAnObjectThatIsGoneDoNothing) {
  // An id that no object in the design has, as when the object was deleted while its card was
  // still on screen.
  const ObjectId gone{987654};
  props::set_role_kind(app, gone, tavelo::design::RoleKind::Reference);
  props::set_held(app, gone, true);
  props::sew_instead(app, gone);
  props::ungroup(app, gone);
  props::closed_changed(app, gone);
  // Sending a tool command needs nothing from the object, yet it must not happen either: the
  // object is looked up before the action is carried out.
  props::settings_action(app, gone, {SettingsAction::Kind::WidthTool, 0});
  EXPECT_FALSE(props::choose_style(app, gone, Style::Run));
  // The two records differ, so the false result comes from the missing object and not from a lack
  // of changes.
  EXPECT_FALSE(props::write_back(app, gone, Params::for_style(Style::Run), Params::for_style(Style::Satin)));
  EXPECT_FALSE(marked());
  EXPECT_TRUE(commands.empty());
}

TEST_F(ObjectTest, AConversionWithoutParametersRunsAsThePersonsOwnCommand) {
  select_only({ids.holed});
  // The menu is built for the current selection, which is why the object is selected first.
  const auto menu = convert_menu(app);
  ASSERT_FALSE(menu.menus.empty());
  const auto items = menu.items();
  ASSERT_FALSE(items.empty());
  // The first entry is used, whatever it is, and its own id is expected below, so the test does
  // not depend on the order of the menu.
  const auto pick = menu.pick(items.front().get().path);
  ASSERT_TRUE(pick.has_value());
  props::run_conversion(app, *pick);
  // Exactly one command is sent, under the id of the picked entry, just as if the person had
  // chosen it from the menu.
  EXPECT_EQ(commands, std::vector<std::string>{std::string(pick->id)});
}

// ---- the tiles ----

TEST(StyleTiles, TheStripSizesItsTilesToThePanel) {
  struct Case {
    float available;
    std::size_t count;
    float tile, width;
  };
  // Each tile gets an equal share of the width less 4, held between 26 and 34. Ten tiles in 304
  // get (304 - 4) / 10 = 30 and fill it exactly. Eleven in 200 would get about 18, so they stay at
  // 26 and the strip becomes 11 x 26 + 4 = 290. A width that is not a number falls back to the
  // smallest tile.
  const std::vector<Case> cases{
      {300, 0, 34, 38},   // an empty list is one tile wide
      {200, 11, 26, 290}, // narrow: the strip may be wider than the panel
      {400, 2, 34, 72},
      {304, 10, 30, 304},
      {std::numeric_limits<float>::quiet_NaN(), 4, 26, 108},
  };
  for (const Case& c : cases) {
    const auto strip = props::strip_layout(c.available, c.count);
    EXPECT_FLOAT_EQ(strip.tile, c.tile) << c.available << " " << c.count;
    EXPECT_FLOAT_EQ(strip.width, c.width) << c.available << " " << c.count;
    EXPECT_FLOAT_EQ(strip.height, 32.0f);
  }
  const auto strip = props::strip_layout(400, 2);
  // The spare 4 is split between the ends: two tiles of 34 run from 2 to 36 and from 36 to 70 in a
  // strip of 72, without a gap between them.
  EXPECT_EQ(props::tile_span(strip, 0), (props::TileSpan{2, 36}));
  EXPECT_EQ(props::tile_span(strip, 1), (props::TileSpan{36, 70}));
}

TEST(StyleTiles, TilesPaintTheirStateInEachTheme) {
  using props::Ink;
  using props::TilePaint;
  struct Case {
    bool current, hovered, focused, dark;
    TilePaint paint;
  };
  // Being current wins over being hovered, as the second row shows. Hover alone picks a fill that
  // depends on the theme, and focus leaves the fill empty and raises its own flag. A tile that is
  // neither current nor hovered uses the dim ink.
  const std::vector<Case> cases{
      {true, false, false, false, {Ink::NavField, true, false, Ink::Text}},
      {true, true, false, true, {Ink::NavField, false, false, Ink::Text}},
      {false, true, false, true, {Ink::Panel, false, false, Ink::Text}},
      {false, true, false, false, {Ink::PanelHeader, false, false, Ink::Text}},
      {false, false, true, false, {std::nullopt, false, true, Ink::FormDim}},
      {false, false, false, true, {std::nullopt, false, false, Ink::FormDim}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(props::tile_paint(c.current, c.hovered, c.focused, c.dark), c.paint)
        << c.current << c.hovered << c.focused << c.dark;
  }
  // Inks are compared by the key they map to, which also pins the spelling of those keys.
  EXPECT_EQ(props::ink_key(props::strip_ink(true)), "field");
  EXPECT_EQ(props::ink_key(props::strip_ink(false)), "hover");
  EXPECT_EQ(props::ink_key(Ink::FormDim), "form_dim");
}

TEST(StyleTiles, TheTooltipRepeatsTheLabelBeforeTheDescription) {
  // The name stands on its own line and then again at the start of the description, and the
  // closing line says what a switch does to the object.
  EXPECT_EQ(props::tile_tooltip(Style::Guided),
            "Curved fill\n\nCurved fill Rows that bend along a guide curve you draw.\nSwitching keeps the shape "
            "and regenerates the stitches.");
  // Walks the styles by number from 0 up to Applique. This relies on the values having no gaps and
  // on Applique being the last; a style added after it would not be checked here.
  for (std::uint8_t s = 0; s <= static_cast<std::uint8_t>(Style::Applique); ++s) {
    const auto style = static_cast<Style>(s);
    EXPECT_FALSE(props::style_name(style).empty());
    EXPECT_TRUE(props::style_description(style).ends_with("."));
  }
}


}  // namespace
}  // namespace props_test
