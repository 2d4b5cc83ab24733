/*
 * Checks how stored preferences become canvas navigation settings. A test puts entries in a Values
 * map by id, passes it with a set of defaults to Navigation::from_values, and compares the
 * returned Navigation field by field. An entry that is missing, of the wrong type or not
 * recognised leaves its own field at the default.
 */
#include "zorl/canvas/navigation.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace navigation_test {

namespace {

using zorl::canvas::nav::Navigation;
using zorl::product::prefs::Value;
using zorl::product::prefs::Values;

Values stored(const std::string& id, Value v) {
  Values values;
  values.values.emplace(id, std::move(v));
  return values;
}

// Comparing the fields one at a time makes a failure name the field that differs, while why tells
// which case it came from.
void expect_nav(const Navigation& got, const Navigation& want, const std::string& why) {
  EXPECT_EQ(got.zoom_speed, want.zoom_speed) << why;
  EXPECT_EQ(got.wheel_pans, want.wheel_pans) << why;
  EXPECT_EQ(got.zoom_up_in, want.zoom_up_in) << why;
  EXPECT_EQ(got.command_zooms, want.command_zooms) << why;
}

TEST(Navigation, ReadsEachPreferenceOrKeepsTheDefault) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double inf = std::numeric_limits<double>::infinity();
  const Navigation plain{};
  // Defaults that differ from every value a recognised entry gives, so a kept default shows.
  const Navigation odd{1.5, true, false, false};
  // Takes its Navigation by value, so plain and odd stay untouched and a row states only the field
  // it expects to change.
  auto with = [](Navigation n, auto change) {
    change(n);
    return n;
  };
  struct Case {
    const char* name;
    Values values;
    Navigation defaults;
    Navigation expected;
  };
  // Text must match exactly, so "Pan" is not "pan". A positive finite speed is clamped to 0.25 to
  // 4, whether stored as a whole number or a fraction. Zero and negative speeds are not raised to
  // 0.25 but give way to the default, as do NaN, infinity, text and booleans.
  const std::vector<Case> cases = {
      {"nothing stored", {}, plain, plain},
      {"nothing stored, other defaults", {}, odd, odd},
      {"the wheel pans", stored("navigation.wheel", std::string("pan")), plain,
       with(plain, [](Navigation& n) { n.wheel_pans = true; })},
      {"the wheel zooms", stored("navigation.wheel", std::string("zoom")), odd,
       with(odd, [](Navigation& n) { n.wheel_pans = false; })},
      {"Pan with a capital", stored("navigation.wheel", std::string("Pan")), plain, plain},
      {"a wheel that is no text", stored("navigation.wheel", true), plain, plain},
      {"up zooms out", stored("navigation.zoom_direction", std::string("up_out")), plain,
       with(plain, [](Navigation& n) { n.zoom_up_in = false; })},
      {"up zooms in", stored("navigation.zoom_direction", std::string("up_in")), odd,
       with(odd, [](Navigation& n) { n.zoom_up_in = true; })},
      {"an unknown direction", stored("navigation.zoom_direction", std::string("down_in")), odd, odd},
      {"speed 10 is held at 4", stored("navigation.zoom_speed", std::int64_t{10}), plain,
       with(plain, [](Navigation& n) { n.zoom_speed = 4.0; })},
      {"speed 0.1 is raised to 0.25", stored("navigation.zoom_speed", 0.1), plain,
       with(plain, [](Navigation& n) { n.zoom_speed = 0.25; })},
      {"speed 2.5", stored("navigation.zoom_speed", 2.5), plain, with(plain, [](Navigation& n) { n.zoom_speed = 2.5; })},
      {"a whole speed", stored("navigation.zoom_speed", std::int64_t{3}), odd,
       with(odd, [](Navigation& n) { n.zoom_speed = 3.0; })},
      {"speed 0", stored("navigation.zoom_speed", std::int64_t{0}), plain, plain},
      {"speed 0.0", stored("navigation.zoom_speed", 0.0), odd, odd},
      {"a negative speed", stored("navigation.zoom_speed", -2.0), plain, plain},
      {"a NaN speed", stored("navigation.zoom_speed", nan), plain, plain},
      {"an infinite speed", stored("navigation.zoom_speed", inf), odd, odd},
      {"a speed in words", stored("navigation.zoom_speed", std::string("fast")), plain, plain},
      {"a speed that is a boolean", stored("navigation.zoom_speed", true), plain, plain},
  };
  for (const Case& k : cases) expect_nav(Navigation::from_values(k.values, k.defaults), k.expected, k.name);
}

TEST(Navigation, ReadsEveryEntryTogetherAndCopiesTheCommandRule) {
  Values values;
  values.values.emplace("navigation.wheel", std::string("pan"));
  values.values.emplace("navigation.zoom_direction", std::string("up_out"));
  values.values.emplace("navigation.zoom_speed", 0.5);
  values.values.emplace("navigation.command_zooms", false);  // no preference: never read
  // The stored command entry is false, so with a default of true, reading it would show as a
  // changed field. The speed of 0.5 lies inside the limits and comes through as it is.
  for (const bool command_zooms : {true, false}) {
    Navigation defaults;
    defaults.command_zooms = command_zooms;
    const Navigation nav = Navigation::from_values(values, defaults);
    expect_nav(nav, Navigation{0.5, true, false, command_zooms}, command_zooms ? "command zooms" : "command pans");
  }
}

}  // namespace

}  // namespace navigation_test
