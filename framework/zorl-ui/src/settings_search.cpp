/*
 * Keeps the number of the last pass in which a text field held the keys; a note from this pass or
 * the one before counts.
 */
#include "zorl/ui/settings_search.hpp"

namespace zorl::ui::settings_search {

WidgetId key_sink_id() { return WidgetId::named("zorl_settings_key_sink"); }

void note_key_sink(gui::Context& ctx) { ctx.memory().temp<std::uint64_t>(key_sink_id()) = ctx.pass(); }

bool keys_taken_by_field(const gui::Context& ctx) {
  const std::uint64_t* pass = ctx.memory().find_temp<std::uint64_t>(key_sink_id());
  return pass != nullptr && *pass + 1 >= ctx.pass();
}

}  // namespace zorl::ui::settings_search
