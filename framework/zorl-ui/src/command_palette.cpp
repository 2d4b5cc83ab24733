/*
 * Runs a searchable command palette, one frame per call. command_search ranks the rows for the
 * current query, takes the palette's keys, draws the search field, the results and the footer
 * inside one foreground area, and only then settles clicks, edits and presses outside.
 * CommandSearch carries the query, selection, note and recent ids from frame to frame, while
 * selected, clicked and chosen are all positions in the list ranked at the start of the frame. A
 * row whose `enabled` holds a value is disabled, and that value is the reason shown to the person.
 * The palette closes on Escape, on a press outside it or once a command is chosen.
 */
#include "zorl/ui/command_palette.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <variant>

#include <unicode/uchar.h>

#include "zorl/core/utf8.hpp"
#include "zorl/gui/layers.hpp"
#include "zorl/gui/scroll.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/gui/text_edit.hpp"
#include "zorl/look/fonts.hpp"
#include "zorl/look/icons/icons.hpp"
#include "zorl/theme/readability.hpp"
#include "zorl/ui/actions.hpp"
#include "zorl/ui/app_bar.hpp"
#include "zorl/ui/command_menus.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/row_controls.hpp"
#include "zorl/ui/text.hpp"
#include "zorl/ui/ui_text.hpp"

namespace zorl::ui::command_palette {

namespace m = theme::measure;
using gui::Color;
using gui::FontId;
using gui::Vec2;
using theme::Tokens;

namespace {
namespace palette_detail {

// Sizes the palette's rows are built from; the same in every token set.
float field_height(const Tokens& t) { return t.size_16 + m::space_12(t); }   // text_28 + space_12
float result_height(const Tokens& t) { return t.size_16 + m::space_14(t); }  // text_28 + space_14
float footer_height(const Tokens& t) { return t.size_16 + m::space_4(t); }   // text_28 + space_4
// Side of the square behind a row's icon. The label's start is computed from it too, so labels
// line up whether or not a row has an icon.
float tile_side(const Tokens& t) { return m::space_24(t) + m::space_2(t); }
// Limits the height of the scroll area, not the number of results; longer lists scroll.
constexpr std::size_t rows_in_view = 8;

FontId proportional(float size) { return FontId{size, std::string(look::fonts::proportional_family)}; }
FontId semibold(float size) { return FontId{size, std::string(look::fonts::semibold_key)}; }

// ICU's u_isWhitespace leaves out the no-break spaces, so the test has to be the White_Space
// property, which includes U+00A0.
bool is_blank(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)) != 0; }

// The text without leading and trailing white space (Unicode's, so a no-break space
// typed or pasted around the query counts too).
std::string_view trimmed(std::string_view text) {
  // Each non-blank character moves `end` past itself, so blanks inside the text stay and trailing
  // ones are never reached. " a b " gives start 1 and end 4, hence "a b". The result is a view
  // into `text` and lives no longer than it does.
  std::size_t start = 0;
  std::size_t end = 0;
  bool any = false;
  for (std::size_t pos = 0; pos < text.size();) {
    // Kept because next() moves `pos` past the character, while `start` needs the offset where it
    // begins.
    const std::size_t at = pos;
    const char32_t c = core::utf8::next(text, pos);
    if (is_blank(c)) continue;
    if (!any) start = at;
    any = true;
    end = pos;
  }
  return any ? text.substr(start, end - start) : std::string_view{};
}

// Characters one by one, each through the simple lower-case mapping, so that a match
// found on the lowered text maps back onto the label's own characters.
std::vector<char32_t> lowered(std::string_view text) {
  // One entry per decoded character, so index i here is character i of the text. A full case
  // mapping could break that: it turns U+0130 into two characters and would shift every index
  // after it.
  std::vector<char32_t> out;
  for (std::size_t pos = 0; pos < text.size();) {
    out.push_back(static_cast<char32_t>(u_tolower(static_cast<UChar32>(core::utf8::next(text, pos)))));
  }
  return out;
}

// What the pointer did between frames: its position in the last frame the palette drew.
struct PointerMemo {
  // Pass in which the memo was written; it tells a fresh position from one left by an earlier
  // opening.
  std::uint64_t pass = 0;
  std::optional<Vec2> pos;
};

// Compares with the memo only when that was written in the pass just before, so the first frame
// after opening reports no move and a resting pointer does not take the selection. Call it once
// per pass: it overwrites the memo, and a second call in the same pass would return false.
bool pointer_moved(gui::Context& ctx) {
  const std::optional<Vec2> now = ctx.pointer_pos();
  PointerMemo& memo = ctx.memory().temp<PointerMemo>(search_id().with("zorl_pointer"));
  const bool moved = memo.pass + 1 == ctx.pass() && memo.pos && now && (memo.pos->x != now->x || memo.pos->y != now->y);
  memo = PointerMemo{ctx.pass(), now};
  return moved;
}

// The arrows are counted because several presses can arrive in one frame and each should move the
// selection by one row.
struct Keys {
  std::size_t up = 0;
  std::size_t down = 0;
  bool enter = false;
  bool escape = false;
};

// The palette's own keys, taken before the field or any other widget sees them.
Keys take_keys(gui::Context& ctx) {
  Keys keys;
  (void)ctx.take([&](const gui::InputEvent& e) {
    const auto* k = std::get_if<gui::event::Key>(&e);
    // The callback both records a key and decides whether it is taken. Releases and presses with a
    // modifier stay in the queue, so Shift+Enter, for example, does not run a command.
    if (k == nullptr || !k->pressed || k->modifiers.any()) return false;
    switch (k->key) {
      case gui::Key::Up: ++keys.up; return true;
      case gui::Key::Down: ++keys.down; return true;
      case gui::Key::Enter: keys.enter = true; return true;
      case gui::Key::Escape: keys.escape = true; return true;
      default: return false;
    }
  });
  return keys;
}

// Where a pointer button went down this frame, when one did.
std::optional<Vec2> press_position(const gui::Context& ctx) {
  // With several presses in one frame the last one is kept.
  std::optional<Vec2> out;
  for (const gui::InputEvent& e : ctx.events()) {
    const auto* b = std::get_if<gui::event::PointerButton>(&e);
    if (b != nullptr && b->pressed) out = b->pos;
  }
  // The context's pointer position wins over the one in the event; the event's is used only when
  // the context has none.
  if (out && ctx.pointer_pos()) out = ctx.pointer_pos();
  return out;
}

// The edges count as inside, so a press exactly on the border does not close the palette.
bool outside(const Rect& r, Vec2 p) { return p.x < r.min.x || p.x > r.max.x || p.y < r.min.y || p.y > r.max.y; }

std::shared_ptr<const gui::Galley> one_line(gui::Context& ctx, std::string_view text, const FontId& font, float width) {
  gui::TextFormat format;
  format.font = font;
  format.wrap_width = std::max(width, 0.0f);
  format.max_rows = 1;
  // Lets the cut fall inside a word, so one long word still fills the width it has.
  format.break_anywhere = true;
  return gui::layout(ctx, text, format);
}

// How far the next piece starts: the last glyph's advance counts, so a blank that ends
// a piece ("Send " before a match) keeps its width.
float advance_of(const gui::Galley& galley) {
  // Starts from the laid-out width and only grows, so the next piece never begins before the end
  // of what was measured.
  float end = galley.size().x;
  for (const gui::GalleyRow& row : galley.rows) {
    for (const gui::PlacedGlyph& g : row.glyphs) end = std::max(end, g.pos.x + g.advance);
  }
  return end;
}

// The label on one line from `x` with its top at `top`, the matched span in the
// semibold family; each piece takes what room the ones before left, and once one is
// cut with "…" the rest is not drawn.
void paint_label(Region& ui, Vec2 at, float width, std::string_view label,
                 const std::optional<std::pair<std::size_t, std::size_t>>& match, Color ink, Color match_ink,
                 float size) {
  gui::Context& ctx = ui.ctx();
  struct Piece {
    std::string_view text;
    bool matched;
  };
  std::vector<Piece> pieces;
  if (match) {
    // The offsets are bytes and must fall on character boundaries, as those from label_match do.
    // For "Send file" with the match 5 to 9 the pieces are "Send ", "file" and an empty one.
    pieces.push_back({label.substr(0, match->first), false});
    pieces.push_back({label.substr(match->first, match->second - match->first), true});
    pieces.push_back({label.substr(match->second), false});
  } else {
    pieces.push_back({label, false});
  }
  float x = at.x;
  const float right = at.x + std::max(width, 0.0f);
  for (const Piece& piece : pieces) {
    // A match at the very start or end of the label leaves an empty piece beside it.
    if (piece.text.empty()) continue;
    const auto galley = one_line(ctx, piece.text, piece.matched ? semibold(size) : proportional(size), right - x);
    ui.painter().text({x, at.y}, galley, piece.matched ? match_ink : ink);
    x += advance_of(*galley);
    if (galley->elided || x >= right) break;
  }
}

}  // namespace palette_detail
}  // namespace

namespace pd = palette_detail;

// ---- state ----

void CommandSearch::open() {
  // Everything left from the last use is reset except `recent`, which must outlive a closing
  // because it feeds the ranking. `focus` is a one-time request that field() uses up, and
  // `opened_at` is filled in by the first frame drawn.
  is_open = true;
  focus = true;
  query.clear();
  selected = 0;
  note.reset();
  opened_at.reset();
}

void CommandSearch::used(std::string_view id) {
  // Erasing first keeps each id in the list once: using b in a, b, c gives b, a, c. The id must
  // not be a view into `recent` itself, since the erase runs before the copy is made.
  std::erase(recent, id);
  recent.insert(recent.begin(), std::string(id));
  // The newest id is at the front, so the resize drops the ones unused for longest.
  if (recent.size() > max_recent) recent.resize(max_recent);
}

void CommandSearch::close() {
  // `selected` is left as it is here; open() sets it back to 0.
  is_open = false;
  query.clear();
  note.reset();
}

// Fixed name from which the area, the pointer memo, the field and the row ids are all derived, so
// one context holds one palette.
WidgetId search_id() { return WidgetId::named("zorl_command_search"); }
// Used both for the text edit and for the focus request; the two must agree or the field would not
// receive the focus.
WidgetId field_id() { return search_id().with("field"); }

// ---- pure pieces ----

std::vector<std::size_t> listed(std::string_view query, std::span<const Row> rows, std::span<const std::string> recent) {
  // Rows kept out of the palette make candidate positions differ from row positions, so `offered`
  // maps them back. With rows 0, 1 and 2 and row 1 left out, offered is {0, 2}, and a ranked
  // position 1 means row 2.
  std::vector<std::size_t> offered;
  std::vector<commands::search::Candidate> candidates;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    if (!row.palette) continue;
    offered.push_back(i);
    // The last value is true for a row that can run, because `enabled` is empty then and holds a
    // reason otherwise.
    candidates.push_back({row.id, row.label, row.help, row.keywords, row.group, !row.enabled.has_value()});
  }
  // Views into the caller's strings, needed only until rank() returns.
  const std::vector<std::string_view> recent_ids(recent.begin(), recent.end());
  const std::vector<std::size_t> ranked = commands::search::rank(query, candidates, recent_ids);
  std::vector<std::size_t> out;
  out.reserve(std::min(ranked.size(), max_listed));
  for (const std::size_t at : ranked) {
    // Cut after ranking, so it is the lowest-ranked rows that fall off.
    if (out.size() == max_listed) break;
    if (at < offered.size()) out.push_back(offered[at]);
  }
  return out;
}

float palette_width(float content_width, const Tokens& t) {
  // The upper limit itself never drops below 480, however small the token makes it.
  const float widest = std::max(2 * t.metric_05 - m::space_8(t), 480.0f);
  // Has to come before the fmin below, which ignores a NaN operand and would return the widest
  // palette instead.
  if (std::isnan(content_width)) return 200.0f;  // no usable area: the narrowest palette
  // Leaves a margin on both sides, then applies the limits. If space_24 is 24 and the limit 480, a
  // content width of 400 gives 352, 1000 gives 480, and 200 gives 152, which is raised to 200.
  return std::fmax(std::fmin(content_width - 2 * m::space_24(t), widest), 200.0f);
}

float palette_top(const std::optional<Rect>& bar, const Tokens& t) {
  // Without a bar the distance is measured from coordinate 0, not from the top of the screen
  // rectangle.
  return bar ? bar->max.y + m::space_8(t) : m::space_24(t);
}

std::optional<std::pair<std::size_t, std::size_t>> label_match(std::string_view query, std::string_view label) {
  // Finds the first place where the trimmed query occurs in the label, ignoring case, and returns
  // it as byte offsets with the end excluded. "ff" in "Öffnen" matches at character 1 and returns
  // 2 and 4, because the first letter takes two bytes.
  const std::vector<char32_t> q = pd::lowered(pd::trimmed(query));
  // A blank query trims to nothing and marks nothing, rather than matching at every position.
  if (q.empty() || label.empty()) return std::nullopt;
  // Byte offsets of the label's characters, and its end.
  std::vector<std::size_t> starts;
  for (std::size_t pos = 0; pos < label.size();) {
    starts.push_back(pos);
    (void)core::utf8::next(label, pos);
  }
  // The extra entry gives a match that reaches the end of the label its end offset; without it
  // starts[i + q.size()] would read past the vector.
  starts.push_back(label.size());
  // Decoded with the same next() steps as `starts`, so both share one character index.
  const std::vector<char32_t> l = pd::lowered(label);
  if (q.size() > l.size()) return std::nullopt;
  for (std::size_t i = 0; i + q.size() <= l.size(); ++i) {
    if (std::equal(q.begin(), q.end(), l.begin() + static_cast<std::ptrdiff_t>(i))) {
      return std::pair(starts[i], starts[i + q.size()]);
    }
  }
  return std::nullopt;
}

// For "Print" and "no printer" this gives "Print can't run now: no printer". It becomes the
// footer's note after Enter or a click on a disabled row.
std::string disabled_message(std::string_view label, std::string_view why) {
  std::string out(label);
  out += " can't run now: ";
  out += why;
  return out;
}

// True when the effect is Device or when `agents` is false; either one is enough for the badge and
// its hover help.
bool persons_own(const Row& row) { return row.effect == commands::registry::Effect::Device || !row.agents; }

bool move_selection(std::size_t& selected, std::size_t count, bool up, bool down) {
  // The zero case is handled apart because 0 - 1 would wrap round to the largest size_t.
  const std::size_t last = count == 0 ? 0 : count - 1;
  if (down && count > 0) selected = std::min(selected + 1, last);
  if (up && selected > 0) selected -= 1;
  // Also pulls in a selection left over from a longer list, even when no key was pressed.
  selected = std::min(selected, last);
  // Reports that a key was pressed, not that the selection changed. Down on the last of 3 rows
  // stays at 2 and still returns true, so results() scrolls that row back into view.
  return up || down;
}

// ---- the parts ----

void field(Region& ui, CommandSearch& state) {
  gui::Context& ctx = ui.ctx();
  const Tokens t = Tokens::get();
  const float width = std::max(ui.available().width(), 0.0f);
  const Response row = ui.allocate({width, pd::field_height(t)}, gui::Sense::hover());
  const Rect& r = row.rect;
  const float cy = (r.min.y + r.max.y) * 0.5f;

  const float icon = m::space_16(t);
  const Vec2 icon_centre{r.min.x + m::space_14(t) + m::space_8(t), cy};
  const Rect icon_rect{{icon_centre.x - icon / 2, cy - icon / 2}, {icon_centre.x + icon / 2, cy + icon / 2}};
  look::icons::paint_ink(ui, icon_rect, "search", t.form_dim);

  const float cap_right = r.max.x - m::space_12(t);
  // Painted before the editor is laid out, because its width decides where the editor has to end.
  const Vec2 cap = command_menus::paint_keycap(ui, cap_right, cy, "Esc", t.form_dim);

  // The right edge is held at or beyond the left one, so a very narrow palette gives an editor of
  // zero width, not a negative one.
  const Rect edit_rect{{icon_rect.max.x + m::space_10(t), r.min.y},
                       {std::max(cap_right - cap.x - m::space_8(t), icon_rect.max.x + m::space_10(t)), r.max.y}};
  const Color ink = theme::readability::typed_ink(t.dialog_body, t.form_ink);
  const Color hint = theme::readability::hint_ink(t, t.dialog_body, ink);
  const std::string hint_text(ui_text::tr_by_id("search.commands"));

  gui::TextEdit edit;
  edit.id = field_id();
  edit.hint = hint_text;
  edit.font = pd::proportional(t.size_08);
  edit.frame = false;
  edit.text_color = ink;
  edit.hint_color = hint;
  edit.margins = gui::TextMargins{0, 0, 0, 0};
  edit.char_limit = max_query;
  edit.width = edit_rect.width();
  edit.min_height = edit_rect.height();
  auto slot = ui.child_at(edit_rect, gui::Layout::down(), "zorl_command_search_field");
  const gui::TextEditOutput out =
      fields::hinted(*slot, hint, [&](Region& in) { return gui::text_edit(in, state.query, edit); });

  // Asked for once per opening. Repeating it each frame would pull the focus back whenever the
  // person moved it elsewhere.
  if (state.focus) {
    ctx.request_focus(field_id());
    state.focus = false;
  }
  // The hint doubles as the field's accessible name, since the field has no visible label.
  if (ctx.accessibility()) {
    gui::AccessNode& node = ctx.publish_node(out.response.id, gui::Role::TextInput);
    node.role = gui::Role::TextInput;
    node.label = hint_text;
    node.value = state.query;
    node.bounds = out.response.rect;
    node.focusable = true;
  }
  registry::publish_target("command_search:field", r);
}

std::optional<std::size_t> results(Region& ui, CommandSearch& state, std::span<const Row* const> list, bool moved,
                                   bool pointer_moved, bool words) {
  gui::Context& ctx = ui.ctx();
  const Tokens t = Tokens::get();
  const float row_h = pd::result_height(t);
  const float width = std::max(ui.available().width(), 0.0f);

  // The message takes the height of one result row and quotes the query without its outer blanks.
  // There is nothing to click, so no index is returned.
  if (list.empty()) {
    const Response r = ui.allocate({width, row_h}, gui::Sense::hover());
    const std::string text =
        ui_text::interpolate(ui_text::tr_by_id("search.no_match"), {{"query", pd::trimmed(state.query)}});
    const Rect inset{{r.rect.min.x + m::space_14(t), r.rect.min.y}, {r.rect.max.x - m::space_14(t), r.rect.max.y}};
    text::paint_text_aligned_elided(ui, inset, text, pd::proportional(t.size_07), t.form_dim, false, false);
    return std::nullopt;
  }

  // Position in `list`, not in the caller's rows. Disabled rows are reported too, and
  // command_search decides what a click on them does.
  std::optional<std::size_t> clicked;
  gui::ScrollArea area;
  area.id_salt = "zorl_command_search_rows";
  area.max_height = static_cast<float>(pd::rows_in_view) * row_h + m::space_8(t);
  gui::scroll_area(ui, area, [&](Region& view) {
    const float pad = m::space_6(t);
    const Rect room = view.available();
    // Pads the left, top and right; the bottom padding is added to the height placed after the
    // loop.
    const Rect inner_rect{{room.min.x + pad, room.min.y + pad}, {std::max(room.max.x - pad, room.min.x + pad), room.max.y}};
    auto rows = view.child_at(inner_rect, gui::Layout::down(), "zorl_command_search_list");
    // Rows touch each other, so row_h alone sets their pitch.
    rows->style_mut().spacing.item_spacing.y = 0;
    const float row_w = std::max(inner_rect.width(), 0.0f);
    // The frame's radius less the padding, so the highlight's corners run parallel to the frame's.
    // It stops at 0 when the padding is larger.
    const float radius = std::max(std::round(static_cast<float>(t.radius_xl) - m::space_6(t)), 0.0f);
    const Color help_warning = actions::tone_ink(t, t.warning);

    for (std::size_t i = 0; i < list.size(); ++i) {
      const Row& row = *list[i];
      const bool disabled = row.enabled.has_value();
      // Built from the command's id, not its position, so a row keeps its identity when a new
      // query reorders the list.
      const WidgetId id = search_id().with_all(std::string_view("zorl_command_search_row"), row.id);
      const Rect placed = rows->place({row_w, row_h});
      const Response r = rows->interact(id, placed, gui::Sense::clicks());
      // The toolkit reports no hover while its text edit is active, and the field is
      // active while the person types: the pointer over the row on the palette's layer
      // stands for hovering it.
      const bool over = r.contains_pointer && ctx.hovered_layer() == ctx.current_layer() && ctx.layer_live(ctx.current_layer());
      // Needs a real move: when the arrow keys scroll the list under a resting pointer, the row
      // that lands there must not take the selection. It is set before `selected` is computed, so
      // this row is highlighted in the same frame.
      if (pointer_moved && over) state.selected = i;
      const bool selected = i == state.selected;
      // Scrolls only after an arrow key, so the wheel can move the selected row out of sight
      // without the list jumping back.
      if (selected && moved) {
        const Rect& clip = rows->clip_rect();
        if (r.rect.min.y < clip.min.y) gui::scroll_to_rect(ctx, r.rect, std::nullopt, 0.0f);
        if (r.rect.max.y > clip.max.y) gui::scroll_to_rect(ctx, r.rect, std::nullopt, 1.0f);
      }

      auto cell = rows->child_at(r.rect, gui::Layout::down(), "zorl_command_search_cell");
      cell->narrow_clip(r.rect);
      gui::Painter& painter = cell->painter();
      const Rect& rect = r.rect;
      const float cy = (rect.min.y + rect.max.y) * 0.5f;
      // Painted first, so the tile, the label and the badges lie on top of it.
      if (selected) painter.rect_filled(rect, gui::CornerRadii::same(radius), t.accent_soft);

      const float tile = pd::tile_side(t);
      if (!row.icon.empty()) {
        const float tx = rect.min.x + m::space_8(t) + tile / 2;
        const Rect tile_rect{{tx - tile / 2, cy - tile / 2}, {tx + tile / 2, cy + tile / 2}};
        painter.rect_filled(tile_rect, gui::CornerRadii::same(4), selected ? t.accent_soft : t.dialog_footer);
        const float in = m::space_6(t);
        const Rect icon_rect{{tile_rect.min.x + in, tile_rect.min.y + in}, {tile_rect.max.x - in, tile_rect.max.y - in}};
        look::icons::paint_ink(*cell, icon_rect, row.icon, disabled ? theme::scale_channels(t.form_dim, 0.4) : t.form_dim);
      }

      const float x0 = rect.min.x + m::space_8(t) + tile + m::space_10(t);
      // The free edge moves left as the keycap and the badge are painted; what is left up to it
      // goes to the label. A keycap 30 wide with a gap of 10 moves it by 40.
      float right = rect.max.x - m::space_10(t);
      if (!row.keys.empty()) {
        // Only the first shortcut is shown when a command has several.
        const Vec2 cap = command_menus::paint_keycap(*cell, right, cy, row.keys.front().display(words),
                                                     selected ? t.form_primary : t.form_dim);
        right -= cap.x + m::space_10(t);
      }
      if (persons_own(row)) {
        const Rect badge = command_menus::paint_persons_own(*cell, right, cy, t.form_dim);
        registry::publish_rect("command_search:persons_own:" + std::string(row.id), badge);
        right = badge.min.x - m::space_10(t);
        container::backing_on_hover_text(*rows, r, ui_text::tr_by_id("commands.persons_own_help"));
      }

      // The match is searched for again in the label alone. A row listed for some other reason has
      // no match there and is painted in one plain piece.
      pd::paint_label(*cell, {x0, rect.min.y + m::space_4(t)}, right - x0, row.label, label_match(state.query, row.label),
                      disabled ? t.form_dim : t.form_ink, disabled ? t.form_dim : t.selected_ink, t.size_07);

      const Rect second{{x0, cy + 1}, {std::max(right, x0), rect.max.y - m::space_2(t)}};
      // The reason takes the place of the help text, so a person sees why the row cannot run
      // before trying it.
      if (disabled) {
        text::paint_text_aligned_elided(*cell, second, *row.enabled, pd::proportional(t.size_04), help_warning, false, false);
      } else {
        text::paint_text_aligned_elided(*cell, second, row.help, pd::proportional(t.size_04), t.form_dim, false, false);
      }

      if (ctx.accessibility()) {
        gui::AccessNode& node = ctx.publish_node(r.id, gui::Role::Button);
        node.role = gui::Role::Button;
        node.label = row.label;
        node.disabled = disabled;
        node.focusable = true;
        // Holds for disabled rows too, because activating one has an effect: it puts the reason in
        // the footer.
        node.clickable = true;
        node.bounds = rect;
      }
      registry::publish_target("command_search:" + std::string(row.id), rect);
      if (r.clicked) clicked = i;
    }
    const Rect used = rows->used_rect();
    // Gives the scroll area the height of its content, measured from the top of the view so that
    // the upper padding counts.
    view.place({room.width(), std::max(used.max.y - room.min.y, 0.0f) + pad});
  });
  return clicked;
}

void footer(Region& ui, const CommandSearch& state, std::size_t count) {
  const Tokens t = Tokens::get();
  const float width = std::max(ui.available().width(), 0.0f);
  const Response band = ui.allocate({width, pd::footer_height(t)}, gui::Sense::hover());
  const Rect& r = band.rect;
  const auto xl = static_cast<float>(t.radius_xl);
  ui.painter().rect_filled(r, gui::CornerRadii{0, 0, xl, xl}, t.dialog_footer);
  t.secondary_line(ui.painter(), r.min, {r.max.x, r.min.y}, t.dialog_rule);
  const Rect text_rect{{r.min.x + m::space_14(t), r.min.y}, {r.max.x - m::space_14(t), r.max.y}};
  const FontId font = pd::proportional(t.size_04);
  // The note replaces the key hints until the query changes or the palette is closed or opened
  // again.
  if (state.note) {
    text::paint_text_aligned_elided(ui, text_rect, *state.note, font, actions::tone_ink(t, t.warning), false, false);
  } else {
    // The number of rows listed, which listed() caps at max_listed, so it can be lower than the
    // number of matches.
    const std::string number = std::to_string(count);
    const std::string keys = ui_text::interpolate(ui_text::tr_by_id("search.keys"), {{"count", number}});
    text::paint_text_aligned_elided(ui, text_rect, keys, font, t.form_dim, false, false);
  }
  registry::publish_rect("command_search:footer", r);
}

// ---- one frame ----

std::optional<Choice> command_search(gui::Context& ctx, CommandSearch& state, std::span<const Row> rows, bool words) {
  if (!state.is_open) return std::nullopt;
  // Set on the first frame drawn after open(), since open() has no context to read the pass from.
  if (!state.opened_at) state.opened_at = ctx.pass();

  // Pointers into the caller's rows, valid for this call only. The list is ranked before the field
  // is drawn, so Enter and clicks refer to one fixed list and text typed in this frame changes it
  // in the next.
  std::vector<const Row*> list;
  for (const std::size_t at : listed(state.query, rows, state.recent)) list.push_back(&rows[at]);

  const pd::Keys keys = pd::take_keys(ctx);
  // Returns before anything is drawn, so the palette is gone in this very frame.
  if (keys.escape) {
    state.close();
    return std::nullopt;
  }
  bool moved = false;
  // The call stands left of || so that it runs for every press; with `moved` first, the second
  // press would be skipped. All the downs are applied before the ups, whatever order they were
  // typed in.
  for (std::size_t n = 0; n < keys.down; ++n) moved = move_selection(state.selected, list.size(), false, true) || moved;
  for (std::size_t n = 0; n < keys.up; ++n) moved = move_selection(state.selected, list.size(), true, false) || moved;
  // Needed without any key as well, because the rows offered may have become fewer since the last
  // frame.
  state.selected = std::min(state.selected, list.empty() ? std::size_t{0} : list.size() - 1);
  std::optional<std::size_t> chosen;
  if (keys.enter && state.selected < list.size()) {
    const Row& row = *list[state.selected];
    // A disabled row explains itself in the footer and the palette stays open.
    if (row.enabled) {
      state.note = disabled_message(row.label, *row.enabled);
    } else {
      chosen = state.selected;
    }
  }

  const Tokens t = Tokens::get();
  const Rect content = ctx.screen_rect();
  const float w = palette_width(content.width(), t);
  const float top = palette_top(app_bar::last_bar_rect(ctx), t);
  const bool pointer_moved = pd::pointer_moved(ctx);
  // Copied before the field can edit the query, to be compared once the area is drawn.
  const std::string typed_before = state.query;

  std::optional<std::size_t> clicked;
  // Centres the palette: with content from 0 to 1000 and a width of 600 it starts at 200.
  const Vec2 corner{(content.min.x + content.max.x) * 0.5f - w / 2, top};
  container::FrameLook look = container::Container::menu_frame();
  // No inner margin, so the separator and the footer band reach the frame's edges.
  look.inner = {};
  // The returned rectangle is the area as drawn in this frame; the press outside is tested against
  // it.
  const Rect window = gui::show_area(
      ctx, gui::Area{search_id(), corner, {0, 0}, gui::Order::Foreground, true, std::nullopt}, [&](Region& area) {
        // The frame's content runs on the palette's surface, search_id().
        (void)container::show_frame_with(area, search_id(), look, [&](Region& on) {
          const Rect at{on.cursor(), {on.cursor().x + w, std::max(on.max_rect().max.y, on.cursor().y)}};
          auto body = on.child_at(at, gui::Layout::down(), "zorl_command_search_body");
          body->style_mut().spacing.item_spacing.y = 0;
          field(*body, state);
          const Rect so_far = body->used_rect();
          t.secondary_line(body->painter(), {so_far.min.x, so_far.max.y}, so_far.max, t.dialog_rule);
          clicked = results(*body, state, list, moved, pointer_moved, words);
          footer(*body, state, list.size());
          const Rect used = body->used_rect();
          // Places the body's full height, so the frame encloses the field, the results and the
          // footer.
          on.place({w, std::max(used.max.y - at.min.y, 0.0f)});
        });
      });
  registry::publish_rect("command_search:window", window);

  // Handled after Enter, so a click on a row that can run replaces a choice made by the key in the
  // same frame.
  if (clicked && *clicked < list.size()) {
    state.selected = *clicked;
    const Row& row = *list[*clicked];
    if (row.enabled) {
      state.note = disabled_message(row.label, *row.enabled);
    } else {
      chosen = *clicked;
    }
  }
  // A new query means a new ranking, so the old position would point at an unrelated row. A note
  // set earlier in this frame is cleared as well.
  if (state.query != typed_before) {
    state.selected = 0;
    state.note.reset();
  }
  // The press that opened the palette may still be among this frame's events; from the next pass
  // on, a press outside closes it.
  if (ctx.pass() > *state.opened_at) {
    if (const auto press = pd::press_position(ctx); press && pd::outside(window, *press)) {
      state.close();
      return std::nullopt;
    }
  }
  // Reached only if no press outside closed the palette, so such a press drops the choice.
  if (chosen) {
    const std::string id(list[*chosen]->id);
    state.used(id);
    state.close();
    // The choice carries an empty JSON object, as the palette asks for no arguments.
    return Choice{id, commands::registry::Json::object()};
  }
  return std::nullopt;
}

}  // namespace zorl::ui::command_palette
