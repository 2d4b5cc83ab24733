#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/state/core/app.hpp"
#include "app/state/core/fake_host.hpp"
#include "app/state/state_support.hpp"
#include "app/state/documents/tabs.hpp"
#include "app/state/documents/background.hpp"
#include "project/project.hpp"

namespace {

using namespace state_test;
namespace tabs = tavelo::app::tabs;
using tavelo::design::Design;

// The documents in tab order as their design names, and the name of the front one.
struct Strip {
  std::vector<std::string> order;
  std::string front;
  friend bool operator==(const Strip&, const Strip&) = default;
};

std::ostream& operator<<(std::ostream& out, const Strip& strip) {
  for (const auto& name : strip.order) out << (name == strip.front ? "[" + name + "]" : name) << ' ';
  return out;
}

class Tabs : public ::testing::Test, public StateTest {
 protected:
  // Tabs named A, B, C ... with `count` documents besides the front one, which stands
  // at `front_index`.
  void arrange(std::size_t count, std::size_t front_index) {
    app.others.clear();
    std::vector<Doc> docs;
    for (std::size_t i = 0; i <= count; ++i) {
      docs.push_back(app.blank_doc(design_with(std::string(1, static_cast<char>('A' + i)), 0)));
    }
    app.front = std::move(docs[front_index]);
    for (std::size_t i = 0; i <= count; ++i) {
      if (i != front_index) app.others.push_back(std::move(docs[i]));
    }
    app.front_index = front_index;
  }

  Strip strip() const {
    Strip out;
    for (std::size_t p = 0; p < app.tab_count(); ++p) out.order.push_back(app.doc_at(p)->design.name);
    out.front = app.front.design.name;
    return out;
  }
};

// What each operation must do, on the plain list of names: the reference the index
// arithmetic is held to.
Strip after_switch(Strip s, std::size_t p) {
  if (p < s.order.size()) s.front = s.order[p];
  return s;
}
Strip after_remove(Strip s, std::size_t p) {
  if (p >= s.order.size()) return s;
  const bool front = s.order[p] == s.front;
  s.order.erase(s.order.begin() + static_cast<std::ptrdiff_t>(p));
  if (!front) return s;
  if (s.order.empty()) s.order = {"Untitled"};
  s.front = s.order[std::min(p, s.order.size() - 1)];
  return s;
}
Strip after_move(Strip s, std::size_t from, std::size_t to) {
  if (from >= s.order.size() || to >= s.order.size()) return s;
  std::string moved = s.order[from];
  s.order.erase(s.order.begin() + static_cast<std::ptrdiff_t>(from));
  s.order.insert(s.order.begin() + static_cast<std::ptrdiff_t>(to), moved);
  return s;
}

// Every operation over every length up to four tabs, every front position and every
// position, including one past the last tab: the documents must end where the plain
// list says, the front index must name the front document, and nothing may be lost.
TEST_F(Tabs, PositionSwitchRemoveAndMoveFollowThePlainList) {
  for (std::size_t count = 0; count <= 3; ++count) {
    for (std::size_t fi = 0; fi <= count; ++fi) {
      for (std::size_t p = 0; p <= count + 1; ++p) {
        SCOPED_TRACE(::testing::Message() << count << " others, front at " << fi << ", position " << p);
        arrange(count, fi);
        const Strip before = strip();

        // The position rule itself.
        const Doc* at = app.doc_at(p);
        if (p > count) {
          EXPECT_EQ(at, nullptr);
        } else {
          ASSERT_NE(at, nullptr);
          EXPECT_EQ(at->design.name, std::string(1, static_cast<char>('A' + p)));
          EXPECT_EQ(at == &app.front, p == fi);
        }

        arrange(count, fi);
        switch_tab(app, p, host);
        EXPECT_EQ(strip(), after_switch(before, p)) << "switch";
        EXPECT_EQ(app.doc_at(app.front_index), &app.front);

        arrange(count, fi);
        app.remove_tab(p, host);
        EXPECT_EQ(strip(), after_remove(before, p)) << "remove";
        EXPECT_EQ(app.doc_at(app.front_index), &app.front);

        for (std::size_t to = 0; to <= count + 1; ++to) {
          SCOPED_TRACE(::testing::Message() << "to " << to);
          arrange(count, fi);
          move_tab(app, p, to);
          EXPECT_EQ(strip(), after_move(before, p, to)) << "move";
          EXPECT_EQ(app.doc_at(app.front_index), &app.front);
        }
      }
    }
  }
}

// The free rules on the cases people meet, written out.
TEST(TabRules, TheNamedCases) {
  // A, B(front), C: switching to C takes others[1] and puts B back at 1.
  EXPECT_EQ(tabs::switch_plan(2, 2, 1), (tabs::Switch{1, 1, 2}));
  // ... and back to A takes others[0] and puts the front back at 0.
  EXPECT_EQ(tabs::switch_plan(0, 2, 1), (tabs::Switch{0, 0, 0}));
  EXPECT_EQ(tabs::switch_plan(1, 2, 1), std::nullopt);
  EXPECT_EQ(tabs::switch_plan(3, 2, 1), std::nullopt);
  // Removing the front of A, B(front), C: C comes forward at the same index.
  EXPECT_EQ(tabs::remove_plan(1, 2, 1), (tabs::Remove{true, 1, 1}));
  // Removing the front of A, B, C(front): B comes forward, one place to the left.
  EXPECT_EQ(tabs::remove_plan(2, 2, 2), (tabs::Remove{true, 1, 1}));
  // Removing the only tab: a blank document takes its place.
  EXPECT_EQ(tabs::remove_plan(0, 0, 0), (tabs::Remove{true, std::nullopt, 0}));
  // Removing a tab left of the front keeps the front and lowers its index.
  EXPECT_EQ(tabs::remove_plan(0, 2, 1), (tabs::Remove{false, 0, 0}));
  // A, F(front), B, C: moving tab 3 to 0 gives C, A, F, B with F at 2.
  EXPECT_EQ(tabs::move_plan(3, 0, 3, 1), (tabs::Move{false, 2, 0, 2}));
  // Moving the front tab changes only the front index.
  EXPECT_EQ(tabs::move_plan(1, 3, 3, 1), (tabs::Move{true, 0, 0, 3}));
  EXPECT_EQ(tabs::move_plan(4, 0, 3, 1), std::nullopt);
}

TEST_F(Tabs, SwitchingLeavesTheFrontDocumentSettled) {
  arrange(2, 1);
  app.front.history.changed = true;
  app.front.design = design_with("B", 2);
  app.front.draft.points.push_back({1.0, 1.0});
  app.front.drag = Drag{Drag::Marquee{}};
  app.front.sewout.playing = true;
  app.canvas_hint = "Click to place";
  host.focus = 42;

  // Nothing happens, not even a commit, for the front position or one past the end.
  switch_tab(app, 1, host);
  switch_tab(app, 3, host);
  EXPECT_TRUE(app.front.history.changed);
  EXPECT_EQ(host.focus_cleared, 0);

  const std::uint64_t b = app.front.id;
  switch_tab(app, 2, host);
  const Doc* left = app.doc_at(1);
  ASSERT_EQ(left->id, b);
  EXPECT_FALSE(left->history.changed);
  EXPECT_EQ(left->history.undo_depth(), 1u);
  EXPECT_TRUE(left->draft.empty());
  EXPECT_FALSE(left->drag);
  EXPECT_FALSE(left->sewout.playing);
  EXPECT_FALSE(app.canvas_hint);
  EXPECT_EQ(host.focus_cleared, 1);
  EXPECT_FALSE(host.focus);
}

TEST_F(Tabs, PointsToolKeepsOneSelectedObjectOnTheNewFront) {
  arrange(1, 0);
  Doc* other = app.doc_at(1);
  other->design = design_with("B", 3);
  other->selection = {tavelo::ObjectId{2}, tavelo::ObjectId{1}};
  app.tool = Tool::Points;
  switch_tab(app, 1, host);
  EXPECT_EQ(app.front.selection, (std::vector<tavelo::ObjectId>{tavelo::ObjectId{2}}));
}

TEST_F(Tabs, IdsAreNeverReused) {
  EXPECT_EQ(app.front.id, 1u);
  new_design(app, host);
  new_design(app, host);
  EXPECT_EQ(app.front.id, 3u);
  EXPECT_EQ(app.front_index, 2u);  // a new design is the last tab, in front
  app.remove_tab(2, host);
  app.remove_tab(1, host);
  app.remove_tab(0, host);
  ASSERT_EQ(app.tab_count(), 1u);
  EXPECT_EQ(app.front.id, 4u);
  EXPECT_EQ(app.front.design.name, "Untitled");
  EXPECT_EQ(app.next_doc_id, 5u);
  // What the panels kept goes with each closed document, never with one still open
  // (opening the others and bringing them forward forgot nothing).
  EXPECT_EQ(host.documents_forgotten, (std::vector<std::uint64_t>{3, 2, 1}));
}

TEST_F(Tabs, UntitledNamesSkipTheFileNamesInUse) {
  struct Case {
    std::vector<std::string> open;  // file names of the open documents (by path)
    std::string expected;
  };
  const std::vector<Case> cases = {
      {{}, "Untitled 2"},  // the start-up document is itself Untitled.tavel
      {{"Untitled 2.tavel"}, "Untitled 3"},
      {{"untitled.tavel"}, "Untitled 2"},
  };
  for (const auto& c : cases) {
    arrange(0, 0);
    app.front.design.name = "Untitled";
    for (const auto& name : c.open) {
      Doc doc = app.blank_doc(design_with("x", 0));
      doc.path = scratch / name;
      app.others.push_back(std::move(doc));
    }
    EXPECT_EQ(untitled_name(app), c.expected);
  }
  // A lower-case untitled.tavel does not block "Untitled" once no document is named so.
  arrange(0, 0);
  app.front.path = scratch / "untitled.tavel";
  EXPECT_EQ(untitled_name(app), "Untitled");
  new_design(app, host);
  EXPECT_EQ(app.front.design.name, "Untitled");
  new_design(app, host);
  EXPECT_EQ(app.front.design.name, "Untitled 2");
}

TEST_F(Tabs, NamesOfADocument) {
  struct Case {
    std::optional<std::string> file;
    std::string file_name;
    std::string tab_name;
  };
  const std::vector<Case> cases = {
      {"rose.tavel", "rose.tavel", "rose"},
      {"rose.qdx", "rose.qdx", "rose.qdx"},
      {"ROSE.TAVEL", "ROSE.TAVEL", "ROSE.TAVEL"},
      {"rose.json", "rose.json", "rose.json"},
      {std::nullopt, "Untitled.tavel", "Untitled"},
  };
  for (const auto& c : cases) {
    Doc doc = Doc::blank(design_with("Untitled", 0), 9);
    if (c.file) doc.path = scratch / *c.file;
    EXPECT_EQ(doc.file_name(), c.file_name);
    EXPECT_EQ(doc.tab_name(), c.tab_name);
  }
  Doc bad = Doc::blank(design_with("x", 0), 9);
  bad.path = std::filesystem::path(std::string("b\xff") + ".tavel");
  EXPECT_EQ(bad.file_name(), "b\xEF\xBF\xBD.tavel");

  EXPECT_EQ(app.document_title(), "Untitled.tavel");
  app.front.edited = true;
  EXPECT_EQ(app.document_title(), "Untitled.tavel (edited)");
  EXPECT_EQ(Doc::blank(Design::make_default(), 7).recovery_tag("1234567890123000"), "1234567890123000-0007");
  EXPECT_EQ(Doc::blank(Design::make_default(), 12345).recovery_tag("s"), "s-12345");
}

TEST_F(Tabs, ALoadedDesignReusesAnUntouchedFrontTab) {
  const std::uint64_t first = app.front.id;
  app.show_in_tab(design_with("rose", 2), scratch / "rose.tavel", host);
  EXPECT_EQ(app.tab_count(), 1u);
  EXPECT_EQ(app.front.id, first);
  EXPECT_EQ(app.front.design.name, "rose");
  EXPECT_FALSE(app.front.edited);
  EXPECT_TRUE(app.front.replan);
  EXPECT_TRUE(app.front.fit_view);
  EXPECT_EQ(app.front.history.undo_depth(), 0u);

  app.show_in_tab(design_with("tulip", 1), scratch / "tulip.tavel", host);
  EXPECT_EQ(app.tab_count(), 2u);
  EXPECT_EQ(app.front_index, 1u);
  EXPECT_EQ(app.front.design.name, "tulip");
  EXPECT_EQ(app.doc_at(0)->design.name, "rose");
}

TEST_F(Tabs, UntouchedMeansNothingToLose) {
  EXPECT_TRUE(front_untouched(app));
  // Only a redo history: everything undone, nothing pending.
  app.front.design = design_with("Untitled", 1);
  app.front.history.changed = true;
  app.front.history.commit(app.front.design);
  app.front.history.undo(app.front.design);
  app.front.edited = false;
  EXPECT_EQ(app.front.history.redo_depth(), 1u);
  EXPECT_TRUE(front_untouched(app));

  const auto touched = [&](auto change) {
    arrange(0, 0);
    change(app.front);
    return !front_untouched(app);
  };
  EXPECT_TRUE(touched([&](Doc& d) { d.path = scratch / "a.tavel"; }));
  EXPECT_TRUE(touched([](Doc& d) { d.edited = true; }));
  EXPECT_TRUE(touched([](Doc& d) { d.design = design_with("A", 1); }));
  EXPECT_TRUE(touched([](Doc& d) { d.design.backdrop = tavelo::design::Backdrop{}; }));
  EXPECT_TRUE(touched([](Doc& d) { d.history.changed = true; }));
  EXPECT_TRUE(touched([](Doc& d) { d.job.emplace(); }));
}

TEST_F(Tabs, SettingADesignDropsWhatBelongedToTheOldOne) {
  app.front.selection = {tavelo::ObjectId{1}};
  app.front.draft.points.push_back({0.0, 0.0});
  app.front.new_color = tavelo::ThreadIndex{3};
  app.front.edited = true;
  app.front.replan = false;
  app.front.fit_view = false;
  app.front.artwork_texture = host.load_texture("art", {});
  set_design(app, design_with("new", 2), host);
  EXPECT_TRUE(app.front.selection.empty());
  EXPECT_TRUE(app.front.draft.empty());
  EXPECT_EQ(app.front.new_color, tavelo::ThreadIndex{0});
  EXPECT_FALSE(app.front.edited);
  EXPECT_TRUE(app.front.replan);
  EXPECT_TRUE(app.front.fit_view);
  EXPECT_FALSE(app.front.artwork_texture);
  EXPECT_TRUE(host.textures.empty());
  EXPECT_EQ(app.front.history.base().objects.size(), 2u);
}

TEST_F(Tabs, ClosingAsksOnlyForChangedWorkWithObjects) {
  arrange(2, 0);
  // Changed but empty: closed at once.
  app.doc_at(1)->edited = true;
  close_tab(app, 1, host);
  EXPECT_EQ(strip(), (Strip{{"A", "C"}, "A"}));
  EXPECT_EQ(app.sheet, SheetKind::None);

  // Changed with objects: brought to the front and asked about.
  Doc* c = app.doc_at(1);
  c->design = design_with("C", 1);
  c->edited = true;
  const std::uint64_t id = c->id;
  close_tab(app, 1, host);
  EXPECT_EQ(strip(), (Strip{{"A", "C"}, "C"}));
  EXPECT_EQ(app.sheet, SheetKind::ConfirmDiscard);
  ASSERT_TRUE(app.pending_close);
  ASSERT_TRUE(std::holds_alternative<Closing::CloseTab>(app.pending_close->what));
  EXPECT_EQ(std::get<Closing::CloseTab>(app.pending_close->what).doc, id);

  // Past the last tab: nothing.
  close_tab(app, 5, host);
  EXPECT_EQ(app.tab_count(), 2u);
}

TEST_F(Tabs, RemovingATabCancelsItsJobAndDeletesItsRecoveryCopy) {
  app.front.design = design_with("rose", 1);
  const std::string tag = app.front.recovery_tag(app.session_id);
  const tavelo::project::AppInfo info{"test", *app.data_dir, {}};
  ASSERT_TRUE(tavelo::project::write_recovery(info, tag, app.front.design, std::nullopt));
  const auto copy = tavelo::project::recovery_file(*app.data_dir, tag);
  ASSERT_TRUE(std::filesystem::exists(copy));
  app.front.job.emplace();
  const auto cancel = app.front.job->cancel;

  app.remove_tab(0, host);
  EXPECT_TRUE(cancel->load());
  EXPECT_FALSE(std::filesystem::exists(copy));
}

// A closed document's plan still on its worker is waited for, and its ending is told once,
// so that what it held is handed back; one done by the close is not waited for.
TEST_F(Tabs, APlanStillRunningWhenItsTabClosesIsToldWhenItEnds) {
  for (const bool done_at_close : {false, true}) {
    SCOPED_TRACE(done_at_close ? "done at the close" : "running at the close");
    app.closed_plans.clear();
    new_design(app, host);
    auto plan = std::make_shared<BackgroundPlan>();
    plan->done = done_at_close;
    app.front.background_plan = plan;
    app.remove_tab(app.front_index, host);
    EXPECT_TRUE(plan->cancel->load());
    EXPECT_FALSE(closed_work_ended(app)) << "nothing ended since the close";
    {
      const std::lock_guard hold(plan->lock);
      plan->done = true;
    }
    EXPECT_EQ(closed_work_ended(app), !done_at_close);
    EXPECT_FALSE(closed_work_ended(app)) << "told once";
    EXPECT_EQ(plan.use_count(), 1) << "the window holds nothing of it";
  }
}

TEST_F(Tabs, TheTabOfAFileIsFoundByItsCanonicalPath) {
  std::filesystem::create_directories(scratch / "designs");
  const auto file = scratch / "designs" / "rose.tavel";
  { std::ofstream(file) << "x"; }
  arrange(2, 0);
  app.doc_at(2)->path = file;
  EXPECT_EQ(tab_with_file(app, scratch / "designs" / ".." / "designs" / "rose.tavel"), 2u);
  EXPECT_EQ(tab_with_file(app, scratch / "designs" / "tulip.tavel"), std::nullopt);
  // A file that was deleted is still found by the path the document keeps.
  std::filesystem::remove(file);
  EXPECT_EQ(tab_with_file(app, file), 2u);
}

}  // namespace
