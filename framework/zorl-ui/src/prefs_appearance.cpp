/*
 * Draws the appearance settings as up to four sections: theme, accent, scale and colour vision.
 * appearance() decides which sections to open, and the section helpers fill them with a shared
 * widget, a schema field row or both. Small functions without any drawing turn the stored values
 * into an index, a colour vision mode, or a chip's name, label and selected state. In the accent
 * and scale rows the stored value is read first, a click is kept in a local optional, and cx.set
 * runs once the row is finished, so all the chips or swatches of one frame are compared with the
 * same value.
 */
#include <fmt/format.h>

#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "zorl/product/prefs.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/choice.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/prefs.hpp"
#include "zorl/ui/prefs_info_pages.hpp"
#include "zorl/ui/prefs_pages.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/swatches.hpp"
#include "zorl/ui/text.hpp"
#include "zorl/ui/theme_picker.hpp"
#include "zorl/ui/widgets.hpp"

namespace zorl::ui::prefs_pages {

namespace {
namespace appearance_detail {

namespace m = theme::measure;
using theme::Tokens;

// These ids serve several lookups at once: cx.shows, the schema, the stored values, cx.set and the
// published field rectangles. A key that differs from its schema id would lose its field row and,
// for the scale, the range that filters the presets.
constexpr std::string_view follow_key = "appearance.follow_system";
constexpr std::string_view theme_key = "appearance.theme";
constexpr std::string_view day_key = "appearance.theme_day";
constexpr std::string_view night_key = "appearance.theme_night";
constexpr std::string_view accent_key = "appearance.accent";
constexpr std::string_view scale_key = "appearance.ui_scale";
constexpr std::string_view vision_key = "appearance.color_vision";

// Pairs a label with a pointer to a Tokens member rather than with a colour, so the same table can
// be read against whichever Tokens record vision_samples() obtains for a mode.
struct Sample {
  std::string_view label;
  theme::Color Tokens::*colour;
};
// The position in this array becomes part of the published name: "Error" is vision_sample:0 and
// "Accent" is vision_sample:3. Inserting or reordering entries renames the ones after it.
constexpr Sample samples[] = {
    {"Error", &Tokens::error},
    {"Warning", &Tokens::warning},
    {"Done", &Tokens::form_success},
    {"Accent", &Tokens::accent},
};

// Nearer than this to a whole number of steps counts as on the step grid, so that
// presets survive the rounding of a step such as 0.05.
constexpr double on_grid = 1e-6;

// The picker is drawn as one block instead of through prefs::field_row, so all four theme keys are
// published with the one rectangle the block used.
void theme_section(Region& area, prefs::Cx& cx) {
  const gui::Rect used = area.scope(gui::Layout::down(), [&cx](Region& inner) { theme_picker(inner, cx); });
  publish_fields(cx, {follow_key, theme_key, day_key, night_key}, used);
}

void accent_section(Region& area, prefs::Cx& cx) {
  const gui::Rect used = area.scope(gui::Layout::down(), [&cx](Region& inner) { accents(inner, cx); });
  publish_fields(cx, {accent_key}, used);
}

// Offers the scale twice, as the schema's own field row and as preset chips. Without a schema
// field the row is left out, and scale_presets_for(nullptr) then returns the presets unfiltered.
void scale_section(Region& area, prefs::Cx& cx) {
  const product::prefs::Field* field = cx.env.schema.field(scale_key);
  if (field != nullptr) prefs::field_row(area, cx, *field);
  const double stored = stored_scale(cx.values);
  const std::vector<double> offered = scale_presets_for(field);
  // The row has to run its body before it returns, because this local is captured by reference and
  // read straight afterwards. If two chips reported a click in one frame, the later one would win.
  std::optional<double> chosen;
  layout::row(area, "", [&](Region& chips) {
    for (const double preset : offered) {
      const Response r = choice::choice_chip(chips, scale_chip_name(preset), scale_chip_label(preset),
                                             scale_chip_selected(stored, preset));
      if (r.clicked) chosen = preset;
    }
  });
  if (chosen) cx.set(scale_key, *chosen);
}

// The samples do not depend on the schema: they are drawn from the stored value even when the
// field row is left out.
void vision_section(Region& area, prefs::Cx& cx) {
  if (const product::prefs::Field* field = cx.env.schema.field(vision_key)) prefs::field_row(area, cx, *field);
  vision_samples(area, vision_of(cx.values));
}

}  // namespace appearance_detail
}  // namespace

// A missing key, a value that is not a string and an unknown id all end as Off, so callers get a
// usable mode without checking for errors.
theme::ColorVision vision_of(const product::prefs::Values& values) {
  const auto found = values.values.find(appearance_detail::vision_key);
  if (found == values.values.end()) return theme::ColorVision::Off;
  const std::string* text = std::get_if<std::string>(&found->second);
  if (text == nullptr) return theme::ColorVision::Off;
  // Stored ids are lower case; anything else ("Protan" included) is not one of them.
  return theme::color_vision_from_id(*text).value_or(theme::ColorVision::Off);
}

// The result is not checked against the accent list. accents() treats a negative or too large
// index as no selection.
std::int64_t accent_index(const product::prefs::Values& values) { return values.whole(appearance_detail::accent_key); }

double stored_scale(const product::prefs::Values& values) { return values.number(appearance_detail::scale_key); }

// The name keeps any fraction while the label is printed without decimals: a preset of 112.5 would
// be labelled "112 %" but keep 112.5 in its name, so it stays distinct from a preset of 112.
std::string scale_chip_name(double preset) { return fmt::format("scale_{}", preset); }

std::string scale_chip_label(double preset) { return fmt::format("{:.0f} %", preset); }

// The tolerance lets a chip light up for a value that is nearly its preset: 110.4 selects 110,
// while 110.5 selects neither 110 nor 111. A NaN selects nothing, since the comparison is then
// false.
bool scale_chip_selected(double stored, double preset) { return std::fabs(stored - preset) < 0.5; }

// Keeps only the presets the field itself could hold, in their original order. A null field or one
// that is not a Number sets no limits, and a step of zero or less limits by range alone.
std::vector<double> scale_presets_for(const product::prefs::Field* field) {
  std::vector<double> out;
  const auto* range = field != nullptr ? std::get_if<product::prefs::kind::Number>(&field->kind) : nullptr;
  for (const double preset : scale_presets) {
    if (range != nullptr) {
      if (preset < range->min || preset > range->max) continue;
      if (range->step > 0) {
        // Steps are counted from the minimum, not from zero. With a minimum of 50 and a step of
        // 25, a preset of 125 gives 3 steps and stays, while 110 gives 2.4 and is dropped.
        const double steps = (preset - range->min) / range->step;
        // Written as a negated "less than" so that a NaN, which an infinite minimum would produce
        // here, drops the preset instead of letting it through.
        if (!(std::fabs(steps - std::round(steps)) < appearance_detail::on_grid)) continue;
      }
    }
    out.push_back(preset);
  }
  return out;
}

void appearance(Region& area, prefs::Cx& cx) {
  // The picker covers all four keys, so one key that shows is enough to draw the whole of it.
  const bool theme_shows = cx.shows(appearance_detail::follow_key) || cx.shows(appearance_detail::theme_key) ||
                           cx.shows(appearance_detail::day_key) || cx.shows(appearance_detail::night_key);
  // With no themes to choose from the section is left out entirely, heading included; the accent
  // section follows the same rule.
  if (theme_shows && !cx.env.themes.empty()) {
    prefs::section(area, cx, "Theme", fmt::format("{} themes", cx.env.themes.size()),
                   [&cx](Region& body) { appearance_detail::theme_section(body, cx); });
  }
  if (cx.shows(appearance_detail::accent_key) && !cx.env.accents.empty()) {
    prefs::section(area, cx, "Accent", std::nullopt,
                   [&cx](Region& body) { appearance_detail::accent_section(body, cx); });
  }
  if (cx.shows(appearance_detail::scale_key)) {
    prefs::section(area, cx, "Scale", std::nullopt, [&cx](Region& body) { appearance_detail::scale_section(body, cx); });
  }
  if (cx.shows(appearance_detail::vision_key)) {
    prefs::section(area, cx, "Colour vision", std::nullopt,
                   [&cx](Region& body) { appearance_detail::vision_section(body, cx); });
  }
}

// The stored accent is a position in cx.env.accents, not a name or a colour. A stored 2 means
// whatever stands third in the list, so reordering the list changes the accent people have chosen.
void accents(Region& area, prefs::Cx& cx) {
  namespace m = theme::measure;
  using theme::Tokens;
  const Tokens t = Tokens::get();
  const std::int64_t current = accent_index(cx.values);
  const std::vector<theme_picker::AccentChoice>& list = cx.env.accents;
  std::optional<std::size_t> pending;
  layout::row(area, "Accent colour", [&](Region& row) {
    row.style_mut().spacing.item_spacing.x = m::space_6(t);
    for (std::size_t i = 0; i < list.size(); ++i) {
      const theme_picker::AccentChoice& choice = list[i];
      const Rgb colour{choice.rgb[0], choice.rgb[1], choice.rgb[2]};
      // The sign is tested before the cast, because -1 as an unsigned 64-bit number would be
      // 18446744073709551615.
      const bool selected = current >= 0 && static_cast<std::uint64_t>(current) == i;
      const Response r = swatches::swatch(row, colour, m::space_16(t) + m::space_4(t), selected, choice.name);
      registry::publish_target(fmt::format("accent_swatch:{}", i), gui::expanded(r.rect, 3.0f));
      if (r.clicked) pending = i;
    }
  });
  // The caption names what was stored when the frame began: a click shows in the
  // swatches' ring at once and in the caption from the next frame.
  const bool in_list = current >= 0 && static_cast<std::uint64_t>(current) < list.size();
  const std::string_view name = in_list ? std::string_view(list[static_cast<std::size_t>(current)].name) : "";
  layout::caption_in(area, "Accent colour", name, t.form_dim);
  if (pending) cx.set(appearance_detail::accent_key, static_cast<std::int64_t>(*pending));
}

// Two token records are in use: t gives the spacing, font size and label colour, and v gives only
// the colour of the dots. The layout therefore stays the same whichever mode is being sampled.
void vision_samples(Region& area, theme::ColorVision mode) {
  namespace m = theme::measure;
  using theme::Tokens;
  const Tokens t = Tokens::get();
  // With a panel override in force that record is what the panel paints with, so the
  // samples show it unchanged; otherwise the status colours the mode would give.
  const Tokens v = Tokens::get_in(mode);
  layout::row(area, "", [&](Region& row) {
    row.style_mut().spacing.item_spacing.x = m::space_10(t);
    const float dot = m::space_6(t);
    const gui::FontId font{m::small_text_size(t), ""};
    for (std::size_t i = 0; i < std::size(appearance_detail::samples); ++i) {
      const appearance_detail::Sample& sample = appearance_detail::samples[i];
      const Response cell = row.allocate({3.0f * m::space_24(t), m::row_height(t)}, gui::Sense::hover());
      // The centre lies one radius in from the cell's left edge, so the circle touches that edge
      // without crossing it.
      const gui::Vec2 centre{cell.rect.min.x + dot, (cell.rect.min.y + cell.rect.max.y) * 0.5f};
      row.painter().circle_filled(centre, dot, v.*sample.colour);
      const float half = m::space_10(t) * 0.5f + m::space_2(t);
      registry::publish_rect(fmt::format("vision_sample:{}", i),
                             gui::Rect{{centre.x - half, centre.y - half}, {centre.x + half, centre.y + half}});
      // Text starts half of space_10 to the right of the circle's edge, which is at min.x plus two
      // radii, and may run to the end of the cell, where it is elided.
      const gui::Rect label{{cell.rect.min.x + dot + m::space_10(t) * 0.5f + dot, cell.rect.min.y}, cell.rect.max};
      text::paint_text_aligned_elided(row, label, sample.label, font, t.form_dim, false, false);
      widgets::name(row, cell, gui::Role::Label, std::nullopt, sample.label);
    }
  });
}

}  // namespace zorl::ui::prefs_pages
