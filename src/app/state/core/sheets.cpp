/*
 * Decides sheet layout, closing, the Return key and keyboard focus from plain values, leaving the
 * drawing to the caller. Key events are first reduced to yes-or-no answers, which the caller
 * passes on: the Escape answer into the closing rule, a pending Return into the primary button
 * rule. Most functions keep no state; the two focus functions at the end change fields of the App,
 * and the primary button rule changes the caller's flag.
 */
#include "app/state/core/sheets.hpp"

#include <algorithm>
#include <cmath>
#include <variant>

#include "app/state/core/app.hpp"

namespace tavelo::app {
namespace sheets {

namespace {
namespace sheets_detail {

// Events of other types give a null pointer and are skipped, as are key releases. With
// `need_no_modifier` false, Shift+Escape counts like Escape.
bool plain_press(std::span<const input::Event> events, std::string_view key, bool need_no_modifier) {
  return std::any_of(events.begin(), events.end(), [&](const input::Event& e) {
    const auto* k = std::get_if<input::Key>(&e);
    return k != nullptr && k->pressed && k->key == key && (!need_no_modifier || k->modifiers == 0);
  });
}

}  // namespace sheets_detail
}  // namespace

std::optional<SheetKind> kind_of(std::uint8_t byte) {
  // The cast would accept any byte, so this test is what keeps non-kinds out. Byte 0 passes and
  // gives `None`, not an empty optional.
  if (byte == 15 || byte > 24) return std::nullopt;
  return static_cast<SheetKind>(byte);
}

float width_factor(SheetKind kind, bool artwork) {
  switch (kind) {
    case SheetKind::Export:
    case SheetKind::Threads:
    case SheetKind::Tutorials: return 3.25f;
    // With a card width of 200, this is 650 points with artwork and 450 without.
    case SheetKind::AutoDigitize: return artwork ? 3.25f : 2.25f;
    case SheetKind::Library:
    case SheetKind::Patch:
    case SheetKind::Limits: return 2.75f;
    case SheetKind::Personalize:
    case SheetKind::Recover:
    case SheetKind::Setup:
    case SheetKind::ImportSvg:
    case SheetKind::Updates:
    case SheetKind::ImportFiles: return 2.25f;
    default: return 1.75f;
  }
}

float width(SheetKind kind, bool artwork, float card_width) { return width_factor(kind, artwork) * card_width; }

float top_edge(const Rect& title_rect) {
  // A NaN height counts as no panel.
  return !title_rect.is_empty() && title_rect.height() > 0 ? title_rect.max_y + 6.0f : 16.0f;
}

std::string_view dialog_icon(SheetKind kind) {
  switch (kind) {
    case SheetKind::AutoDigitize: return "magic_wand";
    case SheetKind::Export: return "export";
    case SheetKind::Threads: return "needle";
    case SheetKind::Library: return "stack";
    case SheetKind::Personalize: return "users";
    case SheetKind::Patch: return "seal";
    case SheetKind::Offset: return "shapes";
    case SheetKind::Optimize: return "branch";
    case SheetKind::Recover: return "warning";
    case SheetKind::Setup: return "tavelo";
    case SheetKind::Tutorials: return "flag";
    case SheetKind::ImportSvg: return "image";
    case SheetKind::Limits: return "info";
    case SheetKind::Updates: return "prefs_updates";
    case SheetKind::Simplify: return "nodes";
    case SheetKind::UpgradeCurves: return "sparkle";
    case SheetKind::ImportFiles: return "folder_open";
    case SheetKind::MoveBy: return "crosshair";
    case SheetKind::Spacing: return "align_center_horizontal";
    case SheetKind::Guide: return "ruler";
    case SheetKind::Array: return "grid";
    case SheetKind::Preferences: return "settings";
    default: return "";
  }
}

bool in_sheet_window(SheetKind kind) {
  // `None` needs its own test because `kind_of` accepts byte 0.
  return kind != SheetKind::None && kind != SheetKind::ConfirmDiscard && kind != SheetKind::Preferences &&
         kind_of(static_cast<std::uint8_t>(kind)).has_value();
}

bool return_counts(std::span<const input::Event> events, std::optional<WidgetId> focused) {
  return !focused && sheets_detail::plain_press(events, "Enter", true);
}

bool escape_pressed(std::span<const input::Event> events) { return sheets_detail::plain_press(events, "Escape", false); }

bool closes(SheetKind drawn, SheetKind now, bool escape, bool close_asked, bool opened_this_frame) {
  // Comparing `now` with `drawn` keeps an Escape meant for one sheet from closing another that
  // replaced it during drawing.
  return (escape || close_asked) && now == drawn && drawn != SheetKind::Recover && !opened_this_frame &&
         in_sheet_window(drawn);
}

bool take_primary(bool& enter_pending, bool enabled, bool clicked) {
  if (clicked) return true;
  // A disabled button leaves the Return pending for the next one drawn.
  if (!enabled || !enter_pending) return false;
  enter_pending = false;
  return true;
}

// Takes the larger excess, not the sum: width 300, content beyond 12 and used width 320 give 20.
float overflow(float width, float content_beyond, float used_width) {
  // fmax drops a NaN measure rather than letting it through.
  return std::fmax(std::fmax(content_beyond, used_width - width), 0.0f);
}

void focus_return_step(App& app, Host& host) {
  if (!app.focus_return) return;
  // Counted down saturating: a count of 0 or 1 is due now, so it never wraps round.
  if (app.focus_return_frames > 1) {
    // From a count of 2, this call leaves 1 and the next one gives the focus.
    --app.focus_return_frames;
    return;
  }
  host.set_focus(*app.focus_return);
  // Clearing the target makes later calls return at once, so focus is not forced again.
  app.focus_return.reset();
  app.focus_return_frames = 0;
}

// Reads and clears the flag in one step, so a second call gets false until it is set again.
bool take_autofocus(App& app) { return std::exchange(app.autofocus_pending, false); }

}  // namespace sheets
}  // namespace tavelo::app
