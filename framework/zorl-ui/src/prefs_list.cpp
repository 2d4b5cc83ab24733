// The Preferences window's page list, page header, fact blocks and strip.
#include <algorithm>
#include <cmath>
#include <string>

#include "zorl/gui/scroll.hpp"
#include "zorl/look/icons/icons.hpp"
#include "zorl/theme/readability.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/actions.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/prefs.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/sections.hpp"
#include "zorl/ui/text.hpp"

namespace zorl::ui::prefs {

namespace {
namespace prefs_list_impl {

namespace m = theme::measure;
using gui::Rect;
using theme::Tokens;

// Infinities, NaN and negative lengths all come out as 0, since NaN fails both tests. Layout can
// report an unbounded or overfull region this way, and the sizes built from the result must stay
// usable: -3 gives 0 and 120.5 stays 120.5.
float finite_or_zero(float v) { return std::isfinite(v) && v > 0 ? v : 0.0f; }

std::string_view group_name(product::prefs::Group group) {
  switch (group) {
    case 1: return "Look";
    case 2: return "Work";
    case 3: return "Input";
    case 4: return "Extend";
    default: return "";
  }
}

// A label of `text` at the layout cursor, wrapping at the width left when `wrap` is set.
Response label(Region& ui, std::string_view text, const gui::FontId& font, gui::Color ink, bool wrap,
               gui::Role role) {
  gui::TextFormat format;
  format.font = font;
  format.wrap_width = finite_or_zero(ui.available().width());
  // Without wrapping the text is held to one row, so a long title or strip caption cannot push the
  // content below it down.
  if (!wrap) format.max_rows = 1;
  const auto galley = gui::layout(ui.ctx(), text, format);
  const gui::Vec2 size = galley->size();
  // The galley's own size is what gets reserved, not the width offered, so a short text takes no
  // more room than it needs.
  const Response r = ui.allocate({finite_or_zero(size.x), finite_or_zero(size.y)}, gui::Sense::hover());
  ui.painter().text(r.rect.min, galley, ink);
  if (ui.ctx().accessibility()) {
    gui::AccessNode& node = ui.ctx().publish_node(r.id, role);
    node.role = role;
    node.label = std::string(text);
    node.bounds = r.rect;
    node.disabled = !ui.enabled();
  }
  return r;
}

// One button of a fact block or of the strip; true when it was pressed.
bool page_button(Region& ui, const PageButton& button, std::string_view prefix) {
  auto cell = ui.child(ui.layout(), "zorl_prefs_button:" + button.id);
  // The whole cell is disabled, not just the button, so anything else drawn in the cell this frame
  // shares that state.
  if (!button.enabled) cell->disable();
  // The page's number runs opposite to the button kinds: 0 maps to kind 4, 1 to 3 and 4 to 0.
  // Reordering either side changes the look of the buttons without a compile error.
  const auto kind = actions::button_kind(static_cast<std::uint8_t>(4 - button.kind));
  const Response r = actions::button(*cell, button.label, kind);
  if (!button.tooltip.empty()) {
    // A disabled button needs the other hover call, so that the tooltip can still say something
    // about a button that cannot be pressed.
    if (button.enabled) {
      (void)container::backing_on_hover_text(*cell, r, button.tooltip);
    } else {
      (void)container::backing_on_disabled_hover_text(*cell, r, button.tooltip);
    }
  }
  // The caller's prefix keeps the strip and the fact blocks apart: the same id gives
  // "prefs:button:x" in a block and "prefs:strip:x" in the strip.
  std::string name(prefix);
  name += button.id;
  registry::publish_target(name, r.rect);
  return button.enabled && r.clicked;
}

// One row of the page list; true when it was clicked.
bool page_row(Region& ui, const Page& page, const Tokens& t, bool selected) {
  gui::Context& ctx = ui.ctx();
  const float width = finite_or_zero(ui.available().width());
  // The id comes from the page id and not from the row's position, so a row keeps its identity
  // when the list is reordered or shortened.
  const Response r = ui.allocate_with_id(ui.id().with_all(std::string_view("zorl_prefs_page_row"), page.id),
                                         {width, t.size_16 + m::space_4(t)}, gui::Sense::clicks());
  const Rect row = r.rect;
  const auto radius = gui::CornerRadii::same(static_cast<float>(t.control_radius));
  // Selection is tested first, so a selected row keeps its fill while the pointer is over it.
  if (selected) {
    ui.painter().rect_filled(row, radius, t.selected_bg);
  } else if (r.hovered) {
    ui.painter().rect_filled(row, radius, t.hover);
  }
  const gui::Color ink = selected ? theme::readability::selection_ink(t) : t.form_ink;
  const float cy = (row.min.y + row.max.y) / 2;
  // The icon is a square centred on the row's middle line: half its side goes above cy and half
  // below.
  const float side = m::space_16(t);
  const Rect icon{{row.min.x + m::space_10(t), cy - side / 2}, {row.min.x + m::space_10(t) + side, cy + side / 2}};
  look::icons::draw(ctx, ui.painter(), icon, look::icons::in_use(ctx).resolve(page.icon).icon,
                    selected ? ink : t.form_dim);
  // The right edge is held at or beyond the left one. In a row narrower than its icon and gaps the
  // title gets an empty rectangle instead of an inverted one.
  const Rect title{{icon.max.x + m::space_10(t), row.min.y}, {std::fmax(row.max.x, icon.max.x + m::space_10(t)), row.max.y}};
  text::paint_text_aligned_elided(ui, title, page.title, {t.size_07, selected ? "ui-semibold" : ""}, ink, false,
                                  false);
  gui::paint_focus_ring(ui, r);
  if (ctx.accessibility()) {
    gui::AccessNode& node = ctx.publish_node(r.id, gui::Role::Tab);
    node.role = gui::Role::Tab;
    node.label = page.title;
    node.selected = selected;
    node.bounds = row;
    node.focusable = true;
    node.clickable = true;
    node.disabled = !r.enabled;
  }
  registry::publish_target("prefs:page:" + page.id, row);
  actions::pointer_on_hover(ui, r);
  return r.clicked;
}

}  // namespace prefs_list_impl
}  // namespace

void sidebar(Region& ui, std::span<const Page> pages, const theme::Tokens& tokens, const gui::Rect& list,
             bool searching, PrefsState& state) {
  using namespace prefs_list_impl;
  const Tokens& t = tokens;
  auto area = ui.child_at(list, gui::Layout::down(), "zorl_prefs_pages_area");
  // Rows scrolled partly out of the list must not paint over what lies above or below it.
  area->narrow_clip(list);
  gui::ScrollArea scroll;
  scroll.id_salt = "zorl_prefs_pages";
  // The click is kept until the loop ends. Changing state.page midway could mark two rows as
  // selected in one frame: the old one already drawn and the new one still to come.
  std::optional<std::string> clicked;
  (void)gui::scroll_area(*area, scroll, [&](Region& inner) {
    inner.style_mut().spacing.item_spacing.y = m::space_2(t);
    std::optional<product::prefs::Group> previous;
    for (const Page& page : pages) {
      // A heading is drawn where the group differs from the page before. Groups 1, 1, 2 give
      // "Look" before the first page and "Work" before the third. Group 0 gets no heading but
      // still counts as a change, so 1, 0, 1 shows "Look" twice; pages of one group must therefore
      // stand together.
      if (page.group != 0 && previous != page.group) {
        sections::add_space(inner, m::space_8(t));
        const float width = finite_or_zero(inner.available().width());
        const Rect heading = inner.allocate({width, m::space_24(t)}, gui::Sense::hover()).rect;
        const Rect text_rect{{heading.min.x + m::space_10(t), heading.min.y},
                             {std::fmax(heading.max.x - m::space_10(t), heading.min.x + m::space_10(t)), heading.max.y}};
        text::paint_text_aligned_elided(inner, text_rect, sections::caption_of(group_name(page.group)),
                                        {t.size_04, "ui-semibold"}, t.form_dim, true, false);
      }
      previous = page.group;
      // While a search runs the results are not one page, so no row is marked.
      const bool selected = !searching && page.id == state.page;
      if (page_row(inner, page, t, selected)) clicked = page.id;
    }
  });
  if (clicked) {
    // Choosing a page also ends the search. The query and the place remembered from before it go
    // together, so nothing is left to lead back from the new page.
    state.page = *clicked;
    state.query.clear();
    state.before_search.reset();
  }
}

void page_header(Region& ui, const Page& page) {
  using namespace prefs_list_impl;
  const Tokens t = Tokens::get();
  const Response title = label(ui, page.title, {t.size_12, "ui-semibold"}, t.form_ink, false, gui::Role::Heading);
  // The summary sits closer to its title than the page's items sit to one another.
  const float top = title.rect.max.y + ui.style().spacing.item_spacing.y - m::space_6(t);
  const Rect room = ui.available();
  auto below = ui.child_at({{room.min.x, top}, {room.max.x, std::fmax(room.max.y, top)}}, gui::Layout::down(),
                           "zorl_prefs_page_summary");
  const Response summary = label(*below, page.summary, {t.size_07, ""}, t.form_dim, true, gui::Role::Label);
  below.reset();
  // The summary was placed by hand above the normal cursor, so the cursor may not have passed it.
  // With the summary ending at 80 and the cursor at 70, 10 more are reserved; if the cursor is
  // already lower, nothing is added.
  const float rest = summary.rect.max.y - ui.cursor().y;
  if (rest > 0 && std::isfinite(rest)) ui.place({0, rest});
}

void page_facts(Region& ui, Cx& cx, const PageFacts& facts) {
  using namespace prefs_list_impl;
  const Tokens t = Tokens::get();
  // A tone of 255 means the block has no status line. 0 to 3 map straight to a StatusTone, and
  // other values fall back to Neutral.
  if (facts.tone != 255) {
    const auto tone = facts.tone <= 3 ? static_cast<sections::StatusTone>(facts.tone) : sections::StatusTone::Neutral;
    (void)sections::status_line(ui, facts.status, tone);
  }
  for (const auto& [name, value] : facts.rows) (void)layout::value_row(ui, name, value);
  if (!facts.note.empty()) (void)label(ui, facts.note, {t.size_07, ""}, t.form_dim, true, gui::Role::Label);
  if (facts.buttons.empty()) return;
  auto row = ui.child(gui::Layout::wrapping(), "zorl_prefs_fact_buttons");
  row->style_mut().spacing.item_spacing.x = m::space_6(t);
  for (const PageButton& button : facts.buttons) {
    // The press is reported through cx.pressed by button id; the block does not act on it.
    if (page_button(*row, button, "prefs:button:")) cx.pressed = button.id;
  }
}

std::optional<std::string> strip(Region& ui, const Strip& strip) {
  using namespace prefs_list_impl;
  const Tokens t = Tokens::get();
  const float width = finite_or_zero(ui.available().width());
  const Rect band = ui.allocate({width, t.size_16 + m::space_12(t)}, gui::Sense::hover()).rect;
  std::optional<std::string> pressed;
  {
    auto row = ui.child_at(band, gui::Layout::right_to_left().centred(), "zorl_prefs_strip");
    row->style_mut().spacing.item_spacing.x = m::space_6(t);
    sections::add_space(*row, m::space_12(t));
    // Placed last to first from the right edge, so they read in list order.
    for (auto it = strip.buttons.rbegin(); it != strip.buttons.rend(); ++it) {
      if (page_button(*row, *it, "prefs:strip:")) pressed = it->id;
    }
    // What the buttons left free is read after they are placed, so the title must come last. Its
    // clip then keeps a long title from running under the buttons.
    const Rect room = row->available();
    auto rest = row->child_at({{band.min.x, band.min.y}, {std::fmax(room.max.x, band.min.x), band.max.y}},
                              gui::Layout::across().centred(), "zorl_prefs_strip_title");
    rest->narrow_clip(rest->max_rect());
    sections::add_space(*rest, m::space_12(t));
    (void)label(*rest, strip.title, {t.size_07, ""}, t.form_dim, false, gui::Role::Label);
  }
  registry::publish_rect("prefs:strip", band);
  t.secondary_line(ui.painter(), {band.min.x, band.max.y}, band.max, t.dialog_rule);
  return pressed;
}

}  // namespace zorl::ui::prefs
