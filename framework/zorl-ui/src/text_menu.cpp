/*
 * Gives a text field a context menu for cut, copy, paste and select all, with selections counted
 * in characters while the string holds UTF-8 bytes. On each call `menu` first runs
 * `keep_selection`, which settles the toolkit's selection against the one remembered in temporary
 * memory, so that marked text outlives a right press and the open menu. A chosen entry goes
 * through `edit_of` to `apply`, which changes the string and reports what is left to do; `menu`
 * then handles clipboard, selection and focus. A paste spans several frames: a flag in memory
 * holds it until the field is being edited again.
 */
#include "zorl/ui/text_menu.hpp"

#include <algorithm>
#include <ranges>
#include <variant>

#include "zorl/core/utf8.hpp"
#include "zorl/gui/context.hpp"
#include "zorl/ui/menu.hpp"
#include "zorl/ui/ui_text.hpp"

namespace zorl::ui::text_menu {

namespace {
namespace text_menu_detail {

// Characters are counted the way the byte walk below steps, so a stray byte counts one.
std::size_t char_count(std::string_view text) {
  // The step is at least one byte, so the walk ends even if the sequence length comes back as 0.
  std::size_t n = 0;
  for (std::size_t pos = 0; pos < text.size(); ++n) pos += std::max<std::size_t>(core::utf8::sequence_length(text, pos), 1);
  return n;
}

// The byte offset of character `index` (the end when the text is shorter).
std::size_t byte_at(std::string_view text, std::size_t index) {
  std::size_t pos = 0;
  for (std::size_t i = 0; i < index && pos < text.size(); ++i) {
    pos += std::max<std::size_t>(core::utf8::sequence_length(text, pos), 1);
  }
  // A sequence cut short at the end can step past the text, and `substr` throws for a start beyond
  // the size. In "aéb" index 2 gives byte 3, since "é" takes two bytes.
  return std::min(pos, text.size());
}

// A remembered range can be longer than the text has since become. With n = 3, {5, 2} becomes {3,
// 2}: cursor and anchor keep their roles.
Range clamped(Range r, std::size_t n) { return {std::min(r.cursor, n), std::min(r.anchor, n)}; }

// Nothing remembered (nullopt) is kept apart from a remembered caret, which is a range with cursor
// equal to anchor; `keep_selection` decides differently for the two.
std::optional<Range> stored(const gui::Context& ctx, WidgetId key, std::size_t n) {
  const Range* r = ctx.memory().find_temp<Range>(key);
  if (r == nullptr) return std::nullopt;
  return clamped(*r, n);
}

// Storing nullopt removes the entry, so the next `stored` call finds nothing rather than an old
// range.
void store(gui::Context& ctx, WidgetId key, const std::optional<Range>& r) {
  if (r) {
    ctx.memory().temp<Range>(key) = *r;
  } else {
    ctx.memory().remove_temp(key);
  }
}

// Shift counts whether the key event carries it or the context reports it held.
bool shift_f10(const gui::InputEvent& e, bool shift_held) {
  const auto* k = std::get_if<gui::event::Key>(&e);
  return k && k->pressed && k->key == gui::Key::F10 && (k->modifiers.shift || shift_held);
}

}  // namespace text_menu_detail
}  // namespace

// Entries that cannot be used are listed but switched off. A password field loses cut and copy,
// which would put its text on the clipboard, and keeps paste and select all. The ids must match
// those in `edit_of`, or choosing the entry does nothing.
std::vector<menu::Item> items(bool editable, bool has_selection, bool has_text, bool password) {
  using menu::Item;
  const auto entry = [](const char* id, const char* text, const char* icon, const char* key, bool on) {
    Item item = Item::action(id, std::string(ui_text::tr_by_id(text)), icon).with_key(key);
    item.enabled = on;
    return item;
  };
  return {entry("text_cut", "ui.cut", "cut", "Ctrl+X", editable && has_selection && !password),
          entry("text_copy", "ui.copy", "copy", "Ctrl+C", has_selection && !password),
          entry("text_paste", "ui.paste", "paste", "Ctrl+V", editable),
          entry("text_select_all", "ui.select_all", "", "Ctrl+A", has_text)};
}

std::optional<Edit> edit_of(std::string_view id) {
  if (id == "text_cut") return Edit::Cut;
  if (id == "text_copy") return Edit::Copy;
  if (id == "text_paste") return Edit::Paste;
  if (id == "text_select_all") return Edit::SelectAll;
  return std::nullopt;
}

// Works on the string and the returned outcome alone, so the caller must carry out the copy, the
// paste request and the new selection. Without a selection the caret is taken to be at the end of
// the text.
EditOutcome apply(std::string& text, std::optional<Range> selection, Edit edit, bool password, bool accepts_edits) {
  using namespace text_menu_detail;
  const std::size_t n = char_count(text);
  const Range r = selection ? clamped(*selection, n) : Range{n, n};
  EditOutcome out;
  out.selection = r;
  // With nothing marked, cut and copy change nothing, and this return keeps them from the switch
  // below. Select all puts the cursor at the end and the anchor at 0.
  if (r.cursor == r.anchor) {
    if (edit == Edit::Paste) out.paste = accepts_edits;
    if (edit == Edit::SelectAll) out.selection = {n, 0};
    return out;
  }
  const std::size_t lo = std::min(r.cursor, r.anchor);
  const std::size_t hi = std::max(r.cursor, r.anchor);
  // Indices count characters, the text holds UTF-8 bytes: cutting at a character index
  // taken as a byte offset would split "é" in two.
  const std::size_t from = byte_at(text, lo);
  const std::size_t to = byte_at(text, hi);
  switch (edit) {
    case Edit::Cut:
      if (password || !accepts_edits) break;
      out.copy = text.substr(from, to - from);
      text.erase(from, to - from);
      // The caret lands where the cut began. In "aéb" with cursor 2 and anchor 1, bytes 1 to 3 are
      // copied and erased, leaving "ab" with the caret at 1.
      out.selection = {lo, lo};
      out.changed = true;
      break;
    case Edit::Copy:
      if (!password) out.copy = text.substr(from, to - from);
      break;
    case Edit::Paste:
      out.paste = accepts_edits;
      break;
    case Edit::SelectAll:
      out.selection = {n, 0};
      break;
  }
  return out;
}

// The "last" entry holds the selection of the previous frame; the "kept" entry holds one that is
// being held fast during a right press.
WidgetId last_key(WidgetId field) { return field.with("zorl_text_menu_last"); }
WidgetId kept_key(WidgetId field) { return field.with("zorl_text_menu_kept"); }

// Returns the selection the menu should act on, and updates both remembered entries on the way.
// `count` must be the character count of the present text, as the ranges are clamped to it.
std::optional<Range> keep_selection(Region& ui, const Response& response, std::size_t count) {
  using namespace text_menu_detail;
  gui::Context& ctx = ui.ctx();
  const WidgetId id = response.id;
  // Only the field the toolkit edits has a selection of its own; the others are known
  // by what was remembered of them.
  std::optional<Range> current = gui::edit_selection(ctx, id);
  if (current) current = clamped(*current, count);
  const std::optional<Range> last = stored(ctx, last_key(id), count);
  std::optional<Range> kept = stored(ctx, kept_key(id), count);
  const bool focused = ctx.has_focus(id);

  const bool secondary_press = std::ranges::any_of(ctx.events(), [](const gui::InputEvent& e) {
    const auto* b = std::get_if<gui::event::PointerButton>(&e);
    return b && b->pressed && b->button == gui::PointerButton::Secondary;
  });
  if (secondary_press && response.contains_pointer) {
    // A new press decides afresh. The toolkit's cursor stands for the place of the press: if last
    // frame's range was 2 to 5, a cursor at 5 keeps it and one at 6 lets it go.
    kept.reset();
    if (current && last && last->cursor != last->anchor) {
      const std::size_t lo = std::min(last->cursor, last->anchor);
      const std::size_t hi = std::max(last->cursor, last->anchor);
      if (current->cursor >= lo && current->cursor <= hi) kept = last;
    }
  }
  // The hold lasts while the button is down; after that the selection set during the hold carries
  // on as the current one.
  if (!ctx.pointer_down(gui::PointerButton::Secondary)) kept.reset();

  std::optional<Range> chosen;
  if (kept) {
    gui::set_edit_selection(ctx, id, *kept);
    chosen = kept;
  } else {
    // A focused field is believed even when it reports no selection. An unfocused one falls back
    // on the remembered range, if there is one.
    chosen = focused || !last ? current : last;
  }
  store(ctx, kept_key(id), kept);
  // An unfocused field loses its remembered range here, so `menu` has to store it again in each
  // frame its menu stays open.
  store(ctx, last_key(id), chosen && focused ? chosen : std::nullopt);
  return chosen;
}

void menu(Region& ui, Response& response, std::string& text, bool password) {
  using namespace text_menu_detail;
  gui::Context& ctx = ui.ctx();
  const std::size_t n = char_count(text);
  const std::optional<Range> selection = keep_selection(ui, response, n);
  // The toolkit's edit drops keys in the frame it starts editing, so the paste is asked
  // for once the field edits again and arrives in the frame after.
  const WidgetId paste_key = response.id.with("zorl_text_menu_paste");
  // The presence of the flag is what counts, not its value. Losing the focus cancels the paste;
  // having the focus without an edit selection leaves the flag to wait.
  if (ctx.memory().find_temp<bool>(paste_key) != nullptr) {
    if (!ctx.has_focus(response.id)) {
      ctx.memory().remove_temp(paste_key);
    } else if (gui::edit_selection(ctx, response.id)) {
      static const gui::ViewportCommand paste = gui::viewport::RequestPaste{};
      ctx.send_viewport(paste);
      ctx.memory().remove_temp(paste_key);
    }
  }

  const WidgetId menu_id = menu::Menu::id_for(response);
  // Read before the menu is drawn, which may close it: the Escape test below needs to know that it
  // was open when the frame began.
  const bool open_before = menu::Menu::is_open(ctx, menu_id);
  const bool shift_held = ctx.modifiers().shift;
  const bool opener = ctx.has_focus(response.id) &&
                      std::ranges::any_of(ctx.events(), [&](const gui::InputEvent& e) { return shift_f10(e, shift_held); });
  if (!open_before && !response.secondary_clicked && !opener) return;

  const bool accepts = gui::editable_in_toolkit(text);
  const bool editable = accepts && ui.enabled();
  const std::vector<menu::Item> entries =
      items(editable, selection && selection->cursor != selection->anchor, n > 0, password);
  const bool escape = open_before && std::ranges::any_of(ctx.events(), [](const gui::InputEvent& e) {
                        const auto* k = std::get_if<gui::event::Key>(&e);
                        return k && k->pressed && k->key == gui::Key::Escape;
                      });
  const menu::MenuOutput shown = menu::Menu::context_items_output(ctx, response, entries);
  if (escape) ctx.request_focus(response.id);
  // While the menu holds the focus the field has none: its selection stays remembered.
  if (selection && menu::Menu::is_open(ctx, menu_id)) store(ctx, last_key(response.id), selection);
  if (!shown.chosen) return;
  const std::optional<Edit> edit = edit_of(shown.chosen->id);
  if (!edit) return;

  const EditOutcome out = apply(text, selection, *edit, password, accepts);
  if (out.copy) ctx.copy_text(*out.copy);
  gui::set_edit_selection(ctx, response.id, out.selection);
  // Remembered too, so that `keep_selection` has the new range to fall back on should the field
  // lack the focus at its next call.
  store(ctx, last_key(response.id), out.selection);
  ctx.request_focus(response.id);
  // Picked up at the top of a later call, once the focus requested above has taken effect.
  if (out.paste) ctx.memory().temp<bool>(paste_key) = true;
  if (out.changed) {
    response.mark_changed();
    ctx.update_response(response);
  }
}

}  // namespace zorl::ui::text_menu
