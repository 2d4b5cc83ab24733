// Which options a theme can use, their listing order, the values in force, and the
// runtime settings options drive.
#include <algorithm>
#include <cmath>
#include <set>

#include <nlohmann/json.hpp>

#include "detail.hpp"
#include "zorl/core/text.hpp"
#include "zorl/theme/options.hpp"

namespace zorl::theme::files {
namespace {

using detail::is_runtime;

const OptionDef* find_in(const std::vector<const OptionDef*>& defs, std::string_view id) {
  for (const OptionDef* d : defs) {
    if (d->id == id) return d;
  }
  return nullptr;
}

// Looks at the id alone, so a bool option named accent also counts and keeps usable_options from
// adding the implicit one.
bool declares_accent_id(const ThemeFile& theme) {
  return std::any_of(theme.options.begin(), theme.options.end(), [](const OptionDef& d) { return d.id == "accent"; });
}

}  // namespace

// Returns copies because the list is rebuilt. A list that parse_options refuses counts as empty,
// yet the implicit accent may still be appended. A level above 3, more than 16 options, or an
// effect below level 2 gives nothing, not even the accent.
std::vector<OptionDef> usable_options(const ThemeFile& theme) {
  if (theme.requires_level > 3 || theme.options.size() > 16) return {};
  // Reading the written form again applies today's rules to records built any way.
  const core::json::Value written = write_options(theme.options);
  auto read = parse_options(&written);
  std::vector<OptionDef> out = read ? std::move(*read) : std::vector<OptionDef>{};
  if (theme.requires_level < 2 &&
      std::any_of(out.begin(), out.end(), [](const OptionDef& d) { return d.effect.has_value(); })) {
    return {};
  }
  if (!theme.accent_opt_out && !declares_accent_id(theme)) out.push_back(accent_option::implicit_def());
  return out;
}

// The pointers refer into theme.options or to the static implicit accent, so the theme must
// outlive them unchanged. With tab_colours as parent of tab_fade_ms and no accent declared or
// opted out, the order tab_fade_ms, glow, tab_colours becomes accent, tab_colours, tab_fade_ms,
// glow.
std::vector<const OptionDef*> ordered_options(const ThemeFile& theme) {
  std::vector<const OptionDef*> out;
  if (theme.requires_level >= 4) return out;
  std::vector<const OptionDef*> defs;
  for (std::size_t i = 0; i < theme.options.size() && i < 16; ++i) defs.push_back(&theme.options[i]);
  std::set<std::string_view> listed;
  auto add = [&](const OptionDef* d) {
    out.push_back(d);
    listed.insert(d->id);
  };

  const auto accent = std::find_if(defs.begin(), defs.end(), [](const OptionDef* d) { return d->id == "accent" && d->is_accent(); });
  if (accent != defs.end()) {
    add(*accent);
  } else if (!theme.accent_opt_out && std::none_of(defs.begin(), defs.end(), [](const OptionDef* d) { return d->id == "accent"; })) {
    add(&accent_option::implicit_def());
  }

  for (std::string_view head : {"opacity", "blur", "tab_colours"}) {
    const OptionDef* current = find_in(defs, head);
    // Each step moves to the first declared child. The listed check ends a parent loop, and the
    // cap bounds the walk at 16 options.
    for (int length = 0; current && length < 16; ++length) {
      if (listed.contains(current->id)) break;
      add(current);
      const OptionDef* child = nullptr;
      for (const OptionDef* d : defs) {
        if (d->parent == current->id) {
          child = d;
          break;
        }
      }
      current = child;
    }
  }

  for (const OptionDef* d : defs) {
    if (!listed.contains(d->id)) add(d);
  }
  return out;
}

// Seeds the result with each usable option's default, then overwrites it with what the stored
// value allows, so every usable option has a value even when nothing is stored.
EffectiveValues effective_values(const ThemeFile& theme, const OptionValues& stored) {
  const auto usable = usable_options(theme);
  EffectiveValues out;
  for (const auto& d : usable) out.values.emplace(d.id, d.default_value());
  for (const auto& [id, value] : stored) {
    const auto def = std::find_if(usable.begin(), usable.end(), [&](const OptionDef& d) { return d.id == id; });
    if (def == usable.end()) {
      // An unknown id leaves a notice but no value, so it cannot reach code that reads the result.
      out.notices.push_back({id, OptionNoticeKind::Unknown});
      continue;
    }
    auto notice = [&](OptionNoticeKind kind) { out.notices.push_back({id, kind}); };
    const OptionValue decided = std::visit(
        core::Overload{
            [&](const BoolOption& b) -> OptionValue {
              if (std::holds_alternative<bool>(value)) return value;
              notice(OptionNoticeKind::WrongType);
              return b.default_;
            },
            [&](const ChoiceOption& c) -> OptionValue {
              if (const auto* choice = std::get_if<ChoiceId>(&value)) {
                if (std::any_of(c.values.begin(), c.values.end(), [&](const ChoiceValue& v) { return v.id == choice->id; })) {
                  return value;
                }
                notice(OptionNoticeKind::UnknownChoice);
              } else {
                notice(OptionNoticeKind::WrongType);
              }
              return ChoiceId{c.default_};
            },
            [&](const RangeOption& r) -> OptionValue {
              const auto* n = std::get_if<float>(&value);
              if (!n) {
                notice(OptionNoticeKind::WrongType);
                return r.default_;
              }
              // This has to come before the clamp: std::fmax ignores a NaN operand, so NaN would
              // turn into r.min instead of the default.
              if (!std::isfinite(*n)) {
                notice(OptionNoticeKind::NotFinite);
                return r.default_;
              }
              // With limits 40 and 100, a stored 120 becomes 100 and gets an Adjusted notice. The
              // step is not enforced, so 50.5 stays as it is.
              const float clamped = std::fmin(std::fmax(*n, r.min), r.max);
              if (clamped != *n) notice(OptionNoticeKind::Adjusted);
              return clamped;
            },
            [&](const accent_option::AccentSpec& spec) -> OptionValue {
              // Bools and choices are refused here, so normalize receives just the remaining
              // alternatives.
              if (std::holds_alternative<bool>(value) || std::holds_alternative<ChoiceId>(value)) {
                notice(OptionNoticeKind::WrongType);
                return spec.default_value(theme.dark());
              }
              auto [repaired, changed] = spec.normalize(value, theme.dark());
              if (changed) notice(OptionNoticeKind::Adjusted);
              return repaired;
            }},
        def->kind);
    out.values.insert_or_assign(id, decided);
  }
  return out;
}

// Returns a copy because the list from usable_options dies with this call. An option with the
// accent id but another kind gives an empty result.
std::optional<accent_option::AccentSpec> accent_spec(const ThemeFile& theme) {
  for (const auto& d : usable_options(theme)) {
    if (d.id == "accent" && d.is_accent()) return std::get<accent_option::AccentSpec>(d.kind);
  }
  return std::nullopt;
}

}  // namespace zorl::theme::files

namespace zorl::theme::options {
namespace {

// An empty optional means the provider can be used; a string makes apply skip the option and its
// descendants.
std::optional<std::string> always_available() { return std::nullopt; }

const Provider* provider_for(std::span<const Provider> providers, std::string_view id) {
  for (const auto& p : providers) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

const files::OptionDef* find_in(const std::vector<const files::OptionDef*>& defs, std::string_view id) {
  for (const auto* d : defs) {
    if (d->id == id) return d;
  }
  return nullptr;
}

// Null means no value under that id, which callers treat as off and not as a reason to look up a
// default.
const files::OptionValue* value_of(const files::OptionValues& values, std::string_view id) {
  const auto it = values.find(std::string(id));
  return it == values.end() ? nullptr : &it->second;
}

}  // namespace

void apply_opacity(Tokens& tokens, const files::OptionValue& value) {
  if (const auto* n = std::get_if<float>(&value)) tokens.apply_panel_opacity(*n);
}

// Leaves the tokens alone. Its PROVIDERS entries keep the tab options offered, while tab_settings
// reads their values directly.
void apply_runtime_setting(Tokens&, const files::OptionValue&) {}

// A runtime option without an entry here is dropped by offered, so a new one needs a provider
// before it can appear.
const std::array<Provider, 3> PROVIDERS{{{"opacity", always_available, apply_opacity},
                                         {"tab_colours", always_available, apply_runtime_setting},
                                         {"tab_fade_ms", always_available, apply_runtime_setting}}};

// Hiding an option also hides its descendants, since each candidate is checked up through its
// ancestors. Availability is not consulted here; apply does that.
std::vector<const files::OptionDef*> offered(const files::ThemeFile& theme, std::span<const Provider> providers) {
  const auto listed = files::ordered_options(theme);
  std::vector<const files::OptionDef*> out;
  for (const auto* def : listed) {
    const files::OptionDef* current = def;
    bool keep = false;
    // Seventeen checks cover the option and 16 ancestors. If no root is reached, keep stays false,
    // so options in a parent loop are dropped.
    for (int checked = 0; checked < 17; ++checked) {
      if (files::is_runtime(current->id) && !provider_for(providers, current->id)) break;
      const files::OptionDef* parent = current->parent ? find_in(listed, *current->parent) : nullptr;
      if (!parent) {
        keep = true;
        break;
      }
      current = parent;
    }
    if (keep) out.push_back(def);
  }
  return out;
}

TabSettings tab_settings(const files::ThemeFile& theme, const files::OptionValues& values) {
  const auto list = offered(theme, PROVIDERS);
  if (!find_in(list, "tab_colours")) return {};
  const auto* on = value_of(values, "tab_colours");
  // Comparing whole variants means a value of another type, such as a float 1, also counts as off.
  if (!on || *on != files::OptionValue(true)) return {};
  if (find_in(list, "tab_fade_ms")) {
    const auto* fade = value_of(values, "tab_fade_ms");
    const float* n = fade ? std::get_if<float>(fade) : nullptr;
    // A fade of 750 is held to 600; a missing, non-float or non-finite one falls through to 0 with
    // the tab colours still on.
    if (n && std::isfinite(*n)) return {true, std::fmin(std::fmax(*n, 0.0f), 600.0f)};
  }
  return {true, 0.0f};
}

// An option takes effect when it has a provider and a value, and each ancestor is true and
// available. Turning a parent off therefore disables its children without erasing their stored
// values.
void apply(const files::ThemeFile& theme, const files::OptionValues& values, Tokens& tokens) {
  const auto list = offered(theme, PROVIDERS);
  for (const auto* def : list) {
    bool allowed = true;
    std::optional<std::string> ancestor = def->parent;
    for (int walked = 0; ancestor && walked < 16; ++walked) {
      const auto* v = value_of(values, *ancestor);
      const Provider* p = provider_for(PROVIDERS, *ancestor);
      if (!v || *v != files::OptionValue(true) || (p && p->available())) {
        allowed = false;
        break;
      }
      const auto* up = find_in(list, *ancestor);
      ancestor = up ? up->parent : std::nullopt;
    }
    const Provider* own = provider_for(PROVIDERS, def->id);
    const auto* v = value_of(values, def->id);
    if (own && allowed && !own->available() && v) own->apply(tokens, *v);
  }
}

}  // namespace zorl::theme::options
