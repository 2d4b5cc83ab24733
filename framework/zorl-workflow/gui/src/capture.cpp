/*
 * Keeps a copy of the accessibility tree the toolkit builds for a frame and turns it into records
 * free of toolkit types. TreeCapture::install puts a hook on the context; after a frame the hook
 * stores the tree in a slot, and the handles that has_tree and controls are called on share that
 * slot. A mutex in the slot guards the stored tree, for the hook as for the readers. Reading
 * controls passes the stored tree through plain_tree first, so what callers get holds ids as plain
 * numbers.
 */
#include "zorl/workflow_gui/capture.hpp"

#include <algorithm>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

namespace zorl::workflow::tree {

static_assert(role_count == gui::role_count, "the plain record's roles are the toolkit's, in its order");

struct TreeCapture::Slot {
  mutable std::mutex mutex;
  std::optional<gui::AccessTree> tree;
};

namespace {
namespace capture_detail {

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
    // Copied before the lock is taken, so a reader waits for a move at most and not for the
    // copying of a whole tree.
    gui::AccessTree copy = tree;
    const std::lock_guard lock(slot_->mutex);
    slot_->tree = std::move(copy);
  }

 private:
  // The context owns the hook, so it outlives every call.
  const gui::Context* ctx_;
  // Shared with the handles, so the slot stays valid for the hook even when the handles are gone.
  std::shared_ptr<TreeCapture::Slot> slot_;
};

// An empty result means the widget has no on/off state at all, which is not the same as Off.
std::optional<Toggle> toggle_of(const std::optional<gui::Toggled>& state) {
  if (!state) return std::nullopt;
  switch (*state) {
    case gui::Toggled::Off: return Toggle::Off;
    case gui::Toggled::On: return Toggle::On;
    case gui::Toggled::Mixed: return Toggle::Mixed;
  }
  return Toggle::Mixed;
}

}  // namespace capture_detail
}  // namespace

// Casts by number, so both enums must list their roles in the same order; the assertion above
// compares the counts.
Role role_of(gui::Role role) { return static_cast<Role>(static_cast<std::uint8_t>(role)); }

Tree plain_tree(const gui::AccessTree& tree) {
  Tree out;
  out.nodes.reserve(tree.nodes.size());
  for (const gui::AccessNode& n : tree.nodes) {
    Node node;
    node.id = n.id.value();
    node.role = role_of(n.role);
    node.label = n.label;
    node.value = n.value;
    node.number = n.numeric_value;
    node.toggled = capture_detail::toggle_of(n.toggled);
    if (n.bounds) {
      // The order is left, top, right, bottom: a rectangle from (1.5, 2) to (30, 40.25) becomes
      // {1.5, 2, 30, 40.25}.
      node.bounds = std::array<double, 4>{static_cast<double>(n.bounds->min.x), static_cast<double>(n.bounds->min.y),
                                          static_cast<double>(n.bounds->max.x), static_cast<double>(n.bounds->max.y)};
    }
    node.disabled = n.disabled;
    node.clickable = n.clickable;
    node.children.reserve(n.children.size());
    for (const gui::WidgetId child : n.children) node.children.push_back(child.value());
    out.nodes.push_back(std::move(node));
  }
  out.root = tree.root.value();
  if (tree.focus) out.focus = tree.focus->value();
  return out;
}

std::vector<Control> controls(const gui::AccessTree& tree) { return controls(plain_tree(tree)); }

// Looks in contains_pointer and not in hovered, so a control covered by a dialog still counts.
bool under_pointer(const gui::Context& ctx, const Control& control) {
  const gui::InteractionRecord record = ctx.last_interaction();
  return std::ranges::any_of(record.contains_pointer, [&](gui::WidgetId id) { return id.value() == control.id; });
}

TreeCapture TreeCapture::install(gui::Context& ctx) {
  // A context that already has a capture gets no second hook. This return also comes before
  // set_accessibility, so a repeated install leaves a tree that was switched off as it is.
  if (const TreeCapture* kept = ctx.memory().find_temp<TreeCapture>(capture_detail::capture_key)) return *kept;
  auto slot = std::make_shared<Slot>();
  ctx.add_output_hook(capture_detail::Capture(ctx, slot));
  TreeCapture handle(std::move(slot));
  ctx.memory().lasting<TreeCapture>(capture_detail::capture_key, handle);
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
  // Runs under the lock because it reads the slot's tree in place. The qualified name is needed:
  // inside the member, plain controls would find the member itself.
  return tree::controls(*slot_->tree);
}

}  // namespace zorl::workflow::tree
