// The sequence list's model: colour blocks, the row's flags, badge and tip, the filter,
// the texts above the list, the needle map, the row picture's plan, and the apply step
// with the list changed under a drag.
#include "app/state/panels/sequence_model.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/state/canvas/canvas_state.hpp"
#include "app/state/state_support.hpp"
#include "diagnostics/diagnostics.hpp"
#include "production/production.hpp"

namespace tavelo::app {
namespace sequence {
namespace {

using design::EmbObject;
using design::Node;
using design::params::Style;

// Every field not passed in keeps its EmbObject default, so a test that needs a flag, role, group
// or cached blocks sets it afterwards. The object is built outside any Design and is not given an
// id by Design::add.
EmbObject object_of(Style style, design::Shape shape, std::string name = "Object") {
  EmbObject o;
  o.name = std::move(name);
  o.style = style;
  o.shape = std::move(shape);
  return o;
}
// Two corner nodes on an open path. The tip tests depend on the open and closed pair: a running
// stitch on this one reads "line", on the closed path below "outline".
design::Shape line() { return design::Path{{Node::corner({0, 0}), Node::corner({10, 0})}, false}; }
design::Shape outline() {
  return design::Path{{Node::corner({0, 0}), Node::corner({10, 0}), Node::corner({10, 10})}, true};
}
EmbObject with_thread(std::size_t thread) {
  EmbObject o = object_of(Style::Run, line());
  o.color = ThreadIndex{thread};
  return o;
}

// A block is a half-open range of list positions, first to one past the last. Only neighbours on
// the same thread join, so threads 0, 0, 1, 0 give {0, 2}, {2, 3}, {3, 4}, and the last object
// starts a third block although its thread was seen before. An empty list has no blocks.
TEST(ColourBlocks, RunsOfOneThread) {
  struct Case {
    std::vector<std::size_t> threads;
    std::vector<ColourBlock> blocks;
  };
  const Case cases[] = {
      {{0, 0, 1, 0}, {{0, 2}, {2, 3}, {3, 4}}},  // red, red, blue, red
      {{}, {}},
      {{3}, {{0, 1}}},
      {{1, 1, 1}, {{0, 3}}},
  };
  for (const Case& c : cases) {
    std::vector<EmbObject> objects;
    for (const std::size_t t : c.threads) objects.push_back(with_thread(t));
    EXPECT_EQ(colour_blocks(objects), c.blocks) << c.threads.size() << " objects";
  }
  // Cut lines and references fall in blocks like any other object.
  std::vector<EmbObject> objects{with_thread(0), with_thread(0), with_thread(1)};
  // The middle object is never sewn, yet it neither splits the run of thread 0 nor drops out of
  // it: the first block is still {0, 2}.
  objects[1].set_role(design::RoleKind::CutLine);
  EXPECT_EQ(colour_blocks(objects), (std::vector<ColourBlock>{{0, 2}, {2, 3}}));
}

// The two expected flags are shown, then locked. An ordinary object takes them from visible and
// seq.locked. With a role, the role's own fields decide: shown is the opposite of hidden, and a
// reference is locked until its role says unlocked. That is why the role cases have visible false
// and can still expect a shown row.
TEST(SequenceRow, ShownAndLockedByRole) {
  struct Case {
    std::optional<design::RoleKind> role;
    bool visible, locked, hidden, unlocked;
    RowFlags flags;
  };
  using design::RoleKind;
  const Case cases[] = {
      {std::nullopt, true, false, false, false, {true, false}},
      {std::nullopt, false, true, false, false, {false, true}},
      {RoleKind::CutLine, false, true, false, false, {true, false}},  // a cut line is never locked
      {RoleKind::CutLine, false, false, true, false, {false, false}},
      {RoleKind::Reference, false, false, false, false, {true, true}},
      {RoleKind::Reference, false, false, true, true, {false, false}},
  };
  for (const Case& c : cases) {
    EmbObject o = object_of(Style::Run, outline());
    // The braces fill the role's kind, hidden and unlocked in that order. Cases without a kind
    // leave the optional empty, so their last two inputs play no part.
    if (c.role) o.role = design::Role{*c.role, c.hidden, c.unlocked};
    o.visible = c.visible;
    o.seq.locked = c.locked;
    EXPECT_EQ(row_flags(o), c.flags) << c.visible << c.locked << c.hidden << c.unlocked;
  }
}

// Each case clears one more setting from the front, which fixes the precedence: stop, hand-edited
// stitches, group, branch. A row has room for one icon, and an object with none of the settings
// gets an empty name.
TEST(SequenceRow, TheBadgeOfTheFirstSettingThatApplies) {
  struct Case {
    bool stop, manual, group, branch;
    std::string_view icon;
  };
  const Case cases[] = {
      {true, true, true, true, "hand_palm"}, {false, true, true, true, "needle"}, {false, false, true, true, "link"},
      {false, false, false, true, "branch"}, {false, false, false, false, ""},
  };
  for (const Case& c : cases) {
    EmbObject o = object_of(Style::Run, line());
    o.seq.stop_after = c.stop;
    // An empty list is enough: having a value in manual marks the object as hand-edited, whatever
    // the number of stitches in it.
    if (c.manual) o.manual = std::vector<design::ManualStitch>{};
    if (c.group) o.group = 4;
    o.seq.branch = c.branch;
    EXPECT_EQ(badge_icon(o), c.icon) << c.stop << c.manual << c.group << c.branch;
  }
}

// The tip starts with the name, then style and kind of shape, then one clause per setting, joined
// by semicolons. For a cut line or a reference the role's text replaces all of that after the
// name.
TEST(SequenceRow, TipsSayWhatTheObjectIs) {
  struct Case {
    std::function<void(EmbObject&)> set;
    std::string tip;
  };
  const Case cases[] = {
      {[](EmbObject& o) { o.group = 2; }, "Outline 3: running stitch, line; in a group"},
      {[](EmbObject& o) {
         o.style = Style::Guided;
         o.shape = state_test::square(0, 0, 5);
       },
       "Outline 3: curved fill, shape"},
      {[](EmbObject& o) { o.shape = outline(); }, "Outline 3: running stitch, outline"},
      {[](EmbObject& o) {
         // Everything that adds a clause is on at once, so this case fixes the order of the
         // clauses: lock, stop, hand edits, group, branch. The later case with only two of them
         // shows that the others leave no gap.
         o.seq.locked = o.seq.stop_after = o.seq.branch = true;
         o.manual = std::vector<design::ManualStitch>{};
         o.group = 1;
       },
       "Outline 3: running stitch, line; kept in place when optimizing; machine stops after it; stitches edited by "
       "hand; in a group; branches into the next object without a trim"},
      {[](EmbObject& o) {
         o.seq.stop_after = true;
         o.manual = std::vector<design::ManualStitch>{};
       },
       "Outline 3: running stitch, line; machine stops after it; stitches edited by hand"},
      {[](EmbObject& o) {
         // The lock is set after the role, so it is still on when the tip is made. The expected
         // text has no lock clause, in line with row_flags, where a cut line is never locked.
         o.set_role(design::RoleKind::CutLine);
         o.seq.locked = true;
       },
       "Outline 3: a cut line: never sewn, written into the cutting SVG"},
      {[](EmbObject& o) { o.set_role(design::RoleKind::Reference); }, "Outline 3: a reference: never sewn, held in place"},
      {[](EmbObject& o) {
         o.set_role(design::RoleKind::Reference);
         // The role is an optional, so it may only be written through once set_role has filled it
         // on the line before.
         o.role->unlocked = true;
       },
       "Outline 3: a reference: never sewn, free to move"},
  };
  for (const Case& c : cases) {
    EmbObject o = object_of(Style::Run, line(), "Outline 3");
    c.set(o);
    EXPECT_EQ(row_tip(o), c.tip);
  }
}

// Object a is in both the array and the stage group, b only in the group and c in neither. The
// three together cover the order in which the clause is chosen and the empty result.
TEST(SequenceRow, ArrayAndStageGroupClauses) {
  design::Design d = design::Design::make_default();
  const ObjectId a = d.add(line(), Style::Run, ThreadIndex{0});
  const ObjectId b = d.add(line(), Style::Run, ThreadIndex{0});
  const ObjectId c = d.add(line(), Style::Run, ThreadIndex{0});
  design::ArrayRec array;
  array.id = ObjectId{90};
  array.members = {a};
  array.offsets = {{0, 0}, {100, 0}, {200, 0}, {300, 0}};
  // One of the four offsets is skipped, so the clause counts 4 - 1 = 3 copies, not the length of
  // the offsets list.
  array.skipped = {2};
  d.arrays.push_back(array);
  d.stage_groups.push_back(design::StageGroup{ObjectId{91}, {a, b}});
  EXPECT_EQ(array_clause(d, a), "; in an array of 3, sewn stage by stage") << "the array comes before the stage group";
  // The change goes to the design's own record, because push_back stored a copy and the local
  // array no longer affects it.
  d.arrays[0].order = design::ArrayOrder::Copies;
  EXPECT_EQ(array_clause(d, a), "; in an array of 3, sewn copy by copy");
  EXPECT_EQ(array_clause(d, b), "; its stages sew together with the others'");
  EXPECT_EQ(array_clause(d, c), "");
}

// The count is the sum of the points in all cached blocks, here 1200 + 34 = 1234. An object whose
// cache pointer is still null counts as 0.
TEST(SequenceRow, StitchCountOfTheCachedBlocks) {
  EmbObject o = object_of(Style::Run, line());
  EXPECT_EQ(stitch_count(o), 0u) << "nothing cached yet";
  std::vector<tavelo::Block> blocks(2);
  blocks[0].points.resize(1200);
  blocks[1].points.resize(34);
  o.cached_blocks = std::make_shared<const std::vector<tavelo::Block>>(std::move(blocks));
  EXPECT_EQ(stitch_count(o), 1234u);
}

// filter_key trims spaces, tabs and newlines at both ends and lowers the case; the result is
// looked for in the name and in the style's words. "Border" matches through its satin style, "Big
// SaTiN edge" through its name, while "Sat in" fails because a space inside a name is kept.
TEST(SequenceFilter, NameOrStyleInAnyCase) {
  EXPECT_EQ(filter_key("  SATIN "), "satin");
  EXPECT_EQ(filter_key("\tFill\n"), "fill");
  EXPECT_EQ(filter_key("   "), "");
  struct Case {
    Style style;
    std::string name;
    bool matches;
  };
  const Case cases[] = {
      {Style::Satin, "Border", true},        {Style::SatinFill, "Letters", true},
      {Style::Run, "Big SaTiN edge", true},  {Style::Tatami, "Tatami fill 7", false},
      {Style::Zigzag, "Sat in", false},      {Style::Run, "", false},
  };
  // The key is made once and used for every object, so matches has to lower the name's case itself
  // but can rely on the key being normalised.
  const std::string key = filter_key("  SATIN ");
  for (const Case& c : cases) {
    EXPECT_EQ(matches(object_of(c.style, line(), c.name), key), c.matches) << c.name;
    EXPECT_TRUE(matches(object_of(c.style, line(), c.name), "")) << "an empty key matches everything";
  }
}

// Each count picks its own plural, and 0 takes the plural form. The stops part is left out
// altogether when there are none.
TEST(SequenceTexts, SummaryPlurals) {
  EXPECT_EQ(summary_text(0, 0, 0), "0 objects, 0 colour blocks");
  EXPECT_EQ(summary_text(1, 1, 1), "1 object, 1 colour block, 1 stop");
  EXPECT_EQ(summary_text(16, 12, 2), "16 objects, 12 colour blocks, 2 stops");
}

// Errors hide warnings rather than adding to them: the first list has 2 errors, 5 warnings and 1
// info, and the pill says 2. Warnings are counted only when there is no error. Info entries never
// count, so a list of nothing else gives no pill, just as an empty list does.
TEST(SequenceTexts, IssuePillErrorsBeforeWarnings) {
  using diagnostics::Severity;
  const auto warnings = [](std::vector<Severity> levels) {
    std::vector<diagnostics::Warning> out;
    for (const Severity s : levels) out.push_back(diagnostics::Warning{{}, {}, {}, "w", s, {}});
    return out;
  };
  const auto two_and_five = warnings({Severity::Error, Severity::Warn, Severity::Warn, Severity::Info, Severity::Error,
                                      Severity::Warn, Severity::Warn, Severity::Warn});
  EXPECT_EQ(issue_pill(two_and_five), (IssuePill{2, true, "2", "2 errors in Checks"}));
  EXPECT_EQ(issue_pill(warnings({Severity::Warn, Severity::Info})), (IssuePill{1, false, "1", "1 warning in Checks"}));
  EXPECT_EQ(issue_pill(warnings({Severity::Error})), (IssuePill{1, true, "1", "1 error in Checks"}));
  EXPECT_EQ(issue_pill(warnings({Severity::Info, Severity::Info})), std::nullopt);
  EXPECT_EQ(issue_pill(warnings({})), std::nullopt);
}

// Thread 0 is sewn on needle 1 and again on needle 4, and the map keeps 4. The second stop has no
// thread and adds no entry. With one needle or none there is nothing to choose, so the map is
// empty.
TEST(SequenceTexts, NeedleMapOnMultiNeedleMachinesOnly) {
  const std::vector<production::NeedleStop> stops{
      {ThreadIndex{0}, {}, 10, 1}, {std::nullopt, {}, 5, 2}, {ThreadIndex{1}, {}, 10, 3}, {ThreadIndex{0}, {}, 10, 4}};
  EXPECT_EQ(needle_map(stops, 6), (NeedleMap{{ThreadIndex{0}, 4}, {ThreadIndex{1}, 3}})) << "the later stop wins";
  EXPECT_TRUE(needle_map(stops, 1).empty());
  EXPECT_TRUE(needle_map(stops, 0).empty());
}

// A thread close to its background needs help to be seen. On a light background the colour stays
// and gets an outline, as with white; on a dark one the colour itself is lifted towards white. The
// colour bar never changes colour and relies on its outline in both cases.
TEST(SequenceThumb, InkAndOutlines) {
  struct Case {
    Rgb thread;
    bool dark;
    ThumbInk ink;
    bool bar;
  };
  const Case cases[] = {
      {{255, 255, 255}, false, {{255, 255, 255}, true}, true},
      {{0, 0, 0}, true, {{114, 114, 114}, false}, true},  // 0 + 255 × 0.45 = 114.75, cut
      {{0, 0, 0}, false, {{0, 0, 0}, false}, false},
      {{255, 255, 255}, true, {{255, 255, 255}, false}, false},
      {{200, 30, 40}, true, {{200, 30, 40}, false}, false},  // brightness 66.9: lifted below 70
  };
  for (const Case& c : cases) {
    const ThumbInk ink = thumb_ink(c.thread, c.dark);
    if (c.thread == Rgb{200, 30, 40}) {
      // Each channel goes 45 hundredths of the way to 255 and the fraction is cut: 200 + 55 × 0.45
      // = 224.75 gives 224, 30 + 225 × 0.45 = 131.25 gives 131, and 40 + 215 × 0.45 = 136.75 gives
      // 136.
      EXPECT_EQ(ink.colour, (Rgb{224, 131, 136})) << "lifted";
    } else {
      EXPECT_EQ(ink, c.ink) << int(c.thread.r) << " dark " << c.dark;
    }
    EXPECT_EQ(bar_outline(c.thread, c.dark), c.bar) << int(c.thread.r) << " dark " << c.dark;
  }
}

// The kept counts fit a step of points / 64 in whole numbers, but at least 1. So 127 points are
// all kept, 128 take every second one and leave 64, and 200 take every third, positions 0 to 198,
// which leaves 67. The last point gets no special treatment.
TEST(SequenceThumb, LongPathsAreThinned) {
  struct Case {
    std::size_t points;
    std::size_t kept;
  };
  const Case cases[] = {{63, 63}, {64, 64}, {127, 127}, {128, 64}, {200, 67}};
  for (const Case& c : cases) {
    std::vector<geom::Pt> pts;
    for (std::size_t i = 0; i < c.points; ++i) pts.push_back({static_cast<double>(i), static_cast<double>(i % 2)});
    const std::vector<design::Polyline> paths{{pts, false}};
    const auto plan = thumb_plan(paths, {0, 0}, {20, 20}, 1.0f);
    ASSERT_TRUE(plan) << c.points;
    ASSERT_EQ(plan->lines.size(), 1u);
    EXPECT_EQ(plan->lines[0].points.size(), c.kept) << c.points << " points";
    EXPECT_TRUE(plan->spans.empty()) << "an open path has no fill";
  }
  // Every third point of 200, from the first: the second kept point is the fourth.
  std::vector<geom::Pt> pts;
  for (int i = 0; i < 200; ++i) pts.push_back({static_cast<double>(i), 0});
  const auto plan = thumb_plan(std::vector<design::Polyline>{{pts, false}}, {0, 0}, {20, 20}, 1.0f);
  ASSERT_TRUE(plan);
  const float step = (plan->lines[0].points[1].x - plan->lines[0].points[0].x);
  // The 200 points span 199 units, drawn over 16 points of the 20-point box because 2 are left
  // free on each side. Kept neighbours are 3 units apart, hence 3 × 16 / 199. The path is flat, so
  // its width alone sets the scale.
  EXPECT_NEAR(step, 3.0f * 16.0f / 199.0f, 1e-5f);
}

TEST(SequenceThumb, ClosedPathsFillEvenOdd) {
  // A 10 mm square with a 4 mm hole in the middle, in a 20-point box: 16 points across.
  const std::vector<geom::Pt> outer{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const std::vector<geom::Pt> hole{{3, 3}, {7, 3}, {7, 7}, {3, 7}};
  const std::vector<design::Polyline> paths{{outer, true}, {hole, true}};
  // The last argument is the distance between scan lines. The first line lies half of it inside
  // the shape, at 2 + 0.25 = 2.25. The scale is 16 / 10 = 1.6 points per mm, which puts the hole's
  // edges at 2 + 3 × 1.6 = 6.8 and 2 + 7 × 1.6 = 13.2.
  const auto plan = thumb_plan(paths, {0, 0}, {20, 20}, 0.5f);
  ASSERT_TRUE(plan);
  ASSERT_EQ(plan->lines.size(), 2u);
  EXPECT_EQ(plan->lines[0].points.size(), 5u) << "closed: the first point again at the end";
  EXPECT_EQ(plan->lines[0].points.front(), (ThumbPoint{2, 2}));
  EXPECT_EQ(plan->lines[0].points[2], (ThumbPoint{18, 18}));
  // Scan lines every half point from 2.25 while below 18: 32 lines; those through the
  // hole (6.8 to 13.2) have two spans.
  std::size_t through_hole = 0;
  std::vector<float> ys;
  for (const ThumbPlan::Span& s : plan->spans) {
    // This counts changes of y, so it gives the number of scan lines only while the spans of one
    // line follow each other in the list.
    if (ys.empty() || ys.back() != s.y) ys.push_back(s.y);
    if (s.y > 6.8f && s.y < 13.2f) {
      ++through_hole;
      EXPECT_TRUE((s.x0 == 2.0f && s.x1 == 6.8f) || (std::abs(s.x0 - 13.2f) < 1e-4f && s.x1 == 18.0f)) << s.y;
    } else {
      EXPECT_EQ(s.x0, 2.0f);
      EXPECT_EQ(s.x1, 18.0f);
    }
  }
  EXPECT_EQ(ys.size(), 32u);
  EXPECT_FLOAT_EQ(ys.front(), 2.25f);
  // The lines through the hole run from 7.25 to 12.75 in half points, which is 12 lines; the one
  // at 6.75 just misses it. Each has a span on either side of the hole.
  EXPECT_EQ(through_hole, 2u * 12u);
}

TEST(SequenceThumb, NothingToDrawShowsTheKindIcon) {
  // Three points, but together they are only 0.005 mm wide and have no height. Scaling that up to
  // the box would draw noise, so the number of points alone does not earn a plan.
  const std::vector<geom::Pt> dot{{4, 4}, {4, 4}, {4.005, 4}};
  EXPECT_FALSE(thumb_plan(std::vector<design::Polyline>{{dot, false}}, {0, 0}, {20, 20}, 1.0f));
  EXPECT_FALSE(thumb_plan(std::vector<design::Polyline>{}, {0, 0}, {20, 20}, 1.0f));
  EXPECT_FALSE(thumb_plan(std::vector<design::Polyline>{{{}, true}}, {0, 0}, {20, 20}, 1.0f));
}

// ---- the apply step ----

class SequenceApply : public ::testing::Test, public state_test::StateTest {
 protected:
  // Each test starts with no objects and nothing selected. The marks are cleared too, so that
  // marks() later tells only what the test itself caused.
  SequenceApply() {
    app.front.design.objects.clear();
    app.front.selection.clear();
    clear_marks();
  }
  // Objects on the given threads, named "A", "B", ... in order.
  void objects_on(std::vector<std::size_t> threads) {
    for (std::size_t i = 0; i < threads.size(); ++i) {
      const ObjectId id = app.front.design.add(line(), Style::Run, ThreadIndex{threads[i]});
      // One letter per object lets order() return the whole list as a short string such as "BCA".
      // Past 26 objects the names would no longer be letters.
      app.front.design.get(id)->name = std::string(1, static_cast<char>('A' + i));
    }
  }
  std::string order() const {
    std::string out;
    for (const EmbObject& o : app.front.design.objects) out += o.name;
    return out;
  }
  std::vector<std::size_t> threads() const {
    std::vector<std::size_t> out;
    for (const EmbObject& o : app.front.design.objects) out.push_back(o.color.value);
    return out;
  }
  // The id is looked up by the present position, so after a drop or a block move the same argument
  // can name another object.
  ObjectId id(std::size_t at) const { return app.front.design.objects[at].id; }
};

// The target is the place the object has once the move is done: from 0 to 2 turns ABC into BCA. A
// target past the end is cut to the last place. A drop onto its own place, or from a position that
// no longer exists, must leave the document unmarked as well as unchanged.
TEST_F(SequenceApply, DropsBothWays) {
  struct Case {
    std::size_t from, to;
    std::string order;
    bool moved;
  };
  const Case cases[] = {
      {0, 2, "BCA", true},   // A onto the lower half of C's row
      {2, 0, "CAB", true},   // C onto the upper half of A's row
      {0, 1, "BAC", true},
      {1, 9, "ACB", true},   // beyond the end: the end
      {1, 1, "ABC", false},
      {3, 0, "ABC", false},  // the list lost an object during the drag
  };
  for (const Case& c : cases) {
    app.front.design.objects.clear();
    objects_on({0, 0, 0});
    // Cleared after the list is rebuilt, so that marks left by the setup or by the previous case
    // do not count for this one.
    clear_marks();
    Pending p;
    p.drop = Pending::Drop{c.from, c.to};
    apply_pending(app, p);
    EXPECT_EQ(order(), c.order) << c.from << " to " << c.to;
    EXPECT_EQ(marks(), c.moved) << c.from << " to " << c.to;
  }
}

TEST_F(SequenceApply, ADropMovesOneObjectAndKeepsItsStitches) {
  objects_on({0, 0, 0, 0});
  app.front.design.objects[0].group = 5;
  app.front.design.objects[1].group = 5;
  auto blocks = std::make_shared<const std::vector<tavelo::Block>>(1);
  app.front.design.objects[0].cached_blocks = blocks;
  Pending p;
  p.drop = Pending::Drop{0, 3};
  apply_pending(app, p);
  EXPECT_EQ(order(), "BCDA") << "the group's other member stays where it was";
  // This compares the shared pointers, not the blocks' contents: the moved object must still hold
  // the very same cache, not an equal one made again.
  EXPECT_EQ(app.front.design.objects[3].cached_blocks, blocks);
}

TEST_F(SequenceApply, ADropFromAnUnsewnPlaceChangesNothing) {
  // Rows of cut lines and references take no drag: a drop naming one comes from a list
  // that changed under the drag.
  objects_on({0, 0, 0});
  // Only the dragged row has a role; the place it is dropped on is an ordinary object. The refusal
  // therefore comes from the source alone.
  app.front.design.objects[1].set_role(design::RoleKind::CutLine);
  Pending p;
  p.drop = Pending::Drop{1, 0};
  apply_pending(app, p);
  EXPECT_EQ(order(), "ABC");
  EXPECT_EQ(marks(), false);
}

// A block changes places with its whole neighbour. Moving the first red pair later gives blue,
// red, red, red, where the reds now touch and join, so three blocks become two. Block numbers
// taken before a move may not be used after it, and one past the end is ignored.
TEST_F(SequenceApply, BlockMoves) {
  struct Case {
    std::size_t block;
    bool later;
    std::vector<std::size_t> threads;
    bool moved;
  };
  // Threads red (0), red, blue (1), red: blocks (0, 2), (2, 3), (3, 4).
  const Case cases[] = {
      {0, true, {1, 0, 0, 0}, true},
      {1, true, {0, 0, 0, 1}, true},
      {1, false, {1, 0, 0, 0}, true},
      {2, false, {0, 0, 0, 1}, true},
      {0, false, {0, 0, 1, 0}, false},  // no block before the first
      {2, true, {0, 0, 1, 0}, false},   // none after the last
      {5, false, {0, 0, 1, 0}, false},  // blocks lost during the frame
  };
  for (const Case& c : cases) {
    app.front.design.objects.clear();
    objects_on({0, 0, 1, 0});
    clear_marks();
    Pending p;
    p.block_move = Pending::BlockMove{c.block, c.later};
    apply_pending(app, p);
    EXPECT_EQ(threads(), c.threads) << c.block << (c.later ? " later" : " earlier");
    EXPECT_EQ(marks(), c.moved) << c.block << (c.later ? " later" : " earlier");
  }
  // After "later" on the first block the four objects form two blocks.
  EXPECT_EQ(colour_blocks(std::vector<EmbObject>{with_thread(1), with_thread(0), with_thread(0), with_thread(0)}).size(),
            2u);
}

// The eye and the lock arrive in one Pending and both are applied. On an ordinary object they flip
// visible and seq.locked; on a reference they flip the role's hidden and unlocked, and the
// object's own two flags must stay as they were.
TEST_F(SequenceApply, EyeAndLockFlipTheRightFlag) {
  objects_on({0, 0, 0});
  app.front.design.objects[1].set_role(design::RoleKind::Reference);
  Pending p;
  p.eye = id(0);
  p.lock = id(0);
  apply_pending(app, p);
  EXPECT_FALSE(app.front.design.objects[0].visible);
  EXPECT_TRUE(app.front.design.objects[0].seq.locked);
  EXPECT_EQ(marks(), true);

  clear_marks();
  p.eye = id(1);
  p.lock = id(1);
  apply_pending(app, p);
  const EmbObject& reference = app.front.design.objects[1];
  EXPECT_TRUE(reference.role->hidden);
  EXPECT_TRUE(reference.role->unlocked);
  EXPECT_FALSE(reference.visible) << "a reference stays unsewn";
  EXPECT_FALSE(reference.seq.locked);
  EXPECT_EQ(marks(), true);

  // An id no object has: nothing changes, the document is still marked.
  clear_marks();
  const std::vector<EmbObject> before = app.front.design.objects;
  p.eye = ObjectId{999};
  // The lock request from the step before is still in p. Without the reset it would flip the
  // reference's lock and the lists would differ.
  p.lock.reset();
  apply_pending(app, p);
  EXPECT_EQ(app.front.design.objects, before);
  EXPECT_EQ(marks(), true);
}

// The second value of a click says whether Shift was held. A plain click replaces the selection
// with the object's whole unit, in list order, while a double click takes the one object even
// inside a group.
TEST_F(SequenceApply, ClicksSelectUnitsAndDoubleClicksOneObject) {
  objects_on({0, 0, 0});
  app.front.design.objects[0].group = 7;
  app.front.design.objects[1].group = 7;
  Pending p;
  p.click = Pending::Click{id(1), false};
  p.hover = id(2);
  apply_pending(app, p);
  EXPECT_EQ(app.front.selection, (std::vector<ObjectId>{id(0), id(1)})) << "the click takes the whole group";
  EXPECT_TRUE(app.front.selection_from_list);
  EXPECT_EQ(canvas_state(app).list_hover, id(2));
  EXPECT_EQ(marks(), false) << "selecting is no edit";

  // Shift on a selected row takes its unit out again.
  p = Pending{};
  p.click = Pending::Click{id(0), true};
  apply_pending(app, p);
  EXPECT_TRUE(app.front.selection.empty());
  EXPECT_EQ(canvas_state(app).list_hover, std::nullopt) << "no row hovered this frame";

  p = Pending{};
  // Put back to false so that the check below shows the double click setting it, not the earlier
  // click.
  app.front.selection_from_list = false;
  p.double_click = id(1);
  apply_pending(app, p);
  EXPECT_EQ(app.front.selection, std::vector<ObjectId>{id(1)});
  EXPECT_TRUE(app.front.selection_from_list);
  EXPECT_TRUE(app.rename_request) << "the properties panel's name field takes the keyboard";

  // Clicks on an object that went away while the rows were drawn select nothing.
  p = Pending{};
  // The missing id comes without Shift, which would normally replace the selection. The expected
  // result is that the selection stays as it was, not that it is emptied.
  p.click = Pending::Click{ObjectId{999}, false};
  apply_pending(app, p);
  EXPECT_EQ(app.front.selection, std::vector<ObjectId>{id(1)});
}

}  // namespace
}  // namespace sequence
}  // namespace tavelo::app
