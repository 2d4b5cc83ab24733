// The embroidery document: its objects in sewing order, threads, hoop, artwork,
// fabric colour, worksheet notes, sewing settings, id counter, guides, arrays and
// stage groups. This header gives the whole design model to its users.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>
#include <vector>

#include "color/color.hpp"
#include "geom/geom.hpp"

#include "design/lettering.hpp"
#include "design/object.hpp"
#include "design/params/params.hpp"
#include "design/records.hpp"
#include "design/shape.hpp"

namespace tavelo::design {

// The fabric colour a design starts with and a file without "fabric" reads as.
inline constexpr Rgb default_fabric{233, 230, 223};

struct Design {
  std::string name;
  std::vector<EmbObject> objects;  // sewing order; ids unique
  std::vector<Thread> threads;     // an object's `color` indexes this list
  Hoop hoop;                       // design coordinates are mm from its centre
  std::optional<Backdrop> backdrop;
  Rgb fabric = default_fabric;
  Production info;
  Sewing sewing;
  // The id the next object, array or stage group takes; they share this one counter,
  // which only grows (removing records leaves it).
  ObjectId next_id{1};
  std::vector<Guide> guides;
  bool guides_locked = false;  // guides cannot be dragged or removed with the pointer
  std::vector<ArrayRec> arrays;
  std::vector<StageGroup> stage_groups;

  // The new design: "Untitled", the five standard threads, the 5×7 in hoop (preset
  // 1), fabric (233, 230, 223), default sewing settings and `next_id` 1.
  static Design make_default();

  // Made once, in design.cpp: copying, moving or dropping the objects, threads and
  // records is costly to compile, and every unit that holds a design would make them again.
  Design();
  Design(const Design&);
  Design(Design&&) noexcept;
  Design& operator=(const Design&);
  Design& operator=(Design&&) noexcept;
  ~Design();

  // A copy of every field; the objects' caches are shared, not regenerated.
  Design clone() const;

  // ---- objects ----

  // Appends a new object and returns its id: the next id, the name "<label> <id>"
  // (the style's label when the shape allows the style, else the shape's), the
  // parameters validated, default sequence settings and no links, role or caches.
  // The style is stored as given; `thread` is not checked against the thread list.
  ObjectId add_with(Shape shape, Style style, Params params, ThreadIndex thread);
  // `add_with` with the style's own parameters.
  ObjectId add(Shape shape, Style style, ThreadIndex thread);
  // The first object with this id; null when none.
  const EmbObject* get(ObjectId id) const;
  EmbObject* get(ObjectId id);
  std::optional<std::size_t> index_of(ObjectId id) const;
  // Drops both caches of every object.
  void invalidate_all();

  // ---- threads ----

  // The thread at `pos`, or the grey "Unknown" (128, 128, 128) past the end.
  Thread thread(ThreadIndex pos) const;
  // The first thread closer than 2.0 (CIEDE2000) to the packed colour, even when a
  // later one is closer; otherwise a new thread with that name and colour, appended.
  ThreadIndex thread_for_rgb(std::uint32_t packed, std::string_view thread_name);
  // Moves the objects on `removed` to `replacement`, renumbers every thread index
  // (blend threads too) and removes the thread; returns how many objects used it.
  // Nothing happens (0) for equal or out-of-range positions or fewer than 2 threads.
  std::size_t remove_thread(ThreadIndex removed, ThreadIndex replacement);

  // The box of every object without a role and of every sewn array copy; empty when
  // there is nothing to box.
  geom::BBox bbox() const;

  // ---- units of movement and record upkeep ----

  // The ids that move with the object: the first array holding it (its members, in
  // stored order), else its group, else the id alone (also for an unknown id).
  std::vector<ObjectId> unit_of(ObjectId id) const;
  // The ids of the objects sharing the first object's `group`, in object order; the
  // id alone when there is no such object or it has no group.
  std::vector<ObjectId> group_of(ObjectId id) const;
  // The first array / stage group whose members hold the object id; null when none.
  const ArrayRec* array_of(ObjectId id) const;
  const StageGroup* stage_group_of(ObjectId id) const;
  // The array record with this array id; null when none.
  ArrayRec* array_mut(ObjectId array_id);
  // Brings arrays and stage groups back into order after deletions, pastes and loads:
  // members name live objects, every array has members and copy 0 at (0, 0) plus at
  // least one more offset, `skipped` is ascending, unique and within 1 .. copies - 1,
  // and every stage group keeps at least two members. Group values are left alone.
  void tidy_records();

  friend bool operator==(const Design&, const Design&) = default;
};

// The threads of a new design: Black, Red, Royal Blue, Gold, White.
std::vector<Thread> default_threads();

// A thread's colour packed as red | green << 8 | blue << 16.
constexpr std::uint32_t packed(const Rgb& rgb) { return color::pack(rgb); }

// The CIEDE2000 difference of two packed colours.
double delta_e(std::uint32_t first, std::uint32_t second);

// The candidate whose colour is nearest the target by CIEDE2000 (target first); among
// equal distances the earliest wins. None for an empty sequence.
template <std::ranges::input_range R, class ColourOf>
std::optional<std::ranges::range_value_t<R>> nearest_by(R&& candidates, std::uint32_t target, ColourOf colour_of) {
  const color::Lab goal = color::cielab(target);
  std::optional<std::ranges::range_value_t<R>> best;
  double best_d = 0.0;
  for (auto&& c : candidates) {
    const double d = color::ciede2000(goal, color::cielab(static_cast<std::uint32_t>(colour_of(c))));
    if (!best || d < best_d) {
      best = c;
      best_d = d;
    }
  }
  return best;
}

// ---- boxes ----

// From the cached stitches when there are any, else the paths, else the shape's points
// (a Text without outlines boxes its origin). May be empty.
geom::BBox object_bbox(const EmbObject& object);
// The paths' box, grown by half the satin width for a Zigzag or Satin Path; the
// object's box when the paths give none.
geom::BBox outline_bbox(const EmbObject& object);

}  // namespace tavelo::design
