/*
 * Lays text out with an outline font read through FreeType. Each character is looked up as a
 * glyph, kerned against the glyph before it, and its contours are collected twice: as flattened
 * rings and as editable nodes with handles. Both forms are scaled from font units to millimetres,
 * flipped to Y down and handed to the line model, which sets the position. A font that cannot be
 * opened fails the whole call, while a single glyph without a usable outline only moves the pen.
 */
#include "lettering/outline.hpp"

#include <cmath>
#include <limits>
#include <memory>
#include <utility>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include "lettering/kerning.hpp"

namespace tavelo::lettering {

using design::paths::Node;
using design::paths::NodeKind;
using geom::Pt;

namespace {

Pt widen(float x, float y) { return {static_cast<double>(x), static_cast<double>(y)}; }

// This form gives b exactly at t = 1, so a curve ends on its end point.
Pt lerp(Pt a, Pt b, double t) { return a * (1.0 - t) + b * t; }

// The handle is an offset from its node; a control point lying on the node gives none.
std::optional<Pt> handle(Pt control, Pt at, double factor) {
  if (control == at) return std::nullopt;
  return (control - at) * factor;
}

}  // namespace

// Decomposing an outline reports no end of a contour, so the start of the next one closes it.
void Flatten::move_to(float x, float y) {
  finish();
  current = widen(x, y);
  points.push_back(current);
  nodes.push_back(Node::corner(current));
}

void Flatten::line_to(float x, float y) {
  current = widen(x, y);
  points.push_back(current);
  nodes.push_back(Node::corner(current));
}

// Adds eight points at t = 0.125 to 1; the start point is already there from the step before.
void Flatten::quad_to(float x1, float y1, float x, float y) {
  const Pt p0 = current;
  const Pt c = widen(x1, y1);
  const Pt p1 = widen(x, y);
  for (int j = 1; j <= 8; ++j) {
    const double t = j * 0.125;
    points.push_back(lerp(lerp(p0, c, t), lerp(c, p1, t), t));
  }
  // A quadratic curve equals a cubic whose handles reach two thirds of the way to the control
  // point. From (0, 0) by (30, 60) to (60, 0), the handles are (20, 40) and (-20, 40).
  if (!nodes.empty()) nodes.back().h_out = handle(c, p0, 2.0 / 3.0);
  nodes.push_back(Node{p1, NodeKind::Corner, handle(c, p1, 2.0 / 3.0), std::nullopt});
  current = p1;
}

void Flatten::curve_to(float x1, float y1, float x2, float y2, float x, float y) {
  const design::paths::Cubic cubic{current, widen(x1, y1), widen(x2, y2), widen(x, y)};
  for (int j = 1; j <= 8; ++j) points.push_back(design::paths::bezier_point(cubic, j / 8.0));
  // The last node is the curve's start, so its outgoing handle is set only now that the curve is
  // known.
  if (!nodes.empty()) nodes.back().h_out = handle(cubic[1], cubic[0], 1.0);
  nodes.push_back(Node{cubic[3], NodeKind::Corner, handle(cubic[2], cubic[3], 1.0), std::nullopt});
  current = cubic[3];
}

void Flatten::finish() {
  // A lone point or a single line encloses nothing and is dropped.
  if (points.size() < 3) {
    points.clear();
    nodes.clear();
    return;
  }
  if (points.front() == points.back()) points.pop_back();
  rings.push_back(std::move(points));
  // A contour that returns to its start ends in a second node there. Its incoming handle belongs
  // to the first node and is moved over before the copy goes; the smoothness test below needs both
  // handles on one node.
  if (nodes.size() >= 2 && nodes.front().p == nodes.back().p) {
    nodes.front().h_in = nodes.back().h_in;
    nodes.pop_back();
  }
  for (Node& n : nodes) {
    if (!n.h_in || !n.h_out) continue;
    const double li = n.h_in->len();
    const double lo = n.h_out->len();
    if (!(li > 1e-9 && lo > 1e-9)) continue;
    // Unit handles pointing almost exactly opposite ways, within about 2.6 degrees, make the node
    // smooth. (-20, 0) and (30, 1) give -0.9994, which passes.
    if (geom::dot(*n.h_in / li, *n.h_out / lo) < -0.999) n.kind = NodeKind::Smooth;
  }
  node_rings.push_back(std::move(nodes));
  points.clear();
  nodes.clear();
}

namespace {

struct Library {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  // The face goes first: closing the library frees its faces too, so the other order would free
  // this one twice. Null members let every early return pass through here.
  ~Library() {
    if (face != nullptr) FT_Done_Face(face);
    if (lib != nullptr) FT_Done_FreeType(lib);
  }
};

float coord(FT_Pos v) { return static_cast<float>(v); }

Flatten& sink(void* user) { return *static_cast<Flatten*>(user); }

// Returning 0 tells FreeType to go on with the outline; the other callbacks do the same.
int on_move(const FT_Vector* to, void* user) {
  sink(user).move_to(coord(to->x), coord(to->y));
  return 0;
}
int on_line(const FT_Vector* to, void* user) {
  sink(user).line_to(coord(to->x), coord(to->y));
  return 0;
}
int on_conic(const FT_Vector* c, const FT_Vector* to, void* user) {
  sink(user).quad_to(coord(c->x), coord(c->y), coord(to->x), coord(to->y));
  return 0;
}
int on_cubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  sink(user).curve_to(coord(c1->x), coord(c1->y), coord(c2->x), coord(c2->y), coord(to->x), coord(to->y));
  return 0;
}

// The two zeros are shift and delta, so coordinates arrive unchanged in font units.
const FT_Outline_Funcs outline_funcs{on_move, on_line, on_conic, on_cubic, 0, 0};

bool is_unicode_map(FT_CharMap map) {
  if (map->platform_id == 0) return true;
  if (map->platform_id != 3) return false;
  if (map->encoding_id == 1) return true;
  if (map->encoding_id != 10) return false;
  const FT_Long format = FT_Get_CMap_Format(map);
  return format == 12 || format == 13;
}

// The glyph of a character from the first Unicode map, in the font's order, that maps it.
FT_UInt glyph_of(FT_Face face, char32_t ch) {
  for (FT_Int i = 0; i < face->num_charmaps; ++i) {
    FT_CharMap map = face->charmaps[i];
    if (!is_unicode_map(map)) continue;
    // Selecting can fail, as it does for a map of variation sequences (format 14); the search then
    // goes on. The face is left on the last map selected, which is harmless here because each
    // lookup selects its own.
    if (FT_Set_Charmap(face, map) != 0) continue;
    if (const FT_UInt g = FT_Get_Char_Index(face, static_cast<FT_ULong>(ch)); g != 0) return g;
  }
  return 0;
}

std::vector<std::uint8_t> sfnt_table(FT_Face face, FT_ULong tag) {
  FT_ULong length = 0;
  // The first call passes no buffer and only asks for the length; a missing table comes back as an
  // empty vector.
  if (FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) != 0 || length == 0) return {};
  std::vector<std::uint8_t> out(length);
  if (FT_Load_Sfnt_Table(face, tag, 0, out.data(), &length) != 0) return {};
  return out;
}

// The glyph's outline in font units, or nothing placed when the parser cannot give one.
Flatten outline_of(FT_Face face, FT_UInt glyph) {
  Flatten f;
  if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) != 0) return f;
  if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return f;
  // A fresh value is returned so that contours gathered before the failure are not taken for the
  // whole glyph.
  if (FT_Outline_Decompose(&face->glyph->outline, &outline_funcs, &f) != 0) return Flatten{};
  // The last contour has no following start to close it.
  f.finish();
  return f;
}

// The capitals' height in font units, which the lettering's height is: the OS/2 table's
// when it gives one (version 2 on), else the top of H. Fonts with an older OS/2 table
// (DejaVu's among them) reach well above their capitals with the ascender, so that
// fallback comes last: it would sew 12 mm capitals at under 10 mm.
double cap_units(FT_Face face) {
  // FreeType marks an absent OS/2 table with version 0xFFFF, which would otherwise pass the test
  // for version 2 and later.
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 != nullptr && os2->version != 0xFFFF && os2->version >= 2 && os2->sCapHeight > 0) return os2->sCapHeight;
  const FT_UInt h = glyph_of(face, U'H');
  if (h != 0 && FT_Load_Glyph(face, h, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) == 0 &&
      face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
    FT_BBox box{};
    FT_Outline_Get_CBox(&face->glyph->outline, &box);
    if (box.yMax > 0) return static_cast<double>(box.yMax);
  }
  return face->ascender;
}

thread_local std::size_t table_reads = 0;

// The tables are read on the first kerned pair, so a layout without kerning never does.
struct Kerning {
  // `pairs` holds views into the two vectors, so they are filled before it is made and must not
  // change afterwards. Its presence also marks the tables as read, even when the font has neither.
  FT_Face face;
  std::vector<std::uint8_t> gpos;
  std::vector<std::uint8_t> kern;
  std::optional<PairKerning> pairs;

  std::int32_t pair(FT_UInt left, FT_UInt right) {
    if (!pairs) {
      ++table_reads;
      gpos = sfnt_table(face, TTAG_GPOS);
      kern = sfnt_table(face, TTAG_kern);
      pairs.emplace(gpos, kern);
    }
    return pairs->pair(left, right);
  }
};

}  // namespace

// Counts for the calling thread alone; one layout adds at most 1.
std::size_t kerning_table_reads() { return table_reads; }

// FreeType reads from the caller's bytes without copying them, so they must stay in place until
// the face is closed on return.
Result<std::vector<Placed>> place_outline(std::span<const std::uint8_t> font, const design::Lettering& lettering) {
  if (font.empty()) return fail_with(empty_font_message);
  // FT_Long has 32 bits on some platforms, where the cast below would turn a larger size into a
  // wrong one.
  if (font.size() > static_cast<std::size_t>(std::numeric_limits<FT_Long>::max())) return fail_with(bad_font_message);
  Library ft;
  if (FT_Init_FreeType(&ft.lib) != 0) return fail_with("The font reader could not start.");
  if (FT_New_Memory_Face(ft.lib, font.data(), static_cast<FT_Long>(font.size()), 0, &ft.face) != 0) {
    return fail_with(bad_font_message);
  }
  FT_Face face = ft.face;

  // Capitals of 1400 units at height 14 give 0.01 mm per unit; a capital height below 1 counts as
  // 1.
  const double s = lettering.height / std::fmax(cap_units(face), 1.0);

  LineModel lines(lettering, lettering.letter_spacing);
  Kerning kerning{face, {}, {}, std::nullopt};
  FT_UInt previous = 0;  // the line's last glyph found; 0 is never a found glyph
  for (const auto& [index, ch] : text_chars(lettering.text)) {
    if (ch == U'\n') {
      lines.newline();
      previous = 0;
      continue;
    }
    lines.kern(index);
    const FT_UInt glyph = glyph_of(face, ch);
    if (glyph == 0) {
      lines.skip(lettering.height * 0.5);
      continue;
    }
    // Moves the pen before the letter is placed, so the right-hand letter shifts: -80 units at
    // scale 0.01 bring it 0.8 mm closer.
    if (lettering.kerning && previous != 0) lines.skip(kerning.pair(previous, glyph) * s);
    // With FT_LOAD_NO_SCALE the advance is in whole font units, not 16.16 fixed point.
    FT_Fixed advance = 0;
    if (FT_Get_Advance(face, glyph, FT_LOAD_NO_SCALE, &advance) != 0) advance = 0;
    const double a = static_cast<double>(advance) * s;
    // Set before the outline is looked at, so a space glyph takes part in kerning on both sides.
    previous = glyph;

    Flatten f = outline_of(face, glyph);
    if (f.rings.empty()) {
      // A glyph without contours, such as a space, moves the pen as a letter would but leaves no
      // entry.
      lines.skip(lettering.letter_spacing + a);
      continue;
    }
    // Fonts have Y up. At scale 0.01 with advance 6, the point (100, 700) becomes (-2, -7).
    const auto place = [&](Pt p) { return Pt{p.x * s - a / 2, -p.y * s}; };
    // Handles are offsets, so they are scaled and flipped but not shifted by half the advance.
    const auto scale = [&](const std::optional<Pt>& h) -> std::optional<Pt> {
      if (!h) return std::nullopt;
      return Pt{h->x * s, -h->y * s};
    };
    Placed letter;
    letter.index = index;
    letter.ch = ch;
    letter.outline = std::move(f.rings);
    for (auto& ring : letter.outline) {
      for (Pt& p : ring) p = place(p);
    }
    auto& nodes = letter.nodes.emplace(std::move(f.node_rings));
    for (auto& ring : nodes) {
      for (Node& n : ring) n = Node{place(n.p), n.kind, scale(n.h_in), scale(n.h_out)};
    }
    lines.place(std::move(letter), a);
  }
  return lines.done();
}

}  // namespace tavelo::lettering
