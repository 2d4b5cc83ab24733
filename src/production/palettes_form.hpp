// JSON forms of the palette records; include only from the .cpp files that compile forms.
#pragma once

#include "base/base_form.hpp"
#include "production/palettes.hpp"
#include "zorl/core/json_form.hpp"

// Text without series or note still reads, because both are optional here; code, name and rgb have
// to be present.
template <>
struct zorl::core::json::Form<tavelo::production::PaletteThread> : Record<tavelo::production::PaletteThread> {
  using T = tavelo::production::PaletteThread;
  static constexpr std::string_view name = "PaletteThread";
  static constexpr auto fields = std::tuple{
      field("code", &T::code),
      field("name", &T::name),
      field("rgb", &T::rgb),
      field("series", &T::series).optional(),
      field("note", &T::note).optional(),
  };
};

// first_match has no field, so a palette read from JSON starts with the default 0 and its first
// thread can be matched. A machine chart sent through this form therefore does not keep its own
// starting row.
template <>
struct zorl::core::json::Form<tavelo::production::Palette> : Record<tavelo::production::Palette> {
  using T = tavelo::production::Palette;
  static constexpr std::string_view name = "Palette";
  static constexpr auto fields = std::tuple{
      field("name", &T::name),
      field("brand", &T::brand),
      field("threads", &T::threads),
      field("notes", &T::notes).optional(),
  };
};

// No field is optional: palette and code find the thread, name and rgb are what replaces its
// values.
template <>
struct zorl::core::json::Form<tavelo::production::PaletteFix> : Record<tavelo::production::PaletteFix> {
  using T = tavelo::production::PaletteFix;
  static constexpr std::string_view name = "PaletteFix";
  static constexpr auto fields = std::tuple{
      field("palette", &T::palette),
      field("code", &T::code),
      field("name", &T::name),
      field("rgb", &T::rgb),
  };
};
