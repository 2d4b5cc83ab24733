// The keyboard shortcuts page of the Preferences window.
#include "zorl/ui/prefs_shortcuts.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <variant>

#include "entry.hpp"
#include "zorl/core/text.hpp"
#include "zorl/gui/access.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/look/fonts.hpp"
#include "zorl/look/icons/icons.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/actions.hpp"
#include "zorl/ui/command_menus.hpp"
#include "zorl/ui/command_palette.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/prefs.hpp"
#include "zorl/ui/prefs_pages.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/row_controls.hpp"
#include "zorl/ui/sections.hpp"
#include "zorl/ui/settings_search.hpp"
#include "zorl/ui/text.hpp"
#include "zorl/ui/ui_text.hpp"
#include "zorl/ui/widgets.hpp"

namespace zorl::ui::prefs_pages {

namespace {
namespace shortcuts_detail {

namespace m = theme::measure;
namespace km = commands::keymap;
using gui::Rect;
using gui::Vec2;

// The whole key map is stored under this single field. The page uses it to test visibility, to
// read and write the map and to publish its search target.
constexpr std::string_view keys_field = "shortcuts.keys";

// The side of an icon button (26): the tokens have no named accessor for it.
float icon_button_side(const theme::Tokens& t) { return t.metric_07; }

// The pass in which the page last stood ready to record, in the toolkit's temporary store.
WidgetId seen_id() { return WidgetId::named("zorl_prefs_shortcuts_seen"); }

std::shared_ptr<const gui::Galley> one_line(gui::Context& ctx, std::string_view text, gui::FontId font) {
  gui::TextFormat format;
  format.font = std::move(font);
  format.max_rows = 1;
  // With no overflow character, text that is cut at the end of its row gets no mark.
  format.overflow_character = std::nullopt;
  return gui::layout(ctx, text, format);
}

// A line of `size_7` text in `form_dim` ("No key", "Always this key").
void dim_label(Region& ui, std::string_view text) {
  const theme::Tokens t = theme::Tokens::get();
  const auto galley = one_line(ui.ctx(), text, gui::FontId{m::body_size(t), std::string(look::fonts::proportional_family)});
  const Response r = ui.allocate(galley->size(), gui::Sense::hover());
  const Vec2 c = gui::centre_of(r.rect);
  // The text is centred in the reserved rectangle by its galley, in the same way as the text of a
  // key cap, so both sit alike in a row.
  ui.painter().text(text::centred_in(ui.ctx(), *galley, c.x, c.y), galley, t.form_dim);
  if (ui.ctx().accessibility()) {
    gui::AccessNode& node = ui.ctx().publish_node(r.id, gui::Role::Label);
    node.label = std::string(text);
    node.bounds = r.rect;
  }
}

// The names of the ids joined with " and ".
std::string joined(std::span<const std::string> ids, const LabelOf& label_of) {
  std::string out;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // One id gives its label alone, three give "A and B and C", and an empty list gives an empty
    // string.
    if (i > 0) out += " and ";
    out += label_of(ids[i]);
  }
  return out;
}

bool is_keyboard_event(const gui::InputEvent& e) {
  // Text and the clipboard events count as well as plain keys, since one key press can arrive as
  // more than one kind of event. Leaving one out would let the recorded press also type or paste
  // somewhere.
  return std::holds_alternative<gui::event::Key>(e) || std::holds_alternative<gui::event::Text>(e) ||
         std::holds_alternative<gui::event::Copy>(e) || std::holds_alternative<gui::event::Cut>(e) ||
         std::holds_alternative<gui::event::Paste>(e);
}

// What a row's key area asked for this frame.
struct Ask {
  // There are two levels of emptiness. No value means that recording was not asked for; an empty
  // KeySlot means a new key is to be added; KeySlot(1) means the second key is to be replaced.
  std::optional<KeySlot> record;
  bool reset = false;
  bool clear = false;
};

void start_recording(gui::Context& ctx, ShortcutsState& state, std::string_view id, KeySlot slot) {
  // There is a single recording for the page, so starting one replaces another that was still
  // waiting. The id is copied because the state outlives this frame's rows.
  state.recording = Recording{std::string(id), slot};
  // An open question or refusal belongs to an earlier attempt, and may be on another row, so both
  // are dropped.
  state.taken.reset();
  state.note.reset();
  // From this frame on the search leaves the typing to the page: the next frame's search
  // runs before the recording step could note it.
  settings_search::note_key_sink(ctx);
}

bool activated(const Response& r) { return r.clicked; }

// Whether the row lies within four rows of the visible area (the clip rectangle).
bool near_view(const Rect& row, const Rect& clip, float row_height) {
  // With rows of 30 and a clip from 100 to 500 the margin is 120: a row is near if it ends at -20
  // or below and starts at 620 or above.
  const float margin = 4 * row_height;
  return row.max.y >= clip.min.y - margin && row.min.y <= clip.max.y + margin;
}

// The rectangle with its edges on the nearest whole pixels.
Rect on_pixels(const Rect& rect, float pixels_per_point) {
  // A scale that is zero, negative or not finite falls back to 1, which keeps the division below
  // valid. At a scale of 1.5 the edge 10.4 becomes 15.6, then 16, then about 10.67.
  const float ppp = std::isfinite(pixels_per_point) && pixels_per_point > 0 ? pixels_per_point : 1.0f;
  const auto snap = [ppp](float v) { return std::round(v * ppp) / ppp; };
  return {{snap(rect.min.x), snap(rect.min.y)}, {snap(rect.max.x), snap(rect.max.y)}};
}

// The buttons and caps of one row.
Ask key_area(Region& ui, const Keymap& map, const CommandRow& row, bool ctrl_primary, const KeySlot* here,
             bool locked) {
  const theme::Tokens t = theme::Tokens::get();
  Ask ask;
  ui.style_mut().spacing.item_spacing.x = m::space_4(t);
  const float left = ui.max_rect().min.x;
  const std::span<const Chord> keys = map.keys(row.id);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // here is null unless this row is recording, and its slot equals i just for the key being
    // replaced. An empty slot, used for adding, matches no index.
    const bool waiting = here != nullptr && *here == KeySlot(i);
    // shown is declared outside the call because key_cap receives a view into it.
    std::string shown;
    if (!waiting) shown = keys[i].display(ctrl_primary);
    const Response r = key_cap(ui, row.label, waiting ? std::nullopt : std::optional<std::string_view>(shown), locked);
    registry::publish_target("shortcuts:key:" + std::string(row.id) + ":" + std::to_string(i), r.rect);
    if (activated(r) && !locked) ask.record = KeySlot(i);
  }
  // A locked row ends here with an empty Ask, so none of the edit buttons below is drawn and the
  // caller has nothing to do.
  if (locked) {
    dim_label(ui, ui_text::tr_by_id("shortcuts.locked"));
    if (command_palette::persons_own(row)) persons_own(ui, row.id);
    return ask;
  }
  // When a key is being added, no existing cap turns into the prompt, so an extra one is drawn
  // after them. It also stands in for the "no key" text on a row without keys.
  if (here != nullptr && !here->has_value()) {
    key_cap(ui, row.label, std::nullopt, false);
  } else if (keys.empty()) {
    dim_label(ui, ui_text::tr_by_id("shortcuts.none"));
  }
  const float drawn = ui.used_rect().max.x - left;
  const float line_up = 4.0f * m::space_24(t);
  // Short rows are padded so that their buttons line up. If space_24 is 24, the line is at 96:
  // caps that take 60 get 36 more, and caps that take 120 get nothing, their buttons simply
  // following.
  if (std::isfinite(drawn) && drawn < line_up) sections::add_space(ui, line_up - std::max(drawn, 0.0f));

  const float side = icon_button_side(t);
  const auto icon_button = [&](std::string_view icon, std::string_view part, std::string_view key) {
    // Each call takes its place in the row and draws the button, so calling it is what makes the
    // button appear.
    const Rect rect = ui.place({side, side});
    const std::string label = ui_text::interpolate(ui_text::tr_by_id(key), {{"command", row.label}});
    const Response r =
        actions::icon_button_presentation(ui, rect, icon, label, std::nullopt, actions::IconPresentation::Plain);
    registry::publish_target("shortcuts:" + std::string(part) + ":" + std::string(row.id), r.rect);
    return activated(r);
  };
  // The test stands before the call on purpose in all three lines: when it fails, && skips the
  // call and the button is not drawn. Swapping the two would show buttons that do not apply, such
  // as a plus on a row that is already full.
  if (keys.size() < km::max_keys && icon_button("plus", "add", "shortcuts.add")) ask.record = KeySlot();
  // Reset is offered just when the keys differ from the defaults, and clear when there is a key to
  // remove. A row whose default keys were cleared can thus show reset but not clear.
  if (!map.is_default(row.id) && icon_button("restore", "reset", "shortcuts.reset")) ask.reset = true;
  if (!keys.empty() && icon_button("close", "clear", "shortcuts.clear")) ask.clear = true;
  if (command_palette::persons_own(row)) persons_own(ui, row.id);
  return ask;
}

}  // namespace shortcuts_detail
}  // namespace

using gui::Color;
using gui::Rect;
using gui::Vec2;

// ---- the pure half ----

std::vector<const CommandRow*> bindable_rows(std::span<const CommandRow> rows) {
  std::vector<const CommandRow*> out;
  out.reserve(rows.size());
  for (const CommandRow& row : rows) {
    // A key press carries no parameters, so commands that need some are left out. The result
    // points into rows, which must outlive it.
    if (row.no_params) out.push_back(&row);
  }
  return out;
}

Keymap keymap_of(std::span<const CommandRow* const> rows, std::string_view stored) {
  // The key map reads defaults as chord texts; the saved form reads back exactly.
  std::vector<std::vector<std::string>> texts;
  texts.reserve(rows.size());
  for (const CommandRow* row : rows) {
    std::vector<std::string>& own = texts.emplace_back();
    // Defaults beyond max_keys are left out, so a command starts with no more keys than the map
    // allows.
    for (std::size_t i = 0; i < row->defaults.size() && i < commands::keymap::max_keys; ++i) {
      own.push_back(row->defaults[i].text());
    }
  }
  std::vector<std::pair<std::string_view, std::vector<std::string_view>>> defaults;
  std::vector<std::pair<std::string_view, std::string_view>> scopes;
  std::vector<std::string_view> locked;
  defaults.reserve(rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    // The views point into texts, which is why all the texts are built in a loop of their own
    // first. Adding to texts after this point could leave the views dangling.
    std::vector<std::string_view> views(texts[r].begin(), texts[r].end());
    defaults.emplace_back(rows[r]->id, std::move(views));
    if (!rows[r]->scope.empty()) scopes.emplace_back(rows[r]->id, rows[r]->scope);
    if (rows[r]->locked) locked.push_back(rows[r]->id);
  }
  Keymap map = Keymap::make(defaults).with_scopes(scopes).with_locked(locked);
  // The stored text is loaded last, on top of a map that already knows its defaults, scopes and
  // locks. The result of loading is ignored, so the page still opens with a map if the text cannot
  // be read.
  static_cast<void>(map.load(stored));
  return map;
}

// Gives the form that row_matches expects: "  Ctrl+S " becomes "ctrl+s", and a filter of spaces
// becomes empty and so matches each row.
std::string query_of(std::string_view filter) { return entry::lower(entry::trim(filter)); }

bool row_matches(const CommandRow& row, const Keymap& map, std::string_view query, bool ctrl_primary) {
  // The query must already be lower case, as query_of makes it; here the texts are lowered but the
  // query is not.
  if (query.empty()) return true;
  const auto has = [query](std::string_view text) { return text.find(query) != std::string_view::npos; };
  if (has(entry::lower(row.label)) || has(row.id) || has(entry::lower(row.group))) return true;
  for (const Chord& chord : map.keys(row.id)) {
    // A chord is searched both as it is displayed and in its saved form, so a user can type either
    // spelling to find the command.
    if (has(entry::lower(chord.display(ctrl_primary))) || has(entry::lower(chord.text()))) return true;
  }
  return false;
}

std::string label_in(std::span<const CommandRow* const> rows, std::string_view id) {
  for (const CommandRow* row : rows) {
    if (row->id == id) return row->label;
  }
  // An id that is not in the list is returned as its own label, so a message still names
  // something.
  return std::string(id);
}

// ---- the page ----

void shortcuts(Region& ui, prefs::Cx& cx) {
  namespace d = shortcuts_detail;
  // Returning here leaves seen as it was. That gap is how the check below notices, on return, that
  // the page was hidden.
  if (!cx.shows(d::keys_field)) return;
  ShortcutsState& state = cx.state.shortcuts;
  gui::Context& ctx = ui.ctx();
  const bool ctrl_primary = !cx.env.mac;

  // A recording ends when the page was left (another page, a search that hides it):
  // otherwise the keyboard would stay taken and the first key on return would be bound.
  std::uint64_t& seen = ctx.memory().temp<std::uint64_t>(d::seen_id(), 0);
  // With the page last seen in pass 41, a recording lives on in pass 42, and also in a second run
  // within pass 41, but ends if the page is next drawn in pass 45.
  if (state.recording && seen + 1 != ctx.pass() && seen != ctx.pass()) state.recording.reset();
  seen = ctx.pass();

  const std::vector<const CommandRow*> rows = bindable_rows(cx.env.shortcut_rows);
  // The map is rebuilt from the stored text on each frame. Edits made below live in this local map
  // and are lost unless the last step of the page writes them back.
  Keymap map = keymap_of(rows, cx.values.text(d::keys_field));
  // The map's own saved form is the base for the comparison, not the stored text. Text that
  // differs merely in form is therefore not rewritten just by opening the page. It is taken before
  // record_key, so that a newly bound key counts as a change.
  const std::string before = map.saved();

  // Recording comes before anything is drawn: the new key then shows in this same frame, and the
  // filter field does not get to see the press.
  if (state.recording) record_key(ui, cx, map, ctrl_primary);

  const std::string caption =
      ui_text::interpolate(ui_text::tr_by_id("prefs.count_commands"), {{"count", std::to_string(rows.size())}});
  const LabelOf label_of = [&rows](std::string_view id) { return label_in(rows, id); };

  // A region of its own lets the page measure all it has drawn; publish_fields needs that
  // rectangle before the region is closed.
  auto scope = ui.child(gui::Layout::down());
  prefs::section(*scope, cx, "Shortcuts", caption, [&](Region& body) {
    if (rows.empty()) {
      sections::empty_state(body, "prefs_shortcuts", "Keyboard shortcuts", ui_text::tr_by_id("shortcuts.empty"), {},
                            false);
      return;
    }
    // Conflicts are taken from the whole map and shown above the filter, so filtering the list
    // does not hide them.
    for (const commands::keymap::Conflict& conflict : map.conflicts(ctrl_primary)) {
      const std::string text = ui_text::interpolate(
          ui_text::tr_by_id("shortcuts.conflict"),
          {{"key", conflict.chord.words(ctrl_primary)}, {"commands", d::joined(conflict.commands, label_of)}});
      sections::status_line(body, text, sections::StatusTone::Warning);
    }
    const std::string_view filter_label = ui_text::tr_by_id("shortcuts.filter");
    const fields::EditorResult edited = layout::named_control(body, filter_label, [&](Region& inner) {
      return fields::editor_reserving(inner, state.filter, filter_label, false, 0);
    });
    registry::publish_target("shortcuts:filter", edited.response.rect);

    // The filter was edited just above, so the list already follows the text typed in this frame.
    const std::string query = query_of(state.filter);
    std::vector<const CommandRow*> shown;
    for (const CommandRow* row : rows) {
      if (row_matches(*row, map, query, ctrl_primary)) shown.push_back(row);
    }
    if (shown.empty()) {
      sections::status_line(body, ui_text::interpolate(ui_text::tr_by_id("shortcuts.no_match"), {{"query", query}}),
                            sections::StatusTone::Neutral);
      // This leaves the section's body alone. The code after the section still runs, so a key
      // recorded in this frame is saved even when no row matches.
      return;
    }
    std::vector<std::string_view> groups;
    for (const CommandRow* row : shown) {
      // Groups are listed in the order in which they first appear among the shown rows. Rows in
      // the order File, Edit, File give two headings, with both File rows under the first.
      if (std::find(groups.begin(), groups.end(), row->group) == groups.end()) groups.push_back(row->group);
    }
    for (const std::string_view group : groups) {
      sections::section_heading(body, group);
      for (const CommandRow* row : shown) {
        // A row may change the map while the list is being drawn, so rows further down already see
        // the new state and those above show it in the next frame.
        if (row->group == group) shortcut_row(body, cx, map, *row, ctrl_primary, rows, label_of);
      }
    }
  });
  publish_fields(cx, {d::keys_field}, scope->used_rect());
  scope.reset();

  const std::string after = map.saved();
  // Saved forms are compared so that cx.set is called for a real difference. Without the test the
  // field would count as changed on each frame.
  if (after != before) cx.set(d::keys_field, prefs::Value(after));
}

void record_key(Region& ui, prefs::Cx& cx, Keymap& map, bool ctrl_primary) {
  namespace d = shortcuts_detail;
  ShortcutsState& state = cx.state.shortcuts;
  if (!state.recording) return;
  gui::Context& ctx = ui.ctx();
  // This has to be repeated on each frame of a recording to keep the search from taking the
  // typing.
  settings_search::note_key_sink(ctx);
  ctx.request_repaint();

  bool cancel = false;
  std::optional<Chord> chord;
  // The first press that decides ends the loop, so one recording gives at most one chord. Key
  // releases are passed over.
  for (const gui::InputEvent& e : ctx.events()) {
    const auto* key = std::get_if<gui::event::Key>(&e);
    if (key == nullptr || !key->pressed) continue;
    // Plain Escape cancels and thus cannot be recorded. With a modifier held it goes on to
    // chord_of like any other key.
    if (key->key == gui::Key::Escape && !key->modifiers.any()) {
      cancel = true;
      break;
    }
    chord = command_menus::chord_of(key->key, key->modifiers, ctrl_primary);
    // A press that gives no chord is skipped and the next event is tried.
    if (chord) break;
  }
  // Nothing decisive came, so the recording stays open and the events are left in place.
  if (!cancel && !chord) return;

  // All keyboard events of the frame are removed, also after a cancel, so that the press does not
  // act on a widget drawn later as well.
  static_cast<void>(ctx.take(d::is_keyboard_event));
  // The recording is copied because the reset below destroys it, while bind still needs its
  // command and slot.
  const Recording recorded = *state.recording;
  state.recording.reset();
  if (chord) prefs_pages::bind(cx, map, recorded.command, *chord, recorded.slot, false, ctrl_primary);
}

void shortcut_row(Region& ui, prefs::Cx& cx, Keymap& map, const CommandRow& row, bool ctrl_primary,
                  std::span<const CommandRow* const> listed, const LabelOf& label_of) {
  namespace d = shortcuts_detail;
  static_cast<void>(listed);
  ShortcutsState& state = cx.state.shortcuts;
  const bool locked = map.is_locked(row.id);
  // This points into state.recording, so it is valid until a recording is started or ended. It is
  // not used after the row below has been drawn, where start_recording may replace its target.
  const KeySlot* here = state.recording && state.recording->command == row.id ? &state.recording->slot : nullptr;

  const Vec2 at = ui.cursor();
  const float width = layout::row_width(ui.available().width());
  const float height = layout::row_height_now();
  const gui::Rect rect{at, {at.x + width, at.y + height}};
  // A row well outside the visible part of the page only takes its place: hundreds of
  // commands would otherwise cost most of a frame. A margin of rows stays drawn on
  // either side, so Tab still reaches the next row and scrolls it into view; a row with
  // something to say (recording, a question, a refusal) is always drawn.
  const bool speaks = here != nullptr || (state.taken && state.taken->command == row.id) ||
                      (state.note && state.note->command == row.id);
  if (!speaks && !d::near_view(rect, ui.clip_rect(), height)) {
    // The empty place has the full size of the row, so the length of the page and the scroll
    // position do not depend on which rows are drawn.
    static_cast<void>(ui.place({width, height}));
    // The target is published for a skipped row too, so a command outside the view can still be
    // located.
    registry::publish_target("shortcuts:row:" + std::string(row.id), rect);
    return;
  }
  const d::Ask ask = layout::row(ui, row.label, [&](Region& area) {
    return d::key_area(area, map, row, ctrl_primary, here, locked);
  });
  registry::publish_target("shortcuts:row:" + std::string(row.id), rect);

  // One request is handled per frame, with recording first. Edits go to the map alone; shortcuts
  // saves them at the end of the page.
  if (ask.record) {
    d::start_recording(ui.ctx(), state, row.id, *ask.record);
  } else if (ask.reset) {
    map.reset(row.id);
    state.taken.reset();
    state.note.reset();
  } else if (ask.clear) {
    // An empty list leaves the command without keys. That is not the same as reset, which goes
    // back to the defaults.
    map.set(row.id, {});
    state.taken.reset();
    state.note.reset();
  } else if (state.note && state.note->command == row.id) {
    // The refusal is shown when the row asked for nothing in this frame, since a new request
    // clears it.
    sections::status_line(ui, state.note->message, sections::StatusTone::Error);
  }

  // This is not part of the chain above: the question stays on screen from frame to frame until it
  // is answered or another action clears it.
  if (state.taken && state.taken->command == row.id) {
    const std::string text = ui_text::interpolate(
        ui_text::tr_by_id("shortcuts.taken"),
        {{"key", state.taken->chord.words(ctrl_primary)}, {"command", d::joined(state.taken->others, label_of)}});
    sections::status_line(ui, text, sections::StatusTone::Warning);
    enum class Answer : std::uint8_t { None, Take, Keep };
    const Answer answer = layout::row(ui, "", [&](Region& area) {
      Answer out = Answer::None;
      const Response take = actions::button(area, ui_text::tr_by_id("shortcuts.take_over"), actions::ButtonKind::Secondary);
      registry::publish_target("shortcuts:take_over", take.rect);
      if (d::activated(take)) out = Answer::Take;
      const Response keep = actions::button(area, ui_text::tr_by_id("shortcuts.cancel"), actions::ButtonKind::Secondary);
      if (d::activated(keep)) out = Answer::Keep;
      return out;
    });
    if (answer == Answer::Take) {
      // bind clears state.taken before it uses its arguments, which it receives as a view and a
      // reference. Passing the members of state.taken directly would leave them dangling, hence
      // the copy.
      const TakenKey taken = *state.taken;
      prefs_pages::bind(cx, map, taken.command, taken.chord, taken.slot, true, ctrl_primary);
    } else if (answer == Answer::Keep) {
      // Keeping drops the question and leaves the map as it is.
      state.taken.reset();
    }
  }
}

Response key_cap(Region& ui, std::string_view command_label, std::optional<std::string_view> text, bool locked) {
  namespace d = shortcuts_detail;
  const theme::Tokens t = theme::Tokens::get();
  gui::Context& ctx = ui.ctx();
  // No text means that the cap is waiting for a key and shows the prompt in its place.
  const bool prompt = !text.has_value();
  // key_glyphs is given this string to work in, so it must live as long as shown is used.
  std::string storage;
  const std::string_view shown =
      prompt ? ui_text::tr_by_id("shortcuts.press") : look::icons::key_glyphs(*text, storage);
  const std::string_view family = prompt ? look::fonts::proportional_family : look::fonts::monospace_family;
  const auto galley = d::one_line(ctx, shown, gui::FontId{d::m::caption_size(t), std::string(family)});
  const Vec2 size{galley->size().x + d::m::space_12(t),
                  std::max(galley->size().y + d::m::space_6(t), d::m::space_6(t) + d::m::space_16(t))};
  // A locked cap senses hovering and no clicks, and the code below gives it no focus, pointer
  // shape or focus ring.
  const Response r = ui.allocate(size, locked ? gui::Sense::hover() : gui::Sense::clicks());
  if (!locked) {
    if (r.clicked) ctx.request_focus(r.id);
    actions::pointer_on_hover(ui, r);
  }

  const gui::CornerRadii corners = gui::CornerRadii::same(t.radius_sm);
  const bool lit = !locked && (r.hovered || r.has_focus);
  const Color fill = prompt ? t.accent_soft : t.dialog_footer;
  const Color stroke = prompt || lit ? t.form_primary : t.dialog_rule;
  // On whole pixels, so the one-point frame stays one crisp line wherever the row falls.
  const Rect plate = d::on_pixels(r.rect, ctx.pixels_per_point());
  ui.painter().rect_filled(plate, corners, fill);
  ui.painter().rect_stroke(plate, corners, gui::Stroke{1, stroke}, gui::StrokeKind::Inside);
  const Vec2 c = gui::centre_of(plate);
  ui.painter().text(text::centred_in(ctx, *galley, c.x, c.y), galley, prompt ? t.form_primary : t.form_ink);
  if (!locked) widgets::focus_ring(ui, r.rect, r, static_cast<float>(t.radius_sm));

  if (ctx.accessibility()) {
    const gui::Role role = locked ? gui::Role::Label : gui::Role::Button;
    gui::AccessNode& node = ctx.publish_node(r.id, role);
    node.role = role;
    // The label uses the plain key text and not the glyphs drawn on the cap, for example "Save:
    // Ctrl+S". While waiting it reads out the prompt.
    node.label = std::string(command_label) + ": " + std::string(prompt ? shown : *text);
    node.bounds = r.rect;
    node.focusable = !locked;
    node.disabled = !ui.enabled();
  }
  return r;
}

void bind(prefs::Cx& cx, Keymap& map, std::string_view command, const Chord& chord, KeySlot slot, bool take_over,
          bool ctrl_primary) {
  namespace d = shortcuts_detail;
  namespace km = commands::keymap;
  ShortcutsState& state = cx.state.shortcuts;
  // Each attempt starts clean, so at most one of the two messages is set afterwards. Callers must
  // not pass in references to these two members.
  state.taken.reset();
  state.note.reset();
  const std::optional<km::BindError> refused = map.bind(command, chord, slot, take_over, ctrl_primary);
  if (!refused) return;
  // A refusal becomes something the row can show: a taken key becomes a question, and a kept key
  // or another reason becomes a note. An unknown command has no row to show it on and is passed
  // over.
  std::visit(core::Overload{
                 [](const km::UnknownCommand&) {},
                 [&](const km::Taken& taken) {
                   // All that is needed to repeat the attempt is stored, so that shortcut_row can
                   // call bind again with take_over set once the user agrees.
                   state.taken = TakenKey{slot, std::string(command), chord, taken.ids};
                 },
                 [&](const km::KeptBy& kept) {
                   // The keeper may be a row that cannot run from a key: all rows count.
                   std::string keeper(kept.id);
                   for (const CommandRow& row : cx.env.shortcut_rows) {
                     if (row.id == kept.id) {
                       keeper = row.label;
                       break;
                     }
                   }
                   state.note = RowNote{std::string(command),
                                        ui_text::interpolate(ui_text::tr_by_id("shortcuts.kept"),
                                                             {{"key", kept.chord.words(ctrl_primary)}, {"command", keeper}})};
                 },
                 [&](const auto&) { state.note = RowNote{std::string(command), refused->message()}; },
             },
             refused->reason);
}

Response persons_own(Region& ui, std::string_view command) {
  const theme::Tokens t = theme::Tokens::get();
  sections::add_space(ui, theme::measure::space_6(t));
  const Response r = command_menus::persons_own(ui);
  // The command is part of the target name because several rows can carry this mark at once.
  registry::publish_target("shortcuts:persons_own:" + std::string(command), r.rect);
  return r;
}

}  // namespace zorl::ui::prefs_pages
