// The per-context memory of widgets: typed temporary values, and persisted values in
// their JSON form, saved with the window geometry in one file. The reader of that file
// caps its size and skips damaged entries.
//
// A temporary value is a widget's scratch state: it goes once no one has read or written
// it for `unused_frames` frames, so the widgets of a sheet long gone leave nothing behind.
// What is installed once and read only now and then (a hook's flag, a port, a shared
// state) is stored with `lasting` and stays until removed.
//
// Values first stored while an owner is set (`Context::owned_by`, around the panels of one
// document) belong to it: they stay however long they go unused, as a document in a
// background tab keeps its panels as they were, and all go at once with `forget_owned`
// when the owner does. A value later used under another owner or under none is shared
// and no longer belongs to anyone, so one owner going never takes what others use.
#pragma once

#include <any>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "zorl/core/error.hpp"
#include "zorl/core/json.hpp"
#include "zorl/gui/id.hpp"

namespace zorl::gui {

// Where the window was, in screen points; `maximized` wins over the size when set.
struct WindowGeometry {
  std::optional<float> x;
  std::optional<float> y;
  float width = 0;
  float height = 0;
  bool maximized = false;
  friend bool operator==(const WindowGeometry&, const WindowGeometry&) = default;
};

class Memory {
 public:
  Memory();
  ~Memory();
  Memory(Memory&&) noexcept;
  Memory& operator=(Memory&&) noexcept;

  // ---- temporary values: never saved ----

  // The value stored under the id, made from `init` when there is none or it has another type.
  template <class T>
  T& temp(WidgetId id, T init = T{}) {
    return slot<T>(id, std::move(init), false);
  }
  // The same, kept however long no one looks at it (until removed or the context ends).
  template <class T>
  T& lasting(WidgetId id, T init = T{}) {
    return slot<T>(id, std::move(init), true);
  }
  // Reading a value counts as a use: it keeps the value as writing does.
  template <class T>
  const T* find_temp(WidgetId id) const {
    const auto it = temp_.find(id);
    if (it == temp_.end()) return nullptr;
    it->second.used = frame_;
    it->second.owner = used_by(it->second.owner);
    return std::any_cast<T>(&it->second.value);
  }
  void remove_temp(WidgetId id) { temp_.erase(id); }
  std::size_t temp_count() const { return temp_.size(); }

  // Counts a frame; now and then the temporary values unused for `unused_frames` frames
  // go. The context calls it as each frame begins.
  void next_frame();
  static constexpr std::uint64_t unused_frames = 1800;
  // How often the unused values are looked for: one goes at most this many frames late.
  static constexpr std::uint64_t sweep_every = 64;

  // ---- owners ----

  // The owner values stored from now on belong to; none (the empty id) by default.
  WidgetId owner() const { return owner_; }
  void set_owner(WidgetId owner) { owner_ = owner; }
  // Drops every value, temporary or persisted, that belongs to `owner`.
  void forget_owned(WidgetId owner);

  // ---- persisted values in their JSON form (typed access: memory_form.hpp) ----

  // A value the person set is saved with the file; one a widget only holds for this run
  // (its default, written back so the run reads it as it did the first time) reads the
  // same until the program ends but is left out of the file.
  enum class Keep : std::uint8_t { Saved, ThisRun };

  // The stored value, or none.
  const core::json::Value* persisted_value(WidgetId id) const;
  void set_persisted_value(WidgetId id, core::json::Value value, Keep keep = Keep::Saved);
  void remove_persisted(WidgetId id);
  std::size_t persisted_count() const;

  std::optional<WindowGeometry> window;

  // ---- the file ----

  // The file's text: pretty JSON with "format", "window" and "values" (ids as 16 hex digits).
  std::string to_text() const;
  // Reads the file's text; damaged entries are skipped and counted. A text that is not a
  // memory file at all gives the sentence that says why.
  struct Loaded;
  static core::Result<Loaded> from_text(std::string_view text);

  // Reads the file at `path`, at most `max_file_bytes` of it. A missing file is an empty
  // memory; a larger, unreadable or broken one gives its sentence.
  static core::Result<Loaded> load(const std::filesystem::path& path);
  // Writes it through write_atomic.
  core::Status save(const std::filesystem::path& path) const;
  // Moves a file that did not load out of the way, under a name that no later damaged
  // file takes (`zorl::product::set_aside`): where it is now, or why it stayed.
  static core::Result<std::filesystem::path> set_aside(const std::filesystem::path& path);

  static constexpr std::size_t max_file_bytes = std::size_t{8} << 20;
  // Entries past this many are skipped as damaged: a file this large was not written here.
  static constexpr std::size_t max_entries = 100'000;

 private:
  struct Temp {
    std::any value;
    mutable std::uint64_t used = 0;  // the frame it was last read or written in
    mutable WidgetId owner;          // none once shared
    bool lasting = false;
  };
  // Who a value belongs to once used now: its owner while only that owner uses it.
  WidgetId used_by(WidgetId owner) const { return owner == owner_ ? owner : WidgetId{}; }
  template <class T>
  T& slot(WidgetId id, T&& init, bool lasting) {
    const auto [it, made] = temp_.try_emplace(id);
    Temp& t = it->second;
    t.used = frame_;
    t.owner = made ? owner_ : used_by(t.owner);
    t.lasting = t.lasting || lasting;
    if (T* v = std::any_cast<T>(&t.value)) return *v;
    t.value = std::move(init);
    return *std::any_cast<T>(&t.value);
  }

  struct Persisted;
  std::unordered_map<WidgetId, Temp> temp_;
  std::uint64_t frame_ = 0;
  WidgetId owner_;
  std::unique_ptr<Persisted> persisted_;
};

struct Memory::Loaded {
  Memory memory;
  std::size_t skipped = 0;  // damaged entries left out
};

}  // namespace zorl::gui
