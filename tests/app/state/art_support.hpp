// Artwork analysed by hand for the art map's and click-to-stitch's tests: one letter per
// pixel names its colour ('.' is no colour), every 4-connected run of one letter is a
// part, and each colour has a thread named after it. Small enough to check by eye.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/state/core/app.hpp"
#include "app/state/auto/art_map.hpp"
#include "app/state/auto/clickstitch.hpp"
#include "autodigitize/options/analysis.hpp"
#include "raster/raster.hpp"

namespace art_test {

using tavelo::autodigitize::Analysis;
using tavelo::autodigitize::ColourIndex;
using tavelo::autodigitize::Region;
using tavelo::geom::Pt;

struct ThreadOf {
  const char* name;
  tavelo::Rgb rgb;
};

inline ThreadOf thread_of(char letter) {
  static const std::map<char, ThreadOf> known{
      {'r', {"Red", {220, 30, 40}}},   {'b', {"Blue", {30, 60, 200}}},    {'g', {"Green", {40, 160, 60}}},
      {'y', {"Gold", {230, 180, 30}}}, {'w', {"White", {250, 250, 250}}}, {'k', {"Black", {10, 10, 10}}},
  };
  if (const auto it = known.find(letter); it != known.end()) return it->second;
  return {"Other", {128, 128, 128}};
}

// `rows` top to bottom, all of one length; `s` mm per pixel; `origin` the corner of
// pixel (0, 0) in mm; `background` the letter of the background colour, if any. A part's
// width is the shorter side of its box (tests that need another set it).
inline Analysis hand_analysis(const std::vector<std::string>& rows, double s = 1.0, Pt origin = {0, 0},
                              std::optional<char> background = std::nullopt) {
  Analysis a;
  a.origin = origin;
  a.mm_per_px = s;
  const std::size_t h = rows.size();
  const std::size_t w = h == 0 ? 0 : rows[0].size();
  a.labels = tavelo::raster::LabelGrid(w, h, tavelo::raster::kNoLabel);
  std::string letters;
  for (std::size_t y = 0; y < h; ++y) {
    for (std::size_t x = 0; x < w; ++x) {
      const char c = rows[y][x];
      if (c == '.') continue;
      auto at = letters.find(c);
      if (at == std::string::npos) {
        at = letters.size();
        letters.push_back(c);
        const ThreadOf t = thread_of(c);
        a.threads.push_back(tavelo::design::Thread::make(t.name, t.rgb));
        a.swatches.push_back({});
      }
      a.labels.set(x, y, static_cast<std::uint16_t>(at));
    }
  }
  if (background) {
    if (const auto at = letters.find(*background); at != std::string::npos) a.background = ColourIndex(at);
  }
  const auto parts = tavelo::raster::components(a.labels, false);
  for (const auto& pixels : parts.regions) {
    Region r;
    r.pixels = pixels;
    r.colour = a.labels[pixels.front()];
    std::size_t x0 = w, y0 = h, x1 = 0, y1 = 0;
    for (const std::uint32_t i : pixels) {
      x0 = std::min(x0, i % w);
      x1 = std::max(x1, i % w);
      y0 = std::min(y0, i / w);
      y1 = std::max(y1, i / w);
    }
    r.width = static_cast<double>(std::min(x1 + 1 - x0, y1 + 1 - y0)) * s;
    r.area = static_cast<double>(pixels.size()) * s * s;
    r.centre = {origin.x + (static_cast<double>(x0 + x1) + 1.0) / 2.0 * s,
                origin.y + (static_cast<double>(y0 + y1) + 1.0) / 2.0 * s};
    a.regions.push_back(std::move(r));
  }
  a.colours_found = letters.size();
  return a;
}

inline std::shared_ptr<const tavelo::app::clickstitch::ArtMap> hand_map(Analysis analysis,
                                                                        tavelo::app::clickstitch::ArtKey key = {}) {
  return std::make_shared<const tavelo::app::clickstitch::ArtMap>(std::move(analysis), tavelo::autodigitize::AutoOpts{},
                                                                  key);
}

// Puts `analysis` behind the front document as its current art map, with artwork and a
// visible backdrop it matches, as if the map job had just finished.
inline std::shared_ptr<const tavelo::app::clickstitch::ArtMap> give_map(tavelo::app::App& app, Analysis analysis) {
  namespace cs = tavelo::app::clickstitch;
  tavelo::app::Doc& d = app.front;
  const auto w = static_cast<std::uint32_t>(analysis.labels.width);
  const auto h = static_cast<std::uint32_t>(analysis.labels.height);
  d.artwork = tavelo::image::RgbaImage{w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4, 90)};
  const double s = analysis.mm_per_px;
  d.design.backdrop = tavelo::design::Backdrop{
      "art.png", {analysis.origin.x + w * s / 2.0, analysis.origin.y + h * s / 2.0}, w * s, 0.55f, true};
  const cs::ArtKey key = cs::art_key(*d.artwork, *d.design.backdrop);
  auto map = hand_map(std::move(analysis), key);
  d.art().key = key;
  d.art().current = map;
  return map;
}

}  // namespace art_test
