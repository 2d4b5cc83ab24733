// JSON forms of the design and every record it holds: the body of design files and
// recovery copies. Include only from the .cpp files that compile forms (design_json.cpp,
// the version-1 forms): it brings in the whole JSON library. Callers use design_json.hpp,
// which also says how design files are read.
#pragma once

#include <array>
#include <string_view>
#include <tuple>

#include "design/design.hpp"
#include "design/design_json.hpp"
#include "design/paths/node_path_form.hpp"
#include "design/params/params_form.hpp"
#include "design/records_form.hpp"
#include "base/base_form.hpp"
#include "geom/geom_form.hpp"
#include "design/paths/parametric_form.hpp"
#include "zorl/core/json_form.hpp"

// ---- shapes ----

template <>
struct zorl::core::json::Form<tavelo::design::Path>
    : Record<tavelo::design::Path> {
  using T = tavelo::design::Path;
  static constexpr std::string_view name = "Path";
  static constexpr auto fields = std::tuple{field("nodes", &T::nodes), field("closed", &T::closed)};
};

template <>
struct zorl::core::json::Form<tavelo::design::Area>
    : Record<tavelo::design::Area> {
  using T = tavelo::design::Area;
  static constexpr std::string_view name = "Area";
  static constexpr auto fields = std::tuple{field("rings", &T::rings)};
};

template <>
struct zorl::core::json::Form<tavelo::design::Column>
    : Record<tavelo::design::Column> {
  using T = tavelo::design::Column;
  static constexpr std::string_view name = "Column";
  static constexpr auto fields = std::tuple{
      field("left", &T::left),
      field("right", &T::right),
      field("rungs", &T::rungs).omit_empty(),
  };
};

// "Text" carries the lettering object directly, with no wrapper of its own.
template <>
struct zorl::core::json::Form<tavelo::design::Text> {
  static void write(Value& out, const tavelo::design::Text& v);
  static void stream(Writer& w, const tavelo::design::Text& v);
  static Status read(Reader& in, tavelo::design::Text& out);
  static Status storable(const tavelo::design::Text& v);
};

template <>
struct zorl::core::json::Form<tavelo::design::Stitches>
    : Record<tavelo::design::Stitches> {
  using T = tavelo::design::Stitches;
  static constexpr std::string_view name = "Stitches";
  static constexpr auto fields = std::tuple{field("pts", &T::pts)};
};

// A one-key object naming the variant; every variant has content, so a bare name fails.
template <>
struct zorl::core::json::Form<tavelo::design::Shape> {
  static constexpr std::array<std::string_view, 5> names{"Path", "Area", "Column", "Text", "Stitches"};
  static void write(Value& out, const tavelo::design::Shape& v);
  static void stream(Writer& w, const tavelo::design::Shape& v);
  static Status read(Reader& in, tavelo::design::Shape& out);
  static Status storable(const tavelo::design::Shape& v);
};

// ---- objects and the design ----

template <>
struct zorl::core::json::Form<tavelo::design::EmbObject>
    : Record<tavelo::design::EmbObject> {
  using T = tavelo::design::EmbObject;
  static constexpr std::string_view name = "EmbObject";
  // The run-time fields (link key, caches) are not listed: never written, never read.
  static constexpr auto fields = std::tuple{
      field("id", &T::id),
      field("name", &T::name),
      field("shape", &T::shape),
      field("style", &T::style),
      field("params", &T::params),
      field("color", &T::color),
      field("visible", &T::visible).optional(),
      field("seq", &T::seq).optional(),
      field("group", &T::group).omit_none(),
      field("spec", &T::spec).omit_none(),
      field("guide", &T::guide).omit_none(),
      field("manual", &T::manual).omit_none(),
      field("link", &T::link).omit_none(),
      field("role", &T::role).omit_none(),
      field("stop_note", &T::stop_note).omit_none(),
  };
};

// "backdrop" is always written, null when there is none. Reading also refuses ids
// that would leave the design no id for its next object.
template <>
struct zorl::core::json::Form<tavelo::design::Design>
    : Record<tavelo::design::Design> {
  using T = tavelo::design::Design;
  static constexpr std::string_view name = "Design";
  static constexpr auto fields = std::tuple{
      field("name", &T::name),
      field("objects", &T::objects),
      field("threads", &T::threads),
      field("hoop", &T::hoop),
      field("backdrop", &T::backdrop).optional(),
      field("fabric", &T::fabric).optional(),
      field("info", &T::info).optional(),
      field("sewing", &T::sewing).optional(),
      field("next_id", &T::next_id),
      field("guides", &T::guides).omit_empty(),
      field("guides_locked", &T::guides_locked).omit_false(),
      field("arrays", &T::arrays).omit_empty(),
      field("stage_groups", &T::stage_groups).omit_empty(),
  };
  // What a missing optional key reads as: the fields' initial values, not the new
  // design (whose threads and hoop are required keys anyway).
  static T defaults() { return T{}; }
  static Status read(Reader& in, T& out);
  static Status storable(const T& v);
};
