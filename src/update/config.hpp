// Tavelo's side of the updater: its update configuration and the settings of the services
// it talks to, both installed once by the program entry before anything reads them. The
// verifying keys, the service's addresses and the download page are build settings.
#pragma once

#include "zorl/update/update.hpp"

namespace tavelo::update {

// The update configuration: no update helper, so no release replaces the running copy by
// itself; checks once a day; downloads start over on every attempt.
extern const zorl::update::Config CONFIG;

// The product record, the connect limit and the update service's primary and fallback
// base addresses.
extern const zorl::update::ServiceSettings SERVICES;

// Installs CONFIG and SERVICES. The program entry calls it first, before any window,
// command registry or updater exists; calling it again does nothing.
void install();

}  // namespace tavelo::update
