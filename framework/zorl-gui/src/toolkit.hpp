// Inside the layer: the toolkit's (Dear ImGui's) types behind the public headers, the
// canvas over its draw list and the fonts' atlas. Nothing outside src/ includes this.
#pragma once

#include <variant>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "zorl/gui/context.hpp"
#include "zorl/gui/painter.hpp"
#include "zorl/gui/text.hpp"

namespace zorl::gui::detail {

inline ImVec2 im(Vec2 v) { return {v.x, v.y}; }
inline Vec2 from_im(ImVec2 v) { return {v.x, v.y}; }
inline ImU32 im_color(Color c) { return straight_color(c); }
inline ImTextureID im_texture(std::uint64_t native) {
  return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(native));
}

// A press (or its repeat) of the key.
inline bool is_press(const InputEvent& e, Key k) {
  const auto* key = std::get_if<event::Key>(&e);
  return key != nullptr && key->key == k && key->pressed;
}

// Deletes the toolkit's windows of scroll areas not drawn for more than `frames` frames
// that belong to no owner, and those `forgotten` names: the toolkit never deletes a window
// itself, so each area of a closed document would keep its window (and its place in every
// frame's walk over the windows) for good. `owners` loses the windows deleted. Call
// between frames, before the toolkit's own frame begins.
void forget_scroll_windows(ImGuiContext& g, int frames, std::unordered_map<ImGuiID, WidgetId>& owners,
                           const std::vector<ImGuiID>& forgotten);

// A baked font and the pixel size it was baked at.
struct FoundFont {
  ImFont* font = nullptr;
  float pixels = 0;
};

}  // namespace zorl::gui::detail

namespace zorl::gui {

struct Fonts::Impl {
  std::map<std::string, FontData, std::less<>> files;
  std::map<std::string, std::vector<std::string>, std::less<>> families;
  // Pixel sizes per family, baked or waiting to be; the family "" stands for the
  // proportional one.
  std::map<std::string, std::set<float>, std::less<>> sizes;
  std::map<std::pair<std::string, float>, ImFont*> baked;
  bool dirty = true;
  ImFontAtlas* atlas = nullptr;
  std::vector<std::vector<ImWchar>> ranges;  // kept alive while the atlas refers to them

  // The family that lays out a name: itself when it has fonts, else the proportional one.
  std::string resolve(std::string_view family) const;
  // The baked font nearest the pixel size; a size not baked yet is put on the list.
  detail::FoundFont find(std::string_view family, float pixels);
  // Bakes every listed size again; answers whether anything changed.
  bool rebuild();
};

// Draws shapes into a draw list (and, while recording, keeps them as given).
// Shared meshes the draw list hands to the mesh backend: kept from the frame that drew
// them until the next one begins, as the draw data's callbacks point at them.
struct BackendDraw {
  std::variant<shape::SharedMeshes, shape::SharedStrokes> what;
  MeshBackend* backend = nullptr;
};
// The draw list's callback that gives a `BackendDraw` to its backend.
void draw_on_backend(const ImDrawList* list, const ImDrawCmd* cmd);

class DrawListCanvas final : public Canvas {
 public:
  DrawListCanvas(ImDrawList* list, Fonts::Impl& fonts, float pixels_per_point, RecordingCanvas* tee,
                 MeshBackend* meshes = nullptr, std::vector<std::unique_ptr<BackendDraw>>* kept = nullptr)
      : list_(list), fonts_(fonts), ppp_(pixels_per_point), tee_(tee), meshes_(meshes), kept_(kept) {}
  void add(const Shape& shape, const Rect& clip) override;
  ShapeSlot reserve(const Rect& clip) override;
  void fill(ShapeSlot slot, const Shape& shape) override;
  PaintMark mark() override;
  void reflect_since(const PaintMark& mark, float axis, bool vertical) override;
  void rotate_since(const PaintMark& mark, Vec2 pivot, float degrees) override;
  // Closes slots never filled; before the draw list is handed on.
  void finish();

 private:
  void draw(const Shape& shape);
  void shared_on_backend(std::variant<shape::SharedMeshes, shape::SharedStrokes> s);
  void with_clip(const Rect& clip, const Shape& shape);
  void close_top();
  // Segments that join end to end with one stroke (a bevel's ring) go to the draw list
  // as one line: one call instead of dozens, and joints without doubled ends.
  void extend_chain(const shape::Segment& s, const Rect& clip);
  void flush_chain();
  // The points in the draw list's form, in a buffer kept between shapes.
  const std::vector<ImVec2>& points(const std::vector<Vec2>& in);
  bool clip_is(const Rect& clip);
  void push_clip(const Rect& clip);
  // The clip as the draw list gets it: every device pixel it touches.
  const Rect& device_clip(const Rect& clip);

  struct Slot {
    std::unique_ptr<ImDrawListSplitter> splitter;
    Rect clip;
    std::size_t tee_index = 0;
    bool open = true;
  };
  ImDrawList* list_;
  Fonts::Impl& fonts_;
  float ppp_;
  RecordingCanvas* tee_;
  MeshBackend* meshes_;
  std::vector<std::unique_ptr<BackendDraw>>* kept_;
  std::vector<Slot> slots_;
  std::vector<std::size_t> open_;
  std::vector<Vec2> chain_;
  Stroke chain_stroke_;
  Rect chain_clip_;
  std::vector<ImVec2> scratch_;
  Rect clip_given_{{NAN, NAN}, {NAN, NAN}};
  Rect clip_device_;
};

struct Context::Impl {
  ImGuiContext* imgui = nullptr;
  std::unique_ptr<DrawListCanvas> canvas;
  RecordingCanvas recording;
  bool recording_on = false;
  std::shared_ptr<MeshBackend> mesh_backend;
  std::vector<std::unique_ptr<BackendDraw>> backend_draws;  // the last frame's
  std::unique_ptr<Region> root;
  bool in_frame = false;

  // How an event of this frame reached the toolkit, so taking it can hide it again.
  struct Effect {
    enum Kind : std::uint8_t { None, KeyDown, KeyUp, KeyRepeat, Chars, ButtonDown, ButtonUp, Wheel, Clipboard };
    Kind kind = None;
    int index = 0;  // key or button index
    Vec2 wheel;
  };
  std::vector<Effect> effects;  // parallel to the context's events
  std::vector<int> synthetic_keys;  // pressed for a clipboard event, released next frame
  std::string paste_text;
  bool clipboard_mods = false;  // this frame's modifiers were set for a clipboard key
  std::string clipboard_scratch;

  // Interactive widgets of this frame and the last, for "the later one wins".
  struct Hit {
    WidgetId id;
    Rect rect;
    LayerId layer;
  };
  std::vector<Hit> hits;
  std::vector<Hit> last_hits;
  std::optional<WidgetId> top;  // the last frame's topmost widget under the pointer
  bool dragging = false;
  // This frame's areas' windows, for putting them in the layers' order.
  std::vector<std::pair<LayerId, ImGuiWindow*>> area_windows;
  ImGuiWindow* root_window = nullptr;
  std::vector<WidgetId> open_popups;
  // Who each window of a scroll area belongs to, from when it was first begun (none when
  // begun outside an owner or later under another); windows let go with their owner wait
  // in `forgotten_windows` for the next frame's start.
  std::unordered_map<ImGuiID, WidgetId> window_owners;
  std::vector<ImGuiID> forgotten_windows;
  double last_time = -1;
  // What the last frame drew, folded into one number, and how many frames since the
  // last input have been drawn only because the one before looked different (-1 once
  // the look has settled).
  std::uint64_t last_look = 0;
  int settling = -1;
};

}  // namespace zorl::gui
