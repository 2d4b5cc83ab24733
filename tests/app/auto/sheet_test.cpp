// The auto-digitize sheet through the real sheet host on the headless host: the first
// screen without artwork, the two columns with it, the footer's check box and buttons,
// and what "Cancel" and "Digitize artwork" do with the sheet's state.
#include "app/auto/auto.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/frame.hpp"
#include "product/tavelo.hpp"
#include "themes/themes.hpp"
#include "ui/look.hpp"
#include "ui/theme.hpp"
#include "ui/ui.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/look/icons/base.hpp"
#include "zorl/ui/look.hpp"
#include "app/state/auto/auto_state.hpp"

namespace tavelo::app {
namespace {

namespace gui = zorl::gui;
namespace zui = zorl::ui;

// The label exactly as the access tree holds it, with its leading symbol and two spaces, because
// node() compares whole strings.
constexpr std::string_view digitize = "\uE6B6  Digitize artwork";
constexpr std::string_view intro = "Turns artwork into fills, satins and runs you can edit.";

// Draws the whole window, so the sheet is opened, stepped and closed by the real host. Tests that
// need artwork call load_artwork() first, then show_current_preview() if they want a finished
// preview, and open() last, so the sheet's first step already finds them.
class AutoSheet : public ::testing::Test {
 protected:
  AutoSheet() {
    ui::kit::look::register_hooks();
    zui::look::install_product(driver.ctx(), product(), classic_themes(), zorl::look::icons::base::SET);
    zui::look::install_classic(driver.ctx(), ui::kit::look::themes(), &ui::theme::style);
    // node() and click() find everything through the access tree.
    driver.ctx().set_accessibility(true);
    window = std::make_unique<shell::WindowApp>(
        driver.ctx(), [](Host& host) { return App::with_library(host, production::Library{}); });
    app().library.setup_done = true;
    // Starting with no sheet means that the one a test sees is the one open() asked for.
    app().sheet = SheetKind::None;
    app().run_command = [](App&, std::string_view) {};
    // An empty design lets the tests tell by the object count whether digitizing put anything into
    // it.
    app().front.design.objects.clear();
  }
  // Opening the sheet can start workers. They are stopped here, while the window and its
  // application still exist, since members are destroyed only after this body has run.
  ~AutoSheet() override { app().stop_jobs(); }

  App& app() { return window->app(); }
  auto_::AutoState& st() { return app().front.auto_state(); }
  void frame() {
    driver.frame([&](gui::Region& root) { window->frame_ui(root); });
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // The extra frames let the sheet take its first step and lay itself out before a test looks at
  // it.
  void open() {
    app().open_sheet(SheetKind::AutoDigitize);
    frames(3);
  }
  // A 40 x 20 artwork placed 60 mm wide, as opening a file leaves it.
  void load_artwork() {
    app().front.artwork = image::RgbaImage{40, 20, std::vector<std::uint8_t>(40 * 20 * 4, 200)};
    app().front.design.backdrop = design::Backdrop{"logo.png", {0.0, 0.0}, 60.0, 0.55f, true};
    app().front.artwork_texture = window->host().load_texture("artwork",
                                                              TextureImage{40, 20, app().front.artwork->pixels().rgba});
  }
  // A preview current for the options in force, with one run line in it. The runs the
  // sheet starts are left to their workers; this one is what the sheet shows.
  void show_current_preview() {
    // Needs the artwork loaded. The key, the options and the generation are what the sheet works
    // out for itself, so on opening it finds nothing changed and keeps this preview. With a
    // different key or other options it would be outdated.
    st().art_key = auto_::art_key(*app().front.artwork);
    st().last = std::pair{*auto_opts(app()), st().subject_on};
    st().preview = auto_::Preview{};
    st().preview->generation = st().generation;
    // Cloned from the document's design so that everything but the objects and threads matches it.
    design::Design made = app().front.design.clone();
    made.objects.clear();
    made.threads = {design::Thread{"Made red", Rgb{200, 10, 10}, "R1", "Brand", 0}};
    made.add(design::Path{{design::Node::corner({0.0, 0.0}), design::Node::corner({5.0, 0.0})}, false},
             design::params::Style::Run, ThreadIndex{0});
    // The name is how later tests tell this object from one made by a real run.
    made.objects[0].name = "from the preview";
    st().preview->design = std::move(made);
    st().preview->result.objects = 1;
    st().preview->result.threads = 1;
  }

  // Skips nodes without bounds, since they can't be clicked. The pointer is good only until the
  // next frame, which makes the tree anew.
  const gui::AccessNode* node(std::string_view label) {
    for (const gui::AccessNode& n : driver.ctx().last_access_tree().nodes) {
      if (n.bounds && n.label == label) return &n;
    }
    return nullptr;
  }
  std::string labels() {
    std::string all;
    for (const gui::AccessNode& n : driver.ctx().last_access_tree().nodes) {
      if (!n.label.empty()) all += n.label + " | ";
    }
    return all;
  }
  // The first frame brings the bounds up to date. The move and the press then get a frame each and
  // the release gets two, so the sheet sees them as separate steps. A disabled button is clicked
  // like any other.
  void click(std::string_view label) {
    frame();
    const gui::AccessNode* n = node(label);
    ASSERT_NE(n, nullptr) << label << ": " << labels();
    driver.move_to(gui::centre_of(*n->bounds));
    frame();
    driver.press();
    frame();
    driver.release();
    frames(2);
  }

  // Declared before the window, which uses its context, so the window is destroyed first.
  gui::FrameDriver driver;
  std::unique_ptr<shell::WindowApp> window;
};

TEST_F(AutoSheet, WithoutArtworkTheFirstScreenAsksForIt) {
  open();
  ASSERT_EQ(app().sheet, SheetKind::AutoDigitize);
  EXPECT_NE(node(intro), nullptr) << labels();
  EXPECT_NE(node("PNG, JPG or SVG; or drop it on the window"), nullptr) << labels();
  EXPECT_NE(node("Kind of artwork"), nullptr) << labels();
  EXPECT_NE(node(auto_::preset_description(autodigitize::Preset::Logo)), nullptr) << labels();
  const gui::AccessNode* choose = node("\uE2CA  Choose artwork\u2026");
  ASSERT_NE(choose, nullptr) << labels();
  EXPECT_FALSE(choose->disabled);
  // Nothing to digitize yet.
  const gui::AccessNode* go = node(digitize);
  ASSERT_NE(go, nullptr) << labels();
  // The button is shown but disabled, so the footer looks the same before and after artwork is
  // chosen.
  EXPECT_TRUE(go->disabled);
  EXPECT_NE(node("Replace the current design"), nullptr) << labels();
  EXPECT_NE(node("Cancel"), nullptr) << labels();
}

TEST_F(AutoSheet, TheKindOfArtworkResetsTheStoredOptions) {
  // Two options are moved from their usual values: the spacing must come back as Photo's 0.42,
  // while the 8.0 for the resolution has to survive the reset.
  app().auto_settings.spacing_mm = 0.7;
  app().auto_settings.max_px_per_mm = 8.0;
  open();
  click("Photo");
  EXPECT_EQ(app().auto_settings.preset, autodigitize::Preset::Photo);
  EXPECT_EQ(app().auto_settings.spacing_mm, 0.42);
  EXPECT_EQ(app().auto_settings.max_px_per_mm, 8.0);
  frame();
  EXPECT_NE(node(auto_::preset_description(autodigitize::Preset::Photo)), nullptr) << labels();
}

TEST_F(AutoSheet, WithArtworkTheColumnsReplaceTheFirstScreen) {
  load_artwork();
  open();
  EXPECT_EQ(node(intro), nullptr) << labels();
  EXPECT_EQ(node("\uE2CA  Choose artwork\u2026"), nullptr) << labels();
  EXPECT_EQ(node("PNG, JPG or SVG; or drop it on the window"), nullptr) << labels();
  const gui::AccessNode* go = node(digitize);
  ASSERT_NE(go, nullptr) << labels();
  // No finished preview was supplied here: having artwork is enough to enable the button.
  EXPECT_FALSE(go->disabled);
  // The sheet's step ran: the artwork is known and its options counted.
  EXPECT_EQ(st().art_key, auto_::art_key(*app().front.artwork));
  EXPECT_TRUE(st().last);
}

TEST_F(AutoSheet, TheCheckBoxSetsWhetherTheDesignIsReplaced) {
  load_artwork();
  open();
  ASSERT_TRUE(app().replace_design);
  click("Replace the current design");
  EXPECT_FALSE(app().replace_design);
  click("Replace the current design");
  EXPECT_TRUE(app().replace_design);
}

TEST_F(AutoSheet, CancelClosesAndKeepsThePreview) {
  load_artwork();
  show_current_preview();
  open();
  ASSERT_TRUE(st().current());
  // Kept to show that closing and opening again doesn't count as a change that would call for a
  // new run.
  const std::uint64_t generation = st().generation;
  click("Cancel");
  EXPECT_EQ(app().sheet, SheetKind::None);
  ASSERT_TRUE(st().preview);
  EXPECT_EQ(st().preview->design.objects.size(), 1u);
  // Cancel must leave the document alone even though a finished preview was at hand.
  EXPECT_TRUE(app().front.design.objects.empty());

  open();
  EXPECT_TRUE(st().current());
  EXPECT_EQ(st().generation, generation);
  EXPECT_EQ(st().preview->design.objects[0].name, "from the preview");
}

TEST_F(AutoSheet, ACurrentPreviewIsWhatDigitizingGives) {
  load_artwork();
  show_current_preview();
  open();
  click(digitize);
  EXPECT_EQ(app().sheet, SheetKind::None);
  // The preview is used up by digitizing, unlike with Cancel.
  EXPECT_FALSE(st().preview);
  // The frames give the application time to take the result into the document.
  frames(3);
  ASSERT_EQ(app().front.design.objects.size(), 1u);
  // The name proves that the preview itself was used and not the result of a fresh run.
  EXPECT_EQ(app().front.design.objects[0].name, "from the preview");
}

TEST_F(AutoSheet, TheDigitizeButtonWaitsForARunningJob) {
  load_artwork();
  show_current_preview();
  // An engaged job is enough to count as running, and it stays so because no worker will ever
  // finish it.
  app().front.job = Job{};  // its worker has not answered
  open();
  const gui::AccessNode* go = node(digitize);
  ASSERT_NE(go, nullptr) << labels();
  EXPECT_TRUE(go->disabled);
  // The click lands on the disabled button and must do nothing: the sheet stays open and the
  // preview isn't used up.
  click(digitize);
  EXPECT_EQ(app().sheet, SheetKind::AutoDigitize);
  EXPECT_TRUE(st().preview);
}

}  // namespace
}  // namespace tavelo::app
