// What the Points tool's fields show for the first selected object and how their edits
// come back: which of the pick states applies, a letter's own adjustment read, written
// back only when an edit really changed it and summed up in words, a handle as an angle
// and a length, and the tightest bend of the selection with the satin warning. The bar
// draws from these every frame; nothing here draws or keeps anything between frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/ids.hpp"
#include "design/lettering.hpp"
#include "design/paths/node_path.hpp"
#include "geom/geom.hpp"

namespace tavelo::design {
struct Design;
struct EmbObject;
}  // namespace tavelo::design

namespace tavelo::app {
struct Doc;
class App;

namespace point_fields {

// ---- which fields show ----

enum class State : std::uint8_t {
  NoSelection,  // a hint to click a shape
  Missing,      // the first selected object is gone: nothing is drawn
  Letter,       // a letter of a lettering is picked
  LetterHint,   // a lettering without a picked letter
  Stitches,     // hand-placed stitches have no points
  Follows,      // a linked offset: its points come from its source
  Segment,
  Rung,
  Point,
  Nothing,  // an editable shape with nothing picked
};
// The state for the front document's picks, in their precedence: a picked segment unless
// a point is picked too, then a rung, then a point inside the node list.
State choose(const Doc& doc);

// ---- letters ----

// The `n`-th character of the text, counted in Unicode characters, as UTF-8; a blank
// past the end.
std::string nth_character(std::string_view text, std::size_t n);
// The letter's own adjustment, or the defaults for that index when it has none.
design::GlyphAdjust letter_record(const design::Lettering& lettering, std::uint64_t index);
// Every value of the two records the same to the bit (a stored NaN equals itself), the
// index and the own pull's presence included.
bool same_record(const design::GlyphAdjust& a, const design::GlyphAdjust& b);
// Within 1e-9 of the defaults with no own pull: such a record is dropped.
bool is_default(const design::GlyphAdjust& a);
// A percent field over a factor: the factor kept unless the field's number changed (to
// the bit) from the one it was shown: a third shows as 33.33333333333333, which divided
// back is 0.33333333333333326, and storing that every frame would edit every frame.
double percent_edit(double factor, double shown_before, double shown_after);
// A field's new value, or the old one when the typed value is not a finite number.
double finite_or(double edited, double old);
// Writes the record into the lettering `id` of the design (an entry for its index added
// when there is none), drops an entry left at the defaults and the object's stitches.
// False, with nothing changed, when the object is gone or no longer lettering.
bool write_back(design::Design& design, ObjectId id, const design::GlyphAdjust& edited);
// A length for the summaries: "{:.1} mm", or "{:.2} in".
std::string length_text(double mm, bool inches);
// "kern +0.3 mm, width 101%, ..." in the fixed order; empty for a letter without any.
std::string summary(const design::GlyphAdjust& a, bool inches);

// The letter edit of one frame: written back when it differs from the record read at
// the frame's start, then the document is marked changed. False when nothing was written.
bool apply_letter(App& app, ObjectId id, const design::GlyphAdjust& read, const design::GlyphAdjust& edited);

// ---- points, segments and rungs ----

// The Return key asked for the fields: the first field drawn takes the keyboard, once.
bool take_keyboard(App& app);
// Splits the path `id` at its point `index` as one undoable edit; on success the pieces
// are selected and the picks cleared.
void split_here(App& app, ObjectId id, std::size_t index);

// The list's segments: its node count when closed, one less when open, 0 when empty.
std::size_t segment_count(std::size_t nodes, bool closed);
// A picked segment as the fields show it: its list's segment count, whether the list is
// the guide, and its bulge (mm) when the segment exists.
struct Segment {
  std::size_t count = 0;
  bool on_guide = false;
  std::optional<double> bulge;
};
Segment segment_of(const design::EmbObject& object, std::size_t list, std::size_t segment);
// The choice the "Point" control shows: 0 Corner, 1 Smooth (and Curve), 2 Symmetric,
// 3 Tangent.
std::uint8_t kind_choice(design::paths::NodeKind kind);
// "Point 2 of 5", "Point 9 of 9 of the guide", or "2 points" for several picks.
std::string point_count_label(std::size_t index, std::size_t nodes, bool on_guide, std::size_t picked);

// A handle seen from its point: degrees counter-clockwise on the screen (Y grows
// downwards) and its length, mm.
struct Polar {
  double angle = 0.0;
  double length = 0.0;
  friend bool operator==(const Polar&, const Polar&) = default;
};
Polar polar(geom::Pt point, geom::Pt handle);
// The handle position for an angle and a length; a negative length counts as 0.
geom::Pt handle_at(geom::Pt point, double angle, double length);

// ---- the curvature readout ----

struct Tightest {
  double radius = 0.0;  // mm
  bool satin = false;   // the winner is a satin line
  double width = 0.0;   // its width, mm, for the warning
  friend bool operator==(const Tightest&, const Tightest&) = default;
};
// The tightest bend over the selected objects' node lists and guides, in selection order;
// on a tie the first found stays. None when nothing bends.
std::optional<Tightest> tightest(const design::Design& design, std::span<const ObjectId> selection);
// "Tightest curve 1.9 mm radius".
std::string readout_label(const Tightest& t, bool inches);
// "Too tight for this 4.0 mm satin" when the winner is a satin line tighter than half its
// width; none otherwise.
std::optional<std::string> readout_warning(const Tightest& t, bool inches);

}  // namespace point_fields
}  // namespace tavelo::app
