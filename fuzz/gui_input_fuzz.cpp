// Fuzz target of what a person types, pastes and presses into the toolkit layer's text
// edit and drag value on the headless host, and of the plain number reader. A crash,
// hang or sanitizer report is a finding, and so are a text that is no longer UTF-8, a
// character beyond U+FFFF that got in, a text longer than its limit, and a number
// outside the drag value's range or not finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "check.hpp"
#include "zorl/core/utf8.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/gui/number.hpp"
#include "zorl/gui/text_edit.hpp"

namespace gui = zorl::gui;
namespace utf8 = zorl::core::utf8;

namespace {

constexpr gui::Key keys[] = {gui::Key::Left,      gui::Key::Right, gui::Key::Up,     gui::Key::Down, gui::Key::Home,
                             gui::Key::End,       gui::Key::Backspace, gui::Key::Delete, gui::Key::Enter, gui::Key::Tab,
                             gui::Key::Escape,    gui::Key::A,     gui::Key::Z,      gui::Key::Y,    gui::Key::Space};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  if (const auto v = gui::read_plain_number(all)) check(std::isfinite(*v));

  // The first byte picks the settings; the rest is a script of events, one frame each.
  const std::uint8_t mode = data[0];
  std::string text = (mode & 1) != 0 ? "é12" : "";
  double value = 5;
  gui::TextEdit edit;
  edit.id = gui::WidgetId::named("edit");
  edit.rows = (mode & 2) != 0 ? 3 : 1;
  edit.char_limit = (mode & 4) != 0 ? std::optional<std::size_t>(6) : std::nullopt;
  edit.select_all_on_focus = (mode & 8) != 0;
  gui::DragValue drag;
  drag.id = gui::WidgetId::named("drag");
  drag.min = -10;
  drag.max = 10;
  drag.speed = 0.25;

  gui::FrameDriver d;
  const auto ui = [&](gui::Region& root) {
    (void)gui::text_edit(root, text, edit);
    (void)gui::drag_value(root, value, drag);
  };
  d.frame(ui);
  std::size_t i = 1;
  int frames = 0;
  while (i < size && frames < 200) {
    const std::uint8_t op = data[i++];
    const std::size_t len = i < size ? std::min<std::size_t>(data[i++] % 16, size - i) : 0;
    const std::string chunk(reinterpret_cast<const char*>(data + i), len);
    switch (op % 6) {
      case 0:
        if (utf8::valid(chunk)) d.text(chunk);
        i += len;
        break;
      case 1:
        if (utf8::valid(chunk)) d.paste(chunk);
        i += len;
        break;
      case 2: {
        const gui::Key k = keys[static_cast<std::size_t>(op / 6) % std::size(keys)];
        d.key(k, true, gui::Modifiers{.ctrl = (op & 0x40) != 0, .shift = (op & 0x80) != 0});
        d.frame(ui);
        d.key(k, false);
        break;
      }
      case 3: d.move_to({static_cast<float>(op), static_cast<float>(len * 3)}); break;
      case 4: d.press(); break;
      default: d.release(); break;
    }
    d.frame(ui);
    ++frames;
    check(utf8::valid(text));
    check(gui::editable_in_toolkit(text));
    if (edit.char_limit) check(utf8::count(text) <= *edit.char_limit);
    check(std::isfinite(value) && value >= -10 && value <= 10);
  }
  return 0;
}
