// The flattening of a frame's tree into controls with their layers and cleaned names, the
// JSON form agents read, and the lookups by name.
#include "zorl/workflow/tree.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "zorl/core/json.hpp"

namespace zorl::workflow::tree {
namespace {

std::string compact(const Value& v) { return core::json::write(v, core::json::Layout::Compact); }

TEST(Plain, DropsIconGlyphsAndFoldsUnicodeWhiteSpace) {
  struct Case {
    std::string_view in;
    std::string_view want;
  };
  const Case cases[] = {
      {"", ""},
      {"Save", "Save"},
      {"   ", ""},
      {" \xee\x80\x80   Save   as ", "Save as"},                  // U+E000, the area's first
      {"\xef\xa3\xbfOpen", "Open"},                               // U+F8FF, its last
      {"\xee\x9f\xbfx", "x"},                                         // U+E7FF, inside it
      {"\xed\x9f\xbfx", "\xed\x9f\xbfx"},                         // U+D7FF lies before it
      {"\xef\xa4\x80x", "\xef\xa4\x80x"},                         // U+F900 lies past it
      {"a\tb\nc\r\nd", "a b c d"},
      {"a\xc2\xa0" "b", "a b"},                                   // no-break space
      {"a\xe2\x80\x83\xe3\x80\x80" "b", "a b"},                   // em space, ideographic space
      {"a\xe2\x80\xa8" "b", "a b"},                               // line separator
      {"a\xe2\x80\x8b" "b", "a\xe2\x80\x8b" "b"},                 // zero width space is not white space
      {"\xee\x80\x81 \xee\x80\x82", ""},                          // glyphs and a blank only
      {"x\xee\x80\x80y", "xy"},                                   // a glyph between letters joins them
      {"caf\xc3\xa9  au  lait", "caf\xc3\xa9 au lait"},
      {"a\xff b", "a\xff b"},                                     // a stray byte is kept for the writer
  };
  for (const Case& c : cases) EXPECT_EQ(plain(c.in), c.want) << c.in;
}

// A hand-made tree: shows the walk's order, the skipped ids and where the names come from.
Node node(std::uint64_t id, Role role, std::string label = {}, std::string value = {}) {
  Node n;
  n.id = id;
  n.role = role;
  n.label = std::move(label);
  n.value = std::move(value);
  return n;
}

Tree hand_tree() {
  const auto id = [](std::uint64_t v) { return v; };
  Tree t;
  t.root = id(1);
  Node root = node(1, Role::Window);
  root.children = {id(2), id(9), id(5)};  // 9 is no node: skipped
  Node group = node(2, Role::Group, " Settings ");
  group.children = {id(3), id(4)};
  Node combo = node(3, Role::ComboBox, "", "  Satin  ");
  Node input = node(4, Role::TextInput, "", "hello");
  Node dialog = node(5, Role::Dialog, "Export");
  dialog.children = {id(6)};
  Node menu = node(6, Role::Menu);
  menu.children = {id(7)};
  Node item = node(7, Role::MenuItem, "Copy", "Ctrl+C");
  item.toggled = Toggle::Mixed;
  Node stray = node(8, Role::Button, "Unreached");
  t.nodes = {root, group, combo, input, dialog, menu, item, stray};
  return t;
}

TEST(Controls, PreOrderWithLayersNamesAndSkippedIds) {
  const std::vector<Control> all = controls(hand_tree());
  struct Want {
    std::uint64_t id;
    std::string_view name;
    std::optional<std::string> value;
    std::uint8_t layer;
  };
  const Want want[] = {
      {1, "", std::nullopt, 0},        {2, "Settings", std::nullopt, 0}, {3, "Satin", "Satin", 0},
      {4, "", "hello", 0},             {5, "Export", std::nullopt, 1},   {6, "", std::nullopt, 2},
      {7, "Copy", "Ctrl+C", 2},
  };
  ASSERT_EQ(all.size(), std::size(want));
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i].id, want[i].id) << i;
    EXPECT_EQ(all[i].name, want[i].name) << i;
    EXPECT_EQ(all[i].value, want[i].value) << i;
    EXPECT_EQ(all[i].layer, want[i].layer) << i;
  }
  EXPECT_EQ(all[6].toggled, true);  // a mixed state counts as on
  EXPECT_EQ(all[3].toggled, std::nullopt);
}

TEST(Controls, StartPointsAndDamagedTrees) {
  Tree t = hand_tree();
  // No root among the nodes: the walk starts at the focused node.
  t.root = 99;
  t.focus = 5;
  std::vector<Control> all = controls(t);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].id, 5u);
  EXPECT_EQ(all[0].layer, 1);
  // Neither: nothing.
  t.focus.reset();
  EXPECT_TRUE(controls(t).empty());
  // A child that names an ancestor lists each node once rather than looping.
  t = hand_tree();
  t.nodes[6].children = {1};
  EXPECT_EQ(controls(t).size(), 7u);
  // A label's name may come from its value; a button's never does.
  t = hand_tree();
  t.nodes[3].role = Role::Label;
  EXPECT_EQ(controls(t)[3].name, "hello");
  t.nodes[3].role = Role::Button;
  EXPECT_EQ(controls(t)[3].name, "");
}

TEST(ControlJson, NineSortedMembersWithNullsForWhatIsAbsent) {
  Control bare;
  bare.role = Role::Image;
  bare.disabled = true;
  EXPECT_EQ(compact(bare.to_json()),
            R"({"bounds":null,"clickable":false,"enabled":false,"layer":0,"name":"","number":null,)"
            R"("role":"Image","toggled":null,"value":null})");

  Control full;
  full.role = Role::Slider;
  full.name = "Width";
  full.value = "2.5 mm";
  full.number = 2.5;
  full.bounds = std::array<float, 4>{0.1f, 10, 120.5f, 30};
  full.clickable = true;
  full.toggled = false;
  full.layer = 2;
  const Value j = full.to_json();
  EXPECT_EQ(compact(j),
            R"({"bounds":[0.10000000149011612,10.0,120.5,30.0],"clickable":true,"enabled":true,"layer":2,)"
            R"("name":"Width","number":2.5,"role":"Slider","toggled":false,"value":"2.5 mm"})");
  // The 32-bit bound comes back exactly.
  EXPECT_EQ(static_cast<float>(j["bounds"][0].get<double>()), 0.1f);

  for (const double odd : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()}) {
    full.number = odd;
    EXPECT_TRUE(full.to_json()["number"].is_null()) << odd;
  }
}

}  // namespace
}  // namespace zorl::workflow::tree
