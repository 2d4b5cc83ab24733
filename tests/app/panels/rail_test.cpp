// The tool rail and the snap controls through the frame driver, with the window's state and
// command table: the buttons' names and tooltips as the key map has them, the labels of a
// roomy rail, and what a click runs; the snap toggle's words and click.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>
#include <string_view>
#include <vector>

#include "../properties/panel_support.hpp"
#include "app/panels/panels.hpp"
#include "app/shell/panels.hpp"
#include "app/state/commands/command_table.hpp"
#include "app/state/panels/rail_model.hpp"
#include "support/scratch.hpp"
#include "zorl/commands/registry.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/ui/registry.hpp"

namespace props_panel_test {
namespace {

namespace registry = zorl::commands::registry;
using zorl::commands::keys::Chord;

// The rail drawn in a column as wide as the rail panel's content and `height` tall.
class Rail : public Panel {
 public:
  explicit Rail(float tall = 800.0f) : height(tall) {
    column_width = shell::rail_content_width;
    drawer = [this](gui::Region& ui, App& app) {
      gui::Rect r = ui.available();
      r.max.y = r.min.y + this->height;
      auto inner = ui.child_at(r, gui::Layout::down(), "rail column");
      panels::tool_rail(*inner, app);
    };
    // The window's command table and its key map, as the window attaches them.
    commands::attach(app());
    app().run_command = [this](App&, std::string_view id) { commands.emplace_back(id); };
    frames(2);
  }
  // The rail button named `name`, found as agents find it.
  const gui::AccessNode* button(std::string_view name) {
    const gui::AccessNode* n = node(name);
    return n != nullptr && n->clickable ? n : nullptr;
  }
  float height;
};

// A command table whose rows only note that they ran, in the order they ran.
class RecordingTable {
 public:
  RecordingTable() {
    using Entry = registry::CommandSpec<App>;
    std::vector<Entry> entries;
    for (const rail::Row& row : rail::rows()) {
      const std::string_view id = row.command;
      entries.push_back(Entry{.id = id}.run([this, id](App&, const registry::Call&) -> registry::Reply {
        ran.emplace_back(id);
        return registry::Json();
      }));
    }
    table = registry::Registry<App>(std::move(entries));
  }
  registry::Registry<App> table;
  std::vector<std::string> ran;
};

TEST(ToolRail, AClickRunsTheRowsCommandOnce) {
  Rail rail;
  RecordingTable rows;
  rail.app().key_rows = &rows.table;
  const struct {
    const char* name;
    const char* command;
  } cases[] = {
      {"Fill area", "tool.fill"},
      {"Select and transform", "tool.select"},
      {"Hand", "tool.pan"},
      {"Auto-digitize artwork", "design.auto_digitize"},
      {"Patch or applique", "object.new_patch"},
  };
  for (const auto& c : cases) {
    rows.ran.clear();
    const gui::AccessNode* b = rail.button(c.name);
    ASSERT_NE(b, nullptr) << c.name;
    rail.click_at(gui::centre_of(*b->bounds));
    EXPECT_EQ(rows.ran, std::vector<std::string>{c.command}) << c.name;
  }
}

TEST(ToolRail, EachButtonIsPublishedUnderItsName) {
  Rail rail;
  for (const rail::Row& row : rail::rows()) {
    const std::string name(rail::name(row));
    const auto at = zorl::ui::registry::handle_at("rail:" + name);
    ASSERT_TRUE(at.has_value()) << name;
    const gui::AccessNode* b = rail.button(name);
    ASSERT_NE(b, nullptr) << name;
    EXPECT_EQ(*at, gui::centre_of(*b->bounds)) << name;
  }
}

TEST(ToolRail, AClickThroughTheWindowsTableChangesTheToolAndTheLight) {
  Rail rail;
  rail.app().tool = Tool::Select;
  rail.frames(2);
  EXPECT_EQ(rail.button("Select and transform")->selected, true);
  rail.click_at(gui::centre_of(*rail.button("Fill area")->bounds));
  EXPECT_EQ(rail.app().tool, Tool::Fill);
  EXPECT_EQ(rail.button("Fill area")->selected, true);
  EXPECT_EQ(rail.button("Select and transform")->selected, false);
}

TEST(ToolRail, TooltipsAddTheKeyTheKeyMapHolds) {
  Rail rail;
  App& app = rail.app();
  // The person's own chord for Fill, and none at all for the hand tool.
  app.keymap.set("tool.fill", {*Chord::parse("Ctrl+Shift+F")});
  app.keymap.set("tool.pan", {});
  rail.frames(2);
  const struct {
    const char* name;
    const char* tip;
  } cases[] = {
      {"Select and transform", "Select and transform  (V)"},
      {"Run stitch", "Run stitch: outlines and detail  (R)"},
      {"Fill area", "Fill area: large shapes  (Ctrl+Shift+F)"},
      {"Hand", "Hand: pan the view  (hold Space)"},
      {"Stitch direction tool", "Stitch direction tool: drag a line the stitches should follow  (D)"},
      {"Patch or applique", "Patch or applique"},
  };
  for (const auto& c : cases) {
    const gui::AccessNode* b = rail.button(c.name);
    ASSERT_NE(b, nullptr) << c.name;
    EXPECT_EQ(b->description, c.tip) << c.name;
  }
  // Back to the defaults, the hand's key comes first.
  app.keymap.reset("tool.pan");
  rail.frames(2);
  EXPECT_EQ(rail.button("Hand")->description, "Hand: pan the view  (H, or hold Space)");
}

TEST(ToolRail, OnlyARoomyRailShowsLabels) {
  struct Case {
    float height;
    float button;
    bool labels;
  };
  for (const Case c : {Case{705.0f, 46.0f, true}, Case{704.0f, 34.0f, false}, Case{480.0f, 419.0f / 14.0f, false}}) {
    Rail rail(c.height);
    int buttons = 0;
    for (const rail::Row& row : rail::rows()) {
      const gui::AccessNode* b = rail.button(rail::name(row));
      if (b == nullptr) continue;
      ++buttons;
      EXPECT_NEAR(b->bounds->height(), c.button, 1e-3) << row.label;
    }
    EXPECT_EQ(buttons, 14) << c.height;
    // The labels are painted text only; "Stitches" and "Direction" are no button's name.
    std::vector<std::string> painted;
    for (const gui::ClippedShape& s : rail.frame().shapes) {
      if (const auto* text = std::get_if<gui::shape::Text>(&s.shape); text != nullptr && text->galley) {
        painted.push_back(text->galley->text);
      }
    }
    for (const char* label : {"Stitches", "Direction", "Patch"}) {
      EXPECT_EQ(std::ranges::find(painted, label) != painted.end(), c.labels) << c.height << " " << label;
    }
  }
}

// A data folder of the test's own, set before the state reads where to save the library.
struct DataFolder {
  test_support::Scratch scratch;
  test_support::ScopedEnv data{"TAVELO_DATA_DIR", (scratch / "data").string()};
};

// The snap group in a row as the options bar will hold it.
class Snap : private DataFolder, public Panel {
 public:
  Snap() {
    drawer = [](gui::Region& ui, App& app) {
      auto row = ui.child(gui::Layout::across());
      panels::snap_controls(*row, app);
    };
    frames(2);
  }
};

TEST(SnapControls, TheToggleSaysWhatItSnapsToAndAClickFlipsIt) {
  Snap snap;
  App& app = snap.app();
  app.snap = true;
  app.tool = Tool::Points;
  app.front.camera.zoom = 40.0;
  snap.frames(2);
  ASSERT_NE(snap.node("Snap 0.5 mm"), nullptr);
  EXPECT_NE(snap.node("Snap to"), nullptr);
  snap.click("Snap 0.5 mm");
  EXPECT_FALSE(app.snap);
  EXPECT_NE(snap.node("Snap off"), nullptr);
  app.tool = Tool::Select;
  snap.click("Snap off");
  EXPECT_TRUE(app.snap);
  EXPECT_NE(snap.node("Snap"), nullptr);
}

TEST(SnapControls, TheMenuListsTheTargetsAndAPickFlipsOne) {
  Snap snap;
  App& app = snap.app();
  app.library.snap_art = true;
  snap.click("Snap to");
  for (const snap::Target& t : snap::targets) EXPECT_NE(snap.node(t.label), nullptr) << t.label;
  snap.click("Artwork edges");
  EXPECT_FALSE(app.library.snap_art);
  EXPECT_TRUE(app.library.snap_grid);
}

}  // namespace
}  // namespace props_panel_test
