#include "design/params/params.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "zorl/core/numeric.hpp"

namespace tavelo::design::params {

Params Params::defaults() { return Params{}; }

std::vector<SpacingRow> standard_spacing_table() { return {{1.0, 0.30}, {2.0, 0.36}, {4.0, 0.42}, {7.0, 0.50}}; }

namespace {

// A non-finite value takes the fallback, not the nearer bound: an infinity says nothing
// about which end the person meant.
void clamp(double& v, double lo, double hi, double fallback) {
  if (!std::isfinite(v)) {
    v = fallback;
  } else if (v < lo) {
    v = lo;
  } else if (v > hi) {
    v = hi;
  }
}

bool finite(geom::Pt p) { return std::isfinite(p.x) && std::isfinite(p.y); }

constexpr UnderlayLayer layer(UnderlayKind kind, double inset, double spacing, double angle, double stitch_len) {
  return {kind, inset, spacing, angle, stitch_len};
}

}  // namespace

double AutoSpacing::spacing_for(double w) const {
  double s = 0.4;
  if (table.size() == 1) {
    s = table.front().spacing;
  } else if (table.size() >= 2) {
    if (w <= table.front().width) {
      s = table.front().spacing;
    } else if (w >= table.back().width) {
      s = table.back().spacing;
    } else {
      // An unsorted table may bracket nowhere; the first pair is used then.
      std::size_t i = 0;
      for (std::size_t k = 0; k + 1 < table.size(); ++k) {
        if (table[k].width <= w && w <= table[k + 1].width) {
          i = k;
          break;
        }
      }
      const auto& a = table[i];
      const auto& b = table[i + 1];
      double t = (w - a.width) / std::max(b.width - a.width, 1e-9);
      if (t < 0.0) t = 0.0;
      if (t > 1.0) t = 1.0;
      s = a.spacing + (b.spacing - a.spacing) * (t * t * (3.0 - 2.0 * t));
    }
  }
  s += offset;
  return s >= 0.1 ? s : 0.1;  // also catches NaN
}

Params Params::for_style(Style style) {
  Params p;
  p.apply_style_defaults(style);
  return p;
}

void Params::apply_style_defaults(Style style) {
  using K = UnderlayKind;
  switch (style) {
    case Style::Run:
    case Style::Bean:
    case Style::Applique:
      underlay.clear();
      break;
    case Style::Zigzag:
      // Written as negations so that a NaN takes the bound as well.
      if (!(spacing >= 0.8)) spacing = 0.8;
      if (!(width <= 3.0)) width = 3.0;
      underlay.clear();
      break;
    case Style::Satin:
      spacing = 0.4;
      // A NaN width fails the test and gets the one-layer underlay of a narrow column.
      if (width >= 3.0) {
        underlay = {layer(K::Edge, 0.4, 2.0, 0.0, 2.5), layer(K::Zigzag, 0.5, 2.0, 0.0, 2.5)};
      } else {
        underlay = {layer(K::Center, 0.0, 2.0, 0.0, 2.0)};
      }
      break;
    case Style::Tatami:
    case Style::Guided:
      spacing = 0.45;
      stitch_len = 3.0;
      underlay = {layer(K::Edge, 0.4, 2.0, 0.0, 2.5), layer(K::Fill, 0.5, 2.0, 90.0, 3.0)};
      break;
    case Style::SatinFill:
      spacing = 0.4;
      underlay = {layer(K::Edge, 0.25, 2.0, 0.0, 2.5)};
      break;
    case Style::Contour:
      spacing = 0.6;
      stitch_len = 2.5;
      underlay = {layer(K::Edge, 0.4, 2.0, 0.0, 2.5)};
      break;
    case Style::Motif:
      spacing = 3.0;
      stitch_len = 2.0;
      underlay.clear();
      break;
    case Style::Stipple:
      spacing = 2.0;
      stitch_len = 2.0;
      underlay.clear();
      break;
  }
}

void Params::validate() {
  clamp(stitch_len, 0.3, 12.0, 2.5);
  clamp(width, 0.3, 15.0, 3.5);
  if (width_end) clamp(*width_end, 0.3, 15.0, 3.5);
  clamp(spacing, 0.1, 20.0, 0.4);

  for (auto& s : width_stops) {
    clamp(s.at, 0.0, 1.0, 0.0);
    clamp(s.width, 0.3, 15.0, 3.5);
  }
  if (width_stops.size() >= 2) {
    std::stable_sort(width_stops.begin(), width_stops.end(),
                     [](const WidthStop& a, const WidthStop& b) { return zorl::core::total_less(a.at, b.at); });
    // Compared with the last stop kept, not the previous one, so a run of near-equal
    // positions collapses to its first stop.
    std::vector<WidthStop> kept;
    kept.reserve(width_stops.size());
    for (const auto& s : width_stops) {
      if (!kept.empty() && std::abs(s.at - kept.back().at) < 1e-9) continue;
      kept.push_back(s);
    }
    width_stops = std::move(kept);
  }

  if (auto_spacing) {
    auto& table = auto_spacing->table;
    std::erase_if(table, [](const SpacingRow& r) { return !std::isfinite(r.width) || !std::isfinite(r.spacing); });
    for (auto& r : table) {
      clamp(r.width, 0.1, 20.0, 0.1);
      clamp(r.spacing, 0.1, 3.0, 0.1);
    }
    if (table.size() >= 2) {
      std::stable_sort(table.begin(), table.end(),
                       [](const SpacingRow& a, const SpacingRow& b) { return zorl::core::total_less(a.width, b.width); });
    }
    clamp(auto_spacing->offset, -0.2, 0.2, 0.0);
    if (table.empty()) auto_spacing.reset();
  }

  clamp(pull_comp, 0.0, 2.0, 0.2);
  clamp(pull_pct, 0.0, 50.0, 0.0);
  clamp(max_len, 2.0, 12.1, 7.0);  // 7.0 on purpose, not the base value 6.5
  clamp(min_len, 0.0, 2.0, 0.3);
  clamp(angle, -360.0, 360.0, 45.0);
  clamp(overlap, 0.0, 3.0, 0.0);
  clamp(row_shift, 0.0, 20.0, 0.0);
  clamp(motif_scale, 1.0, 40.0, 4.0);

  if (repeats == 0) repeats = 1;
  if (repeats > 9) repeats = 9;
  if (bean < 4) bean = 3;
  if (bean > 9) bean = 9;
  bean |= 1;  // strands stay odd so a bean stitch ends where it began

  if (gradient) {
    clamp(gradient->from, 0.15, 20.0, 0.4);
    clamp(gradient->to, 0.15, 20.0, 2.0);
  }

  clamp(applique.tack_inset, 0.0, 5.0, 0.6);
  clamp(applique.tack_width, 0.3, 6.0, 1.2);
  clamp(applique.cut_offset, -10.0, 10.0, 0.0);
  clamp(applique.cover_width, 0.5, 12.0, 3.0);
  clamp(applique.frame_out_mm, 0.0, 300.0, 60.0);

  if (merrow) {
    clamp(merrow->lean, 0.0, 45.0, 30.0);
    clamp(merrow->overhang, 0.0, 1.0, 0.3);
    if (merrow->padding == 0) merrow->padding = 1;
    if (merrow->padding > 3) merrow->padding = 3;
  }

  for (auto& l : underlay) {
    clamp(l.inset, 0.0, 5.0, 0.4);
    clamp(l.spacing, 0.3, 10.0, 2.0);
    clamp(l.angle, -360.0, 360.0, 0.0);
    clamp(l.stitch_len, 0.5, 12.0, 2.5);
  }

  if (follow) {
    clamp(follow->tolerance, 0.05, 1.0, 0.2);
    clamp(follow->shortest, 0.3, 5.0, 1.0);
  }

  // These have no interval, but a non-finite value would be stored as null, which the
  // reader refuses, and the saved design could not be opened again. Finite values stay.
  if (!std::isfinite(push_start)) push_start = 0.0;
  if (!std::isfinite(push_end)) push_end = 0.0;
  // A turn line with a non-finite end has no place on the column; it is dropped.
  std::erase_if(angle_lines, [](const AngleLine& l) { return !finite(l[0]) || !finite(l[1]); });
}

std::string_view label(UnderlayKind kind) {
  switch (kind) {
    case UnderlayKind::Center: return "Centre run";
    case UnderlayKind::Edge: return "Edge run";
    case UnderlayKind::Zigzag: return "Zigzag";
    case UnderlayKind::Fill: return "Fill";
  }
  return {};
}

std::string_view label(Corner corner) {
  switch (corner) {
    case Corner::Blunt: return "Rounded";
    case Corner::Miter: return "Mitred";
  }
  return {};
}

std::string_view label(MotifKind motif) {
  switch (motif) {
    case MotifKind::Wave: return "Wave";
    case MotifKind::Zigzag: return "Zigzag";
    case MotifKind::Diamond: return "Diamond";
    case MotifKind::Scallop: return "Scallop";
  }
  return {};
}

std::string_view label(SmallText mode) {
  switch (mode) {
    case SmallText::Off: return "Off";
    case SmallText::Auto: return "Under 6 mm";
    case SmallText::On: return "On";
  }
  return {};
}

std::string_view label(Tack tack) {
  switch (tack) {
    case Tack::Run: return "Run";
    case Tack::Zigzag: return "Zigzag";
    case Tack::Double: return "Double run";
  }
  return {};
}

std::string_view label(Tie tie) {
  switch (tie) {
    case Tie::Off: return "Off";
    case Tie::Small: return "Small";
    case Tie::Lock: return "Lock";
  }
  return {};
}

std::string_view label(Trim trim) {
  switch (trim) {
    case Trim::Auto: return "Auto";
    case Trim::Always: return "Always";
    case Trim::Never: return "Never";
  }
  return {};
}

std::string_view label(Travel travel) {
  switch (travel) {
    case Travel::Auto: return "Under stitching";
    case Travel::Jump: return "Jump";
  }
  return {};
}

}  // namespace tavelo::design::params
