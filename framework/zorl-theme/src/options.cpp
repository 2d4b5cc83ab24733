// The "options" reader with its rules and messages, the shared text and number readers,
// and the JSON form every option definition is written in and read back from.
#include "zorl/theme/options.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "detail.hpp"
#include "zorl/core/text.hpp"
#include "zorl/core/utf8.hpp"

namespace zorl::theme::files {
namespace {

using core::fail_with;
using core::json::Value;
using detail::is_runtime;
using detail::member;
using detail::sorted;
using detail::sorted_object;
using detail::tick;

// The first character must be a lowercase letter, which also makes id.begin() + 1 valid once the
// empty case is out.
bool id_pattern(std::string_view id) {
  if (id.empty() || id.size() > 32 || id[0] < 'a' || id[0] > 'z') return false;
  return std::all_of(id.begin() + 1, id.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
}

// Checks characters and length, not whether the language exists: en-GB and pt_BR pass, and so does
// x1.
bool language_code(std::string_view code) {
  if (code.empty() || code.size() > 32) return false;
  return std::all_of(code.begin(), code.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

// Validity is tested before counting, and the limit applies to the UTF-8 count instead of the byte
// size, so accented text is not cut short.
bool text_within(const Value& v, std::size_t max_chars) {
  if (!v.is_string()) return false;
  const auto& s = v.get_ref<const std::string&>();
  return core::utf8::valid(s) && core::utf8::count(s) <= max_chars;
}

// A missing member and one of the wrong type both give null, so callers report them with the same
// message.
const Value* string_member(const Value& object, std::string_view key) {
  const Value* v = member(object, key);
  return v && v->is_string() ? v : nullptr;
}

// The limits are kept as text too, so the error message can show them without formatting floats.
struct RuntimeRange {
  float low, high, step;
  const char* unit;
  const char* low_text;
  const char* high_text;
};

// Any id other than opacity and blur gets the last row. parse_option sends tab_colours down the
// bool path, so it does not end up here.
RuntimeRange runtime_range(std::string_view id) {
  if (id == "opacity") return {40, 100, 1, "%", "40", "100"};
  if (id == "blur") return {0, 60, 1, "px", "0", "60"};
  return {0, 600, 20, "ms", "0", "600"};
}

Value write_text_map(const TextMap& map) {
  Value out = Value::object();
  for (const auto& [code, text] : map) out[code] = text;
  return out;
}

// Keys outside this list make an accent entry fail, including effect and parent. usable_options
// parses what write_option produced, so a new accent key must be added here as well or the round
// trip fails. Keep the array size equal to the list: spare slots would be empty strings and let an
// empty key through.
constexpr std::array<std::string_view, 13> accent_entry_keys{
    "id", "type", "label", "help", "section", "advanced", "swatches", "custom", "default", "reach", "recipe", "pin",
    "floors"};

// An absent section leaves out untouched; a present one is stored only after it passes the check.
core::Status check_section(const Value& entry, std::optional<std::string>& out) {
  if (const Value* v = member(entry, "section")) {
    if (!text_within(*v, 24)) return fail_with("`section` must be a string of at most 24 characters");
    out = v->get<std::string>();
  }
  return {};
}

core::Status check_advanced(const Value& entry, bool& out) {
  if (const Value* v = member(entry, "advanced")) {
    if (!v->is_boolean()) return fail_with("`advanced` must be bool");
    out = v->get<bool>();
  }
  return {};
}

// Both maps are read before either is stored, so a bad help text leaves the definition without a
// new label.
core::Status read_label_help(const Value& entry, OptionDef& def) {
  auto label = option_text(member(entry, "label"), "label", 40);
  if (!label) return std::unexpected(label.error());
  auto help = option_text(member(entry, "help"), "help", 160);
  if (!help) return std::unexpected(help.error());
  def.label = std::move(*label);
  def.help = std::move(*help);
  return {};
}

}  // namespace

// ---- shared readers ----

core::Result<TextMap> option_text(const Value* value, std::string_view key, std::size_t max_chars) {
  TextMap out;
  // No value is fine and yields an empty map, which makes label and help optional. A value that is
  // present must be an object.
  if (!value) return out;
  if (!value->is_object()) return fail_with(tick(key) + " must be a map of language codes to strings");
  const auto entries = sorted(*value);
  if (entries.size() > 64) return fail_with(tick(key) + " has more than 64 languages");
  for (const auto& [code, text] : entries) {
    if (!language_code(code)) return fail_with(tick(key) + " has an invalid language code");
    if (!text_within(*text, max_chars)) {
      return fail_with(fmt::format("`{}.{}` must be a string of at most {} characters", key, code, max_chars));
    }
    out.emplace(std::string(code), text->get<std::string>());
  }
  return out;
}

// Missing, non-numeric and out-of-range values share one error. JSON bools and numeric strings are
// not numbers here.
core::Result<float> option_number(const Value& object, std::string_view key) {
  const Value* v = object.is_object() ? member(object, key) : nullptr;
  if (v && v->is_number()) {
    const double d = v->get<double>();
    const float f = static_cast<float>(d);
    // Both widths are checked because 1e39 is finite as a double but too large for a float.
    if (std::isfinite(d) && std::isfinite(f)) return f;
  }
  return fail_with(tick(key) + " must be a finite number representable as f32");
}

// ---- the accent entry ----

bool is_accent_none(const Value& entry) {
  if (!entry.is_object()) return false;
  const Value* id = string_member(entry, "id");
  const Value* type = string_member(entry, "type");
  return id && type && id->get_ref<const std::string&>() == "accent" && type->get_ref<const std::string&>() == "none";
}

// Finds the opt-out marker and nothing more; parse_options is what rejects extra fields on it. A
// null or non-array value means no opt-out.
bool accent_opt_out(const Value* options) {
  return options && options->is_array() && std::any_of(options->begin(), options->end(), is_accent_none);
}

core::Result<OptionDef> parse_accent_option(const Value& entry) {
  if (entry.is_object()) {
    // Unknown fields are refused before the spec is read, so a misspelt key is reported instead of
    // being ignored. A non-object entry goes on to read_spec.
    for (const auto& [key, value] : sorted(entry)) {
      if (std::find(accent_entry_keys.begin(), accent_entry_keys.end(), key) == accent_entry_keys.end()) {
        return fail_with("`accent` has an unknown field " + std::string(key));
      }
    }
  }
  auto spec = accent_option::read_spec(entry);
  if (!spec) return fail_with("`accent`: " + spec.error().message);
  // validate returns a message when there is a problem, so an empty result is the good case.
  if (auto problem = spec->validate()) return fail_with(std::move(*problem));
  OptionDef def;
  def.id = "accent";
  def.kind = std::move(*spec);
  if (auto r = check_section(entry, def.section); !r) return std::unexpected(r.error());
  if (auto r = check_advanced(entry, def.advanced); !r) return std::unexpected(r.error());
  if (auto r = read_label_help(entry, def); !r) return std::unexpected(r.error());
  return def;
}

// ---- one entry ----

core::Result<OptionDef> parse_option(const Value& entry) {
  // A non-null id also proves that entry is an object, which the member lookups further down rely
  // on.
  const Value* id_value = entry.is_object() ? string_member(entry, "id") : nullptr;
  if (!id_value || !id_pattern(id_value->get_ref<const std::string&>())) {
    return fail_with("`id` must match [a-z][a-z0-9_]{0,31}");
  }
  const std::string id = id_value->get<std::string>();
  const Value* type_value = string_member(entry, "type");
  if (!type_value) return fail_with("`type` must be bool, choice or range");
  const std::string type = type_value->get<std::string>();
  // Just the pair of id accent and type accent goes this way. An id of accent with type bool
  // carries on as an ordinary option.
  if (id == "accent" && type == "accent") return parse_accent_option(entry);

  const bool runtime = is_runtime(id);
  OptionDef def;
  def.id = id;
  // The effect is recorded before the kind is known; its limits are checked after the switch, once
  // the range has been filled in.
  if (const Value* effect = member(entry, "effect")) {
    if (runtime || !effect->is_string() || effect->get_ref<const std::string&>() != "surface_brightness") {
      return fail_with("`effect` must be surface_brightness on a custom range option");
    }
    def.effect = OptionEffect::SurfaceBrightness;
  }

  enum class Kind { Bool, Choice, CustomRange, RuntimeRange } kind;
  // Runtime ids have a fixed type, so they are matched before the free choice of type that custom
  // ids get.
  if (id == "tab_colours") {
    if (type != "bool") return fail_with("`tab_colours.type` must be bool");
    kind = Kind::Bool;
  } else if (runtime) {
    if (type != "range") return fail_with(fmt::format("`{}.type` must be range", id));
    kind = Kind::RuntimeRange;
  } else if (type == "bool") {
    kind = Kind::Bool;
  } else if (type == "choice") {
    kind = Kind::Choice;
  } else if (type == "range") {
    kind = Kind::CustomRange;
  } else {
    return fail_with("`type` must be bool, choice or range");
  }

  switch (kind) {
    case Kind::Bool: {
      const Value* d = member(entry, "default");
      if (!d || !d->is_boolean()) return fail_with("`default` must be bool");
      def.kind = BoolOption{d->get<bool>()};
      break;
    }
    case Kind::Choice: {
      const Value* values = member(entry, "values");
      if (!values || !values->is_array() || values->size() < 2 || values->size() > 12) {
        return fail_with("`values` must have 2 to 12 choices");
      }
      ChoiceOption choice;
      std::set<std::string> seen;
      for (const Value& v : *values) {
        // A choice that is not an object gets the same message as one with a bad id.
        const Value* vid = v.is_object() ? string_member(v, "id") : nullptr;
        if (!vid || !id_pattern(vid->get_ref<const std::string&>())) {
          return fail_with("`values.id` must match [a-z][a-z0-9_]{0,31}");
        }
        const std::string value_id = vid->get<std::string>();
        if (!seen.insert(value_id).second) return fail_with("`values.id` duplicates " + value_id);
        const Value* label = member(v, "label");
        // The label key must be present, but an empty map passes, unlike the option's own label,
        // which may be left out.
        if (!label) return fail_with("`values.label` is required");
        auto text = option_text(label, "values.label", 40);
        if (!text) return std::unexpected(text.error());
        choice.values.push_back({value_id, std::move(*text)});
      }
      const Value* d = string_member(entry, "default");
      // Checked after the loop because the default may name any of the choices, and seen is
      // complete only then.
      if (!d || !seen.contains(d->get_ref<const std::string&>())) return fail_with("`default` must name an id in `values`");
      choice.default_ = d->get<std::string>();
      def.kind = std::move(choice);
      break;
    }
    case Kind::CustomRange: {
      RangeOption range;
      auto min = option_number(entry, "min");
      if (!min) return std::unexpected(min.error());
      auto max = option_number(entry, "max");
      if (!max) return std::unexpected(max.error());
      // Equal limits are allowed. This comes before the default check, which would otherwise blame
      // the default for reversed limits.
      if (*max < *min) return fail_with("`min` must not exceed `max`");
      auto step = option_number(entry, "step");
      if (!step) return std::unexpected(step.error());
      if (!(*step > 0)) return fail_with("`step` must be greater than zero");
      auto d = option_number(entry, "default");
      if (!d) return std::unexpected(d.error());
      if (*d < *min || *d > *max) return fail_with("`default` must be inside `min` / `max`");
      if (const Value* unit = member(entry, "unit")) {
        if (!text_within(*unit, 4)) return fail_with("`unit` must be a string of at most 4 characters");
        range.unit = unit->get<std::string>();
      }
      // Adding 0.0f turns negative zero into plain zero, so it is not written back as -0.0. The
      // step needs no such care because it is above zero.
      range.min = *min + 0.0f;
      range.max = *max + 0.0f;
      range.step = *step;
      range.default_ = *d + 0.0f;
      def.kind = std::move(range);
      break;
    }
    case Kind::RuntimeRange: {
      const RuntimeRange table = runtime_range(id);
      RangeOption range;
      // Starts from the table's limits, which the entry may narrow but not widen. Step and unit
      // come from the table, and those fields in the entry are not read.
      range.min = table.low;
      range.max = table.high;
      if (member(entry, "min")) {
        auto min = option_number(entry, "min");
        if (!min) return std::unexpected(min.error());
        range.min = *min + 0.0f;
      }
      if (member(entry, "max")) {
        auto max = option_number(entry, "max");
        if (!max) return std::unexpected(max.error());
        range.max = *max + 0.0f;
      }
      if (range.max < range.min) return fail_with("`min` must not exceed `max`");
      // Since max is known not to be below min, these two tests are enough to keep both limits
      // inside the table.
      if (range.min < table.low || range.max > table.high) {
        return fail_with(
            fmt::format("`min` / `max` for {} must stay inside {} to {}", id, table.low_text, table.high_text));
      }
      range.step = table.step;
      float d = 100.0f;
      // Opacity may leave out its default and gets 100; the other runtime ranges must state one.
      if (id != "opacity" || member(entry, "default")) {
        auto read = option_number(entry, "default");
        if (!read) return std::unexpected(read.error());
        d = *read;
      }
      // A runtime default outside the limits is clamped, whereas a custom range refuses it.
      // Opacity with max 90 and no default ends up at 90.
      range.default_ = std::fmin(std::fmax(d, range.min), range.max) + 0.0f;
      range.unit = table.unit;
      def.kind = std::move(range);
      break;
    }
  }

  // The effect fits a custom range alone, so bool and choice kinds fail on the null pointer.
  // Limits of 80 and 110 pass with unit %, default 100 and step 1; a min of 50 does not.
  if (def.effect) {
    const auto* range = std::get_if<RangeOption>(&def.kind);
    if (!range || range->unit != std::optional<std::string>("%") || range->default_ != 100.0f || range->step != 1.0f ||
        range->min < 60.0f || range->min > 100.0f || range->max < 100.0f || range->max > 120.0f) {
      return fail_with("surface_brightness requires a percent range inside 60 to 120, default 100 and step 1");
    }
  }

  // Runtime options return here, so a parent, section, advanced flag, label or help in their entry
  // is not read. The fade is always tied to tab_colours.
  if (runtime) {
    if (id == "tab_fade_ms") def.parent = "tab_colours";
    return def;
  }
  // Just the form of the id is checked, as the parent may come later in the list; parse_options
  // resolves it.
  if (const Value* parent = member(entry, "parent")) {
    if (!parent->is_string() || !id_pattern(parent->get_ref<const std::string&>())) {
      return fail_with("`parent` must be an option id");
    }
    def.parent = parent->get<std::string>();
  }
  if (auto r = check_advanced(entry, def.advanced); !r) return std::unexpected(r.error());
  if (auto r = check_section(entry, def.section); !r) return std::unexpected(r.error());
  if (auto r = read_label_help(entry, def); !r) return std::unexpected(r.error());
  return def;
}

// ---- the list ----

core::Result<std::vector<OptionDef>> parse_options(const Value* value) {
  std::vector<OptionDef> out;
  // No options value is a valid, empty list, unlike a value that is present but not an array.
  if (!value) return out;
  if (!value->is_array() || value->size() > 16) return fail_with("`options` must be an array of at most 16 entries");
  std::set<std::string> ids;
  std::size_t n = 0;
  for (const Value& entry : *value) {
    // Counts from 1 for the messages and includes the opt-out marker, so the number matches the
    // entry's place in the array.
    ++n;
    if (is_accent_none(entry)) {
      for (const auto& [key, v] : sorted(entry)) {
        if (key != "id" && key != "type") {
          return fail_with(fmt::format("`options[{}]`: an accent of type none has no other fields", n));
        }
      }
      // The marker produces no definition; accent_opt_out reports it separately.
      continue;
    }
    auto def = parse_option(entry);
    if (!def) return fail_with(fmt::format("`options[{}]`: {}", n, def.error().message));
    if (!ids.insert(def->id).second) return fail_with("`options.id` duplicates " + def->id);
    // out does not yet hold the current option, so a match here means an earlier one already has
    // the effect.
    if (def->effect && std::any_of(out.begin(), out.end(), [](const OptionDef& d) { return d.effect.has_value(); })) {
      return fail_with("`options.effect` may declare surface_brightness only once");
    }
    out.push_back(std::move(*def));
  }

  // Its pointers stay valid because out no longer grows once the entries are read.
  auto find = [&](std::string_view id) -> const OptionDef* {
    for (const auto& d : out) {
      if (d.id == id) return &d;
    }
    return nullptr;
  };
  std::set<std::string> parents;
  for (const auto& def : out) {
    if (!def.parent) continue;
    // Parents are resolved after the whole list is read, so a child may come first. A tab_fade_ms
    // without a tab_colours entry fails here, because its parent is set for it.
    const OptionDef* parent = find(*def.parent);
    if (!parent || !std::holds_alternative<BoolOption>(parent->kind)) {
      return fail_with(fmt::format("`options.{}.parent` must name a bool option", def.id));
    }
    // One child per parent makes each family a single chain, which ordered_options can follow
    // without losing siblings.
    if (!parents.insert(*def.parent).second) {
      return fail_with(fmt::format("`options.parent` {} has more than one child", *def.parent));
    }
    std::string current = *def.parent;
    // For a with parent b and b with parent a, current goes from b to a and matches def.id.
    // Seventeen steps are enough to get round any loop among at most 16 options.
    for (int step = 0; step < 17; ++step) {
      if (current == def.id) return fail_with(fmt::format("`options.{}.parent` forms a cycle", def.id));
      const OptionDef* up = find(current);
      if (!up || !up->parent) break;
      current = *up->parent;
    }
  }
  return out;
}

// ---- writing ----

Value write_option(const OptionDef& def) {
  // Writes the form parse_option reads, and usable_options depends on that: a field written
  // differently from how it is read would change or lose options there.
  Value out = Value::object();
  out["id"] = def.id;
  std::visit(core::Overload{[&](const BoolOption& b) {
                              out["type"] = "bool";
                              out["default"] = b.default_;
                            },
                            [&](const ChoiceOption& c) {
                              out["type"] = "choice";
                              out["default"] = c.default_;
                              Value values = Value::array();
                              for (const auto& v : c.values) {
                                Value e = Value::object();
                                e["id"] = v.id;
                                // Written even when empty, because parse_option insists on a label
                                // for each choice.
                                e["label"] = write_text_map(v.label);
                                values.push_back(std::move(e));
                              }
                              out["values"] = std::move(values);
                            },
                            [&](const RangeOption& r) {
                              out["type"] = "range";
                              // Widening float to double is exact, so option_number gets the same
                              // float back.
                              out["default"] = static_cast<double>(r.default_);
                              out["min"] = static_cast<double>(r.min);
                              out["max"] = static_cast<double>(r.max);
                              out["step"] = static_cast<double>(r.step);
                              if (r.unit) out["unit"] = *r.unit;
                            },
                            [&](const accent_option::AccentSpec& spec) {
                              out["type"] = "accent";
                              accent_option::write_spec(out, spec);
                            }},
             def.kind);
  if (def.effect) out["effect"] = "surface_brightness";
  if (!def.label.empty()) out["label"] = write_text_map(def.label);
  if (!def.help.empty()) out["help"] = write_text_map(def.help);
  if (def.parent) out["parent"] = *def.parent;
  if (def.section) out["section"] = *def.section;
  if (def.advanced) out["advanced"] = true;
  return sorted_object(out);
}

// Keeps the order of the definitions, which decides the listing order of options outside the fixed
// chains.
Value write_options(const std::vector<OptionDef>& defs) {
  Value out = Value::array();
  for (const auto& d : defs) out.push_back(write_option(d));
  return out;
}

// std::visit needs one return type, hence the explicit OptionValue around each plain default.
OptionValue OptionDef::default_value() const {
  return std::visit(core::Overload{[](const BoolOption& b) { return OptionValue(b.default_); },
                                   [](const ChoiceOption& c) { return OptionValue(ChoiceId{c.default_}); },
                                   [](const RangeOption& r) { return OptionValue(r.default_); },
                                   // The default hue and vividness do not depend on darkness.
                                   [](const accent_option::AccentSpec& s) { return s.default_value(true); }},
                    kind);
}

}  // namespace zorl::theme::files

namespace zorl::theme::accent_option {

const files::OptionDef& implicit_def() {
  // A function-local static gives one instance with a lasting address, which ordered_options
  // relies on when it hands out a pointer to it; usable_options stores a copy instead.
  static const files::OptionDef def = [] {
    files::OptionDef d;
    d.id = "accent";
    d.kind = AccentSpec{};
    return d;
  }();
  return def;
}

}  // namespace zorl::theme::accent_option
