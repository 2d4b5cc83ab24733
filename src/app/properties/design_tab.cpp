/*
 * Draws a stack of cards for the hoop, the artwork, fabric and thread, joining objects and the
 * shortcuts. The list comes from design_cards, and each card's id decides which body function
 * fills it. The bodies edit the front design, number rows through local copies first. The hoop and
 * fabric bodies report edits through a shared flag that becomes one mark_changed call after the
 * last card, while the artwork and sewing bodies call mark_changed themselves. The units are read
 * once before the first card, so every row in a frame agrees on them.
 */
#include <cmath>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "app/properties/cards.hpp"
#include "app/properties/text.hpp"
#include "app/state/documents/artwork.hpp"
#include "app/state/properties/properties_design.hpp"
#include "ui/look.hpp"
#include "ui/widgets.hpp"
#include "zorl/core/utf8.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/choice.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/row_controls.hpp"
#include "zorl/ui/sections.hpp"
#include "zorl/ui/widgets.hpp"

namespace tavelo::app::properties {

namespace {
namespace design_tab_detail {

namespace gui = zorl::gui;
namespace zui = zorl::ui;
using zui::widgets::Param;
using zui::widgets::ParamUnit;

// The icon font's character of the named icon, or nothing when the set has no glyph.


std::string_view shape_icon(design::HoopShape shape) {
  switch (shape) {
    case design::HoopShape::Rect: return "rectangle";
    case design::HoopShape::Round: return "circle";
    case design::HoopShape::Cap: return "baseball_cap";
  }
  // Reached only by a stored value that is none of the three enumerators; it gets the rectangle
  // icon.
  return "rectangle";
}

// A text label in a theme colour at the control text size.
gui::Response dim_text(Region& ui, std::string_view text, gui::Color colour, Lines lines) {
  return text_label(ui, text, gui::FontId{12.0f, ""}, colour, lines);
}

// The control column of a row, less the 8 points the cards keep free at the right.
float control_width(const Region& in) { return std::fmax(in.available().width() - 8.0f, 0.0f); }

// The slider's range comes before the allowed range, and all of them are doubles, so swapped
// arguments would still compile. The hoop's width, for instance, slides over 50 to 400 but may be
// typed from 20 to 1000.
Param length_param(std::string_view label, std::string_view help, std::optional<double> default_value,
                   double slider_min, double slider_max, double min, double max, double step) {
  Param p;
  p.default_value = default_value;
  p.slider_range = {slider_min, slider_max};
  p.value_range = {min, max};
  p.label = std::string(label);
  p.help = std::string(help);
  p.step = step;
  p.unit = ParamUnit::Length;
  return p;
}

// ---- Hoop ----

void hoop_body(Region& b, App& app, bool inches, bool& changed) {
  // A reference, so the rows below write into the front design at once and only have to raise the
  // flag.
  design::Design& d = app.front.design;

  zui::widgets::row(b, "Name", [&](Region& in) {
    zui::fields::TextBox box;
    box.width = control_width(in);
    const gui::Response r = zui::widgets::text_box(in, d.name, box);
    zui::widgets::name_with_text(in, r, gui::Role::TextInput, "Design name", d.name);
    if (r.changed) changed = true;
  });

  zui::widgets::row(b, "Hoop", [&](Region& in) {
    // The labels are built in the order of choices.hoops, so the picked index leads straight back
    // to the hoop. Sorting or filtering one list without the other would pick the wrong hoop.
    const HoopChoices choices = hoop_choices(d, app.library);
    std::vector<std::string> labels;
    labels.reserve(choices.hoops.size());
    for (const design::Hoop& h : choices.hoops) labels.push_back(icon_glyph(b.ctx(), shape_icon(h.shape)) + "  " + h.name);
    const auto picked =
        tavelo::ui::widgets::dropdown_pick(in, "hoop", "Hoop", d.hoop.name, control_width(in), labels, {}, choices.marked);
    if (picked && *picked < choices.hoops.size()) {
      pick_hoop(app, choices.hoops[*picked]);
      changed = true;
    }
  });

  const std::vector<zui::widgets::ChoiceOption<design::HoopShape>> shapes{
      {design::HoopShape::Rect, hoop_shape_label(design::HoopShape::Rect), {}},
      {design::HoopShape::Round, hoop_shape_label(design::HoopShape::Round), {}},
      {design::HoopShape::Cap, hoop_shape_label(design::HoopShape::Cap), {}},
  };
  const auto shape = zui::widgets::choice_of<design::HoopShape>(b, "Shape", d.hoop.shape, shapes);
  // Picking the shape the hoop already has is no edit and leaves the document unmarked.
  if (shape && *shape != d.hoop.shape) {
    d.hoop.shape = *shape;
    changed = true;
  }

  // Read after the shape row, so the two labels below follow a shape picked in this same frame.
  // The ranges are the same for every shape.
  const bool round = d.hoop.shape == design::HoopShape::Round;
  // The rows work on copies and their own change reports are dropped, because a field also reports
  // a change when it merely pulls an out-of-range value in. What set_hoop_size returns for both
  // sizes together decides whether this was an edit.
  double width = d.hoop.width;
  double height = d.hoop.height;
  (void)zui::widgets::param(b, width,
                            length_param(round ? "Field width" : "Sewing width",
                                         "The inside of the hoop, side to side: where the needle can go.",
                                         std::nullopt, 50, 400, 20, 1000, 1),
                            inches, false);
  (void)zui::widgets::param(b, height,
                            length_param(round ? "Field height" : "Sewing height",
                                         "The inside of the hoop, front to back.", std::nullopt, 50, 400, 20, 1000, 1),
                            inches, false);
  if (set_hoop_size(d.hoop, width, height)) changed = true;

  zui::widgets::row(b, "Fabric colour", [&](Region& in) {
    // The colour well edits the kit's colour type, so the fabric colour is copied in and written
    // back only when the well reports a change.
    zui::Rgb colour{d.fabric.r, d.fabric.g, d.fabric.b};
    if (tavelo::ui::widgets::colour_well_compact(in, colour, "Fabric colour").changed) {
      d.fabric = {colour.r, colour.g, colour.b};
      changed = true;
    }
  });

  // The library's units change at once; the tab reads them from the next frame.
  (void)zui::widgets::choice<production::Units>(
      b, "Units", app.library.units,
      {{production::Units::Millimetres, "Millimetres"}, {production::Units::Inches, "Inches"}});
}

// ---- Artwork ----

void art_body(Region& b, App& app, bool inches) {
  const zorl::theme::Tokens t = zorl::theme::Tokens::get();
  design::Design& d = app.front.design;
  // Without a backdrop the card holds only the import prompt, and the early return keeps the code
  // below from reading an empty optional.
  if (!d.backdrop) {
    (void)dim_text(b, "Trace over a logo by hand, or let auto-digitize do it. SVG artwork comes in as editable shapes.",
                   t.form_dim, Lines::Wrapped);
    if (zui::widgets::secondary_button(b, icon_glyph(b.ctx(), "image") + "  Import artwork\u2026").clicked)
      pick_artwork(app);
    return;
  }
  design::Backdrop& art = *d.backdrop;
  const gui::Response name = dim_text(b, artwork_file_name(art), t.form_dim, Lines::Cut);
  (void)zui::container::backing_on_hover_text(b, name, art.path);
  bool edited = tavelo::ui::widgets::checkbox(b, art.visible, "Show artwork").changed;

  Param opacity;
  opacity.default_value = 55;
  opacity.slider_range = {0, 100};
  opacity.value_range = {0, 100};
  opacity.label = "Opacity";
  opacity.step = 1;
  opacity.unit = ParamUnit::Percent;
  // The row shows a percentage while the backdrop stores its own float; opacity_shown and
  // opacity_from_shown convert between them.
  double shown = opacity_shown(art.opacity);
  if (zui::widgets::param(b, shown, opacity, inches, false).changed) {
    // The new value is compared in its stored form, so a change in the row that ends on the same
    // float leaves the artwork unedited.
    const float next = opacity_from_shown(shown, art.opacity);
    // A stored NaN read back as itself is no edit.
    if (!same_bits(static_cast<double>(next), static_cast<double>(art.opacity))) {
      art.opacity = next;
      edited = true;
    }
  }

  // The row's response is ignored here. held_length settles the new width from the row's copy and
  // the stored width, and a difference in bits between the result and the stored width is what
  // counts as an edit.
  double width = art.width_mm;
  (void)zui::widgets::param(
      b, width, length_param("Width", "How wide the artwork lies on the fabric.", std::nullopt, 20, 250, 5, 600, 0.5),
      inches, false);
  const double held = held_length(width, art.width_mm);
  if (!same_bits(held, art.width_mm)) {
    art.width_mm = held;
    edited = true;
  }
  // One call covers the visibility, opacity and width edits of this frame, and it comes before the
  // buttons, which act through the application state.
  if (edited) app.mark_changed();

  auto buttons = b.child(gui::Layout::wrapping());
  if (zui::widgets::secondary_button(*buttons, icon_glyph(b.ctx(), "magic_wand") + "  Auto-digitize\u2026").clicked) {
    app.open_sheet(SheetKind::AutoDigitize);
  }
  // Kept last because art refers into d.backdrop; nothing may use it once the artwork has been
  // removed.
  if (zui::widgets::secondary_button(*buttons, "Remove").clicked) remove_artwork(app);
}

// ---- Fabric and thread ----

void fabric_body(Region& b, App& app, bool& changed) {
  design::Design& d = app.front.design;
  // The fabric and weight picks are carried out of their rows and applied once the row is drawn,
  // so a row finishes with the design it started from. The stabilizer pick is applied inside its
  // row.
  std::optional<production::FabricPreset> fabric;
  std::optional<production::ThreadPreset> weight;

  const std::vector<production::FabricPreset> fabrics = fabric_presets(app.library);
  zui::widgets::row(b, "Fabric", [&](Region& in) {
    const PresetChoices c = fabric_choices(d, fabrics);
    const auto picked =
        tavelo::ui::widgets::dropdown_pick(in, "fabric", "Fabric", c.current, control_width(in), c.labels, c.notes, c.marked);
    if (picked && *picked < fabrics.size()) fabric = fabrics[*picked];
  });
  // Applied before the next rows build their choices, so the stabilizer and weight rows already
  // read the design as the pick leaves it.
  if (fabric) pick_fabric(app, *fabric);

  const std::vector<production::StabilizerPreset> stabilizers = production::builtin_stabilizers();
  zui::widgets::row(b, "Stabilizer", [&](Region& in) {
    const PresetChoices c = stabilizer_choices(d, stabilizers);
    const auto picked =
        tavelo::ui::widgets::dropdown_pick(in, "stab", "Stabilizer", c.current, control_width(in), c.labels, c.notes, c.marked);
    // pick_stabilizer runs only for an index inside the list, and its result decides whether the
    // document counts as changed.
    if (picked && *picked < stabilizers.size() && pick_stabilizer(d, stabilizers[*picked])) changed = true;
  });

  const std::vector<production::ThreadPreset> weights = production::builtin_thread_weights();
  zui::widgets::row(b, "Thread weight", [&](Region& in) {
    const PresetChoices c = weight_choices(d, weights);
    const std::vector<std::string> none;
    // The kit's dropdown, opened up for its response: the row carries a hover text.
    const zui::fields::Picked picked = zui::layout::named_control(in, "Thread weight", [&](Region& named) {
      return zui::fields::dropdown_list(named, "weight", c.current, control_width(named), c.labels, none, c.marked);
    });
    (void)zui::container::backing_on_hover_text(in, picked.response,
                                                "Choosing another weight re-spaces every fill and satin for it.");
    if (picked.picked && *picked.picked < weights.size()) weight = weights[*picked.picked];
  });
  if (weight) (void)pick_weight(app, *weight);
}

// ---- Joining objects ----

void sewing_body(Region& b, App& app, bool inches) {
  design::params::Sewing& s = app.front.design.sewing;
  // The rows and checkboxes below write into s without reporting anything; comparing with this
  // copy at the end finds any of their edits in one place.
  const design::params::Sewing before = s;
  (void)zui::widgets::faint(b, "How the stitch plan moves between objects. Saved with the design.");
  for (const SewingLength& row : sewing_lengths()) {
    // The rows come from a table, and sewing_field turns a row's field into a reference to the
    // matching member of s. A new length therefore needs a table row and a case there, not code
    // here.
    double& field = sewing_field(s, row.field);
    double typed = field;
    (void)zui::widgets::param(b, typed,
                              length_param(row.label, row.tooltip, row.default_value, row.slider_min, row.slider_max,
                                           row.min, row.max, row.step),
                              inches, false);
    // The typed copy reaches the design only through held_length, which also sees the old value,
    // so the number the row hands back is not stored blindly.
    field = held_length(typed, field);
  }
  (void)tavelo::ui::widgets::checkbox(b, s.ties, "Lock stitches at starts and ends");
  (void)tavelo::ui::widgets::checkbox(b, s.hidden_travel, "Travel under stitching instead of jumping");
  const gui::Response back = tavelo::ui::widgets::checkbox(b, s.return_to_start, "Return to the start when done");
  (void)zui::container::backing_on_hover_text(b, back, "A last jump back to the hoop centre, as commercial files end");
  if (sewing_differs(before, s)) app.mark_changed();
}

// ---- Keyboard shortcuts ----

void shortcuts_body(Region& b) {
  const zorl::theme::Tokens t = zorl::theme::Tokens::get();
  for (const Shortcut& s : shortcut_rows()) {
    zui::widgets::row(b, s.keys, [&](Region& in) { (void)dim_text(in, s.description, t.form_dim, Lines::Wrapped); });
  }
}

}  // namespace design_tab_detail
}  // namespace

void design_tab_ui(Region& ui, App& app) {
  using namespace design_tab_detail;
  // The units in force for the whole tab: a change of the Units row shows from the next frame.
  const bool inches = app.library.units == production::Units::Inches;
  bool changed = false;
  // Titles and summaries are taken before any body runs, so an edit made in this frame reaches a
  // card's summary in the next one.
  const std::vector<Card> cards = design_cards(app.front.design);
  for (const Card& card : cards) {
    (void)zui::widgets::card_with(ui, card.id, card.title, card.summary, card.open_at_first, [&](Region& b) {
      zui::sections::add_space(b, 2.0f);
      if (card.id == "card_design") {
        hoop_body(b, app, inches, changed);
      } else if (card.id == "card_art") {
        art_body(b, app, inches);
      } else if (card.id == "card_fabric") {
        fabric_body(b, app, changed);
      } else if (card.id == "card_sewing") {
        sewing_body(b, app, inches);
      } else {
        // Every id not named above lands here, so a new card needs its own branch or it will show
        // the shortcuts.
        shortcuts_body(b);
      }
      zui::sections::add_space(b, 6.0f);
    });
  }
  // Runs after the last card, so several hoop and fabric edits in one frame are marked once.
  if (changed) app.mark_changed();
}

}  // namespace tavelo::app::properties
