#include "autodigitize/build/made.hpp"

#include <gtest/gtest.h>

namespace tavelo::autodigitize {
namespace {

TEST(ThreadIndex, MatchesColourCodeAndNameButNotBrandOrNeedle) {
  design::Design d = design::Design::make_default();
  d.threads = {design::Thread{"Red", Rgb{200, 0, 0}, "1001", "Acme", 0}};
  struct Case {
    design::Thread thread;
    std::size_t index;
    std::size_t count;
  };
  const Case cases[] = {
      {{"Red", Rgb{200, 0, 0}, "1001", "Other", 4}, 0, 1},  // brand and needle differ: found
      {{"Red", Rgb{200, 0, 1}, "1001", "Acme", 0}, 1, 2},   // colour differs: appended
      {{"Red", Rgb{200, 0, 0}, "1002", "Acme", 0}, 2, 3},   // code differs
      {{"Rot", Rgb{200, 0, 0}, "1001", "Acme", 0}, 3, 4},   // name differs
      {{"Red", Rgb{200, 0, 1}, "1001", "Zed", 7}, 1, 4},    // the first appended one again
  };
  for (const Case& c : cases) {
    EXPECT_EQ(thread_index(d, c.thread).value, c.index) << c.thread.name;
    EXPECT_EQ(d.threads.size(), c.count);
  }
  EXPECT_EQ(d.threads[1].brand, "Acme");  // appended as a full copy
}

TEST(NewObject, LeavesTheListAsItWasAndUsesUpTheId) {
  design::Design d = design::Design::make_default();
  d.add(design::Path{{design::Node::corner({0, 0}), design::Node::corner({1, 0})}, false},
        design::params::Style::Run, ThreadIndex{0});
  const auto before = d.objects;
  const ObjectId next = d.next_id;
  const design::EmbObject a = new_object(d, design::Area{}, design::params::Style::Tatami, ThreadIndex{2});
  const design::EmbObject b = new_object(d, design::Area{}, design::params::Style::Tatami, ThreadIndex{2});
  EXPECT_EQ(d.objects, before);
  EXPECT_EQ(a.id, next);
  EXPECT_EQ(b.id.value, next.value + 1);
  EXPECT_EQ(d.next_id.value, next.value + 2);
  EXPECT_EQ(a.color.value, 2u);
  EXPECT_EQ(a.params.underlay, design::params::Params::for_style(design::params::Style::Tatami).underlay);
}

}  // namespace
}  // namespace tavelo::autodigitize
