// Pieces of the objects overlay that other layers and tests reach on their own: the
// fixed colours it paints with, the lettering's letter boxes and its baseline handles.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "app/canvas/paint.hpp"
#include "app/state/core/canvas_view.hpp"
#include "geom/geom.hpp"

namespace tavelo::app::canvas::overlay {

// Premultiplied, as the toolkit stores colours.
inline constexpr Color shadow_90{0, 0, 0, 90};
inline constexpr Color shadow_100{0, 0, 0, 100};
inline constexpr Color shadow_110{0, 0, 0, 110};
inline constexpr Color outline_ink{11, 14, 21, 90};
inline constexpr Color white{255, 255, 255, 255};
inline constexpr Color ghost_white{140, 140, 140, 140};
inline constexpr Color rung_grey{191, 191, 191, 191};
inline constexpr Color letter_grey{179, 179, 179, 179};
inline constexpr Color dark_ink{21, 26, 36, 255};
inline constexpr Color entry_green{70, 190, 110, 255};
inline constexpr Color exit_red{224, 84, 70, 255};
inline constexpr Color jump_magenta{230, 60, 120, 255};
inline constexpr Color trim_slate{52, 62, 82, 255};

// One laid-out letter as the overlay boxes it: its box in mm and its character index.
struct LetterBox {
  geom::BBox box;
  std::size_t index = 0;
};
// Every letter's box grown by 2 points and dashed; the hovered letter in the accent.
void paint_letter_boxes(const gui::Painter& painter, const View& view, std::span<const LetterBox> boxes,
                        std::optional<std::size_t> hovered, Color accent);

// A lettering's baseline handles, mm: the tilt handle, the curve handle and the two ends
// of the baseline between them.
struct BaselineMarks {
  geom::Pt tilt;
  geom::Pt curve;
  geom::Pt start;
  geom::Pt end;
};
void paint_baseline_marks(const gui::Painter& painter, const View& view, const BaselineMarks& marks, Color accent);

}  // namespace tavelo::app::canvas::overlay
