#include "zorl/ui/fields.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "entry.hpp"
#include "zorl/core/utf8.hpp"

namespace zorl::ui::fields {

std::optional<double> parse_number(std::string_view text) {
  if (text.size() > max_entry_bytes || !core::utf8::valid(text)) return std::nullopt;
  const std::string bare = entry::without_white_space(text);
  constexpr std::string_view minus = "\u2212";
  std::string t;
  t.reserve(bare.size());
  for (std::size_t i = 0; i < bare.size();) {
    if (std::string_view(bare).substr(i).starts_with(minus)) {
      t.push_back('-');
      i += minus.size();
    } else {
      t.push_back(bare[i++]);
    }
  }
  if (t.find('.') == std::string::npos) {
    const std::size_t comma = t.find(',');
    if (comma != std::string::npos && t.find(',', comma + 1) == std::string::npos) t[comma] = '.';
  }
  const auto value = entry::decimal(t);
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

double scrub_step(double value) noexcept {
  static constexpr std::array<double, 9> steps{0.01, 0.1, 1.0, 10.0, 100.0, 1e3, 1e4, 1e5, 1e6};
  if (std::isnan(value)) value = 1.0;
  // Clamped while still a double: the logarithm of infinity is infinite, and no cast of
  // it to an integer is defined.
  const double k = std::clamp(std::floor(std::log10(std::fmax(std::fabs(value), 1.0))), 0.0, 8.0);
  return steps[static_cast<std::size_t>(k)];
}

gui::WidgetId expressions_id() { return gui::WidgetId::named("zorl_kit_expressions"); }

std::shared_ptr<const Expressions> expressions(const gui::Context& ctx) {
  const auto* stored = ctx.memory().find_temp<std::shared_ptr<const Expressions>>(expressions_id());
  return stored == nullptr ? nullptr : *stored;
}

void install_expressions(gui::Context& ctx, std::shared_ptr<const Expressions> language) {
  if (!language) {
    ctx.memory().remove_temp(expressions_id());
    return;
  }
  ctx.memory().temp<std::shared_ptr<const Expressions>>(expressions_id()) = std::move(language);
}

}  // namespace zorl::ui::fields
