#include "zorl/gui_window/window.hpp"

#include "zorl/gui/system_theme.hpp"
#include "zorl/gui/window_port.hpp"

#include "cursor_art.hpp"
#include "damage.hpp"
#include "glfw_port.hpp"
#include "x11_window.hpp"

#include <deque>
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <GL/gl.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <GL/glext.h>
#include <imgui.h>
#include <nlohmann/json.hpp>
#include <backends/imgui_impl_opengl3.h>

namespace zorl::gui {

namespace {

thread_local std::string last_glfw_error;

void on_glfw_error(int, const char* description) { last_glfw_error = description == nullptr ? "" : description; }

constexpr float points_per_scroll_line = 50.0f;

std::optional<Key> key_from_glfw(int k) {
  if (k >= GLFW_KEY_A && k <= GLFW_KEY_Z) return static_cast<Key>(static_cast<int>(Key::A) + (k - GLFW_KEY_A));
  if (k >= GLFW_KEY_0 && k <= GLFW_KEY_9) return static_cast<Key>(static_cast<int>(Key::Num0) + (k - GLFW_KEY_0));
  if (k >= GLFW_KEY_F1 && k <= GLFW_KEY_F20) return static_cast<Key>(static_cast<int>(Key::F1) + (k - GLFW_KEY_F1));
  if (k >= GLFW_KEY_KP_0 && k <= GLFW_KEY_KP_9) {
    return static_cast<Key>(static_cast<int>(Key::Keypad0) + (k - GLFW_KEY_KP_0));
  }
  switch (k) {
    case GLFW_KEY_COMMA: return Key::Comma;
    case GLFW_KEY_PERIOD: return Key::Period;
    case GLFW_KEY_MINUS: return Key::Minus;
    case GLFW_KEY_EQUAL: return Key::Equals;
    case GLFW_KEY_SEMICOLON: return Key::Semicolon;
    case GLFW_KEY_SLASH: return Key::Slash;
    case GLFW_KEY_BACKSLASH: return Key::Backslash;
    case GLFW_KEY_LEFT_BRACKET: return Key::OpenBracket;
    case GLFW_KEY_RIGHT_BRACKET: return Key::CloseBracket;
    case GLFW_KEY_GRAVE_ACCENT: return Key::Backtick;
    case GLFW_KEY_APOSTROPHE: return Key::Quote;
    case GLFW_KEY_SPACE: return Key::Space;
    case GLFW_KEY_ESCAPE: return Key::Escape;
    case GLFW_KEY_TAB: return Key::Tab;
    case GLFW_KEY_BACKSPACE: return Key::Backspace;
    case GLFW_KEY_ENTER: return Key::Enter;
    case GLFW_KEY_DELETE: return Key::Delete;
    case GLFW_KEY_INSERT: return Key::Insert;
    case GLFW_KEY_HOME: return Key::Home;
    case GLFW_KEY_END: return Key::End;
    case GLFW_KEY_PAGE_UP: return Key::PageUp;
    case GLFW_KEY_PAGE_DOWN: return Key::PageDown;
    case GLFW_KEY_LEFT: return Key::Left;
    case GLFW_KEY_RIGHT: return Key::Right;
    case GLFW_KEY_UP: return Key::Up;
    case GLFW_KEY_DOWN: return Key::Down;
    case GLFW_KEY_KP_DECIMAL: return Key::KeypadDecimal;
    case GLFW_KEY_KP_DIVIDE: return Key::KeypadDivide;
    case GLFW_KEY_KP_MULTIPLY: return Key::KeypadMultiply;
    case GLFW_KEY_KP_SUBTRACT: return Key::KeypadSubtract;
    case GLFW_KEY_KP_ADD: return Key::KeypadAdd;
    case GLFW_KEY_KP_ENTER: return Key::KeypadEnter;
    case GLFW_KEY_KP_EQUAL: return Key::KeypadEquals;
    default: return std::nullopt;
  }
}

// The key the keyboard layout puts on a printable key ("z" on a German keyboard's Y).
std::optional<Key> logical_key(int key, int scancode) {
  const char* name = glfwGetKeyName(key, scancode);
  if (name == nullptr || name[0] == 0 || name[1] != 0) return std::nullopt;
  const char c = name[0];
  if (c >= 'a' && c <= 'z') return static_cast<Key>(static_cast<int>(Key::A) + (c - 'a'));
  if (c >= '0' && c <= '9') return static_cast<Key>(static_cast<int>(Key::Num0) + (c - '0'));
  switch (c) {
    case ',': return Key::Comma;
    case '.': return Key::Period;
    case '-': return Key::Minus;
    case '+': return Key::Plus;
    case '=': return Key::Equals;
    case ';': return Key::Semicolon;
    case ':': return Key::Colon;
    case '/': return Key::Slash;
    case '\\': return Key::Backslash;
    case '[': return Key::OpenBracket;
    case ']': return Key::CloseBracket;
    case '`': return Key::Backtick;
    case '\'': return Key::Quote;
    default: return std::nullopt;
  }
}

// Ctrl is the command modifier here; Super is left to the system.
Modifiers modifiers_from_glfw(int mods) {
  Modifiers m;
  m.ctrl = (mods & GLFW_MOD_CONTROL) != 0;
  m.shift = (mods & GLFW_MOD_SHIFT) != 0;
  m.alt = (mods & GLFW_MOD_ALT) != 0;
  m.command = m.ctrl;
  return m;
}

// The standard shape for `icon`; 0 for the ones GLFW 3.3 lacks, which `cursor_art` draws.
int glfw_cursor_shape(CursorIcon icon) {
  if (cursor_art(icon)) return 0;
  switch (icon) {
    case CursorIcon::Text: return GLFW_IBEAM_CURSOR;
    case CursorIcon::PointingHand: return GLFW_HAND_CURSOR;
    case CursorIcon::Crosshair: return GLFW_CROSSHAIR_CURSOR;
    case CursorIcon::ResizeHorizontal: return GLFW_HRESIZE_CURSOR;
    case CursorIcon::ResizeVertical: return GLFW_VRESIZE_CURSOR;
    default: return GLFW_ARROW_CURSOR;
  }
}

GLFWcursor* make_cursor(CursorIcon icon) {
  if (const int shape = glfw_cursor_shape(icon); shape != 0) return glfwCreateStandardCursor(shape);
  CursorArt art = *cursor_art(icon);
  const GLFWimage image{art.side, art.side, art.rgba.data()};
  return glfwCreateCursor(&image, art.hot_x, art.hot_y);
}

// Textures in the window's OpenGL context, made and deleted on its thread.
class GlTextures final : public TextureBackend {
 public:
  GlTextures() {
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    max_ = size > 0 ? static_cast<std::size_t>(size) : 1024;
  }
  std::uint64_t upload(const ColorImage& image) override {
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(image.width), static_cast<GLsizei>(image.height), 0,
                 GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    serials_[name] = ++uploads_;
    return name;
  }
  void release(std::uint64_t native) override {
    const auto name = static_cast<GLuint>(native);
    glDeleteTextures(1, &name);
    serials_.erase(name);
  }
  std::size_t max_size() const override { return max_; }
  // Which upload the texture of this name holds (OpenGL gives a freed name to the next
  // texture made); 0 for one not made here.
  std::uint64_t serial(std::uint64_t native) const {
    const auto it = serials_.find(static_cast<GLuint>(native));
    return it == serials_.end() ? 0 : it->second;
  }

 private:
  std::size_t max_ = 1024;
  std::unordered_map<GLuint, std::uint64_t> serials_;
  std::uint64_t uploads_ = 0;
};

// Shared meshes kept in buffers of the window's OpenGL context while the frames draw
// them, and drawn there with the view's offset added in the vertex shader: a pan sends
// nothing to the graphics card but two numbers. The vertices hold the straight colour the
// draw list would have written, and the toolkit's blending is in force, so what shows
// is what the draw list's own vertices would have shown.
class GlMeshes final : public MeshBackend {
  struct Ortho {
    float m[4][4];
  };
  static Ortho ortho(float l, float r, float t, float b) {
    return {{{2.0f / (r - l), 0.0f, 0.0f, 0.0f},
             {0.0f, 2.0f / (t - b), 0.0f, 0.0f},
             {0.0f, 0.0f, -1.0f, 0.0f},
             {(r + l) / (l - r), (t + b) / (b - t), 0.0f, 1.0f}}};
  }
  struct Layer {
    std::shared_ptr<const std::vector<shape::Mesh>> owner;
    GLuint texture = 0, framebuffer = 0;
    int x0 = 0, y0 = 0, w = 0, h = 0;  // device pixels, as built
    bool failed = false;
    std::uint64_t drawn = 0;
    std::uint64_t kept = 0;  // the last render whose draw data held it, drawn or not
  };
  // A picture of a stroke set as one view drew it, around the part of the screen needed.
  struct Picture {
    GLuint texture = 0, framebuffer = 0;
    int x0 = 0, y0 = 0, w = 0, h = 0;  // device pixels, without the offset
    Rect covers;             // the screen part the picture holds every piece of
    shape::StrokeView view;  // the picture's
    bool any() const { return texture != 0; }
    bool holds(const Rect& need) const {
      return need.min.x >= covers.min.x && need.min.y >= covers.min.y && need.max.x <= covers.max.x &&
             need.max.y <= covers.max.y;
    }
  };
  // What the window keeps of one stroke set: the keys of its runs' contents, its picture
  // and the one being painted.
  struct StrokeLayer {
    std::shared_ptr<const shape::StrokeSet> owner;
    std::vector<std::uint64_t> keys;  // per run, of its pieces: equal runs share buffers
    shape::StrokeView last;           // the last frame's
    Picture shown;                    // whole
    bool exact = false;               // whether `shown` is of this set, not of the one before it
    Picture next;                     // being painted, runs in order, over a few frames
    std::size_t painted = 0;          // the runs `next` holds
    bool failed = false;              // no picture of the view `failed_view` could be made
    shape::StrokeView failed_view;
    bool standing = false;  // whether a picture stood in for the view in this render
    bool steady = true;     // whether the view is the last frame's
    bool waiting = false;   // whether its picture is begun next frame, nothing shown till whole
    std::uint64_t face = 0;      // the number of what it shows
    std::uint64_t prepared = 0;  // the render that prepared it last
    std::uint64_t drawn = 0;
    std::uint64_t kept = 0;  // the last render whose draw data held it, drawn or not
  };
 public:
  GlMeshes() {
    if (!gl_.ready()) return;
    const char* vertex_source = R"(#version 330 core
layout (location = 0) in vec2 Position;
layout (location = 1) in vec4 Color;
uniform mat4 ProjMtx;
uniform vec2 Offset;
out vec4 Frag_Color;
void main() {
  Frag_Color = Color;
  gl_Position = ProjMtx * vec4(Position.xy + Offset, 0, 1);
})";
    const char* fragment_source = R"(#version 330 core
in vec4 Frag_Color;
layout (location = 0) out vec4 Out_Color;
void main() { Out_Color = Frag_Color; })";
    program_ = link(compile(GL_VERTEX_SHADER, vertex_source), compile(GL_FRAGMENT_SHADER, fragment_source));
    if (program_ == 0) return;
    projection_ = gl_.uniform_location(program_, "ProjMtx");
    offset_ = gl_.uniform_location(program_, "Offset");
    gl_.gen_vertex_arrays(1, &vao_);
    const char* composite_vertex = R"(#version 330 core
layout (location = 0) in vec2 Position;
layout (location = 1) in vec2 UV;
uniform mat4 ProjMtx;
out vec2 Frag_UV;
void main() {
  Frag_UV = UV;
  gl_Position = ProjMtx * vec4(Position.xy, 0, 1);
})";
    const char* composite_fragment = R"(#version 330 core
uniform sampler2D Texture;
in vec2 Frag_UV;
layout (location = 0) out vec4 Out_Color;
void main() { Out_Color = texture(Texture, Frag_UV.st); })";
    // Each piece is four corners carrying its ends, colours and style: the ends go
    // through the view, and the corners stand off them across the line by half the width
    // its style takes there. (Four vertices rather than instances of one quad: a software
    // renderer runs every instance through its pipeline on its own, which costs far more.)
    const char* stroke_vertex = R"(#version 330 core
layout (location = 0) in vec4 Ends;
layout (location = 1) in vec4 Below;
layout (location = 2) in vec4 Above;
layout (location = 3) in float StyleCorner;
uniform mat4 ProjMtx;
uniform vec2 Scale;
uniform vec2 Origin;
uniform float Width;
uniform float Split;
uniform vec4 Styles[8];
out vec4 Frag_Color;
void main() {
  int code = int(StyleCorner);
  int corner = code & 3;
  vec4 st = Styles[code >> 2];
  vec4 colour = Width > Split ? Above : Below;
  float w = min(st.x * Width + st.y, st.z);
  vec2 m = vec2(-st.w * Width);
  vec2 a = Origin + Scale * Ends.xy + m;
  vec2 b = Origin + Scale * Ends.zw + m;
  vec2 d = b - a;
  float len = sqrt(d.x * d.x + d.y * d.y);
  Frag_Color = colour;
  if (colour.a == 0.0 || !(len >= 0.01) || !(w > 0.0)) {
    gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
    return;
  }
  vec2 o = vec2(-d.y, d.x) / len * (w * 0.5);
  vec2 p = (corner == 0 || corner == 3 ? a : b) + (corner < 2 ? o : -o);
  gl_Position = ProjMtx * vec4(p, 0, 1);
})";
    if (gl_.stroke_calls()) {
      strokes_ = link(compile(GL_VERTEX_SHADER, stroke_vertex), compile(GL_FRAGMENT_SHADER, fragment_source));
    }
    if (strokes_ != 0) {
      stroke_uniforms_ = {gl_.uniform_location(strokes_, "ProjMtx"), gl_.uniform_location(strokes_, "Scale"),
                          gl_.uniform_location(strokes_, "Origin"),  gl_.uniform_location(strokes_, "Width"),
                          gl_.uniform_location(strokes_, "Split"),   gl_.uniform_location(strokes_, "Styles")};
      gl_.gen_vertex_arrays(1, &strokes_vao_);
      // Two triangles a quad, for every quad of a run and for every other one.
      std::vector<std::uint16_t> all, firsts;
      for (std::uint32_t q = 0; q < stroke_run; ++q) {
        for (const std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) {
          all.push_back(static_cast<std::uint16_t>(4 * q + i));
          if (q % 2 == 0) firsts.push_back(static_cast<std::uint16_t>(4 * q + i));
        }
      }
      gl_.gen_buffers(1, &stroke_quads_);
      gl_.bind_buffer(GL_ELEMENT_ARRAY_BUFFER, stroke_quads_);
      gl_.buffer_data(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(all.size() * 2), all.data(), GL_STATIC_DRAW);
      gl_.gen_buffers(1, &stroke_firsts_);
      gl_.bind_buffer(GL_ELEMENT_ARRAY_BUFFER, stroke_firsts_);
      gl_.buffer_data(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(firsts.size() * 2), firsts.data(),
                      GL_STATIC_DRAW);
      gl_.bind_buffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    composite_ = link(compile(GL_VERTEX_SHADER, composite_vertex), compile(GL_FRAGMENT_SHADER, composite_fragment));
    if (composite_ != 0) {
      composite_projection_ = gl_.uniform_location(composite_, "ProjMtx");
      composite_texture_ = gl_.uniform_location(composite_, "Texture");
      gl_.gen_buffers(1, &quad_);
      GLint size = 0;
      glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
      layer_limit = std::min(size, 8192);
    }
  }
  GlMeshes(const GlMeshes&) = delete;
  GlMeshes& operator=(const GlMeshes&) = delete;
  ~GlMeshes() override { release(); }

  // Whether the buffers can be drawn at all; the draw list takes the meshes otherwise.
  bool usable() const { return program_ != 0 && vao_ != 0; }

  // Cuts drawing to `clip` (screen points, y down) and gives the projection of the screen.
  static Ortho scissor_to(const Rect& clip, const ImDrawData& data) {
    const int fb_height = static_cast<int>(data.DisplaySize.y * data.FramebufferScale.y);
    glScissor(static_cast<int>(clip.min.x), static_cast<int>(static_cast<float>(fb_height) - clip.max.y),
              static_cast<int>(clip.max.x - clip.min.x), static_cast<int>(clip.max.y - clip.min.y));
    return ortho(data.DisplayPos.x, data.DisplayPos.x + data.DisplaySize.x, data.DisplayPos.y,
                 data.DisplayPos.y + data.DisplaySize.y);
  }

  void draw(const shape::SharedMeshes& meshes, const Rect& clip) override {
    const ImDrawData* data = ImGui::GetDrawData();
    if (!usable() || data == nullptr || !meshes.batches) return;
    if (clip.max.x <= clip.min.x || clip.max.y <= clip.min.y) return;
    const Ortho screen = scissor_to(clip, *data);
    if (draw_layer(meshes, screen, *data)) return;
    draw_direct(meshes, screen, meshes.offset, &clip, *data);
  }

  void draw(const shape::SharedStrokes& strokes, const Rect& clip) override {
    const ImDrawData* data = ImGui::GetDrawData();
    if (strokes_ == 0 || data == nullptr || !strokes.set) return;
    if (clip.max.x <= clip.min.x || clip.max.y <= clip.min.y) return;
    StrokeLayer& layer = prepare(strokes, clip, *data).first;
    const Ortho screen = scissor_to(clip, *data);
    const bool again = layer.drawn == render_;
    layer.drawn = render_;
    if (draw_stroke_layer(layer, again, strokes, clip, screen, *data)) return;
    draw_strokes(layer, strokes, screen, strokes.offset, clip, *data);
  }

  // What a stroke set shows this render, before any part of the window is drawn (and
  // once a render): a set seen for the first time takes the picture of the one before
  // it, and a picture being painted gets a frame's pieces more, becoming the one shown
  // once whole. Answers the set's record and the number of what it shows, which changes
  // when another picture is shown; the parts of the screen (device pixels) that changed
  // without it go to `changed_`.
  std::pair<StrokeLayer&, std::uint64_t> prepare(const shape::SharedStrokes& strokes, const Rect& clip,
                                                 const ImDrawData& data) {
    auto [layer, fresh] = layer_of(strokes);
    if (layer.prepared == render_ || composite_ == 0) return {layer, layer.face};
    layer.prepared = render_;
    layer.steady = layer.last == strokes.view;
    layer.last = strokes.view;
    if (fresh) {
      // Its runs seen before keep their buffers.
      layer.kept = render_;
      for (const std::uint64_t key : layer.keys) {
        if (const auto b = stroke_buffers_.find(key); b != stroke_buffers_.end()) b->second.kept = render_;
      }
      adopt(layer, strokes, data);
      // A set too large for one frame's painting, with no picture to take, shows once its
      // own is whole, begun the frame after: the frame it comes in makes its runs' keys,
      // and the window's own work of that frame (the new plan taken in) is enough for it.
      std::size_t pieces = 0;
      for (const shape::StrokeBatch& batch : strokes.set->batches) pieces += batch.strokes.size();
      if (pieces > frame_pieces && !layer.shown.any() && layer.steady && data.DisplayPos.x == 0 &&
          data.DisplayPos.y == 0) {
        layer.waiting = true;
        busy_ = true;
        return {layer, layer.face};
      }
    }
    layer.waiting = false;
    if (!layer.steady || data.DisplayPos.x != 0 || data.DisplayPos.y != 0) return {layer, layer.face};
    const float sx = data.FramebufferScale.x, sy = data.FramebufferScale.y;
    const float dx = strokes.offset.x * sx, dy = strokes.offset.y * sy;
    if (dx != std::round(dx) || dy != std::round(dy)) return {layer, layer.face};
    const Rect need{{clip.min.x - dx, clip.min.y - dy}, {clip.max.x - dx, clip.max.y - dy}};
    Picture& shown = layer.shown;
    if (layer.exact && shown.any() && shown.view == strokes.view && shown.holds(need)) {
      if (layer.next.any()) free_picture(layer.next);
      return {layer, layer.face};
    }
    if (layer.failed && layer.failed_view == strokes.view) return {layer, layer.face};
    Picture& next = layer.next;
    if (!(next.any() && next.view == strokes.view && next.holds(need))) {
      free_picture(next);
      layer.painted = 0;
      if (!start_picture(next, strokes, need, data)) {
        layer.failed = true;
        layer.failed_view = strokes.view;
        return {layer, layer.face};
      }
    }
    const Rect inside{{static_cast<float>(next.x0), static_cast<float>(next.y0)},
                      {static_cast<float>(next.x0 + next.w), static_cast<float>(next.y0 + next.h)}};
    repaint(next, next.x0, next.y0, next.x0 + next.w, next.y0 + next.h, data, [&](const Ortho& projection) {
      layer.painted = draw_strokes(layer, strokes, projection, {}, inside, data, layer.painted, frame_pieces);
    }, false);
    if (layer.painted >= strokes.set->batches.size()) {
      free_picture(shown);
      shown = next;
      next = {};
      layer.exact = true;
      layer.face = ++faces_;
    } else {
      busy_ = true;
    }
    return {layer, layer.face};
  }

  // Whether a picture is being painted: the host draws the next frame soon.
  bool busy() const { return busy_; }
  // The parts of the screen (device pixels) a picture changed in since the window drew them.
  const std::vector<Rect>& changed() const { return changed_; }
  void forget_changes() { changed_.clear(); }

  // The most pieces painted into a picture in one frame: a set larger than that is
  // painted over a few frames while the picture before stands in, so that no frame holds
  // the window for the whole set. A software renderer sharing a busy computer paints
  // this many in some 20 to 45 ms, twice as many in up to 110.
  static constexpr std::size_t frame_pieces = 49'152;

  // The set's record, made with the keys of its runs when first seen.
  std::pair<StrokeLayer&, bool> layer_of(const shape::SharedStrokes& strokes) {
    auto [it, fresh] = stroke_layers_.try_emplace(strokes.set.get());
    StrokeLayer& layer = it->second;
    if (fresh) {
      layer.owner = strokes.set;
      layer.last = strokes.view;
      layer.face = ++faces_;
      layer.keys.reserve(strokes.set->batches.size());
      for (const shape::StrokeBatch& batch : strokes.set->batches) layer.keys.push_back(key_of(batch));
    }
    return {layer, fresh};
  }

  // A number for a run's pieces, equal for runs of equal pieces.
  static std::uint64_t key_of(const shape::StrokeBatch& batch) {
    std::uint64_t h = 0x84222325cbf29ce4ULL ^ batch.strokes.size();
    const auto mix = [&h](std::uint64_t v) {
      h = (h ^ v) * 0xff51afd7ed558ccdULL;
      h ^= h >> 32;
    };
    const auto colour = [](const Color& c) {
      return std::uint64_t{c.r} | std::uint64_t{c.g} << 8 | std::uint64_t{c.b} << 16 | std::uint64_t{c.a} << 24;
    };
    for (const shape::Stroke& st : batch.strokes) {
      mix(std::uint64_t{std::bit_cast<std::uint32_t>(st.a.x)} | std::uint64_t{std::bit_cast<std::uint32_t>(st.a.y)} << 32);
      mix(std::uint64_t{std::bit_cast<std::uint32_t>(st.b.x)} | std::uint64_t{std::bit_cast<std::uint32_t>(st.b.y)} << 32);
      mix(colour(st.below) | colour(st.above) << 32);
      mix(st.style);
    }
    return h;
  }

  // A set seen for the first time takes the picture of the one drawn in the last render
  // through the same view, which it replaces (a new plan, a new sew-out position, a
  // changed look): when the two draw the same way and only some runs differ, the
  // picture is painted again where those runs lie, and it is this set's at once; else it
  // stands in while this set's own is painted.
  void adopt(StrokeLayer& layer, const shape::SharedStrokes& strokes, const ImDrawData& data) {
    if (composite_ == 0) return;
    StrokeLayer* before = nullptr;
    for (auto& [set, other] : stroke_layers_) {
      if (&other == &layer || !other.shown.any() || !(other.shown.view == strokes.view)) continue;
      const std::uint64_t last = std::max(other.drawn, other.kept);
      if (last + 1 == render_) before = &other;
    }
    if (before == nullptr) return;
    layer.shown = before->shown;
    before->shown = {};
    // The picture shows what it showed: only where it is painted again does the screen change.
    layer.face = before->face;
    layer.exact = before->exact && repaint_changes(layer, *before, strokes, data);
  }

  // Paints `layer.shown` (the picture of `before`'s set) again where the runs of the two
  // sets differ: the runs both begin with and both end with stay as they are, and those
  // between are all the picture changes by. False when the sets draw otherwise or their
  // change costs more than a frame's pieces.
  bool repaint_changes(StrokeLayer& layer, const StrokeLayer& before, const shape::SharedStrokes& strokes,
                       const ImDrawData& data) {
    const shape::StrokeSet& now = *strokes.set;
    const shape::StrokeSet& was = *before.owner;
    if (!(now.styles == was.styles && now.split == was.split && now.paired == was.paired)) return false;
    const std::vector<std::uint64_t>& a = before.keys;
    const std::vector<std::uint64_t>& b = layer.keys;
    std::size_t head = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
    std::size_t tail = 0;
    while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) ++tail;
    const float reach = stroke_reach(now, strokes.view.width);
    Picture& p = layer.shown;
    const Rect inside{{static_cast<float>(p.x0), static_cast<float>(p.y0)},
                      {static_cast<float>(p.x0 + p.w), static_cast<float>(p.y0 + p.h)}};
    Rect changed{{INFINITY, INFINITY}, {-INFINITY, -INFINITY}};
    const auto take = [&](const shape::StrokeSet& set, std::size_t from, std::size_t to) {
      for (std::size_t k = from; k < to; ++k) {
        if (set.batches[k].strokes.empty()) continue;
        changed = united(changed, device_bounds(set.batches[k].bounds, strokes.view, {}, reach, data));
      }
    };
    take(was, head, a.size() - tail);
    take(now, head, b.size() - tail);
    if (!(changed.min.x <= changed.max.x)) return true;  // the same pieces
    // New pieces beyond the picture's edge (where the last set had none) need a new one.
    Rect all{{INFINITY, INFINITY}, {-INFINITY, -INFINITY}};
    for (std::size_t k = head; k < b.size() - tail; ++k) {
      if (!now.batches[k].strokes.empty()) all = united(all, device_bounds(now.batches[k].bounds, strokes.view, {}, reach, data));
    }
    const Rect reached = intersected(all, p.covers);
    if (reached.min.x <= reached.max.x && reached.min.y <= reached.max.y &&
        !(reached.min.x >= inside.min.x && reached.min.y >= inside.min.y && reached.max.x <= inside.max.x &&
          reached.max.y <= inside.max.y)) {
      return false;
    }
    const Rect part = intersected(changed, inside);
    if (!(part.min.x < part.max.x && part.min.y < part.max.y)) return true;
    // Whole pixels, within the picture.
    const int x0 = std::max(p.x0, static_cast<int>(std::floor(part.min.x)));
    const int y0 = std::max(p.y0, static_cast<int>(std::floor(part.min.y)));
    const int x1 = std::min(p.x0 + p.w, static_cast<int>(std::ceil(part.max.x)));
    const int y1 = std::min(p.y0 + p.h, static_cast<int>(std::ceil(part.max.y)));
    const Rect cull{{static_cast<float>(x0), static_cast<float>(y0)}, {static_cast<float>(x1), static_cast<float>(y1)}};
    std::size_t cost = 0;
    for (std::size_t k = 0; k < now.batches.size(); ++k) {
      if (meets(device_bounds(now.batches[k].bounds, strokes.view, {}, reach, data), cull)) cost += now.batches[k].strokes.size();
    }
    if (cost > frame_pieces) return false;
    repaint(p, x0, y0, x1, y1, data, [&](const Ortho& projection) {
      draw_strokes(layer, strokes, projection, {}, cull, data);
    });
    const float ox = strokes.offset.x * data.FramebufferScale.x, oy = strokes.offset.y * data.FramebufferScale.y;
    changed_.push_back({{cull.min.x + ox, cull.min.y + oy}, {cull.max.x + ox, cull.max.y + oy}});
    return true;
  }

  static Rect united(const Rect& a, const Rect& b) {
    return {{std::min(a.min.x, b.min.x), std::min(a.min.y, b.min.y)}, {std::max(a.max.x, b.max.x), std::max(a.max.y, b.max.y)}};
  }
  static Rect intersected(const Rect& a, const Rect& b) {
    return {{std::max(a.min.x, b.min.x), std::max(a.min.y, b.min.y)}, {std::min(a.max.x, b.max.x), std::min(a.max.y, b.max.y)}};
  }

  // How far a piece's quad reaches beyond its ends at most, in points.
  static float stroke_reach(const shape::StrokeSet& set, float width) {
    float reach = 0;
    for (const shape::StrokeStyle& st : set.styles) {
      reach = std::max(reach, shape::stroke_width(st, width) / 2 + 2 * st.shift * width);
    }
    return reach + 1;
  }
  // A run's bounds on the screen in device pixels, moved by `offset`.
  static Rect device_bounds(const Rect& units, const shape::StrokeView& v, Vec2 offset, float reach,
                            const ImDrawData& data) {
    const float sx = data.FramebufferScale.x, sy = data.FramebufferScale.y;
    const float x0 = v.origin.x + offset.x + v.scale.x * units.min.x, x1 = v.origin.x + offset.x + v.scale.x * units.max.x;
    const float y0 = v.origin.y + offset.y + v.scale.y * units.min.y, y1 = v.origin.y + offset.y + v.scale.y * units.max.y;
    return {{(std::min(x0, x1) - reach - data.DisplayPos.x) * sx, (std::min(y0, y1) - reach - data.DisplayPos.y) * sy},
            {(std::max(x0, x1) + reach - data.DisplayPos.x) * sx, (std::max(y0, y1) + reach - data.DisplayPos.y) * sy}};
  }
  static bool meets(const Rect& a, const Rect& b) {
    return !(a.max.x < b.min.x || a.min.x > b.max.x || a.max.y < b.min.y || a.min.y > b.max.y);
  }

  // The runs of a stroke set meeting `cull` (device pixels), through its view moved by
  // `offset`, from run `from` on until `pieces` have been drawn (a run at least);
  // answers the run it stopped before.
  std::size_t draw_strokes(const StrokeLayer& layer, const shape::SharedStrokes& strokes, const Ortho& projection,
                           Vec2 offset, const Rect& cull, const ImDrawData& data, std::size_t from = 0,
                           std::size_t pieces = SIZE_MAX) {
    const shape::StrokeSet& set = *strokes.set;
    const shape::StrokeView& v = strokes.view;
    gl_.use_program(strokes_);
    gl_.uniform_matrix4(stroke_uniforms_[0], 1, GL_FALSE, &projection.m[0][0]);
    gl_.uniform2(stroke_uniforms_[1], v.scale.x, v.scale.y);
    gl_.uniform2(stroke_uniforms_[2], v.origin.x + offset.x, v.origin.y + offset.y);
    gl_.uniform1f(stroke_uniforms_[3], v.width);
    gl_.uniform1f(stroke_uniforms_[4], set.split);
    std::array<float, 4 * shape::max_stroke_styles> styles{};
    for (std::size_t k = 0; k < std::min(set.styles.size(), shape::max_stroke_styles); ++k) {
      styles[4 * k] = set.styles[k].across;
      styles[4 * k + 1] = set.styles[k].fixed;
      styles[4 * k + 2] = set.styles[k].cap;
      styles[4 * k + 3] = set.styles[k].shift;
    }
    gl_.uniform4v(stroke_uniforms_[5], static_cast<GLsizei>(shape::max_stroke_styles), styles.data());
    gl_.bind_vertex_array(strokes_vao_);
    const float reach = stroke_reach(set, v.width);
    // Below the split, the second piece of each pair of a paired set draws nothing.
    const bool firsts = set.paired && !(v.width > set.split);
    gl_.bind_buffer(GL_ELEMENT_ARRAY_BUFFER, firsts ? stroke_firsts_ : stroke_quads_);
    for (GLuint k = 0; k < 4; ++k) gl_.enable_attrib(k);
    std::size_t drawn = 0;
    for (std::size_t b = from; b < set.batches.size(); ++b) {
      const shape::StrokeBatch& batch = set.batches[b];
      if (batch.strokes.empty() || !meets(device_bounds(batch.bounds, v, offset, reach, data), cull)) continue;
      if (drawn > 0 && drawn + batch.strokes.size() > pieces) return b;
      drawn += batch.strokes.size();
      StrokeBuffers& kept = buffers_of(layer.keys[b], batch);
      kept.drawn = render_;
      if (kept.vertices == 0) continue;
      gl_.bind_buffer(GL_ARRAY_BUFFER, kept.vertices);
      gl_.attrib_pointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(PackedCorner), nullptr);
      gl_.attrib_pointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(PackedCorner),
                         reinterpret_cast<const void*>(offsetof(PackedCorner, below)));
      gl_.attrib_pointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(PackedCorner),
                         reinterpret_cast<const void*>(offsetof(PackedCorner, above)));
      gl_.attrib_pointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(PackedCorner),
                         reinterpret_cast<const void*>(offsetof(PackedCorner, code)));
      const GLsizei quads = firsts ? (kept.count + 1) / 2 : kept.count;
      glDrawElements(GL_TRIANGLES, 6 * quads, GL_UNSIGNED_SHORT, nullptr);
    }
    return set.batches.size();
  }

  // A stroke set drawn into a picture for a view, around the screen part needed and as
  // far again on each side, which later frames of the same view lay over the screen
  // moved by their offset, as `draw_layer` does for meshes. A large set's picture is
  // painted over a few frames, a frame's pieces at a time, while the picture before it
  // (of the set this one replaced, or of the view before) stands in; with none, the set
  // shows once its picture is whole. While a zoom goes on (a new view every frame), the
  // picture of the view before stands in, scaled to the new view, when it holds all the
  // screen needs: drawing every piece again each frame is what a software renderer
  // cannot do in a frame's time. Once the view stays the pieces are painted exactly
  // again (and the host is asked for the frames that takes).
  bool draw_stroke_layer(StrokeLayer& layer, bool again, const shape::SharedStrokes& strokes, const Rect& clip,
                         const Ortho& screen, const ImDrawData& data) {
    if (composite_ == 0 || data.DisplayPos.x != 0 || data.DisplayPos.y != 0) return false;
    // Drawn again in the same render (another part of the window): as the first time.
    if (again && layer.standing) {
      if (!stand_in(layer.shown, strokes, clip, screen, data)) return false;
      if (!layer.steady) exact_parts_.push_back(clip);
      return true;
    }
    layer.standing = false;
    if (layer.waiting) return true;
    const float sx = data.FramebufferScale.x, sy = data.FramebufferScale.y;
    const float dx = strokes.offset.x * sx, dy = strokes.offset.y * sy;
    const bool whole = dx == std::round(dx) && dy == std::round(dy);
    // The screen part needed, in the pictures' own pixels.
    const Rect need{{clip.min.x - dx, clip.min.y - dy}, {clip.max.x - dx, clip.max.y - dy}};
    const Picture& shown = layer.shown;
    if (whole && layer.exact && shown.any() && shown.view == strokes.view && shown.holds(need)) {
      composite(shown.texture, shown.x0, shown.y0, shown.w, shown.h, strokes.offset, screen, data);
      return true;
    }
    if (!layer.steady || layer.next.any()) {
      // A zoom goes on, or the picture of this view is being painted: the one before
      // stands in. Once a zoom stops, the frame after draws the view exactly.
      if (stand_in(shown, strokes, clip, screen, data)) {
        if (!layer.steady) exact_parts_.push_back(clip);
        layer.standing = true;
        return true;
      }
      if (!layer.steady) {
        // No picture holds what this step of the zoom shows: a whole one of this view,
        // which costs hardly more than drawing the pieces directly and stands in for the
        // next steps, where drawing them directly would cost as much again each step.
        if (!whole || (layer.failed && layer.failed_view == strokes.view) || !take_picture(layer, strokes, need, data)) {
          return false;
        }
        composite(shown.texture, shown.x0, shown.y0, shown.w, shown.h, strokes.offset, screen, data);
        return true;
      }
      if (layer.steady) {
        // A pan went past the picture of this view: it shows what it holds until the
        // one around the new place is whole. A set with no picture yet shows once whole.
        if (whole && layer.exact && shown.any() && shown.view == strokes.view) {
          composite(shown.texture, shown.x0, shown.y0, shown.w, shown.h, strokes.offset, screen, data);
        }
        return true;
      }
    }
    return false;
  }

  // `picture` (of its own view) laid over the screen through the view of `strokes`, when
  // it holds every piece the clip (device pixels) shows.
  bool stand_in(const Picture& picture, const shape::SharedStrokes& strokes, const Rect& clip, const Ortho& screen,
                const ImDrawData& data) {
    if (!picture.any()) return false;
    const shape::StrokeView& was = picture.view;
    const shape::StrokeView& now = strokes.view;
    if (!(was.scale.x != 0 && was.scale.y != 0 && now.scale.x != 0 && now.scale.y != 0)) return false;
    const float sx = data.FramebufferScale.x, sy = data.FramebufferScale.y;
    const Vec2 k{now.scale.x / was.scale.x, now.scale.y / was.scale.y};
    const Vec2 at{now.origin.x + strokes.offset.x, now.origin.y + strokes.offset.y};
    // Screen points of the picture's view to those of the new one, and back.
    const auto to_now = [&](float x, float y) {
      return Vec2{at.x + k.x * (x - was.origin.x), at.y + k.y * (y - was.origin.y)};
    };
    const auto to_was = [&](float x, float y) {
      return Vec2{was.origin.x + (x - at.x) / k.x, was.origin.y + (y - at.y) / k.y};
    };
    const Vec2 c0 = to_was(clip.min.x / sx, clip.min.y / sy), c1 = to_was(clip.max.x / sx, clip.max.y / sy);
    const Rect need{{std::min(c0.x, c1.x) * sx, std::min(c0.y, c1.y) * sy}, {std::max(c0.x, c1.x) * sx, std::max(c0.y, c1.y) * sy}};
    if (!picture.holds(need)) return false;
    const Vec2 p0 = to_now(static_cast<float>(picture.x0) / sx, static_cast<float>(picture.y0) / sy);
    const Vec2 p1 = to_now(static_cast<float>(picture.x0 + picture.w) / sx, static_cast<float>(picture.y0 + picture.h) / sy);
    const bool scaled = k.x != 1 || k.y != 1;
    glBindTexture(GL_TEXTURE_2D, picture.texture);
    if (scaled) {
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    composite_quad(picture.texture, p0, p1, screen);
    if (scaled) {
      glBindTexture(GL_TEXTURE_2D, picture.texture);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    return true;
  }

  // Where a picture stood in for the strokes in the last render (device pixels), so that
  // a frame must follow to draw them there exactly.
  const std::vector<Rect>& exact_parts() const { return exact_parts_; }

  // A whole picture of the view of `strokes` around `need` (device pixels), painted at
  // once, in place of the one shown and of any being painted.
  bool take_picture(StrokeLayer& layer, const shape::SharedStrokes& strokes, const Rect& need, const ImDrawData& data) {
    Picture made;
    if (!start_picture(made, strokes, need, data)) {
      free_picture(made);
      layer.failed = true;
      layer.failed_view = strokes.view;
      return false;
    }
    const Rect inside{{static_cast<float>(made.x0), static_cast<float>(made.y0)},
                      {static_cast<float>(made.x0 + made.w), static_cast<float>(made.y0 + made.h)}};
    repaint(made, made.x0, made.y0, made.x0 + made.w, made.y0 + made.h, data, [&](const Ortho& projection) {
      draw_strokes(layer, strokes, projection, {}, inside, data);
    }, false);
    free_picture(layer.shown);
    free_picture(layer.next);
    layer.painted = 0;
    layer.shown = made;
    layer.exact = true;
    layer.face = ++faces_;
    return true;
  }

  // A new empty picture of the view of `strokes` around the part `need` (device pixels)
  // and as far again on each side, cut to where the set has pieces.
  bool start_picture(Picture& picture, const shape::SharedStrokes& strokes, const Rect& need, const ImDrawData& data) {
    const shape::StrokeSet& set = *strokes.set;
    const float reach = stroke_reach(set, strokes.view.width);
    Rect u{{INFINITY, INFINITY}, {-INFINITY, -INFINITY}};
    for (const shape::StrokeBatch& batch : set.batches) {
      if (!batch.strokes.empty()) u = united(u, device_bounds(batch.bounds, strokes.view, {}, reach, data));
    }
    const float margin = std::max(need.max.x - need.min.x, need.max.y - need.min.y);
    picture.covers = gui::expanded(need, margin);
    picture.view = strokes.view;
    u = intersected(u, picture.covers);
    if (!(u.min.x <= u.max.x && u.min.y <= u.max.y)) return false;
    picture.x0 = static_cast<int>(std::floor(u.min.x)) - 2;
    picture.y0 = static_cast<int>(std::floor(u.min.y)) - 2;
    picture.w = static_cast<int>(std::ceil(u.max.x)) + 2 - picture.x0;
    picture.h = static_cast<int>(std::ceil(u.max.y)) + 2 - picture.y0;
    if (picture.w <= 0 || picture.h <= 0 || picture.w > layer_limit || picture.h > layer_limit) return false;
    return paint_picture(picture.texture, picture.framebuffer, picture.x0, picture.y0, picture.w, picture.h, data,
                         [](const Ortho&) {});
  }

  // Draws `draw(projection)` into `picture` within device pixels (x0, y0) to (x1, y1),
  // cleared there first unless `clear` is false. The pieces blend as the toolkit's
  // renderer blends (premultiplied over nothing, as one draw of them all gives), and
  // the state found is put back: this runs inside the renderer's commands and before
  // them.
  template <class Draw>
  void repaint(const Picture& picture, int x0, int y0, int x1, int y1, const ImDrawData& data, Draw draw,
               bool clear = true) {
    const float sx = data.FramebufferScale.x, sy = data.FramebufferScale.y;
    GLint framebuffer = 0;
    GLint viewport[4] = {};
    GLint scissor[4] = {};
    GLint blend[4] = {};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_SCISSOR_BOX, scissor);
    glGetIntegerv(GL_BLEND_SRC_RGB, &blend[0]);
    glGetIntegerv(GL_BLEND_DST_RGB, &blend[1]);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &blend[2]);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &blend[3]);
    const bool blending = glIsEnabled(GL_BLEND) == GL_TRUE, cutting = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    const bool culling = glIsEnabled(GL_CULL_FACE) == GL_TRUE, depth = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
    glEnable(GL_BLEND);
    gl_.blend_func_separate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    gl_.bind_framebuffer(GL_FRAMEBUFFER, picture.framebuffer);
    glViewport(0, 0, picture.w, picture.h);
    // The picture's rows run from the bottom: device row y is row y0 + h - 1 - y of it.
    glScissor(x0 - picture.x0, picture.y0 + picture.h - y1, x1 - x0, y1 - y0);
    if (clear) {
      glClearColor(0, 0, 0, 0);
      glClear(GL_COLOR_BUFFER_BIT);
    }
    draw(ortho(static_cast<float>(picture.x0) / sx, static_cast<float>(picture.x0 + picture.w) / sx,
               static_cast<float>(picture.y0) / sy, static_cast<float>(picture.y0 + picture.h) / sy));
    gl_.bind_framebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glScissor(scissor[0], scissor[1], scissor[2], scissor[3]);
    gl_.blend_func_separate(static_cast<GLenum>(blend[0]), static_cast<GLenum>(blend[1]), static_cast<GLenum>(blend[2]),
                            static_cast<GLenum>(blend[3]));
    blending ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
    cutting ? glEnable(GL_SCISSOR_TEST) : glDisable(GL_SCISSOR_TEST);
    culling ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
    depth ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
  }

  // The batches drawn as they are, moved by `offset`; those wholly outside `cull`
  // (device pixels) left out.
  void draw_direct(const shape::SharedMeshes& meshes, const Ortho& projection, Vec2 offset, const Rect* cull,
                   const ImDrawData& data) {
    gl_.use_program(program_);
    gl_.uniform_matrix4(projection_, 1, GL_FALSE, &projection.m[0][0]);
    gl_.uniform2(offset_, offset.x, offset.y);
    gl_.bind_vertex_array(vao_);
    gl_.enable_attrib(0);
    gl_.enable_attrib(1);
    for (const shape::Mesh& batch : *meshes.batches) {
      if (batch.indices.empty()) continue;
      Buffers& kept = buffers_of(meshes.batches, batch);
      kept.drawn = render_;
      if (cull != nullptr) {
        // A batch wholly outside the clip (a pan took it off the canvas) costs the
        // renderer nothing when it is not drawn at all.
        const float sx = data.FramebufferScale.x, sy = data.FramebufferScale.y;
        const float x0 = (kept.bounds.min.x + offset.x - data.DisplayPos.x) * sx;
        const float x1 = (kept.bounds.max.x + offset.x - data.DisplayPos.x) * sx;
        const float y0 = (kept.bounds.min.y + offset.y - data.DisplayPos.y) * sy;
        const float y1 = (kept.bounds.max.y + offset.y - data.DisplayPos.y) * sy;
        if (x1 < cull->min.x - 1 || x0 > cull->max.x + 1 || y1 < cull->min.y - 1 || y0 > cull->max.y + 1) continue;
      }
      gl_.bind_buffer(GL_ARRAY_BUFFER, kept.vertices);
      gl_.bind_buffer(GL_ELEMENT_ARRAY_BUFFER, kept.indices);
      gl_.attrib_pointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Packed), reinterpret_cast<const void*>(offsetof(Packed, x)));
      gl_.attrib_pointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Packed),
                         reinterpret_cast<const void*>(offsetof(Packed, colour)));
      glDrawElements(GL_TRIANGLES, kept.count, GL_UNSIGNED_INT, nullptr);
    }
  }

  // The batches drawn once into a picture of their own (premultiplied, over nothing),
  // which every later frame lays over the screen moved by the offset: one quad instead
  // of every stitch. Only when the offset is a whole number of device pixels, so the
  // picture's pixels land on the screen's; false when it cannot be used.
  bool draw_layer(const shape::SharedMeshes& meshes, const Ortho& screen, const ImDrawData& data) {
    if (composite_ == 0 || data.DisplayPos.x != 0 || data.DisplayPos.y != 0) return false;
    const float sx = data.FramebufferScale.x, sy = data.FramebufferScale.y;
    const float dx = meshes.offset.x * sx, dy = meshes.offset.y * sy;
    if (dx != std::round(dx) || dy != std::round(dy)) return false;
    Layer& layer = layers_[meshes.batches.get()];
    const bool again = layer.owner != nullptr && layer.drawn != render_;
    layer.drawn = render_;
    if (layer.owner == nullptr) {
      // Batches seen for the first time are drawn as they are: a zoom builds new ones
      // each frame, and a picture of them would only add to that frame's work.
      layer.owner = meshes.batches;
      return false;
    }
    if (again && layer.texture == 0 && !layer.failed && !paint_layer(layer, meshes, data)) layer.failed = true;
    if (layer.texture == 0) return false;
    composite(layer.texture, layer.x0, layer.y0, layer.w, layer.h, meshes.offset, screen, data);
    return true;
  }

  // Lays a picture whose top left is device pixel (x0, y0) over the screen, moved by
  // `offset` points; premultiplied over what is there.
  void composite(GLuint texture, int px0, int py0, int w, int h, Vec2 offset, const Ortho& screen,
                 const ImDrawData& data) {
    const float sx = data.FramebufferScale.x, sy = data.FramebufferScale.y;
    const float x0 = static_cast<float>(px0) / sx + offset.x, y0 = static_cast<float>(py0) / sy + offset.y;
    const float x1 = x0 + static_cast<float>(w) / sx, y1 = y0 + static_cast<float>(h) / sy;
    composite_quad(texture, {x0, y0}, {x1, y1}, screen);
  }

  // A picture laid over the screen from its top left corner at `p0` to its bottom right
  // at `p1` (points).
  void composite_quad(GLuint texture, Vec2 p0, Vec2 p1, const Ortho& screen) {
    const float x0 = p0.x, y0 = p0.y, x1 = p1.x, y1 = p1.y;
    // The picture's top row is its last (OpenGL's rows run from the bottom).
    const float quad[] = {x0, y0, 0, 1, x1, y0, 1, 1, x0, y1, 0, 0, x1, y1, 1, 0};
    gl_.use_program(composite_);
    gl_.uniform_matrix4(composite_projection_, 1, GL_FALSE, &screen.m[0][0]);
    gl_.uniform1i(composite_texture_, 0);
    gl_.bind_vertex_array(vao_);
    gl_.bind_buffer(GL_ARRAY_BUFFER, quad_);
    gl_.buffer_data(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STREAM_DRAW);
    gl_.enable_attrib(0);
    gl_.enable_attrib(1);
    gl_.attrib_pointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    gl_.attrib_pointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), reinterpret_cast<const void*>(2 * sizeof(float)));
    gl_.active_texture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    gl_.blend_func_separate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // The toolkit's renderer sets its blending and texture again after this callback.
  }

  bool paint_layer(Layer& layer, const shape::SharedMeshes& meshes, const ImDrawData& data) {
    const float sx = data.FramebufferScale.x, sy = data.FramebufferScale.y;
    Rect u{{INFINITY, INFINITY}, {-INFINITY, -INFINITY}};
    for (const shape::Mesh& batch : *meshes.batches) {
      if (batch.indices.empty()) continue;
      const Rect& bb = buffers_of(meshes.batches, batch).bounds;
      u = {{std::min(u.min.x, bb.min.x), std::min(u.min.y, bb.min.y)}, {std::max(u.max.x, bb.max.x), std::max(u.max.y, bb.max.y)}};
    }
    if (!(u.min.x <= u.max.x && u.min.y <= u.max.y)) return false;
    layer.x0 = static_cast<int>(std::floor(u.min.x * sx)) - 2;
    layer.y0 = static_cast<int>(std::floor(u.min.y * sy)) - 2;
    layer.w = static_cast<int>(std::ceil(u.max.x * sx)) + 2 - layer.x0;
    layer.h = static_cast<int>(std::ceil(u.max.y * sy)) + 2 - layer.y0;
    if (layer.w <= 0 || layer.h <= 0 || layer.w > layer_limit || layer.h > layer_limit) return false;
    return paint_picture(layer.texture, layer.framebuffer, layer.x0, layer.y0, layer.w, layer.h, data,
                         [&](const Ortho& inside) { draw_direct(meshes, inside, {}, nullptr, data); });
  }

  // A new picture of w x h device pixels whose top left is device pixel (x0, y0), cleared
  // to nothing and drawn into by `draw(projection)`; false (and no picture) when the
  // renderer cannot give one.
  template <class Draw>
  bool paint_picture(GLuint& picture, GLuint& frame, int x0, int y0, int w, int h, const ImDrawData& data, Draw draw) {
    const float sx = data.FramebufferScale.x, sy = data.FramebufferScale.y;
    GLint framebuffer = 0, texture = 0;
    GLint viewport[4] = {};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGenTextures(1, &picture);
    glBindTexture(GL_TEXTURE_2D, picture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl_.gen_framebuffers(1, &frame);
    gl_.bind_framebuffer(GL_FRAMEBUFFER, frame);
    gl_.framebuffer_texture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, picture, 0);
    const bool complete = gl_.framebuffer_status(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) {
      glViewport(0, 0, w, h);
      glDisable(GL_SCISSOR_TEST);
      glClearColor(0, 0, 0, 0);
      glClear(GL_COLOR_BUFFER_BIT);
      // Points to the picture's pixels: device pixel (x0, y0) is its top left.
      draw(ortho(static_cast<float>(x0) / sx, static_cast<float>(x0 + w) / sx, static_cast<float>(y0) / sy,
                 static_cast<float>(y0 + h) / sy));
      glEnable(GL_SCISSOR_TEST);
    }
    gl_.bind_framebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    if (!complete) {
      gl_.delete_framebuffers(1, &frame);
      glDeleteTextures(1, &picture);
      frame = picture = 0;
    }
    return complete;
  }

  // What this render's draw data holds, though the parts it draws may leave it out: its
  // buffers and pictures stay for the frames that draw it again.
  void keep(const shape::SharedMeshes& meshes) {
    if (!meshes.batches) return;
    if (const auto it = layers_.find(meshes.batches.get()); it != layers_.end()) it->second.kept = render_;
    for (const shape::Mesh& batch : *meshes.batches) {
      if (const auto it = buffers_.find(&batch); it != buffers_.end()) it->second.kept = render_;
    }
  }
  void keep(const shape::SharedStrokes& strokes) {
    if (!strokes.set) return;
    const auto it = stroke_layers_.find(strokes.set.get());
    if (it == stroke_layers_.end()) return;
    it->second.kept = render_;
    for (const std::uint64_t key : it->second.keys) {
      if (const auto b = stroke_buffers_.find(key); b != stroke_buffers_.end()) b->second.kept = render_;
    }
  }

  // After a render: the buffers of batches its draw data no longer holds go.
  void sweep() {
    const auto undrawn = [this](auto& held, auto release) {
      for (auto it = held.begin(); it != held.end();) {
        if (it->second.drawn == render_ || it->second.kept == render_) {
          ++it;
        } else {
          release(it->second);
          it = held.erase(it);
        }
      }
    };
    const auto release = [this](auto& kept) { free(kept); };
    undrawn(layers_, release);
    undrawn(buffers_, release);
    exact_parts_.clear();
    changed_.clear();
    busy_ = false;
    undrawn(stroke_layers_, release);
    undrawn(stroke_buffers_, [this](auto& kept) {
      if (kept.vertices != 0) gl_.delete_buffers(1, &kept.vertices);
    });
    ++render_;
  }

  // While the context is still current: every buffer and the program go.
  void release() {
    for (auto& [_, b] : buffers_) free(b);
    buffers_.clear();
    for (auto& [_, l] : layers_) free(l);
    layers_.clear();
    for (auto& [_, l] : stroke_layers_) free(l);
    stroke_layers_.clear();
    for (auto& [_, b] : stroke_buffers_) {
      if (b.vertices != 0) gl_.delete_buffers(1, &b.vertices);
    }
    stroke_buffers_.clear();
    if (stroke_quads_ != 0) gl_.delete_buffers(1, &stroke_quads_);
    if (stroke_firsts_ != 0) gl_.delete_buffers(1, &stroke_firsts_);
    stroke_quads_ = stroke_firsts_ = 0;
    if (strokes_vao_ != 0) gl_.delete_vertex_arrays(1, &strokes_vao_);
    if (strokes_ != 0) gl_.delete_program(strokes_);
    strokes_vao_ = strokes_ = 0;
    if (quad_ != 0) gl_.delete_buffers(1, &quad_);
    if (composite_ != 0) gl_.delete_program(composite_);
    quad_ = composite_ = 0;
    if (vao_ != 0) gl_.delete_vertex_arrays(1, &vao_);
    if (program_ != 0) gl_.delete_program(program_);
    vao_ = program_ = 0;
  }

 private:
  struct Packed {
    float x, y;
    std::uint32_t colour;
  };
  struct Buffers {
    std::shared_ptr<const std::vector<shape::Mesh>> owner;  // keeps the batch as uploaded
    GLuint vertices = 0, indices = 0;
    GLsizei count = 0;
    Rect bounds;  // of the vertices, as built
    std::uint64_t drawn = 0;
    std::uint64_t kept = 0;  // the last render whose draw data held it, drawn or not
  };
  struct PackedCorner {
    float ax, ay, bx, by;
    std::uint32_t below, above;
    float code;  // style * 4 + corner
  };
  // The most pieces one buffer holds, so that 16-bit indices reach its corners.
  static constexpr std::uint32_t stroke_run = static_cast<std::uint32_t>(shape::max_stroke_run);
  struct StrokeBuffers {
    GLuint vertices = 0;
    GLsizei count = 0;
    std::uint64_t drawn = 0;
    std::uint64_t kept = 0;  // the last render whose draw data held it, drawn or not
  };
  struct Calls {
    PFNGLUNIFORM1FPROC uniform1f = load<PFNGLUNIFORM1FPROC>("glUniform1f");
    PFNGLUNIFORM4FVPROC uniform4v = load<PFNGLUNIFORM4FVPROC>("glUniform4fv");
    bool stroke_calls() const { return uniform1f && uniform4v; }
    PFNGLGENBUFFERSPROC gen_buffers = load<PFNGLGENBUFFERSPROC>("glGenBuffers");
    PFNGLBINDBUFFERPROC bind_buffer = load<PFNGLBINDBUFFERPROC>("glBindBuffer");
    PFNGLBUFFERDATAPROC buffer_data = load<PFNGLBUFFERDATAPROC>("glBufferData");
    PFNGLDELETEBUFFERSPROC delete_buffers = load<PFNGLDELETEBUFFERSPROC>("glDeleteBuffers");
    PFNGLGENVERTEXARRAYSPROC gen_vertex_arrays = load<PFNGLGENVERTEXARRAYSPROC>("glGenVertexArrays");
    PFNGLBINDVERTEXARRAYPROC bind_vertex_array = load<PFNGLBINDVERTEXARRAYPROC>("glBindVertexArray");
    PFNGLDELETEVERTEXARRAYSPROC delete_vertex_arrays = load<PFNGLDELETEVERTEXARRAYSPROC>("glDeleteVertexArrays");
    PFNGLENABLEVERTEXATTRIBARRAYPROC enable_attrib = load<PFNGLENABLEVERTEXATTRIBARRAYPROC>("glEnableVertexAttribArray");
    PFNGLVERTEXATTRIBPOINTERPROC attrib_pointer = load<PFNGLVERTEXATTRIBPOINTERPROC>("glVertexAttribPointer");
    PFNGLCREATESHADERPROC create_shader = load<PFNGLCREATESHADERPROC>("glCreateShader");
    PFNGLSHADERSOURCEPROC shader_source = load<PFNGLSHADERSOURCEPROC>("glShaderSource");
    PFNGLCOMPILESHADERPROC compile_shader = load<PFNGLCOMPILESHADERPROC>("glCompileShader");
    PFNGLGETSHADERIVPROC get_shaderiv = load<PFNGLGETSHADERIVPROC>("glGetShaderiv");
    PFNGLDELETESHADERPROC delete_shader = load<PFNGLDELETESHADERPROC>("glDeleteShader");
    PFNGLCREATEPROGRAMPROC create_program = load<PFNGLCREATEPROGRAMPROC>("glCreateProgram");
    PFNGLATTACHSHADERPROC attach_shader = load<PFNGLATTACHSHADERPROC>("glAttachShader");
    PFNGLLINKPROGRAMPROC link_program = load<PFNGLLINKPROGRAMPROC>("glLinkProgram");
    PFNGLGETPROGRAMIVPROC get_programiv = load<PFNGLGETPROGRAMIVPROC>("glGetProgramiv");
    PFNGLDELETEPROGRAMPROC delete_program = load<PFNGLDELETEPROGRAMPROC>("glDeleteProgram");
    PFNGLUSEPROGRAMPROC use_program = load<PFNGLUSEPROGRAMPROC>("glUseProgram");
    PFNGLGETUNIFORMLOCATIONPROC uniform_location = load<PFNGLGETUNIFORMLOCATIONPROC>("glGetUniformLocation");
    PFNGLUNIFORMMATRIX4FVPROC uniform_matrix4 = load<PFNGLUNIFORMMATRIX4FVPROC>("glUniformMatrix4fv");
    PFNGLUNIFORM2FPROC uniform2 = load<PFNGLUNIFORM2FPROC>("glUniform2f");
    PFNGLUNIFORM1IPROC uniform1i = load<PFNGLUNIFORM1IPROC>("glUniform1i");
    PFNGLGENFRAMEBUFFERSPROC gen_framebuffers = load<PFNGLGENFRAMEBUFFERSPROC>("glGenFramebuffers");
    PFNGLBINDFRAMEBUFFERPROC bind_framebuffer = load<PFNGLBINDFRAMEBUFFERPROC>("glBindFramebuffer");
    PFNGLDELETEFRAMEBUFFERSPROC delete_framebuffers = load<PFNGLDELETEFRAMEBUFFERSPROC>("glDeleteFramebuffers");
    PFNGLFRAMEBUFFERTEXTURE2DPROC framebuffer_texture = load<PFNGLFRAMEBUFFERTEXTURE2DPROC>("glFramebufferTexture2D");
    PFNGLCHECKFRAMEBUFFERSTATUSPROC framebuffer_status = load<PFNGLCHECKFRAMEBUFFERSTATUSPROC>("glCheckFramebufferStatus");
    PFNGLBLENDFUNCSEPARATEPROC blend_func_separate = load<PFNGLBLENDFUNCSEPARATEPROC>("glBlendFuncSeparate");
    PFNGLACTIVETEXTUREPROC active_texture = load<PFNGLACTIVETEXTUREPROC>("glActiveTexture");

    template <class F>
    static F load(const char* name) {
      return reinterpret_cast<F>(glfwGetProcAddress(name));
    }
    bool ready() const {
      return gen_buffers && bind_buffer && buffer_data && delete_buffers && gen_vertex_arrays && bind_vertex_array &&
             delete_vertex_arrays && enable_attrib && attrib_pointer && create_shader && shader_source &&
             compile_shader && get_shaderiv && delete_shader && create_program && attach_shader && link_program &&
             get_programiv && delete_program && use_program && uniform_location && uniform_matrix4 && uniform2 &&
             uniform1i && gen_framebuffers && bind_framebuffer && delete_framebuffers && framebuffer_texture &&
             framebuffer_status && blend_func_separate && active_texture;
    }
  };

  // A program of the two shaders (which it takes), or 0.
  GLuint link(GLuint vs, GLuint fs) {
    GLuint program = 0;
    if (vs != 0 && fs != 0) {
      program = gl_.create_program();
      gl_.attach_shader(program, vs);
      gl_.attach_shader(program, fs);
      gl_.link_program(program);
      GLint linked = 0;
      gl_.get_programiv(program, GL_LINK_STATUS, &linked);
      if (linked == 0) {
        gl_.delete_program(program);
        program = 0;
      }
    }
    if (vs != 0) gl_.delete_shader(vs);
    if (fs != 0) gl_.delete_shader(fs);
    return program;
  }

  GLuint compile(GLenum kind, const char* source) {
    const GLuint shader = gl_.create_shader(kind);
    gl_.shader_source(shader, 1, &source, nullptr);
    gl_.compile_shader(shader);
    GLint ok = 0;
    gl_.get_shaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != 0) return shader;
    gl_.delete_shader(shader);
    return 0;
  }

  Buffers& buffers_of(const std::shared_ptr<const std::vector<shape::Mesh>>& owner, const shape::Mesh& batch) {
    auto [it, fresh] = buffers_.try_emplace(&batch);
    Buffers& b = it->second;
    if (!fresh) return b;
    b.owner = owner;
    std::vector<Packed> packed;
    packed.reserve(batch.vertices.size());
    Color last = batch.vertices.empty() ? Color{} : batch.vertices.front().color;
    std::uint32_t last_straight = straight_color(last);
    for (const shape::Vertex& v : batch.vertices) {
      if (!(v.color == last)) {
        last = v.color;
        last_straight = straight_color(last);
      }
      packed.push_back({v.pos.x, v.pos.y, last_straight});
    }
    b.bounds = {{INFINITY, INFINITY}, {-INFINITY, -INFINITY}};
    for (const shape::Vertex& v : batch.vertices) {
      b.bounds.min.x = std::min(b.bounds.min.x, v.pos.x), b.bounds.min.y = std::min(b.bounds.min.y, v.pos.y);
      b.bounds.max.x = std::max(b.bounds.max.x, v.pos.x), b.bounds.max.y = std::max(b.bounds.max.y, v.pos.y);
    }
    gl_.gen_buffers(1, &b.vertices);
    gl_.gen_buffers(1, &b.indices);
    gl_.bind_buffer(GL_ARRAY_BUFFER, b.vertices);
    gl_.buffer_data(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(packed.size() * sizeof(Packed)), packed.data(),
                    GL_STATIC_DRAW);
    gl_.bind_buffer(GL_ELEMENT_ARRAY_BUFFER, b.indices);
    gl_.buffer_data(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.indices.size() * sizeof(std::uint32_t)),
                    batch.indices.data(), GL_STATIC_DRAW);
    b.count = static_cast<GLsizei>(batch.indices.size());
    return b;
  }

  // The buffer of a run's pieces, shared by the runs of every set with the same pieces:
  // a set that differs from the one before in a few runs sends only those.
  StrokeBuffers& buffers_of(std::uint64_t key, const shape::StrokeBatch& batch) {
    auto [it, fresh] = stroke_buffers_.try_emplace(key);
    StrokeBuffers& b = it->second;
    if (!fresh) return b;
    // A run longer than the indices reach is not drawn (the sets of this toolkit's users
    // keep theirs shorter).
    if (batch.strokes.size() > stroke_run) return b;
    std::vector<PackedCorner> packed;
    packed.reserve(4 * batch.strokes.size());
    for (const shape::Stroke& st : batch.strokes) {
      const std::uint32_t below = straight_color(st.below), above = straight_color(st.above);
      const std::uint32_t style = st.style < shape::max_stroke_styles ? st.style : 0;
      for (std::uint32_t corner = 0; corner < 4; ++corner) {
        packed.push_back({st.a.x, st.a.y, st.b.x, st.b.y, below, above, static_cast<float>(style * 4 + corner)});
      }
    }
    gl_.gen_buffers(1, &b.vertices);
    gl_.bind_buffer(GL_ARRAY_BUFFER, b.vertices);
    gl_.buffer_data(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(packed.size() * sizeof(PackedCorner)), packed.data(),
                    GL_STATIC_DRAW);
    b.count = static_cast<GLsizei>(batch.strokes.size());
    return b;
  }

  void free_picture(Picture& p) {
    if (p.framebuffer != 0) gl_.delete_framebuffers(1, &p.framebuffer);
    if (p.texture != 0) glDeleteTextures(1, &p.texture);
    p = {};
  }
  void free(StrokeLayer& l) {
    free_picture(l.shown);
    free_picture(l.next);
    l = {};
  }

  void free(Buffers& b) {
    if (b.vertices != 0) gl_.delete_buffers(1, &b.vertices);
    if (b.indices != 0) gl_.delete_buffers(1, &b.indices);
    b = {};
  }

  void free(Layer& l) {
    if (l.framebuffer != 0) gl_.delete_framebuffers(1, &l.framebuffer);
    if (l.texture != 0) glDeleteTextures(1, &l.texture);
    l = {};
  }

  Calls gl_;
  GLuint program_ = 0, vao_ = 0, composite_ = 0, quad_ = 0;
  GLint projection_ = -1, offset_ = -1, composite_projection_ = -1, composite_texture_ = -1;
  int layer_limit = 0;
  std::unordered_map<const std::vector<shape::Mesh>*, Layer> layers_;
  std::unordered_map<const shape::Mesh*, Buffers> buffers_;
  GLuint strokes_ = 0, strokes_vao_ = 0, stroke_quads_ = 0, stroke_firsts_ = 0;
  std::array<GLint, 6> stroke_uniforms_{-1, -1, -1, -1, -1, -1};
  std::unordered_map<const shape::StrokeSet*, StrokeLayer> stroke_layers_;
  std::vector<Rect> exact_parts_;
  std::unordered_map<std::uint64_t, StrokeBuffers> stroke_buffers_;
  std::uint64_t render_ = 1;
  std::uint64_t faces_ = 0;
  bool busy_ = false;
  std::vector<Rect> changed_;
};

// The framebuffer-object calls of OpenGL 3, looked up at run time.
struct FramebufferCalls {
  PFNGLGENFRAMEBUFFERSPROC gen = nullptr;
  PFNGLBINDFRAMEBUFFERPROC bind = nullptr;
  PFNGLDELETEFRAMEBUFFERSPROC remove = nullptr;
  PFNGLFRAMEBUFFERRENDERBUFFERPROC attach = nullptr;
  PFNGLGENRENDERBUFFERSPROC gen_render = nullptr;
  PFNGLBINDRENDERBUFFERPROC bind_render = nullptr;
  PFNGLRENDERBUFFERSTORAGEPROC storage = nullptr;
  PFNGLDELETERENDERBUFFERSPROC remove_render = nullptr;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC status = nullptr;

  template <class F>
  static F load(const char* name) {
    return reinterpret_cast<F>(glfwGetProcAddress(name));
  }
  bool ready() const { return gen && bind && remove && attach && gen_render && bind_render && storage && remove_render && status; }
  FramebufferCalls()
      : gen(load<PFNGLGENFRAMEBUFFERSPROC>("glGenFramebuffers")),
        bind(load<PFNGLBINDFRAMEBUFFERPROC>("glBindFramebuffer")),
        remove(load<PFNGLDELETEFRAMEBUFFERSPROC>("glDeleteFramebuffers")),
        attach(load<PFNGLFRAMEBUFFERRENDERBUFFERPROC>("glFramebufferRenderbuffer")),
        gen_render(load<PFNGLGENRENDERBUFFERSPROC>("glGenRenderbuffers")),
        bind_render(load<PFNGLBINDRENDERBUFFERPROC>("glBindRenderbuffer")),
        storage(load<PFNGLRENDERBUFFERSTORAGEPROC>("glRenderbufferStorage")),
        remove_render(load<PFNGLDELETERENDERBUFFERSPROC>("glDeleteRenderbuffers")),
        status(load<PFNGLCHECKFRAMEBUFFERSTATUSPROC>("glCheckFramebufferStatus")) {}
};

// The bound framebuffer's pixels of `width` x `height`, top row first and opaque.
ColorImage read_pixels(int width, int height) {
  ColorImage image;
  image.width = static_cast<std::size_t>(width);
  image.height = static_cast<std::size_t>(height);
  std::vector<std::uint8_t> rows(image.width * image.height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  image.rgba.resize(rows.size());
  const std::size_t stride = image.width * 4;
  for (std::size_t y = 0; y < image.height; ++y) {  // OpenGL's rows run from the bottom
    std::copy_n(rows.data() + (image.height - 1 - y) * stride, stride, image.rgba.data() + y * stride);
  }
  // A translucent clear colour would read back translucent; a picture is opaque.
  for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
  return image;
}

// Whether the context draws on the processor (Mesa's llvmpipe, softpipe or swrast),
// where the time of a frame goes on its pixels.
bool draws_in_software() {
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  if (name == nullptr) return false;
  const std::string renderer = name;
  return renderer.find("llvmpipe") != std::string::npos || renderer.find("softpipe") != std::string::npos ||
         renderer.find("swrast") != std::string::npos;
}

// Blending turned off and on again between commands: what the draw data's opaque runs
// are wrapped in.
void blend_off(const ImDrawList*, const ImDrawCmd*) { glDisable(GL_BLEND); }
void blend_on(const ImDrawList*, const ImDrawCmd*) { glEnable(GL_BLEND); }

// The toolkit's renderer blends every triangle. A software renderer reads back every
// pixel it blends, and it cannot drop what an earlier triangle drew under a later one that
// covers a whole tile while blending is on. So each command is split where its triangles
// turn from opaque (every corner's alpha full, the plain white pixel of the font atlas)
// to anything else, and runs of opaque triangles large enough to matter are drawn with
// blending off, which gives the very same pixels (a full alpha blends to the source).
// Keeps the command buffers it replaced until `restore`.
class OpaqueRuns {
 public:
  // Runs of opaque triangles below this many pixels stay blended: a change of state costs
  // more than they would save.
  static constexpr float least_area = 4096;

  void split(ImDrawData& data) {
    const ImGuiIO& io = ImGui::GetIO();
    const ImTextureID atlas = io.Fonts->TexID;
    const ImVec2 white = io.Fonts->TexUvWhitePixel;
    kept_.clear();
    for (int l = 0; l < data.CmdListsCount; ++l) {
      ImDrawList& list = *data.CmdLists[l];
      ImVector<ImDrawCmd> out;
      bool changed = false;
      for (const ImDrawCmd& cmd : list.CmdBuffer) {
        if (cmd.UserCallback != nullptr || cmd.TextureId != atlas || cmd.ElemCount < 6) {
          out.push_back(cmd);
          continue;
        }
        runs_.clear();
        for (unsigned t = 0; t + 2 < cmd.ElemCount; t += 3) {
          bool opaque = true;
          ImVec2 p[3];
          for (unsigned k = 0; k < 3; ++k) {
            const ImDrawVert& v =
                list.VtxBuffer[static_cast<int>(cmd.VtxOffset + list.IdxBuffer[static_cast<int>(cmd.IdxOffset + t + k)])];
            opaque = opaque && (v.col >> IM_COL32_A_SHIFT & 0xff) == 0xff && v.uv.x == white.x && v.uv.y == white.y;
            p[k] = {std::clamp(v.pos.x, cmd.ClipRect.x, cmd.ClipRect.z), std::clamp(v.pos.y, cmd.ClipRect.y, cmd.ClipRect.w)};
          }
          const float area = opaque ? std::fabs((p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y)) * 0.5f : 0;
          if (runs_.empty() || runs_.back().opaque != opaque) runs_.push_back({t, 0, opaque, 0});
          runs_.back().count += 3;
          runs_.back().area += area;
        }
        // Small opaque runs are blended with what lies around them.
        std::size_t merged = 0;
        for (Run& r : runs_) {
          r.opaque = r.opaque && r.area >= least_area;
          if (merged > 0 && runs_[merged - 1].opaque == r.opaque) {
            runs_[merged - 1].count += r.count;
          } else {
            runs_[merged++] = r;
          }
        }
        runs_.resize(merged);
        if (runs_.size() == 1 && !runs_[0].opaque) {
          out.push_back(cmd);
          continue;
        }
        changed = true;
        for (const Run& r : runs_) {
          if (r.opaque) out.push_back(callback(cmd, &blend_off));
          ImDrawCmd part = cmd;
          part.IdxOffset = cmd.IdxOffset + r.first;
          part.ElemCount = r.count;
          out.push_back(part);
          if (r.opaque) out.push_back(callback(cmd, &blend_on));
        }
      }
      if (changed) {
        list.CmdBuffer.swap(out);
        // Made in place: ImVector's copy passes a null pointer to memcpy when it is empty.
        kept_.emplace_back();
        kept_.back().first = &list;
        kept_.back().second.swap(out);
      }
    }
  }
  // The command buffers as they were.
  void restore() {
    for (auto& [list, buffer] : kept_) list->CmdBuffer.swap(buffer);
    kept_.clear();
  }

 private:
  struct Run {
    unsigned first, count;
    bool opaque;
    float area;
  };
  static ImDrawCmd callback(const ImDrawCmd& like, ImDrawCallback fn) {
    ImDrawCmd c = like;
    c.ElemCount = 0;
    c.UserCallback = fn;
    c.UserCallbackData = nullptr;
    return c;
  }
  std::vector<Run> runs_;
  std::deque<std::pair<ImDrawList*, ImVector<ImDrawCmd>>> kept_;  // a deque never copies what it holds
};

// The colour of the opaque, untextured quad that the draw data draws first when it
// covers the whole display, as the draw list writes a filled rect: four corners, two
// triangles. None when the first thing drawn is anything else.
std::optional<ImU32> covering_quad(const ImDrawData& data) {
  if (data.CmdListsCount == 0) return std::nullopt;
  const ImDrawList& list = *data.CmdLists[0];
  if (list.CmdBuffer.Size == 0) return std::nullopt;
  const ImDrawCmd& cmd = list.CmdBuffer[0];
  if (cmd.UserCallback != nullptr || cmd.ElemCount < 6) return std::nullopt;
  const ImVec2 lo = data.DisplayPos;
  const ImVec2 hi{data.DisplayPos.x + data.DisplaySize.x, data.DisplayPos.y + data.DisplaySize.y};
  if (cmd.ClipRect.x > lo.x || cmd.ClipRect.y > lo.y || cmd.ClipRect.z < hi.x || cmd.ClipRect.w < hi.y) return std::nullopt;
  const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
  float x0 = hi.x, y0 = hi.y, x1 = lo.x, y1 = lo.y;
  ImU32 colour = 0;
  for (unsigned i = 0; i < 6; ++i) {
    const ImDrawVert& v = list.VtxBuffer[static_cast<int>(cmd.VtxOffset + list.IdxBuffer[static_cast<int>(cmd.IdxOffset + i)])];
    if (i == 0) colour = v.col;
    if (v.col != colour || v.uv.x != white.x || v.uv.y != white.y) return std::nullopt;
    x0 = std::min(x0, v.pos.x), y0 = std::min(y0, v.pos.y), x1 = std::max(x1, v.pos.x), y1 = std::max(y1, v.pos.y);
  }
  if ((colour >> IM_COL32_A_SHIFT & 0xff) != 0xff) return std::nullopt;
  if (x0 > lo.x || y0 > lo.y || x1 < hi.x || y1 < hi.y) return std::nullopt;
  // Two triangles over the bounding box: their areas add up to it only when they cover it.
  float area = 0;
  for (unsigned t = 0; t < 2; ++t) {
    const auto at = [&](unsigned k) {
      return list.VtxBuffer[static_cast<int>(cmd.VtxOffset + list.IdxBuffer[static_cast<int>(cmd.IdxOffset + 3 * t + k)])].pos;
    };
    const ImVec2 a = at(0), b = at(1), d = at(2);
    area += std::fabs((b.x - a.x) * (d.y - a.y) - (d.x - a.x) * (b.y - a.y)) * 0.5f;
  }
  const float box = (x1 - x0) * (y1 - y0);
  if (!(std::fabs(area - box) <= box * 1e-4f)) return std::nullopt;
  return colour;
}

class Host {
 public:
  explicit Host(GLFWwindow* window, const WindowOptions& options) : window_(window), options_(options) {
    float sx = 1, sy = 1;
    glfwGetWindowContentScale(window_, &sx, &sy);
    port_ = std::make_shared<GlfwPort>(
        window_,
        GlfwPort::Hooks{[this] {
                          raw_.close_requested = true;
                          frame_now_ = true;
                        },
                        [this] {
                          // The manager ends the move on the release, which never reaches us.
                          double x = 0, y = 0;
                          glfwGetCursorPos(window_, &x, &y);
                          push(event::PointerButton{to_points(x, y), PointerButton::Primary, false, modifiers_});
                        }},
        static_cast<int>(std::lround(options_.min_inner_size.x * sx)),
        static_cast<int>(std::lround(options_.min_inner_size.y * sy)));
    glfwSetWindowUserPointer(window_, this);
    glfwSetKeyCallback(window_, [](GLFWwindow* w, int key, int scancode, int action, int mods) {
      self(w).on_key(key, scancode, action, mods);
    });
    glfwSetCharCallback(window_, [](GLFWwindow* w, unsigned int c) { self(w).on_char(c); });
    glfwSetMouseButtonCallback(window_, [](GLFWwindow* w, int button, int action, int mods) {
      self(w).on_button(button, action, mods);
    });
    glfwSetCursorPosCallback(window_, [](GLFWwindow* w, double x, double y) {
      self(w).last_pointer_ = self(w).to_points(x, y);
      self(w).push(event::PointerMoved{*self(w).last_pointer_});
    });
    glfwSetCursorEnterCallback(window_, [](GLFWwindow* w, int entered) {
      if (!entered) self(w).push(event::PointerGone{});
    });
    glfwSetScrollCallback(window_, [](GLFWwindow* w, double dx, double dy) {
      Host& h = self(w);
      h.push(event::Scroll{{static_cast<float>(dx) * points_per_scroll_line, static_cast<float>(dy) * points_per_scroll_line},
                           h.modifiers_});
    });
    glfwSetWindowFocusCallback(window_, [](GLFWwindow* w, int focused) { self(w).push(event::WindowFocus{focused != 0}); });
    glfwSetDropCallback(window_, [](GLFWwindow* w, int count, const char** paths) {
      for (int i = 0; i < count; ++i) self(w).raw_.dropped_files.emplace_back(paths[i]);
      self(w).frame_now_ = true;
    });
    glfwSetWindowCloseCallback(window_, [](GLFWwindow* w) {
      // The application answers in its next frame: it may cancel.
      glfwSetWindowShouldClose(w, GLFW_FALSE);
      self(w).raw_.close_requested = true;
      self(w).frame_now_ = true;
    });
    glfwSetWindowIconifyCallback(window_, [](GLFWwindow* w, int iconified) {
      self(w).iconified_ = iconified != 0;
      self(w).frame_now_ = true;
    });
    glfwSetWindowRefreshCallback(window_, [](GLFWwindow* w) {
      // The system lost what the window showed: all of the kept picture goes again.
      self(w).shown_ = false;
      self(w).frame_now_ = true;
    });
    glfwSetFramebufferSizeCallback(window_, [](GLFWwindow* w, int, int) {
      // The renderer may make new buffers at any size the window passed through, even
      // one it left again before the frame: the next frame draws and swaps everything.
      self(w).shown_size_ = {-1, -1};
      self(w).frame_now_ = true;
    });
    glfwSetWindowContentScaleCallback(window_, [](GLFWwindow* w, float, float) { self(w).frame_now_ = true; });
  }

  core::Status run(const AppCreator& create);

 private:
  static Host& self(GLFWwindow* w) { return *static_cast<Host*>(glfwGetWindowUserPointer(w)); }

  void push(InputEvent e) {
    raw_.events.push_back(std::move(e));
    frame_now_ = true;
  }

  float content_scale() const {
    float x = 1, y = 1;
    glfwGetWindowContentScale(window_, &x, &y);
    return x > 0 ? x : 1.0f;
  }
  float pixels_per_point() const { return content_scale() * ctx_->zoom_factor(); }

  // Window coordinates to points: through the framebuffer's pixels.
  Vec2 to_points(double x, double y) const {
    int ww = 0, wh = 0, fw = 0, fh = 0;
    glfwGetWindowSize(window_, &ww, &wh);
    glfwGetFramebufferSize(window_, &fw, &fh);
    const double px_per_coord = ww > 0 ? static_cast<double>(fw) / ww : 1.0;
    const double ppp = pixels_per_point();
    return {static_cast<float>(x * px_per_coord / ppp), static_cast<float>(y * px_per_coord / ppp)};
  }

  Modifiers current_modifiers() const {
    const auto down = [&](int a, int b) {
      return glfwGetKey(window_, a) == GLFW_PRESS || glfwGetKey(window_, b) == GLFW_PRESS;
    };
    return modifiers_from_glfw((down(GLFW_KEY_LEFT_CONTROL, GLFW_KEY_RIGHT_CONTROL) ? GLFW_MOD_CONTROL : 0) |
                               (down(GLFW_KEY_LEFT_SHIFT, GLFW_KEY_RIGHT_SHIFT) ? GLFW_MOD_SHIFT : 0) |
                               (down(GLFW_KEY_LEFT_ALT, GLFW_KEY_RIGHT_ALT) ? GLFW_MOD_ALT : 0));
  }

  void on_key(int key, int scancode, int action, int mods) {
    Modifiers m = modifiers_from_glfw(mods);
    // A modifier key changes the state the event carries only after it.
    if (key == GLFW_KEY_LEFT_CONTROL || key == GLFW_KEY_RIGHT_CONTROL || key == GLFW_KEY_LEFT_SHIFT ||
        key == GLFW_KEY_RIGHT_SHIFT || key == GLFW_KEY_LEFT_ALT || key == GLFW_KEY_RIGHT_ALT) {
      m = current_modifiers();
    }
    if (m != modifiers_) {
      modifiers_ = m;
      push(event::ModifiersChanged{m});
    }
    const std::optional<Key> physical = key_from_glfw(key);
    if (!physical) return;
    const Key logical = logical_key(key, scancode).value_or(*physical);
    if (action == GLFW_PRESS) {
      switch (clipboard_action(logical, m)) {
        case ClipboardAction::Copy: push(event::Copy{}); return;
        case ClipboardAction::Cut: push(event::Cut{}); return;
        case ClipboardAction::Paste: {
          const char* text = glfwGetClipboardString(window_);
          std::string paste = text == nullptr ? "" : text;
          for (std::size_t at; (at = paste.find("\r\n")) != std::string::npos;) paste.erase(at, 1);
          if (!paste.empty()) push(event::Paste{std::move(paste)});
          return;
        }
        case ClipboardAction::None: break;
      }
    }
    push(event::Key{logical, physical, action != GLFW_RELEASE, action == GLFW_REPEAT, m});
  }

  void on_char(unsigned int c) {
    if (c < 0x20 || c == 0x7f || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) return;
    std::string utf8;
    const auto put = [&](unsigned v) { utf8.push_back(static_cast<char>(v)); };
    if (c < 0x80) {
      put(c);
    } else if (c < 0x800) {
      put(0xc0 | (c >> 6)), put(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
      put(0xe0 | (c >> 12)), put(0x80 | ((c >> 6) & 0x3f)), put(0x80 | (c & 0x3f));
    } else {
      put(0xf0 | (c >> 18)), put(0x80 | ((c >> 12) & 0x3f)), put(0x80 | ((c >> 6) & 0x3f)), put(0x80 | (c & 0x3f));
    }
    if (!raw_.events.empty()) {
      if (auto* t = std::get_if<event::Text>(&raw_.events.back())) {
        t->text += utf8;
        return;
      }
    }
    push(event::Text{std::move(utf8)});
  }

  void on_button(int button, int action, int mods) {
    if (button < 0 || button >= static_cast<int>(pointer_button_count)) return;
    static constexpr PointerButton order[] = {PointerButton::Primary, PointerButton::Secondary, PointerButton::Middle,
                                              PointerButton::Extra1, PointerButton::Extra2};
    // Where the pointer was when the button went, as the moves before it left it: asked
    // now, the system answers where it is after the moves still queued behind the press,
    // and a quick drag would start at its end.
    Vec2 at = last_pointer_.value_or(Vec2{});
    if (!last_pointer_) {
      double x = 0, y = 0;
      glfwGetCursorPos(window_, &x, &y);
      at = to_points(x, y);
    }
    push(event::PointerButton{at, order[button], action == GLFW_PRESS, modifiers_from_glfw(mods)});
  }

  void load_memory() {
    if (!options_.persistence_file || !app_->persist_memory()) return;
    auto loaded = Memory::load(*options_.persistence_file);
    if (!loaded) {
      // Kept aside rather than overwritten, so nothing is lost by a damaged file.
      auto kept = Memory::set_aside(*options_.persistence_file);
      app_->memory_set_aside(*options_.persistence_file, kept ? std::optional(*kept) : std::nullopt,
                             loaded.error().message);
      return;
    }
    if (const auto& g = loaded->memory.window) {
      const float s = content_scale();
      glfwSetWindowSize(window_, static_cast<int>(std::lround(g->width * s)), static_cast<int>(std::lround(g->height * s)));
      if (g->x && g->y) glfwSetWindowPos(window_, static_cast<int>(*g->x * s), static_cast<int>(*g->y * s));
      if (g->maximized) glfwMaximizeWindow(window_);
    }
    ctx_->set_memory(std::move(loaded->memory));
    // The interface scale is the context's zoom factor, which the frame keeps with the
    // window; a value no window would use is left out.
    if (const core::json::Value* z = ctx_->memory().persisted_value(zoom_memory_id()); z != nullptr && z->is_number()) {
      const double factor = z->get<double>();
      if (factor >= 0.25 && factor <= 8.0) ctx_->set_zoom_factor(static_cast<float>(factor));
    }
  }

  static WidgetId zoom_memory_id() { return WidgetId::named("zorl_window_zoom_factor"); }

  void save_memory() {
    if (!options_.persistence_file || !app_->persist_memory()) return;
    int x = 0, y = 0, w = 0, h = 0;
    glfwGetWindowPos(window_, &x, &y);
    glfwGetWindowSize(window_, &w, &h);
    const float s = content_scale();
    Memory& m = ctx_->memory();
    m.window = WindowGeometry{static_cast<float>(x) / s, static_cast<float>(y) / s, static_cast<float>(w) / s,
                              static_cast<float>(h) / s, glfwGetWindowAttrib(window_, GLFW_MAXIMIZED) != 0};
    m.set_persisted_value(zoom_memory_id(), core::json::Value(static_cast<double>(ctx_->zoom_factor())));
    app_->save(m);
    (void)m.save(*options_.persistence_file);  // a failed save loses only window state; the next one tries again
  }

  std::optional<ColorImage> read_back(int width, int height, const ClearColor& clear);
  // As the window goes idle after frames: the allocator hands the memory its heaps keep
  // free back to the system (glibc keeps what freed threads and closed designs left for
  // reuse, and a window used for hours would hold the most it ever needed).
  void give_back_memory() {
#if defined(__GLIBC__)
    if (frames_since_trim_ == 0) return;
    frames_since_trim_ = 0;
    ::malloc_trim(0);
#endif
  }
  // False when the frame was laid out for another size than the window now has: it is
  // neither drawn nor shown, and the next frame comes at once.
  bool render(const ClearColor& clear);
  void present();
  // Whether a frame laid out for `laid_out` may reach a window of `now` device pixels. A
  // misplaced frame is dropped, unless the frames before it were dropped too: a window
  // resized faster than it draws still shows something while the resize goes on.
  bool fits(std::pair<int, int> laid_out, std::pair<int, int> now);
  void draw_parts(const ClearColor& clear, const std::vector<PixelRect>& parts);
  std::uint64_t texture_key(ImTextureID id) const;
  void upload_font_atlas();
  std::optional<std::uint64_t> callback_key(const ImDrawCmd& cmd);
  void apply(const FrameOutput& out, bool& closing);

  GLFWwindow* window_;
  WindowOptions options_;
  std::unique_ptr<Context> ctx_;
  std::shared_ptr<GlMeshes> meshes_;
  std::shared_ptr<GlTextures> textures_;
  // On a software renderer: copies the parts a frame drew from the back buffer, which
  // then keeps the window's picture, instead of swapping.
  std::optional<x11::BufferCopy> copy_;
  std::vector<PixelRect> parts_;  // drawn by the last render
  bool shown_ = false;  // whether the window shows the back buffer's picture
  std::pair<int, int> size_, shown_size_;  // of the last render and of the last swap
  std::pair<int, int> drawn_size_;  // of the back buffer's picture
  bool swapped_ = false;  // since that picture was drawn
  int dropped_ = 0;  // frames dropped in a row as the window's size changed under them
  bool screenshot_wanted_ = false;  // asked in a dropped frame, taken in the next drawn one
  double last_frame_at_ = -INFINITY;
  std::uint64_t frames_since_trim_ = 0;
  int release_after_ = 0;  // frames until memory let go is given back
  double frame_interval_ = 1.0 / 60;  // the screen's refresh
  TileDamage damage_;
  TileDamage::Keys keys_;
  std::uint64_t atlas_ = 0;  // font atlases made
  GLuint font_texture_ = 0;  // the atlas's coverage (`upload_font_atlas`)
  std::uint64_t foreign_ = 0;  // frames, for callbacks of unknown effect
  // What the draw data's backend commands drew from, this frame's and the last's: kept
  // alive so that no other can take their addresses while frames are compared.
  std::vector<std::shared_ptr<const void>> held_, held_before_;
  std::vector<ImVec4> clips_;
  std::vector<ImDrawList*> lists_;
  std::unique_ptr<FrameApp> app_;
  RawInput raw_;
  Modifiers modifiers_;
  std::optional<Vec2> last_pointer_;  // from the last move the system reported
  bool frame_now_ = true;
  OpaqueRuns opaque_;
  bool iconified_ = false;
  bool paint_hidden_ = false;
  double next_frame_at_ = 0;
  double next_save_at_ = 0;
  std::optional<ColorImage> screenshot_;
  std::array<GLFWcursor*, cursor_icon_count> cursors_{};
  CursorIcon cursor_ = CursorIcon::Default;
  std::shared_ptr<GlfwPort> port_;
};

std::optional<ColorImage> Host::read_back(int width, int height, const ClearColor& clear) {
  static const FramebufferCalls gl;
  if (!gl.ready() || width <= 0 || height <= 0) return std::nullopt;
  GLuint fbo = 0, colour = 0;
  gl.gen(1, &fbo);
  gl.bind(GL_FRAMEBUFFER, fbo);
  gl.gen_render(1, &colour);
  gl.bind_render(GL_RENDERBUFFER, colour);
  gl.storage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  gl.attach(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
  std::optional<ColorImage> out;
  if (gl.status(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
    // The off-screen buffer belongs to us alone, so a hidden or covered window reads
    // back what it drew.
    draw_parts(clear, {{0, 0, width, height}});
    out = read_pixels(width, height);
  }
  gl.bind(GL_FRAMEBUFFER, 0);
  gl.remove_render(1, &colour);
  gl.remove(1, &fbo);
  return out;
}

// Draws the frame's draw data within `parts` (device pixels from the top left) of the
// bound framebuffer, each cleared just before (parts may overlap, and what is translucent
// must not be drawn twice over): only what meets a part is sent, each command clipped to
// it.
void Host::draw_parts(const ClearColor& clear, const std::vector<PixelRect>& parts) {
  int fw = 0, fh = 0;
  glfwGetFramebufferSize(window_, &fw, &fh);
  glViewport(0, 0, fw, fh);
  auto* data = static_cast<ImDrawData*>(ctx_->draw_data());
  // A frame that starts by covering the window in one opaque colour is that colour's
  // clear: a software renderer clears for nothing but blends every pixel of a quad.
  const std::optional<ImU32> cover = data == nullptr ? std::nullopt : covering_quad(*data);
  const ImVec4 c = cover ? ImGui::ColorConvertU32ToFloat4(*cover) : ImVec4(clear.r, clear.g, clear.b, clear.a);
  const auto clear_part = [&](const PixelRect& r) {
    glClearColor(c.x, c.y, c.z, c.w);
    glEnable(GL_SCISSOR_TEST);
    glScissor(r.x0, fh - r.y1, r.x1 - r.x0, r.y1 - r.y0);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
  };
  if (data == nullptr) {
    for (const PixelRect& r : parts) clear_part(r);
    return;
  }
  if (parts.empty()) return;
  if (cover) {
    ImDrawCmd& first = data->CmdLists[0]->CmdBuffer[0];
    first.IdxOffset += 6;
    first.ElemCount -= 6;
  }
  opaque_.split(*data);
  const ImVec2 at = data->DisplayPos, scale = data->FramebufferScale;
  for (const PixelRect& r : parts) {
    clear_part(r);
    if (r.x0 <= 0 && r.y0 <= 0 && r.x1 >= fw && r.y1 >= fh) {
      ImGui_ImplOpenGL3_RenderDrawData(data);
      continue;
    }
    const ImVec4 box{at.x + static_cast<float>(r.x0) / scale.x, at.y + static_cast<float>(r.y0) / scale.y,
                     at.x + static_cast<float>(r.x1) / scale.x, at.y + static_cast<float>(r.y1) / scale.y};
    clips_.clear();
    lists_.clear();
    for (int l = 0; l < data->CmdListsCount; ++l) {
      ImDrawList* list = data->CmdLists[l];
      bool meets = false;
      for (ImDrawCmd& cmd : list->CmdBuffer) {
        clips_.push_back(cmd.ClipRect);
        ImVec4& k = cmd.ClipRect;
        k = {std::max(k.x, box.x), std::max(k.y, box.y), std::min(k.z, box.z), std::min(k.w, box.w)};
        meets = meets || (k.z > k.x && k.w > k.y && cmd.UserCallback != &blend_off && cmd.UserCallback != &blend_on &&
                          cmd.UserCallback != ImDrawCallback_ResetRenderState);
      }
      if (meets) lists_.push_back(list);
    }
    if (!lists_.empty()) {
      ImDrawData part = *data;
      part.CmdLists = lists_.data();
      part.CmdListsCount = static_cast<int>(lists_.size());
      ImGui_ImplOpenGL3_RenderDrawData(&part);
    }
    std::size_t i = 0;
    for (int l = 0; l < data->CmdListsCount; ++l) {
      for (ImDrawCmd& cmd : data->CmdLists[l]->CmdBuffer) cmd.ClipRect = clips_[i++];
    }
  }
  opaque_.restore();
  if (cover) {
    ImDrawCmd& again = data->CmdLists[0]->CmdBuffer[0];
    again.IdxOffset -= 6;
    again.ElemCount += 6;
  }
}

// The atlas goes up as its one channel of coverage, which the texture reads as white with
// that alpha: the very texels of the stock renderer's white RGBA copy, in a quarter of the
// bytes and without making that copy. A software renderer took 25 to 40 ms over each
// 2048 x 2048 atlas made again as a menu or sheet asked for a new size.
void Host::upload_font_atlas() {
  ImGuiIO& io = ImGui::GetIO();
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  io.Fonts->GetTexDataAsAlpha8(&pixels, &width, &height);
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  if (font_texture_ == 0) glGenTextures(1, &font_texture_);
  glBindTexture(GL_TEXTURE_2D, font_texture_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  const GLint white_with_alpha[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
  glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, white_with_alpha);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(font_texture_)));
}

std::uint64_t Host::texture_key(ImTextureID id) const {
  const auto native = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(id));
  const std::uint64_t serial = textures_ ? textures_->serial(native) : 0;
  // Not one of ours: the font atlas, which changes only when it is made again.
  return serial != 0 ? serial : (native << 32) ^ atlas_ ^ 0x8000000000000000ULL;
}

std::optional<std::uint64_t> Host::callback_key(const ImDrawCmd& cmd) {
  if (cmd.UserCallback == &blend_off || cmd.UserCallback == &blend_on) return std::nullopt;
  const auto* what = backend_draw_of(reinterpret_cast<const void*>(cmd.UserCallback), cmd.UserCallbackData);
  // Anything else may draw what it likes: new each frame.
  if (what == nullptr) return 0x9e3779b97f4a7c15ULL * ++foreign_;
  const auto bits = [](float a, float b) {
    return std::uint64_t{std::bit_cast<std::uint32_t>(a)} | std::uint64_t{std::bit_cast<std::uint32_t>(b)} << 32;
  };
  const auto mix = [](std::uint64_t h, std::uint64_t v) {
    h = (h ^ v) * 0xff51afd7ed558ccdULL;
    return h ^ (h >> 33);
  };
  if (meshes_) std::visit([&](const auto& w) { meshes_->keep(w); }, *what);
  if (const auto* m = std::get_if<shape::SharedMeshes>(what)) {
    if (!m->batches) return std::nullopt;
    held_.push_back(m->batches);
    return mix(mix(1, reinterpret_cast<std::uintptr_t>(m->batches.get())), bits(m->offset.x, m->offset.y));
  }
  const auto& t = std::get<shape::SharedStrokes>(*what);
  if (!t.set) return std::nullopt;
  held_.push_back(t.set);
  // What the strokes show: a new set in place of the last one shows the same picture,
  // changed only where it was painted again.
  std::uint64_t face = reinterpret_cast<std::uintptr_t>(t.set.get());
  if (const auto* data = static_cast<const ImDrawData*>(ctx_->draw_data()); meshes_ && data != nullptr) {
    const ImVec4& c = cmd.ClipRect;
    const ImVec2 at = data->DisplayPos, scale = data->FramebufferScale;
    const Rect clip{{(c.x - at.x) * scale.x, (c.y - at.y) * scale.y}, {(c.z - at.x) * scale.x, (c.w - at.y) * scale.y}};
    if (clip.max.x > clip.min.x && clip.max.y > clip.min.y) {
      face = meshes_->prepare(t, clip, *data).second;
      for (const Rect& r : meshes_->changed()) {
        damage_.redraw({static_cast<int>(std::floor(r.min.x)), static_cast<int>(std::floor(r.min.y)),
                        static_cast<int>(std::ceil(r.max.x)), static_cast<int>(std::ceil(r.max.y))});
      }
      meshes_->forget_changes();
    }
  }
  std::uint64_t k = mix(2, face);
  k = mix(mix(k, bits(t.view.scale.x, t.view.scale.y)), bits(t.view.origin.x, t.view.origin.y));
  return mix(mix(k, bits(t.view.width, 0)), bits(t.offset.x, t.offset.y));
}

bool Host::fits(std::pair<int, int> laid_out, std::pair<int, int> now) {
  constexpr int most_dropped = 2;
  if (laid_out == now || dropped_ >= most_dropped) {
    dropped_ = 0;
    return true;
  }
  ++dropped_;
  // Whatever the back buffer holds is no longer known: the next frame draws and swaps it all.
  shown_size_ = {-1, -1};
  damage_.forget();
  frame_now_ = true;
  return false;
}

// The frame's draw data into the back buffer: with a kept picture only where it differs
// from the last frame's, else all of it. A frame laid out for another size than the
// buffer's (a window manager resized the window while the frame ran, as on maximise and
// restore) would stand misplaced in it, the renderer's origin being its bottom left: it
// is not drawn at all.
bool Host::render(const ClearColor& clear) {
  int fw = 0, fh = 0;
  glfwGetFramebufferSize(window_, &fw, &fh);
  size_ = {fw, fh};
  const auto* data = static_cast<const ImDrawData*>(ctx_->draw_data());
  if (data != nullptr) {
    const std::pair laid_out{static_cast<int>(std::lround(data->DisplaySize.x * data->FramebufferScale.x)),
                             static_cast<int>(std::lround(data->DisplaySize.y * data->FramebufferScale.y))};
    if (!fits(laid_out, size_)) return false;
  }
  if (!copy_ || data == nullptr || shown_size_ != size_) {
    if (!swapped_ && drawn_size_ != size_ && drawn_size_ != std::pair(0, 0)) {
      // The software renderer learns of the window's new size only at a swap: without
      // one since the last frame drawn (copying parts never swaps, and a frame drawn but
      // not shown had none), the first frame at the new size would go into the buffers
      // of the old one, its top cut off. The back buffer holds a picture laid out for
      // its own size, the one the window shows or newer, so the swap shows nothing wrong.
      glfwSwapBuffers(window_);
      swapped_ = true;
    }
    damage_.forget();
    parts_ = {{0, 0, fw, fh}};
  } else {
    std::uint64_t frame = 0;
    for (const float v : {clear.r, clear.g, clear.b, clear.a, data->DisplayPos.x, data->DisplayPos.y,
                          data->DisplaySize.x, data->DisplaySize.y, data->FramebufferScale.x,
                          data->FramebufferScale.y}) {
      frame = (frame ^ std::bit_cast<std::uint32_t>(v)) * 0x100000001b3ULL;
    }
    held_.clear();
    parts_ = damage_.compare(*data, fw, fh, frame, keys_);
    std::swap(held_, held_before_);
  }
  draw_parts(clear, parts_);
  drawn_size_ = size_;
  swapped_ = false;
  // A picture stood in for the strokes of a zoom: the next frame draws them exactly
  // there, and only there.
  if (meshes_ && !meshes_->exact_parts().empty()) {
    frame_now_ = true;
    for (const Rect& r : meshes_->exact_parts()) {
      damage_.redraw({static_cast<int>(std::floor(r.min.x)), static_cast<int>(std::floor(r.min.y)),
                      static_cast<int>(std::ceil(r.max.x)), static_cast<int>(std::ceil(r.max.y))});
    }
  }
  // A picture is being painted over a few frames: the next one goes on with it.
  if (meshes_ && meshes_->busy()) frame_now_ = true;
  if (meshes_) meshes_->sweep();
  return true;
}

// What the render drew, to the window. A window whose size changed since the last frame
// swaps (its buffers are new); a part refused (a size changed under the frame) has the
// next frame draw and show everything. A window resized after the render is not shown
// the frame drawn for its old size.
void Host::present() {
  int fw = 0, fh = 0;
  glfwGetFramebufferSize(window_, &fw, &fh);
  if (!fits(size_, {fw, fh})) return;
  size_ = {fw, fh};
  if (!copy_ || size_ != shown_size_) {
    glfwSwapBuffers(window_);
    swapped_ = true;
    shown_size_ = size_;
    // After a swap the back buffer's pixels are no longer known.
    damage_.forget();
    shown_ = true;
    return;
  }
  std::vector<std::array<int, 4>> parts;
  if (!shown_) {
    parts.push_back({0, 0, size_.first, size_.second});
  } else {
    for (const PixelRect& r : parts_) parts.push_back({r.x0, size_.second - r.y1, r.x1 - r.x0, r.y1 - r.y0});
  }
  shown_ = (*copy_)(parts);
  if (!shown_) {
    damage_.forget();
    frame_now_ = true;
  }
}

void Host::apply(const FrameOutput& out, bool& closing) {
  if (out.copied_text) glfwSetClipboardString(window_, out.copied_text->c_str());
  if (out.cursor != cursor_) {
    const auto slot = static_cast<std::size_t>(out.cursor);
    if (slot < cursors_.size()) {
      if (cursors_[slot] == nullptr) cursors_[slot] = make_cursor(out.cursor);
      glfwSetCursor(window_, cursors_[slot]);
    }
    cursor_ = out.cursor;
  }
  paint_hidden_ = false;
  bool cancelled = false;
  for (const ViewportCommand& c : out.viewport_commands) {
    std::visit(
        [&](const auto& cmd) {
          using C = std::decay_t<decltype(cmd)>;
          if constexpr (std::is_same_v<C, viewport::Close>) {
            closing = true;
          } else if constexpr (std::is_same_v<C, viewport::CancelClose>) {
            cancelled = true;
          } else if constexpr (std::is_same_v<C, viewport::Title>) {
            glfwSetWindowTitle(window_, cmd.title.c_str());
          } else if constexpr (std::is_same_v<C, viewport::Minimized>) {
            cmd.minimized ? glfwIconifyWindow(window_) : glfwRestoreWindow(window_);
          } else if constexpr (std::is_same_v<C, viewport::Maximized>) {
            cmd.maximized ? glfwMaximizeWindow(window_) : glfwRestoreWindow(window_);
          } else if constexpr (std::is_same_v<C, viewport::Decorations>) {
            glfwSetWindowAttrib(window_, GLFW_DECORATED, cmd.decorated ? GLFW_TRUE : GLFW_FALSE);
          } else if constexpr (std::is_same_v<C, viewport::Focus>) {
            glfwFocusWindow(window_);
          } else if constexpr (std::is_same_v<C, viewport::PaintWhileHidden>) {
            paint_hidden_ = true;
          } else if constexpr (std::is_same_v<C, viewport::RequestPaste>) {
            // The text comes as the paste a person's Ctrl+V makes, in the next frame.
            const char* text = glfwGetClipboardString(window_);
            std::string paste = text == nullptr ? "" : text;
            for (std::size_t at; (at = paste.find("\r\n")) != std::string::npos;) paste.erase(at, 1);
            if (!paste.empty()) {
              push(event::Paste{std::move(paste)});
              frame_now_ = true;
            }
          }
        },
        c);
  }
  if (ctx_->close_requested() && !cancelled) closing = true;
}

core::Status Host::run(const AppCreator& create) {
  ctx_ = std::make_unique<Context>();
  ctx_->make_current();
  if (!ImGui_ImplOpenGL3_Init("#version 330 core")) {
    return core::fail_with("Couldn't open the window: its OpenGL renderer could not start.");
  }
  textures_ = std::make_shared<GlTextures>();
  ctx_->set_texture_backend(textures_);
  // ZORL_GUI_WHOLE_FRAMES=1 draws every frame whole and swaps, where copying parts
  // misbehaves (an X server or driver that loses the back buffer).
  const char* whole = std::getenv("ZORL_GUI_WHOLE_FRAMES");
  if (draws_in_software() && !(whole != nullptr && std::string_view(whole) == "1")) copy_ = x11::BufferCopy::of(window_);
  if (GLFWmonitor* monitor = glfwGetPrimaryMonitor()) {
    const GLFWvidmode* mode = glfwGetVideoMode(monitor);
    if (mode != nullptr && mode->refreshRate >= 24) frame_interval_ = 1.0 / mode->refreshRate;
  }
  keys_.texture = [this](ImTextureID id) { return texture_key(id); };
  keys_.callback = [this](const ImDrawCmd& cmd) { return callback_key(cmd); };
  meshes_ = std::make_shared<GlMeshes>();
  if (meshes_->usable()) {
    ctx_->set_mesh_backend(meshes_);
  } else {
    meshes_.reset();
  }
  ctx_->set_font_atlas_changed([this] {
    ++atlas_;
    // The stock renderer's own RGBA copy, made with its first frame, goes for ours.
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    upload_font_atlas();
  });
  {
    std::lock_guard lock(ctx_->waker_state()->mutex);
    ctx_->waker_state()->post = [] { glfwPostEmptyEvent(); };
  }
  set_window_port(*ctx_, port_);
  app_ = create(*ctx_);
  load_memory();
  set_window_port(*ctx_, port_);  // a loaded memory comes without it
  const Waker waker = ctx_->waker();
  SystemTheme system([waker] { waker.wake(); });
  const double start = glfwGetTime();
  next_save_at_ = start + app_->auto_save_interval();
  bool closing = false;
  while (!closing) {
    // A move or resize of the port's own follows the pointer between frames too.
    const bool following = port_->follow_pointer();
    if (!frame_now_) {
      constexpr double follow_step = 1.0 / 120.0;
      const double until = next_frame_at_ - glfwGetTime();
      const double wait = following ? std::min(until, follow_step) : until;
      if (!following && !std::isfinite(next_frame_at_)) {
        give_back_memory();
        glfwWaitEvents();
      } else if (wait > 0) {
        if (wait >= 1.0) give_back_memory();
        glfwWaitEventsTimeout(wait);
      } else {
        glfwPollEvents();
      }
    } else {
      glfwPollEvents();
    }
    if (ctx_->waker_state()->woken.exchange(false)) frame_now_ = true;
    if (ctx_->waker_state()->errand.exchange(false) && app_->errands(*ctx_)) frame_now_ = true;
    const double now = glfwGetTime();
    if (now >= next_frame_at_) frame_now_ = true;
    if (!frame_now_) continue;
    // Copying parts waits for no refresh of the screen as a swap may: frames come no
    // closer than the screen's refresh, with what arrives meanwhile kept for the next.
    if (copy_ && options_.pace_frames && now < last_frame_at_ + frame_interval_) {
      glfwWaitEventsTimeout(last_frame_at_ + frame_interval_ - now);
      continue;
    }
    last_frame_at_ = now;
    ++frames_since_trim_;
    if (iconified_ && !paint_hidden_ && !raw_.close_requested) {
      frame_now_ = false;
      next_frame_at_ = INFINITY;
      continue;
    }
    frame_now_ = false;

    int fw = 0, fh = 0;
    glfwGetFramebufferSize(window_, &fw, &fh);
    const float ppp = pixels_per_point();
    ctx_->set_system_theme(system.current());
    RawInput raw = std::exchange(raw_, {});
    raw.screen_rect = Rect{{0, 0}, {static_cast<float>(fw) / ppp, static_cast<float>(fh) / ppp}};
    raw.pixels_per_point = ppp;
    raw.time = now - start;
    raw.screenshot = std::exchange(screenshot_, std::nullopt);

    ctx_->make_current();
    ImGui_ImplOpenGL3_NewFrame();
    const FrameOutput out = run_app_frame(*ctx_, *app_, std::move(raw));
    const ClearColor clear = app_->clear_color(ctx_->style().visuals);
    if (!render(clear)) {
      screenshot_wanted_ = screenshot_wanted_ || out.screenshot_requested;
    } else {
      if (out.screenshot_requested || std::exchange(screenshot_wanted_, false)) {
        // What the window shows: its kept picture, or the frame drawn again off the screen.
        screenshot_ = copy_ ? std::optional(read_pixels(fw, fh)) : read_back(fw, fh, clear);
        frame_now_ = true;  // the picture arrives with the next frame
      }
      present();
    }
    ctx_->textures().after_render();
    // A window that goes on drawing (a job's progress, a person at work) never idles, so
    // what a closed document let go is given back soon after, rather than kept for the
    // next idle moment.
    // The frame after it drops the last of the document's meshes, held while frames are
    // compared.
    if (out.memory_released) release_after_ = 2;
    if (release_after_ > 0 && --release_after_ == 0) give_back_memory();
    apply(out, closing);
    next_frame_at_ = now + out.repaint_after;
    if (now >= next_save_at_) {
      save_memory();
      next_save_at_ = now + app_->auto_save_interval();
    }
  }
  app_->on_exit();
  save_memory();
  {
    std::lock_guard lock(ctx_->waker_state()->mutex);
    ctx_->waker_state()->post = nullptr;
  }
  app_.reset();
  ctx_->make_current();
  ctx_->set_mesh_backend(nullptr);
  if (meshes_) meshes_->release();
  held_.clear();
  held_before_.clear();
  if (font_texture_ != 0) glDeleteTextures(1, &font_texture_);
  ImGui_ImplOpenGL3_Shutdown();
  ctx_.reset();
  for (GLFWcursor* c : cursors_) {
    if (c != nullptr) glfwDestroyCursor(c);
  }
  return {};
}

}  // namespace

core::Status WindowHost::run(const AppCreator& create) {
  const WindowOptions& options = options_;
#if defined(__GLIBC__)
  // Blocks of 4 MiB and more (a large design's plan and stitch meshes, the renderer's
  // pictures) get pages of their own, which go back to the system when freed. Left to
  // itself glibc raises this bound up to 32 MiB as such blocks are freed and places them in
  // its heaps, where the small blocks that outlive them keep whole stretches resident: a
  // window used for an hour held a third more than after its first designs.
  ::mallopt(M_MMAP_THRESHOLD, 4 << 20);
#endif
  glfwSetErrorCallback(on_glfw_error);
  if (glfwInit() != GLFW_TRUE) {
    return core::fail_with("Couldn't open the window: there is no display to show it on.");
  }
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
  glfwWindowHint(GLFW_DECORATED, options.decorated ? GLFW_TRUE : GLFW_FALSE);
  glfwWindowHint(GLFW_VISIBLE, options.visible ? GLFW_TRUE : GLFW_FALSE);
  glfwWindowHint(GLFW_FOCUSED, options.take_focus ? GLFW_TRUE : GLFW_FALSE);
  glfwWindowHint(GLFW_FOCUS_ON_SHOW, options.take_focus ? GLFW_TRUE : GLFW_FALSE);
  GLFWwindow* window = glfwCreateWindow(static_cast<int>(std::lround(options.inner_size.x)),
                                        static_cast<int>(std::lround(options.inner_size.y)), options.title.c_str(),
                                        nullptr, nullptr);
  if (window == nullptr) {
    glfwTerminate();
    return core::fail_with("Couldn't open the window: the graphics driver offers no OpenGL 3.3.");
  }
  float sx = 1, sy = 1;
  glfwGetWindowContentScale(window, &sx, &sy);
  glfwSetWindowSizeLimits(window, static_cast<int>(std::lround(options.min_inner_size.x * sx)),
                          static_cast<int>(std::lround(options.min_inner_size.y * sy)), GLFW_DONT_CARE, GLFW_DONT_CARE);
  if (options.icon && options.icon->width > 0 && options.icon->rgba.size() == options.icon->width * options.icon->height * 4) {
    GLFWimage icon{static_cast<int>(options.icon->width), static_cast<int>(options.icon->height),
                   const_cast<unsigned char*>(options.icon->rgba.data())};
    glfwSetWindowIcon(window, 1, &icon);
  }
  glfwMakeContextCurrent(window);
  glfwSwapInterval(1);
  core::Status result;
  {
    Host host(window, options);
    result = host.run(create);
  }
  glfwDestroyWindow(window);
  glfwTerminate();
  return result;
}

}  // namespace zorl::gui
