// Widget ids: 64-bit keys made from a parent id and a text, a number or a tuple of them
// with SipHash-1-3, so equal paths give equal ids in every build. The toolkit below sees
// only a 32-bit fold of them.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "zorl/core/siphash.hpp"

namespace zorl::gui {

class WidgetId;

// Takes the parts of one id in order; a text and a number that happen to share bytes
// never give the same id, since every part carries its kind.
class IdHasher {
 public:
  explicit IdHasher(std::uint64_t parent);
  void text(std::string_view text);
  void number(std::uint64_t n);
  WidgetId finish() const;

 private:
  core::SipHash13 hash_;
};

class WidgetId {
 public:
  constexpr WidgetId() = default;
  static constexpr WidgetId from_value(std::uint64_t value) {
    WidgetId id;
    id.value_ = value;
    return id;
  }
  // A top-level id from a name ("zorl_menu_row").
  static WidgetId named(std::string_view text) { return WidgetId{}.with(text); }

  WidgetId with(std::string_view text) const;
  WidgetId with(const char* text) const { return with(std::string_view(text)); }
  WidgetId with(const std::string& text) const { return with(std::string_view(text)); }
  template <std::integral N>
  WidgetId with(N n) const {
    IdHasher h(value_);
    h.number(static_cast<std::uint64_t>(n));
    return h.finish();
  }
  // One id from several parts at once: with_all("row", 3) differs from with("row").with(3).
  template <class... Parts>
  WidgetId with_all(const Parts&... parts) const {
    IdHasher h(value_);
    h.number(sizeof...(Parts));
    (add_part(h, parts), ...);
    return h.finish();
  }

  constexpr std::uint64_t value() const { return value_; }
  // What the toolkit is given: both halves folded, never 0 (the toolkit's "no id").
  constexpr std::uint32_t folded() const {
    const auto f = static_cast<std::uint32_t>(value_) ^ static_cast<std::uint32_t>(value_ >> 32);
    return f == 0 ? 1u : f;
  }
  // Sixteen lower-case hexadecimal digits, as the memory file keys values.
  std::string hex() const;

  friend constexpr auto operator<=>(const WidgetId&, const WidgetId&) = default;

 private:
  template <class P>
  static void add_part(IdHasher& h, const P& part) {
    if constexpr (std::integral<P>) {
      h.number(static_cast<std::uint64_t>(part));
    } else {
      h.text(std::string_view(part));
    }
  }

  std::uint64_t value_ = 0;
};

}  // namespace zorl::gui

template <>
struct std::hash<zorl::gui::WidgetId> {
  std::size_t operator()(const zorl::gui::WidgetId& id) const noexcept { return static_cast<std::size_t>(id.value()); }
};
