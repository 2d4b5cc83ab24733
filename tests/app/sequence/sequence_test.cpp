// The left panel through the frame driver: a row dragged onto another, the row the list
// scrolls to for a selection made elsewhere, pictures painted only for rows in view,
// the block arrows, and Escape on the Checks page.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "../properties/panel_support.hpp"
#include "app/sequence/sequence.hpp"
#include "app/state/commands/command_table.hpp"
#include "zorl/ui/widgets.hpp"
#include "app/state/commands/key_dispatch.hpp"

namespace props_panel_test {
namespace {

using design::Node;
using design::params::Style;

class LeftPanel : public ::testing::Test, public Panel {
 protected:
  LeftPanel() {
    drawer = [this](gui::Region& ui, App& a) {
      if (run_keys) {
        window->host().refresh();
        keys(a, window->host());
      }
      if (with_field) {
        zorl::ui::fields::TextBox box;
        const gui::Response r = zorl::ui::widgets::text_box(ui, field_text, box);
        zorl::ui::widgets::name_with_text(ui, r, gui::Role::TextInput, "Some field", field_text);
      }
      sequence::left_panel(ui, a);
    };
    // The command table's chords for the key pass; the recording runner stands in for
    // its bodies, but Escape's command runs for real.
    commands::attach(app());
    app().run_command = [this](App& a, std::string_view id) {
      this->commands.emplace_back(id);
      if (id == "edit.escape") escape_key(a);
    };
    app().front.design.threads = {design::Thread::make("Green", {10, 200, 30}),
                                  design::Thread::make("Blue", {20, 40, 220})};
  }
  // Open run lines named "A", "B", ... on the given threads.
  void objects_on(std::vector<std::size_t> threads) {
    for (std::size_t i = 0; i < threads.size(); ++i) {
      const double y = 3.0 * static_cast<double>(i);
      const ObjectId id = app().front.design.add(design::Path{{Node::corner({0, y}), Node::corner({10, y + 1})}, false},
                                                 Style::Run, ThreadIndex{threads[i]});
      app().front.design.get(id)->name = i < 26 ? std::string(1, static_cast<char>('A' + i)) : "Row " + std::to_string(i);
    }
  }
  std::string order() {
    std::string out;
    for (const design::EmbObject& o : app().front.design.objects) out += o.name;
    return out;
  }
  // The row of the object with this name.
  const gui::AccessNode* row(std::string_view name) {
    for (const gui::AccessNode& n : driver.ctx().last_access_tree().nodes) {
      if (n.label == name && n.bounds && n.role == gui::Role::TreeItem) return &n;
    }
    return nullptr;
  }
  std::vector<const gui::AccessNode*> all(std::string_view label) {
    std::vector<const gui::AccessNode*> out;
    for (const gui::AccessNode& n : driver.ctx().last_access_tree().nodes) {
      if (n.label == label && n.bounds) out.push_back(&n);
    }
    return out;
  }
  void drag(gui::Vec2 from, gui::Vec2 to) {
    const auto ui = [&](gui::Region& root) { draw(root); };
    driver.move_to(from).frame(ui);
    driver.press().frame(ui);
    for (int i = 1; i <= 6; ++i) {
      const float f = static_cast<float>(i) / 6.0f;
      driver.move_to({from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f}).frame(ui);
    }
    driver.release().frame(ui);
    frames(2);
  }
  void tap(gui::Key key) {
    const auto ui = [&](gui::Region& root) { draw(root); };
    driver.key(key, true).frame(ui);
    driver.key(key, false).frame(ui);
  }

  bool run_keys = false;
  bool with_field = false;
  std::string field_text;
};

TEST_F(LeftPanel, DraggingARowReordersTheDesign) {
  struct Case {
    std::string from, onto;
    bool lower;
    std::string order;
  };
  const Case cases[] = {
      {"A", "C", true, "BCA"},   // onto the lower half of C's row
      {"C", "A", false, "CAB"},  // onto the upper half of A's row
  };
  for (const Case& c : cases) {
    app().front.design.objects.clear();
    objects_on({0, 0, 0});
    frames(3);
    clear_marks();
    const gui::AccessNode* from = row(c.from);
    const gui::AccessNode* onto = row(c.onto);
    ASSERT_NE(from, nullptr);
    ASSERT_NE(onto, nullptr);
    const gui::Rect target = *onto->bounds;
    const float y = c.lower ? target.max.y - 4.0f : target.min.y + 4.0f;
    drag(gui::centre_of(*from->bounds), {gui::centre_of(target).x, y});
    EXPECT_EQ(order(), c.order) << c.from << " onto " << c.onto;
    EXPECT_TRUE(marked());
    EXPECT_TRUE(app().front.selection.empty()) << "a drag selects nothing";
  }
}

TEST_F(LeftPanel, ASelectionMadeElsewhereScrollsItsRowIntoTheMiddle) {
  std::vector<std::size_t> threads(80, 0);
  objects_on(threads);
  frames(3);
  const float screen = driver.ctx().screen_rect().max.y;
  EXPECT_EQ(row("Row 70"), nullptr) << "far below the view at first, so not drawn";

  app().front.selection = {app().front.design.objects[70].id, app().front.design.objects[71].id};
  app().front.reveal_selection = true;
  frames(4);
  EXPECT_FALSE(app().front.reveal_selection) << "the list takes the request";
  const gui::Rect first = *row("Row 70")->bounds;
  EXPECT_GT(first.min.y, 0.25f * screen);
  EXPECT_LT(first.max.y, 0.75f * screen) << "the first selected row stands in the middle";
  EXPECT_FALSE(app().front.selection_from_list);
}

TEST_F(LeftPanel, PicturesOnlyForRowsInView) {
  std::vector<std::size_t> threads(80, 0);
  objects_on(threads);
  frames(2);
  const gui::FrameResult result = frame();
  // Each open run line's picture is one 1.8-point stroke in the thread's green.
  std::size_t strokes = 0;
  for (const gui::ClippedShape& s : result.shapes) {
    if (const auto* path = std::get_if<gui::shape::Path>(&s.shape)) {
      if (path->stroke.width == 1.8f && path->stroke.color == gui::Color{10, 200, 30, 255}) ++strokes;
    }
  }
  std::size_t in_view = 0;
  const float screen = driver.ctx().screen_rect().max.y;
  for (std::size_t i = 0; i < 80; ++i) {
    const gui::AccessNode* r = row(i < 26 ? std::string(1, static_cast<char>('A' + i)) : "Row " + std::to_string(i));
    if (r != nullptr && r->bounds->max.y > 0 && r->bounds->min.y < screen) ++in_view;
  }
  EXPECT_GT(strokes, 10u);
  EXPECT_LT(strokes, 80u);
  EXPECT_LE(strokes, in_view);
}

// Each row's picture is kept from frame to frame; after each change it is what a list
// drawn afresh paints, and a change to what it shows shows.
TEST_F(LeftPanel, APictureFollowsItsObjectAndItsPlace) {
  const auto pictures = [&] {
    std::vector<gui::shape::Path> out;
    for (const gui::ClippedShape& s : frame().shapes) {
      if (const auto* path = std::get_if<gui::shape::Path>(&s.shape)) {
        if (path->stroke.width == 1.8f) out.push_back(*path);
      }
    }
    return out;
  };
  struct Case {
    const char* what;
    std::function<void(design::Design&)> change;
  };
  const Case cases[] = {
      {"a point of B moved", [](design::Design& d) { d.objects[1].shape.node_lists_mut()[0].nodes->at(1).p = {4, 9}; }},
      {"B on the other thread", [](design::Design& d) { d.objects[1].color = ThreadIndex{1}; }},
      {"A deleted, the rows below moving up", [](design::Design& d) { d.objects.erase(d.objects.begin()); }},
      {"A and B swapped", [](design::Design& d) { std::swap(d.objects[0], d.objects[1]); }},
  };
  for (const Case& c : cases) {
    app().front.design.objects.clear();
    objects_on({0, 0, 0});
    app().front.design.objects[0].shape.node_lists_mut()[0].nodes->at(1).p = {2, 8};
    frames(2);
    const std::vector<gui::shape::Path> before = pictures();
    ASSERT_EQ(before.size(), 3u) << c.what;
    c.change(app().front.design);
    const std::vector<gui::shape::Path> after = pictures();
    EXPECT_NE(after, before) << c.what;
    driver.ctx().memory().remove_temp(gui::WidgetId::named("sequence thumbnails"));
    EXPECT_EQ(pictures(), after) << c.what;
  }
}

TEST_F(LeftPanel, BlockArrowsMoveWholeBlocks) {
  objects_on({0, 0, 1, 0});  // green, green, blue, green
  frames(3);
  const auto later = all("Sew this colour block later");
  const auto earlier = all("Sew this colour block earlier");
  ASSERT_EQ(later.size(), 3u);
  ASSERT_EQ(earlier.size(), 3u);
  EXPECT_TRUE(earlier[0]->disabled);
  EXPECT_FALSE(earlier[1]->disabled);
  EXPECT_TRUE(later[2]->disabled);
  EXPECT_FALSE(later[0]->disabled);
  clear_marks();
  click_at(gui::centre_of(*later[0]->bounds));
  EXPECT_EQ(order(), "CABD");
  EXPECT_TRUE(marked());
  EXPECT_EQ(all("Sew this colour block later").size(), 2u) << "blue, then three greens: two blocks";

  // A disabled arrow does nothing.
  clear_marks();
  click_at(gui::centre_of(*all("Sew this colour block earlier")[0]->bounds));
  EXPECT_EQ(order(), "CABD");
  EXPECT_FALSE(marked());

  // One colour: no arrows at all.
  app().front.design.objects.clear();
  objects_on({1, 1});
  frames(2);
  EXPECT_TRUE(all("Sew this colour block later").empty());
}

TEST_F(LeftPanel, EscapeOnChecksOnlyWhenTheKeyPassLeftItUnused) {
  objects_on({0, 0});
  run_keys = true;
  frames(2);
  click("Checks");
  ASSERT_EQ(app().left_tab, LeftTab::Checks);
  // The segment took the keyboard: the key pass runs no command for the press, and the
  // segment is no text field.
  tap(gui::Key::Escape);
  EXPECT_EQ(app().left_tab, LeftTab::Sequence);

  // With the canvas's keys and a selection, the first press deselects, the second goes back.
  app().left_tab = LeftTab::Checks;
  window->host().clear_focus();
  app().front.selection = {app().front.design.objects[0].id};
  frames(2);
  tap(gui::Key::Escape);
  EXPECT_TRUE(app().front.selection.empty());
  EXPECT_EQ(app().left_tab, LeftTab::Checks) << "one press, one effect";
  tap(gui::Key::Escape);
  EXPECT_EQ(app().left_tab, LeftTab::Sequence);

  // Escape leaving a text field is that field's.
  with_field = true;
  app().left_tab = LeftTab::Checks;
  frames(2);
  click("Some field");
  ASSERT_TRUE(window->host().focused().has_value());
  tap(gui::Key::Escape);
  EXPECT_EQ(app().left_tab, LeftTab::Checks);
  tap(gui::Key::Escape);
  EXPECT_EQ(app().left_tab, LeftTab::Sequence) << "the next press is free";
  with_field = false;

  // Nothing presses Escape: the page stays, whatever the key pass noted.
  app().left_tab = LeftTab::Checks;
  app().escape_unused = true;
  frames(2);
  EXPECT_EQ(app().left_tab, LeftTab::Checks);
}

TEST_F(LeftPanel, AnEmptyDesignShowsTheHintAndNoFilter) {
  frames(3);
  EXPECT_EQ(all("0 objects, 0 colour blocks").size(), 1u);
  EXPECT_EQ(all("Objects appear here in the order the machine sews them. Drag them to change it.").size(), 1u);
  EXPECT_TRUE(all("Filter the sequence").empty());
  click("Optimize the order: fewer colour changes and jumps, keeping locked objects, overlaps and patch stages in place");
  EXPECT_EQ(commands, std::vector<std::string>{"design.optimize"});
}

TEST_F(LeftPanel, AFilterMatchingOnlyACutLine) {
  objects_on({0, 1, 0});
  app().front.design.objects[1].set_role(design::RoleKind::CutLine);
  app().front.design.objects[1].name = "Cut edge";
  app().sequence_filter = " cut ";
  frames(3);
  EXPECT_TRUE(all("No object matches. Clear the filter to see them all.").empty());
  EXPECT_TRUE(all("Green").empty()) << "no block header without a sewn row";
  EXPECT_NE(row("Cut edge"), nullptr);
  EXPECT_EQ(all("cut lines and references").size(), 1u);
  app().sequence_filter = "zz";
  frames(2);
  EXPECT_EQ(all("No object matches. Clear the filter to see them all.").size(), 1u);
}

}  // namespace
}  // namespace props_panel_test
