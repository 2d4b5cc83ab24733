// The app bar's description and dispatch on a state over the recording fake window: the
// end items by title-bar mode and update notice, the history buttons through a document's
// life, the tabs in tab order, the texts that come from the product and the export
// format, the chords shown, and what every action the bar reports runs.
#include "app/state/panels/app_bar_model.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/state/commands/command_table.hpp"
#include "product/tavelo.hpp"
#include "app/state/state_support.hpp"
#include "zorl/product/product.hpp"
#include "formats/formats.hpp"

namespace app_bar_model_test {
namespace {

using namespace tavelo::app;
using namespace tavelo::app::app_bar;
namespace u = zorl::update::updater;

// A product record of another name and version, so no text can come from a literal.
const zorl::product::Product vellumor = [] {
  // Starts from the real record and changes only three fields, so the rest stays as the
  // application has it. This runs before `main`, so `product()` must not depend on another source
  // file's globals being ready.
  zorl::product::Product p = tavelo::product();
  p.name = "Vellumor";
  p.slug = "vellumor";
  p.version = "3.1.0";
  return p;
}();

zorl::update::manifest::Manifest release(std::string version) {
  zorl::update::manifest::Manifest m;
  m.version = std::move(version);
  return m;
}

// Joins the gtest fixture with the shared application state, so each test starts with its own
// `app` and `host`.
struct BarTest : ::testing::Test, state_test::StateTest {
  // The labels of the settings and help items, then the icons of the auto and export buttons, as
  // the expected items below show.
  Looks looks{"Settings", "Help", "magic_wand", "export"};
  // Describes the bar anew on every call and reads the key texts again, so a change to the state
  // or the key map shows in the next call. The result is a separate value and does not follow
  // later changes.
  Bar bar() { return describe(app, vellumor, key_texts(app), looks); }
  // One edit of the front design, committed as an undo step.
  void edit_and_commit() {
    app.front.design.add(state_test::square(0, 0, 10), tavelo::design::params::Style::Tatami, tavelo::ThreadIndex{0});
    // The design is changed directly, so the history has to be told by hand that there is
    // something to commit.
    app.front.history.changed = true;
    app.front.history.commit(app.front.design);
  }
  // Reduces a row of items to its ids, with "|" for a separator, so order and grouping can be
  // compared in one line.
  static std::vector<std::string> ids(const std::vector<Item>& items) {
    std::vector<std::string> out;
    for (const Item& i : items) out.push_back(i.kind == ItemKind::Separator ? "|" : i.id);
    return out;
  }
  // Returns a reference into the list it was given. With a temporary, as in `item(bar().end,
  // "export").label`, the field must be read in the same expression, because the list is gone
  // afterwards.
  const Item& item(const std::vector<Item>& items, std::string_view id) {
    for (const Item& i : items) {
      if (i.id == id) return i;
    }
    ADD_FAILURE() << "no item " << id;
    // The failure is already recorded; the first item is returned only so the test can go on. The
    // list must therefore not be empty.
    return items.front();
  }
};

// ---- the items ----

TEST_F(BarTest, TheHelpGroupStandsByWhoDrawsTheTitleBarAndTheNoticeOnlyWhenThereIsOne) {
  struct Case {
    std::uint8_t mode;
    bool notice;
    std::vector<std::string> end;
  };
  // Without a notice both modes give the same order. With one, mode 1 puts the update after the
  // version and mode 2 puts it before help.
  const std::vector<Case> cases{
      {1, false, {"search", "settings", "help", "support", "version", "|", "auto", "export"}},
      {1, true, {"search", "settings", "help", "support", "version", "update", "|", "auto", "export"}},
      {2, false, {"search", "settings", "help", "support", "version", "|", "auto", "export"}},
      {2, true, {"search", "settings", "update", "help", "support", "version", "|", "auto", "export"}},
  };
  for (const Case& c : cases) {
    app.window_frame = c.mode;
    // The state is set in both branches because all cases share one `app`, and a notice left from
    // the previous case would otherwise stay.
    app.updater().state = c.notice ? u::State{u::Available{release("3.2.0")}} : u::State{u::Idle{}};
    const Bar b = bar();
    EXPECT_EQ(b.title_bar_mode, c.mode);
    EXPECT_EQ(ids(b.start), (std::vector<std::string>{"open", "save", "undo", "redo"}));
    EXPECT_EQ(ids(b.end), c.end) << "mode " << int(c.mode) << " notice " << c.notice;
  }
}

TEST_F(BarTest, EveryItemCarriesItsKindIconTextsAndFlags) {
  // The commands are attached before the bar is described so that the chords in the last column
  // can be looked up.
  commands::attach(app);
  // A download in progress makes the update item appear, so it can be checked along with the fixed
  // ones.
  app.updater().state = u::Downloading{release("3.2.0")};
  const Bar b = bar();
  struct Case {
    std::string id;
    Item want;
  };
  // The fields are positional, so order matters. The first flag is the one the undo and redo tests
  // read as `first`; in this state it is false for auto and true for export.
  const std::vector<Case> cases{
      {"open", {ItemKind::Icon, true, false, "open", "folder_open", "Open design…", "", "Ctrl+O"}},
      {"save", {ItemKind::Icon, true, false, "save", "save", "Save", "", "Ctrl+S"}},
      {"search", {ItemKind::Icon, true, false, "search", "search", "Search commands", "", "Ctrl+K"}},
      {"settings", {ItemKind::Icon, true, false, "settings", "settings", "Settings", "", "Ctrl+,"}},
      {"help", {ItemKind::Icon, true, false, "help", "help", "Help", "", ""}},
      {"support", {ItemKind::Icon, true, false, "support", "support", "Save a support file…", "", ""}},
      {"version", {ItemKind::Text, false, false, "version", "", "3.1.0", "Vellumor 3.1.0", ""}},
      {"update", {ItemKind::Notice, true, false, "update", "download", "Downloading the update", "Software update", ""}},
      {"auto",
       {ItemKind::Action, false, true, "auto", "magic_wand", "Auto-digitize", "Turn artwork into stitches", ""}},
      {"export",
       {ItemKind::Action, true, true, "export", "export", "Export DST", "Machine file, worksheet and cutting lines",
        "Ctrl+E"}},
  };
  for (const Case& c : cases) {
    // Open and save stand at the start of the bar, and every other item in the table stands at the
    // end.
    const Item& got = c.id == "open" || c.id == "save" ? item(b.start, c.id) : item(b.end, c.id);
    EXPECT_EQ(got, c.want) << c.id;
  }
  EXPECT_EQ(b.title, "Vellumor");
  EXPECT_EQ(b.brand_key, "vellumor");
}

TEST(AppBarNotice, TheNoticeFollowsTheUpdatersState) {
  const struct {
    u::State state;
    std::optional<std::string> notice;
  } cases[] = {
      {u::Idle{}, std::nullopt},
      {u::Checking{}, std::nullopt},
      {u::UpToDate{}, std::nullopt},
      {u::Available{release("3.2.0")}, "Vellumor 3.2.0 is available"},
      {u::Downloading{release("3.2.0")}, "Downloading the update"},
      {u::Ready{release("3.2.0"), "/tmp/staged"}, "Update ready to install"},
      {u::Failed{"The feed could not be read."}, std::nullopt},
  };
  for (const auto& c : cases) {
    u::Updater updater;
    updater.state = c.state;
    // The product name is passed in and appears only in the text for an available version. Failed
    // gives no notice, just like the idle states. The index names the state's place in the variant
    // when a case fails.
    EXPECT_EQ(updater.notice("Vellumor"), c.notice) << c.state.index();
  }
}

TEST_F(BarTest, TheOfflineUpdaterShowsNoNotice) {
  const Bar b = bar();
  for (const Item& i : b.end) EXPECT_NE(i.kind, ItemKind::Notice) << i.id;
}

TEST_F(BarTest, TheExportButtonNamesTheChosenFormat) {
  const struct {
    tavelo::formats::Format format;
    std::string label;
  } cases[] = {
      {tavelo::formats::Format::Dst, "Export DST"}, {tavelo::formats::Format::Dsb, "Export DSB"},
      {tavelo::formats::Format::Pes, "Export PES"}, {tavelo::formats::Format::Pec, "Export PEC"},
      {tavelo::formats::Format::Exp, "Export EXP"}, {tavelo::formats::Format::Jef, "Export JEF"},
      {tavelo::formats::Format::Svg, "Export SVG"},
  };
  for (const auto& c : cases) {
    // `export_format()` gives access to the stored choice itself, so assigning through it changes
    // what the next description reads.
    app.export_format() = c.format;
    EXPECT_EQ(item(bar().end, "export").label, c.label);
  }
}

// ---- Undo and Redo ----

TEST_F(BarTest, UndoAndRedoFollowTheStacksAndThePendingChange) {
  // Each step acts on the front document and then reads the two buttons.
  struct Step {
    const char* what;
    // A plain function pointer, so the steps may only be lambdas without captures; whatever they
    // need comes through the `App` argument.
    void (*act)(App&);
    bool undo;
    bool redo;
  };
  // Leaves the change pending on purpose, so the steps can tell an uncommitted edit from a
  // committed one.
  const auto edit = [](App& a) {
    a.front.design.add(state_test::square(0, 0, 10), tavelo::design::params::Style::Tatami, tavelo::ThreadIndex{0});
    a.front.history.changed = true;
  };
  // The steps build on each other and cannot be reordered. Undoing the single commit empties the
  // undo side and fills the redo side. The next edit turns that round at once while still pending,
  // and its commit leaves nothing to redo.
  const std::vector<Step> steps{
      {"a fresh document", [](App&) {}, false, false},
      {"one edit, not yet committed", edit, true, false},
      {"the edit committed", [](App& a) { a.front.history.commit(a.front.design); }, true, false},
      {"undone", [](App& a) { (void)a.front.history.undo(a.front.design); }, false, true},
      {"a new edit after the undo", edit, true, false},
      {"that edit committed", [](App& a) { a.front.history.commit(a.front.design); }, true, false},
  };
  for (const Step& s : steps) {
    s.act(app);
    const Bar b = bar();
    EXPECT_EQ(item(b.start, "undo").first, s.undo) << s.what;
    EXPECT_EQ(item(b.start, "redo").first, s.redo) << s.what;
  }
}

TEST_F(BarTest, RedoWaitsWhileAChangeIsPending) {
  edit_and_commit();
  (void)app.front.history.undo(app.front.design);
  // Proves that redo was available first, so its loss below can only come from the pending flag.
  ASSERT_TRUE(item(bar().start, "redo").first);
  app.front.history.changed = true;
  EXPECT_FALSE(item(bar().start, "redo").first);
  // The only commit has already been undone, so it is the pending change that makes undo available
  // here.
  EXPECT_TRUE(item(bar().start, "undo").first);
}

// ---- tabs ----

TEST_F(BarTest, TabsFollowTabOrderWithTheFrontOneAtItsPlace) {
  // Builds a document from the application's own blank one; a missing path stands for a design
  // that was never saved.
  const auto doc = [&](std::string name, std::optional<std::filesystem::path> path, bool edited) {
    Doc d = app.blank_doc(state_test::design_with(name, 1));
    d.path = std::move(path);
    d.edited = edited;
    return d;
  };
  app.front = doc("front", std::filesystem::path("/designs/front.tavel"), true);
  // `others` holds every tab except the front one, in tab order, and `front_index` says where the
  // front one fits between them. Emptying it first leaves exactly the four tabs built here.
  app.others.clear();
  app.others.push_back(doc("first", std::nullopt, false));
  app.others.push_back(doc("third", std::filesystem::path("/designs/third.tavel"), false));
  app.others.push_back(doc("fourth", std::nullopt, true));
  // Position 1 in `others` is the third tab, because the front document sits at tab 1 and pushes
  // the later ones along by one.
  app.others[1].job.emplace();
  // Progress is stored in thousandths, so 250 appears as 0.25 in the tab. That value is exact as a
  // float, so comparing for equality is sound.
  app.others[1].job->progress->store(250);
  app.front_index = 1;

  const Bar b = bar();
  ASSERT_EQ(b.tabs.size(), 4u);
  EXPECT_EQ(b.active, 1u);
  // Unsaved documents are expected under whatever `tab_name()` gives them, while saved ones are
  // expected under literal names and with their path.
  const std::vector<Tab> want{
      {app.others[0].tab_name(), false, std::nullopt, std::nullopt},
      {"front", true, std::nullopt, "/designs/front.tavel"},
      {"third", false, 0.25f, "/designs/third.tavel"},
      {app.others[2].tab_name(), true, std::nullopt, std::nullopt},
  };
  EXPECT_EQ(b.tabs, want);

  // The front document at either end.
  for (const std::size_t front : {std::size_t{0}, std::size_t{3}}) {
    // Only the index moves. With three other documents, 0 puts the front one before them all and 3
    // puts it after the last.
    app.front_index = front;
    const Bar at = bar();
    EXPECT_EQ(at.active, front);
    EXPECT_EQ(at.tabs[front].name, "front") << front;
    EXPECT_EQ(at.tabs.size(), 4u);
  }

  // A finished job leaves the tab without progress.
  app.front_index = 1;
  // With the job gone the tab must show no progress at all, which differs from showing zero.
  app.others[1].job.reset();
  EXPECT_EQ(bar().tabs[2].progress, std::nullopt);
}

// ---- chords ----

TEST_F(BarTest, ChordsFollowTheKeyMapAndAnUnboundOneShowsNone) {
  commands::attach(app);
  EXPECT_EQ(close_key(app), "Ctrl+W");
  EXPECT_EQ(key_texts(app).redo, "Ctrl+Shift+Z");
  // An empty list of chords unbinds the command, and the text must then be empty instead of
  // falling back to the default Ctrl+W.
  app.keymap.set("file.close", {});
  // The chord is dereferenced as soon as it is made, so it has to be one that `make` accepts.
  app.keymap.set("edit.undo", {*zorl::commands::keys::Chord::make({}, "F2")});
  EXPECT_EQ(close_key(app), "");
  EXPECT_EQ(item(bar().start, "undo").key, "F2");
}

// ---- dispatch ----

TEST(AppBarDispatch, EveryActionRunsWhatItStandsFor) {
  using E = Event;
  using F = Effect;
  // A click carries the item's id and perhaps a command. With a command, that command runs;
  // without one, the bar's own ids are mapped, such as help to "help.tutorials", and an id with no
  // meaning does nothing. A menu row becomes a Pick and not a Run.
  const struct {
    const char* what;
    Event event;
    Effect effect;
  } cases[] = {
      {"switch", {E::SwitchTab{2}}, {F::SwitchTab{2}}},
      {"close", {E::CloseTab{1}}, {F::CloseTab{1}}},
      {"new tab", {E::NewTab{}}, {F::Run{"file.new"}}},
      {"move", {E::MoveTab{0, 2}}, {F::MoveTab{0, 2}}},
      {"help", {E::Clicked{"help", std::nullopt}}, {F::Run{"help.tutorials"}}},
      {"auto", {E::Clicked{"auto", std::nullopt}}, {F::Run{"design.auto_digitize"}}},
      {"update", {E::Clicked{"update", std::nullopt}}, {F::OpenUpdates{}}},
      {"export", {E::Clicked{"export", std::nullopt}}, {F::Run{"file.export"}}},
      {"a standard id", {E::Clicked{"undo", "edit.undo"}}, {F::Run{"edit.undo"}}},
      {"support", {E::Clicked{"support", "help.support_file"}}, {F::Run{"help.support_file"}}},
      {"an unknown id", {E::Clicked{"version", std::nullopt}}, {F::Nothing{}}},
      {"a menu row", {E::MenuPicked{"file.open"}}, {F::Pick{"file.open"}}},
      {"a window event", {E::Other{}}, {F::Nothing{}}},
  };
  for (const auto& c : cases) EXPECT_EQ(dispatch(c.event), c.effect) << c.what;
}

TEST_F(BarTest, EffectsChangeTabsAtOnceAndQueueCommandsForTheNextFrame) {
  app.others.push_back(app.blank_doc(state_test::design_with("second", 0)));
  // The id is kept because switching moves documents between `front` and `others`, so a position
  // or reference would not keep pointing at this one.
  const std::uint64_t second = app.others[0].id;

  apply(app, host, {Effect::Run{"file.new"}});
  apply(app, host, {Effect::Run{"edit.undo"}});
  // Run only queues: both commands wait in the order given. The tab count below is still 2, so
  // "file.new" has not run yet.
  EXPECT_EQ(app.menu_picks, (std::vector<std::string>{"file.new", "edit.undo"}));
  EXPECT_EQ(app.tab_count(), 2u);

  apply(app, host, {Effect::SwitchTab{1}});
  EXPECT_EQ(app.front.id, second);
  EXPECT_EQ(app.front_index, 1u);

  // Moves the tab at 1 to 0. The same document stays in front, and only its index follows the
  // move.
  apply(app, host, {Effect::MoveTab{1, 0}});
  EXPECT_EQ(app.front.id, second);
  EXPECT_EQ(app.front_index, 0u);

  apply(app, host, {Effect::Nothing{}});
  apply(app, host, {Effect::Pick{"file.open"}});
  // Neither Nothing nor the picked menu row may open a sheet or change the tabs.
  EXPECT_EQ(app.sheet, SheetKind::None);
  EXPECT_EQ(app.tab_count(), 2u);

  // Unlike the queued commands, this effect shows at once, with no frame in between.
  apply(app, host, {Effect::OpenUpdates{}});
  EXPECT_EQ(app.sheet, SheetKind::Updates);
}

}  // namespace
}  // namespace app_bar_model_test
