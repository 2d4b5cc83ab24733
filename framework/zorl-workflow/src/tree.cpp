#include "zorl/workflow/tree.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cmath>
#include <mutex>
#include <nlohmann/json.hpp>
#include <unordered_map>
#include <utility>

namespace zorl::workflow::tree {

struct TreeCapture::Slot {
  mutable std::mutex mutex;
  std::optional<gui::AccessTree> tree;
};

namespace {
namespace tree_detail {

const gui::WidgetId capture_key = gui::WidgetId::named("zorl_tree_capture");

// The hook the context runs after every frame: it keeps a copy of the frame's tree. A
// frame ended with the tree off carries only the window's node, so the slot keeps what
// it had.
class Capture {
 public:
  static constexpr std::string_view name = "zorl tree capture";
  Capture(const gui::Context& ctx, std::shared_ptr<TreeCapture::Slot> slot) : ctx_(&ctx), slot_(std::move(slot)) {}
  void operator()(const gui::FrameOutput&, const gui::AccessTree& tree) const {
    if (!ctx_->accessibility()) return;
    gui::AccessTree copy = tree;
    const std::lock_guard lock(slot_->mutex);
    slot_->tree = std::move(copy);
  }

 private:
  // The context owns the hook, so it outlives every call.
  const gui::Context* ctx_;
  std::shared_ptr<TreeCapture::Slot> slot_;
};

bool private_use(UChar32 c) { return c >= 0xE000 && c <= 0xF8FF; }

bool names_from_value(gui::Role role) { return role == gui::Role::ComboBox || role == gui::Role::Label; }

std::optional<bool> toggled_of(const std::optional<gui::Toggled>& state) {
  if (!state) return std::nullopt;
  return *state != gui::Toggled::Off;
}

}  // namespace tree_detail
}  // namespace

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

std::uint8_t layer_of(gui::Role role) {
  if (role == gui::Role::Menu) return 2;
  if (role == gui::Role::Dialog) return 1;
  return 0;
}

std::vector<Control> controls(const gui::AccessTree& tree) {
  std::unordered_map<gui::WidgetId, const gui::AccessNode*> index;
  index.reserve(tree.nodes.size());
  for (const gui::AccessNode& node : tree.nodes) index.try_emplace(node.id, &node);

  std::vector<Control> out;
  std::vector<std::pair<gui::WidgetId, std::uint8_t>> stack;
  if (index.contains(tree.root)) {
    stack.emplace_back(tree.root, 0);
  } else if (tree.focus) {
    stack.emplace_back(*tree.focus, 0);
  }
  // Each node is listed once even if a damaged tree names it twice as a child, so a
  // cycle cannot run forever.
  std::unordered_map<gui::WidgetId, bool> seen;
  while (!stack.empty()) {
    const auto [id, inherited] = stack.back();
    stack.pop_back();
    const auto found = index.find(id);
    if (found == index.end() || !seen.try_emplace(id, true).second) continue;
    const gui::AccessNode& node = *found->second;
    Control c;
    c.layer = std::max(inherited, layer_of(node.role));
    c.name = plain(node.label);
    std::string value = plain(node.value);
    if (c.name.empty() && tree_detail::names_from_value(node.role)) c.name = value;
    if (!value.empty()) c.value = std::move(value);
    c.number = node.numeric_value;
    if (node.bounds) c.bounds = std::array<float, 4>{node.bounds->min.x, node.bounds->min.y, node.bounds->max.x, node.bounds->max.y};
    c.disabled = node.disabled;
    c.clickable = node.clickable;
    c.toggled = tree_detail::toggled_of(node.toggled);
    c.role = node.role;
    c.id = node.id.value();
    const std::uint8_t layer = c.layer;
    out.push_back(std::move(c));
    for (auto child = node.children.rbegin(); child != node.children.rend(); ++child) stack.emplace_back(*child, layer);
  }
  return out;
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
  out["role"] = std::string(gui::role_name(role));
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

TreeCapture TreeCapture::install(gui::Context& ctx) {
  if (const TreeCapture* kept = ctx.memory().find_temp<TreeCapture>(tree_detail::capture_key)) return *kept;
  auto slot = std::make_shared<Slot>();
  ctx.add_output_hook(tree_detail::Capture(ctx, slot));
  TreeCapture handle(std::move(slot));
  ctx.memory().temp<TreeCapture>(tree_detail::capture_key, handle);
  ctx.set_accessibility(true);
  return handle;
}

bool TreeCapture::has_tree() const {
  const std::lock_guard lock(slot_->mutex);
  return slot_->tree.has_value();
}

std::vector<Control> TreeCapture::controls() const {
  const std::lock_guard lock(slot_->mutex);
  if (!slot_->tree) return {};
  return tree::controls(*slot_->tree);
}

}  // namespace zorl::workflow::tree
