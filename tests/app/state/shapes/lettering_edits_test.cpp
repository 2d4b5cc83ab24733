// Kerning the picked letter, stepping the pick through the letters, and the baseline
// handles and first-line length the canvas's lettering drags work from.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/state/commands/command_table.hpp"
#include "app/state/canvas/glyph_boxes.hpp"
#include "app/state/shapes/shape_edits.hpp"
#include "app/state/state_support.hpp"
#include "design/object.hpp"
#include "app/state/commands/key_dispatch.hpp"

namespace {

using namespace tavelo;
using namespace tavelo::app;
using canvas::GlyphAnchor;
using canvas::GlyphBox;
using geom::Pt;
using production::Units;

// Shared setup for the lettering tests. It starts in the Points tool because kern_picked refuses
// to work in any other, so a test that needs a different tool has to set it itself. The helpers
// add a lettering to the app's own design and read it back from there, which lets a test check
// what an edit left in the document.
class LetteringEdits : public state_test::StateTest, public ::testing::Test {
 public:
  LetteringEdits() { app.tool = Tool::Points; }

  ObjectId text(std::string words, Pt at = {0, 0}) {
    return add(design::Text{design::Lettering::make(std::move(words), at, 10.0)}, design::params::Style::SatinFill);
  }
  // Returns a reference into the live design, so writing through it changes the document directly,
  // with no edit function involved. The id must name an existing Text object: a missing one would
  // be dereferenced as null, and std::get throws for another shape.
  design::Lettering& lettering(ObjectId id) {
    return std::get<design::Text>(app.front.design.get(id)->shape).lettering();
  }
  // The placeholder for silence matches no expected sentence, so a missing message fails as a
  // readable string comparison and not as an access to an empty optional.
  std::string said() const { return app.said ? app.said->first : std::string("<nothing>"); }
};

// ---- kerning ----

TEST_F(LetteringEdits, KerningAddsAnEntryAndDropsItWhenBackToNothing) {
  struct Case {
    const char* what;
    Units units;
    std::optional<design::GlyphAdjust> before;  // the letter's entry before the steps
    std::vector<double> steps;
    std::optional<double> kern;  // the entry's kern after them; none: no entry
    const char* sentence;
  };
  // An entry with a second adjustment besides the kern. It has to survive when the kern returns to
  // zero, because dropping it would also lose the dy.
  design::GlyphAdjust lowered;
  lowered.index = 1;
  lowered.dy = 1.0;
  design::GlyphAdjust lowered_kerned = lowered;
  lowered_kerned.kern = 0.3;
  // The sentence gives the running total, not the last step: 0.5 + 0.5 − 0.1 is announced as +0.9.
  // Steps and stored kerns stay in millimetres whatever the display unit, so 0.5 mm reads as 0.5 /
  // 25.4 ≈ +0.02 in and −1.0 mm as −0.04 in.
  const std::vector<Case> cases{
      {"one step looser", Units::Millimetres, std::nullopt, {0.1}, 0.1, "Kern +0.1 mm"},
      {"looser and back", Units::Millimetres, std::nullopt, {0.1, 0.1, -0.1, -0.1}, std::nullopt, "Kern +0.0 mm"},
      {"tighter brings its own minus", Units::Millimetres, std::nullopt, {-0.1}, -0.1, "Kern -0.1 mm"},
      {"far steps", Units::Millimetres, std::nullopt, {0.5, 0.5, -0.1}, 0.9, "Kern +0.9 mm"},
      {"inches, two decimals", Units::Inches, std::nullopt, {0.5}, 0.5, "Kern +0.02 in"},
      {"inches, tighter", Units::Inches, std::nullopt, {-0.5, -0.5}, -1.0, "Kern -0.04 in"},
      {"another adjustment keeps the entry", Units::Millimetres, lowered, {0.1, -0.1}, 0.0, "Kern +0.0 mm"},
      // 0.3 − 0.1 − 0.2 leaves −3e-17: as untouched as 0, so no minus for it.
      {"a rounding crumb is no minus", Units::Millimetres, lowered_kerned, {-0.1, -0.2}, 0.0, "Kern +0.0 mm"},
  };
  // Every case adds a lettering of its own, so no kern carries over from the case before.
  for (const Case& c : cases) {
    const ObjectId id = text("ABC");
    app.front.selection = {id};
    app.front.picked_letter = 1;
    app.library.units = c.units;
    if (c.before) lettering(id).glyphs.push_back(*c.before);
    lettering(id).glyphs.push_back({2, 0, 0, 1, 0, 1, 3.0, {}});  // another letter's entry is left alone
    for (const double step : c.steps) {
      // Plant a non-null block cache before every step. Without it the check that kerning throws
      // the cache away would hold even if nothing had been cleared.
      app.front.design.get(id)->cached_blocks = std::make_shared<const std::vector<Block>>();
      clear_marks();
      // Forgetting the message before each step means the sentence compared at the end can only
      // come from the last one.
      app.said.reset();
      ASSERT_TRUE(kern_picked(app, step)) << c.what;
      EXPECT_FALSE(app.front.design.get(id)->cached_blocks) << c.what << ": the stitches are made again";
      EXPECT_TRUE(app.front.history.changed && app.front.edited && app.front.replan) << c.what;
    }
    const design::GlyphAdjust* entry = design::adjust_for(lettering(id).glyphs, 1);
    EXPECT_EQ(entry != nullptr, c.kern.has_value()) << c.what;
    // The presence check above does not stop the test when it fails, so both sides are tested
    // again before they are dereferenced.
    if (entry != nullptr && c.kern) {
      EXPECT_NEAR(entry->kern, *c.kern, 1e-9) << c.what;
      if (c.before) {
        EXPECT_EQ(entry->dy, 1.0) << c.what;
      }
    }
    ASSERT_NE(design::adjust_for(lettering(id).glyphs, 2), nullptr) << c.what;
    EXPECT_EQ(design::adjust_for(lettering(id).glyphs, 2)->kern, 3.0) << c.what;
    EXPECT_EQ(said(), c.sentence) << c.what;
  }
}

// Each case breaks one precondition and leaves the others met. The same word is used throughout,
// so a kern that slipped through in one case would also show up in those after it.
TEST_F(LetteringEdits, KerningNeedsThePointsToolAPickedLetterAndALetteringFirst) {
  const ObjectId word = text("AB");
  const ObjectId square = add(state_test::square(40, 0, 10));
  struct Case {
    const char* what;
    Tool tool;
    std::vector<ObjectId> selection;
    std::optional<std::size_t> letter;
  };
  // The first selected object decides. A lettering further down the selection is not searched for,
  // even when the first id is a square or names nothing in the design.
  const std::vector<Case> cases{
      {"the Select tool", Tool::Select, {word}, 1},
      {"the Width tool", Tool::Width, {word}, 1},
      {"no letter picked", Tool::Points, {word}, std::nullopt},
      {"nothing selected", Tool::Points, {}, 1},
      {"a square first", Tool::Points, {square, word}, 1},
      {"a vanished object first", Tool::Points, {ObjectId{999}, word}, 1},
  };
  for (const Case& c : cases) {
    app.tool = c.tool;
    app.front.selection = c.selection;
    app.front.picked_letter = c.letter;
    clear_marks();
    app.said.reset();
    EXPECT_FALSE(kern_picked(app, 0.1)) << c.what;
    EXPECT_TRUE(lettering(word).glyphs.empty()) << c.what;
    EXPECT_FALSE(app.front.history.changed || app.front.edited || app.front.replan) << c.what;
    // A refused kern_picked call is silent as well as harmless: it returns false and leaves
    // reporting to its caller.
    EXPECT_FALSE(app.said) << c.what;
  }
  // With the lettering first, a second selected object does not stop it.
  app.tool = Tool::Points;
  app.front.selection = {word, square};
  app.front.picked_letter = 0;
  EXPECT_TRUE(kern_picked(app, 0.1));
  // One entry, for the picked letter 0. The refused calls above left none behind.
  EXPECT_EQ(lettering(word).glyphs.size(), 1u);
}

TEST_F(LetteringEdits, TheKernCommandsStepThePickedLetter) {
  commands::attach(app);
  const ObjectId id = text("AB");
  app.front.selection = {id};
  app.front.picked_letter = 1;
  struct Case {
    const char* command;
    double kern;  // the total after it
  };
  // The totals build on each other, so the order matters: 0 + 0.5 = 0.5, + 0.1 = 0.6, − 0.1 = 0.5,
  // − 0.5 = 0. The far commands step by 0.5 mm and the plain ones by 0.1 mm.
  for (const Case c : {Case{"text.kern.looser_far", 0.5}, Case{"text.kern.looser", 0.6}, Case{"text.kern.tighter", 0.5},
                       Case{"text.kern.tighter_far", 0.0}}) {
    app.run_command(app, c.command);
    EXPECT_TRUE(app.toasts.empty()) << c.command;
    const design::GlyphAdjust* entry = design::adjust_for(lettering(id).glyphs, 1);
    // A missing entry counts as a kern of 0, which is what the last step leaves once it has
    // dropped the entry.
    EXPECT_NEAR(entry != nullptr ? entry->kern : 0.0, c.kern, 1e-9) << c.command;
  }
  EXPECT_TRUE(lettering(id).glyphs.empty());
  // Outside the Points tool the command is refused and the letter keeps its place.
  app.tool = Tool::Select;
  app.run_command(app, "text.kern.looser");
  EXPECT_TRUE(lettering(id).glyphs.empty());
  // No toast was raised by the four accepted commands, so this one belongs to the refusal. Through
  // a command the user is told, unlike with a direct kern_picked call.
  EXPECT_FALSE(app.toasts.empty());
}

// ---- stepping ----

TEST_F(LetteringEdits, SteppingWalksTheLettersWithoutWrapping) {
  // "é" is one character of two bytes; the blank has no letter.
  const ObjectId id = text("A\xc3\xa9 B");
  struct Case {
    const char* what;
    Tool tool;
    std::optional<std::size_t> picked;
    int step;
    bool moved;
    std::optional<std::size_t> after;
  };
  // Picks are character indices, not byte offsets: A is 0, é is 1, the blank is 2 and B is 3. With
  // no pick, or one that matches no letter, a forward step starts at 0 and a backward one at 3. At
  // either end the step returns false and keeps the pick.
  const std::vector<Case> cases{
      {"first step forward", Tool::Points, std::nullopt, 1, true, 0},
      {"first step backward", Tool::Points, std::nullopt, -1, true, 3},
      {"on", Tool::Points, 0, 1, true, 1},
      {"over the blank", Tool::Points, 1, 1, true, 3},
      {"back over the blank", Tool::Points, 3, -1, true, 1},
      {"forward from the last", Tool::Points, 3, 1, false, 3},
      {"backward from the first", Tool::Points, 0, -1, false, 0},
      {"the blank is not a letter: start over", Tool::Points, 2, 1, true, 0},
      {"a pick past the text: start from the end", Tool::Points, 40, -1, true, 3},
      {"outside the Points tool too", Tool::Select, 0, 1, true, 1},
  };
  for (const Case& c : cases) {
    app.tool = c.tool;
    app.front.selection = {id};
    app.front.picked_letter = c.picked;
    refresh_glyph_boxes(app);
    EXPECT_EQ(step_letters(app, c.step), c.moved) << c.what;
    EXPECT_EQ(app.front.picked_letter, c.after) << c.what;
  }
}

TEST_F(LetteringEdits, SteppingNeedsALetteringWithLettersFirst) {
  const ObjectId square = add(state_test::square(40, 0, 10));
  const ObjectId blank = text(" \n ");
  const ObjectId word = text("AB");
  // The first entry spells out its type because the compiler cannot deduce one from the bare
  // braces after it. Except for the empty selection, each list has a usable word in second place,
  // which must not be picked up. The blank lettering is of the right type but has no letter to
  // step to.
  for (const std::vector<ObjectId>& selection :
       {std::vector<ObjectId>{}, {square, word}, {blank, word}, {ObjectId{999}, word}}) {
    app.front.selection = selection;
    app.front.picked_letter.reset();
    EXPECT_FALSE(step_letters(app, 1)) << selection.size();
    EXPECT_FALSE(app.front.picked_letter) << selection.size();
  }
}

TEST_F(LetteringEdits, TabStepsLettersOutsideTheWidthTool) {
  const ObjectId id = text("AB");
  app.front.selection = {id};
  // Stepping backward from no pick lands on the last letter, index 1. A direction lost on the way
  // from the key would give 0 instead.
  for (const Tool tool : {Tool::Points, Tool::Select}) {
    app.tool = tool;
    app.front.picked_letter.reset();
    EXPECT_TRUE(step_key(app, -1));
    EXPECT_EQ(app.front.picked_letter, 1u);
  }
  app.tool = Tool::Width;
  app.front.picked_letter.reset();
  EXPECT_FALSE(step_key(app, 1));
  EXPECT_FALSE(app.front.picked_letter) << "the Width tool steps width stops, and a lettering has none";
}

// ---- baseline handles ----

GlyphBox box_at(Pt baseline, std::size_t index, std::size_t line, Pt direction = {1, 0}) {
  // The box extends 2 mm right of and below the baseline point, so a handle measured from the
  // box's edge would differ from one measured from the baseline. In the turned case the middle
  // letter's baseline is at x = 2 while its box reaches 4, and the expected curve handle uses the
  // 2.
  return GlyphBox{geom::BBox{baseline, baseline + Pt{2, 2}}, direction, baseline, index, line};
}

TEST(BaselineHandles, FromTheFirstLineOnly) {
  // The middle letter stands 2 mm above the chord (y down) and another 2 mm below it; the
  // second line's letters stand far off either way and must not count.
  const std::vector<GlyphBox> over{box_at({0, 0}, 0, 0),   box_at({5, -2}, 1, 0), box_at({10, 0}, 2, 0, {0.6, 0.8}),
                                   box_at({3, -40}, 4, 1), box_at({3, 40}, 5, 1), box_at({30, 0}, 6, 1)};
  const std::vector<GlyphBox> under{box_at({0, 0}, 0, 0), box_at({5, 2}, 1, 0), box_at({10, 0}, 2, 0, {0.6, 0.8}),
                                    box_at({3, -40}, 4, 1), box_at({3, 40}, 5, 1)};
  // The same, turned 90° about the origin: (x, y) → (−y, x).
  const std::vector<GlyphBox> over_turned{box_at({0, 0}, 0, 0, {0, 1}), box_at({2, 5}, 1, 0, {0, 1}),
                                          box_at({0, 10}, 2, 0, {-0.8, 0.6}), box_at({40, 3}, 4, 1)};
  struct Case {
    const char* what;
    design::Baseline baseline;
    double rotation;
    const std::vector<GlyphBox>& boxes;
    Pt tilt, curve, middle, normal;
  };
  // The tilt handle lies 8 mm past the last first-line letter along that letter's direction: (10,
  // 0) + 8 · (0.6, 0.8) = (14.8, 6.4). The curve handle lies 13 mm up the normal from the chord's
  // middle. Only an outside arc with a letter above the chord pushes it further, here by 2 mm from
  // y = −13 to −15; letters below never pull it closer.
  const std::vector<Case> cases{
      {"straight: no bulge", design::StraightBaseline{}, 0, over, {14.8, 6.4}, {5, -13}, {5, 0}, {0, -1}},
      {"outside: the highest letter", design::ArcBaseline{30, false}, 0, over, {14.8, 6.4}, {5, -15}, {5, 0}, {0, -1}},
      {"outside with the letters below", design::ArcBaseline{30, false}, 0, under, {14.8, 6.4}, {5, -13}, {5, 0}, {0, -1}},
      {"inside: the lowest letter, never below the rest",
       design::ArcBaseline{30, true},
       0,
       under,
       {14.8, 6.4},
       {5, -13},
       {5, 0},
       {0, -1}},
      {"inside with a letter above", design::ArcBaseline{30, true}, 0, over, {14.8, 6.4}, {5, -13}, {5, 0}, {0, -1}},
      {"outside, turned 90°", design::ArcBaseline{30, false}, 90, over_turned, {-6.4, 14.8}, {15, 5}, {0, 5}, {1, 0}},
  };
  for (const Case& c : cases) {
    // The boxes are made by hand, so the lettering is here to supply the baseline and the
    // rotation. Its text agrees with the box indices: the line break is character 3 and the second
    // line starts at 4.
    design::Lettering l = design::Lettering::make("ABC\nDEF", {0, 0}, 10.0);
    l.baseline = c.baseline;
    l.rotation = c.rotation;
    const auto h = canvas::baseline_handles(c.boxes, l);
    ASSERT_TRUE(h) << c.what;
    const auto near = [&](Pt got, Pt want, const char* field) {
      EXPECT_NEAR(got.x, want.x, 1e-9) << c.what << ": " << field;
      EXPECT_NEAR(got.y, want.y, 1e-9) << c.what << ": " << field;
    };
    near(h->tilt, c.tilt, "tilt");
    near(h->curve, c.curve, "curve");
    near(h->middle, c.middle, "middle");
    near(h->normal, c.normal, "normal");
  }
  design::Lettering l = design::Lettering::make("\nAB", {0, 0}, 10.0);
  EXPECT_FALSE(canvas::baseline_handles(std::vector<GlyphBox>{box_at({0, 15}, 1, 1)}, l)) << "no first-line letter";
  EXPECT_FALSE(canvas::baseline_handles(std::vector<GlyphBox>{}, l));
}

// Laid out by the font engine and turned 90°: the normal follows the rotation, not the
// letters, and the arc's letters bulge up the normal (outside) or down it (inside).
TEST_F(LetteringEdits, HandlesOfLaidOutArcsTurnedAQuarter) {
  struct Case {
    const char* what;
    design::Baseline baseline;
    int bulge_sign;  // of the farthest first-line letter off the chord along the normal
  };
  const std::vector<Case> cases{
      {"straight", design::StraightBaseline{}, 0},
      {"outside", design::ArcBaseline{25, false}, 1},
      {"inside", design::ArcBaseline{25, true}, -1},
  };
  for (const Case& c : cases) {
    const ObjectId id = text("ABCDEFG\nHIJKLMNOPQRS", {20, 30});
    lettering(id).baseline = c.baseline;
    lettering(id).rotation = 90.0;
    app.front.selection = {id};
    refresh_glyph_boxes(app);
    const auto h = baseline_handles(app);
    ASSERT_TRUE(h) << c.what;
    // Unturned, the normal is (0, −1), up the screen. The quarter turn (x, y) → (−y, x) makes it
    // (1, 0), so the curve handle moves off the middle in x alone.
    EXPECT_NEAR(h->normal.x, 1.0, 1e-12) << c.what;
    EXPECT_NEAR(h->normal.y, 0.0, 1e-12) << c.what;
    const GlyphBox* first = nullptr;
    const GlyphBox* last = nullptr;
    double highest = -1e9;
    double lowest = 1e9;
    for (const GlyphBox& b : glyph_boxes(app)) {
      if (b.line != 0) continue;
      if (first == nullptr) first = &b;
      last = &b;
      // Signed distance of the letter's baseline from the chord's middle, measured along the
      // normal: positive on the side the curve handle is on.
      const double o = geom::dot(b.baseline - h->middle, h->normal);
      highest = std::fmax(highest, o);
      lowest = std::fmin(lowest, o);
    }
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->index, 6u) << c.what << ": the second line is longer but not the first";
    // Require a real bulge of more than 1 mm. An arc laid out nearly flat would otherwise meet the
    // handle formula without testing it.
    if (c.bulge_sign > 0) {
      EXPECT_GT(highest, 1.0) << c.what;
    } else if (c.bulge_sign < 0) {
      EXPECT_LT(lowest, -1.0) << c.what;
    }
    // Only an outside bulge pushes the curve handle outward. For an inside arc the letters drop
    // away from it, so the distance stays at 13 mm from the chord.
    const double bulge = c.bulge_sign > 0 ? highest : 0.0;
    EXPECT_NEAR(h->middle.x, (first->baseline.x + last->baseline.x) / 2, 1e-9) << c.what;
    EXPECT_NEAR(h->middle.y, (first->baseline.y + last->baseline.y) / 2, 1e-9) << c.what;
    EXPECT_NEAR(h->curve.x, h->middle.x + bulge + 13.0, 1e-9) << c.what;
    EXPECT_NEAR(h->curve.y, h->middle.y, 1e-9) << c.what;
    EXPECT_NEAR(h->tilt.x, last->baseline.x + 8.0 * last->direction.x, 1e-9) << c.what;
    EXPECT_NEAR(h->tilt.y, last->baseline.y + 8.0 * last->direction.y, 1e-9) << c.what;
  }
  const ObjectId late = text("\nABC");
  app.front.selection = {late};
  refresh_glyph_boxes(app);
  // Make sure boxes exist first, so the missing handles are due to the letters' line and not to an
  // empty layout.
  ASSERT_FALSE(glyph_boxes(app).empty());
  EXPECT_FALSE(baseline_handles(app)) << "letters only on the second line";
}

// ---- first-line length ----

TEST(LineLength, BetweenTheFirstAndLastAnchorsBelowTheCount) {
  // Each anchor is a character index and a point. Indices 2 and 4 are absent, as for characters
  // with no letter, so the count has to be compared with the index and not with the position in
  // the list.
  const std::vector<GlyphAnchor> anchors{{0, {1, 0}}, {1, {4, 0}}, {3, {9, 0}}, {5, {0, 15}}, {6, {30, 15}}};
  struct Case {
    std::size_t count;
    double length;
  };
  // The count is an exclusive limit on the index. With 5, indices 0, 1 and 3 qualify and give 9 −
  // 1 = 8; with 3, only 0 and 1 do, giving 4 − 1 = 3. A single anchor or none has length 0.
  for (const Case c : {Case{99, std::hypot(29.0, 15.0)}, Case{5, 8}, Case{3, 3}, Case{1, 0}, Case{0, 0}}) {
    EXPECT_NEAR(canvas::line_length(anchors, c.count), c.length, 1e-12) << c.count;
  }
  // Counts characters up to the first line break, blanks included: A, é, blank and B make 4,
  // although they take five bytes.
  EXPECT_EQ(canvas::first_line_characters("A\xc3\xa9 B\nCD"), 4u);
  EXPECT_EQ(canvas::first_line_characters("\nAB"), 0u);
  EXPECT_EQ(canvas::first_line_characters("AB"), 2u);
  EXPECT_EQ(canvas::first_line_characters(""), 0u);
}

TEST_F(LetteringEdits, FirstLineLengthOnAStraightUnturnedCopy) {
  const double ab = first_line_length(app, design::Lettering::make("AB", {0, 0}, 10.0));
  // The cases below compare against this measured length, so it must be clearly above zero or they
  // could pass on a function that returns 0 for everything.
  ASSERT_GT(ab, 3.0);
  // Builds the lettering away from the origin, unlike the reference above, so each case also shows
  // that the position does not affect the length.
  const auto made = [](std::string words, auto change) {
    design::Lettering l = design::Lettering::make(std::move(words), {12, -7}, 10.0);
    change(l);
    return l;
  };
  const auto none = [](design::Lettering&) {};
  struct Case {
    const char* what;
    design::Lettering lettering;
    double length;
  };
  // The length runs from the first letter's anchor to the last one's, so a single letter gives 0.
  // Kern on letter 1 widens the gap before it and adds its full 2.5 mm, while rotation and arc
  // change nothing because the measuring is done on a straight, unturned copy.
  const std::vector<Case> cases{
      {"later lines do not count", made("AB\nCDEFGH", none), ab},
      {"turned and on an arc",
       made("AB",
            [](design::Lettering& l) {
              l.rotation = 37;
              l.baseline = design::ArcBaseline{12, true};
            }),
       ab},
      {"a kern lengthens it",
       made("AB",
            [](design::Lettering& l) {
              l.glyphs.push_back({1, 0, 0, 1, 0, 1, 2.5, {}});
            }),
       ab + 2.5},
      {"one letter", made("A\nBCD", none), 0.0},
      {"starting with a line break", made("\nABCD", none), 0.0},
      {"no text", made("", none), 0.0},
  };
  for (const Case& c : cases) EXPECT_NEAR(first_line_length(app, c.lettering), c.length, 1e-9) << c.what;
}

TEST_F(LetteringEdits, BendingTheLineDoesNotLayItOutAgain) {
  design::Lettering l = design::Lettering::make("ABCD", {0, 0}, 10.0);
  const double straight = first_line_length(app, l);
  // Read the counter after the first measurement, which may itself need a layout. From here on the
  // number must stand still.
  const std::size_t layouts = line_cache(app).layouts();
  // Every round has a new arc value and rotation, and the arc's flag alternates, so no round
  // repeats an earlier input. The counter can only stay put if neither baseline nor rotation makes
  // the cache lay the line out again, which keeps a bending drag from paying for a layout at each
  // move.
  for (int i = 1; i <= 5; ++i) {
    l.baseline = design::ArcBaseline{20.0 + i, i % 2 == 0};
    l.rotation = 10.0 * i;
    EXPECT_NEAR(first_line_length(app, l), straight, 1e-9);
  }
  EXPECT_EQ(line_cache(app).layouts(), layouts);
}

}  // namespace
