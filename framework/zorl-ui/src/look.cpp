#include "zorl/ui/look.hpp"

#include <algorithm>
#include <atomic>
#include <mutex>

#include <fmt/format.h>

#include "zorl/look/themes.hpp"
#include "zorl/product/crash.hpp"
#include "zorl/theme/documents.hpp"

namespace zorl::ui::look {

namespace files = theme::files;

Themes Themes::create(std::string_view product_id, const std::vector<files::Source>& classic_sources,
                      std::string_view dark_id, std::string_view light_id, Tune tune) {
  Themes out;
  auto classic = files::read_builtin(classic_sources);
  if (!classic) product::fail(fmt::format("{}'s Classic themes read: {}", product_id, classic.error().message));
  for (std::size_t i = 0; i < 2; ++i) {
    const std::string_view id = i == 0 ? dark_id : light_id;
    const auto it = std::find_if(classic->begin(), classic->end(), [&](const files::ThemeFile& f) { return f.id == id; });
    if (it == classic->end()) product::fail(fmt::format("{} has no Classic theme {}", product_id, id));
    const theme::Tokens tokens = files::resolve_for_tab(*it, {}, std::nullopt);
    out.pair[i] = tune ? tune(tokens) : tokens;
  }
  out.files = std::move(*classic);
  out.files.push_back(*files::mode_file("light"));
  out.files.push_back(*files::mode_file("dark"));
  auto shared = files::read_builtin(zorl::look::themes::shared());
  if (!shared) product::fail("the built-in themes read: " + shared.error().message);
  for (auto& f : *shared) out.files.push_back(std::move(f));
  for (const auto& f : out.files) out.choices.push_back(theme_picker::ThemeChoice::from_file(f, false));
  out.dark_id = dark_id;
  out.light_id = light_id;
  out.tune = tune;
  return out;
}

namespace app {
namespace {

std::once_flag once;
Hooks stored;
std::atomic<bool> registered{false};

}  // namespace

void register_hooks(ThemesFn themes, StyleFn style) {
  std::call_once(once, [&] {
    stored = {themes, style};
    registered.store(true, std::memory_order_release);
  });
}

const Hooks& hooks() {
  if (!registered.load(std::memory_order_acquire)) {
    product::fail("zorl_ui::look::app: no app's themes registered (zorl_ui::look::app::register)");
  }
  return stored;
}

}  // namespace app

}  // namespace zorl::ui::look
