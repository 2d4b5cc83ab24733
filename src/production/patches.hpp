// Patch templates and patch making: an applique base over the patch area and a satin
// border, optionally with a faux merrow look, added to a design as one locked group.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/ids.hpp"
#include "design/design.hpp"
#include "design/params/params.hpp"
#include "design/paths/parametric.hpp"
#include "zorl/core/json.hpp"

namespace tavelo::production {

using design::params::MerrowLook;

struct PatchTemplate {
  std::string name;
  design::paths::ShapeSpec spec;
  double width = 0.0;   // mm
  double height = 0.0;  // mm
  double border = 4.0;  // mm, the border satin's width
  bool precut = true;   // the patch fabric is cut before sewing
  double corner_radius = 0.0;       // mm; 0 leaves the corners sharp
  std::optional<MerrowLook> merrow;  // none: a plain satin border

  friend bool operator==(const PatchTemplate&, const PatchTemplate&) = default;
};

// What the two objects of a patch are made from.
struct PatchParts {
  std::vector<design::Node> base;         // the closed patch area
  std::vector<design::Node> border_path;  // the closed line the border runs on
  double border = 4.0;                    // mm
  double tack_inset = 1.8;                // mm
  ThreadIndex base_thread;
  ThreadIndex border_thread;
  bool precut = true;
  std::optional<MerrowLook> merrow;
  std::uint8_t rev = 0;
};

// Base and border ids of a patch just added.
using PatchIds = std::pair<ObjectId, ObjectId>;

// The seven built-in templates, a fresh list on every call.
std::vector<PatchTemplate> builtin_patches();

// The template centred on (cx, cy), its corners rounded when it asks for it, both parts
// in `thread`.
PatchIds make_patch(design::Design& design, const PatchTemplate& tpl, double cx, double cy, ThreadIndex thread);
// The same with the earlier polygonal outline and no rounding.
PatchIds make_patch_classic(design::Design& design, const PatchTemplate& tpl, double cx, double cy,
                            ThreadIndex thread);
// A patch of the template's border and look on an outline the caller has.
PatchIds make_patch_from(design::Design& design, const PatchTemplate& tpl, std::span<const design::Node> outline,
                         ThreadIndex thread);
// Adds the base, then the border, then takes their group id: three consecutive numbers.
PatchIds make_patch_parts(design::Design& design, const PatchParts& parts);

// Whether the border `id` sits on a precut patch: false only when an Applique of its
// group is not precut; true for an unknown id or an object in no group.
bool border_on_precut(const design::Design& design, ObjectId id);

}  // namespace tavelo::production

ZORL_JSON_DECLARE_ROOT(tavelo::production::PatchTemplate);
ZORL_JSON_DECLARE_ROOT(std::vector<tavelo::production::PatchTemplate>);
