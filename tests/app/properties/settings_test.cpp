// The stitch settings rows on the headless host, drawn alone over a working copy in the
// panel's column: which rows each style and direction shows, what the switches and
// buttons do to the copy and what they ask the caller, the touched flags, the density
// steps, and that rows drawn and left alone never write.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <iostream>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/state/properties/properties_settings.hpp"
#include "panel_support.hpp"
#include "zorl/gui/scroll.hpp"

namespace props_panel_test {
namespace settings_test {
namespace {

using design::params::AutoSpacing;
using design::params::MotifKind;
using properties::DirectionMode;
using properties::Mixed;
using properties::SettingsAction;
using Kind = properties::SettingsAction::Kind;
using Style = design::params::Style;
using Params = design::params::Params;

// The rows of one style over a working copy, drawn every frame into the panel's column.
class Rows {
 public:
  // The defaults of the style fill `params`, so a test changes only the values it is about.
  // Direction is passed apart from the style because the rows depend on both.
  explicit Rows(Style s, DirectionMode d = DirectionMode::Angle)
      : driver(gui::HeadlessOptions{{1440.0f, 2400.0f}}), style(s), direction(d), params(Params::for_style(s)) {
    // The panel's look, on a screen tall enough for the longest style's rows unscrolled.
    ui::kit::look::register_hooks();
    zorl::ui::look::install_product(driver.ctx(), product(), classic_themes(), zorl::look::icons::base::SET);
    zorl::ui::look::install_classic(driver.ctx(), ui::kit::look::themes(), &ui::theme::style);
    // Labels, clicks and selected states are all read from the access tree, so no test here works
    // without it.
    driver.ctx().set_accessibility(true);
    // Navy is thread 0 and Gold thread 1; the blend tests rely on this order.
    threads = {design::Thread::make("Navy", {20, 30, 90}), design::Thread::make("Gold", {220, 180, 40})};
  }

  void draw(gui::Region& root) {
    const gui::Rect all = root.available();
    const gui::Rect column{all.min, {all.min.x + Panel::width, all.max.y}};
    auto inner = root.child_at(column, gui::Layout::down(), "props");
    // In a scroll area as in the panel: its content is unbounded downwards.
    gui::ScrollArea area;
    area.id_salt = "settings";
    gui::scroll_area(*inner, area, [&](gui::Region& body) {
      // The rows edit `params` and `touched` in place and return at most one request a frame. The
      // other arguments tell them what to show.
      const SettingsAction a = properties::settings_rows(body, style, false, direction, params, threads, inches, mixed,
                                                         touched, guides, std::nullopt);
      // Idle frames return None and are dropped, so `actions` holds real requests only and its
      // size counts them.
      if (a.kind != Kind::None) actions.push_back(a);
    });
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) (void)driver.frame([&](gui::Region& root) { draw(root); });
  }
  // The labels of the rows the last frame showed, in drawing order: row labels, fields,
  // check boxes, choices, buttons and notes, a row's label and its control once.
  std::vector<std::string> labels() {
    using gui::Role;
    std::vector<std::string> out;
    for (const gui::AccessNode& n : driver.ctx().last_access_tree().nodes) {
      const bool row = n.role == Role::Label || n.role == Role::SpinButton || n.role == Role::CheckBox ||
                       n.role == Role::RadioGroup || n.role == Role::Button;
      if (!row || !n.bounds || n.label.empty()) continue;
      // Only neighbours are merged: a row label followed by its control of the same name gives one
      // entry, while the same text further down would be listed again.
      if (out.empty() || out.back() != n.label) out.push_back(n.label);
    }
    return out;
  }
  // The node with this label that has a place on the screen, else none.
  const gui::AccessNode* node(std::string_view label) {
    // Takes the first match on the whole label, so an icon glyph in a button's text has to be part
    // of what is asked for. The pointer is good until the next frame.
    for (const gui::AccessNode& n : driver.ctx().last_access_tree().nodes) {
      if (n.label == label && n.bounds) return &n;
    }
    return nullptr;
  }
  void click(std::string_view label) {
    const gui::AccessNode* n = node(label);
    // A fatal assertion leaves only this function, not the test that called it, so the checks
    // after a failed click still run and may fail too.
    ASSERT_NE(n, nullptr) << label;
    (void)driver.click(gui::centre_of(*n->bounds), [&](gui::Region& root) { draw(root); });
    // The click is followed by three more frames a tenth of a second apart, so what a test reads
    // next is the settled state. It also means an action reported again on later frames would be
    // counted more than once.
    for (int i = 0; i < 3; ++i) {
      driver.wait(0.1);
      frames(1);
    }
  }

  // Clicks on several controls in one frame, as assistive technology may ask them.
  void click_together(const std::vector<std::string>& labels) {
    // All the requests are sent before the one frame at the end, so the rows meet them together.
    // The ids come from the tree of the frame before, so at least one frame must have been drawn.
    for (const std::string& label : labels) {
      const gui::AccessNode* n = node(label);
      ASSERT_NE(n, nullptr) << label;
      (void)driver.event(gui::event::AccessRequest{gui::AccessAction::Click, n->id});
    }
    frames(1);
  }

  gui::FrameDriver driver;
  Style style;
  DirectionMode direction;
  Params params;
  std::vector<design::Thread> threads;
  bool inches = false;
  // Set by the test as the caller would: a flag here says that the selected objects differ in that
  // field.
  Mixed mixed;
  // Flags add up over the frames and nothing here clears them, so a test that wants to see a
  // second pick resets them first.
  Mixed touched;
  // With the direction at Angle, a guided fill shows the draw button when this is empty, the note
  // to select one fill when it is false, and a button to remove the guides above that note when it
  // is true.
  std::optional<bool> guides;
  std::vector<SettingsAction> actions;
};

// Every double of the record by its bits, then the whole record: a row that wrote back
// a rounded or re-clamped value would show here even when it reads back equal.
void expect_same_bits(const Params& a, const Params& b, const std::string& what) {
  // Pointers to members let one loop cover the plain doubles. A new double left out of this list
  // would be compared by value only, in the last check.
  const std::vector<double Params::*> fields{&Params::stitch_len, &Params::width,    &Params::spacing,
                                             &Params::pull_comp,  &Params::pull_pct, &Params::max_len,
                                             &Params::min_len,    &Params::angle,    &Params::overlap,
                                             &Params::motif_scale};
  for (double Params::* f : fields) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(a.*f), std::bit_cast<std::uint64_t>(b.*f)) << what;
  }
  // Both sides must agree on having a gradient before either is dereferenced; the assertion ends
  // the function if they don't.
  ASSERT_EQ(a.gradient.has_value(), b.gradient.has_value()) << what;
  if (a.gradient) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(a.gradient->from), std::bit_cast<std::uint64_t>(b.gradient->from)) << what;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(a.gradient->to), std::bit_cast<std::uint64_t>(b.gradient->to)) << what;
  }
  ASSERT_EQ(a.follow.has_value(), b.follow.has_value()) << what;
  if (a.follow) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(a.follow->tolerance), std::bit_cast<std::uint64_t>(b.follow->tolerance))
        << what;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(a.follow->shortest), std::bit_cast<std::uint64_t>(b.follow->shortest))
        << what;
  }
  // The whole number fields, the motif and the blend are compared here alone.
  EXPECT_TRUE(a == b) << what;
}

// The button's label holds the icon's glyph and two spaces, and the lookups match whole labels, so
// they belong to the constant.
constexpr std::string_view draw_guide = "\uE1D6  Draw a guide curve";
constexpr std::string_view one_fill_note = "Select one curved fill to draw a guide for its rows.";

TEST(SettingsRows, EachStyleShowsItsRowsInOrder) {
  using S = Style;
  using D = DirectionMode;
  struct Case {
    Style style;
    DirectionMode direction;
    std::optional<bool> guides;
    std::vector<std::string> labels;
  };
  // Each list is the full set of labels in drawing order, so a row that is added, renamed or moved
  // fails its case. Guided appears four times because its direction and the `guides` value both
  // change the buttons and notes.
  const std::vector<Case> cases{
      {S::Tatami, D::Angle, std::nullopt,
       {"Row spacing", "Density", "Stitch direction", "Stitch length", "Pull compensation", "Grow edges",
        "Spacing gradient"}},
      {S::Tatami, D::HandEdited, std::nullopt,
       {"Row spacing", "Density", "Stitch direction", "Hand-edited stitches are sewn as they are.", "Stitch length",
        "Pull compensation", "Grow edges", "Spacing gradient"}},
      {S::SatinFill, D::Angle, std::nullopt,
       {"Spacing", "Density", "Stitch direction", "Split stitches over", "Pull compensation", "Grow edges",
        "Spacing gradient"}},
      {S::Guided, D::Angle, std::nullopt,
       {"Row spacing", "Stitch direction", std::string(draw_guide), "Stitch length", "Pull compensation",
        "Grow edges"}},
      {S::Guided, D::Guide, std::nullopt,
       {"Row spacing", "Stitch direction", "The rows follow the guide curve. Redraw or remove it to change them.",
        "Redraw the guide", "Remove it", "Stitch length", "Pull compensation", "Grow edges"}},
      {S::Guided, D::Angle, false,
       {"Row spacing", "Stitch direction", std::string(one_fill_note), "Stitch length", "Pull compensation",
        "Grow edges"}},
      {S::Guided, D::Angle, true,
       {"Row spacing", "Stitch direction", "Remove their guides", std::string(one_fill_note), "Stitch length",
        "Pull compensation", "Grow edges"}},
      {S::Contour, D::Outline, std::nullopt,
       {"Ring spacing", "Stitch direction", "The stitches follow the outline, so there's no direction to set.",
        "Stitch length", "Grow edges"}},
      {S::Motif, D::Angle, std::nullopt,
       {"Motif", "Motif size", "Row spacing", "Stitch direction", "Stitch length", "Grow edges"}},
      {S::Stipple, D::Outline, std::nullopt, {"Loop size", "Stitch length", "Pattern", "Shuffle", "Grow edges"}},
      {S::Zigzag, D::Column, std::nullopt, {"Width", "Spacing", "Skip stitches under"}},
      {S::Run, D::Path, std::nullopt, {"Stitch length", "Passes", "Follow curves", "Skip stitches under"}},
      {S::Bean, D::Path, std::nullopt, {"Stitch length", "Strands", "Follow curves", "Skip stitches under"}},
      {S::Applique, D::Outline, std::nullopt, {"Sewn in stages for a fabric piece; see Applique stages."}},
  };
  for (const Case& c : cases) {
    Rows rows(c.style, c.direction);
    rows.guides = c.guides;
    rows.frames(3);
    EXPECT_EQ(rows.labels(), c.labels) << static_cast<int>(c.style) << " " << static_cast<int>(c.direction);
    // Drawing the rows must ask nothing of the caller, even where a guide button is on show.
    EXPECT_TRUE(rows.actions.empty());
    // Everything sits on the screen, one row below the other, in the panel's unbounded
    // scroll content too.
    for (const gui::AccessNode& n : rows.driver.ctx().last_access_tree().nodes) {
      if (!n.bounds || n.label.empty()) continue;
      // Anything that stretched to fill the unbounded height would get an endless position, which
      // this catches.
      EXPECT_TRUE(std::isfinite(n.bounds->min.y) && std::isfinite(n.bounds->max.y)) << n.label;
      // Half the height of the test's screen, so a row pushed far down by a huge gap fails
      // although it would still be visible.
      EXPECT_LT(n.bounds->max.y, 1200.0f) << n.label;
    }
  }
}

TEST(SettingsRows, SpacingGradientStartsFromTheSpacing) {
  struct Case {
    double spacing;
    double from;
    double to;
  };
  // The gradient starts at the row spacing and ends wider: 0.45 gives 2.25, five times as much,
  // but 1.0 gives 4.0 and not 5.0, so the far end has a ceiling.
  for (const Case& c : {Case{0.45, 0.45, 2.25}, Case{1.0, 1.0, 4.0}}) {
    Rows rows(Style::Tatami);
    rows.params.spacing = c.spacing;
    rows.frames(2);
    rows.click("Spacing gradient");
    ASSERT_TRUE(rows.params.gradient) << c.spacing;
    EXPECT_DOUBLE_EQ(rows.params.gradient->from, c.from);
    EXPECT_DOUBLE_EQ(rows.params.gradient->to, c.to);
    EXPECT_FALSE(rows.params.blend);
    // The switch writes the gradient straight into the copy and raises no flag; the same holds for
    // the blend, the curve and the shuffle below.
    EXPECT_EQ(rows.touched, Mixed{});
    const std::vector<std::string> tail{"Spacing gradient", "Rows from", "Rows to", "Blend into a second colour"};
    const std::vector<std::string> all = rows.labels();
    // Guards the iterator arithmetic: stepping back four places from the end needs at least four
    // labels.
    ASSERT_GE(all.size(), tail.size());
    EXPECT_EQ(std::vector<std::string>(all.end() - static_cast<std::ptrdiff_t>(tail.size()), all.end()), tail);
  }
}

TEST(SettingsRows, TheBlendPicksAThreadAndGoesWithTheGradient) {
  struct Case {
    std::size_t threads;
    std::size_t picked;
  };
  // With two threads the blend starts on the second, index 1; with a single thread it has to
  // settle for index 0.
  for (const Case& c : {Case{1, 0}, Case{2, 1}}) {
    Rows rows(Style::SatinFill);
    rows.threads.resize(c.threads);
    properties::set_gradient(rows.params, true);
    rows.frames(2);
    rows.click("Blend into a second colour");
    ASSERT_TRUE(rows.params.blend) << c.threads;
    EXPECT_EQ(rows.params.blend->value, c.picked);
    // One swatch a thread, the blend's marked.
    const gui::AccessNode* navy = rows.node("Blend into Navy");
    ASSERT_NE(navy, nullptr);
    // Navy is marked only in the one-thread case, since with two threads the pick is Gold.
    EXPECT_EQ(navy->selected, std::optional<bool>(c.picked == 0));
    EXPECT_EQ(rows.node("Blend into Gold") != nullptr, c.threads == 2);
    EXPECT_EQ(rows.touched, Mixed{});
  }
  // A swatch click picks its thread; turning the gradient off and on loses the blend.
  Rows rows(Style::Tatami);
  properties::set_gradient(rows.params, true);
  // Starts on Gold, so the click on Navy has to change the index from 1 to 0.
  rows.params.blend = ThreadIndex{1};
  rows.frames(2);
  rows.click("Blend into Navy");
  ASSERT_TRUE(rows.params.blend);
  EXPECT_EQ(rows.params.blend->value, 0u);
  // Turning the gradient off has to clear the blend in the copy as well as hide its rows.
  // Otherwise the old thread would come back at the next switch-on.
  rows.click("Spacing gradient");
  EXPECT_FALSE(rows.params.gradient);
  EXPECT_FALSE(rows.params.blend);
  EXPECT_EQ(rows.node("Rows from"), nullptr);
  EXPECT_EQ(rows.node("Blend into a second colour"), nullptr);
  rows.click("Spacing gradient");
  EXPECT_TRUE(rows.params.gradient);
  EXPECT_FALSE(rows.params.blend);
  EXPECT_EQ(rows.touched, Mixed{});
}

TEST(SettingsRows, FollowCurvesComesBackAtItsDefaults) {
  for (Style style : {Style::Run, Style::Bean}) {
    Rows rows(style, DirectionMode::Path);
    rows.frames(2);
    rows.click("Follow curves");
    ASSERT_TRUE(rows.params.follow);
    // Both values differ from the defaults of 0.2 and 1.0, so a switch that remembered the old
    // settings would be caught after turning off and on.
    rows.params.follow->tolerance = 0.45;
    rows.params.follow->shortest = 2.5;
    rows.frames(1);
    ASSERT_NE(rows.node("Curve tolerance"), nullptr);
    EXPECT_NE(rows.node("Shortest stitch"), nullptr);
    rows.click("Follow curves");
    EXPECT_FALSE(rows.params.follow);
    EXPECT_EQ(rows.node("Curve tolerance"), nullptr);
    rows.click("Follow curves");
    ASSERT_TRUE(rows.params.follow);
    EXPECT_DOUBLE_EQ(rows.params.follow->tolerance, 0.2);
    EXPECT_DOUBLE_EQ(rows.params.follow->shortest, 1.0);
    EXPECT_EQ(rows.touched, Mixed{});
  }
}

TEST(SettingsRows, ShuffleStepsTheSeedAndWraps) {
  struct Case {
    std::uint64_t seed;
    std::uint64_t next;
  };
  // The step is one up, 5 to 6, and 99999 goes round to 1, not to 0.
  for (const Case& c : {Case{99999, 1}, Case{5, 6}}) {
    Rows rows(Style::Stipple, DirectionMode::Outline);
    rows.params.seed = c.seed;
    rows.frames(2);
    rows.click("Shuffle");
    EXPECT_EQ(rows.params.seed, c.next) << c.seed;
    EXPECT_EQ(rows.touched, Mixed{});
    EXPECT_TRUE(rows.actions.empty());
  }
}

TEST(SettingsRows, DensityShowsTheMatchingStepAndSetsTheSpacing) {
  struct Case {
    Style style;
    double spacing;
    std::optional<std::string> shown;
  };
  // A step matches within a small tolerance: 0.404 still shows as Standard, 0.406 no longer does.
  // A spacing that matches no step, such as 0.45, leaves all three unmarked.
  const Case cases[] = {
      {Style::Tatami, 0.45, std::nullopt},
      {Style::Tatami, 0.404, "Standard"},
      {Style::Tatami, 0.406, std::nullopt},
      {Style::SatinFill, 0.35, "Dense"},
  };
  for (const Case& c : cases) {
    Rows rows(c.style);
    rows.params.spacing = c.spacing;
    rows.frames(2);
    for (std::string_view step : {"Open", "Standard", "Dense"}) {
      const gui::AccessNode* n = rows.node(step);
      ASSERT_NE(n, nullptr) << step;
      // When `shown` is empty the right side is false for every step, so this one line also checks
      // that nothing is marked.
      EXPECT_EQ(n->selected.value_or(false), c.shown && *c.shown == step) << c.spacing << " " << step;
    }
  }
  Rows rows(Style::Tatami);
  rows.frames(2);
  rows.click("Dense");
  EXPECT_DOUBLE_EQ(rows.params.spacing, 0.35);
  EXPECT_TRUE(rows.touched.spacing);
  EXPECT_EQ(rows.node("Dense")->selected, std::optional<bool>(true));
  // The step already chosen: the spacing stays and the row still reports the pick.
  rows.touched = {};
  rows.click("Dense");
  EXPECT_DOUBLE_EQ(rows.params.spacing, 0.35);
  EXPECT_TRUE(rows.touched.spacing);
  // Comparing the whole record shows that the pick raised the spacing flag and no other.
  Mixed only_spacing;
  only_spacing.spacing = true;
  EXPECT_EQ(rows.touched, only_spacing);
}

TEST(SettingsRows, AResetTouchesItsFieldAlone) {
  Rows rows(Style::Tatami);
  rows.params.stitch_len = 4.0;
  rows.frames(2);
  // The label carries the default with its unit, so finding the button also checks the value it
  // offers. The length was set to 4.0 because a reset needs something to undo.
  rows.click("Back to the default, 3.00 mm");
  EXPECT_DOUBLE_EQ(rows.params.stitch_len, 3.0);
  Mixed expected;
  expected.stitch_len = true;
  EXPECT_EQ(rows.touched, expected);
}

TEST(SettingsRows, MixedFieldsShowMixedAndAPickTouchesTheMotif) {
  Rows rows(Style::Motif);
  rows.mixed.spacing = true;
  rows.mixed.motif = true;
  rows.frames(2);
  const gui::AccessNode* spacing = rows.node("Row spacing");
  ASSERT_NE(spacing, nullptr);
  EXPECT_EQ(spacing->value, "Mixed");
  // Only the flagged fields give up their value; the motif size keeps its number.
  EXPECT_NE(rows.node("Motif size")->value, "Mixed");
  for (std::string_view kind : {"Wave", "Zigzag", "Diamond", "Scallop"}) {
    ASSERT_NE(rows.node(kind), nullptr) << kind;
    // While the motif is mixed no kind is marked, although `params` does hold one.
    EXPECT_FALSE(rows.node(kind)->selected.value_or(false)) << kind;
  }
  // The pick goes into the copy and `touched`, but the rows leave `mixed` as the caller set it.
  rows.click("Zigzag");
  EXPECT_EQ(rows.params.motif, MotifKind::Zigzag);
  Mixed expected;
  expected.motif = true;
  EXPECT_EQ(rows.touched, expected);
  // The caller still says mixed until it writes the pick to every object.
  EXPECT_FALSE(rows.node("Zigzag")->selected.value_or(false));
  rows.mixed.motif = false;
  rows.frames(1);
  EXPECT_TRUE(rows.node("Zigzag")->selected.value_or(false));
}

TEST(SettingsRows, GuideButtonsAskForTheGuide) {
  struct Case {
    DirectionMode direction;
    std::optional<bool> guides;
    std::string button;
    Kind asked;
  };
  const Case cases[] = {
      {DirectionMode::Angle, std::nullopt, std::string(draw_guide), Kind::DrawGuide},
      {DirectionMode::Guide, std::nullopt, "Redraw the guide", Kind::DrawGuide},
      {DirectionMode::Guide, std::nullopt, "Remove it", Kind::ClearGuide},
      {DirectionMode::Angle, true, "Remove their guides", Kind::ClearGuide},
  };
  for (const Case& c : cases) {
    Rows rows(Style::Guided, c.direction);
    rows.guides = c.guides;
    // The buttons only ask: the guide is the caller's to draw or remove, so the copy must come out
    // as it went in.
    const Params before = rows.params;
    rows.frames(2);
    rows.click(c.button);
    // Exactly one request for one click, although several more frames are drawn after it.
    ASSERT_EQ(rows.actions.size(), 1u) << c.button;
    EXPECT_EQ(rows.actions[0].kind, c.asked) << c.button;
    EXPECT_TRUE(rows.params == before) << c.button;
    EXPECT_EQ(rows.touched, Mixed{});
  }
}

TEST(SettingsRows, OfTwoButtonsClickedInOneFrameTheLaterRowWins) {
  // Both orders end in ClearGuide because "Remove it" is drawn after "Redraw the guide" and its
  // request replaces the earlier one. The order of the clicks has no say.
  for (const std::vector<std::string>& order : {std::vector<std::string>{"Redraw the guide", "Remove it"},
                                                 std::vector<std::string>{"Remove it", "Redraw the guide"}}) {
    Rows rows(Style::Guided, DirectionMode::Guide);
    rows.frames(2);
    rows.click_together(order);
    ASSERT_EQ(rows.actions.size(), 1u) << order[0];
    EXPECT_EQ(rows.actions[0].kind, Kind::ClearGuide) << order[0];
  }
}

TEST(SettingsRows, IdleRowsNeverWrite) {
  // Values no row shows exactly, in millimetres or in inches with three decimals.
  const auto odd = [](Style style) {
    // In inches a spacing of 0.4237 mm shows as 0.017, which reads back as 0.4318 mm. A row that
    // stored what it shows would therefore fail the comparison of bits.
    Params p = Params::for_style(style);
    p.spacing = 0.4237;
    p.stitch_len = 2.7771;
    p.width = 2.2222;
    p.pull_comp = 0.1234;
    p.overlap = 0.0777;
    p.min_len = 0.3333;
    p.max_len = 7.0777;
    p.motif_scale = 4.4444;
    p.angle = 33.3333;
    p.seed = 777;
    p.gradient = design::params::Gradient{0.4237, 1.2345};
    p.blend = ThreadIndex{1};
    p.follow = design::params::FollowCurves{0.1111, 1.2345};
    return p;
  };
  // Values beyond what the rows allow, as a style switch or another program may leave.
  const auto beyond = [](Style style) {
    Params p = Params::for_style(style);
    p.spacing = 25.0;
    p.stitch_len = 0.1;
    p.width = 12.5;
    p.pull_comp = 2.5;
    p.overlap = 4.0;
    // The shortest length is above the longest here, so a row that put the pair in order while
    // drawing would be caught.
    p.min_len = 2.5;
    p.max_len = 1.5;
    p.motif_scale = 45.0;
    p.angle = 200.0;
    p.repeats = 12;
    p.bean = 2;
    p.seed = 123456;
    p.gradient = design::params::Gradient{0.1, 25.0};
    // Only two threads exist, so no swatch stands for index 7. Drawing has to cope with that and
    // leave the index alone.
    p.blend = ThreadIndex{7};
    p.follow = design::params::FollowCurves{1.5, 0.1};
    return p;
  };
  struct Case {
    Style style;
    DirectionMode direction;
  };
  const Case cases[] = {
      {Style::Run, DirectionMode::Path},         {Style::Bean, DirectionMode::Path},
      {Style::Zigzag, DirectionMode::Column},    {Style::Tatami, DirectionMode::Angle},
      {Style::SatinFill, DirectionMode::Angle},  {Style::Contour, DirectionMode::Outline},
      {Style::Guided, DirectionMode::Angle},     {Style::Guided, DirectionMode::Guide},
      {Style::Motif, DirectionMode::Angle},      {Style::Stipple, DirectionMode::Outline},
      {Style::Applique, DirectionMode::Outline},
  };
  // Eleven cases, two units and two sets of values make 44 runs, each with fresh rows so that no
  // edit state carries over.
  for (const Case& c : cases) {
    for (const bool inches : {false, true}) {
      for (const bool out_of_range : {false, true}) {
      Rows rows(c.style, c.direction);
      rows.params = out_of_range ? beyond(c.style) : odd(c.style);
      rows.inches = inches;
      // Taken before the first frame, so a write made only when a field first appears is caught
      // too.
      const Params before = rows.params;
      rows.frames(10);
      // Names the run in a failure message: the style's number, the unit and, for the second set
      // of values, "beyond".
      const std::string what = std::to_string(static_cast<int>(c.style)) + (inches ? " in" : " mm") +
                               (out_of_range ? " beyond" : "");
      expect_same_bits(rows.params, before, what);
      // A flag raised without a change of value counts as a write as well, since it tells the
      // caller that the field was edited.
      EXPECT_EQ(rows.touched, Mixed{}) << what;
      EXPECT_TRUE(rows.actions.empty()) << what;
      }
    }
  }
}

}  // namespace
}  // namespace settings_test
}  // namespace props_panel_test
