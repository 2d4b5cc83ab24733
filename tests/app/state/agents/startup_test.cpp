/*
 * Pins down the values an App begins with and the helpers that set or use them early on. The
 * Startup tests work on the app and host of their fixture or on an App made by with_library, while
 * the Create tests go through App::create, which also reads the stored library and the
 * environment. Files handed over before an App exists wait in a queue outside it: before_launch
 * fills it, handle_drops moves it into the App's own list, and open_queue works through that list
 * while no sheet is open. The calls must come in that order.
 */
#include <gtest/gtest.h>

#include <fstream>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <variant>

#include "app/state/agents/agents.hpp"
#include "app/state/canvas/arrange.hpp"
#include "app/state/core/app.hpp"
#include "app/state/documents/export.hpp"
#include "app/state/core/fake_host.hpp"
#include "app/state/documents/sheet_forms.hpp"
#include "app/state/production/library_form.hpp"
#include "app/state/shapes/arrays.hpp"
#include "app/state/state_support.hpp"
#include "app/state/agents/workflow.hpp"
#include "production/fabric_defaults.hpp"
#include "project/project.hpp"
#include "lettering/lettering.hpp"
#include "production/production.hpp"
#include "zorl/update/updater.hpp"
#include "app/state/documents/document_forms.hpp"
#include "app/state/shapes/shape_forms.hpp"

namespace {

using namespace state_test;
using tavelo::design::Design;
using tavelo::design::params::Params;
using tavelo::design::params::Style;

// The tests use app and host without declaring them because both come from StateTest. gtest builds
// a new fixture object for each test, so a change to app in one test does not reach the next.
class Startup : public ::testing::Test, public StateTest {};

TEST_F(Startup, WithLibraryGivesTheInitialValues) {
  // Documents: one untitled design, id 1, nothing else open.
  EXPECT_EQ(app.front.id, 1u);
  EXPECT_EQ(app.next_doc_id, 2u);
  EXPECT_TRUE(app.others.empty());
  // The front document is held apart from the others, so an empty others still means one tab. This
  // index is the front document's place among the tabs.
  EXPECT_EQ(app.front_index, 0u);
  EXPECT_EQ(app.front.design, Design::make_default());
  EXPECT_EQ(app.front.design.name, "Untitled");
  EXPECT_FALSE(app.front.path);
  EXPECT_FALSE(app.front.edited);
  // A fresh document asks for a plan although edited is false: the two flags are independent, and
  // both have to be right here.
  EXPECT_TRUE(app.front.replan);
  EXPECT_TRUE(app.front.fit_view);
  EXPECT_EQ(app.front.history.undo_depth(), 0u);
  EXPECT_FALSE(app.pending_close);
  EXPECT_FALSE(app.headless);

  // Tools and new objects.
  EXPECT_EQ(app.tool, Tool::Select);
  EXPECT_EQ(app.line_style, Style::Run);
  EXPECT_EQ(app.fill_style, Style::Tatami);
  EXPECT_EQ(app.new_spec, (tavelo::design::paths::ShapeSpec{tavelo::design::paths::ShapeKind::Star, 6, 5, 0.4, false}));
  EXPECT_EQ(app.new_params, Params::for_style(Style::Run));
  // Names the style that new_params belongs to. sync_new_params keeps the pair in step when the
  // tool changes.
  EXPECT_EQ(app.new_params_style, Style::Run);
  EXPECT_TRUE(app.params_by_style.empty());
  EXPECT_TRUE(app.replace_design);
  EXPECT_TRUE(app.click_stitch);

  // Export: the first machine family.
  EXPECT_EQ(app.machine().label, "Poolin EOX (15 needles)");
  EXPECT_EQ(app.machine().spm, 1000u);
  EXPECT_EQ(app.machine().needles, 15);
  EXPECT_EQ(app.machine().format, tavelo::formats::Format::Dst);
  EXPECT_EQ(app.export_format(), tavelo::formats::Format::Dst);
  EXPECT_TRUE(app.write_options().needles.empty());
  EXPECT_FALSE(app.write_options().tc);
  EXPECT_TRUE(app.worksheet);
  EXPECT_FALSE(app.split_at_stops);

  // Sheets and the canvas.
  EXPECT_EQ(app.sheet, SheetKind::None);
  EXPECT_EQ(app.left_tab, LeftTab::Sequence);
  EXPECT_TRUE(app.toasts.empty());
  EXPECT_TRUE(app.canvas_rect.is_empty());
  // The empty rectangle is inside out, with its minimum at plus infinity and its maximum at minus
  // infinity. Growing it by a first point therefore gives just that point: min(infinity, 3) is 3
  // and max(-infinity, 3) is 3. A rectangle of zeros would wrongly take in the origin.
  EXPECT_EQ(app.canvas_rect.min_x, std::numeric_limits<float>::infinity());
  EXPECT_EQ(app.canvas_rect.max_x, -std::numeric_limits<float>::infinity());
  EXPECT_EQ(app.dialog_rect.first, 255);
  EXPECT_EQ(app.window_frame, 1);
  EXPECT_EQ(host.keyboard_zoom, false);

  // View switches.
  EXPECT_TRUE(app.show_stitches);
  EXPECT_FALSE(app.show_outlines);
  EXPECT_TRUE(app.show_grid);
  EXPECT_TRUE(app.show_thread_shading);
  EXPECT_FALSE(app.show_density);
  EXPECT_TRUE(app.show_rulers);
  EXPECT_TRUE(app.show_floating_bar);
  EXPECT_TRUE(app.snap);

  // Forms.
  const SheetForms& f = sheet_forms(app);
  const DocumentForms& files = document_forms(app);
  const ShapeForms& shapes = shape_forms(app);
  EXPECT_EQ(library_sheet(app).chart_name, "My threads");
  // The function takes a span, so the single field is passed as a view of length one, without a
  // copy. Its starting text yields four names.
  EXPECT_EQ(export_names_of(std::span(&f.personalize.names, 1)).size(), 4u);
  EXPECT_EQ(f.personalize.field, "name");
  EXPECT_EQ(f.personalize.columns, 2u);
  EXPECT_EQ(f.personalize.gap, 8.0);
  EXPECT_EQ(files.import_svg.width, 80.0);
  EXPECT_TRUE(files.import_svg.keep_size);
  EXPECT_TRUE(files.import_files.one_piece);
  EXPECT_FALSE(files.import_files.centre);
  EXPECT_FALSE(files.import_files.reference);
  EXPECT_EQ(array_choices(app).layout.columns, 3u);
  EXPECT_EQ(array_choices(app).layout.rows, 2u);
  EXPECT_EQ(array_choices(app).layout.across, 6.0);
  EXPECT_EQ(array_choices(app).layout.down, 6.0);
  EXPECT_EQ(array_choices(app).layout.radius, 60.0);
  EXPECT_EQ(array_choices(app).layout.count, 0u);
  EXPECT_FALSE(array_choices(app).layout.circle);
  EXPECT_TRUE(array_choices(app).layout.centred);
  EXPECT_EQ(shapes.offset.distance, 1.0);
  EXPECT_TRUE(shapes.offset.holes);
  EXPECT_EQ(shapes.offset.rows, 1u);
  EXPECT_EQ(shapes.offset.spacing, 1.5);
  EXPECT_EQ(shapes.offset.overlap, 0.4);
  EXPECT_EQ(shapes.offset.mode, ShapeForms::Offset::Mode::Offset);
  EXPECT_EQ(shapes.offset.corners, tavelo::design::OffsetCorners::Round);
  EXPECT_EQ(shapes.offset.sides, tavelo::design::OffsetSides::Both);
  EXPECT_EQ(shapes.offset.ends, tavelo::design::OffsetEnds::Round);
  EXPECT_FALSE(shapes.offset.replace);
  EXPECT_EQ(shapes.simplify.tolerance, 0.1);
  EXPECT_EQ(shapes.move_by.dx, 10.0);
  EXPECT_EQ(shapes.move_by.dy, 0.0);

  // Services: none of them reach outside.
  EXPECT_FALSE(app.bridge);
  EXPECT_FALSE(app.workflow());
  EXPECT_FALSE(app.updater_live);
  EXPECT_TRUE(std::holds_alternative<zorl::update::updater::Idle>(app.updater().state));
  EXPECT_FALSE(app.updater().poll({}));
  EXPECT_EQ(dialog_answer().kind, DialogAnswer::Kind::NoScript);
  EXPECT_FALSE(app.session_restored);
  EXPECT_EQ(app.session_id.size(), 16u);
  // npos means that no character outside the ten digits was found.
  EXPECT_EQ(app.session_id.find_first_not_of("0123456789"), std::string::npos);
  ASSERT_TRUE(app.fonts);
}

// Two library fields are turned into App state: the title bar switch becomes frame 2 or 1, and the
// chart name becomes its position in all_palettes.
TEST_F(Startup, TheLibraryChoosesTheWindowFrameAndThePalette) {
  tavelo::production::Library library;
  library.layout_system_title_bar = true;
  const auto palettes = library.all_palettes();
  // Must stop the test on failure, as the next step reads index 2, which needs at least three
  // palettes.
  ASSERT_GE(palettes.size(), 3u);
  // Index 2 rather than 0, because 0 is also the result for an unknown name and would hide a
  // failed lookup.
  library.chart = palettes[2].name;
  App chosen = App::with_library(host, library);
  EXPECT_EQ(chosen.window_frame, 2);
  EXPECT_EQ(sheet_forms(chosen).setup.palette, 2u);

  library.layout_system_title_bar = false;
  // A name that matches no palette is not an error: the choice falls back to index 0.
  library.chart = "no such chart";
  App plain = App::with_library(host, library);
  EXPECT_EQ(plain.window_frame, 1);
  EXPECT_EQ(sheet_forms(plain).setup.palette, 0u);
  EXPECT_EQ(window_frame_of(tavelo::production::Library{}), 1);
}

// An id is the time in milliseconds padded to 13 digits, followed by three more that tell apart
// ids of the same moment. Three digits allow at most 1000 different ids per millisecond.
TEST(SessionId, SixteenDigitsThatDifferWithinOneMillisecond) {
  const std::int64_t now = 1'765'000'000'123;
  std::set<std::string> seen;
  for (int i = 0; i < 20; ++i) {
    const std::string id = make_session_id(now);
    ASSERT_EQ(id.size(), 16u);
    EXPECT_EQ(id.substr(0, 13), "1765000000123");
    seen.insert(id);
  }
  // The set drops duplicates, so 20 entries after 20 calls means that no id came twice.
  EXPECT_EQ(seen.size(), 20u);
  // A clock before 1970 counts as 0.
  EXPECT_EQ(make_session_id(-5).substr(0, 13), "0000000000000");

  // Two states made one after the other, most likely in one millisecond.
  FakeHost host;
  App a = App::with_library(host, {});
  App b = App::with_library(host, {});
  EXPECT_NE(a.session_id, b.session_id);
}

TEST_F(Startup, ToastsLastByWhatTheyCarry) {
  app.toast("Saved");
  app.toast_err("Couldn't save: disk full");
  // The third field is the time the toast starts from. toast leaves it at -1.0, and the cases
  // below set it to 10.0 by hand.
  EXPECT_EQ(app.toasts[0], (Toast{"Saved", std::nullopt, -1.0, false}));
  EXPECT_EQ(app.toasts[1], (Toast{"Couldn't save: disk full", std::nullopt, -1.0, true}));

  struct Case {
    bool action;
    bool error;
    double duration;
  };
  // An action outranks an error: with both, the toast lasts 9.0 and not 6.0. Only a toast with
  // neither gets 3.6.
  for (const Case c : {Case{true, false, 9.0}, Case{true, true, 9.0}, Case{false, true, 6.0}, Case{false, false, 3.6}}) {
    Toast t{"x", std::nullopt, 10.0, c.error};
    if (c.action) t.action = {"Centre", ToastAction{ToastAction::CentreObjects{}}};
    EXPECT_EQ(t.duration(), c.duration);
    // With a duration of 9.0 the halfway time is 14.5, and 1 - 4.5 / 9 gives 0.5.
    EXPECT_DOUBLE_EQ(t.fraction_left(10.0 + c.duration / 2), 0.5);
    // Compared with a tolerance because 10.0 + 3.6 - 10.0 is not exactly 3.6 in floating point.
    EXPECT_NEAR(t.fraction_left(10.0 + c.duration), 0.0, 1e-12);
    // Outside its time the fraction is held between 0 and 1. For a duration of 9.0, time 50 would
    // give about -3.4 and time 5 about 1.56.
    EXPECT_EQ(t.fraction_left(50.0), 0.0);
    EXPECT_EQ(t.fraction_left(5.0), 1.0);
    // NaN fails every ordered comparison, so an ordinary clamp would let it through. The toast
    // counts as full instead.
    EXPECT_EQ(t.fraction_left(std::numeric_limits<double>::quiet_NaN()), 1.0);
  }
}

TEST_F(Startup, CentringObjectsPutsTheirRoundedCentreOnTheHoopCentre) {
  Design design = design_with("rose", 0);
  using namespace tavelo::design;
  // A box from (0.26, -1.04) to (2.26, 0.96): centre (1.26, -0.04), rounded (1.3, 0.0).
  const auto id = design.add(Path{{Node::corner({0.26, -1.04}), Node::corner({2.26, 0.96})}, false}, Style::Run,
                             tavelo::ThreadIndex{0});
  app.show_in_tab(std::move(design), std::nullopt, host);
  // Cleared by hand, so that finding it set further down proves that centre_objects did it.
  app.front.replan = false;

  // An id that is not in the design: nothing moves, no toast appears and the document stays
  // unedited.
  const std::vector<tavelo::ObjectId> none = {tavelo::ObjectId{99}};
  centre_objects(app, none);
  EXPECT_TRUE(app.toasts.empty());
  EXPECT_FALSE(app.front.edited);

  const std::vector<tavelo::ObjectId> ids = {id};
  centre_objects(app, ids);
  const auto box = object_bbox(*app.front.design.get(id));
  // The shift is rounded to a tenth, not the resulting position, so a small remainder stays. In x
  // the box moves by -1.3 and ends at -0.04; in y the shift rounds to 0 and the centre stays at
  // -0.04.
  EXPECT_NEAR(box.center().x, 1.26 - 1.3, 1e-9);
  EXPECT_NEAR(box.center().y, -0.04, 1e-9);
  EXPECT_TRUE(app.front.edited);
  EXPECT_TRUE(app.front.replan);
  EXPECT_TRUE(app.front.history.changed);
  ASSERT_EQ(app.toasts.size(), 1u);
  EXPECT_EQ(app.toasts[0].text, "Centred in the hoop");
}

TEST_F(Startup, NewObjectParametersFollowTheTool) {
  app.tool = Tool::Run;
  app.sync_new_params();
  // A value set by hand, which tells the stored parameters from fresh defaults when the Run tool
  // comes back.
  app.new_params.stitch_len = 1.7;
  const Params run = app.new_params;

  app.tool = Tool::Fill;
  app.sync_new_params();
  EXPECT_EQ(app.new_params_style, Style::Tatami);
  // Leaving a style stores its parameters under that style, so switching tools loses no settings.
  ASSERT_TRUE(app.params_by_style.contains(Style::Run));
  EXPECT_EQ(app.params_by_style.at(Style::Run), run);

  app.tool = Tool::Run;
  app.sync_new_params();
  EXPECT_EQ(app.new_params_style, Style::Run);
  EXPECT_EQ(app.new_params, run);

  // A tool that makes no objects leaves everything as it is.
  app.tool = Tool::Measure;
  app.sync_new_params();
  EXPECT_EQ(app.new_params_style, Style::Run);

  // The first text on a fresh start: satin-fill defaults for the design's fabric.
  app.front.design.info.fabric = "Denim";
  app.tool = Tool::Text;
  // SatinFill has no stored entry at this point, so the parameters are built anew from the style
  // and then adjusted for the fabric.
  app.sync_new_params();
  Params expected = Params::for_style(Style::SatinFill);
  tavelo::production::fabric_defaults(expected, Style::SatinFill, "Denim", 40);
  EXPECT_EQ(app.new_params_style, Style::SatinFill);
  EXPECT_EQ(app.new_params, expected);
}

TEST(ToolNames, EveryToolByItsName) {
  const std::vector<std::pair<Tool, std::string_view>> names = {
      {Tool::Select, "Select"}, {Tool::Points, "Points"},   {Tool::Stitches, "Stitches"}, {Tool::Run, "Run"},
      {Tool::Satin, "Satin"},   {Tool::Width, "Width"},     {Tool::Fill, "Fill"},         {Tool::Shape, "Shape"},
      {Tool::Text, "Text"},     {Tool::Angle, "Angle"},     {Tool::Measure, "Measure"},   {Tool::Pan, "Pan"}};
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Ties the table to the numeric values of the enum: a tool inserted in the middle or moved
    // fails here. One added at the end goes unnoticed until it is listed above.
    EXPECT_EQ(static_cast<std::size_t>(names[i].first), i);
    EXPECT_EQ(tool_name(names[i].first), names[i].second);
    EXPECT_EQ(tool_from_name(names[i].second), names[i].first);
  }
  // Names match by exact case, and an unknown one gives nullopt instead of some default tool.
  EXPECT_EQ(tool_from_name("select"), std::nullopt);
}

// The member order matters: data is built from scratch, so scratch has to come first. Members are
// destroyed in reverse, so the environment objects end before the folder does.
class Create : public ::testing::Test {
 protected:
  test_support::Scratch scratch;
  test_support::ScopedEnv data{"TAVELO_DATA_DIR", (scratch / "data").string()};
  test_support::ScopedEnv staging{"TAVELO_SNAPSHOT", std::nullopt};
  FakeHost host;
};

TEST_F(Create, AFreshStartGreetsWithSetup) {
  App app = App::create(host);
  EXPECT_EQ(app.tab_count(), 1u);
  EXPECT_EQ(app.sheet, SheetKind::Setup);
  EXPECT_TRUE(app.session_restored);
}

TEST_F(Create, AFinishedSetupOpensNoSheet) {
  tavelo::production::Library library;
  library.setup_done = true;
  std::filesystem::create_directories(scratch / "data");
  // The path has to be library.json directly under TAVELO_DATA_DIR, where App::create looks for
  // it.
  ASSERT_TRUE(library.save_to(scratch / "data" / "library.json"));
  App app = App::create(host);
  EXPECT_EQ(app.sheet, SheetKind::None);
  EXPECT_TRUE(app.library.setup_done);
}

TEST_F(Create, ScreenStagingStopsBeforeTheSession) {
  // Set on top of the fixture's own entry for the same variable. As a local it ends before the
  // fixture's members, so the two unwind in the right order. The data folder is as empty as on a
  // fresh start, yet no Setup sheet opens.
  test_support::ScopedEnv snapshot{"TAVELO_SNAPSHOT", "scene"};
  App app = App::create(host);
  EXPECT_EQ(app.sheet, SheetKind::None);
  EXPECT_FALSE(app.session_restored);
}

TEST_F(Create, FilesQueuedBeforeTheWindowOpenByExtension) {
  std::filesystem::create_directories(scratch / "designs");
  const auto rose = scratch / "designs" / "rose.tavel";
  // The upper-case extension checks that the file kind is recognised whatever the case.
  const auto tulip = scratch / "designs" / "TULIP.QDX";
  const auto art = scratch / "designs" / "photo.png";
  ASSERT_TRUE(tavelo::project::save(design_with("rose", 1), rose, "test"));
  ASSERT_TRUE(tavelo::project::save(design_with("tulip", 2), tulip, "test"));
  {
    // The inner block closes the stream, so the picture is completely written before anything
    // reads it.
    std::ofstream out(art, std::ios::binary);
    out << tiny_png;
  }

  const std::vector<std::filesystem::path> given = {rose, art, tulip};
  // Called before the App exists, so the paths have to wait outside it until handle_drops collects
  // them.
  before_launch(given);
  App app = App::create(host);
  ASSERT_EQ(app.sheet, SheetKind::Setup);

  // The first frame takes the handed-over files; nothing opens while a sheet is open.
  handle_drops(app, host);
  EXPECT_EQ(app.dropped_files, given);
  open_queue(app, host);
  EXPECT_EQ(app.tab_count(), 1u);
  EXPECT_EQ(app.dropped_files.size(), 3u);

  // Once it closes, the files open in their order until the artwork opens its sheet; a
  // dropped one joins the queue behind the rest.
  app.close_sheet();
  host.dropped = {rose};
  handle_drops(app, host);
  open_queue(app, host);
  EXPECT_EQ(app.sheet, SheetKind::AutoDigitize);
  // The queue was rose, photo, tulip, rose. The first rose opened as a tab, the photo left the
  // queue by opening its sheet, and work stopped there with two files remaining.
  EXPECT_EQ(app.dropped_files, (std::vector<std::filesystem::path>{tulip, rose}));
  app.close_sheet();
  open_queue(app, host);
  EXPECT_TRUE(app.dropped_files.empty());
  // Two tabs and not three: rose took the place of the untouched untitled design.
  ASSERT_EQ(app.tab_count(), 2u);
  EXPECT_EQ(app.doc_at(0)->design.name, "rose");
  EXPECT_EQ(app.doc_at(1)->design.name, "tulip");
  // The dropped rose was open already: its tab comes forward instead.
  EXPECT_EQ(app.front.design.name, "rose");
  EXPECT_EQ(app.front_index, 0u);
  EXPECT_EQ(app.toasts.back().text, "rose.tavel is already open");

  // A file handed over later wakes the window.
  const int before = host.wakes->load();
  // open_later is given no host, yet the wake reaches the one that App::create was called with.
  // The count is compared with its earlier value, since other steps may have woken the window too.
  tabs::open_later({rose});
  EXPECT_EQ(host.wakes->load(), before + 1);
  EXPECT_EQ(tabs::take_handed_over(), (std::vector<std::filesystem::path>{rose}));
}

TEST_F(Create, TheWindowFrameComesFromTheStoredLibrary) {
  EXPECT_EQ(window_frame(), 1);
  tavelo::production::Library library;
  library.layout_system_title_bar = true;
  std::filesystem::create_directories(scratch / "data");
  ASSERT_TRUE(library.save_to(scratch / "data" / "library.json"));
  // The same call gave 1 before the file was written, so the stored library is read at the time of
  // the call and needs no App.
  EXPECT_EQ(window_frame(), 2);
  EXPECT_EQ(App::create(host).window_frame, 2);
}

TEST_F(Create, AWorkflowVariableOfAnyValueMeansAScriptDrives) {
  // Even an empty value, which the product's text lookup would count as unset.
  test_support::ScopedEnv workflow{"TAVELO_WORKFLOW", ""};
  // An empty list queues nothing, which the last check confirms. The variable alone makes
  // a_script_drives true.
  before_launch({});
  EXPECT_TRUE(a_script_drives());
  EXPECT_TRUE(tabs::take_handed_over().empty());
}

}  // namespace
