// Readers of the parts of a theme document that override tokens: colour values, the
// layer of colours, radii, border roles and icon palette, and the tab colours. Objects
// are visited in ascending byte order of their keys (a repeated key keeps its last
// value) and every reader stops at its first problem with one message naming the key,
// except the layer, which reports up to 8 colour and radius problems together.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zorl/core/error.hpp"
#include "zorl/core/json.hpp"
#include "zorl/theme/color.hpp"
#include "zorl/theme/tokens.hpp"

namespace zorl::theme::files {

// A JSON value kept as written, shared and never changed, so records holding one stay
// cheap to copy without bringing the JSON library into this header.
class JsonValue {
 public:
  JsonValue();
  explicit JsonValue(const core::json::Value& value);
  const core::json::Value& get() const { return *value_; }
  friend bool operator==(const JsonValue& a, const JsonValue& b);

 private:
  std::shared_ptr<const core::json::Value> value_;
};

using JsonMap = std::map<std::string, JsonValue>;

// ---- colour values ----

// A colour text, blanks (Unicode White_Space) trimmed at both ends, premultiplied.
std::optional<Color> parse_color(std::string_view text);

// A value holding exactly `count` colours: a colour text or a one-element list when
// count is 1, else a list of `count` colour texts. The message names no key.
core::Result<std::vector<Color>> colors_of(const core::json::Value& value, std::size_t count);
core::Result<Color> color_for_key(const core::json::Value& value);

// ---- layers ----

struct ThemeLayer {
  JsonMap colors;                              // theme colour key -> value as written
  std::map<std::string, std::uint8_t> radii;   // radius name -> 0..32
  JsonMap borders;                             // border role -> value as written
  JsonMap icon_palette;                        // role or ramp name -> value as written
  bool empty() const { return colors.empty() && radii.empty() && borders.empty() && icon_palette.empty(); }
  friend bool operator==(const ThemeLayer&, const ThemeLayer&) = default;
};

// Reads "colors", "radii", "borders" and "icon_palette"; other keys are the caller's.
// A value that is not an object gives an empty layer.
core::Result<ThemeLayer> parse_layer(const core::json::Value& value);

// Writes the layer's non-empty maps into `object` under "colors", "radii", "borders",
// "icon_palette", in that order; radii as integers. `object` becomes an object.
void write_layer(core::json::Value& object, const ThemeLayer& layer);

// The 78 theme colour keys in table order.
const std::vector<std::string_view>& keys();

// The colour member of `tokens` a theme colour key names; none for any other text.
Color* slot(Tokens& tokens, std::string_view key);
const Color* slot(const Tokens& tokens, std::string_view key);

// Icon role or ramp name -> its colours (one for a role, three for a ramp); none for an
// empty palette. `palette` is the "icon_palette" object.
core::Result<std::optional<std::map<std::string, std::vector<Color>>>> parse_icon_palette(
    const core::json::Value& palette);

// ---- borders ----

// The "borders" object as the tokens' border record.
core::Result<Borders> parse_borders(const core::json::Value& borders);

// ---- tab colours ----

// Tab name -> (surface -> colour value as written), only for known tabs.
using TabColors = std::map<std::string, JsonMap>;

// The "tabs" value (null pointer when the key is absent). Lenient reads check every
// entry and drop unknown tabs; strict reads refuse them. Known tabs are the installed
// tab table, or `known` in the second form.
core::Result<TabColors> parse_tabs(const core::json::Value* value, bool lenient);
core::Result<TabColors> parse_tabs(const core::json::Value* value, bool lenient, const TabTable& known);

}  // namespace zorl::theme::files
