/*
 * Checks the warnings given for a design and its stitch pattern, and the fixes that can be applied
 * from them. A test starts from blank, which draws no warning by itself, adds objects with
 * add_path and add_area, builds a matching stitch list with Rec, and compares the messages that
 * run returns. A record names its object by position in the design's object list, so the order in
 * which objects are added decides the owner numbers used in the lists. Object checks mostly use a
 * pattern that holds nothing but its End, so that the stitch-list checks stay quiet. One long test
 * repeats the checks with kept results after each of a series of edits and compares them with a
 * fresh run.
 */
#include "diagnostics/diagnostics.hpp"

#include "lettering/font.hpp"
#include "lettering/lettering.hpp"
#include "support/shapes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavelo::diagnostics {
namespace {

using test_support::nodes::square;
using design::Design;
using design::EmbObject;
using design::Node;
using design::params::Style;
using geom::Pt;
using tavelo::StitchKind;
using pattern::Cmd;
using pattern::kind_command;
using pattern::kind_travel;
using pattern::Meta;
using pattern::no_object;
using pattern::Pattern;

// S also decides something in Rec::add: records with this command take the caller's stitch kind,
// the others don't.
constexpr Cmd S = Cmd::Stitch, J = Cmd::Jump, T = Cmd::Trim, P = Cmd::Stop, C = Cmd::ColorChange, E = Cmd::End;

// A design with a large hoop, no objects and threads whose codes are all set, so that
// only the check under test speaks.
Design blank() {
  // A used thread with an empty code draws a notice, so every code is filled in. The hoop reaches
  // 200 mm to each side of the origin, which is more than the objects and stitches placed in it
  // need.
  Design d = Design::make_default();
  d.objects.clear();
  d.hoop = {"Test 400", 400.0, 400.0, design::HoopShape::Rect};
  for (auto& t : d.threads) t.code = "100";
  return d;
}

std::vector<Node> nodes(std::initializer_list<Pt> pts) {
  std::vector<Node> out;
  for (Pt p : pts) out.push_back(Node::corner(p));
  return out;
}

// The reference points into the design's object list, which is a vector, so adding another object
// can leave it dangling. Finish with it, or copy the id, before the next add.
EmbObject& add_path(Design& d, std::vector<Node> n, bool closed, Style style, const std::string& name) {
  const ObjectId id = d.add(design::Path{std::move(n), closed}, style, ThreadIndex{0});
  EmbObject& o = *d.get(id);
  o.name = name;
  return o;
}

// No ring, or a ring with too few points, is passed on as it is, because tests need areas that
// have nothing to fill.
EmbObject& add_area(Design& d, std::vector<std::vector<Node>> rings, const std::string& name) {
  const ObjectId id = d.add(design::Area{std::move(rings)}, Style::Tatami, ThreadIndex{0});
  EmbObject& o = *d.get(id);
  o.name = name;
  return o;
}

// Records with metas; the End is added by `done`.
struct Rec {
  // stitches and metas run in parallel: record i of one describes record i of the other, so every
  // push to one needs a push to the other.
  Pattern p;
  // One thread block that uses thread 0. A test that adds colour changes has to replace this list
  // so that it has one entry more than there are changes.
  Rec() { p.threads = {0}; }
  // Takes millimetres and stores pattern units. The kind counts for stitches alone: a jump or trim
  // gets kind_command whatever is passed, so kind_travel given with a jump has no effect. Returns
  // itself so that calls can be chained.
  Rec& add(double x, double y, Cmd c, std::uint32_t object = no_object, StitchKind kind = StitchKind::Top) {
    p.stitches.push_back({pattern::to_units(x), pattern::to_units(y), c});
    p.metas.push_back({object, c == S ? kind : kind_command});
    return *this;
  }
  // Adds the End at the place of the last record, so that it makes no extra movement, or at a
  // default Stitch's place when there is none. The End is added to the kept pattern and a copy is
  // returned, so a second call would add a second End.
  Pattern done() {
    const auto last = p.stitches.empty() ? pattern::Stitch{} : p.stitches.back();
    p.stitches.push_back({last.x, last.y, E});
    p.metas.push_back({no_object, kind_command});
    return p;
  }
};

Pattern end_only() { return Rec().done(); }

std::vector<Warning> run(const Design& d, const Pattern& p, const FontFacts& fonts = {}) { return check_with(d, p, fonts); }

// Keeps the order of the warnings, so a comparison with a list of messages also checks how they
// are sorted.
std::vector<std::string> messages(const std::vector<Warning>& ws) {
  std::vector<std::string> out;
  for (const auto& w : ws) out.push_back(w.message);
  return out;
}

// ---- records ----

TEST(Checks, LabelsAndAnEmptyDesign) {
  EXPECT_EQ(label(Category::Shape), "Shape");
  EXPECT_EQ(label(Category::StitchLength), "Stitch length");
  EXPECT_EQ(label(Category::Density), "Density");
  EXPECT_EQ(label(Category::Travel), "Travel");
  EXPECT_EQ(label(Category::Hoop), "Hoop");
  EXPECT_EQ(label(Category::Threads), "Threads");
  // With no objects, no stitches and no thread in use, both ways in have to stay silent:
  // check_with through run, and check with a real font cache.
  Pattern p = end_only();
  p.threads.clear();
  EXPECT_TRUE(run(blank(), p).empty());
  lettering::FontCache fonts;
  EXPECT_TRUE(check(blank(), p, fonts).empty());
}

// ---- object checks ----

TEST(ObjectChecks, PathsAndAreas) {
  Design d = blank();
  // The id is copied out in the same statement, since the reference would not outlast the objects
  // added after it.
  const ObjectId dot = add_path(d, nodes({{0, 0}}), false, Style::Run, "Dot").id;
  // The same fault as Dot, but on a hidden object, which must not be reported.
  add_path(d, nodes({{5, 5}}), false, Style::Run, "Hidden dot").visible = false;
  add_area(d, {nodes({{0, 0}, {3, 0}})}, "Sliver");
  add_area(d, {}, "Nothing");
  add_area(d, {nodes({{0, 0}, {1, 0}, {0, 1}})}, "Crumb");  // 0.5 mm²
  add_area(d, {square(0, 0, 1.0)}, "Square");              // exactly 1 mm²: not small
  const auto ws = run(d, end_only());
  EXPECT_EQ(messages(ws), (std::vector<std::string>{"Dot needs at least two points.", "Sliver has no area to fill.",
                                                     "Nothing has no area to fill.",
                                                     "Crumb is only 0.5 mm² and may not sew cleanly."}));
  ASSERT_EQ(ws.size(), 4u);
  EXPECT_EQ(ws[0].severity, Severity::Error);
  EXPECT_EQ(ws[0].object, dot);
  EXPECT_EQ(ws[0].at, (Pt{0, 0}));
  EXPECT_EQ(ws[3].severity, Severity::Warn);
  EXPECT_EQ(ws[3].category, Category::Shape);
  EXPECT_FALSE(ws[3].fix);
  ASSERT_TRUE(ws[3].at);
  // The place is the middle of the triangle's box, 0.5, and not its centre of mass, which would be
  // at 1/3.
  EXPECT_NEAR(ws[3].at->x, 0.5, 1e-9);
}

TEST(ObjectChecks, SatinWidthAndSnag) {
  struct Case {
    double width, max_len;
    std::vector<std::string> want;
    bool fix;
  };
  // Both limits are exclusive: 8.0 mm doesn't snag and 0.8 mm isn't too narrow. The snag warning
  // also depends on max_len: at 8.1 mm wide it is given with max_len 9 but not with 6.5. The width
  // 0.25 appears as 0.2 because it lies exactly between two tenths and the formatting rounds to
  // the even digit.
  const Case cases[] = {
      {8.0, 9.0, {}, false},
      {8.1, 9.0, {"Line has satin stitches up to 8.1 mm, which can snag."}, true},
      {8.1, 6.5, {}, false},
      {0.8, 6.5, {}, false},
      {0.5, 6.5, {"Line is a 0.5 mm satin; under 0.8 mm a run stitch looks cleaner."}, false},
      {0.25, 6.5, {"Line is a 0.2 mm satin; under 0.8 mm a run stitch looks cleaner."}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    Design d = blank();
    EmbObject& o = add_path(d, nodes({{0, 0}, {30, 0}}), false, Style::Satin, "Line");
    o.params.width = c.width;
    o.params.max_len = c.max_len;
    const auto ws = run(d, end_only());
    EXPECT_EQ(messages(ws), c.want);
    if (c.fix) {
      ASSERT_EQ(ws.size(), 1u);
      // The fix offers a longest stitch of 7 mm and leaves the width as it is.
      EXPECT_EQ(ws[0].fix, (Fix{FixKind::MaxLen, o.id, 7.0}));
      EXPECT_EQ(ws[0].category, Category::StitchLength);
    } else {
      // A satin that is too narrow gets advice but no fix.
      for (const auto& w : ws) EXPECT_FALSE(w.fix);
    }
  }
}

// The checks ask the real font cache: a stitch-font folder that declares its smallest
// height speaks through its own size rule, and a folder that cannot be read is missing.
TEST(ObjectChecks, LetteringSizesFromAStitchFontFolder) {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(::testing::TempDir()) / "tavelo-diagnostics-stitch-fonts";
  // Clears what an earlier run may have left behind, for instance after a failed ASSERT that
  // returned before the removal at the end.
  fs::remove_all(root);
  fs::create_directories(root / "Rule");
  // Each stream is a temporary that closes at the end of its statement, so both files are complete
  // on disk before the font is loaded.
  std::ofstream(root / "Rule" / "font.json") << R"({"name":"Rule","cap_height_mm":10,"min_height_mm":6})";
  std::ofstream(root / "Rule" / "U+0041.json")
      << R"({"pieces":[{"shape":{"Run":{"pts":[{"x":0,"y":-3},{"x":2,"y":0}]}},"style":"Run","params":{}}]})";
  const auto font = lettering::StitchFont::load(root / "Rule");
  ASSERT_TRUE(font.has_value()) << font.error().message;
  // The sentence is taken from the font itself, so the test checks that it is passed on and not
  // how it is worded. The font declares 6 mm as its smallest height: 4 mm has to give a sentence
  // and 8 mm none.
  const auto rule = font->size_problem(4.0);
  ASSERT_TRUE(rule.has_value());
  ASSERT_FALSE(font->size_problem(8.0).has_value());

  struct Case {
    std::string font;
    double height;
    std::vector<std::string> want;
  };
  // The folder's path follows the "stitched:" prefix. A font that can't be loaded falls back to
  // the general tip for small lettering, as if no stitch font had been named.
  const std::vector<Case> cases = {
      {"stitched:" + (root / "Rule").string(), 4.0, {"Words is 4.0 mm tall. " + *rule}},
      {"stitched:" + (root / "Rule").string(), 8.0, {}},
      {"stitched:" + (root / "Missing").string(), 4.0,
       {"Words is 4.0 mm tall. Under 5 mm, use a simple sans font and satin; under 4 mm detail fills in."}},
  };
  // The cache is given a function that returns no folders, so the result doesn't depend on the
  // fonts of the machine that runs the test.
  lettering::FontCache fonts([] { return std::vector<fs::path>{}; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.font);
    Design d = blank();
    design::Lettering l = design::Lettering::make("Hi", {0, 0}, c.height);
    l.font = c.font;
    const ObjectId id = d.add(design::Text{l}, Style::Satin, ThreadIndex{0});
    d.get(id)->name = "Words";
    // Calls check and not run, because the lookup through a real FontCache is what is tested here.
    EXPECT_EQ(messages(check(d, end_only(), fonts)), c.want);
  }
  fs::remove_all(root);
}

TEST(ObjectChecks, LetteringSizes) {
  const std::string tip = "Words is 4.0 mm tall. Under 5 mm, use a simple sans font and satin; under 4 mm detail fills in.";
  // A fake stitch-font library: "rule" speaks, "silent" keeps quiet with its own safe
  // range, anything else is missing.
  const FontFacts fonts = [](std::string_view name, double) -> std::optional<StitchFontFacts> {
    // The answer is the same at every height, so that the 20 mm row can show that the font's
    // sentence is passed on even where the general tip would be silent.
    if (name == "rule") return StitchFontFacts{"Keep it at least 6 mm.", 6.0, 10.0, false};
    if (name == "digitized") return StitchFontFacts{"Digitized at 10 mm.", std::nullopt, 10.0, false};
    if (name == "silent-safe") return StitchFontFacts{std::nullopt, std::nullopt, 10.0, false};
    // Differs from the entry above in its last field alone. With that field true the general tip
    // is given at 4 mm, although the font itself has nothing to say.
    if (name == "silent-vector") return StitchFontFacts{std::nullopt, std::nullopt, 10.0, true};
    return std::nullopt;
  };
  struct Case {
    std::optional<std::string> font;
    double height;
    bool manual;
    std::vector<std::string> want;
  };
  // The general tip starts below 5 mm, so 5.0 itself is silent. A sentence from a stitch font
  // takes the place of the tip and is not added to it. Lettering with manual stitches is not
  // judged by its height at all.
  const std::vector<Case> cases = {
      {std::nullopt, 4.0, false, {tip}},
      {"Arial", 4.0, false, {tip}},
      {std::nullopt, 5.0, false, {}},
      {"stitched:rule", 4.0, false, {"Words is 4.0 mm tall. Keep it at least 6 mm."}},
      {"stitched:rule", 20.0, false, {"Words is 20.0 mm tall. Keep it at least 6 mm."}},
      {"stitched:digitized", 4.0, false, {"Words is 4.0 mm tall. Digitized at 10 mm."}},
      {"stitched:silent-safe", 4.0, false, {}},
      {"stitched:silent-vector", 4.0, false, {tip}},
      {"stitched:missing", 4.0, false, {tip}},
      {std::nullopt, 4.0, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.font.value_or("built-in"));
    Design d = blank();
    design::Lettering l = design::Lettering::make("Hi", {0, 0}, c.height);
    l.font = c.font;
    const ObjectId id = d.add(design::Text{l}, Style::Satin, ThreadIndex{0});
    d.get(id)->name = "Words";
    // An empty list is enough: what counts is that manual is set, not that it holds stitches.
    if (c.manual) d.get(id)->manual = std::vector<design::ManualStitch>{};
    EXPECT_EQ(messages(run(d, end_only(), fonts)), c.want);
  }
}

TEST(ObjectChecks, FauxMerrowBendAndWidth) {
  // Both widths are too wide for the square's corners, but 2.5 also lies under 3 mm and so adds a
  // second warning. The loop shows that the message and the fix follow the object's own width.
  for (double width : {4.0, 2.5}) {
    SCOPED_TRACE(width);
    Design d = blank();
    EmbObject& o = add_path(d, square(0, 0, 20), true, Style::Satin, "Patch");
    o.params.width = width;
    o.params.merrow = design::params::Merrow{};
    const auto ws = run(d, end_only());
    // The square has four sharp corners but gets one corner warning, placed at the first of them.
    ASSERT_EQ(ws.size(), width < 3.0 ? 2u : 1u);
    EXPECT_EQ(ws[0].message, "Patch has a sharp corner here, tighter than its " + std::string(width < 3 ? "2.5" : "4.0") +
                                 " mm faux merrow is wide, so the border will bunch there. Round its corners to " +
                                 std::string(width < 3 ? "2.5" : "4.0") + " mm.");
    // The fix rounds the corners to a radius equal to the merrow's width.
    EXPECT_EQ(ws[0].fix, (Fix{FixKind::RoundCorners, o.id, width}));
    EXPECT_EQ(ws[0].at, (Pt{0, 0}));
    if (width < 3.0) {
      EXPECT_EQ(ws[1].message, "Patch is a 2.5 mm faux merrow; under 3 mm it reads as a plain satin.");
    }
  }
}

TEST(ObjectChecks, FauxMerrowClearance) {
  // A round merrow of radius 20 (no tight bend), a fill inside it; the fill's stitch 1 mm
  // inside the edge is within the limit, its stitch in the middle is not.
  auto make = [](bool hidden, bool grouped, bool own) {
    Design d = blank();
    std::vector<Node> circle;
    // 64 corners turn by less than 6 degrees each, so the path counts as a smooth curve and draws
    // no warning about tight bends.
    for (int i = 0; i < 64; ++i) {
      const double a = i * 6.283185307179586 / 64;
      circle.push_back(Node::corner({20 * std::cos(a), 20 * std::sin(a)}));
    }
    EmbObject& m = add_path(d, circle, true, Style::Satin, "Border");
    m.params.width = 4.0;
    m.params.merrow = design::params::Merrow{};
    add_area(d, {square(-5, -5, 10)}, "Fill");
    // Objects live in a vector: take them by position once all are added.
    d.objects[1].visible = !hidden;
    // Objects in one group may lie close together on purpose, so the pair in group 7 must get no
    // clearance warning.
    if (grouped) d.objects[0].group = d.objects[1].group = 7;
    // Positions in d.objects: 0 is the border and 1 the fill. With own set, the same stitches
    // belong to the border, which is not checked against itself.
    const std::uint32_t who = own ? 0 : 1;
    Rec r;
    // (18.9, 0) and (0, 18.9) both lie 1.1 mm inside a path of radius 20, under the limit of 4 mm,
    // while the middle is 20 mm away. Two close stitches still have to give a single warning, at
    // the first.
    r.add(0, 0, S, who).add(18.9, 0, S, who).add(0, 18.9, S, who);
    // The travel record at 19 belongs to the fill in every variant. With own set it is the fill's
    // one record near the edge, and no warning may follow, so travel is shown not to count.
    r.add(19, 0, S, 1, kind_travel).add(0, 0, S, 1, StitchKind::Tie);
    return std::pair{d, r.done()};
  };
  auto [d, p] = make(false, false, false);
  const auto ws = run(d, p);
  std::vector<Warning> clear;
  // Other checks may speak about this pattern too, so just the warnings that mention "clear" are
  // counted.
  std::copy_if(ws.begin(), ws.end(), std::back_inserter(clear), [](const Warning& w) { return w.message.find("clear") != std::string::npos; });
  ASSERT_EQ(clear.size(), 1u);
  EXPECT_EQ(clear[0].message, "Fill comes within 4 mm of Border's faux-merrow edge; keep artwork at least 4 mm clear of it.");
  EXPECT_EQ(clear[0].object, d.objects[1].id);
  ASSERT_TRUE(clear[0].at);
  EXPECT_NEAR(clear[0].at->x, 18.9, 1e-9);
  // Each variant changes one thing that has to silence the warning: the fill is hidden, it shares
  // the border's group, or the stitches are the border's own.
  for (auto [hidden, grouped, own] : {std::tuple{true, false, false}, {false, true, false}, {false, false, true}}) {
    auto [d2, p2] = make(hidden, grouped, own);
    for (const auto& w : run(d2, p2)) EXPECT_EQ(w.message.find("clear"), std::string::npos) << w.message;
  }
}

TEST(ObjectChecks, TooLargeCacheAndSorting) {
  Design d = blank();
  add_area(d, {nodes({{0, 0}, {1, 0}, {0, 1}})}, "Crumb A");
  add_area(d, {nodes({{0, 0}, {1, 0}, {0, 1}})}, "Crumb B");
  EmbObject& big = add_area(d, {square(0, 0, 50)}, "Big");
  // Set by hand to stand for stitches that were cut short; the shape itself is an ordinary square.
  big.cached_too_large = true;
  add_path(d, nodes({{0, 0}}), false, Style::Run, "Dot");
  const auto ws = run(d, end_only());
  // The list is not in the order of adding. Dot was added last but is an Error and comes first,
  // the two crumbs keep their order between themselves, and Big stands last although it was added
  // before Dot.
  EXPECT_EQ(messages(ws),
            (std::vector<std::string>{"Dot needs at least two points.", "Crumb A is only 0.5 mm² and may not sew cleanly.",
                                      "Crumb B is only 0.5 mm² and may not sew cleanly.",
                                      "Big is too large or too detailed to stitch in full, so part of it will not sew. "
                                      "Simplify or split it."}));
}

// ---- checks again after an edit ----

// A run that keeps what it judged and is run again after each edit of a table says what
// a run from nothing says, in the same order: objects changed, moved in the order, gone,
// added under an id met before, their stitches changed under an unchanged merrow, and a
// stitch font that turns up between two runs.
TEST(ChecksAgain, AfterEveryEditTheKeptRunSaysWhatAFreshRunSays) {
  Design d = blank();
  // The objects are chosen so that the first run already has something to remember: a fill that is
  // too small, a satin that is too narrow, a path with one point, a merrow and small lettering.
  // Patch and Last begin without a fault of their own.
  add_area(d, {nodes({{0, 0}, {1, 0}, {0, 1}})}, "Crumb");
  add_area(d, {square(10, 10, 10)}, "Patch");
  EmbObject& satin = add_path(d, nodes({{0, 30}, {20, 30}}), false, Style::Satin, "Band");
  satin.params.width = 0.5;
  add_path(d, nodes({{0, 40}}), false, Style::Run, "Dot");
  std::vector<Node> circle;
  // A circle of radius 20 about (60, 0), so its path crosses the x axis at 40 and 80.
  for (int i = 0; i < 64; ++i) {
    const double a = i * 6.283185307179586 / 64;
    circle.push_back(Node::corner({60 + 20 * std::cos(a), 20 * std::sin(a)}));
  }
  EmbObject& border = add_path(d, circle, true, Style::Satin, "Border");
  border.params.width = 4.0;
  border.params.merrow = design::params::Merrow{};
  design::Lettering words = design::Lettering::make("Hi", {0, 60}, 4.0);
  // The lookup gets the name without its prefix, so the fake library below is asked for "late".
  words.font = "stitched:late";
  d.get(d.add(design::Text{words}, Style::Satin, ThreadIndex{0}))->name = "Words";
  add_area(d, {square(30, 30, 5)}, "Last");

  // Short stitches on the patch, a long one on the band, and stitches of the patch near
  // the merrow's edge once the pattern moves them there.
  const auto stitches = [&](double patch_x) {
    Rec r;
    // Six stitches 0.1 mm apart make five short lengths, which is over the three that are let
    // pass. The 15 mm stitch in the next line is longer than the 12.1 mm limit. The owners 1 and 2
    // are positions, first Patch and Band, and stand for other objects once the swap and the
    // removal have shifted the list.
    for (int i = 0; i < 6; ++i) r.add(patch_x + 0.1 * i, 0, S, 1);
    r.add(0, 30, S, 2).add(15, 30, S, 2);
    return r.done();
  };
  bool font_installed = false;
  const FontFacts fonts = [&](std::string_view name, double) -> std::optional<StitchFontFacts> {
    // Reads font_installed by reference, so the answer can change while the design stays the same.
    // Results kept for lettering have to notice that as well.
    if (name == "late" && font_installed) return StitchFontFacts{"Keep it at least 6 mm.", 6.0, 10.0, false};
    return std::nullopt;
  };

  struct Edit {
    const char* name;
    std::function<void(Design&)> apply;
  };
  const auto named = [](Design& dd, const std::string& name) -> EmbObject& {
    // Looked up anew by name each time, because the edits swap, remove and add objects, which
    // would make a stored reference or position wrong. The name has to exist, as the result is
    // used without a check.
    return *std::find_if(dd.objects.begin(), dd.objects.end(), [&](const EmbObject& o) { return o.name == name; });
  };
  // The edits build on each other and can't be reordered freely: Crumb is called Speck from the
  // rename on, and Twin has to be added before it can be changed.
  const std::vector<Edit> edits = {
      {"nothing changed", [](Design&) {}},
      {"a fill shrunk below a square millimetre", [&](Design& dd) {
         // The new triangle has an area of 0.5 × 0.5 / 2 = 0.125 mm², well under the limit of 1
         // mm².
         std::get<design::Area>(named(dd, "Patch").shape).rings = {nodes({{10, 10}, {10.5, 10}, {10, 10.5}})};
       }},
      {"a satin widened past where it snags", [&](Design& dd) {
         // Both values are needed: a width of 9 is past the 8 mm limit, but with the longest
         // stitch left low the satin would not be reported as snagging.
         named(dd, "Band").params.width = 9.0;
         named(dd, "Band").params.max_len = 10.0;
       }},
      {"an object renamed", [&](Design& dd) { named(dd, "Crumb").name = "Speck"; }},
      {"an object hidden", [&](Design& dd) { named(dd, "Dot").visible = false; }},
      {"the hidden object shown again", [&](Design& dd) { named(dd, "Dot").visible = true; }},
      {"its stitches marked as cut short", [&](Design& dd) { named(dd, "Last").cached_too_large = true; }},
      {"its stitches given, moving its place", [&](Design& dd) {
         // The block's points lie far from the square that the object draws, so a result that kept
         // the old place would differ from a fresh one.
         Block far;
         far.points = {Pt{80, 80}, Pt{90, 90}};
         named(dd, "Last").cached_blocks = std::make_shared<const std::vector<Block>>(std::vector<Block>{far});
       }},
      {"two objects swapped in the sewing order",
       [](Design& dd) { std::swap(dd.objects[0], dd.objects[3]); }},
      {"an object removed", [](Design& dd) { dd.objects.erase(dd.objects.begin() + 1); }},
      {"an object added under an id met before", [&](Design& dd) {
         // The copy keeps the id, so two objects now share one. Results remembered by id alone
         // would give Twin the warnings of Speck, name included.
         EmbObject copy = named(dd, "Speck");
         copy.name = "Twin";
         std::get<design::Area>(copy.shape).rings = {nodes({{0, 0}, {0.4, 0}, {0, 0.4}})};
         dd.objects.push_back(std::move(copy));
       }},
      {"the twin changed while the first with its id stays", [&](Design& dd) {
         // Exactly 1 mm², so Twin falls silent while Speck is still reported under the same id.
         std::get<design::Area>(named(dd, "Twin").shape).rings = {square(100, 100, 1)};
       }},
      {"a stitch font turns up", [&](Design&) { font_installed = true; }},
      {"the hoop made small", [](Design& dd) { dd.hoop = {"Small", 30.0, 30.0, design::HoopShape::Rect}; }},
  };
  // Kept across all the runs below; a new one for each edit would test nothing.
  CheckMemory memory;
  Pattern p = stitches(10);
  // The first run starts with an empty memory and fills it. ASSERT is used because the comparisons
  // after the edits mean little if this one already differs.
  ASSERT_EQ(check_with(d, p, fonts, memory), check_with(d, p, fonts));
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.name);
    e.apply(d);
    // The whole warnings are compared, so place, fix, severity and order have to agree and not
    // just the message.
    EXPECT_EQ(check_with(d, p, fonts, memory), check_with(d, p, fonts));
  }
  // The merrow's clearance reads the others' stitches: the patch's, moved to its edge.
  const std::vector<Warning> before = check_with(d, p, fonts, memory);
  // Moves the first six stitches to 78.5 up to 79.0, that is 1.5 to 1.0 mm inside the border's
  // path at x = 80. Before, at 10 to 10.5, they were almost 30 mm from it. The design is
  // unchanged, so a memory that looked at the objects alone would miss this.
  p = stitches(78.5);
  const std::vector<Warning> after = check_with(d, p, fonts, memory);
  EXPECT_EQ(after, check_with(d, p, fonts));
  // Guards the test itself: if both patterns gave the same warnings, the comparison above would
  // pass even with stale results.
  EXPECT_NE(after, before) << "the fixture must move stitches the merrow speaks of";
}

// ---- fixes ----

TEST(Fixes, ApplyThroughTheDesign) {
  Design d = blank();
  for (int i = 0; i < 3; ++i) add_path(d, nodes({{10.0 * i, 0}, {10.0 * i + 5, 0}}), false, Style::Run, "P");
  const ObjectId first = d.objects[0].id, third = d.objects[2].id;
  // A trim before an object is stored on the object sewn before it. The first object has none
  // before it, so there the setting goes on the object itself.
  apply(d, {FixKind::TrimBefore, first, 0});
  EXPECT_EQ(d.objects[0].seq.trim, design::params::Trim::Always);
  EXPECT_NE(d.objects[1].seq.trim, design::params::Trim::Always);
  apply(d, {FixKind::TrimBefore, third, 0});
  // The fix names the third object, but it is the second that gets the setting.
  EXPECT_EQ(d.objects[1].seq.trim, design::params::Trim::Always);
  EXPECT_NE(d.objects[2].seq.trim, design::params::Trim::Always);

  for (FixKind k : {FixKind::MinLen, FixKind::MaxLen, FixKind::Spacing}) {
    // Gives the object cached stitches before each fix. They have to be gone afterwards, since
    // they were made with the old value and would otherwise go on being used.
    d.objects[1].cached_blocks = std::make_shared<std::vector<Block>>();
    d.objects[1].cached_too_large = true;
    apply(d, {k, d.objects[1].id, 0.75});
    EXPECT_FALSE(d.objects[1].cached_blocks);
  }
  EXPECT_EQ(d.objects[1].params.min_len, 0.75);
  EXPECT_EQ(d.objects[1].params.max_len, 0.75);
  EXPECT_EQ(d.objects[1].params.spacing, 0.75);

  // A fix can outlive its object, for instance when the object is deleted while the warning is
  // still shown. An unknown id must then leave the design exactly as it was.
  const Design before = d;
  apply(d, {FixKind::Spacing, ObjectId{999}, 0.5});
  apply(d, {FixKind::TrimBefore, ObjectId{999}, 0});
  apply(d, {FixKind::RoundCorners, ObjectId{999}, 1.0});
  EXPECT_EQ(d, before);

  // Centring moves the whole design, so the id is left empty. The middle of the box around all the
  // objects has to end up at the origin.
  apply(d, {FixKind::Centre, ObjectId{}, 0});
  const geom::BBox b = d.bbox();
  EXPECT_NEAR(b.center().x, 0.0, 1e-9);
  EXPECT_NEAR(b.center().y, 0.0, 1e-9);
  Design empty = blank();
  // A design without objects has no box to centre, and has to come out unchanged.
  apply(empty, {FixKind::Centre, ObjectId{}, 0});
  EXPECT_EQ(empty, blank());

  Design r = blank();
  EmbObject& sq = add_path(r, square(0, 0, 20), true, Style::Satin, "Sq");
  // A copy of the nodes, not a reference, because the fix changes the object in place and a
  // reference would compare the new nodes with themselves.
  const auto nodes_before = std::get<design::Path>(sq.shape).nodes;
  apply(r, {FixKind::RoundCorners, sq.id, 4.0});
  EXPECT_NE(std::get<design::Path>(r.objects[0].shape).nodes, nodes_before);
}

// ---- stitch-list checks ----

// Two far-apart run objects "A" and "B" with thread 0, visible, in a large hoop.
Design two_objects() {
  Design d = blank();
  add_path(d, nodes({{0, 0}, {1, 0}}), false, Style::Run, "A");
  add_path(d, nodes({{50, 0}, {51, 0}}), false, Style::Run, "B");
  return d;
}

TEST(StitchListChecks, StitchLengths) {
  struct Case {
    const char* name;
    int shorts;
    std::vector<std::string> want;
  };
  // Up to three short stitches are let pass; the fourth brings the warning.
  const Case cases[] = {
      {"three short", 3, {}},
      {"four short", 4, {"A has 4 stitches under 0.3 mm; they pile up and can break thread."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Design d = two_objects();
    Rec r;
    r.add(0, 0, S, 0);
    double x = 0;
    // Steps of 0.2 mm are under the 0.3 mm limit. The stitch at 0 before the loop has no sewn
    // stitch before it and so no length, which makes the number of steps the number of short
    // stitches.
    for (int i = 0; i < c.shorts; ++i) r.add(x += 0.2, 0, S, 0);
    r.add(x, 0, S, 0);                                      // length 0: not short
    r.add(x + 0.1, 0, S, 0, StitchKind::Tie);               // ties never count
    r.add(x + 0.2, 0, S, 0, kind_travel);                   // nor travel
    r.add(x + 0.3, 0, S, 1);                                // another object's stitch
    const auto ws = run(d, r.done());
    EXPECT_EQ(messages(ws), c.want);
    if (!ws.empty()) {
      // The fix sets a shortest stitch of 0.4 mm, somewhat above the 0.3 mm at which stitches are
      // reported.
      EXPECT_EQ(ws[0].fix, (Fix{FixKind::MinLen, d.objects[0].id, 0.4}));
    }
  }

  // The short-stitch fix is offered only where it changes what is sewn: not where the
  // shortest stitch is already the fix's, nor for lettering in a stitch font, whose letters
  // keep their own settings; "Fixed" would be said with nothing changed.
  struct Offer {
    const char* name;
    std::function<void(Design&)> edit;
    bool fix;
  };
  const auto lettering = [](const char* font) {
    return [font](Design& d) {
      // 10 mm tall, so that no warning about small lettering is expected.
      design::Lettering l = design::Lettering::make("Hi", {0, 0}, 10.0);
      l.font = font;
      d.objects[0].shape = design::Shape{design::Text{l}};
      d.objects[0].style = Style::SatinFill;
    };
  };
  // The warning itself is expected in every row; just the fix comes and goes. An outline font
  // follows the object's settings and keeps the offer, a stitch font doesn't.
  const Offer offers[] = {
      {"a run", [](Design&) {}, true},
      {"a run already at 0.4 mm", [](Design& d) { d.objects[0].params.min_len = 0.4; }, false},
      {"lettering in an outline font", lettering("Built-in Sans"), true},
      {"lettering in a stitch font", lettering("stitched:/fonts/script"), false},
  };
  for (const Offer& c : offers) {
    SCOPED_TRACE(c.name);
    Design d = two_objects();
    c.edit(d);
    Rec r;
    r.add(0, 0, S, 0);
    // Four steps of 0.2 mm, the smallest number that is reported.
    for (int i = 1; i <= 4; ++i) r.add(0.2 * i, 0, S, 0);
    std::vector<Warning> ws = run(d, r.done());
    std::erase_if(ws, [](const Warning& w) { return w.category != Category::StitchLength; });
    ASSERT_EQ(ws.size(), 1u);
    EXPECT_EQ(ws[0].fix.has_value(), c.fix);
  }

  Design d = two_objects();
  d.objects[1].visible = false;  // hidden objects still get their stitch-length warnings
  Rec r;
  // The stitch from 0 to 12.2 is over the limit. The one from 32.2 to 44.3 measures 12.1, which is
  // just allowed, so one stitch is counted. The 20 mm between them are a jump and not a stitch,
  // and the trim before it keeps the jump check quiet.
  r.add(0, 0, S, 1).add(12.2, 0, S, 1).add(12.2, 0, T).add(32.2, 0, J, 1, kind_travel).add(32.2, 0, S, 1).add(44.3, 0, S, 1);
  const auto ws = run(d, r.done());
  ASSERT_EQ(ws.size(), 1u);
  EXPECT_EQ(ws[0].message, "B has 1 stitch over 12.1 mm, longer than DST can store.");
  EXPECT_EQ(ws[0].severity, Severity::Error);
  EXPECT_EQ(ws[0].fix, (Fix{FixKind::MaxLen, d.objects[1].id, 7.0}));
}

TEST(StitchListChecks, JumpRuns) {
  const std::string two = "B starts after a 13 mm jump with no trim; the thread will lie across the fabric.";
  const std::string three =
      "B starts after a 3 mm move with no trim. It takes 3 jumps, and the Poolin EOX trims after 3 jumps in a row, so "
      "the thread is cut there anyway.";
  struct Case {
    const char* name;
    std::vector<double> jumps;
    Cmd before = S;  // a command between the sewn stitch and the jumps
    bool at_start = false;
    std::vector<std::string> want;
  };
  // There are two separate reasons to warn. Two jumps of 12.0 mm together pass, while 12.6 mm is
  // too far and is shown rounded to 13. Three jumps are reported even at 3 mm in all, because of
  // their number. A trim or a stop before them, or no sewn stitch at all, leaves no thread lying
  // across the fabric.
  const std::vector<Case> cases = {
      {"12.0 in two", {6.0, 6.0}, S, false, {}},
      {"12.6 in two", {6.0, 6.6}, S, false, {two}},
      {"three of 1 mm", {1, 1, 1}, S, false, {three}},
      {"after a trim", {6.0, 6.6}, T, false, {}},
      {"after a stop", {1, 1, 1}, P, false, {}},
      {"at the start", {6.0, 6.6}, S, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Design d = two_objects();
    Rec r;
    double x = 0;
    if (!c.at_start) r.add(0, 0, S, 0);
    // S stands for no command in between and not for another stitch.
    if (c.before != S) r.add(0, 0, c.before);
    for (double j : c.jumps) r.add(x += j, 0, J, 1, kind_travel);
    // The stitch at the landing place ends the run of jumps, and its object, B, is the one that
    // the warning names.
    r.add(x, 0, S, 1);
    const auto ws = run(d, r.done());
    EXPECT_EQ(messages(ws), c.want);
    if (!ws.empty()) {
      EXPECT_EQ(ws[0].fix, (Fix{FixKind::TrimBefore, d.objects[1].id, 0}));
      // The warning sits where the jumps end and not where they began.
      EXPECT_EQ(ws[0].at, (Pt{x, 0}));
      EXPECT_EQ(ws[0].category, Category::Travel);
    }
  }
  // A run ending at a stitch of no object is "A jump" with no fix.
  Design d = two_objects();
  Rec r;
  // The last stitch has no owner, so there is no name to print and no object whose trim could be
  // set.
  r.add(0, 0, S, 0).add(6, 0, J).add(12.6, 0, J).add(12.6, 0, S);
  const auto ws = run(d, r.done());
  ASSERT_EQ(ws.size(), 1u);
  EXPECT_EQ(ws[0].message, "A jump starts after a 13 mm jump with no trim; the thread will lie across the fabric.");
  EXPECT_FALSE(ws[0].fix);
  EXPECT_FALSE(ws[0].object);
}

TEST(StitchListChecks, Branching) {
  const std::string same =
      "A branches into B, but no route between them stays inside the shapes, so the thread is cut there. Make them touch "
      "or overlap.";
  const std::string different = "A branches into B, but they're different threads, so the thread is cut between them.";
  struct Case {
    bool branch;
    bool other_thread;
    std::vector<std::string> want;
  };
  // The thread is named as the reason when the threads differ; otherwise the missing route is.
  // Without the branch setting on A, the same trim is nothing to report.
  const Case cases[] = {{true, false, {same}}, {true, true, {different}}, {false, false, {}}};
  for (const Case& c : cases) {
    Design d = two_objects();
    d.objects[0].seq.branch = c.branch;
    if (c.other_thread) d.objects[1].color = ThreadIndex{1};
    Rec r;
    // The trim between the last stitch of A and the first of B is what shows that the branch was
    // not sewn through.
    r.add(0, 0, S, 0).add(1, 0, S, 0).add(1, 0, T, 0);
    if (c.other_thread) r.add(1, 0, C);
    r.add(1, 0, S, 1, StitchKind::Tie).add(2, 0, S, 1);
    Pattern p = r.done();
    // One colour change makes two thread blocks, so the list needs two entries.
    if (c.other_thread) p.threads = {0, 1};
    const auto ws = run(d, p);
    EXPECT_EQ(messages(ws), c.want);
    if (!ws.empty()) {
      // Reported at the trim, and on A, which holds the branch setting, not on B.
      EXPECT_EQ(ws[0].at, (Pt{1, 0}));
      EXPECT_EQ(ws[0].object, d.objects[0].id);
    }
  }
}

TEST(StitchListChecks, Density) {
  // A cell is 2 × 2 mm, so 44 stitches give 44 / 4 = 11 per mm², which is still allowed, and 45
  // give 11.25. The message rounds that to 11, hence "denser than 11" next to "worst 11".
  for (int n : {44, 45}) {
    SCOPED_TRACE(n);
    Design d = two_objects();
    d.objects[0].params.spacing = 0.4;
    Rec r;
    // Stitches inside the cell (0..2, 0..2) of the map starting at (-2, -2).
    for (int i = 0; i < n; ++i) r.add(0.1 * (i % 19), 0.1 * (i % 7), S, 0, StitchKind::Top);
    const auto ws = run(d, r.done());
    std::vector<Warning> dense;
    // The stitches lie so close together that short-stitch warnings come as well, so the density
    // warnings are picked out.
    std::copy_if(ws.begin(), ws.end(), std::back_inserter(dense), [](const Warning& w) { return w.category == Category::Density; });
    if (n == 44) {
      EXPECT_TRUE(dense.empty());
      continue;
    }
    ASSERT_EQ(dense.size(), 1u);
    EXPECT_EQ(dense[0].message,
              "1 spot is denser than 11 stitches/mm² (worst 11). Layers stack up there; open the spacing or remove "
              "overlaps.");
    // The place is the middle of the cell, not the middle of the stitches, which reach no further
    // than 1.8 and 0.6.
    EXPECT_EQ(dense[0].at, (Pt{1, 1}));
    EXPECT_EQ(dense[0].object, d.objects[0].id);  // the nearer box centre
    ASSERT_TRUE(dense[0].fix);
    EXPECT_EQ(dense[0].fix->kind, FixKind::Spacing);
    // The spacing offered is wider than the object's own 0.4.
    EXPECT_DOUBLE_EQ(dense[0].fix->value, 0.5);
  }
  // Opening the spacing is offered only where it opens it.
  struct Offer {
    const char* name;
    std::function<void(EmbObject&)> edit;
    bool fix;
  };
  // The warning stays in both rows and just its fix is dropped: at 1.0 the spacing can't be opened
  // further, and letters from a stitch font keep their own settings.
  const Offer offers[] = {
      {"at the widest spacing", [](EmbObject& o) { o.params.spacing = 1.0; }, false},
      {"stitch-font lettering",
       [](EmbObject& o) {
         design::Lettering l = design::Lettering::make("Hi", {0, 0}, 10.0);
         l.font = "stitched:/fonts/script";
         o.shape = design::Shape{design::Text{l}};
         o.style = Style::SatinFill;
       },
       false},
  };
  for (const Offer& c : offers) {
    SCOPED_TRACE(c.name);
    Design d = two_objects();
    d.objects[0].params.spacing = 0.4;
    // Runs after the spacing is set to 0.4, so a row can replace that value with its own.
    c.edit(d.objects[0]);
    Rec r;
    for (int i = 0; i < 45; ++i) r.add(0.1 * (i % 19), 0.1 * (i % 7), S, 0, StitchKind::Top);
    std::vector<Warning> ws = run(d, r.done());
    std::erase_if(ws, [](const Warning& w) { return w.category != Category::Density; });
    ASSERT_EQ(ws.size(), 1u);
    EXPECT_EQ(ws[0].object, d.objects[0].id);
    EXPECT_EQ(ws[0].fix.has_value(), c.fix);
  }
}

TEST(StitchListChecks, Hoop) {
  struct Case {
    const char* name;
    design::HoopShape shape;
    std::vector<Pt> stitches;
    std::string want;
    bool centre_fix;
  };
  // The hoop reaches 50 mm each way and its edge still counts as inside. A design from 0 to 50.5
  // sticks out but would fit if moved, so centring is offered. From -50 to 51 it is 101 mm wide
  // and no move helps. In the round hoop the corner (40, 40) gives 0.64 + 0.64 = 1.28, which is
  // over 1, although 80 mm is less than the hoop's 100.
  const std::vector<Case> cases = {
      {"on the edge", design::HoopShape::Rect, {{-50, 0}, {50, 0}, {0, 50}}, "", false},
      {"just outside", design::HoopShape::Rect, {{0, 0}, {50.5, 0}}, "Part of the design is outside the Test hoop.", true},
      {"too wide", design::HoopShape::Rect, {{-50, 0}, {51, 10}}, "The design is 101.0 × 10.0 mm, bigger than the Test hoop.", false},
      {"round edge", design::HoopShape::Round, {{50, 0}, {0, -50}}, "", false},
      {"round too big", design::HoopShape::Round, {{-40, -40}, {40, 40}},
       "The design is 80.0 × 80.0 mm and doesn't fit inside the round Test hoop, even centred.", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Design d = blank();
    d.hoop = {"Test", 100.0, 100.0, c.shape};
    Rec r;
    std::vector<Node> n;
    for (Pt p : c.stitches) {
      // The stitches have no owner, so their great length draws no warning about stitch length.
      r.add(p.x, p.y, S);
      n.push_back(Node::corner(p));
    }
    // The same points are also added as an object, so that the design has art where its stitches
    // are.
    if (n.size() >= 2) add_path(d, n, false, Style::Run, "Art");
    const auto ws = run(d, r.done());
    if (c.want.empty()) {
      EXPECT_TRUE(ws.empty()) << ws.front().message;
      continue;
    }
    ASSERT_EQ(ws.size(), 1u);
    EXPECT_EQ(ws[0].message, c.want);
    EXPECT_EQ(ws[0].severity, Severity::Error);
    EXPECT_EQ(ws[0].category, Category::Hoop);
    EXPECT_EQ(ws[0].fix.has_value(), c.centre_fix);
    if (c.centre_fix) {
      EXPECT_EQ(ws[0].fix->kind, FixKind::Centre);
      // The place given is that of the stitch outside the hoop.
      EXPECT_EQ(ws[0].at, (Pt{50.5, 0}));
    }
  }
}

TEST(StitchListChecks, MachineLimits) {
  // Builds a pattern with the given number of thread changes and stops. Each is preceded by a trim
  // at the same place, so no thread is left lying.
  auto steps = [](int changes, int stops) {
    Rec r;
    r.add(0, 0, S);
    for (int i = 0; i < changes; ++i) r.add(0, 0, T).add(0, 0, C);
    for (int i = 0; i < stops; ++i) r.add(0, 0, T).add(0, 0, P);
    Pattern p = r.done();
    // Every block uses thread 0, so the number of steps grows while the number of different
    // threads stays at one and the needle check keeps quiet.
    p.threads.assign(static_cast<std::size_t>(changes) + 1, 0);
    return p;
  };
  // The first thread counts as a step too: 1 + 199 = 200 is the most that is allowed, and one stop
  // more makes 201.
  EXPECT_TRUE(run(blank(), steps(199, 0)).empty());
  EXPECT_EQ(messages(run(blank(), steps(199, 1))),
            (std::vector<std::string>{"201 colour steps (thread changes plus pauses); the EOX takes at most 200 per design."}));

  Design d = blank();
  while (d.threads.size() < 16) d.threads.push_back(design::Thread{"T" + std::to_string(d.threads.size()), {}, "7", {}, 0});
  // Needles are counted by different threads in the pattern's list, so an End with no stitches is
  // enough. 15 still fit and 16 don't.
  for (std::size_t n : {15u, 16u}) {
    Pattern p = end_only();
    // Rec starts with thread 0 in the list, which would be counted beside the ones added here.
    p.threads.clear();
    for (std::size_t i = 0; i < n; ++i) p.threads.push_back(i);
    const auto ws = run(d, p);
    if (n == 15)
      EXPECT_TRUE(ws.empty());
    else
      EXPECT_EQ(messages(ws), (std::vector<std::string>{
                                  "16 different threads, more than the EOX's 15 needles; some will need re-threading."}));
  }

  Design codes = blank();
  codes.threads[0].code.clear();
  codes.threads[2].code.clear();
  Pattern p = end_only();
  // Thread 2 comes first and twice, yet each name has to appear once, with thread 0 before thread
  // 2. Of the design's threads just the ones that the pattern uses are named.
  p.threads = {2, 0, 2};
  const auto ws = run(codes, p);
  ASSERT_EQ(ws.size(), 1u);
  EXPECT_EQ(ws[0].message, "No thread number for " + codes.threads[0].name + ", " + codes.threads[2].name +
                               "; worksheets will show the colour only.");
  EXPECT_EQ(ws[0].severity, Severity::Info);
}

}  // namespace
}  // namespace tavelo::diagnostics
