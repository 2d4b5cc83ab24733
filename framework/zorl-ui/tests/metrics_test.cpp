/*
 * Checks the arithmetic that sizes form labels and decides whether a row fits its width. The first
 * tests hand tokens, a form description and a measuring function straight to the calculations, so
 * every expected width can be worked out by hand. The later ones draw real regions through a frame
 * driver, where the form comes from region tags and remembered state has to survive from one frame
 * to the next. In those tests one driver is kept for the whole sequence, since the order of its
 * frames is part of what is checked.
 */
#include "zorl/ui/metrics.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "zorl/gui/frame_driver.hpp"
#include "zorl/ui/layout.hpp"

namespace zorl::ui::metrics {
namespace metrics_test {
namespace {

using theme::Tokens;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// Labels measure as their number: "40" is 40 points wide.
float by_number(std::string_view label) { return std::stof(std::string(label)); }

// With an empty form the column is the label plus 4, raised to a minimum, held to 1.6 times that
// minimum and then to half the row. For "200" in a row of 100 that is 204, then the narrow cap
// 112, then 50. The half also applies to a negative row, so -10 gives -5, while a NaN row skips it
// and keeps 70.
TEST(LabelColumn, WidthAndGapWithoutFormTags) {
  struct Case {
    const char* label;
    float available;
    float column;
    float gap;
  };
  const Case cases[] = {
      {"40", 400, 104, 10},                             // wide: the minimum 24 + 70 + 10
      {"40", 300, 70, 8},                               // narrow: the minimum 70
      {"40", 312, 104, 10},                             // exactly 2 × 24 + 264 is wide
      {"40", 311.9f, 70, 8}, {"200", 400, 166.4f, 10},  // the wide cap, 1.6 × 104
      {"200", 250, 112, 8},                             // the narrow cap, 1.6 × 70
      {"200", 100, 50, 8},                              // half the row
      {"90", 400, 104, 10},                             // 90 + 4 padding stays at the minimum
      {"105", 400, 109, 10},                            // 105 + 4
      {"40", nan, 70, 8},                               // not a number: narrow, and no half of it
      {"40", -10, -5, 8},                               // rows give 0 for this; the column alone follows the arithmetic
  };
  const Tokens tokens = Tokens::get();
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(label_column(tokens, {}, c.label, c.available, by_number), c.column)
        << c.label << " in " << c.available;
    // The gap switches at the same row width as the column: 10 from 312 upwards and 8 below it,
    // including for NaN.
    EXPECT_EQ(label_gap(tokens, {}, c.available), c.gap) << c.available;
  }
}

// A fixed width skips the label's minimum and cap and is limited to 0.6 of the row: 150 in a row
// of 200 becomes 120. A NaN row sets no limit, so 150 stays. Without a number the column falls
// back to the measured one, here 104.
TEST(LabelColumn, FixedWidthIsNotMeasuredAndTakesAtMostSixTenths) {
  struct Case {
    std::optional<float> fixed;
    float available;
    float column;
  };
  const Case cases[] = {{150, 400, 150}, {150, 200, 120}, {0, 400, 0}, {150, nan, 150}, {std::nullopt, 400, 104}};
  const Tokens tokens = Tokens::get();
  int measured = 0;
  for (const Case& c : cases) {
    ColumnForm form;
    // The tag stays set in the case without a number as well, which is why the gap is expected to
    // be 14 in every case, even where the column is measured.
    form.fixed_tag = true;  // a tag without a number still makes the gap fixed
    form.fixed_width = c.fixed;
    measured = 0;
    const float got = label_column(tokens, form, "40", c.available, [&](std::string_view s) {
      ++measured;
      return by_number(s);
    });
    EXPECT_FLOAT_EQ(got, c.column) << c.available;
    EXPECT_EQ(measured, c.fixed ? 0 : 1);
    EXPECT_EQ(label_gap(tokens, form, c.available), 14.0f);
  }
}

// A dense form drawn pass after pass: each pass draws the labels in order.
std::vector<std::vector<float>> dense_passes(const std::vector<std::vector<const char*>>& passes,
                                             const std::vector<std::uint64_t>& numbers, float available) {
  // One record outlives all the passes, as it would in a region's memory. The form only points at
  // it, so it has to be declared outside the loop.
  std::optional<ColumnRecord> record;
  std::vector<std::vector<float>> out;
  for (std::size_t p = 0; p < passes.size(); ++p) {
    ColumnForm form;
    form.dense = &record;
    form.pass = numbers[p];
    auto& widths = out.emplace_back();
    for (const char* label : passes[p])
      widths.push_back(label_column(Tokens::get(), form, label, available, by_number));
  }
  return out;
}

// Each label gets the widest column known so far from this pass and the one before it. With 50,
// 120 and 80 the first pass gives 104, 124, 124, because 120 is not yet known when 50 is drawn;
// the second gives 124 throughout. Pass numbers 1 and 3 leave a gap, so the record no longer
// counts and 50 starts at 104 again.
TEST(LabelColumn, DenseFormsShareTheWidestLabelOfThisPassAndTheLast) {
  struct Case {
    const char* name;
    std::vector<std::vector<const char*>> passes;
    std::vector<std::uint64_t> numbers;
    float available;
    std::vector<std::vector<float>> want;
  };
  const std::vector<const char*> form{"50", "120", "80"};
  const Case cases[] = {
      {"wide rows", {form, form, form}, {1, 2, 3}, 400, {{104, 124, 124}, {124, 124, 124}, {124, 124, 124}}},
      {"narrow rows", {form, form}, {1, 2}, 300, {{70, 112, 112}, {112, 112, 112}}},
      {"undrawn for two passes", {form, form}, {1, 3}, 400, {{104, 124, 124}, {104, 124, 124}}},
      {"a widest label that goes narrows one pass later",
       {form, {"50", "80"}, {"50", "80"}},
       {1, 2, 3},
       400,
       {{104, 124, 124}, {124, 124}, {104, 104}}},
  };
  for (const Case& c : cases) EXPECT_EQ(dense_passes(c.passes, c.numbers, c.available), c.want) << c.name;
}

// The allowance applies unless the last decision was a miss. With 14 to spare, 214 fits into 200
// at first or after a fit, but after a miss even 201 fails and only 200 or less fits again. This
// keeps a row near the limit from switching back and forth. A need or a width that is not finite
// never fits here.
TEST(FitsSteadily, OneScrollBarOfAllowanceOnlyWhileItFits) {
  struct Case {
    std::optional<bool> stored;
    float needed;
    float available;
    bool want;
  };
  const float allowance = 14;
  const Case cases[] = {
      {std::nullopt, 214, 200, true}, {std::nullopt, 214.5f, 200, false},
      {true, 214, 200, true},         {false, 201, 200, false},
      {false, 200, 200, true},        {std::nullopt, nan, 200, false},
      {true, 100, nan, false},        {std::nullopt, inf, 200, false},
  };
  for (const Case& c : cases) EXPECT_EQ(fits(c.stored, allowance, c.needed, c.available), c.want) << c.needed;
}

// ---- through regions ----

template <class F>
void in_frame(gui::FrameDriver& driver, F f) {
  // The child has the same rectangle in every frame, so a sequence of frames differs only in what
  // the callback does.
  driver.frame([&](Region& root) {
    auto r = root.child_at({{0, 0}, {400, 800}}, gui::Layout::down());
    f(*r);
  });
}

TEST(Metrics, TagsDecideTheColumnFromTheNearestRegionOutwards) {
  gui::FrameDriver driver;
  in_frame(driver, [](Region& ui) {
    EXPECT_EQ(row_height(), 28.0f);
    EXPECT_EQ(header_height(), 40.0f);
    layout::settings_form(ui, 150, [](Region& s) {
      EXPECT_EQ(label_column(s, "Name", 400), 150.0f);
      EXPECT_FLOAT_EQ(label_column(s, "Name", 200), 120.0f);
      EXPECT_EQ(label_gap(s, 400), 14.0f);
      // The nearest number wins, even when it is the smaller one: 60 inside 150 gives 60.
      layout::settings_form(s, 60, [](Region& inner) { EXPECT_EQ(label_column(inner, "Name", 400), 60.0f); });
      // A nearer tag without a number passes the search on outwards.
      auto odd = s.child(gui::Layout::down());
      odd->set_tag(std::string(fixed_label_width_tag));
      EXPECT_EQ(label_column(*odd, "Name", 400), 150.0f);
    });
    // An unusable number counts as a fixed width of 0. It does not fall back to the measured
    // column, which would be at least 104 here.
    for (const float w : {-5.0f, nan, inf}) {
      layout::settings_form(ui, w, [](Region& s) { EXPECT_EQ(label_column(s, "Name", 400), 0.0f); });
    }
  });
}

TEST(Metrics, DenseFormsRememberTheirColumnPerRegionAndPass) {
  gui::FrameDriver driver;
  const std::string longer = "Pull compensation";
  float short_then = 0;
  float wide = 0;
  const auto draw = [&](bool with_long) {
    in_frame(driver, [&](Region& ui) {
      layout::scope_inner(ui, [&](Region& form) {
        // Read before the long label is drawn, so a wider value can only come from the pass
        // before.
        short_then = label_column(form, "Ab", 400);
        wide = label_width(form, longer) + 4;
        if (with_long) (void)label_column(form, longer, 400);
        // A settings form inside writes nothing into the dense form's record.
        layout::settings_form(form, 150, [&](Region& s) { (void)label_column(s, "x" + longer + longer, 400); });
      });
    });
  };
  draw(true);
  EXPECT_EQ(short_then, 104.0f);  // nothing wider known yet
  // The long label has to lie strictly between the wide minimum and the wide cap. Otherwise either
  // limit would hide whether its own width was remembered.
  ASSERT_GT(wide, 104.0f);
  ASSERT_LT(wide, 166.4f);
  draw(true);
  EXPECT_EQ(short_then, wide);  // the pass before knew the long label
  // The long label is missing from this frame but was drawn in the previous one, so its width
  // still holds for one more pass.
  draw(false);
  EXPECT_EQ(short_then, wide);
  draw(false);
  EXPECT_EQ(short_then, 104.0f);  // gone for a whole pass
}

TEST(Metrics, LabelWidthCountsLeadingBlanksAndRoundsUp) {
  gui::FrameDriver driver;
  in_frame(driver, [](Region& ui) {
    const float plain = label_width(ui, "Spacing");
    EXPECT_GT(label_width(ui, "  Spacing"), plain);
    // Equal to its own ceiling, so the width is a whole number.
    EXPECT_EQ(plain, std::ceil(plain));
    EXPECT_GT(plain, 0.0f);
    EXPECT_EQ(label_width(ui, ""), 0.0f);
  });
}

TEST(Metrics, FitsSteadilyKeepsItsDecisionPerRegionAndKey) {
  gui::FrameDriver driver;
  std::vector<bool> got;
  const auto step = [&](float needed, const char* key) {
    in_frame(driver, [&](Region& ui) {
      // The bar's room is taken from the region's scroll spacing, set afresh in each frame. The 12
      // does not count towards the 16 points of allowance.
      ui.style_mut().spacing.scroll = {10, 12, 4, 2, true};
      got.push_back(fits_steadily(ui, key, needed, 200));
    });
  };
  step(216, "segments");  // 200 + 10 + 4 + 2: fits with the allowance
  step(216.5f, "segments");
  step(210, "segments");  // no allowance after a miss
  step(200, "segments");
  step(216, "other");  // a key of its own starts afresh
  EXPECT_EQ(got, (std::vector<bool>{true, false, false, true, true}));
}

}  // namespace
}  // namespace metrics_test
}  // namespace zorl::ui::metrics
