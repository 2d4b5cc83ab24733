// The framework's one modal dialog window, its header band and scrolling sheet body,
// and the focus bookkeeping every modal shares: which widget held the keyboard focus
// when a window appeared, and the pending return of that focus once it goes away.
#pragma once

#include <cstdint>
#include <optional>

#include "zorl/gui/context.hpp"
#include "zorl/ui/toolkit.hpp"

namespace zorl::ui::panel {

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
void give_back(gui::Context& ctx, WidgetId window);

}  // namespace focus

}  // namespace zorl::ui::panel
