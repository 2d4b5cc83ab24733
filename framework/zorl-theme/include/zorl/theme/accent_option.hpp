// A theme's accent option: the records its entry is read into, the checks and limits of
// the custom accent, and the choice of the accent colour that spreads over the tokens.
// Option values live here too, since the accent's default is one.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "zorl/core/json.hpp"
#include "zorl/theme/files.hpp"
#include "zorl/theme/recipe.hpp"
#include "zorl/theme/tokens.hpp"

namespace zorl::theme::accent_option {

struct HueVividness {
  float hue = 0;        // degrees
  float vividness = 0;  // percent
  friend bool operator==(const HueVividness&, const HueVividness&) = default;
};

}  // namespace zorl::theme::accent_option

namespace zorl::theme::files {

// The id of one value of a choice option.
struct ChoiceId {
  std::string id;
  friend bool operator==(const ChoiceId&, const ChoiceId&) = default;
};

// The value of one option: Bool, Choice, Number (a range or a swatch position) or Custom
// (a custom accent). A NaN Number is unequal to itself.
using OptionValue = std::variant<bool, ChoiceId, float, accent_option::HueVividness>;
using OptionValues = std::map<std::string, OptionValue>;

// Language code -> text, sorted by code.
using TextMap = std::map<std::string, std::string>;

core::json::Value write_option_value(const OptionValue& value);

}  // namespace zorl::theme::files

namespace zorl::theme::accent_option {

// A swatch object with its own colour and the token colours and icon palette entries it
// lays over the theme when picked.
struct FullSwatch {
  std::string colour;
  files::JsonMap colors;
  files::JsonMap icon_palette;
  friend bool operator==(const FullSwatch&, const FullSwatch&) = default;
};

// "own", "product" or a colour text; a hue and vividness; or a full swatch.
using AccentSwatch = std::variant<std::string, HueVividness, FullSwatch>;

struct AccentCustom {
  std::optional<std::array<float, 2>> hue;
  std::optional<std::array<float, 2>> vividness;
  std::optional<std::array<float, 2>> lightness;
  std::optional<HueVividness> default_;
  friend bool operator==(const AccentCustom&, const AccentCustom&) = default;
};

using CustomSetting = std::variant<bool, AccentCustom>;

// A swatch position or a name.
using AccentDefault = std::variant<std::uint32_t, std::string>;

struct AccentRecipeSpec {
  std::optional<float> soft;
  std::optional<float> edge_lift;
  std::optional<std::string> on_accent;
  friend bool operator==(const AccentRecipeSpec&, const AccentRecipeSpec&) = default;
};

struct AccentFloors {
  std::optional<double> text;
  std::optional<double> mark;
  friend bool operator==(const AccentFloors&, const AccentFloors&) = default;
};

struct CustomLimits {
  float hue_low = 0, hue_high = 0;
  float vividness_low = 0, vividness_high = 0;
  float lightness_low = 0, lightness_high = 0;
  float default_hue = 0, default_vividness = 0;
  friend bool operator==(const CustomLimits&, const CustomLimits&) = default;
};

struct AccentSpec {
  std::optional<std::vector<AccentSwatch>> swatches;
  std::optional<CustomSetting> custom;
  std::optional<AccentDefault> default_;
  std::optional<std::vector<std::string>> reach;
  std::optional<AccentRecipeSpec> recipe;
  std::vector<std::string> pin;
  std::optional<AccentFloors> floors;

  // The first failed check, or none.
  std::optional<std::string> validate() const;
  // The given swatches, else the default ones. The operations below assume a spec that
  // passed `validate`.
  std::vector<AccentSwatch> swatch_list() const;
  std::optional<CustomLimits> custom_limits(bool dark) const;
  files::OptionValue default_value(bool dark) const;
  AccentReach reach_bits() const;
  AccentRecipe recipe_in_force() const;
  // The stored value made usable, and whether that replaced or changed it.
  std::pair<files::OptionValue, bool> normalize(const files::OptionValue& value, bool dark) const;

  friend bool operator==(const AccentSpec&, const AccentSpec&) = default;
};

std::vector<AccentSwatch> default_swatches();

// Reads the accent members of an options entry (other members are passed over); the
// message names the member at fault.
core::Result<AccentSpec> read_spec(const core::json::Value& entry);
// Writes the members of an accent record into `object`, which becomes an object.
void write_spec(core::json::Value& object, const AccentSpec& spec);

// ---- choosing the colour ----

// The product's own accent, opaque colours for dark and for light themes.
struct ProductAccent {
  Color on_dark;
  Color on_light;
  friend bool operator==(const ProductAccent&, const ProductAccent&) = default;
};

// The calling thread's product accent; none where it was never set.
std::optional<ProductAccent> product_accent();
void set_product_accent(std::optional<ProductAccent> accent);

struct AccentedTokens {
  Tokens tokens;
  std::optional<Color> colour;
  files::JsonMap icon_palette;
  AccentReach reach;
};

std::optional<Color> colour_of(const AccentSpec& spec, const files::OptionValue& value, const Tokens& tokens,
                               bool dark);
AccentedTokens choose(const AccentSpec& spec, const files::OptionValue& value, const Tokens& tokens, bool dark);
Color solve_product(const ProductAccent& accent, bool dark, Color background, float low, float high, double floor);

}  // namespace zorl::theme::accent_option
