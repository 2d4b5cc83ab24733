/*
 * Builds the rows of the library sheet and carries out its buttons. The row functions only read,
 * turning presets, saved entries and charts into titles, notes and flags. The button functions
 * change the front design or the library; take, save_current_hoop and add_or_correct return
 * whether the library changed, which is what save_if_changed needs to know. Text for a thread
 * chart waits in the LibrarySheet slot, whether typed, chosen or dropped, until add_or_correct
 * reads it as corrections to a built-in chart or as a new one.
 */
#include "app/state/production/library_form.hpp"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "app/state/core/app.hpp"
#include "app/state/documents/drawing.hpp"
#include "app/state/documents/imports.hpp"
#include "app/state/properties/properties_design.hpp"
#include "design/object.hpp"
#include "production/palette_csv.hpp"
#include "zorl/core/text.hpp"
#include "zorl/core/utf8.hpp"
#include "zorl/product/files.hpp"

namespace tavelo::app {

// The sheet's state lives in the App's slots, so code that runs later, such as a file panel's
// answer, can fetch it again instead of holding a reference.
LibrarySheet& library_sheet(App& app) { return app.slots.get<LibrarySheet>(); }
const LibrarySheet& library_sheet(const App& app) { return app.slots.get<LibrarySheet>(); }
namespace library_form {

namespace {
namespace library_form_detail {

std::string_view plural(std::size_t n) { return n == 1 ? "" : "s"; }

// Paths may hold bytes that are not valid UTF-8; the lossy conversion gives text that can go into
// a toast or a name field.
std::string file_name(const std::filesystem::path& path) { return zorl::core::utf8::lossy(path.filename().string()); }
std::string file_stem(const std::filesystem::path& path) { return zorl::core::utf8::lossy(path.stem().string()); }

// Removes entry `index` of the library's own list, keeping the others' order.
template <class T>
bool erase_at(std::vector<T>& list, std::optional<std::size_t> index) {
  // An empty index means no removal was asked for and counts as no change, as does one past the
  // end.
  if (!index || *index >= list.size()) return false;
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(*index));
  return true;
}

// Rows of a list whose last `own` entries are the person's.
template <class T, class Note>
std::vector<Row> rows_of(const std::vector<T>& all, std::size_t own, Note&& note) {
  // With 12 entries of which 5 are the person's, the first 7 are built in. The min keeps the
  // unsigned subtraction from wrapping if own exceeds the list.
  const std::size_t builtin = all.size() - std::min(own, all.size());
  std::vector<Row> rows;
  rows.reserve(all.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    Row row;
    row.title = all[i].name;
    row.note = note(all[i]);
    row.removable = i >= builtin;
    rows.push_back(std::move(row));
  }
  return rows;
}

void save_chart(App& app, const production::Palette& chart, const std::filesystem::path& path) {
  const auto written = zorl::product::write_atomic(path, production::palette_to_csv(chart));
  if (!written) {
    app.toast_err(fmt::format("Couldn't save the chart: {}", written.error().message));
    return;
  }
  app.toast(fmt::format("Saved {}", file_name(path)));
}

}  // namespace library_form_detail
}  // namespace

// Numbers 0 to 3 are cast as they are, so the order of Section's enumerators gives them their
// meaning.
Section section_of(std::uint8_t index) { return index > 3 ? Section::Hoops : static_cast<Section>(index); }

// ---- the rows ----

std::string fabric_note(const production::FabricPreset& fabric) {
  return fmt::format("Pull compensation {:.2f} mm, spacing \u00d7{:.2f}, {}. {}", fabric.pull_comp, fabric.density,
                     zorl::core::ascii_lower(fabric.stabilizer), fabric.notes);
}

std::string style_note(const production::SavedStyle& style) {
  const std::size_t layers = style.params.underlay.size();
  return fmt::format("{}, spacing {:.2f} mm, {} underlay layer{}", design::style_label(style.style),
                     style.params.spacing, layers, library_form_detail::plural(layers));
}

std::string patch_note(const production::PatchTemplate& patch, production::Units units) {
  std::string note = fmt::format("{}, {} \u00d7 {}, {} {}", drawing::shape_name(patch.spec.kind),
                                 production::fmt(units, patch.width), production::fmt(units, patch.height),
                                 production::fmt(units, patch.border), patch.merrow ? "faux-merrow border" : "border");
  if (patch.corner_radius > 0.0) note += ", corners rounded " + production::fmt(units, patch.corner_radius);
  if (patch.precut) note += ", precut";
  return note;
}

std::string hoop_note(const design::Hoop& hoop, production::Units units) {
  return fmt::format("{}, {} \u00d7 {}", properties::hoop_shape_label(hoop.shape), production::fmt(units, hoop.width),
                     production::fmt(units, hoop.height));
}

std::string chart_title(const production::Palette& chart) {
  const std::size_t n = chart.threads.size();
  return fmt::format("{}  ({} thread{})", chart.name, n, library_form_detail::plural(n));
}

std::vector<Row> fabric_rows(const production::Library& library) {
  return library_form_detail::rows_of(library.all_fabrics(), 0, &fabric_note);
}

std::vector<Row> stabilizer_rows(const design::Design& design) {
  std::vector<Row> rows;
  for (const production::StabilizerPreset& s : production::builtin_stabilizers()) {
    // Matched by name, since the design stores the preset's name and no index; a name outside the
    // presets flags no row.
    rows.push_back(Row{s.name, s.notes, false, s.name == design.info.stabilizer, false});
  }
  return rows;
}

std::vector<Row> weight_rows(const design::Design& design) {
  // A design that names no weight sews the usual 40 wt.
  const std::uint16_t weight = design.info.thread_weight == 0 ? 40 : design.info.thread_weight;
  std::vector<Row> rows;
  for (const production::ThreadPreset& p : production::builtin_thread_weights()) {
    rows.push_back(
        Row{p.name, fmt::format("Spacing \u00d7{:.1f} of 40 wt.", p.factor), false, p.weight == weight, false});
  }
  return rows;
}

std::vector<Row> style_rows(const production::Library& library) {
  return library_form_detail::rows_of(library.all_styles(), library.styles.size(), &style_note);
}

std::vector<Row> patch_rows(const production::Library& library) {
  const production::Units units = library.units;
  return library_form_detail::rows_of(library.all_patches(), library.patches.size(),
                                      [units](const production::PatchTemplate& p) { return patch_note(p, units); });
}

std::vector<Row> hoop_rows(const production::Library& library) {
  const production::Units units = library.units;
  return library_form_detail::rows_of(library.hoops, library.hoops.size(),
                                      [units](const design::Hoop& h) { return hoop_note(h, units); });
}

std::vector<Row> chart_rows(const production::Library& library, const std::vector<production::Palette>& charts) {
  // The library's own charts come last; the rest are built in.
  const std::size_t builtin = charts.size() - std::min(library.palettes.size(), charts.size());
  std::vector<Row> rows;
  rows.reserve(charts.size());
  for (std::size_t i = 0; i < charts.size(); ++i) {
    const production::Palette& chart = charts[i];
    Row row;
    row.title = chart_title(chart);
    row.note = chart.notes;
    row.removable = i >= builtin;
    // A built-in chart can't be removed, only have its corrections dropped, and that is offered
    // only when some fix names it.
    row.droppable = i < builtin && std::ranges::any_of(library.palette_fixes, [&](const production::PaletteFix& f) {
                      return f.palette == chart.name;
                    });
    rows.push_back(std::move(row));
  }
  return rows;
}

// All four fields must match exactly, so a hoop of the same name but another width counts as not
// saved.
bool hoop_saved(const production::Library& library, const design::Hoop& hoop) {
  return std::ranges::any_of(library.hoops, [&](const design::Hoop& h) {
    return h.name == hoop.name && h.width == hoop.width && h.height == hoop.height && h.shape == hoop.shape;
  });
}

std::string_view hoop_button(bool saved) {
  return saved ? "The current hoop is saved" : "Save the current hoop to the library";
}

bool has_text(std::string_view text) { return !zorl::core::ascii_trim(text).empty(); }

// Blanks around the typed name and the case of ASCII letters don't matter: " cotton " finds a
// chart named "Cotton". The index is a place in the list passed in, so use it with that same list.
std::optional<std::size_t> correction_target(const std::vector<production::Palette>& builtin,
                                             std::string_view typed_name) {
  const std::string_view name = zorl::core::ascii_trim(typed_name);
  for (std::size_t i = 0; i < builtin.size(); ++i) {
    if (zorl::core::ascii_iequals(builtin[i].name, name)) return i;
  }
  return std::nullopt;
}

// Uses the same name test as add_or_correct, so the button's words agree with what a click will
// do.
ImportButton import_button(std::string_view chart_name, std::string_view chart_csv) {
  const std::vector<production::Palette> builtin = production::builtin_palettes();
  const std::optional<std::size_t> target = correction_target(builtin, chart_name);
  return {target ? "Correct " + builtin[*target].name : std::string("Add chart"), has_text(chart_csv)};
}

// ---- the buttons ----

void apply_fabric(App& app, std::size_t index) {
  // The index counts through all_fabrics, the list fabric_rows shows, so a row's place can be
  // passed directly.
  const std::vector<production::FabricPreset> fabrics = app.library.all_fabrics();
  if (index >= fabrics.size()) return;
  production::apply_fabric(app.front.design, fabrics[index]);
  app.mark_changed();
  app.toast(fmt::format("Set up for {}", fabrics[index].name));
}

void use_stabilizer(App& app, std::size_t index) {
  const std::vector<production::StabilizerPreset> presets = production::builtin_stabilizers();
  if (index >= presets.size()) return;
  app.front.design.info.stabilizer = presets[index].name;
  app.mark_changed();
}

void use_thread_weight(App& app, std::size_t index) {
  const std::vector<production::ThreadPreset> presets = production::builtin_thread_weights();
  if (index >= presets.size()) return;
  production::apply_thread_weight(app.front.design, presets[index]);
  app.mark_changed();
  app.toast(fmt::format("Spacing adjusted for {}", presets[index].name));
}

// Here slots.remove counts within the library's own entries, not the displayed rows: with 7
// built-in charts and 2 own, row 8 counted from 0 is own entry 1. Styles, patches and hoops return
// at once, so drop and save_csv matter for charts alone.
bool take(App& app, List list, Slots slots) {
  production::Library& library = app.library;
  switch (list) {
    case List::Styles: return library_form_detail::erase_at(library.styles, slots.remove);
    case List::Patches: return library_form_detail::erase_at(library.patches, slots.remove);
    case List::Hoops: return library_form_detail::erase_at(library.hoops, slots.remove);
    case List::Charts: break;
  }
  bool changed = library_form_detail::erase_at(library.palettes, slots.remove);
  if (slots.drop) {
    const std::string& name = *slots.drop;
    // Toast and change depend on the count erased, so dropping corrections that are already gone
    // neither speaks nor causes a save.
    if (std::erase_if(library.palette_fixes, [&](const production::PaletteFix& f) { return f.palette == name; }) > 0) {
      app.toast(fmt::format("{} is back to the chart's own names and colours", name));
      changed = true;
    }
  }
  if (slots.save_csv) {
    // The name must be copied before the chart is moved into the callback. The callback owns the
    // chart because the panel may be answered after this call has returned and slots is gone.
    // Exporting leaves the library as it was, so changed isn't set.
    std::string suggested = slots.save_csv->name + ".csv";
    save_file(app, "CSV", "csv", std::move(suggested),
              [chart = std::move(*slots.save_csv)](App& a, Host&, std::optional<std::filesystem::path> path) {
                if (path) library_form_detail::save_chart(a, chart, *path);
              });
  }
  return changed;
}

bool save_current_hoop(App& app) {
  app.library.hoops.push_back(app.front.design.hoop);
  return true;
}

// The result tells whether the library needs saving, not whether the text was understood:
// corrections that all match already clear the form and still return false.
bool add_or_correct(App& app) {
  LibrarySheet& form = library_sheet(app);
  if (!has_text(form.chart_csv)) return false;
  const std::vector<production::Palette> builtin = production::builtin_palettes();
  if (const std::optional<std::size_t> target = correction_target(builtin, form.chart_name)) {
    const production::Palette& chart = builtin[*target];
    auto read = production::palette_fixes_from_csv(chart, form.chart_csv);
    // On a reading error the text stays in the form along with the message, so it can be mended
    // and tried again.
    if (!read) {
      form.chart_error = read.error().message;
      return false;
    }
    const std::size_t n = read->fixes.size();
    app.toast(fmt::format("Corrected {} colour{} of {} ({} already matched)", n, library_form_detail::plural(n),
                          chart.name, read->matching));
    app.library.fix_palette(std::move(read->fixes));
    form.chart_csv.clear();
    form.chart_error.reset();
    // Threads that all match already add no correction, so there is nothing to write.
    return n > 0;
  }
  auto read = production::palette_from_csv(form.chart_name, form.chart_name, form.chart_csv);
  if (!read) {
    form.chart_error = read.error().message;
    return false;
  }
  const std::size_t n = read->threads.size();
  // The toast has to come before the push_back, which moves the name and threads out of read.
  app.toast(fmt::format("Added {} ({} thread{})", read->name, n, library_form_detail::plural(n)));
  app.library.palettes.push_back(std::move(*read));
  form.chart_csv.clear();
  form.chart_error.reset();
  return true;
}

// There are three outcomes: the text, nothing for a file over the limit, after a toast, and an
// empty text for every other read error. Callers stop only on nothing, so an empty text replaces
// what the form held.
std::optional<std::string> read_chart_file(App& app, const std::filesystem::path& path) {
  auto text = zorl::product::read_whole_file(path, max_chart_bytes);
  if (text) return std::move(*text);
  // The message spells out 1 MiB, so it has to change along with max_chart_bytes.
  if (text.error().fault == zorl::product::ReadFault::TooLarge) {
    app.toast_err(
        fmt::format("{} is larger than 1 MiB, too large for a thread chart.", library_form_detail::file_name(path)));
    return std::nullopt;
  }
  return std::string();
}

void choose_csv(App& app) {
  panel::Request request{panel::Kind::OpenOne, {{"CSV", {"csv", "txt"}}}, {}, {}};
  // The answer may come frames later, so the form is fetched from the App inside the callback
  // rather than captured.
  ask_panel(app, std::move(request), [](App& a, Host&, std::optional<std::vector<std::filesystem::path>> paths) {
    if (!paths || paths->empty()) return;
    const std::filesystem::path& path = paths->front();
    std::optional<std::string> text = read_chart_file(a, path);
    if (!text) return;
    LibrarySheet& form = library_sheet(a);
    form.chart_csv = std::move(*text);
    // A name the person typed stays; the starting one gives way to the file's.
    if (form.chart_name.empty() || form.chart_name == "My threads")
      form.chart_name = library_form_detail::file_stem(path);
  });
}

// Unlike choose_csv, this replaces the name even when one was typed. The form is filled before the
// sheet opens, and a file that is too large leaves both as they were.
void open_dropped_csv(App& app, const std::filesystem::path& path) {
  std::optional<std::string> text = read_chart_file(app, path);
  if (!text) return;
  LibrarySheet& form = library_sheet(app);
  form.chart_csv = std::move(*text);
  form.chart_name = library_form_detail::file_stem(path);
  form.section = static_cast<std::uint8_t>(Section::Charts);
  app.open_sheet(SheetKind::Library);
}

void save_if_changed(App& app, bool changed) {
  if (changed) (void)app.save_library_edit();
}

}  // namespace library_form
}  // namespace tavelo::app
