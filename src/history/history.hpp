// Undo and redo of a document by whole-design snapshots: an edit only raises `changed`,
// and the next commit keeps the state from before it as one step, up to 200 steps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "design/design.hpp"

namespace tavelo::history {

// Steps the undo stack keeps after a commit; the oldest goes first.
inline constexpr std::size_t max_steps = 200;

// One stored state of a design. Each object is held on its own and shared with the
// neighbouring snapshots (and the history's base) for as long as it stays equal, so a
// step costs the objects it changed plus one pointer per object. Shared objects are
// never changed; restoring copies them out, caches and all.
struct Snapshot {
  std::shared_ptr<const design::Design> rest;  // every other field; `objects` empty
  std::vector<std::shared_ptr<const design::EmbObject>> objects;
  std::uint64_t revision = 0;  // the state it holds (`History::revision`)

  // The design this snapshot holds, as a new value.
  design::Design design() const;
};

class History {
 public:
  // A history whose base is the design as it is, with both stacks empty.
  explicit History(const design::Design& design);

  // Records a pending edit as one step: the base goes onto the undo stack (the oldest
  // is dropped past `max_steps`), redo is emptied and the live design becomes the base.
  // Does nothing at all while `changed` is false.
  void commit(const design::Design& current);
  // Commits, then steps back (true) or forward (true); false with nothing to step to.
  // The live design is moved onto the other stack, so its caches are kept.
  bool undo(design::Design& current);
  bool redo(design::Design& current);
  // Starts over from `design`: both stacks dropped, nothing pending.
  void reset(const design::Design& design);
  // Takes `current` as the base without a step and under the same revision: for a
  // change that is no edit of the person's (the count a save puts up), so that undo
  // does not take it back. Only while nothing is pending.
  void rebase(const design::Design& current);

  // Names the state the base holds: every commit gives a new number, undo and redo
  // bring a state's own number back with it, and no two histories ever hand out the
  // same one. With nothing pending, the live design is the state of this number, so a
  // document can tell it is back at the state it was saved in.
  std::uint64_t revision() const { return base_.revision; }

  std::size_t undo_depth() const { return undo_.size(); }
  std::size_t redo_depth() const { return redo_.size(); }
  // The stored snapshots, oldest first (undo) and most recently undone last (redo).
  const std::vector<Snapshot>& undo_stack() const { return undo_; }
  const std::vector<Snapshot>& redo_stack() const { return redo_; }
  // The state the next recorded step returns to, as a new value.
  design::Design base() const { return base_.design(); }

  // Set by whoever edits the design; cleared by every commit, undo and redo.
  bool changed = false;

 private:
  bool step(std::vector<Snapshot>& from, std::vector<Snapshot>& to, design::Design& current);

  Snapshot base_;
  std::vector<Snapshot> undo_;  // oldest first
  std::vector<Snapshot> redo_;  // the most recently undone last
};

}  // namespace tavelo::history
