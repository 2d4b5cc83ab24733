#include "app/state/properties/properties_multi.hpp"
#include "app/state/properties/properties_object.hpp"

#include <algorithm>
#include <variant>

#include <fmt/format.h>

#include "app/state/core/app.hpp"
#include "app/state/documents/edit_ops.hpp"
#include "app/state/core/format_thousands.hpp"
#include "app/state/properties/properties_settings.hpp"

namespace tavelo::app {
namespace properties {

namespace multi_detail {

using design::EmbObject;

// The ids as sorted raw values, for membership tests while walking the design once.
std::vector<std::uint64_t> sorted_values(std::span<const ObjectId> ids) {
  std::vector<std::uint64_t> out;
  out.reserve(ids.size());
  for (const ObjectId id : ids) out.push_back(id.value);
  std::ranges::sort(out);
  return out;
}

bool holds(const std::vector<std::uint64_t>& sorted, ObjectId id) {
  return std::ranges::binary_search(sorted, id.value);
}

bool has_settings(const EmbObject& o) { return !o.manual && !std::holds_alternative<design::Stitches>(o.shape); }


std::size_t stitch_count(const EmbObject& o) {
  if (!o.cached_blocks) return 0;
  std::size_t n = 0;
  for (const auto& block : *o.cached_blocks) n += block.points.size();
  return n;
}

// Exact comparison: a NaN on either side is a difference.
bool differs(double a, double b) { return !(a == b); }
template <class T>
bool differs(const T& a, const T& b) {
  return !(a == b);
}

// Calls `f(field, touched flag)` for every field the shared card carries to the objects
// besides the angle: none with mixed styles. Fields without a row of their own have no
// touched flag and are carried only when changed. A satin's spacing by width is its
// spacing too: the "Spacing" choice, the chart and the table set the spacing flag, so the
// table travels with it.
template <class F>
void carried(bool shared, const Mixed& touched, F&& f) {
  if (!shared) return;
  f(&Params::repeats, false);
  f(&Params::bean, false);
  f(&Params::short_stitch, false);
  f(&Params::seed, false);
  f(&Params::foam, false);
  f(&Params::width_end, false);
  f(&Params::gradient, false);
  f(&Params::blend, false);
  f(&Params::follow, false);
  f(&Params::merrow, false);
  f(&Params::stitch_len, touched.stitch_len);
  f(&Params::width, touched.width);
  f(&Params::spacing, touched.spacing);
  f(&Params::auto_spacing, touched.spacing);
  f(&Params::pull_comp, touched.pull_comp);
  f(&Params::pull_pct, touched.pull_pct);
  f(&Params::max_len, touched.max_len);
  f(&Params::min_len, touched.min_len);
  f(&Params::overlap, touched.overlap);
  f(&Params::motif_scale, touched.motif_scale);
  f(&Params::corner, touched.corner);
  f(&Params::motif, touched.motif);
}

}  // namespace multi_detail

bool angled_style(Style style) {
  return style == Style::Tatami || style == Style::SatinFill || style == Style::Guided || style == Style::Motif;
}

bool direction_fill(const design::EmbObject& object) {
  return angled_style(object.style) && !(object.style == Style::Guided && object.guide);
}

MultiView multi_view(const design::Design& design, std::span<const ObjectId> selection, bool inches) {
  MultiView v;
  const std::vector<std::uint64_t> chosen = multi_detail::sorted_values(selection);
  std::vector<const design::EmbObject*> objects;
  std::vector<const design::EmbObject*> settled;
  std::size_t stitches = 0;
  for (const design::EmbObject& o : design.objects) {
    if (!multi_detail::holds(chosen, o.id)) continue;
    objects.push_back(&o);
    v.selected.push_back(o.id);
    stitches += multi_detail::stitch_count(o);
    if (multi_detail::has_settings(o)) {
      settled.push_back(&o);
      v.with_settings.push_back(o.id);
    }
  }

  v.one_group = selection_is_one_group(design, selection);
  v.title = fmt::format("{} objects{}", selection.size(), v.one_group ? ", grouped" : "");
  v.stitches = fmt::format("{} stitches together", format_thousands(stitches));
  if (v.one_group) {
    for (const design::EmbObject* o : objects) {
      v.members.push_back(
          {o->id, fmt::format("{} · {}", o->name, style_name(o->style)), fmt::format("Select {} alone", o->name)});
    }
  }

  if (!objects.empty()) {
    v.common_style = objects.front()->style;
    for (const design::EmbObject* o : objects) {
      if (o->style != *v.common_style) {
        v.common_style.reset();
        break;
      }
    }
    // The lists are the shapes' own few constant lists: each distinct one is looked at once.
    std::vector<std::span<const Style>> lists;
    for (const design::EmbObject* o : objects) {
      const std::span<const Style> list = o->allowed_styles();
      const bool seen = std::ranges::any_of(
          lists, [&](std::span<const Style> l) { return l.data() == list.data() && l.size() == list.size(); });
      if (!seen) lists.push_back(list);
    }
    for (const Style s : objects.front()->allowed_styles()) {
      const bool everywhere = std::ranges::all_of(
          lists, [&](std::span<const Style> l) { return std::ranges::find(l, s) != l.end(); });
      if (everywhere) v.allowed.push_back(s);
    }
  }
  v.style_summary = v.common_style ? std::string(style_name(*v.common_style)) : std::string("Mixed");

  std::vector<Params> params;
  params.reserve(settled.size());
  for (const design::EmbObject* o : settled) params.push_back(o->params);
  v.mixed = Mixed::of(params);
  if (!settled.empty()) v.reference = settled.front()->params;
  v.all_paths = !settled.empty() && std::ranges::all_of(settled, [](const design::EmbObject* o) {
    return std::holds_alternative<design::Path>(o->shape);
  });
  v.any_guide = std::ranges::any_of(settled, [](const design::EmbObject* o) { return o->guide.has_value(); });
  v.direction_count = static_cast<std::size_t>(
      std::ranges::count_if(settled, [](const design::EmbObject* o) { return direction_fill(*o); }));
  if (!settled.empty()) {
    v.direction = v.direction_count == settled.size() ? DirectionMode::Angle
                                                      : direction_mode(*settled.front());
  }

  v.shared_style = v.common_style.has_value();
  v.settings_card = !settled.empty() && (v.shared_style || v.direction_count >= 1);
  if (v.settings_card && v.shared_style) {
    v.settings_summary = v.mixed.spacing ? std::string("Mixed")
                                         : properties::settings_summary(*v.common_style, v.reference, inches);
  }
  if (v.settings_card && !v.shared_style) {
    v.direction_note = fmt::format(
        "Sets the direction of the {} selected {} one. Select objects of one stitch type to edit the rest of their "
        "settings.",
        v.direction_count, v.direction_count == 1 ? "object that has" : "objects that have");
  }
  return v;
}

AngleRow direction_angle_row() {
  // The stitch settings' own direction row, at a tatami fill's default.
  const RowSpec& angle_entry = angle_row();
  AngleRow row;
  row.label = angle_entry.label;
  row.tooltip = angle_entry.tooltip;
  row.low = angle_entry.allowed.low;
  row.high = angle_entry.allowed.high;
  row.step = angle_entry.step;
  row.default_value = Params::for_style(Style::Tatami).angle;
  return row;
}

void pick_member(App& app, ObjectId id) {
  app.front.selection = {id};
  app.front.key_object = id;
}

std::size_t apply_style(App& app, Style style) {
  std::size_t asked = 0;
  for (const ObjectId id : app.front.selection) {
    design::EmbObject* o = app.front.design.get(id);
    if (o == nullptr || o->style == style) continue;
    o->set_style(style);
    ++asked;
  }
  app.mark_changed();
  return asked;
}

bool apply_action(App& app, const MultiView& view, const SettingsAction& action) {
  if (action.kind != SettingsAction::Kind::ClearGuide) return false;
  for (const ObjectId id : view.with_settings) {
    design::EmbObject* o = app.front.design.get(id);
    if (o == nullptr) continue;
    o->guide.reset();
    o->invalidate();
  }
  app.mark_changed();
  return true;
}

bool write_back(App& app, const MultiView& view, Params working, const Mixed& touched) {
  const Params& ref = view.reference;
  const bool shared = view.shared_style;
  // Only what the card carries counts as an edit: a value the card never writes (a NaN
  // in it included) would otherwise mark the document changed again every frame.
  bool edited = touched.any() || multi_detail::differs(working.angle, ref.angle);
  multi_detail::carried(
      shared, touched, [&](auto field, bool) { edited = edited || multi_detail::differs(working.*field, ref.*field); });
  if (!edited) return false;
  working.validate();
  const std::vector<std::uint64_t> targets = multi_detail::sorted_values(view.with_settings);
  const bool angle = touched.angle || multi_detail::differs(working.angle, ref.angle);
  // The blend is part of the gradient: a gradient carried takes its blend, or the lack of one.
  const bool gradient = shared && multi_detail::differs(working.gradient, ref.gradient);
  for (design::EmbObject& o : app.front.design.objects) {
    if (!multi_detail::holds(targets, o.id)) continue;
    Params& p = o.params;
    multi_detail::carried(shared, touched, [&](auto field, bool flag) {
      if (flag || multi_detail::differs(working.*field, ref.*field)) p.*field = working.*field;
    });
    if (gradient) p.blend = working.blend;
    if (angle && angled_style(o.style)) p.angle = working.angle;
    o.invalidate();
  }
  app.mark_changed();
  return true;
}

}  // namespace properties
}  // namespace tavelo::app
