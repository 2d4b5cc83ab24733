#include <cmath>
#include <cstdint>
#include <string>
#include <variant>

#include "app/sequence/sequence.hpp"
#include "app/state/panels/checks_model.hpp"
#include "ui/widgets.hpp"
#include "zorl/core/utf8.hpp"
#include "zorl/gui/context.hpp"
#include "zorl/gui/scroll.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/look/icons/icons.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/sections.hpp"
#include "zorl/ui/widgets.hpp"
#include "diagnostics/diagnostics.hpp"

namespace tavelo::app::sequence {

namespace gui = zorl::gui;
namespace zui = zorl::ui;

namespace {
namespace checks_detail {

constexpr float body_size = 12.5f;
constexpr float caption_size = 11.0f;
constexpr float severity_icon_size = 15.0f;

// The plan's figures as last worked out: walking a large plan every frame would cost
// what the plan costs, so they are kept until the plan, the hoop or the map changes.
struct KeptFigures {
  std::uint64_t doc = 0;
  std::uint64_t generation = 0;
  design::Hoop hoop;
  bool with_density = false;
  PlanFigures figures;
};

const PlanFigures& figures_of(gui::Context& ctx, const Doc& doc) {
  KeptFigures unset;
  unset.doc = ~std::uint64_t{0};
  KeptFigures& kept = ctx.memory().temp<KeptFigures>(gui::WidgetId::named("checks_figures"), unset);
  const bool with_density = doc.density.has_value();
  if (kept.doc != doc.id || kept.generation != doc.plan_generation || !(kept.hoop == doc.design.hoop) ||
      kept.with_density != with_density) {
    kept = {doc.id, doc.plan_generation, doc.design.hoop, with_density, plan_figures(doc)};
  }
  return kept.figures;
}

gui::Color token(const zorl::theme::Tokens& t, std::string_view key) {
  if (key == "text_dim") return t.text_dim;
  if (key == "warning") return t.warning;
  if (key == "error") return t.error;
  if (key == "form_dim") return t.form_dim;
  return t.text;
}

gui::FontId body_at(const gui::Region& ui, float size) {
  gui::FontId font = ui.style().font(gui::TextStyle::Body);
  font.size = size;
  return font;
}

const gui::FontId semibold{body_size, "ui-semibold"};

// A label in its own font and colour, wrapped at the width left when `wrap`.
gui::Response label(gui::Region& ui, std::string_view text, const gui::FontId& font, gui::Color colour,
                    bool wrap = false) {
  return tavelo::ui::widgets::text_label(ui, text, font, colour,
                                         wrap ? tavelo::ui::widgets::Lines::Wrapped : tavelo::ui::widgets::Lines::One);
}

gui::Response icon(gui::Region& ui, std::string_view name, float size, gui::Color colour) {
  const gui::Response r = ui.allocate({size, size}, gui::Sense::hover());
  zorl::look::icons::paint_ink(ui, r.rect, name, colour);
  return r;
}

// A button's text: the icon set's character for the icon, two blanks, the words.
std::string with_icon(const gui::Context& ctx, std::string_view icon_name, std::string_view words) {
  const auto resolved = zorl::look::icons::in_use(ctx).resolve(icon_name);
  std::string out;
  if (const auto* g = std::get_if<zorl::look::icons::Glyph>(&resolved.icon)) {
    zorl::core::utf8::append(out, g->ch);
    out += "  ";
  }
  out += words;
  return out;
}

void figures_grid(gui::Region& ui, App& app) {
  const zorl::theme::Tokens t = zorl::theme::Tokens::get();
  const PlanFigures& figures = figures_of(ui.ctx(), app.front);
  zui::sections::add_space(ui, 6.0f);
  auto grid = ui.child(gui::Layout::grid(2), "plan_stats");
  grid->style_mut().spacing.item_spacing = {12.0f, 4.0f};
  const gui::FontId caption_font = body_at(*grid, body_size);
  for (const FigureRow& row : figure_rows(figures, app.front.design.hoop.name, app.library.units)) {
    (void)label(*grid, row.caption, caption_font, t.form_dim);
    (void)label(*grid, row.value, semibold, t.text);
  }
}

void view_buttons(gui::Region& ui, App& app) {
  auto row = ui.child(gui::Layout::wrapping());
  if (zui::widgets::toggle_button(*row, with_icon(ui.ctx(), "thermometer", density_button), app.show_density)
          .clicked) {
    app.show_density = !app.show_density;
  }
  if (zui::widgets::secondary_button(*row, with_icon(ui.ctx(), "printer", worksheet_button)).clicked) {
    app.command(worksheet_command);
  }
}

void ready_line(gui::Region& ui) {
  const zorl::theme::Tokens t = zorl::theme::Tokens::get();
  zui::sections::add_space(ui, 8.0f);
  // Top-aligned: a centred row would stand in the middle of all the height left.
  auto row = ui.child(gui::Layout::across());
  (void)icon(*row, "check", body_size, t.form_dim);
  (void)label(*row, ready_text, semibold, t.text);
}

// One warning: its severity's icon, then the category, the sentence and its buttons. A
// click is noted against the warning's place in the document's list.
void warning_row(gui::Region& ui, const diagnostics::Warning& warning, std::size_t at, ChecksAsks& asks) {
  const zorl::theme::Tokens t = zorl::theme::Tokens::get();
  const SeverityLook look = severity_look(warning.severity);
  zui::sections::add_space(ui, 6.0f);
  auto row = ui.child(gui::Layout::across(), "warning" + std::to_string(at));
  (void)icon(*row, look.icon, severity_icon_size, token(t, look.colour));
  auto column = row->child(gui::Layout::down());
  (void)label(*column, diagnostics::label(warning.category), body_at(*column, caption_size), t.text_dim);
  (void)label(*column, warning.message, body_at(*column, body_size), t.text, true);
  if (!can_show(warning) && !warning.fix) return;
  auto buttons = column->child(gui::Layout::wrapping());
  if (can_show(warning) && zui::widgets::small_button(*buttons, show_button).clicked) asks.show = at;
  if (warning.fix && zui::widgets::small_button(*buttons, with_icon(ui.ctx(), "magic_wand", fix_button)).clicked) {
    asks.fix = at;
  }
}

}  // namespace checks_detail
}  // namespace

void checks_panel(gui::Region& ui, App& app) {
  ensure_density(app.front);
  checks_detail::figures_grid(ui, app);
  checks_detail::view_buttons(ui, app);
  zui::sections::add_space(ui, 4.0f);
  (void)zui::sections::divider(ui, "hairline");

  const std::vector<diagnostics::Warning>& warnings = app.front.warnings;
  if (ready_to_sew(warnings)) checks_detail::ready_line(ui);

  ChecksAsks asks;
  const std::string salt = "checks" + std::to_string(app.front.id);
  gui::ScrollArea area;
  area.id_salt = salt;
  gui::scroll_area(ui, area, [&](gui::Region& list) {
    for (const std::size_t at : severity_order(warnings)) checks_detail::warning_row(list, warnings[at], at, asks);
  });
  // After the last row: the list is not changed while it is drawn.
  apply_checks(app, asks);
}

}  // namespace tavelo::app::sequence
