// The small design the command-line tests export and the repository's samples are made
// of: a satin frame, a tatami field and a precut applique patch in two threads.
#pragma once

#include <vector>

#include "design/design.hpp"

namespace tavelo::cli_sample {

inline std::vector<design::Node> corners(const std::vector<geom::Pt>& pts) {
  std::vector<design::Node> out;
  for (const geom::Pt& p : pts) out.push_back(design::Node::corner(p));
  return out;
}

inline design::Design badge() {
  using design::Style;
  design::Design d = design::Design::make_default();
  d.name = "Badge";
  d.threads = {design::Thread::make("Navy", {0x1F, 0x2A, 0x44}), design::Thread::make("Gold", {0xF0, 0xC0, 0x20})};
  auto add = [&](design::Shape shape, Style style, std::size_t thread, const char* name) -> design::EmbObject& {
    design::EmbObject& o = *d.get(d.add(std::move(shape), style, ThreadIndex{thread}));
    o.name = name;
    return o;
  };
  add(design::Area{{corners({{-15, -10}, {15, -10}, {15, 10}, {-15, 10}})}}, Style::Applique, 0, "Felt patch")
      .params.applique.cut_offset = 1.0;
  add(design::Area{{corners({{-10, -5}, {10, -5}, {10, 5}, {-10, 5}})}}, Style::Tatami, 1, "Field");
  add(design::Path{corners({{-20, -14}, {20, -14}, {20, 14}, {-20, 14}}), true}, Style::Satin, 0, "Frame");
  return d;
}

}  // namespace tavelo::cli_sample
