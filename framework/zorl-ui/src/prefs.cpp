// The Preferences window: its state, the per-frame context of the pages, and the frame.
#include "zorl/ui/prefs.hpp"

namespace zorl::ui::prefs {

void PrefsState::open_at(std::string_view page_id) {
  open = true;
  page = std::string(page_id);
  query.clear();
  before_search.reset();
}

void close(PrefsState& state) {
  state.open = false;
  state.snapshot.reset();
  state.query.clear();
  state.before_search.reset();
  state.flash.reset();
  state.pending_slider.reset();
  state.shortcuts = {};
}

void open_result(PrefsState& state, double now, std::string_view page, std::optional<std::string_view> field) {
  state.page = std::string(page);
  state.query.clear();
  state.before_search.reset();
  state.flash = field ? std::optional<std::string>(std::string(*field)) : std::nullopt;
  state.flash_until = field ? now + 1.2 : now;
  state.flash_scrolled = false;
}

Cx::Cx(PrefsState& state_ref, Values& values_ref, const PrefsEnv& env_ref, double now_seconds)
    : state(state_ref), values(values_ref), env(env_ref), now(now_seconds) {}

}  // namespace zorl::ui::prefs
