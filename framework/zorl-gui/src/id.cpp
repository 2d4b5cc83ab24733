#include "zorl/gui/id.hpp"

#include <fmt/format.h>

namespace zorl::gui {

namespace {
// Each part starts with its kind, so the text "1" and the number 1 differ.
constexpr std::uint64_t text_part = 1;
constexpr std::uint64_t number_part = 2;
}  // namespace

IdHasher::IdHasher(std::uint64_t parent) { hash_.word(parent); }

void IdHasher::text(std::string_view text) {
  hash_.word(text_part);
  hash_.word(text.size());
  hash_.bytes(text);
}

void IdHasher::number(std::uint64_t n) {
  hash_.word(number_part);
  hash_.word(n);
}

WidgetId IdHasher::finish() const { return WidgetId::from_value(hash_.finish()); }

WidgetId WidgetId::with(std::string_view text) const {
  IdHasher h(value_);
  h.text(text);
  return h.finish();
}

std::string WidgetId::hex() const { return fmt::format("{:016x}", value_); }

}  // namespace zorl::gui
