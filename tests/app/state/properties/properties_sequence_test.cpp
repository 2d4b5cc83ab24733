// The sequence card's model and its write-back: the order buttons, the arrival and
// departure lines of the last plan, settings compared bit for bit, the pause note, the
// point pick and moves in the sewing order.
#include "app/state/properties/properties_sequence.hpp"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <vector>

#include "app/state/properties/properties_notice.hpp"
#include "app/state/props_fixture.hpp"
#include "stitch/plan/survey/survey.hpp"

namespace tavelo::app {
namespace properties {
namespace {

using design::params::Tie;
using design::params::Trim;

// The four buttons come in a fixed order: earlier, later, first, last. A target is the zero-based
// position the object ends up at, so at index 2 of 5 they give 1, 3, 0 and 4. An object at one end
// loses the two buttons that lead towards that end, and a lone object loses all four.
TEST(SequenceOrder, TheButtonsAtTheEnds) {
  struct Case {
    std::size_t index;
    std::size_t count;
    std::array<bool, 4> enabled;  // earlier, later, first, last
    std::array<std::size_t, 4> targets;
  };
  const Case cases[] = {
      {0, 5, {false, true, false, true}, {0, 1, 0, 4}},
      {4, 5, {true, false, true, false}, {3, 4, 0, 4}},
      {2, 5, {true, true, true, true}, {1, 3, 0, 4}},
      {0, 1, {false, false, false, false}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const auto buttons = order_buttons(c.index, c.count);
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(buttons[i].enabled, c.enabled[i]) << c.index << " of " << c.count << ": " << buttons[i].hover;
      // The target of a disabled button isn't compared, so the table's numbers for those are
      // fillers.
      if (buttons[i].enabled) {
        EXPECT_EQ(buttons[i].target, c.targets[i]) << buttons[i].hover;
      }
    }
  }
  const auto b = order_buttons(1, 3);
  EXPECT_EQ((std::array{b[0].hover, b[1].hover, b[2].hover, b[3].hover}),
            (std::array<std::string_view, 4>{"Sew earlier", "Sew later", "Sew first", "Sew last"}));
  EXPECT_EQ((std::array{b[0].icon, b[1].icon, b[2].icon, b[3].icon}),
            (std::array<std::string_view, 4>{"arrow_up", "arrow_down", "arrow_line_up", "arrow_line_down"}));
}

// Most tests take an edit of the object as it stands, change what they are about, and apply it.
// Whatever still equals the object counts as no edit.
class SequenceTest : public ::testing::Test, public props_test::PropsTest {
 protected:
  std::vector<ObjectId> order() const {
    std::vector<ObjectId> out;
    for (const auto& o : app.front.design.objects) out.push_back(o.id);
    return out;
  }
  void apply(ObjectId id, const SequenceEdit& edit) { apply_sequence(app, id, edit); }
  // A snapshot of the object's present settings. Take it after the object has been set up, or
  // apply would write older values back.
  SequenceEdit edit_of(ObjectId id) { return sequence_edit(object(id)); }
};

TEST_F(SequenceTest, SummaryAndOrderText) {
  const SequenceModel m = sequence_model(app, 2);
  EXPECT_EQ(m.card.id, "card_seq");
  EXPECT_EQ(m.card.title, "Sequence");
  EXPECT_TRUE(m.card.open_at_first);
  // The index counts from 0 and the text from 1, so index 2 of the fixture's 11 objects reads as
  // the third.
  EXPECT_EQ(m.card.summary, "Sewn 3 of 11");
  EXPECT_EQ(m.order, "Sewn 3 of 11");
  app.front.design.objects.resize(1);
  EXPECT_EQ(sequence_model(app, 0).card.summary, "Sewn 1 of 1");
}

TEST_F(SequenceTest, NoArrivalsBeforeTheFirstPlan) {
  ASSERT_TRUE(app.front.arrivals.empty());
  for (const std::size_t index : {std::size_t{0}, std::size_t{5}}) {
    const SequenceModel m = sequence_model(app, index);
    // Without a plan there is no entry even for index 0, so the line for the first object is
    // missing too. The departure finds nothing planned after the object and falls back to the line
    // for the last one, even at index 5 of 11.
    EXPECT_EQ(m.arrival, std::nullopt) << index;
    EXPECT_EQ(m.departure, "It's the last object sewn.") << index;
  }
}

TEST_F(SequenceTest, ArrivalAndDepartureLinesFromThePlan) {
  // Two hidden objects between the hand stitches and the group: the plan does not sew them.
  object(ids.cut_line).visible = false;
  object(ids.reference).visible = false;
  // The objects were hidden by direct writes, so the new plan has to be asked for by hand before
  // rebuild.
  app.front.replan = true;
  app.rebuild();
  const auto& arrivals = app.front.arrivals;
  // The plan keeps one entry for each object, at the object's own index, and an object it doesn't
  // sew has an empty one. The index_of lookups in this test rely on that.
  ASSERT_EQ(arrivals.size(), app.front.design.objects.size());
  const std::size_t stitches = index_of(ids.stitches);
  const std::size_t after = index_of(ids.grouped_a);
  ASSERT_FALSE(arrivals[index_of(ids.cut_line)].has_value());
  ASSERT_FALSE(arrivals[index_of(ids.reference)].has_value());
  // Asserted because this entry is dereferenced for the expected text further down.
  ASSERT_TRUE(arrivals[after].has_value());

  const SequenceModel first = sequence_model(app, 0);
  EXPECT_EQ(first.arrival, "It's the first object sewn.");
  ASSERT_TRUE(arrivals[1].has_value());
  // The departure is the arrival of the next sewn object, told after that object's name.
  // lower_first fits the description into the middle of the sentence.
  EXPECT_EQ(first.departure, "Then into \u201c" + object(ids.satin_closed).name + "\u201d: " +
                                 lower_first(stitch::plan::Arrival::describe(*arrivals[1], false)));

  const SequenceModel m = sequence_model(app, stitches);
  ASSERT_TRUE(m.arrival.has_value());
  EXPECT_EQ(*m.arrival, "Coming in: " + lower_first(stitch::plan::Arrival::describe(*arrivals[stitches], false)));
  // The search runs forward past the empty entries of the cut line and the reference, so the line
  // names grouped_a and not the object that comes next in the list.
  EXPECT_EQ(m.departure, "Then into \u201c" + object(ids.grouped_a).name + "\u201d: " +
                             lower_first(stitch::plan::Arrival::describe(*arrivals[after], false)));

  // An object the plan does not sew has no line of its own but still says what comes next.
  const SequenceModel cut = sequence_model(app, index_of(ids.cut_line));
  EXPECT_EQ(cut.arrival, std::nullopt);
  // Starting from the hidden cut line, the same search ends at the same object, hence the same
  // sentence.
  EXPECT_EQ(cut.departure, m.departure);

  const SequenceModel last = sequence_model(app, app.front.design.objects.size() - 1);
  EXPECT_EQ(last.departure, "It's the last object sewn.");

  // No rebuild follows the change of units: the entries of the plan stay as they are, and the
  // words are made anew with each model.
  app.library.units = production::Units::Inches;
  EXPECT_EQ(sequence_model(app, stitches).departure,
            "Then into \u201c" + object(ids.grouped_a).name + "\u201d: " +
                lower_first(stitch::plan::Arrival::describe(*arrivals[after], true)));
}

// The arrivals are written by hand instead of planned, so the sentences can be compared as exact
// text. From index 1 the search skips the empty entry at 2 and names Petal at 3. From index 3 it
// finds nothing more, and index 4 lies past the end of the arrivals, which must not be read there.
TEST_F(SequenceTest, TheLinesInWords) {
  app.front.design.objects.resize(5);
  object(app.front.design.objects[3].id).name = "Petal";
  stitch::plan::Arrival first;
  first.first = true;
  stitch::plan::Arrival trimmed;
  trimmed.trims = 1;
  // Millimetres are shown with one decimal, so this reads 12.3 mm. In inches it is 12.34 / 25.4 =
  // 0.486, shown with two decimals as 0.49 in.
  trimmed.jump = 12.34;
  stitch::plan::Arrival changed;
  changed.color_change = true;
  // Stop and colour change are both set to pin the order of the words: the stop is told first,
  // then the thread.
  changed.stop = true;
  // The third object is not sewn; the fifth has no entry at all.
  app.front.arrivals = {first, trimmed, std::nullopt, changed};
  struct Case {
    std::size_t index;
    bool inches;
    std::optional<std::string> arrival;
    std::string departure;
  };
  const std::vector<Case> cases{
      {0, false, "It's the first object sewn.",
       "Then into \u201c" + app.front.design.objects[1].name + "\u201d: the thread is trimmed, then a 12.3 mm jump."},
      {1, false, "Coming in: the thread is trimmed, then a 12.3 mm jump.",
       "Then into \u201cPetal\u201d: the machine stops, then the thread changes."},
      {1, true, "Coming in: the thread is trimmed, then a 0.49 in jump.",
       "Then into \u201cPetal\u201d: the machine stops, then the thread changes."},
      {2, false, std::nullopt, "Then into \u201cPetal\u201d: the machine stops, then the thread changes."},
      {3, false, "Coming in: the machine stops, then the thread changes.", "It's the last object sewn."},
      {4, false, std::nullopt, "It's the last object sewn."},
  };
  for (const Case& c : cases) {
    // Set in every case, since the units would otherwise carry over from the case before.
    app.library.units = c.inches ? production::Units::Inches : production::Units::Millimetres;
    const SequenceModel m = sequence_model(app, c.index);
    EXPECT_EQ(m.arrival, c.arrival) << c.index;
    EXPECT_EQ(m.departure, c.departure) << c.index;
  }
}

TEST_F(SequenceTest, SewLastAtTwoOfFive) {
  app.front.design.objects.resize(5);
  const std::vector<ObjectId> before = order();
  select_only({before[2]});
  SequenceEdit e = edit_of(before[2]);
  // Button 3 is "Sew last", and for 5 objects its target is 4. The target counts positions after
  // the move: the object comes out, the ones behind it close up, and it goes in at the end.
  e.order = order_buttons(2, 5)[3].target;
  apply(before[2], e);
  EXPECT_EQ(order(), (std::vector<ObjectId>{before[0], before[1], before[3], before[4], before[2]}));
  // The selection holds ids and not indices, so it still names the moved object.
  EXPECT_EQ(app.front.selection, std::vector<ObjectId>{before[2]});
  EXPECT_TRUE(marked());
}

TEST_F(SequenceTest, TheOtherMoves) {
  app.front.design.objects.resize(5);
  const std::vector<ObjectId> b = order();
  const design::Design start = app.front.design.clone();
  struct Case {
    std::size_t from;
    std::size_t button;
    std::vector<ObjectId> after;
  };
  const std::vector<Case> cases{
      {2, 0, {b[0], b[2], b[1], b[3], b[4]}},  // earlier
      {2, 1, {b[0], b[1], b[3], b[2], b[4]}},  // later
      {2, 2, {b[2], b[0], b[1], b[3], b[4]}},  // first
      {4, 2, {b[4], b[0], b[1], b[2], b[3]}},
      {0, 3, {b[1], b[2], b[3], b[4], b[0]}},  // last
  };
  for (const Case& c : cases) {
    // Each case gets a fresh clone, so start stays as it was and the moves don't add up from case
    // to case.
    app.front.design = start.clone();
    ASSERT_EQ(order(), b);
    clear_marks();
    // Taken once the design is back in its first order, so that the target set below is the one
    // thing that differs from the object.
    SequenceEdit e = edit_of(b[c.from]);
    e.order = order_buttons(c.from, 5)[c.button].target;
    apply(b[c.from], e);
    EXPECT_EQ(order(), c.after) << c.from << " " << c.button;
    EXPECT_TRUE(marked());
  }
}

TEST_F(SequenceTest, SettingsCompareBitForBit) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    std::optional<geom::Pt> a;
    std::optional<geom::Pt> b;
    bool same;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, true},
      {geom::Pt{1, 2}, geom::Pt{1, 2}, true},
      {geom::Pt{nan, 2}, geom::Pt{nan, 2}, true},
      {geom::Pt{nan, 2}, geom::Pt{0, 2}, false},
      {geom::Pt{inf, 2}, geom::Pt{inf, 2}, true},
      {geom::Pt{1, 2}, geom::Pt{1, 2.0000001}, false},
      {geom::Pt{1, 2}, std::nullopt, false},
  };
  for (const Case& c : cases) {
    Seq a;
    Seq b;
    a.entry = c.a;
    b.entry = c.b;
    EXPECT_EQ(same_seq(a, b), c.same);
    // The same pair goes through the end point now, with the start cleared, so that the end alone
    // decides the answer.
    a.entry.reset();
    b.entry.reset();
    a.exit = c.a;
    b.exit = c.b;
    EXPECT_EQ(same_seq(a, b), c.same);
  }
  Seq a;
  Seq b;
  b.tie_off = Tie::Lock;
  EXPECT_FALSE(same_seq(a, b));
  // Makes the two equal again, so branch is the sole difference in the last check.
  b = a;
  b.branch = true;
  EXPECT_FALSE(same_seq(a, b));
}

TEST_F(SequenceTest, AStoredNaNIsNoEdit) {
  object(ids.holed).seq.entry = geom::Pt{std::numeric_limits<double>::quiet_NaN(), 3.0};
  // Ten untouched edits stand for ten frames with the card open. If the NaN counted as a change,
  // each of them would mark the design, so the three flags below must all stay down.
  for (int frame = 0; frame < 10; ++frame) apply(ids.holed, edit_of(ids.holed));
  EXPECT_FALSE(app.front.history.changed);
  EXPECT_FALSE(app.front.edited);
  EXPECT_FALSE(app.front.replan);
}

TEST_F(SequenceTest, SettingsAreWrittenBackAndAMovedPointDropsTheStitches) {
  // An empty block list is enough, because the checks ask whether the pointer is null and not what
  // it holds.
  const auto cached = [&] { object(ids.holed).cached_blocks = std::make_shared<const std::vector<Block>>(); };
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas in the table can't capture anything.
    void (*change)(Seq&);
    bool drops;
  };
  const Case cases[] = {
      {"tie", [](Seq& s) { s.tie_in = Tie::Lock; }, false},
      {"trim", [](Seq& s) { s.trim = Trim::Never; }, false},
      {"lock", [](Seq& s) { s.locked = true; }, false},
      {"start set", [](Seq& s) { s.entry = geom::Pt{4, 5}; }, true},
      {"end set", [](Seq& s) { s.exit = geom::Pt{4, 5}; }, true},
  };
  for (const Case& c : cases) {
    // Default settings and a filled cache for each case, so whatever apply does comes from the one
    // change under test.
    object(ids.holed).seq = Seq{};
    cached();
    clear_marks();
    SequenceEdit e = edit_of(ids.holed);
    c.change(e.seq);
    apply(ids.holed, e);
    EXPECT_TRUE(same_seq(object(ids.holed).seq, e.seq)) << c.what;
    EXPECT_TRUE(marked()) << c.what;
    EXPECT_EQ(object(ids.holed).cached_blocks == nullptr, c.drops) << c.what;
  }
  // Back to automatic drops them too.
  cached();
  clear_marks();
  SequenceEdit e = edit_of(ids.holed);
  // The last case of the table left the end point at (4, 5), so clearing it is a real change.
  e.seq.exit.reset();
  apply(ids.holed, e);
  EXPECT_EQ(object(ids.holed).seq.exit, std::nullopt);
  EXPECT_EQ(object(ids.holed).cached_blocks, nullptr);
  EXPECT_TRUE(marked());
  // Nothing changed: nothing marked.
  cached();
  clear_marks();
  apply(ids.holed, edit_of(ids.holed));
  EXPECT_FALSE(marked());
  EXPECT_NE(object(ids.holed).cached_blocks, nullptr);
}

// The typed text is trimmed first. What is left is stored, and if nothing is left the note is
// removed, not kept as an empty string.
TEST_F(SequenceTest, ThePauseNote) {
  struct Case {
    std::optional<std::string> stored;
    std::string typed;
    std::optional<std::string> after;
  };
  const std::vector<Case> cases{
      {std::nullopt, "  Change to the cap frame \t", "Change to the cap frame"},
      {"Old", "   ", std::nullopt},
      {"Old", "", std::nullopt},
      {std::nullopt, "x", "x"},
      // Blanks outside ASCII are blanks too: a no-break space alone is no note, and
      // ideographic spaces round a note are trimmed.
      {"Old", "\u00A0", std::nullopt},
      {std::nullopt, "\u3000Hoop the sleeve\u00A0\u2003", "Hoop the sleeve"},
  };
  for (const Case& c : cases) {
    object(ids.holed).stop_note = c.stored;
    clear_marks();
    SequenceEdit e = edit_of(ids.holed);
    e.note = c.typed;
    apply(ids.holed, e);
    EXPECT_EQ(object(ids.holed).stop_note, c.after) << c.typed;
    EXPECT_TRUE(marked()) << c.typed;
  }
  // Turning the stop off keeps the note.
  object(ids.holed).seq.stop_after = true;
  object(ids.holed).stop_note = "Keep";
  SequenceEdit e = edit_of(ids.holed);
  // The note lives on the object beside seq and not in it, so clearing the stop leaves the text
  // there for a later stop.
  e.seq.stop_after = false;
  apply(ids.holed, e);
  EXPECT_EQ(object(ids.holed).stop_note, "Keep");
  EXPECT_FALSE(object(ids.holed).seq.stop_after);
}

TEST_F(SequenceTest, APickAsksTheCanvasForThePoint) {
  for (const bool end : {false, true}) {
    // Starts from another tool so that the switch to Select shows. The old pick is cleared as
    // well, or the second round could pass its first check on the answer of the round before.
    app.tool = Tool::Run;
    app.front.point_pick.reset();
    clear_marks();
    SequenceEdit e = edit_of(ids.column);
    // A pick of false is a request too, so the field has to tell false from not set.
    e.pick = end;
    apply(ids.column, e);
    ASSERT_TRUE(app.front.point_pick.has_value());
    EXPECT_EQ(app.front.point_pick->first, ids.column);
    EXPECT_EQ(app.front.point_pick->second, end);
    EXPECT_EQ(app.tool, Tool::Select);
    EXPECT_FALSE(marked()) << "a pick alone edits nothing";
  }
}

TEST_F(SequenceTest, EditsAndAMoveInOneFrame) {
  // The settings go to the object before it moves; the move finds it by id.
  app.front.design.objects.resize(5);
  const std::vector<ObjectId> b = order();
  SequenceEdit e = edit_of(b[1]);
  e.seq.tie_off = Tie::Off;
  e.note = "Stop";
  e.pick = true;
  // This is a target position and not a button number: 0 puts the object at the front.
  e.order = 0;
  apply(b[1], e);
  EXPECT_EQ(order().front(), b[1]);
  EXPECT_EQ(object(b[1]).seq.tie_off, Tie::Off);
  EXPECT_EQ(object(b[1]).stop_note, "Stop");
  // The pick names its object by id, so it still holds after the move from index 1 to index 0.
  ASSERT_TRUE(app.front.point_pick.has_value());
  EXPECT_EQ(app.front.point_pick->first, b[1]);
  EXPECT_TRUE(marked());
}

}  // namespace
}  // namespace properties
}  // namespace tavelo::app
