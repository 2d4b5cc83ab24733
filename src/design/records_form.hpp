// JSON forms of the design's small records (threads, hoops, guides, roles, links,
// arrays, lettering). Include only from the .cpp files that compile forms and from other
// form headers; callers use records_json.hpp.
#pragma once

#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <tuple>

#include "design/lettering.hpp"
#include "design/records.hpp"
#include "design/records_json.hpp"
#include "base/base_form.hpp"
#include "geom/geom_form.hpp"
#include "zorl/core/json_form.hpp"

namespace tavelo::design::json_detail {

namespace json = zorl::core::json;

// The comparison is exact: a width of 1.0 leaves its key out, 0.9999 is still written.
inline bool is_one(const double& v) { return v == 1.0; }
// Negative zero equals 0.0 and is left out too.
inline bool is_zero(const double& v) { return v == 0.0; }

}  // namespace tavelo::design::json_detail

// ---- enumerations: names in value order ----

template <>
struct zorl::core::json::Form<tavelo::design::HoopShape> : Enum<tavelo::design::HoopShape> {
  // The position in the list is the enumerator's value, so Rect stays at 0, Round at 1 and Cap at
  // 2. A new shape needs its name in the matching place and a larger array size; raising the size
  // without adding a name still compiles and leaves an empty string at the end.
  static constexpr std::array<std::string_view, 3> names{"Rect", "Round", "Cap"};
};

template <>
struct zorl::core::json::Form<tavelo::design::RoleKind> : Enum<tavelo::design::RoleKind> {
  // The text is typed out here, not taken from the enumerators, so renaming an enumerator leaves
  // stored files alone while editing a string changes the file form.
  static constexpr std::array<std::string_view, 2> names{"CutLine", "Reference"};
};

template <>
struct zorl::core::json::Form<tavelo::design::ManualCmd> : Enum<tavelo::design::ManualCmd> {
  static constexpr std::array<std::string_view, 4> names{"Stitch", "Jump", "Trim", "Stop"};
};

template <>
struct zorl::core::json::Form<tavelo::design::OffsetCorners> : Enum<tavelo::design::OffsetCorners> {
  // These spellings also have to agree with the text in hashed link keys, so changing one is more
  // than a change of file form. The same holds for the sides and ends below.
  static constexpr std::array<std::string_view, 3> names{"Round", "Mitre", "Bevel"};
};

template <>
struct zorl::core::json::Form<tavelo::design::OffsetSides> : Enum<tavelo::design::OffsetSides> {
  static constexpr std::array<std::string_view, 2> names{"Both", "One"};
};

template <>
struct zorl::core::json::Form<tavelo::design::OffsetEnds> : Enum<tavelo::design::OffsetEnds> {
  // "Round" also names a hoop shape and a corner style; each type has its own list, so the shared
  // word does not clash.
  static constexpr std::array<std::string_view, 2> names{"Round", "Flat"};
};

template <>
struct zorl::core::json::Form<tavelo::design::Spacing> : Enum<tavelo::design::Spacing> {
  // ArrayLayout holds two of these, across and then down, so one layout can mix both names.
  static constexpr std::array<std::string_view, 2> names{"Gap", "Pitch"};
};

template <>
struct zorl::core::json::Form<tavelo::design::ArrayOrder> : Enum<tavelo::design::ArrayOrder> {
  static constexpr std::array<std::string_view, 2> names{"Stages", "Copies"};
};

template <>
struct zorl::core::json::Form<tavelo::design::Align> : Enum<tavelo::design::Align> {
  // Align is declared in lettering.hpp; a change to its order there has to be matched here.
  static constexpr std::array<std::string_view, 3> names{"Left", "Center", "Right"};
};

// ---- design-level records ----

template <>
struct zorl::core::json::Form<tavelo::design::Thread> : Record<tavelo::design::Thread> {
  using T = tavelo::design::Thread;
  static constexpr std::string_view name = "Thread";
  // Each entry ties a JSON key to a member pointer, so a member can be renamed while its key stays
  // the same. The optional entries are those where the record's default already means nothing set:
  // empty code and brand, needle 0.
  static constexpr auto fields = std::tuple{
      field("name", &T::name),
      field("rgb", &T::rgb),
      field("code", &T::code).optional(),
      field("brand", &T::brand).optional(),
      field("needle", &T::needle).optional(),
  };
};

template <>
struct zorl::core::json::Form<tavelo::design::Hoop> : Record<tavelo::design::Hoop> {
  using T = tavelo::design::Hoop;
  static constexpr std::string_view name = "Hoop";
  static constexpr auto fields = std::tuple{
      field("name", &T::name),
      field("width", &T::width),
      field("height", &T::height),
      field("shape", &T::shape).optional(),
  };
};

template <>
struct zorl::core::json::Form<tavelo::design::Backdrop>
    : Record<tavelo::design::Backdrop> {
  using T = tavelo::design::Backdrop;
  static constexpr std::string_view name = "Backdrop";
  // A share measured as exactly 1.0 is left out as well, which loses nothing because the member
  // starts at 1.0. The stored number is not corrected here; sewn_share_of deals with zero,
  // negative or non-finite shares when the value is used.
  static constexpr auto fields = std::tuple{
      field("path", &T::path),         field("center", &T::center), field("width_mm", &T::width_mm),
      field("opacity", &T::opacity),   field("visible", &T::visible),
      // Written only once a digitize has measured it, so files of artwork never digitized
      // keep their form; older readers skip the key and still lay the image as it was.
      field("sewn_share", &T::sewn_share).omit_if([](const double& v) { return v == 1.0; }),
  };
};

template <>
struct zorl::core::json::Form<tavelo::design::Production>
    : Record<tavelo::design::Production> {
  using T = tavelo::design::Production;
  static constexpr std::string_view name = "Production";
  // Every entry is optional, since a worksheet may have nothing filled in; zero and the empty
  // string stand for that.
  static constexpr auto fields = std::tuple{
      field("revision", &T::revision).optional(),     field("notes", &T::notes).optional(),
      field("fabric", &T::fabric).optional(),         field("stabilizer", &T::stabilizer).optional(),
      field("customer", &T::customer).optional(),     field("thread_weight", &T::thread_weight).optional(),
  };
};

template <>
struct zorl::core::json::Form<tavelo::design::Guide> : Record<tavelo::design::Guide> {
  using T = tavelo::design::Guide;
  static constexpr std::string_view name = "Guide";
  static constexpr auto fields = std::tuple{field("down", &T::down), field("at", &T::at)};
};

template <>
struct zorl::core::json::Form<tavelo::design::StageGroup>
    : Record<tavelo::design::StageGroup> {
  using T = tavelo::design::StageGroup;
  static constexpr std::string_view name = "StageGroup";
  // Members are kept as ids, not as objects, so a change to object ids has to be carried into this
  // list too.
  static constexpr auto fields = std::tuple{field("id", &T::id), field("members", &T::members)};
};

// ---- records inside objects ----

template <>
struct zorl::core::json::Form<tavelo::design::Role> : Record<tavelo::design::Role> {
  using T = tavelo::design::Role;
  static constexpr std::string_view name = "Role";
  // A role with both flags off is written with its kind alone. That is lossless because both
  // members default to false.
  static constexpr auto fields = std::tuple{
      field("kind", &T::kind),
      field("hidden", &T::hidden).omit_false(),
      field("unlocked", &T::unlocked).omit_false(),
  };
};

template <>
struct zorl::core::json::Form<tavelo::design::ManualStitch>
    : Record<tavelo::design::ManualStitch> {
  using T = tavelo::design::ManualStitch;
  static constexpr std::string_view name = "ManualStitch";
  // The command has no optional or omit marker, so even a plain stitch spells out "Stitch".
  static constexpr auto fields = std::tuple{field("p", &T::p), field("cmd", &T::cmd)};
};

template <>
struct zorl::core::json::Form<tavelo::design::OffsetLink>
    : Record<tavelo::design::OffsetLink> {
  using T = tavelo::design::OffsetLink;
  static constexpr std::string_view name = "OffsetLink";
  // Only the source and the signed distance are required. The other members default to Round
  // corners, a mitre limit of 4, holes on, Both sides and Round ends, so changing a default in the
  // struct can change what a link without that key means.
  static constexpr auto fields = std::tuple{
      field("source", &T::source),
      field("distance", &T::distance),
      field("corners", &T::corners).optional(),
      field("mitre_limit", &T::mitre_limit).optional(),
      field("holes", &T::holes).optional(),
      field("sides", &T::sides).optional(),
      field("ends", &T::ends).optional(),
  };
};

// ---- arrays ----

template <>
struct zorl::core::json::Form<tavelo::design::ArrayLayout>
    : Record<tavelo::design::ArrayLayout> {
  using T = tavelo::design::ArrayLayout;
  static constexpr std::string_view name = "ArrayLayout";
  // Grid and circle settings are both stored whichever kind the array is, so a circle still
  // carries its columns and rows.
  static constexpr auto fields = std::tuple{
      field("circle", &T::circle), field("columns", &T::columns), field("rows", &T::rows),
      field("count", &T::count),   field("spacing", &T::spacing), field("across", &T::across),
      field("down", &T::down),     field("radius", &T::radius),   field("angle", &T::angle),
      field("centred", &T::centred),
  };
};

template <>
struct zorl::core::json::Form<tavelo::design::ArrayRec>
    : Record<tavelo::design::ArrayRec> {
  using T = tavelo::design::ArrayRec;
  static constexpr std::string_view name = "ArrayRec";
  // Offsets are whole tenths of a millimetre: (125, -40) is 12.5 mm to the right and 4 mm up. The
  // numbers in skipped are positions in offsets, so removing or reordering an offset means
  // renumbering skipped as well.
  static constexpr auto fields = std::tuple{
      field("id", &T::id),
      field("members", &T::members),
      field("layout", &T::layout),
      field("offsets", &T::offsets),
      field("skipped", &T::skipped).omit_empty(),
      field("order", &T::order).optional(),
  };
};

// ---- lettering ----

template <>
struct zorl::core::json::Form<tavelo::design::ArcBaseline>
    : Record<tavelo::design::ArcBaseline> {
  using T = tavelo::design::ArcBaseline;
  static constexpr std::string_view name = "ArcBaseline";
  static constexpr auto fields = std::tuple{field("radius", &T::radius), field("inside", &T::inside)};
};

template <>
struct zorl::core::json::Form<tavelo::design::Baseline> : Variant<tavelo::design::Baseline> {
  // Names follow the order of the variant's alternatives, so reordering Baseline in lettering.hpp
  // means reordering this list.
  static constexpr std::array<std::string_view, 2> names{"Straight", "Arc"};
};

template <>
struct zorl::core::json::Form<tavelo::design::GlyphAdjust>
    : Record<tavelo::design::GlyphAdjust> {
  using T = tavelo::design::GlyphAdjust;
  static constexpr std::string_view name = "GlyphAdjust";
  // A glyph with width 1 and kern 0 gets neither key, and an unset pull is left out too. The index
  // and the dx, dy shift are required even when the shift is zero.
  static constexpr auto fields = std::tuple{
      field("index", &T::index),
      field("dx", &T::dx),
      field("dy", &T::dy),
      field("scale", &T::scale).optional(),
      field("rotate", &T::rotate).optional(),
      field("width", &T::width).omit_if(tavelo::design::json_detail::is_one),
      field("kern", &T::kern).omit_if(tavelo::design::json_detail::is_zero),
      field("pull", &T::pull).omit_none(),
  };
};

// Reading also refuses a "font" that could be neither a name nor a path.
template <>
struct zorl::core::json::Form<tavelo::design::Lettering>
    : Record<tavelo::design::Lettering> {
  using T = tavelo::design::Lettering;
  static constexpr std::string_view name = "Lettering";
  // The forms of Align, Baseline and GlyphAdjust stand above this one because an explicit
  // specialisation must be declared before the first use that would instantiate it.
  static constexpr auto fields = std::tuple{
      field("text", &T::text),
      field("origin", &T::origin),
      field("height", &T::height),
      field("letter_spacing", &T::letter_spacing),
      field("line_spacing", &T::line_spacing).optional(),
      field("rotation", &T::rotation),
      field("font", &T::font).optional(),
      field("align", &T::align).optional(),
      field("baseline", &T::baseline).optional(),
      field("kerning", &T::kerning).optional(),
      field("glyphs", &T::glyphs).omit_empty(),
  };
  // Declared under the form's own name, so a call through Form<Lettering> finds this one ahead of
  // any inherited read. The field list alone therefore does not decide which letterings are
  // accepted.
  static Status read(Reader& in, T& out);
  // Takes the lettering as const and answers with a Status, so it can refuse a value but not
  // repair it.
  static Status storable(const T& v);
};

