// The accent option's records, checks, limits and the choice of the accent colour.
#include "zorl/theme/accent_option.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "detail.hpp"
#include "zorl/core/numeric.hpp"
#include "zorl/core/text.hpp"
#include "zorl/theme/accent.hpp"
#include "zorl/theme/readability.hpp"

namespace zorl::theme::files {

// Writes a stored option value as JSON. A non-finite float becomes null, because JSON has no
// number for NaN or infinity.
core::json::Value write_option_value(const OptionValue& value) {
  using core::json::Value;
  return std::visit(core::Overload{[](bool b) { return Value(b); }, [](const ChoiceId& c) { return Value(c.id); },
                                   [](float f) { return std::isfinite(f) ? Value(static_cast<double>(f)) : Value(); },
                                   [](const accent_option::HueVividness& hv) {
                                     Value out = Value::object();
                                     out["hue"] = static_cast<double>(hv.hue);
                                     out["vividness"] = static_cast<double>(hv.vividness);
                                     return out;
                                   }},
                    value);
}

}  // namespace zorl::theme::files

namespace zorl::theme::accent_option {
namespace {

using core::fail_with;
using core::json::Value;
using files::detail::member;
using files::detail::sorted;
using files::detail::tick;

// The order matters: reach_bits uses each name's index as its bit number, so controls is bit 0 and
// file is bit 5. Reordering the list would change what a stored bit mask means.
constexpr std::array<std::string_view, 6> families{"controls", "selection", "viewport", "logo", "icons", "file"};
// The token names validate accepts in `pin`. choose later looks each one up with files::slot.
constexpr std::array<std::string_view, 8> family_tokens{"accent",       "accent_soft",  "on_accent",
                                                        "selected_bg",  "selected_ink", "form_primary",
                                                        "form_primary_fill", "chip"};

template <std::size_t N>
bool one_of(const std::array<std::string_view, N>& names, std::string_view key) {
  return std::find(names.begin(), names.end(), key) != names.end();
}

// Callers test is_number first, because get throws on a value of another type.
float f32(const Value& v) { return static_cast<float>(v.get<double>()); }

// Needs both members as numbers and ignores any others. Ranges are left to validate, so a hue of
// 900 is read here and refused there.
std::optional<HueVividness> read_hue_vividness(const Value& v) {
  if (!v.is_object()) return std::nullopt;
  const Value* hue = member(v, "hue");
  const Value* vividness = member(v, "vividness");
  if (!hue || !vividness || !hue->is_number() || !vividness->is_number()) return std::nullopt;
  return HueVividness{f32(*hue), f32(*vividness)};
}

// A null pointer stands for an absent member and gives an empty map. nullopt is kept for a member
// that is present but not an object, so callers can tell the two apart.
std::optional<files::JsonMap> read_json_map(const Value* v) {
  files::JsonMap out;
  if (!v) return out;
  if (!v->is_object()) return std::nullopt;
  for (const auto& [key, value] : sorted(*v)) out.emplace(std::string(key), files::JsonValue(*value));
  return out;
}

// Tries the forms in a fixed order: string, hue with vividness, then full swatch. An object that
// has a numeric hue and vividness as well as a `colour` is therefore read as the pair, and its
// `colour` is ignored.
std::optional<AccentSwatch> read_swatch(const Value& v) {
  if (v.is_string()) return AccentSwatch(v.get<std::string>());
  if (auto hv = read_hue_vividness(v)) return AccentSwatch(*hv);
  if (!v.is_object()) return std::nullopt;
  const Value* colour = member(v, "colour");
  if (!colour || !colour->is_string()) return std::nullopt;
  auto colors = read_json_map(member(v, "colors"));
  auto palette = read_json_map(member(v, "icon_palette"));
  if (!colors || !palette) return std::nullopt;
  return AccentSwatch(FullSwatch{colour->get<std::string>(), std::move(*colors), std::move(*palette)});
}

// Accepts exactly two numbers. Their order is not checked here, since a hue pair may run downwards
// to cross 0.
std::optional<std::array<float, 2>> read_pair(const Value* v) {
  if (!v || !v->is_array() || v->size() != 2 || !(*v)[0].is_number() || !(*v)[1].is_number()) return std::nullopt;
  return std::array<float, 2>{f32((*v)[0]), f32((*v)[1])};
}

// An empty object is valid and gives an AccentCustom with nothing set, which custom_limits fills
// with its defaults. One malformed member rejects the whole setting.
std::optional<CustomSetting> read_custom(const Value& v) {
  if (v.is_boolean()) return CustomSetting(v.get<bool>());
  if (!v.is_object()) return std::nullopt;
  AccentCustom out;
  for (auto [key, target] : {std::pair{"hue", &out.hue}, std::pair{"vividness", &out.vividness},
                             std::pair{"lightness", &out.lightness}}) {
    if (const Value* m = member(v, key)) {
      auto pair = read_pair(m);
      if (!pair) return std::nullopt;
      *target = *pair;
    }
  }
  if (const Value* d = member(v, "default")) {
    auto hv = read_hue_vividness(*d);
    if (!hv) return std::nullopt;
    out.default_ = *hv;
  }
  return CustomSetting(out);
}

// Checks the types alone; unknown family or token names pass through and are refused by validate.
core::Result<std::vector<std::string>> read_names(const Value& v, std::string_view key) {
  std::vector<std::string> out;
  if (!v.is_array()) return fail_with(tick(key) + " must be an array of strings");
  for (const Value& e : v) {
    if (!e.is_string()) return fail_with(tick(key) + " must be an array of strings");
    out.push_back(e.get<std::string>());
  }
  return out;
}

// Looks the member up by `key` but names `path` in the message, so nested members are reported in
// full, such as floors.mark. An absent member is a success and leaves the target as it was.
core::Status read_optional_number(const Value& object, std::string_view key, std::string_view path,
                                  auto& target) {
  const Value* v = member(object, key);
  if (!v) return {};
  if (!v->is_number()) return fail_with(tick(path) + " must be a number");
  // The target is an optional, and the number is converted to whichever type it holds.
  target = static_cast<std::remove_cvref_t<decltype(*target)>>(v->get<double>());
  return {};
}

Value write_swatch(const AccentSwatch& s) {
  return std::visit(core::Overload{[](const std::string& text) { return Value(text); },
                                   [](const HueVividness& hv) { return files::write_option_value(hv); },
                                   [](const FullSwatch& full) {
                                     Value out = Value::object();
                                     auto put = [&](const char* key, const files::JsonMap& map) {
                                       // An empty map is left out. read_json_map turns the absent
                                       // member back into an empty map, so the swatch survives a
                                       // round trip.
                                       if (map.empty()) return;
                                       Value m = Value::object();
                                       for (const auto& [k, v] : map) m[k] = v.get();
                                       out[key] = std::move(m);
                                     };
                                     put("colors", full.colors);
                                     out["colour"] = full.colour;
                                     put("icon_palette", full.icon_palette);
                                     return out;
                                   }},
                    s);
}

// Widening a float exposes its rounding: 0.66f is written as 0.6600000262260437. f32 narrows that
// to the same float when it is read back.
Value write_pair(const std::array<float, 2>& p) {
  return Value::array({static_cast<double>(p[0]), static_cast<double>(p[1])});
}

// ---- hue arcs ----

float reduce(float hue) {
  float h = std::fmod(hue, 360.0f);
  if (h < 0) h += 360.0f;
  return h;
}

// An arc starts at low and runs upwards through span degrees. middle is not reduced and can reach
// 360 or more: hues 300 to 60 give a span of 120 and a middle of 360.
struct Arc {
  float low, span, middle;
};

Arc arc_of(float low, float high) {
  float span = std::fmod(high - low, 360.0f);
  if (span < 0) span += 360.0f;
  // Ends that differ by a whole turn, such as 0 and 360, also leave a remainder of 0 but mean the
  // full circle. Equal ends keep a span of 0 and allow a single hue.
  if (span == 0 && high != low) return {low, 360.0f, low + 180.0f};
  return {low, span, low + span / 2.0f};
}

// A reduced hue inside the arc, or moved to its nearer end (a tie goes to the low end).
float into_arc(float reduced, const Arc& arc, float high) {
  // Measuring from the low end makes wrapping arcs ordinary. For 300 to 60, hue 20 has offset 80,
  // within the span of 120, and stays.
  const float offset = reduce(reduced - arc.low);
  if (offset <= arc.span) return reduced;
  // For the same arc, hue 100 has offset 160: it is 200 degrees short of the low end going up but
  // 40 past the high end, so it becomes 60. Hue 250 has offset 310, giving 50 against 190, and
  // becomes 300.
  return reduce((360.0f - offset) > (offset - arc.span) ? high : arc.low);
}

bool finite_in(float v, float low, float high) { return std::isfinite(v) && v >= low && v <= high; }

// Returns nothing for a valid swatch, otherwise the tail of a sentence that validate completes
// with the swatch's number.
std::optional<std::string> check_swatch(const AccentSwatch& swatch) {
  if (const auto* text = std::get_if<std::string>(&swatch)) {
    if (*text == "own" || *text == "product") return std::nullopt;
    const auto c = files::parse_color(*text);
    // A colour that parses but has any transparency is refused.
    if (c && c->a == 255) return std::nullopt;
    return "must be \"own\", \"product\" or an opaque #rrggbb";
  }
  if (const auto* hv = std::get_if<HueVividness>(&swatch)) {
    if (finite_in(hv->hue, 0, 360) && finite_in(hv->vividness, 0, 100)) return std::nullopt;
    return "needs a hue in 0..360 and a vividness in 0..100";
  }
  const auto& full = std::get<FullSwatch>(swatch);
  const auto c = files::parse_color(full.colour);
  if (!c || c->a != 255) return "`colour` must be an opaque #rrggbb";
  if (full.colors.size() > 64 || full.icon_palette.size() > 32) return "has too many overlay entries";
  // All keys are checked before any value is read, so an unknown key is reported ahead of a bad
  // colour that sorts before it.
  for (const auto& [key, value] : full.colors) {
    if (!files::detail::is_color_key(key)) return "`colors` names an unknown key " + key;
  }
  for (const auto& [key, value] : full.colors) {
    if (auto read = files::color_for_key(value.get()); !read) return tick("colors." + key) + ": " + read.error().message;
  }
  // parse_icon_palette takes one JSON object, so the map is assembled into one first.
  Value palette = Value::object();
  for (const auto& [key, value] : full.icon_palette) palette[key] = value.get();
  if (auto read = files::parse_icon_palette(palette); !read) return "`icon_palette`: " + read.error().message;
  return std::nullopt;
}

// The band every solved pick is held in, and the floor of the accent mark.
struct Band {
  float low, high;
};

// custom_limits gives nothing when the theme sets `custom` to false, yet swatches still need a
// band. The fallback numbers repeat the defaults in custom_limits, so the two places must change
// together.
Band band_of(const AccentSpec& spec, bool dark) {
  if (const auto limits = spec.custom_limits(dark)) return {limits->lightness_low, limits->lightness_high};
  return dark ? Band{0.66f, 0.84f} : Band{0.42f, 0.6f};
}

// A theme can raise the floor but not lower it below 3: a mark of 2 acts as 3, while 4.5 stays
// 4.5.
double mark_floor(const AccentSpec& spec) {
  if (spec.floors && spec.floors->mark) return std::fmax(*spec.floors->mark, 3.0);
  return 3.0;
}

// Each thread has its own value, empty at first. It has to be set on the thread that later calls
// colour_of, or a "product" swatch there finds nothing.
thread_local std::optional<ProductAccent> PRODUCT_ACCENT;

}  // namespace

// Position 0 is also where default_value lands when a theme names no usable default, so the order
// of this list affects behaviour. A vividness of 0 solves to a grey.
std::vector<AccentSwatch> default_swatches() {
  return {AccentSwatch(std::string("product")), HueVividness{0, 0},   HueVividness{250, 55},
          HueVividness{190, 55},               HueVividness{145, 55}, HueVividness{300, 55}};
}

// ---- reading and writing ----

core::Result<AccentSpec> read_spec(const Value& entry) {
  AccentSpec spec;
  // An entry that is not an object is read as an empty spec, not as an error.
  if (!entry.is_object()) return spec;
  // Members in ascending byte order, so the first fault reported is the same whichever
  // order the document wrote them in.
  if (const Value* v = member(entry, "custom")) {
    auto custom = read_custom(*v);
    if (!custom) return fail_with("`custom` matches no form of CustomSetting");
    spec.custom = std::move(*custom);
  }
  if (const Value* v = member(entry, "default")) {
    // The unsigned test turns away negative numbers and fractions, and the range test turns away
    // anything that would be cut short by the cast to 32 bits.
    if (v->is_number_unsigned() && v->get<std::uint64_t>() <= std::numeric_limits<std::uint32_t>::max()) {
      spec.default_ = AccentDefault(static_cast<std::uint32_t>(v->get<std::uint64_t>()));
    } else if (v->is_string()) {
      // Any string is kept here; validate then insists on "custom".
      spec.default_ = AccentDefault(v->get<std::string>());
    } else {
      return fail_with("`default` matches no form of AccentDefault");
    }
  }
  if (const Value* v = member(entry, "floors")) {
    if (!v->is_object()) return fail_with("`floors` must be an object");
    AccentFloors floors;
    if (auto r = read_optional_number(*v, "mark", "floors.mark", floors.mark); !r) return std::unexpected(r.error());
    if (auto r = read_optional_number(*v, "text", "floors.text", floors.text); !r) return std::unexpected(r.error());
    spec.floors = floors;
  }
  if (const Value* v = member(entry, "pin")) {
    auto names = read_names(*v, "pin");
    if (!names) return std::unexpected(names.error());
    spec.pin = std::move(*names);
  }
  // `reach` is optional in the spec, so an absent member, which means every family, stays distinct
  // from an empty list.
  if (const Value* v = member(entry, "reach")) {
    auto names = read_names(*v, "reach");
    if (!names) return std::unexpected(names.error());
    spec.reach = std::move(*names);
  }
  if (const Value* v = member(entry, "recipe")) {
    if (!v->is_object()) return fail_with("`recipe` must be an object");
    AccentRecipeSpec recipe;
    if (auto r = read_optional_number(*v, "edge_lift", "recipe.edge_lift", recipe.edge_lift); !r) {
      return std::unexpected(r.error());
    }
    if (const Value* ink = member(*v, "on_accent")) {
      if (!ink->is_string()) return fail_with("`recipe.on_accent` must be a string");
      recipe.on_accent = ink->get<std::string>();
    }
    if (auto r = read_optional_number(*v, "soft", "recipe.soft", recipe.soft); !r) return std::unexpected(r.error());
    spec.recipe = std::move(recipe);
  }
  if (const Value* v = member(entry, "swatches")) {
    if (!v->is_array()) return fail_with("`swatches` must be an array");
    std::vector<AccentSwatch> swatches;
    // Messages count swatches from 1, whereas `default` counts positions from 0: the entry
    // reported as swatches[1] is selected by 0.
    std::size_t n = 0;
    for (const Value& e : *v) {
      ++n;
      auto s = read_swatch(e);
      if (!s) return fail_with(fmt::format("`swatches[{}]` matches no form of AccentSwatch", n));
      swatches.push_back(std::move(*s));
    }
    spec.swatches = std::move(swatches);
  }
  return spec;
}

// Merges into the given object. Members the spec leaves unset are not erased, so an object that is
// reused keeps its earlier values for them.
void write_spec(Value& object, const AccentSpec& spec) {
  if (!object.is_object()) object = Value::object();
  if (spec.custom) {
    object["custom"] = std::visit(core::Overload{[](bool b) { return Value(b); },
                                                 [](const AccentCustom& c) {
                                                   Value out = Value::object();
                                                   if (c.default_) out["default"] = files::write_option_value(*c.default_);
                                                   if (c.hue) out["hue"] = write_pair(*c.hue);
                                                   if (c.lightness) out["lightness"] = write_pair(*c.lightness);
                                                   if (c.vividness) out["vividness"] = write_pair(*c.vividness);
                                                   return out;
                                                 }},
                                  *spec.custom);
  }
  if (spec.default_) {
    object["default"] = std::visit(core::Overload{[](std::uint32_t p) { return Value(static_cast<std::uint64_t>(p)); },
                                                  [](const std::string& name) { return Value(name); }},
                                   *spec.default_);
  }
  if (spec.floors) {
    Value out = Value::object();
    if (spec.floors->mark) out["mark"] = *spec.floors->mark;
    if (spec.floors->text) out["text"] = *spec.floors->text;
    object["floors"] = std::move(out);
  }
  // An empty pin list means the same as an absent one and is omitted, while an empty `reach` is
  // written because absence would mean every family.
  if (!spec.pin.empty()) object["pin"] = spec.pin;
  if (spec.reach) object["reach"] = *spec.reach;
  if (spec.recipe) {
    Value out = Value::object();
    if (spec.recipe->edge_lift) out["edge_lift"] = static_cast<double>(*spec.recipe->edge_lift);
    if (spec.recipe->on_accent) out["on_accent"] = *spec.recipe->on_accent;
    if (spec.recipe->soft) out["soft"] = static_cast<double>(*spec.recipe->soft);
    object["recipe"] = std::move(out);
  }
  if (spec.swatches) {
    Value out = Value::array();
    for (const auto& s : *spec.swatches) out.push_back(write_swatch(s));
    object["swatches"] = std::move(out);
  }
}

// ---- checks and limits ----

std::vector<AccentSwatch> AccentSpec::swatch_list() const { return swatches ? *swatches : default_swatches(); }

// Returns the first fault found, or nothing. It works on the list in force, so a theme without
// `swatches` has its `default` position checked against the six built-in ones.
std::optional<std::string> AccentSpec::validate() const {
  const auto list = swatch_list();
  if (list.size() > 8) return "`swatches` has at most 8 entries";
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (auto detail = check_swatch(list[i])) return fmt::format("`swatches[{}]` {}", i + 1, *detail);
  }
  if (default_) {
    if (const auto* p = std::get_if<std::uint32_t>(&*default_)) {
      if (*p >= list.size()) return "`default` must name a swatch position";
    } else {
      if (std::get<std::string>(*default_) != "custom") return "`default` must be a swatch position or \"custom\"";
      // Custom is refused only by an explicit false; leaving `custom` out still offers it.
      if (custom && std::holds_alternative<bool>(*custom) && !std::get<bool>(*custom)) {
        return "`default` is \"custom\" but the theme offers no Custom";
      }
    }
  }
  if (custom) {
    if (const auto* c = std::get_if<AccentCustom>(&*custom)) {
      // Equal ends pass, so a vividness of 40 to 40 fixes the value. Lightness is held to a strict
      // order by a further check below.
      auto ascending = [](const std::array<float, 2>& p, float low, float high) {
        return finite_in(p[0], low, high) && finite_in(p[1], low, high) && p[0] <= p[1];
      };
      if (c->vividness && !ascending(*c->vividness, 0, 100)) {
        return "`custom.vividness` must be two ascending numbers in 0..100";
      }
      // The limits are floats because the values were narrowed on reading: a written 0.95 equals
      // 0.95f and passes.
      if (c->lightness && !ascending(*c->lightness, 0.2f, 0.95f)) {
        return "`custom.lightness` must be two ascending numbers in 0.2..0.95";
      }
      // No ascending order is asked for, because 300 to 60 is a valid arc through 0.
      if (c->hue && !(finite_in((*c->hue)[0], 0, 360) && finite_in((*c->hue)[1], 0, 360))) {
        return "`custom.hue` must be two hues in 0..360";
      }
      if (c->lightness && !((*c->lightness)[0] < (*c->lightness)[1])) return "`custom.lightness` needs low below high";
      if (c->default_ && !(finite_in(c->default_->hue, 0, 360) && finite_in(c->default_->vividness, 0, 100))) {
        return "`custom.default` needs a hue in 0..360 and a vividness in 0..100";
      }
    }
  }
  if (reach) {
    for (const auto& name : *reach) {
      if (!one_of(families, name)) return "`reach` names an unknown family " + name;
    }
  }
  if (recipe) {
    if (recipe->soft && !finite_in(*recipe->soft, 0.05f, 0.5f)) return "`recipe.soft` must be in 0.05..0.5";
    if (recipe->edge_lift && !finite_in(*recipe->edge_lift, 0, 0.2f)) return "`recipe.edge_lift` must be in 0..0.2";
    if (recipe->on_accent && *recipe->on_accent != "auto" && *recipe->on_accent != "dark" &&
        *recipe->on_accent != "light") {
      return "`recipe.on_accent` must be auto, dark or light";
    }
  }
  // Repeated names are accepted and count towards the 16.
  if (pin.size() > 16 || !std::all_of(pin.begin(), pin.end(), [](const std::string& n) { return one_of(family_tokens, n); })) {
    return "`pin` names at most 16 tokens of the accent family";
  }
  if (floors) {
    // Ratios from 1 up are accepted although smaller ones have no effect: mark_floor raises the
    // mark to at least 3 and recipe_in_force raises the text floor to at least 4.5.
    for (const auto& f : {floors->text, floors->mark}) {
      if (f && !(std::isfinite(*f) && *f >= 1.0 && *f <= 21.0)) return "`floors` must be contrast ratios in 1..21";
    }
  }
  return std::nullopt;
}

// Returns nothing only when `custom` is false. An absent or true `custom` gives the full hue
// circle, vividness 0..100 and the default band for the mode.
std::optional<CustomLimits> AccentSpec::custom_limits(bool dark) const {
  const AccentCustom* given = nullptr;
  if (custom) {
    if (const auto* b = std::get_if<bool>(&*custom); b && !*b) return std::nullopt;
    given = std::get_if<AccentCustom>(&*custom);
  }
  CustomLimits out;
  std::array<float, 2> hue{0, 360}, vividness{0, 100};
  // The dark and light defaults apply only without a lightness pair; a given pair serves both
  // modes.
  std::array<float, 2> lightness = dark ? std::array<float, 2>{0.66f, 0.84f} : std::array<float, 2>{0.42f, 0.6f};
  std::optional<HueVividness> def;
  if (given) {
    if (given->hue) hue = *given->hue;
    if (given->vividness) vividness = *given->vividness;
    if (given->lightness) lightness = *given->lightness;
    def = given->default_;
  }
  const Arc arc = arc_of(hue[0], hue[1]);
  out.hue_low = hue[0];
  out.hue_high = hue[1];
  out.vividness_low = vividness[0];
  out.vividness_high = vividness[1];
  out.lightness_low = lightness[0];
  out.lightness_high = lightness[1];
  // A default hue outside the arc moves to its nearer end. Without one the middle is used: 180 for
  // the full circle, and 0 for 300 to 60, whose middle of 360 is reduced.
  out.default_hue = into_arc(reduce(def ? def->hue : arc.middle), arc, hue[1]);
  // fmax then fmin rather than std::clamp: a spec that skipped validate must not meet
  // undefined behaviour here.
  out.default_vividness =
      std::fmin(std::fmax(def ? def->vividness : (vividness[0] + vividness[1]) / 2.0f, vividness[0]), vividness[1]);
  return out;
}

// Also copes with a spec that was not validated: a position past the end, or "custom" where Custom
// is not offered, falls back to position 0.
files::OptionValue AccentSpec::default_value(bool dark) const {
  if (default_) {
    if (const auto* p = std::get_if<std::uint32_t>(&*default_)) {
      return *p < swatch_list().size() ? static_cast<float>(*p) : 0.0f;
    }
    if (std::get<std::string>(*default_) == "custom") {
      if (const auto limits = custom_limits(dark)) return HueVividness{limits->default_hue, limits->default_vividness};
    }
  }
  return 0.0f;
}

// Without a list every family is reached. Otherwise each name sets the bit of its index: selection
// and logo set bits 1 and 3, adding 2 and 8. Repeats change nothing and unknown names are skipped.
AccentReach AccentSpec::reach_bits() const {
  if (!reach) return AccentReach{AccentReach::all};
  AccentReach out;
  for (const auto& name : *reach) {
    for (std::size_t i = 0; i < families.size(); ++i) {
      if (families[i] == name) out.bits = static_cast<std::uint8_t>(out.bits | (1u << i));
    }
  }
  return out;
}

// Fills the gaps in the theme's recipe. soft stays empty when it is not given, edge_lift becomes
// 0.1, and an ink other than light or dark counts as Auto.
AccentRecipe AccentSpec::recipe_in_force() const {
  AccentRecipe out;
  out.soft = recipe ? recipe->soft : std::nullopt;
  // The text floor can only be raised: 3 becomes 4.5, while 7 stays 7.
  out.text_floor = floors && floors->text ? std::fmax(*floors->text, 4.5) : 4.5;
  out.edge_lift = recipe && recipe->edge_lift ? *recipe->edge_lift : 0.1f;
  out.on_accent = OnAccentInk::Auto;
  if (recipe && recipe->on_accent) {
    if (*recipe->on_accent == "light") out.on_accent = OnAccentInk::Light;
    if (*recipe->on_accent == "dark") out.on_accent = OnAccentInk::Dark;
  }
  out.reach = reach_bits();
  return out;
}

// Returns a value the spec can honour, and whether it differs from what was asked. colour_of and
// choose both go through it, so they agree on which swatch is meant.
std::pair<files::OptionValue, bool> AccentSpec::normalize(const files::OptionValue& value, bool dark) const {
  if (const auto* x = std::get_if<float>(&value)) {
    // A position must be whole and inside the list. 1.5 is not rounded but falls through to the
    // default.
    if (std::isfinite(*x) && std::trunc(*x) == *x && *x >= 0 && *x < static_cast<float>(swatch_list().size())) {
      // Adding zero turns -0.0, which passes the test above, into plain 0.0.
      return {*x + 0.0f, false};
    }
  } else if (const auto* hv = std::get_if<HueVividness>(&value)) {
    if (std::isfinite(hv->hue) && std::isfinite(hv->vividness)) {
      if (const auto limits = custom_limits(dark)) {
        const float reduced = reduce(hv->hue);
        const float hue = into_arc(reduced, arc_of(limits->hue_low, limits->hue_high), limits->hue_high);
        const float vividness = std::fmin(std::fmax(hv->vividness, limits->vividness_low), limits->vividness_high);
        // The hue is compared after reduction, so 370 becoming 10 inside the arc does not count as
        // a change. Moving to an arc end or clamping the vividness does.
        return {HueVividness{hue, vividness}, hue != reduced || vividness != hv->vividness};
      }
    }
  }
  // Values of other types, non-finite numbers, and a hue where Custom is not offered end here and
  // are flagged as changed.
  return {default_value(dark), true};
}

// ---- choosing the colour ----

std::optional<ProductAccent> product_accent() { return PRODUCT_ACCENT; }
// Passing an empty optional clears the accent. Only the calling thread is affected.
void set_product_accent(std::optional<ProductAccent> accent) { PRODUCT_ACCENT = accent; }

// Keeps the product's own colour untouched when its lightness lies in the band and its contrast
// meets the floor. Otherwise only its hue and vividness are carried into a new solve.
Color solve_product(const ProductAccent& product, bool dark, Color background, float low, float high, double floor) {
  const Color candidate = opaque_plain(dark ? product.on_dark : product.on_light);
  const float l = accent::to_oklch(candidate).l;
  // Same convention as accent::solve: a NaN high end means the single lightness in low.
  const float b = std::isnan(high) ? low : high;
  if (l >= std::fmin(low, b) && l <= std::fmax(low, b) && contrast_ratio(candidate, opaque_plain(background)) >= floor) {
    return candidate;
  }
  const auto d = accent::describe(candidate);
  return accent::solve(d.hue, d.vividness, low, high, background, floor);
}

// An empty result tells choose to leave the tokens as they are. That happens for "own", for
// "product" with no accent set on this thread, and for a colour that does not parse.
std::optional<Color> colour_of(const AccentSpec& accent_spec, const files::OptionValue& value, const Tokens& tokens,
                               bool dark) {
  const AccentSpec& spec = accent_spec;
  const double floor = mark_floor(accent_spec);
  const Band band = band_of(spec, dark);
  const Color background = tokens.panel;
  const auto [v, changed] = spec.normalize(value, dark);
  if (const auto* hv = std::get_if<HueVividness>(&v)) {
    if (!spec.custom_limits(dark)) return std::nullopt;
    return accent::solve(hv->hue, hv->vividness, band.low, band.high, background, floor);
  }
  const auto* number = std::get_if<float>(&v);
  if (!number) return std::nullopt;
  const auto list = spec.swatch_list();
  const auto i = core::saturate_cast<std::size_t>(*number);
  // Written as a negation so that NaN is refused along with negative numbers.
  if (!(*number >= 0) || i >= list.size()) return std::nullopt;
  const AccentSwatch& swatch = list[i];
  if (const auto* text = std::get_if<std::string>(&swatch)) {
    if (*text == "own") return std::nullopt;
    if (*text == "product") {
      const auto product = product_accent();
      if (!product) return std::nullopt;
      return solve_product(*product, dark, background, band.low, band.high, floor);
    }
    // A written colour is used as it stands, without the lightness band or the contrast floor; the
    // same holds for a full swatch below.
    const auto c = files::parse_color(*text);
    if (!c) return std::nullopt;
    return opaque_plain(*c);
  }
  if (const auto* hv = std::get_if<HueVividness>(&swatch)) {
    // The band and floor apply here, but the theme's custom hue and vividness limits do not
    // restrict its own swatches.
    return accent::solve(hv->hue, hv->vividness, band.low, band.high, background, floor);
  }
  const auto c = files::parse_color(std::get<FullSwatch>(swatch).colour);
  if (!c) return std::nullopt;
  return opaque_plain(*c);
}

// Builds the tokens in layers: the recipe from the chosen colour, then the swatch's overlay
// colours, then the pins. Each layer overwrites the one before, so the order decides which wins.
AccentedTokens choose(const AccentSpec& spec, const files::OptionValue& value, const Tokens& tokens, bool dark) {
  const AccentReach reach = spec.reach_bits();
  const auto colour = colour_of(spec, value, tokens, dark);
  // With no colour nothing is applied, so pins need no handling and the icon palette stays empty.
  if (!colour) return {tokens, std::nullopt, {}, reach};
  AccentedTokens out{tokens.with_accent_recipe(*colour, dark, spec.recipe_in_force()), colour, {}, reach};
  // Normalizing again finds the swatch the colour came from. A custom hue has no swatch, and so no
  // overlay.
  const auto [v, changed] = spec.normalize(value, dark);
  if (const auto* number = std::get_if<float>(&v)) {
    const auto list = spec.swatch_list();
    const auto i = core::saturate_cast<std::size_t>(*number);
    if (*number >= 0 && i < list.size()) {
      if (const auto* full = std::get_if<FullSwatch>(&list[i])) {
        for (const auto& [key, entry] : full->colors) {
          Color* target = files::slot(out.tokens, key);
          const auto read = files::color_for_key(entry.get());
          // An entry whose key has no slot or whose value does not read is skipped, leaving the
          // recipe's colour there.
          if (target && read) *target = *read;
        }
        out.icon_palette = full->icon_palette;
      }
    }
  }
  for (const auto& name : spec.pin) {
    // Pinned tokens are copied from the incoming set, not from the result, which undoes both the
    // recipe and any overlay for them.
    const Color* incoming = files::slot(tokens, name);
    Color* target = files::slot(out.tokens, name);
    if (incoming && target) *target = *incoming;
  }
  return out;
}

}  // namespace zorl::theme::accent_option
