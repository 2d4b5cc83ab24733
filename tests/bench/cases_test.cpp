/*
 * Checks how benchmark cases are read from JSON text, from a folder and from a reference package,
 * and how the label image they are scored against is obtained. `load_truth` has two paths: it
 * reads the image the case names, or, when none is named, derives labels from the artwork and
 * rewrites the case's colours. The file tests build their input in temporary folders, and the
 * label tests use images small enough to check pixel by pixel.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <stb_image_write.h>

#include "bench/bench.hpp"

namespace tavelo::bench {
namespace cases_test {
namespace {

namespace fs = std::filesystem;

// Removes what an earlier run left before creating the folder. The path depends on `name` alone,
// so each caller needs a name of its own or it would wipe another's files.
fs::path fresh_dir(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("tavelo-bench-cases-" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// The stream is a temporary that closes at the end of the statement, so the text is on disk before
// the caller goes on to load it.
void write_text(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

// The array form goes by position: artwork, truth, width, palette. In the object form an unknown
// key such as `extra` is ignored.
TEST(CaseFile, ReadsTheObjectAndTheArrayForm) {
  const auto object = parse_case(R"({"width_mm": 80, "artwork": "a.png", "palette": [[1, 2, 3]], "background": 0,
                                    "tips": [[1.5, 2]], "kind": "photo", "drop": [[9, 9, 9]], "extra": true})");
  ASSERT_TRUE(object) << object.error().message;
  EXPECT_EQ(object->artwork, "a.png");
  EXPECT_EQ(object->width_mm, 80.0);
  EXPECT_EQ(object->palette, (std::vector<Rgb>{{1, 2, 3}}));
  EXPECT_EQ(object->background, 0u);
  EXPECT_EQ(object->tips.at(0)[0], 1.5);
  EXPECT_EQ(object->kind, "photo");
  EXPECT_FALSE(object->truth);

  const auto array = parse_case(R"(["b.png", "b-truth.png", 40.5, [[0, 0, 0], [255, 255, 255]]])");
  ASSERT_TRUE(array) << array.error().message;
  EXPECT_EQ(array->artwork, "b.png");
  EXPECT_EQ(array->truth, "b-truth.png");
  EXPECT_EQ(array->width_mm, 40.5);
  EXPECT_EQ(array->palette.size(), 2u);
  EXPECT_TRUE(array->drop.empty());
}

TEST(CaseFile, RefusesWithTheKeyAndThePosition) {
  // A missing field is noticed only once the object has closed, so the position is one past the
  // brace: the first text has 16 characters and reports column 17.
  const struct {
    std::string text;
    std::string starts;
    bool json = true;  // a message of the JSON reader, which says where
  } cases[] = {
      {"{\"width_mm\": 10}", "missing field `artwork` at line 1, column 17"},
      {"{\"artwork\": \"a.png\",\n \"truth\": \"t.png\"}", "missing field `width_mm` at line 2, column 19"},
      {"{\"artwork\": \"a\", \"width_mm\": 1, \"artwork\": \"b\"}", "duplicate field `artwork`"},
      {"[\"a.png\"]", "invalid length 1"},
      {"{\"artwork\": \"a\", \"width_mm\": 0}", "`width_mm` must be above 0", false},
      {"{\"artwork\": \"a\", \"width_mm\": -3}", "`width_mm` must be above 0", false},
      {"{\"artwork\": \"a\", \"width_mm\": 1e300}", "`width_mm` must be above 0", false},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_case(c.text);
    ASSERT_FALSE(parsed) << c.text;
    // Only the start is compared, which lets a row leave out the position or wording that follows.
    EXPECT_EQ(parsed.error().message.substr(0, c.starts.size()), c.starts) << parsed.error().message;
    if (c.json) {
      EXPECT_NE(parsed.error().message.find(" at line "), std::string::npos) << parsed.error().message;
    }
  }
}

TEST(CaseFolder, KeepsExactlyJsonFilesInPathOrder) {
  const fs::path dir = fresh_dir("order");
  // Written with b before a, so the order checked below has to come from sorting. The name `.json`
  // has no extension by the rules of `std::filesystem`, and `.JSON` differs in case.
  for (const char* name : {"b.json", "a.json", "c.JSON", "x.json.bak", ".json", "d.jsonx"})
    write_text(dir / name, R"({"artwork": "a.png", "width_mm": 10})");
  const auto cases = load_cases(dir);
  ASSERT_TRUE(cases) << cases.error().message;
  ASSERT_EQ(cases->size(), 2u);
  EXPECT_EQ((*cases)[0].name, "a");
  EXPECT_EQ((*cases)[1].name, "b");
  EXPECT_EQ((*cases)[0].dir, dir);
  EXPECT_FALSE((*cases)[0].reference_file);

  // One unreadable case fails the whole folder, even with two good ones beside it, and the message
  // starts with that file's path.
  write_text(dir / "e.json", "{\"artwork\": 3}");
  const auto bad = load_cases(dir);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message.rfind((dir / "e.json").string() + ": ", 0), 0u) << bad.error().message;

  const auto missing = load_cases(dir / "nope");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message.rfind((dir / "nope").string() + ": ", 0), 0u);
}

TEST(ReferencePackage, TheLaterEditionIsKnownByItsMachineFile) {
  const fs::path first = fresh_dir("ref1");
  write_text(first / std::string(reference_editions[0].artwork), "x");
  // A single letter is enough content, since loading a reference does not decode either file.
  write_text(first / std::string(reference_editions[0].machine_file), "x");
  const auto c = load_reference(first);
  ASSERT_TRUE(c) << c.error().message;
  EXPECT_EQ(c->width_mm, 80.05);
  EXPECT_EQ(c->kind, "reference");
  EXPECT_EQ(c->reference_file, first / std::string(reference_editions[0].machine_file));

  // The later machine file alone chooses the later edition, whose artwork is missing.
  write_text(first / std::string(reference_editions[1].machine_file), "x");
  const auto later = load_reference(first);
  ASSERT_FALSE(later);
  EXPECT_NE(later.error().message.find(first.string()), std::string::npos);
  write_text(first / std::string(reference_editions[1].artwork), "x");
  ASSERT_TRUE(load_reference(first));
  // Both editions are now complete in the same folder, and the later one wins.
  EXPECT_EQ(load_reference(first)->width_mm, 101.6);

  EXPECT_FALSE(load_reference(fresh_dir("ref-empty")));
}

TEST(Truth, GreyLabelsDropThePaletteEndAndTheBackground) {
  const fs::path dir = fresh_dir("grey");
  // With three palette entries, 7 and 3 lie past the end and become 255, as does the background 1.
  // The value 3 is the first one outside.
  const std::uint8_t grey[12] = {0, 1, 2, 7, 1, 1, 0, 0, 2, 2, 7, 3};
  ASSERT_NE(stbi_write_png((dir / "t.png").string().c_str(), 4, 3, 1, grey, 4), 0);
  Case c;
  c.dir = dir;
  c.truth = "t.png";
  c.width_mm = 2.0;
  c.palette = {{0, 0, 0}, {255, 255, 255}, {255, 0, 0}};
  c.background = 1;
  const auto t = load_truth(c, RgbaImage{});
  ASSERT_TRUE(t);
  EXPECT_EQ(t->labels, (std::vector<std::uint8_t>{0, 255, 2, 255, 255, 255, 0, 0, 2, 2, 255, 255}));
  EXPECT_EQ(t->width, 4u);
  EXPECT_EQ(t->height, 3u);
  // 4 pixels over 2 mm.
  EXPECT_EQ(t->px_per_mm, 2.0);
  EXPECT_EQ(t->colours(), (std::vector<std::uint8_t>{0, 2}));

  // A colour truth image is read through the stated luma weights.
  const std::uint8_t rgb[3] = {255, 0, 0};  // 0.299 * 255 = 76.2
  ASSERT_NE(stbi_write_png((dir / "c.png").string().c_str(), 1, 1, 3, rgb, 3), 0);
  c.truth = "c.png";
  // Label 76 needs a palette longer than 76 entries, or it would be dropped as past the end.
  c.palette.assign(100, Rgb{});
  c.background.reset();
  EXPECT_EQ(load_truth(c, RgbaImage{})->labels, (std::vector<std::uint8_t>{76}));

  c.truth = "missing.png";
  EXPECT_FALSE(load_truth(c, RgbaImage{}));
}

RgbaImage two_colours() {
  // A dark square on a larger light field, and a transparent column at the right.
  RgbaImage art{40, 30, std::vector<std::uint8_t>(40 * 30 * 4)};
  for (std::uint32_t y = 0; y < 30; ++y) {
    for (std::uint32_t x = 0; x < 40; ++x) {
      std::uint8_t* p = &art.rgba[(y * 40 + x) * 4];
      // The square covers 100 pixels and the opaque light field 36 × 30 - 100 = 980, so the larger
      // colour is not in doubt.
      const bool dark = x >= 5 && x < 15 && y >= 5 && y < 15;
      p[0] = dark ? 20 : 240;
      p[1] = dark ? 30 : 235;
      p[2] = dark ? 120 : 220;
      p[3] = x >= 36 ? 0 : 255;
    }
  }
  return art;
}

TEST(Truth, DerivedFromTheArtworkReplacesPaletteAndDrop) {
  Case c;
  c.width_mm = 20.0;
  c.palette = {{1, 1, 1}};
  c.background = 0;  // plays no part in a derived truth
  c.drop = {{5, 5, 5}, {6, 6, 6}};
  // The case is changed by this call: one palette entry becomes two, and two dropped colours
  // become the single fabric colour.
  const auto t = load_truth(c, two_colours());
  ASSERT_TRUE(t);
  ASSERT_EQ(c.palette.size(), 2u);
  ASSERT_EQ(c.drop.size(), 1u);
  EXPECT_GT(int{c.drop[0].r}, 200);  // the lighter, larger colour is the fabric
  EXPECT_EQ(t->palette, c.palette);
  EXPECT_EQ(t->px_per_mm, 2.0);
  // The label is looked up at a pixel inside the square, because the test does not rely on the
  // order of the derived palette.
  const std::uint8_t dark = t->labels[10 * 40 + 10];
  ASSERT_NE(dark, no_label);
  EXPECT_LT(int{c.palette[dark].r}, 60);
  EXPECT_EQ(t->labels[0], no_label);        // the fabric
  EXPECT_EQ(t->labels[5 * 40 + 38], no_label);  // transparent
}

TEST(Truth, TransparentArtworkHasNoColours) {
  Case c;
  c.width_mm = 10.0;
  c.palette = {{1, 1, 1}};
  c.drop = {{5, 5, 5}};
  const RgbaImage art{4, 4, std::vector<std::uint8_t>(64, 0)};
  const auto t = load_truth(c, art);
  ASSERT_TRUE(t);
  EXPECT_TRUE(c.palette.empty());
  // With no opaque pixel there is no fabric colour to find, so `drop` keeps its value although the
  // palette is emptied.
  EXPECT_EQ(c.drop, (std::vector<Rgb>{{5, 5, 5}}));
  EXPECT_EQ(t->labels, std::vector<std::uint8_t>(16, no_label));
  EXPECT_TRUE(t->colours().empty());
}

TEST(Truth, NearestColourTakesTheLowerLabelOnTies) {
  Truth t;
  t.width = 3;
  t.height = 1;
  t.palette = {{200, 0, 0}, {0, 0, 200}, {0, 0, 200}, {10, 10, 10}};
  t.labels = {2, 1, 0};
  // Labels 1 and 2 share the same blue. Label 2 comes first in the image, but the lower number
  // wins.
  EXPECT_EQ(truth_colour(t, {0, 0, 190}), 1);
  EXPECT_EQ(truth_colour(t, {190, 0, 0}), 0);
  EXPECT_NE(truth_colour(t, {10, 10, 10}), 3);  // label 3 does not occur
  // When no pixel carries a label there is nothing to choose from, whatever the palette holds, and
  // the answer is 255.
  t.labels = {255, 255, 255};
  EXPECT_EQ(truth_colour(t, {0, 0, 190}), 255);
}

}  // namespace
}  // namespace cases_test
}  // namespace tavelo::bench
