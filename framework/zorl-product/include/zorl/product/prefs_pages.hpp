// The framework's standard Preferences pages (appearance, layout, navigation,
// shortcuts, updates, privacy) and, on request, the page for AI agents and scripts.
#pragma once

#include <string>

#include "zorl/product/prefs.hpp"

namespace zorl::product::prefs {

// The defaults that differ between applications.
struct SharedDefaults {
  std::string theme;        // appearance.theme
  std::string day_theme;    // appearance.theme_day
  std::string night_theme;  // appearance.theme_night
  bool wheel_pans = false;  // navigation.wheel: "pan" when true, "zoom" when false
  bool auto_check = true;
  bool auto_download = false;
  bool install_on_quit = false;
};

// A new schema with the six standard pages and their sixteen settings.
Schema shared(const SharedDefaults& defaults);

// Adds the agents page (before the first page of a group above 3) and its one setting,
// agents.enabled; both are overwritten in place when already there.
void add_agents(Schema& schema);

}  // namespace zorl::product::prefs
