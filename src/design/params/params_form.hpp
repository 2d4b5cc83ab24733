// JSON forms of the stitch parameters, sequence and sewing settings. Include only from
// the .cpp files that compile forms and from other form headers: it brings in the whole
// JSON library. Callers use params_json.hpp.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <tuple>

#include "design/params/params.hpp"
#include "design/params/params_json.hpp"
#include "base/base_form.hpp"
#include "geom/geom_form.hpp"
#include "zorl/core/json_form.hpp"

namespace tavelo::design::params::json_detail {

namespace json = zorl::core::json;

// "Not 0" is numeric: -0.0 is left out, a NaN is written.
constexpr bool is_zero(const double& v) { return v == 0.0; }
// rev is held as a std::uint8_t, so it gets its own test beside is_zero for doubles; the Params
// form hands it to omit_if, and a rev of 0 leaves no key behind.
constexpr bool is_zero_u8(const std::uint8_t& v) { return v == 0; }
// Off is the one state of small_text that the Params form leaves out; Auto and On are both written
// by name.
constexpr bool is_off(const SmallText& v) { return v == SmallText::Off; }

}  // namespace tavelo::design::params::json_detail

// ---- enumerations: names in value order ----

template <>
struct zorl::core::json::Form<tavelo::design::params::Style> : Enum<tavelo::design::params::Style> {
  // A name's position stands for the value, so Run comes first and Applique eleventh. A name put
  // in the middle shifts the ones after it and must go in at the same place in the enum. Too many
  // names fail to compile, but too few would compile and leave empty strings at the end of the
  // array, so the count and the list have to change together.
  static constexpr std::array<std::string_view, 11> names{"Run",     "Bean",   "Zigzag", "Satin",   "Tatami",  "SatinFill",
                                                          "Contour", "Guided", "Motif",  "Stipple", "Applique"};
};

// Zigzag is also a Style, a MotifKind and a Tack. Each enumeration has its own Form and its own
// table, so the same word can stand at a different position in each without a clash.
template <>
struct zorl::core::json::Form<tavelo::design::params::UnderlayKind> : Enum<tavelo::design::params::UnderlayKind> {
  static constexpr std::array<std::string_view, 4> names{"Center", "Edge", "Zigzag", "Fill"};
};

// These are the corner shapes of the stitch parameters; the Corner of NodeKind in the path code is
// an unrelated value with no entry here.
template <>
struct zorl::core::json::Form<tavelo::design::params::Corner> : Enum<tavelo::design::params::Corner> {
  static constexpr std::array<std::string_view, 2> names{"Blunt", "Miter"};
};

// The names are the stored text, so renaming one makes files written with the old word unreadable,
// while reordering them without the enum changes what the old words mean.
template <>
struct zorl::core::json::Form<tavelo::design::params::MotifKind> : Enum<tavelo::design::params::MotifKind> {
  static constexpr std::array<std::string_view, 4> names{"Wave", "Zigzag", "Diamond", "Scallop"};
};

template <>
struct zorl::core::json::Form<tavelo::design::params::SmallText> : Enum<tavelo::design::params::SmallText> {
  // Inside a Params record the word Off does not appear on writing, because is_off drops the key;
  // it still needs its place in the table for reading and so that Auto and On keep their
  // positions.
  static constexpr std::array<std::string_view, 3> names{"Off", "Auto", "On"};
};

template <>
struct zorl::core::json::Form<tavelo::design::params::Tack> : Enum<tavelo::design::params::Tack> {
  // Used by the tack key of the Applique record, so that a file holds for example "tack":
  // "Zigzag".
  static constexpr std::array<std::string_view, 3> names{"Run", "Zigzag", "Double"};
};

template <>
struct zorl::core::json::Form<tavelo::design::params::MerrowLook> : Enum<tavelo::design::params::MerrowLook> {
  static constexpr std::array<std::string_view, 2> names{"Rope", "Wrap"};
};

template <>
struct zorl::core::json::Form<tavelo::design::params::Tie> : Enum<tavelo::design::params::Tie> {
  // Unlike the Off of SmallText, this Off has no omit rule: tie_in and tie_off in the Seq form are
  // only marked optional for reading.
  static constexpr std::array<std::string_view, 3> names{"Off", "Small", "Lock"};
};

template <>
struct zorl::core::json::Form<tavelo::design::params::Trim> : Enum<tavelo::design::params::Trim> {
  // Auto is first here and in Travel, but second in SmallText; the position follows each enum and
  // not a shared convention.
  static constexpr std::array<std::string_view, 3> names{"Auto", "Always", "Never"};
};

template <>
struct zorl::core::json::Form<tavelo::design::params::Travel> : Enum<tavelo::design::params::Travel> {
  static constexpr std::array<std::string_view, 2> names{"Auto", "Jump"};
};

// ---- records whose keys are all required ----

template <>
struct zorl::core::json::Form<tavelo::design::params::UnderlayLayer>
    : Record<tavelo::design::params::UnderlayLayer> {
  using T = tavelo::design::params::UnderlayLayer;
  // The three records with required keys carry a name; the records below, whose keys have
  // defaults, do without one.
  static constexpr std::string_view name = "UnderlayLayer";
  // No field is marked optional, so a layer must give all five keys. A layer of just {"kind":
  // "Edge", "inset": 0.4} is refused, since spacing, angle and stitch_len are missing. A new key
  // added here without optional() would make layers stored earlier unreadable.
  static constexpr auto fields = std::tuple{
      field("kind", &T::kind),   field("inset", &T::inset),           field("spacing", &T::spacing),
      field("angle", &T::angle), field("stitch_len", &T::stitch_len),
  };
};

template <>
struct zorl::core::json::Form<tavelo::design::params::WidthStop>
    : Record<tavelo::design::params::WidthStop> {
  using T = tavelo::design::params::WidthStop;
  static constexpr std::string_view name = "WidthStop";
  // A stop needs both numbers: neither a position without a width nor a width without a position
  // is accepted. Params writes its list of stops only when the list is not empty.
  static constexpr auto fields = std::tuple{field("at", &T::at), field("width", &T::width)};
};

template <>
struct zorl::core::json::Form<tavelo::design::params::Gradient>
    : Record<tavelo::design::params::Gradient> {
  using T = tavelo::design::params::Gradient;
  static constexpr std::string_view name = "Gradient";
  // Both ends are required, so a gradient cannot be stored half given.
  static constexpr auto fields = std::tuple{field("from", &T::from), field("to", &T::to)};
};

// ---- records whose keys all have defaults ----

// A table row is the two-number array [width, spacing], not an object.
template <>
struct zorl::core::json::Form<tavelo::design::params::SpacingRow> {
  using T = tavelo::design::params::SpacingRow;
  // The order in the array is the only thing that tells the two numbers apart: a row with width
  // 1.5 and spacing 0.4 becomes [1.5, 0.4]. Changing the order here means changing it in read as
  // well, and it would turn the numbers round in files already stored.
  static void write(Value& out, const T& v) { Form<std::pair<double, double>>::write(out, {v.width, v.spacing}); }
  // An empty Status is success, so a row by itself never refuses to be stored.
  static Status storable(const T&) { return {}; }
  static Status read(Reader& in, T& out) {
    std::pair<double, double> p;
    // The pair is read into a local first, so a row that fails to parse leaves out as it was and
    // passes the error on unchanged.
    if (auto st = Form<std::pair<double, double>>::read(in, p); !st) return st;
    // The braces fill SpacingRow by position, which relies on width being declared before spacing
    // in the struct.
    out = {p.first, p.second};
    return {};
  }
};

// The form of a row has to stand above this one, because an explicit specialization must be
// declared before its first use. A table then reads as nested arrays, for example "table": [[1,
// 0.4], [3, 0.5]].
template <>
struct zorl::core::json::Form<tavelo::design::params::AutoSpacing> : Record<tavelo::design::params::AutoSpacing> {
  using T = tavelo::design::params::AutoSpacing;
  static constexpr auto fields = std::tuple{field("table", &T::table).optional(), field("offset", &T::offset).optional()};
};

template <>
struct zorl::core::json::Form<tavelo::design::params::FollowCurves> : Record<tavelo::design::params::FollowCurves> {
  using T = tavelo::design::params::FollowCurves;
  static constexpr auto fields =
      std::tuple{field("tolerance", &T::tolerance).optional(), field("shortest", &T::shortest).optional()};
};

// Applique is both a Style name and this record of settings. The Params form marks its applique
// key only as optional, with no omit rule, so the record is not tied to the style being Applique.
template <>
struct zorl::core::json::Form<tavelo::design::params::Applique> : Record<tavelo::design::params::Applique> {
  using T = tavelo::design::params::Applique;
  static constexpr auto fields = std::tuple{
      field("precut", &T::precut).optional(),
      field("placement", &T::placement).optional(),
      field("tack", &T::tack).optional(),
      field("tack_inset", &T::tack_inset).optional(),
      field("tack_width", &T::tack_width).optional(),
      field("cut_offset", &T::cut_offset).optional(),
      field("cover", &T::cover).optional(),
      field("cover_width", &T::cover_width).optional(),
      field("frame_out", &T::frame_out).optional(),
      field("frame_out_mm", &T::frame_out_mm).optional(),
  };
};

// An absent Merrow is left out of Params altogether by omit_none, whereas a present one may give
// only some of its keys, such as {"look": "Wrap"}, and takes defaults for the rest.
template <>
struct zorl::core::json::Form<tavelo::design::params::Merrow> : Record<tavelo::design::params::Merrow> {
  using T = tavelo::design::params::Merrow;
  static constexpr auto fields = std::tuple{
      field("look", &T::look).optional(),
      field("lean", &T::lean).optional(),
      field("padding", &T::padding).optional(),
      field("overhang", &T::overhang).optional(),
  };
};

template <>
struct zorl::core::json::Form<tavelo::design::params::Seq> : Record<tavelo::design::params::Seq> {
  using T = tavelo::design::params::Seq;
  // entry and exit are written as null when absent, never left out.
  static constexpr auto fields = std::tuple{
      field("tie_in", &T::tie_in).optional(),   field("tie_off", &T::tie_off).optional(),
      field("trim", &T::trim).optional(),       field("travel", &T::travel).optional(),
      field("stop_after", &T::stop_after).optional(), field("entry", &T::entry).optional(),
      field("exit", &T::exit).optional(),       field("locked", &T::locked).optional(),
      field("branch", &T::branch).optional(),
  };
};

// Neither Sewing nor Seq is a key of Params. Each is a root of its own in params_json.hpp and is
// read and written separately from the stitch parameters.
template <>
struct zorl::core::json::Form<tavelo::design::params::Sewing> : Record<tavelo::design::params::Sewing> {
  using T = tavelo::design::params::Sewing;
  static constexpr auto fields = std::tuple{
      field("trim_len", &T::trim_len).optional(),
      field("max_move", &T::max_move).optional(),
      field("ties", &T::ties).optional(),
      field("hidden_travel", &T::hidden_travel).optional(),
      field("sew_gap", &T::sew_gap).optional(),
      field("return_to_start", &T::return_to_start).optional(),
  };
};

// ---- the parameter record ----

// Every key is optional on reading and a missing one takes its base value (Params{}), never
// a style's default. Keys left out on writing hold their empty or zero value.
template <>
struct zorl::core::json::Form<tavelo::design::params::Params> : Record<tavelo::design::params::Params> {
  using T = tavelo::design::params::Params;
  // A key dropped on writing comes back as its base value, so each omit rule must drop exactly the
  // value that Params{} holds. If the base of push_start became 0.2, a stored 0 would be left out
  // and read back as 0.2. A key marked only optional() does not depend on this, and its base value
  // can change without altering records that carry the key.
  static constexpr auto fields = std::tuple{
      field("stitch_len", &T::stitch_len).optional(),
      field("repeats", &T::repeats).optional(),
      field("bean", &T::bean).optional(),
      field("width", &T::width).optional(),
      field("width_end", &T::width_end).optional(),
      field("spacing", &T::spacing).optional(),
      field("pull_comp", &T::pull_comp).optional(),
      field("pull_pct", &T::pull_pct).optional(),
      field("max_len", &T::max_len).optional(),
      field("min_len", &T::min_len).optional(),
      field("short_stitch", &T::short_stitch).optional(),
      field("corner", &T::corner).optional(),
      field("angle", &T::angle).optional(),
      field("row_shift", &T::row_shift).omit_if(tavelo::design::params::json_detail::is_zero),
      field("overlap", &T::overlap).optional(),
      field("gradient", &T::gradient).optional(),
      field("blend", &T::blend).optional(),
      field("motif", &T::motif).optional(),
      field("motif_scale", &T::motif_scale).optional(),
      field("seed", &T::seed).optional(),
      field("foam", &T::foam).optional(),
      field("applique", &T::applique).optional(),
      field("underlay", &T::underlay).optional(),
      field("follow", &T::follow).omit_none(),
      field("merrow", &T::merrow).omit_none(),
      field("rev", &T::rev).omit_if(tavelo::design::params::json_detail::is_zero_u8),
      field("width_stops", &T::width_stops).omit_empty(),
      field("width_straight", &T::width_straight).omit_false(),
      field("auto_spacing", &T::auto_spacing).omit_none(),
      field("angle_lines", &T::angle_lines).omit_empty(),
      field("omit_last", &T::omit_last).omit_false(),
      field("small_text", &T::small_text).omit_if(tavelo::design::params::json_detail::is_off),
      field("push_start", &T::push_start).omit_if(tavelo::design::params::json_detail::is_zero),
      field("push_end", &T::push_end).omit_if(tavelo::design::params::json_detail::is_zero),
  };
  // Counts the keys in the tuple, so that one lost or added by accident stops the build. A new key
  // means raising this number, and choosing between optional() and an omit rule according to its
  // base value.
  static_assert(std::tuple_size_v<decltype(fields)> == 34);
};
