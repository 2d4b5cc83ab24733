/*
 * Finds the parts of a window to draw again by giving each tile a number built from what is drawn
 * over it and comparing that with the number kept from the last call. The changed tiles are
 * grouped into a few rectangles, and the new numbers are kept for next time. A redraw request
 * works on those kept numbers, so it uses the grid of the last comparison.
 */
#include "damage.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

namespace zorl::gui {

namespace {

// The result depends on the order of the values, so two overlapping shapes that swap places front
// to back change a tile's number. The shift brings the product's high bits down into the low ones.
inline std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
  h = (h ^ v) * 0xff51afd7ed558ccdULL;
  return h ^ (h >> 33);
}

// The bits are taken, not a rounded value, so the smallest change of a coordinate counts.
inline std::uint64_t pair(float a, float b) {
  return std::uint64_t{std::bit_cast<std::uint32_t>(a)} | std::uint64_t{std::bit_cast<std::uint32_t>(b)} << 32;
}

bool overlap(const PixelRect& a, const PixelRect& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

PixelRect united(const PixelRect& a, const PixelRect& b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

}  // namespace

std::vector<PixelRect> cover_tiles(const std::vector<bool>& marked, int columns, int rows, std::size_t most) {
  std::vector<PixelRect> out;
  std::vector<std::size_t> open;  // rectangles whose last row is the row above
  for (int y = 0; y < rows; ++y) {
    std::vector<std::size_t> next;
    for (int x = 0; x < columns;) {
      if (!marked[static_cast<std::size_t>(y * columns + x)]) {
        ++x;
        continue;
      }
      const int from = x;
      while (x < columns && marked[static_cast<std::size_t>(y * columns + x)]) ++x;
      // Only a run with exactly the same ends extends a rectangle: columns 0 and 1 marked in rows
      // 0 and 1 give {0, 0, 2, 2}, while a wider run below starts its own.
      const auto same = std::find_if(open.begin(), open.end(),
                                     [&](std::size_t i) { return out[i].x0 == from && out[i].x1 == x; });
      if (same != open.end()) {
        ++out[*same].y1;
        next.push_back(*same);
      } else {
        out.push_back({from, y, x, y + 1});
        next.push_back(out.size() - 1);
      }
    }
    open = std::move(next);
  }
  while (out.size() > std::max<std::size_t>(most, 1)) {
    std::size_t best_a = 0, best_b = 1;
    long best = -1;
    for (std::size_t a = 0; a < out.size(); ++a) {
      for (std::size_t b = a + 1; b < out.size(); ++b) {
        // The unmarked or extra tiles a union brings in: {0, 0, 1, 1} and {2, 0, 3, 1} unite to 3
        // tiles for 2, which costs 1. As the rectangles lie apart this is never negative, which
        // leaves -1 free to mean no pair yet.
        const long extra = united(out[a], out[b]).area() - out[a].area() - out[b].area();
        if (best < 0 || extra < best) best = extra, best_a = a, best_b = b;
      }
    }
    out[best_a] = united(out[best_a], out[best_b]);
    out.erase(out.begin() + static_cast<std::ptrdiff_t>(best_b));
    // The union takes in every rectangle it now meets, until it meets none: the
    // rectangles stay apart, so no pixel is drawn twice.
    for (bool again = true; again;) {
      again = false;
      for (std::size_t i = 0; i < out.size(); ++i) {
        if (i == best_a) continue;
        if (overlap(out[i], out[best_a])) {
          out[best_a] = united(out[best_a], out[i]);
          out.erase(out.begin() + static_cast<std::ptrdiff_t>(i));
          if (i < best_a) --best_a;
          again = true;
          // The grown union may meet rectangles already passed over, and the erase has shifted the
          // indices, so the scan starts afresh.
          break;
        }
      }
    }
  }
  return out;
}

void TileDamage::redraw(const PixelRect& part) {
  // With nothing known the next comparison gives the whole window anyway, and the kept numbers may
  // not exist yet.
  if (!known_) return;
  const int tx0 = std::max(0, part.x0) / tile, ty0 = std::max(0, part.y0) / tile;
  const int tx1 = std::min(width_, part.x1), ty1 = std::min(height_, part.y1);
  if (tx1 <= 0 || ty1 <= 0) return;
  // The end is excluded, hence the minus 1: a part ending at pixel 64 stops in tile 0, one ending
  // at 65 reaches tile 1.
  for (int ty = ty0; ty <= (ty1 - 1) / tile; ++ty) {
    for (int tx = tx0; tx <= (tx1 - 1) / tile; ++tx) {
      // The last frame's number made different from any the same drawing gives.
      last_[static_cast<std::size_t>(ty * columns_ + tx)] ^= 1;
    }
  }
}

std::vector<PixelRect> TileDamage::compare(const ImDrawData& data, int width, int height, std::uint64_t frame,
                                           const Keys& keys) {
  // The kept numbers stay as they are, so after a spell with no size the next frame is compared
  // with the last one that had one.
  if (width <= 0 || height <= 0) return {};
  const int columns = (width + tile - 1) / tile, rows = (height + tile - 1) / tile;
  const bool everything = !known_ || columns != columns_ || rows != rows_ || width != width_ || height != height_ ||
                          frame != frame_;
  // Each tile starts from the same number, so one with nothing over it compares equal from frame
  // to frame.
  now_.assign(static_cast<std::size_t>(columns * rows), 0x243f6a8885a308d3ULL);
  const ImVec2 at = data.DisplayPos, scale = data.FramebufferScale;
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  // Marks the tiles the device-pixel box touches (its ends included: a pixel whose centre
  // lies on an edge may be drawn) with `key`.
  const auto mark = [&](float x0, float y0, float x1, float y1, std::uint64_t key) {
    const int tx0 = static_cast<int>(std::max(0.0f, std::floor(x0))) / tile;
    const int ty0 = static_cast<int>(std::max(0.0f, std::floor(y0))) / tile;
    const int tx1 = static_cast<int>(std::min(w - 1, std::ceil(x1))) / tile;
    const int ty1 = static_cast<int>(std::min(h - 1, std::ceil(y1))) / tile;
    for (int ty = ty0; ty <= ty1; ++ty) {
      std::uint64_t* row = now_.data() + static_cast<std::ptrdiff_t>(ty * columns);
      for (int tx = tx0; tx <= tx1; ++tx) row[tx] = mix(row[tx], key);
    }
  };
  // Counts comparisons, so that a callback gets another number each time when there is no key
  // function.
  ++calls_;
  for (int l = 0; l < data.CmdListsCount; ++l) {
    const ImDrawList& list = *data.CmdLists[l];
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      // The clip in device pixels, within the window.
      const float cx0 = std::max(0.0f, (cmd.ClipRect.x - at.x) * scale.x);
      const float cy0 = std::max(0.0f, (cmd.ClipRect.y - at.y) * scale.y);
      const float cx1 = std::min(w, (cmd.ClipRect.z - at.x) * scale.x);
      const float cy1 = std::min(h, (cmd.ClipRect.w - at.y) * scale.y);
      if (!(cx1 > cx0 && cy1 > cy0)) continue;
      const std::uint64_t clip = mix(pair(cx0, cy0), pair(cx1, cy1));
      if (cmd.UserCallback != nullptr) {
        if (cmd.UserCallback == ImDrawCallback_ResetRenderState) continue;
        const std::optional<std::uint64_t> key =
            keys.callback ? keys.callback(cmd) : std::optional<std::uint64_t>(calls_ * 0x9e3779b97f4a7c15ULL);
        if (key) mark(cx0, cy0, cx1, cy1, mix(mix(*key, clip), reinterpret_cast<std::uintptr_t>(cmd.UserCallback)));
        continue;
      }
      const std::uint64_t head = mix(clip, keys.texture ? keys.texture(cmd.TextureId) : reinterpret_cast<std::uintptr_t>(cmd.TextureId));
      const ImDrawIdx* idx = list.IdxBuffer.Data + cmd.IdxOffset;
      const ImDrawVert* vtx = list.VtxBuffer.Data + cmd.VtxOffset;
      for (unsigned t = 0; t + 2 < cmd.ElemCount; t += 3) {
        const ImDrawVert& a = vtx[idx[t]];
        const ImDrawVert& b = vtx[idx[t + 1]];
        const ImDrawVert& c = vtx[idx[t + 2]];
        // The triangle's box stands in for its shape: a long diagonal also marks tiles it does not
        // cross, which costs some drawing but misses nothing.
        const float x0 = std::max(cx0, (std::min({a.pos.x, b.pos.x, c.pos.x}) - at.x) * scale.x);
        const float x1 = std::min(cx1, (std::max({a.pos.x, b.pos.x, c.pos.x}) - at.x) * scale.x);
        const float y0 = std::max(cy0, (std::min({a.pos.y, b.pos.y, c.pos.y}) - at.y) * scale.y);
        const float y1 = std::min(cy1, (std::max({a.pos.y, b.pos.y, c.pos.y}) - at.y) * scale.y);
        // Nothing of it within the clip and the window (a box that only touches the
        // window's right or bottom edge covers no pixel of it).
        if (!(x1 >= x0 && y1 >= y0) || x0 >= w || y0 >= h) continue;
        std::uint64_t k = head;
        for (const ImDrawVert* v : {&a, &b, &c}) {
          k = mix(mix(mix(k, pair(v->pos.x, v->pos.y)), pair(v->uv.x, v->uv.y)), v->col);
        }
        mark(x0, y0, x1, y1, k);
      }
    }
  }
  std::vector<PixelRect> out;
  if (everything) {
    out.push_back({0, 0, width, height});
  } else {
    std::vector<bool> changed(now_.size());
    bool any = false;
    // The |= does not short-circuit, so changed is filled for every tile even after the first
    // difference.
    for (std::size_t i = 0; i < now_.size(); ++i) any |= (changed[i] = now_[i] != last_[i]);
    if (any) {
      out = cover_tiles(changed, columns, rows, most_rects);
      for (PixelRect& r : out) {
        // From tiles to pixels, the last tile cut at the window's edge: with a width of 100,
        // columns 1 to 2 become pixels 64 to 100.
        r = {r.x0 * tile, r.y0 * tile, std::min(width, r.x1 * tile), std::min(height, r.y1 * tile)};
      }
    }
  }
  std::swap(now_, last_);
  columns_ = columns, rows_ = rows, width_ = width, height_ = height, frame_ = frame;
  known_ = true;
  return out;
}

}  // namespace zorl::gui
