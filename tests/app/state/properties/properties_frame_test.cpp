// The panel frame's pure pieces over the fixture design: selection units and the buttons
// they enable, the alignment target shown and stored, the rows the arrange, combine and
// sequence cards run, the typed-gap spacing, the optimisation lock, the key hints of the
// tooltips, every row the cards name being a row of the table, and `lower_first`.
#include "app/state/properties/properties_frame.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/commands/command_table.hpp"
#include "app/state/properties/properties_lettering.hpp"
#include "app/state/properties/properties_notice.hpp"
#include "app/state/properties/properties_object.hpp"
#include "app/state/properties/properties_production.hpp"
#include "app/state/properties/properties_state.hpp"
#include "app/state/properties/properties_thread.hpp"
#include "ops/units.hpp"
#include "app/state/props_fixture.hpp"
#include "app/state/properties/properties.hpp"
#include "zorl/commands/keys.hpp"
#include "ops/snapping.hpp"
#include "ops/align.hpp"
#include "app/state/canvas/arrange.hpp"

namespace props_test {
namespace {

using namespace tavelo::app::properties;
using tavelo::ops::AlignTarget;

// Gives TEST_F the same scene that the table tests build by hand. Those use plain TEST and a local
// PropsTest, so that each row starts with its own app.
struct FrameTest : ::testing::Test, PropsTest {};

// ---- units and the buttons they enable ----

TEST(PropertiesFrame, UnitsEnableTheSpacingAndGapButtons) {
  struct Case {
    const char* name;
    // Pointers to members of Ids, not ids: the table is written before any scene exists, and the
    // real ids are read from each row's own fixture inside the loop.
    std::vector<ObjectId Ids::*> selected;
    std::size_t units;
    bool even;
    bool gap;
    bool one_group;
  };
  // A group counts as one unit however many of its members are selected, so two members and a lone
  // object are three ids but two units. The typed gap needs two units and even spacing needs
  // three, since the outermost two stay put and something must lie between them.
  const std::vector<Case> cases{
      {"two lone objects", {&Ids::holed, &Ids::column}, 2, false, true, false},
      {"three lone objects", {&Ids::holed, &Ids::column, &Ids::satin_open}, 3, true, true, false},
      {"two members of one group", {&Ids::grouped_a, &Ids::grouped_b}, 1, false, false, true},
      {"a group and a lone object", {&Ids::grouped_a, &Ids::grouped_b, &Ids::holed}, 2, false, true, false},
      {"a group and two lone objects", {&Ids::grouped_a, &Ids::grouped_b, &Ids::holed, &Ids::column}, 3, true, true,
       false},
  };
  for (const Case& c : cases) {
    PropsTest t;
    std::vector<ObjectId> selection;
    for (const auto member : c.selected) selection.push_back(t.ids.*member);
    t.select_only(selection);
    const ArrangeModel m = arrange_model(t.app);
    EXPECT_EQ(m.units, c.units) << c.name;
    EXPECT_EQ(m.even_spacing, c.even) << c.name;
    EXPECT_EQ(m.typed_gap, c.gap) << c.name;
    EXPECT_EQ(m.one_group, c.one_group) << c.name;
    // The first character is an icon from the private use area, followed by two spaces, and it
    // changes along with the word.
    EXPECT_EQ(m.group_words, c.one_group ? "\uE2E4  Ungroup" : "\uE2E2  Group") << c.name;
  }
}

TEST_F(FrameTest, IdsNamingNoObjectMakeNoUnit) {
  // The unknown id sits between two real ones, so it has to be skipped without ending the count:
  // three ids, two units.
  select_only({ids.holed, ObjectId{9999}, ids.column});
  EXPECT_EQ(arrange_model(app).units, 2u);
  select_only({ObjectId{9998}, ObjectId{9999}});
  const ArrangeModel none = arrange_model(app);
  EXPECT_EQ(none.units, 0u);
  EXPECT_FALSE(none.typed_gap);
  EXPECT_FALSE(none.even_spacing);
}

// ---- the alignment target ----

TEST(PropertiesFrame, AlignToShowsTheResolvedTarget) {
  struct Case {
    const char* name;
    std::vector<ObjectId Ids::*> selected;
    // The raw stored byte: 0 is automatic, 1 each other, 2 the key object and 3 the hoop. It is
    // kept apart from the target shown, which also depends on the selection.
    std::uint8_t stored;
    ObjectId Ids::*key;  // null: no key object
    AlignTarget shown;
  };
  // One unit has nothing to align with, so it resolves to the hoop whatever is stored. With two
  // units, a key object that isn't part of the selection falls back to the selection, and so does
  // a byte outside the known range, such as 9.
  const std::vector<Case> cases{
      {"one unit, key object stored", {&Ids::grouped_a, &Ids::grouped_b}, 2, &Ids::grouped_a, AlignTarget::Hoop},
      {"one unit, each other stored", {&Ids::grouped_a, &Ids::grouped_b}, 1, nullptr, AlignTarget::Hoop},
      {"one unit, automatic", {&Ids::grouped_a, &Ids::grouped_b}, 0, nullptr, AlignTarget::Hoop},
      {"two units, automatic", {&Ids::holed, &Ids::column}, 0, nullptr, AlignTarget::Selection},
      {"two units, key selected", {&Ids::holed, &Ids::column}, 2, &Ids::column, AlignTarget::Key},
      {"two units, key not selected", {&Ids::holed, &Ids::column}, 2, &Ids::satin_open, AlignTarget::Selection},
      {"two units, hoop", {&Ids::holed, &Ids::column}, 3, nullptr, AlignTarget::Hoop},
      {"a stored byte past the choices", {&Ids::holed, &Ids::column}, 9, nullptr, AlignTarget::Selection},
  };
  for (const Case& c : cases) {
    PropsTest t;
    std::vector<ObjectId> selection;
    for (const auto member : c.selected) selection.push_back(t.ids.*member);
    t.select_only(selection);
    t.app.align_to = c.stored;
    if (c.key != nullptr) t.app.front.key_object = t.ids.*c.key;
    EXPECT_EQ(arrange_model(t.app).target, c.shown) << c.name;
  }
}

TEST_F(FrameTest, APickIsStoredRawAndKeptForLaterSelections) {
  // With one unit the row shows the hoop; the pick of the key object is kept anyway.
  select_only({ids.grouped_a, ids.grouped_b});
  // Only align_to is named in the initialiser, so the other asks keep their defaults and no button
  // counts as pressed.
  apply_arrange(app, {.align_to = AlignTarget::Key});
  EXPECT_EQ(app.align_to, 2);
  EXPECT_EQ(arrange_model(app).target, AlignTarget::Hoop);
  select_only({ids.holed, ids.column});
  app.front.key_object = ids.holed;
  // The stored 2 has not changed since the pick. It takes effect now because there are two units
  // and the key object is one of them.
  EXPECT_EQ(arrange_model(app).target, AlignTarget::Key);
  // The pick is application state, not an edit of the design.
  EXPECT_FALSE(marked());
  EXPECT_TRUE(commands.empty());
}

TEST(PropertiesFrame, AlignOptionsCarryTheStoredValuesAndTheOperationsHelp) {
  for (const AlignOption& o : align_options) {
    // Each option's tooltip must equal the help text of its operation, so a change to one has to
    // be made to the other.
    EXPECT_EQ(o.tip, tavelo::ops::help(o.target)) << o.label;
  }
  // The enum's numbers are the bytes that get stored, so reordering AlignTarget would change what
  // an existing choice means. Automatic, 0, is not among these three.
  EXPECT_EQ(static_cast<int>(align_options[0].target), 1);
  EXPECT_EQ(static_cast<int>(align_options[1].target), 2);
  EXPECT_EQ(static_cast<int>(align_options[2].target), 3);
}

// ---- what the cards run ----

TEST(PropertiesFrame, ArrangeAsksRunTheirRowsInOrder) {
  struct Case {
    const char* name;
    ArrangeAsks asks;
    std::vector<std::string> run;
  };
  // When several asks arrive together, the order is alignment, then spacing, then grouping. An
  // index past the six align buttons runs nothing. The typed-gap asks are not in this table
  // because they run no command row; they have their own tests below.
  const std::vector<Case> cases{
      {"align left", {.align = 0}, {"object.align.left"}},
      {"align centres across", {.align = 1}, {"object.align.centres_across"}},
      {"align right", {.align = 2}, {"object.align.right"}},
      {"align top", {.align = 3}, {"object.align.top"}},
      {"align centres down", {.align = 4}, {"object.align.centres_down"}},
      {"align bottom", {.align = 5}, {"object.align.bottom"}},
      {"an index past the buttons", {.align = 6}, {}},
      {"space across", {.spacing = SpacingAsk::SpaceAcross}, {"object.space.across"}},
      {"space down", {.spacing = SpacingAsk::SpaceDown}, {"object.space.down"}},
      {"equal gaps across", {.spacing = SpacingAsk::GapsAcross}, {"object.gaps.across"}},
      {"equal gaps down", {.spacing = SpacingAsk::GapsDown}, {"object.gaps.down"}},
      {"group", {.group = true}, {"object.group"}},
      {"ungroup", {.ungroup = true}, {"object.ungroup"}},
      {"all at once", {.align = 3, .spacing = SpacingAsk::GapsDown, .group = true},
       {"object.align.top", "object.gaps.down", "object.group"}},
      {"nothing", {}, {}},
  };
  for (const Case& c : cases) {
    PropsTest t;
    // Three separate units are selected, enough to enable each of the spacing buttons.
    t.select_only({t.ids.holed, t.ids.column, t.ids.satin_open});
    apply_arrange(t.app, c.asks);
    EXPECT_EQ(t.commands, c.run) << c.name;
  }
}

TEST(PropertiesFrame, CombineRunsTheBooleanFirstThenTheButton) {
  struct Case {
    const char* name;
    CombineAsks asks;
    std::vector<std::string> run;
  };
  // Booleans and buttons have separate index ranges, 0 to 3 and 0 to 2, and the last row goes one
  // past each. When both are asked for, the boolean runs first, so the offset comes after the
  // shapes have been combined.
  const std::vector<Case> cases{
      {"union", {.boolean = 0}, {"object.combine.union"}},
      {"subtract", {.boolean = 1}, {"object.combine.subtract"}},
      {"intersect", {.boolean = 2}, {"object.combine.intersect"}},
      {"exclude", {.boolean = 3}, {"object.combine.exclude"}},
      {"with holes", {.button = 0}, {"object.combine.with_holes"}},
      {"remove overlaps", {.button = 1}, {"object.remove_overlaps"}},
      {"offset", {.button = 2}, {"object.offset"}},
      {"both", {.boolean = 3, .button = 2}, {"object.combine.exclude", "object.offset"}},
      {"past the ends", {.boolean = 4, .button = 3}, {}},
  };
  for (const Case& c : cases) {
    PropsTest t;
    t.select_only({t.ids.holed, t.ids.offset});
    apply_combine(t.app, c.asks);
    EXPECT_EQ(t.commands, c.run) << c.name;
  }
}

TEST(PropertiesFrame, EveryRowTheCardsRunIsARowOfTheTable) {
  std::set<std::string_view> table;
  for (const auto& spec : commands::registry().specs()) table.insert(spec.id);
  std::vector<std::string_view> run;
  for (const CommandButton& b : align_buttons) run.push_back(b.command);
  for (const SpacingButton& b : even_spacing_buttons) run.push_back(b.command);
  for (const CommandButton& b : combine_icons) run.push_back(b.command);
  for (const CommandButton& b : combine_buttons) run.push_back(b.command);
  run.push_back(branch_button.command);
  // These ids are single constants and not part of a button array, so a new one has to be added
  // here by hand to be covered.
  for (const std::string_view id : {group_command, ungroup_command, stitch_tool_command, direction_tool_command,
                                    width_tool_command, personalize_command, threads_sheet_command, export_command,
                                    worksheet_command}) {
    run.push_back(id);
  }
  // Six align buttons, four for spacing, four booleans, three combine buttons, the branch button
  // and nine single ids make 27. The count catches an array that has shrunk, which the loop below
  // would pass without a word, and it must be raised when a button is added.
  EXPECT_EQ(run.size(), 27u);
  for (const std::string_view id : run) EXPECT_TRUE(table.contains(id)) << id;
}

// ---- the typed gap ----

// Two run lines apart along both axes.
class GapScene : public PropsTest {
 public:
  // The left line spans 0 to 10 on both axes, and the right one 30 to 40 across and 20 to 30 down.
  // The gaps are therefore 20 across and 10 down, so a typed 12 has to pull the right line closer
  // one way and push it away the other.
  GapScene() {
    using tavelo::design::Path;
    // Run lines sew on their paths, so their boxes do not move when stitched.
    left = add(Path{{Node::corner({0, 0}), Node::corner({10, 0}), Node::corner({10, 10})}, false},
               Style::Run);
    right = add(Path{{Node::corner({30, 20}), Node::corner({40, 20}), Node::corner({40, 30})}, false},
                Style::Run);
    // Any mark seen later then comes from the spacing and not from building the scene.
    clear_marks();
  }
  // Measures a single object as a unit of its own, with the box function of the operations code,
  // so the tests and the spacing agree on where an edge lies.
  tavelo::geom::BBox box(ObjectId id) {
    const std::vector<ObjectId> one{id};
    return tavelo::ops::unit_bbox(app.front.design, one);
  }
  ObjectId left;
  ObjectId right;
};
struct TypedGapTest : ::testing::Test, GapScene {};

TEST(PropertiesFrame, GapAcrossAndDownPlaceTheSecondUnitTheTypedGapAway) {
  for (const bool across : {true, false}) {
    // Built anew for each direction, since the first call moves the right line and would spoil the
    // starting gaps of the second.
    GapScene t;
    t.select_only({t.left, t.right});
    // The gap is read from the panel's state; the ask itself says only which direction was
    // pressed.
    properties_state(t.app).typed_gap = 12.0;
    const tavelo::geom::BBox first = t.box(t.left);
    apply_arrange(t.app, {.spacing = across ? SpacingAsk::GapAcross : SpacingAsk::GapDown});
    const tavelo::geom::BBox moved = t.box(t.right);
    const tavelo::geom::BBox stayed = t.box(t.left);
    EXPECT_NEAR(stayed.min.x, first.min.x, 1e-9) << across;
    EXPECT_NEAR(stayed.min.y, first.min.y, 1e-9) << across;
    if (across) {
      // The gap runs from edge to edge, from the end of the first box to the start of the second,
      // and not between centres.
      EXPECT_NEAR(moved.min.x - stayed.max.x, 12.0, 1e-6);
    } else {
      EXPECT_NEAR(moved.min.y - stayed.max.y, 12.0, 1e-6);
    }
    EXPECT_TRUE(t.marked()) << across;
    // The typed gap moves the objects directly and marks the design itself, so no command row is
    // recorded.
    EXPECT_TRUE(t.commands.empty()) << across;
  }
}

TEST_F(TypedGapTest, GapAcrossDoesWhatTheSpacingOperationDoesWithThatGap) {
  select_only({left, right});
  properties_state(app).typed_gap = 7.5;
  PropsTest twin;
  // The clone is a design of its own whose objects keep their ids, so left and right name the same
  // lines in both apps while a move in one leaves the other alone.
  twin.app.front.design = app.front.design.clone();
  twin.select_only({left, right});
  apply_arrange(app, {.spacing = SpacingAsk::GapAcross});
  // The same spacing called directly, across and with the gap as an argument. Matching boxes show
  // that the panel adds nothing to it but the typed number.
  distribute_selected(twin.app, true, tavelo::ops::Spacing::ByGap, 7.5);
  const std::vector<ObjectId> one{right};
  const tavelo::geom::BBox ours = box(right);
  const tavelo::geom::BBox theirs = tavelo::ops::unit_bbox(twin.app.front.design, one);
  EXPECT_NEAR(ours.min.x, theirs.min.x, 1e-9);
  EXPECT_NEAR(ours.min.y, theirs.min.y, 1e-9);
}

TEST_F(TypedGapTest, OneUnitIsRefusedWithItsToastAndMovesNothing) {
  select_only({left});
  const tavelo::geom::BBox before = box(left);
  // The ask is made even though the model would leave the button off for one unit, so the refusal
  // has to come from the spacing itself, as an error toast with no move and no mark.
  apply_arrange(app, {.spacing = SpacingAsk::GapAcross});
  ASSERT_EQ(app.toasts.size(), 1u);
  EXPECT_EQ(app.toasts[0].text, "Select two or more objects or groups to space them");
  EXPECT_TRUE(app.toasts[0].error);
  EXPECT_EQ(box(left).min.x, before.min.x);
  EXPECT_FALSE(marked());
}

// ---- the sequence card of several objects ----

TEST_F(FrameTest, KeepInPlaceLocksEverySelectedObjectAndKeepsTheirStitches) {
  const std::vector<ObjectId> chosen{ids.holed, ids.column, ids.satin_open};
  std::vector<tavelo::design::BlockCache> caches;
  for (const ObjectId id : chosen) {
    // An empty list is enough, because only its identity matters: if the lock dropped or rebuilt
    // the cache, the object would no longer hold this same pointer. Locking changes the sequence
    // and not the stitches, so the cache must survive.
    object(id).cached_blocks = std::make_shared<const std::vector<tavelo::Block>>();
    caches.push_back(object(id).cached_blocks);
  }
  // The id of no object comes second on purpose: it has to be passed over while the two after it
  // are still locked.
  select_only({ids.holed, ObjectId{9999}, ids.column, ids.satin_open});
  apply_seq_multi(app, {.locked = true});
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    EXPECT_TRUE(object(chosen[i]).seq.locked) << i;
    EXPECT_EQ(object(chosen[i]).cached_blocks, caches[i]) << i;
  }
  EXPECT_FALSE(object(ids.offset).seq.locked);
  EXPECT_TRUE(marked());
  EXPECT_TRUE(commands.empty());

  clear_marks();
  // Here false is a real request to unlock, distinct from leaving the field out, and it marks the
  // design just as locking does.
  apply_seq_multi(app, {.locked = false});
  for (const ObjectId id : chosen) EXPECT_FALSE(object(id).seq.locked);
  EXPECT_TRUE(marked());
}

TEST_F(FrameTest, ALockOfIdsNamingNoObjectChangesNothing) {
  select_only({ObjectId{9998}, ObjectId{9999}});
  apply_seq_multi(app, {.locked = true});
  EXPECT_FALSE(marked());
  for (const auto& o : app.front.design.objects) EXPECT_FALSE(o.seq.locked);
}

TEST_F(FrameTest, BranchRunsItsRowAndMarksNothingItself) {
  select_only({ids.holed, ids.column});
  apply_seq_multi(app, {.branch = true});
  // The card only starts the row. With locked left out of the asks, the objects' lock flags are
  // not touched either.
  EXPECT_EQ(commands, std::vector<std::string>{"object.branch"});
  EXPECT_FALSE(marked());
  EXPECT_FALSE(object(ids.holed).seq.locked);
}

// ---- tooltips with key hints ----

TEST_F(FrameTest, EqualGapTooltipsNameTheKeysOfTheirRows) {
  select_only({ids.holed, ids.column, ids.satin_open});
  const std::string bare = "The same bare fabric between each pair, the outermost two staying put";
  // Unbound rows: the label stands alone.
  app.keymap.set("object.gaps.across", {});
  app.keymap.set("object.gaps.down", {});
  ArrangeModel m = arrange_model(app);
  // Entries 2 and 3 belong to the equal-gap buttons, across and then down, while entry 0 belongs
  // to centre spacing.
  EXPECT_EQ(m.even_tips[2], bare);
  EXPECT_EQ(m.even_tips[3], bare);
  EXPECT_EQ(m.even_tips[0], "Centres evenly between the outermost two");

  const auto h = zorl::commands::keys::Chord::parse("Ctrl+Alt+H");
  const auto v = zorl::commands::keys::Chord::parse("Ctrl+Alt+V");
  // Parsing can fail, so both chords are checked before they are dereferenced below.
  ASSERT_TRUE(h && v);
  app.keymap.set("object.gaps.across", {*h});
  app.keymap.set("object.gaps.down", {*v});
  // The tips are text made when the model is built, so a new binding shows only in a model asked
  // for afterwards.
  m = arrange_model(app);
  EXPECT_EQ(m.even_tips[2], bare + "  (" + h->display(true) + ")");
  EXPECT_EQ(m.even_tips[3], bare + "  (" + v->display(true) + ")");
  EXPECT_EQ(m.even_tips[2].find("Option"), std::string::npos);
}

// ---- the cards and the state they start from ----

TEST_F(FrameTest, TheCardsAfterTheSharedSettingsOpenAtFirstWithoutSummaries) {
  const auto cards = multi_tail_cards();
  EXPECT_EQ(cards[0], (Card{"card_arrange", "Arrange", true, ""}));
  EXPECT_EQ(cards[1], (Card{"card_combine", "Combine shapes", true, ""}));
  EXPECT_EQ(cards[2], (Card{"card_seq_multi", "Sequence", true, ""}));
}

TEST_F(FrameTest, ANewStateShowsTheDesignTabWithTheStartingArrangeChoices) {
  // Reading the state of an app that has none yet must give these starting values, so the panel
  // needs no separate setup call.
  EXPECT_EQ(properties_state(app).panel_tab, PanelTab::Design);
  EXPECT_EQ(app.align_to, 0);
  EXPECT_EQ(properties_state(app).typed_gap, 6.0);
}

// ---- lower_first ----

TEST(PropertiesNotice, LowerFirstLowersOnlyTheFirstCharacter) {
  struct Case {
    std::string_view in;
    std::string_view out;
  };
  // The first character is a whole UTF-8 character and not a byte, and lowering it can change the
  // length: U+0130 becomes an i followed by a combining dot, three bytes from two. Malformed input
  // comes back as it was. The split literal is needed because a hex escape takes every hex digit
  // after it, and B, a and d are all hex digits.
  const std::vector<Case> cases{
      {"Stitch direction", "stitch direction"},
      {"stitch direction", "stitch direction"},
      {"", ""},
      {"A", "a"},
      {"ABC", "aBC"},
      {"\u0130X", "i\u0307X"},        // capital I with dot above: two characters
      {"\u00C9CLAT", "\u00E9CLAT"},   // two bytes to two bytes
      {"\u01C5ab", "\u01C6ab"},       // a title-case digraph
      {"\u03A3\u0391", "\u03C3\u0391"},
      {"A\u030Ab", "a\u030Ab"},       // the combining ring stays with its letter
      {"\u2026 More", "\u2026 More"},  // no case at all
      {"1 mm", "1 mm"},
      {"\xFF" "Bad", "\xFF" "Bad"},    // not UTF-8: unchanged, never cut in a byte
      {"\xC3", "\xC3"},                // a character cut short
  };
  for (const Case& c : cases) EXPECT_EQ(lower_first(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace props_test
