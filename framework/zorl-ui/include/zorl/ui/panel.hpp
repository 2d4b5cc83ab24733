// The framework's one modal dialog window, its header band and scrolling sheet body,
// and the focus bookkeeping every modal shares: which widget held the keyboard focus
// when a window appeared, and the pending return of that focus once it goes away.
// Everything here is drawn anew every frame by its owner; a window keeps no open or
// closed state of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>

#include "zorl/gui/context.hpp"
#include "zorl/gui/scroll.hpp"
#include "zorl/ui/footer.hpp"
#include "zorl/ui/toolkit.hpp"

namespace zorl::ui::panel {

using gui::Vec2;

// ---- placement ----

// Centred horizontally, its top `offset` below the screen's top; without one, just
// under the application bar (or a fixed gap below the top when no bar was drawn).
struct Top {
  std::optional<float> offset;
  friend bool operator==(const Top&, const Top&) = default;
};
// Centred on the screen, lifted a little so it sits where the eye looks first.
struct Centre {
  friend bool operator==(const Centre&, const Centre&) = default;
};
enum class Align : std::uint8_t { Start, Centre, End };
// The panel's point at `horizontal`/`vertical` on the screen's same point, moved by `offset`.
struct Anchored {
  Align horizontal = Align::Centre;
  Align vertical = Align::Centre;
  Vec2 offset;
  friend bool operator==(const Anchored&, const Anchored&) = default;
};
// The variant's index is the placement's tag: 0 Top, 1 Centre, 2 Anchored.
using Placement = std::variant<Top, Centre, Anchored>;

// ---- the window ----

// One frame's result of a window.
struct WindowResponse {
  // Where the window was drawn; none only when a floating form was not shown at all.
  std::optional<gui::Rect> rect;
  bool close = false;  // the window asks its owner to close it
  Action action = Action::None;
  friend bool operator==(const WindowResponse&, const WindowResponse&) = default;
};

using WindowContent = std::function<WindowResponse(Region&)>;

// A modal dialog window, built anew each frame; its texts are borrowed for the frame.
struct Window {
  WidgetId id;  // keys the modal layer, the content's surface and the focus records
  std::string_view icon;
  std::string_view title;
  std::string_view ok;
  std::string_view cancel;
  float width = 0;  // the panel's outer width asked for, in points
  Placement placement = Top{};
  bool modal = true;            // false: a floating form, no backdrop
  bool wordless_cancel = true;  // false with an empty `cancel`: a Cancel from the content is dropped
  bool dismissable = true;      // the backdrop click and Escape close the window

  // The defaults: the UI texts "ui.ok" and "ui.cancel", 1.5 cards wide, under the bar.
  static Window make(WidgetId id, std::string_view icon, std::string_view title);
  // `n` cards wide (at most 16) when n is positive and finite; unchanged otherwise.
  Window cards(float n) const;

  // The window with the dialog content style (form look, spaced 4 by 5, then no vertical
  // spacing, text cut to one line) around `content`. What every owner calls.
  WindowResponse show_custom(gui::Context& ctx, const WindowContent& content) const;
  // Draws the window this frame: backdrop, panel, `content` on the window's surface.
  // The content's `close` and `action` pass through; its `rect` is ignored.
  WindowResponse surface(gui::Context& ctx, const WindowContent& content) const;
};

namespace window_detail {
// The width left for the content: min(width, screen width) less the frame's horizontal
// margins and strokes, never below 0; a screen width that is not finite or negative is 0.
float content_width(float width, float screen_width, float frame_horizontal);
// The top offset of a Top placement with no offset of its own.
float default_top(const std::optional<gui::Rect>& bar, float below_bar, float without_bar);
// The backdrop: each premultiplied channel c of `dark` as c × 0.35 + 0.5, clamped, cut.
gui::Color backdrop_colour(gui::Color dark);
}  // namespace window_detail

// ---- the header band and the sheet body ----

// The band across the top of a sheet: icon, title, an optional collapse button and an
// optional close button. Its widgets live in a scope salted with the title, so two
// bands with different titles never share ids. True when the close button was clicked.
// `collapsed`, when given, is the caller's flag that the collapse button toggles.
bool header_band(Region& ui, std::string_view icon, std::string_view title, bool* collapsed, bool closable);
// The band with no collapse button.
bool sheet_header(Region& ui, std::string_view icon, std::string_view title, bool closable);
// The band itself, drawn in `ui` as it is.
bool header_band_in(Region& ui, std::string_view icon, std::string_view title, bool* collapsed, bool closable);

namespace sheet_detail {
gui::ScrollOutput sheet_body_with(Region& ui, const std::function<void(Region&)>& body);
// The body's height limit on a screen `screen_height` tall.
float body_limit(float screen_height);
}  // namespace sheet_detail

// The sheet's framed, scrolling body: as tall as its content up to the height the
// screen leaves beside header, footer and margins (never below one row), scrolling beyond.
template <class F>
gui::ScrollOutput sheet_body(Region& ui, F&& body) {
  return sheet_detail::sheet_body_with(ui, [&](Region& inner) { body(inner); });
}

// The top offset of a sheet: just under the application bar, or a fixed gap below the
// top of the screen when no bar was drawn.
float sheet_top(const gui::Context& ctx);
// The faint hover wash of a panel header.
void panel_header_hover(const gui::Painter& painter, const gui::Rect& rect);

// ---- focus ----

namespace focus {

// What a window noted of the focus as it appeared, and the last frame it was shown.
struct Shown {
  std::optional<WidgetId> focus;
  std::uint64_t frame = 0;
  friend bool operator==(const Shown&, const Shown&) = default;
};

// The return of the focus to `focus` after `window` went away; due before `frame`.
struct Pending {
  WidgetId window;
  WidgetId focus;
  std::uint64_t frame = 0;
  friend bool operator==(const Pending&, const Pending&) = default;
};

// ("zorl_window_focus", window): where the window's Shown record is kept.
WidgetId shown_key(WidgetId window);
// "zorl_window_focus_pending": the one Pending record of the application.
WidgetId pending_key();
// Notes the window as shown this frame; true when it was not shown the frame before.
bool note_shown(gui::Context& ctx, WidgetId window);
// Notes that the window went away, leaving a pending return of the focus it found.
// The focus goes back at the end of the next frame when the window stays away and the
// widget is drawn in that frame.
void give_back(gui::Context& ctx, WidgetId window);

}  // namespace focus

}  // namespace zorl::ui::panel
