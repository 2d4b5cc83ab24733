/*
 * Exercises the import of machine stitch files and SVG artwork into the front design, together
 * with the file panels that feed those imports. Small stitch lists are built in memory, written to
 * a scratch folder by the project's own writer and handed to the import calls as paths. What an
 * import did is read back from the shared App: the design's objects and selection, four change
 * marks, the open sheet and the toasts. Panels answer later, so their tests ask first, queue
 * answers on the fake host and then call poll_panels, which runs the waiting continuation. Several
 * table tests make a new host and App for each case, so that toasts and objects do not pile up.
 */
#include "app/state/documents/imports.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/state/core/app.hpp"
#include "app/state/core/fake_host.hpp"
#include "app/state/core/format_thousands.hpp"
#include "formats/formats.hpp"
#include "pattern/pattern.hpp"
#include "support/scratch.hpp"
#include "app/state/documents/document_forms.hpp"

namespace tavelo::app {
namespace {

namespace fs = std::filesystem;
using formats::Format;
using pattern::Cmd;

// A machine stitch list with one colour block per entry, that many Stitch records in
// each: small steps around (x0, y0) in 0.1 mm, so that no writer has to split a move.
pattern::Pattern blocks_pattern(const std::vector<std::size_t>& blocks, std::int32_t x0 = 0, std::int32_t y0 = 0) {
  pattern::Pattern p;
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    // The change goes between blocks, not before the first: two blocks give one ColorChange but
    // two colours.
    if (b > 0) p.stitches.push_back({x0, y0, Cmd::ColorChange});
    for (std::size_t i = 0; i < blocks[b]; ++i) {
      // The stitches fill a 20 by 20 grid row by row and start over after 400. Stitch 45, for
      // example, lands at x0 + 5, y0 + 2. The longest move is the step back from the end of a row,
      // 19 units or 1.9 mm across.
      const auto step = static_cast<std::int32_t>(i % 20);
      p.stitches.push_back({x0 + step, y0 + static_cast<std::int32_t>((i / 20) % 20), Cmd::Stitch});
    }
    // Gives neighbouring blocks different colours: block 0 is (0, 200, 90) and block 1 is (40,
    // 160, 90). Both parts stay within a byte and above zero for block indexes up to 5.
    const auto shade = static_cast<std::uint8_t>(40 * b);
    p.colours.push_back({Rgb{shade, static_cast<std::uint8_t>(200 - shade), 90}, "Block " + std::to_string(b)});
  }
  p.stitches.push_back({x0, y0, Cmd::End});
  return p;
}

// A file written by the project's own writer.
fs::path write_machine_file(const fs::path& path, Format format, const pattern::Pattern& pattern) {
  auto bytes = formats::write(format, pattern, "test");
  EXPECT_TRUE(bytes) << (bytes ? "" : bytes.error().message);
  // The string is built from a pair of iterators, so zero bytes in the machine file are kept and
  // do not end it early.
  test_support::write_file(path, std::string(bytes->begin(), bytes->end()));
  return path;
}

// One stitch at each corner of the box, in 0.1 mm.
pattern::Pattern box_pattern(std::int32_t min_x, std::int32_t min_y, std::int32_t max_x, std::int32_t max_y) {
  pattern::Pattern p;
  // A jump reaches the first corner before any stitch is made there, so the file holds four Stitch
  // records, the number the summaries below report.
  p.stitches.push_back({min_x, min_y, Cmd::Jump});
  // The first entry spells out std::pair because the list's element type is deduced from it; the
  // bare braces after it are converted to that type.
  for (const auto& [x, y] : {std::pair{min_x, min_y}, {max_x, min_y}, {max_x, max_y}, {min_x, max_y}})
    p.stitches.push_back({x, y, Cmd::Stitch});
  p.stitches.push_back({min_x, min_y, Cmd::End});
  p.colours.push_back({Rgb{10, 20, 30}, "Navy"});
  return p;
}

// The host is declared before the app because members are initialised in declaration order and
// with_library is given the host. The library is an empty one made in memory, so no test starts
// from stored entries.
struct ImportTest : ::testing::Test {
  test_support::Scratch scratch;
  FakeHost host;
  App app = App::with_library(host, production::Library{});

  // Picks either the error toasts or the plain ones and keeps their order, so back() is the newest
  // of that kind.
  std::vector<std::string> toast_texts(bool errors) const {
    std::vector<std::string> out;
    for (const Toast& t : app.toasts)
      if (t.error == errors) out.push_back(t.text);
    return out;
  }
  // Ids in design order, which is the order the import is expected to use for the selection and
  // for the ids it returns.
  std::vector<ObjectId> all_ids() const {
    std::vector<ObjectId> out;
    for (const design::EmbObject& o : app.front.design.objects) out.push_back(o.id);
    return out;
  }
  // Brings the four marks to a known false state, so that a later expect_marks(true) proves the
  // import set them. Call it after any setup that could set a mark itself.
  void clear_marks() {
    app.front.history.changed = false;
    app.front.edited = false;
    app.front.replan = false;
    app.front.fit_view = false;
  }
  // An import either sets all four marks or none. A mark missing after a successful import, or set
  // after one that added nothing, fails here.
  void expect_marks(bool set) const {
    EXPECT_EQ(app.front.history.changed, set);
    EXPECT_EQ(app.front.edited, set);
    EXPECT_EQ(app.front.replan, set);
    EXPECT_EQ(app.front.fit_view, set);
  }
};

// ---- the pieces ----

TEST(ImportText, CountsGetThousandsSeparators) {
  // The values sit on both sides of the first separator, 999 and 1,000. 100,000 checks that a full
  // leading group of three gets no comma in front of it.
  const std::vector<std::pair<std::size_t, std::string>> cases = {
      {0, "0"}, {7, "7"}, {999, "999"}, {1000, "1,000"}, {12345, "12,345"}, {100000, "100,000"},
      {1234567, "1,234,567"}};
  for (const auto& [n, text] : cases) EXPECT_EQ(format_thousands(n), text) << n;
}

TEST(ImportText, ExtensionIsAfterTheLastDotThatDoesNotStartTheName) {
  // A dot in a folder name does not count, and a leading dot belongs to the name, so .dst has no
  // extension. A trailing dot gives an extension that is present but empty, which differs from
  // having none. The letter case is kept: PES stays PES.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"/a/rose.dst", "dst"},      {"/a/rose.backup.PES", "PES"}, {"/a.b/rose", std::nullopt},
      {"/a/.dst", std::nullopt},   {"/a/rose.", ""},              {"relative/x.tar.jef", "jef"},
      {"/a/r\xff.dst", std::nullopt},  // not UTF-8: no extension at all
  };
  for (const auto& [path, ext] : cases) EXPECT_EQ(extension_of(fs::path(path)), ext) << path;
}

TEST(ImportText, FilesSortByTheirLowerCasedNamesKeepingTies) {
  // Only the file name is the key. Sorted by whole path, /u/A.jef would come before /x/a.jef; here
  // their lower-cased names are equal, so the one listed first stays first.
  std::vector<fs::path> paths = {"/z/c.dst", "/y/B.pes", "/x/a.jef", "/w/b.pes", "/v/", "/u/A.jef"};
  sort_by_file_name(paths);
  // A path without a file name sorts first; equal keys keep the order they came in.
  const std::vector<fs::path> expected = {"/v/", "/x/a.jef", "/u/A.jef", "/y/B.pes", "/w/b.pes", "/z/c.dst"};
  EXPECT_EQ(paths, expected);
}

TEST(ImportText, CentringMovesToTheNearestTenthHalvesAwayFromZero) {
  struct Case {
    geom::Pt centre;
    geom::Pt move;
  };
  // The move is the negated centre rounded to 0.1 mm: 12.34 gives -12.3 and 7.96 gives -8.0. For
  // 0.25 the exact half goes outwards to -0.3, and -0.25 gives 0.3 in the same way.
  const std::vector<Case> cases = {
      {{12.34, -5.06}, {-12.3, 5.1}},
      {{0.25, -0.25}, {-0.3, 0.3}},
      {{0.0, 0.0}, {0.0, 0.0}},
      {{-40.0, 7.96}, {40.0, -8.0}},
  };
  for (const Case& c : cases) {
    // The box reaches 3 mm and 1 mm to either side of the wanted centre, so its middle is the
    // case's centre.
    const geom::BBox box{{c.centre.x - 3.0, c.centre.y - 1.0}, {c.centre.x + 3.0, c.centre.y + 1.0}};
    const auto move = centring_move(box);
    ASSERT_TRUE(move);
    EXPECT_NEAR(move->x, c.move.x, 1e-12) << c.centre.x;
    EXPECT_NEAR(move->y, c.move.y, 1e-12) << c.centre.y;
  }
  // A default box holds no points and so has no centre; the result is no move at all, not a move
  // of zero.
  EXPECT_FALSE(centring_move(geom::BBox{}));
}

TEST(ImportText, MachineExtensionsAreEveryFormatButSvgInFormatOrder) {
  // The order matters beyond this test: the import panel's filter lists its extensions in the same
  // sequence.
  EXPECT_EQ(machine_extensions(), (std::vector<std::string>{"dst", "dsb", "pes", "pec", "exp", "jef"}));
}

TEST(ImportText, SummaryTable) {
  const std::vector<Piece> one = {{0, 2, "rose.dst"}};
  // A piece is a half-open range of object indexes and the file's name. Here b.pes owns objects 1
  // and 2, and c.jef starts at 3, where b.pes ends.
  const std::vector<Piece> three = {{0, 1, "a.dst"}, {1, 3, "b.pes"}, {3, 4, "c.jef"}};
  struct Case {
    std::vector<Piece> pieces;
    std::size_t objects;
    bool centre, one_piece, reference;
    std::string text;
  };
  // For one file the colours are counted from the objects argument, not from the piece, so 1 reads
  // "1 colour" and 2 reads "2 colours". With several files the number of files takes that place.
  // The pause sentence leaves out the last file, and the reference wording replaces it even when
  // one_piece is on.
  const std::vector<Case> cases = {
      {one, 2, false, false, false,
       "Imported 12,345 stitches in 2 colours where the machine sews it, its start on the hoop centre. Edit "
       "stitches with E."},
      {one, 1, true, false, false, "Imported 12,345 stitches in 1 colour centred on the hoop. Edit stitches with E."},
      // One file with one piece on has nothing to pause between.
      {one, 2, false, true, false,
       "Imported 12,345 stitches in 2 colours where the machine sews it, its start on the hoop centre. Edit "
       "stitches with E."},
      {three, 4, false, true, false,
       "Imported 3 files (12,345 stitches) where the machine sews them, their start on the hoop centre, sewn as "
       "one piece with a pause after a.dst, b.pes. Edit stitches with E."},
      {three, 4, true, true, true,
       "Imported 3 files (12,345 stitches) centred on the hoop, as references (not sewn). Edit stitches with E."},
      {three, 4, false, false, false,
       "Imported 3 files (12,345 stitches) where the machine sews them, their start on the hoop centre. Edit "
       "stitches with E."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(machine_import_summary(c.pieces, c.objects, 12345, c.centre, c.one_piece, c.reference), c.text);
}

// ---- one machine file ----

TEST_F(ImportTest, OneFileBecomesOneGroupedObjectPerColourWithACentreButton) {
  // 6000 and 6345 stitches add up to the 12,345 in the summary, enough to need a thousands
  // separator.
  const fs::path rose = write_machine_file(scratch / "rose.dst", Format::Dst, blocks_pattern({6000, 6345}));
  app.toast("Saved");
  app.toasts.push_back(Toast{"Older import", std::pair{"Centre in hoop", ToastAction{ToastAction::CentreObjects{}}},
                             -1.0, false});
  // Comes after the setup and right before the import, so the marks checked below can only come
  // from the import.
  clear_marks();

  import_embroidery_files(app, {rose});

  ASSERT_EQ(app.front.design.objects.size(), 2u);
  const design::EmbObject& first = app.front.design.objects[0];
  const design::EmbObject& second = app.front.design.objects[1];
  EXPECT_TRUE(std::holds_alternative<design::Stitches>(first.shape));
  ASSERT_TRUE(first.group);
  EXPECT_EQ(first.group, second.group);
  // The group's id is drawn from the object counter, past both objects.
  EXPECT_EQ(*first.group, second.id.value + 1);
  // Two objects and one group take three ids from the same counter. If the second object has id 2,
  // the group is 3 and the next free id is 4.
  EXPECT_EQ(app.front.design.next_id.value, second.id.value + 2);
  EXPECT_NE(first.color, second.color);
  EXPECT_FALSE(first.seq.stop_after);
  EXPECT_EQ(app.front.selection, all_ids());
  expect_marks(true);

  // The older button went, the plain toast stayed, and the summary carries the new one.
  ASSERT_EQ(app.toasts.size(), 2u);
  EXPECT_EQ(app.toasts[0].text, "Saved");
  const Toast& summary = app.toasts[1];
  EXPECT_FALSE(summary.error);
  EXPECT_EQ(summary.text,
            "Imported 12,345 stitches in 2 colours where the machine sews it, its start on the hoop centre. Edit "
            "stitches with E.");
  ASSERT_TRUE(summary.action);
  EXPECT_EQ(summary.action->first, "Centre in hoop");
  // The button carries the ids of the objects just added, so it refers to this import whatever is
  // selected by the time it is pressed.
  EXPECT_EQ(summary.action->second, (ToastAction{ToastAction::CentreObjects{all_ids()}}));
  // A single file is imported at once; the options sheet is for several.
  EXPECT_TRUE(app.sheet == SheetKind::None);
}

TEST_F(ImportTest, OneColourHasNoPluralAndTheFileKeepsItsPlace) {
  const fs::path leaf = write_machine_file(scratch / "leaf.exp", Format::Exp, box_pattern(100, 200, 160, 260));
  import_embroidery_files(app, {leaf});
  ASSERT_EQ(app.front.design.objects.size(), 1u);
  EXPECT_EQ(toast_texts(false).back(),
            "Imported 4 stitches in 1 colour where the machine sews it, its start on the hoop centre. Edit stitches "
            "with E.");
  // Without centring the stitches stay where the machine sews them.
  const geom::BBox box = design::object_bbox(app.front.design.objects[0]);
  // File units are 0.1 mm and the design is in mm: the left edge at 100 becomes 10.0 and the edge
  // at y 260 becomes 26.0.
  EXPECT_NEAR(box.min.x, 10.0, 1e-9);
  EXPECT_NEAR(box.max.y, 26.0, 1e-9);
}

TEST_F(ImportTest, CentringMovesTheStitchesCentreOntoTheHoopCentre) {
  // The box's centre is (12.3, -5.0) mm.
  const fs::path leaf = write_machine_file(scratch / "leaf.dst", Format::Dst, box_pattern(100, -60, 146, -40));
  // The three flags are centre, one_piece and reference, in that order, here and in the calls
  // below.
  const auto ids = import_machine_files(app, std::vector<fs::path>{leaf}, true, false, false);
  ASSERT_TRUE(ids);
  const geom::BBox box = design::object_bbox(app.front.design.objects[0]);
  // The corners in mm are 10.0 and 14.6 across, -6.0 and -4.0 down. The move is (-12.3, 5.0),
  // which gives -2.3 to 2.3 and -1.0 to 1.0.
  EXPECT_NEAR(box.min.x, -2.3, 1e-9);
  EXPECT_NEAR(box.max.x, 2.3, 1e-9);
  EXPECT_NEAR(box.min.y, -1.0, 1e-9);
  EXPECT_NEAR(box.max.y, 1.0, 1e-9);
  EXPECT_EQ(toast_texts(false).back(), "Imported 4 stitches in 1 colour centred on the hoop. Edit stitches with E.");
  // The sheet's Import button has no centre offer: only the single-file entry adds it.
  EXPECT_FALSE(app.toasts.back().action);
}

// ---- several files ----

// The Stitch records a reader finds in the file: some writers add a record of their own.
std::size_t stitches_in(const fs::path& path, Format format) {
  const std::string bytes = test_support::read_file(path);
  // The reader takes unsigned bytes, so the text buffer is viewed as such without a copy. The span
  // is valid while bytes lives, which covers the whole call.
  auto read = formats::read(format, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  EXPECT_TRUE(read);
  // EXPECT_TRUE does not end the function, so a failed read must not be dereferenced here; it
  // counts as no stitches.
  return read ? read->count(Cmd::Stitch) : 0;
}

// The files give two, one and two objects, so objects 0 and 1 come from a.dst, 2 from b.jef, and 3
// and 4 from c.pes. The index checks in the tests below rest on this layout.
struct ThreeFiles : ImportTest {
  std::vector<fs::path> files;
  std::string total;  // the three files' Stitch records
  void SetUp() override {
    files = {write_machine_file(scratch / "a.dst", Format::Dst, blocks_pattern({30, 20})),
             write_machine_file(scratch / "b.jef", Format::Jef, blocks_pattern({40})),
             write_machine_file(scratch / "c.pes", Format::Pes, blocks_pattern({50, 10}))};
    const std::size_t n = stitches_in(files[0], Format::Dst) + stitches_in(files[1], Format::Jef) +
                          stitches_in(files[2], Format::Pes);
    // The blocks hold 30 + 20 + 40 + 50 + 10 = 150 stitches. This is a lower bound because a
    // writer may add records, which is also why the total is read back from the files.
    EXPECT_GE(n, 150u);
    // Plain digits match the summary's number only while the total stays below 1,000; larger
    // blocks would need format_thousands.
    total = std::to_string(n);
  }
};

TEST_F(ThreeFiles, SeveralPathsOpenTheSheetSortedWithItsChoicesReset) {
  // Fills the form with the opposite of what a new sheet should show, so a field that is not reset
  // is noticed.
  document_forms(app).import_files = DocumentForms::ImportFiles{{"/old.dst"}, true, false, true};
  // B.dst is never written, yet the sheet lists it. Its capital letter also shows that the sort
  // ignores case: a.dst, B.dst, c.pes.
  import_embroidery_files(app, {files[2], scratch / "B.dst", files[0]});
  EXPECT_TRUE(app.sheet == SheetKind::ImportFiles);
  EXPECT_EQ(document_forms(app).import_files.files, (std::vector<fs::path>{files[0], scratch / "B.dst", files[2]}));
  EXPECT_FALSE(document_forms(app).import_files.centre);
  EXPECT_TRUE(document_forms(app).import_files.one_piece);
  EXPECT_FALSE(document_forms(app).import_files.reference);
  // Nothing is read before the person chooses.
  EXPECT_TRUE(app.front.design.objects.empty());
  EXPECT_TRUE(app.toasts.empty());
}

TEST_F(ThreeFiles, OnePieceSharesAGroupAndPausesAfterEveryFileButTheLast) {
  const auto ids = import_machine_files(app, files, false, true, false);
  ASSERT_TRUE(ids);
  // The returned ids cover every object in the design, in sewing order, since the design was empty
  // before.
  EXPECT_EQ(*ids, all_ids());
  const auto& objects = app.front.design.objects;
  ASSERT_EQ(objects.size(), 5u);
  for (const design::EmbObject& o : objects) {
    EXPECT_EQ(o.group, objects[0].group);
    EXPECT_FALSE(o.role);
  }
  // The last object of a.dst (index 1) and of b.jef (index 2) pause; c.pes does not.
  const std::vector<bool> stops = {false, true, true, false, false};
  for (std::size_t i = 0; i < objects.size(); ++i) {
    EXPECT_EQ(objects[i].seq.stop_after, stops[i]) << i;
    // The note goes with the stop: an object that does not pause must not carry one.
    EXPECT_EQ(objects[i].stop_note.has_value(), stops[i]) << i;
  }
  EXPECT_EQ(objects[1].stop_note, "Place the fabric, then continue");
  EXPECT_EQ(toast_texts(false).back(),
            "Imported 3 files (" + total +
                " stitches) where the machine sews them, their start on the hoop centre, sewn as one piece with a "
                "pause after a.dst, b.jef. Edit stitches with E.");
  EXPECT_EQ(app.front.selection, all_ids());
}

TEST_F(ThreeFiles, AsReferencesNothingPausesAndNothingIsSewn) {
  // Both one_piece and reference are on. Reference wins: the objects are hidden and no pause is
  // added, as there is no sewing to interrupt.
  ASSERT_TRUE(import_machine_files(app, files, false, true, true));
  for (const design::EmbObject& o : app.front.design.objects) {
    ASSERT_TRUE(o.role);
    EXPECT_EQ(o.role->kind, design::RoleKind::Reference);
    EXPECT_FALSE(o.visible);
    EXPECT_FALSE(o.seq.stop_after);
    EXPECT_FALSE(o.stop_note);
  }
  EXPECT_TRUE(toast_texts(false).back().ends_with(", as references (not sewn). Edit stitches with E."));
}

TEST_F(ThreeFiles, ApartEachFileHasAGroupOfItsOwn) {
  ASSERT_TRUE(import_machine_files(app, files, false, false, false));
  const auto& objects = app.front.design.objects;
  // Objects of one file still share a group; the boundaries lie between 1 and 2 and between 2 and
  // 3, where the next file begins.
  EXPECT_EQ(objects[0].group, objects[1].group);
  EXPECT_NE(objects[1].group, objects[2].group);
  EXPECT_NE(objects[2].group, objects[3].group);
  EXPECT_EQ(objects[3].group, objects[4].group);
  for (const design::EmbObject& o : objects) EXPECT_FALSE(o.seq.stop_after);
  EXPECT_EQ(toast_texts(false).back(),
            "Imported 3 files (" + total +
                " stitches) where the machine sews them, their start on the hoop centre. Edit stitches with E.");
}

TEST_F(ThreeFiles, ColoursMadeUpByOneFileCountOnInTheNext) {
  // Files that name no colours get placeholder threads numbered across the batch, and no
  // file of a batch shares a thread with another.
  pattern::Pattern unnamed = blocks_pattern({5, 5});
  // With the colour list emptied, the two blocks are still separated by their colour change, so
  // each file gives two objects that need threads.
  unnamed.colours.clear();
  const std::vector<fs::path> two = {write_machine_file(scratch / "x.dst", Format::Dst, unnamed),
                                     write_machine_file(scratch / "y.dst", Format::Dst, unnamed)};
  const std::size_t threads_before = app.front.design.threads.size();
  ASSERT_TRUE(import_machine_files(app, two, false, true, false));
  std::vector<std::size_t> used;
  for (const design::EmbObject& o : app.front.design.objects) used.push_back(o.color.value);
  std::vector<std::size_t> distinct = used;
  std::ranges::sort(distinct);
  // unique returns the leftover part of the sorted range. If that part is empty, no thread index
  // occurred twice.
  EXPECT_EQ(std::ranges::unique(distinct).begin(), distinct.end()) << "threads shared between files";
  // Four objects need four threads. Two are matched by threads the design already has, so at least
  // two must be new.
  EXPECT_GE(app.front.design.threads.size(), threads_before + 2);
  // The first file's placeholders match the design's black and red; the second file's
  // go on from the third placeholder colour.
  std::vector<std::string> names;
  for (const design::EmbObject& o : app.front.design.objects)
    names.push_back(app.front.design.threads[o.color.value].name);
  EXPECT_EQ(names, (std::vector<std::string>{"Black", "Red", "Color 3", "Color 4"}));
}

// ---- failures ----

TEST_F(ImportTest, UnreadableFilesAreReportedAndTheOthersStillCome) {
  const fs::path good = write_machine_file(scratch / "good.dst", Format::Dst, blocks_pattern({12}));
  test_support::write_file(scratch / "notes.txt", "not stitches");
  test_support::write_file(scratch / "art.SVG", "<svg/>");
  test_support::write_file(scratch / "broken.pes", "not a PES at all");
  // Files that read but sew nothing: an empty EXP, and a PEC cut off inside its header,
  // before the first stitch.
  test_support::write_file(scratch / "empty.exp", "");
  {
    const fs::path whole = write_machine_file(scratch / "whole.pec", Format::Pec, blocks_pattern({12}));
    const std::string bytes = test_support::read_file(whole);
    test_support::write_file(scratch / "cut.pec", bytes.substr(0, 300));
  }
  struct Case {
    fs::path path;
    std::string error;  // the toast's start
    // False where the end of the message comes from the system or the format reader: only the
    // start is compared then, and something must follow it.
    bool whole = true;  // the toast is exactly that
  };
  const std::vector<Case> cases = {
      {scratch / "notes.txt", "Tavelo can't read .txt files"},
      // Without an extension the sentence names the file and what its name lacks.
      {scratch / "README", "Tavelo can't read README: a machine file's name ends in its format, such as .dst or .pes"},
      {scratch / "design.",
       "Tavelo can't read design.: a machine file's name ends in its format, such as .dst or .pes"},
      {scratch / "art.SVG", "Couldn't import " + (scratch / "art.SVG").string() + ": SVG import is not supported"},
      {scratch / "missing.dst", "Couldn't import " + (scratch / "missing.dst").string() + ": ", false},
      {scratch / "broken.pes", "Couldn't import " + (scratch / "broken.pes").string() + ": ", false},
      {scratch / "empty.exp", "Couldn't import " + (scratch / "empty.exp").string() + ": the file holds no stitches"},
      {scratch / "cut.pec", "Couldn't import " + (scratch / "cut.pec").string() + ": the file holds no stitches"},
  };
  for (const Case& c : cases) {
    // A new window and app for each case keep the toasts at exactly two, the error first and the
    // summary second.
    FakeHost window;
    App fresh = App::with_library(window, production::Library{});
    // The bad file comes first, so the good one is reached only if the import goes on after a
    // failure.
    const auto ids = import_machine_files(fresh, std::vector<fs::path>{c.path, good}, false, true, false);
    ASSERT_TRUE(ids) << c.path;
    EXPECT_EQ(ids->size(), 1u);
    ASSERT_EQ(fresh.toasts.size(), 2u) << c.path;
    EXPECT_TRUE(fresh.toasts[0].error);
    if (c.whole) {
      EXPECT_EQ(fresh.toasts[0].text, c.error);
    } else {
      EXPECT_TRUE(fresh.toasts[0].text.starts_with(c.error)) << fresh.toasts[0].text;
      // The system's or the reader's own words follow the path.
      EXPECT_GT(fresh.toasts[0].text.size(), c.error.size()) << c.path;
    }
    EXPECT_FALSE(fresh.toasts[1].error);
    // Two paths were given but one file came in, so the summary uses the single-file wording.
    EXPECT_TRUE(fresh.toasts[1].text.starts_with("Imported 12 stitches in 1 colour")) << fresh.toasts[1].text;
  }
}

TEST_F(ImportTest, NothingAddedLeavesTheDesignAndSelectionAsTheyWere) {
  // A file with no stitches at all decodes but adds no object.
  pattern::Pattern empty;
  empty.stitches.push_back({0, 0, Cmd::End});
  const fs::path blank = write_machine_file(scratch / "blank.dst", Format::Dst, empty);
  // An id that belongs to no object in the design, so a selection that was rebuilt or cleared
  // would show.
  app.front.selection = {ObjectId{77}};
  clear_marks();
  // A full copy, taken last. Comparing whole designs also catches changes that leave no object
  // behind, such as a thread or an id taken from the counter.
  const Design before = app.front.design;

  const auto ids = import_machine_files(app, std::vector<fs::path>{scratch / "x.txt", blank}, false, true, false);
  EXPECT_FALSE(ids);
  EXPECT_EQ(app.front.design, before);  // no group id taken either
  EXPECT_EQ(app.front.selection, std::vector<ObjectId>{ObjectId{77}});
  expect_marks(false);
  // The file without stitches says so, or choosing it would seem to do nothing.
  const std::string no_stitches = "Couldn't import " + blank.string() + ": the file holds no stitches";
  // The errors follow the order of the list, the unknown extension first and then the blank file.
  EXPECT_EQ(toast_texts(true), (std::vector<std::string>{"Tavelo can't read .txt files", no_stitches}));
  EXPECT_TRUE(toast_texts(false).empty());

  // The single-file entry then offers nothing either and keeps older buttons.
  app.toasts.push_back(Toast{"Older", std::pair{"Centre in hoop", ToastAction{ToastAction::CentreObjects{}}}, -1.0,
                             false});
  import_embroidery_files(app, {blank});
  // Two errors from the first call, the older toast, and one new error. The older button at index
  // 2 is still there because buttons are dropped only when an import adds something.
  ASSERT_EQ(app.toasts.size(), 4u);
  EXPECT_TRUE(app.toasts[2].action);
  EXPECT_EQ(app.toasts[3].text, no_stitches);
  // An empty list is accepted and must leave the design alone.
  import_embroidery_files(app, {});
  EXPECT_EQ(app.front.design, before);
}

// ---- panels ----

TEST_F(ImportTest, TheMachineFilePanelAsksForSeveralAndImportsWhenAnswered) {
  const fs::path rose = write_machine_file(scratch / "rose.dst", Format::Dst, blocks_pattern({8}));
  pick_embroidery(app);
  ASSERT_EQ(host.panels_opened.size(), 1u);
  // A reference into the host's list of requests; opening another panel could move that list, so
  // it has to be read before then.
  const panel::Request& asked = host.panels_opened[0];
  EXPECT_TRUE(asked.kind == panel::Kind::OpenMany);
  EXPECT_EQ(asked.filters,
            (std::vector<panel::Filter>{{"Embroidery", {"dst", "dsb", "pes", "pec", "exp", "jef"}}}));

  // The window keeps drawing while the panel is open: nothing happens until it answers.
  poll_panels(app, host);
  EXPECT_TRUE(app.front.design.objects.empty());
  // A poll without an answer leaves the request waiting and does not drop it.
  EXPECT_EQ(app.panels.size(), 1u);

  host.panel_answers.push_back(panel::Answer{panel::Status::Chosen, {rose}});
  poll_panels(app, host);
  EXPECT_TRUE(app.panels.empty());
  EXPECT_EQ(app.front.design.objects.size(), 1u);
  ASSERT_TRUE(app.toasts.back().action);
  poll_panels(app, host);  // answered once, run once
  EXPECT_EQ(app.front.design.objects.size(), 1u);
}

TEST_F(ImportTest, TheSameRequestAskedAgainWhileItsPanelIsOpenOpensNoSecondPanel) {
  const fs::path rose = write_machine_file(scratch / "rose.dst", Format::Dst, blocks_pattern({8}));
  pick_embroidery(app);
  pick_embroidery(app);
  ASSERT_EQ(host.panels_opened.size(), 1u);
  EXPECT_EQ(app.panels.size(), 1u);
  EXPECT_EQ(app.toasts.back().text, "That file panel is already open.");
  // Another kind of panel still opens beside it.
  pick_file(app, {});
  EXPECT_EQ(host.panels_opened.size(), 2u);

  // The one answer imports once; once answered, the same request opens a panel again.
  host.panel_answers = {panel::Answer{panel::Status::Chosen, {rose}}, panel::Answer{panel::Status::Cancelled, {}}};
  poll_panels(app, host);
  EXPECT_EQ(app.front.design.objects.size(), 1u);
  pick_embroidery(app);
  // Two panels were open before, so the count of three shows that an answered request no longer
  // blocks the same one.
  EXPECT_EQ(host.panels_opened.size(), 3u);
}

TEST_F(ImportTest, PanelRequestsAndWhatTheirAnswersHandOn) {
  struct Case {
    panel::Answer answer;
    std::optional<fs::path> handed;
  };
  // The single-file calls hand on the first path and ignore the rest. An empty choice, a cancel
  // and an unavailable panel all reach the continuation as no path.
  const std::vector<Case> cases = {
      {{panel::Status::Chosen, {"/d/one.tavel"}}, fs::path("/d/one.tavel")},
      {{panel::Status::Chosen, {"/d/one.tavel", "/d/two.tavel"}}, fs::path("/d/one.tavel")},
      {{panel::Status::Chosen, {}}, std::nullopt},
      {{panel::Status::Cancelled, {}}, std::nullopt},
      {{panel::Status::Unavailable, {}}, std::nullopt},
  };
  for (const Case& c : cases) {
    FakeHost window;
    App fresh = App::with_library(window, production::Library{});
    std::vector<std::optional<fs::path>> got;
    // Captures got by reference, so got has to outlive the poll that runs the continuation.
    const auto keep = [&got](App&, Host&, std::optional<fs::path> path) { got.push_back(std::move(path)); };
    pick_file(fresh, keep);
    save_file(fresh, "PNG image", "png", "Rose.png", keep);
    ASSERT_EQ(window.panels_opened.size(), 2u);
    // Each names the kind of file it asks for, under which the own panel keeps its folder.
    EXPECT_EQ(window.panels_opened[0], (panel::Request{panel::Kind::OpenOne,
                                                       {{"Tavelo design", {"tavel", "qdx", "json"}}},
                                                       {},
                                                       {},
                                                       {},
                                                       {},
                                                       "designs"}));
    EXPECT_EQ(window.panels_opened[1],
              (panel::Request{panel::Kind::Save, {{"PNG image", {"png"}}}, "Rose.png", {}, {}, {}, "PNG image"}));
    // One copy for each of the two panels, so opening and saving are checked against the same
    // answer.
    window.panel_answers = {c.answer, c.answer};
    poll_panels(fresh, window);
    // Exactly two entries: each continuation runs once, also when nothing was chosen, so a caller
    // can rely on being told.
    EXPECT_EQ(got, (std::vector<std::optional<fs::path>>{c.handed, c.handed}));
  }
}

TEST(PanelPlace, DesignsMachineFilesAndArtworkKeepTheirOwnFolders) {
  struct Case {
    panel::Request request;
    std::string place;
  };
  // Design and machine files share a place between opening and saving, whatever the filter is
  // called: Embroidery and Tajima DST both give machine files. A lone PNG filter falls back to its
  // own label, and a request without filters to files.
  const Case cases[] = {
      {{panel::Kind::OpenOne, {{"Tavelo design", {"tavel", "qdx", "json"}}}, {}, {}}, "designs"},
      {{panel::Kind::Save, {{"Tavelo design", {"tavel"}}}, "a.tavel", {}}, "designs"},
      {{panel::Kind::OpenMany, {{"Embroidery", machine_extensions()}}, {}, {}}, "machine files"},
      {{panel::Kind::Save, {{"Tajima DST", {"dst"}}}, "a.dst", {}}, "machine files"},
      {{panel::Kind::OpenOne, {{"Artwork", {"png", "jpg", "svg"}}}, {}, {}}, "artwork"},
      {{panel::Kind::Save, {{"PNG image", {"png"}}}, "a.png", {}}, "PNG image"},
      {{panel::Kind::Folder, {}, {}, {}}, "files"},
  };
  for (const Case& c : cases) EXPECT_EQ(tavelo::app::panel_place(c.request), c.place) << c.place;
}

TEST_F(ImportTest, APanelStartsInTheFrontDesignsFolder) {
  FakeHost window;
  App fresh = App::with_library(window, production::Library{});
  pick_file(fresh, {});
  // The folder is taken from the path's text; neither the work folder nor the file is created
  // here.
  fresh.front.path = scratch / "work" / "rose.tavel";
  pick_file(fresh, {});
  // The first panel is still unanswered, yet the second opens: its request names a folder, which
  // the first one's did not.
  ASSERT_EQ(window.panels_opened.size(), 2u);
  EXPECT_TRUE(window.panels_opened[0].folder.empty());
  EXPECT_EQ(window.panels_opened[1].folder, scratch / "work");
}

TEST_F(ImportTest, AScriptsAnswerTakesThePlaceOfThePanel) {
  const fs::path rose = write_machine_file(scratch / "rose.dst", Format::Dst, blocks_pattern({8}));
  const panel::Request request{panel::Kind::OpenMany, {{"Embroidery", machine_extensions()}}, {}, {}};
  std::vector<std::optional<std::vector<fs::path>>> got;
  const PanelThen keep = [&got](App&, Host&, std::optional<std::vector<fs::path>> paths) {
    got.push_back(std::move(paths));
  };
  // A queued path answers at once; a scripted run with no answer queued counts as a cancel.
  ask_panel_given(app, DialogAnswer{DialogAnswer::Kind::Path, rose}, request, keep);
  // A cancel still runs the continuation, with no paths, and it does so before the call returns.
  ask_panel_given(app, DialogAnswer{DialogAnswer::Kind::Cancel, {}}, request, keep);
  EXPECT_TRUE(host.panels_opened.empty());
  EXPECT_TRUE(app.panels.empty());
  EXPECT_EQ(got, (std::vector<std::optional<std::vector<fs::path>>>{std::vector<fs::path>{rose}, std::nullopt}));

  // Without a script the host's panel opens.
  ask_panel_given(app, DialogAnswer{}, request, keep);
  EXPECT_EQ(host.panels_opened, std::vector<panel::Request>{request});
  // Still the two scripted answers: a real panel must not run the continuation before it is
  // answered.
  EXPECT_EQ(got.size(), 2u);

  // A script that drives the own panel gets it, never the desktop's, answered later.
  ask_panel_given(app, DialogAnswer{DialogAnswer::Kind::OwnPanel, {}}, request, keep);
  ASSERT_EQ(host.panels_opened.size(), 2u);
  panel::Request own = request;
  // The flag is the only difference from the plain request, so the script's wish changes nothing
  // else about what is asked.
  own.own = true;
  EXPECT_EQ(host.panels_opened[1], own);
  EXPECT_EQ(got.size(), 2u);
  // Both panels ask for the same files, but the flag makes them different requests, so the second
  // is not refused as already open.
  EXPECT_EQ(app.panels.size(), 2u);
}

TEST_F(ImportTest, ACancelledMachinePanelImportsNothingAndSaysNothing) {
  pick_embroidery(app);
  host.panel_answers.push_back(panel::Answer{panel::Status::Cancelled, {}});
  poll_panels(app, host);
  EXPECT_TRUE(app.front.design.objects.empty());
  // Cancelling is a choice and not a failure, so no toast appears.
  EXPECT_TRUE(app.toasts.empty());
  EXPECT_TRUE(app.sheet == SheetKind::None);
}

TEST_F(ImportTest, AContinuationMayAskForTheNextPanel) {
  int answered = 0;
  pick_file(app, [&answered](App& inner, Host&, std::optional<fs::path>) {
    ++answered;
    // This adds a panel from inside poll_panels, so the poll must cope with app.panels growing
    // while it runs a continuation. The counter is captured by reference again and refers to the
    // test's own variable, which outlives both lambdas.
    save_file(inner, "SVG", "svg", "cut.svg", [&answered](App&, Host&, std::optional<fs::path>) { ++answered; });
  });
  host.panel_answers = {panel::Answer{panel::Status::Chosen, {"/d/a.tavel"}}};
  poll_panels(app, host);
  EXPECT_EQ(answered, 1);
  // The first request is gone and the new one waits; it was not answered by the poll that created
  // it.
  ASSERT_EQ(app.panels.size(), 1u);
  host.panel_answers.push_back(panel::Answer{panel::Status::Cancelled, {}});
  poll_panels(app, host);
  EXPECT_EQ(answered, 2);
  EXPECT_TRUE(app.panels.empty());
}

// ---- SVG ----

TEST_F(ImportTest, SvgShapesAreCountedSizedAndSelected) {
  // The two rectangles together span 192 by 96 px. At 96 px to the inch that is 50.8 by 25.4 mm;
  // scaled to a width of 80 mm the height becomes 40. The image is the one skipped item.
  const std::string drawing =
      "<svg xmlns='http://www.w3.org/2000/svg'><rect width='96' height='48' fill='red'/>"
      "<rect x='96' width='96' height='96' fill='blue'/><image href='photo.png' width='10' height='10'/></svg>";
  test_support::write_file(scratch / "art.svg", drawing);
  app.toast("Older");
  // An object that is there beforehand makes sure the counts and the selection cover the imported
  // shapes and not the whole design.
  app.front.design.add(design::Path{}, Style::Run, ThreadIndex{0});
  struct Case {
    bool keep_size;
    std::string text;
  };
  const std::vector<Case> cases = {
      {true, "Imported 2 shapes, 50.8 × 25.4 mm; skipped 1 (images, text or gradients)"},
      {false, "Imported 2 shapes, 80.0 × 40.0 mm; skipped 1 (images, text or gradients)"},
  };
  for (const Case& c : cases) {
    // Both cases import into the same design, so the second starts at three objects, and its own
    // shapes are found from this index on.
    const std::size_t before = app.front.design.objects.size();
    document_forms(app).import_svg = DocumentForms::ImportSvg{scratch / "art.svg", 80.0, c.keep_size};
    app.open_sheet(SheetKind::ImportSvg);
    // Runs after the sheet is opened, so that opening it cannot account for the marks checked
    // below.
    clear_marks();
    import_svg(app);
    ASSERT_EQ(app.front.design.objects.size(), before + 2);
    EXPECT_EQ(app.front.selection, (std::vector<ObjectId>{app.front.design.objects[before].id,
                                                          app.front.design.objects[before + 1].id}));
    EXPECT_EQ(app.toasts.back().text, c.text);
    EXPECT_FALSE(app.toasts.back().error);
    expect_marks(true);
    EXPECT_TRUE(app.sheet == SheetKind::None);
    // The file stays named for the next import.
    EXPECT_EQ(document_forms(app).import_svg.file, scratch / "art.svg");
  }
}

TEST_F(ImportTest, SvgFailuresTellWhyAndChangeNothing) {
  test_support::write_file(scratch / "empty.svg", "<svg xmlns='http://www.w3.org/2000/svg'><text>hi</text></svg>");
  struct Case {
    std::optional<fs::path> file;
    std::string text;  // the error toast's start; none expected when empty
  };
  // Importing with no file chosen is silent. A drawing that holds nothing but text parses but
  // gives no shapes, and a missing file fails before that; both report an error.
  const std::vector<Case> cases = {
      {std::nullopt, ""},
      {scratch / "empty.svg", "Couldn't import the SVG: the SVG has no filled or stroked shapes Tavelo can stitch"},
      {scratch / "missing.svg", "Couldn't import the SVG: "},
  };
  for (const Case& c : cases) {
    FakeHost window;
    App fresh = App::with_library(window, production::Library{});
    document_forms(fresh).import_svg.file = c.file;
    fresh.open_sheet(SheetKind::ImportSvg);
    fresh.front.edited = false;
    // Taken after the sheet is open, so the comparison covers the import call alone.
    const Design before = fresh.front.design;
    import_svg(fresh);
    EXPECT_EQ(fresh.front.design, before);
    EXPECT_FALSE(fresh.front.edited);
    if (c.text.empty()) {
      EXPECT_TRUE(fresh.toasts.empty());
      continue;
    }
    ASSERT_EQ(fresh.toasts.size(), 1u);
    EXPECT_TRUE(fresh.toasts[0].error);
    EXPECT_TRUE(fresh.toasts[0].text.starts_with(c.text)) << fresh.toasts[0].text;
    // The fixed opening words alone are not enough: a reason has to follow them, also where its
    // wording is not compared.
    EXPECT_GT(fresh.toasts[0].text.size(), std::string("Couldn't import the SVG: ").size());
    // The sheet stays open so the person can choose again.
    EXPECT_TRUE(fresh.sheet == SheetKind::ImportSvg);
  }
}

}  // namespace
}  // namespace tavelo::app
