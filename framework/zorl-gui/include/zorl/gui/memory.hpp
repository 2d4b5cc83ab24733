// The per-context memory of widgets: typed temporary values that live as long as the
// context, and persisted values in their JSON form, saved with the window geometry in
// one file. The reader of that file caps its size and skips damaged entries.
#pragma once

#include <any>
#include <cstddef>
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
    std::any& slot = temp_[id];
    if (T* v = std::any_cast<T>(&slot)) return *v;
    slot = std::move(init);
    return *std::any_cast<T>(&slot);
  }
  template <class T>
  const T* find_temp(WidgetId id) const {
    const auto it = temp_.find(id);
    return it == temp_.end() ? nullptr : std::any_cast<T>(&it->second);
  }
  void remove_temp(WidgetId id) { temp_.erase(id); }

  // ---- persisted values in their JSON form (typed access: memory_form.hpp) ----

  // The stored value, or none.
  const core::json::Value* persisted_value(WidgetId id) const;
  void set_persisted_value(WidgetId id, core::json::Value value);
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
  struct Persisted;
  std::unordered_map<WidgetId, std::any> temp_;
  std::unique_ptr<Persisted> persisted_;
};

struct Memory::Loaded {
  Memory memory;
  std::size_t skipped = 0;  // damaged entries left out
};

}  // namespace zorl::gui
