/*
 * Builds the built-in light and dark token records and decides which record the current thread
 * sees. The setters write one thread-local state, and Tokens::get reads it afresh on each call.
 * Panel tokens win outright; otherwise a custom theme of the matching mode or a built-in record is
 * taken and recoloured for the chosen colour vision. A change made on one thread does not reach
 * another.
 */
#include "zorl/theme/tokens.hpp"

#include <utility>

namespace zorl::theme {
namespace {

// Holds what light and dark share: spacing, radii, sizes and metrics. Colours are still zero here,
// so the builders must fill them in.
Tokens common() {
  Tokens t{};
  t.space_01 = 2, t.space_02 = 3, t.space_03 = 4, t.space_04 = 6, t.space_05 = 8;
  t.space_06 = 10, t.space_07 = 12, t.space_08 = 14, t.space_09 = 16, t.space_10 = 24;
  t.radius_sm = 4, t.radius_md = 6, t.radius_lg = 8, t.radius_xl = 10;
  // size_12 (20) before size_13 (17): the readers index them by number, not by order.
  t.size_01 = 9.5f, t.size_02 = 10, t.size_03 = 10.5f, t.size_04 = 11, t.size_05 = 11.5f, t.size_06 = 12;
  t.size_07 = 12.5f, t.size_08 = 13, t.size_09 = 14, t.size_10 = 15, t.size_11 = 16, t.size_12 = 20;
  t.size_13 = 17, t.size_14 = 22, t.size_15 = 26, t.size_16 = 28;
  t.control_radius = 6;
  t.metric_01 = 70, t.metric_02 = 5, t.metric_03 = 48, t.metric_04 = 40, t.metric_05 = 264, t.metric_06 = 19;
  t.metric_07 = 26, t.metric_08 = 9, t.metric_09 = 4.5f, t.metric_10 = 11, t.metric_11 = 22, t.metric_12 = 28;
  t.metric_13 = 0.04f;
  t.borders = {};
  t.chosen = {};
  return t;
}

struct State {
  bool dark = true;
  ColorVision vision = ColorVision::Off;
  std::optional<Custom> custom;
  std::optional<Tokens> panel_tokens;
};

// Each thread gets its own copy on first use, starting dark, with vision off and no custom theme.
// No locking is needed for that reason.
State& state() {
  thread_local State s;
  return s;
}

Tokens build_light() {
  Tokens t = common();
// The macro takes the light column of the colour table; build_dark runs over the same table with
// the other column, so both records cover the same fields.
#define ZORL_THEME_SET_(name, light, dark) t.name = from_rgba(light);
  ZORL_THEME_ALL_COLORS(ZORL_THEME_SET_)
#undef ZORL_THEME_SET_
  return t;
}

Tokens build_dark() {
  Tokens t = common();
#define ZORL_THEME_SET_(name, light, dark) t.name = from_rgba(dark);
  ZORL_THEME_ALL_COLORS(ZORL_THEME_SET_)
#undef ZORL_THEME_SET_
  return t;
}

}  // namespace

// Built once: Tokens::get copies one of them many times a frame.
Tokens Tokens::light() {
  static const Tokens t = build_light();
  return t;
}

Tokens Tokens::dark() {
  static const Tokens t = build_dark();
  return t;
}

// Ids match exactly, case included. Anything else gives nullopt, which lets callers tell an
// unknown id from "off".
std::optional<ColorVision> color_vision_from_id(std::string_view id) {
  if (id == "off") return ColorVision::Off;
  if (id == "protan") return ColorVision::Protan;
  if (id == "deutan") return ColorVision::Deutan;
  if (id == "tritan") return ColorVision::Tritan;
  return std::nullopt;
}

void apply_vision(Tokens& t, bool dark, ColorVision vision) {
  switch (vision) {
    case ColorVision::Off:
      // Returns instead of breaking, so the shared assignments after the switch do not run and the
      // theme's colours stay as they are.
      return;
    case ColorVision::Protan:
    case ColorVision::Deutan:
      if (dark) {
        t.sketch_accent = from_rgb(0x1d7f89);
        t.form_success_fill = from_rgb(0x2c3943);
      } else {
        t.form_success = from_rgb(0x27584e);
        t.timeline_item_error = from_rgb(0xe8c4aa);
        t.sketch_accent = from_rgb(0x1d7d52);
        t.form_success_fill = from_rgb(0xe3e3f6);
      }
      t.fixed_13 = from_rgb(0xc82828);
      t.fixed_14 = from_rgb(0x78d250);
      break;
    case ColorVision::Tritan:
      t.agent_busy = from_rgb(0xe896be);
      t.fixed_13 = from_rgb(0xdc3c3c);
      t.fixed_14 = from_rgb(0x3caa3c);
      break;
  }
  t.fixed_15 = from_rgb(0x3c64e6);
  t.fixed_16 = dark ? from_rgb(0xe8eaee) : from_rgb(0x141414);
  t.fixed_17 = dark ? from_rgb(0x5c96ff) : from_rgb(0x1e5ac8);
  // Read from the record itself, so a custom theme's own error colour is carried over.
  t.fixed_18 = t.error;
}

Tokens Tokens::themed(bool dark, ColorVision vision) {
  const State& s = state();
  // A custom theme counts only when its mode is the one asked for: with a dark custom theme
  // stored, asking for light gives the built-in light record.
  Tokens t = s.custom && s.custom->dark == dark ? s.custom->tokens : dark ? Tokens::dark() : Tokens::light();
  apply_vision(t, dark, vision);
  return t;
}

Tokens Tokens::get_in(ColorVision vision) {
  const State& s = state();
  // Panel tokens are returned exactly as stored; neither the mode nor `vision` is applied to them.
  if (s.panel_tokens) return *s.panel_tokens;
  return themed(s.dark, vision);
}

Tokens Tokens::get() { return get_in(state().vision); }

bool is_dark() { return state().dark; }
void set_dark(bool dark) { state().dark = dark; }
ColorVision vision() { return state().vision; }
void set_vision(ColorVision vision) { state().vision = vision; }

bool set_custom(std::optional<Custom> custom) {
  auto& stored = state().custom;
  // The comparison has to come before the move, which overwrites the stored value. Setting an
  // equal theme again returns false.
  const bool changed = stored != custom;
  stored = std::move(custom);
  return changed;
}

// Passing nullopt clears the override, and get goes back to the themed record.
void set_panel_tokens(std::optional<Tokens> tokens) { state().panel_tokens = std::move(tokens); }

bool TabTable::contains(std::string_view name) const {
  for (const auto& e : entries) {
    if (e.name == name) return true;
  }
  return false;
}

// The table is static, so the returned reference stays valid for the rest of the program.
const TabTable& installed_tabs() {
  static const TabTable none;
  return none;
}

}  // namespace zorl::theme
