// The keyboard shortcuts page of the Preferences window.
#include "zorl/ui/prefs_shortcuts.hpp"

namespace zorl::ui::prefs_pages {

std::vector<const CommandRow*> bindable_rows(std::span<const CommandRow> rows) {
  std::vector<const CommandRow*> out;
  for (const CommandRow& row : rows) {
    if (row.no_params) out.push_back(&row);
  }
  return out;
}

}  // namespace zorl::ui::prefs_pages
