// The threads and needles sheet: a row per design thread with its colour, name, brand,
// number, needle and remove button, the prompt of a removal waiting for its target, the
// chart with its search and colours, and the needles loaded on a multi-needle machine.
// What it shows and what the clicks do come from app/state/threads_form.
#include "app/state/production/threads_form.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "app/shell/production_sheets.hpp"
#include "app/shell/sheet_text.hpp"
#include "app/state/documents/sheet_forms.hpp"
#include "app/state/properties/properties_thread.hpp"
#include "ui/widgets.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/choice.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/row_controls.hpp"
#include "zorl/ui/sections.hpp"
#include "zorl/ui/swatches.hpp"
#include "zorl/ui/widgets.hpp"

namespace tavelo::app::shell {

namespace gui = zorl::gui;
namespace zui = zorl::ui;
namespace tf = threads_form;

namespace {
namespace threads_detail {

constexpr float brand_width = 96.0f;
constexpr float number_width = 64.0f;
constexpr float needle_width = 96.0f;
constexpr float remove_side = 32.0f;
constexpr float chart_width = 250.0f;
constexpr float search_width = 190.0f;
constexpr float move_width = 220.0f;

// The text boxes the sheet drew this frame, read when the frame ends: while one of them
// has the keyboard, an edit of the loaded needles is still going on and the library
// waits to be written.
std::vector<WidgetId>& drawn_boxes() {
  static std::vector<WidgetId> boxes;
  return boxes;
}

zui::Rgb ui_rgb(Rgb c) { return {c.r, c.g, c.b}; }

// A line of controls centred down a box `height` high and `width` wide (the width left
// when none is given): the sheet's body scrolls, so its own rows have no height to
// centre their items in.
template <class F>
void line_of(gui::Region& ui, float height, std::optional<float> width, F&& draw) {
  const float w = width.value_or(std::fmax(ui.available().width(), 0.0f));
  // Placed first: in a grid the box's column is known only once it is placed.
  const gui::Rect box = ui.place({w, height});
  auto line = ui.child_at(box, gui::Layout::across().centred());
  draw(*line);
}

constexpr float line_height = 32.0f;
constexpr float row_margin = 2.0f;
constexpr float swatch_size = 18.0f;
constexpr float swatch_cell = swatch_size + 6.0f;  // the swatch's own cell round its dot
constexpr float swatch_gap = 4.0f;

// What lies out of the body's view is left as empty space while nothing has the
// keyboard: a design's threads, a chart's colours and fifteen needles are hundreds of
// controls, most of them scrolled away. With a focus somewhere everything is drawn, so
// that Tab still reaches every control.
struct Culling {
  gui::Rect view;
  bool on = false;
  // Whether a box `height` high at the region's cursor is to be drawn.
  bool shows(const gui::Region& ui, float height) const {
    const float y = ui.cursor().y;
    return !on || (y + height >= view.min.y - line_height && y <= view.max.y + line_height);
  }
};

// What a frame's clicks ask for that has to wait until the rows are drawn.
// A removal's prompt is among them: its "Remove thread" renumbers the rows still to come.
struct Requests {
  std::optional<ThreadIndex> remove;
  std::optional<ThreadIndex> move_to;
  bool confirm = false;
  bool keep = false;
  std::optional<std::size_t> swatch;
  bool match_all = false;
};

// A text box of the sheet, `width` wide, named for accessibility, showing its text on
// hover when `hover` is set and the text not empty; true when edited.
bool box(gui::Region& ui, std::string& text, std::string_view hint, float width, std::string_view name,
         bool hover = false) {
  zui::fields::TextBox b;
  b.hint = std::string(hint);
  b.width = width;
  b.font = ui.style().font(gui::TextStyle::Body);
  const gui::Response r = zui::widgets::text_box(ui, text, b);
  zui::widgets::name_with_text(ui, r, gui::Role::TextInput, name, text);
  drawn_boxes().push_back(r.id.value());
  if (hover && !text.empty()) (void)zui::container::backing_on_hover_text(ui, r, text);
  return r.changed;
}

// A dropdown over `items` under the id (`id`, `n`), named `label`; the item picked this
// frame, if any.
std::optional<std::size_t> pick(gui::Region& ui, std::string_view id, std::size_t n, std::string_view label, float width,
                                const std::vector<std::string>& items, std::size_t current, std::string_view hover) {
  const zui::fields::Picked p = zui::layout::form_styled(ui, [&](gui::Region& styled) {
    return zui::layout::named_control(styled, label, [&](gui::Region& named) {
      const std::string_view shown = current < items.size() ? std::string_view(items[current]) : std::string_view{};
      return zui::fields::dropdown_list(named, std::pair<std::string_view, std::size_t>{id, n}, shown, width, items, {},
                                        current);
    });
  });
  if (!hover.empty()) (void)zui::container::backing_on_hover_text(ui, p.response, hover);
  return p.picked;
}

void thread_line(gui::Region& ui, App& app, const tf::View& v, const tf::Row& row,
                 const std::vector<std::string>& needle_items, Requests& out) {
  design::Thread& thread = app.front.design.threads[row.index];
  const ThreadIndex k{row.index};
  gui::Region* line = &ui;
  bool edited = false;

  const gui::Response number = zui::choice::choice_chip(*line, fmt::format("Thread {}", row.number), row.number,
                                                        row.highlighted);
  zui::widgets::name(*line, number, gui::Role::Button, row.highlighted, fmt::format("Thread {}", row.number));
  (void)zui::container::backing_on_hover_text(*line, number, "Highlight, then click a chart colour to replace it");
  if (number.clicked) tf::toggle_highlight(app, k);

  zui::Rgb colour = ui_rgb(thread.rgb);
  if (tavelo::ui::widgets::colour_well_compact(*line, colour, fmt::format("Thread {} colour", row.number)).changed) {
    thread.rgb = {colour.r, colour.g, colour.b};
    edited = true;
  }
  // The width left once the number and the colour are drawn.
  const float name_w = tf::name_width(line->available().width(), line->style().spacing.item_spacing.x, v.multi_needle);
  edited = box(*line, thread.name, "Name", name_w, fmt::format("Thread {} name", row.number), true) || edited;
  edited = box(*line, thread.brand, "Brand", brand_width, fmt::format("Thread {} brand", row.number)) || edited;
  edited = box(*line, thread.code, "Number", number_width, fmt::format("Thread {} number", row.number)) || edited;
  if (v.multi_needle) {
    if (const auto picked = pick(*line, "needle", row.index, fmt::format("Thread {} needle", row.number), needle_width,
                                 needle_items, row.needle_item, "Pin this thread to a needle")) {
      tf::set_needle(app, k, static_cast<std::uint8_t>(*picked));
    }
  }
  {
    auto slot = line->child(gui::Layout::across());
    if (!row.removable) slot->disable();
    const gui::Response r = tavelo::ui::widgets::icon_button_sized(
        *slot, sheet_text::glyph_of("trash"), fmt::format("Remove thread {}", row.number), 2, remove_side);
    if (row.removable) {
      (void)zui::container::backing_on_hover_text(*slot, r, row.remove_hover);
    } else {
      zui::container::describe_for_accessibility(slot->ctx(), r, row.remove_hover);
      (void)zui::container::backing_on_disabled_hover_text(*slot, r, row.remove_hover);
    }
    if (r.clicked && row.removable) out.remove = k;
  }
  if (edited) tf::thread_edited(app);
}

void prompt_line(gui::Region& ui, const tf::Prompt& p, Requests& out) {
  const zorl::theme::Tokens t = zorl::theme::Tokens::get();
  gui::Region* line = &ui;
  zui::sections::add_space(*line, 34.0f);
  (void)sheet_text::body(*line, p.text, t.text, false);
  {
    const gui::Response dot = line->allocate({18.0f, 18.0f}, gui::Sense::hover());
    zui::swatches::paint_swatch(line->painter(), gui::centre_of(dot.rect), 8.0f, ui_rgb(p.target_rgb), false);
  }
  if (const auto picked = pick(*line, "thread_move_to", 0, "Move to", move_width, p.items, p.shown, {})) {
    if (*picked < p.targets.size()) out.move_to = p.targets[*picked];
  }
  if (zui::widgets::secondary_button(*line, "Remove thread").clicked) out.confirm = true;
  if (zui::widgets::secondary_button(*line, "Keep it").clicked) out.keep = true;
}

void thread_row(gui::Region& ui, App& app, const tf::View& v, const tf::Row& row,
                const std::vector<std::string>& needle_items, Requests& out) {
  line_of(ui, line_height, std::nullopt, [&](gui::Region& l) { thread_line(l, app, v, row, needle_items, out); });
}

void prompt_row(gui::Region& ui, const tf::Prompt& p, Requests& out) {
  line_of(ui, line_height, std::nullopt, [&](gui::Region& l) { prompt_line(l, p, out); });
}

void chart_section(gui::Region& ui, App& app, const tf::View& v, const std::vector<production::Palette>& charts,
                   const Culling& cull, Requests& out) {
  if (v.chart_notes.empty()) {
    (void)dialogs::heading(ui, "Chart");
  } else {
    dialogs::heading_with_note(ui, "Chart", v.chart_notes);
  }
  line_of(ui, line_height, std::nullopt, [&](gui::Region& l) {
    gui::Region* row = &l;
    if (const auto picked = pick(*row, "palette", 0, "Chart", chart_width, v.charts, v.chart, {})) {
      tf::pick_chart(app, *picked);
    }
    (void)box(*row, sheet_forms(app).threads.search, sheet_text::glyph_of("search") + "  Find a number or name",
              search_width, "Find a number or name");
    const gui::Response all = zui::widgets::secondary_button(*row, "Match all to this chart");
    (void)zui::container::backing_on_hover_text(*row, all, "Give every thread the nearest chart colour and its number");
    if (all.clicked) out.match_all = true;
  });
  if (charts.empty()) return;
  const production::Palette& chart = charts[v.chart];
  if (v.swatches.empty()) {
    (void)zui::widgets::faint(ui, tf::no_match);
    return;
  }
  // Wrapped line by line here, so that a line out of view costs only its space.
  auto colours = ui.child(gui::Layout::down());
  colours->style_mut().spacing.item_spacing = {swatch_gap, swatch_gap};
  const float width = std::fmax(colours->available().width(), 0.0f);
  const auto per_line = static_cast<std::size_t>(
      std::fmax(std::floor((width + swatch_gap) / (swatch_cell + swatch_gap)), 1.0f));
  for (std::size_t first = 0; first < v.swatches.size(); first += per_line) {
    if (!cull.shows(*colours, swatch_cell)) {
      (void)colours->place({width, swatch_cell});
      continue;
    }
    auto line = colours->child(gui::Layout::across());
    line->style_mut().spacing.item_spacing = {swatch_gap, swatch_gap};
    for (std::size_t n = first; n < std::min(first + per_line, v.swatches.size()); ++n) {
      const std::size_t i = v.swatches[n];
      const production::PaletteThread& entry = chart.threads[i];
      const gui::Response r = zui::swatches::swatch(*line, ui_rgb(entry.rgb), swatch_size, false,
                                                    tf::swatch_name(entry));
      (void)zui::container::backing_on_hover_text(*line, r, tf::swatch_hover(chart, entry));
      if (r.clicked) out.swatch = i;
    }
  }
}

void machine_section(gui::Region& ui, App& app, const tf::View& v, const Culling& cull) {
  const zorl::theme::Tokens t = zorl::theme::Tokens::get();
  zui::sections::add_space(ui, 4.0f);
  (void)zui::sections::divider(ui, "hairline");
  dialogs::heading_with_note(ui, "On the machine now", tf::machine_note);
  {
    auto grid = ui.child(gui::Layout::grid(5), "needles");
    bool edited = false;
    const float cell_width = 22.0f + 64.0f + 18.0f + 2.0f * grid->style().spacing.item_spacing.x;
    bool row_shown = true;
    for (std::size_t n = 0; n < v.needles.size(); ++n) {
      const tf::NeedleCell& cell = v.needles[n];
      if (n % 5 == 0) row_shown = cull.shows(*grid, line_height);
      if (!row_shown) {
        (void)grid->place({cell_width, line_height});
        continue;
      }
      line_of(*grid, line_height, cell_width, [&](gui::Region& l) {
        gui::Region* c = &l;
        const gui::Response square = c->allocate({22.0f, 22.0f}, gui::Sense::hover());
        const std::string number = std::to_string(cell.needle);
        const gui::FontId font = c->style().font(gui::TextStyle::Body);
        {
          auto in = c->child_at(square.rect, gui::Layout::across().centred());
          (void)tavelo::ui::widgets::text_label(*in, number, font, t.text_dim, tavelo::ui::widgets::Lines::One, 22.0f);
        }
        edited = box(*c, app.library.needles[cell.needle - 1], "\u2014", 64.0f,
                     fmt::format("Needle {} number", number)) ||
                 edited;
        if (cell.swatch) {
          (void)zui::swatches::swatch_mark(*c, ui_rgb(*cell.swatch), 14.0f);
        } else {
          zui::sections::add_space(*c, 18.0f);
        }
      });
    }
    if (edited) tf::needle_edited(app);
  }
  auto buttons = ui.child(gui::Layout::wrapping());
  const bool load = zui::widgets::secondary_button(*buttons, "Load this design's threads in order").clicked;
  const bool clear = zui::widgets::secondary_button(*buttons, "Clear").clicked;
  if (load) {
    tf::load_in_order(app);
  } else if (clear) {
    tf::clear_needles(app);
  }
}

void body(gui::Region& ui, App& app, const tf::View& v, const std::vector<production::Palette>& charts) {
  Requests out;
  const Culling cull{ui.clip_rect(), !ui.ctx().focused_id().has_value()};
  (void)dialogs::heading(ui, "In this design");
  {
    const zorl::theme::Tokens t = zorl::theme::Tokens::get();
    const std::vector<std::string> needle_items = tf::needle_items();
    auto column = ui.child(gui::Layout::down());
    column->style_mut().spacing.item_spacing.y = 2.0f;
    for (const tf::Row& row : v.rows) {
      if (!cull.shows(*column, line_height + 2.0f * row_margin)) {
        (void)column->place({std::fmax(column->available().width(), 0.0f), line_height + 2.0f * row_margin});
        if (v.prompt && v.prompt->row == row.index) {
          (void)column->place({std::fmax(column->available().width(), 0.0f), line_height});
        }
        continue;
      }
      const std::optional<gui::Color> fill = row.highlighted ? std::optional<gui::Color>(t.accent_soft) : std::nullopt;
      tavelo::ui::widgets::filled_row(*column, fill, std::nullopt, 7.0f, row_margin,
                                      [&](gui::Region& inner) { thread_row(inner, app, v, row, needle_items, out); });
      if (v.prompt && v.prompt->row == row.index) prompt_row(*column, *v.prompt, out);
    }
  }
  if (out.move_to) tf::set_move_target(app, *out.move_to);
  if (out.confirm) {
    tf::confirm_removal(app);
  } else if (out.keep) {
    tf::keep_thread(app);
  } else if (out.remove) {
    tf::request_removal(app, *out.remove);
  }
  zui::sections::add_space(ui, 4.0f);
  (void)zui::sections::divider(ui, "hairline");
  chart_section(ui, app, v, charts, cull, out);
  if (!charts.empty()) {
    if (out.match_all) tf::match_all(app, charts[v.chart]);
    if (out.swatch) tf::pick_swatch(app, charts[v.chart], *out.swatch);
  }
  if (v.multi_needle) machine_section(ui, app, v, cull);
}

zui::panel::WindowResponse threads_dialog(gui::Region& ui, App& app) {
  // Kept until the person's own charts change, which this sheet never does.
  const std::vector<production::Palette>& charts = properties::thread_charts(app);
  tf::begin_frame(app, charts);
  const tf::View v = tf::view(app, charts);
  drawn_boxes().clear();
  return dialogs::sheet_shell(
      ui, app, tf::title, "", false, [&](gui::Region& b) { body(b, app, v, charts); },
      [&](gui::Region& footer) {
        if (dialogs::primary(footer, app, true, "Done")) tf::done(app);
        (void)zui::widgets::faint(footer, tf::footer_note);
      });
}

}  // namespace threads_detail
}  // namespace

SheetBody threads_sheet() { return {"", tf::title, &threads_detail::threads_dialog}; }

}  // namespace tavelo::app::shell

namespace tavelo::app::shell {

void after_sheets(App& app, Host& host) {
  threads_form::save_when_settled(app, host.focused(), threads_detail::drawn_boxes());
}

}  // namespace tavelo::app::shell
