/*
 * Works out what each setup page shows and applies what the person picks. The step lives in the
 * sheet forms and may run past the last page, so the texts, the footer and the button presses go
 * through `page` before using it. Picks change the app at once, while the chosen chart stays an
 * index in the forms until `finish_setup` turns it into a name and stores the library.
 */
#include "app/state/documents/setup.hpp"

#include <algorithm>
#include <cctype>

#include <fmt/format.h>

#include "app/state/documents/export.hpp"
#include "app/state/core/app.hpp"
#include "app/state/documents/sheet_forms.hpp"
#include "production/production.hpp"

namespace tavelo::app {
namespace setup {

// With four pages, step 2 gives 2 and step 7 gives 3, so the result can index `page_names`
// directly.
std::size_t page(std::size_t step) { return std::min<std::size_t>(step, page_names.size() - 1); }

std::string intro(std::size_t step) {
  const std::size_t p = page(step);
  return fmt::format("Step {} of {}: {}", p + 1, page_names.size(), page_names[p]);
}

std::string machine_row(const production::Machine& machine) {
  const std::string needles = machine.needles == 1 ? std::string("1 needle") : fmt::format("{} needles", machine.needles);
  return fmt::format("{}   {}, {}", machine.label, needles, upper_ext(machine.format));
}

std::string palette_row(const production::Palette& palette) {
  return fmt::format("{} ({} colours)", palette.name, palette.threads.size());
}

std::optional<std::size_t> hoop_preset_of(const design::Hoop& hoop) {
  const auto presets = design::hoop_presets();
  for (std::size_t i = 0; i < presets.size(); ++i) {
    const design::Hoop& p = presets[i];
    // The match is exact: a built-in hoop with only its name or one measure changed no longer
    // counts as a preset.
    if (p.name == hoop.name && p.width == hoop.width && p.height == hoop.height && p.shape == hoop.shape) return i;
  }
  return std::nullopt;
}

void pick_machine(App& app, const production::Machine& preset) {
  // The two are set together; with the machine alone, the export would still offer the earlier
  // file type.
  app.machine() = preset;
  app.export_format() = preset.format;
}

void pick_hoop(App& app, std::size_t preset) {
  const auto presets = design::hoop_presets();
  if (preset >= presets.size()) return;
  app.front.design.hoop = presets[preset];
  app.front.fit_view = true;
}

Footer footer(std::size_t step) {
  const std::size_t p = page(step);
  if (p + 1 == page_names.size()) return {true, Button::StartDesigning, Button::OpenTutorials};
  return {p > 0, Button::Next, Button::Skip};
}

std::string_view label(Button button) {
  switch (button) {
    case Button::Back: return "Back";
    case Button::Next: return "Next";
    case Button::Skip: return "Skip";
    case Button::StartDesigning: return "Start designing";
    case Button::OpenTutorials: return "Open the tutorials";
  }
  // Reached only by a value outside the enum. With no default label, compilers can warn when a new
  // button lacks a case.
  return "";
}

void press(App& app, Button button) {
  switch (button) {
    case Button::Back:
      // The first page stays at 0, since an unsigned 0 minus 1 would wrap to a huge step. Counting
      // from the clamped page makes a stored step of 9 go back to 2, not to 8, which would still
      // show the last page.
      sheet_forms(app).setup.step = page(sheet_forms(app).setup.step) == 0 ? 0 : page(sheet_forms(app).setup.step) - 1;
      return;
    case Button::Next: sheet_forms(app).setup.step = page(sheet_forms(app).setup.step) + 1; return;
    // Skipping ends setup just as finishing does, so it also marks setup done and takes the chart
    // selected so far.
    case Button::Skip:
    case Button::StartDesigning: finish_setup(app, false); return;
    case Button::OpenTutorials: finish_setup(app, true); return;
  }
}

}  // namespace setup

void finish_setup(App& app, bool tutorials) {
  // Set before `store_library`, so that the saved library carries it.
  app.library.setup_done = true;
  const auto palettes = app.library.all_palettes();
  // An index past the end of the palettes leaves the library's chart as it was.
  if (sheet_forms(app).setup.palette < palettes.size())
    app.library.chart = palettes[sheet_forms(app).setup.palette].name;
  if (const Status saved = app.store_library(); !saved) {
    app.toast_err(fmt::format("Couldn't save your setup: {}", saved.error().message));
  }
  app.sheet = tutorials ? SheetKind::Tutorials : SheetKind::None;
}

}  // namespace tavelo::app
