/*
 * Exercises the project file format from end to end: the version a design is saved as, saving and
 * loading, the envelope around the design, the repairs made by sanitize, and the recovery copies
 * under a data folder. Many tests start from plain(), change one thing, and send the result
 * through to_json and from_json or straight into sanitize. The loader checks the envelope, reads
 * the design and then repairs it, so a loaded design can differ from its text. Files go into a
 * Scratch folder, and the recovery tests use App for the folder, the version and a log whose lines
 * can be read back.
 */
#include "project/project.hpp"

#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "project/legacy.hpp"
#include "zorl/product/files.hpp"
#include "zorl/core/utf8.hpp"
#include "support/golden.hpp"
#include "support/scratch.hpp"
#include "support/ids.hpp"
#include "support/memory_cap.hpp"

namespace project_test {

namespace fs = std::filesystem;
namespace project = tavelo::project;
using namespace tavelo::design;
using tavelo::geom::Pt;
using tavelo::ObjectId;
using tavelo::ThreadIndex;

using test_support::oid;
using test_support::oids;
using test_support::read_file;
using test_support::Scratch;
using test_support::tid;
using test_support::write_file;

namespace {

const fs::path golden_dir = fs::path(TAVELO_TEST_DATA_DIR) / "design-files";
constexpr double qnan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
// The largest id there is. A next_id that reaches it leaves no number for a new object, and the
// loader refuses such a design.
constexpr std::uint64_t top = std::numeric_limits<std::uint64_t>::max();
// The application version the golden files hold as "app"; fixed here so that they do
// not change with the project's version.
constexpr std::string_view app_version = "0.11.0";

// The application facts with `data` as the data folder, and a log that keeps its lines.
struct App {
  // Declared before `info`, so it is built first and destroyed last, and the log inside `info` has
  // somewhere to write for as long as it exists.
  std::vector<std::string> lines;
  tavelo::project::AppInfo info;
  // The log captures `this` and appends to `lines`, which ties `info` to this very object.
  explicit App(const fs::path& data)
      : info{std::string(app_version), data, [this](std::string_view line) { lines.emplace_back(line); }} {}
  // A copied App would carry a log that still writes into the first one's `lines`, and that would
  // dangle once the first is gone.
  App(const App&) = delete;
  App& operator=(const App&) = delete;
};

void expect_golden(const std::string& actual, const std::string& name) {
  test_support::expect_golden(actual, golden_dir / name);
}

Node corner(double x, double y) { return Node::corner({x, y}); }

// Leaves both handles unset, so only the kind can raise the version a design needs.
Node node(double x, double y, NodeKind kind) { return Node{{x, y}, kind, std::nullopt, std::nullopt}; }

EmbObject object(std::uint64_t id, Shape shape, Style style, std::uint64_t color = 0) {
  EmbObject o;
  o.id = ObjectId{id};
  o.name = "Object " + std::to_string(id);
  o.shape = std::move(shape);
  o.style = style;
  o.params = Params::for_style(style);
  // Loading validates the params again. Doing it here means that an object saved and loaded
  // compares equal to this one.
  o.params.validate();
  o.color = ThreadIndex{color};
  return o;
}

Shape line() { return Path{{corner(0, 0), corner(10, 0)}, false}; }

Shape square() { return Area{{{corner(0, 0), corner(10, 0), corner(10, 10), corner(0, 10)}}}; }

// Two rails of two nodes each, 3 apart, and nothing in the third member.
Shape column() { return Column{{corner(0, 0), corner(10, 0)}, {corner(0, 3), corner(10, 3)}, {}}; }

Shape text(std::string words = "Ab") {
  Lettering l;
  l.text = std::move(words);
  l.height = 10.0;
  return Text(std::move(l));
}

// A design with one plain running line: needs nothing beyond version 3.
Design plain() {
  // The new design brings five default threads, which is why indexes 0 to 4 are valid in the tests
  // below and 5 is the first that is not.
  Design d = Design::make_default();
  d.name = "Plain";
  d.objects.push_back(object(1, line(), Style::Run));
  // One above the only object's id, so the loader's repairs find nothing to raise.
  d.next_id = oid(2);
  return d;
}

// The two offsets agree with the two columns and the count of 2. `member` has to be the id of an
// object in the design, otherwise the repairs drop the record.
ArrayRec array_of(std::uint64_t id, std::uint64_t member) {
  ArrayRec a;
  a.id = ObjectId{id};
  a.members = {ObjectId{member}};
  a.offsets = {{0, 0}, {100, 0}};
  a.layout.columns = 2;
  a.layout.count = 2;
  return a;
}

tavelo::project::Loaded load_text(const std::string& text) {
  auto r = tavelo::project::from_json(text);
  if (!r) {
    // ASSERT cannot be used here, since it returns nothing from a function that must return a
    // value. The failure is recorded, and an empty result lets the test go on.
    ADD_FAILURE() << "refused: " << r.error().message;
    return {};
  }
  return std::move(*r);
}

// Runs the whole loader, so messages come with its wrapping sentence, and a success reads
// "(loaded)".
std::string error_of(const std::string& text) {
  auto r = tavelo::project::from_json(text);
  return r ? std::string("(loaded)") : r.error().message;
}

// The smallest design body the reader takes; `extra` goes in front of the required keys.
std::string body(const std::string& extra = "") {
  // A non-empty `extra` must end with its own comma. The thread list is empty, so a design loaded
  // from this text always gets the default threads from the repairs.
  return "{" + extra + R"("name":"D","objects":[],"threads":[],"hoop":{"name":"H","width":100,"height":100},"next_id":1})";
}

std::string envelope(const std::string& members) { return "{" + members + "}"; }

// `version` is pasted in as raw JSON, so a case can pass null, a quoted string or 1e300 as well as
// a whole number.
std::string with_version(const std::string& version) {
  return envelope(R"("format":"tessivane","version":)" + version + R"(,"design":)" + body());
}

}  // namespace

// ---- the version rule ----

TEST(VersionFor, EachFeatureNeedsItsVersion) {
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture anything; each works
    // only on the design it is handed.
    void (*change)(Design&);
    std::uint32_t version;
  };
  // The version is the lowest that can hold everything in the design, and never below 3. When
  // several features are present, the highest demand wins.
  const Case cases[] = {
      {"nothing optional", [](Design&) {}, 3},
      {"an empty design", [](Design& d) { d.objects.clear(); }, 3},
      {"a Smooth node", [](Design& d) { std::get<Path>(d.objects[0].shape).nodes[1].kind = NodeKind::Smooth; }, 3},
      {"a Tangent node in a path", [](Design& d) { std::get<Path>(d.objects[0].shape).nodes[1].kind = NodeKind::Tangent; }, 4},
      {"a Curve node in an area ring",
       [](Design& d) {
         Area a = std::get<Area>(square());
         a.rings[0][2].kind = NodeKind::Curve;
         d.objects.push_back(object(2, a, Style::Tatami));
       },
       4},
      {"a Symmetric node on a column's right rail",
       [](Design& d) {
         // The changed node is on the right rail only, so a check that looked at one rail would
         // miss it.
         Column c = std::get<Column>(column());
         c.right[1].kind = NodeKind::Symmetric;
         d.objects.push_back(object(2, c, Style::Satin));
       },
       4},
      {"a Tangent node in the guide",
       [](Design& d) { d.objects[0].guide = std::vector<Node>{corner(0, 0), node(1, 1, NodeKind::Tangent)}; }, 4},
      {"a link", [](Design& d) { d.objects[0].link = OffsetLink{}; }, 4},
      {"follow curves", [](Design& d) { d.objects[0].params.follow = params::FollowCurves{}; }, 4},
      {"a stop note", [](Design& d) { d.objects[0].stop_note = "change hoop"; }, 5},
      {"an array", [](Design& d) { d.arrays.push_back(array_of(5, 1)); }, 5},
      {"a stage group", [](Design& d) { d.stage_groups.push_back({oid(5), oids({1, 2})}); }, 5},
      {"merrow", [](Design& d) { d.objects[0].params.merrow = params::Merrow{}; }, 6},
      {"rev 1", [](Design& d) { d.objects[0].params.rev = 1; }, 7},
      {"rev 1 and an array",
       [](Design& d) {
         // Rev 1 asks for 7 and the array for 5, so the design is saved as 7.
         d.objects[0].params.rev = 1;
         d.arrays.push_back(array_of(5, 1));
       },
       7},
      {"width stops", [](Design& d) { d.objects[0].params.width_stops = {{0.0, 2.0}, {1.0, 4.0}}; }, 8},
      {"auto spacing", [](Design& d) { d.objects[0].params.auto_spacing = params::AutoSpacing{}; }, 8},
      {"angle lines", [](Design& d) { d.objects[0].params.angle_lines = {{Pt{0, 0}, Pt{1, 1}}}; }, 8},
      {"omit last", [](Design& d) { d.objects[0].params.omit_last = true; }, 8},
      {"small text Auto", [](Design& d) { d.objects[0].params.small_text = params::SmallText::Auto; }, 9},
      {"small text Auto on a later object",
       [](Design& d) {
         // The second object asks for 9 and the first only for 7. A scan that stopped at the first
         // object with a demand would answer 7.
         d.objects.push_back(object(2, line(), Style::Run));
         d.objects[1].params.small_text = params::SmallText::Auto;
         d.objects[0].params.rev = 1;
       },
       9},
      {"push start", [](Design& d) { d.objects[0].params.push_start = 0.5; }, 9},
      {"push end", [](Design& d) { d.objects[0].params.push_end = 0.5; }, 9},
      {"a plain glyph adjustment",
       [](Design& d) {
         Shape t = text();
         // Move, size and turn have been part of a glyph adjustment since version 3. The last
         // three values are width, kern and pull; at 1.0, 0.0 and none they change nothing and ask
         // for no newer version.
         std::get<Text>(t).lettering().glyphs.push_back({0, 1.0, 2.0, 1.5, 10.0, 1.0, 0.0, std::nullopt});
         d.objects.push_back(object(2, t, Style::SatinFill));
       },
       3},
      {"a glyph width",
       [](Design& d) {
         Shape t = text();
         // Differs from a neutral adjustment only in the width of 1.2, which is enough to need
         // version 9.
         std::get<Text>(t).lettering().glyphs.push_back({0, 0, 0, 1.0, 0.0, 1.2, 0.0, std::nullopt});
         d.objects.push_back(object(2, t, Style::SatinFill));
       },
       9},
      {"a glyph kern",
       [](Design& d) {
         Shape t = text();
         std::get<Text>(t).lettering().glyphs.push_back({1, 0, 0, 1.0, 0.0, 1.0, -0.5, std::nullopt});
         d.objects.push_back(object(2, t, Style::SatinFill));
       },
       9},
      {"a glyph pull",
       [](Design& d) {
         Shape t = text();
         std::get<Text>(t).lettering().glyphs.push_back({1, 0, 0, 1.0, 0.0, 1.0, 0.0, 0.1});
         d.objects.push_back(object(2, t, Style::SatinFill));
       },
       9},
  };
  for (const auto& c : cases) {
    // A fresh design for each row, so that one row's change does not raise the next row's version.
    Design d = plain();
    c.change(d);
    EXPECT_EQ(tavelo::project::version_for(d), c.version) << c.what;
  }
}

// ---- saving and loading ----

TEST(DesignFile, TinyFileBytesMatchTheGoldenFile) {
  Scratch dir;
  Design d = plain();
  d.name = "Tiny";
  const fs::path path = dir / "tiny.tavel";
  ASSERT_TRUE(tavelo::project::save(d, path, app_version));
  const std::string saved = read_file(path);
  expect_golden(saved, "tiny.tavel");
  // Spells out the head of the envelope, so that the order of its keys and the indent are fixed
  // here as well as in the golden file.
  EXPECT_TRUE(saved.starts_with("{\n  \"format\": \"tessivane\",\n  \"version\": 3,\n  \"app\": \"0.11.0\",\n  \"design\": {"));
  EXPECT_FALSE(saved.ends_with("\n"));
  // Saving must write just what to_json returns, with nothing added on the way to the disk.
  EXPECT_EQ(saved, tavelo::project::to_json(d, app_version).value());
}

TEST(DesignFile, AppIsTheVersionHandedIn) {
  Scratch dir;
  App app(dir.path());
  // The quotes show that the version is escaped like any other string and cannot break the
  // envelope.
  app.info.version = "2.0.0-beta \"x\"";
  const auto text = tavelo::project::to_json(plain(), app.info.version);
  ASSERT_TRUE(text);
  EXPECT_TRUE(text->starts_with("{\n  \"format\": \"tessivane\",\n  \"version\": 3,\n  \"app\": \"2.0.0-beta \\\"x\\\"\",\n"))
      << *text;
  ASSERT_TRUE(tavelo::project::write_recovery(app.info, "copy", plain(), std::nullopt));
  // The recovery writer has its own compact layout, so the escaping is checked there too.
  EXPECT_TRUE(read_file(dir / "Recovery" / "copy.tavel").starts_with(R"({"format":"tessivane","version":3,"app":"2.0.0-beta \"x\"",)"));
  // Written for information only: any text loads.
  EXPECT_EQ(load_text(*text).design, plain());
}

TEST(DesignFile, GoldenFileLoadsAndSavesBackByteForByte) {
  Scratch dir;
  // The opposite direction of the test above: it starts from the stored bytes, so a key that is
  // dropped, reordered or formatted differently on the way through shows up.
  auto loaded = tavelo::project::load(golden_dir / "tiny.tavel");
  ASSERT_TRUE(loaded) << loaded.error().message;
  EXPECT_FALSE(loaded->upgraded);
  EXPECT_EQ(loaded->format, 3u);
  EXPECT_FALSE(loaded->source);
  EXPECT_EQ(loaded->design.name, "Tiny");
  ASSERT_TRUE(tavelo::project::save(loaded->design, dir / "again.tavel", app_version));
  EXPECT_EQ(read_file(dir / "again.tavel"), read_file(golden_dir / "tiny.tavel"));
}

// Width profiles, spacing by width and turn lines (stored from version 8 on) are brought
// into range by the loader's repairs.
TEST(DesignFile, ShapingSettingsAreRepairedOnLoadAndSaveBackByteForByte) {
  const auto loaded = tavelo::project::load(golden_dir / "shaping-repairs.tavel");
  ASSERT_TRUE(loaded) << loaded.error().message;
  EXPECT_EQ(loaded->format, 8u);
  const auto& objs = loaded->design.objects;
  ASSERT_EQ(objs.size(), 4u);
  // Positions into 0 to 1 and widths into 0.3 to 15 mm, sorted by position; of stops
  // at nearly one position the first is kept.
  EXPECT_EQ(objs[0].params.width_stops,
            (std::vector<params::WidthStop>{{0.0, 15.0}, {0.25, 0.3}, {0.75, 2.0}, {1.0, 3.0}}));
  // Rows into range and sorted by width, the offset into 0.2 mm either way.
  ASSERT_TRUE(objs[1].params.auto_spacing);
  EXPECT_EQ(objs[1].params.auto_spacing->table,
            (std::vector<params::SpacingRow>{{1.0, 0.1}, {2.0, 0.36}, {4.0, 0.42}, {7.0, 0.5}, {20.0, 3.0}}));
  EXPECT_EQ(objs[1].params.auto_spacing->offset, 0.2);
  // An empty table leaves nothing to look up, so the setting goes.
  EXPECT_FALSE(objs[2].params.auto_spacing);
  // Turn lines with finite ends stay, however far out.
  EXPECT_EQ(objs[3].params.angle_lines.size(), 3u);
  EXPECT_TRUE(objs[3].params.omit_last);

  // shaping.tavel holds the repaired design under its own name and saves back unchanged.
  Design repaired = loaded->design;
  // The two golden files differ in name as well as in their settings; with the name aligned, the
  // bytes can be compared directly.
  repaired.name = "Shaping";
  expect_golden(tavelo::project::to_json(repaired, app_version).value(), "shaping.tavel");
  // Loading the repaired file must change nothing more: what the repairs produce has to be a value
  // they accept.
  const auto clean = tavelo::project::load(golden_dir / "shaping.tavel");
  ASSERT_TRUE(clean) << clean.error().message;
  EXPECT_EQ(clean->design, repaired);
  EXPECT_EQ(tavelo::project::to_json(clean->design, app_version).value(), read_file(golden_dir / "shaping.tavel"));
}

TEST(DesignFile, RoundTripKeepsTheDesignAndTheVersion) {
  std::vector<Design> designs;
  designs.push_back(plain());
  {
    Design d = plain();
    // Rev 1 needs version 7 and the stop note 5, so this design travels as version 7.
    d.objects[0].params.rev = 1;
    d.objects[0].stop_note = "swap thread";
    designs.push_back(std::move(d));
  }
  {
    Design d = plain();
    // Colors 3, 4 and 1 lie within the five default threads. An index past them would be clamped
    // on load, and the designs would no longer be equal.
    d.objects.push_back(object(2, square(), Style::Tatami, 3));
    d.objects.push_back(object(3, column(), Style::Satin, 4));
    d.objects.push_back(object(4, text("Hello\nWorld"), Style::SatinFill, 1));
    Stitches s;
    s.pts = {{{0, 0}, ManualCmd::Jump}, {{1, 2}, ManualCmd::Stitch}, {{3, 4}, ManualCmd::Trim}};
    d.objects.push_back(object(5, s, Style::Run));
    // The array, the stage group and next_id are numbered 6, 7 and 8, above the objects 1 to 5,
    // and both records name objects that exist. The repairs therefore leave them alone.
    d.arrays.push_back(array_of(6, 2));
    d.stage_groups.push_back({oid(7), oids({2, 3})});
    d.next_id = oid(8);
    d.objects[1].params.small_text = params::SmallText::On;
    d.backdrop = Backdrop{"art/logo.png", {1.5, -2.0}, 80.0, 0.5f, true};
    d.guides = {{true, 12.5}, {false, -3.0}};
    d.guides_locked = true;
    d.info.customer = "Ada";
    designs.push_back(std::move(d));
  }
  for (const auto& d : designs) {
    const auto text = tavelo::project::to_json(d, app_version);
    ASSERT_TRUE(text) << text.error().message;
    const auto loaded = load_text(*text);
    EXPECT_FALSE(loaded.upgraded);
    // The version written into the file must be the one that version_for works out, not simply the
    // newest.
    EXPECT_EQ(loaded.format, tavelo::project::version_for(d));
    EXPECT_EQ(loaded.design, d);
  }
}

// A design kept before the share of its artwork sewn was stored: its image, digitized at
// 90 mm, lies 90 mm wide. It opens with the image where it was and the same finished
// width, and saves back with the backdrop in its old form; a measured share comes back.
TEST(DesignFile, ArtworkOfAnOlderFileLiesWhereItDidAndAMeasuredShareIsKept) {
  const std::string older = R"({"format":"tessivane","version":3,"app":"0.10.0","design":{"name":"Ring","objects":[],)"
                            R"("threads":[],"hoop":{"name":"5x7","width":130.0,"height":180.0},)"
                            R"("backdrop":{"path":"/art/ring.png","center":{"x":4.5,"y":-2.25},"width_mm":90.0,)"
                            R"("opacity":0.3,"visible":true},"next_id":1}})";
  const auto loaded = load_text(older);
  ASSERT_TRUE(loaded.design.backdrop);
  const Backdrop& art = *loaded.design.backdrop;
  EXPECT_EQ(art.center, (Pt{4.5, -2.25}));
  EXPECT_EQ(art.width_mm, 90.0);
  EXPECT_EQ(finished_width(art), 90.0);
  const auto again = tavelo::project::to_json(loaded.design, app_version);
  ASSERT_TRUE(again) << again.error().message;
  // Without a measured share the key is not written at all, so an old design keeps its old form.
  EXPECT_EQ(again->find("sewn_share"), std::string::npos) << *again;
  EXPECT_EQ(load_text(*again).design, loaded.design);

  Design measured = loaded.design;
  // The image now lies 240 mm wide with a share of 0.375 sewn: 240 * 0.375 = 90, the same finished
  // width as before.
  measured.backdrop->width_mm = 240.0;
  measured.backdrop->sewn_share = 0.375;
  const auto text = tavelo::project::to_json(measured, app_version);
  ASSERT_TRUE(text) << text.error().message;
  const auto back = load_text(*text);
  EXPECT_EQ(back.design, measured);
  EXPECT_EQ(back.format, 3u) << "an older reader lays the image where it lies: no newer version is needed";
  EXPECT_EQ(finished_width(*back.design.backdrop), 90.0);
}

TEST(DesignFile, SaveCreatesMissingFolders) {
  Scratch dir;
  // Two levels of folders do not exist yet, so creating only the direct parent would not be
  // enough.
  const fs::path path = dir / "new" / "deeper" / "a.tavel";
  ASSERT_TRUE(tavelo::project::save(plain(), path, app_version));
  EXPECT_TRUE(tavelo::project::load(path));
}

TEST(DesignFile, FailedSaveLeavesTheOldFile) {
  Scratch dir;
  const fs::path path = dir / "keep.tavel";
  ASSERT_TRUE(tavelo::project::save(plain(), path, app_version));
  // Taken before the second save, so that it can be told whether any byte of the old file was
  // touched.
  const std::string before = read_file(path);
  // A folder where the temporary file would go makes the write fail, even for root.
  fs::create_directories(zorl::product::atomic_temp_path(path));
  // A different name makes the new bytes differ from the old ones; otherwise an overwritten file
  // would go unnoticed.
  Design other = plain();
  other.name = "Other";
  const auto st = tavelo::project::save(other, path, app_version);
  EXPECT_FALSE(st);
  EXPECT_EQ(read_file(path), before);
}

TEST(DesignFile, NonFiniteNumbersAndBadTextAreSavedAsValuesThatLoad) {
  // Numbers that are not finite are stored as 0, and bytes that are not UTF-8 as U+FFFD, the three
  // bytes EF BF BD. The loader's repairs then work on those values, so a width ends at 0.3 while
  // the backdrop's width and the trim length stay 0.
  Design d = plain();
  d.name = "Bad \xff name";
  std::get<Path>(d.objects[0].shape).nodes[1].p.x = qnan;
  std::get<Path>(d.objects[0].shape).nodes[0].h_out = Pt{inf, -inf};
  d.objects[0].params.width = inf;
  d.objects[0].params.width_end = qnan;
  // The byte C3 opens a two-byte character that "(" cannot finish. Only the stray byte is
  // replaced, and the bracket after it is kept.
  d.objects[0].name = "\xc3(";
  d.backdrop = Backdrop{"/home/me/\xe9t\xe9.png", {qnan, 1.0}, -inf, std::numeric_limits<float>::quiet_NaN(), true};
  d.sewing.trim_len = qnan;
  d.guides = {{true, inf}};
  d.objects.push_back(object(2, text("caf\xe9"), Style::SatinFill));

  Scratch dir;
  ASSERT_TRUE(tavelo::project::save(d, dir / "bad.tavel", app_version));
  const std::string saved = read_file(dir / "bad.tavel");
  // The whole file must be valid UTF-8, because the loader refuses any text that is not.
  EXPECT_TRUE(zorl::core::utf8::valid(saved));
  auto loaded = tavelo::project::load(dir / "bad.tavel");
  ASSERT_TRUE(loaded) << loaded.error().message;
  const Design& back = loaded->design;
  EXPECT_EQ(back.name, "Bad \xef\xbf\xbd name");
  EXPECT_EQ(back.objects[0].name, "\xef\xbf\xbd(");
  EXPECT_EQ(std::get<Path>(back.objects[0].shape).nodes[1].p.x, 0.0);
  EXPECT_EQ(std::get<Path>(back.objects[0].shape).nodes[0].h_out, (Pt{0.0, 0.0}));
  EXPECT_EQ(back.objects[0].params.width, 0.3);  // 0, then brought into range
  EXPECT_EQ(back.objects[0].params.width_end, 0.3);
  EXPECT_EQ(back.backdrop->path, "/home/me/\xef\xbf\xbdt\xef\xbf\xbd.png");
  EXPECT_EQ(back.backdrop->width_mm, 0.0);
  EXPECT_EQ(back.backdrop->opacity, 0.0f);
  EXPECT_EQ(back.sewing.trim_len, 0.0);
  EXPECT_EQ(back.guides[0].at, 0.0);
  EXPECT_EQ(std::get<Text>(back.objects[1].shape).lettering().text, "caf\xef\xbf\xbd");
}

TEST(DesignFile, RandomDesignsAlwaysLoadAfterASave) {
  // A fixed seed, so that a failing round can be run again.
  std::mt19937_64 rng(20240611);
  // Values that a text format handles badly: not finite, negative zero, close to the largest
  // double, and too small for a normal one. About a third of the numbers come from this list.
  const double specials[] = {qnan, inf, -inf, -0.0, 1e308, -1e-310, 0.1, 3.0};
  const auto number = [&] {
    if (rng() % 3 == 0) return specials[rng() % std::size(specials)];
    return std::uniform_real_distribution<double>(-1000, 1000)(rng);
  };
  const auto bytes = [&] {
    std::string s;
    const std::size_t n = rng() % 8;
    // Bytes run from 0x20 to 0xFF, with a NUL about once in 256, so many of these strings are not
    // valid UTF-8. Other control characters do not occur.
    for (std::size_t i = 0; i < n; ++i) s += static_cast<char>(rng() % 256 == 0 ? 0 : 0x20 + rng() % 224);
    return s;
  };
  for (int round = 0; round < 200; ++round) {
    Design d = Design::make_default();
    d.name = bytes();
    const std::size_t n = rng() % 5;
    for (std::size_t i = 0; i < n; ++i) {
      // All five shapes are built before one is picked, so the choice of shape does not change how
      // many numbers building them takes from the generator.
      Shape shapes[] = {line(), square(), column(), text(bytes()), Stitches{{{{number(), number()}, ManualCmd::Stop}}}};
      // The style is picked without regard to the shape, and the color index goes up to 8 with
      // only five threads. The loader has to repair both.
      EmbObject o = object(i + 1, shapes[rng() % 5], params::all_styles[rng() % 11], rng() % 9);
      o.name = bytes();
      o.params.stitch_len = number();
      o.params.angle = number();
      o.params.push_end = number();
      if (auto* p = std::get_if<Path>(&o.shape)) p->nodes[0].p = {number(), number()};
      if (auto* a = std::get_if<Area>(&o.shape)) a->rings[0][1].h_in = Pt{number(), number()};
      if (rng() % 4 == 0) o.role = Role{};
      d.objects.push_back(std::move(o));
    }
    d.next_id = oid(n + 1);
    if (rng() % 2 == 0) d.backdrop = Backdrop{bytes(), {number(), number()}, number(), 1.0f, true};
    const auto text = tavelo::project::to_json(d, app_version);
    ASSERT_TRUE(text) << text.error().message;
    const auto loaded = tavelo::project::from_json(*text);
    ASSERT_TRUE(loaded) << loaded.error().message << "\n" << *text;
    // Only the count is compared, since the repairs and the replaced values may change what is
    // inside the objects.
    EXPECT_EQ(loaded->design.objects.size(), n);
    // What loads saves again to a file that loads.
    const auto again = tavelo::project::to_json(loaded->design, app_version);
    ASSERT_TRUE(again);
    EXPECT_TRUE(tavelo::project::from_json(*again));
  }
}

TEST(DesignFile, ADesignThatWouldNotReadBackIsNotWritten) {
  Scratch dir;
  // A control character in the lettering's font is something the reader refuses, so this design
  // could be written but never opened again.
  Design control = plain();
  control.objects.push_back(object(2, text(), Style::SatinFill));
  std::get<Text>(control.objects[1].shape).lettering().font = std::string("font\x01.ttf");
  Design at_top = plain();
  // Here next_id itself is already at the largest value, before any repair.
  at_top.next_id = oid(top);
  // The ids are only exhausted once the loader's repairs raise next_id above the object.
  Design repaired_to_top = plain();
  repaired_to_top.objects[0].id = oid(top - 1);
  // One path serves all three designs, and it must not exist after any of them: the check has to
  // come before the write.
  for (const Design* d : {&control, &at_top, &repaired_to_top}) {
    const fs::path path = dir / "never.tavel";
    const auto st = tavelo::project::save(*d, path, app_version);
    ASSERT_FALSE(st);
    EXPECT_TRUE(st.error().message.starts_with("the design could not be saved, since it would not read back ("))
        << st.error().message;
    EXPECT_FALSE(fs::exists(path));
  }
}

// ---- the envelope ----

TEST(DesignFile, EnvelopeChecks) {
  struct Case {
    std::string text;
    std::string error;  // empty: loads
    std::uint32_t format = 0;
    bool upgraded = false;
  };
  const std::string newer = "this project was saved by a newer Tavelo (format ";
  const std::string update = "); update Tavelo to open it";
  // Version 3 to 9 loads as it is, below 3 counts as upgraded, and 10 is the first to be refused.
  // A version that is not written as a whole number, such as 5.0, "7" or null, counts as 0, and so
  // does a negative one. Floats are refused only when they are whole and beyond 32 bits:
  // 4294967295.0 still counts as 0, while 4294967296.0 is called newer.
  const Case cases[] = {
      {with_version("3"), "", 3, false},
      {with_version("9"), "", 9, false},
      {with_version("2"), "", 2, true},
      {with_version("0"), "", 0, true},
      {envelope(R"("format":"tessivane","design":)" + body()), "", 0, true},
      {with_version("-1"), "", 0, true},
      {with_version("2.5"), "", 0, true},
      {with_version("5.0"), "", 0, true},
      {with_version("\"7\""), "", 0, true},
      {with_version("null"), "", 0, true},
      {with_version("10"), newer + "10" + update},
      {with_version("4294967295"), newer + "4294967295" + update},
      // A 32-bit cast would wrap these round to 0 and 3.
      {with_version("4294967296"), newer + "4294967296" + update},
      {with_version("4294967299"), newer + "4294967299" + update},
      {with_version("18446744073709551615"), newer + "18446744073709551615" + update},
      // Whole numbers too wide for 64 bits, or spelled with an exponent, are read as
      // floats; beyond 32 bits they are refused alike instead of counting as 0.
      {with_version("18446744073709551616"), newer + "18446744073709551616" + update},
      {with_version("1e10"), newer + "10000000000" + update},
      {with_version("4294967296.0"), newer + "4294967296" + update},
      {with_version("1e300"), newer + "1e300" + update},
      {with_version("4294967295.0"), "", 0, true},
      {with_version("4294967296.5"), "", 0, true},
      {envelope(R"("format":"Tessivane","version":3,"design":)" + body()), R"(not a Tavelo project (format "Tessivane"))"},
      {envelope(R"("format":" tessivane","version":3,"design":)" + body()), R"(not a Tavelo project (format " tessivane"))"},
      {envelope(R"("format":"tessivane","version":3)"), "the project has no design in it"},
      {envelope(R"("format":"tessivane","version":3,"design":null)"),
       "the project is damaged (at `design`: invalid type: null, expected an object)"},
      {envelope(R"("format":"tessivane","version":3,"design":{"name":"D"})"),
       "the project is damaged (at `design`: missing field `objects`)"},
      // A wrong type anywhere in the design is named where it is, not taken for a
      // version-1 file (the exact pass meets "design" before "format").
      {envelope(R"("format":"tessivane","version":3,"design":{"name":5,"objects":[],"threads":[],"hoop":{"name":"H","width":100,"height":100}})"),
       "the project is damaged (at `design.name`: invalid type: number 5, expected a string)"},
      {envelope(R"("format":"tessivane","version":3,"design":{"name":"D","objects":[],"threads":[],"hoop":{"name":"H","width":"wide","height":100}})"),
       "the project is damaged (at `design.hoop.width`: invalid type: string \"wide\", expected a number)"},
      {envelope(R"("format":"tessivane","version":3,"design":{"objects":[{}, 5],"name":"D","threads":[],"hoop":{"name":"H","width":100,"height":100}})"),
       "the project is damaged (at `design.objects[0]`: missing field `id`)"},
      // The version is checked before the design is looked for.
      {envelope(R"("format":"tessivane","version":12)"), newer + "12" + update},
      // No "format" string: read as a version-1 design, which this is not.
      {envelope(R"("version":3,"design":)" + body()), "not a Tavelo project (missing field `name`)"},
      {envelope(R"("format":3,"version":3,"design":)" + body()), "not a Tavelo project (missing field `name`)"},
      {"[]", "not a Tavelo project (invalid length 0, expected struct V1Design with 7 elements)"},
      {"null", "not a Tavelo project (invalid type: null, expected an object)"},
      {"\"tessivane\"", R"(not a Tavelo project (invalid type: string "tessivane", expected an object))"},
      // A repeated key keeps its last occurrence.
      {envelope(R"("format":"other","format":"tessivane","version":3,"design":)" + body()), "", 3, false},
      // Members the envelope does not know are ignored.
      {envelope(R"("format":"tessivane","version":4,"app":"9.9.9","extra":[1,2],"design":)" + body()), "", 4, false},
  };
  for (const auto& c : cases) {
    auto r = tavelo::project::from_json(c.text);
    if (c.error.empty()) {
      // ASSERT ends the test here, because the lines below read through `r` and need a loaded
      // project.
      ASSERT_TRUE(r) << c.text << "\n" << r.error().message;
      EXPECT_EQ(r->format, c.format) << c.text;
      EXPECT_EQ(r->upgraded, c.upgraded) << c.text;
    } else {
      ASSERT_FALSE(r) << c.text;
      // The full sentence is compared, including the path to the damaged place, since that is what
      // the user is shown.
      EXPECT_EQ(r.error().message, c.error) << c.text;
    }
  }
}

TEST(DesignFile, TextThatIsNotAJsonDesignGivesItsSentence) {
  struct Case {
    std::string text;
    std::string starts;
  };
  // Only the beginnings are fixed, as some rows leave out the column or the detail that the JSON
  // parser adds. The deep row opens 200 arrays, well past the limit of 128, and must be refused by
  // a message and not by running out of stack.
  const Case cases[] = {
      {"", "not a Tavelo project (the text is not valid JSON (line 1, column 1))"},
      {"{\"format\": \"tessivane\",\n  \"version\": }", "not a Tavelo project (the text is not valid JSON (line 2, column"},
      {"{} {}", "not a Tavelo project (the text is not valid JSON"},
      {std::string(200, '[') + std::string(200, ']'), "not a Tavelo project (the JSON is nested more than 128 levels deep)"},
      {"{\"format\": \"tessivane\", \"name\": \"\xff\"}", "the file is not UTF-8 text"},
      {"\xfe\xff{}", "the file is not UTF-8 text"},
  };
  for (const auto& c : cases) {
    const std::string message = error_of(c.text);
    EXPECT_TRUE(message.starts_with(c.starts)) << message;
    // The prefix leaves the end open. This makes sure that the parser's detail is followed by the
    // closing parenthesis and nothing else.
    EXPECT_TRUE(message.ends_with(")") || message == "the file is not UTF-8 text") << message;
  }
}

TEST(DesignFile, LeadingByteOrderMarkIsSkipped) {
  // The three bytes are the UTF-8 byte order mark, which some editors put in front of a text.
  const auto loaded = load_text("\xEF\xBB\xBF" + with_version("4"));
  EXPECT_EQ(loaded.format, 4u);
  // Only at the very start: elsewhere it is not JSON.
  EXPECT_TRUE(error_of(" \xEF\xBB\xBF" + with_version("4")).starts_with("not a Tavelo project (the text is not valid JSON"));
}

TEST(DesignFile, SourceIsKeptOnlyWhenItIsAString) {
  EXPECT_EQ(load_text(envelope(R"("format":"tessivane","version":3,"source":"/a/b.tavel","design":)" + body())).source,
            fs::path("/a/b.tavel"));
  // A source of the wrong type is dropped without refusing the project, since the design itself is
  // intact.
  EXPECT_FALSE(load_text(envelope(R"("format":"tessivane","version":3,"source":7,"design":)" + body())).source);
  EXPECT_FALSE(load_text(with_version("3")).source);
}

TEST(DesignFile, LoadReportsReadFailuresAndLeavesTheFile) {
  Scratch dir;
  // One sentence naming the file; the system's words after the colon differ between systems.
  fs::create_directories(dir / "folder.tavel");
  // Three different failures: no such file, a folder in place of a file, and a path whose parent
  // folders do not exist.
  for (const fs::path& path : {dir / "missing.tavel", dir / "folder.tavel", dir / "no" / "such" / "file.tavel"}) {
    const auto r = tavelo::project::load(path);
    ASSERT_FALSE(r) << path;
    const std::string fixed = "could not open " + path.string() + ": ";
    EXPECT_TRUE(r.error().message.starts_with(fixed)) << r.error().message;
    // Something must follow the colon, so the system's reason is not lost.
    EXPECT_GT(r.error().message.size(), fixed.size()) << r.error().message;
    EXPECT_EQ(r.error().message.find('\n'), std::string::npos) << r.error().message;
  }
  // A pipe would block a plain read; it is refused at once.
  ASSERT_EQ(::mkfifo((dir / "pipe.tavel").c_str(), 0600), 0);
  EXPECT_EQ(tavelo::project::load(dir / "pipe.tavel").error().message, "the file is not a regular file");

  // Refused before anything is read into memory (the file is sparse).
  write_file(dir / "huge.tavel", "{");
  // One byte over the limit is the smallest size that has to be refused.
  fs::resize_file(dir / "huge.tavel", tavelo::project::max_file_bytes + 1);
  EXPECT_EQ(tavelo::project::load(dir / "huge.tavel").error().message, "the file is too large to be a Tavelo project");

  // The byte E9 is an accented letter in Latin-1, but on its own it is not valid UTF-8.
  const std::string latin1 = "{\"name\": \"caf\xe9\"}";
  write_file(dir / "latin1.tavel", latin1);
  EXPECT_EQ(tavelo::project::load(dir / "latin1.tavel").error().message, "the file is not UTF-8 text");
  EXPECT_EQ(read_file(dir / "latin1.tavel"), latin1);

  // Its thread list is empty, so loading repairs the design in memory. The file must keep its
  // bytes, because only a save may change it.
  const std::string repairable = envelope(R"("format":"tessivane","version":3,"design":)" + body());
  write_file(dir / "repairable.tavel", repairable);
  ASSERT_TRUE(tavelo::project::load(dir / "repairable.tavel"));
  EXPECT_EQ(read_file(dir / "repairable.tavel"), repairable);
}

// ---- repairs ----

TEST(Sanitize, RepairsInOrder) {
  struct Case {
    const char* what;
    // Both members are plain function pointers, so a row sets up and checks its design without
    // sharing anything with other rows.
    void (*setup)(Design&);
    void (*check)(const Design&);
  };
  // Every row starts from plain(), which has one object with id 1 and the five default threads, so
  // 4 is the last valid thread index. Rows that combine two repairs fix the order in which they
  // run.
  const Case cases[] = {
      {"empty threads get the new design's five",
       [](Design& d) { d.threads.clear(); },
       [](const Design& d) { EXPECT_EQ(d.threads, default_threads()); }},
      {"a thread index past the list becomes the last",
       [](Design& d) { d.objects[0].color = tid(40); },
       [](const Design& d) { EXPECT_EQ(d.objects[0].color, tid(4)); }},
      {"a thread index is clamped against the default threads of an empty list",
       [](Design& d) {
         // The empty list has to be filled first. Only then is there a last index, 4, to clamp the
         // 7 to.
         d.threads.clear();
         d.objects[0].color = tid(7);
       },
       [](const Design& d) { EXPECT_EQ(d.objects[0].color, tid(4)); }},
      {"next_id 0 without objects becomes 1",
       [](Design& d) {
         d.objects.clear();
         d.next_id = oid(0);
       },
       [](const Design& d) { EXPECT_EQ(d.next_id, oid(1)); }},
      {"next_id 3 with an object 10 becomes 11",
       [](Design& d) {
         // next_id becomes one more than the largest id in use, 10 + 1 = 11. A value that is
         // already higher, like the 50 in the next row, is kept, so numbers given out before are
         // not used again.
         d.objects[0].id = oid(10);
         d.next_id = oid(3);
       },
       [](const Design& d) { EXPECT_EQ(d.next_id, oid(11)); }},
      {"next_id 50 with an object 10 stays",
       [](Design& d) {
         d.objects[0].id = oid(10);
         d.next_id = oid(50);
       },
       [](const Design& d) { EXPECT_EQ(d.next_id, oid(50)); }},
      {"array and stage-group ids count too",
       [](Design& d) {
         // The largest id belongs to the stage group, not to an object: with 2, 20 and 30 in use,
         // next_id becomes 31.
         d.objects.push_back(object(2, line(), Style::Run));
         d.arrays.push_back(array_of(20, 1));
         d.stage_groups.push_back({oid(30), oids({1, 2})});
         d.next_id = oid(3);
       },
       [](const Design& d) { EXPECT_EQ(d.next_id, oid(31)); }},
      {"the largest id saturates instead of wrapping to 0",
       [](Design& d) { d.objects[0].id = oid(top); },
       [](const Design& d) { EXPECT_EQ(d.next_id, oid(top)); }},
      {"a blend thread past the list is removed",
       [](Design& d) {
         // 5 is the first index past the list and 4 the last within it. A blend thread out of
         // range is removed, while the object's own color would be clamped, because an object can
         // do without a blend but not without a color.
         d.objects[0].params.blend = tid(5);
         d.objects.push_back(object(2, line(), Style::Run));
         d.objects[1].params.blend = tid(4);
       },
       [](const Design& d) {
         EXPECT_FALSE(d.objects[0].params.blend);
         EXPECT_EQ(d.objects[1].params.blend, tid(4));
       }},
      {"parameters are validated",
       [](Design& d) {
         // The two bad values are treated differently: 100 is a number and comes down to the limit
         // of 12, while NaN has no nearest value and is replaced by 0.4.
         d.objects[0].params.stitch_len = 100.0;
         d.objects[0].params.spacing = qnan;
       },
       [](const Design& d) {
         EXPECT_EQ(d.objects[0].params.stitch_len, 12.0);
         EXPECT_EQ(d.objects[0].params.spacing, 0.4);
       }},
      {"a role makes the object invisible",
       [](Design& d) {
         d.objects[0].role = Role{RoleKind::Reference, false, true};
         d.objects.push_back(object(2, line(), Style::Run));
       },
       [](const Design& d) {
         EXPECT_FALSE(d.objects[0].visible);
         EXPECT_TRUE(d.objects[1].visible);
       }},
      {"records are tidied after the objects",
       [](Design& d) {
         d.objects.push_back(object(2, line(), Style::Run));
         d.arrays.push_back(array_of(5, 1));
         // The first array loses only the member 99, which does not exist, and keeps object 1. The
         // second has no other member than 98, so the whole record goes.
         d.arrays[0].members.push_back(oid(99));
         d.arrays.push_back(array_of(6, 98));
         d.next_id = oid(7);
       },
       [](const Design& d) {
         // ASSERT returns from this lambda only, and the loop goes on with the next row.
         ASSERT_EQ(d.arrays.size(), 1u);
         EXPECT_EQ(d.arrays[0].members, oids({1}));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Design d = plain();
    c.setup(d);
    tavelo::project::sanitize(d);
    c.check(d);
    // Every load runs the repairs again, so a result that still changed would make a design drift
    // a little each time it is opened and saved.
    Design twice = d;
    tavelo::project::sanitize(twice);
    EXPECT_EQ(twice, d) << "a second pass changes nothing";
  }
}

TEST(Sanitize, StyleFollowsTheShapeKind) {
  struct Case {
    Shape shape;
    Style stored;
    bool linked;
    Style expected;
  };
  // A style that does not suit the shape falls back to one that does: Run for a path, Tatami for
  // an area, Satin for a column and SatinFill for text. Manual stitches keep whatever is stored. A
  // link lets an area keep the line styles Run and Satin, but it does not let a line keep
  // Applique.
  const Case cases[] = {
      {line(), Style::Tatami, false, Style::Run},      {line(), Style::Satin, false, Style::Satin},
      {line(), Style::Zigzag, false, Style::Zigzag},   {line(), Style::Bean, false, Style::Bean},
      {line(), Style::Applique, true, Style::Run},     {square(), Style::Run, false, Style::Tatami},
      {square(), Style::Run, true, Style::Run},        {square(), Style::Satin, true, Style::Satin},
      {square(), Style::Stipple, false, Style::Stipple}, {square(), Style::Applique, false, Style::Applique},
      {column(), Style::Bean, false, Style::Satin},    {column(), Style::Zigzag, false, Style::Zigzag},
      {column(), Style::Tatami, false, Style::Satin},  {text(), Style::Zigzag, false, Style::SatinFill},
      {text(), Style::Bean, false, Style::Bean},       {text(), Style::Contour, false, Style::Contour},
      {text(), Style::Guided, false, Style::SatinFill}, {Stitches{}, Style::Tatami, false, Style::Tatami},
      {Stitches{}, Style::Applique, false, Style::Applique},
  };
  for (const auto& c : cases) {
    Design d = plain();
    d.objects[0] = object(1, c.shape, c.stored);
    // Set after the object has been replaced, since the new object comes without a link.
    if (c.linked) d.objects[0].link = OffsetLink{};
    tavelo::project::sanitize(d);
    EXPECT_EQ(d.objects[0].style, c.expected) << static_cast<int>(c.stored) << " on shape " << c.shape.index();
  }
}

TEST(Sanitize, LoaderRunsTheRepairs) {
  // One object that needs several repairs at once: Tatami on a path becomes Run, color 40 becomes
  // 4 once the empty thread list is filled, the role hides the object, and its id 10 lifts next_id
  // from 3 to 11.
  const std::string object_text =
      R"({"id":10,"name":"P","shape":{"Path":{"nodes":[],"closed":false}},"style":"Tatami","params":{},"color":40,)"
      R"("role":{"kind":"CutLine"}})";
  const std::string text = envelope(R"("format":"tessivane","version":3,"design":{"name":"D","objects":[)" + object_text +
                                    R"(],"threads":[],"hoop":{"name":"H","width":100,"height":100},"next_id":3})");
  const auto loaded = load_text(text);
  ASSERT_EQ(loaded.design.objects.size(), 1u);
  const EmbObject& o = loaded.design.objects[0];
  EXPECT_EQ(loaded.design.threads.size(), 5u);
  EXPECT_EQ(o.color, tid(4));
  EXPECT_EQ(o.style, Style::Run);
  EXPECT_FALSE(o.visible);
  EXPECT_EQ(loaded.design.next_id, oid(11));
}

TEST(Sanitize, LoaderRefusesIdsThatLeaveNothingToNumber) {
  // The id is one below the largest. The repairs raise next_id to the largest value itself, and
  // the loader then refuses the design, although sanitize alone would accept it.
  const std::string object_text =
      R"({"id":18446744073709551614,"name":"P","shape":{"Path":{"nodes":[],"closed":false}},"style":"Run","params":{},"color":0})";
  const std::string text = envelope(R"("format":"tessivane","version":3,"design":{"name":"D","objects":[)" + object_text +
                                    R"(],"threads":[],"hoop":{"name":"H","width":100,"height":100},"next_id":3})");
  EXPECT_EQ(error_of(text),
            "the project is damaged (its ids have reached 18446744073709551615, the largest there is, so nothing new "
            "could be numbered)");
}

// ---- recovery copies ----

TEST(Recovery, FolderAndFileNames) {
  Scratch dir;
  EXPECT_EQ(tavelo::project::recovery_dir(dir.path()), dir / "Recovery");
  EXPECT_EQ(tavelo::project::recovery_file(dir.path(), "1712345678901001-0001"),
            dir / "Recovery" / "1712345678901001-0001.tavel");
  // Asking for the names must not create the folder.
  EXPECT_FALSE(fs::exists(dir / "Recovery"));
}

TEST(Recovery, TagsMustStayInsideTheFolder) {
  struct Case {
    std::string tag;
    bool valid;
  };
  // The row with the NUL passes its length of 5, because the string would otherwise end at the NUL
  // and hold the valid tag "nul". The lengths 200 and 201 lie on either side of the limit.
  const Case cases[] = {
      {"1712345678901001-0001", true}, {"a", true}, {"a.b_c-D9", true}, {std::string(200, 'x'), true},
      {"", false}, {".", false}, {"..", false}, {"../escape", false}, {"a/b", false}, {"/abs", false},
      {".hidden", false}, {"a\\b", false}, {"sp ace", false}, {std::string("nul\0x", 5), false},
      {"caf\xc3\xa9", false}, {std::string(201, 'x'), false},
  };
  for (const auto& c : cases) EXPECT_EQ(tavelo::project::valid_recovery_tag(c.tag), c.valid) << c.tag;

  Scratch dir;
  const App app(dir / "data");
  // Taken literally, this tag would name data/escape.tavel, a file beside the Recovery folder
  // instead of inside it.
  const auto st = tavelo::project::write_recovery(app.info, "../escape", plain(), std::nullopt);
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().message,
            "a recovery copy needs a plain file name of letters, digits, dots, hyphens and underscores");
  EXPECT_FALSE(fs::exists(dir / "data" / "escape.tavel"));
  // The tag is checked before anything is created, so not even the folder appears.
  EXPECT_FALSE(fs::exists(dir / "data" / "Recovery"));

  write_file(dir / "data" / "outside.tavel", "keep");
  // Clearing returns nothing to check, so the surviving file is the proof that the tag was refused
  // here as well.
  tavelo::project::clear_recovery(dir / "data", "../outside");
  EXPECT_EQ(read_file(dir / "data" / "outside.tavel"), "keep");
}

TEST(Recovery, CopyBytesAreTheCompactEnvelope) {
  Scratch dir;
  App app(dir.path());
  Design d = plain();
  d.name = "Tiny";
  ASSERT_TRUE(tavelo::project::write_recovery(app.info, "copy", d, fs::path("/designs/tiny.tavel")));
  const std::string saved = read_file(dir / "Recovery" / "copy.tavel");
  expect_golden(saved, "tiny-recovery.tavel");
  EXPECT_TRUE(saved.starts_with(
      R"({"format":"tessivane","version":3,"app":"0.11.0","source":"/designs/tiny.tavel","design":{"name":"Tiny",)"));
  EXPECT_EQ(saved.find('\n'), std::string::npos);
  // Holds because no text in this design contains a colon followed by a space; such a name would
  // break the check without the layout being wrong.
  EXPECT_EQ(saved.find(": "), std::string::npos);

  ASSERT_TRUE(tavelo::project::write_recovery(app.info, "unsaved", d, std::nullopt));
  // For a design that was never saved, the key is left out and not written as null.
  EXPECT_EQ(read_file(dir / "Recovery" / "unsaved.tavel").find("\"source\""), std::string::npos);
}

TEST(Recovery, RoundTripWithAndWithoutSource) {
  Scratch dir;
  App app(dir.path());
  Design d = plain();
  // Makes the design need version 7, which the copies are expected to report below.
  d.objects[0].params.rev = 1;
  ASSERT_TRUE(tavelo::project::write_recovery(app.info, "with", d, fs::path("/work/with.tavel")));
  ASSERT_TRUE(tavelo::project::write_recovery(app.info, "without", d, std::nullopt));
  ASSERT_TRUE(tavelo::project::write_recovery(app.info, "odd", d, fs::path("/work/\xff.tavel")));
  const auto found = tavelo::project::read_recoveries(app.info);
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].path, dir / "Recovery" / "odd.tavel");
  // The byte that is not UTF-8 was replaced on writing, so this source loads but no longer names
  // the path that was handed in.
  EXPECT_EQ(found[0].loaded.source, fs::path("/work/\xef\xbf\xbd.tavel"));
  EXPECT_EQ(found[1].path, dir / "Recovery" / "with.tavel");
  EXPECT_EQ(found[1].loaded.source, fs::path("/work/with.tavel"));
  EXPECT_FALSE(found[2].loaded.source);
  for (const auto& r : found) {
    EXPECT_EQ(r.loaded.design, d);
    EXPECT_FALSE(r.loaded.upgraded);
    // Copies use the same version rule as saved projects, so rev 1 gives 7.
    EXPECT_EQ(r.loaded.format, 7u);
  }
}

TEST(Recovery, ListedInByteOrderOfTheirNames) {
  Scratch dir;
  App app(dir.path());
  // Written out of order, so the sorted result cannot come from the order of creation.
  for (const char* tag : {"b", "a-2", "a"}) ASSERT_TRUE(tavelo::project::write_recovery(app.info, tag, plain(), std::nullopt));
  std::vector<std::string> names;
  for (const auto& r : tavelo::project::read_recoveries(app.info)) names.push_back(r.path.filename().string());
  // The whole file name is compared, extension included. The hyphen comes before the dot in ASCII,
  // so "a-2.tavel" stands ahead of "a.tavel", although the tag "a" alone would sort before "a-2".
  EXPECT_EQ(names, (std::vector<std::string>{"a-2.tavel", "a.tavel", "b.tavel"}));
}

TEST(Recovery, OnlyFilesWithTheExactExtensionAreListed) {
  Scratch dir;
  App app(dir.path());
  ASSERT_TRUE(tavelo::project::write_recovery(app.info, "kept", plain(), std::nullopt));
  // The other files get the bytes of a copy that loads, so only their names can keep them out of
  // the list.
  const std::string good = read_file(dir / "Recovery" / "kept.tavel");
  for (const char* name : {"x.TAVEL", "x.tavel.bak", ".tavel", "tavel", "x.tavelx", "x.Tavel", "x_tavel"}) {
    write_file(dir / "Recovery" / name, good);
  }
  fs::create_directories(dir / "Recovery" / "d.tavel");  // passes the name check, then fails to load
  std::vector<std::string> names;
  for (const auto& r : tavelo::project::read_recoveries(app.info)) names.push_back(r.path.filename().string());
  EXPECT_EQ(names, (std::vector<std::string>{"kept.tavel"}));
  // Listing must not clear away what it cannot load.
  EXPECT_TRUE(fs::is_directory(dir / "Recovery" / "d.tavel"));
}

TEST(Recovery, CopiesThatDoNotLoadStayOnDiskUntouched) {
  Scratch dir;
  App app(dir.path());
  ASSERT_TRUE(tavelo::project::write_recovery(app.info, "good", plain(), std::nullopt));
  // A std::map walks its names in byte order, which is also the order of the listing. That is why
  // the log lines can be matched one after another below.
  const std::map<std::string, std::string> broken = {
      {"bad-json.tavel", "{\"format\": \"tessivane\", "},
      {"bad-utf8.tavel", "\xff\xfe"},
      {"newer.tavel", with_version("10")},
      {"empty.tavel", ""},
  };
  for (const auto& [name, bytes] : broken) write_file(dir / "Recovery" / name, bytes);
  const auto found = tavelo::project::read_recoveries(app.info);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].path.filename(), "good.tavel");
  for (const auto& [name, bytes] : broken) EXPECT_EQ(read_file(dir / "Recovery" / name), bytes) << name;
  // One log line for each copy left out, in the order of the listing, naming it and why.
  ASSERT_EQ(app.lines.size(), broken.size());
  std::size_t at = 0;
  for (const auto& [name, bytes] : broken) {
    const std::string& line = app.lines[at++];
    EXPECT_TRUE(line.starts_with("recovery copy " + (dir / "Recovery" / name).string() + " was not offered: ")) << line;
  }
  // In sorted order the broken copies are bad-json, bad-utf8, empty and newer, so the last line,
  // at index 3, belongs to newer.tavel.
  EXPECT_EQ(app.lines[3], "recovery copy " + (dir / "Recovery" / "newer.tavel").string() +
                              " was not offered: this project was saved by a newer Tavelo (format 10); update Tavelo "
                              "to open it");

  // Without a log the copies are left out all the same.
  tavelo::project::AppInfo quiet = app.info;
  quiet.log = nullptr;
  EXPECT_EQ(tavelo::project::read_recoveries(quiet).size(), 1u);
}

TEST(Recovery, WritingATagAgainReplacesTheCopy) {
  Scratch dir;
  App app(dir.path());
  Design first = plain();
  first.name = "First";
  Design second = plain();
  second.name = "Second";
  ASSERT_TRUE(tavelo::project::write_recovery(app.info, "doc", first, std::nullopt));
  ASSERT_TRUE(tavelo::project::write_recovery(app.info, "doc", second, std::nullopt));
  const auto found = tavelo::project::read_recoveries(app.info);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].loaded.design.name, "Second");
  // Counts every entry in the folder and not only those listed, so a temporary file left behind by
  // the write would be noticed.
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir / "Recovery")) ++files;
  EXPECT_EQ(files, 1u);
}

TEST(Recovery, ClearingRemovesTheCopyAndIsSilentWhenThereIsNone) {
  Scratch dir;
  App app(dir.path());
  tavelo::project::clear_recovery(dir.path(), "none");  // no folder yet
  ASSERT_TRUE(tavelo::project::write_recovery(app.info, "doc", plain(), std::nullopt));
  ASSERT_TRUE(tavelo::project::write_recovery(app.info, "other", plain(), std::nullopt));
  tavelo::project::clear_recovery(dir.path(), "doc");
  // The second call finds nothing to remove and must pass without complaint.
  tavelo::project::clear_recovery(dir.path(), "doc");
  EXPECT_FALSE(fs::exists(dir / "Recovery" / "doc.tavel"));
  // The copy under the other tag has to survive.
  ASSERT_EQ(tavelo::project::read_recoveries(app.info).size(), 1u);
}

TEST(Recovery, MissingFolderGivesAnEmptyList) {
  Scratch dir;
  const App app(dir / "nowhere");
  EXPECT_TRUE(tavelo::project::read_recoveries(app.info).empty());
  // Looking for copies must not create the data folder.
  EXPECT_FALSE(fs::exists(dir / "nowhere"));
}

TEST(Recovery, RelativeDataFolderPutsCopiesUnderTheWorkingFolder) {
  Scratch dir;
  // The working folder belongs to the whole process, so it is put back before the test ends.
  // Otherwise later tests would run inside a scratch folder that may be gone by then.
  const fs::path before = fs::current_path();
  fs::current_path(dir.path());
  {
    const App app(".");
    // The relative path is kept as given and not made absolute, so it follows the working folder
    // of the moment.
    EXPECT_EQ(tavelo::project::recovery_dir("."), fs::path(".") / "Recovery");
    // EXPECT and not ASSERT, since an early return would skip the line that restores the working
    // folder.
    EXPECT_TRUE(tavelo::project::write_recovery(app.info, "here", plain(), std::nullopt));
    EXPECT_EQ(tavelo::project::read_recoveries(app.info).size(), 1u);
  }
  fs::current_path(before);
  EXPECT_TRUE(fs::exists(dir / "Recovery" / "here.tavel"));
}

TEST(Recovery, ModifiedIsTheFilesLastWriteTime) {
  Scratch dir;
  App app(dir.path());
  ASSERT_TRUE(tavelo::project::write_recovery(app.info, "doc", plain(), std::nullopt));
  // A whole hour, so that a file system which stores coarser times than the clock still keeps it
  // exactly.
  const auto stamp = std::chrono::sys_days{std::chrono::year{2024} / 3 / 15} + std::chrono::hours{9};
  // File times use a clock of their own, which may count from another starting point than the
  // system clock, so the stamp is converted before it is set. The value that comes back is
  // compared in system time.
  fs::last_write_time(dir / "Recovery" / "doc.tavel",
                      std::chrono::file_clock::from_sys(std::chrono::time_point_cast<std::chrono::system_clock::duration>(stamp)));
  const auto found = tavelo::project::read_recoveries(app.info);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].modified, stamp);
}

TEST(Recovery, ACopyOfAnUpgradedDesignIsAnOrdinaryEnvelope) {
  Scratch dir;
  App app(dir.path());
  // Loaded from a version-1 file, so the design held here has already been migrated and repaired.
  auto old = tavelo::project::load(golden_dir / "v1-paths.json");
  ASSERT_TRUE(old) << old.error().message;
  ASSERT_TRUE(old->upgraded);
  ASSERT_TRUE(tavelo::project::write_recovery(app.info, "old", old->design, std::nullopt));
  const auto found = tavelo::project::read_recoveries(app.info);
  ASSERT_EQ(found.size(), 1u);
  // The copy is written in today's format, so reading it no longer counts as an upgrade, even
  // though the design once was one.
  EXPECT_FALSE(found[0].loaded.upgraded);
  EXPECT_EQ(found[0].loaded.format, tavelo::project::version_for(old->design));
  EXPECT_EQ(found[0].loaded.design, old->design);
}

TEST(Recovery, RecoveryCopiesOfBadValuesStillLoad) {
  Scratch dir;
  App app(dir.path());
  Design d = plain();
  d.name = "\xff";
  // Infinity cannot be written as a JSON number. A copy that would not load is worthless after a
  // crash, so the writer has to replace such values as a normal save does.
  std::get<Path>(d.objects[0].shape).nodes[0].p.y = -inf;
  ASSERT_TRUE(tavelo::project::write_recovery(app.info, "bad", d, std::nullopt));
  const auto found = tavelo::project::read_recoveries(app.info);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].loaded.design.name, "\xef\xbf\xbd");
}

// Loading with too little memory answers in one sentence, never aborts and never calls
// the file damaged. The address space of a child process is capped just above what it
// holds before the load, so the load's own allocations fail.
TEST(DesignFileDeathTest, LoadingBeyondTheMemoryAvailableSaysSo) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves address space that the cap would take away";
#else
  // 2000 paths of 50 nodes make 100,000 nodes, so reading the text takes far more memory than the
  // cap leaves.
  Design d = Design::make_default();
  for (int o = 0; o < 2000; ++o) {
    std::vector<Node> ring;
    for (int i = 0; i < 50; ++i) ring.push_back(Node{{o + std::cos(i * 0.1), std::sin(i * 0.1)}, NodeKind::Smooth, {}, {}});
    d.add(Path{std::move(ring), true}, Style::Run, tid(0));
  }
  // Built before the cap is set, so the memory for the text is already held and only the load can
  // run short.
  const std::string text = tavelo::project::to_json(d, app_version).value();
  // Must only be called inside EXPECT_EXIT, which runs it in a child process. The cap and the exit
  // would otherwise hit the test program itself.
  const auto load_capped = [&text] {
    // Leaves 4 MiB of room, 4 shifted left by 20 bits.
    test_support::cap_address_space(std::size_t{4} << 20);
    const auto loaded = tavelo::project::from_json(text);
    // The death test matches its pattern against stderr, so the outcome is printed there.
    std::fputs(loaded ? "loaded" : loaded.error().message.c_str(), stderr);
    // Ends the child without running destructors or exit handlers, which might need memory that
    // the cap no longer allows. The code is 0 when the load was refused, as the test wants, and 1
    // when it went through.
    std::_Exit(loaded ? 1 : 0);
  };
  // The anchors at both ends make the sentence the complete output, so an extra message or a crash
  // report would fail the match.
  EXPECT_EXIT(load_capped(), ::testing::ExitedWithCode(0), "^the file is too large to open with the memory available$");
#endif
}

}  // namespace project_test
