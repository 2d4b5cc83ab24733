// The system's light or dark choice on Linux: a worker reads the desktop portal's
// "color-scheme" over the session bus at start and again on every change it announces
// (1 dark, 2 light); the frame reads an atomic. No bus or no answer leaves it unknown.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "zorl/gui/style.hpp"

namespace zorl::gui {

// The theme a "color-scheme" value stands for: 1 dark, 2 light, anything else none.
std::optional<Theme> theme_from_color_scheme(std::uint32_t value);

class SystemTheme {
 public:
  // Starts the worker; `changed` runs on the worker after every new answer (hosts wake
  // the window with it).
  explicit SystemTheme(std::function<void()> changed = {});
  ~SystemTheme();
  SystemTheme(const SystemTheme&) = delete;
  SystemTheme& operator=(const SystemTheme&) = delete;

  std::optional<Theme> current() const;
  // Whether the worker has finished its first read (answered or found no portal).
  bool settled() const { return settled_.load(); }

 private:
  void run();

  std::function<void()> changed_;
  std::atomic<int> value_{0};  // 0 none, 1 dark, 2 light
  std::atomic<bool> settled_{false};
  std::atomic<bool> stop_{false};
  std::thread worker_;
};

}  // namespace zorl::gui
