// The canvas over the toolkit's draw list: every shape tessellated where the draw list
// would not do it as the layer means it (per-corner radii, strokes inside or outside,
// dashes, meshes past 65,535 vertices).
#include <algorithm>
#include <cmath>
#include <numbers>

#include "toolkit.hpp"

namespace zorl::gui {

namespace {

using detail::im;
using detail::im_color;

bool visible(Color c) { return c.a > 0; }
bool visible(const Stroke& s) { return s.width > 0 && s.color.a > 0; }

// Strokes the run of points with the line centred on it. Consecutive repeats go, and for a closed
// run so do trailing copies of the first point: a, b, b, c, a closed is drawn as a, b, c with the
// draw list adding the last side.
void polyline(ImDrawList* dl, const std::vector<ImVec2>& pts, bool closed, const Stroke& s) {
  if (pts.size() < 2 || !visible(s)) return;
  // The draw list mitres each joint from its two segments' directions; a segment of no
  // length (a rounded rect whose straight side is used up by its corners) has none and
  // leaves a spike, so repeated points go first.
  thread_local std::vector<ImVec2> kept;
  // Cleared rather than rebuilt, so its memory serves the next call on this thread.
  kept.clear();
  for (const ImVec2& p : pts) {
    if (kept.empty() || p.x != kept.back().x || p.y != kept.back().y) kept.push_back(p);
  }
  while (closed && kept.size() > 1 && kept.back().x == kept.front().x && kept.back().y == kept.front().y) kept.pop_back();
  // Points that all coincide shrink to one here, and nothing is drawn.
  if (kept.size() < 2) return;
  dl->AddPolyline(kept.data(), static_cast<int>(kept.size()), im_color(s.color), closed ? ImDrawFlags_Closed : 0, s.width);
}

// The outline must be convex, since the draw list fills it as a fan from one point; a dent would
// be painted over.
void convex(ImDrawList* dl, const std::vector<ImVec2>& pts, Color fill) {
  if (pts.size() < 3 || !visible(fill)) return;
  dl->AddConvexPolyFilled(pts.data(), static_cast<int>(pts.size()), im_color(fill));
}

// Enough segments that no chord strays more than a quarter pixel from the curve.
int ellipse_segments(float radius, float ppp) {
  // Works in device pixels. The half-pixel floor also keeps the division below away from zero.
  const float r = std::fmax(radius * ppp, 0.5f);
  // A chord spanning the angle step strays r * (1 - cos(step / 2)) from the arc; this solves it
  // for 0.25. Radius 10 at 2 pixels per point gives r = 20, a step of about 0.317 and so 20
  // segments.
  const float step = 2.0f * std::acos(std::fmax(1.0f - 0.25f / r, -1.0f));
  const int n = static_cast<int>(std::ceil(2.0f * std::numbers::pi_v<float> / std::fmax(step, 0.01f)));
  // Tiny radii work out at three or four segments and are raised to 8; huge ones stop at 512.
  return std::clamp(n, 8, 512);
}

bool sharp(const CornerRadii& r) { return r.nw <= 0 && r.ne <= 0 && r.sw <= 0 && r.se <= 0; }

// Copies one batch into the draw list, moved by offset. The indices must lie within the batch's
// own vertices and fit the list's index type, which fits_as_is or mesh_batches sees to beforehand.
void write_batch(ImDrawList* dl, const shape::Mesh& batch, Vec2 offset = {}) {
  if (batch.indices.empty()) return;
  const bool textured = static_cast<bool>(batch.texture);
  if (textured) dl->PushTextureID(detail::im_texture(batch.texture.native));
  // Untextured vertices all sample the atlas's white pixel, so their colour comes through
  // unchanged; this relies on the atlas being the texture in force.
  const ImVec2 white = dl->_Data->TexUvWhitePixel;
  // Comes before the base is read: with 16-bit indices the reserve may start a new vertex offset
  // and set the current index back to 0.
  dl->PrimReserve(static_cast<int>(batch.indices.size()), static_cast<int>(batch.vertices.size()));
  const auto base = dl->_VtxCurrentIdx;
  // Batch indices count from 0, so they are moved up by what the list already holds: with a base
  // of 100, index 2 becomes 102.
  for (std::uint32_t i : batch.indices) dl->PrimWriteIdx(static_cast<ImDrawIdx>(base + i));
  // Neighbouring vertices mostly share a colour (a quad's four, a thread's run): the
  // straight form of the last one is kept rather than worked out again.
  Color last = batch.vertices.empty() ? Color{} : batch.vertices.front().color;
  ImU32 last_straight = im_color(last);
  for (const shape::Vertex& v : batch.vertices) {
    if (!(v.color == last)) {
      last = v.color;
      last_straight = im_color(last);
    }
    dl->PrimWriteVtx({v.pos.x + offset.x, v.pos.y + offset.y}, textured ? im(v.uv) : white, last_straight);
  }
  if (textured) dl->PopTextureID();
}

void mesh(ImDrawList* dl, const shape::Mesh& m, Vec2 offset = {}) {
  for (const shape::Mesh& batch : mesh_batches(m)) write_batch(dl, batch, offset);
}

// True when a batch can be written without splitting: at most 65,534 vertices, whole triangles,
// and no index past the vertices. It reads the whole index list, so the cost grows with the mesh.
bool fits_as_is(const shape::Mesh& m) {
  return m.vertices.size() < 65535 && m.indices.size() % 3 == 0 &&
         std::all_of(m.indices.begin(), m.indices.end(), [&](std::uint32_t i) { return i < m.vertices.size(); });
}

// Batches that already fit skip the split; one that does not goes through mesh() alone, without
// affecting its neighbours.
void shared_meshes(ImDrawList* dl, const shape::SharedMeshes& s) {
  if (!s.batches) return;
  for (const shape::Mesh& batch : *s.batches) {
    if (fits_as_is(batch)) {
      write_batch(dl, batch, s.offset);
    } else {
      mesh(dl, batch, s.offset);
    }
  }
}

// Whether the backend can draw every batch as it is: untextured, each within range.
bool backend_can_draw(const shape::SharedMeshes& s) {
  // Dereferences batches, so the caller checks it for null first. An empty set counts as drawable.
  return std::all_of(s.batches->begin(), s.batches->end(),
                     [](const shape::Mesh& m) { return !m.texture && fits_as_is(m); });
}

}  // namespace

// Runs when the renderer reaches the command, not when the shape is added, so the BackendDraw
// behind the pointer must still be alive then.
void draw_on_backend(const ImDrawList*, const ImDrawCmd* cmd) {
  const auto& d = *static_cast<const BackendDraw*>(cmd->UserCallbackData);
  const ImDrawData* data = ImGui::GetDrawData();
  const ImVec2 origin = data != nullptr ? data->DisplayPos : ImVec2{0, 0};
  const ImVec2 scale = data != nullptr ? data->FramebufferScale : ImVec2{1, 1};
  const ImVec4& c = cmd->ClipRect;
  // Turns the clip from toolkit coordinates into framebuffer pixels: with an origin of 100 and a
  // scale of 2, an edge at 150 lands on 100.
  const Rect clip{{(c.x - origin.x) * scale.x, (c.y - origin.y) * scale.y},
                  {(c.z - origin.x) * scale.x, (c.w - origin.y) * scale.y}};
  std::visit([&](const auto& what) { d.backend->draw(what, clip); }, d.what);
}

// Recognises this canvas's own callbacks by function address and gives null for others. The result
// points into the BackendDraw and lasts only as long as that does.
const std::variant<shape::SharedMeshes, shape::SharedStrokes>* backend_draw_of(const void* callback, const void* data) {
  if (callback != reinterpret_cast<const void*>(&draw_on_backend) || data == nullptr) return nullptr;
  return &static_cast<const BackendDraw*>(data)->what;
}

void DrawListCanvas::shared_on_backend(std::variant<shape::SharedMeshes, shape::SharedStrokes> s) {
  // Each draw is its own heap object, so the raw pointer given to the list stays good as kept_
  // grows. kept_ must not be emptied before the list has been rendered.
  kept_->push_back(std::make_unique<BackendDraw>(BackendDraw{std::move(s), meshes_}));
  list_->AddCallback(&draw_on_backend, kept_->back().get());
  // The toolkit's renderer sets its own state again before what follows.
  list_->AddCallback(ImDrawCallback_ResetRenderState, nullptr);
}

// The tee gets each shape as it came, before segments are joined. Any shape but a segment flushes
// the chain first, which keeps the paint order.
void DrawListCanvas::add(const Shape& shape, const Rect& clip) {
  if (tee_ != nullptr) tee_->add(shape, clip);
  if (const auto* s = std::get_if<shape::Segment>(&shape)) {
    extend_chain(*s, clip);
    return;
  }
  flush_chain();
  with_clip(clip, shape);
}

void DrawListCanvas::extend_chain(const shape::Segment& s, const Rect& clip) {
  // Joins only on an exact match: (0,0)-(5,5) then (5,5)-(9,0) with equal stroke and clip become
  // one three-point line with a proper joint. Anything else starts a new chain.
  if (!chain_.empty() && s.stroke == chain_stroke_ && clip == chain_clip_ && s.a == chain_.back()) {
    chain_.push_back(s.b);
    return;
  }
  flush_chain();
  chain_ = {s.a, s.b};
  chain_stroke_ = s.stroke;
  chain_clip_ = clip;
}

// Draws the pending chain. Whatever writes to the list, splits it or counts its vertices has to
// call this first, or the held segments would land in the wrong place.
void DrawListCanvas::flush_chain() {
  if (chain_.empty()) return;
  // A lone segment goes through draw(), which has the cheaper form for level and plumb lines.
  if (chain_.size() == 2) {
    with_clip(chain_clip_, shape::Segment{chain_[0], chain_[1], chain_stroke_});
  } else {
    // A chain that comes back to its start is a ring: a, b, c, a is stroked as a closed a, b, c,
    // so the corner at a is joined like the others.
    const bool closed = chain_.front() == chain_.back();
    if (closed) chain_.pop_back();
    const bool same = clip_is(chain_clip_);
    if (!same) push_clip(chain_clip_);
    polyline(list_, points(chain_), closed, chain_stroke_);
    if (!same) list_->PopClipRect();
  }
  chain_.clear();  // the buffer stays for the next chain
}

// Returns the shared scratch buffer, which the next call overwrites: finish with one result before
// asking for another.
const std::vector<ImVec2>& DrawListCanvas::points(const std::vector<Vec2>& in) {
  scratch_.clear();
  for (Vec2 p : in) scratch_.push_back(im(p));
  return scratch_;
}

namespace {

// A renderer clips by whole device pixels and cuts a partial pixel at the far edges, so
// a clip edge between pixels (a label column of 166.4 points) would hide the outline
// drawn on it. The clip given to the draw list covers every pixel it touches.
Rect on_pixels(const Rect& clip, float ppp) {
  // Written this way round so that a NaN scale is caught along with zero and negative ones.
  if (!(ppp > 0)) return clip;
  // Minimum edges go down and maximum edges up. At 1.5 pixels per point, 166.4 is 249.6 pixels: as
  // a minimum it becomes 249 / 1.5 = 166, as a maximum 250 / 1.5, about 166.67. Infinite edges
  // pass unchanged.
  const auto down = [&](float v) { return std::isfinite(v) ? std::floor(v * ppp) / ppp : v; };
  const auto up = [&](float v) { return std::isfinite(v) ? std::ceil(v * ppp) / ppp : v; };
  return {{down(clip.min.x), down(clip.min.y)}, {up(clip.max.x), up(clip.max.y)}};
}

}  // namespace

// The key is the clip alone, so a kept answer holds only while ppp_ stays the same. The reference
// is to a member that the next different clip overwrites.
const Rect& DrawListCanvas::device_clip(const Rect& clip) {
  // Shapes come in runs under one clip: the last answer is kept.
  if (!(clip == clip_given_)) {
    clip_given_ = clip;
    clip_device_ = on_pixels(clip, ppp_);
  }
  return clip_device_;
}

void DrawListCanvas::push_clip(const Rect& clip) {
  const Rect& c = device_clip(clip);
  // The false means no intersection with the clip in force: a shape's clip replaces it outright.
  list_->PushClipRect(im(c.min), im(c.max), false);
}

// Compares after rounding, since the list holds rounded clips. A match lets a run of shapes share
// one clip without a push and pop for each.
bool DrawListCanvas::clip_is(const Rect& given) {
  const Rect& clip = device_clip(given);
  const ImVec4& current = list_->_CmdHeader.ClipRect;
  return current.x == clip.min.x && current.y == clip.min.y && current.z == clip.max.x && current.w == clip.max.y;
}

// The answer is taken once, before drawing, so that push and pop always pair up.
void DrawListCanvas::with_clip(const Rect& clip, const Shape& shape) {
  const bool same = clip_is(clip);
  if (!same) push_clip(clip);
  draw(shape);
  if (!same) list_->PopClipRect();
}

// Tessellates one shape under the clip already in force. It knows nothing of the tee or the chain;
// callers deal with those.
void DrawListCanvas::draw(const Shape& shape) {
  ImDrawList* dl = list_;
  std::visit(
      [&](const auto& s) {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, shape::Segment>) {
          if (!visible(s.stroke)) return;
          // Level and plumb lines (bevels and separators are made of them) are plain
          // rects: exact on the pixel grid and a fraction of an outlined line's work.
          const float h = s.stroke.width * 0.5f;
          // Ends may come in either order: (10,5) to (2,5) at width 2 fills (2,4) to (10,6). A
          // segment of no length fails both tests and goes to AddLine.
          if (s.a.y == s.b.y && s.a.x != s.b.x) {
            dl->AddRectFilled({std::fmin(s.a.x, s.b.x), s.a.y - h}, {std::fmax(s.a.x, s.b.x), s.a.y + h}, im_color(s.stroke.color));
          } else if (s.a.x == s.b.x && s.a.y != s.b.y) {
            dl->AddRectFilled({s.a.x - h, std::fmin(s.a.y, s.b.y)}, {s.a.x + h, std::fmax(s.a.y, s.b.y)}, im_color(s.stroke.color));
          } else {
            dl->AddLine(im(s.a), im(s.b), im_color(s.stroke.color), s.stroke.width);
          }
        } else if constexpr (std::is_same_v<S, shape::Path>) {
          // One converted buffer serves both fill and stroke; the fill goes first so that the
          // stroke lies over it. An open path has no fill.
          const auto& pts = points(s.points);
          if (s.closed) convex(dl, pts, s.fill);
          polyline(dl, pts, s.closed, s.stroke);
        } else if constexpr (std::is_same_v<S, shape::Rect>) {
          if (visible(s.fill)) {
            if (sharp(s.radius)) {
              dl->AddRectFilled(im(s.rect.min), im(s.rect.max), im_color(s.fill));
            } else {
              convex(dl, points(theme::rounded_rect_path(s.rect, s.radius)), s.fill);
            }
          }
          if (visible(s.stroke)) {
            // Our own outline: the draw list's AddRect moves the outline half a pixel in.
            const shape::Rect o = stroke_outline(s);
            polyline(dl, points(theme::rounded_rect_path(o.rect, o.radius)), true, s.stroke);
          }
        } else if constexpr (std::is_same_v<S, shape::Dashed>) {
          // Each piece is an open line of its own, drawn before points() reuses the buffer for the
          // next.
          for (const auto& piece : dash_pieces(s.points, s.dash, s.gap, s.offset)) {
            polyline(dl, points(piece), false, s.stroke);
          }
        } else if constexpr (std::is_same_v<S, shape::Dotted>) {
          if (visible(s.color) && s.radius > 0) {
            for (Vec2 c : dot_centres(s.points, s.spacing)) dl->AddCircleFilled(im(c), s.radius, im_color(s.color));
          }
        } else if constexpr (std::is_same_v<S, shape::Circle>) {
          if (s.radius <= 0) return;
          // Fill and outline get the same count, so their edges follow the same polygon.
          const int n = ellipse_segments(s.radius, ppp_);
          if (visible(s.fill)) dl->AddCircleFilled(im(s.centre), s.radius, im_color(s.fill), n);
          if (visible(s.stroke)) dl->AddCircle(im(s.centre), s.radius, im_color(s.stroke.color), n, s.stroke.width);
        } else if constexpr (std::is_same_v<S, shape::Ellipse>) {
          if (s.radius.x <= 0 || s.radius.y <= 0) return;
          // The longer half-axis sets the count, as it needs the finer steps.
          const int n = ellipse_segments(std::fmax(s.radius.x, s.radius.y), ppp_);
          std::vector<ImVec2> pts;
          pts.reserve(static_cast<std::size_t>(n));
          // Stops short of the full turn: the closing point would repeat the first.
          for (int i = 0; i < n; ++i) {
            const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(n);
            pts.push_back({s.centre.x + s.radius.x * std::cos(a), s.centre.y + s.radius.y * std::sin(a)});
          }
          convex(dl, pts, s.fill);
          polyline(dl, pts, true, s.stroke);
        } else if constexpr (std::is_same_v<S, shape::Curve>) {
          // Three points make a quadratic curve and four a cubic; any other count draws nothing.
          if (s.points.size() != 3 && s.points.size() != 4) return;
          dl->PathLineTo(im(s.points[0]));
          if (s.points.size() == 3) {
            dl->PathBezierQuadraticCurveTo(im(s.points[1]), im(s.points[2]));
          } else {
            dl->PathBezierCubicCurveTo(im(s.points[1]), im(s.points[2]), im(s.points[3]));
          }
          // The curve is worked out in the list's own path buffer, so the points are copied out
          // before that is cleared for the next user.
          const std::vector<ImVec2> pts(dl->_Path.begin(), dl->_Path.end());
          dl->PathClear();
          if (s.closed) convex(dl, pts, s.fill);
          polyline(dl, pts, s.closed, s.stroke);
        } else if constexpr (std::is_same_v<S, shape::Text>) {
          if (!s.galley || !visible(s.color)) return;
          // The font is looked up at its size in device pixels, to be sharp on dense screens.
          const detail::FoundFont f = fonts_.find(s.galley->font.family, s.galley->font.size * ppp_);
          if (f.font == nullptr) return;
          const ImTextureID atlas = f.font->ContainerAtlas->TexID;
          const bool push = dl->_CmdHeader.TextureId != atlas;
          if (push) dl->PushTextureID(atlas);
          // Brings glyph boxes back to points, whatever size was found: 14-point text from a
          // 28-pixel font gives 0.5, so an edge at 16 lands at 8.
          const float scale = s.galley->font.size / f.font->FontSize;
          const ImU32 col = im_color(s.color);
          for (const GalleyRow& row : s.galley->rows) {
            for (const PlacedGlyph& g : row.glyphs) {
              // The toolkit's default character type is 16 bits wide; without this, 0x1F600 would
              // be cut to 0xF600 and show another glyph.
              if (g.ch > 0xffff) continue;
              const ImFontGlyph* glyph = f.font->FindGlyph(static_cast<ImWchar>(g.ch));
              if (glyph == nullptr || !glyph->Visible) continue;
              const float x = s.pos.x + g.pos.x;
              const float y = s.pos.y + g.pos.y;
              // Reserved glyph by glyph, because skipped ones (spaces, for one) must not leave
              // reserved entries unwritten.
              dl->PrimReserve(6, 4);
              dl->PrimRectUV({x + glyph->X0 * scale, y + glyph->Y0 * scale}, {x + glyph->X1 * scale, y + glyph->Y1 * scale},
                             {glyph->U0, glyph->V0}, {glyph->U1, glyph->V1}, col);
            }
          }
          if (push) dl->PopTextureID();
        } else if constexpr (std::is_same_v<S, shape::Image>) {
          if (!s.texture) return;
          dl->AddImage(detail::im_texture(s.texture.native), im(s.rect.min), im(s.rect.max), im(s.uv.min),
                       im(s.uv.max), im_color(s.tint));
        } else if constexpr (std::is_same_v<S, shape::Mesh>) {
          mesh(dl, s);
        } else if constexpr (std::is_same_v<S, shape::SharedMeshes>) {
          // Handing over needs a backend, somewhere to keep the draw, and batches it can take as
          // they are. The null test must come before backend_can_draw, and the costly index scan
          // comes last. Null batches fall through to shared_meshes, which ignores them.
          if (s.batches && meshes_ != nullptr && kept_ != nullptr && backend_can_draw(s)) {
            if (!s.batches->empty()) shared_on_backend(s);
          } else {
            shared_meshes(dl, s);
          }
        } else if constexpr (std::is_same_v<S, shape::SharedStrokes>) {
          if (!s.set) return;
          if (meshes_ != nullptr && kept_ != nullptr) {
            if (!s.set->batches.empty()) shared_on_backend(s);
          } else {
            // The clip in force is by now the shape's own, rounded outwards. One whose left edge
            // lies past its right becomes an empty rect at the origin.
            const ImVec4 c = dl->GetClipRectMin().x <= dl->GetClipRectMax().x
                                 ? ImVec4{dl->GetClipRectMin().x, dl->GetClipRectMin().y, dl->GetClipRectMax().x,
                                          dl->GetClipRectMax().y}
                                 : ImVec4{0, 0, 0, 0};
            const Rect cull{{c.x, c.y}, {c.z, c.w}};
            for (const shape::Mesh& batch : shape::stroke_meshes(s, &cull)) write_batch(dl, batch);
          }
        }
      },
      shape);
}

// Keeps a place in the paint order for a shape known only later. What follows goes to channel 1
// while channel 0 waits for fill(); merging puts 0 before 1, so the late shape lies underneath.
ShapeSlot DrawListCanvas::reserve(const Rect& clip) {
  flush_chain();
  Slot slot;
  slot.splitter = std::make_unique<ImDrawListSplitter>();
  slot.splitter->Split(list_, 2);
  slot.splitter->SetCurrentChannel(list_, 1);
  slot.clip = clip;
  if (tee_ != nullptr) slot.tee_index = tee_->reserve(clip).index;
  slots_.push_back(std::move(slot));
  // Slots nest, each splitter working inside the channel of the one before, so they must close
  // innermost first; open_ is that stack.
  open_.push_back(slots_.size() - 1);
  return {slots_.size() - 1};
}

// Needs at least one open slot. Merging also works for a slot that was never filled: its lower
// channel is just empty.
void DrawListCanvas::close_top() {
  Slot& s = slots_[open_.back()];
  s.splitter->Merge(list_);
  s.open = false;
  open_.pop_back();
}

// Filling a slot closes those opened after it. With 0, 1 and 2 open, filling 0 merges 2 and 1
// first; a later fill of 1 finds it closed and is painted on top. An unknown index is ignored.
void DrawListCanvas::fill(ShapeSlot slot, const Shape& shape) {
  if (slot.index >= slots_.size()) return;
  flush_chain();
  Slot& s = slots_[slot.index];
  if (!s.open) {
    // Its place is gone (a slot around it closed first): the shape goes on top.
    add(shape, s.clip);
    return;
  }
  while (open_.back() != slot.index) close_top();
  if (tee_ != nullptr) tee_->fill({s.tee_index}, shape);
  s.splitter->SetCurrentChannel(list_, 0);
  // Drawn directly rather than through add(), which would hold a segment back in the chain until
  // after the merge and send the shape to the tee twice.
  with_clip(s.clip, shape);
  close_top();
}

// The flush makes segments added before the mark count as before it, so a later reflect or rotate
// leaves them alone.
PaintMark DrawListCanvas::mark() {
  flush_chain();
  return {tee_ != nullptr ? tee_->shapes().size() : 0, static_cast<std::size_t>(list_->VtxBuffer.Size)};
}

// Mirrors everything written since the mark by moving finished vertices: about an axis at 100, 30
// goes to 170. With vertical set, y changes instead of x.
void DrawListCanvas::reflect_since(const PaintMark& mark, float axis, bool vertical) {
  flush_chain();
  if (tee_ != nullptr) tee_->reflect_since(mark, axis, vertical);
  for (int i = static_cast<int>(mark.vertices); i < list_->VtxBuffer.Size; ++i) {
    float& at = vertical ? list_->VtxBuffer[i].pos.y : list_->VtxBuffer[i].pos.x;
    at = 2.0f * axis - at;
  }
}

// The tee turns its recorded shapes while the list turns its vertices, so both must get the same
// mark, pivot and angle.
void DrawListCanvas::rotate_since(const PaintMark& mark, Vec2 pivot, float degrees) {
  flush_chain();
  if (tee_ != nullptr) tee_->rotate_since(mark, pivot, degrees);
  for (int i = static_cast<int>(mark.vertices); i < list_->VtxBuffer.Size; ++i) {
    ImVec2& at = list_->VtxBuffer[i].pos;
    const Vec2 turned = rotated({at.x, at.y}, pivot, degrees);
    at = ImVec2(turned.x, turned.y);
  }
}

// Call once all shapes are in, before the list is rendered: it draws the last chain and merges
// slots still open, whose commands would otherwise stay in their channels.
void DrawListCanvas::finish() {
  flush_chain();
  while (!open_.empty()) close_top();
}

}  // namespace zorl::gui
