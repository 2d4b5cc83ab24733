/*
 * Translates between the application's plain records and the toolkit's context. Events flow
 * inward: a refresh rebuilds the plain event list, and the state reads that list until the next
 * refresh. File panels run as tickets: opening one fills a slot, the state polls the ticket, and a
 * desktop panel that proves unavailable turns into the window's own dialog under the same ticket.
 * That dialog moves only while the frame draws it, and its answer waits in the slot for the next
 * poll. Screenshots are likewise asked for in one frame and handed over in a later one.
 */
#include "app/shell/gui_host.hpp"

#include <algorithm>
#include <cstdlib>
#include <type_traits>
#include <utility>

#include "zorl/gui/layers.hpp"
#include "zorl/gui/memory_form.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/workflow_gui/port.hpp"

namespace tavelo::app::shell {

namespace gui = zorl::gui;

namespace {
namespace host_detail {

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// new button; a value outside the enumeration counts as Primary.
input::Button plain_button(gui::PointerButton b) {
  switch (b) {
    case gui::PointerButton::Primary: return input::Button::Primary;
    case gui::PointerButton::Secondary: return input::Button::Secondary;
    case gui::PointerButton::Middle: return input::Button::Middle;
    case gui::PointerButton::Extra1: return input::Button::Extra1;
    case gui::PointerButton::Extra2: return input::Button::Extra2;
  }
  return input::Button::Primary;
}

gui::file_panel::Request toolkit_request(const panel::Request& r) {
  gui::file_panel::Request out;
  // The kind crosses by number, so both Kind enumerations must keep the same values in the same
  // order.
  out.kind = static_cast<gui::file_panel::Kind>(r.kind);
  for (const auto& f : r.filters) out.filters.push_back({f.label, f.extensions});
  out.save_name = r.save_name;
  out.parent = r.parent;
  out.title = r.title;
  return out;
}

// Where the window's own panel remembers the last folder used for a kind of file.
gui::WidgetId last_folder_id(std::string_view place) {
  return gui::WidgetId::named("zorl_file_panel_folder").with(place);
}

// The error_code overload makes a missing or unreadable path answer false where the other overload
// would throw.
bool is_folder(const std::filesystem::path& p) {
  std::error_code ec;
  return !p.empty() && std::filesystem::is_directory(p, ec);
}

// The sample designs shipped with the program: beside it, in its bundle's resources, or
// in the source tree a build folder sits in.
std::filesystem::path samples_folder() {
  std::error_code ec;
  // This link exists on Linux; where it can't be read, the error leads to an empty path and no
  // samples folder is offered.
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || !exe.has_parent_path()) return {};
  const std::filesystem::path dir = exe.parent_path();
  // For a program in /opt/t/bin this tries /opt/t/bin/samples, then /opt/t/Resources/samples, then
  // /opt/samples, and the first that is a folder wins.
  for (const std::filesystem::path& p : {dir / "samples", dir / "../Resources/samples", dir / "../../samples"}) {
    if (is_folder(p)) return std::filesystem::weakly_canonical(p, ec);
  }
  return {};
}

panel::Answer plain_answer(const gui::file_panel::Answer& a) {
  panel::Answer out;
  switch (a.status) {
    case gui::file_panel::Status::Waiting: out.status = panel::Status::Waiting; break;
    case gui::file_panel::Status::Chosen: out.status = panel::Status::Chosen; break;
    case gui::file_panel::Status::Cancelled: out.status = panel::Status::Cancelled; break;
    case gui::file_panel::Status::Unavailable: out.status = panel::Status::Unavailable; break;
  }
  out.paths = a.paths;
  return out;
}

}  // namespace host_detail
}  // namespace

// Each flag is carried on its own, so ctrl and command both held set two bits and neither is
// folded into the other.
std::uint8_t plain_modifiers(const gui::Modifiers& m) {
  std::uint8_t bits = 0;
  if (m.alt) bits |= modifier::alt;
  if (m.ctrl) bits |= modifier::ctrl;
  if (m.shift) bits |= modifier::shift;
  if (m.mac_cmd) bits |= modifier::mac_cmd;
  if (m.command) bits |= modifier::command;
  return bits;
}

// The branch is picked at compile time from the variant's held type. An event type added to the
// toolkit still compiles here and falls to the last branch, so it is dropped until it gets a
// branch of its own.
std::optional<input::Event> plain_event(const gui::InputEvent& event) {
  return std::visit(
      [](const auto& e) -> std::optional<input::Event> {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, gui::event::PointerMoved>) {
          return input::PointerMoved{e.pos.x, e.pos.y};
        } else if constexpr (std::is_same_v<E, gui::event::PointerButton>) {
          return input::PointerButton{e.pos.x, e.pos.y, host_detail::plain_button(e.button), e.pressed,
                                      plain_modifiers(e.modifiers)};
        } else if constexpr (std::is_same_v<E, gui::event::PointerGone>) {
          return input::PointerGone{};
        } else if constexpr (std::is_same_v<E, gui::event::Key>) {
          input::Key k;
          k.key = std::string(gui::key_name(e.key));
          // Stays at its default when the toolkit gives no physical key.
          if (e.physical_key) k.physical = std::string(gui::key_name(*e.physical_key));
          k.pressed = e.pressed;
          k.repeat = e.repeat;
          k.modifiers = plain_modifiers(e.modifiers);
          return k;
        } else if constexpr (std::is_same_v<E, gui::event::ModifiersChanged>) {
          return input::ModifiersChanged{plain_modifiers(e.modifiers)};
        } else if constexpr (std::is_same_v<E, gui::event::Text>) {
          return input::Text{e.text};
        } else if constexpr (std::is_same_v<E, gui::event::Copy>) {
          return input::Copy{};
        } else if constexpr (std::is_same_v<E, gui::event::Cut>) {
          return input::Cut{};
        } else if constexpr (std::is_same_v<E, gui::event::Paste>) {
          return input::Paste{e.text};
        } else if constexpr (std::is_same_v<E, gui::event::Scroll>) {
          return input::Scroll{e.delta.x, e.delta.y, plain_modifiers(e.modifiers)};
        } else if constexpr (std::is_same_v<E, gui::event::WindowFocus>) {
          return input::WindowFocus{e.focused};
        } else {
          return std::nullopt;
        }
      },
      event);
}

// The list is rebuilt in place, so references and iterators into what events() returned earlier
// don't survive a call.
void GuiHost::refresh() {
  events_.clear();
  for (const auto& e : ctx_->events()) {
    if (auto plain = plain_event(e)) events_.push_back(std::move(*plain));
  }
}

// The lambda owns the toolkit's waker and captures nothing of this host, so calling it doesn't
// reach through `this`.
Waker GuiHost::waker() {
  return [w = ctx_->waker()] { w.wake(); };
}

std::optional<WidgetId> GuiHost::focused() const {
  if (const auto f = ctx_->focused_id()) return f->value();
  return std::nullopt;
}

void GuiHost::set_focus(WidgetId id) { ctx_->request_focus(gui::WidgetId::from_value(id)); }

// Walks the buttons by index, which relies on their values running from 0 to pointer_button_count
// - 1.
bool GuiHost::pointer_down() const {
  for (std::size_t b = 0; b < gui::pointer_button_count; ++b) {
    if (ctx_->pointer_down(static_cast<gui::PointerButton>(b))) return true;
  }
  return false;
}

std::vector<std::filesystem::path> GuiHost::take_dropped_files() {
  // The context keeps the frame's drops for every reader; the state takes them once.
  if (dropped_pass_ == ctx_->pass()) return {};
  // Marked before the files are returned, so a second call in the same pass gets an empty list
  // even if the first found nothing.
  dropped_pass_ = ctx_->pass();
  return ctx_->dropped_files();
}

void GuiHost::cancel_close() {
  static const gui::ViewportCommand cancel = gui::viewport::CancelClose{};
  ctx_->send_viewport(cancel);
}

void GuiHost::send_close() {
  static const gui::ViewportCommand close = gui::viewport::Close{};
  ctx_->send_viewport(close);
}

void GuiHost::set_decorations(bool system_frame) {
  static const gui::ViewportCommand system = gui::viewport::Decorations{true};
  static const gui::ViewportCommand own = gui::viewport::Decorations{false};
  ctx_->send_viewport(system_frame ? system : own);
}

void GuiHost::set_title(std::string_view title) {
  // Made in place: GCC 12 warns of the variant's unset string when a temporary is moved.
  gui::ViewportCommand c(std::in_place_type<gui::viewport::Title>);
  std::get<gui::viewport::Title>(c).title = std::string(title);
  ctx_->send_viewport(std::move(c));
}

TextureId GuiHost::load_texture(std::string_view name, const TextureImage& image) {
  auto loaded = ctx_->textures().load(name, gui::ColorImage{image.width, image.height, image.rgba});
  // A picture the renderer refuses is drawn as nothing.
  if (!loaded) return 0;
  // The toolkit frees textures by name while the state holds ids, so the name is kept here for
  // free_texture.
  textures_[loaded->native] = std::string(name);
  return loaded->native;
}

// Drawing and forget_document must arrive at the same id, so both should get it from here; a
// changed derivation in one place would leave a closed document's memory behind.
zorl::gui::WidgetId document_owner(std::uint64_t doc_id) {
  return zorl::gui::WidgetId::named("tavelo document panels").with(doc_id);
}

// An id without an entry is ignored, so freeing the same id twice does nothing the second time.
void GuiHost::free_texture(TextureId id) {
  const auto it = textures_.find(id);
  if (it == textures_.end()) return;
  ctx_->textures().free(it->second);
  textures_.erase(it);
}

void GuiHost::publish(std::string_view name, const Rect& rect) {
  zorl::ui::registry::publish_rect(name, gui::Rect{{rect.min_x, rect.min_y}, {rect.max_x, rect.max_y}});
}

panel::Ticket GuiHost::open_panel(const panel::Request& request) {
  // Tickets only rise, so the map's key order is also the order of opening, which
  // show_file_dialogs relies on to find the oldest.
  const panel::Ticket ticket = next_ticket_++;
  PanelSlot slot;
  slot.request = host_detail::toolkit_request(request);
  slot.folder = request.folder;
  slot.place = request.place;
  if (request.own) {
    open_own_dialog(slot);
  } else {
    gui::file_panel::Options options;
    options.wake = [w = ctx_->waker()] { w.wake(); };
    options.backends = backends_;
    slot.pending = gui::file_panel::open(slot.request, std::move(options));
  }
  panels_.emplace(ticket, std::move(slot));
  return ticket;
}

// Serves both a request that asks for the window's own dialog and poll_panel's fallback. The
// slot's request, folder and place must be filled before the call.
void GuiHost::open_own_dialog(PanelSlot& slot) {
  namespace fs = std::filesystem;
  const char* home_text = std::getenv("HOME");
  const fs::path home = home_text != nullptr ? fs::path(home_text) : fs::path();
  // The front design's folder first, else the last one used for this kind of file.
  fs::path start = slot.folder;
  if (!host_detail::is_folder(start)) {
    start = fs::path(gui::persisted<std::string>(ctx_->memory(), host_detail::last_folder_id(slot.place)).value_or(""));
  }
  // Home is taken unchecked as the last resort and is an empty path when HOME isn't set.
  if (!host_detail::is_folder(start)) start = home;
  slot.dialog = zorl::ui::file_dialog::start(slot.request, start);
  // Refers into the slot's dialog, so it must come after the dialog is started.
  std::vector<zorl::ui::file_dialog::Place>& places = slot.dialog->places;
  if (host_detail::is_folder(home)) places.push_back({"Home", home.lexically_normal()});
  if (host_detail::is_folder(slot.folder)) places.push_back({"This design's folder", slot.folder.lexically_normal()});
  if (const fs::path samples = host_detail::samples_folder(); !samples.empty()) places.push_back({"Samples", samples});
  // The dialog appears only when show_file_dialogs runs, so a frame is asked for in case this one
  // is already past that step.
  ctx_->request_repaint();
}

void GuiHost::remember_folder(const PanelSlot& slot, const panel::Answer& answer) {
  if (answer.status != panel::Status::Chosen || answer.paths.empty() || slot.place.empty()) return;
  const std::filesystem::path& first = answer.paths.front();
  // A chosen folder is remembered itself, a file by its parent: /work/logos/cat.png gives
  // /work/logos. With several files the first decides.
  const std::filesystem::path folder = slot.request.kind == gui::file_panel::Kind::Folder ? first : first.parent_path();
  if (!folder.empty()) gui::persist(ctx_->memory(), host_detail::last_folder_id(slot.place), folder.string());
}

// A final answer is given once: it removes the slot, and polling that ticket again reports
// Unavailable, as for a ticket never issued.
panel::Answer GuiHost::poll_panel(panel::Ticket ticket) {
  const auto it = panels_.find(ticket);
  if (it == panels_.end()) return {panel::Status::Unavailable, {}};
  PanelSlot& slot = it->second;
  // Looked at first because an answered slot no longer has a dialog; the code would otherwise go
  // on to poll the desktop panel, which isn't where this answer came from.
  if (slot.answer) {
    panel::Answer answer = std::move(*slot.answer);
    remember_folder(slot, answer);
    panels_.erase(it);
    return answer;
  }
  if (slot.dialog) return {panel::Status::Waiting, {}};
  panel::Answer answer = host_detail::plain_answer(slot.pending.poll());
  if (answer.status == panel::Status::Unavailable) {
    // No desktop panel: the window's own dialog asks instead.
    open_own_dialog(slot);
    return {panel::Status::Waiting, {}};
  }
  // Must precede the erase, since `slot` refers into the map. A Waiting or Cancelled answer passes
  // through without being remembered.
  remember_folder(slot, answer);
  if (answer.status != panel::Status::Waiting) panels_.erase(it);
  return answer;
}

// Also takes down the window's own dialog if the ticket has one; no folder is remembered, and an
// unknown ticket is ignored.
void GuiHost::drop_panel(panel::Ticket ticket) { panels_.erase(ticket); }

// A slot stops counting once its dialog is answered, even if the answer hasn't been polled yet.
bool GuiHost::file_dialog_open() const {
  return std::any_of(panels_.begin(), panels_.end(), [](const auto& p) { return p.second.dialog.has_value(); });
}

void GuiHost::show_file_dialogs() {
  for (auto& [ticket, slot] : panels_) {
    if (!slot.dialog) continue;
    const gui::file_panel::Answer a = zorl::ui::file_dialog::show_modal(*ctx_, *slot.dialog);
    if (a.status != gui::file_panel::Status::Waiting) {
      slot.answer = host_detail::plain_answer(a);
      slot.dialog.reset();
      // Another frame lets the state poll the answer and the next waiting dialog come up.
      ctx_->request_repaint();
    }
    break;  // one dialog at a time, the oldest first
  }
}

void GuiHost::request_screenshot(std::function<void(const TextureImage&)> done) {
  // The pass is stored so that deliver_screenshots can tell earlier requests from those of the
  // current frame.
  shots_.push_back({ctx_->pass(), std::move(done)});
  ctx_->request_screenshot();
  ctx_->request_repaint();
}

void GuiHost::deliver_screenshots() {
  const std::optional<gui::ColorImage>& shot = ctx_->screenshot();
  if (!shot || shots_.empty()) return;
  // A request of this frame waits for a picture of this frame's drawing.
  std::vector<Shot> now;
  std::vector<Shot> later;
  // A request made in pass 7 is held back if a picture is present in pass 7 and served from pass 8
  // on; both lists keep the order of asking.
  for (Shot& s : shots_) (s.pass < ctx_->pass() ? now : later).push_back(std::move(s));
  // Put back before the callbacks run, so one that asks for another screenshot adds to the live
  // list without disturbing the loop below.
  shots_ = std::move(later);
  if (now.empty()) return;
  // All callbacks share this one local picture by reference, so one that needs it later must copy
  // it.
  const TextureImage image{static_cast<std::uint32_t>(shot->width), static_cast<std::uint32_t>(shot->height), shot->rgba};
  for (Shot& s : now) s.done(image);
}

bool GuiHost::dark_look() const { return ctx_->theme() == gui::Theme::Dark; }

// The id is built from base and then key, so whoever draws the popup must derive it from the same
// two parts in the same order.
void GuiHost::open_popup(std::string_view base, std::string_view key) {
  gui::open_popup(*ctx_, gui::WidgetId{}.with_all(base, key));
}

// Each call makes a new port over the same context, and the caller owns it.
std::unique_ptr<zorl::workflow::port::Port> GuiHost::workflow_port() {
  return std::make_unique<zorl::workflow::port::ToolkitPort>(*ctx_);
}

}  // namespace tavelo::app::shell
