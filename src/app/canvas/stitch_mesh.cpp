#include "app/canvas/stitch_mesh.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <system_error>
#include <thread>

#include "app/canvas/paint.hpp"
#include "zorl/gui/context.hpp"
#include "zorl/theme/tokens.hpp"

namespace tavelo::app::canvas {

namespace shape = gui::shape;
using gui::Vec2;
using pattern::Cmd;

namespace stitch_detail {

constexpr Color unsewn{8, 9, 12, 34};
constexpr Color past_blocks{160, 160, 160, 255};
constexpr Color jump_ink{135, 35, 71, 150};
constexpr Color penetration_ink{17, 21, 29, 220};
constexpr Color nothing{0, 0, 0, 0};
constexpr Color trim_pin{52, 62, 82, 255};
constexpr Color change_label{21, 26, 36, 255};
constexpr Color needle_dot{21, 26, 36, 255};
constexpr std::size_t quads_per_batch = batch_vertices / 4;
// The stitches' strokes go in runs cut where the stitches themselves say: after at least
// `least_run` strokes, at a segment whose ends hash to a multiple of `run_cut`, and at
// `most_run` at the latest (all even: a pair never straddles two runs). An edit of one
// object then changes the runs around it alone, though it adds or takes stitches, and a
// renderer that keeps runs it has seen sends and draws only the new ones.
constexpr std::uint32_t least_run = 2048, run_cut = 1024, most_run = shape::max_stroke_run;
// The stroke styles of the stitches.
constexpr std::uint8_t style_thread = 0, style_highlight = 1, style_narrow = 2, style_jump = 3, style_unsewn = 4,
                       style_count = 5;
constexpr std::uint32_t culled = 0xFFFFFFFFu;
// The most threads that fill the stitches' strokes.
constexpr std::size_t fill_threads = 4;

enum class Style : std::uint8_t { Thread, Stage, Jump };

// One step of the record walk: a stitch or a jump from the previous point, in the
// records' own 0.1 mm units.
struct Segment {
  std::int32_t ax, ay, bx, by;
  std::uint32_t record;
  Color colour;  // the thread or the stage colour, as sewn
  Style style;
};

enum class PinKind : std::uint8_t { Trim, Stop, Change };
struct Pin {
  std::uint32_t record;
  std::int32_t x, y;
  PinKind kind;
  std::uint32_t number;  // a colour change's colour number
  float shift;           // the base's distance right of the record's point
};

struct Cell {
  double x, y;  // centre, mm
  double half;  // mm
  Color colour;
};

struct Needle {
  std::uint32_t record;
  std::int32_t x, y;
};

Color stage_colour(std::uint8_t kind, Color thread) {
  switch (kind) {
    case 0: return {86, 170, 230, 255};
    case 2: return {214, 80, 170, 255};
    case 3: return {242, 150, 48, 255};
    case 4:
    case 5: return {64, 182, 156, 255};
    case 7: return {160, 120, 220, 255};
    default: return thread;  // top stitching, cover and hand-edited stitches
  }
}

Color shade(Color c) {
  const auto f = [](std::uint8_t v) { return static_cast<std::uint8_t>(static_cast<double>(v) * 0.62); };
  return {f(c.r), f(c.g), f(c.b), 255};
}
Color highlight(Color c) {
  const auto f = [](std::uint8_t v) { return static_cast<std::uint8_t>(v + (255.0 - v) * 0.35); };
  return {f(c.r), f(c.g), f(c.b), 255};
}

// The view's mapping of record units to screen points, worked out once per mesh; the
// same arithmetic as `View::s`.
struct Mapping {
  double zoom, ox, oy, sign, cx, cy;
  explicit Mapping(const View& v)
      : zoom(v.zoom), ox(v.screen.centre().x + v.pan.x), oy(v.screen.centre().y + v.pan.y),
        sign(v.flip_y ? -1.0 : 1.0), cx(v.centre.x), cy(v.centre.y) {}
  Vec2 operator()(std::int32_t x, std::int32_t y) const {
    return {static_cast<float>(ox + zoom * (x / 10.0 - cx)), static_cast<float>(oy + sign * zoom * (y / 10.0 - cy))};
  }
};

Vec2 at(const View& view, std::int32_t x, std::int32_t y) { return Mapping(view)(x, y); }

bool inside(const gui::Rect& r, Vec2 p) { return p.x >= r.min.x && p.x <= r.max.x && p.y >= r.min.y && p.y <= r.max.y; }

bool misses(const gui::Rect& cull, Vec2 a, Vec2 b) {
  return std::max(a.x, b.x) < cull.min.x || std::max(a.y, b.y) < cull.min.y || std::min(a.x, b.x) > cull.max.x ||
         std::min(a.y, b.y) > cull.max.y;
}

// The four corners of a quad from a to b, `width` wide; false when it is too short.
bool corners(Vec2 a, Vec2 b, float width, shape::Vertex* out, Color colour, Vec2 uv) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float len = std::sqrt(dx * dx + dy * dy);
  if (!(len >= 0.01f)) return false;
  const Vec2 o{-dy / len * width / 2, dx / len * width / 2};
  out[0] = {{a.x + o.x, a.y + o.y}, uv, colour};
  out[1] = {{b.x + o.x, b.y + o.y}, uv, colour};
  out[2] = {{b.x - o.x, b.y - o.y}, uv, colour};
  out[3] = {{a.x - o.x, a.y - o.y}, uv, colour};
  return true;
}

gui::Rect screen_rect(const View& view) {
  return {{static_cast<float>(view.screen.min.x), static_cast<float>(view.screen.min.y)},
          {static_cast<float>(view.screen.max.x), static_cast<float>(view.screen.max.y)}};
}

bool same_view(const View& a, const View& b) {
  return a.screen == b.screen && a.zoom == b.zoom && a.pan == b.pan && a.centre == b.centre && a.flip_y == b.flip_y &&
         a.zoom_f32 == b.zoom_f32;
}

// Quads kept in batches of whole quads, each batch under the 16-bit vertex range.
struct Quads {
  std::shared_ptr<std::vector<shape::Mesh>> batches = std::make_shared<std::vector<shape::Mesh>>();
  std::size_t count = 0;

  std::uint32_t push() {
    if (batches->empty() || batches->back().vertices.size() >= batch_vertices) {
      batches->emplace_back();
      batches->back().vertices.reserve(batch_vertices);
      batches->back().indices.reserve(batch_vertices / 4 * 6);
    }
    shape::Mesh& m = batches->back();
    const auto base = static_cast<std::uint32_t>(m.vertices.size());
    m.vertices.resize(m.vertices.size() + 4);
    for (const std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
    return static_cast<std::uint32_t>(count++);
  }
  shape::Vertex* vertices(std::uint32_t quad) {
    return (*batches)[quad / quads_per_batch].vertices.data() + (quad % quads_per_batch) * 4;
  }
  // A copy first when a recording still holds the batches handed over before.
  void own() {
    if (batches.use_count() > 1) batches = std::make_shared<std::vector<shape::Mesh>>(*batches);
  }
};

}  // namespace stitch_detail

using namespace stitch_detail;

StitchInk stitch_ink(const zorl::theme::Tokens& in_force, const zorl::theme::Tokens& denim) {
  return {in_force.accent, in_force.on_accent, denim.text};
}

float thread_width(float zoom) { return std::clamp(zoom * 0.38f, 0.9f, 40.0f); }

void add_segment(const gui::Rect& cull, shape::Mesh& mesh, Vec2 a, Vec2 b, float width, Color colour) {
  if (misses(cull, a, b)) return;
  shape::Vertex q[4];
  if (!corners(a, b, width, q, colour, {})) return;
  const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
  mesh.vertices.insert(mesh.vertices.end(), q, q + 4);
  for (const std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) mesh.indices.push_back(base + i);
}

struct StitchDisplay::Impl {
  // ---- the walk, in millimetres ----
  bool walked = false;
  const pattern::Pattern* plan = nullptr;
  std::size_t records = 0;
  std::uint64_t document = 0, generation = 0;
  const stitch::plan::DensityMap* density = nullptr;
  StitchShow show;
  StitchInk ink;
  std::uint64_t walk_number = 0;
  std::vector<Segment> segments;
  std::vector<Needle> stitches;  // the stitch records, for penetrations
  std::vector<Pin> pins;
  std::vector<Cell> cells;

  bool stale_walk(const StitchSource& s, const StitchInk& i) const {
    return !walked || plan != s.plan || records != (s.plan ? s.plan->stitches.size() : 0) || document != s.document ||
           generation != s.generation || density != s.density || !(show == s.show) || !(ink == i);
  }

  void walk(const StitchSource& s, const StitchInk& i) {
    walked = true;
    plan = s.plan;
    records = s.plan ? s.plan->stitches.size() : 0;
    document = s.document;
    generation = s.generation;
    density = s.density;
    show = s.show;
    ink = i;
    ++walk_number;
    segments.clear();
    stitches.clear();
    pins.clear();
    cells.clear();
    if (plan == nullptr) return;
    const pattern::Pattern& p = *plan;
    std::vector<Color> blocks;
    blocks.reserve(p.colours.size());
    for (const pattern::Colour& c : p.colours) blocks.push_back({c.rgb.r, c.rgb.g, c.rgb.b, 255});
    const std::vector<std::size_t> pauses = p.pauses();
    std::optional<std::pair<std::int32_t, std::int32_t>> prev;
    std::size_t c = 0;
    std::uint32_t number = 1;
    for (std::size_t r = 0; r < p.stitches.size(); ++r) {
      const pattern::Stitch& st = p.stitches[r];
      const auto record = static_cast<std::uint32_t>(r);
      if (st.cmd == Cmd::End) break;
      switch (st.cmd) {
        case Cmd::Stitch:
          if (show.stitches && prev) {
            const Color thread = c < blocks.size() ? blocks[c] : past_blocks;
            const std::uint8_t kind = r < p.metas.size() ? static_cast<std::uint8_t>(p.metas[r].kind) : 1;
            segments.push_back({prev->first, prev->second, st.x, st.y, record,
                                show.stages ? stage_colour(kind, thread) : thread,
                                show.stages ? Style::Stage : Style::Thread});
          }
          if (show.stitches && show.penetrations) stitches.push_back({record, st.x, st.y});
          prev = {st.x, st.y};
          break;
        case Cmd::Jump:
          if (show.stitches && show.jumps && prev) {
            segments.push_back({prev->first, prev->second, st.x, st.y, record, jump_ink, Style::Jump});
          }
          prev = {st.x, st.y};
          break;
        case Cmd::Trim:
        case Cmd::Stop:
          if (show.commands) {
            pins.push_back({record, st.x, st.y, st.cmd == Cmd::Trim ? PinKind::Trim : PinKind::Stop, 0, 0});
          }
          prev = {st.x, st.y};
          break;
        case Cmd::ColorChange:
          ++c;
          ++number;
          if (show.commands) {
            pins.push_back({record, st.x, st.y, PinKind::Change, number, 0});
            if (std::binary_search(pauses.begin(), pauses.end(), r)) {
              pins.push_back({record, st.x, st.y, PinKind::Stop, 0, 19});
            }
          }
          break;
        case Cmd::End: break;
      }
    }
    if (show.density && density != nullptr && density->rows > 0 && density->cols > 0 && density->cell > 0) {
      const double cell = density->cell;
      for (std::uint32_t row = 0; row < density->rows; ++row) {
        for (std::uint32_t col = 0; col < density->cols; ++col) {
          const std::size_t k = static_cast<std::size_t>(row) * density->cols + col;
          if (k >= density->counts.size() || density->counts[k] == 0) continue;
          const double t = density->counts[k] / (cell * cell) / 11.0;
          const Color colour = t < 0.6 ? Color{19, 53, 35, 80} : t < 1.0 ? Color{109, 87, 28, 120} : Color{149, 48, 40, 170};
          cells.push_back({density->origin.x + (col + 0.5) * cell, density->origin.y + (row + 0.5) * cell, cell / 2,
                           colour});
        }
      }
    }
  }

  // ---- the stroke set, in record units, for every view ----
  bool stroked = false;
  std::uint64_t stroked_walk = 0;
  bool shaded = false;  // threads as a dark quad and a highlight once they are wide
  std::shared_ptr<shape::StrokeSet> set = std::make_shared<shape::StrokeSet>();
  std::vector<std::uint32_t> stroke_of;  // per segment, its first stroke, or `culled`
  std::size_t applied = 0;               // the sewn limit the strokes show

  // ---- the marks (penetrations, density cells): a screen mesh ----
  View view;    // the view the stroke view and the marks were taken at
  View shown;   // the view of the last frame
  Vec2 offset;  // how far that view's pan moves them
  gui::Rect reach;  // the screen area the marks hold every mark of, as built
  shape::StrokeView stroke_view;
  Quads penetrations, cells_mesh;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> marks;  // (record, quad) of the penetrations

  // The strokes of one segment as sewn or not yet sewn: the first, and the highlight of
  // a shaded thread.
  void strokes_for(const Segment& s, bool sewn, shape::Stroke* out) const {
    const Vec2 a{static_cast<float>(s.ax), static_cast<float>(s.ay)}, b{static_cast<float>(s.bx), static_cast<float>(s.by)};
    out[0] = {a, b, nothing, nothing, style_unsewn};
    out[1] = {a, b, nothing, nothing, style_highlight};
    const bool two = s.style == Style::Thread && shaded;
    if (!sewn) {
      if (s.style != Style::Jump) out[0].below = out[0].above = unsewn;
      return;
    }
    switch (s.style) {
      case Style::Jump: out[0] = {a, b, jump_ink, jump_ink, style_jump}; break;
      case Style::Stage: out[0] = {a, b, s.colour, s.colour, style_narrow}; break;
      case Style::Thread:
        if (two) {
          out[0] = {a, b, s.colour, shade(s.colour), style_thread};
          out[1] = {a, b, nothing, highlight(s.colour), style_highlight};
        } else {
          out[0] = {a, b, s.colour, s.colour, style_narrow};
        }
        break;
    }
  }

  // A stroke by its place: its run times the most a run holds, plus its place in the run.
  shape::Stroke& stroke(std::uint32_t k) { return set->batches[k / most_run].strokes[k % most_run]; }

  // Whether a run may end before segment `s`, by its ends alone.
  static bool cuts_before(const Segment& s) {
    std::uint64_t h = 0x9e3779b97f4a7c15ULL;
    for (const std::int32_t v : {s.ax, s.ay, s.bx, s.by}) {
      h = (h ^ static_cast<std::uint32_t>(v)) * 0xff51afd7ed558ccdULL;
      h ^= h >> 33;
    }
    return h % run_cut == 0;
  }

  void build_strokes(std::size_t limit) {
    stroked = true;
    stroked_walk = walk_number;
    shaded = show.shading && !show.stages;
    set = std::make_shared<shape::StrokeSet>();
    // The widths of the styles: a thread 0.38 mm wide as the view holds it; with shading
    // off, and for stages, at most 3 points; jumps a point; what is not sewn yet at most 2.
    set->styles.resize(style_count);
    set->styles[style_thread] = {1, 0, 1e30f, 0};
    set->styles[style_highlight] = {0.45f, 0, 1e30f, 0.12f};
    set->styles[style_narrow] = {1, 0, 3, 0};
    set->styles[style_jump] = {0, 1, 1e30f, 0};
    set->styles[style_unsewn] = {1, 0, 2, 0};
    set->split = 2;
    // Shaded threads are a dark piece and its highlight, which shows only beyond the split.
    set->paired = shaded;
    // Where each segment's strokes go first, so that the batches can be filled apart.
    stroke_of.assign(segments.size(), culled);
    const std::uint32_t per = shaded ? 2 : 1;  // a jump's second draws nothing
    std::uint32_t count = 0;  // strokes in the run being cut
    std::vector<std::size_t> firsts;  // per batch, its first segment
    std::vector<std::uint32_t> sizes;  // per batch, its strokes
    for (std::size_t k = 0; k < segments.size(); ++k) {
      const Segment& s = segments[k];
      if (s.ax == s.bx && s.ay == s.by) continue;  // no length at any zoom
      if (firsts.empty() || count + per > most_run || (count >= least_run && cuts_before(s))) {
        if (!firsts.empty()) sizes.push_back(count);
        firsts.push_back(k);
        count = 0;
      }
      stroke_of[k] = static_cast<std::uint32_t>(firsts.size() - 1) * most_run + count;
      count += per;
    }
    if (!firsts.empty()) sizes.push_back(count);
    set->batches.resize(firsts.size());
    const auto fill = [&](std::size_t from, std::size_t to) {
      for (std::size_t b = from; b < to; ++b) {
        shape::StrokeBatch& batch = set->batches[b];
        batch.strokes.reserve(sizes[b]);
        const std::size_t end = b + 1 < firsts.size() ? firsts[b + 1] : segments.size();
        for (std::size_t k = firsts[b]; k < end; ++k) {
          if (stroke_of[k] == culled) continue;
          shape::Stroke two[2];
          strokes_for(segments[k], segments[k].record < limit, two);
          batch.add(two[0]);
          if (shaded) batch.add(two[1]);
        }
      }
    };
    // A large plan's strokes are filled on a few threads: on the frame a new plan lands
    // in, a single thread would hold the window for several frames' time.
    const std::size_t parts = std::min<std::size_t>(firsts.size() / 8, fill_threads);
    if (parts < 2) {
      fill(0, firsts.size());
    } else {
      std::vector<std::thread> helpers;
      const std::size_t step = (firsts.size() + parts - 1) / parts;
      try {
        for (std::size_t p = 1; p < parts; ++p) {
          helpers.emplace_back(fill, std::min(p * step, firsts.size()), std::min((p + 1) * step, firsts.size()));
        }
      } catch (const std::system_error&) {
        // No thread to spare: what no helper took is filled here.
        for (std::thread& t : helpers) t.join();
        fill(std::min((helpers.size() + 1) * step, firsts.size()), firsts.size());
        helpers.clear();
      }
      fill(0, std::min(step, firsts.size()));
      for (std::thread& t : helpers) t.join();
    }
    applied = limit;
  }

  void write_mark(std::uint32_t quad, bool sewn) {
    shape::Vertex* v = penetrations.vertices(quad);
    for (int k = 0; k < 4; ++k) v[k].color = sewn ? penetration_ink : nothing;
  }

  // Takes `v` as the view the strokes are drawn through and the marks are built for.
  void anchor(const View& v, std::size_t limit) {
    view = v;
    shown = v;
    offset = {};
    const double sign = v.flip_y ? -1.0 : 1.0;
    const double ox = v.screen.centre().x + v.pan.x, oy = v.screen.centre().y + v.pan.y;
    stroke_view.scale = {static_cast<float>(v.zoom / 10.0), static_cast<float>(sign * v.zoom / 10.0)};
    stroke_view.origin = {static_cast<float>(ox - v.zoom * v.centre.x), static_cast<float>(oy - sign * v.zoom * v.centre.y)};
    stroke_view.width = thread_width(v.zoom_f32);
    build_marks(v, limit);
  }

  bool has_marks() const { return !stitches.empty() || !cells.empty(); }

  void build_marks(const View& v, std::size_t limit) {
    penetrations = {};
    cells_mesh = {};
    marks.clear();
    const gui::Rect canvas = screen_rect(v);
    // The marks of a canvas's size around the canvas as well, so that a pan within that
    // reach moves them instead of building them again; what lies outside is clipped.
    const gui::Rect cull = gui::expanded(canvas, std::max(canvas.width(), canvas.height()));
    reach = cull;
    const Mapping map(v);
    if (!stitches.empty() && v.zoom_f32 >= penetration_zoom) {
      const float r = std::clamp(v.zoom_f32 * 0.09f, 1.0f, 3.5f);
      for (const Needle& n : stitches) {
        const Vec2 p = map(n.x, n.y);
        if (!inside(cull, p)) continue;
        const std::uint32_t q = penetrations.push();
        shape::Vertex* out = penetrations.vertices(q);
        out[0] = {{p.x - r, p.y - r}, {}, nothing};
        out[1] = {{p.x + r, p.y - r}, {}, nothing};
        out[2] = {{p.x + r, p.y + r}, {}, nothing};
        out[3] = {{p.x - r, p.y + r}, {}, nothing};
        marks.emplace_back(n.record, q);
        write_mark(q, n.record < limit);
      }
    }
    for (const Cell& c : cells) {
      const ScreenPt centre = v.s({c.x, c.y});
      const auto half = static_cast<float>(c.half * v.zoom);
      const gui::Rect r{{centre.x - half, centre.y - half}, {centre.x + half, centre.y + half}};
      if (r.max.x < cull.min.x || r.min.x > cull.max.x || r.max.y < cull.min.y || r.min.y > cull.max.y) continue;
      shape::Vertex* out = cells_mesh.vertices(cells_mesh.push());
      out[0] = {r.min, {}, c.colour};
      out[1] = {{r.max.x, r.min.y}, {}, c.colour};
      out[2] = {r.max, {}, c.colour};
      out[3] = {{r.min.x, r.max.y}, {}, c.colour};
    }
  }

  // Whether `v` differs from the anchored view by its pan alone, within the marks' reach.
  bool pan_only(const View& v) const {
    if (!(v.screen == view.screen && v.zoom == view.zoom && v.centre == view.centre && v.flip_y == view.flip_y &&
          v.zoom_f32 == view.zoom_f32)) {
      return false;
    }
    if (!has_marks()) return true;
    const Vec2 d = delta(v);
    const gui::Rect need = screen_rect(v);
    return need.min.x >= reach.min.x + d.x && need.max.x <= reach.max.x + d.x && need.min.y >= reach.min.y + d.y &&
           need.max.y <= reach.max.y + d.y;
  }
  // The change of pan itself rather than the difference of two mapped points, which
  // float rounding would take off whole pixels (and a renderer could not lay a picture of
  // the strokes on the screen's pixels).
  Vec2 delta(const View& v) const {
    return {static_cast<float>(v.pan.x - view.pan.x), static_cast<float>(v.pan.y - view.pan.y)};
  }
  void shift(const View& v) {
    offset = delta(v);
    shown = v;
  }

  // Rewrites the records between the limit shown and the new one; answers how many.
  std::uint64_t recolour(std::size_t limit) {
    const std::size_t lo = std::min(applied, limit), hi = std::max(applied, limit);
    applied = limit;
    const auto first = std::lower_bound(segments.begin(), segments.end(), lo,
                                        [](const Segment& s, std::size_t r) { return s.record < r; });
    std::uint64_t done = 0;
    bool owned = false;
    for (auto it = first; it != segments.end() && it->record < hi; ++it) {
      const std::uint32_t q = stroke_of[static_cast<std::size_t>(it - segments.begin())];
      if (q == culled) continue;
      if (!owned) {
        // A copy first when a recording or the renderer still holds the set handed over.
        if (set.use_count() > 1) set = std::make_shared<shape::StrokeSet>(*set);
        owned = true;
      }
      shape::Stroke two[2];
      strokes_for(*it, it->record < limit, two);
      stroke(q) = two[0];
      if (it->style == Style::Thread && shaded) stroke(q + 1) = two[1];
      ++done;
    }
    const auto mark = std::lower_bound(marks.begin(), marks.end(), lo,
                                       [](const auto& m, std::size_t r) { return m.first < r; });
    if (mark != marks.end() && mark->first < hi) penetrations.own();
    for (auto it = mark; it != marks.end() && it->first < hi; ++it) {
      write_mark(it->second, it->first < limit);
      ++done;
    }
    return done;
  }
};

StitchDisplay::StitchDisplay() : impl_(std::make_unique<Impl>()) {}
StitchDisplay::~StitchDisplay() = default;

gui::shape::SharedStrokes StitchDisplay::stitch_strokes() const {
  return {impl_->set, impl_->stroke_view, impl_->offset};
}
std::shared_ptr<const std::vector<gui::shape::Mesh>> StitchDisplay::penetration_batches() const {
  return impl_->penetrations.batches;
}
gui::Vec2 StitchDisplay::offset() const { return impl_->offset; }

void StitchDisplay::paint(gui::Context& ctx, const gui::Painter& painter, const View& view, const StitchSource& source,
                          const StitchInk& ink) {
  Impl& m = *impl_;
  const std::size_t limit = source.sewn.value_or(std::numeric_limits<std::size_t>::max());
  if (m.stale_walk(source, ink)) {
    m.walk(source, ink);
    ++builds_.segments;
  }
  const bool fresh = !m.stroked || m.stroked_walk != m.walk_number;
  if (fresh) {
    m.build_strokes(limit);
    ++builds_.meshes;
  }
  if (fresh || !same_view(m.shown, view)) {
    if (!fresh && m.pan_only(view)) {
      m.shift(view);
      ++builds_.shifted;
    } else {
      m.anchor(view, limit);
      if (!fresh) ++builds_.views;
      if (m.has_marks()) ++builds_.marks;
    }
  }
  if (m.applied != limit) builds_.recoloured += m.recolour(limit);

  painter.add(stitch_strokes());
  if (!m.penetrations.batches->empty()) painter.add(shape::SharedMeshes{m.penetrations.batches, m.offset});
  if (!m.cells_mesh.batches->empty()) painter.add(shape::SharedMeshes{m.cells_mesh.batches, m.offset});

  const gui::Rect canvas = screen_rect(view);
  for (const Pin& pin : m.pins) {
    if (pin.record >= limit) break;
    const Vec2 p = at(view, pin.x, pin.y);
    if (!inside(canvas, p)) continue;
    switch (pin.kind) {
      case PinKind::Trim: marker(ctx, painter, p.x, p.y, "\xEE\xAB\xA0", ink.denim_text, trim_pin); break;
      case PinKind::Stop: marker(ctx, painter, p.x + pin.shift, p.y, "\xEE\x95\xBE", ink.on_accent, ink.accent); break;
      case PinKind::Change:
        marker(ctx, painter, p.x, p.y, std::to_string(pin.number), change_label, ink.denim_text);
        break;
    }
  }

  if (source.sewn) {
    const std::size_t n = *source.sewn;
    const std::size_t index = n == 0 ? 0 : n - 1;
    if (source.plan != nullptr && index < source.plan->stitches.size()) {
      const pattern::Stitch& st = source.plan->stitches[index];
      const Vec2 p = at(view, st.x, st.y);
      painter.add(shape::Circle{p, 9.0f, faded(ink.accent, 0.25), {1.5f, ink.accent}});
      painter.add(shape::Circle{p, 2.5f, needle_dot, {}});
    }
  }
}

}  // namespace tavelo::app::canvas
