// The Points tool's fields: a picked point, curve segment, rung or letter of the first selected
// object, and the curvature readout.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "app/panels/panels.hpp"
#include "app/state/documents/drawing.hpp"
#include "app/state/properties/point_fields.hpp"
#include "app/state/shapes/offset_form.hpp"
#include "app/state/shapes/shape_edits.hpp"
#include "design/design.hpp"
#include "ui/widgets.hpp"
#include "zorl/gui/context.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/checks.hpp"
#include "zorl/ui/choice.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/widgets.hpp"
#include "app/state/canvas/points_tool.hpp"
#include "app/state/canvas/rung_edits.hpp"

namespace tavelo::app::panels {

namespace gui = zorl::gui;
namespace zui = zorl::ui;
namespace pfields = point_fields;

namespace {
namespace point_fields_cpp {

using tavelo::ui::widgets::Lines;

// The modifier the tooltips name for the held key.
constexpr std::string_view alt = "Alt";
// The icon font's delete glyph.
constexpr std::string_view delete_glyph = "\uE4A6";
// Side of the two delete buttons, for a rung and for a point.
constexpr float icon_size = 32.0f;
// Smallest difference that counts as an edit. It is applied to lengths in mm and also to handle
// angles in degrees, so a value that is only redrawn, or is off by rounding, does not write to the
// design.
constexpr double moved = 1e-9;

gui::Response label(gui::Region& row, std::string_view text, gui::Color colour) { return bar_text(row, text, colour); }
gui::Response dim(gui::Region& row, std::string_view text) { return bar_hint(row, text); }
void tip(gui::Region& row, const gui::Response& r, std::string_view text) { bar_tip(row, r, text); }

// A length field in mm with its accessible name; true when its value moved. A value that
// is not a finite number is not taken.
bool length_field(gui::Region& row, double& value, double speed, double lo, double hi, bool inches,
                  std::string_view name, std::string_view tooltip, bool focus) {
  // Kept for two uses: the fallback when the typed value is not finite, and the comparison that
  // decides the result.
  const double before = value;
  const gui::Response r = zui::widgets::length(row, value, speed, {lo, hi}, inches);
  // This has to come before the comparison below. An infinity left in value would pass as a
  // change, and point_state subtracts with both coordinates as soon as one of them has moved.
  value = pfields::finite_or(value, before);
  zui::widgets::name_value(row, r, name, value);
  tip(row, r, tooltip);
  // The id to focus comes from the response, so the request can only be made once the control has
  // been drawn.
  if (focus) row.ctx().request_focus(r.id);
  return std::fabs(value - before) > moved;
}

// The record's field of one letter: the label in the text colour, then the control.
void letter_label(gui::Region& row, std::string_view text) { (void)label(row, text, zorl::theme::Tokens::get().text); }

// The announcement after a pick's label: the spoken description, or an empty text.
void announce_pick(gui::Region& row, const gui::Response& r, const std::optional<std::string>& said) {
  tavelo::ui::widgets::announce(row, r, said.value_or(""));
}

// ---- the letter ----

void letter_state(gui::Region& row, App& app, const design::EmbObject& object, bool inches) {
  // Only call this for a text object with a picked letter: std::get throws for another shape, and
  // the optional on the next line is dereferenced unchecked. node_fields keeps to that by coming
  // here only in the Letter state.
  const design::Lettering& lettering = std::get<design::Text>(object.shape).lettering();
  const std::size_t index = *app.front.picked_letter;
  // This record stays untouched as the baseline while the controls write into the copy below.
  // apply_letter then receives both once, after the last control, so all the letter's fields go
  // through a single edit.
  const design::GlyphAdjust read = pfields::letter_record(lettering, index);
  design::GlyphAdjust edited = read;
  (void)dim(row, fmt::format("Letter \u201c{}\u201d", pfields::nth_character(lettering.text, index)));

  // Draws the caption and the field, writes the result straight into the caller's value and
  // reports the control's own changed flag. Most callers drop that flag, because comparing the two
  // records is left to apply_letter.
  const auto length_pair = [&](std::string_view text, double& value, double speed, double lo, double hi,
                               std::string_view name, std::string_view tooltip) {
    letter_label(row, text);
    const double before = value;
    const gui::Response r = zui::widgets::length(row, value, speed, {lo, hi}, inches);
    value = pfields::finite_or(value, before);
    zui::widgets::name_value(row, r, name, value);
    tip(row, r, tooltip);
    return r.changed;
  };
  // The record stores a factor and the field shows a percentage, so 0.85 appears as 85 and the
  // limits are given in percent. percent_edit gets the old factor together with the shown and
  // typed numbers, and the factor it returns is what the accessible value is computed from.
  const auto percent_pair = [&](std::string_view text, double& factor, double lo, double hi, std::string_view name,
                                std::string_view tooltip) {
    letter_label(row, text);
    const double shown = factor * 100.0;
    double typed = shown;
    const gui::Response r = tavelo::ui::widgets::number<double>(row, typed, {lo, hi}, 0.5, "%");
    factor = pfields::percent_edit(factor, shown, typed);
    zui::widgets::name_value(row, r, name, factor * 100.0);
    tip(row, r, tooltip);
  };

  (void)length_pair(
      "Kern", edited.kern, 0.05, -50.0, 50.0, "Kern",
      fmt::format("Space before this letter; the letters after it move too. {}+\u2190 and \u2192 kern 0.1 mm", alt));
  percent_pair("Width", edited.width, 30.0, 300.0, "Letter width", "The letter's width, its height kept");
  // A letter without its own pull shows the object's compensation. The value is edited in a local,
  // so merely displaying it does not give the letter a pull of its own.
  double pull = edited.pull.value_or(object.params.pull_comp);
  const double pull_before = pull;
  // Both tests must hold before the letter gets its own pull. If the object's 0.2 is shown and 0.2
  // is typed again, or the input was not finite and fell back, the two values are equal and the
  // optional stays as it was.
  if (length_pair("Pull", pull, 0.01, 0.0, 2.0, "Letter pull", "This letter's own pull compensation") &&
      !(pull == pull_before)) {
    edited.pull = pull;
  }
  (void)length_pair("Along", edited.dx, 0.05, -100.0, 100.0, "Along", "Shift along the baseline");
  (void)length_pair("Up/down", edited.dy, 0.05, -100.0, 100.0, "Up/down",
                    "Positive moves the letter down from the baseline");
  percent_pair("Size", edited.scale, 20.0, 400.0, "Letter size", "");
  letter_label(row, "Turn");
  {
    const double before = edited.rotate;
    const gui::Response r = zui::widgets::value(row, edited.rotate, 0.5, {-180.0, 180.0}, "\u00b0");
    edited.rotate = pfields::finite_or(edited.rotate, before);
    zui::widgets::name_value(row, r, "Letter turn", edited.rotate);
  }

  (void)pfields::apply_letter(app, object.id, read, edited);

  // Built from the edited record, so it already reflects what was typed this frame. An empty
  // summary means there is nothing to reset, and both the line and the button are left out.
  const std::string summary = pfields::summary(edited, inches);
  if (summary.empty()) return;
  (void)dim(row, fmt::format("Its own: {}", summary));
  if (zui::widgets::secondary_button(row, "Reset to the word's").clicked) {
    // A default record that carries over only the index, which ties it to this letter. The
    // baseline passed along with it is the edited record, not the one first read, because the call
    // above has already handed over this frame's edits.
    design::GlyphAdjust reset;
    reset.index = edited.index;
    (void)pfields::apply_letter(app, object.id, edited, reset);
  }
}

// ---- a segment ----

void segment_state(gui::Region& row, App& app, const design::EmbObject& object, bool inches) {
  // Needs a picked segment, which the Segment state stands for. The pair is copied out of the
  // optional, so the edit below still uses these indices if the pick changes meanwhile.
  const auto [list, segment] = *app.front.picked_segment;
  const pfields::Segment picked = pfields::segment_of(object, list, segment);
  // Indices count from zero and the title from one: segment 0 of a list of 4 reads "Segment 1 of
  // 4".
  const gui::Response title = dim(
      row, fmt::format("Segment {} of {}{}", segment + 1, picked.count, picked.on_guide ? " of the guide" : ""));
  announce_pick(row, title, stop_description(app));
  // Without a bulge value there is nothing to type, so the title stands alone.
  if (!picked.bulge) return;
  const double old = *picked.bulge;
  double bulge = old;
  (void)dim(row, "Bulge");
  // Asked only after the early return above, so a segment that has no field does not ask for the
  // keyboard.
  const bool focus = pfields::take_keyboard(app);
  if (length_field(row, bulge, 0.05, -100.0, 100.0, inches, "Bulge",
                   "How far the middle of the curve stands off a straight line between its points (to the right "
                   "going along it). The up and down arrows bend it 0.1 mm, Shift 1 mm.",
                   focus)) {
    // Reached only when the value moved by more than the threshold; drawing the field does not
    // touch the curve.
    set_bulge(app, object.id, list, segment, bulge);
  }
}

// ---- a rung ----

void rung_state(gui::Region& row, App& app, const design::EmbObject& object, bool inches) {
  const std::size_t rung = *app.front.picked_rung;
  // Used only for the count in the title; a shape that is not a column gives a null pointer here
  // and a count of 0.
  const auto* column = std::get_if<design::Column>(&object.shape);
  const gui::Response title = dim(row,
                                  fmt::format("Rung {} of {}", rung + 1, column != nullptr ? column->rungs.size() : 0));
  announce_pick(row, title, stop_description(app));
  // End 0 is the left and end 1 the right, and the same number is passed to both the read and the
  // write.
  for (std::uint8_t end = 0; end < 2; ++end) {
    // Read from the live design and not from the copy in object, so the right end is looked up
    // after any edit the left end's field has just made. An end with no position is skipped along
    // with its field.
    const std::optional<double> along = rung_end_along(app.front.design.objects, object.id, rung, end);
    if (!along) continue;
    const std::string_view name = end == 0 ? "Left end" : "Right end";
    double value = *along;
    (void)dim(row, name);
    const bool focus = pfields::take_keyboard(app);
    if (length_field(row, value, 0.05, 0.0, 1000.0, inches, name,
                     "How far along its edge this end of the rung is, from the column's start. The arrow keys move "
                     "the whole rung 0.1 mm, Shift 1 mm.",
                     focus)) {
      set_rung_end_along(app, object.id, rung, end, value);
    }
  }
  // Comes after both end fields, so a deletion cannot leave the loop above working with an index
  // that no longer fits.
  if (tavelo::ui::widgets::icon_button_sized(row, delete_glyph, "Delete rung  (Delete)", 2, icon_size).clicked) {
    delete_rung(app);
  }
  {
    gui::Style& style = row.style_mut();
    // The override is part of the row's style and would tint whatever is drawn next, so the
    // earlier setting is saved, including the case of no override, and put back after the hint.
    const std::optional<gui::Color> kept = style.visuals.override_text_color;
    style.visuals.override_text_color = zorl::theme::Tokens::get().form_dim;
    (void)tavelo::ui::widgets::truncated(row, "Drag its ends along the edges to turn the stitches there.");
    row.style_mut().visuals.override_text_color = kept;
  }
}

// ---- a point ----

void handle_fields(gui::Region& row, App& app, const design::EmbObject& object, std::size_t i, const design::Node& node,
                   bool inches) {
  const design::Handles handles = object.handles(i);
  // Index 0 is the incoming handle and 1 the outgoing one. The loop's side names and the flag
  // given to move_handle depend on this order.
  const std::optional<geom::Pt> ends[2] = {handles.in, handles.out};
  for (std::uint8_t which = 0; which < 2; ++which) {
    // A side without a handle gets no fields, so an end point may show just one pair.
    if (!ends[which]) continue;
    const std::string_view side = which == 0 ? "In" : "Out";
    // The handle is edited as an angle in degrees and a length measured from its point, and turned
    // back into a position only if one of them changed.
    const pfields::Polar old = pfields::polar(node.p, *ends[which]);
    double angle = old.angle;
    double length = old.length;
    (void)dim(row, side);
    {
      const gui::Response r = zui::widgets::value(row, angle, 0.5, {-180.0, 180.0}, "\u00b0");
      // The angle needs its own guard against input that is not finite; the length gets the same
      // one inside length_field.
      angle = pfields::finite_or(angle, old.angle);
      zui::widgets::name_value(row, r, fmt::format("{} handle angle", side), angle);
    }
    const std::string name = fmt::format("{} handle length", side);
    (void)length_field(row, length, 0.05, 0.0, 200.0, inches, name, "", false);
    // Tests both values together, which is why the result of length_field is dropped. Changing
    // angle and length in one frame still makes one move, and the value left alone goes in as it
    // was.
    if (std::fabs(angle - old.angle) > moved || std::fabs(length - old.length) > moved) {
      const geom::Pt at = pfields::handle_at(node.p, angle, length);
      move_handle(app, object.id, i, which == 1, at.x, at.y, node.kind == design::NodeKind::Corner);
    }
  }
}

// Needs a picked primary point whose index lies inside edit_nodes, since neither is checked here.
// The kind, handle and delete controls act in the order they are drawn.
void point_state(gui::Region& row, App& app, const design::EmbObject& object, bool inches) {
  // A local list taken from the copied object. The node reference below points into it, so
  // positions and handles read later in this function are those from before this frame's edits.
  const std::vector<design::Node> nodes = object.edit_nodes();
  const std::size_t i = *app.front.primary_point;
  const design::Node& node = nodes[i];
  const std::vector<std::size_t> picks = picked_points(app);
  const gui::Response title = dim(row, pfields::point_count_label(i, nodes.size(), object.on_guide(i), picks.size()));
  // The spoken description is given only while at most one point is picked; with several, an empty
  // text goes out instead.
  announce_pick(row, title, picks.size() <= 1 ? stop_description(app) : std::nullopt);

  double x = node.p.x;
  double y = node.p.y;
  (void)dim(row, "X");
  const bool focus_x = pfields::take_keyboard(app);
  const bool moved_x = length_field(row, x, 0.05, -1000.0, 1000.0, inches, "X", "", focus_x);
  (void)dim(row, "Y");
  const bool focus_y = pfields::take_keyboard(app);
  const bool moved_y = length_field(row, y, 0.05, -1000.0, 1000.0, inches, "Y", "", focus_y);
  // Passes an offset, not a position. Typing 12.5 over an X of 10 with Y untouched gives a move of
  // 2.5 and 0. One call covers both axes.
  if (moved_x || moved_y) move_points(app, object.id, x - node.p.x, y - node.p.y);

  vsep(row);
  // These numbers are the ones kind_choice returns and set_point_kind takes, and the tests below
  // rely on them too, so they must be changed together.
  const std::vector<zui::widgets::ChoiceOption<std::uint8_t>> kinds{
      {0, "Corner", "A sharp point"},
      {1, "Smooth", "The curve runs straight through it"},
      {2, "Symmetric", "Smooth, with handles of the same length either side"},
      {3, "Tangent", "Where a straight line meets a curve: the curve leaves along the line, without a kink"},
  };
  const std::uint8_t current = pfields::kind_choice(node.kind);
  const std::optional<std::uint8_t> picked = zui::widgets::segmented_of<std::uint8_t>(row, "Point", current, kinds);
  // The control can report the segment that is already lit; that is not treated as an edit.
  if (picked && *picked != current) set_point_kind(app, object.id, picks, *picked);

  // Smooth and Symmetric only. A Tangent point gets no "Own handles" box, though its handles can
  // still be shown below.
  const bool smooth = current == 1 || current == 2;
  // One stored handle is enough, whichever side it is on.
  const bool own = node.h_in.has_value() || node.h_out.has_value();
  if (smooth) {
    bool ticked = own;
    (void)bar_check(
        row, ticked, "Own handles",
        fmt::format("Handles you drag or type in; without, they follow the points either side. {}-drag a handle for "
                    "a sharp corner.",
                    alt));
    // The box toggles a local copy, so a difference from the stored state means it was clicked
    // this frame.
    if (ticked != own) set_own_handles(app, object.id, picks, ticked);
  }
  // A corner shows whatever handles it has; the other kinds do so only when one is stored. A
  // smooth point whose handles merely follow its neighbours therefore shows no angle or length.
  if (current == 0 || own) handle_fields(row, app, object, i, node, inches);

  vsep(row);
  if (tavelo::ui::widgets::icon_button_sized(
          row, delete_glyph, fmt::format("Delete point  (Delete; {} keeps the curve as it was)", alt), 2, icon_size)
          .clicked) {
    delete_node(app, true);
  }
  if (std::holds_alternative<design::Path>(object.shape)) {
    const gui::Response r = zui::widgets::secondary_button(row, "Split here");
    tip(row, r, "Cut the line in two at this point");
    if (r.clicked) pfields::split_here(app, object.id, i);
  }
  // Points of the guide are excluded, as a rung is started from a point on the column's edges.
  if (std::holds_alternative<design::Column>(object.shape) && !object.on_guide(i)) {
    const gui::Response r = zui::widgets::secondary_button(row, "Add rung");
    tip(row, r, "A rung across the column from this point: the stitches meet the edges there");
    if (r.clicked) add_rung_at_point(app);
  }
  // From two picked points on, the same command is offered here that shape_actions offers when
  // none is picked.
  if (picks.size() >= 2) {
    const gui::Response r = zui::widgets::secondary_button(row, "Harmonize");
    tip(row, r, "Even out the curvature at the picked points");
    if (r.clicked) app.command("path.harmonize");
  }
}

// ---- the companions ----

void shape_actions(gui::Region& row, App& app, bool open_path) {
  if (open_path) {
    const gui::Response r = zui::widgets::secondary_button(row, "Close path");
    tip(row, r, "Join its ends into an outline");
    if (r.clicked) app.command("path.close");
  }
  const gui::Response r = zui::widgets::secondary_button(row, "Harmonize");
  tip(row, r,
      "Even out the curvature at the picked points (or all of them), so the curve doesn't change how tightly it "
      "bends at a point");
  if (r.clicked) app.command("path.harmonize");
}

void curvature_toggle(gui::Region& row, App& app, bool inches) {
  vsep(row);
  const gui::Response r = zui::widgets::toggle_button(row, "Curvature", app.show_curvature);
  tip(row, r, "Show how tightly the curve bends, as a comb along it  (C)");
  if (r.clicked) app.show_curvature = !app.show_curvature;
  // Tested after the click is handled, so the readout appears or vanishes in the same frame as the
  // toggle.
  if (app.show_curvature) curvature_readout(row, app, inches);
}

}  // namespace point_fields_cpp
}  // namespace

namespace pfc = point_fields_cpp;

void node_fields(gui::Region& row, App& app, bool inches) {
  const Doc& d = app.front;
  // The state is chosen once, before anything is drawn, and decides which set of fields appears
  // for the whole frame, even if an edit below changes the picks.
  const pfields::State state = pfields::choose(d);
  if (state == pfields::State::NoSelection) {
    (void)pfc::dim(row, "Click a shape to edit its points.");
    return;
  }
  // This return and the one above protect the next line, which takes the first selected id and
  // dereferences the object found for it.
  if (state == pfields::State::Missing) return;
  // The values shown come from a copy taken now: the edits below change the design.
  const design::EmbObject object = d.design.get(d.selection.front())->clone();
  switch (state) {
    case pfields::State::Letter: pfc::letter_state(row, app, object, inches); return;
    case pfields::State::LetterHint:
      (void)pfc::dim(row, "Click a letter to move, scale or turn it on its own.");
      return;
    case pfields::State::Stitches:
      (void)pfc::dim(row, "Plain stitches have no points; use the stitch tool (E) to move single stitches.");
      return;
    case pfields::State::Follows: {
      (void)pfc::dim(row, "This offset follows its source, so its points come from it.");
      const gui::Response r = zui::widgets::secondary_button(row, "Detach");
      pfc::tip(row, r, "Make it an ordinary shape you can reshape; it stops following its source");
      if (r.clicked) detach_offset(app);
      return;
    }
    // Segment, Point and Nothing add the curvature toggle after their own fields; the other states
    // leave it out.
    case pfields::State::Segment:
      pfc::segment_state(row, app, object, inches);
      pfc::curvature_toggle(row, app, inches);
      return;
    case pfields::State::Rung: pfc::rung_state(row, app, object, inches); return;
    case pfields::State::Point:
      pfc::point_state(row, app, object, inches);
      pfc::curvature_toggle(row, app, inches);
      return;
    case pfields::State::Nothing: {
      const gui::Response r = pfc::dim(row, "Click a point, or drag the curve to bend it.");
      pfc::tip(row, r,
               "Tab steps through the points and the curves between them, Return goes to the picked one's fields, "
               "and Esc returns to Select.");
      vsep(row);
      const auto* path = std::get_if<design::Path>(&object.shape);
      // Close path is offered only for a path that is still open. For another shape the pointer is
      // null and only Harmonize is drawn.
      pfc::shape_actions(row, app, path != nullptr && !path->closed);
      pfc::curvature_toggle(row, app, inches);
      return;
    }
    default: return;
  }
}

void curvature_readout(gui::Region& row, App& app, bool inches) {
  // Works on the live design and selection, not on the copy the fields use, so it measures the
  // curve after the edits made earlier in the frame. With no result, nothing is drawn.
  const std::optional<pfields::Tightest> t = pfields::tightest(app.front.design, app.front.selection);
  if (!t) return;
  (void)pfc::dim(row, pfields::readout_label(*t, inches));
  // The warning is a second text beside the plain figure, drawn only when readout_warning returns
  // one.
  if (const std::optional<std::string> warning = pfields::readout_warning(*t, inches)) {
    const gui::Response r = pfc::label(row, *warning, zorl::theme::Tokens::get().warning);
    pfc::tip(row, r,
             "A satin column can't turn tighter than half its width: its inside edge folds over. Widen the curve or "
             "narrow the satin.");
  }
}

}  // namespace tavelo::app::panels
