/*
 * Keeps three per-thread lists of named rectangles, numbers and points, so that other code on the
 * same thread can look them up or walk them. Publishing only appends, so entries pile up,
 * duplicates included, until clear_handles empties all three lists. Visitors receive entries in
 * publishing order, and their callbacks must not publish to, clear or visit the list being walked.
 * Each thread gets its own tables on first use, so what one thread publishes is not seen from
 * another.
 */
#include "zorl/ui/registry.hpp"

#include <cmath>
#include <utility>
#include <vector>

#include "zorl/product/crash.hpp"

namespace zorl::ui::registry {

namespace {

struct RectEntry {
  std::string name;
  Rect rect;
};
struct CountEntry {
  std::string name;
  double value = 0;
};
struct HandleEntry {
  // Shared so that visit_handles can pass the pointer itself: a visitor may keep the name past a
  // clear without copying the text.
  std::shared_ptr<const std::string> name;
  Vec2 point;
};

// A list owned by one thread with a single borrow flag: the window's thread is the only
// user, so nothing is locked, but touching a table while it is being visited would
// invalidate the visit and is refused.
template <class Entry>
class Table {
 public:
  explicit Table(const char* what) : what_(what) {}
  ~Table() { gone_ = true; }

  std::vector<Entry>& for_change() {
    check();
    return entries_;
  }
  template <class F>
  void visit(F&& f) {
    check();
    // Set after the check, so a nested visit of the same table is refused as well.
    busy_ = true;
    // Released by a destructor, so the flag also drops when f throws; otherwise every later use of
    // the table would be refused.
    struct Release {
      bool* busy;
      ~Release() { *busy = false; }
    } release{&busy_};
    for (const Entry& e : entries_) f(e);
  }
  template <class F>
  auto read(F&& f) {
    check();
    return f(std::as_const(entries_));
  }
  std::size_t size() const { return entries_.size(); }
  std::size_t capacity() const { return entries_.capacity(); }

 private:
  void check() const {
    if (gone_) product::fail(std::string("the published ") + what_ + " were used while the thread ended");
    if (busy_) product::fail(std::string("the published ") + what_ + " were changed while being read");
  }
  std::vector<Entry> entries_;
  const char* what_;
  bool busy_ = false;
  bool gone_ = false;
};

Table<RectEntry>& rects() {
  thread_local Table<RectEntry> t("rectangles");
  return t;
}
Table<CountEntry>& counts() {
  thread_local Table<CountEntry> t("numbers");
  return t;
}
Table<HandleEntry>& handles() {
  thread_local Table<HandleEntry> t("click points");
  return t;
}

Vec2 centre(const Rect& r) { return {(r.min.x + r.max.x) * 0.5f, (r.min.y + r.max.y) * 0.5f}; }

}  // namespace

void publish_rect(std::string_view name, const Rect& rect) {
  rects().for_change().push_back({std::string(name), rect});
}

void publish_count(std::string_view name, double value) { counts().for_change().push_back({std::string(name), value}); }

void publish_handle(std::string_view name, Vec2 point) {
  handles().for_change().push_back({std::make_shared<const std::string>(name), point});
}

void publish_target(std::string_view name, const Rect& rect) { publish_target_as(name, name, rect); }

void publish_target_as(std::string_view handle_name, std::string_view rect_name, const Rect& rect) {
  publish_handle(handle_name, centre(rect));
  publish_rect(rect_name, rect);
}

std::optional<Vec2> handle_at(std::string_view name) {
  return handles().read([&](const std::vector<HandleEntry>& list) -> std::optional<Vec2> {
    // Searched from the back, so the newest of several points under one name wins: "ok" at (1, 1)
    // and then at (5, 5) gives (5, 5).
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
      if (std::string_view(*it->name) == name) return it->point;
    }
    return std::nullopt;
  });
}

void clear_handles() {
  handles().for_change().clear();
  rects().for_change().clear();
  counts().for_change().clear();
}

void visit_rects(const std::function<void(std::string_view, const Rect&)>& visit) {
  rects().visit([&](const RectEntry& e) { visit(e.name, e.rect); });
}

void visit_counts(const std::function<void(std::string_view, double)>& visit) {
  counts().visit([&](const CountEntry& e) { visit(e.name, e.value); });
}

void visit_handles(const std::function<void(const std::shared_ptr<const std::string>&, Vec2)>& visit) {
  handles().visit([&](const HandleEntry& e) { visit(e.name, e.point); });
}

TableSizes sizes() {
  // These getters skip the borrow check, so sizes can be asked for even during a visit.
  return {rects().size(),     counts().size(),     handles().size(),
          rects().capacity(), counts().capacity(), handles().capacity()};
}

std::optional<Vec2> visible_centre(const Rect& rect, const Rect& clip) {
  const Rect v{{std::fmax(rect.min.x, clip.min.x), std::fmax(rect.min.y, clip.min.y)},
               {std::fmin(rect.max.x, clip.max.x), std::fmin(rect.max.y, clip.max.y)}};
  // Strict, so edges that merely touch give no point. In x, 0..10 clipped to 4..20 leaves 4..10
  // with centre 7, while a clip starting at 10 leaves nothing.
  if (!(v.max.x > v.min.x && v.max.y > v.min.y)) return std::nullopt;
  return centre(v);
}

}  // namespace zorl::ui::registry
