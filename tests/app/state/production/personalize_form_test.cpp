/*
 * Checks how the personalise sheet turns a field name and a list of names into texts, a name grid
 * or one file per name. The inputs live in sheet_forms(app).personalize, and view combines them
 * with the letterings in the design to tell whether an action is ready and what is missing.
 * make_name_grid and export_per_name work from the same inputs. Export takes two steps:
 * export_per_name asks for a folder, and poll_panels passes on the answer that the test has queued
 * in host.
 */
#include "app/state/production/personalize_form.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/state/core/app.hpp"
#include "formats/formats.hpp"
#include "production/presets.hpp"
#include "app/state/documents/export.hpp"
#include "app/state/documents/imports.hpp"
#include "app/state/documents/sheet_forms.hpp"
#include "app/state/export_support.hpp"
#include "app/state/state_support.hpp"

namespace tavelo::app {
namespace {

namespace pers = personalize_form;
namespace fs = std::filesystem;

class Personalise : public state_test::StateTest, public ::testing::Test {
 protected:
  Personalise() { app.front.design = design::Design::make_default(); }

  // Puts the text straight into the design, past add_lettering, so that tests can also set up
  // texts the form would not make. A placeholder is just part of that text.
  ObjectId lettering(std::string text) {
    return app.front.design.add(design::Text{design::Lettering::make(std::move(text), {0, 0}, 10.0)},
                                design::Style::SatinFill, ThreadIndex{0});
  }
  // Null when the id is unknown or its object is not a text. The pointer leads into the design's
  // own object, so don't keep it across a change to the design.
  const design::Lettering* lettering_of(ObjectId id) const {
    const design::EmbObject* o = app.front.design.get(id);
    const auto* text = o != nullptr ? std::get_if<design::Text>(&o->shape.as_variant()) : nullptr;
    return text != nullptr ? &text->lettering() : nullptr;
  }
  // Follows the order of the objects and skips shapes that are not text, so a comparison with it
  // checks order as well as content.
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const auto& o : app.front.design.objects) {
      if (const auto* text = std::get_if<design::Text>(&o.shape.as_variant())) out.push_back(text->lettering().text);
    }
    return out;
  }
};

TEST_F(Personalise, ThePlaceholderFollowsTheFieldName) {
  struct Case {
    const char* field;
    std::vector<std::string> letterings;
    bool path_too;
    bool has_field;
    std::string missing;
    std::string add_label;
  };
  // The field counts only as an exact "{name}" somewhere in a text: "name" without braces and "{
  // name}" with a blank inside don't match. One matching lettering among several is enough. The
  // two messages are filled in even when the field is there, so they depend on the field name
  // alone.
  const Case cases[] = {
      {"name", {"Hello {name}!"}, false, true, "No lettering contains {name} yet.", "Add a {name} lettering"},
      {"team", {"{name}"}, false, false, "No lettering contains {team} yet.", "Add a {team} lettering"},
      {"team", {"{name}", "Go {team}"}, false, true, "No lettering contains {team} yet.", "Add a {team} lettering"},
      {"name", {"name", "{ name}"}, true, false, "No lettering contains {name} yet.", "Add a {name} lettering"},
      {"name", {}, true, false, "No lettering contains {name} yet.", "Add a {name} lettering"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    app.front.design = design::Design::make_default();
    for (const std::string& text : c.letterings) lettering(text);
    // A shape that holds no text has to be passed over in the search for the placeholder.
    if (c.path_too) {
      app.front.design.add(design::Path{{design::Node::corner({0, 0}), design::Node::corner({9, 0})}, false},
                           design::Style::Run, ThreadIndex{0});
    }
    sheet_forms(app).personalize.field = c.field;
    const pers::View v = pers::view(app);
    EXPECT_EQ(v.placeholder, std::string("{") + c.field + "}");
    EXPECT_EQ(v.has_field, c.has_field);
    EXPECT_EQ(v.missing, c.missing);
    EXPECT_EQ(v.add_label, c.add_label);
  }
}

TEST_F(Personalise, TheAddedLetteringHoldsThePlaceholderInTheLetteringStyle) {
  struct Case {
    const char* field;
    std::string text;
  };
  for (const Case& c : {Case{"name", "{name}"}, Case{"team", "{team}"}}) {
    SCOPED_TRACE(c.field);
    app.front.design = design::Design::make_default();
    // Selected beforehand and without a placeholder, so the test sees the selection move to the
    // new lettering and has_field turn from false to true.
    const ObjectId other = lettering("Club");
    app.front.selection = {other};
    app.front.new_color = ThreadIndex{2};
    sheet_forms(app).personalize.field = c.field;
    clear_marks();
    ASSERT_FALSE(pers::view(app).has_field);

    pers::add_lettering(app);
    ASSERT_EQ(app.front.design.objects.size(), 2u);
    const design::EmbObject& added = app.front.design.objects.back();
    // The new lettering takes style and parameters from the second built-in style, but its colour
    // from the front document's new_color.
    const production::SavedStyle style = production::builtin_styles().at(1);
    EXPECT_EQ(added.style, style.style);
    EXPECT_EQ(added.params, style.params);
    EXPECT_EQ(added.color, ThreadIndex{2});
    const design::Lettering* l = lettering_of(added.id);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->text, c.text);
    EXPECT_EQ(l->origin, (geom::Pt{0.0, 0.0})) << "at the hoop centre";
    EXPECT_DOUBLE_EQ(l->height, 10.0);
    EXPECT_DOUBLE_EQ(l->letter_spacing, 0.6);
    EXPECT_DOUBLE_EQ(l->line_spacing, 1.5);
    EXPECT_EQ(app.front.selection, std::vector<ObjectId>{added.id});
    EXPECT_EQ(marks(), true);
    EXPECT_TRUE(pers::view(app).has_field);
  }
}

TEST_F(Personalise, NamesCountAsTheGridUsesThem) {
  struct Case {
    std::string names;
    std::size_t count;
    std::string text;
    std::vector<std::string> copies;  // the grid's letterings
  };
  // Each line is one name. Blanks, tabs and the carriage return of "\r\n" are cut from its ends,
  // and a line with nothing left is dropped. Blanks inside a name and letters beyond ASCII stay as
  // typed. Only a count of exactly 1 gets the singular.
  const Case cases[] = {
      {"Anna\nBen\nClara\nDavid", 4, "4 names.", {"Anna", "Ben", "Clara", "David"}},
      {"Anna", 1, "1 name.", {"Anna"}},
      {"Anna\nBen", 2, "2 names.", {"Anna", "Ben"}},
      {"  Anna  \r\n\n \t \r\nBen\r\n\r\n", 2, "2 names.", {"Anna", "Ben"}},
      {" Zo\u00eb Mar\u00eda \r", 1, "1 name.", {"Zo\u00eb Mar\u00eda"}},
      {"", 0, "0 names.", {}},
      {"\n \r\n\t", 0, "0 names.", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names);
    app.front.design = design::Design::make_default();
    lettering("{name}");
    sheet_forms(app).personalize.names = c.names;
    const pers::View v = pers::view(app);
    EXPECT_EQ(v.names, c.count);
    EXPECT_EQ(v.count, c.text);
    // Without names there is no grid to compare, so only the count is checked.
    if (c.count == 0) continue;
    make_name_grid(app);
    std::vector<std::string> made = texts();
    // The whole list is compared: one copy per name, in the order typed, and no "{name}" lettering
    // left over.
    EXPECT_EQ(made, c.copies);
  }
}

TEST_F(Personalise, TheFooterSaysWhatIsMissingTheFieldFirst) {
  struct Case {
    const char* what;
    bool lettering;
    std::string names;
    bool ready;
    std::optional<std::string> reason;
  };
  // When both are missing the lettering is named first, and the names only once the field is
  // there. Names made up of blanks or line ends count as none. A reason is given exactly when the
  // sheet is not ready.
  const Case cases[] = {
      {"neither", false, " \n", false, "Add lettering with the field first."},
      {"no lettering", false, "Anna", false, "Add lettering with the field first."},
      {"no names", true, "\r\n", false, "Add some names first."},
      {"both", true, "Anna", true, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app.front.design = design::Design::make_default();
    if (c.lettering) lettering("{name}");
    sheet_forms(app).personalize.names = c.names;
    const pers::View v = pers::view(app);
    EXPECT_EQ(v.ready, c.ready);
    EXPECT_EQ(v.not_ready, c.reason);
  }
}

TEST_F(Personalise, TheFilesButtonNamesTheChosenTypeAndWritesIt) {
  struct Case {
    formats::Format format;
    std::string label;
    std::string file;
  };
  const Case cases[] = {
      {formats::Format::Dst, "One DST file per name\u2026", "Anna.dst"},
      {formats::Format::Pes, "One PES file per name\u2026", "Anna.pes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Characters 4 to 6 of the label are the type, "DST" in "One DST file…", which gives each type
    // a folder of its own.
    const fs::path out = scratch / c.label.substr(4, 3);
    fs::create_directories(out);
    app.front.design = design::Design::make_default();
    lettering("{name}");
    sheet_forms(app).personalize.names = "Anna";
    app.export_format() = c.format;
    EXPECT_EQ(pers::view(app).files_label, c.label);
    export_per_name(app);
    // The answer is queued after the request and reaches the app only through poll_panels; until
    // then no folder is known.
    host.panel_answers.push_back({panel::Status::Chosen, {out}});
    poll_panels(app, host);
    ASSERT_TRUE(fs::is_regular_file(out / c.file));
    // Reading with the chosen type's reader shows that the content fits the type, which the file
    // extension alone would not.
    const auto read = formats::read(c.format, export_test::bytes_of(out / c.file));
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_GT(read->count(pattern::Cmd::Stitch), 0u);
  }
}

TEST_F(Personalise, TheSheetClosesOnlyAfterAFinishedAction) {
  struct Case {
    const char* what;
    std::string names;
    bool files;
    std::optional<panel::Status> answer;
    bool open_after;
  };
  // Without names neither action has anything to finish, so the sheet stays open for the user to
  // add some. These rows queue no answer.
  const Case cases[] = {
      {"a grid without names", " \n", false, std::nullopt, true},
      {"files without names", "", true, std::nullopt, true},
      {"the folder cancelled", "Anna", true, panel::Status::Cancelled, true},
      {"files written", "Anna", true, panel::Status::Chosen, false},
      {"a grid laid out", "Anna", false, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app.front.design = design::Design::make_default();
    lettering("{name}");
    sheet_forms(app).personalize.names = c.names;
    app.open_sheet(SheetKind::Personalize);
    if (c.files) {
      export_per_name(app);
      if (c.answer) {
        const fs::path folder = scratch / "files";
        fs::create_directories(folder);
        // The folder is sent along with a cancelled answer too, so the status and not the path has
        // to decide.
        host.panel_answers.push_back({*c.answer, {folder}});
        poll_panels(app, host);
      }
    } else {
      make_name_grid(app);
    }
    EXPECT_EQ(app.sheet == SheetKind::Personalize, c.open_after);
  }
}

TEST_F(Personalise, FourColumnsForThreeNamesFillTheFirstCellsOfARowFourWide) {
  lettering("{name}");
  sheet_forms(app).personalize.names = "Anna\nBen\nCara";
  sheet_forms(app).personalize.columns = 4;
  sheet_forms(app).personalize.gap = 8.0;
  make_name_grid(app);
  app.rebuild();
  ASSERT_EQ(app.front.design.objects.size(), 3u);
  std::vector<geom::Pt> centres;
  for (const auto& o : app.front.design.objects) centres.push_back(design::object_bbox(o).center());
  // Sorted by x, so the test does not depend on the order in which the copies are stored.
  std::ranges::sort(centres, [](const geom::Pt& a, const geom::Pt& b) { return a.x < b.x; });
  // Cells at −1.5, −0.5 and 0.5 pitches of a row centred as four wide.
  const double pitch = centres[1].x - centres[0].x;
  // The distance between centres includes a copy's width on top of the gap. The check also rules
  // out a pitch of 0, with which the comparisons below would pass for copies lying on top of each
  // other.
  EXPECT_GT(pitch, 8.0);
  EXPECT_NEAR(centres[2].x - centres[1].x, pitch, 0.01);
  EXPECT_NEAR(centres[0].x, -1.5 * pitch, 0.01);
  EXPECT_NEAR(centres[2].x, 0.5 * pitch, 0.01);
  for (const geom::Pt& c : centres) EXPECT_NEAR(c.y, centres[0].y, 0.01) << "one row";
}

TEST_F(Personalise, UndoAfterTheGridRestoresTheSingleDesign) {
  struct Case {
    const char* what;
    bool added_just_before;  // the lettering was added with no frame between it and the grid
  };
  for (const Case c : {Case{"a design left idle", false}, Case{"a lettering added just before", true}}) {
    SCOPED_TRACE(c.what);
    app.front.design = design::Design::make_default();
    app.front.design.name = "Tags";
    lettering("Club");
    app.front.history.reset(app.front.design);
    // In the first case the lettering is in the history before the grid starts. In the second the
    // history still ends at "Club" alone, so the grid has to record the design with its new
    // lettering first; otherwise a single undo would lose that lettering as well.
    if (c.added_just_before) {
      pers::add_lettering(app);
    } else {
      lettering("{name}");
      app.front.history.reset(app.front.design);
    }
    const std::vector<std::string> single = texts();
    sheet_forms(app).personalize.names = "Anna\nBen\nCara";
    make_name_grid(app);
    // Both letterings are repeated for each of the three names, "Club" included: 2 × 3 = 6.
    ASSERT_EQ(app.front.design.objects.size(), 6u);
    app.undo();
    EXPECT_EQ(texts(), single);
    EXPECT_EQ(app.front.design.name, "Tags");
    app.redo();
    EXPECT_EQ(app.front.design.objects.size(), 6u);
    // The design's name changes with the grid, so undo and redo have to carry it along with the
    // objects.
    EXPECT_EQ(app.front.design.name, "Tags \u2013 grid of 3");
  }
}

}  // namespace
}  // namespace tavelo::app
