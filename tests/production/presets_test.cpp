/*
 * Pins the built-in preset tables and checks what applying a preset does to the objects of a
 * design. The tables are compared by position, and later tests pick presets by index. Styles,
 * fabrics and thread weights go through apply functions that change params and drop cached_blocks,
 * each with its own rule for which objects are skipped. Made holds objects that share one non-null
 * cache, so a dropped cache shows up as a null pointer. The JSON tests cover the stored form, and
 * the last test the merrow conversion.
 */
#include "production/presets.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "design/params/params_json.hpp"
#include "zorl/core/json.hpp"

namespace tavelo::production {
namespace {

namespace json = zorl::core::json;
using design::params::Merrow;
using design::params::UnderlayKind;
using design::params::UnderlayLayer;
using K = UnderlayKind;

// The shape decides which styles are allowed: this area takes Tatami but refuses Satin unless it
// has a link, while the path from line() takes Satin and refuses Tatami.
design::Shape square() {
  using design::Node;
  return design::Area{{{Node::corner({0, 0}), Node::corner({10, 0}), Node::corner({10, 10}), Node::corner({0, 10})}}};
}
design::Shape line() {
  using design::Node;
  return design::Path{{Node::corner({0, 0}), Node::corner({10, 0})}, false};
}

// A design holding one object per (shape, style, spacing), each with a filled cache so
// that dropping it shows.
struct Made {
  design::Design design;
  // The vector can stay empty because the tests only look at whether an object still points to it.
  std::shared_ptr<const std::vector<Block>> cache = std::make_shared<std::vector<Block>>();
};

// With manual true the object carries its own stitches while keeping its shape, which is a
// different case from an object whose shape is Stitches.
void add(Made& m, design::Shape shape, Style style, double spacing, bool manual = false) {
  const ObjectId id = m.design.add(std::move(shape), style, ThreadIndex{0});
  design::EmbObject& o = *m.design.get(id);
  o.params.spacing = spacing;
  if (manual) o.manual = std::vector<design::ManualStitch>{{{0, 0}, design::ManualCmd::Stitch}};
  o.cached_blocks = m.cache;
}

std::size_t fill_layers(const design::EmbObject& o) {
  return static_cast<std::size_t>(std::ranges::count(o.params.underlay, K::Fill, &UnderlayLayer::kind));
}

TEST(BuiltinPresets, TablesInTheirOrder) {
  const auto styles = builtin_styles();
  const std::vector<std::pair<std::string, Style>> names{
      {"Small text satin (4\u20137 mm)", Style::SatinFill}, {"Lettering satin (8\u201325 mm)", Style::SatinFill},
      {"Bold satin border", Style::Satin},                 {"Light tatami", Style::Tatami},
      {"Dense tatami", Style::Tatami},                     {"Cap front tatami", Style::Tatami},
      {"Bean outline", Style::Bean},                       {"3D foam satin", Style::Satin},
      {"Stipple background", Style::Stipple},              {"Faux merrow border", Style::Satin},
  };
  ASSERT_EQ(styles.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(styles[i].name, names[i].first) << i;
    EXPECT_EQ(styles[i].style, names[i].second) << i;
  }
  // The dash is U+2013, bytes E2 80 93 in UTF-8. The literal is split because a hex escape takes
  // in every hex digit that follows, so the 7 would otherwise become part of the last escape.
  EXPECT_EQ(styles[0].name, "Small text satin (4\xE2\x80\x93" "7 mm)");

  const auto fabrics = builtin_fabrics();
  ASSERT_EQ(fabrics.size(), 7u);
  // density multiplies the spacing, so 1.1 puts stitches further apart and gives lighter cover, in
  // line with the note's text.
  EXPECT_EQ(fabrics[2], (FabricPreset{"Knit polo", 0.3, 1.1, true, false, "No-show mesh cutaway",
                                      "Knits stretch: lighter density, more underlay, cutaway backing."}));
  EXPECT_EQ(fabrics[3].name, "Fleece / towel");
  EXPECT_TRUE(fabrics[3].topping);
  EXPECT_EQ(fabrics[6].name, "Performance stretch");
  EXPECT_EQ(fabrics[6].density, 1.15);

  const auto stabilizers = builtin_stabilizers();
  ASSERT_EQ(stabilizers.size(), 6u);
  EXPECT_EQ(stabilizers[0].name, "Tearaway (medium)");
  EXPECT_EQ(stabilizers[2].notes, "Light knits and polos; doesn't show through.");
  EXPECT_EQ(stabilizers[5].name, "Sticky / adhesive tearaway");

  // The middle number is the spacing factor and the last is the weight that gets stored in
  // info.thread_weight; apply_thread_weight works with ratios of these factors.
  const std::vector<ThreadPreset> weights{
      {"40 wt polyester (Richword Selected)", 1.0, 40}, {"60 wt (fine lettering)", 0.8, 60}, {"30 wt (bold)", 1.2, 30}};
  EXPECT_EQ(builtin_thread_weights(), weights);
}

TEST(BuiltinPresets, StylesAreDeltasOnTheStyleDefaults) {
  const auto styles = builtin_styles();
  // Only the listed fields differ from the style's own parameters.
  auto base = [](Style s) { return Params::for_style(s); };

  Params small = base(Style::SatinFill);
  small.spacing = 0.42;
  small.pull_comp = 0.12;
  small.underlay = {{K::Center, 0.2, 2.0, 0, 2.0}};
  EXPECT_EQ(styles[0].params, small);

  Params dense = base(Style::Tatami);
  dense.spacing = 0.38;
  EXPECT_EQ(styles[4].params, dense);

  Params cap = base(Style::Tatami);
  cap.angle = 90;
  cap.pull_comp = 0.25;
  cap.underlay = {{K::Edge, 0.4, 2.0, 0, 2.5}, {K::Fill, 0.5, 2.0, 90, 3.0}};
  EXPECT_EQ(styles[5].params, cap);

  Params bean = base(Style::Bean);
  bean.stitch_len = 2.2;
  EXPECT_EQ(styles[6].params, bean);

  Params foam = base(Style::Satin);
  foam.width = 5.0;
  foam.spacing = 0.22;
  foam.foam = true;
  foam.underlay = {{K::Center, 0, 2.0, 0, 2.0}};
  EXPECT_EQ(styles[7].params, foam);

  Params merrow = base(Style::Satin);
  merrow.spacing = 0.35;
  // These values match what make_merrow writes for a precut Rope edge: spacing 0.35 and an
  // overhang of 0.3.
  merrow.merrow = Merrow{design::params::MerrowLook::Rope, 30, 2, 0.3};
  EXPECT_EQ(styles[9].params, merrow);
}

TEST(PresetJson, EveryBuiltInReadsBack) {
  for (const SavedStyle& s : builtin_styles()) {
    // Comparison is without tolerance, so numbers have to be written with enough digits to read
    // back as the same double; 0.42 must not return as a neighbour.
    const auto back = json::from_text<SavedStyle>(json::to_text(s));
    ASSERT_TRUE(back) << s.name << ": " << back.error().message;
    EXPECT_EQ(*back, s) << s.name;
  }
  for (const FabricPreset& f : builtin_fabrics()) {
    const auto back = json::from_text<FabricPreset>(json::to_text(f));
    ASSERT_TRUE(back) << f.name << ": " << back.error().message;
    EXPECT_EQ(*back, f) << f.name;
  }
  const auto lists = json::from_text<std::vector<FabricPreset>>(json::to_text(builtin_fabrics()));
  ASSERT_TRUE(lists);
  EXPECT_EQ(*lists, builtin_fabrics());
}

TEST(PresetJson, FabricKeysOrderArrayFormAndRefusals) {
  const FabricPreset f{"F", 0.5, 1.25, true, false, "S", "N"};
  EXPECT_EQ(json::to_text(f, json::Layout::Compact),
            R"({"name":"F","pull_comp":0.5,"density":1.25,"extra_underlay":true,"topping":false,)"
            R"("stabilizer":"S","notes":"N"})");
  // Reading goes by key, so the order is free, and the unknown key "later" is skipped instead of
  // failing the read.
  const auto any_order = json::from_text<FabricPreset>(
      R"({"notes":"N","stabilizer":"S","topping":false,"extra_underlay":true,"density":1.25,"pull_comp":0.5,
          "name":"F","later":{}})");
  ASSERT_TRUE(any_order) << any_order.error().message;
  EXPECT_EQ(*any_order, f);
  const auto array = json::from_text<FabricPreset>(R"(["F", 0.5, 1.25, true, false, "S", "N"])");
  ASSERT_TRUE(array) << array.error().message;
  EXPECT_EQ(*array, f);

  // In turn: notes is missing, name appears twice, and pull_comp is a string. Each of these
  // refuses the whole preset.
  const char* bad[] = {
      R"({"name":"F","pull_comp":0.5,"density":1.25,"extra_underlay":true,"topping":false,"stabilizer":"S"})",
      R"({"name":"F","name":"G","pull_comp":0.5,"density":1.25,"extra_underlay":true,"topping":false,)"
      R"("stabilizer":"S","notes":"N"})",
      R"({"name":"F","pull_comp":"0.5","density":1.25,"extra_underlay":true,"topping":false,"stabilizer":"S",)"
      R"("notes":"N"})",
  };
  for (const char* text : bad) EXPECT_FALSE(json::from_text<FabricPreset>(text)) << text;

  const SavedStyle s{"Mine", Style::Tatami, Params::for_style(Style::Tatami)};
  const std::string text = json::to_text(s, json::Layout::Compact);
  EXPECT_TRUE(text.starts_with(R"({"name":"Mine","style":"Tatami","params":{)")) << text;
  EXPECT_FALSE(json::from_text<SavedStyle>(R"({"name":"Mine","style":"Tatami"})"));
  EXPECT_FALSE(json::from_text<SavedStyle>(R"({"name":"Mine","params":{}})"));
  EXPECT_FALSE(json::from_text<SavedStyle>(R"({"name":"Mine","style":"Sideways","params":{}})"));
  const auto minimal = json::from_text<SavedStyle>(R"({"params":{},"style":"Bean","name":"B"})");
  ASSERT_TRUE(minimal) << minimal.error().message;
  EXPECT_EQ(minimal->style, Style::Bean);
}

TEST(ApplyStyle, FollowsTheShapesAllowedStyles) {
  const auto styles = builtin_styles();
  const SavedStyle& satin = styles[2];
  const SavedStyle& tatami = styles[3];
  design::Design d = design::Design::make_default();
  auto cache = std::make_shared<const std::vector<Block>>();

  // Each reference is finished with before the next add, because growing the object list may move
  // the objects it refers to.
  design::EmbObject& area = *d.get(d.add(square(), Style::Tatami, ThreadIndex{0}));
  area.cached_blocks = cache;
  const design::EmbObject before = area;
  EXPECT_FALSE(apply_style(area, satin));
  EXPECT_EQ(area, before);
  EXPECT_TRUE(apply_style(area, tatami));
  EXPECT_EQ(area.params, tatami.params);
  EXPECT_EQ(area.cached_blocks, nullptr);

  design::EmbObject& linked = *d.get(d.add(square(), Style::Tatami, ThreadIndex{0}));
  // A link widens what an area accepts: the same square that refused Satin above now takes it.
  linked.link = design::OffsetLink{};
  EXPECT_TRUE(apply_style(linked, satin));
  EXPECT_EQ(linked.style, Style::Satin);
  EXPECT_EQ(linked.params, satin.params);
  // The preset's own name, "Bold satin border", is not carried over to the object along with style
  // and params.
  EXPECT_EQ(linked.name.find("Bold"), std::string::npos);

  design::EmbObject& path = *d.get(d.add(line(), Style::Run, ThreadIndex{0}));
  EXPECT_TRUE(apply_style(path, satin));
  EXPECT_FALSE(apply_style(path, tatami));
  EXPECT_EQ(path.style, Style::Satin);

  design::EmbObject& sewn = *d.get(d.add(design::Stitches{}, Style::Run, ThreadIndex{0}));
  EXPECT_FALSE(apply_style(sewn, styles[6]));
}

TEST(ApplyFabric, ScalesFillsAndSatinsAndAddsOneFillLayer) {
  Made m;
  add(m, square(), Style::Tatami, 0.4);
  add(m, line(), Style::Satin, 0.4);
  add(m, line(), Style::Run, 0.4);
  add(m, line(), Style::Zigzag, 0.4);
  add(m, square(), Style::Contour, 0.4);
  add(m, square(), Style::Tatami, 0.4, true);
  add(m, design::Stitches{}, Style::Tatami, 0.4);
  add(m, square(), Style::Stipple, 0.16);
  design::Design& d = m.design;
  // Take the Tatami's Fill layer away, so the first application adds one.
  std::erase_if(d.objects[0].params.underlay, [](const UnderlayLayer& l) { return l.kind == K::Fill; });
  // Also compared with the Zigzag below, which works because both styles start with the same
  // pull_comp.
  const double pull_run = d.objects[2].params.pull_comp;
  d.info.stabilizer = "Own backing";

  const FabricPreset polo = builtin_fabrics()[2];
  apply_fabric(d, polo);
  // The second call shows what adds up and what doesn't: spacing is scaled again, 0.4 × 1.1 × 1.1
  // = 0.484, while pull_comp is simply set to 0.3 and the Fill layer is added only when there is
  // none.
  apply_fabric(d, polo);

  EXPECT_NEAR(d.objects[0].params.spacing, 0.4 * 1.21, 1e-12);
  EXPECT_EQ(d.objects[0].params.pull_comp, 0.3);
  EXPECT_EQ(fill_layers(d.objects[0]), 1u);
  EXPECT_EQ(d.objects[0].params.underlay.back(), (UnderlayLayer{K::Fill, 0.5, 2.0, 90, 3.0}));
  EXPECT_NEAR(d.objects[1].params.spacing, 0.4 * 1.21, 1e-12);
  EXPECT_EQ(fill_layers(d.objects[1]), 0u);  // a satin gets no fill underlay
  EXPECT_EQ(fill_layers(d.objects[4]), 1u);
  for (std::size_t i : {2u, 3u}) {
    EXPECT_EQ(d.objects[i].params.spacing, 0.4) << i;
    EXPECT_EQ(d.objects[i].params.pull_comp, pull_run) << i;
  }
  // Hand-placed stitches, carried or as the shape, are left alone, caches included.
  for (std::size_t i : {5u, 6u}) {
    EXPECT_EQ(d.objects[i].params.spacing, 0.4) << i;
    EXPECT_NE(d.objects[i].cached_blocks, nullptr) << i;
  }
  // Run and Zigzag lose their caches too, although their spacing and pull_comp are unchanged.
  for (std::size_t i : {0u, 1u, 2u, 3u, 4u, 7u}) EXPECT_EQ(d.objects[i].cached_blocks, nullptr) << i;
  EXPECT_EQ(d.info.fabric, "Knit polo");
  EXPECT_EQ(d.info.stabilizer, "Own backing");

  // The lower clamp: 0.16 × 0.5 is 0.15, not 0.08; an empty backing takes the fabric's.
  Made n;
  add(n, square(), Style::Stipple, 0.16);
  add(n, square(), Style::Tatami, 15.0);
  apply_fabric(n.design, FabricPreset{"Thin", 0.1, 0.5, false, false, "Tearaway", ""});
  EXPECT_EQ(n.design.objects[0].params.spacing, 0.15);
  EXPECT_EQ(n.design.objects[1].params.spacing, 7.5);
  EXPECT_EQ(n.design.info.stabilizer, "Tearaway");
  // Fabrics compound here as well: 7.5 × 4 = 30 is cut to the upper limit of 20. The backing stays
  // Tearaway because the first fabric filled it, so it no longer counts as empty.
  apply_fabric(n.design, FabricPreset{"Thick", 0.1, 4.0, false, false, "Other", ""});
  EXPECT_EQ(n.design.objects[1].params.spacing, 20.0);
  EXPECT_EQ(n.design.info.fabric, "Thick");
  EXPECT_EQ(n.design.info.stabilizer, "Tearaway");
}

TEST(ApplyThreadWeight, Table) {
  struct Case {
    const char* name;
    // from is a weight, with 0 for unset, whereas to is an index into the built-in list, where 0
    // is 40 wt, 1 is 60 wt and 2 is 30 wt.
    std::uint16_t from;
    std::size_t to;  // built-in position
    double spacing;
    double expected;
  };
  // The new spacing is spacing × new factor / old factor, held between 0.15 and 20. From 30 to 60
  // that is 0.6 × 0.8 / 1.2 = 0.4; from 60 to 30 it is 18 × 1.2 / 0.8 = 27, which becomes 20.
  // Dividing by the old factor is what lets 60 back to 40 restore 0.5.
  const Case cases[] = {
      {"unset counts as 40", 0, 1, 0.5, 0.4},
      {"40 to 60", 40, 1, 0.5, 0.4},
      {"60 back to 40", 60, 0, 0.4, 0.5},
      {"an unknown weight has factor 1", 50, 1, 0.5, 0.4},
      {"30 to 60", 30, 1, 0.6, 0.4},
      {"the same weight changes nothing", 60, 1, 0.5, 0.5},
      {"the same weight still clamps", 40, 0, 0.1, 0.15},
      {"the upper clamp", 60, 2, 18.0, 20.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Made m;
    add(m, square(), Style::Tatami, c.spacing);
    add(m, line(), Style::Satin, c.spacing);
    add(m, line(), Style::Bean, c.spacing);
    add(m, square(), Style::Tatami, c.spacing, true);
    add(m, design::Stitches{}, Style::Tatami, c.spacing);
    m.design.info.thread_weight = c.from;
    const ThreadPreset preset = builtin_thread_weights()[c.to];
    apply_thread_weight(m.design, preset);
    const auto& o = m.design.objects;
    EXPECT_NEAR(o[0].params.spacing, c.expected, 1e-12);
    EXPECT_NEAR(o[1].params.spacing, c.expected, 1e-12);
    EXPECT_NEAR(o[4].params.spacing, c.expected, 1e-12);  // stitches-shaped objects are not skipped here
    EXPECT_EQ(o[2].params.spacing, c.spacing);
    EXPECT_EQ(o[3].params.spacing, c.spacing);
    EXPECT_EQ(o[0].cached_blocks, nullptr);
    // A Bean object keeps its cache here, whereas apply_fabric drops the caches of the Run and
    // Zigzag objects it leaves unscaled.
    EXPECT_NE(o[2].cached_blocks, nullptr);
    EXPECT_NE(o[3].cached_blocks, nullptr);
    // The stored weight is the old weight of the next call, so it has to change together with the
    // spacing or the next ratio would be wrong.
    EXPECT_EQ(m.design.info.thread_weight, preset.weight);
  }
}

TEST(MakeMerrow, KeepsOnlyAUsableWidth) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double width;
    double expected;
  };
  // Widths 3, 5 and 6 are kept, while 2.99, 7 and NaN all become 4, not the nearest limit. NaN
  // fails every ordered comparison, so the check has to ask whether the width is inside the range;
  // asking whether it is outside would let NaN through.
  for (const Case c : {Case{7, 4}, Case{5, 5}, Case{3, 3}, Case{6, 6}, Case{2.99, 4}, Case{nan, 4}}) {
    SCOPED_TRACE(c.width);
    Params p = Params::for_style(Style::Satin);
    p.width = c.width;
    // width_end, foam and spacing start with values that differ from the expected ones, so each
    // reset is visible.
    p.width_end = 2.0;
    p.foam = true;
    p.spacing = 0.2;
    const auto underlay = p.underlay;
    make_merrow(p, design::params::MerrowLook::Wrap, false);
    EXPECT_EQ(p.width, c.expected);
    EXPECT_FALSE(p.width_end);
    EXPECT_FALSE(p.foam);
    EXPECT_EQ(p.spacing, 0.35);
    EXPECT_EQ(p.underlay, underlay);
    EXPECT_EQ(p.merrow, (Merrow{design::params::MerrowLook::Wrap, 30, 2, 0.0}));
  }
  Params precut = Params::for_style(Style::Satin);
  make_merrow(precut, design::params::MerrowLook::Rope, true);
  EXPECT_EQ(precut.merrow->overhang, 0.3);
}

}  // namespace
}  // namespace tavelo::production
