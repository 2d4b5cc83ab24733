// The Preferences window's page list, page header, fact blocks and strip.
#include "zorl/ui/prefs.hpp"

namespace zorl::ui::prefs {}  // namespace zorl::ui::prefs
