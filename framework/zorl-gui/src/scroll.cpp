/*
 * Runs contents inside a scrolling Dear ImGui child window. scroll_area opens the child, shifts
 * the layout origin by the current scroll, runs the contents and reports their size to ImGui,
 * which gives the scrollbars their range. The size is also kept for the next frame, where it can
 * set the view's height. forget_scroll_windows is the matching cleanup: it reads the owner map
 * that scroll_area fills and deletes child windows no longer in use.
 */
#include "zorl/gui/scroll.hpp"

#include <algorithm>
#include <cmath>

#include "toolkit.hpp"

namespace zorl::gui {

ScrollOutput scroll_area(Region& region, const ScrollArea& area, const std::function<void(Region&)>& contents) {
  Context& ctx = region.ctx();
  const WidgetId id = region.id().with(area.id_salt);
  Vec2& last_content = ctx.memory().temp<Vec2>(id.with("zorl_scroll_content"));
  const Rect room = region.available();
  float height = room.height();
  // With a finite limit the view shrinks to the contents, whose height is known from the last
  // frame: 80 under a limit of 200 gives 80, and 500 gives 200.
  if (std::isfinite(area.max_height)) height = std::min(last_content.y, area.max_height);
  const Rect view = region.place({room.width(), std::max(height, 0.0f)});

  ImGui::SetCursorScreenPos(detail::im(view.min));
  // Must come before BeginChild, which consumes it. ImGui leaves an axis alone when its value is
  // negative, hence the -1.
  if (area.offset) ImGui::SetNextWindowScroll({area.horizontal ? area.offset->x : -1.0f, area.vertical ? area.offset->y : -1.0f});
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoSavedSettings;
  if (area.horizontal) flags |= ImGuiWindowFlags_HorizontalScrollbar;
  if (!area.vertical) flags |= ImGuiWindowFlags_NoScrollbar;
  if (!area.vertical && !area.horizontal) flags |= ImGuiWindowFlags_NoScrollWithMouse;
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
  // ImGui reads a size of 0 as the parent's remaining room, so an empty view is held at 1.
  ImGui::BeginChild(id.folded(), {std::max(view.width(), 1.0f), std::max(view.height(), 1.0f)}, false, flags);
  ImGui::PopStyleVar();
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  {
    const WidgetId owner = ctx.memory().owner();
    // The first owner to use the window is recorded. If a different one turns up, the entry
    // becomes the empty id, and forget_scroll_windows then goes by the window's age.
    const auto [known, made] = ctx.impl().window_owners.try_emplace(window->ID, owner);
    if (!made && known->second != owner) known->second = WidgetId{};
  }
  const Vec2 offset{window->Scroll.x, window->Scroll.y};
  const Vec2 origin = view.min - offset;
  const float bar = area.vertical && window->ScrollbarY ? ctx.style().spacing.scroll.bar_width : 0.0f;
  // An axis that scrolls has no far edge, so the contents can take their full size along it.
  const Rect inner{origin, {area.horizontal ? INFINITY : view.max.x - bar - offset.x, area.vertical ? INFINITY : view.max.y}};

  DrawListCanvas canvas(ImGui::GetWindowDrawList(), ctx.fonts().impl(), ctx.pixels_per_point(),
                        ctx.impl().recording_on ? &ctx.impl().recording : nullptr);
  Vec2 content;
  const std::size_t placed_before = ctx.responses().size();
  {
    Region inside(ctx, id, inner, region.layout(), Painter(canvas, intersect(view, region.clip_rect())));
    if (!region.enabled()) inside.disable();
    contents(inside);
    const Rect used = inside.used_rect();
    // Measured from the shifted origin, so scrolling cancels out: with the view at 100 and an
    // offset of 30 the origin is 70, and contents ending at 370 are 300 high.
    if (is_positive(used)) content = used.max - origin;
  }
  // A widget that Tab moved the focus to inside the contents is scrolled into view, by
  // the least move that shows it whole (its start when it is taller than the view), or
  // the keyboard would walk on through controls the person cannot see.
  if (!ctx.tab_presses().empty() && ctx.focused_id()) {
    const std::vector<Response>& placed = ctx.responses();
    for (std::size_t i = placed_before; i < placed.size(); ++i) {
      if (placed[i].id != *ctx.focused_id()) continue;
      const Rect& r = placed[i].rect;
      const float margin = ctx.style().spacing.item_spacing.y;
      // In a view from 100 to 200 with margin 4 and scroll 50, an item at 190 to 230 gives 50 +
      // min(34, 86) = 84. One at 150 to 400 gives 50 + min(204, 46) = 96, which leaves its start 4
      // below the top.
      const auto least = [margin](float scroll, float view_min, float view_max, float item_min, float item_max) {
        if (item_min < view_min) return scroll - (view_min - item_min) - margin;
        if (item_max > view_max) {
          return scroll + std::min(item_max - view_max + margin, std::max(item_min - view_min - margin, 0.0f));
        }
        return scroll;
      };
      if (area.vertical) {
        const float y = std::max(least(offset.y, view.min.y, view.max.y, r.min.y, r.max.y), 0.0f);
        if (y != offset.y) ImGui::SetScrollY(window, y);
      }
      if (area.horizontal) {
        const float x = std::max(least(offset.x, view.min.x, view.max.x, r.min.x, r.max.x), 0.0f);
        if (x != offset.x) ImGui::SetScrollX(window, x);
      }
      ctx.request_repaint();
      break;
    }
  }
  canvas.finish();
  // The toolkit learns how far the contents reach.
  ImGui::SetCursorScreenPos(detail::im(origin));
  ImGui::Dummy({std::max(content.x, 0.0f), std::max(content.y, 0.0f)});
  ImGui::EndChild();
  if (last_content != content) ctx.request_repaint();  // the view settles on the next frame
  last_content = content;
  return {id, view, offset, content};
}

namespace detail {

void forget_scroll_windows(ImGuiContext& g, int frames, std::unordered_map<ImGuiID, WidgetId>& owners,
                           const std::vector<ImGuiID>& forgotten) {
  // Among child windows, an entry in the forgotten list decides first, then a recorded owner keeps
  // the window however old it is, and age settles the rest.
  const auto unused = [&](const ImGuiWindow* w) {
    if ((w->Flags & ImGuiWindowFlags_ChildWindow) == 0) return false;
    if (std::ranges::find(forgotten, w->ID) != forgotten.end()) return true;
    const auto owner = owners.find(w->ID);
    if (owner != owners.end() && owner->second != WidgetId{}) return false;
    return g.FrameCount - w->LastFrameActive > frames;
  };
  // A window the toolkit still points at from its state stays until the next sweep.
  const auto held = [&](const ImGuiWindow* w) {
    for (const ImGuiWindow* p :
         {g.CurrentWindow, g.HoveredWindow, g.HoveredWindowUnderMovingWindow, g.MovingWindow, g.WheelingWindow,
          g.ActiveIdWindow, g.ActiveIdPreviousFrameWindow, g.NavWindow, g.NavWindowingTarget, g.NavWindowingTargetAnim,
          g.NavWindowingListWindow, g.NavMoveResultLocal.Window, g.NavMoveResultLocalVisible.Window,
          g.NavMoveResultOther.Window, g.NavTabbingResultFirst.Window}) {
      if (p == w) return true;
    }
    for (const ImGuiPopupData& popup : g.OpenPopupStack) {
      if (popup.Window == w || popup.SourceWindow == w) return true;
    }
    for (const ImGuiWindowStackData& entry : g.CurrentWindowStack) {
      if (entry.Window == w) return true;
    }
    return g.WindowsFocusOrder.contains(const_cast<ImGuiWindow*>(w));
  };
  // Windows are gathered first, then unlinked from the survivors, and freed last, so that is_gone
  // compares pointers to windows that still exist.
  ImVector<ImGuiWindow*> gone;
  for (ImGuiWindow* w : g.Windows) {
    if (unused(w) && !held(w)) gone.push_back(w);
  }
  if (gone.empty()) return;
  const auto is_gone = [&](const ImGuiWindow* w) { return w != nullptr && gone.contains(const_cast<ImGuiWindow*>(w)); };
  ImVector<ImGuiWindow*> kept;
  for (ImGuiWindow* w : g.Windows) {
    if (is_gone(w)) continue;
    // What the toolkit sets again when the window is next begun; until then it must not
    // point at a window that is gone.
    if (is_gone(w->ParentWindow)) w->ParentWindow = nullptr;
    if (is_gone(w->ParentWindowInBeginStack)) w->ParentWindowInBeginStack = nullptr;
    for (ImGuiWindow** root : {&w->RootWindow, &w->RootWindowPopupTree, &w->RootWindowForTitleBarHighlight,
                               &w->RootWindowForNav}) {
      if (is_gone(*root)) *root = w;
    }
    if (is_gone(w->NavLastChildNavWindow)) w->NavLastChildNavWindow = nullptr;
    // Runs backwards because an erase shifts the later entries down.
    for (int i = w->DC.ChildWindows.Size - 1; i >= 0; --i) {
      if (is_gone(w->DC.ChildWindows[i])) w->DC.ChildWindows.erase(w->DC.ChildWindows.Data + i);
    }
    kept.push_back(w);
  }
  g.Windows.swap(kept);
  g.WindowsTempSortBuffer.clear();
  for (ImGuiWindow* w : gone) {
    owners.erase(w->ID);
    auto& ids = g.WindowsById.Data;
    // ImGui finds ids by binary search, so the entry is erased in place, which keeps the table
    // sorted.
    for (int i = 0; i < ids.Size; ++i) {
      if (ids[i].key == w->ID) {
        ids.erase(ids.Data + i);
        break;
      }
    }
    IM_DELETE(w);
  }
}

}  // namespace detail

// Acts on ImGui's current window, so call it while the contents are being laid out. The alignment
// is a fraction of both the rect and the view: for a rect from 100 to 140, 0.5 brings y = 120 to
// the middle. An axis without an alignment is not moved.
void scroll_to_rect(Context& ctx, const Rect& rect, std::optional<float> align_x, std::optional<float> align_y) {
  ImGuiWindow* window = ctx.impl().imgui->CurrentWindow;
  if (align_y) {
    const float y = rect.min.y + rect.height() * *align_y;
    ImGui::SetScrollFromPosY(window, y - window->Pos.y, *align_y);
  }
  if (align_x) {
    const float x = rect.min.x + rect.width() * *align_x;
    ImGui::SetScrollFromPosX(window, x - window->Pos.x, *align_x);
  }
  ctx.request_repaint();
}

}  // namespace zorl::gui
