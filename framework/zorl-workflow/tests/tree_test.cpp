// The flattening of a frame's tree into controls with their layers and cleaned names, the
// JSON form agents read, and the lookups by name.
#include "zorl/workflow/tree.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "zorl/core/json.hpp"

namespace zorl::workflow::tree {
namespace {

// Comparing the written text, not the parsed value, lets a test check member order and number
// forms as well.
std::string compact(const Value& v) { return core::json::write(v, core::json::Layout::Compact); }

TEST(Plain, DropsIconGlyphsAndFoldsUnicodeWhiteSpace) {
  struct Case {
    std::string_view in;
    std::string_view want;
  };
  // Some literals are split before a "b" because a hex escape takes in every hex digit that
  // follows: "\xa0b" would be read as one escape, not as a byte and a letter. In the fourth row
  // the glyph stands between blanks, and its removal must not leave a double or a leading blank.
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
  // Bounds, children, the toggle state and the flags keep their defaults here; callers set them on
  // the returned node.
  Node n;
  n.id = id;
  n.role = role;
  n.label = std::move(label);
  n.value = std::move(value);
  return n;
}

// Eight nodes that give seven controls: node 8 is in the list of nodes, but no node names it as a
// child, so the walk from the root does not reach it. The dialog raises the layer to 1 and the
// menu inside it to 2.
Tree hand_tree() {
  const auto id = [](std::uint64_t v) { return v; };
  Tree t;
  t.root = id(1);
  Node root = node(1, Role::Window);
  root.children = {id(2), id(9), id(5)};  // 9 is no node: skipped
  Node group = node(2, Role::Group, " Settings ");
  group.children = {id(3), id(4)};
  // With no label, the combo box is expected to take its name from its value, cleaned to "Satin".
  // The text input below has a value too but must stay nameless, so that typed text does not pass
  // for a name.
  Node combo = node(3, Role::ComboBox, "", "  Satin  ");
  Node input = node(4, Role::TextInput, "", "hello");
  Node dialog = node(5, Role::Dialog, "Export");
  dialog.children = {id(6)};
  Node menu = node(6, Role::Menu);
  menu.children = {id(7)};
  Node item = node(7, Role::MenuItem, "Copy", "Ctrl+C");
  item.toggled = Toggle::Mixed;
  Node stray = node(8, Role::Button, "Unreached");
  // Keep this order: node n sits at index n - 1, and the test of damaged trees changes nodes by
  // index, such as nodes[3] for node 4.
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
  // Stops the test on a wrong count, since the loop below would otherwise read past the end of the
  // expected rows.
  ASSERT_EQ(all.size(), std::size(want));
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i].id, want[i].id) << i;
    EXPECT_EQ(all[i].name, want[i].name) << i;
    EXPECT_EQ(all[i].value, want[i].value) << i;
    EXPECT_EQ(all[i].layer, want[i].layer) << i;
  }
  EXPECT_EQ(all[6].toggled, true);  // a mixed state counts as on
  // Control 4 has no toggle state, and that must stay distinct from a state that is off.
  EXPECT_EQ(all[3].toggled, std::nullopt);
}

TEST(Controls, StartPointsAndDamagedTrees) {
  Tree t = hand_tree();
  // No root among the nodes: the walk starts at the focused node.
  t.root = 99;
  // The walk from the dialog covers 5, 6 and 7 only. Its parent and siblings are left out.
  t.focus = 5;
  std::vector<Control> all = controls(t);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].id, 5u);
  // The start node's own role counts: a dialog is on layer 1 even when no window was walked above
  // it.
  EXPECT_EQ(all[0].layer, 1);
  // Neither: nothing.
  t.focus.reset();
  EXPECT_TRUE(controls(t).empty());
  // A child that names an ancestor lists each node once rather than looping.
  t = hand_tree();
  // Node 7 now points back to the root, closing the ring 1, 5, 6, 7. The count stays at the seven
  // nodes reached before.
  t.nodes[6].children = {1};
  EXPECT_EQ(controls(t).size(), 7u);
  // A label's name may come from its value; a button's never does.
  t = hand_tree();
  // Index 3 is node 4 both among the nodes and in the controls, because the walk meets nodes 1 to
  // 7 in the order of their ids. It has the value "hello" and no label, so only its role decides
  // the name.
  t.nodes[3].role = Role::Label;
  EXPECT_EQ(controls(t)[3].name, "hello");
  t.nodes[3].role = Role::Button;
  EXPECT_EQ(controls(t)[3].name, "");
}

// A window with a labelled button pair, a tiny button, a slider and its label, and a
// dialog holding a second "Save", a text field and a menu. The walk lists them as
// window 1..6, dialog 7..12.
enum : std::uint64_t {
  // The enumeration is unscoped with a 64-bit base, so its names serve as node ids and expected
  // results without a cast. The numbers also follow the walk's order; a new control in the middle
  // means renumbering those after it.
  window_id = 1,
  width_label = 2,
  width_button = 3,
  window_save = 4,
  tiny_open = 5,
  density_slider = 6,
  density_label = 7,
  dialog_id = 8,
  dialog_save = 9,
  file_field = 10,
  menu_id = 11,
  open_recent = 12,
};

// Takes a corner and a size but returns two corners: box(10, 70, 0.5, 20) gives {10, 70, 10.5,
// 90}.
std::array<double, 4> box(double x, double y, double w, double h) { return {x, y, x + w, y + h}; }

// The names clash on purpose. "Save" exists on layers 0 and 1, "Width" and "Density" each name two
// controls on one layer, and "Open" is both the whole name of a button half a pixel wide and the
// beginning of a menu item. Both lookup tests build on this tree, so a change here can alter the
// expected result of many cases.
Tree twelve() {
  const auto at = [](Node n, std::array<double, 4> b, bool clickable = false) {
    n.bounds = b;
    n.clickable = clickable;
    return n;
  };
  Tree t;
  t.root = window_id;
  Node window = at(node(window_id, Role::Window), box(0, 0, 800, 600));
  // The order of the children is the order of the walk. The dialog comes last, which puts its
  // field after all of the window's controls.
  window.children = {width_label, width_button, window_save, tiny_open, density_slider, density_label, dialog_id};
  Node dialog = at(node(dialog_id, Role::Dialog, "Saving"), box(200, 100, 400, 300));
  dialog.children = {dialog_save, file_field, menu_id};
  Node menu = at(node(menu_id, Role::Menu), box(220, 140, 120, 60));
  menu.children = {open_recent};
  t.nodes = {
      window,
      at(node(width_label, Role::Label, "Width"), box(10, 10, 40, 20)),
      at(node(width_button, Role::Button, " Width "), box(60, 10, 40, 20), true),
      at(node(window_save, Role::Button, "Save"), box(10, 40, 60, 20), true),
      at(node(tiny_open, Role::Button, "Open"), box(10, 70, 0.5, 20), true),
      at(node(density_slider, Role::Slider, "Density", "4.0"), box(10, 100, 200, 20)),
      at(node(density_label, Role::Label, "Density"), box(10, 130, 60, 20)),
      dialog,
      at(node(dialog_save, Role::Button, "\xee\x80\x80 Save"), box(220, 110, 60, 20), true),
      at(node(file_field, Role::TextInput, "", "a.tavel"), box(220, 200, 200, 20)),
      menu,
      at(node(open_recent, Role::MenuItem, "Open recent"), box(220, 140, 120, 20), true),
  };
  return t;
}

using Change = void (*)(Tree&);

// Throws for an unknown id, so a mistyped case fails loudly instead of leaving the tree unchanged.
// The reference points into the tree's nodes and holds only while that vector is not resized.
Node& node_of(Tree& t, std::uint64_t id) {
  for (Node& n : t.nodes) {
    if (n.id == id) return n;
  }
  throw std::logic_error("no such node");
}

// The cases fix a sequence of narrowing. Controls that are disabled, without bounds or too small
// drop out first; whole names go before beginnings; then the top layer counts, then clickability,
// and nth picks from what is left. So "Save" with nth 2 finds nothing: the window's button has
// already gone when the counting starts.
TEST(Find, PicksByNameLayerClickabilityAndCount) {
  struct Case {
    std::string_view what;
    std::string_view name;
    std::size_t nth;
    std::optional<std::uint64_t> want;
    // Null leaves the tree as it is. The lambdas in the table convert to this pointer only as long
    // as they capture nothing.
    Change change = nullptr;
  };
  const Case cases[] = {
      {"the dialog's button over the window's", "Save", 1, dialog_save},
      {"the name is cleaned before it is compared", " \xee\x80\x81  Save ", 1, dialog_save},
      {"names compare with case", "save", 1, std::nullopt},
      {"one candidate is left on the top layer", "Save", 2, std::nullopt},
      {"a disabled control is never found", "Save", 1, window_save,
       [](Tree& t) { node_of(t, dialog_save).disabled = true; }},
      {"nor one without bounds", "Save", 1, window_save, [](Tree& t) { node_of(t, dialog_save).bounds.reset(); }},
      {"nor one half a pixel high", "Save", 1, window_save,
       [](Tree& t) { node_of(t, dialog_save).bounds = box(220, 110, 60, 0.5); }},
      {"the clickable button over the label of its name", "Width", 1, width_button},
      {"nth 0 is taken as 1", "Width", 0, width_button},
      {"the label is no longer a candidate once a button is", "Width", 2, std::nullopt},
      {"clickable text when nothing else is clickable", "Width", 1, width_label,
       [](Tree& t) {
         // Both controls are now clickable text, the former button having kept its flag, so list
         // order decides and node 2 comes before node 3.
         node_of(t, width_label).clickable = true;
         node_of(t, width_button).role = Role::Label;
       }},
      {"a clickable button over clickable text", "Width", 1, width_button,
       [](Tree& t) { node_of(t, width_label).clickable = true; }},
      {"clickable text over text that is not", "Width", 1, width_button,
       [](Tree& t) { node_of(t, width_button).role = Role::Heading; }},
      {"with nothing clickable, the first in the list", "Density", 1, density_slider},
      {"and the second", "Density", 2, density_label},
      {"nth past the candidates", "Density", 3, std::nullopt},
      {"a name's beginning when none matches whole", "Wid", 1, width_button},
      {"the tiny exact match loses to a beginning on a menu", "Open", 1, open_recent},
      {"no beginning either", "Close", 1, std::nullopt},
      {"a beginning is looked for only without an exact match", "Sav", 1, dialog_save},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh tree, so that a change made for one does not reach the next.
    Tree t = twelve();
    if (c.change) c.change(t);
    const std::vector<Control> all = controls(t);
    // Holds after every change in the table: disabled controls and those without bounds are still
    // listed, and leaving them out is the work of find.
    ASSERT_EQ(all.size(), 12u) << c.what;
    const std::optional<Control> got = find(all, c.name, c.nth);
    EXPECT_EQ(got ? std::optional(got->id) : std::nullopt, c.want) << c.what;
    if (got) {
      // Compares the whole control, not just the id, with the entry it came from.
      EXPECT_EQ(*got, *std::ranges::find(all, got->id, &Control::id)) << c.what;
    }
  }
}

// The search runs forward through the flat list, across layers. From "Width" it passes nodes 4 and
// 5 and stops at the slider, 6. "Save" starts from the dialog's button, 9, and reaches the field
// 10; starting from the window's button, 4, it would have met the slider. Unlike find, it accepts
// a disabled field and does not take a beginning for a name.
TEST(FieldAfter, TheLabelsOwnFieldOrTheNextOneWhereverItLies) {
  struct Case {
    std::string_view what;
    std::string_view label;
    std::optional<std::uint64_t> want;
    Change change = nullptr;
  };
  const Case cases[] = {
      {"the next field, whatever its name", "Width", density_slider},
      {"a field named so is its own answer", "Density", density_slider},
      {"the label on the top layer names the dialog's field", "Save", file_field},
      {"the label is cleaned before it is compared", "  Width\t", density_slider},
      {"a field without bounds is passed over, into the dialog", "Width", file_field,
       [](Tree& t) { node_of(t, density_slider).bounds.reset(); }},
      {"a disabled field still counts", "Width", density_slider,
       [](Tree& t) { node_of(t, density_slider).disabled = true; }},
      {"a label that is disabled and tiny still counts", "Width", density_slider,
       [](Tree& t) {
         node_of(t, width_label).disabled = true;
         node_of(t, width_label).bounds = box(10, 10, 0, 0);
       }},
      {"a drop-down named so is read itself", "Mode", width_button,
       [](Tree& t) {
         node_of(t, width_button).role = Role::ComboBox;
         node_of(t, width_button).label = "Mode";
       }},
      {"no field after the label", "Open recent", std::nullopt},
      {"only a whole name is a label", "Wid", std::nullopt},
      {"no label", "Height", std::nullopt},
  };
  for (const Case& c : cases) {
    Tree t = twelve();
    if (c.change) c.change(t);
    // The list is a temporary that ends with this statement; the result stays usable because the
    // optional holds a control of its own.
    const std::optional<Control> got = field_after(controls(t), c.label);
    EXPECT_EQ(got ? std::optional(got->id) : std::nullopt, c.want) << c.what;
  }
}

TEST(Controls, TheTwelveNodeTreeInOrderWithItsLayers) {
  const std::vector<Control> all = controls(twelve());
  // Only id and layer are gathered, so a failure prints the walk as short pairs. Comparing whole
  // vectors checks length and order too.
  std::vector<std::pair<std::uint64_t, std::uint8_t>> got;
  for (const Control& c : all) got.emplace_back(c.id, c.layer);
  const std::vector<std::pair<std::uint64_t, std::uint8_t>> want = {
      {window_id, 0}, {width_label, 0}, {width_button, 0}, {window_save, 0}, {tiny_open, 0}, {density_slider, 0},
      {density_label, 0}, {dialog_id, 1}, {dialog_save, 1}, {file_field, 1}, {menu_id, 2}, {open_recent, 2}};
  EXPECT_EQ(got, want);
}

TEST(ControlJson, NineSortedMembersWithNullsForWhatIsAbsent) {
  // Optional members left unset must be written as null, not left out, so that a reader finds the
  // same nine keys for any control. The disabled flag is turned round: true here becomes
  // "enabled":false.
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
  // Bounds are 32-bit but are written as doubles: 0.1f widens to 0.10000000149011612, and whole
  // numbers keep a decimal, 10 becoming 10.0. Rounding to a neater 0.1 would change the expected
  // text.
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

  // JSON has no spelling for infinities or NaN, so such a number must turn into null, the same as
  // an absent one.
  for (const double odd : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()}) {
    full.number = odd;
    EXPECT_TRUE(full.to_json()["number"].is_null()) << odd;
  }
}

}  // namespace
}  // namespace zorl::workflow::tree
