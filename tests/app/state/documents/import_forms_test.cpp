// The import sheets' content and effects: file names, the held width, the stitch files'
// rows and swaps, and what Import and Cancel leave behind.
#include "app/state/documents/import_forms.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/state/documents/imports.hpp"
#include "app/state/state_support.hpp"
#include "formats/formats.hpp"
#include "pattern/pattern.hpp"
#include "app/state/documents/document_forms.hpp"

namespace {

using namespace state_test;
namespace fs = std::filesystem;
namespace forms = tavelo::app::import_forms;

// The name is what follows the last slash, so a path ending in a slash has an empty one. It must
// come out as valid UTF-8 for display: the byte 0xff cannot occur in UTF-8 and turns into U+FFFD,
// written here as the bytes ef bf bd.
TEST(ImportForms, FileNamesAreTheLastComponentAsText) {
  struct Case {
    fs::path path;
    std::string name;
  };
  for (const Case& c : {Case{"/art/logo.svg", "logo.svg"}, Case{"/art/", ""}, Case{"", ""},
                        Case{"/art/r\xff.dst", "r\xef\xbf\xbd.dst"}, Case{"plain.dst", "plain.dst"}}) {
    EXPECT_EQ(forms::file_name(c.path), c.name) << c.path;
  }
}

TEST(ImportForms, TypedWidthsAreHeldWithinTheirRange) {
  struct Case {
    double typed;
    double kept;
  };
  // Finite widths are clamped to 5 through 600, so 700 is held at 600 and -1 at 5. NaN and both
  // infinities are not clamped to an end: they give back the second argument, here 80, so infinity
  // does not become 600.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (const Case& c : {Case{700, 600}, Case{2, 5}, Case{5, 5}, Case{600, 600}, Case{123.5, 123.5}, Case{-1, 5},
                        Case{nan, 80}, Case{inf, 80}, Case{-inf, 80}}) {
    EXPECT_EQ(forms::held_width(c.typed, 80), c.kept) << c.typed;
  }
}

TEST(ImportForms, RowsOfferOnlyTheMovesThereIsRoomFor) {
  const std::vector<fs::path> two = {"/in/place.dst", "/in/sew.dst"};
  const auto rows = forms::rows(two);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (forms::FileRow{"1.", "place.dst", "/in/place.dst", "Sew place.dst later", "Sew place.dst earlier",
                                     true, false}));
  EXPECT_EQ(rows[1],
            (forms::FileRow{"2.", "sew.dst", "/in/sew.dst", "Sew sew.dst later", "Sew sew.dst earlier", false, true}));
  // A path with no last component names nothing.
  const std::vector<fs::path> odd = {"/in/", "/in/sew.dst", "/in/last.dst"};
  const auto odd_rows = forms::rows(odd);
  EXPECT_EQ(odd_rows[0].name, "");
  // The tip is built around the name even when that is empty, which leaves two spaces between the
  // words.
  EXPECT_EQ(odd_rows[0].later_tip, "Sew  later");
  EXPECT_TRUE(odd_rows[1].later && odd_rows[1].earlier);
  EXPECT_TRUE(forms::rows({}).empty());
}

TEST(ImportForms, ASwapExchangesOneNeighbouringPair) {
  struct Case {
    std::optional<std::size_t> swap;
    std::vector<fs::path> after;
  };
  // A swap is the index of the upper file of a pair: later_swap(0) exchanges entries 0 and 1, and
  // earlier_swap(2) exchanges 1 and 2. With three files index 2 has no neighbour below it, so it
  // changes nothing, just as 99 and no swap at all do.
  const std::vector<fs::path> start = {"a", "b", "c"};
  for (const Case& c : {Case{std::nullopt, {"a", "b", "c"}}, Case{forms::later_swap(0), {"b", "a", "c"}},
                        Case{forms::earlier_swap(2), {"a", "c", "b"}}, Case{2, {"a", "b", "c"}},
                        Case{99, {"a", "b", "c"}}}) {
    std::vector<fs::path> files = start;
    forms::apply_swap(files, c.swap);
    EXPECT_EQ(files, c.after) << (c.swap ? std::to_string(*c.swap) : "none");
  }
}

// Twelve stitches one unit apart in x, with y cycling through 0, 1 and 2. There is one colour and
// no colour change, so a file made from it imports as a single object.
tavelo::pattern::Pattern small_pattern(std::int32_t x0) {
  using tavelo::pattern::Cmd;
  tavelo::pattern::Pattern p;
  for (std::int32_t i = 0; i < 12; ++i) p.stitches.push_back({x0 + i, i % 3, Cmd::Stitch});
  p.stitches.push_back({x0, 0, Cmd::End});
  p.colours.push_back({tavelo::Rgb{10, 20, 30}, "Navy"});
  return p;
}

// Returns the path it was given, so a test can write the file and name it in one expression.
fs::path write_dst(const fs::path& path, std::int32_t x0) {
  auto bytes = tavelo::formats::write(tavelo::formats::Format::Dst, small_pattern(x0), "test");
  EXPECT_TRUE(bytes);
  test_support::write_file(path, std::string(bytes->begin(), bytes->end()));
  return path;
}

TEST(ImportForms, ImportTakesTheListInItsOrderWithTheDefaults) {
  StateTest t;
  const fs::path a = write_dst(t.scratch / "a.dst", 0);
  const fs::path b = write_dst(t.scratch / "b.dst", 40);
  // Options left over from an earlier sheet do not carry into a new one.
  document_forms(t.app).import_files.centre = true;
  document_forms(t.app).import_files.one_piece = false;
  document_forms(t.app).import_files.reference = true;
  // The files are handed over as b, a, but the sheet opens with them sorted by name as a, b. The
  // swap below puts b.dst first again, which is why the pause is expected after b.dst and not
  // after a.dst.
  import_embroidery_files(t.app, {b, a});
  ASSERT_EQ(t.app.sheet, SheetKind::ImportFiles);
  forms::apply_swap(document_forms(t.app).import_files.files, forms::later_swap(0));
  forms::import_files(t.app);

  EXPECT_EQ(t.app.sheet, SheetKind::None);
  EXPECT_TRUE(document_forms(t.app).import_files.files.empty());
  const auto& objects = t.app.front.design.objects;
  ASSERT_EQ(objects.size(), 2u);
  // A shared group and a stop after the first file alone show that one_piece is back to true
  // although it was set to false above.
  EXPECT_EQ(objects[0].group, objects[1].group);
  EXPECT_FALSE(objects[0].role) << "sewn, not a reference";
  EXPECT_TRUE(objects[0].seq.stop_after);
  EXPECT_FALSE(objects[1].seq.stop_after);
  ASSERT_FALSE(t.toasts().empty());
  const std::string summary = t.toasts().back().first;
  EXPECT_NE(summary.find("where the machine sews them"), std::string::npos) << summary;
  EXPECT_NE(summary.find("pause after b.dst."), std::string::npos) << summary;
}

TEST(ImportForms, CancelLeavesNoWaitingFiles) {
  StateTest t;
  // These paths need not exist, because opening the sheet does not read the files.
  import_embroidery_files(t.app, {"/in/a.dst", "/in/b.dst"});
  forms::cancel_files(t.app);
  EXPECT_EQ(t.app.sheet, SheetKind::None);
  EXPECT_TRUE(document_forms(t.app).import_files.files.empty());
  EXPECT_TRUE(t.app.front.design.objects.empty());
  // The next import starts from its own files only.
  import_embroidery_files(t.app, {"/in/c.dst", "/in/d.dst"});
  EXPECT_EQ(document_forms(t.app).import_files.files, (std::vector<fs::path>{"/in/c.dst", "/in/d.dst"}));
}

}  // namespace
