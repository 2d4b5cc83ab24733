/*
 * Runs copy, cut, paste and insert against an in-memory app and checks the design, the selection,
 * the toasts, the held clip and the text handed to the host. Tests select objects in the front
 * design, call copy_selected, which fills the clip that held_clip returns, and then call paste,
 * which adds new objects and leaves them selected. Pasted ids are therefore read back from the
 * selection. The clip also carries the paste counts, so the order of pastes and tab switches
 * decides where objects land. Table-driven cases mostly build a StateTest of their own so that no
 * clip or toast passes from one case to the next.
 */
#include "app/state/core/clipboard.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/state/core/app.hpp"
#include "ops/offsets.hpp"
#include "project/project.hpp"
#include "app/state/documents/tabs.hpp"
#include "app/state/state_support.hpp"

namespace {

using namespace state_test;
using tavelo::ObjectId;
using tavelo::ThreadIndex;
using tavelo::design::EmbObject;
using tavelo::design::Node;
using tavelo::design::Thread;

// The first node sits exactly at (x, y), so reading back the first edit point tells where an
// object was placed.
tavelo::design::Shape line_at(double x, double y) {
  return tavelo::design::Path{{Node::corner({x, y}), Node::corner({x + 10.0, y})}, false};
}

struct ClipboardTest : StateTest, ::testing::Test {
  // Looks up the front design on each call instead of keeping a reference, so it follows whichever
  // tab is in front.
  Design& design() { return app.front.design; }
  // The name is set afterwards through get, since Design::add takes only shape, style and thread.
  // The pointer is used at once and not kept, as a later add may move the objects.
  ObjectId add(std::string name, double y = 0.0, std::size_t thread = 0) {
    const ObjectId id = design().add(line_at(0.0, y), Style::Run, ThreadIndex{thread});
    design().get(id)->name = std::move(name);
    return id;
  }
  // Where the object's first node lies.
  tavelo::geom::Pt first_point(ObjectId id) {
    // EXPECT_NE and a default point instead of ASSERT_NE: gtest's ASSERT macros return without a
    // value, so they don't compile in a function that returns one.
    const EmbObject* o = design().get(id);
    EXPECT_NE(o, nullptr);
    return o == nullptr ? tavelo::geom::Pt{} : o->edit_points().front();
  }
  // Replaces the selection before copying. The order of ids doesn't matter to the clip, which
  // keeps design order.
  void copy(std::vector<ObjectId> ids, bool cut = false) {
    app.front.selection = std::move(ids);
    copy_selected(app, host, cut);
  }
  // An empty string stands for no toast, so a missing message fails the comparison instead of
  // calling back() on an empty list.
  std::string last_toast() const { return app.toasts.empty() ? std::string() : app.toasts.back().text; }
};

// The paste offset over a run of pastes: 5 mm more at each paste of a copy into its
// own design; the first paste into another design, or after a cut, lands in place.
TEST_F(ClipboardTest, PasteOffsetsFollowTheCountPerDocument) {
  struct Step {
    bool other_tab;  // paste into the second tab, else into the first
    double offset;   // mm from the original, in x and in y
  };
  struct Case {
    const char* name;
    bool cut;
    std::vector<Step> steps;
  };
  // The steps of a case run in order on one clip. In the copy case the first tab gets 5 and 10,
  // the second tab starts its own count at 0 and 5, and going back to the first gives 15, not 5.
  // After a cut the original place is free, so the first tab starts at 0 too.
  const Case cases[] = {
      {"copy", false, {{false, 5.0}, {false, 10.0}, {true, 0.0}, {true, 5.0}, {false, 15.0}}},
      {"cut", true, {{false, 0.0}, {false, 5.0}, {true, 0.0}, {true, 5.0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StateTest t;
    const ObjectId original = t.app.front.design.add(line_at(2.0, 3.0), Style::Run, ThreadIndex{0});
    t.app.front.design.add(line_at(0.0, 50.0), Style::Run, ThreadIndex{0});  // keeps the first tab in use
    // The id is noted before a second tab opens, to prove that position 0 brings the same document
    // back to the front.
    const std::uint64_t first_doc = t.app.front.id;
    new_design(t.app, t.host);
    switch_tab(t.app, 0, t.host);
    ASSERT_EQ(t.app.front.id, first_doc);
    t.app.front.selection = {original};
    copy_selected(t.app, t.host, c.cut);
    for (const Step& s : c.steps) {
      const std::size_t position = s.other_tab ? 1 : 0;
      switch_tab(t.app, position, t.host);
      paste(t.app);
      ASSERT_EQ(t.app.front.selection.size(), 1u);
      const ObjectId pasted = t.app.front.selection.front();
      // Ids are compared only within the first tab. Each design counts its own ids, so a paste
      // into the second may rightly get the same number. After a cut the old id must not be used
      // again either.
      if (!s.other_tab) {
        EXPECT_NE(pasted, original);
      }
      const auto p = t.app.front.design.get(pasted)->edit_points().front();
      // For the last step of the copy case this expects x = 2 + 15 = 17 and y = 3 + 15 = 18:
      // offsets count from the original, not from the previous paste.
      EXPECT_DOUBLE_EQ(p.x, 2.0 + s.offset);
      EXPECT_DOUBLE_EQ(p.y, 3.0 + s.offset);
    }
  }
}

TEST_F(ClipboardTest, CopyDescribesTheFirstThreeNamesOnTheSystemClipboard) {
  struct Case {
    std::vector<std::string> names;
    std::string text;
    std::string toast;
  };
  // Up to three names are listed in full; beyond that the rest is a number, so six names give 6 -
  // 3 = "3 more". The toast counts all the objects and has a singular form for one.
  const Case cases[] = {
      {{"A"}, "Tavelo objects: A", "Copied 1 object"},
      {{"A", "B", "C"}, "Tavelo objects: A, B, C", "Copied 3 objects"},
      {{"A", "B", "C", "D"}, "Tavelo objects: A, B, C and 1 more", "Copied 4 objects"},
      {{"A", "B", "C", "D", "E", "F"}, "Tavelo objects: A, B, C and 3 more", "Copied 6 objects"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    StateTest t;
    std::vector<ObjectId> ids;
    for (const std::string& n : c.names) {
      ids.push_back(t.app.front.design.add(line_at(0.0, 0.0), Style::Run, ThreadIndex{0}));
      t.app.front.design.get(ids.back())->name = n;
    }
    // Selection order is not design order: the clip keeps design order.
    std::ranges::reverse(ids);
    t.app.front.selection = ids;
    copy_selected(t.app, t.host, false);
    // Comparing the whole list also checks that the text was handed over exactly once.
    EXPECT_EQ(t.host.copied, std::vector<std::string>{c.text});
    ASSERT_TRUE(held_clip(t.app));
    EXPECT_EQ(held_clip(t.app)->text, c.text);
    // The selection was reversed, so with several names "A" comes first here only if the clip
    // follows the design's order.
    EXPECT_EQ(held_clip(t.app)->objects.front().name, "A");
    ASSERT_EQ(t.app.toasts.size(), 1u);
    EXPECT_EQ(t.app.toasts.front().text, c.toast);
    EXPECT_FALSE(t.app.toasts.front().error);
    EXPECT_FALSE(t.app.front.edited);  // a copy leaves the design as it was
  }
}

TEST_F(ClipboardTest, NothingSelectedOrNoClipDoesNothing) {
  const ObjectId a = add("A");
  // With an empty selection neither copy nor cut may create a clip, so the paste that follows has
  // nothing to work with.
  copy_selected(app, host, false);
  copy_selected(app, host, true);
  paste(app);
  // A selection of objects that are gone copies nothing either.
  app.front.selection = {ObjectId{999}};
  // A cut is the stricter check: a stale id must neither remove an object nor replace the clip,
  // announce anything or mark the design as edited.
  copy_selected(app, host, true);
  EXPECT_FALSE(held_clip(app));
  EXPECT_TRUE(host.copied.empty());
  EXPECT_TRUE(app.toasts.empty());
  EXPECT_EQ(design().objects.size(), 1u);
  EXPECT_NE(design().get(a), nullptr);
  EXPECT_FALSE(app.front.edited);
}

TEST_F(ClipboardTest, CutRemovesTheObjectsAndTidiesTheirRecords) {
  const ObjectId a = add("A");
  const ObjectId b = add("B", 3.0);
  const ObjectId c = add("C", 6.0);
  // Pushing straight into the list bypasses the id counter, so the next line moves it on by hand;
  // otherwise the next object added would share the group's id.
  design().stage_groups.push_back({design().next_id, {a, b, c}});
  design().next_id = ObjectId{design().next_id.value + 1};
  copy({a, b}, true);
  EXPECT_TRUE(app.front.selection.empty());
  ASSERT_EQ(design().objects.size(), 1u);
  EXPECT_EQ(design().objects.front().id, c);
  // A stage group of one member is no group: tidying drops it.
  EXPECT_TRUE(design().stage_groups.empty());
  // Unlike a copy, a cut changes the design, so it has to ask for an undo snapshot, mark the
  // document as edited and have it planned again.
  EXPECT_TRUE(app.front.history.changed && app.front.edited && app.front.replan);
  EXPECT_EQ(last_toast(), "Cut 2 objects");
  ASSERT_TRUE(held_clip(app));
  EXPECT_TRUE(held_clip(app)->cut);
  // The clip holds objects of its own, which outlive their removal from the design.
  EXPECT_EQ(held_clip(app)->objects.size(), 2u);
  EXPECT_TRUE(held_clip(app)->groups.empty());  // not every member was cut
  EXPECT_EQ(host.copied, std::vector<std::string>{"Tavelo objects: A, B"});
}

// Threads the pasted objects use are found in the target by name, colour, code and
// brand (not needle) or added; indices the clip does not hold fall back to thread 0.
TEST_F(ClipboardTest, PasteMapsThreadsOntoTheTargetsOwn) {
  const std::vector<Thread> five = {
      {"Black", {0, 0, 0}, "1", "M", 0},     {"Red", {200, 0, 0}, "2", "M", 0}, {"Teal", {0, 128, 128}, "3", "M", 0},
      {"Sand", {200, 180, 120}, "4", "M", 0}, {"Plum", {90, 20, 90}, "5", "M", 0},
  };
  // Both values index the clip's five threads, not the target's; a blend is optional.
  struct Use {
    std::size_t color;
    std::optional<std::size_t> blend;
  };
  struct Case {
    const char* name;
    std::vector<Thread> target;
    std::vector<Use> objects;
    std::vector<std::size_t> colors;                // after pasting
    std::vector<std::optional<std::size_t>> blends;  // after pasting
    std::size_t threads_after;
    std::string toast;
  };
  // Two variants of Teal: one differs only in its needle and must count as the same thread, the
  // other differs in its code and must not.
  Thread teal_other_needle = five[2];
  teal_other_needle.needle = 7;
  Thread teal_other_code = five[2];
  teal_other_code.code = "33";
  // In "colour and blend both mapped" the target holds only Plum, at 0. Sand (3) is added at 1,
  // the blend Plum (4) is found at 0, and Red (1) is added at 2, which makes 3 threads. In the
  // last case colour 9 is past the clip's five and becomes 0, while the blends 7 and 12 are
  // dropped rather than mapped to thread 0.
  const Case cases[] = {
      {"an equal thread is reused", {five[0], teal_other_needle}, {{2, std::nullopt}}, {1}, {std::nullopt}, 2,
       "Pasted 1 object"},
      {"a missing thread is added once", {five[0]}, {{2, std::nullopt}, {2, std::nullopt}}, {1, 1},
       {std::nullopt, std::nullopt}, 2, "Pasted 2 objects, adding its thread"},
      {"a different code is another thread", {teal_other_code}, {{2, std::nullopt}}, {1}, {std::nullopt}, 2,
       "Pasted 1 object, adding its thread"},
      {"colour and blend both mapped", {five[4]}, {{3, 4}, {1, std::nullopt}}, {1, 2}, {0, std::nullopt}, 3,
       "Pasted 2 objects, adding 2 threads"},
      {"indices past the clip's threads", {five[0], five[1]}, {{9, 7}, {1, 12}}, {0, 1},
       {std::nullopt, std::nullopt}, 2, "Pasted 2 objects"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StateTest t;
    // The clip is filled in by hand instead of by a copy, so that it can hold indices past its own
    // threads.
    tabs::Clip clip;
    clip.threads = five;
    for (std::size_t i = 0; i < c.objects.size(); ++i) {
      EmbObject o;
      o.id = ObjectId{100 + i};
      o.name = "O";
      o.shape = line_at(0.0, 0.0);
      o.color = ThreadIndex{c.objects[i].color};
      if (c.objects[i].blend) o.params.blend = ThreadIndex{*c.objects[i].blend};
      clip.objects.push_back(std::move(o));
    }
    t.app.front.design.threads = c.target;
    held_clip(t.app) = clip;
    paste(t.app);
    const auto& d = t.app.front.design;
    ASSERT_EQ(d.objects.size(), c.objects.size());
    for (std::size_t i = 0; i < d.objects.size(); ++i) {
      EXPECT_EQ(d.objects[i].color.value, c.colors[i]) << i;
      EXPECT_EQ(d.objects[i].params.blend ? std::optional<std::size_t>(d.objects[i].params.blend->value) : std::nullopt,
                c.blends[i])
          << i;
    }
    EXPECT_EQ(d.threads.size(), c.threads_after);
    // An added thread is the clip's, needle and all.
    for (std::size_t i = c.target.size(); i < d.threads.size(); ++i) {
      EXPECT_NE(std::ranges::find(five, d.threads[i]), five.end());
    }
    EXPECT_EQ(t.app.toasts.back().text, c.toast);
  }
}

TEST_F(ClipboardTest, OffsetLinksFollowOnlySourcesThatCameAlong) {
  const ObjectId source = add("Source");
  const ObjectId other = add("Other", 20.0);
  const auto linked_to = [&](ObjectId from, double y) {
    const ObjectId id = add("Offset", y);
    design().get(id)->link = tavelo::design::OffsetLink{from, 1.5};
    // 42 is just a marker: a pasted link must get a freshly computed key, and an unlinked object
    // none.
    design().get(id)->link_key = 42;
    return id;
  };
  const ObjectId with_source = linked_to(source, 5.0);
  const ObjectId lone_a = linked_to(other, 10.0);
  const ObjectId lone_b = linked_to(other, 15.0);

  struct Case {
    std::vector<ObjectId> copied;
    std::string toast;
  };
  // The copied ids are listed in design order, so pasted[i] is the copy of copied[i]. Where the
  // source comes along it is first, hence pasted[0] below.
  const Case cases[] = {
      {{source, with_source}, "Pasted 2 objects"},
      {{lone_a}, "Pasted 1 object. The pasted offset isn't linked any more: its source wasn't copied"},
      {{source, with_source, lone_a, lone_b},
       "Pasted 4 objects. 2 pasted offsets aren't linked any more: their sources weren't copied"},
  };
  for (const Case& c : cases) {
    // The cases share one design, and `other` stays in it throughout. A lone offset still loses
    // its link: a copy is not tied back to the original source, even in the same design.
    SCOPED_TRACE(c.toast);
    copy(c.copied);
    paste(app);
    EXPECT_EQ(last_toast(), c.toast);
    const std::vector<ObjectId> pasted = app.front.selection;
    ASSERT_EQ(pasted.size(), c.copied.size());
    for (std::size_t i = 0; i < pasted.size(); ++i) {
      const EmbObject& o = *design().get(pasted[i]);
      const bool source_along = c.copied[i] == with_source;
      if (source_along) {
        ASSERT_TRUE(o.link);
        EXPECT_EQ(o.link->source, pasted[0]);
        const EmbObject& new_source = *design().get(pasted[0]);
        // The key depends on the new source, the link and the pasted shape, so it is worked out
        // here from the pasted objects.
        EXPECT_EQ(o.link_key, tavelo::ops::link_key(new_source, *o.link, o.shape));
      } else if (c.copied[i] != source) {
        EXPECT_FALSE(o.link);
        EXPECT_FALSE(o.link_key);
      }
    }
  }
}

// Arrays and stage groups come along only whole; groups, arrays and stage groups get
// fresh ids from the one counter, so nothing collides with what the design holds.
TEST_F(ClipboardTest, PasteRenumbersObjectsGroupsArraysAndStageGroups) {
  const ObjectId a = add("A");
  const ObjectId b = add("B", 3.0);
  const ObjectId c = add("C", 6.0);
  const ObjectId d = add("D", 9.0);
  design().get(a)->group = 7;
  design().get(b)->group = 7;
  design().get(c)->group = 8;
  // Ids are handed out by hand from the counter: n for the whole array, n + 1 for the partial one,
  // n + 2 for the stage group, and the counter then goes to n + 3.
  const ObjectId whole_array = design().next_id;
  design().arrays.push_back({whole_array, {a, b}, {}, {{0, 0}, {150, 0}}, {}, {}});
  const ObjectId partial_array{whole_array.value + 1};
  design().arrays.push_back({partial_array, {c, d}, {}, {{0, 0}, {0, 150}}, {}, {}});
  const ObjectId stage{whole_array.value + 2};
  design().stage_groups.push_back({stage, {a, c}});
  design().next_id = ObjectId{whole_array.value + 3};

  // Leaving out D makes the array {c, d} partial, while the array {a, b} and the stage group {a,
  // c} are complete.
  copy({a, b, c});
  ASSERT_TRUE(held_clip(app));
  EXPECT_EQ(held_clip(app)->arrays.size(), 1u);
  EXPECT_EQ(held_clip(app)->groups.size(), 1u);
  paste(app);
  const std::vector<ObjectId> pasted = app.front.selection;
  ASSERT_EQ(pasted.size(), 3u);
  EXPECT_TRUE(app.front.reveal_selection);

  std::set<std::uint64_t> ids;
  // insert reports false for a value already in the set, so one set shared by all kinds of record
  // catches clashes between kinds as well as within one.
  for (const EmbObject& o : design().objects) EXPECT_TRUE(ids.insert(o.id.value).second);
  for (const auto& r : design().arrays) EXPECT_TRUE(ids.insert(r.id.value).second);
  for (const auto& g : design().stage_groups) EXPECT_TRUE(ids.insert(g.id.value).second);
  const auto group_of = [&](ObjectId id) { return design().get(id)->group; };
  ASSERT_TRUE(group_of(pasted[0]) && group_of(pasted[2]));
  EXPECT_EQ(group_of(pasted[0]), group_of(pasted[1]));
  EXPECT_NE(group_of(pasted[0]), group_of(pasted[2]));
  EXPECT_NE(*group_of(pasted[0]), 7u);
  // Group numbers go into the same set, since they too come from the shared counter. A and B must
  // still share one, and C must have another.
  EXPECT_TRUE(ids.insert(*group_of(pasted[0])).second);
  EXPECT_TRUE(ids.insert(*group_of(pasted[2])).second);
  // The set is sorted, so its last entry is the highest id in use. The counter must stay above it,
  // or the next object added would collide.
  EXPECT_LT(*ids.rbegin(), design().next_id.value);

  // Two arrays from the set-up plus the whole one pasted; the partial array must not add a fourth.
  ASSERT_EQ(design().arrays.size(), 3u);
  EXPECT_EQ(design().arrays.back().members, (std::vector<ObjectId>{pasted[0], pasted[1]}));
  EXPECT_EQ(design().arrays.back().offsets, design().arrays.front().offsets);
  ASSERT_EQ(design().stage_groups.size(), 2u);
  EXPECT_EQ(design().stage_groups.back().members, (std::vector<ObjectId>{pasted[0], pasted[2]}));
}

TEST_F(ClipboardTest, PasteIsOneUndoStepOfItsOwn) {
  const ObjectId a = add("A");
  app.mark_changed();
  // Stores the state named "A", which the second undo returns to.
  app.front.history.commit(design());
  copy({a});
  design().get(a)->name = "Renamed";  // an edit still waiting for its snapshot
  app.mark_changed();
  paste(app);
  // Paste has already committed its own snapshot, and before it the waiting rename. If it had not
  // stored the rename first, a single undo would take back both.
  EXPECT_FALSE(app.front.history.changed);
  EXPECT_EQ(design().objects.size(), 2u);
  app.undo();
  ASSERT_EQ(design().objects.size(), 1u);
  EXPECT_EQ(design().objects.front().name, "Renamed");
  app.undo();
  EXPECT_EQ(design().objects.front().name, "A");
}

TEST_F(ClipboardTest, InsertDesignPastesTheFileInPlaceAndKeepsTheClip) {
  Design rose = Design::make_default();
  // The list is built before it is assigned, so rose.threads[0] here is still the default design's
  // first thread, not Rose. The target has that thread already, which is why three threads in use
  // lead to only two being added.
  rose.threads = {Thread::make("Rose", {220, 40, 90}), Thread::make("Leaf", {40, 140, 60}), rose.threads[0]};
  for (std::size_t i = 0; i < 3; ++i) {
    rose.add(line_at(4.0, 2.0 * static_cast<double>(i)), Style::Run, ThreadIndex{i == 2 ? 2 : i});
  }
  const auto file = scratch / "rose.tavel";
  ASSERT_TRUE(tavelo::project::save(rose, file, "0.0.0"));
  Design empty = Design::make_default();
  const auto empty_file = scratch / "empty.tavel";
  ASSERT_TRUE(tavelo::project::save(empty, empty_file, "0.0.0"));

  const ObjectId a = add("A");
  copy({a});
  // A copy by value, so the comparisons below are against the clip as it was before the insert.
  const tabs::Clip before = *held_clip(app);
  insert_design(app, file);
  EXPECT_EQ(last_toast(), "Inserted 3 objects, adding 2 threads from rose.tavel, where they were on its hoop (3 in all)");
  EXPECT_FALSE(app.toasts.back().error);
  ASSERT_EQ(design().objects.size(), 4u);
  for (std::size_t i = 0; i < 3; ++i) {
    // Object 0 is A, which was there before, so the inserted ones start at index 1.
    const auto p = design().objects[i + 1].edit_points().front();
    EXPECT_DOUBLE_EQ(p.x, 4.0);
    EXPECT_DOUBLE_EQ(p.y, 2.0 * static_cast<double>(i));
  }
  ASSERT_TRUE(held_clip(app));
  EXPECT_EQ(held_clip(app)->text, before.text);
  EXPECT_EQ(held_clip(app)->objects, before.objects);
  // The insert must not count as a paste of the clip; otherwise the next paste would land further
  // on than 5 mm.
  EXPECT_TRUE(held_clip(app)->pastes.empty());

  // The same clip still pastes what was copied, 5 mm on.
  paste(app);
  EXPECT_DOUBLE_EQ(first_point(app.front.selection.front()).x, 5.0);

  struct Failure {
    std::filesystem::path path;
    std::string start;
  };
  const Failure failures[] = {
      {scratch / "missing.tavel", "Couldn't insert " + (scratch / "missing.tavel").string() + ": "},
      {empty_file, empty_file.string() + " has nothing in it to insert"},
  };
  // Only the start of the message is compared, as the reason that follows it for the missing file
  // is not fixed here. Either failure must leave both the design and the clip untouched.
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.start);
    const std::size_t objects = design().objects.size();
    const auto clip_text = held_clip(app)->text;
    insert_design(app, f.path);
    EXPECT_TRUE(app.toasts.back().error);
    EXPECT_EQ(app.toasts.back().text.substr(0, f.start.size()), f.start);
    EXPECT_EQ(design().objects.size(), objects);
    EXPECT_EQ(held_clip(app)->text, clip_text);
  }
}

}  // namespace
