// Themes and accents as the preference pages show them: small fixed summaries built
// once from the catalogue's theme files; the miniatures, glyphs and controls the theme
// picker draws them with; and the picker itself, a carousel or grid of theme cards.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zorl/gui/painter.hpp"
#include "zorl/gui/style.hpp"
#include "zorl/theme/accent_option.hpp"
#include "zorl/theme/options.hpp"
#include "zorl/ui/toolkit.hpp"

namespace zorl::ui::theme_picker {

// app_bar, panel, viewport_top, viewport_bottom, control_fill, control_border,
// form_primary, on_accent, form_ink, form_dim, selected_bg, dialog_border.
using SampleColours = std::array<theme::Color, 12>;

struct ThemeChoice {
  std::string id;
  std::string name;
  SampleColours colours{};
  bool dark = false;
  bool high_contrast = false;  // form_ink on dialog_footer reaches 20:1
  bool imported = false;

  // Resolved with no option values and no tab.
  static ThemeChoice from_file(const theme::files::ThemeFile& file, bool imported);
  friend bool operator==(const ThemeChoice&, const ThemeChoice&) = default;
};

struct AccentChoice {
  std::string name;
  std::array<std::uint8_t, 3> rgb{};

  // One choice per swatch of the theme's accent option, or the theme's own accent
  // alone when it has none; never empty. Resolves the theme once per swatch.
  static std::vector<AccentChoice> for_theme(const theme::files::ThemeFile& file);
  friend bool operator==(const AccentChoice&, const AccentChoice&) = default;
};

std::string swatch_label(const theme::accent_option::AccentSwatch& swatch);

// ---- painting: miniatures, glyphs, one line of text ----

using gui::Color;
using gui::Rect;
using gui::Vec2;

// The picker's line icons, drawn on a 24-unit grid. Values above `Next` draw nothing.
enum class Glyph : std::uint8_t { None, Sun, Moon, Contrast, Display, Carousel, Grid, Check, Import, Previous, Next };

// A miniature application window in the twelve colours; `radius` is its outer corner
// radius. Publishes its rectangle as "theme_sample:{x},{y}" in whole points. An empty or
// non-finite rectangle paints and publishes nothing.
void paint_theme_sample(const gui::Painter& painter, const Rect& rect, const SampleColours& colours, float radius);
// The glyph scaled to the rectangle's shorter side and centred in it.
void glyph(const gui::Painter& painter, const Rect& rect, Glyph kind, Color colour);
// One line shortened in the middle to the rectangle's width, centred in it, or ending at
// the middle of its right edge when `align` is 2; clipped to the rectangle.
void text_at(Region& area, const Rect& rect, std::string_view text, const gui::FontId& font, Color colour,
             std::uint8_t align);

// ---- controls ----

struct ThemeSegment {
  std::optional<std::uint64_t> count;  // shown after the label when present
  std::string label;                   // also the hover text and the accessible label
  Glyph glyph = Glyph::None;
};

// Which segment of a segmented control was clicked this frame, if any.
struct SegmentClick {
  bool clicked = false;
  std::size_t index = 0;
  friend bool operator==(const SegmentClick&, const SegmentClick&) = default;
};

// A row of joined segments named `name`; segment `selected` is drawn selected when
// `has_selection`. Publishes "prefs:theme_{name}:{i}" per segment.
SegmentClick theme_segments(Region& area, std::string_view name, std::span<const ThemeSegment> segments,
                            bool has_selection, std::size_t selected, bool icons_only);

// A card's height for its width: the miniature at 124:76 plus its two text lines.
float card_height(float width);

struct ThemeCardView {
  SampleColours colours{};
  std::string name;
  std::string caption;
  bool current = false;
  bool dark = false;
  bool high_contrast = false;
  bool is_day = false;
  bool is_night = false;
};
Response theme_card(Region& area, const ThemeCardView& view, float width);

struct ThemeSlotView {
  SampleColours colours{};
  std::string label;   // "Day" or "Night"
  std::string name;    // theme name, the stored id, or empty
  std::string action;  // "Pick" or "Change"
  float width = 0;
  bool chosen = false;
  bool night = false;
};
Response theme_slot(Region& area, const ThemeSlotView& view);

// Publishes "prefs:theme_import"; the caller adds the hover text and reads the click.
Response theme_import_button(Region& area, std::string_view label);

// ---- the browser: a carousel or a five-column grid of cards ----

struct BrowserWords {
  std::string previous = "Earlier themes";
  std::string next = "More themes";
};

// Draws card `index` (below the count) into a child area of the card size.
using CardFn = std::function<void(Region& cell, std::size_t index)>;

// The browser in its frame, over the available width. `has_current` and `current` name
// the card kept in view.
void theme_browser(Region& area, std::string_view name, std::size_t count, bool grid, bool has_current,
                   std::size_t current, const BrowserWords& words, const CardFn& card);
// The frame's body: the grid or the carousel with its paging buttons.
void browser_frame(Region& inner, std::string_view name, std::size_t count, bool grid, bool has_current,
                   std::size_t current, const BrowserWords& words, const CardFn& card);

// ---- the browser's arithmetic ----

inline constexpr std::size_t grid_columns = 5;

struct GridSizes {
  float card_width = 0;
  float card_height = 0;
  float max_height = 0;  // two and a half rows
  friend bool operator==(const GridSizes&, const GridSizes&) = default;
};
// For the content's available width, the gap between cards and the inner margin.
GridSizes grid_sizes(float available, float gap, float margin);

struct CarouselSizes {
  float card_width = 0;
  float card_height = 0;
  float stride = 0;
  float content_width = 0;
  float max_offset = 0;
  friend bool operator==(const CarouselSizes&, const CarouselSizes&) = default;
};
CarouselSizes carousel_sizes(float available, std::size_t count, float card_width, float gap, float margin);

// The stored offset moved just enough that the current card, with the margin, shows in
// a viewport `available` wide; unchanged without a current card. Not clamped.
float keep_in_view(float offset, const CarouselSizes& sizes, float available, float margin,
                   std::optional<std::size_t> current);
// The least change of a scroll offset that shows [item_min, item_max] in a view
// `view_extent` long; an item longer than the view shows its start.
float least_scroll(float offset, float view_extent, float item_min, float item_max);
// The offset after the wheel's vertical delta (moves against it), within [0, max].
float wheel_offset(float offset, float wheel_dy, float max_offset);
// The offset one page of whole cards back (`forward` false) or on, within [0, max].
float page_offset(float offset, float viewport_width, const CarouselSizes& sizes, bool forward);
// The paging buttons show once the offset is half a point from its end.
bool shows_previous(float offset);
bool shows_next(float offset, float max_offset);

}  // namespace zorl::ui::theme_picker

namespace zorl::ui::prefs {
struct Cx;
}

namespace zorl::ui::prefs_pages {

// The picker's own view state, kept in the toolkit's temporary store.
struct PickerState {
  std::uint8_t grid = 0;      // 0 carousel, 1 grid
  std::uint8_t slot = 0;      // 0 day, 1 night
  std::uint8_t tone = 2;      // 0 light, 1 dark, 2 any
  std::uint8_t contrast = 2;  // 0 standard, 1 high contrast, 2 any
  friend bool operator==(const PickerState&, const PickerState&) = default;
};

// The body of the appearance page's "Theme" section for one frame.
void theme_picker(Region& area, prefs::Cx& cx);

// ---- its arithmetic ----

// A click on segment `index` of a two-way filter: selects it, or clears it back to 2 when
// it already was selected.
std::uint8_t toggle_filter(std::uint8_t filter, std::size_t index);
// Whether a choice passes the tone and contrast filters.
bool passes(const theme_picker::ThemeChoice& choice, std::uint8_t tone, std::uint8_t contrast);
// Indices of the passing choices, in catalogue order.
std::vector<std::size_t> filtered(std::span<const theme_picker::ThemeChoice> themes, std::uint8_t tone,
                                  std::uint8_t contrast);

struct CatalogueCounts {
  std::uint64_t light = 0;
  std::uint64_t dark = 0;
  std::uint64_t standard = 0;
  std::uint64_t high_contrast = 0;
  friend bool operator==(const CatalogueCounts&, const CatalogueCounts&) = default;
};
// Over the whole catalogue, whatever the filters.
CatalogueCounts catalogue_counts(std::span<const theme_picker::ThemeChoice> themes);

// The key a picked card writes, which is also the key the current id is read from.
std::string_view target_key(bool follow_system, std::uint8_t slot);

}  // namespace zorl::ui::prefs_pages
