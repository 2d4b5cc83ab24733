/*
 * Checks the sewing parameter records: their base values, comparison, style defaults, validation,
 * JSON form and labels. A record usually goes through three steps here: defaults or wild values
 * are set, validate() brings them into range, and the result is written to JSON and read back. The
 * order counts, because a number that isn't finite is written as null and can't be read again, so
 * validation has to come before saving. Three helpers carry most of the tests: full_record sets
 * every optional key, the clamps table holds the range of each number, and read_ok and read_error
 * turn a JSON reading into a plain value or message.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "design/params/params.hpp"
#include "design/params/params_json.hpp"
#include "support/ids.hpp"

namespace json = zorl::core::json;
using json::Layout;
using namespace tavelo::design::params;
using tavelo::geom::Pt;
using test_support::tid;

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
// Not constexpr like inf above, because std::nan isn't a constant expression in the standards
// before C++23.
const double nan = std::nan("");

// Returns the message of a failed reading. When the text is accepted after all, a fixed sentence
// comes back, so the case fails as a plain text mismatch and error() isn't called on a success.
template <class T>
std::string read_error(std::string_view text) {
  auto r = json::from_text<T>(text);
  if (r) return "(read succeeded)";
  return r.error().message;
}

// A failed reading is reported along with the text, and then a default T is returned so the test
// can go on without touching an empty result.
template <class T>
T read_ok(std::string_view text) {
  auto r = json::from_text<T>(text);
  EXPECT_TRUE(r) << text << ": " << (r ? "" : r.error().message);
  return r ? *r : T{};
}

// Every optional key present and every field away from its base value.
Params full_record() {
  // The numbers also lie inside their validation ranges, with the width stops and spacing rows
  // sorted, because one of the tests expects validate() to change nothing here. A new field in
  // Params needs a value here that differs from its base, or the round trip can't notice that its
  // key was forgotten.
  Params p;
  p.stitch_len = 3.25;
  p.repeats = 2;
  p.bean = 5;
  p.width = 4.5;
  p.width_end = 2.0;
  p.spacing = 0.35;
  p.pull_comp = 0.15;
  p.pull_pct = 10.0;
  p.max_len = 7.5;
  p.min_len = 0.5;
  p.short_stitch = false;
  p.corner = Corner::Miter;
  p.angle = -30.0;
  p.row_shift = 1.5;
  p.overlap = 0.25;
  p.gradient = Gradient{0.3, 1.8};
  p.blend = tid(2);
  p.motif = MotifKind::Scallop;
  p.motif_scale = 6.0;
  // The largest 64-bit number can't be held exactly by a double, so it exposes a JSON path that
  // turns integers into floating point.
  p.seed = std::numeric_limits<std::uint64_t>::max();
  p.foam = true;
  p.applique = Applique{true, false, Tack::Double, 0.8, 1.5, -1.5, false, 2.5, true, 80.0};
  p.underlay = {{UnderlayKind::Edge, 0.4, 2.0, 0.0, 2.5}, {UnderlayKind::Fill, 0.5, 2.0, 90.0, 3.0}};
  p.follow = FollowCurves{0.1, 0.8};
  p.merrow = Merrow{MerrowLook::Wrap, 20.0, 3, 0.5};
  p.rev = 1;
  p.width_stops = {{0.0, 2.0}, {1.0, 4.0}};
  p.width_straight = true;
  p.auto_spacing = AutoSpacing{{{1.0, 0.3}, {5.0, 0.45}}, -0.05};
  p.angle_lines = {{Pt{0.0, -1.0}, Pt{0.5, 1.0}}};
  p.omit_last = true;
  p.small_text = SmallText::Auto;
  p.push_start = 0.5;
  p.push_end = 0.75;
  return p;
}

// ---------------------------------------------------------------- styles and the record

TEST(Style, AreaStylesAreThoseFromTatamiOn) {
  const std::unordered_map<Style, bool> area{
      {Style::Run, false},    {Style::Bean, false},  {Style::Zigzag, false},  {Style::Satin, false},
      {Style::Tatami, true},  {Style::SatinFill, true}, {Style::Contour, true}, {Style::Guided, true},
      {Style::Motif, true},   {Style::Stipple, true}, {Style::Applique, true},
  };
  ASSERT_EQ(area.size(), all_styles.size());  // also shows Style keys a hash map
  // is_area is compared with an explicit table instead of a second copy of its rule, so a style
  // inserted on the wrong side of the border shows up.
  for (auto s : all_styles) EXPECT_EQ(is_area(s), area.at(s)) << static_cast<int>(s);
}

// These values are part of the file format as well: a key that is missing from a saved record
// takes the value given here. Changing one changes how existing files are read.
TEST(Params, BaseRecordHoldsTheBaseValues) {
  const Params p = Params::defaults();
  EXPECT_EQ(p.stitch_len, 2.5);
  EXPECT_EQ(p.repeats, 1);
  EXPECT_EQ(p.bean, 3);
  EXPECT_EQ(p.width, 3.5);
  EXPECT_FALSE(p.width_end);
  EXPECT_EQ(p.spacing, 0.4);
  EXPECT_EQ(p.pull_comp, 0.2);
  EXPECT_EQ(p.pull_pct, 0.0);
  // The base value is 6.5, but validate() puts 7.0 in place of a max_len that isn't finite. The
  // two numbers are separate and both are tested.
  EXPECT_EQ(p.max_len, 6.5);
  EXPECT_EQ(p.min_len, 0.3);
  EXPECT_TRUE(p.short_stitch);
  EXPECT_EQ(p.corner, Corner::Blunt);
  EXPECT_EQ(p.angle, 45.0);
  EXPECT_EQ(p.row_shift, 0.0);
  EXPECT_EQ(p.overlap, 0.0);
  EXPECT_FALSE(p.gradient);
  EXPECT_FALSE(p.blend);
  EXPECT_EQ(p.motif, MotifKind::Wave);
  EXPECT_EQ(p.motif_scale, 4.0);
  EXPECT_EQ(p.seed, 1u);
  EXPECT_FALSE(p.foam);
  EXPECT_EQ(p.applique, (Applique{false, true, Tack::Zigzag, 0.6, 1.2, 0.0, true, 3.0, false, 60.0}));
  EXPECT_TRUE(p.underlay.empty());
  EXPECT_FALSE(p.follow);
  EXPECT_FALSE(p.merrow);
  EXPECT_EQ(p.rev, 0);
  EXPECT_TRUE(p.width_stops.empty());
  EXPECT_FALSE(p.width_straight);
  EXPECT_FALSE(p.auto_spacing);
  EXPECT_TRUE(p.angle_lines.empty());
  EXPECT_FALSE(p.omit_last);
  EXPECT_EQ(p.small_text, SmallText::Off);
  EXPECT_EQ(p.push_start, 0.0);
  EXPECT_EQ(p.push_end, 0.0);
}

// Each case starts from two base records, changes them with a and b, and compares. Numbers compare
// by value, so -0.0 equals 0.0, and an optional that is present differs from an absent one even if
// it holds default values.
TEST(Params, EqualityIsNumericFieldByField) {
  struct Case {
    const char* what;
    std::function<void(Params&)> a, b;
    bool equal;
  };
  // Leaves its record at the base values, for cases where one side only is changed.
  const auto same = [](Params&) {};
  const Case cases[] = {
      {"rev", same, [](Params& p) { p.rev = 1; }, false},
      {"one angle line point",
       [](Params& p) { p.angle_lines = {{Pt{0, 0}, Pt{1, 1}}, {Pt{2, 2}, Pt{3, 3}}}; },
       [](Params& p) { p.angle_lines = {{Pt{0, 0}, Pt{1, 1}}, {Pt{2, 2}, Pt{3, 3.5}}}; }, false},
      {"-0.0 push_start", same, [](Params& p) { p.push_start = -0.0; }, true},
      {"-0.0 layer angle", [](Params& p) { p.underlay = {{UnderlayKind::Edge, 0, 0, 0.0, 0}}; },
       [](Params& p) { p.underlay = {{UnderlayKind::Edge, 0, 0, -0.0, 0}}; }, true},
      {"frame_out_mm", same, [](Params& p) { p.applique.frame_out_mm = 61.0; }, false},
      {"width_end absent or present", same, [](Params& p) { p.width_end = 3.5; }, false},
      {"merrow absent or present", same, [](Params& p) { p.merrow = Merrow{}; }, false},
      {"underlay length", same, [](Params& p) { p.underlay = {{UnderlayKind::Edge, 0, 0, 0, 0}}; }, false},
      {"underlay order",
       [](Params& p) { p.underlay = {{UnderlayKind::Edge, 0, 0, 0, 0}, {UnderlayKind::Fill, 0, 0, 0, 0}}; },
       [](Params& p) { p.underlay = {{UnderlayKind::Fill, 0, 0, 0, 0}, {UnderlayKind::Edge, 0, 0, 0, 0}}; }, false},
      {"auto spacing row", [](Params& p) { p.auto_spacing = AutoSpacing{}; },
       [](Params& p) { p.auto_spacing = AutoSpacing{}; p.auto_spacing->table[3].width = 7.5; }, false},
  };
  for (const auto& c : cases) {
    Params a, b;
    c.a(a);
    c.b(b);
    EXPECT_EQ(a == b, c.equal) << c.what;
  }
}

// NaN never equals itself, and this must carry through each nested record, optional and list. The
// random test further down relies on it: comparing a validated record with its copy also reveals a
// NaN that got through.
TEST(Params, ANanMakesEveryKindOfRecordUnequalToItself) {
  Params p;
  p.push_start = nan;
  EXPECT_NE(p, p);
  Applique a;
  a.cut_offset = nan;
  EXPECT_NE(a, a);
  UnderlayLayer l{UnderlayKind::Fill, 0, nan, 0, 0};
  EXPECT_NE(l, l);
  Seq s;
  // Here the NaN sits inside a point inside an optional, so both layers have to pass the
  // comparison on.
  s.entry = Pt{nan, 0};
  EXPECT_NE(s, s);
  Sewing w;
  w.sew_gap = nan;
  EXPECT_NE(w, w);
  Merrow m;
  m.lean = nan;
  EXPECT_NE(m, m);
  AutoSpacing t;
  t.table[2].spacing = nan;
  EXPECT_NE(t, t);
}

// The lists and the optional table must belong to each copy alone. The satin defaults supply two
// underlay layers and a default AutoSpacing has four rows, so the copy has something to change and
// remove while the source keeps its counts.
TEST(Params, CopiesAreDeep) {
  Params source = Params::for_style(Style::Satin);
  source.width_stops = {{0.5, 2.0}};
  source.auto_spacing = AutoSpacing{};
  Params copy = source;
  copy.underlay[0].inset = 1.0;
  copy.underlay.pop_back();
  copy.width_stops.clear();
  copy.auto_spacing->table.clear();
  EXPECT_EQ(source.underlay.size(), 2u);
  EXPECT_EQ(source.underlay[0].inset, 0.4);
  EXPECT_EQ(source.width_stops.size(), 1u);
  EXPECT_EQ(source.auto_spacing->table.size(), 4u);
}

// ---------------------------------------------------------------- style defaults

TEST(StyleDefaults, EachStyleOverTheBaseRecord) {
  using K = UnderlayKind;
  const std::vector<UnderlayLayer> none;
  const std::vector<UnderlayLayer> fill_layers{{K::Edge, 0.4, 2.0, 0, 2.5}, {K::Fill, 0.5, 2.0, 90, 3.0}};
  struct Case {
    Style style;
    double spacing, stitch_len, width;
    std::vector<UnderlayLayer> underlay;
  };
  // Satin gets its two wide-column layers because the base width of 3.5 isn't under 3. Zigzag is
  // the only style here whose width differs from the base.
  const Case cases[] = {
      {Style::Run, 0.4, 2.5, 3.5, none},
      {Style::Bean, 0.4, 2.5, 3.5, none},
      {Style::Zigzag, 0.8, 2.5, 3.0, none},
      {Style::Satin, 0.4, 2.5, 3.5, {{K::Edge, 0.4, 2.0, 0, 2.5}, {K::Zigzag, 0.5, 2.0, 0, 2.5}}},
      {Style::Tatami, 0.45, 3.0, 3.5, fill_layers},
      {Style::SatinFill, 0.4, 2.5, 3.5, {{K::Edge, 0.25, 2.0, 0, 2.5}}},
      {Style::Contour, 0.6, 2.5, 3.5, {{K::Edge, 0.4, 2.0, 0, 2.5}}},
      {Style::Guided, 0.45, 3.0, 3.5, fill_layers},
      {Style::Motif, 3.0, 2.0, 3.5, none},
      {Style::Stipple, 2.0, 2.0, 3.5, none},
      {Style::Applique, 0.4, 2.5, 3.5, none},
  };
  // Makes a new style without a row in the table fail the test instead of going unnoticed.
  ASSERT_EQ(std::size(cases), all_styles.size());
  for (const auto& c : cases) {
    // Starts from a base record and sets only the four listed fields, so comparing whole records
    // also catches a style that changes something else.
    Params want;  // nothing outside these four fields may change
    want.spacing = c.spacing;
    want.stitch_len = c.stitch_len;
    want.width = c.width;
    want.underlay = c.underlay;
    EXPECT_EQ(Params::for_style(c.style), want) << json::to_text(c.style);
  }
}

// The underlay depends on the width at the moment the defaults are applied. Under 3.0 there is a
// single centre run, and from 3.0 on an edge run with a zigzag. Setting the width must therefore
// come before the call.
TEST(StyleDefaults, SatinUnderlayFollowsTheCurrentWidth) {
  struct Case {
    double width;
    std::vector<UnderlayLayer> underlay;
  };
  const Case cases[] = {
      {2.0, {{UnderlayKind::Center, 0.0, 2.0, 0.0, 2.0}}},
      {2.999, {{UnderlayKind::Center, 0.0, 2.0, 0.0, 2.0}}},
      {3.0, {{UnderlayKind::Edge, 0.4, 2.0, 0, 2.5}, {UnderlayKind::Zigzag, 0.5, 2.0, 0, 2.5}}},
      {nan, {{UnderlayKind::Center, 0.0, 2.0, 0.0, 2.0}}},
  };
  for (const auto& c : cases) {
    Params p;
    p.width = c.width;
    // Satin overwrites the spacing whatever it was, so 1.7 becomes 0.4. Zigzag, tested next, only
    // applies a limit.
    p.spacing = 1.7;
    p.apply_style_defaults(Style::Satin);
    EXPECT_EQ(p.underlay, c.underlay) << c.width;
    EXPECT_EQ(p.spacing, 0.4);
  }
}

// Zigzag keeps a spacing of at least 0.8 and a width of at most 3.0, and otherwise moves the value
// to that limit. Spacing 1.2 stays while width 5.0 becomes 3.0. A NaN ends at the limit too and
// isn't passed on.
TEST(StyleDefaults, ZigzagRaisesSpacingAndLowersWidth) {
  struct Case {
    double spacing, width, want_spacing, want_width;
  };
  const Case cases[] = {
      {1.2, 5.0, 1.2, 3.0}, {0.3, 2.0, 0.8, 2.0}, {0.8, 3.0, 0.8, 3.0}, {nan, nan, 0.8, 3.0}, {-inf, inf, 0.8, 3.0},
  };
  for (const auto& c : cases) {
    Params p;
    p.spacing = c.spacing;
    p.width = c.width;
    p.apply_style_defaults(Style::Zigzag);
    EXPECT_EQ(p.spacing, c.want_spacing) << c.spacing;
    EXPECT_EQ(p.width, c.want_width) << c.width;
  }
}

// Going from a fill back to a running stitch drops the fill's layers but keeps the spacing and
// stitch length that were set by hand.
TEST(StyleDefaults, RunEmptiesTheUnderlayOnly) {
  Params p = Params::for_style(Style::Tatami);
  p.spacing = 0.7;
  p.stitch_len = 1.8;
  p.apply_style_defaults(Style::Run);
  EXPECT_TRUE(p.underlay.empty());
  EXPECT_EQ(p.spacing, 0.7);
  EXPECT_EQ(p.stitch_len, 1.8);
}

// Changing the style rewrites only the fields that the style has defaults for. Settings such as
// pull_comp, the angle and the applique record survive, so a change of style doesn't lose them.
TEST(StyleDefaults, ReplacingLeavesTheRestAloneAndIsIdempotent) {
  Params satin = Params::for_style(Style::Satin);
  satin.pull_comp = 0.5;
  satin.angle = 12.0;
  satin.applique.cover_width = 4.0;
  Params tatami = satin;
  tatami.apply_style_defaults(Style::Tatami);
  EXPECT_EQ(tatami.underlay, Params::for_style(Style::Tatami).underlay);
  EXPECT_EQ(tatami.pull_comp, 0.5);
  EXPECT_EQ(tatami.angle, 12.0);
  EXPECT_EQ(tatami.applique, satin.applique);

  for (auto s : all_styles) {
    // The loop variable is a copy, so each round may change its record freely. Starting from both
    // a base and a full record also tests styles that look at existing values, such as satin and
    // zigzag.
    for (Params start : {Params{}, full_record()}) {
      // The second call works on values that the first one set. A limit or a width check that
      // shifted its own result would make the two records differ.
      start.apply_style_defaults(s);
      Params twice = start;
      twice.apply_style_defaults(s);
      EXPECT_EQ(twice, start) << json::to_text(s);
    }
  }
}

// ---------------------------------------------------------------- validation

using Slot = double& (*)(Params&);

// One row describes how validate() treats a number: finite values are moved into lo to hi, both
// ends included, and a NaN or infinity becomes the fallback. The same slot is used to write the
// value before validation and to read it afterwards.
struct Clamp {
  const char* field;
  // A plain function pointer is enough, because the lambdas in the table capture nothing. Since an
  // existing sub-record is reused, reading through the slot after validate() doesn't reset the
  // value.
  Slot slot;  // creates the optional sub-record or list element on first use only
  double lo, hi, fallback;
};

// Gives the front element, adding a default one to an empty list. The reference holds only until
// the list grows or is sorted, so each use calls the slot again.
template <class T>
T& first(std::vector<T>& v) {
  if (v.empty()) v.push_back(T{});
  return v.front();
}

// The fallback is a value of its own and not the nearest limit: stitch_len 20 becomes 12, but
// infinity becomes 2.5. When a slot has to create a sub-record, the other fields in it are already
// in range, so a test changes only the number it is about.
const Clamp clamps[] = {
    {"stitch_len", [](Params& p) -> double& { return p.stitch_len; }, 0.3, 12.0, 2.5},
    {"width", [](Params& p) -> double& { return p.width; }, 0.3, 15.0, 3.5},
    {"width_end", [](Params& p) -> double& { return p.width_end ? *p.width_end : p.width_end.emplace(); }, 0.3, 15.0, 3.5},
    {"spacing", [](Params& p) -> double& { return p.spacing; }, 0.1, 20.0, 0.4},
    {"width_stops.at", [](Params& p) -> double& { return first(p.width_stops).at; }, 0.0, 1.0, 0.0},
    {"width_stops.width", [](Params& p) -> double& { return first(p.width_stops).width; }, 0.3, 15.0, 3.5},
    {"auto_spacing.offset", [](Params& p) -> double& { return (p.auto_spacing ? *p.auto_spacing : p.auto_spacing.emplace()).offset; }, -0.2, 0.2, 0.0},
    {"pull_comp", [](Params& p) -> double& { return p.pull_comp; }, 0.0, 2.0, 0.2},
    {"pull_pct", [](Params& p) -> double& { return p.pull_pct; }, 0.0, 50.0, 0.0},
    {"max_len", [](Params& p) -> double& { return p.max_len; }, 2.0, 12.1, 7.0},
    {"min_len", [](Params& p) -> double& { return p.min_len; }, 0.0, 2.0, 0.3},
    {"angle", [](Params& p) -> double& { return p.angle; }, -360.0, 360.0, 45.0},
    {"overlap", [](Params& p) -> double& { return p.overlap; }, 0.0, 3.0, 0.0},
    {"row_shift", [](Params& p) -> double& { return p.row_shift; }, 0.0, 20.0, 0.0},
    {"motif_scale", [](Params& p) -> double& { return p.motif_scale; }, 1.0, 40.0, 4.0},
    {"gradient.from", [](Params& p) -> double& { return (p.gradient ? *p.gradient : p.gradient.emplace(1.0, 1.0)).from; }, 0.15, 20.0, 0.4},
    {"gradient.to", [](Params& p) -> double& { return (p.gradient ? *p.gradient : p.gradient.emplace(1.0, 1.0)).to; }, 0.15, 20.0, 2.0},
    {"applique.tack_inset", [](Params& p) -> double& { return p.applique.tack_inset; }, 0.0, 5.0, 0.6},
    {"applique.tack_width", [](Params& p) -> double& { return p.applique.tack_width; }, 0.3, 6.0, 1.2},
    {"applique.cut_offset", [](Params& p) -> double& { return p.applique.cut_offset; }, -10.0, 10.0, 0.0},
    {"applique.cover_width", [](Params& p) -> double& { return p.applique.cover_width; }, 0.5, 12.0, 3.0},
    {"applique.frame_out_mm", [](Params& p) -> double& { return p.applique.frame_out_mm; }, 0.0, 300.0, 60.0},
    {"merrow.lean", [](Params& p) -> double& { return (p.merrow ? *p.merrow : p.merrow.emplace()).lean; }, 0.0, 45.0, 30.0},
    {"merrow.overhang", [](Params& p) -> double& { return (p.merrow ? *p.merrow : p.merrow.emplace()).overhang; }, 0.0, 1.0, 0.3},
    {"underlay.inset", [](Params& p) -> double& { return first(p.underlay).inset; }, 0.0, 5.0, 0.4},
    {"underlay.spacing", [](Params& p) -> double& { return first(p.underlay).spacing; }, 0.3, 10.0, 2.0},
    {"underlay.angle", [](Params& p) -> double& { return first(p.underlay).angle; }, -360.0, 360.0, 0.0},
    {"underlay.stitch_len", [](Params& p) -> double& { return first(p.underlay).stitch_len; }, 0.5, 12.0, 2.5},
    {"follow.tolerance", [](Params& p) -> double& { return (p.follow ? *p.follow : p.follow.emplace()).tolerance; }, 0.05, 1.0, 0.2},
    {"follow.shortest", [](Params& p) -> double& { return (p.follow ? *p.follow : p.follow.emplace()).shortest; }, 0.3, 5.0, 1.0},
};

// An unknown name marks the test as failed and returns the first row, so the caller still has a
// valid reference to work with.
const Clamp& clamp_of(std::string_view field) {
  for (const auto& c : clamps) {
    if (field == c.field) return c;
  }
  ADD_FAILURE() << "no clamp for " << field;
  return clamps[0];
}

TEST(Validate, EveryIntervalAndFallback) {
  for (const auto& c : clamps) {
    // The middle of the range stands for an ordinary value that validation must leave exactly as
    // it was.
    const double mid = (c.lo + c.hi) / 2;
    // Infinities go to the fallback, while a huge finite number such as 1e300 goes to the limit.
    // Both limits are tried themselves to show that they belong to the range.
    const std::pair<double, double> cases[] = {
        {inf, c.fallback}, {-inf, c.fallback}, {nan, c.fallback}, {c.lo - 1.0, c.lo}, {c.hi + 1.0, c.hi},
        {-1e300, c.lo},    {1e300, c.hi},      {c.lo, c.lo},      {c.hi, c.hi},       {mid, mid},
    };
    for (auto [in, want] : cases) {
      Params p;
      // The slot makes the optional record if needed, so validate() sees it as present. A fresh
      // Params in each round keeps earlier values out.
      c.slot(p) = in;
      p.validate();
      EXPECT_EQ(c.slot(p), want) << c.field << " from " << in;
    }
  }
}

TEST(Validate, ExamplesOfSingleFields) {
  struct Case {
    const char* field;
    double in, want;
  };
  // Spells out some rows with fixed numbers, so that a wrong entry in the clamps table can't hide
  // behind a test that reads its expectations from the same table.
  const Case cases[] = {
      {"stitch_len", inf, 2.5},      {"stitch_len", 20.0, 12.0},       {"stitch_len", 0.1, 0.3},
      {"max_len", nan, 7.0},         {"gradient.from", 0.0, 0.15},     {"underlay.angle", 400.0, 360.0},
      {"underlay.stitch_len", 0.2, 0.5}, {"pull_comp", -0.0, -0.0},
  };
  for (const auto& c : cases) {
    const Clamp& k = clamp_of(c.field);
    Params p;
    k.slot(p) = c.in;
    p.validate();
    EXPECT_EQ(k.slot(p), c.want) << c.field << " from " << c.in;
  }
}

// Layers are mended in place and never dropped or sorted. In the first, 9, 0, 400 and 0.2 go to
// the limits 5, 0.3, 360 and 0.5. In the second, NaN and the infinities take the fallbacks 0.4,
// 2.0 and 0.0, while the finite 20 goes to 12.
TEST(Validate, UnderlayKeepsItsLayersAndKinds) {
  Params p;
  p.underlay = {{UnderlayKind::Zigzag, 9, 0, 400, 0.2}, {UnderlayKind::Center, nan, inf, -inf, 20}};
  p.validate();
  EXPECT_EQ(p.underlay, (std::vector<UnderlayLayer>{{UnderlayKind::Zigzag, 5, 0.3, 360, 0.5},
                                                     {UnderlayKind::Center, 0.4, 2.0, 0.0, 12}}));
}

// Repeats are held to 1 to 9 and padding to 1 to 3. Bean must be odd and from 3 to 9, so an even
// count goes up by one: 4 becomes 5 and 8 becomes 9, while 12 is cut to 9.
TEST(Validate, CountsRepeatsBeanAndPadding) {
  struct Case {
    int in, repeats, bean, padding;
  };
  const Case cases[] = {
      {0, 1, 3, 1}, {1, 1, 3, 1}, {2, 2, 3, 2}, {3, 3, 3, 3}, {4, 4, 5, 3},  {5, 5, 5, 3},
      {6, 6, 7, 3}, {7, 7, 7, 3}, {8, 8, 9, 3}, {9, 9, 9, 3}, {12, 9, 9, 3}, {200, 9, 9, 3},
      {255, 9, 9, 3},
  };
  for (const auto& c : cases) {
    Params p;
    // The fields are eight bits wide, so the table ends with 255, the largest value they can hold.
    p.repeats = static_cast<std::uint8_t>(c.in);
    p.bean = static_cast<std::uint8_t>(c.in);
    p.merrow = Merrow{};
    p.merrow->padding = static_cast<std::uint8_t>(c.in);
    p.validate();
    EXPECT_EQ(p.repeats, c.repeats) << c.in;
    EXPECT_EQ(p.bean, c.bean) << c.in;
    EXPECT_EQ(p.merrow->padding, c.padding) << c.in;
  }
}

// Stops are first clamped, then sorted without changing the order of equal ones, then thinned out:
// a stop closer than 1e-9 to the last one kept is dropped. Clamping has to come first, as it can
// move a stop to another place or on top of a neighbour.
TEST(Validate, WidthStopsAreSortedAndClearedOfNearDuplicates) {
  struct Case {
    const char* what;
    std::vector<WidthStop> in, want;
  };
  // In the example 1.5 becomes 1.0, and 0.2000000000001 goes because it all but equals 0.2, which
  // keeps width 3. In the run of close stops, the third is only 0.6e-9 from the second but 1.2e-9
  // from the first. The second was dropped, so the first is what counts and the third stays.
  const Case cases[] = {
      {"example", {{0.8, 2}, {0.2, 3}, {0.2000000000001, 4}, {1.5, 5}}, {{0.2, 3}, {0.8, 2}, {1.0, 5}}},
      {"NaN falls back to 0", {{0.1, 2}, {nan, 3}}, {{0.0, 3}, {0.1, 2}}},
      {"equal positions keep the first in list order", {{0.5, 2}, {0.5, 9}, {0.3, nan}}, {{0.3, 3.5}, {0.5, 2}}},
      {"runs compare with the last stop kept", {{0.5, 1}, {0.5 + 0.6e-9, 2}, {0.5 + 1.2e-9, 3}}, {{0.5, 1}, {0.5 + 1.2e-9, 3}}},
      {"a single stop is only clamped", {{-3.0, 99}}, {{0.0, 15.0}}},
  };
  for (const auto& c : cases) {
    Params p;
    p.width_stops = c.in;
    p.validate();
    EXPECT_EQ(p.width_stops, c.want) << c.what;
  }
  // -0.0 sorts before +0.0, so it is the one that stays.
  Params p;
  p.width_stops = {{0.0, 2}, {-0.0, 4}};
  p.validate();
  ASSERT_EQ(p.width_stops.size(), 1u);
  // The two zeros compare equal, so only the sign bit can tell which stop was kept. The width of 4
  // confirms it.
  EXPECT_TRUE(std::signbit(p.width_stops[0].at));
  EXPECT_EQ(p.width_stops[0].width, 4);
}

// Rows with a NaN or an infinity in either number are dropped, not mended, since a made-up pair
// would bend the curve. The rest are clamped and sorted by width, and rows of equal width both
// stay in their old order. If no row is left, the whole setting is removed, so a validated table
// is never empty.
TEST(Validate, AutoSpacingTableIsCleaned) {
  struct Case {
    const char* what;
    std::vector<SpacingRow> table;
    double offset;
    std::optional<AutoSpacing> want;
  };
  const Case cases[] = {
      {"only NaN rows", {{nan, 0.3}, {1.0, nan}}, 0.1, std::nullopt},
      {"empty table", {}, 0.0, std::nullopt},
      {"clamped row", {{25, 0.05}}, 0.0, AutoSpacing{{{20, 0.1}}, 0.0}},
      {"non-finite rows dropped, order kept, then sorted",
       {{4, 0.4}, {inf, 0.2}, {1, 0.3}, {4, 0.5}, {2, -inf}},
       0.5,
       AutoSpacing{{{1, 0.3}, {4, 0.4}, {4, 0.5}}, 0.2}},
      {"offset NaN", {{1, 0.3}}, nan, AutoSpacing{{{1, 0.3}}, 0.0}},
      {"offset low", {{1, 0.3}}, -1.0, AutoSpacing{{{1, 0.3}}, -0.2}},
  };
  for (const auto& c : cases) {
    Params p;
    p.auto_spacing = AutoSpacing{c.table, c.offset};
    p.validate();
    EXPECT_EQ(p.auto_spacing, c.want) << c.what;
  }
}

// validate() may fix or remove an optional record but doesn't create one. The base record itself
// is already valid and comes out unchanged.
TEST(Validate, AbsentSubRecordsStayAbsent) {
  Params p;
  p.validate();
  EXPECT_EQ(p, Params{});
  EXPECT_FALSE(p.gradient);
  EXPECT_FALSE(p.merrow);
  EXPECT_FALSE(p.follow);
  EXPECT_FALSE(p.auto_spacing);
  EXPECT_FALSE(p.width_end);
}

// These fields have no range: a blend index isn't checked against a thread list, which Params
// doesn't know, and pushes and turn lines may have any finite size.
TEST(Validate, LeavesUnboundedSettingsAlone) {
  Params p = full_record();
  p.blend = tid(std::numeric_limits<std::uint64_t>::max());
  p.rev = 250;
  p.push_start = -4.0;
  p.push_end = 1e6;
  p.angle_lines.push_back({Pt{-1e9, 1e9}, Pt{0, 0}});
  const Params before = p;
  p.validate();
  EXPECT_EQ(p, before);
}

// Without this a NaN push or turn line was saved as null and the file could not be opened again.
TEST(Validate, NonFinitePushesAndTurnLinesAreMended) {
  const Pt a{1, 2}, b{3, 4};
  // A push that isn't finite becomes 0, while finite ones pass through without a limit.
  const std::pair<double, double> pushes[] = {{nan, 0.0}, {inf, 0.0}, {-inf, 0.0}, {-2.5, -2.5}, {30.0, 30.0}};
  for (auto [in, want] : pushes) {
    Params p;
    p.push_start = in;
    p.push_end = in;
    p.validate();
    EXPECT_EQ(p.push_start, want) << in;
    EXPECT_EQ(p.push_end, want) << in;
  }
  Params p;
  // A line with even one coordinate that isn't finite is removed as a whole. The others keep their
  // order and the order of their ends, so {a, b} and {b, a} both stay as separate lines.
  p.angle_lines = {{a, b}, {Pt{nan, 0}, b}, {b, a}, {a, Pt{0, inf}}, {Pt{-inf, 0}, a}};
  p.validate();
  EXPECT_EQ(p.angle_lines, (std::vector<AngleLine>{{a, b}, {b, a}}));

  // Shows the whole chain: unvalidated, the NaN is written as null and the text is rejected on
  // reading. After validate() the same record survives the round trip.
  Params broken;
  broken.push_start = nan;
  broken.angle_lines = {{Pt{nan, nan}, b}};
  const auto unreadable = json::to_text(broken, Layout::Compact);
  EXPECT_NE(unreadable.find("\"push_start\":null"), std::string::npos);
  EXPECT_EQ(read_error<Params>(unreadable), "invalid type: null, expected a number");
  broken.validate();
  EXPECT_EQ(read_ok<Params>(json::to_text(broken)), broken);
}

// Random records with wild values: validation lands every value in range, a second
// call changes nothing, and the result survives writing and reading.
TEST(Validate, RandomRecordsBecomeStorableAndStable) {
  // The seed is fixed, so a library gives the same records on each run. The standard fixes the
  // engine's numbers but not how the distribution turns them into doubles, so another library may
  // test other values.
  std::mt19937_64 rng(7);
  const double specials[] = {nan, inf, -inf, -0.0, 0.0, 1e300, -1e300, 1e-300};
  // One number in four comes from the special values. The others run from -50 to 400, which is
  // outside most of the ranges on one side or the other.
  auto num = [&] {
    if (rng() % 4 == 0) return specials[rng() % std::size(specials)];
    return std::uniform_real_distribution<double>(-50.0, 400.0)(rng);
  };
  auto small = [&] { return static_cast<std::uint8_t>(rng() % 256); };
  for (int round = 0; round < 500; ++round) {
    Params p;
    for (const auto& c : clamps) {
      // Each slot is used in about half of the rounds. This also decides which optional
      // sub-records exist, since a slot makes its record on first use.
      if (rng() % 2) c.slot(p) = num();
    }
    p.repeats = small();
    p.bean = small();
    // Padding is set only where a slot has already made the merrow record, so records without one
    // are tested too. The same goes for the extra spacing rows below.
    if (p.merrow) p.merrow->padding = small();
    p.push_start = num();
    p.push_end = num();
    for (int i = static_cast<int>(rng() % 4); i > 0; --i) {
      p.width_stops.push_back({num(), num()});
      p.angle_lines.push_back({Pt{num(), num()}, Pt{num(), num()}});
      if (p.auto_spacing) p.auto_spacing->table.push_back({num(), num()});
    }
    p.validate();

    EXPECT_TRUE(p.bean == 3 || p.bean == 5 || p.bean == 7 || p.bean == 9);
    EXPECT_TRUE(p.repeats >= 1 && p.repeats <= 9);
    for (std::size_t i = 1; i < p.width_stops.size(); ++i) {
      // Checks sorting and spacing in one go: a pair in the wrong order would give a negative
      // difference.
      EXPECT_GE(p.width_stops[i].at - p.width_stops[i - 1].at, 1e-9);
    }
    if (p.auto_spacing) {
      // If all rows were dropped, the setting itself must be gone, so a present record has to have
      // rows.
      EXPECT_FALSE(p.auto_spacing->table.empty());
    }

    Params again = p;
    again.validate();
    ASSERT_EQ(again, p) << json::to_text(p);  // unequal also when a NaN survived
    auto back = json::from_text<Params>(json::to_text(p, Layout::Compact));
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_EQ(*back, p);
  }
}

// ---------------------------------------------------------------- JSON of the parameter record

constexpr std::string_view base_text =
    R"({"stitch_len":2.5,"repeats":1,"bean":3,"width":3.5,"width_end":null,"spacing":0.4,"pull_comp":0.2,)"
    R"("pull_pct":0.0,"max_len":6.5,"min_len":0.3,"short_stitch":true,"corner":"Blunt","angle":45.0,)"
    R"("overlap":0.0,"gradient":null,"blend":null,"motif":"Wave","motif_scale":4.0,"seed":1,"foam":false,)"
    R"("applique":{"precut":false,"placement":true,"tack":"Zigzag","tack_inset":0.6,"tack_width":1.2,)"
    R"("cut_offset":0.0,"cover":true,"cover_width":3.0,"frame_out":false,"frame_out_mm":60.0},"underlay":[]})";

// Twelve settings are left out of the text while they hold their base value, which takes the full
// 34 keys down to 22. The gaps width_end, gradient and blend aren't among them; they are written
// as null.
TEST(ParamsJson, BaseRecordWritesItsTwentyTwoKeys) {
  EXPECT_EQ(json::to_text(Params{}, Layout::Compact), base_text);
  EXPECT_EQ(json::to_value(Params{}).size(), 22u);
  // Zero written as -0.0 counts as zero too.
  Params p;
  // Whether a key is left out is decided by comparing with zero, and -0.0 equals 0.0. The text
  // must not change because of a sign nobody can see.
  p.row_shift = -0.0;
  p.push_start = -0.0;
  p.push_end = -0.0;
  EXPECT_EQ(json::to_text(p, Layout::Compact), base_text);
}

TEST(ParamsJson, EveryOptionalKeyPresent) {
  const std::string_view want =
      R"({"stitch_len":3.25,"repeats":2,"bean":5,"width":4.5,"width_end":2.0,"spacing":0.35,"pull_comp":0.15,)"
      R"("pull_pct":10.0,"max_len":7.5,"min_len":0.5,"short_stitch":false,"corner":"Miter","angle":-30.0,)"
      R"("row_shift":1.5,"overlap":0.25,"gradient":{"from":0.3,"to":1.8},"blend":2,"motif":"Scallop",)"
      R"("motif_scale":6.0,"seed":18446744073709551615,"foam":true,)"
      R"("applique":{"precut":true,"placement":false,"tack":"Double","tack_inset":0.8,"tack_width":1.5,)"
      R"("cut_offset":-1.5,"cover":false,"cover_width":2.5,"frame_out":true,"frame_out_mm":80.0},)"
      R"("underlay":[{"kind":"Edge","inset":0.4,"spacing":2.0,"angle":0.0,"stitch_len":2.5},)"
      R"({"kind":"Fill","inset":0.5,"spacing":2.0,"angle":90.0,"stitch_len":3.0}],)"
      R"("follow":{"tolerance":0.1,"shortest":0.8},"merrow":{"look":"Wrap","lean":20.0,"padding":3,"overhang":0.5},)"
      R"("rev":1,"width_stops":[{"at":0.0,"width":2.0},{"at":1.0,"width":4.0}],"width_straight":true,)"
      R"("auto_spacing":{"table":[[1.0,0.3],[5.0,0.45]],"offset":-0.05},)"
      R"("angle_lines":[[{"x":0.0,"y":-1.0},{"x":0.5,"y":1.0}]],"omit_last":true,"small_text":"Auto",)"
      R"("push_start":0.5,"push_end":0.75})";
  // Also fixes the order of the keys. row_shift sits between angle and overlap, not with the other
  // omittable keys at the end, and the array form depends on these positions.
  const Params p = full_record();
  EXPECT_EQ(json::to_text(p, Layout::Compact), want);
  EXPECT_EQ(json::to_value(p).size(), 34u);
  // Every field is in the table: a field the form forgot would come back at its base value.
  for (auto layout : {Layout::Pretty, Layout::Compact}) {
    const auto text = json::to_text(p, layout);
    EXPECT_EQ(read_ok<Params>(text), p);
    // Reading straight from text and reading from a parsed value are two separate ways in, so both
    // are tested on the same record.
    auto parsed = json::parse(text);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(json::from_value<Params>(*parsed).value(), p);
  }
}

// small_text comes before the two pushes in the key order, but those are left out at zero, which
// makes it the last key here.
TEST(ParamsJson, SmallTextOnIsTheLastKey) {
  Params p;
  p.small_text = SmallText::On;
  auto text = json::to_text(p, Layout::Compact);
  EXPECT_TRUE(text.ends_with(R"("underlay":[],"small_text":"On"})")) << text;
}

// NaN doesn't equal zero, so the key isn't left out. Reading such a text fails, which is why
// records are validated before they are saved.
TEST(ParamsJson, NanInAnOmittableFieldIsWrittenAsNull) {
  Params p;
  p.row_shift = nan;
  EXPECT_NE(json::to_text(p, Layout::Compact).find(R"("row_shift":null)"), std::string::npos);
}

TEST(ParamsJson, MissingKeysTakeTheBaseValues) {
  // An empty object is a complete record, since each key of Params may be missing. The sub-records
  // differ in this: a gradient needs both of its keys.
  EXPECT_EQ(read_ok<Params>("{}"), Params{});
  Params spacing;
  spacing.spacing = 1.0;
  EXPECT_EQ(read_ok<Params>(R"({"spacing": 1})"), spacing);
  Params half;
  half.spacing = 0.5;
  // Key names are case sensitive, so "Spacing" counts as unknown. Unknown keys are passed over
  // with all that is nested in them and cause no error.
  EXPECT_EQ(read_ok<Params>(R"({"Spacing": 3, "spacing": 0.5, "extra": {"a": [1, null, {"b": 2}]}})"), half);
  EXPECT_FALSE(read_ok<Params>(R"({"width_end": null})").width_end);
  EXPECT_EQ(read_ok<Params>(R"({"width_end": 2})").width_end, 2.0);
  EXPECT_EQ(read_ok<Params>(R"({"seed": 18446744073709551615})").seed, std::numeric_limits<std::uint64_t>::max());
  // Thread 0 is a real choice and must not be confused with an absent blend.
  EXPECT_EQ(read_ok<Params>(R"({"blend": 0})").blend, tid(0));
}

// In the array form the position stands for the key, in the order in which the object is written.
// Missing values at the end take their base values, but an extra one is an error because it
// belongs to no field.
TEST(ParamsJson, ArrayFormMayBeShortButNotLong) {
  Params want;
  want.stitch_len = 3.0;
  want.repeats = 2;
  want.bean = 7;
  EXPECT_EQ(read_ok<Params>("[3, 2, 7]"), want);
  EXPECT_EQ(read_ok<Params>("[]"), Params{});

  // The full array in key order reads like the object.
  const Params p = full_record();
  auto as_array = json::Value::array();
  const auto as_object = json::to_value(p);
  // Builds the array from the written object, so the test follows the key order by itself when a
  // field is added. Only the two counts need changing then.
  for (const auto& [key, value] : as_object.items()) as_array.push_back(value);
  ASSERT_EQ(as_array.size(), 34u);
  EXPECT_EQ(json::from_value<Params>(as_array).value(), p);
  as_array.push_back(0);
  EXPECT_EQ(json::from_value<Params>(as_array).error().message, "invalid length 35, expected 34 elements");
}

TEST(ParamsJson, ReadErrors) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Whole-number fields reject 2.0 even though its value is whole, while fields for decimals
  // accept an integer. Enumerations take the exact variant name and not the label, so "Under 6 mm"
  // fails. In the last row the text has 17 characters, and column 18 is the place just past its
  // end where more was expected.
  const Case cases[] = {
      {R"({"bean": 300})", "invalid value: number 300, expected a whole number from 0 to 255"},
      {R"({"bean": 2.0})", "invalid type: number 2.0, expected a whole number"},
      {R"({"bean": -1})", "invalid value: number -1, expected a whole number from 0 to 255"},
      {R"({"seed": -1})", "invalid value: number -1, expected a whole number from 0 to 18446744073709551615"},
      {R"({"width": null})", "invalid type: null, expected a number"},
      {R"({"width": "3"})", R"(invalid type: string "3", expected a number)"},
      {R"({"short_stitch": 1})", "invalid type: number 1, expected a boolean"},
      {R"({"stitch_len": 2, "spacing": 1, "stitch_len": 3})", "duplicate field `stitch_len`"},
      {R"({"corner": "Mitre"})", "unknown variant `Mitre`, expected one of `Blunt`, `Miter`"},
      {R"({"motif": "wave"})", "unknown variant `wave`, expected one of `Wave`, `Zigzag`, `Diamond`, `Scallop`"},
      {R"({"small_text": "Under 6 mm"})", "unknown variant `Under 6 mm`, expected one of `Off`, `Auto`, `On`"},
      {R"({"underlay": {}})", "invalid type: an object, expected a list"},
      {R"({"underlay": [{"kind": "Edge", "inset": 0, "spacing": 1, "stitch_len": 2}]})", "missing field `angle`"},
      {R"({"gradient": {"from": 0.4}})", "missing field `to`"},
      {R"({"angle_lines": [[{"x": 0, "y": 0}]]})", "invalid length 1, expected 2 elements"},
      {R"({"angle_lines": [[{"x": 0, "y": 0}, {"x": 1}]]})", "missing field `y`"},
      {R"({"auto_spacing": {"table": [[1, 0.3, 9]]}})", "invalid length 3, expected 2 elements"},
      {R"({"merrow": {"padding": 2.0}})", "invalid type: number 2.0, expected a whole number"},
      {R"("Satin")", R"(invalid type: string "Satin", expected an object)"},
      {R"({"spacing": 0.4, )", "the text is not valid JSON (line 1, column 18)"},
  };
  // Whole messages are compared, so their wording is part of what is tested and a change to it has
  // to be made here as well.
  for (const auto& c : cases) EXPECT_EQ(read_error<Params>(c.text), c.message) << c.text;
}

// Repeated keys are an error when a record is read straight from text. Once a parser with KeepLast
// has reduced them to one, the record can't tell that there were two.
TEST(ParamsJson, ParsedValuesLetTheLastKeyWin) {
  auto parsed = json::parse(R"({"spacing": 1, "spacing": 2})", json::Duplicates::KeepLast);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(json::from_value<Params>(*parsed).value().spacing, 2.0);
}

TEST(ParamsJson, StyleDefaultRecordsRoundTrip) {
  for (auto s : all_styles) {
    const Params p = Params::for_style(s);
    EXPECT_EQ(read_ok<Params>(json::to_text(p)), p) << json::to_text(s);
  }
}

TEST(StyleJson, NamesReadExactly) {
  // Has to be in the order of all_styles, since the two are matched by position. These names are
  // stored in files, so renaming one makes older files unreadable.
  const char* names[] = {"Run",     "Bean",   "Zigzag", "Satin",   "Tatami",  "SatinFill",
                         "Contour", "Guided", "Motif",  "Stipple", "Applique"};
  ASSERT_EQ(std::size(names), all_styles.size());
  for (std::size_t i = 0; i < all_styles.size(); ++i) {
    EXPECT_EQ(json::to_text(all_styles[i]), std::string("\"") + names[i] + "\"");
    EXPECT_EQ(read_ok<Style>(json::to_text(all_styles[i])), all_styles[i]);
  }
  // A variant without data may also be written as an object with its name as the only key and null
  // as the value.
  EXPECT_EQ(read_ok<Style>(R"({"Satin": null})"), Style::Satin);
}

TEST(StyleJson, OtherNamesAndTypesFail) {
  // The message lists the names in the order of the enumeration, so adding or moving a style
  // changes this text.
  const std::string eleven =
      "expected one of `Run`, `Bean`, `Zigzag`, `Satin`, `Tatami`, `SatinFill`, `Contour`, `Guided`, `Motif`, "
      "`Stipple`, `Applique`";
  EXPECT_EQ(read_error<Style>(R"("satin")"), "unknown variant `satin`, " + eleven);
  EXPECT_EQ(read_error<Style>(R"({"Fill": null})"), "unknown variant `Fill`, " + eleven);
  // The name is known here, so the complaint is about the value beside it, which has to be null.
  // With two keys, as in the last line, the object isn't taken as a variant at all.
  EXPECT_EQ(read_error<Style>(R"({"Satin": 1})"), "invalid type: number 1, expected null");
  EXPECT_EQ(read_error<Style>("3"), "invalid type: number 3, expected a variant name");
  EXPECT_EQ(read_error<Style>(R"({"Satin": null, "Run": null})"), "invalid type: an object, expected a variant name");
}

// ---------------------------------------------------------------- underlay layers

TEST(UnderlayJson, ObjectAndArrayForms) {
  const UnderlayLayer fill{UnderlayKind::Fill, 0.5, 2.0, 90.0, 3.0};
  EXPECT_EQ(json::to_text(fill, Layout::Compact), R"({"kind":"Fill","inset":0.5,"spacing":2.0,"angle":90.0,"stitch_len":3.0})");
  // Integers read as floats; an extra key is read past and not written again.
  const auto extra = read_ok<UnderlayLayer>(R"({"kind":"Fill","inset":0.5,"note":"x","spacing":2,"angle":90,"stitch_len":3})");
  EXPECT_EQ(extra, fill);
  // The unknown key "note" isn't kept, so it is gone after the record has been read and written
  // once.
  EXPECT_EQ(json::to_text(extra, Layout::Compact), json::to_text(fill, Layout::Compact));
  EXPECT_EQ(read_ok<UnderlayLayer>(R"(["Fill", 0.5, 2, 90, 3])"), fill);
  EXPECT_EQ(read_ok<UnderlayLayer>(R"({"kind":{"Fill":null},"inset":0.5,"spacing":2,"angle":90,"stitch_len":3})"), fill);

  // The kinds aren't in enumeration order, and the comparison is by position, so a reader that
  // sorted the layers would fail.
  const std::vector<UnderlayLayer> list{{UnderlayKind::Zigzag, 1, 2, 3, 4}, {UnderlayKind::Center, 0, 0, 0, 1},
                                        {UnderlayKind::Edge, 0.25, 1, -45, 2}};
  EXPECT_EQ(read_ok<std::vector<UnderlayLayer>>(json::to_text(list)), list);
  EXPECT_TRUE(read_ok<std::vector<UnderlayLayer>>("[]").empty());
}

// Unlike Params, a layer has no optional keys, and its array form must have exactly five elements.
// When several keys are missing, the first in field order is named: the second row lacks both kind
// and inset, and the message names kind.
TEST(UnderlayJson, ReadErrors) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {R"({"kind":"Edge","inset":0,"spacing":1,"stitch_len":2})", "missing field `angle`"},
      {R"({"stitch_len":2,"angle":0,"spacing":1})", "missing field `kind`"},
      {R"({"kind":"Edge","angle":0,"stitch_len":2})", "missing field `inset`"},
      {R"({"kind":"Edge","inset":0,"inset":1,"spacing":1,"angle":0,"stitch_len":2})", "duplicate field `inset`"},
      {R"(["Edge", 0, 1, 0])", "invalid length 4, expected struct UnderlayLayer with 5 elements"},
      {R"(["Edge", 0, 1, 0, 2, 9])", "invalid length 6, expected struct UnderlayLayer with 5 elements"},
      {R"(["edge", 0, 1, 0, 2])", "unknown variant `edge`, expected one of `Center`, `Edge`, `Zigzag`, `Fill`"},
      {R"(["Centre", 0, 1, 0, 2])", "unknown variant `Centre`, expected one of `Center`, `Edge`, `Zigzag`, `Fill`"},
      {R"([{"Fill": 0}, 0, 1, 0, 2])", "invalid type: number 0, expected null"},
      {R"([1, 0, 1, 0, 2])", "invalid type: number 1, expected a variant name"},
      {R"([["Fill"], 0, 1, 0, 2])", "invalid type: a list, expected a variant name"},
      {R"(["Fill", "0", 1, 0, 2])", R"(invalid type: string "0", expected a number)"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_error<UnderlayLayer>(c.text), c.message) << c.text;
}

// ---------------------------------------------------------------- shaping settings

TEST(AutoSpacing, SpacingForWidth) {
  // Between two rows the spacing follows an eased curve, t * t * (3 - 2 * t), not a straight line.
  // The unsorted table shows it: width 4 is three quarters of the way from 1 to 5, the curve gives
  // 0.84375 there, and the result is 0.46875 instead of 0.45.
  const AutoSpacing standard;
  AutoSpacing lowered;
  // The offset is added after the lookup, and the sum doesn't go below 0.1. At width 1.0, 0.30 -
  // 0.25 would be 0.05 and becomes 0.1, while at 7.0 the result is 0.25. The offset lies outside
  // the range that validate() allows, but spacing_for uses it as it is.
  lowered.offset = -0.25;
  // An empty table acts as a spacing of 0.4, so an offset of 0.1 gives 0.5. Validation removes
  // empty tables, but a record that was just read may still have one.
  const AutoSpacing empty{{}, 0.1};
  const AutoSpacing empty_low{{}, -1.0};
  const AutoSpacing one{{{5.0, 0.7}}, 0.0};
  // Unsorted: the first neighbouring pair that brackets the width is used.
  const AutoSpacing unsorted{{{1, 0.3}, {5, 0.5}, {3, 0.4}, {6, 0.6}}, 0.0};
  struct Case {
    const AutoSpacing* table;
    double width, want;
  };
  // Widths outside the table take the nearest end row, infinities included, and a table with one
  // row gives its spacing for each width tried here. A NaN width gives the lower limit of 0.1 and
  // not another NaN.
  const Case cases[] = {
      {&standard, 0.5, 0.30},  {&standard, 1.0, 0.30},  {&standard, 1.5, 0.33},   {&standard, 4.0, 0.42},
      {&standard, 12.0, 0.50}, {&standard, 10.0, 0.50}, {&standard, 5.5, 0.46},   {&standard, -inf, 0.30},
      {&standard, inf, 0.50},  {&standard, nan, 0.1},   {&lowered, 1.0, 0.1},     {&lowered, 7.0, 0.25},
      {&empty, 3.0, 0.5},      {&empty_low, 3.0, 0.1},  {&one, 0.0, 0.7},         {&one, 99.0, 0.7},
      {&unsorted, 4.0, 0.3 + 0.2 * 0.84375},
  };
  // The curve and the offset involve rounding, so a tiny difference is allowed here, unlike in the
  // exact comparisons elsewhere.
  for (const auto& c : cases) EXPECT_NEAR(c.table->spacing_for(c.width), c.want, 1e-12) << c.width;
}

TEST(ShapingJson, DefaultsAndRequiredKeys) {
  const AutoSpacing standard;
  ASSERT_EQ(standard.table, (std::vector<SpacingRow>{{1.0, 0.30}, {2.0, 0.36}, {4.0, 0.42}, {7.0, 0.50}}));
  EXPECT_EQ(standard.offset, 0.0);
  EXPECT_EQ(read_ok<AutoSpacing>("{}"), standard);
  EXPECT_EQ(read_ok<AutoSpacing>(R"({"offset": 0.1})"), (AutoSpacing{standard.table, 0.1}));
  // A table that is present but empty stays empty. Only a missing key brings in the four standard
  // rows, as the line before shows.
  EXPECT_EQ(read_ok<AutoSpacing>(R"({"table": []})"), (AutoSpacing{{}, 0.0}));
  // The brackets stand, from the outside in, for the record, its table and one row. The offset is
  // missing at the end and takes its default.
  EXPECT_EQ(read_ok<AutoSpacing>(R"([[[3, 0.4]]])"), (AutoSpacing{{{3, 0.4}}, 0.0}));
  EXPECT_EQ(json::to_text(standard, Layout::Compact),
            R"({"table":[[1.0,0.3],[2.0,0.36],[4.0,0.42],[7.0,0.5]],"offset":0.0})");

  EXPECT_EQ(read_ok<FollowCurves>(R"({"shortest": 0.5})"), (FollowCurves{0.2, 0.5}));
  EXPECT_EQ(read_ok<FollowCurves>("{}"), FollowCurves{});
  EXPECT_EQ(json::to_text(FollowCurves{}, Layout::Compact), R"({"tolerance":0.2,"shortest":1.0})");

  // A stop may be written as a list or as an object with its keys in any order, and both must give
  // the same value.
  EXPECT_EQ(read_ok<WidthStop>("[0.5, 2]"), read_ok<WidthStop>(R"({"width": 2, "at": 0.5})"));
  EXPECT_EQ(read_ok<Gradient>(R"({"from": 0.4, "to": 2})"), (Gradient{0.4, 2.0}));
  EXPECT_EQ(json::to_text(WidthStop{0.5, 2}, Layout::Compact), R"({"at":0.5,"width":2.0})");
  EXPECT_EQ(json::to_text(Gradient{0.4, 2}, Layout::Compact), R"({"from":0.4,"to":2.0})");

  struct Case {
    // Each read_error<T> has the same signature, so one table can hold cases for several record
    // types.
    std::string (*read)(std::string_view);
    const char* text;
    const char* message;
  };
  // There are two rules on length. Gradient and WidthStop need exactly two elements and name the
  // struct in the message. AutoSpacing may be shorter than its two fields but not longer. A
  // spacing row is a bare pair and accepts only the list form.
  const Case cases[] = {
      {read_error<Gradient>, R"({"from": 0.4})", "missing field `to`"},
      {read_error<Gradient>, R"({})", "missing field `from`"},
      {read_error<Gradient>, "[0.4]", "invalid length 1, expected struct Gradient with 2 elements"},
      {read_error<Gradient>, "[0.4, 1, 2]", "invalid length 3, expected struct Gradient with 2 elements"},
      {read_error<WidthStop>, R"({"width": 2})", "missing field `at`"},
      {read_error<WidthStop>, "[]", "invalid length 0, expected struct WidthStop with 2 elements"},
      {read_error<AutoSpacing>, R"({"table": [[1]]})", "invalid length 1, expected 2 elements"},
      {read_error<AutoSpacing>, R"({"table": [{"width": 1, "spacing": 0.3}]})", "invalid type: an object, expected a list"},
      {read_error<AutoSpacing>, R"({"table": [[1, "0.3"]]})", R"(invalid type: string "0.3", expected a number)"},
      {read_error<AutoSpacing>, R"({"offset": 0, "offset": 1})", "duplicate field `offset`"},
      {read_error<AutoSpacing>, "[[], 0, 1]", "invalid length 3, expected 2 elements"},
      {read_error<FollowCurves>, R"({"tolerance": true})", "invalid type: boolean true, expected a number"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.read(c.text), c.message) << c.text;
}

// The file uses the names in the code, such as Miter, while the label shown for the same value is
// "Mitred". Neither the label's spelling nor lower case is accepted on reading.
TEST(ShapingJson, EnumerationNames) {
  EXPECT_EQ(read_ok<Corner>(json::to_text(Corner::Miter)), Corner::Miter);
  EXPECT_EQ(json::to_text(Corner::Miter), R"("Miter")");
  EXPECT_EQ(read_error<Corner>(R"("miter")"), "unknown variant `miter`, expected one of `Blunt`, `Miter`");
  EXPECT_EQ(read_error<Corner>(R"("Mitre")"), "unknown variant `Mitre`, expected one of `Blunt`, `Miter`");
  EXPECT_EQ(read_ok<MotifKind>(R"({"Diamond": null})"), MotifKind::Diamond);
  EXPECT_EQ(read_ok<SmallText>(R"("Auto")"), SmallText::Auto);
}

// ---------------------------------------------------------------- applique and merrow

TEST(AppliqueJson, MissingKeysTakeTheDefaults) {
  const Applique standard;
  EXPECT_EQ(read_ok<Applique>("{}"), standard);
  Applique precut;
  precut.precut = true;
  EXPECT_EQ(read_ok<Applique>(R"({"precut": true})"), precut);
  // The keys are independent when read: switching precut on doesn't switch the placement line off.
  EXPECT_TRUE(read_ok<Applique>(R"({"precut": true})").placement);
  EXPECT_EQ(read_ok<Applique>("[true]"), precut);
  EXPECT_EQ(read_ok<Applique>(R"({"tack": "Double"})").tack, Tack::Double);
  EXPECT_EQ(read_ok<Applique>(R"({"cut_offset": -2})").cut_offset, -2.0);

  EXPECT_EQ(read_ok<Merrow>(R"({"look": "Wrap"})"), (Merrow{MerrowLook::Wrap, 30.0, 2, 0.3}));
  EXPECT_EQ(read_ok<Merrow>(R"({"padding": 3})").padding, 3);
  // The two missing values at the end, padding and overhang, come from the defaults 2 and 0.3.
  EXPECT_EQ(read_ok<Merrow>(R"(["Wrap", 10])"), (Merrow{MerrowLook::Wrap, 10.0, 2, 0.3}));
  EXPECT_EQ(json::to_text(Merrow{}, Layout::Compact), R"({"look":"Rope","lean":30.0,"padding":2,"overhang":0.3})");
}

TEST(AppliqueJson, ReadErrors) {
  struct Case {
    std::string (*read)(std::string_view);
    const char* text;
    const char* message;
  };
  // "Double run" is the label of Tack::Double and not its stored name, so it is refused. Padding
  // has to fit into eight bits to be read at all; its narrower limit of 3 is applied later by
  // validate().
  const Case cases[] = {
      {read_error<Merrow>, R"({"padding": 2.0})", "invalid type: number 2.0, expected a whole number"},
      {read_error<Merrow>, R"({"padding": 256})", "invalid value: number 256, expected a whole number from 0 to 255"},
      {read_error<Merrow>, R"({"padding": -1})", "invalid value: number -1, expected a whole number from 0 to 255"},
      {read_error<Merrow>, R"({"look": "rope"})", "unknown variant `rope`, expected one of `Rope`, `Wrap`"},
      {read_error<Merrow>, R"(["Rope", 30, 2, 0.3, 1])", "invalid length 5, expected 4 elements"},
      {read_error<Applique>, R"({"tack": "zigzag"})", "unknown variant `zigzag`, expected one of `Run`, `Zigzag`, `Double`"},
      {read_error<Applique>, R"({"tack": "Double run"})", "unknown variant `Double run`, expected one of `Run`, `Zigzag`, `Double`"},
      {read_error<Applique>, R"({"tack": {"Run": false}})", "invalid type: boolean false, expected null"},
      {read_error<Applique>, R"({"cover": "yes"})", R"(invalid type: string "yes", expected a boolean)"},
      {read_error<Applique>, R"({"cover": true, "cover": false})", "duplicate field `cover`"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.read(c.text), c.message) << c.text;
}

// Labels are separate from the names stored in files and may differ from them: Corner::Blunt is
// shown as "Rounded" and Travel::Auto as "Under stitching". A label can therefore be reworded
// without touching saved designs.
TEST(Labels, TextsShownToThePerson) {
  // Every value of every enumeration, in value order: a mistyped label shows in the panels.
  const std::vector<std::pair<std::string_view, std::string_view>> cases = {
      {label(UnderlayKind::Center), "Centre run"}, {label(UnderlayKind::Edge), "Edge run"},
      {label(UnderlayKind::Zigzag), "Zigzag"},     {label(UnderlayKind::Fill), "Fill"},
      {label(Corner::Blunt), "Rounded"},           {label(Corner::Miter), "Mitred"},
      {label(MotifKind::Wave), "Wave"},            {label(MotifKind::Zigzag), "Zigzag"},
      {label(MotifKind::Diamond), "Diamond"},      {label(MotifKind::Scallop), "Scallop"},
      {label(SmallText::Off), "Off"},              {label(SmallText::Auto), "Under 6 mm"},
      {label(SmallText::On), "On"},                {label(Tack::Run), "Run"},
      {label(Tack::Zigzag), "Zigzag"},             {label(Tack::Double), "Double run"},
      {label(Tie::Off), "Off"},                    {label(Tie::Small), "Small"},
      {label(Tie::Lock), "Lock"},                  {label(Trim::Auto), "Auto"},
      {label(Trim::Always), "Always"},             {label(Trim::Never), "Never"},
      {label(Travel::Auto), "Under stitching"},    {label(Travel::Jump), "Jump"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(cases[i].first, cases[i].second) << i;
  // The panel shows Double before Zigzag, which isn't the order of the enumeration. Code that
  // turns a panel position into a value has to go through this array.
  EXPECT_EQ(tack_panel_order, (std::array<Tack, 3>{Tack::Run, Tack::Double, Tack::Zigzag}));
}

// ---------------------------------------------------------------- sequence and sewing

TEST(SeqJson, DefaultsAndAllKeysWritten) {
  // Seq writes all nine keys even at their defaults, with null for an absent entry or exit. Only
  // reading is lenient about missing keys.
  const Seq standard;
  EXPECT_EQ(read_ok<Seq>("{}"), standard);
  EXPECT_EQ(json::to_text(standard, Layout::Compact),
            R"({"tie_in":"Small","tie_off":"Small","trim":"Auto","travel":"Auto","stop_after":false,)"
            R"("entry":null,"exit":null,"locked":false,"branch":false})");

  // Each field is set away from its default and the two points differ, so swapped or forgotten
  // keys show up in the text and in the round trip.
  Seq set;
  set.tie_in = Tie::Lock;
  set.tie_off = Tie::Off;
  set.trim = Trim::Always;
  set.travel = Travel::Jump;
  set.stop_after = true;
  set.entry = Pt{-3.0, 12.5};
  set.exit = Pt{1.0, 2.0};
  set.locked = true;
  set.branch = true;
  EXPECT_EQ(json::to_text(set, Layout::Compact),
            R"({"tie_in":"Lock","tie_off":"Off","trim":"Always","travel":"Jump","stop_after":true,)"
            R"("entry":{"x":-3.0,"y":12.5},"exit":{"x":1.0,"y":2.0},"locked":true,"branch":true})");
  EXPECT_EQ(read_ok<Seq>(json::to_text(set)), set);

  // An entry of null reads as absent and doesn't affect the exit, which is given on its own.
  const Seq exit_only = read_ok<Seq>(R"({"entry": null, "exit": {"x": 1, "y": 2}})");
  EXPECT_FALSE(exit_only.entry);
  EXPECT_EQ(exit_only.exit, (Pt{1, 2}));
  EXPECT_EQ(read_ok<Seq>(R"(["Lock", "Lock"])").tie_off, Tie::Lock);
  EXPECT_EQ(read_ok<Seq>(R"({"travel": "Jump"})").travel, Travel::Jump);
}

TEST(SewingJson, DefaultsAndAllKeysWritten) {
  const Sewing standard;
  // The defaults are written out as numbers here, so a changed default fails even though the text
  // test below starts from the same default object.
  EXPECT_EQ(read_ok<Sewing>("{}"), (Sewing{3.0, 12.0, true, true, 2.0, true}));
  // Without a layout argument the text is spread over lines with two spaces of indentation, and no
  // line break follows the closing brace.
  EXPECT_EQ(json::to_text(standard),
            "{\n"
            "  \"trim_len\": 3.0,\n"
            "  \"max_move\": 12.0,\n"
            "  \"ties\": true,\n"
            "  \"hidden_travel\": true,\n"
            "  \"sew_gap\": 2.0,\n"
            "  \"return_to_start\": true\n"
            "}");
  EXPECT_EQ(read_ok<Sewing>(R"({"ties": false})"), (Sewing{3.0, 12.0, false, true, 2.0, true}));
  EXPECT_EQ(read_ok<Sewing>(R"({"trim_len": 5})").trim_len, 5.0);
  // Only the first two lengths are given; the switches and sew_gap take their defaults.
  EXPECT_EQ(read_ok<Sewing>("[4, 10]"), (Sewing{4.0, 10.0, true, true, 2.0, true}));
}

TEST(SeqJson, ReadErrors) {
  struct Case {
    std::string (*read)(std::string_view);
    const char* text;
    const char* message;
  };
  // Trim and Travel share the word Auto but not their other names, so "Jump" fails for trim and
  // "Always" for travel. A point may be given as a list, but then it needs exactly two numbers.
  // Both records reject an array longer than their number of fields, nine and six.
  const Case cases[] = {
      {read_error<Seq>, R"({"trim": "Jump"})", "unknown variant `Jump`, expected one of `Auto`, `Always`, `Never`"},
      {read_error<Seq>, R"({"travel": "Always"})", "unknown variant `Always`, expected one of `Auto`, `Jump`"},
      {read_error<Seq>, R"({"tie_in": "lock"})", "unknown variant `lock`, expected one of `Off`, `Small`, `Lock`"},
      {read_error<Seq>, R"({"locked": 0})", "invalid type: number 0, expected a boolean"},
      {read_error<Seq>, R"({"entry": {"x": 1}})", "missing field `y`"},
      {read_error<Seq>, R"({"exit": [1, 2, 3]})", "invalid length 3, expected 2 elements"},
      {read_error<Seq>, R"({"branch": true, "branch": false})", "duplicate field `branch`"},
      {read_error<Seq>, R"(["Off", "Off", "Auto", "Auto", false, null, null, false, false, 1])",
       "invalid length 10, expected 9 elements"},
      {read_error<Sewing>, R"({"sew_gap": "2"})", R"(invalid type: string "2", expected a number)"},
      {read_error<Sewing>, "[1, 2, true, true, 2, true, 0]", "invalid length 7, expected 6 elements"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.read(c.text), c.message) << c.text;
}

}  // namespace
