// Array copies: the entries the overlay highlights, one per sewn copy with its offset in
// mm, and which copy of which array a point lands on, found at the point moved back by
// each copy's offset, skipped copies included.
#include "app/state/canvas/array_copies.hpp"

#include <gtest/gtest.h>

#include <tuple>
#include <utility>
#include <vector>

#include "app/state/core/app.hpp"
#include "app/state/state_support.hpp"

namespace tavelo::app {
namespace canvas {
namespace {

using geom::Pt;

// Offsets are in tenths of a millimetre, so {200, 0} stands for 20 mm, and skipped lists copy
// indexes counted from 0, the object's own place. All arrays built here get the id 900, so a test
// that needs to tell two arrays apart must change it.
design::ArrayRec array_of(std::vector<ObjectId> members, std::vector<design::CopyOffset> offsets,
                          std::vector<std::uint64_t> skipped = {}) {
  design::ArrayRec a;
  a.id = ObjectId{900};
  a.members = std::move(members);
  a.offsets = std::move(offsets);
  a.skipped = std::move(skipped);
  return a;
}

using Entries = std::vector<std::pair<ObjectId, Pt>>;

TEST(WithCopies, OneEntryPerSewnCopyInMillimetres) {
  const ObjectId a{1}, b{2}, loose{3};
  // Skipping copy 2 leaves 0, 1 and 3 for both members: 0, 100 and 300 tenths become 0, 10 and 30
  // mm.
  const std::vector<design::ArrayRec> arrays{
      array_of({a, b}, {{0, 0}, {100, 0}, {200, 0}, {300, 0}}, {2}),
  };
  struct Case {
    const char* what;
    std::vector<ObjectId> ids;
    Entries want;
  };
  // The result follows the ids asked for, not the array's members: asking for a alone brings no
  // entries for b. An id in no array still gives one entry, so the caller needs no separate case
  // for loose objects.
  const Case cases[] = {
      {"no array: the object alone at (0, 0)", {loose}, {{loose, {0, 0}}}},
      {"copies 0..3 with 2 skipped", {a}, {{a, {0, 0}}, {a, {10, 0}}, {a, {30, 0}}}},
      {"the ids' order, then the copies'", {loose, b}, {{loose, {0, 0}}, {b, {0, 0}}, {b, {10, 0}}, {b, {30, 0}}}},
      {"nothing asked", {}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(with_copies(arrays, c.ids), c.want) << c.what;
}

TEST(WithCopies, OffsetsAreTenthsAndCopyZeroStaysPut) {
  const ObjectId a{1};
  // Copy 0 is the objects' own place even if its stored offset says otherwise; a copy
  // past the offsets list sits at (0, 0); the first array that lists the id counts.
  const std::vector<design::ArrayRec> arrays{
      array_of({a}, {{7, 7}, {25, -10}}),
      array_of({a}, {{0, 0}, {500, 500}}),
  };
  // The stored {7, 7} is ignored for copy 0, and {25, -10} tenths become (2.5, -1.0). Had the
  // second array counted too, an entry at (50, 50) would follow.
  EXPECT_EQ(with_copies(arrays, std::vector{a}), (Entries{{a, {0, 0}}, {a, {2.5, -1.0}}}));
  const std::vector<design::ArrayRec> empty_offsets{array_of({a}, {})};
  EXPECT_EQ(with_copies(empty_offsets, std::vector{a}), (Entries{{a, {0, 0}}}))
      << "an array without offsets still has its objects";
}

struct CopyAt : ::testing::Test, state_test::StateTest {
  CopyAt() {
    // Start from an empty design, so that the two squares are all there is to hit and arrays[0] is
    // the array made below.
    app.front.design.objects.clear();
    app.front.design.arrays.clear();
    member = add(state_test::square(0, 0, 10));
    other = add(state_test::square(0, 40, 10));
    // The member covers 0 to 10 mm in x and y, so its copies start at x 20, 40 and 60. The other
    // square stays out of the array, to prove that membership is checked and not just what lies
    // under the point.
    app.front.design.arrays.push_back(array_of({member}, {{0, 0}, {200, 0}, {400, 0}, {600, 0}}, {2}));
  }
  ObjectId member, other;
};

TEST_F(CopyAt, FindsTheCopyUnderThePoint) {
  using Hit = std::optional<std::tuple<ObjectId, std::size_t, ObjectId>>;
  const ObjectId array = app.front.design.arrays[0].id;
  struct Case {
    const char* what;
    Pt p;
    Hit want;
  };
  // The point is tested after the copy's offset is taken off: (25, 5) less 20 mm is (5, 5), inside
  // the member, while (25, 45) becomes (5, 45), which is in the other square and so no hit. (30.4,
  // 5) becomes (10.4, 5), 0.4 past the edge and within the 0.5 allowed.
  const Case cases[] = {
      {"copy 1 at +20 mm", {25, 5}, Hit{{array, 1, member}}},
      {"copy 3 at +60 mm", {65, 5}, Hit{{array, 3, member}}},
      {"copy 2 is skipped, yet can be picked to sew it again", {45, 5}, Hit{{array, 2, member}}},
      {"past the last copy", {85, 5}, std::nullopt},
      {"an object outside the array lies under the moved-back point", {25, 45}, std::nullopt},
      {"copy 0 is the object itself", {5, 5}, std::nullopt},
      {"beside every copy", {25, 25}, std::nullopt},
      {"an object in no array", {5, 45}, std::nullopt},
      {"within the tolerance of copy 1's edge", {30.4, 5}, Hit{{array, 1, member}}},
  };
  for (const Case& c : cases) EXPECT_EQ(copy_at(app, c.p, 0.5), c.want) << c.what;
}

TEST_F(CopyAt, HiddenMembersAndTheTopmostMember) {
  const ObjectId array = app.front.design.arrays[0].id;
  // This square spans 2 to 6 mm, so (24, 4) moved back by 20 mm is (4, 4), inside both members.
  const ObjectId above = add(state_test::square(2, 2, 4));
  app.front.design.arrays[0].members.push_back(above);
  EXPECT_EQ(copy_at(app, {24, 4}, 0.1), (std::tuple{array, std::size_t{1}, above})) << "the later member is on top";
  // Hiding the upper member must let the hit fall through to the one beneath, not block it.
  app.front.design.get(above)->visible = false;
  EXPECT_EQ(copy_at(app, {24, 4}, 0.1), (std::tuple{array, std::size_t{1}, member})) << "a hidden member is not hit";
}

}  // namespace
}  // namespace canvas
}  // namespace tavelo::app
