// Ink/Stitch font folders: the letters drawing read through the guarded XML reader (no
// document type declaration, so no entity expansion) and its styles resolved as the SVG
// reader resolves them, every letter stitched once.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <map>
#include <set>
#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "design/design.hpp"
#include "fontgen/fontgen.hpp"
#include "fontgen/round.hpp"
#include "formats/formats.hpp"
#include "formats/svg/tree/path_data.hpp"
#include "formats/svg/tree/tree.hpp"
#include "lettering/font.hpp"
#include "lettering/lettering.hpp"
#include "stitch/plan/plan.hpp"
#include "stitch/stitch.hpp"
#include "zorl/core/json.hpp"
#include "zorl/core/text.hpp"
#include "zorl/core/utf8.hpp"
#include "zorl/product/files.hpp"

namespace tavelo::fontgen {

namespace fs = std::filesystem;
namespace svg = formats::svg;
using design::params::Params;
using design::params::Style;
using design::params::UnderlayKind;
using design::params::UnderlayLayer;
using geom::Pt;
using pattern::Cmd;
using pattern::Pattern;

namespace {

constexpr double px_mm = 25.4 / 96;
// Far beyond any font drawing; keeps one hostile path from flattening into millions of points.
constexpr std::size_t max_path_segments = 100'000;
constexpr std::size_t max_drawing_elements = 1'000'000;
constexpr std::uintmax_t max_license_bytes = std::uintmax_t{1} << 20;

std::string_view trim(std::string_view s) {
  constexpr std::string_view blanks = " \t\r\n\f\v";
  const auto first = s.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

bool is_true(const std::string* value) {
  return value != nullptr && zorl::core::ascii_iequals(*value, "true");
}

const std::string* ink(const svg::XmlElement& e, std::string_view name) { return e.attribute(name, inkstitch_ns); }

struct ViewBox {
  double min_x = 0, min_y = 0, width = 0, height = 0;
};

std::optional<ViewBox> view_box(const svg::XmlElement& root) {
  const std::string* text = root.attribute("viewBox");
  if (text == nullptr) return std::nullopt;
  std::vector<double> numbers;
  std::string_view rest = *text;
  while (!rest.empty()) {
    const auto cut = rest.find_first_of(" \t\r\n,");
    const std::string_view piece = rest.substr(0, cut);
    if (!piece.empty())
      if (const auto v = svg::parse_number(piece)) numbers.push_back(*v);
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
  }
  if (numbers.size() != 4) return std::nullopt;
  return ViewBox{numbers[0], numbers[1], numbers[2], numbers[3]};
}

// A length attribute of the root in millimetres: a number and one of the units below
// (none is pixels); none for a percentage, another unit or no number.
std::optional<double> length_mm(const std::string* attribute) {
  if (attribute == nullptr) return std::nullopt;
  const std::string_view text = trim(*attribute);
  std::size_t cut = 0;
  while (cut < text.size()) {
    const char c = text[cut];
    if (c == '%' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) break;
    ++cut;
  }
  const auto number = svg::parse_number(trim(text.substr(0, cut)));
  if (!number) return std::nullopt;
  const std::string_view unit = text.substr(cut);
  if (unit == "mm") return *number;
  if (unit == "cm") return *number * 10;
  if (unit == "in") return *number * 25.4;
  if (unit == "pt") return *number * 25.4 / 72;
  if (unit == "pc") return *number * 25.4 / 6;
  if (unit == "px" || unit.empty()) return *number * px_mm;
  return std::nullopt;
}

// The bottom of the page in user units, where guide positions count from: the view
// box's, or without one the page's height (user units are pixels then); 0 when neither
// says.
double page_bottom(const svg::XmlElement& root, const std::optional<ViewBox>& box) {
  if (box) return box->min_y + box->height;
  const auto height = length_mm(root.attribute("height"));
  return height && std::isfinite(*height) ? *height / px_mm : 0.0;
}

// The y of the first guide with this label, counted downwards in user units from the
// page's bottom `bottom`.
std::optional<double> guide_y(const svg::XmlDocument& doc, std::string_view label, double bottom) {
  for (const auto& e : doc.elements) {
    if (!e.is(svg::sodipodi_ns, "guide")) continue;
    const std::string* name = e.attribute("label", svg::inkscape_ns);
    if (name == nullptr || *name != label) continue;
    const std::string* position = e.attribute("position");
    if (position == nullptr) return std::nullopt;
    const std::string_view text = *position;
    const auto comma = text.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    std::string_view after = text.substr(comma + 1);
    after = after.substr(0, after.find(','));
    const auto p = svg::parse_number(trim(after));
    if (!p) return std::nullopt;
    return bottom - *p;
  }
  return std::nullopt;
}

// The letter of a glyph layer: "GlyphLayer-" and exactly one character.
std::optional<char32_t> glyph_letter(const svg::XmlElement& e) {
  if (e.name != "g") return std::nullopt;
  const std::string* mode = e.attribute("groupmode", svg::inkscape_ns);
  const std::string* label = e.attribute("label", svg::inkscape_ns);
  if (mode == nullptr || *mode != "layer" || label == nullptr) return std::nullopt;
  constexpr std::string_view prefix = "GlyphLayer-";
  const std::string_view text = *label;
  if (!text.starts_with(prefix) || text.size() == prefix.size()) return std::nullopt;
  std::size_t pos = prefix.size();
  const char32_t ch = zorl::core::utf8::next(text, pos);
  if (pos != text.size() || ch == U'\uFFFD') return std::nullopt;
  return ch;
}

// A glyph layer of more than one character: an alternate ("GlyphLayer-a.ss01") or a
// ligature ("GlyphLayer-fi"), which no single key types.
bool other_glyph_layer(const svg::XmlElement& e) {
  if (e.name != "g") return false;
  const std::string* mode = e.attribute("groupmode", svg::inkscape_ns);
  const std::string* label = e.attribute("label", svg::inkscape_ns);
  constexpr std::string_view prefix = "GlyphLayer-";
  if (mode == nullptr || *mode != "layer" || label == nullptr || !label->starts_with(prefix)) return false;
  const std::string_view rest = std::string_view(*label).substr(prefix.size());
  std::size_t pos = 0;
  if (!rest.empty()) (void)zorl::core::utf8::next(rest, pos);
  return pos < rest.size();
}

svg::Transform to_root(const svg::XmlDocument& doc, std::size_t element) {
  svg::Transform m;
  for (std::size_t e = element; e != svg::no_parent; e = doc.elements[e].parent) {
    if (const std::string* text = doc.elements[e].attribute("transform"))
      if (const auto t = svg::parse_transform(*text)) m = t->then_inner(m);
  }
  return m;
}

Params satin_params(const svg::XmlElement& e) {
  Params p = Params::for_style(Style::Satin);
  p.underlay.clear();
  p.spacing = param(e, "zigzag_spacing_mm").value_or(0.4);
  p.pull_comp = param(e, "pull_compensation_mm").value_or(0.0);
  p.pull_pct = param(e, "pull_compensation_percent").value_or(0.0);
  p.min_len = param(e, "min_stitch_length_mm").value_or(0.3);
  if (is_true(ink(e, "center_walk_underlay")))
    p.underlay.push_back(UnderlayLayer{UnderlayKind::Center, 0.0, 2.0, 0.0,
                                       param(e, "center_walk_underlay_stitch_length_mm").value_or(1.5)});
  if (is_true(ink(e, "contour_underlay")))
    p.underlay.push_back(UnderlayLayer{UnderlayKind::Edge, param(e, "contour_underlay_inset_mm").value_or(0.4), 2.0,
                                       0.0, param(e, "contour_underlay_stitch_length_mm").value_or(1.5)});
  if (is_true(ink(e, "zigzag_underlay")))
    p.underlay.push_back(UnderlayLayer{UnderlayKind::Zigzag, param(e, "zigzag_underlay_inset_mm").value_or(0.5),
                                       param(e, "zigzag_underlay_spacing_mm").value_or(3.0), 0.0, 2.5});
  p.validate();
  return p;
}

Params run_params(const svg::XmlElement& e) {
  Params p = Params::for_style(Style::Run);
  p.stitch_len = param(e, "running_stitch_length_mm").value_or(2.5);
  const double repeats = std::clamp(std::round(param(e, "repeats").value_or(1.0)), 1.0, 9.0);
  p.repeats = static_cast<std::uint8_t>(std::isnan(repeats) ? 1.0 : repeats);
  p.min_len = param(e, "min_stitch_length_mm").value_or(0.3);
  return p;
}

double open_length(const std::vector<Pt>& line) {
  double length = 0;
  for (std::size_t i = 1; i < line.size(); ++i) length += Pt::dist(line[i - 1], line[i]);
  return length;
}

int orient(Pt a, Pt b, Pt c) {
  const double cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
  return (cross > 0) - (cross < 0);
}

struct Box {
  double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;

  void add(Pt p) {
    x0 = std::fmin(x0, p.x), y0 = std::fmin(y0, p.y), x1 = std::fmax(x1, p.x), y1 = std::fmax(y1, p.y);
  }
  // Touching counts: segments that meet at an end or run along each other cross.
  bool meets(const Box& o) const { return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1; }
};

Box box_of(const std::vector<Pt>& line) {
  Box b;
  for (const Pt& p : line) b.add(p);
  return b;
}

// Two segments can only cross where their boxes meet, so most pairs of a satin's rails
// and rungs are passed over before any orientation is worked out: `other` is taken in
// runs of segments, each run's box asked first.
bool crosses(const std::vector<Pt>& one, const std::vector<Pt>& other) {
  constexpr std::size_t run = 16;
  std::vector<Box> runs;
  for (std::size_t j = 1; j < other.size(); j += run) {
    Box b;
    for (std::size_t k = j - 1; k < std::min(j + run, other.size()); ++k) b.add(other[k]);
    runs.push_back(b);
  }
  for (std::size_t i = 1; i < one.size(); ++i) {
    Box first;
    first.add(one[i - 1]);
    first.add(one[i]);
    for (std::size_t j = 1; j < other.size(); ++j) {
      if ((j - 1) % run == 0 && !first.meets(runs[(j - 1) / run])) {
        j += run - 1;
        continue;
      }
      const Pt a = one[i - 1], b = one[i], c = other[j - 1], d = other[j];
      if (std::fmax(c.x, d.x) < first.x0 || std::fmin(c.x, d.x) > first.x1 || std::fmax(c.y, d.y) < first.y0 ||
          std::fmin(c.y, d.y) > first.y1)
        continue;
      const int o1 = orient(a, b, c), o2 = orient(a, b, d), o3 = orient(c, d, a), o4 = orient(c, d, b);
      if (o1 * o2 <= 0 && o3 * o4 <= 0 && (o1 != 0 || o2 != 0 || o3 != 0 || o4 != 0)) return true;
    }
  }
  return false;
}

std::string license_summary(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty() && lines.size() < 2) {
    const auto cut = text.find('\n');
    const std::string_view line = trim(text.substr(0, cut));
    if (!line.empty()) lines.push_back(line);
    if (cut == std::string_view::npos) break;
    text.remove_prefix(cut + 1);
  }
  if (lines.empty()) return {};
  return lines.size() == 1 ? std::string(lines[0]) : fmt::format("{} {}", lines[0], lines[1]);
}

// Stitches each piece of one letter and adds those that give stitches to the letter's
// design (and `kept`). False when the letter would be cut short: the generators ran out
// of the letter's one work budget, or its pieces together hold more needle points than
// one object keeps, which is what a text in this font would cut them to. A hostile or
// broken drawing (a stroke metres long) must not become a letter that silently stops.
bool stitch_pieces(std::vector<lettering::GlyphPiece>& candidates, design::Design& design,
                   std::vector<lettering::GlyphPiece>& kept) {
  budget::Scope scope;
  std::size_t points = 0;
  for (auto& piece : candidates) {
    const std::vector<Block> blocks = stitch::piece_blocks(piece);
    for (const Block& b : blocks) points += b.points.size();
    if (scope.exceeded() || points > budget::max_points) return false;
    auto stitches = stitch::blocks_to_manual(blocks);
    if (std::ranges::none_of(stitches, [](const auto& st) { return st.cmd == design::ManualCmd::Stitch; })) continue;
    design.add(design::Shape{design::Stitches{std::move(stitches)}}, Style::Run, ThreadIndex{0});
    kept.push_back(std::move(piece));
  }
  return true;
}

enum class PathKind : std::uint8_t { Satin, Stroke, Other };

// A satin column, a stroked path (by the style in force, which layers and classes give
// too), or a path that is neither and so is left out.
PathKind kind_of(const svg::XmlElement& path, bool stroked) {
  if (is_true(ink(path, "satin_column"))) return PathKind::Satin;
  return stroked ? PathKind::Stroke : PathKind::Other;
}

// One path of a glyph layer as the import reads it: its kind and its subpaths in letter
// coordinates (millimetres, y downwards from the baseline).
struct LetterPath {
  std::size_t element = 0;
  PathKind kind = PathKind::Other;
  std::vector<std::vector<Pt>> subpaths;
};

std::vector<LetterPath> letter_paths(const svg::XmlDocument& doc, const std::vector<svg::ElementStyle>& styles,
                                     std::size_t layer, double s, double baseline) {
  std::vector<LetterPath> out;
  for (std::size_t i = layer + 1; i < doc.elements[layer].end; ++i) {
    const svg::XmlElement& path = doc.elements[i];
    if (path.name != "path") continue;
    const std::string* d = path.attribute("d");
    LetterPath& letter = out.emplace_back();
    letter.element = i;
    letter.kind = kind_of(path, styles[i].stroke.has_value());
    letter.subpaths = flatten_path(d ? std::string_view(*d) : std::string_view());
    const svg::Transform m = to_root(doc, i);
    for (auto& line : letter.subpaths)
      for (Pt& p : line) {
        const svg::Point q = m.apply({p.x, p.y});
        p = Pt{q.x * s, (q.y - baseline) * s};
      }
  }
  return out;
}

// Capitals whose tops and feet are flat, so that their height is the cap height: the
// Latin ones and their Cyrillic and Greek look-alikes.
constexpr std::u32string_view flat_capitals = U"HEITFL\u041D\u0415\u0406\u0422\u041F\u0428\u0397\u0395\u0399\u03A4\u03A0";

// The capitals' height as drawn: the median of each flat capital's height (rails and
// strokes, the last glyph layer of each letter that has any); none without one.
std::optional<double> measure_capitals(const svg::XmlDocument& doc, const std::vector<svg::ElementStyle>& styles,
                                       double s, double baseline) {
  std::map<char32_t, double> heights;
  for (std::size_t layer = doc.elements.size(); layer-- > 0;) {
    const auto letter = glyph_letter(doc.elements[layer]);
    if (!letter || flat_capitals.find(*letter) == std::u32string_view::npos || heights.contains(*letter)) continue;
    double top = std::numeric_limits<double>::infinity();
    double foot = -top;
    const auto take = [&](const std::vector<Pt>& line) {
      for (const Pt& p : line) {
        top = std::fmin(top, p.y);
        foot = std::fmax(foot, p.y);
      }
    };
    for (const LetterPath& path : letter_paths(doc, styles, layer, s, baseline)) {
      if (path.kind == PathKind::Stroke) {
        for (const auto& line : path.subpaths) take(line);
      } else if (path.kind == PathKind::Satin && path.subpaths.size() >= 2) {
        const auto [left, right] = rails_and_rungs(path.subpaths);
        take(path.subpaths[left]);
        take(path.subpaths[right]);
      }
    }
    if (foot - top > 0 && std::isfinite(foot - top)) heights[*letter] = foot - top;
  }
  if (heights.empty()) return std::nullopt;
  std::vector<double> sorted;
  for (const auto& [letter, height] : heights) sorted.push_back(height);
  std::ranges::sort(sorted);
  const std::size_t n = sorted.size();
  return n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

// One character as Ink/Stitch writes a glyph's name or an SVG font's "unicode": exactly
// one valid UTF-8 scalar.
std::optional<char32_t> single_char(std::string_view text) {
  if (text.empty() || !zorl::core::utf8::valid(text)) return std::nullopt;
  std::size_t pos = 0;
  const char32_t ch = zorl::core::utf8::next(text, pos);
  if (pos != text.size()) return std::nullopt;
  return ch;
}

// The characters an hkern side names: "u" lists characters (or U+hex code points) and
// "g" glyph names, both comma-separated.
std::vector<char32_t> kerning_side(const svg::XmlElement& e, const char* u, const char* g,
                                   const std::map<std::string, char32_t, std::less<>>& glyph_names) {
  std::vector<char32_t> out;
  const auto each = [](std::string_view list, auto&& take) {
    while (true) {
      const auto cut = list.find(',');
      take(trim(list.substr(0, cut)));
      if (cut == std::string_view::npos) break;
      list.remove_prefix(cut + 1);
    }
  };
  if (const std::string* chars = e.attribute(u)) {
    // A lone comma is the comma itself, not a list of two empty names.
    if (*chars == ",") {
      out.push_back(U',');
    } else {
      each(*chars, [&](std::string_view item) {
        if (const auto ch = single_char(item)) {
          out.push_back(*ch);
        } else if (item.size() > 2 && (item.starts_with("U+") || item.starts_with("u+"))) {
          char32_t value = 0;
          bool ok = item.size() <= 8;
          for (const char c : item.substr(2)) {
            const int d = (c >= '0' && c <= '9') ? c - '0'
                          : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                          : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                   : -1;
            if (d < 0) ok = false;
            value = value * 16 + static_cast<char32_t>(std::max(d, 0));
          }
          if (ok && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF)) out.push_back(value);
        }
      });
    }
  }
  if (const std::string* names = e.attribute(g)) {
    each(*names, [&](std::string_view item) {
      if (const auto it = glyph_names.find(item); it != glyph_names.end()) out.push_back(it->second);
    });
  }
  return out;
}

// A cap on the pairs one side list may multiply into, far beyond any real font's.
constexpr std::size_t max_kerning_pairs = 1'000'000;

// The pairs in drawing units, positive drawing the letters together: font.json's
// "kerning_pairs" ("A V": k) or, when it has none, the drawing's SVG font hkern elements.
std::map<std::pair<char32_t, char32_t>, double> kerning_pairs(const zorl::core::json::Value& meta,
                                                              const svg::XmlDocument& doc) {
  std::map<std::pair<char32_t, char32_t>, double> out;
  if (meta.is_object()) {
    const auto it = meta.find("kerning_pairs");
    if (it != meta.end() && it->is_object()) {
      for (const auto& [key, value] : it->items()) {
        if (!value.is_number()) continue;
        const std::string_view text = key;
        const auto space = text.find(' ');
        if (space == std::string_view::npos || space == 0) continue;
        const auto left = single_char(text.substr(0, space));
        const auto right = single_char(text.substr(space + 1));
        if (left && right) out[{*left, *right}] = value.get<double>();
      }
      return out;
    }
  }
  std::map<std::string, char32_t, std::less<>> glyph_names;
  for (const auto& e : doc.elements) {
    if (e.name != "glyph") continue;
    const std::string* name = e.attribute("glyph-name");
    const std::string* unicode = e.attribute("unicode");
    if (name == nullptr || unicode == nullptr) continue;
    if (const auto ch = single_char(*unicode)) glyph_names.emplace(*name, *ch);
  }
  for (const auto& e : doc.elements) {
    if (e.name != "hkern") continue;
    const std::string* k = e.attribute("k");
    const auto amount = k ? svg::parse_number(trim(*k)) : std::nullopt;
    if (!amount || !std::isfinite(*amount)) continue;
    const auto lefts = kerning_side(e, "u1", "g1", glyph_names);
    const auto rights = kerning_side(e, "u2", "g2", glyph_names);
    if (lefts.size() * rights.size() > max_kerning_pairs) continue;
    for (const char32_t l : lefts)
      for (const char32_t r : rights) out[{l, r}] = *amount;
    if (out.size() > max_kerning_pairs) break;
  }
  return out;
}

// The letters' own advances in drawing units: font.json's "horiz_adv_x" ("A": 120)
// or, when it has none, the horiz-adv-x of the drawing's SVG font glyphs; and the
// advance of the letters without one of their own ("horiz_adv_x_default", else the SVG
// font's), none when neither gives a positive one.
struct Advances {
  std::map<char32_t, double> own;
  std::optional<double> fallback;

  std::optional<double> of(char32_t ch) const {
    if (const auto it = own.find(ch); it != own.end()) return it->second;
    return fallback;
  }
};

Advances advances(const zorl::core::json::Value& meta, const svg::XmlDocument& doc) {
  Advances out;
  const auto usable = [](double v) { return std::isfinite(v) && v >= 0; };
  bool listed = false;
  if (meta.is_object()) {
    if (const auto it = meta.find("horiz_adv_x"); it != meta.end() && it->is_object()) {
      listed = true;
      for (const auto& [key, value] : it->items()) {
        const auto ch = single_char(key);
        if (ch && value.is_number() && usable(value.get<double>())) out.own[*ch] = value.get<double>();
      }
    }
    if (const auto it = meta.find("horiz_adv_x_default"); it != meta.end() && it->is_number()) {
      const double v = it->get<double>();
      if (usable(v) && v > 0) out.fallback = v;
    }
  }
  for (const auto& e : doc.elements) {
    const std::string* adv = e.attribute("horiz-adv-x");
    if (adv == nullptr || (e.name != "glyph" && e.name != "font")) continue;
    const auto v = svg::parse_number(trim(*adv));
    if (!v || !usable(*v)) continue;
    if (e.name == "font") {
      if (!out.fallback && *v > 0) out.fallback = *v;
    } else if (!listed) {
      if (const std::string* unicode = e.attribute("unicode"))
        if (const auto ch = single_char(*unicode)) out.own.emplace(*ch, *v);
    }
  }
  return out;
}

}  // namespace

std::optional<double> param(const svg::XmlElement& element, std::string_view attr) {
  const std::string* text = ink(element, attr);
  if (text == nullptr) return std::nullopt;
  double sum = 0;
  std::size_t n = 0;
  std::string_view rest = *text;
  while (!rest.empty()) {
    const auto cut = rest.find_first_of(" \t\r\n\f\v");
    const std::string_view piece = rest.substr(0, cut);
    if (!piece.empty())
      if (const auto v = svg::parse_number(piece)) {
        sum += *v;
        ++n;
      }
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
  }
  if (n == 0) return std::nullopt;
  return sum / static_cast<double>(n);
}

std::pair<std::size_t, std::size_t> rails_and_rungs(std::span<const std::vector<Pt>> subpaths) {
  const std::size_t n = subpaths.size();
  if (n < 2) return {0, 0};
  if (n == 2) return {0, 1};
  std::vector<Box> boxes;
  boxes.reserve(n);
  for (const auto& line : subpaths) boxes.push_back(box_of(line));
  std::vector<std::size_t> crossed(n, 0);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j)
      if (boxes[i].meets(boxes[j]) && crosses(subpaths[i], subpaths[j])) ++crossed[i], ++crossed[j];
  std::vector<std::size_t> rails;
  for (std::size_t i = 0; i < n; ++i)
    if (crossed[i] != 2) rails.push_back(i);
  if (rails.size() == 2) return {rails[0], rails[1]};
  // The two longest; a stable order keeps the earlier of equal lengths first.
  std::vector<std::size_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = i;
  std::ranges::stable_sort(order, [&](std::size_t a, std::size_t b) {
    return open_length(subpaths[a]) > open_length(subpaths[b]);
  });
  return std::minmax(order[0], order[1]);
}

std::vector<std::vector<Pt>> flatten_path(std::string_view d) {
  const svg::PathData data = svg::parse_path(d, max_path_segments);
  std::vector<std::vector<Pt>> out;
  std::vector<Pt> current;
  Pt at;
  const auto finish = [&] {
    if (current.size() >= 2) out.push_back(std::move(current));
    current.clear();
  };
  const auto steps = [](double polygon) {
    const double n = std::ceil(4 * polygon);
    return static_cast<int>(std::isnan(n) ? 2.0 : std::clamp(n, 2.0, 64.0));
  };
  for (const svg::Segment& s : data.segments) {
    const Pt p{s.p.x, s.p.y}, c1{s.c1.x, s.c1.y}, c2{s.c2.x, s.c2.y};
    switch (s.kind) {
      case svg::SegmentKind::Move:
        finish();
        current.push_back(p);
        at = p;
        break;
      case svg::SegmentKind::Line:
        current.push_back(p);
        at = p;
        break;
      case svg::SegmentKind::Cubic: {
        const int n = steps(Pt::dist(at, c1) + Pt::dist(c1, c2) + Pt::dist(c2, p));
        for (int i = 1; i <= n; ++i) {
          const double t = i == n ? 1.0 : static_cast<double>(i) / n, u = 1 - t;
          current.push_back(i == n ? p
                                   : Pt{u * u * u * at.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * p.x,
                                        u * u * u * at.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * p.y});
        }
        at = p;
        break;
      }
      case svg::SegmentKind::Quad: {
        const int n = steps(Pt::dist(at, c1) + Pt::dist(c1, p));
        for (int i = 1; i <= n; ++i) {
          const double t = static_cast<double>(i) / n, u = 1 - t;
          current.push_back(i == n ? p
                                   : Pt{u * u * at.x + 2 * u * t * c1.x + t * t * p.x,
                                        u * u * at.y + 2 * u * t * c1.y + t * t * p.y});
        }
        at = p;
        break;
      }
      case svg::SegmentKind::Close:
        if (!current.empty()) {
          at = current.front();
          if (Pt::dist(current.back(), at) > 1e-9) current.push_back(at);
          finish();
        }
        current.clear();
        break;
    }
  }
  finish();
  return out;
}

double drawing_scale(const svg::XmlElement& root) {
  const auto box = view_box(root);
  if (!box || !(box->width > 0)) return px_mm;
  const auto width = length_mm(root.attribute("width"));
  if (!width) return px_mm;
  return *width / box->width;
}

Result<ImportSummary> import_inkstitch(const fs::path& in, const fs::path& out) {
  namespace json = zorl::core::json;
  auto meta_text = zorl::product::read_whole_file(in / "font.json", lettering::max_font_file_bytes);
  if (!meta_text) return fail_with(fmt::format("font.json: {}", meta_text.error().error.message));
  auto meta = json::parse(*meta_text, json::Duplicates::KeepLast);
  if (!meta) return fail_with(fmt::format("font.json: {}", meta.error().message));
  const auto text_key = [&](const char* key) -> std::optional<std::string> {
    if (!meta->is_object()) return std::nullopt;
    const auto it = meta->find(key);
    if (it == meta->end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  const auto number_key = [&](const char* key) -> std::optional<double> {
    if (!meta->is_object()) return std::nullopt;
    const auto it = meta->find(key);
    if (it == meta->end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
  };

  fs::path drawing = in / "ltr.svg";
  std::error_code ec;
  if (!fs::exists(drawing, ec)) {
    drawing = in / fs::path(u8"\u2192.svg");
    if (!fs::exists(drawing, ec)) return fail_with("no ltr.svg (or \u2192.svg) in the folder");
  }
  svg::XmlLimits limits;
  limits.allow_doctype = false;
  limits.max_elements = max_drawing_elements;
  auto drawing_text = zorl::product::read_whole_file(drawing, limits.max_bytes);
  if (!drawing_text) return std::unexpected(drawing_text.error().error);
  auto doc = svg::read_xml(*drawing_text, limits);
  if (!doc) return fail_with(fmt::format("{}: {}", drawing.string(), doc.error().message));
  std::string().swap(*drawing_text);
  // A running stitch is a stroked path, and its stroke is often set on the letter's
  // layer rather than on the path: the style in force counts, as SVG inherits it.
  const auto styles = svg::element_styles(*doc, svg::SvgLimits{.xml = limits});
  if (!styles) return fail_with(fmt::format("{}: {}", drawing.string(), styles.error().message));

  const double s = drawing_scale(doc->root());
  const double bottom = page_bottom(doc->root(), view_box(doc->root()));
  // Ink/Stitch reads a missing baseline as the foot of the page, where guides count from.
  const double baseline = guide_y(*doc, "baseline", bottom).value_or(bottom);
  const auto caps = guide_y(*doc, "caps", bottom);
  const double guide_c = caps ? (baseline - *caps) * s : 0.0;
  // A caps guide is often left where an older version of the letters had it: the
  // capitals as drawn decide when the guide is off them by more than a tenth.
  const auto capitals = measure_capitals(*doc, *styles, s, baseline);
  const bool guide_fits = caps && guide_c > 0.5 && (!capitals || std::abs(guide_c - *capitals) <= 0.1 * *capitals);
  const CapHeightFrom from = guide_fits || !capitals || !(*capitals > 0.5) ? CapHeightFrom::CapsGuide
                                                                          : CapHeightFrom::Capitals;
  const double c = from == CapHeightFrom::Capitals ? *capitals : guide_c;
  if (!(c > 0.5)) return fail_with("the font has no caps guide");
  const Advances own_advances = advances(*meta, *doc);

  MadeFolder folder(out);
  if (auto made = folder.create(); !made) return std::unexpected(made.error());

  lettering::FontCache fonts;
  ImportSummary summary;
  std::map<std::string, double> baselines;
  // One flush to disk for the whole folder; the letters finished so far go in place
  // however the run ends.
  zorl::product::AtomicBatch batch;
  const auto stop = [&batch](Error e) -> Result<ImportSummary> {
    (void)batch.commit();
    return std::unexpected(std::move(e));
  };
  std::map<std::string, double> letter_advances;
  std::set<char32_t> made;
  const auto& elements = doc->elements;
  for (const auto& e : elements)
    if (other_glyph_layer(e)) ++summary.layers_left_out;
  // Each letter once, from the last glyph layer that draws it (whose files would replace
  // those of the layers before), or from the one before when that gives no letter; the
  // left-out paths of every glyph layer count.
  for (std::size_t layer = elements.size(); layer-- > 0;) {
    const auto letter = glyph_letter(elements[layer]);
    if (!letter) continue;
    if (made.contains(*letter)) {
      for (std::size_t i = layer + 1; i < elements[layer].end; ++i)
        if (elements[i].name == "path" && kind_of(elements[i], (*styles)[i].stroke.has_value()) == PathKind::Other) ++summary.left_out;
      continue;
    }
    design::Design design = design::Design::make_default();
    design.sewing = design::params::Sewing{.trim_len = 3.0, .max_move = 12.0, .ties = false,
                                           .hidden_travel = false, .sew_gap = 2.0, .return_to_start = false};
    std::vector<lettering::GlyphPiece> candidates;
    for (LetterPath& letter_path : letter_paths(*doc, *styles, layer, s, baseline)) {
      const svg::XmlElement& path = elements[letter_path.element];
      auto& subpaths = letter_path.subpaths;
      const PathKind kind = letter_path.kind;
      if (kind == PathKind::Satin) {
        if (subpaths.size() < 2) continue;
        const auto [first, second] = rails_and_rungs(subpaths);
        lettering::PieceShape::Satin satin;
        satin.left = subpaths[first];
        satin.right = subpaths[second];
        for (std::size_t k = 0; k < subpaths.size(); ++k)
          if (k != first && k != second) satin.rungs.push_back(std::move(subpaths[k]));
        const std::string* reverse = ink(path, "reverse_rails");
        if (reverse != nullptr && (*reverse == "first" || *reverse == "both")) std::ranges::reverse(satin.left);
        if (reverse != nullptr && (*reverse == "second" || *reverse == "both")) std::ranges::reverse(satin.right);
        candidates.push_back({lettering::PieceShape{std::move(satin)}, Style::Satin, satin_params(path)});
      } else if (kind == PathKind::Stroke) {
        const Params params = run_params(path);
        for (auto& line : subpaths)
          candidates.push_back({lettering::PieceShape{lettering::PieceShape::Run{std::move(line)}}, Style::Run, params});
      } else {
        ++summary.left_out;
      }
    }

    std::vector<lettering::GlyphPiece> pieces;
    if (!stitch_pieces(candidates, design, pieces)) {
      ++summary.too_large;
      continue;
    }
    if (design.objects.empty()) continue;
    const Pattern pattern = stitch::plan_design(design, fonts);
    // Generation refuses a piece larger than any machine sews, and caps each object too.
    if (std::ranges::any_of(design.objects, [](const design::EmbObject& o) { return o.cached_too_large; })) {
      ++summary.too_large;
      continue;
    }
    if (std::ranges::none_of(pattern.stitches, [](const auto& st) { return st.cmd == Cmd::Stitch; })) continue;

    const std::string stem = lettering::letter_stem(*letter);
    auto bytes = formats::write(formats::Format::Dst, pattern, stem, formats::WriteOptions{});
    if (!bytes) return stop(bytes.error());
    if (auto written = batch.write(out / fmt::format("{}.dst", stem),
                                   {reinterpret_cast<const char*>(bytes->data()), bytes->size()});
        !written)
      return stop(written.error());
    if (auto written = batch.write(out / fmt::format("{}.json", stem), vector_letter(pieces)); !written)
      return stop(written.error());

    std::optional<std::int32_t> lowest;
    for (const auto& st : pattern.stitches)
      if (st.cmd == Cmd::Stitch || st.cmd == Cmd::Jump) lowest = std::max(lowest.value_or(st.y), st.y);
    const double b = lowest.value_or(0) / 10.0;
    if (std::abs(b) > 0.05) baselines[stem] = round_to(b, 100);
    if (const auto advance = own_advances.of(*letter)) letter_advances[stem] = round_to(*advance * s, 1000);
    ++summary.letters;
    made.insert(*letter);
  }
  if (summary.letters == 0) return fail_with("no letters could be stitched from that font");

  std::string license_text;
  if (auto read = zorl::product::read_whole_file(in / "LICENSE", max_license_bytes)) license_text = std::move(*read);

  lettering::FontMeta font;
  font.name = text_key("name").value_or("Ink/Stitch font");
  font.cap_height_mm = round_to(c, 100);
  font.letter_spacing_mm = round_to(0.1 * c, 100);
  if (const auto space = number_key("horiz_adv_x_space")) font.space_mm = round_to(*space * s, 100);
  if (const auto low = number_key("min_scale")) font.min_height_mm = round_to(*low * c, 10);
  if (const auto high = number_key("max_scale")) font.max_height_mm = round_to(*high * c, 10);
  std::string license = fmt::format("{}. {} Hand-digitized for Ink/Stitch; letters stitched to DST by Tavelo. See LICENSE.",
                                    text_key("font_license").value_or(""), license_summary(license_text));
  while (license.starts_with(". ")) license.erase(0, 2);
  font.license = std::move(license);
  font.generated_by = "Tavelo import-inkstitch-font";
  font.baselines = std::move(baselines);
  font.advances = std::move(letter_advances);
  for (const auto& [pair, k] : kerning_pairs(*meta, *doc)) {
    const double mm = round_to(-k * s, 1000);
    if (mm == 0 || !std::isfinite(mm) || !made.contains(pair.first) || !made.contains(pair.second)) continue;
    font.kerning[fmt::format("{} {}", lettering::letter_stem(pair.first), lettering::letter_stem(pair.second))] = mm;
  }
  if (auto written = batch.write(out / "font.json", lettering::write_font_meta(font)); !written)
    return stop(written.error());
  if (!license_text.empty())
    if (auto written = batch.write(out / "LICENSE", license_text); !written) return stop(written.error());
  if (auto committed = batch.commit(); !committed) return std::unexpected(committed.error());
  summary.name = std::move(font.name);
  summary.cap_height_mm = font.cap_height_mm;
  summary.cap_height_from = from;
  return summary;
}

}  // namespace tavelo::fontgen
