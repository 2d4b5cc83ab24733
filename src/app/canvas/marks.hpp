// The measuring and spacing marks' placement of gap labels, apart from the painting so
// it can be tried on its own: each label's box beside its dimension line, moved up or
// down by whole label heights until it covers nothing placed before it.
#pragma once

#include <span>
#include <vector>

#include "app/canvas/paint.hpp"

namespace tavelo::app::canvas::marks {

// One gap's dimension line on screen and its label's text size.
struct GapLabel {
  Vec2 from;
  Vec2 until;
  bool vertical = false;  // an up or down gap
  Vec2 text;              // the laid-out text's width and height
};

// The area under the selection box the size label takes, which gap labels keep clear of.
gui::Rect size_label_area(const gui::Rect& selection);

// The boxes of the labels, in order: 10 points wider and 4 taller than the text, beside
// the middle of the line (6 points right of a vertical one, centred and 4 points above a
// horizontal one), then moved clear of `reserved` and of every box placed before.
std::vector<gui::Rect> place_gap_labels(std::span<const GapLabel> labels, std::span<const gui::Rect> reserved);

}  // namespace tavelo::app::canvas::marks
