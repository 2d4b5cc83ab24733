/*
 * Supplies preset defaults for a digitizing run, refuses options it must not get, and places
 * artwork pixels in design millimetres. A preset read from its command-line word selects defaults
 * through for_preset, and check_outside then judges the options against the artwork's size. The
 * placement divides by the artwork width only, so one scale serves both axes. Nothing here keeps
 * changing state; the one shared object is a constant empty mask.
 */
#include "autodigitize/options/options.hpp"

#include <cmath>

#include <fmt/format.h>

namespace tavelo::autodigitize {

namespace {
// A single static image, so that Subject::image can return a reference that stays valid even when
// the subject holds no mask.
const image::GreyImage& no_mask() {
  static const image::GreyImage empty;
  return empty;
}
}  // namespace

Subject Subject::make(image::GreyImage grey) { return Subject{std::make_shared<const image::GreyImage>(std::move(grey))}; }

const image::GreyImage& Subject::image() const { return mask ? *mask : no_mask(); }

bool operator==(const Subject& a, const Subject& b) {
  // Sharing one mask, or both having none, settles equality without reading pixels.
  if (a.mask == b.mask) return true;
  return a.image() == b.image();
}

std::string_view label(Preset preset) {
  switch (preset) {
    case Preset::Logo: return "Logo";
    case Preset::LineArt: return "Line art";
    case Preset::Photo: return "Photo";
  }
  return "Logo";
}

std::string_view word(Preset preset) {
  switch (preset) {
    case Preset::Logo: return "logo";
    case Preset::LineArt: return "line-art";
    case Preset::Photo: return "photo";
  }
  return "logo";
}

std::optional<Preset> preset_from_word(std::string_view w) {
  // Matching goes through word(), so parsing and printing agree; the match is exact, and a new
  // preset must also join this list.
  for (Preset p : {Preset::Logo, Preset::LineArt, Preset::Photo}) {
    if (word(p) == w) return p;
  }
  return std::nullopt;
}

std::string_view label(RegionKind kind, bool wide_arms) {
  switch (kind) {
    case RegionKind::Fill: return "Fill";
    case RegionKind::Satin: return wide_arms ? "Fill with satin arms" : "Satin";
    case RegionKind::Run: return "Run";
    case RegionKind::Skip: return "Don't sew";
  }
  return "Fill";
}

AutoOpts AutoOpts::for_preset(Preset preset) {
  AutoOpts o;
  o.preset = preset;
  if (preset == Preset::LineArt) o.blended_gradients = false;
  // A photo keeps the paper round it unsewn like any artwork: sewn, a flat white ground
  // becomes one canvas-sized fill that buries the subject.
  if (preset == Preset::Photo) {
    o.satin_narrow_bands = false;
    o.blended_gradients = false;
    o.spacing_mm = 0.42;
    o.patch_mode = PatchMode::Off;
  }
  return o;
}

Status check_outside(const AutoOpts& opts, std::uint32_t artwork_width, std::uint32_t artwork_height) {
  if (opts.colours && *opts.colours > max_colours) {
    return fail_with(fmt::format("At most {} thread colours can be kept, not {}.", max_colours, *opts.colours));
  }
  // NaN compares false with everything, so the sign test alone would let it through.
  if (!std::isfinite(opts.width_mm) || opts.width_mm <= 0.0) {
    return fail_with("The width must be a positive number of millimetres.");
  }
  if (!std::isfinite(opts.max_px_per_mm) || opts.max_px_per_mm <= 0.0) {
    return fail_with("The working resolution must be a positive number of pixels per millimetre.");
  }
  // The working image is at least 6 and at most max(max_px_per_mm, 6) pixels per mm across
  // the finished width, or the artwork's own resolution when that lies in between.
  const double natural = std::fmax(artwork_width, 1.0) / std::fmax(opts.width_mm, 1.0);
  const double cap = std::fmax(opts.max_px_per_mm, 6.0);
  // For artwork 1800 pixels wide at 90 mm with a cap of 12, natural is 20, ppm 12 and scale 0.6,
  // giving 1080 working pixels across.
  const double ppm = std::fmin(std::fmax(natural, 6.0), cap);
  const double scale = ppm / natural;
  const double w = std::fmax(std::round(artwork_width * scale), 1.0);
  const double h = std::fmax(std::round(artwork_height * scale), 1.0);
  if (w * h > static_cast<double>(max_working_pixels)) {
    return fail_with(fmt::format(
        "The artwork would be analysed at {:.0f} x {:.0f} pixels, more than the limit of {} million; "
        "choose a smaller width or resolution.",
        w, h, max_working_pixels / 1'000'000));
  }
  return {};
}

Pt artwork_to_design(Pt p, std::uint32_t artwork_width, std::uint32_t artwork_height, const AutoOpts& opts) {
  const double w = artwork_width == 0 ? 1.0 : static_cast<double>(artwork_width);
  const double s = opts.width_mm / w;
  // A 200 x 100 artwork at 90 mm has s = 0.45, so pixel corner (0, 0) lands at (-45, -22.5) from
  // the centre.
  return p * s - Pt{w * s / 2.0, static_cast<double>(artwork_height) * s / 2.0} + opts.centre;
}

// Only the address is kept, so the image must outlive the Artwork.
Artwork Artwork::of(const image::RgbaImage& whole) { return Artwork{&whole, {whole.width, whole.height}}; }

std::string not_patch_note(std::string_view reason) { return fmt::format("Not sewn as a patch: {}.", reason); }

}  // namespace tavelo::autodigitize
