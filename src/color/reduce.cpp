/*
 * Reduces many Oklab points to a short list of colours. kmeans finds the centres, swatches counts
 * the points nearest to each, and the two merge functions shrink such a counted list one pair at a
 * time. Clustering works on Oklab floats, merging on CIEDE2000 between CIELAB values. Ties go to
 * the earlier entry, which together with the generator's fixed start makes results repeatable.
 */
#include "color/reduce.hpp"

#include <cstdint>
#include <limits>

#include "zorl/core/numeric.hpp"

namespace tavelo::color {

namespace {

// The weighted mean both merges take; the keeper stays where it is in the list.
void merge_pair(std::vector<Swatch>& list, std::size_t p, std::size_t q, bool guard_zero) {
  // The larger count keeps its place, p on a tie. Counts 30 and 10 with l of 0.5 and 0.9 give l =
  // (15 + 9) / 40 = 0.6 and a count of 40.
  const bool q_keeps = list[p].count < list[q].count;
  const std::size_t keep = q_keeps ? q : p;
  const std::size_t gone = q_keeps ? p : q;
  Swatch& k = list[keep];
  const Swatch& o = list[gone];
  const float kc = static_cast<float>(k.count);
  const float oc = static_cast<float>(o.count);
  float sum = kc + oc;
  // Two zero counts would divide 0 by 0 and give NaN; with a sum of 1 the merged colour is (0, 0,
  // 0). merge_similar has already dropped zero counts, so it passes false.
  if (guard_zero && k.count == 0 && o.count == 0) sum = 1.0f;
  k.lab = Oklab{(k.lab.l * kc + o.lab.l * oc) / sum, (k.lab.a * kc + o.lab.a * oc) / sum,
                (k.lab.b * kc + o.lab.b * oc) / sum};
  k.count += o.count;
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(gone));
}

// Differences are judged on the colours a thread could show: the 8-bit colour of each swatch.
std::vector<Lab> labs_of(const std::vector<Swatch>& list) {
  std::vector<Lab> out;
  out.reserve(list.size());
  for (const Swatch& s : list) out.push_back(cielab(s.rgb()));
  return out;
}

struct Pair {
  std::size_t i = 0;
  std::size_t j = 0;
  double d = std::numeric_limits<double>::infinity();
  bool found = false;
};

// The closest pair (i < j, i outer, j inner), the first visited of equal ones, below limit.
Pair closest_pair(const std::vector<Lab>& labs, double limit) {
  Pair best;
  for (std::size_t i = 0; i < labs.size(); ++i) {
    for (std::size_t j = i + 1; j < labs.size(); ++j) {
      const double d = ciede2000(labs[i], labs[j]);
      // Written as a negation so that a NaN difference is skipped too.
      if (!(d < limit)) continue;
      if (!best.found || zorl::core::total_less(d, best.d)) best = Pair{i, j, d, true};
    }
  }
  return best;
}

}  // namespace

std::vector<Oklab> kmeans(std::span<const Oklab> points, std::size_t k, std::size_t iterations) {
  std::vector<Oklab> centres;
  const std::size_t n = points.size();
  if (n == 0 || k == 0) return centres;
  zorl::core::Lcg rng;
  // The modulo keeps the index in range even if the product comes out as n itself.
  const std::size_t first = zorl::core::saturate_cast<std::uint64_t>(static_cast<double>(n) * rng.next()) % n;
  centres.push_back(points[first]);
  std::vector<float> d(n);
  for (std::size_t i = 0; i < n; ++i) d[i] = dist2(points[i], centres[0]);
  while (centres.size() < k) {
    double t = 0.0;
    for (float v : d) t += static_cast<double>(v);
    // Nearly all the distance is gone, so the remaining points sit on existing centres and another
    // centre would add nothing.
    if (t <= 1e-12) break;
    // Picks a point with a chance proportional to its squared distance. For distances 0, 1, 3 and
    // a draw of 0.5, r starts at 2, drops to 1 after the second point and below 0 at the third,
    // which is picked. If rounding leaves r above 0, the last point stands.
    double r = rng.next() * t;
    std::size_t pick = n - 1;
    for (std::size_t i = 0; i < n; ++i) {
      r -= static_cast<double>(d[i]);
      if (r <= 0.0) {
        pick = i;
        break;
      }
    }
    const Oklab c = points[pick];
    centres.push_back(c);
    for (std::size_t i = 0; i < n; ++i) {
      const float nd = dist2(points[i], c);
      if (nd < d[i]) d[i] = nd;  // a NaN distance never replaces the old one
    }
  }
  for (std::size_t it = 0; it < iterations; ++it) {
    struct Acc {
      double l = 0.0, a = 0.0, b = 0.0;
      std::uint64_t n = 0;
    };
    std::vector<Acc> acc(centres.size());
    for (const Oklab& p : points) {
      Acc& a = acc[nearest(centres, p)];
      a.l += static_cast<double>(p.l);
      a.a += static_cast<double>(p.a);
      a.b += static_cast<double>(p.b);
      ++a.n;
    }
    bool moved = false;
    for (std::size_t c = 0; c < centres.size(); ++c) {
      // A centre that attracted no points stays where it is, which avoids dividing by zero and
      // keeps the positions of the others.
      if (acc[c].n == 0) continue;
      const double cnt = static_cast<double>(acc[c].n);
      const Oklab next{static_cast<float>(acc[c].l / cnt), static_cast<float>(acc[c].a / cnt),
                       static_cast<float>(acc[c].b / cnt)};
      // The threshold is on the squared distance, so a move of about 0.00001 or less counts as
      // standing still.
      if (dist2(centres[c], next) > 1e-10f) moved = true;
      centres[c] = next;
    }
    if (!moved) break;
  }
  return centres;
}

std::vector<Swatch> swatches(std::span<const Oklab> points, std::span<const Oklab> centres) {
  std::vector<Swatch> out;
  out.reserve(centres.size());
  for (const Oklab& c : centres) out.push_back(Swatch{0, c});
  if (centres.empty()) return out;
  for (const Oklab& p : points) ++out[nearest(centres, p)].count;
  return out;
}

std::vector<Swatch> merge_similar(std::vector<Swatch> list, double limit, double min_share) {
  std::erase_if(list, [](const Swatch& s) { return s.count == 0; });
  while (list.size() >= 2) {
    // Rebuilt each round because a merge shifts the keeper's colour and the positions behind the
    // erased entry.
    const std::vector<Lab> labs = labs_of(list);
    std::uint64_t total = 0;
    for (const Swatch& s : list) total += s.count;
    // With 1000 points and a share of 0.02 the bound is 20, so a swatch of 12 is rare. It merges
    // into its nearest colour however far away that is; `limit` applies only to the pair step
    // below.
    const double bound = static_cast<double>(total) * min_share;
    // Rare colour first: the smallest count (the first of equal ones) below the bound.
    std::size_t p = list.size();
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (static_cast<double>(list[i].count) < bound && (p == list.size() || list[i].count < list[p].count)) p = i;
    }
    if (p < list.size()) {
      std::size_t q = list.size();
      double best = 0.0;
      for (std::size_t i = 0; i < list.size(); ++i) {
        if (i == p) continue;
        const double d = ciede2000(labs[p], labs[i]);
        if (q == list.size() || zorl::core::total_less(d, best)) {
          q = i;
          best = d;
        }
      }
      merge_pair(list, p, q, false);
      // Starts over, so close pairs are looked at only once no rare colour is left. Every round
      // removes one swatch, which ends the loop.
      continue;
    }
    const Pair pair = closest_pair(labs, limit);
    if (!pair.found) break;
    merge_pair(list, pair.i, pair.j, false);
  }
  return list;
}

std::vector<Swatch> merge_to(std::vector<Swatch> list, std::size_t target) {
  // A target of 0 would reach the merge with a single swatch left and no second one to pair it
  // with.
  if (target == 0) target = 1;
  while (list.size() > target) {
    const Pair pair = closest_pair(labs_of(list), std::numeric_limits<double>::infinity());
    // With an infinite limit only NaN differences are skipped; fall back to the first pair.
    merge_pair(list, pair.found ? pair.i : 0, pair.found ? pair.j : 1, true);
  }
  return list;
}

}  // namespace tavelo::color
