// The words of the machine limits sheet: what a DST file can carry and how the Poolin EOX
// reads one, as two headed lists of bullet rows between a subtitle and a closing note.
// The sheet draws them as they stand; it reads no setting and formats no number.
#pragma once

#include <array>
#include <span>
#include <string_view>

namespace tavelo::app {
namespace limits_text {

inline constexpr std::string_view title = "DST and Poolin EOX limits";
inline constexpr std::string_view subtitle = "What a DST file can carry, and how the EOX reads it.";

inline constexpr std::array<std::string_view, 6> dst_rows{
    "Positions in 0.1 mm steps; Tavelo rounds every point to that grid absolutely, so rounding never drifts.",
    "At most 12.1 mm per stitch or jump on each axis. Longer moves are split into even steps.",
    "No colours: only colour changes. A stop is the same command as a colour change, so pauses are extra steps on "
    "the same needle.",
    "No trim command: a trim is three jumps that cancel out.",
    "The header holds the label (16 characters), record and colour-change counts and the design's extents.",
    "Thread colours in TC header lines are an extension some software reads; it's off by default.",
};

inline constexpr std::array<std::string_view, 10> eox_rows{
    "Reads DST and DSB only, from FAT32 USB sticks under 64 GB or over Wi-Fi (InStitch Cloud).",
    "Trims after 3 jumps in a row (its Jump Stitch setting); Tavelo writes trims that way.",
    "At most 200 colour steps per design. Tavelo's checks flag designs over that.",
    "Steps longer than 6.5 mm are split by the machine (Auto Jump); Tavelo splits satins at 6.5 mm by default so you "
    "control where.",
    "Same-needle steps run on without stopping (Same Color Auto Start). For a pause, set the Appliqu\u00E9 flag on "
    "the step after it, or sew in A/M mode.",
    "Frame-out for applique happens on the panel (Set Offset or the Appliqu\u00E9 flag). DST has no frame-out "
    "command: a frame-forward move in a file is just a move.",
    "Choosing a cap frame rotates the design 180\u00B0. Don't rotate cap designs yourself.",
    "It adds its own lock stitches at trims (Trim Lock Stitch), on top of Tavelo's ties.",
    "Largest built-in flat frame: 510 \u00D7 320 mm, though the maker's data sheet says 500 \u00D7 350.",
    "Unconfirmed: how the machine reads +Y/\u2212Y in the header. Tavelo writes them as commercial DST files do (+Y is "
    "the extent above the start).",
};

struct Section {
  std::string_view heading;
  std::span<const std::string_view> rows;
};

// The body in drawing order: each heading with the bullet rows under it.
inline constexpr std::array<Section, 2> sections{{
    {"The DST file", dst_rows},
    {"On the Poolin EOX", eox_rows},
}};

inline constexpr std::string_view bullet = "\u2022";
inline constexpr std::string_view closing_note =
    "None of this has been sewn on an EOX yet: physical sew-out tests are listed as pending in "
    "docs/SEWOUT_CHECKS.md.";
inline constexpr std::string_view close = "Close";

}  // namespace limits_text
}  // namespace tavelo::app
