/*
 * Works out what the export sheet shows for one frame as a plain View value, and applies the
 * sheet's clicks to the App. view only reads: machine and file type come from the App, design and
 * plan from the front document, and the needle stops from the caller. The click functions write
 * straight to the App, so the next call to view picks their changes up.
 */
#include "app/state/production/export_form.hpp"

#include <algorithm>
#include <fmt/format.h>

#include "app/state/core/app.hpp"
#include "app/state/documents/export.hpp"
#include "app/state/core/format_thousands.hpp"
#include "app/state/properties/properties_design.hpp"
#include "app/state/properties/properties_production.hpp"
#include "production/production.hpp"

namespace tavelo::app {
namespace export_form {

View view(const App& app, std::span<const production::NeedleStop> stops) {
  const Design& design = app.front.design;
  View v;

  for (const production::Machine& preset : production::machines()) {
    v.machines.push_back(
        {fmt::format("{}   {}", preset.label, upper_ext(preset.format)), preset.label == app.machine().label});
  }
  for (std::size_t i = 0; i < std::size(formats::all_formats); ++i) {
    const formats::Format f = formats::all_formats[i];
    v.types.push_back(fmt::format("{}  {}", upper_ext(f), formats::label(f)));
    if (f == app.export_format()) v.type = i;
  }
  switch (app.export_format()) {
    case formats::Format::Dst:
      v.type_note = dst_note;
      v.type_extra = TypeExtra::TcCheckbox;
      break;
    case formats::Format::Dsb:
      v.type_note = dsb_note;
      v.type_extra = TypeExtra::DsbWarning;
      break;
    case formats::Format::Svg: v.type_extra = TypeExtra::SvgText; break;
    default: break;
  }
  v.inches = app.library.units == production::Units::Inches;
  v.cut_text = std::ranges::any_of(design.objects, needs_cut_lines);

  const std::size_t pauses = app.front.plan.pauses().size();
  // Cutting at each pause gives one file more than there are pauses, so 2 pauses read as 3 files.
  // With none, the label stays empty and the warning off, even if split_at_stops is still set.
  if (pauses >= 1) {
    v.split_label = fmt::format("Split at pauses: {} files, each from the hoop centre", pauses + 1);
    v.split_warning = app.split_at_stops && !design.sewing.return_to_start;
  }

  // On a single-needle machine the whole needle plan is skipped, so the rows and their notes stay
  // empty.
  v.single_needle = app.machine().needles <= 1;
  if (!v.single_needle) {
    std::vector<std::size_t> threads;
    for (const production::NeedleStop& stop : stops) {
      if (stop.thread) threads.push_back(stop.thread->value);
    }
    // Sorting comes first because unique drops only neighbouring repeats: stops on threads 0, 1, 0
    // must count as 2 threads, not 3.
    std::ranges::sort(threads);
    const auto [first, last] = std::ranges::unique(threads);
    threads.erase(first, last);
    if (app.machine().needles < threads.size()) {
      v.rethread_note = fmt::format("{} threads but {} needles: some needles need rethreading mid-design.",
                                    threads.size(), app.machine().needles);
    }
    if (stops.size() > max_steps) {
      v.steps_note = fmt::format("{} colour steps: the EOX takes at most {}.", stops.size(), max_steps);
    }
    for (std::size_t i = 0; i < stops.size(); ++i) {
      const production::NeedleStop& stop = stops[i];
      PlanRow row;
      row.number = i + 1;
      if (stop.thread) {
        row.thread = design.thread(*stop.thread);
        row.swatch = row.thread.rgb;
      }
      // A pause text wins over the thread label, though the swatch set above stays when the step
      // has a thread.
      if (stop.note) {
        row.cell = CellText::Pause;
        row.text = *stop.note;
        v.pause_note = true;
      } else if (stop.thread) {
        row.cell = CellText::ThreadLabel;
      } else {
        row.cell = CellText::Word;
        row.text = std::string(no_thread);
      }
      row.needle = stop.needle;
      row.stitches = format_thousands(stop.stitches);
      v.plan.push_back(std::move(row));
    }
  }

  const std::size_t failing = failing_checks(app.front);
  if (failing >= 1) v.failing = fmt::format("{} check{} failing", failing, failing == 1 ? "" : "s");
  v.primary = properties::export_label(app.export_format());
  return v;
}

void pick_machine(App& app, const production::Machine& preset) {
  app.machine() = preset;
  app.export_format() = preset.format;
}

void pick_type(App& app, formats::Format format) { app.export_format() = format; }

// The caller must copy the record into before ahead of drawing the controls, since they edit the
// design's own record in place.
void end_sewing_edit(App& app, const design::params::Sewing& before) {
  if (properties::sewing_differs(before, app.front.design.sewing)) app.mark_changed();
}

void review(App& app) {
  app.left_tab = LeftTab::Checks;
  app.close_sheet();
}

}  // namespace export_form
}  // namespace tavelo::app
