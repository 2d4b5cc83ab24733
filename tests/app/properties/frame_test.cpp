// The panel frame through the frame driver: the view each length of selection chooses,
// the tab control and its memory across selections, the arrange, combine and sequence
// cards' buttons (enabled by the selection's units) and what their clicks do.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/properties/properties_frame.hpp"
#include "app/state/properties/properties.hpp"
#include "app/state/properties/properties_state.hpp"
#include "design/design.hpp"
#include "panel_support.hpp"
#include "ops/snapping.hpp"

namespace props_panel_test {
namespace {

// The panel over a design of run lines 20 mm apart, none selected.
class FramePanel : public Panel {
 public:
  explicit FramePanel(int lines = 3) {
    for (int i = 0; i < lines; ++i) {
      const double x = 20.0 * i;
      ids.push_back(app().front.design.add(
          design::Path{{design::Node::corner({x, 0}), design::Node::corner({x + 10, 0}),
                        design::Node::corner({x + 10, 10})},
                       false},
          design::params::Style::Run, ThreadIndex{0}));
    }
    // The design is filled and drawn before the marks are cleared, so marked() later reports only
    // what a test itself did.
    frames(2);
    clear_marks();
  }
  // Replaces the whole selection and draws it. The lookups by label read the last frame, so a
  // change written straight to the app is not seen until frames have run.
  void select(std::vector<ObjectId> selection) {
    app().front.selection = std::move(selection);
    frames(3);
  }
  // Where the first node with this label stands among the nodes of the last frame.
  std::ptrdiff_t place_of(std::string_view label) {
    // The labels are held in a local copy because the iterator points into it; the place is worked
    // out before the copy goes. A label that is absent gives -1.
    const std::vector<std::string> all = labels();
    const auto it = std::ranges::find(all, label);
    return it == all.end() ? -1 : it - all.begin();
  }
  // Clicks the control with this label, passing over labels that merely show the words.
  void press(std::string_view label) {
    // Leaves the loop right after the click, since the loop walks the last frame's nodes and a
    // click leads to new frames.
    for (const gui::AccessNode& n : driver.ctx().last_access_tree().nodes) {
      if (n.label == label && n.bounds && (n.clickable || n.focusable)) {
        click_at(gui::centre_of(*n.bounds));
        return;
      }
    }
    // Records a failure but does not stop the test, so the checks after a missed press still run.
    ADD_FAILURE() << "no control " << label;
  }
  // Puts the lines into one group of their own.
  void group(const std::vector<ObjectId>& members) {
    // One shared group number makes the members count as a single unit. Nothing is drawn here, so
    // callers group first and select afterwards.
    for (const ObjectId id : members) app().front.design.get(id)->group = 99;
  }
  // Measured anew from the design at each call, so a call after a click sees the moved object.
  geom::BBox box(ObjectId id) { return design::object_bbox(*app().front.design.get(id)); }
  std::vector<ObjectId> ids;
};

TEST(PropertiesFrame, EachSelectionLengthShowsItsOwnView) {
  FramePanel panel;
  panel.select({});
  EXPECT_NE(panel.node("Nothing selected"), nullptr);
  EXPECT_NE(panel.node("Design settings"), nullptr);
  EXPECT_EQ(panel.node("Arrange"), nullptr);

  panel.select({panel.ids[0]});
  // One object gets neither the empty view nor the arrange cards; those need at least two objects.
  EXPECT_EQ(panel.node("Nothing selected"), nullptr);
  EXPECT_EQ(panel.node("Design settings"), nullptr);
  EXPECT_EQ(panel.node("Arrange"), nullptr);

  panel.select({panel.ids[0], panel.ids[1]});
  EXPECT_EQ(panel.node("Nothing selected"), nullptr);
  EXPECT_EQ(panel.node("Design settings"), nullptr);
  // The cards after the shared settings, in this order.
  const std::ptrdiff_t arrange = panel.place_of("Arrange");
  const std::ptrdiff_t combine = panel.place_of("Combine shapes");
  const std::ptrdiff_t sequence = panel.place_of("Sequence");
  // Only the first place needs a check against -1. With arrange at 0 or more, a missing card at -1
  // would fail one of the two comparisons below.
  ASSERT_GE(arrange, 0);
  EXPECT_LT(arrange, combine);
  EXPECT_LT(combine, sequence);
  // Labels are compared whole, so the icon character and the two spaces after it belong to the
  // label of the last button.
  for (const std::string_view label : {"Align left edges", "Align to", "Gap", "Union", "With holes",
                                       "\uE278  Branch: one thread, no trims"}) {
    EXPECT_NE(panel.place_of(label), -1) << label;
  }
}

// A stitch font's letters sew their own stitches: its lettering offers no stitch type,
// and still how it joins the others; an outline font's lettering offers both.
TEST(PropertiesFrame, AStitchFontLetteringKeepsItsSequenceCardWithoutAStitchType) {
  // No run lines: the lettering is the only object in the design.
  FramePanel panel(0);
  design::Lettering script = design::Lettering::make("Ab", {0, 0}, 10.0);
  // The "stitched:" prefix before a folder path is what makes this a stitch font; a lettering with
  // no font set uses the built-in outline font.
  script.font = "stitched:/fonts/Script";
  const ObjectId id = panel.app().front.design.add(design::Text(std::move(script)), design::params::Style::SatinFill,
                                                   ThreadIndex{0});
  panel.select({id});
  EXPECT_EQ(panel.node("Stitch type"), nullptr);
  EXPECT_EQ(panel.node("Stitch settings"), nullptr);
  EXPECT_NE(panel.node("Sequence"), nullptr);

  // The font is taken off the object in place, and selecting the same id again only serves to draw
  // the panel with the change.
  std::get<design::Text>(panel.app().front.design.get(id)->shape).lettering().font.reset();
  panel.select({id});
  EXPECT_NE(panel.node("Stitch type"), nullptr);
  EXPECT_NE(panel.node("Sequence"), nullptr);
}

TEST(PropertiesFrame, TheTabControlPicksTheTabAndItOutlivesASelection) {
  FramePanel panel;
  panel.select({});
  ASSERT_EQ(properties_state(panel.app()).panel_tab, properties::PanelTab::Design);
  panel.press("Production");
  EXPECT_EQ(properties_state(panel.app()).panel_tab, properties::PanelTab::Production);
  // The tab is application state, not an edit.
  EXPECT_FALSE(panel.marked());

  // Passes through a single and a double selection before coming back to none, so a tab kept with
  // the selection would be lost on the way.
  panel.select({panel.ids[0]});
  panel.select({panel.ids[0], panel.ids[1]});
  panel.select({});
  EXPECT_EQ(properties_state(panel.app()).panel_tab, properties::PanelTab::Production);
  panel.press("Design");
  EXPECT_EQ(properties_state(panel.app()).panel_tab, properties::PanelTab::Design);
}

// A unit is a loose object or a whole group. Even spacing needs three units and a typed gap needs
// two: two loose lines enable only the gap buttons, three enable both kinds, and two lines in one
// group are one unit and enable neither.
TEST(PropertiesFrame, UnitsEnableTheSpacingButtons) {
  struct Case {
    const char* name;
    std::vector<std::size_t> selected;  // of the panel's lines
    bool grouped;                       // the selection made one group first
    bool even;
    bool gap;
  };
  const std::vector<Case> cases{
      {"two lines", {0, 1}, false, false, true},
      {"three lines", {0, 1, 2}, false, true, true},
      {"two lines of one group", {0, 1}, true, false, false},
  };
  for (const Case& c : cases) {
    // A fresh panel for each case, so a group made in one case does not reach the next.
    FramePanel panel;
    std::vector<ObjectId> selection;
    for (const std::size_t i : c.selected) selection.push_back(panel.ids[i]);
    if (c.grouped) panel.group(selection);
    panel.select(selection);
    for (const std::string_view label : {"Space across", "Space down", "Equal gaps across", "Equal gaps down"}) {
      const gui::AccessNode* n = panel.node(label);
      ASSERT_NE(n, nullptr) << c.name << " " << label;
      EXPECT_EQ(!n->disabled, c.even) << c.name << " " << label;
    }
    for (const std::string_view label : {"Gap across", "Gap down"}) {
      const gui::AccessNode* n = panel.node(label);
      ASSERT_NE(n, nullptr) << c.name << " " << label;
      EXPECT_EQ(!n->disabled, c.gap) << c.name << " " << label;
    }
    // One group: the button ungroups it.
    EXPECT_EQ(panel.node("\uE2E4  Ungroup") != nullptr, c.grouped) << c.name;
    // Just one of the two buttons is present in each case, never both.
    EXPECT_EQ(panel.node("\uE2E2  Group") != nullptr, !c.grouped) << c.name;
  }
}

// Two loose lines are two units, one short of what these buttons need. The click lands on a button
// that is drawn but disabled.
TEST(PropertiesFrame, ADisabledSpaceAcrossRunsNothing) {
  FramePanel panel;
  panel.select({panel.ids[0], panel.ids[1]});
  panel.click("Space across");
  panel.click("Equal gaps down");
  EXPECT_TRUE(panel.commands.empty());
  EXPECT_TRUE(panel.app().toasts.empty());
}

TEST(PropertiesFrame, ButtonsRunTheirRows) {
  struct Case {
    std::string_view label;
    std::string_view command;
  };
  const std::vector<Case> cases{
      {"Align left edges", "object.align.left"},
      {"Align bottom edges", "object.align.bottom"},
      {"Space down", "object.space.down"},
      {"Equal gaps across", "object.gaps.across"},
      {"\uE2E2  Group", "object.group"},
      {"Keep only the overlap", "object.combine.intersect"},
      {"Remove overlaps\u2026", "object.remove_overlaps"},
      {"Offset\u2026", "object.offset"},
      {"\uE278  Branch: one thread, no trims", "object.branch"},
  };
  for (const Case& c : cases) {
    FramePanel panel;
    // All three lines are selected because the spacing buttons in the table stay disabled with
    // fewer units.
    panel.select(panel.ids);
    panel.click(c.label);
    // The whole list is compared, so a button that ran its command twice, or a second one beside
    // it, would fail too.
    EXPECT_EQ(panel.commands, std::vector<std::string>{std::string(c.command)}) << c.label;
  }
}

TEST(PropertiesFrame, KeepInPlaceLocksTheSelectionWithoutRegenerating) {
  FramePanel panel;
  panel.select(panel.ids);
  for (ObjectId id : panel.ids) {
    design::EmbObject* o = panel.app().front.design.get(id);
    ASSERT_NE(o, nullptr);
    // An empty block list is enough, as the test asks only whether each object still has the cache
    // it had before the click.
    o->cached_blocks = std::make_shared<const std::vector<Block>>();
  }
  std::vector<design::BlockCache> before;
  for (ObjectId id : panel.ids) before.push_back(panel.app().front.design.get(id)->cached_blocks);
  // Cleared after the setup and right before the click, so the mark below can only come from the
  // button.
  panel.clear_marks();
  panel.click("\uE2FA  Keep in place");
  EXPECT_TRUE(panel.marked());
  for (std::size_t i = 0; i < panel.ids.size(); ++i) {
    const design::EmbObject* o = panel.app().front.design.get(panel.ids[i]);
    EXPECT_TRUE(o->seq.locked) << i;
    EXPECT_EQ(o->cached_blocks, before[i]) << i;
  }
  // The button changes the objects itself instead of running a command.
  EXPECT_TRUE(panel.commands.empty());

  // Once the selection is locked the button carries this other label, so finding it also shows
  // that the panel followed the change.
  panel.click("\uE306  Let optimize move them");
  for (ObjectId id : panel.ids) EXPECT_FALSE(panel.app().front.design.get(id)->seq.locked);
}

TEST(PropertiesFrame, AlignToShowsTheHoopForOneUnitAndKeepsThePick) {
  FramePanel panel;
  panel.group({panel.ids[0], panel.ids[1]});
  panel.select({panel.ids[0], panel.ids[1]});
  const gui::AccessNode* hoop = panel.node("Hoop");
  ASSERT_NE(hoop, nullptr);
  EXPECT_EQ(hoop->selected, std::optional<bool>(true));
  panel.click("Key object");
  // The pick is stored although it has no effect yet; the control goes on showing the hoop while
  // there is a single unit.
  EXPECT_EQ(panel.app().align_to, 2);
  // Still one unit: the hoop it is.
  EXPECT_EQ(panel.node("Hoop")->selected, std::optional<bool>(true));

  panel.app().front.key_object = panel.ids[2];
  panel.select({panel.ids[1], panel.ids[2]});
  EXPECT_EQ(panel.node("Key object")->selected, std::optional<bool>(true));
  EXPECT_TRUE(panel.commands.empty());
}

TEST(PropertiesFrame, GapAcrossSpacesTwoUnitsByTheTypedGap) {
  FramePanel panel;
  properties_state(panel.app()).typed_gap = 4.0;
  panel.select({panel.ids[0], panel.ids[1]});
  panel.click("Gap across");
  const geom::BBox a = panel.box(panel.ids[0]);
  const geom::BBox b = panel.box(panel.ids[1]);
  // The gap starts at 10 mm (from x = 10 to x = 20) and must end at the typed 4 mm. Only the
  // distance is checked, not which line moved.
  EXPECT_NEAR(b.min.x - a.max.x, 4.0, 1e-6);
  EXPECT_TRUE(panel.marked());
}

TEST(PropertiesNotice, ALongNoticeWrapsBesideItsGlyphKeptAtTheTop) {
  const std::string text =
      "The border bends tighter than the merrow foot can follow, so the edge will pucker at the corners and the "
      "satin will pile up where it turns.";
  // Warnings and plain outcomes must share this layout, so both are drawn with the same text and
  // differ only in their glyph.
  for (const bool warning : {true, false}) {
    Panel panel;
    const auto draw = [&](gui::Region& root) {
      auto column = root.child_at({root.available().min, {root.available().min.x + 200.0f, root.available().max.y}},
                                  gui::Layout::down(), "notice");
      if (warning) {
        properties::warn(*column, text);
      } else {
        properties::outcome(*column, text);
      }
    };
    (void)panel.driver.frame(draw);
    (void)panel.driver.frame(draw);
    // The glyph and the words are separate nodes, so their bounds can be compared.
    const gui::AccessNode* glyph = panel.node(warning ? "\uE4E0" : "\uE2CE");
    const gui::AccessNode* words = panel.node(text);
    ASSERT_NE(glyph, nullptr) << warning;
    ASSERT_NE(words, nullptr) << warning;
    // Several lines, all right of the glyph, which stays level with the first.
    EXPECT_GT(words->bounds->height(), 2.5f * glyph->bounds->height()) << warning;
    EXPECT_GE(words->bounds->min.x, glyph->bounds->max.x) << warning;
    EXPECT_NEAR(words->bounds->min.y, glyph->bounds->min.y, 0.5f) << warning;
    // The column is 200 wide and starts at the glyph's left edge, so the words must end within 200
    // of it, with half a unit allowed for rounding.
    EXPECT_LE(words->bounds->max.x, glyph->bounds->min.x + 200.0f + 0.5f) << warning;
  }
}

}  // namespace
}  // namespace props_panel_test
