// The sew-out player at the timeline's left end: five transport buttons, the scrub slider
// over the plan's colour blocks and stops, the playback speed and, while simulating, the
// way back to the whole design. The figures it paints by are made once per plan.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <variant>

#include "app/panels/panels.hpp"
#include "app/state/panels/sewout_player.hpp"
#include "ui/look.hpp"
#include "ui/widgets.hpp"
#include "zorl/core/utf8.hpp"
#include "zorl/gui/context.hpp"
#include "zorl/gui/feedback.hpp"
#include "zorl/gui/memory.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/look/icons/icons.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/swatches.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/widgets.hpp"

namespace tavelo::app::panels {

namespace gui = zorl::gui;
namespace uw = tavelo::ui::widgets;

namespace {
namespace player_detail {

constexpr float button_side = 32.0f;
constexpr float slider_height = 26.0f;
// Also the inset of the track at both ends, so the knob stays inside the slider's box at either
// extreme. Painting and scrubbing both subtract it, and must go on using the same value or the
// knob would drift away from the pointer.
constexpr float knob_radius = 7.0f;
// Half the track's thickness and also its corner radius, which makes the ends full half circles.
constexpr float track_half = 4.0f;

std::string glyph_of(std::string_view name) { return tavelo::ui::widgets::glyph(name); }

// Draws the button as well as reading it, so a call that is skipped leaves the button out of that
// frame.
bool pressed(gui::Region& row, std::string_view icon, std::string_view hover, std::uint8_t state) {
  return uw::icon_button_sized(row, glyph_of(icon), hover, state, button_side).clicked;
}

gui::Color opaque(Rgb c) { return {c.r, c.g, c.b, 255}; }

// The track's x of needle point `index` of n.
float x_of(float left, float width, std::size_t index, std::size_t n) {
  // `n` must not be zero. Index 0 lands on `left` and index n on the right end: with left 7, width
  // 200 and n 200, point 50 gives 57. The ratio is taken in double so that large indices lose
  // nothing before the narrowing to float.
  return left + static_cast<float>(static_cast<double>(index) / static_cast<double>(n)) * width;
}

// Paints from back to front: bare track, colour segments, stop marks, outline, then the shade over
// what is still unsewn and the knob on top.
void paint_slider(gui::Painter& p, const gui::Rect& rect, const SewoutPlan& figures, const Sewout& s, std::size_t n) {
  const zorl::theme::Tokens t = zorl::theme::Tokens::get();
  const float left = rect.min.x + knob_radius;
  const float right = rect.max.x - knob_radius;
  const float width = std::fmax(right - left, 0.0f);
  const float cy = (rect.min.y + rect.max.y) * 0.5f;
  const gui::Rect track{{left, cy - track_half}, {left + width, cy + track_half}};
  const auto round = gui::CornerRadii::same(track_half);
  p.rect_filled(track, round, t.field);
  // An empty plan shows just the bare track; leaving here also keeps x_of from dividing by zero.
  if (n == 0) return;
  for (std::size_t k = 0; k < figures.segments.size(); ++k) {
    const SewoutSegment& seg = figures.segments[k];
    const float x0 = x_of(left, width, seg.from, n);
    // At least one point wide, so a tiny segment still shows: 10 stitches of 100,000 on a
    // 400-point track would be 0.04 wide. Any overlap this causes is painted over by a segment
    // that follows.
    const float x1 = std::fmax(x_of(left, width, seg.to, n), x0 + 1.0f);
    // The ends of the track keep its rounding.
    gui::CornerRadii corners;
    if (k == 0) corners.nw = corners.sw = track_half;
    if (k + 1 == figures.segments.size()) corners.ne = corners.se = track_half;
    const gui::Rect piece{{x0, track.min.y}, {x1, track.max.y}};
    p.rect_filled(piece, corners, opaque(seg.rgb));
    // A thread as dark (or as pale) as the bar it lies in keeps its place in the run.
    if (const auto edge = zorl::ui::swatches::readable_edge(opaque(seg.rgb), t.timeline)) {
      p.rect_stroke(piece, corners, {1.0f, *edge}, gui::StrokeKind::Inside);
    }
  }
  for (const std::size_t stop : figures.stops) {
    const float x = x_of(left, width, stop, n);
    p.line_segment({x, track.min.y - 4.0f}, {x, track.max.y + 4.0f}, 2.0f, t.text);
  }
  p.rect_stroke(track, round, {1.0f, gui::Color{0, 0, 0, 80}}, gui::StrokeKind::Outside);
  // Without a held position there is no place in the run to mark, so the whole track stays
  // unshaded and has no knob.
  if (!s.held) return;
  const float at = x_of(left, width, std::min(s.position, n), n);
  // Alpha is scaled along with the colour, 255 becoming 191, so the thread colours still show
  // through the shaded part.
  const auto three_quarters = [](std::uint8_t c) { return static_cast<std::uint8_t>(std::lround(c * 0.75)); };
  const gui::Color shade{three_quarters(t.field.r), three_quarters(t.field.g), three_quarters(t.field.b),
                         three_quarters(t.field.a)};
  if (at < track.max.x) p.rect_filled({{at, track.min.y}, track.max}, {}, shade);
  const gui::Vec2 knob{at, cy};
  p.circle_filled(knob, knob_radius, zorl::theme::is_dark() ? t.text : t.control_fill);
  p.circle_stroke(knob, knob_radius, {2.0f, t.accent});
}

// Applies the pointer before painting, so the knob follows a drag within the same frame.
void scrub_slider(gui::Region& row, Sewout& s, const SewoutPlan& figures, std::size_t n, float width) {
  gui::Context& ctx = row.ctx();
  const gui::Response r = row.allocate({width, slider_height}, gui::Sense::click_and_drag());
  if (n > 0 && (r.dragged || r.clicked)) {
    if (const std::optional<gui::Vec2> pointer = ctx.pointer_pos()) {
      const float left = r.rect.min.x + knob_radius;
      const float track = r.rect.width() - 2.0f * knob_radius;
      // A fraction of the track, not of the box: in a box 214 wide the track is 200, and a pointer
      // 57 from the left edge gives 0.25. A drag past either end passes a value below 0 or above
      // 1.
      scrub_to(s, n, (pointer->x - left) / track);
    }
  }
  paint_slider(row.painter(), r.rect, figures, s, n);
  zorl::ui::widgets::name_value(row, r, "Sew-out position", static_cast<double>(std::min(s.position, n)));
  if (gui::AccessNode* node = ctx.access_node(r.id)) node->role = gui::Role::Slider;
  (void)gui::tooltip(row, r, "Drag to scrub through the sew-out");
}

// The front plan's figures, kept in the toolkit's memory until the plan is new: the
// player paints them every frame and a plan can hold hundreds of thousands of points.
std::shared_ptr<const SewoutPlan> figures_of(gui::Context& ctx, const Doc& d) {
  // One slot under a fixed name, so figures for just one plan are kept and changing to another
  // document makes them anew.
  auto& kept = ctx.memory().temp<std::shared_ptr<const SewoutPlan>>(gui::WidgetId::named("sew-out figures"));
  // `doc` and `generation` are stamped below, but `n` has to come filled from sewout_plan; if it
  // differed from the stitch count, the figures would be remade every frame.
  if (!kept || kept->doc != d.id || kept->generation != d.plan_generation || kept->n != d.plan.stitches.size()) {
    SewoutPlan made = sewout_plan(d);
    made.doc = d.id;
    made.generation = d.plan_generation;
    kept = std::make_shared<const SewoutPlan>(std::move(made));
  }
  return kept;
}

void small_label(gui::Region& row, std::string_view text) {
  gui::TextFormat format;
  format.font = {11.0f, row.style().font(gui::TextStyle::Body).family};
  const auto galley = gui::layout(row.ctx(), text, format);
  const gui::Response r = row.allocate(galley->size(), gui::Sense::hover());
  row.painter().text(r.rect.min, galley, zorl::theme::Tokens::get().text_dim);
  zorl::ui::widgets::name(row, r, gui::Role::Label, std::nullopt, text);
}

}  // namespace player_detail
}  // namespace

void player(gui::Region& row, App& app, std::size_t n) {
  using namespace player_detail;
  Sewout& s = app.front.sewout;
  // Holding the shared pointer keeps the `figures` reference valid to the end of the function,
  // even if the slot is refilled.
  const std::shared_ptr<const SewoutPlan> kept_figures = figures_of(row.ctx(), app.front);
  const SewoutPlan& figures = *kept_figures;
  // The play button pauses when the frame began playing, whatever a click before it did.
  const bool was_playing = s.playing;
  auto items = row.child(gui::Layout::across().centred(), "player");
  items->style_mut().spacing.item_spacing.x = 4.0f;

  if (pressed(*items, "skip_back", "Previous colour or stop", 2)) block_step(s, figures.bounds, n, false);
  if (pressed(*items, "chevron_left", "Back one stitch  (Left arrow while simulating)", 2)) stitch_step(s, n, -1);
  if (pressed(*items, was_playing ? "pause" : "play", "Simulate the sew-out  (Space while simulating)",
              was_playing ? 1 : 0)) {
    press_play(s, n, was_playing);
  }
  if (pressed(*items, "chevron_right", "Forward one stitch  (Right arrow while simulating)", 2)) stitch_step(s, n, 1);
  if (pressed(*items, "skip_forward", "Next colour or stop", 2)) block_step(s, figures.bounds, n, true);

  (void)items->place({0.0f, 0.0f});  // the gap before the slider
  const float w = items->available().width();
  const bool roomy = w > 420.0f;
  // Room held back for what follows the slider: less when the Playback label is dropped, 40 more
  // for the close button. With 500 left and a held position the slider gets 500 - 208 = 292; it
  // never asks for less than 60, which keeps the track's width above zero for scrubbing.
  const float kept = (roomy ? 168.0f : 92.0f) + (s.held ? 40.0f : 0.0f);
  scrub_slider(*items, s, figures, n, std::fmax(w - kept, 60.0f));

  if (roomy) small_label(*items, "Playback");
  zorl::ui::layout::named_control(*items, "Playback speed", [&](gui::Region& field) {
    const gui::Response r = uw::number<float>(field, s.speed, {5.0f, 20000.0f}, 10.0f, "st/s");
    (void)gui::tooltip(field, r,
                       "How fast the sew-out plays here, in stitches a second. The machine's own speed is in "
                       "Production.");
  });
  if (s.held && pressed(*items, "close", "Show the whole design", 2)) show_whole(s, n);
}

}  // namespace tavelo::app::panels
