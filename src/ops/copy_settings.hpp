// Copying one object's stitch settings and pasting them onto others that can be sewn
// in that style.
#pragma once

#include <cstddef>
#include <span>

#include "base/ids.hpp"
#include "base/result.hpp"
#include "design/design.hpp"
#include "design/object.hpp"
#include "design/params/params.hpp"

namespace tavelo::ops::satin_ops {

struct Settings {
  design::params::Params params;
  design::params::Seq seq;
  design::params::Style style = design::params::Style::Run;

  static Settings of(const design::EmbObject& object);
  friend bool operator==(const Settings&, const Settings&) = default;
};

struct Pasted {
  std::size_t pasted = 0;
  std::size_t found = 0;
  friend bool operator==(const Pasted&, const Pasted&) = default;
};

// Every found object whose shape allows the style takes the settings (a width profile
// only on paths) and keeps its own entry and exit points.
Result<Pasted> paste_settings(design::Design& design, std::span<const ObjectId> ids, const Settings& settings);

}  // namespace tavelo::ops::satin_ops
