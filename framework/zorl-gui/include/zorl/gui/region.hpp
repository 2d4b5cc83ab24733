// Regions and responses. A region is a place on screen that widgets are laid out in: it
// has an id, a parent, tags that lookups find walking outwards, a shared style copied on
// first change, a layout with its cursor, the rect it may use, a clip rect and an
// enabled flag. `allocate` places a widget, registers it with the toolkit and answers
// what the pointer did to it this frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "zorl/gui/access.hpp"
#include "zorl/gui/geometry.hpp"
#include "zorl/gui/id.hpp"
#include "zorl/gui/painter.hpp"
#include "zorl/gui/style.hpp"

namespace zorl::gui {

class Context;

enum class Flow : std::uint8_t { Down, Across, RightToLeft };

struct Layout {
  Flow flow = Flow::Down;
  bool wrap = false;                // Across only: start a new row where the width ends
  std::size_t grid_columns = 0;     // above 0: a grid, row by row, of this many columns
  bool centre_vertically = false;   // Across and RightToLeft: each item centred in the row's height

  static Layout down() { return {}; }
  static Layout across() { return {Flow::Across}; }
  static Layout right_to_left() { return {Flow::RightToLeft}; }
  static Layout wrapping() { return {Flow::Across, true}; }
  static Layout grid(std::size_t columns) { return {Flow::Across, false, columns}; }
  Layout centred() const {
    Layout l = *this;
    l.centre_vertically = true;
    return l;
  }
  friend bool operator==(const Layout&, const Layout&) = default;
};

// What a widget listens to.
struct Sense {
  bool click = false;
  bool drag = false;
  bool focusable = false;
  static Sense hover() { return {}; }
  static Sense clicks() { return {true, false, true}; }
  static Sense drags() { return {false, true, true}; }
  static Sense click_and_drag() { return {true, true, true}; }
  bool interactive() const { return click || drag; }
  friend bool operator==(const Sense&, const Sense&) = default;
};

// Moving the pointer further than this (in points) between press and release makes a
// drag, not a click.
inline constexpr float click_slop = 6.0f;

struct Response {
  WidgetId id;
  Rect rect;
  Sense sense;
  bool enabled = true;
  bool hovered = false;           // under the pointer and on top of any other widget there
  bool contains_pointer = false;  // under the pointer, whatever lies above
  bool held = false;              // pressed on and not released yet
  // The primary button went down on it this frame as the how-manieth press of a quick run
  // at one place: 1 a lone press, 2 a double click's second; 0 no press.
  std::uint8_t pressed = 0;
  bool clicked = false;           // primary release after less than click_slop of movement
  bool secondary_clicked = false;
  bool double_clicked = false;
  bool drag_started = false;
  bool dragged = false;
  bool drag_stopped = false;
  bool changed = false;           // the widget changed its value this frame
  bool has_focus = false;         // holds the keyboard focus and the window is focused
  bool gained_focus = false;      // has it this frame and had not in the last
  bool lost_focus = false;        // had it in the last frame and has not now
  Vec2 drag_delta;                // pointer movement this frame while dragged

  void mark_changed() { changed = true; }
  friend bool operator==(const Response&, const Response&) = default;
};

// A tag's value: present with no value, a text, a number or a widget id.
using TagValue = std::variant<std::monostate, std::string, float, WidgetId>;

class Region {
 public:
  // A root region: the whole `rect`, clipped to it, with the context's style.
  Region(Context& ctx, WidgetId id, const Rect& rect, Layout layout, Painter painter);
  ~Region();
  Region(const Region&) = delete;
  Region& operator=(const Region&) = delete;

  Context& ctx() const { return *ctx_; }
  WidgetId id() const { return id_; }
  const Region* parent() const { return parent_; }
  Painter& painter() { return painter_; }
  const Painter& painter() const { return painter_; }

  // ---- style: shared until changed ----
  const Style& style() const { return *style_; }
  const std::shared_ptr<const Style>& shared_style() const { return style_; }
  // A copy of its own on first change, and again once another region or a kept handle
  // shares it; the parent's style is untouched.
  Style& style_mut();
  void set_style(std::shared_ptr<const Style> style) { style_ = std::move(style); }

  // ---- tags: the innermost of the asked kind wins ----
  void set_tag(std::string key, TagValue value = {});
  // This region's own tags, in the order they were first set.
  const std::vector<std::pair<std::string, TagValue>>& tags() const { return tags_; }
  bool has_tag(std::string_view key) const;
  const std::string* text_tag(std::string_view key) const;
  std::optional<float> number_tag(std::string_view key) const;
  // The innermost tag of the kind that holds a widget id.
  std::optional<WidgetId> id_tag(std::string_view key) const;

  // ---- layout ----
  const Layout& layout() const { return layout_; }
  Vec2 cursor() const { return cursor_; }
  // The rect the region may fill.
  const Rect& max_rect() const { return max_rect_; }
  // What is left of it from the cursor on, in the direction of the layout.
  Rect available() const;
  // What the region's items have taken so far.
  const Rect& used_rect() const { return used_; }
  const Rect& clip_rect() const { return painter_.clip_rect(); }
  void narrow_clip(const Rect& rect) { painter_ = painter_.narrowed(rect); }
  bool enabled() const { return enabled_; }
  // A region can only be disabled: a disabled parent keeps its children disabled.
  void disable() { enabled_ = false; }

  // Publishes this region's node (its id) so the nodes of what it holds nest under it.
  AccessNode& publish(Role role, std::string label = {});

  // Space for an item of this size at the cursor, in the layout's order; moves the cursor.
  Rect place(Vec2 size);
  // Places a widget and answers what the pointer did to it. The id is this region's id
  // with the widget's index in it, or the id given.
  Response allocate(Vec2 size, Sense sense);
  // The id `allocate` gives the next widget placed.
  WidgetId next_auto_id() const;
  Response allocate_with_id(WidgetId id, Vec2 size, Sense sense);
  // A widget at a rect of the caller's choosing; the cursor stays.
  Response interact(WidgetId id, const Rect& rect, Sense sense);
  // A widget the toolkit's own text edit handles (see Context::interact_edit).
  Response interact_edit(WidgetId id, const Rect& rect, std::uint32_t toolkit_id);

  // A child region filling what is available, with its own layout. An unsalted child's id
  // is this region's id with its child index; a salted one's with the salt. Its used rect
  // moves this region's cursor when `end_child` is called (or the child ends).
  std::unique_ptr<Region> child(Layout layout, std::optional<std::string_view> salt = std::nullopt);
  std::unique_ptr<Region> child_at(const Rect& rect, Layout layout, std::optional<std::string_view> salt = std::nullopt);
  template <class F>
  Rect scope(Layout layout, F&& draw, std::optional<std::string_view> salt = std::nullopt) {
    auto inner = child(layout, salt);
    draw(*inner);
    const Rect used = inner->used_rect();
    inner.reset();
    return used;
  }

 private:
  Region(Region& parent, WidgetId id, const Rect& rect, Layout layout, bool advances_parent);
  void advance_by(const Rect& used);
  void start_row();

  Context* ctx_;
  Region* parent_ = nullptr;
  WidgetId id_;
  WidgetId access_parent_;
  Painter painter_;
  std::shared_ptr<const Style> style_;
  std::shared_ptr<Style> own_;  // this region's copy once changed
  std::vector<std::pair<std::string, TagValue>> tags_;
  Layout layout_;
  Rect max_rect_;
  Vec2 cursor_;
  Rect used_ = nothing_rect();
  float row_extent_ = 0;   // the height (or width) of the row being filled
  std::size_t column_ = 0; // grid: the next item's column
  std::vector<float> grid_widths_;  // grid: this frame's column widths so far
  std::vector<float> last_widths_;  // grid: the last frame's, which place the columns
  std::size_t items_ = 0;
  std::size_t children_ = 0;
  bool enabled_ = true;
  bool advances_parent_ = false;
  bool pushed_id_ = false;
};

}  // namespace zorl::gui
