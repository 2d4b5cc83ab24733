/*
 * Checks how a Library is turned into JSON text and back, how it is loaded from and saved to a
 * data folder, and how its queries combine built-in entries with the user's own. The text tests
 * work purely in memory through library_to_text and library_from_text. The disk tests share a
 * fixture that points TAVELO_DATA_DIR at a scratch folder and freezes the clock, so that the names
 * given to damaged files can be predicted. The query tests store corrections and own entries in a
 * Library, then compare the combined lists with the plain built-in ones.
 */
#include "production/library.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "support/sample_product.hpp"
#include "support/scratch.hpp"
#include "zorl/product/product.hpp"
#include "zorl/product/time.hpp"

namespace tavelo::production {
namespace library_test {
namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::Scratch;
using test_support::ScopedEnv;
using test_support::write_file;

// The file a new library writes: keys 1 to 24 at their defaults, no final line break.
constexpr std::string_view default_file = R"({
  "palettes": [],
  "fabrics": [],
  "styles": [],
  "patches": [],
  "hoops": [],
  "needles": [],
  "stitch_fonts": [],
  "palette_fixes": [],
  "units": "Millimetres",
  "setup_done": false,
  "chart": "",
  "appearance": "System",
  "recent": [],
  "check_updates": true,
  "skipped_version": "",
  "xy_reference": 4,
  "snap_grid": true,
  "snap_points": true,
  "snap_objects": true,
  "snap_hoop": true,
  "snap_guides": true,
  "snap_art": true,
  "distances": true,
  "show_guides": true
})";

// Writes a library as text and records a failure if that is refused. The message after the check
// is evaluated only when the check fails, so error() is not called on a success. On failure the
// caller gets an empty text and goes on to its own checks.
std::string text_of(const Library& lib) {
  auto text = library_to_text(lib);
  EXPECT_TRUE(text.has_value()) << text.error().message;
  return text.value_or("");
}

// Builds a library whose written settings all differ from their defaults, so a key lost in writing
// or reading shows up as an inequality after a round trip. A new setting needs a non-default value
// here to be covered in the same way. read_only stays untouched, since it has no key in the file.
Library full_library() {
  Library lib;
  lib.palettes.push_back({"Mine", "Brand", {{"0070", "Red, dark", {200, 10, 20}, "S", "n"}}, "notes", 0});
  lib.fabrics.push_back(builtin_fabrics().front());
  lib.styles.push_back(builtin_styles().back());
  lib.patches.push_back(builtin_patches().front());
  lib.hoops.push_back({"Square", 100, 100, design::HoopShape::Round});
  // The empty entry in the middle must survive, because dropping it would move "1000" from the
  // third place to the second.
  lib.needles = {"1801", "", "1000"};
  lib.stitch_fonts = {"/fonts/script"};
  lib.palette_fixes.push_back({"Janome (JEF chart)", "225", "Fixed", {1, 2, 3}});
  lib.units = Units::Inches;
  lib.setup_done = true;
  lib.chart = "Janome (JEF chart)";
  lib.appearance = Appearance::Dark;
  // The backslash and the quotes must be escaped in JSON, so this path checks escaping in both
  // directions.
  lib.recent = {"/a.tavel", "C:\\b \"q\".tavel"};
  lib.check_updates = false;
  lib.skipped_version = "1.2.3";
  // Zero is a real anchor and differs from the default of 4, so it must be written out and not be
  // taken for an unset value.
  lib.xy_reference = Anchor{0};
  lib.snap_grid = false;
  lib.snap_points = false;
  lib.snap_objects = false;
  lib.snap_hoop = false;
  lib.snap_guides = false;
  lib.snap_art = false;
  lib.distances = false;
  lib.show_guides = false;
  lib.appearance_theme = "classic";
  lib.appearance_theme_day = "day";
  lib.appearance_theme_night = "night";
  lib.appearance_accent = -3;
  lib.appearance_color_vision = "deutan";
  lib.layout_system_title_bar = true;
  lib.navigation_wheel = "pan";
  lib.navigation_zoom_direction = "up_out";
  lib.navigation_zoom_speed = 1.25;
  // The key map is held as text that happens to be JSON. In the file it is a string with its inner
  // quotes escaped, not a nested object.
  lib.shortcuts_keys = R"({"file.open":["Ctrl+O"]})";
  lib.agents_enabled = false;
  return lib;
}

// Compares the written text byte for byte, so a change of indentation, key order or default value
// fails here. The optional settings are empty in a default library and therefore leave no key
// behind.
TEST(LibraryFile, TheDefaultLibraryWritesKeysOneToTwentyFour) {
  EXPECT_EQ(text_of(Library{}), default_file);
  auto back = library_from_text(default_file);
  ASSERT_TRUE(back.has_value()) << back.error().message;
  EXPECT_EQ(*back, Library{});
}

TEST(LibraryFile, AFullLibraryRoundTripsInTableOrder) {
  const Library lib = full_library();
  const std::string text = text_of(lib);
  auto back = library_from_text(text);
  ASSERT_TRUE(back.has_value()) << back.error().message;
  EXPECT_EQ(*back, lib);
  // Writing what was read must give the same bytes again, so that loading and saving without a
  // change leaves the file as it was.
  EXPECT_EQ(text_of(*back), text);
  // Every key appears, in the table's order.
  const char* keys[] = {"palettes", "fabrics", "styles", "patches", "hoops", "needles", "stitch_fonts",
                        "palette_fixes", "units", "setup_done", "chart", "appearance", "recent", "check_updates",
                        "skipped_version", "xy_reference", "snap_grid", "snap_points", "snap_objects", "snap_hoop",
                        "snap_guides", "snap_art", "distances", "show_guides", "appearance.theme",
                        "appearance.theme_day", "appearance.theme_night", "appearance.accent",
                        "appearance.color_vision", "layout.system_title_bar", "navigation.wheel",
                        "navigation.zoom_direction", "navigation.zoom_speed", "shortcuts.keys", "agents.enabled"};
  // Start of the next search. It moves past each key found, so a key that stands earlier than its
  // predecessor in the list is not found and the test stops there.
  std::size_t at = 0;
  for (const char* key : keys) {
    // The line break and exactly two spaces before the quote tie the match to a top-level key. A
    // field of the same name inside a nested record is indented further and does not match.
    const std::size_t found = text.find("\n  \"" + std::string(key) + "\": ", at);
    ASSERT_NE(found, std::string::npos) << key;
    at = found + 1;
  }
  // The comma after the digit makes sure that the number ends there, so 0.0 would not pass for 0.
  EXPECT_NE(text.find("\"xy_reference\": 0,"), std::string::npos);
  EXPECT_NE(text.find("\"appearance.accent\": -3,"), std::string::npos);
  EXPECT_FALSE(text.ends_with('\n'));
}

// Each text must be refused as a whole: one bad value makes the entire read fail instead of being
// replaced by its default. The enum names are case-sensitive, and an integer key refuses a number
// in float notation even when its value is whole, such as 12.0.
TEST(LibraryFile, ReadsThatMakeTheWholeFileUnreadable) {
  struct Case {
    const char* what;
    std::string text;
  };
  // Builds [[],null,null,...] with one empty list and 35 nulls. That makes 36 values, one more
  // than the 35 keys of the table.
  std::string thirty_six = "[";
  for (int i = 0; i < 36; ++i) thirty_six += i == 0 ? "[]" : ",null";
  thirty_six += "]";
  const Case cases[] = {
      {"lower-case units", R"({"units": "inches"})"},
      {"lower-case appearance", R"({"appearance": "system"})"},
      {"a key given twice", R"({"chart": "a", "chart": "b"})"},
      {"a key given twice inside a record", R"({"hoops": [{"name": "a", "name": "b", "width": 1, "height": 1}]})"},
      {"text after the record", R"({} x)"},
      {"a second value", R"({} {})"},
      {"null for a key that is not optional", R"({"units": null})"},
      {"null for a list", R"({"recent": null})"},
      {"a fractional anchor", R"({"xy_reference": 12.5})"},
      {"an anchor written as a float", R"({"xy_reference": 12.0})"},
      {"an anchor with an exponent", R"({"xy_reference": 1e1})"},
      {"an anchor above 255", R"({"xy_reference": 256})"},
      {"a negative anchor", R"({"xy_reference": -1})"},
      {"a number for a switch", R"({"snap_grid": 1})"},
      {"text for a switch", R"({"check_updates": "true"})"},
      {"a float accent", R"({"appearance.accent": 1.5})"},
      {"a palette without its threads", R"({"palettes": [{"name": "P", "brand": "B"}]})"},
      {"a colour channel out of range", R"({"palette_fixes": [{"palette": "P", "code": "1", "name": "n", "rgb": [1, 2, 256]}]})"},
      {"a hoop of an unknown shape", R"({"hoops": [{"name": "a", "width": 1, "height": 1, "shape": "Oval"}]})"},
      {"an array of 36 values", thirty_six},
      {"not an object", R"("library")"},
      {"bytes that are not UTF-8", "{\"chart\": \"\xFF\"}"},
      {"malformed JSON", R"({"chart": )"},
      {"the empty text", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto lib = library_from_text(c.text);
    EXPECT_FALSE(lib.has_value());
    // EXPECT_FALSE lets the test go on after a failure, so this guard keeps error() from being
    // called on a result that holds a library.
    if (!lib) {
      EXPECT_FALSE(lib.error().message.empty());
    }
  }
  // The repeated key is named.
  auto dup = library_from_text(R"({"chart": "a", "chart": "b"})");
  // error() may be called only on a failed result, so this has to stop the test when the read
  // succeeds.
  ASSERT_FALSE(dup.has_value());
  EXPECT_NE(dup.error().message.find("chart"), std::string::npos) << dup.error().message;
}

// The tolerant side of the reader: missing keys take their defaults, unknown keys are skipped,
// whitespace around the record is allowed, and an array can stand in for the object.
TEST(LibraryFile, ReadsThatSucceed) {
  auto empty = library_from_text("{}");
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(*empty, Library{});

  auto spaced = library_from_text(" \r\n\t{}\n ");
  ASSERT_TRUE(spaced.has_value());
  // The record layer takes one byte-order mark at the very start, as editors write it.
  auto marked = library_from_text("\xEF\xBB\xBF{\"chart\": \"x\"}");
  ASSERT_TRUE(marked.has_value());
  EXPECT_EQ(marked->chart, "x");

  // Held as read, acted on as 8, written back unchanged.
  auto twelve = library_from_text(R"({"xy_reference": 12})");
  ASSERT_TRUE(twelve.has_value());
  EXPECT_EQ(twelve->xy_reference.value, 12);
  EXPECT_EQ(twelve->xy_reference.name(), "bottom right");
  EXPECT_NE(text_of(*twelve).find("\"xy_reference\": 12,"), std::string::npos);

  // Null is absence for the optional keys; an empty key map text and an unknown key
  // are not written back.
  auto quiet = library_from_text(
      R"({"appearance.theme": null, "navigation.zoom_speed": null, "shortcuts.keys": "", "window.size": [1, 2], "units": "Inches"})");
  ASSERT_TRUE(quiet.has_value()) << quiet.error().message;
  EXPECT_FALSE(quiet->appearance_theme.has_value());
  EXPECT_FALSE(quiet->navigation_zoom_speed.has_value());
  EXPECT_EQ(quiet->units, Units::Inches);
  const std::string written = text_of(*quiet);
  EXPECT_EQ(written.find("appearance.theme"), std::string::npos);
  EXPECT_EQ(written.find("shortcuts.keys"), std::string::npos);
  EXPECT_EQ(written.find("window.size"), std::string::npos);

  // The array form: values in table order, the missing ones at their defaults.
  auto array = library_from_text(R"([[], [], [], [], [], ["7"], [], [], "Inches", true, "Richword"])");
  // The place in the array picks the key: "7" sits in the sixth value, needles, and "Richword" is
  // the eleventh, chart. Everything from the twelfth key on, starting with appearance, keeps its
  // default.
  ASSERT_TRUE(array.has_value()) << array.error().message;
  Library expected;
  expected.needles = {"7"};
  expected.units = Units::Inches;
  expected.setup_done = true;
  expected.chart = "Richword";
  EXPECT_EQ(*array, expected);
  auto thirty_five = library_from_text(R"([[], [], [], [], [], [], [], [], "Millimetres", false, "", "Light", [],
      false, "", 2, true, true, true, true, true, true, true, false, "t", null, null, 3, null, true, null, null, 0.5,
      "{}", true])");
  // This array fills all 35 places, the longest form accepted. The nulls stand only at optional
  // keys, such as the 26th and 27th, the day and night themes, where they mean absence.
  ASSERT_TRUE(thirty_five.has_value()) << thirty_five.error().message;
  EXPECT_EQ(thirty_five->appearance, Appearance::Light);
  EXPECT_EQ(thirty_five->xy_reference.value, 2);
  EXPECT_FALSE(thirty_five->show_guides);
  EXPECT_EQ(thirty_five->appearance_accent, 3);
  // Comparing an optional with a plain number also checks that it is set, because an empty
  // optional is unequal to any value.
  EXPECT_EQ(thirty_five->navigation_zoom_speed, 0.5);
  EXPECT_EQ(thirty_five->shortcuts_keys, "{}");
  EXPECT_EQ(thirty_five->agents_enabled, true);
}

TEST(LibraryFile, AShuffledFileIsWrittenInTableOrder) {
  auto lib = library_from_text(
      R"({"show_guides": false, "agents.enabled": true, "units": "Inches", "palettes": [], "appearance.theme": "x"})");
  ASSERT_TRUE(lib.has_value());
  Library expected;
  expected.show_guides = false;
  expected.agents_enabled = true;
  expected.units = Units::Inches;
  expected.appearance_theme = "x";
  EXPECT_EQ(*lib, expected);
  const std::string text = text_of(*lib);
  // Finds a key by its quotes and colon together, so a longer key that merely begins with the same
  // letters is not matched.
  const auto pos = [&](std::string_view key) { return text.find("\"" + std::string(key) + "\":"); };
  EXPECT_LT(pos("palettes"), pos("units"));
  EXPECT_LT(pos("units"), pos("show_guides"));
  EXPECT_LT(pos("show_guides"), pos("appearance.theme"));
  EXPECT_LT(pos("appearance.theme"), pos("agents.enabled"));
}

// JSON has no notation for NaN or infinity, so the writer has to put something else in their
// place. An optional number is left out, while the width inside a style is written as 0.0. Either
// way the text can be read back.
TEST(LibraryFile, NumbersThatJsonCannotHoldNeverMakeAnUnreadableFile) {
  Library lib;
  lib.navigation_zoom_speed = std::numeric_limits<double>::quiet_NaN();
  SavedStyle style = builtin_styles().front();
  style.params.width = std::numeric_limits<double>::infinity();
  lib.styles.push_back(style);
  const std::string text = text_of(lib);
  EXPECT_NE(text.find("\"width\": 0.0,"), std::string::npos) << text;
  EXPECT_EQ(text.find("navigation.zoom_speed"), std::string::npos);
  auto back = library_from_text(text);
  ASSERT_TRUE(back.has_value()) << back.error().message;
  // Stops the test before styles[0] is used on an empty list.
  ASSERT_EQ(back->styles.size(), 1u);
  EXPECT_TRUE(std::isfinite(back->styles[0].params.width));
  // Text that is not UTF-8 is repaired on the way out.
  lib.recent = {"/d\xFF.tavel"};
  EXPECT_TRUE(library_from_text(text_of(lib)).has_value());
}

// ---- on disk ----

class LibraryOnDisk : public ::testing::Test {
 protected:
  // A constant time gives every set-aside file in these tests the stamp 20261217T051200Z, which
  // lets the tests spell out the expected names.
  static std::uint64_t fixed_clock() noexcept { return 1797484320; }  // 2026-12-17T05:12:00Z
  // set_clock hands back the clock it replaces. It is kept here and put back in TearDown, so that
  // tests running later in the same process do not get the frozen time.
  void SetUp() override { previous_ = zorl::product::time::set_clock(&fixed_clock); }
  void TearDown() override { zorl::product::time::set_clock(previous_); }

  const zorl::product::Product& product() const { return test_support::sample_product(); }
  fs::path file() const { return dir_ / "data" / "library.json"; }

  // Must stay declared before env_, whose initializer builds its path from dir_. Members are
  // destroyed in reverse order, so env_ also goes before the folder it refers to.
  Scratch dir_;
  ScopedEnv env_{"TAVELO_DATA_DIR", (dir_ / "data").string()};
  zorl::product::time::Clock previous_ = nullptr;
};

// A missing file is the normal first start, not a damaged one: load returns the defaults, reports
// nothing set aside and writes no log. The test itself does not create the data folder before the
// first save.
TEST_F(LibraryOnDisk, NoFileGivesTheDefaultsAndSaveWritesThem) {
  EXPECT_EQ(Library::path(product()), file());
  auto loaded = Library::load(product());
  EXPECT_EQ(loaded.library, Library{});
  EXPECT_FALSE(loaded.set_aside.has_value());
  ASSERT_TRUE(loaded.library.save(product()).has_value());
  EXPECT_EQ(read_file(file()), default_file);
  EXPECT_FALSE(fs::exists(dir_ / "data" / "logs" / "app.log"));

  Library changed = loaded.library;
  changed.chart = "Mine";
  ASSERT_TRUE(changed.save(product()).has_value());
  auto again = Library::load(product());
  EXPECT_EQ(again.library, changed);
  EXPECT_FALSE(again.set_aside.has_value());
}

// The text is valid JSON but not a valid library, since the palette has no threads and the unit is
// in lower case. Loading must not lose the user's data, so the file is moved under a new name with
// its content unchanged.
TEST_F(LibraryOnDisk, AnUnreadableFileIsSetAsideWithItsBytesIntact) {
  const std::string damaged = "{\"palettes\": [{\"name\": \"Mine\"}], \"units\": \"inches\"}";
  write_file(file(), damaged);
  auto loaded = Library::load(product());
  EXPECT_EQ(loaded.library, Library{});
  // Saving may stay enabled because the damaged file has already been moved away, so a later save
  // cannot overwrite it.
  EXPECT_FALSE(loaded.library.read_only);
  ASSERT_TRUE(loaded.set_aside.has_value());
  const fs::path aside = dir_ / "data" / "library.json.unreadable-20261217T051200Z";
  EXPECT_EQ(loaded.set_aside->moved_to, aside);
  EXPECT_EQ(read_file(aside), damaged);
  EXPECT_FALSE(fs::exists(file()));
  const std::string message = loaded.set_aside->message();
  EXPECT_NE(message.find(file().string()), std::string::npos) << message;
  EXPECT_NE(message.find(aside.string()), std::string::npos) << message;
  // One log line names both files.
  const std::string log = read_file(dir_ / "data" / "logs" / "app.log");
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  EXPECT_NE(log.find(file().string()), std::string::npos) << log;
  EXPECT_NE(log.find(aside.string()), std::string::npos) << log;

  // Saving the defaults now leaves the set-aside copy alone; a second damaged file in
  // the same second takes the next free name.
  ASSERT_TRUE(loaded.library.save(product()).has_value());
  EXPECT_EQ(read_file(aside), damaged);
  write_file(file(), "{\"units\": null}");
  auto second = Library::load(product());
  // The frozen clock gives both files the same stamp. As the first name is taken, the second file
  // gets the suffix "-2" and the earlier copy keeps its bytes.
  ASSERT_TRUE(second.set_aside.has_value());
  EXPECT_EQ(second.set_aside->moved_to, fs::path(aside.string() + "-2"));
  EXPECT_EQ(read_file(aside), damaged);
  EXPECT_EQ(read_file(aside.string() + "-2"), "{\"units\": null}");
}

TEST_F(LibraryOnDisk, AFileThatCannotBeMovedAsideMakesTheLibraryReadOnly) {
  // A folder in the way of the set-aside name is never replaced... and a folder named
  // library.json cannot be read; moving it still works, so make every name taken.
  write_file(file(), "{oops");
  // The plain name and the suffixes "-2" to "-100" make 100 occupied names. Loading then gives up
  // on moving the file and leaves it where it is.
  const fs::path base = dir_ / "data" / "library.json.unreadable-20261217T051200Z";
  fs::create_directories(base);
  for (int n = 2; n <= 100; ++n) fs::create_directories(base.string() + "-" + std::to_string(n));
  auto loaded = Library::load(product());
  ASSERT_TRUE(loaded.set_aside.has_value());
  // An empty moved_to inside a set_aside that is present means that the file was unreadable and
  // could not be moved either.
  EXPECT_FALSE(loaded.set_aside->moved_to.has_value());
  EXPECT_TRUE(loaded.library.read_only);
  // Saving a read-only library reports success without writing, so success alone does not prove
  // that the file was updated. Here it protects the damaged text, which exists in no other place.
  EXPECT_TRUE(loaded.library.save(product()).has_value());
  EXPECT_EQ(read_file(file()), "{oops");
  EXPECT_NE(loaded.set_aside->message().find("not saved"), std::string::npos);
}

// Covers both ways a write could show: no file is created where none existed, and an existing file
// keeps its content although the library in memory has changed.
TEST_F(LibraryOnDisk, AReadOnlyLibraryNeverWrites) {
  Library lib;
  lib.read_only = true;
  EXPECT_TRUE(lib.save(product()).has_value());
  EXPECT_FALSE(fs::exists(file()));
  write_file(file(), "{}");
  lib.chart = "x";
  EXPECT_TRUE(lib.save(product()).has_value());
  EXPECT_EQ(read_file(file()), "{}");
  // Loading always gives a writable library.
  EXPECT_FALSE(Library::load(product()).library.read_only);
}

TEST_F(LibraryOnDisk, ASaveThatFailsReturnsTheSystemsWordsAndKeepsTheOldContent) {
  // The target is a folder with something in it: the rename over it fails.
  fs::create_directories(file());
  write_file(file() / "keep", "kept");
  auto st = Library{}.save(product());
  // A failed save has to come back as an error, and the checks below need one to read its message.
  ASSERT_FALSE(st.has_value());
  EXPECT_NE(st.error().message.find("library.json"), std::string::npos) << st.error().message;
  EXPECT_EQ(read_file(file() / "keep"), "kept");

  // A file where the data folder should be: the folder cannot be made.
  write_file(dir_ / "blocker", "x");
  // Takes over from the fixture's env_ for the rest of this test. The new path runs through
  // "blocker", which is a regular file, so no folder can be created beneath it.
  ScopedEnv blocked("TAVELO_DATA_DIR", (dir_ / "blocker" / "data").string());
  auto st2 = Library{}.save(product());
  ASSERT_FALSE(st2.has_value());
  EXPECT_FALSE(st2.error().message.empty());
  EXPECT_EQ(read_file(dir_ / "blocker"), "x");
}

// ---- queries and corrections ----

Palette& named(std::vector<Palette>& all, std::string_view name) {
  // The name must be present in the list, because the result of the search is dereferenced
  // directly. The reference points into the caller's vector and lasts only as long as its elements
  // stay in place.
  return *std::ranges::find(all, name, &Palette::name);
}

// fix_palette only stores corrections, and all_palettes applies them to the copies it returns. The
// cases show which corrections take effect: palette name and thread code must both match a
// built-in chart exactly.
TEST(LibraryQueries, CorrectionsOfTheBuiltInPalettes) {
  const std::string janome = "Janome (JEF chart)";
  const std::vector<Palette> plain = builtin_palettes();
  const Palette& plain_janome = plain[2];
  // The chart does not list its codes in numeric order: index 1 holds "002" and index 2 holds
  // "001". The cases below address threads by index, so these two checks guard their assumptions.
  ASSERT_EQ(plain_janome.threads[1].code, "002");
  ASSERT_EQ(plain_janome.threads[2].code, "001");
  struct Case {
    const char* what;
    std::vector<PaletteFix> fixes;
    std::vector<std::pair<std::size_t, PaletteFix>> changed;  // Janome thread index, fix applied
    std::string notes;
  };
  const PaletteFix one{janome, "002", "Ink", {5, 5, 5}};
  const PaletteFix two{janome, "001", "Snow", {250, 250, 250}};
  const std::string old_notes = plain_janome.notes;
  const Case cases[] = {
      {"one fix", {one}, {{1, one}}, "1 colour corrected by you. " + old_notes},
      {"two fixes", {one, two}, {{1, one}, {2, two}}, "2 colours corrected by you. " + old_notes},
      {"a code the chart lacks", {{janome, "9999", "x", {1, 1, 1}}}, {}, old_notes},
      {"a code that differs by its zeros", {{janome, "01", "x", {1, 1, 1}}}, {}, old_notes},
      {"a palette the person owns", {{"Mine", "A", "x", {1, 1, 1}}}, {}, old_notes},
      {"a palette nobody has", {{"Nobody", "001", "x", {1, 1, 1}}}, {}, old_notes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Library lib;
    lib.palettes.push_back({"Mine", "Me", {{"A", "Own", {9, 9, 9}, "", ""}}, "own notes", 0});
    lib.fix_palette(c.fixes);
    auto all = lib.all_palettes();
    // Three built-in palettes plus the one added above, which comes last at index 3.
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[3], lib.palettes[0]);  // never corrected
    EXPECT_EQ(all[0], plain[0]);
    EXPECT_EQ(all[1], plain[1]);
    // Starts from the plain chart and changes only name, colour and note of the corrected threads.
    // The comparison below therefore also shows that codes and all other threads stay as they
    // were.
    Palette expected = plain_janome;
    for (const auto& [index, fix] : c.changed) {
      expected.threads[index].name = fix.name;
      expected.threads[index].rgb = fix.rgb;
      expected.threads[index].note = "corrected by you";
    }
    expected.notes = c.notes;
    EXPECT_EQ(named(all, janome), expected);
    // Corrections that match nothing are still stored, although the count at the start of the
    // notes covers only those applied.
    EXPECT_EQ(lib.palette_fixes.size(), c.fixes.size());  // kept, counted or not
  }
}

// "070" and "0070" are equal as numbers but differ as codes, so the correction has no effect and
// the palette stays equal to the plain one.
TEST(LibraryQueries, ACodeIsComparedExactlyWhenApplied) {
  Library lib;
  lib.palettes.clear();
  lib.fix_palette({{"Richword Selected 2024", "070", "x", {1, 2, 3}}});
  auto all = lib.all_palettes();
  const Palette plain = richword();
  EXPECT_EQ(all[0], plain);
  // Shows that "0070" really is in the chart, so the correction fails to apply because of the
  // missing zero and not because the thread is absent.
  ASSERT_NE(std::ranges::find(plain.threads, "0070", &PaletteThread::code), plain.threads.end());
}

// Palette and code together identify a correction. Storing "later" removes "first" and appends the
// new one, which turns first, elsewhere, other into elsewhere, other, later. "elsewhere" has the
// same code 225 but belongs to another palette, so it stays.
TEST(LibraryQueries, StoringACorrectionTwiceKeepsTheLaterAtTheEnd) {
  Library lib;
  const PaletteFix first{"Janome (JEF chart)", "225", "First", {1, 1, 1}};
  const PaletteFix other{"Janome (JEF chart)", "226", "Other", {2, 2, 2}};
  const PaletteFix later{"Janome (JEF chart)", "225", "Later", {3, 3, 3}};
  const PaletteFix elsewhere{"Brother (PES/PEC chart)", "225", "Kept", {4, 4, 4}};
  lib.fix_palette({first, elsewhere, other});
  lib.fix_palette({later});
  EXPECT_EQ(lib.palette_fixes, (std::vector<PaletteFix>{elsewhere, other, later}));
}

// The chart setting is looked up by name among the built-in palettes first and then among the
// user's own. An empty or unknown name falls back to the Richword chart, so a stale setting still
// yields a palette.
TEST(LibraryQueries, PreferredChart) {
  Library lib;
  EXPECT_EQ(lib.preferred_chart()->name, "Richword Selected 2024");  // empty chart text
  lib.chart = "Nothing by this name";
  EXPECT_EQ(lib.preferred_chart()->name, "Richword Selected 2024");
  lib.chart = "Janome (JEF chart)";
  lib.fix_palette({{"Janome (JEF chart)", "002", "Fixed", {1, 2, 3}}});
  const auto chosen = lib.preferred_chart();
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(chosen->brand, "Janome");
  EXPECT_EQ(chosen->threads[1].name, "Fixed");  // corrected, as all_palettes gives it
  // An own palette bearing a built-in name is never the one chosen by name.
  lib.palettes.push_back({"Janome (JEF chart)", "Mine", {}, "", 0});
  EXPECT_EQ(lib.preferred_chart()->brand, "Janome");
  lib.chart = "Mine";
  lib.palettes.push_back({"Mine", "First", {}, "", 0});
  lib.palettes.push_back({"Mine", "Second", {}, "", 0});
  // Two own palettes share the name, and the one added first is chosen.
  EXPECT_EQ(lib.preferred_chart()->brand, "First");
}

// Each list holds the built-in entries first and the user's own after them. An own entry with the
// name of a built-in one is added beside it instead of replacing it, so a name alone does not
// identify an entry.
TEST(LibraryQueries, OwnEntriesFollowTheBuiltInOnesUnmerged) {
  Library lib;
  SavedStyle style = builtin_styles().front();
  style.params.spacing = 0.9;
  lib.styles.push_back(style);
  FabricPreset fabric = builtin_fabrics().front();
  fabric.notes = "mine";
  lib.fabrics.push_back(fabric);
  PatchTemplate patch = builtin_patches().front();
  // Changes one field, so that the copy can be told apart from the built-in template it came from.
  patch.width = 1;
  lib.patches.push_back(patch);

  const auto styles = lib.all_styles();
  ASSERT_EQ(styles.size(), builtin_styles().size() + 1);
  EXPECT_EQ(styles.front(), builtin_styles().front());
  EXPECT_EQ(styles.back(), style);
  // Confirms that the two styles really share a name, which makes the size check above a test that
  // duplicates are kept.
  EXPECT_EQ(styles.front().name, styles.back().name);
  const auto fabrics = lib.all_fabrics();
  ASSERT_EQ(fabrics.size(), builtin_fabrics().size() + 1);
  EXPECT_EQ(fabrics.back(), fabric);
  const auto patches = lib.all_patches();
  ASSERT_EQ(patches.size(), builtin_patches().size() + 1);
  EXPECT_EQ(patches.back(), patch);
}

}  // namespace
}  // namespace library_test
}  // namespace tavelo::production
