// The toolkit's side of the controls on screen: the last frame's accessibility tree, kept
// by a hook on the context's frame output, made the plain record the GUI-free lookups
// read, and the toolkit's record of the widgets under the pointer. Window thread; the
// kept tree sits behind a lock.
#pragma once

#include <memory>
#include <vector>

#include "zorl/gui/access.hpp"
#include "zorl/gui/context.hpp"
#include "zorl/workflow/tree.hpp"

namespace zorl::workflow::tree {

// The toolkit's role as the plain record's (both lists keep the same order).
Role role_of(gui::Role role);

// The plain record of a frame's tree.
Tree plain_tree(const gui::AccessTree& tree);

// The controls of a frame's tree (`controls` over its plain record).
std::vector<Control> controls(const gui::AccessTree& tree);

// Whether the control's widget contained the pointer in the context's last frame,
// whatever lay above it.
bool under_pointer(const gui::Context& ctx, const Control& control);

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
