#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "app/sequence/sequence.hpp"
#include "app/state/canvas/canvas_state.hpp"
#include "app/state/properties/properties_thread.hpp"
#include "app/state/panels/sequence_model.hpp"
#include "app/state/panels/timeline_model.hpp"
#include "design/design.hpp"
#include "ui/look.hpp"
#include "ui/widgets.hpp"
#include "zorl/core/utf8.hpp"
#include "zorl/gui/context.hpp"
#include "zorl/gui/scroll.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/look/fonts.hpp"
#include "zorl/look/icons/icons.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/choice.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/sections.hpp"
#include "zorl/ui/swatches.hpp"
#include "zorl/ui/widgets.hpp"
#include "diagnostics/diagnostics.hpp"
#include "production/production.hpp"

namespace tavelo::app::sequence {

namespace gui = zorl::gui;
namespace zui = zorl::ui;

namespace {
namespace list_detail {

// How far the rows sit in from the list's left edge: room for the colour bar, which
// runs 4 to 6.5 points left of its block.
constexpr float bar_room = 8.0f;
constexpr float header_height = 22.0f;
// The framework's tree row is this tall; rows out of view keep their place by it.
constexpr float row_height = 26.0f;

std::string glyph_of(std::string_view name) { return tavelo::ui::widgets::glyph(name); }

gui::FontId semibold() { return gui::FontId{12.5f, std::string(zorl::look::fonts::semibold_key)}; }

// One line of text at the cursor, cut with "…" beyond `max_width`, announced as a label.
gui::Response line_label(gui::Region& ui, std::string_view text, const gui::FontId& font, gui::Color colour,
                         float max_width) {
  gui::TextFormat format;
  format.font = font;
  format.wrap_width = std::fmax(max_width, 0.0f);
  format.max_rows = 1;
  const auto galley = gui::layout(ui.ctx(), text, format);
  const gui::Vec2 size = galley->size();
  const gui::Response r = ui.allocate({std::fmax(size.x, 0.0f), std::fmax(size.y, 0.0f)}, gui::Sense::hover());
  ui.painter().text(r.rect.min, galley, colour);
  zui::widgets::name(ui, r, gui::Role::Label, std::nullopt, text);
  return r;
}

// Wrapped text in the given colour, as wide as the region allows.
void wrapped(gui::Region& ui, std::string_view text, gui::Color colour) {
  gui::TextFormat format;
  format.font = ui.style().font(gui::TextStyle::Body);
  const float width = std::fmax(ui.available().width(), 0.0f);
  if (std::isfinite(width) && width > 0.0f) format.wrap_width = width;
  const auto galley = gui::layout(ui.ctx(), text, format);
  const gui::Response r = ui.allocate(galley->size(), gui::Sense::hover());
  ui.painter().text(r.rect.min, galley, colour);
  zui::widgets::name(ui, r, gui::Role::Label, std::nullopt, text);
}

gui::Color opaque(Rgb c) { return {c.r, c.g, c.b, 255}; }

// A row of the given height across the region, its items centred down it. A child
// across the whole available height would centre them in the whole panel.
std::unique_ptr<gui::Region> fixed_row(gui::Region& ui, float height, std::string_view salt) {
  const gui::Rect rect = ui.allocate({std::fmax(ui.available().width(), 0.0f), height}, gui::Sense::hover()).rect;
  return ui.child_at(rect, gui::Layout::across().centred(), salt);
}

// This frame's Escape, unless a menu or popup drawn before the panel took it.
bool escape_still_here(const gui::Context& ctx) {
  return std::any_of(ctx.events().begin(), ctx.events().end(), [](const gui::InputEvent& e) {
    const auto* key = std::get_if<gui::event::Key>(&e);
    return key != nullptr && key->key == gui::Key::Escape && key->pressed;
  });
}

// A text field held the keyboard when the last frame ended: an Escape now leaves it.
bool text_had_keyboard(const gui::Context& ctx) {
  const gui::AccessTree& tree = ctx.last_access_tree();
  if (!tree.focus) return false;
  const gui::AccessNode* node = tree.find(*tree.focus);
  return node != nullptr && (node->role == gui::Role::TextInput || node->role == gui::Role::MultilineTextInput);
}

// What one frame of the list noted, and the scroll request it serves.
struct Frame {
  Pending pending;
  std::optional<gui::WidgetId> picked_row;  // the row a click picked an object in
  bool scroll_request = false;
  bool scrolled = false;
};

// Notes a row's events; `sewn` rows also take drops and keep their hover while dragged.
void note_row(Frame& f, gui::Region& ui, const zui::tree::TreeResponse& row, ObjectId id, bool sewn, bool selected) {
  for (const zui::tree::TreeEvent& event : row.events) {
    std::visit(
        [&](const auto& e) {
          using E = std::decay_t<decltype(e)>;
          if constexpr (std::is_same_v<E, zui::tree::Click>) {
            const bool additive = e.modifiers.shift || e.modifiers.ctrl || e.modifiers.command;
            f.pending.click = Pending::Click{id, additive};
            f.picked_row = row.response.id;
          } else if constexpr (std::is_same_v<E, zui::tree::Visible>) {
            f.pending.eye = id;
          } else if constexpr (std::is_same_v<E, zui::tree::Locked>) {
            f.pending.lock = id;
          } else if constexpr (std::is_same_v<E, zui::tree::DoubleClick>) {
            f.pending.double_click = id;
          } else if constexpr (std::is_same_v<E, zui::tree::Moved>) {
            if (sewn) f.pending.drop = Pending::Drop{e.from, e.to};
          }
        },
        event);
  }
  if (row.response.hovered || (sewn && row.response.dragged)) f.pending.hover = id;
  if (f.scroll_request && selected && !f.scrolled) {
    gui::scroll_to_rect(ui.ctx(), row.response.rect, std::nullopt, 0.5f);
    f.scrolled = true;
  }
}

// The block's header: swatch, thread name, needle chip and the two move arrows.
void block_header(gui::Region& ui, Frame& f, const design::Thread& thread, std::size_t block, std::size_t blocks,
                  std::optional<std::uint8_t> needle) {
  const zorl::theme::Tokens t = zorl::theme::Tokens::get();
  const float width = std::fmax(ui.available().width(), 0.0f);
  const gui::Rect rect = ui.allocate({width, header_height}, gui::Sense::hover()).rect;
  const bool arrows = blocks > 1;
  const float reserve = (arrows ? 40.0f : 0.0f) + (needle ? 36.0f : 0.0f);

  auto left = ui.child_at(rect, gui::Layout::across().centred(), "block head");
  (void)zui::swatches::swatch_mark(*left, {thread.rgb.r, thread.rgb.g, thread.rgb.b}, 14.0f);
  (void)line_label(*left, thread.name, semibold(), t.text, std::fmax(left->available().width() - reserve, 40.0f));

  auto right = ui.child_at(rect, gui::Layout::right_to_left().centred(), "block tail");
  right->style_mut().spacing.item_spacing.x = 2.0f;
  if (arrows) {
    const auto arrow = [&](std::string_view icon, std::string_view tip, bool enabled, bool later) {
      auto slot = right->child(gui::Layout::right_to_left().centred());
      if (!enabled) slot->disable();
      const gui::Response r = tavelo::ui::widgets::icon_button_sized(*slot, glyph_of(icon), tip, 2, 20.0f);
      if (r.clicked && enabled) f.pending.block_move = Pending::BlockMove{block, later};
    };
    arrow("arrow_down", "Sew this colour block later", block + 1 < blocks, true);
    arrow("arrow_up", "Sew this colour block earlier", block > 0, false);
  }
  if (needle) (void)zui::swatches::needle_chip(*right, *needle);
}

// The list inside the scroll area: the drawn blocks with their rows and colour bars,
// then the objects that are never sewn.
void rows_of(gui::Region& rows, const gui::Painter& painter, App& app, Frame& f, const NeedleMap& needles,
             std::string_view key) {
  const zorl::theme::Tokens t = zorl::theme::Tokens::get();

  const Doc& d = app.front;
  const design::Design& design = d.design;
  const std::vector<ColourBlock> blocks = colour_blocks(design.objects);
  std::vector<bool> match(design.objects.size());
  bool any = false;
  for (std::size_t i = 0; i < design.objects.size(); ++i) {
    match[i] = matches(design.objects[i], key);
    any = any || match[i];
  }
  if (!key.empty() && !any) {
    zui::sections::add_space(rows, 10.0f);
    (void)zui::widgets::faint(rows, "No object matches. Clear the filter to see them all.");
  }
  const auto selected = [&](ObjectId id) { return std::find(d.selection.begin(), d.selection.end(), id) != d.selection.end(); };
  const bool dark = zorl::theme::is_dark();
  // Only what lies in the view, give or take a row, is drawn: the rest of a long list
  // keeps its place as empty space, so the scroll area keeps its height and the rows
  // their positions.
  const gui::Rect view = rows.clip_rect();
  const float width = std::fmax(rows.available().width(), 0.0f);
  const auto in_view = [&](float height) {
    const float y = rows.cursor().y;
    return y + height >= view.min.y - row_height && y <= view.max.y + row_height;
  };
  // A row left undrawn; the scroll request still finds it.
  const auto skip_row = [&](bool is_selected) {
    const gui::Rect r = rows.place({width, row_height});
    if (f.scroll_request && is_selected && !f.scrolled) {
      gui::scroll_to_rect(rows.ctx(), r, std::nullopt, 0.5f);
      f.scrolled = true;
    }
    return r.max.y;
  };

  for (std::size_t b = 0; b < blocks.size(); ++b) {
    const ColourBlock& block = blocks[b];
    bool drawn = false;
    for (std::size_t i = block.start; i < block.end && !drawn; ++i) drawn = !design.objects[i].role && match[i];
    if (!drawn) continue;
    zui::sections::add_space(rows, 6.0f);
    const ThreadIndex thread_index = design.objects[block.start].color;
    const design::Thread thread = design.thread(thread_index);
    const auto needle = needles.find(thread_index);
    const float header_top = rows.cursor().y;
    const float header_left = rows.cursor().x;
    if (in_view(header_height)) {
      auto scope = rows.child(gui::Layout::down(), "block " + std::to_string(b));
      block_header(*scope, f, thread, b, blocks.size(),
                   needle == needles.end() ? std::nullopt : std::optional<std::uint8_t>(needle->second));
    } else {
      (void)rows.place({width, header_height});
    }
    float bottom = rows.cursor().y;
    for (std::size_t i = block.start; i < block.end; ++i) {
      const design::EmbObject& o = design.objects[i];
      if (o.role || !match[i]) continue;
      const bool is_selected = selected(o.id);
      if (!in_view(row_height)) {
        bottom = skip_row(is_selected);
        continue;
      }
      const std::string tip = row_tip(o) + array_clause(design, o.id);
      const zui::tree::TreeResponse row =
          object_row(rows, o, i, thread.rgb, is_selected, canvas_state(app).hover_object == o.id, tip);
      note_row(f, rows, row, o.id, true, is_selected);
      bottom = row.response.rect.max.y;
    }
    const gui::Rect bar{{header_left - 6.5f, header_top + 3.0f}, {header_left - 4.0f, bottom - 2.0f}};
    if (bar.height() > 4.0f) {
      painter.rect_filled(bar, gui::CornerRadii::same(1.0f), opaque(thread.rgb));
      if (bar_outline(thread.rgb, dark)) {
        painter.rect_stroke(bar, gui::CornerRadii::same(1.0f), {1.0f, t.control_border}, gui::StrokeKind::Inside);
      }
    }
  }

  std::vector<std::size_t> unsewn;
  for (std::size_t i = 0; i < design.objects.size(); ++i) {
    if (design.objects[i].role && match[i]) unsewn.push_back(i);
  }
  if (unsewn.empty()) return;
  zui::sections::add_space(rows, 10.0f);
  {
    auto head = fixed_row(rows, header_height, "not sewn");
    const std::string title = glyph_of("cut") + "  Not sewn";
    (void)line_label(*head, title, semibold(), t.text, std::fmax(head->available().width(), 0.0f));
    (void)zui::widgets::faint(*head, "cut lines and references");
  }
  for (const std::size_t i : unsewn) {
    const design::EmbObject& o = design.objects[i];
    const bool is_selected = selected(o.id);
    if (!in_view(row_height)) {
      (void)skip_row(is_selected);
      continue;
    }
    const zui::tree::TreeResponse row = object_row(rows, o, std::nullopt, design.thread(o.color).rgb, is_selected,
                                                   canvas_state(app).hover_object == o.id, row_tip(o));
    note_row(f, rows, row, o.id, false, is_selected);
  }
}

void list(gui::Region& area, App& app, Frame& f, const NeedleMap& needles, std::string_view key, bool scrolls) {
  std::unique_ptr<gui::Region> clear;
  gui::Region* ui = &area;
  if (scrolls) {
    clear = zui::tree::keep_clear_of_the_scroll_bar(area);
    ui = clear.get();
  }
  const gui::Rect outer = ui->available();
  auto rows = ui->child_at({{outer.min.x + bar_room, outer.min.y}, outer.max}, gui::Layout::down(), "rows");
  rows->style_mut().spacing.item_spacing.y = 1.0f;
  rows_of(*rows, ui->painter(), app, f, needles, key);
  // The rows' regions stand apart from the scroll area's own; it learns their height here.
  const gui::Rect used = rows->used_rect();
  const float height = used.max.y > outer.min.y ? used.max.y - outer.min.y : 0.0f;
  (void)area.allocate({std::fmax(outer.width(), 0.0f), height}, gui::Sense::hover());
}

}  // namespace list_detail
}  // namespace

void left_panel(gui::Region& ui, App& app) {
  // Other parts of the window (a command, the export sheet) ask for the Checks page.
  if (std::exchange(app.show_checks, false)) app.left_tab = LeftTab::Checks;
  // Escape on the Checks page goes back to Sequence, but only a press that did nothing
  // else: the key pass says whether it was left unused.
  if (app.left_tab == LeftTab::Checks && app.sheet == SheetKind::None && app.escape_unused &&
      list_detail::escape_still_here(ui.ctx()) && !list_detail::text_had_keyboard(ui.ctx())) {
    app.left_tab = LeftTab::Sequence;
  }
  app.escape_unused = false;

  const zorl::theme::Tokens t = zorl::theme::Tokens::get();
  {
    auto row = list_detail::fixed_row(ui, 28.0f, "left tabs");
    (void)zui::widgets::segmented<LeftTab>(*row, "Left panel", app.left_tab,
                                           {{LeftTab::Sequence, "Sequence"}, {LeftTab::Checks, "Checks"}});
    if (const std::optional<IssuePill> pill = issue_pill(app.front.warnings)) {
      const gui::Response r = zui::widgets::pill(*row, pill->text, t.on_accent, pill->error ? t.error : t.warning);
      zui::widgets::name(*row, r, gui::Role::Label, std::nullopt, pill->tip);
      (void)zui::container::backing_on_hover_text(*row, r, pill->tip);
    }
  }
  zui::sections::add_space(ui, 4.0f);
  (void)zui::sections::divider(ui, "hairline");

  if (app.left_tab == LeftTab::Checks) {
    checks_panel(ui, app);
    return;
  }
  sequence_panel(ui, app);
}

void sequence_panel(gui::Region& ui, App& app) {
  namespace d = list_detail;
  const zorl::theme::Tokens t = zorl::theme::Tokens::get();
  Doc& doc = app.front;
  zui::sections::add_space(ui, 4.0f);
  {
    const float width = std::fmax(ui.available().width(), 0.0f);
    const gui::Rect rect = ui.allocate({width, 32.0f}, gui::Sense::hover()).rect;
    const float text_width = std::fmax(width - 40.0f, 60.0f);
    auto text = ui.child_at({rect.min, {rect.min.x + text_width, rect.max.y}}, gui::Layout::across().centred(), "summary");
    // The stops as the timeline counted them for this plan: counting them here would walk
    // every record of a large plan in every frame.
    (void)zui::widgets::faint(*text, summary_text(doc.design.objects.size(), doc.plan.colours.size(),
                                                  timeline::front_figures(app).stops));
    auto end = ui.child_at(rect, gui::Layout::right_to_left().centred(), "optimize");
    const std::string tip =
        "Optimize the order: fewer colour changes and jumps, keeping locked objects, overlaps and patch stages in place";
    if (tavelo::ui::widgets::icon_button_sized(*end, d::glyph_of("sparkle"), tip, 2, 32.0f).clicked) {
      app.command("design.optimize");
    }
  }
  if (doc.design.objects.empty()) {
    zui::sections::add_space(ui, 16.0f);
    d::wrapped(ui, "Objects appear here in the order the machine sews them. Drag them to change it.", t.form_dim);
    return;
  }
  {
    zui::fields::TextBox box;
    box.hint = d::glyph_of("search") + "  Filter by name or stitch type";
    box.width = std::fmax(ui.available().width(), 0.0f);
    box.font = ui.style().font(gui::TextStyle::Body);
    const gui::Response r = zui::widgets::text_box(ui, app.sequence_filter, box);
    zui::widgets::name_with_text(ui, r, gui::Role::TextInput, "Filter the sequence", app.sequence_filter);
  }
  const std::string key = filter_key(app.sequence_filter);
  const NeedleMap needles = needle_map(properties::needle_stops(app), app.machine().needles);

  d::Frame f;
  f.scroll_request = std::exchange(doc.reveal_selection, false);
  const gui::WidgetId scrolls_id = gui::WidgetId::named("sequence scrolls").with(doc.id);
  const bool scrolls = ui.ctx().memory().find_temp<bool>(scrolls_id) != nullptr &&
                       *ui.ctx().memory().find_temp<bool>(scrolls_id);
  gui::ScrollArea area;
  const std::string salt = "sequence " + std::to_string(doc.id);
  area.id_salt = salt;
  const gui::ScrollOutput out =
      gui::scroll_area(ui, area, [&](gui::Region& content) { d::list(content, app, f, needles, key, scrolls); });
  ui.ctx().memory().temp<bool>(scrolls_id) = out.content_size.y > out.view.height() + 0.5f;

  // A pick hands the keyboard on to what was picked: the row lets go of the focus it took
  // with the press, so the arrow keys nudge the selection as after a pick on the canvas.
  if (f.picked_row) {
    ui.ctx().surrender_focus(*f.picked_row);
    canvas_state(app).focus_canvas = true;
  }
  apply_pending(app, f.pending);
}

}  // namespace tavelo::app::sequence
