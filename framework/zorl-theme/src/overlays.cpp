// Conditions on option values and the overlays they switch on.
#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "detail.hpp"
#include "zorl/core/text.hpp"
#include "zorl/theme/options.hpp"

namespace zorl::theme::files {
namespace {

using core::fail_with;
using core::json::Value;
using detail::member;
using detail::sorted;
using detail::sorted_object;

// The pointer aims into `defs`, so it is good only while that vector lives and is not resized.
// With duplicate ids the first one wins; null means no match.
const OptionDef* find_def(const std::vector<OptionDef>& defs, std::string_view id) {
  for (const auto& d : defs) {
    if (d.id == id) return &d;
  }
  return nullptr;
}

}  // namespace

// Reads `when` against the definition of the option it names, because the option's kind decides
// which comparisons and value types are accepted. `eq` yields an Equals; `gte`, `lte` or both
// yield Bounds. An unknown option has to be an error here, since resolve_for_tab relies on that to
// drop overlays.
core::Result<Condition> parse_condition(const Value& when, const std::vector<OptionDef>& options) {
  if (!when.is_object()) return fail_with("`when` must be an object");
  const Value* opt = member(when, "opt");
  if (!opt || !opt->is_string()) return fail_with("`when.opt` must be an option id");
  const std::string id = opt->get<std::string>();
  const OptionDef* def = find_def(options, id);
  if (!def) return fail_with("`when.opt` names unknown option " + id);
  const auto keys = sorted(when);

  if (const Value* eq = member(when, "eq")) {
    // Two keys can only be `opt` and `eq`, so this also turns away unknown keys written beside
    // `eq`.
    if (keys.size() != 2) return fail_with("`when.eq` cannot be combined with other comparisons");
    return std::visit(
        core::Overload{
            [&](const BoolOption&) -> core::Result<Condition> {
              if (!eq->is_boolean()) return fail_with("`when.eq` must be bool");
              return Equals{id, eq->get<bool>()};
            },
            [&](const ChoiceOption& c) -> core::Result<Condition> {
              const bool known = eq->is_string() && std::any_of(c.values.begin(), c.values.end(), [&](const ChoiceValue& v) {
                                   return v.id == eq->get_ref<const std::string&>();
                                 });
              if (!known) return fail_with("`when.eq` must name a choice in `values`");
              return Equals{id, ChoiceId{eq->get<std::string>()}};
            },
            [&](const RangeOption&) -> core::Result<Condition> {
              auto n = option_number(when, "eq");
              if (!n) return fail_with("`when`: " + n.error().message);
              return Equals{id, *n};
            },
            [&](const accent_option::AccentSpec& spec) -> core::Result<Condition> {
              auto n = option_number(when, "eq");
              // With three swatches, 0, 1 and 2 pass while 3 and 1.5 fail. NaN fails the trunc
              // test because it is unequal to itself, and infinity fails the size test.
              if (!n || std::trunc(*n) != *n || *n < 0 || !(*n < static_cast<float>(spec.swatch_list().size()))) {
                return fail_with("`when.eq` on an accent must be a swatch position");
              }
              // Adding 0.0f turns a negative zero, which passes the checks above, into plain zero.
              return Equals{id, *n + 0.0f};
            }},
        def->kind);
  }

  if (!std::holds_alternative<RangeOption>(def->kind)) return fail_with("`when.gte` / `when.lte` require a range option");
  for (const auto& [key, value] : keys) {
    if (key != "opt" && key != "gte" && key != "lte") return fail_with("`when` has an unknown comparison");
  }
  Bounds bounds{id, std::nullopt, std::nullopt};
  for (auto [key, target] : {std::pair{"gte", &bounds.gte}, std::pair{"lte", &bounds.lte}}) {
    if (!member(when, key)) continue;
    auto n = option_number(when, key);
    if (!n) return fail_with("`when`: " + n.error().message);
    *target = *n;
  }
  if (!bounds.gte && !bounds.lte) return fail_with("`when` needs eq, gte or lte");
  // Equal ends are allowed and match a single value: gte 50 with lte 50 holds for 50.
  if (bounds.gte && bounds.lte && *bounds.gte > *bounds.lte) return fail_with("`when.gte` must not exceed `when.lte`");
  return bounds;
}

// A null `value` gives an empty list, not an error. The first bad entry fails the whole call, so
// callers never see a partial list. Entry order is kept, since later overlays are laid over
// earlier ones.
core::Result<std::vector<Overlay>> parse_overlays(const Value* value, const std::vector<OptionDef>& options) {
  std::vector<Overlay> out;
  if (!value) return out;
  if (!value->is_array() || value->size() > 32) return fail_with("`overlays` must be an array of at most 32 entries");
  std::size_t n = 0;
  for (const Value& entry : *value) {
    // Counted before use, so messages number entries from 1: the first is `overlays[1]`.
    ++n;
    auto failed = [n](const std::string& m) { return fail_with(fmt::format("`overlays[{}]`: {}", n, m)); };
    const Value* when = entry.is_object() ? member(entry, "when") : nullptr;
    if (!when) return failed("`when` is required");
    auto condition = parse_condition(*when, options);
    if (!condition) return failed(condition.error().message);
    // The whole entry is passed, `when` included, because a layer and its condition share one
    // object.
    auto layer = parse_layer(entry);
    if (!layer) return failed(layer.error().message);
    out.push_back({std::move(*condition), std::move(*layer)});
  }
  return out;
}

// The counterpart of parse_condition. resolve_for_tab feeds this output back through
// parse_overlays, so key names and value types must stay in step with what the parser reads. An
// open end is left out rather than written as null.
Value write_condition(const Condition& condition) {
  Value out = Value::object();
  std::visit(core::Overload{[&](const Equals& e) {
                              out["eq"] = write_option_value(e.eq);
                              out["opt"] = e.opt;
                            },
                            [&](const Bounds& b) {
                              if (b.gte) out["gte"] = static_cast<double>(*b.gte);
                              if (b.lte) out["lte"] = static_cast<double>(*b.lte);
                              out["opt"] = b.opt;
                            }},
             condition);
  return out;
}

Value write_overlay(const Overlay& overlay) {
  Value out = Value::object();
  write_layer(out, overlay.layer);
  out["when"] = write_condition(overlay.when);
  return sorted_object(out);
}

Value write_overlays(const std::vector<Overlay>& overlays) {
  Value out = Value::array();
  for (const auto& o : overlays) out.push_back(write_overlay(o));
  return out;
}

// Climbs from the option through its parents. Each parent must be in `usable` and hold the bool
// true; a number or a choice does not count. An option with no parent is live whatever its own
// value is.
bool is_live(const OptionDef& option, const std::vector<OptionDef>& usable, const OptionValues& values) {
  const OptionDef* current = &option;
  for (int followed = 0; current->parent; ++followed) {
    if (followed == 16) return false;  // a chain longer than 16 parents, or a cycle
    const auto it = values.find(*current->parent);
    if (it == values.end() || it->second != OptionValue(true)) return false;
    current = find_def(usable, *current->parent);
    if (!current) return false;
  }
  return true;
}

// Answers false, not an error, when the option is not usable, is switched off by a parent or has
// no value. `values` should be the effective ones, as nothing here fills in defaults.
bool holds(const Condition& condition, const std::vector<OptionDef>& usable, const OptionValues& values) {
  const std::string& id = std::visit([](const auto& c) -> const std::string& { return c.opt; }, condition);
  const OptionDef* def = find_def(usable, id);
  if (!def || !is_live(*def, usable, values)) return false;
  const auto it = values.find(id);
  if (it == values.end()) return false;
  const OptionValue& value = it->second;
  // Variant equality compares the held type too, so a value of another kind is simply unequal.
  if (const auto* e = std::get_if<Equals>(&condition)) return value == e->eq;
  const auto& b = std::get<Bounds>(condition);
  const auto* n = std::get_if<float>(&value);
  if (!n || !std::isfinite(*n)) return false;
  // Both ends are inclusive and an absent end is open: with gte 20 and lte 80, the values 20 and
  // 80 hold and 80.5 does not.
  return (!b.gte || *n >= *b.gte) && (!b.lte || *n <= *b.lte);
}

}  // namespace zorl::theme::files
