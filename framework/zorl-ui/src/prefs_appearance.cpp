#include "zorl/ui/prefs_info_pages.hpp"

namespace zorl::ui::prefs_pages {

void appearance(Region&, prefs::Cx&) {}
void accents(Region&, prefs::Cx&) {}
void vision_samples(Region&, theme::ColorVision) {}

}  // namespace zorl::ui::prefs_pages
