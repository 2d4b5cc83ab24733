#include "app/state/auto/auto_state.hpp"
#include "app/state/documents/artwork.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <limits>
#include <thread>

#include <stb_image_write.h>

#include "app/state/agents/agents.hpp"
#include "app/state/core/app.hpp"
#include "app/state/documents/imports.hpp"
#include "app/state/documents/tabs.hpp"
#include "app/state/state_support.hpp"
#include "app/state/documents/document_forms.hpp"

namespace artwork_test {

using namespace state_test;
using tavelo::design::Backdrop;
using tavelo::design::Hoop;
using tavelo::image::RgbaImage;
namespace fs = std::filesystem;

// A w x h picture whose every pixel differs from its neighbours, so a lost or moved
// pixel shows.
RgbaImage pattern_image(std::uint32_t w, std::uint32_t h) {
  RgbaImage out{w, h, {}};
  out.rgba.resize(std::size_t{w} * h * 4);
  for (std::size_t i = 0; i < out.rgba.size(); ++i) out.rgba[i] = static_cast<std::uint8_t>((i * 37 + i / 4) % 251);
  for (std::size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
  return out;
}

void write_png(const fs::path& path, const RgbaImage& image) {
  ASSERT_NE(stbi_write_png(path.string().c_str(), static_cast<int>(image.width), static_cast<int>(image.height), 4,
                           image.rgba.data(), static_cast<int>(image.width * 4)),
            0);
}

void write_text(const fs::path& path, std::string_view text) { std::ofstream(path, std::ios::binary) << text; }

class Artwork : public StateTest, public ::testing::Test {
 protected:
  Artwork() { app.front.design.hoop = Hoop{"square", 100.0, 100.0, tavelo::design::HoopShape::Rect}; }

  fs::path png(std::string name, std::uint32_t w, std::uint32_t h) {
    const fs::path path = scratch / name;
    write_png(path, pattern_image(w, h));
    return path;
  }
  std::vector<std::string> texture_names() const {
    std::vector<std::string> out;
    for (const auto& [id, name] : host.textures) out.push_back(name);
    return out;
  }
};

TEST(ArtworkRules, AFreshBackdropIsThreeQuartersOfTheHoopRoundedHalfAway) {
  struct Case {
    double hoop_w, hoop_h;
    std::uint32_t w, h;
    double width;
  };
  const Case cases[] = {
      {100, 100, 2000, 1000, 75.0},  // limited by the hoop's width
      {100, 100, 1000, 2000, 38.0},  // 37.5, away from zero
      {130, 180, 1000, 1000, 98.0},  // 97.5 by the width, 135 by the height
      {100, 100, 3, 0, 75.0},        // no height: the width decides
      {100, 100, 0, 0, 75.0},        // not a number: the width decides
      {101, 102, 1, 1, 76.0},        // 75.75 by the width, 76.5 by the height
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " in " << c.hoop_w << " x " << c.hoop_h);
    EXPECT_EQ(tavelo::app::backdrop_width(Hoop{"h", c.hoop_w, c.hoop_h, tavelo::design::HoopShape::Rect}, c.w, c.h),
              c.width);
  }
}

TEST(ArtworkRules, DrawingsAreKnownByTheExtensionAfterTheLastDot) {
  const std::pair<const char*, bool> cases[] = {
      {"LOGO.SVG", true},       {"logo.Svg", true},       {"/a/b/logo.svg", true}, {"..svg", true},
      {"logo.svg.png", false},  {".svg", false},          {"svg", false},          {"logo.svgz", false},
      {"dir.svg/logo.png", false}, {"logo.", false},
  };
  for (const auto& [name, svg] : cases) EXPECT_EQ(is_svg_name(name), svg) << name;
  // The name's bytes decide, so a name that is not UTF-8 still routes.
  EXPECT_TRUE(is_svg_name(fs::path(std::string("\xff\xfe.svg"))));
}

TEST(ArtworkRules, ATooLargePictureIsShownHalvedUntilTheStoreTakesIt) {
  struct Case {
    const char* name;
    std::uint32_t w, h;
    std::uint32_t limit;  // the largest side the store takes
    std::vector<std::pair<std::uint32_t, std::uint32_t>> tried;
    bool shown;
  };
  const std::vector<Case> cases = {
      {"taken whole", 8, 4, 16, {{8, 4}}, true},
      {"halved twice", 40, 10, 16, {{40, 10}, {20, 5}, {10, 2}}, true},
      {"a thin side stays one pixel", 64, 1, 20, {{64, 1}, {32, 1}, {16, 1}}, true},
      {"refused down to one pixel", 4, 2, 0, {{4, 2}, {2, 1}, {1, 1}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RgbaImage art = pattern_image(c.w, c.h);
    const RgbaImage original = art;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> tried;
    const auto shown = upload_for_display(art, [&](const TextureImage& t) -> TextureId {
      EXPECT_EQ(t.rgba.size(), std::size_t{t.width} * t.height * 4);
      tried.emplace_back(t.width, t.height);
      return t.width <= c.limit && t.height <= c.limit ? 9 : 0;
    });
    EXPECT_EQ(tried, c.tried);
    EXPECT_EQ(shown, c.shown ? std::optional<TextureId>(9) : std::nullopt);
    // The digitizer's copy keeps every pixel, whatever size was shown.
    EXPECT_EQ(art, original);
  }
}

TEST_F(Artwork, ABitmapBecomesTheBackdropItsPixelsAndATexture) {
  const fs::path file = png("logo.svg.png", 30, 60);
  open_artwork(app, file, host);

  EXPECT_TRUE(app.toasts.empty());
  EXPECT_EQ(app.sheet, SheetKind::AutoDigitize);
  EXPECT_TRUE(app.front.history.changed);
  EXPECT_TRUE(app.front.edited);
  EXPECT_TRUE(app.front.replan);
  EXPECT_TRUE(app.front.fit_view);
  ASSERT_TRUE(app.front.artwork);
  EXPECT_EQ(app.front.artwork->pixels(), pattern_image(30, 60));
  ASSERT_TRUE(app.front.design.backdrop);
  EXPECT_EQ(*app.front.design.backdrop, (Backdrop{file.string(), {0.0, 0.0}, 38.0, 0.55f, true}));
  ASSERT_TRUE(app.front.artwork_texture);
  EXPECT_EQ(host.textures.at(*app.front.artwork_texture), backdrop_texture_name(app.front.id));
  // Ready to digitize where it lies.
  const auto opts = auto_opts(app);
  ASSERT_TRUE(opts);
  EXPECT_EQ(opts->width_mm, 38.0);
}

TEST_F(Artwork, APictureLargerThanTheWindowHoldsIsReducedInItsShape) {
  // A dark upper and a light lower half: cheap to write, and a reduction keeps them.
  const std::uint32_t w = 8200, h = 2048;
  RgbaImage big{w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4, 255)};
  for (std::size_t i = 0; i < big.rgba.size() / 2; ++i)
    if (i % 4 != 3) big.rgba[i] = 40;
  const fs::path file = scratch / "wide.png";
  const int level = stbi_write_png_compression_level;
  stbi_write_png_compression_level = 1;  // writing at the usual level takes seconds
  write_png(file, big);
  stbi_write_png_compression_level = level;
  open_artwork(app, file, host);

  ASSERT_TRUE(app.front.artwork);
  const tavelo::image::ImageSize held{app.front.artwork->width(), app.front.artwork->height()};
  EXPECT_EQ(held, tavelo::image::size_within({w, h}, tavelo::image::window_artwork_pixels));
  EXPECT_LE(std::uint64_t{held.width} * held.height, tavelo::image::window_artwork_pixels);
  EXPECT_LT(held.width, w);
  const auto& pixels = app.front.artwork->pixels().rgba;
  EXPECT_EQ(pixels.front(), 40);
  EXPECT_EQ(pixels[pixels.size() - 2], 255);
  ASSERT_TRUE(app.front.design.backdrop);
  EXPECT_EQ(app.front.design.backdrop->width_mm, 75.0);
}

TEST_F(Artwork, ADrawingOpensTheImportSheetUnread) {
  const fs::path file = scratch / "LOGO.SVG";
  write_text(file, "<svg xmlns='http://www.w3.org/2000/svg'/>");
  document_forms(app).import_svg.file = scratch / "older.svg";
  const auto before = app.front.design;
  open_artwork(app, file, host);
  EXPECT_EQ(app.sheet, SheetKind::ImportSvg);
  EXPECT_EQ(document_forms(app).import_svg.file, file);
  EXPECT_EQ(app.front.design, before);
  EXPECT_TRUE(host.textures.empty());
  EXPECT_TRUE(app.toasts.empty());
}

TEST_F(Artwork, AFailedLoadKeepsTheArtworkThereWas) {
  const fs::path good = png("first.png", 20, 10);
  ASSERT_TRUE(app.load_backdrop(good, host, true));
  app.close_sheet();
  app.front.edited = false;
  app.front.history.changed = false;
  const auto artwork = app.front.artwork;
  const auto texture = app.front.artwork_texture;
  const auto backdrop = app.front.design.backdrop;

  write_text(scratch / ".svg", "<svg xmlns='http://www.w3.org/2000/svg'/>");  // no extension: a bitmap
  write_text(scratch / "damaged.png", "\x89PNG but nothing more");
  write_text(scratch / "empty.png", "");
  for (const fs::path& file : {scratch / ".svg", scratch / "damaged.png", scratch / "empty.png", scratch / "gone.png"}) {
    SCOPED_TRACE(file.filename().string());
    app.toasts.clear();
    open_artwork(app, file, host);
    ASSERT_EQ(app.toasts.size(), 1u);
    EXPECT_TRUE(app.toasts[0].error);
    EXPECT_TRUE(app.toasts[0].text.starts_with("Couldn't open that image: ")) << app.toasts[0].text;
    EXPECT_GT(app.toasts[0].text.size(), std::string_view("Couldn't open that image: ").size());
    EXPECT_EQ(app.sheet, SheetKind::None);
    EXPECT_EQ(app.front.artwork, artwork);
    EXPECT_EQ(app.front.artwork_texture, texture);
    EXPECT_EQ(app.front.design.backdrop, backdrop);
    EXPECT_FALSE(app.front.edited);
    EXPECT_FALSE(app.front.history.changed);
    EXPECT_TRUE(host.freed.empty());
  }
}

TEST_F(Artwork, ALoadReplacesThePictureAndPlacesItOnlyWhenAsked) {
  ASSERT_TRUE(app.load_backdrop(png("first.png", 20, 10), host, true));
  const TextureId first = *app.front.artwork_texture;
  // The person moved and resized it; the design was saved and opened again.
  app.front.design.backdrop->center = {12.0, -4.0};
  app.front.design.backdrop->width_mm = 51.0;
  app.front.design.backdrop->opacity = 0.8f;
  const Backdrop moved = *app.front.design.backdrop;

  // Reloading for an opened design keeps the stored place and size.
  const fs::path second = png("second.png", 10, 10);
  ASSERT_TRUE(app.load_backdrop(second, host, false));
  EXPECT_EQ(app.front.design.backdrop, moved);
  EXPECT_EQ(app.front.artwork->pixels(), pattern_image(10, 10));
  EXPECT_EQ(host.freed, std::vector<TextureId>{first});
  EXPECT_EQ(texture_names(), std::vector<std::string>{backdrop_texture_name(app.front.id)});

  // Picked or dropped artwork always asks for a fresh placement.
  open_artwork(app, second, host);
  EXPECT_EQ(*app.front.design.backdrop, (Backdrop{second.string(), {0.0, 0.0}, 75.0, 0.55f, true}));
  EXPECT_EQ(host.textures.size(), 1u);
}

TEST_F(Artwork, EachTabKeepsItsOwnTexture) {
  ASSERT_TRUE(app.load_backdrop(png("rose.png", 4, 4), host, true));
  const TextureId rose = *app.front.artwork_texture;
  new_design(app, host);
  ASSERT_TRUE(app.load_backdrop(png("tulip.png", 4, 4), host, true));
  ASSERT_EQ(host.textures.size(), 2u);
  EXPECT_NE(host.textures.at(rose), host.textures.at(*app.front.artwork_texture));
  EXPECT_TRUE(host.freed.empty());
}

TEST_F(Artwork, ThePickerOffersArtworkAndOpensWhatIsChosen) {
  const fs::path file = png("chosen.png", 8, 8);
  host.panel_answers = {panel::Answer{panel::Status::Cancelled, {}}, panel::Answer{panel::Status::Chosen, {file}}};

  pick_artwork(app);
  ASSERT_EQ(host.panels_opened.size(), 1u);
  EXPECT_EQ(host.panels_opened[0],
            (panel::Request{panel::Kind::OpenOne,
                            {{"Artwork", {"png", "jpg", "jpeg", "bmp", "gif", "webp", "svg"}}},
                            {},
                            {},
                            {},
                            {},
                            "artwork"}));
  poll_panels(app, host);
  EXPECT_FALSE(app.front.artwork);
  EXPECT_EQ(app.sheet, SheetKind::None);

  pick_artwork(app);
  poll_panels(app, host);
  ASSERT_TRUE(app.front.artwork);
  EXPECT_EQ(app.front.artwork->width(), 8u);
  EXPECT_EQ(app.sheet, SheetKind::AutoDigitize);
}

}  // namespace artwork_test

namespace artwork_test {

// A design that names its artwork brings the picture back when it replaces the front
// design, at the placement it stores; one whose picture is gone still opens, with a
// toast, and keeps no pixels of the design before it.
TEST_F(Artwork, ReplacingTheDesignLoadsItsArtworkAtTheStoredPlace) {
  const fs::path picture = png("back.png", 40, 20);
  ASSERT_TRUE(app.load_backdrop(png("before.png", 8, 8), host, true));
  ASSERT_TRUE(app.front.artwork);

  Design next = Design::make_default();
  next.backdrop = Backdrop{picture.string(), {12.5, -4.0}, 33.0, 0.5f, true};
  set_design(app, next, host);
  ASSERT_TRUE(app.front.artwork);
  EXPECT_EQ(app.front.artwork->width(), 40u);
  ASSERT_TRUE(app.front.design.backdrop);
  EXPECT_EQ(*app.front.design.backdrop, *next.backdrop);
  EXPECT_TRUE(app.front.artwork_texture);
  EXPECT_FALSE(app.front.edited);

  next.backdrop->path = (scratch / "gone.png").string();
  app.toasts.clear();
  set_design(app, next, host);
  EXPECT_FALSE(app.front.artwork);
  EXPECT_FALSE(app.front.artwork_texture);
  ASSERT_EQ(app.toasts.size(), 1u);
  EXPECT_TRUE(app.toasts[0].error);
  EXPECT_EQ(app.front.design.backdrop->path, next.backdrop->path) << "the design keeps where its picture was";
}

}  // namespace artwork_test

namespace artwork_test {

using namespace std::chrono_literals;

// A picture the person chooses that is large enough to be read on a worker: a w x w
// picture of noise, which PNG cannot squeeze under the size.
class LargeArtwork : public Artwork {
 protected:
  fs::path noise_png(const std::string& name, std::uint32_t w = 460) {
    RgbaImage image{w, w, {}};
    image.rgba.resize(std::size_t{w} * w * 4);
    std::uint32_t x = 12345;
    for (std::size_t i = 0; i < image.rgba.size(); ++i) {
      x = x * 1664525u + 1013904223u;
      image.rgba[i] = i % 4 == 3 ? 255 : static_cast<std::uint8_t>(x >> 24);
    }
    const fs::path path = scratch / name;
    write_png(path, image);
    EXPECT_GE(fs::file_size(path), App::background_artwork_bytes) << "the fixture must be read on a worker";
    return path;
  }
  // Frames until the picture is in and its worker joined; false after ten seconds.
  bool frames_until_read() {
    for (int i = 0; i < 2000; ++i) {
      app.poll_openings(host);
      app.job_workers.reap();
      if (!app.front.artwork_opening && app.job_workers.count() == 0) return true;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }
};

// The window goes on while the picture is read; what lands is what reading it at once
// gives: the same pixels, measure, texture, backdrop and sheet.
TEST_F(LargeArtwork, AChosenPhotoIsReadOnAWorkerAndLandsAsAtOnce) {
  const fs::path file = noise_png("photo.png");
  open_chosen_artwork(app, file, host);
  EXPECT_TRUE(app.front.artwork_opening);
  EXPECT_FALSE(app.front.artwork);
  EXPECT_FALSE(app.front.artwork_texture);
  EXPECT_FALSE(app.front.design.backdrop);
  EXPECT_EQ(app.sheet, SheetKind::None);
  EXPECT_FALSE(app.front.edited);
  ASSERT_TRUE(frames_until_read());

  EXPECT_TRUE(app.toasts.empty());
  EXPECT_EQ(app.sheet, SheetKind::AutoDigitize);
  EXPECT_TRUE(app.front.history.changed);
  EXPECT_TRUE(app.front.edited);
  EXPECT_TRUE(app.front.fit_view);
  ASSERT_TRUE(app.front.artwork);
  ASSERT_TRUE(app.front.artwork_texture);
  EXPECT_EQ(texture_names(), std::vector<std::string>{backdrop_texture_name(app.front.id)});
  const auto landed = app.front.artwork;
  const auto backdrop = app.front.design.backdrop;

  new_design(app, host);
  app.front.design.hoop = Hoop{"square", 100.0, 100.0, tavelo::design::HoopShape::Rect};
  open_artwork(app, file, host);
  ASSERT_TRUE(app.front.artwork);
  EXPECT_EQ(*app.front.artwork, *landed);
  EXPECT_EQ(app.front.artwork->hash(), landed->hash());
  EXPECT_EQ(app.front.design.backdrop, backdrop);
}

// A large file that does not decode says so as reading it at once does, and changes
// nothing; a read cancelled, or replaced by another choice, leaves nothing of itself.
TEST_F(LargeArtwork, AFailedOrCancelledReadChangesNothing) {
  ASSERT_TRUE(app.load_backdrop(png("first.png", 20, 10), host, true));
  app.close_sheet();
  app.front.edited = false;
  app.front.history.changed = false;
  const auto artwork = app.front.artwork;
  const auto texture = app.front.artwork_texture;
  const auto backdrop = app.front.design.backdrop;
  const auto unchanged = [&] {
    EXPECT_EQ(app.sheet, SheetKind::None);
    EXPECT_EQ(app.front.artwork, artwork);
    EXPECT_EQ(app.front.artwork_texture, texture);
    EXPECT_EQ(app.front.design.backdrop, backdrop);
    EXPECT_FALSE(app.front.edited);
    EXPECT_FALSE(app.front.history.changed);
    EXPECT_TRUE(host.freed.empty());
  };

  const fs::path damaged = scratch / "damaged.png";
  write_text(damaged, "\x89PNG" + std::string(App::background_artwork_bytes, 'x'));
  open_chosen_artwork(app, damaged, host);
  EXPECT_TRUE(app.front.artwork_opening);
  ASSERT_TRUE(frames_until_read());
  ASSERT_EQ(app.toasts.size(), 1u);
  EXPECT_TRUE(app.toasts[0].error);
  EXPECT_TRUE(app.toasts[0].text.starts_with("Couldn't open that image: ")) << app.toasts[0].text;
  unchanged();

  app.toasts.clear();
  open_chosen_artwork(app, noise_png("photo.png"), host);
  cancel_artwork(app);
  EXPECT_FALSE(app.front.artwork_opening);
  ASSERT_TRUE(frames_until_read());
  EXPECT_TRUE(app.toasts.empty());
  unchanged();

  // A design put in the tab wins over a picture still being read for the one before.
  open_chosen_artwork(app, noise_png("late.png"), host);
  set_design(app, tavelo::design::Design::make_default(), host);
  ASSERT_TRUE(frames_until_read());
  EXPECT_FALSE(app.front.artwork);
  EXPECT_EQ(app.sheet, SheetKind::None);
  EXPECT_TRUE(app.toasts.empty());

  // The second choice is the one that lands.
  open_chosen_artwork(app, noise_png("one.png", 470), host);
  const fs::path two = noise_png("two.png", 480);
  open_chosen_artwork(app, two, host);
  ASSERT_TRUE(frames_until_read());
  ASSERT_TRUE(app.front.artwork);
  EXPECT_EQ(app.front.artwork->width(), 480u);
  EXPECT_EQ(app.front.design.backdrop->path, two.string());
}

// Files dropped together open one after another: one after a picture still being read
// waits for it, as one after any picture waits for its sheet.
TEST_F(LargeArtwork, DroppedFilesWaitForAPictureBeingRead) {
  const fs::path photo = noise_png("photo.png");
  const fs::path small = png("small.png", 8, 8);
  app.dropped_files = {photo, small};
  open_queue(app, host);
  EXPECT_TRUE(app.front.artwork_opening);
  EXPECT_EQ(app.dropped_files, std::vector<fs::path>{small});
  ASSERT_TRUE(frames_until_read());
  EXPECT_EQ(app.front.design.backdrop->path, photo.string());
  open_queue(app, host);
  EXPECT_EQ(app.dropped_files, std::vector<fs::path>{small});  // the sheet is open
}

}  // namespace artwork_test
