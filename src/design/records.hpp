// The small records a design carries beside its objects (threads, hoop, artwork,
// worksheet notes, guides) and the records that tie objects together (roles, offset
// links, arrays of copies, stage groups), with the built-in hoop list.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <ranges>
#include <string>
#include <utility>
#include <vector>

#include "base/ids.hpp"
#include "base/rgb.hpp"
#include "geom/geom.hpp"

namespace tavelo::design {

struct Thread {
  // A thread with that name and colour, no code or brand, no fixed needle.
  static Thread make(std::string name, Rgb rgb);

  std::string name;
  Rgb rgb{};
  std::string code;        // the thread chart's catalogue code; may be empty
  std::string brand;       // may be empty
  std::uint8_t needle = 0; // 0: no fixed needle, the needle plan assigns one

  friend bool operator==(const Thread&, const Thread&) = default;
};

// An oval hoop is Round with unequal width and height.
enum class HoopShape : std::uint8_t { Rect, Round, Cap };

struct Hoop {
  std::string name;
  double width = 0.0;   // mm
  double height = 0.0;  // mm
  HoopShape shape = HoopShape::Rect;

  // Whether every point lies inside the hoop placed with its middle on `centre`, up to
  // 1e-6 (Rect, Cap) or 1.000001 of the ellipse equation (Round). No points fit.
  template <std::ranges::input_range R>
  bool fits_centred(const R& points, geom::Pt centre) const {
    for (const geom::Pt& p : points) {
      if (!fits_point(p, centre)) return false;
    }
    return true;
  }
  bool fits_point(geom::Pt p, geom::Pt centre) const;

  friend bool operator==(const Hoop&, const Hoop&) = default;
};

// The 21 built-in hoops, in their fixed order; index 1 is the new design's hoop.
std::vector<Hoop> hoop_presets();

// The artwork shown under the design on the canvas. `center` and `width_mm` place the
// whole image, margins and all, which is how it is drawn and how a click on it is read.
// The finished width of auto-digitize is the width of what is sewn, often less: paper or
// transparency round the subject is not sewn. `sewn_share` keeps that part of the image's
// width as the last digitize measured it, so the sheet's width and the next run mean the
// same stitches while the image lies under them. It is 1 until a digitize measures it, and
// in files kept before it was: their artwork lies where it always did.
struct Backdrop {
  std::string path;
  geom::Pt center;        // where the artwork's centre lies, mm
  double width_mm = 0.0;  // how wide the whole image lies on the fabric
  float opacity = 1.0f;   // 0 transparent to 1 opaque
  bool visible = true;
  double sewn_share = 1.0;  // the finished width over width_mm

  friend bool operator==(const Backdrop&, const Backdrop&) = default;
};

// The share that counts: a stored share that is no positive number (a hand-edited file)
// counts as the whole width.
inline double sewn_share_of(const Backdrop& b) {
  return std::isfinite(b.sewn_share) && b.sewn_share > 0.0 ? b.sewn_share : 1.0;
}

// How wide what is sewn of the artwork comes out, mm: the finished width.
inline double finished_width(const Backdrop& b) { return b.width_mm * sewn_share_of(b); }

// The image laid so that what is sewn of it comes out `mm` wide; the share holds.
inline void set_finished_width(Backdrop& b, double mm) { b.width_mm = mm / sewn_share_of(b); }

// The worksheet information. `fabric` names the fabric; it is unrelated to the
// design's fabric colour.
struct Production {
  std::uint32_t revision = 0;
  std::string notes;
  std::string fabric;
  std::string stabilizer;
  std::string customer;
  std::uint16_t thread_weight = 0;  // 0: none chosen

  friend bool operator==(const Production&, const Production&) = default;
};

// A ruler guide: `down` is a vertical line at x = at, otherwise a horizontal line at
// y = at (positive below the centre, since Y grows downwards).
struct Guide {
  bool down = false;
  double at = 0.0;  // mm from the hoop centre

  friend bool operator==(const Guide&, const Guide&) = default;
};

// A cut line is never sewn and goes into the cutting SVG (once per array copy); a
// reference is never sewn, exported or counted, and moves and measuring snap to it.
enum class RoleKind : std::uint8_t { CutLine, Reference };

struct Role {
  RoleKind kind = RoleKind::CutLine;
  bool hidden = false;    // not drawn or picked on the canvas
  bool unlocked = false;  // may be dragged, nudged and aligned

  friend bool operator==(const Role&, const Role&) = default;
};

enum class ManualCmd : std::uint8_t { Stitch, Jump, Trim, Stop };

// One hand-placed stitch.
struct ManualStitch {
  geom::Pt p;  // mm
  ManualCmd cmd = ManualCmd::Stitch;

  friend bool operator==(const ManualStitch&, const ManualStitch&) = default;
};

// The names of these enumerations are also their text form in hashed link keys.
enum class OffsetCorners : std::uint8_t { Round, Mitre, Bevel };
enum class OffsetSides : std::uint8_t { Both, One };
enum class OffsetEnds : std::uint8_t { Round, Flat };

// Marks an object as an offset that follows another object at a set distance.
struct OffsetLink {
  ObjectId source;           // the object followed
  double distance = 0.0;     // mm: positive outside, negative inside
  OffsetCorners corners = OffsetCorners::Round;
  double mitre_limit = 4.0;
  bool holes = true;  // offset the source's holes as well as its outside
  OffsetSides sides = OffsetSides::Both;
  OffsetEnds ends = OffsetEnds::Round;

  friend bool operator==(const OffsetLink&, const OffsetLink&) = default;
};

// Gap: bare fabric between one copy's sewn edge and the next; Pitch: centre to centre.
enum class Spacing : std::uint8_t { Gap, Pitch };

// Stages: each stage of the repeated objects across every copy, one pause per stage;
// Copies: each copy whole, with its own pauses.
enum class ArrayOrder : std::uint8_t { Stages, Copies };

// The settings an array's offsets were made from, kept for editing the array.
struct ArrayLayout {
  bool circle = false;
  std::uint32_t columns = 1;
  std::uint32_t rows = 1;
  std::uint32_t count = 1;  // copies in all, copy 0 included
  std::array<Spacing, 2> spacing{Spacing::Gap, Spacing::Gap};  // across, down
  double across = 0.0;  // mm
  double down = 0.0;    // mm
  double radius = 0.0;  // mm, circle centre to each copy's centre
  double angle = 0.0;   // degrees, where copy 0 sits on the circle
  bool centred = false;

  friend bool operator==(const ArrayLayout&, const ArrayLayout&) = default;
};

// A copy's displacement from the repeated objects, in tenths of a millimetre (x, y).
using CopyOffset = std::pair<std::int32_t, std::int32_t>;

// Copies of a set of objects at stored offsets, sewn from the members' own stitches.
// The offsets are what the copies are sewn at; nothing recomputes them from `layout`.
struct ArrayRec {
  ObjectId id;                    // from the objects' counter
  std::vector<ObjectId> members;  // they form copy 0
  ArrayLayout layout;
  std::vector<CopyOffset> offsets;     // one per copy; copy 0 is normally (0, 0)
  std::vector<std::uint64_t> skipped;  // copy indexes not sewn; copy 0 is always sewn
  ArrayOrder order = ArrayOrder::Stages;

  // The indexes of the sewn copies, ascending: 0 .. offsets.size() - 1 without those
  // listed in `skipped`, copy 0 always included. Pair each with offsets[i] / 10 in mm.
  std::vector<std::size_t> sewn() const;

  friend bool operator==(const ArrayRec&, const ArrayRec&) = default;
};

// Objects whose stages are sewn together: every member's placement, one pause, then
// every member's tack-downs.
struct StageGroup {
  ObjectId id;  // from the objects' counter
  std::vector<ObjectId> members;

  friend bool operator==(const StageGroup&, const StageGroup&) = default;
};

}  // namespace tavelo::design
