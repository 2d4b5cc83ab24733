#include "app/state/properties/bar_values.hpp"

#include <algorithm>
#include <cmath>
#include <variant>

#include <fmt/format.h>

#include "app/state/core/app.hpp"
#include "app/state/documents/drawing.hpp"
#include "design/design.hpp"
#include "design/object.hpp"

namespace tavelo::app {

namespace {
namespace bar_values_detail {

using design::params::Params;
using design::params::Style;

// Writes each listed member of `now` into `to` where `now` and `old` differ in it; a NaN
// never equals itself, so it always counts as a change.
template <auto... Member>
void transfer(Params& to, const Params& old, const Params& now) {
  ((now.*Member == old.*Member ? void() : void(to.*Member = now.*Member)), ...);
}

// The style of a shape kind that allows neither the object's style nor the bar's.
std::optional<Style> kind_default(const design::Shape& shape) { return design::fallback_style(shape); }

// 1. Style and shape.
void change_style_and_shape(design::EmbObject& object, const BarValues& old, const BarValues& now) {
  if (now.outline == old.outline) {
    if (now.style != old.style) object.set_style(now.style);
  } else if (auto* path = std::get_if<design::Path>(&object.shape); path != nullptr && path->closed && !now.outline) {
    std::vector<design::Node> ring = std::move(path->nodes);
    object.shape = design::Area{{std::move(ring)}};
  } else if (auto* area = std::get_if<design::Area>(&object.shape);
             area != nullptr && area->rings.size() == 1 && now.outline) {
    std::vector<design::Node> ring = std::move(area->rings.front());
    object.shape = design::Path{std::move(ring), true};
  }
  // An open path has no area and an area with holes cannot become one line: those keep
  // their shape. Whatever the shape is now, its style must be one it allows.
  const std::span<const Style> allowed = object.allowed_styles();
  // Hand-placed stitches allow no style and keep whichever they have.
  if (allowed.empty() || std::ranges::find(allowed, object.style) != allowed.end()) return;
  Style style = now.style;
  if (std::ranges::find(allowed, style) == allowed.end()) style = kind_default(object.shape).value_or(allowed.front());
  object.style = style;
  object.params.apply_style_defaults(style);
}

// 4. A shape still as its shape settings drew it, redrawn from the new settings in its own box.
void change_spec(design::EmbObject& object, const BarValues& now) {
  if (!object.spec) return;
  const std::vector<design::Node> nodes = object.shape.nodes();
  if (nodes.empty() || !design::paths::is_pristine(*object.spec, nodes)) return;
  double x0 = nodes.front().p.x;
  double y0 = nodes.front().p.y;
  double x1 = x0;
  double y1 = y0;
  for (const design::Node& n : nodes) {
    x0 = std::fmin(x0, n.p.x);
    y0 = std::fmin(y0, n.p.y);
    x1 = std::fmax(x1, n.p.x);
    y1 = std::fmax(y1, n.p.y);
  }
  std::vector<design::Node> outline = design::paths::outline(now.spec, x0, y0, x1, y1);
  if (auto* path = std::get_if<design::Path>(&object.shape)) {
    path->nodes = std::move(outline);
  } else if (auto* area = std::get_if<design::Area>(&object.shape)) {
    area->rings = {std::move(outline)};
  }
  // Only the name the shape was given when it was made follows its kind.
  if (object.name == fmt::format("{} {}", drawing::shape_name(object.spec->kind), object.id.value)) {
    object.name = fmt::format("{} {}", drawing::shape_name(now.spec.kind), object.id.value);
  }
  object.spec = now.spec;
}

const design::EmbObject* first_of(const design::Design& design, std::span<const ObjectId> targets) {
  return targets.empty() ? nullptr : design.get(targets.front());
}

}  // namespace bar_values_detail
}  // namespace

void apply_bar_change(design::EmbObject& object, const BarValues& old, const BarValues& now) {
  using namespace bar_values_detail;
  change_style_and_shape(object, old, now);
  // 2. After the style, so a parameter changed in the same frame wins over its defaults.
  transfer<&Params::stitch_len, &Params::repeats, &Params::bean, &Params::width, &Params::width_end, &Params::spacing,
           &Params::pull_comp, &Params::pull_pct, &Params::max_len, &Params::min_len, &Params::short_stitch,
           &Params::corner, &Params::angle, &Params::overlap, &Params::gradient, &Params::blend, &Params::motif,
           &Params::motif_scale, &Params::seed, &Params::foam, &Params::applique, &Params::underlay, &Params::merrow>(
      object.params, old.params, now.params);
  // 3. The thread.
  if (now.color != old.color) object.color = now.color;
  // 4. The parametric shape.
  if (!(now.spec == old.spec)) change_spec(object, now);
  // 5. Regenerated at the next frame.
  object.invalidate();
}

std::vector<ObjectId> bar_targets(const App& app) {
  const std::vector<design::EmbObject>& objects = app.front.design.objects;
  std::vector<ObjectId> out;
  if (app.front.selection.empty()) return out;
  // This runs every frame: the selection is marked in a table by id, which ids below the
  // design's counter index, while the counter stays within a few times the objects; past
  // that a sorted copy is searched instead.
  const std::uint64_t ids = app.front.design.next_id.value;
  if (ids <= 4 * objects.size() + 4096) {
    std::vector<std::uint8_t> chosen(static_cast<std::size_t>(ids), 0);
    for (const ObjectId id : app.front.selection) {
      if (id.value < ids) chosen[static_cast<std::size_t>(id.value)] = 1;
    }
    for (const design::EmbObject& o : objects) {
      if (o.id.value < ids && chosen[static_cast<std::size_t>(o.id.value)] != 0 && bar::reaches(app.tool, o)) {
        out.push_back(o.id);
      }
    }
    return out;
  }
  std::vector<ObjectId> chosen = app.front.selection;
  std::ranges::sort(chosen);
  for (const design::EmbObject& o : objects) {
    if (std::ranges::binary_search(chosen, o.id) && bar::reaches(app.tool, o)) out.push_back(o.id);
  }
  return out;
}

namespace bar {

using design::params::Style;

Style tool_style(Tool tool, Style line_style, Style fill_style, bool shape_outline) {
  switch (tool) {
    case Tool::Run: return line_style;
    case Tool::Satin: return Style::Satin;
    case Tool::Fill: return fill_style;
    case Tool::Shape: return shape_outline ? line_style : fill_style;
    case Tool::Text: return Style::SatinFill;
    default: return Style::Run;
  }
}

std::string_view tool_title(Tool tool, bool drawing_guide) {
  if (drawing_guide) return "Fill guide";
  switch (tool) {
    case Tool::Select: return "Select";
    case Tool::Points: return "Edit points";
    case Tool::Stitches: return "Edit stitches";
    case Tool::Run: return "Run stitch";
    case Tool::Satin: return "Satin column";
    case Tool::Width: return "Satin width";
    case Tool::Fill: return "Fill area";
    case Tool::Shape: return "Shapes";
    case Tool::Text: return "Lettering";
    case Tool::Angle: return "Stitch direction";
    case Tool::Measure: return "Measure";
    case Tool::Pan: return "Hand";
  }
  return "Select";
}

bool reaches(Tool tool, const design::EmbObject& object) {
  const design::Shape& shape = object.shape;
  const auto* path = std::get_if<design::Path>(&shape);
  switch (tool) {
    case Tool::Run:
      return path != nullptr &&
             (object.style == Style::Run || object.style == Style::Bean || object.style == Style::Zigzag);
    case Tool::Satin:
      return (path != nullptr || std::holds_alternative<design::Column>(shape)) && object.style == Style::Satin;
    case Tool::Fill: return std::holds_alternative<design::Area>(shape);
    case Tool::Shape: return (path != nullptr && path->closed) || std::holds_alternative<design::Area>(shape);
    case Tool::Text: return std::holds_alternative<design::Text>(shape);
    default: return false;
  }
}

BarValues values_of(const App& app) {
  return BarValues{app.new_params, app.new_spec, app.front.new_color, app.shape_outline,
                   tool_style(app.tool, app.line_style, app.fill_style, app.shape_outline)};
}

void settle(App& app) {
  app.new_params.validate();
  if (!std::isfinite(app.new_spec.inner)) app.new_spec.inner = design::paths::ShapeSpec::min_inner(app.new_spec);
}

std::optional<std::string> editing_label(const design::Design& design, std::span<const ObjectId> targets) {
  if (targets.empty()) return std::nullopt;
  if (targets.size() > 1) return fmt::format("{} shapes", targets.size());
  const design::EmbObject* o = design.get(targets.front());
  if (o == nullptr) return std::nullopt;
  return fmt::format("Editing {}", o->name);
}

bool pristine_first(const design::Design& design, std::span<const ObjectId> targets) {
  const design::EmbObject* o = bar_values_detail::first_of(design, targets);
  if (o == nullptr || !o->spec) return false;
  return design::paths::is_pristine(*o->spec, o->shape.nodes());
}

Frame begin(App& app) {
  app.sync_new_params();
  Frame frame;
  if (!app.front.guide_for) frame.targets = bar_targets(app);
  const design::EmbObject* first = bar_values_detail::first_of(app.front.design, frame.targets);
  if (first != nullptr) {
    Params params = first->params;
    app.front.new_color = first->color;
    const bool area = std::holds_alternative<design::Area>(first->shape);
    switch (app.tool) {
      case Tool::Run: app.line_style = first->style; break;
      case Tool::Fill: app.fill_style = first->style; break;
      case Tool::Shape:
        app.shape_outline = !area;
        (area ? app.fill_style : app.line_style) = first->style;
        break;
      default: break;
    }
    if (app.tool == Tool::Shape && first->spec && design::paths::is_pristine(*first->spec, first->shape.nodes())) {
      app.new_spec = *first->spec;
    }
    // A style taken over above switches the kept parameters; the target's own win.
    app.sync_new_params();
    app.new_params = std::move(params);
  }
  settle(app);
  frame.old = values_of(app);
  frame.editing = editing_label(app.front.design, frame.targets);
  frame.pristine = pristine_first(app.front.design, frame.targets);
  frame.inches = app.library.units == production::Units::Inches;
  return frame;
}

bool finish(App& app, const Frame& frame) {
  settle(app);
  const BarValues now = values_of(app);
  if (frame.targets.empty() || now == frame.old) return false;
  for (const ObjectId id : frame.targets) {
    if (design::EmbObject* o = app.front.design.get(id)) apply_bar_change(*o, frame.old, now);
  }
  app.mark_changed();
  return true;
}

double star_floor(const design::paths::ShapeSpec& star) { return 100.0 * design::paths::ShapeSpec::min_inner(star); }

void set_curved(design::paths::ShapeSpec& star, bool curved) {
  star.curved = curved;
  star.inner = std::fmax(star.inner, design::paths::ShapeSpec::min_inner(star));
}

std::array<MeasureEntry, 4> measure_readout(std::pair<geom::Pt, geom::Pt> segment, production::Units units) {
  const double dx = segment.second.x - segment.first.x;
  const double dy = segment.second.y - segment.first.y;
  const bool inches = units == production::Units::Inches;
  const auto length = [inches](double mm) {
    return inches ? fmt::format("{:.2f} in", mm / 25.4) : fmt::format("{:.1f} mm", mm);
  };
  // 0.0 − dy rather than −dy: a level line then reads 0.0° and 180.0°, never −0.0° or −180.0°.
  const double angle = std::atan2(0.0 - dy, dx) * 57.29577951308232;
  return {{
      {"Length", length(std::sqrt(dx * dx + dy * dy))},
      {"Angle", fmt::format("{:.1f}\u00b0", angle)},
      {"Across", length(std::fabs(dx))},
      {"Down", length(std::fabs(dy))},
  }};
}

std::string point_kind_hover(bool curve) {
  return fmt::format("Right-click (or {}-click) for a curve point; drag to pull out handles. {}-click for a {} point",
                     "Alt", "Alt", curve ? "corner" : "curve");
}

std::string_view style_display_name(Style style) { return design::style_label(style); }

}  // namespace bar
}  // namespace tavelo::app
