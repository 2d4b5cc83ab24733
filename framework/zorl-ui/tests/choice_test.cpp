/*
 * Checks the segmented control, its dropdown fallback, choice rows, chips and typed dropdowns,
 * first as plain calculations and then in frames drawn by a headless driver. The frame tests draw
 * through a small lambda, feed pointer or key input, and read the result from three places: the
 * painted shapes, the rectangles published under names such as "dialog:Mode:Free", and the access
 * tree. Theme tokens are put in force before a frame is drawn, and values measured in a probe
 * driver set the widths for later cases. The second half repeats the approach with enum, bool,
 * optional and string values in place of positions.
 */
#include "zorl/ui/choice.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "ui_test_support.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/theme/readability.hpp"
#include "zorl/ui/actions.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/surface.hpp"
#include "zorl/ui/widgets.hpp"

namespace zorl::ui::choice {
namespace choice_test {
namespace {

using gui::Vec2;
using theme::Tokens;
namespace m = theme::measure;

// Not a number and infinity go in as widths, to pin down that a broken measurement or an unbounded
// room ends in a defined size and not in a squeeze or a stacked row.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

using test_support::click_at;
using test_support::first_published_rect;
using test_support::in_frame;
using test_support::TokensInForce;
using test_support::with_bevel;

// The colour expected for ink inside a disabled segment: the channels of the normal ink scaled by
// 0.6. It is compared for equality with the painted colour, so the factor has to match the
// toolkit's own fading.
Color faded(Color c) { return theme::scale_channels(c, 0.6); }

// Returns copies in painting order, so the result may outlive the frame. Callers rely on that when
// they pass a temporary frame straight in.
std::vector<gui::shape::Rect> rect_shapes(const gui::FrameResult& frame) {
  std::vector<gui::shape::Rect> out;
  for (const auto& s : frame.shapes) {
    if (const auto* r = std::get_if<gui::shape::Rect>(&s.shape)) out.push_back(*r);
  }
  return out;
}

// Picks out the line segments in painting order. The separator test compares their x positions as
// a list, so this order has to be kept.
std::vector<gui::shape::Segment> lines(const gui::FrameResult& frame) {
  std::vector<gui::shape::Segment> out;
  for (const auto& s : frame.shapes) {
    if (const auto* l = std::get_if<gui::shape::Segment>(&s.shape)) out.push_back(*l);
  }
  return out;
}

// The pointer refers into the given frame, so the frame must be a named variable that lives as
// long as the pointer is used. Only a text equal to the whole galley matches, and the first one
// wins; null means that no such text was painted.
const gui::shape::Text* text_shape(const gui::FrameResult& frame, std::string_view text) {
  for (const auto& s : frame.shapes) {
    if (const auto* t = std::get_if<gui::shape::Text>(&s.shape); t && t->galley->text == text) return t;
  }
  return nullptr;
}

// Matches role and label together, because a control and its parts can share a word. The node
// belongs to the tree of the last frame, so the tests read it before they draw again. Null tells
// that the control took another form, for example segments where a combo box was looked for.
const gui::AccessNode* node_labelled(gui::FrameDriver& driver, gui::Role role, std::string_view label) {
  for (const auto& n : driver.ctx().last_access_tree().nodes) {
    if (n.role == role && n.label == label) return &n;
  }
  return nullptr;
}

// Compares the four edges one by one, since widths shared out in proportion may differ in the last
// bits. The limit is strict, and an edge that is not a number makes the answer false.
bool same_rect(const Rect& a, const Rect& b, float tolerance = 1e-3f) {
  return std::fabs(a.min.x - b.min.x) < tolerance && std::fabs(a.min.y - b.min.y) < tolerance &&
         std::fabs(a.max.x - b.max.x) < tolerance && std::fabs(a.max.y - b.max.y) < tolerance;
}

// ---- the decisions over plain numbers ----

// Two labels measuring 40 and 60: natural widths 56 and 76, 132 together. The squeeze
// window runs from 100 + 10 × 2 up to (not including) 100 + 16 × 2.
TEST(SegmentedSizes, TheExampleOfTwoLabels) {
  // The padding is 16 points a segment, so the natural sum is (40 + 16) + (60 + 16) = 132. Without
  // natural widths the widest label counts for both segments, which asks for 2 × 76 = 152.
  const Tokens t = Tokens::light();
  const std::vector<float> labels{40, 60};
  const std::vector<float> natural{natural_width(t, 40, false), natural_width(t, 60, false)};
  EXPECT_EQ(natural, (std::vector<float>{56, 76}));
  EXPECT_FLOAT_EQ(needed_width(t, natural, 60, true), 132);
  EXPECT_FLOAT_EQ(needed_width(t, natural, 60, false), 2 * (60 + 16));

  struct Case {
    float available;
    bool squeezed;
  };
  // The lower end belongs to the window and the upper end does not: 120 squeezes and 119.9 does
  // not, while 131.9 squeezes and 132 already has room for the natural widths. Widths that are not
  // finite never squeeze.
  for (const Case c : {Case{300, false}, Case{132, false}, Case{131.9f, true}, Case{125, true}, Case{120, true},
                       Case{119.9f, false}, Case{115, false}, Case{nan, false}, Case{inf, false}}) {
    EXPECT_EQ(squeezes(t, labels, c.available), c.squeezed) << c.available;
  }
  // Label widths are rounded up before the test: 39.2 counts as 40.
  EXPECT_TRUE(squeezes(t, std::vector<float>{39.2f, 59.1f}, 120));
  // 40.2 rounds up to 41, so the labels sum to 101 and the window starts at 121; 120 is now one
  // point too narrow. The case before sums to 40 + 60 = 100 and just fits.
  EXPECT_FALSE(squeezes(t, std::vector<float>{40.2f, 60}, 120));

  // 300 points: the natural widths as they are.
  const Rect wide{{0, 0}, {control_width(132, 300, true), 28}};
  EXPECT_FLOAT_EQ(wide.width(), 132);
  // The track is as wide as the natural sum, so sharing it in proportion gives back 56 and 76
  // exactly and the second segment starts where the first ends.
  const auto at_300 = segment_rects(wide, natural, true);
  ASSERT_EQ(at_300.size(), 2u);
  EXPECT_FLOAT_EQ(at_300[0].width(), 56);
  EXPECT_FLOAT_EQ(at_300[1].min.x, 56);
  EXPECT_FLOAT_EQ(at_300[1].max.x, 132);
  // 125 points, squeezed: the whole width in proportion.
  const auto at_125 = segment_rects({{0, 0}, {control_width(132, 125, false), 28}}, natural, true);
  // The track is 125 wide and the shares are 125 × 56 / 132 = 53.03 and 125 × 76 / 132 = 71.97.
  // The last right edge must still land on 125, or a gap would show at the end of the track.
  EXPECT_NEAR(at_125[0].width(), 53.03f, 0.01f);
  EXPECT_NEAR(at_125[1].width(), 71.97f, 0.01f);
  EXPECT_FLOAT_EQ(at_125[1].max.x, 125);
  // Natural widths never make the control wider than the room.
  EXPECT_FLOAT_EQ(control_width(132, 115, true), 115);
}

TEST(SegmentedSizes, WidthsHeightsAndTheRoomOffered) {
  // A label of 40.2 is rounded up to 41 before the 16 points of padding, giving 57, and an icon
  // adds 24 more. A label width that is not a number counts as 0, so only the padding is left.
  const Tokens t = Tokens::light();
  EXPECT_FLOAT_EQ(natural_width(t, 40.2f, false), 57);
  EXPECT_FLOAT_EQ(natural_width(t, 40, true), 40 + 16 + 24);
  EXPECT_FLOAT_EQ(natural_width(t, nan, false), 16);
  for (const float bad : {nan, inf, -inf, -5.0f}) EXPECT_EQ(usable_width(bad), 0) << bad;
  EXPECT_EQ(usable_width(42.5f), 42.5f);
  // The first flag decides on its own: when it is set the height is 24 whatever the second says.
  // Only without it does the second flag take the height from 28 down to 26.
  EXPECT_FLOAT_EQ(control_height(t, false, false), 28);
  EXPECT_FLOAT_EQ(control_height(t, false, true), 26);
  EXPECT_FLOAT_EQ(control_height(t, true, false), 24);
  EXPECT_FLOAT_EQ(control_height(t, true, true), 24);
  EXPECT_FLOAT_EQ(text_size(t, true), 11);
  EXPECT_FLOAT_EQ(text_size(t, false), 12.5f);

  // Equal widths without natural sizes, or when the natural widths add up to nothing.
  const Rect r{{10, 0}, {310, 28}};
  // Both rounds must give three segments of 300 / 3 = 100 starting at x = 10. In the first the
  // sizes 20, 0 and 90 are there but ignored; in the second they are used but sum to 0, and
  // sharing by them would divide by zero.
  for (const bool proportional : {false, true}) {
    const auto equal = segment_rects(r, std::vector<float>{proportional ? 0.0f : 20.0f, 0, proportional ? 0.0f : 90.0f}, proportional);
    ASSERT_EQ(equal.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_FLOAT_EQ(equal[i].min.x, 10 + 100 * static_cast<float>(i)) << i;
      EXPECT_FLOAT_EQ(equal[i].width(), 100) << i;
    }
  }
  EXPECT_TRUE(segment_rects(r, std::vector<float>{}, true).empty());
}

// The decision looks at whether a list was given, not at what it holds: an enabled list of a
// single true and an optional reason of none disable nothing, yet either one rules the dropdown
// out. The settings that change only looks, names or the current segment leave it possible.
TEST(SegmentedFallback, OnlyUnsizedEnabledControlsMayFallBack) {
  // The options hold views of these two vectors, so the vectors must outlive each use of an
  // options record. They are passed into the setters as arguments because a lambda with captures
  // would not convert to the plain function pointer in the table.
  const std::vector<std::string_view> texts{"x"};
  const std::vector<std::optional<std::string_view>> maybe{std::nullopt};
  struct Case {
    const char* what;
    void (*set)(SegmentedOptions&, std::span<const std::string_view>, std::span<const std::optional<std::string_view>>);
    bool may;
  };
  const Case cases[] = {
      {"defaults", [](SegmentedOptions&, auto, auto) {}, true},
      {"natural, on, tips, spoken, primary",
       [](SegmentedOptions& o, std::span<const std::string_view> s, auto) {
         o.natural = o.primary = o.accent = true;
         o.on = {true};
         o.tips = o.spoken = o.handles = o.icons = s;
       },
       true},
      {"fit", [](SegmentedOptions& o, auto, auto) { o.fit = true; }, false},
      {"elide", [](SegmentedOptions& o, auto, auto) { o.elide = true; }, false},
      {"enabled", [](SegmentedOptions& o, auto, auto) { o.enabled = {true}; }, false},
      {"reasons", [](SegmentedOptions& o, std::span<const std::string_view> s, auto) { o.reasons = s; }, false},
      {"optional reasons",
       [](SegmentedOptions& o, auto, std::span<const std::optional<std::string_view>> r) { o.optional_reasons = r; },
       false},
  };
  for (const Case& c : cases) {
    SegmentedOptions o;
    c.set(o, texts, maybe);
    EXPECT_EQ(may_fall_back(o), c.may) << c.what;
  }
}

TEST(SegmentedLook, CornersFillsAndInks) {
  Tokens t = Tokens::light();
  // A segment is rounded only where it forms an end of the track. The first of three sets the
  // first and third radius, the last sets the second and fourth, the middle one sets none, and a
  // segment that is alone is both ends at once.
  const auto r = static_cast<float>(t.control_radius);
  EXPECT_EQ(segment_radii(t, 0, 1), CornerRadii::same(r));
  EXPECT_EQ(segment_radii(t, 0, 3), (CornerRadii{r, 0, r, 0}));
  EXPECT_EQ(segment_radii(t, 1, 3), (CornerRadii{0, 0, 0, 0}));
  EXPECT_EQ(segment_radii(t, 2, 3), (CornerRadii{0, r, 0, r}));

  // A pale primary fill on which `on_accent` (white) does not read.
  t.form_primary = theme::from_rgb(0xffe066);
  t.on_accent = theme::white;
  t.form_ink = theme::from_rgb(0x202020);
  t.tab_on_fill_dark = theme::from_rgb(0x505050);
  const theme::TabAccent tab{theme::from_rgb(0x3366cc), theme::from_rgb(0x112244), theme::from_rgb(0xdde6f7)};
  SegmentedOptions plain, primary, accent, both;
  primary.primary = true;
  accent.accent = true;
  both.primary = both.accent = true;

  // The first flag is whether the segment is current, the second whether it is hovered. Being
  // current beats hover, primary beats accent when both are set, and a segment that is neither
  // current nor hovered gets no fill at all, so the track shows through.
  EXPECT_EQ(segment_fill(t, plain, tab, true, true), t.selected_bg);
  EXPECT_EQ(segment_fill(t, plain, tab, false, true), t.hover);
  EXPECT_EQ(segment_fill(t, plain, tab, false, false), std::nullopt);
  EXPECT_EQ(segment_fill(t, primary, tab, true, false), t.form_primary);
  EXPECT_EQ(segment_fill(t, accent, tab, true, false), tab.soft);
  EXPECT_EQ(segment_fill(t, both, tab, true, false), t.form_primary);
  EXPECT_EQ(segment_fill(t, primary, tab, false, false), std::nullopt);

  // The second flag means something else here than in the fill calls: it tells whether the segment
  // is enabled. Without it the ink is the dim one in each style tried, current or not, so a
  // disabled current segment does not keep its selection ink.
  EXPECT_EQ(segment_ink(t, plain, tab, true, true), t.selected_ink);
  EXPECT_EQ(segment_ink(t, plain, tab, false, true), t.form_ink);
  EXPECT_EQ(segment_ink(t, primary, tab, true, true), t.form_ink);  // the best reader on the pale fill
  EXPECT_EQ(segment_ink(t, accent, tab, true, true), tab.ink);
  for (const SegmentedOptions* o : {&plain, &primary, &accent}) {
    EXPECT_EQ(segment_ink(t, *o, tab, true, false), t.form_dim);
    EXPECT_EQ(segment_ink(t, *o, tab, false, false), t.form_dim);
  }
  // A readable white stays.
  t.form_primary = theme::from_rgb(0x1b4f9c);
  EXPECT_EQ(segment_ink(t, primary, tab, true, true), theme::white);

  // The theme's chosen colours replace the selection colours.
  t.chosen.fill = theme::from_rgb(0x010203);
  t.chosen.ink = theme::from_rgb(0xfefdfc);
  // The tokens now carry a chosen fill and ink, and the plain style must take them in place of the
  // selection colours checked earlier with the same arguments.
  EXPECT_EQ(segment_fill(t, plain, tab, true, false), t.chosen.fill);
  EXPECT_EQ(segment_ink(t, plain, tab, true, true), *t.chosen.ink);
}

// The primary outline needs both conditions at once: exactly one segment, and that segment on.
// With two segments, an empty list or an `on` list that does not reach the segment, the track
// keeps the control border.
TEST(SegmentedLook, SeparatorsOutlinesAndBevelRoom) {
  Tokens t = Tokens::light();
  EXPECT_EQ(separator_stroke(t), (Stroke{1, t.control_border}));
  struct Case {
    std::size_t count;
    std::vector<bool> on;
    bool primary_outline;
  };
  for (const Case& c : {Case{1, {true}, true}, Case{1, {false}, false}, Case{1, {}, false},
                        Case{2, {true, false}, false}, Case{0, {}, false}}) {
    EXPECT_EQ(track_outline(t, c.count, c.on), (Stroke{1, c.primary_outline ? t.form_primary : t.control_border}))
        << c.count;
  }
  t.borders.control = theme::BorderLine{2, theme::from_rgb(0x123456)};
  EXPECT_EQ(separator_stroke(t), (Stroke{2, theme::from_rgb(0x123456)}));
  // A border line set by the theme wins over the primary outline too: the same single segment that
  // is on now gets the theme's 2-point line.
  EXPECT_EQ(track_outline(t, 1, {true}), (Stroke{2, theme::from_rgb(0x123456)}));

  // The limit is strict and grows with the bevel's width. With 1 point a height of 4 is too little
  // and 4.5 is enough; with 2 points a width of 8 is still too little, although the height of 28
  // leaves plenty.
  EXPECT_FALSE(bevel_fits(1, {{0, 0}, {40, 4}}));
  EXPECT_TRUE(bevel_fits(1, {{0, 0}, {40, 4.5f}}));
  EXPECT_FALSE(bevel_fits(2, {{0, 0}, {8, 28}}));
  // The room for custom painting is the segment less 4 points at the left and right and 2 at the
  // top and bottom, so 100 × 28 leaves 92 × 24.
  EXPECT_EQ(paint_rect(t, {{0, 0}, {100, 28}}), (Rect{{4, 2}, {96, 26}}));
}

TEST(SegmentedLook, ContentIsCentredAndElidedLabelsKeepTheirInsets) {
  // Icon, gap and label are centred as one group. With an icon the group is 14 + 6 + 40 = 60 wide
  // and starts at (100 - 60) / 2 = 20, so the label starts at 40. The icon box stands (28 - 14) /
  // 2 = 7 below the top. Eliding matters only for a label that is too wide: 120 is cut to 4 to 96,
  // while 40 stays at 30 to 70.
  const Tokens t = Tokens::light();
  const Rect s{{0, 0}, {100, 28}};
  struct Case {
    float label;
    bool icon, elide;
    std::optional<Rect> icon_box;
    Rect text;
  };
  const Case cases[] = {
      {40, false, false, std::nullopt, {{30, 0}, {70, 28}}},
      {40, true, false, Rect{{20, 7}, {34, 21}}, {{40, 0}, {80, 28}}},
      {120, false, false, std::nullopt, {{-10, 0}, {110, 28}}},  // wider than its segment: full length
      {120, false, true, std::nullopt, {{4, 0}, {96, 28}}},
      {40, false, true, std::nullopt, {{30, 0}, {70, 28}}},
  };
  for (const Case& c : cases) {
    const ContentPlace got = place_content(t, s, c.label, c.icon, c.elide);
    EXPECT_EQ(got.icon, c.icon_box) << c.label << c.icon << c.elide;
    EXPECT_EQ(got.text, c.text) << c.label << c.icon << c.elide;
  }
}

TEST(SegmentedLook, ReasonsCurrentNamesAndHoverTexts) {
  // The lists differ in length on purpose, so that each index shows another rule: 0 has a plain
  // reason, 1 has both kinds, 2 is only switched off, and 3 lies past the end of all the lists.
  const std::vector<std::string_view> reasons{"Locked", "Also locked"};
  const std::vector<std::optional<std::string_view>> optional_reasons{std::nullopt, "Not now", std::nullopt};
  const std::vector<std::string_view> tips{"", "Second tip"};
  const std::vector<std::string_view> spoken{"First aloud", ""};
  SegmentedOptions o;
  o.reasons = reasons;
  o.optional_reasons = optional_reasons;
  o.enabled = {true, true, false};
  o.tips = tips;
  o.spoken = spoken;
  o.on = {false, true};

  // An optional reason that is present wins over the plain one, and an empty optional falls
  // through to it: index 1 says "Not now" and index 0 "Locked".
  EXPECT_EQ(segment_reason(o, 0), std::optional<std::string_view>("Locked"));
  EXPECT_EQ(segment_reason(o, 1), std::optional<std::string_view>("Not now"));
  EXPECT_EQ(segment_reason(o, 2), std::nullopt);
  EXPECT_EQ(segment_reason(o, 3), std::nullopt);
  // A reason disables a segment even though its entry in the enabled list is true. Index 2 is
  // disabled without any reason to show, and an index past the lists counts as enabled.
  EXPECT_FALSE(segment_enabled(o, 0));
  EXPECT_FALSE(segment_enabled(o, 2));
  EXPECT_TRUE(segment_enabled(o, 3));

  EXPECT_FALSE(segment_current(o, 0, 0));  // the `on` list decides where it reaches
  EXPECT_TRUE(segment_current(o, 1, 0));
  // The `on` list has two entries, so from index 2 on the position decides. With `no_position`
  // nothing past the list is current.
  EXPECT_TRUE(segment_current(o, 2, 2));
  EXPECT_FALSE(segment_current(o, 2, no_position));

  EXPECT_EQ(spoken_label(o, 0, "One"), "First aloud");
  EXPECT_EQ(spoken_label(o, 1, "Two"), "Two");
  EXPECT_EQ(spoken_label(o, 5, "Six"), "Six");
  // An empty tip and a missing tip both give way to the visible label. The spoken name is not used
  // for it: the first segment is read as "First aloud" but hovers as "One".
  EXPECT_EQ(hover_text(o, 0, "One"), "One");
  EXPECT_EQ(hover_text(o, 1, "Two"), "Second tip");
  EXPECT_EQ(hover_text(o, 2, "Three"), "Three");
}

TEST(ChoiceRow, StackedOnlyWhereTheSegmentsFitAloneButNotBesideTheLabel) {
  struct Case {
    float segments, available;
    bool stacked;
  };
  // These bounds agree with a label column of 0.42 of the width, at most 112 points, and a gap of
  // 6. For segments of 200 that is 200 + 112 + 6 = 318, the first width that fits beside the
  // label. For segments of 100 the cap is not reached, and (100 + 6) / 0.58 = 182.76 lies between
  // the two cases. Below the segments' own width stacking would not help, so 199 does not stack.
  for (const Case c : {Case{200, 200, true}, Case{200, 199, false}, Case{200, 317.9f, true}, Case{200, 318, false},
                       Case{200, 400, false}, Case{100, 182.7f, true}, Case{100, 182.8f, false}, Case{200, nan, false},
                       Case{200, inf, false}, Case{0, 0, true}, Case{0, 10, true}, Case{0, 10.4f, false}}) {
    EXPECT_EQ(widgets::choice_stacked(c.segments, c.available), c.stacked) << c.segments << " in " << c.available;
  }
}

// ---- the segmented control in frames ----

const std::vector<std::string_view> two_labels{"Stitch", "Jump and trim"};

// The natural widths of the labels as the toolkit measures them here.
std::vector<float> natural_of(gui::FrameDriver& driver, std::span<const std::string_view> labels, float size = 12.5f) {
  // The measuring has to happen inside a frame, because it needs a region with its fonts. The
  // default size is the one `text_size` gives for a control without the small text, and no icons
  // are counted.
  std::vector<float> out;
  in_frame(driver, [&](Region& ui) { out = segment_widths(ui, labels, size, {}); });
  return out;
}

float sum_of(const std::vector<float>& v) {
  float s = 0;
  for (const float x : v) s += x;
  return s;
}

// With the application's options: natural widths with room to spare, squeezed to the
// width inside the squeeze window, a dropdown below it.
TEST(Segments, NaturalSqueezedAndFallenBack) {
  TokensInForce force(Tokens::light());
  const float n = 2;
  float labels = 0;
  std::vector<float> natural;
  {
    // The probe has a scope and a driver of its own, so nothing it draws or stores reaches the
    // drivers of the cases. Taking 16 points a segment off the natural sum leaves the bare label
    // widths, from which the case widths are built.
    gui::FrameDriver probe;
    natural = natural_of(probe, two_labels);
    labels = sum_of(natural) - 16 * n;
  }
  ASSERT_GT(labels, 40);
  struct Case {
    float width;
    enum { Natural, Squeezed, Dropdown } form;
  };
  // With two segments the window runs from labels + 20 up to labels + 32. The second case sits on
  // the upper end and is still natural, the fourth sits on the lower end and is still squeezed,
  // and labels + 4 lies below both.
  for (const Case c : {Case{labels + 16 * n + 60, Case::Natural}, Case{labels + 16 * n, Case::Natural},
                       Case{labels + 12 * n, Case::Squeezed}, Case{labels + 10 * n, Case::Squeezed},
                       Case{labels + 2 * n, Case::Dropdown}}) {
    gui::FrameDriver driver;
    // The options are stored in the driver's context, so each new driver needs them set again
    // before its first frame.
    widgets::set_options(driver.ctx(), {true, true, true});
    std::optional<std::size_t> picked;
    in_frame(driver, [&](Region& ui) { picked = widgets::segments(ui, "Kind", two_labels, {}, {}, 0); }, c.width);
    const auto control = first_published_rect("dialog:segments:Kind");
    const auto first = first_published_rect("dialog:Kind:Stitch");
    const auto second = first_published_rect("dialog:Kind:Jump and trim");
    // The form can be told from the names: a dropdown publishes "dialog:widget:Kind" and no track.
    // The value is "Stitch" because position 0 was passed in, not because of a default.
    if (c.form == Case::Dropdown) {
      EXPECT_FALSE(control.has_value()) << c.width;
      EXPECT_TRUE(first_published_rect("dialog:widget:Kind").has_value()) << c.width;
      const gui::AccessNode* combo = node_labelled(driver, gui::Role::ComboBox, "Kind");
      ASSERT_NE(combo, nullptr);
      EXPECT_EQ(combo->value, "Stitch");
      continue;
    }
    ASSERT_TRUE(control && first && second) << c.width;
    if (c.form == Case::Natural) {
      EXPECT_FLOAT_EQ(control->width(), natural[0] + natural[1]) << c.width;
      EXPECT_FLOAT_EQ(first->width(), natural[0]) << c.width;
    } else {
      EXPECT_FLOAT_EQ(control->width(), c.width);
      // In the squeezed form the first segment gets its natural share of the room, and the second
      // has to end at the track's edge, so the two together leave no gap.
      EXPECT_NEAR(first->width(), c.width * natural[0] / (natural[0] + natural[1]), 1e-3f) << c.width;
      EXPECT_NEAR(second->max.x, control->max.x, 1e-3f);
    }
    EXPECT_FLOAT_EQ(control->height(), 28);
    EXPECT_EQ(picked, std::nullopt);
  }
}

// The all-default record (the preferences window): equal segments over the whole width,
// and a fallback that measures every segment as wide as the widest label asks.
TEST(Segmented, DefaultOptionsGiveEqualWidthsAndMeasureTheWidestLabel) {
  TokensInForce force(Tokens::light());
  const std::vector<std::string_view> labels{"A", "A considerably longer label"};
  float widest = 0;
  std::vector<float> natural;
  {
    gui::FrameDriver probe;
    natural = natural_of(probe, labels);
    // Taking the padding off the longer label gives the width that counts for both segments. The
    // short label "A" plays no part in it.
    widest = natural[1] - 16;
  }
  const float needed = 2 * (widest + 16);
  // Makes sure that the narrow case means something: at needed - 40 the natural widths would still
  // fit, so a dropdown there can only come from measuring by the widest label.
  ASSERT_GT(needed - 40, sum_of(natural));
  for (const float width : {needed + 10, needed - 40}) {
    gui::FrameDriver driver;
    std::size_t position = 0;
    in_frame(driver, [&](Region& ui) {
      layout::named_control(ui, "Prefs", [&](Region& in) { (void)segmented(in, position, labels, {}); });
    }, width);
    const auto control = first_published_rect("dialog:segments:Prefs");
    if (width > needed) {
      ASSERT_TRUE(control.has_value());
      EXPECT_FLOAT_EQ(control->width(), width);
      EXPECT_FLOAT_EQ(first_published_rect("dialog:Prefs:A")->width(), width / 2);
    } else {
      // The natural widths would fit; the equal ones do not.
      EXPECT_FALSE(control.has_value());
      EXPECT_NE(node_labelled(driver, gui::Role::ComboBox, "Prefs"), nullptr);
    }
  }
}

// With fit, elide or a disabled segment there is no dropdown, however narrow.
TEST(Segmented, NoFallbackForSizedOrDisabledControls) {
  TokensInForce force(Tokens::light());
  const std::vector<std::string_view> reasons{"Locked"};
  // One setting is tried at a time in a room of 40 points, far too narrow for the two labels. The
  // track must still appear and be exactly 40 wide. For the third round a reason on the first
  // segment alone is enough.
  for (int which = 0; which < 3; ++which) {
    gui::FrameDriver driver;
    std::size_t position = 0;
    SegmentedOptions o;
    if (which == 0) o.fit = true;
    if (which == 1) o.elide = true;
    if (which == 2) o.reasons = reasons;
    in_frame(driver, [&](Region& ui) {
      layout::named_control(ui, "Tight", [&](Region& in) { (void)segmented(in, position, two_labels, o); });
    }, 40);
    const auto control = first_published_rect("dialog:segments:Tight");
    ASSERT_TRUE(control.has_value()) << which;
    EXPECT_FLOAT_EQ(control->width(), 40) << which;
  }
}

TEST(Segmented, SingleSegmentIsRoundedAllRoundAndOutlinedInPrimaryWhenOn) {
  TokensInForce force(Tokens::light());
  const Tokens t = Tokens::light();
  const std::vector<std::string_view> only{"Only"};
  for (const bool on : {true, false}) {
    gui::FrameDriver driver;
    // No position is given, so only the `on` list can make the segment current.
    std::size_t position = no_position;
    SegmentedOptions o;
    o.on = {on};
    const auto frame = in_frame(driver, [&](Region& ui) {
      layout::named_control(ui, "One", [&](Region& in) { (void)segmented(in, position, only, o); });
    });
    const auto control = first_published_rect("dialog:segments:One");
    ASSERT_TRUE(control.has_value());
    bool outline = false, filled = false;
    // Shapes are matched to the track by place, since a lone segment covers the whole track.
    // Outline and fill may come from one shape or from two, so each is noted by itself. The
    // outline must be there in both rounds, the fill only when the segment is on.
    for (const auto& r : rect_shapes(frame)) {
      if (!same_rect(r.rect, *control)) continue;
      if (r.stroke.width > 0 && r.stroke_kind == gui::StrokeKind::Inside) {
        outline = true;
        EXPECT_EQ(r.stroke.color, on ? t.form_primary : t.control_border);
        EXPECT_EQ(r.radius, CornerRadii::same(t.control_radius));
      }
      if (r.fill == t.selected_bg) {
        filled = true;
        EXPECT_EQ(r.radius, CornerRadii::same(t.control_radius));
      }
    }
    EXPECT_TRUE(outline) << on;
    EXPECT_EQ(filled, on);
    EXPECT_TRUE(lines(frame).empty()) << "a single segment has no separator";
  }
}

TEST(Segmented, SeparatorsStandLeftOfEverySegmentButTheFirst) {
  const std::vector<std::string_view> three{"One", "Two", "Three"};
  Tokens bordered = Tokens::light();
  bordered.borders.control = theme::BorderLine{2, theme::from_rgb(0x123456)};
  // Both token sets live in the temporary list of the loop, which lasts as long as the loop does,
  // so the reference stays valid. The second set checks that separators follow the theme's border
  // line in width and colour.
  for (const Tokens& t : {Tokens::light(), bordered}) {
    TokensInForce force(t);
    gui::FrameDriver driver;
    std::size_t position = 0;
    const auto frame = in_frame(driver, [&](Region& ui) {
      layout::named_control(ui, "Three", [&](Region& in) { (void)segmented(in, position, three, {}); });
    });
    const auto control = first_published_rect("dialog:segments:Three");
    ASSERT_TRUE(control.has_value());
    const Stroke want = t.borders.control ? Stroke{2, t.borders.control->color} : Stroke{1, t.control_border};
    std::vector<float> xs;
    for (const auto& l : lines(frame)) {
      EXPECT_EQ(l.stroke, want);
      EXPECT_FLOAT_EQ(l.a.x, l.b.x);
      EXPECT_FLOAT_EQ(l.a.y, control->min.y);
      EXPECT_FLOAT_EQ(l.b.y, control->max.y);
      xs.push_back(l.a.x);
    }
    // Comparing whole lists checks number, place and order together: three segments give two
    // separators, at the left edges of the second and the third.
    EXPECT_EQ(xs, (std::vector<float>{first_published_rect("dialog:Three:Two")->min.x, first_published_rect("dialog:Three:Three")->min.x}));
  }
}

// A segment with a reason: faded form_dim ink, no pick on a click, its reason as hover
// text; its neighbour still picks.
TEST(Segmented, DisabledSegmentShowsItsReasonAndIgnoresClicks) {
  const Tokens t = Tokens::light();
  TokensInForce force(t);
  gui::FrameDriver driver;
  const std::vector<std::string_view> labels{"Locked one", "Free", "Other"};
  const std::vector<std::string_view> reasons{"Not for this object"};
  std::size_t position = 1;
  bool picked = false;
  SegmentedOptions o;
  o.reasons = reasons;
  const auto draw = [&](Region& ui) {
    // `|=` on a bool does not stop early, so the control is drawn in each frame even once `picked`
    // is true. With `||` the later frames would miss the control and its published rectangles.
    layout::named_control(ui, "Mode", [&](Region& in) { picked |= segmented(in, position, labels, o); });
  };
  const auto frame = in_frame(driver, draw);
  const auto* label = text_shape(frame, "Locked one");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->color, faded(t.form_dim));
  EXPECT_EQ(text_shape(frame, "Free")->color, t.selected_ink);

  const Rect locked = *first_published_rect("dialog:Mode:Locked one");
  const Rect other = *first_published_rect("dialog:Mode:Other");
  // Counts fills that have both the hover colour and exactly the segment's rectangle, so a hovered
  // neighbour does not count.
  const auto hover_fills = [&](const gui::FrameResult& f, const Rect& r) {
    int count = 0;
    for (const auto& shape : rect_shapes(f)) count += shape.rect == r && shape.fill == t.hover ? 1 : 0;
    return count;
  };
  // The free neighbour goes first to prove that the counter finds a hover fill at all; without
  // that, the 0 for the locked segment would say little.
  driver.move_to(gui::centre_of(other));
  EXPECT_EQ(hover_fills(in_frame(driver, draw), other), 1);
  driver.move_to(gui::centre_of(locked));
  EXPECT_EQ(hover_fills(in_frame(driver, draw), locked), 0) << "a disabled segment shows no hover";
  click_at(driver, gui::centre_of(locked), draw);
  EXPECT_FALSE(picked);
  EXPECT_EQ(position, 1u);
  const gui::AccessNode* node = node_labelled(driver, gui::Role::RadioButton, "Locked one");
  ASSERT_NE(node, nullptr);
  EXPECT_TRUE(node->disabled);
  EXPECT_EQ(node->description, "Not for this object");
  // The reason shows after the tooltip delay, although the segment is disabled.
  driver.wait(1.0);
  const auto rested = in_frame(driver, draw);
  EXPECT_NE(text_shape(rested, "Not for this object"), nullptr);

  // "Free" is already current, so the position stays 1 and only `picked` shows that the click got
  // through. The flag was still false after the click on the locked segment, so this click must
  // have set it.
  click_at(driver, gui::centre_of(*first_published_rect("dialog:Mode:Free")), draw);
  EXPECT_TRUE(picked);
  EXPECT_EQ(position, 1u);
}

// In segment form a click on the current segment is a pick; in dropdown form choosing
// the current entry again is not.
TEST(Segmented, ClickingTheCurrentSegmentPicksButRepickingInTheDropdownDoesNot) {
  TokensInForce force(Tokens::light());
  // The same code runs in both forms: 300 points leave room for the segments, and 40 force the
  // dropdown. Only the count of picks tells a repeated choice from an ignored click, since the
  // position is 1 either way.
  for (const float width : {300.0f, 40.0f}) {
    gui::FrameDriver driver;
    std::size_t position = 1;
    int picks = 0;
    Response combo;
    const auto draw = [&](Region& ui) {
      layout::named_control(ui, "Mode", [&](Region& in) {
        if (segmented(in, position, two_labels, {})) ++picks;
      });
    };
    in_frame(driver, draw, width);
    if (width > 100) {
      click_at(driver, gui::centre_of(*first_published_rect("dialog:Mode:Jump and trim")), draw, width);
      EXPECT_EQ(picks, 1);
      EXPECT_EQ(position, 1u);
      click_at(driver, gui::centre_of(*first_published_rect("dialog:Mode:Stitch")), draw, width);
      EXPECT_EQ(picks, 2);
      EXPECT_EQ(position, 0u);
      continue;
    }
    // Open the list, choose the current entry, open again, choose the other.
    click_at(driver, gui::centre_of(*first_published_rect("dialog:widget:Mode")), draw, width);
    // One more frame lays out the opened list, so that its entries have published rectangles to
    // click on.
    in_frame(driver, draw, width);
    ASSERT_TRUE(first_published_rect("dialog:Mode:Jump and trim").has_value());
    click_at(driver, gui::centre_of(*first_published_rect("dialog:Mode:Jump and trim")), draw, width);
    EXPECT_EQ(picks, 0);
    EXPECT_EQ(position, 1u);
    // Lets the list close before the field is clicked again; the count then has to rise by one for
    // the other entry only.
    in_frame(driver, draw, width);
    click_at(driver, gui::centre_of(*first_published_rect("dialog:widget:Mode")), draw, width);
    in_frame(driver, draw, width);
    ASSERT_TRUE(first_published_rect("dialog:Mode:Stitch").has_value());
    click_at(driver, gui::centre_of(*first_published_rect("dialog:Mode:Stitch")), draw, width);
    EXPECT_EQ(picks, 1);
    EXPECT_EQ(position, 0u);
  }
}

// Without a current position no segment is current; the fallback marks the first entry
// unless the application asks for no default.
TEST(Segments, NoCurrentShowsNoneAndTheFallbackFollowsTheOptions) {
  TokensInForce force(Tokens::light());
  {
    gui::FrameDriver driver;
    // The buttons must report false and not an absent state: "none chosen" is still an answer for
    // a radio button.
    in_frame(driver, [&](Region& ui) { (void)widgets::segments(ui, "Mixed", two_labels, {}, {}, std::nullopt); });
    for (const std::string_view label : two_labels) {
      const gui::AccessNode* node = node_labelled(driver, gui::Role::RadioButton, label);
      ASSERT_NE(node, nullptr);
      EXPECT_EQ(node->selected, std::optional<bool>(false)) << label;
    }
  }
  for (const bool no_default : {false, true}) {
    for (const bool stored : {false, true}) {
      // Without stored options there is no flag to pass on, so this pair would only repeat another
      // one. Three rounds are left: nothing stored, stored with a default, and stored without one.
      if (!stored && no_default) continue;
      gui::FrameDriver driver;
      if (stored) widgets::set_options(driver.ctx(), {false, no_default, false});
      // 30 points are too narrow for segments, which brings out the dropdown and the text it shows
      // when nothing is current.
      in_frame(driver, [&](Region& ui) { (void)widgets::segments(ui, "Mixed", two_labels, {}, {}, std::nullopt); }, 30);
      const gui::AccessNode* combo = node_labelled(driver, gui::Role::ComboBox, "Mixed");
      ASSERT_NE(combo, nullptr);
      EXPECT_EQ(combo->value, no_default ? "" : "Stitch") << no_default << stored;
    }
  }
}

TEST(Segments, AnnounceARadioGroupOfRadioButtons) {
  TokensInForce force(Tokens::light());
  gui::FrameDriver driver;
  const std::vector<std::string_view> spoken{"", "Jump, then cut the thread"};
  const std::vector<std::string_view> tips{"Sew to this point"};
  // The spoken list has an empty first entry and the tips stop after the first, so one call covers
  // a name taken from the label, a name taken from the list, a given tip and a missing one. The
  // second button can be found only under its spoken name.
  in_frame(driver, [&](Region& ui) { (void)widgets::segments(ui, "Command", two_labels, spoken, tips, 0); });
  const gui::AccessNode* group = node_labelled(driver, gui::Role::RadioGroup, "Command");
  ASSERT_NE(group, nullptr);
  EXPECT_FALSE(group->disabled);
  EXPECT_EQ(group->selected, std::nullopt);
  const gui::AccessNode* first = node_labelled(driver, gui::Role::RadioButton, "Stitch");
  const gui::AccessNode* second = node_labelled(driver, gui::Role::RadioButton, "Jump, then cut the thread");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->selected, std::optional<bool>(true));
  EXPECT_EQ(second->selected, std::optional<bool>(false));
  EXPECT_EQ(first->description, "Sew to this point");
  EXPECT_EQ(second->description, "Jump and trim");  // no tip: the label itself
  // The group lists its buttons by id in the order of the segments, which is the order a screen
  // reader steps through them.
  EXPECT_EQ(group->children, (std::vector<WidgetId>{first->id, second->id}));
}

// A bevelled theme sinks the current segment, and a focused one while Space is held.
TEST(Segmented, BevelSinksForTheCurrentSegmentAndForSpaceOnTheFocusedOne) {
  const Tokens t = with_bevel(Tokens::light());
  TokensInForce force(t);
  gui::FrameDriver driver;
  std::size_t position = 0;
  SegmentedOptions o;
  o.on = {true, false};  // a key press picks, but the second segment stays not current
  o.focus = 1;
  const auto draw = [&](Region& ui) {
    layout::named_control(ui, "Bevel", [&](Region& in) { (void)segmented(in, position, two_labels, o); });
  };
  // Builds the expected shapes by letting the theme's own bevel paint into a recorder. The test
  // therefore compares with what the theme draws and needs no list of lines and colours that would
  // have to follow each change of the bevel.
  const auto bevel_of = [&](const Rect& r, const CornerRadii& radii, bool sunken) {
    gui::RecordingPainter p;
    t.borders.bevel->paint(p, r, radii, sunken, true);
    std::vector<gui::Shape> out;
    for (const auto& s : p.shapes()) out.push_back(s.shape);
    return out;
  };
  // Looks for the expected shapes as an unbroken run, so the bevel must be painted in one go and
  // in the same order. An empty run would match any frame, hence the check further down that the
  // bevel paints something.
  const auto contains_run = [](const gui::FrameResult& frame, const std::vector<gui::Shape>& run) {
    for (std::size_t i = 0; i + run.size() <= frame.shapes.size(); ++i) {
      bool all = true;
      for (std::size_t k = 0; k < run.size() && all; ++k) all = frame.shapes[i + k].shape == run[k];
      if (all) return true;
    }
    return false;
  };
  in_frame(driver, draw);
  // The checks read a second frame, after the control has been drawn once with the focus asked for
  // on segment 1.
  const auto idle = in_frame(driver, draw);
  const Rect first = *first_published_rect("dialog:Bevel:Stitch");
  const Rect second = *first_published_rect("dialog:Bevel:Jump and trim");
  const CornerRadii left = segment_radii(t, 0, 2), right = segment_radii(t, 1, 2);
  ASSERT_FALSE(bevel_of(second, right, true).empty());
  EXPECT_TRUE(contains_run(idle, bevel_of(first, left, true)));
  EXPECT_TRUE(contains_run(idle, bevel_of(second, right, false)));
  EXPECT_FALSE(contains_run(idle, bevel_of(second, right, true)));
  // Focused: the 1-point primary ring inside along the segment's corners.
  bool ring = false;
  // The ring must match the segment's rectangle, radii, stroke and stroke kind together. A looser
  // test could take a part of the bevel for it.
  for (const auto& r : rect_shapes(idle)) {
    ring |= r.rect == second && r.radius == right && r.stroke == Stroke{1, t.form_primary} &&
            r.stroke_kind == gui::StrokeKind::Inside;
  }
  EXPECT_TRUE(ring);
  // No outline of the track in the bevelled look.
  for (const auto& r : rect_shapes(idle)) EXPECT_FALSE(same_rect(r.rect, *first_published_rect("dialog:segments:Bevel")) && r.stroke.width > 0);

  // Enter has to behave as Space does. Each key is released and the raised bevel checked again
  // before the next one, so Enter starts from a segment that is not held. The `on` list keeps the
  // second segment from becoming current, so the sunken bevel can only come from the held key.
  for (const gui::Key key : {gui::Key::Space, gui::Key::Enter}) {
    driver.key(key, true);
    in_frame(driver, draw);
    const auto held = in_frame(driver, draw);
    EXPECT_TRUE(contains_run(held, bevel_of(second, right, true)));
    driver.key(key, false);
    in_frame(driver, draw);
    const auto released = in_frame(driver, draw);
    EXPECT_TRUE(contains_run(released, bevel_of(second, right, false)));
  }
}

TEST(Segmented, HandlesPrimaryNoteAndCustomPainter) {
  TokensInForce force(Tokens::light());
  gui::FrameDriver driver;
  const std::vector<std::string_view> handles{"tool:stitch"};
  std::size_t position = 0;
  std::vector<std::pair<std::size_t, Color>> painted;
  SegmentedOptions o;
  o.handles = handles;
  o.primary = true;
  // The painter is called once for each segment with its content rectangle and the ink already
  // chosen for its state. The calls are recorded here and compared after the frame.
  o.paint = [&](const gui::Painter&, const Rect& content, std::size_t i, Color ink) {
    painted.emplace_back(i, ink);
    EXPECT_GT(content.width(), 0);
  };
  WidgetId surf;
  in_frame(driver, [&](Region& ui) {
    // The surface's id can be asked for only while its region is being drawn, so it is kept for
    // looking up the primaries after the frame.
    surf = surface::of(ui);
    layout::named_control(ui, "Tool", [&](Region& in) { (void)segmented(in, position, two_labels, o); });
  });
  ASSERT_TRUE(first_published_rect("tool:stitch").has_value());
  // The handle is a further name for the same rectangle: the usual name built from control and
  // label is still published. The list covers just the first segment, and the second needs no
  // entry.
  EXPECT_EQ(*first_published_rect("tool:stitch"), *first_published_rect("dialog:Tool:Stitch"));
  const auto* primaries = surface::primaries(driver.ctx(), surf);
  ASSERT_NE(primaries, nullptr);
  EXPECT_EQ(primaries->names, std::vector<std::string>{"Tool"});
  const Tokens t = Tokens::get();
  ASSERT_EQ(painted.size(), 2u);
  // The current segment gets the ink that reads on the primary fill and the other one the normal
  // form ink, so a custom icon stays legible in both states.
  EXPECT_EQ(painted[0], (std::pair<std::size_t, Color>{0, actions::on_fill_ink(t, t.form_primary)}));
  EXPECT_EQ(painted[1], (std::pair<std::size_t, Color>{1, t.form_ink}));
  // The control's handle is the centre of its track.
  EXPECT_EQ(registry::handle_at("dialog:Tool"), std::optional<Vec2>(gui::centre_of(*first_published_rect("dialog:segments:Tool"))));
}

// An icon widens its segment by 24 points and sits in a 14-point box before the label.
TEST(Segmented, IconsWidenTheirSegments) {
  TokensInForce force(Tokens::light());
  gui::FrameDriver driver;
  const std::vector<std::string_view> icons{"needle"};
  const std::vector<float> plain = natural_of(driver, two_labels);
  std::vector<float> with_icon;
  in_frame(driver, [&](Region& ui) { with_icon = segment_widths(ui, two_labels, 12.5f, icons); });
  // The icon list has one entry, so only the first segment grows; a segment past its end is
  // measured without an icon.
  EXPECT_EQ(with_icon, (std::vector<float>{plain[0] + 24, plain[1]}));
  std::size_t position = 0;
  SegmentedOptions o;
  o.icons = icons;
  o.natural = true;
  const auto frame = in_frame(driver, [&](Region& ui) {
    layout::named_control(ui, "Tool", [&](Region& in) { (void)segmented(in, position, two_labels, o); });
  });
  const Rect first = *first_published_rect("dialog:Tool:Stitch");
  EXPECT_FLOAT_EQ(first.width(), plain[0] + 24);
  const auto* label = text_shape(frame, "Stitch");
  ASSERT_NE(label, nullptr);
  // The segment is the label plus 16 + 24 = 40 points, and icon, gap and label take the label plus
  // 20. Centring leaves 10 on either side, so the label starts about 10 + 14 + 6 = 30 points in,
  // clear of the bound of 27.
  EXPECT_GT(label->pos.x, first.min.x + 8 + 14 + 6 - 1) << "the label follows the icon box and its gap";
}

TEST(Segmented, EmptyListDrawsAnEmptyTrackAndNeverPicks) {
  TokensInForce force(Tokens::light());
  gui::FrameDriver driver;
  std::size_t position = 0;
  bool picked = false;
  in_frame(driver, [&](Region& ui) {
    layout::named_control(ui, "Empty", [&](Region& in) {
      SegmentedOptions o;
      // With natural widths the track is the sum of no segments, which is 0. The height does not
      // depend on the labels and stays at 28, so the row keeps its place in the layout.
      o.natural = true;
      picked = segmented(in, position, {}, o);
    });
  });
  const auto control = first_published_rect("dialog:segments:Empty");
  ASSERT_TRUE(control.has_value());
  EXPECT_FLOAT_EQ(control->width(), 0);
  EXPECT_FLOAT_EQ(control->height(), 28);
  EXPECT_FALSE(picked);
}

TEST(SegmentTrack, OwnedLabelsAndTheScopesResponse) {
  TokensInForce force(Tokens::light());
  gui::FrameDriver driver;
  const std::vector<std::string> labels{"0°", "45°", "90°"};
  const std::vector<std::string> spoken{"Along", "Diagonal", "Across"};
  widgets::TrackPick pick;
  // `pick` is overwritten by each draw and so holds the answer of the last frame only. Whoever
  // needs the picked position has to read it in the same frame.
  const auto draw = [&](Region& ui) { pick = widgets::segment_track(ui, "Stitch direction", labels, spoken, {}, 2); };
  in_frame(driver, draw);
  const auto control = first_published_rect("dialog:segments:Stitch direction");
  ASSERT_TRUE(control.has_value());
  EXPECT_TRUE(same_rect(pick.response.rect, *control));
  // The access tree uses the spoken name, while the published rectangle further down is still
  // found under the visible label "45°".
  EXPECT_NE(node_labelled(driver, gui::Role::RadioButton, "Diagonal"), nullptr);
  click_at(driver, gui::centre_of(*first_published_rect("dialog:Stitch direction:45°")), [&](Region& ui) {
    draw(ui);
    if (pick.picked) {
      EXPECT_EQ(pick.picked, std::optional<std::size_t>(1));
    }
  });
}

// ---- chips and list rows ----

TEST(Chips, ChipIsTwentyTwoHighWithRadiusTenAndPublished) {
  const Tokens t = Tokens::light();
  TokensInForce force(t);
  for (const bool selected : {false, true}) {
    gui::FrameDriver driver;
    Response chip, row;
    const auto frame = in_frame(driver, [&](Region& ui) {
      chip = choice_chip(ui, "Satin", "Satin", selected);
      row = list_picker(ui, "Madeira", "Madeira Polyneon", selected);
    });
    EXPECT_FLOAT_EQ(chip.rect.height(), 22);
    EXPECT_GT(chip.rect.width(), 16);
    EXPECT_EQ(first_published_rect("dialog:list:Satin"), std::optional<Rect>(chip.rect));
    bool fill = false, border = false;
    // Only shapes with exactly the chip's rectangle count. Fill and border are gathered
    // separately, because they may arrive in one shape or in two, and both must have been seen in
    // the end.
    for (const auto& r : rect_shapes(frame)) {
      if (r.rect != chip.rect) continue;
      EXPECT_EQ(r.radius, CornerRadii::same(10));
      fill |= r.fill == (selected ? t.selected_bg : t.control_fill);
      border |= r.stroke == Stroke{1, selected ? t.form_primary : t.control_border};
    }
    EXPECT_TRUE(fill && border) << selected;
    const auto* node = driver.ctx().last_access_tree().find(chip.id);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->selected, std::optional<bool>(selected));

    // A list row takes the whole 300 points and is 28 high, unlike the chip, which is sized by its
    // label. Both publish under the "dialog:list:" prefix with the first name they are given.
    EXPECT_FLOAT_EQ(row.rect.width(), 300);
    EXPECT_FLOAT_EQ(row.rect.height(), 28);
    EXPECT_EQ(first_published_rect("dialog:list:Madeira"), std::optional<Rect>(row.rect));
    EXPECT_EQ(driver.ctx().last_access_tree().find(row.id)->selected, std::optional<bool>(selected));
  }
}

}  // namespace
}  // namespace choice_test
}  // namespace zorl::ui::choice

// ---- the typed layer ----

namespace zorl::ui::widgets {
namespace choice_test {
namespace {

using gui::Vec2;
using theme::Tokens;

using test_support::click_at;
using test_support::first_published_rect;
using test_support::in_frame;

// The light tokens in force for one test.
struct TypedTokens : test_support::TokensInForce {
  // The tests declare this before their driver, so it is destroyed after the driver and the tokens
  // stay in force for the driver's whole life.
  TypedTokens() : TokensInForce(Tokens::light()) {}
};

enum class Cmd : std::uint8_t { Stitch, Jump, Trim, Stop };

// None can mean two things: there is no radio button with that label, or it has no selected state.
// The tests therefore compare with an explicit true or false. If several controls share a label,
// the first one in the tree answers.
std::optional<bool> selected_of(gui::FrameDriver& driver, std::string_view label) {
  for (const auto& n : driver.ctx().last_access_tree().nodes) {
    if (n.role == gui::Role::RadioButton && n.label == label) return n.selected;
  }
  return std::nullopt;
}

TEST(TypedChoice, WithTipsKeepsTheOrderAndGivesNoTips) {
  // The value type has to be written out, since nested braces give the compiler nothing to deduce
  // it from.
  const auto triples = with_tips<Cmd>({{Cmd::Jump, "Jump"}, {Cmd::Stitch, "Stitch"}});
  ASSERT_EQ(triples.size(), 2u);
  EXPECT_EQ(triples[0].value, Cmd::Jump);
  EXPECT_EQ(triples[1].label, "Stitch");
  EXPECT_TRUE(triples[0].tip.empty() && triples[1].tip.empty());
}

// The options bar's command of a hand-placed stitch: mixed, picked, picked again.
TEST(TypedChoice, SegmentedOfAnswersPickedValuesAndTheVariableFormsChangesOnly) {
  TypedTokens force;
  gui::FrameDriver driver;
  const std::vector<ChoiceOption<Cmd>> options{{Cmd::Stitch, "Stitch", "Sew to this point"},
                                               {Cmd::Jump, "Jump", "Move here without sewing"},
                                               {Cmd::Trim, "Trim", "Cut the thread here"},
                                               {Cmd::Stop, "Stop", "Pause the machine here (and trim)"}};
  std::optional<Cmd> current;  // mixed
  std::vector<Cmd> answers;
  // The call hands back the picked value and leaves `current` alone; storing it is the caller's
  // task. That is why the test sets `current` itself before it checks that "Trim" is shown as
  // selected.
  const auto draw = [&](Region& ui) {
    if (const auto v = segmented_of<Cmd>(ui, "Command", current, options)) answers.push_back(*v);
  };
  in_frame(driver, draw);
  for (const char* label : {"Stitch", "Jump", "Trim", "Stop"}) EXPECT_EQ(selected_of(driver, label), std::optional<bool>(false));
  click_at(driver, gui::centre_of(*first_published_rect("dialog:Command:Trim")), draw);
  EXPECT_EQ(answers, std::vector<Cmd>{Cmd::Trim});
  current = Cmd::Trim;
  in_frame(driver, draw);
  EXPECT_EQ(selected_of(driver, "Trim"), std::optional<bool>(true));
  click_at(driver, gui::centre_of(*first_published_rect("dialog:Command:Trim")), draw);
  EXPECT_EQ(answers, (std::vector<Cmd>{Cmd::Trim, Cmd::Trim}));  // the chosen one again

  // The variable forms write only a different value.
  Cmd value = Cmd::Jump;
  int changes = 0;
  const std::vector<ChoicePair<Cmd>> pairs{{Cmd::Stitch, "Stitch"}, {Cmd::Jump, "Jump"}};
  // The count runs on through both rounds. The plain form ends at 1; the row form must leave it at
  // 1 for the click on the current "Jump" and raise it to 2 for "Stitch". The value is set back to
  // "Jump" at the end, so that the second round starts the same way.
  for (const bool row : {false, true}) {
    const auto plain = [&](Region& ui) {
      if (row ? choice(ui, "Cmd", value, pairs) : segmented(ui, "Cmd", value, pairs)) ++changes;
    };
    in_frame(driver, plain);
    click_at(driver, gui::centre_of(*first_published_rect("dialog:Cmd:Jump")), plain);
    EXPECT_EQ(changes, row ? 1 : 0);
    EXPECT_EQ(value, Cmd::Jump);
    click_at(driver, gui::centre_of(*first_published_rect("dialog:Cmd:Stitch")), plain);
    EXPECT_EQ(value, Cmd::Stitch);
    EXPECT_EQ(changes, row ? 2 : 1);
    value = Cmd::Jump;
  }
}

// Two options with one value: the first shows as chosen, either answers the value, and
// the variable form reports no change.
TEST(TypedChoice, EqualValuesAndBooleans) {
  TypedTokens force;
  gui::FrameDriver driver;
  Cmd value = Cmd::Stop;
  bool changed = false;
  std::optional<Cmd> answered;
  const std::vector<ChoicePair<Cmd>> pairs{{Cmd::Stop, "Stop"}, {Cmd::Stop, "Halt"}, {Cmd::Jump, "Jump"}};
  const auto draw = [&](Region& ui) {
    changed |= segmented(ui, "Twice", value, pairs);
    // The two calls show the difference for one click on "Halt": the variable form compares values
    // and sees Stop equal to Stop, while this form reports the pick itself and answers Stop.
    if (auto v = segmented_of<Cmd>(ui, "Twice of", value, with_tips<Cmd>(pairs))) answered = v;
  };
  in_frame(driver, draw);
  EXPECT_EQ(selected_of(driver, "Stop"), std::optional<bool>(true));
  EXPECT_EQ(selected_of(driver, "Halt"), std::optional<bool>(false));
  click_at(driver, gui::centre_of(*first_published_rect("dialog:Twice:Halt")), draw);
  click_at(driver, gui::centre_of(*first_published_rect("dialog:Twice of:Halt")), draw);
  EXPECT_FALSE(changed);
  EXPECT_EQ(value, Cmd::Stop);
  EXPECT_EQ(answered, std::optional<Cmd>(Cmd::Stop));

  bool on = false;
  int flips = 0;
  const auto flag = [&](Region& ui) {
    // A bool works as the value type like an enum, with its two values as the options; choosing
    // "On" writes true and counts as one change.
    if (choice(ui, "Trims", on, {{false, "Off"}, {true, "On"}})) ++flips;
  };
  in_frame(driver, flag);
  click_at(driver, gui::centre_of(*first_published_rect("dialog:Trims:On")), flag);
  EXPECT_TRUE(on);
  EXPECT_EQ(flips, 1);
}

// With an optional value type the inner none is an option like any other.
TEST(TypedChoice, InnerNoneOfAnOptionalTypeIsAValue) {
  TypedTokens force;
  gui::FrameDriver driver;
  using Look = std::optional<Cmd>;
  const std::vector<ChoiceOption<Look>> options{{std::nullopt, "None", ""}, {Cmd::Jump, "Jump", ""}};
  std::optional<Look> current;  // mixed: nothing chosen
  // Three layers have to be kept apart here: whether an answer was stored, whether a pick was
  // made, and the picked value, which may itself be none. A test of the innermost layer alone
  // could not tell a pick of "None" from no pick.
  std::optional<std::optional<Look>> answer;
  const auto draw = [&](Region& ui) {
    const std::optional<Look> got = choice_of<Look>(ui, "Border", current, options);
    if (got) answer = got;
  };
  in_frame(driver, draw);
  EXPECT_EQ(selected_of(driver, "None"), std::optional<bool>(false));
  // Assigning an empty `Look` fills the outer optional with an empty inner one, which selects
  // "None". Assigning `std::nullopt` instead would clear the outer one and mean mixed again.
  current = Look{};  // the inner none is current
  in_frame(driver, draw);
  EXPECT_EQ(selected_of(driver, "None"), std::optional<bool>(true));
  EXPECT_EQ(selected_of(driver, "Jump"), std::optional<bool>(false));
  click_at(driver, gui::centre_of(*first_published_rect("dialog:Border:None")), draw);
  ASSERT_TRUE(answer.has_value());       // a pick was made ...
  ASSERT_TRUE(answer->has_value());      // ... of an option ...
  EXPECT_EQ(**answer, std::nullopt);     // ... whose value is the inner none
}

// Stacked exactly when the segments fit alone but not beside the label; the stacked
// scope's 3-point spacing ends with it.
TEST(TypedChoice, ChoiceRowStacksBetweenItsBoundaries) {
  TypedTokens force;
  const std::vector<ChoiceOption<Cmd>> options{{Cmd::Stitch, "Stitch", ""}, {Cmd::Jump, "Jump", ""},
                                               {Cmd::Trim, "Trim", ""}, {Cmd::Stop, "Stop", ""}};
  float s = 0;
  {
    gui::FrameDriver probe;
    in_frame(probe, [&](Region& ui) {
      const std::vector<std::string_view> labels{"Stitch", "Jump", "Trim", "Stop"};
      s = segments_width(ui, labels);
    });
  }
  // The expected bound s + 118 holds only where the label column has reached its cap of 112
  // points. That needs a row of at least 112 / 0.42 = 266.7, so segments of about 149 or more;
  // with shorter labels the cases below would test the wrong width.
  ASSERT_GE(0.42f * (s + 118), 112) << "the label column is capped at this width";
  struct Case {
    float width;
    bool stacked;
  };
  // At s the segments just fill a line of their own, and at s - 1 they fit nowhere, so the row
  // stays beside its label with a dropdown. At s + 117 one point is missing beside the label, and
  // at s + 118 it fits.
  for (const Case c : {Case{s, true}, Case{s - 1, false}, Case{s + 117, true}, Case{s + 118, false}}) {
    gui::FrameDriver driver;
    gui::Rect next;
    const auto draw = [&](Region& ui) {
      // A spacing of 9 differs from the stacked row's own 3, so the two gaps measured below cannot
      // be mixed up. The small area allocated after the row shows which spacing is in force once
      // the row has ended.
      ui.style_mut().spacing.item_spacing.y = 9;
      (void)choice_of<Cmd>(ui, "Command", Cmd::Jump, options);
      next = ui.allocate({10, 10}, gui::Sense::hover()).rect;
    };
    in_frame(driver, draw, c.width);
    in_frame(driver, draw, c.width);
    const gui::AccessNode* label = nullptr;
    for (const auto& n : driver.ctx().last_access_tree().nodes) {
      if (n.role == gui::Role::Label && n.label == "Command") label = &n;
    }
    ASSERT_NE(label, nullptr) << c.width;
    ASSERT_TRUE(label->bounds.has_value());
    // The control publishes one of two names, depending on whether it was drawn as segments or as
    // a dropdown. The checks below hold for both forms, so whichever is there is used.
    const gui::Rect control = first_published_rect("dialog:segments:Command").value_or(first_published_rect("dialog:widget:Command").value_or(gui::Rect{}));
    if (c.stacked) {
      EXPECT_FLOAT_EQ(label->bounds->width(), c.width);
      EXPECT_FLOAT_EQ(control.min.y, label->bounds->max.y + 3) << c.width;
      EXPECT_FLOAT_EQ(next.min.y, control.max.y + 9) << "the tight spacing stays inside";
    } else {
      // Beside the label means two things: the control starts to the right of the label's edge,
      // and the two overlap in height.
      EXPECT_FLOAT_EQ(label->bounds->width(), row_label_width(c.width)) << c.width;
      EXPECT_GT(control.min.x, label->bounds->max.x) << c.width;
      EXPECT_LT(control.min.y, label->bounds->max.y) << c.width;
    }
  }
}

// ---- typed dropdowns ----

enum class Layer : std::uint8_t { Edge, Zigzag, Tatami, Centre };

// Looks the node up by id, because two dropdowns may carry the same label. A missing node and a
// node without an expanded state both give none, which is why the closed dropdown is checked as
// "not true" and not as false.
std::optional<bool> expanded_of(gui::FrameDriver& driver, WidgetId id) {
  const gui::AccessNode* node = driver.ctx().last_access_tree().find(id);
  return node == nullptr ? std::nullopt : node->expanded;
}

TEST(TypedDropdown, CopiesWithNumberedIdsOpenApartAndPickApart) {
  TypedTokens force;
  gui::FrameDriver driver;
  const std::vector<std::pair<Layer, std::string>> options{{Layer::Edge, "Edge run"}, {Layer::Zigzag, "Zigzag"},
                                                           {Layer::Tatami, "Tatami"}};
  Layer first = Layer::Edge, second = Layer::Edge;
  Response a, b;
  bool a_changed = false, b_changed = false;
  const auto draw = [&](Region& ui) {
    // Both copies have the same name and label, so only the number in the id keeps their open
    // state apart. Their entries are published under the same names as well; the test opens one
    // list at a time, so a name such as "dialog:Underlay:Tatami" leads to the list that is open.
    a = dropdown(ui, std::pair<std::string_view, std::size_t>{"underlay", 1}, "Underlay", "first", 120, first, options, {});
    b = dropdown(ui, std::pair<std::string_view, std::size_t>{"underlay", 2}, "Underlay", "second", 120, second, options, {});
    // The changed flag belongs to a single frame, and later frames replace the response, so it is
    // gathered over all the frames drawn.
    a_changed |= a.changed;
    b_changed |= b.changed;
  };
  in_frame(driver, draw);
  EXPECT_NE(a.id, b.id);
  click_at(driver, gui::centre_of(b.rect), draw);
  in_frame(driver, draw);
  EXPECT_EQ(expanded_of(driver, b.id), std::optional<bool>(true));
  EXPECT_NE(expanded_of(driver, a.id), std::optional<bool>(true));
  click_at(driver, gui::centre_of(*first_published_rect("dialog:Underlay:Tatami")), draw);
  EXPECT_EQ(second, Layer::Tatami);
  EXPECT_EQ(first, Layer::Edge);
  EXPECT_TRUE(b_changed);
  EXPECT_FALSE(a_changed);
  // Draws once with the list of the second copy closed before the first copy is opened, so the
  // entry looked up next belongs to the first.
  in_frame(driver, draw);
  click_at(driver, gui::centre_of(a.rect), draw);
  in_frame(driver, draw);
  click_at(driver, gui::centre_of(*first_published_rect("dialog:Underlay:Zigzag")), draw);
  EXPECT_EQ(first, Layer::Zigzag);
  EXPECT_EQ(second, Layer::Tatami);
  EXPECT_TRUE(a_changed);
}

// The first equal option is current; picking any equal one changes and marks nothing; a
// value outside the options shows the caller's text until a pick sets it.
TEST(TypedDropdown, EqualValuesShortTipsAndAValueOutsideTheOptions) {
  TypedTokens force;
  gui::FrameDriver driver;
  const std::vector<std::pair<Layer, std::string_view>> options{{Layer::Edge, "Edge run"}, {Layer::Edge, "Edge again"},
                                                                {Layer::Zigzag, "Zigzag"}};
  const std::vector<std::string> tips{"Runs along the edge"};
  // This value is in none of the options, so no entry is current at first and the field has only
  // the caller's text to show.
  Layer value = Layer::Centre;
  std::vector<bool> changes;
  Response r;
  const auto draw = [&](Region& ui) {
    r = dropdown(ui, "kind", "Underlay", value == Layer::Centre ? "Choose…" : "Edge", 140, value, options, tips);
    changes.push_back(r.changed);
  };
  // Opens the list, draws it once so that the entry has a rectangle, and forgets the changes seen
  // so far just before the click; what is left afterwards comes from the pick alone. The failing
  // assertion leaves only this lambda, not the whole test.
  const auto open_and_pick = [&](std::string_view entry) {
    in_frame(driver, draw);
    click_at(driver, gui::centre_of(r.rect), draw);
    in_frame(driver, draw);
    const auto at = first_published_rect(std::string("dialog:Underlay:") + std::string(entry));
    ASSERT_TRUE(at.has_value()) << entry;
    changes.clear();
    click_at(driver, gui::centre_of(*at), draw);
  };
  const auto any_change = [&] {
    for (const bool c : changes) if (c) return true;
    return false;
  };
  in_frame(driver, draw);
  const gui::AccessNode* node = driver.ctx().last_access_tree().find(r.id);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->value, "Choose…");
  EXPECT_EQ(node->label, "Underlay");
  EXPECT_EQ(node->role, gui::Role::ComboBox);

  // The value goes from Centre to Edge, a real change, although the entry clicked is the second of
  // the two equal ones. The same click again finds Edge already there and must report nothing.
  open_and_pick("Edge again");
  EXPECT_EQ(value, Layer::Edge);
  EXPECT_TRUE(any_change());
  open_and_pick("Edge again");  // equal to the current value
  EXPECT_EQ(value, Layer::Edge);
  EXPECT_FALSE(any_change());
  open_and_pick("Edge run");  // the current entry itself
  EXPECT_FALSE(any_change());
  open_and_pick("Zigzag");
  EXPECT_EQ(value, Layer::Zigzag);
  EXPECT_TRUE(any_change());

  // The tips reach the options they cover; the rest have none.
  in_frame(driver, draw);
  click_at(driver, gui::centre_of(r.rect), draw);
  in_frame(driver, draw);
  // The entries are in the tree only while the list is open, hence the click and the extra frame
  // before. One tip was given for three options: the first gets it and the others have an empty
  // description, not their own label.
  std::vector<std::string> descriptions;
  for (const auto& n : driver.ctx().last_access_tree().nodes) {
    if (n.label == "Edge run" || n.label == "Edge again" || n.label == "Zigzag") descriptions.push_back(n.description);
  }
  EXPECT_EQ(descriptions, (std::vector<std::string>{"Runs along the edge", "", ""}));
}

TEST(TypedDropdown, EmptyOptionsNeverChangeTheVariable) {
  TypedTokens force;
  gui::FrameDriver driver;
  std::string stabilizer = "Tear-away";
  Response r;
  const std::vector<std::pair<std::string, std::string>> none;
  // The variable supplies the shown text as well as the value, so with no options the field still
  // reads "Tear-away". Opening the empty list must neither write to the string nor report a
  // change.
  const auto draw = [&](Region& ui) { r = dropdown(ui, "stabilizer", "Stabilizer", stabilizer, 120, stabilizer, none, {}); };
  in_frame(driver, draw);
  click_at(driver, gui::centre_of(r.rect), draw);
  in_frame(driver, draw);
  EXPECT_EQ(stabilizer, "Tear-away");
  EXPECT_FALSE(r.changed);
}

}  // namespace
}  // namespace choice_test
}  // namespace zorl::ui::widgets
