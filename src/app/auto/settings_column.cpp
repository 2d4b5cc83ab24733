/*
 * Draws the settings column block by block, from the kind of artwork down to the notes about the
 * preview. The blocks read the automatic settings and the AutoState every frame and write a change
 * straight back. The finished width differs: it belongs to the document's backdrop, so a change
 * there also marks the document as changed. Blocks that need a backdrop, a preview or found words
 * leave themselves out until there is one. The kind of artwork comes first because a new kind
 * resets the options that the later blocks show.
 */
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "app/auto/auto.hpp"
#include "app/dialogs/sheet.hpp"
#include "app/state/auto/auto_column.hpp"
#include "app/state/properties/properties_design.hpp"
#include "app/state/auto/auto_state.hpp"
#include "ui/widgets.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/choice.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/sections.hpp"
#include "zorl/ui/widgets.hpp"

namespace tavelo::app {
namespace auto_ {

namespace gui = zorl::gui;
namespace zui = zorl::ui;

namespace {
namespace settings_detail {

using autodigitize::AutoOpts;
using autodigitize::PatchMode;
using autodigitize::Preset;
using zui::widgets::Param;
using zui::widgets::ParamUnit;

constexpr float note_size = 11.0f;

void space(gui::Region& ui, float points) { zui::sections::add_space(ui, points); }

// Gathers a field's settings in one call. The slider range is the part the slider spans and the
// value range is what the field accepts, so the first has to lie within the second: the finished
// width slides from 20 to 250 but accepts 5 to 600. Mind the order of the four limits, since the
// compiler can't tell swapped doubles apart. An empty `reset` leaves the field without a default
// value.
Param param(std::string_view label, std::string_view help, std::optional<double> reset, double slider_min,
            double slider_max, double min, double max, double step, ParamUnit unit) {
  Param p;
  p.default_value = reset;
  p.slider_range = {slider_min, slider_max};
  p.value_range = {min, max};
  p.label = std::string(label);
  p.help = std::string(help);
  p.step = step;
  p.unit = unit;
  return p;
}

// 1. The kind of artwork; a new kind resets the options.
void kind_block(gui::Region& ui, App& app) {
  section(ui, "Kind of artwork");
  // The control edits a copy, which leaves the old preset in place to compare with. Handing it the
  // setting itself would switch the kind without resetting the options, and choosing the kind
  // already in force must leave them alone.
  Preset chosen = app.auto_settings.preset;
  (void)zui::widgets::segmented<Preset>(
      ui, "Kind of artwork", chosen, {{Preset::Logo, "Logo"}, {Preset::LineArt, "Line art"}, {Preset::Photo, "Photo"}});
  if (chosen != app.auto_settings.preset) reset_auto_preset(app, chosen);
  (void)zui::widgets::faint(ui, preset_description(app.auto_settings.preset));
}

// 2. The finished width is the backdrop's, so a change is an edit of the document. It is
// the width of what is sewn: the image round it is laid wider by its margins.
void width_block(gui::Region& ui, App& app, bool inches) {
  if (!app.front.design.backdrop) return;
  design::Backdrop& art = *app.front.design.backdrop;
  space(ui, 4.0f);
  const double finished = design::finished_width(art);
  double width = finished;
  (void)zui::widgets::param(ui, width,
                            param("Finished width",
                                  "How wide the stitched design comes out. Its height follows the artwork. For a "
                                  "patch, its width edge to edge, border included.",
                                  std::nullopt, 20, 250, 5, 600, 0.5, ParamUnit::Length),
                            inches, false);
  // This runs every frame, so the width is written only when it differs from the one read above.
  // Without the check, merely showing the column would mark the document as changed. The
  // comparison is of bits, with no tolerance, so even the smallest real difference is kept.
  const double held = properties::held_length(width, finished);
  if (!properties::same_bits(held, finished)) {
    design::set_finished_width(art, held);
    app.mark_changed();
  }
}

// 3. The twill patch.
void patch_block(gui::Region& ui, App& app) {
  AutoState& state = app.front.auto_state();
  AutoOpts& opts = app.auto_settings;
  // This is also the guard for the next line, which reads the preview without a check:
  // patch_block_shown has to give false while there is no preview.
  if (!patch_block_shown(state.preview, opts)) return;
  const autodigitize::Analysis& analysis = state.preview->analysis;
  space(ui, 6.0f);
  section_with_note(ui, "Patch", "This artwork looks like a patch: a band round its edge and one colour filling it.");
  space(ui, 2.0f);
  // The box folds the patch modes into two states, with every mode but Off shown as ticked. The
  // mode is written only when the box changes, so drawing it doesn't replace the mode in force.
  bool ticked = opts.patch_mode != PatchMode::Off;
  if (tavelo::ui::widgets::checkbox(ui, ticked, "Make it a twill patch").changed)
    opts.patch_mode = patch_mode_for(ticked);
  // `ticked` already holds the new value here, so unticking the box hides the rest of the block in
  // the same frame.
  if (!ticked) {
    (void)zui::widgets::faint(ui, "Off, every colour is sewn, the one filling it too.");
    return;
  }
  // The analysis may have no filling colour to name, and then the twill note is left out while the
  // border choice stays.
  const std::optional<Rgb> fill = patch_fill(analysis);
  if (fill) patch_row(ui, *fill);
  bool merrow = border_is_merrow(opts);
  if (zui::widgets::segmented<bool>(ui, "Border", merrow, {{false, "Satin"}, {true, "Faux merrow"}})) {
    set_border(opts, merrow);
  }
  // The size is measured on the preview's design, so it is shown only while that preview matches
  // the settings; after a change the line goes away instead of giving an old size. A ticked box
  // isn't enough either: the analysis must hold a patch.
  if (state.current() && analysis.patch) {
    const std::string size = finished_size(state.preview->design, app.library.units);
    (void)zui::widgets::faint(ui, fmt::format("Finished size {}, border included.", size));
  }
}

// 4. The colours: the count, then the list once a preview shows them.
void colours_block(gui::Region& ui, App& app) {
  AutoState& state = app.front.auto_state();
  AutoOpts& opts = app.auto_settings;
  space(ui, 6.0f);
  section(ui, "Colours");
  // An empty count means automatic, so one optional serves as both the switch and the number.
  // Unticking the box fills in a starting count, which makes the field below appear in the same
  // frame; ticking it again drops the number.
  bool automatic = !opts.colours.has_value();
  if (tavelo::ui::widgets::checkbox(ui, automatic, "Count the colours for me").changed) {
    if (automatic) {
      opts.colours.reset();
    } else {
      opts.colours = starting_colour_count(state.preview);
    }
  }
  if (opts.colours) {
    // The field works on doubles, so the count goes through a local one and comes back by way of
    // thread_colours, which is also given the count before the change. Without a change the stored
    // count isn't touched.
    double count = *opts.colours;
    if (zui::widgets::param(ui, count,
                            param("Thread colours", "How many colours to keep. Nearby shades merge into one thread.", 6,
                                  1, 15, 1, 15, 1, ParamUnit::Count),
                            false, false)
            .changed) {
      opts.colours = thread_colours(count, *opts.colours);
    }
  }
  // The count above can be set before there is a preview, but the list can't be drawn without one.
  // The waiting line needs artwork, as otherwise there are no colours to find.
  if (!state.preview) {
    if (app.front.artwork) (void)zui::widgets::faint(ui, "Finding the colours\u2026");
    return;
  }
  colour_list(ui, app);
}

// 6. Words found in the artwork, each liftable as lettering.
void words_block(gui::Region& ui, App& app) {
  AutoState& state = app.front.auto_state();
  // The result is null until the job is done, and it may also be an empty list. Either way the
  // heading is left out too.
  const std::vector<vision::FoundText>* found = state.words_job.done();
  if (found == nullptr || found->empty()) return;
  space(ui, 6.0f);
  section_with_note(ui, "Words",
                    "Lettering takes the words' size, place and angle, and stays editable: its text, font and "
                    "spacing. Off, the words are sewn from the artwork as satin.");
  space(ui, 2.0f);
  for (std::size_t i = 0; i < found->size(); ++i) {
    // Ticks belong to words by position, and the two lists may differ in length, so both the read
    // and the write check the index. With three words and two ticks, the third word shows unticked
    // and a click on it stores nothing.
    bool ticked = i < state.chosen_words.size() && state.chosen_words[i];
    const std::string label = fmt::format("Sew \u201c{}\u201d as lettering", (*found)[i].text);
    if (tavelo::ui::widgets::checkbox(ui, ticked, label).changed && i < state.chosen_words.size()) {
      state.chosen_words[i] = ticked;
    }
  }
}

// 7. How the parts are stitched.
void stitches_block(gui::Region& ui, App& app, bool inches) {
  AutoOpts& opts = app.auto_settings;
  // There may be no preferred chart; the note is then asked for with an empty name.
  const production::Palette* chart = preferred_chart(app);
  space(ui, 6.0f);
  section_with_note(ui, "Stitches", stitches_note(chart ? std::string_view(chart->name) : std::string_view()));
  space(ui, 2.0f);
  (void)zui::widgets::param(ui, opts.speck_area,
                            param("Merge specks smaller than",
                                  "A colour region smaller than this takes the colour it borders most, so it doesn't "
                                  "sew as a speck.",
                                  1.0, 0.5, 10, 0.1, 50, 0.1, ParamUnit::Area),
                            inches, false);
  // Photo artwork has a default spacing of 0.42 and the other kinds 0.4. This sets only what the
  // field resets to; the spacing in force stays as it is.
  Param spacing = param("Fill spacing", "Distance between rows of the fills. Smaller spacing adds stitches.",
                        opts.preset == autodigitize::Preset::Photo ? 0.42 : 0.4, 0.3, 1.0, 0.25, 1.5, 0.01,
                        ParamUnit::Length);
  spacing.ends = {"Denser", "Lighter"};
  (void)zui::widgets::param(ui, opts.spacing_mm, spacing, inches, false);
  (void)tavelo::ui::widgets::angle_param(
      ui, opts.angle_deg,
      param("Stitch direction", "Which way the fill rows run.", 45, -180, 180, -180, 180, 1, ParamUnit::Angle), false);
  space(ui, 4.0f);
  namespace w = tavelo::ui::widgets;
  (void)w::checkbox(ui, opts.turn_per_colour, "Turn the stitch direction per colour");
  // For a photo these two boxes are hidden, not cleared: their options keep whatever values they
  // had.
  if (opts.preset != autodigitize::Preset::Photo) {
    (void)w::checkbox(ui, opts.satin_narrow_bands, "Satin for narrow bands");
    (void)w::checkbox(ui, opts.blended_gradients, "Sew gradients as blended fills");
  }
  (void)w::checkbox(ui, opts.outline_darkest, "Outline in the darkest colour");
  const gui::Response smooth = w::checkbox(ui, opts.smooth_joins, "Smooth joins");
  (void)zui::container::backing_on_hover_text(ui, smooth,
                                              "Even out the curvature where traced curves meet, so they don't "
                                              "change how tightly they bend at a point. Off keeps the curves exactly "
                                              "as fitted.");
}

// 8. What is worth knowing about the preview shown.
void worth_knowing_block(gui::Region& ui, App& app) {
  // The notes are gathered afresh each frame, so they follow the state without being stored. With
  // none, the heading and its space are left out as well.
  const std::vector<std::string> notes = worth_knowing(app.front.auto_state());
  if (notes.empty()) return;
  const zorl::theme::Tokens t = zorl::theme::Tokens::get();
  space(ui, 6.0f);
  section(ui, "Worth knowing");
  for (const std::string& note : notes) {
    // Icon and note share one row that doesn't wrap, while the note itself does, so a long note
    // continues beside the icon and not beneath it.
    auto row = ui.child(gui::Layout::across());
    (void)tavelo::ui::widgets::text_label(*row, "\uE4E0", {note_size, ""}, t.warning, tavelo::ui::widgets::Lines::One);
    (void)tavelo::ui::widgets::text_label(*row, note, {note_size, ""}, t.text, tavelo::ui::widgets::Lines::Wrapped);
  }
}

}  // namespace settings_detail
}  // namespace

void auto_settings_column(gui::Region& ui, App& app) {
  namespace d = settings_detail;
  // Read once and handed to both blocks with measured fields, so that they show the same unit
  // within a frame.
  const bool inches = app.library.units == production::Units::Inches;
  d::kind_block(ui, app);
  d::width_block(ui, app, inches);
  d::patch_block(ui, app);
  d::colours_block(ui, app);
  // The fifth block is a single box, so it is drawn here without a function of its own.
  d::space(ui, 6.0f);
  section(ui, "Background");
  (void)tavelo::ui::widgets::checkbox(ui, app.auto_settings.leave_background, "Leave the background colour unsewn");
  d::words_block(ui, app);
  d::stitches_block(ui, app, inches);
  d::worth_knowing_block(ui, app);
}

}  // namespace auto_
}  // namespace tavelo::app
