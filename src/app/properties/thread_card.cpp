// The "Thread" card: the selection's thread with its swatch, label, needle and chart
// status, and a swatch for every thread of the design to put the selection on it.
#include <cmath>

#include "app/canvas/paint.hpp"
#include "app/properties/cards.hpp"
#include "app/properties/text.hpp"
#include "app/state/properties/properties_thread.hpp"
#include "ui/widgets.hpp"
#include "zorl/core/utf8.hpp"
#include "zorl/gui/context.hpp"
#include "zorl/look/icons/icons.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/sections.hpp"
#include "zorl/ui/swatches.hpp"
#include "zorl/ui/widgets.hpp"

namespace tavelo::app::properties {

namespace {
namespace thread_card_detail {

namespace gui = zorl::gui;
namespace zui = zorl::ui;

// The disc is 24 points across in this 28 point square, which leaves 2 points free on each side
// for the outline.
constexpr float swatch_area = 28.0f;
constexpr float disc_radius = 12.0f;
constexpr float label_size = 12.5f;
constexpr float status_size = 11.0f;
constexpr float row_swatch = 18.0f;
constexpr float gap = 6.0f;
constexpr float plus_side = 32.0f;

std::string canvas_label(const design::Thread& thread) { return canvas::thread_label(thread); }

// Maps the model's colour key to a theme colour. A key not listed here falls back to the dim text
// colour rather than failing.
gui::Color status_colour(const zorl::theme::Tokens& t, std::string_view key) {
  if (key == "warning") return t.warning;
  if (key == "form_dim") return t.form_dim;
  return t.text_dim;
}

// One line of text in the font, wrapped at the width left, announced as a label.
gui::Response text_line(gui::Region& ui, std::string_view text, const gui::FontId& font, gui::Color colour) {
  return text_label(ui, text, font, colour);
}


// Lays the disc on the left and a column on the right, with the label above a wrapping line that
// holds the needle chip and the status.
void thread_row(gui::Region& ui, const ThreadModel& m) {
  const zorl::theme::Tokens t = zorl::theme::Tokens::get();
  auto row = ui.child(gui::Layout::across());
  const gui::Response area = row->allocate({swatch_area, swatch_area}, gui::Sense::hover());
  const gui::Vec2 c = gui::centre_of(area.rect);
  row->painter().add(gui::shape::Circle{c, disc_radius, gui::Color{m.rgb.r, m.rgb.g, m.rgb.b, 255}, {}});
  // Outline only, added after the filled disc so that it lies on top; it keeps a thread colour
  // close to the panel's distinguishable.
  row->painter().add(gui::shape::Circle{c, disc_radius, {}, {1.0f, t.control_border}});
  auto words = row->child(gui::Layout::down());
  words->style_mut().spacing.item_spacing.y = 2.0f;
  (void)text_line(*words, m.label, {label_size, "ui-semibold"}, t.text);
  auto under = words->child(gui::Layout::wrapping());
  // The chip needs both the wish to show it and a needle to show; the second test also guards the
  // dereference.
  if (m.show_needle && m.needle) (void)zui::swatches::needle_chip(*under, *m.needle);
  gui::FontId small = under->style().font(gui::TextStyle::Body);
  small.size = status_size;
  (void)text_line(*under, m.status.text, small, status_colour(t, m.status.colour));
}

// Draws from the constant model and only collects what was clicked, leaving the design untouched
// until thread_card applies the requests. When there is neither a thread row nor a mixed
// selection, just the swatches and the plus button appear.
ThreadRequests body(gui::Region& ui, const ThreadModel& m) {
  ThreadRequests out;
  zui::sections::add_space(ui, 2.0f);
  if (m.thread_row) {
    thread_row(ui, m);
  } else if (m.mixed) {
    (void)zui::widgets::faint(ui, "The selected objects use different threads. Pick one to give them all the same.");
  }
  {
    auto swatches = ui.child(gui::Layout::wrapping());
    swatches->style_mut().spacing.item_spacing = {gap, gap};
    for (std::size_t i = 0; i < m.swatches.size(); ++i) {
      const ThreadSwatch& s = m.swatches[i];
      const gui::Response r = zui::swatches::swatch(*swatches, {s.rgb.r, s.rgb.g, s.rgb.b}, row_swatch, s.marked, s.label);
      (void)zui::container::backing_on_hover_text(*swatches, r, s.label);
      // The position in m.swatches is taken as the thread's index, so the model must list swatches
      // in the order of the design's threads.
      if (r.clicked) out.pick = ThreadIndex{i};
    }
    const std::string plus = icon_glyph(ui.ctx(), "plus");
    if (tavelo::ui::widgets::icon_button_sized(*swatches, plus, "Add threads from a chart, or edit them", 2, plus_side)
            .clicked) {
      out.threads_sheet = true;
    }
  }
  zui::sections::add_space(ui, 6.0f);
  return out;
}

}  // namespace thread_card_detail
}  // namespace

// The model is built once before drawing, and apply_thread runs after the card is finished.
// Changes to the app therefore never happen while the body is still reading the model.
void thread_card(Region& ui, App& app) {
  namespace detail = thread_card_detail;
  const ThreadModel m = thread_model(app, &detail::canvas_label);
  const auto requests = tavelo::ui::widgets::card_showing(ui, m.card.id, m.card.title, m.card.summary,
                                                          m.card.open_at_first,
                                                          [&](Region& inner) { return detail::body(inner, m); });
  // Without a result from card_showing there is nothing to apply.
  if (requests) apply_thread(app, *requests);
}

}  // namespace tavelo::app::properties
