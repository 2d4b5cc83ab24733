// The areas' records in the core's slots: one record per type and tag, the same one on
// every later reach, carried by a move, and destroyed as its own type.
#include "app/state/core/slots.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using tavelo::app::Slots;

struct Counted {
  static inline int alive = 0;
  std::string text;
  Counted() { ++alive; }
  Counted(const Counted&) = delete;
  ~Counted() { --alive; }
};

struct Second {};

TEST(Slots, KeepsOneRecordPerTypeAndTag) {
  Slots slots;
  slots.get<std::vector<int>>().push_back(4);
  slots.get<std::vector<int>, Second>().push_back(9);
  slots.get<std::vector<int>>().push_back(5);

  EXPECT_EQ(slots.get<std::vector<int>>(), (std::vector<int>{4, 5}));
  EXPECT_EQ((slots.get<std::vector<int>, Second>()), std::vector<int>{9});
  // A record is value-initialised on first reach.
  EXPECT_EQ(slots.get<int>(), 0);
  EXPECT_EQ(&slots.get<std::vector<int>>(), &slots.get<std::vector<int>>());
}

TEST(Slots, AMoveCarriesTheRecordsAndTheLastOwnerDestroysThem) {
  Counted::alive = 0;
  {
    Slots first;
    first.get<Counted>().text = "kept";
    const Counted* where = &first.get<Counted>();
    Slots second = std::move(first);
    EXPECT_EQ(&second.get<Counted>(), where);
    EXPECT_EQ(second.get<Counted>().text, "kept");
    EXPECT_EQ(Counted::alive, 1);

    Slots third;
    third.get<Counted>();
    EXPECT_EQ(Counted::alive, 2);
    third = std::move(second);  // the record `third` held goes, the moved one stays
    EXPECT_EQ(Counted::alive, 1);
    EXPECT_EQ(third.get<Counted>().text, "kept");
  }
  EXPECT_EQ(Counted::alive, 0);
}

}  // namespace
