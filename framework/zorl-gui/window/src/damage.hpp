// Where a frame's draw data can give other pixels than the frame before it, so that a
// window keeping its picture between frames draws only there.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <imgui.h>

namespace zorl::gui {

// A part of the window in device pixels from its top left, the ends excluded.
struct PixelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  long area() const { return static_cast<long>(x1 - x0) * static_cast<long>(y1 - y0); }
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The window cut into square tiles, each with one number made, in drawing order, from
// everything drawn over it: each triangle's corners with its command's clip and texture,
// and each callback's own key over its clip. A tile whose number differs from the last
// frame's is to be drawn again; the tiles to draw go out as a few rectangles.
class TileDamage {
 public:
  static constexpr int tile = 64;
  // More rectangles than this are merged, as each costs a pass over the draw data.
  static constexpr std::size_t most_rects = 6;

  struct Keys {
    // The number of a texture as this frame shows it: another whenever its pixels change.
    std::function<std::uint64_t(ImTextureID)> texture;
    // A callback command's key over its clip; none for one that draws nothing. Without
    // the function, every callback counts as drawing something new each frame.
    std::function<std::optional<std::uint64_t>(const ImDrawCmd&)> callback;
  };

  // The parts to draw again for `data` in a window of `width` x `height` device pixels;
  // `frame` stands for everything else the picture depends on (the clear colour, say),
  // and a change of it or of the size gives the whole window. Empty when nothing changed.
  std::vector<PixelRect> compare(const ImDrawData& data, int width, int height, std::uint64_t frame, const Keys& keys);
  // The next comparison gives the whole window (what it shows is no longer known).
  void forget() { known_ = false; }
  // The next comparison gives the tiles `part` (device pixels) meets, though the frame
  // draws the same there: what the last one drew there stood in for the real picture.
  void redraw(const PixelRect& part);

 private:
  std::vector<std::uint64_t> now_, last_;
  int columns_ = 0, rows_ = 0, width_ = 0, height_ = 0;
  std::uint64_t frame_ = 0;
  std::uint64_t calls_ = 0;
  bool known_ = false;
};

// Rectangles apart from each other covering the marked tiles of a `columns` x `rows`
// grid (row by row), in tiles: runs along each row, stacked where runs of rows below span
// the same columns, then merged two by two, cheapest first (a union taking in whatever
// it then meets), until at most `most` are left.
std::vector<PixelRect> cover_tiles(const std::vector<bool>& marked, int columns, int rows, std::size_t most);

}  // namespace zorl::gui
