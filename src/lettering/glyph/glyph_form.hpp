// JSON forms of the letter records: a piece shape is {"Satin": {...}}, {"Run": {...}} or
// {"Fill": {...}}, points are {"x", "y"}. Include only from the .cpp files that compile
// forms and from other form headers; callers use glyph_json.hpp.
#pragma once

#include <array>
#include <string_view>
#include <tuple>

#include "design/paths/node_path_form.hpp"
#include "design/params/params_form.hpp"
#include "design/records_form.hpp"
#include "geom/geom_form.hpp"
#include "lettering/glyph/glyph.hpp"
#include "lettering/glyph/glyph_json.hpp"
#include "zorl/core/json_form.hpp"

// The forms go from the inside out: shapes, their variant, the piece, the glyph. C++ needs each
// specialization declared before anything instantiates it, so keep this order.
template <>
struct zorl::core::json::Form<tavelo::lettering::PieceShape::Satin> : Record<tavelo::lettering::PieceShape::Satin> {
  using S = tavelo::lettering::PieceShape::Satin;
  // Only the rungs are marked optional; the two rails alone already give the column its outline.
  static constexpr auto fields =
      std::tuple{field("left", &S::left), field("right", &S::right), field("rungs", &S::rungs).optional()};
};

template <>
struct zorl::core::json::Form<tavelo::lettering::PieceShape::Run> : Record<tavelo::lettering::PieceShape::Run> {
  // The quoted strings are the JSON keys, separate from the member names: renaming a member leaves
  // the stored form alone, changing a string does not.
  static constexpr auto fields = std::tuple{field("pts", &tavelo::lettering::PieceShape::Run::pts)};
};

template <>
struct zorl::core::json::Form<tavelo::lettering::PieceShape::Fill> : Record<tavelo::lettering::PieceShape::Fill> {
  // Boundaries and holes share one list, with no mark to tell them apart.
  static constexpr auto fields = std::tuple{field("rings", &tavelo::lettering::PieceShape::Fill::rings)};
};

template <>
struct zorl::core::json::Form<decltype(tavelo::lettering::PieceShape::value)>
    : Variant<decltype(tavelo::lettering::PieceShape::value)> {
  // Names pair with the variant's alternatives by position, so index 1 is "Run". Reorder or extend
  // both together, or shapes go under the wrong name.
  static constexpr std::array<std::string_view, 3> names{"Satin", "Run", "Fill"};
};

// A shape is stored as its variant alone.
template <>
struct zorl::core::json::Form<tavelo::lettering::PieceShape>
    : StoredAs<tavelo::lettering::PieceShape, decltype(tavelo::lettering::PieceShape::value)> {
  using V = decltype(tavelo::lettering::PieceShape::value);
  static V stored(const tavelo::lettering::PieceShape& s) { return s.value; }
  // Taken by value and moved on, so the point lists need no second copy here.
  static tavelo::lettering::PieceShape restored(V v) { return {std::move(v)}; }
};

template <>
struct zorl::core::json::Form<tavelo::lettering::GlyphPiece> : Record<tavelo::lettering::GlyphPiece> {
  using P = tavelo::lettering::GlyphPiece;
  // Style is stored beside the shape, not derived from it, and nothing here checks that the two
  // agree.
  static constexpr auto fields =
      std::tuple{field("shape", &P::shape), field("style", &P::style), field("params", &P::params)};
};

template <>
struct zorl::core::json::Form<tavelo::lettering::Glyph> : Record<tavelo::lettering::Glyph> {
  using G = tavelo::lettering::Glyph;
  // A stitched letter, for example, has "stitches" but neither "pieces" nor "nodes".
  static constexpr auto fields =
      std::tuple{field("outline", &G::outline),           field("stitches", &G::stitches).omit_none(),
                 field("pieces", &G::pieces).omit_none(), field("nodes", &G::nodes).omit_none(),
                 field("index", &G::index),               field("at", &G::at),
                 field("dir", &G::dir),                   field("ch", &G::ch)};
};
