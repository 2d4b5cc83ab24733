#include "zorl/gui/text_edit.hpp"

#include <algorithm>
#include <cmath>

#include "toolkit.hpp"
#include "zorl/core/utf8.hpp"

namespace zorl::gui {

namespace {

struct Budget {
  std::string* text = nullptr;
  // Characters that may still come in this frame.
  std::size_t left = std::numeric_limits<std::size_t>::max();
};

int edit_callback(ImGuiInputTextCallbackData* data) {
  auto* budget = static_cast<Budget*>(data->UserData);
  if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
    budget->text->resize(static_cast<std::size_t>(data->BufTextLen));
    data->Buf = budget->text->data();
  } else if (data->EventFlag == ImGuiInputTextFlags_CallbackCharFilter) {
    if (budget->left == 0) return 1;
    if (budget->left != std::numeric_limits<std::size_t>::max()) --budget->left;
  }
  return 0;
}

bool has_wide(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    if (core::utf8::next(text, pos) > 0xffff) return true;
  }
  return false;
}

// The edit's ids: ours, and the toolkit's for its edit under ours.
ImGuiID toolkit_edit_id(WidgetId id) {
  ImGui::PushOverrideID(id.folded());
  const ImGuiID tid = ImGui::GetID("##zorl_edit");
  ImGui::PopID();
  return tid;
}

WidgetId pending_key(WidgetId id) { return id.with("zorl_text_selection"); }

}  // namespace

bool editable_in_toolkit(std::string_view text) { return !has_wide(text); }

namespace {

ImGuiInputTextState* editing_state(Context& ctx, WidgetId id) {
  ImGuiContext& g = *ctx.impl().imgui;
  const ImGuiID etid = ImHashStr("##zorl_edit", 0, id.folded());
  if (g.ActiveId != etid || g.InputTextState.ID != etid) return nullptr;
  return &g.InputTextState;
}

// The edit's cursor and the other end of its selection. The editor marks "nothing
// selected" by equal ends, which it leaves where they were (typing moves only the
// cursor), so equal ends mean the anchor is the cursor.
TextSelection selection_of(const ImGuiInputTextState& state) {
  const int c = state.Stb.cursor;
  const int start = state.Stb.select_start, end = state.Stb.select_end;
  const int a = start == end ? c : start == c ? end : start;
  return TextSelection{static_cast<std::size_t>(std::max(c, 0)), static_cast<std::size_t>(std::max(a, 0))};
}

}  // namespace

std::optional<TextSelection> edit_selection(Context& ctx, WidgetId id) {
  const ImGuiInputTextState* state = editing_state(ctx, id);
  if (state == nullptr) return std::nullopt;
  return selection_of(*state);
}

void set_edit_selection(Context& ctx, WidgetId id, TextSelection selection) {
  ImGuiInputTextState* state = editing_state(ctx, id);
  if (state == nullptr) {
    ctx.memory().temp<std::optional<TextSelection>>(pending_key(id)) = selection;
    return;
  }
  const auto len = static_cast<std::size_t>(std::max(state->CurLenW, 0));
  const int c = static_cast<int>(std::min(selection.cursor, len));
  const int a = static_cast<int>(std::min(selection.anchor, len));
  state->Stb.cursor = c;
  state->Stb.select_start = a;
  state->Stb.select_end = c;
  state->Stb.has_preferred_x = 0;
  state->CursorFollow = true;
}

TextEditOutput text_edit(Region& region, std::string& text, const TextEdit& edit) {
  Context& ctx = region.ctx();
  ImGuiContext& g = *ctx.impl().imgui;
  const Style& style = region.style();
  const Visuals& v = style.visuals;
  const FontId font = edit.font.value_or(style.font(TextStyle::Body));
  const float font_size = std::max(font.size, 1.0f);
  const TextMargins& m = edit.margins;
  const bool multiline = edit.rows > 1;
  const float rows_height = font_size * static_cast<float>(multiline ? edit.rows : 1);
  const float width = std::max(edit.width.value_or(style.spacing.text_edit_width), 0.0f);
  const float height = std::max({edit.min_height, rows_height + m.top + m.bottom, 0.0f});

  TextEditOutput out;
  out.read_only = has_wide(text);
  const WidgetId wid = edit.id.value_or(region.next_auto_id());
  const Rect rect = region.place({width, height});
  const Rect clip = region.clip_rect();
  const ImGuiID etid = toolkit_edit_id(wid);

  // The layer's focus rules the toolkit's: an edit the layer took the focus from stops
  // before it can see this frame's keys.
  const bool was_active = g.ActiveId == etid;
  if (was_active && !(ctx.focused_id() == wid)) ImGui::ClearActiveID();
  // While the toolkit edits, it holds the text itself and writes it back every frame: a
  // text the caller changed since the last frame is loaded into it again.
  const WidgetId seen_key = wid.with("zorl_text_seen");
  const std::string* seen = ctx.memory().find_temp<std::string>(seen_key);
  const bool reload = g.ActiveId == etid && seen != nullptr && *seen != text;
  if (reload) ImGui::ClearActiveID();

  Response r = region.interact_edit(wid, rect, etid);
  const Rect inner{{rect.min.x + m.left, rect.min.y + m.top}, {rect.max.x - m.right, rect.max.y - m.bottom}};

  // Input the edit must refuse: characters it would damage, and anything at all while
  // the text is read-only.
  if (r.has_focus) {
    (void)ctx.take([&](const InputEvent& e) {
      if (const auto* t = std::get_if<event::Text>(&e)) return out.read_only || has_wide(t->text);
      if (const auto* p = std::get_if<event::Paste>(&e)) return out.read_only || has_wide(p->text);
      return false;
    });
  }

  if (edit.frame) {
    const WidgetVisuals& wv = !region.enabled() ? v.widgets.noninteractive : r.hovered ? v.widgets.hovered : v.widgets.inactive;
    const Stroke stroke = r.has_focus ? v.selection.stroke : wv.bg_stroke;
    region.painter().rect_filled(rect, wv.corner_radius, edit.fill.value_or(v.extreme_bg_color));
    region.painter().rect_stroke(rect, wv.corner_radius, stroke, StrokeKind::Inside);
  }
  (void)region.painter().mark();  // what the painter holds back goes first

  // The toolkit's edit starts when the layer gave it the focus (by a press, Tab or
  // code). A press inside the text is the toolkit's own start, which puts the cursor
  // where it was made; any other start comes as an activation request.
  const auto p = ctx.pointer_pos();
  const bool press_in_text = r.hovered && g.IO.MouseClicked[0] && p && contains(inner, *p);
  const bool start = r.has_focus && g.ActiveId != etid;
  // ImGui keeps the cursor of the last edit of the same widget when asked to preserve its
  // state; a field that selects all on focus must not ask, or only its first edit would.
  if (start && !press_in_text) {
    g.NavActivateInputId = etid;
    g.NavActivateFlags = ImGuiActivateFlags_PreferInput;
    if (!edit.select_all_on_focus) g.NavActivateFlags |= ImGuiActivateFlags_TryToPreserveState;
  }

  detail::FoundFont found = ctx.fonts().impl().find(font.family, font_size * ctx.pixels_per_point());
  ImFont* im_font = found.font != nullptr ? found.font : ImGui::GetFont();
  const float kept_scale = im_font->Scale;
  im_font->Scale = font_size / im_font->FontSize;
  ImGui::PushFont(im_font);
  const float pad_y = multiline ? 0.0f : std::max((inner.height() - font_size) * 0.5f, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, {0, pad_y});
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0);
  ImGui::PushStyleColor(ImGuiCol_FrameBg, IM_COL32(0, 0, 0, 0));
  const Color ink = edit.text_color.value_or(v.override_text_color.value_or(v.widgets.inactive.fg_stroke.color));
  const Color weak = edit.hint_color.value_or(v.weak_text_color.value_or(v.widgets.noninteractive.fg_stroke.color));
  ImGui::PushStyleColor(ImGuiCol_Text, detail::im_color(ink));
  ImGui::PushStyleColor(ImGuiCol_TextDisabled, detail::im_color(weak));
  ImGui::PushStyleColor(ImGuiCol_TextSelectedBg, detail::im_color(v.selection.bg_fill));
  ImGui::PushItemFlag(ImGuiItemFlags_NoTabStop, true);
  if (!region.enabled()) ImGui::PushItemFlag(ImGuiItemFlags_Disabled, true);
  ImGui::PushClipRect(detail::im(clip.min), detail::im(clip.max), true);

  Budget budget{&text};
  ImGuiInputTextFlags flags = ImGuiInputTextFlags_CallbackResize;
  if (edit.char_limit) {
    flags |= ImGuiInputTextFlags_CallbackCharFilter;
    std::size_t have = core::utf8::count(text);
    const ImGuiInputTextState& st = g.InputTextState;
    if (st.ID == etid && g.ActiveId == etid) {
      // Typing over a selection replaces it.
      have = static_cast<std::size_t>(st.CurLenW) -
             static_cast<std::size_t>(std::abs(st.Stb.select_end - st.Stb.select_start));
    }
    budget.left = *edit.char_limit > have ? *edit.char_limit - have : 0;
  }
  if (multiline) flags |= ImGuiInputTextFlags_Multiline;
  if (out.read_only || !region.enabled()) flags |= ImGuiInputTextFlags_ReadOnly;
  ImGui::PushOverrideID(wid.folded());
  ImGui::SetCursorScreenPos(detail::im(inner.min));
  const std::string before = text;
  const bool changed = ImGui::InputTextEx("##zorl_edit", edit.hint.empty() ? nullptr : edit.hint.c_str(), text.data(),
                                          static_cast<int>(text.capacity()) + 1,
                                          {std::max(inner.width(), 1.0f), std::max(inner.height(), 1.0f)}, flags,
                                          edit_callback, &budget);
  ImGui::PopID();
  if (g.NavActivateInputId == etid) g.NavActivateInputId = 0;

  ImGui::PopClipRect();
  if (!region.enabled()) ImGui::PopItemFlag();
  ImGui::PopItemFlag();
  ImGui::PopStyleColor(4);
  ImGui::PopStyleVar(2);
  ImGui::PopFont();
  im_font->Scale = kept_scale;

  const bool active = g.ActiveId == etid;
  ImGuiInputTextState* state = g.InputTextState.ID == etid ? &g.InputTextState : nullptr;
  auto& pending = ctx.memory().temp<std::optional<TextSelection>>(pending_key(wid));
  if (edit.set_selection) pending = edit.set_selection;
  if (active && state != nullptr) {
    const int len = state->CurLenW;
    const auto place = [&](const TextSelection& s) {
      const int c = static_cast<int>(std::min<std::size_t>(s.cursor, static_cast<std::size_t>(len)));
      const int a = static_cast<int>(std::min<std::size_t>(s.anchor, static_cast<std::size_t>(len)));
      state->Stb.cursor = c;
      state->Stb.select_start = a;
      state->Stb.select_end = c;
      state->Stb.has_preferred_x = 0;
      state->CursorFollow = true;
    };
    if (pending) {
      place(*pending);
      pending.reset();
    } else if (reload || (start && !press_in_text && !edit.select_all_on_focus)) {
      place({static_cast<std::size_t>(len), static_cast<std::size_t>(len)});
    }
    out.selection = selection_of(*state);
  }
  // The toolkit ended the edit itself (Enter on a single row, a press elsewhere): the
  // layer's focus goes with it.
  if (was_active && !active && !start && ctx.focused_id() == wid) {
    ctx.surrender_focus(wid);
    const Response* last = ctx.last_response(wid);
    r.has_focus = false;
    r.gained_focus = false;
    r.lost_focus = last != nullptr && last->has_focus;
  }

  if (active) {
    ctx.memory().temp<std::string>(seen_key) = text;
  } else if (seen != nullptr) {
    ctx.memory().remove_temp(seen_key);
  }
  out.changed = changed && text != before;
  if (out.changed) r.mark_changed();
  if (r.lost_focus) {
    out.submitted = std::any_of(ctx.events().begin(), ctx.events().end(), [](const InputEvent& e) {
      return detail::is_press(e, Key::Enter) || detail::is_press(e, Key::KeypadEnter);
    });
  }
  ctx.update_response(r);
  AccessNode& node = ctx.publish_node(wid, multiline ? Role::MultilineTextInput : Role::TextInput);
  node.value = text;
  out.response = r;
  return out;
}

}  // namespace zorl::gui
