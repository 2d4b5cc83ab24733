// The preferences window's search: the box in the title bar, the keys handled before
// anything is drawn, the hits kept to what the window shows, and the results drawn in
// place of a page.
#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "zorl/core/utf8.hpp"
#include "zorl/gui/context.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/gui/text_edit.hpp"
#include "zorl/look/icons/icons.hpp"
#include "zorl/theme/bevel.hpp"
#include "zorl/theme/readability.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/actions.hpp"
#include "zorl/ui/prefs.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/row_controls.hpp"
#include "zorl/ui/sections.hpp"
#include "zorl/ui/settings_search.hpp"
#include "zorl/ui/ui_text.hpp"

namespace zorl::ui::prefs {

namespace {
namespace search_detail {

namespace m = theme::measure;

// The result is a view into s, so it lives no longer than the text behind it. A text of blanks
// alone gives an empty view, which the search treats as no query.
std::string_view trim_blank(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\n\r\f\v");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\n\r\f\v");
  return s.substr(first, last - first + 1);
}

// Codes below 32 and from 127 to 159: such text is a key's doing, not typing.
bool has_control_character(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t len = core::utf8::sequence_length(text, pos);
    // A length of 0 marks a byte that starts no sequence; it is stepped over by itself, so broken
    // text still reaches the end and doesn't count as a control character.
    if (len == 0) {
      ++pos;
      continue;
    }
    const char32_t c = core::utf8::next(text, pos);
    if (c < 32 || (c >= 127 && c <= 159)) return true;
  }
  return false;
}

bool is_press_of(const gui::InputEvent& e, gui::Key key) {
  const auto* k = std::get_if<gui::event::Key>(&e);
  return k != nullptr && k->pressed && k->key == key;
}

// A key of the result list: pressed without Ctrl or Command.
bool plain_press(const gui::InputEvent& e, gui::Key key) {
  if (!is_press_of(e, key)) return false;
  // The get can't throw, since is_press_of has already found a key event. Shift and Alt are left
  // unchecked, so Shift+Down still moves through the list.
  const auto& k = std::get<gui::event::Key>(e);
  return !k.modifiers.ctrl && !k.modifiers.command && !k.modifiers.mac_cmd;
}

bool present(const gui::Context& ctx, gui::Key key) {
  return std::any_of(ctx.events().begin(), ctx.events().end(),
                     [&](const gui::InputEvent& e) { return plain_press(e, key); });
}

// Takes every matching press at once, so two presses of Down within one frame move the selection
// by one hit, not two.
bool take_plain(gui::Context& ctx, gui::Key key) {
  if (!present(ctx, key)) return false;
  (void)ctx.take([&](const gui::InputEvent& e) { return plain_press(e, key); });
  return true;
}

// Groups other than 1 to 4 give an empty name, and results() then shows the page title without a
// prefix.
std::string_view group_name(product::prefs::Group group) {
  switch (group) {
    case 1:
      return "Look";
    case 2:
      return "Work";
    case 3:
      return "Input";
    case 4:
      return "Extend";
    default:
      return {};
  }
}

// The theme's own border for input controls, else a line of `fallback`.
gui::Stroke input_outline(const theme::Tokens& t, gui::Color fallback) {
  if (t.borders.control) return gui::Stroke{t.borders.control->width, t.borders.control->color};
  return gui::Stroke{1, fallback};
}

}  // namespace search_detail
}  // namespace

// drive_search asks for focus and places the caret by this id before the edit exists in the frame;
// search_field gives the same id to the edit, which is how the two meet.
WidgetId search_box_id() { return WidgetId::named("zorl_preferences").with("search"); }

// Lines the fields up in the order the results are drawn, so one index can walk across pages.
// Pages with 2, 0 and 3 fields give five hits, and index 2 is the first field of the third page. A
// page matched only by its title adds nothing and can't be reached with the arrows.
std::vector<FlatHit> flat_hits(std::span<const PageHits> hits) {
  std::vector<FlatHit> out;
  for (const PageHits& h : hits) {
    for (const std::string& f : h.fields) out.emplace_back(h.page, f);
  }
  return out;
}

// Both drive_search and results() go through here, so the hit chosen by key and the rows drawn
// come from the same filter and the same order.
std::vector<PageHits> search_hits(std::string_view query, const PrefsEnv& env, std::span<const Page> pages) {
  std::vector<PageHits> out;
  for (PageHits& h : env.schema.search(query)) {
    const bool listed = std::any_of(pages.begin(), pages.end(), [&](const Page& p) { return p.id == h.page; });
    if (!listed) continue;
    // Drops ids the schema doesn't know and fields that don't show in the present environment, so
    // Enter can't open a row that isn't there.
    std::erase_if(h.fields, [&](const std::string& id) {
      const Field* f = env.schema.field(id);
      return f == nullptr || !field_shows(*f, env);
    });
    // A page left without fields stays only when the page itself matched the query.
    if (h.fields.empty() && !h.page_matched) continue;
    out.push_back(std::move(h));
  }
  return out;
}

// Runs before drawing, in a fixed order: Ctrl+F, typed text, the keys of the result list, then the
// return to the earlier page. Text typed in this frame therefore already counts when the hits are
// worked out.
void drive_search(Region& area, Cx& cx, std::span<const Page> pages) {
  using namespace search_detail;
  PrefsState& state = cx.state;
  // While a shortcut is being recorded no event is taken here, so the recorder can see Ctrl+F,
  // arrows and Escape too.
  if (state.shortcuts.recording) return;
  gui::Context& ctx = area.ctx();
  const WidgetId box = search_box_id();

  // Ctrl+F by the key the layout gives, whatever has the focus; Shift and Alt don't matter.
  const auto ctrl_f = [](const gui::InputEvent& e) {
    const auto* k = std::get_if<gui::event::Key>(&e);
    return k != nullptr && k->key == gui::Key::F && (k->modifiers.command || k->modifiers.ctrl);
  };
  const bool pressed_f = std::any_of(ctx.events().begin(), ctx.events().end(), [&](const gui::InputEvent& e) {
    return ctrl_f(e) && std::get<gui::event::Key>(e).pressed;
  });
  // Only a press starts this, but the take also removes a release of Ctrl+F that came in the same
  // frame.
  if (pressed_f) {
    (void)ctx.take(ctrl_f);
    ctx.request_focus(box);
  }

  // Typing anywhere in the window searches, unless a settings field owns the keys.
  const gui::Modifiers mods = ctx.modifiers();
  // The search box notes itself as a key sink too. Once it has the focus, its own edit receives
  // the text at the caret, instead of this block adding it at the end of the query.
  if (!settings_search::keys_taken_by_field(ctx) && !mods.alt && !mods.ctrl && !mods.command && !mods.mac_cmd) {
    const std::vector<gui::InputEvent> typed = ctx.take([](const gui::InputEvent& e) {
      const auto* t = std::get_if<gui::event::Text>(&e);
      return t != nullptr && !has_control_character(t->text);
    });
    for (const gui::InputEvent& e : typed) state.query += std::get<gui::event::Text>(e).text;
    if (!typed.empty()) {
      ctx.request_focus(box);
      // The caret goes after the added text, so the next character continues the word. The
      // position comes from the UTF-8 count, not from the size in bytes.
      const std::size_t end = core::utf8::count(state.query);
      gui::set_edit_selection(ctx, box, {end, end});
    }
  }

  if (!trim_blank(state.query).empty()) {
    // True only in the first frame of a search: the page to come back to is remembered once, and
    // later changes to the query don't overwrite it.
    if (!state.before_search) {
      state.before_search = state.page;
      state.selected_hit = 0;
    }
    const std::vector<FlatHit> flat = flat_hits(search_hits(state.query, cx.env, pages));
    // With no hits this is 0, which avoids wrapping below zero; the size checks further down keep
    // index 0 from being read.
    const std::size_t last = flat.empty() ? 0 : flat.size() - 1;
    // The list may have shrunk since the last frame: with index 4 chosen and two hits left, the
    // index becomes 1.
    state.selected_hit = std::min(state.selected_hit, last);
    // One kind of key acts per frame, the first found in the order Down, Up, Enter, Escape. The
    // selection stops at both ends and doesn't wrap round.
    if (take_plain(ctx, gui::Key::Down)) {
      state.selected_hit = std::min(state.selected_hit + 1, last);
    } else if (take_plain(ctx, gui::Key::Up)) {
      state.selected_hit = state.selected_hit > 0 ? state.selected_hit - 1 : 0;
    } else if (take_plain(ctx, gui::Key::Enter)) {
      // Enter is taken even when there are no hits; it then opens nothing.
      if (state.selected_hit < flat.size()) {
        const FlatHit hit = flat[state.selected_hit];
        open_result(state, cx.now, hit.first, hit.second);
        ctx.surrender_focus(box);
      }
    } else if (take_plain(ctx, gui::Key::Escape)) {
      // The emptied query makes the block at the end of this function put the earlier page back in
      // this same frame.
      state.query.clear();
      ctx.surrender_focus(box);
    }
    // The query is tested again because Escape may have just cleared it while flat still holds the
    // old hits.
    cx.highlight = state.selected_hit < flat.size() && !trim_blank(state.query).empty()
                       ? std::optional<std::string>(flat[state.selected_hit].second)
                       : std::nullopt;
  }

  // Also reached in the frame after the clear button was pressed, or after the query was deleted
  // by hand.
  if (trim_blank(state.query).empty() && state.before_search) {
    // With a flash set the current page stays. The remembered page is dropped either way, so the
    // next search remembers afresh.
    if (!state.flash) state.page = *state.before_search;
    state.before_search.reset();
  }
}

// Draws the box from the back forward: fill, outline, icon, edit, then either the clear button or
// the Ctrl F cap at the right end.
void search_field(Region& area, Cx& cx, const gui::Rect& box) {
  using namespace search_detail;
  const theme::Tokens t = theme::Tokens::get();
  gui::Context& ctx = area.ctx();
  PrefsState& state = cx.state;
  const WidgetId id = search_box_id();
  const bool focused = ctx.has_focus(id);
  const float radius = static_cast<float>(t.control_radius);

  area.painter().rect_filled(box, theme::CornerRadii::same(radius), t.control_fill);
  // A theme with its own control border keeps it in all states; only the fallback line changes
  // colour with the focus.
  const gui::Stroke outline = t.borders.control ? input_outline(t, t.control_border)
                                                : gui::Stroke{1, focused ? t.form_primary : t.control_border};
  area.painter().rect_stroke(box, theme::CornerRadii::same(radius), outline, gui::StrokeKind::Inside);

  const float cy = (box.min.y + box.max.y) * 0.5f;
  const float icon = m::space_14(t);
  const gui::Rect glass{{box.min.x + m::space_8(t), cy - icon * 0.5f}, {box.min.x + m::space_8(t) + icon, cy + icon * 0.5f}};
  look::icons::paint_ink(area, glass, "search", t.form_dim);

  // The clear button is placed after the edit: a press elsewhere ends the toolkit's
  // edit when the edit is drawn, so the button gets its press and the emptied query is
  // what the edit, no longer editing, shows next frame instead of the old text.
  const float end_x = box.max.x - m::space_4(t);
  // Read before the edit runs, so the button and the room left for the text agree within one frame
  // even if the edit changes the query.
  const bool clearable = !state.query.empty();
  const float side = m::space_2(t) + m::space_16(t);
  const float ccx = end_x - m::space_10(t);
  const gui::Rect clear{{ccx - side * 0.5f, cy - side * 0.5f}, {ccx + side * 0.5f, cy + side * 0.5f}};
  std::string storage;
  const std::string_view glyphs = look::icons::key_glyphs("Ctrl F", storage);
  const auto galley = gui::layout(ctx, glyphs, gui::TextFormat{gui::FontId{t.size_04 - 1, ""}});
  const float cap_w = m::space_8(t) + galley->size().x;
  const float cap_h = m::space_16(t) + m::space_2(t);
  const gui::Rect cap{{end_x - cap_w, cy - cap_h * 0.5f}, {end_x, cy + cap_h * 0.5f}};
  const float text_right = clearable ? clear.min.x - m::space_2(t) : cap.min.x - m::space_4(t);

  const float left = glass.max.x + m::space_6(t);
  // The right edge never falls left of the left one, so a very narrow box gives the edit a width
  // of 0 and not a negative one.
  const gui::Rect field{{left, box.min.y + 1}, {std::max(text_right, left), box.max.y - 1}};
  const gui::Color typed = theme::readability::typed_ink(t.control_fill, t.form_ink);
  const gui::Color hint = theme::readability::hint_ink(t, t.control_fill, typed);
  {
    auto inner = area.child_at(field, gui::Layout::down(), "zorl_prefs_search");
    fields::hinted(*inner, hint, [&](Region& r) {
      gui::TextEdit edit;
      edit.id = id;
      edit.hint = std::string(ui_text::tr_by_id("prefs.search"));
      edit.font = gui::FontId{t.size_07, ""};
      edit.frame = false;
      edit.text_color = typed;
      edit.hint_color = hint;
      edit.margins = gui::TextMargins{0, 0, 0, 0};
      edit.width = field.width();
      edit.min_height = field.height();
      const gui::TextEditOutput out = gui::text_edit(r, state.query, edit);
      // drive_search reads this note in the next frame and then leaves typed text to the edit.
      if (out.response.has_focus) settings_search::note_key_sink(ctx);
      gui::AccessNode& node = ctx.publish_node(id, gui::Role::SearchInput);
      node.role = gui::Role::SearchInput;
      node.label = std::string(ui_text::tr_by_id("prefs.search"));
    });
  }
  registry::publish_target("prefs:search", box);

  if (clearable) {
    const Response r = actions::icon_button_presentation(area, clear, "close", "Clear the search", std::nullopt,
                                                         actions::IconPresentation::Quiet);
    registry::publish_target("prefs:search:clear", clear);
    if (r.clicked) {
      state.query.clear();
      ctx.surrender_focus(id);
    }
  } else {
    const theme::CornerRadii corners = theme::CornerRadii::same(static_cast<float>(t.radius_sm));
    area.painter().rect_filled(cap, corners, t.dialog_footer);
    area.painter().rect_stroke(cap, corners, input_outline(t, t.control_border), gui::StrokeKind::Inside);
    const gui::Vec2 size = galley->size();
    area.painter().text({(cap.min.x + cap.max.x - size.x) * 0.5f, cy - size.y * 0.5f}, galley, t.form_dim);
  }
}

void results(Region& area, Cx& cx, std::span<const Page> pages) {
  using namespace search_detail;
  const theme::Tokens t = theme::Tokens::get();
  const std::vector<PageHits> hits = search_hits(cx.state.query, cx.env, pages);
  if (hits.empty()) {
    const std::string line = ui_text::interpolate(ui_text::tr_by_id("prefs.no_match"), {{"query", trim_blank(cx.state.query)}});
    gui::TextFormat format{gui::FontId{t.size_06, ""}};
    const float width = area.available().width();
    // An unbounded area reports an infinite width; the line then stays unwrapped.
    if (std::isfinite(width)) format.wrap_width = std::max(width, 0.0f);
    const auto galley = gui::layout(area.ctx(), line, format);
    const Response r = area.allocate(galley->size(), gui::Sense::hover());
    area.painter().text(r.rect.min, galley, t.form_dim);
    area.ctx().publish_node(r.id, gui::Role::Label).label = line;
    return;
  }
  bool first = true;
  for (const PageHits& h : hits) {
    const auto page = std::find_if(pages.begin(), pages.end(), [&](const Page& p) { return p.id == h.page; });
    // search_hits has kept only listed pages, so this guards the dereference below and isn't
    // expected to skip a hit.
    if (page == pages.end()) continue;
    if (!first) sections::add_space(area, m::space_14(t));
    first = false;
    const std::string_view group = group_name(page->group);
    // A page titled "Colours" in group 1 reads "Look › Colours".
    const std::string title = group.empty() ? page->title : fmt::format("{} \u203a {}", group, page->title);
    const Response r = actions::text_button(area, title, true);
    registry::publish_target(fmt::format("prefs:result:{}", h.page), r.rect);
    // The title opens the page as a whole, so no field is passed along.
    if (r.clicked) open_result(cx.state, cx.now, h.page, std::nullopt);
    draw_page(area, cx, *page, PageFilter{h.fields, h.page_matched});
  }
}

}  // namespace zorl::ui::prefs
