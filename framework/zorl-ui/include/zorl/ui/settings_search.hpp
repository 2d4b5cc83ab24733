// What the preferences window's settings search needs of the fields: a field with the
// keyboard focus notes it, so that the search leaves the typed keys to the field.
#pragma once

#include <cstdint>

#include "zorl/gui/context.hpp"
#include "zorl/ui/toolkit.hpp"

namespace zorl::ui::settings_search {

// "zorl_settings_key_sink": the pass in which a field last held the focus.
WidgetId key_sink_id();
// Stores this pass as the key sink's; a field calls it in every pass it holds the focus.
void note_key_sink(gui::Context& ctx);
// Whether a note of this pass or the one before stands: the search then types nothing.
bool keys_taken_by_field(const gui::Context& ctx);

}  // namespace zorl::ui::settings_search
