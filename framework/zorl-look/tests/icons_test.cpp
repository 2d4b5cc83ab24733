/*
 * Checks icon sets from lookup to pixels. The first tests resolve ids in the base set and in a
 * product set made to hit each precedence rule, then cover names, key symbols, the audit and ink
 * scaling. The drawing tests run headless frames: most record the shapes of a region, and the
 * mirror test reads the vertices handed to the renderer. Fonts are installed only where a test
 * asks for them, because glyph icons draw nothing without the icon font.
 */
#include "zorl/look/icons/icons.hpp"

#include <cmath>
#include <set>

#include <gtest/gtest.h>
#include <imgui.h>

#include "look_frames.hpp"
#include "zorl/look/fonts.hpp"
#include "zorl/look/icon_chars.hpp"
#include "zorl/look/icons/base.hpp"

namespace zorl::look::icons {
namespace {

using gui::Rect;
using gui::Vec2;
namespace shape = gui::shape;
const Color ink{200, 100, 50, 255};

// A paint function of the test's own, so a resolved icon can be told from the base set's by its
// address.
void mark_a(gui::Painter& p, const Rect& r, Color c) { p.line_segment(r.min, r.max, 1, c); }

// A product's set: it repeats the base entries, replaces `search`, adds its own icon and
// aliases, one of them onto a missing target.
constexpr Entry product_entries[] = {{"search", Painted{mark_a}}, {"stitch_run", Glyph{U'\uE39C'}}};
constexpr Alias product_aliases[] = {{"zoom", "stitch_run"}, {"ghost", "nowhere"}};
// These take the place of the base set's aliases and are not added to them, so `open` is unknown
// in this set. `stitches` is a plain alias whose target exists only among the product entries.
constexpr Alias base_aliases[] = {{"menu", "list"}, {"lost", "missing"}, {"stitches", "stitch_run"}};
// The arrays have static storage and so live as long as the set, whose lookups are first built
// when a test asks.
const IconSet product_set{base::entries(), base_aliases, product_entries, product_aliases};

TEST(IconSet, TheBaseTables) {
  std::size_t glyphs = 0, painted = 0;
  std::set<char32_t> points;
  for (const Entry& e : base::entries()) {
    if (const auto* g = std::get_if<Glyph>(&e.icon)) {
      ++glyphs;
      points.insert(g->ch);
      EXPECT_TRUE(g->ch >= 0xE000 && g->ch <= 0xF8FF) << e.id;
    } else {
      ++painted;
    }
  }
  EXPECT_EQ(glyphs, 139u);
  // As many distinct points as glyphs: no two base entries share a character, so each has a single
  // name in the base set.
  EXPECT_EQ(points.size(), 139u);
  EXPECT_EQ(painted, 16u);
  EXPECT_EQ(base::aliases().size(), 8u);
  EXPECT_EQ(base::key_symbols().size(), 4u);
  EXPECT_EQ(base::entries().front().id, "chevron");
  // Pins the table's order as well: `wrench` is the 139th entry and `transport_first` comes right
  // after it.
  EXPECT_EQ(base::entries()[138].id, "wrench");
  EXPECT_EQ(base::entries()[139].id, "transport_first");
}

TEST(IconSet, Resolution) {
  struct Case {
    const IconSet* set;
    std::string_view id;
    Resolved want;
  };
  const Resolved placeholder = placeholder_resolved();
  const std::vector<Case> cases{
      {&base::SET, "zoom", {Glyph{U'\uE30C'}, "search", false}},
      {&base::SET, "Zoom", placeholder},
      {&base::SET, "", placeholder},
      {&base::SET, "no_such_icon", placeholder},
      {&base::SET, "chevron_down", {Glyph{U'\uE136'}, "chevron", false}},
      {&base::SET, "caption_close", {Painted{base::caption_close}, "caption_close", false}},
      {&base::SET, "folder_open", {Glyph{U'\uE256'}, "folder_open", false}},
      // A product entry wins over the base entry, a product alias over an alias and an
      // entry; an alias finds product entries, and never goes through another alias.
      {&product_set, "search", {Painted{mark_a}, "search", false}},
      {&product_set, "zoom", {Glyph{U'\uE39C'}, "stitch_run", false}},
      {&product_set, "stitches", {Glyph{U'\uE39C'}, "stitch_run", false}},
      {&product_set, "menu", {Glyph{U'\uE2F0'}, "list", false}},
      {&product_set, "lost", placeholder},
      {&product_set, "ghost", placeholder},
      {&product_set, "open", placeholder},  // not an alias of this set
  };
  for (const auto& c : cases) EXPECT_EQ(c.set->resolve(c.id), c.want) << c.id;
  // The name and the flag are checked by themselves, since the cases above only compare with this
  // same value.
  EXPECT_EQ(placeholder.master, "placeholder");
  EXPECT_TRUE(placeholder.fallback);
}

TEST(IconSet, MasterIdsAndGlyphNames) {
  const auto ids = base::SET.master_ids();
  // 139 glyphs and 16 painted icons; the aliases do not count.
  EXPECT_EQ(ids.size(), 155u);
  EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
  EXPECT_EQ(ids.front(), "align_bottom");
  EXPECT_EQ(ids[1], "align_center_horizontal");
  for (const auto* alias : {"zoom", "menu", "open", "chevron_down"}) EXPECT_EQ(std::count(ids.begin(), ids.end(), alias), 0) << alias;
  const auto product = product_set.master_ids();
  EXPECT_EQ(std::count(product.begin(), product.end(), "search"), 1);
  // One more than the base set: `stitch_run` is new, while `search` replaces an entry of the same
  // id.
  EXPECT_EQ(product.size(), 156u);

  struct Case {
    std::string_view text;
    std::string_view id;
  };
  // Only the first character decides, so a label with text after its icon still gets the icon's
  // name. The invalid bytes of the last case are repaired first, and the result matches no icon.
  for (const Case& c : {Case{"\uE256  Open", "folder_open"}, Case{"\uE256", "folder_open"}, Case{"", "placeholder"},
                        Case{"Open", "placeholder"}, Case{"\xff\xfe", "placeholder"}}) {
    EXPECT_EQ(base::SET.glyph_name(c.text), c.id) << c.text;
  }
  // Painted icons are never a glyph's name; in the product set the replaced `search`
  // glyph character is no one's, and the product's own glyph has its name.
  EXPECT_EQ(product_set.glyph_name("\uE30C"), "placeholder");
  EXPECT_EQ(product_set.glyph_name("\uE39C"), "path");  // `path` sorts before `stitch_run`
}

TEST(KeyGlyphs, ReplacesKeySymbolsOnly) {
  std::string storage = "untouched";
  const std::string_view plain = "Ctrl+Shift+K2";
  const std::string_view same = key_glyphs(plain, storage);
  // Compares addresses, not contents: text without a key symbol must come back as the very same
  // view, with `storage` left alone.
  EXPECT_EQ(same.data(), plain.data());  // the text itself, no copy
  EXPECT_EQ(storage, "untouched");
  EXPECT_EQ(key_glyphs("\u2318K", storage), "\uE1C4K");
  // All four symbols in one text, with the plain characters after them kept in place.
  EXPECT_EQ(key_glyphs("\u2303\u2325\u21E7\u2318+S", storage), "\uECA6\uE8A8\uE52E\uE1C4+S");
  EXPECT_EQ(icon_chars::label("\uE1D6", "Draw a guide curve"), "\uE1D6  Draw a guide curve");
  const gui::RichText g = icon_chars::glyph("\uE1D6", 18);
  EXPECT_EQ(g.text, "\uE1D6");
  EXPECT_EQ(g.size, 18.0f);
  // Only text and size are set, so the label's surroundings decide the family, style and colour.
  EXPECT_FALSE(g.family || g.style || g.color);
}

TEST(IconAudit, RecordsTheFirstRequestWhenOn) {
  // The records belong to the thread and outlive a test, so the test starts and ends by clearing
  // them.
  audit::clear();
  (void)base::SET.resolve("zoom");
  EXPECT_TRUE(audit::records().empty());
  audit::set_enabled(true);
  (void)base::SET.resolve("zoom");
  (void)base::SET.resolve("nothing");
  (void)product_set.resolve("zoom");
  // Switched off before the first `ASSERT`, which returns on failure and would otherwise leave the
  // audit on for later tests.
  audit::set_enabled(false);
  ASSERT_EQ(audit::records().size(), 2u);
  // The product set resolves `zoom` to `stitch_run`, but the base set was asked first and its
  // answer stays.
  EXPECT_EQ(audit::records().at("zoom"), (audit::Record{"zoom", "search", false}));
  EXPECT_EQ(audit::records().at("nothing"), (audit::Record{"nothing", "placeholder", true}));
  audit::clear();
}

TEST(IconInk, OpacityClampedAndSaturated) {
  const Color icon{200, 100, 51, 255};
  EXPECT_EQ(icon_ink(icon, 0), (Color{0, 0, 0, 0}));
  EXPECT_EQ(icon_ink(icon, 2), icon);
  EXPECT_EQ(icon_ink(icon, 1), icon);
  EXPECT_EQ(icon_ink(icon, NAN), (Color{0, 0, 0, 0}));
  // Halves round up: 51 gives 25.5 and then 26, and 255 gives 127.5 and then 128.
  EXPECT_EQ(icon_ink(icon, 0.5f), (Color{100, 50, 26, 128}));
}

// Records what `draw` paints in a region of its own. Of the three frames only the last is
// returned, so anything that still settles in the first two is left out. With `fonts` set, the
// installation gets a frame of its own beforehand.
std::vector<gui::ClippedShape> shapes_of(const std::function<void(gui::Region&)>& draw, bool fonts, float ppp = 1) {
  gui::HeadlessHost host;
  if (fonts) testing::frame(host, ppp, [&](gui::Region&) { fonts::install(host.ctx()); });
  std::vector<gui::ClippedShape> out;
  for (int i = 0; i < 3; ++i) {
    testing::frame(host, ppp, [&](gui::Region& r) {
      gui::RecordingPainter p;
      gui::Region region(r.ctx(), r.id().with("test"), r.max_rect(), gui::Layout::down(), p);
      draw(region);
      out = p.shapes();
    });
  }
  return out;
}

TEST(DrawIcon, RectanglesThatDrawNothing) {
  const Icon glyph = Glyph{U'\uE256'};
  const Icon painted = Painted{base::caption_close};
  // An empty, an inverted, an infinite and an undefined rectangle. The second has a size of -10 by
  // -10.
  for (const Rect& r : {Rect{{0, 0}, {0, 0}}, Rect{{10, 10}, {0, 0}}, Rect{{0, 0}, {INFINITY, INFINITY}},
                        Rect{{0, 0}, {NAN, NAN}}}) {
    for (const Icon* icon : {&glyph, &painted}) {
      // With fonts installed, so that an empty result for the glyph is due to the rectangle and
      // not to a missing font.
      EXPECT_TRUE(shapes_of([&](gui::Region& g) { draw(g.ctx(), g.painter(), r, *icon, ink); }, true).empty());
    }
  }
  // No height: the width is the side.
  const auto wide = shapes_of([&](gui::Region& g) { draw(g.ctx(), g.painter(), {{0, 0}, {16, NAN}}, painted, ink); }, false);
  ASSERT_EQ(wide.size(), 2u);
  // The stroke gives the side away: 16 / 16 = 1.
  EXPECT_EQ(std::get<shape::Segment>(wide[0].shape).stroke.width, 1.0f);
}

TEST(DrawIcon, GlyphsNeedTheIconFont) {
  const auto draw_both = [](gui::Region& g) {
    paint_ink(g, {{0, 0}, {16, 16}}, "folder_open", ink);
    paint_ink(g, {{0, 0}, {16, 16}}, "caption_close", ink);
  };
  EXPECT_EQ(shapes_of(draw_both, false).size(), 2u);  // only the painted one
  const auto both = shapes_of(draw_both, true);
  // One text shape for the glyph, followed by the two lines of the painted cross.
  ASSERT_EQ(both.size(), 3u);
  EXPECT_EQ(std::get<shape::Text>(both[0].shape).color, ink);
}

TEST(DrawIcon, GlyphSizedAndCentredOnPixels) {
  for (const float ppp : {1.0f, 1.5f, 2.0f}) {
    const auto s = shapes_of([](gui::Region& g) { paint_ink(g, {{3.3f, 7.1f}, {43.3f, 27.1f}}, "folder_open", ink); }, true, ppp);
    ASSERT_EQ(s.size(), 1u);
    const auto& t = std::get<shape::Text>(s[0].shape);
    // The rectangle is 40 by 20, so the shorter side gives the size, 20.
    EXPECT_EQ(t.galley->font, (gui::FontId{20, "zorl-icons"}));
    const Vec2 centre{t.pos.x + t.galley->size().x / 2, t.pos.y + t.galley->size().y / 2};
    // The exact centre is (23.3, 17.1). Rounding to the pixel grid may move it by half a physical
    // pixel at most, which is 0.5 / ppp points.
    EXPECT_NEAR(centre.x, 23.3f, 0.5f / ppp + 1e-3f) << ppp;
    EXPECT_NEAR(centre.y, 17.1f, 0.5f / ppp + 1e-3f) << ppp;
    // The corner, and not the centre, has to lie on a whole pixel.
    for (const float v : {t.pos.x, t.pos.y}) EXPECT_NEAR(v * ppp, std::round(v * ppp), 1e-3f) << ppp;
  }
}

TEST(DrawIcon, UnknownIdsDrawThePlaceholder) {
  const auto s = shapes_of([](gui::Region& g) { paint_ink(g, {{0, 0}, {16, 16}}, "no_such_icon", ink); }, false);
  ASSERT_EQ(s.size(), 2u);
  const auto& square = std::get<shape::Rect>(s[0].shape);
  // `half` is 0.3 * 16 = 4.8 around the centre 8, which gives 3.2 and 12.8.
  EXPECT_NEAR(square.rect.min.x, 3.2f, 1e-5f);
  EXPECT_NEAR(square.rect.min.y, 3.2f, 1e-5f);
  EXPECT_NEAR(square.rect.max.x, 12.8f, 1e-5f);
  EXPECT_NEAR(square.rect.max.y, 12.8f, 1e-5f);
  EXPECT_EQ(square.fill.a, 0);
  EXPECT_EQ(square.stroke, (gui::Stroke{1, ink}));
  EXPECT_EQ(square.radius, gui::CornerRadii::same(1));
  const auto& line = std::get<shape::Segment>(s[1].shape);
  EXPECT_NEAR(line.a.x, 3.2f, 1e-5f);
  EXPECT_NEAR(line.a.y, 12.8f, 1e-5f);
  EXPECT_NEAR(line.b.x, 12.8f, 1e-5f);
  EXPECT_NEAR(line.b.y, 3.2f, 1e-5f);
}

TEST(DrawIcon, InstalledSetOrTheBaseSet) {
  gui::HeadlessHost host;
  EXPECT_EQ(installed(host.ctx()), nullptr);
  // Compares addresses: the fallback is the base set itself and not an equal one.
  EXPECT_EQ(&in_use(host.ctx()), &base::SET);
  install(host.ctx(), product_set);
  EXPECT_EQ(installed(host.ctx()), &product_set);
  EXPECT_EQ(installed_id(), gui::WidgetId::named("zorl_icon_set"));
  // A second installation replaces the first.
  install(host.ctx(), base::SET);
  EXPECT_EQ(installed(host.ctx()), &base::SET);
}

// The icon font bakes the base set's code points; a set with glyphs of its own adds
// them when it is installed, and the base set changes nothing.
TEST(DrawIcon, InstallingASetBakesItsGlyphs) {
  gui::HeadlessHost host;
  gui::Context& ctx = host.ctx();
  install(ctx, product_set);  // before the fonts: nothing to extend
  testing::frame(host, 1, [&](gui::Region&) { fonts::install(ctx); });
  // Searches the ranges rather than comparing them, because an extension rewrites them as single
  // code points.
  const auto baked = [&](char32_t c) {
    const auto defs = ctx.fonts().definitions();
    for (const auto& r : defs.fonts.at("phosphor").ranges) {
      if (r.first <= c && c <= r.last) return true;
    }
    return false;
  };
  const auto before = ctx.fonts().definitions();
  install(ctx, base::SET);
  // Each code point is already in the ranges, so `install` must leave the definitions as they are.
  EXPECT_EQ(ctx.fonts().definitions(), before);
  // `install` keeps the set's address, so the set and its table are static and outlive the host.
  static constexpr Entry own[] = {{"compass_rose", Glyph{U'\uE002'}}};
  static const IconSet with_own{base::entries(), base::aliases(), own};
  // Checked beforehand, so that the point's presence afterwards is known to come from this set.
  EXPECT_FALSE(baked(U'\uE002'));
  install(ctx, with_own);
  EXPECT_TRUE(baked(U'\uE002'));
  EXPECT_TRUE(baked(U'\uE256'));
  std::shared_ptr<const gui::Galley> g;
  testing::settled(host, 1, [&](gui::Region&) { g = gui::layout(ctx, "\uE002", gui::TextFormat{{20, "zorl-icons"}}); });
  ASSERT_EQ(g->rows.size(), 1u);
  // A listed range alone does not prove a picture, so the laid out glyph must have ink too.
  EXPECT_TRUE(gui::is_positive(g->rows[0].ink));
}

// The vertices a frame hands the renderer, in order.
std::vector<Vec2> vertices(const std::function<void(gui::Region&)>& draw) {
  gui::HeadlessHost host;
  testing::frame(host, 1, [&](gui::Region&) { fonts::install(host.ctx()); });
  std::vector<Vec2> out;
  for (int i = 0; i < 3; ++i) {
    testing::frame(host, 1, draw);
    out.clear();
    // The context hands the data out without its type, hence the cast.
    const auto* data = static_cast<const ImDrawData*>(host.ctx().draw_data());
    for (int l = 0; l < data->CmdListsCount; ++l) {
      for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer) out.push_back({v.pos.x, v.pos.y});
    }
  }
  return out;
}

// Mirrored output is the plain output reflected about the icon's centre: left to right
// for painted icons, upside down for glyphs.
TEST(DrawIcon, MirroredIsReflected) {
  struct Case {
    const char* id;
    Mirror mirror;
    bool vertical;
  };
  const Rect r{{10, 20}, {42, 52}};
  for (const Case& c : {Case{"transport_play", Mirror::Horizontal, false}, Case{"folder_open", Mirror::Vertical, true},
                        Case{"badge_pin", Mirror::Vertical, true}, Case{"chevron_right", Mirror::Horizontal, false}}) {
    const Icon icon = base::SET.resolve(c.id).icon;
    const auto plain = vertices([&](gui::Region& g) { draw(g.ctx(), g.painter(), r, icon, ink); });
    const auto mirrored = vertices([&](gui::Region& g) { draw(g.ctx(), g.painter(), r, icon, ink, c.mirror); });
    // Vertices are compared by index, so the mirrored drawing must produce the same number in the
    // same order.
    ASSERT_EQ(plain.size(), mirrored.size()) << c.id;
    // Keeps the loop from passing on an empty drawing.
    ASSERT_GT(plain.size(), 3u) << c.id;
    // The glyph's box is centred on the rect's centre (26, 36) to the pixel.
    for (std::size_t i = 0; i < plain.size(); ++i) {
      // Reflection about the centre (26, 36): x becomes 2 * 26 - x = 52 - x, and y becomes 72 - y.
      const Vec2 want = c.vertical ? Vec2{plain[i].x, 72 - plain[i].y} : Vec2{52 - plain[i].x, plain[i].y};
      EXPECT_NEAR(mirrored[i].x, want.x, 1.0f) << c.id << " " << i;
      EXPECT_NEAR(mirrored[i].y, want.y, 1.0f) << c.id << " " << i;
    }
  }
  // On the recording, the icon's shapes are followed by the reflection about the centre.
  const auto s = shapes_of([&](gui::Region& g) { paint_ink_mirrored(g, r, "transport_play", ink); }, false);
  ASSERT_EQ(s.size(), 2u);
  // The reflection starts at shape 0, has its axis at x = 26 and is not vertical.
  EXPECT_EQ(std::get<shape::Reflection>(s[1].shape), (shape::Reflection{0, 26, false}));
}

}  // namespace
}  // namespace zorl::look::icons
