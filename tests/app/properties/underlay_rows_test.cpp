// The underlay and applique rows through the frame driver, drawn over a working copy the
// test owns: reordering, removing, adding and changing kinds of layers, the buttons that
// cannot act, the stage toggle, and the applique rows that show with their settings in
// the frame of the click.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/state/properties/properties_underlay.hpp"
#include "panel_support.hpp"

namespace props_panel_test {
namespace underlay_rows_test {
namespace {

using design::params::Applique;
using design::params::Tack;
using design::params::UnderlayKind;
using design::params::UnderlayLayer;

// Draws either the underlay rows or the applique rows in a column as wide as the panel, over plain
// values that the fixture holds. The rows edit those values in place and answer true for a button
// that the caller must act on, which draw() gathers in two flags. Tests set the values, draw
// frames so that the access tree is filled, and only then look up nodes or click. After a click
// they either check the same frame at once or call settle() first.
class Rows : public ::testing::Test {
 protected:
  void draw(gui::Region& root) {
    const gui::Rect all = root.available();
    auto column = root.child_at({all.min, {all.min.x + Panel::width, all.max.y}}, gui::Layout::down(), "rows");
    if (applique_mode) {
      // The call stands to the left of the ||, so the rows are drawn in every frame. With the flag
      // first, they would no longer be drawn once it was true.
      exported = properties::applique_rows(*column, applique, inches) || exported;
    } else {
      stages = properties::underlay_rows(*column, layers, inches, show_stages) || stages;
    }
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) panel.driver.frame([&](gui::Region& r) { draw(r); });
  }
  // The first node with the label, or the `nth` one.
  const gui::AccessNode* node(std::string_view label, std::size_t nth = 0) {
    for (const gui::AccessNode& n : panel.driver.ctx().last_access_tree().nodes) {
      // The count goes down only for a node that matches and has bounds, because && stops before
      // nth-- otherwise. With nth 1, the first match compares 1 with 0 and is passed over, and the
      // second is returned. The pointer belongs to the last tree, so look the node up again after
      // drawing a frame.
      if (n.label == label && n.bounds && nth-- == 0) return &n;
    }
    return nullptr;
  }
  std::size_t count(std::string_view label) {
    std::size_t k = 0;
    // Each comparison adds 0 or 1; a node without bounds is not counted.
    for (const gui::AccessNode& n : panel.driver.ctx().last_access_tree().nodes) k += n.label == label && n.bounds;
    return k;
  }
  // Clicks the node and leaves the tree of the click's own frame to look at.
  void click(std::string_view label, std::size_t nth = 0) {
    const gui::AccessNode* n = node(label, nth);
    // A failed assertion leaves only this helper, and the calling test runs on.
    ASSERT_NE(n, nullptr) << label;
    (void)panel.driver.click(gui::centre_of(*n->bounds), [&](gui::Region& r) { draw(r); });
  }
  // Lets 0.3 seconds pass in three steps with a frame after each, so that effects which come after
  // the frame of the click can show.
  void settle() {
    for (int i = 0; i < 3; ++i) {
      panel.driver.wait(0.1);
      frames(1);
    }
  }
  // Gives the order of the layers by kind alone, so a change in a layer's other values does not
  // show here.
  std::vector<UnderlayKind> kinds() const {
    std::vector<UnderlayKind> out;
    for (const UnderlayLayer& l : layers) out.push_back(l.kind);
    return out;
  }

  Panel panel;
  std::vector<UnderlayLayer> layers;
  Applique applique;
  // Chooses which set of rows draw() shows; the values of the other set are left alone.
  bool applique_mode = false;
  bool inches = false;
  bool show_stages = false;
  // Stays true once a frame has reported the click, so a test can draw more frames before it
  // looks. Each test starts with a new fixture and so with false.
  bool stages = false;
  bool exported = false;
};

// Compared as a whole label, so it must match the panel's text to the letter.
constexpr std::string_view empty_note = "No underlay: fine for small details and running stitches.";

TEST_F(Rows, AnEmptyListShowsTheToggleTheAddRowAndTheNote) {
  frames(3);
  EXPECT_NE(node("\uE466  Show stages"), nullptr);
  EXPECT_NE(node("Underlay is sewn first, the top of this list first, to hold the fabric and lift the stitches."),
            nullptr);
  for (const char* add : {"Centre run", "Edge run", "Zigzag", "Fill"}) EXPECT_NE(node(add), nullptr) << add;
  EXPECT_NE(node(empty_note), nullptr);
}

TEST_F(Rows, ShowStagesReportsTheClickAndLeavesTheList) {
  layers = {properties::new_layer(UnderlayKind::Edge)};
  frames(3);
  click("\uE466  Show stages");
  // The rows only report the click on the toggle; acting on it is left to the caller.
  EXPECT_TRUE(stages);
  EXPECT_EQ(layers, (std::vector<UnderlayLayer>{properties::new_layer(UnderlayKind::Edge)}));
}

TEST_F(Rows, EachKindShowsItsOwnRows) {
  struct Case {
    UnderlayKind kind;
    bool inset, spacing, direction;
  };
  // Going down the table, each kind keeps the rows of the one before and adds one: inset, then
  // spacing, then direction. The stitch length is there for all four.
  const Case cases[] = {{UnderlayKind::Center, false, false, false},
                        {UnderlayKind::Edge, true, false, false},
                        {UnderlayKind::Zigzag, true, true, false},
                        {UnderlayKind::Fill, true, true, true}};
  for (const Case& c : cases) {
    layers = {properties::new_layer(c.kind)};
    frames(3);
    const std::string name(properties::underlay_kind(c.kind).label);
    EXPECT_EQ(node("Inset") != nullptr, c.inset) << name;
    EXPECT_EQ(node("Spacing") != nullptr, c.spacing) << name;
    EXPECT_EQ(node("Direction") != nullptr, c.direction) << name;
    EXPECT_NE(node("Stitch length"), nullptr) << name;
  }
}

TEST_F(Rows, TheEndsOfTheListCannotMoveFurther) {
  struct Case {
    std::size_t layers;
    std::vector<bool> earlier, later;
  };
  // A single layer is both first and last, so neither button can act. Of three layers, the first
  // cannot go earlier, the last cannot go later, and the middle one can do both.
  const Case cases[] = {{1, {false}, {false}}, {3, {false, true, true}, {true, true, false}}};
  for (const Case& c : cases) {
    layers.assign(c.layers, properties::new_layer(UnderlayKind::Center));
    frames(3);
    for (std::size_t i = 0; i < c.layers; ++i) {
      // Each layer has one button of each label, so the i-th match belongs to row i.
      const gui::AccessNode* up = node("Sew earlier", i);
      const gui::AccessNode* down = node("Sew later", i);
      ASSERT_NE(up, nullptr);
      ASSERT_NE(down, nullptr);
      EXPECT_EQ(!up->disabled, c.earlier[i]) << i << " of " << c.layers;
      EXPECT_EQ(!down->disabled, c.later[i]) << i << " of " << c.layers;
    }
  }
  // A click on a disabled button changes nothing.
  layers = {properties::new_layer(UnderlayKind::Center), properties::new_layer(UnderlayKind::Fill)};
  frames(3);
  click("Sew earlier", 0);
  // Gives a late change time to appear before the order is compared.
  settle();
  EXPECT_EQ(kinds(), (std::vector{UnderlayKind::Center, UnderlayKind::Fill}));
}

TEST_F(Rows, TheButtonsReorderAndRemoveLayers) {
  struct Case {
    const char* button;
    std::size_t row;
    std::vector<UnderlayKind> after;
  };
  using K = UnderlayKind;
  // Each case starts from Edge, Zigzag, Fill. Moving row 0 later swaps it with row 1 and gives
  // Zigzag, Edge, Fill; moving row 2 earlier gives Edge, Fill, Zigzag. Three different kinds make
  // each of these orders distinct.
  const Case cases[] = {
      {"Sew later", 0, {K::Zigzag, K::Edge, K::Fill}},
      {"Sew earlier", 2, {K::Edge, K::Fill, K::Zigzag}},
      {"Remove this layer", 1, {K::Edge, K::Fill}},
  };
  for (const Case& c : cases) {
    layers = {properties::new_layer(K::Edge), properties::new_layer(K::Zigzag), properties::new_layer(K::Fill)};
    frames(3);
    click(c.button, c.row);
    settle();
    EXPECT_EQ(kinds(), c.after) << c.button << " " << c.row;
  }
}

TEST_F(Rows, RemovingTheOnlyLayerShowsTheNoteInTheSameFrame) {
  layers = {properties::new_layer(UnderlayKind::Zigzag)};
  frames(3);
  EXPECT_EQ(node(empty_note), nullptr);
  click("Remove this layer");
  // There is no settle() before these checks, because the list and the note must both be right in
  // the frame of the click itself.
  EXPECT_TRUE(layers.empty());
  EXPECT_NE(node(empty_note), nullptr);
}

TEST_F(Rows, AddingALayerPutsItLast) {
  layers = {properties::new_layer(UnderlayKind::Edge), properties::new_layer(UnderlayKind::Zigzag)};
  frames(3);
  click("Centre run");
  settle();
  ASSERT_EQ(layers.size(), 3u);
  // The new layer carries the standard values of its kind and takes nothing from the layers above
  // it.
  EXPECT_EQ(layers[2], properties::new_layer(UnderlayKind::Center));
  // The rows are numbered from 1, so the layer at index 2 is labelled 3.
  EXPECT_EQ(count("Underlay 3"), 1u);
}

TEST_F(Rows, PickingAKindInTheDropdownReplacesTheLayer) {
  // All four numbers differ from those a new Fill layer is expected to have, so any value carried
  // over from the old layer would fail the comparison below.
  layers = {UnderlayLayer{UnderlayKind::Zigzag, 1.2, 0.7, 15.0, 4.0}};
  frames(3);
  click("Underlay 1");
  // The options can be found only once the list is open and has been drawn.
  settle();
  // The open list's option, not the add row's button of the same name.
  const gui::AccessNode* option = nullptr;
  for (const gui::AccessNode& n : panel.driver.ctx().last_access_tree().nodes) {
    if (n.bounds && n.label == "Fill" && n.role == gui::Role::ListBoxOption) option = &n;
  }
  ASSERT_NE(option, nullptr);
  (void)panel.driver.click(gui::centre_of(*option->bounds), [&](gui::Region& r) { draw(r); });
  settle();
  EXPECT_EQ(layers, (std::vector<UnderlayLayer>{{UnderlayKind::Fill, 0.5, 2.0, 90.0, 3.0}}));
  EXPECT_NE(node("Direction"), nullptr);
}

TEST_F(Rows, TheAppliqueRowsFollowTheirSettingsInTheFrameOfTheClick) {
  applique_mode = true;
  applique.tack = Tack::Run;
  applique.cover = true;
  applique.frame_out = false;
  // Set while its row is hidden, to be compared at the end of the test: hiding and showing the row
  // must not reset the width.
  applique.tack_width = 1.7;
  frames(3);
  EXPECT_EQ(node("Zigzag width"), nullptr);
  EXPECT_NE(node("Cover width"), nullptr);
  EXPECT_EQ(node("Move forward"), nullptr);
  click("Satin cover over the raw edge");
  EXPECT_FALSE(applique.cover);
  EXPECT_EQ(node("Cover width"), nullptr);
  // Switching the cover off hides the width but keeps its value.
  EXPECT_EQ(applique.cover_width, 3.0);
  // Rows that come or go move the ones below them, so more frames are drawn before the next click
  // takes its aim from the tree.
  settle();
  click("Move the frame forward at stops");
  EXPECT_TRUE(applique.frame_out);
  EXPECT_NE(node("Move forward"), nullptr);
  EXPECT_NE(node("The Poolin EOX doesn't take frame moves from a file: set the step to Appliqué on the machine and it "
                 "moves the frame out itself. Other machines sew this move."),
            nullptr);
  settle();
  // The tack-down choice offers its options in the card's order; zigzag brings its width back.
  const gui::AccessNode* run = node("Run");
  const gui::AccessNode* twice = node("Double run");
  const gui::AccessNode* zigzag = node("Zigzag");
  // The pointers are followed just below, so a missing option has to stop the test here.
  ASSERT_TRUE(run && twice && zigzag);
  EXPECT_LT(run->bounds->min.x, twice->bounds->min.x);
  EXPECT_LT(twice->bounds->min.x, zigzag->bounds->min.x);
  click("Zigzag");
  EXPECT_EQ(applique.tack, Tack::Zigzag);
  EXPECT_NE(node("Zigzag width"), nullptr);
  EXPECT_EQ(applique.tack_width, 1.7);
}

TEST_F(Rows, TheExportButtonOnlyReportsItsClick) {
  applique_mode = true;
  // A copy of the settings, to show that the export button leaves each of them as it was.
  const Applique before = applique;
  frames(3);
  click("\uEAE0  Export cutting lines (SVG)…");
  EXPECT_TRUE(exported);
  EXPECT_EQ(applique, before);
}

TEST_F(Rows, RowsLookedAtNeverWrite) {
  // Each kind with values no row shows exactly, and with values beyond the rows' ranges
  // that the settings still allow: a direction of 270° shows as −90° and stays 270°.
  const std::vector<UnderlayLayer> odd{{UnderlayKind::Center, 0.0, 0.0, 0.0, 1.7777},
                                       {UnderlayKind::Edge, 0.4237, 0.0, 0.0, 2.2222},
                                       {UnderlayKind::Zigzag, 0.3333, 1.2345, 0.0, 2.4444},
                                       {UnderlayKind::Fill, 0.1111, 2.7777, 33.3333, 3.1111}};
  const std::vector<UnderlayLayer> beyond{{UnderlayKind::Center, 0.0, 0.0, 0.0, 14.0},
                                          {UnderlayKind::Edge, 7.0, 0.0, 0.0, 0.2},
                                          {UnderlayKind::Zigzag, 6.0, 12.0, 0.0, 13.0},
                                          {UnderlayKind::Fill, 5.5, 0.1, 270.0, 0.3},
                                          {UnderlayKind::Fill, 0.5, 2.0, -200.0, 3.0}};
  // The same check for the applique settings; frame_out is on so that the row for the forward move
  // is drawn too.
  Applique odd_stages;
  odd_stages.tack_inset = 0.4237;
  odd_stages.tack_width = 1.2345;
  odd_stages.cover_width = 2.7777;
  odd_stages.cut_offset = 0.1111;
  odd_stages.frame_out = true;
  odd_stages.frame_out_mm = 55.5555;
  // Inches matter because the shown number is converted. If a row wrote back a rounded 0.07 in,
  // 1.7777 mm would turn into 1.778 mm.
  for (const bool in_inches : {false, true}) {
    for (const auto* list : {&odd, &beyond}) {
      const std::string what = std::string(list == &odd ? "odd" : "beyond") + (in_inches ? ", in" : ", mm");
      inches = in_inches;
      applique_mode = false;
      layers = *list;
      // Nothing is clicked or typed in these frames, so any difference afterwards was written by
      // drawing alone.
      frames(10);
      EXPECT_EQ(layers, *list) << what;
    }
    applique_mode = true;
    applique = odd_stages;
    frames(10);
    EXPECT_EQ(applique, odd_stages) << (in_inches ? "applique, in" : "applique, mm");
  }
}

}  // namespace
}  // namespace underlay_rows_test
}  // namespace props_panel_test
