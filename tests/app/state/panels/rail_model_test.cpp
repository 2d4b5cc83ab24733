// The tool rail's sizing, names and lit buttons, and the snap controls' words and the
// changes their clicks and menu picks make, on a state over the fake window.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "app/state/commands/menu_layout.hpp"
#include "app/state/panels/rail_model.hpp"
#include "production/library.hpp"
#include "app/state/state_support.hpp"
#include "zorl/product/product.hpp"

namespace state_test {
namespace {

namespace fs = std::filesystem;

TEST(RailModel, TheRoomDecidesButtonSizeAndLabels) {
  const struct {
    float height;
    rail::Sizing sizing;
  } cases[] = {
      // 14 buttons of 46 points under the 61 the rail keeps: roomy from exactly here.
      {705.0f, {46.0f, true}},
      {2000.0f, {46.0f, true}},
      // One point less drops to the compact sizes, which stop at 34.
      {704.0f, {34.0f, false}},
      {61.0f + 14.0f * 30.0f, {30.0f, false}},
      // Below 14 x 26 the buttons stay at 26 and the rest is reached by scrolling.
      {61.0f + 364.0f, {26.0f, false}},
      {300.0f, {26.0f, false}},
      {0.0f, {26.0f, false}},
      {std::numeric_limits<float>::quiet_NaN(), {26.0f, false}},
  };
  for (const auto& c : cases) EXPECT_EQ(rail::sizing(c.height), c.sizing) << c.height;
}

TEST(RailModel, RowsComeInFourGroupsWithTheirNames) {
  const std::vector<std::vector<std::string>> names{
      {"Select and transform", "Edit points and curves", "Edit single stitches"},
      {"Run stitch", "Satin column", "Width", "Fill area", "Shapes", "Lettering"},
      {"Stitch direction tool", "Measure a distance", "Hand"},
      {"Auto-digitize artwork", "Patch or applique"},
  };
  std::size_t total = 0;
  for (std::size_t g = 0; g < rail::group_count; ++g) {
    std::vector<std::string> got;
    for (const rail::Row& row : rail::group(g)) got.emplace_back(rail::name(row));
    EXPECT_EQ(got, names[g]) << "group " << g;
    total += got.size();
  }
  EXPECT_EQ(total, rail::rows().size());
  EXPECT_TRUE(rail::group(rail::group_count).empty());
  // Every tool row runs the command the menus and keys run for that tool.
  for (const rail::Row& row : rail::rows()) {
    if (row.tool) {
      EXPECT_EQ(row.command, commands::tool_id(*row.tool)) << row.label;
    }
  }
}

class RailActive : public StateTest, public ::testing::Test {
 public:
  // The labels of the lit buttons.
  std::vector<std::string_view> lit() const {
    std::vector<std::string_view> out;
    for (const rail::Row& row : rail::rows()) {
      if (rail::active(app, row)) out.push_back(row.label);
    }
    return out;
  }
};

TEST_F(RailActive, TheToolOrTheOpenSheetLightsOneButton) {
  using V = std::vector<std::string_view>;
  app.sheet = SheetKind::None;
  app.tool = Tool::Select;
  EXPECT_EQ(lit(), V{"Select"});
  app.tool = Tool::Pan;
  EXPECT_EQ(lit(), V{"Hand"});
  app.tool = Tool::Run;
  EXPECT_EQ(lit(), V{"Run"});
  // Drawing a fill's guide uses the Run tool without it being the person's choice.
  app.front.guide_for = tavelo::ObjectId{7};
  EXPECT_EQ(lit(), V{});
  app.front.guide_for.reset();
  app.tool = Tool::Fill;
  // A sheet lights its button beside the tool's, and closing it clears the light.
  app.sheet = SheetKind::AutoDigitize;
  EXPECT_EQ(lit(), (V{"Fill", "Auto"}));
  app.sheet = SheetKind::Patch;
  EXPECT_EQ(lit(), (V{"Fill", "Patch"}));
  app.sheet = SheetKind::Optimize;
  EXPECT_EQ(lit(), V{"Fill"});
}

TEST(SnapModel, TheToggleNamesTheGridStepOfTheZoom) {
  const struct {
    bool on;
    Tool tool;
    float zoom;
    const char* label;
  } cases[] = {
      {true, Tool::Points, 40.0f, "Snap 0.5 mm"},
      {true, Tool::Select, 40.0f, "Snap"},
      {true, Tool::Points, 0.5f, "Snap 10 mm"},
      {true, Tool::Fill, 100.0f, "Snap 0.1 mm"},
      {true, Tool::Run, 10.0f, "Snap 1 mm"},
      {true, Tool::Run, 5.0f, "Snap 2 mm"},
      {true, Tool::Run, 2.0f, "Snap 5 mm"},
      {false, Tool::Points, 40.0f, "Snap off"},
      {false, Tool::Select, 40.0f, "Snap off"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(snap::toggle_label(c.on, c.tool, c.zoom), c.label) << c.zoom << " " << tool_name(c.tool);
  }
}

TEST(SnapModel, TheStepIsTheFirstTenPointsWide) {
  // 0.1 mm is 10 points at 100 points per mm; a hair less and the grid is 0.2 mm.
  EXPECT_EQ(snap::grid_step(100.0f), 0.1);
  EXPECT_EQ(snap::grid_step(99.99f), 0.2);
  // Past every step's reach the grid is 10 mm; NaN zoom too.
  EXPECT_EQ(snap::grid_step(1.99f), 10.0);
  EXPECT_EQ(snap::grid_step(std::numeric_limits<float>::quiet_NaN()), 10.0);
}

TEST(SnapModel, TheHoverTellsHowMovingOrPlacingSnaps) {
  EXPECT_EQ(snap::toggle_hover(Tool::Select, 40.0f),
            "Moving snaps the selection's edges and centre to other objects, the hoop's centre lines and edges, "
            "guides and the grid, within 7 pixels. Hold Ctrl to move freely, Alt with an arrow to go on to the "
            "next.");
  EXPECT_EQ(snap::toggle_hover(Tool::Points, 40.0f),
            "Corners land on a 0.5 mm grid; every point lands on nearby points. Curve points, handles and bends "
            "skip the grid, so curves stay smooth. Zoom in for a finer grid, down to 0.1 mm. Hold Ctrl to place "
            "freely.");
  EXPECT_NE(snap::toggle_hover(Tool::Run, 0.5f).find("on a 10 mm grid"), std::string::npos);
}

class SnapPick : public StateTest, public ::testing::Test {
 public:
  SnapPick() {
    app.library.snap_art = true;
    app.library.snap_grid = true;
  }
  fs::path library_file() const { return tavelo::production::Library::path(*app.product); }
  tavelo::production::Library stored() const { return tavelo::production::Library::load(*app.product).library; }
  std::string log_text() const {
    std::ifstream in(app.product->log_dir() / "app.log");
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
};

TEST_F(SnapPick, EveryTargetHasItsRowAndShowsItsSwitch) {
  std::vector<std::string> ids;
  for (const snap::Target& t : snap::targets) ids.push_back(snap::item_id(t));
  EXPECT_EQ(ids, (std::vector<std::string>{"snap:Grid", "snap:Points", "snap:Objects", "snap:Hoop", "snap:Guides",
                                           "snap:Artwork edges"}));
  app.library.snap_hoop = false;
  for (const snap::Target& t : snap::targets) EXPECT_EQ(snap::checked(app.library, t), t.label != "Hoop") << t.label;
}

TEST_F(SnapPick, APickFlipsItsTargetAndSavesEachTime) {
  ASSERT_NE(app.product, nullptr);
  snap::pick(app, "snap:Artwork edges");
  EXPECT_FALSE(app.library.snap_art);
  EXPECT_TRUE(app.library.snap_grid);
  EXPECT_FALSE(stored().snap_art);
  // The second pick puts the first value back and writes the file again.
  fs::remove(library_file());
  snap::pick(app, "snap:Artwork edges");
  EXPECT_TRUE(app.library.snap_art);
  ASSERT_TRUE(fs::exists(library_file()));
  EXPECT_TRUE(stored().snap_art);
}

TEST_F(SnapPick, AnUnknownTargetStillSavesAndOtherIdsDoNothing) {
  const tavelo::production::Library before = app.library;
  snap::pick(app, "snap:Everything");
  EXPECT_TRUE(fs::exists(library_file()));
  fs::remove(library_file());
  for (const char* id : {"snap", "grid", "view.snap_to.grid", "Snap:Grid"}) snap::pick(app, id);
  EXPECT_FALSE(fs::exists(library_file()));
  for (const snap::Target& t : snap::targets) {
    EXPECT_EQ(snap::checked(app.library, t), snap::checked(before, t)) << t.label;
  }
}

TEST_F(SnapPick, AFailedSaveKeepsTheSwitchAndIsLogged) {
  // A folder where the file should go: the save cannot replace it.
  fs::remove(library_file());
  fs::create_directories(library_file() / "taken");
  snap::pick(app, "snap:Grid");
  EXPECT_FALSE(app.library.snap_grid);
  EXPECT_NE(log_text().find("snap: the library was not saved ("), std::string::npos) << log_text();
  EXPECT_TRUE(toasts().empty());
}

TEST_F(SnapPick, TheToggleFlipsSnappingWithoutSaving) {
  app.snap = true;
  snap::flip(app);
  EXPECT_FALSE(app.snap);
  snap::flip(app);
  EXPECT_TRUE(app.snap);
  EXPECT_FALSE(fs::exists(library_file()));
}

}  // namespace
}  // namespace state_test
