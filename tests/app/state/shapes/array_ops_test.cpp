// Arrays of copies on the front design: which array the selection works on, how the
// operands are measured, making and changing an array (one undo step, the skips that
// survive a change), detaching the copies into objects with exact ids, and skipping a
// copy picked on the canvas.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/state/core/app.hpp"
#include "app/state/documents/edit_ops.hpp"
#include "app/state/shapes/array_form.hpp"
#include "app/state/state_support.hpp"
#include "app/state/canvas/array_copies.hpp"

namespace tavelo::app {
namespace {

using design::ArrayLayout;
using design::ArrayOrder;
using design::ArrayRec;
using design::CopyOffset;
using design::EmbObject;
using geom::Pt;

// The argument is taken by value, so the caller's list keeps its order. Points sort by x and then
// by y, which makes two hulls compare equal whatever corner they start from and whichever way
// round they run.
std::vector<Pt> sorted(std::vector<Pt> points) {
  std::ranges::sort(points, [](Pt a, Pt b) { return std::pair{a.x, a.y} < std::pair{b.x, b.y}; });
  return points;
}

// An uncentred grid of `columns` × `rows` with `gap` mm of fabric between copies.
ArrayLayout grid(std::uint32_t columns, std::uint32_t rows, double gap, bool centred = false) {
  ArrayLayout l;
  l.columns = columns;
  l.rows = rows;
  // A count of zero leaves the number of copies to columns × rows: grid(3, 2, gap) makes an array
  // of 6. The one gap serves both directions.
  l.count = 0;
  l.across = gap;
  l.down = gap;
  l.centred = centred;
  return l;
}

// Ids come out in the order of the design's object list, so comparing them checks where gathering
// or detaching has put the objects, not just that they exist.
std::vector<ObjectId> object_ids(const design::Design& d) {
  std::vector<ObjectId> out;
  for (const EmbObject& o : d.objects) out.push_back(o.id);
  return out;
}

// Starts from an empty design whose counter is at 1, so every id a test sees is exact.
struct ArrayOps : ::testing::Test, state_test::StateTest {
  ArrayOps() {
    app.front.design = design::Design::make_default();
    // The history takes the new design as its baseline, so a test's undo depth starts from zero.
    app.front.history.reset(app.front.design);
    clear_marks();
  }

  // A 10 mm square at (x, y) whose stitches are already in: a point at each corner, so
  // the stitch box is the square's own and nothing is generated.
  ObjectId sewn_square(double x, double y, std::string name = {}) {
    // add() hands out the design's next id, so in a fresh fixture the first square is object 1,
    // the second is 2, and so on. The exact ids the tests expect rest on this order of creation.
    const ObjectId id = add(state_test::square(x, y, 10));
    EmbObject& o = *app.front.design.get(id);
    // An empty name leaves the object with whatever name add() gave it.
    if (!name.empty()) o.name = std::move(name);
    Block b;
    b.points = {{x, y}, {x + 10, y}, {x + 10, y + 10}, {x, y + 10}};
    // The blocks are const behind a shared pointer, so they can't be edited in place. Changing
    // them means building a new list and swapping the pointer, as the pause case further down
    // does.
    o.cached_blocks = std::make_shared<const std::vector<Block>>(std::vector<Block>{b});
    return id;
  }
  // The corners of the square the object was made from, where it stands now.
  Pt corner(ObjectId id) const {
    // std::get throws for a shape that isn't an Area, and the id must name an existing object, so
    // this serves squares alone.
    const auto& area = std::get<design::Area>(app.front.design.get(id)->shape);
    return area.rings.front().front().p;
  }
  void reset_history() {
    // Call this after the setup and before the action under test: what the setup did then counts
    // neither as an undo step nor as a mark.
    app.front.history.reset(app.front.design);
    clear_marks();
  }
};

TEST_F(ArrayOps, SelectedArrayNeedsItsFirstIdAMemberAndEveryMemberSelected) {
  const ObjectId a = sewn_square(0, 0), b = sewn_square(20, 0), c = sewn_square(40, 0), d = sewn_square(60, 0),
                 e = sewn_square(80, 0);
  // Stored members out of design order; d is listed by two records, the first of which
  // also wants c.
  app.front.design.arrays = {ArrayRec{ObjectId{90}, {b, a}, grid(2, 1, 5), {{0, 0}, {150, 0}}, {}, {}},
                             ArrayRec{ObjectId{91}, {c, d}, grid(2, 1, 5), {{0, 0}, {150, 0}}, {}, {}},
                             ArrayRec{ObjectId{92}, {d}, grid(2, 1, 5), {{0, 0}, {150, 0}}, {}, {}}};
  // `array` is an index into design.arrays, empty when the selection stands for no array.
  // `operands` follows from it: a found array gives its members in stored order, otherwise the
  // selection is returned in design order.
  struct Case {
    const char* what;
    std::vector<ObjectId> selection;
    std::optional<std::size_t> array;
    std::vector<ObjectId> operands;
  };
  // The first selected id picks the record, and that record must be selected whole. With {c, a,
  // b}, c leads to the second record, which lacks d, so there is no array even though a and b
  // complete the first. With {d}, the second record holds d first and lacks c; the third, which d
  // alone would satisfy, isn't tried.
  const Case cases[] = {
      {"nothing selected", {}, std::nullopt, {}},
      {"every member", {a, b}, 0, {b, a}},
      {"every member, picked in another order", {b, a}, 0, {b, a}},
      {"every member and more", {a, b, c}, 0, {b, a}},
      {"one member with other objects", {a, c}, std::nullopt, {a, c}},
      {"one member alone", {b}, std::nullopt, {b}},
      {"every member, but an outsider first", {c, a, b}, std::nullopt, {a, b, c}},
      {"the first record holding the first id decides", {d}, std::nullopt, {d}},
      {"the second record, every member selected", {d, c}, 1, {c, d}},
      {"objects in no array, in design order", {e, a}, std::nullopt, {a, e}},
  };
  for (const Case& k : cases) {
    // The order is stored as given, and the cases depend on it: {a, b, c} finds an array where {c,
    // a, b} doesn't.
    app.front.selection = k.selection;
    EXPECT_EQ(selected_array(app), k.array) << k.what;
    EXPECT_EQ(array_operands(app), k.operands) << k.what;
  }
}

TEST_F(ArrayOps, MeasuresStitchesOrBoxCornersAndIgnoresRoles) {
  // Made with add() rather than sewn_square(), so it has no cached stitches and the measure has to
  // fall back on its box.
  const ObjectId plain = add(state_test::square(0, 0, 10));
  const ObjectId stitched = add(state_test::square(20, 0, 10));
  // Stitches that lie inside the drawn square: the measure follows them, not the outline.
  Block b;
  // The last point, (25, 4), lies inside the triangle of the other three. It drops out of the hull
  // and leaves the box at 21 to 29 by 1 to 8.
  b.points = {{21, 1}, {29, 1}, {25, 8}, {25, 4}};
  app.front.design.get(stitched)->cached_blocks = std::make_shared<const std::vector<Block>>(std::vector<Block>{b});
  const ObjectId reference = add(state_test::square(100, 100, 10));
  // If the reference counted, its square would stretch the bounds out to (110, 110).
  app.front.design.get(reference)->set_role(design::RoleKind::Reference);

  struct Case {
    const char* what;
    std::vector<ObjectId> ids;
    // With nothing sewn to measure, the result is a default box and an empty hull.
    geom::BBox bounds;
    std::vector<Pt> hull;
  };
  // For both objects together the right edge is 29, from the stitches, not the 30 of the drawn
  // outline. The stitch at (21, 1) leaves the hull because the edge from (10, 0) to (29, 1) passes
  // below it, at about y = 0.58.
  const Case cases[] = {
      {"no stitches yet: the box corners", {plain}, {{0, 0}, {10, 10}}, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
      {"stitches: their points, the inner one dropped", {stitched}, {{21, 1}, {29, 8}}, {{21, 1}, {29, 1}, {25, 8}}},
      {"both", {stitched, plain}, {{0, 0}, {29, 10}}, {{0, 0}, {10, 0}, {29, 1}, {25, 8}, {10, 10}, {0, 10}}},
      {"a reference takes no room", {plain, reference}, {{0, 0}, {10, 10}}, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
      {"only a reference: nothing sewn", {reference}, {}, {}},
      {"an id of no object", {ObjectId{77}}, {}, {}},
  };
  for (const Case& k : cases) {
    const ArraySource s = array_source(app.front.design.objects, k.ids);
    EXPECT_EQ(s.bounds, k.bounds) << k.what;
    // The hull's points are compared as a set of corners, so the cases don't fix its winding or
    // its starting point.
    EXPECT_EQ(sorted(s.hull), sorted(k.hull)) << k.what;
  }
}

TEST_F(ArrayOps, MakesAnArrayOfTheSelectionGatheredWithTheNextId) {
  // These are objects 1, 2 and 3 in design order. `between` isn't selected, so gathering the
  // members has to move it out from between them.
  const ObjectId a = sewn_square(0, 0), between = sewn_square(0, 40), c = sewn_square(20, 0);
  app.front.selection = {c, a};
  // A pick left over from some other array; making an array must drop it.
  app.front.picked_copy = std::pair{ObjectId{50}, std::size_t{1}};
  // apply_array takes no layout argument: it reads the layout, the order and the array to change
  // from these choices, so they are filled in before the call.
  array_choices(app).layout = grid(3, 2, 6);
  array_choices(app).order = ArrayOrder::Stages;
  apply_array(app);

  ASSERT_EQ(app.front.design.arrays.size(), 1u);
  // Offsets are whole tenths of a millimetre, measured from the original. The pitch is 30 + 6 = 36
  // mm across and 10 + 6 = 16 mm down, so copy index 4, the second column of the second row, sits
  // at (360, 160).
  const ArrayRec& made = app.front.design.arrays[0];
  EXPECT_EQ(made.id, ObjectId{4});
  // The array draws its id from the same counter as the objects, and takes just one.
  EXPECT_EQ(app.front.design.next_id, ObjectId{5});
  EXPECT_EQ(made.members, (std::vector{a, c})) << "design order";
  // The two squares span 30 × 10 mm; 6 mm of fabric between copies.
  EXPECT_EQ(made.offsets, (std::vector<CopyOffset>{{0, 0}, {360, 0}, {720, 0}, {0, 160}, {360, 160}, {720, 160}}));
  EXPECT_TRUE(made.skipped.empty());
  EXPECT_EQ(made.order, ArrayOrder::Stages);
  EXPECT_EQ(made.layout, grid(3, 2, 6));
  EXPECT_EQ(object_ids(app.front.design), (std::vector{a, c, between})) << "the members stand together";
  // c was picked first, yet the selection comes back in member order.
  EXPECT_EQ(app.front.selection, (std::vector{a, c}));
  EXPECT_FALSE(app.front.picked_copy);
  EXPECT_EQ(toasts(), (std::vector<std::pair<std::string, bool>>{
                          {"Made an array of 6: edit the original and every copy follows", false}}));
  EXPECT_EQ(corner(a), (Pt{0, 0})) << "from the original: nothing moves";
}

TEST_F(ArrayOps, ACentredLayoutMovesTheOriginal) {
  struct Case {
    const char* what;
    bool centred;
    Pt corner;
  };
  // Three 10 mm copies 5 mm apart span 40 × 10 mm; centred on the hoop's centre (0, 0)
  // the original's corner goes to (-20, -5).
  const Case cases[] = {{"centred", true, {-20, -5}}, {"from the original", false, {0, 0}}};
  for (const Case& k : cases) {
    // Each case gets a fresh design, so it holds one object and one array.
    app.front.design = design::Design::make_default();
    const ObjectId a = sewn_square(0, 0);
    app.front.selection = {a};
    array_choices(app).layout = grid(3, 1, 5, k.centred);
    apply_array(app);
    EXPECT_EQ(corner(a), k.corner) << k.what;
    ASSERT_EQ(app.front.design.arrays.size(), 1u) << k.what;
    // Offsets are relative to the original. Centring therefore moves the object and leaves the
    // list alone: with a pitch of 10 + 5 = 15 mm both cases expect 0, 150 and 300.
    EXPECT_EQ(app.front.design.arrays[0].offsets, (std::vector<CopyOffset>{{0, 0}, {150, 0}, {300, 0}})) << k.what;
  }
}

TEST_F(ArrayOps, MakingIsOneUndoStepAfterWhatCameBefore) {
  const ObjectId a = sewn_square(0, 0);
  reset_history();
  // An edit still pending when the array is made stays a step of its own.
  app.front.design.get(a)->name = "Renamed";
  // This flags the rename without committing it, so it is still pending when the array is made.
  app.mark_changed();
  const design::Design renamed = app.front.design;
  app.front.selection = {a};
  // Centring moves the original as well, which lets the undo below show that the shift and the
  // array belong to one step.
  array_choices(app).layout = grid(3, 1, 5, true);
  apply_array(app);
  // Two steps: the pending rename is committed first, then the array. Folded into one, the first
  // undo would take the new name away too.
  EXPECT_EQ(app.front.history.undo_depth(), 2u);
  EXPECT_FALSE(app.front.history.changed) << "committed at once";
  EXPECT_TRUE(app.front.edited);
  EXPECT_TRUE(app.front.replan);

  app.undo();
  EXPECT_TRUE(app.front.design.arrays.empty());
  EXPECT_EQ(corner(a), (Pt{0, 0})) << "the centring shift goes with the array";
  EXPECT_EQ(app.front.design.get(a)->name, "Renamed");
  app.undo();
  // The original name came from add(), so the test checks that the new one is gone rather than
  // spelling out the old one.
  EXPECT_NE(app.front.design.get(a)->name, "Renamed");
}

TEST_F(ArrayOps, RefusalsChangeNothing) {
  const ObjectId a = sewn_square(0, 0);
  const ObjectId cut = sewn_square(20, 0);
  app.front.design.get(cut)->set_role(design::RoleKind::CutLine);
  // A cut line sews nothing; its empty cache keeps the refusals from generating one.
  app.front.design.get(cut)->cached_blocks = std::make_shared<const std::vector<Block>>();
  struct Case {
    const char* what;
    std::vector<ObjectId> selection;
    ArrayLayout layout;
    // Each pair is a toast's text and whether it is an error.
    std::vector<std::pair<std::string, bool>> toasts;
  };
  ArrayLayout one = grid(3, 2, 5);
  // A count other than zero decides the number of copies by itself: 1 makes this a single copy
  // although the grid has room for six.
  one.count = 1;
  // An empty selection is turned down without a word; the other refusals each show one error
  // toast.
  const Case cases[] = {
      {"nothing selected", {}, grid(3, 2, 5), {}},
      {"only a cut line", {cut}, grid(3, 2, 5), {{"Nothing here is sewn to make copies of", true}}},
      {"one copy", {a}, one, {{"An array needs two copies or more", true}}},
      {"a 1 × 1 grid", {a}, grid(1, 1, 5), {{"An array needs two copies or more", true}}},
  };
  for (const Case& k : cases) {
    reset_history();
    app.toasts.clear();
    // A full copy taken after the history reset, so the comparison below covers objects, arrays
    // and the id counter alike.
    const design::Design before = app.front.design;
    app.front.selection = k.selection;
    array_choices(app).layout = k.layout;
    apply_array(app);
    EXPECT_EQ(toasts(), k.toasts) << k.what;
    EXPECT_EQ(app.front.design, before) << k.what;
    EXPECT_EQ(marks(), false) << k.what;
    EXPECT_EQ(app.front.history.undo_depth(), 0u) << k.what;
  }
}

TEST_F(ArrayOps, ChangingKeepsOnlyTheSkipsBelowTheNewCount) {
  struct Case {
    const char* what;
    // Skips are copy indices counted from zero, where 0 is the original.
    std::vector<std::uint64_t> skipped_before;
    std::vector<std::uint64_t> skipped_after;
    // The number said is the copies still sewn, the original included. A 2 × 2 grid has indices 0
    // to 3, so {2, 5} keeps the skip 2 and leaves 4 - 1 = 3, while {1, 2, 3, 5} leaves 1 and takes
    // the singular.
    const char* said;
  };
  const Case cases[] = {
      {"copy index 5 goes with the copy", {5}, {}, "Array changed: 4 copies"},
      {"a skip below the count stays", {2, 5}, {2}, "Array changed: 3 copies"},
      {"all but the original skipped", {1, 2, 3, 5}, {1, 2, 3}, "Array changed: 1 copy"},
  };
  for (const Case& k : cases) {
    app.front.design = design::Design::make_default();
    const ObjectId a = sewn_square(0, 0);
    app.front.selection = {a};
    // The previous round left this set to its own array. Clearing it asks for a new array instead
    // of a change.
    array_choices(app).edit.reset();
    array_choices(app).layout = grid(3, 2, 5);
    array_choices(app).order = ArrayOrder::Stages;
    apply_array(app);
    ASSERT_EQ(app.front.design.arrays.size(), 1u);
    const ObjectId id = app.front.design.arrays[0].id;
    // The skips are written straight into the record, so a case can start from any list without
    // picking copies first.
    app.front.design.arrays[0].skipped = k.skipped_before;

    // With an id here, apply_array changes that record in place: its id and members stay, while
    // the layout, order and offsets are replaced.
    array_choices(app).edit = id;
    array_choices(app).layout = grid(2, 2, 5);
    array_choices(app).order = ArrayOrder::Copies;
    apply_array(app);
    ASSERT_EQ(app.front.design.arrays.size(), 1u) << k.what;
    const ArrayRec& changed = app.front.design.arrays[0];
    EXPECT_EQ(changed.id, id) << k.what;
    EXPECT_EQ(changed.members, std::vector{a}) << k.what;
    EXPECT_EQ(changed.skipped, k.skipped_after) << k.what;
    EXPECT_EQ(changed.offsets, (std::vector<CopyOffset>{{0, 0}, {150, 0}, {0, 150}, {150, 150}})) << k.what;
    EXPECT_EQ(changed.layout, grid(2, 2, 5)) << k.what;
    EXPECT_EQ(changed.order, ArrayOrder::Copies) << k.what;
    // An assertion rather than an expectation, because the next line dereferences the message.
    ASSERT_TRUE(app.said) << k.what;
    EXPECT_EQ(app.said->first, k.said) << k.what;
    // The square took id 1 and the array 2, so the counter must still stand at 3 after the change.
    EXPECT_EQ(app.front.design.next_id, ObjectId{3}) << k.what << ": a change takes no id";
  }
}

TEST_F(ArrayOps, ChangingAnArrayThatIsGoneMakesANewOne) {
  const ObjectId a = sewn_square(0, 0);
  app.front.selection = {a};
  // No array has id 40. apply_array then falls back to making one from the selection, with id 2
  // after the square's 1.
  array_choices(app).edit = ObjectId{40};
  array_choices(app).layout = grid(2, 1, 5);
  apply_array(app);
  ASSERT_EQ(app.front.design.arrays.size(), 1u);
  EXPECT_EQ(app.front.design.arrays[0].id, ObjectId{2});
  EXPECT_EQ(toasts(), (std::vector<std::pair<std::string, bool>>{
                          {"Made an array of 2: edit the original and every copy follows", false}}));
}

// Outside, three members (the second an offset of the first, the third an offset of
// the outsider) and an object after them; a 3 × 2 array with copies 2 and 3 skipped.
struct Detach : ArrayOps {
  Detach() {
    // The base constructor has already emptied the design, so these five objects get ids 1 to 5,
    // the array takes 6 and the counter ends at 7.
    outside = sewn_square(0, 60, "Outside");
    m1 = sewn_square(0, 0, "Heart");
    m2 = sewn_square(0, 0, "Edge");
    m3 = sewn_square(0, 20, "Ring");
    after = sewn_square(0, 80, "After");
    design::OffsetLink link;
    // Assigning the link to an object copies it, so the same variable can be pointed at another
    // source for m3 without disturbing m2.
    link.source = m1;
    app.front.design.get(m2)->link = link;
    link.source = outside;
    app.front.design.get(m3)->link = link;
    ArrayRec array{app.front.design.next_id, {m1, m2, m3}, grid(3, 2, 5), {}, {2, 3}, ArrayOrder::Stages};
    // The offsets are written by hand, 20 mm apart across and 15 mm down, not worked out from the
    // layout. Index 4 gives 4 % 3 = 1 and 4 / 3 = 1, so (200, 150).
    for (std::int32_t i = 0; i < 6; ++i) array.offsets.emplace_back(i % 3 * 200, i / 3 * 150);
    // The record was built without apply_array, so the counter has to be moved past its id by
    // hand; otherwise the next id handed out would be the array's own.
    app.front.design.next_id = ObjectId{array.id.value + 1};
    app.front.design.arrays.push_back(array);
    // detach_array acts on a wholly selected array, so all three members are selected here.
    app.front.selection = {m1, m2, m3};
    app.front.picked_copy = std::pair{array.id, std::size_t{1}};
    reset_history();
  }
  ObjectId outside, m1, m2, m3, after;
};

TEST_F(Detach, SewnCopiesBecomeGroupsInSewingOrderWithExactIds) {
  // Every id expected below is counted from 7, so the test stops at once if the setup has shifted.
  ASSERT_EQ(app.front.design.next_id, ObjectId{7});
  detach_array(app);
  const design::Design& d = app.front.design;
  // Sewn copies 1, 4 and 5 in serpentine order: 1, then the second row backwards 5, 4.
  // Each copy takes its group id, then its clones' ids.
  const std::vector<ObjectId> ids{outside,      m1,           m2,           m3,           ObjectId{8},
                                  ObjectId{9},  ObjectId{10}, ObjectId{12}, ObjectId{13}, ObjectId{14},
                                  ObjectId{16}, ObjectId{17}, ObjectId{18}, after};
  EXPECT_EQ(object_ids(d), ids);
  // Three sewn copies use four ids each, one group and three clones: 7 + 12 = 19. The skipped
  // copies use none.
  EXPECT_EQ(d.next_id, ObjectId{19});
  struct Clone {
    std::uint64_t id;
    // The number in a clone's name is its copy index plus one, so index 5 gives "Heart 6" although
    // it is the second copy sewn.
    const char* name;
    std::uint64_t group;
    std::optional<std::uint64_t> source;
    // This is the member's corner plus the copy's offset. Ring starts at (0, 20) and index 5 adds
    // (40, 15), giving (40, 35).
    Pt corner;
  };
  const Clone clones[] = {
      {8, "Heart 2", 7, {}, {20, 0}},    {9, "Edge 2", 7, 8, {20, 0}},     {10, "Ring 2", 7, {}, {20, 20}},
      {12, "Heart 6", 11, {}, {40, 15}}, {13, "Edge 6", 11, 12, {40, 15}}, {14, "Ring 6", 11, {}, {40, 35}},
      {16, "Heart 5", 15, {}, {20, 15}}, {17, "Edge 5", 15, 16, {20, 15}}, {18, "Ring 5", 15, {}, {20, 35}},
  };
  for (const Clone& c : clones) {
    const EmbObject* o = d.get(ObjectId{c.id});
    ASSERT_NE(o, nullptr) << c.id;
    EXPECT_EQ(o->name, c.name) << c.id;
    EXPECT_EQ(o->group, c.group) << c.id;
    // A link between members is redirected to the clone of its source within the same copy, so
    // Edge 2 follows Heart 2, object 8. Ring's source lies outside the array, and its clones get
    // no link.
    EXPECT_EQ(o->link ? std::optional{o->link->source.value} : std::nullopt, c.source) << c.id;
    EXPECT_EQ(corner(o->id), c.corner) << c.id;
  }
  EXPECT_EQ(d.get(m2)->link->source, m1) << "the original keeps its links";
  EXPECT_EQ(d.get(m3)->link->source, outside);
  EXPECT_TRUE(d.arrays.empty());
  EXPECT_TRUE(d.stage_groups.empty()) << "nothing of the original pauses";
  EXPECT_FALSE(d.get(m1)->group);
  std::vector<ObjectId> selected{m1, m2, m3};
  // The range leaves out `outside` and the three members at the front and `after` at the end,
  // which keeps the nine clones in sewing order.
  selected.insert(selected.end(), ids.begin() + 4, ids.end() - 1);
  EXPECT_EQ(app.front.selection, selected);
  EXPECT_FALSE(app.front.picked_copy);
  EXPECT_EQ(marks(), true);
  EXPECT_EQ(toasts(),
            (std::vector<std::pair<std::string, bool>>{{"Detached 3 copies: each is its own group now", false}}));
}

TEST_F(Detach, StagedContentWithPausesKeepsSewingStageByStage) {
  struct Case {
    const char* what;
    ArrayOrder order;
    bool stop_after;   // the first member stops after itself
    bool pause_block;  // the last member's stitches hold a pause
    bool one_group;    // the members already form one group
    // The clones use ids up to 18. Members in no group are given group 19 and the stage group
    // takes 20; members already sharing group 60 keep it, so the stage group takes 19.
    std::optional<std::uint64_t> members_group;
    std::optional<std::uint64_t> stage_group;
  };
  const Case cases[] = {
      {"a stop after, members in no group", ArrayOrder::Stages, true, false, false, 19, 20},
      {"a paused block, members in no group", ArrayOrder::Stages, false, true, false, 19, 20},
      {"a stop after, members in one group already", ArrayOrder::Stages, true, false, true, 60, 19},
      {"copy after copy: nothing added", ArrayOrder::Copies, true, true, false, std::nullopt, std::nullopt},
      {"stages without a pause: nothing added", ArrayOrder::Stages, false, false, false, std::nullopt, std::nullopt},
  };
  // Detaching removes the array and replaces the selection, so each case starts again from this
  // copy and selects the members anew.
  const design::Design start = app.front.design;
  for (const Case& k : cases) {
    app.front.design = start;
    app.front.selection = {m1, m2, m3};
    app.front.design.arrays[0].order = k.order;
    app.front.design.get(m1)->seq.stop_after = k.stop_after;
    if (k.pause_block) {
      std::vector<Block> blocks = *app.front.design.get(m3)->cached_blocks;
      // A pause is a block with a stop text, so a copy of the first block carrying one is enough
      // to make this member pause.
      blocks.push_back(blocks.front());
      blocks.back().stop = "Place the fabric";
      app.front.design.get(m3)->cached_blocks = std::make_shared<const std::vector<Block>>(std::move(blocks));
    }
    if (k.one_group)
      for (const ObjectId m : {m1, m2, m3}) app.front.design.get(m)->group = 60;
    detach_array(app);
    const design::Design& d = app.front.design;
    for (const ObjectId m : {m1, m2, m3}) EXPECT_EQ(d.get(m)->group, k.members_group) << k.what;
    if (!k.stage_group) {
      EXPECT_TRUE(d.stage_groups.empty()) << k.what;
      continue;
    }
    ASSERT_EQ(d.stage_groups.size(), 1u) << k.what;
    EXPECT_EQ(d.stage_groups[0].id, ObjectId{*k.stage_group}) << k.what;
    EXPECT_EQ(d.stage_groups[0].members, app.front.selection) << k.what << ": the original, then the clones";
    // Three originals plus three sewn copies of three members each.
    EXPECT_EQ(d.stage_groups[0].members.size(), 12u) << k.what;
    EXPECT_EQ(d.next_id, ObjectId{*k.stage_group + 1}) << k.what;
    EXPECT_EQ(object_ids(d).back(), after) << k.what << ": the clones stay before what followed";
  }
}

TEST_F(Detach, NeedsTheWholeArraySelected) {
  const design::Design before = app.front.design;
  // Neither selection covers the array: the second lacks m3. Detaching then does nothing and shows
  // no toast, so the second pass can reuse the same design.
  for (const std::vector<ObjectId>& selection : {std::vector<ObjectId>{}, std::vector{m1, m2}}) {
    app.front.selection = selection;
    detach_array(app);
    EXPECT_EQ(app.front.design, before);
    EXPECT_TRUE(toasts().empty());
    EXPECT_EQ(marks(), false);
  }
}

TEST_F(ArrayOps, ASkippedCopyCanBePickedAndSewnAgain) {
  const ObjectId a = sewn_square(0, 0);
  app.front.selection = {a};
  // Four 10 mm squares 10 mm apart stand 20 mm from one start to the next. Valid indices run from
  // 0, the original, to 3.
  array_choices(app).layout = grid(4, 1, 10);
  apply_array(app);
  ASSERT_EQ(app.front.design.arrays.size(), 1u);
  const ObjectId array = app.front.design.arrays[0].id;
  reset_history();

  struct Step {
    std::optional<std::pair<ObjectId, std::size_t>> picked;
    // The whole list expected after the step, not what the step adds. Skipping 3 and then 2 gives
    // {2, 3}, so the list is kept in ascending order.
    std::vector<std::uint64_t> skipped;
    std::optional<std::string> said;
  };
  // No pick, the original, an id of no array and an index past the last copy all leave the array
  // alone and say nothing.
  const std::optional<std::string> quiet;
  // Copy index 2 sits 40 mm along; the steps run one after another on the same array.
  const Step steps[] = {
      {std::nullopt, {}, quiet},
      {std::pair{array, std::size_t{0}}, {}, quiet},
      {std::pair{ObjectId{99}, std::size_t{2}}, {}, quiet},
      {std::pair{array, std::size_t{7}}, {}, quiet},
      {std::pair{array, std::size_t{3}}, {3}, "Copy 4 skipped: it isn't sewn"},
      {std::pair{array, std::size_t{2}}, {2, 3}, "Copy 3 skipped: it isn't sewn"},
  };
  for (const Step& s : steps) {
    app.said.reset();
    // The design carries over from step to step, so the message and marks are cleared to show what
    // this step alone did.
    clear_marks();
    app.front.picked_copy = s.picked;
    toggle_skip(app);
    EXPECT_EQ(app.front.design.arrays[0].skipped, s.skipped);
    EXPECT_EQ(app.said ? std::optional{app.said->first} : std::nullopt, s.said);
    EXPECT_EQ(marks(), s.said.has_value());
  }

  // The canvas still finds the skipped copy, so the person can pick it again.
  const auto hit = copy_at(app, {45, 5}, 0.5);
  ASSERT_TRUE(hit);
  // Copy 2 covers x from 40 to 50 and y from 0 to 10, so (45, 5) is inside it. The hit names the
  // array, the copy index and the member under the pointer.
  EXPECT_EQ(*hit, (std::tuple{array, std::size_t{2}, a}));
  app.front.picked_copy = std::pair{std::get<0>(*hit), std::get<1>(*hit)};
  // The same call works both ways: index 2 is in the list now, so it is taken out and 3 stays
  // skipped.
  toggle_skip(app);
  EXPECT_EQ(app.front.design.arrays[0].skipped, (std::vector<std::uint64_t>{3}));
  EXPECT_EQ(app.said->first, "Copy 3 sewn again");
  EXPECT_FALSE(copy_at(app, {5, 5}, 0.5)) << "the original is never a copy";
}

}  // namespace
}  // namespace tavelo::app
