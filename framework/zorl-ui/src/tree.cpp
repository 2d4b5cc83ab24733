/*
 * Lays out, paints and reads one tree row per call, leaving the row's data untouched: a click
 * comes back as an event, and the caller applies it. tree_row takes the space, has row_geometry
 * cut it into parts, senses and paints those parts, and gathers what happened into a RowInput that
 * row_events turns into events. What must last between passes lives in the gui context: the drag
 * payload, which reorder reads on the row under the pointer, and a flag that tells the end of a
 * double click from a fresh click.
 */
#include "zorl/ui/tree.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "zorl/gui/bevels.hpp"
#include "zorl/gui/context.hpp"
#include "zorl/gui/layers.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/look/fonts.hpp"
#include "zorl/look/icons/icons.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/disclosure.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/text.hpp"
#include "zorl/ui/ui_text.hpp"

namespace zorl::ui::tree {

namespace {
namespace tree_detail {

namespace m = theme::measure;

constexpr float row_height = 26;
constexpr float slot_width = 19;
constexpr float indent_step = 14;
constexpr std::uint32_t deepest = 32;

// Scales alpha along with the colours, which is how dimmed parts fade. The result is rounded and
// clamped before the cast, as a float outside the range of a byte has no defined value as one; 200
// at 0.4 gives 80.
Color times(Color c, float f) {
  auto ch = [f](std::uint8_t v) {
    return static_cast<std::uint8_t>(std::clamp(std::round(static_cast<float>(v) * f), 0.0f, 255.0f));
  };
  return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

std::shared_ptr<const gui::Galley> one_line(gui::Context& ctx, std::string_view text, float size, std::string family,
                                            float max_width = INFINITY) {
  gui::TextFormat format;
  format.font = gui::FontId{size, std::move(family)};
  format.wrap_width = max_width;
  format.max_rows = 1;
  return gui::layout(ctx, text, format);
}

void icon_in(gui::Context& ctx, gui::Painter& p, const Rect& rect, std::string_view name, Color ink) {
  const auto resolved = look::icons::in_use(ctx).resolve(name);
  look::icons::draw(ctx, p, rect, resolved.icon, ink);
}

Rect centred_square(Vec2 c, float side) { return {{c.x - side / 2, c.y - side / 2}, {c.x + side / 2, c.y + side / 2}}; }

// Asks for the pointer's place rather than a Response, so it can answer before the row is sensed.
// The part outside the clip does not count, nor does a row while another layer is the hovered one.
bool pointer_over(const Region& ui, const Rect& rect) {
  const gui::Context& ctx = ui.ctx();
  const std::optional<Vec2> p = ctx.pointer_pos();
  return p && gui::contains(gui::intersect(rect, ui.clip_rect()), *p) && ctx.hovered_layer() == ctx.current_layer();
}

}  // namespace tree_detail
}  // namespace

// Deals out slots from the right edge inwards: eye, lock, badge. With all three on a row from x 0
// to 200, the eye gets 181 to 200, the lock 162 to 181, the badge centres on 152.5, and slots_left
// is 143. A part that is not shown takes no slot, so the others move right.
RowGeometry row_geometry(const TreeRow& row, const Rect& rect, bool revealed) {
  namespace m = theme::measure;
  const theme::Tokens t = theme::Tokens::get();
  RowGeometry g;
  g.row = rect;
  g.indent = rect.min.x + tree_detail::indent_step * static_cast<float>(std::min(row.depth, tree_detail::deepest));
  g.content = g.indent + m::space_4(t);
  const float right = rect.max.x;
  float s = right;
  auto slot = [&] {
    const Rect r{{s - tree_detail::slot_width, rect.min.y}, {s, rect.max.y}};
    s -= tree_detail::slot_width;
    return r;
  };
  // Before the row is revealed, the eye shows only on a hidden row and the lock only on a locked
  // one, so the states worth noticing stay in view.
  if (row.visible && !(!revealed && *row.visible)) g.eye = slot();
  if (row.locked && (revealed || *row.locked)) g.lock = slot();
  if (row.badge != 255) g.badge = gui::centre_of(slot());
  g.slots_left = s;
  g.summary_shown = !revealed || !row.tools_on_hover;
  if (row.expanded) g.disclosure = Rect{{g.indent, rect.min.y}, {g.content + 15, rect.max.y}};
  // Starts where the disclosure ends, so that a click lands on one or the other and not on both.
  g.main = Rect{{row.expanded ? g.content + 15 : rect.min.x, rect.min.y}, {s, rect.max.y}};
  return g;
}

// Turns the row under the pointer into the index the item will have once it has been taken out of
// the list. Dragging 1 to the lower half of row 3 gives 4, then 3, since the removal moves later
// rows up. Dropping 2 on the lower half of row 1 gives 2 again, which is no move.
std::optional<Moved> drop_target(std::size_t from, std::size_t row_index, bool lower_half) {
  std::size_t to = lower_half ? row_index + 1 : row_index;
  if (from < to) --to;
  if (to == from) return std::nullopt;
  return Moved{from, to};
}

// Off Apple platforms command is made to follow ctrl, so whoever handles a Click can test command
// alone everywhere.
gui::Modifiers click_modifiers(gui::Modifiers held) {
#if defined(__APPLE__)
  return held;
#else
  held.mac_cmd = false;
  held.command = held.ctrl;
  return held;
#endif
}

// Lock and eye events carry the opposite of the row's present value, which stays as it is here. A
// pass with a double click yields no Click as well.
std::vector<TreeEvent> row_events(const TreeRow& row, const RowInput& in) {
  std::vector<TreeEvent> events;
  if (in.lock_clicked && row.locked) events.emplace_back(Locked{!*row.locked});
  if (in.eye_clicked && row.visible) events.emplace_back(Visible{!*row.visible});
  if (in.fold_clicked && row.expanded) events.emplace_back(Fold{});
  if (in.double_clicked) {
    events.emplace_back(DoubleClick{});
  } else if (in.clicked) {
    events.emplace_back(Click{click_modifiers(in.modifiers)});
  }
  if (in.secondary_clicked) events.emplace_back(Context{in.context_at});
  if (in.moved) events.emplace_back(*in.moved);
  return events;
}

void reorder(Region& ui, const TreeRow& row, const Rect& rect, std::vector<TreeEvent>& events) {
  if (!row.drag) return;
  gui::Context& ctx = ui.ctx();
  const auto payload = ctx.drag_payload<TreeDrag>();
  // A row takes the drop over itself and half the gap to each neighbour, so a release
  // between two rows lands too.
  const float half_gap = std::max(ui.style().spacing.item_spacing.y, 0.0f) / 2;
  const Rect zone{{rect.min.x, rect.min.y - half_gap}, {rect.max.x, rect.max.y + half_gap}};
  if (!payload || !tree_detail::pointer_over(ui, zone)) return;
  const Vec2 p = *ctx.pointer_pos();
  const float mid = (rect.min.y + rect.max.y) / 2;
  const bool lower = p.y >= mid;
  const std::optional<Moved> move = drop_target(payload->index, *row.drag, lower);
  if (!move) return;
  // While the button is down only the line is drawn. On release the payload is taken out of the
  // context before the event is added, so no later row can act on the same drop.
  if (!ctx.primary_released()) {
    // The line stands where the row will land, whole: in the gap on the row's edge, not cut
    // in half by the row's own clip.
    const float y = lower ? rect.max.y + half_gap : rect.min.y - half_gap;
    ui.painter().line_segment({rect.min.x, y}, {rect.max.x, y}, 2, gui::tab_accent_current(ctx).accent);
    registry::publish_count("tree:drop", static_cast<double>(move->to));
  } else {
    (void)ctx.take_drag_payload<TreeDrag>();
    events.emplace_back(*move);
  }
}

// The child starts at the cursor and gives up the bar's width and margins: 200 available with 14
// for the bar leaves 186. It is never narrower than what the region already holds, so with 190 in
// use it gets 190.
std::unique_ptr<Region> keep_clear_of_the_scroll_bar(Region& ui) {
  const gui::ScrollStyle& s = ui.style().spacing.scroll;
  const float room = std::max(ui.available().width() - (s.bar_width + s.bar_inner_margin + s.bar_outer_margin), 0.0f);
  const float width = std::max(room, ui.used_rect().width() > 0 ? ui.used_rect().width() : 0.0f);
  const Vec2 at = ui.cursor();
  return ui.child_at(Rect{at, {at.x + width, ui.max_rect().max.y}}, gui::Layout::down());
}

TreeResponse tree_row(Region& ui, const TreeRow& row) {
  namespace m = theme::measure;
  namespace d = tree_detail;
  const theme::Tokens t = theme::Tokens::get();
  gui::Context& ctx = ui.ctx();
  // Ids, published names and the double click flag all hang on this key, so rows that share a name
  // within one region need keys of their own.
  const std::string key(row.key.value_or(row.name));
  const std::string name = "tree:" + key;
  const WidgetId id = ui.id().with("zorl_tree_row").with(key);

  float w = ui.available().width();
  if (!std::isfinite(w) || w < 0) w = 0;
  const Rect r = ui.allocate({w, d::row_height}, gui::Sense::hover()).rect;
  const bool revealed = !row.tools_on_hover || row.selected || d::pointer_over(ui, r);
  const RowGeometry g = row_geometry(row, r, revealed);
  const float mid = (r.min.y + r.max.y) / 2;

  gui::Sense main_sense{true, row.drag.has_value(), true};
  Response main = ui.interact(id, g.main, main_sense);
  ctx.publish_node(main.id, gui::Role::TreeItem);
  std::optional<Response> fold, eye, lock;
  if (g.disclosure) fold = ui.interact(id.with("fold"), *g.disclosure, gui::Sense::clicks());
  if (g.eye) eye = ui.interact(id.with("eye"), *g.eye, gui::Sense::click_and_drag());
  if (g.lock) lock = ui.interact(id.with("lock"), *g.lock, gui::Sense::clicks());

  gui::Painter p = ui.painter().narrowed(r);
  const theme::TabAccent accent = gui::tab_accent_current(ctx);
  // The buttons are sensed apart from the main part, so their hover has to be added for the row to
  // stay lit as the pointer crosses them.
  const bool hovered = main.hovered || (fold && fold->hovered) || (eye && eye->hovered) || (lock && lock->hovered);
  const gui::CornerRadii radius = gui::CornerRadii::same(static_cast<float>(std::max(t.radius_sm - 1, 0)));
  if (row.selected) {
    p.rect_filled(r, radius, accent.soft);
  } else if (hovered) {
    p.rect_filled(r, radius, t.hover);
  }
  // A mark of 0 draws nothing, 1 a bar 3 wide in full accent, and any other value a bar 2 wide at
  // 40 percent.
  if (row.mark != 0) {
    const float bar = row.mark == 1 ? 3.0f : 2.0f;
    const Color ink = row.mark == 1 ? accent.accent : d::times(accent.accent, 0.4f);
    p.rect_filled({{r.min.x, r.min.y + m::space_2(t)}, {r.min.x + bar, r.max.y - m::space_2(t)}}, {}, ink);
  }
  float c = g.content;
  if (row.expanded) {
    disclosure::paint_chevron(p, {c + m::space_6(t), mid}, t.metric_10, *row.expanded,
                              fold && fold->hovered ? t.text : t.text_dim);
    c += m::space_16(t);
  }
  if (row.number) {
    if (!row.number->empty()) {
      text::paint_anchored(ctx, p, {c + 20, mid}, text::Anchor{text::Align::End, text::Align::Centre}, *row.number, gui::FontId{t.size_04, ""},
                           t.text_dim);
    }
    c += 20 + m::space_4(t);
  }
  TreeResponse out;
  float start = c;
  // At most one of thumb, dot and icon is used, in that order; with none of them the name starts
  // at c.
  if (row.thumb) {
    const float s = std::min(26.0f, std::max(0.0f, std::isnan(*row.thumb) ? 0.0f : *row.thumb));
    const Rect slot{{c, mid - s / 2}, {c + s, mid + s / 2}};
    registry::publish_target(name + ":thumb", slot);
    out.thumb = slot;
    start = c + s + 5;
  } else if (row.dot) {
    const Vec2 centre{c + m::space_8(t), mid};
    p.circle_filled(centre, m::space_6(t), *row.dot);
    const gui::Stroke ring = t.borders.container ? gui::Stroke{t.borders.container->width, t.borders.container->color}
                                                 : gui::Stroke{1, t.control_border};
    p.circle_stroke(centre, m::space_6(t), ring);
    start = c + 21;
  } else if (!row.icon.empty()) {
    Color ink = row.selected ? accent.ink : t.icon;
    if (row.dimmed) ink = d::times(ink, 0.4f);
    d::icon_in(ctx, p, {{c, mid - 8}, {c + 16, mid + 8}}, row.icon, ink);
    start = c + 21;
  }
  const float end = g.slots_left - m::space_4(t);
  float limit = end;
  if (!row.summary.empty() && g.summary_shown) {
    const float max_width = 0.45f * std::max(0.0f, g.slots_left - start - m::space_4(t));
    const auto galley = d::one_line(ctx, row.summary, t.size_04, "", max_width);
    // The laid-out galley holds the cut text; painting it as laid out keeps the cut.
    const Vec2 size = galley->size();
    p.text(text::centred_in(ctx, *galley, end - size.x / 2, mid), galley, t.text_dim);
    limit = end - galley->size().x - m::space_6(t);
  }
  const std::string family = row.selected ? std::string(look::fonts::semibold_key) : std::string();
  if (!row.tag_icon.empty()) {
    // Measured uncut and in the family the name is painted with, as semibold text can have another
    // width.
    const float name_width = d::one_line(ctx, row.name, t.size_07, family)->size().x;
    // Drawn only if the whole name, the gap and the icon fit before the limit; a name that has to
    // be elided loses its tag icon.
    if (limit >= start + name_width + m::space_6(t) + 12) {
      Color ink = row.dimmed ? d::times(t.text_dim, 0.4f) : t.text_dim;
      d::icon_in(ctx, p, {{start + name_width + m::space_6(t), mid - 6}, {start + name_width + m::space_6(t) + 12, mid + 6}},
                 row.tag_icon, ink);
    }
  }
  {
    const Color ink = row.selected ? accent.ink : row.dimmed ? t.text_dim : t.text;
    const Rect text_rect{{start, r.min.y}, {std::max(limit, start), r.max.y}};
    text::paint_text_aligned_elided(ui, text_rect, row.name, gui::FontId{t.size_07, family}, ink, false, false);
  }
  if (g.badge) {
    // 0 and 1 are icons, 3 a success dot, anything else an accent dot. 255 never gets here, since
    // row_geometry gives it no slot.
    if (row.badge == 0 || row.badge == 1) {
      d::icon_in(ctx, p, d::centred_square(*g.badge, 12), row.badge == 0 ? "error" : "warning",
                 row.badge == 0 ? t.error : t.warning);
    } else {
      p.circle_filled(*g.badge, m::space_3(t), row.badge == 3 ? t.form_success : t.accent);
    }
  }
  RowInput in;
  auto toggle = [&](const Response& resp, std::string_view icon, bool on, std::string_view text_id, std::string_view suffix) {
    const Color ink = resp.hovered ? t.text : on ? t.icon : d::times(t.icon, 0.4f);
    d::icon_in(ctx, p, d::centred_square(gui::centre_of(resp.rect), 15), icon, ink);
    const std::string label = ui_text::interpolate(ui_text::tr_by_id(text_id), {{"name", row.name}});
    gui::AccessNode& node = ctx.publish_node(resp.id, gui::Role::Button);
    node.label = label;
    node.selected = on;
    registry::publish_target(name + std::string(suffix), resp.rect);
    container::backing_on_hover_text(ui, resp, label);
    return resp.clicked;
  };
  // row_geometry makes a lock rect only when row.locked holds a value, so there is one to read
  // here; the eye goes by the same rule with row.visible.
  if (lock) in.lock_clicked = toggle(*lock, *row.locked ? "lock" : "unlock", *row.locked, "ui.lock", ":lock");
  if (eye) {
    in.eye_clicked = toggle(*eye, *row.visible ? "eye" : "suppress", *row.visible, "ui.show", ":eye");
    out.eye = eye->rect;
  }
  if (fold) {
    const std::string_view label = ui_text::tr_by_id(*row.expanded ? "ui.collapse" : "ui.expand");
    gui::AccessNode& node = ctx.publish_node(fold->id, gui::Role::DisclosureTriangle);
    node.label = std::string(label);
    node.selected = *row.expanded;
    node.expanded = *row.expanded;
    registry::publish_target(name + ":fold", fold->rect);
    container::backing_on_hover_text(ui, *fold, label);
    in.fold_clicked = fold->clicked;
  }
  {
    gui::AccessNode& node = ctx.publish_node(main.id, gui::Role::TreeItem);
    node.label = std::string(row.name);
    node.selected = row.selected;
    if (row.expanded) node.expanded = *row.expanded;
    registry::publish_target(name, r);
  }
  // The toolkit reports a double click on the second press, and the release after it as
  // one more click: that release belongs to the double click and is not a Click.
  const WidgetId second_press = id.with("zorl_tree_double");
  // Read before the flag changes below: on the release the flag is removed in the same pass, yet
  // that click must still be dropped.
  const bool swallow = ctx.memory().find_temp<bool>(second_press) != nullptr;
  in.double_clicked = main.double_clicked;
  in.clicked = main.clicked && !swallow;
  if (main.double_clicked) {
    ctx.memory().temp<bool>(second_press) = true;
  } else if (swallow && !main.held) {
    // Waits for held to end, not for a click, so a second press let go outside the row clears the
    // flag too.
    ctx.memory().remove_temp(second_press);
  }
  in.modifiers = ctx.modifiers();
  in.secondary_clicked = main.secondary_clicked;
  in.context_at = ctx.pointer_pos().value_or(gui::centre_of(r));

  if (row.drag) {
    if (main.drag_started) ctx.set_drag_payload(TreeDrag{*row.drag});
    if (main.dragged) {
      ctx.set_cursor(gui::CursorIcon::Grabbing);
      if (const std::optional<Vec2> at = ctx.pointer_pos()) {
        const auto galley = d::one_line(ctx, row.name, t.size_07, "");
        const Vec2 size = galley->size();
        const Rect box{{at->x + m::space_12(t), at->y - m::space_10(t)},
                       {at->x + m::space_12(t) + size.x + m::space_16(t), at->y - m::space_10(t) + size.y + m::space_8(t)}};
        gui::Area ghost;
        ghost.id = WidgetId::named("zorl_tree_ghost");
        ghost.position = box.min;
        ghost.order = gui::Order::Tooltip;
        // Taking no input, the ghost leaves the tree's layer the hovered one, as pointer_over
        // requires for a drop.
        ghost.interactable = false;
        ghost.size = gui::size_of(box);
        gui::show_area(ctx, ghost, [&](Region& layer) {
          gui::Painter screen(layer.painter().canvas(), ctx.screen_rect());
          screen.rect_filled(box, gui::CornerRadii::same(t.radius_sm), t.dialog_body);
          const gui::Stroke edge = t.borders.primary ? gui::Stroke{t.borders.primary->width, t.borders.primary->color}
                                                     : gui::Stroke{1, t.dialog_border};
          screen.rect_stroke(box, gui::CornerRadii::same(t.radius_sm), edge, gui::StrokeKind::Inside);
          screen.text({box.min.x + m::space_8(t), box.min.y + m::space_4(t)}, galley, t.text);
        });
      }
    }
  }
  std::vector<TreeEvent> moved;
  // Comes after the row is painted, so the drop line is on top, and after the payload is set. It
  // adds at most one event, and that is a Moved, so front and get both hold.
  reorder(ui, row, r, moved);
  if (!moved.empty()) in.moved = std::get<Moved>(moved.front());
  out.events = row_events(row, in);
  out.response = row.tooltip ? container::backing_on_hover_text(ui, main, *row.tooltip) : main;
  return out;
}

}  // namespace zorl::ui::tree
