// The capture of the last frame's tree on real widgets, its flattening into controls with
// their layers and cleaned names, and the JSON form agents read.
#include "zorl/workflow/tree.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "zorl/core/json.hpp"
#include "zorl/gui/combo.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/gui/layers.hpp"
#include "zorl/ui/row_controls.hpp"
#include "zorl/ui/widgets.hpp"

namespace zorl::workflow::tree {
namespace {

using gui::AccessNode;
using gui::AccessTree;
using gui::Region;
using gui::Role;
using gui::WidgetId;

const Control* named(const std::vector<Control>& all, std::string_view name, std::optional<Role> role = {}) {
  for (const Control& c : all) {
    if (c.name == name && (!role || c.role == *role)) return &c;
  }
  return nullptr;
}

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
AccessNode node(std::uint64_t id, Role role, std::string label = {}, std::string value = {}) {
  AccessNode n;
  n.id = WidgetId::from_value(id);
  n.role = role;
  n.label = std::move(label);
  n.value = std::move(value);
  return n;
}

AccessTree hand_tree() {
  const auto id = [](std::uint64_t v) { return WidgetId::from_value(v); };
  AccessTree t;
  t.root = id(1);
  AccessNode root = node(1, Role::Window);
  root.children = {id(2), id(9), id(5)};  // 9 is no node: skipped
  AccessNode group = node(2, Role::Group, " Settings ");
  group.children = {id(3), id(4)};
  AccessNode combo = node(3, Role::ComboBox, "", "  Satin  ");
  AccessNode input = node(4, Role::TextInput, "", "hello");
  AccessNode dialog = node(5, Role::Dialog, "Export");
  dialog.children = {id(6)};
  AccessNode menu = node(6, Role::Menu);
  menu.children = {id(7)};
  AccessNode item = node(7, Role::MenuItem, "Copy", "Ctrl+C");
  item.toggled = gui::Toggled::Mixed;
  AccessNode stray = node(8, Role::Button, "Unreached");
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
  AccessTree t = hand_tree();
  // No root among the nodes: the walk starts at the focused node.
  t.root = WidgetId::from_value(99);
  t.focus = WidgetId::from_value(5);
  std::vector<Control> all = controls(t);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].id, 5u);
  EXPECT_EQ(all[0].layer, 1);
  // Neither: nothing.
  t.focus.reset();
  EXPECT_TRUE(controls(t).empty());
  // A child that names an ancestor lists each node once rather than looping.
  t = hand_tree();
  t.nodes[6].children = {WidgetId::from_value(1)};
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

// A window with an icon button, a combo and a text field without labels; with a dialog
// holding a "Save" button and a menu open inside it on request.
struct Screen {
  bool dialog = false;
  std::string typed = "hello";
  void operator()(Region& root) {
    gui::Context& ctx = root.ctx();
    auto column = root.child_at({{0, 0}, {300, 600}}, gui::Layout::down());
    ui::widgets::secondary_button(*column, " \xee\x80\x80   Save as ");
    ui::widgets::secondary_button(*column, "Save");
    gui::Combo combo;
    combo.id = WidgetId::named("stitch_kind");
    combo.shown = "Satin";
    gui::combo(*column, combo, [](gui::ComboList& list) { list.option("Satin", true); });
    ui::fields::text_field(*column, typed, "");
    if (!dialog) return;
    gui::modal(ctx, WidgetId::named("test_dialog"), {0, 0, 0, 100}, [&](Region& in) {
      const gui::Response save = ui::widgets::secondary_button(in, "Save");
      gui::open_popup(ctx, WidgetId::named("test_menu"));
      gui::popup_below(ctx, WidgetId::named("test_menu"), save, [](Region& menu) {
        ui::widgets::secondary_button(menu, "Copy");
      });
    });
  }
};

TEST(TreeCapture, EmptyBeforeTheFirstFrameThenTheLastFramesControls) {
  gui::FrameDriver d;
  d.ctx().set_accessibility(false);
  const TreeCapture capture = TreeCapture::install(d.ctx());
  EXPECT_TRUE(d.ctx().accessibility());  // installing turns the tree on
  EXPECT_FALSE(capture.has_tree());
  EXPECT_TRUE(capture.controls().empty());

  Screen screen;
  d.frame([&](Region& r) { screen(r); });
  // A second install shares the slot the first made.
  const TreeCapture again = TreeCapture::install(d.ctx());
  ASSERT_TRUE(again.has_tree());
  const std::vector<Control> all = again.controls();
  EXPECT_EQ(all, capture.controls());
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.front().role, Role::Window);

  const Control* save_as = named(all, "Save as");
  ASSERT_NE(save_as, nullptr);
  EXPECT_EQ(save_as->role, Role::Button);
  EXPECT_TRUE(save_as->clickable);
  ASSERT_TRUE(save_as->bounds.has_value());
  EXPECT_GT((*save_as->bounds)[2], (*save_as->bounds)[0]);

  const Control* combo = named(all, "Satin", Role::ComboBox);
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->value, "Satin");
  EXPECT_EQ(combo->id, WidgetId::named("stitch_kind").value());

  const Control* field = nullptr;
  for (const Control& c : all) {
    if (c.role == Role::TextInput) field = &c;
  }
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->name, "");
  EXPECT_EQ(field->value, "hello");
  for (const Control& c : all) EXPECT_EQ(c.layer, 0) << c.name;

  // The next frame replaces what was kept: the text changed.
  screen.typed = "  two   words ";
  d.frame([&](Region& r) { screen(r); });
  bool found = false;
  for (const Control& c : capture.controls()) found = found || (c.role == Role::TextInput && c.value == "two words");
  EXPECT_TRUE(found);

  // A frame ended with the tree off keeps the last tree.
  const std::vector<Control> kept = capture.controls();
  d.ctx().set_accessibility(false);
  screen.typed = "gone";
  d.frame([&](Region& r) { screen(r); });
  EXPECT_EQ(capture.controls(), kept);
}

TEST(TreeCapture, ControlsInsideADialogAndItsMenuSitOnTheirLayers) {
  gui::FrameDriver d;
  const TreeCapture capture = TreeCapture::install(d.ctx());
  Screen screen;
  screen.dialog = true;
  d.frames(2, [&](Region& r) { screen(r); });
  const std::vector<Control> all = capture.controls();

  std::vector<std::uint8_t> saves;
  for (const Control& c : all) {
    if (c.name == "Save" && c.role == Role::Button) saves.push_back(c.layer);
  }
  EXPECT_EQ(saves, (std::vector<std::uint8_t>{0, 1}));  // the window's, then the dialog's
  const Control* dialog = nullptr;
  for (const Control& c : all) {
    if (c.role == Role::Dialog) dialog = &c;
  }
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->layer, 1);
  const Control* copy = named(all, "Copy");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->layer, 2);
  EXPECT_EQ(named(all, "Save as")->layer, 0);
}

}  // namespace
}  // namespace zorl::workflow::tree
