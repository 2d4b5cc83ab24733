// The Stitch direction tool's fields: the angle of the selected fills, typed or dragged, or
// picked from the presets. The section notes what the person did while it draws and turns
// the fills after its last control.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/panels/panels.hpp"
#include "app/state/properties/direction_section.hpp"
#include "app/state/documents/edit_ops.hpp"
#include "ui/widgets.hpp"
#include "zorl/gui/bevels.hpp"
#include "zorl/gui/number.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/choice.hpp"
#include "zorl/ui/fields.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/value_focus.hpp"
#include "zorl/ui/widgets.hpp"

namespace tavelo::app::panels {

namespace gui = zorl::gui;
namespace kit = tavelo::ui::widgets;
namespace zui = zorl::ui;

namespace {
namespace direction_detail {

constexpr std::string_view name = "Stitch direction";
constexpr float value_width = 64.0f;

void hint(gui::Region& row, std::string_view text) { (void)bar_hint(row, text); }

// The angle field over a copy of the first target's angle: "Mixed" while the targets
// differ, else the angle and a degree sign. A typed angle beyond a half turn reads as the
// same direction within it (270 is −90), not as the nearer end of the range.
bool angle_field(gui::Region& row, double& angle, bool mixed) {
  gui::DragValue drag;
  drag.speed = 1.0;
  drag.min = -180.0;
  drag.max = 180.0;
  // An angle stored beyond the range is shown as it is; clamping it would turn the
  // fills the moment the section is drawn.
  drag.clamp_existing = false;
  drag.min_size = {value_width, 0.0f};
  const auto formatter = [mixed](double v, std::size_t, std::size_t) { return direction_value_text(v, mixed); };
  const auto reader = [](std::string_view text) -> std::optional<double> {
    std::string plain(text);
    if (const auto at = plain.find("\u00b0"); at != std::string::npos) plain.erase(at);
    const std::optional<double> typed = zui::fields::parse_number(plain);
    if (!typed) return std::nullopt;
    return normalize_direction(*typed);
  };
  return zui::layout::form_styled(row, [&](gui::Region& form) {
    gui::Response r = zui::value_focus::add_number(form, angle, drag, formatter, reader);
    gui::input_bevel(form, zorl::theme::Tokens::get(), r);
    zui::widgets::name_value(form, r, name, angle);
    return r.changed;
  });
}

}  // namespace direction_detail
}  // namespace

void direction_fields(gui::Region& row, App& app, bool) {
  using namespace direction_detail;
  const DirectionSection section = direction_section(app);
  if (section.hint) {
    hint(row, *section.hint);
    return;
  }

  std::optional<double> chosen;
  hint(row, "Direction");
  double angle = section.angle;
  if (angle_field(row, angle, section.mixed)) chosen = angle;

  std::vector<std::string> labels;
  std::vector<std::string> tips;
  for (const double preset : kit::preset_angles) {
    labels.push_back(kit::preset_label(preset));
    tips.push_back(std::string(name) + " " + labels.back());
  }
  const std::vector<std::string_view> tip_views(tips.begin(), tips.end());
  const zui::widgets::TrackPick pick = zui::widgets::segment_track(row, name, labels, labels, tip_views,
                                                                   kit::preset_of(section.angle, section.mixed));
  if (pick.picked && *pick.picked < kit::preset_angles.size()) {
    chosen = kit::reduce_angle(kit::preset_angles[*pick.picked]);
  }

  vsep(row);
  hint(row, direction_count_text(section.targets.size()));

  // After the last control: the targets all take the one angle, normalised.
  if (chosen) set_direction(app, section.targets, *chosen);
}

}  // namespace tavelo::app::panels
