/*
 * Turns canvas state into short display strings and works out where their pills sit. The layout
 * readout tries gap text first and falls back to a timed note, whose first showing it records in
 * the canvas state; the other functions here only read what they are given. The sew-out line
 * combines a running block count, the object and stage from the stitch's meta, and a description
 * of the stitch itself. An empty optional or empty string means there is nothing to show.
 */
#include "app/state/canvas/readout_rules.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string_view>
#include <variant>

#include "app/state/canvas/canvas_state.hpp"
#include "app/state/core/app.hpp"
#include "app/state/canvas/measure_rules.hpp"
#include "design/design.hpp"
#include "pattern/pattern.hpp"
#include "ops/snapping.hpp"

namespace tavelo::app {
namespace canvas {

namespace {
namespace readout_detail {

// Indexed by a gap's `direction`, so the order must match its values 0 to 3.
constexpr std::array<std::string_view, 4> side_words{"left", "right", "up", "down"};
// Indexed by the numeric value of a meta's `kind`; reordering either side alone would mislabel
// stages.
constexpr std::array<std::string_view, 9> stage_names{"Underlay", "Top stitching", "Travel",  "Tie",        "Placement",
                                                      "Tack-down", "Cover",         "Foam cap", "Hand-edited"};

bool is_move(const std::optional<Drag>& drag) { return drag && std::holds_alternative<Drag::Move>(drag->what); }

// `at` must be a valid stitch index: it is not checked here, the caller has already returned for
// positions past the end.
std::string describe_stitch(const pattern::Pattern& plan, std::size_t at) {
  const pattern::Stitch& s = plan.stitches[at];
  switch (s.cmd) {
    case pattern::Cmd::Stitch: {
      // Length and angle run from the last stitch or jump, passing over trims, stops and colour
      // changes. Coordinates are tenths of a millimetre and y is negated so that up reads
      // positive: dx 10, dy -10 gives "1.4 mm at 45°".
      for (std::size_t i = at; i-- > 0;) {
        const pattern::Stitch& b = plan.stitches[i];
        if (b.cmd != pattern::Cmd::Stitch && b.cmd != pattern::Cmd::Jump) continue;
        const double dx = static_cast<double>(s.x) - static_cast<double>(b.x);
        const double dy = static_cast<double>(s.y) - static_cast<double>(b.y);
        double angle = std::atan2(-dy, dx) * 180.0 / std::numbers::pi;
        if (std::fabs(angle) < 0.5) angle = 0.0;  // never "-0°"
        return fmt::format("{:.1f} mm at {:.0f}°", std::hypot(dx, dy) / 10.0, angle);
      }
      return "first stitch";
    }
    case pattern::Cmd::Jump: return "jump";
    case pattern::Cmd::Trim: return "trim";
    case pattern::Cmd::Stop: return "stop";
    case pattern::Cmd::End: return "end";
    case pattern::Cmd::ColorChange:
      for (const pattern::PauseNote& n : plan.pause_notes) {
        if (n.index == at) return fmt::format("colour change and pause: {}", n.text);
      }
      return "colour change";
  }
  return "";
}

}  // namespace readout_detail
}  // namespace

std::optional<std::string> gaps_text(std::span<const ops::arrange::Gap> gaps, production::Units units) {
  std::string parts;
  for (std::uint8_t side = 0; side < 4; ++side) {
    const auto g = std::ranges::find_if(gaps, [&](const ops::arrange::Gap& x) { return x.direction == side; });
    if (g == gaps.end()) continue;
    if (!parts.empty()) parts += ", ";
    parts += fmt::format("{} {}{}", production::fmt(units, g->size), readout_detail::side_words[side],
                         g->to ? "" : " to the edge");
  }
  if (parts.empty()) return std::nullopt;
  return "Gaps: " + parts;
}

std::optional<std::string> layout_readout(App& app, std::span<const ops::arrange::Gap> hover_gaps, double now) {
  const Doc& d = app.front;
  const std::span<const ops::arrange::Gap> gaps =
      shown_gaps(d.gaps, d.gaps_until, now, readout_detail::is_move(d.drag), hover_gaps);
  if (auto text = gaps_text(gaps, app.library.units)) return text;
  if (!canvas_state(app).flash_note) return std::nullopt;
  // Reached only when no gaps are shown, so a note set during a move starts its time once the gaps
  // are gone. An expired note stays in the state and is just no longer returned.
  auto& [note, shown] = *canvas_state(app).flash_note;
  if (!shown) shown = now;
  if (now - *shown < flash_seconds) return note;
  return std::nullopt;
}

std::string sewout_readout(const pattern::Pattern& plan, const design::Design& design, std::size_t position) {
  // `position` counts stitches already sewn, so the current one is at `position - 1`; 0 shows the
  // first stitch as well.
  const std::size_t at = position == 0 ? 0 : position - 1;
  if (at >= plan.stitches.size()) return "";
  std::size_t block = 1;
  const std::size_t sewn = std::min(position, plan.stitches.size());
  // The current stitch is included, so standing on a colour change already counts as the next
  // block.
  for (std::size_t i = 0; i < sewn; ++i) {
    const pattern::Cmd c = plan.stitches[i].cmd;
    if (c == pattern::Cmd::Stop || c == pattern::Cmd::ColorChange) ++block;
  }
  // Stops split blocks without adding a colour: 2 colours and 1 stop make 3 blocks.
  const std::size_t stops = static_cast<std::size_t>(std::ranges::count_if(
      plan.stitches, [](const pattern::Stitch& s) { return s.cmd == pattern::Cmd::Stop; }));
  std::string object;
  std::string stage;
  // A stitch without a meta, or with an object or kind out of range, leaves that part blank while
  // the separators stay.
  if (at < plan.metas.size()) {
    const pattern::Meta& m = plan.metas[at];
    if (m.object < design.objects.size()) object = design.objects[m.object].name;
    const auto kind = static_cast<std::size_t>(m.kind);
    if (kind < readout_detail::stage_names.size()) stage = readout_detail::stage_names[kind];
  }
  return fmt::format("Block {} of {} · {} · {} · {}", block, plan.colours.size() + stops, object, stage,
                     readout_detail::describe_stitch(plan, at));
}

Rect pill_rect(float centre_x, float top, float text_width, float text_height) {
  const float w = text_width + 28.0f;
  return Rect{centre_x - w * 0.5f, top, centre_x + w * 0.5f, top + text_height + 14.0f};
}

// The minimum takes over below a canvas width of 280: at 240 the result is 200, not 160.
float pill_wrap(float canvas_width) { return std::max(canvas_width - 80.0f, 200.0f); }

float pill_top(const Rect& canvas, bool rulers) { return canvas.min_y + 14.0f + (rulers ? 18.0f : 0.0f); }

}  // namespace canvas
}  // namespace tavelo::app
