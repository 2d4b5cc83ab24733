#include "zorl/ui/prefs_info_pages.hpp"

namespace zorl::ui::prefs_pages {

void agents_page(Region&, prefs::Cx&) {}
void privacy_page(Region&, prefs::Cx&) {}
void updates_page(Region&, prefs::Cx&) {}

}  // namespace zorl::ui::prefs_pages
