/*
 * Tests the logic behind the library sheet: the rows, notes and button labels it shows, and the
 * edits, imports and exports it performs. A test sets up the app's state, calls a free function of
 * `library_form`, then checks the returned value, the app, the toasts and, where saving matters,
 * the library file in a scratch folder. Edits happen in memory and return whether the library
 * changed; `save_if_changed` then writes it, so a test about the file must run both in that order.
 * File panels work in two steps: a call opens the panel, and the rest of its work runs only once
 * the panel is answered and polled.
 */
#include "app/state/production/library_form.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/state/core/app.hpp"
#include "production/palette_csv.hpp"
#include "app/state/documents/imports.hpp"
#include "app/state/state_support.hpp"
#include "zorl/core/text.hpp"

namespace tavelo::app {
namespace {

namespace fs = std::filesystem;
namespace lf = library_form;
using production::Units;

// Joins the app's test state with googletest's fixture, so a fresh app, fake host and scratch
// folder come with each test. The helpers are public because some case tables hold plain functions
// that receive a `LibraryForm&` and call `answer` or reach `app` from outside the class.
class LibraryForm : public state_test::StateTest, public ::testing::Test {
 public:
  fs::path library_file() const { return scratch / "data" / "library.json"; }
  // The library as written to disk; none while nothing was written.
  std::optional<production::Library> stored() const {
    // The check for the file keeps "never saved" apart from "saved with nothing in it". Tests rely
    // on both: no value means no write happened, while a value with empty lists means the removal
    // of the last entry reached the disk.
    if (!fs::exists(library_file())) return std::nullopt;
    // Reads the file anew on each call, so comparing the result with `app.library` checks writing
    // and reading together.
    return production::Library::load_from(library_file()).library;
  }
  // Keeps the order in which the toasts were raised, as does `infos`, so `back()` is the latest
  // message and a size check shows that nothing was told twice.
  std::vector<std::string> errors() const {
    std::vector<std::string> out;
    for (const auto& [text, error] : toasts())
      if (error) out.push_back(text);
    return out;
  }
  std::vector<std::string> infos() const {
    std::vector<std::string> out;
    for (const auto& [text, error] : toasts())
      if (!error) out.push_back(text);
    return out;
  }
  // A file of the given text in the scratch folder.
  fs::path file_named(const std::string& name, const std::string& text) const {
    const fs::path path = scratch / "files" / name;
    fs::create_directories(path.parent_path());
    // Binary mode keeps line ends and the byte count exactly as given, which the size limit tests
    // need. The stream is a temporary, so the file is flushed and closed before the path is
    // returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // Answers the open panel with `path` (none: cancelled) and runs what waited on it.
  void answer(std::optional<fs::path> path) {
    // The answer has to be queued before the poll, since the poll is what hands it on. Call this
    // only after something has opened a panel.
    host.panel_answers.push_back(path ? panel::Answer{panel::Status::Chosen, {*path}}
                                      : panel::Answer{panel::Status::Cancelled, {}});
    poll_panels(app, host);
  }
  // What the "Thread charts" section's rows and its import would do in one frame.
  bool chart_frame(lf::Slots slots) {
    // All slots of a frame are taken first and the library is saved once afterwards. Saving after
    // each slot would write the file twice, and show a failure twice, when a frame both removes a
    // chart and drops corrections.
    const bool changed = lf::take(app, lf::List::Charts, std::move(slots));
    lf::save_if_changed(app, changed);
    return changed;
  }

  // Returns a copy, so a test may rename or alter it freely. The position matters too: tests look
  // for this chart at index 1 of `all_palettes()` and of the chart rows.
  static production::Palette brother() { return production::builtin_palettes()[1]; }
  // The chart's thread `i` as a CSV line, with another name when one is given.
  static std::string csv_line(const production::PaletteThread& t, std::optional<std::string> name = std::nullopt) {
    // Each colour part is padded to two hex digits, as the reader demands six: {1, 2, 3} becomes
    // #010203. The closing line break lets several results be joined into one CSV text.
    return fmt::format("{},{},#{:02x}{:02x}{:02x}\n", t.code, name.value_or(t.name), t.rgb.r, t.rgb.g, t.rgb.b);
  }
};

// ---- sections and rows ----

TEST(LibrarySections, EveryIndexAboveThreeShowsTheHoops) {
  struct Case {
    std::uint8_t index;
    lf::Section shown;
  };
  // 4 is the last index with a section of its own; 5 and 255, the largest value the type holds,
  // check that anything beyond it falls back to the hoops.
  for (const Case c : {Case{0, lf::Section::Fabrics}, Case{1, lf::Section::Charts}, Case{2, lf::Section::Styles},
                       Case{3, lf::Section::Patches}, Case{4, lf::Section::Hoops}, Case{5, lf::Section::Hoops},
                       Case{255, lf::Section::Hoops}}) {
    EXPECT_EQ(lf::section_of(c.index), c.shown) << int(c.index);
  }
}

TEST_F(LibraryForm, AnEmptyLibraryShowsTheBuiltInEntriesWithoutRemoveButtons) {
  EXPECT_TRUE(lf::hoop_rows(app.library).empty());
  EXPECT_FALSE(lf::hoop_saved(app.library, app.front.design.hoop));
  EXPECT_EQ(lf::hoop_button(false), "Save the current hoop to the library");

  struct Case {
    const char* list;
    std::vector<lf::Row> rows;
    std::size_t builtin;
  };
  // The row counts must equal the built-in counts exactly, so a list that added a placeholder row
  // for an empty library would fail here.
  const Case cases[] = {
      {"styles", lf::style_rows(app.library), production::builtin_styles().size()},
      {"patches", lf::patch_rows(app.library), production::builtin_patches().size()},
      {"fabrics", lf::fabric_rows(app.library), production::builtin_fabrics().size()},
      {"charts", lf::chart_rows(app.library, app.library.all_palettes()), production::builtin_palettes().size()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    ASSERT_EQ(c.rows.size(), c.builtin);
    for (const lf::Row& row : c.rows) {
      EXPECT_FALSE(row.removable) << row.title;
      EXPECT_FALSE(row.droppable) << row.title;
    }
  }
  EXPECT_EQ(lf::patch_rows(app.library)[0].title, "Round 3 in (76 mm)");
}

TEST_F(LibraryForm, ThePersonsOwnEntriesFollowTheBuiltInOnesAndAreRemovable) {
  // Copies a built-in entry and changes only its name, so the new row can differ from a built-in
  // one only by where the entry is stored, not by its content.
  production::SavedStyle style = production::builtin_styles()[0];
  style.name = "My satin";
  app.library.styles.push_back(style);
  production::PatchTemplate patch = production::builtin_patches()[0];
  patch.name = "Club badge";
  app.library.patches.push_back(patch);
  production::FabricPreset fabric = production::builtin_fabrics()[0];
  fabric.name = "My denim";
  app.library.fabrics.push_back(fabric);

  const auto styles = lf::style_rows(app.library);
  ASSERT_EQ(styles.size(), production::builtin_styles().size() + 1);
  EXPECT_EQ(styles.back().title, "My satin");
  EXPECT_TRUE(styles.back().removable);
  // The row just before the person's own is the last built-in one. Checking both sides of the
  // boundary catches a removable flag that is off by one.
  EXPECT_FALSE(styles[styles.size() - 2].removable);
  const auto patches = lf::patch_rows(app.library);
  EXPECT_EQ(patches.back().title, "Club badge");
  EXPECT_TRUE(patches.back().removable);
  // The person's fabrics show, but this sheet never removes one.
  const auto fabrics = lf::fabric_rows(app.library);
  EXPECT_EQ(fabrics.back().title, "My denim");
  EXPECT_FALSE(fabrics.back().removable);
}

TEST_F(LibraryForm, FabricNotesAreInMillimetresWhateverTheUnits) {
  production::FabricPreset f;
  f.name = "Knit";
  f.pull_comp = 0.25;
  f.density = 1.1;
  f.stabilizer = "Cutaway (2.5 oz)";
  f.notes = "Stretchy.";
  // The library is set to inches to show that the setting has no effect: `fabric_note` receives
  // the preset alone.
  app.library.units = Units::Inches;
  // The spacing factor is written with two decimals, so 1.1 reads 1.10, and the stabilizer's first
  // letter is lowered because it stands mid-sentence: "Cutaway" becomes "cutaway".
  EXPECT_EQ(lf::fabric_note(f), "Pull compensation 0.25 mm, spacing \u00d71.10, cutaway (2.5 oz). Stretchy.");
}

TEST_F(LibraryForm, AStabilizerIsInUseOnlyWhenTheDesignNamesItExactly) {
  const std::string first = production::builtin_stabilizers()[0].name;
  struct Case {
    std::string design;
    bool first_in_use;
  };
  // An empty name matches no row, and neither a change of case nor one trailing blank is forgiven.
  // This is stricter than the chart import, which ignores both when it looks up a name.
  for (const Case& c :
       {Case{"", false}, Case{first, true}, Case{zorl::core::ascii_lower(first), false}, Case{first + " ", false}}) {
    SCOPED_TRACE(c.design);
    app.front.design.info.stabilizer = c.design;
    const auto rows = lf::stabilizer_rows(app.front.design);
    EXPECT_EQ(rows[0].in_use, c.first_in_use);
    for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_FALSE(rows[i].in_use) << rows[i].title;
  }

  // Clears the marks left by the setup, so that `marks()` afterwards speaks only of what
  // `use_stabilizer` did. Unlike a fabric or a thread weight, a stabilizer is set without a toast.
  clear_marks();
  lf::use_stabilizer(app, 1);
  EXPECT_EQ(app.front.design.info.stabilizer, production::builtin_stabilizers()[1].name);
  EXPECT_EQ(marks(), true);
  EXPECT_TRUE(app.toasts.empty());
}

TEST_F(LibraryForm, AWeightStoredAsZeroSewsAsFortyWeight) {
  struct Case {
    std::uint16_t stored;
    std::optional<std::uint16_t> in_use;
  };
  // 12 stands for a weight that no preset has. Its empty `in_use` compares unequal to every
  // preset's weight, so the loop below then expects no row at all to be marked.
  for (const Case c : {Case{0, 40}, Case{40, 40}, Case{60, 60}, Case{30, 30}, Case{12, std::nullopt}}) {
    SCOPED_TRACE(c.stored);
    app.front.design.info.thread_weight = c.stored;
    const auto rows = lf::weight_rows(app.front.design);
    const auto presets = production::builtin_thread_weights();
    ASSERT_EQ(rows.size(), presets.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].in_use, c.in_use == presets[i].weight) << rows[i].title;
      EXPECT_EQ(rows[i].note, fmt::format("Spacing \u00d7{:.1f} of 40 wt.", presets[i].factor));
    }
  }
  EXPECT_EQ(lf::weight_rows(app.front.design)[1].note, "Spacing \u00d70.8 of 40 wt.");
}

TEST_F(LibraryForm, UsingAThreadWeightRescalesTheDesignAndSaysSo) {
  select_new(state_test::square(0, 0, 10), design::Style::Tatami);
  // Must be read before the weight changes, as the spacing is rescaled in place.
  const double before = app.front.design.objects[0].params.spacing;
  // A stored 0 counts as 40 wt, whose factor is the reference, so going to 60 wt multiplies the
  // spacing by 0.8 and not by some ratio with zero.
  app.front.design.info.thread_weight = 0;
  clear_marks();
  lf::use_thread_weight(app, 1);  // 60 wt, factor 0.8 against 40 wt
  EXPECT_EQ(app.front.design.info.thread_weight, 60);
  EXPECT_DOUBLE_EQ(app.front.design.objects[0].params.spacing, before * 0.8);
  EXPECT_EQ(marks(), true);
  EXPECT_EQ(infos(), std::vector<std::string>{"Spacing adjusted for 60 wt (fine lettering)"});
  // The weight belongs to the design, so the library file must not appear.
  EXPECT_FALSE(stored());
}

TEST_F(LibraryForm, ApplyingAFabricChangesTheDesignAndLeavesTheLibraryFileAlone) {
  select_new(state_test::square(0, 0, 10), design::Style::Tatami);
  // Copied from the same index that `apply_fabric` gets below. With no fabrics of the person's
  // own, the rows and the built-in list share their numbering.
  const production::FabricPreset fabric = production::builtin_fabrics()[2];
  clear_marks();
  lf::apply_fabric(app, 2);
  EXPECT_EQ(app.front.design.objects[0].params.pull_comp, fabric.pull_comp);
  EXPECT_EQ(app.front.design.info.fabric, fabric.name);
  EXPECT_EQ(marks(), true);
  EXPECT_EQ(infos(), std::vector<std::string>{"Set up for " + fabric.name});
  EXPECT_FALSE(fs::exists(library_file()));
}

TEST_F(LibraryForm, StyleNotesCountTheirUnderlayLayers) {
  production::SavedStyle style;
  style.style = design::Style::Tatami;
  style.params.spacing = 0.4;
  struct Case {
    std::size_t layers;
    const char* note;
  };
  for (const Case c : {Case{0, "Tatami fill, spacing 0.40 mm, 0 underlay layers"},
                       Case{1, "Tatami fill, spacing 0.40 mm, 1 underlay layer"},
                       Case{2, "Tatami fill, spacing 0.40 mm, 2 underlay layers"}}) {
    // Only the number of layers counts for the note, so default layers will do. Zero takes the
    // plural, like two.
    style.params.underlay.resize(c.layers);
    EXPECT_EQ(lf::style_note(style), c.note);
  }
  // The shown word can differ from the enumerator: `Guided` reads "Curved fill".
  style.style = design::Style::Guided;
  style.params.underlay.clear();
  EXPECT_EQ(lf::style_note(style), "Curved fill, spacing 0.40 mm, 0 underlay layers");
}

TEST_F(LibraryForm, PatchAndHoopNotesFollowTheUnits) {
  production::PatchTemplate p;
  p.spec.kind = design::paths::ShapeKind::Ellipse;
  p.width = 100.0;
  p.height = 50.8;
  p.border = 4.0;
  struct Case {
    Units units;
    double radius;
    bool precut;
    bool merrow;
    const char* note;
  };
  // Millimetres show one decimal and inches two: 100 / 25.4 gives 3.94, 50.8 / 25.4 gives 2.00 and
  // the 4 mm border 0.16. A radius of 0 leaves out the corner phrase, and the optional parts keep
  // a fixed order: border, corners, precut.
  const Case cases[] = {
      {Units::Millimetres, 0.0, false, false, "Ellipse, 100.0 mm \u00d7 50.8 mm, 4.0 mm border"},
      {Units::Millimetres, 0.0, true, false, "Ellipse, 100.0 mm \u00d7 50.8 mm, 4.0 mm border, precut"},
      {Units::Millimetres, 6.0, true, true,
       "Ellipse, 100.0 mm \u00d7 50.8 mm, 4.0 mm faux-merrow border, corners rounded 6.0 mm, precut"},
      {Units::Inches, 0.0, false, true, "Ellipse, 3.94 in \u00d7 2.00 in, 0.16 in faux-merrow border"},
      {Units::Inches, 25.4, false, false, "Ellipse, 3.94 in \u00d7 2.00 in, 0.16 in border, corners rounded 1.00 in"},
  };
  for (const Case& c : cases) {
    p.corner_radius = c.radius;
    p.precut = c.precut;
    // Having a look at all is what turns "border" into "faux-merrow border"; no value means a
    // plain border.
    p.merrow = c.merrow ? std::optional(design::params::MerrowLook::Rope) : std::nullopt;
    EXPECT_EQ(lf::patch_note(p, c.units), c.note);
  }

  const design::Hoop hoop{"Big", 100.0, 80.0, design::HoopShape::Round};
  EXPECT_EQ(lf::hoop_note(hoop, Units::Millimetres), "Round or oval, 100.0 mm \u00d7 80.0 mm");
  EXPECT_EQ(lf::hoop_note(hoop, Units::Inches), "Round or oval, 3.94 in \u00d7 3.15 in");
  app.library.hoops.push_back(hoop);
  app.library.units = Units::Inches;
  // Here the units come from the library and not from an argument, so `app.library.units` must be
  // set before the rows are built.
  EXPECT_EQ(lf::hoop_rows(app.library), (std::vector<lf::Row>{{"Big", "Round or oval, 3.94 in \u00d7 3.15 in", true}}));
}

// ---- hoops ----

TEST_F(LibraryForm, TheCurrentHoopIsSavedUntilItsWidthOrNameChanges) {
  app.front.design.hoop = design::Hoop{"Field", 100.0, 100.0, design::HoopShape::Rect};
  lf::save_if_changed(app, lf::save_current_hoop(app));
  EXPECT_TRUE(lf::hoop_saved(app.library, app.front.design.hoop));
  ASSERT_TRUE(stored());
  EXPECT_EQ(stored()->hoops, (std::vector<design::Hoop>{app.front.design.hoop}));

  struct Case {
    const char* what;
    void (*change)(design::Hoop&);
  };
  // Each case changes a single field, so each shows that this field takes part in the comparison.
  // `nextafter` moves the width by the smallest step a double allows, which rules out any
  // tolerance, and "field" against "Field" rules out ignoring case.
  const Case cases[] = {
      {"a hair wider", [](design::Hoop& h) { h.width = std::nextafter(h.width, 200.0); }},
      {"taller", [](design::Hoop& h) { h.height = 101.0; }},
      {"renamed", [](design::Hoop& h) { h.name = "field"; }},
      {"round", [](design::Hoop& h) { h.shape = design::HoopShape::Round; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Works on a copy, so the changes don't pile up and the design keeps the hoop that was saved.
    design::Hoop changed = app.front.design.hoop;
    c.change(changed);
    EXPECT_FALSE(lf::hoop_saved(app.library, changed));
  }
}

TEST_F(LibraryForm, RemovingTheLastHoopWritesTheLibrary) {
  app.library.hoops = {{"A", 100, 100, design::HoopShape::Rect}, {"B", 130, 180, design::HoopShape::Rect}};
  // An index past the list names nothing: no change, nothing written.
  EXPECT_FALSE(lf::take(app, lf::List::Hoops, {.remove = 2}));
  // The result isn't handed to `save_if_changed`, so this removal stays in memory. B then moves to
  // index 0, which is why the next removal uses 0 again.
  EXPECT_TRUE(lf::take(app, lf::List::Hoops, {.remove = 0}));
  EXPECT_EQ(app.library.hoops.size(), 1u);
  EXPECT_EQ(app.library.hoops[0].name, "B");
  lf::save_if_changed(app, lf::take(app, lf::List::Hoops, {.remove = 0}));
  EXPECT_TRUE(lf::hoop_rows(app.library).empty());
  ASSERT_TRUE(stored());
  // The now empty list must be written as well; skipping the save for an empty library would bring
  // the last hoop back on the next load.
  EXPECT_TRUE(stored()->hoops.empty());
}

TEST_F(LibraryForm, RemovingAStyleOrTemplateKeepsTheOthersInOrder) {
  for (const char* name : {"one", "two", "three"}) {
    production::SavedStyle s;
    s.name = name;
    app.library.styles.push_back(s);
    production::PatchTemplate p;
    p.name = name;
    app.library.patches.push_back(p);
  }
  // The index counts the person's own entries, not the rows on screen, where the built-in ones
  // come first. So 1 removes "two" from one, two, three.
  EXPECT_TRUE(lf::take(app, lf::List::Styles, {.remove = 1}));
  EXPECT_TRUE(lf::take(app, lf::List::Patches, {.remove = 0}));
  EXPECT_EQ(app.library.styles.size(), 2u);
  EXPECT_EQ(app.library.styles[0].name, "one");
  EXPECT_EQ(app.library.styles[1].name, "three");
  EXPECT_EQ(app.library.patches[0].name, "two");
  EXPECT_EQ(app.library.patches[1].name, "three");
}

// ---- thread charts: the import ----

TEST_F(LibraryForm, TheTypedNameFindsABuiltInChartWithoutCaseOrSurroundingBlanks) {
  struct Case {
    const char* name;
    const char* csv;
    lf::ImportButton button;
  };
  // The name decides the label and the CSV text decides whether the button is enabled, each
  // independently: a blank text still shows "Correct ..." for a known chart. The text is only
  // tested for being blank, so "x" enables the button although it is no valid line; the reader
  // judges that later.
  const Case cases[] = {
      {"brother (pes/pec chart)", "1,a,#000000", {"Correct Brother (PES/PEC chart)", true}},
      {"BROTHER (PES/PEC CHART)", "1,a,#000000", {"Correct Brother (PES/PEC chart)", true}},
      {"  Brother (PES/PEC chart)\t\n", "1,a,#000000", {"Correct Brother (PES/PEC chart)", true}},
      {"janome (jef chart)", "x", {"Correct Janome (JEF chart)", true}},
      {"Brother (PES/PEC chart) 2", "1,a,#000000", {"Add chart", true}},
      {"My threads", "1,a,#000000", {"Add chart", true}},
      {"", "1,a,#000000", {"Add chart", true}},
      {"My threads", " \n\t\r\n  ", {"Add chart", false}},
      {"brother (pes/pec chart)", "\n\n", {"Correct Brother (PES/PEC chart)", false}},
      {"My threads", "", {"Add chart", false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(lf::import_button(c.name, c.csv), c.button);
  }
  // Non-ASCII letters are not folded.
  EXPECT_FALSE(lf::correction_target(production::builtin_palettes(), "BROTHER (PES/PEC CHART)\u00a0"));
}

TEST_F(LibraryForm, OnlyBlanksInTheCsvDoNothing) {
  // The chart name is left at its starting value, so the blank text alone is what stops the
  // import. It returns before the reader runs, hence no error message either.
  library_sheet(app).chart_csv = "  \n \t";
  EXPECT_FALSE(lf::add_or_correct(app));
  EXPECT_TRUE(app.library.palettes.empty());
  EXPECT_TRUE(app.toasts.empty());
  EXPECT_FALSE(library_sheet(app).chart_error);
}

TEST_F(LibraryForm, AnUnmatchedNameIsAddedAsTypedBlanksIncluded) {
  LibrarySheet& form = library_sheet(app);
  form.chart_name = "  Spools ";
  // Covers both line forms at once: the heading is skipped, the first thread gives its colour as
  // hex and the second as r,g,b, which makes two threads.
  form.chart_csv = "code,name,hex\n1001,Snow White,#ffffff\n1002,Night,0,0,0\n";
  lf::save_if_changed(app, lf::add_or_correct(app));
  ASSERT_EQ(app.library.palettes.size(), 1u);
  EXPECT_EQ(app.library.palettes[0].name, "  Spools ");
  EXPECT_EQ(app.library.palettes[0].brand, "  Spools ");
  EXPECT_EQ(app.library.palettes[0].threads.size(), 2u);
  // The blanks of the typed name survive into the message: "Added " plus the name's two leading
  // blanks makes three, and its trailing blank makes two before the bracket.
  EXPECT_EQ(infos(), std::vector<std::string>{"Added   Spools  (2 threads)"});
  // A successful import empties the text box but keeps the name.
  EXPECT_EQ(form.chart_csv, "");
  EXPECT_EQ(form.chart_name, "  Spools ");
  ASSERT_TRUE(stored());
  EXPECT_EQ(stored()->palettes, app.library.palettes);

  // One thread is counted in the singular, in the toast and the row.
  form.chart_name = "Single";
  form.chart_csv = "7,Red,#ff0000";
  EXPECT_TRUE(lf::add_or_correct(app));
  EXPECT_EQ(infos().back(), "Added Single (1 thread)");
  const auto rows = lf::chart_rows(app.library, app.library.all_palettes());
  // A row's title puts two blanks between name and count, so with the name's own trailing blank
  // there are three here.
  EXPECT_EQ(rows[rows.size() - 2].title, "  Spools   (2 threads)");
  EXPECT_EQ(rows.back().title, "Single  (1 thread)");
  EXPECT_TRUE(rows.back().removable);
}

TEST_F(LibraryForm, AReaderErrorStaysUntilTheNextSuccess) {
  LibrarySheet& form = library_sheet(app);
  struct Case {
    std::string name;
    std::string csv;
    std::string error;
  };
  const production::PaletteThread t = brother().threads[1];
  // The first two cases fail in reading a new chart, the last two in correcting a built-in one. In
  // the last, a good line precedes a bad one: the import must be refused as a whole, leaving no
  // correction behind. Its empty `error` means that only the presence of a message is checked, not
  // the wording.
  const Case cases[] = {
      {"Mine", "1001,Snow White\n", "line 1: expected code,name,#rrggbb or code,name,r,g,b"},
      {"Mine", "1,a,#fff\n", "line 1: colours need six hex digits"},
      {"brother (pes/pec chart)", "999,Nope,#010203\n", "this code isn't on the Brother (PES/PEC chart) chart: 999"},
      {"brother (pes/pec chart)", csv_line(t) + "1,a,#zzzzzz\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.csv);
    form.chart_name = c.name;
    form.chart_csv = c.csv;
    // Without the reset, a message left by the case before would satisfy the check below.
    form.chart_error.reset();
    EXPECT_FALSE(lf::add_or_correct(app));
    ASSERT_TRUE(form.chart_error);
    if (!c.error.empty()) {
      EXPECT_EQ(*form.chart_error, c.error);
    }
    EXPECT_EQ(form.chart_csv, c.csv);  // kept, to be mended
  }
  EXPECT_TRUE(app.toasts.empty());
  EXPECT_TRUE(app.library.palettes.empty());
  EXPECT_TRUE(app.library.palette_fixes.empty());

  // Editing leaves the message; a good add clears it.
  form.chart_name = "Mine";
  form.chart_csv = "1,a\n";
  EXPECT_FALSE(lf::add_or_correct(app));
  form.chart_csv += "x";
  EXPECT_TRUE(form.chart_error);
  form.chart_csv = "1,a,#010203\n";
  EXPECT_TRUE(lf::add_or_correct(app));
  EXPECT_FALSE(form.chart_error);
}

TEST_F(LibraryForm, ACorrectionCountsWhatChangedAndWhatAlreadyMatched) {
  const production::Palette chart = brother();
  const std::string same = csv_line(chart.threads[1]) + csv_line(chart.threads[2]) + csv_line(chart.threads[3]);
  LibrarySheet& form = library_sheet(app);
  form.chart_name = "brother (pes/pec chart)";

  // Every thread matching already: none added, nothing to write.
  form.chart_csv = same;
  // False means here that the library didn't change, not that the import failed: the toast is
  // still shown and the text box is still emptied.
  EXPECT_FALSE(lf::add_or_correct(app));
  EXPECT_EQ(infos(), std::vector<std::string>{"Corrected 0 colours of Brother (PES/PEC chart) (3 already matched)"});
  EXPECT_TRUE(app.library.palette_fixes.empty());
  EXPECT_EQ(form.chart_csv, "");
  EXPECT_FALSE(stored());

  // One changed thread: in the singular, stored and written.
  form.chart_csv = csv_line(chart.threads[1], "Sky of mine") + csv_line(chart.threads[2]);
  lf::save_if_changed(app, lf::add_or_correct(app));
  EXPECT_EQ(infos().back(), "Corrected 1 colour of Brother (PES/PEC chart) (1 already matched)");
  ASSERT_EQ(app.library.palette_fixes.size(), 1u);
  // A correction stores the name and the colour together, even when only the name differs, so the
  // chart's own colour is expected here.
  EXPECT_EQ(app.library.palette_fixes[0],
            (production::PaletteFix{chart.name, chart.threads[1].code, "Sky of mine", chart.threads[1].rgb}));
  ASSERT_TRUE(stored());
  EXPECT_EQ(stored()->palette_fixes, app.library.palette_fixes);

  // Two more: plural; the chart's row tells of its corrections and offers to drop them.
  form.chart_csv = csv_line(chart.threads[2], "Two") + csv_line(chart.threads[3], "Three");
  EXPECT_TRUE(lf::add_or_correct(app));
  // The toast counts this import alone, so it says 2, while the row's note further down counts all
  // corrections held for the chart: 1 + 2 = 3.
  EXPECT_EQ(infos().back(), "Corrected 2 colours of Brother (PES/PEC chart) (0 already matched)");
  EXPECT_TRUE(app.library.palettes.empty());
  // Taken after the import, since the result is built from the library as it stands; a list
  // fetched earlier would lack the new corrections.
  const auto all = app.library.all_palettes();
  const auto rows = lf::chart_rows(app.library, all);
  EXPECT_FALSE(rows[0].droppable);
  EXPECT_TRUE(rows[1].droppable);
  EXPECT_FALSE(rows[2].droppable);
  EXPECT_TRUE(rows[1].note.starts_with("3 colours corrected by you.")) << rows[1].note;
}

// ---- thread charts: the rows' buttons ----

TEST_F(LibraryForm, DroppingCorrectionsIsOfferedOnlyOnCorrectedBuiltInCharts) {
  const production::Palette chart = brother();
  production::Palette own = brother();
  own.name = "Mine";
  app.library.palettes.push_back(own);
  // A correction naming the person's own chart never makes it droppable.
  app.library.palette_fixes = {{"Mine", chart.threads[1].code, "X", {1, 2, 3}},
                               {chart.name, chart.threads[1].code, "Corrected", {1, 2, 3}},
                               {"Janome (JEF chart)", "002", "Keep", {4, 5, 6}}};
  auto rows = lf::chart_rows(app.library, app.library.all_palettes());
  // Three built-in charts and then the person's own, so the flags below run in that order, with
  // "Mine" last.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ((std::vector<bool>{rows[0].droppable, rows[1].droppable, rows[2].droppable, rows[3].droppable}),
            (std::vector<bool>{false, true, true, false}));
  EXPECT_EQ(app.library.all_palettes()[1].threads[1].name, "Corrected");

  // Drops by chart name: only the corrections naming this chart go, and the other two keep their
  // order.
  EXPECT_TRUE(chart_frame({.drop = chart.name}));
  EXPECT_EQ(infos(), std::vector<std::string>{"Brother (PES/PEC chart) is back to the chart's own names and colours"});
  EXPECT_EQ(app.library.palette_fixes.size(), 2u);
  EXPECT_EQ(app.library.palette_fixes[0].palette, "Mine");
  EXPECT_EQ(app.library.palette_fixes[1].palette, "Janome (JEF chart)");
  // Equality with the untouched chart shows that corrections are laid over the built-in chart when
  // the list is made and never altered it.
  EXPECT_EQ(app.library.all_palettes()[1], chart);
  rows = lf::chart_rows(app.library, app.library.all_palettes());
  EXPECT_FALSE(rows[1].droppable);
  ASSERT_TRUE(stored());
  EXPECT_EQ(stored()->palette_fixes, app.library.palette_fixes);
}

TEST_F(LibraryForm, RemovingOneOwnChartKeepsTheRestInOrder) {
  for (const char* name : {"A", "B", "C"}) {
    production::Palette p;
    p.name = name;
    p.threads = {{"1", "One", {1, 1, 1}, {}, {}}};
    app.library.palettes.push_back(p);
  }
  const std::size_t builtin = production::builtin_palettes().size();
  auto rows = lf::chart_rows(app.library, app.library.all_palettes());
  ASSERT_EQ(rows.size(), builtin + 3);
  EXPECT_FALSE(rows[builtin - 1].removable);
  EXPECT_TRUE(rows[builtin].removable);

  // Again an index among the person's own charts: 1 is "B", whatever number of built-in rows
  // stands above it.
  EXPECT_TRUE(chart_frame({.remove = 1}));
  rows = lf::chart_rows(app.library, app.library.all_palettes());
  std::vector<std::string> titles;
  for (const lf::Row& r : rows) titles.push_back(r.title);
  const auto b = production::builtin_palettes();
  EXPECT_EQ(titles, (std::vector<std::string>{lf::chart_title(b[0]), lf::chart_title(b[1]), lf::chart_title(b[2]),
                                              "A  (1 thread)", "C  (1 thread)"}));
  ASSERT_TRUE(stored());
  EXPECT_EQ(stored()->palettes.size(), 2u);
}

TEST_F(LibraryForm, AFailedSaveIsToldOnceForTheFrame) {
  // The data folder is a plain file, so nothing can be written into it.
  { std::ofstream(scratch / "data") << "not a folder"; }
  production::Palette own;
  own.name = "Mine";
  // Two equal charts under one name: removing index 0 must take away just one of them, so removal
  // can't go by name.
  app.library.palettes = {own, own};
  app.library.palette_fixes = {{brother().name, brother().threads[1].code, "X", {1, 2, 3}}};
  // Two changes in one frame lead to one attempt to write, and so to one error.
  EXPECT_TRUE(chart_frame({.remove = 0, .drop = brother().name}));
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_TRUE(errors()[0].starts_with("Couldn't save the library: ")) << errors()[0];
  // The change stays in memory for the next save.
  EXPECT_EQ(app.library.palettes.size(), 1u);
  EXPECT_TRUE(app.library.palette_fixes.empty());
}

// The rows of a CSV file as Python's csv module reads them, fields joined by "|".
std::vector<std::string> python_rows(const fs::path& csv, const fs::path& out) {
  // Reading the export with a parser other than the program's own catches mistakes that writer and
  // reader might share. It needs `python3` on the path. `newline=""` leaves the line ends to the
  // csv module, as that module asks.
  const std::string command =
      "python3 -c 'import csv, sys\n"
      "rows = csv.reader(open(sys.argv[1], newline=\"\", encoding=\"utf-8\"))\n"
      "open(sys.argv[2], \"w\", encoding=\"utf-8\").write(\"\".join(\"|\".join(r) + "
      "\"\\n\" for r in rows))' " +
      csv.string() + " " + out.string();
  // `ASSERT_EQ` can't be used in a function that returns a value. If the command fails, the
  // missing output simply yields no lines, and the caller's check of the row count ends the test.
  EXPECT_EQ(std::system(command.c_str()), 0);
  std::vector<std::string> lines;
  std::ifstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_F(LibraryForm, SavingACorrectedChartWritesItsCorrections) {
  const production::Palette chart = brother();
  app.library.palette_fixes = {{chart.name, chart.threads[2].code, "Mended, twice", {0x12, 0xab, 0xef}}};
  // The chart is passed with its corrections already laid over it, and that is what must end up in
  // the file.
  const production::Palette shown = app.library.all_palettes()[1];
  // Opens the panel and reports no change; the file is written only when `answer` runs.
  EXPECT_FALSE(chart_frame({.save_csv = shown}));
  ASSERT_EQ(host.panels_opened.size(), 1u);
  const panel::Request& asked = host.panels_opened[0];
  EXPECT_EQ(asked.kind, panel::Kind::Save);
  EXPECT_EQ(asked.filters, (std::vector<panel::Filter>{{"CSV", {"csv"}}}));
  EXPECT_EQ(asked.save_name, "Brother (PES/PEC chart).csv");

  const fs::path out = scratch / "out" / "brother.csv";
  fs::create_directories(out.parent_path());
  answer(out);
  EXPECT_EQ(infos(), std::vector<std::string>{"Saved brother.csv"});
  const std::vector<std::string> rows = python_rows(out, scratch / "out" / "rows.txt");
  // One row more than there are threads, for the heading. Thread `i` is therefore found in row `i
  // + 1`, as in the two checks below.
  ASSERT_EQ(rows.size(), chart.threads.size() + 1);
  EXPECT_EQ(rows[0], "code|name|hex");
  // A comma inside a name is written as a blank. With the blank that followed it, "Mended, twice"
  // gets two blanks in a row, and the line still splits into three fields.
  EXPECT_EQ(rows[3], chart.threads[2].code + "|Mended  twice|#12abef");
  EXPECT_EQ(rows[2], fmt::format("{}|{}|#{:02x}{:02x}{:02x}", chart.threads[1].code, chart.threads[1].name,
                                 chart.threads[1].rgb.r, chart.threads[1].rgb.g, chart.threads[1].rgb.b));
  // Brought back under its own name, the file matches the corrected chart throughout.
  std::ifstream in(out, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Compared with the chart without corrections, so the mended thread is the single difference and
  // all the others must match.
  const auto fixes = production::palette_fixes_from_csv(chart, text);
  ASSERT_TRUE(fixes) << fixes.error().message;
  EXPECT_EQ(fixes->fixes.size(), 1u);
  EXPECT_EQ(fixes->matching, chart.threads.size() - 1);
  EXPECT_FALSE(stored());  // saving a chart is no change of the library
}

TEST_F(LibraryForm, SavingAChartThatCantBeWrittenSaysWhyAndCancellingSaysNothing) {
  const production::Palette chart = brother();
  chart_frame({.save_csv = chart});
  // A folder in the path that is a plain file: nothing can be written below it.
  answer(file_named("plain", "not a folder") / "x.csv");
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_TRUE(errors()[0].starts_with("Couldn't save the chart: ")) << errors()[0];
  // Clears the error from the failed save, so that the last check speaks only of the cancelled
  // panel.
  app.toasts.clear();
  chart_frame({.save_csv = chart});
  answer(std::nullopt);
  EXPECT_TRUE(app.toasts.empty());
}

// ---- thread charts: files ----

TEST_F(LibraryForm, ChoosingAFileRenamesOnlyTheStartingName) {
  const fs::path file = file_named("Madeira Polyneon.csv", "1,Red,#ff0000\n");
  struct Case {
    std::string name;
    std::string after;
  };
  // Only an empty name or exactly "My threads" gives way to the file's name without its extension.
  // The trailing blank in "My threads " already makes it the person's own name.
  for (const Case& c :
       {Case{"My threads", "Madeira Polyneon"}, Case{"", "Madeira Polyneon"}, Case{"My threads ", "My threads "},
        Case{"Club colours", "Club colours"}, Case{"brother (pes/pec chart)", "brother (pes/pec chart)"}}) {
    SCOPED_TRACE(c.name);
    library_sheet(app).chart_name = c.name;
    library_sheet(app).chart_csv = "old";
    // The host keeps every panel opened during the test, so the count is compared with its value
    // before the call and not with 1.
    const std::size_t asked = host.panels_opened.size();
    lf::choose_csv(app);
    ASSERT_EQ(host.panels_opened.size(), asked + 1);
    EXPECT_EQ(host.panels_opened.back().kind, panel::Kind::OpenOne);
    EXPECT_EQ(host.panels_opened.back().filters, (std::vector<panel::Filter>{{"CSV", {"csv", "txt"}}}));
    answer(file);
    EXPECT_EQ(library_sheet(app).chart_csv, "1,Red,#ff0000\n");
    EXPECT_EQ(library_sheet(app).chart_name, c.after);
  }
  EXPECT_TRUE(app.toasts.empty());

  // A cancelled panel changes nothing; a file that can't be read empties the box, silently.
  library_sheet(app).chart_name = "My threads";
  lf::choose_csv(app);
  answer(std::nullopt);
  EXPECT_EQ(library_sheet(app).chart_csv, "1,Red,#ff0000\n");
  EXPECT_EQ(library_sheet(app).chart_name, "My threads");
  lf::choose_csv(app);
  answer(scratch / "files" / "gone.csv");
  EXPECT_EQ(library_sheet(app).chart_csv, "");
  // The name is taken from the path even though nothing could be read, and with the box empty the
  // import button ends up disabled.
  EXPECT_EQ(library_sheet(app).chart_name, "gone");
  EXPECT_TRUE(app.toasts.empty());
  EXPECT_EQ(lf::import_button(library_sheet(app).chart_name, library_sheet(app).chart_csv).enabled, false);
}

TEST_F(LibraryForm, AChartFileOverOneMebibyteIsRefusedWhetherChosenOrDropped) {
  const std::string line = "1001,Snow White,#ffffff\n";
  // Grows line by line until it first passes the limit, so the file is too large by at most one
  // line of 24 bytes. Together with `edge`, which has exactly the limit, this pins the comparison
  // down closely.
  std::string big;
  while (big.size() <= lf::max_chart_bytes) big += line;
  const fs::path huge = file_named("Huge.csv", big);
  const fs::path edge = file_named("Edge.csv", std::string(lf::max_chart_bytes, ' '));
  const std::string refusal = "Huge.csv is larger than 1 MiB, too large for a thread chart.";

  struct Case {
    const char* how;
    // Plain function pointers can't capture the fixture, so it is handed in as an argument.
    void (*bring)(LibraryForm&, const fs::path&);
  };
  const Case cases[] = {
      {"chosen",
       [](LibraryForm& t, const fs::path& p) {
         lf::choose_csv(t.app);
         t.answer(p);
       }},
      {"dropped", [](LibraryForm& t, const fs::path& p) { lf::open_dropped_csv(t.app, p); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    app.toasts.clear();
    // Closing the sheet and resetting the form give both ways the same start. The fresh form has
    // "My threads" as its name again, without which a chosen file wouldn't rename it to "Edge".
    app.close_sheet();
    library_sheet(app) = {};
    library_sheet(app).chart_csv = "kept";
    c.bring(*this, huge);
    EXPECT_EQ(errors(), std::vector<std::string>{refusal});
    EXPECT_EQ(library_sheet(app).chart_csv, "kept");
    EXPECT_EQ(library_sheet(app).chart_name, "My threads");
    // A refused drop must not open the sheet either, so the size is checked before anything on
    // screen changes.
    EXPECT_EQ(app.sheet, SheetKind::None);

    // Exactly 1 MiB still reads.
    app.toasts.clear();
    c.bring(*this, edge);
    EXPECT_TRUE(app.toasts.empty());
    EXPECT_EQ(library_sheet(app).chart_csv.size(), lf::max_chart_bytes);
    EXPECT_EQ(library_sheet(app).chart_name, "Edge");
  }
}

TEST_F(LibraryForm, ADroppedChartAlwaysTakesTheFilesNameAndOpensItsSection) {
  // A name that a chosen file would leave alone, and section 3, the patches. The drop must
  // override both, ending at section 1, the charts.
  library_sheet(app).chart_name = "Club colours";
  library_sheet(app).section = 3;
  lf::open_dropped_csv(app, file_named("Isacord.CSV", "1,Red,#ff0000\n"));
  EXPECT_EQ(app.sheet, SheetKind::Library);
  EXPECT_EQ(library_sheet(app).section, 1u);
  EXPECT_EQ(library_sheet(app).chart_name, "Isacord");
  EXPECT_EQ(library_sheet(app).chart_csv, "1,Red,#ff0000\n");
}

}  // namespace
}  // namespace tavelo::app
