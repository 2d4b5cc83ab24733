// The Simplify curves and Upgrade curves sheets without their drawing: what each shows
// for the selection and what its buttons do. The tolerance lives in
// `App::forms.simplify` for the run, the upgrade's targets in `App::upgrade`.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tavelo::app {

class App;

namespace simplify_upgrade {

// ---- Simplify curves ----
inline constexpr std::string_view simplify_title = "Simplify curves";
inline constexpr std::string_view simplify_intro =
    "Fits the selected curves again with fewer points, keeping their corners.";
inline constexpr std::string_view keep_within = "Keep within";
inline constexpr std::string_view keep_within_tip =
    "How far the simpler curve may stray from the curve as it is. The dashed line shows it.";
// The tolerance in mm: its default, the slider's span, the accepted span and the step.
inline constexpr double tolerance_default = 0.1;
inline constexpr double tolerance_slider_low = 0.02;
inline constexpr double tolerance_slider_high = 0.5;
inline constexpr double tolerance_low = 0.01;
inline constexpr double tolerance_high = 2.0;
inline constexpr double tolerance_step = 0.01;

struct SimplifyView {
  std::size_t before = 0;
  std::size_t after = 0;
  bool can_simplify = false;  // the preview has fewer points than now
  std::string counts;         // "{before} points now, {after} after"
};
SimplifyView simplify_view(const App& app);
// Simplifies the selection and closes the sheet.
void simplify(App& app);

// ---- Upgrade curves ----
inline constexpr std::string_view upgrade_title = "Upgrade curves";
inline constexpr std::string_view upgrade_intro =
    "Since 0.3.0, curve points follow the spacing between them, so curves through uneven clicks stay round. Older "
    "curves keep their rule until upgraded.";

// What the sheet says of `count` targets whose outlines move at most `moved` mm.
std::string upgrade_sentence(std::size_t count, double moved, bool inches);
// The sentence for the stored targets; none when there are none, and the sheet closes.
std::optional<std::string> upgrade_view(const App& app);
// Upgrades the stored targets and closes the sheet.
void upgrade(App& app);
// Drops the stored targets and closes the sheet.
void cancel_upgrade(App& app);

}  // namespace simplify_upgrade
}  // namespace tavelo::app
