// JSON forms of the saved style and fabric records; include only from the .cpp files that
// compile forms.
#pragma once

#include "design/params/params_form.hpp"
#include "production/presets.hpp"
#include "zorl/core/json_form.hpp"

// Members are tied to keys by the strings, so a member can be renamed freely, while a changed
// string no longer matches styles already saved. The nested parameters use the form from
// params_form.hpp.
template <>
struct zorl::core::json::Form<tavelo::production::SavedStyle> : Record<tavelo::production::SavedStyle> {
  using T = tavelo::production::SavedStyle;
  static constexpr std::string_view name = "SavedStyle";
  static constexpr auto fields = std::tuple{
      field("name", &T::name),
      field("style", &T::style),
      field("params", &T::params),
  };
};

template <>
struct zorl::core::json::Form<tavelo::production::FabricPreset> : Record<tavelo::production::FabricPreset> {
  using T = tavelo::production::FabricPreset;
  static constexpr std::string_view name = "FabricPreset";
  // No key is marked optional(), unlike some in the version-1 forms, so a new member here also
  // raises the question of records saved without it.
  static constexpr auto fields = std::tuple{
      field("name", &T::name),
      field("pull_comp", &T::pull_comp),
      field("density", &T::density),
      field("extra_underlay", &T::extra_underlay),
      field("topping", &T::topping),
      field("stabilizer", &T::stabilizer),
      field("notes", &T::notes),
  };
};
