#include "zorl/gui/context.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "toolkit.hpp"

namespace zorl::gui {

namespace {

using Effect = Context::Impl::Effect;

// A taken key press keeps the key down for the toolkit but no longer new: a duration of
// 0 is what reads as "pressed", and -1 would read as pressed again next frame.
constexpr float taken_duration = 1.0e-6f;
// Points one wheel step of the toolkit stands for.
constexpr float points_per_wheel_step = 50.0f;

int key_index(Key k) { return static_cast<int>(k); }

// The primary press of this frame as the toolkit counts quick presses at one place.
std::uint8_t press_number(const ImGuiIO& io) {
  return static_cast<std::uint8_t>(std::clamp<int>(io.MouseClickedCount[0], 1, 255));
}

void set_modifiers(ImGuiIO& io, const Modifiers& m) {
  io.KeyCtrl = m.ctrl;
  io.KeyShift = m.shift;
  io.KeyAlt = m.alt;
  io.KeySuper = false;
}

int clipboard_key(const InputEvent& e) {
  if (std::holds_alternative<event::Copy>(e)) return key_index(Key::C);
  if (std::holds_alternative<event::Cut>(e)) return key_index(Key::X);
  if (std::holds_alternative<event::Paste>(e)) return key_index(Key::V);
  return -1;
}

CursorIcon layer_cursor(ImGuiMouseCursor c) {
  switch (c) {
    case ImGuiMouseCursor_TextInput: return CursorIcon::Text;
    case ImGuiMouseCursor_ResizeAll: return CursorIcon::Move;
    case ImGuiMouseCursor_ResizeNS: return CursorIcon::ResizeVertical;
    case ImGuiMouseCursor_ResizeEW: return CursorIcon::ResizeHorizontal;
    case ImGuiMouseCursor_Hand: return CursorIcon::PointingHand;
    case ImGuiMouseCursor_NotAllowed: return CursorIcon::NotAllowed;
    default: return CursorIcon::Default;
  }
}

const char* get_clipboard(void* user) {
  auto* impl = static_cast<Context::Impl*>(user);
  return impl->paste_text.c_str();
}

void set_clipboard(void* user, const char* text) {
  auto* impl = static_cast<Context::Impl*>(user);
  impl->clipboard_scratch = text == nullptr ? "" : text;
}

// Whether the toolkit's own widgets act on the key itself, not only on the characters it
// types: the editing and moving keys, and the clipboard, select-all and undo chords.
bool acts_in_edits(Key key, const Modifiers& m) {
  switch (key) {
    case Key::Tab: case Key::Left: case Key::Right: case Key::Up: case Key::Down: case Key::PageUp:
    case Key::PageDown: case Key::Home: case Key::End: case Key::Insert: case Key::Delete: case Key::Backspace:
    case Key::Enter: case Key::Escape: case Key::KeypadEnter:
      return true;
    case Key::A: case Key::C: case Key::V: case Key::X: case Key::Y: case Key::Z:
      return m.ctrl;
    default:
      return false;
  }
}

// Whether Shift makes the key select as it moves the cursor in an edit.
bool moves_the_cursor(Key key) {
  switch (key) {
    case Key::Left: case Key::Right: case Key::Up: case Key::Down: case Key::PageUp: case Key::PageDown:
    case Key::Home: case Key::End:
      return true;
    default:
      return false;
  }
}

// Whether the toolkit's text edits drop the characters of a frame with these modifiers.
bool drops_characters(const Modifiers& m) { return m.ctrl && !m.alt; }

// Frames in a row drawn only because the one before looked different: enough for a
// layout that takes a frame or two to settle, few enough that a look that never settles
// (a caret's blink caught mid-way) lets the window sleep.
constexpr int settle_frames = 4;
// A repaint asked for within this many seconds counts as the settling frame.
constexpr double settle_wait = 0.25;

// A fingerprint of what a frame draws: every list's and command's sizes, clips and
// textures, and the vertices, all of them up to 16,384 and evenly spread beyond, so
// a large mesh costs no more than a small one.
std::uint64_t look_of(const ImDrawData* data) {
  std::uint64_t h = 0x9e3779b97f4a7c15ull;
  const auto mix = [&h](std::uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  };
  const auto bits = [](float f) {
    std::uint32_t u = 0;
    std::memcpy(&u, &f, sizeof u);
    return static_cast<std::uint64_t>(u);
  };
  if (data == nullptr) return 0;
  for (int l = 0; l < data->CmdListsCount; ++l) {
    const ImDrawList& list = *data->CmdLists[l];
    mix(static_cast<std::uint64_t>(list.VtxBuffer.Size) << 32 | static_cast<std::uint64_t>(list.IdxBuffer.Size));
    for (const ImDrawCmd& c : list.CmdBuffer) {
      mix(c.ElemCount);
      mix(bits(c.ClipRect.x) << 32 | bits(c.ClipRect.y));
      mix(bits(c.ClipRect.z) << 32 | bits(c.ClipRect.w));
      mix(reinterpret_cast<std::uintptr_t>(c.TextureId));
      if (c.UserCallback == &draw_on_backend) {
        // Meshes drawn by the backend: their batches and where they are moved to.
        const auto& what = static_cast<const BackendDraw*>(c.UserCallbackData)->what;
        if (const auto* d = std::get_if<shape::SharedMeshes>(&what)) {
          mix(reinterpret_cast<std::uintptr_t>(d->batches.get()));
          mix(bits(d->offset.x) << 32 | bits(d->offset.y));
          for (const shape::Mesh& m : *d->batches) {
            mix(m.vertices.size());
            if (!m.vertices.empty()) mix(bits(m.vertices.back().pos.x) << 32 | bits(m.vertices.back().pos.y));
          }
        } else if (const auto* t = std::get_if<shape::SharedStrokes>(&what)) {
          mix(reinterpret_cast<std::uintptr_t>(t->set.get()));
          mix(bits(t->offset.x) << 32 | bits(t->offset.y));
          mix(bits(t->view.scale.x) << 32 | bits(t->view.scale.y));
          mix(bits(t->view.origin.x) << 32 | bits(t->view.origin.y));
          mix(bits(t->view.width));
          for (const shape::StrokeBatch& b : t->set->batches) {
            mix(b.strokes.size());
            if (!b.strokes.empty()) mix(straight_color(b.strokes.back().below) | std::uint64_t{straight_color(b.strokes.back().above)} << 32);
          }
        }
      }
    }
    const int n = list.VtxBuffer.Size;
    const int stride = n > 16384 ? n / 16384 : 1;
    for (int v = 0; v < n; v += stride) {
      const ImDrawVert& x = list.VtxBuffer[v];
      mix(bits(x.pos.x) << 32 | bits(x.pos.y));
      mix(static_cast<std::uint64_t>(x.col) << 32 | bits(x.uv.x));
    }
  }
  return h;
}

}  // namespace

void Waker::wake() const {
  if (!state_) return;
  state_->woken = true;
  std::lock_guard lock(state_->mutex);
  if (state_->post) state_->post();
}

void Waker::errand() const {
  if (!state_) return;
  state_->errand = true;
  std::lock_guard lock(state_->mutex);
  if (state_->post) state_->post();
}

Context::Context()
    : impl_(std::make_unique<Impl>()),
      waker_(std::make_shared<Waker::State>()),
      dark_style_(std::make_shared<const Style>(Style::dark())),
      light_style_(std::make_shared<const Style>(Style::light())),
      textures_(std::make_unique<TextureStore>(std::make_shared<RecordingTextures>())) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  impl_->imgui = ImGui::CreateContext();
  ImGui::SetCurrentContext(impl_->imgui);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // the layer's memory file keeps what must be kept
  io.LogFilename = nullptr;
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset | ImGuiBackendFlags_HasMouseCursors;
  io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
  io.MouseDragThreshold = click_slop;
  io.GetClipboardTextFn = get_clipboard;
  io.SetClipboardTextFn = set_clipboard;
  io.ClipboardUserData = impl_.get();
  const std::pair<ImGuiKey, Key> map[] = {
      {ImGuiKey_Tab, Key::Tab},         {ImGuiKey_LeftArrow, Key::Left},  {ImGuiKey_RightArrow, Key::Right},
      {ImGuiKey_UpArrow, Key::Up},      {ImGuiKey_DownArrow, Key::Down},  {ImGuiKey_PageUp, Key::PageUp},
      {ImGuiKey_PageDown, Key::PageDown}, {ImGuiKey_Home, Key::Home},     {ImGuiKey_End, Key::End},
      {ImGuiKey_Insert, Key::Insert},   {ImGuiKey_Delete, Key::Delete},   {ImGuiKey_Backspace, Key::Backspace},
      {ImGuiKey_Space, Key::Space},     {ImGuiKey_Enter, Key::Enter},     {ImGuiKey_Escape, Key::Escape},
      {ImGuiKey_KeyPadEnter, Key::KeypadEnter}, {ImGuiKey_A, Key::A},     {ImGuiKey_C, Key::C},
      {ImGuiKey_V, Key::V},             {ImGuiKey_X, Key::X},             {ImGuiKey_Y, Key::Y},
      {ImGuiKey_Z, Key::Z},
  };
  for (const auto& [toolkit, key] : map) io.KeyMap[toolkit] = key_index(key);
  fonts_.impl().atlas = io.Fonts;
  ImGui::SetCurrentContext(previous);
}

Context::~Context() {
  impl_->root.reset();
  ImGui::DestroyContext(impl_->imgui);
}

void Context::send_viewport(ViewportCommand command) { commands_.push_back(std::move(command)); }

void Context::add_output_hook(OutputHook hook) { hooks_.push_back(std::move(hook)); }

void Context::set_memory(Memory memory) { memory_ = std::move(memory); }

Context::OwnerScope::OwnerScope(Context& ctx, WidgetId owner) : ctx_(ctx), before_(ctx.memory_.owner()) {
  ctx.memory_.set_owner(owner);
}
Context::OwnerScope::~OwnerScope() { ctx_.memory_.set_owner(before_); }

void Context::forget_owned(WidgetId owner) {
  if (owner == WidgetId{}) return;
  memory_.forget_owned(owner);
  for (auto& [window, belongs] : impl_->window_owners) {
    if (belongs != owner) continue;
    belongs = WidgetId{};
    impl_->forgotten_windows.push_back(window);
  }
}

void Context::set_font_atlas_changed(std::function<void()> callback) { atlas_changed_ = std::move(callback); }

void Context::set_texture_backend(std::shared_ptr<TextureBackend> backend) {
  textures_ = std::make_unique<TextureStore>(std::move(backend));
}

void Context::set_mesh_backend(std::shared_ptr<MeshBackend> backend) { impl_->mesh_backend = std::move(backend); }

std::optional<Theme> Context::system_theme() const {
  switch (system_theme_.load()) {
    case 1: return Theme::Dark;
    case 2: return Theme::Light;
    default: return std::nullopt;
  }
}

void Context::set_system_theme(std::optional<Theme> theme) {
  system_theme_ = !theme ? 0 : *theme == Theme::Dark ? 1 : 2;
}

Theme Context::theme() const {
  switch (preference_) {
    case ThemePreference::Dark: return Theme::Dark;
    case ThemePreference::Light: return Theme::Light;
    case ThemePreference::System: break;
  }
  return system_theme().value_or(fallback_);
}

std::shared_ptr<const Style> Context::style_of(Theme theme) const {
  return theme == Theme::Dark ? dark_style_ : light_style_;
}

void Context::set_style_of(Theme theme, Style style) {
  (theme == Theme::Dark ? dark_style_ : light_style_) = std::make_shared<const Style>(std::move(style));
}

void Context::request_repaint_after(double seconds) {
  if (!(seconds >= 0)) seconds = 0;
  repaint_after_ = std::min(repaint_after_, seconds);
}

std::optional<Vec2> Context::pointer_pos() const {
  const ImGuiIO& io = impl_->imgui->IO;
  if (io.MousePos.x <= -FLT_MAX / 2 || io.MousePos.y <= -FLT_MAX / 2) return std::nullopt;
  return detail::from_im(io.MousePos);
}

bool Context::pointer_down(PointerButton button) const {
  return impl_->imgui->IO.MouseDown[static_cast<int>(button)];
}

Context::ButtonState Context::button_state(PointerButton button) const {
  const ImGuiIO& io = impl_->imgui->IO;
  const int b = static_cast<int>(button);
  ButtonState st;
  st.down = io.MouseDown[b];
  st.pressed = io.MouseClicked[b];
  st.released = io.MouseReleased[b];
  if (st.down || st.released) st.press_pos = detail::from_im(io.MouseClickedPos[b]);
  st.max_drag_sq = io.MouseDragMaxDistanceSqr[b];
  st.clicks = io.MouseClickedLastCount[b];
  return st;
}

bool Context::key_down(Key key) const { return impl_->imgui->IO.KeysDown[key_index(key)]; }

Vec2 Context::pointer_delta() const {
  const ImVec2 d = impl_->imgui->IO.MouseDelta;
  if (!std::isfinite(d.x) || !std::isfinite(d.y) || std::fabs(d.x) > 1e6f || std::fabs(d.y) > 1e6f) return {};
  return detail::from_im(d);
}

void Context::rebuild_fonts_if_needed() {
  if (fonts_.impl().rebuild() && atlas_changed_) atlas_changed_();
}

// Feeds the events in order, as many as one frame can take without changing what an
// earlier one means; the rest waits for the next frame. A frame ends before:
// - a pointer button changing a second time, the pointer moving after a button changed
//   (which would move the press), or a button let go right after moves made with it held
//   (the toolkit measures a drag only while the button is down, so a quick drag whose
//   moves and release arrive together would end as neither click nor drag);
// - a key the edits act on changing a second time, or pressed after the frame's text or
//   followed by text (an edit takes a frame's characters before its keys);
// - Ctrl or Alt changing after a key's press, Shift after a key that moves the cursor,
//   or Ctrl coming on after text while an edit has the keyboard (the press and the
//   characters are read with the frame's modifiers).
// Keys that only type (letters, digits, Space) may go down and up any number of times in
// one frame: their characters all arrive, and a release that follows its press in the
// same frame reaches the toolkit at the next one, so the press is seen.
void Context::feed_toolkit(RawInput& input) {
  ImGuiIO& io = impl_->imgui->IO;
  for (int k : impl_->synthetic_keys) io.KeysDown[k] = false;
  impl_->synthetic_keys.clear();
  if (impl_->clipboard_mods) set_modifiers(io, modifiers_);
  impl_->clipboard_mods = false;
  impl_->paste_text.clear();

  std::vector<InputEvent> incoming = std::move(deferred_);
  deferred_.clear();
  for (InputEvent& e : input.events) incoming.push_back(std::move(e));
  events_.clear();
  impl_->effects.clear();

  std::array<bool, key_count> key_changed{};
  std::array<bool, pointer_button_count> button_changed{};
  bool any_button = false;
  bool moved = false;
  bool text_seen = false;
  bool edit_key_pressed = false;
  bool move_key_pressed = false;  // one that Shift turns into selecting
  bool key_pressed = false;
  std::vector<int> released_next;
  // Whether new modifiers would change the meaning of what the frame already took.
  const bool editing = text_editing();
  const auto modifiers_clash = [&](const Modifiers& m) {
    if (m == modifiers_) return false;
    if (key_pressed && (m.ctrl != modifiers_.ctrl || m.alt != modifiers_.alt)) return true;
    if (move_key_pressed && m.shift != modifiers_.shift) return true;
    return editing && text_seen && drops_characters(m) && !drops_characters(modifiers_);
  };
  std::size_t i = 0;
  for (; i < incoming.size(); ++i) {
    InputEvent& e = incoming[i];
    Effect effect;
    bool stop = false;
    std::visit(
        [&](auto& ev) {
          using E = std::decay_t<decltype(ev)>;
          if constexpr (std::is_same_v<E, event::PointerMoved>) {
            if (any_button) {
              stop = true;
              return;
            }
            io.MousePos = detail::im(ev.pos);
            moved = true;
          } else if constexpr (std::is_same_v<E, event::PointerButton>) {
            const auto b = static_cast<std::size_t>(ev.button);
            if (button_changed[b] || (!ev.pressed && moved && io.MouseDown[b]) ||
                modifiers_clash(ev.modifiers)) {
              stop = true;
              return;
            }
            if (!any_button) io.MousePos = detail::im(ev.pos);
            io.MouseDown[b] = ev.pressed;
            button_changed[b] = true;
            any_button = true;
            modifiers_ = ev.modifiers;
            set_modifiers(io, ev.modifiers);
            effect = {ev.pressed ? Effect::ButtonDown : Effect::ButtonUp, static_cast<int>(b), {}};
          } else if constexpr (std::is_same_v<E, event::PointerGone>) {
            io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
          } else if constexpr (std::is_same_v<E, event::Key>) {
            const int k = key_index(ev.key);
            const auto slot = static_cast<std::size_t>(k);
            const bool edit_key = acts_in_edits(ev.key, ev.modifiers);
            if (modifiers_clash(ev.modifiers) || (edit_key && ev.pressed && text_seen)) {
              stop = true;
              return;
            }
            modifiers_ = ev.modifiers;
            set_modifiers(io, ev.modifiers);
            if (ev.repeat) {
              effect = {Effect::KeyRepeat, k, {}};
              return;
            }
            if (key_changed[slot] && edit_key) {
              stop = true;
              return;
            }
            if (ev.pressed) {
              io.KeysDown[k] = true;
              std::erase(released_next, k);
              key_pressed = true;
              edit_key_pressed = edit_key_pressed || edit_key;
              move_key_pressed = move_key_pressed || moves_the_cursor(ev.key);
            } else if (key_changed[slot]) {
              released_next.push_back(k);  // pressed in this frame: the press is seen first
            } else {
              io.KeysDown[k] = false;
            }
            key_changed[slot] = true;
            effect = {ev.pressed ? Effect::KeyDown : Effect::KeyUp, k, {}};
          } else if constexpr (std::is_same_v<E, event::ModifiersChanged>) {
            if (modifiers_clash(ev.modifiers)) {
              stop = true;
              return;
            }
            modifiers_ = ev.modifiers;
            set_modifiers(io, ev.modifiers);
          } else if constexpr (std::is_same_v<E, event::Text>) {
            if (edit_key_pressed || impl_->clipboard_mods) {
              stop = true;
              return;
            }
            io.AddInputCharactersUTF8(ev.text.c_str());
            text_seen = true;
            effect = {Effect::Chars, 0, {}};
          } else if constexpr (std::is_same_v<E, event::Copy> || std::is_same_v<E, event::Cut> ||
                               std::is_same_v<E, event::Paste>) {
            const int k = clipboard_key(e);
            if (key_changed[static_cast<std::size_t>(k)] || io.KeysDown[k] || impl_->clipboard_mods || edit_key_pressed ||
                text_seen) {
              stop = true;
              return;
            }
            // The toolkit's text fields know the clipboard only as Ctrl and a letter.
            io.KeysDown[k] = true;
            key_changed[static_cast<std::size_t>(k)] = true;
            impl_->synthetic_keys.push_back(k);
            io.KeyCtrl = true;
            io.KeyShift = io.KeyAlt = io.KeySuper = false;
            impl_->clipboard_mods = true;
            if constexpr (std::is_same_v<E, event::Paste>) impl_->paste_text = ev.text;
            effect = {Effect::Clipboard, k, {}};
          } else if constexpr (std::is_same_v<E, event::Scroll>) {
            const Vec2 steps{ev.delta.x / points_per_wheel_step, ev.delta.y / points_per_wheel_step};
            io.MouseWheelH += steps.x;
            io.MouseWheel += steps.y;
            effect = {Effect::Wheel, 0, steps};
          } else if constexpr (std::is_same_v<E, event::WindowFocus>) {
            focused_ = ev.focused;
            io.AddFocusEvent(ev.focused);
          }
        },
        e);
    if (stop) break;
    events_.push_back(std::move(e));
    impl_->effects.push_back(effect);
  }
  for (int k : released_next) impl_->synthetic_keys.push_back(k);
  for (; i < incoming.size(); ++i) deferred_.push_back(std::move(incoming[i]));
}

void Context::apply_visuals() {
  const Style& s = style();
  const Visuals& v = s.visuals;
  ImGuiStyle& st = impl_->imgui->Style;
  const auto col = [](Color c) { return ImGui::ColorConvertU32ToFloat4(straight_color(c)); };
  const Color text = v.override_text_color.value_or(v.widgets.noninteractive.fg_stroke.color);
  st.Colors[ImGuiCol_Text] = col(text);
  st.Colors[ImGuiCol_TextDisabled] = col(v.weak_text_color.value_or(v.widgets.noninteractive.fg_stroke.color));
  st.Colors[ImGuiCol_WindowBg] = col(v.window_fill);
  st.Colors[ImGuiCol_ChildBg] = col(v.panel_fill);
  st.Colors[ImGuiCol_PopupBg] = col(v.window_fill);
  st.Colors[ImGuiCol_Border] = col(v.window_stroke.color);
  st.Colors[ImGuiCol_FrameBg] = col(v.extreme_bg_color);
  st.Colors[ImGuiCol_FrameBgHovered] = col(v.widgets.hovered.bg_fill);
  st.Colors[ImGuiCol_FrameBgActive] = col(v.widgets.active.bg_fill);
  st.Colors[ImGuiCol_Button] = col(v.widgets.inactive.weak_bg_fill);
  st.Colors[ImGuiCol_ButtonHovered] = col(v.widgets.hovered.weak_bg_fill);
  st.Colors[ImGuiCol_ButtonActive] = col(v.widgets.active.weak_bg_fill);
  st.Colors[ImGuiCol_Header] = col(v.selection.bg_fill);
  st.Colors[ImGuiCol_HeaderHovered] = col(v.widgets.hovered.bg_fill);
  st.Colors[ImGuiCol_HeaderActive] = col(v.widgets.active.bg_fill);
  st.Colors[ImGuiCol_Separator] = col(v.widgets.noninteractive.bg_stroke.color);
  st.Colors[ImGuiCol_CheckMark] = col(v.widgets.inactive.fg_stroke.color);
  st.Colors[ImGuiCol_SliderGrab] = col(v.widgets.inactive.fg_stroke.color);
  st.Colors[ImGuiCol_SliderGrabActive] = col(v.widgets.active.fg_stroke.color);
  st.Colors[ImGuiCol_TextSelectedBg] = col(v.selection.bg_fill);
  st.Colors[ImGuiCol_NavHighlight] = col(v.selection.stroke.color);
  st.Colors[ImGuiCol_ScrollbarBg] = col(v.extreme_bg_color);
  st.Colors[ImGuiCol_ScrollbarGrab] = col(v.widgets.inactive.bg_fill);
  st.Colors[ImGuiCol_ScrollbarGrabHovered] = col(v.widgets.hovered.bg_fill);
  st.Colors[ImGuiCol_ScrollbarGrabActive] = col(v.widgets.active.bg_fill);
  st.WindowRounding = v.window_corner_radius.nw;
  st.ChildRounding = v.window_corner_radius.nw;
  st.PopupRounding = v.menu_corner_radius.nw;
  st.FrameRounding = v.widgets.inactive.corner_radius.nw;
  st.GrabRounding = v.widgets.inactive.corner_radius.nw;
  st.WindowBorderSize = v.window_stroke.width;
  st.FrameBorderSize = v.widgets.inactive.bg_stroke.width;
  st.ItemSpacing = detail::im(s.spacing.item_spacing);
  st.FramePadding = detail::im(s.spacing.button_padding);
  st.ScrollbarSize = s.spacing.scroll.bar_width;
  st.IndentSpacing = s.spacing.indent;
}

void Context::begin_frame(RawInput input) {
  ImGui::SetCurrentContext(impl_->imgui);
  ImGuiIO& io = impl_->imgui->IO;
  ++pass_;
  memory_.next_frame();
  if (input.screen_rect) screen_rect_ = *input.screen_rect;
  if (input.pixels_per_point && *input.pixels_per_point > 0) pixels_per_point_ = *input.pixels_per_point;
  const double now = input.time.value_or(time_ + static_cast<double>(delta_time_));
  delta_time_ = impl_->last_time < 0 ? 1.0f / 60.0f : static_cast<float>(std::fmax(now - impl_->last_time, 1.0e-4));
  impl_->last_time = now;
  time_ = now;
  dropped_files_ = std::move(input.dropped_files);
  close_requested_ = input.close_requested;
  screenshot_ = std::move(input.screenshot);
  // Repaints, window commands and screenshots asked for since the last frame ended (by
  // the logic or the raw-input hook) belong to this frame's output.
  copied_text_.reset();
  impl_->clipboard_scratch.clear();
  cursor_ = CursorIcon::Default;
  responses_.clear();
  response_index_.clear();
  records_.clear();
  impl_->hits.clear();

  // The toolkit's windows of scroll areas go at the age the widgets' scratch state goes,
  // or with their owner.
  if (pass_ % Memory::sweep_every == 0 || !impl_->forgotten_windows.empty()) {
    detail::forget_scroll_windows(*impl_->imgui, static_cast<int>(Memory::unused_frames), impl_->window_owners,
                                  impl_->forgotten_windows);
    impl_->forgotten_windows.clear();
  }
  rebuild_fonts_if_needed();
  feed_toolkit(input);
  io.DisplaySize = {screen_rect_.width(), screen_rect_.height()};
  io.DisplayFramebufferScale = {pixels_per_point_, pixels_per_point_};
  io.DeltaTime = delta_time_;
  apply_visuals();
  ImGui::NewFrame();
  move_focus_by_keys();

  // The last frame's topmost widget under the pointer, in the layer that has it, wins
  // this frame.
  find_hovered_layer();
  impl_->top.reset();
  if (const auto p = pointer_pos()) {
    for (auto it = impl_->last_hits.rbegin(); it != impl_->last_hits.rend(); ++it) {
      if (it->layer == hover_layer_ && contains(it->rect, *p)) {
        impl_->top = it->id;
        break;
      }
    }
  }

  ImGui::SetNextWindowPos({screen_rect_.min.x, screen_rect_.min.y});
  ImGui::SetNextWindowSize(io.DisplaySize);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  ImGui::Begin("##zorl_root", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoNav |
                   ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoFocusOnAppearing);
  ImGui::PopStyleVar(2);
  impl_->root_window = ImGui::GetCurrentWindow();
  impl_->area_windows.clear();
  nodes_.clear();
  node_parents_.clear();
  node_index_.clear();
  access_parent_ = access_root();
  AccessNode& window = publish_node(access_root(), Role::Window, access_root());
  window.bounds = screen_rect_;
  impl_->backend_draws.clear();
  impl_->canvas = std::make_unique<DrawListCanvas>(ImGui::GetWindowDrawList(), fonts_.impl(), pixels_per_point_,
                                                   impl_->recording_on ? &impl_->recording : nullptr,
                                                   impl_->mesh_backend.get(), &impl_->backend_draws);
  impl_->root = std::make_unique<Region>(*this, WidgetId::named("zorl_root"), screen_rect_, Layout::down(),
                                         Painter(*impl_->canvas, screen_rect_));
  impl_->in_frame = true;
}

Region& Context::root() { return *impl_->root; }

void Context::make_current() { ImGui::SetCurrentContext(impl_->imgui); }

FrameOutput Context::end_frame() {
  impl_->root.reset();
  impl_->canvas->finish();
  ImGui::End();
  order_layers();
  ImGui::Render();
  impl_->in_frame = false;

  FrameOutput out;
  if (!impl_->clipboard_scratch.empty()) copied_text_ = impl_->clipboard_scratch;
  out.copied_text = std::move(copied_text_);
  out.cursor = cursor_ != CursorIcon::Default ? cursor_ : layer_cursor(ImGui::GetMouseCursor());
  out.viewport_commands = std::move(commands_);
  out.screenshot_requested = screenshot_requested_;
  out.memory_released = std::exchange(memory_released_, false);
  out.input_left = !deferred_.empty();
  // Input moves hover and layout by a frame, so a frame with input gets one more; and
  // what the input changed (a click's effect shown a frame late, a layout measured the
  // frame before) may take a few more, so frames follow until one looks like its
  // predecessor, a few at most. Then the window sleeps unless someone asked for a repaint.
  const std::uint64_t look = look_of(ImGui::GetDrawData());
  const bool looks_changed = look != impl_->last_look;
  impl_->last_look = look;
  if (out.input_left || !events_.empty()) {
    impl_->settling = 0;
    request_repaint();
  } else if (impl_->settling >= 0) {
    if (!looks_changed || impl_->settling >= settle_frames) {
      impl_->settling = -1;
    } else if (!(repaint_after_ <= settle_wait)) {
      // A frame someone asked for soon (a job's progress, an animation) settles it as well.
      ++impl_->settling;
      request_repaint();
    }
  }
  out.repaint_after = repaint_after_;
  repaint_after_ = std::numeric_limits<double>::infinity();
  commands_.clear();
  screenshot_requested_ = false;

  last_responses_ = std::move(responses_);
  last_response_index_ = std::move(response_index_);
  responses_.clear();
  response_index_.clear();
  impl_->last_hits = std::move(impl_->hits);
  impl_->hits.clear();
  // A payload lives while a button is down; the release's frame is the last to see it.
  if (payload_ && std::none_of(std::begin(impl_->imgui->IO.MouseDown), std::end(impl_->imgui->IO.MouseDown),
                               [](bool down) { return down; })) {
    payload_.reset();
  }
  // A widget that was not drawn cannot keep the focus.
  if (focus_ && std::none_of(records_.begin(), records_.end(), [&](const WidgetRecord& r) {
        return r.id == *focus_ && r.sense.focusable && r.enabled;
      })) {
    focus_.reset();
  }
  keep_tab_order();
  last_records_ = std::move(records_);
  records_.clear();

  AccessTree tree;
  tree.root = access_root();
  for (std::size_t i = 0; i < nodes_.size(); ++i) {
    if (nodes_[i].id == tree.root) continue;
    const auto parent = node_index_.find(node_parents_[i]);
    nodes_[parent == node_index_.end() ? 0 : parent->second].children.push_back(nodes_[i].id);
  }
  if (focus_ && node_index_.contains(*focus_)) tree.focus = focus_;
  tree.nodes = std::move(nodes_);
  nodes_.clear();
  last_tree_ = std::move(tree);
  for (const OutputHook& hook : hooks_) hook(out, last_tree_);
  return out;
}

void* Context::draw_data() const {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(impl_->imgui);
  ImDrawData* data = ImGui::GetDrawData();
  ImGui::SetCurrentContext(previous);
  return data != nullptr && data->Valid ? data : nullptr;
}

void Context::set_recording(bool on) { impl_->recording_on = on; }

std::vector<ClippedShape> Context::take_recorded() { return impl_->recording.take(); }

std::vector<InputEvent> Context::take(const std::function<bool(const InputEvent&)>& predicate) {
  std::vector<InputEvent> taken;
  ImGuiIO& io = impl_->imgui->IO;
  bool chars = false;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < events_.size(); ++i) {
    if (!predicate(events_[i])) {
      if (kept != i) {
        events_[kept] = std::move(events_[i]);
        impl_->effects[kept] = impl_->effects[i];
      }
      ++kept;
      continue;
    }
    const Effect& fx = impl_->effects[i];
    switch (fx.kind) {
      case Effect::KeyDown:
      case Effect::Clipboard:
        io.KeysDownDuration[fx.index] = taken_duration;
        if (fx.kind == Effect::Clipboard && fx.index == key_index(Key::V)) impl_->paste_text.clear();
        break;
      case Effect::KeyUp: io.KeysDownDurationPrev[fx.index] = -1.0f; break;
      case Effect::KeyRepeat: io.KeysDownDurationPrev[fx.index] = io.KeysDownDuration[fx.index]; break;
      case Effect::Chars: chars = true; break;
      case Effect::ButtonDown:
        io.MouseClicked[fx.index] = false;
        io.MouseDoubleClicked[fx.index] = false;
        io.MouseClickedCount[fx.index] = 0;
        io.MouseDownDuration[fx.index] = taken_duration;
        break;
      case Effect::ButtonUp: io.MouseReleased[fx.index] = false; break;
      case Effect::Wheel:
        io.MouseWheelH -= fx.wheel.x;
        io.MouseWheel -= fx.wheel.y;
        break;
      case Effect::None: break;
    }
    taken.push_back(std::move(events_[i]));
  }
  events_.resize(kept);
  impl_->effects.resize(kept);
  if (chars) {
    // The characters the toolkit reads are those of the text events nobody took.
    io.InputQueueCharacters.resize(0);
    for (const InputEvent& e : events_) {
      if (const auto* t = std::get_if<event::Text>(&e)) io.AddInputCharactersUTF8(t->text.c_str());
    }
  }
  return taken;
}

void Context::push(InputEvent e) {
  ImGuiIO& io = impl_->imgui->IO;
  Effect effect;
  std::visit(
      [&](auto& ev) {
        using E = std::decay_t<decltype(ev)>;
        if constexpr (std::is_same_v<E, event::Key>) {
          const int k = key_index(ev.key);
          if (ev.repeat) return;
          io.KeysDown[k] = ev.pressed;
          if (ev.pressed) io.KeysDownDuration[k] = 0.0f;
          effect = {ev.pressed ? Effect::KeyDown : Effect::KeyUp, k, {}};
        } else if constexpr (std::is_same_v<E, event::Text>) {
          io.AddInputCharactersUTF8(ev.text.c_str());
          effect = {Effect::Chars, 0, {}};
        } else if constexpr (std::is_same_v<E, event::PointerButton>) {
          const auto b = static_cast<int>(ev.button);
          io.MouseDown[b] = ev.pressed;
          (ev.pressed ? io.MouseClicked : io.MouseReleased)[b] = true;
          if (ev.pressed) io.MouseClickedPos[b] = detail::im(ev.pos);
          effect = {ev.pressed ? Effect::ButtonDown : Effect::ButtonUp, b, {}};
        } else if constexpr (std::is_same_v<E, event::Scroll>) {
          const Vec2 steps{ev.delta.x / points_per_wheel_step, ev.delta.y / points_per_wheel_step};
          io.MouseWheelH += steps.x;
          io.MouseWheel += steps.y;
          effect = {Effect::Wheel, 0, steps};
        }
      },
      e);
  events_.push_back(std::move(e));
  impl_->effects.push_back(effect);
}

AccessNode& Context::publish_node(WidgetId id, Role role, std::optional<WidgetId> parent) {
  if (!access_on_ && id != access_root()) {
    scratch_node_ = AccessNode{};
    return scratch_node_;
  }
  const auto [it, made] = node_index_.try_emplace(id, nodes_.size());
  if (made) {
    nodes_.push_back({});
    nodes_.back().id = id;
    node_parents_.push_back(parent.value_or(access_parent_));
  }
  AccessNode& node = nodes_[it->second];
  node.role = role;
  return node;
}

AccessNode* Context::access_node(WidgetId id) {
  const auto it = node_index_.find(id);
  return it == node_index_.end() ? nullptr : &nodes_[it->second];
}

InteractionRecord Context::last_interaction() const {
  InteractionRecord out;
  for (const Response& r : last_responses_) {
    if (r.hovered) out.hovered.push_back(r.id);
    if (r.contains_pointer) out.contains_pointer.push_back(r.id);
    if (r.clicked && !out.clicked) out.clicked = r.id;
    if (r.pressed > 0 && !out.pressed) {
      out.pressed = r.id;
      out.press_count = r.pressed;
    }
  }
  return out;
}

bool Context::large_meshes() const {
  return (impl_->imgui->IO.BackendFlags & ImGuiBackendFlags_RendererHasVtxOffset) != 0;
}

bool Context::text_editing() const {
  const ImGuiContext& g = *impl_->imgui;
  return g.ActiveId != 0 && g.InputTextState.ID == g.ActiveId;
}

bool Context::primary_released() const { return impl_->imgui->IO.MouseReleased[0]; }

bool Context::dragging_anything() const { return payload_ != nullptr || impl_->dragging; }

const Response* Context::response(WidgetId id) const {
  const auto it = response_index_.find(id);
  return it == response_index_.end() ? nullptr : &responses_[it->second];
}

const Response* Context::last_response(WidgetId id) const {
  const auto it = last_response_index_.find(id);
  return it == last_response_index_.end() ? nullptr : &last_responses_[it->second];
}

Response Context::interact(WidgetId id, const Rect& rect, const Rect& clip, Sense sense, bool enabled) {
  return interact_with(id, rect, clip, sense, enabled, std::nullopt);
}

Response Context::interact_edit(WidgetId id, const Rect& rect, const Rect& clip, bool enabled, std::uint32_t toolkit_id) {
  return interact_with(id, rect, clip, Sense::clicks(), enabled, toolkit_id);
}

void Context::update_response(const Response& response) {
  const auto it = response_index_.find(response.id);
  if (it != response_index_.end()) responses_[it->second] = response;
}

Response Context::interact_with(WidgetId id, const Rect& rect, const Rect& clip, Sense sense, bool enabled,
                                std::optional<std::uint32_t> edit) {
  ImGuiContext& g = *impl_->imgui;
  ImGuiIO& io = g.IO;
  ImGuiWindow* window = g.CurrentWindow;
  const ImGuiID tid = edit.value_or(id.folded());
  if (!edit) ImGui::ItemAdd(ImRect(detail::im(rect.min), detail::im(rect.max)), tid);

  Response r;
  r.id = id;
  r.rect = rect;
  r.sense = sense;
  r.enabled = enabled;
  const auto p = pointer_pos();
  const Rect hit = intersect(rect, clip);
  r.contains_pointer = p && contains(hit, *p);
  const bool blocked = !(layer_ == hover_layer_) || !layer_live(layer_);
  // A text edit that merely has the keyboard holds nothing under the pointer: a press
  // elsewhere is that widget's press, so the first click after typing is never lost.
  // While the pointer drags in the edit (a selection), nothing else hovers.
  const bool idle_edit = g.ActiveId != 0 && g.InputTextState.ID == g.ActiveId && (!io.MouseDown[0] || io.MouseClicked[0]);
  const bool other_active = g.ActiveId != 0 && g.ActiveId != tid && !idle_edit;
  const bool on_top = !sense.interactive() || !impl_->top || *impl_->top == id;
  r.hovered = r.contains_pointer && !blocked && !other_active && on_top;
  if (sense.interactive()) impl_->hits.push_back({id, hit, layer_});
  records_.push_back({id, hit, layer_, sense, enabled, rect});

  if (enabled && edit) {
    if (r.hovered && io.MouseClicked[0]) {
      focus_ = id;
      r.pressed = press_number(io);
    }
    r.held = r.hovered && io.MouseDown[0] && g.ActiveId == tid;
    if (r.hovered) {
      r.double_clicked = io.MouseDoubleClicked[0];
      r.clicked = io.MouseReleased[0] && io.MouseDragMaxDistanceSqr[0] < click_slop * click_slop;
      // The toolkit's edit leaves the secondary button alone: it opens the edit menu.
      r.secondary_clicked = io.MouseReleased[1] && io.MouseDragMaxDistanceSqr[1] < click_slop * click_slop &&
                            contains(hit, detail::from_im(io.MouseClickedPos[1]));
    }
  } else if (enabled && sense.interactive()) {
    if (r.hovered) ImGui::SetHoveredID(tid);
    if (r.hovered && io.MouseClicked[0]) {
      r.pressed = press_number(io);
      ImGui::SetActiveID(tid, window);
      impl_->dragging = false;
      if (sense.focusable) focus_ = id;
    }
    if (g.ActiveId == tid) {
      ImGui::KeepAliveID(tid);
      const bool moved_far = io.MouseDragMaxDistanceSqr[0] >= click_slop * click_slop;
      r.held = io.MouseDown[0];
      if (sense.drag && !impl_->dragging && moved_far) {
        impl_->dragging = true;
        r.drag_started = true;
      }
      r.dragged = impl_->dragging;
      if (r.dragged) r.drag_delta = detail::from_im(io.MouseDelta);
      if (io.MouseReleased[0] || !io.MouseDown[0]) {
        r.held = false;
        r.clicked = sense.click && !moved_far && r.contains_pointer;
        r.drag_stopped = impl_->dragging;
        r.dragged = impl_->dragging;
        impl_->dragging = false;
        ImGui::ClearActiveID();
      }
    }
    if (sense.click && r.hovered) {
      r.double_clicked = io.MouseDoubleClicked[0];
      r.secondary_clicked = io.MouseReleased[1] && io.MouseDragMaxDistanceSqr[1] < click_slop * click_slop &&
                            contains(hit, detail::from_im(io.MouseClickedPos[1]));
    }
  }
  if (enabled && sense.focusable && !layer_live(layer_) && focus_ == id) focus_.reset();
  r.has_focus = enabled && sense.focusable && has_focus(id);
  if (r.has_focus && sense.click && !edit) {
    // Space or Enter on the focused widget is its click; a held key's repeats are not.
    const auto keys = take([](const InputEvent& e) {
      const auto* k = std::get_if<event::Key>(&e);
      return k != nullptr && k->pressed && !k->repeat &&
             (k->key == Key::Space || k->key == Key::Enter || k->key == Key::KeypadEnter);
    });
    if (!keys.empty()) r.clicked = true;
  }
  // Requests of assistive technology reach the widget they name.
  for (const InputEvent& e : take([&](const InputEvent& e) {
         const auto* a = std::get_if<event::AccessRequest>(&e);
         return a != nullptr && a->target == id && enabled;
       })) {
    switch (std::get<event::AccessRequest>(e).action) {
      case AccessAction::Click: r.clicked = sense.click; break;
      case AccessAction::Focus:
        if (sense.focusable) focus_ = id;
        r.has_focus = sense.focusable && has_focus(id);
        break;
      case AccessAction::ScrollIntoView:
        ImGui::SetScrollFromPosY(window, centre_of(rect).y - window->Pos.y, 0.5f);
        request_repaint();
        break;
    }
  }
  AccessNode& node = publish_node(id, Role::Unknown);
  node.bounds = rect;
  node.disabled = !enabled;
  node.focusable = sense.focusable && enabled;
  node.clickable = sense.click && enabled;

  const Response* before = last_response(id);
  const bool had = before != nullptr && before->has_focus;
  r.gained_focus = r.has_focus && !had;
  r.lost_focus = had && !r.has_focus;
  response_index_.insert_or_assign(id, responses_.size());
  responses_.push_back(r);
  return r;
}

}  // namespace zorl::gui
