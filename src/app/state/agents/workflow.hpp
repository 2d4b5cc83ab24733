// The window's state as a workflow script reaches it: the checks of its own, the
// operations the driver and the checks call, and the slot of the running workflow. The
// state's own members already use the plain names (`tool`, `front`, `toasts`), so a
// small view over the state carries the workflow library's operations instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "zorl/core/json.hpp"
#include "zorl/workflow/app.hpp"
#include "zorl/workflow/port.hpp"

namespace zorl::product {
struct Product;
}
namespace tavelo::app {
class App;
}

namespace tavelo::app {
namespace workflow {

// Steps of the application's own: there are none, and no script line makes one.
struct Step {
  friend bool operator==(const Step&, const Step&) = default;
};

// Checks of the application's own.
struct Check {
  // The first selected object's stitch direction, in degrees.
  struct Angle {
    double degrees = 0.0;
    friend bool operator==(const Angle&, const Angle&) = default;
  };
  // The front document's plain stitches number more than this.
  struct Stitches {
    std::uint64_t over = 0;
    friend bool operator==(const Stitches&, const Stitches&) = default;
  };
  // The front design's first objects, by name, in sewing order.
  struct Order {
    std::vector<std::string> names;
    friend bool operator==(const Order&, const Order&) = default;
  };
  std::variant<Angle, Stitches, Order> what;
  friend bool operator==(const Check&, const Check&) = default;
};

// The state seen by a script; made afresh wherever the driver is called, it holds
// nothing but the state.
class Scripted {
 public:
  using Step = workflow::Step;
  using Check = workflow::Check;

  explicit Scripted(App& app) : app_(&app) {}
  App& app() const { return *app_; }

  // "angle" DEG and "stitches" ">" N are the application's; every other "expect" line
  // goes to the library's own checks.
  static zorl::workflow::CheckParse<Check> parse_check(std::span<const std::string> words);

  // The command table's row, run as a menu pick would (kind 0) or on a person's behalf
  // (any other kind); the reply, or the failure's sentence.
  std::expected<zorl::core::json::Value, std::string> run_command(std::string_view id,
                                                                  const zorl::core::json::Value& params,
                                                                  std::uint8_t kind);
  // The first selected object's font when it is lettering.
  std::optional<std::string> font() const;
  std::optional<std::string> tool() const;
  std::expected<std::string, std::string> check(const Check& check);
  std::optional<std::string> front() const;
  std::vector<std::string> toasts() const;
  // Where the canvas shows a design point now; absent while the canvas has no place in
  // the window yet (before its first frame), so no pointer goes to a point that is not
  // a number.
  std::optional<zorl::workflow::ScreenPos> screen_at(zorl::workflow::Point at) const;
  std::size_t object_count() const;
  std::size_t selected_count() const;
  bool unsaved() const;
  std::size_t open_documents() const;

  static std::optional<zorl::workflow::Workflow<Scripted>>& WORKFLOW(Scripted& app);

 private:
  App* app_;
};

// The state's slot for the running workflow: empty unless a script drives the run. It
// keeps the driver's own header out of the state's, so the driver is compiled once.
class Slot {
 public:
  Slot();
  ~Slot();
  Slot(Slot&& other) noexcept;
  Slot& operator=(Slot&& other) noexcept;

  bool has_value() const;
  explicit operator bool() const { return has_value(); }
  std::optional<zorl::workflow::Workflow<Scripted>>& get();

  // The script the product's environment names, read and parsed, on the window `port`;
  // none named leaves the slot empty. A script that can't be read or parsed ends the
  // process with status 2.
  void start(const zorl::product::Product& product, std::unique_ptr<zorl::workflow::port::Port> port);
  // The frame's raw input, before anything else sees it.
  static void drive_in(App& app, zorl::workflow::port::Frame& frame);
  // The window is closing: the script's verdict.
  void on_exit();

 private:
  std::unique_ptr<std::optional<zorl::workflow::Workflow<Scripted>>> held_;
};

}  // namespace workflow
}  // namespace tavelo::app
