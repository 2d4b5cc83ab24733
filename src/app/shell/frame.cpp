#include "app/shell/frame.hpp"

#include "app/shell/import_sheets.hpp"
#include "app/shell/production_sheets.hpp"
#include "app/shell/shape_sheets.hpp"
#include "app/shell/steps.hpp"
#include "app/shell/tutorials_sheet.hpp"
#include "app/shell/updates_sheet.hpp"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "app/auto/auto.hpp"
#include "app/panels/panels.hpp"
#include "app/properties/cards.hpp"
#include "app/sequence/sequence.hpp"
#include "app/shell/canvas_host.hpp"
#include "app/shell/gui_host.hpp"
#include "app/shell/panels.hpp"
#include "app/shell/busy_overlay.hpp"
#include "app/shell/restore_sheet.hpp"
#include "app/shell/setup_sheet.hpp"
#include "app/dialogs/optimize.hpp"
#include "app/dialogs/sheet.hpp"
#include "app/shell/sheet_text.hpp"
#include "app/state/agents/agents.hpp"
#include "app/state/documents/tabs.hpp"
#include "app/state/auto/clickstitch.hpp"
#include "app/state/documents/imports.hpp"
#include "app/state/documents/sheet_focus.hpp"
#include "app/state/documents/discard.hpp"
#include "app/state/commands/key_dispatch.hpp"
#include "app/state/shapes/move_space_guide.hpp"
#include "app/state/documents/start_files.hpp"
#include "app/state/shapes/offset_form.hpp"
#include "zorl/theme/tokens.hpp"
#include "app/shell/prefs_host.hpp"
#include "app/state/commands/menu_layout.hpp"
#include "app/state/canvas/paint_pieces.hpp"
#include "app/state/agents/staging.hpp"
#include "app/state/auto/auto_state.hpp"
#include "app/state/agents/workflow.hpp"
#include "product/tavelo.hpp"
#include "ui/look.hpp"
#include "zorl/gui/layers.hpp"
#include "zorl/look/icons/icons.hpp"
#include "zorl/ui/app_bar.hpp"
#include "zorl/ui/command_menus.hpp"
#include "zorl/ui/confirm.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/look.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/tabs.hpp"
#include "zorl/ui/toasts.hpp"
#include "app/shell/rules.hpp"
#include "zorl/workflow_gui/painting.hpp"
#include "zorl/workflow_gui/port.hpp"
#include "app/state/core/command_registry.hpp"
#include "app/state/commands/frame_jobs.hpp"
#include "app/state/commands/support.hpp"
#include "app/state/documents/session_steps.hpp"
#include "app/state/documents/quitting.hpp"

namespace tavelo::app::shell {

namespace gui = zorl::gui;
namespace zui = zorl::ui;

namespace {
namespace frame_detail {

Rect plain_rect(const gui::Rect& r) { return {r.min.x, r.min.y, r.max.x, r.max.y}; }
gui::Rect toolkit_rect(const Rect& r) { return {{r.min_x, r.min_y}, {r.max_x, r.max_y}}; }


}  // namespace frame_detail
}  // namespace

float sheet_width_factor(SheetKind kind, bool artwork) { return sheets::width_factor(kind, artwork); }

WindowApp::WindowApp(gui::Context& ctx, const Make& make) : host_(ctx), agents_port_(ctx), app_(make(host_)) {
  connect_look(app_, ctx);
  // The sheets drawn so far; a kind with none closes as soon as it opens.
  sheets_[SheetKind::Setup] = setup_sheet();
  sheets_[SheetKind::Recover] = restore_sheet(host_);
  sheets_[SheetKind::Updates] = updates_sheet(host_);
  sheets_[SheetKind::Tutorials] = tutorials_sheet(host_);
  sheets_[SheetKind::ImportSvg] = import_svg_sheet();
  sheets_[SheetKind::ImportFiles] = import_files_sheet();
  sheets_[SheetKind::Optimize] = dialogs::optimize_sheet();
  sheets_[SheetKind::AutoDigitize] = auto_::auto_sheet();
  sheets_[SheetKind::Export] = export_sheet();
  sheets_[SheetKind::Limits] = limits_sheet();
  sheets_[SheetKind::Threads] = threads_sheet();
  sheets_[SheetKind::Personalize] = personalize_sheet();
  sheets_[SheetKind::Library] = library_sheet();
  sheets_[SheetKind::Patch] = patch_sheet();
  sheets_[SheetKind::MoveBy] = move_by_sheet();
  sheets_[SheetKind::Spacing] = spacing_sheet();
  sheets_[SheetKind::Guide] = guide_sheet();
  sheets_[SheetKind::Array] = array_sheet();
  sheets_[SheetKind::Simplify] = simplify_sheet();
  sheets_[SheetKind::UpgradeCurves] = upgrade_sheet();
  sheets_[SheetKind::Offset] = offset_sheet();
}

void WindowApp::on_exit() { tavelo::app::on_exit(app_); }

void WindowApp::step(std::string_view name) {
  if (log_ != nullptr) log_->push_back(name);
}

gui::ClearColor WindowApp::clear_color(const gui::Visuals& /*visuals*/) const {
  return {8.0f / 255.0f, 8.0f / 255.0f, 8.0f / 255.0f, 180.0f / 255.0f};
}

bool WindowApp::errands(gui::Context& /*ctx*/) {
  // The agents' reads are answered here, without a frame; whatever else they asked for
  // waits for the frame this asks for.
  return agent_errands(app_, agents_port_);
}

void WindowApp::memory_set_aside(const std::filesystem::path& file, const std::optional<std::filesystem::path>& kept,
                                 const std::string& /*why*/) {
  // Told with the other start files on the first frame.
  note_set_aside(SetAsideFile{StartFile::Window, file, kept});
}

void WindowApp::logic(gui::Context& ctx) {
  // A script drives the run even while the window is hidden.
  zorl::workflow::keep_painting(ctx);
}

void WindowApp::raw_input_hook(gui::Context& ctx, gui::RawInput& raw) {
  // The script sees the frame's input before anything else: it drops the person's own
  // and adds its step's.
  if (app_.workflow()) {
    zorl::workflow::port::ToolkitFrame frame(ctx, raw);
    workflow::Slot::drive_in(app_, frame);
  }
  // Tab steps the Points and Width tools' picks; a press that stepped is the canvas's, so
  // the toolkit does not also move the focus.
  const std::optional<gui::WidgetId> focus = ctx.focused_id();
  const std::optional<WidgetId> focused = focus ? std::optional<WidgetId>(focus->value()) : std::nullopt;
  std::erase_if(raw.events, [&](const gui::InputEvent& e) {
    const auto* key = std::get_if<gui::event::Key>(&e);
    return key != nullptr && key->pressed && key->key == gui::Key::Tab &&
           tab_steps_pick(app_, focused, plain_modifiers(key->modifiers));
  });
  // Screen staging opens the app bar's menu and walks into one of its submenus.
  const staging::Env env = staging::process_env(tavelo::product());
  const auto menu = env("MENU");
  if (!staging::on(env) || !menu) return;
  const auto step = staging::menu_step(app_.staging_frames, *menu);
  if (!step) return;
  const auto at = zui::registry::handle_at(step->handle);
  if (!at) return;
  const gui::Vec2 to{at->x + step->right, at->y};
  raw.events.emplace_back(gui::event::PointerMoved{to});
  if (step->click) {
    raw.events.emplace_back(gui::event::PointerButton{to, gui::PointerButton::Primary, true, {}});
    raw.events.emplace_back(gui::event::PointerButton{to, gui::PointerButton::Primary, false, {}});
  }
}

void WindowApp::ui(gui::Region& root) {
  // A window that restores its saved memory does so after the look was installed into the
  // memory it replaces: the product's icon set goes back, or icons named by the product
  // (its own painted ones, on the tool rail) would draw as the placeholder.
  if (zorl::look::icons::installed(root.ctx()) == nullptr) zorl::look::icons::install(root.ctx(), ui::kit::look::ICONS);
  // Screen staging comes first; its capture arrives with a later frame's input.
  host_.deliver_screenshots();
  dev_snapshot(app_, host_, staging::process_env(tavelo::product()));
  if (app_.staged_palette_query) {
    search_.open();
    search_.query = *std::exchange(app_.staged_palette_query, std::nullopt);
  }
  frame_ui(root);
}

void WindowApp::frame_ui(gui::Region& root) {
  gui::Context& ctx = root.ctx();
  host_.refresh();

  step("look");
  zui::look::app::sync(ctx);

  step("updater");
  updater_frame(app_, host_);

  step("art");
  art_tick(app_);

  step("menu");
  {
    const std::vector<std::string> picks = std::move(app_.menu_picks);
    app_.menu_picks.clear();
    for (const auto& id : picks) app_.command(id);
    // Rows picked in the app bar last frame, with their fixed params, run from the window.
    const std::vector<zorl::commands::menu::Pick> bar_picks = std::move(bar_.picks);
    bar_.picks.clear();
    for (const auto& pick : bar_picks) {
      if (app_.key_rows == nullptr) break;
      const auto ran = app_.key_rows->run_inner(app_, pick.id, pick.params.get(), zorl::commands::registry::Origin::Window);
      if (!ran) app_.toast_err(ran.error().text());
    }
  }

  step("focus");
  tell_set_aside(app_);
  sheets::focus_return_step(app_, host_);

  step("close");
  close_request(app_, host_);

  step("files");
  handle_drops(app_, host_);
  open_queue(app_, host_);

  step("keys");
  host_.refresh();
  // The window's own file panel is modal: its keys (Backspace, Enter, letters) are its own.
  if (!host_.file_dialog_open()) keys(app_, host_);

  step("agents");
  agents_port_.deliver_screenshots();
  serve_agents(app_, agents_port_, ctx.dragging_anything());

  step("jobs");
  poll_panels(app_, host_);
  poll_jobs(app_, host_);
  app_.rebuild_in_frame();

  step("player");
  tick_simulation(app_, host_);

  step("panels");
  PanelContents contents;
  contents.title = [this](gui::Region& ui) { panels::app_bar(ui, app_, host_, bar_); };
  contents.options = [this](gui::Region& ui) { panels::options_bar(ui, app_); };
  contents.rail = [this](gui::Region& ui) { panels::tool_rail(ui, app_); };
  contents.timeline = [this](gui::Region& ui) { panels::timeline(ui, app_); };
  // The side panels keep state for the front document: it goes when the document closes.
  contents.order = [this](gui::Region& ui) {
    const auto owned = ui.ctx().owned_by(document_owner(app_.front.id));
    sequence::left_panel(ui, app_);
  };
  contents.props = [this](gui::Region& ui) {
    const auto owned = ui.ctx().owned_by(document_owner(app_.front.id));
    properties::properties_panel(ui, app_);
  };
  const gui::Rect window = root.max_rect();
  contents.canvas = [this, window](gui::Region& ui) { show_canvas(ui, app_, window, host_.now()); };
  const bool reset = app_.reset_panels;
  app_.reset_panels = false;
  const PanelsShown shown = show_panels(root, contents, reset);
  app_.title_rect = frame_detail::plain_rect(shown.title);
  app_.options_rect = frame_detail::plain_rect(shown.options);
  app_.timeline_rect = frame_detail::plain_rect(shown.timeline);
  app_.order_width = shown.order_width;
  app_.props_width = shown.props_width;

  step("sheets");
  // A guide's knob clicked on the canvas this frame opens that guide's sheet.
  move_space_guide::take_guide_request(app_);
  sheets::track_dialog_focus(app_, host_);
  dialogs(root);
  sheets::track_dialog_focus(app_, host_);
  after_sheets(app_, host_);

  step("palette");
  command_palette(ctx);
  host_.show_file_dialogs();

  step("overlay");
  if (app_.front.job) host_.request_repaint_after(job_repaint_seconds);
  job_overlay(ctx, app_);

  step("toasts");
  paint_toasts(root);

  step("rebuild");
  // After this frame's edits, so a moved source's offsets are planned with it.
  refresh_links(app_);
  app_.rebuild_in_frame();

  step("nudge");  // arrow-key moves come with the arrange commands

  step("undo");
  autosave(app_, host_);

  step("session");
  write_session(app_);

  step("end");
  end_of_frame();
  // A closed or replaced document leaves its design, plan and meshes to the allocator;
  // a plan of one still on a worker, when it ends.
  std::vector<std::uint64_t> open;
  for (std::size_t p = 0; p < app_.tab_count(); ++p) open.push_back(app_.doc_at(p)->id);
  const bool work_ended = closed_work_ended(app_);
  if (work_ended || std::any_of(docs_.begin(), docs_.end(), [&](std::uint64_t id) {
        return std::find(open.begin(), open.end(), id) == open.end();
      })) {
    ctx.memory_released();
  }
  docs_ = std::move(open);
}

void WindowApp::command_palette(gui::Context& ctx) {
  // The state says whether the palette is wanted (its command opens it, a told run closes
  // it); the palette's own keys and clicks may close it too.
  if (app_.command_search_open && !search_.is_open) search_.open();
  if (!app_.command_search_open && search_.is_open) search_.close();
  if (!search_.is_open || app_.key_rows == nullptr) return;
  const std::vector<zorl::commands::registry::Row> rows = app_.key_rows->rows(app_, app_.keymap);
  const auto choice = zui::command_palette::command_search(ctx, search_, rows, true);
  app_.command_search_open = search_.is_open;
  if (!choice) return;
  const auto ran = app_.key_rows->run_inner(app_, choice->id, choice->params.get(), zorl::commands::registry::Origin::Window);
  if (!ran) app_.toast_err(ran.error().text());
}

void WindowApp::dialogs(gui::Region& root) {
  gui::Context& ctx = root.ctx();
  const SheetKind kind = app_.sheet;
  if (kind == SheetKind::None) {
    app_.dialog_rect = {255, Rect::empty()};
    return;
  }
  app_.enter_pressed = sheets::return_counts(host_.events(), host_.focused());
  const bool escape = sheets::escape_pressed(host_.events());
  const gui::WidgetId id = gui::WidgetId{}.with_all(std::string_view("dialog"), static_cast<std::uint8_t>(kind));
  const float top = sheets::top_edge(app_.title_rect);
  std::optional<zui::panel::focus::Pending> pending_before;
  if (const auto* p = ctx.memory().find_temp<zui::panel::focus::Pending>(zui::panel::focus::pending_key())) {
    pending_before = *p;
  }

  if (kind == SheetKind::ConfirmDiscard) {
    confirm_discard(root, top);
  } else if (kind == SheetKind::Preferences) {
    show_preferences(ctx, app_, host_);
    app_.dialog_rect = {255, Rect::empty()};
  } else if (const auto it = sheets_.find(kind); it != sheets_.end() && kind != SheetKind::Preferences) {
    // The shell draws the header band inside, so the window itself has no icon or title.
    zui::panel::Window window = zui::panel::Window::make(id, "", "").cards(
        sheets::width_factor(kind, app_.front.artwork_texture.has_value()));
    window.placement = zui::panel::Top{top};
    // The recover sheet closes only through its own buttons.
    window.dismissable = kind != SheetKind::Recover;
    // The dialog layer puts the form look round the content.
    const auto shown = window.show_custom(ctx, [&](gui::Region& ui) { return it->second.body(ui, app_); });
    if (shown.rect) {
      app_.dialog_rect = {static_cast<std::uint8_t>(kind), frame_detail::plain_rect(*shown.rect)};
    } else {
      app_.dialog_rect = {255, Rect::empty()};
    }
    // Escape closes the innermost layer only: one a popup inside the sheet took (a colour
    // popover, a dropdown's list) closed that alone, and the window asked to close for one
    // it took itself.
    const bool escape_left = escape && std::ranges::any_of(ctx.events(), [](const gui::InputEvent& e) {
                               const auto* k = std::get_if<gui::event::Key>(&e);
                               return k != nullptr && k->pressed && k->key == gui::Key::Escape;
                             });
    if (sheets::closes(kind, app_.sheet, escape_left, shown.close, app_.sheet_opened_at == kind)) app_.close_sheet();
  } else {
    // A sheet whose body is not built yet (the preferences window among them) closes at once.
    app_.close_sheet();
    app_.dialog_rect = {255, Rect::empty()};
  }
  // The focus comes back through the state's own return alone, two frames on and not
  // between two sheets; a return the windows drawn here left would race it.
  const auto* pending = ctx.memory().find_temp<zui::panel::focus::Pending>(zui::panel::focus::pending_key());
  if (pending != nullptr && (!pending_before || !(*pending == *pending_before))) {
    ctx.memory().remove_temp(zui::panel::focus::pending_key());
  }
  app_.enter_pressed = false;
}

void WindowApp::confirm_discard(gui::Region& root, std::optional<float> top) {
  gui::Context& ctx = root.ctx();
  if (!app_.pending_close) {
    app_.close_sheet();
    app_.dialog_rect = {255, Rect::empty()};
    return;
  }
  const gui::WidgetId id =
      gui::WidgetId{}.with_all(std::string_view("dialog"), static_cast<std::uint8_t>(SheetKind::ConfirmDiscard));
  const std::string title = discard::title(app_.front.tab_name());
  zui::confirm::Confirm question = zui::confirm::Confirm::make(id, "save", title);
  question.top = top;
  question.ok = "Save";
  question.cancel = "Cancel";
  question.third = "Don't save";
  question.tone = zui::confirm::ConfirmTone::Warning;
  const zui::confirm::Answer answer = question.show(ctx, true, [](gui::Region& body) {
    (void)sheet_text::body(body, discard::body, zorl::theme::Tokens::get().text, true);
  });
  if (const auto rect = gui::area_last_rect(ctx, id)) {
    app_.dialog_rect = {static_cast<std::uint8_t>(SheetKind::ConfirmDiscard), frame_detail::plain_rect(*rect)};
    ctx.memory().temp<gui::Rect>(id.with("rect")) = *rect;
    ctx.memory().temp<dialogs::DialogLayout>(dialogs::layout_id()) = dialogs::DialogLayout{rect->width() - 2.0f, 0.0f};
  } else {
    app_.dialog_rect = {255, Rect::empty()};
  }
  using zui::panel::Action;
  if (answer.dismissed || answer.action == Action::Cancel) {
    answer_discard(app_, DiscardAnswer::Cancel, host_);
  } else if (answer.action == Action::Ok) {
    answer_discard(app_, DiscardAnswer::Save, host_);
  } else if (answer.action == Action::Apply) {
    answer_discard(app_, DiscardAnswer::DontSave, host_);
  }
}

void WindowApp::paint_toasts(gui::Region& root) {
  gui::Context& ctx = root.ctx();
  const double now = host_.now();
  app_.expire_toasts(now);
  if (app_.toasts.empty()) return;
  std::vector<ToastTimes> times;
  for (const Toast& t : app_.toasts) times.push_back({t.shown, t.action.has_value(), t.error});
  host_.request_repaint_after(toast_wake_after(times, now));
  const canvas::ToastFeed feed = canvas::toast_feed(app_.toasts, now);
  const std::size_t first = feed.first;
  std::vector<zui::toast::Toast> shown;
  for (const canvas::ToastCard& c : feed.cards) {
    zui::toast::Toast card;
    card.key = c.key;
    card.text = c.text;
    card.kind = c.error ? zui::toast::ToastKind::Error : zui::toast::ToastKind::Info;
    card.left = static_cast<float>(c.left);
    if (c.button) card.buttons.emplace_back(*c.button, zui::toast::ToastButton::Primary);
    shown.push_back(std::move(card));
  }
  gui::Rect area = frame_detail::toolkit_rect(app_.canvas_rect);
  if (!(area.min.x < area.max.x && area.min.y < area.max.y)) area = root.max_rect();
  area.max.y -= 56.0f;
  const auto results = zui::toast::show_toasts(ctx, area, true, shown);
  for (std::size_t i = 0; i < results.size(); ++i) {
    if (!results[i].clicked) continue;
    const Toast& t = app_.toasts[first + i];
    if (t.action) app_.run_toast_action(t.action->second, host_);
    break;
  }
}

void WindowApp::end_of_frame() {
  Doc& d = app_.front;
  app_.focus_at_end = host_.focused();
  app_.type_values = false;
  if (d.last_duplicate && d.last_duplicate->first != d.selection) d.last_duplicate.reset();
  if (d.key_object && std::find(d.selection.begin(), d.selection.end(), *d.key_object) == d.selection.end()) {
    d.key_object.reset();
  }
  if (d.selection != d.previous_selection) {
    if (!d.selection_from_list) d.reveal_selection = true;
    d.previous_selection = d.selection;
  }
  d.selection_from_list = false;
  app_.sheet_opened_at = SheetKind::None;
}

}  // namespace tavelo::app::shell
