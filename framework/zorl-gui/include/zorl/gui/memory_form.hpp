// Typed access to persisted memory through the JSON record layer. Include from .cpp
// files only: it brings in the forms.
#pragma once

#include <optional>

#include "zorl/core/json_form.hpp"
#include "zorl/gui/memory.hpp"

namespace zorl::gui {

// The value stored under the id read as T; none when absent or when it does not read
// as T (a value of another shape is left for its owner to overwrite).
template <class T>
std::optional<T> persisted(const Memory& memory, WidgetId id) {
  const core::json::Value* v = memory.persisted_value(id);
  if (v == nullptr) return std::nullopt;
  auto read = core::json::from_value<T>(*v);
  if (!read) return std::nullopt;
  return std::move(*read);
}

template <class T>
void persist(Memory& memory, WidgetId id, const T& value, Memory::Keep keep = Memory::Keep::Saved) {
  memory.set_persisted_value(id, core::json::to_value(value), keep);
}

}  // namespace zorl::gui
