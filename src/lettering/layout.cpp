/*
 * Sets text out as letters on lines, then maps those letters into design coordinates. Characters
 * are decoded first and carry an index, by which both stages look up a letter's own adjustment.
 * The line model moves a pen along and holds a line's letters back until the line ends, because
 * alignment needs the full width. Finishing takes the aligned letters and applies adjustment,
 * baseline, rotation and origin, in that order.
 */
#include "lettering/layout.hpp"

#include <cmath>
#include <numbers>
#include <string>

#include "zorl/core/utf8.hpp"

namespace tavelo::lettering {

using design::paths::Node;
using geom::Pt;

// The loop has no step of its own: decoding a character moves `pos` past it. Indices count
// characters, not bytes.
std::vector<std::pair<std::uint64_t, char32_t>> text_chars(std::string_view text) {
  const std::string decoded = zorl::core::utf8::lossy(text);
  std::vector<std::pair<std::uint64_t, char32_t>> out;
  std::uint64_t index = 0;
  for (std::size_t pos = 0; pos < decoded.size();) out.emplace_back(index++, zorl::core::utf8::next(decoded, pos));
  return out;
}

LineModel::LineModel(const design::Lettering& lettering, double gap)
    : lettering_(lettering),
      gap_(gap),
      trailing_gap_(gap),
      advance_(lettering.height * std::fmax(lettering.line_spacing, 0.5)) {}

// The kern stays in the pen, so the rest of the line moves along and the line's width changes with
// it.
void LineModel::kern(std::uint64_t index) {
  if (const design::GlyphAdjust* j = design::adjust_for(lettering_.glyphs, index)) pen_ += j->kern;
}

// The line is closed before the pen returns to 0, since its width is read from the pen.
void LineModel::newline() {
  end_line();
  pen_ = 0;
  offset_ += advance_;
}

// The anchor is the middle of the advance: with the pen at 10, advance 6 and gap 1, `x` becomes 13
// and the pen 17.
void LineModel::place(Placed letter, double advance, double gap) {
  letter.x = pen_ + advance / 2;
  letter.y = offset_;
  line_.push_back(std::move(letter));
  pen_ += gap + advance;
  trailing_gap_ = gap;
}

// Letters of advance 6 and 4 with gap 1 stand at 3 and 9 and leave the pen at 12, so the width is
// 11. Centring moves them to -2.5 and 3.5, right alignment to -8 and -2.
void LineModel::end_line() {
  // The pen stands one gap past the last letter, which is no part of the line's width.
  const double width = std::fmax(pen_ - trailing_gap_, 0.0);
  // Without this reset, a following line that has no letters would subtract the gap of this line's
  // last letter.
  trailing_gap_ = gap_;
  double shift = 0;
  if (lettering_.align == design::Align::Center) shift = -width / 2;
  if (lettering_.align == design::Align::Right) shift = -width;
  for (Placed& p : line_) {
    p.x += shift;
    finished_.push_back(std::move(p));
  }
  line_.clear();
}

std::vector<Placed> LineModel::done() {
  end_line();
  return std::move(finished_);
}

namespace {

// One ring of four corners round the points; nothing when there are none.
geom::Rings bounding_rect(std::span<const Pt> pts) {
  if (pts.empty()) return {};
  double x0 = pts.front().x;
  double x1 = x0;
  double y0 = pts.front().y;
  double y1 = y0;
  for (const Pt& p : pts) {
    x0 = std::fmin(x0, p.x);
    x1 = std::fmax(x1, p.x);
    y0 = std::fmin(y0, p.y);
    y1 = std::fmax(y1, p.y);
  }
  return {{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}};
}

}  // namespace

std::vector<Placed> place_stitched(const StitchFont& font, const design::Lettering& lettering) {
  const double s = lettering.height / std::fmax(font.design_height, 0.5);
  // Only the font's share of the gap is scaled: 2 at scale 0.5 plus a lettering spacing of 0.3
  // gives 1.3.
  const double gap = font.letter_spacing_mm * std::fmax(s, 0.01) + lettering.letter_spacing;
  LineModel lines(lettering, gap);
  // Where a letter with its own advance stands: its advance, how far right of the pen its
  // left edge lies, and the gap after it; a letter without one starts at the pen and
  // takes the font's gap.
  struct Spot {
    double advance;
    double left;
    double gap;
  };
  const auto spot = [&](double width, const std::optional<double>& own, double bearing) {
    if (!own) return Spot{width * s, 0.0, gap};
    return Spot{*own * s, bearing * s, lettering.letter_spacing};
  };
  char32_t previous = 0;  // the line's last letter placed; none after a character without one
  bool after_letter = false;
  for (const auto& [index, ch] : text_chars(lettering.text)) {
    if (ch == U'\n') {
      lines.newline();
      after_letter = false;
      continue;
    }
    lines.kern(index);
    const bool has_letter = font.vector.contains(ch) || font.stitched.contains(ch);
    // Stands before the two updates below, while `previous` is still the left neighbour. A newline
    // or a character without a letter in between breaks the pair.
    if (has_letter && after_letter && lettering.kerning) lines.skip(font.kern(previous, ch) * s);
    after_letter = has_letter;
    previous = ch;
    Placed letter;
    letter.index = index;
    letter.ch = ch;
    if (const auto v = font.vector.find(ch); v != font.vector.end()) {
      const Spot at = spot(v->second.advance, v->second.own_advance, v->second.bearing);
      const double a = at.advance;
      // Measures from the middle of the advance, which `place` adds back. At scale 0.5 with
      // advance 10 and no bearing, x = 4 becomes -3.
      const auto to_frame = [&](Pt p) { return Pt{p.x * s + at.left - a / 2, p.y * s}; };
      auto& pieces = letter.pieces.emplace();
      pieces.reserve(v->second.pieces.size());
      for (const GlyphPiece& piece : v->second.pieces) pieces.push_back(piece.map(to_frame));
      for (const GlyphPiece& piece : pieces) {
        for (auto& ring : piece.outline()) letter.outline.push_back(std::move(ring));
      }
      // Pieces that give no ring are represented by the box round their points, taken after the
      // mapping and so already in the letter's frame.
      if (letter.outline.empty()) {
        std::vector<Pt> all;
        for (const GlyphPiece& piece : pieces) {
          const auto pts = piece.points();
          all.insert(all.end(), pts.begin(), pts.end());
        }
        letter.outline = bounding_rect(all);
      }
      lines.place(std::move(letter), a, at.gap);
    } else if (const auto st = font.stitched.find(ch); st != font.stitched.end()) {
      const Spot at = spot(st->second.advance, st->second.own_advance, st->second.bearing);
      const double a = at.advance;
      // A copy is changed here; the font's own stitches stay as loaded for the next letter. Only
      // the positions are rewritten.
      auto& stitches = letter.stitches.emplace(st->second.stitches);
      std::vector<Pt> all;
      all.reserve(stitches.size());
      for (design::ManualStitch& m : stitches) {
        m.p = Pt{m.p.x * s + at.left - a / 2, m.p.y * s};
        all.push_back(m.p);
      }
      letter.outline = bounding_rect(all);
      lines.place(std::move(letter), a, at.gap);
    } else if (ch == U' ' && font.space_mm) {
      lines.skip(*font.space_mm * s);
    } else {
      // Half the lettering's height, not scaled by the font and without a letter gap: height 10
      // moves the pen by 5. A space lands here too when the font gives no word space.
      lines.skip(lettering.height * 0.5);
    }
  }
  return lines.done();
}

namespace {

// The mapping of one letter's frame into the design, without and with its adjustment.
class Mapping {
 public:
  Mapping(const design::Lettering& l, const Placed& p)
      : adjust_(design::adjust_for(l.glyphs, p.index)), x_(p.x), y_(p.y) {
    const double phi = l.rotation * std::numbers::pi / 180.0;
    cos_phi_ = std::cos(phi);
    sin_phi_ = std::sin(phi);
    origin_ = l.origin;
    if (const auto* arc = std::get_if<design::ArcBaseline>(&l.baseline)) {
      arc_ = true;
      inside_ = arc->inside;
      radius_ = arc->radius;
      // The radius below 1 counts as 1 for the circle the letters follow, but the centre
      // stays `radius` from the first baseline.
      if (!inside_) {
        // Lines further down lie on smaller circles: radius 50 and offset 12 give 38. The distance
        // along the line becomes an angle, so x = 19 there is 0.5 radians. The lower bound of 1
        // keeps that division finite.
        rho_ = std::fmax(std::fmax(radius_, 1.0) - y_, 1.0);
        theta_ = x_ / rho_;
      } else {
        // Inside the arc the letters' tops point to the centre, so the angle is measured on the
        // tighter circle one letter height in, where neighbours would crowd first. Radius 50,
        // height 10 and x = 20 give 20 / 40 = 0.5 radians.
        rho_ = std::fmax(radius_, 1.0) + y_;
        theta_ = x_ / std::fmax(rho_ - l.height, 1.0);
      }
      cos_t_ = std::cos(theta_);
      sin_t_ = std::sin(theta_);
    }
  }

  // Without the letter's own adjustment: where its anchor and baseline lie.
  Pt unadjusted(Pt q) const {
    Pt b;
    if (!arc_) {
      b = {q.x + x_, q.y + y_};
    } else if (!inside_) {
      // Turns the letter by its angle and sets it on a circle centred at (0, radius). At radius
      // 50, angle 0 puts the anchor at (0, 0) and angle 0.5 at about (23.97, 6.12).
      b = {q.x * cos_t_ - q.y * sin_t_ + rho_ * sin_t_, q.x * sin_t_ + q.y * cos_t_ + radius_ - rho_ * cos_t_};
    } else {
      // The centre is now (0, -radius) and the letter turns the opposite way, so its baseline
      // follows the bottom of the circle.
      b = {q.x * cos_t_ + q.y * sin_t_ + rho_ * sin_t_, q.y * cos_t_ - q.x * sin_t_ + rho_ * cos_t_ - radius_};
    }
    // The rotation comes before the origin is added, so the whole text turns about its origin.
    return {b.x * cos_phi_ - b.y * sin_phi_ + origin_.x, b.x * sin_phi_ + b.y * cos_phi_ + origin_.y};
  }

  // The adjustment works in the letter's own frame, so its effect turns with the arc and the text.
  Pt operator()(Pt q) const { return unadjusted(adjust_ ? adjust_->apply(q) : q); }

 private:
  const design::GlyphAdjust* adjust_;
  double x_;
  double y_;
  double cos_phi_ = 1;
  double sin_phi_ = 0;
  Pt origin_;
  bool arc_ = false;
  bool inside_ = false;
  double radius_ = 0;
  double rho_ = 0;
  double theta_ = 0;
  double cos_t_ = 1;
  double sin_t_ = 0;
};

}  // namespace

std::vector<Glyph> finish(std::span<const Placed> placed, const design::Lettering& lettering) {
  std::vector<Glyph> out;
  out.reserve(placed.size());
  for (const Placed& p : placed) {
    const Mapping t(lettering, p);
    Glyph g;
    g.outline = p.outline;
    for (auto& ring : g.outline) {
      for (Pt& q : ring) q = t(q);
    }
    if (p.stitches) {
      auto& stitches = g.stitches.emplace(*p.stitches);
      for (design::ManualStitch& m : stitches) m.p = t(m.p);
    }
    if (p.pieces) {
      auto& pieces = g.pieces.emplace();
      pieces.reserve(p.pieces->size());
      for (const GlyphPiece& piece : *p.pieces) pieces.push_back(piece.map(t));
    }
    if (p.nodes) {
      auto& rings = g.nodes.emplace(*p.nodes);
      // Handles are offsets from their node. Mapping both ends and subtracting keeps the turning
      // but drops the shift, which would otherwise be added to the handle as well.
      const auto moved = [&](Pt at, const std::optional<Pt>& h) -> std::optional<Pt> {
        if (!h) return std::nullopt;
        return t(at + *h) - t(at);
      };
      for (auto& ring : rings) {
        // The new node is built in full before it replaces the old one, so both handles are worked
        // out from the unmoved position.
        for (Node& n : ring) n = Node{t(n.p), n.kind, moved(n.p, n.h_in), moved(n.p, n.h_out)};
      }
    }
    g.index = p.index;
    g.ch = p.ch;
    // Position and direction leave the letter's own adjustment out; they describe the baseline at
    // its anchor. Straight text rotated by 90 degrees has direction (0, 1).
    g.at = t.unadjusted({0, 0});
    g.dir = (t.unadjusted({1, 0}) - g.at).norm();
    out.push_back(std::move(g));
  }
  return out;
}

}  // namespace tavelo::lettering
