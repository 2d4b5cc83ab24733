// The stitch settings card's pure pieces: the row tables against the style defaults, the
// toggles of the gradient, blend and follow-curves rows, "Shuffle", the density steps
// and their table arithmetic, and the one-line summary in both units.
#include "app/state/properties/properties_settings.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/state/props_fixture.hpp"

namespace tavelo::app {
namespace properties {
namespace {

using design::params::AutoSpacing;
using design::params::Merrow;
using design::params::MerrowLook;
using design::params::SpacingRow;

// ---- the row tables ----

TEST(PropertiesSettings, NumberRowsShowTheStyleDefaultOfTheirField) {
  struct Case {
    Style style;
    std::string_view label;
    double shown;  // the default the row names and resets to
  };
  const Case cases[] = {
      {Style::Tatami, "Row spacing", 0.45},     {Style::Tatami, "Stitch length", 3.0},
      {Style::Tatami, "Pull compensation", 0.2}, {Style::Tatami, "Grow edges", 0.0},
      {Style::SatinFill, "Spacing", 0.4},       {Style::SatinFill, "Split stitches over", 6.5},
      {Style::Guided, "Row spacing", 0.45},     {Style::Guided, "Stitch length", 3.0},
      {Style::Contour, "Ring spacing", 0.6},    {Style::Contour, "Stitch length", 2.5},
      {Style::Motif, "Motif size", 4.0},        {Style::Motif, "Row spacing", 3.0},
      {Style::Motif, "Stitch length", 2.0},     {Style::Stipple, "Loop size", 2.0},
      {Style::Stipple, "Stitch length", 2.0},   {Style::Zigzag, "Width", 3.0},
      {Style::Zigzag, "Spacing", 0.8},          {Style::Zigzag, "Skip stitches under", 0.3},
      {Style::Run, "Stitch length", 2.5},       {Style::Bean, "Stitch length", 2.5},
  };
  for (const Case& c : cases) {
    const Params defaults = Params::for_style(c.style);
    // The pointer is used after the loop, so style_rows must hand out rows in lasting storage and
    // not in a temporary.
    const RowSpec* found = nullptr;
    for (const RowSpec& spec : style_rows(c.style)) {
      // The kind is checked along with the label, so a row of another kind under the same label
      // can't be taken for the number row.
      if (spec.kind == RowKind::Number && spec.label == c.label) found = &spec;
    }
    ASSERT_NE(found, nullptr) << c.label;
    // The arrow binds tighter than .*, so this reads the member of defaults that the row's field
    // points to. For the tatami's "Row spacing" that gives 0.45.
    EXPECT_DOUBLE_EQ(defaults.*found->field, c.shown) << c.label;
  }
  // The angle row is fetched by a call of its own, so the loop over style_rows above doesn't stand
  // in for this check.
  EXPECT_DOUBLE_EQ(Params::for_style(Style::Tatami).*angle_row().field, 45.0);
}

TEST(PropertiesSettings, EveryNumberRowFlagsItsOwnFieldAndSlidesWithinItsRange) {
  // The field each flag stands for; a row on any other field must have no flag.
  const std::vector<std::pair<double Params::*, bool Mixed::*>> flag_of{
      {&Params::spacing, &Mixed::spacing},     {&Params::angle, &Mixed::angle},
      {&Params::stitch_len, &Mixed::stitch_len}, {&Params::width, &Mixed::width},
      {&Params::pull_comp, &Mixed::pull_comp}, {&Params::overlap, &Mixed::overlap},
      {&Params::max_len, &Mixed::max_len},     {&Params::min_len, &Mixed::min_len},
      {&Params::motif_scale, &Mixed::motif_scale},
  };
  std::vector<const RowSpec*> rows{&angle_row()};
  for (Style style : design::params::all_styles) {
    for (const RowSpec& spec : style_rows(style)) rows.push_back(&spec);
  }
  for (const RowSpec* spec : rows) {
    if (spec->kind != RowKind::Number) continue;
    ASSERT_NE(spec->field, nullptr) << spec->label;
    // Stays null for a field that flag_of doesn't list. Whoever gives another field a flag has to
    // add the pair there too, or its row fails the comparison below.
    bool Mixed::* expected = nullptr;
    for (const auto& [field, flag] : flag_of) {
      if (field == spec->field) expected = flag;
    }
    EXPECT_EQ(spec->flag, expected) << spec->label;
    EXPECT_GT(spec->step, 0.0) << spec->label;
    // The three range checks together ask for allowed.low <= slider.low < slider.high <=
    // allowed.high. The slider may cover less than the allowed range, but it can't reach a value
    // outside it, and it can't be empty.
    EXPECT_LE(spec->allowed.low, spec->slider.low) << spec->label;
    EXPECT_LT(spec->slider.low, spec->slider.high) << spec->label;
    EXPECT_LE(spec->slider.high, spec->allowed.high) << spec->label;
  }
  // The rows that only switch or count never carry a flag.
  for (Style style : design::params::all_styles) {
    for (const RowSpec& spec : style_rows(style)) {
      // These four kinds may carry a flag. Number rows were compared above, and the flags of the
      // other three kinds aren't looked at here. A new kind counts as one without a flag until it
      // is added to this list.
      const bool flagged = spec.kind == RowKind::Number || spec.kind == RowKind::Density ||
                           spec.kind == RowKind::Direction || spec.kind == RowKind::Motif;
      if (!flagged) {
        EXPECT_EQ(spec.flag, nullptr) << spec.label;
      }
    }
  }
  // Satin gives no rows, so the loops above pass over it without checking anything.
  EXPECT_TRUE(style_rows(Style::Satin).empty());
}

TEST(PropertiesSettings, DirectionNotesAndGuideRows) {
  EXPECT_EQ(direction_note(DirectionMode::Outline), "The stitches follow the outline, so there's no direction to set.");
  EXPECT_EQ(direction_note(DirectionMode::Guide), "The rows follow the guide curve. Redraw or remove it to change them.");
  EXPECT_EQ(direction_note(DirectionMode::Column),
            "Satin stitches run across the column. Reshape its edges to turn them.");
  EXPECT_EQ(direction_note(DirectionMode::HandEdited), "Hand-edited stitches are sewn as they are.");
  // A mode without a note gives an empty string, not a sentence of its own.
  EXPECT_TRUE(direction_note(DirectionMode::Angle).empty());
  EXPECT_TRUE(direction_note(DirectionMode::Path).empty());

  struct Case {
    // When this is not set, the mode decides the row, and among the modes tried just Guide offers
    // a redraw. When it is set, its value shows through: true offers to remove the guides even
    // under Angle, and false gives a note even under Guide.
    std::optional<bool> guides;
    DirectionMode mode;
    GuideRow shown;
  };
  const Case cases[] = {
      {std::nullopt, DirectionMode::Angle, GuideRow::Draw},
      {std::nullopt, DirectionMode::Guide, GuideRow::RedrawOrRemove},
      {std::nullopt, DirectionMode::HandEdited, GuideRow::Draw},
      {false, DirectionMode::Guide, GuideRow::Note},  // a selection never redraws one object's guide
      {true, DirectionMode::Angle, GuideRow::RemoveTheirs},
  };
  for (const Case& c : cases) EXPECT_EQ(guide_row(c.guides, c.mode), c.shown);
}

// ---- the toggles ----

TEST(PropertiesSettings, GradientStartsFromTheSpacingAndDropsItsBlend) {
  struct Case {
    double spacing;
    double from;
    double to;
  };
  // The far end is five times the spacing, held to 4.0. So 0.45 gives 2.25 and 0.3 gives 1.5,
  // while 1.0 would give 5.0 and is cut to 4.0. At 0.8 the product meets the limit exactly.
  const Case cases[] = {{0.45, 0.45, 2.25}, {1.0, 1.0, 4.0}, {0.8, 0.8, 4.0}, {0.3, 0.3, 1.5}};
  for (const Case& c : cases) {
    Params p = Params::for_style(Style::Tatami);
    // The spacing has to be in place before set_gradient, which works out both ends from it when
    // it is called.
    p.spacing = c.spacing;
    set_gradient(p, true);
    ASSERT_TRUE(p.gradient) << c.spacing;
    EXPECT_DOUBLE_EQ(p.gradient->from, c.from) << c.spacing;
    EXPECT_DOUBLE_EQ(p.gradient->to, c.to) << c.spacing;
    EXPECT_FALSE(p.blend);
  }
  // Off and on again: the blend colour is lost, the rows start afresh.
  Params p = Params::for_style(Style::Tatami);
  set_gradient(p, true);
  // A value unlike the computed 2.25, so a gradient that survived being switched off would show
  // below.
  p.gradient->to = 3.3;
  set_blend(p, true, 3);
  ASSERT_TRUE(p.blend);
  set_gradient(p, false);
  EXPECT_FALSE(p.gradient);
  EXPECT_FALSE(p.blend);
  set_gradient(p, true);
  EXPECT_DOUBLE_EQ(p.gradient->to, 2.25);
  EXPECT_FALSE(p.blend);
}

TEST(PropertiesSettings, BlendPicksTheSecondThreadWhenThereIsOne) {
  struct Case {
    std::size_t threads;
    std::size_t picked;
  };
  // picked is an index into the threads: 1 as soon as there are two, else 0. With no threads at
  // all it is 0 as well, so the blend is set whatever the count.
  for (const Case& c : {Case{1, 0}, Case{0, 0}, Case{2, 1}, Case{5, 1}}) {
    Params p = Params::for_style(Style::Tatami);
    // Turned on first so that the last check can show the gradient outliving the blend. The other
    // way round, switching off the gradient takes the blend with it.
    set_gradient(p, true);
    set_blend(p, true, c.threads);
    ASSERT_TRUE(p.blend) << c.threads;
    EXPECT_EQ(p.blend->value, c.picked) << c.threads;
    set_blend(p, false, c.threads);
    EXPECT_FALSE(p.blend);
    EXPECT_TRUE(p.gradient);  // unticking the blend keeps the gradient
  }
}

TEST(PropertiesSettings, FollowCurvesRestartsItsTolerances) {
  Params p = Params::for_style(Style::Run);
  set_follow(p, true);
  ASSERT_TRUE(p.follow);
  EXPECT_DOUBLE_EQ(p.follow->tolerance, 0.2);
  EXPECT_DOUBLE_EQ(p.follow->shortest, 1.0);
  // Both values are moved away from the starting 0.2 and 1.0, so the checks after off and on can
  // tell a fresh start from remembered settings.
  p.follow->tolerance = 0.45;
  p.follow->shortest = 2.5;
  set_follow(p, false);
  EXPECT_FALSE(p.follow);
  set_follow(p, true);
  ASSERT_TRUE(p.follow);
  EXPECT_DOUBLE_EQ(p.follow->tolerance, 0.2);
  EXPECT_DOUBLE_EQ(p.follow->shortest, 1.0);
}

TEST(PropertiesSettings, ShuffleWrapsAfterTheLastSeed) {
  struct Case {
    std::uint64_t seed;
    std::uint64_t next;
  };
  // The count wraps from 99999 to 1 and not to 0. A seed of 0 is accepted and simply goes on to 1.
  for (const Case& c : {Case{99999, 1}, Case{5, 6}, Case{1, 2}, Case{99998, 99999}, Case{0, 1}}) {
    EXPECT_EQ(shuffled(c.seed), c.next) << c.seed;
  }
}

// ---- density steps ----

TEST(PropertiesSettings, TheChosenStepIsTheFirstWithinHalfAHundredth) {
  struct Case {
    Style style;
    double spacing;
    std::optional<std::size_t> chosen;
  };
  // The fill steps lie at 0.55, 0.40 and 0.35, and a satin fill goes by them too, while a satin
  // has 0.50 and 0.33 at its ends. With a tolerance of 0.005, 0.404 is 0.004 off and counts as
  // step 1, but 0.406 is 0.006 off and matches none. The values keep clear of the exact border,
  // where floating-point rounding would decide.
  const Case cases[] = {
      {Style::Tatami, 0.45, std::nullopt},  // the tatami default sits between Open and Standard
      {Style::Tatami, 0.404, 1},
      {Style::Tatami, 0.406, std::nullopt},
      {Style::Tatami, 0.396, 1},
      {Style::Tatami, 0.55, 0},
      {Style::Tatami, 0.35, 2},
      {Style::Tatami, 0.33, std::nullopt},  // a satin's Dense is not a fill's
      {Style::SatinFill, 0.35, 2},
      {Style::Satin, 0.33, 2},
      {Style::Satin, 0.50, 0},
      {Style::Satin, 0.55, std::nullopt},
  };
  for (const Case& c : cases) {
    Params p = Params::for_style(c.style);
    p.spacing = c.spacing;
    EXPECT_EQ(chosen_density(c.style, p), c.chosen) << static_cast<int>(c.style) << " " << c.spacing;
  }
  EXPECT_EQ(density_steps(Style::Tatami)[0].label, "Open");
  EXPECT_EQ(density_steps(Style::Satin)[1].hint, "The usual density for 40 wt thread");
  EXPECT_EQ(density_steps(Style::SatinFill)[2].hint, "Closer: more coverage, more stitches");
}

TEST(PropertiesSettings, ATableIsMatchedAtFourMillimetresWithoutItsOffset) {
  Params p = Params::for_style(Style::Satin);
  p.spacing = 0.9;  // the plain spacing is not looked at while a table is on
  p.auto_spacing = AutoSpacing{};
  // The reading is the table's spacing at 4 mm less 0.02. The starting table has 0.42 there, which
  // gives 0.40, the middle step.
  EXPECT_NEAR(density_value(p), 0.40, 1e-12);
  EXPECT_EQ(chosen_density(Style::Satin, p), std::optional<std::size_t>(1));
  // An offset of 0.3 would push the reading far from each step if it were counted in, so the
  // unchanged answer shows that it is left out.
  p.auto_spacing->offset = 0.3;
  EXPECT_EQ(chosen_density(Style::Satin, p), std::optional<std::size_t>(1));

  // Step 2 of a satin is 0.33, so the table has to hold 0.33 + 0.02 = 0.35 at 4 mm. Each row is
  // scaled by 0.35 / 0.42, which takes the last one from 0.50 to about 0.4167. The widths stay as
  // they are.
  apply_density(Style::Satin, p, 2);
  const std::vector<SpacingRow> expected{{1.0, 0.25}, {2.0, 0.30}, {4.0, 0.35}, {7.0, 0.50 * 0.35 / 0.42}};
  ASSERT_EQ(p.auto_spacing->table.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_DOUBLE_EQ(p.auto_spacing->table[i].width, expected[i].width) << i;
    EXPECT_NEAR(p.auto_spacing->table[i].spacing, expected[i].spacing, 1e-12) << i;
  }
  EXPECT_NEAR(p.auto_spacing->table[3].spacing, 0.4167, 1e-4);
  // The pick neither scales nor clears the offset, and the plain spacing of 0.9 is still there
  // should the table be taken away.
  EXPECT_DOUBLE_EQ(p.auto_spacing->offset, 0.3);
  EXPECT_DOUBLE_EQ(p.spacing, 0.9);
  // The scaled table reads back as the step that was picked: 0.35 - 0.02 = 0.33.
  EXPECT_EQ(chosen_density(Style::Satin, p), std::optional<std::size_t>(2));
}

TEST(PropertiesSettings, PickingAStepSetsTheSpacingOrScalesTheTable) {
  struct Case {
    std::string name;
    Style style;
    std::optional<std::vector<SpacingRow>> table;  // none: a plain spacing of 0.45
    std::size_t step;
    double spacing;                // the plain spacing after the pick
    std::vector<double> spacings;  // the table's spacings after the pick
  };
  // In "held rows" the table has 0.2 at 4 mm and the pick wants 0.50 + 0.02 = 0.52, a factor of
  // 2.6. So 0.02 becomes 0.052 and is raised to 0.1, 0.2 becomes 0.52, and 2.0 becomes 5.2 and is
  // cut to 3.0.
  const Case cases[] = {
      {"fill Dense", Style::Tatami, std::nullopt, 2, 0.35, {}},
      {"fill Open", Style::SatinFill, std::nullopt, 0, 0.55, {}},
      {"satin Dense", Style::Satin, std::nullopt, 2, 0.33, {}},
      // An empty table reads 0.4 and stays empty.
      {"empty table", Style::Satin, std::vector<SpacingRow>{}, 0, 0.45, {}},
      // Scaled rows are held to 0.1..3.0.
      {"held rows", Style::Satin, std::vector<SpacingRow>{{1.0, 0.02}, {4.0, 0.2}, {9.0, 2.0}}, 0, 0.45,
       {0.1, 0.52, 3.0}},
      // A table reading below 0.1 at 4 mm is read as 0.1: (0.40 + 0.02) / 0.1 scales it.
      {"floored reading", Style::Satin, std::vector<SpacingRow>{{4.0, 0.05}}, 1, 0.45, {0.21}},
  };
  for (const Case& c : cases) {
    Params p = Params::for_style(c.style);
    p.spacing = 0.45;
    if (c.table) p.auto_spacing = AutoSpacing{*c.table, 0.0};
    apply_density(c.style, p, c.step);
    // With a table on, the pick must leave the plain spacing at 0.45; without one, the plain
    // spacing is what takes the step's value.
    EXPECT_DOUBLE_EQ(p.spacing, c.spacing) << c.name;
    // Picking a step must not switch a table on. The continue also keeps the checks below from
    // dereferencing an auto_spacing that isn't there.
    if (!c.table) {
      EXPECT_FALSE(p.auto_spacing) << c.name;
      continue;
    }
    ASSERT_EQ(p.auto_spacing->table.size(), c.spacings.size()) << c.name;
    for (std::size_t i = 0; i < c.spacings.size(); ++i) {
      EXPECT_NEAR(p.auto_spacing->table[i].spacing, c.spacings[i], 1e-12) << c.name << " " << i;
    }
  }
  // The step already chosen again: nothing moves.
  Params p = Params::for_style(Style::Tatami);
  p.spacing = 0.40;
  apply_density(Style::Tatami, p, 1);
  EXPECT_DOUBLE_EQ(p.spacing, 0.40);
  // The steps are numbered 0 to 2. An index past them is ignored, so the spacing stays and nothing
  // is read beyond the last step.
  apply_density(Style::Tatami, p, 3);  // no such step
  EXPECT_DOUBLE_EQ(p.spacing, 0.40);
}

// ---- the summary ----

TEST(PropertiesSettings, SummaryInBothUnits) {
  struct Case {
    Style style;
    Params params;
    std::string mm;
    std::string in;
  };
  // Each case starts from the defaults of its style and changes just what its sentence is about,
  // so a changed default shows up in these texts too.
  const auto with = [](Style style, auto&& edit) {
    Params p = Params::for_style(style);
    edit(p);
    return p;
  };
  const auto none = [](Params&) {};
  // Millimetres get one decimal and inches two, rounded from the stored binary value. 0.45 is
  // stored just above the half and prints as 0.5, while 0.35 is stored just below it and prints as
  // 0.3. In inches they are 0.0177 and 0.0138, hence 0.02 and 0.01. Angles drop trailing zeros, so
  // 45 has no decimal and 12.5 keeps its one.
  const Case cases[] = {
      {Style::Tatami, with(Style::Tatami, none), "0.5 mm spacing at 45\u00b0", "0.02 in spacing at 45\u00b0"},
      {Style::Guided, with(Style::Guided, [](Params& p) { p.angle = 12.5; }), "0.5 mm spacing at 12.5\u00b0",
       "0.02 in spacing at 12.5\u00b0"},
      {Style::SatinFill, with(Style::SatinFill, [](Params& p) { p.angle = -30.0; }), "0.4 mm spacing at -30\u00b0",
       "0.02 in spacing at -30\u00b0"},
      {Style::Motif, with(Style::Motif, [](Params& p) { p.angle = 0.1; }), "3.0 mm spacing at 0.1\u00b0",
       "0.12 in spacing at 0.1\u00b0"},
      {Style::Satin, with(Style::Satin, [](Params& p) { p.spacing = 0.35; }), "3.5 mm wide, 0.3 mm spacing",
       "0.14 in wide, 0.01 in spacing"},
      {Style::Satin, with(Style::Satin, [](Params& p) {
         p.width = 4.0;
         // With a merrow set, a satin's summary tells the look and the width and leaves the
         // spacing out. A default Merrow reads as "rope", so wrap has to be chosen by hand.
         p.merrow = Merrow{};
         p.merrow->look = MerrowLook::Wrap;
       }),
       "Faux merrow, wrap, 4.0 mm wide", "Faux merrow, wrap, 0.16 in wide"},
      {Style::Satin, with(Style::Satin, [](Params& p) { p.merrow = Merrow{}; }), "Faux merrow, rope, 3.5 mm wide",
       "Faux merrow, rope, 0.14 in wide"},
      {Style::Run, with(Style::Run, none), "2.5 mm stitches", "0.10 in stitches"},
      {Style::Bean, with(Style::Bean, [](Params& p) { p.stitch_len = 1.26; }), "1.3 mm stitches", "0.05 in stitches"},
      {Style::Zigzag, with(Style::Zigzag, none), "3.0 mm wide", "0.12 in wide"},
      {Style::Contour, with(Style::Contour, none), "0.6 mm spacing", "0.02 in spacing"},
      {Style::Stipple, with(Style::Stipple, none), "2.0 mm loops", "0.08 in loops"},
      {Style::Applique, with(Style::Applique, none), "Fabric piece", "Fabric piece"},
  };
  for (const Case& c : cases) {
    // The last argument asks for inches. The settings are in millimetres both times, and just the
    // text is converted.
    EXPECT_EQ(settings_summary(c.style, c.params, false), c.mm);
    EXPECT_EQ(settings_summary(c.style, c.params, true), c.in);
  }
}

}  // namespace
}  // namespace properties
}  // namespace tavelo::app
