// The auto-digitize sheet's frame: its step, the first screen without artwork, the two
// columns with it, and the footer that hands the artwork to the digitizer.
#include "app/auto/auto.hpp"

#include <cmath>
#include <numbers>
#include <vector>

#include "app/state/auto/auto_state.hpp"
#include "app/state/core/sheets.hpp"
#include "app/state/documents/artwork.hpp"
#include "ui/look.hpp"
#include "ui/widgets.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/look/icons/icons.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/choice.hpp"
#include "zorl/ui/sections.hpp"
#include "zorl/ui/widgets.hpp"

namespace tavelo::app {
namespace auto_ {

namespace gui = zorl::gui;
namespace zui = zorl::ui;

namespace {
namespace auto_sheet_detail {

// The caption is used twice: auto_sheet gives it to the sheet's description and auto_dialog passes
// it to the shell, so both stay in step.
constexpr std::string_view title = "Auto-digitize";
constexpr std::string_view intro = "Turns artwork into fills, satins and runs you can edit.";
constexpr std::string_view image_glyph = "\uE2CA";
constexpr std::string_view choose_label = "\uE2CA  Choose artwork\u2026";
constexpr std::string_view digitize_label = "\uE6B6  Digitize artwork";
constexpr std::string_view drop_hint = "PNG, JPG or SVG; or drop it on the window";

// Contents hang from different parts of this height in auto_start: the glyph from the top, the
// button from the middle, the hint from the bottom. At 112 the glyph ends 37 points down and the
// button starts at 50; below a height of 86 those two would overlap.
constexpr float drop_height = 112.0f;
constexpr float drop_radius = 8.0f;
constexpr float preview_width = 360.0f;
constexpr float column_gap = 20.0f;
constexpr float footer_gap = 12.0f;

// The outline of a rounded rectangle as one closed polyline, clockwise from the top
// left corner's end, a few points to each quarter circle.
std::vector<gui::Vec2> rounded_outline(const gui::Rect& r, float radius) {
  constexpr int steps = 6;
  // The radius is held to half the shorter side, so neighbouring corners can't overlap: a box 12
  // points high with a radius of 8 gets corners of 6.
  const float k = std::fmin(radius, std::fmin(r.width(), r.height()) / 2.0f);
  const gui::Vec2 centres[4] = {
      {r.max.x - k, r.min.y + k}, {r.max.x - k, r.max.y - k}, {r.min.x + k, r.max.y - k}, {r.min.x + k, r.min.y + k}};
  std::vector<gui::Vec2> points;
  points.reserve(4 * (steps + 1) + 1);
  for (int corner = 0; corner < 4; ++corner) {
    // With y growing downwards an angle of -π/2 points up, so corner 0 (top right) runs from the
    // top edge round to the right edge, and each later corner starts a quarter turn further on.
    // The order of `centres` has to match this.
    const float start = static_cast<float>(corner - 1) * std::numbers::pi_v<float> / 2.0f;
    for (int i = 0; i <= steps; ++i) {
      const float a = start + static_cast<float>(i) * std::numbers::pi_v<float> / (2.0f * steps);
      points.push_back({centres[corner].x + k * std::cos(a), centres[corner].y + k * std::sin(a)});
    }
  }
  // The last arc ends at the left end of the top edge and the first began at its right end, so
  // repeating the first point is what adds the top edge.
  points.push_back(points.front());
  return points;
}

// One line of text centred on `centre`, published as a label.
void centred_line(gui::Region& ui, std::string_view text, gui::Vec2 centre, const gui::FontId& font, gui::Color colour) {
  gui::TextFormat format;
  format.font = font;
  format.max_rows = 1;
  const auto galley = gui::layout(ui.ctx(), text, format);
  const gui::Vec2 size = galley->size();
  const gui::Rect at{{centre.x - size.x / 2.0f, centre.y - size.y / 2.0f},
                     {centre.x + size.x / 2.0f, centre.y + size.y / 2.0f}};
  ui.painter().text(at.min, galley, colour);
  // The id is made from the text itself, so two lines with equal text in one region would ask for
  // the same id.
  const gui::Response r = ui.interact(ui.id().with(text), at, gui::Sense::hover());
  zui::widgets::name(ui, r, gui::Role::Label, std::nullopt, text);
}

// The height a column used below `top`; 0 when it drew nothing.
float used_below(const gui::Region& column, float top) {
  const float h = column.used_rect().max.y - top;
  // Infinite or NaN extents become 0 and negative ones are raised to 0, so `columns` can take the
  // larger of two heights without checking them.
  return std::isfinite(h) ? std::fmax(h, 0.0f) : 0.0f;
}

// The preview column exactly 360 points wide, 20 points of space, the settings column
// in the rest of the row; both start at the row's top.
void columns(gui::Region& ui, App& app) {
  const gui::Vec2 at = ui.cursor();
  const float width = ui.available().width();
  // A far-off limit instead of a real height: the contents decide how tall a column gets, and
  // used_below measures it afterwards.
  const float bottom = at.y + 1.0e6f;
  float height = 0.0f;
  {
    auto left = ui.child_at({at, {at.x + preview_width, bottom}}, gui::Layout::down(), "auto_preview_column");
    auto_preview_column(*left, app);
    height = std::fmax(height, used_below(*left, at.y));
  }
  {
    const float from = at.x + preview_width + column_gap;
    // In a row narrower than 380 points the right edge would fall left of `from`; the fmax makes
    // that a column of zero width instead of an inverted rectangle.
    auto right = ui.child_at({{from, at.y}, {std::fmax(from, at.x + width), bottom}}, gui::Layout::down(),
                             "auto_settings_column");
    auto_settings_column(*right, app);
    height = std::fmax(height, used_below(*right, at.y));
  }
  (void)ui.place({std::fmax(width, preview_width + column_gap), height});
}

}  // namespace auto_sheet_detail
}  // namespace

dialogs::SheetBody auto_sheet() {
  return {sheets::dialog_icon(SheetKind::AutoDigitize), auto_sheet_detail::title, &auto_dialog};
}

zui::panel::WindowResponse auto_dialog(gui::Region& ui, App& app) {
  auto_tick(app);
  // Read after auto_tick and once for the frame, so intro, body and footer agree even if
  // auto_start brings in artwork while the body is drawn.
  const bool artwork = app.front.artwork.has_value();
  // A press is just noted in the footer; start_auto_digitize runs after sheet_shell has returned,
  // so the work doesn't begin halfway through drawing the sheet.
  bool digitize = false;
  const auto shown = dialogs::sheet_shell(
      ui, app, auto_sheet_detail::title, artwork ? std::string_view() : auto_sheet_detail::intro,
      [&](gui::Region& body) {
        if (artwork) {
          auto_sheet_detail::columns(body, app);
        } else {
          auto_start(body, app);
        }
      },
      [&](gui::Region& footer) {
        // Laid out from the right: the primary button, "Cancel" left of it, and the
        // check box in the room that is left.
        const bool enabled = artwork && !app.front.job;
        if (dialogs::primary(footer, app, enabled, auto_sheet_detail::digitize_label)) digitize = true;
        const gui::Response cancel = zui::widgets::secondary_button(footer, "Cancel");
        if (cancel.clicked) app.close_sheet();
        const gui::Rect room = footer.max_rect();
        // The check box may reach to 12 points left of "Cancel". If that button's rectangle isn't
        // finite, the footer's right edge is used instead.
        const float end = std::isfinite(cancel.rect.min.x) ? cancel.rect.min.x - auto_sheet_detail::footer_gap
                                                           : room.max.x;
        auto left = footer.child_at({room.min, {std::fmax(room.min.x, end), room.max.y}},
                                    gui::Layout::across().centred(), "auto_replace");
        // In a narrow footer the label is cut off at the edge of its room instead of running on
        // under the buttons.
        left->narrow_clip(left->max_rect());
        (void)tavelo::ui::widgets::checkbox(*left, app.replace_design, "Replace the current design");
      });
  if (digitize) start_auto_digitize(app);
  return shown;
}

void auto_start(gui::Region& ui, App& app) {
  const zorl::theme::Tokens t = zorl::theme::Tokens::get();
  const float width = ui.available().width();
  const gui::Response area = ui.allocate({width, auto_sheet_detail::drop_height}, gui::Sense::hover());
  const gui::Rect r = area.rect;
  const gui::Vec2 middle = gui::centre_of(r);
  ui.painter().rect_filled(r, gui::CornerRadii::same(auto_sheet_detail::drop_radius), t.panel_header);
  ui.painter().dashed(auto_sheet_detail::rounded_outline(r, auto_sheet_detail::drop_radius), {1.0f, t.control_border},
                      5.0f, 4.0f);

  constexpr float glyph_size = 22.0f;
  const gui::Vec2 glyph_at{middle.x, r.min.y + 26.0f};
  const gui::Rect glyph_rect{{glyph_at.x - glyph_size / 2.0f, glyph_at.y - glyph_size / 2.0f},
                             {glyph_at.x + glyph_size / 2.0f, glyph_at.y + glyph_size / 2.0f}};
  zorl::look::icons::paint_ink(ui, glyph_rect, tavelo::ui::kit::look::icon_name(auto_sheet_detail::image_glyph),
                               t.form_dim);

  const gui::Vec2 button_at{middle.x, middle.y + 8.0f};
  const gui::Rect button{{button_at.x - 85.0f, button_at.y - 14.0f}, {button_at.x + 85.0f, button_at.y + 14.0f}};
  if (tavelo::ui::widgets::button_in(ui, "choose artwork", button, auto_sheet_detail::choose_label).clicked) {
    pick_artwork(app);
  }
  auto_sheet_detail::centred_line(ui, auto_sheet_detail::drop_hint, {middle.x, r.max.y - 14.0f}, gui::FontId{11.0f, ""},
                                  t.text_dim);

  zui::sections::add_space(ui, 8.0f);
  // The choice edits a local copy, and reset_auto_preset gets the new kind when a change is
  // reported. The description below reads app.auto_settings again, so it follows whatever the
  // reset stored.
  autodigitize::Preset kind = app.auto_settings.preset;
  if (zui::widgets::choice<autodigitize::Preset>(ui, "Kind of artwork", kind,
                                                 {{autodigitize::Preset::Logo, "Logo"},
                                                  {autodigitize::Preset::LineArt, "Line art"},
                                                  {autodigitize::Preset::Photo, "Photo"}})) {
    reset_auto_preset(app, kind);
  }
  (void)zui::widgets::faint(ui, preset_description(app.auto_settings.preset));
}

}  // namespace auto_
}  // namespace tavelo::app
