/*
 * Looks a widget's node up by scanning in order; the first match wins, null means none.
 */
#include "zorl/gui/access.hpp"

#include <algorithm>
#include <array>

namespace zorl::gui {

const AccessNode* AccessTree::find(WidgetId id) const {
  const auto it = std::find_if(nodes.begin(), nodes.end(), [&](const AccessNode& n) { return n.id == id; });
  return it == nodes.end() ? nullptr : &*it;
}

}  // namespace zorl::gui
