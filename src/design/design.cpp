// The design record, the new design and the design-level operations: adding and
// finding objects, threads and colour matching, boxes, units of movement and record upkeep.
#include "design/design.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace tavelo::design {

// A moved-from Text holds no Lettering. Reading it yields one shared empty record, so const access
// neither allocates nor dereferences null.
const Lettering& Text::lettering() const {
  static const Lettering empty;
  return lettering_ ? *lettering_ : empty;
}

// Writing needs a record of this text's own, not the shared empty one, so a missing Lettering is
// created first.
Lettering& Text::lettering() {
  if (!lettering_) lettering_ = std::make_unique<Lettering>();
  return *lettering_;
}

Text::Text() : lettering_(std::make_unique<Lettering>()) {}
Text::Text(Lettering lettering) : lettering_(std::make_unique<Lettering>(std::move(lettering))) {}
// Takes the pointer and leaves the source null, the state that both lettering() accessors provide
// for.
Text::Text(Text&&) noexcept = default;
Text& Text::operator=(Text&&) noexcept = default;
Text::~Text() = default;

// Compares contents, not pointers; a moved-from text therefore compares like a default Lettering.
bool operator==(const Text& a, const Text& b) { return a.lettering() == b.lettering(); }

// Copies the record itself, so the two texts do not share edits. Going through lettering() makes a
// copy of a moved-from text an empty one.
Text::Text(const Text& other) : lettering_(std::make_unique<Lettering>(other.lettering())) {}

Text& Text::operator=(const Text& other) {
  // The new record is built before the old one is released, so a copy that throws leaves this text
  // as it was.
  if (this != &other) lettering_ = std::make_unique<Lettering>(other.lettering());
  return *this;
}

Shape::Shape() = default;
Shape::Shape(const Shape&) = default;
Shape::Shape(Shape&&) noexcept = default;
Shape& Shape::operator=(const Shape&) = default;
Shape& Shape::operator=(Shape&&) noexcept = default;
Shape::~Shape() = default;

Shape Shape::clone() const { return *this; }

bool operator==(const Shape& a, const Shape& b) { return a.as_variant() == b.as_variant(); }

std::vector<geom::Pt> Shape::points(std::span<const Node> nodes) {
  std::vector<geom::Pt> out;
  out.reserve(nodes.size());
  for (const auto& n : nodes) out.push_back(n.p);
  return out;
}

// Objects refer to threads by position, so the order matters: index 0 is Black, index 4 is White.
std::vector<Thread> default_threads() {
  return {
      {"Black", {20, 20, 20}, "", "", 0},      {"Red", {200, 30, 40}, "", "", 0},
      {"Royal Blue", {30, 70, 170}, "", "", 0}, {"Gold", {230, 170, 30}, "", "", 0},
      {"White", {245, 245, 245}, "", "", 0},
  };
}

Design::Design() = default;
Design::Design(const Design&) = default;
Design::Design(Design&&) noexcept = default;
Design& Design::operator=(const Design&) = default;
Design& Design::operator=(Design&&) noexcept = default;
Design::~Design() = default;

Design Design::clone() const { return *this; }

// The records' moves are declared noexcept by hand now that they are made here: a list of
// objects or letters that grows moves them only when it may, and copies them otherwise.
static_assert(std::is_nothrow_move_constructible_v<Design> && std::is_nothrow_move_assignable_v<Design>);
static_assert(std::is_nothrow_move_constructible_v<EmbObject> && std::is_nothrow_move_assignable_v<EmbObject>);
static_assert(std::is_nothrow_move_constructible_v<Lettering> && std::is_nothrow_move_assignable_v<Lettering>);
static_assert(std::is_nothrow_move_constructible_v<Shape> && std::is_nothrow_move_constructible_v<Text>);

Design Design::make_default() {
  Design d;
  d.name = "Untitled";
  d.threads = default_threads();
  // Takes the second preset, so the preset list must hold at least two entries.
  d.hoop = hoop_presets()[1];
  return d;
}

}  // namespace tavelo::design

// ---- operations ----

namespace tavelo::design {


namespace {

bool holds(const std::vector<ObjectId>& members, ObjectId id) {
  return std::find(members.begin(), members.end(), id) != members.end();
}

geom::BBox moved(geom::BBox box, geom::Pt d) { return {box.min + d, box.max + d}; }

}  // namespace

// ---- objects ----

ObjectId Design::add_with(Shape shape, Style style, Params params, ThreadIndex thread) {
  // The id is taken and the counter raised before anything else, so the next add gets a different
  // id even if building this object throws.
  const ObjectId id = next_id;
  next_id = ObjectId{id.value + 1};
  // The offset-link row of the allowed styles plays no part in naming.
  const auto styles = allowed_styles(shape, false);
  const bool styled = std::find(styles.begin(), styles.end(), style) != styles.end();
  EmbObject o;
  o.id = id;
  // Uses `shape` before it is moved into the object below. A style the shape allows gives the
  // name, any other falls back to the shape's label; with id 7 the name ends in " 7".
  o.name = std::string(styled ? style_label(style) : shape_label(shape)) + " " + std::to_string(id.value);
  o.shape = std::move(shape);
  o.style = style;
  o.params = std::move(params);
  // The parameters may come straight from a caller, so they go through validate before the object
  // joins the list.
  o.params.validate();
  o.color = thread;
  objects.push_back(std::move(o));
  return id;
}

ObjectId Design::add(Shape shape, Style style, ThreadIndex thread) {
  return add_with(std::move(shape), style, Params::for_style(style), thread);
}

// The pointer leads into `objects`, so adding or erasing objects can leave it dangling. Keep the
// id across such changes and look it up again.
const EmbObject* Design::get(ObjectId id) const {
  const auto i = index_of(id);
  return i ? &objects[*i] : nullptr;
}

EmbObject* Design::get(ObjectId id) {
  const auto i = index_of(id);
  return i ? &objects[*i] : nullptr;
}

// A linear search; should two objects carry the same id, the first in the list is found.
std::optional<std::size_t> Design::index_of(ObjectId id) const {
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (objects[i].id == id) return i;
  }
  return std::nullopt;
}

void Design::invalidate_all() {
  for (auto& o : objects) o.invalidate();
}

// ---- threads ----

Thread Design::thread(ThreadIndex pos) const {
  // An index past the end gives a grey thread named "Unknown" instead of failing. It is returned
  // by value and not added to the list.
  if (pos.value < threads.size()) return threads[pos.value];
  return Thread::make("Unknown", {128, 128, 128});
}

ThreadIndex Design::thread_for_rgb(std::uint32_t colour, std::string_view thread_name) {
  const color::Lab target = color::cielab(colour);
  for (std::size_t i = 0; i < threads.size(); ++i) {
    // The first close enough wins, even when a later thread is closer: callers rely on
    // reusing the earliest thread for a colour.
    if (color::ciede2000(color::cielab(packed(threads[i].rgb)), target) < 2.0) return ThreadIndex{i};
  }
  // Reached when no thread is within a difference of 2. Appending leaves the positions held by
  // existing objects valid; the mask drops the unused top byte.
  threads.push_back(Thread::make(std::string(thread_name), color::unpack(colour & 0xFFFFFFu)));
  return ThreadIndex{threads.size() - 1};
}

std::size_t Design::remove_thread(ThreadIndex removed, ThreadIndex replacement) {
  const std::size_t n = threads.size();
  // A refused call changes nothing and returns 0, the same answer as for a thread that no object
  // uses as its colour.
  if (removed == replacement || removed.value >= n || replacement.value >= n || n < 2) return 0;
  const auto renumber = [&](ThreadIndex x) {
    // Replaces first, in the old numbering, and then closes the gap. Removing 1 in favour of 3
    // turns 1 into 3 and then 2; 3 also becomes 2, and 0 stays. An index that was already past the
    // end remains past the end of the shortened list.
    const ThreadIndex y = x == removed ? replacement : x;
    return y > removed ? ThreadIndex{y.value - 1} : y;
  };
  std::size_t used = 0;
  for (auto& o : objects) {
    // Counts main colours only; an object that merely blends with the removed thread is renumbered
    // but not counted.
    if (o.color == removed) ++used;
    o.color = renumber(o.color);
    // The blend thread is sewn into the stitches, so only its change needs new ones.
    if (o.params.blend) {
      const ThreadIndex b = renumber(*o.params.blend);
      // A plain shift counts as a change too: with thread 1 removed, a blend of 3 becomes 2 and
      // the object is invalidated.
      if (b != *o.params.blend) {
        o.params.blend = b;
        o.invalidate();
      }
    }
  }
  threads.erase(threads.begin() + static_cast<std::ptrdiff_t>(removed.value));
  return used;
}

double delta_e(std::uint32_t first, std::uint32_t second) { return color::delta_e(first, second); }

// ---- boxes ----

geom::BBox object_bbox(const EmbObject& object) {
  // Tries the most exact source first: cached stitches, then paths, then the shape's bare points.
  // Each step is taken only when the one before gave an empty box, so the answer can change once
  // stitches are cached or dropped.
  if (object.cached_blocks) {
    const auto box = geom::BBox::of(*object.cached_blocks);
    if (!box.is_empty()) return box;
  }
  const auto box = geom::BBox::of(object.paths());
  if (!box.is_empty()) return box;
  return geom::BBox::of(object.shape.points());
}

geom::BBox outline_bbox(const EmbObject& object) {
  // Measures the paths even when stitches are cached, and turns to object_bbox only when there are
  // no paths to measure.
  auto box = geom::BBox::of(object.paths());
  if (box.is_empty()) return object_bbox(object);
  const Path* path = std::get_if<Path>(&object.shape);
  if (path != nullptr && (object.style == Style::Zigzag || object.style == Style::Satin)) {
    // The satin reaches half its width either side of the line; a merrow border's band
    // lies inside its closed line and reaches only its overhang past it.
    const bool merrow = object.style == Style::Satin && path->closed && object.params.merrow;
    // The wider end decides: a width of 4 with an end width of 6 grows the box by 3 on each side,
    // and without an end width by 2. A negative overhang counts as 0, so the box does not shrink.
    const double grow = merrow ? std::fmax(object.params.merrow->overhang, 0.0)
                               : std::fmax(object.params.width, object.params.width_end.value_or(0.0)) / 2.0;
    box.min -= {grow, grow};
    box.max += {grow, grow};
  }
  return box;
}

geom::BBox Design::bbox() const {
  geom::BBox box;
  for (const auto& o : objects) {
    // Objects with a role add nothing to the box, neither here nor as array members below.
    if (o.role) continue;
    const auto b = object_bbox(o);
    if (!b.is_empty()) box.merge(b);
  }
  // Without arrays the box is complete, and the id lookup table need not be built.
  if (arrays.empty()) return box;
  std::unordered_map<ObjectId, const EmbObject*> by_id;  // the first object with each id
  by_id.reserve(objects.size());
  for (const auto& o : objects) by_id.try_emplace(o.id, &o);
  for (const auto& a : arrays) {
    geom::BBox members;
    for (const auto id : a.members) {
      const auto it = by_id.find(id);
      // Members whose object is gone are passed over, so the box can be computed before
      // tidy_records has run.
      if (it == by_id.end()) continue;
      const EmbObject* o = it->second;
      if (o->role) continue;
      const auto b = object_bbox(*o);
      if (!b.is_empty()) members.merge(b);
    }
    if (members.is_empty()) continue;
    // Copies are pure shifts, so moving the members' joint box is enough and no copy has to be
    // measured. Offsets are stored in tenths: {125, -40} moves the box by (12.5, -4).
    for (const std::size_t i : a.sewn()) {
      const auto [x, y] = a.offsets[i];
      box.merge(moved(members, {x / 10.0, y / 10.0}));
    }
  }
  return box;
}

// ---- units of movement ----

std::vector<ObjectId> Design::group_of(ObjectId id) const {
  const auto it = std::find_if(objects.begin(), objects.end(), [&](const EmbObject& o) { return o.id == id; });
  // An unknown id or an ungrouped object gives the id itself, so the result is not empty.
  // Otherwise the members come in the order of `objects`.
  if (it == objects.end() || !it->group) return {id};
  std::vector<ObjectId> out;
  for (const auto& o : objects) {
    if (o.group == it->group) out.push_back(o.id);
  }
  return out;
}

std::vector<ObjectId> Design::unit_of(ObjectId id) const {
  // An array takes precedence over a group. Its member list is returned as recorded, so it can
  // name deleted objects until tidy_records runs.
  if (const ArrayRec* a = array_of(id)) return a->members;
  return group_of(id);
}

// The first array that lists the object wins. The pointer leads into `arrays` and does not survive
// changes to that list, such as those tidy_records makes.
const ArrayRec* Design::array_of(ObjectId id) const {
  for (const auto& a : arrays) {
    if (holds(a.members, id)) return &a;
  }
  return nullptr;
}

const StageGroup* Design::stage_group_of(ObjectId id) const {
  for (const auto& g : stage_groups) {
    if (holds(g.members, id)) return &g;
  }
  return nullptr;
}

ArrayRec* Design::array_mut(ObjectId array_id) {
  for (auto& a : arrays) {
    if (a.id == array_id) return &a;
  }
  return nullptr;
}

// ---- record upkeep ----

void Design::tidy_records() {
  // The live ids are gathered once, up front, so each membership test below is a hash lookup and
  // not a scan of the objects.
  std::unordered_set<ObjectId> live;
  live.reserve(objects.size());
  for (const auto& o : objects) live.insert(o.id);
  const auto dead = [&](ObjectId id) { return !live.contains(id); };

  for (auto& a : arrays) {
    std::erase_if(a.members, dead);
    // Copy 0 is the original, at no offset. Offsets of just {50, 0} become {0, 0}, {50, 0}, which
    // makes two copies and lets the record pass the size test below.
    if (a.offsets.empty() || a.offsets.front() != CopyOffset{0, 0}) a.offsets.insert(a.offsets.begin(), {0, 0});
    // Filtered against the count after copy 0 was put first.
    const std::uint64_t n = a.offsets.size();
    // The original cannot be skipped, and neither can a copy that does not exist. With two
    // offsets, a list of 1, 0, 5, 1 ends as just 1.
    std::erase_if(a.skipped, [&](std::uint64_t k) { return k == 0 || k >= n; });
    // std::unique removes only neighbouring duplicates, so the sort has to come first.
    std::sort(a.skipped.begin(), a.skipped.end());
    a.skipped.erase(std::unique(a.skipped.begin(), a.skipped.end()), a.skipped.end());
  }
  // Runs after the repairs above, since they change both sizes tested here. One member is enough
  // for an array, but it needs a copy besides the original.
  std::erase_if(arrays, [](const ArrayRec& a) { return a.members.empty() || a.offsets.size() < 2; });

  for (auto& g : stage_groups) std::erase_if(g.members, dead);
  // A stage group needs two members left, so losing one of a pair removes the whole group.
  std::erase_if(stage_groups, [](const StageGroup& g) { return g.members.size() < 2; });
}

}  // namespace tavelo::design
