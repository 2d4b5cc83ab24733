#include "app/shell/keys.hpp"

#include <variant>

#include "app/shell/gui_host.hpp"

namespace tavelo::app::shell {

namespace gui = zorl::gui;

// The toolkit's labels do not offer text selection, so a copy always belongs to the design.
bool GuiHost::label_text_selected() const { return false; }

std::size_t GuiHost::take_plain_enter() {
  const std::vector<gui::InputEvent> taken = ctx_->take([](const gui::InputEvent& e) {
    const auto* key = std::get_if<gui::event::Key>(&e);
    return key != nullptr && key->pressed && key->key == gui::Key::Enter && !key->modifiers.any();
  });
  // The state reads the events through this port: it must no longer see them either.
  if (!taken.empty()) refresh();
  return taken.size();
}

}  // namespace tavelo::app::shell
