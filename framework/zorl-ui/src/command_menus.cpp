/*
 * Turns the command registry's menus into the rows that the menu widgets show, turns key presses
 * into registry chords, and paints the small plates used for key names and for one badge. Menus
 * are converted recursively: each list of entries becomes a list of items, and a submenu converts
 * its own list under a longer path, which keeps its id distinct. Both kinds of plate are measured
 * from their laid-out text and drawn by one shared helper, placed by their right edge and vertical
 * centre. Nothing is kept between calls.
 */
#include "zorl/ui/command_menus.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <variant>

#include "zorl/gui/access.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/look/fonts.hpp"
#include "zorl/look/icons/icons.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/row_controls.hpp"
#include "zorl/ui/text.hpp"
#include "zorl/ui/ui_text.hpp"

namespace zorl::ui::command_menus {
namespace {
namespace command_menus_detail {

namespace m = theme::measure;
namespace cm = commands::menu;

// The small text size (11) and the height of a badge's row (28).
float caption_text(const theme::Tokens& t) { return t.size_04; }
float badge_row_height(const theme::Tokens& t) { return t.size_16; }

// The with_ calls consume the item and return it, so each result must be assigned back. The item's
// path serves as the action's id, and a command without a chord gets no key text.
menu::Item command_row(const cm::MenuItem& item, bool display) {
  menu::Item out = menu::Item::action(item.path, item.label, std::string(item.icon));
  if (item.chord) out = std::move(out).with_key(item.chord->display(display));
  out = std::move(out).with_off_because(item.disabled);
  // The registry sets the mark's kind and state together; a kind without a state reads
  // as clear rather than as no mark.
  if (item.check == 1) {
    // Kind 1 also sets keep_open, which a radio row (kind 2) leaves as action() made it. Any other
    // kind gets no mark.
    out.keep_open = true;
    out.checked = item.checked.value_or(false);
  } else if (item.check == 2) {
    out.radio = true;
    out.checked = item.checked.value_or(false);
  }
  return out;
}

// Calls entries for a submenu, which calls back here for each child, so nesting may be of any
// depth. Under the path "File", a submenu titled "Recent" gets the id "sub:File/Recent", distinct
// from a "Recent" under another menu. An entry that is neither command, submenu nor note becomes a
// separator.
menu::Item entry_item(const cm::Entry& entry, std::string_view path, bool display) {
  if (const auto* item = std::get_if<cm::MenuItem>(&entry.entry)) return command_row(*item, display);
  if (const auto* sub = std::get_if<cm::SubEntries>(&entry.entry)) {
    std::string inner = std::string(path) + "/" + sub->title;
    std::vector<menu::Item> children = entries(sub->entries, inner, display);
    return menu::Item::submenu("sub:" + inner, sub->title, {}, std::move(children));
  }
  if (const auto* note = std::get_if<cm::Note>(&entry.entry)) return menu::Item::note(note->text);
  return menu::Item::sep();
}

// The text laid out on one line, unwrapped.
std::shared_ptr<const gui::Galley> one_line(gui::Context& ctx, std::string_view text, gui::FontId font) {
  gui::TextFormat format;
  format.font = std::move(font);
  format.max_rows = 1;
  format.overflow_character = std::nullopt;
  return gui::layout(ctx, text, format);
}

// A plate of `size` with its right edge at `right`, centred on `centre_y`, and the text
// centred on it with its capitals on the middle.
Rect paint_plate(Region& ui, float right, float centre_y, Vec2 size, float radius,
                 const std::shared_ptr<const gui::Galley>& galley, Color ink) {
  const theme::Tokens t = theme::Tokens::get();
  // With right = 200, centre_y = 50 and a size of 40 by 16, the plate runs from (160, 42) to (200,
  // 58). Fill, outline and text are then painted in that order, so the text ends up on top.
  const Rect plate{{right - size.x, centre_y - size.y * 0.5f}, {right, centre_y + size.y * 0.5f}};
  const gui::Painter& painter = ui.painter();
  const gui::CornerRadii corners = gui::CornerRadii::same(radius);
  painter.rect_filled(plate, corners, t.dialog_footer);
  painter.rect_stroke(plate, corners, gui::Stroke{1, t.dialog_rule}, gui::StrokeKind::Middle);
  const Vec2 centre = gui::centre_of(plate);
  painter.text(text::centred_in(ui.ctx(), *galley, centre.x, centre.y), galley, ink);
  return plate;
}

// Used both to reserve the badge's room and to paint it, so the two measurements agree.
std::shared_ptr<const gui::Galley> badge_text(Region& ui) {
  const theme::Tokens t = theme::Tokens::get();
  return one_line(ui.ctx(), ui_text::tr_by_id("commands.persons_own"), gui::FontId{caption_text(t), ""});
}

Vec2 badge_size(const theme::Tokens& t, const gui::Galley& galley) {
  const Vec2 text = galley.size();
  return {text.x + m::space_12(t), text.y + m::space_4(t)};
}

// Half the height, to the nearest whole point, within what a radius token holds.
float round_ends(float height) {
  // A height of 17 gives 8.5, which rounds away from zero to 9. A height that is not finite gives
  // 0.
  const float half = std::round(height * 0.5f);
  return std::isfinite(half) ? std::clamp(half, 0.0f, 255.0f) : 0.0f;
}

}  // namespace command_menus_detail
}  // namespace

// Gives one item per entry, in the same order. `path` is the prefix for the ids of submenus in
// this list; `display` is passed down unchanged to the chord text.
std::vector<menu::Item> entries(std::span<const commands::menu::Entry> list, std::string_view path, bool display) {
  std::vector<menu::Item> out;
  out.reserve(list.size());
  for (const commands::menu::Entry& entry : list) out.push_back(command_menus_detail::entry_item(entry, path, display));
  return out;
}

std::vector<menu::Item> menu_rows(const commands::menu::Menu& source, bool display) {
  return entries(source.entries, source.title, display);
}

// The "menu:" prefix keeps the ids of top-level menus apart from the "sub:" ids of nested ones.
std::vector<menu::Item> menu_items(std::span<const commands::menu::Menu> menus, bool display) {
  std::vector<menu::Item> out;
  out.reserve(menus.size());
  for (const commands::menu::Menu& source : menus) {
    out.push_back(menu::Item::submenu("menu:" + source.title, source.title, {}, menu_rows(source, display)));
  }
  return out;
}

// Returns nullopt when the registry has no key of that name, so callers must expect presses that
// make no chord.
std::optional<commands::keys::Chord> chord_of(gui::Key key, const gui::Modifiers& modifiers, bool portable) {
  const commands::keys::Key* entry = commands::keys::key_named(gui::key_name(key));
  if (entry == nullptr) return std::nullopt;
  commands::keys::Mods mods;
  mods.alt = modifiers.alt;
  mods.shift = modifiers.shift;
  if (portable) {
    // Portable chords fold Ctrl into cmd and leave ctrl clear, so either key gives the same chord.
    mods.cmd = modifiers.command || modifiers.ctrl;
    mods.ctrl = false;
  } else {
    // `command` counts here only without Ctrl, so one press is not recorded twice: with both flags
    // set and mac_cmd clear, the chord has ctrl alone. mac_cmd sets cmd whatever Ctrl does.
    mods.cmd = modifiers.mac_cmd || (modifiers.command && !modifiers.ctrl);
    mods.ctrl = modifiers.ctrl;
  }
  return commands::keys::Chord::make(mods, entry->name);
}

Vec2 paint_keycap(Region& ui, float right, float centre_y, std::string_view key_text, Color ink) {
  namespace d = command_menus_detail;
  const theme::Tokens t = theme::Tokens::get();
  // Declared out here because `shown` is a view that may point into it, so it must live until the
  // text is laid out.
  std::string storage;
  const std::string_view shown = look::icons::key_glyphs(key_text, storage);
  const auto galley =
      d::one_line(ui.ctx(), shown, gui::FontId{d::caption_text(t), std::string(look::fonts::monospace_family)});
  const Vec2 text = galley->size();
  const Vec2 size{text.x + d::m::space_10(t), text.y + d::m::space_4(t)};
  d::paint_plate(ui, right, centre_y, size, static_cast<float>(t.radius_sm), galley, ink);
  // The size lets a caller that draws from right to left work out where the next item ends.
  return size;
}

// Paints without reserving any room, for callers that have already laid out their row. Returns the
// plate's rect.
Rect paint_persons_own(Region& ui, float right, float centre_y, Color ink) {
  namespace d = command_menus_detail;
  const theme::Tokens t = theme::Tokens::get();
  const auto galley = d::badge_text(ui);
  const Vec2 size = d::badge_size(t, *galley);
  return d::paint_plate(ui, right, centre_y, size, d::round_ends(size.y), galley, ink);
}

Response persons_own(Region& ui) {
  namespace d = command_menus_detail;
  const theme::Tokens t = theme::Tokens::get();
  const auto galley = d::badge_text(ui);
  // The width matches badge_size, so the plate painted from the right edge fills the row across.
  // The height is the fixed row height, and the plate is centred in it.
  const Response r = ui.allocate({galley->size().x + d::m::space_12(t), d::badge_row_height(t)}, gui::Sense::hover());
  paint_persons_own(ui, r.rect.max.x, gui::centre_of(r.rect).y, t.form_dim);
  gui::Context& ctx = ui.ctx();
  if (ctx.accessibility()) {
    gui::AccessNode& node = ctx.publish_node(r.id, gui::Role::Label);
    node.role = gui::Role::Label;
    node.label = std::string(ui_text::tr_by_id("commands.persons_own"));
    node.bounds = r.rect;
  }
  return container::backing_on_hover_text(ui, r, ui_text::tr_by_id("commands.persons_own_help"));
}

}  // namespace zorl::ui::command_menus
