// The laid-out letters of a text object as stitch generation reads them: outline
// rings, the pieces of a vector stitch-font letter, or a stitched letter's stitches.
#pragma once

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "design/paths/node_path.hpp"
#include "design/params/params.hpp"
#include "design/records.hpp"
#include "geom/geom.hpp"

namespace tavelo::lettering {

using geom::Pt;

// The geometry of one piece of a vector stitch-font letter.
struct PieceShape {
  // A satin column between two rails; each rung line is a polyline crossing both.
  struct Satin {
    std::vector<Pt> left;
    std::vector<Pt> right;
    std::vector<std::vector<Pt>> rungs;

    friend bool operator==(const Satin&, const Satin&) = default;
  };
  // A running-stitch path.
  struct Run {
    std::vector<Pt> pts;

    friend bool operator==(const Run&, const Run&) = default;
  };
  // A filled area: outer boundaries and holes.
  struct Fill {
    geom::Rings rings;

    friend bool operator==(const Fill&, const Fill&) = default;
  };

  std::variant<Satin, Run, Fill> value;

  friend bool operator==(const PieceShape&, const PieceShape&) = default;
};

// One piece of a vector letter, sewn with its own style and parameters.
struct GlyphPiece {
  PieceShape shape;
  design::params::Style style = design::params::Style::Satin;
  design::params::Params params;

  friend bool operator==(const GlyphPiece&, const GlyphPiece&) = default;
};

// One finished letter in design millimetres. At most one of `stitches`, `pieces` and
// `nodes` is present: a stitched letter, a vector letter, an outline-font letter.
struct Glyph {
  geom::Rings outline;
  std::optional<std::vector<design::ManualStitch>> stitches;
  std::optional<std::vector<GlyphPiece>> pieces;
  std::optional<std::vector<std::vector<design::geometry::Node>>> nodes;
  std::uint64_t index = 0;  // the character's position in the text, matched by the letter adjustments
  Pt at;                    // the letter's anchor on the baseline
  Pt dir;                   // unit direction of the baseline there; (0, 0) when it cannot be formed
  char32_t ch = 0;

  friend bool operator==(const Glyph&, const Glyph&) = default;
};

}  // namespace tavelo::lettering
