#include "block/block.hpp"

#include <algorithm>

namespace tavelo {

void chain(std::vector<Block>& blocks) {
  for (std::size_t i = 1; i < blocks.size(); ++i) {
    const Block& before = blocks[i - 1];
    Block& b = blocks[i];
    if (before.points.empty() || !b.reversible || b.closed || b.points.size() < 2) continue;
    const geom::Pt at = before.points.back();
    if (geom::Pt::dist(at, b.points.back()) < geom::Pt::dist(at, b.points.front())) {
      std::ranges::reverse(b.points);
    }
  }
}

namespace budget {

namespace {
thread_local Scope* current = nullptr;
}  // namespace

Scope::Scope() : outer_(current) { current = this; }

Scope::~Scope() { current = outer_; }

bool take(std::size_t n) {
  Scope* s = current;
  if (s == nullptr) return true;
  // Once refused, always refused: the object stops where it first ran out of room.
  if (s->exceeded_ || n > max_work - s->used_) {
    s->exceeded_ = true;
    return false;
  }
  s->used_ += n;
  return true;
}

}  // namespace budget

}  // namespace tavelo
