/*
 * Drives the patch sheet's state functions on an App and checks what they leave in the sheet, the
 * library and the design. The sheet's state sits in patch_sheet(app): a row number into the
 * built-ins followed by the saved templates, an optional edited template that takes precedence
 * over that row, and the typed name. working and view derive what is shown from that state, while
 * save_template, add_patch and make_applique are handed a template and act on it. The tests set
 * the state directly, call a function and then read the affected sides again.
 */
#include "app/state/production/patch_form.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/state/core/app.hpp"
#include "production/library.hpp"
#include "app/state/state_support.hpp"

namespace tavelo::app {
namespace {

namespace pf = patch_form;
namespace fs = std::filesystem;
using design::paths::ShapeKind;
using production::MerrowLook;
using production::PatchTemplate;
using production::Units;

class PatchSheet : public state_test::StateTest, public ::testing::Test {
 protected:
  PatchSheet() { app.front.design = design::Design::make_default(); }

  // Copies a built-in so that the fields other than name and width hold usable values. at() throws
  // if the list ever has fewer than three entries.
  static PatchTemplate own(std::string name, double width) {
    PatchTemplate t = production::builtin_patches().at(2);
    t.name = std::move(name);
    t.width = width;
    return t;
  }
  std::vector<std::string> row_names() const {
    std::vector<std::string> out;
    for (const pf::Row& r : pf::view(app).rows) out.push_back(r.name);
    return out;
  }
  // Goes through all rows even after a hit, so a second selected row fails the test instead of
  // passing unseen. An empty result means that no row is selected, as is the case while edits are
  // held.
  std::optional<std::size_t> selected_row() const {
    const std::vector<pf::Row> rows = pf::view(app).rows;
    std::optional<std::size_t> out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].selected) {
        EXPECT_FALSE(out) << "one selected row at most";
        out = i;
      }
    }
    return out;
  }
  // Reads the file back from disk, so a comparison with it proves the write and not just the list
  // in memory.
  std::vector<PatchTemplate> stored() const {
    return production::Library::load_from(scratch / "data" / "library.json").library.patches;
  }
};

TEST_F(PatchSheet, TheListIsTheBuiltInsThenTheSavedOnesAndTheChoiceIsHeldToIt) {
  const std::vector<PatchTemplate> builtin = production::builtin_patches();
  // Fatal, because the literal row numbers below rest on it: the built-ins take rows 0 to 6 and
  // the two saved templates rows 7 and 8.
  ASSERT_EQ(builtin.size(), 7u);
  app.library.patches = {own("Club badge", 60.0), own("Tiny", 30.0)};
  std::vector<std::string> expected;
  for (const PatchTemplate& t : builtin) expected.push_back(t.name);
  expected.insert(expected.end(), {"Club badge", "Tiny"});
  EXPECT_EQ(row_names(), expected);

  patch_sheet(app).choice = 8;
  EXPECT_EQ(pf::working(app).name, "Tiny");
  EXPECT_EQ(selected_row(), 8u);
  // The saved templates went (in the library sheet): the last row stands in.
  app.library.patches.clear();
  // The choice was set to 8 but only seven rows are left, so working and view both have to fall
  // back to row 6.
  EXPECT_EQ(pf::working(app).name, builtin.back().name);
  EXPECT_EQ(selected_row(), 6u);
  // Puts the fallback into the sheet's own state, so that templates saved later can't make the old
  // 8 valid again.
  pf::clamp_choice(app);
  EXPECT_EQ(patch_sheet(app).choice, 6u);
}

TEST_F(PatchSheet, EditsHideTheSelectionUntilARowIsChosenAgain) {
  patch_sheet(app).choice = 3;
  PatchTemplate changed = pf::working(app);
  const PatchTemplate before = changed;
  // keep_edits compares the values before and after. Equal ones must not count as an edit, or
  // merely showing the form would drop the selection.
  pf::keep_edits(app, before, changed);
  EXPECT_FALSE(patch_sheet(app).edits) << "nothing changed, nothing kept";
  changed.width += 5.0;
  pf::keep_edits(app, before, changed);
  ASSERT_TRUE(patch_sheet(app).edits);
  EXPECT_EQ(pf::working(app), changed);
  EXPECT_FALSE(selected_row());

  struct Case {
    std::size_t row;
  };
  // Row 3 is already the choice and row 0 is not: choosing the current row again must throw the
  // edits away too.
  for (const Case c : {Case{3}, Case{0}}) {
    SCOPED_TRACE(c.row);
    // choose empties the edits, so each pass has to put them back first.
    patch_sheet(app).edits = changed;
    pf::choose(app, c.row);
    EXPECT_FALSE(patch_sheet(app).edits);
    EXPECT_EQ(patch_sheet(app).choice, c.row);
    EXPECT_EQ(selected_row(), c.row);
    EXPECT_EQ(pf::working(app), production::builtin_patches().at(c.row));
  }
}

// set_merrow keeps a border from 3 to 6, both ends included, and replaces any other with 4 rather
// than with the nearer limit: 2.95 becomes 4.0, not 3.0. A look that is already set stays; without
// one it becomes Rope.
TEST_F(PatchSheet, TheBorderChoiceSetsTheMerrowAndKeepsItsWidthSensible) {
  struct Case {
    double border;
    std::optional<MerrowLook> look;
    bool merrow;
    double border_after;
    std::optional<MerrowLook> look_after;
  };
  // Going to satin clears the look and leaves the border alone, even at 9.0, since the range
  // applies to a merrow only.
  const Case cases[] = {
      {2.5, std::nullopt, true, 4.0, MerrowLook::Rope},     {5.0, std::nullopt, true, 5.0, MerrowLook::Rope},
      {3.0, std::nullopt, true, 3.0, MerrowLook::Rope},     {6.0, std::nullopt, true, 6.0, MerrowLook::Rope},
      {6.05, std::nullopt, true, 4.0, MerrowLook::Rope},    {2.95, MerrowLook::Wrap, true, 4.0, MerrowLook::Wrap},
      {5.0, MerrowLook::Wrap, true, 5.0, MerrowLook::Wrap}, {4.0, MerrowLook::Rope, false, 4.0, std::nullopt},
      {2.5, std::nullopt, false, 2.5, std::nullopt},        {9.0, MerrowLook::Wrap, false, 9.0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.border << (c.merrow ? " to merrow" : " to satin"));
    PatchTemplate t = production::builtin_patches().at(0);
    t.border = c.border;
    t.merrow = c.look;
    pf::set_merrow(t, c.merrow);
    EXPECT_DOUBLE_EQ(t.border, c.border_after);
    EXPECT_EQ(t.merrow, c.look_after);
  }
  // Satin, merrow and back: the forced width stays.
  PatchTemplate t = production::builtin_patches().at(0);
  t.border = 2.5;
  t.merrow.reset();
  pf::set_merrow(t, true);
  pf::set_merrow(t, false);
  EXPECT_DOUBLE_EQ(t.border, 4.0);
}

// The radius asked for equals the border width: with a border of 4.0 a radius of 3.9 still warns,
// while 4.0 is enough. An ellipse gives no warning whatever its radius.
TEST_F(PatchSheet, TheCornerWarningWantsAMerrowWiderThanTheCornersOnAShapeWithCorners) {
  struct Case {
    std::optional<MerrowLook> look;
    double border;
    double radius;
    ShapeKind kind;
    Units units;
    std::optional<std::string> warning;
  };
  // The required radius follows in the given units. A border of 4.0 mm is 4.0 / 25.4 = 0.157
  // inches, which is shown as "0.16 in.".
  const std::string start = "A faux merrow bunches at sharp corners: round them to at least ";
  const Case cases[] = {
      {MerrowLook::Rope, 4.0, 0.0, ShapeKind::Rect, Units::Millimetres, start + "4.0 mm."},
      {MerrowLook::Wrap, 4.0, 3.9, ShapeKind::Polygon, Units::Millimetres, start + "4.0 mm."},
      {MerrowLook::Rope, 5.3, 0.0, ShapeKind::Star, Units::Millimetres, start + "5.3 mm."},
      {MerrowLook::Rope, 4.0, 0.0, ShapeKind::Rect, Units::Inches, start + "0.16 in."},
      {MerrowLook::Rope, 4.0, 4.0, ShapeKind::Rect, Units::Millimetres, std::nullopt},
      {MerrowLook::Rope, 4.0, 0.0, ShapeKind::Ellipse, Units::Millimetres, std::nullopt},
      {std::nullopt, 4.0, 0.0, ShapeKind::Rect, Units::Millimetres, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.border << " over " << c.radius);
    PatchTemplate t = production::builtin_patches().at(2);
    t.merrow = c.look;
    t.border = c.border;
    t.corner_radius = c.radius;
    t.spec.kind = c.kind;
    EXPECT_EQ(pf::merrow_warning(t, c.units), c.warning);
    // merrow_warning gets template and units as arguments, but view takes them from the sheet's
    // edits and the library, so both are set here to reach the same text.
    patch_sheet(app).edits = t;
    app.library.units = c.units;
    const pf::View v = pf::view(app);
    EXPECT_EQ(v.warning, c.warning);
    // Depends on the shape alone, so it stays true for a rectangle that gives no warning.
    EXPECT_EQ(v.corners, c.kind != ShapeKind::Ellipse);
    EXPECT_DOUBLE_EQ(v.shown.corner_radius, c.radius) << "an ellipse keeps its radius";
  }
}

// The typed name loses its surrounding blanks and is then compared with the saved names, case
// included. On a match the old entry goes and the new one is appended, so saving can change the
// order of the list. Names of built-ins don't take part in the match.
TEST_F(PatchSheet, SavingReplacesTheSameNameExactlyAndAppends) {
  const std::string builtin_name = production::builtin_patches().at(0).name;
  struct Step {
    std::string typed;
    double width;
    std::vector<std::string> saved;  // the saved templates' names afterwards
  };
  // The steps share one library, so each list builds on the one before. The last step moves "Club
  // badge" from first place to last, with width 64 instead of 61, and leaves "club badge" alone.
  const Step steps[] = {
      {"  Club badge \t", 61.0, {"Club badge"}},
      {builtin_name, 62.0, {"Club badge", builtin_name}},
      {"club badge", 63.0, {"Club badge", builtin_name, "club badge"}},
      {"Club badge", 64.0, {builtin_name, "club badge", "Club badge"}},
  };
  patch_sheet(app).choice = 2;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.typed);
    app.toasts.clear();
    // From the second step on this is the template that the previous step left in the edits.
    PatchTemplate t = pf::working(app);
    t.width = s.width;
    patch_sheet(app).edits = t;
    patch_sheet(app).name = s.typed;
    ASSERT_TRUE(pf::view(app).can_save);
    pf::save_template(app, t);
    std::vector<std::string> names;
    for (const PatchTemplate& p : app.library.patches) names.push_back(p.name);
    EXPECT_EQ(names, s.saved);
    // A replacement is appended as well, so back() is the template just saved in every step.
    EXPECT_DOUBLE_EQ(app.library.patches.back().width, s.width);
    EXPECT_EQ(stored(), app.library.patches) << "written to the library file";
    EXPECT_EQ(toasts(), (std::vector<std::pair<std::string, bool>>{{"Template saved", false}}));
    EXPECT_TRUE(patch_sheet(app).name.empty());
    EXPECT_EQ(patch_sheet(app).choice, 2u) << "saving doesn't select it";
    EXPECT_EQ(patch_sheet(app).edits, t);
  }
  // The built-in of that name is still there, with the saved one after the built-ins.
  const std::vector<std::string> rows = row_names();
  EXPECT_EQ(std::count(rows.begin(), rows.end(), builtin_name), 2);
}

TEST_F(PatchSheet, ANameOfBlanksCannotBeSaved) {
  for (const std::string typed : {"", "   ", "\t \t"}) {
    SCOPED_TRACE(typed);
    patch_sheet(app).name = typed;
    EXPECT_FALSE(pf::view(app).can_save);
    // Called although can_save is false: save_template itself has to refuse a blank name,
    // silently, rather than rely on the button being disabled.
    pf::save_template(app, pf::working(app));
    EXPECT_TRUE(app.library.patches.empty());
    EXPECT_TRUE(app.toasts.empty());
  }
}

TEST_F(PatchSheet, AFailedSaveIsToldAndKeepsTheName) {
  // The data folder is a plain file, so nothing can be written into it.
  { std::ofstream(scratch / "data") << "not a folder"; }
  patch_sheet(app).name = "Club badge";
  pf::save_template(app, pf::working(app));
  ASSERT_EQ(app.toasts.size(), 1u);
  EXPECT_TRUE(app.toasts[0].error);
  EXPECT_TRUE(app.toasts[0].text.starts_with("Couldn't save the library: ")) << app.toasts[0].text;
  EXPECT_EQ(patch_sheet(app).name, "Club badge") << "nothing typed is lost";
  // With both the entry and the typed name kept, another try under that name replaces this entry
  // instead of adding a second one.
  ASSERT_EQ(app.library.patches.size(), 1u) << "kept for the next save";
  EXPECT_EQ(app.library.patches[0].name, "Club badge");
}

TEST_F(PatchSheet, AddPatchSelectsTheBaseThenTheBorderAndCloses) {
  // An object is already there, away from the centre, so the patch has to be appended at indices 1
  // and 2 and centred without regard to it.
  app.front.design.add(state_test::square(40, 40, 10), design::Style::Tatami, ThreadIndex{0});
  app.front.new_color = ThreadIndex{3};
  app.open_sheet(SheetKind::Patch);
  PatchTemplate t = production::builtin_patches().at(2);
  t.width = 50.0;
  t.height = 30.0;
  t.merrow = MerrowLook::Wrap;
  patch_sheet(app).edits = t;
  // Set to false, and the marks cleared, so that the true values found afterwards can only come
  // from the steps below.
  app.front.fit_view = false;
  clear_marks();
  pf::add_patch(app, pf::working(app));

  ASSERT_EQ(app.front.design.objects.size(), 3u);
  const design::EmbObject& base = app.front.design.objects[1];
  const design::EmbObject& border = app.front.design.objects[2];
  // The selection lists the two in sequence order: base first, border last.
  EXPECT_EQ(app.front.selection, (std::vector<ObjectId>{base.id, border.id}));
  EXPECT_EQ(base.style, design::Style::Applique);
  EXPECT_EQ(border.style, design::Style::Satin);
  EXPECT_EQ(base.color, ThreadIndex{3});
  EXPECT_EQ(border.color, ThreadIndex{3});
  const geom::BBox box = design::object_bbox(base);
  EXPECT_NEAR(box.max.x - box.min.x, 50.0, 0.01);
  EXPECT_NEAR(box.max.y - box.min.y, 30.0, 0.01);
  EXPECT_NEAR(box.center().x, 0.0, 0.01) << "at the hoop centre";
  EXPECT_NEAR(box.center().y, 0.0, 0.01);
  EXPECT_EQ(marks(), true);
  EXPECT_TRUE(app.front.fit_view);
  EXPECT_EQ(app.sheet, SheetKind::None);
  EXPECT_EQ(toasts(), (std::vector<std::pair<std::string, bool>>{
                          {"Patch added. Put decoration between the base and the border in the sequence.", false}}));
}

TEST_F(PatchSheet, OnlyOneSelectedFilledAreaBecomesAnApplique) {
  using design::Node;
  design::Design& d = app.front.design;
  const ObjectId area = d.add(state_test::square(0, 0, 10), design::Style::Tatami, ThreadIndex{0});
  const ObjectId other = d.add(state_test::square(20, 0, 10), design::Style::Tatami, ThreadIndex{0});
  const ObjectId path = d.add(design::Path{{Node::corner({0, 0}), Node::corner({9, 0})}, false}, design::Style::Run,
                              ThreadIndex{0});
  const ObjectId column = d.add(
      design::Column{{Node::corner({0, 0}), Node::corner({0, 9})}, {Node::corner({3, 0}), Node::corner({3, 9})}, {}},
      design::Style::Satin, ThreadIndex{0});
  const ObjectId text = d.add(design::Text{design::Lettering::make("A", {0, 0}, 10.0)}, design::Style::SatinFill,
                              ThreadIndex{0});
  struct Case {
    const char* what;
    std::vector<ObjectId> selection;
    bool offered;
  };
  // The refused selections miss one of two conditions: exactly one object, and that object a
  // filled area.
  const Case cases[] = {
      {"nothing", {}, false},        {"two areas", {area, other}, false}, {"a path", {path}, false},
      {"a column", {column}, false}, {"lettering", {text}, false},        {"one area", {area}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app.front.selection = c.selection;
    EXPECT_EQ(pf::can_make_applique(app), c.offered);
    EXPECT_EQ(pf::view(app).can_make_applique, c.offered);
  }

  // The second pass starts from the object that the first one already made an applique, so it also
  // covers changing precut on an existing applique.
  for (const bool precut : {false, true}) {
    SCOPED_TRACE(precut);
    app.toasts.clear();
    app.front.selection = {area};
    app.open_sheet(SheetKind::Patch);
    PatchTemplate t = pf::working(app);
    t.precut = precut;
    t.border = 9.0;  // no other template value reaches the shape
    // A copy, so it stays as it is while make_applique changes the object. It goes through
    // set_style as well because params are compared whole, including whatever the style change
    // sets.
    design::EmbObject expected = *app.front.design.get(area);
    expected.set_style(design::Style::Applique);
    expected.params.applique.precut = precut;
    clear_marks();
    pf::make_applique(app, t);
    const design::EmbObject& made = *app.front.design.get(area);
    EXPECT_EQ(made.style, design::Style::Applique);
    EXPECT_EQ(made.params, expected.params);
    EXPECT_FALSE(made.cached_blocks);
    EXPECT_EQ(marks(), true);
    EXPECT_EQ(app.sheet, SheetKind::None);
    EXPECT_TRUE(app.toasts.empty());
    // Still the five objects from the set-up: the area is changed in place and keeps its id.
    EXPECT_EQ(app.front.design.objects.size(), 5u);
  }
}

}  // namespace
}  // namespace tavelo::app
