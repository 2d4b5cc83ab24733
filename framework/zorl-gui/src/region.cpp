/*
 * Places items one after another inside a rect and connects them with the context's interaction
 * and accessibility handling. Items go through place, which moves the cursor and grows the used
 * rect. A child starts where its parent would put the next item and reports what it used when it
 * is destroyed. Regions must therefore end in the reverse of the order they began: the destructor
 * also pops the id that the constructor pushed. Style, enabled state and access parent are taken
 * from the parent at construction, while tags are looked up through the chain of parents.
 */
#include "zorl/gui/region.hpp"

#include <cmath>

#include "toolkit.hpp"

namespace zorl::gui {

namespace {
namespace region_detail {

// Where a grid's column starts: each earlier column as wide as its widest cell this frame
// or last, with the gap after it.
float grid_column_x(float left, std::size_t column, const std::vector<float>& last, const std::vector<float>& now,
                    float gap) {
  // A column missing from either list counts as 0 there. If the first column was 40 wide last
  // frame and is 60 now, with a gap of 8, the second starts 68 after `left`.
  float x = left;
  for (std::size_t c = 0; c < column; ++c) {
    x += std::fmax(c < last.size() ? last[c] : 0.0f, c < now.size() ? now[c] : 0.0f) + gap;
  }
  return x;
}

}  // namespace region_detail
}  // namespace

// A root region, unlike a child, narrows the painter to its rect and takes its style from the
// context's theme.
Region::Region(Context& ctx, WidgetId id, const Rect& rect, Layout layout, Painter painter)
    : ctx_(&ctx), id_(id), access_parent_(ctx.access_parent()), painter_(painter.narrowed(rect)), style_(ctx.style_of(ctx.theme())), layout_(layout),
      max_rect_(rect) {
  start_row();
  ImGui::PushOverrideID(id_.folded());
  pushed_id_ = true;
}

// Keeps a plain pointer to the parent, which must outlive it, and shares the parent's style until
// style_mut makes a copy.
Region::Region(Region& parent, WidgetId id, const Rect& rect, Layout layout, bool advances_parent)
    // A child draws where its parent may: its rect places items, it does not clip them.
    : ctx_(parent.ctx_), parent_(&parent), id_(id), access_parent_(parent.access_parent_), painter_(parent.painter_), style_(parent.style_),
      layout_(layout), max_rect_(rect), enabled_(parent.enabled_), advances_parent_(advances_parent) {
  start_row();
  ImGui::PushOverrideID(id_.folded());
  pushed_id_ = true;
}

Region::~Region() {
  if (pushed_id_) ImGui::PopID();
  if (layout_.grid_columns > 0) {
    auto& widths = ctx_->memory().temp<std::vector<float>>(id_.with("zorl_grid_widths"));
    // Compared first because an unconditional repaint request would keep frames coming without
    // end.
    if (widths != grid_widths_) {
      widths = grid_widths_;
      ctx_->request_repaint();  // the columns settle on the next frame
    }
  }
  // The parent's cursor moves only now, so a child that advances it has to be destroyed before the
  // parent places its next item, or the two would overlap.
  if (parent_ != nullptr && advances_parent_) parent_->advance_by(used_);
}

// Copies the style on first write. own_ and style_ account for two references, so a count of 3
// means someone else holds it and a new copy is made. Children created earlier keep the old style;
// later ones inherit the changed one.
Style& Region::style_mut() {
  // The copy is this region's to change only while it is in force and nobody else holds
  // it: a child that inherited it, or a caller that kept the handle to put it back later,
  // must keep seeing it as it was.
  if (!own_ || own_.get() != style_.get() || own_.use_count() > 2) {
    own_ = std::make_shared<Style>(*style_);
    style_ = own_;
  }
  return *own_;
}

// Keeps one value per key in this region: setting a key again replaces the value, even with one of
// another type.
void Region::set_tag(std::string key, TagValue value) {
  for (auto& [k, v] : tags_) {
    if (k == key) {
      v = std::move(value);
      return;
    }
  }
  tags_.emplace_back(std::move(key), std::move(value));
}

namespace {

// The nearest region wins, but a value of another type under the same key does not end the search,
// which goes on to the parents. The result points into that region's tags and can dangle once tags
// are added there.
template <class T>
const T* find_tag(const Region* r, std::string_view key) {
  for (; r != nullptr; r = r->parent()) {
    for (const auto& [k, v] : r->tags()) {
      if (k != key) continue;
      if (const T* found = std::get_if<T>(&v)) return found;
    }
  }
  return nullptr;
}

}  // namespace

// Accepts a value of any type, so this can be true for a key where text_tag finds nothing.
bool Region::has_tag(std::string_view key) const {
  for (const Region* r = this; r != nullptr; r = r->parent()) {
    for (const auto& [k, v] : r->tags()) {
      if (k == key) return true;
    }
  }
  return false;
}

const std::string* Region::text_tag(std::string_view key) const { return find_tag<std::string>(this, key); }

std::optional<float> Region::number_tag(std::string_view key) const {
  const float* v = find_tag<float>(this, key);
  return v == nullptr ? std::nullopt : std::optional<float>(*v);
}

std::optional<WidgetId> Region::id_tag(std::string_view key) const {
  const WidgetId* v = find_tag<WidgetId>(this, key);
  return v == nullptr ? std::nullopt : std::optional<WidgetId>(*v);
}

void Region::start_row() {
  row_extent_ = 0;
  column_ = 0;
  cursor_ = layout_.flow == Flow::RightToLeft ? Vec2{max_rect_.max.x, max_rect_.min.y} : max_rect_.min;
  // Last frame's widths are read once, while this frame's list is still empty; a later call must
  // not wipe widths already gathered.
  if (layout_.grid_columns > 0 && grid_widths_.empty()) {
    if (const auto* last = ctx_->memory().find_temp<std::vector<float>>(id_.with("zorl_grid_widths"))) {
      last_widths_ = *last;
    }
    grid_widths_.assign(layout_.grid_columns, 0.0f);
  }
}

Rect Region::available() const {
  // A grid's next cell starts at its column, so a child region drawn as a cell lands there.
  if (layout_.grid_columns > 0) {
    const float x = region_detail::grid_column_x(max_rect_.min.x, column_, last_widths_, grid_widths_,
                                                 style_->spacing.item_spacing.x);
    return {{x, cursor_.y}, max_rect_.max};
  }
  if (layout_.flow == Flow::RightToLeft) return {{max_rect_.min.x, cursor_.y}, {cursor_.x, max_rect_.max.y}};
  return {cursor_, max_rect_.max};
}

// Gives an item its rect, then moves the cursor past it and the gap. Grids fill column by column,
// and the other flows follow their direction.
Rect Region::place(Vec2 size) {
  const Vec2 gap = style_->spacing.item_spacing;
  const auto centred_y = [&](float top) {
    // Centres within the height of the whole region, not of the row: an item 20 tall in a region
    // 40 tall sits 10 below the top.
    return layout_.centre_vertically ? top + (max_rect_.height() - size.y) * 0.5f : top;
  };
  Rect rect;
  if (layout_.grid_columns > 0) {
    const float x = region_detail::grid_column_x(max_rect_.min.x, column_, last_widths_, grid_widths_, gap.x);
    rect = rect_from_size({x, cursor_.y}, size);
    grid_widths_[column_] = std::fmax(grid_widths_[column_], size.x);
    row_extent_ = std::fmax(row_extent_, size.y);
    // The row is full, so the next one starts below its tallest cell.
    if (++column_ == layout_.grid_columns) {
      column_ = 0;
      cursor_.y += row_extent_ + gap.y;
      row_extent_ = 0;
    }
  } else {
    switch (layout_.flow) {
      case Flow::Down:
        rect = rect_from_size(cursor_, size);
        cursor_.y += size.y + gap.y;
        break;
      case Flow::Across:
        // The row must already hold something of height, so an item wider than the region stays on
        // a fresh row instead of leaving an empty one above it.
        if (layout_.wrap && row_extent_ > 0 && cursor_.x + size.x > max_rect_.max.x) {
          cursor_ = {max_rect_.min.x, cursor_.y + row_extent_ + gap.y};
          row_extent_ = 0;
        }
        rect = rect_from_size({cursor_.x, centred_y(cursor_.y)}, size);
        cursor_.x += size.x + gap.x;
        row_extent_ = std::fmax(row_extent_, size.y);
        break;
      case Flow::RightToLeft:
        rect = rect_from_size({cursor_.x - size.x, centred_y(cursor_.y)}, size);
        cursor_.x -= size.x + gap.x;
        row_extent_ = std::fmax(row_extent_, size.y);
        break;
    }
  }
  used_ = union_of(used_, rect);
  ++items_;
  return rect;
}

// Treats the child as one item reaching from this region's cursor to the child's far edge. With
// the cursor at (10, 10) and a child used up to (60, 30), it places an item of 50 by 20. Going
// right to left, the width is measured from the cursor back to the child's left edge.
void Region::advance_by(const Rect& used) {
  if (used.max.x < used.min.x || used.max.y < used.min.y) return;  // the child placed nothing
  if (layout_.flow == Flow::RightToLeft && layout_.grid_columns == 0) {
    place({cursor_.x - used.min.x, used.max.y - cursor_.y});
  } else if (layout_.grid_columns > 0) {
    // The cell is as wide as the child reached past its column's start.
    place({used.max.x - available().min.x, used.max.y - cursor_.y});
  } else {
    place({used.max.x - cursor_.x, used.max.y - cursor_.y});
  }
}

Response Region::allocate(Vec2 size, Sense sense) { return allocate_with_id(next_auto_id(), size, sense); }

// Built from the number of items placed so far, so an item that comes and goes shifts the
// automatic ids after it. Use allocate_with_id where an id must stay put.
WidgetId Region::next_auto_id() const { return id_.with_all(std::string_view("zorl_item"), items_); }

Response Region::allocate_with_id(WidgetId id, Vec2 size, Sense sense) {
  const Rect rect = place(size);
  // The context holds a single current access parent that other regions also set, so it is set
  // again before each interaction.
  ctx_->set_access_parent(access_parent_);
  return ctx_->interact(id, rect, clip_rect(), sense, enabled_);
}

Response Region::interact(WidgetId id, const Rect& rect, Sense sense) {
  ctx_->set_access_parent(access_parent_);
  return ctx_->interact(id, rect, clip_rect(), sense, enabled_);
}

Response Region::interact_edit(WidgetId id, const Rect& rect, std::uint32_t toolkit_id) {
  ctx_->set_access_parent(access_parent_);
  return ctx_->interact_edit(id, rect, clip_rect(), enabled_, toolkit_id);
}

// The node is published under the old access parent before this region becomes the parent. Items
// and children made afterwards hang under it, so call this before adding contents.
AccessNode& Region::publish(Role role, std::string label) {
  AccessNode& node = ctx_->publish_node(id_, role, access_parent_);
  node.label = std::move(label);
  node.bounds = max_rect_;
  node.disabled = !enabled_;
  access_parent_ = id_;
  return node;
}

std::unique_ptr<Region> Region::child(Layout layout, std::optional<std::string_view> salt) {
  // Counted even when a salt is given, so salting one child leaves the ids of its unsalted
  // siblings alone. Two children with the same salt get the same id.
  const std::size_t index = children_++;
  const WidgetId id = salt ? id_.with(*salt) : id_.with(index);
  return std::unique_ptr<Region>(new Region(*this, id, available(), layout, true));
}

// Places the child at a rect of the caller's choosing and leaves this region's cursor and used
// rect untouched when it ends.
std::unique_ptr<Region> Region::child_at(const Rect& rect, Layout layout, std::optional<std::string_view> salt) {
  const std::size_t index = children_++;
  const WidgetId id = salt ? id_.with(*salt) : id_.with(index);
  return std::unique_ptr<Region>(new Region(*this, id, rect, layout, false));
}

}  // namespace zorl::gui
