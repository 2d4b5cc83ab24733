/*
 * Draws the settings rows of a satin and the chart with its table for spacing that follows the
 * column's width. The rows come from a list of sections worked out from the current parameters,
 * and each section edits those parameters in place. Fields that can differ across a selection are
 * drawn as mixed, and an edit to one sets its flag in `touched` for the caller. Work that goes
 * beyond the parameters, such as a conversion or opening a tool, is returned as an action. The
 * chart and its rows edit one shared spacing table.
 */
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/properties/cards.hpp"
#include "app/properties/text.hpp"
#include "app/state/properties/properties_satin.hpp"
#include "app/state/properties/properties_settings.hpp"
#include "ui/widgets.hpp"
#include "zorl/gui/context.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/choice.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/sections.hpp"
#include "zorl/ui/widgets.hpp"

namespace tavelo::app::properties {

namespace {
// Named apart, so that the panel's files built as one unit keep their helpers to themselves.
namespace satin_draw {

namespace gui = zorl::gui;
namespace zw = zorl::ui::widgets;
namespace kw = tavelo::ui::widgets;
using design::params::Corner;
using design::params::MerrowLook;
using zw::ChoiceOption;
using zw::Param;
using zw::ParamUnit;

// One number row in short form, filled by position, so the order of the fields matters. In the
// width row, 0.5 and 12 bound the slider, 0.3 and 15 bound the accepted value, and 0.05 is the
// step. The texts are views, so whatever they point at must live until `param_of` has copied them.
struct SatinNumber {
  std::string_view label;
  std::string_view help;
  double slider_low, slider_high, low, high, step;
  std::optional<double> default_value;
  ParamUnit unit = ParamUnit::Length;
  bool ends = false;  // "Denser" to "Lighter"
};

Param param_of(const SatinNumber& s) {
  Param p;
  p.label = std::string(s.label);
  p.help = std::string(s.help);
  p.slider_range = {s.slider_low, s.slider_high};
  p.value_range = {s.low, s.high};
  p.step = s.step;
  p.default_value = s.default_value;
  p.unit = s.unit;
  // The two captions are fixed here; an entry only says whether it has them.
  if (s.ends) p.ends = std::pair<std::string, std::string>{"Denser", "Lighter"};
  return p;
}

// A row the stitch settings share with the satin, with the satin's default.
SatinNumber shared(const RowSpec& row, std::optional<double> default_value) {
  // Always gives a length, so only rows measured as lengths can go through here; the angle row is
  // built separately for that reason. Of the row's end captions only their presence carries over.
  return {row.label,        row.tooltip, row.slider.low, row.slider.high,   row.allowed.low,
          row.allowed.high, row.step,    default_value,  ParamUnit::Length, row.ends.has_value()};
}

// A parameter row over a held copy, written only on a real change (see `held_param`).
bool param_row(Region& ui, double& value, const SatinNumber& entry, bool inches, bool mixed) {
  return held_param(ui, value, param_of(entry), inches, mixed);
}

void hover(Region& ui, const gui::Response& r, std::string_view text) {
  (void)zorl::ui::container::backing_on_hover_text(ui, r, text);
}

bool button(Region& ui, std::string_view label, std::string_view hover_text) {
  const gui::Response r = zw::secondary_button(ui, label);
  if (!hover_text.empty()) hover(ui, r, hover_text);
  return r.clicked;
}

// A checkbox over a flag of the working copy; true when the person toggled it.
bool check(Region& ui, bool& value, std::string_view label, std::string_view hover_text) {
  const gui::Response r = kw::checkbox(ui, value, label);
  if (!hover_text.empty()) hover(ui, r, hover_text);
  return r.changed;
}

// A wrapping label in a colour at a size, announced as a label.
void tinted(Region& ui, std::string_view text, gui::Color colour, float size) {
  (void)text_label(ui, text, body_at(ui, size), colour);
}

// A label on its own line with a note in "form_dim" beneath it, spaced like the kit's
// stacked rows. Not through `choices`: its row centres a lone text in all the height
// left below it.
void label_with_note(Region& ui, std::string_view label, std::string_view note, float size) {
  const gui::Color dim = zorl::theme::Tokens::get().form_dim;
  {
    // The block is a child with its own style, so the tighter gap of 4 between label and note does
    // not spread to the rows that follow. Its scope closes before the space beneath is added.
    auto block = ui.child(ui.layout());
    block->style_mut().spacing.item_spacing.y = 4.0f;
    (void)zw::row_label(*block, label, block->available().width());
    zorl::ui::layout::named_control(*block, label, [&](Region& named) { tinted(named, note, dim, size); });
  }
  zorl::ui::sections::add_space(ui, 2.0f);
}

constexpr float note_size = 11.0f;

// ---- the satin's rows, one method a section ----

class SatinRows {
 public:
  // Holds references to the region, parameters, mixed flags, touched flags and border, so it must
  // not outlive the call that supplies them. `one` means that a single object is being edited,
  // which unlocks the tools and conversions.
  SatinRows(Region& ui, bool centre_line, DirectionMode direction, Params& params, bool inches, const Mixed& mixed,
            Mixed& touched, bool one, const std::optional<BorderBend>& border)
      : ui_(ui),
        centre_line_(centre_line),
        direction_(direction),
        p_(params),
        inches_(inches),
        mixed_(mixed),
        touched_(touched),
        one_(one),
        border_(border),
        defaults_(Params::for_style(Style::Satin)) {}

  // Walks the sections in order. The toggle is drawn by the condition itself, and when it reports
  // a change the list is rebuilt from the new parameters. The walk then resumes just past the
  // toggle: if it sits at index 1 of the new list, `i` becomes 1 and the loop's own step moves on
  // to 2. If the new list had no toggle, `at` would equal its size and the loop would end. Rows
  // already drawn above are not drawn again in this frame.
  SettingsAction draw() {
    std::vector<SatinSection> sections = satin_sections(route());
    for (std::size_t i = 0; i < sections.size(); ++i) {
      const SatinSection s = sections[i];
      if (s == SatinSection::MerrowToggle && merrow_toggle()) {
        // The rest of the rows follow the border as it is now.
        std::vector<SatinSection> next = satin_sections(route());
        std::size_t at = 0;
        while (at < next.size() && next[at] != SatinSection::MerrowToggle) ++at;
        sections = std::move(next);
        i = at;
        continue;
      }
      section(s);
    }
    return result_;
  }

 private:
  // Read from the live parameters at each call instead of being stored, which is what lets `draw`
  // get a different list right after the border is switched.
  SatinRoute route() const {
    return {border_.has_value(), centre_line_, p_.merrow.has_value(), !p_.width_stops.empty(), one_};
  }

  void section(SatinSection s) {
    switch (s) {
      case SatinSection::Width: width_row(); break;
      case SatinSection::BorderWidth: border_width_row(); break;
      // Already drawn by `draw` when an unchanged toggle arrives here, so drawing it again would
      // show the checkbox twice.
      case SatinSection::MerrowToggle: break;
      case SatinSection::BorderRows: border_rows(); break;
      case SatinSection::BorderSpacing: spacing_row(); break;
      case SatinSection::Taper: taper(); break;
      case SatinSection::Stops: stops(); break;
      case SatinSection::Spacing: spacing(); break;
      case SatinSection::Direction: direction(); break;
      case SatinSection::Pull: pull(); break;
      case SatinSection::Ends: ends(); break;
      case SatinSection::Finishing: finishing(); break;
    }
  }

  void width_row() {
    if (param_row(ui_, p_.width, {"Width", "Width of the column.", 0.5, 12, 0.3, 15, 0.05, defaults_.width}, inches_,
                  mixed_.width)) {
      touched_.width = true;
    }
  }

  void border_width_row() {
    // Edits the same width as the plain row, but with a default of 4.0 instead of the satin's. The
    // slider covers 3 to 6, while values from 0.3 to 15 are still accepted.
    if (param_row(ui_, p_.width,
                  {"Width", "Width of the border, laid in from the shape's edge. 3–6 mm suits a faux merrow.", 3, 6,
                   0.3, 15, 0.05, 4.0},
                  inches_, mixed_.width)) {
      touched_.width = true;
    }
  }

  // True when the person switched the border on or off.
  bool merrow_toggle() {
    // The checkbox works on a local copy, because the real state is whether the merrow settings
    // exist. Ticking and unticking go through helpers that change the parameters.
    bool on = p_.merrow.has_value();
    if (!check(ui_, on, "Faux merrow border",
               "A raised, rope-like patch edge, laid out from the shape's edge: an edge run, padding, then the cover")) {
      return false;
    }
    if (on) {
      // With no border information the shape counts as standing alone; `border_rows` uses the same
      // rule when it picks the default overhang.
      tick_merrow(p_, !border_ || border_->alone);
    } else {
      untick_merrow(p_);
    }
    return true;
  }

  void border_rows() {
    // Guards the reference taken next, since the merrow settings are optional.
    if (!p_.merrow) return;
    design::params::Merrow& m = *p_.merrow;
    const std::vector<ChoiceOption<MerrowLook>> looks{
        {MerrowLook::Rope, "Rope", "Satin stitches that lean forward, like an overlock's"},
        {MerrowLook::Wrap, "Wrap", "An upright satin with an open zigzag over it"},
    };
    // A new look is stored before the test below, so the lean row appears or disappears in the
    // same frame as the click.
    if (const auto picked = zw::choice_of<MerrowLook>(ui_, "Look", m.look, looks)) m.look = *picked;
    if (m.look == MerrowLook::Rope) {
      (void)param_row(ui_, m.lean,
                      {"Lean", "How far each stitch leans forward. 0° is an upright satin.", 0, 45, 0, 45, 1, 30.0,
                       ParamUnit::Angle},
                      inches_, false);
    }
    const std::vector<ChoiceOption<std::uint8_t>> paddings{
        {1, "1", "Padding sewn round once: a flatter edge"},
        {2, "2", "Twice, crossing: the usual raised edge"},
        {3, "3", "Three times: the most raised"},
    };
    if (const auto picked = zw::choice_of<std::uint8_t>(ui_, "Padding", m.padding, paddings)) m.padding = *picked;
    // Decides only the default offered for the overhang, 0.3 alone and 0.0 otherwise; the stored
    // value is left as it is.
    const bool alone = !border_ || border_->alone;
    (void)param_row(ui_, m.overhang,
                    {"Overhang",
                     "How far the border's outer edge sits past the shape's edge. On a precut blank a little rolls the "
                     "thread over its edge; cut when finished, keep it at 0.",
                     0, 1.0, 0, 1.0, 0.05, alone ? 0.3 : 0.0},
                    inches_, false);
    bool round = false;
    if (border_) {
      // The warning is worked out from the current width, so it follows width edits already made.
      // A click is kept in `round` until the closing note is drawn, and the action then carries
      // that width.
      if (const std::optional<BendWarning> w = bend_warning(*border_, p_.width)) {
        warn(ui_, w->text);
        round = button(ui_, w->button, "Rounds the sharp corners only, and the patch base's with them; one undo step");
      }
    }
    outcome(ui_, "These defaults haven't been sewn out yet. Sew a test patch before a run.");
    if (round) result_ = {SettingsAction::Kind::RoundCorners, p_.width};
  }

  void spacing_row() {
    // Serves both the border's spacing section and the fixed choice in `spacing`, so a change here
    // shows in both places.
    if (param_row(ui_, p_.spacing,
                  {"Spacing",
                   "Distance between needle holes along the same side of the column. 0.40 mm is standard; smaller "
                   "spacing adds stitches.",
                   0.2, 0.8, 0.15, 3.0, 0.01, defaults_.spacing, ParamUnit::Length, true},
                  inches_, mixed_.spacing)) {
      touched_.spacing = true;
    }
  }

  void taper() {
    // Whether a taper exists is the same as whether there is an end width. The optional is tested
    // again after the checkbox, so ticking it shows the end width row at once, and unticking it
    // never leaves a row reading an empty value.
    bool on = p_.width_end.has_value();
    if (check(ui_, on, "Taper to a different width", "")) set_taper(p_, on);
    if (p_.width_end) {
      (void)param_row(ui_, *p_.width_end,
                      {"End width", "Width at the end of the line; it changes evenly along it.", 0.5, 12, 0.3, 15,
                       0.05, std::nullopt},
                      inches_, false);
    }
    // `one_` is tested first, so the button is not even drawn when several objects are being
    // edited.
    if (one_ && button(ui_, "Shape the width…",
                       "Width stops along the satin, to swell and thin it where you want (the Width tool, W)")) {
      result_ = {SettingsAction::Kind::ShapeWidth, 0.0};
    }
    const std::vector<ChoiceOption<Corner>> corners{
        {Corner::Blunt, "Rounded", "Stitches fan around sharp turns"},
        {Corner::Miter, "Mitred", "Edges meet in a point"},
    };
    // When the selection disagrees, no current corner is passed, so the row does not present one
    // object's corner as everyone's. A pick then sets the value and flags it as touched.
    const std::optional<Corner> current = mixed_.corner ? std::nullopt : std::optional<Corner>(p_.corner);
    if (const auto picked = zw::choice_of<Corner>(ui_, "Corners", current, corners)) {
      p_.corner = *picked;
      touched_.corner = true;
    }
  }

  void stops() {
    // The text is built from the stops each time the section is drawn and held in a local, because
    // the note is passed on as a view. The stops themselves are not edited here; the button below
    // asks for the tool.
    const std::string line = stops_text(p_.width_stops, inches_);
    label_with_note(ui_, "Width profile", line, ui_.style().font(gui::TextStyle::Body).size);
    const std::vector<ChoiceOption<bool>> between{
        {false, "Smooth", "The width swells and thins smoothly through the stops"},
        {true, "Straight", "The width changes in straight lines between stops"},
    };
    if (const auto picked = zw::choice_of<bool>(ui_, "Between stops", p_.width_straight, between)) {
      p_.width_straight = *picked;
    }
    if (button(ui_, "Edit in the Width tool (W)", "")) result_ = {SettingsAction::Kind::WidthTool, 0.0};
  }

  void spacing() {
    const std::vector<ChoiceOption<bool>> kinds{
        {false, "Fixed", "The same spacing all along"},
        {true, "By width", "Closer where the column is narrow, more open where it's wide, as the table says"},
    };
    // The choice rests on whether automatic spacing is present, not on a separate flag. A mixed
    // selection passes no current choice.
    const std::optional<bool> current =
        mixed_.spacing ? std::nullopt : std::optional<bool>(p_.auto_spacing.has_value());
    if (const auto picked = zw::choice_of<bool>(ui_, "Spacing", current, kinds)) {
      set_by_width(p_, *picked);
      touched_.spacing = true;
    }
    // Tested after the pick has been applied, so moving from fixed to by width replaces the single
    // row with the chart in the same frame. With a mixed selection the branch follows the working
    // copy. Edits from either route, and from the steps below, share one touched flag.
    if (p_.auto_spacing) {
      if (auto_spacing_rows(ui_, *p_.auto_spacing, inches_)) touched_.spacing = true;
    } else {
      spacing_row();
    }
    if (spacing_steps(ui_, Style::Satin, p_)) touched_.spacing = true;
  }

  void direction() {
    // A single column gets the tool that turns its stitches. Several columns, or any other
    // direction mode, get the general direction row, which can be a value, a note or nothing.
    if (one_ && direction_ == DirectionMode::Column) {
      label_with_note(ui_, "Stitch direction", "Satin stitches run across the column. Draw lines across it to turn them.",
                      note_size);
      if (button(ui_, "Turn stitches",
                 "The Direction tool (D): drag a line across the satin where its stitches should turn")) {
        result_ = {SettingsAction::Kind::DirectionTool, 0.0};
      }
    } else {
      direction_row();
    }
    // The conversions below act on one object, so a wider selection stops here. Which one is
    // offered depends on whether the satin has a centre line now.
    if (!one_) return;
    if (centre_line_) {
      if (button(ui_, "Convert to two edges",
                 "A column between two edges you can shape point by point, with rungs to turn its stitches")) {
        result_ = {SettingsAction::Kind::ToTwoEdges, 0.0};
      }
    } else if (button(ui_, "Convert to centre line", "A centre line with a width profile, shaped in the Width tool")) {
      result_ = {SettingsAction::Kind::ToCentreLine, 0.0};
    }
  }

  // The stitch settings' own direction row and notes, as every style shows them.
  void direction_row() {
    // In path mode no row is drawn at all. Angle mode gives an editable value, and the remaining
    // modes a note that explains the direction.
    if (direction_ == DirectionMode::Path) return;
    const RowSpec& shared_angle = angle_row();
    if (direction_ == DirectionMode::Angle) {
      // Built field by field rather than through `shared`, which would label the value as a length
      // instead of an angle.
      const Param angle = param_of({shared_angle.label, shared_angle.tooltip, shared_angle.slider.low, shared_angle.slider.high, shared_angle.allowed.low,
                                    shared_angle.allowed.high, shared_angle.step, defaults_.angle, ParamUnit::Angle});
      if (held_angle(ui_, p_.angle, angle, mixed_.angle)) touched_.angle = true;
      return;
    }
    label_with_note(ui_, shared_angle.label, direction_note(direction_), note_size);
  }

  // Each of the three rows sets its own touched flag, so changing one does not claim the other two
  // as edited.
  void pull() {
    if (param_row(ui_, p_.pull_comp, shared(pull_comp_spec(), defaults_.pull_comp), inches_, mixed_.pull_comp)) {
      touched_.pull_comp = true;
    }
    if (param_row(ui_, p_.pull_pct,
                  {"Extra pull", "More pull compensation for wider columns, as a share of the width.", 0, 30, 0, 50,
                   0.5, defaults_.pull_pct, ParamUnit::Percent},
                  inches_, mixed_.pull_pct)) {
      touched_.pull_pct = true;
    }
    if (param_row(ui_, p_.max_len,
                  {"Split stitches over",
                   "Wider columns are split into staggered stitches so they don't snag. The EOX splits at 6.5 mm "
                   "itself.",
                   4, 12.1, 2, 12.1, 0.1, defaults_.max_len},
                  inches_, mixed_.max_len)) {
      touched_.max_len = true;
    }
  }

  void ends() {
    (void)param_row(ui_, p_.push_start,
                    {"Push at start", "Shortens the column at its start: satin stitches push out along it.", 0, 1.0, 0,
                     3.0, 0.05, 0.0},
                    inches_, false);
    (void)param_row(ui_, p_.push_end, {"Push at end", "Shortens the column at its end.", 0, 1.0, 0, 3.0, 0.05, 0.0},
                    inches_, false);
    // Offered only for a satin without a centre line. The push values and this flag are drawn as
    // never mixed and set no touched flag.
    if (!centre_line_) {
      (void)check(ui_, p_.omit_last, "Leave out the last stitch",
                  "End on the other edge, to start the next object there (Shift+Return while drawing)");
    }
  }

  void finishing() {
    (void)check(ui_, p_.short_stitch, "Shorten inner stitches on curves", "");
    (void)check(ui_, p_.foam, "3D foam (raised satin)", "Dense stitches with closed ends to cut and cap the foam");
    // Read after the checkbox, so the advice appears as soon as foam is ticked. It only advises:
    // ticking foam does not alter the spacing here.
    if (p_.foam) {
      (void)zw::faint(ui_,
                      "Use 2–3 mm foam. Spacing should be 0.2–0.25 mm; the machine stops before the satin so you "
                      "can lay the foam.");
    }
    if (param_row(ui_, p_.min_len, shared(skip_spec(), defaults_.min_len), inches_, mixed_.min_len)) {
      touched_.min_len = true;
    }
  }

  Region& ui_;
  bool centre_line_;
  DirectionMode direction_;
  Params& p_;
  bool inches_;
  // Read only: says which values differ across the selection. Its counterpart `touched_` is only
  // written, and a flag once set is not cleared here.
  const Mixed& mixed_;
  Mixed& touched_;
  bool one_;
  const std::optional<BorderBend>& border_;
  // The style's own defaults, taken once at construction, so the defaults offered do not move with
  // the values being edited.
  Params defaults_;
  // Keeps its initial value when no button was clicked. There is one slot, so a later section's
  // click in the same walk would replace an earlier one.
  SettingsAction result_;
};

// Turns a width and a spacing into a point on screen. The curve and the table's points both go
// through here, which keeps them on the same scale.
gui::Vec2 at(const ChartArea& area, double width, double spacing) {
  return {static_cast<float>(chart_x(area, width)), static_cast<float>(chart_y(area, spacing))};
}

}  // namespace satin_draw
}  // namespace

SettingsAction satin_rows(Region& ui, bool centre_line, DirectionMode direction, Params& params, bool inches,
                          const Mixed& mixed, Mixed& touched, std::optional<bool> guides,
                          const std::optional<BorderBend>& border) {
  // Only the presence of `guides` is used, not its value: an empty optional means one object is
  // being edited, and either true or false means more than one.
  return satin_draw::SatinRows(ui, centre_line, direction, params, inches, mixed, touched, !guides.has_value(), border).draw();
}

// Edits the table in two ways in one frame, first by dragging on the chart and then through a
// number row for each entry. Returns true if either changed it; the caller decides which flag to
// set.
bool auto_spacing_rows(Region& ui, design::params::AutoSpacing& spacing, bool inches) {
  using namespace satin_draw;
  const zorl::theme::Tokens t = zorl::theme::Tokens::get();
  gui::Context& ctx = ui.ctx();
  const float wide = static_cast<float>(chart_width(static_cast<double>(ui.available().width())));
  // Dragging a point is the chart's own: it takes the press from whatever lies beneath.
  const gui::Response chart =
      ui.allocate({wide, static_cast<float>(chart_height)}, gui::Sense{false, true, false});
  const gui::Rect& r = chart.rect;
  const ChartArea area{r.min.x, r.min.y, r.max.x, r.max.y};
  const gui::Painter& painter = ui.painter();
  painter.rect_filled(r, gui::CornerRadii::same(6.0f), t.panel_header);

  std::vector<gui::Vec2> curve;
  // Sixty-four steps need sixty-five points, as both ends are included: step 0 is width zero, step
  // 32 is half of `chart_max_column` and step 64 is all of it. Changing the step count means
  // changing the reserve, the loop's bound and the divisor together.
  curve.reserve(65);
  for (int i = 0; i <= 64; ++i) {
    const double w = static_cast<double>(i) * chart_max_column / 64.0;
    curve.push_back(at(area, w, spacing.spacing_for(w)));
  }
  painter.line(std::move(curve), gui::Stroke{1.5f, t.accent});

  // The key is made from the region's own id, so charts in different regions do not share a drag.
  const gui::WidgetId key = ui.id().with("auto spacing drag");
  // A reference into the context's memory, holding the index of the dragged point between frames.
  // It is passed to `chart_drag` and then replaced with the result; without that step the next
  // frame would not know which point is held, or that it was let go.
  std::optional<std::size_t>& kept = ctx.memory().temp<std::optional<std::size_t>>(key);
  const gui::Context::ButtonState primary = ctx.button_state(gui::PointerButton::Primary);
  ChartPointer pointer;
  // With no pointer position, `pointer.at` keeps its initial value, while the button state is
  // still passed on.
  if (const std::optional<gui::Vec2> pos = ctx.pointer_pos()) pointer.at = geom::Pt{pos->x, pos->y};
  pointer.pressed = primary.pressed;
  pointer.down = primary.down;
  const ChartDrag drag = chart_drag(pointer, kept, area, spacing);
  kept = drag.dragged;
  bool changed = drag.changed;

  const gui::Color fill = zorl::theme::is_dark() ? t.text : t.control_fill;
  for (std::size_t i = 0; i < spacing.table.size(); ++i) {
    const design::params::SpacingRow& row = spacing.table[i];
    // An empty optional equals no index, so with no drag under way all points get the smaller
    // radius.
    const float radius = drag.dragged == i ? 5.0f : 4.0f;
    // The points are placed with the offset added: an entry of 0.40 with an offset of 0.05 is
    // drawn at 0.45. The rows below show and edit the entry without the offset.
    painter.add(gui::shape::Circle{at(area, row.width, row.spacing + spacing.offset), radius, fill,
                                   gui::Stroke{1.0f, t.control_border}});
  }

  for (design::params::SpacingRow& row : spacing.table) {
    // Kept in a named string because the entry only holds a view of it. The loop takes each table
    // row by reference so that the edit reaches the table.
    const std::string label = spacing_row_label(row.width, inches);
    if (param_row(ui, row.spacing,
                  {label, "The spacing for a column this wide; the spacing changes smoothly between these widths.",
                   0.2, 0.8, 0.1, 3.0, 0.01, std::nullopt},
                  inches, false)) {
      changed = true;
    }
  }
  return changed;
}

}  // namespace tavelo::app::properties
