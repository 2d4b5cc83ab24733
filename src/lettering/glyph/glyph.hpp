// The laid-out letters of a text object as stitch generation reads them: outline
// rings, the pieces of a vector stitch-font letter, or a stitched letter's stitches.
#pragma once

#include <cstdint>
#include <optional>
#include <type_traits>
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

  // Every point of the piece in one list: a satin's left rail then its right rail
  // (rungs left out), a run's points, a fill's rings one after another.
  std::vector<Pt> points() const;
  // The piece as rings: a satin's left rail joined to its right rail reversed, nothing
  // for a run, a copy of a fill's rings.
  geom::Rings outline() const;
  // A piece with every point (rails, rungs, run points, ring points) replaced by f of
  // it, in place and order; style and parameters unchanged.
  template <class F>
  GlyphPiece map(F&& f) const {
    GlyphPiece out = *this;
    const auto each = [&](std::vector<Pt>& line) {
      for (Pt& p : line) p = f(p);
    };
    std::visit(
        [&](auto& s) {
          using S = std::remove_cvref_t<decltype(s)>;
          if constexpr (std::is_same_v<S, PieceShape::Satin>) {
            each(s.left);
            each(s.right);
            for (auto& rung : s.rungs) each(rung);
          } else if constexpr (std::is_same_v<S, PieceShape::Run>) {
            each(s.pts);
          } else {
            for (auto& ring : s.rings) each(ring);
          }
        },
        out.shape.value);
    return out;
  }
  GlyphPiece clone() const { return *this; }

  friend bool operator==(const GlyphPiece&, const GlyphPiece&) = default;
};

// One finished letter in design millimetres. At most one of `stitches`, `pieces` and
// `nodes` is present: a stitched letter, a vector letter, an outline-font letter.
struct Glyph {
  geom::Rings outline;
  std::optional<std::vector<design::ManualStitch>> stitches;
  std::optional<std::vector<GlyphPiece>> pieces;
  std::optional<std::vector<std::vector<design::paths::Node>>> nodes;
  std::uint64_t index = 0;  // the character's position in the text, matched by the letter adjustments
  Pt at;                    // the letter's anchor on the baseline
  Pt dir;                   // unit direction of the baseline there; (0, 0) when it cannot be formed
  char32_t ch = 0;

  friend bool operator==(const Glyph&, const Glyph&) = default;
};

}  // namespace tavelo::lettering
