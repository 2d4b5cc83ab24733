// How the updater's states print in a failed comparison: what each one carries.
#pragma once

#include <ostream>

#include "zorl/update/updater.hpp"

namespace zorl::update::updater {

// Gives googletest a readable text for the updater's states, so a failed comparison names the
// state with its version, path or message; the overloads sit in the states' own namespace because
// googletest finds PrintTo through argument-dependent lookup.
inline void PrintTo(const Idle&, std::ostream* os) { *os << "Idle"; }
inline void PrintTo(const Checking&, std::ostream* os) { *os << "Checking"; }
inline void PrintTo(const UpToDate&, std::ostream* os) { *os << "UpToDate"; }
inline void PrintTo(const Available& s, std::ostream* os) { *os << "Available " << s.manifest.version; }
inline void PrintTo(const Downloading& s, std::ostream* os) { *os << "Downloading " << s.manifest.version; }
inline void PrintTo(const Ready& s, std::ostream* os) { *os << "Ready " << s.manifest.version << " at " << s.path; }
inline void PrintTo(const Failed& s, std::ostream* os) { *os << "Failed \"" << s.message << "\""; }

}  // namespace zorl::update::updater
