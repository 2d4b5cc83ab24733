// The preview column on the headless host through the frame driver, with the product's look,
// over a hand-made preview of three parts: clicking the panel picks a part and draws its
// outline into the uploaded picture, the views switch what is drawn, the part card steps
// through the parts, and a kind chosen in the card becomes the part's entry in the options.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/auto/auto.hpp"
#include "app/shell/frame.hpp"
#include "app/state/auto/auto_parts.hpp"
#include "app/state/auto/auto_state.hpp"
#include "product/tavelo.hpp"
#include "themes/themes.hpp"
#include "ui/look.hpp"
#include "ui/theme.hpp"
#include "ui/ui.hpp"
#include "ui/widgets.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/look/icons/base.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/look.hpp"

namespace tavelo::app {
namespace {

namespace gui = zorl::gui;
using auto_::View;
using autodigitize::RegionKind;

constexpr geom::Pt origin{-30.0, -15.0};
constexpr double mm_per_px = 10.0;
constexpr std::size_t grid_w = 6, grid_h = 3;

// Part 0 (area 10) on the left, part 1 (30) in the middle, part 2 (20) on the right, and
// one pixel of no part.
const std::vector<std::string> rows{"001122", "0011.2", "001122"};

auto_::Preview three_parts(std::uint64_t generation) {
  auto_::Preview p;
  p.generation = generation;
  p.analysis.labels = raster::LabelGrid(grid_w, grid_h, raster::kNoLabel);
  p.analysis.origin = origin;
  p.analysis.mm_per_px = mm_per_px;
  p.analysis.threads = {design::Thread::make("Poppy", {220, 40, 30}), design::Thread::make("Leaf", {40, 160, 60}),
                        design::Thread::make("Ink", {20, 20, 90})};
  const double areas[] = {10.0, 30.0, 20.0};
  for (std::size_t i = 0; i < 3; ++i) {
    autodigitize::Region r;
    r.colour = static_cast<autodigitize::ColourIndex>(i);
    r.area = areas[i];
    r.width = 4.0;
    // The centre of the part's top-left pixel.
    r.centre = {origin.x + (2.0 * static_cast<double>(i) + 0.5) * mm_per_px, origin.y + 0.5 * mm_per_px};
    p.analysis.regions.push_back(r);
  }
  for (const std::string& row : rows)
    for (char c : row) p.labels.push_back(c == '.' ? -1 : c - '0');
  p.image.width = grid_w;
  p.image.height = grid_h;
  p.image.rgba.assign(grid_w * grid_h * 4, 200);
  p.result.objects = 3;
  p.colours = 3;
  p.stitches = 12345;
  p.trims = 1;
  return p;
}

class PreviewColumn : public ::testing::Test {
 protected:
  PreviewColumn() {
    ui::kit::look::register_hooks();
    zorl::ui::look::install_product(driver.ctx(), product(), classic_themes(), zorl::look::icons::base::SET);
    zorl::ui::look::install_classic(driver.ctx(), ui::kit::look::themes(), &ui::theme::style);
    driver.ctx().set_accessibility(true);
    window = std::make_unique<shell::WindowApp>(
        driver.ctx(), [](Host& host) { return App::with_library(host, production::Library{}); });
    app().library.setup_done = true;
    app().sheet = SheetKind::None;
    app().run_command = [](App&, std::string_view) {};
  }
  App& app() { return window->app(); }
  auto_::AutoState& state() { return app().front.auto_state(); }

  // A 200 x 100 artwork, placed from a file, with a current preview of the three parts.
  void with_artwork_and_preview() {
    Doc& d = app().front;
    d.artwork = image::RgbaImage{200, 100, std::vector<std::uint8_t>(200 * 100 * 4, 128)};
    d.artwork_texture = app().host->load_texture("backdrop-test", TextureImage{200, 100, d.artwork->pixels().rgba});
    design::Backdrop backdrop;
    backdrop.path = "/home/someone/Pictures/poppy logo.png";
    d.design.backdrop = backdrop;
    state().preview = three_parts(4);
    state().generation = 4;
    state().last = std::pair{autodigitize::AutoOpts{}, false};
  }

  void draw(gui::Region& root) {
    const gui::Rect all = root.available();
    auto column = root.child_at({all.min, {all.min.x + 360.0f, all.max.y}}, gui::Layout::down(), "column");
    auto_::auto_preview_column(*column, app());
  }
  gui::FrameResult frame() {
    return driver.frame([&](gui::Region& root) { draw(root); });
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  const gui::AccessNode* node(std::string_view label) {
    for (const gui::AccessNode& n : driver.ctx().last_access_tree().nodes) {
      if (n.label == label && n.bounds) return &n;
    }
    return nullptr;
  }
  std::string labels() {
    std::string all;
    for (const gui::AccessNode& n : driver.ctx().last_access_tree().nodes)
      if (!n.label.empty()) all += n.label + " | ";
    return all;
  }
  void click_at(gui::Vec2 at) {
    (void)driver.click(at, [&](gui::Region& root) { draw(root); });
    for (int i = 0; i < 3; ++i) {
      driver.wait(0.1);
      frame();
    }
  }
  void click(std::string_view label) {
    const gui::AccessNode* n = node(label);
    ASSERT_NE(n, nullptr) << label << ": " << labels();
    click_at(gui::centre_of(*n->bounds));
  }
  // The panel's centre of grid pixel (x, y): the 200 x 100 artwork is drawn 340 x 170.
  gui::Vec2 on_pixel(float x, float y) {
    const gui::AccessNode* n = node("Preview. Click a part to choose how it's sewn.");
    EXPECT_NE(n, nullptr) << labels();
    if (n == nullptr) return {};
    const gui::Vec2 c = gui::centre_of(*n->bounds);
    return {c.x - 170.0f + (x + 0.5f) / grid_w * 340.0f, c.y - 85.0f + (y + 0.5f) / grid_h * 170.0f};
  }
  // The uploaded picture of the preview, none when there is none.
  const gui::ColorImage* preview_picture() {
    const auto handle = driver.ctx().textures().find("auto-preview");
    if (!handle) return nullptr;
    const auto& live = driver.host().textures().live();
    const auto it = live.find(handle->native);
    return it == live.end() ? nullptr : &it->second;
  }
  std::size_t accent_pixels() {
    const gui::ColorImage* picture = preview_picture();
    if (picture == nullptr) return 0;
    const gui::Color a = ui::widgets::opaque_of(zorl::theme::Tokens::get().accent);
    std::size_t n = 0;
    for (std::size_t i = 0; i + 3 < picture->rgba.size(); i += 4) {
      if (picture->rgba[i] == a.r && picture->rgba[i + 1] == a.g && picture->rgba[i + 2] == a.b &&
          picture->rgba[i + 3] == 255) {
        ++n;
      }
    }
    return n;
  }
  // The images drawn this frame, in order.
  std::vector<gui::shape::Image> images(const gui::FrameResult& r) {
    std::vector<gui::shape::Image> out;
    for (const gui::ClippedShape& s : r.shapes)
      if (const auto* i = std::get_if<gui::shape::Image>(&s.shape)) out.push_back(*i);
    return out;
  }

  gui::FrameDriver driver;
  std::unique_ptr<shell::WindowApp> window;
};

TEST_F(PreviewColumn, WithoutArtworkThePanelSaysSoAndOffersToChooseSome) {
  frames(2);
  EXPECT_NE(node("No artwork yet"), nullptr) << labels();
  EXPECT_NE(node("\uE2CA  Choose artwork\u2026"), nullptr) << labels();
  EXPECT_EQ(node("Preview"), nullptr);
  EXPECT_EQ(node("\uE2CA  Choose different artwork\u2026"), nullptr);
}

TEST_F(PreviewColumn, ACurrentPreviewShowsItsFiguresTheCardAndTheArtworksName) {
  with_artwork_and_preview();
  frames(2);
  for (std::string_view text : {"Preview. Click a part to choose how it's sewn.", "Preview",
                                "3 objects in 3 threads: about 12,345 stitches and 1 trim.", "3 parts",
                                "Click a part of the preview, or step through them, to choose how it's sewn.",
                                "poppy logo.png", "\uE2CA  Choose different artwork\u2026"}) {
    EXPECT_NE(node(text), nullptr) << text << ": " << labels();
  }
  // Each block follows the one above it, in a column of any height: the card just under
  // the figures, the file name just under the card.
  const auto gap = [&](std::string_view above, std::string_view below) {
    return node(below)->bounds->min.y - node(above)->bounds->max.y;
  };
  EXPECT_LT(gap("3 objects in 3 threads: about 12,345 stitches and 1 trim.", "3 parts"), 40.0f);
  EXPECT_LT(gap("Click a part of the preview, or step through them, to choose how it's sewn.", "poppy logo.png"), 40.0f);
  // A preview of an older generation is not current: no figures, and "Updating…".
  state().generation = 5;
  const gui::FrameResult r = frame();
  frame();
  EXPECT_EQ(node("3 objects in 3 threads: about 12,345 stitches and 1 trim."), nullptr);
  const bool updating = std::any_of(r.shapes.begin(), r.shapes.end(), [](const gui::ClippedShape& s) {
    const auto* t = std::get_if<gui::shape::Text>(&s.shape);
    return t != nullptr && t->galley->text == "Updating\u2026";
  });
  EXPECT_TRUE(updating);
}

TEST_F(PreviewColumn, ClickingThePanelPicksThePartAndOutlinesIt) {
  with_artwork_and_preview();
  state().view = View::Parts;
  frames(2);
  ASSERT_NE(preview_picture(), nullptr);
  EXPECT_EQ(preview_picture()->width, grid_w);
  EXPECT_EQ(accent_pixels(), 0u);

  click_at(on_pixel(3, 2));
  ASSERT_TRUE(state().picked.has_value());
  EXPECT_EQ(*state().picked, state().preview->analysis.regions[1].centre);
  EXPECT_NE(node("Part 1 of 3"), nullptr) << labels();
  EXPECT_NE(node("Leaf, 4.0 mm wide, 30 mm\u00b2"), nullptr) << labels();
  EXPECT_GT(accent_pixels(), 0u);

  // The pixel of no part clears the pick and the outline.
  click_at(on_pixel(4, 1));
  EXPECT_FALSE(state().picked.has_value());
  EXPECT_EQ(accent_pixels(), 0u);
  EXPECT_NE(node("3 parts"), nullptr) << labels();
}

TEST_F(PreviewColumn, TheViewsSwitchWhatIsDrawnAndTheArtworkViewIgnoresClicks) {
  with_artwork_and_preview();
  frames(2);
  const TextureId artwork = *app().front.artwork_texture;
  struct Case {
    std::string_view segment;
    View view;
    std::vector<std::pair<bool, gui::Color>> drawn;  // (the artwork, its tint) in order
  };
  const gui::Color white = zorl::theme::white;
  for (const Case& c : {Case{"Artwork", View::Artwork, {{true, white}}}, Case{"Parts", View::Parts, {{false, white}}},
                        Case{"Stitches", View::Stitches, {{true, gui::Color{70, 70, 70, 70}}, {false, white}}}}) {
    SCOPED_TRACE(c.segment);
    click(c.segment);
    EXPECT_EQ(state().view, c.view);
    const std::vector<gui::shape::Image> drawn = images(frame());
    ASSERT_EQ(drawn.size(), c.drawn.size());
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      EXPECT_EQ(drawn[i].texture.native == artwork, c.drawn[i].first) << i;
      EXPECT_EQ(drawn[i].tint, c.drawn[i].second) << i;
      EXPECT_EQ(drawn[i].rect.width(), 340.0f);
      EXPECT_EQ(drawn[i].rect.height(), 170.0f);
    }
  }
  click("Artwork");
  click_at(on_pixel(0, 0));
  EXPECT_FALSE(state().picked.has_value());
}

TEST_F(PreviewColumn, NextPartStepsFromTheLargestAndPreviousFromTheSmallest) {
  with_artwork_and_preview();
  frames(2);
  const auto& regions = state().preview->analysis.regions;
  struct Step {
    std::string_view button;
    std::size_t part;
    std::string_view title;
  };
  for (const Step& s :
       {Step{"Next part", 1, "Part 1 of 3"}, Step{"Next part", 2, "Part 2 of 3"}, Step{"Next part", 0, "Part 3 of 3"},
        Step{"Next part", 1, "Part 1 of 3"}, Step{"Previous part", 0, "Part 3 of 3"}}) {
    SCOPED_TRACE(s.title);
    click(s.button);
    ASSERT_TRUE(state().picked.has_value());
    EXPECT_EQ(*state().picked, regions[s.part].centre);
    EXPECT_NE(node(s.title), nullptr) << labels();
  }
  state().picked.reset();
  frames(2);
  click("Previous part");
  EXPECT_EQ(state().picked, regions[0].centre);
}

TEST_F(PreviewColumn, ChoosingAKindInTheCardWritesThePartsEntry) {
  with_artwork_and_preview();
  state().picked = state().preview->analysis.regions[2].centre;
  frames(2);
  ASSERT_NE(node("Sew this part as"), nullptr) << labels();
  click("Satin");
  const std::vector<std::pair<geom::Pt, RegionKind>> satin{
      {state().preview->analysis.regions[2].centre, RegionKind::Satin}};
  EXPECT_EQ(app().auto_settings.part_kinds, satin);
  // The next preview sews the part as a satin; the suggested kind takes the entry away.
  state().preview->analysis.regions[2].kind = RegionKind::Satin;
  frames(2);
  click("Fill (suggested)");
  EXPECT_TRUE(app().auto_settings.part_kinds.empty());
}

TEST_F(PreviewColumn, ThePictureIsUploadedOnceAndReplacedOnlyWhenWhatItShowsChanges) {
  with_artwork_and_preview();
  frames(2);
  const auto first = driver.ctx().textures().find("auto-preview");
  ASSERT_TRUE(first.has_value());
  frames(3);
  EXPECT_EQ(driver.ctx().textures().find("auto-preview"), first);

  // Each rebuild frees the old picture before the new one takes the name: the store keeps
  // textures by name, so freeing the old one later would take the new one with it.
  click("Parts");
  ASSERT_TRUE(state().preview_texture.has_value());
  EXPECT_EQ(driver.ctx().textures().find("auto-preview"), gui::TextureHandle{state().preview_texture->texture});
  click_at(on_pixel(0, 0));
  EXPECT_EQ(driver.ctx().textures().find("auto-preview"), gui::TextureHandle{state().preview_texture->texture});
  state().preview = three_parts(5);  // a new run's answer, taken up without its old picture
  state().preview_texture.reset();
  state().generation = 5;
  frames(2);
  const auto last = driver.ctx().textures().find("auto-preview");
  ASSERT_TRUE(last.has_value());
  EXPECT_NE(last, first);
  // Every picture replaced is gone once its last frame was rendered: the artwork and one
  // picture are left.
  EXPECT_EQ(driver.host().textures().live().size(), 2u);
  EXPECT_EQ(state().preview_texture->generation, 5u);
  EXPECT_EQ(state().preview_texture->view, View::Parts);
  EXPECT_EQ(state().preview_texture->picked, state().picked);
}

TEST_F(PreviewColumn, APhotosVeilNeedsTheFinishedSubject) {
  with_artwork_and_preview();
  app().auto_settings.preset = autodigitize::Preset::Photo;
  state().view = View::Artwork;
  state().subject_on = true;
  frames(2);
  EXPECT_EQ(images(frame()).size(), 1u);  // the artwork alone
  EXPECT_FALSE(driver.ctx().textures().find("auto-subject").has_value());

  image::GreyImage mask{200, 100, std::vector<std::uint8_t>(200 * 100, 255)};
  mask.grey[0] = 0;
  state().subject_job.state = auto_::Pending<autodigitize::Subject>::Done{autodigitize::Subject::make(mask)};
  frame();
  const std::vector<gui::shape::Image> drawn = images(frame());
  ASSERT_EQ(drawn.size(), 2u);
  const auto veil = driver.ctx().textures().find("auto-subject");
  ASSERT_TRUE(veil.has_value());
  EXPECT_EQ(drawn[1].texture, *veil);
  EXPECT_EQ(drawn[1].rect, drawn[0].rect);
  const gui::ColorImage& picture = driver.host().textures().live().at(veil->native);
  const Rgb fabric = app().front.design.fabric;
  EXPECT_EQ(std::vector<std::uint8_t>(picture.rgba.begin(), picture.rgba.begin() + 8),
            (std::vector<std::uint8_t>{fabric.r, fabric.g, fabric.b, 204, fabric.r, fabric.g, fabric.b, 0}));
}

TEST_F(PreviewColumn, TheFocusedPanelIsRingedAndTheFileNameCarriesTheWholePath) {
  with_artwork_and_preview();
  frames(2);
  const gui::AccessNode* panel = node("Preview. Click a part to choose how it's sewn.");
  ASSERT_NE(panel, nullptr);
  // The tree is made anew each frame: keep what is needed of the node, not the node.
  const gui::Rect rect = *panel->bounds;
  const gui::WidgetId panel_id = panel->id;
  const auto ringed = [&](const gui::FrameResult& r) {
    return std::any_of(r.shapes.begin(), r.shapes.end(), [&](const gui::ClippedShape& s) {
      const auto* shape = std::get_if<gui::shape::Rect>(&s.shape);
      return shape != nullptr && shape->rect == gui::expanded(rect, 2.0f) &&
             shape->radius == gui::CornerRadii::same(12.0f) && shape->stroke.width == 2.0f &&
             shape->stroke.color == zorl::theme::Tokens::get().accent;
    });
  };
  EXPECT_FALSE(ringed(frame()));
  driver.ctx().request_focus(panel_id);
  frame();
  EXPECT_TRUE(ringed(frame()));

  const gui::AccessNode* name = node("poppy logo.png");
  ASSERT_NE(name, nullptr) << labels();
  EXPECT_EQ(name->description, "/home/someone/Pictures/poppy logo.png");
}

TEST_F(PreviewColumn, ThePickedPartsCardTellsOfTheSubjectAndTheGradient) {
  with_artwork_and_preview();
  autodigitize::Region& part = state().preview->analysis.regions[2];
  const auto& threads = state().preview->analysis.threads;
  part.ramp = autodigitize::Ramp{threads[0], threads[2], {1.0, 0.0}, threads[0].rgb, threads[2].rgb};
  part.auto_kind = RegionKind::Skip;
  part.kind = RegionKind::Skip;
  state().picked = part.centre;
  frames(2);
  for (std::string_view text : {"Part 2 of 3", "Ink, 4.0 mm wide, 20 mm\u00b2", "Don't sew (suggested)",
                                "Left out: it's outside the subject Vision found. Choose how to sew it to put it back.",
                                "A gradient: one fill, Poppy blending into Ink."}) {
    EXPECT_NE(node(text), nullptr) << text << ": " << labels();
  }
  // Sewn after all, as the person chose: the other line, and the choice is kept.
  click("Run");
  EXPECT_EQ(app().auto_settings.part_kinds,
            (std::vector<std::pair<geom::Pt, RegionKind>>{{part.centre, RegionKind::Run}}));
  part.kind = RegionKind::Run;
  frames(2);
  EXPECT_NE(node("Outside the subject Vision found, sewn as you chose."), nullptr) << labels();
  EXPECT_EQ(node("Left out: it's outside the subject Vision found. Choose how to sew it to put it back."), nullptr);
}

}  // namespace
}  // namespace tavelo::app
