// The Checks page through the frame driver on the headless host: the figures, the ready
// line, the warnings most severe first with their buttons, and what "Show", "Fix", the
// density switch and the worksheet button do.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/sequence/sequence.hpp"
#include "app/shell/frame.hpp"
#include "app/state/panels/checks_model.hpp"
#include "app/state/core/format_thousands.hpp"
#include "product/tavelo.hpp"
#include "themes/themes.hpp"
#include "ui/look.hpp"
#include "ui/theme.hpp"
#include "ui/ui.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/look/icons/base.hpp"
#include "zorl/ui/look.hpp"
#include "diagnostics/diagnostics.hpp"

namespace tavelo::app {
namespace {

namespace gui = zorl::gui;
using diagnostics::Severity;
using diagnostics::Warning;

// Draws the Checks page over the state of a real window app whose design holds two squares. The
// fixture builds the plan once and then clears the change flags, so that marked() speaks only for
// what a test does. Most tests put their own warnings in place of the computed ones, draw frames,
// find nodes in the access tree and click them. The effects are read from the app's state and from
// the list of recorded commands.
design::Shape square(double x, double y, double side) {
  design::Area area;
  area.rings.push_back({design::Node::corner({x, y}), design::Node::corner({x + side, y}),
                        design::Node::corner({x + side, y + side}), design::Node::corner({x, y + side})});
  return area;
}

// Sets no object, place or fix, so such a warning gets no button until a test adds one of them.
Warning warning(Severity severity, std::string message) {
  Warning w;
  w.severity = severity;
  w.message = std::move(message);
  return w;
}

// The page drawn every frame into a column as wide as the left panel, over the window's
// state with a command runner that records what it is asked to run.
class ChecksPage : public ::testing::Test {
 protected:
  ChecksPage() {
    ui::kit::look::register_hooks();
    zorl::ui::look::install_product(driver.ctx(), product(), classic_themes(), zorl::look::icons::base::SET);
    zorl::ui::look::install_classic(driver.ctx(), ui::kit::look::themes(), &ui::theme::style);
    // The tests find everything through the access tree, so it has to be on before the first
    // frame.
    driver.ctx().set_accessibility(true);
    window = std::make_unique<shell::WindowApp>(
        driver.ctx(), [](Host& host) { return App::with_library(host, production::Library{}); });
    app().library.setup_done = true;
    app().sheet = SheetKind::None;
    // Records the command's id and runs nothing.
    app().run_command = [this](App&, std::string_view id) { commands.emplace_back(id); };
    // Leaves a and b as the only objects. Their squares span 0 to 10 and 20 to 30 across, on two
    // different threads.
    app().front.design.objects.clear();
    a = app().front.design.add(square(0, 0, 10), design::params::Style::Tatami, ThreadIndex{0});
    b = app().front.design.add(square(20, 0, 10), design::params::Style::Tatami, ThreadIndex{1});
    app().mark_changed();
    app().rebuild();
    // These flags are cleared after mark_changed() and rebuild(), since clearing them earlier
    // would let the setup's own changes show in marked().
    app().front.history.changed = false;
    app().front.edited = false;
    app().front.replan = false;
  }
  App& app() { return window->app(); }
  void draw(gui::Region& root) {
    const gui::Rect all = root.available();
    auto column = root.child_at({all.min, {all.min.x + 280.0f, all.max.y}}, gui::Layout::down(), "order");
    sequence::checks_panel(*column, app());
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) driver.frame([&](gui::Region& root) { draw(root); });
  }
  // Matches the end of a label, for those that begin with an icon or with a number the test does
  // not know.
  std::vector<const gui::AccessNode*> ending(std::string_view text) {
    std::vector<const gui::AccessNode*> out;
    for (const gui::AccessNode& n : driver.ctx().last_access_tree().nodes) {
      if (n.bounds && n.label.ends_with(text)) out.push_back(&n);
    }
    return out;
  }
  const gui::AccessNode* node(std::string_view label) {
    for (const gui::AccessNode& n : driver.ctx().last_access_tree().nodes)
      if (n.bounds && n.label == label) return &n;
    return nullptr;
  }
  float top_of(std::string_view label) {
    const gui::AccessNode* n = node(label);
    // No drawn node of these tests is expected above 0, so -1 stands for a missing label.
    return n == nullptr ? -1.0f : n->bounds->min.y;
  }
  // Takes a node from the latest tree. The frames drawn here replace that tree, so nodes found
  // before the click must be looked up again.
  void click(const gui::AccessNode* n) {
    ASSERT_NE(n, nullptr);
    (void)driver.click(gui::centre_of(*n->bounds), [&](gui::Region& root) { draw(root); });
    driver.wait(0.3);
    frames(2);
  }
  // True only when all three flags are set together, as an edit of the design leaves them.
  bool marked() { return app().front.history.changed && app().front.edited && app().front.replan; }

  gui::FrameDriver driver;
  // Built on the driver's context, so it is declared after the driver and destroyed before it.
  std::unique_ptr<shell::WindowApp> window;
  std::vector<std::string> commands;
  ObjectId a, b;
};

TEST_F(ChecksPage, TheFiguresOfThePlanInTheDisplayUnits) {
  // Counts sewn stitches only; the plan's other commands, such as jumps and trims, are left out.
  const std::size_t stitches = static_cast<std::size_t>(
      std::count_if(app().front.plan.stitches.begin(), app().front.plan.stitches.end(),
                    [](const pattern::Stitch& s) { return s.cmd == pattern::Cmd::Stitch; }));
  // With an empty plan the figures below would prove nothing.
  ASSERT_GT(stitches, 0u);
  for (const production::Units units : {production::Units::Millimetres, production::Units::Inches}) {
    // The units change while the page is in use, and the next frames must follow.
    app().library.units = units;
    frames(3);
    for (const std::string_view caption :
         {"Stitches", "Colour blocks", "Stops", "Trims", "Jumps", "Size", "Hoop", "Densest spot"}) {
      EXPECT_NE(node(caption), nullptr) << caption;
    }
    EXPECT_NE(node(format_thousands(stitches)), nullptr);
    EXPECT_NE(node(app().front.design.hoop.name + " (fits)"), nullptr);
    const std::string_view unit = units == production::Units::Inches ? " in" : " mm";
    EXPECT_FALSE(ending(std::string(unit) + " travelled)").empty()) << unit;
    // The value stands level with its caption, to its right.
    const gui::AccessNode* caption = node("Stitches");
    const gui::AccessNode* value = node(format_thousands(stitches));
    ASSERT_TRUE(caption && value);
    EXPECT_NEAR(caption->bounds->min.y, value->bounds->min.y, 3.0f);
    EXPECT_GT(value->bounds->min.x, caption->bounds->max.x);
  }
  // Nothing in the test asks for the map, so it is there because the page was drawn.
  EXPECT_TRUE(app().front.density) << "the page builds the density map it reads";
}

TEST_F(ChecksPage, WarningsListMostSevereFirstWithTheirButtons) {
  Warning w1 = warning(Severity::Warn, "First warning.");
  w1.object = a;
  Warning e = warning(Severity::Error, "The error.");
  e.at = geom::Pt{5, 5};
  e.fix = diagnostics::Fix{diagnostics::FixKind::Centre, ObjectId{}, 0.0};
  Warning w2 = warning(Severity::Warn, "Second warning.");
  Warning note = warning(Severity::Info, "A note.");
  note.category = diagnostics::Category::Threads;
  // Given out of order on purpose of the check: the error must rise above the first warning, the
  // two warnings must keep their given order, and the note must come last.
  app().front.warnings = {w1, e, w2, note};
  frames(3);
  const std::vector<float> tops = {top_of("The error."), top_of("First warning."), top_of("Second warning."),
                                   top_of("A note.")};
  // A missing label gives -1, which could still pass as sorted, so each position is checked first.
  for (const float y : tops) ASSERT_GE(y, 0.0f);
  EXPECT_TRUE(std::is_sorted(tops.begin(), tops.end())) << tops[0] << " " << tops[1] << " " << tops[2] << " " << tops[3];
  EXPECT_EQ(node(ready_text), nullptr);
  EXPECT_NE(node("Threads"), nullptr);
  // "Show" for the two with a place, "Fix" for the one with a repair.
  EXPECT_EQ(ending("Show").size(), 2u);
  EXPECT_EQ(ending("  Fix").size(), 1u);
}

TEST_F(ChecksPage, OnlyNotesLeaveThePlanReadyToSew) {
  struct Case {
    std::vector<Warning> warnings;
    bool ready;
  };
  // No warnings, or notes alone, keep the ready line; a single Warn beside a note takes it away.
  const std::vector<Case> cases = {
      {{}, true},
      {{warning(Severity::Info, "Just so you know.")}, true},
      {{warning(Severity::Info, "Just so you know."), warning(Severity::Warn, "Mind this.")}, false},
  };
  for (const Case& c : cases) {
    app().front.warnings = c.warnings;
    frames(2);
    EXPECT_EQ(node(ready_text) != nullptr, c.ready) << c.warnings.size();
    if (!c.warnings.empty()) {
      EXPECT_NE(node("Just so you know."), nullptr);
      if (c.ready) {
        EXPECT_GT(top_of("Just so you know."), top_of(ready_text)) << "notes list below the ready line";
      }
    }
  }
}

TEST_F(ChecksPage, ShowCentresThePointOrSelectsTheObject) {
  Warning there = warning(Severity::Error, "Over there.");
  there.at = geom::Pt{40, 30};
  Warning it = warning(Severity::Warn, "This object.");
  it.object = b;
  app().front.warnings = {there, it};
  struct Case {
    double zoom;
    double after;
  };
  // Showing a point zooms in to at least 8 and never out: 3 becomes 8, while 12 stays 12.
  for (const Case c : {Case{3.0, 8.0}, Case{12.0, 12.0}}) {
    app().front.camera.zoom = c.zoom;
    app().front.selection = {a};
    frames(2);
    const auto shows = ending("Show");
    ASSERT_EQ(shows.size(), 2u);
    click(shows[0]);  // the error lists first
    EXPECT_DOUBLE_EQ(app().front.camera.zoom, c.after);
    const zorl::canvas::Box screen{{0, 0}, {640, 480}};
    // The middle of a 640 by 480 box is (320, 240), and that is where the warning's point (40, 30)
    // must land.
    const zorl::canvas::Point on = app().front.camera.world_to_screen(screen, 40, 30);
    EXPECT_NEAR(on.x, 320.0, 1e-6);
    EXPECT_NEAR(on.y, 240.0, 1e-6);
    EXPECT_EQ(app().front.selection, std::vector<ObjectId>{a});
  }
  const zorl::canvas::View before = app().front.camera.view();
  // The object's warning selects b and leaves the camera where it was. The button is looked up
  // again because the earlier clicks drew new frames.
  click(ending("Show")[1]);
  EXPECT_EQ(app().front.selection, std::vector<ObjectId>{b});
  EXPECT_EQ(app().front.camera.view(), before);
  EXPECT_FALSE(marked());
}

TEST_F(ChecksPage, FixRepairsOnceAndSaysFixed) {
  // Written straight into the design, so no flag is set and marked() below answers for the fix
  // alone.
  app().front.design.get(a)->params.spacing = 0.3;
  Warning dense = warning(Severity::Warn, "Too dense.");
  dense.fix = diagnostics::Fix{diagnostics::FixKind::Spacing, a, 0.5};
  app().front.warnings = {dense};
  frames(2);
  click(ending("  Fix").at(0));
  // The new spacing is the value carried by the fix, 0.5 in place of 0.3.
  EXPECT_DOUBLE_EQ(app().front.design.get(a)->params.spacing, 0.5);
  EXPECT_TRUE(marked());
  ASSERT_EQ(app().toasts.size(), 1u);
  EXPECT_EQ(app().toasts[0].text, "Fixed");
}

TEST_F(ChecksPage, TheDensitySwitchAndTheWorksheet) {
  frames(2);
  ASSERT_EQ(ending("Show density map").size(), 1u);
  click(ending("Show density map")[0]);
  EXPECT_TRUE(app().show_density);
  // The label stays the same in both states, so the switch is read from the node's selected value.
  EXPECT_EQ(ending("Show density map")[0]->selected, std::optional<bool>(true)) << "drawn on";
  click(ending("Show density map")[0]);
  EXPECT_FALSE(app().show_density);
  EXPECT_EQ(ending("Show density map")[0]->selected, std::optional<bool>(false));
  // The switch changes the app's state directly, without going through the command runner.
  EXPECT_TRUE(commands.empty());
  click(ending("Worksheet\u2026").at(0));
  EXPECT_EQ(commands, std::vector<std::string>{"file.print_worksheet"});
  EXPECT_FALSE(marked());
}

}  // namespace
}  // namespace tavelo::app
