// The Preferences window: its state, the per-frame context of the pages, the frame's
// answer to OK, Apply, Cancel, close and Restore, and the window's layout.
#include "zorl/ui/prefs.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_set>
#include <utility>

#include <fmt/format.h>

#include "zorl/gui/scroll.hpp"
#include "zorl/look/icons/icons.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/actions.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/panel.hpp"
#include "zorl/ui/prefs_info_pages.hpp"
#include "zorl/ui/prefs_pages.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/settings_search.hpp"
#include "zorl/ui/text.hpp"
#include "zorl/ui/ui_text.hpp"

namespace zorl::ui::prefs {

namespace {
namespace prefs_window_impl {

namespace m = theme::measure;
using gui::Rect;
using theme::Tokens;

// Token metrics the measure accessors do not name.
float footer_height(const Tokens& t) { return t.metric_03; }
float icon_button(const Tokens& t) { return t.metric_07; }
float card_width(const Tokens& t) { return m::panel_width(t); }

// Pages that stay listed even when the schema shows no field on them. The ids must match those
// tested in page_contents: a page drawn there but absent here would vanish from the list once it
// had neither shown fields nor facts.
constexpr std::string_view hand_drawn[] = {"appearance", "shortcuts", "agents", "privacy", "updates"};

bool searching(const PrefsState& state) {
  const std::string_view q = state.query;
  // A query of nothing but white space does not count as a search, so the normal page stays on
  // view.
  return q.find_first_not_of(" \t\r\n\v\f") != std::string_view::npos;
}

float finite_width(float v) { return std::isfinite(v) && v > 0 ? v : 0.0f; }

Rect square_at(float left, float cy, float side) { return {{left, cy - side / 2}, {left + side, cy + side / 2}}; }

// The pages' own drawers, by exact id: the hand-drawn pages, some of them around the
// schema's rows of their page, and the schema's rows for every other page.
void page_contents(Region& ui, Cx& cx, std::string_view id) {
  if (id == "appearance") {
    prefs_pages::appearance(ui, cx);
  } else if (id == "shortcuts") {
    prefs_pages::shortcuts(ui, cx);
  } else if (id == "agents") {
    // The order of the calls is the order on the page: here the schema's rows come first, on the
    // updates page they come last.
    generated(ui, cx, id);
    prefs_pages::agents_page(ui, cx);
  } else if (id == "updates") {
    prefs_pages::updates_page(ui, cx);
    generated(ui, cx, id);
  } else if (id == "privacy") {
    prefs_pages::privacy_page(ui, cx);
  } else {
    generated(ui, cx, id);
  }
}

// Takes plain Enter presses out of the event queue and leaves those with a modifier. The window
// calls it between body and footer and drops the answer, so an Enter that the pages did not use
// ends there and does not reach the footer.
bool take_enter(gui::Context& ctx) {
  const auto taken = ctx.take([](const gui::InputEvent& e) {
    const auto* key = std::get_if<gui::event::Key>(&e);
    return key != nullptr && key->pressed && key->key == gui::Key::Enter && !key->modifiers.any();
  });
  return !taken.empty();
}

// The left part of the footer: "Restore page defaults" and the last save error.
bool footer_left(Region& ui, const PrefsState& state, bool restorable, const Tokens& t) {
  bool pressed = false;
  {
    // A region of its own, so that disabling it greys the button and not the error text that
    // follows.
    auto cell = ui.child(ui.layout(), "zorl_prefs_defaults");
    if (!restorable) cell->disable();
    const Response r = actions::button(*cell, ui_text::tr_by_id("prefs.restore_page_defaults"),
                                       actions::ButtonKind::Secondary);
    const std::string_view hint = ui_text::tr_by_id("prefs.restore_page_defaults_hint");
    if (restorable) {
      (void)container::backing_on_hover_text(*cell, r, hint);
    } else {
      (void)container::backing_on_disabled_hover_text(*cell, r, hint);
    }
    registry::publish_target("prefs:defaults", r.rect);
    pressed = restorable && r.clicked;
  }
  if (state.error) {
    gui::TextFormat format;
    format.font = {t.size_07, ""};
    format.max_rows = 1;
    // The error gets one row in the width left beside the button.
    format.wrap_width = finite_width(ui.available().width());
    const auto galley = gui::layout(ui.ctx(), *state.error, format);
    const gui::Vec2 size = galley->size();
    const Response r = ui.allocate({std::fmax(size.x, 0.0f), std::fmax(size.y, 0.0f)}, gui::Sense::hover());
    ui.painter().text(r.rect.min, galley, actions::tone_ink(t, t.error));
    if (ui.ctx().accessibility()) {
      gui::AccessNode& node = ui.ctx().publish_node(r.id, gui::Role::Label);
      node.label = *state.error;
      node.bounds = r.rect;
    }
  }
  return pressed;
}

}  // namespace prefs_window_impl
}  // namespace

// ---- state ----

void PrefsState::open_at(std::string_view page_id) {
  open = true;
  // The id is not checked here; the next frame falls back to the first listed page if it is
  // unknown.
  page = std::string(page_id);
  query.clear();
  before_search.reset();
}

// Ends the session without touching the values, so a caller that wants them rolled back must take
// the snapshot out first, as respond does for Cancel. The page is kept for the next opening, and
// so is the error, which respond clears itself.
void close(PrefsState& state) {
  state.open = false;
  state.snapshot.reset();
  state.query.clear();
  state.before_search.reset();
  state.flash.reset();
  state.pending_slider.reset();
  state.shortcuts = {};
}

void open_result(PrefsState& state, double now, std::string_view page, std::optional<std::string_view> field) {
  state.page = std::string(page);
  state.query.clear();
  state.before_search.reset();
  state.flash = field ? std::optional<std::string>(std::string(*field)) : std::nullopt;
  // The highlight lasts 1.2 seconds: a result opened at 10.0 flashes until 11.2. Without a field
  // the end is already reached.
  state.flash_until = field ? now + 1.2 : now;
  state.flash_scrolled = false;
}

bool field_shows(const Field& field, const PrefsEnv& env) {
  using product::prefs::Shown;
  switch (field.shown_when) {
    case Shown::Always: return true;
    case Shown::IfFlagA: return env.internal;
    case Shown::UnlessFlagB: break;
  }
  // Reached for UnlessFlagB through the break, and for a value outside the enum as well.
  return !env.mac;
}

// ---- the page context ----

Cx::Cx(PrefsState& state_ref, Values& values_ref, const PrefsEnv& env_ref, double now_seconds)
    : state(state_ref), values(values_ref), env(env_ref), now(now_seconds) {}

void Cx::set(std::string_view key, Value value) {
  const auto stored = values.set(env.schema, key, std::move(value));
  // Listed only when the call succeeded and returned true. Setting one key twice can list it
  // twice; respond removes the repeats, but only in a frame that has an outcome.
  if (stored && *stored) changed.emplace_back(key);
}

bool Cx::shows(std::string_view key) const {
  const Field* field = env.schema.field(key);
  // A key the schema does not know is never shown, whatever the filter says.
  if (field == nullptr || !field_shows(*field, env)) return false;
  // No hit list means no search is filtering the page; show_all means the page matched as a whole.
  if (!hits || show_all) return true;
  return std::ranges::find(*hits, key) != hits->end();
}

// ---- the page list's contents ----

std::vector<Page> shown_pages(std::span<const Page> pages, const PrefsEnv& env) {
  std::vector<Page> ordered(pages.begin(), pages.end());
  // Stable, so pages of one group keep the schema's order: groups 2, 1, 2 become the second page,
  // then the first, then the third.
  std::ranges::stable_sort(ordered, {}, &Page::group);
  std::erase_if(ordered, [&](const Page& page) {
    if (std::ranges::find(prefs_window_impl::hand_drawn, std::string_view(page.id)) !=
        std::end(prefs_window_impl::hand_drawn)) {
      return false;
    }
    const bool has_field = std::ranges::any_of(
        env.schema.fields, [&](const Field& f) { return f.page == page.id && field_shows(f, env); });
    if (has_field) return false;
    // The last reason to stay: a page without shown fields is kept if it has facts to display.
    return std::ranges::none_of(env.facts, [&](const PageFacts& facts) { return facts.page == page.id; });
  });
  return ordered;
}

// ---- what the footer's answer does ----

bool press(const std::optional<std::string>& save_path, const Values& values, PrefsState& state) {
  // With no path there is nothing to write, and that counts as success, so OK and Apply still
  // work.
  if (!save_path) return true;
  const core::Status saved = values.save(std::filesystem::path(*save_path));
  if (saved) {
    state.error.reset();
    return true;
  }
  // The footer shows this text while the window stays open, since respond ends without an outcome
  // when this returns false.
  state.error = fmt::format("Couldn't save your preferences: {}", saved.error().message);
  return false;
}

namespace prefs_detail {

void first_occurrences(std::vector<std::string>& ids) {
  std::unordered_set<std::string> seen;
  std::vector<std::string> kept;
  kept.reserve(ids.size());
  for (std::string& id : ids) {
    // The insert copies the id before the move empties it, so the order inside this line matters.
    // The first of each repeated id keeps its place: a, b, a becomes a, b.
    if (seen.insert(id).second) kept.push_back(std::move(id));
  }
  ids = std::move(kept);
}

bool can_restore(const PrefsEnv& env, std::string_view page) {
  return std::ranges::any_of(env.schema.fields,
                             [&](const Field& f) { return f.page == page && field_shows(f, env); });
}

// Turns the frame's answer into one outcome. A footer action outranks the rest, and restoring
// outranks closing. It must run after the pages have been drawn, because it may replace all the
// values and it adds to the list of changed keys.
PrefsOutcome respond(Cx& cx, const Reply& reply) {
  PrefsState& state = cx.state;
  PrefsOutcome outcome = PrefsOutcome::Nothing;
  switch (reply.action) {
    case panel::Action::Ok:
      // A failed save returns before the close, so the edits and the snapshot survive for another
      // try.
      if (!press(cx.env.save_path, cx.values, state)) return PrefsOutcome::Nothing;
      close(state);
      outcome = PrefsOutcome::Saved;
      break;
    case panel::Action::Apply:
      if (!press(cx.env.save_path, cx.values, state)) return PrefsOutcome::Nothing;
      // Moves the point that Cancel returns to: later edits are undone back to the applied values,
      // not to those at opening.
      state.snapshot = cx.values;
      outcome = PrefsOutcome::Applied;
      break;
    case panel::Action::Cancel: outcome = PrefsOutcome::Cancelled; break;
    case panel::Action::None:
      if (reply.restore) {
        // Changes the values but neither saves them nor moves the snapshot, so Cancel still undoes
        // a restore.
        for (std::string& id : cx.env.schema.restore_page(state.page, cx.values)) cx.changed.push_back(std::move(id));
        outcome = PrefsOutcome::Restored;
      } else if (reply.close) {
        outcome = PrefsOutcome::Cancelled;
      }
      break;
  }
  if (outcome == PrefsOutcome::Nothing) return outcome;
  if (outcome == PrefsOutcome::Cancelled) {
    // Taken out before close resets it.
    std::optional<Values> snapshot = std::exchange(state.snapshot, std::nullopt);
    if (snapshot) {
      // Compared before the assignment below, while the edited values still differ from the
      // snapshot; afterwards no change would be found.
      for (std::string& id : cx.values.changed_from(*snapshot)) cx.changed.push_back(std::move(id));
      cx.values = std::move(*snapshot);
    }
    state.error.reset();
    close(state);
  }
  // An id can come from an edit of this frame and again from the rollback or the restore.
  first_occurrences(cx.changed);
  return outcome;
}

float body_height(const theme::Tokens& t, float screen_height) {
  using namespace prefs_window_impl;
  const float h = std::isfinite(screen_height) ? screen_height : 0.0f;
  const float wanted = h - m::header_height(t) - footer_height(t) - 3 * m::space_24(t);
  // With size_16 at 16 the body stays between 64 and 384. With a header of 40, a footer of 48 and
  // gaps of 24, a screen of 300 gives 140, while one of 1000 would give 840 and is held at 384.
  return std::clamp(wanted, 4 * t.size_16, 24 * t.size_16);
}

float list_width(float body_width) {
  const float w = std::isfinite(body_width) ? std::fmax(body_width, 0.0f) : 0.0f;
  // A body of 900 gets a list of 188, one of 600 gets 150, and one of 100 gives the list all of
  // its width.
  return std::fmin(w, w < 700 ? 150.0f : 188.0f);
}

}  // namespace prefs_detail

// ---- the window's bands ----

bool title_bar(Region& ui, Cx& cx, std::string_view title) {
  using namespace prefs_window_impl;
  gui::Context& ctx = ui.ctx();
  const Tokens t = Tokens::get();
  const float width = finite_width(ui.available().width());
  const Rect band = ui.allocate({width, m::header_height(t)}, gui::Sense::hover()).rect;
  const float cy = (band.min.y + band.max.y) / 2;

  const Rect icon = square_at(band.min.x + m::space_12(t), cy, m::icon_size(t));
  look::icons::draw(ctx, ui.painter(), icon, look::icons::in_use(ctx).resolve("settings").icon, t.icon);

  const float button = icon_button(t);
  // The square is placed by its left edge, so the button's own width comes off as well as the gap.
  const Rect close_square = square_at(band.max.x - m::space_8(t) - button, cy, button);
  const Response closed = actions::icon_button_presentation(ui, close_square, "close", ui_text::tr_by_id("ui.close"),
                                                            std::nullopt, actions::IconPresentation::Plain);
  registry::publish_target("prefs:close", close_square);

  const float box_right = close_square.min.x - m::space_8(t);
  // The search box is 230 wide until it would run into the icon. Ending at 500 it starts at 270;
  // if the icon and its gap reach 300, it starts there and shrinks to 200.
  const float box_left = std::fmax(box_right - 230.0f, icon.max.x + m::space_8(t));
  const Rect box{{box_left, cy - button / 2}, {std::fmax(box_right, box_left), cy + button / 2}};
  search_field(ui, cx, box);

  // The title gets what the search box leaves, down to zero width, so it is the first part to give
  // way.
  const Rect title_rect{{icon.max.x + m::space_8(t), band.min.y},
                        {std::fmax(box.min.x - m::space_8(t), icon.max.x + m::space_8(t)), band.max.y}};
  text::paint_text_aligned_elided(ui, title_rect, title, {t.size_09, "ui-semibold"}, t.form_ink, false, false);
  if (ctx.accessibility()) {
    const WidgetId title_id = ui.id().with("zorl_prefs_title");
    const Rect seen = gui::intersect(title_rect, ui.clip_rect());
    (void)ui.interact(title_id, seen, gui::Sense::hover());
    gui::AccessNode& node = ctx.publish_node(title_id, gui::Role::Heading);
    node.label = std::string(title);
    node.bounds = seen;
  }

  t.secondary_line(ui.painter(), {band.min.x, band.max.y}, band.max, t.dialog_rule);
  return closed.clicked;
}

void draw_page(Region& ui, Cx& cx, const Page& page, const std::optional<PageFilter>& filter) {
  cx.page = page.id;
  cx.first_section = true;
  // Both branches set hits and show_all, because one context can serve several pages and a filter
  // left from an earlier page would hide rows on this one.
  if (filter) {
    cx.hits = filter->fields;
    cx.show_all = filter->whole_page;
  } else {
    cx.hits.reset();
    cx.show_all = false;
  }
  auto scope = ui.child(ui.layout(), "zorl_prefs_page_body:" + page.id);
  prefs_window_impl::page_contents(*scope, cx, page.id);
}

void body(Region& ui, Cx& cx, std::span<const Page> pages) {
  using namespace prefs_window_impl;
  const Tokens t = Tokens::get();
  const float width = finite_width(ui.available().width());
  const float height = prefs_detail::body_height(t, ui.ctx().screen_rect().height());
  // The whole body is claimed at once; the list and the page area are then cut out of it by
  // position.
  const Rect whole = ui.allocate({width, height}, gui::Sense::hover()).rect;
  // Read once, so the list and the page area agree for the whole frame even if the query changes
  // in between.
  const bool search_on = searching(cx.state);

  const float list_w = prefs_detail::list_width(whole.width());
  const Rect list{whole.min, {whole.min.x + list_w, whole.max.y}};
  ui.painter().rect_filled(list, gui::CornerRadii{}, t.dialog_footer);
  t.secondary_line(ui.painter(), {list.max.x, list.min.y}, list.max, t.dialog_rule);
  registry::publish_rect("prefs:pages", list);
  const Rect inset{{list.min.x + m::space_8(t), list.min.y + m::space_6(t)},
                   {std::fmax(list.max.x - m::space_8(t), list.min.x + m::space_8(t)),
                    std::fmax(list.max.y - m::space_6(t), list.min.y + m::space_6(t))}};
  sidebar(ui, pages, t, inset, search_on, cx.state);

  // Starts one unit to the right of the list, clear of the rule drawn on the list's edge.
  const Rect area{{std::fmin(list.max.x + 1, whole.max.x), whole.min.y}, whole.max};
  registry::publish_rect("prefs:page_body", area);
  const Page* shown = nullptr;
  // Looked up after the sidebar has had the state, so a page chosen there is the one drawn in this
  // frame.
  for (const Page& page : pages) {
    if (page.id == cx.state.page) shown = &page;
  }
  if (!search_on && shown == nullptr) return;

  auto column = ui.child_at(area, gui::Layout::down(), "zorl_prefs_page_area");
  column->narrow_clip(area);
  // A salt for each page and one for the search keep their scroll positions apart. The page is
  // read only when no search is on; during a search it may be null.
  const std::string salt = "zorl_prefs_page:" + (search_on ? std::string("search") : shown->id);
  gui::ScrollArea scroll;
  scroll.id_salt = salt;
  (void)gui::scroll_area(*column, scroll, [&](Region& content) {
    const float left = m::space_24(t) - m::space_2(t);
    const Rect room = content.available();
    const Rect inner{{room.min.x + left, room.min.y + m::space_2(t) + m::space_16(t)},
                     {std::fmax(room.max.x - left, room.min.x + left), room.max.y}};
    // Starts at the top of the content, so a page that draws nothing still gives a valid height
    // below.
    float bottom = inner.min.y;
    {
      auto framed = content.child_at(inner, gui::Layout::down(), "zorl_prefs_page_frame");
      framed->style_mut().spacing.item_spacing.y = m::space_10(t);
      if (search_on) {
        results(*framed, cx, pages);
      } else {
        page_header(*framed, *shown);
        draw_page(*framed, cx, *shown, std::nullopt);
      }
      const Rect used = framed->used_rect();
      if (gui::is_positive(used)) bottom = used.max.y;
    }
    // Tells the scroll area how tall the content is, from the top of the room to the last thing
    // drawn, plus a gap.
    content.place({finite_width(room.width()), bottom - room.min.y + m::space_10(t)});
  });
}

// ---- the frame ----

PrefsResult preferences(gui::Context& ctx, PrefsState& state, Values& values, const PrefsEnv& env) {
  using namespace prefs_window_impl;
  PrefsResult result;
  if (!state.open) {
    // Also covers a caller that cleared the open flag without calling close. A snapshot left over
    // would become the values that Cancel returns to at the next opening.
    state.snapshot.reset();
    state.query.clear();
    state.before_search.reset();
    state.pending_slider.reset();
    return result;
  }
  const std::vector<Page> pages = shown_pages(env.schema.pages(), env);
  if (std::ranges::none_of(pages, [&](const Page& p) { return p.id == state.page; })) {
    // With no pages at all the id becomes empty, and the body then draws just the list, unless a
    // search is on.
    state.page = pages.empty() ? std::string() : pages.front().id;
  }
  // Taken in the first open frame before a page can edit anything; later frames leave it alone.
  if (!state.snapshot) state.snapshot = values;
  const bool differed = !values.changed_from(*state.snapshot).empty();
  const bool restorable = prefs_detail::can_restore(env, state.page);

  Cx cx(state, values, env, ctx.time());
  const Tokens t = Tokens::get();
  const std::string_view title = ui_text::tr_by_id("prefs.title");
  panel::Window window = panel::Window::make(WidgetId::named("zorl_preferences"), "settings", title);
  // Three and a third cards: a card of 240 gives 800. The window narrows this to the screen if
  // need be.
  window.width = card_width(t) * 3.3333333f;
  window.placement = panel::Top{};
  window.wordless_cancel = false;
  // A backdrop click or an Escape seen by the modal layer does not close the window; the title
  // bar's button does.
  window.dismissable = false;

  prefs_detail::Reply reply;
  const panel::WindowResponse shown = window.show_custom(ctx, [&](Region& ui) {
    drive_search(ui, cx, pages);
    reply.close = title_bar(ui, cx, title);
    if (env.strip) result.strip_pressed = strip(ui, *env.strip);
    body(ui, cx, pages);
    (void)take_enter(ui.ctx());
    panel::FooterOptions options;
    options.third = ui_text::tr_by_id("ui.apply");
    // Uses the comparison made before the pages were drawn, so an edit of this frame enables Apply
    // in the next one.
    options.third_disabled = !differed;
    const panel::Action action =
        panel::footer_with_left(ui, window.ok, window.cancel, true, options, [&](Region& left) {
          reply.restore = footer_left(left, state, restorable, t);
        });
    panel::WindowResponse r;
    r.close = reply.close;
    r.action = action;
    return r;
  });
  // The window's final answer replaces what the callback noted, since the window may turn a Cancel
  // into no action. The restore flag is set in the callback alone.
  reply.action = shown.action;
  reply.close = shown.close;

  result.outcome = prefs_detail::respond(cx, reply);
  if (shown.rect) registry::publish_rect("prefs:window", *shown.rect);

  const bool differs = state.snapshot && !values.changed_from(*state.snapshot).empty();
  // The Apply button was drawn from the older comparison, so a first edit, or an Apply that evens
  // things out, needs one more frame to show.
  if (state.open && differs != differed) ctx.request_repaint();

  result.action = cx.action;
  // Moved out only now, because respond still adds rolled back and restored keys to it.
  result.changed = std::move(cx.changed);
  result.pressed = std::move(cx.pressed);
  return result;
}

}  // namespace zorl::ui::prefs
