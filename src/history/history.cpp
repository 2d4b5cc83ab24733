#include "history/history.hpp"

#include <atomic>
#include <unordered_map>
#include <utility>

namespace tavelo::history {

using design::Design;
using design::EmbObject;

namespace {

// Every field of the design but its objects. The binding names each field, so adding
// one to `Design` stops this compiling until it is carried here too.
Design shell_of(const Design& d) {
  const auto& [name, objects, threads, hoop, backdrop, fabric, info, sewing, next_id, guides, guides_locked, arrays,
               stage_groups] = d;
  (void)objects;
  Design out;
  out.name = name;
  out.threads = threads;
  out.hoop = hoop;
  out.backdrop = backdrop;
  out.fabric = fabric;
  out.info = info;
  out.sewing = sewing;
  out.next_id = next_id;
  out.guides = guides;
  out.guides_locked = guides_locked;
  out.arrays = arrays;
  out.stage_groups = stage_groups;
  return out;
}

// Whether the stored object `kept` equals the live `now`, every field and the caches by
// identity. Comparing every point of every object costs as much as copying them, and each
// commit would do it for the whole design: an object whose stitch cache is the very list
// the stored one holds keeps its points (shape, guide and hand-placed stitches), because
// whatever changes those drops the caches, as the plan relies on. The stored object holds
// that list, so its address never comes back for other points. Every other field is
// compared.
bool same(const EmbObject& kept, const EmbObject& now) {
  if (!now.cached_blocks || kept.cached_blocks != now.cached_blocks) return kept == now;
  // The binding names each field, so adding one to `EmbObject` stops this compiling
  // until it is compared here too.
  const auto& [id, name, shape, style, params, color, visible, seq, group, spec, guide, manual, link, role, stop_note,
               link_key, cached_blocks, cached_outlines, cached_too_large] = now;
  (void)cached_blocks;
  return kept.id == id && kept.cached_outlines == cached_outlines && kept.cached_too_large == cached_too_large &&
         kept.link_key == link_key && kept.shape.index() == shape.index() &&
         kept.guide.has_value() == guide.has_value() && kept.manual.has_value() == manual.has_value() &&
         kept.name == name && kept.style == style && kept.params == params && kept.color == color &&
         kept.visible == visible && kept.seq == seq && kept.group == group && kept.spec == spec &&
         kept.link == link && kept.role == role && kept.stop_note == stop_note;
}

// The snapshot of `d`, sharing every object (and the other fields) that equals its
// counterpart in `like`. An object is looked for at the same position first, then by
// id, so inserting, deleting and reordering objects keep the rest shared. Objects
// compare by `same`, so a shared object restores exactly.
// With `take` the changed objects are moved out of `d` instead of copied.
template <class D>
Snapshot snapshot(D& d, const Snapshot& like, bool take) {
  Snapshot s;
  auto rest = shell_of(d);
  if (like.rest && *like.rest == rest) {
    s.rest = like.rest;
  } else {
    s.rest = std::make_shared<const Design>(std::move(rest));
  }
  std::unordered_map<ObjectId, const std::shared_ptr<const EmbObject>*> by_id;
  bool indexed = false;
  s.objects.reserve(d.objects.size());
  for (std::size_t i = 0; i < d.objects.size(); ++i) {
    auto& o = d.objects[i];
    const std::shared_ptr<const EmbObject>* match = nullptr;
    if (i < like.objects.size() && like.objects[i]->id == o.id) {
      match = &like.objects[i];
    } else {
      if (!indexed) {
        by_id.reserve(like.objects.size());
        for (const auto& p : like.objects) by_id.try_emplace(p->id, &p);
        indexed = true;
      }
      if (const auto it = by_id.find(o.id); it != by_id.end()) match = it->second;
    }
    if (match && same(**match, o)) {
      s.objects.push_back(*match);
    } else if constexpr (!std::is_const_v<D>) {
      if (take) {
        s.objects.push_back(std::make_shared<const EmbObject>(std::move(o)));
      } else {
        s.objects.push_back(std::make_shared<const EmbObject>(o));
      }
    } else {
      s.objects.push_back(std::make_shared<const EmbObject>(o));
    }
  }
  return s;
}

// Revisions are counted for the whole program: a history made anew (a document's design
// replaced, a file opened on a worker) never repeats a number an older one gave out.
std::uint64_t next_revision() {
  static std::atomic<std::uint64_t> counter{1};
  return counter.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

Design Snapshot::design() const {
  Design d = rest ? *rest : Design{};
  d.objects.reserve(objects.size());
  for (const auto& o : objects) d.objects.push_back(*o);
  return d;
}

History::History(const Design& design) : base_(snapshot(design, Snapshot{}, false)) { base_.revision = next_revision(); }

void History::commit(const Design& current) {
  if (!changed) return;
  Snapshot next = snapshot(current, base_, false);
  next.revision = next_revision();
  undo_.push_back(std::exchange(base_, std::move(next)));
  if (undo_.size() > max_steps) undo_.erase(undo_.begin());
  redo_.clear();
  changed = false;
}

bool History::undo(Design& current) { return step(undo_, redo_, current); }

bool History::redo(Design& current) { return step(redo_, undo_, current); }

// Takes the newest snapshot of `from` as the live design and keeps the live one on `to`.
// No trimming: undo and redo only move snapshots between the two stacks.
bool History::step(std::vector<Snapshot>& from, std::vector<Snapshot>& to, Design& current) {
  commit(current);
  if (from.empty()) return false;
  Snapshot target = std::move(from.back());
  from.pop_back();
  // The live design matches the base apart from caches filled since, so it is shared
  // almost whole; what differs is moved, keeping its caches for the way back.
  Snapshot left = snapshot(current, base_, true);
  left.revision = base_.revision;
  to.push_back(std::move(left));
  current = target.design();
  base_ = std::move(target);
  return true;
}

void History::reset(const Design& design) { *this = History(design); }

void History::rebase(const Design& current) {
  if (changed) return;
  const std::uint64_t kept = base_.revision;
  base_ = snapshot(current, base_, false);
  base_.revision = kept;
}

}  // namespace tavelo::history
