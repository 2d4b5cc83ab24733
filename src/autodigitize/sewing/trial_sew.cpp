/*
 * Scores one candidate order by sewing it for real. The objects are cloned in behind the first
 * `base` ones and planned, then rounds of measure, change one object and sew again run until no
 * travel that may still be fixed shows more than 1 mm. The final pattern gives the cost, and the
 * changed clones are returned beside an untouched copy of the order.
 */
#include "autodigitize/sewing/trial_sew.hpp"

#include <cmath>

#include "autodigitize/sewing/reading.hpp"
#include "stitch/plan/plan.hpp"
#include "stitch/plan/survey/survey.hpp"

namespace tavelo::autodigitize::sewing {

std::optional<Sewn> sew_through(design::Design& design, std::size_t base, const std::vector<design::EmbObject>& objects,
                                Progress& progress) {
  namespace plan = stitch::plan;
  auto& list = design.objects;
  list.resize(std::min(base, list.size()));
  for (const auto& o : objects) list.push_back(o.clone());

  pattern::Pattern pattern;
  // Each fix changes how one object ends, so the plan is sewn again only from there.
  plan::Assembly assembly(design, design.sewing);
  assembly.run(pattern, 0, 0);
  // One survey for every round: it keeps its grids and clears only what it wrote.
  plan::TravelSurvey survey;
  for (int round = 0; round < max_fix_rounds; ++round) {
    auto showing = survey.measure(pattern, list.size());
    std::size_t worst = 0;
    double worst_len = 0.0;
    // Starting at base + 1 leaves the travel into the first trial object alone, and lets 0 stand
    // for no travel found.
    for (std::size_t k = base + 1; k < list.size() && k < showing.size(); ++k) {
      if (list[k - 1].seq.trim == design::params::Trim::Always) continue;
      const double len = showing[k].before;
      if (len > 1.0 && (worst == 0 || len >= worst_len)) {
        worst = k;
        worst_len = len;
      }
    }
    if (worst == 0) break;
    auto& fixed = list[worst - 1].seq;
    // Branching goes first; if the travel still shows in a later round, the same object then gets
    // its trim.
    if (fixed.branch) {
      fixed.branch = false;
    } else {
      fixed.trim = design::params::Trim::Always;
    }
    if (!progress(0.99f)) return std::nullopt;
    assembly.run(pattern, worst - 1, list.size());
  }
  double visible = 0.0;
  // Measured afresh, because the last round may have sewn again since the survey.
  for (const auto& pair : survey.measure(pattern, list.size())) visible += pair.before + pair.after;
  double trims = 0.0;
  double jumps = 0.0;
  for (std::size_t i = 0; i < pattern.stitches.size(); ++i) {
    const auto& st = pattern.stitches[i];
    if (st.cmd == pattern::Cmd::Trim) trims += 1.0;
    if (i > 0 && st.cmd == pattern::Cmd::Jump) {
      const auto& prev = pattern.stitches[i - 1];
      const double dx = static_cast<double>(st.x) - static_cast<double>(prev.x);
      const double dy = static_cast<double>(st.y) - static_cast<double>(prev.y);
      jumps += std::hypot(dx, dy) / 10.0;
    }
  }
  Sewn out;
  // 1.5 mm of visible travel costs as much as one trim, 40; a 15 mm jump adds 4.
  out.cost = (40.0 * visible / 1.5 + 40.0 * trims) + 0.26666666666666666 * jumps;
  out.sewn.reserve(list.size() - base);
  for (std::size_t i = base; i < list.size(); ++i) out.sewn.push_back(list[i].clone());
  out.disorder = reading_disorder(out.sewn);
  if (!progress(0.99f)) return std::nullopt;
  out.order.reserve(objects.size());
  for (const auto& o : objects) out.order.push_back(o.clone());
  return out;
}

}  // namespace tavelo::autodigitize::sewing
