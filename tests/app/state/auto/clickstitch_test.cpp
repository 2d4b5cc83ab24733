// Click-to-stitch over artwork analysed by hand: the artwork key and the map's tick, when
// a click is live, the width refusals with their retry, and the objects a click makes in
// the worker and lands as one edit: the tool's settings, the threads, Alt and Shift.
#include "app/state/auto/clickstitch.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "app/state/auto/art_map.hpp"
#include "autodigitize/analyze/analyze.hpp"
#include "app/state/art_support.hpp"
#include "app/state/state_support.hpp"
#include "app/state/commands/key_dispatch.hpp"

namespace clickstitch_test {

using namespace state_test;
using namespace std::chrono_literals;
using tavelo::ObjectId;
using tavelo::ThreadIndex;
using tavelo::design::Area;
using tavelo::design::EmbObject;
using tavelo::design::Path;
using tavelo::geom::Pt;
using tavelo::image::RgbaImage;
namespace cs = tavelo::app::clickstitch;

// ---- the artwork key ----

TEST(ArtKeyPlacement, MillimetresBecomeWholeMicrometres) {
  // The int64 limits are the expected answers where millimetres times 1000 does not fit: 9.3e15 mm
  // would be 9.3e18 µm, past the largest int64 of about 9.22e18, so it saturates as 1e300 and
  // infinity do. NaN gives 0. Halves round away from zero: 10.0005 mm is 10000.5 µm and becomes
  // 10001, and its negative becomes -10001.
  constexpr auto most = std::numeric_limits<std::int64_t>::max();
  constexpr auto least = std::numeric_limits<std::int64_t>::min();
  const struct {
    double mm;
    std::int64_t um;
  } cases[] = {
      {10.0, 10000}, {10.0004, 10000}, {10.0005, 10001},  {-10.0005, -10001}, {-0.0004, 0},   {0.0015, 2},
      {1e300, most}, {-1e300, least},  {std::nan(""), 0}, {INFINITY, most},   {9.3e15, most}, {-9.3e15, least},
  };
  for (const auto& c : cases) EXPECT_EQ(cs::micrometres(c.mm), c.um) << c.mm;
}

TEST(ArtKeyPlacement, AnyByteOfThePixelsTheSizeOrThePlacementMakesANewKey) {
  const RgbaImage base{8, 4, std::vector<std::uint8_t>(8 * 4 * 4, 60)};
  const tavelo::design::Backdrop placed{"art.png", {10.0, -3.0}, 40.0, 0.55f, true};
  const cs::ArtKey key = cs::art_key(Artwork(base), placed);
  // Changes each of the 128 bytes in turn, since this key must depend on all of them. The separate
  // auto_::art_key samples only every 97th byte, so the two are not interchangeable.
  for (std::size_t i = 0; i < base.rgba.size(); ++i) {
    RgbaImage changed = base;
    changed.rgba[i] = 61;
    ASSERT_NE(cs::art_key(Artwork(changed), placed), key) << "byte " << i;
  }
  // 8 x 4 and 4 x 8 hold the same 128 bytes, so only the size can tell these two keys apart.
  RgbaImage turned = base;
  std::swap(turned.width, turned.height);
  EXPECT_NE(cs::art_key(Artwork(turned), placed), key);
  tavelo::design::Backdrop moved = placed;
  // 10.0004 mm is 10000.4 µm, which rounds to the same 10000 as the original centre; 10.0010 below
  // is 10001 and must differ.
  moved.center.x = 10.0004;
  EXPECT_EQ(cs::art_key(Artwork(base), moved), key) << "under a micrometre keeps the key";
  moved.center.x = 10.0010;
  EXPECT_NE(cs::art_key(Artwork(base), moved), key);
  // Starts again from the original placement, so that the width is the only difference: 40002 µm
  // against 40000.
  moved = placed;
  moved.width_mm = 40.002;
  EXPECT_NE(cs::art_key(Artwork(base), moved), key);
  // Opacity is how it is shown, not what it is.
  moved = placed;
  moved.opacity = 1.0f;
  EXPECT_EQ(cs::art_key(Artwork(base), moved), key);
}

// ---- a document with a map ----

class Clicks : public StateTest, public ::testing::Test {
 public:
  // A test may end with a worker still running, as the map test does. This body runs before the
  // base class and its app are destroyed, so the jobs stop while the app still exists.
  ~Clicks() override { app.stop_jobs(); }

  // Red 10 x 6 mm; Blue 6 x 6 mm round a 2 mm hole; Gold 12 x 2 mm; the rest White, the
  // background. 0.25 mm pixels.
  static std::vector<std::string> rows() {
    // 80 columns by 40 rows at 0.25 mm make artwork of 20 x 10 mm.
    std::vector<std::string> r(40, std::string(80, 'w'));
    // Takes pixels, not millimetres. The rectangle must fit inside the grid: replace always writes
    // w characters, so a rectangle running past the right edge would lengthen its rows.
    const auto fill = [&](std::size_t x0, std::size_t y0, std::size_t w, std::size_t h, char c) {
      for (std::size_t y = y0; y < y0 + h; ++y) r[y].replace(x0, w, w, c);
    };
    fill(2, 2, 40, 24, 'r');
    fill(50, 2, 24, 24, 'b');
    // The hole overwrites blue pixels, so it has to be painted after the blue square.
    fill(58, 10, 8, 8, 'w');
    fill(2, 32, 48, 8, 'y');
    return r;
  }
  // These points are in millimetres; dividing by 0.25 gives the pixel. Red is column 20, row 12,
  // and blue_hole is column 62, row 14, inside the white square at columns 58 to 65 and rows 10 to
  // 17. Changing rows() means checking all five points again.
  static constexpr Pt red{5.0, 3.0};
  static constexpr Pt blue{13.0, 1.5};
  static constexpr Pt blue_hole{15.5, 3.5};
  static constexpr Pt gold{5.0, 9.0};
  static constexpr Pt white{19.0, 9.5};

  // Some tests call this again inside a loop to get an empty document with a fresh map for each
  // case.
  void SetUp() override { map = give(art_test::hand_analysis(rows(), 0.25, {0, 0}, 'w')); }

  std::shared_ptr<const cs::ArtMap> give(tavelo::autodigitize::Analysis analysis) {
    // A new design drops the objects of earlier clicks. The tool, the toasts and the drawing
    // settings are not reset here, so a test that loops over cases resets those it depends on.
    app.front.design = tavelo::design::Design::make_default();
    auto given = art_test::give_map(app, std::move(analysis));
    app.click_stitch = true;
    return given;
  }
  // The analysis of the map in force with one part's width set.
  void set_width(Pt at, double width) {
    // The map is shared as const, so the analysis is copied, changed and given to the app as a new
    // map. This does not go through give(), so the design is not replaced by a default one.
    auto analysis = map->analysis;
    // The lookup is dereferenced without a check, so the point must lie on a part.
    analysis.regions[*map->region_at(at)].width = width;
    map = art_test::give_map(app, std::move(analysis));
  }

  // Frames until every click has been made, as the window's frames would.
  void settle() {
    // The deadline turns a worker that never answers into a failed test instead of a hang.
    const auto until = std::chrono::steady_clock::now() + 20s;
    // One click is in the making slot while later ones queue in waiting, so both must be empty
    // before the work is done.
    while (app.front.art().making || !app.front.art().waiting.empty()) {
      // A fatal assertion leaves only settle(), not the test that called it, so the caller's own
      // checks still run afterwards.
      ASSERT_LT(std::chrono::steady_clock::now(), until) << "a click was never made";
      std::this_thread::sleep_for(1ms);
      art_tick(app);
    }
  }
  // Mind the order of the flags: shift comes before alt, so an Alt-click is written false, true.
  // The call returns after the object has landed; tests that look at a click still in progress
  // call stitch_region_at themselves.
  void click(Pt at, Tool tool, bool shift = false, bool alt = false) {
    app.tool = tool;
    stitch_region_at(app, at, tool, shift, alt);
    settle();
  }
  const std::vector<EmbObject>& objects() const { return app.front.design.objects; }
  // A color is a position in the design's thread list, so it means something only together with
  // that design.
  const tavelo::design::Thread& thread_of(const EmbObject& o) const { return app.front.design.threads[o.color.value]; }
  std::size_t toast_count() const { return app.toasts.size(); }

  // Holds the map that SetUp or set_width gave last. A map that art_tick makes later does not
  // appear here; read app.art() for that.
  std::shared_ptr<const cs::ArtMap> map;
};

TEST_F(Clicks, ALiveClickNeedsEveryConditionAndACurrentMap) {
  struct Case {
    const char* what;
    void (*change)(App&);
  };
  // Each case breaks one condition on its own, starting from a state where a click is live.
  const Case cases[] = {
      {"switched off", [](App& a) { a.click_stitch = false; }},
      {"a tool that makes no parts", [](App& a) { a.tool = Tool::Select; }},
      {"a line being drawn", [](App& a) { a.push_draft(1, 1, false, std::nullopt); }},
      {"a fill's guide being drawn", [](App& a) { a.front.guide_for = ObjectId{7}; }},
      {"a satin drawn by two edges",
       [](App& a) {
         a.tool = Tool::Satin;
         a.satin_two_edges = true;
       }},
      {"a satin drawn by its outline",
       [](App& a) {
         a.tool = Tool::Satin;
         a.satin_outline = true;
       }},
      {"hidden artwork", [](App& a) { a.front.design.backdrop->visible = false; }},
      {"artwork moved since the map", [](App& a) { a.front.design.backdrop->center.x += 0.002; }},
      {"no decoded pixels", [](App& a) { a.front.artwork.reset(); }},
      {"no map yet", [](App& a) { a.front.art().current.reset(); }},
  };
  // All three stitch-making tools must be live with their special modes off, or the refusals below
  // would prove nothing.
  for (const Tool tool : {Tool::Run, Tool::Satin, Tool::Fill}) {
    app.tool = tool;
    EXPECT_TRUE(click_stitch_live(app)) << static_cast<int>(tool);
  }
  for (const Case& c : cases) {
    // SetUp brings back the design, the artwork and the map that a case may have removed; the
    // lines after it undo the changes to tool, satin modes, draft and guide. A new case that
    // touches another field needs its own reset here.
    SetUp();
    app.tool = Tool::Fill;
    app.satin_two_edges = app.satin_outline = false;
    app.front.draft.clear();
    app.front.guide_for.reset();
    // Checked before the change, so that the later false can only come from the change.
    ASSERT_TRUE(click_stitch_live(app)) << c.what;
    // No art_tick runs between the change and the check. Moving the backdrop by 0.002 mm therefore
    // leaves the old map in place, and the click must still count as not live, because the
    // placement no longer matches that map.
    c.change(app);
    EXPECT_FALSE(click_stitch_live(app)) << c.what;
  }
}

TEST_F(Clicks, TheMapFollowsTheArtworkAndItsPlacement) {
  art_tick(app);
  EXPECT_EQ(app.art(), map) << "the map's own key: nothing to do";
  EXPECT_TRUE(app.front.art().job.idle());

  // Under a micrometre keeps the map; a whole one starts a job, and there is no map
  // until it finishes.
  app.front.design.backdrop->center.x += 0.0004;
  art_tick(app);
  EXPECT_EQ(app.art(), map);
  EXPECT_TRUE(app.front.art().job.idle());
  // Together with the 0.0004 above, the shift is now 0.001 mm, one whole micrometre, so the key
  // changes.
  app.front.design.backdrop->center.x += 0.0006;
  art_tick(app);
  EXPECT_EQ(app.art(), nullptr);
  EXPECT_EQ(app.front.art().current, nullptr) << "the stale map is dropped at once";
  EXPECT_FALSE(app.front.art().job.idle());

  // Hidden: none at once, and no key; shown again, a new job.
  app.front.design.backdrop->visible = false;
  art_tick(app);
  EXPECT_EQ(app.art(), nullptr);
  // Dropping the key is what makes showing the artwork again start a new job, even though its
  // placement has not changed since it was hidden.
  EXPECT_FALSE(app.front.art().key.has_value());
  app.front.design.backdrop->visible = true;
  art_tick(app);
  ASSERT_TRUE(app.front.art().key.has_value());
  EXPECT_EQ(*app.front.art().key, cs::art_key(*app.front.artwork, *app.front.design.backdrop));
  EXPECT_FALSE(app.front.art().job.idle());
}

// A click lands on the artwork as the canvas draws it, the whole image at the backdrop's
// width, even when only part of that width is sewn and the finished width is less.
TEST_F(Clicks, TheMapLaysTheWholeImageAtTheBackdropsWidthNotTheFinishedOne) {
  auto& backdrop = *app.front.design.backdrop;
  // Only the share sewn changes here, and it is no part of the key, so the tick keeps the very
  // same map.
  backdrop.sewn_share = 0.25;
  art_tick(app);
  EXPECT_EQ(app.art(), map) << "the share sewn does not move the image";
  // 8 mm more width changes the key, so the old map goes and a worker makes another. The loop
  // waits for a map; settle() would return at once, since no click is pending.
  backdrop.width_mm += 8.0;
  const auto until = std::chrono::steady_clock::now() + 20s;
  while (app.art() == nullptr) {
    ASSERT_LT(std::chrono::steady_clock::now(), until) << "the map was never made";
    std::this_thread::sleep_for(1ms);
    art_tick(app);
  }
  const auto& made = *app.art();
  EXPECT_EQ(made.opts.width_mm, backdrop.width_mm);
  EXPECT_NEAR(tavelo::autodigitize::artwork_width_mm(made.analysis), backdrop.width_mm, 1e-9);
  // Label columns times millimetres per pixel give the width of the whole image. The origin is its
  // left edge, so adding half of that width must land on the backdrop's centre.
  const double across = static_cast<double>(made.analysis.labels.width) * made.analysis.mm_per_px;
  EXPECT_NEAR(made.analysis.origin.x + across / 2.0, backdrop.center.x, 1e-9);
}

TEST_F(Clicks, AClickOnNoPartOrTheBackgroundDoesNothing) {
  // Covers the background, the white inside blue's ring, points off the artwork on either side,
  // and a NaN coordinate. All end silently, without even a toast.
  for (const Pt at : {white, blue_hole, Pt{-5, -5}, Pt{500, 5}, Pt{std::nan(""), 1.0}}) {
    click(at, Tool::Fill);
    EXPECT_TRUE(objects().empty()) << at.x << ", " << at.y;
    EXPECT_EQ(toast_count(), 0u);
    EXPECT_FALSE(app.front.art().making.has_value());
  }
}

TEST_F(Clicks, WidthChecksRefuseWithARetryInTheOtherTool) {
  struct Case {
    Tool tool;
    double width;
    tavelo::production::Units units;
    std::string refusal;  // empty: accepted
  };
  using tavelo::production::Units;
  // Both limits are inclusive: 7.0 mm passes as a satin and 1.0 mm as a fill. The message rounds,
  // so 7.01 is refused as "7.0 mm" and 0.99 as "1.0 mm". In inches, 12.7 / 25.4 is 0.50 and 0.5 /
  // 25.4 shows as 0.02. A NaN width is accepted by both tools, and a run has no width limit.
  const Case cases[] = {
      {Tool::Satin, 7.0, Units::Millimetres, ""},
      {Tool::Satin, 7.01, Units::Millimetres, "Too wide for a satin (7.0 mm at its widest)"},
      {Tool::Satin, 12.7, Units::Inches, "Too wide for a satin (0.50 in at its widest)"},
      {Tool::Satin, std::nan(""), Units::Millimetres, ""},
      {Tool::Fill, 1.0, Units::Millimetres, ""},
      {Tool::Fill, 0.99, Units::Millimetres, "Too narrow for a fill (1.0 mm at its widest)"},
      {Tool::Fill, 0.5, Units::Inches, "Too narrow for a fill (0.02 in at its widest)"},
      {Tool::Fill, std::nan(""), Units::Millimetres, ""},
      {Tool::Run, 400.0, Units::Millimetres, ""},
  };
  for (const Case& c : cases) {
    SetUp();
    app.toasts.clear();
    app.library.units = c.units;
    // Must follow SetUp, which would put the part's own width back.
    set_width(red, c.width);
    app.tool = c.tool;
    // Calls stitch_region_at instead of click(), because the making slot has to be seen before
    // settle() empties it.
    stitch_region_at(app, red, c.tool, false, false);
    if (c.refusal.empty()) {
      EXPECT_TRUE(app.front.art().making.has_value()) << c.width;
      // Lets the accepted click land before the next case replaces the design.
      settle();
      continue;
    }
    EXPECT_FALSE(app.front.art().making.has_value()) << c.refusal;
    ASSERT_EQ(toast_count(), 1u) << c.refusal;
    const Toast& t = app.toasts.back();
    EXPECT_EQ(t.text, c.refusal);
    EXPECT_TRUE(t.error);
    ASSERT_TRUE(t.action.has_value());
    const bool to_fill = c.tool == Tool::Satin;
    EXPECT_EQ(t.action->first, to_fill ? "Make it a fill?" : "Make it a satin?");
    // The retry carries the same point with the other tool, so pressing it repeats the click on
    // the same part.
    EXPECT_EQ(t.action->second, (ToastAction{ToastAction::StitchRegion{to_fill ? Tool::Fill : Tool::Satin, red}}));
    EXPECT_TRUE(objects().empty());
  }
}

TEST_F(Clicks, AFillTakesTheBarsSettingsButKeepsItsOwnDirection) {
  app.fill_style = tavelo::design::Style::Tatami;
  app.tool = Tool::Fill;
  // Style and tool are set before the sync, spacing and angle after it, so the two numbers written
  // here are the ones in force when the click comes.
  app.sync_new_params();
  app.new_params.spacing = 0.55;
  app.new_params.angle = 3.0;
  click(red, Tool::Fill);
  ASSERT_EQ(objects().size(), 1u);
  // Good only until the next click: another object can make the vector reallocate and leave this
  // reference dangling.
  const EmbObject& fill = objects()[0];
  EXPECT_EQ(fill.style, tavelo::design::Style::Tatami);
  EXPECT_DOUBLE_EQ(fill.params.spacing, 0.55);
  EXPECT_NE(fill.params.angle, 3.0) << "the digitizer's angle for the part";
  EXPECT_EQ(app.front.selection, std::vector<ObjectId>{fill.id});
  EXPECT_EQ(app.last_made, std::vector<ObjectId>{fill.id});
  EXPECT_TRUE(app.front.history.changed);
  EXPECT_TRUE(app.front.edited);
  EXPECT_TRUE(app.front.replan);
  EXPECT_FALSE(app.front.hovered().has_value());
}

TEST_F(Clicks, IgnoringHolesDropsTheRingsInsideOthers) {
  click(blue, Tool::Fill);
  ASSERT_EQ(objects().size(), 1u);
  ASSERT_TRUE(std::holds_alternative<Area>(objects()[0].shape));
  EXPECT_EQ(std::get<Area>(objects()[0].shape).rings.size(), 2u) << "the ring and its hole";
  // The same part is clicked again and gives a second object; the setting applies to the new
  // click, and only the outer ring is left.
  app.ignore_holes = true;
  click(blue, Tool::Fill);
  ASSERT_EQ(objects().size(), 2u);
  EXPECT_EQ(std::get<Area>(objects()[1].shape).rings.size(), 1u);
}

TEST_F(Clicks, ARunRoundARingWithAHoleIsTwoClosedRuns) {
  // With this on, each ring becomes a run of its own: the outside of the blue square and the edge
  // of its hole.
  app.trace_outline = true;
  click(blue, Tool::Run);
  ASSERT_EQ(objects().size(), 2u);
  for (const EmbObject& o : objects()) {
    EXPECT_EQ(o.style, tavelo::design::Style::Run);
    const auto* path = std::get_if<Path>(&o.shape);
    ASSERT_NE(path, nullptr);
    EXPECT_TRUE(path->closed);
    EXPECT_GT(path->nodes.size(), 3u);
    EXPECT_EQ(thread_of(o).name, "Blue");
  }
  EXPECT_EQ(app.toasts.back().text, "Made 2 runs from the artwork");
  EXPECT_EQ(app.last_made.size(), 2u);
}

TEST_F(Clicks, AltSewsInTheLastThreadAndAPlainClickInThePartsOwn) {
  click(red, Tool::Fill);
  // Copied by value, since later clicks grow the object list.
  const ThreadIndex red_thread = objects()[0].color;
  click(blue, Tool::Fill, false, true);
  ASSERT_EQ(objects().size(), 2u);
  EXPECT_EQ(objects()[1].color, red_thread);
  click(gold, Tool::Fill);
  ASSERT_EQ(objects().size(), 3u);
  EXPECT_EQ(thread_of(objects()[2]).name, "Gold");
  EXPECT_NE(objects()[2].color, red_thread);
}

TEST_F(Clicks, AThreadIsFoundByColourCodeAndNameButNotBrand) {
  tavelo::design::Design d = tavelo::design::Design::make_default();
  d.threads = {tavelo::design::Thread{"Red", {220, 30, 40}, "1147", "Madeira", 0}};
  // The brand and the last field differ, yet the existing slot is returned.
  EXPECT_EQ(cs::thread_slot(d, tavelo::design::Thread{"Red", {220, 30, 40}, "1147", "Isacord", 3}), ThreadIndex{0});
  const struct {
    const char* what;
    tavelo::design::Thread thread;
  } others[] = {
      {"another colour", {"Red", {221, 30, 40}, "1147", "Madeira", 0}},
      {"another code", {"Red", {220, 30, 40}, "1148", "Madeira", 0}},
      {"another name", {"Scarlet", {220, 30, 40}, "1147", "Madeira", 0}},
  };
  for (const auto& o : others) {
    // A thread that is not found is appended to the design, so each case works on its own copy;
    // otherwise the second case would not get slot 1.
    tavelo::design::Design copy = d;
    EXPECT_EQ(cs::thread_slot(copy, o.thread), ThreadIndex{1}) << o.what;
    ASSERT_EQ(copy.threads.size(), 2u);
    EXPECT_EQ(copy.threads[1], o.thread) << o.what;
  }
}

TEST_F(Clicks, ShiftAddsAFillToTheLastFillAndGroupsAnythingElse) {
  click(red, Tool::Fill);
  const ObjectId first = objects()[0].id;
  const std::size_t rings = std::get<Area>(objects()[0].shape).rings.size();
  // Joining keeps the first fill's id and thread, so the gold part is sewn in red and last_thread
  // stays the red one.
  click(gold, Tool::Fill, true);
  ASSERT_EQ(objects().size(), 1u) << "the gold part joins the red fill";
  EXPECT_GT(std::get<Area>(objects()[0].shape).rings.size(), rings);
  EXPECT_EQ(app.toasts.back().text, "Added to the last fill");
  EXPECT_EQ(app.last_made, std::vector<ObjectId>{first});
  EXPECT_EQ(app.front.selection, std::vector<ObjectId>{first});
  EXPECT_EQ(app.last_thread, objects()[0].color);

  // After a satin, Shift makes a new object grouped with it.
  app.front.design.objects.clear();
  click(gold, Tool::Satin);
  ASSERT_FALSE(objects().empty());
  // Counted instead of assumed to be one, because a satin click may make several objects. Gold is
  // 2 mm wide, well inside the satin limit.
  const std::size_t satins = objects().size();
  click(red, Tool::Fill, true);
  ASSERT_EQ(objects().size(), satins + 1);
  ASSERT_TRUE(objects().back().group.has_value());
  for (const EmbObject& o : objects()) EXPECT_EQ(o.group, objects().back().group);
  EXPECT_EQ(app.last_made, std::vector<ObjectId>{objects().back().id});
}

TEST_F(Clicks, ClicksAreMadeOneAtATimeInTheOrderTheyCame) {
  app.tool = Tool::Fill;
  stitch_region_at(app, red, Tool::Fill, false, false);
  // The first click goes straight to the worker; this one and the next wait behind it. No art_tick
  // has run yet, so even a finished part has not landed.
  stitch_region_at(app, gold, Tool::Fill, true, false);
  stitch_region_at(app, blue, Tool::Fill, false, false);
  EXPECT_TRUE(app.front.art().making.has_value());
  EXPECT_EQ(app.front.art().waiting.size(), 2u);
  EXPECT_TRUE(objects().empty()) << "nothing lands before its frame";
  settle();
  // Gold was Shift-clicked after red: it joined it, which it can only do if red landed first.
  ASSERT_EQ(objects().size(), 2u);
  EXPECT_EQ(thread_of(objects()[0]).name, "Red");
  EXPECT_EQ(thread_of(objects()[1]).name, "Blue");
  EXPECT_LT(objects()[0].id.value, objects()[1].id.value);
}

TEST_F(Clicks, AnEditWhileAPartIsBuiltIsKeptAndThePartMadeAgain) {
  app.tool = Tool::Fill;
  stitch_region_at(app, red, Tool::Fill, false, false);
  // The person renames a thread while the part is being made.
  app.front.design.threads[0].name = "Renamed";
  settle();
  ASSERT_EQ(objects().size(), 1u);
  EXPECT_EQ(app.front.design.threads[0].name, "Renamed");
  EXPECT_EQ(thread_of(objects()[0]).name, "Red");
}

TEST_F(Clicks, ASatinByTwoEdgesGetsThePointAcrossTheBand) {
  // A 3 mm blue band and a 12 mm one, upright on white, 0.25 mm pixels.
  std::vector<std::string> rows(48, std::string(100, 'w'));
  // At 0.25 mm a pixel, columns 8 to 19 span 2.0 to 5.0 mm and columns 40 to 87 span 10.0 to 22.0
  // mm.
  for (auto& r : rows) {
    r.replace(8, 12, 12, 'b');
    r.replace(40, 48, 48, 'b');
  }
  give(art_test::hand_analysis(rows, 0.25, {0, 0}, 'w'));
  app.tool = Tool::Satin;
  app.satin_two_edges = true;
  // Does what a click in this mode does: the placed point goes into the draft first, then
  // add_other_edge looks for its partner and appends it if there is one.
  const auto place = [&](Pt p) {
    app.push_draft(p.x, p.y, false, std::nullopt);
    add_other_edge(app, p, false);
  };
  const auto& points = app.front.draft.points;
  // From x = 2.0 the opposite edge is 3 mm away at x = 5.0. The tolerance of 0.2 mm is less than
  // one pixel.
  place({2.0, 2.0});  // the narrow band's left edge
  ASSERT_EQ(points.size(), 2u);
  EXPECT_NEAR(points[1].x, 5.0, 0.2);
  EXPECT_NEAR(points[1].y, 2.0, 0.2);
  // Further along the same edge: the direction is across the line from its last point.
  place({2.0, 8.0});
  ASSERT_EQ(points.size(), 4u);
  EXPECT_NEAR(points[3].x, 5.0, 0.2);
  EXPECT_NEAR(points[3].y, 8.0, 0.2);

  const struct {
    const char* what;
    Pt at;
  } none[] = {{"a band wider than a satin reaches", {10.0, 2.0}}, {"a point off every edge", {16.0, 2.0}}};
  // x = 10.0 is on the wide band's left edge, with the other side 12 mm away; x = 16.0 is in the
  // middle of that band. Only the placed point may remain. The draft is cleared each time, so no
  // earlier point can set the direction.
  for (const auto& c : none) {
    app.front.draft.clear();
    place(c.at);
    EXPECT_EQ(points.size(), 1u) << c.what;
  }
  app.front.draft.clear();
  // Uses the point that found a partner at the start, so only the switch can explain the missing
  // one.
  app.find_other_edge = false;
  place({2.0, 2.0});
  EXPECT_EQ(points.size(), 1u) << "switched off";
}

TEST_F(Clicks, EscapeTurnsALiveClickToStitchOff) {
  app.tool = Tool::Fill;
  // Filled in by hand, as if the pointer rested on a part, so that Escape has something to clear.
  app.front.hovered() = cs::Hovered{{}, "Fill · Red", 0};
  escape_key(app);
  EXPECT_FALSE(app.click_stitch);
  EXPECT_FALSE(app.front.hovered().has_value());
  EXPECT_EQ(app.toasts.back().text, "Click to stitch is off: clicks place points. Turn it on again in the bar");
}

}  // namespace clickstitch_test
