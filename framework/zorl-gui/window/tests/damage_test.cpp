// Which parts of the window a frame draws again: draw data made by hand, compared with
// the frame before.
#include "../src/damage.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace zorl::gui {
namespace {

struct Quad {
  ImVec4 box;  // x0, y0, x1, y1 in points
  ImU32 colour = 0xff0000ff;
  int texture = 1;
  ImVec4 clip{0, 0, 1e4f, 1e4f};
};
// A callback command over its clip, with the key it gives.
struct Call {
  ImVec4 clip;
  std::uint64_t key = 7;
};
struct Frame {
  std::vector<Quad> quads;
  std::vector<Call> calls;  // after the quads
  ImVec2 size{320, 192};  // five tiles by three
  std::uint64_t key = 0;
};

void fake_callback(const ImDrawList*, const ImDrawCmd*) {}

// The draw data of a frame: one command a quad, as the toolkit's draw list gives them.
class Drawn {
 public:
  explicit Drawn(const Frame& f) : list_(nullptr) {
    for (const Quad& q : f.quads) {
      ImDrawCmd cmd;
      cmd.ClipRect = q.clip;
      cmd.TextureId = reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(q.texture));
      cmd.VtxOffset = static_cast<unsigned>(list_.VtxBuffer.Size);
      cmd.IdxOffset = static_cast<unsigned>(list_.IdxBuffer.Size);
      cmd.ElemCount = 6;
      for (const ImVec2 p : {ImVec2{q.box.x, q.box.y}, ImVec2{q.box.z, q.box.y}, ImVec2{q.box.z, q.box.w},
                             ImVec2{q.box.x, q.box.w}}) {
        list_.VtxBuffer.push_back(ImDrawVert{p, {0, 0}, q.colour});
      }
      for (const int i : {0, 1, 2, 0, 2, 3}) list_.IdxBuffer.push_back(static_cast<ImDrawIdx>(i));
      list_.CmdBuffer.push_back(cmd);
    }
    for (const Call& c : f.calls) {
      ImDrawCmd cmd;
      cmd.ClipRect = c.clip;
      cmd.UserCallback = &fake_callback;
      cmd.UserCallbackData = reinterpret_cast<void*>(static_cast<std::uintptr_t>(c.key));
      list_.CmdBuffer.push_back(cmd);
      ImDrawCmd reset = cmd;
      reset.UserCallback = ImDrawCallback_ResetRenderState;
      list_.CmdBuffer.push_back(reset);
    }
    lists_[0] = &list_;
    data_.Valid = true;
    data_.CmdListsCount = 1;
    data_.CmdLists = lists_;
    data_.DisplayPos = {0, 0};
    data_.DisplaySize = f.size;
    data_.FramebufferScale = {1, 1};
  }
  const ImDrawData& data() const { return data_; }

 private:
  ImDrawList list_;
  ImDrawList* lists_[1] = {};
  ImDrawData data_;
};

TileDamage::Keys keys() {
  TileDamage::Keys k;
  k.texture = [](ImTextureID id) { return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(id)); };
  k.callback = [](const ImDrawCmd& cmd) -> std::optional<std::uint64_t> {
    const auto key = reinterpret_cast<std::uintptr_t>(cmd.UserCallbackData);
    if (key == 0) return std::nullopt;
    return key;
  };
  return k;
}

std::vector<PixelRect> compare(TileDamage& d, const Frame& f) {
  Drawn drawn(f);
  return d.compare(drawn.data(), static_cast<int>(f.size.x), static_cast<int>(f.size.y), f.key, keys());
}

// Whether the parts cover every pixel of `want` and none of `spared`.
bool covers(const std::vector<PixelRect>& parts, const PixelRect& r) {
  for (int y = r.y0; y < r.y1; y += 8) {
    for (int x = r.x0; x < r.x1; x += 8) {
      if (std::none_of(parts.begin(), parts.end(),
                       [&](const PixelRect& p) { return x >= p.x0 && x < p.x1 && y >= p.y0 && y < p.y1; })) {
        return false;
      }
    }
  }
  return true;
}
bool meets(const std::vector<PixelRect>& parts, const PixelRect& r) {
  return std::any_of(parts.begin(), parts.end(),
                     [&](const PixelRect& p) { return p.x0 < r.x1 && r.x0 < p.x1 && p.y0 < r.y1 && r.y0 < p.y1; });
}

const Frame before{{{{10, 10, 50, 50}},                                     // tile (0, 0)
                    {{80, 80, 120, 120}, 0xff00ff00},                      // tile (1, 1)
                    {{200, 20, 250, 40}, 0xffff0000, 2},                   // tile (3, 0)
                    {{140, 140, 180, 180}, 0x80ffffff},                    // tile (2, 2), under the next
                    {{150, 150, 170, 170}, 0xff000000}},                   // over it
                   {{{260, 130, 310, 180}, 7}}};                           // a callback in tile (4, 2)

TEST(TileDamage, DrawsAgainOnlyWhereTheFrameChanged) {
  struct Case {
    std::string name;
    Frame after;
    std::vector<PixelRect> redrawn;  // each wholly drawn again
    std::vector<PixelRect> spared;   // none of each
  };
  const PixelRect t00{0, 0, 64, 64}, t11{64, 64, 128, 128}, t30{192, 0, 256, 64}, t22{128, 128, 192, 192},
      t42{256, 128, 320, 192}, t32{192, 128, 256, 192};
  const PixelRect all{0, 0, 320, 192};
  std::vector<Case> cases;
  cases.push_back({"nothing changed", before, {}, {all}});
  {
    Frame f = before;
    f.quads[1].colour = 0xff00fe00;
    cases.push_back({"a colour", f, {t11}, {t00, t30, t22, t42}});
  }
  {
    Frame f = before;
    f.quads[0].box = {200, 140, 240, 180};
    cases.push_back({"a move: where it was and where it went", f, {t00, t32}, {t11, t30, t22, t42}});
  }
  {
    Frame f = before;
    std::swap(f.quads[3], f.quads[4]);
    cases.push_back({"the order of two that overlap", f, {t22}, {t00, t11, t30, t42}});
  }
  {
    Frame f = before;
    f.quads[2].texture = 3;
    cases.push_back({"a texture", f, {t30}, {t00, t11, t22, t42}});
  }
  {
    Frame f = before;
    f.quads[1].clip = {0, 0, 100, 100};
    cases.push_back({"a clip", f, {t11}, {t00, t30, t22, t42}});
  }
  {
    Frame f = before;
    f.quads.erase(f.quads.begin() + 2);
    cases.push_back({"one gone", f, {t30}, {t00, t11, t22, t42}});
  }
  {
    Frame f = before;
    f.calls[0].key = 8;
    cases.push_back({"a callback's key", f, {t42}, {t00, t11, t30, t22}});
  }
  {
    Frame f = before;
    f.calls[0].key = 0;  // draws nothing now
    cases.push_back({"a callback that stops drawing", f, {t42}, {t00, t11, t30, t22}});
  }
  {
    Frame f = before;
    f.quads.push_back({{10, 10, 50, 50}, 0xff0000ff, 1, {0, 0, 5, 5}});  // clipped away entirely
    cases.push_back({"a quad its clip hides", f, {}, {all}});
  }
  {
    Frame f = before;
    f.quads.push_back({{320, 10, 330, 20}});  // beyond the right edge, its left side on it
    f.quads.push_back({{10, 192, 20, 200}});  // below the bottom edge
    cases.push_back({"quads outside the window", f, {}, {all}});
  }
  {
    Frame f = before;
    f.key = 1;
    cases.push_back({"the frame's key", f, {all}, {}});
  }
  {
    Frame f = before;
    f.size = {321, 192};
    cases.push_back({"the size", f, {PixelRect{0, 0, 321, 192}}, {}});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TileDamage d;
    const auto first = compare(d, before);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0], all);  // nothing known yet
    const auto parts = compare(d, c.after);
    if (c.redrawn.empty()) {
      EXPECT_TRUE(parts.empty());
    }
    EXPECT_LE(parts.size(), TileDamage::most_rects);
    for (const PixelRect& r : c.redrawn) EXPECT_TRUE(covers(parts, r)) << r.x0 << "," << r.y0;
    for (const PixelRect& r : c.spared) EXPECT_FALSE(meets(parts, r)) << r.x0 << "," << r.y0;
    for (const PixelRect& p : parts) {
      EXPECT_GE(p.x0, 0);
      EXPECT_GE(p.y0, 0);
      EXPECT_LE(p.x1, static_cast<int>(c.after.size.x));
      EXPECT_LE(p.y1, static_cast<int>(c.after.size.y));
    }
    // The frame after it, the same again, draws nothing.
    EXPECT_TRUE(compare(d, c.after).empty());
  }
}

TEST(TileDamage, AfterForgettingItDrawsEverything) {
  TileDamage d;
  (void)compare(d, before);
  d.forget();
  const auto parts = compare(d, before);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0], (PixelRect{0, 0, 320, 192}));
}

// A part asked to be drawn again gives its tiles in the next comparison of the same
// frame, and only those; once drawn, the same frame draws nothing. Parts reaching out of
// the window are cut to it; before anything is known, the whole window comes anyway.
TEST(TileDamage, APartAskedAgainIsDrawnAgainOnce) {
  struct Case {
    std::string name;
    PixelRect asked;
    std::vector<PixelRect> redrawn, spared;
  };
  const Case cases[] = {
      {"within a tile", {70, 70, 80, 80}, {{64, 64, 128, 128}}, {{0, 0, 64, 192}, {128, 0, 320, 192}, {64, 0, 128, 64}}},
      {"over tile edges", {60, 100, 140, 150},
       {{0, 64, 192, 192}}, {{0, 0, 320, 64}, {192, 0, 320, 192}}},
      {"past the window", {300, 180, 900, 900}, {{256, 128, 320, 192}}, {{0, 0, 256, 192}, {256, 0, 320, 128}}},
      {"outside it", {400, 0, 500, 100}, {}, {{0, 0, 320, 192}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TileDamage d;
    (void)compare(d, before);
    d.redraw(c.asked);
    const auto parts = compare(d, before);
    if (c.redrawn.empty()) {
      EXPECT_TRUE(parts.empty());
    }
    for (const PixelRect& r : c.redrawn) EXPECT_TRUE(covers(parts, r)) << r.x0 << "," << r.y0;
    for (const PixelRect& r : c.spared) EXPECT_FALSE(meets(parts, r)) << r.x0 << "," << r.y0;
    EXPECT_TRUE(compare(d, before).empty());
  }
  TileDamage fresh;
  fresh.redraw({0, 0, 10, 10});
  const auto first = compare(fresh, before);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0], (PixelRect{0, 0, 320, 192}));
}

// A pixel density of two: points are half the pixels, and the tiles count pixels.
TEST(TileDamage, TilesAreInDevicePixels) {
  Frame f = before;
  f.size = {160, 96};
  Drawn a(f);
  Frame g = f;
  g.quads[1].colour = 0xff00fe00;  // 80..120 points: 160..240 pixels, tiles 2 and 3
  Drawn b(g);
  auto scaled = [](const ImDrawData& d) {
    ImDrawData s = d;
    s.FramebufferScale = {2, 2};
    return s;
  };
  TileDamage d;
  const ImDrawData sa = scaled(a.data()), sb = scaled(b.data());
  (void)d.compare(sa, 320, 192, 0, keys());
  const auto parts = d.compare(sb, 320, 192, 0, keys());
  EXPECT_TRUE(covers(parts, {160, 160, 240, 192}));
  EXPECT_FALSE(meets(parts, {0, 0, 128, 192}));
}

TEST(TileDamage, MarkedTilesBecomeFewRectangles) {
  struct Case {
    std::string name;
    std::vector<std::string> grid;  // 'x' marked
    std::size_t most;
    std::vector<PixelRect> want;  // in tiles
  };
  const std::vector<Case> cases = {
      {"none", {"....", "...."}, 6, {}},
      {"a block", {".xx.", ".xx.", "...."}, 6, {{1, 0, 3, 2}}},
      {"two apart", {"x...", "...x"}, 6, {{0, 0, 1, 1}, {3, 1, 4, 2}}},
      {"an L: a run and a block below", {"xxx.", "x...", "x..."}, 6, {{0, 0, 3, 1}, {0, 1, 1, 3}}},
      {"merged to one", {"x.x.", ".x.x"}, 1, {{0, 0, 4, 2}}},
      {"the nearest merged first", {"x.x...x", "......."}, 2, {{0, 0, 3, 1}, {6, 0, 7, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int rows = static_cast<int>(c.grid.size()), columns = static_cast<int>(c.grid[0].size());
    std::vector<bool> marked;
    for (const std::string& row : c.grid) {
      for (const char ch : row) marked.push_back(ch == 'x');
    }
    EXPECT_EQ(cover_tiles(marked, columns, rows, c.most), c.want);
  }
}

// Grids of scattered marks, as frames of small changes here and there give: the
// rectangles cover every mark, stay apart (a pixel in two would be drawn twice, and
// translucent shapes there twice as strong) and are at most as many as asked.
TEST(TileDamage, RectanglesCoverEveryMarkAndNeverOverlap) {
  std::uint32_t seed = 12345;
  const auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  for (int trial = 0; trial < 400; ++trial) {
    const int columns = 1 + static_cast<int>(next() % 30), rows = 1 + static_cast<int>(next() % 18);
    const std::uint32_t density = 1 + next() % 60;  // in hundredths
    const std::size_t most = 1 + next() % 8;
    std::vector<bool> marked(static_cast<std::size_t>(columns * rows));
    for (std::size_t i = 0; i < marked.size(); ++i) marked[i] = next() % 100 < density;
    const std::vector<PixelRect> rects = cover_tiles(marked, columns, rows, most);
    SCOPED_TRACE("trial " + std::to_string(trial));
    EXPECT_LE(rects.size(), most);
    for (std::size_t i = 0; i < marked.size(); ++i) {
      if (!marked[i]) continue;
      const int x = static_cast<int>(i) % columns, y = static_cast<int>(i) / columns;
      EXPECT_TRUE(std::any_of(rects.begin(), rects.end(),
                              [&](const PixelRect& r) { return x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1; }))
          << "tile " << x << "," << y;
    }
    for (std::size_t a = 0; a < rects.size(); ++a) {
      EXPECT_TRUE(rects[a].x0 >= 0 && rects[a].y0 >= 0 && rects[a].x1 <= columns && rects[a].y1 <= rows);
      for (std::size_t b = a + 1; b < rects.size(); ++b) EXPECT_FALSE(meets({rects[a]}, rects[b])) << a << " and " << b;
    }
  }
}

}  // namespace
}  // namespace zorl::gui
