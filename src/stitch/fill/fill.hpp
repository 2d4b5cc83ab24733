// Area fills: rows laid across an area at the fill angle and cut into spans and
// sections, the sewing order of the sections with their outlines, and the tatami and
// satin fills and centre walks made from them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "design/params/params.hpp"
#include "geom/geom.hpp"

namespace tavelo::stitch::fill {

using design::params::Params;
using geom::Pt;
using geom::Ring;
using geom::Rings;

// ---- rows and spans ----

// Where the rows of a fill lie, in the rotated frame in which rows are horizontal.
// Lengths in mm.
struct Rows {
  // A fixed grid of one spacing.
  struct Even {
    double spacing = 0.0;
    friend bool operator==(const Even&, const Even&) = default;
  };
  // The fixed grid moved by `shift`.
  struct Shifted {
    double spacing = 0.0;
    double shift = 0.0;
    friend bool operator==(const Shifted&, const Shifted&) = default;
  };
  // Spacing changing linearly from `from` at the low edge to `to` at the high edge.
  struct Gradient {
    double from = 0.0;
    double to = 0.0;
    friend bool operator==(const Gradient&, const Gradient&) = default;
  };
  // One of the two interleaved layers of a two-thread blend on the grid of `pitch`.
  struct Blend {
    double pitch = 0.0;
    double from = 0.0;
    double to = 0.0;
    bool second = false;
    friend bool operator==(const Blend&, const Blend&) = default;
  };

  std::variant<Even, Shifted, Gradient, Blend> value;

  // The rotated y of every row between low and high, ascending; `satin` centres the
  // grid on the area instead of the hoop.
  std::vector<double> positions(double low, double high, bool satin) const;
  // Every length halved (the flag of a blend kept): the rows of a satin fill, whose
  // stitch pairs span one spacing.
  Rows halved() const;

  friend bool operator==(const Rows&, const Rows&) = default;
};

// One piece of one row inside the area, in the rotated frame; x1 − x0 is at least 0.2.
struct Span {
  std::uint64_t row = 0;  // index into the row positions
  double y = 0.0;
  double x0 = 0.0;
  double x1 = 0.0;

  friend bool operator==(const Span&, const Span&) = default;
};

// Spans of consecutive rows, sewn back and forth without a jump: the first from x0 to
// x1, the second back, and so on.
using Section = std::vector<Span>;

// The sections of the area's rows. `angle` in radians; `extend` mm added at both ends
// of every span; `max_step` the longest step along a row from one span to the next of
// a section; `satin` centres the rows and widens short spans; `ordered` merges
// overlapping spans and links spans one to one.
std::vector<Section> scan(const Rings& rings, double angle, const Rows& rows, double extend, double max_step,
                          bool satin, bool ordered);

// ---- sections and their sewing order ----

// What the fill knows of one section for ordering it; points in the rotated frame.
struct SectionRecord {
  std::vector<Pt> forward;   // the stitches starting on the x0 end of its first span
  std::vector<Pt> backward;  // the stitches starting on the x1 end of its first span
  Ring outline;

  friend bool operator==(const SectionRecord&, const SectionRecord&) = default;
};

// One section in an order and the way it is sewn: variant / 2 picks forward (0) or
// backward (1), an odd variant sews that list from its last point.
struct Placement {
  std::size_t section = 0;
  std::uint8_t variant = 0;

  friend bool operator==(const Placement&, const Placement&) = default;
};

using Order = std::vector<Placement>;

// The closed ring around the spans of one section, `margin` beyond them.
Ring chain_area(std::span<const Span> spans, double margin);
// The sewing order of the sections (a list of one order); `spans` holds each record's
// spans, index for index. The order is grown backwards from its last section: each
// section put before the ones already placed leaves its exit at a corner that leads
// into one of them, so that whenever a section is sewn, the rest of its piece of the
// area is still unsewn and joined ahead of it, and the travel to the next section runs
// under that rest. A jump happens only where a piece is complete. Among the corners
// that lead on, the exit nearest the next section's entry goes first. In a tatami fill
// (`satin` false) an entry at a row end in a wedge (where the rim runs nearly along the
// rows) that no section sewn after it leads into weighs as much as a jump: travel
// could reach such an end only across rows already sewn. The cheapest of the orders
// grown from several last sections is returned.
std::vector<Order> order_sections(std::span<const SectionRecord> records, std::span<const Section> spans,
                                  bool satin = false);
// Nearest-end chaining: the paths reordered, some reversed, each outline travelling
// with its path; empty paths are dropped.
std::vector<std::pair<std::vector<Pt>, Ring>> order_with(std::vector<std::pair<std::vector<Pt>, Ring>> items);

// ---- tatami and satin fills ----

// The stitches of one fill section in design millimetres, its outline and whether the
// block it becomes may be sewn end first.
struct Item {
  std::vector<Pt> stitches;
  std::optional<Ring> outline;
  bool reversible = false;

  friend bool operator==(const Item&, const Item&) = default;
};

// One to three candidate orders of the fill's items (never an empty list). `angle` in
// degrees.
std::vector<std::vector<Item>> fill(const Rings& rings, const Params& params, double angle, const Rows& rows,
                                    double extend, bool satin, bool ordered);
// The stitch paths of the first order of an unordered tatami fill.
std::vector<std::vector<Pt>> tatami(const Rings& rings, const Params& params, double angle, const Rows& rows,
                                    double extend);
// The same for a satin fill, every length of the rows halved.
std::vector<std::vector<Pt>> satin(const Rings& rings, const Params& params, double angle, const Rows& rows,
                                   double extend);
// Running walks along the middle of every section of at least two spans, chained by
// nearest end.
std::vector<std::vector<Pt>> centre_walks(const Rings& rings, double angle, double spacing, double stitch_len);

}  // namespace tavelo::stitch::fill
