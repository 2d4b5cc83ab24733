/*
 * Lays out and draws one-of-many controls: a joined row of segments, a small chip and a full-width
 * list entry. The sizing, colour and option rules are small functions that draw nothing, and the
 * segmented control calls them in order: measure labels, check the fit, place the control, split
 * it, then interact with and paint each segment. When the segments do not fit and the options
 * permit it, a dropdown over the same position takes their place. The widgets functions at the end
 * wrap this with the application's options and turn a pick into an optional index.
 */
#include "zorl/ui/choice.hpp"

#include <algorithm>
#include <cmath>

#include "zorl/gui/bevels.hpp"
#include "zorl/gui/context.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/look/icons/icons.hpp"
#include "zorl/ui/actions.hpp"
#include "zorl/ui/metrics.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/surface.hpp"
#include "zorl/ui/text.hpp"

namespace zorl::ui::choice {

namespace m = theme::measure;
using theme::Tokens;

namespace {
namespace choice_detail {

// The family segment and chip labels are measured in, and current ones drawn in.
constexpr std::string_view semibold_family = "ui-semibold";
// The squeezed padding of a segment: fixed, whatever the tokens say.
constexpr float squeezed_padding = 10.0f;
// Disabled segments and chips are faded as the buttons fade theirs.
constexpr double disabled_fade = 0.6;

Color faded_unless(bool enabled, Color c) { return enabled ? c : theme::scale_channels(c, disabled_fade); }

// Measures a single row with no overflow character, so no shortening mark is counted in the width.
// A measurement that is not finite counts as 0.
float text_width(gui::Context& ctx, std::string_view text, const gui::FontId& font) {
  gui::TextFormat format;
  format.font = font;
  format.max_rows = 1;
  format.overflow_character = std::nullopt;
  const auto galley = gui::layout(ctx, text, format);
  const float w = galley->size().x;
  return std::isfinite(w) ? std::fmax(w, 0.0f) : 0.0f;
}

// Every label is measured in the semibold face, current or not, so segment sizes do not shift when
// the selection moves.
std::vector<float> label_widths(gui::Context& ctx, std::span<const std::string_view> labels, float size) {
  const gui::FontId font{size, std::string(semibold_family)};
  std::vector<float> out;
  out.reserve(labels.size());
  for (const std::string_view label : labels) out.push_back(text_width(ctx, label, font));
  return out;
}

std::string joined(std::string_view a, std::string_view b, std::string_view c = {}) {
  std::string out;
  out.reserve(a.size() + b.size() + c.size());
  out += a;
  out += b;
  out += c;
  return out;
}

// Finiteness is tested separately because a rectangle with infinite edges could still count as
// having a positive size.
bool valid_rect(const Rect& r) {
  return std::isfinite(r.min.x) && std::isfinite(r.min.y) && std::isfinite(r.max.x) && std::isfinite(r.max.y) &&
         gui::is_positive(r);
}

// The dropdown the control becomes when its segments do not fit; it announces and
// publishes itself.
bool fall_back(Region& ui, std::size_t& position, std::span<const std::string_view> labels, std::string_view form) {
  const std::vector<std::string> owned(labels.begin(), labels.end());
  const std::size_t before = position;
  (void)fields::dropdown_indexed(ui, joined("segments_fallback_", form), position, owned, false);
  // Reports a change of position, so choosing the entry that is already set returns false. A click
  // on the current segment in the normal control does return true.
  return position != before;
}

}  // namespace choice_detail
}  // namespace

// ---- the decisions ----

float text_size(const Tokens& tokens, bool small) {
  return small ? m::small_text_size(tokens) : m::control_text_size(tokens);
}

float natural_width(const Tokens& tokens, float label_width, bool icon) {
  const float label = std::isfinite(label_width) ? std::ceil(std::fmax(label_width, 0.0f)) : 0.0f;
  float w = label + m::space_16(tokens);
  if (icon) w += m::space_14(tokens) + m::space_6(tokens) + m::space_4(tokens);
  return w;
}

// An infinite or NaN width becomes 0, not unlimited room, so later size arithmetic stays finite.
float usable_width(float available) { return std::isfinite(available) ? std::fmax(available, 0.0f) : 0.0f; }

// Two measures of need: natural segments need the sum of their own widths, while equal ones must
// each hold the widest label. With 8 points either side, three labels with a widest of 50 need 3 ×
// 66 = 198.
float needed_width(const Tokens& tokens, std::span<const float> natural, float widest, bool natural_sizes) {
  if (natural_sizes) {
    float sum = 0;
    for (const float w : natural) sum += w;
    return sum;
  }
  return static_cast<float>(natural.size()) * (widest + 2.0f * m::space_8(tokens));
}

// The dropdown is handed only labels and a position, so options that disable single segments or
// give reasons rule it out. Fit and elide rule it out too, as they ask for segments at whatever
// width there is.
bool may_fall_back(const SegmentedOptions& options) {
  return !options.fit && !options.elide && options.enabled.empty() && options.reasons.empty() &&
         options.optional_reasons.empty();
}

bool squeezes(const Tokens& tokens, std::span<const float> label_widths, float available) {
  float labels = 0;
  for (const float w : label_widths) labels += std::isfinite(w) ? std::ceil(std::fmax(w, 0.0f)) : 0.0f;
  const auto n = static_cast<float>(label_widths.size());
  // True only in the band where squeezed padding fits and normal padding does not. Three labels
  // totalling 150 squeeze from 180 up to, but not including, 198 when the normal padding is 16.
  // Below the band the answer is false as well.
  return labels + choice_detail::squeezed_padding * n <= available && available < labels + m::space_16(tokens) * n;
}

// Natural segments take no more than their sum, capped by the room available; otherwise the
// control fills the whole width.
float control_width(float natural_sum, float available, bool natural_sizes) {
  return natural_sizes ? std::fmin(natural_sum, available) : available;
}

float control_height(const Tokens& tokens, bool small, bool compact) {
  // Small is tested before compact, so setting both gives the lower, small height.
  if (small) return m::control_height(tokens) - m::space_4(tokens);
  if (compact) return m::control_height(tokens) - m::space_2(tokens);
  return m::control_height(tokens);
}

// The rectangles touch, each starting where the last one ended, and together span the control. In
// proportion mode, natural widths of 60 and 40 in a control 200 wide become 120 and 80.
std::vector<Rect> segment_rects(const Rect& control, std::span<const float> natural, bool proportional) {
  float sum = 0;
  for (const float w : natural) sum += w;
  const std::size_t n = natural.size();
  const float width = control.width();
  // A zero sum falls back to equal shares, which avoids dividing by zero.
  const bool by_label = proportional && sum > 0;
  // The divisor is at least 1, so an empty list yields no rectangles and no division by zero.
  const float equal = width / static_cast<float>(std::max<std::size_t>(n, 1));
  std::vector<Rect> out;
  out.reserve(n);
  float x = control.min.x;
  for (std::size_t i = 0; i < n; ++i) {
    const float w = by_label ? natural[i] * width / sum : equal;
    out.push_back({{x, control.min.y}, {x + w, control.max.y}});
    x += w;
  }
  return out;
}

// Only the outer ends are rounded, to match the track behind them. A lone segment is both first
// and last and gets all four corners.
CornerRadii segment_radii(const Tokens& tokens, std::size_t index, std::size_t count) {
  const auto r = static_cast<float>(tokens.control_radius);
  const bool first = index == 0;
  const bool last = index + 1 == count;
  return {first ? r : 0.0f, last ? r : 0.0f, first ? r : 0.0f, last ? r : 0.0f};
}

// No colour means that nothing is painted and the track's own fill shows through. Among current
// segments primary is checked before accent, and segment_ink uses the same order so that ink and
// fill stay paired.
std::optional<Color> segment_fill(const Tokens& tokens, const SegmentedOptions& options, const theme::TabAccent& accent,
                                  bool current, bool hovered) {
  if (current) {
    if (options.primary) return tokens.form_primary;
    if (options.accent) return accent.soft;
    return tokens.chosen.fill.value_or(tokens.selected_bg);
  }
  if (hovered) return tokens.hover;
  return std::nullopt;
}

Color segment_ink(const Tokens& tokens, const SegmentedOptions& options, const theme::TabAccent& accent, bool current,
                  bool enabled) {
  // Disabled is decided before current, so a disabled current segment also gets the dim ink. The
  // segmented control then fades that colour once more.
  if (!enabled) return tokens.form_dim;
  if (!current) return tokens.form_ink;
  if (options.primary) return actions::on_fill_ink(tokens, tokens.form_primary);
  if (options.accent) return accent.ink;
  return tokens.chosen.ink.value_or(tokens.selected_ink);
}

Stroke separator_stroke(const Tokens& tokens) {
  if (tokens.borders.control) return {tokens.borders.control->width, tokens.borders.control->color};
  return {1.0f, tokens.control_border};
}

// A theme control border wins over everything. Otherwise a lone segment that is switched on gets
// the primary colour, since it has no neighbours to stand out from.
Stroke track_outline(const Tokens& tokens, std::size_t count, const std::vector<bool>& on) {
  if (tokens.borders.control) return {tokens.borders.control->width, tokens.borders.control->color};
  if (count == 1 && !on.empty() && on.front()) return {1.0f, tokens.form_primary};
  return {1.0f, tokens.control_border};
}

bool bevel_fits(float bevel_width, const Rect& segment) {
  // Each edge may take less than a quarter of the shorter side: a bevel 2 wide needs both sides
  // above 8.
  return 4.0f * bevel_width < std::fmin(segment.width(), segment.height());
}

Rect paint_rect(const Tokens& tokens, const Rect& segment) {
  const float across = m::space_4(tokens);
  const float down = m::space_2(tokens);
  return {{segment.min.x + across, segment.min.y + down}, {segment.max.x - across, segment.max.y - down}};
}

// Icon and label are centred as one block. In a segment from 0 to 100 with a 40 point label, a 14
// point icon and a gap of 6, the block is 60 wide: the icon spans 20 to 34 and the text 40 to 80.
ContentPlace place_content(const Tokens& tokens, const Rect& segment, float label_width, bool icon, bool elide) {
  const float box = m::space_14(tokens);
  const float gap = m::space_6(tokens);
  const float content = icon ? box + gap + label_width : label_width;
  const float left = (segment.min.x + segment.max.x) * 0.5f - content * 0.5f;
  ContentPlace out;
  float text_left = left;
  if (icon) {
    const float top = (segment.min.y + segment.max.y) * 0.5f - box * 0.5f;
    out.icon = Rect{{left, top}, {left + box, top + box}};
    text_left = left + box + gap;
  }
  out.text = {{text_left, segment.min.y}, {text_left + label_width, segment.max.y}};
  if (elide) {
    const float inset = m::space_4(tokens);
    // Eliding trims only the text rectangle to the segment's inset edges; the icon keeps its
    // place.
    out.text.min.x = std::fmax(out.text.min.x, segment.min.x + inset);
    out.text.max.x = std::fmin(out.text.max.x, segment.max.x - inset);
  }
  return out;
}

std::optional<std::string_view> segment_reason(const SegmentedOptions& options, std::size_t index) {
  // An empty slot in optional_reasons falls through to reasons, so both lists can be given and the
  // optional one has precedence.
  if (index < options.optional_reasons.size() && options.optional_reasons[index]) return *options.optional_reasons[index];
  if (index < options.reasons.size()) return options.reasons[index];
  return std::nullopt;
}

bool segment_enabled(const SegmentedOptions& options, std::size_t index) {
  // Having a reason disables the segment even if the enabled list says true. An index past the end
  // of that list counts as enabled, so a short or empty list is fine.
  if (segment_reason(options, index)) return false;
  return index >= options.enabled.size() || options.enabled[index];
}

bool segment_current(const SegmentedOptions& options, std::size_t index, std::size_t position) {
  // An entry in the on list overrides position, which lets several segments, or none, show as
  // current.
  if (index < options.on.size()) return options.on[index];
  return position == index;
}

std::string_view spoken_label(const SegmentedOptions& options, std::size_t index, std::string_view label) {
  // A missing or empty spoken entry falls back to the visible label, so lists may be shorter than
  // the labels. The hover text follows the same rule.
  if (index < options.spoken.size() && !options.spoken[index].empty()) return options.spoken[index];
  return label;
}

std::string_view hover_text(const SegmentedOptions& options, std::size_t index, std::string_view label) {
  if (index < options.tips.size() && !options.tips[index].empty()) return options.tips[index];
  return label;
}

// ---- the controls ----

std::vector<float> segment_widths(Region& ui, std::span<const std::string_view> labels, float size,
                                  std::span<const std::string_view> icons) {
  const Tokens t = Tokens::get();
  std::vector<float> out = choice_detail::label_widths(ui.ctx(), labels, size);
  // An icon is counted for each index below the icon list's length, the same test segmented uses,
  // so these widths agree with the ones it lays out for equal text size.
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = natural_width(t, out[i], i < icons.size());
  return out;
}

// Returns true when a segment was clicked in this pass, even one that was already current, and
// writes its index to position. The region's label serves as the control's name for the radio
// group, the fit check and the published targets.
bool segmented(Region& ui, std::size_t& position, std::span<const std::string_view> labels,
               const SegmentedOptions& options) {
  using namespace choice_detail;
  gui::Context& ctx = ui.ctx();
  const Tokens t = Tokens::get();
  const std::size_t n = labels.size();
  const float size = text_size(t, options.small);

  const std::vector<float> measured = label_widths(ctx, labels, size);
  std::vector<float> natural(n);
  float sum = 0;
  float widest = 0;
  for (std::size_t i = 0; i < n; ++i) {
    natural[i] = natural_width(t, measured[i], i < options.icons.size());
    sum += natural[i];
    widest = std::fmax(widest, measured[i]);
  }
  const float available = usable_width(ui.available().width());
  const std::string form(layout::label(ui));

  // This decision comes before any space is placed, so the dropdown can use the region as if the
  // segments had never been tried. The options are tested first, which skips the fit check for
  // controls that must stay segmented.
  if (may_fall_back(options) &&
      !metrics::fits_steadily(ui, form, needed_width(t, natural, widest, options.natural), available)) {
    return fall_back(ui, position, labels, form);
  }

  const Rect control = ui.place({control_width(sum, available, options.natural),
                                 control_height(t, options.small, options.compact)});
  // The group's own region, so that the segments' nodes nest under the radio group.
  auto track = ui.child_at(control, gui::Layout::across(), "segments");
  track->publish(gui::Role::RadioGroup, form);
  ui.painter().rect_filled(control, CornerRadii::same(t.control_radius), t.control_fill);

  // The stand-alone accent built here only fills the parameter: the fill and ink rules read it
  // solely when options.accent is set.
  const theme::TabAccent accent =
      options.accent ? gui::tab_accent_current(ctx) : theme::TabAccent{t.accent, t.on_accent, t.accent};
  const std::vector<Rect> rects = segment_rects(control, natural, options.natural || options.fit);
  const Stroke separator = separator_stroke(t);
  bool picked = false;

  for (std::size_t i = 0; i < n; ++i) {
    const Rect& s = rects[i];
    const std::string_view label = labels[i];
    const std::optional<std::string_view> reason = segment_reason(options, i);
    const bool enabled = segment_enabled(options, i);

    auto seg = track->child_at(s, gui::Layout::across());
    // The segment's region is disabled before interact, so that the response already carries the
    // state that hover, fading and clicks are tested against below.
    if (!enabled) seg->disable();
    // The id uses the index, not the label, so equal labels stay distinct and a changed label does
    // not alter the segment's identity.
    const WidgetId id = ui.id().with_all(std::string_view("segment"), i);
    const Response r = seg->interact(id, s, gui::Sense::clicks());
    // Focus is requested only for an enabled segment with some part inside the clip rectangle, so
    // focus does not move to something the user cannot see.
    if (options.focus == i && r.enabled && valid_rect(s) && gui::is_positive(gui::intersect(s, seg->clip_rect()))) {
      ctx.request_focus(id);
    }

    const bool current = segment_current(options, i, position);
    const CornerRadii radii = segment_radii(t, i, n);
    gui::Painter& painter = seg->painter();
    // A disabled segment shows no hover: it cannot be picked.
    if (const auto fill = segment_fill(t, options, accent, current, r.hovered && r.enabled)) {
      painter.rect_filled(s, radii, faded_unless(r.enabled, *fill));
    }
    // The line sits on the edge shared with the previous segment and is drawn after both fills, as
    // either of them would cover half of it.
    if (i > 0) {
      painter.line_segment({s.min.x, control.min.y}, {s.min.x, control.max.y}, separator.width, separator.color);
    }

    const gui::FontId font{size, current ? std::string(semibold_family) : std::string()};
    const bool icon = i < options.icons.size();
    // The label is measured again in the face it is drawn in, because the earlier semibold widths
    // only size the segments; using them here would put regular labels off centre.
    const ContentPlace place = place_content(t, s, text_width(ctx, label, font), icon, options.elide);
    if (place.icon) {
      const Color icon_ink = current && options.accent ? accent.ink : t.form_ink;
      zorl::look::icons::paint_ink(*seg, *place.icon, options.icons[i], faded_unless(r.enabled, icon_ink));
    }
    const Color ink = faded_unless(r.enabled, segment_ink(t, options, accent, current, r.enabled));
    // A custom painter replaces the label only. The icon has already been drawn, and the bevel and
    // focus ring still follow on top.
    if (options.paint) {
      options.paint(painter, paint_rect(t, s), i, ink);
    } else {
      // The label's own rectangle with a point to spare at its end, so that the layout's
      // pixel rounding never cuts a label that was measured to fit.
      Rect text_rect = place.text;
      if (!options.elide) text_rect.max.x += 1.0f;
      text::paint_text_aligned_elided(*seg, text_rect, label, font, ink, false, false);
    }

    if (t.borders.bevel && bevel_fits(t.borders.bevel->width, s)) {
      // Sunken while current, held, or focused with Space or Enter down: the buttons' test.
      t.button_bevel_with_radius(painter, gui::widget_state(ctx, r), current, radii);
    }
    // The ring is drawn inside the segment, because the next segment's fill would cover anything
    // reaching over the shared edge.
    if (ctx.has_focus(id)) painter.rect_stroke(s, radii, {1.0f, t.form_primary}, gui::StrokeKind::Inside);

    widgets::name(*seg, r, gui::Role::RadioButton, current, spoken_label(options, i, label));
    registry::publish_target(joined("dialog:", form, joined(":", label)), s);
    // The target named by label covers the whole segment, while a handle is published for the
    // visible part alone and not at all when the segment is clipped away.
    if (i < options.handles.size()) {
      const Rect visible = gui::intersect(s, seg->clip_rect());
      if (gui::is_positive(visible)) registry::publish_target(options.handles[i], visible);
    }
    if (reason) {
      // The disabled tooltip writes no node: the reason is the segment's description here.
      container::describe_for_accessibility(seg->ctx(), r, *reason);
      (void)container::backing_on_disabled_hover_text(*seg, r, *reason);
    } else {
      (void)container::backing_on_hover_text(*seg, r, hover_text(options, i, label));
    }
    if (r.clicked && r.enabled) {
      // The index is written after this segment was painted, so where position decides what is
      // current, the new choice is highlighted from the next pass.
      position = i;
      picked = true;
    }
  }

  // The outline has to follow the loop, since the segment fills reach the control's edge and would
  // paint over it. Themes with a bevel go without it.
  if (!t.borders.bevel) {
    ui.painter().rect_stroke(control, CornerRadii::same(t.control_radius), track_outline(t, n, options.on),
                             gui::StrokeKind::Inside);
  }
  if (options.primary) surface::note_primary(ui, form);
  registry::publish_target_as(joined("dialog:", form), joined("dialog:segments:", form), control);
  return picked;
}

// Draws the chip and reports the click but keeps no selection: the caller decides what selected
// means and passes it again on the next pass.
Response choice_chip(Region& ui, std::string_view name, std::string_view label, bool selected) {
  using namespace choice_detail;
  gui::Context& ctx = ui.ctx();
  const Tokens t = Tokens::get();
  const gui::FontId font{m::small_text_size(t), selected ? std::string(semibold_family) : std::string()};
  gui::TextFormat format;
  format.font = font;
  format.max_rows = 1;
  const auto galley = gui::layout(ctx, label, format);
  const float height = m::space_24(t) - m::space_2(t);
  // The label's width plus padding is capped by the room available and never falls below 0.
  const float width = std::fmax(std::fmin(galley->size().x + m::space_16(t), usable_width(ui.available().width())), 0.0f);

  auto scope = ui.child(ui.layout());
  // The height is set on a child region's style, so the lower chip height is kept to this one
  // allocation.
  scope->style_mut().spacing.interact_size.y = height;
  const Response r = scope->allocate({width, height}, gui::Sense::clicks());
  const Color ink = selected ? t.chosen.ink.value_or(t.selected_ink) : t.form_ink;
  const Color fill = selected ? t.chosen.fill.value_or(t.selected_bg) : t.control_fill;
  const Color border = selected ? t.chosen.border.value_or(t.form_primary) : t.control_border;
  const CornerRadii radius = CornerRadii::same(t.radius_xl);
  gui::Painter& painter = scope->painter();
  painter.rect_filled(r.rect, radius, faded_unless(r.enabled, fill));
  painter.rect_stroke(r.rect, radius, {1.0f, faded_unless(r.enabled, border)}, gui::StrokeKind::Inside);
  const gui::Vec2 at = text::centred_in(ctx, *galley, (r.rect.min.x + r.rect.max.x) * 0.5f, (r.rect.min.y + r.rect.max.y) * 0.5f);
  painter.text(at, galley, faded_unless(r.enabled, ink));
  widgets::name(*scope, r, gui::Role::Button, selected, label);
  registry::publish_target(joined("dialog:list:", name), r.rect);
  return r;
}

// A list entry that takes the full width available. Like the chip, it leaves the selection to the
// caller.
Response list_picker(Region& ui, std::string_view name, std::string_view label, bool selected) {
  using namespace choice_detail;
  const Tokens t = Tokens::get();
  const Response r = ui.allocate({usable_width(ui.available().width()), m::control_height(t)}, gui::Sense::clicks());
  const CornerRadii radius = CornerRadii::same(t.control_radius);
  gui::Painter& painter = ui.painter();
  if (selected) {
    painter.rect_filled(r.rect, radius, faded_unless(r.enabled, t.chosen.fill.value_or(t.selected_bg)));
  } else if (r.hovered && r.enabled) {
    // Hover shows only on unselected, enabled entries, which is why this colour needs no fading.
    painter.rect_filled(r.rect, radius, t.hover);
  }
  const Color ink = selected ? t.chosen.ink.value_or(t.selected_ink) : t.form_ink;
  const float pad = ui.style().spacing.button_padding.x;
  const Rect text_rect{{r.rect.min.x + pad, r.rect.min.y}, {r.rect.max.x - pad, r.rect.max.y}};
  text::paint_text_aligned_elided(ui, text_rect, label, ui.style().font(gui::TextStyle::Button),
                                  faded_unless(r.enabled, ink), false, false);
  if (ui.ctx().has_focus(r.id)) painter.rect_stroke(r.rect, radius, {1.0f, t.form_primary}, gui::StrokeKind::Inside);
  widgets::name(ui, r, gui::Role::Button, selected, label);
  registry::publish_target(joined("dialog:list:", name), r.rect);
  return r;
}

}  // namespace zorl::ui::choice

namespace zorl::ui::widgets {

namespace m = theme::measure;
using theme::Tokens;

// Returns the picked index for this pass, or nothing when no pick was made; the caller stores it
// and passes it back as current.
std::optional<std::size_t> segments(Region& ui, std::string_view name, std::span<const std::string_view> labels,
                                    std::span<const std::string_view> spoken, std::span<const std::string_view> tips,
                                    std::optional<std::size_t> current) {
  const Options app = options(ui.ctx());
  const Tokens t = Tokens::get();
  const std::size_t n = labels.size();
  std::size_t position = current.value_or(app.no_default_segment ? choice::no_position : 0);

  choice::SegmentedOptions core;
  // Without a current position no segment shows as current, whatever the position says;
  // the position still marks the dropdown fallback's entry.
  if (!current) core.on.assign(n, false);
  bool fit = false;
  if (app.squeeze_segments) {
    // Measured at the size segmented uses when small is unset, so that the squeeze decision and
    // the real layout work from the same widths.
    const std::vector<float> widths = choice::choice_detail::label_widths(ui.ctx(), labels, m::control_text_size(t));
    fit = choice::squeezes(t, widths, ui.available().width());
  }
  core.tips = tips;
  core.spoken = spoken;
  // The two modes exclude each other. Squeezed segments fill the width in proportion to their
  // labels and cannot turn into a dropdown; natural ones keep their own widths and can.
  core.natural = !fit;
  core.fit = fit;

  const bool picked = layout::scope_inner(ui, [&](Region& scope) {
    return layout::named_control(scope, name, [&](Region& named) { return choice::segmented(named, position, labels, core); });
  });
  // The bound check keeps a position that names no label from being returned as a pick.
  if (picked && position < n) return position;
  return std::nullopt;
}

TrackPick segment_track(Region& ui, std::string_view name, std::span<const std::string> labels,
                        std::span<const std::string> spoken, std::span<const std::string_view> tips,
                        std::optional<std::size_t> current) {
  // The views borrow the caller's strings and live only for this call, so nothing is copied but
  // the pointers and lengths.
  const std::vector<std::string_view> label_views(labels.begin(), labels.end());
  const std::vector<std::string_view> spoken_views(spoken.begin(), spoken.end());
  TrackPick out;
  auto scope = ui.child(ui.layout());
  const gui::Vec2 start = scope->cursor();
  out.picked = segments(*scope, name, label_views, spoken_views, tips, current);
  Rect used = scope->used_rect();
  // The comparison is negated so that NaN edges count as unusable too; the response then gets an
  // empty rectangle at the starting cursor.
  if (!(used.min.x <= used.max.x && used.min.y <= used.max.y)) used = {start, start};  // nothing was placed
  // The id is read before reset because the child region is gone afterwards. Only then does the
  // parent interact over the used area, for hover alone, so it asks for no clicks of its own.
  const WidgetId id = scope->id();
  scope.reset();
  out.response = ui.interact(id, used, gui::Sense::hover());
  return out;
}

// Adds up the widths segments without icons would take at normal padding, by the same rounding as
// natural_width. Labels of 40.2 and 30 with padding of 16 give 57 + 46 = 103.
float segments_width(Region& ui, std::span<const std::string_view> labels) {
  const Tokens t = Tokens::get();
  float sum = 0;
  for (const float w : choice::choice_detail::label_widths(ui.ctx(), labels, m::control_text_size(t))) {
    sum += std::ceil(w) + m::space_16(t);
  }
  return sum;
}

bool choice_stacked(float segments, float available) {
  // True when the segments fit on a line of their own but not next to a row label with a 6 point
  // gap. With segments of 300, 380 available and a label width of 100, 300 fits but 406 does not.
  // Segments wider than the room give false.
  return segments <= available && available < segments + row_label_width(available) + 6.0f;
}

}  // namespace zorl::ui::widgets
