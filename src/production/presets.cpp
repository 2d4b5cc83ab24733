/*
 * Holds the built-in lists of styles, fabrics, stabilizers and thread weights, and applies a
 * chosen preset to a design. apply_style replaces an object's whole parameter set, while
 * apply_fabric and apply_thread_weight change single values and scale the spacing already there.
 * The scaling makes call order and repetition matter: a fabric applied twice scales twice, whereas
 * a thread weight first divides out the one recorded in the design. make_merrow sets up the faux
 * merrow look for the built-in style here and for patch borders.
 */
#include "production/presets.hpp"

#include <algorithm>
#include <variant>

#include "design/params/params_json.hpp"
#include "production/presets_form.hpp"

ZORL_JSON_DEFINE_ROOT(tavelo::production::SavedStyle);
ZORL_JSON_DEFINE_ROOT(tavelo::production::FabricPreset);
ZORL_JSON_DEFINE_ROOT(std::vector<tavelo::production::SavedStyle>);
ZORL_JSON_DEFINE_ROOT(std::vector<tavelo::production::FabricPreset>);

namespace tavelo::production {

using design::params::UnderlayKind;
using design::params::UnderlayLayer;

namespace {

// Starts from the style's defaults and lets change overwrite single values, so whatever a preset
// does not mention follows Params::for_style.
SavedStyle saved(std::string name, Style style, auto&& change) {
  SavedStyle s{std::move(name), style, Params::for_style(style)};
  change(s.params);
  return s;
}

// Fills UnderlayLayer by position, so the order must follow its members.
UnderlayLayer layer(UnderlayKind kind, double inset, double spacing, double angle, double stitch_len) {
  return {kind, inset, spacing, angle, stitch_len};
}

// The styles whose spacing and pull compensation the fabric and thread weight presets leave alone.
bool plain_line(Style style) { return style == Style::Run || style == Style::Bean || style == Style::Zigzag; }

// Keeps scaled spacings in range however often presets are applied. A value cut off at a bound
// does not return to its old size when the opposite factor is applied.
double clamp_spacing(double spacing) { return std::clamp(spacing, min_preset_spacing, max_preset_spacing); }

}  // namespace

std::vector<SavedStyle> builtin_styles() {
  using K = UnderlayKind;
  std::vector<SavedStyle> out;
  out.push_back(saved("Small text satin (4\u20137 mm)", Style::SatinFill, [](Params& p) {
    p.spacing = 0.42;
    p.pull_comp = 0.12;
    // The assignment replaces the underlay from the style's defaults instead of adding to it;
    // presets that do not set one, such as "Dense tatami", keep the default layers.
    p.underlay = {layer(K::Center, 0.2, 2.0, 0, 2.0)};
  }));
  out.push_back(saved("Lettering satin (8\u201325 mm)", Style::SatinFill, [](Params& p) {
    p.spacing = 0.38;
    p.pull_comp = 0.18;
    p.underlay = {layer(K::Edge, 0.3, 2.0, 0, 2.5), layer(K::Zigzag, 0.5, 2.0, 0, 2.5)};
  }));
  out.push_back(saved("Bold satin border", Style::Satin, [](Params& p) {
    p.width = 4.0;
    p.spacing = 0.35;
    p.underlay = {layer(K::Edge, 0.4, 2.0, 0, 2.5), layer(K::Zigzag, 0.5, 2.0, 0, 2.5)};
  }));
  out.push_back(saved("Light tatami", Style::Tatami, [](Params& p) {
    p.spacing = 0.55;
    p.underlay = {layer(K::Edge, 0.4, 2.0, 0, 2.5)};
  }));
  out.push_back(saved("Dense tatami", Style::Tatami, [](Params& p) { p.spacing = 0.38; }));
  out.push_back(saved("Cap front tatami", Style::Tatami, [](Params& p) {
    p.angle = 90;
    p.pull_comp = 0.25;
    p.underlay = {layer(K::Edge, 0.4, 2.0, 0, 2.5), layer(K::Fill, 0.5, 2.0, 90, 3.0)};
  }));
  out.push_back(saved("Bean outline", Style::Bean, [](Params& p) { p.stitch_len = 2.2; }));
  out.push_back(saved("3D foam satin", Style::Satin, [](Params& p) {
    p.width = 5.0;
    p.spacing = 0.22;
    p.foam = true;
    p.underlay = {layer(K::Center, 0, 2.0, 0, 2.0)};
  }));
  out.push_back(saved("Stipple background", Style::Stipple, [](Params& p) {
    p.spacing = 2.5;
    p.stitch_len = 2.5;
  }));
  // Uses make_merrow with precut set, so this style has the same spacing and merrow values as a
  // Rope border on a precut patch.
  out.push_back(saved("Faux merrow border", Style::Satin,
                      [](Params& p) { make_merrow(p, MerrowLook::Rope, true); }));
  return out;
}

std::vector<FabricPreset> builtin_fabrics() {
  return {
      {"Woven cotton", 0.15, 1.0, false, false, "Medium tearaway", "Stable woven; standard settings."},
      {"Twill / cap front", 0.2, 1.0, false, false, "Cap backing (tearaway)", "Sew caps centre-out, bottom-up."},
      {"Knit polo", 0.3, 1.1, true, false, "No-show mesh cutaway",
       "Knits stretch: lighter density, more underlay, cutaway backing."},
      {"Fleece / towel", 0.25, 0.95, true, true, "Cutaway + water-soluble topping",
       "Topping keeps stitches above the pile."},
      {"Denim / canvas", 0.15, 1.0, false, false, "Medium tearaway", "Use a 75/11 sharp needle."},
      {"Patch twill", 0.2, 0.95, false, false, "Heavy tearaway or heat-away", "Dense border to seal the edge."},
      {"Performance stretch", 0.35, 1.15, true, false, "Fusible no-show mesh",
       "Very stretchy: light fills, ballpoint needle."},
  };
}

std::vector<StabilizerPreset> builtin_stabilizers() {
  return {
      {"Tearaway (medium)", "Stable wovens, caps, towels with topping."},
      {"Cutaway (2.5 oz)", "Knits and anything that stretches; stays in the garment."},
      {"No-show mesh cutaway", "Light knits and polos; doesn't show through."},
      {"Water-soluble topping", "On top of towels, fleece and velvet so stitches don't sink."},
      {"Heat-away / water-soluble backing", "Free-standing lace and patches with clean edges."},
      {"Sticky / adhesive tearaway", "Hooping precut blanks, collars and hard-to-hoop items."},
  };
}

std::vector<ThreadPreset> builtin_thread_weights() {
  // Factors are relative to 40 wt at 1.0: finer thread gets closer spacing, thicker thread wider.
  // A weight should appear once, since apply_thread_weight takes the first entry that fits.
  return {
      {"40 wt polyester (Richword Selected)", 1.0, 40},
      {"60 wt (fine lettering)", 0.8, 60},
      {"30 wt (bold)", 1.2, 30},
  };
}

// A style the object does not allow returns false before anything is changed. On success all
// parameters are replaced, including spacing scaled earlier by a fabric or thread weight.
bool apply_style(design::EmbObject& object, const SavedStyle& saved) {
  if (std::ranges::find(object.allowed_styles(), saved.style) == object.allowed_styles().end()) return false;
  object.style = saved.style;
  object.params = saved.params;
  object.invalidate();
  return true;
}

void apply_fabric(design::Design& design, const FabricPreset& fabric) {
  for (design::EmbObject& o : design.objects) {
    // Skipped objects keep their caches too; the others are all invalidated below, plain lines
    // included.
    if (std::holds_alternative<design::Stitches>(o.shape) || o.manual) continue;
    if (!plain_line(o.style)) {
      // Pull compensation is set outright, so applying the fabric again gives the same value.
      o.params.pull_comp = fabric.pull_comp;
      // density multiplies the spacing, so a factor above 1 sews lighter. With 1.1, 0.40 becomes
      // 0.44 and a second application makes it 0.484, before clamping.
      o.params.spacing = clamp_spacing(o.params.spacing * fabric.density);
    }
    const bool wants_fill = o.style == Style::Tatami || o.style == Style::Contour || o.style == Style::Guided;
    // The search for a Fill layer keeps a repeated application from stacking another one; a layer
    // already there keeps its own values.
    if (fabric.extra_underlay && wants_fill &&
        std::ranges::find(o.params.underlay, UnderlayKind::Fill, &UnderlayLayer::kind) == o.params.underlay.end()) {
      o.params.underlay.push_back(layer(UnderlayKind::Fill, 0.5, 2.0, 90, 3.0));
    }
    o.invalidate();
  }
  design.info.fabric = fabric.name;
  // A stabilizer already set stays, so after two fabrics the first one's stabilizer remains while
  // the fabric name is the second's.
  if (design.info.stabilizer.empty()) design.info.stabilizer = fabric.stabilizer;
}

void apply_thread_weight(design::Design& design, const ThreadPreset& preset) {
  // A recorded weight of 0 is read as 40.
  const std::uint16_t old_weight = design.info.thread_weight == 0 ? 40 : design.info.thread_weight;
  // Stays 1.0 for a recorded weight missing from the built-in list, which treats it like 40 wt.
  double old_factor = 1.0;
  for (const ThreadPreset& t : builtin_thread_weights()) {
    if (t.weight == old_weight) {
      old_factor = t.factor;
      break;
    }
  }
  // Dividing by the old factor takes the previous weight out again: from 60 wt to 30 wt the ratio
  // is 1.2 / 0.8 = 1.5, so a spacing of 0.32 becomes 0.48.
  const double ratio = preset.factor / old_factor;
  for (design::EmbObject& o : design.objects) {
    if (plain_line(o.style) || o.manual) continue;
    o.params.spacing = clamp_spacing(o.params.spacing * ratio);
    o.invalidate();
  }
  // The next call takes its old factor from this value; without it the ratios would pile up.
  design.info.thread_weight = preset.weight;
}

void make_merrow(Params& params, MerrowLook look, bool precut) {
  // The negated range also catches NaN, which would pass a test for below 3 or above 6. Widths of
  // exactly 3 and 6 are kept.
  if (!(params.width >= 3 && params.width <= 6)) params.width = 4;
  // A separate end width would escape the range check above, so it is cleared and width alone
  // counts.
  params.width_end.reset();
  params.spacing = 0.35;
  params.foam = false;
  params.merrow = design::params::Merrow{look, 30, 2, precut ? 0.3 : 0.0};
}

}  // namespace tavelo::production
