// Fuzz target of inserting a design file into an open design: the input as a design
// file; what loads is pasted twice into a design that already holds grouped objects in
// an array, as Insert design does. The file's objects may name any thread, group, link
// source, array or stage-group member. A crash, hang, sanitizer report, unbounded
// allocation, or a paste that leaves an id taken twice, a thread index outside the
// thread list, or a link, array or stage group naming something that is not there, is a
// finding.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "app/state/core/clipboard.hpp"
#include "check.hpp"
#include "project/project.hpp"

namespace {

using namespace tavelo;

design::Design target_design() {
  design::Design d = design::Design::make_default();
  for (int i = 0; i < 3; ++i) {
    const double y = 4.0 * i;
    const ObjectId id = d.add(design::Path{{design::Node::corner({0.0, y}), design::Node::corner({9.0, y})}, false},
                              design::params::Style::Run, ThreadIndex{static_cast<std::size_t>(i)});
    d.get(id)->group = 1;
  }
  d.arrays.push_back(design::ArrayRec{d.next_id, {ObjectId{1}, ObjectId{2}}, {}, {{0, 0}, {100, 0}}, {}, {}});
  d.next_id = ObjectId{d.next_id.value + 1};
  return d;
}

void check_sound(const design::Design& d, const app::clipboard::Pasted& pasted, std::size_t clip_objects) {
  check(pasted.ids.size() == clip_objects);
  std::unordered_set<std::uint64_t> taken;
  for (const design::EmbObject& o : d.objects) {
    check(taken.insert(o.id.value).second);
    check(o.id < d.next_id);
  }
  const std::unordered_set<std::uint64_t> objects = taken;
  for (const ObjectId id : pasted.ids) {
    const design::EmbObject* o = d.get(id);
    check(o != nullptr);
    check(o->color.value < d.threads.size());
    check(!o->params.blend || o->params.blend->value < d.threads.size());
    check(!o->link || objects.contains(o->link->source.value));
    check(!o->group || *o->group < d.next_id.value);
  }
  for (const design::ArrayRec& a : d.arrays) {
    check(taken.insert(a.id.value).second);
    for (const ObjectId m : a.members) check(objects.contains(m.value));
  }
  for (const design::StageGroup& g : d.stage_groups) {
    check(taken.insert(g.id.value).second);
    for (const ObjectId m : g.members) check(objects.contains(m.value));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto loaded = project::from_json(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!loaded) return 0;
  // The work grows with the objects (each link key hashes its source's shape).
  if (loaded->design.objects.size() > 64) return 0;
  // A file's ids are its own: the loader keeps them unique, so a paste can map them.
  const app::tabs::Clip clip = app::clipboard::clip_of_design(loaded->design);

  design::Design d = target_design();
  const std::size_t threads = d.threads.size();
  const app::clipboard::Pasted first = app::clipboard::paste_into(d, clip, 0.0);
  check(d.threads.size() == threads + first.threads_added && first.threads_added <= clip.threads.size());
  check_sound(d, first, clip.objects.size());

  // The second paste finds every thread the first one added.
  const app::clipboard::Pasted second = app::clipboard::paste_into(d, clip, 5.0);
  check(second.threads_added == 0 && second.unlinked == first.unlinked);
  check_sound(d, second, clip.objects.size());
  (void)app::clipboard::pasted_words(second);
  return 0;
}
