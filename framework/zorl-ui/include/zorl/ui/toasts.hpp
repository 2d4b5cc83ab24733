// Toasts: the application's transient messages as small framed cards stacked upwards
// from the bottom of a rectangle, on the foreground layer. The caller owns the messages
// (their lifetime, order and what a click does) and describes them afresh each frame;
// this layer remembers nothing of a toast but the toolkit's area memory. Dialog footers
// note their rectangles while drawn so that a toast is lifted clear of them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "zorl/gui/context.hpp"
#include "zorl/gui/geometry.hpp"
#include "zorl/ui/toolkit.hpp"

namespace zorl::ui::toast {

using gui::Rect;
using gui::Vec2;

enum class ToastKind : std::uint8_t { Info = 0, Error = 1, Busy = 2 };
// The button's look and its place in the row: smaller values stand further right.
enum class ToastButton : std::uint8_t { Primary = 0, Secondary = 1, Tertiary = 2 };

// One toast as drawn this frame; borrowed for the call.
struct Toast {
  std::optional<float> left;  // remaining life 1..0, drawn as the close button's ring
  std::string_view key;       // unique among one call's toasts; names the area and published names
  std::string_view text;
  std::vector<std::pair<std::string_view, ToastButton>> buttons;  // in the caller's order
  bool closable = false;
  ToastKind kind = ToastKind::Info;
};

struct ToastShown {
  std::optional<std::size_t> clicked;  // position in `buttons` of the button clicked this frame
  Rect rect = gui::nothing_rect();     // the whole card this frame
  bool closed = false;
};

// The footers noted this frame and the frame before, in temporary memory.
struct Footers {
  std::vector<Rect> now;
  std::vector<Rect> before;
  std::uint64_t frame = 0;

  static WidgetId key();
  // Moves the record to `frame`: one frame on keeps `now` as `before`, any other jump
  // forgets both.
  void roll(std::uint64_t to);
};

// The remaining fraction for a toast first shown at `shown_at`: 1 for anything not
// finite (a zero duration), else clamped to 0..1.
float countdown_left(double shown_at, double now, double duration);
// The ring's points around `centre` for `left`; empty when nothing is drawn.
std::vector<Vec2> countdown_arc(Vec2 centre, float radius, std::optional<float> left);

void note_footer(gui::Context& ctx, const Rect& rect);
// This frame's footers so far, then the frame before's.
std::vector<Rect> footers(gui::Context& ctx, std::uint64_t frame);
// The highest top among the footers touching `rect` grown by `margin`; NaN tops skipped.
std::optional<float> off_footers(const Rect& rect, std::span<const Rect> footers, float margin);

// Draws every toast and answers one result per toast, in the order given.
std::vector<ToastShown> show_toasts(gui::Context& ctx, const Rect& area, bool centred, std::span<const Toast> toasts);
// The card's content; its `rect` stays empty.
ToastShown body(Region& ui, const Toast& toast);
bool close_button(Region& ui, const Rect& rect, const Toast& toast);

}  // namespace zorl::ui::toast
