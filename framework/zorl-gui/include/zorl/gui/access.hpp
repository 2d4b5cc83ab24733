// The accessibility tree: every widget publishes a node (id = widget id) with a role,
// texts, state, bounds and children; nodes nest by region, areas add a layer node under
// the window's root. At the end of a frame the tree becomes the context's last tree and
// goes to the output hooks with the frame's output.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zorl/core/access_role.hpp"
#include "zorl/gui/geometry.hpp"
#include "zorl/gui/id.hpp"

namespace zorl::gui {

// The roles of the accessibility tree, in the order of their identifiers' list.
using Role = core::access::Role;
using core::access::role_count;
using core::access::role_name;

enum class Toggled : std::uint8_t { Off, On, Mixed };
enum class Orientation : std::uint8_t { Horizontal, Vertical };
enum class Live : std::uint8_t { Off, Polite, Assertive };

struct AccessNode {
  WidgetId id;
  Role role = Role::Unknown;
  std::string label;
  std::string description;
  std::string value;
  std::optional<double> numeric_value;
  std::optional<Toggled> toggled;
  std::optional<bool> selected;
  std::optional<bool> expanded;
  std::optional<Orientation> orientation;
  Live live = Live::Off;
  std::optional<Rect> bounds;
  bool disabled = false;
  bool focusable = false;
  bool clickable = false;
  std::vector<WidgetId> children;
  friend bool operator==(const AccessNode&, const AccessNode&) = default;
};

struct AccessTree {
  std::vector<AccessNode> nodes;  // in the order they were published, the root first
  WidgetId root;
  std::optional<WidgetId> focus;
  const AccessNode* find(WidgetId id) const;
};

// The last frame's record of what the pointer did.
struct InteractionRecord {
  std::vector<WidgetId> hovered;
  std::vector<WidgetId> contains_pointer;
  std::optional<WidgetId> clicked;
  std::optional<WidgetId> pressed;  // the widget the primary button went down on
  std::uint8_t press_count = 0;     // that press's number in a quick run (2 a double click)
};

}  // namespace zorl::gui
