// The views agents read: the three views of a small design byte for byte as the control
// channel writes them, the edge cases of each figure, the number and colour forms, and the
// views as the control layer serves them with its parameter check.
#include "app/state/agents/agent_views.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "app/state/agents/agents.hpp"
#include "app/state/core/app.hpp"
#include "design/lettering.hpp"
#include "app/state/documents/tabs.hpp"
#include "app/state/state_support.hpp"
#include "zorl/control/methods.hpp"
#include "zorl/control/protocol.hpp"
#include "diagnostics/diagnostics.hpp"
#include "production/production.hpp"

namespace agent_views_test {

using namespace state_test;
namespace fs = std::filesystem;
namespace design = tavelo::design;
namespace pattern = tavelo::pattern;
using Value = zorl::core::json::Value;
using tavelo::ObjectId;
using tavelo::ThreadIndex;

// A job that no worker runs: it counts as running until its slot is filled.
Job job_at(std::uint32_t per_mille) {
  // Progress is counted in thousandths and kept behind a pointer, so the number stored here goes
  // with the returned job: 620 is read back as 0.62.
  Job job;
  job.progress->store(per_mille);
  return job;
}

// Leaving out the object makes a warning about the design as a whole, which the view shows with a
// null object.
tavelo::diagnostics::Warning check(tavelo::diagnostics::Severity severity, std::string message,
                                   std::optional<ObjectId> object = std::nullopt) {
  tavelo::diagnostics::Warning w;
  w.severity = severity;
  w.message = std::move(message);
  w.object = object;
  return w;
}

// Positions are in tenths of a millimetre: records at x -10 and x 30 lie 4.0 mm apart.
pattern::Stitch rec(std::int32_t x, std::int32_t y, pattern::Cmd cmd) { return {x, y, cmd}; }

// Makes the form in which an object keeps its generated stitches: a shared, constant list of
// blocks, here a single block. Being constant, it is replaced as a whole and never edited point by
// point.
design::BlockCache blocks_of(std::vector<tavelo::geom::Pt> points) {
  tavelo::Block block;
  block.points = std::move(points);
  return std::make_shared<const std::vector<tavelo::Block>>(std::vector<tavelo::Block>{block});
}

// Shared state and readers for the tests here. It has no tie to the test framework, so a table of
// cases can make a new one as a plain local for each case; Views adds the framework's base class
// for the TEST_F tests.
class ViewState : public StateTest {
 public:
  // Returns a copy, so a test can keep a reading and compare it with a later one after the state
  // has changed. This reader and hoop_view build their views directly, without the lookup by name.
  Value design_view() { return *tavelo::app::design_view(app); }
  // Goes through the lookup by name because that is the way to pass parameters. A refused read
  // marks the test as failed and gives back null instead of dereferencing an error.
  Value objects_view(const Value& params = Value::object()) {
    auto read = app.view("objects", params);
    EXPECT_TRUE(read.has_value());
    return read ? **read : Value();
  }
  Value hoop_view() { return *tavelo::app::hoop_view(app); }

  // A second tab behind the front one, before it in tab order.
  Doc& tab_before_front(std::string name) {
    // The id comes from the application's own counter, so that jobs and revisions, which are told
    // apart by document id, don't mix the two tabs.
    Doc doc = Doc::blank(design_with(std::move(name), 1), app.next_doc_id++);
    app.others.insert(app.others.begin(), std::move(doc));
    // The front document is held apart from the others, and its place in the tab order is this
    // index. A tab put in before it moves it one place along; without the step the front would
    // seem to stand where the new tab is.
    ++app.front_index;
    // The reference points into the list of other tabs, so use it before another tab is inserted.
    return app.others.front();
  }

  // A small badge with every kind of object, a plan and checks set by hand (so that no
  // stitch engine decides the figures), two open designs and the window's switches moved
  // off their defaults.
  void badge() {
    Design& d = app.front.design;
    d.name = "Badge";
    // The first name holds a two-byte UTF-8 letter, so the golden files also pin how text beyond
    // ASCII is written. No object below uses the third thread: indices 0 and 1 have three objects
    // each and index 2 has none.
    d.threads = {design::Thread{"Navy \xc3\xa9", {0x12, 0x34, 0x56}, "1234", "Madeira", 2},
                 design::Thread::make("Orange", {250, 128, 0}), design::Thread::make("Unused", {255, 255, 255})};
    d.fabric = {10, 20, 30};
    d.info.fabric = "Twill";
    // The lengths here and on the backdrop have a third decimal, so that rounding to two shows:
    // 80.456 becomes 80.46.
    d.hoop = design::Hoop{.name = "Test hoop", .width = 100.005, .height = 70.125, .shape = design::HoopShape::Round};
    d.backdrop = design::Backdrop{};
    d.backdrop->path = "art/logo.png";
    d.backdrop->width_mm = 80.456;
    d.backdrop->visible = false;

    const ObjectId fill = d.add(square(-10, -5, 20), design::params::Style::Tatami, ThreadIndex{0});
    // One block of three points, so the stitch count is 3. Its box rounds to -10.13, -5.0, 10.13,
    // 5.0: the halves at 10.125 go away from zero and 5.004 loses its last digit.
    d.get(fill)->cached_blocks = blocks_of({{-10.125, -5.0}, {10.125, 5.004}, {0.0, 0.0}});
    // This object stays without blocks. ReadingChangesNothing finds it as objects[1] and checks
    // that a read has not generated any, so keep it second.
    const ObjectId line = d.add(design::Path{{design::Node::corner({0, 20}), design::Node::corner({15, 20})}, false},
                                design::params::Style::Run, ThreadIndex{1});
    d.get(line)->group = 7;
    const ObjectId column =
        d.add(design::Column{{design::Node::corner({0, 0}), design::Node::corner({0, 10})},
                             {design::Node::corner({3, 0}), design::Node::corner({3, 10})}, {}},
              design::params::Style::Satin, ThreadIndex{0});
    // The reference and the cut line have roles set by hand; the other objects keep the role they
    // were made with.
    d.get(column)->set_role(design::RoleKind::Reference);
    const ObjectId outline = d.add(
        design::Path{{design::Node::corner({0, 0}), design::Node::corner({5, 0}), design::Node::corner({5, 5})}, true},
        design::params::Style::Run, ThreadIndex{1});
    d.get(outline)->set_role(design::RoleKind::CutLine);
    d.add(design::Text(design::Lettering::make("Hi", {1, 2}, 8)), design::params::Style::SatinFill,
          ThreadIndex{0});
    // No stitches means no geometry, which brings an object with null bounds into the golden file.
    d.add(design::Stitches{}, design::params::Style::Run, ThreadIndex{1});
    // Selected in the reverse of the order they were added, so the golden file pins which order
    // the view gives.
    app.front.selection = {line, fill};

    pattern::Pattern& plan = app.front.plan;
    using pattern::Cmd;
    // Stitches and jumps reach from -105 to 100 across and from -50 to 51 down, so the size is
    // 20.5 by 10.1 mm. The far positions on Trim and End would swell it at once if commands were
    // counted. There are four stitches, one trim and two colour changes.
    plan.stitches = {rec(0, 0, Cmd::Jump),          rec(-105, -50, Cmd::Stitch),   rec(100, 51, Cmd::Stitch),
                     rec(9999, 9999, Cmd::Trim),    rec(100, 51, Cmd::Stop),       rec(100, 51, Cmd::ColorChange),
                     rec(3, 4, Cmd::Stitch),        rec(3, 4, Cmd::ColorChange),   rec(5, 4, Cmd::Stitch),
                     rec(-9999, -9999, Cmd::End)};
    // Two colour changes cut the plan into three blocks, hence three colours.
    plan.colours = {{{0x12, 0x34, 0x56}, "Navy"}, {{250, 128, 0}, "Orange"}, {{1, 2, 3}, "Block 3"}};
    plan.threads = {0, 1};  // the last block names no design thread
    // The note is keyed by record index: counting from 0, record 5 is the first ColorChange. A
    // colour change with a note is a stop as well, so with the Stop at record 4 the plan has two
    // stops.
    plan.pause_notes = {{5, "Add the felt"}};

    using tavelo::diagnostics::Severity;
    // The note of severity Info stands between the other two, so the golden file shows that it is
    // dropped and that the rest keep their order.
    app.front.warnings = {
        check(Severity::Warn, "Dense here", fill),
        check(Severity::Info, "Only a note"),
        check(Severity::Error, "Outside the hoop"),
    };

    // Id and generation are set by hand because the revision is made of both, here (3 << 40) | 5,
    // and the golden text must be the same on every run.
    app.front.id = 3;
    app.front.plan_generation = 5;
    app.front.path = fs::path("/designs/badge.tavel");
    app.front.edited = false;
    // Cap differs from the front document in name, path and edited flag, so figures taken from the
    // wrong tab show up in the list of designs.
    Doc& cap = tab_before_front("Cap");
    cap.path = fs::path("/designs/cap.tavel");
    cap.edited = true;

    app.library.units = tavelo::production::Units::Inches;
    app.tool = Tool::Satin;
    app.show_grid = false;
    app.show_outlines = true;
    app.show_thread_shading = false;
    // The sew_out switch follows held, not playing.
    app.front.sewout.held = true;

    // The machine's own format and the export format below differ on purpose: if a view read one
    // for the other, the golden file would no longer match.
    app.machine() = tavelo::production::Machine{.label = "Test six", .spm = 850, .needles = 6,
                                              .format = tavelo::formats::Format::Jef};
    app.export_format() = tavelo::formats::Format::Pes;
    app.write_options().tc = true;
    app.split_at_stops = true;
    app.worksheet = false;
  }
};

// The framework makes a new object for each TEST_F, so badge() and other changes to the state
// never carry over into the next test.
class Views : public ViewState, public ::testing::Test {};

// Every object's keys, at every level, in ascending byte order: readers of the value itself
// (not only of the sorted wire text) see the documented order.
void expect_sorted(const Value& v, const std::string& where) {
  if (v.is_object()) {
    std::string last;
    // The flag lets the first key be anything, even an empty one, which would not compare greater
    // than the empty starting value of last. After it the order is strict, so an equal key fails
    // too.
    bool first = true;
    for (const auto& [key, item] : v.items()) {
      EXPECT_TRUE(first || last < key) << where << ": " << key << " after " << last;
      first = false;
      last = key;
      // The path grows on the way down, so a failure names its place, such as
      // objects_view.json.objects[0].
      expect_sorted(item, where + "." + key);
    }
  } else if (v.is_array()) {
    for (std::size_t i = 0; i < v.size(); ++i) expect_sorted(v[i], where + "[" + std::to_string(i) + "]");
  }
}

void expect_golden(const Value& v, const std::string& name) {
  // The written text has no line end of its own here; the newline is added because the golden
  // files end with one.
  const std::string actual = zorl::control::protocol::write(v) + "\n";
  const fs::path golden = fs::path(TAVELO_TEST_DATA_DIR) / "agents" / name;
  // Binary mode on both sides keeps line ends as they are, so the comparison is byte for byte on
  // every platform. A golden file that can't be opened reads as empty text, and so takes the same
  // path as a difference.
  std::ifstream in(golden, std::ios::binary);
  const std::string expected{std::istreambuf_iterator<char>(in), {}};
  if (actual != expected) {
    // The new text goes beside the golden file and never over it, so a wanted change has to be
    // accepted by hand. A later pass doesn't delete an old .actual.
    std::ofstream(golden.string() + ".actual", std::ios::binary) << actual;
    ADD_FAILURE() << name << " differs from " << golden << "; the view made is beside it as .actual";
  }
  expect_sorted(v, name);
}

TEST_F(Views, TheThreeViewsOfASmallDesignAsTheChannelWritesThem) {
  badge();
  expect_golden(design_view(), "design_view.json");
  expect_golden(objects_view(), "objects_view.json");
  expect_golden(hoop_view(), "hoop_view.json");

  // The descriptions are gathered in the order in which the views are offered, so swapping two
  // views changes this golden file as well.
  Value described = Value::array();
  for (const auto& view : app.views()) described.push_back(*view.describe());
  expect_golden(described, "views.json");
}

TEST_F(Views, ViewsAreOfferedInOrderAsToolsAndUnknownNamesFail) {
  const auto views = app.views();
  ASSERT_EQ(views.size(), 3u);
  EXPECT_EQ(views[0].name, "design");
  EXPECT_EQ(views[1].name, "objects");
  EXPECT_EQ(views[2].name, "hoop");
  for (const auto& v : views) EXPECT_TRUE(v.tool) << v.name;

  struct Case {
    std::string name;
    std::string error;
  };
  // Names match exactly: another case, a plural or a trailing space is an unknown name. The error
  // repeats the name as it was given, up to 64 characters, so 100 come back as 64.
  const std::vector<Case> cases = {
      {"Design", "there's no view Design"},
      {"designs", "there's no view designs"},
      {"design ", "there's no view design "},
      {"", "there's no view "},
      {std::string(100, 'x'), "there's no view " + std::string(64, 'x')},  // an echo is cut short
  };
  for (const Case& c : cases) {
    const auto read = app.view(c.name, Value::object());
    ASSERT_FALSE(read.has_value()) << c.name;
    EXPECT_EQ(read.error(), c.error);
  }
  for (const char* name : {"design", "objects", "hoop"}) {
    // Null parameters are as good as an empty object for all three views.
    const auto read = app.view(name, Value());
    ASSERT_TRUE(read.has_value()) << name;
    EXPECT_TRUE(read->is_object()) << name;
  }
}

// The cases agents meet at the edges, each on a fresh state.
TEST(ViewEdges, EachFigureAtItsEdge) {
  // Each check is a function of its own, so a failed ASSERT leaves only that case and the loop
  // goes on to the next.
  struct Case {
    const char* name;
    std::function<void(ViewState&)> check;
  };
  const std::vector<Case> cases = {
      {"no plan yet: every plan figure is zero",
       [](ViewState& t) {
         t.add(square(0, 0, 10));
         const Value d = t.design_view();
         EXPECT_EQ(d["size_mm"], Value::array({0.0, 0.0}));
         // JSON compares 0 and 0.0 as equal, so the comparison above would also pass for integers.
         // The type is checked apart, to keep sizes written as decimals even when they are zero.
         EXPECT_TRUE(d["size_mm"][0].is_number_float());
         for (const char* key : {"stitches", "trims", "colour_changes", "stops"}) EXPECT_EQ(d[key], 0) << key;
         EXPECT_EQ(d["sewing"], Value::array());
         EXPECT_EQ(d["objects"], 1);
       }},
      {"an object with no geometry has no bounds",
       [](ViewState& t) {
         t.app.front.design.add(design::Stitches{}, design::params::Style::Run, ThreadIndex{0});
         t.app.front.design.add(design::Area{}, design::params::Style::Tatami, ThreadIndex{0});
         const Value o = t.objects_view();
         ASSERT_EQ(o["objects"].size(), 2u);
         EXPECT_TRUE(o["objects"][0]["bounds_mm"].is_null());
         EXPECT_TRUE(o["objects"][1]["bounds_mm"].is_null());
         EXPECT_EQ(o["objects"][0]["stitches"], 0);
       }},
      {"limit 1 lists one, the count stays whole",
       [](ViewState& t) {
         t.app.front.design = design_with("three", 3);
         // count is the number of objects in the design and listed the number given in the reply,
         // so a reader can tell that a list was cut.
         const Value o = t.objects_view(Value{{"limit", 1}});
         EXPECT_EQ(o["count"], 3);
         EXPECT_EQ(o["listed"], 1);
         ASSERT_EQ(o["objects"].size(), 1u);
         EXPECT_EQ(o["objects"][0]["id"], t.app.front.design.objects[0].id.value);
       }},
      {"without a limit at most 200 are listed",
       [](ViewState& t) {
         t.app.front.design = design_with("many", 250);
         const Value o = t.objects_view();
         EXPECT_EQ(o["count"], 250);
         EXPECT_EQ(o["listed"], 200);
         ASSERT_EQ(o["objects"].size(), 200u);
         // Index 199 in both lists shows that the cut keeps the start of the design, in its own
         // order.
         EXPECT_EQ(o["objects"][199]["id"], t.app.front.design.objects[199].id.value);
       }},
      {"30 failing checks list the first 20",
       [](ViewState& t) {
         for (int i = 0; i < 30; ++i) {
           t.app.front.warnings.push_back(check(tavelo::diagnostics::Severity::Warn, "check " + std::to_string(i)));
         }
         const Value checks = t.design_view()["checks"];
         ASSERT_EQ(checks.size(), 20u);
         EXPECT_EQ(checks[0]["message"], "check 0");
         EXPECT_EQ(checks[19]["message"], "check 19");
       }},
      {"severity 0 never appears, 1 is no error, 2 is",
       [](ViewState& t) {
         using tavelo::diagnostics::Severity;
         // 25 notes are more than the 20 places. If the list were cut before the notes are
         // dropped, both real checks would be lost and the result would be empty.
         for (int i = 0; i < 25; ++i) t.app.front.warnings.push_back(check(Severity::Info, "note"));
         t.app.front.warnings.push_back(check(Severity::Warn, "warn", ObjectId{4}));
         t.app.front.warnings.push_back(check(Severity::Error, "error"));
         const Value checks = t.design_view()["checks"];
         const Value want = Value::array({Value{{"error", false}, {"message", "warn"}, {"object", 4}},
                                          Value{{"error", true}, {"message", "error"}, {"object", nullptr}}});
         EXPECT_EQ(checks, want);  // the notes before them take none of the 20 places
       }},
      {"red 250, green 128, blue 0 is #fa8000",
       [](ViewState& t) {
         // 250 is fa, 128 is 80 and 0 is 00 in hex. Thread and fabric get the same colour, so both
         // views are held to the same form.
         t.app.front.design.threads = {design::Thread::make("Orange", {250, 128, 0})};
         t.app.front.design.fabric = {250, 128, 0};
         EXPECT_EQ(t.design_view()["threads"][0]["colour"], "#fa8000");
         EXPECT_EQ(t.hoop_view()["fabric"]["colour"], "#fa8000");
       }},
      {"a document behind the front being digitized at 620",
       [](ViewState& t) {
         EXPECT_EQ(t.design_view()["digitizing"], false);
         // The figure covers the other open documents too, not just the front one. The front has
         // no job here, so the change from false to true can only come from this tab.
         Doc& behind = t.tab_before_front("behind");
         behind.job = job_at(620);
         EXPECT_EQ(t.design_view()["digitizing"], true);
         const auto jobs = t.app.jobs();
         ASSERT_EQ(jobs.size(), 1u);
         // A job is named after its document's id, not its tab position, so moving tabs doesn't
         // rename it.
         EXPECT_EQ(jobs[0].id, "digitize-" + std::to_string(behind.id));
         ASSERT_TRUE(jobs[0].progress.has_value());
         EXPECT_DOUBLE_EQ(*jobs[0].progress, 0.62);
       }},
      {"a progress counter past 1000 reads 1.0",
       [](ViewState& t) {
         t.app.front.job = job_at(1200);
         const auto jobs = t.app.jobs();
         ASSERT_EQ(jobs.size(), 1u);
         EXPECT_EQ(jobs[0].progress, std::optional(1.0));
         EXPECT_EQ(t.design_view()["digitizing"], true);
       }},
      {"a job whose worker has finished still counts as digitizing until it is taken",
       [](ViewState& t) {
         t.app.front.job = job_at(1000);
         // Filling the slot is what a worker does at its end. jobs() leaves such a job out, while
         // digitizing stays true as long as the document still holds the job, so the two answers
         // differ in this gap.
         t.app.front.job->slot->finished = Job::Cancelled{};
         EXPECT_TRUE(t.app.jobs().empty());
         EXPECT_EQ(t.design_view()["digitizing"], true);
       }},
      {"the headless application has no window",
       [](ViewState& t) {
         EXPECT_TRUE(t.design_view()["window"].is_object());
         t.app.headless = true;
         EXPECT_TRUE(t.design_view()["window"].is_null());
       }},
      {"only lettering carries text",
       [](ViewState& t) {
         t.add(square(0, 0, 10));
         t.app.front.design.add(design::Text(design::Lettering::make("", {0, 0}, 8)),
                                design::params::Style::SatinFill, ThreadIndex{0});
         const Value o = t.objects_view();
         // For other kinds the key is absent, not null, so a reader can tell lettering by the
         // presence of the key alone.
         EXPECT_FALSE(o["objects"][0].contains("text"));
         EXPECT_EQ(o["objects"][1]["text"], "");  // present even when empty
       }},
      {"a document without a file has null paths",
       [](ViewState& t) {
         const Value d = t.design_view();
         EXPECT_TRUE(d["path"].is_null());
         ASSERT_EQ(d["designs"].size(), 1u);
         EXPECT_TRUE(d["designs"][0]["path"].is_null());
         EXPECT_EQ(d["designs"][0]["front"], true);
         EXPECT_EQ(d["designs"][0]["name"], t.app.front.tab_name());
       }},
      {"threads count only their own objects; a thread past the list counts for none",
       [](ViewState& t) {
         Design& d = t.app.front.design;
         d.threads = {design::Thread::make("A", {1, 1, 1}), design::Thread::make("B", {2, 2, 2})};
         d.add(square(0, 0, 1), design::params::Style::Tatami, ThreadIndex{1});
         d.add(square(0, 0, 1), design::params::Style::Tatami, ThreadIndex{1});
         // Index 9 lies past the two threads. It must neither fail nor be counted under another
         // thread, and the objects view still gives the index as stored.
         d.add(square(0, 0, 1), design::params::Style::Tatami, ThreadIndex{9});
         const Value threads = t.design_view()["threads"];
         EXPECT_EQ(threads[0]["objects"], 0);
         EXPECT_EQ(threads[1]["objects"], 2);
         EXPECT_EQ(t.objects_view()["objects"][2]["thread"], 9);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViewState t;
    c.check(t);
  }
}

// The plan's figures come from Stitch and Jump records only; commands carry positions
// that must not widen the size.
TEST(ViewPlanFigures, SizeAndCountsFromOnePass) {
  using pattern::Cmd;
  // From lowest to highest is 4294967295 tenths, more than 32 signed bits hold, so the subtraction
  // has to be done in a wider type. Divided by ten it gives the 429496729.5 expected below.
  constexpr std::int32_t lo = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t hi = std::numeric_limits<std::int32_t>::max();
  struct Case {
    const char* name;
    std::vector<pattern::Stitch> records;
    std::vector<pattern::PauseNote> notes;
    Value size;
    int stitches, trims, colour_changes, stops;
  };
  // In the case with a note, the note is on record 2, the second colour change: that makes two
  // colour changes but one stop, and the 11 tenths between the stitches give 1.1 mm.
  const std::vector<Case> cases = {
      {"commands only", {rec(500, 500, Cmd::Trim), rec(-500, 0, Cmd::Stop), rec(9, 9, Cmd::End)}, {},
       Value::array({0.0, 0.0}), 0, 1, 0, 1},
      {"jumps alone give a size", {rec(-10, 0, Cmd::Jump), rec(30, 15, Cmd::Jump)}, {}, Value::array({4.0, 1.5}), 0, 0, 0, 0},
      {"one stitch has no extent", {rec(7, 7, Cmd::Stitch)}, {}, Value::array({0.0, 0.0}), 1, 0, 0, 0},
      {"a colour change with a note is a stop too",
       {rec(0, 0, Cmd::Stitch), rec(0, 0, Cmd::ColorChange), rec(0, 0, Cmd::ColorChange), rec(11, 0, Cmd::Stitch)},
       {{2, "Change the fabric"}},
       Value::array({1.1, 0.0}), 2, 0, 2, 1},
      {"the widest coordinates",
       {rec(lo, lo, Cmd::Stitch), rec(hi, hi, Cmd::Stitch)}, {},
       Value::array({429496729.5, 429496729.5}), 2, 0, 0, 0},
      {"an odd tenth rounds half away from zero", {rec(0, 0, Cmd::Stitch), rec(1, -3, Cmd::Stitch)}, {},
       Value::array({0.1, 0.3}), 2, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViewState t;
    // Records and notes are put straight into the plan and nothing is rebuilt, so the figures must
    // come from these records and not from the design.
    t.app.front.plan.stitches = c.records;
    t.app.front.plan.pause_notes = c.notes;
    const Value d = t.design_view();
    EXPECT_EQ(d["size_mm"], c.size);
    EXPECT_EQ(d["stitches"], c.stitches);
    EXPECT_EQ(d["trims"], c.trims);
    EXPECT_EQ(d["colour_changes"], c.colour_changes);
    EXPECT_EQ(d["stops"], c.stops);
  }
}

// The objects' bounds and stitch counts after a real rebuild: every box is the object's own
// box rounded, and the counts add up to the stitch points of its blocks.
TEST_F(Views, BoundsAndCountsOfAPlannedDesign) {
  Design& d = app.front.design;
  d.add(square(-30, -20, 12), design::params::Style::Tatami, ThreadIndex{0});
  d.add(design::Path{{design::Node::corner({0, 0}), design::Node::corner({25.37, 4.11})}, false},
        design::params::Style::Satin, ThreadIndex{1});
  d.add(design::Column{{design::Node::corner({10, 10}), design::Node::corner({30, 14})},
                       {design::Node::corner({13, 10}), design::Node::corner({31, 18})}, {}},
        design::params::Style::Satin, ThreadIndex{2});
  d.add(design::Stitches{{{{1.5, 2.5}, design::ManualCmd::Stitch}, {{4.25, -3.75}, design::ManualCmd::Stitch}}},
        design::params::Style::Run, ThreadIndex{0});
  d.add(design::Area{}, design::params::Style::Tatami, ThreadIndex{0});  // nothing to sew
  // The flag asks for a new plan, and rebuild() then makes the blocks and the plan that the
  // figures below are compared with.
  app.front.replan = true;
  app.rebuild();

  const Value listed = objects_view()["objects"];
  // This stops the test before the loop indexes the list by the design's positions; a shorter list
  // would be read past its end.
  ASSERT_EQ(listed.size(), d.objects.size());
  for (std::size_t i = 0; i < d.objects.size(); ++i) {
    const design::EmbObject& o = d.objects[i];
    SCOPED_TRACE(o.name);
    const tavelo::geom::BBox box = design::object_bbox(o);
    const Value want = box.is_empty() ? Value(nullptr)
                                      : Value::array({*agents::round_mm(box.min.x), *agents::round_mm(box.min.y),
                                                      *agents::round_mm(box.max.x), *agents::round_mm(box.max.y)});
    EXPECT_EQ(listed[i]["bounds_mm"], want);
    std::size_t points = 0;
    // An object may have no blocks at all, and its count is then 0.
    if (o.cached_blocks) {
      for (const auto& block : *o.cached_blocks) points += block.points.size();
    }
    EXPECT_EQ(listed[i]["stitches"], points);
    // The fifth object is the empty area, the one that is allowed no points.
    if (i < 4) {
      EXPECT_GT(points, 0u);  // the ones that sew were generated
    }
  }
  // The plan's own figures describe the same plan.
  const Value view = design_view();
  EXPECT_EQ(view["stitches"], app.front.plan.count(pattern::Cmd::Stitch));
  EXPECT_EQ(view["trims"], app.front.plan.count(pattern::Cmd::Trim));
  EXPECT_EQ(view["colour_changes"], app.front.plan.count(pattern::Cmd::ColorChange));
  // The plan's bounds are in tenths of a millimetre, hence the division by 10.0 before rounding.
  const pattern::Bounds b = app.front.plan.bounds();
  EXPECT_EQ(view["size_mm"], Value::array({*agents::round_mm((b.max_x - b.min_x) / 10.0),
                                           *agents::round_mm((b.max_y - b.min_y) / 10.0)}));
  EXPECT_EQ(view["sewing"].size(), app.front.plan.colours.size());
}

// An object nudged right a step at a time, read between each nudge and the next plan: the
// box is always the stitches' box, the last plan's while the new stitches aren't made
// yet, so it never jumps back to the outline's box and never moves left.
TEST_F(Views, BoundsStayTheStitchesBoxWhileTheyAreMadeAgain) {
  Design& d = app.front.design;
  const ObjectId id = d.add(design::Path{{design::Node::corner({0, 0}), design::Node::corner({20, 0})}, false},
                            design::params::Style::Satin, ThreadIndex{0});
  app.front.replan = true;
  app.rebuild();
  auto bounds = [&] { return objects_view()["objects"][0]["bounds_mm"]; };
  // The expected box is worked out from the object itself and not from the view, so the two can be
  // compared.
  auto stitched = [&] {
    const tavelo::geom::BBox box = design::object_bbox(*d.get(id));
    return Value::array({*agents::round_mm(box.min.x), *agents::round_mm(box.min.y), *agents::round_mm(box.max.x),
                         *agents::round_mm(box.max.y)});
  };
  Value settled = stitched();
  ASSERT_EQ(bounds(), settled);
  // The satin reaches past the line's ends and sides: its outline's box is another box.
  ASSERT_NE(settled, Value::array({0.0, 0.0, 20.0, 0.0}));
  for (int step = 1; step <= 3; ++step) {
    SCOPED_TRACE(step);
    design::EmbObject& o = *d.get(id);
    o.shape = design::Path{{design::Node::corner({1.0 * step, 0}), design::Node::corner({20.0 + step, 0})}, false};
    // Marks the stitches as out of date after the change of shape. From here until rebuild() the
    // view has only the last plan's box to give.
    o.invalidate();
    app.front.replan = true;
    EXPECT_EQ(bounds(), settled);  // read while the stitches are made again
    app.rebuild();
    const Value now = bounds();
    EXPECT_EQ(now, stitched());
    EXPECT_GT(now[0].get<double>(), settled[0].get<double>());
    // The next nudge is measured against this box, so every step has to move further right than
    // the one before, not just right of the start.
    settled = now;
  }
}

TEST_F(Views, TheWindowsSwitchesEachUnderItsOwnKey) {
  struct Case {
    const char* key;
    std::function<void(App&)> turn_on;
  };
  const std::vector<Case> cases = {
      {"grid", [](App& a) { a.show_grid = true; }},
      {"outlines", [](App& a) { a.show_outlines = true; }},
      {"rulers", [](App& a) { a.show_rulers = true; }},
      {"sew_out", [](App& a) { a.front.sewout.held = true; }},
      {"snap", [](App& a) { a.snap = true; }},
      {"stitches_shown", [](App& a) { a.show_stitches = true; }},
      {"thread_shading", [](App& a) { a.show_thread_shading = true; }},
  };
  // One switch is turned on at a time and all seven keys are read: the switch's own key must be
  // true and the other six false. Two keys swapped in the view would fail here, though they could
  // pass with everything on.
  for (const Case& c : cases) {
    app.show_grid = app.show_outlines = app.show_rulers = app.snap = app.show_stitches = app.show_thread_shading = false;
    app.front.sewout.held = false;
    // Switches the view does not report stay on, so none of them leaks into another key.
    app.show_jumps = app.show_density = app.show_penetrations = true;
    app.front.sewout.playing = true;
    c.turn_on(app);
    const Value window = design_view()["window"];
    for (const Case& other : cases) EXPECT_EQ(window[other.key], other.key == c.key) << c.key << " on, " << other.key;
  }

  const std::vector<std::pair<Tool, std::string>> tools = {
      {Tool::Select, "select"}, {Tool::Points, "points"}, {Tool::Stitches, "stitches"}, {Tool::Run, "run"},
      {Tool::Satin, "satin"},   {Tool::Width, "width"},   {Tool::Fill, "fill"},         {Tool::Shape, "shape"},
      {Tool::Text, "text"},     {Tool::Angle, "angle"},   {Tool::Measure, "measure"},   {Tool::Pan, "pan"},
  };
  for (const auto& [tool, word] : tools) {
    app.tool = tool;
    EXPECT_EQ(design_view()["window"]["tool"], word);
  }
}

TEST_F(Views, TheHoopsShapeAndTheUnitsInWords) {
  const std::vector<std::pair<design::HoopShape, std::string>> shapes = {
      {design::HoopShape::Rect, "rectangle"}, {design::HoopShape::Round, "round"}, {design::HoopShape::Cap, "cap"}};
  for (const auto& [shape, word] : shapes) {
    app.front.design.hoop.shape = shape;
    EXPECT_EQ(hoop_view()["hoop"]["shape"], word);
    // The design view also has a hoop entry, but the shape is given by the hoop view alone.
    EXPECT_FALSE(design_view()["hoop"].contains("shape"));
  }
  app.library.units = tavelo::production::Units::Millimetres;
  EXPECT_EQ(design_view()["units"], "mm");
  app.library.units = tavelo::production::Units::Inches;
  EXPECT_EQ(design_view()["units"], "inches");
  // The export list never depends on the format chosen.
  for (const auto f : tavelo::formats::all_formats) {
    app.export_format() = f;
    const Value e = hoop_view()["export"];
    // The chosen format is given by its file extension, in the same words as the list beside it.
    EXPECT_EQ(e["format"], std::string(tavelo::formats::ext(f)));
    EXPECT_EQ(e["formats"], Value::array({"dst", "dsb", "pes", "pec", "exp", "jef", "svg"}));
  }
}

TEST_F(Views, TheRevisionFollowsTheFrontDocumentAndItsPlan) {
  app.front.id = 2;
  // Bit 40 is the lowest bit of the id's part. Without the mask this generation would turn id 2
  // into 3, and the revision would pass for another document's.
  app.front.plan_generation = (std::uint64_t{1} << 40) + 9;  // only the low 40 bits count
  EXPECT_EQ(design_view()["revision"], (std::uint64_t{2} << 40) | 9);
  tab_before_front("other");
  // Tab 0 is the one just put before the front, so the front document changes here and the id in
  // the upper bits has to change with it.
  switch_tab(app, 0, host);
  EXPECT_EQ(design_view()["revision"], app.revision());
  EXPECT_EQ(design_view()["revision"].get<std::uint64_t>() >> 40, app.front.id);
}

TEST_F(Views, ReadingChangesNothing) {
  badge();
  // A plan is left due on purpose: a read that brought the state up to date first would clear this
  // flag and replace the plan copied below.
  app.front.replan = true;
  const auto plan = app.front.plan;
  const auto generation = app.front.plan_generation;
  for (const char* name : {"design", "objects", "hoop"}) ASSERT_TRUE(app.view(name, Value::object()).has_value());
  EXPECT_TRUE(app.front.replan);  // no rebuild from a read
  EXPECT_EQ(app.front.plan, plan);
  EXPECT_EQ(app.front.plan_generation, generation);
  EXPECT_EQ(app.front.design.objects[1].cached_blocks, nullptr);
}

TEST(ViewNumbers, MillimetresRoundToTwoDecimalsHalfAwayFromZero) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  // 0.125 is exact in binary, so times 100 it is a true half, 12.5, and goes to 13; its negative
  // goes to -13. Values that are not finite, before or after the multiplication, give no number.
  const std::vector<std::pair<double, std::optional<double>>> cases = {
      {0.125, 0.13},
      {-0.125, -0.13},
      {12.344, 12.34},
      {12.346, 12.35},
      {80.456, 80.46},
      {1.005, 1.0},  // stored a little below 1.005: times 100 it falls short of the half
      {0.004, 0.0},
      {1e15, 1e15},
      {std::nan(""), std::nullopt},
      {inf, std::nullopt},
      {-inf, std::nullopt},
      {1e307, std::nullopt},  // times 100 leaves the range
  };
  for (const auto& [mm, want] : cases) EXPECT_EQ(agents::round_mm(mm), want) << mm;
  // A non-finite length reaches agents as null.
  StateTest t;
  t.app.front.design.hoop.width = std::nan("");
  EXPECT_TRUE((*tavelo::app::hoop_view(t.app))["hoop"]["width_mm"].is_null());
  // The written text is checked as well, since JSON has no form for NaN and the key must still be
  // there, with null.
  EXPECT_NE(zorl::control::protocol::write(*tavelo::app::hoop_view(t.app)).find("\"width_mm\":null"), std::string::npos);
}

TEST(ViewNumbers, ColoursInLowerCaseHex) {
  struct Case {
    std::uint8_t r, g, b;
    const char* want;
  };
  // The values 1 and 2 need a leading zero to fill two digits, and 171 is ab, which shows the
  // lower case.
  for (const Case& c : std::vector<Case>{{250, 128, 0, "#fa8000"},
                                         {255, 128, 0, "#ff8000"},
                                         {0, 0, 0, "#000000"},
                                         {255, 255, 255, "#ffffff"},
                                         {1, 2, 171, "#0102ab"}}) {
    EXPECT_EQ(agents::hex(c.r, c.g, c.b), c.want);
  }
}

TEST(ViewNumbers, TheObjectsLimitFallsBackTo200) {
  // The function judges the type and not the range: 0 and 5000 pass as they are, since the bounds
  // belong to the control layer. A negative number falls back to 200 instead of wrapping round to
  // a huge size, and parameters that are no object count as no limit given.
  const std::vector<std::pair<Value, std::size_t>> cases = {
      {Value::object(), 200},
      {Value{{"limit", 1}}, 1},
      {Value{{"limit", 5000}}, 5000},
      {Value{{"limit", 0}}, 0},
      {Value{{"limit", -1}}, 200},
      {Value{{"limit", 2.5}}, 200},
      {Value{{"limit", 3.0}}, 200},  // a float is not an integer, whole or not
      {Value{{"limit", "3"}}, 200},
      {Value{{"limit", true}}, 200},
      {Value{{"limit", nullptr}}, 200},
      {Value{{"other", 3}}, 200},
      {Value(), 200},
      {Value::array({1}), 200},
      {Value(7), 200},
      {Value{{"limit", std::numeric_limits<std::uint64_t>::max()}}, std::numeric_limits<std::size_t>::max()},
  };
  for (const auto& [params, want] : cases) EXPECT_EQ(agents::objects_limit(params), want) << params.dump();
}

// What an agent sees through the control layer: the schema's bounds are checked there,
// before the view is built.
TEST_F(Views, TheControlLayerChecksTheLimitBeforeTheViewIsBuilt) {
  app.front.design = design_with("six", 6);
  struct Case {
    Value params;
    std::optional<std::size_t> listed;  // none: refused
  };
  // The bounds are 1 and 5000, both allowed. 5000 lists 6 because the design has no more. A wrong
  // value is refused here, where objects_limit alone would take 0 as it is and turn 2.5 or text
  // into 200.
  const std::vector<Case> cases = {
      {Value(), 6},
      {Value::object(), 6},
      {Value{{"limit", 1}}, 1},
      {Value{{"limit", 5000}}, 6},
      {Value{{"limit", 0}}, std::nullopt},
      {Value{{"limit", 5001}}, std::nullopt},
      {Value{{"limit", 2.5}}, std::nullopt},
      {Value{{"limit", "2"}}, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto read = zorl::control::protocol::view(app, "objects", c.params);
    ASSERT_EQ(read.has_value(), c.listed.has_value()) << c.params.dump() << (read ? "" : " " + read.error());
    if (read) {
      EXPECT_EQ((**read)["listed"], *c.listed) << c.params.dump();
    }
  }
  for (const char* name : {"design", "hoop"}) {
    EXPECT_TRUE(zorl::control::protocol::view(app, name, Value::object()).has_value()) << name;
    // These two views take no limit, so even a value that is valid for the objects view is refused
    // and not quietly ignored.
    EXPECT_FALSE(zorl::control::protocol::view(app, name, Value{{"limit", 1}}).has_value()) << name;
  }
}

}  // namespace agent_views_test
