// Keys on the recording host: the presses collected from the input, which command a
// press means against a small command table, and the handlers of Delete, Escape,
// Return, select all, grouping, the arrow nudges and Tab stepping, with the selection
// predicates the command rows ask.
#include "app/state/commands/key_dispatch.hpp"

#include <gtest/gtest.h>

#include <functional>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "app/state/canvas/canvas_state.hpp"
#include "app/state/core/app.hpp"
#include "app/state/art_support.hpp"
#include "app/state/core/fake_host.hpp"
#include "ops/width_stops.hpp"
#include "zorl/commands/registry.hpp"

namespace tavelo::app {
namespace {

using design::Column;
using design::EmbObject;
using design::Node;
using design::Path;
using geom::Pt;
namespace registry = zorl::commands::registry;
namespace schema = zorl::commands::schema;

// Leaves the physical place and the repeat flag at their defaults. Tests that need those use
// key_at or fill in the event by hand.
input::Event key(std::string name, std::uint8_t modifiers = 0, bool pressed = true) {
  input::Key k;
  k.key = std::move(name);
  k.pressed = pressed;
  k.modifiers = modifiers;
  return k;
}

// The first name is what the key types and the second names its place on the keyboard. They differ
// on some layouts, and a shortcut may be found by either.
input::Event key_at(std::string name, std::string physical, std::uint8_t modifiers = 0) {
  input::Key k;
  k.key = std::move(name);
  k.physical = std::move(physical);
  k.pressed = true;
  k.modifiers = modifiers;
  return k;
}

// Turns the chords into text so that a failed comparison prints readable shortcuts. Their order is
// kept, because the first chord that answers wins later on.
std::vector<std::string> texts(const commands::Press& p) {
  std::vector<std::string> out;
  for (const auto& c : p.chords) out.push_back(c.text());
  return out;
}

using V = std::vector<std::string>;

// ---- collection ----

TEST(Presses, CollectedFromTheFramesEvents) {
  input::Key repeat;
  repeat.key = "Down";
  repeat.pressed = true;
  repeat.repeat = true;
  struct Case {
    const char* what;
    std::vector<input::Event> events;
    // The outer list has an entry for each press and the inner one that press's chords. An empty
    // outer list means no press at all, while one empty inner list means a press that names no
    // known key.
    std::vector<V> chords;  // one entry per press
  };
  // The typed name comes before the key's place: Z typed where Y sits gives Z, then Y. A second
  // chord appears when the place names a different key, so A at place a stays a single chord, and
  // modifiers are put on both.
  const std::vector<Case> cases{
      {"a key going down", {key("R")}, {{"R"}}},
      {"a release gives nothing", {key("R", 0, false)}, {}},
      {"a held-down repeat counts", {repeat}, {{"Down"}}},
      {"the key at that place when it differs", {key_at("Z", "Y")}, {{"Z", "Y"}}},
      {"the same key by its place", {key_at("Z", "Z")}, {{"Z"}}},
      {"two names of one key are one chord", {key_at("A", "a")}, {{"A"}}},
      {"a place that names no key", {key_at("Q", "Nowhere")}, {{"Q"}}},
      {"a key the table lacks still presses", {key("Keypad5")}, {{}}},
      {"modifiers go with both chords",
       {key_at("Z", "Y", modifier::command | modifier::shift)},
       {{"Cmd+Shift+Z", "Cmd+Shift+Y"}}},
      {"copy, cut and paste", {input::Copy{}, input::Cut{}, input::Paste{"x"}}, {{"Cmd+C"}, {"Cmd+X"}, {"Cmd+V"}}},
      {"a clipboard event's key is not pressed again", {key("C", modifier::command), input::Copy{}}, {{"Cmd+C"}}},
      {"other events give nothing",
       {input::Text{"a"}, input::PointerMoved{1, 2}, input::ModifiersChanged{modifier::shift}, input::Scroll{},
        input::WindowFocus{false}},
       {}},
      {"in the events' order",
       {key("Escape"), input::Paste{"p"}, key("Tab", modifier::shift)},
       {{"Escape"}, {"Cmd+V"}, {"Shift+Tab"}}},
  };
  for (const auto& c : cases) {
    const auto presses = commands::collect_presses(c.events);
    // Stops on a wrong count, because the loop below uses one index for both lists.
    ASSERT_EQ(presses.size(), c.chords.size()) << c.what;
    for (std::size_t i = 0; i < presses.size(); ++i) EXPECT_EQ(texts(presses[i]), c.chords[i]) << c.what;
  }
}

TEST(Presses, FlagsAndPastedText) {
  // Every event here yields exactly one press, so p[i] belongs to events[i].
  const std::vector<input::Event> events{key("Escape"), key("Tab"), key("S", modifier::command), input::Copy{},
                                         input::Paste{"hello"}};
  const auto p = commands::collect_presses(events);
  ASSERT_EQ(p.size(), 5u);
  EXPECT_TRUE(p[0].escape && !p[0].tab && !p[0].command && !p[0].clipboard);
  EXPECT_TRUE(p[1].tab && !p[1].escape);
  // The command flag alone does not make a press a clipboard one: Cmd+S has the first without the
  // second.
  EXPECT_TRUE(p[2].command && !p[2].clipboard && !p[2].text);
  // The copy event carries no modifiers itself, yet its press counts as one with the command key
  // held.
  EXPECT_TRUE(p[3].command && p[3].clipboard && !p[3].text && !p[3].escape && !p[3].tab);
  EXPECT_TRUE(p[4].clipboard);
  EXPECT_EQ(p[4].text, "hello");
}

TEST(Presses, ModifierBitsOfTheFirstChord) {
  // A press may have no chord, as with a key the table lacks, and then the pointer is null and the
  // answer is no modifiers.
  EXPECT_EQ(commands::modifier_bits(nullptr), 0);
  // Built from a key name and a set of bits and then read back, so the bits must survive the round
  // trip through a chord.
  const auto chord = commands::chord_of("Delete", modifier::alt | modifier::shift | modifier::command);
  ASSERT_TRUE(chord);
  EXPECT_EQ(commands::modifier_bits(&*chord), modifier::alt | modifier::shift | modifier::command);
}

// ---- a state with a small command table ----

struct Keys {
  // Declared before the app because members are initialised in that order and the app is built
  // from the host.
  FakeHost host;
  App app = App::with_library(host, production::Library{});
  registry::Registry<App> table;
  // Takes the ids in the order they were run. Commands are recorded here instead of being carried
  // out.
  std::vector<std::string> ran;

  // Fills a small table and points the app at it. The app then holds pointers to this object's own
  // table and host, and its callback captures this, so a Keys must stay where it was built and not
  // be copied or moved.
  Keys() {
    using Spec = registry::CommandSpec<App>;
    const auto ok = [](App&, const registry::Call&) -> registry::Reply { return registry::Json(); };
    std::vector<Spec> specs;
    // Two chords on one row, so Delete with Alt held reaches the same command and the handler can
    // read the modifier itself.
    specs.push_back(Spec{.id = "edit.delete", .keys = {"Delete", "Alt+Delete"}}.run(ok));
    specs.push_back(Spec{.id = "edit.copy", .keys = {"Cmd+C"}}.run(ok));
    specs.push_back(Spec{.id = "edit.cut", .keys = {"Cmd+X"}}.run(ok));
    specs.push_back(Spec{.id = "edit.paste", .keys = {"Cmd+V"}}.run(ok));
    specs.push_back(Spec{.id = "tool.run", .keys = {"R", "Y"}}.run(ok));
    // A key press has no way to supply the required path, so this binding exists to be turned
    // down.
    specs.push_back(
        Spec{.id = "file.open_path", .keys = {"Z"}, .params = schema::Schema{}.required_prop("path", schema::Text{})}.run(
            ok));
    // The enabled function answers with the reason a command can't run, and an empty answer means
    // that it can. This row gives a reason every time.
    specs.push_back(Spec{
        .id = "edit.unavailable", .keys = {"U"}, .enabled = [](const App&) -> std::optional<std::string> {
          return "Nothing to undo";
        }}.run(ok));
    specs.push_back(Spec{.id = "window.close_design", .keys = {"Cmd+W"}, .scope = "window"}.run(ok));
    // The table must be complete before the key map is taken from it, and the app needs both: the
    // map turns a chord into an id, the rows say whether a key may run it.
    table = registry::Registry<App>(std::move(specs));
    app.keymap = table.keymap();
    app.key_rows = &table;
    app.host = &host;
    app.run_command = [this](App&, std::string_view id) { ran.emplace_back(id); };
  }

  // Each text must parse as a chord, because the result is used without a test. The scope is empty
  // unless a case names one.
  std::optional<std::string> find(std::vector<std::string_view> chord_texts, std::string_view scope = "") {
    std::vector<commands::Chord> chords;
    for (const auto t : chord_texts) chords.push_back(*commands::Chord::parse(t));
    return press_command(app, chords, scope);
  }
};

TEST(PressCommand, BoundRowsThatAKeyCanRun) {
  Keys k;
  struct Case {
    std::vector<std::string_view> chords;
    std::string_view scope;
    std::optional<std::string> want;
  };
  // Chords are tried in order, and one whose row can't run is passed over rather than ending the
  // search: for Z, Y the Z row lacks its path, so Y answers. A scope narrows the search as well,
  // so Delete finds nothing when the window scope is asked for.
  const std::vector<Case> cases{
      {{"Delete"}, "", "edit.delete"},
      {{"Q"}, "", std::nullopt},     // bound to nothing
      {{"Z"}, "", std::nullopt},     // its row needs a path
      {{"U"}, "", std::nullopt},     // its row says why not
      {{"Z", "Y"}, "", "tool.run"},  // the first chord stands for nothing, the second does
      {{"Q", "R"}, "", "tool.run"},
      {{"R", "Delete"}, "", "tool.run"},  // the first that answers wins
      {{"Cmd+W"}, "window", "window.close_design"},
      {{"Delete"}, "window", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(k.find(c.chords, c.scope), c.want) << c.chords.front() << " in '" << c.scope << "'";
  }
  // A key bound to an id the table does not have stands for nothing.
  k.app.keymap = zorl::commands::keymap::Keymap::make(
      std::vector<std::pair<std::string_view, std::vector<std::string_view>>>{{"edit.gone", {"G"}}});
  EXPECT_EQ(k.find({"G"}), std::nullopt);
  k.app.key_rows = nullptr;  // no table: the key map alone decides
  EXPECT_EQ(k.find({"G"}), "edit.gone");
}

TEST(KeyPassState, CopyAndCutOfASelectedLabelTextAreTheToolkits) {
  Keys k;
  k.host.label_selection = true;
  // Four events, of which just the paste reaches a command: copy and cut are left to the label's
  // selected text, and the C key belongs to the copy event and is not pressed a second time.
  k.host.frame_events = {input::Copy{}, input::Cut{}, input::Paste{"x"}, key("C", modifier::command)};
  keys(k.app, k.host);
  EXPECT_EQ(k.ran, V{"edit.paste"});
  k.ran.clear();
  // With no label text selected the same two events run their commands, in the order they came.
  k.host.label_selection = false;
  k.host.frame_events = {input::Copy{}, input::Cut{}};
  keys(k.app, k.host);
  EXPECT_EQ(k.ran, (V{"edit.copy", "edit.cut"}));
}

TEST(KeyPassState, ThePressesModifiersWhileItsCommandRuns) {
  Keys k;
  std::vector<std::uint8_t> seen;
  // Reads the modifiers from inside the callback, since what matters is their value while the
  // command runs.
  k.app.run_command = [&](App& a, std::string_view) { seen.push_back(a.press_modifiers); };
  k.host.frame_events = {key("Delete", modifier::alt), key("R")};
  keys(k.app, k.host);
  // The second press had no modifier and sees 0, so the bits are set anew for each press and Alt
  // does not linger.
  EXPECT_EQ(seen, (std::vector<std::uint8_t>{modifier::alt, 0}));
}

// ---- designs for the handlers ----

Node corner(double x, double y) { return Node::corner({x, y}); }
// A curve node without handles, so its shape depends on its neighbours. That is what makes the
// refit in the Delete test visible.
Node curve(double x, double y) { return Node{{x, y}, design::NodeKind::Curve, std::nullopt, std::nullopt}; }

ObjectId add_path(App& app, std::vector<Node> nodes, bool closed) {
  return app.front.design.add(Path{std::move(nodes), closed}, Style::Run, ThreadIndex{0});
}

// Two corners, from (0, y) to (10, y). Different values of y keep several lines apart.
ObjectId add_line(App& app, double y = 0.0) { return add_path(app, {corner(0, y), corner(10, y)}, false); }

// Two straight rails, 5 apart and 20 long, with rungs at y = 5, 10 and so on. Asking for two gives
// 5 and 10, and a fourth would already sit at the rails' end.
ObjectId add_column(App& app, std::size_t rungs) {
  Column c;
  c.left = {corner(0, 0), corner(0, 20)};
  c.right = {corner(5, 0), corner(5, 20)};
  for (std::size_t i = 0; i < rungs; ++i) {
    const double y = 5.0 * static_cast<double>(i + 1);
    c.rungs.push_back({{0, y}, {5, y}});
  }
  return app.front.design.add(std::move(c), Style::Satin, ThreadIndex{0});
}

// The plain state for calling the handlers directly, with no command table. The app keeps a
// pointer to the host member, so this must not be copied or moved once built.
struct Handlers {
  FakeHost host;
  App app = App::with_library(host, production::Library{});
  Handlers() { app.host = &host; }
  Doc& d() { return app.front; }
  // The id must belong to an existing object, because the result is used without a test. Where an
  // object may be gone, the tests ask design.get() for null instead.
  EmbObject& object(ObjectId id) { return *app.front.design.get(id); }
  // Texts in the order they were posted. Comparing the whole list also shows that nothing else was
  // said.
  std::vector<std::string> toast_texts() const {
    std::vector<std::string> out;
    for (const auto& t : app.toasts) out.push_back(t.text);
    return out;
  }
};

// ---- Delete ----

TEST(DeleteKey, ADraftLosesItsLastPointThenTheSelectionGoes) {
  Handlers h;
  const ObjectId id = add_line(h.app);
  h.d().selection = {id};
  h.app.tool = Tool::Run;
  // Points, curve flags and handles are parallel lists with one entry for each drawn point. Delete
  // must shorten them together, or a flag would end up on the wrong point.
  h.d().draft.points = {{0, 0}, {1, 0}, {2, 0}};
  h.d().draft.curves = {false, true, false};
  h.d().draft.handles.resize(3);
  delete_key(h.app);
  EXPECT_EQ(h.d().draft.points.size(), 2u);
  EXPECT_EQ(h.d().draft.curves, (std::vector<bool>{false, true}));
  EXPECT_EQ(h.d().draft.handles.size(), 2u);
  // Two points but one flag. Removing the second point leaves the flag list at one entry, the
  // length that now matches.
  h.d().draft.curves = {false};  // shorter lists stay as they are
  delete_key(h.app);
  EXPECT_EQ(h.d().draft.points.size(), 1u);
  EXPECT_EQ(h.d().draft.curves.size(), 1u);
  // The last point empties the draft, flags included. The object selected underneath is still
  // untouched, though it has been selected all along.
  delete_key(h.app);
  EXPECT_TRUE(h.d().draft.empty());
  EXPECT_TRUE(h.d().draft.curves.empty());
  EXPECT_EQ(h.d().design.objects.size(), 1u);
  // With no draft left, the same key reaches the selected object. The toast list shows that
  // dropping points was silent and that this step spoke.
  delete_key(h.app);
  EXPECT_TRUE(h.d().design.objects.empty());
  EXPECT_EQ(h.toast_texts(), V{"Deleted 1 object"});
}

TEST(DeleteKey, AnOutlineSatinLosesItsCrossLinesThenGoesBackToTheDraft) {
  Handlers h;
  h.app.tool = Tool::Satin;
  // A smooth node with a handle on each side, placed between two corners, so the way back to a
  // draft has both sorts to convert.
  Node smooth{{5, 0}, design::NodeKind::Smooth, Pt{-1, 0}, Pt{1, 0}};
  h.d().satin_outline = std::vector<Node>{corner(0, 0), smooth, corner(5, 5)};
  h.d().outline_lines = {{{0, 1}, {5, 1}}};
  // The cross line goes first and the outline stays, so each press takes back one stage of the
  // drawing.
  delete_key(h.app);
  EXPECT_TRUE(h.d().outline_lines.empty());
  ASSERT_TRUE(h.d().satin_outline);
  delete_key(h.app);
  EXPECT_FALSE(h.d().satin_outline);
  EXPECT_EQ(h.d().draft.points, (std::vector<Pt>{{0, 0}, {5, 0}, {5, 5}}));
  // Just the smooth node turns into a curved point. It also brings its handles along, while the
  // corner before it has none.
  EXPECT_EQ(h.d().draft.curves, (std::vector<bool>{false, true, false}));
  ASSERT_EQ(h.d().draft.handles.size(), 3u);
  EXPECT_FALSE(h.d().draft.handles[0]);
  EXPECT_TRUE(h.d().draft.handles[1]);
}

TEST(DeleteKey, PicksOfThePointsStitchesAndWidthTools) {
  {  // a picked point: Alt keeps the neighbours as they are
    Handlers h;
    // A zigzag of curve nodes, so that taking out the middle one really changes how the path runs
    // past its neighbours.
    const ObjectId id = add_path(h.app, {curve(0, 0), curve(5, 4), curve(10, 0), curve(15, 4), curve(20, 0)}, false);
    h.d().selection = {id};
    h.app.tool = Tool::Points;
    h.d().primary_point = 2;
    // A copy, because the handler changes the object's own list.
    const std::vector<Node> before = std::get<Path>(h.object(id).shape).nodes;
    // The handler takes no modifier argument but reads the app's field, which is normally set
    // while a key's command runs, so the test sets it by hand.
    h.app.press_modifiers = modifier::alt;
    delete_key(h.app);
    const std::vector<Node>& after = std::get<Path>(h.object(id).shape).nodes;
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(after[1], before[1]);
    // With node 2 gone, former node 3 sits at index 2. It is equal in every field, so it was moved
    // up and not altered.
    EXPECT_EQ(after[2], before[3]);
    EXPECT_FALSE(h.d().primary_point);
    EXPECT_EQ(h.d().selection, std::vector<ObjectId>{id});  // the object stays
    // Without Alt the curve through the neighbours is refitted.
    h.app.press_modifiers = 0;
    // Picked again, because the deletion above cleared the pick along with the point.
    h.d().primary_point = 2;
    const std::vector<Node> four = std::get<Path>(h.object(id).shape).nodes;
    delete_key(h.app);
    const std::vector<Node>& three = std::get<Path>(h.object(id).shape).nodes;
    ASSERT_EQ(three.size(), 3u);
    // Indices 1 and 2 are again the neighbours of the removed node. It is enough that one of them
    // changed, so the test does not tie itself to the exact result of the fit.
    EXPECT_TRUE(three[1] != four[1] || three[2] != four[3]);
  }
  {  // a picked rung of a column goes; one past its rungs does nothing
    Handlers h;
    const ObjectId id = add_column(h.app, 2);
    h.d().selection = {id};
    h.app.tool = Tool::Points;
    // Two rungs have indices 0 and 1, so this pick is stale. It must not fall through to deleting
    // the selected column either.
    h.d().picked_rung = 5;
    delete_key(h.app);
    EXPECT_EQ(std::get<Column>(h.object(id).shape).rungs.size(), 2u);
    EXPECT_TRUE(h.toast_texts().empty());
    EXPECT_FALSE(h.d().edited);
    h.d().picked_rung = 0;
    delete_key(h.app);
    const auto& rungs = std::get<Column>(h.object(id).shape).rungs;
    ASSERT_EQ(rungs.size(), 1u);
    // The rungs stood at 5 and 10. Removing index 0 leaves the one at 10, which shows that the
    // picked rung went and not the last.
    EXPECT_EQ(rungs[0].first.y, 10.0);
    EXPECT_FALSE(h.d().picked_rung);
    EXPECT_TRUE(h.d().edited && h.d().replan && h.d().history.changed);
    EXPECT_EQ(h.toast_texts(), V{"Rung removed"});
  }
  {  // picked stitches of a stitches shape, counted once each
    Handlers h;
    design::Stitches s;
    for (int i = 0; i < 10; ++i) s.pts.push_back({{static_cast<double>(i), 0.0}, design::ManualCmd::Stitch});
    const ObjectId id = h.d().design.add(std::move(s), Style::Run, ThreadIndex{0});
    h.d().selection = {id};
    h.app.tool = Tool::Stitches;
    // Stitch 3 is listed twice. Counted once, it makes two deletions: ten stitches become eight,
    // and the toast says 2 as well.
    h.d().picked_stitches = {3, 3, 7};
    delete_key(h.app);
    EXPECT_EQ(std::get<design::Stitches>(h.object(id).shape).pts.size(), 8u);
    EXPECT_EQ(h.toast_texts(), V{"Deleted 2 stitches"});
    EXPECT_EQ(h.d().design.objects.size(), 1u);
  }
  {  // a picked width stop never deletes the satin
    Handlers h;
    const ObjectId id = add_line(h.app);
    h.d().selection = {id};
    h.app.tool = Tool::Width;
    // The object is also selected, which is the risk here: with a stop picked, Delete must not
    // move on to removing the whole object.
    h.d().picked_stop = 0;
    delete_key(h.app);
    EXPECT_EQ(h.d().design.objects.size(), 1u);
  }
}

// ---- Escape ----

TEST(EscapeKey, ACopyingDragPutsTheOriginalsBackAndTheCopyGoes) {
  Handlers h;
  const ObjectId a = add_line(h.app, 0.0);
  // A line that takes no part in the drag, there to show that undoing the copy leaves other
  // objects alone.
  const ObjectId b = add_line(h.app, 5.0);
  h.d().selection = {a};
  h.d().history.changed = false;
  // The drag began: it kept the original, the selection and the id counter.
  std::vector<EmbObject> kept;
  kept.push_back(h.object(a).clone());
  Drag drag{Drag::Move{std::move(kept), {0, 0}, {}, {}, false}};
  // Recorded before the copy is added, so the copy's id is handed out after the stored counter.
  // That sets it apart from the objects that were there at the start.
  drag.made = Drag::Made{h.d().selection, h.d().design.next_id};
  // The value that the history's changed flag gets back on Escape, so a cancelled drag does not
  // leave an undo step behind.
  drag.pending_at_start = false;
  // A second clone to compare with, since the first one moves into the drag.
  const EmbObject original = h.object(a).clone();
  // ... and moved the original, leaving a copy selected.
  h.object(a).translate(3.0, 3.0);
  const ObjectId copy = h.d().design.add(Path{{corner(0, 0), corner(10, 0)}, false}, Style::Run, ThreadIndex{0});
  h.d().selection = {copy};
  // Both flags are set opposite to what Escape should leave, so each check at the end proves that
  // it was written.
  h.d().history.changed = true;
  h.d().replan = false;
  h.d().drag = std::move(drag);

  escape_key(h.app);
  EXPECT_FALSE(h.d().drag);
  // Lines a and b: the copy has been taken out again.
  ASSERT_EQ(h.d().design.objects.size(), 2u);
  EXPECT_EQ(h.object(a).shape, original.shape);
  EXPECT_EQ(h.d().design.get(copy), nullptr);
  EXPECT_NE(h.d().design.get(b), nullptr);
  EXPECT_EQ(h.d().selection, std::vector<ObjectId>{a});
  EXPECT_FALSE(h.d().history.changed);  // as it was when the drag began
  EXPECT_TRUE(h.d().replan);
}

TEST(EscapeKey, GuideAndDirectionDragsPutTheirValuesBack) {
  {
    Handlers h;
    h.d().design.guides = {{false, 10.0}, {true, 20.0}};
    // The guide stood at 20 and has been dragged to 35, and the drag below keeps the old value
    // along with index 1.
    h.d().design.guides[1].at = 35.0;  // being moved
    h.d().drag = Drag{Drag::MoveGuide{1, design::Guide{true, 20.0}}};
    // Here a change was already pending when the drag began, so cancelling must leave the flag on,
    // the opposite of the copying drag.
    h.d().drag->pending_at_start = true;
    escape_key(h.app);
    EXPECT_EQ(h.d().design.guides, (std::vector<design::Guide>{{false, 10.0}, {true, 20.0}}));
    EXPECT_TRUE(h.d().history.changed);
    h.d().design.guides.push_back({false, -4.0});  // being placed
    // No earlier value is kept because the guide at index 2 is new. Cancelling therefore removes
    // it instead of moving it back, and two guides remain.
    h.d().drag = Drag{Drag::MoveGuide{2, std::nullopt}};
    escape_key(h.app);
    EXPECT_EQ(h.d().design.guides.size(), 2u);
  }
  {
    Handlers h;
    const ObjectId a = h.d().design.add(design::Area{{{corner(0, 0), corner(5, 0), corner(5, 5)}}}, Style::Tatami,
                                        ThreadIndex{0});
    const ObjectId b = h.d().design.add(design::Area{{{corner(0, 0), corner(5, 0), corner(5, 5)}}}, Style::Tatami,
                                        ThreadIndex{0});
    h.object(a).params.angle = 80.0;  // turned live
    h.object(b).params.angle = 60.0;
    // The drag carries each object's starting angle, matched by id. The first goes from 80 back to
    // 30, and the second was at its starting 60 already.
    h.d().drag = Drag{Drag::Direction{{a, b}, {{a, 30.0}, {b, 60.0}}, {}, 0.0, 1, false}};
    escape_key(h.app);
    EXPECT_EQ(h.object(a).params.angle, 30.0);
    EXPECT_EQ(h.object(b).params.angle, 60.0);
    EXPECT_EQ(h.toast_texts(), V{"Stitch direction left as it was"});
  }
}

TEST(EscapeKey, CancelsOneThingAtATimeInItsOrder) {
  // Everything that Escape can cancel is set up at once, so the order of the presses is the only
  // thing that decides what goes next.
  Handlers h;
  const ObjectId id = add_line(h.app);
  h.d().selection = {id};
  h.app.tool = Tool::Points;
  h.d().point_pick = std::pair{id, true};
  h.d().draft.points = {{1, 1}};
  h.app.continuing = id;
  h.d().satin_outline = std::vector<Node>{corner(0, 0), corner(1, 0), corner(1, 1)};
  h.d().outline_lines = {{{0, 0}, {1, 1}}};
  h.app.taking_settings = true;
  h.d().measure = std::pair{Pt{0, 0}, Pt{3, 4}};
  h.d().primary_point = 1;

  struct Step {
    const char* what;
    std::function<bool(const Handlers&)> done;
  };
  // A step mostly checks two things, that its own item is gone and that the next one is still
  // there, so a press that cancelled two at once would fail. Letting go of the draft also ends the
  // continued line, and leaving the Points tool drops the picked point but keeps the selection.
  const std::vector<Step> steps{
      {"the point pick", [](const Handlers& s) { return !s.app.front.point_pick && !s.app.front.draft.empty(); }},
      {"the draft",
       [](const Handlers& s) { return s.app.front.draft.empty() && !s.app.continuing && s.app.front.satin_outline; }},
      {"the outline satin",
       [](const Handlers& s) {
         return !s.app.front.satin_outline && s.app.front.outline_lines.empty() && s.app.taking_settings;
       }},
      {"taking settings", [](const Handlers& s) { return !s.app.taking_settings && s.app.front.measure; }},
      {"the measurement", [](const Handlers& s) { return !s.app.front.measure && s.app.tool == Tool::Points; }},
      {"the Points tool",
       [](const Handlers& s) {
         return s.app.tool == Tool::Select && !s.app.front.primary_point && !s.app.front.selection.empty();
       }},
      {"the selection", [](const Handlers& s) { return s.app.front.selection.empty(); }},
  };
  for (const auto& step : steps) {
    escape_key(h.app);
    EXPECT_TRUE(step.done(h)) << step.what;
  }
  EXPECT_EQ(h.d().design.objects.size(), 1u);  // Escape never deletes
}

TEST(EscapeKey, AGuideBeingDrawnAndClickToStitch) {
  {
    Handlers h;
    const ObjectId id = add_line(h.app);
    h.app.tool = Tool::Angle;
    h.d().guide_for = id;  // nothing drawn yet
    escape_key(h.app);
    // With no point drawn yet, one press both forgets the object the guide was for and returns to
    // the Select tool.
    EXPECT_FALSE(h.d().guide_for);
    EXPECT_EQ(h.app.tool, Tool::Select);
  }
  {
    Handlers h;
    h.app.tool = Tool::Fill;
    // Click-to-stitch counts as active when there is artwork with a finished map, so the test
    // supplies a small one. Compare the block below, which has artwork but no map.
    art_test::give_map(h.app, art_test::hand_analysis({"rr", "rr"}));
    h.app.click_stitch = true;
    escape_key(h.app);
    EXPECT_FALSE(h.app.click_stitch);
    EXPECT_EQ(h.toast_texts(), V{"Click to stitch is off: clicks place points. Turn it on again in the bar"});
    // Turning the mode off uses up the key press, so the drawing tool stays.
    EXPECT_EQ(h.app.tool, Tool::Fill);
  }
  {
    // Artwork whose map is still being made: a click would place a point, so Escape is
    // not taken for click-to-stitch.
    Handlers h;
    h.app.tool = Tool::Fill;
    h.d().design.backdrop = design::Backdrop{"art.png", {0, 0}, 50.0, 1.0f, true};
    h.app.click_stitch = true;
    escape_key(h.app);
    EXPECT_TRUE(h.app.click_stitch);
    EXPECT_TRUE(h.toast_texts().empty());
  }
}

// ---- Return ----

TEST(ReturnKey, FinishesTheDrawingChoosesPointsOrHandsTheKeysToTheValues) {
  {
    Handlers h;
    h.app.tool = Tool::Run;
    h.d().draft.points = {{0, 0}, {10, 0}};
    return_key(h.app);
    EXPECT_TRUE(h.d().draft.empty());
    ASSERT_EQ(h.d().design.objects.size(), 1u);
    EXPECT_FALSE(std::get<Path>(h.d().design.objects[0].shape).closed);
    // The finished object becomes the selection, so what follows acts on the line just drawn.
    EXPECT_EQ(h.d().selection, std::vector<ObjectId>{h.d().design.objects[0].id});
  }
  {
    Handlers h;
    const ObjectId a = add_line(h.app);
    const ObjectId b = add_line(h.app, 4.0);
    h.d().selection = {a, b};
    return_key(h.app);
    EXPECT_EQ(h.app.tool, Tool::Select);  // two objects: nothing
    h.d().selection = {a};
    return_key(h.app);
    // Return goes one level deeper each time: from a selected object to its points, and from a
    // picked point to typing its values.
    EXPECT_EQ(h.app.tool, Tool::Points);
    EXPECT_FALSE(h.app.type_values);
    return_key(h.app);  // nothing picked yet
    EXPECT_FALSE(h.app.type_values);
    // Index 0 is a real pick. The handler has to ask whether the optional holds something, not
    // whether the number is zero.
    h.d().primary_point = 0;
    h.host.frame_events = {key("Enter"), key("Enter", modifier::shift), key("A")};
    return_key(h.app);
    EXPECT_TRUE(h.app.type_values);
    // The one plain Enter is taken out of the frame's events, so it is not there to be read a
    // second time by whatever looks at them next.
    EXPECT_EQ(h.host.enters_taken, 1u);
    EXPECT_EQ(h.host.frame_events.size(), 2u);  // Shift+Enter and A stay
  }
  {
    Handlers h;
    h.app.tool = Tool::Width;
    // Nothing is selected here, so the picked stop by itself is enough to open the values.
    h.d().picked_stop = 1;
    return_key(h.app);
    EXPECT_TRUE(h.app.type_values);
  }
}

// ---- select all and grouping ----

TEST(SelectAllKey, PointsOfTheOneObjectOrEveryObject) {
  struct Case {
    const char* what;
    std::vector<Node> nodes;
    // The pick is stored in two parts, one primary point and a list of the further ones. Four
    // points give 0 and {1, 2, 3}, and a single point leaves the list empty.
    std::optional<std::size_t> primary;
    std::vector<std::size_t> further;
  };
  const std::vector<Case> cases{
      {"four points", {corner(0, 0), corner(1, 0), corner(2, 0), corner(3, 0)}, 0, {1, 2, 3}},
      {"one point", {corner(0, 0)}, 0, {}},
  };
  for (const auto& c : cases) {
    Handlers h;
    const ObjectId id = add_path(h.app, c.nodes, false);
    h.d().selection = {id};
    h.app.tool = Tool::Points;
    // Left over from an earlier pick. Selecting the points has to clear segment and rung, so that
    // later keys act on the points.
    h.d().picked_segment = std::pair{std::size_t{0}, std::size_t{0}};
    h.d().picked_rung = 0;
    select_all_key(h.app);
    EXPECT_EQ(h.d().primary_point, c.primary) << c.what;
    EXPECT_EQ(h.d().picked_points, c.further) << c.what;
    EXPECT_FALSE(h.d().picked_segment) << c.what;
    EXPECT_FALSE(h.d().picked_rung) << c.what;
  }
  {
    Handlers h;  // an object with no editable nodes clears the picks
    const ObjectId id = h.d().design.add(design::Area{}, Style::Tatami, ThreadIndex{0});
    h.d().selection = {id};
    h.app.tool = Tool::Points;
    h.d().primary_point = 3;
    h.d().picked_points = {4};
    select_all_key(h.app);
    EXPECT_FALSE(h.d().primary_point);
    EXPECT_TRUE(h.d().picked_points.empty());
  }
  {
    Handlers h;
    const ObjectId a = add_line(h.app);
    const ObjectId b = add_line(h.app, 3);
    const ObjectId c = add_line(h.app, 6);
    h.d().selection = {c};
    select_all_key(h.app);
    // Outside the Points tool every object is taken, in the design's order and not with the
    // formerly selected one first.
    EXPECT_EQ(h.d().selection, (std::vector<ObjectId>{a, b, c}));
    EXPECT_TRUE(h.d().reveal_selection);
  }
}

TEST(GroupKey, GroupsWithTheNextNumberAndUngroups) {
  Handlers h;
  const ObjectId a = add_line(h.app);
  const ObjectId b = add_line(h.app, 3);
  const ObjectId c = add_line(h.app, 6);
  // Read beforehand, because a group takes its number from the same counter as object ids and
  // moves it on by one. A group number therefore can't be handed out again as a new object's id.
  const std::uint64_t number = h.d().design.next_id.value;
  // Leaves out the middle line, so membership follows the selection and not the position in the
  // design.
  h.d().selection = {a, c};
  group_key(h.app, false);
  EXPECT_EQ(h.object(a).group, number);
  EXPECT_EQ(h.object(c).group, number);
  EXPECT_FALSE(h.object(b).group);
  EXPECT_EQ(h.d().design.next_id.value, number + 1);
  EXPECT_TRUE(h.d().edited && h.d().history.changed);
  group_key(h.app, true);
  EXPECT_FALSE(h.object(a).group);
  EXPECT_FALSE(h.object(c).group);
  EXPECT_EQ(h.toast_texts(), (V{"Grouped: they now select and move together", "Ungrouped"}));
}

// ---- nudges ----

TEST(Nudge, MovesTheSelectionAndAddsUpTheMove) {
  Handlers h;
  const ObjectId id = add_line(h.app);
  h.d().selection = {id};
  // The clock is set by hand because a nudge notes its time. The second comes 0.2 later, soon
  // enough to be added to the first, and the time kept is that of the latest.
  h.host.clock = 4.0;
  nudge(h.app, 0.1, 0.0);
  h.host.clock = 4.2;
  nudge(h.app, 0.1, 0.0);
  ASSERT_TRUE(h.d().nudge);
  EXPECT_NEAR(h.d().nudge->dx, 0.2, 1e-12);
  EXPECT_EQ(h.d().nudge->dy, 0.0);
  EXPECT_EQ(h.d().nudge->at, 4.2);
  EXPECT_NEAR(std::get<Path>(h.object(id).shape).nodes[0].p.x, 0.2, 1e-12);
  EXPECT_TRUE(h.d().edited);
}

TEST(Nudge, AHeldReferenceMovesNothing) {
  Handlers h;
  const ObjectId line = add_line(h.app);
  const ObjectId ref = add_line(h.app, 5.0);
  h.object(ref).set_role(design::RoleKind::Reference);
  // A free line and a held reference together. One held object stops the whole move, so the parts
  // of a selection don't drift apart.
  h.d().selection = {line, ref};
  nudge(h.app, 1.0, 0.0);
  ASSERT_TRUE(h.app.said);
  EXPECT_EQ(h.app.said->first, "A reference is held in place. Unlock it to move it.");
  // Still at 0 after the refused nudge. Once the reference is unlocked the same nudge brings both
  // to 1.
  EXPECT_EQ(std::get<Path>(h.object(line).shape).nodes[0].p.x, 0.0);
  EXPECT_FALSE(h.d().nudge);
  h.object(ref).role->unlocked = true;
  nudge(h.app, 1.0, 0.0);
  EXPECT_EQ(std::get<Path>(h.object(line).shape).nodes[0].p.x, 1.0);
  EXPECT_EQ(std::get<Path>(h.object(ref).shape).nodes[0].p.x, 1.0);
}

TEST(Nudge, BendsAPickedSegmentByItsBulge) {
  Handlers h;
  const ObjectId id = add_path(h.app, {corner(0, 0), corner(10, 0), corner(10, 10)}, false);
  h.d().selection = {id};
  h.app.tool = Tool::Points;
  // The first number picks the node list and the second the segment in it: here the one from (0,
  // 0) to (10, 0).
  h.d().picked_segment = std::pair{std::size_t{0}, std::size_t{0}};
  // Measures again from the stored nodes on each call, so it shows the shape after the latest
  // nudge.
  const auto bulge = [&] {
    const auto& nodes = std::get<Path>(h.object(id).shape).nodes;
    return commands::bulge_of(design::paths::segment(nodes, 0, false));
  };
  EXPECT_EQ(bulge(), 0.0);
  const std::vector<Node> before = std::get<Path>(h.object(id).shape).nodes;
  nudge(h.app, 0.1, 0.0);  // sideways does not bend
  EXPECT_EQ(std::get<Path>(h.object(id).shape).nodes, before);
  EXPECT_FALSE(h.d().edited);
  nudge(h.app, 0.0, -1.0);
  // The segment runs from left to right, and one unit upwards, negative y, gives a bulge of +1.
  // Coming back down by 0.5 then leaves 0.5, so the steps add up.
  EXPECT_NEAR(bulge(), 1.0, 1e-9);
  nudge(h.app, 0.0, 0.5);
  EXPECT_NEAR(bulge(), 0.5, 1e-9);
  EXPECT_EQ(std::get<Path>(h.object(id).shape).nodes[0].p, (Pt{0, 0}));  // the ends stay
  EXPECT_EQ(std::get<Path>(h.object(id).shape).nodes[1].p, (Pt{10, 0}));
  EXPECT_TRUE(h.d().edited);
  EXPECT_FALSE(h.d().nudge);  // a bend is no move to report
}

TEST(Nudge, PickedPointsStitchesAndTheToolsLimits) {
  {
    Handlers h;
    const ObjectId id = add_path(h.app, {corner(0, 0), corner(10, 0), corner(20, 0)}, false);
    h.d().selection = {id};
    h.app.tool = Tool::Points;
    h.d().primary_point = 1;
    nudge(h.app, 0.0, 0.1);
    const auto& nodes = std::get<Path>(h.object(id).shape).nodes;
    EXPECT_EQ(nodes[0].p, (Pt{0, 0}));
    EXPECT_NEAR(nodes[1].p.y, 0.1, 1e-12);
    // As with a bend, moving a point does not fill in the running total, which is kept for moves
    // of whole objects.
    EXPECT_FALSE(h.d().nudge);
    h.object(id).link = design::OffsetLink{};  // an offset follows its source
    nudge(h.app, 0.0, 0.1);
    // Still 0.1 and not 0.2: the second nudge was refused. The nodes are fetched again through the
    // object, not read from the earlier reference.
    EXPECT_NEAR(std::get<Path>(h.object(id).shape).nodes[1].p.y, 0.1, 1e-12);
  }
  {
    Handlers h;
    const ObjectId id = add_line(h.app);
    h.app.tool = Tool::Points;
    // A leftover pick without a selected object to apply it to. The nudge must cope with that and
    // leave the unselected line where it is.
    h.d().picked_rung = 0;  // nothing selected
    nudge(h.app, 1.0, 0.0);
    EXPECT_EQ(std::get<Path>(h.object(id).shape).nodes[0].p.x, 0.0);
    h.app.tool = Tool::Select;
    nudge(h.app, 1.0, 0.0);  // nothing selected: nothing moves
    EXPECT_EQ(std::get<Path>(h.object(id).shape).nodes[0].p.x, 0.0);
    EXPECT_FALSE(h.d().edited);
  }
  {
    Handlers h;
    design::Stitches s;
    s.pts = {{{0, 0}, design::ManualCmd::Stitch}, {{1, 0}, design::ManualCmd::Stitch}};
    const ObjectId id = h.d().design.add(std::move(s), Style::Run, ThreadIndex{0});
    h.d().selection = {id};
    h.app.tool = Tool::Stitches;
    h.d().picked_stitches = {1};
    nudge(h.app, 0.0, 1.0);
    const auto& pts = std::get<design::Stitches>(h.object(id).shape).pts;
    EXPECT_EQ(pts[0].p, (Pt{0, 0}));
    // Stitch 1 went from (1, 0) to (1, 1), and its unpicked neighbour stayed at the origin.
    EXPECT_EQ(pts[1].p, (Pt{1, 1}));
  }
}

// ---- Tab stepping ----

struct Pick {
  // The three kinds of pick taken together, so that one comparison checks both the expected pick
  // and that the other two are empty.
  std::optional<std::size_t> point;
  std::optional<std::pair<std::size_t, std::size_t>> segment;
  std::optional<std::size_t> rung;
  friend bool operator==(const Pick&, const Pick&) = default;
};
Pick pick_of(const Doc& d) { return Pick{d.primary_point, d.picked_segment, d.picked_rung}; }
Pick point(std::size_t i) { return Pick{i, std::nullopt, std::nullopt}; }
// The first number is the node list and the second the segment within it. In a column the second
// rail is list 1.
Pick segment(std::size_t l, std::size_t s) { return Pick{std::nullopt, std::pair{l, s}, std::nullopt}; }
Pick rung(std::size_t r) { return Pick{std::nullopt, std::nullopt, r}; }

TEST(StepKey, StepsThroughPointsSegmentsAndRungs) {
  struct Case {
    const char* what;
    // Builds the object inside the case's own app, because each row runs on a new state.
    std::function<ObjectId(App&)> make;
    int direction;
    std::vector<Pick> picks;  // after each step that moved on; one more step answers false
  };
  // Points and segments alternate along the path. The closed triangle ends with segment 2, from
  // its last point back to the first. In a column the points are numbered on across both rails, 0
  // and 1 and then 2 and 3, while segments start again at 0 on each rail, and there is no step
  // that joins the rails.
  const std::vector<Case> cases{
      {"a closed triangle",
       [](App& a) {
         return add_path(a, {corner(0, 0), corner(10, 0), corner(5, 8)}, true);
       },
       +1,
       {point(0), segment(0, 0), point(1), segment(0, 1), point(2), segment(0, 2)}},
      {"an open line backwards",
       [](App& a) {
         return add_path(a, {corner(0, 0), corner(10, 0), corner(20, 0)}, false);
       },
       -1,
       {point(2), segment(0, 1), point(1), segment(0, 0), point(0)}},
      {"a closed pair has no closing segment",
       [](App& a) {
         return add_path(a, {corner(0, 0), corner(10, 0)}, true);
       },
       +1,
       {point(0), segment(0, 0), point(1)}},
      {"a column's rails, then its rungs",
       [](App& a) { return add_column(a, 2); },
       +1,
       {point(0), segment(0, 0), point(1), point(2), segment(1, 0), point(3), rung(0), rung(1)}},
  };
  for (const auto& c : cases) {
    Handlers h;
    const ObjectId id = c.make(h.app);
    h.d().selection = {id};
    h.app.tool = Tool::Points;
    for (std::size_t i = 0; i < c.picks.size(); ++i) {
      ASSERT_TRUE(step_key(h.app, c.direction)) << c.what << " step " << i;
      EXPECT_EQ(pick_of(h.d()), c.picks[i]) << c.what << " step " << i;
    }
    // An extra picked point, so the check below shows that stepping past the end clears the
    // further picks too.
    h.d().picked_points = {1};
    // False tells the caller that the list is finished, and the pick is emptied, so Tab can go on
    // to the next control and a later step starts afresh.
    EXPECT_FALSE(step_key(h.app, c.direction)) << c.what;
    EXPECT_EQ(pick_of(h.d()), Pick{}) << c.what;
    EXPECT_TRUE(h.d().picked_points.empty()) << c.what;
  }
}

// Tab taken by the canvas: it steps the pick only in the Points and Width tools, with one
// object selected, no sheet and the keyboard nowhere but the canvas; any other Tab moves
// the focus on. Shift+Tab steps back.
TEST(StepKey, TabStepsThePickOnlyWhenTheCanvasKeepsIt) {
  struct Case {
    const char* what;
    // Each row starts from a state in which Tab does step, and this changes the one condition that
    // the row is about.
    std::function<void(Handlers&, ObjectId)> set;
    // Empty means that no widget has the keyboard. Id 7 is the canvas, as set in the loop, and 42
    // is some other widget.
    std::optional<WidgetId> focus;
    std::uint8_t modifiers;
    bool steps;
  };
  const std::vector<Case> cases = {
      {"the Points tool, no focus", [](Handlers&, ObjectId) {}, std::nullopt, 0, true},
      {"the canvas has the keyboard", [](Handlers&, ObjectId) {}, WidgetId{7}, 0, true},
      {"Shift+Tab steps back", [](Handlers&, ObjectId) {}, std::nullopt, modifier::shift, true},
      {"another widget has the keyboard", [](Handlers&, ObjectId) {}, WidgetId{42}, 0, false},
      {"Ctrl+Tab", [](Handlers&, ObjectId) {}, std::nullopt, modifier::ctrl | modifier::command, false},
      {"the Select tool", [](Handlers& h, ObjectId) { h.app.tool = Tool::Select; }, std::nullopt, 0, false},
      {"two objects", [](Handlers& h, ObjectId id) { h.d().selection = {id, add_line(h.app)}; }, std::nullopt, 0,
       false},
      {"a sheet is open", [](Handlers& h, ObjectId) { h.app.sheet = SheetKind::MoveBy; }, std::nullopt, 0, false},
      {"Tab bound to nothing", [](Handlers& h, ObjectId) { h.app.keymap = {}; }, std::nullopt, 0, false},
  };
  for (const Case& c : cases) {
    Handlers h;
    canvas_state(h.app).canvas_id = 7;
    // Stepping depends on these bindings, which is why the last row, with an empty key map, does
    // not step.
    h.app.keymap = zorl::commands::keymap::Keymap::make(
        std::vector<std::pair<std::string_view, std::vector<std::string_view>>>{
            {"edit.next_point", {"Tab"}}, {"edit.previous_point", {"Shift+Tab"}}});
    const ObjectId id = add_path(h.app, {corner(0, 0), corner(10, 0)}, false);
    h.d().selection = {id};
    h.app.tool = Tool::Points;
    // Runs after the selection and tool are set, so that a row can override either.
    c.set(h, id);
    EXPECT_EQ(tab_steps_pick(h.app, c.focus, c.modifiers), c.steps) << c.what;
    // With nothing picked yet, a step forward starts at the first point and a step back at the
    // last, which is point 1 on a line of two.
    const Pick want = (c.modifiers & modifier::shift) != 0 ? point(1) : point(0);
    EXPECT_EQ(pick_of(h.d()), c.steps ? want : Pick{}) << c.what;
  }
}

TEST(StepKey, APickNotInTheListStartsOverAndNoSelectionSteps) {
  Handlers h;
  EXPECT_FALSE(step_key(h.app, 1));
  const ObjectId id = add_path(h.app, {corner(0, 0), corner(10, 0)}, false);
  h.d().selection = {id};
  // Index 9 is not among this line's points. The step treats it as no pick, and going backwards
  // that means starting at the last point.
  h.d().primary_point = 9;
  EXPECT_TRUE(step_key(h.app, -1));
  EXPECT_EQ(pick_of(h.d()), point(1));
}

TEST(StepKey, WidthStopsOfACentreLineSatin) {
  Handlers h;
  const ObjectId id = h.d().design.add(Path{{corner(0, 0), corner(30, 0)}, false}, Style::Satin, ThreadIndex{0});
  h.d().selection = {id};
  h.app.tool = Tool::Width;
  // Asked of the same code that supplies the stops, so the test does not fix their number. The
  // check after it makes sure that there is something to step through.
  const std::size_t stops = ops::satin_ops::stops_of(h.object(id)).size();
  ASSERT_GE(stops, 2u);
  for (std::size_t i = 0; i < stops; ++i) {
    ASSERT_TRUE(step_key(h.app, 1));
    EXPECT_EQ(h.d().picked_stop, i);
  }
  EXPECT_FALSE(step_key(h.app, 1));
  EXPECT_FALSE(h.d().picked_stop);
  // The step past the end cleared the pick, so going back starts at the last stop.
  EXPECT_TRUE(step_key(h.app, -1));
  EXPECT_EQ(h.d().picked_stop, stops - 1);
}

TEST(StepKey, LettersOfALetteringStopAtEitherEnd) {
  Handlers h;
  // The picked letter is an index into the text with blanks counted: A is 0, B is 1 and C is 3.
  const ObjectId id = h.d().design.add(design::Text{design::Lettering::make("AB C", {0, 0}, 10.0)}, Style::SatinFill,
                                       ThreadIndex{0});
  h.d().selection = {id};
  h.app.tool = Tool::Points;
  ASSERT_TRUE(step_key(h.app, 1));
  EXPECT_EQ(h.d().picked_letter, 0u);
  h.d().picked_letter = 1;
  ASSERT_TRUE(step_key(h.app, 1));
  EXPECT_EQ(h.d().picked_letter, 3u);  // the blank is no letter
  // Lettering differs from points and stops here: the answer is false as well, but the last letter
  // stays picked.
  EXPECT_FALSE(step_key(h.app, 1));
  EXPECT_EQ(h.d().picked_letter, 3u);  // past the end the pick stays
  h.d().picked_letter.reset();
  ASSERT_TRUE(step_key(h.app, -1));
  EXPECT_EQ(h.d().picked_letter, 3u);
}

// ---- predicates ----

TEST(Predicates, OneRowEach) {
  Handlers h;
  const ObjectId open = add_line(h.app);
  const ObjectId closed = add_path(h.app, {corner(0, 0), corner(5, 0), corner(5, 5)}, true);
  const ObjectId text = h.d().design.add(design::Text{design::Lettering::make("Hi", {0, 0}, 10.0)}, Style::SatinFill,
                                         ThreadIndex{0});
  // Two lines sharing a group number count as one unit, so this pair and a loose line make 2.
  const ObjectId g1 = add_line(h.app, 10);
  const ObjectId g2 = add_line(h.app, 12);
  h.object(g1).group = 99;
  h.object(g2).group = 99;
  const ObjectId gone{4242};
  struct Case {
    const char* what;
    std::vector<ObjectId> selection;
    Tool tool;
    bool letter;
    bool one_open_line, on_points, can_kern, has_one;
    std::size_t units;
  };
  // The rows tell apart the length of the selection from what exists in it. A missing id with a
  // line counts one unit, yet there is no single object, because two ids are listed. Kerning needs
  // lettering, the Points tool and a picked letter all at once, and each near miss lacks one of
  // them.
  const std::vector<Case> cases{
      {"an open line", {open}, Tool::Points, false, true, true, false, true, 1},
      {"a closed line", {closed}, Tool::Points, false, false, true, false, true, 1},
      {"the Select tool", {open}, Tool::Select, false, true, false, false, true, 1},
      {"two objects", {open, closed}, Tool::Points, false, false, false, false, false, 2},
      {"a group and a line", {g1, g2, open}, Tool::Select, false, false, false, false, false, 2},
      {"an id that is gone", {gone}, Tool::Points, false, false, false, false, false, 0},
      {"gone and a line", {gone, open}, Tool::Points, false, false, false, false, false, 1},
      {"a picked letter", {text}, Tool::Points, true, false, false, true, true, 1},  // lettering has no node lists
      {"a letter with the Select tool", {text}, Tool::Select, true, false, false, false, true, 1},
      {"a line with a letter picked", {open}, Tool::Points, true, true, true, false, true, 1},
      {"nothing", {}, Tool::Points, true, false, false, false, false, 0},
  };
  for (const auto& c : cases) {
    // All rows share one design. Selection, tool and letter pick are set again each time, so
    // nothing carries over.
    h.d().selection = c.selection;
    h.app.tool = c.tool;
    h.d().picked_letter = c.letter ? std::optional<std::size_t>(0) : std::nullopt;
    EXPECT_EQ(one_open_line(h.app), c.one_open_line) << c.what;
    EXPECT_EQ(on_points(h.app), c.on_points) << c.what;
    EXPECT_EQ(h.app.can_kern(), c.can_kern) << c.what;
    EXPECT_EQ(the_one(h.app) != nullptr, c.has_one) << c.what;
    EXPECT_EQ(units_selected(h.app), c.units) << c.what;
  }
}

TEST(Predicates, ThePickedCopyOfTheSelectedArray) {
  Handlers h;
  const ObjectId a = add_line(h.app);
  const ObjectId other = add_line(h.app, 20);
  design::ArrayRec array;
  array.id = ObjectId{500};
  array.members = {a};
  // The first offset is the original's own place, so copies are counted from 1 and this array has
  // copies 1 and 2.
  array.offsets = {{0, 0}, {100, 0}, {200, 0}};
  h.d().design.arrays.push_back(array);
  h.d().selection = {a};
  EXPECT_FALSE(h.app.picked_copy());
  h.d().picked_copy = std::pair{ObjectId{500}, std::size_t{2}};
  // The answer gives the array's position in the design's list, here 0, in place of its id 500,
  // followed by the number of the copy.
  EXPECT_EQ(h.app.picked_copy(), (std::pair<std::size_t, std::size_t>{0, 2}));
  h.d().picked_copy = std::pair{ObjectId{501}, std::size_t{2}};  // another array's copy
  EXPECT_FALSE(h.app.picked_copy());
  h.d().picked_copy = std::pair{ObjectId{500}, std::size_t{0}};  // the original is no copy
  EXPECT_FALSE(h.app.picked_copy());
  // A valid pick again, so the false below comes from the selection alone: the selected line is no
  // member of the array.
  h.d().picked_copy = std::pair{ObjectId{500}, std::size_t{1}};
  h.d().selection = {other};
  EXPECT_FALSE(h.app.picked_copy());
}

}  // namespace
}  // namespace tavelo::app
