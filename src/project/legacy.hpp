// Version-1 design files: the older record layout without an envelope, read only, and
// its conversion into today's design.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "design/design.hpp"
#include "geom/geom.hpp"
#include "base/result.hpp"
#include "zorl/core/json.hpp"

namespace tavelo::project {

// The old records are read into the design's records.
using design::Backdrop;
using design::Design;
using design::EmbObject;
using design::GlyphAdjust;
using design::Hoop;
using design::Node;
using design::NodeKind;
using design::NodeListView;
using design::Shape;
using design::default_fabric;
using design::paths::ShapeSpec;
using design::params::Params;
using design::params::Style;
using design::params::UnderlayKind;
using geom::Pt;
namespace params = design::params;

// ---- shapes ----

struct V1Run {
  std::vector<Pt> pts;
  bool closed = false;
  friend bool operator==(const V1Run&, const V1Run&) = default;
};

// A satin of one width along a path.
struct V1Satin {
  std::vector<Pt> pts;
  double width = 0.0;  // mm
  friend bool operator==(const V1Satin&, const V1Satin&) = default;
};

struct V1Fill {
  std::vector<std::vector<Pt>> rings;
  friend bool operator==(const V1Fill&, const V1Fill&) = default;
};

enum class V1TextStyle : std::uint8_t { Fill, Outline };

struct V1Text {
  std::string text;
  Pt origin;
  double height = 0.0;          // mm
  double letter_spacing = 0.0;  // mm
  double rotation = 0.0;        // degrees
  std::optional<std::string> font;
  V1TextStyle style = V1TextStyle::Fill;
  friend bool operator==(const V1Text&, const V1Text&) = default;
};

// Hand-placed stitches, one list per run.
struct V1Stitches {
  std::vector<std::vector<Pt>> runs;
  friend bool operator==(const V1Stitches&, const V1Stitches&) = default;
};

using V1Shape = std::variant<V1Run, V1Satin, V1Fill, V1Text, V1Stitches>;

// ---- stitch settings ----

enum class V1FillPattern : std::uint8_t { Tatami, Satin };

struct V1Underlay {
  bool edge_run = false;
  bool center_walk = false;
  bool zigzag = false;
  bool tatami = false;
  double inset = 0.0;    // mm
  double spacing = 0.0;  // mm
  friend bool operator==(const V1Underlay&, const V1Underlay&) = default;
};

struct V1Params {
  double stitch_len = 0.0;  // mm
  double spacing = 0.0;     // mm
  double angle = 0.0;       // degrees
  double pull_comp = 0.0;   // mm
  std::uint8_t passes = 0;  // 2: a double run; 3 and more: a bean stitch of that many
  V1FillPattern fill_pattern = V1FillPattern::Tatami;
  double max_satin = 0.0;   // mm
  V1Underlay underlay;
  friend bool operator==(const V1Params&, const V1Params&) = default;
};

// ---- objects and the design ----

struct V1Thread {
  std::string name;
  Rgb rgb{};
  std::string code;
  std::uint8_t needle = 0;
  friend bool operator==(const V1Thread&, const V1Thread&) = default;
};

struct V1Object {
  ObjectId id;
  std::string name;
  V1Shape shape;
  V1Params params;
  ThreadIndex color;
  bool visible = true;
  // One flag per point of the shape (through every ring of a fill, in order): true is
  // a smooth point; a missing flag is a corner.
  std::vector<bool> curves;
  std::optional<ShapeSpec> spec;
  friend bool operator==(const V1Object&, const V1Object&) = default;
};

struct V1Design {
  std::string name;
  std::vector<V1Object> objects;
  std::vector<V1Thread> threads;
  Hoop hoop;
  std::optional<Backdrop> backdrop;
  Rgb fabric = default_fabric;
  ObjectId next_id;
  friend bool operator==(const V1Design&, const V1Design&) = default;
};

// Reads a version-1 design from the parsed value of the whole file (keys visited in
// byte order). Fails with the reader's description of the first problem.
Result<V1Design> read(const zorl::core::json::Value& value);

// ---- migration ----

// The design in today's form. Out-of-range values are carried over; the loader's
// repairs put them right.
Design migrate(V1Design old);

// One object in today's form, with validated parameters.
EmbObject migrate_object(V1Object object);

// One node per point, no handles: Smooth where curves[offset + i] exists and is true.
std::vector<Node> nodes(std::span<const Pt> pts, const std::vector<bool>& curves, std::size_t offset);

}  // namespace tavelo::project

// Read straight from text by the design-file loader; compiled in legacy.cpp.
ZORL_JSON_DECLARE_ROOT(tavelo::project::V1Design);
