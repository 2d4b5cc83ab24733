// An SVG drawing resolved into plain paths: a tree of groups, paths, images and texts in
// document order, every path with its visibility, fill (paint and rule), stroke (paint and
// width), absolute transform into document pixels and its segments. Styles come from
// presentation attributes, style sheets and `style` attributes, inherited through groups;
// basic shapes become paths and `use` copies are made. The parsed XML stays available,
// so callers can read any element's namespaced attributes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/result.hpp"
#include "base/rgb.hpp"
#include "formats/svg/tree/path_data.hpp"
#include "formats/svg/tree/xml.hpp"

namespace tavelo::formats::svg {

struct SvgLimits {
  XmlLimits xml;
  std::size_t max_path_data = 1'000'000;  // characters of one "d" or "points" attribute
  std::size_t max_segments = 2'000'000;   // in the whole drawing, copies included
};

enum class PaintKind : std::uint8_t {
  Color,
  Server,  // a gradient or a pattern: not a plain colour
};

struct Paint {
  PaintKind kind = PaintKind::Color;
  Rgb rgb{};  // for Color
  friend bool operator==(const Paint&, const Paint&) = default;
};

enum class FillRule : std::uint8_t { NonZero, EvenOdd };

struct Fill {
  Paint paint;
  FillRule rule = FillRule::NonZero;
  friend bool operator==(const Fill&, const Fill&) = default;
};

struct Stroke {
  Paint paint;
  double width = 1.0;  // in the path's user space; always above 0
  friend bool operator==(const Stroke&, const Stroke&) = default;
};

struct PathNode {
  std::size_t element = 0;  // the element drawn (a path, rect, circle, ...) in `SvgTree::xml`
  bool visible = true;      // false under visibility hidden or collapse
  std::optional<Fill> fill;
  std::optional<Stroke> stroke;
  Transform transform;      // the path's user space into document pixels
  std::vector<Segment> segments;  // in the path's user space; never empty
};

struct ImageNode {
  std::size_t element = 0;
  bool visible = true;
  Transform transform;
};

struct TextNode {
  std::size_t element = 0;
  bool visible = true;
  Transform transform;
};

struct SvgNode;

struct Group {
  std::size_t element = 0;  // the g, a, svg, switch or use element; for a use copy, the use
  Transform transform;
  std::vector<SvgNode> children;
};

struct SvgNode : std::variant<Group, PathNode, ImageNode, TextNode> {
  using variant::variant;
  const variant& as_variant() const { return *this; }
};

struct SvgTree {
  XmlDocument xml;
  double width = 0.0;   // the drawing's size in document pixels (96 per inch)
  double height = 0.0;
  Group root;
};

// The paint in force at one element, resolved as `read_svg` resolves the shapes it
// draws: presentation attributes, style sheets and `style` attributes, inherited from
// the element's parents.
struct ElementStyle {
  std::optional<Fill> fill;
  std::optional<Stroke> stroke;
  bool visible = true;  // false under visibility hidden or collapse
};

// The style in force at every element of a parsed document, in document order, whether
// the element is displayed or not (a drawing's hidden layers are still read by tools that
// keep their parts in layers). Fails only on style sheets too large to apply.
Result<std::vector<ElementStyle>> element_styles(const XmlDocument& doc, const SvgLimits& limits = {});

// Parses and resolves a drawing. Failures are the parser's plain words, without a prefix.
Result<SvgTree> read_svg(std::string_view bytes, const SvgLimits& limits = {});

// A colour as SVG and CSS write it: a name, #rgb, #rrggbb (with or without alpha digits,
// which are ignored), rgb() or rgba() with numbers or percentages. None otherwise.
std::optional<Rgb> parse_color(std::string_view text);

}  // namespace tavelo::formats::svg
