// The update sheet's and the updates page's sentences are kept as tables of patterns
// whose "{}" places are filled, in order, with the product's name, the offered
// release's version or the running version. Shared by the facts and the sheet parts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "zorl/ui/sheets.hpp"
#include "zorl/update/manifest.hpp"
#include "zorl/update/updater.hpp"

namespace zorl::ui::update_texts {

enum class Fill : std::uint8_t { None = 0, Name, Release, Current };

struct Text {
  std::string_view pattern;
  std::array<Fill, 2> fills{};
};

// The release a state carries: the offered, downloading or staged one; none otherwise.
inline const update::manifest::Manifest* release_of(const update::updater::State& state) {
  if (const auto* s = std::get_if<update::updater::Available>(&state)) return &s->manifest;
  if (const auto* s = std::get_if<update::updater::Downloading>(&state)) return &s->manifest;
  if (const auto* s = std::get_if<update::updater::Ready>(&state)) return &s->manifest;
  return nullptr;
}

inline std::string fill(const Text& text, const update::updater::State& state, const sheets::Words& words,
                        std::string_view current) {
  const auto value = [&](Fill f) -> std::string_view {
    switch (f) {
      case Fill::Name: return words.name;
      case Fill::Release: {
        const update::manifest::Manifest* release = release_of(state);
        return release ? std::string_view(release->version) : std::string_view();
      }
      case Fill::Current: return current;
      case Fill::None: break;
    }
    return {};
  };
  std::string out;
  out.reserve(text.pattern.size() + 32);
  std::size_t next = 0;
  std::size_t from = 0;
  for (std::size_t at = text.pattern.find("{}"); at != std::string_view::npos; at = text.pattern.find("{}", from)) {
    out += text.pattern.substr(from, at - from);
    if (next < text.fills.size()) out += value(text.fills[next++]);
    from = at + 2;
  }
  out += text.pattern.substr(from);
  return out;
}

}  // namespace zorl::ui::update_texts
