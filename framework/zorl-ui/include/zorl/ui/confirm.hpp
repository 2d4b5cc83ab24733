// The framework's modal question: a small panel at the top of the screen over a dimmed
// backdrop with a toned disc, a title, the caller's explanation, an optional line of
// technical detail and the OK/Cancel footer with an optional third answer at its left.
// Immediate-mode: the owner shows the same question every frame until it answers.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "zorl/gui/context.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/footer.hpp"
#include "zorl/ui/toolkit.hpp"

namespace zorl::ui::confirm {

using panel::Action;

enum class ConfirmTone : std::uint8_t { Warning = 0, Danger = 1, Primary = 2 };

// The disc's fill and the icon's colour of a tone.
struct ToneColours {
  gui::Color disc;
  gui::Color icon;
  friend bool operator==(const ToneColours&, const ToneColours&) = default;
};
ToneColours tone_colours(const theme::Tokens& tokens, ConfirmTone tone);

// Each premultiplied channel c as c × fraction + 0.5, clamped to 0..255 and truncated:
// the colour at that opacity.
gui::Color faded(gui::Color colour, float fraction);

// One frame's answer. (false, None) means the question is still open.
struct Answer {
  bool dismissed = false;  // closed without an answer: the close button, the backdrop or Escape
  Action action = Action::None;
  friend bool operator==(const Answer&, const Answer&) = default;
};

// A question as built for one frame; the texts are the caller's, borrowed for it.
struct Confirm {
  std::optional<float> top;  // the panel's distance from the screen's top; none: below the app bar
  WidgetId id;               // the modal layer, the content's surface and the focus records
  std::string_view icon;
  std::string_view title;
  std::string_view ok;       // empty: no OK button
  std::string_view cancel;   // empty: no Cancel button
  std::optional<std::string_view> third;   // answers Apply; none: no third button
  std::optional<std::string_view> detail;  // one line in a framed box under the body
  ConfirmTone tone = ConfirmTone::Primary;
  std::optional<Action> enter;  // what Enter answers; none: Ok

  // The question with "OK" and "Cancel" and everything else at its default.
  static Confirm make(WidgetId id, std::string_view icon, std::string_view title);

  // Draws the question for this frame, `body` between the title row and the detail box.
  // Unarmed, OK is disabled and Enter answers nothing; every other way out still works.
  Answer show(gui::Context& ctx, bool armed, const std::function<void(Region&)>& body) const;
};

// ---- the pieces, over plain inputs ----

// What the frame answers once the footer has: Enter (taken before anything was drawn)
// overrides every answer but Cancel while armed.
Action with_enter(Action footer, bool enter_taken, bool armed, std::optional<Action> enter);

}  // namespace zorl::ui::confirm
