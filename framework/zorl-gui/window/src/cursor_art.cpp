#include "cursor_art.hpp"

#include <cstddef>
#include <cstdlib>

namespace zorl::gui {

namespace {

// The cells `filled` names in white, ringed by a one-pixel black outline.
template <class Filled>
CursorArt outlined(int side, int hot_x, int hot_y, Filled filled) {
  CursorArt art{side, hot_x, hot_y, std::vector<unsigned char>(static_cast<std::size_t>(side * side * 4), 0)};
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      bool fill = filled(x, y), edge = false;
      for (int ny = y - 1; ny <= y + 1 && !fill; ++ny) {
        for (int nx = x - 1; nx <= x + 1; ++nx) {
          if (nx >= 0 && ny >= 0 && nx < side && ny < side && filled(nx, ny)) edge = true;
        }
      }
      if (!fill && !edge) continue;
      unsigned char* px = art.rgba.data() + static_cast<std::size_t>((y * side + x) * 4);
      const unsigned char v = fill ? 255 : 0;
      px[0] = px[1] = px[2] = v;
      px[3] = 255;
    }
  }
  return art;
}

// A double-headed diagonal arrow from the top-left to the bottom-right corner (or
// top-right to bottom-left), its hot spot in the middle.
CursorArt diagonal(bool north_west) {
  constexpr int side = 17;
  return outlined(side, side / 2, side / 2, [&](int x, int y) {
    if (!north_west) x = side - 1 - x;
    const bool head_top = x >= 2 && y >= 2 && (x - 2) + (y - 2) <= 5;
    const bool head_bottom = x <= 14 && y <= 14 && (14 - x) + (14 - y) <= 5;
    const bool shaft = x >= 2 && y >= 2 && x <= 14 && y <= 14 && std::abs(x - y) <= 1;
    return head_top || head_bottom || shaft;
  });
}

// Arrows to all four sides from the middle, where its hot spot is: the selection moves
// whichever way it is dragged.
CursorArt all_ways() {
  constexpr int side = 17;
  constexpr int c = side / 2;
  return outlined(side, c, c, [](int x, int y) {
    const int dx = std::abs(x - c), dy = std::abs(y - c);
    const bool shafts = (dx == 0 && dy <= 5) || (dy == 0 && dx <= 5);
    // Each head: 1 pixel wide at its tip (7 from the middle), 7 wide 3 pixels in.
    const bool vertical_head = dy >= 4 && dy <= 7 && dx <= 7 - dy;
    const bool horizontal_head = dx >= 4 && dx <= 7 && dy <= 7 - dx;
    return shafts || vertical_head || horizontal_head;
  });
}

// The pointing arrow with a small bent arrow beside its tail: what is dragged is turned
// or copied rather than moved. Its hot spot is the arrow's tip.
CursorArt alias() {
  static constexpr const char* rows[] = {
      "                ", " X              ", " XX             ", " XXX            ",
      " XXXX           ", " XXXXX          ", " XXXXXX         ", " XXXXXXX        ",
      " XXXX           ", " XX XX       X  ", " X  XX       XX ", "      XX XXXXXXX",
      "      XX X   XX ", "         X   X  ", "         X      ", "                ",
  };
  return outlined(16, 1, 1, [](int x, int y) { return rows[y][x] == 'X'; });
}

// The pointing arrow with a small hourglass below its right: work is under way, yet the
// window still answers. Its hot spot is the arrow's tip.
CursorArt progress() {
  static constexpr const char* rows[] = {
      "                ", " X              ", " XX             ", " XXX            ",
      " XXXX           ", " XXXXX          ", " XXXXXX         ", " XXXXXXX        ",
      " XXXX           ", " XX XX  XXXXXXX ", " X  XX   XXXXX  ", "      XX  XXX   ",
      "      XX   X    ", "          XXX   ", "         XXXXX  ", "        XXXXXXX ",
  };
  return outlined(16, 1, 1, [](int x, int y) { return rows[y][x] == 'X'; });
}

// An open hand (fingers spread, to show that a drag will pan) or a closed one (while it
// pans), its hot spot in the middle.
CursorArt hand(bool closed) {
  static constexpr const char* open_rows[] = {
      "       ##       ", "   ## #..###    ", "  #..##..#..#   ", "  #..##..#..# # ",
      "   #..#..#..##.#", "   #..#..#..#..#", " ## #.......#..#", "#..##..........#",
      "#...#.........# ", " #............# ", "  #...........# ", "  #..........#  ",
      "   #.........#  ", "    #........#  ", "     #......#   ", "     ########   ",
  };
  static constexpr const char* closed_rows[] = {
      "                ", "                ", "                ", "    ## ## ##    ",
      "   #..#..#..##  ", "   #........#.# ", "    #.........# ", "   ##.........# ",
      "  #...........# ", "  #...........# ", "   #..........# ", "    #........#  ",
      "     #.......#  ", "     #.......#  ", "     #########  ", "                ",
  };
  constexpr int side = 16;
  const char* const* rows = closed ? closed_rows : open_rows;
  CursorArt art{side, side / 2, side / 2, std::vector<unsigned char>(side * side * 4, 0)};
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const char c = rows[y][x];
      if (c == ' ') continue;
      unsigned char* px = art.rgba.data() + static_cast<std::size_t>((y * side + x) * 4);
      const unsigned char v = c == '.' ? 255 : 0;
      px[0] = px[1] = px[2] = v;
      px[3] = 255;
    }
  }
  return art;
}

}  // namespace

std::optional<CursorArt> cursor_art(CursorIcon icon) {
  switch (icon) {
    case CursorIcon::ResizeNwSe: return diagonal(true);
    case CursorIcon::ResizeNeSw: return diagonal(false);
    case CursorIcon::Grab: return hand(false);
    case CursorIcon::Grabbing: return hand(true);
    case CursorIcon::Move: return all_ways();
    case CursorIcon::Alias: return alias();
    case CursorIcon::Progress: return progress();
    default: return std::nullopt;
  }
}

}  // namespace zorl::gui
