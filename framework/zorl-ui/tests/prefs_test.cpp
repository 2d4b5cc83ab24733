/*
 * Checks the Preferences window from its plain state up to whole frames, on a small made-up
 * schema. The first tests call the state functions, the page filter and the page context directly.
 * `Answered` then sends edits through `respond`, and `PrefsWindow` drives `preferences` with
 * clicks and keys on a headless screen. The snapshot links them: it is taken when the window
 * opens, Cancel puts it back, Apply renews it, and Restore leaves it alone. Changed ids gather in
 * the context during a frame and come out thinned to their first places when an answer is carried
 * out.
 */
#include "zorl/ui/prefs.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "ui_test_support.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/registry.hpp"

namespace zorl::ui::prefs {
namespace {

namespace pp = product::prefs;
using gui::Key;
using panel::Action;
using prefs_detail::Reply;
using test_support::published_rect;

pp::Field bool_field(std::string id, std::string page, pp::Shown shown = pp::Shown::Always) {
  pp::Field f;
  f.id = std::move(id);
  // Reads `f.id`, not `id`, which has been moved from by now.
  f.label = f.id;
  f.page = std::move(page);
  f.section = "General";
  f.kind = pp::kind::Bool{};
  f.default_value = pp::Def::boolean(false);
  f.shown_when = shown;
  return f;
}

// The default of 10 is what the Restore tests expect back. Values for this field are passed as
// `std::int64_t`; a double such as 2.5 is refused.
pp::Field whole_field(std::string id, std::string page) {
  pp::Field f;
  f.id = std::move(id);
  f.label = f.id;
  f.page = std::move(page);
  f.section = "General";
  f.kind = pp::kind::Whole{0, 100, 1, std::nullopt};
  f.default_value = pp::Def::whole(10);
  return f;
}

// `id` is copied rather than moved, as the texts below are still built from it. The title is what
// the tab's label is compared with later.
pp::Page page(std::string id, pp::Group group) {
  pp::Page p;
  p.id = id;
  p.title = "Title of " + id;
  p.icon = "prefs_" + id;
  p.summary = "What " + id + " holds.";
  p.group = group;
  return p;
}

// Pages in an order the display order changes: grouped pages first in the schema, a
// page of group 0 last, hand-drawn pages with no fields, and pages whose only fields
// are hidden in the environment of the test.
pp::Schema fake_schema() {
  // "appearance" and "updates" are listed though they have no fields, being drawn by hand. "empty"
  // and "reported" have no fields either and are not drawn by hand, so they need facts to be
  // listed. "secret" and "desktop" each hang on one conditional field.
  pp::Schema s;
  s.add_page(page("canvas", 2));
  s.add_page(page("appearance", 1));
  s.add_page(page("secret", 2));
  s.add_page(page("desktop", 3));
  s.add_page(page("empty", 3));
  s.add_page(page("reported", 4));
  s.add_page(page("general", 0));
  s.add_page(page("updates", 4));
  s.add_fields({bool_field("canvas.grid", "canvas"), whole_field("canvas.zoom", "canvas"),
                bool_field("secret.debug", "secret", pp::Shown::IfFlagA),
                bool_field("desktop.native", "desktop", pp::Shown::UnlessFlagB),
                bool_field("general.autosave", "general"), bool_field("general.sounds", "general")});
  return s;
}

PrefsEnv fake_env() {
  PrefsEnv env;
  env.schema = fake_schema();
  return env;
}

std::vector<std::string> ids_of(const std::vector<Page>& pages) {
  std::vector<std::string> out;
  for (const Page& p : pages) out.push_back(p.id);
  return out;
}

// ---- state ----

TEST(PrefsState, OpenCloseAndOpenResult) {
  PrefsState s;
  EXPECT_FALSE(s.open);
  EXPECT_FALSE(s.snapshot);
  EXPECT_EQ(s.selected_hit, 0u);

  s.query = "grid";
  s.before_search = "general";
  s.error = "disk full";
  // An empty snapshot still counts as one, which lets the checks tell a snapshot that was kept
  // from one that was dropped.
  s.snapshot = Values{};
  s.open_at("canvas");
  EXPECT_TRUE(s.open);
  EXPECT_EQ(s.page, "canvas");
  EXPECT_EQ(s.query, "");
  EXPECT_FALSE(s.before_search);
  EXPECT_TRUE(s.snapshot) << "opening leaves the snapshot to the next frame's test";
  EXPECT_EQ(s.error, "disk full");

  // Fills the passing state first, so that the checks after `close` show it being cleared and
  // don't just find it empty from the start. The page and the error are the two that stay.
  s.flash = "canvas.grid";
  s.pending_slider = "canvas.zoom";
  s.query = "zoom";
  s.shortcuts.filter = "save";
  s.shortcuts.recording = prefs_pages::Recording{"file.save", std::nullopt};
  close(s);
  EXPECT_FALSE(s.open);
  EXPECT_FALSE(s.snapshot);
  EXPECT_EQ(s.query, "");
  EXPECT_FALSE(s.flash);
  EXPECT_FALSE(s.pending_slider);
  EXPECT_EQ(s.shortcuts.filter, "");
  EXPECT_FALSE(s.shortcuts.recording);
  EXPECT_EQ(s.page, "canvas") << "the page survives closing so the window reopens there";
  EXPECT_EQ(s.error, "disk full");

  s.query = "zoom";
  s.before_search = "canvas";
  s.flash_scrolled = true;
  // The flash lasts 1.2 seconds from the time given: opened at 10.0, it ends at 11.2. The scroll
  // mark set just before must be cleared, or the new field would count as scrolled to already.
  open_result(s, 10.0, "general", std::string_view("general.sounds"));
  EXPECT_EQ(s.page, "general");
  EXPECT_EQ(s.query, "");
  EXPECT_FALSE(s.before_search);
  EXPECT_EQ(s.flash, "general.sounds");
  EXPECT_DOUBLE_EQ(s.flash_until, 11.2);
  EXPECT_FALSE(s.flash_scrolled);
  // Without a field there is nothing to flash, so the end time is simply the time given, 20.0.
  open_result(s, 20.0, "canvas", std::nullopt);
  EXPECT_FALSE(s.flash);
  EXPECT_DOUBLE_EQ(s.flash_until, 20.0);
}

// ---- which pages are listed ----

TEST(ShownPages, ListedByGroupWithVisibleFieldsFactsOrHandDrawn) {
  struct Case {
    const char* name;
    bool internal;
    bool mac;
    bool facts_for_empty;
    std::vector<std::string> want;
  };
  // In the plain case "secret" is missing because its field needs an internal build, and "empty"
  // because it has no facts. "reported" appears in no row at all. Inside a group the schema's
  // order holds, so "desktop" comes before "empty" in group 3.
  const Case cases[] = {
      {"plain Linux", false, false, false, {"general", "appearance", "canvas", "desktop", "updates"}},
      {"internal build", true, false, false, {"general", "appearance", "canvas", "secret", "desktop", "updates"}},
      {"the Mac hides its page", false, true, false, {"general", "appearance", "canvas", "updates"}},
      {"facts list a page with no field", false, false, true,
       {"general", "appearance", "canvas", "desktop", "empty", "updates"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrefsEnv env = fake_env();
    env.internal = c.internal;
    env.mac = c.mac;
    // Facts that name the page and a section are enough to list it; no field is added to the
    // schema.
    if (c.facts_for_empty) {
      PageFacts facts;
      facts.page = "empty";
      facts.section = "About";
      env.facts.push_back(facts);
    }
    EXPECT_EQ(ids_of(shown_pages(env.schema.pages(), env)), c.want);
  }
  // The schema's own order, too, comes out grouped and stable.
  PrefsEnv env = fake_env();
  // Passes the list as it was added, with "canvas" first and "general" near the end, where the
  // cases above pass what `pages()` returns. Both must give the same order, so the sorting can't
  // be left to the caller.
  EXPECT_EQ(ids_of(shown_pages(env.schema.page_list, env)),
            (std::vector<std::string>{"general", "appearance", "canvas", "desktop", "updates"}));
  EXPECT_TRUE(shown_pages({}, env).empty());
}

TEST(FieldShows, ConditionsAgainstTheEnvironment) {
  struct Case {
    std::uint8_t shown;
    bool internal, mac, want;
  };
  // The first number is the raw condition: 0 shows everywhere, 1 needs an internal build, and 2
  // hides the field on the Mac. 7 gives the same answers as 2 in both environments tried.
  const Case cases[] = {
      {0, false, true, true},  {1, false, false, false}, {1, true, false, true}, {2, false, false, true},
      {2, false, true, false}, {7, false, false, true},  {7, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.shown} << " internal " << c.internal << " mac " << c.mac);
    pp::Field f = bool_field("x.y", "x", static_cast<pp::Shown>(c.shown));
    PrefsEnv env;
    env.internal = c.internal;
    env.mac = c.mac;
    EXPECT_EQ(field_shows(f, env), c.want);
  }
}

// ---- the page context ----

TEST(PageContext, SetRecordsRealChangesOnly) {
  PrefsEnv env = fake_env();
  PrefsState state;
  Values values;
  Cx cx(state, values, env, 3.5);
  EXPECT_DOUBLE_EQ(cx.now, 3.5);
  EXPECT_TRUE(cx.first_section);
  EXPECT_FALSE(cx.hits);

  // Three of the seven calls count. The grid goes on, the zoom becomes 40, and the grid goes off
  // again. That last one is recorded because the current value was true, even though false is the
  // field's default.
  cx.set("canvas.grid", true);
  cx.set("canvas.grid", true);            // the same value again: no change
  cx.set("canvas.zoom", 2.5);             // not a whole number: refused
  cx.set("nowhere.at_all", true);           // no such preference
  cx.set("canvas.zoom", std::string("x"));  // the wrong kind
  cx.set("canvas.zoom", std::int64_t{40});
  cx.set("canvas.grid", false);
  // The context keeps repeats, so the grid stands here twice. Thinning them is left to the answer
  // in `respond`.
  EXPECT_EQ(cx.changed, (std::vector<std::string>{"canvas.grid", "canvas.zoom", "canvas.grid"}));
  EXPECT_EQ(values.get("canvas.zoom"), pp::Value{std::int64_t{40}});
}

TEST(PageContext, ShowsFollowsConditionAndSearch) {
  PrefsEnv env = fake_env();
  PrefsState state;
  Values values;
  Cx cx(state, values, env, 0);
  struct Case {
    const char* name;
    std::optional<std::vector<std::string>> hits;
    bool show_all;
    const char* key;
    bool want;
  };
  // No hits at all means no search is on, while an empty list of hits is a search that found no
  // field. With `show_all` such a list still shows the page's fields, but the field's own
  // condition holds even then, so "secret.debug" stays hidden.
  const Case cases[] = {
      {"no search", std::nullopt, false, "canvas.grid", true},
      {"unknown id", std::nullopt, false, "canvas.nothing", false},
      {"hidden field", std::nullopt, false, "secret.debug", false},
      {"a hit", std::vector<std::string>{"canvas.zoom"}, false, "canvas.zoom", true},
      {"not a hit", std::vector<std::string>{"canvas.zoom"}, false, "canvas.grid", false},
      {"whole page matched", std::vector<std::string>{}, true, "canvas.grid", true},
      {"whole page, hidden field", std::vector<std::string>{}, true, "secret.debug", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One context serves all the cases, so both search members are set every time; one left out
    // would carry over from the case before.
    cx.hits = c.hits;
    cx.show_all = c.show_all;
    EXPECT_EQ(cx.shows(c.key), c.want);
  }
}

// ---- what the footer's answer does ----

// A window opened on "canvas" with its snapshot taken, then edited through the context.
struct Answered {
  PrefsEnv env = fake_env();
  PrefsState state;
  Values values;
  // Declared last because members are built in order and this one refers to the three above. It
  // sees later edits to them, such as a save path set after construction.
  Cx cx{state, values, env, 0};

  // Writes the values directly and not through the context, so `changed` starts empty. The
  // snapshot is copied after that and so equals the values; edits made before the copy would not
  // be undone by Cancel.
  Answered() {
    state.open_at("canvas");
    values.values["canvas.grid"] = false;
    values.values["general.autosave"] = true;
    state.snapshot = values;
  }
  PrefsOutcome answer(Action action, bool close = false, bool restore = false) {
    return prefs_detail::respond(cx, Reply{action, close, restore});
  }
};

TEST(PrefsRespond, CancelAndCloseRestoreTheSnapshot) {
  struct Case {
    const char* name;
    Action action;
    bool close;
  };
  const Case cases[] = {{"Cancel", Action::Cancel, false}, {"the close button", Action::None, true},
                        {"Cancel with close", Action::Cancel, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Answered w;
    // An error left from an earlier save must not survive the closing of the window.
    w.state.error = "an earlier failure";
    // Four edits, with the autosave back where it began. The list reads autosave, zoom, autosave,
    // grid, and the zoom and grid put back by the snapshot would come after them. Keeping first
    // places leaves autosave, zoom, grid.
    w.cx.set("general.autosave", false);
    w.cx.set("canvas.zoom", std::int64_t{55});
    w.cx.set("general.autosave", true);
    w.cx.set("canvas.grid", true);
    // Copied before the answer, which drops the snapshot.
    const Values before = *w.state.snapshot;
    EXPECT_EQ(w.answer(c.action, c.close), PrefsOutcome::Cancelled);
    // Each id once at its first place; the ids the snapshot puts back come after.
    EXPECT_EQ(w.cx.changed, (std::vector<std::string>{"general.autosave", "canvas.zoom", "canvas.grid"}));
    EXPECT_EQ(w.values.values, before.values);
    EXPECT_FALSE(w.state.open);
    EXPECT_FALSE(w.state.snapshot);
    EXPECT_FALSE(w.state.error);
  }
}

TEST(PrefsRespond, CancelPutsBackBothMapsAndReportsInIdOrder) {
  Answered w;
  w.state.snapshot->extra["window.layout"] = "{\"a\":1}";
  // These edits go past the context, so the ids reported below can come from nothing but the
  // comparison with the snapshot. They are made with the sounds first and come out sorted.
  w.values.values["general.sounds"] = true;
  w.values.values["canvas.grid"] = true;
  w.values.extra["window.layout"] = "{\"a\":2}";
  EXPECT_EQ(w.answer(Action::Cancel), PrefsOutcome::Cancelled);
  // The layout in `extra` is put back as well, but its key is not reported, since it is not a
  // preference's id.
  EXPECT_EQ(w.cx.changed, (std::vector<std::string>{"canvas.grid", "general.sounds"}));
  EXPECT_EQ(w.values.extra.at("window.layout"), "{\"a\":1}");
  // An entry that the snapshot lacks is removed, not set to its default.
  EXPECT_FALSE(w.values.values.contains("general.sounds"));

  // With no snapshot there is nothing to put back, but the window still closes.
  Answered bare;
  bare.state.snapshot.reset();
  bare.values.values["canvas.grid"] = true;
  EXPECT_EQ(bare.answer(Action::Cancel), PrefsOutcome::Cancelled);
  EXPECT_TRUE(bare.cx.changed.empty());
  EXPECT_EQ(bare.values.get("canvas.grid"), pp::Value{true});
  EXPECT_FALSE(bare.state.open);
}

TEST(PrefsRespond, RestoreWinsOverCloseAndKeepsTheSnapshot) {
  Answered w;
  w.cx.set("canvas.zoom", std::int64_t{55});
  w.cx.set("canvas.grid", true);
  w.cx.set("general.sounds", true);
  // Both the close and the restore flag are set, and the window must stay open.
  EXPECT_EQ(w.answer(Action::None, true, true), PrefsOutcome::Restored);
  EXPECT_TRUE(w.state.open);
  // The page's fields back at their defaults, in schema order; a field of another page stays.
  EXPECT_EQ(w.cx.changed, (std::vector<std::string>{"canvas.zoom", "canvas.grid", "general.sounds"}));
  // The edits already listed zoom, grid and sounds in that order, so the ids that the restore adds
  // are repeats and drop out. That is why the zoom stands first here although the grid is first in
  // the schema.
  EXPECT_EQ(w.values.get("canvas.zoom"), pp::Value{std::int64_t{10}});
  EXPECT_EQ(w.values.get("canvas.grid"), pp::Value{false});
  EXPECT_EQ(w.values.get("general.sounds"), pp::Value{true});
  ASSERT_TRUE(w.state.snapshot);
  EXPECT_FALSE(w.state.snapshot->values.contains("canvas.zoom"));

  // Defaults already: no ids, still Restored.
  w.cx.changed.clear();
  EXPECT_EQ(w.answer(Action::None, false, true), PrefsOutcome::Restored);
  EXPECT_TRUE(w.cx.changed.empty());

  // Cancel afterwards undoes what the restore changed.
  EXPECT_EQ(w.answer(Action::Cancel), PrefsOutcome::Cancelled);
  EXPECT_FALSE(w.values.values.contains("canvas.zoom"));
  EXPECT_FALSE(w.values.values.contains("general.sounds"));
  EXPECT_EQ(w.cx.changed, (std::vector<std::string>{"canvas.zoom", "general.sounds"}));
}

TEST(PrefsRespond, OkAndApplyWithoutASavePath) {
  Answered ok;
  // On and off again leaves the value as it was, yet the id is still reported, once. The list
  // tells what was touched, not what differs in the end.
  ok.cx.set("canvas.grid", true);
  ok.cx.set("canvas.grid", false);
  EXPECT_EQ(ok.answer(Action::Ok), PrefsOutcome::Saved);
  EXPECT_FALSE(ok.state.open);
  EXPECT_FALSE(ok.state.snapshot);
  EXPECT_FALSE(ok.state.error);
  EXPECT_EQ(ok.cx.changed, (std::vector<std::string>{"canvas.grid"}));

  Answered apply;
  apply.cx.set("canvas.zoom", std::int64_t{70});
  EXPECT_EQ(apply.answer(Action::Apply), PrefsOutcome::Applied);
  EXPECT_TRUE(apply.state.open);
  ASSERT_TRUE(apply.state.snapshot);
  // Apply moves the snapshot up to the current values, so 70 and not the state at opening is what
  // the Cancel below returns to.
  EXPECT_EQ(apply.state.snapshot->values, apply.values.values);
  // Cancel now returns to the applied values.
  apply.cx.set("canvas.zoom", std::int64_t{71});
  EXPECT_EQ(apply.answer(Action::Cancel), PrefsOutcome::Cancelled);
  EXPECT_EQ(apply.values.get("canvas.zoom"), pp::Value{std::int64_t{70}});
}

TEST(PrefsRespond, AFailingSaveKeepsTheWindowOpenAndTheNextOkRetries) {
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "prefs_respond_save";
  // Clears what a run that broke off may have left, as a leftover folder named "blocker" would let
  // the first save succeed.
  std::filesystem::remove_all(dir);
  for (const Action action : {Action::Ok, Action::Apply}) {
    SCOPED_TRACE(static_cast<int>(action));
    Answered w;
    std::filesystem::create_directories(dir);
    { std::ofstream(dir / "blocker") << "a file where the folder should be"; }
    // The path leads through a plain file, so its parent folder can't be created and the save
    // fails whatever rights the user has. Mere file permissions would not stop a test run as root.
    w.env.save_path = (dir / "blocker" / "prefs.json").string();
    const Values before = *w.state.snapshot;
    w.cx.set("canvas.grid", true);
    w.cx.set("canvas.grid", false);
    EXPECT_EQ(w.answer(action), PrefsOutcome::Nothing);
    EXPECT_TRUE(w.state.open);
    ASSERT_TRUE(w.state.error);
    EXPECT_TRUE(w.state.error->starts_with("Couldn't save your preferences: ")) << *w.state.error;
    EXPECT_GT(w.state.error->size(), std::string_view("Couldn't save your preferences: ").size());
    EXPECT_EQ(w.state.snapshot->values, before.values) << "the snapshot is not renewed";
    EXPECT_EQ(w.cx.changed.size(), 2u) << "a failed save leaves the frame's changes as they came";

    // A folder takes the place of the file under the same name, so the retry succeeds with the
    // save path unchanged.
    std::filesystem::remove(dir / "blocker");
    std::filesystem::create_directories(dir / "blocker");
    // Stands for the start of a new frame, which begins with no changes.
    w.cx.changed.clear();
    const PrefsOutcome again = w.answer(action);
    EXPECT_EQ(again, action == Action::Ok ? PrefsOutcome::Saved : PrefsOutcome::Applied);
    EXPECT_FALSE(w.state.error);
    EXPECT_TRUE(std::filesystem::exists(dir / "blocker" / "prefs.json"));
    std::filesystem::remove_all(dir);
  }
}

TEST(PrefsRespond, NothingPressedLeavesTheFrameAlone) {
  Answered w;
  w.cx.set("canvas.grid", true);
  w.cx.set("canvas.grid", false);
  EXPECT_EQ(w.answer(Action::None), PrefsOutcome::Nothing);
  // The repeats stay because no answer was carried out; thinning belongs to the answers that do
  // something.
  EXPECT_EQ(w.cx.changed, (std::vector<std::string>{"canvas.grid", "canvas.grid"}));
  EXPECT_TRUE(w.state.open);
  EXPECT_TRUE(w.state.snapshot);
}

TEST(PrefsRespond, FirstOccurrences) {
  // Traced: b and a are new, b is a repeat, c is new, and the last a and b are repeats. The order
  // left is that of first sight, b, a, c, and not the sorted one.
  std::vector<std::string> ids{"b", "a", "b", "c", "a", "b"};
  prefs_detail::first_occurrences(ids);
  EXPECT_EQ(ids, (std::vector<std::string>{"b", "a", "c"}));
  std::vector<std::string> none;
  prefs_detail::first_occurrences(none);
  EXPECT_TRUE(none.empty());
}

TEST(PrefsRespond, RestoreNeedsAShownFieldOnThePage) {
  // "secret" has a field, but it is hidden until the build is internal. "appearance" has no field
  // at all, and the empty id is what the state holds when no page is listed.
  PrefsEnv env = fake_env();
  EXPECT_TRUE(prefs_detail::can_restore(env, "canvas"));
  EXPECT_FALSE(prefs_detail::can_restore(env, "secret"));
  EXPECT_FALSE(prefs_detail::can_restore(env, "appearance"));
  EXPECT_FALSE(prefs_detail::can_restore(env, ""));
  env.internal = true;
  EXPECT_TRUE(prefs_detail::can_restore(env, "secret"));
}

// ---- sizes ----

TEST(PrefsLayout, BodyHeightAndListWidth) {
  const theme::Tokens t = theme::Tokens::get();
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  struct Height {
    float screen, want;
  };
  // The body is the screen less 160, held between 112 and 672: 300 gives 140, 831 gives 671, and
  // 832 just reaches the upper limit. A screen of 100 would give less than nothing and gets 112,
  // as does one that is not a number.
  for (const Height& c : {Height{300, 140}, Height{2000, 672}, Height{832, 672}, Height{831, 671},
                          Height{100, 112}, Height{nan, 112}}) {
    SCOPED_TRACE(c.screen);
    EXPECT_FLOAT_EQ(prefs_detail::body_height(t, c.screen), c.want);
  }
  struct Width {
    float body, want;
  };
  // The list turns from 150 to 188 wide at a body of exactly 700. It never outgrows the body, so
  // 120 gives 120, and a negative width or one that is not a number gives 0.
  for (const Width& c : {Width{699, 150}, Width{700, 188}, Width{880, 188}, Width{120, 120}, Width{0, 0},
                         Width{-5, 0}, Width{nan, 0}}) {
    SCOPED_TRACE(c.body);
    EXPECT_FLOAT_EQ(prefs_detail::list_width(c.body), c.want);
  }
}

// ---- the window over frames ----

// The window drawn every frame over the fake schema, on a headless screen.
struct PrefsWindow {
  gui::FrameDriver driver;
  PrefsEnv env = fake_env();
  PrefsState state;
  Values values;
  PrefsResult last;
  gui::FrameResult frame_result;
  std::vector<std::string> repainted_at;  // "differs" or "same" per frame that asked

  explicit PrefsWindow(gui::HeadlessOptions options = {}) : driver(options) {}

  // Runs one frame and returns what the window answered in it. The driver's own result, with its
  // responses and repaint request, is kept in `frame_result` for the tests that need it.
  PrefsResult frame() {
    frame_result = driver.frame([&](Region& root) {
      // Without this a rect from an earlier frame would still be found, and a widget no longer
      // drawn would pass for present.
      registry::clear_handles();
      last = preferences(root.ctx(), state, values, env);
    });
    return last;
  }
  // Gives a newly opened window a few frames to choose its page, take its snapshot and publish its
  // rects before a test reads or clicks them.
  void settle() {
    for (int i = 0; i < 3; ++i) frame();
  }
  // A missing name fails the test but doesn't stop it; the zero point returned keeps the empty
  // optional from being read.
  gui::Vec2 centre_of(std::string_view name) const {
    const auto r = published_rect(name);
    EXPECT_TRUE(r) << name;
    return r ? gui::centre_of(*r) : gui::Vec2{};
  }
  // Moves, presses and releases in three frames and returns the answer of the third, where the
  // click takes effect. The rect comes from the last frame drawn, so at least one frame must have
  // been run before.
  PrefsResult click(std::string_view name) {
    const gui::Vec2 at = centre_of(name);
    driver.move_to(at);
    frame();
    driver.press();
    frame();
    driver.release();
    return frame();
  }
  // Returns the answer of the frame with the key going down, unlike `click`. After it, `last` and
  // `frame_result` already belong to the frame with the key let go.
  PrefsResult tap(Key key) {
    driver.key(key, true);
    const PrefsResult r = frame();
    driver.key(key, false);
    frame();
    return r;
  }
};

TEST(PrefsWindowFrames, ClosedDrawsNothingAndCleansUp) {
  PrefsWindow w;
  // The window was never opened, so this is what is left when a host clears `open` by itself. The
  // snapshot must be dropped without being put back: it is empty, and putting it back would remove
  // the grid's value.
  w.state.snapshot = Values{};
  w.state.query = "grid";
  w.state.before_search = "canvas";
  w.state.pending_slider = "canvas.zoom";
  w.values.values["canvas.grid"] = true;
  const PrefsResult r = w.frame();
  EXPECT_EQ(r.outcome, PrefsOutcome::Nothing);
  EXPECT_TRUE(r.changed.empty());
  EXPECT_FALSE(w.state.snapshot);
  EXPECT_EQ(w.state.query, "");
  EXPECT_FALSE(w.state.before_search);
  EXPECT_FALSE(w.state.pending_slider);
  EXPECT_FALSE(published_rect("prefs:window"));
  EXPECT_EQ(w.values.get("canvas.grid"), pp::Value{true});
}

TEST(PrefsWindowFrames, OpensAtTheFirstListedPageWhenAskedForAnother) {
  PrefsWindow w;
  // "secret" is in the schema but not listed here, as its field needs an internal build.
  w.state.open_at("secret");
  w.settle();
  EXPECT_EQ(w.state.page, "general");
  ASSERT_TRUE(w.state.snapshot);
  EXPECT_TRUE(published_rect("prefs:window"));
  EXPECT_TRUE(published_rect("prefs:pages"));
  EXPECT_TRUE(published_rect("prefs:page_body"));

  // The list marks the page shown as the selected tab, and no other.
  const gui::AccessTree& tree = w.driver.ctx().last_access_tree();
  std::vector<std::string> selected;
  std::size_t tabs = 0;
  for (const gui::AccessNode& node : tree.nodes) {
    if (node.role != gui::Role::Tab) continue;
    ++tabs;
    if (node.selected == true) selected.push_back(node.label);
  }
  // General, appearance, canvas, desktop and updates, the same five pages as in the plain case of
  // the listing test.
  EXPECT_EQ(tabs, 5u);
  EXPECT_EQ(selected, (std::vector<std::string>{"Title of general"}));

  // No page listed at all: the page becomes empty and the area stays empty.
  PrefsWindow bare;
  bare.env.schema = pp::Schema{};
  bare.state.open_at("canvas");
  bare.settle();
  EXPECT_EQ(bare.state.page, "");
  EXPECT_TRUE(bare.state.open);
}

TEST(PrefsWindowFrames, TheWindowsSizes) {
  PrefsWindow w;
  w.state.open_at("canvas");
  w.settle();
  const auto window = published_rect("prefs:window");
  const auto list = published_rect("prefs:pages");
  const auto area = published_rect("prefs:page_body");
  ASSERT_TRUE(window && list && area);
  EXPECT_NEAR(window->width(), 880, 1);
  EXPECT_FLOAT_EQ(list->width(), 188);
  EXPECT_FLOAT_EQ(list->height(), 672);  // 920 high: the largest body
  // The area begins one point past the list, which leaves room for the line between them.
  EXPECT_FLOAT_EQ(area->min.x, list->max.x + 1);
  const auto close_button = published_rect("prefs:close");
  ASSERT_TRUE(close_button);
  EXPECT_FLOAT_EQ(close_button->width(), 26);

  // A narrow, low screen: the window is as wide as the screen, the list narrower.
  PrefsWindow small(gui::HeadlessOptions{{640, 300}});
  small.state.open_at("canvas");
  small.settle();
  const auto small_list = published_rect("prefs:pages");
  ASSERT_TRUE(small_list);
  // 640 is under the 700 at which the list widens, and 300 less 160 leaves a body of 140.
  EXPECT_FLOAT_EQ(small_list->width(), 150);
  EXPECT_FLOAT_EQ(small_list->height(), 140);
}

TEST(PrefsWindowFrames, CancelAndTheCloseButtonPutTheValuesBack) {
  for (const char* how : {"dialog:cancel", "prefs:close", "escape"}) {
    SCOPED_TRACE(how);
    PrefsWindow w;
    // Set before the first frame, so that the snapshot holds false. The same edit made after
    // `settle` is the one to be undone.
    w.values.values["canvas.grid"] = false;
    w.state.open_at("canvas");
    w.settle();
    w.values.values["canvas.grid"] = true;  // as a page drawer would have set it
    w.frame();
    const PrefsResult r = std::string_view(how) == "escape" ? w.tap(Key::Escape) : w.click(how);
    EXPECT_EQ(r.outcome, PrefsOutcome::Cancelled);
    EXPECT_EQ(r.changed, (std::vector<std::string>{"canvas.grid"}));
    EXPECT_EQ(w.values.get("canvas.grid"), pp::Value{false});
    EXPECT_FALSE(w.state.open);
    EXPECT_EQ(w.state.page, "canvas");
  }
}

TEST(PrefsWindowFrames, EnterDoesNotPressOk) {
  PrefsWindow w;
  w.state.open_at("canvas");
  w.settle();
  const PrefsResult r = w.tap(Key::Enter);
  EXPECT_EQ(r.outcome, PrefsOutcome::Nothing);
  EXPECT_TRUE(w.state.open);
  // Shows that Ok does save when clicked, so the Enter above was ignored and not refused for some
  // other reason.
  EXPECT_EQ(w.click("dialog:ok").outcome, PrefsOutcome::Saved);
  EXPECT_FALSE(w.state.open);
}

TEST(PrefsWindowFrames, ApplyFollowsTheDifferenceAndRepaintsWhenItFlips) {
  PrefsWindow w;
  // Starts with every default stored. Restore stores the zoom's default of 10, and only a snapshot
  // that has that entry too will then match the values and turn Apply off.
  w.values = w.env.schema.defaults();
  w.state.open_at("canvas");
  w.settle();
  // Finds the button's response by comparing rects, since the registry gives a place but not
  // whether the button is enabled. When no response matches, the answer is false, so the checks
  // for true also prove that the button was found.
  const auto apply_enabled = [&] {
    const auto r = published_rect("dialog:apply");
    EXPECT_TRUE(r);
    const gui::Response* response = nullptr;
    for (const gui::Response& each : w.frame_result.responses) {
      if (r && each.rect == *r) response = &each;
    }
    return response != nullptr && response->enabled;
  };
  EXPECT_FALSE(apply_enabled());
  EXPECT_FALSE(w.frame_result.output.repaint_after == 0) << "a steady window asks for nothing";

  // A change made before the frame is seen at the frame's start: the difference flips
  // only when something inside the frame changes it. Restore does.
  w.values.values["canvas.zoom"] = std::int64_t{30};
  w.frame();
  EXPECT_TRUE(apply_enabled());
  const PrefsResult restored = w.click("prefs:defaults");
  EXPECT_EQ(restored.outcome, PrefsOutcome::Restored);
  EXPECT_EQ(restored.changed, (std::vector<std::string>{"canvas.zoom"}));
  // The footer's state was worked out before the click was answered, so without a repaint at once
  // Apply would go on looking enabled until some other event came.
  EXPECT_EQ(w.frame_result.output.repaint_after, 0) << "the difference went away in that frame";
  w.frame();
  EXPECT_FALSE(apply_enabled());

  w.values.values["canvas.zoom"] = std::int64_t{30};
  w.frame();
  const PrefsResult applied = w.click("dialog:apply");
  EXPECT_EQ(applied.outcome, PrefsOutcome::Applied);
  // Here the values stay at 30 and the snapshot moves up to them, which ends the difference from
  // the other side.
  EXPECT_EQ(w.frame_result.output.repaint_after, 0);
  w.frame();
  EXPECT_FALSE(apply_enabled());
  EXPECT_TRUE(w.state.open);
}

TEST(PrefsWindowFrames, RestoreIsOffOnAPageWithoutShownFields) {
  PrefsWindow w;
  w.state.open_at("appearance");
  w.settle();
  EXPECT_EQ(w.state.page, "appearance");
  // The button is there to be clicked, but the page has no shown field to restore, so the click
  // has no effect.
  const PrefsResult r = w.click("prefs:defaults");
  EXPECT_EQ(r.outcome, PrefsOutcome::Nothing);
}

TEST(PrefsWindowFrames, ASaveErrorShowsInTheFooterUntilASaveSucceeds) {
  // Uses a folder name of its own, so that this test and the one on failing saves above can run at
  // the same time.
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "prefs_window_save";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  { std::ofstream(dir / "blocker") << "a file where the folder should be"; }
  PrefsWindow w;
  w.env.save_path = (dir / "blocker" / "prefs.json").string();
  w.state.open_at("canvas");
  w.settle();
  EXPECT_EQ(w.click("dialog:ok").outcome, PrefsOutcome::Nothing);
  EXPECT_TRUE(w.state.open);
  ASSERT_TRUE(w.state.error);
  // The error was set by the frame that answered the click; one more frame gives the footer the
  // chance to draw it.
  w.frame();
  bool shown = false;
  for (const gui::AccessNode& node : w.driver.ctx().last_access_tree().nodes) {
    // The label must be the whole error text, so a shortened message would not count as shown.
    if (node.label == *w.state.error) shown = true;
  }
  EXPECT_TRUE(shown) << "the footer shows the error";
  std::filesystem::remove(dir / "blocker");
  std::filesystem::create_directories(dir / "blocker");
  EXPECT_EQ(w.click("dialog:ok").outcome, PrefsOutcome::Saved);
  EXPECT_FALSE(w.state.error);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zorl::ui::prefs
