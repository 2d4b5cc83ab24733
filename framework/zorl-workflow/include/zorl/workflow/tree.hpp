// The last frame's accessibility tree, kept by a hook on the context's frame output, and
// its flattening into the controls on screen: what scripts name controls by and what
// agents are told is in the window. Window thread; the kept tree sits behind a lock.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zorl/core/json.hpp"
#include "zorl/gui/access.hpp"
#include "zorl/gui/context.hpp"

namespace zorl::workflow::tree {

using Value = zorl::core::json::Value;

// One node of the tree as a control on screen; a plain value.
struct Control {
  std::optional<double> number;      // the numeric value (sliders, number fields)
  std::string name;                  // cleaned with `plain`; may be empty
  std::optional<std::string> value;  // cleaned; none when missing or empty once cleaned
  std::uint64_t id = 0;              // the widget id
  std::optional<std::array<float, 4>> bounds;  // min x, min y, max x, max y
  bool disabled = false;
  bool clickable = false;
  std::optional<bool> toggled;  // none without a toggle state; any state but off is true
  gui::Role role = gui::Role::Unknown;
  std::uint8_t layer = 0;  // 0 the window, 1 inside a dialog, 2 inside a menu

  // The nine members "bounds", "clickable", "enabled", "layer", "name", "number", "role",
  // "toggled" and "value", in that order; what is absent is null.
  Value to_json() const;
  friend bool operator==(const Control&, const Control&) = default;
};

// The layer a role opens: 2 for a menu, 1 for a dialog, else 0.
std::uint8_t layer_of(gui::Role role);

// The controls of a tree in depth-first pre-order, children in order, from its root (or
// its focused node when the root is not among its nodes); unreachable nodes are left out.
std::vector<Control> controls(const gui::AccessTree& tree);

// The text without Private Use Area characters (icon glyphs), its Unicode white space
// runs made single spaces and none at either end.
std::string plain(std::string_view text);

// A shared handle to the one slot per context that holds the last frame's tree.
class TreeCapture {
 public:
  // The context's capture: the one made by the first call, which hooks the frame output
  // and turns the tree on; later calls share its slot.
  static TreeCapture install(gui::Context& ctx);
  // Whether a frame has ended with the tree on since the capture was installed.
  bool has_tree() const;
  // The controls of the kept tree; none before the first frame.
  std::vector<Control> controls() const;

  struct Slot;

 private:
  explicit TreeCapture(std::shared_ptr<Slot> slot) : slot_(std::move(slot)) {}
  std::shared_ptr<Slot> slot_;
};

}  // namespace zorl::workflow::tree
