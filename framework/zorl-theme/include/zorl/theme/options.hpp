// Theme options: the definitions a document declares, the conditional overlays that
// test them, the theme document record that carries both, and how stored values become
// the values in force and reach the tokens.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "zorl/core/json.hpp"
#include "zorl/theme/accent_option.hpp"
#include "zorl/theme/files.hpp"
#include "zorl/theme/tokens.hpp"

namespace zorl::theme::files {

// ---- option definitions ----

enum class OptionEffect : std::uint8_t { SurfaceBrightness };

struct ChoiceValue {
  std::string id;
  TextMap label;
  friend bool operator==(const ChoiceValue&, const ChoiceValue&) = default;
};

struct BoolOption {
  bool default_ = false;
  friend bool operator==(const BoolOption&, const BoolOption&) = default;
};

struct ChoiceOption {
  std::string default_;
  std::vector<ChoiceValue> values;
  friend bool operator==(const ChoiceOption&, const ChoiceOption&) = default;
};

struct RangeOption {
  float default_ = 0, min = 0, max = 0, step = 1;
  std::optional<std::string> unit;
  friend bool operator==(const RangeOption&, const RangeOption&) = default;
};

using OptionKind = std::variant<BoolOption, ChoiceOption, RangeOption, accent_option::AccentSpec>;

struct OptionDef {
  std::string id;
  std::optional<OptionEffect> effect;
  OptionKind kind;
  TextMap label;
  TextMap help;
  std::optional<std::string> parent;
  bool advanced = false;
  std::optional<std::string> section;

  OptionValue default_value() const;
  bool is_accent() const { return std::holds_alternative<accent_option::AccentSpec>(kind); }
  friend bool operator==(const OptionDef&, const OptionDef&) = default;
};

// A localized text map under `key` (absent gives an empty map), each text at most
// `max_chars` Unicode characters.
core::Result<TextMap> option_text(const core::json::Value* value, std::string_view key, std::size_t max_chars);
// The number under `key` of an object as a finite 32-bit float.
core::Result<float> option_number(const core::json::Value& object, std::string_view key);

// The "options" value (null when absent) as definitions in document order.
core::Result<std::vector<OptionDef>> parse_options(const core::json::Value* value);
core::Result<OptionDef> parse_option(const core::json::Value& entry);
core::Result<OptionDef> parse_accent_option(const core::json::Value& entry);
bool is_accent_none(const core::json::Value& entry);
bool accent_opt_out(const core::json::Value* options);

core::json::Value write_option(const OptionDef& def);
core::json::Value write_options(const std::vector<OptionDef>& defs);

// ---- conditions and overlays ----

struct Equals {
  std::string opt;
  OptionValue eq;
  friend bool operator==(const Equals&, const Equals&) = default;
};

struct Bounds {
  std::string opt;
  std::optional<float> gte;
  std::optional<float> lte;
  friend bool operator==(const Bounds&, const Bounds&) = default;
};

using Condition = std::variant<Equals, Bounds>;

struct Overlay {
  Condition when;
  ThemeLayer layer;
  friend bool operator==(const Overlay&, const Overlay&) = default;
};

core::Result<Condition> parse_condition(const core::json::Value& when, const std::vector<OptionDef>& options);
core::Result<std::vector<Overlay>> parse_overlays(const core::json::Value* value, const std::vector<OptionDef>& options);
core::json::Value write_condition(const Condition& condition);
core::json::Value write_overlay(const Overlay& overlay);
core::json::Value write_overlays(const std::vector<Overlay>& overlays);

// Whether the option's parents are all on: each a usable option whose value is Bool
// true, at most 16 of them.
bool is_live(const OptionDef& option, const std::vector<OptionDef>& usable, const OptionValues& values);
// Whether the condition holds for the usable options and their values.
bool holds(const Condition& condition, const std::vector<OptionDef>& usable, const OptionValues& values);

// ---- theme documents ----

enum class ThemeBase : std::uint8_t { Dark, Light };

struct ThemeFile {
  std::string id;
  std::string name;
  std::vector<OptionDef> options;
  std::vector<Overlay> overlays;
  ThemeLayer layer;
  TabColors tabs;
  std::uint64_t requires_level = 1;
  ThemeBase base = ThemeBase::Dark;
  bool accent_opt_out = false;
  bool dark() const { return base == ThemeBase::Dark; }
  friend bool operator==(const ThemeFile&, const ThemeFile&) = default;
};

// ---- values in force ----

enum class OptionNoticeKind : std::uint8_t { Unknown = 0, WrongType = 1, UnknownChoice = 2, NotFinite = 3, Adjusted = 4 };

struct OptionNotice {
  std::string id;
  OptionNoticeKind kind;
  friend bool operator==(const OptionNotice&, const OptionNotice&) = default;
};

struct EffectiveValues {
  OptionValues values;
  std::vector<OptionNotice> notices;  // ascending by stored id
};

std::vector<OptionDef> usable_options(const ThemeFile& theme);
// The theme's definitions (and the shared implicit accent one) in listing order.
std::vector<const OptionDef*> ordered_options(const ThemeFile& theme);
EffectiveValues effective_values(const ThemeFile& theme, const OptionValues& stored);
std::optional<accent_option::AccentSpec> accent_spec(const ThemeFile& theme);

}  // namespace zorl::theme::files

namespace zorl::theme::accent_option {
// The accent option every theme has unless it declares or declines one; built once.
const files::OptionDef& implicit_def();
}  // namespace zorl::theme::accent_option

namespace zorl::theme::options {

// A runtime setting an option drives: the id it serves, whether it can take effect now
// (none: yes; a text: what blocks it) and how its value changes the tokens.
struct Provider {
  std::string_view id;
  std::optional<std::string> (*available)();
  void (*apply)(Tokens& tokens, const files::OptionValue& value);
};

void apply_opacity(Tokens& tokens, const files::OptionValue& value);
void apply_runtime_setting(Tokens& tokens, const files::OptionValue& value);

extern const std::array<Provider, 3> PROVIDERS;

std::vector<const files::OptionDef*> offered(const files::ThemeFile& theme, std::span<const Provider> providers);

struct TabSettings {
  bool on = false;
  float fade_ms = 0;
  friend bool operator==(const TabSettings&, const TabSettings&) = default;
};

TabSettings tab_settings(const files::ThemeFile& theme, const files::OptionValues& values);
void apply(const files::ThemeFile& theme, const files::OptionValues& values, Tokens& tokens);

}  // namespace zorl::theme::options
