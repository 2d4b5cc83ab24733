// The lettering card's model: the font row's face and filter, the notes, the size advice
// table, the baseline switch, the write-back of the working copies, the folder request's
// answer and the stitch-font folders read on worker threads.
#include "app/state/properties/properties_lettering.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>

#include "app/state/documents/imports.hpp"
#include "lettering/font.hpp"
#include "app/state/props_fixture.hpp"
#include "zorl/workflow/flags.hpp"
#include "lettering/lettering.hpp"
#include "app/state/commands/frame_jobs.hpp"

namespace tavelo::app {
namespace properties {
// Readable failures.
void PrintTo(const FontFacts& f, std::ostream* os) {
  *os << "{" << f.name.value_or("(none)") << " | " << f.info.value_or("(none)") << "}";
}
}  // namespace properties
}  // namespace tavelo::app

namespace props_test {
namespace {

namespace fs = std::filesystem;
namespace pr = tavelo::app::properties;
using tavelo::design::params::SmallText;
using tavelo::lettering::StitchFont;
using Button = pr::SizeAdvice::Button;

// The advice texts are compared whole with what size_advice returns, so a change of wording there
// has to be made here as well.
const std::string small_warning =
    "Small text: use a simple sans font, satin fill around 0.42 mm with a centre underlay, and open spacing.";
const std::string tiny_warning = "Under 4 mm letters fill in on most fabrics. Use 5 mm or more, or Small lettering.";
const std::string tall_warning = "Satin strokes this tall get long and loose. A tatami fill wears better.";

// Builds the note expected while small lettering is in effect. The underlay phrase depends on the
// height, and the strokes clause is expected only with a stitch font: small_note("no underlay",
// false) gives "Small lettering is on: lighter spacing, no underlay, less pull."
std::string small_note(std::string_view underlay, bool strokes) {
  return std::string("Small lettering is on: lighter spacing, ") + std::string(underlay) + ", less pull" +
         (strokes ? ", strokes under 0.8 mm as runs" : "") + ".";
}

// A fixed-stitch font digitized at 10 mm: it sews well from 8 to 12 mm.
StitchFont script_font(std::string licence = "free") {
  StitchFont f;
  f.name = "Script";
  f.license = std::move(licence);
  f.design_height = 10.0;
  // An empty entry is enough, because the tests using this font look at its name, licence and size
  // texts and never at its stitches.
  f.stitched[U'A'] = {};
  return f;
}

// A stitch-font folder on disk with one vector letter.
void write_font_folder(const fs::path& folder, std::string_view name) {
  // An ofstream does not create folders, so this has to come first. It makes missing parents too,
  // which lets a caller pass a nested path such as shipped/Script.
  fs::create_directories(folder);
  // The name goes into the JSON unescaped, so it must hold no quote or backslash. Each stream is a
  // temporary that closes at the end of its statement, so both files are complete when the
  // function returns.
  std::ofstream(folder / "font.json") << R"({"name":")" << name << R"(","cap_height_mm":10})";
  // U+0041 is the code point of A. This single file is the "1 letter" that the toasts further down
  // count.
  std::ofstream(folder / "U+0041.json")
      << R"({"pieces":[{"shape":{"Run":{"pts":[{"x":0,"y":-3},{"x":2,"y":0}]}},"style":"Run","params":{}}]})";
}

// Small lettering in effect gives a note, while size trouble gives a warning, and the two are
// independent: at 30 mm with the setting On, a satin outline text expects both. With a stitch
// font, the font's own range decides the warning instead of the small and tall limits.
TEST(LetteringAdvice, FollowsTheHeightTheSettingTheStyleAndTheFont) {
  const StitchFont font = script_font();
  struct Case {
    std::string name;
    double height;
    SmallText setting;
    Style style;
    bool stitch_font;
    pr::SizeAdvice want;
  };
  // The expected values are, in order, the small-lettering note, the warning, the stitch font's
  // own note and the offered button. The rows sit on or near the limits: Auto is on at 3.5 mm and
  // off at 6, a text with the setting off gets the tiny warning at 3.9 mm and the small-text one
  // at 5, and the tall warning is absent at 25 mm but present at 30.
  const std::vector<Case> cases{
      {"3.5 mm on Auto reads one light underlay and warns of nothing", 3.5, SmallText::Auto, Style::SatinFill, false,
       {small_note("one light underlay", false), {}, {}, Button::None}},
      {"under 3 mm sews without underlay", 2.5, SmallText::On, Style::SatinFill, false,
       {small_note("no underlay", false), {}, {}, Button::None}},
      {"4 mm keeps its underlay", 4.0, SmallText::On, Style::SatinFill, false,
       {small_note("its underlay", false), {}, {}, Button::None}},
      {"Auto is off from 6 mm", 6.0, SmallText::Auto, Style::SatinFill, false,
       {{}, small_warning, {}, Button::SmallText}},
      {"5 mm with small lettering off offers the small-text settings", 5.0, SmallText::Off, Style::SatinFill, false,
       {{}, small_warning, {}, Button::SmallText}},
      {"under 4 mm with it off only warns", 3.9, SmallText::Off, Style::Tatami, false, {{}, tiny_warning, {}, Button::None}},
      {"7 mm is past the small-text advice", 7.0, SmallText::Off, Style::SatinFill, false, {}},
      {"25 mm is not yet tall", 25.0, SmallText::Off, Style::SatinFill, false, {}},
      {"30 mm satin fill offers tatami", 30.0, SmallText::Off, Style::SatinFill, false,
       {{}, tall_warning, {}, Button::Tatami}},
      {"30 mm tatami needs no advice", 30.0, SmallText::Off, Style::Tatami, false, {}},
      {"small lettering on a tall satin still offers tatami", 30.0, SmallText::On, Style::SatinFill, false,
       {small_note("its underlay", false), tall_warning, {}, Button::Tatami}},
      {"a stitch font in its range shows its note", 10.0, SmallText::Off, Style::SatinFill, true,
       {{}, {}, font.size_note(), Button::None}},
      {"a stitch font too small warns with its range", 5.0, SmallText::Off, Style::SatinFill, true,
       {{}, font.size_problem(5.0), {}, Button::None}},
      {"a stitch font never gets the tall-satin advice", 30.0, SmallText::Off, Style::SatinFill, true,
       {{}, font.size_problem(30.0), {}, Button::None}},
      {"small stitch-font letters turn thin strokes into runs", 3.5, SmallText::Auto, Style::SatinFill, true,
       {small_note("one light underlay", true), font.size_problem(3.5), {}, Button::None}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A null font stands for lettering that uses no stitch font.
    EXPECT_EQ(pr::size_advice(c.height, c.setting, c.style, c.stitch_font ? &font : nullptr), c.want);
  }
  // A height that is not a number never counts as small or tall.
  EXPECT_EQ(pr::size_advice(std::nan(""), SmallText::Off, Style::SatinFill, nullptr), pr::SizeAdvice{});
}

// The radius is four times the height but never under 20 mm: 10 mm gives 40, 3 mm would give 12
// and is raised to 20, and 5 mm lands on 20 by both rules. Turning the arc off gives a plain
// straight baseline whatever the height.
TEST(LetteringBaseline, AnArcStartsOverTheTopAtFourCapHeightsAndAtLeast20Mm) {
  using tavelo::design::ArcBaseline;
  using tavelo::design::Baseline;
  using tavelo::design::StraightBaseline;
  struct Case {
    bool arc;
    double height;
    Baseline want;
  };
  // The NaN row makes the order of the comparison matter: std::max(20.0, NaN) returns 20, while
  // std::max(NaN, 20.0) returns NaN, which would end up as the stored radius.
  const Case cases[] = {
      {true, 10.0, ArcBaseline{40.0, false}},
      {true, 3.0, ArcBaseline{20.0, false}},
      {true, 5.0, ArcBaseline{20.0, false}},
      {true, std::nan(""), ArcBaseline{20.0, false}},
      {false, 10.0, StraightBaseline{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    EXPECT_EQ(pr::switched_baseline(c.arc, c.height), c.want);
  }
}

// A loaded stitch font's own name wins. Without it the face is the last part of the path, for a
// folder as it stands and for a font file without its extension.
TEST(LetteringFontRow, FaceNamesTheFontAsThePersonKnowsIt) {
  struct Case {
    std::optional<std::string> font;
    std::optional<std::string> stitch_name;
    std::string face;
  };
  // The edge cases are in the paths. A trailing slash does not empty the folder name, backslashes
  // separate parts on every platform, "My.Font.otf" loses only its last extension, and the leading
  // dot of ".hidden" does not start one.
  const std::vector<Case> cases{
      {std::nullopt, std::nullopt, "Built-in Sans"},
      {"Built-in Sans", std::nullopt, "Built-in Sans"},
      {"stitched:/fonts/Script Folder", "Script", "Script"},
      {"stitched:/fonts/Script Folder/", std::nullopt, "Script Folder"},
      {"stitched:/", std::nullopt, ""},
      {"stitched:", std::nullopt, ""},
      {"/usr/share/fonts/truetype/DejaVuSans.ttf", std::nullopt, "DejaVuSans"},
      {"C:\\Windows\\Fonts\\Arial.TTF", std::nullopt, "Arial"},
      {"/fonts/My.Font.otf", std::nullopt, "My.Font"},
      {"/fonts/.hidden", std::nullopt, ".hidden"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.font.value_or("(none)"));
    EXPECT_EQ(pr::font_face(c.font, c.stitch_name), c.face);
  }
}

// An absent result means that no note is shown. A stitch font whose facts are not known yet
// belongs to that case and must not fall through to the outline-font text.
TEST(LetteringFontRow, NoteSaysWhatTheFontIs) {
  const std::string outline = "Outline font, stitched by Tavelo. Check its licence allows embroidery.";
  struct Case {
    std::optional<std::string> font;
    std::optional<std::string> info;
    std::optional<std::string> want;
  };
  const std::vector<Case> cases{
      {std::nullopt, std::nullopt, std::nullopt},
      {"Built-in Sans", std::nullopt, std::nullopt},
      {"/fonts/Sans.ttf", std::nullopt, outline},
      {"stitched:/fonts/Script", "Script: free", "Script: free"},
      {"stitched:/fonts/Script", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.font.value_or("(none)"));
    EXPECT_EQ(pr::font_note(c.font, c.info), c.want);
  }
}

TEST(LetteringFontRow, SearchMatchesAnywhereInThePathIgnoringCase) {
  const std::vector<fs::path> fonts{"/usr/share/fonts/DejaVuSans.ttf", "/opt/SANS/Plain.otf", "/home/me/.fonts/Serif.ttf",
                                    "/usr/share/fonts/Noto Sans Mono.ttf", "/fonts/Émile.otf",
                                    "/fonts/ΣΟΦΙΑ Straße.ttf"};
  // The wanted values are positions in the font list, in list order, not paths. "sans" finds entry
  // 1 through its folder /opt/SANS although the file is called Plain, and "STRASSE" finds entry 5
  // because the sharp s folds to a double s.
  struct Case {
    std::string query;
    std::vector<std::size_t> want;
  };
  const std::vector<Case> cases{
      {"", {0, 1, 2, 3, 4, 5}},
      {"sans", {0, 1, 3}},
      {"SaNs", {0, 1, 3}},
      {".fonts", {2}},
      {"sans mono", {3}},
      {"ttf", {0, 2, 3, 5}},
      {"Émile", {4}},
      // Case beyond ASCII folds too: a small letter finds a capital and back, Greek
      // and the sharp s included.
      {"émile", {4}},
      {"ÉMILE", {4}},
      {"σοφια", {5}},
      {"STRASSE", {5}},
      {"cursive", {}},
  };
  // The popup's list, lowered once when it is set.
  props_test::PropsTest state;
  // Fills both the list and its lowered copy. The two must stay in the same order, since positions
  // found in the lowered copy are used to pick from the list.
  pr::set_system_fonts(state.app, fonts);
  ASSERT_EQ(state.app.system_fonts, fonts);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    // Both searches must agree: the first lowers the paths itself, the second gets them already
    // lowered. The query is passed in its typed case to both.
    EXPECT_EQ(pr::matching_fonts(fonts, c.query), c.want);
    EXPECT_EQ(pr::matching_lowered(state.app.system_fonts_lowered, c.query), c.want);
  }
  // Bytes that are not UTF-8 are kept; the letters round them still fold.
  EXPECT_EQ(pr::lower("A\xFF\xC3" "B"), "a\xFF\xC3" "b");
}

TEST(LetteringFontRow, NoMoreThan400FontsAreListedTheFirstInTheirOrder) {
  std::vector<fs::path> fonts;
  // Even numbers become .ttf and odd ones .otf, so a search for one extension matches 500 fonts
  // and still runs into the limit.
  for (int i = 0; i < 1000; ++i) fonts.emplace_back("/fonts/Face" + std::to_string(i) + (i % 2 == 0 ? ".ttf" : ".otf"));
  const auto all = pr::matching_fonts(fonts, "");
  ASSERT_EQ(all.size(), pr::max_font_rows);
  // Row i being font i shows that the limit cuts the end of the list and does not reorder or skip.
  for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i], i);
  const auto otf = pr::matching_fonts(fonts, ".OTF");
  // The limit counts matches, not fonts looked at. The first 400 odd numbers run from 1 to 1 + 2 *
  // 399 = 799, so the search has to go on past font 400 to fill the list.
  ASSERT_EQ(otf.size(), 400u);
  EXPECT_EQ(otf.front(), 1u);
  EXPECT_EQ(otf.back(), 799u);
  EXPECT_EQ(pr::matching_fonts(fonts, "face99").size(), 11u);  // 99 and 990 to 999
}

// With nothing adjusted the note explains how to start instead of showing a zero count, and a
// count of one takes the singular.
TEST(LetteringLetters, NoteCountsTheAdjustedLetters) {
  EXPECT_EQ(pr::letters_note(0), "Pick single letters with the points tool (A) to move, scale or turn them.");
  EXPECT_EQ(pr::letters_note(1), "1 letter adjusted by hand.");
  EXPECT_EQ(pr::letters_note(2), "2 letters adjusted by hand.");
}

// ---- write-back ----

tavelo::design::GlyphAdjust adjust(std::uint64_t index, double dx) {
  tavelo::design::GlyphAdjust g;
  g.index = index;
  g.dx = dx;
  return g;
}

// PropsTest brings the app, its host and the recorded marks but is no gtest fixture itself, as the
// search test above shows by making one as a local variable. Joining it with ::testing::Test gives
// each TEST_F a fresh state.
class LetteringApply : public ::testing::Test, public PropsTest {
 public:
  // Returns the stored lettering itself, not a copy. Writing through it bypasses apply_lettering,
  // which is how the tests arrange a state without leaving a mark. std::get throws if the object's
  // shape is not a text.
  tavelo::design::Lettering& lettering() {
    return std::get<tavelo::design::Text>(object(ids.text).shape).lettering();
  }
  // Makes the working copies as the card would, from the values stored right now and with no
  // request set. Take it after arranging the state, or applying it would write the older values
  // back.
  pr::LetteringEdit edit() { return {lettering(), object(ids.text).params.small_text}; }
};

// NaN compares unequal to itself, so a plain comparison of the working copy with the stored
// lettering would see an edit each time an untouched NaN is applied, and mark the design as
// changed again and again.
TEST_F(LetteringApply, AStoredNaNIsTheSameLetteringButAnyOtherNumberIsAnEdit) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    // One setter serves both sides of a row: it first puts the NaN into the stored lettering and
    // then the number into the working copy.
    std::function<void(tavelo::design::Lettering&, double)> set;
  };
  const std::vector<Case> cases{
      {"height", [](auto& l, double v) { l.height = v; }},
      {"letter spacing", [](auto& l, double v) { l.letter_spacing = v; }},
      {"rotation", [](auto& l, double v) { l.rotation = v; }},
      {"arc radius", [](auto& l, double v) { l.baseline = tavelo::design::ArcBaseline{v, false}; }},
      {"letter scale", [](auto& l, double v) { l.glyphs = {adjust(0, 0.0)}; l.glyphs[0].scale = v; }},
      {"letter pull", [](auto& l, double v) { l.glyphs = {adjust(0, 0.0)}; l.glyphs[0].pull = v; }},
  };
  for (const Case& c : cases) {
    c.set(lettering(), nan);
    pr::apply_lettering(app, ids.text, edit());
    EXPECT_EQ(marks(), false) << c.name << ": the same NaN";
    pr::LetteringEdit e = edit();
    c.set(e.lettering, 2.5);
    pr::apply_lettering(app, ids.text, e);
    EXPECT_EQ(marks(), true) << c.name << ": a number in place of the NaN";
    // The row has left 2.5 in the stored lettering and a mark behind. Both are reset, because the
    // next row starts by expecting no mark.
    lettering() = tavelo::design::Lettering::make("AB", {0, 0}, 10.0);
    clear_marks();
  }
}

TEST_F(LetteringApply, UnchangedCopiesMarkNothing) {
  // The pick is set beforehand to show that an unchanged apply keeps it, unlike a change of text.
  app.front.picked_letter = 1;
  pr::apply_lettering(app, ids.text, edit());
  EXPECT_EQ(marks(), false);
  EXPECT_EQ(app.front.picked_letter, 1u);
  EXPECT_TRUE(commands.empty());
}

// Adjustments refer to letters by position, so inserting a letter has to renumber those after it.
// From "ABC" to "AxBC" the A stays at 0 and the C goes from 2 to 3.
TEST_F(LetteringApply, ANewTextCarriesTheSharedLettersAdjustmentsAndDropsThePick) {
  lettering().text = "ABC";
  // The second entry has a zero dx and must be carried over all the same.
  lettering().glyphs = {adjust(0, 1.0), adjust(2, 0.0)};
  app.front.picked_letter = 2;
  pr::LetteringEdit e = edit();
  e.lettering.text = "AxBC";
  pr::apply_lettering(app, ids.text, e);
  EXPECT_EQ(lettering().text, "AxBC");
  ASSERT_EQ(lettering().glyphs.size(), 2u);
  EXPECT_EQ(lettering().glyphs[0].index, 0u);
  EXPECT_EQ(lettering().glyphs[1].index, 3u);  // the C moved one letter on
  // The pick is a position too: 2 was the C in the old text and would be the B in the new one.
  EXPECT_FALSE(app.front.picked_letter);
  EXPECT_EQ(marks(), true);
}

// The small-text setting lives in the object's params and not in the lettering, so the edit
// carries it as a separate member that needs its own comparison and write.
TEST_F(LetteringApply, ASmallTextPickIsWrittenToTheParams) {
  pr::LetteringEdit e = edit();
  e.small_text = SmallText::On;
  pr::apply_lettering(app, ids.text, e);
  EXPECT_EQ(object(ids.text).params.small_text, SmallText::On);
  EXPECT_EQ(marks(), true);
}

// The first block asks for tatami alone. The second sets both requests, and only the small-text
// style may be left at the end: satin fill with that preset's params.
TEST_F(LetteringApply, PresetRequestsApplyTheirSavedStyleSmallTextFirst) {
  {
    pr::LetteringEdit e = edit();
    e.tatami_request = true;
    pr::apply_lettering(app, ids.text, e);
    EXPECT_EQ(object(ids.text).style, Style::Tatami);
    EXPECT_EQ(marks(), true);
  }
  // Without this the mark of the first block would satisfy the check in the second.
  clear_marks();
  {
    pr::LetteringEdit e = edit();
    e.small_text_request = true;
    e.tatami_request = true;
    pr::apply_lettering(app, ids.text, e);
    EXPECT_EQ(object(ids.text).style, Style::SatinFill);
    // Ties the small-text request to the first built-in style, so reordering that list breaks this
    // test.
    EXPECT_EQ(object(ids.text).params, tavelo::production::builtin_styles()[0].params);
    EXPECT_EQ(marks(), true);
  }
  EXPECT_TRUE(toasts().empty());
}

TEST_F(LetteringApply, PersonalizeRunsItsCommand) {
  pr::LetteringEdit e = edit();
  e.personalize_request = true;
  pr::apply_lettering(app, ids.text, e);
  // The whole list is compared, so running the command twice would fail as well.
  EXPECT_EQ(commands, std::vector<std::string>{"design.personalize"});
}

TEST_F(LetteringApply, AnObjectThatIsNoLetteringIsLeftAlone) {
  // The copy holds a changed text, so the check for unchanged copies cannot hide a write to the
  // wrong object.
  pr::LetteringEdit e = edit();
  e.lettering.text = "Other";
  // The two ways to miss: an object whose shape is no lettering, and an id that no object has.
  // Both must be caught before the shape is read as a text.
  pr::apply_lettering(app, ids.holed, e);
  pr::apply_lettering(app, ObjectId{9999}, e);
  EXPECT_EQ(marks(), false);
}

// ---- the folder request ----

class LetteringFolder : public LetteringApply {
 public:
  // Raises the request the way the card does, through apply_lettering with otherwise unchanged
  // copies.
  void request() {
    pr::LetteringEdit e = edit();
    e.font_folder_request = true;
    pr::apply_lettering(app, ids.text, e);
  }
  // Plays one whole request. The host's answer is queued first, the request opens the panel, the
  // poll hands the answer over and settle finishes the reading. An empty folder argument stands
  // for a cancel.
  void answer(std::optional<fs::path> folder) {
    if (folder) {
      host.panel_answers.push_back({panel::Status::Chosen, {*folder}});
    } else {
      host.panel_answers.push_back({panel::Status::Cancelled, {}});
    }
    const std::size_t before = host.panels_opened.size();
    request();
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(host.panels_opened.size(), before + 1);
    EXPECT_EQ(host.panels_opened.back().kind, panel::Kind::Folder);
    EXPECT_EQ(host.panels_opened.back().title, "Folder with letter files named U+0041.dst and a font.json");
    poll_panels(app, host);
    settle();
  }
  // The folder is read on a job; the frames' poll finishes it once read.
  void settle() {
    // Waiting comes first so that the poll finds the reading finished. The other way round, the
    // result could still be pending when the test looks at it.
    font_folders(app).wait();
    poll_jobs(app, host);
    EXPECT_FALSE(font_folders(app).loading());
  }
};

TEST_F(LetteringFolder, AFontFolderBecomesTheLetteringsFontAndJoinsTheLibrary) {
  const fs::path folder = scratch / "Script Folder";
  write_font_folder(folder, "Script");
  answer(folder);
  // The lettering stores the path behind the "stitched:" prefix, while the library lists the bare
  // path.
  EXPECT_EQ(lettering().font, "stitched:" + folder.string());
  EXPECT_EQ(app.library.stitch_fonts, std::vector<std::string>{folder.string()});
  EXPECT_EQ(toasts(), (std::vector<std::pair<std::string, bool>>{{"Added Script (1 letter)", false}}));
  EXPECT_EQ(marks(), true);
  // Nothing cached before the font changed may stay with the object.
  EXPECT_EQ(object(ids.text).cached_blocks, nullptr);
  // Known at once to the card: no second read of the folder.
  EXPECT_EQ(font_folders(app).state(folder.string()), pr::FontFolders::State::Loaded);

  // The same folder again is not listed twice.
  answer(folder);
  EXPECT_EQ(app.library.stitch_fonts.size(), 1u);
}

TEST_F(LetteringFolder, ACancelOrABadFolderChangesNothing) {
  answer(std::nullopt);
  EXPECT_TRUE(toasts().empty());
  const fs::path empty = scratch / "empty";
  fs::create_directories(empty);
  answer(empty);
  ASSERT_EQ(toasts().size(), 1u);
  // The second half of a toast is true for a failure and false for a success such as "Added
  // Script".
  EXPECT_TRUE(toasts()[0].second);
  // Only the opening is fixed here; the reason that follows comes from the failed reading.
  EXPECT_TRUE(toasts()[0].first.starts_with("That folder isn't a predigitized font: ")) << toasts()[0].first;
  EXPECT_FALSE(lettering().font);
  EXPECT_TRUE(app.library.stitch_fonts.empty());
  EXPECT_EQ(marks(), false);
}

TEST_F(LetteringFolder, AFolderWhoseNameIsNotUtf8IsRefused) {
  // The byte 0xFF never occurs in valid UTF-8, though Linux file systems usually accept it in a
  // name.
  const fs::path folder = scratch / std::string("bad\xff name");
  // The folder holds the same files as a good font, so only its name can be the cause of the
  // refusal.
  write_font_folder(folder, "Bad");
  answer(folder);
  ASSERT_EQ(toasts().size(), 1u);
  EXPECT_TRUE(toasts()[0].second);
  EXPECT_EQ(toasts()[0].first, "That folder's name isn't valid UTF-8, so Tavelo can't keep it as a font folder.");
  EXPECT_TRUE(app.library.stitch_fonts.empty());
  EXPECT_FALSE(lettering().font);
}

TEST_F(LetteringFolder, TheAnswerFindsTheObjectByIdNotTheFrameThatAsked) {
  const fs::path folder = scratch / "Script";
  write_font_folder(folder, "Script");
  host.panel_answers.push_back({panel::Status::Chosen, {folder}});
  // Called directly instead of through answer, which would poll and settle at once and leave no
  // moment to change the text in between.
  request();
  // Frames pass while the panel is open: the person edits the text meanwhile.
  lettering().text = "Later";
  poll_panels(app, host);
  // The answer only starts the reading: nothing is written before the job ends.
  EXPECT_FALSE(lettering().font);
  EXPECT_TRUE(app.library.stitch_fonts.empty());
  // A second edit, made while the folder is being read. Finishing the job must set the font on the
  // lettering as it is by then, not write back a copy taken at the request.
  lettering().text = "Later still";
  settle();
  EXPECT_EQ(lettering().text, "Later still");
  EXPECT_EQ(lettering().font, "stitched:" + folder.string());

  // An object deleted while the folder is read: the folder still joins the library,
  // nothing else breaks.
  host.panel_answers.push_back({panel::Status::Chosen, {scratch / "Second"}});
  write_font_folder(scratch / "Second", "Second");
  request();
  poll_panels(app, host);
  // From here the id kept by the running job finds no object.
  std::erase_if(app.front.design.objects, [&](const auto& o) { return o.id == ids.text; });
  settle();
  // Counts "Script" from the first half and "Second".
  EXPECT_EQ(app.library.stitch_fonts.size(), 2u);
}

TEST_F(LetteringFolder, AScriptsAnswerStandsInForThePanel) {
  const fs::path folder = scratch / "Scripted";
  write_font_folder(folder, "Scripted");
  // The script's state is reached through free functions and lies outside the fixture's app, so
  // start_running needs its end_running or it could reach into later tests.
  zorl::workflow::start_running();
  zorl::workflow::queue_answer(folder);
  request();
  // An empty answer counts as a cancel, so the second request adds no second toast.
  zorl::workflow::queue_answer(std::nullopt);
  request();  // cancelled by the script: nothing more happens
  zorl::workflow::end_running();
  // The scripted answer replaces only the panel; the folder is still read on a job that has to be
  // finished.
  settle();
  EXPECT_TRUE(host.panels_opened.empty());
  EXPECT_EQ(lettering().font, "stitched:" + folder.string());
  EXPECT_EQ(toasts(), (std::vector<std::pair<std::string, bool>>{{"Added Scripted (1 letter)", false}}));
}

// ---- stitch-font folders on worker threads ----

TEST(LetteringFolders, AFolderLoadsOffTheFrameAndAFailureWaitsForANewList) {
  // Atomic because the reader below runs on worker threads. It is declared before the folders, so
  // it outlives them.
  std::atomic<int> reads = 0;
  // This reader replaces the one that goes to disk: "/good" gives a font, and other paths fail
  // with a message that can be checked.
  pr::FontFolders folders([&](const fs::path& folder, std::span<const std::string>) -> tavelo::Result<StitchFont> {
    ++reads;
    if (folder == "/good") return script_font();
    return tavelo::fail_with("no font.json in " + folder.string());
  });
  const std::vector<std::string> list{"/good", "/bad"};
  folders.offer(list);
  EXPECT_EQ(folders.font("/good"), nullptr);  // asked: the job starts, nothing yet
  EXPECT_EQ(folders.state("/good"), pr::FontFolders::State::Loading);
  EXPECT_EQ(folders.font("/bad"), nullptr);
  folders.wait();
  EXPECT_FALSE(folders.loading());
  ASSERT_NE(folders.font("/good"), nullptr);
  EXPECT_EQ(folders.font("/good")->name, "Script");
  EXPECT_EQ(folders.font("/bad"), nullptr);
  EXPECT_EQ(folders.error("/bad"), "no font.json in /bad");
  // One read for each folder, although font was called several times for both.
  EXPECT_EQ(reads.load(), 2);

  folders.offer(list);
  EXPECT_EQ(folders.font("/bad"), nullptr);
  folders.wait();
  EXPECT_EQ(reads.load(), 2) << "a failure is remembered while the list stays";
  // Offering a different list forgets the failure of "/bad", so asking for its font again starts
  // the third read. "/good" keeps its loaded font and adds no read.
  folders.offer(std::vector<std::string>{"/good"});
  EXPECT_EQ(folders.state("/bad"), std::nullopt);
  EXPECT_EQ(folders.font("/bad"), nullptr);
  folders.wait();
  EXPECT_EQ(reads.load(), 3) << "a new list tries the failed folder again";
  EXPECT_EQ(folders.state("/good"), pr::FontFolders::State::Loaded);
}

TEST(LetteringFolders, AMissingFolderFallsBackOnTheShippedOneOfTheSameName) {
  test_support::Scratch scratch;
  const fs::path shipped = scratch / "shipped" / "Script";
  write_font_folder(shipped, "Shipped script");
  const std::vector<std::string> ship{shipped.string()};
  // The given path does not exist, so the last part of it, "Script", is looked up among the
  // shipped folders. The match is on the folder's name; the name inside font.json is "Shipped
  // script" and plays no part.
  const auto found = pr::load_folder(scratch / "moved" / "Script", ship);
  ASSERT_TRUE(found) << found.error().message;
  EXPECT_EQ(found->name, "Shipped script");
  // No shipped folder is called "Other", so the load fails.
  EXPECT_FALSE(pr::load_folder(scratch / "moved" / "Other", ship));
}

TEST_F(LetteringApply, FontFactsNameTheStitchFontAndItsLicence) {
  const fs::path good = scratch / "Good";
  write_font_folder(good, "Good font");
  const std::string stitched = "stitched:" + good.string();
  // This call also starts the reading that the next line waits for.
  EXPECT_EQ(pr::font_facts(app, stitched), pr::FontFacts{}) << "nothing while the folder loads";
  font_folders(app).wait();
  EXPECT_EQ(pr::font_facts(app, stitched), (pr::FontFacts{"Good font", "Good font: no licence given in font.json"}));
  // Enters a font under a path directly, so no such folder has to exist on disk.
  font_folders(app).put("/licensed", script_font("OFL"));
  EXPECT_EQ(pr::font_facts(app, "stitched:/licensed"), (pr::FontFacts{"Script", "Script: OFL"}));

  const std::string missing = "stitched:" + (scratch / "Missing").string();
  (void)pr::font_facts(app, missing);
  font_folders(app).wait();
  EXPECT_EQ(pr::font_facts(app, missing), (pr::FontFacts{std::nullopt, "This predigitized font folder couldn't be read."}));
  // Facts exist only for stitch fonts; no font at all and an outline file both give empty ones.
  EXPECT_EQ(pr::font_facts(app, std::nullopt), pr::FontFacts{});
  EXPECT_EQ(pr::font_facts(app, "/fonts/Sans.ttf"), pr::FontFacts{});
}

TEST_F(LetteringApply, OfferedFoldersShowTheFolderNameUntilTheFontLoads) {
  const fs::path good = scratch / "Good";
  write_font_folder(good, "Good font");
  // This folder is never created, so its font cannot load and its row keeps the folder name even
  // after the wait.
  app.shipped_fonts = {(scratch / "Absent").string()};
  app.library.stitch_fonts = {good.string()};
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  // The shipped folders come before the library's. Listing them also starts the reading, which is
  // why waiting alone is enough for the second check to see the font's name.
  EXPECT_EQ(pr::offered_folders(app), (Pairs{{"Absent", app.shipped_fonts[0]}, {"Good", good.string()}}));
  font_folders(app).wait();
  EXPECT_EQ(pr::offered_folders(app), (Pairs{{"Absent", app.shipped_fonts[0]}, {"Good font", good.string()}}));
}

}  // namespace
}  // namespace props_test
