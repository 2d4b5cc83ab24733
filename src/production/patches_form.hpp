// JSON form of the patch template record; include only from the .cpp files that compile
// forms.
#pragma once

#include "design/params/params_form.hpp"
#include "design/paths/parametric_form.hpp"
#include "production/patches.hpp"
#include "zorl/core/json_form.hpp"

template <>
struct zorl::core::json::Form<tavelo::production::PatchTemplate> : Record<tavelo::production::PatchTemplate> {
  using T = tavelo::production::PatchTemplate;
  static constexpr std::string_view name = "PatchTemplate";
  // A radius of 0 and an absent merrow are not written, so a sharp-cornered plain template is
  // stored without these two keys.
  static constexpr auto fields = std::tuple{
      field("name", &T::name),
      field("spec", &T::spec),
      field("width", &T::width),
      field("height", &T::height),
      field("border", &T::border),
      field("precut", &T::precut),
      field("corner_radius", &T::corner_radius).omit_if([](const double& r) { return r == 0.0; }),
      field("merrow", &T::merrow).omit_none(),
  };
  // The member initialisers hold what the two omitted keys mean, radius 0 and no merrow; a change
  // to either must keep the omission rules in step.
  static T defaults() { return T{}; }
};
