// The "Sequence" card of one object: how the needle comes in and leaves, ties, a stop
// with its note, fixed start and end points, the optimiser's lock, branching and the
// object's place in the sewing order, drawn over copies and written back once drawn.
#include <cmath>

#include "app/properties/cards.hpp"
#include "app/properties/text.hpp"
#include "app/state/properties/properties_sequence.hpp"
#include "ui/widgets.hpp"
#include "zorl/core/utf8.hpp"
#include "zorl/gui/context.hpp"
#include "zorl/look/icons/icons.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/choice.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/row_controls.hpp"
#include "zorl/ui/sections.hpp"
#include "zorl/ui/widgets.hpp"

namespace tavelo::app::properties {

namespace {
namespace sequence_card_detail {

namespace gui = zorl::gui;
namespace zui = zorl::ui;
using design::params::Tie;
using design::params::Travel;
using design::params::Trim;

constexpr float close_side = 32.0f;
constexpr float order_side = 26.0f;
constexpr float note_margin = 8.0f;
constexpr float point_block = 22.0f + 4.0f + close_side;



// A line of body text in a theme colour, announced as a label.
gui::Response dim_label(gui::Region& ui, std::string_view text, gui::Color colour) {
  return text_label(ui, text, ui.style().font(gui::TextStyle::Body), colour, Lines::One, 22.0f);
}

// Runs `draw` in a child `height` high at the cursor, then moves past what it used. An
// across layout centres its items in all the height it is given, so a row that centres
// gets a height of its own.
template <class F>
void fixed_height(gui::Region& ui, float height, gui::Layout layout, F&& draw) {
  const gui::Rect avail = ui.available();
  auto inner = ui.child_at({avail.min, {avail.max.x, avail.min.y + height}}, layout);
  draw(*inner);
  const float used = inner->used_rect().height();
  inner.reset();
  (void)ui.place({std::fmax(avail.width(), 0.0f), std::fmax(height, std::isfinite(used) ? used : 0.0f)});
}

void hover(gui::Region& ui, const gui::Response& r, std::string_view text) {
  (void)zui::container::backing_on_hover_text(ui, r, text);
}

// A coordinate field; typed input that is not a finite number never reaches the point.
void coordinate(gui::Region& row, double& value, bool inches) {
  double typed = value;
  const gui::Response r = zui::widgets::length(row, typed, 0.1, zui::fields::Range<double>{-1000.0, 1000.0}, inches);
  if (r.changed && std::isfinite(typed)) value = typed;
}

// "Starts at" or "Ends at": the point's fields and "Back to automatic", or "Automatic"
// and Pick. True when Pick was clicked.
bool point_row(gui::Region& ui, std::string_view label, std::optional<geom::Pt>& point, bool inches) {
  const zorl::theme::Tokens t = zorl::theme::Tokens::get();
  bool picked = false;
  // The label line, 4 points, then the controls' line as high as its tallest button.
  fixed_height(ui, point_block, gui::Layout::down(), [&](gui::Region& block) {
  tavelo::ui::widgets::choices(block, label, [&](gui::Region& row) {
    if (point) {
      coordinate(row, point->x, inches);
      coordinate(row, point->y, inches);
      const std::string close = icon_glyph(row.ctx(), "close");
      if (tavelo::ui::widgets::icon_button_sized(row, close, "Back to automatic", 2, close_side).clicked) point.reset();
      return;
    }
    (void)dim_label(row, "Automatic", t.form_dim);
    const gui::Response pick = zui::widgets::small_button(row, icon_glyph(row.ctx(), "crosshair") + "  Pick");
    hover(row, pick, "Click the spot on the canvas");
    picked = pick.clicked;
  });
  });
  return picked;
}

void check(gui::Region& ui, bool& value, std::string_view label, std::string_view tip) {
  const gui::Response r = tavelo::ui::widgets::checkbox(ui, value, label);
  hover(ui, r, tip);
}

void body(gui::Region& ui, const SequenceModel& m, SequenceEdit& e) {
  const zorl::theme::Tokens t = zorl::theme::Tokens::get();
  Seq& seq = e.seq;
  zui::sections::add_space(ui, 2.0f);

  if (const auto v = zui::widgets::choice_of<Travel>(
          ui, "Travel in", seq.travel,
          {{Travel::Auto, "Under stitching",
            "Run under this object's stitching when it covers the way in; otherwise jump"},
           {Travel::Jump, "Jump", ""}})) {
    seq.travel = *v;
  }
  if (m.arrival) outcome(ui, *m.arrival);

  if (const auto v = zui::widgets::choice_of<Trim>(
          ui, "Trim after", seq.trim,
          {{Trim::Auto, "Auto", "When the next object is far away"}, {Trim::Always, "Always", ""}, {Trim::Never, "Never", ""}})) {
    seq.trim = *v;
  }
  outcome(ui, m.departure);

  const std::vector<zui::widgets::ChoicePair<Tie>> ties{{Tie::Off, "Off"}, {Tie::Small, "Small"}, {Tie::Lock, "Lock"}};
  (void)zui::widgets::choice(ui, "Tie in", seq.tie_in, ties);
  (void)zui::widgets::choice(ui, "Tie off", seq.tie_off, ties);

  (void)tavelo::ui::widgets::checkbox(ui, seq.stop_after, "Stop the machine after this object");
  if (seq.stop_after) {
    zui::widgets::row(ui, "Pause note", [&](gui::Region& in) {
      zui::fields::TextBox box;
      box.width = std::fmax(in.available().width() - note_margin, 0.0f);
      box.hint = "Stop after this object";
      const gui::Response r = zui::widgets::text_box(in, e.note, box);
      hover(in, r, "What the worksheet and needle plan tell the operator to do at this pause");
    });
  }

  if (point_row(ui, "Starts at", seq.entry, m.inches)) e.pick = false;
  if (point_row(ui, "Ends at", seq.exit, m.inches)) e.pick = true;
  if (seq.exit) (void)zui::widgets::faint(ui, "An end point is honoured when the object sews as one piece (no underlay).");

  check(ui, seq.locked, "Keep in place when optimizing", "Sequence optimization won't move this object");
  check(ui, seq.branch, "Branch into the next object",
        "No trim to the next object (same thread): the thread travels inside the shapes, hidden under stitching "
        "still to come where it can");

  fixed_height(ui, order_side, gui::Layout::across().centred(), [&](gui::Region& row) {
    (void)dim_label(row, m.order, t.form_dim);
    for (const OrderButton& b : m.buttons) {
      auto slot = row.child(gui::Layout::across().centred());
      if (!b.enabled) slot->disable();
      const std::string glyph = icon_glyph(slot->ctx(), b.icon);
      if (tavelo::ui::widgets::icon_button_sized(*slot, glyph, b.hover, 2, order_side).clicked && b.enabled) {
        e.order = b.target;
      }
    }
  });
  zui::sections::add_space(ui, 6.0f);
}

}  // namespace sequence_card_detail
}  // namespace

void sequence_card(Region& ui, App& app, std::size_t index) {
  namespace detail = sequence_card_detail;
  if (index >= app.front.design.objects.size()) return;
  const design::EmbObject& object = app.front.design.objects[index];
  const ObjectId id = object.id;
  const SequenceModel m = sequence_model(app, index);
  SequenceEdit edit = sequence_edit(object);
  (void)tavelo::ui::widgets::card_showing(ui, m.card.id, m.card.title, m.card.summary, m.card.open_at_first,
                                          [&](Region& inner) { detail::body(inner, m, edit); });
  apply_sequence(app, id, edit);
}

}  // namespace tavelo::app::properties
