#include "app/shell/keys.hpp"

#include <algorithm>
#include <type_traits>
#include <variant>

namespace tavelo::app::shell::commands {

namespace keys = zorl::commands::keys;

std::optional<keys::Chord> chord_of(std::string_view key, std::uint8_t modifiers) {
  keys::Mods mods;
  mods.cmd = (modifiers & modifier::command) != 0 || (modifiers & modifier::mac_cmd) != 0;
  // Where Ctrl is the command modifier it is not a second one.
  mods.ctrl = (modifiers & modifier::ctrl) != 0 && !keys::windows_conventions;
  mods.alt = (modifiers & modifier::alt) != 0;
  mods.shift = (modifiers & modifier::shift) != 0;
  return keys::Chord::make(mods, key);
}

std::vector<Press> collect_presses(std::span<const input::Event> events) {
  std::vector<Press> out;
  const auto clipboard = [&](std::string_view key, std::optional<std::string> text) {
    Press p;
    if (auto c = chord_of(key, modifier::command)) p.chords.push_back(*c);
    p.text = std::move(text);
    p.command = true;
    p.clipboard = true;
    out.push_back(std::move(p));
  };
  for (const auto& event : events) {
    std::visit(
        [&](const auto& e) {
          using E = std::decay_t<decltype(e)>;
          if constexpr (std::is_same_v<E, input::Key>) {
            if (!e.pressed) return;
            Press p;
            if (auto c = chord_of(e.key, e.modifiers)) p.chords.push_back(*c);
            if (e.physical && *e.physical != e.key) {
              if (auto c = chord_of(*e.physical, e.modifiers)) p.chords.push_back(*c);
            }
            p.command = (e.modifiers & (modifier::command | modifier::mac_cmd)) != 0;
            p.escape = e.key == "Escape";
            p.tab = e.key == "Tab";
            out.push_back(std::move(p));
          } else if constexpr (std::is_same_v<E, input::Copy>) {
            clipboard("C", std::nullopt);
          } else if constexpr (std::is_same_v<E, input::Cut>) {
            clipboard("X", std::nullopt);
          } else if constexpr (std::is_same_v<E, input::Paste>) {
            clipboard("V", e.text);
          }
        },
        event);
  }
  // A host may send the chord as a key besides the clipboard event it stands for; the
  // clipboard event alone counts.
  const bool has_clipboard = std::any_of(out.begin(), out.end(), [](const Press& p) { return p.clipboard; });
  if (has_clipboard) {
    std::erase_if(out, [](const Press& p) {
      if (p.clipboard || p.chords.empty()) return false;
      const keys::Chord& c = p.chords.front();
      const bool plain_cmd = c.mods == keys::Mods{true, false, false, false};
      return plain_cmd && (c.key() == "C" || c.key() == "X" || c.key() == "V");
    });
  }
  return out;
}

std::optional<std::string> press_command(const zorl::commands::keymap::Keymap& keymap, const Press& press,
                                         std::string_view scope) {
  for (const auto& chord : press.chords) {
    if (auto id = keymap.command_in(chord, keys::windows_conventions, scope, keys::Mods{})) return std::string(*id);
  }
  return std::nullopt;
}

}  // namespace tavelo::app::shell::commands
