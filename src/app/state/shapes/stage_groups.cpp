// Stage groups: appliques that sew every placement line, one pause, then the rest.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/state/core/app.hpp"
#include "app/state/shapes/shape_edits.hpp"
#include "ops/duplicate.hpp"
#include "ops/units.hpp"
#include "stitch/stitch.hpp"

namespace tavelo::app {

namespace {

// A tenth of a millimetre of overlap is stitching that touches, not one placement line
// sewn over another's cover.
constexpr double overlap_allowance = 0.1;

bool overlapping(const geom::BBox& a, const geom::BBox& b) {
  const double e = overlap_allowance;
  return a.min.x < b.max.x - e && a.max.x - e > b.min.x && a.min.y < b.max.y - e && a.max.y - e > b.min.y;
}

// Removes every stage group that holds one of `ids`; whether any went.
bool drop_stage_groups(design::Design& design, const std::vector<ObjectId>& ids) {
  const auto holds_one = [&](const design::StageGroup& g) {
    return std::ranges::any_of(g.members, [&](ObjectId m) { return std::ranges::find(ids, m) != ids.end(); });
  };
  return std::erase_if(design.stage_groups, holds_one) > 0;
}

}  // namespace

void stage_selection_together(App& app) {
  // Boxes come from the stitches when there are any: every object must have them first.
  app.fill_stitch_caches();
  design::Design& design = app.front.design;
  std::vector<ObjectId> live;
  live.reserve(app.front.selection.size());
  for (const ObjectId id : app.front.selection) {
    if (design.get(id) != nullptr) live.push_back(id);
  }
  const std::vector<ops::Unit> units = ops::units(design, live);
  const bool applique = std::ranges::any_of(
      live, [&](ObjectId id) { return design.get(id)->style == design::params::Style::Applique; });
  if (units.size() < 2 || !applique) {
    app.toast_err("Select two or more patches or appliqués to sew their stages together");
    return;
  }
  for (std::size_t i = 0; i < units.size(); ++i) {
    for (std::size_t j = i + 1; j < units.size(); ++j) {
      if (overlapping(units[i].bbox, units[j].bbox)) {
        app.toast_err("They overlap: one's placement line would land on another's stitching. Space them apart first.");
        return;
      }
    }
  }
  if (std::ranges::any_of(live, [&](ObjectId id) { return design.array_of(id) != nullptr; })) {
    app.toast_err("An array already sews its copies stage by stage: choose that in its options");
    return;
  }

  // An object sews its stages with one group only: the new group takes it from any other.
  drop_stage_groups(design, live);
  std::vector<ObjectId> members;
  members.reserve(live.size());
  for (const std::size_t at : ops::ordered(design, live)) members.push_back(design.objects[at].id);
  ops::gather(design, members);
  const ObjectId id = design.next_id;
  design.next_id = ObjectId{id.value + 1};
  design.stage_groups.push_back(design::StageGroup{id, std::move(members)});
  app.mark_changed();
  app.toast(fmt::format("{} sew their stages together: placements, one pause, then tack-downs", units.size()));
}

void unstage_selection(App& app) {
  if (!drop_stage_groups(app.front.design, app.front.selection)) return;
  app.mark_changed();
  app.toast("Sewn one after another again");
}

}  // namespace tavelo::app
