#include "zorl/workflow/tree.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace zorl::workflow::tree {

namespace {
namespace tree_detail {

bool private_use(UChar32 c) { return c >= 0xE000 && c <= 0xF8FF; }

bool names_from_value(Role role) { return role == Role::ComboBox || role == Role::Label; }

std::optional<bool> toggled_of(const std::optional<Toggle>& state) {
  if (!state) return std::nullopt;
  return *state != Toggle::Off;
}

// Large enough to be hit by a pointer and open to one.
bool usable(const Control& c) {
  if (c.disabled || !c.bounds) return false;
  const auto& b = *c.bounds;
  return b[2] - b[0] > 0.5f && b[3] - b[1] > 0.5f;
}

}  // namespace tree_detail
}  // namespace

bool text_role(Role role) {
  return role == Role::TextRun || role == Role::Label || role == Role::Paragraph || role == Role::Heading;
}

bool field_role(Role role) {
  return role == Role::TextInput || role == Role::MultilineTextInput || role == Role::SearchInput ||
         role == Role::Canvas || role == Role::Slider || role == Role::SpinButton;
}

std::string plain(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool gap = false;  // white space seen since the last piece
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  std::int32_t i = 0;
  while (i < length) {
    const std::int32_t start = i;
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    if (c >= 0 && tree_detail::private_use(c)) continue;
    if (c >= 0 && u_hasBinaryProperty(c, UCHAR_WHITE_SPACE)) {
      gap = true;
      continue;
    }
    if (gap && !out.empty()) out.push_back(' ');
    gap = false;
    // A byte that is not UTF-8 is kept as it stands; the JSON writer repairs it.
    out.append(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
  }
  return out;
}

std::uint8_t layer_of(Role role) {
  if (role == Role::Menu) return 2;
  if (role == Role::Dialog) return 1;
  return 0;
}

std::vector<Control> controls(const Tree& tree) {
  std::unordered_map<std::uint64_t, const Node*> index;
  index.reserve(tree.nodes.size());
  for (const Node& node : tree.nodes) index.try_emplace(node.id, &node);

  std::vector<Control> out;
  std::vector<std::pair<std::uint64_t, std::uint8_t>> stack;
  if (tree.root && index.contains(*tree.root)) {
    stack.emplace_back(*tree.root, 0);
  } else if (tree.focus) {
    stack.emplace_back(*tree.focus, 0);
  }
  // Each node is listed once even if a damaged tree names it twice as a child, so a
  // cycle cannot run forever.
  std::unordered_set<std::uint64_t> visited;
  visited.reserve(tree.nodes.size());
  while (!stack.empty()) {
    const auto [id, inherited] = stack.back();
    stack.pop_back();
    const auto found = index.find(id);
    if (found == index.end() || !visited.insert(id).second) continue;
    const Node& node = *found->second;
    Control c;
    c.layer = std::max(inherited, layer_of(node.role));
    c.name = plain(node.label);
    std::string value = plain(node.value);
    if (c.name.empty() && tree_detail::names_from_value(node.role)) c.name = value;
    if (!value.empty()) c.value = std::move(value);
    c.number = node.number;
    if (node.bounds) {
      const auto& b = *node.bounds;
      c.bounds = std::array<float, 4>{static_cast<float>(b[0]), static_cast<float>(b[1]), static_cast<float>(b[2]),
                                      static_cast<float>(b[3])};
    }
    c.disabled = node.disabled;
    c.clickable = node.clickable;
    c.toggled = tree_detail::toggled_of(node.toggled);
    c.role = node.role;
    c.id = node.id;
    const std::uint8_t layer = c.layer;
    out.push_back(std::move(c));
    for (auto child = node.children.rbegin(); child != node.children.rend(); ++child) stack.emplace_back(*child, layer);
  }
  return out;
}

std::optional<Control> find(const std::vector<Control>& controls, std::string_view name, std::size_t nth) {
  const std::string want = plain(name);
  std::vector<const Control*> candidates;
  for (const Control& c : controls) {
    if (tree_detail::usable(c) && c.name == want) candidates.push_back(&c);
  }
  if (candidates.empty()) {
    for (const Control& c : controls) {
      if (tree_detail::usable(c) && c.name.starts_with(want)) candidates.push_back(&c);
    }
  }
  if (candidates.empty()) return std::nullopt;
  std::uint8_t top = 0;
  for (const Control* c : candidates) top = std::max(top, c->layer);
  std::erase_if(candidates, [&](const Control* c) { return c->layer != top; });
  const auto pressable = [](const Control* c) { return c->clickable && !text_role(c->role); };
  const auto clickable = [](const Control* c) { return c->clickable; };
  if (std::ranges::any_of(candidates, pressable)) {
    std::erase_if(candidates, [&](const Control* c) { return !pressable(c); });
  } else if (std::ranges::any_of(candidates, clickable)) {
    std::erase_if(candidates, [&](const Control* c) { return !clickable(c); });
  }
  const std::size_t at = nth == 0 ? 0 : nth - 1;
  if (at >= candidates.size()) return std::nullopt;
  return *candidates[at];
}

std::optional<Control> field_after(const std::vector<Control>& controls, std::string_view label) {
  const std::string want = plain(label);
  std::optional<std::uint8_t> top;
  for (const Control& c : controls) {
    if (c.name == want) top = std::max(top.value_or(0), c.layer);
  }
  if (!top) return std::nullopt;
  const auto named =
      std::ranges::find_if(controls, [&](const Control& c) { return c.name == want && c.layer == *top; });
  const auto field = [](const Control& c) { return field_role(c.role) && c.bounds.has_value(); };
  // A drop-down named by the label is read itself: its value is the choice it shows.
  if (field(*named) || (named->role == Role::ComboBox && named->bounds.has_value())) return *named;
  const auto after = std::find_if(std::next(named), controls.end(), field);
  if (after == controls.end()) return std::nullopt;
  return *after;
}

Value Control::to_json() const {
  Value out = Value::object();
  if (bounds) {
    Value box = Value::array();
    for (const float v : *bounds) box.push_back(static_cast<double>(v));
    out["bounds"] = std::move(box);
  } else {
    out["bounds"] = nullptr;
  }
  out["clickable"] = clickable;
  out["enabled"] = !disabled;
  out["layer"] = layer;
  out["name"] = name;
  if (number && std::isfinite(*number)) {
    out["number"] = *number;
  } else {
    out["number"] = nullptr;
  }
  out["role"] = std::string(role_name(role));
  if (toggled) {
    out["toggled"] = *toggled;
  } else {
    out["toggled"] = nullptr;
  }
  if (value) {
    out["value"] = *value;
  } else {
    out["value"] = nullptr;
  }
  return out;
}

}  // namespace zorl::workflow::tree
