// How the updater's states print in a failed comparison: their name and what they carry.
#pragma once

#include <array>
#include <ostream>
#include <variant>

#include "zorl/update/updater.hpp"

namespace zorl::update::updater {

inline void PrintTo(const State& s, std::ostream* os) {
  static constexpr std::array<const char*, 7> names{"Idle",        "Checking", "UpToDate", "Available",
                                                    "Downloading", "Ready",    "Failed"};
  *os << names[s.index()];
  if (const auto* m = std::get_if<Available>(&s)) *os << " " << m->manifest.version;
  if (const auto* m = std::get_if<Downloading>(&s)) *os << " " << m->manifest.version;
  if (const auto* m = std::get_if<Ready>(&s)) *os << " " << m->manifest.version << " at " << m->path;
  if (const auto* m = std::get_if<Failed>(&s)) *os << " \"" << m->message << "\"";
}

}  // namespace zorl::update::updater
