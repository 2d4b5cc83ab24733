/*
 * Turns SVG bytes into a drawing tree whose groups, paths, images and texts carry resolved styles
 * and transforms. `read_svg` parses the XML, lets `read_sheets` collect ids and style rules into a
 * `Resolver`, works out the document size and viewport, then walks the elements depth first,
 * cascading styles and multiplying matrices as it descends. `element_styles` runs the same cascade
 * over the document's elements without building geometry. The `Resolver` holds what both share:
 * the rules and their index, the ids, the viewport and running totals of segments and style work.
 * `read_sheets` has to run before a style is computed, and the viewport has to be set before
 * percentages are converted. Unreadable attribute values are ignored, while a limit that is passed
 * ends the whole call with an error.
 */
#include "formats/svg/tree/tree.hpp"

#include "zorl/core/text.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fmt/format.h>
#include <memory>
#include <numbers>
#include <string>
#include <unordered_map>
#include <utility>

namespace tavelo::formats::svg {

namespace {


// Narrows the view and copies nothing, so the result points into the caller's characters and must
// not outlive them. Text of blanks alone gives an empty view.
std::string_view trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

// ---- colours ----

struct Named {
  // Has to be lower case, because `parse_color` compares it exactly with the lowered input.
  std::string_view name;
  std::uint32_t rgb;  // 0xRRGGBB
};

// The colour keywords of SVG 1.1 and CSS.
constexpr Named named_colors[] = {
    {"aliceblue", 0xF0F8FF}, {"antiquewhite", 0xFAEBD7}, {"aqua", 0x00FFFF}, {"aquamarine", 0x7FFFD4},
    {"azure", 0xF0FFFF}, {"beige", 0xF5F5DC}, {"bisque", 0xFFE4C4}, {"black", 0x000000},
    {"blanchedalmond", 0xFFEBCD}, {"blue", 0x0000FF}, {"blueviolet", 0x8A2BE2}, {"brown", 0xA52A2A},
    {"burlywood", 0xDEB887}, {"cadetblue", 0x5F9EA0}, {"chartreuse", 0x7FFF00}, {"chocolate", 0xD2691E},
    {"coral", 0xFF7F50}, {"cornflowerblue", 0x6495ED}, {"cornsilk", 0xFFF8DC}, {"crimson", 0xDC143C},
    {"cyan", 0x00FFFF}, {"darkblue", 0x00008B}, {"darkcyan", 0x008B8B}, {"darkgoldenrod", 0xB8860B},
    {"darkgray", 0xA9A9A9}, {"darkgreen", 0x006400}, {"darkgrey", 0xA9A9A9}, {"darkkhaki", 0xBDB76B},
    {"darkmagenta", 0x8B008B}, {"darkolivegreen", 0x556B2F}, {"darkorange", 0xFF8C00}, {"darkorchid", 0x9932CC},
    {"darkred", 0x8B0000}, {"darksalmon", 0xE9967A}, {"darkseagreen", 0x8FBC8F}, {"darkslateblue", 0x483D8B},
    {"darkslategray", 0x2F4F4F}, {"darkslategrey", 0x2F4F4F}, {"darkturquoise", 0x00CED1}, {"darkviolet", 0x9400D3},
    {"deeppink", 0xFF1493}, {"deepskyblue", 0x00BFFF}, {"dimgray", 0x696969}, {"dimgrey", 0x696969},
    {"dodgerblue", 0x1E90FF}, {"firebrick", 0xB22222}, {"floralwhite", 0xFFFAF0}, {"forestgreen", 0x228B22},
    {"fuchsia", 0xFF00FF}, {"gainsboro", 0xDCDCDC}, {"ghostwhite", 0xF8F8FF}, {"gold", 0xFFD700},
    {"goldenrod", 0xDAA520}, {"gray", 0x808080}, {"grey", 0x808080}, {"green", 0x008000},
    {"greenyellow", 0xADFF2F}, {"honeydew", 0xF0FFF0}, {"hotpink", 0xFF69B4}, {"indianred", 0xCD5C5C},
    {"indigo", 0x4B0082}, {"ivory", 0xFFFFF0}, {"khaki", 0xF0E68C}, {"lavender", 0xE6E6FA},
    {"lavenderblush", 0xFFF0F5}, {"lawngreen", 0x7CFC00}, {"lemonchiffon", 0xFFFACD}, {"lightblue", 0xADD8E6},
    {"lightcoral", 0xF08080}, {"lightcyan", 0xE0FFFF}, {"lightgoldenrodyellow", 0xFAFAD2}, {"lightgray", 0xD3D3D3},
    {"lightgreen", 0x90EE90}, {"lightgrey", 0xD3D3D3}, {"lightpink", 0xFFB6C1}, {"lightsalmon", 0xFFA07A},
    {"lightseagreen", 0x20B2AA}, {"lightskyblue", 0x87CEFA}, {"lightslategray", 0x778899}, {"lightslategrey", 0x778899},
    {"lightsteelblue", 0xB0C4DE}, {"lightyellow", 0xFFFFE0}, {"lime", 0x00FF00}, {"limegreen", 0x32CD32},
    {"linen", 0xFAF0E6}, {"magenta", 0xFF00FF}, {"maroon", 0x800000}, {"mediumaquamarine", 0x66CDAA},
    {"mediumblue", 0x0000CD}, {"mediumorchid", 0xBA55D3}, {"mediumpurple", 0x9370DB}, {"mediumseagreen", 0x3CB371},
    {"mediumslateblue", 0x7B68EE}, {"mediumspringgreen", 0x00FA9A}, {"mediumturquoise", 0x48D1CC},
    {"mediumvioletred", 0xC71585}, {"midnightblue", 0x191970}, {"mintcream", 0xF5FFFA}, {"mistyrose", 0xFFE4E1},
    {"moccasin", 0xFFE4B5}, {"navajowhite", 0xFFDEAD}, {"navy", 0x000080}, {"oldlace", 0xFDF5E6},
    {"olive", 0x808000}, {"olivedrab", 0x6B8E23}, {"orange", 0xFFA500}, {"orangered", 0xFF4500},
    {"orchid", 0xDA70D6}, {"palegoldenrod", 0xEEE8AA}, {"palegreen", 0x98FB98}, {"paleturquoise", 0xAFEEEE},
    {"palevioletred", 0xDB7093}, {"papayawhip", 0xFFEFD5}, {"peachpuff", 0xFFDAB9}, {"peru", 0xCD853F},
    {"pink", 0xFFC0CB}, {"plum", 0xDDA0DD}, {"powderblue", 0xB0E0E6}, {"purple", 0x800080},
    {"rebeccapurple", 0x663399}, {"red", 0xFF0000}, {"rosybrown", 0xBC8F8F}, {"royalblue", 0x4169E1},
    {"saddlebrown", 0x8B4513}, {"salmon", 0xFA8072}, {"sandybrown", 0xF4A460}, {"seagreen", 0x2E8B57},
    {"seashell", 0xFFF5EE}, {"sienna", 0xA0522D}, {"silver", 0xC0C0C0}, {"skyblue", 0x87CEEB},
    {"slateblue", 0x6A5ACD}, {"slategray", 0x708090}, {"slategrey", 0x708090}, {"snow", 0xFFFAFA},
    {"springgreen", 0x00FF7F}, {"steelblue", 0x4682B4}, {"tan", 0xD2B48C}, {"teal", 0x008080},
    {"thistle", 0xD8BFD8}, {"tomato", 0xFF6347}, {"turquoise", 0x40E0D0}, {"violet", 0xEE82EE},
    {"wheat", 0xF5DEB3}, {"white", 0xFFFFFF}, {"whitesmoke", 0xF5F5F5}, {"yellow", 0xFFFF00},
    {"yellowgreen", 0x9ACD32},
};

// Returns -1 for anything but a hex digit, so callers must test the result before doing arithmetic
// with it.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Clamps before casting, since converting a double outside 0 to 255 to a byte is undefined. The
// negated test also sends a NaN to 0.
std::uint8_t channel(double v) {
  if (!(v > 0.0)) return 0;
  if (v >= 255.0) return 255;
  return static_cast<std::uint8_t>(std::round(v));
}

}  // namespace

// Reads the hex, function and keyword forms in turn. An empty result means the text is unreadable,
// and the callers then keep the value they had. Opacity has no place in the result, so the forms
// that carry one lose it.
std::optional<Rgb> parse_color(std::string_view text) {
  text = trim(text);
  if (text.starts_with('#')) {
    const std::string_view h = text.substr(1);
    // Checks the digits first, so `d` below cannot feed a -1 into the channel arithmetic.
    for (char c : h) {
      if (hex_digit(c) < 0) return std::nullopt;
    }
    auto d = [&](std::size_t i) { return hex_digit(h[i]); };
    // A short form doubles each digit, and 17 times a digit does that: `#f80` gives 15*17 = 255,
    // 8*17 = 136 and 0. A fourth digit is accepted but left out of the colour.
    if (h.size() == 3 || h.size() == 4) {
      return Rgb{static_cast<std::uint8_t>(d(0) * 17), static_cast<std::uint8_t>(d(1) * 17),
                 static_cast<std::uint8_t>(d(2) * 17)};
    }
    // Pairs of digits are high then low: `a5` is 10*16 + 5 = 165. Digits seven and eight only have
    // to be hex.
    if (h.size() == 6 || h.size() == 8) {
      return Rgb{static_cast<std::uint8_t>(d(0) * 16 + d(1)), static_cast<std::uint8_t>(d(2) * 16 + d(3)),
                 static_cast<std::uint8_t>(d(4) * 16 + d(5))};
    }
    return std::nullopt;
  }
  const std::string low = zorl::core::ascii_lower(text);
  // Both names take three or four pieces. `rgba(` does not match the first prefix because its
  // fourth character is not a parenthesis.
  for (const std::string_view fn : {std::string_view("rgb("), std::string_view("rgba(")}) {
    if (!low.starts_with(fn) || !low.ends_with(')')) continue;
    // Cuts off the function name and the closing parenthesis: `rgb(1,2,3)` has 10 characters, so
    // 10 - 4 - 1 = 5 remain, `1,2,3`.
    std::string_view body = std::string_view(low).substr(fn.size(), low.size() - fn.size() - 1);
    std::uint8_t out[3] = {0, 0, 0};
    std::size_t n = 0;
    while (true) {
      body = trim(body);
      std::size_t cut = body.find_first_of(", /");
      std::string_view piece = trim(body.substr(0, cut));
      if (piece.empty()) return std::nullopt;
      // Only the first three pieces are parsed. A fourth is counted for the check after the loop,
      // but its text is not looked at.
      if (n < 3) {
        const bool pct = piece.ends_with('%');
        const auto v = parse_number(pct ? piece.substr(0, piece.size() - 1) : piece);
        if (!v) return std::nullopt;
        // A percentage is of 255, hence the factor 2.55: `20%` becomes 51. Values beyond the range
        // are clamped by `channel`, so 300 gives 255.
        out[n] = channel(pct ? *v * 2.55 : *v);
      }
      ++n;
      if (cut == std::string_view::npos) break;
      body = body.substr(cut + 1);
    }
    // Too few or too many pieces make the whole colour unreadable, even when the first three were
    // good.
    if (n != 3 && n != 4) return std::nullopt;
    return Rgb{out[0], out[1], out[2]};
  }
  for (const Named& c : named_colors) {
    if (c.name == low) {
      // Unpacks the bytes from the top down: 0xFFA500 gives 255, 165 and 0.
      return Rgb{static_cast<std::uint8_t>(c.rgb >> 16), static_cast<std::uint8_t>(c.rgb >> 8 & 0xFF),
                 static_cast<std::uint8_t>(c.rgb & 0xFF)};
    }
  }
  return std::nullopt;
}

namespace {

// ---- paints and styles ----

struct PaintSpec {
  // A paint as written, not yet resolved. Current and Url are kept as kinds because
  // `Resolver::paint` settles them for the element being painted, with that element's own `color`,
  // and not where the property was set.
  enum class Kind : std::uint8_t { None, Color, Current, Url };
  Kind kind = Kind::None;
  Rgb rgb{};
  std::string id;                   // Url: the referenced element's id
  Kind fallback = Kind::None;       // Url: what a missing reference falls back to
  Rgb fallback_rgb{};
};

// An empty result and a `None` kind differ: the first means unreadable, so the caller keeps the
// earlier paint, the second is a valid request to paint nothing. For `url(#a) red` the id becomes
// `a` and the rest is read by a second call as the fallback colour.
std::optional<PaintSpec> parse_paint(std::string_view text) {
  text = trim(text);
  PaintSpec p;
  if (zorl::core::ascii_iequals(text, "none") || zorl::core::ascii_iequals(text, "transparent")) return p;
  if (zorl::core::ascii_iequals(text, "currentcolor")) {
    p.kind = PaintSpec::Kind::Current;
    return p;
  }
  if (text.size() >= 4 && zorl::core::ascii_iequals(text.substr(0, 4), "url(")) {
    const std::size_t close = text.find(')');
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view ref = trim(text.substr(4, close - 4));
    // The length test keeps a lone quote character from serving as both its own opening and
    // closing quote.
    if (ref.size() >= 2 && (ref.front() == '"' || ref.front() == '\'') && ref.back() == ref.front()) {
      ref = ref.substr(1, ref.size() - 2);
    }
    // Only references within the same document are taken; anything without a leading `#` makes the
    // paint unreadable.
    if (!ref.starts_with('#')) return std::nullopt;
    p.kind = PaintSpec::Kind::Url;
    p.id = std::string(ref.substr(1));
    const std::string_view rest = trim(text.substr(close + 1));
    if (rest.empty()) return p;
    // A fallback may not be another reference. That keeps `fallback` free of the Url kind, so
    // `Resolver::paint` needs only one lookup.
    if (auto fb = parse_paint(rest); fb && fb->kind != PaintSpec::Kind::Url) {
      p.fallback = fb->kind;
      p.fallback_rgb = fb->rgb;
      return p;
    }
    return std::nullopt;
  }
  // A colour may carry an ICC colour after it, which is not read.
  const std::size_t icc = zorl::core::ascii_lower(text).find("icc-color(");
  // The position was found in a lowered copy and is applied to the original text, which works only
  // while lowering leaves characters at the same positions.
  if (const auto rgb = parse_color(icc == std::string::npos ? text : trim(text.substr(0, icc)))) {
    p.kind = PaintSpec::Kind::Color;
    p.rgb = *rgb;
    return p;
  }
  return std::nullopt;
}

// The inherited properties, as computed for one element.
struct Style {
  // The starting fill is opaque black. The braces fill `PaintSpec` by position, so reordering its
  // fields changes what this line means.
  PaintSpec fill{PaintSpec::Kind::Color, {0, 0, 0}, {}, PaintSpec::Kind::None, {}};
  FillRule fill_rule = FillRule::NonZero;
  // A default `PaintSpec` has kind None, so there is no outline until an element or an ancestor
  // sets one.
  PaintSpec stroke;
  double stroke_width = 1.0;  // user units
  bool visible = true;
  Rgb color{0, 0, 0};
  // The base for `em` and `ex` lengths, in user units.
  double font_size = 16.0;
};

// The area that percentages refer to. `element_styles` keeps these defaults when the root has no
// usable viewBox; `read_svg` replaces them before it computes a style.
struct Viewport {
  double width = 100.0;
  double height = 100.0;
};

// A length in user units; `axis` says what a percentage is of: 'x', 'y' or the
// normalised diagonal ('d').
std::optional<double> user_units(const Length& l, char axis, const Viewport& vp, double font_size) {
  // Absolute units go through 96 user units to the inch: 25.4mm is 96, 72pt is 96 and 1pc is 16.
  switch (l.unit) {
    case Unit::None:
    case Unit::Px: return l.value;
    case Unit::Mm: return l.value * 96.0 / 25.4;
    case Unit::Cm: return l.value * 96.0 / 2.54;
    case Unit::In: return l.value * 96.0;
    case Unit::Pt: return l.value * 96.0 / 72.0;
    case Unit::Pc: return l.value * 16.0;
    case Unit::Em: return l.value * font_size;
    case Unit::Ex: return l.value * font_size / 2.0;
    // For a 300 by 400 viewport the diagonal base is sqrt((90000 + 160000) / 2), about 353.6, so
    // 10% along `d` is about 35.4, against 30 along `x` and 40 along `y`.
    case Unit::Percent: {
      const double base = axis == 'x'   ? vp.width
                          : axis == 'y' ? vp.height
                                        : std::sqrt((vp.width * vp.width + vp.height * vp.height) / 2.0);
      return l.value / 100.0 * base;
    }
  }
  // The units listed above have all returned, so this is reached only by a value outside the
  // enumeration.
  return std::nullopt;
}

// ---- style sheets ----

struct Selector {
  std::string type;                  // empty or "*": any element
  std::vector<std::string> classes;
  std::string id;
  // Arrays compare from the first entry on, so a single id, {1,0,0}, outranks any number of
  // classes, such as {0,12,0}.
  std::array<int, 3> specificity{};  // ids, classes, types
};

using Declarations = std::vector<std::pair<std::string, std::string>>;

// A rule's position in the rules vector is its document order. `SheetIndex` and the cascade refer
// to rules by that position, so the vector must not be reordered or cut once the index is built.
struct Rule {
  Selector selector;
  std::shared_ptr<const Declarations> declarations;  // shared by the selectors of one list
};

// Style sheets are applied through an index, and the whole drawing's styling has a work
// budget: selectors tried plus class names compared. Real drawings stay far below both.
constexpr std::size_t max_rules = 100'000;
constexpr std::size_t max_style_work = 4'000'000;

// Splits `name: value` pairs at semicolons and keeps them in order, repeats included, so that
// applying them in turn lets the last one win. Names are lowered, values keep their case. A piece
// without a colon or without a name is dropped.
Declarations parse_declarations(std::string_view text) {
  Declarations out;
  while (!text.empty()) {
    const std::size_t semi = text.find(';');
    // With no semicolon left, `semi` is npos and `substr` takes the rest, so the last declaration
    // needs no terminator.
    const std::string_view decl = text.substr(0, semi);
    const std::size_t colon = decl.find(':');
    if (colon != std::string_view::npos) {
      std::string_view value = trim(decl.substr(colon + 1));
      // Text from the first `!` on is cut, so `red !important` is stored as `red` and gets no
      // extra rank in the cascade.
      if (const std::size_t bang = value.find('!'); bang != std::string_view::npos) value = trim(value.substr(0, bang));
      const std::string_view name = trim(decl.substr(0, colon));
      if (!name.empty()) out.emplace_back(zorl::core::ascii_lower(name), std::string(value));
    }
    if (semi == std::string_view::npos) break;
    text.remove_prefix(semi + 1);
  }
  return out;
}

std::string strip_comments(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text.substr(i, 2) == "/*") {
      const std::size_t end = text.find("*/", i + 2);
      if (end == std::string_view::npos) break;
      i = end + 2;
      continue;
    }
    out += text[i++];
  }
  return out;
}

// A compound selector of a type, classes and an id; anything else (combinators,
// attributes, pseudo-classes) is not read and the selector is dropped.
std::optional<Selector> parse_selector(std::string_view text) {
  text = trim(text);
  if (text.empty()) return std::nullopt;
  // For `rect.a.b#c` this ends up with type `rect`, classes `a` and `b`, id `c` and specificity
  // {1, 2, 1}.
  Selector s;
  std::size_t i = 0;
  // Consumes a name at `i` and moves `i` past it; an empty result means no name starts there.
  // Bytes from 0x80 up are accepted so UTF-8 names pass. The casts matter because `isalnum` is
  // undefined for negative values.
  auto ident = [&] {
    const std::size_t start = i;
    while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) != 0 || text[i] == '-' ||
                               text[i] == '_' || static_cast<unsigned char>(text[i]) >= 0x80)) {
      ++i;
    }
    return std::string(text.substr(start, i - start));
  };
  // A star leaves `type` empty and adds nothing to the specificity.
  if (text[0] == '*') {
    ++i;
  } else if (text[0] != '.' && text[0] != '#') {
    s.type = ident();
    // Text that starts with something like `:` or `[` yields no name and drops the selector here.
    if (s.type.empty()) return std::nullopt;
    s.specificity[2] = 1;
  }
  while (i < text.size()) {
    const char c = text[i++];
    // The name is read before the mark in front of it is judged. In `g path` the mark is a blank
    // followed by a good name, which ends in the last branch; in `g > path` no name follows the
    // blank. Both are rejected.
    const std::string name = ident();
    if (name.empty()) return std::nullopt;
    if (c == '.') {
      s.classes.push_back(name);
      ++s.specificity[1];
    } else if (c == '#') {
      s.id = name;
      ++s.specificity[0];
    } else {
      return std::nullopt;
    }
  }
  return s;
}

// Appends the sheet's rules to `rules`, so several sheets add up in document order. When the text
// breaks off in the middle of a rule, the rules before it stay.
void parse_sheet(std::string_view css, std::vector<Rule>& rules) {
  // Owns the characters that `rest` and the selector views point into, so it has to live to the
  // end of the function.
  const std::string text = strip_comments(css);
  std::string_view rest = text;
  while (true) {
    rest = trim(rest);
    if (rest.empty()) return;
    const std::size_t open = rest.find('{');
    if (rest.front() == '@') {
      // At-rules are not read: skip a statement or a whole block, nested braces included.
      const std::size_t semi = rest.find(';');
      // A semicolon ahead of any brace marks a statement such as `@import`; otherwise the rule has
      // a block. With neither, nothing usable is left in the sheet.
      if (open == std::string_view::npos || (semi != std::string_view::npos && semi < open)) {
        if (semi == std::string_view::npos) return;
        rest.remove_prefix(semi + 1);
        continue;
      }
      // The scan starts on the opening brace, so `depth` is 1 before a closing brace can be met
      // and the unsigned count does not wrap. For `@media x{a{b:c}}` it runs 1, 2, 1, 0.
      std::size_t depth = 0, i = open;
      for (; i < rest.size(); ++i) {
        if (rest[i] == '{') ++depth;
        if (rest[i] == '}' && --depth == 0) break;
      }
      if (i >= rest.size()) return;
      rest.remove_prefix(i + 1);
      continue;
    }
    if (open == std::string_view::npos) return;
    const std::size_t close = rest.find('}', open);
    if (close == std::string_view::npos) return;
    // Parsed once per block; the selectors of the list share it through the pointer instead of
    // holding copies.
    const auto decls = std::make_shared<const Declarations>(parse_declarations(rest.substr(open + 1, close - open - 1)));
    std::string_view selectors = rest.substr(0, open);
    while (true) {
      const std::size_t comma = selectors.find(',');
      // A selector that cannot be read is left out on its own, and the others in the list still
      // get the declarations.
      if (auto sel = parse_selector(selectors.substr(0, comma))) rules.push_back({std::move(*sel), decls});
      // Stops one rule past the cap, and that extra rule is how `read_sheets` can tell that the
      // limit was passed.
      if (rules.size() > max_rules) return;
      if (comma == std::string_view::npos) break;
      selectors.remove_prefix(comma + 1);
    }
    rest.remove_prefix(close + 1);
  }
}

// The distinct class names of an element, sorted.
std::vector<std::string_view> classes_of(const XmlElement& e) {
  std::vector<std::string_view> out;
  const std::string* cls = e.attribute("class");
  if (!cls) return out;
  std::string_view all = *cls;
  while (true) {
    all = trim(all);
    if (all.empty()) break;
    std::size_t cut = 0;
    while (cut < all.size() && !is_space(all[cut])) ++cut;
    // The names are views into the attribute's string, so the list must not outlive the element.
    out.push_back(all.substr(0, cut));
    all.remove_prefix(cut);
  }
  // Sorting serves two users: `unique` removes only neighbouring duplicates, and `matches` does a
  // binary search. Without the removal, a name written twice would send the same rules through the
  // cascade twice.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// All parts of the selector must hold. `classes` has to come sorted, as `classes_of` returns it,
// or the binary search misses names. Type and id are compared with their case.
bool matches(const Selector& s, const XmlElement& e, const std::vector<std::string_view>& classes) {
  if (!s.type.empty() && s.type != e.name) return false;
  if (!s.id.empty()) {
    const std::string* id = e.attribute("id");
    if (!id || *id != s.id) return false;
  }
  for (const std::string& want : s.classes) {
    if (!std::binary_search(classes.begin(), classes.end(), std::string_view(want))) return false;
  }
  return true;
}

// Rules filed under one key each (the id, else the first class, else the type), so an
// element only meets the rules that can match it.
struct SheetIndex {
  // Values are positions in the rules vector. A key only narrows the choice: `.a.b` is filed under
  // `a` alone, so `matches` still has to check the rest.
  std::unordered_map<std::string, std::vector<std::size_t>> by_id, by_class, by_type;
  std::vector<std::size_t> universal;

  explicit SheetIndex(const std::vector<Rule>& rules) {
    // Each rule goes into exactly one bucket, the narrowest its selector offers, so with distinct
    // class names an element cannot meet the same rule twice.
    for (std::size_t i = 0; i < rules.size(); ++i) {
      const Selector& s = rules[i].selector;
      if (!s.id.empty()) by_id[s.id].push_back(i);
      else if (!s.classes.empty()) by_class[s.classes.front()].push_back(i);
      else if (!s.type.empty()) by_type[s.type].push_back(i);
      else universal.push_back(i);
    }
  }
  SheetIndex() = default;
};

// ---- the resolver ----

constexpr std::string_view inherited_props[] = {"fill", "fill-rule", "stroke", "stroke-width", "visibility",
                                                "display", "color", "font-size"};

// Keeps references to the document and the limits, which must outlive it. Both entry points
// initialise it by position, so a member added or moved here has to be matched there.
struct Resolver {
  const XmlDocument& doc;
  const SvgLimits& limits;
  bool svg_only_by_ns = true;  // false when the root has no namespace: unqualified elements are SVG
  Viewport viewport;
  std::unordered_map<std::string, std::size_t> ids;
  std::vector<Rule> rules;
  SheetIndex index;
  // Segments made so far for the whole drawing; shapes repeated through `use` count again for each
  // copy.
  std::size_t segments = 0;
  // Mutable so the const `computed` can add to it. The element loops compare it with the budget
  // after an element is done, not during the work.
  mutable std::size_t style_work = 0;

  bool is_svg(const XmlElement& e) const { return e.ns == svg_ns || (!svg_only_by_ns && e.ns.empty()); }

  // Applies one declaration; an unreadable value leaves the property as it was.
  void apply(Style& s, bool& display_none, std::string_view name, std::string_view value) const {
    value = trim(value);
    if (zorl::core::ascii_iequals(value, "inherit")) return;
    if (name == "fill" || name == "stroke") {
      if (auto p = parse_paint(value)) (name == "fill" ? s.fill : s.stroke) = std::move(*p);
    } else if (name == "fill-rule") {
      if (value == "nonzero") s.fill_rule = FillRule::NonZero;
      else if (value == "evenodd") s.fill_rule = FillRule::EvenOdd;
    } else if (name == "stroke-width") {
      // A percentage of a stroke width is taken of the viewport's diagonal, hence the `d`.
      if (auto l = parse_length(value)) {
        if (auto v = user_units(*l, 'd', viewport, s.font_size)) s.stroke_width = *v;
      }
    } else if (name == "visibility") {
      if (value == "visible") s.visible = true;
      else if (value == "hidden" || value == "collapse") s.visible = false;
    } else if (name == "display") {
      // Any value other than `none` clears the flag, so a stronger declaration can show an element
      // that a weaker one hid.
      display_none = value == "none";
    } else if (name == "color") {
      if (auto c = parse_color(value)) s.color = *c;
    } else if (name == "font-size") {
      // `user_units` would measure a percentage against the viewport, so percentages leave the
      // font size alone. An `em` builds on the size held so far: 2em over 16 gives 32. Zero and
      // negative sizes are ignored.
      if (auto l = parse_length(value); l && l->unit != Unit::Percent) {
        if (auto v = user_units(*l, 'd', viewport, s.font_size); v && *v > 0.0) s.font_size = *v;
      }
    }
  }

  // The element's style from its parent's: presentation attributes, then the style sheet's
  // rules by specificity and order, then the `style` attribute. Sets `display_none`.
  Style computed(const XmlElement& e, const Style& parent, bool& display_none) const {
    // Starting from a copy of the parent's style is what makes properties inherit: whatever no
    // declaration touches keeps the parent's value. `display` is held outside `Style` and starts
    // afresh for each element.
    Style s = parent;
    display_none = false;
    for (const XmlAttribute& a : e.attributes) {
      // An attribute with a namespace of its own is not a presentation attribute, even if its
      // local name is `fill`.
      if (!a.ns.empty()) continue;
      for (std::string_view p : inherited_props) {
        if (a.name == p) apply(s, display_none, p, a.value);
      }
    }
    // Without rules, the class list and the sorting are skipped and nothing is charged to the work
    // budget.
    if (!rules.empty()) {
      const std::vector<std::string_view> classes = classes_of(e);
      std::vector<std::size_t> hits;
      auto try_bucket = [&](const std::vector<std::size_t>& bucket) {
        for (std::size_t i : bucket) {
          // Charged before the match is tried, so rules that fail to match use up the budget as
          // well.
          style_work += 1 + rules[i].selector.classes.size();
          if (matches(rules[i].selector, e, classes)) hits.push_back(i);
        }
      };
      auto try_key = [&](const std::unordered_map<std::string, std::vector<std::size_t>>& map, std::string_view key) {
        if (const auto it = map.find(std::string(key)); it != map.end()) try_bucket(it->second);
      };
      // Covers the lookups by class, so an element with a long class list costs something even if
      // no rule uses those names.
      style_work += classes.size();
      if (const std::string* id = e.attribute("id")) try_key(index.by_id, *id);
      for (std::string_view c : classes) try_key(index.by_class, c);
      try_key(index.by_type, e.name);
      try_bucket(index.universal);
      // Later rules win among equals: document order, then specificity.
      std::sort(hits.begin(), hits.end());
      // The stable sort keeps equal rules in index order. Rules 3, 5 and 7 with specificities
      // {0,1,0}, {0,0,1} and {0,1,0} are applied as 5, 3, 7, so rule 7 has the last word.
      std::stable_sort(hits.begin(), hits.end(), [&](std::size_t x, std::size_t y) {
        return rules[x].selector.specificity < rules[y].selector.specificity;
      });
      for (std::size_t i : hits) {
        for (const auto& [n, v] : *rules[i].declarations) {
          style_work += 4;  // reading a value costs more than trying a selector
          apply(s, display_none, n, v);
        }
      }
    }
    // Applied last, so it overrides the rules above whatever their specificity.
    if (const std::string* style = e.attribute("style")) {
      for (const auto& [n, v] : parse_declarations(strip_comments(*style))) apply(s, display_none, n, v);
    }
    return s;
  }

  // Turns a paint into its result for the element with style `s`; an empty result means nothing is
  // painted. A reference counts only if its target is an SVG gradient or pattern, and the result
  // then records just that a paint server is used.
  std::optional<Paint> paint(const PaintSpec& spec, const Style& s) const {
    PaintSpec::Kind kind = spec.kind;
    Rgb rgb = spec.rgb;
    if (kind == PaintSpec::Kind::Url) {
      const auto it = ids.find(spec.id);
      if (it != ids.end()) {
        const XmlElement& target = doc.elements[it->second];
        if (is_svg(target) &&
            (target.name == "linearGradient" || target.name == "radialGradient" || target.name == "pattern")) {
          return Paint{PaintKind::Server, {}};
        }
      }
      // Reached when the id is unknown or names some other kind of element. `url(#a) red` then
      // paints red, and without a fallback the kind is None.
      kind = spec.fallback;
      rgb = spec.fallback_rgb;
    }
    if (kind == PaintSpec::Kind::Current) return Paint{PaintKind::Color, s.color};
    if (kind == PaintSpec::Kind::Color) return Paint{PaintKind::Color, rgb};
    return std::nullopt;
  }

  // Gives `fallback` for a missing or unreadable attribute. A readable negative value is returned
  // as it is, so callers check the sign themselves.
  double length_attr(const XmlElement& e, std::string_view name, char axis, const Style& s, double fallback) const {
    const std::string* v = e.attribute(name);
    if (!v) return fallback;
    const auto l = parse_length(*v);
    if (!l) return fallback;
    return user_units(*l, axis, viewport, s.font_size).value_or(fallback);
  }

  // Reads the path without adding to `segments`; `shape_segments` does the counting, so the two
  // must not both do it. A path stopped by an error keeps the segments read before it.
  Status path_data(std::string_view d, std::vector<Segment>& out) {
    if (d.size() > limits.max_path_data) {
      return fail_with(fmt::format("a path's data is longer than {} characters", zorl::core::digit_groups(limits.max_path_data)));
    }
    // The `min` keeps the unsigned subtraction from wrapping if the total ever stood above the
    // limit.
    const std::size_t room = limits.max_segments - std::min(limits.max_segments, segments);
    // Asks for one segment more than fits so that an overflow shows. With a limit of 100 and 98
    // used, `room` is 2, and getting 3 back means too many.
    PathData pd = parse_path(d, room + 1);
    if (pd.segments.size() > room) return segment_cap();
    out = std::move(pd.segments);
    return {};
  }

  std::unexpected<Error> segment_cap() const {
    return fail_with(fmt::format("the drawing has more than {} path segments", zorl::core::digit_groups(limits.max_segments)));
  }

  // The segments of a path or basic shape; an empty list when it draws nothing.
  Result<std::vector<Segment>> shape_segments(const XmlElement& e, const Style& s) {
    std::vector<Segment> out;
    auto move = [&](double x, double y) { out.push_back({SegmentKind::Move, {x, y}, {}, {}}); };
    auto line = [&](double x, double y) {
      // Drops a side of no length, such as the straight top of a rectangle whose corner radius is
      // half its width.
      if (!out.empty() && out.back().p == Point{x, y}) return;
      out.push_back({SegmentKind::Line, {x, y}, {}, {}});
    };
    // Takes the first segment as the start point, so it suits only shapes with a single subpath
    // and needs `move` to have run.
    auto close = [&] { out.push_back({SegmentKind::Close, out.front().p, {}, {}}); };
    // Four quarter arcs from the rightmost point through the largest y, which is clockwise on a
    // screen where y grows downwards.
    auto ellipse = [&](double cx, double cy, double rx, double ry) {
      move(cx + rx, cy);
      Point from{cx + rx, cy};
      const Point quarter[] = {{cx, cy + ry}, {cx - rx, cy}, {cx, cy - ry}, {cx + rx, cy}};
      for (const Point& to : quarter) {
        append_arc(out, from, rx, ry, 0.0, false, true, to);
        from = to;
      }
      close();
    };
    const std::string_view n = e.name;
    if (n == "path") {
      const std::string* d = e.attribute("d");
      if (!d) return out;
      if (auto st = path_data(*d, out); !st) return std::unexpected(st.error());
    } else if (n == "rect") {
      const double x = length_attr(e, "x", 'x', s, 0.0), y = length_attr(e, "y", 'y', s, 0.0);
      const double w = length_attr(e, "width", 'x', s, 0.0), h = length_attr(e, "height", 'y', s, 0.0);
      // The negated comparisons also stop a NaN, and they ensure the upper bounds of the clamps
      // below are not negative.
      if (!(w > 0.0) || !(h > 0.0)) return out;
      // Here -1 stands for a radius that was not given. One missing radius copies the other; with
      // both missing they stay at -1 and the clamp turns them into 0, sharp corners.
      double rx = length_attr(e, "rx", 'x', s, -1.0), ry = length_attr(e, "ry", 'y', s, -1.0);
      if (rx < 0.0) rx = ry;
      if (ry < 0.0) ry = rx;
      // A radius stops at half the side so that opposite corners cannot overlap: with a width of
      // 20, an `rx` of 15 becomes 10.
      rx = std::clamp(rx, 0.0, w / 2.0);
      ry = std::clamp(ry, 0.0, h / 2.0);
      if (rx > 0.0 && ry > 0.0) {
        // Starts just right of the top left corner and goes clockwise, each side followed by the
        // corner at its end. The last arc comes back to the start point before the close.
        move(x + rx, y);
        line(x + w - rx, y);
        append_arc(out, {x + w - rx, y}, rx, ry, 0, false, true, {x + w, y + ry});
        line(x + w, y + h - ry);
        append_arc(out, {x + w, y + h - ry}, rx, ry, 0, false, true, {x + w - rx, y + h});
        line(x + rx, y + h);
        append_arc(out, {x + rx, y + h}, rx, ry, 0, false, true, {x, y + h - ry});
        line(x, y + ry);
        append_arc(out, {x, y + ry}, rx, ry, 0, false, true, {x + rx, y});
      } else {
        move(x, y);
        line(x + w, y);
        line(x + w, y + h);
        line(x, y + h);
      }
      close();
    } else if (n == "circle" || n == "ellipse") {
      const double cx = length_attr(e, "cx", 'x', s, 0.0), cy = length_attr(e, "cy", 'y', s, 0.0);
      double rx = 0.0, ry = 0.0;
      if (n == "circle") {
        // The radius belongs to neither axis, so a percentage is taken of the diagonal.
        rx = ry = length_attr(e, "r", 'd', s, 0.0);
      } else {
        rx = length_attr(e, "rx", 'x', s, -1.0);
        ry = length_attr(e, "ry", 'y', s, -1.0);
        if (rx < 0.0) rx = ry;  // a missing radius takes the other one's value
        if (ry < 0.0) ry = rx;
      }
      // Two missing radii are still -1 here, so such an ellipse draws nothing.
      if (!(rx > 0.0) || !(ry > 0.0)) return out;
      ellipse(cx, cy, rx, ry);
    } else if (n == "line") {
      move(length_attr(e, "x1", 'x', s, 0.0), length_attr(e, "y1", 'y', s, 0.0));
      // Added directly and not through `line`, so a line whose ends coincide still has its
      // segment.
      out.push_back({SegmentKind::Line, {length_attr(e, "x2", 'x', s, 0.0), length_attr(e, "y2", 'y', s, 0.0)}, {}, {}});
    } else if (n == "polyline" || n == "polygon") {
      const std::string* pts = e.attribute("points");
      if (!pts) return out;
      if (pts->size() > limits.max_path_data) {
        return fail_with(fmt::format("a path's data is longer than {} characters", zorl::core::digit_groups(limits.max_path_data)));
      }
      const std::vector<double> v = parse_numbers(*pts);
      // Fewer than four numbers do not make two points, so there is nothing to draw.
      if (v.size() < 4) return out;
      // Checked before the list is built: ten numbers count as five points plus one for a close.
      if (segments + v.size() / 2 + 1 > limits.max_segments) return segment_cap();
      move(v[0], v[1]);
      // The `i + 1` bound leaves out an odd number at the end: five numbers give two points.
      for (std::size_t i = 2; i + 1 < v.size(); i += 2) out.push_back({SegmentKind::Line, {v[i], v[i + 1]}, {}, {}});
      if (n == "polygon") close();
    }
    // The last check for shapes that were not measured beforehand; the total grows only once the
    // shape is accepted.
    if (segments + out.size() > limits.max_segments) return segment_cap();
    segments += out.size();
    return out;
  }
};

// The viewBox of an element, when it has a usable one (four numbers, positive size).
std::optional<std::array<double, 4>> view_box(const XmlElement& e) {
  const std::string* v = e.attribute("viewBox");
  if (!v) return std::nullopt;
  const std::vector<double> n = parse_numbers(*v);
  if (n.size() != 4 || !(n[2] > 0.0) || !(n[3] > 0.0)) return std::nullopt;
  return std::array<double, 4>{n[0], n[1], n[2], n[3]};
}

// The viewBox mapped onto a viewport of w × h by the element's preserveAspectRatio.
Transform view_box_transform(const XmlElement& e, const std::array<double, 4>& vb, double w, double h) {
  std::string_view par = e.attribute("preserveAspectRatio") ? std::string_view(*e.attribute("preserveAspectRatio"))
                                                            : std::string_view("xMidYMid meet");
  par = trim(par);
  // The keyword `defer` may come before the alignment and has no effect here.
  if (par.starts_with("defer")) par = trim(par.substr(5));
  const std::size_t cut = par.find_first_of(" \t\n\r");
  const std::string_view align = par.substr(0, cut);
  // Only the exact word `slice` selects covering; anything else, or nothing, fits the box inside.
  const bool slice = cut != std::string_view::npos && trim(par.substr(cut)) == "slice";
  double sx = w / vb[2], sy = h / vb[3];
  // Each axis gets its own scale, so the box fills the viewport exactly and there is no free space
  // to share out.
  if (align == "none") return Transform{sx, 0, 0, sy, -vb[0] * sx, -vb[1] * sy};
  // Fitting takes the smaller scale and covering the larger. A 100 by 50 box in 200 by 200 has
  // scales 2 and 4: fitting uses 2 and leaves 100 free in y, covering uses 4 and has -200 in x, an
  // overhang.
  const double s = slice ? std::fmax(sx, sy) : std::fmin(sx, sy);
  double tx = -vb[0] * s, ty = -vb[1] * s;
  const double free_x = w - vb[2] * s, free_y = h - vb[3] * s;
  // In the eight letters of `xMidYMid` the words sit at 1 and 5. `Min` adds nothing, `Mid` half
  // the free space and `Max` all of it; with the 100 left over above, `YMid` shifts by 50. An
  // alignment of another length is centred.
  if (align.size() == 8) {
    const std::string_view ax = align.substr(1, 3), ay = align.substr(5, 3);
    tx += ax == "Mid" ? free_x / 2.0 : ax == "Max" ? free_x : 0.0;
    ty += ay == "Mid" ? free_y / 2.0 : ay == "Max" ? free_y : 0.0;
  } else {
    tx += free_x / 2.0;
    ty += free_y / 2.0;
  }
  return Transform{s, 0, 0, s, tx, ty};
}

// A zero determinant squashes the plane onto a line or a point, as `scale(0)` does, and such a
// matrix has no inverse. `read_svg` leaves out whatever would be drawn through one.
bool usable(const Transform& t) {
  const double det = t.a * t.d - t.b * t.c;
  return std::isfinite(t.a) && std::isfinite(t.b) && std::isfinite(t.c) && std::isfinite(t.d) && std::isfinite(t.e) &&
         std::isfinite(t.f) && det != 0.0 && std::isfinite(det);
}

// The plain attribute wins when both it and the XLink one are present.
const std::string* href(const XmlElement& e) {
  if (const std::string* h = e.attribute("href")) return h;
  return e.attribute("href", xlink_ns);
}

constexpr std::string_view too_much_style = "the document's style sheets take too much work to apply";

// The ids and style sheets of the document, into the resolver.
Status read_sheets(Resolver& r) {
  const XmlDocument& doc = r.doc;
  // Has to come before the loop, because `is_svg` depends on it to decide whether elements without
  // a namespace count.
  r.svg_only_by_ns = !doc.root().ns.empty();
  for (std::size_t i = 0; i < doc.elements.size(); ++i) {
    const XmlElement& e = doc.elements[i];
    // `emplace` does not replace an existing entry, so when an id occurs twice the first element
    // in the document keeps it.
    if (const std::string* id = e.attribute("id")) r.ids.emplace(*id, i);
    if (r.is_svg(e) && e.name == "style") {
      const std::string* type = e.attribute("type");
      // A missing or blank type counts as CSS; sheets in other languages are passed over.
      if (!type || trim(*type).empty() || zorl::core::ascii_iequals(trim(*type), "text/css")) parse_sheet(e.text, r.rules);
      if (r.rules.size() > max_rules) {
        return fail_with(fmt::format("the document's style sheets hold more than {} rules", zorl::core::digit_groups(max_rules)));
      }
    }
  }
  // Built after the last sheet, since it stores rule positions and does not follow later
  // additions.
  r.index = SheetIndex(r.rules);
  return {};
}

}  // namespace

// The result has one entry per element at the same index, whatever the element's kind or
// namespace. An empty document gives an empty list, and that test has to come before `root()` is
// used.
Result<std::vector<ElementStyle>> element_styles(const XmlDocument& doc, const SvgLimits& limits) {
  std::vector<ElementStyle> out;
  if (doc.elements.empty()) return out;
  Resolver r{doc, limits, true, {}, {}, {}, {}, 0, 0};
  if (auto read = read_sheets(r); !read) return std::unexpected(read.error());
  if (const auto vb = view_box(doc.root())) r.viewport = Viewport{(*vb)[2], (*vb)[3]};
  out.resize(doc.elements.size());
  // The styles of the element's ancestors only: elements come parent first, so the
  // chain is as deep as the nesting, not as long as the document.
  std::vector<std::pair<std::size_t, Style>> chain;
  const Style base;
  for (std::size_t i = 0; i < doc.elements.size(); ++i) {
    const XmlElement& e = doc.elements[i];
    while (!chain.empty() && chain.back().first != e.parent) chain.pop_back();
    bool display_none = false;  // display is not inherited, and hidden layers still count here
    Style s = r.computed(e, chain.empty() ? base : chain.back().second, display_none);
    if (r.style_work > max_style_work) return fail_with(std::string(too_much_style));
    ElementStyle& o = out[i];
    o.visible = s.visible;
    // An empty `fill` or `stroke` in the result means that part is not painted.
    if (auto fill = r.paint(s.fill, s)) o.fill = Fill{*fill, s.fill_rule};
    if (auto stroke = r.paint(s.stroke, s); stroke && s.stroke_width > 0.0 && std::isfinite(s.stroke_width))
      o.stroke = Stroke{*stroke, s.stroke_width};
    // Comes last because it moves `s` away, after `o` has been filled from it.
    chain.emplace_back(i, std::move(s));
  }
  return out;
}

// Any limit passed on the way fails the whole call, with no partial tree. Elements hidden by
// `visibility` stay in the tree with their flag off, while `display: none` removes an element and
// all below it.
Result<SvgTree> read_svg(std::string_view bytes, const SvgLimits& limits) {
  auto xml = read_xml(bytes, limits.xml);
  if (!xml) return std::unexpected(xml.error());
  SvgTree tree;
  // The tree takes over the document first, so that `doc` and the resolver refer to the copy that
  // is kept; nodes refer to elements by index.
  tree.xml = std::move(*xml);
  const XmlDocument& doc = tree.xml;
  const XmlElement& root = doc.root();
  if (root.name != "svg" || (root.ns != svg_ns && !root.ns.empty())) {
    return fail_with("the document's root element is not an SVG element");
  }

  Resolver r{doc, limits, true, {}, {}, {}, {}, 0, 0};
  if (auto read = read_sheets(r); !read) return std::unexpected(read.error());

  // The document size: width and height in pixels, a percentage of the viewBox's size.
  const auto vb = view_box(root);
  const Style base;
  auto size = [&](std::string_view name, double vb_size) {
    const std::string* v = root.attribute(name);
    const auto l = v ? parse_length(*v) : std::nullopt;
    // A missing or unreadable size counts as 100%: with a viewBox 200 wide, no width gives 200 and
    // `50%` gives 100. Percentages end here, so the axis passed on the next line has no influence.
    if (!l || l->unit == Unit::Percent) return (l ? l->value / 100.0 : 1.0) * vb_size;
    return user_units(*l, 'x', r.viewport, base.font_size).value_or(vb_size);
  };
  tree.width = size("width", vb ? (*vb)[2] : 100.0);
  tree.height = size("height", vb ? (*vb)[3] : 100.0);
  // With a viewBox, percentages inside the drawing refer to its units and not to the pixels of the
  // document size.
  r.viewport = vb ? Viewport{(*vb)[2], (*vb)[3]} : Viewport{tree.width, tree.height};
  const Transform root_t = vb ? view_box_transform(root, *vb, tree.width, tree.height) : Transform{};

  // Depth first with an explicit stack: a group's whole subtree is built before its next
  // sibling, so the group a frame adds to stays in place while its children are added.
  struct UseLink {
    // One link per `use` being followed, pointing to the link of the copy it sits in. Links are
    // appended and not removed during the walk, so the indexes held by waiting frames stay good.
    std::size_t use = 0;
    std::size_t parent = no_parent;
  };
  std::vector<UseLink> uses;
  struct Frame {
    // One element still to be visited, with what it takes from its parent: the parent's computed
    // style, its matrix and the group that receives the result.
    std::size_t element;
    Style style;
    Transform transform;  // the parent's user space into document pixels
    Group* into;
    std::size_t depth;
    std::size_t use_link;
    bool from_use;        // the target of a use: drawn even when it sits in defs or is a symbol
  };
  std::vector<Frame> stack;
  tree.root.element = 0;
  tree.root.transform = root_t;
  // Counts visits and not distinct elements, so nested `use` elements that multiply each other run
  // into the limit too.
  std::size_t made = 0;
  const std::string too_many = fmt::format("the document has more than {} elements, counting the copies of its "
                                           "use elements", zorl::core::digit_groups(limits.xml.max_elements));
  const std::string too_deep = fmt::format("the document nests elements more than {} deep, counting the copies of "
                                           "its use elements", zorl::core::digit_groups(limits.xml.max_depth));
  {
    bool none = false;
    const Style s = r.computed(root, base, none);
    // A root with `display: none` gives a tree with its size set but nothing in it.
    if (none) return tree;
    // Pushed in reverse so that the first child is popped first and the nodes come out in document
    // order, which is also the order of painting. The root itself is level 1, so its children
    // start at 2.
    for (auto it = root.children.rbegin(); it != root.children.rend(); ++it) {
      stack.push_back({*it, s, root_t, &tree.root, 2, no_parent, false});
    }
  }
  while (!stack.empty()) {
    Frame f = std::move(stack.back());
    stack.pop_back();
    const XmlElement& e = doc.elements[f.element];
    // An element of another namespace is skipped together with everything below it.
    if (!r.is_svg(e)) continue;
    if (++made > limits.xml.max_elements) return fail_with(too_many);
    if (f.depth > limits.xml.max_depth) return fail_with(too_deep);
    bool none = false;
    const Style s = r.computed(e, f.style, none);
    if (r.style_work > max_style_work) return fail_with(std::string(too_much_style));
    // Ends the whole subtree. Invisible elements go on instead, because a child may set
    // `visibility` back to visible.
    if (none) continue;
    Transform t = f.transform;
    if (const std::string* tr = e.attribute("transform")) {
      // The element's own transform acts on a point first and the parent's after it. An unreadable
      // list leaves the parent's matrix in force.
      if (auto own = parse_transform(*tr)) t = t.then_inner(*own);
    }
    const std::string_view n = e.name;
    // A `symbol` is opened only as the direct target of a `use`; met in the normal walk it draws
    // nothing.
    const bool container = n == "g" || n == "a" || n == "switch" || (n == "svg") || (n == "symbol" && f.from_use);
    if (container || n == "use") {
      if (n == "svg") {
        const double x = r.length_attr(e, "x", 'x', s, 0.0), y = r.length_attr(e, "y", 'y', s, 0.0);
        t = t.then_inner(Transform::translate(x, y));
        // Without a usable viewBox a nested `svg` only shifts its content. With one, a missing
        // width or height takes that of the viewport.
        if (const auto nested = view_box(e)) {
          const double w = r.length_attr(e, "width", 'x', s, r.viewport.width);
          const double h = r.length_attr(e, "height", 'y', s, r.viewport.height);
          if (!(w > 0.0) || !(h > 0.0)) continue;
          t = t.then_inner(view_box_transform(e, *nested, w, h));
        }
      }
      // Nothing below a collapsed matrix could be drawn, so the group and its subtree are left
      // out.
      if (!usable(t)) continue;
      Group g{f.element, t, {}};
      f.into->children.emplace_back(std::move(g));
      // Fetched after the insertion because `g` has been moved from. Adding another child to
      // `f.into` may reallocate the list and leave this pointer dangling.
      Group* self = &std::get<Group>(f.into->children.back());
      if (n == "use") {
        const std::string* h = href(e);
        // From here on a reference that cannot be followed leaves the `use` as an empty group.
        if (!h || !h->starts_with('#')) continue;
        const auto it = r.ids.find(h->substr(1));
        if (it == r.ids.end()) continue;
        const std::size_t target = it->second;
        // A copy that would contain itself, directly or through the copies it sits in, is
        // not drawn.
        bool cycle = doc.contains(target, f.element);
        // Say A holds a `use` of B, and B holds a `use` of A. The first is allowed, but inside
        // that copy the second would bring in A, which contains the first `use` on the chain, so
        // it stops there.
        for (std::size_t k = f.use_link; !cycle && k != no_parent; k = uses[k].parent) {
          cycle = doc.contains(target, uses[k].use);
        }
        if (cycle) continue;
        const double x = r.length_attr(e, "x", 'x', s, 0.0), y = r.length_attr(e, "y", 'y', s, 0.0);
        // Has to come before the frame, which names this link as the last index. The target
        // inherits from the `use` element's style, not from where it was defined, and `x` and `y`
        // act inside the `use` element's own transform.
        uses.push_back({f.element, f.use_link});
        stack.push_back({target, s, t.then_inner(Transform::translate(x, y)), self, f.depth + 1, uses.size() - 1, true});
        continue;
      }
      const std::vector<std::size_t>& kids = e.children;
      if (n == "switch") {
        // Only the first child that can be drawn; the conditions on it are not read.
        for (std::size_t c : kids) {
          const XmlElement& k = doc.elements[c];
          // Judges a child by its name alone, so the one picked may still turn out to draw
          // nothing, and later children are not tried.
          if (r.is_svg(k) && (k.name == "g" || k.name == "path" || k.name == "rect" || k.name == "circle" ||
                              k.name == "ellipse" || k.name == "line" || k.name == "polyline" ||
                              k.name == "polygon" || k.name == "image" || k.name == "text" || k.name == "use" ||
                              k.name == "svg" || k.name == "a" || k.name == "switch")) {
            stack.push_back({c, s, t, self, f.depth + 1, f.use_link, false});
            break;
          }
        }
        continue;
      }
      for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        stack.push_back({*it, s, t, self, f.depth + 1, f.use_link, false});
      }
      continue;
    }
    if (n == "image" || n == "text") {
      // Images and texts are recorded only as places in the drawing: which element, whether it is
      // visible and with which matrix.
      if (!usable(t)) continue;
      if (n == "image") f.into->children.emplace_back(ImageNode{f.element, s.visible, t});
      else f.into->children.emplace_back(TextNode{f.element, s.visible, t});
      continue;
    }
    const bool shape = n == "path" || n == "rect" || n == "circle" || n == "ellipse" || n == "line" ||
                       n == "polyline" || n == "polygon";
    if (!shape) continue;  // definitions, metadata, clips, gradients, ... draw nothing themselves
    // Built before the matrix is tested, so a shape that is then dropped still counts towards the
    // segment limit.
    auto segs = r.shape_segments(e, s);
    if (!segs) return std::unexpected(segs.error());
    if (segs->empty() || !usable(t)) continue;
    PathNode p;
    p.element = f.element;
    p.visible = s.visible;
    p.transform = t;
    if (auto fill = r.paint(s.fill, s)) p.fill = Fill{*fill, s.fill_rule};
    // A stroke needs a positive, finite width; otherwise the path simply has none. A path with
    // neither fill nor stroke is still added.
    if (auto stroke = r.paint(s.stroke, s); stroke && s.stroke_width > 0.0 && std::isfinite(s.stroke_width)) {
      p.stroke = Stroke{*stroke, s.stroke_width};
    }
    p.segments = std::move(*segs);
    f.into->children.emplace_back(std::move(p));
  }
  return tree;
}

}  // namespace tavelo::formats::svg
