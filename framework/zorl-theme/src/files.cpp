/*
 * Parses the parts of a theme document (colours, radii, borders, icon palettes and tab colours)
 * and writes a layer back to JSON. The layer and tab parsers check each value in full but store
 * colours, borders and palettes as JSON copies, so that write_layer can return them in the form
 * they were written in. Colour keys are resolved to members of Tokens through one table built from
 * a macro. Failures come back as results whose messages name the key, never with a partly filled
 * value.
 */
#include "zorl/theme/files.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include <nlohmann/json.hpp>

#include "detail.hpp"
#include "zorl/theme/hex.hpp"

namespace zorl::theme::files {
namespace detail {

using core::json::Value;

// An object's members in ascending byte order of their keys. The object holds each key
// once (a repeated key in the text keeps its last value when it is parsed), so sorting
// the members is all that is left to do.
std::vector<std::pair<std::string_view, const Value*>> sorted(const Value& object) {
  // The views and pointers refer to the object's own keys and values, so it must outlive the list
  // and stay unchanged while the list is used.
  std::vector<std::pair<std::string_view, const Value*>> out;
  out.reserve(object.size());
  for (const auto& [key, value] : object.items()) out.emplace_back(key, &value);
  // Stable, so that equal keys would keep their order and the pass below could treat the later one
  // as the last.
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // Should a value ever carry a key twice, the later one is the one kept.
  std::vector<std::pair<std::string_view, const Value*>> unique;
  unique.reserve(out.size());
  for (auto& e : out) {
    if (!unique.empty() && unique.back().first == e.first) {
      unique.back() = e;
    } else {
      unique.push_back(e);
    }
  }
  return unique;
}

// Walks to the end, so that the last match wins. The pointer refers into the object. A member
// holding JSON null gives a non-null pointer; only an absent key gives nullptr.
const Value* member(const Value& object, std::string_view key) {
  const Value* found = nullptr;
  for (const auto& [k, v] : object.items()) {
    if (k == key) found = &v;
  }
  return found;
}

std::string tick(std::string_view key) { return "`" + std::string(key) + "`"; }

// Unicode White_Space, as UTF-8.
constexpr std::array<std::string_view, 25> white_space{
    "\t", "\n", "\v", "\f", "\r", " ", "\xC2\x85", "\xC2\xA0", "\xE1\x9A\x80",
    "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85",
    "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8",
    "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};

// Repeats until a full pass strips nothing, because different kinds of white space can alternate
// in any order. Every entry in the table starts at a character boundary, so no match cuts a UTF-8
// character in half. The result is a view into the same text.
std::string_view trim(std::string_view s) {
  for (bool again = true; again;) {
    again = false;
    for (std::string_view w : white_space) {
      if (s.starts_with(w)) s.remove_prefix(w.size()), again = true;
      if (s.ends_with(w)) s.remove_suffix(w.size()), again = true;
    }
  }
  return s;
}

core::json::Value sorted_object(const core::json::Value& object) {
  core::json::Value out = core::json::Value::object();
  for (const auto& [key, value] : sorted(object)) out[std::string(key)] = *value;
  return out;
}

bool is_runtime(std::string_view id) {
  return id == "blur" || id == "tab_colours" || id == "tab_fade_ms" || id == "opacity";
}

}  // namespace detail

namespace {

using core::fail_with;
using core::json::Value;
using detail::member;
using detail::sorted;
using detail::tick;
using detail::trim;

// parse_layer passes over these keys without looking at their values, where another unknown key
// would be an error.
constexpr std::array<std::string_view, 22> ignored_color_keys{
    "icon_fill",   "heading_bg",  "subheading_bg",   "app_bar_icon", "icons.sheet",       "icons.sheet_2",
    "icons.sheet_light", "icons.sheet_line", "icons.glint", "icons.folder", "icons.plane", "icons.fold",
    "icons.stripe", "icons.sky", "icons.floor", "icons.paint", "icons.axes", "icons.access", "icons.draft",
    "icons.curvature", "icons.interference", "icons.warning"};

constexpr std::array<std::string_view, 5> radius_names{"radius_sm", "radius_md", "radius_lg", "radius_xl",
                                                       "control_radius"};

template <std::size_t N>
bool one_of(const std::array<std::string_view, N>& names, std::string_view key) {
  return std::find(names.begin(), names.end(), key) != names.end();
}

// Takes whole numbers from 0 to 32 held as either a signed or an unsigned JSON integer. A number
// written as 4.0 is floating point and is refused.
std::optional<std::uint8_t> radius_value(const Value& v) {
  if (v.is_number_unsigned()) {
    const auto n = v.get<std::uint64_t>();
    if (n <= 32) return static_cast<std::uint8_t>(n);
  } else if (v.is_number_integer()) {
    const auto n = v.get<std::int64_t>();
    if (n >= 0 && n <= 32) return static_cast<std::uint8_t>(n);
  }
  return std::nullopt;
}

// A finite JSON number from `low` to `high` (both inclusive; -0 counts as 0).
std::optional<float> number_in(const Value* v, double low, double high, bool low_open = false) {
  // With low_open the lower bound itself is excluded: a bevel width of 0 fails, while a border
  // line of width 0 passes. A null pointer fails too, which makes any setting read this way
  // required.
  if (!v || !v->is_number()) return std::nullopt;
  const double d = v->get<double>();
  if (!std::isfinite(d) || d > high || (low_open ? !(d > low) : d < low)) return std::nullopt;
  // Adding 0.0 turns -0.0 into +0.0 and leaves other numbers alone.
  return static_cast<float>(d + 0.0);
}

std::optional<Color> color_text(const Value* v) {
  if (!v || !v->is_string()) return std::nullopt;
  return parse_color(v->get_ref<const std::string&>());
}

bool icon_name(std::string_view name) {
  if (name.empty() || name.size() > 40) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

}  // namespace

// ---- JsonValue ----

JsonValue::JsonValue() : value_(std::make_shared<const Value>()) {}
// Takes its own constant copy, so later changes to the caller's document do not reach it.
JsonValue::JsonValue(const Value& value) : value_(std::make_shared<const Value>(value)) {}
// Two wrappers around the same stored value are equal without a deep comparison.
bool operator==(const JsonValue& a, const JsonValue& b) { return a.value_ == b.value_ || *a.value_ == *b.value_; }

// ---- colour values ----

std::optional<Color> parse_color(std::string_view text) {
  // White space around the text is allowed but the # is required. Without alpha digits the colour
  // is opaque, and the returned colour is premultiplied by its alpha.
  text = trim(text);
  if (text.empty() || text.front() != '#') return std::nullopt;
  const auto hex = hex::parse_digits(text.substr(1));
  if (!hex) return std::nullopt;
  return premultiplied(hex->r, hex->g, hex->b, hex->a.value_or(255));
}

// For a count of 1, both a plain string and a list of one are accepted; any other count needs a
// list of exactly that length. One bad element fails the whole list.
core::Result<std::vector<Color>> colors_of(const Value& value, std::size_t count) {
  std::vector<const Value*> elements;
  if (value.is_string() && count == 1) {
    elements.push_back(&value);
  } else if (value.is_array() && value.size() == count) {
    for (const auto& e : value) elements.push_back(&e);
  } else if (count == 1) {
    return fail_with("must be a colour such as \"#282828\"");
  } else {
    return fail_with("must be a list of " + std::to_string(count) + " colours");
  }
  std::vector<Color> out;
  out.reserve(elements.size());
  for (const Value* e : elements) {
    const auto c = color_text(e);
    // The message quotes the offending element as compact JSON, so a wrong type such as a number
    // can be shown as well.
    if (!c) return fail_with(tick(core::json::write(*e, core::json::Layout::Compact)) + " is not a colour such as \"#282828\"");
    out.push_back(*c);
  }
  return out;
}

core::Result<Color> color_for_key(const Value& value) {
  auto list = colors_of(value, 1);
  if (!list) return std::unexpected(list.error());
  // Success from colors_of with a count of 1 means exactly one element, so front() is valid.
  return list->front();
}

// ---- keys and slots ----

const std::vector<std::string_view>& keys() {
  // slot and is_color_key do not search this list but the macro-built table in members(). A key
  // added only here would be listed without being found there.
  static const std::vector<std::string_view> table{
      "nav_hover", "nav_press", "nav_dim", "nav_viewport", "nav_tip", "nav_tip_ink", "nav_tip_key_border",
      "nav_field", "app_bar", "toolbar", "panel", "panel_header", "border", "text", "text_dim", "accent",
      "accent_soft", "sketch_accent", "error", "warning", "icon", "timeline", "hover", "viewport_top",
      "viewport_bottom", "dialog_bg", "dialog_border", "chip", "overlay", "app_bar_text", "app_bar_hover",
      "timeline_item", "timeline_item_error", "timeline_marker", "field", "sketch_ink", "sketch_soft",
      "surface_fill", "surface_ink", "surface_soft", "mesh_fill", "mesh_ink", "mesh_soft", "form_fill",
      "form_tab_ink", "form_soft", "sheet_fill", "sheet_ink", "sheet_soft", "render_fill", "render_ink",
      "render_soft", "tab_on_fill_dark", "app_bar_separator", "on_accent", "agent_ok", "agent_busy",
      "app_bar_hover_subtle", "app_bar_hover_button", "app_bar_hover_strong", "app_bar_tab_active", "form_ink",
      "form_dim", "form_primary", "form_primary_fill", "form_error", "form_error_fill", "form_success",
      "form_success_fill", "dialog_body", "dialog_footer", "dialog_rule", "control_fill", "control_border",
      "dialog_label", "selected_ink", "selected_bg", "card_fill"};
  return table;
}

namespace {

using ColorMember = Color Tokens::*;

// The keyed members by name, from the same table as the record itself.
const std::map<std::string_view, ColorMember>& members() {
  // The macro turns a listed name X into {"X", &Tokens::X}, so a key is exactly the spelling of
  // its member, and a colour added to that macro list becomes readable without a change here.
  static const std::map<std::string_view, ColorMember> table{
#define ZORL_THEME_SLOT_(name, light, dark) {#name, &Tokens::name},
      ZORL_THEME_KEYED_COLORS(ZORL_THEME_SLOT_)
#undef ZORL_THEME_SLOT_
  };
  return table;
}

}  // namespace

bool detail::is_color_key(std::string_view key) { return members().contains(key); }

// Returns nullptr for an unknown key. Otherwise the pointer leads into the given tokens and is
// valid only as long as they are.
Color* slot(Tokens& tokens, std::string_view key) {
  const auto& m = members();
  const auto it = m.find(key);
  return it == m.end() ? nullptr : &(tokens.*(it->second));
}

// Dropping const is sound here because the other overload only works out an address, and the
// result is const again.
const Color* slot(const Tokens& tokens, std::string_view key) { return slot(const_cast<Tokens&>(tokens), key); }

// ---- icon palette ----

core::Result<std::optional<std::map<std::string, std::vector<Color>>>> parse_icon_palette(const Value& palette) {
  if (!palette.is_object()) return fail_with("`icon_palette` must be an object of icon roles and ramps");
  // An empty object is read as no palette at all, which callers can tell apart from a filled map.
  if (palette.empty()) return std::nullopt;
  if (palette.size() > 64) return fail_with("too many icon palette entries");
  std::map<std::string, std::vector<Color>> out;
  for (const auto& [key, value] : sorted(palette)) {
    const std::string where = tick("icon_palette." + std::string(key));
    if (!icon_name(key)) return fail_with(where + " is not an icon role or ramp name");
    // A list must be a ramp of exactly three colours; anything else is read as one colour. So
    // "#282828" and a list of three pass, while a list of two fails.
    auto colors = colors_of(*value, value->is_array() ? 3 : 1);
    if (!colors) return fail_with(where + " " + colors.error().message);
    for (Color c : *colors) {
      // Icon colours must be fully opaque: "#ff0000" passes and "#ff000080" does not.
      if (c.a != 255) return fail_with(where + " must use opaque colours");
    }
    out.emplace(std::string(key), std::move(*colors));
  }
  return out;
}

// ---- borders ----

core::Result<Borders> parse_borders(const Value& object) {
  if (!object.is_object()) return fail_with("`borders` must be an object of border roles");
  // Seven is the number of role names handled below; a new role needs this limit raised too.
  if (object.size() >= 8) return fail_with("`borders` has more than seven roles");
  Borders out;
  for (const auto& [role_view, value] : sorted(object)) {
    const std::string role(role_view);
    const std::string path = "borders." + role;
    if (!value->is_object()) return fail_with(tick(path) + " must be an object");
    // The bevel has its own settings and no `color`, so it is finished here, before the checks
    // that all line roles share.
    if (role == "bevel") {
      for (const auto& [setting, v] : value->items()) {
        if (setting != "width" && setting != "light" && setting != "shadow" && setting != "highlight" &&
            setting != "dark_shadow") {
          return fail_with("`borders.bevel` has an unknown setting");
        }
      }
      Bevel bevel;
      const auto width = number_in(member(*value, "width"), 0, 2, true);
      if (!width) return fail_with("`borders.bevel.width` must be a finite number greater than 0 and at most 2");
      bevel.width = *width;
      // All four colours are required. Each name is paired with the field it fills, and the first
      // one missing or unreadable is the one reported.
      for (auto [name, target] : {std::pair{"highlight", &bevel.highlight}, std::pair{"light", &bevel.light},
                                  std::pair{"shadow", &bevel.shadow}, std::pair{"dark_shadow", &bevel.dark_shadow}}) {
        const auto c = color_text(member(*value, name));
        if (!c) return fail_with(tick("borders.bevel." + std::string(name)) + " must be #rrggbb or #rrggbbaa");
        *target = *c;
      }
      out.bevel = bevel;
      continue;
    }
    for (const auto& [setting, v] : value->items()) {
      // `pattern` is known only under secondary and `gap` only under primary_inset; on any other
      // role they are refused like a misspelt setting.
      const bool known = setting == "color" || setting == "width" || (setting == "pattern" && role == "secondary") ||
                         (setting == "gap" && role == "primary_inset");
      if (!known) return fail_with(tick(path) + " has an unknown setting");
    }
    // Width and colour are both required for every line role. They are checked before the role
    // name, so an unknown role with a bad width is reported for its width.
    const auto width = number_in(member(*value, "width"), 0, 4);
    if (!width) return fail_with(tick(path + ".width") + " must be a finite number from 0 to 4");
    const auto color = color_text(member(*value, "color"));
    if (!color) return fail_with(tick(path + ".color") + " must be #rrggbb or #rrggbbaa");
    const BorderLine line{*width, *color};
    if (role == "primary") {
      out.primary = line;
    } else if (role == "control") {
      out.control = line;
    } else if (role == "tertiary") {
      out.tertiary = line;
    } else if (role == "container") {
      out.container = line;
    } else if (role == "secondary") {
      out.secondary = line;
      // The pattern is optional, and leaving it out keeps the default of Borders.
      if (const Value* pattern = member(*value, "pattern")) {
        if (pattern->is_string() && pattern->get_ref<const std::string&>() == "solid") {
          out.secondary_pattern = LinePattern::Solid;
        } else if (pattern->is_string() && pattern->get_ref<const std::string&>() == "dotted") {
          out.secondary_pattern = LinePattern::Dotted;
        } else {
          return fail_with("`borders.secondary.pattern` must be solid or dotted");
        }
      }
    } else if (role == "primary_inset") {
      // The gap is required: number_in gives nothing for a missing member.
      const auto gap = number_in(member(*value, "gap"), 0, 12);
      if (!gap) return fail_with("`borders.primary_inset.gap` must be a finite number from 0 to 12");
      out.primary_inset = InsetLine{*width, *color, *gap};
    } else {
      return fail_with(tick(path) + " is not a border role");
    }
  }
  return out;
}

// ---- layers ----

core::Result<ThemeLayer> parse_layer(const Value& value) {
  // A value that is not an object gives an empty layer rather than an error. Faults in single
  // colours and radii are gathered and reported together, while borders and the icon palette stop
  // at their first fault.
  ThemeLayer layer;
  if (!value.is_object()) return layer;
  std::vector<std::string> collected;

  if (const Value* colors = member(value, "colors")) {
    if (!colors->is_object()) return fail_with("`colors` must be an object of colour names and values");
    if (colors->size() > 512) return fail_with("`colors` has more than 512 entries");
    for (const auto& [key, v] : sorted(*colors)) {
      if (one_of(ignored_color_keys, key)) continue;
      if (!detail::is_color_key(key)) {
        collected.push_back(tick(key) + " is not a theme colour");
        continue;
      }
      // The parsed colour serves only as a check and is dropped; the layer keeps the JSON itself.
      if (auto read = colors_of(*v, 1); !read) {
        collected.push_back(tick(key) + " " + read.error().message);
        continue;
      }
      layer.colors.emplace(std::string(key), JsonValue(*v));
    }
  }

  if (const Value* radii = member(value, "radii")) {
    if (!radii->is_object()) return fail_with("`radii` must be an object of radius names and values");
    if (radii->size() > 5) return fail_with("`radii` has more than 5 entries");
    for (const auto& [key, v] : sorted(*radii)) {
      const std::string where = tick("radii." + std::string(key));
      if (!one_of(radius_names, key)) {
        collected.push_back(where + " is not a theme radius");
      } else if (const auto r = radius_value(*v)) {
        layer.radii.emplace(std::string(key), *r);
      } else {
        collected.push_back(where + " must be an integer from 0 to 32");
      }
    }
  }

  // At most eight messages are joined, colours before radii, so ten bad colours show the first
  // eight and no radius. This comes before the borders, so a fault there is reported only once
  // colours and radii are right.
  if (!collected.empty()) {
    std::string message;
    for (std::size_t i = 0; i < collected.size() && i < 8; ++i) {
      if (i > 0) message += "; ";
      message += collected[i];
    }
    return fail_with(std::move(message));
  }

  if (const Value* borders = member(value, "borders")) {
    if (!borders->is_object()) return fail_with("`borders` must be an object of border roles");
    // The parsed borders are discarded once they prove valid. Each role is then stored as it was
    // written, so that layers can be kept and written back by role.
    if (auto read = parse_borders(*borders); !read) return std::unexpected(read.error());
    for (const auto& [key, v] : sorted(*borders)) layer.borders.emplace(std::string(key), JsonValue(*v));
  }

  if (const Value* palette = member(value, "icon_palette")) {
    if (!palette->is_object()) return fail_with("`icon_palette` must be an object of icon roles and ramps");
    if (auto read = parse_icon_palette(*palette); !read) return std::unexpected(read.error());
    for (const auto& [key, v] : sorted(*palette)) layer.icon_palette.emplace(std::string(key), JsonValue(*v));
  }
  return layer;
}

// Members for empty maps are left as they are, not removed, so an object that already has `colors`
// keeps them when the layer has none. Filled maps replace the whole member. A value that is not an
// object is first replaced by an empty one.
void write_layer(Value& object, const ThemeLayer& layer) {
  if (!object.is_object()) object = Value::object();
  auto write_map = [&](const char* key, const JsonMap& map) {
    if (map.empty()) return;
    Value out = Value::object();
    for (const auto& [k, v] : map) out[k] = v.get();
    object[key] = std::move(out);
  };
  write_map("colors", layer.colors);
  // Radii are held as plain numbers rather than JsonValue, so they need a loop of their own.
  if (!layer.radii.empty()) {
    Value out = Value::object();
    for (const auto& [k, r] : layer.radii) out[k] = static_cast<std::uint64_t>(r);
    object["radii"] = std::move(out);
  }
  write_map("borders", layer.borders);
  write_map("icon_palette", layer.icon_palette);
}

// ---- tab colours ----

core::Result<TabColors> parse_tabs(const Value* value, bool lenient) {
  return parse_tabs(value, lenient, installed_tabs());
}

// The lenient flag decides what an unknown tab means: strict reading fails, while lenient reading
// leaves it out of the result. A null value gives an empty result in both modes.
core::Result<TabColors> parse_tabs(const Value* value, bool lenient, const TabTable& known) {
  TabColors out;
  if (!value) return out;
  if (!value->is_object()) return fail_with("`tabs` must be an object");
  // Under strict reading each entry must be a known tab, so more entries than the table holds
  // cannot all be valid.
  if (!lenient && value->size() > known.entries.size()) return fail_with("`tabs` has too many entries");
  for (const auto& [tab, surfaces] : sorted(*value)) {
    const bool is_known = known.contains(tab);
    const std::string path = "tabs." + std::string(tab);
    if (!is_known && !lenient) return fail_with(tick(path) + " is not one of the app's tabs");
    // Unknown tabs are still checked under lenient reading, so a wrong surface name or a bad
    // colour fails even in a tab that would be dropped.
    if (!surfaces->is_object()) return fail_with(tick(path) + " must be an object");
    JsonMap colors;
    for (const auto& [surface, v] : sorted(*surfaces)) {
      const std::string where = tick(path + "." + std::string(surface));
      if (surface != "panel" && surface != "viewport_top" && surface != "viewport_bottom") {
        return fail_with(where + " is not a tab surface");
      }
      if (!color_text(v)) return fail_with(where + " must be #rrggbb or #rrggbbaa");
      colors.emplace(std::string(surface), JsonValue(*v));
    }
    // A known tab with an empty object is kept as an empty map.
    if (is_known) out.emplace(std::string(tab), std::move(colors));
  }
  return out;
}

}  // namespace zorl::theme::files
