// The Preferences window's page list, page header, fact blocks and strip.
#include "zorl/ui/prefs.hpp"

namespace zorl::ui::prefs {

void sidebar(Region&, std::span<const Page>, const theme::Tokens&, const gui::Rect&, bool, PrefsState&) {}
void page_header(Region&, const Page&) {}
void page_facts(Region&, Cx&, const PageFacts&) {}
std::optional<std::string> strip(Region&, const Strip&) { return std::nullopt; }

}  // namespace zorl::ui::prefs
