#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "app/panels/panels.hpp"
#include "app/sequence/sequence.hpp"
#include "app/state/panels/sequence_model.hpp"
#include "design/design.hpp"
#include "zorl/gui/context.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/swatches.hpp"

namespace tavelo::app::sequence {

namespace gui = zorl::gui;
namespace zui = zorl::ui;

namespace {
namespace rows_detail {

// The square the row hands over for the picture.
constexpr float thumb_side = 20.0f;

gui::Color opaque(Rgb c) { return {c.r, c.g, c.b, 255}; }

// A row's picture as last planned, with all it was planned from: the object's points
// (a piece of lettering's outlines instead, by identity, which the entry holds so their
// address never comes back for others), the box on screen and the pixel. Planning walks
// every point of the object's paths, where a long list draws the same pictures frame
// after frame; the colours are applied as each frame draws it.
struct Thumb {
  design::Shape shape;  // unused for lettering
  design::OutlineCache outlines;
  bool text = false;
  gui::Rect box;
  float pixel = 0.0f;
  std::optional<ThumbPlan> plan;
  std::uint64_t pass = 0;  // the frame it was last drawn in
};

// The pictures of the rows drawn lately, by object id. Ids of other documents' objects
// may meet here: an entry is taken only when what it was planned from is the same.
struct Thumbs {
  std::unordered_map<std::uint64_t, Thumb> by_object;
};
// Past this many pictures, those not drawn in this frame go: a few screens of rows.
constexpr std::size_t kept_thumbs = 200;

bool planned_from(const Thumb& thumb, const design::EmbObject& object, const gui::Rect& box, float pixel) {
  if (!(thumb.box == box) || thumb.pixel != pixel) return false;
  if (std::holds_alternative<design::Text>(object.shape.as_variant())) {
    return thumb.text && thumb.outlines == object.cached_outlines;
  }
  return !thumb.text && thumb.shape == object.shape;
}

// The plan of the object's picture in `box`, made again only when the object's points,
// the box or the pixel changed since it was last drawn.
const std::optional<ThumbPlan>& thumb_of(gui::Context& ctx, const design::EmbObject& object, const gui::Rect& box,
                                         float pixel) {
  Thumbs& thumbs = ctx.memory().temp<Thumbs>(gui::WidgetId::named("sequence thumbnails"));
  const std::uint64_t pass = ctx.pass();
  const auto [at, added] = thumbs.by_object.try_emplace(object.id.value);
  Thumb& thumb = at->second;
  if (added || !planned_from(thumb, object, box, pixel)) {
    const bool text = std::holds_alternative<design::Text>(object.shape.as_variant());
    thumb.text = text;
    thumb.shape = text ? design::Shape{} : object.shape;
    thumb.outlines = text ? object.cached_outlines : nullptr;
    thumb.box = box;
    thumb.pixel = pixel;
    const std::vector<design::Polyline> paths = object.paths();
    thumb.plan = thumb_plan(paths, {box.min.x, box.min.y}, {box.max.x, box.max.y}, pixel);
  }
  thumb.pass = pass;
  if (thumbs.by_object.size() > kept_thumbs) {
    std::erase_if(thumbs.by_object, [&](const auto& entry) { return entry.second.pass != pass; });
  }
  // The entry drawn now always stays, so the reference holds through the sweep.
  return thumbs.by_object.at(object.id.value).plan;
}

}  // namespace rows_detail
}  // namespace

zui::tree::TreeResponse object_row(gui::Region& ui, const design::EmbObject& object, std::optional<std::size_t> number,
                                   Rgb colour, bool selected, bool hot, std::string_view tip) {
  const zorl::theme::Tokens t = zorl::theme::Tokens::get();
  const RowFlags flags = row_flags(object);
  const gui::Color kind_colour = !flags.shown ? t.text_dim : selected ? t.text : t.form_dim;
  const std::string number_text = number ? std::to_string(*number + 1) : std::string();
  const std::string count = panels::format_thousands(stitch_count(object));
  const std::string key = "object " + std::to_string(object.id.value);

  zui::tree::TreeRow row;
  row.drag = number;
  row.thumb = rows_detail::thumb_side;
  row.name = object.name;
  row.summary = count;
  row.tag_icon = badge_icon(object);
  row.key = key;
  row.tooltip = tip;
  row.number = number_text;
  row.selected = selected;
  row.dimmed = !flags.shown;
  row.tools_on_hover = true;
  row.visible = flags.shown;
  row.locked = flags.locked;
  // The object under the pointer on the canvas: the faint accent bar.
  row.mark = hot ? 2 : 0;
  zui::tree::TreeResponse out = zui::tree::tree_row(ui, row);
  // Rows scrolled out of view hand back a box outside the clip: their picture, the
  // costly part of a row, is never painted.
  if (out.thumb) {
    const gui::Rect seen = gui::intersect(*out.thumb, ui.clip_rect());
    if (seen.min.x < seen.max.x && seen.min.y < seen.max.y) {
      paint_thumb(ui, ui.painter(), *out.thumb, object, colour, kind_colour);
    }
  }
  return out;
}

void paint_thumb(gui::Region& ui, const gui::Painter& painter, const gui::Rect& box, const design::EmbObject& object,
                 Rgb colour, gui::Color kind_colour) {
  const float ppp = ui.ctx().pixels_per_point();
  const float pixel = ppp > 0.0f ? 1.0f / ppp : 1.0f;
  const std::optional<ThumbPlan>& plan = rows_detail::thumb_of(ui.ctx(), object, box, pixel);
  if (!plan) {
    panels::kind_icon(ui.ctx(), painter, box, object, kind_colour);
    return;
  }
  const zorl::theme::Tokens t = zorl::theme::Tokens::get();
  const ThumbInk ink = thumb_ink(colour, zorl::theme::is_dark());
  const gui::Color fill = rows_detail::opaque(ink.colour);
  // A light thread in a light theme takes the control border; any other colour that would
  // sink into the panel takes its readable edge.
  const std::optional<gui::Color> edge =
      ink.contrast ? std::optional<gui::Color>(t.control_border) : zorl::ui::swatches::readable_edge(fill, t.panel);
  gui::Painter spans = painter;
  for (const ThumbPlan::Span& s : plan->spans) spans.line_segment({s.x0, s.y}, {s.x1, s.y}, pixel, fill);
  for (const ThumbPlan::Line& line : plan->lines) {
    std::vector<gui::Vec2> points;
    points.reserve(line.points.size());
    for (const ThumbPoint& p : line.points) points.push_back({p.x, p.y});
    if (line.closed) {
      if (edge) painter.line(std::move(points), {1.0f, *edge});
      continue;
    }
    if (edge) painter.line(points, {3.2f, *edge});
    painter.line(std::move(points), {1.8f, fill});
  }
}

}  // namespace tavelo::app::sequence
