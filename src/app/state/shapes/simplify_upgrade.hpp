// The Simplify curves and Upgrade curves sheets without their drawing: what each shows
// for the selection and what its buttons do, with the steps and records behind them. The
// tolerance lives in `shape_forms(app).simplify` for the run, the upgrade's targets in
// `pending_upgrade(app)`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/ids.hpp"
#include "design/object.hpp"

namespace tavelo::app {

class App;

struct SimplifyPreview {
  std::vector<design::EmbObject> copies;  // the selected objects simplified, in design order
  std::size_t before = 0;                 // points now; 0 and 0 when nothing could be simplified
  std::size_t after = 0;
};
// The selection simplified within the sheet's tolerance, worked out once for the design,
// selection and tolerance as they stand and shared by the sheet and the canvas.
const SimplifyPreview& simplify_preview(const App& app);
// Simplifies the selection in the design: one undo step, the point picks cleared.
void apply_simplify(App& app);
// The preview kept with the key of what it was worked out from, in the window's slots;
// reading the preview refreshes it, so a read-only state hands it out too.
struct SimplifyCache {
  std::uint64_t key = 0;
  std::optional<SimplifyPreview> preview;
  std::uint64_t computed = 0;  // how many times it was worked out
};
SimplifyCache& simplify_cache(const App& app);
// The selected objects, or all when nothing is selected, still on the older curve rule.
std::vector<ObjectId> upgrade_targets(const App& app);
// Stores the targets and their largest movement and opens the upgrade sheet, or says
// there is nothing to upgrade.
void open_upgrade(App& app);
// Upgrades the stored targets still present (dropping them) as one undo step.
void apply_upgrade(App& app);
struct UpgradeTargets {
  std::vector<ObjectId> ids;
  double moved = 0.0;  // the largest outline movement, mm
};
// The upgrade sheet's targets: kept through Escape, dropped by Cancel and by applying.
std::optional<UpgradeTargets>& pending_upgrade(App& app);
const std::optional<UpgradeTargets>& pending_upgrade(const App& app);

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
