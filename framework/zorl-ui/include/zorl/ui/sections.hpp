// The labelled blocks settings screens are made of: collapsible sections and cards (a
// heading row with a chevron, an upper-case caption, an optional count chip or summary
// and a rule, over a body drawn only while open), the plain heading row, the one-point
// divider, empty states and status lines. Runs on the window's thread inside a frame;
// the only state kept between frames is each section's open flag, in persisted memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "zorl/gui/context.hpp"
#include "zorl/gui/geometry.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/toolkit.hpp"

namespace zorl::ui::sections {

using gui::Color;
using gui::Rect;

// How tall a section's heading row is; the byte is stored by callers, so it is fixed.
enum class SectionDensity : std::uint8_t { Regular = 0, Dense = 1, Spacious = 2 };
// The density of a byte; Spacious for any byte past 2.
SectionDensity density_of(std::uint8_t byte);
// 28 points Regular, 24 Dense (whose body also spaces its items 6 apart), 30 Spacious.
float heading_row_height(const theme::Tokens& tokens, SectionDensity density);

// The tone of a status line; also carried by the facts of other screens.
enum class StatusTone : std::uint8_t { Neutral = 0, Warning = 1, Error = 2, Success = 3 };
// `text_dim` for Neutral; the legible ink of the status colour for the others.
Color tone_colour(const theme::Tokens& tokens, StatusTone tone);

// ---- painting shared by sections and cards ----

// The title as a caption shows it: upper case in the root locale (so "ß" becomes "SS").
std::string caption_of(std::string_view title);
// Paints the caption (and the count chip after it, published as "dialog:section:" +
// name + ":count") into `text_rect` of the heading `row`; answers where the heading's
// content ends, its trailing gap included.
float paint_caption_with_count(Region& ui, const Rect& row, const Rect& text_rect, std::string_view title,
                               std::optional<std::string_view> count, std::string_view name);
// One pill with the text centred in it and clipped to it.
void paint_count_chip(Region& ui, const Rect& rect, std::string_view text);
// The one-line summary of a closed card from `x`, published as "dialog:section:" + name
// + ":summary"; nothing at all when it cannot get its least width. Answers the new end.
float paint_summary(Region& ui, const Rect& row, float x, std::string_view summary, std::string_view name);

// Where a heading's caption starts after the chevron box: 16 points for a section (the
// item gap after the chevron), 22.5 for a card (the caption size after it).
float section_text_inset(const theme::Tokens& tokens);
float card_text_inset(const theme::Tokens& tokens);

// ---- collapsible sections ----

// One heading as `section_inner` draws it. A section passes a count and no summary, a
// card a summary and no count.
struct Heading {
  WidgetId id;
  std::string_view title;
  bool default_open = true;
  std::optional<std::string_view> count;
  std::optional<std::string_view> summary;
  SectionDensity density = SectionDensity::Regular;
  float text_inset = 16;
};

// The stored open flag under `id`, else the default.
bool is_open(const gui::Context& ctx, WidgetId id, bool default_open);

namespace detail {
// Draws the heading row with the state read before any click, toggles it on this
// frame's click and stores it; answers whether the section is open now.
bool heading_row(Region& ui, const Heading& heading);
// The body's scope: keyed by the section, with Dense item spacing where asked.
std::unique_ptr<Region> body_scope(Region& ui, const Heading& heading);
}  // namespace detail

// What a section answers for a body returning R: whether it is open for a body that
// returns nothing, else the body's value while open.
template <class R>
using SectionResult = std::conditional_t<std::is_void_v<R>, bool, std::optional<std::decay_t<R>>>;

// The one implementation of sections and cards. The frame of a click still paints the
// old chevron (and summary) while the body already follows the new state. A closed
// section drops the body unrun.
template <class F>
SectionResult<std::invoke_result_t<F, Region&>> section_inner(Region& ui, const Heading& heading, F&& body) {
  using R = std::invoke_result_t<F, Region&>;
  const bool open = detail::heading_row(ui, heading);
  if constexpr (std::is_void_v<R>) {
    if (open) {
      auto scope = detail::body_scope(ui, heading);
      std::forward<F>(body)(*scope);
    }
    return open;
  } else {
    if (!open) return std::nullopt;
    auto scope = detail::body_scope(ui, heading);
    return std::optional<std::decay_t<R>>(std::forward<F>(body)(*scope));
  }
}

// A collapsible section under the ready identifier `id`, with an optional count chip
// after its caption, published as "dialog:section:" + title.
template <class F>
auto section_with(Region& ui, WidgetId id, std::string_view title, bool default_open,
                  std::optional<std::string_view> count, SectionDensity density, F&& body) {
  const Heading heading{id, title, default_open, count, std::nullopt, density,
                        section_text_inset(theme::Tokens::get())};
  return section_inner(ui, heading, std::forward<F>(body));
}

// A card: its flag lives under the region's id with `id` (cards drawn with one id open
// and close together), its heading is Regular with no count, and while closed it shows
// `summary` after the caption with the whole summary as the heading's tooltip.
template <class F>
auto section_summary(Region& ui, std::string_view id, std::string_view title, bool default_open,
                     std::string_view summary, F&& body) {
  const Heading heading{ui.id().with(id), title, default_open, std::nullopt, summary, SectionDensity::Regular,
                        card_text_inset(theme::Tokens::get())};
  return section_inner(ui, heading, std::forward<F>(body));
}

// A plain, non-interactive heading row 16 points high with the title as a caption,
// announced as a heading and published as "dialog:heading:" + title.
void section_heading(Region& ui, std::string_view title);

// A full-width one-point rule in the theme's secondary line, published as
// "dialog:divider:" followed by the name. A width that is not finite is 0.
Response divider(Region& ui, std::string_view name);

// ---- empty states and status lines ----

// A centred block for a place with nothing to show: the icon, the title, the
// explanation (wrapped at 380 points at most) and a row of buttons, the first primary
// when `first_primary`. Published as "empty:" + title. Answers the position of the
// button clicked this frame (the later of two).
std::optional<std::size_t> empty_state(Region& ui, std::string_view icon, std::string_view title,
                                       std::string_view text, std::span<const std::string_view> actions,
                                       bool first_primary);

// One wrapping line of status text in the tone's colour, published as
// "dialog:status:" + text.
Response status_line(Region& ui, std::string_view text, StatusTone tone);

// Moves the cursor by `points` (in 1/32 points) in the layout's direction, down a
// column or along a row, and no more: no item spacing is added after the space.
void add_space(Region& ui, float points);

// ---- the pieces, over plain inputs ----

// How far to move along a row so that content `content` wide stands centred in
// `available`: never negative, 0 for a width that is not finite, in 1/32 points.
float centred_offset(float available, float content);

}  // namespace zorl::ui::sections
