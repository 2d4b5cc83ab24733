#include "stitch/block/block.hpp"

namespace tavelo::stitch {

void chain(std::vector<Block>& blocks) { (void)blocks; }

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
  if (s->exceeded_ || n > max_points - s->used_) {
    s->exceeded_ = true;
    return false;
  }
  s->used_ += n;
  return true;
}

}  // namespace budget

}  // namespace tavelo::stitch
