/*
 * Describes one object's place in the sewing order and writes the card's edits back to the front
 * design. sequence_model reads the stored arrivals to tell how the plan comes in and where it goes
 * next. sequence_edit makes a working copy, and apply_sequence compares that copy with the object
 * so that an untouched card changes nothing. Objects are addressed by index when shown but by id
 * when edited.
 */
#include "app/state/properties/properties_sequence.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <fmt/format.h>

#include "app/state/core/app.hpp"
#include "app/state/documents/edit_ops.hpp"
#include "app/state/properties/properties_notice.hpp"
#include "app/state/properties/properties_saved.hpp"
#include "stitch/plan/survey/survey.hpp"

namespace tavelo::app {
namespace properties {

namespace {
namespace sequence_detail {

bool same_point(const std::optional<geom::Pt>& a, const std::optional<geom::Pt>& b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return true;
  // Comparing bits also makes 0.0 and -0.0 different points.
  return std::bit_cast<std::uint64_t>(a->x) == std::bit_cast<std::uint64_t>(b->x) &&
         std::bit_cast<std::uint64_t>(a->y) == std::bit_cast<std::uint64_t>(b->y);
}

// Returns null when the index is past the stored arrivals or its entry is empty. The pointer leads
// into the Doc, so it holds only while the arrivals stay as they are.
const std::optional<stitch::plan::Arrival>* arrival_at(const Doc& d, std::size_t index) {
  if (index >= d.arrivals.size() || !d.arrivals[index]) return nullptr;
  return &d.arrivals[index];
}

// The plan's sentence made to follow "Coming in: " or the next object's name.
std::string described(const stitch::plan::Arrival& arrival, bool inches) {
  return lower_first(stitch::plan::Arrival::describe(arrival, inches));
}

}  // namespace sequence_detail
}  // namespace

std::array<OrderButton, 4> order_buttons(std::size_t index, std::size_t count) {
  const bool earlier = index > 0;
  // Adding to index rather than subtracting from count avoids wrapping when count is 0. Index 0 of
  // 3 gives targets 0, 1, 0 and 2, with only the later and last buttons enabled.
  const bool later = index + 1 < count;
  const std::size_t last = count == 0 ? 0 : count - 1;
  return {{
      {"arrow_up", "Sew earlier", earlier, earlier ? index - 1 : index},
      {"arrow_down", "Sew later", later, later ? index + 1 : index},
      {"arrow_line_up", "Sew first", earlier, 0},
      {"arrow_line_down", "Sew last", later, last},
  }};
}

SequenceModel sequence_model(const App& app, std::size_t index) {
  const Doc& d = app.front;
  const std::size_t count = d.design.objects.size();
  SequenceModel m;
  m.inches = app.library.units == production::Units::Inches;
  m.order = fmt::format("Sewn {} of {}", index + 1, count);
  m.card = {"card_seq", "Sequence", true, m.order};
  m.buttons = order_buttons(index, count);
  if (const auto* here = sequence_detail::arrival_at(d, index)) {
    const stitch::plan::Arrival& a = **here;
    m.arrival = a.first ? std::string("It's the first object sewn.")
                        : "Coming in: " + sequence_detail::described(a, m.inches);
  }
  // Stands unless the loop below finds a later arrival. Objects without one are passed over: from
  // index 0, with an arrival stored only for index 2, the sentence names the object at 2.
  m.departure = "It's the last object sewn.";
  for (std::size_t next = index + 1; next < count; ++next) {
    if (const auto* there = sequence_detail::arrival_at(d, next)) {
      m.departure = fmt::format("Then into \u201c{}\u201d: {}", d.design.objects[next].name,
                                sequence_detail::described(**there, m.inches));
      break;
    }
  }
  return m;
}

SequenceEdit sequence_edit(const design::EmbObject& object) {
  SequenceEdit e;
  e.seq = object.seq;
  e.note = object.stop_note.value_or(std::string());
  // Both notes start equal, so a frame without typing leaves the stored note alone in
  // apply_sequence.
  e.note_before = e.note;
  return e;
}

bool same_seq(const Seq& a, const Seq& b) {
  // Each field is listed by hand. A new field in Seq must be added here, or apply_sequence won't
  // see an edit that touches it alone.
  return a.tie_in == b.tie_in && a.tie_off == b.tie_off && a.trim == b.trim && a.travel == b.travel &&
         a.stop_after == b.stop_after && sequence_detail::same_point(a.entry, b.entry) &&
         sequence_detail::same_point(a.exit, b.exit) && a.locked == b.locked && a.branch == b.branch;
}

void apply_sequence(App& app, ObjectId id, const SequenceEdit& edit) {
  Doc& d = app.front;
  design::EmbObject* o = d.design.get(id);
  if (o == nullptr) return;
  if (!same_seq(edit.seq, o->seq)) {
    // Stitch generation reads the start point (faux-merrow borders begin there), so a
    // moved point needs fresh stitches as the canvas's point pick makes them.
    const bool points =
        !sequence_detail::same_point(edit.seq.entry, o->seq.entry) || !sequence_detail::same_point(edit.seq.exit, o->seq.exit);
    // The points are compared before this assignment; afterwards both sides would be equal and the
    // old stitches would stay.
    o->seq = edit.seq;
    if (points) o->invalidate();
    app.mark_changed();
  }
  if (edit.note != edit.note_before) {
    // The typed text decided whether the note changed; trimming comes only now. A note of blanks
    // alone is therefore stored as none and still marks the document.
    std::string note(trim_name(edit.note));
    o->stop_note = note.empty() ? std::nullopt : std::optional<std::string>(std::move(note));
    app.mark_changed();
  }
  if (edit.pick) {
    // Choosing the tool ends any pick, so the new one is set after it.
    set_tool(app, Tool::Select);
    d.point_pick = std::pair{id, *edit.pick};
  }
  if (edit.order) {
    const std::optional<std::size_t> from = d.design.index_of(id);
    auto& objects = d.design.objects;
    if (!from || objects.empty()) return;
    // The position is the one the object ends at, in either direction. Moving B from 1 to 3 in A B
    // C D leaves A C D after the erase, and inserting at 3 gives A C D B.
    const std::size_t to = std::min(*edit.order, objects.size() - 1);
    if (to == *from) return;
    // The move comes last because it shifts the vector's elements: o may point at another object
    // from here on and must not be used.
    design::EmbObject moved = std::move(objects[*from]);
    objects.erase(objects.begin() + static_cast<std::ptrdiff_t>(*from));
    objects.insert(objects.begin() + static_cast<std::ptrdiff_t>(to), std::move(moved));
    app.mark_changed();
  }
}

}  // namespace properties
}  // namespace tavelo::app
