// The preview column's and part card's models over a finished preview: which part lies under
// a point or a click, the parts in the card's order and stepping through them, the card's
// texts, a kind chosen for a part and how it replaces the older choice for that part, the
// artwork's fit in the panel, the figures line, and the pictures the column uploads.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/state/auto/auto_preview.hpp"
#include "app/state/auto/auto_state.hpp"
#include "app/state/core/host.hpp"
#include "autodigitize/options/analysis.hpp"
#include "autodigitize/options/options.hpp"
#include "base/rgb.hpp"
#include "geom/geom.hpp"
#include "image/image.hpp"

namespace tavelo::app {
namespace auto_ {

using autodigitize::RegionKind;

// ---- the grid ----

// The analysis grid of a preview: its width and height in pixels. Both 0 when the
// preview's labels do not cover exactly width x height pixels, so that nothing is ever
// looked up past them.
struct GridSize {
  std::size_t width = 0;
  std::size_t height = 0;
  friend bool operator==(const GridSize&, const GridSize&) = default;
};
GridSize grid_size(const Preview& preview);

// The region under a point in design millimetres: the grid pixel at floor((p − origin) /
// pixel size), none outside the grid, on a pixel of no part, or on a label naming no region.
std::optional<std::size_t> region_at(const Preview& preview, geom::Pt p);

// ---- the card's parts ----

// Every region index, by area, largest first; equal areas keep the lower index first.
std::vector<std::size_t> part_order(const autodigitize::Analysis& analysis);

// "Part {} of {}" for a picked part found in the order, else "{} parts" (one part too).
std::string card_title(std::span<const std::size_t> order, std::optional<std::size_t> picked);

enum class Step : std::uint8_t { Next, Previous };
// The part a step goes to: from the picked part's position on, wrapping round; without a
// picked part (or one not in the order) Next starts at the first and Previous at the last.
// None only for an empty order.
std::optional<std::size_t> step_part(std::span<const std::size_t> order, std::optional<std::size_t> picked, Step step);

// The card's kinds in segment order.
inline constexpr std::array<RegionKind, 4> card_kinds{RegionKind::Fill, RegionKind::Satin, RegionKind::Run,
                                                      RegionKind::Skip};
// A part is sewn as satin arms inside a fill when it is wider than this (mm).
inline constexpr double satin_arms_above_mm = 7.0;

// The segment labels for a part, in card_kinds order: the kind's name for the part's width,
// " (suggested)" after the part's default kind.
std::array<std::string, 4> kind_labels(const autodigitize::Region& part);
// The position of a kind in card_kinds.
std::size_t kind_position(RegionKind kind);

// A kind the person chose for a part: the part's pick point, the kind, and the kind the
// analysis chose for it.
struct KindChoice {
  geom::Pt point;
  RegionKind kind = RegionKind::Fill;
  RegionKind default_kind = RegionKind::Fill;
  friend bool operator==(const KindChoice&, const KindChoice&) = default;
};
// The report for choosing the segment at `position`: none for the kind already in force
// (or a position past the segments).
std::optional<KindChoice> kind_choice(const autodigitize::Region& part, std::size_t position);

// Replaces the person's choice for the part under the choice's point: every entry whose
// point lies on the same part goes (entries on no part go only when the choice's point is
// on none either), the rest keep their order; then the choice is appended unless it is the
// default kind, so that at most one entry names a part and the suggested kind needs none.
void apply_kind_choice(std::vector<std::pair<geom::Pt, RegionKind>>& part_kinds, const Preview& preview,
                       const KindChoice& choice);

// "{thread}, {width} mm wide, {area} mm²": the width with one decimal, the area whole.
std::string info_text(const autodigitize::Analysis& analysis, const autodigitize::Region& part);
// "A gradient: one fill, {} blending into {}." for a part with a gradient.
std::optional<std::string> gradient_text(const autodigitize::Region& part);
// For a part outside the subject: whether it is left out, or sewn as the person chose.
std::optional<std::string_view> outside_subject_line(const autodigitize::Region& part);

inline constexpr std::string_view none_picked_line =
    "Click a part of the preview, or step through them, to choose how it's sewn.";
inline constexpr std::string_view left_out_line =
    "Left out: it's outside the subject Vision found. Choose how to sew it to put it back.";
inline constexpr std::string_view sewn_outside_line = "Outside the subject Vision found, sewn as you chose.";

// ---- the panel ----

inline constexpr float panel_width = 360.0f;
inline constexpr float panel_height = 280.0f;
inline constexpr float image_room_width = 340.0f;
inline constexpr float image_room_height = 260.0f;

// The size a w x h pixel artwork is drawn at: scaled by the smaller of 340 / w and
// 260 / h (340 / w alone when the second is not a number).
struct Fit {
  float width = 0.0f;
  float height = 0.0f;
  friend bool operator==(const Fit&, const Fit&) = default;
};
Fit fit_artwork(float width, float height);

// Where a picture of `picture` pixels lies over the image rectangle of a grid of `grid`
// pixels: the picture is the grid's top-left part at the grid's scale, so a picture cut
// short of a large grid covers only its share of the rectangle.
Rect picture_rect(const Rect& image, GridSize picture, GridSize grid);

// "{} object(s) in {} thread(s): about {} stitch(es) and {} trim(s).", the stitches already
// written with thousands separators; each noun is singular only for exactly 1.
std::string statistics_line(std::size_t objects, std::size_t colours, std::string_view stitches, std::size_t trims);

// What a primary click at `pointer` on the image rectangle does to the picked point: none
// when nothing changes (the Artwork view, a click off the grid), else the new value (the
// part's pick point, or none on a pixel of no part).
struct PickChange {
  std::optional<geom::Pt> picked;
  friend bool operator==(const PickChange&, const PickChange&) = default;
};
std::optional<PickChange> click_pick(const Preview& preview, View view, const Rect& image, float pointer_x,
                                     float pointer_y);

// ---- the pictures ----

// The Parts view: every pixel of a part in its thread's colour, its look by the kind in
// force (fill solid, satin stripes, run checks, a faint skip); transparent elsewhere. The
// grid's size.
TextureImage parts_pixels(const Preview& preview);
// The Stitches view: the preview's picture as it is.
TextureImage stitches_pixels(const Preview& preview);
// Paints the outline of `part` in `colour`, three pixels wide across the part's edge, into
// a picture of the grid's top-left pixels (the grid itself or a smaller one).
void outline_part(TextureImage& picture, const Preview& preview, std::size_t part, Rgb colour);
// The picture of a view (Stitches or Parts) with the outline of the part under `picked`.
TextureImage preview_pixels(const Preview& preview, View view, std::optional<geom::Pt> picked, Rgb accent);

// The Artwork view's veil in the fabric colour: for Photo from the subject mask (the more
// background, the more veil), otherwise over the grid on the parts left out for lying
// outside the subject. None when what it needs is missing.
std::optional<TextureImage> subject_veil(autodigitize::Preset preset, Rgb fabric, const image::GreyImage* mask,
                                         const Preview* preview);

}  // namespace auto_
}  // namespace tavelo::app
