#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/panels/panels.hpp"
#include "app/properties/cards.hpp"
#include "app/properties/text.hpp"
#include "app/state/documents/drawing.hpp"
#include "app/state/production/worksheet.hpp"
#include "app/state/properties/properties_object.hpp"
#include "app/state/properties/properties_settings.hpp"
#include "app/state/properties/properties_underlay.hpp"
#include "app/state/properties/satin_advice.hpp"
#include "ui/widgets.hpp"
#include "zorl/commands/menu.hpp"
#include "zorl/gui/context.hpp"
#include "zorl/gui/memory.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/choice.hpp"
#include "zorl/ui/command_menus.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/menu.hpp"
#include "zorl/ui/row_controls.hpp"
#include "zorl/ui/sections.hpp"
#include "zorl/ui/swatches.hpp"
#include "zorl/ui/widgets.hpp"
#include "app/state/commands/menus.hpp"

namespace tavelo::app::properties {

namespace gui = zorl::gui;
namespace zui = zorl::ui;
namespace kit = ::tavelo::ui::widgets;
using zorl::theme::Tokens;

namespace {
namespace object_view {

constexpr std::string_view semibold = "ui-semibold";

// The object with this id in the front design, looked up afresh: an operation run in this
// frame may have replaced or removed it.
design::EmbObject* find(App& app, ObjectId id) { return app.front.design.get(id); }

bool inches(const App& app) { return app.library.units == production::Units::Inches; }

// A text in a font and colour, wrapped at the available width when `wrap`.
gui::Response label(Region& ui, std::string_view text, const gui::FontId& font, gui::Color colour, bool wrap) {
  return text_label(ui, text, font, colour, wrap ? Lines::Wrapped : Lines::One);
}

float text_width(Region& ui, std::string_view text, const gui::FontId& font) {
  gui::TextFormat format;
  format.font = font;
  const float w = gui::layout(ui.ctx(), text, format)->size().x;
  return std::isfinite(w) ? w : 0.0f;
}

// Space at the top and foot of a card body.
template <class F>
auto body(Region& ui, F&& draw) {
  zui::sections::add_space(ui, 2.0f);
  if constexpr (std::is_void_v<std::invoke_result_t<F&, Region&>>) {
    draw(ui);
    zui::sections::add_space(ui, 6.0f);
  } else {
    auto out = draw(ui);
    zui::sections::add_space(ui, 6.0f);
    return out;
  }
}

// ---- 2. the header ----

void header(Region& ui, App& app, ObjectId id, std::size_t index) {
  const Tokens t = Tokens::get();
  const HeaderText text = header_text(app.front.design, index);
  bool renamed = false;
  std::optional<gui::WidgetId> field;
  (void)ui.scope(gui::Layout::wrapping(), [&](Region& row) {
    design::EmbObject* object = find(app, id);
    const gui::Response icon = row.allocate({24.0f, 24.0f}, gui::Sense::hover());
    panels::kind_icon(row.ctx(), row.painter(), icon.rect, *object, t.form_dim);

    const gui::FontId font{15.0f, std::string(semibold)};
    zui::fields::TextBox box;
    box.font = font;
    // The 12 points the field adds are its inner margins; where the form's margins are
    // wider the name would be cut, so the field grows by the difference (and the caret).
    const float margins = std::fmax(0.0f, 2.0f * t.metric_08 - 12.0f) + 2.0f;
    box.width = name_field_width(text_width(row, object->name, font) + margins, row.available().width());
    const gui::Response name = zui::layout::named_control(
        row, "Object name", [&](Region& in) { return zui::fields::text_box(in, object->name, box); });
    field = name.id;
    renamed = name.changed;

    const gui::Response stats = label(row, text.stats, gui::FontId{11.0f, ""}, t.text_dim, false);
    (void)zui::container::backing_on_hover_text(row, stats, text.hover);
  });
  // The sequence list asks for a rename: the field takes the keyboard this frame.
  if (app.rename_request && field) ui.ctx().request_focus(*field);
  app.rename_request = false;
  if (renamed) name_changed(app);
}

// ---- 3. the group row ----

void group_row(Region& ui, App& app, ObjectId id) {
  const design::EmbObject* object = find(app, id);
  if (object == nullptr || !object->group) return;
  bool clicked = false;
  (void)ui.scope(gui::Layout::across(), [&](Region& row) {
    (void)zui::swatches::chip(row, "In a group");
    clicked = zui::widgets::small_button(row, "Ungroup").clicked;
  });
  if (clicked) ungroup(app, id);
}

// ---- 5. the role section ----

void role_section(Region& ui, App& app, ObjectId id) {
  const Tokens t = Tokens::get();
  design::EmbObject* object = find(app, id);
  const RoleText before = role_text(object->role->kind);
  zui::sections::add_space(ui, 6.0f);
  (void)label(ui, std::string("\uEAE0  ") + std::string(before.title), gui::FontId{12.5f, std::string(semibold)},
              t.text, false);
  (void)label(ui, before.help, gui::FontId{13.0f, ""}, t.form_dim, true);
  zui::sections::add_space(ui, 4.0f);

  design::RoleKind kind = object->role->kind;
  if (zui::widgets::choice<design::RoleKind>(
          ui, "Role", kind, {{design::RoleKind::CutLine, "Cut line"}, {design::RoleKind::Reference, "Reference"}})) {
    set_role_kind(app, id, kind);
  }
  object = find(app, id);
  if (role_text(object->role->kind).held_row) {
    bool held = !object->role->unlocked;
    const gui::Response r = kit::checkbox(ui, held, "Held in place");
    (void)zui::container::backing_on_hover_text(
        ui, r, "A reference held in place can't be dragged, nudged or aligned by accident");
    if (r.changed || r.clicked) set_held(app, id, held);
  }
  zui::sections::add_space(ui, 4.0f);
  const gui::Response sew = zui::widgets::secondary_button(ui, "\uE82E  Sew it instead");
  (void)zui::container::backing_on_hover_text(ui, sew, "Make it an ordinary object again, sewn in its place in the order");
  if (sew.clicked) sew_instead(app, id);
}

// ---- 6. the hand-edit notice ----

void hand_edit_notice(Region& ui, App& app, ObjectId id) {
  const Tokens t = Tokens::get();
  zui::sections::add_space(ui, 6.0f);
  bool edit = false;
  bool discard = false;
  kit::filled_row(ui, t.panel_header, gui::Stroke{1.0f, t.border}, 8.0f, 8.0f, [&](Region& inner) {
    (void)inner.scope(gui::Layout::across(), [&](Region& line) {
      (void)label(line, "\uE57E", gui::FontId{15.0f, ""}, t.form_dim, false);
      (void)label(line,
                  "Stitches edited by hand. They're kept exactly: changing the settings or shape won't regenerate "
                  "them.",
                  gui::FontId{12.5f, ""}, t.text, true);
    });
    (void)inner.scope(gui::Layout::across(), [&](Region& line) {
      edit = zui::widgets::secondary_button(line, "Edit stitches").clicked;
      discard = zui::widgets::secondary_button(line, "Discard hand edits").clicked;
    });
  });
  if (edit) app.command(stitch_tool_command);
  if (discard) discard_hand_edits(app, id);
}

// ---- the plain stitches card ----

void plain_stitches_card(Region& ui, App& app, const Card& card) {
  const Tokens t = Tokens::get();
  bool clicked = false;
  (void)kit::card_showing(ui, card.id, card.title, card.summary, card.open_at_first, [&](Region& b) {
    body(b, [&](Region& in) {
      (void)label(in,
                  "Needle positions kept exactly as imported or frozen. Use the stitch tool (E) to move, add or "
                  "delete single stitches, or to add trims and stops.",
                  gui::FontId{13.0f, ""}, t.form_dim, true);
      clicked = zui::widgets::secondary_button(in, "\uE82E  Edit stitches").clicked;
    });
  });
  if (clicked) app.command(stitch_tool_command);
}

// ---- 10. the stitch type card ----

struct StyleCardResult {
  std::optional<Style> style;
  std::optional<zorl::commands::menu::Pick> command;
};

StyleCardResult style_card(Region& ui, App& app, const design::EmbObject& object, const Card& card) {
  StyleCardResult out;
  const std::span<const Style> styles = offered_styles(object);
  const Style current = object.style;
  (void)kit::card_showing(ui, card.id, card.title, card.summary, card.open_at_first, [&](Region& b) {
    body(b, [&](Region& in) {
      out.style = style_tiles(in, styles, current);
      const gui::Response convert = zui::widgets::secondary_button(in, "Convert the shape\u2026");
      (void)zui::container::backing_on_hover_text(
          in, convert, "Fill to outline, satin to column, lettering to shapes, anything to plain stitches");
      // The menu's rows cost a walk of the command table: built only while it is shown.
      if (!convert.clicked && !zui::menu::Menu::is_open(in.ctx(), zui::menu::Menu::id_for(convert))) return;
      const zorl::commands::menu::MenuBar bar = convert_menu(app);
      std::vector<zui::menu::Item> items;
      if (!bar.menus.empty()) items = zui::command_menus::menu_rows(bar.menus.front(), true);
      const zui::menu::MenuOutput picked = zui::menu::Menu::button_items_output(in.ctx(), convert, items);
      if (picked.chosen) out.command = bar.pick(picked.chosen->id);
    });
  });
  return out;
}

// ---- 17. "How it sews" ----

// The swatch strip: the stitches of a straight satin at its narrowest and widest (or at
// its width), on a rounded backing, labelled when there are two.
void satin_swatch(Region& ui, const design::EmbObject& object, Rgb thread) {
  const Tokens t = Tokens::get();
  const width::SwatchStrip strip = width::satin_swatch(object, thread, ui.available().width());
  const gui::Response area = ui.allocate({strip.width, strip.height}, gui::Sense::hover());
  const gui::Painter& painter = ui.painter();
  const gui::Vec2 origin = area.rect.min;
  painter.rect_filled(area.rect, gui::CornerRadii::same(width::swatch_strip_radius), t.panel_header);
  for (const width::Swatch& swatch : strip.swatches) {
    for (const width::SwatchLine& line : swatch.lines) {
      std::vector<gui::Vec2> points;
      points.reserve(line.points.size());
      for (const geom::Pt& p : line.points) {
        points.push_back({origin.x + static_cast<float>(p.x), origin.y + static_cast<float>(p.y)});
      }
      const gui::Color colour{line.colour.r, line.colour.g, line.colour.b, line.colour.a};
      painter.line(std::move(points), gui::Stroke{line.stroke, colour});
    }
  }
  const gui::FontId font = body_at(ui, width::swatch_label_size);
  for (const width::SwatchLabel& label : strip.labels) {
    gui::TextFormat format;
    format.font = font;
    const auto galley = gui::layout(ui.ctx(), label.text, format);
    const gui::Vec2 size = galley->size();
    const gui::Vec2 at{origin.x + label.centre_x - size.x * 0.5f, origin.y + label.foot_y - size.y};
    // The widest swatch's stitches reach the label's line: the backing keeps it readable.
    painter.rect_filled({{at.x - 3.0f, at.y}, {at.x + size.x + 3.0f, at.y + size.y}}, gui::CornerRadii::same(3.0f),
                        t.panel_header);
    painter.text(at, galley, t.form_dim);
  }
}

// The card body: the swatches, the last change of the stitch count while it is fresh, and
// one warning row per note.
void satin_feedback(Region& ui, std::span<const std::string> notes, const design::EmbObject& object, Rgb thread,
                    gui::WidgetId delta_key) {
  const Tokens t = Tokens::get();
  satin_swatch(ui, object, thread);
  const SatinDelta* change = ui.ctx().memory().find_temp<SatinDelta>(delta_key);
  const std::optional<SatinDelta> kept = change ? std::optional<SatinDelta>(*change) : std::nullopt;
  if (const auto line = width::change_line(kept, ui.ctx().time())) {
    (void)zui::widgets::faint(ui, *line);
  }
  const gui::FontId font = body_at(ui, 11.0f);
  const std::string glyph = icon_glyph(ui.ctx(), "warning");
  for (const std::string& note : notes) {
    auto row = ui.child(gui::Layout::across());
    (void)text_label(*row, glyph, font, t.warning, Lines::One);
    (void)text_label(*row, note, font, t.text, Lines::Wrapped);
  }
}

void satin_look_card(Region& ui, App& app, ObjectId id, const Card& card) {
  const design::EmbObject* object = find(app, id);
  const design::EmbObject copy = object->clone();
  const Rgb rgb = app.front.design.thread(copy.color).rgb;
  const std::uint64_t count = stitch_count(copy);
  // Remembered per object, so another satin selected in between keeps its own count.
  gui::Memory& memory = ui.ctx().memory();
  const gui::WidgetId count_key = ui.id().with("satin count").with(id.value);
  const gui::WidgetId delta_key = ui.id().with("satin delta").with(id.value);
  std::optional<std::uint64_t> previous;
  if (const auto* seen = memory.find_temp<std::uint64_t>(count_key)) previous = *seen;
  memory.temp<std::uint64_t>(count_key) = count;
  if (const auto change = satin_change(previous, count, ui.ctx().time())) {
    memory.temp<SatinDelta>(delta_key) = *change;
  }
  const std::vector<std::string> notes =
      memory.temp<width::NotesMemo>(ui.id().with("satin notes")).notes(copy, inches(app));
  (void)kit::card_showing(ui, card.id, card.title, card.summary, card.open_at_first, [&](Region& b) {
    body(b, [&](Region& in) { satin_feedback(in, notes, copy, rgb, delta_key); });
  });
}

// ---- 19. the shape card ----

struct ShapeCardResult {
  bool closed_changed = false;
  bool to_column = false;
};

ShapeCardResult shape_card_ui(Region& ui, App& app, ObjectId id, const Card& card) {
  ShapeCardResult out;
  (void)kit::card_showing(ui, card.id, card.title, card.summary, card.open_at_first, [&](Region& b) {
    body(b, [&](Region& in) {
      design::EmbObject* object = find(app, id);
      if (auto* path = std::get_if<design::Path>(&object->shape)) {
        (void)zui::widgets::faint(in, card.summary);
        const bool was = path->closed;
        (void)kit::checkbox(in, path->closed, "Closed loop");
        out.closed_changed = path->closed != was;
        // Decided after the tick has written the flag, so the button follows it at once.
        if (offers_column(*object)) {
          const gui::Response r = zui::widgets::secondary_button(in, "Shape the width point by point\u2026");
          (void)zui::container::backing_on_hover_text(in, r, "Turn into a column with two editable edges");
          out.to_column = r.clicked;
        }
      } else if (std::holds_alternative<design::Area>(object->shape)) {
        (void)zui::widgets::faint(in, card.summary);
        (void)zui::widgets::faint(in, "Holes stay open in every fill. Combine shapes (Object menu) to cut more.");
      } else if (const auto* column = std::get_if<design::Column>(&object->shape)) {
        (void)zui::widgets::faint(in, column_text(*column));
      }
    });
  });
  return out;
}

}  // namespace object_view
}  // namespace

void object_properties(Region& ui, App& app) {
  using namespace object_view;
  // 1. The first selected id; nothing drawn when no object has it.
  if (app.front.selection.empty()) return;
  const ObjectId id = app.front.selection.front();
  const auto found = app.front.design.index_of(id);
  if (!found) return;
  const std::size_t index = *found;

  header(ui, app, id, index);
  group_row(ui, app, id);
  zui::sections::add_space(ui, 4.0f);
  (void)zui::sections::divider(ui, "hairline");

  if (find(app, id)->role) {
    role_section(ui, app, id);
    return;
  }
  if (find(app, id)->manual) hand_edit_notice(ui, app, id);
  if (find(app, id) == nullptr) return;

  const production::Units units = app.library.units;
  const bool in = inches(app);
  if (std::holds_alternative<design::Text>(find(app, id)->shape)) {
    lettering_card(ui, app, id);
    if (find(app, id) == nullptr) return;
  }
  thread_card(ui, app);
  if (find(app, id) == nullptr) return;

  if (std::holds_alternative<design::Stitches>(find(app, id)->shape)) {
    const auto plan = card_plan(app.front.design, *find(app, id), units);
    if (const auto card = planned(plan, CardKind::PlainStitches)) plain_stitches_card(ui, app, *card);
    if (const auto at = app.front.design.index_of(id)) sequence_card(ui, app, *at);
    return;
  }

  // The card plan is built once and again only after a step that changed the object:
  // each build summarises the settings and measures the shape.
  std::vector<PlannedCard> plan = card_plan(app.front.design, *find(app, id), units);

  // 10. Stitch type: a new style, or a conversion that may replace or remove the object.
  {
    const auto card = planned(plan, CardKind::Style);
    if (!card) {
      // A stitch font's lettering sews its letters' own stitches: only how it joins the
      // others is left to set.
      if (const auto at = app.front.design.index_of(id)) sequence_card(ui, app, *at);
      return;
    }
    const StyleCardResult picked = style_card(ui, app, *find(app, id), *card);
    bool changed = picked.style && choose_style(app, id, *picked.style);
    if (picked.command) {
      run_conversion(app, *picked.command);
      if (find(app, id) == nullptr) return;
      changed = true;
    }
    // A conversion may keep the id and make the object plain stitches or a role object,
    // whose views differ from this one: the next frame draws the right one.
    const design::EmbObject* now = find(app, id);
    if (now->role || std::holds_alternative<design::Stitches>(now->shape)) return;
    if (changed) plan = card_plan(app.front.design, *now, units);
  }

  // 11. Read again after the style step.
  design::EmbObject* object = find(app, id);
  const Style style = object->style;
  const DirectionMode direction = direction_mode(*object);
  const std::optional<BorderBend> border = border_bend(app.front.design, *object, units);

  // 12. The working copy and its untouched reference.
  Params working = object->params;
  const Params reference = working;
  const bool centre_line = std::holds_alternative<design::Path>(object->shape);
  const std::vector<design::Thread> threads = app.front.design.threads;
  const std::optional<Card> planned_stitch = planned(plan, CardKind::Settings);
  if (!planned_stitch) return;
  const Card stitch = *planned_stitch;
  Mixed touched;
  const std::optional<SettingsAction> action =
      kit::card_showing(ui, stitch.id, stitch.title, stitch.summary, stitch.open_at_first, [&](Region& b) {
        return body(b, [&](Region& rows) {
          return settings_rows(rows, style, centre_line, direction, working, threads, in, Mixed{}, touched,
                               std::nullopt, border);
        });
      });

  // 13. Applique stages.
  if (const auto card = planned(plan, CardKind::Applique)) {
    const std::optional<bool> export_cuts =
        kit::card_showing(ui, card->id, card->title, card->summary, card->open_at_first, [&](Region& b) {
          return body(b, [&](Region& rows) { return applique_rows(rows, working.applique, in); });
        });
    if (export_cuts && *export_cuts) export_cut_lines(app);
  }

  // 14. Underlay, or the merrow's note in its place.
  if (const auto card = planned(plan, CardKind::Merrow)) {
    (void)kit::card_showing(ui, card->id, card->title, card->summary, card->open_at_first,
                            [&](Region& b) { body(b, [&](Region& rows) { outcome(rows, merrow_note); }); });
  } else if (const auto under = planned(plan, CardKind::Underlay)) {
    const bool stages = app.show_stages;
    const std::optional<bool> flip =
        kit::card_showing(ui, under->id, under->title, under->summary, under->open_at_first, [&](Region& b) {
          return body(b, [&](Region& rows) { return underlay_rows(rows, working.underlay, in, stages); });
        });
    if (flip && *flip) app.show_stages = !app.show_stages;
  }

  // 15. The working copy written back once, validated.
  bool changed = write_back(app, id, working, reference);

  // 16. The settings action; an operation may replace or remove the object.
  if (action && action->kind != SettingsAction::Kind::None) {
    settings_action(app, id, *action);
    if (find(app, id) == nullptr) return;
    changed = true;
  }

  // 17. "How it sews", while the object at the same place is still this one.
  if (style == Style::Satin) {
    const auto at = app.front.design.index_of(id);
    if (at && *at == index && find(app, id)->style == Style::Satin) {
      if (changed) plan = card_plan(app.front.design, *find(app, id), units);
      if (const auto card = planned(plan, CardKind::SatinLook)) satin_look_card(ui, app, id, *card);
    }
  }

  // 18. The sequence card at the object's place now.
  if (const auto at = app.front.design.index_of(id)) {
    sequence_card(ui, app, *at);
  } else {
    return;
  }
  if (find(app, id) == nullptr) return;

  // 19. The shape card; the column request replaces the object.
  if (const auto shape = shape_card(*find(app, id), units);
      shape && !std::holds_alternative<design::Stitches>(find(app, id)->shape) &&
      !std::holds_alternative<design::Text>(find(app, id)->shape)) {
    const ShapeCardResult asked = shape_card_ui(ui, app, id, *shape);
    if (asked.closed_changed) closed_changed(app, id);
    if (asked.to_column) {
      make_column(app, id);
      if (find(app, id) == nullptr) return;
    }
  }

  // 20. Saved styles.
  saved_styles_card(ui, app, id);
}

}  // namespace tavelo::app::properties
