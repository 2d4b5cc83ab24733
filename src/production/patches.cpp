/*
 * Turns a patch template into two design objects, an applique base and a satin border along the
 * same outline. The make_patch variants differ in how they get the outline; both hand it to
 * make_patch_from, which fills a PatchParts for make_patch_parts, the one place that adds objects.
 * Object ids and the group number come from the same counter in the design, so the order of the
 * steps decides the numbers. border_on_precut uses that group to get from a border back to its
 * base.
 */
#include "production/patches.hpp"

#include "design/edit/edit.hpp"
#include "design/params/params_json.hpp"
#include "production/patches_form.hpp"
#include "production/presets.hpp"

ZORL_JSON_DEFINE_ROOT(tavelo::production::PatchTemplate);
ZORL_JSON_DEFINE_ROOT(std::vector<tavelo::production::PatchTemplate>);

namespace tavelo::production {

using design::params::Params;
using design::params::Style;
using design::paths::ShapeKind;

std::vector<PatchTemplate> builtin_patches() {
  auto tpl = [](std::string name, ShapeKind kind, double w, double h, double radius,
                std::optional<MerrowLook> merrow) {
    return PatchTemplate{std::move(name), design::paths::ShapeSpec{kind, 6, 5, 0.4, false}, w, h, 4, true, radius, merrow};
  };
  // Inch sizes are held as whole millimetres: 3.5 × 2 in is 88.9 × 50.8 mm, entered as 89 × 51.
  return {
      tpl("Round 3 in (76 mm)", ShapeKind::Ellipse, 76, 76, 0, std::nullopt),
      tpl("Oval 4 \u00D7 2.5 in", ShapeKind::Ellipse, 102, 64, 0, std::nullopt),
      tpl("Rectangle 3.5 \u00D7 2 in", ShapeKind::Rect, 89, 51, 0, std::nullopt),
      tpl("Hexagon 3 in", ShapeKind::Polygon, 76, 66, 0, std::nullopt),
      tpl("Rounded rectangle 3.5 \u00D7 2 in", ShapeKind::Rect, 89, 51, 6, std::nullopt),
      tpl("Rounded hexagon 3 in", ShapeKind::Polygon, 76, 66, 6, std::nullopt),
      tpl("Round 3 in, faux merrow", ShapeKind::Ellipse, 76, 76, 0, MerrowLook::Rope),
  };
}

PatchIds make_patch(design::Design& design, const PatchTemplate& tpl, double cx, double cy, ThreadIndex thread) {
  // Half the size goes to each side of the centre: a 76 mm wide template at cx 10 spans -28 to 48.
  std::vector<design::Node> outline = design::paths::outline(tpl.spec, cx - tpl.width / 2, cy - tpl.height / 2,
                                                      cx + tpl.width / 2, cy + tpl.height / 2);
  if (tpl.corner_radius > 0) outline = design::edit::round_corners(outline, true, tpl.corner_radius);
  return make_patch_from(design, tpl, outline, thread);
}

PatchIds make_patch_classic(design::Design& design, const PatchTemplate& tpl, double cx, double cy,
                            ThreadIndex thread) {
  const std::vector<design::Node> outline = design::paths::outline_classic(
      tpl.spec, cx - tpl.width / 2, cy - tpl.height / 2, cx + tpl.width / 2, cy + tpl.height / 2);
  return make_patch_from(design, tpl, outline, thread);
}

PatchIds make_patch_from(design::Design& design, const PatchTemplate& tpl, std::span<const design::Node> outline,
                         ThreadIndex thread) {
  // Base and border each get a copy of the same nodes. The tack inset is a little under half the
  // border width: a 4 mm border gives 1.8 mm, the same as the PatchParts default.
  const PatchParts parts{
      {outline.begin(), outline.end()},
      {outline.begin(), outline.end()},
      tpl.border,
      0.45 * tpl.border,
      thread,
      thread,
      tpl.precut,
      tpl.merrow,
      0,
  };
  const PatchIds ids = make_patch_parts(design, parts);
  // PatchParts carries outlines but no shape description, so the template's spec is put on both
  // objects here.
  for (const ObjectId id : {ids.first, ids.second}) design.get(id)->spec = tpl.spec;
  return ids;
}

PatchIds make_patch_parts(design::Design& design, const PatchParts& parts) {
  Params base = Params::for_style(Style::Applique);
  auto& a = base.applique;
  a.tack = design::params::Tack::Zigzag;
  a.tack_inset = parts.tack_inset;
  a.tack_width = 1.2;
  a.cut_offset = 0;
  a.cover_width = 3;
  a.frame_out_mm = 60;
  a.placement = true;
  // The satin border is an object of its own and covers the edge, so the applique makes no cover.
  a.cover = false;
  a.frame_out = false;
  a.precut = parts.precut;
  base.rev = parts.rev;
  const ObjectId base_id =
      design.add_with(design::Area{{parts.base}}, Style::Applique, std::move(base), parts.base_thread);

  // The width first: the satin defaults choose the underlay by it.
  Params border = Params::for_style(Style::Satin);
  border.width = parts.border;
  border.apply_style_defaults(Style::Satin);
  // Has to follow the style defaults, because it overrides some of what they set. It also turns a
  // width outside 3 to 6 mm into 4 mm.
  if (parts.merrow) make_merrow(border, *parts.merrow, parts.precut);
  border.rev = parts.rev;
  const ObjectId border_id =
      design.add_with(design::Path{parts.border_path, true}, Style::Satin, std::move(border), parts.border_thread);

  // The counter must move past the group number, or the next object would get the same value as
  // its id. With base 10 and border 11 the group is 12 and the next object 13.
  const std::uint64_t group = design.next_id.value;
  design.next_id = ObjectId{group + 1};
  for (const auto& [id, name] : {std::pair{base_id, "Patch base"}, std::pair{border_id, "Patch border"}}) {
    // Looked up by id after both additions, so no reference is held while the design grows.
    design::EmbObject& o = *design.get(id);
    o.group = group;
    o.seq.locked = true;
    o.name = name;
  }
  return {base_id, border_id};
}

bool border_on_precut(const design::Design& design, ObjectId id) {
  const design::EmbObject* o = design.get(id);
  if (o == nullptr || !o->group) return true;
  // One applique that is not precut decides the answer; a group without an applique gives true.
  for (const design::EmbObject& other : design.objects) {
    if (other.group == o->group && other.style == Style::Applique && !other.params.applique.precut) return false;
  }
  return true;
}

}  // namespace tavelo::production
