#include "stitch/stitch.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <variant>

#include "design/paths/node_path.hpp"
#include "stitch/area/area.hpp"
#include "stitch/follow/follow.hpp"
#include "stitch/merrow/merrow.hpp"
#include "stitch/run/run.hpp"
#include "stitch/satin/satin.hpp"
#include "stitch/small/small.hpp"
#include "zorl/core/cores.hpp"
#include "zorl/core/numeric.hpp"
#include "zorl/core/text.hpp"
#include "stitch/plan/plan.hpp"

namespace tavelo::stitch {

namespace {

using design::ManualCmd;
using design::paths::Node;
using lettering::Glyph;
using lettering::GlyphPiece;
using lettering::PieceShape;

using zorl::core::Overload;

// ---- the guard against geometry no machine can sew ----

// Every coordinate finite and the whole within max_extent_mm on both axes. A Bezier
// curve lies inside the box of its nodes and handles, so checking those bounds what
// flattening can make of them.
class Extent {
 public:
  void add(Pt p) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
      finite_ = false;
      return;
    }
    box_.include(p);
  }
  void add(std::span<const Pt> pts) {
    for (const Pt& p : pts) add(p);
  }
  void add(std::span<const Node> nodes) {
    for (const Node& n : nodes) {
      add(n.p);
      if (n.h_in) add(n.p + *n.h_in);
      if (n.h_out) add(n.p + *n.h_out);
    }
  }
  void add(std::span<const ManualStitch> list) {
    for (const ManualStitch& m : list) add(m.p);
  }
  void add(const geom::Rings& rings) {
    for (const auto& r : rings) add(std::span<const Pt>(r));
  }
  void add(const Glyph& glyph) {
    add(glyph.outline);
    if (glyph.stitches) add(std::span<const ManualStitch>(*glyph.stitches));
    if (!glyph.pieces) return;
    for (const GlyphPiece& piece : *glyph.pieces) {
      std::visit(Overload{
                     [&](const PieceShape::Satin& s) {
                       add(std::span<const Pt>(s.left));
                       add(std::span<const Pt>(s.right));
                       for (const auto& r : s.rungs) add(std::span<const Pt>(r));
                     },
                     [&](const PieceShape::Run& r) { add(std::span<const Pt>(r.pts)); },
                     [&](const PieceShape::Fill& f) { add(f.rings); },
                 },
                 piece.shape.value);
    }
  }

  bool sewable() const {
    return finite_ && (box_.is_empty() || (box_.width() <= max_extent_mm && box_.height() <= max_extent_mm));
  }

 private:
  geom::BBox box_;
  bool finite_ = true;
};

bool sewable(const EmbObject& object, const std::vector<Glyph>& glyphs) {
  Extent extent;
  if (object.manual) {
    extent.add(std::span<const ManualStitch>(*object.manual));
    return extent.sewable();
  }
  std::visit(Overload{
                 [&](const design::Path& p) { extent.add(std::span<const Node>(p.nodes)); },
                 [&](const design::Area& a) {
                   for (const auto& r : a.rings) extent.add(std::span<const Node>(r));
                   if (object.guide) extent.add(std::span<const Node>(*object.guide));
                 },
                 [&](const design::Column& c) {
                   extent.add(std::span<const Node>(c.left));
                   extent.add(std::span<const Node>(c.right));
                   for (const auto& [a, b] : c.rungs) {
                     extent.add(a);
                     extent.add(b);
                   }
                 },
                 [&](const design::Text&) {
                   for (const Glyph& g : glyphs) extent.add(g);
                 },
                 [&](const design::Stitches& s) { extent.add(std::span<const ManualStitch>(s.pts)); },
             },
             object.shape.as_variant());
  return extent.sewable();
}

// ---- dispatch ----

bool line_style(Style style) { return !design::params::is_area(style); }

void append(std::vector<Block>& out, std::vector<Block> more) {
  out.insert(out.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

Block top_block(std::vector<Pt> points, bool closed) {
  Block b;
  b.points = std::move(points);
  b.kind = StitchKind::Top;
  b.reversible = true;
  b.closed = closed;
  return b;
}

std::vector<Block> shape_blocks(const EmbObject& object, const std::vector<Glyph>& glyphs) {
  const Params& params = object.params;
  const Style style = object.style;
  return std::visit(
      Overload{
          [&](const design::Path& path) {
            std::vector<Pt> points = design::paths::flatten(path.nodes, path.closed);
            // A closed line ends where it starts; two points make no ring to close.
            if (path.closed && points.size() >= 3) points.push_back(points.front());
            if (style == Style::Satin && path.closed && params.merrow) {
              return merrow::border(points, params, *params.merrow, object.seq.entry);
            }
            return path_blocks(points, style, params, path.closed);
          },
          [&](const design::Area&) {
            geom::Rings rings;
            for (auto& [points, closed] : object.paths()) rings.push_back(std::move(points));
            if (!line_style(style)) return area_blocks(rings, style, params, object.guide);
            std::vector<Block> out;
            for (const auto& ring : rings) append(out, ring_blocks(ring, style, params));
            return out;
          },
          [&](const design::Column& column) {
            const std::vector<Pt> left = design::paths::flatten(column.left, false);
            const std::vector<Pt> right = design::paths::flatten(column.right, false);
            std::vector<SyncPair> syncs;
            if (!column.rungs.empty()) syncs = satin::pair_sync(left, right, column.rungs);
            return satin::column_synced(left, right, syncs, params, style);
          },
          [&](const design::Text& text) { return text_blocks(text.lettering(), style, params, glyphs); },
          [&](const design::Stitches& stitches) { return manual_blocks(stitches.pts); },
      },
      object.shape.as_variant());
}

geom::Rings outline_of(const EmbObject& object, const std::vector<Glyph>& glyphs) {
  geom::Rings out;
  if (std::holds_alternative<design::Text>(object.shape)) {
    for (const Glyph& g : glyphs) out.insert(out.end(), g.outline.begin(), g.outline.end());
    return out;
  }
  for (auto& [points, closed] : object.paths()) out.push_back(std::move(points));
  return out;
}

std::vector<Glyph> glyphs_of(const EmbObject& object, lettering::FontCache* fonts) {
  const auto* text = std::get_if<design::Text>(&object.shape);
  if (text == nullptr || fonts == nullptr) return {};
  return fonts->layout_text(text->lettering());
}

// Keeps the object's first `limit` needle points; true when any were dropped.
bool cap_points(std::vector<Block>& blocks, std::size_t limit) {
  std::size_t total = 0;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const std::size_t room = limit - total;
    if (blocks[i].points.size() > room) {
      blocks[i].points.resize(room);
      blocks.resize(room == 0 ? i : i + 1);
      return true;
    }
    total += blocks[i].points.size();
  }
  return false;
}

std::size_t point_count(const std::vector<Block>& blocks) {
  std::size_t n = 0;
  for (const Block& b : blocks) n += b.points.size();
  return n;
}

Generated generate_with(const EmbObject& object, const std::vector<Glyph>& glyphs) {
  Generated g;
  budget::Scope scope;
  if (sewable(object, glyphs)) {
    g.blocks = object.manual ? manual_blocks(*object.manual) : shape_blocks(object, glyphs);
    drop_empty_blocks(g.blocks);
    const bool capped = cap_points(g.blocks, budget::max_points);
    g.too_large = capped || scope.exceeded();
  } else {
    g.too_large = true;
  }
  g.outlines = outline_of(object, glyphs);
  return g;
}

// An object past the design's room: its outlines, no blocks.
Generated past_room(const EmbObject& object, const std::vector<Glyph>& glyphs) {
  Generated g;
  g.outlines = outline_of(object, glyphs);
  g.too_large = true;
  return g;
}

// What is left of a design's room for needle points, handed to its objects in order.
class DesignRoom {
 public:
  // The objects with a cache hold their points already.
  explicit DesignRoom(const design::Design& design) {
    std::size_t used = 0;
    for (const EmbObject& o : design.objects)
      if (o.cached_blocks) used += std::min(point_count(*o.cached_blocks), budget::max_design_points - used);
    left_ = budget::max_design_points - used;
  }

  bool used_up() const { return left_ == 0; }
  std::size_t left() const { return left_; }

  // The object's blocks cut to what is left, which they then use. Once nothing is left
  // an object keeps no blocks at all, as past_room makes it.
  Generated take(Generated g) {
    if (left_ == 0) {
      g.blocks.clear();
      g.too_large = true;
      return g;
    }
    if (cap_points(g.blocks, left_)) g.too_large = true;
    left_ -= point_count(g.blocks);
    return g;
  }

 private:
  std::size_t left_ = 0;
};

void store(EmbObject& object, Generated g) {
  object.cached_blocks = std::make_shared<const std::vector<Block>>(std::move(g.blocks));
  object.cached_outlines = std::make_shared<const geom::Rings>(std::move(g.outlines));
  object.cached_too_large = g.too_large;
}

}  // namespace

void drop_empty_blocks(std::vector<Block>& blocks) {
  struct Held {
    std::string stop;
    bool trim;
    StitchKind kind;
  };
  auto one_point = [](Pt at, Held h) {
    Block b;
    b.points = {at};
    b.kind = h.kind;
    b.stop = std::move(h.stop);
    b.trim_before = h.trim;
    return b;
  };
  std::vector<Block> out;
  out.reserve(blocks.size());
  std::vector<Held> held;  // stops of removed blocks, in order, not yet placed
  bool trim = false;       // trims of removed blocks since the last held stop
  for (Block& b : blocks) {
    if (b.points.empty()) {
      if (b.stop) {
        held.push_back({std::move(*b.stop), b.trim_before || trim, b.kind});
        trim = false;
      } else {
        trim = trim || b.trim_before;
      }
      continue;
    }
    if (!held.empty()) {
      // The last held stop joins this block unless it has a stop of its own; the others
      // are made where this block starts, before it.
      const std::size_t apart = b.stop ? held.size() : held.size() - 1;
      for (std::size_t i = 0; i < apart; ++i) out.push_back(one_point(b.points.front(), std::move(held[i])));
      if (!b.stop) {
        b.stop = std::move(held.back().stop);
        b.trim_before = b.trim_before || held.back().trim;
      }
      held.clear();
    }
    b.trim_before = b.trim_before || trim;
    trim = false;
    out.push_back(std::move(b));
  }
  // Stops after the last sewn block are made where it ends; with nothing sewn at all
  // there is nothing to stop for.
  if (!out.empty()) {
    const Pt end = out.back().points.back();
    for (Held& h : held) out.push_back(one_point(end, std::move(h)));
  }
  blocks = std::move(out);
}

// ---- the object cache ----

void ensure_cache(design::Design& design, lettering::FontCache& fonts, unsigned threads) {
  (void)ensure_cache(design, fonts, threads, Progress{});
}

bool ensure_cache(design::Design& design, lettering::FontCache& fonts, unsigned threads, const Progress& progress) {
  std::vector<std::size_t> pending;
  for (std::size_t i = 0; i < design.objects.size(); ++i) {
    if (!design.objects[i].cached_blocks) pending.push_back(i);
  }
  DesignRoom room(design);
  // A text object's glyphs come from the font cache, which only this thread may use.
  const auto own_turn = [&](std::size_t i) {
    const EmbObject& object = design.objects[i];
    return room.used_up() ? past_room(object, glyphs_of(object, &fonts)) : room.take(generate(object, fonts));
  };
  if (threads == 0) threads = zorl::core::usable_cores();
  threads = static_cast<unsigned>(std::min<std::size_t>(threads, pending.size()));
  if (pending.empty()) {
    if (progress) (void)progress(1.0f);
    return true;
  }
  // Whether to go on once `count` of the pending objects are in.
  const auto go_on = [&](std::size_t count) {
    return !progress || progress(static_cast<float>(count) / static_cast<float>(pending.size()));
  };
  if (threads <= 1) {
    for (std::size_t k = 0; k < pending.size(); ++k) {
      store(design.objects[pending[k]], own_turn(pending[k]));
      if (!go_on(k + 1)) return k + 1 == pending.size();
    }
    return true;
  }

  // Every object is generated alone from its own record, so handing objects to threads
  // changes nothing in what each one makes; the room is then handed out in object order
  // as each object's turn comes, so the result is the same as one pass in order. Text
  // objects are made on this thread; the workers take the rest from a shared counter.
  std::mutex mutex;
  std::condition_variable turn;
  std::vector<std::optional<Generated>> made(pending.size());
  std::size_t stored = 0;   // the pending objects before this one are stored
  std::size_t waiting = 0;  // needle points of objects made before their turn
  std::exception_ptr failure;
  bool stopped = false;              // the progress asked to stop
  std::atomic<bool> failed{false};  // set with `failure` or `stopped`, read without the mutex
  // Stores every made object whose turn has come. Called with the mutex held.
  const auto store_ready = [&] {
    for (; stored < made.size() && made[stored] && !stopped; ++stored) {
      waiting -= point_count(made[stored]->blocks);
      store(design.objects[pending[stored]], room.take(*std::move(made[stored])));
      made[stored].reset();
      if (!go_on(stored + 1)) {
        stopped = true;
        failed = true;
      }
    }
    turn.notify_all();
  };
  const auto hand_in = [&](std::size_t k, Generated g) {
    const std::lock_guard lock(mutex);
    waiting += point_count(g.blocks);
    made[k] = std::move(g);
    store_ready();
  };
  // Whether object k still needs making. Room left over by the objects already stored
  // cannot grow, so once none is left k would get nothing. Objects made ahead of their
  // turn wait, holding more points than the room has left, until the turn comes: they
  // must not pile up while one slow object holds the others back.
  const auto worth_making = [&](std::size_t k) {
    std::unique_lock lock(mutex);
    turn.wait(lock, [&] { return failed || stored == k || room.used_up() || waiting < room.left(); });
    return !failed && !room.used_up();
  };
  const auto fail = [&] {
    const std::lock_guard lock(mutex);
    if (!failure) failure = std::current_exception();
    failed = true;
    turn.notify_all();
  };

  std::vector<std::size_t> others;
  for (std::size_t k = 0; k < pending.size(); ++k) {
    if (!std::holds_alternative<design::Text>(design.objects[pending[k]].shape)) others.push_back(k);
  }
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    try {
      for (std::size_t j = next.fetch_add(1); j < others.size() && !failed; j = next.fetch_add(1)) {
        const std::size_t k = others[j];
        const EmbObject& object = design.objects[pending[k]];
        const bool worth = worth_making(k);
        if (!worth && failed) break;  // stopped or failed meanwhile: not made at all
        hand_in(k, worth ? generate_with(object, {}) : past_room(object, {}));
      }
    } catch (...) {
      fail();
    }
  };
  {
    std::vector<std::jthread> pool;
    pool.reserve(threads - 1);
    for (unsigned t = 1; t < threads; ++t) {
      try {
        pool.emplace_back(work);
      } catch (const std::system_error&) {
        break;  // the threads that started, and this one, make the rest
      }
    }
    try {
      for (std::size_t k = 0; k < pending.size() && !failed; ++k) {
        const EmbObject& object = design.objects[pending[k]];
        if (!std::holds_alternative<design::Text>(object.shape)) continue;
        bool used_up = false;
        {
          const std::lock_guard lock(mutex);
          used_up = room.used_up();
        }
        hand_in(k, used_up ? past_room(object, glyphs_of(object, &fonts)) : generate(object, fonts));
      }
    } catch (...) {
      fail();
    }
    work();
  }
  if (failure) std::rethrow_exception(failure);
  return !stopped || stored == pending.size();
}

Generated generate(const EmbObject& object, lettering::FontCache& fonts) {
  return generate_with(object, glyphs_of(object, &fonts));
}

geom::Rings outline(const EmbObject& object, lettering::FontCache& fonts) {
  return outline_of(object, glyphs_of(object, &fonts));
}

// ---- dispatch ----

std::vector<Block> path_blocks(std::span<const Pt> points, Style style, const Params& params, bool closed) {
  if (points.size() < 2) return {};
  if (style == Style::Zigzag) {
    // No length limit here: the zigzag's stitches are as wide as the line asks.
    Block b = top_block(run::zigzag(points, params.width, params.spacing), false);
    return {std::move(b)};
  }
  if (style == Style::Satin) return satin::path(points, params);

  std::vector<Pt> line = params.follow ? follow::stitches(points, params.stitch_len, params.follow->tolerance,
                                                          params.follow->shortest)
                                       : run::run_stitch(points, params.stitch_len);
  line = style == Style::Bean ? run::bean_stitches(std::move(line), params.bean)
                              : run::repeat_stitches(std::move(line), params.repeats);
  // The longest stitch of a line is the machine's, not the object's max_len.
  line = run::limit(std::move(line), params.min_len, 12.0);
  return {top_block(std::move(line), closed)};
}

std::vector<Block> ring_blocks(std::span<const Pt> ring, Style style, const Params& params) {
  if (ring.empty()) return {};
  std::vector<Pt> closed(ring.begin(), ring.end());
  closed.push_back(ring.front());
  return path_blocks(closed, style, params, true);
}

std::vector<Block> piece_blocks(const GlyphPiece& piece) {
  const Params& params = piece.params;
  return std::visit(
      Overload{
          [&](const PieceShape::Run& run) {
            std::vector<Pt> line = run::run_stitch(run.pts, params.stitch_len);
            line = run::repeat_stitches(std::move(line), params.repeats);
            line = run::limit(std::move(line), params.min_len, 12.0);
            return std::vector<Block>{top_block(std::move(line), false)};
          },
          [&](const PieceShape::Fill& fill) { return area_blocks(fill.rings, piece.style, params, std::nullopt); },
          [&](const PieceShape::Satin& satin) {
            const std::vector<SyncPair> syncs = satin::rung_sync(satin.left, satin.right, satin.rungs);
            return satin::column_synced(satin.left, satin.right, syncs, params, Style::Satin);
          },
      },
      piece.shape.value);
}

bool is_small_text(design::params::SmallText mode, double height) {
  switch (mode) {
    case design::params::SmallText::On: return true;
    case design::params::SmallText::Auto: return height < 6.0;
    case design::params::SmallText::Off: return false;
  }
  return false;
}

std::vector<Block> text_blocks(const design::Lettering& lettering, Style style, const Params& params,
                               std::span<const Glyph> glyphs) {
  const double h = lettering.height;
  const bool small_text = is_small_text(params.small_text, h);
  const Params base = small_text ? small::params(params, h, true) : params;

  std::vector<Block> out;
  for (const Glyph& glyph : glyphs) {
    std::optional<double> pull;
    if (const design::GlyphAdjust* adj = design::adjust_for(lettering.glyphs, glyph.index); adj && adj->pull) {
      pull = adj->pull;
    }
    if (glyph.pieces) {
      // Pieces keep their own styles and parameters; the object's are not used for them.
      for (const GlyphPiece& piece : *glyph.pieces) {
        if (!small_text && !pull) {
          append(out, piece_blocks(piece));
          continue;
        }
        GlyphPiece p = piece;
        if (small_text) {
          p.params = small::params(p.params, h, false);
          p = small::thin_to_run(std::move(p));
        }
        if (pull) p.params.pull_comp = *pull;
        append(out, piece_blocks(p));
      }
    } else if (glyph.stitches) {
      append(out, manual_blocks(*glyph.stitches));
    } else {
      Params p = base;
      if (pull) p.pull_comp = *pull;
      if (line_style(style)) {
        for (const auto& ring : glyph.outline) append(out, ring_blocks(ring, style, p));
      } else {
        append(out, area_blocks(glyph.outline, style, p, std::nullopt));
      }
    }
  }
  return out;
}

// ---- hand-placed stitches and stitch-list tools ----

std::vector<Block> manual_blocks(std::span<const ManualStitch> list) {
  std::vector<Block> out;
  Block current;
  current.kind = StitchKind::HandEdited;
  bool pending_trim = false;
  std::optional<std::string> pending_stop;
  const auto finish = [&] {
    if (current.points.empty()) return;
    out.push_back(std::move(current));
    current = Block{};
    current.kind = StitchKind::HandEdited;
  };
  const auto take_pending = [&] {
    current.trim_before = pending_trim;
    current.stop = std::move(pending_stop);
    pending_trim = false;
    pending_stop.reset();
  };
  for (const ManualStitch& m : list) {
    switch (m.cmd) {
      case ManualCmd::Stitch:
        if (current.points.empty()) take_pending();
        if (!budget::take(1)) {
          finish();
          return out;
        }
        current.points.push_back(m.p);
        break;
      case ManualCmd::Jump:
        finish();
        take_pending();
        if (!budget::take(1)) return out;
        current.points.push_back(m.p);
        break;
      case ManualCmd::Trim:
        finish();
        pending_trim = true;
        break;
      case ManualCmd::Stop:
        finish();
        // A stop always trims.
        pending_stop = hand_stop_note;
        pending_trim = true;
        break;
    }
  }
  finish();
  return out;
}

std::vector<ManualStitch> blocks_to_manual(std::span<const Block> blocks) {
  std::vector<ManualStitch> out;
  for (const Block& b : blocks) {
    if (b.points.empty()) continue;
    // The note's own text is not kept: read back, every stop is a stop set by hand.
    if (b.stop) {
      out.push_back({b.points.front(), ManualCmd::Stop});
    } else if (b.trim_before) {
      out.push_back({b.points.front(), ManualCmd::Trim});
    }
    out.push_back({b.points.front(), ManualCmd::Jump});
    for (std::size_t i = 1; i < b.points.size(); ++i) out.push_back({b.points[i], ManualCmd::Stitch});
  }
  return out;
}

std::size_t split_long_stitches(std::vector<ManualStitch>& list, double max) {
  if (list.empty()) return 0;
  const double m = std::fmax(max, 0.5);
  std::vector<ManualStitch> out;
  out.reserve(list.size());
  out.push_back(list.front());
  std::size_t split = 0;
  for (std::size_t i = 1; i < list.size(); ++i) {
    const ManualStitch& e = list[i];
    const Pt q = list[i - 1].p;
    const double d = Pt::dist(e.p, q);
    // The list grows by the points put in; past the cap on one object's points the
    // remaining stitches stay as they are, so no list can ask for unbounded memory.
    if (e.cmd == ManualCmd::Stitch && d > m && out.size() < budget::max_points) {
      const std::size_t room = budget::max_points - out.size();
      const auto c = std::clamp<std::size_t>(zorl::core::saturate_cast<std::size_t>(std::ceil(d / m)), 2, room + 1);
      for (std::size_t k = 1; k < c; ++k) {
        out.push_back({q + (e.p - q) * (static_cast<double>(k) / static_cast<double>(c)), ManualCmd::Stitch});
      }
      ++split;
    }
    out.push_back(e);
  }
  list = std::move(out);
  return split;
}

std::size_t remove_short_stitches(std::vector<ManualStitch>& list, double min) {
  std::vector<ManualStitch> out;
  out.reserve(list.size());
  std::size_t removed = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const ManualStitch& e = list[i];
    // The end of every run stays: only a stitch followed by another stitch can go.
    const bool drop = e.cmd == ManualCmd::Stitch && i + 1 < list.size() && list[i + 1].cmd == ManualCmd::Stitch &&
                      !out.empty() && Pt::dist(e.p, out.back().p) < min;
    if (drop) {
      ++removed;
    } else {
      out.push_back(e);
    }
  }
  list = std::move(out);
  return removed;
}

std::vector<std::size_t> pattern_to_objects_apart(design::Design& design, const pattern::Pattern& pattern,
                                                  std::span<const std::size_t> taken) {
  std::vector<std::size_t> threads;
  std::vector<ManualStitch> acc;
  std::size_t colour = 0;
  const auto finish_block = [&] {
    const std::size_t index = colour++;
    const bool sews = std::ranges::any_of(acc, [](const ManualStitch& m) { return m.cmd == ManualCmd::Stitch; });
    if (!sews) {
      acc.clear();
      return;
    }
    std::string name = "Thread";
    Rgb rgb{80, 80, 80};
    if (index < pattern.colours.size()) {
      const pattern::Colour& c = pattern.colours[index];
      name = c.name;
      rgb = c.rgb;
    }
    std::size_t t = design.thread_for_rgb(design::packed(rgb), name).value;
    // Each file of a batch gets threads of its own, even of a colour another file has.
    if (std::ranges::find(taken, t) != taken.end()) {
      design.threads.push_back(design::Thread::make(name, rgb));
      t = design.threads.size() - 1;
    }
    threads.push_back(t);
    design.add_with(design::Stitches{std::move(acc)}, Style::Run, Params::for_style(Style::Run), ThreadIndex{t});
    acc.clear();
  };

  bool new_run = true;
  for (const pattern::Stitch& s : pattern.stitches) {
    const Pt p{s.x / 10.0, s.y / 10.0};
    bool end = false;
    switch (s.cmd) {
      case pattern::Cmd::Stitch:
        // Each run begins with a jump to its first point, which is sewn too.
        if (new_run) acc.push_back({p, ManualCmd::Jump});
        acc.push_back({p, ManualCmd::Stitch});
        new_run = false;
        break;
      case pattern::Cmd::Jump:
        new_run = true;
        break;
      case pattern::Cmd::Trim:
        acc.push_back({p, ManualCmd::Trim});
        new_run = true;
        break;
      case pattern::Cmd::Stop:
        acc.push_back({p, ManualCmd::Stop});
        new_run = true;
        break;
      case pattern::Cmd::ColorChange:
        finish_block();
        new_run = true;
        break;
      default:
        end = true;
        break;
    }
    if (end) break;
  }
  finish_block();
  return threads;
}

pattern::Pattern plan_design(design::Design& design, lettering::FontCache& fonts, unsigned threads) {
  ensure_cache(design, fonts, threads);
  pattern::Pattern out;
  plan::assemble(out, design, design.sewing);
  return out;
}

pattern::Pattern plan_design(design::Design& design) {
  lettering::FontCache fonts;
  return plan_design(design, fonts);
}

}  // namespace tavelo::stitch
