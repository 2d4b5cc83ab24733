// The schema-driven preference pages: sections in schema order, one row per shown
// field with the control its kind and hint ask for, and the page's fact blocks.
#include "zorl/ui/prefs_pages.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "zorl/gui/context.hpp"
#include "zorl/gui/scroll.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/theme/bevel.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/checks.hpp"
#include "zorl/ui/choice.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/fields.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/prefs.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/row_controls.hpp"
#include "zorl/ui/sections.hpp"
#include "zorl/ui/slider_row.hpp"

namespace zorl::ui::prefs {

namespace {
namespace pages_detail {

using product::prefs::Control;
namespace kind = product::prefs::kind;
namespace m = theme::measure;
namespace fv = field_values;

Control hint_of(const Field& field) { return field.control; }

bool in_list(const std::vector<std::string>& ids, std::string_view id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The window's visibility test: the condition, then the search's filter.
bool visible(const Cx& cx, const Field& field) {
  if (!field_shows(field, cx.env)) return false;
  // With no hit list each field whose condition holds is shown. With one, the field must be among
  // the hits unless show_all is set; show_all does not bring back a field whose condition failed
  // above.
  return !cx.hits || cx.show_all || in_list(*cx.hits, field.id);
}

// Snaps a length to steps of 1/32, which a float holds exactly: 5.3 becomes 169.6, rounds to 170
// and returns as 5.3125.
float round_to_32nds(float v) { return std::round(v * 32.0f) / 32.0f; }

// The controls call this each frame with what the write helpers return. An empty value means there
// is nothing to record, so cx.set is not called and the field does not count as changed.
void write(Cx& cx, const Field& field, std::optional<Value> value) {
  if (value) cx.set(field.id, std::move(*value));
}

// Text that is all white space gives an empty string; " px " gives "px". Spaces inside the text
// stay.
std::string trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\n\r\f\v");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\n\r\f\v");
  return std::string(s.substr(first, last - first + 1));
}

// Whole defaults are widened to double because the slider row works in doubles. A default of
// another type gives no default at all, not 0.
std::optional<double> number_default(const Field& field) {
  if (const double* d = std::get_if<double>(&field.default_value.data)) return *d;
  if (const std::int64_t* w = std::get_if<std::int64_t>(&field.default_value.data)) return static_cast<double>(*w);
  return std::nullopt;
}

void bool_control(Region& area, Cx& cx, const Field& field, const fv::Stored& stored) {
  // The control edits a local copy. The stored value and the copy then go to the write helper
  // together, which is the pattern the other kinds follow too.
  bool v = fv::read_bool(stored);
  const Response r = hint_of(field) == Control::Check ? checks::check_row(area, field.label, "", v, false)
                                                  : checks::switch_row(area, field.label, v);
  if (!field.help.empty()) container::backing_on_hover_text(area, r, field.help);
  write(cx, field, fv::write_bool(stored, v));
}

void whole_control(Region& area, Cx& cx, const Field& field, const kind::Whole& k, const fv::Stored& stored) {
  if (hint_of(field) == Control::Slider) {
    // Whole numbers use the same slider as decimals, with step 1 and 0 decimals keeping the value
    // whole. The limits pass through double, which is exact for whole numbers up to 2^53.
    slider(area, cx, field,
           SliderSpec{static_cast<double>(k.min), static_cast<double>(k.max), 1, 0, k.unit.value_or("")});
    return;
  }
  std::int64_t v = fv::read_whole(stored);
  fields::NumberFormat format;
  format.suffix = k.unit.value_or("");
  // The row's body changes v through the reference capture, so v must be read after the row has
  // run, as the write below does.
  layout::row(area, field.label, [&](Region& r) {
    return fields::bounded_number_field<std::int64_t>(r, v, {k.min, k.max}, format, false);
  });
  write(cx, field, fv::write_whole(stored, v));
}

void number_control(Region& area, Cx& cx, const Field& field, const kind::Number& k, const fv::Stored& stored) {
  if (hint_of(field) == Control::Slider) {
    slider(area, cx, field, SliderSpec{k.min, k.max, k.step, k.decimals, k.unit.value_or("")});
    return;
  }
  double v = fv::read_number(stored);
  fields::NumberFormat format;
  format.suffix = k.unit.value_or("");
  format.max_decimals = k.decimals;
  format.speed = k.step;
  layout::row(area, field.label, [&](Region& r) {
    return fields::bounded_number_field<double>(r, v, {k.min, k.max}, format, false);
  });
  write(cx, field, fv::write_number(stored, v));
}

void choice_control(Region& area, Cx& cx, const Field& field, const kind::Choice& k, const fv::Stored& stored) {
  const std::vector<std::string> labels = field.choice_labels();
  // The index refers to a position in the choice list, so the labels must stay in the same order
  // as the choices in k.
  std::size_t index = fv::choice_index(k, stored);
  if (hint_of(field) == Control::Segmented) {
    // The views point into labels, which therefore has to live until the row is drawn.
    std::vector<std::string_view> views(labels.begin(), labels.end());
    layout::row(area, field.label, [&](Region& r) { return choice::segmented(r, index, views, {}); });
  } else {
    layout::choice_row(area, field.label, field.id, index, labels);
  }
  write(cx, field, fv::write_choice(k, stored, index));
}

void text_control(Region& area, Cx& cx, const Field& field, const kind::Text& k, const fv::Stored& stored) {
  std::string t = fv::read_text(stored);
  layout::text_row(area, field.label, t, "");
  write(cx, field, fv::write_text(k, stored, t));
}

void custom_control(Region& area, Cx& cx, const Field& field) {
  if (!cx.env.custom_field) return;
  // The custom drawer edits cx.values directly and may touch several ids, so a copy from before is
  // needed to find out which. It is taken on each frame, even when the drawer then reports no
  // change.
  const Values before = cx.values;
  if (!cx.env.custom_field(area, field, cx.values)) return;
  // cx.set is not involved on this path, so the changed ids have to be added here or the edit
  // would go unreported.
  for (std::string& id : cx.values.changed_from(before)) cx.changed.push_back(std::move(id));
}

// The fact blocks of the page under the section title, in the environment's order.
std::vector<const PageFacts*> blocks_of(const Cx& cx, std::string_view page_id, std::string_view section) {
  // The result holds pointers into cx.env.facts, so the facts must not be moved or resized while
  // the page is drawn.
  std::vector<const PageFacts*> out;
  for (const PageFacts& f : cx.env.facts) {
    if (f.page == page_id && f.section == section) out.push_back(&f);
  }
  return out;
}

}  // namespace pages_detail
}  // namespace

void generated(Region& area, Cx& cx, std::string_view page_id) {
  using namespace pages_detail;
  // Fact blocks have no entry in the hit list. They appear when no search is on or when the search
  // shows the whole page, and stay out of a filtered view.
  const bool show = !cx.hits || cx.show_all;
  const Schema& schema = cx.env.schema;
  const std::vector<std::string> titles = schema.sections_on(page_id);
  for (const std::string& title : titles) {
    std::vector<const Field*> shown;
    for (const Field& f : schema.fields) {
      // Page, section and visibility are tested together here, so a section's body receives just
      // the rows it will draw.
      if (f.page == page_id && f.section == title && visible(cx, f)) shown.push_back(&f);
    }
    const std::vector<const PageFacts*> blocks = show ? blocks_of(cx, page_id, title) : std::vector<const PageFacts*>{};
    // A section with neither rows nor blocks is skipped before its title is drawn; otherwise a
    // search would leave bare headings behind.
    if (shown.empty() && blocks.empty()) continue;
    section(area, cx, title, std::nullopt, [&](Region& body) {
      for (const Field* f : shown) field_row(body, cx, *f);
      for (const PageFacts* b : blocks) page_facts(body, cx, *b);
    });
  }
  if (!show) return;
  // Blocks under a title none of the page's fields has: after the schema's sections,
  // one section per title in the order the titles first come.
  std::vector<std::string> extra;
  for (const PageFacts& f : cx.env.facts) {
    if (f.page != page_id) continue;
    if (std::find(titles.begin(), titles.end(), f.section) != titles.end()) continue;
    // Each title is added once. If the schema has A and the facts come as B, C, B, the result is
    // B, C, and both B blocks are drawn in the one section below.
    if (std::find(extra.begin(), extra.end(), f.section) == extra.end()) extra.push_back(f.section);
  }
  for (const std::string& title : extra) {
    const std::vector<const PageFacts*> blocks = blocks_of(cx, page_id, title);
    section(area, cx, title, std::nullopt, [&](Region& body) {
      for (const PageFacts* b : blocks) page_facts(body, cx, *b);
    });
  }
}

void section_dyn(Region& area, Cx& cx, std::string_view title, std::optional<std::string> caption,
                 const std::function<void(Region&)>& body) {
  using namespace pages_detail;
  const theme::Tokens t = theme::Tokens::get();
  // The gap goes above each section but the first, so the flag must start out true for the page.
  // Drawing any section clears it, including sections of hand-built pages that share this cx.
  if (!cx.first_section) sections::add_space(area, round_to_32nds(m::space_2(t) + m::space_24(t)));
  cx.first_section = false;
  // The page is part of the id, so sections with the same title on two pages do not share widget
  // state.
  const WidgetId id = area.id().with_all(std::string_view("zorl_prefs_section"), std::string_view(cx.page), title);
  const std::optional<std::string_view> count =
      caption ? std::optional<std::string_view>(*caption) : std::nullopt;
  // The form column is wide enough for two minimum label widths and a gap between them.
  const float column = 2 * m::label_min(t) + m::space_10(t);
  sections::section_with(area, id, title, true, count, sections::SectionDensity::Spacious, [&](Region& inner) {
    // The spacing is set on the inner region, so the distance between the rows does not carry over
    // to the space between sections.
    inner.style_mut().spacing.item_spacing.y = m::space_14(t);
    layout::settings_form(inner, column, [&](Region& form) { body(form); });
  });
}

void field_row(Region& area, Cx& cx, const Field& field) {
  const theme::Tokens t = theme::Tokens::get();
  // The field id salts the row's scope, so its widgets keep their ids when rows above appear or
  // vanish with their conditions.
  const std::string salt = fmt::format("zorl_prefs_field:{}", field.id);
  // The rectangle is known only once the row is drawn; the target, the scroll and the outline all
  // depend on it.
  const gui::Rect rect = area.scope(
      gui::Layout::down(),
      [&](Region& row) {
        layout::with_row_label_tooltip(row, field.help, [&](Region& inner) { control(inner, cx, field); });
      },
      salt);
  registry::publish_target(fmt::format("prefs:field:{}", field.id), rect);

  float outline = 0;
  PrefsState& state = cx.state;
  if (state.flash && *state.flash == field.id && state.flash_until > cx.now) {
    // The scroll happens once per flash. Repeated each frame, it would pull the view back and keep
    // the user from scrolling until the flash ended.
    if (!state.flash_scrolled) {
      state.flash_scrolled = true;
      // The toolkit jumps there at once rather than gliding, and a row close to an
      // edge of the view lands on that edge instead of the centre.
      gui::scroll_to_rect(area.ctx(), rect, 0.5f, 0.5f);
    }
    // The flash ends by time and not by input, so frames must keep coming for the outline to go
    // away on its own.
    area.ctx().request_repaint();
    outline = theme::measure::space_2(t);
  } else if (cx.highlight && *cx.highlight == field.id) {
    // The flash has priority over the search highlight, which gets a fixed one-point outline in
    // the same colour.
    outline = 1;
  }
  if (outline <= 0) return;
  // The outline is painted after the row on a slightly larger rectangle, so it takes no layout
  // room and the rows do not shift when it appears.
  area.painter().rect_stroke(gui::expanded(rect, theme::measure::space_3(t)),
                             theme::CornerRadii::same(static_cast<float>(t.control_radius)),
                             gui::Stroke{outline, t.form_primary}, gui::StrokeKind::Outside);
}

void control(Region& area, Cx& cx, const Field& field) {
  using namespace pages_detail;
  // The Custom hint is tested before the kind, so a field of any kind can be drawn by the
  // environment's own drawer.
  if (hint_of(field) == Control::Custom) {
    custom_control(area, cx, field);
    return;
  }
  const fv::Stored stored = cx.values.get(field.id);
  std::visit(
      [&](const auto& k) {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, kind::Bool>) {
          bool_control(area, cx, field, stored);
        } else if constexpr (std::is_same_v<K, kind::Whole>) {
          whole_control(area, cx, field, k, stored);
        } else if constexpr (std::is_same_v<K, kind::Number>) {
          number_control(area, cx, field, k, stored);
        } else if constexpr (std::is_same_v<K, kind::Choice>) {
          choice_control(area, cx, field, k, stored);
        } else {
          // The last branch takes whatever kind is left, which is Text. A new kind needs its own
          // branch above; here it would have to pass as kind::Text to compile.
          text_control(area, cx, field, k, stored);
        }
      },
      field.kind);
}

void slider(Region& area, Cx& cx, const Field& field, const SliderSpec& spec) {
  using namespace pages_detail;
  const fv::Stored stored = cx.values.get(field.id);
  // The hold carries a value between frames while the user is still dragging. It is rebuilt from
  // cx.state here and put back at the end; without that a drag would lose its pending value on the
  // next frame.
  fv::SliderHold hold{cx.state.pending_slider, cx.state.pending_value};
  const fv::SliderShown shown = fv::slider_shown(field, stored, hold);

  slider_row::SliderRow row;
  row.label = field.label;
  row.tooltip = field.help;
  row.slider_range = {spec.min, spec.max};
  row.value_range = {spec.min, spec.max};
  row.step = spec.step;
  row.decimals = spec.decimals;
  row.suffix = spec.unit;
  const std::string bare = trimmed(spec.unit);
  // The unit is given with its spacing and also bare, so for " px" the suffix is " px" and the
  // extra suffix "px". An empty unit adds no extra one.
  if (!bare.empty()) row.extra_suffixes.push_back(bare);
  row.unit = expr::Suffix{bare};
  row.default_value = number_default(field);
  double value = shown.value;
  slider_row::slider_row(area, value, row);

  gui::Context& ctx = area.ctx();
  bool pressed = false;
  // Any pointer button held down counts as an ongoing press, not just the first.
  for (std::size_t b = 0; b < gui::pointer_button_count; ++b) {
    pressed = pressed || ctx.pointer_down(static_cast<gui::PointerButton>(b));
  }
  // This decides from the value shown, the value after the row and the press whether something is
  // to be written now. It must run after the row, which edits value.
  const std::optional<Value> written = fv::slider_settle(field, shown, value, pressed, hold);
  cx.state.pending_slider = hold.field;
  cx.state.pending_value = hold.value;
  // The hold is stored back before this write, so the state is up to date even when there is
  // nothing to record.
  write(cx, field, written);
}

}  // namespace zorl::ui::prefs

namespace zorl::ui::prefs_pages {

void dim(Region& area, std::string_view text) {
  const theme::Tokens t = theme::Tokens::get();
  gui::TextFormat format{gui::FontId{t.size_07, ""}};
  const float width = area.available().width();
  // A negative width becomes 0. An unbounded width leaves the format's own wrap setting untouched.
  if (std::isfinite(width)) format.wrap_width = std::max(width, 0.0f);
  const auto galley = gui::layout(area.ctx(), text, format);
  const gui::Vec2 size = galley->size();
  const Response r = area.allocate({size.x, size.y}, gui::Sense::hover());
  area.painter().text(r.rect.min, galley, t.form_dim);
  area.ctx().publish_node(r.id, gui::Role::Label).label = std::string(text);
}

void item(Region& area, std::string_view title, std::string_view text) {
  const theme::Tokens t = theme::Tokens::get();
  area.scope(gui::Layout::down(), [&](Region& inner) {
    // The tighter spacing applies inside this scope, between the title and its text, and not to
    // the items around it.
    inner.style_mut().spacing.item_spacing.y = theme::measure::space_2(t);
    const gui::TextFormat format{gui::FontId{t.size_07, "ui-semibold"}};
    const auto galley = gui::layout(inner.ctx(), title, format);
    const gui::Vec2 size = galley->size();
    const Response r = inner.allocate({size.x, size.y}, gui::Sense::hover());
    inner.painter().text(r.rect.min, galley, t.form_ink);
    inner.ctx().publish_node(r.id, gui::Role::Label).label = std::string(title);
    dim(inner, text);
  });
}

void publish_fields(const prefs::Cx& cx, std::span<const std::string_view> keys, const gui::Rect& rect) {
  for (std::string_view key : keys) {
    // The target name has the same form as in field_row, so hand-built pages and generated ones
    // are found alike. Several keys may share one rectangle, and keys that are not shown get none.
    if (cx.shows(key)) registry::publish_target(fmt::format("prefs:field:{}", key), rect);
  }
}

}  // namespace zorl::ui::prefs_pages
