// The design-token record every painter reads (spacing, radii, sizes, colours, border
// roles, the chosen-control look), its built-in light and dark sets, and the record in
// force on the current thread with its colour-vision adjustment.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zorl/theme/color.hpp"
#include "zorl/theme/palettes.hpp"
#include "zorl/theme/recipe.hpp"

namespace zorl::theme {

class Painter;
struct Rect;
struct Vec2;
struct Range;
struct CornerRadii;
struct WidgetState;

struct BorderLine {
  float width = 0;
  Color color;
  friend bool operator==(const BorderLine&, const BorderLine&) = default;
};

struct InsetLine {
  float width = 0;
  Color color;
  float gap = 0;
  friend bool operator==(const InsetLine&, const InsetLine&) = default;
};

// A raised or sunken frame of two rings.
struct Bevel {
  float width = 0;
  Color highlight;
  Color light;
  Color shadow;
  Color dark_shadow;

  // Paints the two rings on `rect` (see bevel.hpp); nothing for a degenerate rect or width.
  void paint(Painter& painter, const Rect& rect, std::uint8_t radius, bool sunken, bool enabled) const;
  void paint(Painter& painter, const Rect& rect, const CornerRadii& radius, bool sunken, bool enabled) const;

  friend bool operator==(const Bevel&, const Bevel&) = default;
};

enum class LinePattern : std::uint8_t { Solid, Dotted };

// The optional line styles of a theme.
struct Borders {
  std::optional<BorderLine> primary;
  std::optional<BorderLine> secondary;
  std::optional<BorderLine> tertiary;
  std::optional<BorderLine> container;
  std::optional<BorderLine> control;
  std::optional<InsetLine> primary_inset;
  std::optional<Bevel> bevel;
  LinePattern secondary_pattern = LinePattern::Solid;
  friend bool operator==(const Borders&, const Borders&) = default;
};

struct Tokens;

// The look of a chosen (selected) control; an absent member falls back to the ordinary tokens.
struct Chosen {
  std::optional<Color> fill;
  std::optional<Color> ink;
  std::optional<Color> border;
  std::optional<Color> mark_fill;
  std::optional<Color> mark_ink;
  std::optional<Color> dim_ink;

  // A chosen look that needs no accent: a neutral fill that `form_ink` reads on, or the
  // inverted pair when none does; all six members present.
  static Chosen neutral(const Tokens& tokens);

  friend bool operator==(const Chosen&, const Chosen&) = default;
};

enum class ColorVision : std::uint8_t { Off, Protan, Deutan, Tritan };

// "off", "protan", "deutan" or "tritan", matched exactly; anything else gives none.
std::optional<ColorVision> color_vision_from_id(std::string_view id);

struct Tokens {
  float space_01, space_02, space_03, space_04, space_05, space_06, space_07, space_08, space_09, space_10;
  std::uint8_t radius_sm, radius_md, radius_lg, radius_xl;
  float size_01, size_02, size_03, size_04, size_05, size_06, size_07, size_08, size_09, size_10, size_11, size_12,
      size_13, size_14, size_15, size_16;
  std::uint8_t control_radius;
  float metric_01, metric_02, metric_03, metric_04, metric_05, metric_06, metric_07, metric_08, metric_09,
      metric_10, metric_11, metric_12, metric_13;
#define ZORL_THEME_MEMBER_(name, light, dark) Color name;
  ZORL_THEME_NAV_COLORS(ZORL_THEME_MEMBER_)
  Borders borders;
  Chosen chosen;
  ZORL_THEME_FORM_COLORS(ZORL_THEME_MEMBER_)
  ZORL_THEME_REST_COLORS(ZORL_THEME_MEMBER_)
  ZORL_THEME_FIXED_COLORS(ZORL_THEME_MEMBER_)
  ZORL_THEME_TAIL_COLORS(ZORL_THEME_MEMBER_)
#undef ZORL_THEME_MEMBER_

  // Member by member; a NaN member makes a record unequal to itself.
  friend bool operator==(const Tokens&, const Tokens&) = default;

  static Tokens light();
  static Tokens dark();

  // ---- the record in force on this thread ----

  // The panel override when one is stored (as stored), else themed(is_dark(), vision).
  static Tokens get();
  // The same with the given mode in place of the thread's.
  static Tokens get_in(ColorVision vision);
  // The installed custom record when it was made for `dark`, else the built-in set,
  // adjusted for `vision`.
  static Tokens themed(bool dark, ColorVision vision);

  // ---- readability ----

  // `on_accent` when it reads on the fill, else the best of `on_accent`, `form_ink`,
  // `tab_on_fill_dark` (earlier wins ties).
  Color ink_on_fill(Color fill) const;
  // Typed ink and hint ink on the field ground (`field` with a bevel, else `control_fill`).
  Color field_ink() const;
  Color field_hint() const;

  // ---- derived values ----

  Color chosen_mark_ink() const;
  Color derived_card_fill() const;
  // The accent family derived from one accent colour; the receiver is left unchanged.
  Tokens with_accent_recipe(Color accent, bool dark, const AccentRecipe& recipe) const;
  void apply_panel_opacity(float percent);
  void apply_surface_brightness(float percent);
  // Makes `panel` as opaque as its inks need and answers the new `panel`.
  Color protect_tab_panel();

  // ---- bevels and separator lines (bevel.hpp) ----

  void button_bevel(Painter& painter, const WidgetState& widget, bool pressed) const;
  void button_bevel_with_radius(Painter& painter, const WidgetState& widget, bool pressed, std::uint8_t radius) const;
  void button_bevel_with_radius(Painter& painter, const WidgetState& widget, bool pressed,
                                const CornerRadii& radius) const;
  void input_bevel(Painter& painter, const WidgetState& widget) const;
  void secondary_line(Painter& painter, Vec2 a, Vec2 b, Color color) const;
  void secondary_hline(Painter& painter, Range x, float y, Color color) const;
  void secondary_vline(Painter& painter, float x, Range y, Color color) const;
};

// The tokens record as widget code names its measures: a spacing step by its value,
// text sizes, row and control heights, panel widths.
namespace measure {
inline float space_2(const Tokens& t) { return t.space_01; }
inline float space_3(const Tokens& t) { return t.space_02; }
inline float space_4(const Tokens& t) { return t.space_03; }
inline float space_5(const Tokens& t) { return t.metric_02; }
inline float space_6(const Tokens& t) { return t.space_04; }
inline float space_8(const Tokens& t) { return t.space_05; }
inline float space_10(const Tokens& t) { return t.space_06; }
inline float space_12(const Tokens& t) { return t.space_07; }
inline float space_14(const Tokens& t) { return t.space_08; }
inline float space_16(const Tokens& t) { return t.space_09; }
inline float space_24(const Tokens& t) { return t.space_10; }
inline float row_gap(const Tokens& t) { return t.metric_02; }
inline float body_size(const Tokens& t) { return t.size_07; }
inline float control_text_size(const Tokens& t) { return t.size_07; }
inline float mono_size(const Tokens& t) { return t.size_06; }
inline float number_text_size(const Tokens& t) { return t.size_06; }
inline float caption_size(const Tokens& t) { return t.size_04; }
inline float small_text_size(const Tokens& t) { return t.size_04; }
inline float row_height(const Tokens& t) { return t.size_16; }
inline float control_height(const Tokens& t) { return t.size_16; }
inline float list_row_height(const Tokens& t) { return t.metric_12; }
inline float label_min(const Tokens& t) { return t.metric_01; }
inline float header_height(const Tokens& t) { return t.metric_04; }
inline float panel_width(const Tokens& t) { return t.metric_05; }
inline float popover_width(const Tokens& t) { return t.metric_05; }
inline float caption_height(const Tokens& t) { return t.metric_06; }
inline float icon_size(const Tokens& t) { return t.metric_06; }
inline float chevron_size(const Tokens& t) { return t.metric_10; }
inline float tracking(const Tokens& t) { return t.metric_13; }
// The picker markers' two rings, fixed white and black whatever the theme: a marker has
// to read on any colour it sits on, so no theme key sets them.
inline Color marker_ink(const Tokens& t) { return t.fixed_03; }
inline Color marker_shadow(const Tokens& t) { return t.fixed_04; }
}  // namespace measure

// The colour changes of a colour-vision mode, in place; `dark` picks the replacements
// meant for a dark or a light record. The toolkit layer applies the same to what it
// installs, so the toolkit and the painters agree.
void apply_vision(Tokens& tokens, bool dark, ColorVision vision);

// The custom tokens of the installed theme and the darkness they were made for.
struct Custom {
  Tokens tokens;
  bool dark = true;
  friend bool operator==(const Custom&, const Custom&) = default;
};

// Per-thread look state. A thread that never set it sees the dark built-in set with no
// colour-vision change.
bool is_dark();
void set_dark(bool dark);
ColorVision vision();
void set_vision(ColorVision vision);
// Replaces the custom tokens; answers whether the stored value changed.
bool set_custom(std::optional<Custom> custom);
// A record returned by Tokens::get as it is, with no colour-vision change, while
// present. Nothing in the look stores one today; it exists for panels that paint with
// a record of their own.
void set_panel_tokens(std::optional<Tokens> tokens);

struct TabEntry {
  std::string name;
};

struct TabTable {
  std::vector<TabEntry> entries;
  // Byte-exact name match.
  bool contains(std::string_view name) const;
};

// The application's tab table, process-wide. Nothing installs one, so it is empty.
const TabTable& installed_tabs();

}  // namespace zorl::theme
