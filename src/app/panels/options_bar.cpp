// The options bar above the canvas: the active tool's title, its settings and the fields
// of the tools that edit the selection, in one wrapping row. What the drawing tools' fields
// change goes to the next objects and, through the state's frame steps, to every selected
// object the tool could have made.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/canvas/paint.hpp"
#include "app/panels/panels.hpp"
#include "app/state/canvas/canvas_state.hpp"
#include "app/state/properties/bar_values.hpp"
#include "app/state/auto/clickstitch.hpp"
#include "design/design.hpp"
#include "ui/widgets.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/choice.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/fields.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/swatches.hpp"
#include "zorl/ui/widgets.hpp"

namespace tavelo::app::panels {

namespace gui = zorl::gui;
namespace zui = zorl::ui;

namespace {
namespace options_bar_detail {

using design::params::Style;
using design::paths::ShapeKind;
template <class T>
using Option = zui::widgets::ChoiceOption<T>;

constexpr float row_height = 26.0f;
constexpr float title_size = 12.5f;
constexpr float swatch_side = 16.0f;
// Larger than row_height, so it sets the height of one bar line: 32 points under any tool.
constexpr float kind_button = 32.0f;
// Fixed, so the dropdown keeps its width whether the chosen style's name is short or long.
constexpr float style_width = 120.0f;

// The body's inputs, worked out before it is drawn.
struct Body {
  // Both members are references to what options_bar holds for one frame, so a Body must not be
  // kept beyond it.
  App& app;
  const bar::Frame& frame;
};

// Asked for at each use rather than stored, so a change of theme shows at the next draw.
zorl::theme::Tokens tokens() { return zorl::theme::Tokens::get(); }
gui::FontId body_font() { return {zorl::theme::measure::control_text_size(tokens()), ""}; }

gui::Response text_in(gui::Region& row, std::string_view text, gui::Color colour) {
  return ui::widgets::text_label(row, text, body_font(), colour, ui::widgets::Lines::One);
}
gui::Response label(gui::Region& row, std::string_view text) { return text_in(row, text, tokens().text); }
gui::Response hint(gui::Region& row, std::string_view text) { return text_in(row, text, tokens().form_dim); }
// No height, so it moves the next control along without making the line taller.
void space(gui::Region& row, float width) { (void)row.place({width, 0.0f}); }
void hover(gui::Region& row, const gui::Response& r, std::string_view text) { bar_tip(row, r, text); }

// A value outside a field's range shows at the nearer end but is written back only when
// the person changes it: selecting an object must never narrow it on its own.
template <class T>
T shown_in(T value, T lowest, T highest) {
  // For floating point, fmax and fmin return the other operand when one is NaN, so a NaN shows as
  // the lowest value; std::clamp would pass it through.
  if constexpr (std::is_floating_point_v<T>) {
    return std::fmin(std::fmax(value, lowest), highest);
  } else {
    return std::clamp(value, lowest, highest);
  }
}

// The label, then a length field in the display units published as `name`.
gui::Response length_field(gui::Region& row, std::string_view text, std::string_view name, double& value,
                           zui::fields::Range<double> range, double step, bool inches, std::string_view tip = {}) {
  (void)label(row, text);
  // With a range of 0.3 to 15, a stored width of 20 shows as 15. If nobody touches the field,
  // edited still equals shown and the 20 survives; typing 12 stores 12.
  const double shown = shown_in(value, range.lowest, range.highest);
  double edited = shown;
  const gui::Response r = zui::layout::named_control(
      row, name, [&](gui::Region& named) { return zui::widgets::length(named, edited, step, range, inches); });
  if (!(edited == shown)) value = edited;
  // Publishes the stored value, not the shown one, so the 20 above is read out as 20 while the
  // field shows 15.
  zui::widgets::name_value(row, r, name, value);
  hover(row, r, tip);
  return r;
}

// The label, then a number field (whole numbers for integer types) published as `name`.
template <class T>
gui::Response number_field(gui::Region& row, std::string_view text, std::string_view name, T& value,
                           zui::fields::Range<T> range, double step, std::string_view suffix, std::string_view tip = {}) {
  (void)label(row, text);
  // The same guard as in length_field: the widget works on a clamped copy, and only a difference
  // from that copy reaches the setting.
  const T shown = shown_in(value, range.lowest, range.highest);
  T edited = shown;
  zui::fields::NumberFormat format;
  format.speed = step;
  format.suffix = std::string(suffix);
  const gui::Response r = zui::layout::named_control(row, name, [&](gui::Region& named) {
    return zui::layout::form_styled(named, [&](gui::Region& styled) {
      zui::widgets::numbers_face(styled);
      return zui::fields::bounded_number_field<T>(styled, edited, range, format, false);
    });
  });
  if (!(edited == shown)) value = edited;
  // The published value is a double whatever the field's type, so the small integer settings are
  // converted here.
  zui::widgets::name_value(row, r, name, static_cast<double>(value));
  hover(row, r, tip);
  return r;
}

gui::Response check(gui::Region& row, bool& value, std::string_view text, std::string_view tip) {
  return bar_check(row, value, text, tip);
}

// A run of controls that comes and goes with the tool's own settings. It keeps the widest
// it has been under this tool, so whatever follows it stays where the pointer last found it
// while the run changes.
template <class F>
void slot(gui::Region& row, std::string_view key, Tool tool, F&& draw) {
  // The width is remembered per row, key and tool. Two slots under one tool therefore need
  // different keys, or they would share a width.
  float& widest = row.ctx().memory().temp<float>(
      row.id().with(std::string_view("zorl_bar_slot")).with(key).with(static_cast<int>(tool)), 0.0f);
  const gui::Rect at = row.available();
  float used = 0.0f;
  {
    auto inner = row.child_at(at, gui::Layout::across().centred(), key);
    draw(*inner);
    const gui::Rect drawn = inner->used_rect();
    // A run that draws nothing leaves a rectangle whose right edge is not beyond its left, and
    // then counts as zero wide.
    if (drawn.max.x >= drawn.min.x) used = drawn.max.x - at.min.x;
  }
  // The width only grows. If a run was 150 points wide and now draws nothing, used is 0, widest
  // stays 150 and the controls after it do not move.
  widest = std::fmax(widest, used);
  // The row advances by the remembered width rather than by what the child drew. A slot that has
  // been empty so far places nothing, so it adds no spacing.
  if (widest > 0.0f) (void)row.place({widest, 0.0f});
}

// ---- the tools' sections ----

void direction_field(gui::Region& row, App& app) {
  (void)number_field<double>(row, "Direction", "Stitch direction", app.new_params.angle, {-180.0, 180.0}, 1.0, "\u00b0",
                             "Which way the stitch rows run");
}

// The Fill and Shape sections both ask here whether to show the direction field. A new fill style
// that uses the angle has to be added, or its direction cannot be set from either of them.
bool has_direction(Style style) {
  return style == Style::Tatami || style == Style::SatinFill || style == Style::Guided || style == Style::Motif;
}

void run_section(gui::Region& row, Body& b) {
  App& app = b.app;
  // The fields write straight into the settings for new objects. The Satin and Fill sections edit
  // the same record, so a spacing set under one tool is the spacing shown under the others.
  Params& p = app.new_params;
  static const std::vector<Option<Style>> styles{
      {Style::Run, "Run", ""}, {Style::Bean, "Bean", ""}, {Style::Zigzag, "Zigzag", ""}};
  // A Satin taken over from an outline shape shows no segment as chosen.
  if (const auto picked = zui::widgets::segmented_of<Style>(row, "Line style", app.line_style, styles)) {
    app.line_style = *picked;
  }
  (void)length_field(row, "Length", "Length", p.stitch_len, {0.5, 12.0}, 0.05, b.frame.inches);
  // Drawn after the style control, so the fields already match a style picked in this frame.
  slot(row, "line fields", Tool::Run, [&](gui::Region& fields) {
    // Run and Bean have one field each. Zigzag falls to the last branch, and so does a Satin taken
    // over from the Shape tool, which then gets width and spacing.
    if (app.line_style == Style::Run) {
      (void)number_field<std::uint8_t>(fields, "Passes", "Passes", p.repeats, {1, 9}, 1.0, "",
                                       "1 is a single run; 2 or more sews back and forth (redwork)");
    } else if (app.line_style == Style::Bean) {
      (void)number_field<std::uint8_t>(fields, "Strands", "Strands", p.bean, {3, 9}, 0.1, "",
                                       "Each stitch is sewn this many times (odd numbers)");
    } else {
      (void)length_field(fields, "Width", "Width", p.width, {0.3, 10.0}, 0.05, b.frame.inches);
      (void)length_field(fields, "Spacing", "Spacing", p.spacing, {0.3, 5.0}, 0.02, b.frame.inches);
    }
  });
}

// The line being drawn goes with a change of method, so a half-drawn column never
// changes how it is read.
void discard_drawing(Doc& doc) {
  // All three go whichever method is being left, so nothing drawn under one method can be read
  // under another.
  doc.draft.clear();
  doc.satin_outline.reset();
  doc.outline_lines.clear();
}

void satin_section(gui::Region& row, Body& b) {
  App& app = b.app;
  Params& p = app.new_params;
  // While guide_for is set the method choice is not drawn, so the line in progress cannot be
  // discarded from here.
  if (!app.front.guide_for) {
    static const std::vector<Option<std::uint8_t>> methods{
        {0, "Centre line", "Click along the middle of the column; its width is set here"},
        {1, "Two edges",
         "Click across the column, one edge then the other; each pair is a rung the stitches meet. Shift+Return ends "
         "on the other edge"},
        {2, "Outline",
         "Draw the column's outline, then drag lines across it where the stitches run; the first and last lines are "
         "its ends"},
    };
    // Two flags are folded into one choice; if both were set, the outline would win.
    const std::uint8_t current = app.satin_outline ? 2 : app.satin_two_edges ? 1 : 0;
    if (const auto picked = zui::widgets::segmented_of<std::uint8_t>(row, "Draw", current, methods)) {
      // Both flags are written from the one pick, so at most one is true afterwards. Picking "Two
      // edges" gives true and false, "Centre line" false for both.
      app.satin_two_edges = *picked == 1;
      app.satin_outline = *picked == 2;
      discard_drawing(app.front);
    }
  }
  (void)length_field(row, "Width", "Width", p.width, {0.3, 15.0}, 0.05, b.frame.inches);
  (void)length_field(row, "Spacing", "Spacing", p.spacing, {0.15, 3.0}, 0.01, b.frame.inches,
                     "Distance between needle holes along a side. Smaller spacing adds stitches.");
  (void)length_field(row, "Pull comp.", "Pull compensation", p.pull_comp, {0.0, 2.0}, 0.01, b.frame.inches);
}

void fill_section(gui::Region& row, Body& b) {
  App& app = b.app;
  area_style_picker(row, app);
  (void)length_field(row, "Spacing", "Spacing", app.new_params.spacing, {0.15, 20.0}, 0.01, b.frame.inches,
                     "Distance between rows. Smaller spacing adds stitches.");
  // Contour, Stipple and Applique leave this slot empty, yet it keeps its width, so the controls
  // after it stay put while styles are tried out.
  slot(row, "direction", Tool::Fill, [&](gui::Region& fields) {
    if (has_direction(app.fill_style)) direction_field(fields, app);
  });
}

void star_fields(gui::Region& row, design::paths::ShapeSpec& star) {
  (void)number_field<std::uint8_t>(row, "Points", "Star points", star.points, {3, 24}, 1.0, "");
  // Taken after the points field has drawn, so the floor belongs to the star as edited in this
  // frame.
  const double floor = bar::star_floor(star);
  // The field holds the depth in percent, never below the floor it is drawn with.
  double percent = std::fmax(100.0 * star.inner, floor);
  // The value after it was raised to the floor, so that drawing alone writes nothing. With an
  // inner share of 0.2 and a floor of 38 the field shows 38 and 0.2 stays stored; typing 50 stores
  // 0.5.
  const double held = percent;
  (void)number_field<double>(row, "Inner", "Inner corners", percent, {floor, 95.0}, 0.5, "%",
                             "Inner corners as a share of the point length");
  if (!(percent == held)) star.inner = percent / 100.0;
  // The checkbox works on a copy, so the star still has its old setting when set_curved is called,
  // and the call is made only on a real change.
  bool curved = star.curved;
  (void)bar_check(row, curved, "Curved sides", "");
  if (curved != star.curved) bar::set_curved(star, curved);
}

void shape_section(gui::Region& row, Body& b) {
  App& app = b.app;
  design::paths::ShapeSpec& shape = app.new_spec;
  static const std::array<std::pair<ShapeKind, std::string_view>, 4> kinds{{
      {ShapeKind::Rect, "square"},
      {ShapeKind::Ellipse, "circle"},
      {ShapeKind::Polygon, "hexagon"},
      {ShapeKind::Star, "star"},
  }};
  for (const auto& [kind, icon] : kinds) {
    // State 1 marks the current kind. A click changes the kind in mid-loop, so a button already
    // drawn keeps its old look until the next frame.
    const std::uint8_t state = shape.kind == kind ? 1 : 0;
    // The last word serves any kind not tested before it; a fifth kind in the table needs its own
    // test here or it would be called "Star".
    const std::string_view word = kind == ShapeKind::Rect      ? "Rectangle"
                                  : kind == ShapeKind::Ellipse ? "Ellipse"
                                  : kind == ShapeKind::Polygon ? "Polygon"
                                                               : "Star";
    if (ui::widgets::icon_button_sized(row, ui::widgets::glyph(icon), word, state, kind_button).clicked) {
      shape.kind = kind;
    }
  }
  slot(row, "kind fields", Tool::Shape, [&](gui::Region& fields) {
    // Rectangles and ellipses have no settings of their own. The slot still holds the room that a
    // polygon or star once needed.
    if (shape.kind == ShapeKind::Polygon) {
      (void)number_field<std::uint8_t>(fields, "Sides", "Sides", shape.sides, {3, 24}, 1.0, "");
    } else if (shape.kind == ShapeKind::Star) {
      star_fields(fields, shape);
    }
  });
  vsep(row);
  static const std::vector<Option<bool>> as{{false, "Fill", ""}, {true, "Outline", ""}};
  if (const auto picked = zui::widgets::segmented_of<bool>(row, "Shape as", app.shape_outline, as)) {
    app.shape_outline = *picked;
  }
  space(row, 6.0f);
  slot(row, "shape style", Tool::Shape, [&](gui::Region& fields) {
    if (app.shape_outline) {
      static const std::vector<Option<Style>> lines{
          {Style::Run, "Run", ""}, {Style::Bean, "Bean", ""}, {Style::Satin, "Satin", ""}};
      // Shares line_style with the Run tool, but offers Satin where that tool offers Zigzag.
      // Choosing Satin here is what later leaves the Run tool's control without a chosen segment.
      if (const auto picked = zui::widgets::segmented_of<Style>(fields, "Outline style", app.line_style, lines)) {
        app.line_style = *picked;
      }
    } else {
      area_style_picker(fields, app);
      // The same stored angle as under the Fill tool, so a direction set for one also holds for
      // the other.
      if (has_direction(app.fill_style)) direction_field(fields, app);
    }
  });
}

void measure_section(gui::Region& row, App& app) {
  if (!app.front.measure) {
    (void)hint(row, bar::measure_hint);
    return;
  }
  // Lengths are written in the library's display units, and the name is a dim hint beside a
  // stronger value.
  for (const bar::MeasureEntry& e : bar::measure_readout(*app.front.measure, app.library.units)) {
    (void)hint(row, e.name);
    const gui::Response value = ui::widgets::text_label(row, e.value, gui::FontId{title_size, "ui-semibold"},
                                                        tokens().text, ui::widgets::Lines::One);
    // Read as one pair: "Length 14.1 mm".
    zui::widgets::name(row, value, gui::Role::Label, std::nullopt, std::string(e.name) + " " + e.value);
    space(row, 6.0f);
  }
  // Comes after the loop because the readout is made from the measurement it clears. The hint
  // takes its place on the next frame.
  if (zui::widgets::secondary_button(row, "Clear").clicked) app.front.measure.reset();
}

void tool_section(gui::Region& row, Body& b) {
  App& app = b.app;
  const bool inches = b.frame.inches;
  // There is no default case, so a compiler that warns about unhandled enumerators points here
  // when a tool is added. Pan is listed although it has no fields.
  switch (app.tool) {
    case Tool::Select:
      if (!app.front.selection.empty()) {
        geometry_fields(row, app, inches);
      } else {
        (void)hint(row, bar::select_hint);
      }
      break;
    case Tool::Points: node_fields(row, app, inches); break;
    case Tool::Stitches: stitches_section(row, app, inches); break;
    case Tool::Width: width_section(row, app, inches); break;
    case Tool::Angle: direction_fields(row, app, inches); break;
    case Tool::Run: run_section(row, b); break;
    case Tool::Satin: satin_section(row, b); break;
    case Tool::Fill: fill_section(row, b); break;
    case Tool::Shape: shape_section(row, b); break;
    case Tool::Text: (void)hint(row, bar::text_hint); break;
    case Tool::Measure: measure_section(row, app); break;
    case Tool::Pan: break;
  }
}

// ---- the groups round the section ----

void click_to_stitch(gui::Region& bar_row, App& app) {
  const Tool tool = app.tool;
  const auto& backdrop = app.front.design.backdrop;
  if (tool != Tool::Run && tool != Tool::Satin && tool != Tool::Fill) return;
  // Needs a visible backdrop and no guide in progress. The test in notes repeats these conditions
  // and has to change with them.
  if (!backdrop || !backdrop->visible || app.front.guide_for) return;
  // Keyed by the tool as well, so Run's longer set of controls does not widen the slot under
  // Satin.
  slot(bar_row, "click to stitch", tool, [&](gui::Region& row) {
    if (tool == Tool::Satin && app.satin_two_edges) {
      (void)check(row, app.find_other_edge, "Find the other edge",
                  "A click on one of the artwork's edges puts the matching point on the other, across the shape");
    } else if (!(tool == Tool::Satin && app.satin_outline)) {
      (void)check(row, app.click_stitch, "Click to stitch",
                  "Click a shape of the artwork to make it this kind of object. Shift-click adds to the last one made; "
                  "Esc draws by hand");
      // The extra choice appears only while click-to-stitch is on: holes for Fill, the traced line
      // for Run, nothing more for Satin.
      if (app.click_stitch && tool == Tool::Fill) {
        (void)check(row, app.ignore_holes, "Ignore holes", "Fill the shape's holes too");
      } else if (app.click_stitch && tool == Tool::Run) {
        static const std::vector<Option<bool>> trace{{false, "Middle", ""}, {true, "Outline", ""}};
        if (const auto picked = zui::widgets::segmented_of<bool>(row, "Trace", app.trace_outline, trace)) {
          app.trace_outline = *picked;
        }
      }
    }
  });
  // Drawn on the bar rather than inside the slot, so it stands after the reserved width and does
  // not move with the checkboxes.
  vsep(bar_row);
}

// What comes and goes as the selection and the pointer change: the object the bar edits,
// a hand-drawn shape's note and what click-to-stitch would make. They close the row, after
// every control a person aims at, so none of those moves when they appear; and they keep to
// the rest of the line, cut short rather than wrapping, so the bar keeps its height.
void notes(gui::Region& bar_row, Body& b) {
  App& app = b.app;
  const Tool tool = app.tool;
  const auto& backdrop = app.front.design.backdrop;
  // The same tools and conditions under which click_to_stitch draws its controls.
  const bool clicks = (tool == Tool::Run || tool == Tool::Satin || tool == Tool::Fill) && backdrop &&
                      backdrop->visible && !app.front.guide_for;
  const bool hand_drawn = tool == Tool::Shape && b.frame.editing && !b.frame.pristine;
  if (!b.frame.editing && !hand_drawn && !clicks) return;
  const gui::Rect rest = bar_row.available();
  // Starts as the empty rectangle, so that nothing is placed unless the child reports something
  // drawn.
  gui::Rect drawn = gui::nothing_rect();
  {
    auto row = bar_row.child_at(rest, gui::Layout::across().centred(), "notes");
    // The clip cuts long text at the end of the line; without it the child could paint past the
    // bar's right edge.
    row->narrow_clip(rest);
    if (b.frame.editing) {
      space(*row, 4.0f);
      hover(*row, zui::swatches::chip(*row, *b.frame.editing), bar::editing_hover);
    }
    if (hand_drawn) hover(*row, text_in(*row, bar::new_shapes_only, tokens().text_dim), bar::new_shapes_only_hover);
    if (clicks && app.front.hovered()) (void)label(*row, app.front.hovered()->label);
    // Shown only while the job runs and there is no artwork to use yet, so reading again with
    // artwork at hand stays silent.
    if (clicks && app.front.art().job.running() && !app.art()) (void)hint(*row, "Reading the artwork\u2026");
    drawn = row->used_rect();
  }
  // The width is capped at the line's end. With room from 400 to 900 and notes reaching 1000, 500
  // is placed rather than 600, which would push the row onto another line.
  if (drawn.max.x > drawn.min.x) (void)bar_row.place({std::fmin(drawn.max.x, rest.max.x) - rest.min.x, 0.0f});
}

void point_kind(gui::Region& row, App& app) {
  vsep(row);
  (void)label(row, "Points");
  const std::string corner = bar::point_kind_hover(false);
  const std::string curve = bar::point_kind_hover(true);
  const std::vector<Option<std::uint8_t>> kinds{{0, "Corner", corner}, {1, "Curve", curve}};
  // Corner is stored as 0 and curve as 1. The value sits in the canvas state, so the three drawing
  // tools share it.
  if (const auto picked = zui::widgets::segmented_of<std::uint8_t>(row, "Points", canvas_state(app).new_point_kind, kinds)) {
    canvas_state(app).new_point_kind = *picked;
  }
}

void thread_row(gui::Region& row, App& app) {
  vsep(row);
  (void)label(row, "Thread");
  const design::Design& design = app.front.design;
  // The choice is applied after the loop, so every swatch in this frame is compared with the same
  // current colour and no more than one is marked.
  std::optional<std::size_t> picked;
  for (std::size_t i = 0; i < design.threads.size(); ++i) {
    const design::Thread& thread = design.threads[i];
    const std::string name = canvas::thread_label(thread);
    const zui::Rgb colour{thread.rgb.r, thread.rgb.g, thread.rgb.b};
    // Threads are identified by position, so the index marks the current one and is also what a
    // click stores.
    const gui::Response r = zui::swatches::swatch(row, colour, swatch_side, i == app.front.new_color.value, name);
    hover(row, r, name);
    if (r.clicked) picked = i;  // the last one clicked wins
  }
  if (picked) app.front.new_color = ThreadIndex{*picked};
}

void body(gui::Region& row, Body& b) {
  App& app = b.app;
  const Tool tool = app.tool;
  (void)ui::widgets::text_label(row, bar::tool_title(tool, app.front.guide_for.has_value()),
                                gui::FontId{title_size, "ui-semibold"}, tokens().text, ui::widgets::Lines::One);
  vsep(row);
  // Stands before the tool's own section, at a place that does not depend on how wide that section
  // becomes.
  click_to_stitch(row, app);
  tool_section(row, b);
  // The three tools that place points by hand. Points and Shape also get the snaps but not the
  // choice of point kind.
  const bool drawing = tool == Tool::Run || tool == Tool::Satin || tool == Tool::Fill;
  if (drawing) point_kind(row, app);
  if (drawing || tool == Tool::Points || tool == Tool::Shape) {
    vsep(row);
    snap_controls(row, app);
  }
  // A guide in progress hides the threads for the drawing tools; Shape and Text show them either
  // way.
  if ((drawing && !app.front.guide_for) || tool == Tool::Shape || tool == Tool::Text) thread_row(row, app);
  // Has to stay last: it takes whatever is left of the line, and controls after it would move each
  // time a note came or went.
  notes(row, b);
}

}  // namespace options_bar_detail
}  // namespace

void options_bar(gui::Region& ui, App& app) {
  using namespace options_bar_detail;
  // Taken before any control draws and handed back to bar::finish after the last one, so the two
  // bracket the frame's edits. An early return between them would skip the closing step.
  const bar::Frame frame = bar::begin(app);
  Body b{app, frame};
  // Items are centred down a band one bar line high, and each further line the row wraps
  // onto is centred the same way; the panel then takes the height the lines used.
  const gui::Rect room = ui.available();
  // One line is as high for every tool, the Shapes tool's icon buttons included, so the
  // panels below stay put as tools change.
  const float line = std::fmax(kind_button, row_height);
  // A room with no finite width counts as zero, so no infinite size enters the layout.
  const float width = std::isfinite(room.width()) ? std::fmax(room.width(), 0.0f) : 0.0f;
  float used = line;
  {
    // The child starts one line high and wrapped lines run on below it, so the height really used
    // is read back afterwards.
    auto row = ui.child_at({room.min, {room.min.x + width, room.min.y + line}}, gui::Layout::wrapping().centred(),
                           "options bar");
    body(*row, b);
    const gui::Rect drawn = row->used_rect();
    // Never less than one line: 20 points drawn still take 32, and two lines reaching 70 points
    // down take 70. An unbounded rectangle is ignored.
    if (std::isfinite(drawn.max.y)) used = std::fmax(used, drawn.max.y - room.min.y);
  }
  (void)ui.place({width, used});
  (void)bar::finish(app, frame);
}

void area_style_picker(gui::Region& row, App& app) {
  using design::params::Style;
  // Shared by the Fill and Shape sections, and the dropdown writes the pick into fill_style
  // itself. The closed face takes its text from bar::style_display_name while the list uses the
  // words here, so a new style needs both.
  static const std::vector<std::pair<Style, std::string_view>> styles{
      {Style::Tatami, "Tatami fill"}, {Style::SatinFill, "Satin fill"}, {Style::Contour, "Contour fill"},
      {Style::Guided, "Curved fill"}, {Style::Motif, "Motif fill"},     {Style::Stipple, "Stipple"},
      {Style::Applique, "Applique"},
  };
  (void)zui::widgets::dropdown(row, std::string_view("area_style"), "Fill style",
                               bar::style_display_name(app.fill_style), options_bar_detail::style_width, app.fill_style,
                               styles, {});
}

}  // namespace tavelo::app::panels
