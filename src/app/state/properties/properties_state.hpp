// What the properties panel keeps for the window between frames: the tab it shows while
// nothing is selected and what was typed into its gap, search and name boxes. Kept in the
// window's slots, so a change here recompiles the panel and its cards, not the whole state.
#pragma once

#include <cstdint>
#include <string>

namespace tavelo::app {

class App;
namespace properties {
enum class PanelTab : std::uint8_t;  // properties.hpp
}

struct PropertiesState {
  properties::PanelTab panel_tab{};  // shown while nothing is selected; the Design tab at first
  double typed_gap = 6.0;            // mm, the arrange card's "Gap"
  std::string new_style_name;        // the saved styles card's name box
  std::string font_query;            // the font popup's search text
};

PropertiesState& properties_state(App& app);
const PropertiesState& properties_state(const App& app);

}  // namespace tavelo::app
