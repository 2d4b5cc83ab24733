// Records the core holds for the areas above it without knowing their types: each area
// reaches its own through an accessor it defines, so the core's header names them only
// ahead and a change to one recompiles that area and the screens that read it, not the
// whole state.
#pragma once

#include <memory>
#include <utility>
#include <vector>

namespace tavelo::app {

class Slots {
 public:
  Slots() = default;
  Slots(Slots&&) noexcept = default;
  Slots& operator=(Slots&&) noexcept = default;
  // A copy would share the records, so there is none.
  Slots(const Slots&) = delete;
  Slots& operator=(const Slots&) = delete;

  // The record of type `T` (told apart by `Tag` where one type is kept twice), made
  // value-initialised on first use; it lives as long as this holder. Only the window's
  // thread makes records.
  template <class T, class Tag = T>
  T& get() const {
    const void* key = &slot_key<T, Tag>;
    for (const auto& [k, record] : records_) {
      if (k == key) return *static_cast<T*>(record.get());
    }
    auto made = std::make_shared<T>();
    T& out = *made;
    records_.emplace_back(key, std::move(made));
    return out;
  }

 private:
  // One address per kept type; `shared_ptr<void>` destroys each record as its own type.
  template <class T, class Tag>
  static constexpr char slot_key = 0;
  mutable std::vector<std::pair<const void*, std::shared_ptr<void>>> records_;
};

}  // namespace tavelo::app
