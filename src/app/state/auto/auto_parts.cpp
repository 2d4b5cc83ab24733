/*
 * Answers the preview column's and part card's questions from a finished preview, without keeping
 * any state of its own. Lookups by point, click or pixel start at grid_size, which gives an empty
 * grid when the labels do not fit it, so the indexing that follows stays inside the label list.
 * Points and clicks are both reduced to a grid pixel, and its label is checked against the regions
 * before use. Picks and chosen kinds are held as points rather than region indices and are
 * resolved again against whichever preview is passed in. The pictures are built from the same
 * labels, so a click and the painted part agree.
 */
#include "app/state/auto/auto_parts.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <cstdint>
#include <numeric>

#include <fmt/format.h>

namespace tavelo::app {
namespace auto_ {

namespace {
namespace parts_detail {

// The region a label names, none for −1 and for a label past the regions.
std::optional<std::size_t> region_of(const Preview& preview, std::int32_t label) {
  if (label < 0 || static_cast<std::size_t>(label) >= preview.analysis.regions.size()) return std::nullopt;
  return static_cast<std::size_t>(label);
}

// The grid pixel a position in pixels lies on, none outside: NaN and negatives included.
std::optional<std::size_t> pixel_at(double ux, double uy, GridSize grid) {
  // Written as negated comparisons because a comparison with NaN is false, so NaN falls into the
  // refusal.
  if (!(ux >= 0.0) || !(uy >= 0.0)) return std::nullopt;
  const double fx = std::floor(ux);
  const double fy = std::floor(uy);
  // The bounds are compared as doubles before the casts, since converting a double too large for
  // size_t is undefined. On a grid 10 wide, (5.7, 2.1) gives 2 * 10 + 5 = 25; a 0 x 0 grid refuses
  // every position.
  if (!(fx < static_cast<double>(grid.width)) || !(fy < static_cast<double>(grid.height))) return std::nullopt;
  return static_cast<std::size_t>(fy) * grid.width + static_cast<std::size_t>(fx);
}

// The thread colour a part is shown in: grey for a colour without a thread, as the
// design shows a thread index past its list.
Rgb part_rgb(const autodigitize::Analysis& analysis, const autodigitize::Region& part) {
  if (part.colour < analysis.threads.size()) return analysis.threads[part.colour].rgb;
  return Rgb{128, 128, 128};
}

std::uint8_t scaled(std::uint8_t channel, double factor) {
  // The cast drops the fraction: 128 at 0.7 is 89.6 and becomes 89.
  return static_cast<std::uint8_t>(std::clamp(static_cast<double>(channel) * factor, 0.0, 255.0));
}

TextureImage blank(std::size_t width, std::size_t height) {
  TextureImage out;
  out.width = static_cast<std::uint32_t>(width);
  out.height = static_cast<std::uint32_t>(height);
  // Zero bytes are transparent black, so a pixel the caller never paints stays clear.
  out.rgba.assign(width * height * 4, 0);
  return out;
}

void put(TextureImage& picture, std::size_t x, std::size_t y, Rgb c, std::uint8_t alpha) {
  // Off-picture pixels are dropped silently. outline_part relies on this when the picture is
  // smaller than the grid it walks.
  if (x >= picture.width || y >= picture.height) return;
  const std::size_t at = (y * picture.width + x) * 4;
  if (at + 3 >= picture.rgba.size()) return;
  picture.rgba[at] = c.r;
  picture.rgba[at + 1] = c.g;
  picture.rgba[at + 2] = c.b;
  picture.rgba[at + 3] = alpha;
}

// No pick and a pick missing from the order give the same empty answer, so card_title and
// step_part treat a pick left over from other parts as no pick.
std::optional<std::size_t> position_in(std::span<const std::size_t> order, std::optional<std::size_t> part) {
  if (!part) return std::nullopt;
  const auto it = std::find(order.begin(), order.end(), *part);
  if (it == order.end()) return std::nullopt;
  return static_cast<std::size_t>(it - order.begin());
}

}  // namespace parts_detail
}  // namespace

GridSize grid_size(const Preview& preview) {
  const std::size_t w = preview.analysis.labels.width;
  const std::size_t h = preview.analysis.labels.height;
  // Divides instead of multiplying w by h, so a huge size cannot wrap round to a matching product.
  // The remainder is needed too: 12 labels for 5 x 2 pass the division (12 / 5 = 2) but leave 2
  // over and are refused.
  if (w == 0 || h == 0 || preview.labels.size() / w != h || preview.labels.size() % w != 0) return {};
  return {w, h};
}

std::optional<std::size_t> region_at(const Preview& preview, geom::Pt p) {
  const GridSize grid = grid_size(preview);
  const double size = preview.analysis.mm_per_px;
  // A pixel size of 0 needs no check here: the division gives an infinity or NaN, and pixel_at
  // refuses both.
  const double ux = (p.x - preview.analysis.origin.x) / size;
  const double uy = (p.y - preview.analysis.origin.y) / size;
  const auto at = parts_detail::pixel_at(ux, uy, grid);
  if (!at) return std::nullopt;
  return parts_detail::region_of(preview, preview.labels[*at]);
}

std::vector<std::size_t> part_order(const autodigitize::Analysis& analysis) {
  std::vector<std::size_t> order(analysis.regions.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // A total order on the areas (NaN included); the stable sort keeps equal areas by index.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const double x = analysis.regions[a].area;
    const double y = analysis.regions[b].area;
    // A plain > would not be a valid ordering for the sort once an area is NaN. Under strong_order
    // a positive NaN ranks above every number and so comes first.
    return std::strong_order(x, y) == std::strong_ordering::greater;
  });
  return order;
}

std::string card_title(std::span<const std::size_t> order, std::optional<std::size_t> picked) {
  if (const auto at = parts_detail::position_in(order, picked))
    return fmt::format("Part {} of {}", *at + 1, order.size());
  return fmt::format("{} parts", order.size());
}

std::optional<std::size_t> step_part(std::span<const std::size_t> order, std::optional<std::size_t> picked, Step step) {
  const std::size_t n = order.size();
  if (n == 0) return std::nullopt;
  const auto at = parts_detail::position_in(order, picked);
  if (!at) return step == Step::Next ? order.front() : order.back();
  // Adding n before taking 1 away keeps the unsigned sum from going below zero: Previous from
  // position 0 of 5 is (0 + 5 - 1) % 5 = 4, the last part.
  return step == Step::Next ? order[(*at + 1) % n] : order[(*at + n - 1) % n];
}

std::array<std::string, 4> kind_labels(const autodigitize::Region& part) {
  std::array<std::string, 4> out;
  // Strictly above the limit: a part exactly 7.0 mm wide is not wide.
  const bool wide = part.width > satin_arms_above_mm;
  for (std::size_t i = 0; i < card_kinds.size(); ++i) {
    const std::string_view name = autodigitize::label(card_kinds[i], wide);
    // Compared with auto_kind, not with the kind in force, so the mark stays on the same segment
    // whatever the person chooses.
    out[i] = card_kinds[i] == part.auto_kind ? fmt::format("{} (suggested)", name) : std::string(name);
  }
  return out;
}

std::size_t kind_position(RegionKind kind) {
  const auto it = std::find(card_kinds.begin(), card_kinds.end(), kind);
  // A kind not in the list falls back to position 0, the Fill segment.
  return it == card_kinds.end() ? 0 : static_cast<std::size_t>(it - card_kinds.begin());
}

std::optional<KindChoice> kind_choice(const autodigitize::Region& part, std::size_t position) {
  // The test is against the kind in force, while the report carries auto_kind as the default.
  // Going back to the suggested kind is therefore still reported, and apply_kind_choice can then
  // drop the stored entry.
  if (position >= card_kinds.size() || card_kinds[position] == part.kind) return std::nullopt;
  return KindChoice{part.centre, card_kinds[position], part.auto_kind};
}

void apply_kind_choice(std::vector<std::pair<geom::Pt, RegionKind>>& part_kinds, const Preview& preview,
                       const KindChoice& choice) {
  // Optional equality is the matching rule: the same part, or both on none.
  const std::optional<std::size_t> target = region_at(preview, choice.point);
  // Erasing comes before the append, or the new entry would match the target and be removed with
  // the old ones.
  std::erase_if(part_kinds,
                [&](const std::pair<geom::Pt, RegionKind>& entry) { return region_at(preview, entry.first) == target; });
  if (choice.kind != choice.default_kind) part_kinds.emplace_back(choice.point, choice.kind);
}

std::string info_text(const autodigitize::Analysis& analysis, const autodigitize::Region& part) {
  const std::string name = part.colour < analysis.threads.size() ? analysis.threads[part.colour].name : "Unknown";
  // Halves away from zero, as everywhere else, not to even as the formatter would.
  return fmt::format("{}, {:.1f} mm wide, {:.0f} mm\u00b2", name, std::round(part.width * 10.0) / 10.0,
                     std::round(part.area));
}

std::optional<std::string> gradient_text(const autodigitize::Region& part) {
  if (!part.ramp) return std::nullopt;
  return fmt::format("A gradient: one fill, {} blending into {}.", part.ramp->thread_a.name, part.ramp->thread_b.name);
}

std::optional<std::string_view> outside_subject_line(const autodigitize::Region& part) {
  // Tests the analysis's kind first, so a part it would have sewn gets no line even when the
  // person chose Skip for it.
  if (part.auto_kind != RegionKind::Skip) return std::nullopt;
  return part.kind == RegionKind::Skip ? left_out_line : sewn_outside_line;
}

Fit fit_artwork(float width, float height) {
  // The smaller ratio keeps both sides within the room, and small artwork is enlarged. 680 x 260
  // gives min(0.5, 1) = 0.5 and is drawn at 340 x 130; 34 x 26 gives 10 and fills 340 x 260.
  const float s = std::fmin(image_room_width / width, image_room_height / height);
  return {width * s, height * s};
}

Rect picture_rect(const Rect& image, GridSize picture, GridSize grid) {
  if (grid.width == 0 || grid.height == 0) return image;
  // Capped at 1 so the picture never reaches past the image rectangle. A picture 2000 wide on a
  // grid of 2500 covers 0.8 of the width.
  const float fx = std::fmin(1.0f, static_cast<float>(picture.width) / static_cast<float>(grid.width));
  const float fy = std::fmin(1.0f, static_cast<float>(picture.height) / static_cast<float>(grid.height));
  return Rect{image.min_x, image.min_y, image.min_x + image.width() * fx, image.min_y + image.height() * fy};
}

std::string statistics_line(std::size_t objects, std::size_t colours, std::string_view stitches, std::size_t trims) {
  return fmt::format("{} object{} in {} thread{}: about {} stitch{} and {} trim{}.", objects,
                     objects == 1 ? "" : "s", colours, colours == 1 ? "" : "s", stitches, stitches == "1" ? "" : "es",
                     trims, trims == 1 ? "" : "s");
}

std::optional<PickChange> click_pick(const Preview& preview, View view, const Rect& image, float pointer_x,
                                     float pointer_y) {
  if (view == View::Artwork) return std::nullopt;
  const GridSize grid = grid_size(preview);
  // Maps the pointer by its share of the rectangle: with min_x 10, width 200 and a grid 400 wide,
  // a pointer at 60 lands on 100. A rectangle of no width gives an infinity or NaN, which the
  // range test below refuses.
  const float ux = (pointer_x - image.min_x) / image.width() * static_cast<float>(grid.width);
  const float uy = (pointer_y - image.min_y) / image.height() * static_cast<float>(grid.height);
  // Strictly inside: a pointer on the rectangle's far edge is off the grid.
  if (!(ux >= 0.0f && ux < static_cast<float>(grid.width) && uy >= 0.0f && uy < static_cast<float>(grid.height))) {
    return std::nullopt;
  }
  const auto at = parts_detail::pixel_at(ux, uy, grid);
  if (!at) return std::nullopt;
  const auto part = parts_detail::region_of(preview, preview.labels[*at]);
  // A PickChange holding no point clears the pick, whereas returning nothing leaves it as it was.
  if (!part) return PickChange{std::nullopt};
  // Reports the part's centre rather than the clicked spot, so every click on one part yields the
  // same point.
  return PickChange{preview.analysis.regions[*part].centre};
}

TextureImage parts_pixels(const Preview& preview) {
  const GridSize grid = grid_size(preview);
  TextureImage out = parts_detail::blank(grid.width, grid.height);
  const autodigitize::Analysis& a = preview.analysis;
  for (std::size_t y = 0; y < grid.height; ++y) {
    for (std::size_t x = 0; x < grid.width; ++x) {
      const auto part = parts_detail::region_of(preview, preview.labels[y * grid.width + x]);
      if (!part) continue;
      const autodigitize::Region& r = a.regions[*part];
      double f = 1.0;
      std::uint8_t alpha = 255;
      switch (r.kind) {
        case RegionKind::Fill: break;
        // Bit 2 of x + y flips every four steps, which makes diagonal stripes: sums 0 to 3 keep
        // the full colour, 4 to 7 are darkened.
        case RegionKind::Satin: f = ((x + y) & 4u) != 0 ? 0.78 : 1.0; break;
        // Integer division groups the pixels into 3 x 3 blocks, and alternate blocks are darkened.
        case RegionKind::Run: f = (x / 3 + y / 3) % 2 == 0 ? 0.7 : 1.0; break;
        // Only the opacity varies here: two of every six diagonals are stronger, the other four
        // fainter.
        case RegionKind::Skip: alpha = (x + y) % 6 < 2 ? 150 : 45; break;
      }
      const Rgb c = parts_detail::part_rgb(a, r);
      parts_detail::put(out, x, y,
                        Rgb{parts_detail::scaled(c.r, f), parts_detail::scaled(c.g, f), parts_detail::scaled(c.b, f)},
                        alpha);
    }
  }
  return out;
}

TextureImage stitches_pixels(const Preview& preview) {
  const image::RgbaImage& p = preview.image;
  TextureImage out;
  // A picture whose bytes do not match its size is shown as nothing rather than read past.
  if (p.width == 0 || p.height == 0 || p.rgba.size() != std::size_t{p.width} * p.height * 4) return out;
  out.width = p.width;
  out.height = p.height;
  out.rgba = p.rgba;
  return out;
}

void outline_part(TextureImage& picture, const Preview& preview, std::size_t part, Rgb colour) {
  const GridSize grid = grid_size(preview);
  if (picture.rgba.size() != std::size_t{picture.width} * picture.height * 4) return;
  // Has no bounds check of its own; callers must keep x and y inside the grid.
  const auto label_at = [&](std::size_t x, std::size_t y) { return preview.labels[y * grid.width + x]; };
  const auto target = static_cast<std::int32_t>(part);
  // Only the grid pixels the picture holds are looked at: past them nothing is painted.
  const std::size_t w = std::min<std::size_t>(grid.width, picture.width + 1);
  // One row and column beyond the picture are still visited, because an edge pixel just outside it
  // paints a neighbour that lies inside.
  const std::size_t h = std::min<std::size_t>(grid.height, picture.height + 1);
  for (std::size_t y = 0; y < h; ++y) {
    for (std::size_t x = 0; x < w; ++x) {
      if (label_at(x, y) != target) continue;
      // The border tests must stay first: they short-circuit the label lookups, which would
      // otherwise wrap at x - 1 or read past the grid.
      const bool edge = x == 0 || y == 0 || x + 1 == grid.width || y + 1 == grid.height ||
                        label_at(x - 1, y) != target || label_at(x + 1, y) != target || label_at(x, y - 1) != target ||
                        label_at(x, y + 1) != target;
      if (!edge) continue;
      parts_detail::put(picture, x, y, colour, 255);
      // Painting the neighbours on both sides widens the line to three pixels, so it also covers
      // pixels of adjoining parts.
      if (x > 0) parts_detail::put(picture, x - 1, y, colour, 255);
      if (x + 1 < grid.width) parts_detail::put(picture, x + 1, y, colour, 255);
      if (y > 0) parts_detail::put(picture, x, y - 1, colour, 255);
      if (y + 1 < grid.height) parts_detail::put(picture, x, y + 1, colour, 255);
    }
  }
}

TextureImage preview_pixels(const Preview& preview, View view, std::optional<geom::Pt> picked, Rgb accent) {
  TextureImage out = view == View::Parts ? parts_pixels(preview) : stitches_pixels(preview);
  if (picked) {
    // A pick that falls on no part of this preview simply draws no outline.
    if (const auto part = region_at(preview, *picked)) outline_part(out, preview, *part, accent);
  }
  return out;
}

std::optional<TextureImage> subject_veil(autodigitize::Preset preset, Rgb fabric, const image::GreyImage* mask,
                                         const Preview* preview) {
  if (preset == autodigitize::Preset::Photo) {
    if (mask == nullptr || mask->width == 0 || mask->height == 0 ||
        mask->grey.size() != std::size_t{mask->width} * mask->height) {
      return std::nullopt;
    }
    TextureImage out = parts_detail::blank(mask->width, mask->height);
    for (std::size_t i = 0; i < mask->grey.size(); ++i) {
      // Mask value 255 gives no veil, 55 gives 200 * 0.8 = 160, and 0 gives the strongest, 204.
      const double alpha = std::clamp((255.0 - mask->grey[i]) * 0.8, 0.0, 255.0);
      parts_detail::put(out, i % mask->width, i / mask->width, fabric, static_cast<std::uint8_t>(alpha));
    }
    return out;
  }
  if (preview == nullptr) return std::nullopt;
  const GridSize grid = grid_size(*preview);
  // Testing the width is enough, since grid_size returns both sides as 0 or neither.
  if (grid.width == 0) return std::nullopt;
  TextureImage out = parts_detail::blank(grid.width, grid.height);
  for (std::size_t i = 0; i < preview->labels.size(); ++i) {
    const auto part = parts_detail::region_of(*preview, preview->labels[i]);
    // Both kinds must be Skip: a part the person put back loses its veil, and one only the person
    // skipped never gets it.
    const bool left_out = part && preview->analysis.regions[*part].auto_kind == RegionKind::Skip &&
                          preview->analysis.regions[*part].kind == RegionKind::Skip;
    parts_detail::put(out, i % grid.width, i / grid.width, fabric, left_out ? 204 : 0);
  }
  return out;
}

}  // namespace auto_
}  // namespace tavelo::app
