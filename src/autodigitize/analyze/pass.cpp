#include "autodigitize/analyze/pass.hpp"

#include <cmath>

#include "zorl/core/numeric.hpp"
#include "zorl/product/crash.hpp"

namespace tavelo::autodigitize {

Resolution working_resolution(std::uint32_t width, std::uint32_t height, double width_mm, double max_px_per_mm) {
  // fmax drops NaN; an infinite width would make the natural resolution 0, so it counts as
  // 1 mm like any width below 1 (the options' check refuses both before a run).
  const double mm = std::isfinite(width_mm) ? std::fmax(width_mm, 1.0) : 1.0;
  const double natural = std::fmax(static_cast<double>(width), 1.0) / mm;
  const double cap = std::fmax(max_px_per_mm, 6.0);
  const double clamped = std::fmin(std::fmax(natural, 6.0), cap);
  Resolution r;
  r.natural = natural;
  double w = static_cast<double>(width);
  double h = static_cast<double>(height);
  if (std::fabs(clamped - natural) / natural < 0.02) {
    r.px_per_mm = natural;
  } else {
    r.resample = true;
    r.px_per_mm = clamped;
    w = std::fmax(std::round(w * clamped / natural), 1.0);
    h = std::fmax(std::round(h * clamped / natural), 1.0);
  }
  // Beyond the pixel limit the resolution drops until the working image fits: every later
  // stage allocates per working pixel.
  if (w * h > static_cast<double>(max_working_pixels)) {
    const double f = std::sqrt(static_cast<double>(max_working_pixels) / (w * h));
    r.px_per_mm *= f;
    r.resample = true;
    w = std::fmax(std::floor(w * f), 1.0);
    h = std::fmax(std::floor(h * f), 1.0);
  }
  r.filter = r.px_per_mm > natural ? image::Filter::CatmullRom : image::Filter::Triangle;
  r.width = zorl::core::saturate_cast<std::uint32_t>(w);
  r.height = zorl::core::saturate_cast<std::uint32_t>(h);
  return r;
}

Resizers Resizers::standard() {
  Resizers r;
  r.rgba = [](const image::RgbaImage& s, std::uint32_t w, std::uint32_t h, image::Filter f) {
    return image::resize(s, w, h, f);
  };
  r.grey = [](const image::GreyImage& s, std::uint32_t w, std::uint32_t h, image::Filter f) {
    return image::resize(s, w, h, f);
  };
  return r;
}

std::vector<color::Oklab> pixel_colours(const image::RgbaImage& img) {
  std::vector<color::Oklab> out(std::size_t{img.width} * img.height);
  // Artwork comes in runs of one colour; the conversion is a pure function of R, G, B, so a
  // run reuses its first pixel's value.
  Rgb last{};
  color::Oklab last_lab = color::oklab(last);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const std::uint8_t* p = &img.rgba[i * 4];
    const Rgb c{p[0], p[1], p[2]};
    if (c != last) {
      last = c;
      last_lab = color::oklab(c);
    }
    out[i] = last_lab;
  }
  return out;
}

bool reduced_is_working(const Resolution& res, image::ImageSize size, image::ImageSize to) {
  return to != size && res.resample && res.filter == image::Filter::Triangle && res.width == to.width &&
         res.height == to.height;
}

std::optional<Working> start_pass(const image::RgbaImage& artwork, const AutoOpts& opts, Progress& progress,
                                  const Resizers& resizers) {
  return start_pass(Artwork::of(artwork), opts, progress, resizers);
}

std::optional<Working> start_pass(const Artwork& artwork, const AutoOpts& opts, Progress& progress,
                                  const Resizers& resizers) {
  if (!progress(0.01f)) return std::nullopt;
  const image::RgbaImage& held = *artwork.image;
  if (held.rgba.size() != std::size_t{held.width} * held.height * 4) {
    zorl::product::fail("artwork pixels do not match its size");
  }
  const image::ImageSize held_size{held.width, held.height};
  const Resolution res = working_resolution(artwork.size.width, artwork.size.height, opts.width_mm, opts.max_px_per_mm);
  Working wk;
  wk.source_px_per_mm = res.natural;
  wk.px_per_mm = res.px_per_mm;
  wk.mm_per_px = 1.0 / res.px_per_mm;
  if (held_size == artwork.size) {
    wk.image = res.resample ? resizers.rgba(held, res.width, res.height, res.filter) : held;
  } else if (reduced_is_working(res, artwork.size, held_size)) {
    wk.image = held;
  } else {
    // This pass works at another size than the one decoded: from the whole artwork, as ever.
    if (!artwork.whole) zorl::product::fail("a reduced artwork came without its whole image");
    const image::RgbaImage whole = artwork.whole();
    if (whole.width != artwork.size.width || whole.height != artwork.size.height) {
      zorl::product::fail("the whole artwork does not have its size");
    }
    wk.image = res.resample ? resizers.rgba(whole, res.width, res.height, res.filter) : whole;
  }
  const double w = static_cast<double>(wk.image.width);
  const double h = static_cast<double>(wk.image.height);
  wk.origin = opts.centre - Pt{w / wk.px_per_mm, h / wk.px_per_mm} / 2.0;
  wk.photo = opts.preset == Preset::Photo;
  if (opts.subject_mask) {
    const image::GreyImage& m = opts.subject_mask->image();
    wk.mask = (m.width == wk.image.width && m.height == wk.image.height)
                  ? m
                  : resizers.grey(m, wk.image.width, wk.image.height, image::Filter::Triangle);
  }
  const std::size_t n = std::size_t{wk.image.width} * wk.image.height;
  if (wk.photo && wk.mask) {
    // The mask is at the working size, so the clamped coordinates are the pixel's own.
    for (std::size_t i = 0; i < n; ++i) {
      std::uint8_t& a = wk.image.rgba[i * 4 + 3];
      a = static_cast<std::uint8_t>(unsigned{a} * unsigned{wk.mask->grey[i]} / 255u);
    }
  }
  wk.opaque.resize(n);
  for (std::size_t i = 0; i < n; ++i) wk.opaque[i] = wk.image.rgba[i * 4 + 3] >= 128 ? 1 : 0;
  wk.colours = pixel_colours(wk.image);
  return wk;
}

}  // namespace tavelo::autodigitize
