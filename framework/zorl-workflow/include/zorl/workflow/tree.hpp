// The controls on screen, as scripts and agents see them: a plain record of one frame's
// accessibility tree, its flattening into controls with their layers and cleaned names,
// their JSON form, and the lookups by name a script's steps and checks use. Nothing here
// needs the toolkit; the toolkit part (zorl/workflow_gui) fills the record from a frame.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zorl/core/access_role.hpp"
#include "zorl/core/json.hpp"

namespace zorl::workflow::tree {

using Value = zorl::core::json::Value;

// The roles of the accessibility tree, the toolkit's own list.
using Role = core::access::Role;
using core::access::role_count;
using core::access::role_name;

// Roles a label or text is shown in, and roles that take input a script can type or drag.
bool text_role(Role role);
bool field_role(Role role);

enum class Toggle : std::uint8_t { Off, On, Mixed };

// One node of a frame's tree as the toolkit published it; the id is the widget's id.
struct Node {
  std::uint64_t id = 0;
  Role role = Role::Unknown;
  std::string label;
  std::string value;
  std::optional<double> number;
  std::optional<Toggle> toggled;
  std::optional<std::array<double, 4>> bounds;  // min x, min y, max x, max y
  bool disabled = false;
  bool clickable = false;
  std::vector<std::uint64_t> children;
  friend bool operator==(const Node&, const Node&) = default;
};

// One frame's tree: its nodes, its root when it carries the whole tree, its focused node.
struct Tree {
  std::vector<Node> nodes;
  std::optional<std::uint64_t> root;
  std::optional<std::uint64_t> focus;
  friend bool operator==(const Tree&, const Tree&) = default;
};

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
  Role role = Role::Unknown;
  std::uint8_t layer = 0;  // 0 the window, 1 inside a dialog, 2 inside a menu

  // The nine members "bounds", "clickable", "enabled", "layer", "name", "number", "role",
  // "toggled" and "value", in that order; what is absent is null.
  Value to_json() const;
  friend bool operator==(const Control&, const Control&) = default;
};

// The layer a role opens: 2 for a menu, 1 for a dialog, else 0.
std::uint8_t layer_of(Role role);

// The controls of a tree in depth-first pre-order, children in order, from its root (or
// its focused node when the root is not among its nodes); unreachable nodes are left out
// and a node named twice (a damaged tree, a cycle) is listed once.
std::vector<Control> controls(const Tree& tree);

// The text without Private Use Area characters (icon glyphs), its Unicode white space
// runs made single spaces and none at either end.
std::string plain(std::string_view text);

// The control a person would mean by the name: among the usable ones (larger than half a
// pixel each way, enabled) those named so exactly, else those whose name begins so; of
// them the ones on the highest layer, then the clickable non-text ones, else the
// clickable ones, else all; the nth of what is left, counting from 1 (0 is taken as 1).
std::optional<Control> find(const std::vector<Control>& controls, std::string_view name, std::size_t nth = 1);

// The input that a label names: the first control named so on the highest layer such a
// control sits on, when it is a field with bounds itself, else the first field with
// bounds after it in the list, wherever it lies.
std::optional<Control> field_after(const std::vector<Control>& controls, std::string_view label);

}  // namespace zorl::workflow::tree
