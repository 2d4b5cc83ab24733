/*
 * Decides which satin rows appear, applies the switches for merrow, taper and spacing by width to
 * a Params, and maps the spacing chart between millimetres and screen points. The switches edit
 * the Params they are given and keep nothing else. The chart keeps no state either: chart_drag
 * takes the dragged row from the previous frame and returns the one to pass in next time. chart_x
 * and chart_y place the points, and chart_spacing turns a pointer height back into a spacing.
 */
#include "app/state/properties/properties_satin.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cmath>

#include <fmt/format.h>

namespace tavelo::app {
namespace properties {

namespace {

// The sections gathered in a fixed buffer and copied out once (no growing vector).
struct SectionList {
  std::array<SatinSection, 12> items{};
  std::size_t count = 0;
  // at() throws once a thirteenth section is added. The longest list now has eight: a border with
  // merrow off, a centre line, no stops and one object.
  void add(SatinSection s) { items.at(count++) = s; }
};

// The rows a satin shows below its width, by shape and selection.
void add_satin_body(SectionList& out, const SatinRoute& route) {
  // A selection of several satins gets the taper row even when stops is set.
  if (route.centre_line) out.add(route.stops && route.one ? SatinSection::Stops : SatinSection::Taper);
  out.add(SatinSection::Spacing);
  out.add(SatinSection::Direction);
  out.add(SatinSection::Pull);
  if (route.one) out.add(SatinSection::Ends);
  out.add(SatinSection::Finishing);
}

}  // namespace

std::vector<SatinSection> satin_sections(const SatinRoute& route) {
  SectionList out;
  if (route.border && route.merrow) {
    if (route.centre_line) out.add(SatinSection::BorderWidth);
    out.add(SatinSection::MerrowToggle);
    out.add(SatinSection::BorderRows);
    out.add(SatinSection::BorderSpacing);
    out.add(SatinSection::Pull);
  } else {
    if (route.centre_line && !route.stops) out.add(SatinSection::Width);
    if (route.border) out.add(SatinSection::MerrowToggle);
    add_satin_body(out, route);
  }
  const auto begin = out.items.begin();
  return {begin, begin + static_cast<std::ptrdiff_t>(out.count)};
}

void tick_merrow(Params& params, bool alone) {
  // Written as a negated range test so that a NaN width also becomes 4.0; 3.0 and 6.0 themselves
  // are kept.
  if (!(params.width >= 3.0 && params.width <= 6.0)) params.width = 4.0;
  params.width_end.reset();
  params.spacing = 0.35;
  params.foam = false;
  design::params::Merrow merrow;
  merrow.look = design::params::MerrowLook::Rope;
  merrow.lean = 30.0;
  merrow.padding = 2;
  merrow.overhang = alone ? 0.3 : 0.0;
  params.merrow = merrow;
}

void untick_merrow(Params& params) {
  params.merrow.reset();
  // The spacing used before ticking isn't remembered, so this is the style's default and not the
  // earlier value.
  params.spacing = Params::for_style(Style::Satin).spacing;
}

void set_taper(Params& params, bool on) {
  if (on) {
    params.width_end = params.width / 2.0;
  } else {
    params.width_end.reset();
  }
}

void set_by_width(Params& params, bool by_width) {
  if (!by_width) {
    params.auto_spacing.reset();
  } else if (!params.auto_spacing) {
    params.auto_spacing = AutoSpacing{};
  }
}

std::optional<BendWarning> bend_warning(const BorderBend& border, double width) {
  // For a radius of 2.0, a width of 2.1 gives 1.995 and no warning, while 2.2 gives 2.09 and
  // warns.
  if (!border.radius || !(0.95 * width > *border.radius)) return std::nullopt;
  const double radius = *border.radius;
  const std::string first =
      radius < 0.05 ? std::string("It has a sharp corner")
                    : fmt::format("Its tightest bend is {}", production::fmt(border.units, radius));
  const std::string wide = production::fmt(border.units, width);
  return BendWarning{fmt::format("{}: a {} faux merrow bunches on bends tighter than it's wide.", first, wide),
                     fmt::format("Round corners to {}", wide)};
}

std::string stops_text(std::span<const design::params::WidthStop> stops, bool inches) {
  double low = 0.0;
  double high = 0.0;
  for (std::size_t i = 0; i < stops.size(); ++i) {
    const double w = stops[i].width;
    // The first stop seeds both ends; starting from 0.0 would make the narrowest width 0 for all
    // positive stops. With no stops both stay 0.
    low = i == 0 ? w : std::fmin(low, w);
    high = i == 0 ? w : std::fmax(high, w);
  }
  return fmt::format("{} stops, {} to {}", stops.size(), length_text(low, inches), length_text(high, inches));
}

std::string spacing_row_label(double width, bool inches) {
  return fmt::format("At {} wide", length_text(width, inches));
}

double chart_width(double available) { return std::fmin(chart_max_width, std::fmax(available, 0.0)); }

double chart_x(const ChartArea& area, double width) {
  // In an area from 0 to 260, a width of 4 lands at 8 + 0.5 * 244 = 130.
  return area.left + chart_inset + (width / chart_max_column) * (area.width() - 2.0 * chart_inset);
}

double chart_y(const ChartArea& area, double spacing) {
  const double t = std::clamp((spacing - chart_low) / (chart_high - chart_low), 0.0, 1.0);
  return area.bottom - chart_inset - t * (area.height() - 2.0 * chart_inset);
}

double chart_spacing(const ChartArea& area, double y, double offset) {
  // Inverse of chart_y for spacings inside the plot: in an area 70 high with its bottom at 70, y =
  // 35 gives 27 / 54 * 0.5 + 0.2 = 0.45 before the offset comes off. The area's height must differ
  // from twice the inset, or this divides by zero.
  const double s = ((area.bottom - chart_inset - y) / (area.height() - 2.0 * chart_inset)) * (chart_high - chart_low) +
                   chart_low - offset;
  // std::round takes halves away from zero.
  return std::round(s * 100.0) / 100.0;
}

ChartDrag chart_drag(const ChartPointer& pointer, std::optional<std::size_t> dragged, const ChartArea& area,
                     AutoSpacing& spacing) {
  ChartDrag out;
  // Runs before the press is read, so a press and release within one frame still moves the point
  // once and is dropped on the next frame.
  if (!pointer.down || (dragged && *dragged >= spacing.table.size())) dragged.reset();
  if (pointer.pressed && pointer.at) {
    for (std::size_t i = 0; i < spacing.table.size(); ++i) {
      const design::params::SpacingRow& row = spacing.table[i];
      const double dx = pointer.at->x - chart_x(area, row.width);
      const double dy = pointer.at->y - chart_y(area, row.spacing + spacing.offset);
      // The loop goes on after a hit, so where points overlap the last row in reach is the one
      // dragged.
      if (std::hypot(dx, dy) < chart_grab) dragged = i;
    }
  }
  if (dragged && pointer.at) {
    double& value = spacing.table[*dragged].spacing;
    // The point is drawn with the offset added, so the offset comes off before storing: a pointer
    // at 0.45 with an offset of 0.05 stores 0.40.
    const double next = std::clamp(chart_spacing(area, pointer.at->y, spacing.offset), 0.1, 3.0);
    // Compared after the clamp, so holding a point past the chart's end reports nothing.
    if (std::abs(next - value) > 1e-9) {
      value = next;
      out.changed = true;
    }
  }
  out.dragged = dragged;
  return out;
}

}  // namespace properties
}  // namespace tavelo::app
