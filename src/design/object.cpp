// Geometry access, moves and transforms of shapes and objects, and the style and role
// edits of an object.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <variant>

#include "design/object.hpp"
#include "zorl/core/text.hpp"

namespace tavelo::design {

EmbObject::EmbObject() = default;
EmbObject::EmbObject(const EmbObject&) = default;
EmbObject::EmbObject(EmbObject&&) noexcept = default;
EmbObject& EmbObject::operator=(const EmbObject&) = default;
EmbObject& EmbObject::operator=(EmbObject&&) noexcept = default;
EmbObject::~EmbObject() = default;

// The copy takes the caches and the too-large flag along, which still fit because the geometry is
// the same.
EmbObject EmbObject::clone() const { return *this; }

// Drops the results derived from the object, the too-large flag with them. The transform,
// translate, style and role edits below end with this call; writes through the pointers of
// `edit_lists_mut` and `node_mut` do not trigger it. Once the outlines are gone, `paths` yields
// nothing for a text until the cache is filled again.
void EmbObject::invalidate() {
  cached_blocks.reset();
  cached_outlines.reset();
  cached_too_large = false;
}

using geom::Pt;

namespace {

using zorl::core::Overload;

// Multiply by it to get degrees, divide by it to get radians.
constexpr double deg_per_rad = 180.0 / std::numbers::pi;

// Applies the matrix about (cx, cy), which itself stays put. With the quarter turn {{0, -1}, {1,
// 0}} about (10, 10), the point (12, 10) has the offset (2, 0), which becomes (0, 2), giving (10,
// 12).
Pt map_point(Pt p, double cx, double cy, const Matrix& m) {
  const double x = p.x - cx;
  const double y = p.y - cy;
  return {cx + m[0][0] * x + m[0][1] * y, cy + m[1][0] * x + m[1][1] * y};
}

Pt map_vector(Pt v, const Matrix& m) { return {m[0][0] * v.x + m[0][1] * v.y, m[1][0] * v.x + m[1][1] * v.y}; }

// Handles are offsets from their node, so they turn and stretch with the matrix but
// take no part in the centre's shift.
void transform_nodes(std::vector<Node>& nodes, double cx, double cy, const Matrix& m) {
  for (auto& n : nodes) {
    n.p = map_point(n.p, cx, cy, m);
    // An absent handle stays absent; it is not turned into a zero offset.
    if (n.h_in) n.h_in = map_vector(*n.h_in, m);
    if (n.h_out) n.h_out = map_vector(*n.h_out, m);
  }
}

// Only the node positions move: the handles are offsets, so adding `d` to them as well would bend
// the curve.
void translate_nodes(std::vector<Node>& nodes, Pt d) {
  for (auto& n : nodes) n.p += d;
}

bool has(std::span<const Style> styles, Style s) { return std::find(styles.begin(), styles.end(), s) != styles.end(); }

// `allowed_styles` hands out spans over these tables, so they need static storage; a local array
// would leave the span dangling.
constexpr std::array<Style, 4> path_styles{Style::Run, Style::Bean, Style::Zigzag, Style::Satin};
constexpr std::array<Style, 7> area_styles{Style::Tatami,  Style::SatinFill, Style::Contour, Style::Guided,
                                           Style::Motif,   Style::Stipple,   Style::Applique};
constexpr std::array<Style, 2> column_styles{Style::Satin, Style::Zigzag};
constexpr std::array<Style, 6> text_styles{Style::SatinFill, Style::Tatami, Style::Contour,
                                           Style::Run,       Style::Bean,   Style::Satin};

// Fills whose rows run at `params.angle` on the fabric.
bool directional(Style s) {
  return s == Style::Tatami || s == Style::SatinFill || s == Style::Guided || s == Style::Motif;
}

// Six decimals, half away from zero, then one wrap into (-180, 180]. Only one wrap:
// the inputs are an angle in range plus at most a half turn.
double tidy_angle(double deg) {
  // Rounding comes before the wrap so that noise at the seam cannot flip the sign: 180.0000001
  // rounds to 180 and stays, where wrapping first would give about -180. The lower bound is
  // excluded, so -180 becomes 180, and 270 becomes -90.
  double a = std::round(deg * 1'000'000.0) / 1'000'000.0;
  if (a <= -180.0) {
    a += 360.0;
  } else if (a > 180.0) {
    a -= 360.0;
  }
  return a;
}

}  // namespace

// ---- shapes ----

std::vector<NodeListView> Shape::node_lists() const {
  // The order of the lists is a contract: flat node indexes count through it, rings in sequence
  // and a column's left side before its right. Text and stitches own no node lists and give none;
  // `nodes` makes corner nodes for them instead.
  return std::visit(Overload{
                        [](const Path& p) { return std::vector<NodeListView>{{p.nodes, p.closed}}; },
                        [](const Area& a) {
                          std::vector<NodeListView> out;
                          out.reserve(a.rings.size());
                          for (const auto& r : a.rings) out.push_back({r, true});
                          return out;
                        },
                        [](const Column& c) { return std::vector<NodeListView>{{c.left, false}, {c.right, false}}; },
                        [](const Text&) { return std::vector<NodeListView>{}; },
                        [](const Stitches&) { return std::vector<NodeListView>{}; },
                    },
                    as_variant());
}

// Must list the same things in the same order as `node_lists`, because `node_mut` takes a list
// number found in the read-only lists and uses it here. The pointers lead to the shape's own
// vectors, so nodes can be added or removed through them, but growing an area's `rings` can leave
// them dangling.
std::vector<NodeListMut> Shape::node_lists_mut() {
  return std::visit(Overload{
                        [](Path& p) { return std::vector<NodeListMut>{{&p.nodes, p.closed}}; },
                        [](Area& a) {
                          std::vector<NodeListMut> out;
                          out.reserve(a.rings.size());
                          for (auto& r : a.rings) out.push_back({&r, true});
                          return out;
                        },
                        [](Column& c) { return std::vector<NodeListMut>{{&c.left, false}, {&c.right, false}}; },
                        [](Text&) { return std::vector<NodeListMut>{}; },
                        [](Stitches&) { return std::vector<NodeListMut>{}; },
                    },
                    as_variant());
}

// A text counts as one corner at its origin and manual stitches as one corner each. These nodes
// are made up for the caller; changing them does not reach the shape.
std::vector<Node> Shape::nodes() const {
  if (const auto* t = std::get_if<Text>(this)) return {Node::corner(t->lettering().origin)};
  if (const auto* s = std::get_if<Stitches>(this)) {
    std::vector<Node> out;
    out.reserve(s->pts.size());
    for (const auto& m : s->pts) out.push_back(Node::corner(m.p));
    return out;
  }
  std::vector<Node> out;
  for (const auto& l : node_lists()) out.insert(out.end(), l.nodes.begin(), l.nodes.end());
  return out;
}

std::vector<Pt> Shape::points() const { return points(nodes()); }

void Shape::transform(double cx, double cy, const Matrix& m) {
  std::visit(Overload{
                 [&](Path& p) { transform_nodes(p.nodes, cx, cy, m); },
                 [&](Area& a) {
                   for (auto& r : a.rings) transform_nodes(r, cx, cy, m);
                 },
                 [&](Column& c) {
                   transform_nodes(c.left, cx, cy, m);
                   transform_nodes(c.right, cx, cy, m);
                   for (auto& [l, r] : c.rungs) {
                     l = map_point(l, cx, cy, m);
                     r = map_point(r, cx, cy, m);
                   }
                 },
                 [&](Text& t) {
                   Lettering& l = t.lettering();
                   // A collapsed first column would give the letters no height at all.
                   const double s = std::fmax(std::hypot(m[0][0], m[1][0]), 0.01);
                   // Lettering has one height and one rotation, so both are read from the matrix's
                   // first column, the image of the x axis; shear and a differing vertical scale
                   // are not carried over. For {{0, -2}, {2, 0}} the column is (0, 2): the height
                   // doubles and the rotation grows by 90 degrees.
                   l.height *= s;
                   l.rotation += std::atan2(m[1][0], m[0][0]) * deg_per_rad;
                   l.origin = map_point(l.origin, cx, cy, m);
                   // The radius scales with the height, so the letters keep their proportion to
                   // the circle they follow.
                   if (auto* arc = std::get_if<ArcBaseline>(&l.baseline)) arc->radius *= s;
                 },
                 [&](Stitches& s) {
                   for (auto& st : s.pts) st.p = map_point(st.p, cx, cy, m);
                 },
             },
             as_variant());
}

void Shape::translate(double dx, double dy) {
  const Pt d{dx, dy};
  std::visit(Overload{
                 [&](Path& p) { translate_nodes(p.nodes, d); },
                 [&](Area& a) {
                   for (auto& r : a.rings) translate_nodes(r, d);
                 },
                 [&](Column& c) {
                   translate_nodes(c.left, d);
                   translate_nodes(c.right, d);
                   for (auto& [l, r] : c.rungs) {
                     l += d;
                     r += d;
                   }
                 },
                 [&](Text& t) { t.lettering().origin += d; },
                 [&](Stitches& s) {
                   for (auto& st : s.pts) st.p += d;
                 },
             },
             as_variant());
}

// ---- styles and labels ----

std::span<const Style> allowed_styles(const Shape& shape, bool linked) {
  // `linked` matters for areas alone: a linked area may take every style in `params::all_styles`.
  // Stitches get an empty span, so `set_style` can never change their style.
  return std::visit(Overload{
                        [](const Path&) { return std::span<const Style>(path_styles); },
                        [&](const Area&) {
                          return linked ? std::span<const Style>(params::all_styles) : std::span<const Style>(area_styles);
                        },
                        [](const Column&) { return std::span<const Style>(column_styles); },
                        [](const Text&) { return std::span<const Style>(text_styles); },
                        [](const Stitches&) { return std::span<const Style>(); },
                    },
                    shape.as_variant());
}

// Each unlinked shape's fallback is also in its table of allowed styles; keep the two in step when
// changing either. Stitches have none.
std::optional<Style> fallback_style(const Shape& shape) {
  return std::visit(Overload{
                        [](const Path&) { return std::optional<Style>(Style::Run); },
                        [](const Area&) { return std::optional<Style>(Style::Tatami); },
                        [](const Column&) { return std::optional<Style>(Style::Satin); },
                        [](const Text&) { return std::optional<Style>(Style::SatinFill); },
                        [](const Stitches&) { return std::optional<Style>(); },
                    },
                    shape.as_variant());
}

std::string_view style_label(Style style) {
  switch (style) {
    case Style::Run: return "Running stitch";
    case Style::Bean: return "Bean stitch";
    case Style::Zigzag: return "Zigzag";
    case Style::Satin: return "Satin";
    case Style::Tatami: return "Tatami fill";
    case Style::SatinFill: return "Satin fill";
    case Style::Contour: return "Contour fill";
    case Style::Guided: return "Curved fill";
    case Style::Motif: return "Motif fill";
    case Style::Stipple: return "Stipple";
    case Style::Applique: return "Applique";
  }
  // Reached only by a value outside the enumerators. The switch has no default, so a compiler can
  // warn when a new style lacks a label.
  return "Running stitch";
}

std::string_view shape_label(const Shape& shape) {
  return std::visit(Overload{
                        [](const Path& p) { return std::string_view(p.closed ? "Outline" : "Line"); },
                        [](const Area&) { return std::string_view("Shape"); },
                        [](const Column&) { return std::string_view("Column"); },
                        [](const Text&) { return std::string_view("Lettering"); },
                        [](const Stitches&) { return std::string_view("Stitches"); },
                    },
                    shape.as_variant());
}

// ---- objects: geometry access ----

std::vector<NodeListView> EmbObject::edit_lists() const {
  auto out = shape.node_lists();
  // The guide goes last, so adding or removing one never renumbers the shape's own nodes. A column
  // with 4 left nodes, 3 right nodes and a guide of 2 numbers them 0 to 3, 4 to 6 and 7 to 8.
  // `on_guide` relies on this position.
  if (guide) out.push_back({*guide, false});
  return out;
}

std::vector<NodeListMut> EmbObject::edit_lists_mut() {
  auto out = shape.node_lists_mut();
  if (guide) out.push_back({&*guide, false});
  return out;
}

std::vector<Node> EmbObject::edit_nodes() const {
  // These shapes have no node lists, so their made-up nodes are used, numbered as `set_point`
  // expects: 0 for a text's origin, the stitch's index for stitches. A guide is left out here.
  if (std::holds_alternative<Text>(shape) || std::holds_alternative<Stitches>(shape)) return shape.nodes();
  std::vector<Node> out;
  for (const auto& l : edit_lists()) out.insert(out.end(), l.nodes.begin(), l.nodes.end());
  return out;
}

std::vector<Pt> EmbObject::edit_points() const { return Shape::points(edit_nodes()); }

// Turns a flat index into a list and a position in it by taking off the length of each list
// passed. With lists of 4 and 3 nodes, 5 becomes list 1, index 1. The subtraction happens only
// when `flat` is at least the list's size, so it cannot wrap, and empty lists are stepped over.
std::optional<EditLocation> EmbObject::locate(std::size_t flat) const {
  const auto lists = edit_lists();
  for (std::size_t i = 0; i < lists.size(); ++i) {
    if (flat < lists[i].nodes.size()) return EditLocation{i, flat, lists[i].closed};
    flat -= lists[i].nodes.size();
  }
  return std::nullopt;
}

Node* EmbObject::node_mut(std::size_t flat) {
  const auto at = locate(flat);
  if (!at) return nullptr;
  // The vector of lists is a temporary, but the node lives in the object itself. The pointer holds
  // until that node list is resized or replaced.
  return &(*edit_lists_mut()[at->list].nodes)[at->index];
}

Handles EmbObject::handles(std::size_t flat) const {
  const auto at = locate(flat);
  if (!at) return {};
  const auto nodes = edit_lists()[at->list].nodes;
  const std::size_t n = nodes.size();
  const std::size_t k = at->index;
  const Pt p = nodes[k].p;
  // A control point on the node is no handle to drag (a corner without handles).
  const auto off_node = [&](Pt q) { return Pt::dist(q, p) > 1e-6 ? std::optional<Pt>(q) : std::nullopt; };
  Handles h;
  // The incoming handle is the second inner control point of the segment before the node. On a
  // closed path of 4 nodes, node 0 uses segment (0 + 4 - 1) % 4 = 3, the closing one. The first
  // node of an open path has no such segment, and the last has no outgoing one.
  if (k > 0 || at->closed) h.in = off_node(design::paths::segment(nodes, (k + n - 1) % n, at->closed)[2]);
  if (at->closed || k + 1 < n) h.out = off_node(design::paths::segment(nodes, k, at->closed)[1]);
  return h;
}

void EmbObject::set_point(std::size_t flat, double x, double y) {
  if (auto* t = std::get_if<Text>(&shape)) {
    if (flat == 0) t->lettering().origin = {x, y};
    return;
  }
  if (auto* s = std::get_if<Stitches>(&shape)) {
    if (flat < s->pts.size()) s->pts[flat].p = {x, y};
    return;
  }
  // Only the position is written; the handles follow because they are offsets. An index past the
  // end is ignored.
  if (Node* n = node_mut(flat)) n->p = {x, y};
}

bool EmbObject::on_guide(std::size_t flat) const {
  if (!guide) return false;
  const auto at = locate(flat);
  // The guide's list number equals the count of the shape's own lists, for example 2 for a column.
  return at && at->list == shape.node_lists().size();
}

// Flattens curves to polylines, each with its closed flag.
std::vector<Polyline> EmbObject::paths() const {
  return std::visit(
      Overload{
          [](const Path& p) { return std::vector<Polyline>{{design::paths::flatten(p.nodes, p.closed), p.closed}}; },
          [](const Area& a) {
            std::vector<Polyline> out;
            out.reserve(a.rings.size());
            for (const auto& r : a.rings) out.emplace_back(design::paths::flatten(r, true), true);
            return out;
          },
          [](const Column& c) {
            auto outline = design::paths::flatten(c.left, false);
            auto right = design::paths::flatten(c.right, false);
            // The right side is appended backwards so the ring runs up one side and down the
            // other: left A, B and right C, D give A, B, D, C. In forward order the outline of an
            // ordinary column would cross itself.
            outline.insert(outline.end(), right.rbegin(), right.rend());
            return std::vector<Polyline>{{std::move(outline), true}};
          },
          [this](const Text&) {
            std::vector<Polyline> out;
            // Letter outlines are only read from the cache, never built here, so an empty result
            // can mean that they have not been laid out yet.
            if (cached_outlines) {
              out.reserve(cached_outlines->size());
              for (const auto& r : *cached_outlines) out.emplace_back(r, true);
            }
            return out;
          },
          [](const Stitches& s) {
            // A jump, trim or stop begins a new run at its own point.
            std::vector<std::vector<Pt>> runs(1);
            for (const auto& m : s.pts) {
              // The test comes before the push, so the jump's own point opens the new run: stitch,
              // stitch, jump, stitch gives two runs of two points.
              if (m.cmd != ManualCmd::Stitch) runs.emplace_back();
              runs.back().push_back(m.p);
            }
            std::vector<Polyline> out;
            for (auto& r : runs) {
              // Drops runs too short to draw, such as the empty first run left when the list
              // begins with a jump, or a trim directly followed by another jump.
              if (r.size() >= 2) out.emplace_back(std::move(r), false);
            }
            return out;
          },
      },
      shape.as_variant());
}

// Gives no rings for any path, even a closed one; `area_rings` is the variant that accepts closed
// paths.
geom::Rings EmbObject::rings() const {
  if (std::holds_alternative<Path>(shape) || std::holds_alternative<Stitches>(shape)) return {};
  geom::Rings out;
  for (auto& [pts, closed] : paths()) out.push_back(std::move(pts));
  return out;
}

// ---- objects: moving ----

void EmbObject::transform(double cx, double cy, const Matrix& m) {
  const double a = m[0][0], b = m[0][1], c = m[1][0], d = m[1][1];
  // True for plain scaling along the axes without mirroring. The row angle is then left alone,
  // even for uneven scaling: stretching to double width keeps 45 degrees at 45.
  const bool axis_scaling = !(std::abs(b) > 1e-12 || std::abs(c) > 1e-12 || a < 0 || d < 0);
  if (!axis_scaling && directional(style)) {
    if (std::holds_alternative<Text>(shape)) {
      // Adds the same turn that `Shape::transform` adds to the lettering's rotation, so rows and
      // letters turn together.
      params.angle = tidy_angle(params.angle + std::atan2(c, a) * deg_per_rad);
    } else {
      // The row direction carried through the matrix.
      const double t = params.angle / deg_per_rad;
      // Maps the unit vector at the row angle and reads its angle back. A quarter turn (a = 0, b =
      // -1, c = 1, d = 0) takes 30 degrees to 120; mirroring in x (a = -1, d = 1) takes it to 150.
      params.angle = tidy_angle(std::atan2(c * std::cos(t) + d * std::sin(t), a * std::cos(t) + b * std::sin(t)) *
                                deg_per_rad);
    }
  }
  shape.transform(cx, cy, m);
  if (guide) transform_nodes(*guide, cx, cy, m);
  if (manual) {
    for (auto& st : *manual) st.p = map_point(st.p, cx, cy, m);
  }
  if (seq.entry) seq.entry = map_point(*seq.entry, cx, cy, m);
  if (seq.exit) seq.exit = map_point(*seq.exit, cx, cy, m);
  if (std::holds_alternative<Path>(shape)) {
    // Widths are lengths across the line: they scale with the square root of the area.
    const double s = std::sqrt(std::abs(a * d - b * c));
    // The determinant is the area factor, and its absolute value keeps mirroring from giving a
    // negative root. Scaling by 4 in x and 1 in y gives the factor 2, so a width of 1 mm becomes 2
    // mm; pure turns and mirrorings leave it as it is.
    params.width *= s;
    if (params.width_end) *params.width_end *= s;
  }
  invalidate();
}

// Moves everything that holds a position: shape, guide, manual stitches, entry and exit. A new
// positional member has to be added both here and in `transform`, or it stays behind when the
// object moves.
void EmbObject::translate(double dx, double dy) {
  const Pt v{dx, dy};
  shape.translate(dx, dy);
  if (guide) translate_nodes(*guide, v);
  if (manual) {
    for (auto& st : *manual) st.p += v;
  }
  if (seq.entry) *seq.entry += v;
  if (seq.exit) *seq.exit += v;
  invalidate();
}

// ---- objects: style and role ----

std::span<const Style> EmbObject::allowed_styles() const {
  // The qualified name is needed: inside the class, the member would hide the free function.
  return design::allowed_styles(shape, link.has_value());
}

void EmbObject::set_style(Style s) {
  // Choosing the current style again returns before the defaults are applied, so parameters
  // already tuned are kept. A style the shape does not allow is ignored without a report.
  if (s == style) return;
  if (!has(allowed_styles(), s)) return;
  style = s;
  params.apply_style_defaults(s);
  invalidate();
}

void EmbObject::set_role(std::optional<RoleKind> kind) {
  if (!kind) {
    // Only an object that had a role is shown again; one hidden without a role stays hidden when
    // the role is cleared.
    if (role) visible = true;
    role.reset();
  } else {
    if (role) {
      // Changing the kind keeps the role's other two fields; a new role starts with both false.
      role->kind = *kind;
    } else {
      role = Role{*kind, false, false};
    }
    visible = false;
  }
  invalidate();
}

// The object's area as closed rings, or nullopt, never an empty list. A path qualifies only when
// closed with at least 3 nodes. A text whose outlines are not cached and an area without rings
// both end in nullopt.
std::optional<geom::Rings> area_rings(const EmbObject& object) {
  if (const auto* path = std::get_if<Path>(&object.shape)) {
    if (!path->closed || path->nodes.size() < 3) return std::nullopt;
    return geom::Rings{design::paths::flatten(path->nodes, true)};
  }
  if (std::holds_alternative<Stitches>(object.shape)) return std::nullopt;
  geom::Rings rings;
  for (auto& [points, closed] : object.paths()) rings.push_back(std::move(points));
  if (rings.empty()) return std::nullopt;
  return rings;
}

}  // namespace tavelo::design
