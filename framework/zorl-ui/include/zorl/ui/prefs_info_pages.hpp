// The hand-drawn preference pages: appearance (theme, accent, scale, colour vision),
// agents, privacy and updates. Each is drawn once per frame from the stored values and
// the facts the application lends the window; every edit goes through `Cx::set`.
// Window thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "zorl/ui/toolkit.hpp"
#include "zorl/theme/tokens.hpp"

namespace zorl::product::prefs {
struct Field;
struct Values;
}  // namespace zorl::product::prefs

namespace zorl::ui::agents {
struct AgentsFacts;
}

namespace zorl::ui::sheets {
struct UpdateFacts;
struct Words;
}  // namespace zorl::ui::sheets

namespace zorl::ui::prefs {
struct Cx;
}

namespace zorl::ui::prefs_pages {

// The page "appearance": the Theme, Accent, Scale and Colour vision sections, each only
// while its keys show.
void appearance(Region& area, prefs::Cx& cx);
// The hand-drawn sections of the pages "agents", "privacy" and "updates", drawn only while
// no search narrows the page. Their schema fields are the dispatcher's: it draws the
// agents page's before these sections and the updates page's after them.
// Connection and Recent activity.
void agents_page(Region& area, prefs::Cx& cx);
// What goes over the network.
void privacy_page(Region& area, prefs::Cx& cx);
// This version, when there are update facts.
void updates_page(Region& area, prefs::Cx& cx);

// The accent swatches row with the caption of the stored accent below it.
void accents(Region& area, prefs::Cx& cx);
// The row of status colours as the given colour-vision mode shows them.
void vision_samples(Region& area, theme::ColorVision mode);

// ---- The pure halves, kept apart so the texts can be checked exactly.

// The scale presets offered, in percent.
inline constexpr double scale_presets[] = {75.0, 100.0, 125.0, 150.0, 200.0};

// "protan", "deutan", "tritan" to their modes; anything else (also "Protan") is off.
theme::ColorVision vision_of(const product::prefs::Values& values);
// The stored accent index: a whole number as is, a number toward zero and saturated
// (not-a-number is 0), anything else 0.
std::int64_t accent_index(const product::prefs::Values& values);
// The stored scale: a number as is, a whole number as a float, anything else 0.
double stored_scale(const product::prefs::Values& values);
// "scale_125" for 125.
std::string scale_chip_name(double preset);
// "125 %" for 125.
std::string scale_chip_label(double preset);
// A chip shows selected while the stored scale is within half a percent of it.
bool scale_chip_selected(double stored, double preset);
// The presets a scale field admits: within its range and on its step grid when it is a
// number field; all of them for any other field or none.
std::vector<double> scale_presets_for(const product::prefs::Field* field);

// One line of a page as it is drawn: what kind of line and its text.
struct InfoLine {
  enum class Kind : std::uint8_t { Status, Value, Dim, Item, Gap };
  Kind kind = Kind::Dim;
  std::string label;  // a value row's label, an item's title
  std::string text;
  std::uint8_t tone = 0;  // a status line's tone
  friend bool operator==(const InfoLine&, const InfoLine&) = default;
};

// The Connection body for the facts.
std::vector<InfoLine> connection_lines(const agents::AgentsFacts& facts, const sheets::Words& words);
// The Recent activity body: at most 20 lines, "Nothing yet." when there are none.
std::vector<InfoLine> activity_lines(const agents::AgentsFacts& facts);
// The Recent activity caption: the count capped at 20, none for an empty list.
std::optional<std::string> activity_caption(const agents::AgentsFacts& facts);
// The privacy section's body for automatic checks on or off.
std::vector<InfoLine> privacy_lines(bool auto_check, const sheets::Words& words);
// The This version body (before its button).
std::vector<InfoLine> version_lines(const sheets::UpdateFacts& facts, const sheets::Words& words);

}  // namespace zorl::ui::prefs_pages
